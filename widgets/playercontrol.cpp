/*
 * Turns play requests and button presses into calls on a player, and the player's reports into the
 * texts and lamps of the panel. A request passes beginRequest(), which asks first if a recording
 * runs, then startRequest(), which stops and swaps the player, then OnPlayButton(), from which
 * startAnew() picks the start method for the type. m_play holds the state that decides what a
 * press or report leads to, and m_queue the entries of a list. Reports come back queued from the
 * players' threads. A replaced player stays in m_players, perhaps still recording, until
 * KillChannelPlayer() or the destructor deletes it.
 */
#include "playercontrol.h"

#include "button.h"
#include "cchannelplayer.h"
#include "channel.h"
#include "clamemp3.h"
#include "cwavoutput.h"
#include "database.h"
#include "folders.h"
#include "label.h"
#include "log.h"
#include "logcategories.h"
#include "noticehost.h"
#include "playerpanelhost.h"
#include "playerview.h"
#include "podcast.h"
#include "recordingindicator.h"
#include "sendung.h"
#include "skinatlas.h"
#include "skinentrypoints.h"
#include "texthelpers.h"
#include "timebar.h"
#include "windowhost.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QUrl>

namespace
{
// Ids of the panel's display lines. TotalLine has two uses: the total time of a list entry, or the
// time of a running recording while a live source is selected.
enum Line { StatusLine = 0, NameLine = 1, TimeLine = 2, TotalLine = 3, BitrateLine = 4 };

constexpr int kChecked = Button::Checked;
// The busy animation of the status line: skin picture, offsets, gap and frame time.
constexpr int kAnimationFrameMs = 200;
// Folder numbers for Folders::getPath(). The recordings folder also takes the time-shift files;
// the program folder holds the help page.
constexpr int kRecordingsFolder = 2;
constexpr int kProgramFolder = 4;
// Time reports queued before a seek are through after this long; a position this close to the
// target is the one the seek reached.
constexpr int kSeekSettleMs = 500;
// In seconds. After a seek to 100 a report of 102 counts as reached at once, while one of 103
// counts only when kSeekSettleMs has passed.
constexpr int kSeekReached = 2;

// Answers of the question before leaving a recording. A popup closed without an answer gives 0.
constexpr int kKeepRecording = 1;
constexpr int kStopRecording = 2;
// Answers of the question about a missing recording file.
constexpr int kDeleteRecording = 1;
constexpr int kSearchFiles = 2;

PlayerControl* g_instance = nullptr;

bool isFileType(int type)
{
    return type == PlayerControl::RecordingType || type == PlayerControl::FileType;
}
} // namespace

// The constructor enters the new object in g_instance, so the pointer from new need not be kept
// here.
PlayerControl* PlayerControl::instance()
{
    if (!g_instance)
        new PlayerControl; // registers itself; lives until the program ends
    return g_instance;
}

// Creates nothing, unlike instance(): null before the first instance() call and again after the
// destructor.
PlayerControl* PlayerControl::existingInstance()
{
    return g_instance;
}

// A paused station and one heard from its time-shift file count as playing too; 0 stands for a
// stopped player or another type of source.
int PlayerControl::playingChannelId() const
{
    return m_requestedType == ChannelType && m_play.state() != Stopped ? m_channelId : 0;
}

// The speaker has to exist before bindMainPlayer(), which hands it to the first player. The last
// heard station is preselected, so that play has something to start; a user's own station gets
// kUserStationOffset added, which keeps its id apart from the others.
PlayerControl::PlayerControl(QObject* parent) : QObject(parent)
{
    g_instance = this;
    m_speaker = new cWavOutput(this);
    // The sink opens the device on the player's thread.
    connect(m_speaker, &cOutputDevice::Error, this, &PlayerControl::OnOutputError,
            Qt::QueuedConnection);
    m_recordings = new RecordingIndicator(this);
    connect(m_recordings, &RecordingIndicator::changed, this, &PlayerControl::showRecording);
    m_noSoundTimer.setSingleShot(true);
    m_noSoundTimer.setInterval(NoSoundMs);
    connect(&m_noSoundTimer, &QTimer::timeout, this, &PlayerControl::noSound);
    if (cChannel* last = getLastRecentChannel())
        m_channelId = last->getId() + (last->isUserDefined() ? kUserStationOffset : 0);
    bindMainPlayer(createPlayer());
}

// The players are children of this object, but they are deleted here by hand, while the speaker
// and the members their signals use still exist. ~QObject would do it only after the members are
// gone.
PlayerControl::~PlayerControl()
{
    disconnect(m_seekConnection);
    if (m_mainPlayer)
        m_mainPlayer->RemoveOutputDevice(m_speaker);
    releaseTimeShift();
    // Players end their threads in their destructors.
    for (const QPointer<cChannelPlayer>& player : m_players) {
        if (player) {
            // Disconnected first, so that nothing the player emits while its thread ends reaches
            // an object being torn down.
            player->disconnect(this);
            delete player.data();
        }
    }
    removeTimeShiftFile();
    if (g_instance == this)
        g_instance = nullptr;
}

// ---- panel helpers ----------------------------------------------------------------------

PlayerView* PlayerControl::view() const
{
    // Null while there is no window. The helpers below check for that, so playing works without a
    // panel.
    WindowHost* window = WindowHost::instance();
    return window ? window->playerView() : nullptr;
}

Button* PlayerControl::button(int id) const
{
    PlayerView* panel = view();
    return panel ? panel->playerButton(id) : nullptr;
}

void PlayerControl::setButtonState(int id, int state)
{
    if (Button* b = button(id))
        b->setState(state);
}

// Changes only the checked bit; the other bits of the button's state stay as they are.
void PlayerControl::setChecked(int id, bool checked)
{
    if (Button* b = button(id))
        b->setState(checked ? (b->state() | kChecked) : (b->state() & ~kChecked));
}

// Clears every bit except the checked one: a button that was lit stays lit, and the rest of its
// state goes back to rest.
void PlayerControl::keepOnlyChecked(int id)
{
    if (Button* b = button(id))
        b->setState(b->state() & kChecked);
}

void PlayerControl::setDisplayText(int line, const QString& text)
{
    if (PlayerView* panel = view())
        panel->setDisplayText(line, text);
}

// The icon sits at the left edge, one pixel above the middle, with the text 5 pixels behind it.
// Label::setIcon() replaces an icon already there, so repeated calls do not pile up.
void PlayerControl::startAnimation()
{
    if (PlayerView* panel = view())
        if (Label* line = panel->displayWidget(StatusLine))
            line->setIcon(SkinPicture::BusyAnimation, -1, 0, 5, kAnimationFrameMs);
}

void PlayerControl::removeAnimation()
{
    if (PlayerView* panel = view())
        if (Label* line = panel->displayWidget(StatusLine))
            line->removeIcon();
}

// The id is read in one of two ways: as a display line when display is true, else as a button. The
// same number can mean something in each, so the flag must match the id.
void PlayerControl::setElementVisible(int id, bool display, bool visible)
{
    PlayerView* panel = view();
    if (!panel)
        return;
    QWidget* element =
        display ? static_cast<QWidget*>(panel->displayWidget(id)) : panel->button(id);
    if (element)
        element->setVisible(visible);
}

