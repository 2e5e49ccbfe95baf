/*
 * Popups that count down in their text and act at zero. The base class owns the timer and the
 * seconds; each tick goes through onTimer(), which calls the subclass's elapsed() once the last
 * second is gone. One subclass then runs a stored action, the other records "yes" as its answer,
 * and both close.
 */
#include "powerdialogs.h"

#include <QCoreApplication>

QString withSeconds(const QString& textTemplate, int seconds)
{
    // With 30 seconds "Off in %1 s" gives "Off in 30 s", and "Off in" gives "Off in 30".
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
    // Read once here: a later setCountdownTickMs() does not change a popup already open.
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
    // The slot is public and may be called after the end; without this elapsed() would run again.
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
    addButton(kAnswerYes, tr("TEXT_POPUP_JA"));
    addButton(kAnswerNo, tr("TEXT_POPUP_NEIN"));
}

void SystemShutdownAlert::elapsed()
{
    // Set before close(), so the answer is in place when the popup ends.
    chosenAnswer = kAnswerYes;
    close();
}
