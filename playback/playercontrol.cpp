/*
 * Turns play requests and panel presses into orders for the main channel player, and reports back
 * to the panel by signals. A request passes beginRequest(), which may first ask about a running
 * recording, and startRequest(), which stops the old source and puts a fresh main player in place;
 * then it sets type and source and calls OnPlayButton(). For each event PlayState::apply() changes
 * the state and returns actions, which the methods here carry out on the player and the time-shift
 * file. The one loudspeaker sink is lent to the current main player and taken back before the next
 * gets it.
 */
#include "playercontrol.h"

#include "cchannelplayer.h"
#include "channel.h"
#include "channelfetch.h"
#include "cwavoutput.h"
#include "database.h"
#include "logcategories.h"
#include "noticehost.h"
#include "podcast.h"
#include "sendung.h"
#include "silencewatch.h"
#include "speakerloan.h"

#include <utility>

namespace
{
// Answers of the question before leaving a recording. A popup closed without an answer gives 0.
constexpr int kKeepRecording = 1;
constexpr int kStopRecording = 2;

PlayerControl* g_instance = nullptr;
} // namespace

PlayerControl* PlayerControl::instance()
{
    if (!g_instance)
        new PlayerControl; // registers itself; lives until the program ends
    return g_instance;
}

// A paused or time-shifted channel counts as well; 0 comes from the state Stopped or from another
// requested type.
int PlayerControl::playingChannelId() const
{
    return m_requestedType == ChannelType && m_play.state() != Stopped ? m_channelId : 0;
}

PlayerControl::PlayerControl(QObject* parent) : QObject(parent)
{
    // Registered first, so that a call of instance() while the members are being made finds this
    // object instead of making a second one.
    g_instance = this;
    m_speaker = new cWavOutput(this);
    // The sink opens the device on the player's thread.
    connect(m_speaker, &cOutputDevice::Error, this, &PlayerControl::OnOutputError,
            Qt::QueuedConnection);
    connect(m_speaker, &cWavOutput::DeviceLost, this, &PlayerControl::OnOutputLost,
            Qt::QueuedConnection);
    connect(m_speaker, &cWavOutput::DeviceRestored, this, &PlayerControl::OnOutputRestored,
            Qt::QueuedConnection);
    connect(m_speaker, &cWavOutput::DeviceMuted, this, &PlayerControl::OnOutputMuted,
            Qt::QueuedConnection);
    m_speakerLoan = new SpeakerLoan(m_speaker, this);
    m_recordings = new StationRecording(this);
    connect(m_recordings, &StationRecording::changed, this, &PlayerControl::showRecording);
    m_silence = new SilenceWatch(this);
    connect(m_silence, &SilenceWatch::silent, this, &PlayerControl::noSound);
    m_fetch = new ChannelFetch(this);
    connect(m_fetch, &ChannelFetch::fetched, this, &PlayerControl::channelFetched);
    // Only presets the id, with the offset that marks own stations; nothing starts to play here.
    if (cChannel* last = getLastRecentChannel())
        m_channelId = last->getId() + (last->isUserDefined() ? kUserStationOffset : 0);
    // Comes last, because binding lends the sink through m_speakerLoan and the new player's
    // reports reach the members made above.
    bindMainPlayer(createPlayer());
}

PlayerControl::~PlayerControl()
{
    m_speakerLoan->takeBack(m_mainPlayer);
    releaseTimeShift();
    // Players end their threads in their destructors.
    for (const QPointer<cChannelPlayer>& player : m_players) {
        if (player) {
            // A player that is ending may still report; none of that may reach an object that is
            // being destroyed.
            player->disconnect(this);
            delete player.data();
        }
    }
    // Done after the players are gone, so that neither the recorder nor the main player still uses
    // the file.
    removeTimeShiftFile();
    // A controller made later has put itself in g_instance; its registration must stay.
    if (g_instance == this)
        g_instance = nullptr;
}

// ---- what the panel shows ----------------------------------------------------------------

void PlayerControl::setLine(Line line, const QString& text)
{
    if (line == NameLine)
        m_shownName = text;
    else if (line == StatusLine)
        m_shownStatus = text;
    emit lineChanged(line, text);
}

