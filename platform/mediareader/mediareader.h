#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

// Result codes of the reader and of byte streams: 0 success, 1 success with nothing done,
// negative values are failures.
namespace MediaResult
{
enum : int {
    Ok = 0,
    False = 1,
    Fail = -1,
    InvalidArg = -2,
    Unexpected = -3,
    Pending = -4,        // no data now and none is coming (the download ended or timed out)
    NotImplemented = -5, // the operation does not apply to this object
    Reverted = -6,       // a closed local file has nothing more
    OutOfMemory = -7,
    NotFound = -8,   // the file or resource does not exist
    Refused = -9,    // the address uses a protocol that may not be opened this way
    NoAudio = -10,   // the source has no audio stream
    BadFormat = -11, // the data is not a media format the reader knows
    IoError = -12,   // reading the source failed
    Timeout = -13,   // the source did not answer in time
    AccessDenied = -14,
};
}

// Reports of a reader, numbered as the player's status mapping expects them.
enum class ReaderStatus : int {
    Error = 0,
    Opened = 1,
    BufferingStart = 2,
    BufferingStop = 3,
    EndOfFile = 4,
    Locating = 7,
    Connecting = 8,
    MissingCodec = 10,
    Started = 11,
    Stopped = 12,
    Closed = 13,
    NewMetadata = 20,
    SourceSwitch = 22,
};

// Format of the decoded samples: interleaved signed 16-bit PCM, one or two channels.
struct ReaderPcmFormat {
    quint16 channels = 2;
    quint32 samplesPerSec = 44100;
    quint16 bitsPerSample = 16;

    quint16 blockAlign() const { return quint16(channels * bitsPerSample / 8); }
    quint32 avgBytesPerSec() const { return samplesPerSec * blockAlign(); }
};

// One output of an opened source (one per elementary stream, in the source's order).
struct MediaOutput {
    bool audio = false;
    ReaderPcmFormat format; // valid for audio outputs
};

enum class MediaCodec {
    WmaV9, // Windows Media Audio professional
    WmaLossless,
    WmaV8, // Windows Media Audio 1 and 2
    WmaVoice,
    AcelpNet,
    Mp3,
    Other,
};

// One stream of the source's profile.
struct MediaStreamInfo {
    enum class Type { Audio, Script, Other };
    Type type = Type::Other;
    int number = 0;     // 1-based
    qint64 bitrate = 0; // bit/s, 0 when unknown
    MediaCodec codec = MediaCodec::Other;
};

// Header attributes of an opened source; an attribute the source does not have stays empty.
struct MediaHeader {
    std::optional<bool> broadcast;   // a live source without an end
    std::optional<quint64> duration; // 100-ns units
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> copyright;
    std::optional<bool> seekable;
};

// A source of bytes that the reader decodes in place of a URL. Read and Seek are called on the
// reader's own thread; the object may live elsewhere. Shared ownership: the reader holds a
// reference from openStream until it has closed the source.
class MediaByteStream
{
public:
    enum Origin { Begin = 0, Current = 1, End = 2 };

    // Ok with *read > 0 when bytes were delivered; Pending when nothing is available and none
    // will come; Reverted when a closed file has nothing more. May block.
    virtual int Read(void* buffer, quint32 count, quint32* read) = 0;
    // Moves the read position; *newPosition (when given) receives the new position.
    virtual int Seek(qint64 offset, int origin, quint64* newPosition) = 0;
    // *size receives the total size in bytes, 0 for a live or growing source (which the reader
    // then never seeks).
    virtual int Stat(quint64* size) = 0;
    // Ends a blocked Read at once; every later Read returns Pending.
    virtual void cancel() = 0;
    // The media type the source declares (an HTTP answer's "Content-Type"), empty when it
    // declares none. Asked on the reader's thread once the first bytes have been read.
    virtual QByteArray contentType() const { return QByteArray(); }
    // What a Read that waits for data calls every short while (from the reader's thread, with
    // none of the stream's locks held): the reader notices there that its sinks ran dry. Set and
    // cleared on the reader's thread; a stream that never waits may ignore it.
    virtual void setWaitCallback(std::function<void()> callback) { Q_UNUSED(callback) }

    virtual quint32 AddRef() = 0;
    virtual quint32 Release() = 0;

protected:
    virtual ~MediaByteStream() = default;
};

