/*
 * Ties the main window to the power cycle, the keyring and the end of the desktop session. The
 * constructor makes the helpers as its own children and connects them; the cycle waits for the
 * window's first show event. The window's shutdown-in-progress flag is shared: the countdown and
 * an answered question set it, and allowSessionEnd() hands it to the next question.
 */
#include "powerwindowhost.h"

#include "keyring.h"
#include "player.h"
#include "poweractions.h"
#include "powercycle.h"
#include "powerdialogs.h"
#include "recordingclock.h"
#include "sessionend.h"

#include <QEvent>

PowerWindowHost::PowerWindowHost(Player* window)
    : QObject(window), m_window(window), m_cycle(new PowerCycle(this)),
      m_keyring(new ProxyKeyring(this)), m_sessionEnd(new SessionEnd(this))
{
    connect(window, &Player::shutdownCountdownRequested, this,
            &PowerWindowHost::openShutdownCountdown);
    m_sessionEnd->setHandler([this] { return allowSessionEnd(); });
    window->installEventFilter(this);
    m_keyring->load();
}

bool PowerWindowHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Show) {
        // Later shows, such as a return from the tray, must not start the cycle again.
        m_window->removeEventFilter(this);
        m_cycle->start();
    }
    return QObject::eventFilter(watched, event);
}

void PowerWindowHost::openShutdownCountdown(std::function<void()> whenElapsed)
{
    Player* window = m_window;
    new SystemShutdownDlg(window, [window, whenElapsed] {
        // The session may end without a question once the program powers off itself.
        if (PowerActions::mayPowerOff(0, RecordingClock::now()))
            window->setShutdownInProgress(true);
        whenElapsed();
    });
}

bool PowerWindowHost::allowSessionEnd()
{
    bool asked = false;
    // `asked` tells a given yes from a pass without a question; the latter must not silence later
    // questions.
    const bool allowed =
        SystemShutdownAlert::askSessionEnd(m_window, m_window->isShutdownInProgress(), &asked);
    // A yes lets every later end of the session pass.
    if (allowed && asked)
        m_window->setShutdownInProgress(true);
    return allowed;
}
