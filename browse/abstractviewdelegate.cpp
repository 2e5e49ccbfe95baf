/*
 * Paints the common background of list rows and answers geometry questions with the same
 * measurements. Row height follows from the related rows to be shown; asking for the size hint
 * also builds the plain and hovered backgrounds for that height, and painting takes them from the
 * cache. The cache is keyed by height alone, so a new group or viewport width needs one of the
 * reset methods. Rectangles handed out are relative to the row, and the current row and hovered
 * star decide which highlights appear.
 */
#include "abstractviewdelegate.h"

#include "abstractlistview.h"
#include "skinatlas.h"
#include "skinframe.h"

#include <QPainter>
#include <QScrollBar>

#include <cmath>
#include <limits>

namespace
{

// Four corners, four edges and the middle, given by position: both frames must keep the same
// order. Frames are assembled from pieces because row heights vary with the related rows.
const SkinFrame kPlainRow{
    SkinPicture::RowTopLeft,     SkinPicture::RowTopRight, SkinPicture::RowBottomLeft,
    SkinPicture::RowBottomRight, SkinPicture::RowTop,      SkinPicture::RowBottom,
    SkinPicture::RowLeft,        SkinPicture::RowRight,    SkinPicture::RowMiddle};
const SkinFrame kHoveredRow{SkinPicture::HoveredRowTopLeft,    SkinPicture::HoveredRowTopRight,
                            SkinPicture::HoveredRowBottomLeft, SkinPicture::HoveredRowBottomRight,
                            SkinPicture::HoveredRowTop,        SkinPicture::HoveredRowBottom,
                            SkinPicture::HoveredRowLeft,       SkinPicture::HoveredRowRight,
                            SkinPicture::HoveredRowMiddle};

// Groups whose rows carry no rating.
bool withoutStars(FilterManager::Group group)
{
    return group == FilterManager::BroadcastMy || group == FilterManager::BroadcastNowRunning ||
           group == FilterManager::BroadcastWishList ||
           group == FilterManager::BroadcastProgramTip || group == FilterManager::RecordingPlanned;
}

} // namespace

AbstractViewDelegate::AbstractViewDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    // Row heights add this for rows with related rows, so it is read before any height is asked
    // for. No background is built here; the first size hint or reset does that.
    m_relatedHeaderHeight = SkinAtlas::instance()->height(SkinPicture::RelatedBarArrow);
    m_width = viewportWidth();
    setResource();
}

AbstractListView* AbstractViewDelegate::listView() const
{
    // Null when the parent is missing or of another type; callers must check.
    return qobject_cast<AbstractListView*>(parent());
}

int AbstractViewDelegate::viewportWidth(int fallback) const
{
    const AbstractListView* view = listView();
    return view ? view->viewport()->rect().width() : fallback;
}

int AbstractViewDelegate::hoverButtonWidth() const
{
    // The picture holds five frames side by side, so one button is a fifth of its width.
    return SkinAtlas::instance()->width(SkinPicture::RowHoverButton) / 5;
}

int AbstractViewDelegate::hoverButtonHeight() const
{
    return SkinAtlas::instance()->height(SkinPicture::RowHoverButton);
}

void AbstractViewDelegate::setCurrentGenreGroup(int genreGroup)
{
    m_genreGroup = genreGroup;
}

void AbstractViewDelegate::setCurrentRow(const QModelIndex& index)
{
    // The signal goes out while m_currentRow still holds the old row, so a directly connected slot
    // sees the old state. The hovered star belongs to the row being left and is dropped with it.
    // An invalid index skips both and just sets the current row to -1.
    if (index.isValid() && index.row() != m_currentRow) {
        if (m_currentRow >= 0 && index.model())
            emit updateIndex(index.model()->index(m_currentRow, 0));
        m_hoveredStar = -1;
    }
    m_currentRow = index.row();
}

void AbstractViewDelegate::setResource()
{
    SkinAtlas* atlas = SkinAtlas::instance();
    m_starHeight = atlas->height(SkinPicture::StarsEmpty);
    m_starWidth = atlas->width(SkinPicture::StarsEmpty) / m_starCount;
    const QSize size(atlas->width(SkinPicture::StarsEmpty), m_starHeight);
    if (m_group == FilterManager::ChannelTop)
        m_starArea = QRect(QPoint(128, 50), size);
    else if (withoutStars(m_group))
        m_starArea = QRect();
    else if (m_group != FilterManager::PodcastTop)
        m_starArea = QRect(QPoint(71, 50), size);
    // Every call clears the start area, so setStartRect() has to come after a change of group.
    m_startArea = QRect();
}

