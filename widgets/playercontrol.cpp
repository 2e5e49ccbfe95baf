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
#include "playercontrolhost.h"
#include "playerview.h"
#include "podcast.h"
#include "recordingindicator.h"
#include "sendung.h"
#include "skinatlas.h"
#include "skinentrypoints.h"
#include "texthelpers.h"
#include "timebar.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace
{
// Ids of the main panel's elements.
enum Element {
    PlayButton = 1,
    StopButton = 2,
    RecordButton = 3,
    MuteButton = 145,
    LogoButton = 177,
    HelpButton = 178,
    MinimiseButton = 179,
    CloseButton = 181,
    PauseButton = 182,
    BackButton = 183,
    ForwardButton = 184,
    ExtraScreenButton = 338,
};
enum Line { StatusLine = 0, NameLine = 1, TimeLine = 2, TotalLine = 3, BitrateLine = 4 };

constexpr int kChecked = Button::Checked;
constexpr int kBufferTimerMs = 100;
// The busy animation of the status line: skin picture, offsets, gap and frame time.
constexpr int kAnimationPicture = 193;
constexpr int kAnimationFrameMs = 200;
constexpr int kRecordingsFolder = 2;
constexpr int kProgramFolder = 4;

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

PlayerControl* PlayerControl::instance()
{
    if (!g_instance)
        new PlayerControl; // registers itself; lives until the program ends
    return g_instance;
}

PlayerControl* PlayerControl::existingInstance()
{
    return g_instance;
}

int PlayerControl::playingChannelId() const
{
    return m_requestedType == ChannelType && m_playState != Stopped ? m_channelId : 0;
}

PlayerControl::PlayerControl(QObject* parent) : QObject(parent)
{
    g_instance = this;
    cChannelPlayerHost::setInstance(this);
    m_speaker = new cWavOutput(this);
    // The sink opens the device on the player's thread.
    connect(m_speaker, &cOutputDevice::Error, this, &PlayerControl::OnOutputError,
            Qt::QueuedConnection);
    m_recordings = new RecordingIndicator(this);
    connect(m_recordings, &RecordingIndicator::changed, this, &PlayerControl::showRecording);
    m_bufferTimer.setInterval(kBufferTimerMs);
    connect(&m_bufferTimer, &QTimer::timeout, this, &PlayerControl::OnBufferTimer);
    if (cChannel* last = getLastRecentChannel())
        m_channelId = last->getId() + (last->isUserDefined() ? kUserStationOffset : 0);
    bindMainPlayer(createPlayer());
}

PlayerControl::~PlayerControl()
{
    m_bufferTimer.stop();
    disconnect(m_seekConnection);
    if (m_mainPlayer)
        m_mainPlayer->RemoveOutputDevice(m_speaker);
    releaseTimeShift();
    // Players end their threads in their destructors; none may call back any more.
    if (cChannelPlayerHost::instance() == this)
        cChannelPlayerHost::setInstance(nullptr);
    for (const QPointer<cChannelPlayer>& player : m_players) {
        if (player) {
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
    PlayerControlHost* host = PlayerControlHost::instance();
    return host ? host->playerView() : nullptr;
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

void PlayerControl::setChecked(int id, bool checked)
{
    if (Button* b = button(id))
        b->setState(checked ? (b->state() | kChecked) : (b->state() & ~kChecked));
}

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

void PlayerControl::startAnimation()
{
    if (PlayerView* panel = view())
        if (Label* line = panel->displayWidget(StatusLine))
            line->setIcon(kAnimationPicture, -1, 0, 5, kAnimationFrameMs);
}

void PlayerControl::removeAnimation()
{
    if (PlayerView* panel = view())
        if (Label* line = panel->displayWidget(StatusLine))
            line->removeIcon();
}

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

QString PlayerControl::timeText(int seconds)
{
    seconds = qMax(0, seconds);
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

bool PlayerControl::isListType() const
{
    return isFileType(m_requestedType) || m_requestedType == PodcastType;
}

// ---- players ----------------------------------------------------------------------------

cChannelPlayer* PlayerControl::createPlayer()
{
    auto* player = new cChannelPlayer(false);
    m_players.append(player);
    // Every player reports its statuses; only the main one drives the panel.
    connect(player, &cChannelPlayer::StatusChanged, this, &PlayerControl::OnStatus,
            Qt::QueuedConnection);
    player->startThread();
    return player;
}

void PlayerControl::bindMainPlayer(cChannelPlayer* player)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_mainConnections))
        disconnect(connection);
    m_mainConnections.clear();
    m_mainPlayer = player;
    m_mainConnections << connect(player, &cChannelPlayer::TimeChanged, this,
                                 &PlayerControl::OnTimeChanged, Qt::DirectConnection)
                      << connect(player, &cChannelPlayer::TimeChanged, this,
                                 &PlayerControl::OnTimeChangedQueued, Qt::QueuedConnection)
                      << connect(player, &cChannelPlayer::BitrateChanged, this,
                                 &PlayerControl::OnBitrateChanged, Qt::QueuedConnection)
                      << connect(player, &cChannelPlayer::TitleChanged, this,
                                 &PlayerControl::OnTitleChanged, Qt::QueuedConnection);
    player->SetOutputDevice(m_speaker);
    if (PlayerControlHost* host = PlayerControlHost::instance())
        host->setChannelPlayer(player);
}

cChannelPlayer* PlayerControl::replaceChannelPlayer()
{
    m_bufferTimer.stop();
    cChannelPlayer* previous = m_mainPlayer;
    if (previous)
        previous->RemoveOutputDevice(m_speaker);
    bindMainPlayer(createPlayer());
    return previous;
}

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

void PlayerControl::connectApplicationClosing(cChannelPlayer* player)
{
    if (PlayerControlHost* host = PlayerControlHost::instance())
        host->connectApplicationClosing(player);
}

void PlayerControl::deleteChannelPlayer(cChannelPlayer* player)
{
    QMetaObject::invokeMethod(
        this, [this, guard = QPointer<cChannelPlayer>(player)] { KillChannelPlayer(guard); },
        Qt::QueuedConnection);
}

void PlayerControl::KillChannelPlayer(cChannelPlayer* player)
{
    if (!player || player == m_mainPlayer)
        return;
    if (player == m_timeShiftRecorder)
        m_timeShiftRecorder = nullptr;
    m_players.removeAll(QPointer<cChannelPlayer>(player));
    delete player;
}

// ---- play requests ----------------------------------------------------------------------

bool PlayerControl::beginRequest()
{
    if (!askLeaveRecording())
        return false;
    OnStopButton();
    releasePlayer(replaceChannelPlayer(), false);
    return true;
}

void PlayerControl::playChannel(int channelId)
{
    if (!beginRequest())
        return;
    m_channelId = channelId;
    setPlaytyp(ChannelType);
    OnPlayButton();
}

void PlayerControl::playRecording(int broadcastId, const QStringList* files,
                                  const QStringList* titles, int index)
{
    if (!beginRequest())
        return;
    m_broadcastId = broadcastId;
    m_files.reset();
    m_titles.reset();
    if (files) {
        m_files = *files;
        if (titles)
            m_titles = *titles;
    } else if (cSendung* sendung = Database::instance()->getSendung(broadcastId)) {
        m_files = sendung->getDateien();
    }
    if (!m_files || m_files->isEmpty())
        return;
    m_index = qBound(0, index, int(m_files->size()) - 1);
    setPlaytyp(RecordingType);
    OnPlayButton();
}

void PlayerControl::playLocalFile(const QString& path, const QString& title)
{
    if (!beginRequest())
        return;
    setPlaytyp(LocalType);
    m_files = QStringList{path};
    m_titles = QStringList{title};
    m_index = 0;
    OnPlayButton();
}

void PlayerControl::playPodcast(int podcastId, int index)
{
    if (!beginRequest())
        return;
    m_podcastId = podcastId;
    cPodcast* podcast = Database::instance()->getPodcast(podcastId);
    if (!podcast)
        return;
    podcast->loadFolgenIfNeeded();
    m_files = podcast->buildPlayList();
    m_titles = podcast->getPlayListTitles();
    m_index = index;
    setPlaytyp(PodcastType);
    OnPlayButton();
}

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

bool PlayerControl::askLeaveRecording()
{
    if (!m_mainPlayer || !m_mainPlayer->IsRecording())
        return true;
    PlayerControlHost* host = PlayerControlHost::instance();
    const int answer = host ? host->askQuestion(tr("TEXT_POPUP_STATIONCHANGE_TITEL"),
                                                tr("TEXT_POPUP_STATIONCHANGE_TEXT_VANTO"),
                                                {{kKeepRecording, tr("TEXT_POPUP_RECON")},
                                                 {kStopRecording, tr("TEXT_POPUP_RECSTOP")}})
                            : 0;
    // Only an explicit answer stops the recording; a dismissed question keeps it.
    if (answer == kStopRecording) {
        if (host)
            host->showNotice(tr("TEXT_POPUP_STATIONCHANGE_OK_TITEL"),
                             tr("TEXT_POPUP_STATIONCHANGE_OK_RECSTOP_TEXT"), 2);
        QCoreApplication::processEvents();
        m_mainPlayer->StopRecording();
    } else {
        if (host)
            host->showNotice(tr("TEXT_POPUP_STATIONCHANGE_OK_TITEL"),
                             tr("TEXT_POPUP_STATIONCHANGE_OK_RECON_TEXT_VANTO"), 2);
        QCoreApplication::processEvents();
        // The recording goes on in the old player, which ends when the recording stops.
        releasePlayer(replaceChannelPlayer(), false);
    }
    setChecked(RecordButton, false);
    return true;
}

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
    setElementVisible(RecordButton, false, live);
    setElementVisible(TotalLine, true, !live);
    setElementVisible(BackButton, false, !live);
    setElementVisible(ForwardButton, false, !live);
    if (live && m_recordings->isRunning())
        showRecording(true, m_recordings->elapsedSeconds());
}

void PlayerControl::setPlayState(int state)
{
    if (state == Playing && isListType()) {
        setTimebarActive(true);
        m_playState = Playing;
        return;
    }
    if (state != Paused)
        setTimebarActive(false);
    disconnectSeek();
    if (state == Stopped) {
        resetTimebar();
        setChecked(PauseButton, false);
    }
    m_playState = state;
    emit PlayingChanged();
}

// ---- play and stop ----------------------------------------------------------------------

void PlayerControl::OnPlayButton()
{
    Log::instance()->writeToFile(
        lcWidgets(), QStringLiteral("PlayerControl::OnPlayButton id %1").arg(m_channelId));
    m_storedTitle.clear();
    switch (m_playState) {
    case Playing:
    case TimeShiftPlaying:
        setChecked(PlayButton, true);
        return;
    case Paused:
        setTimebarActive(isListType());
        if (m_requestedType != ChannelType) {
            m_playState = Playing;
            m_mainPlayer->Resume();
        } else if (m_timeShiftFile.isEmpty()) {
            // Paused without a time-shift recording: back to the live stream.
            m_playState = Stopped;
            OnPlayButton();
            return;
        } else {
            setTimebarActive(false);
            m_playState = TimeShiftPlaying;
            m_mainPlayer->PlayLocalStream(m_timeShiftFile);
        }
        setChecked(PauseButton, false);
        keepOnlyChecked(PlayButton);
        return;
    case TimeShiftPaused:
        m_mainPlayer->Resume();
        setTimebarActive(false);
        m_playState = TimeShiftPlaying;
        setChecked(PauseButton, false);
        setChecked(PlayButton, true);
        return;
    default:
        break;
    }
    m_failureReported = false;
    m_outputFailed = false;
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
    if (!channel || channel->getStreams().isEmpty()) {
        if (PlayerControlHost* host = PlayerControlHost::instance())
            host->requestChannelUpdate(m_channelId);
        return;
    }
    if (PlayerView* panel = view())
        panel->initHoverWidget(m_channelId, m_requestedType);
    setDisplayText(NameLine, htmlToPlainText(channel->getDisplayName()));
    m_mainPlayer->PlayChannel(channel);
    channel->addToRecent();
    setChecked(PlayButton, true);
    setPlayState(Playing);
    setButtonState(PauseButton, 0);
}

void PlayerControl::startRecording()
{
    cSendung* sendung = Database::instance()->getSendung(m_broadcastId);
    if (!sendung || !m_files || m_files->isEmpty()) {
        setChecked(PlayButton, false);
        return;
    }
    setDisplayText(NameLine, htmlToPlainText(sendung->getDisplayTitle()));
    if (m_titles && m_index >= 0 && m_index < m_titles->size()) {
        m_storedTitle = m_titles->at(m_index);
        setDisplayText(StatusLine, m_storedTitle);
    }
    if (!playRecordingFile(sendung))
        return;
    updateListButtons();
    setPlayState(Playing);
    setButtonState(PauseButton, 0);
    if (sendung->getStatus() == cSendung::Recorded && !sendung->getSchonGehoert()) {
        sendung->setSchonGehoert(1);
        sendung->save(true);
    }
}

bool PlayerControl::playRecordingFile(cSendung* sendung)
{
    if (sendung->getStatus() == cSendung::Recording) {
        // The last part is still being written: it plays as a growing stream.
        m_files = sendung->getDateien();
        if (m_files->isEmpty())
            return false;
        m_index = qBound(0, m_index, int(m_files->size()) - 1);
        if (m_index == m_files->size() - 1)
            m_mainPlayer->PlayLocalStream(m_files->at(m_index));
        else
            m_mainPlayer->PlayLocalFile(m_files->at(m_index));
        return true;
    }
    if (m_index < m_files->size() && QFile::exists(m_files->at(m_index))) {
        m_mainPlayer->PlayLocalFile(m_files->at(m_index));
        if (PlayerView* panel = view())
            panel->initHoverWidget(m_broadcastId, m_requestedType);
        return true;
    }
    setChecked(PlayButton, false);
    PlayerControlHost* host = PlayerControlHost::instance();
    if (!host)
        return false;
    const int answer =
        host->askQuestion(tr("TEXT_POPUP_RECFILE_FAIL_TITEL"), tr("TEXT_POPUP_RECFILE_FAIL_TEXT"),
                          {{kDeleteRecording, tr("TEXT_POPUP_RECFILE_FAIL_DELETE")},
                           {kSearchFiles, tr("TEXT_POPUP_RECFILE_FAIL_SEARCH")}});
    if (answer == kDeleteRecording) {
        sendung->remove();
        return false;
    }
    if (answer != kSearchFiles)
        return false;
    QStringList picked = host->getOpenFileNames(tr("TEXT_POPUP_RECFILE_FILEDIALOG_TITEL"),
                                                Folders::getPath(kRecordingsFolder),
                                                tr("TEXT_NAVI_RECORD") + " (*.mp3 *.wav)");
    picked.erase(std::remove_if(picked.begin(), picked.end(),
                                [](const QString& path) { return !QFile::exists(path); }),
                 picked.end());
    if (picked.isEmpty())
        return false;
    sendung->setDateien(picked);
    m_titles.reset();
    m_files = sendung->getDateien();
    m_index = 0;
    if (m_files->isEmpty())
        return false;
    m_mainPlayer->PlayLocalFile(m_files->at(0));
    if (PlayerView* panel = view())
        panel->initHoverWidget(m_broadcastId, m_requestedType);
    setChecked(PlayButton, true);
    return true;
}

void PlayerControl::updateListButtons()
{
    const int count = m_files ? int(m_files->size()) : 0;
    if (Button* back = button(BackButton))
        back->setEnabled(count > 1 && m_index > 0);
    if (Button* forward = button(ForwardButton))
        forward->setEnabled(count > 1 && m_index < count - 1);
}

void PlayerControl::startPodcast()
{
    cPodcast* podcast = Database::instance()->getPodcast(m_podcastId);
    if (!podcast)
        return;
    setDisplayText(NameLine, htmlToPlainText(podcast->getTitel()));
    const int count = m_files ? int(m_files->size()) : 0;
    if (m_titles && m_index >= 0 && m_index < m_titles->size()) {
        m_storedTitle = m_titles->at(m_index);
        setDisplayText(StatusLine, m_storedTitle);
    }
    PlayerControlHost* host = PlayerControlHost::instance();
    if (m_index < 0 || m_index >= count) {
        if (host)
            host->showNotice(tr("TEXT_POPUP_PODCAST_PLAY_FAIL_TITLE"),
                             tr("TEXT_POPUP_PODCAST_PLAY_FAIL_TEXT"), 1);
        return;
    }
    podcast->setFolgeGehoert(m_index);
    if (host)
        host->updateExtraScreen();
    // A downloaded episode plays from its file, any other from its feed address.
    const QString source = m_files->at(m_index);
    if (!playSource(source, QFileInfo(source).isFile()))
        return;
    if (PlayerView* panel = view())
        panel->initHoverWidget(m_podcastId, m_requestedType);
    updateListButtons();
    setButtonState(PauseButton, 0);
    Database::instance()->addPodcastUsage(m_podcastId);
    setPlayState(Playing);
}

bool PlayerControl::playSource(const QString& source, bool localAllowed)
{
    // Addresses from outside play through the network path, http and https only; a local
    // path only where the listener chose it (or our own download wrote it).
    const QUrl url(source);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        m_mainPlayer->PlayUrl(source);
        return true;
    }
    if (localAllowed && (url.isLocalFile() || QFileInfo(source).isAbsolute())) {
        m_mainPlayer->PlayLocalFile(url.isLocalFile() ? url.toLocalFile() : source);
        return true;
    }
    Log::instance()->writeToFile(lcWidgets(),
                                 QStringLiteral("PlayerControl: refused to play %1").arg(source));
    setDisplayText(StatusLine, errorText(4));
    setChecked(PlayButton, false);
    return false;
}

