/*
 * Stops a running SQLite statement in two ways. A progress handler asks a callback on the thread
 * that runs the statement, and a register of handles by thread lets another thread call
 * sqlite3_interrupt(). Both take the raw handle out of Qt's driver, and the register is used only
 * under s_registerLock.
 */
#include "queryinterrupt.h"

#include <QHash>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <mutex>
#include <utility>

namespace
{
// SQLite's virtual machine steps between two questions: a few hundred microseconds.
constexpr int kStepsPerQuestion = 4000;

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The cast below is valid only for a variant holding exactly this pointer type, so another
    // driver's handle ends here.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

std::mutex s_registerLock;
QHash<QThread*, sqlite3*>& threadHandles()
{
    static QHash<QThread*, sqlite3*> handles;
    return handles;
}
} // namespace

QueryInterrupt::QueryInterrupt(const QSqlDatabase& db, std::function<bool()> wanted)
    : m_wanted(std::move(wanted))
{
    m_handle = sqliteHandle(db);
    // SQLite keeps one progress handler per connection, so a second object on the same connection
    // would replace this one.
    if (m_handle)
        sqlite3_progress_handler(static_cast<sqlite3*>(m_handle), kStepsPerQuestion,
                                 &QueryInterrupt::progress, this);
}

QueryInterrupt::~QueryInterrupt()
{
    if (m_handle)
        sqlite3_progress_handler(static_cast<sqlite3*>(m_handle), 0, nullptr, nullptr);
}

int QueryInterrupt::progress(void* self)
{
    auto* interrupt = static_cast<QueryInterrupt*>(self);
    if (interrupt->m_wanted && !interrupt->m_wanted()) {
        interrupt->m_interrupted = true;
        return 1;
    }
    return 0;
}

void ThreadStatements::add(QThread* thread, const QSqlDatabase& db)
{
    if (sqlite3* handle = sqliteHandle(db)) {
        const std::lock_guard<std::mutex> guard(s_registerLock);
        threadHandles().insert(thread, handle);
    }
}

void ThreadStatements::remove(QThread* thread, const QSqlDatabase& db)
{
    sqlite3* handle = sqliteHandle(db);
    const std::lock_guard<std::mutex> guard(s_registerLock);
    const auto it = threadHandles().constFind(thread);
    // Without a handle the thread alone decides; a different handle belongs to another
    // connection's entry, which stays.
    if (it != threadHandles().constEnd() && (!handle || it.value() == handle))
        threadHandles().erase(it);
}

void ThreadStatements::interrupt(QThread* thread)
{
    // Held across the call, so remove() waits until the interrupt is done.
    const std::lock_guard<std::mutex> guard(s_registerLock);
    if (sqlite3* handle = threadHandles().value(thread))
        sqlite3_interrupt(handle);
}
