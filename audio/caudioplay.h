#pragma once

#include "coutputdevice.h"
#include "mediareader.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class cStreamPlayer;

// What the reader callback reports to the stream player that owns it. The stream player
// implements it; every call except isRecording and streamPlayer may come from the reader's
// own thread.
class cAudioPlayReports
{
public:
    virtual ~cAudioPlayReports() = default;

    // A reader report for the open with that context (see ReaderStatus for the numbers).
    virtual void OnReaderStatus(int context, int status) = 0;
    // The percent of the pre-roll received while the open with that context buffers.
    virtual void readerBufferProgress(int context, int percent)
    {
        Q_UNUSED(context)
        Q_UNUSED(percent)
    }
    // Bit rate of the audio stream in kbit/s; the stream player emits BitrateChanged.
    virtual void setReaderBitrate(int kbps) = 0;
    virtual void setReaderCodec(const QString& name) = 0;
    virtual void setReaderFormat(int channels, int samplesPerSec, int avgBytesPerSec) = 0;
    virtual void SetTitle(const QString& title, const QString& author) = 0;
    // Whole seconds played and the total (0 for a live source); the stream player emits
    // TimeChanged.
    virtual void readerTimeChanged(int seconds, int total) = 0;
    // A hand-over of sinks (CAudioPlay::handOverDevice) is done: its former sink is closed.
    virtual void devicesHandedOver() {}
    // While a recording runs, a close leaves the sinks initialised for the next source.
    virtual bool isRecording() const = 0;
    // Handed to the sinks that play a local file themselves.
    virtual cStreamPlayer* streamPlayer() = 0;
};

// The reader callback of one stream player: opens a URL, a byte stream or (through its first
// sink) a local WAV file, reads the source's header, and hands every decoded sample of the
// first audio output to each attached sink, in the order they were added. The sink-list mutex
// is held across a sink's Write only while a hand-over passes on queued audio:
// RemoveDevice wakes a Write blocked in the removed sink,
// waits only for that Write and returns promptly; no Write reaches a sink after its removal.
// Opening and closing wait for the reader's report on a condition: no event of the calling
// thread runs meanwhile, and abortOpen() from any other thread ends an open that is waiting.
class CAudioPlay final : public MediaReaderCallback
{
public:
    explicit CAudioPlay(cAudioPlayReports* streamPlayer = nullptr);
    ~CAudioPlay() override;
    CAudioPlay(const CAudioPlay&) = delete;
    CAudioPlay& operator=(const CAudioPlay&) = delete;

    void setStreamPlayer(cAudioPlayReports* streamPlayer);

    // Creates the reader (once) with the buffering time of the settings.
    int Init();
    // Network addresses only; 0 when the source is open, else a negative MediaResult.
    int OpenUrl(const QString& url, int context);
    int OpenStream(MediaByteStream* stream, int context);
    // Local WAV file played by the first sink itself; 0 or a negative MediaResult.
    int OpenLocalFile(const QString& path);
    // position in 100-ns units
    int Start(qint64 position, int context);
    int StopReader();
    int Pause();
    int Resume();
    int Close();
    // Safe from any thread: ends the open under way at once (it fails) and makes every later
    // open fail at once, until allowOpens() is called on the owner's thread.
    void abortOpen();
    void allowOpens();
    bool isOpenAborted() const { return m_openAborted; }
    void AddDevice(cOutputDevice* device);
    void RemoveDevice(cOutputDevice* device);
    // Puts to (null: nothing) in from's place without a sample lost or doubled between them:
    // what from has taken but not played goes to to first, then every later sample. Returns at
    // once: the swap is made between two samples, on the delivery thread or on a thread of the
    // hand-over's own (a sample that waits longer than kHandOverWaitMs for room in from is
    // dropped); that thread then closes from (DeInit) and reports devicesHandedOver().
    void handOverDevice(cOutputDevice* from, cOutputDevice* to);
    // A hand-over is under way (not yet reported).
    bool isHandingOver() const;
    // Percent of the pre-roll received, -1 without a reader.
    int GetBufferProgress() const;
    void Cleanup();

