/*
 * Connects the broadcast rows to the screen around them: a click or a hover is checked against the
 * row's broadcast or position and then passed to the ListScreenHost, which opens the details or
 * makes the panel. Without a registered host these actions do nothing. Expansion is kept here, by
 * broadcast id rather than by row.
 */
#include "broadcastview.h"

#include "abstractviewdelegate.h"
#include "database.h"
#include "hoverwidget.h"
#include "listscreenhost.h"
#include "sendung.h"
#include "skinapi.h"

namespace
{

cSendung* broadcastOf(const QModelIndex& index)
{
    return index.isValid() ? Database::instance()->getSendung(index.data().toInt()) : nullptr;
}

} // namespace

// The queued connection moves the repaint to the view's own thread, since widgets may only be
// touched there.
BroadcastView::BroadcastView(QWidget* parent) : AbstractListView(parent)
{
    // A row shows its broadcast's state: planned, recording, recorded. Recordings start and end
    // on their players' threads.
    connect(
        Database::instance(), &Database::updateRecording, this, [this] { viewport()->update(); },
        Qt::QueuedConnection);
}

bool BroadcastView::isExpanded(const QModelIndex& index) const
{
    // An id can stay in the set while its broadcast cannot be loaded, so both are asked.
    const cSendung* broadcast = broadcastOf(index);
    return broadcast && m_expanded.contains(index.data().toInt());
}

void BroadcastView::showHoverWidget(const QRect& button, int id, const QModelIndex& index,
                                    AbstractListView*)
{
    ListScreenHost* host = ListScreenHost::instance();
    if (!host || !index.isValid() || !takesPanelAt(index, button))
        return;
    HoverWidget* panel = host->createHoverWidget(ListScreenHost::Panel::Broadcast, viewport());
    if (!panel)
        return;
    attachHoverWidget(panel, index);
    panel->setCornerPictures(SkinPicture::RowTopRight, SkinPicture::RowBottomRight);
    panel->setup(button.x(), button.y(), SkinPicture::RowHoverButton, SkinPicture::RowPanelShape,
                 id);
}

void BroadcastView::showSmallHoverWidget(const QRect& line, int n, const QModelIndex& index,
                                         AbstractListView*)
{
    ListScreenHost* host = ListScreenHost::instance();
    if (!host || !index.isValid() || !takesPanelAt(index, line))
        return;
    HoverWidget* panel = host->createRelatedHoverWidget(line, n, index, viewport());
    if (panel)
        attachRelatedHoverWidget(panel, index, n);
}

void BroadcastView::relatedRowClicked(const QModelIndex& index, int n)
{
    cSendung* broadcast = broadcastOf(index);
    // getFolge serves only as a test that the row has an n-th related broadcast.
    if (!broadcast || !broadcast->getFolge(index, n))
        return;
    // Details position 0 is the row's own broadcast, so the related row n = 0 opens as position 1.
    if (ListScreenHost* host = ListScreenHost::instance())
        host->showDetails(index.row(), n + 1);
}

void BroadcastView::toggleExpanded(const QModelIndex& index)
{
    if (!broadcastOf(index))
        return;
    const int id = index.data().toInt();
    // remove() returns false when the id was not in the set, which means the row was collapsed and
    // is now expanded.
    if (!m_expanded.remove(id))
        m_expanded.insert(id);
    if (auto* delegate = qobject_cast<AbstractViewDelegate*>(itemDelegate()))
        delegate->resetPixmaps();
    updateGeometries();
    doItemsLayout();
}

void BroadcastView::handleLineClicked(const QModelIndex& index)
{
    if (!broadcastOf(index))
        return;
    if (ListScreenHost* host = ListScreenHost::instance())
        host->showDetails(index.row(), 0);
}
