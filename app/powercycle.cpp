/*
 * Checks at a fixed interval whether a recording runs or comes soon, and turns the answer into
 * requests to the power layer. PreventFromHypernate() does one check: it reads the state, emits
 * it, then renews the keep-awake request and sets or lifts the two vetoes through holdVeto().
 * onAboutToSleep() works outside that rhythm, when the layer announces sleep, and reads the next
 * start afresh. start() must come first, since it fetches the layer and connects to it; without a
 * layer a check only emits its findings.
 */
#include "powercycle.h"

#include "log.h"
#include "logcategories.h"
#include "noticehost.h"
#include "power.h"
#include "powerrules.h"
#include "recordingclock.h"
#include "recordingcontrol.h"
#include "wakealarm.h"

#include <QCoreApplication>

namespace
{
const QString kWhy = QStringLiteral("Aufnahme");
} // namespace

PowerCycle::PowerCycle(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PowerCycle::PreventFromHypernate);
}

Power* PowerCycle::power() const
{
    return Power::instance();
}

void PowerCycle::start()
{
    Power* layer = power();
    // A repeated start() with the same layer must not connect twice, or one sleep would arm the
    // alarm twice; a replaced layer is disconnected first.
    if (layer != m_power) {
        if (m_power)
            disconnect(m_power, nullptr, this, nullptr);
        m_power = layer;
        if (m_power)
            connect(m_power, &Power::aboutToSleep, this, &PowerCycle::onAboutToSleep);
    }
    m_timer.start();
    PreventFromHypernate();
}

void PowerCycle::stop()
{
    m_timer.stop();
    if (m_power) {
        // Vetoes outlive the timer, so they are lifted here; holdVeto() leaves alone one that is
        // not held.
        holdVeto(*m_power, &Power::setSleepVeto, false, m_sleepRefused);
        holdVeto(*m_power, &Power::setShutdownVeto, false, m_shutdownRefused);
    }
}

// Passes the veto on while it is due and once more when it ends, then stays silent. For due =
// true, true, false, false the setter gets true, true, false and no fourth call. `held` carries
// the state from one check to the next and must be the flag belonging to `set`.
void PowerCycle::holdVeto(Power& layer, void (Power::*set)(bool, const QString&), bool due,
                          bool& held)
{
    // Asked again while due: a suspend or power-off of the program's own lifts the veto.
    if (due || held)
        (layer.*set)(due, due ? kWhy : QString());
    held = due;
}

void PowerCycle::PreventFromHypernate()
{
    const QDateTime now = RecordingClock::now();
    const bool recording = RecordingControl::isRecordingRunning();
    const QDateTime next = PowerRules::nextPlannedStart(now);
    // Emitted before the layer is tested, so listeners get the result on a machine without one
    // too.
    emit checked(recording, next, now);
    Power* layer = m_power;
    if (!layer)
        return;
    if (PowerRules::keepAwake(recording, next, now)) {
        qCDebug(lcApp).noquote()
            << (recording
                    ? QStringLiteral("PreventFromHypernate...aufnahme läuft...nicht schlafen...")
                    : QStringLiteral("PreventFromHypernate...aufnahme beginnt bald...nicht "
                                     "schlafen..."));
        layer->keepAwake(kWhy);
    }
    // Independent of how near the recording is: a start days ahead already brings the warning.
    if (next.isValid() && !layer->canArmWakeAlarm())
        warnWakeAlarm();
    const bool refuse = PowerRules::refuseSleep(recording, next, now);
    // Logged only when the refusal begins; m_sleepRefused still holds the previous check's result
    // until holdVeto() below updates it.
    if (refuse && !m_sleepRefused)
        qCDebug(lcApp).noquote()
            << (recording
                    ? QStringLiteral("schlafmodus...aufnahme läuft...nicht schlafen...")
                    : QStringLiteral("schlafmodus...aufnahme beginnt bald...nicht schlafen..."));
    holdVeto(*layer, &Power::setSleepVeto, refuse, m_sleepRefused);
    // While recording the desktop names the program when asked to power off.
    holdVeto(*layer, &Power::setShutdownVeto, recording, m_shutdownRefused);
}

void PowerCycle::onAboutToSleep()
{
    Power* layer = m_power;
    const QDateTime now = RecordingClock::now();
    const QDateTime next = PowerRules::nextPlannedStart(now);
    if (!layer || !next.isValid())
        return;
    qCDebug(lcApp).noquote() << QString("PreventFromHypernate...ok...aufwachen in %1 Sekunden...")
                                    .arg(now.secsTo(WakeAlarm::wakeTime(next, now)));
    if (WakeAlarm::armFor(*layer, next, now) == Power::WakeResult::Armed)
        qCDebug(lcApp).noquote() << QStringLiteral("PreventFromHypernate timer gesetzt");
    else {
        qCDebug(lcApp).noquote() << QStringLiteral(
            "PreventFromHypernate system unterstützt aufwecken nicht!!!");
        warnWakeAlarm();
    }
}

void PowerCycle::warnWakeAlarm()
{
    if (m_wakeWarned)
        return;
    m_wakeWarned = true;
    qCDebug(lcApp).noquote() << QStringLiteral(
        "Weckzeit kann nicht gesetzt werden: geplante Aufnahmen wecken den "
        "Rechner nicht");
    NoticeHost::windowNotice(
        QCoreApplication::translate("Player", "TEXT_POPUP_NO_WAKE_ALARM_TITEL"),
        QCoreApplication::translate("Player", "TEXT_POPUP_NO_WAKE_ALARM_TEXT"), 0);
}
