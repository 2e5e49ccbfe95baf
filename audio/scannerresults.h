#pragma once

#include <QList>
#include <QString>

#include <map>
#include <memory>

class QSettings;

// One successful stream test as the report carries it.
struct ScannerReportItem {
    int streamId = 0;
    QString url; // the (playlist) entry that played
    QString codec;
    int bitrate = 0;
    int avgBytesPerSec = 0;
    int channels = 0;
    int samplesPerSec = 0;
};

// The stream scanner's result files in one folder: per format an "ok" file, an "ok ... _sql"
// file of SQL value tuples and an "error" file, each an ini file with one key per stream id in
// the section "Ok" or "Error", and "sender_check.xml", to which every report is appended.
// Files are written on the thread that owns the object.
class ScannerResultFiles
{
public:
    // Format ids of the streams.
    enum Format { Real = 1, Wma = 2, Mp3 = 3 };

    // The folder "scanner" of the user data folder.
    ScannerResultFiles();
    explicit ScannerResultFiles(const QString& folder);
    ~ScannerResultFiles();
    ScannerResultFiles(const ScannerResultFiles&) = delete;
    ScannerResultFiles& operator=(const ScannerResultFiles&) = delete;

    QString folder() const { return m_folder; }
    // Path of a result file: kind "ok", "ok_sql" or "error"; empty for an unknown format.
    QString path(const QString& kind, int formatId) const;
    // Deletes every result file (not the report file).
    void removeAll();

    // False for an unknown format, which has no file.
    bool writeOk(int formatId, int streamId, const QString& text, const QString& sqlText);
    bool writeError(int formatId, int streamId, const QString& text);
    // Appends the report text to "sender_check.xml".
    bool appendReport(const QString& xml);
    // Writes what is still buffered.
    void flush();

    // "(id,'entry','codec',bitrate)," with every literal escaped for SQL: quotes and backslashes
    // doubled.
    static QString sqlTuple(int streamId, const QString& url, const QString& codec, int bitrate);
    // The XML report of the items, without whitespace between the elements.
    static QString reportXml(const QList<ScannerReportItem>& items);

private:
    bool write(const QString& kind, int formatId, const QString& section, int streamId,
               const QString& text);

    QString m_folder;
    std::map<QString, std::unique_ptr<QSettings>> m_files; // by path
};
