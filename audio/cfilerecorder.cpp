#include "recorderstate.h"

#include <QMutexLocker>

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
