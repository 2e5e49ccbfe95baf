/*
 * Fills two hover panels with buttons for a podcast and carries out what the buttons ask. Both
 * panels look the podcast up in the database during setup, add the buttons that suit its state and
 * then hand position and pictures to HoverWidget::setup(). The slots work on the pointer and ids
 * kept from setup, so setup has to come before them. The small panel keeps a row number instead of
 * an episode pointer and looks the episode up again on each click.
 */
#include "podcasthoverwidget.h"

#include "database.h"
#include "logcategories.h"
#include "playerextrascreen.h"
#include "podcast.h"
#include "podcastfolge.h"
#include "podcastsdetailview.h"
#include "screendialoghost.h"
#include "skinapi.h"

#include <QDebug>
#include <QTimer>

namespace
{
constexpr int kNaviPodcasts = 6;
constexpr int kNaviPodcastDetails = 7;
constexpr int kSubscribed = 1;

// Episodes keep an empty (or one-character) path until downloaded.
bool hasLocalFile(const cPodcastFolge* episode)
{
    return episode->getDateiPfad().length() > 1;
}

} // namespace

// ---- PodcastHoverWidget --------------------------------------------------------------------

PodcastHoverWidget::PodcastHoverWidget(int row, QWidget* parent) : RowHoverWidget(row, parent) {}

// The id is kept even when the lookup finds no podcast. The panel then gets no options here, but
// the base setup still runs with that id.
void PodcastHoverWidget::setup(int x, int y, int pictureId, int secondPictureId, int podcastId)
{
    m_podcastId = podcastId;
    m_podcast = Database::instance()->getPodcast(podcastId);
    if (m_podcast) {
        const int state = m_podcast->getPodcastStatus();
        const bool subscribed = state == kSubscribed;
        addOption(LeftColumn, 5, SkinPicture::DetailsIcon, "TEXT_OPTIONS_DET",
                  "TEXT_OPTIONS_TOOL_DET", &PodcastHoverWidget::slotDetail);
        // A status other than 0 and 1 gets no subscribe button, and with it neither the category
        // nor the download-all button.
        if (state == 0 || state == kSubscribed)
            addOption(LeftColumn, 24, SkinPicture::SubscribeIcon,
                      subscribed ? "TEXT_OPTIONS_PODABO_NO" : "TEXT_OPTIONS_PODABO",
                      subscribed ? "TEXT_OPTIONS_TOOL_PODABO_NO" : "TEXT_OPTIONS_TOOL_PODABO",
                      &PodcastHoverWidget::slotSubscribe);
        if (subscribed)
            addOption(LeftColumn, 43, SkinPicture::CategoryIcon, "TEXT_OPTIONS_KATEGORIE",
                      "TEXT_OPTIONS_TOOL_KATEGORIE", &PodcastHoverWidget::slotAddCategory);
        // One value picks the icon and goes to markHomepage() with the new option, so the two
        // cannot disagree.
        const QString homepage = m_podcast->getHomepage();
        markHomepage(addOption(RightColumn, 5, homepageIcon(homepage), "TEXT_OPTIONS_HOME",
                               "TEXT_OPTIONS_TOOL_HOME_PODCAST", &PodcastHoverWidget::slotHome),
                     homepage);
        addOption(RightColumn, 24, SkinPicture::RecommendIcon, "TEXT_OPTIONS_EMPFEHLEN",
                  "TEXT_OPTIONS_TOOL_EMPFEHLEN_PODCAST", &PodcastHoverWidget::slotRecommend);
        if (subscribed)
            addOption(RightColumn, 43, SkinPicture::DownloadIcon, "TEXT_OPTIONS_POD_DOWNLOAD_ALL",
                      "TEXT_OPTIONS_TOOL_POD_DOWNLOAD_ALL", &PodcastHoverWidget::slotDownloadAll);
    }
    HoverWidget::setup(x, y, pictureId, secondPictureId, podcastId);
}

void PodcastHoverWidget::slotDetail()
{
    if (!m_podcast)
        return;
    const int row =
        optionPanelRow<PodcastsDetailView>(kNaviPodcasts, kNaviPodcastDetails, -1, m_podcastId);
    // The 0 stands for the podcast itself; the small panel passes its episode row plus one
    // instead.
    showDetails(row, 0);
}

void PodcastHoverWidget::slotSubscribe()
{
    // The podcast is the timer's context object, so Qt drops the call if the podcast is destroyed
    // within the 200 ms.
    if (m_podcast)
        QTimer::singleShot(SubscribeDelayMs, m_podcast, &cPodcast::ToggleAbo);
}

void PodcastHoverWidget::slotAddCategory()
{
    // Only the id goes to the dialog, so no podcast pointer is needed; without a dialog host the
    // click does nothing.
    if (ScreenDialogHost* opener = dialogs())
        opener->openNewCategory(m_podcastId, ScreenDialogHost::CategoryPodcast, popupHost());
}

void PodcastHoverWidget::slotHome()
{
    if (m_podcast)
        openHomepage(m_podcast->getHomepage());
}

void PodcastHoverWidget::slotRecommend()
{
    if (ScreenDialogHost* opener = dialogs())
        opener->openRecommend(m_podcastId, ScreenDialogHost::RecommendPodcast, popupHost());
}