// One compressed packet of an audio output as the source carries it (for MP3 one whole frame).
struct MediaPacket {
    MediaCodec codec = MediaCodec::Other;
    qint64 bitrate = 0;  // the stream's nominal bit rate, bit/s, 0 when unknown
    qint64 time = 0;     // 100-ns units, on the time line of the decoded samples
    qint64 duration = 0; // 100-ns units, 0 when unknown
    const uchar* data = nullptr;
    quint32 length = 0;
};

// Receives the reports and decoded samples of a reader, always on the reader's own thread.
class MediaReaderCallback
{
public:
    virtual ~MediaReaderCallback() = default;
    virtual void OnStatus(ReaderStatus status, int result, qint64 context) = 0;
    // sampleTime and sampleDuration in 100-ns units; data holds length bytes of PCM in the
    // output's format.
    virtual void OnSample(quint32 output, qint64 sampleTime, qint64 sampleDuration, quint32 flags,
                          const uchar* data, quint32 length, qint64 context) = 0;
    // The percent of the pre-roll received, each time it changes while buffering.
    virtual void OnBufferProgress(int percent, qint64 context)
    {
        Q_UNUSED(percent)
        Q_UNUSED(context)
    }
    // A start moves to position (100-ns units) in a source with a length: the next samples
    // begin there, where the reader may first have to read a while to reach it.
    virtual void OnSeek(qint64 position, qint64 context)
    {
        Q_UNUSED(position)
        Q_UNUSED(context)
    }
    // A packet of the output, delivered just before the samples its decoded audio begins in.
    // Readers that do not see compressed packets never call it.
    virtual void OnPacket(quint32 output, const MediaPacket& packet, qint64 context)
    {
        Q_UNUSED(output)
        Q_UNUSED(packet)
        Q_UNUSED(context)
    }
};

// Decodes one source at a time: a URL of a network protocol or a byte stream. Opening is
// asynchronous: open/openStream return at once and the outcome follows as Opened with its
// result, from the reader's own thread; the caller's thread is never needed for that. start()
// begins or moves delivery: Started, for network sources BufferingStart/BufferingStop around
// the pre-roll and every later underrun (a seek that reads up to its place reports OnSeek and
// BufferingStart at once, and no Started), the samples in buffers of 100-200 ms with exact
// times, then EndOfFile (an error is reported as Error followed by EndOfFile). close() ends
// with Closed; no report of that source follows it. Every report carries the context of the
// latest open or start.
class MediaReader
{
public:
    using Factory = std::function<std::unique_ptr<MediaReader>()>;

    // A reader of the kind that the factory makes (FFmpeg unless tests installed another; its
    // library loads on the reader's first open).
    static std::unique_ptr<MediaReader> create();
    // Replaces the kind of reader that create() makes; an empty factory restores FFmpeg.
    static void setFactory(Factory factory);

    virtual ~MediaReader() = default;

    // Media that must be received before delivery starts (and again after an underrun) on
    // network sources, in 100-ns units.
    virtual void setBufferingTime(qint64 hundredNs) = 0;
    // Order in which mms:// addresses are tried: HTTP tunnelling first when enabled.
    virtual void setEnableHttp(bool enable) = 0;
    virtual void resetProtocolRollover() = 0;

    // Opens a network address (http, https, mms, rtsp ...); other protocols are refused.
    virtual int open(const QString& url, MediaReaderCallback* callback, qint64 context) = 0;
    virtual int openStream(MediaByteStream* stream, MediaReaderCallback* callback,
                           qint64 context) = 0;

    // Valid after Opened.
    virtual int outputCount() const = 0;
    virtual bool outputProps(int output, MediaOutput* props) const = 0;
    virtual QList<MediaStreamInfo> streams() const = 0;
    virtual MediaHeader header() const = 0;
    virtual QString protocolName() const = 0;

    // Begins delivery at position (100-ns units), or moves it there while playing. A source that
    // cannot seek starts where it stands.
    virtual int start(qint64 position, qint64 context) = 0;
    virtual int stop() = 0;
    virtual int pause() = 0;
    virtual int resume() = 0;
    // Ok: Closed follows. False: nothing was open, no report follows.
    virtual int close() = 0;
    // Percent of the pre-roll received; may be called from any thread.
    virtual int bufferProgress() const = 0;
};
