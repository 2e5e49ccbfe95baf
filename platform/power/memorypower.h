#pragma once

#include "power.h"

#include <QStringList>

// Power layer that changes nothing: it records each call as a line ("keepAwake", "veto on",
// "veto off", "shutdown veto on", "shutdown veto off", "suspend", "powerOff",
// "wake <yyyy-MM-ddTHH:mm:ss>") for tests and dry runs, and
// lets the caller play the machine's sleep and wake.
class MemoryPower : public Power
{
    Q_OBJECT

public:
    explicit MemoryPower(QObject* parent = nullptr);

    void keepAwake(const QString& why) override;
    void setSleepVeto(bool on, const QString& why) override;
    void setShutdownVeto(bool on, const QString& why) override;
    void suspend() override;
    void powerOff() override;
    WakeResult armWakeAlarm(const QDateTime& at) override;
    bool canArmWakeAlarm() const override { return !m_wakeRefused; }
    bool lastResumeWasAutomatic() const override { return m_automaticResume; }

    QStringList calls() const { return m_calls; }
    int count(const QString& call) const { return m_calls.count(call); }
    void clear() { m_calls.clear(); }
    void setAutomaticResume(bool automatic) { m_automaticResume = automatic; }
    void setWakeRefused(bool refused) { m_wakeRefused = refused; }
    bool sleepVeto() const { return m_veto; }
    bool shutdownVeto() const { return m_shutdownVeto; }
    // Plays the machine going to sleep and waking at the given time.
    void sleepAndWake(const QDateTime& wokeAt);

private:
    QStringList m_calls;
    QDateTime m_alarm;
    bool m_automaticResume = false;
    bool m_wakeRefused = false;
    bool m_veto = false;
    bool m_shutdownVeto = false;
};
