/*
 * Builds the icon panels that lie over the rows of a broadcast list: one class serves a whole row,
 * the other a single related entry within it. Each keeps its broadcast's id, looks the object up
 * in Database and chooses its icons by the recording status, which it remembers as the status
 * shown. When Database reports a recording change, a panel looks its broadcast up again and
 * replaces the icons only if the status differs from the one shown. A click acts on the broadcast
 * directly, opens a dialog or asks a question first; the helpers at the top hold the actions both
 * classes share.
 */
#include "broadcasthoverwidget.h"

#include "abstractlistview.h"
#include "broadcastdetailview.h"
#include "browsescreen.h"
#include "cinternet.h"
#include "database.h"
#include "deletesendung.h"
#include "filtermanager.h"
#include "listpanels.h"
#include "logcategories.h"
#include "screendialoghost.h"
#include "sendung.h"
#include "skinapi.h"
#include "texthelpers.h"

#include <QCoreApplication>
#include <QDebug>

namespace
{
constexpr int kNaviBroadcasts = 15;
constexpr int kNaviBroadcastDetails = 16;

// Any group kind other than NoGroup counts, so callers need not tell the kinds apart.
bool belongsToRegularRecording(cSendung* broadcast)
{
    return broadcast->loadGroupInfo() != cSendung::NoGroup;
}

// Ends the regular recording the broadcast belongs to, with its notice.
void endRegularRecording(const RowHoverWidget& panel, cSendung* broadcast)
{
    broadcast->deletePeriodicalRecording();
    panel.notice("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TITEL",
                 "TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TEXT");
}

// Ends the broadcast's regular recording, or makes one of it: a broadcast the service does
// not know goes to the regular-recording dialog on dialogHost.
void toggleRegular(const RowHoverWidget& panel, cSendung* broadcast, QWidget* dialogHost)
{
    // Membership is tested before the id: a broadcast with id 0 that already belongs to a regular
    // recording is ended here and never reaches the dialog.
    if (belongsToRegularRecording(broadcast)) {
        endRegularRecording(panel, broadcast);
    } else if (broadcast->getSendungId() == 0) {
        if (ScreenDialogHost* dialogs = RowHoverWidget::dialogs())
            dialogs->openRegularRecording(broadcast->getId(), dialogHost);
        // Leaves before the model refresh below, because this branch only hands over to the dialog
        // and changes no recording itself. Without a dialog host the click has no effect.
        return;
    } else {
        // The result picks the notice: 1 the SENDUNG texts, 2 the MEHRTEILER texts. Any other
        // result stays silent, yet the model is still refreshed afterwards.
        switch (broadcast->sendRecordingEntry()) {
        case 1:
            panel.notice("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_TITEL",
                         "TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_TEXT");
            break;
        case 2:
            panel.notice("TEXT_POPUP_TIMER_REC_REGULAR_MEHRTEILER_TITEL",
                         "TEXT_POPUP_TIMER_REC_REGULAR_MEHRTEILER_TEXT");
            break;
        default:
            break;
        }
    }
    FilterManager::instance()->updateModel();
}

// Switches the broadcast's protection; the notice tells the new state.
void switchProtection(const RowHoverWidget& panel, cSendung* broadcast)
{
    // The action gets the state before the switch, not the wanted one. It must not be touched
    // after the call, since it deletes itself.
    auto* action = new deleteSendung(broadcast, panel.popupHost());
    action->DoSchuetzen(broadcast->getGeschuetzt() != 0); // deletes itself
}

// Asks first; the broadcast (looked up again by id when answered) goes only on "yes".
// The panel may be gone by the answer; its popup host outlives it.
void deleteAfterQuestion(const RowHoverWidget& panel, int popupKind, int broadcastId)
{
    // The callback holds an id and a QPointer instead of the panel or the broadcast, as either may
    // be gone when the answer comes. Should the host be destroyed after all, the QPointer reads as
    // null and does not dangle.
    const QPointer<QWidget> host = panel.popupHost();
    panel.askDelete(popupKind, [broadcastId, host] {
        // A broadcast that vanished while the question was open yields null, and the "yes" then
        // does nothing.
        if (cSendung* broadcast = Database::instance()->getSendung(broadcastId)) {
            auto* action = new deleteSendung(broadcast, host);
            action->DoDelete(); // stops a running recording first; deletes itself
        }
    });
}

} // namespace

// ---- BroadcastHoverWidget ------------------------------------------------------------------

