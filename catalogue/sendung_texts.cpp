// Plain texts of a broadcast's names and titles.
#include "sendung.h"

#include "channel.h"
#include "database.h"
#include "texthelpers.h"

QString cSendung::getPlainSendungName() const
{
    return htmlToPlainLine(m_sendungName);
}

QString cSendung::getPlainVorschauTitel() const
{
    return htmlToPlainLine(getVorschauTitel());
}

QString cSendung::getPlainVorschauHeadline() const
{
    return htmlToPlainLine(m_vorschauHeadline);
}

QString cSendung::getPlainGenreName() const
{
    return htmlToPlainLine(getGenreName());
}

// Takes the first title that fits: the own name when m_sendungId is 0, then the preview title,
// then channel and name, and the name alone when the channel is not found.
QString cSendung::getPlainDisplayTitle() const
{
    if (m_sendungId == 0)
        return getPlainSendungName();
    const QString title = getPlainVorschauTitel();
    if (!title.isEmpty())
        return title;
    if (const cChannel* channel = Database::instance()->getChannel(m_channelId))
        return getPlainChannelTitle(channel);
    return getPlainSendungName();
}

// Gives the channel name followed by the quoted broadcast name. The channel is dereferenced
// unchecked, so it must not be null.
QString cSendung::getPlainChannelTitle(const cChannel* channel) const
{
    return channel->getPlainDisplayName() + " \"" + getPlainSendungName() + "\"";
}
