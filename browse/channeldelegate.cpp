/*
 * Paints a station row in layers: the base class's row first, then logo, playing mark, chart
 * place, text lines and stars on top. Coordinates are offsets from the row's top left corner, and
 * the station is looked up by the id in the index at each paint. A row whose station is not found
 * keeps just the base painting. The chart place is drawn solely in the top-stations group, where
 * it pushes the text lines to the right.
 */
#include "channeldelegate.h"

#include "abstractlistview.h"
#include "channel.h"
#include "database.h"
#include "hoverwidget.h"
#include "imagemanager.h"
#include "playercontrol.h"
#include "skinatlas.h"

#include <QFontMetrics>
#include <QPainter>

namespace
{

// Draws text in a skin font (its state colour) with its base line at (x, y), elided at the
// right to width.
void drawLine(QPainter* painter, int x, int y, const QString& text, int fontIndex, int width)
{
    SkinAtlas* atlas = SkinAtlas::instance();
    const Font* font = atlas->font(fontIndex);
    if (!font)
        return;
    // A narrow row can make the width negative, so it is held at 0 or more.
    const QString elided = QFontMetrics(*font).elidedText(text, Qt::ElideRight, qMax(0, width));
    atlas->drawText(painter, x, y, elided, fontIndex);
}

// Draws text in a skin font aligned in a rectangle; returns the rectangle the text took.
QRect drawInRect(QPainter* painter, const QRect& rect, int flags, const QString& text,
                 int fontIndex)
{
    const Font* font = SkinAtlas::instance()->font(fontIndex);
    if (!font)
        return QRect();
    painter->setFont(*font);
    painter->setPen(font->color());
    QRect taken;
    painter->drawText(rect, flags, text, &taken);
    return taken;
}

} // namespace

ChannelDelegate::ChannelDelegate(QObject* parent) : AbstractViewDelegate(parent) {}

void ChannelDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    AbstractViewDelegate::paint(painter, option, index);
    const int x = option.rect.left();
    const int y = option.rect.top();

    if (AbstractListView* view = listView()) {
        // An open hover panel on this row continues the hovered row's right corners.
        if (auto* panel = qobject_cast<HoverWidget*>(view->indexWidget(index)))
            panel->setCornerPictures(SkinPicture::HoveredRowTopRight,
                                     SkinPicture::HoveredRowBottomRight);
    }

    const cChannel* channel = Database::instance()->getChannel(index.data().toInt());
    if (!channel)
        return;

    // Without a logo image its place stays empty and the rest of the row is painted as usual.
    const QImage logo = ImageManager::instance()->getImage(channel->getLogoUrl(), false);
    if (!logo.isNull())
        painter->drawImage(x + 4, y + 4, logo);
    if (isPlaying(channel))
        drawPlayingMark(painter, option.rect);

    int offset = 0;
    if (group() == FilterManager::ChannelTop) {
        // drawPlacing changes font and pen and, for a new entry, sets a clip rectangle. Without
        // the restore the text lines below would be cut off at the badge's box.
        painter->save();
        drawPlacing(painter, channel, x, y);
        painter->restore();
        offset = TopTextOffset;
    }

    // The lines start at offset + 72 and end 3 pixels before the hover button: with the button at
    // 400 and an offset of 57, they run from 129 for 268 pixels to 397.
    const int width = hoverButtonLeft() - offset - 75;
    drawLine(painter, x + offset + 72, y + 15, channel->getGenreNames(), GenreFont, width);
    drawLine(painter, x + offset + 72, y + 36, channel->getPlainDisplayName(), NameFont, width);

    if (!channel->isUserDefined())
        drawStars(painter, starArea().top() + y, channel->getRatingSum(), channel->getRatingCount(),
                  index.row());
}

// The controller is held in a QPointer, so once it is destroyed it reads as null and no row counts
// as playing.
void ChannelDelegate::setPlayerControl(const PlayerControl* control)
{
    m_control = control;
}

bool ChannelDelegate::isPlaying(const cChannel* channel) const
{
    // 0 stands for no playing station. The player's id for a user's own station is raised by
    // kUserStationOffset, so own station 5 matches kUserStationOffset + 5 and is not confused with
    // catalogue station 5.
    const int playing = m_control ? m_control->playingChannelId() : 0;
    return playing != 0 &&
           playing == channel->getId() + (channel->isUserDefined() ? kUserStationOffset : 0);
}

void ChannelDelegate::drawPlayingMark(QPainter* painter, const QRect& row)
{
    // A bar along the row's left edge and a play triangle on the logo's corner.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromRgba(PlayingColour);
    painter->fillRect(QRect(row.left(), row.top() + 3, 4, row.height() - 6), colour);
    const QPointF corner(row.left() + 52, row.top() + 52);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawEllipse(corner, 11, 11);
    painter->setBrush(colour);
    // The coloured disc is 1.5 pixels smaller in radius than the white one beneath, which leaves a
    // white ring around it.
    painter->drawEllipse(corner, 9.5, 9.5);
    painter->setBrush(Qt::white);
    const QPointF triangle[] = {corner + QPointF(-3, -5), corner + QPointF(-3, 5),
                                corner + QPointF(5, 0)};
    painter->drawPolygon(triangle, 3);
    painter->restore();
}

void ChannelDelegate::drawPlacing(QPainter* painter, const cChannel* channel, int x, int y) const
{
    const int current = channel->getTopPlatzierung(genreGroup());
    const int previous = channel->getLastTopPlatzierung(genreGroup());
    SkinAtlas* atlas = SkinAtlas::instance();

    drawInRect(painter, QRect(QPoint(x + 70, y + 12), QPoint(x + 118, y + 35)), Qt::AlignCenter,
               QString::number(current), PlaceFont);

    // A previous place outside 1 to 100 counts as no place, and the row gets the badge for new
    // entries.
    if (previous >= 1 && previous <= 100) {
        if (previous == current) {
            atlas->draw(painter, x + 90, y + 51, SkinPicture::PlaceSameMark);
            return;
        }
        // A smaller place is better, so a rise is positive: from 7 to 4 gives "+3" with the up
        // mark, from 4 to 7 gives "-3" with the down mark, the minus coming from the number
        // itself.
        const int moved = previous - current;
        const QString text = moved > 0 ? QStringLiteral("+%1").arg(moved) : QString::number(moved);
        drawInRect(painter, QRect(QPoint(x + 90, y + 49), QPoint(x + 119, y + 69)),
                   Qt::AlignLeft | Qt::AlignVCenter, text, MoveFont);
        atlas->draw(painter, x + 80, y + 51,
                    moved > 0 ? SkinPicture::PlaceUpMark : SkinPicture::PlaceDownMark);
        return;
    }

    // New in the chart: the badge, its text on a white box, kept inside its place (a long
    // translation would cover the logo).
    const QRect box(QPoint(x + 71, y + 44), QPoint(x + 119, y + 67));
    // This clip is not undone here; the caller's save and restore around the call end it.
    painter->setClipRect(box);
    const QString badge = tr("TEXT_TOPS_NEU");
    // The first drawing is there to measure the text. The white box then covers it, so the text
    // has to be drawn again on top.
    const QRect taken = drawInRect(painter, box, Qt::AlignCenter, badge, NewFont);
    painter->fillRect(taken.adjusted(-2, 1, 2, -1), Qt::white);
    drawInRect(painter, box, Qt::AlignCenter, badge, NewFont);
}
