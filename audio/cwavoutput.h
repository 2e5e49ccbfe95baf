#pragma once

#include "clocalplaybackreports.h"
#include "coutputdevice.h"
#include "cwavoutputdsp.h"
#include "leveltap.h"
#include "waveout.h"

#include <QAtomicInt>
#include <QMutex>
#include <QSemaphore>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CBuffer;
class CSoundFile;
class WaveBlockPool;

// The loudspeaker: plays PCM through the sound output device (platform/waveout) with volume,
// equaliser and level meter, at most six buffers queued. The volume and mute are applied to each
// part of a buffer as it enters the device, or by a device that applies them itself (a sound
// server, on what it holds too, and whose mute its mixer sets as well: DeviceMuted). The levels of
// a buffer are reported (SpectrumChanged) once it has played, or, with a level tap, the sound is
// kept for the tap to measure as the device plays it. Buffer completions arrive on the device's own
// thread, which announces each with BufferCountChanged(). It also plays local WAV files by itself
// and reports their progress to the stream player through a cLocalPlaybackReports. While its device
// is lost (DeviceLost) nothing is heard and the device is opened again until it is back
// (DeviceRestored); while its sink is suspended (DeviceSuspended) nothing is heard either.
// Meanwhile what is written is dropped at the pace it would play, so that a live source reads on
// and is heard where it is at the return, or it waits with nothing dropped (see
// setHoldWhileUnheard).
//
// The device is "default" unless $QUILLMERE_AUDIO_DEVICE names another.
class cWavOutput : public cOutputDevice, private WaveOutClient
{
    Q_OBJECT
public:
    explicit cWavOutput(QObject* parent = nullptr);
    ~cWavOutput() override;

    void Init(const PcmFormat* format) override;
    int OpenFile(const QString& path) override;
    int PlayFile(qint64 position, int contextId) override;
    int Stop() override;
    bool IsOpen() override;
    void SetStreamPlayer(cStreamPlayer* player) override;
    void Write(quint32 outputNumber, qint64 sampleTime, qint64 sampleDuration, quint32 flags,
               const uchar* data, quint32 length) override;
    // Drops what is still queued on the device rather than waiting for it to play out: a
    // DeInit from the GUI thread never waits on the device.
    void DeInit() override;
    // What the device has not played, as it came (before equaliser and volume): the rest of the
    // buffer it was playing, then the buffers it had not begun.
    std::vector<QueuedAudio> TakeUnplayed() override;
    void AbortWrite() override;

    void setLocalPlaybackReports(cLocalPlaybackReports* host);

    // Gain of every format (see LoudnessCurve for the slider's) and mute.
    // Both log what they set (the level a listener's control reached).
    void setVolume(float volume);
    float volume() const { return m_dsp.volume(); }
    void setMute(bool mute);
    bool isMuted() const { return m_dsp.isMuted(); }
    cEquilizerBank& equalizer() { return m_dsp.equalizer(); }

    // From the first call on, the sound waits in the returned tap for a reader that measures
    // it, on its own beat, as the device plays it; SpectrumChanged() then only wakes the reader
    // (with ten zeros) when it rests, or when what it measured ahead is to be measured anew.
    std::shared_ptr<LevelTap> tapLevels();
    // Silences the loudspeaker at once (any thread, never waiting for the device): what the
    // device holds is dropped, and what is written later is dropped too until the next Init or
    // DeInit. For a stop that the source's own close follows.
    void dropQueued();

    // While the device is lost or its sink suspended, what is written waits for it (true: a
    // file goes on where it was heard last) rather than being dropped at its pace (false, the
    // default: a live source reads on, and what the sink held is dropped). Any thread; holds
    // for later devices too.
    void setHoldWhileUnheard(bool hold);

    // Buffers written to the device and not yet returned.
    int buffersInFlight() const { return m_buffersInFlight.loadAcquire(); }

    static constexpr int kMaxBuffersInFlight = 6;

signals:
    // A buffer came back from the device (emitted on the device's thread).
    void BufferCountChanged();

public slots:
    void onEQ_SettingsChanged();
    // Whether anything shows the levels: SpectrumChanged() reports them and a level tap gets
    // the sound only then, and the meter's filter bands run only then or while the equaliser
    // changes the sound (from any thread). The silent report of an Init or DeInit comes either
    // way.
    void setLevelsWanted(bool wanted) { m_dsp.setLevelsWanted(wanted); }

public:
    bool levelsWanted() const { return m_dsp.levelsWanted(); }
    void onBufferChanged();

private:
    using Reports = std::vector<std::function<void()>>;

