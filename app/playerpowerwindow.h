#pragma once

#include "powerrules.h"

#include <QObject>

#include <functional>

class Player;
class PowerCycle;
class ProxyKeyring;
class SessionEnd;

// The main window's side of power and the desktop: the keep-awake cycle (started when the
// window shows the first time), the shutdown countdown after a recording, the note when the
// desktop session ends and the proxy password from the keyring (loaded at once).
class PlayerPowerWindow : public QObject
{
    Q_OBJECT

public:
    explicit PlayerPowerWindow(Player* window);

    PowerCycle* cycle() const { return m_cycle; }
    ProxyKeyring* keyring() const { return m_keyring; }
    // Whether the session may end now: always, without a question (the end that follows stops
    // the recordings in order); what runs or is planned is logged.
    bool allowSessionEnd();
    // Logs what the end of the session meets; returns what it met.
    static PowerRules::SessionEnd noteSessionEnd(bool shutdownInProgress);
    // Powers the computer off; the end of the session that follows passes without a question.
    void shutdown();
    void setAutostart(bool on);
    bool isAutostart() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openShutdownCountdown(std::function<void()> whenElapsed);

    Player* m_window;
    PowerCycle* m_cycle;
    ProxyKeyring* m_keyring;
    SessionEnd* m_sessionEnd;
};
