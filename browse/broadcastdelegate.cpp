#include "broadcastdelegate.h"

#include "abstractlistview.h"
#include "database.h"
#include "imagemanager.h"
#include "sendung.h"
#include "skinatlas.h"
#include "texthelpers.h"

#include <QFontMetrics>
#include <QPainter>

namespace
{

constexpr int kRelatedTop = 69;

// The wish-list hits and programme tips show no series.
bool withoutRelated(FilterManager::Group group)
{
    return group == FilterManager::BroadcastWishList || group == FilterManager::BroadcastProgramTip;
}

void drawElided(QPainter* painter, int x, int y, const QString& text, int fontIndex, int width)
{
    SkinAtlas* atlas = SkinAtlas::instance();
    if (const Font* font = atlas->font(fontIndex))
        atlas->drawText(painter, x, y,
                        QFontMetrics(*font).elidedText(text, Qt::ElideRight, qMax(0, width)),
                        fontIndex);
}

} // namespace

BroadcastDelegate::BroadcastDelegate(QObject* parent) : AbstractViewDelegate(parent) {}

int BroadcastDelegate::relatedLeft() const
{
    return viewportWidth(rowWidth()) - SkinAtlas::instance()->width(RelatedRowPicture) / 5 - 4;
}

int BroadcastDelegate::relatedLineHeight() const
{
    return SkinAtlas::instance()->height(RelatedRowPicture);
}

bool BroadcastDelegate::hasRelated(const QModelIndex& index) const
{
    return !withoutRelated(group()) && relatedCount(index) > 0;
}

int BroadcastDelegate::relatedCount(const QModelIndex& index) const
{
    return int(index.data(Qt::UserRole).toList().size());
}

int BroadcastDelegate::visibleRelatedCount(const QModelIndex& index) const
{
    if (!index.isValid() || !Database::instance()->getSendung(index.data().toInt()))
        return 0;
    const int count = relatedCount(index);
    const AbstractListView* view = listView();
    if (view && view->isExpanded(index))
        return count;
    return qMin(count, 1);
}

int BroadcastDelegate::relatedArea(const QModelIndex& index, QRect& area) const
{
    const int lines = hasRelated(index) ? visibleRelatedCount(index) : 0;
    area = QRect(QPoint(relatedLeft(), kRelatedTop),
                 QPoint(viewportWidth(rowWidth()) - 5, lines * relatedLineHeight() + 68));
    return lines;
}

QList<QRect> BroadcastDelegate::smallHoverWidgetRects(const QModelIndex& index) const
{
    QList<QRect> lines;
    if (!hasRelated(index))
        return lines;
    const int height = relatedLineHeight();
    const int right = viewportWidth(rowWidth()) - 5;
    for (int i = 0; i < visibleRelatedCount(index); ++i)
        lines.append(QRect(QPoint(relatedLeft(), kRelatedTop + i * height),
                           QPoint(right, kRelatedTop + (i + 1) * height - 1)));
    return lines;
}

void BroadcastDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    AbstractViewDelegate::paint(painter, option, index);
    const cSendung* broadcast = Database::instance()->getSendung(index.data().toInt());
    if (!broadcast)
        return;
    const int x = option.rect.left();
    const int y = option.rect.top();
    const int textWidth = relatedLeft() - x - 72;

    const QImage picture = ImageManager::instance()->getImage(broadcast->getLogoUrl(), false);
    if (!picture.isNull())
        painter->drawImage(x + 4, y + 4, picture);
    drawElided(painter, x + 72, y + 15, broadcast->getGenreName(), GenreFont, textWidth);
    drawElided(painter, x + 72, y + 36, htmlToPlainText(broadcast->getDisplayTitle()), TitleFont,
               textWidth);

    if (!hasRelated(index))
        return;
    SkinAtlas* atlas = SkinAtlas::instance();
    const QVariantList ids = index.data(Qt::UserRole).toList();
    const int shown = visibleRelatedCount(index);
    int top = y + kRelatedTop;
    for (int i = 0; i < shown && i < ids.size(); ++i) {
        const cSendung* related = Database::instance()->getSendung(ids.at(i).toInt());
        if (!related)
            continue;
        atlas->drawFrame(painter, relatedLeft(), top, RelatedRowPicture, 0);
        drawElided(painter, x + 71, top + relatedLineHeight() * 3 / 4,
                   htmlToPlainText(related->getDisplayTitle()), RelatedTitleFont, textWidth - 6);
        top += relatedLineHeight();
    }
}
