// What a recording's file holds, read from the file: WAV sizes repaired, MP3 frames counted.
#include "recordedfile.h"

#include "folderfile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <utility>

namespace
{
quint32 le32(const char* data)
{
    return qFromLittleEndian<quint32>(data);
}

// Seconds of audio in a WAV file; its RIFF and data sizes are set from the file's length first
// when a writer that never finished left them at 0 (or too large). -1 when it is no WAV file.
// A chunk before "data" that runs past the end of the file ends the walk, as do kMaxChunks
// chunks without it (a damaged part).
double repairWav(const QString& path)
{
    constexpr int kMaxChunks = 1024;
    QFile file;
    if (!FolderFile::open(file, path, QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return -1;
    const qint64 length = file.size();
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return -1;
    auto writeSize = [&file](qint64 at, qint64 size) {
        char bytes[4];
        qToLittleEndian<quint32>(quint32(qMin<qint64>(size, 0xFFFFFFFF)), bytes);
        return file.seek(at) && file.write(bytes, 4) == 4;
    };
    if (le32(head.constData() + 4) != quint32(length - 8))
        writeSize(4, length - 8);
    quint32 byteRate = 0;
    for (qint64 at = 12, chunks = 0; at + 8 <= length && chunks < kMaxChunks; ++chunks) {
        if (!file.seek(at))
            return -1;
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            break;
        const quint32 size = le32(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            const QByteArray format = file.read(16);
            if (format.size() == 16)
                byteRate = le32(format.constData() + 8);
        } else if (chunk.startsWith("data")) {
            const qint64 data = length - at - 8;
            if (size != data)
                writeSize(at + 4, data);
            return byteRate > 0 ? double(data) / byteRate : -1;
        }
        at += 8 + qint64(size) + (size & 1);
    }
    return -1;
}

// A file read in blocks: the bytes at a place, from the block that holds them or a new one
// read from there.
class BlockReader
{
public:
    static constexpr qint64 kBlock = 64 * 1024;

    explicit BlockReader(QFile& file) : m_file(file) {}

    // At least count bytes at position, or null past the end of the file.
    const uchar* at(qint64 position, int count)
    {
        if (position < m_start || position + count > m_start + m_block.size()) {
            if (!m_file.seek(position))
                return nullptr;
            m_block = m_file.read(kBlock);
            m_start = position;
            if (m_block.size() < count)
                return nullptr;
        }
        return reinterpret_cast<const uchar*>(m_block.constData()) + (position - m_start);
    }
    // Bytes the block holds from position on (after at() for it).
    qint64 heldFrom(qint64 position) const { return m_start + m_block.size() - position; }

private:
    QFile& m_file;
    QByteArray m_block;
    qint64 m_start = 0;
};

// One layer III frame (MPEG 1/2/2.5).
struct Frame {
    int bytes = 0;
    int kbps = 0;
    int sampleRate = 0;
    int samples = 0;
    int sideInfo = 0; // bytes of side information after the header

    double seconds() const { return double(samples) / sampleRate; }
};

// The frame whose header is at p; false when p holds no such header.
bool parseFrame(const uchar* p, Frame* frame)
{
    static const int kRates[2][15] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}, // MPEG 1
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};    // MPEG 2, 2.5
    static const int kSampleRates[3] = {44100, 48000, 32000};
    const int version = (p[1] >> 3) & 3; // 3 MPEG 1, 2 MPEG 2, 0 MPEG 2.5
    const int layer = (p[1] >> 1) & 3;   // 1 layer III
    const int rateIndex = p[2] >> 4;
    const int sampleIndex = (p[2] >> 2) & 3;
    if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0 || version == 1 || layer != 1 || rateIndex == 0 ||
        rateIndex == 15 || sampleIndex == 3)
        return false;
    const bool mpeg1 = version == 3;
    const bool mono = (p[3] >> 6) == 3;
    frame->kbps = kRates[mpeg1 ? 0 : 1][rateIndex];
    frame->sampleRate = kSampleRates[sampleIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    frame->samples = mpeg1 ? 1152 : 576;
    frame->sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    frame->bytes =
        qMax(frame->samples / 8 * frame->kbps * 1000 / frame->sampleRate + ((p[2] >> 1) & 1), 1);
    return true;
}

// Walks the MP3 frames of a file, from behind an ID3 tag on, and hands each with its place to
// visit until that returns false. Between frames the next header is searched for block by
// block; after kMaxGap bytes without one (a damaged or empty part) the walk ends. False when
// the file cannot be read (or is no regular file).
template <typename Visit> bool walkFrames(const QString& path, Visit visit)
{
    constexpr qint64 kMaxGap = 4 * 1024 * 1024;
    QFile file;
    if (!FolderFile::openToRead(file, path))
        return false;
    BlockReader reader(file);
    qint64 at = 0;
    if (const uchar* id3 = reader.at(0, 10); id3 && std::memcmp(id3, "ID3", 3) == 0)
        at = 10 + ((id3[6] & 0x7f) << 21 | (id3[7] & 0x7f) << 14 | (id3[8] & 0x7f) << 7 |
                   (id3[9] & 0x7f));
    qint64 lastFrameEnd = at;
    while (at - lastFrameEnd <= kMaxGap) {
        const uchar* p = reader.at(at, 4);
        if (!p)
            break;
        if (Frame frame; parseFrame(p, &frame)) {
            if (!visit(frame, reader, at))
                break;
            at += frame.bytes;
            lastFrameEnd = at;
            continue;
        }
        // Not a frame header: on to the next sync byte the block holds, else to its last three
        // bytes, which may begin a header.
        const qint64 held = reader.heldFrom(at);
        const void* sync = std::memchr(p + 1, 0xff, size_t(held - 1));
        at += sync ? static_cast<const uchar*>(sync) - p : held - 3;
    }
    return true;
}

// Seconds of audio in an MP3 file, counted frame by frame; -1 when it cannot be read.
double mp3Seconds(const QString& path)
{
    double seconds = 0;
    const bool read = walkFrames(path, [&seconds](const Frame& frame, BlockReader&, qint64) {
        seconds += frame.seconds();
        return true;
    });
    return read ? seconds : -1;
}

// The rate of an MP3 file's frames, from its first kProbed ones. A tag frame at its start
// ("Xing" for a variable rate, "Info" for a constant one) is no audio; a filled "Xing" tag
// gives the average of the whole file.
RecordedFile::Format mp3Format(const QString& path)
{
    constexpr int kProbed = 200;
    RecordedFile::Format format;
    int tagged = 0;
    int frames = 0;
    qint64 bytes = 0;
    double seconds = 0;
    bool first = true;
    walkFrames(path, [&](const Frame& frame, BlockReader& reader, qint64 at) {
        if (std::exchange(first, false)) {
            const int tagAt = 4 + frame.sideInfo;
            const uchar* head = reader.at(at, tagAt + 16);
            const bool xing = head && std::memcmp(head + tagAt, "Xing", 4) == 0;
            if (xing || (head && std::memcmp(head + tagAt, "Info", 4) == 0)) {
                format.variable = xing;
                const quint32 flags = qFromBigEndian<quint32>(head + tagAt + 4);
                const quint32 count = qFromBigEndian<quint32>(head + tagAt + 8);
                const quint32 size = qFromBigEndian<quint32>(head + tagAt + 12);
                if (xing && (flags & 3) == 3 && count > 0)
                    tagged = qRound(size * 8.0 / (count * frame.seconds()) / 1000);
                return tagged == 0;
            }
        }
        if (frames == 0)
            format.kbps = frame.kbps;
        else if (frame.kbps != format.kbps)
            format.variable = true;
        ++frames;
        bytes += frame.bytes;
        seconds += frame.seconds();
        return frames < kProbed;
    });
    if (tagged > 0)
        return {RecordedFile::Format::Mp3, tagged, true};
    if (frames == 0)
        return {};
    format.kind = RecordedFile::Format::Mp3;
    if (format.variable)
        format.kbps = qRound(bytes * 8.0 / seconds / 1000);
    return format;
}
} // namespace

double RecordedFile::seconds(const QString& path)
{
    if (!QFileInfo::exists(path))
        return 0;
    const double wav = repairWav(path);
    if (wav >= 0)
        return wav;
    return qMax(mp3Seconds(path), 0.0);
}

RecordedFile::Format RecordedFile::format(const QString& path)
{
    {
        QFile file;
        if (!FolderFile::openToRead(file, path))
            return {};
        const QByteArray head = file.read(12);
        if (head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
            return {Format::Wav, 0, false};
    }
    return mp3Format(path);
}