BroadcastHoverWidget::BroadcastHoverWidget(int row, QWidget* parent) : RowHoverWidget(row, parent)
{
    // Recordings start and end on their players' threads.
    connect(Database::instance(), &Database::updateRecording, this,
            &BroadcastHoverWidget::followStatus, Qt::QueuedConnection);
}

// Takes the id first and adds icons only if the database knows the broadcast. Otherwise the panel
// is placed without icons, but the id stays, so followStatus() can look it up again.
void BroadcastHoverWidget::setup(int x, int y, int pictureId, int secondPictureId, int broadcastId)
{
    m_broadcastId = broadcastId;
    m_broadcast = Database::instance()->getSendung(broadcastId);
    HoverWidget::setup(x, y, pictureId, secondPictureId, broadcastId);
    if (m_broadcast)
        addIcons();
}

// Runs on a recording change without asking which broadcast it concerned; the comparison with
// m_shownStatus decides whether this row is affected. An unchanged status keeps the icons as they
// are.
void BroadcastHoverWidget::followStatus()
{
    if (m_broadcastId <= 0)
        return;
    // The pointer is renewed even when the status turns out to be the same. If the broadcast is
    // gone it becomes null, and the slots that test it then do nothing.
    m_broadcast = Database::instance()->getSendung(m_broadcastId);
    if (!m_broadcast || m_broadcast->getStatus() == m_shownStatus)
        return;
    removeIcons();
    // Points at one of the icons just removed, so it must be cleared before slotProtect() could
    // use it. addIcons() sets it again only for a finished recording.
    m_protect = nullptr;
    addIcons();
    iconsReplaced();
}

// Needs a non-null m_broadcast, which both callers check beforehand.
void BroadcastHoverWidget::addIcons()
{
    m_shownStatus = m_broadcast->getStatus();
    addOption(LeftColumn, 5, SkinPicture::DetailsIcon, "TEXT_OPTIONS_DET", "TEXT_OPTIONS_TOOL_DET",
              &BroadcastHoverWidget::slotDetail);
    const QString homepage = m_broadcast->getHomepage();
    // Shared by the programme and the planned or running cases. It takes 24 and 43 in the right
    // column; the Recorded case puts its delete icon at 24 there, so it cannot simply call this as
    // well.
    const auto addHomepage = [&] {
        markHomepage(addOption(RightColumn, 24, homepageIcon(homepage), "TEXT_OPTIONS_HOME",
                               "TEXT_OPTIONS_TOOL_HOME_BROADCAST",
                               &BroadcastHoverWidget::slotHomepage),
                     homepage);
        addOption(RightColumn, 43, SkinPicture::RecommendIcon, "TEXT_OPTIONS_EMPFEHLEN",
                  "TEXT_OPTIONS_TOOL_EMPFEHLEN_BROADCAST", &BroadcastHoverWidget::slotRecommend);
    };

    switch (m_shownStatus) {
    case cSendung::Programme:
        addOption(RightColumn, 5, SkinPicture::TimerIcon, "TEXT_OPTIONS_TIMER",
                  "TEXT_OPTIONS_TOOL_TIMER", &BroadcastHoverWidget::slotRecord);
        addHomepage();
        break;
    case cSendung::Planned:
    case cSendung::Recording: {
        addOption(LeftColumn, 24, SkinPicture::SettingsIcon, "TEXT_OPTIONS_SETTINGS",
                  "TEXT_OPTIONS_TOOL_SETTINGS", &BroadcastHoverWidget::slotSettings);
        const bool regular = belongsToRegularRecording(m_broadcast);
        addOption(LeftColumn, 43, SkinPicture::RegularRecordingIcon,
                  regular ? "TEXT_OPTIONS_REC_ONCE" : "TEXT_OPTIONS_REC_REGULAR",
                  regular ? "TEXT_OPTIONS_TOOL_REC_ONCE" : "TEXT_OPTIONS_TOOL_REC_REGULAR",
                  &BroadcastHoverWidget::slotToogleRegular, 2);
        addOption(RightColumn, 5, SkinPicture::StopRecordingIcon, "TEXT_OPTIONS_REC_STOP",
                  "TEXT_OPTIONS_TOOL_REC_STOP", &BroadcastHoverWidget::slotStopRecord);
        addHomepage();
        break;
    }
    case cSendung::Recorded: {
        addOption(LeftColumn, 24, SkinPicture::CategoryIcon, "TEXT_OPTIONS_KATEGORIE",
                  "TEXT_OPTIONS_TOOL_KATEGORIE", &BroadcastHoverWidget::slotAddCategory);
        // The caption names what a click will do, not the present state: a protected recording
        // offers PROTECT_OFF. The label is kept so that slotProtect() can reword it in place,
        // because switching protection is not a status change followStatus() would notice.
        const bool isProtected = m_broadcast->getGeschuetzt() != 0;
        m_protect =
            addOption(RightColumn, 5, SkinPicture::ProtectedIcon,
                      isProtected ? "TEXT_OPTIONS_PROTECT_OFF" : "TEXT_OPTIONS_PROTECT",
                      isProtected ? "TEXT_OPTIONS_TOOL_PROTECT_OFF" : "TEXT_OPTIONS_TOOL_PROTECT",
                      &BroadcastHoverWidget::slotProtect);
        addOption(RightColumn, 24, SkinPicture::DeleteIcon, "TEXT_OPTIONS_DELETE",
                  "TEXT_OPTIONS_TOOL_DELETE_RECORD", &BroadcastHoverWidget::slotDeleteRecording);
        break;
    }
    default:
        break;
    }
}

