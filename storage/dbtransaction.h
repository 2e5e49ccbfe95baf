#pragma once

#include <QSqlDatabase>
#include <QString>

// One unit of work on this thread's connection. The outermost unit starts an immediate
// transaction (it takes the write lock at once, so a read-then-write unit cannot lose its
// commit to another writer); a unit opened inside another one on the same thread becomes a
// savepoint, so a reply merged in the middle of another merge nests. Without commit() the
// unit is rolled back when it goes out of scope. Finish or destroy every query of the unit
// before commit().
class DbTransaction
{
public:
    DbTransaction();
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    // False when the unit could not be started; then commit() fails as well.
    bool isActive() const { return m_active; }
    // Makes the unit's changes permanent (for a savepoint: part of the enclosing unit).
    bool commit();
    // Undoes the unit's changes now.
    void rollback();

    QSqlDatabase connection() const { return m_db; }
    // True while a unit is open on the calling thread.
    static bool openOnThisThread();
    // The error of the unit's first failed statement (begin, commit or rollback), or empty.
    QString lastError() const { return m_error; }

private:
    bool exec(const QString& statement);
    void end();

    QSqlDatabase m_db;
    QString m_error;
    QString m_savepoint; // empty for the outermost unit
    bool m_active = false;
};
