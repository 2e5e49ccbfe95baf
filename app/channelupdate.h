#pragma once

#include <QObject>
#include <QPointer>

class Player;
class PlayerPopupBig;
class cInternet;

// Fetches a channel without data from the web service, with a notice over the window, and plays
// it once it has streams. One web-service request at a time: a later one waits for the pending.
class ChannelUpdate : public QObject
{
    Q_OBJECT
public:
    explicit ChannelUpdate(Player* window);

    void request(int channelId);
    // The request has answered: the notice closes and the channel plays when it can.
    void finished(cInternet* request);
    // The pending web-service request; null when none.
    cInternet* pending() const { return m_pending; }
    // Waits, with events running, until no request is pending.
    void waitForPending();

private:
    Player* m_window;
    QPointer<cInternet> m_pending;
    QPointer<PlayerPopupBig> m_popup;
};