// The old connection is dropped before a new one is made. Otherwise a second call with true would
// leave two, and each move of the bar would seek twice.
void PlayerControl::setTimebarActive(bool active)
{
    PlayerView* panel = view();
    Timebar* bar = panel ? panel->timebar() : nullptr;
    if (!bar)
        return;
    bar->setActive(active);
    disconnect(m_seekConnection);
    if (active)
        m_seekConnection =
            connect(bar, &Timebar::MoveToTime, this, &PlayerControl::OnTimebarChange);
}

// Stops seeking but leaves the bar looking as it did, unlike setTimebarActive(false). A paused
// list uses this to keep its position in view.
void PlayerControl::disconnectSeek()
{
    disconnect(m_seekConnection);
}

void PlayerControl::resetTimebar()
{
    PlayerView* panel = view();
    if (Timebar* bar = panel ? panel->timebar() : nullptr)
        bar->OnTimeChanged(0, 0);
}

void PlayerControl::showStatusText(const QString& text, bool animated)
{
    setDisplayText(StatusLine, text);
    if (animated)
        startAnimation();
}

// 3725 seconds give 01:02:05. Negative values show as 00:00:00, and from 100 hours on the first
// field grows to three digits.
QString PlayerControl::timeText(int seconds)
{
    seconds = qMax(0, seconds);
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

// A local file is no list here, although it is played through m_queue with a single entry.
bool PlayerControl::isListType() const
{
    return isFileType(m_requestedType) || m_requestedType == PodcastType;
}

// ---- players ----------------------------------------------------------------------------

cChannelPlayer* PlayerControl::createPlayer()
{
    // Made a child of this object and listed in m_players, by which old players are found again.
    // The recording hand-over is set before the thread starts.
    auto* player = new cChannelPlayer(false, this);
    player->setRecordingHandOver(m_recordingHandOver);
    m_players.append(player);
    // Every player reports its statuses; only the main one drives the panel.
    connect(player, &cChannelPlayer::StatusChanged, this, &PlayerControl::OnStatus,
            Qt::QueuedConnection);
    player->startThread();
    return player;
}

// Moves the panel's signals and the speaker to the given player. StatusChanged is not among the
// connections dropped: it stays from createPlayer(), so an old player still reports the end of its
// recording.
void PlayerControl::bindMainPlayer(cChannelPlayer* player)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_mainConnections))
        disconnect(connection);
    m_mainConnections.clear();
    m_mainPlayer = player;
    // The time is connected twice on purpose. The direct connection notes the newest value at once
    // on the emitting thread; the queued one paints later and can tell by that note whether it is
    // out of date.
    m_mainConnections << connect(player, &cChannelPlayer::TimeChanged, this,
                                 &PlayerControl::OnTimeChanged, Qt::DirectConnection)
                      << connect(player, &cChannelPlayer::TimeChanged, this,
                                 &PlayerControl::OnTimeChangedQueued, Qt::QueuedConnection)
                      << connect(player, &cChannelPlayer::BitrateChanged, this,
                                 &PlayerControl::OnBitrateChanged, Qt::QueuedConnection)
                      << connect(player, &cChannelPlayer::TitleChanged, this,
                                 &PlayerControl::OnTitleChanged, Qt::QueuedConnection)
                      << connect(player, &cChannelPlayer::BufferingProgress, this,
                                 &PlayerControl::OnBufferingProgress, Qt::QueuedConnection);
    player->SetOutputDevice(m_speaker);
    if (PlayerPanelHost* host = PlayerPanelHost::instance())
        host->setChannelPlayer(player);
}

// Returns the previous player, which is still alive and may still be running, now without the
// speaker. The caller has to pass it to releasePlayer(). The speaker is taken from the old player
// before the new one gets it, so the two do not feed it together.
cChannelPlayer* PlayerControl::replaceChannelPlayer()
{
    m_buffering = false;
    cChannelPlayer* previous = m_mainPlayer;
    if (previous)
        previous->RemoveOutputDevice(m_speaker);
    bindMainPlayer(createPlayer());
    return previous;
}

// Lets go of a player that is no longer the main one. An idle one quits at once; one still working
// or recording goes on, marked to be disposed of when it finishes. The mark is set before Stop(),
// so that an end brought about by the stop already finds it.
void PlayerControl::releasePlayer(cChannelPlayer* player, bool stop)
{
    if (!player)
        return;
    player->SetDisposeWhenFinished(true);
    if (stop)
        player->Stop();
    if (!player->IsRequestActive() && !player->IsRecording())
        player->quit();
}

// Reaches the players that exist now; later ones get the stored pointer in createPlayer().
void PlayerControl::setRecordingHandOver(cRecordingHandOver* recordings)
{
    m_recordingHandOver = recordings;
    for (const QPointer<cChannelPlayer>& player : std::as_const(m_players))
        if (player)
            player->setRecordingHandOver(recordings);
}

void PlayerControl::connectApplicationClosing(cChannelPlayer* player)
{
    if (PlayerPanelHost* host = PlayerPanelHost::instance())
        host->connectApplicationClosing(player);
}

// The deletion waits for the event loop, so the caller gets to return first. If the player is gone
// by then, the guard is null and KillChannelPlayer() does nothing.
void PlayerControl::deleteChannelPlayer(cChannelPlayer* player)
{
    QMetaObject::invokeMethod(
        this, [this, guard = QPointer<cChannelPlayer>(player)] { KillChannelPlayer(guard); },
        Qt::QueuedConnection);
}

// The main player is refused, since m_mainPlayer is used without a check in many places.
void PlayerControl::KillChannelPlayer(cChannelPlayer* player)
{
    if (!player || player == m_mainPlayer)
        return;
    if (player == m_timeShiftRecorder)
        m_timeShiftRecorder = nullptr;
    // Taken from the list before the delete: afterwards the list's QPointer would be null and no
    // longer match.
    m_players.removeAll(QPointer<cChannelPlayer>(player));
    delete player;
}

// ---- play requests ----------------------------------------------------------------------

void PlayerControl::beginRequest(std::function<void()> request)
{
    // Without a recording the request runs at once, inside this call. Otherwise it is kept in
    // m_waitingRequest until leaveRecording() gets the answer, so a request must hold copies of
    // what it needs.
    if (!m_mainPlayer || !m_mainPlayer->IsRecording()) {
        startRequest(request);
        return;
    }
    // While the question is open a newer request replaces the waiting one.
    const bool asking = bool(m_waitingRequest);
    // If station A waits and station B is then asked for, the question already open ends up
    // starting B, and A is dropped. Whether a question is open has to be read before this
    // assignment.
    m_waitingRequest = std::move(request);
    if (asking)
        return;
    const QPointer<PlayerControl> self(this);
    NoticeHost::question(
        NoticeHost::OverWindow, tr("TEXT_POPUP_STATIONCHANGE_TITEL"),
        tr("TEXT_POPUP_STATIONCHANGE_TEXT_VANTO"),
        {{kKeepRecording, tr("TEXT_POPUP_RECON")}, {kStopRecording, tr("TEXT_POPUP_RECSTOP")}},
        [self](int answer) {
            if (self)
                self->leaveRecording(answer);
        });
}

