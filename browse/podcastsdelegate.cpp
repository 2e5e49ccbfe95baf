/*
 * Draws a podcast row with its episode lines and reports the geometry of those lines for hover
 * handling. Sizes come from the skin's RelatedRow picture and the viewport width; painting and hit
 * areas repeat the same sums, so a change to one has to be made in the other. Painting also has
 * side effects: it hands the podcast to the view for watching, loads missing episodes and records
 * where the last episode line ended.
 */
#include "podcastsdelegate.h"

#include "abstractlistview.h"
#include "database.h"
#include "imagemanager.h"
#include "podcast.h"
#include "podcastfolge.h"
#include "podcastsview.h"
#include "skinatlas.h"
#include "texthelpers.h"

#include <QDate>
#include <QFontMetrics>
#include <QPainter>

namespace
{
// The index data is the podcast's id, not a text to show.
cPodcast* podcastOf(const QModelIndex& index)
{
    return index.isValid() ? Database::instance()->getPodcast(index.data().toInt()) : nullptr;
}

// "yyyyMMdd" as "dd.MM.yyyy"; empty for anything else.
QString episodeDate(const QString& datum)
{
    const QDate date = QDate::fromString(datum, "yyyyMMdd");
    return date.isValid() ? date.toString("dd.MM.yyyy") : QString();
}

const Font* fontOf(int index)
{
    return SkinAtlas::instance()->font(index);
}

// Text in a skin font and its colour, aligned in a rectangle.
void drawInBox(QPainter* painter, const QRect& box, int flags, const QString& text, int fontIndex)
{
    const Font* font = fontOf(fontIndex);
    if (!font)
        return;
    // Saved and restored so that font and pen do not leak into whatever is drawn next.
    painter->save();
    painter->setFont(*font);
    painter->setPen(font->color());
    painter->drawText(box, flags, text);
    painter->restore();
}

int textWidth(int fontIndex, const QString& text)
{
    const Font* font = fontOf(fontIndex);
    return font ? QFontMetrics(*font).horizontalAdvance(text) : 0;
}

// A negative width counts as 0, since a narrow view can leave less room than the margins callers
// subtract. Without the font the text comes back uncut.
QString elided(int fontIndex, const QString& text, int width)
{
    const Font* font = fontOf(fontIndex);
    return font ? QFontMetrics(*font).elidedText(text, Qt::ElideRight, qMax(0, width)) : text;
}
} // namespace

PodcastsDelegate::PodcastsDelegate(QObject* parent) : AbstractViewDelegate(parent) {}

// A podcast that findPodcast() does not return counts as having episodes, so a line is kept for
// it. Only a known podcast with a count of 0 has none.
bool PodcastsDelegate::hasRelated(const QModelIndex& index) const
{
    if (!index.isValid())
        return false;
    cPodcast* podcast = Database::instance()->findPodcast(index.data().toInt());
    return !podcast || podcast->getFolgenCount() != 0;
}

// A collapsed podcast reports one line even when it has no episodes, so callers ask hasRelated()
// first, as relatedArea() and smallHoverWidgetRects() do.
int PodcastsDelegate::visibleRelatedCount(const QModelIndex& index) const
{
    if (!index.isValid())
        return 1;
    cPodcast* podcast = Database::instance()->findPodcast(index.data().toInt());
    if (podcast && podcast->isExpanded())
        return podcast->getFolgenCount();
    return 1;
}

// Ignores whether the row is expanded. A podcast whose status is not 1 reports 2, whatever its
// episode count.
int PodcastsDelegate::relatedCount(const QModelIndex& index) const
{
    cPodcast* podcast = podcastOf(index);
    if (!podcast)
        return 0;
    return podcast->getPodcastStatus() == 1 ? podcast->getFolgenCount() : 2;
}

// A fifth of the RelatedRow picture is the width of one button, as in paintEpisode(). With a
// viewport of 500 and a picture of 200 the button starts at 500 - 40 - 4 = 456.
int PodcastsDelegate::episodeButtonLeft() const
{
    return viewportWidth(rowWidth()) - SkinAtlas::instance()->width(SkinPicture::RelatedRow) / 5 -
           4;
}

