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
    // Bytes of it the output has played, set before bufferDone: all of them once it played, less
    // (whole frames) when a reset or close returned it before or while it played.
    quint32 played = 0;
};

// Receives the notices of an open device, always on the device's own thread (never the thread
// that opened it or writes to it).
class WaveOutClient
{
public:
    virtual ~WaveOutClient() = default;
    // The buffer goes to the output next, once the output has room for it; the client may still
    // change its data (at most once per buffer).
    virtual void aboutToPlay(WaveOutBuffer* buffer) { Q_UNUSED(buffer) }
    // A buffer was played or returned by reset(); one notice per buffer, in write order.
    virtual void bufferDone(WaveOutBuffer* buffer) = 0;
    // The device closed; exactly once after every accepted close(), after the last bufferDone.
    virtual void deviceClosed() = 0;
};

// A sound output device: open a PCM format, queue buffers, reset, close.
class WaveOutDevice
{
public:
    virtual ~WaveOutDevice() = default;

    // Opens the device for the format; notices go to client. False (see errorString) when the
    // device or format is refused; never blocks waiting for a busy device.
    virtual bool open(const WaveOutFormat& format, WaveOutClient* client) = 0;
    // Queues a buffer behind the ones already written and returns at once. False when the device
    // is not open; the buffer is then not taken and gets no notice.
    virtual bool write(WaveOutBuffer* buffer) = 0;
    // Stops at once and returns every queued buffer, each with what of it had played; all their
    // notices have been delivered when this returns. The device stays open for further writes.
    // False when it is not open.
    virtual bool reset() = 0;
    // Starts closing: the buffers still queued are returned, then deviceClosed() follows on the
    // device's thread. False (and no notice) when the device is not open.
    virtual bool close() = 0;

    virtual QString errorString() const = 0;
};

namespace WaveOut
{
// The device name to use: $QUILLMERE_AUDIO_DEVICE when set, else "default".
QString deviceName();
// A device for the name: "memory:" names give the in-memory device (see memorywaveout.h),
// every other name is an ALSA PCM name.
std::unique_ptr<WaveOutDevice> create(const QString& name = deviceName());
} // namespace WaveOut
