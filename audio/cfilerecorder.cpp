/*
 * Runs the shared course of a recording: opening, writing and closing happen under m_mutex, with
 * the file work left to virtual steps, while the outcome is kept in locals and emitted once the
 * lock is released. PCM and packets both pass through record(), which takes a pending file name
 * first, then runs the step and adds its result to m_progress. The pending name has a lock of its
 * own, so asking for a new file does not wait for a write in progress.
 */
#include "cfilerecorder.h"

#include <QMutexLocker>

#include <climits>
#include <utility>

void RecordingProgress::reset()
{
    m_bytes = 0;
    m_duration = 0;
    m_lastStep = 0;
}

bool RecordingProgress::add(qint64 bytes, qint64 sampleDuration)
{
    m_bytes += bytes;
    // A negative duration would wrap to a huge value in the unsigned sum, so it is left out while
    // its bytes still count.
    if (sampleDuration > 0)
        m_duration += quint64(sampleDuration);
    // One piece may cross several steps: going from 0 to 120,000,000 units gives step 2 and a
    // single true, and the next one comes at 150,000,000.
    const quint64 step = m_duration / kStep;
    if (step <= m_lastStep)
        return false;
    m_lastStep = step;
    return true;
}

void PendingFileSwitch::request(const QString& fileName)
{
    QMutexLocker locker(&m_lock);
    m_next = fileName;
    m_pending = true;
}

void PendingFileSwitch::clear()
{
    QMutexLocker locker(&m_lock);
    m_pending = false;
}

bool PendingFileSwitch::take(QString& fileName)
{
    QMutexLocker locker(&m_lock);
    if (!m_pending)
        return false;
    fileName = m_next;
    m_pending = false;
    return true;
}

cFileRecorder::cFileRecorder(const QString& fileName, QObject* parent)
    : cOutputDevice(parent), m_fileName(fileName)
{
}

void cFileRecorder::Init(const PcmFormat* format)
{
    int error = 0;
    {
        // The lock ends with this block because QMutex is not recursive: a slot connected directly
        // to Error() that calls IsOpen() would otherwise deadlock.
        QMutexLocker locker(&m_mutex);
        if (m_isOpen)
            return;
        if (format)
            m_format = *format;
        m_progress.reset();
        error = openFile();
        m_isOpen = error == 0;
    }
    if (error)
        emit Error(error);
}

void cFileRecorder::Write(quint32, qint64 sampleTime, qint64 sampleDuration, quint32,
                          const uchar* data, quint32 length)
{
    record(sampleDuration, [&](qint64* written, qint64* duration) {
        return writeSamples(data, length, sampleTime, written, duration);
    });
}

void cFileRecorder::WritePacket(quint32, const MediaPacket& packet)
{
    record(packet.duration, [&](qint64* written, qint64* duration) {
        return writePacket(packet, written, duration);
    });
}

int cFileRecorder::writePacket(const MediaPacket&, qint64* written, qint64* duration)
{
    *written = 0;
    *duration = 0;
    return 0;
}

void cFileRecorder::record(qint64 duration, const std::function<int(qint64*, qint64*)>& step)
{
    int error = 0;
    bool grown = false;
    bool partWanted = false;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_isOpen)
            return;
        QString next;
        if (m_switch.take(next)) {
            // Counts restart before switchFile(), which may already add bytes of the new file.
            m_progress.reset();
            error = switchFile(next);
            // The old name stays until the switch has worked, since the step needs it to finish
            // the old file.
            if (!error)
                m_fileName = next;
        }
        qint64 written = 0;
        if (!error)
            error = step(&written, &duration);
        if (error) {
            closeAfterFailure();
            m_isOpen = false;
        } else {
            grown = m_progress.add(written, duration);
        }
        // Taken even after an error, so that a stale wish does not reach the next recording.
        partWanted = std::exchange(m_partWanted, false);
    }
    if (error)
        emit Error(error);
    else if (grown)
        emit FileSizeChanged();
    if (partWanted && !error)
        emit NewPartNeeded();
}

void cFileRecorder::DeInit()
{
    bool closed = true;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_isOpen)
            return;
        m_isOpen = false;
        closed = closeFile();
    }
    if (!closed)
        emit Error(2);
}

bool cFileRecorder::IsOpen()
{
    QMutexLocker locker(&m_mutex);
    return m_isOpen;
}

int cFileRecorder::GetFileSize()
{
    QMutexLocker locker(&m_mutex);
    // Past 2 GiB the size stays at 2,147,483,647 instead of overflowing.
    return int(qMin<qint64>(m_progress.bytes(), INT_MAX));
}

qint64 cFileRecorder::GetDuration()
{
    QMutexLocker locker(&m_mutex);
    return qint64(m_progress.duration());
}

void cFileRecorder::SetNextFileName(const QString& path)
{
    m_switch.request(path);
}

QString cFileRecorder::fileName() const
{
    QMutexLocker locker(&m_mutex);
    return m_fileName;
}
