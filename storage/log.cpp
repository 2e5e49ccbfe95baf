#include "log.h"

#include "dbcore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QTextStream>

namespace
{
Log* s_log = nullptr;
QMutex s_logCreation;

// The time text is the table's key: each entry gets a distinct millisecond so that events of
// the same moment are all kept.
QString uniqueEntryTime()
{
    static QMutex lock;
    static QDateTime last;
    QMutexLocker locker(&lock);
    QDateTime now = QDateTime::currentDateTime();
    if (last.isValid() && now <= last)
        now = last.addMSecs(1);
    last = now;
    return now.toString("yyyy-MM-ddTHH:mm:ss.zzz");
}

QtMessageHandler s_previousHandler = nullptr;
// Set while writeToFile() emits its line, which it appends to the file itself.
thread_local bool t_lineWritten = false;

// The program's own lines: its "quillmere.*" categories and the default one.
bool isProgramCategory(const char* category)
{
    return !category || qstrcmp(category, "default") == 0 ||
           qstrncmp(category, "quillmere", 9) == 0;
}

void fileLogHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (s_previousHandler)
        s_previousHandler(type, context, message);
    if (t_lineWritten || !isProgramCategory(context.category))
        return;
    Log::instance()->appendLine(
        type == QtDebugMsg || type == QtInfoMsg ? message : QStringLiteral("warning: ") + message);
}
} // namespace

Log* Log::instance()
{
    QMutexLocker locker(&s_logCreation);
    if (!s_log)
        s_log = new Log(); // lives until the end of the program
    return s_log;
}

Log::Log() = default;
Log::~Log() = default;

bool Log::isDebugMode(const QString& mode)
{
    return mode == QLatin1String("DEBUG") || mode == QLatin1String("debug");
}

void Log::setDebugOutput(bool on)
{
    QLoggingCategory::setFilterRules(
        on ? QString() : QStringLiteral("default.debug=false\nquillmere.*.debug=false"));
}

void Log::enableFileLog()
{
    {
        QMutexLocker locker(&m_lock);
        m_fileLogOn = true;
        m_modeChecked = false;
        m_lastWritten = false;
        m_repeats = 0;
        m_file = std::make_unique<QFile>(QDir::toNativeSeparators(QDir::homePath()) +
                                         QDir::separator() + "quillmere.log");
    }
    // Every line of the program's categories reaches the file through the message handler.
    static QMutex installing;
    QMutexLocker locker(&installing);
    if (!s_previousHandler) {
        s_previousHandler = qInstallMessageHandler(fileLogHandler);
        qAddPostRoutine([] { Log::instance()->writeRepeatCount(); });
    }
}

int Log::writeToFile(const QLoggingCategory& category, const QString& text, bool removeOldFile)
{
    {
        const QScopedValueRollback<bool> written(t_lineWritten, true);
        qCDebug(category).noquote() << text;
    }
    return appendLine(text, removeOldFile);
}

int Log::appendLine(const QString& text, bool removeOldFile)
{
    QMutexLocker locker(&m_lock);
    if (!m_fileLogOn || !m_file)
        return 3;
    if (removeOldFile) {
        if (m_file->exists() && !m_file->remove())
            return 0;
        m_repeats = 0;
        m_lastWritten = false;
    } else if (m_lastWritten && text == m_lastLine) {
        // A flood of one line costs a count; it is summed up now and then while it lasts.
        if (m_repeats++ == 0)
            m_repeatClock.start();
        if (!m_repeatClock.hasExpired(kFoldSummaryMs))
            return 3;
        return writeLines({takeRepeatLine()});
    }
    QStringList lines;
    if (m_repeats > 0)
        lines.append(takeRepeatLine());
    lines.append(text);
    const int result = writeLines(lines);
    m_lastLine = text;
    m_lastWritten = result == 3;
    return result;
}

void Log::writeRepeatCount()
{
    QMutexLocker locker(&m_lock);
    if (m_fileLogOn && m_file && m_repeats > 0)
        writeLines({takeRepeatLine()});
}

QString Log::takeRepeatLine()
{
    const QString line = QStringLiteral("last line repeated %1 times").arg(m_repeats);
    m_repeats = 0;
    return line;
}

int Log::writeLines(const QStringList& lines)
{
    if (m_file->size() >= kFileLimit) {
        // The newest lines stay: the full file becomes the older one, a new file starts.
        const QString older = m_file->fileName() + QStringLiteral(".1");
        QFile::remove(older);
        QFile::rename(m_file->fileName(), older);
        m_modeChecked = false;
    }
    // The log names stations, folders and errors of this user: only its owner reads it, also
    // when an older file was made readable for others.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly))
        return 1;
    if (!m_modeChecked)
        m_modeChecked = m_file->setPermissions(ownerOnly);
    {
        QTextStream stream(m_file.get());
        const QString time = QDateTime::currentDateTime().toString(Qt::ISODate);
        for (const QString& line : lines)
            stream << time << ' ' << line << "\r\n";
        stream.flush();
    }
    const bool ok = m_file->error() == QFileDevice::NoError;
    m_file->close();
    return ok ? 3 : 2;
}

void Log::addEntry(const QString& name)
{
    QSqlQuery query(DbCore::instance()->connection());
    query.prepare("insert into logging_data (name,timestamp) values (?,?)");
    query.addBindValue(name);
    query.addBindValue(uniqueEntryTime());
    query.exec();
}

QString Log::getEntriesXml() const
{
    QString xml;
    QSqlQuery query(DbCore::instance()->connection());
    if (!query.exec("select timestamp,name from logging_data"))
        return xml;
    while (query.next()) {
        xml += "<item><time>" + query.value(0).toString().toHtmlEscaped() + "</time><text>" +
               query.value(1).toString().toHtmlEscaped() + "</text></item>";
    }
    return xml;
}

void Log::clearEntries()
{
    QSqlQuery query(DbCore::instance()->connection());
    query.exec("delete from logging_data");
}
