#include "podcastsdelegate.h"

#include "database.h"
#include "imagemanager.h"
#include "podcast.h"
#include "skinatlas.h"
#include "texthelpers.h"

#include <QFontMetrics>
#include <QPainter>

PodcastsDelegate::PodcastsDelegate(QObject* parent) : AbstractViewDelegate(parent) {}

void PodcastsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    AbstractViewDelegate::paint(painter, option, index);
    cPodcast* podcast = Database::instance()->getPodcast(index.data().toInt());
    if (!podcast)
        return;
    const int x = option.rect.left();
    const int y = option.rect.top();

    const QImage logo = ImageManager::instance()->getImage(podcast->getLogo(), true);
    if (!logo.isNull())
        painter->drawImage(x + 4, y + 4, logo);

    SkinAtlas* atlas = SkinAtlas::instance();
    const int width = qMax(0, hoverButtonLeft() - 75);
    const auto line = [&](int baseline, const QString& text, int fontIndex) {
        if (const Font* font = atlas->font(fontIndex))
            atlas->drawText(painter, x + 72, y + baseline,
                            QFontMetrics(*font).elidedText(text, Qt::ElideRight, width), fontIndex);
    };
    line(15, podcast->getGenreNames(), GenreFont);
    line(36, htmlToPlainText(podcast->getTitel()), TitleFont);
    drawStars(painter, starArea().top() + y, podcast->getRatingCount(), podcast->getRatingSum(),
              index.row());
}
