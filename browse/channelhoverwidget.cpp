/*
 * Fills the hover panel with the options that suit one station and carries them out. setup() must
 * come first: it stores the id, looks up the record and creates the options, leaving out those
 * that do not apply. The slots hand the stored row id to dialogs and the detail page, and use the
 * record for the favourite state and the homepage. updateFavoriteLabel() brings the favourite
 * option in line with the record after setup, on each opening and after a toggle.
 */
#include "channelhoverwidget.h"

#include "channel.h"
#include "channeldetailview.h"
#include "database.h"
#include "filtermanager.h"
#include "listpanels.h"
#include "screendialoghost.h"
#include "skinapi.h"

namespace
{
// The group whose model is updated after a favourite was toggled.
constexpr int kFavouritesGroup = 3;
constexpr int kNaviStations = 0;
constexpr int kNaviStationDetails = 4;
} // namespace

ChannelHoverWidget::ChannelHoverWidget(int row, QWidget* parent) : RowHoverWidget(row, parent) {}

void ChannelHoverWidget::setup(int x, int y, int pictureId, int secondPictureId, int stationId)
{
    // Stored as given, offset included, because the dialogs and the detail page expect the row id.
    m_stationId = stationId;
    m_channel = Database::instance()->getChannel(stationId);
    HoverWidget::setup(x, y, pictureId, secondPictureId, stationId);
    // The base class is set up even without a record; the panel then gets no options from here,
    // and m_favorite stays unset for a new panel.
    if (!m_channel)
        return;
    const bool own = m_channel->isUserDefined();
    // An own station counts as no favourite whatever its record says, which also keeps the
    // category option away from it.
    const bool favorite = !own && m_channel->isFavorite();

    // The second argument is the position within the column: the options stand at 5, 24 and 43, a
    // step of 19.
    addOption(LeftColumn, 5, SkinPicture::DetailsIcon, "TEXT_OPTIONS_DET", "TEXT_OPTIONS_TOOL_DET",
              &ChannelHoverWidget::slotDetailView);
    if (!own) {
        m_favorite =
            addOption(LeftColumn, 24,
                      favorite ? SkinPicture::FavoriteRemoveIcon : SkinPicture::FavoriteAddIcon,
                      favorite ? "TEXT_OPTIONS_FAVDEL" : "TEXT_OPTIONS_FAVADD",
                      favorite ? "TEXT_OPTIONS_TOOL_FAVDEL" : "TEXT_OPTIONS_TOOL_FAVADD",
                      &ChannelHoverWidget::slotToggleFavorites);
        // Gives the new option the same caption, padded tooltip and icon placing that it gets
        // after a toggle, so both ways look alike.
        updateFavoriteLabel();
    }
    // Decided by the state at setup; updateFavoriteLabel() changes the favourite option only.
    if (favorite)
        addOption(LeftColumn, 43, SkinPicture::CategoryIcon, "TEXT_OPTIONS_KATEGORIE",
                  "TEXT_OPTIONS_TOOL_KATEGORIE", &ChannelHoverWidget::slotAddCategory);
    addOption(RightColumn, 5, SkinPicture::TimerIcon, "TEXT_OPTIONS_TIMER",
              "TEXT_OPTIONS_TOOL_TIMER", &ChannelHoverWidget::slotTimer);
    const QString homepage = m_channel->getHomepage();
    // The option is added whatever the address is; the address chooses the icon and is passed on
    // to markHomepage() with the new option.
    markHomepage(addOption(RightColumn, 24, homepageIcon(homepage), "TEXT_OPTIONS_HOME",
                           "TEXT_OPTIONS_TOOL_HOME_STATION", &ChannelHoverWidget::slotOpenWebSite),
                 homepage);
    addOption(RightColumn, 43, SkinPicture::RecommendIcon, "TEXT_OPTIONS_EMPFEHLEN",
              "TEXT_OPTIONS_TOOL_EMPFEHLEN_STATION", &ChannelHoverWidget::slotRecommendStation);
}

void ChannelHoverWidget::updateFavoriteLabel()
{
    // m_favorite is null for an own station, so open() can call this for every kind of station.
    if (!m_favorite || !m_channel)
        return;
    const bool favorite = m_channel->isFavorite();
    setCaption(m_favorite, favorite ? tr("TEXT_OPTIONS_FAVDEL") : tr("TEXT_OPTIONS_FAVADD"));
    m_favorite->setToolTip(QStringLiteral("  %1  ").arg(favorite ? tr("TEXT_OPTIONS_TOOL_FAVDEL")
                                                                 : tr("TEXT_OPTIONS_TOOL_FAVADD")));
    m_favorite->setIcon(favorite ? SkinPicture::FavoriteRemoveIcon : SkinPicture::FavoriteAddIcon,
                        0, 5, 5, 200);
    m_favorite->update();
}

void ChannelHoverWidget::open()
{
    // The favourite state may have changed elsewhere since setup, for instance on the detail page,
    // so the label is corrected before the panel opens.
    updateFavoriteLabel();
    RowHoverWidget::open();
}

void ChannelHoverWidget::slotToggleFavorites()
{
    if (!m_channel || m_channel->isUserDefined())
        return;
    // The toggle comes first: the group model, the notice and the label are all meant to show the
    // new state.
    m_channel->toggleFavorite();
    FilterManager::instance()->updateGroupModel(kFavouritesGroup);
    if (m_channel->isFavorite())
        notice("TEXT_POPUP_FAVADD_OK_TITEL", "TEXT_POPUP_FAVADD_OK_TEXT");
    else
        notice("TEXT_POPUP_FAVDEL_OK_TITEL", "TEXT_POPUP_FAVDEL_OK_TEXT");
    updateFavoriteLabel();
}

void ChannelHoverWidget::slotAddCategory()
{
    if (ScreenDialogHost* opener = dialogs())
        opener->openNewCategory(m_stationId, ScreenDialogHost::CategoryStation, popupHost());
}

void ChannelHoverWidget::slotDetailView()
{
    // The row is worked out from the station id at the time of the click, and showDetails() gets
    // that result.
    const int row = optionPanelRow<ChannelDetailView>(kNaviStations, kNaviStationDetails,
                                                      ListKinds::Stations, m_stationId);
    showDetails(row, 0);
}

void ChannelHoverWidget::slotOpenWebSite()
{
    // Reads the address from the record at the click instead of keeping the one seen by setup().
    if (m_channel)
        openHomepage(m_channel->getHomepage());
}

void ChannelHoverWidget::slotRecommendStation()
{
    if (ScreenDialogHost* opener = dialogs())
        opener->openRecommend(m_stationId, ScreenDialogHost::RecommendStationKind, popupHost());
}

void ChannelHoverWidget::slotTimer()
{
    if (ScreenDialogHost* opener = dialogs())
        opener->openManualRecording(m_stationId, popupHost());
}
