#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

// The machine's power services: keeping it awake while recordings run or are due, a veto on
// sleep, suspend and power-off, the notice before it sleeps and after it wakes, and a wake
// alarm. The real layer talks to systemd-logind; an in-memory double that only records the
// calls is chosen at run time with QUILLMERE_POWER=memory.
//
// Used on the thread of the application object. The program's owner makes the layer there at
// start, before any worker thread runs, and installs it.
class Power : public QObject
{
    Q_OBJECT

public:
    enum class WakeResult { Armed, Refused };

    // The layer this run's environment chooses, for an owner to install.
    static std::unique_ptr<Power> create(QObject* parent = nullptr);
    // The layer of this run. Without an installed one it is made on first use on the thread of
    // the application object (a child of it), never on another thread: there it is null until
    // made.
    static Power* instance();
    // Replaces the layer of this run; null lets instance() choose again. The caller keeps
    // ownership of a layer it installs.
    static void setInstance(Power* power);

    ~Power() override;

    // Keeps the machine from falling asleep while idle until a while after the last call.
    virtual void keepAwake(const QString& why) = 0;
    // While on, the machine does not sleep at all.
    virtual void setSleepVeto(bool on, const QString& why) = 0;
    // While on, the machine is not powered off or restarted unless the listener overrides it
    // (the desktop names the reason).
    virtual void setShutdownVeto(bool on, const QString& why) = 0;
    // Asks the system to suspend or to power off; a refusal is reported by requestFailed.
    virtual void suspend() = 0;
    virtual void powerOff() = 0;
    // Wakes the machine from sleep at the given time; Refused (with one log line) where the
    // system does not let this program set the alarm.
    virtual WakeResult armWakeAlarm(const QDateTime& at) = 0;
    // False where this program may not set the wake alarm (so armWakeAlarm would be refused).
    virtual bool canArmWakeAlarm() const { return true; }
    // True when the machine last woke through the alarm armed here (and not by a person).
    virtual bool lastResumeWasAutomatic() const = 0;

Q_SIGNALS:
    // The machine is about to sleep; connected slots run before it does.
    void aboutToSleep();
    void resumed();
    void requestFailed(const QString& request, const QString& error);

protected:
    explicit Power(QObject* parent = nullptr);
    // How close to the armed alarm a resume must come to count as automatic.
    static constexpr int kAutomaticResumeWindowSecs = 120;
    static bool isNearAlarm(const QDateTime& alarm, const QDateTime& resume);
};
