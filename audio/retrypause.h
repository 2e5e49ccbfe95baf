#pragma once

#include <QObject>

#include <functional>

class QTimer;

// The pause before the next round of a play request whose sources all failed without sound.
// The first few pauses are short; from then on each one is twice the one before, up to a
// longest pause, until sound comes (reset()). The pause counts from the start of the last
// attempt: an attempt that was held open as long (a server that takes the connection and sends
// nothing) is followed at once, and no pause is counted. It is measured on the player clock; a
// cancel ends it at once and nothing follows.
class RetryPause : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFirstMs = 5000;
    // Pauses of the first length before they grow.
    static constexpr int kShortPauses = 3;
    static constexpr int kLongestMs = 60000;

    explicit RetryPause(QObject* parent = nullptr);

    // The length of the pause after that many pauses without sound before it.
    static int lengthAfter(int pauses);

    // Waits the rest of the next pause after an attempt that took attemptMs, then calls next
    // (on this object's thread). A pause under way is replaced. Returns the milliseconds left.
    int wait(std::function<void()> next, qint64 attemptMs = 0);
    void cancel();
    // Sound came: the next pause is a short one again.
    void reset() { m_pauses = 0; }
    bool isWaiting() const;
    // Pauses begun since the last reset.
    int pauses() const { return m_pauses; }

private:
    QTimer* m_timer; // child
    std::function<void()> m_next;
    qint64 m_due = 0;
    int m_pauses = 0;
};
