/*
 * Moves the main window between the screen and the tray icon. The program's own minimising and the
 * window manager's both ask minimisesToTray() and, if it agrees, go through hideWindow(), which
 * notes the geometry, requests an icon by signal and hides the window. restorePlace() gives that
 * geometry back. If the native window is not exposed yet, it also sets a flag that makes
 * minimizedByWindowManager() do nothing until eventFilter() sees the window exposed.
 */
#include "playertray.h"

#include "agent.h"
#include "dbcore.h"
#include "playercontrol.h"

#include <QEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace
{
std::function<bool()>& trayProbe()
{
    // Built on first use, so a probe can be set at any time; while it is empty, isTrayAvailable()
    // asks the system.
    static std::function<bool()> probe;
    return probe;
}
} // namespace

PlayerTray::PlayerTray(QWidget* window, PlayerControl* control, std::function<bool()> iconConnected)
    : m_window(window), m_control(control), m_iconConnected(std::move(iconConnected))
{
}

bool PlayerTray::isTrayAvailable()
{
    const std::function<bool()>& probe = trayProbe();
    return probe ? probe() : QSystemTrayIcon::isSystemTrayAvailable();
}

void PlayerTray::setTrayProbe(std::function<bool()> probe)
{
    trayProbe() = std::move(probe);
}

void PlayerTray::showIcon()
{
    if (!m_agent) {
        m_agent = new QuillmereAgent(m_window);
        m_agent->setPlayerControl(m_control);
        connect(m_agent, &QuillmereAgent::restoreRequested, this, &PlayerTray::restoreRequested);
        // The window's own close asks about running recordings and ends the program.
        connect(m_agent, &QuillmereAgent::quitRequested, m_window, &QWidget::close);
    }
    m_agent->showIcon();
}

bool PlayerTray::minimisesToTray() const
{
    const bool trayWanted = DbCore::instance()->getSysVal("CFG_General_Player_in_SystemTray",
                                                          false) == QLatin1String("1");
    return trayWanted && m_iconConnected() && isTrayAvailable();
}

void PlayerTray::hideWindow()
{
    // A hidden window is the window manager's no longer, which may give it another size.
    m_placeBeforeTray = m_window->normalGeometry();
    emit iconRequested();
    m_window->hide();
}

void PlayerTray::restorePlace()
{
    QWindow* handle = m_window->windowHandle();
    if (handle && !handle->isExposed()) {
        // Set only while an expose event is still to come: that event alone clears the flag, and a
        // flag left set would keep the window manager's minimising from reaching the tray.
        m_awaitingScreen = true;
        handle->installEventFilter(this);
    }
    if (!m_placeBeforeTray.isValid())
        return;
    m_window->setGeometry(m_placeBeforeTray);
    // Cleared so that a second call without a hide in between does not move the window back.
    m_placeBeforeTray = QRect();
}

void PlayerTray::minimize()
{
    if (!minimisesToTray()) {
        QTimer::singleShot(20, m_window, &QWidget::showMinimized);
        return;
    }
    hideWindow();
}

void PlayerTray::minimizedByWindowManager()
{
    if (!m_window->isMinimized() || !m_window->isVisible() || m_awaitingScreen)
        return;
    // Hidden after the state change has been handled; restoring shows it normal again.
    QTimer::singleShot(0, this, [this] {
        // Tested again because the window may have been restored or hidden before this queued call
        // runs.
        if (m_window->isMinimized() && m_window->isVisible() && !m_awaitingScreen &&
            minimisesToTray())
            hideWindow();
    });
}

bool PlayerTray::eventFilter(QObject* watched, QEvent* event)
{
    auto* handle = qobject_cast<QWindow*>(watched);
    if (handle && event->type() == QEvent::Expose && handle->isExposed()) {
        m_awaitingScreen = false;
        handle->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}
