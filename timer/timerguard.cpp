/*
 * Ties the machine's sleep and the session's end to the timer's next recording. attach() wires
 * both paths: the sleep notice runs prepareForSleep(), and the session's handler runs
 * allowSessionEnd(), which may wait in a modal question. Both open with startEvent() and call
 * passEvent() when they let the event through, so they share the first-prompt flag and the
 * decision clock.
 */
#include "timerguard.h"

#include "power.h"
#include "quillmeretimer.h"
#include "sessionend.h"
#include "wakealarm.h"

#include <QCoreApplication>

namespace
{
// The question's text; its "%1" is the seconds until the question answers yes by itself.
QString answerText(int seconds)
{
    const QString text = QCoreApplication::translate("myapplication", "TEXT_POPUP_SHUTDOWN1_TEXT");
    return text.contains(QLatin1String("%1")) ? text.arg(seconds) : text;
}
} // namespace

TimerGuard::TimerGuard(QuillmereTimer* timer, const QString& playerName, QObject* parent)
    : QObject(parent), m_timer(timer), m_playerName(playerName), m_autoAnswer(this)
{
    m_autoAnswer.setSingleShot(true);
    m_autoAnswer.setInterval(kAnswerDelayMs);
    connect(&m_autoAnswer, &QTimer::timeout, this, &TimerGuard::closeGlobalDlg);
}

void TimerGuard::attach(Power* power, SessionEnd* sessionEnd)
{
    if (power)
        connect(power, &Power::aboutToSleep, this, [this, power] { prepareForSleep(*power); });
    if (sessionEnd)
        sessionEnd->setHandler([this] { return allowSessionEnd(); });
}

void TimerGuard::startEvent()
{
    // Before the first decision each event restarts the clock; afterwards it runs on, so
    // allowSessionEnd() can tell how old the last answer is.
    if (m_firstPrompt || !m_decisionClock.isValid())
        m_decisionClock.start();
}

// Every event the guard lets pass ends the first prompt and the player's announcement.
void TimerGuard::passEvent()
{
    m_firstPrompt = false;
    m_timer->clearShutdownAnnounced();
}

bool TimerGuard::allowSessionEnd()
{
    startEvent();
    QDateTime next;
    // secsTo() is negative for a start already past, so that counts as due as well. A start 11
    // hours ahead gives 39600, below 43200, and may ask; 13 hours gives 46800 and passes.
    if (!m_timer->isShutdownAnnounced() && m_timer->nextRecording(next) &&
        QDateTime::currentDateTime().secsTo(next) < kDueWithinSecs && !m_timer->isPlayerRunning()) {
        QMessageBox::StandardButton answer = m_lastAnswer;
        if (m_firstPrompt || m_decisionClock.elapsed() > kRepeatWindowMs)
            answer = ask();
        // Restarted after ask() returns, since the box can stay open longer than the repeat
        // window, which must count from the answer.
        m_decisionClock.start();
        m_lastAnswer = answer;
        if (answer == QMessageBox::No) {
            m_firstPrompt = false;
            return false;
        }
    }
    passEvent();
    return true;
}

QMessageBox::StandardButton TimerGuard::ask()
{
    QMessageBox box(QMessageBox::Question,
                    m_playerName + "-Timer: " +
                        QCoreApplication::translate("myapplication", "TEXT_POPUP_SHUTDOWN1_TITEL"),
                    answerText(m_autoAnswer.interval() / 1000), QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // exec() runs its own event loop, in which the timer can fire; closeGlobalDlg() then reaches
    // this local box through m_box.
    m_box = &box;
    m_autoAnswer.start();
    const int answer = box.exec();
    m_autoAnswer.stop();
    m_box = nullptr;
    return answer == QMessageBox::No ? QMessageBox::No : QMessageBox::Yes;
}

void TimerGuard::closeGlobalDlg()
{
    if (m_box)
        m_box->done(QMessageBox::Yes);
}

void TimerGuard::prepareForSleep(Power& power)
{
    startEvent();
    passEvent();
    QDateTime next;
    // With no recording planned, armFor() is not called.
    if (m_timer->nextRecording(next))
        WakeAlarm::armFor(power, next);
}