void BroadcastHoverWidget::slotDetail()
{
    if (!m_broadcast)
        return;
    const int row = optionPanelRow<BroadcastDetailView>(kNaviBroadcasts, kNaviBroadcastDetails,
                                                        ListKinds::Broadcasts, m_broadcastId);
    // The 0 selects the row's own broadcast; related ones count from 1, as slotButtonDetails()
    // passes them.
    showDetails(row, 0);
}

void BroadcastHoverWidget::slotRecord()
{
    // The row shows the planned state; only a refusal is told.
    if (!m_broadcast || !m_broadcast->plan(popupHost()))
        return;
    // A report deletes itself once answered; the application owns it until then.
    auto* report = new cInternet(QCoreApplication::instance());
    // Reached only when plan() succeeded, so a refused recording is not reported.
    report->SendRecordingEntry(m_broadcast->getSendungId(), m_broadcast->getVorschauId());
}

void BroadcastHoverWidget::slotToogleRegular()
{
    if (m_broadcast)
        toggleRegular(*this, m_broadcast, popupHost());
}

void BroadcastHoverWidget::slotStopRecord()
{
    if (!m_broadcast)
        return;
    // Stopping from the row also ends the regular recording, before the single one is stopped.
    // slotButtonStopRecording() differs: it stops only its own entry.
    if (belongsToRegularRecording(m_broadcast))
        endRegularRecording(*this, m_broadcast);
    // Asks for the current status instead of using m_shownStatus, which can lag because the change
    // signal is queued. A recording that has just started is therefore stopped, not treated as
    // still planned.
    if (m_broadcast->getStatus() == cSendung::Planned)
        m_broadcast->AbortTimer(true);
    else
        m_broadcast->OnStopRecordTimer();
}

void BroadcastHoverWidget::slotHomepage()
{
    if (m_broadcast)
        openHomepage(m_broadcast->getHomepage());
}

void BroadcastHoverWidget::slotRecommend()
{
    if (ScreenDialogHost* opener = dialogs())
        opener->openRecommend(m_broadcastId, ScreenDialogHost::RecommendBroadcast, popupHost());
}

// Opens the settings for the row's related broadcasts as a group, or for this broadcast alone.
// With related ids 12 and 15 the dialog gets {12, 15} and group true; with none it gets
// {m_broadcastId} and false.
void BroadcastHoverWidget::slotSettings()
{
    if (!m_broadcast)
        return;
    QList<int> ids;
    AbstractListView* view = listView();
    // The panel's own list comes first, the browse screen's broadcast list second. With neither,
    // ids stays empty and the single case below applies.
    if (!view)
        if (BrowseScreen* screen = browseScreen())
            view = screen->listView(ListKinds::Broadcasts);
    if (view) {
        const QModelIndex row = view->rowIndex(view->rowOfId(m_broadcastId));
        // The row is invalid when the list does not hold this broadcast; that too ends in the
        // single case.
        if (row.isValid())
            for (cSendung* related : m_broadcast->getFolgen(row))
                ids.append(related->getId());
    }
    const bool group = !ids.isEmpty();
    if (!group)
        ids.append(m_broadcastId);
    if (ScreenDialogHost* opener = dialogs())
        opener->openRecordingSettings(ids, group, popupHost());
}

void BroadcastHoverWidget::slotAddCategory()
{
    if (ScreenDialogHost* opener = dialogs())
        opener->openNewCategory(m_broadcastId, ScreenDialogHost::CategoryBroadcast, popupHost());
}

