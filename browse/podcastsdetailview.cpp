/*
 * Fills the detail page of a podcast or of one of its episodes and carries out the page's buttons.
 * SetId() stores the podcast and rebuilds the blocks; second() then tells what is shown: 0 is the
 * podcast itself, n the episode at list position n - 1. The slots act on that same pair, and the
 * single-episode actions call refresh() so that the buttons match the new state. Subscribing and
 * deleting finish later, through timers or a callback, when the page may already have changed.
 */
#include "podcastsdetailview.h"

#include "database.h"
#include "detailcontentwidget.h"
#include "detailfunctionwidget.h"
#include "detailinfowidget.h"
#include "detailpageactions.h"
#include "detailstatuswidget.h"
#include "filtermanager.h"
#include "imagemanager.h"
#include "label.h"
#include "playercontrol.h"
#include "podcast.h"
#include "podcastfolge.h"
#include "podcastseqwidget.h"
#include "safehtml.h"
#include "screendialoghost.h"
#include "skinatlas.h"

#include <QDate>
#include <QLayout>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

namespace
{

constexpr int GenreFont = 52;
constexpr int LineFont = 53;
// Podcasts with higher ids can be edited in the podcast dialog.
constexpr int EditableFrom = 10001;

// Episode dates are stored as "yyyyMMdd..." texts.
QString episodeDate(const cPodcastFolge* folge, const QString& format)
{
    // Characters after the eighth are ignored. A text that is no date gives an invalid QDate,
    // whose toString() is empty.
    return QDate::fromString(folge->getDatum().left(8), QStringLiteral("yyyyMMdd"))
        .toString(format);
}

// A path of fewer than two characters is no file.
bool hasFile(const cPodcastFolge* folge)
{
    return folge->getDateiPfad().length() >= 2;
}

} // namespace

PodcastsDetailView::PodcastsDetailView(QWidget* parent) : DetailView(parent)
{
    // A logo can arrive after the page was filled. Comparing the address skips pictures meant for
    // others, and the context object ends the connection together with the page.
    connect(ImageManager::instance(), &ImageManager::imageLoaded, this, [this](const QString& url) {
        if (m_podcast && url == m_podcast->getLogo())
            setLogo();
    });
}

// With three episodes, second() from 1 to 3 gives an episode. The podcast's own page (0) and
// numbers past the end of the list give null, so callers have to check.
cPodcastFolge* PodcastsDetailView::episode() const
{
    if (!m_podcast || second() < 1)
        return nullptr;
    const QList<cPodcastFolge*> folgen = m_podcast->getFolgen();
    return second() <= folgen.size() ? folgen.at(second() - 1) : nullptr;
}

// An id without a podcast leaves the page as it was: it keeps showing, and acting on, its
// previous podcast.
void PodcastsDetailView::SetId(int id, int index)
{
    cPodcast* podcast = Database::instance()->getPodcast(id);
    if (!podcast)
        return;
    // The base takes the new id only once the lookup has succeeded; otherwise id() and m_podcast
    // could name different podcasts.
    DetailView::SetId(id, index);
    m_podcast = podcast;
    // The count below and every later call of episode() rely on the list being loaded.
    podcast->loadFolgenIfNeeded();
    m_hasEpisodes = podcast->getFolgenCount() > 0;
    // Before the blocks exist the podcast and id are still stored, but nothing is filled in.
    if (!contentBlock())
        return;

    setLogo();
    if (index == 0) {
        // Escaped so that characters such as < or & in a name are not taken for markup.
        contentBlock()->setTitle(podcast->getTitel().trimmed().toHtmlEscaped());
        contentBlock()->setSubTitle(safeHtmlKeepingLines(podcast->getDescription()));
    } else if (const cPodcastFolge* folge = episode()) {
        contentBlock()->setTitle(folge->getTitel().trimmed().toHtmlEscaped());
        contentBlock()->setSubTitle(safeHtmlKeepingLines(folge->getDescription()));
    }
    contentBlock()->setDescription(QStringLiteral("<br/><br/><br/>"));

    fillInfo();
    // Cleared first because SetId() runs again for each new item; status lines would otherwise
    // pile up.
    statusBlock()->clear();
    if (podcast->getPodcastStatus() == 1) {
        statusBlock()->addStatusIcon(SkinPicture::SubscribedMark);
        statusBlock()->addStatusLine(tr("TEXT_STATUS_PODABO"));
    }
    fillFunctions();
    // Applies the pending layout changes at once instead of on the next pass of the event loop,
    // before the episode list is created.
    if (layout())
        layout()->activate();
    // A podcast without episodes gets no PodcastSeqWidget; null is passed in its place.
    if (!m_hasEpisodes) {
        contentBlock()->setSequenceWidget(nullptr);
        return;
    }
    auto* episodes = new PodcastSeqWidget;
    contentBlock()->setSequenceWidget(episodes);
    episodes->setPodcast(podcast, index);
}

