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

namespace
{
quint32 le32(const char* data)
{
    return qFromLittleEndian<quint32>(data);
}

// Seconds of audio in a WAV file; its RIFF and data sizes are set from the file's length first
// when a writer that never finished left them at 0 (or too large). -1 when it is no WAV file.
// A chunk before "data" that runs past the end of the file ends the walk.
double repairWav(const QString& path)
{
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
    for (qint64 at = 12; at + 8 <= length;) {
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

// Seconds of audio in an MP3 file, counted frame by frame (MPEG 1/2/2.5, layer III).
double mp3Seconds(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const qint64 size = file.size();
    const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    if (!mapped)
        return -1;
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size);
    static const int kRates[2][15] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}, // MPEG 1
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};    // MPEG 2, 2.5
    static const int kSampleRates[3] = {44100, 48000, 32000};
    qint64 at = 0;
    if (data.startsWith("ID3") && data.size() >= 10)
        at = 10 + ((data[6] & 0x7f) << 21 | (data[7] & 0x7f) << 14 | (data[8] & 0x7f) << 7 |
                   (data[9] & 0x7f));
    double seconds = 0;
    while (at + 4 <= data.size()) {
        const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
        const int version = (p[1] >> 3) & 3; // 3 MPEG 1, 2 MPEG 2, 0 MPEG 2.5
        const int layer = (p[1] >> 1) & 3;   // 1 layer III
        const int rateIndex = p[2] >> 4;
        const int sampleIndex = (p[2] >> 2) & 3;
        if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0 || version == 1 || layer != 1 || rateIndex == 0 ||
            rateIndex == 15 || sampleIndex == 3) {
            ++at; // not a frame header: look further
            continue;
        }
        const bool mpeg1 = version == 3;
        const int sampleRate = kSampleRates[sampleIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
        const int samples = mpeg1 ? 1152 : 576;
        const int bytes =
            samples / 8 * kRates[mpeg1 ? 0 : 1][rateIndex] * 1000 / sampleRate + ((p[2] >> 1) & 1);
        seconds += double(samples) / sampleRate;
        at += qMax(bytes, 1);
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
