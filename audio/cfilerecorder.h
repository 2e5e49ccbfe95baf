#pragma once

#include "coutputdevice.h"

#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <functional>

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

// The part both recorders share: the target file, its counts, the requested switch, the lock
// that serialises writing, switching and closing, and the course of Init, Write and DeInit. The
// recorders supply the file steps; each runs under the lock and returns 0 or the code for
// Error(int). Signals are emitted after the lock is released.
class cFileRecorder : public cOutputDevice
{
public:
    explicit cFileRecorder(const QString& fileName, QObject* parent = nullptr);

    // An open recorder keeps writing into its file (a recording goes on across sources).
    void Init(const PcmFormat* format) override;
    // Continues in the requested file first, when one is pending. A failure closes the
    // recorder with Error(int); FileSizeChanged() comes at every further five seconds of audio.
    void Write(quint32 outputNumber, qint64 sampleTime, qint64 sampleDuration, quint32 flags,
               const uchar* data, quint32 length) override;
    // The same course for a compressed packet, for recorders that take packets.
    void WritePacket(quint32 outputNumber, const MediaPacket& packet) override;
    // Error(2) when the end of the file could not be written.
    void DeInit() override;

    bool IsOpen() override;
    int GetFileSize() override;
    qint64 GetDuration() override;
    void SetNextFileName(const QString& path) override;

    QString fileName() const;

protected:
    // Opens m_fileName for m_format.
    virtual int openFile() = 0;
    // Continues in the file next (its counts start from zero); after a failure
    // closeAfterFailure() follows.
    virtual int switchFile(const QString& next) = 0;
    // Writes one piece of PCM; *written the bytes that went into the file, *duration (the
    // piece's own on entry) the audio they hold.
    virtual int writeSamples(const uchar* data, quint32 length, qint64 sampleTime, qint64* written,
                             qint64* duration) = 0;
    // Writes one compressed packet, the same way; nothing by default.
    virtual int writePacket(const MediaPacket& packet, qint64* written, qint64* duration);
    // Closes whatever is still open after a failed step.
    virtual void closeAfterFailure() = 0;
    // Ends and closes the file; false (and logged) when that failed.
    virtual bool closeFile() = 0;

    mutable QMutex m_mutex;
    QString m_fileName;
    PendingFileSwitch m_switch;
    RecordingProgress m_progress;
    PcmFormat m_format;
    bool m_isOpen = false;
    bool m_partWanted = false; // a step asks for a new file: NewPartNeeded() follows it

private:
    // Runs one write step under the lock, continuing in the requested file first; step gets
    // the bytes written and the audio they hold (preset to duration).
    void record(qint64 duration, const std::function<int(qint64*, qint64*)>& step);
};
