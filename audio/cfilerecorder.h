#pragma once

#include <QMutex>
#include <QString>
#include <QtGlobal>

// What both recorders count for their current file: bytes, summed sample durations and the
// five-second steps already reported.
class RecordingProgress
{
public:
    static constexpr quint64 kStep = 50000000; // five seconds in 100-ns units

    void reset();
    // Adds one written sample; true when the duration reached another five-second step.
    bool add(qint64 bytes, qint64 sampleDuration);

    qint64 bytes() const { return m_bytes; }
    quint64 duration() const { return m_duration; }

private:
    qint64 m_bytes = 0;
    quint64 m_duration = 0;
    quint64 m_lastStep = 0;
};

// The file a recording continues in, requested from any thread.
class PendingFileSwitch
{
public:
    void request(const QString& fileName);
    void clear();
    // Takes the requested name; false when none is pending.
    bool take(QString& fileName);

private:
    QMutex m_lock;
    QString m_next;
    bool m_pending = false;
};
