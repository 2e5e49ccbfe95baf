#pragma once

#include <QLoggingCategory>
#include <QMutex>
#include <QString>

#include <memory>

class QFile;

// Program-wide log. The program writes every line to its folder's logging category
// (common/logcategories.h, qCDebug and qCWarning); once the file log is enabled, a message
// handler appends every line of the program's categories to "quillmere.log" in the home folder
// (mode 0600). Named events go to the table logging_data.
class Log
{
public:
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

    void addEntry(const QString& name);
    QString getEntriesXml() const;
    void clearEntries();

    ~Log();

private:
    Log();

    std::unique_ptr<QFile> m_file;
    bool m_fileLogOn = false;
    bool m_modeChecked = false; // the file's mode was set to owner-only
    QMutex m_lock;
};
