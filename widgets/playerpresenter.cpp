/*
 * Carries traffic both ways between the playback controller and the skinned panel. Presses arrive
 * as element ids in buttonPressed(), which hands player buttons to the controller and deals with
 * the rest itself. Reports arrive as the controller's signals; the slots look their element up in
 * the view when the signal comes, so elements the skin left out are skipped. The view calls
 * bindSpectrum() and bindTimebar() once it has made those elements. m_seeks, set by controller
 * reports, decides whether moves of the time bar reach the controller.
 */
#include "playerpresenter.h"

#include "button.h"
#include "cwavoutput.h"
#include "folders.h"
#include "font.h"
#include "label.h"
#include "logcategories.h"
#include "noticehost.h"
#include "playerpanelhost.h"
#include "playerview.h"
#include "safehtml.h"
#include "skinatlas.h"
#include "skinentrypoints.h"
#include "spectrumanalyzer.h"
#include "timebar.h"
#include "windowhost.h"

#include <QFontMetrics>
#include <QUrl>

namespace
{
// The busy animation of the status line: its frame time.
constexpr int kAnimationFrameMs = 200;
// Recordings that share the total line take turns: each for this many of their second reports.
constexpr int kRecordingTurnTicks = 2;
constexpr int kProgramFolder = 4;

struct ControlElement {
    PlayerControl::Control control;
    int id;
};
// Read in both directions: elementId() goes from control to id, buttonPressed() from id to
// control. A control without a row gets id 0.
constexpr ControlElement kControls[] = {
    {PlayerControl::PlayControl, SkinPicture::PlayButton},
    {PlayerControl::PauseControl, SkinPicture::PauseButton},
    {PlayerControl::StopControl, SkinPicture::StopButton},
    {PlayerControl::RecordControl, SkinPicture::RecordButton},
    {PlayerControl::MuteControl, SkinPicture::MuteButton},
    {PlayerControl::BackControl, SkinPicture::BackButton},
    {PlayerControl::ForwardControl, SkinPicture::ForwardButton},
};
} // namespace

PlayerPresenter::PlayerPresenter(PlayerControl* control, PlayerView* view)
    : QObject(view), m_control(control), m_view(view)
{
    connect(view, &PlayerView::elementPressed, this, &PlayerPresenter::buttonPressed);
    // Joined before the layout, so that the stored volume the view sets on its new slider also
    // reaches the controller.
    connect(view, &PlayerView::volumeChanged, control, &PlayerControl::OnVolumeChanged);
    connect(control, &PlayerControl::lineChanged, this, &PlayerPresenter::setLine);
    connect(control, &PlayerControl::lineShown, this, &PlayerPresenter::showLine);
    connect(control, &PlayerControl::busyChanged, this, &PlayerPresenter::setBusy);
    connect(control, &PlayerControl::checkedChanged, this, &PlayerPresenter::setChecked);
    connect(control, &PlayerControl::controlReset, this, &PlayerPresenter::resetControl);
    connect(control, &PlayerControl::controlEnabled, this,
            [this](PlayerControl::Control which, bool enabled) {
                if (Button* b = button(which))
                    b->setEnabled(enabled);
            });
    connect(control, &PlayerControl::controlShown, this,
            [this](PlayerControl::Control which, bool visible) {
                if (Button* b = button(which))
                    b->setVisible(visible);
            });
    connect(control, &PlayerControl::timebarActiveChanged, this,
            &PlayerPresenter::setTimebarActive);
    // Only the seeking stops here; unlike setTimebarActive(false) this leaves the bar's active
    // state as it is.
    connect(control, &PlayerControl::seekingStopped, this, [this] { m_seeks = false; });
    connect(control, &PlayerControl::timebarReset, this, &PlayerPresenter::resetTimebar);
    connect(control, &PlayerControl::recordingsShown, this, &PlayerPresenter::showRecordings);
    connect(control, &PlayerControl::itemChanged, view,
            [view](int id, int type) { view->initHoverWidget(id, type); });
    connect(control, &PlayerControl::filesWanted, this, &PlayerPresenter::pickFiles);
    connect(control, &PlayerControl::episodeHeard, this, [] {
        if (WindowHost* window = WindowHost::instance())
            window->updateExtraScreen();
    });
}

