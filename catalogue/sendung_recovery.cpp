// Recordings that a crash or kill interrupted: their files made readable, their rows resumed or
// closed on the next start.
#include "sendung.h"

#include "database.h"
#include "folderfile.h"
#include "log.h"
#include "logcategories.h"
#include "recordingclock.h"
#include "sqlhelpers.h"
#include "texthelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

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

// Seconds of one layer III frame (MPEG 1/2/2.5) whose header is at p, and its size in bytes;
// 0 when p holds no such header.
double frameSeconds(const uchar* p, int* bytes)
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
        return 0;
    const bool mpeg1 = version == 3;
    const int sampleRate = kSampleRates[sampleIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int samples = mpeg1 ? 1152 : 576;
    *bytes = qMax(
        samples / 8 * kRates[mpeg1 ? 0 : 1][rateIndex] * 1000 / sampleRate + ((p[2] >> 1) & 1), 1);
    return double(samples) / sampleRate;
}

// Seconds of audio in an MP3 file, counted frame by frame. Between frames the next header is
// searched for block by block; after kMaxGap bytes without one (a damaged or empty part) the
// walk ends. -1 when the file cannot be read (or is no regular file).
double mp3Seconds(const QString& path)
{
    constexpr qint64 kMaxGap = 4 * 1024 * 1024;
    QFile file;
    if (!FolderFile::openToRead(file, path))
        return -1;
    BlockReader reader(file);
    qint64 at = 0;
    if (const uchar* id3 = reader.at(0, 10); id3 && std::memcmp(id3, "ID3", 3) == 0)
        at = 10 + ((id3[6] & 0x7f) << 21 | (id3[7] & 0x7f) << 14 | (id3[8] & 0x7f) << 7 |
                   (id3[9] & 0x7f));
    double seconds = 0;
    qint64 lastFrameEnd = at;
    while (at - lastFrameEnd <= kMaxGap) {
        const uchar* p = reader.at(at, 4);
        if (!p)
            break;
        int bytes = 0;
        if (const double frame = frameSeconds(p, &bytes); frame > 0) {
            seconds += frame;
            at += bytes;
            lastFrameEnd = at;
            continue;
        }
        // Not a frame header: on to the next sync byte the block holds, else to its last three
        // bytes, which may begin a header.
        const qint64 held = reader.heldFrom(at);
        const void* sync = std::memchr(p + 1, 0xff, size_t(held - 1));
        at += sync ? static_cast<const uchar*>(sync) - p : held - 3;
    }
    return seconds;
}
} // namespace

double cSendung::recordedSeconds(const QString& path)
{
    if (!QFileInfo::exists(path))
        return 0;
    const double wav = repairWav(path);
    if (wav >= 0)
        return wav;
    return qMax(mp3Seconds(path), 0.0);
}

void cSendung::recoverInterruptedRecordings()
{
    const QVariantList ids =
        Sql::column("select id from pdb_sendungen where status = ?", {cSendung::Recording});
    const QDateTime now = RecordingClock::now();
    for (const QVariant& id : ids) {
        cSendung* sendung = Database::instance()->getSendung(id.toInt());
        if (!sendung)
            continue;
        sendung->recoverInterrupted(now);
    }
}

void cSendung::recoverInterrupted(const QDateTime& now)
{
    const QStringList files = getDateien();
    double seconds = 0;
    for (const QString& path : files)
        seconds += recordedSeconds(path);
    m_settings.load(m_id);
    computeRecordWindow(false);
    if (m_recordEnd.isValid() && now < m_recordEnd) {
        // The window is still open: armed again, the recording goes on in a new file part.
        qCDebug(lcCatalogue).noquote()
            << QString("Unterbrochene Aufnahme wird fortgesetzt, id %1 (%2 Teile, %3 s)")
                   .arg(m_id)
                   .arg(files.size())
                   .arg(qRound(seconds));
        m_status = Planned;
        m_filePart = int(files.size());
        m_earlierSeconds = qRound64(seconds);
        Sql::exec("update pdb_sendungen set status=? where id=?", {m_status, m_id});
        return;
    }
    qCDebug(lcCatalogue).noquote()
        << QString("Unterbrochene Aufnahme beendet, id %1 (%2 s)").arg(m_id).arg(qRound(seconds));
    m_status = Recorded;
    m_dauer = int(qRound(seconds));
    Sql::exec("update pdb_sendungen set status=?,dauer=? where id=?", {m_status, m_dauer, m_id});
}
