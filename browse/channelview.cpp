#include "channelview.h"

#include "channel.h"
#include "channeldelegate.h"
#include "database.h"
#include "hoverwidget.h"
#include "listscreenhost.h"
#include "playercontrol.h"
#include "skinapi.h"

#include <QMouseEvent>

namespace
{

// The catalogue station behind a row id; own stations take no votes.
cChannel* votableChannel(int id)
{
    if (id >= kUserStationOffset)
        return nullptr;
    cChannel* channel = Database::instance()->getChannel(id);
    return channel && !channel->isUserDefined() && channel->getId() < kUserStationOffset ? channel
                                                                                         : nullptr;
}

} // namespace

ChannelView::ChannelView(QWidget* parent) : AbstractListView(parent)
{
    setAccessibleName(QStringLiteral("Sender Liste"));
}

void ChannelView::setPlayerControl(PlayerControl* control)
{
    AbstractListView::setPlayerControl(control);
    disconnect(m_playingConnection);
    if (auto* rows = qobject_cast<ChannelDelegate*>(itemDelegate()))
        rows->setPlayerControl(control);
    // The mark of the playing station follows the player.
    if (control)
        m_playingConnection = connect(control, &PlayerControl::PlayingChanged, viewport(),
                                      qOverload<>(&QWidget::update));
}

void ChannelView::hoverStars(QMouseEvent* event, const QRect& stars, int id)
{
    const cChannel* channel = votableChannel(id);
    if (!channel)
        return;
    const QPoint pos = event->position().toPoint();
    if (m_voteRow < 0) {
        // The record counts its votes in ratingsum.
        showVoteInfo(channel->getRatingSum(), stars, pos.x(), pos.y());
        m_voteRow = indexAt(pos).row();
    } else {
        emit moveOverStar(pos);
    }
}

void ChannelView::voteStars(int id, int stars)
{
    cChannel* channel = votableChannel(id);
    if (!channel)
        return;
    channel->rate(stars);
    showPopup(tr("TEXT_POPUP_VOTE_OK_TITEL"), tr("TEXT_POPUP_VOTE_OK_TEXT"));
}

void ChannelView::showHoverWidget(const QRect& button, int id, const QModelIndex& index,
                                  AbstractListView*)
{
    ListScreenHost* host = ListScreenHost::instance();
    // One panel per row: moves over an open panel's button leave it alone.
    if (!host || !index.isValid() || !takesPanelAt(index, button))
        return;
    HoverWidget* panel = host->createHoverWidget(ListScreenHost::Panel::Channel, viewport());
    if (!panel)
        return;
    attachHoverWidget(panel, index);
    panel->setCornerPictures(SkinPicture::RowTopRight, SkinPicture::RowBottomRight);
    panel->setup(button.x(), button.y(), SkinPicture::RowHoverButton, SkinPicture::RowPanelShape,
                 id);
    panel->show();
}

// Only the station heard live: a paused or time-shifted one is started anew, as a click does.
bool ChannelView::playsRow(const QModelIndex& index) const
{
    const PlayerControl* control = playerControl();
    return control && index.isValid() && control->getPlaytyp() == PlayerControl::Playing &&
           control->playingChannelId() == index.data().toInt();
}

void ChannelView::handleLineClicked(const QModelIndex& index)
{
    PlayerControl* control = playerControl();
    if (!index.isValid() || !control)
        return;
    control->playChannel(index.data().toInt());
}
