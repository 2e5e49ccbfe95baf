#pragma once

#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QString>

// Owner of the program's SQLite store "ql_db.db" in the user data folder: the file and its
// schema, one connection per thread and the sys_val settings with their cache. The catalogue's
// Database builds its records, writers and signals on it.
//
// Every thread gets its own connection to the file (connection()).
class DbCore
{
public:
    // The core of the running program, opened on first use. Deleting it closes this thread's
    // connection; the next call opens the file again.
    static DbCore* instance();
    ~DbCore();

    DbCore(const DbCore&) = delete;
    DbCore& operator=(const DbCore&) = delete;

    // This thread's connection, opened on first use and removed when the thread ends.
    QSqlDatabase connection();
    // True when the file was opened and its schema written.
    bool isOpen() const { return m_open; }
    // Full path of the database file.
    QString fileName() const { return m_fileName; }
    QString lastError() const;

    bool createTables();
    // Brings a file of an older schema version to the current one, step by step; each step
    // runs in its own transaction and stores the version it reached.
    bool migrate();

    // Settings store (table sys_val).
    QString getSysVal(const QString& key, bool enciphered);
    bool getSysValBool(const QString& key);
    bool setSysVal(const QString& key, const QString& value, bool enciphered);
    void setSysValBool(const QString& key, bool value);
    QString getSysValLegacy(const QString& key, bool enciphered);
    // Drops every cached setting; a read that began before is not cached. Called when a unit of
    // work that may have written settings ends.
    void forgetCachedSettings();

private:
    DbCore();
    bool openFile();
    bool cachedSysVal(const QString& key, QString* value) const;
    bool storedSysVal(const QString& key, QByteArray* raw);

    QString m_fileName;
    QString m_connectionPrefix;
    bool m_open = false;
    QString m_openError;

    // Guards the settings cache and its generation, which counts the writes begun and ended;
    // never held while SQLite is asked.
    mutable QMutex m_lock;
    QHash<QString, QString> m_settingsCache;
    quint64 m_settingsGeneration = 0;
};
