/*
 * Stops a thread by repeating the request until it has been joined.
 */
#include "threadend.h"

#include "logcategories.h"
#include "queryinterrupt.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>

namespace
{
constexpr int kCutIntervalMs = 100;
constexpr int kSlowMs = 5000;
} // namespace

void askThreadToEnd(QThread* thread)
{
    thread->requestInterruption();
    thread->quit();
    ThreadStatements::interrupt(thread);
}

void endThread(QThread* thread, const char* name)
{
    askThreadToEnd(thread);
    QElapsedTimer clock;
    clock.start();
    bool told = false;
    // wait() gives false when a 100 ms slice runs out; the statement cut and quit() are then
    // repeated. The clock runs across the slices, so the message comes after about five seconds.
    while (!thread->wait(QDeadlineTimer(kCutIntervalMs))) {
        ThreadStatements::interrupt(thread);
        thread->quit();
        if (!told && clock.elapsed() >= kSlowMs) {
            told = true;
            qCDebug(lcService).noquote() << name << "is still ending its thread";
        }
    }
}
