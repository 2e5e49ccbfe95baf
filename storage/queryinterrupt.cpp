#include "queryinterrupt.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <utility>

namespace
{
// SQLite's virtual machine steps between two questions: a few hundred microseconds.
constexpr int kStepsPerQuestion = 4000;
} // namespace

QueryInterrupt::QueryInterrupt(const QSqlDatabase& db, std::function<bool()> wanted)
    : m_wanted(std::move(wanted))
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    m_handle = *static_cast<sqlite3* const*>(handle.constData());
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
