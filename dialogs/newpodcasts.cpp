#include "newpodcasts.h"

#include "browsedialogs.h"
#include "database.h"
#include "filtermanager.h"
#include "lineedit.h"
#include "podcast.h"

#include <QGridLayout>

NewPodcasts::NewPodcasts(int podcastId, QWidget* host) : PopupWidget(host), m_podcastId(podcastId)
{
}

QString NewPodcasts::titleText() const
{
    return tr("TEXT_POPUP_PODOWN_TITEL");
}

QString NewPodcasts::buttonText() const
{
    return tr("TEXT_POPUP_SAVE");
}

void NewPodcasts::buildContent(QWidget* container)
{
    cPodcast* known = m_podcastId > 0 ? Database::instance()->getPodcast(m_podcastId) : nullptr;
    m_url = BrowseDialogForm::addField(BrowseDialogForm::makeGrid(container),
                                       tr("TEXT_POPUP_PODOWN_URL"),
                                       known ? known->getUrl() : QString());
}

void NewPodcasts::onOk()
{
    const QString url = m_url->text().trimmed();
    if (!BrowseDialogForm::check(m_url, BrowseDialogForm::isWebAddress(url)))
        return;
    cPodcast* podcast = m_podcastId > 0 ? Database::instance()->getPodcast(m_podcastId) : nullptr;
    std::unique_ptr<cPodcast> added;
    if (!podcast) {
        added = std::make_unique<cPodcast>();
        podcast = added.get();
    }
    podcast->setUrl(url);
    if (podcast->getTitel().isEmpty())
        podcast->setTitel(url);
    podcast->setPodcastStatus(1);
    if (!podcast->save(false)) {
        BrowseDialogForm::showNotice(parentWidget(), tr("TEXT_POPUP_GENERAL_FAIL_TITEL"),
                                     tr("TEXT_POPUP_PODOWN_FAIL_TEXT"), 1);
        return;
    }
    m_savedId = podcast->getId();
    // The cached record fetches the feed; it lives on in the database's cache.
    if (cPodcast* cached = Database::instance()->getPodcast(m_savedId)) {
        QObject::connect(cached, &cPodcast::podcastsInserted, FilterManager::instance(),
                         &FilterManager::updateModel, Qt::UniqueConnection);
        cached->update();
    }
    FilterManager::instance()->updateModel();
    PopupWidget::onOk();
}
