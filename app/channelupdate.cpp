/*
 * Runs channel requests strictly one after another. fetchChannel() puts an entry with its open
 * notice into m_waiting, and sendNext() moves the first entry to m_asked and starts its request.
 * finished() closes that notice, tells the asker and queues the next sendNext(). dropChannel() can
 * take an asker out at either stage.
 */
#include "channelupdate.h"

#include "cinternet.h"
#include "playerpopup.h"
#include "skinapi.h"

#include <utility>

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

void ChannelUpdate::dropChannel(int channelId)
{
    const auto close = [](Waiting& wait) {
        if (wait.popup)
            wait.popup->closePopup();
        // With done empty, finished() still clears up after the request but calls nobody.
        wait.done = nullptr;
    };
    // A request under way still merges its answer; only its notice and its asker go.
    if (m_pending && m_asked.channelId == channelId)
        close(m_asked);
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->channelId == channelId) {
            close(*it);
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
}

void ChannelUpdate::sendNext()
{
    if (m_pending || m_waiting.isEmpty())
        return;
    m_asked = m_waiting.takeFirst();
    auto* request = new cInternet(m_window);
    m_pending = request;
    // Connected before the request starts, so that its completion cannot be missed.
    connect(request, &cInternet::RequestComplete, this, [this, request] { finished(request); });
    request->UpdateChannel(m_asked.channelId);
}

void ChannelUpdate::finished(cInternet* request)
{
    const bool answered = request->success();
    request->deleteLater();
    if (m_pending != request)
        return;
    // Both members are emptied before done runs, because done may call fetchChannel() again. That
    // call then sends at once, and the queued sendNext() finds it pending and returns.
    m_pending = nullptr;
    const Waiting asked = std::exchange(m_asked, Waiting());
    if (asked.popup)
        asked.popup->closePopup();
    // Queued: the next request goes out once this one's handling is over.
    QMetaObject::invokeMethod(this, &ChannelUpdate::sendNext, Qt::QueuedConnection);
    if (asked.done)
        asked.done(answered);
}
