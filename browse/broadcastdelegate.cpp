/*
 * Paints a broadcast row in two parts: a fixed upper part with picture, texts and status marks,
 * and below it the lines of its related broadcasts. The index carries the broadcast's id as its
 * display data and the related ids as a list under Qt::UserRole; both are resolved through the
 * database while painting. The geometry methods answer with the same offsets and the same expanded
 * state that paint() uses, so hover widgets land on the painted lines. A change to one side needs
 * the same change on the other. Their coordinates count from the row's top left, whereas paint()
 * adds the row's position.
 */
#include "broadcastdelegate.h"

#include "abstractlistview.h"
#include "broadcasthoverwidget.h"
#include "channel.h"
#include "database.h"
#include "font.h"
#include "hoverwidget.h"
#include "imagemanager.h"
#include "sendung.h"
#include "skinatlas.h"
#include "texthelpers.h"

#include <QCursor>
#include <QFontMetrics>
#include <QPainter>

namespace
{

// Distance from the top of a row to its first related line; the status marks of the upper part end
// at this height too.
constexpr int kRelatedTop = 69;
const QColor kHoveredBand("#f6e097");

// The wish-list hits and programme tips show no series.
bool withoutRelated(FilterManager::Group group)
{
    return group == FilterManager::BroadcastWishList || group == FilterManager::BroadcastProgramTip;
}

// Sets the described weight on the atlas's font again, then returns a copy fitted to the painter's
// device, so that measuring and drawing in this code use the same metrics. Without an atlas font
// the painter's current one serves.
QFont paintFont(QPainter* painter, int fontIndex)
{
    Font* font = SkinAtlas::instance()->font(fontIndex);
    if (!font)
        return painter->font();
    font->setWeight(static_cast<QFont::Weight>(font->description().weight));
    return QFont(*font, painter->device());
}

QColor fontColor(int fontIndex)
{
    const Font* font = SkinAtlas::instance()->font(fontIndex);
    return font ? font->color() : QColor(Qt::black);
}

QString elided(QPainter* painter, const QString& text, int fontIndex, int width)
{
    // Callers subtract margins and date widths from the row's width, which can go below zero in a
    // narrow view; the limit turns that into 0.
    return QFontMetrics(paintFont(painter, fontIndex))
        .elidedText(text, Qt::ElideRight, qMax(0, width));
}

void drawInRect(QPainter* painter, const QRect& rect, int flags, const QString& text, int fontIndex,
                const QColor& color)
{
    // Font and pen are restored afterwards, so that a caller can go on painting with its own.
    painter->save();
    painter->setFont(paintFont(painter, fontIndex));
    painter->setPen(color);
    painter->drawText(rect, flags, text);
    painter->restore();
}

// The box of the "new" text laid out centred in box.
QRect badgeTextBounds(QPainter* painter, const QRect& box)
{
    // The result carries a position as well as a size: related lines use both, while the upper
    // part takes just the size.
    return QFontMetrics(paintFont(painter, BroadcastDelegate::BadgeFont))
        .boundingRect(box, Qt::AlignCenter, BroadcastDelegate::tr("TEXT_TOPS_NEU"));
}

// The "new" badge: filled with the badge font's colour, the text centred in white.
void drawBadge(QPainter* painter, const QRect& badge)
{
    painter->fillRect(badge, fontColor(BroadcastDelegate::BadgeFont));
    drawInRect(painter, badge, Qt::AlignCenter, BroadcastDelegate::tr("TEXT_TOPS_NEU"),
               BroadcastDelegate::BadgeFont, Qt::white);
}

// 5025 seconds give " (01:23:45)". The hours are not wrapped into days, so 90000 seconds give "
// (25:00:00)".
QString durationText(int seconds)
{
    return QString(" (%1:%2:%3)")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString partText(const cSendung& broadcast)
{
    // A part number of 0 is shown as part 1.
    const int part = broadcast.getVorschauAktuellerTeil();
    return BroadcastDelegate::tr("TEXT_DETAILS_CONTENT_FOLGE")
        .arg(part == 0 ? 1 : part)
        .arg(broadcast.getVorschauAnzahlTeile());
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

BroadcastDelegate::BroadcastDelegate(QObject* parent) : AbstractViewDelegate(parent) {}

// A fifth of the picture's width is the width of one button. In a 600 pixel viewport with a 200
// pixel picture the button starts at 600 - 40 - 4 = 556, the same value drawRelatedRows() computes
// for painting.
int BroadcastDelegate::relatedLeft() const
{
    return viewportWidth(rowWidth()) - SkinAtlas::instance()->width(SkinPicture::RelatedRow) / 5 -
           4;
}

int BroadcastDelegate::relatedLineHeight() const
{
    return SkinAtlas::instance()->height(SkinPicture::RelatedRow);
}

bool BroadcastDelegate::hasRelated(const QModelIndex& index) const
{
    return !withoutRelated(group()) && relatedCount(index) > 0;
}

// Counts the ids of the index without loading their broadcasts and without looking at the group;
// hasRelated() adds the group's rule.
int BroadcastDelegate::relatedCount(const QModelIndex& index) const
{
    return int(index.data(Qt::UserRole).toList().size());
}

// Nothing for an invalid index or a broadcast that cannot be loaded. Otherwise the whole count
// when expanded and at most one line when collapsed, as is the case without a view. The group is
// not checked here, so callers ask hasRelated() first.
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
    // The corner points of a QRect are inclusive, hence 68 and not 69 at the bottom. Two lines of
    // 24 pixels reach from 69 to 116; no lines give a bottom of 68 and so a rectangle of height 0.
    area = QRect(QPoint(relatedLeft(), kRelatedTop),
                 QPoint(viewportWidth(rowWidth()) - 5, lines * relatedLineHeight() + 68));
    return lines;
}

QList<QRect> BroadcastDelegate::smallHoverWidgetRects(const QModelIndex& index) const
{
    QList<QRect> lines;
    if (!hasRelated(index))
        return lines;
    // Lines follow each other without a gap: at a height of 24 the first covers 69 to 92 and the
    // second 93 to 116. The right edge at viewport width - 5 makes a rectangle exactly one button
    // wide.
    const int height = relatedLineHeight();
    const int right = viewportWidth(rowWidth()) - 5;
    for (int i = 0; i < visibleRelatedCount(index); ++i)
        lines.append(QRect(QPoint(relatedLeft(), kRelatedTop + i * height),
                           QPoint(right, kRelatedTop + (i + 1) * height - 1)));
    return lines;
}

QList<cSendung*> BroadcastDelegate::relatedBroadcasts(const QModelIndex& index) const
{
    QList<cSendung*> related;
    if (withoutRelated(group()))
        return related;
    // Ids that the database cannot resolve are skipped, so callers get no null pointers.
    for (const QVariant& id : index.data(Qt::UserRole).toList()) {
        if (cSendung* broadcast = Database::instance()->getSendung(id.toInt()))
            related.append(broadcast);
    }
    return related;
}

QString BroadcastDelegate::genreLine(const cSendung& broadcast)
{
    // Two kinds of line. With a programme-service id the channel title is added if there is a
    // preview title, and an empty genre is passed on as it is; paint() puts the text for an
    // unknown genre in place of an empty line.
    const cChannel* channel = Database::instance()->getChannel(broadcast.getChannelId());
    QString line = broadcast.getPlainGenreName();
    if (broadcast.getSendungId() != 0) {
        if (channel && !broadcast.getPlainVorschauTitel().isEmpty())
            line += " | " + broadcast.getPlainChannelTitle(channel);
        return line;
    }
    if (line.isEmpty())
        line = tr("TEXT_GENRE_UNBEKANNT");
    const QString station = channel ? channel->getPlainDisplayName() : QString();
    // The station is left out when the broadcast's name already contains it. An empty display name
    // counts as contained as well, so no dangling separator appears.
    if (channel && !broadcast.getPlainSendungName().contains(station))
        line += " | " + station;
    return line;
}

QString BroadcastDelegate::dateText(const cSendung& broadcast, bool compact)
{
    // An unreadable start gives an empty text, whatever the duration. A broadcast from 23:30 with
    // 5400 seconds ends in " - 01:00", without a hint at the next day; with no duration and no
    // recording the start stands alone.
    const QDateTime start = dateTimeFromString(broadcast.getDatum());
    if (!start.isValid())
        return QString();
    QString text = start.toString(compact ? QStringLiteral("dd.MM.yy | HH:mm")
                                          : QStringLiteral("dd.MM.yyyy | HH:mm"));
    if (broadcast.getStatus() == 2)
        text += durationText(broadcast.getDauer());
    else if (broadcast.getDauer() > 0)
        text += " - " + start.addSecs(broadcast.getDauer()).toString(QStringLiteral("HH:mm"));
    return text;
}

QString BroadcastDelegate::titleText(cSendung& broadcast, bool related) const
{
    QString title;
    // A row without related lines is named by itself, in the programme-tip group by its headline
    // if it has one. A row with related lines is named for the group: a series by its display
    // title, any other group by the channel title, or by the quoted name if the channel is
    // unknown.
    if (!related) {
        if (group() == FilterManager::BroadcastProgramTip)
            title = broadcast.getPlainVorschauHeadline();
        if (title.isEmpty())
            title = broadcast.getPlainDisplayTitle();
    } else if (broadcast.loadGroupInfo() == cSendung::SeriesGroup) {
        title = broadcast.getPlainDisplayTitle();
    } else if (const cChannel* channel =
                   Database::instance()->getChannel(broadcast.getChannelId())) {
        title = broadcast.getPlainChannelTitle(channel);
    } else {
        title = quoted(broadcast.getPlainSendungName());
    }
    // Being recorded: its start, unless the title ends with it (an instant recording's name).
    const QString start = timeStringUhr(broadcast.getDatum());
    if (broadcast.getStatus() == 3 && !title.endsWith(start))
        title += ' ' + start;
    return title;
}

QString BroadcastDelegate::relatedTitle(cSendung& broadcast)
{
    // Inside a series the row above already shows the common title, so the line names the part.
    if (broadcast.loadGroupInfo() == cSendung::SeriesGroup)
        return partText(broadcast);
    return broadcast.getPlainDisplayTitle();
}

// Compact: left-aligned, vertically centred in the related row that ends at right. Otherwise
// with its baseline at (right - width, top).
int BroadcastDelegate::drawDate(QPainter* painter, const cSendung& broadcast, int fontIndex,
                                int right, int top, bool compact) const
{
    const QString text = dateText(broadcast, compact);
    // Measured with the same font that draws it, so the text ends at right. The width is returned
    // because drawRelatedRows() shortens the title by it.
    const int width = QFontMetrics(paintFont(painter, fontIndex)).horizontalAdvance(text);
    if (compact) {
        // The rectangle is much wider than the text: its left edge places the text and its height
        // centres it, so the right edge cannot cut anything off.
        drawInRect(painter,
                   QRect(right - width, top, viewportWidth(rowWidth()), relatedLineHeight()),
                   Qt::AlignLeft | Qt::AlignVCenter, text, fontIndex, fontColor(fontIndex));
    } else {
        SkinAtlas::instance()->drawText(painter, right - width, top, text, fontIndex);
    }
    return width;
}

void BroadcastDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    // The base class paints first, so that pictures and texts lie on top of what it draws.
    AbstractViewDelegate::paint(painter, option, index);
    cSendung* broadcast = Database::instance()->getSendung(index.data().toInt());
    if (!broadcast)
        return;
    SkinAtlas* atlas = SkinAtlas::instance();
    const int x = option.rect.left();
    const int y = option.rect.top();
    // Text keeps clear of a button's width at the right. For a 600 pixel row at x = 0 and a 40
    // pixel button the text ends at 599 - 40 - 4 = 555, which leaves 555 - 72 = 483 pixels beside
    // the picture.
    const int starWidth = atlas->width(SkinPicture::RowHoverButton) / 5;
    const int textRight = option.rect.right() - starWidth - 4;
    const int textWidth = textRight - x - 72;
    const QList<cSendung*> related = relatedBroadcasts(index);

    if (AbstractListView* view = listView()) {
        // An open hover panel on this row continues the hovered row's right corners.
        QWidget* panel = view->indexWidget(index);
        // The cast also yields null when the row has no panel. With related lines below, the upper
        // part is not the end of the row, so the panel gets 0 for its lower corner picture.
        auto* hover = qobject_cast<HoverWidget*>(panel);
        if (hover && !qobject_cast<BroadcastSmallHoverWidget*>(panel))
            hover->setCornerPictures(SkinPicture::HoveredRowTopRight,
                                     related.isEmpty() ? SkinPicture::HoveredRowBottomRight : 0);
    }

    // The group is loaded just for rows with related lines. A group that is not a series mixes
    // broadcasts, so it shows the default logo instead of the logo of one of them.
    const bool series = !related.isEmpty() && broadcast->loadGroupInfo() == cSendung::SeriesGroup;
    const QString logo =
        related.isEmpty() || series ? broadcast->getLogoUrl() : broadcast->getLogoDefault();
    const QImage picture = ImageManager::instance()->getImage(logo, false);
    if (!picture.isNull())
        painter->drawImage(x + 4, y + 4, picture);

    // With related lines the title can name the station, so the genre stands alone here.
    QString line =
        elided(painter, related.isEmpty() ? genreLine(*broadcast) : broadcast->getPlainGenreName(),
               GenreFont, textWidth);
    if (line.isEmpty())
        line = elided(painter, tr("TEXT_GENRE_UNBEKANNT"), GenreFont, textWidth);
    atlas->drawText(painter, x + 72, y + 15, line, GenreFont);
    if (related.isEmpty())
        drawDate(painter, *broadcast, GenreFont, x + viewportWidth(rowWidth()) - starWidth - 5,
                 y + 60, false);

    atlas->drawText(
        painter, x + 72, y + 36,
        elided(painter, titleText(*broadcast, !related.isEmpty()), TitleFont, textWidth),
        TitleFont);

    drawStatus(painter, *broadcast, related, x, y);
    if (related.isEmpty())
        return;
    // The same choice as in visibleRelatedCount(): the full list when expanded, otherwise the
    // first entry.
    const AbstractListView* view = listView();
    const bool all = view && view->isExpanded(index);
    drawRelatedRows(painter, all ? related : related.mid(0, 1), x, y, textRight);
}

void BroadcastDelegate::drawStatus(QPainter* painter, cSendung& broadcast,
                                   const QList<cSendung*>& related, int x, int y) const
{
    // A row with related lines sums up their states; without them it speaks for itself.
    const QList<cSendung*> considered = related.isEmpty() ? QList<cSendung*>{&broadcast} : related;
    bool recording = false;
    bool planned = false;
    bool recorded = false;
    bool overlapping = false;
    bool isProtected = false;
    bool unheard = false;
    bool metRecorded = false;
    for (cSendung* item : considered) {
        const int status = item->getStatus();
        recording = recording || status == 3;
        planned = planned || status == 1;
        recorded = recorded || status == 2;
        // Only a planned or running recording can be overlapped by another.
        if ((status == 1 || status == 3) && !overlapping)
            overlapping = item->hasOverlappingRecording();
        isProtected = isProtected || item->getGeschuetzt() == 1;
        metRecorded = metRecorded || status == 2;
        unheard = unheard || (metRecorded && item->getSchonGehoert() == 0);
    }
    // Shutdown is read from the row's own broadcast, and it counts as long as something is planned
    // or running.
    const bool shutdown = (recording || planned) && broadcast.shutdownAfterRecording();

    SkinAtlas* atlas = SkinAtlas::instance();
    // Painting is const, but setStartRect() is not; the cast lets the painter record where the
    // overlap mark is.
    auto* self = const_cast<BroadcastDelegate*>(this);
    const int bottom = y + 67;
    int picture = -1;
    // One mark at most, in this order: running, planned or overlapping, programme entry. A group
    // with a recorded and a planned broadcast gets the planned mark; one with recorded broadcasts
    // alone gets none.
    if (recording) {
        picture = SkinPicture::RecordingRowMark;
    } else if (planned) {
        picture = overlapping ? SkinPicture::OverlapRowMark : SkinPicture::PlannedRowMark;
        if (overlapping)
            self->setStartRect(x + 66, y + 69, atlas->width(SkinPicture::OverlapRowMark),
                               atlas->height(SkinPicture::OverlapRowMark));
        else
            self->setStartRect(0, 0, 0, 0);
    } else if (!recorded) {
        picture = SkinPicture::ProgrammeRowMark;
    }
    // Running left edge for the icons after the mark. A mark 14 pixels wide moves it to x + 85,
    // which leaves 5 pixels between them; each icon drawn next, up to the badge, moves it on by
    // its width and a gap.
    int left = x + 71;
    if (picture >= 0) {
        // The mark's lower edge lies at y + 69, where the related lines begin, whatever its
        // height.
        atlas->draw(painter, x + 66, bottom + 2 - atlas->height(picture), picture);
        left = x + 71 + atlas->width(picture);
    }
    if (shutdown) {
        atlas->draw(painter, left, bottom - atlas->height(SkinPicture::ShutdownIcon) - 5,
                    SkinPicture::ShutdownIcon);
        left += atlas->width(SkinPicture::ShutdownIcon) + 5;
    }
    if (recorded && unheard) {
        // Here just the text's size matters. A text of 30 by 14 pixels gives a badge 35 pixels
        // wide from y + 48 to y + 61, and the next icon starts 6 pixels after it.
        const QSize text =
            badgeTextBounds(painter, QRect(QPoint(left, y + 43), QPoint(left + 39, y + 66))).size();
        drawBadge(painter, QRect(QPoint(left, y + 62 - text.height()),
                                 QPoint(left + text.width() + 4, y + 61)));
        left += text.width() + 5 + 6;
    }
    if (isProtected)
        atlas->draw(painter, left, bottom - atlas->height(SkinPicture::ProtectedIcon) - 5,
                    SkinPicture::ProtectedIcon);
}

void BroadcastDelegate::drawRelatedRows(QPainter* painter, const QList<cSendung*>& rows, int x,
                                        int y, int textRight) const
{
    SkinAtlas* atlas = SkinAtlas::instance();
    const AbstractListView* view = listView();
    const int width = viewportWidth(rowWidth());
    const int buttonWidth = atlas->width(SkinPicture::RelatedRow) / 5;
    const int height = relatedLineHeight();
    const int buttonLeft = width - buttonWidth - 4;
    // Painting receives no mouse position, so the cursor is compared in screen coordinates with
    // each line and, inside it, with the button.
    const QPoint cursor = QCursor::pos();
    int top = y + kRelatedTop;
    for (cSendung* row : rows) {
        bool hovered = false;
        if (view) {
            const QPoint band = view->viewport()->mapToGlobal(QPoint(0, top));
            if (QRect(band, QSize(width, height)).contains(cursor)) {
                // The band stops at the button and leaves the last two pixel rows of the line
                // free.
                painter->fillRect(QRect(QPoint(1, top), QPoint(buttonLeft, top + height - 3)),
                                  kHoveredBand);
                const QPoint button = view->viewport()->mapToGlobal(QPoint(buttonLeft, top));
                hovered = QRect(button, QSize(buttonWidth, height)).contains(cursor);
            }
        }
        atlas->drawFrame(painter, buttonLeft, top, SkinPicture::RelatedRow, hovered ? 1 : 0);

        // Status icons grow leftwards from this edge, so the title's left edge stays the same for
        // every state.
        int right = x + 66;
        const int bottom = top + 26;
        const int status = row->getStatus();
        if (status == 1 || status == 3) {
            // A running recording wins over an overlap, and the overlap is looked up just for
            // planned ones.
            const int picture = status == 3                      ? SkinPicture::RecordingRowMark
                                : row->hasOverlappingRecording() ? SkinPicture::OverlapRowMark
                                                                 : SkinPicture::PlannedRowMark;
            atlas->draw(painter, right - atlas->width(picture), bottom - atlas->height(picture),
                        picture);
            if (row->shutdownAfterRecording())
                atlas->draw(painter,
                            right - atlas->width(picture) -
                                atlas->width(SkinPicture::ShutdownIcon) - 5,
                            bottom - atlas->height(SkinPicture::ShutdownIcon) - 5,
                            SkinPicture::ShutdownIcon);
        } else if (status == 2) {
            if (row->getGeschuetzt() == 1) {
                atlas->draw(painter, right - atlas->width(SkinPicture::ProtectedIcon),
                            bottom - atlas->height(SkinPicture::ProtectedIcon) - 5,
                            SkinPicture::ProtectedIcon);
                // Makes room for the badge to the left of the protected icon.
                right -= atlas->width(SkinPicture::ProtectedIcon) + 5;
            }
            // The text is centred in a box 49 by 24 pixels and its bounds become the badge: two
            // pixels wider at either side, one lower at top and bottom. A 30 by 14 text gives 34
            // by 12.
            if (row->getSchonGehoert() == 0)
                drawBadge(painter, badgeTextBounds(painter, QRect(QPoint(right - 44, top),
                                                                  QPoint(right + 4, top + 23)))
                                       .adjusted(-2, 1, 2, -1));
        }

        const int dateWidth =
            drawDate(painter, *row, RelatedDateFont, width - buttonWidth - 10, top, true);
        // The date, the button and the indent come off the title's space: 555 - 110 - 71 - 40
        // leaves 334 pixels for a 110 pixel date in the row reckoned in paint().
        const QString title = elided(painter, relatedTitle(*row), RelatedTitleFont,
                                     textRight - dateWidth - (x + 71) - buttonWidth);
        drawInRect(painter, QRect(x + 71, top, width, height), Qt::AlignLeft | Qt::AlignVCenter,
                   title, RelatedTitleFont, fontColor(RelatedTitleFont));
        top += height;
    }
    // One past the last painted line, in the painter's coordinates: a row at 100 with two lines of
    // 24 gives 217. Rows without related lines leave the value of an earlier row.
    m_relatedBottom = top;
}
