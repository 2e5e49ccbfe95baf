/*
 * Builds one clickable row for a podcast and one per episode, and puts a feed fetch before the
 * opening when too few episodes are known. openMe() hands over to the base class when no fetch is
 * due; otherwise the podcast's success and failure signals both lead to updatePodcast(), which
 * refills the rows and calls openMe() again.
 */
#include "podcastseqwidget.h"

#include "podcast.h"
#include "podcastfetch.h"
#include "podcastfolge.h"
#include "seqzeile.h"

#include <QDate>

PodcastSeqWidget::PodcastSeqWidget() : SeqWidget(nullptr) {}

cPodcast* PodcastSeqWidget::podcast() const
{
    return m_podcast;
}

void PodcastSeqWidget::addRow(int id, const QString& title, const QString& date, bool enabled)
{
    auto* row = new SeqZeile;
    row->setMinimumWidth(width() - 20);
    row->setMaximumWidth(width());
    row->setText(title, date);
    row->setEnabled(enabled);
    row->setId(id);
    connect(row, &SeqZeile::clicked, this, &SeqWidget::slotSetId);
    addWidget(row);
}

void PodcastSeqWidget::setPodcast(cPodcast* podcast, int index)
{
    m_podcast = podcast;
    clear();
    if (!podcast)
        return;
    podcast->loadFolgenIfNeeded();
    addRow(0, podcast->getTitel().trimmed(), QString(), index != 0);
    const QList<cPodcastFolge*> folgen = podcast->getFolgen();
    // Row ids are one higher than list positions because 0 is the podcast: with index 2,
    // folgen.at(1) gets the disabled row.
    for (int i = 1; i <= folgen.size(); ++i) {
        const QDate date = QDate::fromString(folgen.at(i - 1)->getDatum(), "yyyyMMdd");
        addRow(i, folgen.at(i - 1)->getTitel(),
               date.isValid() ? date.toString("dd.MM.yyyy") : QString(), i != index);
    }
    addWidget(nullptr);
}

void PodcastSeqWidget::openMe()
{
    cPodcast* podcast = m_podcast;
    if (podcast && podcast->getPodcastStatus() == 0 && !podcast->isExpanded() &&
        podcast->getFolgenCount() < 2 && !podcast->isFetchRequested()) {
        connect(podcast, &cPodcast::podcastsInserted, this, &PodcastSeqWidget::updatePodcast,
                Qt::UniqueConnection);
        connect(podcast, &cPodcast::podcastsFaild, this, &PodcastSeqWidget::updatePodcast,
                Qt::UniqueConnection);
        // Flagged before the fetch: the openMe() made by updatePodcast() then opens the list, even
        // after a failure, instead of fetching again.
        podcast->setFetchRequested();
        fetchPodcastWithPopup(podcast, window());
        return;
    }
    SeqWidget::openMe();
}

void PodcastSeqWidget::updatePodcast()
{
    setPodcast(m_podcast, 0);
    openMe();
}
