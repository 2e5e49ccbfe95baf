/*
 * Turns what a source delivers, compressed packets and decoded PCM side by side, into MP3 files by
 * using one of the two at a time. LoadEncoder() has to succeed before Init(), since openFile()
 * starts an encoder stream even for a file that ends up copied. m_source then steers both write
 * paths: the first usable packet, or enough PCM without one, settles Copy or Encode, and a format
 * change turns Copy into Encode. PCM waits in m_early for that choice; encoded output waits in
 * m_held for a new file. The base class holds m_mutex around the file steps.
 */
#include "clamemp3.h"

#include "apppaths.h"
#include "folderfile.h"
#include "lame_enc_digest.h"
#include "log.h"
#include "logcategories.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QMetaMethod>
#include <QMutexLocker>

#include <cstring>
#include <utility>

namespace
{
QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}
} // namespace

cLameMP3::cLameMP3(const QString& fileName, QObject* parent) : cFileRecorder(fileName, parent)
{
    std::memset(&m_config, 0, sizeof(m_config));
}

cLameMP3::~cLameMP3()
{
    // Closing has to happen here: from the base destructor closeFile() would no longer reach this
    // class, and the encoder's code must still be loaded when its stream is closed.
    DeInit();
    if (m_library && m_library->isLoaded())
        m_library->unload();
}

QString cLameMP3::libraryFileName()
{
    return QStringLiteral("liblame_enc.so");
}

bool cLameMP3::loadLibrary(const QString& path)
{
    m_library = std::make_unique<QLibrary>(path);
    // Recorders on several threads load and release the library at once; once mapped it stays,
    // so that no release unmaps code another recorder is about to call.
    m_library->setLoadHints(QLibrary::PreventUnloadHint);
    return m_library->load();
}

bool cLameMP3::resolveEntryPoints()
{
    m_beInitStream = reinterpret_cast<BeInitStreamFn>(m_library->resolve("beInitStream"));
    m_beEncodeChunk = reinterpret_cast<BeEncodeChunkFn>(m_library->resolve("beEncodeChunk"));
    m_beDeinitStream = reinterpret_cast<BeDeinitStreamFn>(m_library->resolve("beDeinitStream"));
    m_beCloseStream = reinterpret_cast<BeCloseStreamFn>(m_library->resolve("beCloseStream"));
    m_beVersion = reinterpret_cast<BeVersionFn>(m_library->resolve("beVersion"));
    m_beWriteVBRHeader =
        reinterpret_cast<BeWriteVBRHeaderFn>(m_library->resolve("beWriteVBRHeader"));
    if (m_beInitStream && m_beEncodeChunk && m_beDeinitStream && m_beCloseStream && m_beVersion &&
        m_beWriteVBRHeader)
        return true;
    // All or nothing: openFile() tests only m_beInitStream, so a partly resolved set must not
    // leave that pointer behind.
    m_beInitStream = nullptr;
    m_beEncodeChunk = nullptr;
    m_beDeinitStream = nullptr;
    m_beCloseStream = nullptr;
    m_beVersion = nullptr;
    m_beWriteVBRHeader = nullptr;
    return false;
}

