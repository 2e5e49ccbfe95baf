#pragma once

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;

// Program-wide log. The program writes every line to its folder's logging category
// (common/logcategories.h, qCDebug and qCWarning); once the file log is enabled, a message
// handler appends every line of the program's categories to "quillmere.log" in the home folder
// (mode 0600). The file stays bounded: once it holds kFileLimit bytes it becomes
// "quillmere.log.1" (an older one goes) and the next line starts a new file; a line repeating
// the one before is counted instead of written, and the count follows as a line of its own.
// Named events go to the table logging_data.
class Log
{
public:
    static constexpr qint64 kFileLimit = 10 * 1024 * 1024;
    // A flood of one line is summed up at least this often.
    static constexpr qint64 kFoldSummaryMs = 30000;

    static Log* instance();

    void enableFileLog();
    // The ini's player/modus "DEBUG" or "debug" asks for the log file and the debug output.
    static bool isDebugMode(const QString& mode);
    // The program's own traces (the debug lines of the "quillmere.*" categories and of the
    // default category) on or off; warnings stay on, and QT_LOGGING_RULES still decides over
    // both.
    static void setDebugOutput(bool on);
    // 3: written, or file logging off; 2: write or flush failed; 1: the file could not be
    // opened; 0: removeOldFile was set and the old file could not be removed.
    int writeToFile(const QLoggingCategory& category, const QString& text,
                    bool removeOldFile = false);
    // Appends one line to the file (once enabled); the same results as writeToFile(). Every line
    // of the program's categories arrives here once the file log is on.
    int appendLine(const QString& text, bool removeOldFile = false);
    // Writes the count of repeated lines not written yet (also done when the application object
    // ends).
    void writeRepeatCount();

    void addEntry(const QString& name);
    QString getEntriesXml() const;
    void clearEntries();

    ~Log();

private:
    Log();

    // Under the lock: appends the lines to the file, to a new one once it is full.
    int writeLines(const QStringList& lines);
    // Under the lock: the line that sums up the repeats not written yet.
    QString takeRepeatLine();

    std::unique_ptr<QFile> m_file;
    bool m_fileLogOn = false;
    bool m_modeChecked = false; // the file's mode was set to owner-only
    QString m_lastLine;         // the last line written, empty before the first
    bool m_lastWritten = false;
    qint64 m_repeats = 0;        // repeats of m_lastLine not written
    QElapsedTimer m_repeatClock; // since the first of them
    QMutex m_lock;
};
