#pragma once

#include "busopener.h"
#include "power.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QTimer>

class QDBusPendingCallWatcher;

// Power layer on systemd-logind (org.freedesktop.login1) over D-Bus. Keeping awake holds an
// "idle" block inhibitor until a while after the last call, the sleep veto a "sleep" block
// inhibitor; a "sleep" delay inhibitor is held so that aboutToSleep() runs before the machine
// sleeps. Suspend and PowerOff are asked without interaction (polkit decides); asking to
// suspend (power off) lifts the program's own sleep (shutdown) veto first. Every call is
// asynchronous: nothing here waits for the bus, not even for the connection, which is made on a
// thread of its own; what is asked before it stands is sent once it does.
//
// The bus is the system bus, or the one whose address QUILLMERE_LOGIND_BUS names. The wake
// alarm is written to the real-time clock's "wakealarm" file (QUILLMERE_RTC_WAKEALARM names
// another one), which needs privileges a normal user lacks.
class LogindPower : public Power
{
    Q_OBJECT

public:
    explicit LogindPower(QObject* parent = nullptr);
    ~LogindPower() override;

    void keepAwake(const QString& why) override;
    void setSleepVeto(bool on, const QString& why) override;
    void setShutdownVeto(bool on, const QString& why) override;
    void suspend() override;
    void powerOff() override;
    WakeResult armWakeAlarm(const QDateTime& at) override;
    bool canArmWakeAlarm() const override;
    bool lastResumeWasAutomatic() const override { return m_automaticResume; }

    // How long the machine is kept awake after the last keepAwake(); 60 s unless changed.
    void setKeepAwakeHoldMs(int ms) { m_holdTimer.setInterval(ms); }
    bool isConnected() const { return m_bus.isConnected(); }

private Q_SLOTS:
    void onPrepareForSleep(bool start);
    void onBusOpened();

private:
    // One inhibitor lock: wanted or not, and the descriptor while logind holds it for us.
    struct Lock {
        Lock(const char* w, const char* m) : what(w), mode(m) {}
        const char* what;
        const char* mode;
        bool wanted = false;
        bool pending = false;
        QString why;
        QDBusUnixFileDescriptor fd;
    };

    void want(Lock& lock, bool on, const QString& why);
    void request(Lock& lock);
    void callManager(const QString& method, const QVariantList& arguments);

    BusOpener m_opener;
    QDBusConnection m_bus{QString()};
    Lock m_idle{"idle", "block"};
    Lock m_sleepVeto{"sleep", "block"};
    Lock m_shutdownVeto{"shutdown", "block"};
    Lock m_sleepDelay{"sleep", "delay"};
    QTimer m_holdTimer;
    QDateTime m_alarm;
    bool m_automaticResume = false;
};
