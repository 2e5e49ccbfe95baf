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

const SkinFrame kPlainRow{18, 23, 19, 24, 21, 22, 20, 25, 26};
const SkinFrame kHoveredRow{27, 32, 28, 33, 30, 31, 29, 34, 35};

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
    m_relatedHeaderHeight = SkinAtlas::instance()->height(BarArrowPicture);
    m_width = viewportWidth();
    setResource();
}

AbstractListView* AbstractViewDelegate::listView() const
{
    return qobject_cast<AbstractListView*>(parent());
}

int AbstractViewDelegate::viewportWidth(int fallback) const
{
    const AbstractListView* view = listView();
    return view ? view->viewport()->rect().width() : fallback;
}

int AbstractViewDelegate::hoverButtonWidth() const
{
    return SkinAtlas::instance()->width(HoverButtonPicture) / 5;
}

int AbstractViewDelegate::hoverButtonHeight() const
{
    return SkinAtlas::instance()->height(HoverButtonPicture);
}

void AbstractViewDelegate::setCurrentGenreGroup(int genreGroup)
{
    m_genreGroup = genreGroup;
}

void AbstractViewDelegate::setCurrentRow(const QModelIndex& index)
{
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
    m_starHeight = atlas->height(EmptyStarsPicture);
    m_starWidth = atlas->width(EmptyStarsPicture) / m_starCount;
    const QSize size(atlas->width(EmptyStarsPicture), m_starHeight);
    if (m_group == FilterManager::ChannelTop)
        m_starArea = QRect(QPoint(128, 50), size);
    else if (withoutStars(m_group))
        m_starArea = QRect();
    else if (m_group != FilterManager::PodcastTop)
        m_starArea = QRect(QPoint(71, 50), size);
    m_startArea = QRect();
}

void AbstractViewDelegate::setGroup(FilterManager::Group group)
{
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
    m_width = viewportWidth(m_width);
    m_hoverButtonLeft = m_width - hoverButtonWidth();
    SkinAtlas* atlas = SkinAtlas::instance();
    const QSize size(qMax(1, m_width), qMax(1, height - 3));
    QPixmap plain = paintSkinFrame(size, kPlainRow);
    QPixmap hovered = paintSkinFrame(size, kHoveredRow);
    for (QPixmap* pixmap : {&plain, &hovered}) {
        QPainter painter(pixmap);
        atlas->drawFrame(&painter, m_width - hoverButtonWidth() - 3, 1, HoverButtonPicture, 0);
        if (m_group == FilterManager::ChannelTop)
            atlas->draw(&painter, 70, 1, TopMarkPicture);
    }
    m_plainPixmaps.insert(height, plain);
    m_hoverPixmaps.insert(height, hovered);
}

QSize AbstractViewDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const int height = rowHeight(index, std::numeric_limits<int>::max());
    if (!m_hoverPixmaps.contains(height))
        buildPixmaps(height);
    return QSize(option.rect.width(), height);
}

int AbstractViewDelegate::rowHeight(const QModelIndex& index, int maxRelated) const
{
    if (!hasRelated(index))
        return m_baseRowHeight;
    const int lines = qMin(visibleRelatedCount(index), maxRelated);
    return m_baseRowHeight + m_relatedHeaderHeight +
           lines * SkinAtlas::instance()->height(RelatedRowPicture) + 6;
}

int AbstractViewDelegate::collapsedRowHeight(const QModelIndex& index) const
{
    return rowHeight(index, 1);
}

void AbstractViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const int height = sizeHint(option, index).height();
    const bool hovered = option.state & (QStyle::State_HasFocus | QStyle::State_MouseOver);
    const QPixmap background =
        hovered ? m_hoverPixmaps.value(height) : m_plainPixmaps.value(height);
    painter->drawPixmap(option.rect.topLeft(), background);

    const AbstractListView* view = listView();
    if (!view || !hasRelated(index))
        return;
    const QRect bar = expandArea(index).translated(0, option.rect.top());
    const int related = relatedCount(index);
    int barFrame = 0;
    int arrowFrame = 0;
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
    const int capWidth = atlas->width(BarLeftPicture) / 5;
    const int rightWidth = atlas->width(BarRightPicture) / 5;
    const int barHeight = atlas->height(BarMiddlePicture);
    const int barTop = backgroundBottom - 3 - barHeight;
    const int rightLeft = m_width - 5 - rightWidth;
    atlas->drawFrame(painter, 1, barTop, BarLeftPicture, barFrame);
    atlas->drawFrameStretched(painter, 1 + capWidth, barTop, rightLeft - 1 - capWidth, barHeight,
                              BarMiddlePicture, barFrame);
    atlas->drawFrame(painter, rightLeft, barTop, BarRightPicture, barFrame);
    atlas->drawFrame(painter, m_width / 2 - hoverButtonWidth(),
                     backgroundBottom - m_relatedHeaderHeight - 4, BarArrowPicture, arrowFrame);
}

QRect AbstractViewDelegate::expandArea(const QModelIndex& index) const
{
    if (!hasRelated(index))
        return QRect();
    SkinAtlas* atlas = SkinAtlas::instance();
    const int height = sizeHint(QStyleOptionViewItem(), index).height();
    const int right = viewportWidth(m_width) - 5 - atlas->width(BarRightPicture) / 5;
    return QRect(QPoint(1, height - atlas->height(BarRightPicture) - 3), QPoint(right, height - 4));
}

int AbstractViewDelegate::relatedArea(const QModelIndex&, QRect&) const
{
    return 0;
}

int AbstractViewDelegate::averageStars(int votes, int sum)
{
    if (votes < 1)
        return 0;
    return int(std::lround(double(sum) / double(votes)));
}

void AbstractViewDelegate::drawStars(QPainter* painter, int y, int votes, int sum, int row) const
{
    if (!m_starArea.isValid())
        return;
    SkinAtlas* atlas = SkinAtlas::instance();
    const int x = m_starArea.left();
    const int width = atlas->width(EmptyStarsPicture);
    atlas->draw(painter, x, y, EmptyStarsPicture);
    const int average = qBound(0, averageStars(votes, sum), m_starCount);
    if (average != 0)
        atlas->drawPart(painter, x, y, FullStarsPicture,
                        QRect(0, 0, width * average / m_starCount, m_starHeight));
    if (row == m_currentRow && m_hoveredStar > 0)
        atlas->drawPart(
            painter, x, y, HoverStarsPicture,
            QRect(0, 0, width * qMin(m_hoveredStar, m_starCount) / m_starCount, m_starHeight));
}