// A repeat of the shown text with the same busy state emits nothing, so reports that come often do
// not restart the animation.
void PlayerControl::showStatus(const QString& text, bool busy)
{
    if (text == m_shownStatus && busy == m_busy)
        return;
    setLine(StatusLine, text);
    setBusy(busy);
}

// A lost device goes before missing sound, and both go before the report. They show busy whatever
// the caller asked for, and the report's own text is not kept here; a title can return later
// because m_storedTitle holds it.
void PlayerControl::showReport(const QString& text, bool busy)
{
    if (m_request.waitsForDevice())
        showStatus(tr("TEXT_STATUS_ERROR_SOUNDDEVICE"), true);
    else if (m_silence->isTold())
        showStatus(tr("TEXT_STATUS_NO_SOUND"), true);
    else
        showStatus(text, busy);
}

void PlayerControl::showTitle()
{
    showReport(m_storedTitle, false);
}

void PlayerControl::setBusy(bool busy)
{
    m_busy = busy;
    emit busyChanged(busy);
}

// A negative time counts as 0. For 3725 seconds the parts are 3725 / 3600 = 1, 125 / 60 = 2 and
// 3725 % 60 = 5, which gives "01:02:05"; 90000 seconds give "25:00:00".
QString PlayerControl::timeText(int seconds)
{
    seconds = qMax(0, seconds);
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

bool PlayerControl::isRecordingType() const
{
    return m_requestedType == RecordingType || m_requestedType == FileType;
}

bool PlayerControl::isListType() const
{
    return isRecordingType() || m_requestedType == PodcastType;
}

// ---- players ----------------------------------------------------------------------------

cChannelPlayer* PlayerControl::createPlayer()
{
    auto* player = new cChannelPlayer(false, this);
    player->setRecordingHandOver(m_recordingHandOver);
    m_players.append(player);
    // Every player reports its statuses; only the main one drives the panel.
    connect(player, &cChannelPlayer::StatusChanged, this, &PlayerControl::OnStatus,
            Qt::QueuedConnection);
    // Started after the status connection is made, so that the first report of the thread is not
    // missed.
    player->startThread();
    return player;
}

// Moves the panel's reports from the former main player to this one. The former keeps its status
// connection from createPlayer() but no longer sends time, bit rate, title or buffering. The sink
// must have been taken back from it before, as replaceChannelPlayer() does.
void PlayerControl::bindMainPlayer(cChannelPlayer* player)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_mainConnections))
        disconnect(connection);
    m_mainConnections.clear();
    m_mainStopped = false;
    m_mainPlayer = player;
    // The time is connected twice: the direct slot notes the newest value on the emitting thread,
    // the queued one handles it on this object's thread. Qt calls slots in the order of
    // connection, so the value is noted before the queued call is posted.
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
    m_speakerLoan->lendTo(player);
    emit mainPlayerChanged(player);
}

// The old player comes back neither stopped nor released; the callers here hand it to
// releasePlayer(), without which it would stay in m_players with its thread running.
cChannelPlayer* PlayerControl::replaceChannelPlayer()
{
    m_buffering = false;
    m_refilling = false;
    cChannelPlayer* previous = m_mainPlayer;
    // Before bindMainPlayer(), which lends the sink to the new player: two players must not hold
    // it at once.
    m_speakerLoan->takeBack(previous);
    bindMainPlayer(createPlayer());
    return previous;
}

void PlayerControl::releasePlayer(cChannelPlayer* player, bool stop)
{
    if (!player)
        return;
    // Set before Stop(), so that a player that finishes quickly already knows that it is to be
    // disposed of.
    player->SetDisposeWhenFinished(true);
    if (stop)
        player->Stop();
    // Only an idle player is ended at once. One that still has a request or records goes on and is
    // disposed of when it has finished, which is how a recording outlives a change of station.
    if (!player->IsRequestActive() && !player->IsRecording())
        player->quit();
}

void PlayerControl::setRecordingHandOver(cRecordingHandOver* recordings)
{
    m_recordingHandOver = recordings;
    for (const QPointer<cChannelPlayer>& player : std::as_const(m_players))
        if (player)
            player->setRecordingHandOver(recordings);
}