void BroadcastHoverWidget::slotProtect()
{
    if (!m_broadcast)
        return;
    // Must be read before the switch, since the new caption is derived from the old state: if it
    // was protected, the icon now offers to protect again.
    const bool wasProtected = m_broadcast->getGeschuetzt() != 0;
    switchProtection(*this, m_broadcast);
    // There is no such label unless the icons were built for a finished recording.
    if (!m_protect)
        return;
    setCaption(m_protect,
               wasProtected ? tr("TEXT_OPTIONS_PROTECT") : tr("TEXT_OPTIONS_PROTECT_OFF"));
    m_protect->setToolTip(wasProtected ? tr("TEXT_OPTIONS_TOOL_PROTECT")
                                       : tr("TEXT_OPTIONS_TOOL_PROTECT_OFF"));
}

void BroadcastHoverWidget::slotDeleteRecording()
{
    if (m_broadcast)
        deleteAfterQuestion(*this, 1, m_broadcastId);
}

// ---- BroadcastSmallHoverWidget -------------------------------------------------------------

BroadcastSmallHoverWidget::BroadcastSmallHoverWidget(int row, QWidget* parent)
    : RowHoverWidget(row, parent)
{
    // Queued so that followStatus() runs on this widget's own thread; widgets may not be changed
    // from a player's thread.
    connect(Database::instance(), &Database::updateRecording, this,
            &BroadcastSmallHoverWidget::followStatus, Qt::QueuedConnection);
}

// The index carries the row's broadcast id as its display data and the list of related ids under
// Qt::UserRole. relatedRow counts from 0 in that list: with ids 40, 41, 42 a relatedRow of 1
// selects 41, while -1 or 3 selects nothing.
void BroadcastSmallHoverWidget::setupRelated(int x, int y, int pictureId, int secondPictureId,
                                             const QModelIndex& index, int relatedRow)
{
    if (index.isValid()) {
        m_rowBroadcast = Database::instance()->getSendung(index.data().toInt());
        const QVariantList related = index.data(Qt::UserRole).toList();
        if (relatedRow >= 0 && relatedRow < related.size())
            m_related = Database::instance()->getSendung(related.at(relatedRow).toInt());
    }
    // Without a related broadcast neither the tools nor the base setup are run.
    if (!m_related)
        return;
    m_recordId = m_related->getId();
    m_relatedRow = relatedRow;
    addTools();
    HoverWidget::setup(x, y, pictureId, secondPictureId, m_recordId);
}

void BroadcastSmallHoverWidget::followStatus()
{
    if (m_recordId <= 0)
        return;
    m_related = Database::instance()->getSendung(m_recordId);
    if (!m_related || m_related->getStatus() == m_shownStatus)
        return;
    removeIcons();
    addTools();
    iconsReplaced();
}