void PlayerControl::startLocalFile()
{
    if (!m_files || m_files->isEmpty())
        return;
    setDisplayText(NameLine, m_titles && !m_titles->isEmpty() ? m_titles->at(0) : QString());
    if (!playSource(m_files->at(0), true))
        return;
    if (PlayerView* panel = view())
        panel->initHoverWidget(0, m_requestedType);
    setButtonState(PauseButton, 0);
    setTimebarActive(isListType());
    m_playState = Playing;
}

void PlayerControl::OnStopButton()
{
    if (m_mainPlayer)
        m_mainPlayer->Stop();
    if (m_playState >= Paused)
        releaseTimeShift();
    setTimebarActive(false);
    disconnectSeek();
    resetTimebar();
    setChecked(PauseButton, false);
    m_playState = Stopped;
    // Stopped shows at once: play no longer lit, no time and no bit rate.
    setChecked(PlayButton, false);
    for (const int line : {TimeLine, TotalLine, BitrateLine})
        setDisplayText(line, QString());
    if (m_recordings->isRunning())
        showRecording(true, m_recordings->elapsedSeconds());
    emit PlayingChanged();
}

// ---- lists ------------------------------------------------------------------------------

void PlayerControl::advance()
{
    ++m_index;
    OnStopButton();
    releasePlayer(replaceChannelPlayer(), false);
    OnPlayButton();
}

