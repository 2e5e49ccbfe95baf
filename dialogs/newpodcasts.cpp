/*
 * Takes a podcast's feed address and genre and keeps them once the feed could be read. onOk()
 * checks the address, fades the dialog out behind a waiting popup and starts update() on the
 * cached podcast or on a new one; the answer comes back as a signal to slotPotcastsInserted() or
 * slotPodcastsFaild(). m_checking spans that wait: it blocks a second OK and tells the destructor
 * that an edited podcast still carries an unconfirmed address. m_podcast is the object in use, and
 * the slots tell adding from editing by whether m_created is set.
 */
#include "newpodcasts.h"

#include "browsedialogs.h"
#include "button.h"
#include "combobox.h"
#include "database.h"
#include "filtermanager.h"
#include "label.h"
#include "lineedit.h"
#include "playerpopup.h"
#include "podcast.h"
#include "skinapi.h"

#include <QGridLayout>
#include <QSpacerItem>
#include <QSqlQuery>
#include <QVariant>

namespace
{
enum FontIndex { LabelFont = 32, FieldFont = 34 };
} // namespace

NewPodcasts::NewPodcasts(int podcastId, QWidget* host) : PopupWidget(host), m_host(host)
{
    // An id of 0 or below leaves m_podcast null, which makes onOk() create a new podcast.
    if (podcastId > 0)
        m_podcast = Database::instance()->getPodcast(podcastId);
}

NewPodcasts::~NewPodcasts()
{
    // A check still running on the cached podcast reports to nobody; its address and status
    // are put back, since nothing was kept.
    if (m_checking && m_podcast && !m_created) {
        // Disconnected first, so nothing the podcast emits from here on reaches a dialog that is
        // being destroyed.
        m_podcast->disconnect(this);
        m_podcast->setUrl(m_keptUrl);
        m_podcast->setPodcastStatus(m_keptStatus);
    }
}

QString NewPodcasts::titleText() const
{
    return tr("TEXT_POPUP_PODOWN_TITEL");
}

QString NewPodcasts::buttonText() const
{
    return tr("TEXT_POPUP_ADD");
}