void AbstractViewDelegate::setGroup(FilterManager::Group group)
{
    // The group must be set first: the backgrounds contain a mark for ChannelTop, and the star
    // area depends on the group too.
    m_group = group;
    resetPixmaps();
    setResource();
}

void AbstractViewDelegate::setStartRect(int x, int y, int width, int height)
{
    m_startArea = QRect(x, y, width, height);
}

void AbstractViewDelegate::resetPixmaps()
{
    m_hoverPixmaps.clear();
    m_plainPixmaps.clear();
    // Only the base height is built at once; taller rows get theirs from sizeHint() when next
    // asked for.
    buildPixmaps(m_baseRowHeight);
}

void AbstractViewDelegate::resetPixmapsForRow(const QModelIndex& index)
{
    m_hoverPixmaps.clear();
    m_plainPixmaps.clear();
    buildPixmaps(sizeHint(QStyleOptionViewItem(), index).height());
}

void AbstractViewDelegate::buildPixmaps(int height) const
{
    // The last known width serves as fallback, so a delegate without a view keeps its width.
    m_width = viewportWidth(m_width);
    m_hoverButtonLeft = m_width - hoverButtonWidth();
    SkinAtlas* atlas = SkinAtlas::instance();
    // The background is 3 pixels shorter than the row, which leaves a gap below it: a 73 pixel row
    // gets a 70 pixel picture. The lower bound of 1 keeps the pixmap paintable when the viewport
    // has no width yet.
    const QSize size(qMax(1, m_width), qMax(1, height - 3));
    QPixmap plain = paintSkinFrame(size, kPlainRow);
    QPixmap hovered = paintSkinFrame(size, kHoveredRow);
    for (QPixmap* pixmap : {&plain, &hovered}) {
        QPainter painter(pixmap);
        atlas->drawFrame(&painter, m_width - hoverButtonWidth() - 3, 1, SkinPicture::RowHoverButton,
                         0);
        if (m_group == FilterManager::ChannelTop)
            atlas->draw(&painter, 70, 1, SkinPicture::TopStationMark);
    }
    // The key is the full row height, not the height of the pixmap; paint() looks it up the same
    // way.
    m_plainPixmaps.insert(height, plain);
    m_hoverPixmaps.insert(height, hovered);
}

QSize AbstractViewDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    // The largest int means no limit, so all visible related rows count.
    const int height = rowHeight(index, std::numeric_limits<int>::max());
    if (!m_hoverPixmaps.contains(height))
        buildPixmaps(height);
    return QSize(option.rect.width(), height);
}

int AbstractViewDelegate::rowHeight(const QModelIndex& index, int maxRelated) const
{
    if (!hasRelated(index))
        return m_baseRowHeight;
    // With no visible related row the lines add nothing, but the header and the 6 extra pixels
    // remain.
    const int lines = qMin(visibleRelatedCount(index), maxRelated);
    return m_baseRowHeight + m_relatedHeaderHeight +
           lines * SkinAtlas::instance()->height(SkinPicture::RelatedRow) + 6;
}

int AbstractViewDelegate::collapsedRowHeight(const QModelIndex& index) const
{
    return rowHeight(index, 1);
}

void AbstractViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // Called for its side effect as well: it makes sure both backgrounds exist for this height,
    // without which the lookup below would give a null pixmap.
    const int height = sizeHint(option, index).height();
    const bool hovered = option.state & (QStyle::State_HasFocus | QStyle::State_MouseOver);
    const QPixmap background =
        hovered ? m_hoverPixmaps.value(height) : m_plainPixmaps.value(height);
    painter->drawPixmap(option.rect.topLeft(), background);

    const AbstractListView* view = listView();
    if (!view || !hasRelated(index))
        return;
    // Moved from row to view position so that it can be compared with the last mouse position.
    const QRect bar = expandArea(index).translated(0, option.rect.top());
    const int related = relatedCount(index);
    int barFrame = 0;
    int arrowFrame = 0;
    // The bar lights up only where there is more than one related row. Under the pointer the arrow
    // alone tells expanded (3) from collapsed (1); elsewhere both use 2 when expanded, 0 when
    // collapsed and 4 when there is at most one related row.
    if (index.row() == m_currentRow && related > 1 && bar.contains(view->lastMousePosition())) {
        barFrame = 1;
        arrowFrame = view->isExpanded(index) ? 3 : 1;
    } else if (view->isExpanded(index)) {
        barFrame = arrowFrame = 2;
    } else {
        barFrame = arrowFrame = related > 1 ? 0 : 4;
    }
    SkinAtlas* atlas = SkinAtlas::instance();
    const int backgroundBottom = option.rect.top() + background.height();
    const int capWidth = atlas->width(SkinPicture::RelatedBarLeft) / 5;
    const int rightWidth = atlas->width(SkinPicture::RelatedBarRight) / 5;
    const int barHeight = atlas->height(SkinPicture::RelatedBarMiddle);
    const int barTop = backgroundBottom - 3 - barHeight;
    const int rightLeft = m_width - 5 - rightWidth;
    atlas->drawFrame(painter, 1, barTop, SkinPicture::RelatedBarLeft, barFrame);
    // The middle is stretched to fill exactly the space between the two caps, whatever the row
    // width.
    atlas->drawFrameStretched(painter, 1 + capWidth, barTop, rightLeft - 1 - capWidth, barHeight,
                              SkinPicture::RelatedBarMiddle, barFrame);
    atlas->drawFrame(painter, rightLeft, barTop, SkinPicture::RelatedBarRight, barFrame);
    atlas->drawFrame(painter, m_width / 2 - hoverButtonWidth(),
                     backgroundBottom - m_relatedHeaderHeight - 4, SkinPicture::RelatedBarArrow,
                     arrowFrame);
}

QRect AbstractViewDelegate::expandArea(const QModelIndex& index) const
{
    if (!hasRelated(index))
        return QRect();
    SkinAtlas* atlas = SkinAtlas::instance();
    const int height = sizeHint(QStyleOptionViewItem(), index).height();
    const int right = viewportWidth(m_width) - 5 - atlas->width(SkinPicture::RelatedBarRight) / 5;
    // Built from two inclusive corners, hence 4 against 3: for a row of 120 and a bar of 20 it
    // spans 97 to 116, which is 20 pixels.
    return QRect(QPoint(1, height - atlas->height(SkinPicture::RelatedBarRight) - 3),
                 QPoint(right, height - 4));
}

int AbstractViewDelegate::relatedArea(const QModelIndex&, QRect&) const
{
    // By default there are no related lines, and the caller's rectangle stays untouched.
    return 0;
}

int AbstractViewDelegate::averageStars(int votes, int sum)
{
    if (votes < 1)
        return 0;
    // Divides as doubles so the half survives: 2 votes with a sum of 7 give 3.5, rounded to 4.
    return int(std::lround(double(sum) / double(votes)));
}

void AbstractViewDelegate::drawStars(QPainter* painter, int y, int votes, int sum, int row) const
{
    if (!m_starArea.isValid())
        return;
    SkinAtlas* atlas = SkinAtlas::instance();
    const int x = m_starArea.left();
    const int width = atlas->width(SkinPicture::StarsEmpty);
    atlas->draw(painter, x, y, SkinPicture::StarsEmpty);
    // Clamped so that an odd sum can't cut beyond the picture. Multiplying before dividing keeps
    // the precision: 3 of 5 stars on a width of 100 show 60 pixels.
    const int average = qBound(0, averageStars(votes, sum), m_starCount);
    if (average != 0)
        atlas->drawPart(painter, x, y, SkinPicture::StarsFull,
                        QRect(0, 0, width * average / m_starCount, m_starHeight));
    // Drawn last, over the rating, and only in the current row; -1 and 0 both mean that no star is
    // hovered.
    if (row == m_currentRow && m_hoveredStar > 0)
        atlas->drawPart(
            painter, x, y, SkinPicture::StarsHover,
            QRect(0, 0, width * qMin(m_hoveredStar, m_starCount) / m_starCount, m_starHeight));
}