void PlayerControl::restart()
{
    releasePlayer(replaceChannelPlayer(), true);
    setTimebarActive(false);
    resetTimebar();
    disconnectSeek();
    setChecked(PauseButton, false);
    m_playState = Stopped;
    OnPlayButton();
}

void PlayerControl::endOfList()
{
    setChecked(PlayButton, false);
    removeAnimation();
    setTimebarActive(false);
    disconnectSeek();
    resetTimebar();
    setChecked(PauseButton, false);
    m_playState = Stopped;
    emit PlayingChanged();
}

// ---- time shift -------------------------------------------------------------------------

QString PlayerControl::freeTimeShiftPath() const
{
    const QString folder = Folders::getPath(kRecordingsFolder);
    for (int n = 0;; ++n) {
        const QString path = folder + QStringLiteral("playfile_%1.mp3").arg(n);
        if (!QFileInfo::exists(path))
            return path;
    }
}

void PlayerControl::removeTimeShiftFile()
{
    if (m_timeShiftFile.size() > 1 && QFile::exists(m_timeShiftFile))
        QFile::remove(m_timeShiftFile);
    m_timeShiftFile.clear();
}

void PlayerControl::releaseTimeShift()
{
    if (cChannelPlayer* recorder = m_timeShiftRecorder) {
        m_timeShiftRecorder = nullptr;
        recorder->SetDisposeWhenFinished(true);
        recorder->StopRecording();
        releasePlayer(recorder, true);
        // The recorder may still open its file on its own thread before the stop arrives:
        // the file goes again once the recorder has ended, unless a new pause uses the name.
        const QString file = m_timeShiftFile;
        connect(recorder, &QThread::finished, this, [this, file] {
            if (file != m_timeShiftFile && QFile::exists(file))
                QFile::remove(file);
        });
    }
    removeTimeShiftFile();
}