void NewPodcasts::buildContent(QWidget* container)
{
    auto* grid = new QGridLayout(container);
    grid->setVerticalSpacing(11);
    grid->setHorizontalSpacing(9);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addItem(new QSpacerItem(1, 20, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 0);

    m_urlLabel = new Label(LabelFont, tr("TEXT_POPUP_PODOWN_URL"), container);
    m_urlLabel->setMinimumSize(80, 22);
    m_url = new LineEdit(FieldFont, QString(), container);
    m_url->setMinimumSize(190, 22);
    m_url->setAccessibleName(m_urlLabel->text());
    m_urlLabel->setFocusProxy(m_url);
    m_help = new Button(SkinPicture::HelpButton, container);
    m_help->setToggle(false);
    connect(m_help, &Button::hoverActionStart, this, &NewPodcasts::slotShowHelp);
    grid->addWidget(m_urlLabel, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_url, 1, 1);
    grid->addWidget(m_help, 1, 2);

    auto* genreLabel = new Label(LabelFont, tr("TEXT_POPUP_ADDOWN_GENRE"), container);
    m_genre = new ComboBox(FieldFont, container);
    m_genre->setMaxVisibleItems(7);
    m_genre->setMinimumSize(190, 22);
    m_genre->setAccessibleName(genreLabel->text());
    genreLabel->setFocusProxy(m_genre);
    grid->addWidget(genreLabel, 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_genre, 2, 1);

    auto* reason = new Label(LabelFont, QString(), container);
    reason->setMinimumHeight(22);
    grid->addWidget(reason, 3, 0, 1, 3);
    m_refusal = std::make_unique<RefusalNote>(reason);
    grid->addItem(new QSpacerItem(1, 60, QSizePolicy::Fixed, QSizePolicy::Fixed), 5, 0);

    fillGenres();
    if (m_podcast) {
        m_url->setText(m_podcast->getUrl());
        const QString genre = m_podcast->getGenreNames();
        if (!genre.isEmpty()) {
            // m_genreNames has no name for the box's first entry, so a name at position 2 in the
            // list is row 3 in the box. A genre missing from the list leaves the box without a
            // current entry.
            const int position = m_genreNames.indexOf(genre);
            m_genre->setCurrentIndex(position >= 0 ? position + 1 : -1);
        }
    }
    m_url->setFocus(Qt::OtherFocusReason);
}

void NewPodcasts::fillGenres()
{
    // The join keeps the genres that no relation row names as main_id, that is, those without
    // sub-genres.
    BrowseDialogForm::fillGenreBox(
        m_genre, &m_genreNames,
        QStringLiteral(
            "SELECT name, define_podcast_genre.id FROM define_podcast_genre LEFT JOIN "
            "relation_podcast_genre_genre on define_podcast_genre.id = "
            "relation_podcast_genre_genre.main_id WHERE relation_podcast_genre_genre.id IS NULL "
            "ORDER BY define_podcast_genre.name"));
}

void NewPodcasts::onOk()
{
    // A second start during a check would save the unconfirmed address as m_keptUrl and lose the
    // one to go back to.
    if (m_checking)
        return;
    m_refusal->clear();
    const QString url = m_url->text().trimmed();
    if (url.isEmpty()) {
        m_refusal->refuse(m_urlLabel, m_url, tr("TEXT_POPUP_PODOWN_NO_URL"));
        return;
    }
    if (!BrowseDialogForm::isWebAddress(url)) {
        m_refusal->refuse(m_urlLabel, m_url, tr("TEXT_POPUP_REFUSED_WEB_ADDRESS"));
        return;
    }

    fadeOut();
    m_waitPopup = new PlayerPopupBig(tr("TEXT_POPUP_ADDOWN_WAIT_TITEL"),
                                     tr("TEXT_POPUP_PODOWN_WAIT_TEXT"), 3, this);
    m_waitPopup->setAnimation(SkinPicture::BusyAnimation);
    // After a failed attempt m_podcast still points to m_created, so a retry reuses that object.
    if (!m_podcast) {
        m_created = std::make_unique<cPodcast>();
        m_podcast = m_created.get();
    }
    // Connecting again on a retry would run each slot twice for one report.
    if (!m_connected) {
        connect(m_podcast.data(), &cPodcast::podcastsInserted, this,
                &NewPodcasts::slotPotcastsInserted);
        connect(m_podcast.data(), &cPodcast::podcastsFaild, this, &NewPodcasts::slotPodcastsFaild);
        m_connected = true;
    }
    // Must be read before the setters below. A failed check puts both values back, so a further
    // attempt saves the original ones again.
    if (!m_created) {
        m_keptUrl = m_podcast->getUrl();
        m_keptStatus = m_podcast->getPodcastStatus();
    }
    // Set before update(), so that a report sent from inside that call is not followed by the flag
    // being switched on again.
    m_checking = true;
    m_podcast->setPodcastStatus(1);
    m_podcast->setUrl(url);
    m_podcast->update();
}

void NewPodcasts::closeWaitPopup()
{
    m_checking = false;
    if (m_waitPopup)
        m_waitPopup->closePopup();
    m_waitPopup = nullptr;
}

void NewPodcasts::slotPotcastsInserted()
{
    closeWaitPopup();
    const int id = m_podcast->getId();
    m_savedId = id;

    // The old links go before the new one is written, so repeated saves leave at most one genre
    // row per podcast.
    QSqlQuery links(Database::instance()->connection());
    links.prepare(QStringLiteral("delete from relation_podcast_genre where podcast_id = ?"));
    links.addBindValue(id);
    links.exec();
    // A box without a current entry yields 0 here, and the podcast then ends up without a genre
    // link.
    const int genreId = m_genre->currentData().toInt();
    if (genreId != 0) {
        links.prepare(QStringLiteral(
            "INSERT INTO relation_podcast_genre (podcast_id,genre_id) values (?, ?)"));
        links.addBindValue(id);
        links.addBindValue(genreId);
        links.exec();
    }
    BrowseDialogForm::showNotice(m_host, tr("TEXT_POPUP_PODOWN_OK_TITEL"),
                                 tr("TEXT_POPUP_PODOWN_OK_TEXT"), 0);

    if (m_created) {
        // The new podcast lives on in the record cache; the object that read its feed is
        // deleted once its report is done (with any download it started), and the automatic
        // downloads start on the cached one.
        m_created->disconnect(this);
        // This slot runs inside the reader's own signal, so deleting it here would destroy an
        // object that is still emitting. The queued call takes over ownership; it captures the
        // pointer and the id but not the dialog, and so also works after the dialog is gone.
        cPodcast* reader = m_created.release();
        QMetaObject::invokeMethod(
            FilterManager::instance(),
            [reader, id] {
                delete reader;
                // Reading the feed once more starts them there.
                if (cPodcast* cached = Database::instance()->getPodcast(id))
                    cached->update();
            },
            Qt::QueuedConnection);
        // With both reset, another OK in this dialog would begin with a new podcast and new
        // connections.
        m_podcast = nullptr;
        m_connected = false;
    } else {
        m_podcast->load(id);
    }
    onFadeOutReady();
    FilterManager::instance()->updateModel();
    FilterManager::instance()->slotRefreshListModel();
}

void NewPodcasts::slotPodcastsFaild()
{
    closeWaitPopup();
    // A new podcast needs no restoring: the next OK overwrites its address.
    if (!m_created && m_podcast) {
        // Nothing was kept: the cached podcast keeps its address and subscription.
        m_podcast->setUrl(m_keptUrl);
        m_podcast->setPodcastStatus(m_keptStatus);
    }
    auto* failure = new PlayerPopup(tr("TEXT_POPUP_PODOWN_FAIL_TITEL"),
                                    tr("TEXT_POPUP_PODOWN_FAIL_TEXT"), 1, this);
    Label* change = failure->addButton(0, tr("TEXT_POPUP_CHANGE"));
    // One click closes the notice and brings the dialog back, with the entered address still in
    // its field.
    connect(change, &Label::clicked, failure, &QWidget::close);
    connect(change, &Label::clicked, this, &PopupWidget::show);
    // Set while the dialog is faded out, so the reason is already in place when it is shown again.
    m_refusal->refuse(m_urlLabel, m_url, tr("TEXT_POPUP_PODOWN_NOT_READ"));
}

void NewPodcasts::slotShowHelp()
{
    BrowseDialogForm::showHelpBubble(m_help, tr("TEXT_BUBBLE_HELP_PODURL"), this);
}
