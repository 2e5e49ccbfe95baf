#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

class Power;

// Keeps the machine awake for recordings: every 10 s it holds off idle sleep while a recording
// runs or the next one is near, refuses sleep while a recording runs or starts within the lead
// and vetoes powering off while a recording runs. When the machine goes to sleep all the same, the
// wake alarm is armed for the next planned recording; where this program may not set it, the
// listener is told once while a recording is planned. Works on the power layer of this run; lives
// on the GUI thread.
class PowerCycle : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 10000;

    explicit PowerCycle(QObject* parent = nullptr);

    // Starts the cycle with a first check now.
    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }
    void setIntervalMs(int ms) { m_timer.setInterval(ms); }
    bool isSleepRefused() const { return m_sleepRefused; }
    bool isShutdownRefused() const { return m_shutdownRefused; }

Q_SIGNALS:
    // A check of the cycle found this: whether a recording runs and the start of the next
    // planned one (invalid when none) at the time now.
    void checked(bool recording, const QDateTime& next, const QDateTime& now);

public Q_SLOTS:
    // One check of the cycle.
    void PreventFromHypernate();
    // The machine is about to sleep: arms the wake alarm for the next planned recording.
    void onAboutToSleep();

private:
    Power* power() const;
    void holdVeto(Power& layer, void (Power::*set)(bool, const QString&), bool due, bool& held);
    // Tells the listener, once per run, that planned recordings cannot wake the machine.
    void warnWakeAlarm();

    QTimer m_timer;
    QPointer<Power> m_power;
    bool m_sleepRefused = false;
    bool m_shutdownRefused = false;
    bool m_wakeWarned = false; // the listener was told the alarm cannot be set
};