int PlayerPresenter::elementId(PlayerControl::Control control)
{
    for (const ControlElement& entry : kControls)
        if (entry.control == control)
            return entry.id;
    return 0;
}

Button* PlayerPresenter::button(PlayerControl::Control control) const
{
    return m_view->playerButton(elementId(control));
}

// ---- what the panel sends -----------------------------------------------------------------

void PlayerPresenter::buttonPressed(int id)
{
    // Player buttons are settled here even when the controller is gone, so their ids never reach
    // the skin's handler below.
    for (const ControlElement& entry : kControls) {
        if (entry.id == id) {
            if (m_control)
                m_control->on_btn_pressed(entry.control);
            return;
        }
    }
    WindowHost* window = WindowHost::instance();
    switch (id) {
    case SkinPicture::LogoButton:
        openOnDesktop(QUrl(m_view->getSkinValue(QStringLiteral("MAIN-LogoHompage"))));
        return;
    case SkinPicture::HelpButton:
        openOnDesktop(
            QUrl::fromLocalFile(Folders::getPath(kProgramFolder) + QStringLiteral("hilfe.html")));
        return;
    case SkinPicture::MinimiseButton:
        if (window)
            window->minimize();
        if (Button* minimise = m_view->playerButton(SkinPicture::MinimiseButton))
            minimise->setState(0);
        return;
    case SkinPicture::CloseButton:
        qCDebug(lcWidgets).noquote() << QStringLiteral("user terminated");
        if (window)
            window->closeMainWindow();
        return;
    case SkinPicture::ExtraScreenButton:
        if (window)
            window->toggleExtraScreen();
        return;
    default:
        // Ids known to neither the table nor the switch go to the skin. Its entry points and the
        // handler in them may both be null, and then the press has no effect.
        if (const SkinEntryPoints* skin = SkinAtlas::instance()->entryPoints())
            if (skin->onSkinButton)
                skin->onSkinButton(id);
        return;
    }
}

void PlayerPresenter::bindSpectrum()
{
    SpectrumAnalyzer* meter = m_view->spectrum();
    cWavOutput* speaker = m_control ? m_control->loudspeaker() : nullptr;
    if (!meter || !speaker)
        return;
    // The meter's tick takes the levels; a signal wakes it only when it rests.
    meter->setLevelTap(speaker->tapLevels());
    // Queued, so setLevel() runs from the meter's event loop and not inside the output's emit.
    connect(speaker, &cOutputDevice::SpectrumChanged, meter, &SpectrumAnalyzer::setLevel,
            Qt::QueuedConnection);
    // Direct, so the output has the new wish before the meter's emit returns; the call runs in the
    // emitting thread.
    connect(meter, &SpectrumAnalyzer::levelsWanted, speaker, &cWavOutput::setLevelsWanted,
            Qt::DirectConnection);
    // A window that starts hidden (in the tray) wants none until it shows.
    speaker->setLevelsWanted(meter->isVisible());
}

void PlayerPresenter::bindTimebar()
{
    Timebar* bar = m_view->timebar();
    if (!bar)
        return;
    bar->setTimeSource(m_control);
    // Moves count only while m_seeks is set; those made before setTimebarActive(true) or after
    // seekingStopped are dropped.
    connect(bar, &Timebar::MoveToTime, this, [this](int seconds) {
        if (m_seeks && m_control)
            m_control->OnTimebarChange(seconds);
    });
}

void PlayerPresenter::openOnDesktop(const QUrl& url)
{
    PlayerPanelHost* host = PlayerPanelHost::instance();
    // Without a host nothing is opened and no notice appears; the notice is for a host that tried
    // and failed.
    if (!host || host->openUrl(url))
        return;
    qCWarning(lcWidgets).noquote() << QStringLiteral("no program opens %1").arg(url.toString());
    NoticeHost::windowNotice(tr("TEXT_POPUP_NO_BROWSER_TITEL"), tr("TEXT_POPUP_NO_BROWSER_TEXT"),
                             1);
}

void PlayerPresenter::pickFiles(const QString& caption, const QString& folder,
                                const QString& filter, const PlayerControl::FilesAnswer& answer)
{
    if (PlayerPanelHost* host = PlayerPanelHost::instance())
        answer(host->getOpenFileNames(caption, folder, filter));
}

// ---- what the controller shows ------------------------------------------------------------

