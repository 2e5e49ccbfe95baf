/*
 * Decides whether the desktop session may end, and powers the computer off so that this decision
 * lets it through. The first show event starts the power cycle, and each check it reports updates
 * the session guard. A session end arrives at allowSessionEnd(), which weighs the recordings and
 * asks the listener where needed. m_shutdownInProgress ties these together: setting it releases
 * the guard and is passed to the rules at the next session end.
 */
#include "playerpowerwindow.h"

#include "desktopentry.h"
#include "keyring.h"
#include "log.h"
#include "logcategories.h"
#include "poweractions.h"
#include "powercycle.h"
#include "powerdialogs.h"
#include "powerrules.h"
#include "recordingclock.h"
#include "recordingcontrol.h"
#include "sessionend.h"
#include "sessionguard.h"
#include "sessioninhibitor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

PlayerPowerWindow::PlayerPowerWindow(QWidget* window, const QString& playerName)
    : QObject(window), m_window(window), m_playerName(playerName), m_cycle(new PowerCycle(this)),
      m_keyring(new ProxyKeyring(this)), m_sessionEnd(new SessionEnd(this)),
      m_sessionGuard(
          new SessionGuard(new SessionInhibitor(QCoreApplication::applicationName(), this), this))
{
    m_sessionEnd->setHandler([this] { return allowSessionEnd(); });
    // The lambda reads m_shutdownInProgress at each check, so a shutdown begun between two checks
    // reaches the guard with the next one.
    connect(m_cycle, &PowerCycle::checked, m_sessionGuard,
            [this](bool recording, const QDateTime& next, const QDateTime& now) {
                m_sessionGuard->update(recording, next, now, m_shutdownInProgress);
            });
    window->installEventFilter(this);
    m_keyring->load();
}

bool PlayerPowerWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Show) {
        // With the filter gone, hiding and showing the window later does not start the cycle
        // again.
        m_window->removeEventFilter(this);
        m_cycle->start();
    }
    return QObject::eventFilter(watched, event);
}

void PlayerPowerWindow::openShutdownCountdown(std::function<void()> whenElapsed)
{
    // The callback may run after this object has gone, so the flag is set only while it exists;
    // whenElapsed() runs either way.
    const QPointer<PlayerPowerWindow> self = this;
    new SystemShutdownDlg(m_window, [self, whenElapsed] {
        // The session may end without a question once the program powers off itself.
        if (self && PowerActions::mayPowerOff(0, RecordingClock::now()))
            self->setShutdownInProgress(true);
        whenElapsed();
    });
}

bool PlayerPowerWindow::allowSessionEnd()
{
    // Decided first, so that a running or planned recording is logged even when the desktop asks
    // the listener itself.
    const PowerRules::SessionEnd decision = noteSessionEnd(m_shutdownInProgress);
    if (decision == PowerRules::SessionEnd::Pass || m_sessionGuard->desktopAsks())
        return true;
    const bool recording = decision == PowerRules::SessionEnd::AskWhileRecording;
    const auto text = [](const char* key) {
        return QCoreApplication::translate("myapplication", key);
    };
    const QPointer<SystemShutdownAlert> alert = new SystemShutdownAlert(
        m_window, text(recording ? "TEXT_POPUP_SHUTDOWN2_TITEL" : "TEXT_POPUP_SHUTDOWN1_TITEL"),
        text(recording ? "TEXT_POPUP_SHUTDOWN2_TEXT" : "TEXT_POPUP_SHUTDOWN1_TEXT"));
    // The session manager waits for the answer; recordings and repaints go on meanwhile.
    int answer = SystemShutdownAlert::kAnswerNo;
    // The nested loop keeps this call waiting while events are still handled. The locals caught by
    // reference outlive exec(), and the connection ends with the loop. An alert that is already
    // deleted counts as no.
    QEventLoop loop;
    connect(alert, &PlayerPopup::closed, &loop, [&] {
        answer = alert ? alert->chosenAnswer : SystemShutdownAlert::kAnswerNo;
        loop.quit();
    });
    loop.exec();
    if (answer == SystemShutdownAlert::kAnswerNo) {
        qCDebug(lcApp).noquote() << QStringLiteral("Sitzungsende abgelehnt");
        return false;
    }
    setShutdownInProgress(true);
    return true;
}

PowerRules::SessionEnd PlayerPowerWindow::noteSessionEnd(bool shutdownInProgress)
{
    // One reading of the clock serves both the search for the next start and the decision, so the
    // two judge the same moment.
    const QDateTime now = RecordingClock::now();
    const PowerRules::SessionEnd decision =
        PowerRules::sessionEnd(RecordingControl::isRecordingRunning(),
                               PowerRules::nextPlannedStart(now), now, shutdownInProgress);
    if (decision == PowerRules::SessionEnd::AskWhileRecording)
        qCDebug(lcApp).noquote() << QStringLiteral("Sitzungsende während einer Aufnahme");
    else if (decision == PowerRules::SessionEnd::AskPlanned)
        qCDebug(lcApp).noquote() << QStringLiteral("Sitzungsende vor einer geplanten Aufnahme");
    return decision;
}

void PlayerPowerWindow::setShutdownInProgress(bool on)
{
    m_shutdownInProgress = on;
    // Switching off takes no new hold here; the next check of the cycle passes the cleared flag to
    // the guard.
    if (on)
        m_sessionGuard->release();
}

void PlayerPowerWindow::shutdown()
{
    // The flag must be up before the call below, as the session's end can arrive as soon as the
    // system begins to power off.
    if (PowerActions::mayPowerOff(0, RecordingClock::now()))
        setShutdownInProgress(true);
    PowerActions::systemShutdown(0);
}

void PlayerPowerWindow::setAutostart(bool on)
{
    QString error;
    if (!DesktopEntry::setAutostart(m_playerName, QCoreApplication::applicationFilePath(), on,
                                    &error))
        qCDebug(lcApp).noquote() << "setAutostart: " + error;
}

bool PlayerPowerWindow::isAutostart() const
{
    return DesktopEntry::isAutostart(m_playerName, QCoreApplication::applicationFilePath());
}