    void aboutToPlay(WaveOutBuffer* buffer, quint32 offset, quint32 length) override;
    void bufferDone(WaveOutBuffer* buffer) override;
    void positionChanged(const WaveOutPosition& position) override;
    // The device's byte count starts again at 0 (a new device, a reset or a drop).
    void restartLevelsLocked();
    // Ten zeros through SpectrumChanged(), from the window's thread: the level tap's reader
    // measures anew.
    void wakeLevelReader();
    // Runs the equaliser over a buffer's data, and the meter or hands the data to the tap.
    cWavOutputDsp::Levels processLocked(char* data, quint32 length);
    void deviceClosed() override;
    void outputLost(const QString& reason) override;
    void outputRestored() override;
    void outputOpened() override;
    void outputSuspended(bool suspended) override;
    // Told as DeviceMuted(); the mute changes with setMute() only.
    void outputMuted(bool muted) override;

    bool initLocked(const PcmFormat& format, Reports& reports);
    // Hands the volume and mute to a device that applies them itself (a sound server's stream).
    void passGain(WaveOutDevice& device) const;
    // Waits (at most the stall time, or as long as the device holds the sound while it is lost
    // or its sink suspended) while the device is full; false when it stays full, the sink closes or
    // the Write is aborted meanwhile.
    bool waitForRoom();
    // The device keeps what it was given without playing it for now: it is lost or its sink is
    // suspended, and it holds the sound (setHoldWhileUnheard).
    bool holdsSound() const;
    void wakeWriter();
    // Processes and queues one buffer; drops it when the device is full.
    void writeLocked(qint64 sampleTime, qint64 sampleDuration, const uchar* data, quint32 length);
    void deInitLocked(Reports& reports);
    // Resets and closes the device and waits for its closed notice; false when the reset
    // fails (the device then stays as it was).
    bool closeDeviceLocked(const char* errorLine);
    // Writes the next buffer of the local file; false at its end.
    bool feedFileLocked();
    // The file has no more audio: closes it and reports its end to the stream player.
    void endFileLocked(Reports& reports);
    void closeFileLocked();
    // Reports to the stream player (after the lock is released), when both are set.
    void report(Reports& reports, std::function<void(cLocalPlaybackReports*, cStreamPlayer*)> call);
    static void deliver(const Reports& reports);

    QMutex m_lock; // guards everything below except the atomics
    // Before the device: a device deleted last still returns its buffers here.
    std::unique_ptr<WaveBlockPool> m_blocks;
    std::shared_ptr<LevelTap> m_levelTapOwner;
    std::atomic<LevelTap*> m_levelTap{nullptr}; // read on the device's thread
    // Collects the unplayed buffers while TakeUnplayed() resets the device.
    std::atomic<std::vector<QueuedAudio>*> m_unplayed{nullptr};
    std::unique_ptr<WaveOutDevice> m_device;
    std::mutex m_deviceLock; // held while m_device changes, and by dropQueued()
    PcmFormat m_format;
    cWavOutputDsp m_dsp;
    std::unique_ptr<CSoundFile> m_soundFile;
    std::unique_ptr<CBuffer> m_fileBuffer; // reused for every read of the file
    std::atomic<bool> m_filePlaying{false};
    cStreamPlayer* m_streamPlayer = nullptr;
    cLocalPlaybackReports* m_host = nullptr;
    int m_fileId = -1;

    std::atomic<bool> m_isOpen{false};
    // The last device was lost and no device was heard since.
    std::atomic<bool> m_deviceLost{false};
    std::atomic<bool> m_holdWhileUnheard{false};
    // The device's sink is suspended: nothing is heard until it wakes.
    std::atomic<bool> m_deviceSuspended{false};
    std::atomic<bool> m_writeAborted{
        false}; // set by AbortWrite; cleared as the Write returns, and at Init
    std::atomic<bool> m_dropping{false}; // set by dropQueued; cleared by Init and DeInit
    qint64 m_queuedBytes = 0;            // written to the device since its open or last reset
    QAtomicInt m_buffersInFlight;
    QSemaphore m_closed;   // one release per closed notice
    std::mutex m_roomLock; // pairs with m_roomWake: a buffer came back or the sink closed
    std::condition_variable m_roomWake;
};