// Each addTool() call returns the place for the next tool, so tools left out leave no gap and the
// order of the calls is the order on the panel. Needs a non-null m_related, which both callers
// check.
void BroadcastSmallHoverWidget::addTools()
{
    // Read once, so that the remembered status and the chosen tools agree even if a recording
    // starts on another thread meanwhile.
    const int status = m_related->getStatus();
    m_shownStatus = status;
    const bool planned = status == cSendung::Planned || status == cSendung::Recording;
    int next = addTool(LeftColumn, SkinPicture::DetailsIcon, nullptr, "TEXT_OPTIONS_TOOL_DET",
                       &BroadcastSmallHoverWidget::slotButtonDetails);
    if (planned) {
        next = addTool(next, SkinPicture::SettingsIcon, "TEXT_OPTIONS_SETTINGS_DET",
                       "TEXT_OPTIONS_SETTINGS_DET", &BroadcastSmallHoverWidget::slotButtonSettings);
        // Taken from the row's broadcast, not the related one, because slotButtonRecRegularily()
        // toggles the row's. Without a row broadcast the tool offers regular recording, but a
        // click does nothing.
        const bool regular = m_rowBroadcast && belongsToRegularRecording(m_rowBroadcast);
        next = addTool(next, SkinPicture::RegularRecordingIcon,
                       regular ? "TEXT_OPTIONS_REC_ONCE" : "TEXT_OPTIONS_REC_REGULAR_DET",
                       regular ? "TEXT_OPTIONS_TOOL_REC_ONCE" : "TEXT_OPTIONS_REC_REGULAR_DET",
                       &BroadcastSmallHoverWidget::slotButtonRecRegularily);
        next = addTool(next, SkinPicture::StopRecordingIcon, "TEXT_OPTIONS_REC_STOP_DET",
                       "TEXT_OPTIONS_REC_STOP_DET",
                       &BroadcastSmallHoverWidget::slotButtonStopRecording);
    } else if (status == cSendung::Recorded) {
        next = addTool(next, SkinPicture::CategoryIcon, "TEXT_OPTIONS_KATEGORIE",
                       "TEXT_OPTIONS_KATEGORIE", &BroadcastSmallHoverWidget::slotButtonAddCategory);
        // Again the action a click performs, not the present state; it serves as both texts of the
        // tool.
        const char* protect = m_related->getGeschuetzt() != 0 ? "TEXT_OPTIONS_TOOL_PROTECT_OFF"
                                                              : "TEXT_OPTIONS_TOOL_PROTECT";
        next = addTool(next, SkinPicture::ProtectedIcon, protect, protect,
                       &BroadcastSmallHoverWidget::slotButtonProtectSequence);
        next = addTool(next, SkinPicture::DeleteIcon, "TEXT_OPTIONS_TOOL_DELETE_SENDUNG",
                       "TEXT_OPTIONS_TOOL_DELETE_SENDUNG",
                       &BroadcastSmallHoverWidget::slotButtonDeleteSequence);
    } else if (status == cSendung::Programme) {
        next = addTool(next, SkinPicture::TimerIcon, "TEXT_OPTIONS_TOOL_TIMER",
                       "TEXT_OPTIONS_TOOL_TIMER", &BroadcastSmallHoverWidget::slotButtonTimer);
    }
    if (status != cSendung::Recorded) {
        const QString homepage = m_related->getHomepage();
        // addTool() returns a place, so the label needed by markHomepage() comes back through the
        // last argument.
        Label* label = nullptr;
        addTool(next, homepageIcon(homepage), "TEXT_OPTIONS_TOOL_HOME_BROADCAST",
                "TEXT_OPTIONS_TOOL_HOME_BROADCAST",
                &BroadcastSmallHoverWidget::slotButtonGotoHomepage, &label);
        markHomepage(label, homepage);
    }
}

void BroadcastSmallHoverWidget::repaintParent()
{
    // update() only schedules the repaint, so several calls in a row may merge into one.
    if (parentWidget())
        parentWidget()->update();
}

void BroadcastSmallHoverWidget::slotButtonDetails()
{
    // Shifted by one because 0 stands for the row's own broadcast: the first related entry,
    // m_relatedRow 0, is passed as 1.
    showDetails(index(), m_relatedRow + 1);
}

void BroadcastSmallHoverWidget::slotButtonSettings()
{
    // Only this entry's id with group false, even if the row has more related broadcasts;
    // slotSettings() is the one that opens them together.
    if (ScreenDialogHost* opener = dialogs())
        opener->openRecordingSettings({m_recordId}, false, popupHost());
}

void BroadcastSmallHoverWidget::slotButtonRecRegularily()
{
    if (m_rowBroadcast)
        toggleRegular(*this, m_rowBroadcast, this);
}

void BroadcastSmallHoverWidget::slotButtonStopRecording()
{
    if (!m_related)
        return;
    // A planned recording becomes a programme entry again, its armed start with it.
    if (m_related->getStatus() == cSendung::Planned)
        m_related->AbortTimer(true);
    else
        m_related->OnStopRecordTimer();
    repaintParent();
}

void BroadcastSmallHoverWidget::slotButtonTimer()
{
    // A refused plan leaves the row as it was, so the repaint follows only on success.
    if (m_related && m_related->plan(popupHost()))
        repaintParent();
}

void BroadcastSmallHoverWidget::slotButtonAddCategory()
{
    if (ScreenDialogHost* opener = dialogs())
        opener->openNewCategory(m_recordId, ScreenDialogHost::CategoryBroadcast, popupHost());
}

void BroadcastSmallHoverWidget::slotButtonProtectSequence()
{
    if (!m_related)
        return;
    switchProtection(*this, m_related);
    repaintParent();
}

void BroadcastSmallHoverWidget::slotButtonDeleteSequence()
{
    if (m_related)
        deleteAfterQuestion(*this, 5, m_recordId);
}

void BroadcastSmallHoverWidget::slotButtonGotoHomepage()
{
    if (!m_related)
        return;
    qCDebug(lcBrowse) << "BroadcastSmallHoverWidget calling homepage:"
                      << urlForLog(m_related->getHomepage());
    openHomepage(m_related->getHomepage());
}

void BroadcastSmallHoverWidget::slotButtonMitnehmen() {}

void BroadcastSmallHoverWidget::slotButtonRecommend() {}