void PlayerControl::pauseLive()
{
    disconnectSeek();
    m_playState = Paused;
    releaseTimeShift();
    cChannelPlayer* recorder = m_mainPlayer;
    recorder->RemoveOutputDevice(m_speaker);
    m_speaker->DeInit();
    const QString path = freeTimeShiftPath();
    auto encoder = std::make_unique<cLameMP3>(path);
    if (encoder->LoadEncoder(128, 0, 0, 0)) {
        m_timeShiftRecorder = recorder;
        m_timeShiftFile = path;
        recorder->StartRecording(encoder.release());
    } else {
        Log::instance()->writeToFile(
            lcWidgets(),
            QStringLiteral("PlayerControl: the MP3 encoder cannot be loaded; pause without "
                           "time shift"));
        releasePlayer(recorder, true);
    }
    bindMainPlayer(createPlayer());
    keepOnlyChecked(PauseButton);
}

// ---- buttons ----------------------------------------------------------------------------

void PlayerControl::on_btn_pressed()
{
    if (auto* pressed = qobject_cast<Button*>(sender()))
        buttonPressed(pressed->id());
}

void PlayerControl::buttonPressed(int id)
{
    PlayerControlHost* host = PlayerControlHost::instance();
    const int count = m_files ? int(m_files->size()) : 0;
    switch (id) {
    case PlayButton:
        if (m_requestedType != ChannelType && m_playState == Paused) {
            m_mainPlayer->Resume();
            setPlayState(Playing);
            return;
        }
        if (m_files && m_index >= count)
            m_index = 0;
        restart();
        return;
    case StopButton:
        if (m_files)
            m_index = count; // the coming end status must not advance
        OnStopButton();
        removeAnimation();
        return;
    case RecordButton:
        if (m_mainPlayer->IsRecording()) {
            m_mainPlayer->StopRecording();
        } else if (m_channelId && (m_playState == Playing || m_playState == TimeShiftPlaying)) {
            auto* sendung = new cSendung;
            sendung->setChannelId(m_channelId);
            sendung->setDatum(dateTimeToString(QDateTime::currentDateTime()));
            m_mainPlayer->StartRecordingWithDB(sendung);
        } else {
            setChecked(RecordButton, false);
        }
        return;
    case MuteButton:
        setMute(!m_speaker->isMuted());
        return;
    case LogoButton:
        if (host && view())
            host->openUrl(QUrl(view()->getSkinValue(QStringLiteral("MAIN-LogoHompage"))));
        return;
    case HelpButton:
        if (host)
            host->openUrl(QUrl::fromLocalFile(Folders::getPath(kProgramFolder) +
                                              QStringLiteral("hilfe.html")));
        return;
    case MinimiseButton:
        if (host)
            host->minimize();
        setButtonState(MinimiseButton, 0);
        return;
    case CloseButton:
        Log::instance()->writeToFile(lcWidgets(), QStringLiteral("user terminated"));
        if (host)
            host->closeMainWindow();
        return;
    case PauseButton:
        if (m_requestedType != ChannelType) {
            if (m_playState == Paused) {
                m_mainPlayer->Resume();
                setPlayState(Playing);
                setChecked(PauseButton, false);
            } else {
                m_mainPlayer->Pause();
                disconnectSeek();
                m_playState = Paused;
                keepOnlyChecked(PauseButton);
            }
            return;
        }
        switch (m_playState) {
        case Stopped:
        case Playing:
            pauseLive();
            break;
        case Paused:
            OnPlayButton();
            break;
        case TimeShiftPlaying:
            m_mainPlayer->Pause();
            setTimebarActive(false);
            m_playState = TimeShiftPaused;
            keepOnlyChecked(PauseButton);
            break;
        default:
            m_mainPlayer->Resume();
            setTimebarActive(false);
            m_playState = TimeShiftPlaying;
            setChecked(PauseButton, false);
            break;
        }
        return;
    case BackButton:
        if (count > 1 && m_index > 0) {
            --m_index;
            restart();
        }
        return;
    case ForwardButton:
        if (count > 1 && m_index < count - 1) {
            ++m_index;
            restart();
        }
        return;
    case ExtraScreenButton:
        if (host)
            host->toggleExtraScreen();
        return;
    default:
        if (const SkinEntryPoints* skin = SkinAtlas::instance()->entryPoints())
            if (skin->onSkinButton)
                skin->onSkinButton(id);
        return;
    }
}

