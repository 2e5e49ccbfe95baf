#pragma once

#include <QObject>
#include <QTimer>

// Watches a play request for its first sound: silent() comes once when none arrived within the
// time-out, and the listener, once told, stays told until sound arrives or a new request starts.
class SilenceWatch : public QObject
{
    Q_OBJECT
public:
    // How long a play request may go without sound before the listener is told.
    static constexpr int DefaultMs = 15000;

    explicit SilenceWatch(QObject* parent = nullptr);

    void setTimeout(int ms) { m_timer.setInterval(ms); }
    int timeout() const { return m_timer.interval(); }
    // A play request began: the time-out runs from now.
    void start();
    // Sound arrived (or the request ended): no more waiting for it.
    void heard();
    // Data arrived that is not sound yet (the player buffers): the time-out runs anew, as long
    // as the listener was not told.
    void dataCame();
    // The listener was told that the request brings no sound; the player tries on.
    void setTold() { m_told = true; }
    bool isTold() const { return m_told; }
    // The time-out runs.
    bool isTiming() const { return m_timer.isActive(); }
    // The current request has not brought sound yet.
    bool isWaiting() const { return isTiming() || m_told; }

signals:
    void silent();

private:
    QTimer m_timer;
    bool m_told = false;
};
