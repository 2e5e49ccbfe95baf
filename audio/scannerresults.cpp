/*
 * Stores scan results as ini values and builds the SQL and XML texts that go with them. A write
 * turns kind and format into a path, and the path picks a QSettings object that is opened on first
 * use and kept in m_files. Values therefore stay in memory until QSettings syncs, flush() is
 * called or the object is destroyed. The report file bypasses this cache and is opened, appended
 * to and closed on each call.
 */
#include "scannerresults.h"

#include "apppaths.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTextStream>

namespace
{

// The empty name for an unknown format is what makes path() return nothing and the writes return
// false.
QString formatName(int formatId)
{
    switch (formatId) {
    case ScannerResultFiles::Real:
        return QStringLiteral("real");
    case ScannerResultFiles::Wma:
        return QStringLiteral("wma");
    case ScannerResultFiles::Mp3:
        return QStringLiteral("mp3");
    default:
        return QString();
    }
}

// The outer quotes are added last so that they are not doubled themselves: it's becomes 'it''s'.
QString sqlLiteral(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString xmlText(QString text)
{
    // The ampersand has to go first: replaced later, it would also hit the entities made here and
    // turn &lt; into &amp;lt;.
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return text;
}

QString element(const char* name, const QString& text)
{
    const QString tag = QLatin1String(name);
    return QLatin1Char('<') + tag + QLatin1Char('>') + text + QLatin1String("</") + tag +
           QLatin1Char('>');
}

} // namespace

ScannerResultFiles::ScannerResultFiles()
    : ScannerResultFiles(QDir::fromNativeSeparators(AppPaths::folder(0)) + "scanner")
{
}

// File names are appended to m_folder without a separator, so the folder text has to end in one.
ScannerResultFiles::ScannerResultFiles(const QString& folder)
    : m_folder(QDir::fromNativeSeparators(AppPaths::ensureFolder(folder)))
{
}

ScannerResultFiles::~ScannerResultFiles()
{
    flush();
}

QString ScannerResultFiles::path(const QString& kind, int formatId) const
{
    const QString name = formatName(formatId);
    if (name.isEmpty())
        return QString();
    // This kind puts the format in the middle: ok_sql with format 3 gives ok_mp3_sql.txt, while
    // error with format 1 gives error_real.txt.
    if (kind == QLatin1String("ok_sql"))
        return m_folder + "ok_" + name + "_sql.txt";
    return m_folder + kind + "_" + name + ".txt";
}

void ScannerResultFiles::removeAll()
{
    // QSettings writes pending values when destroyed, so the cache goes first; cleared after the
    // removal, it could bring deleted files back.
    m_files.clear();
    for (const char* kind : {"ok", "ok_sql", "error"})
        for (int format : {Real, Mp3, Wma})
            QFile::remove(path(QLatin1String(kind), format));
}

bool ScannerResultFiles::writeOk(int formatId, int streamId, const QString& text,
                                 const QString& sqlText)
{
    return write(QStringLiteral("ok"), formatId, QStringLiteral("Ok"), streamId, text) &&
           write(QStringLiteral("ok_sql"), formatId, QStringLiteral("Ok"), streamId, sqlText);
}

bool ScannerResultFiles::writeError(int formatId, int streamId, const QString& text)
{
    return write(QStringLiteral("error"), formatId, QStringLiteral("Error"), streamId, text);
}

bool ScannerResultFiles::write(const QString& kind, int formatId, const QString& section,
                               int streamId, const QString& text)
{
    const QString file = path(kind, formatId);
    if (file.isEmpty())
        return false;
    // A path not seen before yields a null pointer here, which the next step fills. A second
    // result for the same stream id replaces the first.
    std::unique_ptr<QSettings>& settings = m_files[file];
    if (!settings)
        settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    // Kept open: the file is rewritten when the event loop syncs it, not at every result.
    settings->setValue(section + QLatin1Char('/') + QString::number(streamId), text);
    // True means the value was accepted, not that it is on disk yet.
    return true;
}

bool ScannerResultFiles::appendReport(const QString& xml)
{
    QFile file(m_folder + "sender_check.xml");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QTextStream out(&file);
    out << xml;
    // The text is pushed out before the status is read, so a failed write shows in the result.
    out.flush();
    return out.status() == QTextStream::Ok;
}

void ScannerResultFiles::flush()
{
    for (auto& file : m_files)
        file.second->sync();
}

// The trailing comma lets tuples be strung together: 7, a'b, mp3 and 128 give
// (7,'a''b','mp3',128), with the comma included.
QString ScannerResultFiles::sqlTuple(int streamId, const QString& url, const QString& codec,
                                     int bitrate)
{
    // Built by concatenation: a '%' in the texts must not meet a placeholder.
    return QLatin1Char('(') + QString::number(streamId) + QLatin1Char(',') + sqlLiteral(url) +
           QLatin1Char(',') + sqlLiteral(codec) + QLatin1Char(',') + QString::number(bitrate) +
           QLatin1String("),");
}

QString ScannerResultFiles::reportXml(const QList<ScannerReportItem>& items)
{
    // An empty list still yields a complete document with an empty root element.
    QString xml = QStringLiteral("<?xml version=\"1.0\"?><Streamscanner>");
    for (const ScannerReportItem& item : items) {
        xml += QLatin1String("<item>");
        xml += element("streamId", QString::number(item.streamId));
        xml += element("url", xmlText(item.url));
        xml += element("format", xmlText(item.codec));
        xml += element("bandbreite", QString::number(item.bitrate));
        xml += element("nc", QString::number(item.channels));
        xml += element("abr", QString::number(item.avgBytesPerSec));
        xml += element("sr", QString::number(item.samplesPerSec));
        xml += QLatin1String("</item>");
    }
    return xml + QLatin1String("</Streamscanner>");
}
