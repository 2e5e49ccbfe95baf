#pragma once

#include <QObject>

#include <functional>

class Player;
class PowerCycle;
class ProxyKeyring;
class SessionEnd;

// The main window's side of power and the desktop: the keep-awake cycle (started when the
// window shows the first time), the shutdown countdown after a recording, the question before
// the desktop session ends and the proxy password from the keyring (loaded at once).
class PowerWindowHost : public QObject
{
    Q_OBJECT

public:
    explicit PowerWindowHost(Player* window);

    PowerCycle* cycle() const { return m_cycle; }
    ProxyKeyring* keyring() const { return m_keyring; }
    // Whether the session may end now; asks while recordings run or are near.
    bool allowSessionEnd();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openShutdownCountdown(std::function<void()> whenElapsed);

    Player* m_window;
    PowerCycle* m_cycle;
    ProxyKeyring* m_keyring;
    SessionEnd* m_sessionEnd;
};