// The unique connection makes a repeated call for the same player harmless: the slot still runs
// once when the program ends.
void PlayerControl::connectApplicationClosing(cChannelPlayer* player)
{
    connect(this, &PlayerControl::applicationEnds, player,
            &cChannelPlayer::slotApplicationTerminates, Qt::UniqueConnection);
}

void PlayerControl::applicationClosing()
{
    // A live pause ends with the program: its file goes now.
    releaseTimeShift();
    emit applicationEnds();
    if (m_mainPlayer) {
        m_mainPlayer->Stop();
        if (m_mainPlayer->IsRecording())
            m_mainPlayer->StopRecording();
    }
}

void PlayerControl::deleteChannelPlayer(cChannelPlayer* player)
{
    // Queued, so that a player may ask for its own deletion without being destroyed in the middle
    // of that call. The guard becomes null if the player is gone before the call runs, and
    // KillChannelPlayer() ignores null.
    QMetaObject::invokeMethod(
        this, [this, guard = QPointer<cChannelPlayer>(player)] { KillChannelPlayer(guard); },
        Qt::QueuedConnection);
}

void PlayerControl::KillChannelPlayer(cChannelPlayer* player)
{
    // The main player is spared: m_mainPlayer is a plain pointer used all over this class, so a
    // player must be replaced before it can go.
    if (!player || player == m_mainPlayer)
        return;
    if (player == m_timeShiftRecorder)
        m_timeShiftRecorder = nullptr;
    // Removed while the player still lives; after the delete the list's entry would be null and
    // would no longer match.
    m_players.removeAll(QPointer<cChannelPlayer>(player));
    delete player;
}

// ---- play requests ----------------------------------------------------------------------

