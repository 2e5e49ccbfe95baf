#pragma once

#include "powerrules.h"

#include <QObject>
#include <QString>

#include <functional>

class PowerCycle;
class ProxyKeyring;
class QWidget;
class SessionEnd;
class SessionGuard;

// The main window's side of power and the desktop: the keep-awake cycle (started when the
// window shows the first time), the guard of the desktop session's end (held and released at
// each check of the cycle), the shutdown countdown after a recording, the note when the desktop
// session ends, the autostart entry of the player `playerName`, the proxy password
// from the keyring (loaded at once) and whether the program is powering the computer off.
class PlayerPowerWindow : public QObject
{
    Q_OBJECT

public:
    PlayerPowerWindow(QWidget* window, const QString& playerName);

    PowerCycle* cycle() const { return m_cycle; }
    ProxyKeyring* keyring() const { return m_keyring; }
    // Whether the session may end now (the end that follows stops the recordings in order).
    // While a recording runs or one is planned within 12 hours, and the desktop does not ask
    // through the inhibitor already, the listener is asked and "no" keeps the session; no answer
    // within the countdown counts as yes. What runs or is planned is logged.
    bool allowSessionEnd();
    // Logs what the end of the session meets; returns what it met.
    static PowerRules::SessionEnd noteSessionEnd(bool shutdownInProgress);
    // Powers the computer off; the end of the session that follows passes without a question.
    void shutdown();
    void setAutostart(bool on);
    bool isAutostart() const;
    // Set once the program powers the computer off: the end of the session that follows passes
    // without a question, and closing does not wait for recordings.
    bool isShutdownInProgress() const { return m_shutdownInProgress; }
    void setShutdownInProgress(bool on);

public slots:
    // Asks for the countdown before powering off; whenElapsed runs once it has run out.
    void openShutdownCountdown(std::function<void()> whenElapsed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QString m_playerName;
    bool m_shutdownInProgress = false;
    PowerCycle* m_cycle;
    ProxyKeyring* m_keyring;
    SessionEnd* m_sessionEnd;
    SessionGuard* m_sessionGuard;
};
