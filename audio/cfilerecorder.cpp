#include "cfilerecorder.h"

#include <QMutexLocker>

#include <climits>

void RecordingProgress::reset()
{
    m_bytes = 0;
    m_duration = 0;
    m_lastStep = 0;
}

bool RecordingProgress::add(qint64 bytes, qint64 sampleDuration)
{
    m_bytes += bytes;
    if (sampleDuration > 0)
        m_duration += quint64(sampleDuration);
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

bool cFileRecorder::IsOpen()
{
    QMutexLocker locker(&m_mutex);
    return m_isOpen;
}

int cFileRecorder::GetFileSize()
{
    QMutexLocker locker(&m_mutex);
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
