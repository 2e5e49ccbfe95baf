#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class PlayerControl;
class PlayerPopupBig;
class QWidget;
class cInternet;

// Fetches a channel without data from the web service, with a notice over the window, and plays
// it once it has streams. One web-service request at a time: a later one waits, with its notice
// shown, until the earlier ones have answered.
class ChannelUpdate : public QObject
{
    Q_OBJECT
public:
    // window: where the notice shows; control: what plays the channel once it has streams.
    ChannelUpdate(QWidget* window, PlayerControl* control);

    // Shows the notice and sends the request, or queues it behind the pending one.
    void request(int channelId);
    // The pending web-service request; null when none.
    cInternet* pending() const { return m_pending; }

private:
    struct Waiting {
        int channelId = 0;
        QPointer<PlayerPopupBig> popup;
    };

    // Sends the first waiting request unless one is pending.
    void sendNext();
    // The request has answered: its notice closes and the channel plays when it can, else the
    // player tells why it cannot; the next waiting request goes out.
    void finished(cInternet* request, int channelId, PlayerPopupBig* popup);

    QWidget* m_window;
    QPointer<PlayerControl> m_control;
    QPointer<cInternet> m_pending;
    QList<Waiting> m_waiting;
};
