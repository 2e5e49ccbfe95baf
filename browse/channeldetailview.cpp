/*
 * Turns a station id into a filled page and carries out the page's actions. SetId looks the
 * station up, as a catalogue record or as a freshly loaded own record, and only then runs the fill
 * methods, which use m_channel without a null check. The slots can run before any station was
 * found, so they test m_channel themselves. What the player and most dialogs receive is
 * stationId(), while loading, deleting and editing an own station work with the bare record id.
 */
#include "channeldetailview.h"

#include "browsescreen.h"
#include "channel.h"
#include "database.h"
#include "detailcontentwidget.h"
#include "detailfunctionwidget.h"
#include "detailinfowidget.h"
#include "detailpageactions.h"
#include "detailstatuswidget.h"
#include "filtermanager.h"
#include "imagemanager.h"
#include "label.h"
#include "log.h"
#include "playercontrol.h"
#include "playerpopup.h"
#include "popupwidget.h"
#include "screendialoghost.h"
#include "skinapi.h"
#include "userdefinedstation.h"

#include <QLayout>
#include <QPixmap>

namespace
{

// Room the two corner buttons need beside the first info line.
constexpr int kCornerButtonsRoom = 30;
constexpr int kStatusHeight = 30;

} // namespace

ChannelDetailView::ChannelDetailView(QWidget* parent) : DetailView(parent) {}

// Defaulted here because the unique_ptr member needs the complete cUserDefinedStation to delete
// it, and the header only declares that class.
ChannelDetailView::~ChannelDetailView() = default;

// Reverses the split made in SetId: own record 7 is reported as kUserStationOffset + 7, so it
// cannot be mistaken for catalogue station 7.
int ChannelDetailView::stationId() const
{
    if (!m_channel)
        return 0;
    return m_channel->isUserDefined() ? m_channel->getId() + kUserStationOffset
                                      : m_channel->getId();
}

void ChannelDetailView::SetId(int id, int second)
{
    DetailView::SetId(id, second);
    if (id >= kUserStationOffset) {
        // Loaded into a local first: when load() fails, m_channel and m_ownStation still belong
        // together and the station shown before stays valid.
        auto own = std::make_unique<cUserDefinedStation>();
        if (!own->load(id - kUserStationOffset))
            return;
        // The move destroys the own station shown before, to which m_channel may still point, so
        // m_channel has to be set again right after it.
        m_ownStation = std::move(own);
        m_channel = m_ownStation.get();
    } else {
        cChannel* station = Database::instance()->getChannel(id);
        if (!station)
            return;
        // m_channel leaves the own station before reset() destroys it, and a failed lookup has
        // already returned without touching either member.
        m_channel = station;
        m_ownStation.reset();
    }
    fillContent();
    fillInfo();
    statusBlock()->setFixedHeight(kStatusHeight);
    fillFunctions();
    // Applies the new sizes before SetId returns, where Qt would otherwise wait for a posted
    // layout request.
    if (layout())
        layout()->activate();
}

void ChannelDetailView::fillContent()
{
    DetailContentWidget* content = contentBlock();
    content->setTitle(m_channel->getDisplayName());
    // A station's description goes into the subtitle; the description label of the content block
    // is not filled here.
    content->setSubTitle(m_channel->getDescription());
    content->setPixmap(
        QPixmap::fromImage(ImageManager::instance()->getImage(m_channel->getLogoUrl(), false)));
}

