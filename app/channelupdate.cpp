#include "channelupdate.h"

#include "cinternet.h"
#include "playerpopup.h"
#include "skinapi.h"

ChannelUpdate::ChannelUpdate(QWidget* window) : m_window(window) {}

void ChannelUpdate::fetchChannel(int channelId, Done done)
{
    auto* popup = new PlayerPopupBig(QStringLiteral("Achtung"),
                                     QStringLiteral("Keine Channel-Daten gefunden, hole aktuelle "
                                                    "Daten..."),
                                     3, m_window);
    popup->setAnimation(SkinPicture::BusyAnimation);
    m_waiting.append({channelId, popup, std::move(done)});
    sendNext();
}

void ChannelUpdate::sendNext()
{
    if (m_pending || m_waiting.isEmpty())
        return;
    const Waiting next = m_waiting.takeFirst();
    auto* request = new cInternet(m_window);
    m_pending = request;
    connect(request, &cInternet::RequestComplete, this,
            [this, request, next] { finished(request, next); });
    request->UpdateChannel(next.channelId);
}

void ChannelUpdate::finished(cInternet* request, const Waiting& asked)
{
    const bool answered = request->success();
    request->deleteLater();
    if (m_pending == request)
        m_pending = nullptr;
    if (asked.popup)
        asked.popup->closePopup();
    // Queued: the next request goes out once this one's handling is over.
    QMetaObject::invokeMethod(this, &ChannelUpdate::sendNext, Qt::QueuedConnection);
    if (asked.done)
        asked.done(answered);
}