void PlayerPresenter::setChecked(PlayerControl::Control control, bool checked)
{
    if (Button* b = button(control))
        b->setState(checked ? (b->state() | Button::Checked) : (b->state() & ~Button::Checked));
}

void PlayerPresenter::resetControl(PlayerControl::Control control, bool keepChecked)
{
    // Where setChecked() changes the Checked bit alone, this drops all other bits. Checked
    // survives only if keepChecked is true and the bit was there already; it is never newly set.
    if (Button* b = button(control))
        b->setState(keepChecked ? (b->state() & Button::Checked) : 0);
}

void PlayerPresenter::setBusy(bool busy)
{
    Label* line = m_view->displayWidget(PlayerControl::StatusLine);
    if (!line)
        return;
    if (busy)
        line->setIcon(SkinPicture::BusyAnimation, -1, 0, 5, kAnimationFrameMs);
    else
        line->removeIcon();
}

void PlayerPresenter::setLine(PlayerControl::Line line, const QString& text)
{
    // The enum value serves as the view's line id, so PlayerControl::Line has to match the ids the
    // skin passes to addDisplay().
    m_view->setDisplayText(line, text);
    // The total line names no recordings any more.
    if (line == PlayerControl::TotalLine)
        if (Label* label = m_view->displayWidget(line))
            label->setToolTip(QString());
}

void PlayerPresenter::showLine(PlayerControl::Line line, bool visible)
{
    if (Label* label = m_view->displayWidget(line))
        label->setVisible(visible);
}

void PlayerPresenter::setTimebarActive(bool active)
{
    m_seeks = active;
    if (Timebar* bar = m_view->timebar())
        bar->setActive(active);
}

void PlayerPresenter::resetTimebar()
{
    if (Timebar* bar = m_view->timebar())
        bar->OnTimeChanged(0, 0);
}

// The turn is a running count divided by kRecordingTurnTicks. With three recordings, counts 0 and
// 1 show the first, 2 and 3 the second, 4 and 5 the third, and 6 starts over. The count is not
// reset, so a new list may begin at any of its entries.
void PlayerPresenter::showRecordings(const QList<RecordingShown>& recordings)
{
    Label* line = m_view->displayWidget(PlayerControl::TotalLine);
    // An empty list leaves the line as it was and must not get further, since the turn is taken
    // modulo the list's size.
    if (!line || recordings.isEmpty())
        return;
    const QString stationLabel = PlayerControl::tr("TEXT_RECORDING_STATION %1");
    // The wording depends on recording.station, not on the station passed in, so an empty name
    // still yields the full wording, whose width can then be measured. The time is appended after
    // arg(), so a %1 inside a station's name is not replaced by it.
    const auto text = [&](const RecordingShown& recording, const QString& station) {
        const QString time = PlayerControl::timeText(recording.seconds);
        return recording.station.isEmpty() ? PlayerControl::tr("%1 TEXT_RECORDING_TIME").arg(time)
                                           : stationLabel.arg(station) + QLatin1Char(' ') + time;
    };
    QStringList all;
    QStringList names;
    for (const RecordingShown& recording : recordings) {
        all << text(recording, recording.station);
        names << recording.station;
    }
    // The line has room for one recording: several take turns.
    const RecordingShown& shown =
        recordings.at(m_recordingTurn++ / kRecordingTurnTicks % recordings.size());
    // The name is shortened to what the line can show beside the time, keeping what tells it
    // from the others: names of one station's broadcasts differ at their end ("Radio 1, 23:17
    // Uhr"), those of one station's channels too ("Radio 1 - Kanal 2").
    const QFontMetrics metrics(line->font());
    const int room = line->width() - metrics.horizontalAdvance(text(shown, QString()));
    const QString name = elideApart(shown.station, names, metrics, room);
    // Written through the view, as setLine() would clear the tooltip. The view also makes the
    // shortened text the line's spoken name, so the full list has to be set afterwards.
    m_view->setDisplayText(PlayerControl::TotalLine, text(shown, name));
    if (recordings.size() > 1)
        qCDebug(lcWidgets).noquote() << "PlayerPresenter: line 3 names" << name;
    // Spoken and at the pointer: every recording that runs.
    line->setAccessibleName(all.join(QStringLiteral(" | ")));
    line->setToolTip(plainToolTip(all.join(QLatin1Char('\n'))));
}