// The stop comes first, while the old player is still the main one, and clears its time shift and
// the panel. The request then finds a fresh player; reports the old one still has queued are
// recognised by their sender. An empty request only stops.
void PlayerControl::startRequest(const std::function<void()>& request)
{
    OnStopButton();
    releasePlayer(replaceChannelPlayer(), false);
    if (request)
        request();
}

// The channel id is stored inside the request, not before it: while the question about the
// recording is open, the members still describe what plays now.
void PlayerControl::playChannel(int channelId)
{
    beginRequest([this, channelId] {
        m_channelId = channelId;
        setPlaytyp(ChannelType);
        OnPlayButton();
    });
}

// The lists are copied before beginRequest(), because the request may run long after the caller's
// lists are gone. Without given files the broadcast's own are used, and the entries then have no
// titles.
void PlayerControl::playRecording(int broadcastId, const QStringList* files,
                                  const QStringList* titles, int index)
{
    std::optional<QStringList> givenFiles;
    std::optional<QStringList> givenTitles;
    if (files) {
        givenFiles = *files;
        if (titles)
            givenTitles = *titles;
    }
    beginRequest([this, broadcastId, givenFiles, givenTitles, index] {
        m_broadcastId = broadcastId;
        m_queue.clear();
        if (givenFiles)
            m_queue.setEntries(*givenFiles, givenTitles);
        else if (cSendung* sendung = Database::instance()->getSendung(broadcastId))
            m_queue.setEntries(sendung->getDateien(), std::nullopt);
        if (m_queue.isEmpty())
            return;
        m_queue.setIndex(index);
        m_queue.boundIndex();
        setPlaytyp(RecordingType);
        OnPlayButton();
    });
}

void PlayerControl::playLocalFile(const QString& path, const QString& title)
{
    beginRequest([this, path, title] {
        setPlaytyp(LocalType);
        m_queue.setEntries(QStringList{path}, QStringList{title});
        m_queue.setIndex(0);
        OnPlayButton();
    });
}

void PlayerControl::playPodcast(int podcastId, int index)
{
    beginRequest([this, podcastId, index] {
        m_podcastId = podcastId;
        cPodcast* podcast = Database::instance()->getPodcast(podcastId);
        // An unknown podcast starts nothing, but startRequest() has already stopped what played
        // before.
        if (!podcast)
            return;
        podcast->loadFolgenIfNeeded();
        // The titles come from building the list.
        const QStringList files = podcast->buildPlayList();
        m_queue.setEntries(files, podcast->getPlayListTitles());
        m_queue.setIndex(index);
        setPlaytyp(PodcastType);
        OnPlayButton();
    });
}

// Fills the panel for the last heard station without starting it. With no recent station the name
// line stays untouched and a channel id set earlier is kept.
void PlayerControl::showLastChannel()
{
    setPlaytyp(ChannelType);
    if (cChannel* last = getLastRecentChannel()) {
        m_channelId = last->getId() + (last->isUserDefined() ? kUserStationOffset : 0);
        setDisplayText(NameLine, htmlToPlainText(last->getDisplayName()));
    }
    OnBitrateChanged(0);
    OnTimeChangedQueued(0, 0);
    if (m_channelId)
        if (PlayerView* panel = view())
            panel->initHoverWidget(m_channelId, m_requestedType);
}

void PlayerControl::leaveRecording(int answer)
{
    // Emptied before anything else, so that a request coming later counts as a new one and asks
    // its own question.
    const std::function<void()> request = std::exchange(m_waitingRequest, {});
    // The recording may have ended while the question was open. Then the answer no longer matters
    // and the request simply starts, without a notice.
    if (m_mainPlayer && m_mainPlayer->IsRecording()) {
        // Only an explicit answer stops the recording; a dismissed question keeps it.
        if (answer == kStopRecording) {
            NoticeHost::windowNotice(tr("TEXT_POPUP_STATIONCHANGE_OK_TITEL"),
                                     tr("TEXT_POPUP_STATIONCHANGE_OK_RECSTOP_TEXT"), 2);
            m_mainPlayer->StopRecording();
        } else {
            NoticeHost::windowNotice(tr("TEXT_POPUP_STATIONCHANGE_OK_TITEL"),
                                     tr("TEXT_POPUP_STATIONCHANGE_OK_RECON_TEXT_VANTO"), 2);
            // The recording goes on in the old player, which ends when the recording stops.
            releasePlayer(replaceChannelPlayer(), false);
        }
        setChecked(SkinPicture::RecordButton, false);
    }
    // If the recording was kept, the main player is already a new one here, so the stop in
    // startRequest() does not reach the player that records.
    startRequest(request);
}

// Live sources show bit rate and record button; lists show total time and the skip buttons. The
// range test relies on the list types lying between RecordingType and PodcastType in the enum. A
// type outside is stored but leaves the panel alone.
void PlayerControl::setPlaytyp(int type)
{
    m_requestedType = type;
    bool live;
    if (type == ChannelType || type == LocalType)
        live = true;
    else if (type >= RecordingType && type <= PodcastType)
        live = false;
    else
        return;
    setElementVisible(BitrateLine, true, live);
    setElementVisible(SkinPicture::RecordButton, false, live);
    setElementVisible(TotalLine, true, !live);
    setElementVisible(SkinPicture::BackButton, false, !live);
    setElementVisible(SkinPicture::ForwardButton, false, !live);
    if (live && m_recordings->isRunning())
        showRecording(true, m_recordings->elapsedSeconds());
}

void PlayerControl::setPlayState(int state)
{
    m_play.setState(PlayState::State(state));
    showPlayState();
}

// A playing list gets its time bar for seeking. Paused keeps the bar as it looks but stops
// seeking; stopped also sets it back to zero and puts out the pause lamp.
void PlayerControl::showPlayState()
{
    const PlayState::State state = m_play.state();
    if (state == Playing && isListType()) {
        setTimebarActive(true);
        return;
    }
    if (state != Paused)
        setTimebarActive(false);
    disconnectSeek();
    if (state == Stopped) {
        resetTimebar();
        setChecked(SkinPicture::PauseButton, false);
    }
    emit PlayingChanged();
}

// What PlayState has to know besides the event. It is read anew for each event, because
// pauseLive() and releaseTimeShift() change whether there is a time-shift file.
PlayState::Source PlayerControl::stateSource() const
{
    return {m_requestedType == ChannelType, !m_timeShiftFile.isEmpty()};
}

// For reports of what has already happened, such as started, ended or failed: the actions are
// dropped, and the result says only whether the state changed and the panel needs repainting.
bool PlayerControl::takeEvent(PlayState::Event event)
{
    const PlayState::State before = m_play.state();
    m_play.apply(event, stateSource());
    return m_play.state() != before;
}

// ---- play and stop ----------------------------------------------------------------------

void PlayerControl::OnPlayButton()
{
    takePlayStep(PlayState::Play);
}

