/*
 * Runs nested units of work on the thread's connection, with t_depth telling the outermost
 * transaction from the savepoints inside it. The constructor opens a unit, and commit(),
 * rollback() or the destructor closes it through end(). Units must close in the reverse order of
 * their opening, since savepoint names follow t_depth.
 */
#include "dbtransaction.h"

#include "dbcore.h"

#include <QSqlError>
#include <QSqlQuery>

namespace
{
// Open units per thread; the connection is per thread too.
thread_local int t_depth = 0;
} // namespace

DbTransaction::DbTransaction() : m_db(DbCore::instance()->connection())
{
    // The first unit on a thread is a plain transaction, the second becomes savepoint unit1 and
    // the third unit2.
    if (t_depth > 0)
        m_savepoint = QString("unit%1").arg(t_depth);
    m_active = exec(m_savepoint.isEmpty() ? QString("BEGIN IMMEDIATE")
                                          : QString("SAVEPOINT %1").arg(m_savepoint));
    if (m_active)
        ++t_depth;
}

DbTransaction::~DbTransaction()
{
    if (m_active)
        rollback();
}

bool DbTransaction::openOnThisThread()
{
    return t_depth > 0;
}

bool DbTransaction::commit()
{
    if (!m_active)
        return false;
    const bool ok =
        exec(m_savepoint.isEmpty() ? QString("COMMIT") : QString("RELEASE %1").arg(m_savepoint));
    if (!ok) {
        rollback();
        return false;
    }
    end();
    return true;
}

void DbTransaction::rollback()
{
    if (!m_active)
        return;
    if (m_savepoint.isEmpty()) {
        exec("ROLLBACK");
    } else {
        // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes it.
        exec(QString("ROLLBACK TO %1").arg(m_savepoint));
        exec(QString("RELEASE %1").arg(m_savepoint));
    }
    end();
}

void DbTransaction::end()
{
    m_active = false;
    --t_depth;
    // Settings read inside the unit, or by others before it committed, may be out of date.
    if (m_savepoint.isEmpty())
        DbCore::instance()->forgetCachedSettings();
}

bool DbTransaction::exec(const QString& statement)
{
    QSqlQuery query(m_db);
    if (query.exec(statement))
        return true;
    // Keeps the original cause when the rollback after a failed commit fails too.
    if (m_error.isEmpty())
        m_error = QString("%1: %2").arg(statement, query.lastError().text());
    return false;
}
