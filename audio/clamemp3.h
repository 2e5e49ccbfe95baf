#pragma once

#include "cfilerecorder.h"
#include "coutputdevice.h"
#include "lame_enc.h"
#include "mp3frames.h"

#include <QByteArray>
#include <QFile>
#include <QLibrary>
#include <QMutex>
#include <QString>

#include <limits>
#include <memory>

// Records a source as an MP3 file. When the source is MP3 at a bit rate at or below the chosen
// one, the source's own frames go into the file unchanged, whole frames from the first one
// after the start to the last one before the stop, behind an "Info" tag frame that holds their
// count once the file is closed. Otherwise the decoded 16-bit PCM is encoded through the
// encoder library "lame_enc", loaded at run time from the program folder (or a byte-identical
// copy in the user data folder). A file holds one kind of frames: decoded audio that comes
// before the source's first packet waits for it (and goes when the frames are copied), and
// when a copied stream changes its format the encoded rest goes into a new file, asked for by
// NewPartNeeded() (without a listener to that signal it stays in the same file). The target
// file can change during a recording without restarting the encoder stream. Failures close
// the sink: Error(2) for the file, Error(3) for the encoder.
class cLameMP3 : public cFileRecorder
{
public:
    explicit cLameMP3(const QString& fileName, QObject* parent = nullptr);
    ~cLameMP3() override;

    // 1 loaded, 0 failed (see loadError). bitrate in kbit/s, 0 for 128; extra is kept only.
    int LoadEncoder(int bitrate, bool vbr, bool jointStereo, int extra);
    // 0 loaded, 1 library not found (or a user-folder copy that is not the built one),
    // 2 an entry point missing.
    int loadError() const;

    // The library's file name in the program and user folders.
    static QString libraryFileName();

    // An open recorder goes on in its file with the next source (see cFileRecorder).
    void Init(const PcmFormat* format) override;
    bool TakesPackets() const override { return m_copiesFrames; }
    // Without copies every file is encoded from the decoded audio, all of it (a file that
    // continues audio another sink had queued). Before Init.
    void setCopiesFrames(bool copies) { m_copiesFrames = copies; }
    // True while the source's own frames go into the file.
    bool isCopying() const;

protected:
    int openFile() override;
    // The stream goes on into the next file; without it the recording ends.
    int switchFile(const QString& next) override;
    int writeSamples(const uchar* data, quint32 length, qint64 sampleTime, qint64* written,
                     qint64* duration) override;
    int writePacket(const MediaPacket& packet, qint64* written, qint64* duration) override;
    // Ends the stream without flushing and closes the file.
    void closeAfterFailure() override;
    // Flushes the stream into the file, ends it and closes the file.
    bool closeFile() override;

private:
    bool loadLibrary(const QString& path);
    bool resolveEntryPoints();
    void fillConfig();
    std::unique_ptr<QFile> createFile(const QString& path) const;
    // Closes the file and fills its tag frame.
    void finishFile();
    // The source is encoded from time on.
    void encodeFrom(qint64 time, const char* why);
    // Decides what goes into the file on the source's first whole packet.
    void decide(const MediaPacket& packet, const Mp3FrameHeader& frame, bool mp3);
    // Copied frames change format: the rest is encoded, into a new part where one can follow.
    void changeFormat(qint64 time);
    // Encodes PCM into m_encoded; 0 or the code for Error(int).
    int encode(const uchar* data, quint32 length);
    // Encodes into the current file the PCM that came before any packet, when the file ends
    // first; false on a failure.
    bool flushEarly();
    // Encodes the PCM that came before the first packet; *duration the audio it holds.
    int encodeEarly(qint64* written, qint64* duration);
    // Writes the encoded output, or holds it for the next part; *written the bytes in the file.
    int putEncoded(qint64 duration, qint64* written);
    // The unfilled tag frame of the copied stream at the start of the current file.
    bool writeTagFrame();
    int chosenKbps() const { return m_bitrate > 0 ? m_bitrate : 128; }

    // What goes into the file: undecided until the first piece of the source comes.
    enum class Source { Undecided, Copy, Encode };

    std::unique_ptr<QLibrary> m_library;
    BeInitStreamFn m_beInitStream = nullptr;
    BeEncodeChunkFn m_beEncodeChunk = nullptr;
    BeDeinitStreamFn m_beDeinitStream = nullptr;
    BeCloseStreamFn m_beCloseStream = nullptr;
    BeVersionFn m_beVersion = nullptr;
    BeWriteVBRHeaderFn m_beWriteVBRHeader = nullptr;

    BeConfig m_config;
    quint32 m_samplesPerChunk = 0;
    quint32 m_outputBufferSize = 0;
    BeStream m_stream = nullptr;
    QByteArray m_output;
    QByteArray m_encoded; // output of one Write, written at once

    std::unique_ptr<QFile> m_file;
    int m_loadError = 0;
    int m_bitrate = 0;
    bool m_vbr = false;
    bool m_jointStereo = false;
    int m_extra = 0;

    bool m_copiesFrames = true;
    Source m_source = Source::Undecided;
    Mp3FrameHeader m_copied;                                  // the first frame copied
    QByteArray m_copiedHeader;                                // its four header bytes
    qint64 m_encodeFrom = std::numeric_limits<qint64>::min(); // PCM before it was copied
    // PCM that came before the first packet, and its audio.
    QByteArray m_early;
    qint64 m_earlyDuration = 0;
    // Encoded audio waiting for the next part, and its duration.
    bool m_awaitingPart = false;
    QByteArray m_held;
    qint64 m_heldDuration = 0;

public:
    // Decoded audio without a packet before it is encoded once it reaches this length.
    static constexpr qint64 kEarlyLimit = 5'000'000; // half a second in 100-ns units
    // Held audio beyond this size goes into the current file after all.
    static constexpr int kHeldLimit = 4 * 1024 * 1024;
};
