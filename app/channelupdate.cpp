#include "channelupdate.h"

#include "channel.h"
#include "cinternet.h"
#include "database.h"
#include "playercontrol.h"
#include "playerpopup.h"
#include "skinapi.h"

ChannelUpdate::ChannelUpdate(QWidget* window, PlayerControl* control)
    : m_window(window), m_control(control)
{
}

void ChannelUpdate::request(int channelId)
{
    auto* popup = new PlayerPopupBig(QStringLiteral("Achtung"),
                                     QStringLiteral("Keine Channel-Daten gefunden, hole aktuelle "
                                                    "Daten..."),
                                     3, m_window);
    popup->setAnimation(SkinPicture::BusyAnimation);
    m_waiting.append({channelId, popup});
    sendNext();
}

void ChannelUpdate::sendNext()
{
    if (m_pending || m_waiting.isEmpty())
        return;
    const Waiting next = m_waiting.takeFirst();
    auto* request = new cInternet(m_window);
    m_pending = request;
    const int channelId = next.channelId;
    const QPointer<PlayerPopupBig> popup = next.popup;
    connect(request, &cInternet::RequestComplete, this,
            [this, request, channelId, popup] { finished(request, channelId, popup); });
    request->UpdateChannel(channelId);
}

void ChannelUpdate::finished(cInternet* request, int channelId, PlayerPopupBig* popup)
{
    const bool answered = request->success();
    request->deleteLater();
    if (m_pending == request)
        m_pending = nullptr;
    if (popup)
        popup->closePopup();
    // Queued: the next request goes out once this one's handling is over.
    QMetaObject::invokeMethod(this, &ChannelUpdate::sendNext, Qt::QueuedConnection);
    // An answer for a channel no longer asked for (another station, a stop) starts nothing.
    if (channelId >= kUserStationOffset || !m_control || !m_control->awaitsChannel(channelId))
        return;
    cChannel* channel = Database::instance()->getChannel(channelId);
    if (channel && !channel->getStreams().isEmpty())
        m_control->playChannel(channelId);
    else
        m_control->channelUnplayable(channelId, answered);
}