// Called by SetId() and again once the picture has loaded; until then a generic cover from the
// skin stands in.
void PodcastsDetailView::setLogo()
{
    if (!m_podcast || !contentBlock())
        return;
    QImage logo = ImageManager::instance()->getImage(m_podcast->getLogo(), true);
    if (logo.isNull())
        logo = SkinAtlas::instance()->picture(SkinPicture::NoGenreCover);
    contentBlock()->setPixmap(QPixmap::fromImage(logo));
}

void PodcastsDetailView::fillInfo()
{
    DetailInfoWidget* info = infoBlock();
    cPodcast* podcast = m_podcast;
    // Ids up to kOwnIdBase get voting and a connected recommend button. For higher ids both are
    // requested with false and the button gets no click handler.
    const bool catalogue = id() <= cPodcast::kOwnIdBase;
    info->clear();
    info->setId(id());
    info->setVoting(catalogue, DetailInfoWidget::PodcastKind);
    info->addInfoLine(GenreFont, podcast->getGenreNames());

    const QList<cPodcastFolge*> folgen = podcast->getFolgen();
    // The first list entry is taken as the newest, so this line depends on the list being sorted
    // newest first.
    if (second() == 0) {
        // Without episodes the line has no date to show.
        const QString newest = folgen.isEmpty()
                                   ? QStringLiteral("-")
                                   : episodeDate(folgen.first(), QStringLiteral("dd.MM.yy"));
        info->addInfoLine(LineFont, DetailPageActions::fillPlaceholders(
                                        tr("TEXT_DETAILS_PODCASTS_DATUM"), {newest}));
    } else if (const cPodcastFolge* folge = episode()) {
        info->addInfoLine(LineFont, DetailPageActions::fillPlaceholders(
                                        tr("TEXT_DETAILS_PODCASTS_FOLGE_DATUM"),
                                        {episodeDate(folge, QStringLiteral("dd.MM.yyyy"))}));
    }
    // addInfoLine() may return null, so the label is tested before wrapping is switched off, which
    // keeps a long author name on one line.
    if (!podcast->getAutor().isEmpty())
        if (Label* author = info->addInfoLine(
                LineFont, DetailPageActions::fillPlaceholders(tr("TEXT_DETAILS_PODCASTS_AUTHOR"),
                                                              {podcast->getAutor()})))
            author->setWordWrap(false);
    if (!podcast->getSpracheName().isEmpty())
        info->addInfoLine(LineFont,
                          DetailPageActions::fillPlaceholders(tr("TEXT_DETAILS_PODCASTS_LANGUAGE"),
                                                              {podcast->getSpracheName()}));

    // The button is requested even without a homepage, but with false, and its click is then left
    // unconnected.
    const bool hasHome = !podcast->getHomepage().isEmpty();
    if (Label* home = info->addTopButton(tr("TEXT_OPTIONS_TOOL_HOME_PODCAST"), hasHome);
        home && hasHome)
        connect(home, &Label::clicked, this, &PodcastsDetailView::slotHome);
    if (Label* recommend =
            info->addSecondButton(tr("TEXT_OPTIONS_TOOL_EMPFEHLEN_PODCAST"), catalogue);
        recommend && catalogue)
        connect(recommend, &Label::clicked, this, &PodcastsDetailView::slotRecommend);
}

void PodcastsDetailView::fillFunctions()
{
    DetailFunctionWidget* functions = functionBlock();
    functions->clear();
    // SLOT() passes the slot's name as text that Qt resolves at run time, so renaming a slot still
    // compiles but breaks its button.
    const auto add = [&](int kind, int picture, const char* key, const char* slot) {
        functions->addFunction(kind, picture, tr(key), QString(), slot, this);
    };
    const bool subscribed = m_podcast->getPodcastStatus() == 1;
    add(0, SkinPicture::ListenIcon, "TEXT_OPTIONS_LISTEN", SLOT(slotPlay()));
    add(1, SkinPicture::SubscribeIcon,
        subscribed ? "TEXT_OPTIONS_PODABO_NO" : "TEXT_OPTIONS_PODABO", SLOT(slotSubscribe()));
    if (subscribed)
        add(1, SkinPicture::CategoryIcon, "TEXT_OPTIONS_KATEGORIE", SLOT(slotAddCategory()));
    // A local file is tested first, so delete wins over cancel. Both are offered without a
    // subscription too; only starting a download requires one.
    if (const cPodcastFolge* folge = episode()) {
        const bool downloading = folge->getDownloadState() == cPodcastFolge::Running;
        if (hasFile(folge))
            add(1, SkinPicture::DeleteIcon, "TEXT_OPTIONS_TOOL_DELETE_PODCAST_FOLGE",
                SLOT(slotDeleteFolge()));
        else if (downloading)
            add(1, SkinPicture::CancelDownloadIcon,
                "TEXT_OPTIONS_TOOL_CANCEL_DOWNLOAD_PODCAST_FOLGE", SLOT(slotCancelDownloadFolge()));
        else if (subscribed)
            add(1, SkinPicture::DownloadIcon, "TEXT_OPTIONS_DOWNLOAD_PODCAST_FOLGE",
                SLOT(slotDownloadFolge()));
    } else if (second() == 0 && subscribed) {
        // Belongs to the podcast's own page. When second() names an episode that is not in the
        // list, no download button is added at all.
        add(1, SkinPicture::DownloadIcon, "TEXT_OPTIONS_POD_DOWNLOAD_ALL", SLOT(slotDownloadAll()));
    }
    if (id() >= EditableFrom)
        add(2, SkinPicture::RecordingSettingsIcon, "TEXT_OPTIONS_SETTINGS",
            SLOT(slotPreferences()));
    functions->balanceColumns();
}