void ChannelDetailView::fillInfo()
{
    DetailInfoWidget* info = infoBlock();
    const bool own = m_channel->isUserDefined();
    info->setId(stationId());
    info->setVoting(!own, DetailInfoWidget::StationKind);
    info->clear();

    if (Label* genres = info->addInfoLine(GenreFont, m_channel->getGenreNames())) {
        // Adds the room to the margin the label already has: a right margin of 4 becomes 34, and
        // the genres wrap or end before they reach the corner buttons.
        QMargins margins = genres->contentsMargins();
        margins.setRight(margins.right() + kCornerButtonsRoom);
        genres->setContentsMargins(margins);
    }

    const bool hasHomepage = !m_channel->getHomepage().trimmed().isEmpty();
    m_homeButton = info->addTopButton(tr("TEXT_OPTIONS_TOOL_HOME_STATION"), hasHomepage);
    // Connected only where there is an address, so slotGoHome is not reached from this button for
    // a station without a home page. An address of blanks counts as none.
    if (hasHomepage)
        connect(m_homeButton, &Label::clicked, this, &ChannelDetailView::slotGoHome);
    m_recommendButton = info->addSecondButton(tr("TEXT_OPTIONS_TOOL_EMPFEHLEN_STATION"), !own);
    if (!own)
        connect(m_recommendButton, &Label::clicked, this, &ChannelDetailView::slotRecommend);

    // For a catalogue station, country "X" and languages "Y" give "X | Y"; without a country the
    // line is just "Y", and with neither no line is added.
    QString place = m_channel->getLandName();
    if (!place.isEmpty())
        place += QStringLiteral(" | ");
    if (!own)
        place += m_channel->getSprachenNames();
    if (!place.isEmpty())
        info->addInfoLine(InfoFont, place);

    const QString type = m_channel->getStationTypeName();
    if (!type.isEmpty())
        info->addInfoLine(InfoFont, type);
}

void ChannelDetailView::fillFunctions()
{
    DetailFunctionWidget* functions = functionBlock();
    functions->clear();
    // The slot text does two jobs in addFunction: it is connected to the click, and it is the key
    // under which the widget remembers where the line stood. Renaming a slot therefore also
    // changes that key.
    const auto add = [&](int kind, int picture, const char* text, const char* slot) {
        functions->addFunction(kind, picture, tr(text), QString(), slot, this);
    };
    add(DetailFunctionWidget::TopRow, SkinPicture::ListenIcon, "TEXT_OPTIONS_LISTEN",
        SLOT(slotPlayChannel()));
    // An own station has no favourite of its own to toggle: the favourites hold catalogue ids.
    const bool own = m_channel->isUserDefined();
    // Adding and removing share one slot, so the line keeps its row when the state flips. A
    // favourite has favourite, category and timer in rows 0, 1 and 2; once it is removed, and
    // unless the places were forgotten, the timer stays in row 2 with a gap above it.
    if (!own) {
        if (m_channel->isFavorite()) {
            add(DetailFunctionWidget::LeftColumn, SkinPicture::FavoriteRemoveIcon,
                "TEXT_OPTIONS_FAVDEL", SLOT(slotAddToFavorites()));
            add(DetailFunctionWidget::LeftColumn, SkinPicture::CategoryIcon,
                "TEXT_OPTIONS_KATEGORIE", SLOT(slotAddToCategory()));
        } else {
            add(DetailFunctionWidget::LeftColumn, SkinPicture::FavoriteAddIcon,
                "TEXT_OPTIONS_FAVADD", SLOT(slotAddToFavorites()));
        }
    }
    add(DetailFunctionWidget::LeftColumn, SkinPicture::TimerIcon, "TEXT_OPTIONS_TIMER",
        SLOT(slotRecording()));
    if (own) {
        add(DetailFunctionWidget::RightColumn, SkinPicture::DeleteIcon, "TEXT_OPTIONS_DELETE",
            SLOT(slotDeleteChannel()));
        add(DetailFunctionWidget::RightColumn, SkinPicture::SettingsIcon,
            "TEXT_OPTIONS_SETTINGS_DET", SLOT(slotPreferences()));
    }
    // Has to follow the last add: it records the places that the next fill goes by.
    functions->balanceColumns();
}

void ChannelDetailView::slotPlayChannel()
{
    PlayerControl* control = playerControl();
    if (!m_channel || !control)
        return;
    // The offset id tells the player which kind of station is meant; the bare id of an own station
    // would name a catalogue station.
    control->playChannel(stationId());
    Log::instance()->addEntry(
        QStringLiteral("ChannelDetailView - Play %1").arg(m_channel->getPlainDisplayName()));
}

