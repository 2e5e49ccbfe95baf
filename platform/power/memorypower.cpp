/*
 * Keeps power requests in memory instead of carrying them out: each one appends its line to a
 * list, and vetoes and the alarm are also kept as state. sleepAndWake() compares the armed alarm
 * with the given time to decide whether the wake was automatic.
 */
#include "memorypower.h"

MemoryPower::MemoryPower(QObject* parent) : Power(parent) {}

void MemoryPower::keepAwake(const QString&)
{
    m_calls.append(QStringLiteral("keepAwake"));
}

void MemoryPower::setSleepVeto(bool on, const QString&)
{
    m_veto = on;
    m_calls.append(on ? QStringLiteral("veto on") : QStringLiteral("veto off"));
}

void MemoryPower::setShutdownVeto(bool on, const QString&)
{
    m_shutdownVeto = on;
    m_calls.append(on ? QStringLiteral("shutdown veto on") : QStringLiteral("shutdown veto off"));
}

void MemoryPower::suspend()
{
    m_calls.append(QStringLiteral("suspend"));
}

void MemoryPower::powerOff()
{
    m_calls.append(QStringLiteral("powerOff"));
}

Power::WakeResult MemoryPower::armWakeAlarm(const QDateTime& at)
{
    m_calls.append(QStringLiteral("wake ") + at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    // The refused call is already in the list, but the earlier alarm stays in place.
    if (m_wakeRefused)
        return WakeResult::Refused;
    m_alarm = at;
    return WakeResult::Armed;
}

void MemoryPower::sleepAndWake(const QDateTime& wokeAt)
{
    emit aboutToSleep();
    m_automaticResume = isNearAlarm(m_alarm, wokeAt);
    emit resumed();
}