void PodcastsDetailView::slotAddCategory()
{
    if (!m_podcast)
        return;
    if (ScreenDialogHost* dialogs = ScreenDialogHost::instance())
        dialogs->openNewCategory(id(), ScreenDialogHost::CategoryPodcast,
                                 DetailPageActions::popupHost(this));
}

// The podcast may leave a list of subscribed podcasts; only the search list keeps it.
void PodcastsDetailView::slotSubscribe()
{
    if (!m_podcast)
        return;
    // The two timers have different context objects: the toggle is dropped if the podcast is
    // destroyed, the page update if the page is. RenewDelayMs has to be longer than ToggleDelayMs
    // for the page to show the new subscription state.
    QTimer::singleShot(ToggleDelayMs, m_podcast, &cPodcast::ToggleAbo);
    QTimer::singleShot(RenewDelayMs, this, [this] {
        if (FilterManager::instance()->currentGroup() == FilterManager::PodcastSearch)
            refresh();
        else
            slotdelayedRefresh();
    });
}

void PodcastsDetailView::slotPreferences()
{
    if (!m_podcast)
        return;
    if (ScreenDialogHost* dialogs = ScreenDialogHost::instance())
        dialogs->openNewPodcast(id(), DetailPageActions::popupHost(this));
}

void PodcastsDetailView::slotPlay()
{
    // The player counts episodes from 0, so page number 3 plays entry 2. The podcast's own page
    // starts with entry 0, just like episode page 1.
    if (m_podcast && playerControl())
        playerControl()->playPodcast(id(), second() > 0 ? second() - 1 : 0);
}

void PodcastsDetailView::slotHome()
{
    if (m_podcast)
        DetailPageActions::openHomepage(m_podcast->getHomepage());
}

void PodcastsDetailView::slotRecommend()
{
    if (!m_podcast)
        return;
    if (ScreenDialogHost* dialogs = ScreenDialogHost::instance())
        dialogs->openRecommend(id(), ScreenDialogHost::RecommendPodcast,
                               DetailPageActions::popupHost(this));
}

void PodcastsDetailView::slotdelayedRefresh()
{
    DetailPageActions::leaveItem(this);
}

// The episode actions renew the page, so that its labels follow the episode's new state.
void PodcastsDetailView::slotDownloadFolge()
{
    if (cPodcastFolge* folge = episode()) {
        folge->DownloadEpisode();
        refresh();
    }
}

void PodcastsDetailView::slotCancelDownloadFolge()
{
    if (cPodcastFolge* folge = episode()) {
        folge->cancelDownload();
        refresh();
    }
}

void PodcastsDetailView::slotDeleteFolge()
{
    cPodcastFolge* folge = episode();
    if (!folge)
        return;
    // The answer comes later: the page may have moved on or gone by then.
    const QPointer<PodcastsDetailView> self(this);
    DetailPageActions::askYes(this, tr("TEXT_POPUP_DELETE_TITEL"),
                              tr("TEXT_POPUP_DELETE_PODCAST_FOLGE_TEXT"), [self, folge] {
                                  // The captured episode pointer is only compared at first, and
                                  // used just when the page still exists and still shows that
                                  // episode.
                                  if (self && folge == self->episode())
                                      self->deleteEpisodeFile(folge);
                              });
}

void PodcastsDetailView::deleteEpisodeFile(cPodcastFolge* folge)
{
    if (folge->deleteFile())
        DetailPageActions::showPopup(this, tr("TEXT_POPUP_DELETE_OK_TITEL"),
                                     tr("TEXT_POPUP_DELETE_PODCAST_FOLGE_OK_TEXT"), 0);
    else
        DetailPageActions::showPopup(this, tr("TEXT_POPUP_DELETE_FAIL_TITEL"),
                                     tr("TEXT_POPUP_DELETE_PODCAST_FOLGE_FAIL_TEXT"), 0);
    // Runs after a failure as well, so the buttons reflect whether the file is still there.
    refresh();
}

// Does not load the episodes itself, since SetId() did so when it stored the podcast. Failed
// downloads are started again, while running ones and episodes with a file are left alone.
void PodcastsDetailView::slotDownloadAll()
{
    if (!m_podcast)
        return;
    const QList<cPodcastFolge*> folgen = m_podcast->getFolgen();
    for (cPodcastFolge* folge : folgen)
        if (!hasFile(folge) && folge->getDownloadState() != cPodcastFolge::Running)
            folge->DownloadEpisode();
}