void ChannelDetailView::slotAddToFavorites()
{
    if (!m_channel || m_channel->isUserDefined())
        return;
    // The state is read again after the toggle, so the popup tells the result and not the state
    // before the click.
    m_channel->toggleFavorite();
    if (m_channel->isFavorite())
        new PlayerPopup(tr("TEXT_POPUP_FAVADD_OK_TITEL"), tr("TEXT_POPUP_FAVADD_OK_TEXT"), 0, this);
    else
        new PlayerPopup(tr("TEXT_POPUP_FAVDEL_OK_TITEL"), tr("TEXT_POPUP_FAVDEL_OK_TEXT"), 0, this);
    // The function lines depend on the favourite state, the category line above all, so a repaint
    // alone would not do.
    refresh();
}

void ChannelDetailView::slotAddToCategory()
{
    if (!m_channel)
        return;
    if (ScreenDialogHost* dialogs = ScreenDialogHost::instance())
        dialogs->openNewCategory(stationId(), ScreenDialogHost::CategoryStation,
                                 DetailPageActions::popupHost(this));
    // Only asks for a repaint; the function lines are not rebuilt here.
    update();
}

void ChannelDetailView::slotRecording()
{
    if (!m_channel)
        return;
    if (ScreenDialogHost* dialogs = ScreenDialogHost::instance())
        dialogs->openManualRecording(stationId(), DetailPageActions::popupHost(this));
}

void ChannelDetailView::slotDeleteChannel()
{
    if (!m_channel || !m_channel->isUserDefined())
        return;
    // The page may show another station or be gone once answered: the answer is about this one.
    const int recordId = m_channel->getId();
    // The guarded pointer turns null when the page is destroyed, and the answer then still deletes
    // the record and refreshes the lists, just without a report.
    QPointer<ChannelDetailView> self(this);
    DetailPageActions::askYes(this, tr("TEXT_POPUP_DELETE_TITEL"),
                              tr("TEXT_POPUP_DELETE_STATION_TEXT"), [self, recordId] {
                                  cUserDefinedStation station;
                                  // Loads the record again by its id instead of using
                                  // m_ownStation, which SetId may have replaced by then. A record
                                  // that can no longer be loaded counts as not removed, since
                                  // remove() is then skipped.
                                  const bool removed = station.load(recordId) && station.remove();
                                  if (removed)
                                      FilterManager::instance()->slotRefreshListModel();
                                  if (self)
                                      self->reportDeleted(removed);
                              });
}

void ChannelDetailView::reportDeleted(bool removed)
{
    // After a failure the page stays open on the station; only a successful delete leads back to
    // the list.
    if (!removed) {
        DetailPageActions::showPopup(this, tr("TEXT_POPUP_DELETE_FAIL_TITEL"),
                                     tr("TEXT_POPUP_DELETE_FAIL_TEXT"), 1);
        return;
    }
    DetailPageActions::showPopup(this, tr("TEXT_POPUP_DELETE_OK_TITEL"),
                                 tr("TEXT_POPUP_DELETE_STATION_OK_TEXT"), 0);
    if (BrowseScreen* screen = browseScreen())
        screen->showListView();
}

void ChannelDetailView::slotPreferences()
{
    if (!m_channel || !m_channel->isUserDefined())
        return;
    // Takes the bare record id, unlike the other dialogs, which get stationId(). Without a dialog
    // host there is no dialog and nothing to connect.
    ScreenDialogHost* dialogs = ScreenDialogHost::instance();
    PopupWidget* dialog =
        dialogs ? dialogs->openNewStation(m_channel->getId(), DetailPageActions::popupHost(this))
                : nullptr;
    // The dialog class lives above the browse screen: connected by name.
    if (dialog)
        connect(dialog, SIGNAL(stationChanged()), this, SLOT(refresh()));
}

void ChannelDetailView::slotRecommend()
{
    if (!m_channel || m_channel->isUserDefined())
        return;
    if (ScreenDialogHost* dialogs = ScreenDialogHost::instance())
        dialogs->openRecommend(stationId(), ScreenDialogHost::RecommendStationKind,
                               DetailPageActions::popupHost(this));
}

void ChannelDetailView::slotGoHome()
{
    if (m_channel)
        DetailPageActions::openHomepage(m_channel->getHomepage());
}