int cLameMP3::LoadEncoder(int bitrate, bool vbr, bool jointStereo, int extra)
{
    QMutexLocker locker(&m_mutex);
    if (m_isOpen)
        return m_loadError == 0 ? 1 : 0;
    m_bitrate = bitrate;
    m_vbr = vbr;
    m_jointStereo = jointStereo;
    m_extra = extra;
    // A file name requested for an earlier recording must not divert the new one.
    m_switch.clear();
    if (m_library && m_library->isLoaded())
        m_library->unload();

    qCDebug(lcAudio).noquote() << "loading lame_enc.dll...";
    bool loaded = loadLibrary(AppPaths::programFolder() + libraryFileName());
    if (!loaded) {
        qCDebug(lcAudio).noquote() << "loading lame_enc.dll aus nutzer-verzeichnis...";
        // Only the library this build produced may run, wherever the copy lies.
        const QString userCopy = AppPaths::folder(0) + libraryFileName();
        if (QFile::exists(userCopy)) {
            if (sha256Of(userCopy) == QByteArray(LAME_ENC_BUILD_SHA256))
                loaded = loadLibrary(userCopy);
            else
                qCDebug(lcAudio).noquote()
                    << "lame_enc: the copy in the user folder is not the built library, ignored";
        }
    }
    if (!loaded) {
        qCDebug(lcAudio).noquote() << "fehler loading lame_enc.dll";
        m_library.reset();
        m_loadError = 1;
        return 0;
    }
    if (!resolveEntryPoints()) {
        qCDebug(lcAudio).noquote() << "lame_enc: entry point missing in " + m_library->fileName();
        m_library->unload();
        m_library.reset();
        m_loadError = 2;
        return 0;
    }
    qCDebug(lcAudio).noquote() << "lame_enc.dll geladen";
    m_loadError = 0;
    return 1;
}

int cLameMP3::loadError() const
{
    QMutexLocker locker(&m_mutex);
    return m_loadError;
}

void cLameMP3::fillConfig()
{
    // Fields not set below stay zero. m_format must already hold the source's format: it gives the
    // sample rate, and a single channel overrides the joint stereo choice.
    std::memset(&m_config, 0, sizeof(m_config));
    const quint32 bitrate = quint32(m_bitrate > 0 ? m_bitrate : 128);
    m_config.kind = BE_CONFIG_KIND_LAME;
    m_config.version = BE_CONFIG_VERSION;
    m_config.size = BE_CONFIG_SIZE;
    m_config.sampleRate = m_format.samplesPerSec;
    m_config.reSampleRate = 0;
    m_config.mode = m_format.channels == 1
                        ? BE_MODE_MONO
                        : (m_jointStereo ? BE_MODE_JOINT_STEREO : BE_MODE_STEREO);
    m_config.bitrate = bitrate;
    m_config.maxBitrate = bitrate;
    m_config.preset = BE_PRESET_HIGH;
    m_config.mpegVersion = 1;
    m_config.original = 1;
    m_config.writeVbrHeader = m_vbr ? 1 : 0;
    m_config.enableVbr = m_vbr ? 1 : 0;
    m_config.vbrQuality = 2;
}

