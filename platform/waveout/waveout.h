#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

// PCM format of an output device: the fields of a wave format record.
struct WaveOutFormat {
    quint16 formatTag = 1; // 1 integer PCM, 3 IEEE float
    quint16 channels = 2;
    quint32 samplesPerSec = 44100;
    quint32 avgBytesPerSec = 176400;
    quint16 blockAlign = 4;
    quint16 bitsPerSample = 16;
};

// One block of audio handed to a device. The caller owns it and keeps it (and its data) alive
// until the device returns it through WaveOutClient::bufferDone.
struct WaveOutBuffer {
    const char* data = nullptr;
    quint32 length = 0;
    quint32 userWord = 0;
    quint32 handedOver = 0; // bytes the output has taken (set by the device)
    // Bytes of it the output has played, set before bufferDone: all of them once it played, less
    // (whole frames) when a reset or close returned it before or while it played.
    quint32 played = 0;
};

// Where an open device plays: the bytes it has played since its open or last reset as of a
// moment of the steady clock, and how fast that count grows from then on.
struct WaveOutPosition {
    qint64 played = 0;
    qint64 handedOver = 0;     // bytes the output holds or has played; played never passes it
    qint64 atNs = 0;           // std::chrono::steady_clock, in ns since its epoch
    qint64 bytesPerSecond = 0; // 0 while the output does not play on

    // The bytes played at a moment of the same clock.
    qint64 playedAt(qint64 nowNs) const
    {
        const qint64 since = qMax<qint64>(0, nowNs - atNs);
        return qMin(handedOver, played + since / 1000 * bytesPerSecond / 1000000);
    }
};

// Receives the notices of an open device, always on the device's own thread (never the thread
// that opened it or writes to it).
class WaveOutClient
{
public:
    virtual ~WaveOutClient() = default;
    // A part of the buffer (length bytes from offset) goes to the output next, once the output
    // has room for it; the client may still change that part's data (at most once). Parts come
    // in order, each just before it enters the output.
    virtual void aboutToPlay(WaveOutBuffer* buffer, quint32 offset, quint32 length)
    {
        Q_UNUSED(buffer)
        Q_UNUSED(offset)
        Q_UNUSED(length)
    }
    // A buffer was played or returned by reset(); one notice per buffer, in write order.
    virtual void bufferDone(WaveOutBuffer* buffer) = 0;
    // Where the output plays now; comes while it plays, every few milliseconds at most.
    virtual void positionChanged(const WaveOutPosition& position) { Q_UNUSED(position) }
    // The device closed; exactly once after every accepted close(), after the last bufferDone.
    virtual void deviceClosed() = 0;
    // The output went away (its sound server ended or dropped the stream): what it held is lost
    // and comes back with what of it had played. Buffers come back unplayed from now on, at the
    // pace they would have played, while the device opens the output again about once a second;
    // once per loss.
    virtual void outputLost(const QString& reason) { Q_UNUSED(reason) }
    // The output is open again after outputLost(): buffers play from now on.
    virtual void outputRestored() {}
    // The output plays nothing for now (true), as a sound server does with a sink it suspended
    // on purpose, or plays on again (false): no loss. A device that holds the sound (see
    // WaveOutDevice::setHoldWhileUnheard) keeps it there and the buffers come back late; else
    // what the output held is dropped and the buffers come back unplayed at their pace until it
    // plays again. False comes before outputLost() and deviceClosed() too when the last notice
    // was true.
    virtual void outputSuspended(bool suspended) { Q_UNUSED(suspended) }
    // An output that the device's thread opens (a sound server) is there: buffers play from now
    // on. When it is not there, outputLost() comes instead and outputRestored() once it is.
    virtual void outputOpened() {}
    // The output's own mute (see WaveOutDevice::setMute) was set or cleared from outside, as a
    // sound server's mixer does: the output stays so until the next setMute().
    virtual void outputMuted(bool muted) { Q_UNUSED(muted) }
};

// A sound output device: open a PCM format, queue buffers, reset, close.
class WaveOutDevice
{
public:
    virtual ~WaveOutDevice() = default;

    // Opens the device for the format; notices go to client. False (see errorString) when the
    // device or format is refused; never blocks waiting for a busy device. A sound server is
    // connected to on the device's thread: the open returns at once and the server's absence
    // is told as a loss (outputLost()), while the device waits for it as after one.
    virtual bool open(const WaveOutFormat& format, WaveOutClient* client) = 0;
    // Queues a buffer behind the ones already written and returns at once. False when the device
    // is not open; the buffer is then not taken and gets no notice.
    virtual bool write(WaveOutBuffer* buffer) = 0;
    // Stops at once and returns every queued buffer, each with what of it had played; all their
    // notices have been delivered when this returns. The device stays open for further writes.
    // False when it is not open.
    virtual bool reset() = 0;
    // As reset(), but returns at once: the output falls silent as soon as the device's thread
    // gets to it, and the buffers come back through bufferDone there. False when not open.
    virtual bool drop() = 0;
    // Starts closing: the buffers still queued are returned, then deviceClosed() follows on the
    // device's thread. False (and no notice) when the device is not open.
    virtual bool close() = 0;
    // While the output is lost or its sink suspended (see WaveOutClient::outputLost and
    // outputSuspended), the written buffers wait for it (true) rather than coming back unplayed
    // at their pace (false, the default): what plays then goes on where it was heard last, not
    // where the source is by then. Any thread, at any time.
    virtual void setHoldWhileUnheard(bool hold) = 0;
    // Whether the output applies setGain() and setMute() itself, to what it already holds as
    // well (a sound server's stream); otherwise volume and mute are the client's to apply to the
    // sound.
    virtual bool appliesGain() const { return false; }
    // The gain the output applies from now on, where it appliesGain(); above unity with a
    // limiter that keeps the peaks below full scale. Any thread, at any time, before the open
    // too; it holds for later opens.
    virtual void setGain(float gain) { Q_UNUSED(gain) }
    // Mutes or unmutes the output, where it appliesGain(); the same as setGain(). An output whose
    // mute is also set from outside tells of it (WaveOutClient::outputMuted).
    virtual void setMute(bool mute) { Q_UNUSED(mute) }

    virtual QString errorString() const = 0;
};

namespace WaveOut
{
// The device name to use: $QUILLMERE_AUDIO_DEVICE when set, else "default".
QString deviceName();
// A device for the name: "memory:" names give the in-memory device (see memorywaveout.h);
// "default" plays to the session's PulseAudio server where there is one, and waits for it once
// this program has played through one (see PulseWaveOut::available());
// every other name is an ALSA PCM name.
std::unique_ptr<WaveOutDevice> create(const QString& name = deviceName());
} // namespace WaveOut
