/*
 * Gives the time in milliseconds from the installed source, called with the lock held so it must
 * not call back into this class, else from one shared timer.
 */
#include "playerclock.h"

#include <QElapsedTimer>
#include <QMutex>

namespace
{
QMutex s_lock;
cPlayerClock::Source s_source;
} // namespace

qint64 cPlayerClock::now()
{
    {
        QMutexLocker locker(&s_lock);
        if (s_source)
            return s_source();
    }
    static const QElapsedTimer reference = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return reference.elapsed();
}

void cPlayerClock::setSource(Source source)
{
    QMutexLocker locker(&s_lock);
    s_source = std::move(source);
}
