#pragma once

#include "mediareader.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <vector>

class cStreamPlayer;

// PCM format record as it is stored in a WAV "fmt " chunk (18 bytes, little-endian on disk).
#pragma pack(push, 1)
struct PcmFormat {
    quint16 formatTag = 1; // 1 integer PCM, 3 IEEE float
    quint16 channels = 2;
    quint32 samplesPerSec = 44100;
    quint32 avgBytesPerSec = 176400;
    quint16 blockAlign = 4;
    quint16 bitsPerSample = 16;
    quint16 cbSize = 0; // bytes of extra format data after this record

    static constexpr quint16 TagPcm = 1;
    static constexpr quint16 TagFloat = 3;

    // A format with consistent block alignment and byte rate for the given layout.
    static PcmFormat make(quint32 rate, quint16 channels, quint16 bits, quint16 tag = TagPcm);
};
#pragma pack(pop)
static_assert(sizeof(PcmFormat) == 18, "PcmFormat must match the 18-byte fmt chunk");

// Audio a sink had taken but not yet played, as it came (times in 100-ns units).
struct QueuedAudio {
    qint64 sampleTime = 0;
    qint64 sampleDuration = 0;
    QByteArray pcm;
};

// Sink for decoded PCM audio. The decoder hands every sample to each attached sink; the
// loudspeaker also plays local WAV files through the file operations, which do nothing in
// the recorders.
//
// Order kept by a source: Init (maybe again for the next source), Write for every sample on
// the delivery thread (serialised by the caller: no Init or DeInit while a Write runs),
// DeInit, delete. IsOpen is true between a successful Init (or OpenFile) and DeInit. Init
// reports failure only through Error(int): 2 the target file cannot be created, 3 the device
// or encoder refused to start.
class cOutputDevice : public QObject
{
    Q_OBJECT
public:
    explicit cOutputDevice(QObject* parent = nullptr);
    ~cOutputDevice() override;

    // The format is borrowed for the duration of the call.
    virtual void Init(const PcmFormat* format) = 0;
    // 0 success, 1 the file cannot be opened.
    virtual int OpenFile(const QString& path);
    // position in 100-ns units
    virtual int PlayFile(qint64 position, int contextId);
    virtual int Stop();
    virtual int Pause();
    virtual int Resume();
    virtual bool IsOpen() = 0;
    virtual void SetStreamPlayer(cStreamPlayer* player);
    // sampleTime and sampleDuration in 100-ns units; data holds length bytes of PCM.
    virtual void Write(quint32 outputNumber, qint64 sampleTime, qint64 sampleDuration,
                       quint32 flags, const uchar* data, quint32 length) = 0;
    virtual void DeInit();
    // Stops the output and hands back what it has taken but not yet played, oldest first (only
    // the loudspeaker queues audio); the sink stays open. Called when no Write runs.
    virtual std::vector<QueuedAudio> TakeUnplayed();
    // True for a sink that takes the source's compressed packets as well: each comes by
    // WritePacket just before the Write that holds the start of its decoded audio.
    virtual bool TakesPackets() const { return false; }
    virtual void WritePacket(quint32 outputNumber, const MediaPacket& packet);
    // Safe from any thread while Write runs: a Write waiting for room in its target returns
    // at once and drops its audio. Only that one Write is affected.
    virtual void AbortWrite();
    // Bytes written to the current file.
    virtual int GetFileSize();
    // Summed sample durations written to the current file, 100-ns units.
    virtual qint64 GetDuration();
    // The next Write continues in a new file of that name.
    virtual void SetNextFileName(const QString& path);

signals:
    void SpectrumChanged(int, int, int, int, int, int, int, int, int, int);
    // The recorded file has grown by another five seconds of audio.
    void FileSizeChanged();
    // The recorder goes on only in a new file (what the source gives changed kind); it holds
    // the audio until SetNextFileName() names one.
    void NewPartNeeded();
    void BufferCountChanged(int);
    void Error(int code);
    // A sink with a sound device of its own (the loudspeaker): the device went away while it
    // played (its sound server ended or froze), or its sound server is not there when it opens;
    // once per loss and per device, on the device's thread.
    void DeviceLost();
    // The device is open again after DeviceLost() (or a later device of the sink opened).
    void DeviceRestored();
    // The device plays nothing for now, as its sound server suspended the sink on purpose
    // (true), or it plays again (false); not a loss. On the device's thread.
    void DeviceSuspended(bool suspended);
    // The device's mute was set or cleared from outside (the sound server's mixer); the sink's
    // mute is to follow it (setMute). On the device's thread.
    void DeviceMuted(bool muted);
};
