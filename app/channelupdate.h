#pragma once

#include "channelfetchhost.h"

#include <QList>
#include <QObject>
#include <QPointer>

class PlayerPopupBig;
class QWidget;
class cInternet;

// Asks the web service for a channel's data, with a notice over the window while it is under
// way. One web-service request at a time: a later one waits, with its notice shown, until the
// earlier ones have answered.
class ChannelUpdate : public QObject, public ChannelFetchHost
{
    Q_OBJECT
public:
    // window: where the notice shows and whose child the request is.
    explicit ChannelUpdate(QWidget* window);

    // Shows the notice and sends the request, or queues it behind the pending one; done comes
    // once it has answered.
    void fetchChannel(int channelId, Done done) override;
    void dropChannel(int channelId) override;
    // The pending web-service request; null when none.
    cInternet* pending() const { return m_pending; }

private:
    struct Waiting {
        int channelId = 0;
        QPointer<PlayerPopupBig> popup;
        Done done;
    };

    // Sends the first waiting request unless one is pending.
    void sendNext();
    // The request has answered: its notice closes, the next waiting request goes out and the
    // asker, unless he left the wait, hears whether the service answered.
    void finished(cInternet* request);

    QWidget* m_window;
    QPointer<cInternet> m_pending;
    // The wait of the request under way; its done is cleared when the asker leaves it.
    Waiting m_asked;
    QList<Waiting> m_waiting;
};