std::unique_ptr<QFile> cLameMP3::createFile(const QString& path) const
{
    // A link under the file's name is not followed: the file goes where its name says.
    auto file = std::make_unique<QFile>();
    // Truncate empties an existing file. Unbuffered makes a full disk show up in write(), where
    // the result is checked, and not in close(), whose outcome finishFile() does not look at.
    if (!FolderFile::open(*file, path,
                          QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        qCDebug(lcAudio).noquote() << "fehler beim erzeugen der datei " + path;
        return nullptr;
    }
    return file;
}

void cLameMP3::finishFile()
{
    if (!m_file)
        return;
    // The library gets only a path, so the handle here is closed first. m_fileName must still name
    // the file being closed.
    m_file->close();
    m_file.reset();
    m_beWriteVBRHeader(QFile::encodeName(m_fileName).constData());
}

void cLameMP3::closeAfterFailure()
{
    m_beCloseStream(m_stream);
    m_stream = nullptr;
    finishFile();
}

void cLameMP3::Init(const PcmFormat* format)
{
    cFileRecorder::Init(format);
    // A new source starts its own time line: none of its samples went into the file yet.
    QMutexLocker locker(&m_mutex);
    // A start time left by a format change belongs to the old source. With 600,000,000 still set,
    // a new source starting at 0 would lose its first minute.
    m_encodeFrom = std::numeric_limits<qint64>::min();
    m_early.clear();
    m_earlyDuration = 0;
}

bool cLameMP3::isCopying() const
{
    QMutexLocker locker(&m_mutex);
    return m_source == Source::Copy;
}

int cLameMP3::openFile()
{
    m_source = m_copiesFrames ? Source::Undecided : Source::Encode;
    m_encodeFrom = std::numeric_limits<qint64>::min();
    m_early.clear();
    m_earlyDuration = 0;
    m_awaitingPart = false;
    m_held.clear();
    m_heldDuration = 0;
    m_samplesPerChunk = 0;
    m_outputBufferSize = 0;
    if (!m_beInitStream) {
        qCDebug(lcAudio).noquote() << "cLameMP3: no encoder loaded";
        return 3;
    }
    if (m_format.formatTag != PcmFormat::TagPcm || m_format.bitsPerSample != 16 ||
        m_format.channels < 1 || m_format.channels > 2 || m_format.samplesPerSec == 0) {
        qCDebug(lcAudio).noquote()
            << QString("cLameMP3: the encoder takes 16-bit PCM in one or two channels, not "
                       "tag %1, %2 bits, %3 channels")
                   .arg(m_format.formatTag)
                   .arg(m_format.bitsPerSample)
                   .arg(m_format.channels);
        return 3;
    }
    if (!(m_file = createFile(m_fileName)))
        return 2;
    fillConfig();
    // A chunk size of zero is refused because the loop in encode() would not advance.
    if (m_beInitStream(&m_config, &m_samplesPerChunk, &m_outputBufferSize, &m_stream) != BE_OK ||
        m_samplesPerChunk == 0) {
        qCDebug(lcAudio).noquote() << "fehler beInitStream";
        m_file->close();
        m_file.reset();
        m_stream = nullptr;
        return 3;
    }
    qCDebug(lcAudio) << "beInitStream" << static_cast<const void*>(m_stream);
    m_output.resize(int(m_outputBufferSize) + 10);
    return 0;
}

bool cLameMP3::writeTagFrame()
{
    uint8_t frame[kMp3MaxTagFrameSize];
    const size_t size =
        makeTagFrame(reinterpret_cast<const uint8_t*>(m_copiedHeader.constData()), frame);
    if (size == 0)
        return true; // a stream without room for it: its length is estimated
    if (m_file->write(reinterpret_cast<const char*>(frame), qint64(size)) != qint64(size))
        return false;
    m_progress.add(qint64(size), 0);
    return true;
}

bool cLameMP3::flushEarly()
{
    // With nothing waiting the choice stays open, so the next file can still become a copy.
    if (m_source != Source::Undecided || m_early.isEmpty())
        return true;
    // The file ends before the source said what it is: what came is encoded.
    encodeFrom(std::numeric_limits<qint64>::min(), "the source gives no packets");
    qint64 written = 0;
    qint64 duration = 0;
    const bool flushed = encodeEarly(&written, &duration) == 0;
    m_progress.add(written, duration);
    return flushed;
}

int cLameMP3::switchFile(const QString& next)
{
    // Early PCM belongs to the old file, so it goes out first. The new file is created before the
    // old one is finished: if that fails, closeAfterFailure() still finds the old file and closes
    // it under its own name. The encoder is not flushed, so what it still buffers lands in the new
    // file.
    if (!flushEarly())
        return 2;
    std::unique_ptr<QFile> created = createFile(next);
    if (!created)
        return 2;
    finishFile();
    m_file = std::move(created);
    // An awaited part starts with the held output, which precedes anything encoded later; a copied
    // stream starts each further file with a tag frame of its own.
    if (m_awaitingPart) {
        // The encoded audio since the change of format begins the new part.
        m_awaitingPart = false;
        if (!m_held.isEmpty() && m_file->write(m_held) != m_held.size())
            return 2;
        m_progress.add(m_held.size(), m_heldDuration);
        m_held.clear();
        m_heldDuration = 0;
    } else if (m_source == Source::Copy && !writeTagFrame()) {
        return 2;
    }
    return 0;
}

void cLameMP3::encodeFrom(qint64 time, const char* why)
{
    qCDebug(lcAudio).noquote()
        << QString("cLameMP3: %1; encoding at %2 kbit/s").arg(QLatin1String(why)).arg(chosenKbps());
    m_source = Source::Encode;
    m_encodeFrom = time;
}

namespace
{
// A frame without audio that only carries a "Xing", "Info" or "VBRI" tag.
bool isTagFrame(const Mp3FrameHeader& frame, const uchar* data, quint32 length)
{
    // The length is tested before the comparison, so a short packet is not read past its end: the
    // "VBRI" test needs at least 40 bytes.
    const auto at = [&](int offset, const char* signature) {
        return quint32(offset + 4) <= length && std::memcmp(data + offset, signature, 4) == 0;
    };
    return at(frame.tagOffset(), "Xing") || at(frame.tagOffset(), "Info") || at(36, "VBRI");
}
} // namespace

void cLameMP3::decide(const MediaPacket& packet, const Mp3FrameHeader& frame, bool mp3)
{
    // The packet's rate is in bit/s and is cut to whole kbit/s; the frame header stands in when it
    // is missing. With 128 chosen, 128,000 gives 128 and is copied, while 192,000 gives 192 and is
    // encoded.
    const qint64 kbps = packet.bitrate > 0 ? packet.bitrate / 1000 : frame.bitrate;
    // An encoded file takes all the audio that comes, the early one first.
    const qint64 all = std::numeric_limits<qint64>::min();
    if (!mp3) {
        encodeFrom(all, "the source is not MP3");
    } else if (kbps > chosenKbps()) {
        encodeFrom(all, "the stream's bit rate is above the chosen quality");
    } else {
        qCDebug(lcAudio).noquote()
            << QString("cLameMP3: the stream's own MP3 frames are recorded (%1 kbit/s)").arg(kbps);
        if (m_earlyDuration > 0)
            qCDebug(lcAudio).noquote()
                << QString("cLameMP3: %1 ms before the first whole frame are left out")
                       .arg(m_earlyDuration / 10000);
        m_early.clear();
        m_earlyDuration = 0;
        m_source = Source::Copy;
        m_copied = frame;
        m_copiedHeader = QByteArray(reinterpret_cast<const char*>(packet.data), 4);
    }
}

void cLameMP3::changeFormat(qint64 time)
{
    // isSignalConnected() may be asked on any thread.
    const bool followed = isSignalConnected(QMetaMethod::fromSignal(&cOutputDevice::NewPartNeeded));
    // This runs under m_mutex, so the wish for a new part is only noted in m_partWanted, and
    // record() emits the signal later. PCM before time is already in the file as frames, hence the
    // start time.
    encodeFrom(time, followed ? "the stream changed its format; a new part begins"
                              : "the stream changed its format");
    if (followed) {
        m_awaitingPart = true;
        m_partWanted = true;
    }
}

int cLameMP3::writePacket(const MediaPacket& packet, qint64* written, qint64* duration)
{
    *written = 0;
    // Once the choice is to encode, the audio arrives through writeSamples(); packets add neither
    // bytes nor time.
    if (m_source == Source::Encode) {
        *duration = 0;
        return 0;
    }
    Mp3FrameHeader frame;
    const bool mp3 = packet.codec == MediaCodec::Mp3 && packet.length >= 4 &&
                     Mp3FrameHeader::parse(packet.data, frame);
    // A 417-byte frame in a 300-byte packet is passed over and leaves the choice open. Unreadable
    // MP3 bytes are passed over only while copying; as the first packet they lead to encoding.
    if ((mp3 && quint32(frame.frameSize) > packet.length) ||
        (!mp3 && packet.codec == MediaCodec::Mp3 && m_source == Source::Copy)) {
        // A frame cut off where a connection ended, or bytes between frames: nothing to copy.
        *duration = 0;
        return 0;
    }
    if (m_source == Source::Undecided) {
        decide(packet, frame, mp3);
        if (m_source == Source::Encode) {
            // The PCM that came first is the start of the encoded file.
            return encodeEarly(written, duration);
        }
        // The tag frame has to come first in the file. The packet that settled the choice is then
        // written below, unless it is a tag itself.
        if (!writeTagFrame()) {
            qCDebug(lcAudio).noquote() << "cLameMP3 error write to file";
            return 2;
        }
    } else if (!mp3 || !frame.sameStream(m_copied)) {
        // Here !mp3 means another codec, since unreadable MP3 has returned above. This packet is
        // not copied: its audio comes as PCM from packet.time on.
        changeFormat(packet.time);
    }
    // The source's own tag frame describes the source's file, not this one, which has its own.
    if (m_source != Source::Copy || isTagFrame(frame, packet.data, packet.length)) {
        *duration = 0;
        return 0;
    }
    if (m_file->write(reinterpret_cast<const char*>(packet.data), packet.length) !=
        qint64(packet.length)) {
        qCDebug(lcAudio).noquote() << "cLameMP3 error write to file";
        return 2;
    }
    *written = packet.length;
    // Without a duration the header gives it: 1152 samples at 44,100 Hz make 261,224 units, about
    // 26 ms.
    if (*duration <= 0)
        *duration = qint64(frame.version == 1 ? 1152 : 576) * 10'000'000 / frame.sampleRate;
    return 0;
}

int cLameMP3::encode(const uchar* data, quint32 length)
{
    // The encoder takes at most samplesPerChunk samples a call.
    const auto* samples = reinterpret_cast<const qint16*>(data);
    // Samples are counted over both channels: 10,000 bytes are 5000 samples, and with a chunk of
    // 2304 the calls take 2304, 2304 and 392.
    const quint32 total = length / 2;
    m_encoded.clear();
    for (quint32 done = 0; done < total;) {
        const quint32 count = qMin(m_samplesPerChunk, total - done);
        quint32 produced = 0;
        // The reported size is checked before anything is appended, so that m_output is not read
        // beyond its end. A size of zero is no error: the encoder may still be collecting input.
        if (m_beEncodeChunk(m_stream, count, samples + done,
                            reinterpret_cast<uint8_t*>(m_output.data()), &produced) != BE_OK ||
            produced > m_outputBufferSize) {
            qCDebug(lcAudio).noquote() << "cLameMP3 error encode chunk";
            return 3;
        }
        m_encoded.append(m_output.constData(), int(produced));
        done += count;
    }
    return 0;
}

int cLameMP3::encodeEarly(qint64* written, qint64* duration)
{
    *duration = std::exchange(m_earlyDuration, 0);
    // Both members are emptied before encoding, so a failure cannot lead to the same PCM being
    // encoded again.
    const QByteArray early = std::exchange(m_early, QByteArray());
    const int error =
        encode(reinterpret_cast<const uchar*>(early.constData()), quint32(early.size()));
    return error ? error : putEncoded(*duration, written);
}

int cLameMP3::putEncoded(qint64 duration, qint64* written)
{
    *written = 0;
    if (m_awaitingPart) {
        m_held.append(m_encoded);
        m_heldDuration += duration;
        // At 128 kbit/s, or 16,000 bytes a second, the limit of 4,194,304 bytes lasts about 262
        // seconds. Until then nothing reaches the file and *written stays 0.
        if (m_held.size() <= kHeldLimit)
            return 0;
        // No new part came: nothing of the audio is lost.
        qCDebug(lcAudio).noquote()
            << "cLameMP3: no new part for the changed stream; it goes on in " + m_fileName;
        m_awaitingPart = false;
        m_encoded = std::exchange(m_held, QByteArray());
        m_heldDuration = 0;
    }
    if (!m_encoded.isEmpty() && m_file->write(m_encoded) != m_encoded.size()) {
        qCDebug(lcAudio).noquote() << "cLameMP3 error write to file";
        return 2;
    }
    *written = m_encoded.size();
    return 0;
}

int cLameMP3::writeSamples(const uchar* data, quint32 length, qint64 sampleTime, qint64* written,
                           qint64* duration)
{
    *written = 0;
    // The packets already bring this audio; encoding it too would put it into the file twice.
    if (m_source == Source::Copy) {
        *duration = 0;
        return 0;
    }
    if (m_source == Source::Undecided) {
        // The packets of this audio went by before the recording began; the next ones decide.
        m_early.append(reinterpret_cast<const char*>(data), int(length));
        m_earlyDuration += qMax<qint64>(0, *duration);
        // With pieces of 1,000,000 units four wait, and the fifth brings the sum to 5,000,000, so
        // all five are encoded together. A waiting piece reports no duration because none of it is
        // in the file yet.
        if (m_earlyDuration < kEarlyLimit) {
            *duration = 0;
            return 0;
        }
        // A source that gives no packets is encoded.
        encodeFrom(std::numeric_limits<qint64>::min(), "the source gives no packets");
        return encodeEarly(written, duration);
    }
    if (sampleTime < m_encodeFrom) {
        // The start of this piece went into the file as the source's own frames.
        const quint32 frameBytes = quint32(qMax<int>(1, m_format.blockAlign));
        // For a start at 10,000,000 and a piece at 9,500,000, 44,100 Hz gives 500,000 * 44,100 /
        // 10,000,000 = 2205 frames, or 8820 bytes in 16-bit stereo. Whole frames are skipped to
        // keep the channels in step, and at most the piece itself; a piece of 1,000,000 units
        // keeps 500,000.
        const qint64 skipFrames =
            (m_encodeFrom - sampleTime) * qint64(m_format.samplesPerSec) / 10'000'000;
        const qint64 skip = qMin<qint64>(length / frameBytes, skipFrames) * frameBytes;
        data += skip;
        length -= quint32(skip);
        *duration = qMax<qint64>(0, *duration - (m_encodeFrom - sampleTime));
        if (length == 0)
            return 0;
    }
    const int error = encode(data, length);
    if (error)
        return error;
    // Kept apart because a held piece reports no time now, while putEncoded() still needs its
    // length for m_heldDuration.
    const qint64 encoded = *duration;
    if (m_awaitingPart)
        *duration = 0; // counted in the next part
    return putEncoded(encoded, written);
}

bool cLameMP3::closeFile()
{
    // This comes first because it can turn Undecided into Encode, and then the encoder has output
    // to flush below.
    bool failed = !flushEarly();
    quint32 produced = 0;
    if (m_awaitingPart)
        qCDebug(lcAudio).noquote()
            << QString("cLameMP3: the recording ended before its next part; %1 ms of "
                       "the changed stream are left out")
                   .arg(m_heldDuration / 10000);
    // A file of copied frames ends with the last one: the encoder had nothing to flush.
    else if (!failed && m_source == Source::Encode &&
             m_beDeinitStream(m_stream, reinterpret_cast<uint8_t*>(m_output.data()), &produced) ==
                 BE_OK &&
             produced > 0 && produced <= m_outputBufferSize) {
        // The flushed rest adds bytes without time: its audio was counted when the PCM came in.
        failed = m_file->write(m_output.constData(), produced) != qint64(produced);
        if (!failed)
            m_progress.add(produced, 0);
    }
    // openFile() starts a stream whatever the file will hold, so it is closed here for copies and
    // after failures too.
    m_beCloseStream(m_stream);
    m_stream = nullptr;
    finishFile();
    if (failed)
        qCDebug(lcAudio).noquote() << "cLameMP3 error write to file";
    return !failed;
}
