#include "powerdialogs.h"

#include "powerrules.h"
#include "recordingclock.h"
#include "recordingcontrol.h"

#include <QCoreApplication>
#include <QPointer>

QString withSeconds(const QString& textTemplate, int seconds)
{
    if (textTemplate.contains(QLatin1String("%1")))
        return textTemplate.arg(seconds);
    return textTemplate + ' ' + QString::number(seconds);
}

namespace
{
int s_tickMs = 1000;
} // namespace

void setCountdownTickMs(int ms)
{
    s_tickMs = ms;
}

CountdownPopup::CountdownPopup(const QString& title, const QString& textTemplate, int kind,
                               QWidget* parent)
    : PlayerPopup(title, QString(), kind, parent), m_template(textTemplate)
{
    connect(&m_countdown, &QTimer::timeout, this, &CountdownPopup::onTimer);
    m_countdown.setInterval(s_tickMs);
    m_countdown.start();
    showSeconds();
}

void CountdownPopup::showSeconds()
{
    setText(withSeconds(m_template, m_secondsLeft));
}

void CountdownPopup::onTimer()
{
    if (m_secondsLeft <= 0)
        return;
    --m_secondsLeft;
    showSeconds();
    if (m_secondsLeft > 0)
        return;
    m_countdown.stop();
    elapsed();
}

SystemShutdownDlg::SystemShutdownDlg(QWidget* parent, std::function<void()> whenElapsed)
    : CountdownPopup(tr("TEXT_POPUP_TIMER_SHUTDOWN_WARN_TITEL"),
                     tr("TEXT_POPUP_TIMER_SHUTDOWN_WARN_TEXT"), 1, parent),
      m_whenElapsed(std::move(whenElapsed))
{
    // Cancelling closes the popup, which ends the countdown.
    addButton(0, tr("TEXT_POPUP_CANCEL"));
}

void SystemShutdownDlg::elapsed()
{
    // The action outlives the popup, which closes now.
    QTimer::singleShot(kActionDelayMs, QCoreApplication::instance(), [action = m_whenElapsed] {
        if (action)
            action();
    });
    close();
}

SystemShutdownAlert::SystemShutdownAlert(QWidget* parent, const QString& title,
                                         const QString& textTemplate)
    : CountdownPopup(title, textTemplate, 4, parent)
{
    addButton(1, tr("TEXT_POPUP_JA"));
    addButton(0, tr("TEXT_POPUP_NEIN"));
}

void SystemShutdownAlert::elapsed()
{
    // Silence counts as yes.
    chosenAnswer = 1;
    close();
}

bool SystemShutdownAlert::askSessionEnd(QWidget* parent, bool shutdownInProgress, bool* asked)
{
    const QDateTime now = RecordingClock::now();
    const QDateTime next = PowerRules::nextPlannedStart(now);
    const PowerRules::SessionEnd decision = PowerRules::sessionEnd(
        RecordingControl::isRecordingRunning(), next, now, shutdownInProgress);
    if (asked)
        *asked = decision != PowerRules::SessionEnd::Pass;
    if (decision == PowerRules::SessionEnd::Pass)
        return true;
    const bool recording = decision == PowerRules::SessionEnd::AskWhileRecording;
    QPointer<SystemShutdownAlert> alert = new SystemShutdownAlert(
        parent, tr(recording ? "TEXT_POPUP_SHUTDOWN2_TITEL" : "TEXT_POPUP_SHUTDOWN1_TITEL"),
        tr(recording ? "TEXT_POPUP_SHUTDOWN2_TEXT" : "TEXT_POPUP_SHUTDOWN1_TEXT"));
    const int answer = alert->waitForClose();
    delete alert.data();
    return answer != 0;
}
