#pragma once

#include "coutputdevice.h"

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

// The part both recorders share: the target file, its counts, the requested switch and the
// lock that serialises writing, switching and closing.
class cFileRecorder : public cOutputDevice
{
public:
    explicit cFileRecorder(const QString& fileName, QObject* parent = nullptr);

    bool IsOpen() override;
    int GetFileSize() override;
    qint64 GetDuration() override;
    void SetNextFileName(const QString& path) override;

    QString fileName() const;

protected:
    mutable QMutex m_mutex;
    QString m_fileName;
    PendingFileSwitch m_switch;
    RecordingProgress m_progress;
    bool m_isOpen = false;
};