    bool isStarted() const { return m_started; }
    bool isStopped() const { return m_stopped; }
    int lastStatus() const { return m_lastStatus; }
    bool isSeekable() const { return m_seekable; }
    bool isBroadcast() const { return m_isBroadcast; }
    void setBroadcast(bool broadcast) { m_isBroadcast = broadcast; }
    quint64 duration() const { return m_duration; }
    bool isFormatKnown() const { return m_formatKnown; }
    bool isFileMode() const { return m_fileMode; }
    int audioOutput() const { return m_audioOutput; }
    PcmFormat format() const;

    static QString codecName(MediaCodec codec);

    // MediaReaderCallback
    void OnStatus(ReaderStatus status, int result, qint64 context) override;
    void OnSample(quint32 output, qint64 sampleTime, qint64 sampleDuration, quint32 flags,
                  const uchar* data, quint32 length, qint64 context) override;
    void OnPacket(quint32 output, const MediaPacket& packet, qint64 context) override;
    void OnBufferProgress(int percent, qint64 context) override;
    // The time shows the place at once, while the reader may still read up to it.
    void OnSeek(qint64 position, qint64 context) override;

    // Longest wait for an open to finish.
    static constexpr int kOpenWaitMs = 60000;
    static constexpr int kCloseWaitMs = 20000;

private:
    // Waits until the reader reports one of the statuses that end a wait and returns it;
    // nothing after limitMs or, when abortable, once the open is aborted.
    std::optional<ReaderStatus> waitForReport(int limitMs, bool abortable);
    void resetEvent();
    // Closes the last source, starts the open and waits for its outcome.
    int open(const std::function<int()>& openReader);
    int finishOpen();
    int selectOutput();
    void readHeader();
    // Reports the whole second of time to the stream player when it changed.
    void reportTime(qint64 time);
    cOutputDevice* firstDevice();
    // In file mode the first sink does it, else the reader.
    int control(int (cOutputDevice::*deviceCall)(), int (MediaReader::*readerCall)());

    std::unique_ptr<MediaReader> m_reader;
    std::atomic<cAudioPlayReports*> m_streamPlayer;

    // Called with m_devicesMutex held: ends a Write to device under way (waking it when it
    // waits) and returns once it has returned.
    void waitForWrite(cOutputDevice* device, QMutexLocker<QMutex>& locker);
    // Calls write for each attached sink that wants, without the mutex held.
    template <typename Wants, typename Write> void writeToDevices(Wants wants, Write write);

    // Called with m_devicesMutex held and no sample being delivered: puts the asked hand-over's
    // to in its from's place, after what from had queued.
    void handOverLocked();
    // The hand-over's thread: swaps the sinks unless the delivery thread did, closes from and
    // reports.
    void runHandOver(cOutputDevice* from);
    // Waits for the thread of the last hand-over to end.
    void joinHandOver();
    // Waits while a hand-over under way involves device.
    void waitForHandOver(const cOutputDevice* device);

    struct HandOver {
        cOutputDevice* from = nullptr;
        cOutputDevice* to = nullptr;
    };
    static constexpr int kHandOverWaitMs = 500;

    QMutex m_devicesMutex;
    QList<cOutputDevice*> m_devices;
    bool m_delivering = false; // a sample goes to the sinks
    QWaitCondition m_sampleDone;
    cOutputDevice* m_writing = nullptr; // the sink whose Write runs on the delivery thread
    QWaitCondition m_writeDone;

    // Never held across a wait for another thread: the caller of handOverDevice takes only this.
    mutable std::mutex m_handOverLock;
    std::condition_variable m_handOverEnded;
    HandOver m_handOver;        // asked for, not swapped yet
    HandOver m_handOverRunning; // until its thread has closed from and reported
    std::atomic<bool> m_handOverAsked{false};
    std::thread m_handOverThread;

    // The event that open, stop and close reports signal.
    std::mutex m_eventLock;
    std::condition_variable m_eventWake;
    std::optional<ReaderStatus> m_event;
    std::atomic<int> m_lastResult{0};
    std::atomic<bool> m_openAborted{false}; // written under m_eventLock

    std::atomic<int> m_lastStatus{-1};
    std::atomic<bool> m_seekable{false};
    std::atomic<bool> m_isBroadcast{false};
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_formatKnown{false};
    std::atomic<bool> m_fileMode{false};
    std::atomic<int> m_audioOutput{-1};
    std::atomic<quint64> m_duration{0};
    std::atomic<quint64> m_lastSecond{0};
    mutable std::mutex m_formatLock;
    PcmFormat m_format;
};
