#include "channelupdate.h"

#include "channel.h"
#include "cinternet.h"
#include "database.h"
#include "player.h"
#include "playercontrol.h"
#include "playerpopup.h"
#include "skinapi.h"
#include "texthelpers.h"

ChannelUpdate::ChannelUpdate(Player* window) : m_window(window) {}

void ChannelUpdate::waitForPending()
{
    while (m_pending)
        waitMs(100);
}

void ChannelUpdate::request(int channelId)
{
    auto* popup = new PlayerPopupBig(QStringLiteral("Achtung"),
                                     QStringLiteral("Keine Channel-Daten gefunden, hole aktuelle "
                                                    "Daten..."),
                                     3, m_window);
    popup->setAnimation(SkinPicture::BusyAnimation);
    popup->setProperty("channelId", channelId);
    waitMs(50);
    waitForPending();

    auto* request = new cInternet(m_window);
    m_pending = request;
    m_popup = popup;
    request->setProperty("channelId", channelId);
    connect(request, &cInternet::RequestComplete, m_window, &Player::UpdateChannelOnPlayReady);
    request->UpdateChannel(channelId);
}

void ChannelUpdate::finished(cInternet* request)
{
    if (!request)
        return;
    const int channelId = request->property("channelId").toInt();
    request->deleteLater();
    if (m_pending == request)
        m_pending = nullptr;
    if (m_popup)
        m_popup->closePopup();
    m_popup = nullptr;
    if (channelId >= kUserStationOffset)
        return;
    cChannel* channel = Database::instance()->getChannel(channelId);
    if (channel && !channel->getStreams().isEmpty())
        PlayerControl::instance()->playChannel(channelId);
}
