/*
 * A polling timer compares the player clock with a due time, and wait() sets that time from
 * lengthAfter() less the time the attempt took.
 */
#include "retrypause.h"

#include "playerclock.h"

#include <QTimer>

namespace
{
// The player clock is read this often while a pause runs (tests move it by hand).
constexpr int kPollMs = 100;
} // namespace

RetryPause::RetryPause(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(kPollMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (cPlayerClock::now() < m_due)
            return;
        m_timer->stop();
        // Emptied before the call, so next may call wait() again without losing its new callback.
        if (const std::function<void()> next = std::exchange(m_next, {}))
            next();
    });
}

int RetryPause::lengthAfter(int pauses)
{
    qint64 length = kFirstMs;
    // Pauses 0 to 2 give 5000; 3 gives 10000, 5 gives 40000, and 6 reaches 80000, cut to 60000.
    for (int i = kShortPauses; i <= pauses && length < kLongestMs; ++i)
        length *= 2;
    return int(qMin<qint64>(length, kLongestMs));
}

int RetryPause::wait(std::function<void()> next, qint64 attemptMs)
{
    const qint64 left = qMax<qint64>(0, lengthAfter(m_pauses) - qMax<qint64>(0, attemptMs));
    m_due = cPlayerClock::now() + left;
    if (left > 0)
        ++m_pauses;
    m_next = std::move(next);
    m_timer->start();
    return int(left);
}

void RetryPause::cancel()
{
    m_timer->stop();
    m_next = {};
}

bool RetryPause::isWaiting() const
{
    return m_timer->isActive();
}
