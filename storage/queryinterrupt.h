#pragma once

#include <QSqlDatabase>

#include <functional>

class QThread;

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

// The SQLite connection of every thread that has one, so that another thread can cut short the
// statement it runs. A connection leaves the register before it closes.
class ThreadStatements
{
public:
    static void add(QThread* thread, const QSqlDatabase& db);
    // Only while the thread's entry is still this connection's.
    static void remove(QThread* thread, const QSqlDatabase& db);
    // Cuts short what the thread's connection runs now (safe from any thread); a statement it
    // begins later runs.
    static void interrupt(QThread* thread);
};
