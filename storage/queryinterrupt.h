#pragma once

#include <QSqlDatabase>

#include <functional>

// Cuts the statements of one connection short while it lives: SQLite asks `wanted` every few
// thousand steps and a statement still running when it answers false ends with an
// "interrupted" error. Only for a connection of the calling thread; nothing is installed on a
// connection that is not SQLite's.
class QueryInterrupt
{
public:
    QueryInterrupt(const QSqlDatabase& db, std::function<bool()> wanted);
    ~QueryInterrupt();

    QueryInterrupt(const QueryInterrupt&) = delete;
    QueryInterrupt& operator=(const QueryInterrupt&) = delete;

    // True when a statement was cut short.
    bool interrupted() const { return m_interrupted; }

private:
    static int progress(void* self);

    void* m_handle = nullptr;
    std::function<bool()> m_wanted;
    bool m_interrupted = false;
};