// Carries out play, and pause pressed again on a paused station; the two differ only in the event.
void PlayerControl::takePlayStep(PlayState::Event event)
{
    qCDebug(lcWidgets).noquote()
        << QStringLiteral("PlayerControl::OnPlayButton id %1").arg(m_channelId);
    // The lamps below depend on the state being left, so it is read before apply() changes it.
    const PlayState::State before = m_play.state();
    const PlayState::Actions actions = m_play.apply(event, stateSource());
    // A resumed source keeps its title (the time-shift file has none of its own).
    if (actions & PlayState::StartAnew) {
        m_storedTitle.clear();
        startAnew();
        return;
    }
    if (actions & PlayState::ResumePlayer)
        m_mainPlayer->Resume();
    if (actions & PlayState::PlayTimeShiftFile)
        m_mainPlayer->PlayLocalStream(m_timeShiftFile);
    switch (before) {
    case Playing:
    case TimeShiftPlaying:
        setChecked(SkinPicture::PlayButton, true);
        return;
    case Paused:
        // The time bar seeks in a resumed list, not in the time-shift file.
        setTimebarActive(m_play.state() == Playing && isListType());
        setChecked(SkinPicture::PauseButton, false);
        keepOnlyChecked(SkinPicture::PlayButton);
        return;
    case TimeShiftPaused:
        setTimebarActive(false);
        setChecked(SkinPicture::PauseButton, false);
        setChecked(SkinPicture::PlayButton, true);
        return;
    case Stopped:
        return;
    }
}

// Every fresh start comes through here. The flags of the last attempt are cleared, so a new
// failure is told again. soundHeard() has to come before the timer's start, since it stops that
// timer.
void PlayerControl::startAnew()
{
    m_failureReported = false;
    m_outputFailed = false;
    soundHeard();
    m_noSoundTimer.start();
    OnTimeChangedQueued(0, 0);
    switch (m_requestedType) {
    case ChannelType:
        startChannel();
        break;
    case RecordingType:
        startRecording();
        break;
    case PodcastType:
        startPodcast();
        break;
    case LocalType:
        startLocalFile();
        break;
    default: // the unused file type starts nothing
        return;
    }
    emit PlaybackStarted();
}

void PlayerControl::startChannel()
{
    // The record cache loads own stations too and keeps them alive while the player walks
    // their streams.
    cChannel* channel = Database::instance()->getChannel(m_channelId);
    // A station with no stream addresses cannot play: the host is asked to update it, and the play
    // lamp is not lit here.
    if (!channel || channel->getStreams().isEmpty()) {
        if (PlayerPanelHost* host = PlayerPanelHost::instance())
            host->requestChannelUpdate(m_channelId);
        return;
    }
    if (PlayerView* panel = view())
        panel->initHoverWidget(m_channelId, m_requestedType);
    setDisplayText(NameLine, htmlToPlainText(channel->getDisplayName()));
    m_mainPlayer->PlayChannel(channel);
    channel->addToRecent();
    setChecked(SkinPicture::PlayButton, true);
    takeEvent(PlayState::Started);
    showPlayState();
    // State 0 also clears the checked bit, so a pause lamp left from before goes out.
    setButtonState(SkinPicture::PauseButton, 0);
}

void PlayerControl::startRecording()
{
    cSendung* sendung = Database::instance()->getSendung(m_broadcastId);
    if (!sendung || m_queue.isEmpty()) {
        setChecked(SkinPicture::PlayButton, false);
        return;
    }
    setDisplayText(NameLine, htmlToPlainText(sendung->getDisplayTitle()));
    if (const std::optional<QString> title = m_queue.title()) {
        // Kept as well as shown: when the player reports that it plays, OnTitleChanged() puts this
        // text on the line again.
        m_storedTitle = *title;
        setDisplayText(StatusLine, m_storedTitle);
    }
    if (playRecordingFile(sendung))
        recordingStarted(sendung);
}

// The common end of a normal start and of one with newly picked files. Only a finished recording
// is marked as heard, and it is saved only the first time; one still being written stays unheard.
void PlayerControl::recordingStarted(cSendung* sendung)
{
    updateListButtons();
    takeEvent(PlayState::Started);
    showPlayState();
    setButtonState(SkinPicture::PauseButton, 0);
    if (sendung->getStatus() == cSendung::Recorded && !sendung->getSchonGehoert()) {
        sendung->setSchonGehoert(1);
        sendung->save(true);
    }
}

// Returns true once a file has been handed to the player. When the file is missing it asks the
// user and returns false; missingRecordingFiles() may then start the recording later.
bool PlayerControl::playRecordingFile(cSendung* sendung)
{
    if (sendung->getStatus() == cSendung::Recording) {
        // The last part is still being written: it plays as a growing stream.
        m_queue.setFiles(sendung->getDateien());
        if (m_queue.isEmpty())
            return false;
        m_queue.boundIndex();
        // With three parts, index 0 or 1 is a finished file and plays as such; index 2 is the one
        // still growing.
        if (m_queue.isLast())
            m_mainPlayer->PlayLocalStream(m_queue.file());
        else
            m_mainPlayer->PlayLocalFile(m_queue.file());
        return true;
    }
    if (m_queue.index() < m_queue.count() && QFile::exists(m_queue.file())) {
        m_mainPlayer->PlayLocalFile(m_queue.file());
        if (PlayerView* panel = view())
            panel->initHoverWidget(m_broadcastId, m_requestedType);
        return true;
    }
    setChecked(SkinPicture::PlayButton, false);
    if (!PlayerPanelHost::instance())
        return false;
    // The answer comes later: the recording starts from it when the listener finds its files.
    const QPointer<PlayerControl> self(this);
    // The id is taken along instead of the pointer, as the broadcast may no longer exist when the
    // answer comes.
    const int broadcastId = sendung->getId();
    NoticeHost::question(NoticeHost::OverWindow, tr("TEXT_POPUP_RECFILE_FAIL_TITEL"),
                         tr("TEXT_POPUP_RECFILE_FAIL_TEXT"),
                         {{kDeleteRecording, tr("TEXT_POPUP_RECFILE_FAIL_DELETE")},
                          {kSearchFiles, tr("TEXT_POPUP_RECFILE_FAIL_SEARCH")}},
                         [self, broadcastId](int answer) {
                             if (self)
                                 self->missingRecordingFiles(broadcastId, answer);
                         });
    return false;
}

