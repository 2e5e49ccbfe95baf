/*
 * Takes one channel request at a time from fetch() to the signal fetched(). The state and the
 * awaited id together decide in answer() whether a reply still counts, so drop() only has to leave
 * the waiting state to make a reply stale. fetch() ends the former wait before it notes the new
 * channel, because drop() names the old id to the host.
 */
#include "channelfetch.h"

#include "channelfetchhost.h"
#include "logcategories.h"

#include <QPointer>

ChannelFetch::ChannelFetch(QObject* parent) : QObject(parent) {}

void ChannelFetch::fetch(int channelId)
{
    drop();
    m_state = AwaitsCatalogue;
    m_channelId = channelId;
    const QPointer<ChannelFetch> self(this);
    const auto done = [self, channelId](bool answered) {
        if (self)
            self->answer(channelId, answered);
    };
    if (ChannelFetchHost* host = ChannelFetchHost::instance()) {
        host->fetchChannel(channelId, done);
        return;
    }
    qCDebug(lcPlayback).noquote()
        << QStringLiteral("ChannelFetch: no catalogue to ask for channel %1").arg(channelId);
    // Queued so that fetched() comes after fetch() has returned, as with a host. A drop() before
    // then silences this answer too.
    QMetaObject::invokeMethod(
        this, [done] { done(false); }, Qt::QueuedConnection);
}

void ChannelFetch::drop()
{
    if (m_state != AwaitsCatalogue)
        return;
    m_state = Idle;
    if (ChannelFetchHost* host = ChannelFetchHost::instance())
        host->dropChannel(m_channelId);
}

void ChannelFetch::answer(int channelId, bool answered)
{
    // An answer for a channel no longer asked for (another request, a stop) is not heard.
    if (m_state != AwaitsCatalogue || channelId != m_channelId)
        return;
    m_state = Idle;
    emit fetched(channelId, answered);
}