void PodcastHoverWidget::slotDownloadAll()
{
    if (!m_podcast)
        return;
    // Episodes are loaded on demand, so this has to come before the list is read.
    m_podcast->loadFolgenIfNeeded();
    // The loop walks its own copy of the list, so a change to the podcast's list while downloads
    // start does not disturb it.
    const QList<cPodcastFolge*> episodes = m_podcast->getFolgen();
    // Episodes with a file or a running download are skipped; failed downloads are started again.
    for (cPodcastFolge* episode : episodes)
        if (!hasLocalFile(episode) && episode->getDownloadState() != cPodcastFolge::Running)
            episode->DownloadEpisode();
}

void PodcastHoverWidget::slotSettings() {}

void PodcastHoverWidget::slotPickUp() {}

// ---- PodcastSmallHoverWidget ---------------------------------------------------------------

PodcastSmallHoverWidget::PodcastSmallHoverWidget(int row, QWidget* parent)
    : RowHoverWidget(row, parent)
{
}

// On a new panel an invalid index or an unknown podcast leaves the record id at -1 and adds no
// tools. Placement and the delayed start happen all the same.
void PodcastSmallHoverWidget::setupRelated(int x, int y, int pictureId, int secondPictureId,
                                           const QModelIndex& index, int relatedRow)
{
    if (index.isValid()) {
        m_podcast = Database::instance()->getPodcast(index.data().toInt());
        if (m_podcast)
            m_recordId = m_podcast->getId();
        m_relatedRow = relatedRow;
    }
    if (m_podcast) {
        const int next = addTool(LeftColumn, SkinPicture::DetailsIcon, nullptr,
                                 "TEXT_OPTIONS_TOOL_DET", &PodcastSmallHoverWidget::slotDetails);
        // For a podcast that is not subscribed the episode is not even looked up, which leaves
        // details as the only tool.
        cPodcastFolge* folge = m_podcast->getPodcastStatus() == kSubscribed ? episode() : nullptr;
        // The order of the tests decides: a local file comes first, so an episode with a file
        // offers delete even while its state is Running.
        if (folge && hasLocalFile(folge))
            addTool(next, SkinPicture::DeleteIcon, "TEXT_OPTIONS_TOOL_DELETE_PODCAST_FOLGE",
                    "TEXT_OPTIONS_TOOL_DELETE_PODCAST_FOLGE",
                    &PodcastSmallHoverWidget::slotDeleteSequence);
        else if (folge && folge->getDownloadState() == cPodcastFolge::Running)
            addTool(next, SkinPicture::CancelDownloadIcon,
                    "TEXT_OPTIONS_TOOL_CANCEL_DOWNLOAD_PODCAST_FOLGE",
                    "TEXT_OPTIONS_TOOL_CANCEL_DOWNLOAD_PODCAST_FOLGE",
                    &PodcastSmallHoverWidget::slotCancelDownload);
        else if (folge)
            addTool(next, SkinPicture::DownloadIcon, "TEXT_OPTIONS_TOOL_DOWNLOAD_PODCAST_FOLGE",
                    "TEXT_OPTIONS_TOOL_DOWNLOAD_PODCAST_FOLGE",
                    &PodcastSmallHoverWidget::slotDownload);
    }
    HoverWidget::setup(x, y, pictureId, secondPictureId, m_recordId);
    QTimer::singleShot(DelayMs, this, &HoverWidget::delayStart);
}

// Loads and checks the range on each call because the list may have changed since setup. With
// three episodes, rows 0 to 2 give an episode; -1 and 3 give null.
cPodcastFolge* PodcastSmallHoverWidget::episode() const
{
    if (!m_podcast)
        return nullptr;
    m_podcast->loadFolgenIfNeeded();
    const QList<cPodcastFolge*> episodes = m_podcast->getFolgen();
    return m_relatedRow >= 0 && m_relatedRow < episodes.size() ? episodes.at(m_relatedRow)
                                                               : nullptr;
}

void PodcastSmallHoverWidget::slotDetails()
{
    if (!m_podcast)
        return;
    qCDebug(lcBrowse) << "------------>  PodcastSmallHoverWidget::slotDetails()  fuer Podcast"
                      << m_recordId;
    // Episode numbers start at 1 here because 0 means the podcast itself: row 0 is passed as 1.
    showDetails(index(), m_relatedRow + 1);
}

void PodcastSmallHoverWidget::slotDeleteSequence()
{
    qCDebug(lcBrowse)
        << "------------>  PodcastSmallHoverWidget::slotDeleteSequence()  fuer Podcast"
        << m_recordId << "  Zeile" << m_relatedRow;
    // The episode may be gone since the panel was set up; then no notice appears and the panel
    // just retracts.
    if (cPodcastFolge* folge = episode()) {
        if (folge->deleteFile())
            notice("TEXT_POPUP_DELETE_OK_TITEL", "TEXT_POPUP_DELETE_PODCAST_FOLGE_OK_TEXT");
        else
            notice("TEXT_POPUP_DELETE_FAIL_TITEL", "TEXT_POPUP_DELETE_PODCAST_FOLGE_FAIL_TEXT");
    }
    retract();
}

void PodcastSmallHoverWidget::slotDownload()
{
    if (cPodcastFolge* folge = episode())
        folge->DownloadEpisode();
    // Tools are chosen only in setupRelated(), so a panel left open would go on offering the
    // download that has just been started.
    retract();
}

void PodcastSmallHoverWidget::slotCancelDownload()
{
    if (cPodcastFolge* folge = episode())
        folge->cancelDownload();
    retract();
}