void PlayerControl::missingRecordingFiles(int broadcastId, int answer)
{
    cSendung* sendung = Database::instance()->getSendung(broadcastId);
    PlayerPanelHost* host = PlayerPanelHost::instance();
    // Another request may have come meanwhile: the answer then only deletes.
    if (!sendung || !host)
        return;
    if (answer == kDeleteRecording) {
        sendung->remove();
        return;
    }
    // A search goes on only if the same recording is still the one requested; otherwise the picked
    // files would start over something else. A dismissed question ends here too.
    if (answer != kSearchFiles || m_broadcastId != broadcastId || m_requestedType != RecordingType)
        return;
    QStringList picked = host->getOpenFileNames(tr("TEXT_POPUP_RECFILE_FILEDIALOG_TITEL"),
                                                Folders::getPath(kRecordingsFolder),
                                                tr("TEXT_NAVI_RECORD") + " (*.mp3 *.wav)");
    // Paths that do not exist are dropped, so the recording is never given a list made only of
    // missing files.
    picked.erase(std::remove_if(picked.begin(), picked.end(),
                                [](const QString& path) { return !QFile::exists(path); }),
                 picked.end());
    if (picked.isEmpty())
        return;
    sendung->setDateien(picked);
    // The old titles belonged to the old files and would name the wrong parts.
    m_queue.dropTitles();
    m_queue.setFiles(sendung->getDateien());
    m_queue.setIndex(0);
    if (m_queue.isEmpty())
        return;
    m_mainPlayer->PlayLocalFile(m_queue.file());
    if (PlayerView* panel = view())
        panel->initHoverWidget(m_broadcastId, m_requestedType);
    // playRecordingFile() put the lamp out when it found the file missing, so it is lit again
    // here.
    setChecked(SkinPicture::PlayButton, true);
    recordingStarted(sendung);
}

void PlayerControl::updateListButtons()
{
    if (Button* back = button(SkinPicture::BackButton))
        back->setEnabled(m_queue.canGoBack());
    if (Button* forward = button(SkinPicture::ForwardButton))
        forward->setEnabled(m_queue.canGoForward());
}

void PlayerControl::startPodcast()
{
    cPodcast* podcast = Database::instance()->getPodcast(m_podcastId);
    if (!podcast)
        return;
    setDisplayText(NameLine, htmlToPlainText(podcast->getTitel()));
    if (const std::optional<QString> title = m_queue.title()) {
        m_storedTitle = *title;
        setDisplayText(StatusLine, m_storedTitle);
    }
    // Covers an empty podcast as well as an index past its end; the name line already shows the
    // podcast by then.
    if (!m_queue.isValidIndex()) {
        NoticeHost::windowNotice(tr("TEXT_POPUP_PODCAST_PLAY_FAIL_TITLE"),
                                 tr("TEXT_POPUP_PODCAST_PLAY_FAIL_TEXT"), 1);
        return;
    }
    // Marked as heard before the source is tried, so an episode that then fails to play counts as
    // heard too.
    podcast->setFolgeGehoert(m_queue.index());
    if (WindowHost* window = WindowHost::instance())
        window->updateExtraScreen();
    // A downloaded episode plays from its file, any other from its feed address.
    const QString source = m_queue.file();
    if (!playSource(source, QFileInfo(source).isFile(), true))
        return;
    if (PlayerView* panel = view())
        panel->initHoverWidget(m_podcastId, m_requestedType);
    updateListButtons();
    setButtonState(SkinPicture::PauseButton, 0);
    Database::instance()->addPodcastUsage(m_podcastId);
    takeEvent(PlayState::Started);
    showPlayState();
}

// Returns false after refusing a source, with the error shown and the play lamp out; callers then
// leave m_play as it is. On Windows a path such as C:/music/a.mp3 is read as a URL with the scheme
// c, so it gets past the http test and is taken by the absolute path test, if localAllowed is set.
// wholeFile picks the call for a file of fixed length, as an episode is, over the one for a
// stream.
bool PlayerControl::playSource(const QString& source, bool localAllowed, bool wholeFile)
{
    // Addresses from outside play through the network path, http and https only; a local
    // path only where the listener chose it (or our own download wrote it).
    const QUrl url(source);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (wholeFile)
            m_mainPlayer->PlayFileUrl(source);
        else
            m_mainPlayer->PlayUrl(source);
        return true;
    }
    if (localAllowed && (url.isLocalFile() || QFileInfo(source).isAbsolute())) {
        m_mainPlayer->PlayLocalFile(url.isLocalFile() ? url.toLocalFile() : source);
        return true;
    }
    qCDebug(lcWidgets).noquote() << QStringLiteral("PlayerControl: refused to play %1").arg(source);
    setDisplayText(StatusLine, errorText(4));
    setChecked(SkinPicture::PlayButton, false);
    return false;
}

void PlayerControl::startLocalFile()
{
    if (m_queue.isEmpty())
        return;
    setDisplayText(NameLine, m_queue.title().value_or(QString()));
    if (!playSource(m_queue.file(), true))
        return;
    if (PlayerView* panel = view())
        panel->initHoverWidget(0, m_requestedType);
    setButtonState(SkinPicture::PauseButton, 0);
    setTimebarActive(isListType());
    takeEvent(PlayState::Started);
}

// Serves the stop button and also clears the way for each new request, for advance() and for a
// failed sound device. Stopping the silence timer first keeps a late "no sound" message from
// appearing after the stop.
void PlayerControl::OnStopButton()
{
    soundHeard();
    const PlayState::Actions actions = m_play.apply(PlayState::Stop, stateSource());
    if (m_mainPlayer && (actions & PlayState::StopPlayer))
        m_mainPlayer->Stop();
    if (actions & PlayState::ReleaseTimeShift)
        releaseTimeShift();
    setTimebarActive(false);
    disconnectSeek();
    resetTimebar();
    setChecked(SkinPicture::PauseButton, false);
    // Stopped shows at once: play no longer lit, no time and no bit rate.
    setChecked(SkinPicture::PlayButton, false);
    for (const int line : {TimeLine, TotalLine, BitrateLine})
        setDisplayText(line, QString());
    if (m_recordings->isRunning())
        showRecording(true, m_recordings->elapsedSeconds());
    emit PlayingChanged();
}

// ---- lists ------------------------------------------------------------------------------

void PlayerControl::advance()
{
    // The next entry gets a new player. Reports the finished one still has queued then come from a
    // player that is no longer the main one, and OnStatus() passes over them.
    m_queue.next();
    OnStopButton();
    releasePlayer(replaceChannelPlayer(), false);
    OnPlayButton();
}

// Unlike advance(), this does not go through OnStopButton(): m_play keeps the state the caller's
// event has just set, and OnPlayButton() builds on it.
void PlayerControl::restart()
{
    releasePlayer(replaceChannelPlayer(), true);
    setTimebarActive(false);
    resetTimebar();
    disconnectSeek();
    setChecked(SkinPicture::PauseButton, false);
    OnPlayButton();
}

// The player has ended by itself, so it is not stopped here; only the state and the panel are
// brought to rest.
void PlayerControl::endOfList()
{
    soundHeard();
    setChecked(SkinPicture::PlayButton, false);
    removeAnimation();
    setTimebarActive(false);
    disconnectSeek();
    resetTimebar();
    setChecked(SkinPicture::PauseButton, false);
    takeEvent(PlayState::Ended);
    emit PlayingChanged();
}

// ---- time shift -------------------------------------------------------------------------

QString PlayerControl::freeTimeShiftPath() const
{
    // With playfile_0.mp3 and playfile_1.mp3 present, the result is playfile_2.mp3. Nothing is
    // created, so the name is taken only once the encoder writes to it.
    const QString folder = Folders::getPath(kRecordingsFolder);
    for (int n = 0;; ++n) {
        const QString path = folder + QStringLiteral("playfile_%1.mp3").arg(n);
        if (!QFileInfo::exists(path))
            return path;
    }
}