void PlayerControl::beginRequest(std::function<void()> request)
{
    // With no recording to ask about, the request runs before this call returns; otherwise it
    // waits in m_waitingRequest for leaveRecording().
    if (!m_mainPlayer || !m_mainPlayer->IsRecording()) {
        startRequest(request);
        return;
    }
    // While the question is open a newer request replaces the waiting one.
    const bool asking = bool(m_waitingRequest);
    m_waitingRequest = std::move(request);
    // The question already open serves the newer request too: after playChannel(5) and then
    // playChannel(7), the answer starts channel 7 alone.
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

void PlayerControl::startRequest(const std::function<void()>& request)
{
    // Must come before the replacement, since it stops whatever player is the main one at that
    // moment. That is also why the old player is released without a second stop.
    stopSource();
    releasePlayer(replaceChannelPlayer(), false);
    if (request)
        request();
}

void PlayerControl::playChannel(int channelId)
{
    // The members change when the request runs, not at the call: while the question is open the
    // old source still plays, and playingChannelId() has to name it.
    beginRequest([this, channelId] {
        m_channelId = channelId;
        setPlaytyp(ChannelType);
        OnPlayButton();
    });
}

void PlayerControl::playRecording(int broadcastId, const QStringList* files,
                                  const QStringList* titles, int index)
{
    // The request may run long after this call, when the caller's lists are gone, so it carries
    // copies. No value in givenFiles means that the broadcast's own files are looked up; titles
    // given without files are ignored.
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
        else if (cSendung* sendung = Database::instance()->getSendung(broadcastId)) {
            // Loading the files names them.
            const QStringList files = sendung->getDateien();
            m_queue.setEntries(files, sendung->getInfoLines());
        }
        // Without an entry nothing starts; the former source is stopped by then, and the requested
        // type stays as it was.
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

void PlayerControl::showLastChannel()
{
    // Does not go through beginRequest(), so no player is stopped or replaced and no question is
    // asked.
    setPlaytyp(ChannelType);
    if (cChannel* last = getLastRecentChannel()) {
        m_channelId = last->getId() + (last->isUserDefined() ? kUserStationOffset : 0);
        setLine(NameLine, last->getPlainDisplayName());
    }
    OnBitrateChanged(0);
    OnTimeChangedQueued(0, 0);
    if (m_channelId)
        emit itemChanged(m_channelId, m_requestedType);
}

void PlayerControl::leaveRecording(int answer)
{
    // Emptied before anything else runs: a filled m_waitingRequest means that a question is open,
    // and a later request would then wait for an answer that has already come.
    const std::function<void()> request = std::exchange(m_waitingRequest, {});
    // The recording may have ended while the question was open; then there is nothing to decide or
    // to announce, and the request simply starts.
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
    }
    // If the recording was kept, the main player is a fresh one by now, so the stop in
    // startRequest() does not reach the player that records.
    startRequest(request);
}

void PlayerControl::setPlaytyp(int type)
{
    // Types 0 and 4 are live, with a bit rate and a record control; 1 to 3 have a total time and
    // back and forward. Another value is stored, but the panel stays as it is.
    m_requestedType = type;
    bool live;
    if (type == ChannelType || type == LocalType)
        live = true;
    else if (type >= RecordingType && type <= PodcastType)
        live = false;
    else
        return;
    emit lineShown(BitrateLine, live);
    emit controlShown(RecordControl, live);
    emit lineShown(TotalLine, !live);
    emit controlShown(BackControl, !live);
    emit controlShown(ForwardControl, !live);
    // After the lines above, which hide the total line for a live source: a running recording
    // needs it shown again.
    if (m_recordings->isRunning())
        showRecording();
}

void PlayerControl::setPlayState(int state)
{
    m_play.setState(PlayState::State(state));
    showPlayState();
}

void PlayerControl::showPlayState()
{
    // Whether the station that plays is being recorded changes with what plays.
    showRecordControl();
    const PlayState::State state = m_play.state();
    if (state == Playing && isListType()) {
        emit timebarActiveChanged(true);
        return;
    }
    // A pause leaves the time bar as it is; a stop, a time shift and a live source put it to rest.
    if (state != Paused)
        emit timebarActiveChanged(false);
    emit seekingStopped();
    if (state == Stopped) {
        emit timebarReset();
        emit checkedChanged(PauseControl, false);
    }
    emit PlayingChanged();
}

PlayState::Source PlayerControl::stateSource() const
{
    // Built anew for each event, because the time-shift file comes and goes while the requested
    // type stays the same.
    return {m_requestedType == ChannelType, !m_timeShiftFile.isEmpty()};
}

// The actions that apply() returns are dropped, so this fits only events for which the caller does
// the work itself, as endOfList() does.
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

void PlayerControl::takePlayStep(PlayState::Event event)
{
    qCDebug(lcPlayback).noquote()
        << QStringLiteral("PlayerControl::OnPlayButton id %1").arg(m_channelId);
    // Read before apply(), which changes the state at once: how the controls are redrawn below
    // depends on the state the step started from.
    const PlayState::State before = m_play.state();
    const PlayState::Actions actions = m_play.apply(event, stateSource());
    // The main player is to be heard again, so it no longer counts as told to stop.
    if (actions & (PlayState::ResumePlayer | PlayState::PlayTimeShiftFile))
        m_mainStopped = false;
    // A resumed source keeps its title (the time-shift file has none of its own).
    if (actions & PlayState::StartAnew) {
        m_storedTitle.clear();
        startAnew();
        return;
    }
    if (actions & PlayState::ResumePlayer)
        m_mainPlayer->Resume();
    if (actions & PlayState::PlayTimeShiftFile) {
        // The paused station is heard from its file: it waits as a file does, while its
        // recorder goes on taking the live stream.
        m_speaker->setHoldWhileUnheard(true);
        m_mainPlayer->PlayLocalStream(m_timeShiftFile);
    }
    switch (before) {
    case Playing:
    case TimeShiftPlaying:
        emit checkedChanged(PlayControl, true);
        return;
    case Paused:
        // The time bar seeks in a resumed list, not in the time-shift file.
        emit timebarActiveChanged(m_play.state() == Playing && isListType());
        emit checkedChanged(PauseControl, false);
        emit controlReset(PlayControl, true);
        return;
    case TimeShiftPaused:
        emit timebarActiveChanged(false);
        emit checkedChanged(PauseControl, false);
        emit checkedChanged(PlayControl, true);
        return;
    case Stopped:
        return;
    }
}

void PlayerControl::startAnew()
{
    m_failureReported = false;
    m_mainStopped = false;
    // A lost device stays told: the new source waits for it as the last one did.
    m_request.start();
    // A live source can stall after its first sound; a file plays to its end.
    m_silence->setWatchStalls(isLiveType());
    // A file waits where it was heard last while the device is lost or its sink suspended; a
    // live source reads on and is heard where it is at the return.
    m_speaker->setHoldWhileUnheard(!isLiveType());
    // Started before the source, so that the wait for the first sound covers connecting as well.
    m_silence->start();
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
    // Tells that a start was asked for, not that sound has come: a channel may still be waiting
    // for the catalogue.
    emit PlaybackStarted();
}

void PlayerControl::OnStopButton()
{
    // The list is halted before the player is stopped, so that the player's report of its end does
    // not start the next entry.
    m_queue.stopAtEnd();
    stopSource();
    // stopSource() keeps a wait for a lost device alive for the request that follows; after the
    // stop button none follows, so the wait ends here.
    endRequest();
    // Stopped, the line no longer says that it connects or buffers: the last title shows.
    // A title that came while buffering stops the animation, not the percent after it.
    if (m_busy || m_buffering)
        showTitle();
    m_buffering = false;
    setBusy(false);
}

void PlayerControl::stopSource()
{
    // The message about missing sound is over once the source stopped.
    if (m_silence->isTold())
        NoticeHost::withdrawMessages(tr("TEXT_POPUP_NO_SOUND_TITLE"));
    m_request.change();
    // A catalogue answer that comes after this no longer starts its channel.
    m_fetch->drop();
    // Nothing is expected to sound from here on; without this the watch could report silence for a
    // source that was stopped.
    m_silence->heard();
    const PlayState::Actions actions = m_play.apply(PlayState::Stop, stateSource());
    if (m_mainPlayer && (actions & PlayState::StopPlayer)) {
        // Silent at once; the player closes its source on its own thread after.
        m_speaker->dropQueued();
        m_mainPlayer->Stop();
        m_mainStopped = true;
    }
    // After the main player's stop, since that player may be the one reading the time-shift file.
    if (actions & PlayState::ReleaseTimeShift)
        releaseTimeShift();
    emit timebarActiveChanged(false);
    emit seekingStopped();
    emit timebarReset();
    emit checkedChanged(PauseControl, false);
    // Stopped shows at once: play no longer lit, no time and no bit rate.
    emit checkedChanged(PlayControl, false);
    for (const Line line : {TimeLine, TotalLine, BitrateLine})
        setLine(line, QString());
    // A recording can go on in another player after this stop, so its time is put back into the
    // total line emptied above. showRecording() updates the record control itself.
    if (m_recordings->isRunning())
        showRecording();
    else
        showRecordControl();
    emit PlayingChanged();
}

// ---- lists ------------------------------------------------------------------------------

void PlayerControl::advance()
{
    // The queue moves first and the play step comes last, so that OnPlayButton() finds the source
    // stopped and the new entry chosen.
    m_queue.next();
    stopSource();
    releasePlayer(replaceChannelPlayer(), false);
    OnPlayButton();
}

void PlayerControl::restart()
{
    // Unlike advance(), this does not call stopSource(): the back, forward and play presses have
    // already passed their event to the play state, so the old player is stopped as it is
    // released.
    releasePlayer(replaceChannelPlayer(), true);
    emit timebarActiveChanged(false);
    emit timebarReset();
    emit seekingStopped();
    emit checkedChanged(PauseControl, false);
    OnPlayButton();
}

void PlayerControl::endOfList()
{
    m_silence->heard();
    endRequest();
    emit checkedChanged(PlayControl, false);
    setBusy(false);
    emit timebarActiveChanged(false);
    emit seekingStopped();
    emit timebarReset();
    emit checkedChanged(PauseControl, false);
    // The source ended by itself, so the event is Ended, not Stop, and no player is told to stop.
    takeEvent(PlayState::Ended);
    emit PlayingChanged();
}

// ---- buttons ----------------------------------------------------------------------------

void PlayerControl::on_btn_pressed(Control control)
{
    switch (control) {
    case PlayControl:
        playPressed();
        return;
    case StopControl:
        OnStopButton();
        return;
    case RecordControl:
        recordPressed();
        return;
    case MuteControl:
        setMute(!m_speaker->isMuted());
        return;
    case PauseControl:
        pausePressed();
        return;
    case BackControl:
    case ForwardControl:
        // If the queue refuses the step, neither the state nor the player is touched and the
        // current entry plays on.
        if (control == BackControl ? m_queue.goBack() : m_queue.goForward()) {
            m_play.apply(PlayState::Skip, stateSource());
            restart();
        }
        return;
    }
}

void PlayerControl::playPressed()
{
    // The event is taken whether or not a resume follows. Without ResumePlayer the source starts
    // from its beginning in a new player.
    if (m_play.apply(PlayState::PlayPressed, stateSource()) & PlayState::ResumePlayer) {
        m_mainPlayer->Resume();
        showPlayState();
        return;
    }
    // Has to come before restart(), which plays the entry the queue then points to.
    m_queue.rewindAfterEnd();
    restart();
}

void PlayerControl::recordPressed()
{
    // The press lit or put out the control already; the player's report confirms it.
    const bool mayStart = m_play.state() == Playing || m_play.state() == TimeShiftPlaying;
    // When the press is refused no report from the player will follow, so the control is set back
    // here to what is really being recorded.
    if (!m_recordings->press(playingChannelId(), m_mainPlayer, mayStart))
        showRecordControl();
}

void PlayerControl::pausePressed()
{
    const bool channel = m_requestedType == ChannelType;
    if (channel && m_play.state() == Paused) {
        // Pause again on a paused channel plays on.
        takePlayStep(PlayState::PausePressed);
        return;
    }
    // One button serves both ways, and the actions tell which one was taken: PausePlayer rests the
    // player and ResumePlayer lets it go on. RecordTimeShift is the pause of a live channel, which
    // pauseLive() handles completely.
    const PlayState::Actions actions = m_play.apply(PlayState::PausePressed, stateSource());
    if (actions & PlayState::RecordTimeShift) {
        pauseLive();
        return;
    }
    if (actions & PlayState::PausePlayer)
        m_mainPlayer->Pause();
    if (actions & PlayState::ResumePlayer)
        m_mainPlayer->Resume();
    if (!channel) {
        if (actions & PlayState::ResumePlayer) {
            showPlayState();
            emit checkedChanged(PauseControl, false);
        } else {
            emit seekingStopped();
            emit controlReset(PauseControl, true);
        }
        return;
    }
    // Only a channel gets here, and its time bar does not seek, so it rests in both cases.
    emit timebarActiveChanged(false);
    if (actions & PlayState::PausePlayer)
        emit controlReset(PauseControl, true);
    else
        emit checkedChanged(PauseControl, false);
}

void PlayerControl::setMute(bool mute)
{
    m_speaker->setMute(mute);
    emit checkedChanged(MuteControl, mute);
}

void PlayerControl::OnOutputMuted(bool muted)
{
    // The comparison ends the circle: setMute() changes the loudspeaker, whose mixer may report
    // that same change back to this slot.
    if (muted != m_speaker->isMuted())
        setMute(muted);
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

bool PlayerControl::showsRecordingTime() const
{
    return isLiveType() || m_requestedType == PodcastType;
}

void PlayerControl::showRecordControl()
{
    // The id is 0 for a recording, a podcast or a local file, so the main player is passed beside
    // it.
    emit checkedChanged(RecordControl, m_recordings->isRecorded(playingChannelId(), m_mainPlayer));
}

void PlayerControl::showRecording()
{
    showRecordControl();
    // Recordings and the file type stop here, because their total line shows their own length. The
    // record control above is updated for all types.
    if (!showsRecordingTime())
        return;
    const bool running = m_recordings->isRunning();
    if (isLiveType()) {
        // A live source has no length, so its total line is visible only while a recording runs.
        emit lineShown(TotalLine, running);
    } else if (!running) {
        // An episode has a total time of its own.
        setLine(TotalLine, m_play.state() == Stopped ? QString() : timeText(m_shownTotal));
        return;
    }
    if (!running) {
        setLine(TotalLine, QString());
        return;
    }
    emit recordingsShown(m_recordings->shown(playingChannelId()));
}

void PlayerControl::OnTimebarChange(int seconds)
{
    if (!m_mainPlayer)
        return;
    qCDebug(lcPlayback).noquote() << QStringLiteral("PlayerControl: seek to %1 s").arg(seconds);
    // Noted before the player is told to seek, so that the target is known when the first time
    // report after the seek arrives.
    m_seekTarget = seconds;
    m_seekClock.start();
    m_mainPlayer->Seek(seconds);
}
