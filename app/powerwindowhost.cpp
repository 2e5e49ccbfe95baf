#include "powerwindowhost.h"

#include "keyring.h"
#include "player.h"
#include "poweractions.h"
#include "powercycle.h"
#include "powerdialogs.h"
#include "recordingclock.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>

PowerWindowHost::PowerWindowHost(Player* window)
    : QObject(window), m_window(window), m_cycle(new PowerCycle(this)),
      m_keyring(new ProxyKeyring(this))
{
    connect(window, &Player::shutdownCountdownRequested, this,
            &PowerWindowHost::openShutdownCountdown);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this,
                &PowerWindowHost::onCommitDataRequest);
    window->installEventFilter(this);
    m_keyring->load();
}

bool PowerWindowHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Show) {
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
    const bool allowed =
        SystemShutdownAlert::askSessionEnd(m_window, m_window->isShutdownInProgress(), &asked);
    // A yes lets every later end of the session pass.
    if (allowed && asked)
        m_window->setShutdownInProgress(true);
    return allowed;
}

void PowerWindowHost::onCommitDataRequest(QSessionManager& manager)
{
    if (!manager.allowsInteraction())
        return;
    const bool allowed = allowSessionEnd();
    manager.release();
    if (!allowed)
        manager.cancel();
}