// ---- reports of the player --------------------------------------------------------------

QString PlayerControl::errorText(int status) const
{
    const bool failed = status == 3;
    if (isFileType(m_requestedType))
        return failed ? tr("TEXT_STATUS_ERROR_PLAY_LOCALFILE")
                      : tr("TEXT_STATUS_ERROR_SOURCE_LOCALFILE");
    if (m_requestedType == PodcastType)
        return failed ? tr("TEXT_STATUS_ERROR_PLAY_PODCAST")
                      : tr("TEXT_STATUS_ERROR_SOURCE_PODCAST");
    return failed ? tr("TEXT_STATUS_ERROR_PLAY_STATION") : tr("TEXT_STATUS_ERROR_SOURCE_STATION");
}

void PlayerControl::OnStatus(int status)
{
    Log::instance()->writeToFile(lcWidgets(),
                                 QStringLiteral("called PlayerControl::OnStatus(%1)").arg(status));
    if (sender() != m_mainPlayer) {
        Log::instance()->writeToFile(
            lcWidgets(), QStringLiteral("called PlayerControl::OnStatus -alter player"));
        if (status == 8) {
            setChecked(RecordButton, false);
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
        setChecked(PlayButton, true);
        setChecked(StopButton, false);
        break;
    case 1:
        m_bufferTimer.stop();
        OnTitleChanged(m_storedTitle);
        if (m_playState == Stopped)
            setPlayState(Playing);
        break;
    case 2: {
        Log::instance()->writeToFile(lcWidgets(), QStringLiteral("AUDIO_STOP...."));
        if (!m_endMutex.tryLock())
            break;
        if (isFileType(m_requestedType))
            if (cSendung* sendung = Database::instance()->getSendung(m_broadcastId))
                if (sendung->getStatus() == cSendung::Recording)
                    m_files = sendung->getDateien();
        if (m_files && m_index + 1 < m_files->size())
            advance();
        else
            endOfList();
        m_endMutex.unlock();
        Log::instance()->writeToFile(lcWidgets(), QStringLiteral("AUDIO_STOP....processed"));
        break;
    }
    case 3:
    case 4:
        Log::instance()->writeToFile(lcWidgets(), QStringLiteral("AUDIO_STOP_ERROR"));
        if (m_requestedType == PodcastType && m_files && m_index < m_files->size() - 1) {
            advance();
            break;
        }
        m_bufferTimer.stop();
        setDisplayText(StatusLine, errorText(status));
        setChecked(PlayButton, false);
        removeAnimation();
        // Nothing plays any more: play starts anew, and the list no longer marks the station.
        if (m_playState == Playing)
            setPlayState(Stopped);
        reportFailure(errorText(status), tr("TEXT_POPUP_PLAY_FAIL_TEXT"));
        break;
    case 5:
        showStatusText(tr("TEXT_STATUS_BUFFER"), true);
        m_bufferTimer.start();
        break;
    case 6:
        showStatusText(tr("TEXT_STATUS_CONNECT"), true);
        break;
    case 7:
        setChecked(RecordButton, true);
        m_recordings->refresh();
        break;
    case 8:
        setChecked(RecordButton, false);
        m_recordings->refresh();
        break;
    default:
        break;
    }
    Log::instance()->writeToFile(lcWidgets(),
                                 QStringLiteral("called PlayerControl::OnStatus exit"));
}

void PlayerControl::OnTimeChanged(int seconds, int)
{
    m_pendingTime = seconds;
}

void PlayerControl::OnTimeChangedQueued(int seconds, int total)
{
    // A report the player queued before it was stopped would paint over the cleared line.
    if (m_outputFailed || (sender() && m_playState == Stopped))
        return;
    const int pending = m_pendingTime;
    if (pending >= 0 && pending != seconds)
        return; // a newer time is on its way
    setDisplayText(TimeLine, timeText(seconds));
    // While a live source plays, line 3 shows a running recording's time instead.
    if (!(isLiveType() && m_recordings->isRunning()))
        setDisplayText(TotalLine, timeText(total));
    m_pendingTime = -1;
    emit TimeChanged(seconds, total);
}

void PlayerControl::OnBitrateChanged(int kbit)
{
    if (m_outputFailed || (sender() && m_playState == Stopped))
        return;
    setDisplayText(BitrateLine, QStringLiteral("%1 ").arg(kbit) + tr("TEXT_KBIT"));
}

void PlayerControl::OnTitleChanged(const QString& title)
{
    if (m_outputFailed)
        return;
    if (!m_titles)
        m_storedTitle = title;
    setDisplayText(StatusLine, m_storedTitle);
    removeAnimation();
}

void PlayerControl::OnVolumeChanged(int value)
{
    Database::instance()->setSysVal(QStringLiteral("lastVolume"), QString::number(value), true);
    m_speaker->setVolume(float(value * 2) / 100.0f);
}

void PlayerControl::OnBufferTimer()
{
    const int progress = m_mainPlayer ? m_mainPlayer->bufferProgress() : -1;
    if (progress < 0) {
        m_bufferTimer.stop();
        return;
    }
    QString text = tr("TEXT_STATUS_BUFFER");
    if (progress > 0)
        text += QStringLiteral(": %1%").arg(progress);
    setDisplayText(StatusLine, text);
}

void PlayerControl::OnOutputError(int code)
{
    if (code != 3)
        return;
    Log::instance()->writeToFile(lcWidgets(),
                                 QStringLiteral("PlayerControl: no sound device can be opened"));
    m_outputFailed = true;
    // Without a device the player would go on reading and counting time in silence.
    if (m_playState != Stopped) {
        OnStopButton();
        setChecked(PlayButton, false);
        removeAnimation();
    }
    setDisplayText(StatusLine, tr("TEXT_STATUS_ERROR_SOUNDDEVICE"));
    reportFailure(tr("TEXT_POPUP_SOUNDDEVICE_TITEL"), tr("TEXT_POPUP_SOUNDDEVICE_TEXT"));
}

void PlayerControl::reportFailure(const QString& title, const QString& text)
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    if (PlayerControlHost* host = PlayerControlHost::instance())
        host->showMessage(title, text);
}

void PlayerControl::setMute(bool mute)
{
    m_speaker->setMute(mute);
    setChecked(MuteButton, mute);
}

bool PlayerControl::isLiveType() const
{
    return m_requestedType == ChannelType || m_requestedType == LocalType;
}

void PlayerControl::showRecording(bool running, int elapsedSeconds)
{
    const bool recording = running || (m_mainPlayer && m_mainPlayer->IsRecording());
    setChecked(RecordButton, recording);
    if (!isLiveType())
        return;
    setElementVisible(TotalLine, true, running);
    setDisplayText(TotalLine, running ? tr("%1 TEXT_RECORDING_TIME").arg(timeText(elapsedSeconds))
                                      : QString());
}

void PlayerControl::OnTimebarChange(int seconds)
{
    if (m_mainPlayer)
        m_mainPlayer->Seek(seconds);
}