// The name is cleared even when there was no file to delete: an empty name is what tells
// stateSource() and playsTimeShift() that there is no time shift.
void PlayerControl::removeTimeShiftFile()
{
    if (m_timeShiftFile.size() > 1 && QFile::exists(m_timeShiftFile))
        QFile::remove(m_timeShiftFile);
    m_timeShiftFile.clear();
}

void PlayerControl::releaseTimeShift()
{
    if (cChannelPlayer* recorder = m_timeShiftRecorder) {
        // Cleared first; from here on the recorder is an ordinary old player on its way out.
        m_timeShiftRecorder = nullptr;
        recorder->SetDisposeWhenFinished(true);
        recorder->StopRecording();
        releasePlayer(recorder, true);
        // The recorder may still open its file on its own thread before the stop arrives:
        // the file goes again once the recorder has ended, unless a new pause uses the name.
        const QString file = m_timeShiftFile;
        // With this object as context the lambda runs on its thread, and not at all once the
        // object is gone. The file name is copied because m_timeShiftFile is cleared below.
        connect(recorder, &QThread::finished, this, [this, file] {
            if (file != m_timeShiftFile && QFile::exists(file))
                QFile::remove(file);
        });
    }
    removeTimeShiftFile();
}

// The player of the live station loses the speaker and goes on as a recorder into a file, while a
// new main player stands ready to play that file. An earlier time shift is released first, so that
// there is one recorder at most.
void PlayerControl::pauseLive()
{
    disconnectSeek();
    releaseTimeShift();
    // The file's own time starts at 0. Paused at 00:05:00, its second 10 is shown as 00:05:10.
    m_timeShiftStart = m_shownSeconds;
    cChannelPlayer* recorder = m_mainPlayer;
    recorder->RemoveOutputDevice(m_speaker);
    m_speaker->DeInit();
    const QString path = freeTimeShiftPath();
    auto encoder = std::make_unique<cLameMP3>(path);
    if (encoder->LoadEncoder(128, 0, 0, 0)) {
        m_timeShiftRecorder = recorder;
        m_timeShiftFile = path;
        // release() passes the encoder to the player. If it could not be loaded, the unique_ptr
        // deletes it, and the station is stopped because nothing would keep its sound.
        recorder->StartRecording(encoder.release());
    } else {
        qCDebug(lcWidgets).noquote()
            << QStringLiteral("PlayerControl: the MP3 encoder cannot be loaded; pause without "
                              "time shift");
        releasePlayer(recorder, true);
    }
    // Needed in either case, since the former main player has become the recorder or has been let
    // go.
    bindMainPlayer(createPlayer());
    keepOnlyChecked(SkinPicture::PauseButton);
}

// ---- buttons ----------------------------------------------------------------------------

void PlayerControl::on_btn_pressed()
{
    if (auto* pressed = qobject_cast<Button*>(sender()))
        buttonPressed(pressed->id());
}

void PlayerControl::buttonPressed(int id)
{
    PlayerPanelHost* host = PlayerPanelHost::instance();
    WindowHost* window = WindowHost::instance();
    switch (id) {
    case SkinPicture::PlayButton:
        // A paused source that can go on in its player is resumed and keeps its position. In every
        // other case the current entry starts again with a new player.
        if (m_play.apply(PlayState::PlayPressed, stateSource()) & PlayState::ResumePlayer) {
            m_mainPlayer->Resume();
            showPlayState();
            return;
        }
        m_queue.rewindAfterEnd();
        restart();
        return;
    case SkinPicture::StopButton:
        m_queue.stopAtEnd();
        OnStopButton();
        removeAnimation();
        return;
    case SkinPicture::RecordButton:
        // The button switches recording on and off. Only a playing station can be recorded, heard
        // live or from its time-shift file; otherwise the lamp is put out, so that the press does
        // not leave it lit. Lighting it is left to the player's status 7.
        if (m_mainPlayer->IsRecording()) {
            m_mainPlayer->StopRecording();
        } else if (m_channelId &&
                   (m_play.state() == Playing || m_play.state() == TimeShiftPlaying)) {
            m_mainPlayer->StartRecordingWithDB(m_channelId, QDateTime::currentDateTime());
        } else {
            setChecked(SkinPicture::RecordButton, false);
        }
        return;
    case SkinPicture::MuteButton:
        setMute(!m_speaker->isMuted());
        return;
    case SkinPicture::LogoButton:
        if (host && view())
            host->openUrl(QUrl(view()->getSkinValue(QStringLiteral("MAIN-LogoHompage"))));
        return;
    case SkinPicture::HelpButton:
        if (host)
            host->openUrl(QUrl::fromLocalFile(Folders::getPath(kProgramFolder) +
                                              QStringLiteral("hilfe.html")));
        return;
    case SkinPicture::MinimiseButton:
        if (window)
            window->minimize();
        setButtonState(SkinPicture::MinimiseButton, 0);
        return;
    case SkinPicture::CloseButton:
        qCDebug(lcWidgets).noquote() << QStringLiteral("user terminated");
        if (window)
            window->closeMainWindow();
        return;
    case SkinPicture::PauseButton:
        pausePressed();
        return;
    case SkinPicture::BackButton:
        // goBack() tells whether there was an entry to go to; at the start of the list the press
        // changes nothing. PlayState hears of the skip before restart() plays the new entry.
        if (m_queue.goBack()) {
            m_play.apply(PlayState::Skip, stateSource());
            restart();
        }
        return;
    case SkinPicture::ForwardButton:
        if (m_queue.goForward()) {
            m_play.apply(PlayState::Skip, stateSource());
            restart();
        }
        return;
    case SkinPicture::ExtraScreenButton:
        if (window)
            window->toggleExtraScreen();
        return;
    default:
        // Ids the panel does not know belong to the skin. Its entry points, and the handler within
        // them, may each be absent.
        if (const SkinEntryPoints* skin = SkinAtlas::instance()->entryPoints())
            if (skin->onSkinButton)
                skin->onSkinButton(id);
        return;
    }
}

// A playing station is paused by recording it, as a live stream cannot be held; a list is paused
// in its player and resumed there by the next press.
void PlayerControl::pausePressed()
{
    const bool channel = m_requestedType == ChannelType;
    if (channel && m_play.state() == Paused) {
        // Pause again on a paused channel plays on.
        takePlayStep(PlayState::PausePressed);
        return;
    }
    const PlayState::Actions actions = m_play.apply(PlayState::PausePressed, stateSource());
    if (actions & PlayState::RecordTimeShift) {
        pauseLive();
        return;
    }
    if (actions & PlayState::PausePlayer)
        m_mainPlayer->Pause();
    if (actions & PlayState::ResumePlayer)
        m_mainPlayer->Resume();
    // In a list the lamp follows the action taken: out when the player resumed, otherwise lit as
    // the press left it, with seeking off until play goes on.
    if (!channel) {
        if (actions & PlayState::ResumePlayer) {
            showPlayState();
            setChecked(SkinPicture::PauseButton, false);
        } else {
            disconnectSeek();
            keepOnlyChecked(SkinPicture::PauseButton);
        }
        return;
    }
    setTimebarActive(false);
    if (actions & PlayState::PausePlayer)
        keepOnlyChecked(SkinPicture::PauseButton);
    else
        setChecked(SkinPicture::PauseButton, false);
}

