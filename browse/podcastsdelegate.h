#pragma once

#include "abstractviewdelegate.h"

class cPodcast;
class cPodcastFolge;

// The painter of podcast rows: logo, genres, creation date, title and stars, and below them
// the podcast's episodes (the newest, or all while the row is expanded) with their date,
// download state or progress and the "new" badge.
class PodcastsDelegate : public AbstractViewDelegate
{
    Q_OBJECT
public:
    enum FontIndex {
        GenreFont = 19,
        TitleFont = 20,
        EpisodeTitleFont = 22,
        EpisodeDateFont = 23,
        BadgeFont = 25
    };
    static constexpr int EpisodeTop = 69;
    // Fill of the episode row under the mouse.
    static constexpr QRgb HoverBand = 0xf6e097;

    explicit PodcastsDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    QList<QRect> smallHoverWidgetRects(const QModelIndex& index) const override;
    int relatedArea(const QModelIndex& index, QRect& area) const override;
    int visibleRelatedCount(const QModelIndex& index) const override;
    int relatedCount(const QModelIndex& index) const override;
    bool hasRelated(const QModelIndex& index) const override;

    // The bottom of the last episode row painted.
    int lastEpisodeBottom() const { return m_lastEpisodeBottom; }

private:
    // Paints one episode row at top; true when it shows the "new" badge.
    bool paintEpisode(QPainter* painter, int x, int top, const cPodcastFolge* folge) const;
    // The "new" badge centred in box.
    void paintBadge(QPainter* painter, const QRect& box) const;
    int episodeButtonLeft() const;

    mutable int m_lastEpisodeBottom = 0;
};
