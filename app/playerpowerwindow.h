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
class PlayerPowerWindow : public QObject
{
    Q_OBJECT

public:
    explicit PlayerPowerWindow(Player* window);

    PowerCycle* cycle() const { return m_cycle; }
    ProxyKeyring* keyring() const { return m_keyring; }
    // Whether the session may end now; asks while recordings run or are near.
    bool allowSessionEnd();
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