// ---- reports of the player --------------------------------------------------------------

QString PlayerControl::errorText(int status) const
{
    // Status 3 means that playing failed; any other value gives the text for a bad source.
    // playSource() passes 4 for an address it refuses.
    const bool failed = status == 3;
    if (isFileType(m_requestedType))
        return failed ? tr("TEXT_STATUS_ERROR_PLAY_LOCALFILE")
                      : tr("TEXT_STATUS_ERROR_SOURCE_LOCALFILE");
    if (m_requestedType == PodcastType)
        return failed ? tr("TEXT_STATUS_ERROR_PLAY_PODCAST")
                      : tr("TEXT_STATUS_ERROR_SOURCE_PODCAST");
    return failed ? tr("TEXT_STATUS_ERROR_PLAY_STATION") : tr("TEXT_STATUS_ERROR_SOURCE_STATION");
}

// The central slot for what players report: 0 starting, 1 playing, 2 ended, 3 and 4 failed, 5
// buffering, 6 connecting, 7 and 8 recording begun and ended. sender() tells whose report it is,
// so it has to arrive through the signal. An old player's reports are passed over, except the end
// of its recording.
void PlayerControl::OnStatus(int status)
{
    qCDebug(lcWidgets).noquote()
        << QStringLiteral("called PlayerControl::OnStatus(%1)").arg(status);
    if (sender() != m_mainPlayer) {
        qCDebug(lcWidgets).noquote()
            << QStringLiteral("called PlayerControl::OnStatus -alter player");
        if (status == 8) {
            setChecked(SkinPicture::RecordButton, false);
            // A released player kept only for its recording has nothing left to do.
            auto* player = qobject_cast<cChannelPlayer*>(sender());
            if (player && player->disposeWhenFinished() && m_players.contains(player))
                player->Stop();
        }
        return;
    }
    // Reports already under way when the device failed would cover its message.
    if (m_outputFailed && status != 7 && status != 8)
        return;
    switch (status) {
    case 0:
        showStatusText(tr("TEXT_STATUS_START"), true);
        setChecked(SkinPicture::PlayButton, true);
        setChecked(SkinPicture::StopButton, false);
        break;
    case 1:
        // Cleared before the title is shown, so that buffering reports still queued do not cover
        // it.
        m_buffering = false;
        OnTitleChanged(m_storedTitle);
        if (takeEvent(PlayState::Started))
            showPlayState();
        break;
    case 2: {
        qCDebug(lcWidgets).noquote() << QStringLiteral("AUDIO_STOP....");
        // An end reported while another is still being handled is dropped, so the list does not
        // move on twice.
        if (!m_endMutex.tryLock())
            break;
        // A recording in progress may have begun a new part since the list was built. With parts 0
        // and 1 known and part 1 just finished, reading the files again lets part 2 count as the
        // next.
        if (isFileType(m_requestedType))
            if (cSendung* sendung = Database::instance()->getSendung(m_broadcastId))
                if (sendung->getStatus() == cSendung::Recording)
                    m_queue.setFiles(sendung->getDateien());
        if (m_queue.hasNext())
            advance();
        else
            endOfList();
        m_endMutex.unlock();
        qCDebug(lcWidgets).noquote() << QStringLiteral("AUDIO_STOP....processed");
        break;
    }
    case 3:
    case 4:
        qCDebug(lcWidgets).noquote() << QStringLiteral("AUDIO_STOP_ERROR");
        // An episode that fails is skipped in favour of the next. Only the last one, or a source
        // of another type, gets as far as the error message.
        if (m_requestedType == PodcastType && m_queue.hasNext()) {
            advance();
            break;
        }
        m_buffering = false;
        soundHeard();
        setDisplayText(StatusLine, errorText(status));
        setChecked(SkinPicture::PlayButton, false);
        removeAnimation();
        // Nothing plays any more: play starts anew, and the list no longer marks the station.
        if (takeEvent(PlayState::Failed))
            showPlayState();
        reportFailure(errorText(status), tr("TEXT_POPUP_PLAY_FAIL_TEXT"));
        break;
    case 5:
        // Once told that nothing comes, the line keeps saying so while the player tries on.
        showStatusText(m_silenceTold ? tr("TEXT_STATUS_NO_SOUND") : tr("TEXT_STATUS_BUFFER"), true);
        // Stays false once silence has been told; otherwise the next progress report would replace
        // that message with a percentage.
        m_buffering = !m_silenceTold;
        break;
    case 6:
        showStatusText(m_silenceTold ? tr("TEXT_STATUS_NO_SOUND") : tr("TEXT_STATUS_CONNECT"),
                       true);
        break;
    case 7:
        setChecked(SkinPicture::RecordButton, true);
        m_recordings->refresh();
        break;
    case 8:
        setChecked(SkinPicture::RecordButton, false);
        m_recordings->refresh();
        break;
    default:
        break;
    }
    qCDebug(lcWidgets).noquote() << QStringLiteral("called PlayerControl::OnStatus exit");
}

// Runs on the player's thread, ahead of its queued twin, and only stores the number. The panel
// must not be touched from here.
void PlayerControl::OnTimeChanged(int seconds, int)
{
    m_pendingTime = seconds;
}

// Shows the newest time and drops what is out of date. Along the way the first report from the
// main player ends the wait for sound, and the result of a seek is logged.
void PlayerControl::OnTimeChangedQueued(int seconds, int total)
{
    // A report the player queued before it was stopped would paint over the cleared line.
    if (m_outputFailed || (sender() && m_play.state() == Stopped))
        return;
    // The player counts time only while sound comes out.
    if (sender() && sender() == m_mainPlayer && m_noSoundTimer.isActive())
        soundHeard();
    // The position a seek reached, from every report (one may be passed over below when a
    // newer is on its way), or the one reached once the reports queued before it are through.
    if (m_seekTarget >= 0 && sender() && sender() == m_mainPlayer &&
        (qAbs(seconds - m_seekTarget) <= kSeekReached || m_seekClock.elapsed() >= kSeekSettleMs)) {
        qCDebug(lcWidgets).noquote()
            << QStringLiteral("PlayerControl: position %1 s after a seek to %2 s")
                   .arg(seconds)
                   .arg(m_seekTarget);
        m_seekTarget = -1;
    }
    // If 10 and then 11 were reported before the event loop ran, the slot sees 11 pending when 10
    // arrives and returns; 11 is then painted, and -1 marks that nothing is pending.
    const int pending = m_pendingTime;
    if (pending >= 0 && pending != seconds)
        return; // a newer time is on its way
    m_pendingTime = -1;
    // The time-shift file begins where the live channel was paused: its time goes on from there.
    if (playsTimeShift())
        seconds += m_timeShiftStart;
    // Holds the time with the shift added; pauseLive() takes it as the point where its file
    // begins.
    m_shownSeconds = seconds;
    setDisplayText(TimeLine, timeText(seconds));
    // While a live source plays, line 3 shows a running recording's time instead.
    if (!(isLiveType() && m_recordings->isRunning()))
        setDisplayText(TotalLine, timeText(total));
    emit TimeChanged(seconds, total);
}

