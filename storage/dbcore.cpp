/*
 * Opens the SQLite file, hands each thread its own connection and serves the settings in sys_val
 * through a cache shared by the threads. The first instance() call builds the core: it opens the
 * file, switches it to WAL, creates the tables and migrates them. A settings read looks in the
 * cache, then asks the table without holding m_lock, and keeps the result only if no write came
 * between. Writes run in a DbTransaction, whose outermost end calls back into
 * forgetCachedSettings().
 */
#include "dbcore.h"

#include "apppaths.h"
#include "blowfish.h"
#include "dbtransaction.h"
#include "log.h"
#include "logcategories.h"
#include "queryinterrupt.h"
#include "schema.h"
#include "stationsearchindex.h"

#include <QFile>
#include <QRecursiveMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QThreadStorage>

#include <atomic>

namespace
{
DbCore* s_instance = nullptr;
QRecursiveMutex s_instanceLock;
// Part of each connection name, so a core built after another was deleted cannot pick up its
// predecessor's connections.
std::atomic<int> s_generation{0};

const char* const kLegacyPlaceholder = "#580#QK#085#";

// Removes a thread's connection when the thread ends (or when a newer core replaces it).
struct ThreadConnection {
    QString name;
    QThread* thread;
    ~ThreadConnection()
    {
        {
            // The inner scope ends the local handle first, because Qt expects no QSqlDatabase copy
            // to be in use when removeDatabase() runs.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            ThreadStatements::remove(thread, db);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};
QThreadStorage<ThreadConnection*> s_threadConnections;

QString cutAtZero(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    QString text = QString::fromUtf8(zero >= 0 ? bytes.left(zero) : bytes);
    return text.isNull() ? QString("") : text;
}

} // namespace

DbCore* DbCore::instance()
{
    QMutexLocker locker(&s_instanceLock);
    if (!s_instance)
        new DbCore(); // lives until the end of the program; sets s_instance
    return s_instance;
}

DbCore::DbCore()
{
    // Set before the file is opened: a DbTransaction begun during the setup calls instance() on
    // this thread, which the recursive lock lets in, and must find this object rather than build a
    // second.
    s_instance = this;
    m_connectionPrefix = QString("ql_db_%1_").arg(++s_generation);

    if (openFile()) {
        m_open = createTables();
        if (!m_open)
            m_openError =
                QString("Datenbank-Schema konnte nicht angelegt werden: %1").arg(lastError());
    }
    if (!m_open)
        qCDebug(lcStorage).noquote() << m_openError;
}

DbCore::~DbCore()
{
    QMutexLocker locker(&s_instanceLock);
    if (s_instance == this)
        s_instance = nullptr;
    // Drops this thread's connection; other threads drop theirs when they end.
    if (s_threadConnections.hasLocalData())
        s_threadConnections.setLocalData(nullptr);
}

bool DbCore::openFile()
{
    const QString folder = AppPaths::folder(0);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_fileName = folder + "ql_db.db";

    // Creating the empty file here limits it to its owner before SQLite writes any data into it.
    if (!QFile::exists(m_fileName)) {
        QFile file(m_fileName);
        if (!file.open(QIODevice::WriteOnly)) {
            m_openError = QString("Datenbank %1 kann nicht angelegt werden: %2")
                              .arg(m_fileName, file.errorString());
            return false;
        }
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    QSqlDatabase db = connection();
    if (!db.isOpen()) {
        m_openError = QString("Datenbank %1 kann nicht geöffnet werden: %2")
                          .arg(m_fileName, db.lastError().text());
        return false;
    }
    QSqlQuery query(db);
    if (!query.exec("PRAGMA journal_mode=WAL") || !query.next() ||
        query.value(0).toString().toLower() != "wal") {
        m_openError = QString("Datenbank %1 ist nicht beschreibbar: %2")
                          .arg(m_fileName, query.lastError().text());
        return false;
    }
    return true;
}

QSqlDatabase DbCore::connection()
{
    const QString name =
        m_connectionPrefix + QString::number(quintptr(QThread::currentThread()), 16);
    if (s_threadConnections.hasLocalData()) {
        ThreadConnection* holder = s_threadConnections.localData();
        if (holder && holder->name == name)
            return QSqlDatabase::database(name, false);
        s_threadConnections.setLocalData(nullptr); // a connection of an earlier core
    }

    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(m_fileName);
    db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
    // Registered before open(), so a connection that fails to open is removed with the thread too;
    // later calls return it still closed, and callers must check isOpen().
    s_threadConnections.setLocalData(new ThreadConnection{name, QThread::currentThread()});
    if (db.open()) {
        QSqlQuery query(db);
        // With WAL, NORMAL keeps the file consistent when power is lost.
        query.exec("PRAGMA synchronous = NORMAL");
        StationSearchIndex::install(db);
        ThreadStatements::add(QThread::currentThread(), db);
    }
    return db;
}

QString DbCore::lastError() const
{
    if (!m_openError.isEmpty())
        return m_openError;
    return QSqlDatabase::database(
               m_connectionPrefix + QString::number(quintptr(QThread::currentThread()), 16), false)
        .lastError()
        .text();
}

bool DbCore::cachedSysVal(const QString& key, QString* value) const
{
    QMutexLocker locker(&m_lock);
    const auto it = m_settingsCache.constFind(key);
    if (it == m_settingsCache.constEnd())
        return false;
    *value = it.value();
    return true;
}

bool DbCore::storedSysVal(const QString& key, QByteArray* raw)
{
    QSqlQuery query(connection());
    query.prepare("select value from sys_val where key=:key");
    query.bindValue(":key", key);
    if (!query.exec() || !query.next())
        return false;
    *raw = query.value(0).toByteArray();
    return true;
}

QString DbCore::getSysVal(const QString& key, bool enciphered)
{
    QString value;
    quint64 generation = 0;
    {
        QMutexLocker locker(&m_lock);
        // A hit ignores enciphered: the cache holds decoded text under the key alone, so a key
        // must be read with the same flag everywhere.
        const auto it = m_settingsCache.constFind(key);
        if (it != m_settingsCache.constEnd())
            return it.value();
        // Taken under the same lock as the miss: if it is 4 here and a write makes it 5 before the
        // insert below, the value is returned but not cached.
        generation = m_settingsGeneration;
    }
    QByteArray raw;
    if (!storedSysVal(key, &raw))
        return QString();
    if (enciphered) {
        const cBlowfish cipher(cBlowfish::serviceKey());
        if (!cipher.isValid())
            return QString();
        value = cutAtZero(cipher.decipherToZero(QByteArray::fromBase64(raw)));
    } else {
        value = cutAtZero(raw);
    }
    // A write that began or ended meanwhile may be newer than what was read; inside a unit of
    // work the value read may still be rolled back.
    QMutexLocker locker(&m_lock);
    if (generation == m_settingsGeneration && !DbTransaction::openOnThisThread())
        m_settingsCache.insert(key, value);
    return value;
}

bool DbCore::getSysValBool(const QString& key)
{
    return getSysVal(key, false) == "1";
}

bool DbCore::setSysVal(const QString& key, const QString& value, bool enciphered)
{
    // Raises the generation before the write starts, so a read already under way cannot cache the
    // old value.
    forgetCachedSettings();
    QString stored = value;
    // An empty value is stored as it is, so clearing a setting works without a usable key.
    if (enciphered && !value.isEmpty()) {
        const cBlowfish cipher(cBlowfish::serviceKey());
        if (!cipher.isValid())
            return false;
        stored = QString::fromLatin1(cipher.encipherPadded(value.toUtf8()).toBase64());
    }

    // The unit takes SQLite's write lock before the update, so two writers of a new key
    // cannot both insert it; its end drops the cached settings again.
    DbTransaction unit;
    if (!unit.isActive())
        return false;
    QSqlDatabase db = unit.connection();
    QSqlQuery update(db);
    update.prepare("update sys_val set value=:value where key=:key");
    update.bindValue(":key", key);
    update.bindValue(":value", stored.isEmpty() ? QString("") : stored);
    if (!update.exec())
        return false;
    // SQLite counts matched rows even when the value stays the same, so 0 means the key has no row
    // yet.
    if (update.numRowsAffected() == 0) {
        QSqlQuery insert(db);
        insert.prepare("insert into sys_val (key,value) values(:key,:value)");
        insert.bindValue(":key", key);
        insert.bindValue(":value", stored);
        if (!insert.exec())
            return false;
    }
    // insert is gone with its block, but update is still in scope and has to be finished before
    // the commit.
    update.finish();
    return unit.commit();
}

void DbCore::forgetCachedSettings()
{
    QMutexLocker locker(&m_lock);
    ++m_settingsGeneration;
    m_settingsCache.clear();
}

void DbCore::setSysValBool(const QString& key, bool value)
{
    setSysVal(key, value ? "1" : "0", false);
}

QString DbCore::getSysValLegacy(const QString& key, bool enciphered)
{
    QString cached;
    if (cachedSysVal(key, &cached))
        return cached;
    QByteArray raw;
    if (!storedSysVal(key, &raw))
        return QString();
    if (!enciphered)
        return cutAtZero(raw);
    const cBlowfish cipher(cBlowfish::serviceKey());
    // Deciphers the stored bytes directly, without the Base64 step of getSysVal(). With an
    // unusable key decipherToZero() gives an empty array, so the result is an empty string, not
    // the null one of a missing row.
    const QString text = cutAtZero(cipher.decipherToZero(raw));
    // The placeholder of an unset password stands for "no value".
    return text == kLegacyPlaceholder ? QString("") : text;
}

bool DbCore::createTables()
{
    QSqlDatabase db = connection();
    bool ok = db.isOpen();
    QStringList statements = schemaStatements();
    // The log's table is created here too: the log may exist before the database does.
    statements.append(loggingTableStatement());
    statements.append(indexStatements());
    // A failed statement does not stop the loop, so every failure is logged. The statements run at
    // each start and must also succeed on a file that already has the tables.
    for (const QString& statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            qCDebug(lcStorage).noquote() << QString("Tabelle nicht angelegt: %1 (%2)")
                                                .arg(statement.left(60), query.lastError().text());
            ok = false;
        }
    }
    if (!ok)
        return false;

    // Reached only when every statement succeeded; in the constructor the result becomes m_open.
    return migrate();
}
