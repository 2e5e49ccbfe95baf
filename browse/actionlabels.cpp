/*
 * Creates the labels on the host once, then shows, marks and moves them as the caller asks. The
 * constructor places the actions at the left, with the wish-list separator set by the measured
 * width of the text before it, but gives the toggle labels no position. placeToggles() therefore
 * has to run before they are seen and again after the host's width changes. setActions() and
 * setWishListDeletable() share the state of the deletion label.
 */
#include "actionlabels.h"

#include "label.h"
#include "skinatlas.h"

#include <QFontMetrics>
#include <QWidget>

namespace
{
// Without a font for the index the width is 0, so the gaps around the separator shrink to their
// fixed parts.
int averageCharWidth(int fontIndex)
{
    const Font* font = SkinAtlas::instance()->font(fontIndex);
    return font ? QFontMetrics(*font).averageCharWidth() : 0;
}
} // namespace

ActionLabels::ActionLabels(QWidget* host, QObject* parent) : QObject(parent), m_host(host)
{
    m_addStation = makeLabel(18, tr("TEXT_SENDER_ADDOWN"), true);
    m_addStation->setGeometry(9, 1, 200, 16);
    m_addPodcast = makeLabel(18, tr("TEXT_PODCAST_PODOWN"), true);
    m_addPodcast->setGeometry(9, 1, 200, 16);
    m_addPodcast->hide();
    m_newWishList = makeWishListLabel(tr("TEXT_SENDUNGEN_WISHLIST_NEW"));
    m_newWishList->move(9, 3);
    const int gap = averageCharWidth(17);
    m_separator = makeLabel(17, tr("TEXT_EXTRA_TRENNER"), false);
    m_separator->setFontState(4); // disabled: drawn in the quiet disabled colour
    // With a 80 pixel wide label before it and a gap of 6, the separator starts at 9 + 80 + 6 = 95
    // and the deletion label at 95 + 6 + 4 = 105.
    m_separator->setGeometry(9 + m_newWishList->width() + gap, 1, 10, 16);
    m_separator->hide();
    m_deleteWishList = makeWishListLabel(tr("TEXT_SENDUNGEN_WISHLIST_DELETE"));
    m_deleteWishList->move(m_separator->x() + gap + 4, 3);
    m_detailsToggle = makeLabel(17, tr("TEXT_EXTRA_DET"), true);
    m_detailsToggle->setTextSizeHint(true);
    m_detailsToggle->adjustSize();
    m_detailsToggle->setSelected(false);
    m_detailsToggle->setAccessibleName(tr("TEXT_EXTRA_DET_ACCESSIBLE"));
    m_listToggle = makeLabel(17, tr("TEXT_EXTRA_LIST"), true);
    m_listToggle->setTextSizeHint(true);
    m_listToggle->adjustSize();
    m_listToggle->setSelected(true);
    m_listToggle->setAccessibleName(tr("TEXT_EXTRA_LIST_ACCESSIBLE"));
    m_toggleSeparator = makeLabel(17, tr("TEXT_EXTRA_TRENNER"), false);
    m_toggleSeparator->adjustSize();
    m_toggleSeparator->setFontState(4);
}

Label* ActionLabels::makeLabel(int fontIndex, const QString& text, bool clickable)
{
    auto* label = new Label(fontIndex, text, m_host);
    if (clickable) {
        label->setClickable(true);
        label->setHandCursor(true);
    }
    return label;
}

Label* ActionLabels::makeWishListLabel(const QString& text)
{
    Label* label = makeLabel(18, text, true);
    label->setTextSizeHint(true);
    label->setWordWrap(false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->adjustSize();
    label->hide();
    return label;
}

void ActionLabels::setActions(bool station, bool podcast, bool wishList, bool keepWishListDelete)
{
    m_addStation->setVisible(station);
    m_addPodcast->setVisible(podcast);
    m_newWishList->setVisible(wishList);
    // The flag just spares the pair from being hidden; showing it is left to
    // setWishListDeletable().
    if (!keepWishListDelete) {
        m_separator->hide();
        m_deleteWishList->hide();
    }
}

void ActionLabels::setWishListDeletable(bool deletable)
{
    m_separator->setVisible(deletable);
    m_deleteWishList->setVisible(deletable);
}

void ActionLabels::selectDetails(bool details)
{
    m_listToggle->setSelected(!details);
    m_detailsToggle->setSelected(details);
}

void ActionLabels::placeToggles()
{
    // Works from right to left. On an 800 pixel host a 60 pixel list label stays at 729, while a
    // 90 pixel one moves to 708; a 6 pixel separator then goes to 702 instead of 721.
    const int width = m_host->width();
    int x = qMin(width - 71, width - 2 - m_listToggle->width());
    m_listToggle->move(x, 1);
    x = qMin(width - 79, x - m_toggleSeparator->width());
    m_toggleSeparator->move(x, 1);
    x = qMin(width - 132, x - m_detailsToggle->width());
    m_detailsToggle->move(x, 1);
}