int PodcastsDelegate::relatedArea(const QModelIndex& index, QRect& area) const
{
    const int lines = hasRelated(index) ? visibleRelatedCount(index) : 0;
    const int height = SkinAtlas::instance()->height(SkinPicture::RelatedRow);
    // A QRect made from two points includes both corners, hence the - 1. Three lines of height 20
    // reach from 69 to 128, which is 60 pixels; with no lines the bottom is 68 and the area is
    // empty.
    area = QRect(QPoint(episodeButtonLeft(), EpisodeTop),
                 QPoint(viewportWidth(rowWidth()) - 5, lines * height + EpisodeTop - 1));
    return lines;
}

QList<QRect> PodcastsDelegate::smallHoverWidgetRects(const QModelIndex& index) const
{
    QList<QRect> lines;
    if (!hasRelated(index))
        return lines;
    const int height = SkinAtlas::instance()->height(SkinPicture::RelatedRow);
    const int right = viewportWidth(rowWidth()) - 5;
    // Neighbouring lines touch without overlapping: with height 20 the first covers 69 to 88 and
    // the second 89 to 108.
    for (int i = 0; i < visibleRelatedCount(index); ++i)
        lines.append(QRect(QPoint(episodeButtonLeft(), EpisodeTop + i * height),
                           QPoint(right, EpisodeTop + (i + 1) * height - 1)));
    return lines;
}

void PodcastsDelegate::paintBadge(QPainter* painter, const QRect& box) const
{
    const Font* font = fontOf(BadgeFont);
    if (!font)
        return;
    const QString text = tr("TEXT_TOPS_NEU");
    painter->save();
    painter->setFont(*font);
    // The filled band follows the measured text, not the box: two pixels wider on each side and
    // one pixel less at top and bottom.
    const QRect bounds = painter->boundingRect(box, Qt::AlignCenter, text).adjusted(-2, 1, 2, -1);
    painter->fillRect(bounds, font->color());
    painter->setPen(Qt::white);
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
}

bool PodcastsDelegate::paintEpisode(QPainter* painter, int x, int top,
                                    const cPodcastFolge* folge) const
{
    SkinAtlas* atlas = SkinAtlas::instance();
    const int width = viewportWidth(rowWidth());
    const int buttonWidth = atlas->width(SkinPicture::RelatedRow) / 5;
    const int height = atlas->height(SkinPicture::RelatedRow);
    const AbstractListView* view = listView();
    // Hover is judged from the view's last mouse position at paint time, so the highlight changes
    // only when the row is painted again.
    const bool hovered = view && QRect(0, top, width, height).contains(view->lastMousePosition());
    if (hovered)
        painter->fillRect(QRect(QPoint(1, top), QPoint(width - buttonWidth - 4, top + height - 3)),
                          QColor(HoverBand));
    atlas->drawFrame(painter, width - buttonWidth - 4, top, SkinPicture::RelatedRow,
                     hovered ? 1 : 0);

    const QString date = episodeDate(folge->getDatum());
    // Stays 0 without a readable date, which gives that room to the title.
    int dateWidth = 0;
    if (!date.isEmpty()) {
        dateWidth = textWidth(EpisodeDateFont, date);
        drawInBox(painter, QRect(width - dateWidth - buttonWidth - 10, top, dateWidth + 1, height),
                  Qt::AlignLeft | Qt::AlignVCenter, date, EpisodeDateFont);
    }
    // The rectangle reaches past the date, so only the eliding keeps the title clear of it. With
    // hoverButtonLeft() at 400 and a date 60 wide, the title gets 400 - 60 - 85 = 255 pixels.
    drawInBox(painter, QRect(x + 72, top, width, height), Qt::AlignLeft | Qt::AlignVCenter,
              elided(EpisodeTitleFont, folge->getTitel(), hoverButtonLeft() - dateWidth - 85),
              EpisodeTitleFont);

    const int iconTop = top + (height - atlas->height(SkinPicture::DownloadState)) / 2;
    // A running or failed download shows its state instead of the badge; only an idle episode not
    // yet heard returns true.
    switch (folge->getDownloadState()) {
    case cPodcastFolge::Running:
        atlas->drawFrame(painter, x + 10, iconTop, SkinPicture::DownloadState, 0);
        drawInBox(painter,
                  QRect(x + atlas->width(SkinPicture::DownloadState) / 5 + 18, top, 35, height),
                  Qt::AlignCenter, folge->getProgressText(), EpisodeDateFont);
        return false;
    case cPodcastFolge::Failed:
        atlas->drawFrame(painter, x + 10, iconTop, SkinPicture::DownloadState, 1);
        return false;
    case cPodcastFolge::Idle:
        if (folge->getSchonGehoert())
            return false;
        paintBadge(painter, QRect(QPoint(x + 29, top), QPoint(x + 77, top + 23)));
        return true;
    default:
        return false;
    }
}

void PodcastsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    AbstractViewDelegate::paint(painter, option, index);
    cPodcast* podcast = podcastOf(index);
    if (!podcast)
        return;
    // The cast gives null in other kinds of view, which then paint the row without watching the
    // podcast.
    if (auto* view = qobject_cast<PodcastsView*>(listView()))
        view->watchPodcast(podcast);
    // Has to precede the episode counts and the list used below.
    podcast->loadFolgenIfNeeded();
    const int x = option.rect.left();
    const int y = option.rect.top();
    const int width = viewportWidth(rowWidth());
    const int textRight = hoverButtonLeft() - 85;

    const QImage logo = ImageManager::instance()->getImage(podcast->getLogo(), true);
    if (!logo.isNull())
        painter->drawImage(x + 4, y + 4, logo);

    SkinAtlas* atlas = SkinAtlas::instance();
    QString genres = podcast->getGenreNames();
    if (genres.isEmpty())
        genres = tr("TEXT_GENRE_UNBEKANNT");
    atlas->drawText(painter, x + 72, y + 15, elided(GenreFont, genres, textRight), GenreFont);
    const QString created = dateString(podcast->getCreationTime());
    atlas->drawText(painter, x + width - textWidth(GenreFont, created) - hoverButtonWidth() - 10,
                    y + 60, created, GenreFont);
    atlas->drawText(painter, x + 72, y + 36,
                    elided(TitleFont, podcast->getTitel(), textRight), TitleFont);
    // Only ids up to kOwnIdBase get stars; this also decides where the row's badge goes.
    const bool catalogue = podcast->getId() <= cPodcast::kOwnIdBase;
    // The record keeps the number of votes in ratingsum and their total in ratingcount.
    if (catalogue)
        drawStars(painter, y + starArea().top(), podcast->getRatingSum(), podcast->getRatingCount(),
                  index.row());

    const QList<cPodcastFolge*> folgen = podcast->getFolgen();
    // The smaller number bounds the loop, so at() stays in range when the count is ahead of the
    // list: a count of 10 with 4 entries paints at most 4.
    const int count = qMin(podcast->getFolgenCount(), int(folgen.size()));
    const int shown = podcast->isExpanded() ? count : qMin(count, 1);
    const int height = atlas->height(SkinPicture::RelatedRow);
    int top = y + EpisodeTop;
    bool badge = false;
    for (int i = 0; i < shown; ++i) {
        // The call has to stand left of the ||. The other way round, the first badge would stop
        // all later episodes from being painted.
        badge = paintEpisode(painter, x, top, folgen.at(i)) || badge;
        top += height;
    }
    // A collapsed row paints one episode at most, so the podcast is also asked about unheard
    // episodes that are not drawn.
    if (badge || podcast->hasUnheardEpisodes()) {
        // Beside the stars: skins with a wider star strip push the badge to their right.
        const int left = catalogue ? qMax(x + 67, x + starArea().right() + 5 - 60) : x;
        // With x at 0 and the stars ending at 80, left is max(67, 25) = 67 and the badge starts at
        // 127. Stars ending at 150 give max(67, 95) = 95 and a start at 155, five pixels beyond
        // them.
        paintBadge(painter, QRect(QPoint(left + 60, y + 42), QPoint(left + 108, y + 65)));
    }
    // One pixel below the last line, or the top of the episode area when none was painted. Each
    // row painted overwrites the value of the one before.
    m_lastEpisodeBottom = top;
}
