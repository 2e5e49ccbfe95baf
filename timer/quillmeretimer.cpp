/*
 * Polls the player's database over a read-only connection and starts the player when the next
 * recording is near. Each poll opens the connection if needed, stores what it finds for
 * nextRecording() and may call startPlayer(). Two timers take turns: a start attempt stops the
 * poll and begins the pause, whose end starts the poll again. Messages only set the quit flag or
 * the shutdown deadline, which others ask for.
 */
#include "quillmeretimer.h"

#include "apppaths.h"
#include "singleinstance.h"
#include "wakealarm.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace
{
Q_LOGGING_CATEGORY(lcTimer, "quillmere.timer", QtInfoMsg)

constexpr int kProbeTimeoutMs = 1000;

// The earliest planned recording whose end (start + duration, local wall-clock time) has not
// passed: one that has begun but not ended still counts.
const char* const kNextRecordingSql =
    "SELECT datum FROM pdb_sendungen where status = 1 AND NOT (datetime( 'now', 'localtime' ) > "
    "datetime( strftime( '%s', datum ) + dauer, 'unixepoch' )) ORDER BY datum ASC LIMIT 1";
} // namespace

// The object's address in the connection name keeps two timers in one process from sharing a
// connection.
QuillmereTimer::QuillmereTimer(const QString& playerName, QObject* parent)
    : QObject(parent), m_pollTimer(this), m_playerName(playerName),
      m_connectionName(QStringLiteral("quillmereTimer-%1").arg(quintptr(this), 0, 16)),
      m_pauseTimer(this)
{
    m_pollTimer.setInterval(kPollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &QuillmereTimer::slotCheckForStart);
    m_pauseTimer.setSingleShot(true);
    m_pauseTimer.setInterval(kStartPauseMs);
    connect(&m_pauseTimer, &QTimer::timeout, &m_pollTimer, qOverload<>(&QTimer::start));
}

QuillmereTimer::~QuillmereTimer()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QString QuillmereTimer::databaseFile() const
{
    return QDir::toNativeSeparators(AppPaths::baseFolder() + "/" + m_playerName + "/ql_db.db");
}

bool QuillmereTimer::start()
{
    // A missing file is no error: the poll starts anyway and looks for it again.
    const bool ok = !QFileInfo::exists(databaseFile()) || openDatabase();
    if (ok)
        m_pollTimer.start();
    return ok;
}

bool QuillmereTimer::openDatabase()
{
    if (QSqlDatabase::contains(m_connectionName))
        return QSqlDatabase::database(m_connectionName, false).isOpen();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(databaseFile());
    // Read-only: SQLite never creates the file, and the player stays its only writer.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
    if (db.open()) {
        m_error.clear();
        return true;
    }
    m_error = QStringLiteral("fehler beim öffnen der datenbank (") + databaseFile() + ") " +
              db.lastError().driverText();
    // The handle has to be released first, as Qt wants no open references when a connection is
    // removed. With the name gone, the next poll can try afresh.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    return false;
}

bool QuillmereTimer::nextRecording(QDateTime& next) const
{
    next = m_next;
    return m_found;
}

bool QuillmereTimer::isPlayerRunning() const
{
    return SingleInstance::isInstanceRunning(m_playerName, kProbeTimeoutMs);
}

void QuillmereTimer::startPlayer()
{
    const QString path = AppPaths::programFolder() + "quillmere";
    if (!isPlayerRunning()) {
        qCInfo(lcTimer).noquote() << "timer: starting the player" << path;
        if (!QProcess::startDetached(path, {}))
            qCWarning(lcTimer).noquote() << "timer: the player cannot be started:" << path;
    }
    // Without the rest, a player slow to come up would be started again at the next poll. With the
    // default times that poll comes 65 seconds later, 60 of pause and 5 of interval.
    m_pollTimer.stop();
    m_pauseTimer.start();
}

bool QuillmereTimer::isShutdownAnnounced() const
{
    // A default-constructed deadline has already expired, so this is false before a message and
    // after clearing.
    return !m_shutdownNotice.hasExpired();
}

void QuillmereTimer::OnExternCall(const QString& message)
{
    if (message.contains(QLatin1String("quit"), Qt::CaseInsensitive)) {
        m_quit = true;
        emit quitRequested();
    }
    if (message.contains(QLatin1String("shutdown"), Qt::CaseInsensitive))
        m_shutdownNotice.setRemainingTime(m_shutdownNoticeMs);
}

void QuillmereTimer::slotCheckForStart()
{
    // Cleared first, so an early return below does not leave an outdated recording on offer.
    m_found = false;
    if (!QFileInfo::exists(databaseFile()) || !openDatabase())
        return;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // A recording at 20:00 with a "dauer" of 3600 is found until 21:00.
    if (!query.exec(QString::fromLatin1(kNextRecordingSql)) || !query.next())
        return;
    const QDateTime next =
        QDateTime::fromString(query.value(0).toString(), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // Ends the read, so that it does not hold up the player's writing.
    query.finish();
    if (!next.isValid())
        return;
    m_next = next;
    m_found = true;
    // Also true for a recording already under way, so a late start still catches the rest.
    if (QDateTime::currentDateTime().addSecs(WakeAlarm::kLeadSecs) >= m_next)
        startPlayer();
}