void PlayerControl::OnBitrateChanged(int kbit)
{
    if (m_outputFailed || (sender() && m_play.state() == Stopped))
        return;
    setDisplayText(BitrateLine, QStringLiteral("%1 ").arg(kbit) + tr("TEXT_KBIT"));
}

void PlayerControl::OnTitleChanged(const QString& title)
{
    if (m_outputFailed)
        return;
    // A list's own titles name its entries; the title of a channel or an address comes from
    // its stream (a local file's list holds only the name shown in line 1).
    if (!(isListType() && m_queue.hasTitles()) && !playsTimeShift())
        m_storedTitle = title;
    // While a time-shift file or a titled list plays, the title passed in is ignored, and the
    // stored one is shown again.
    setDisplayText(StatusLine, m_storedTitle);
    removeAnimation();
}

void PlayerControl::OnVolumeChanged(int value)
{
    Database::instance()->setSysVal(QStringLiteral("lastVolume"), QString::number(value), true);
    // Half way is normal loudness: 50 gives 1.0, 25 gives 0.5, and 100 doubles it to 2.0.
    m_speaker->setVolume(float(value * 2) / 100.0f);
}

void PlayerControl::OnBufferingProgress(int percent)
{
    // A report of a player no longer the main one, or queued before buffering ended, is void.
    if (!m_buffering || m_outputFailed || (sender() && sender() != m_mainPlayer))
        return;
    QString text = tr("TEXT_STATUS_BUFFER");
    // At 0 the plain text stands alone; at 40 it ends in ": 40%".
    if (percent > 0)
        text += QStringLiteral(": %1%").arg(percent);
    setDisplayText(StatusLine, text);
}

// Stays in force until startAnew() clears m_outputFailed; until then status, time, bit rate and
// title reports are held off, so the message remains readable.
void PlayerControl::OnOutputError(int code)
{
    if (code != 3)
        return;
    qCDebug(lcWidgets).noquote() << QStringLiteral("PlayerControl: no sound device can be opened");
    m_outputFailed = true;
    // Without a device the player would go on reading and counting time in silence.
    if (m_play.state() != Stopped) {
        OnStopButton();
        setChecked(SkinPicture::PlayButton, false);
        removeAnimation();
    }
    setDisplayText(StatusLine, tr("TEXT_STATUS_ERROR_SOUNDDEVICE"));
    reportFailure(tr("TEXT_POPUP_SOUNDDEVICE_TITEL"), tr("TEXT_POPUP_SOUNDDEVICE_TEXT"));
}

// Called when the timer set in startAnew() runs out without soundHeard(). The player is not
// stopped and may still succeed; only the message and the status line change. A paused source is
// expected to be silent and is passed over.
void PlayerControl::noSound()
{
    if (m_outputFailed || m_play.state() != Playing)
        return;
    qCDebug(lcWidgets).noquote() << QStringLiteral(
                                        "PlayerControl: no sound %1 ms after the play request")
                                        .arg(m_noSoundTimer.interval());
    m_silenceTold = true;
    m_buffering = false;
    showStatusText(tr("TEXT_STATUS_NO_SOUND"), true);
    PlayerView* panel = view();
    // The accessible name is read because Label::setText() keeps the original spelling there,
    // while the shown text may be in capitals.
    const Label* name = panel ? panel->displayWidget(NameLine) : nullptr;
    reportFailure(tr("TEXT_POPUP_NO_SOUND_TITLE"),
                  tr("TEXT_POPUP_NO_SOUND_TEXT").arg(name ? name->accessibleName() : QString()));
}

// Called when the first time report arrives, and also on stop, end and error, where waiting for
// sound no longer makes sense.
void PlayerControl::soundHeard()
{
    m_noSoundTimer.stop();
    m_silenceTold = false;
}

// Shows one message per start: a player that keeps trying can fail repeatedly, and startAnew()
// clears the flag for the next attempt.
void PlayerControl::reportFailure(const QString& title, const QString& text)
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    NoticeHost::message(title, text);
}

void PlayerControl::setMute(bool mute)
{
    m_speaker->setMute(mute);
    setChecked(SkinPicture::MuteButton, mute);
}

bool PlayerControl::playsTimeShift() const
{
    return m_requestedType == ChannelType && !m_timeShiftFile.isEmpty() &&
           (m_play.state() == TimeShiftPlaying || m_play.state() == TimeShiftPaused);
}

bool PlayerControl::isLiveType() const
{
    return m_requestedType == ChannelType || m_requestedType == LocalType;
}

void PlayerControl::showRecording(bool running, int elapsedSeconds)
{
    const bool recording = running || (m_mainPlayer && m_mainPlayer->IsRecording());
    setChecked(SkinPicture::RecordButton, recording);
    if (!isLiveType())
        return;
    setElementVisible(TotalLine, true, running);
    setDisplayText(TotalLine, running ? recordingText(elapsedSeconds) : QString());
}

QString PlayerControl::recordingText(int elapsedSeconds) const
{
    const QString time = timeText(elapsedSeconds);
    const int recorded = m_recordings->channelId();
    // The channel that plays is the one recorded: the time says enough.
    if (!recorded ||
        (m_requestedType == ChannelType && m_play.state() != Stopped && recorded == m_channelId))
        return tr("%1 TEXT_RECORDING_TIME").arg(time);
    // The recorded station may have been deleted meanwhile, or have no name; then the time is
    // shown alone.
    const cChannel* channel = Database::instance()->getChannel(recorded);
    const QString name = channel ? htmlToPlainText(channel->getDisplayName()) : QString();
    if (name.isEmpty())
        return tr("%1 TEXT_RECORDING_TIME").arg(time);
    // The station's name is shortened to what the line can show beside the time.
    const QString rest = QLatin1Char(' ') + time;
    PlayerView* panel = view();
    const Label* line = panel ? panel->displayWidget(TotalLine) : nullptr;
    if (!line)
        return tr("TEXT_RECORDING_STATION %1").arg(name) + rest;
    const QFontMetrics metrics(line->font());
    const int room = line->width() - metrics.horizontalAdvance(
                                         tr("TEXT_RECORDING_STATION %1").arg(QString()) + rest);
    return tr("TEXT_RECORDING_STATION %1")
               .arg(metrics.elidedText(name, Qt::ElideRight, qMax(0, room))) +
           rest;
}

void PlayerControl::OnTimebarChange(int seconds)
{
    if (!m_mainPlayer)
        return;
    qCDebug(lcWidgets).noquote() << QStringLiteral("PlayerControl: seek to %1 s").arg(seconds);
    // Target and clock are set before Seek(), so that a quick report already finds them. They feed
    // the log entry in OnTimeChangedQueued(); a second seek replaces the first one's target and
    // restarts the clock.
    m_seekTarget = seconds;
    m_seekClock.start();
    m_mainPlayer->Seek(seconds);
}
