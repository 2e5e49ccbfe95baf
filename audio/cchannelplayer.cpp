/*
 * Plays a channel, a URL or a local source on a thread of its own, and keeps a channel going by
 * moving to its next stream when one ends or keeps stalling. Requests from other threads are
 * queued to that thread, where they set the source, mark the start as queued and let
 * m_slot_start_Playing open it through the stream player. Its reports return through Resignal and
 * ResignalTime, which keep the listening figures, decide on a reconnect, a pause or the end of the
 * thread, and signal the outcome. m_playerLock guards the stream player's pointer against its
 * removal when the thread ends. After that end, prepareRestart has to come before the next
 * startThread, since m_stopping stays set.
 */
#include "cchannelplayer.h"

#include "apppaths.h"
#include "cchannelplayerowner.h"
#include "cchannelplayerstats.h"
#include "channel.h"
#include "cstreamplayerwin.h"
#include "database.h"
#include "feedrecords.h"
#include "log.h"
#include "logcategories.h"
#include "retrypause.h"
#include "sendung.h"
#include "texthelpers.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

namespace
{
constexpr int kKillDelayMs = 100;

} // namespace

cChannelPlayer::cChannelPlayer(bool dispose, cChannelPlayerOwner* owner)
    : m_owner(owner), m_dispose(dispose)
{
    // Queued calls and slots run on the player's thread, also those made before it starts.
    moveToThread(this);
    // Queued even on the player's own thread: playChannel and queueStart return to their caller,
    // often a report of the stream player, before the next open begins.
    connect(this, &cChannelPlayer::m_sig_start_Playing, this, &cChannelPlayer::m_slot_start_Playing,
            Qt::QueuedConnection);
}

cChannelPlayer::~cChannelPlayer()
{
    qCDebug(lcAudio).noquote() << QStringLiteral("cChannelPlayer::~cChannelPlayer");
    // Set before quit(), so that the end of run() does not ask the owner to delete an object
    // already being destroyed.
    m_destroying = true;
    // An open blocks the event loop, and quit() takes effect only once control is back there;
    // without the abort, wait() could last as long as the open.
    abortOpen();
    quit();
    wait();
    delete m_streamPlayer; // only when the thread never ran its end
    qCDebug(lcAudio).noquote() << QStringLiteral("cChannelPlayer geloescht");
}

void cChannelPlayer::startThread()
{
    start(QThread::InheritPriority);
    // Blocks until run() has a stream player, so a sink set right after this call finds one
    // instead of being dropped.
    m_streamPlayerReady.acquire();
}

void cChannelPlayer::runInThread(std::function<void()> call)
{
    // On the player's thread the call is finished on return; from any other thread it is merely
    // queued, so pointers it captures must stay valid until the loop reaches it.
    if (QThread::currentThread() == this)
        call();
    else
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

// ---- thread -----------------------------------------------------------------------------

void cChannelPlayer::run()
{
    m_loopEnded = false;
    if (!hasStreamPlayer()) {
        qCDebug(lcAudio) << "cChannelPlayer::run()";
        createStreamPlayer(true);
    }
    // Released before the first start, because opening a source may block and the caller of
    // startThread should not wait for it.
    m_streamPlayerReady.release();
    // Does not open anything while m_url is empty, as it is on a fresh or prepared player;
    // requests queued earlier run once exec() is entered.
    m_slot_start_Playing();
    exec();

    m_loopEnded = true;
    m_stopping = true; // reports still queued start nothing new
    delete m_retryPause;
    m_retryPause = nullptr;
    m_started = false;
    cStreamPlayerWin* player = nullptr;
    {
        // The pointer is taken out under the lock, but stopping happens outside it: reports sent
        // during StopPlaying can reach slots that take the same lock. Other threads see either a
        // live player or null.
        QMutexLocker locker(&m_playerLock);
        player = m_streamPlayer;
        m_streamPlayer = nullptr;
    }
    if (player) {
        player->StopPlaying();
        delete player;
    }
    // What was queued for this thread before its end still runs (reports of the last source,
    // sinks handed over meanwhile); nothing waits for more.
    QCoreApplication::sendPostedEvents();
    // The owner is called on this very thread while run() has yet to return, so it must not
    // destroy the object within the call.
    if (m_dispose && !m_destroying)
        if (m_owner)
            m_owner->deleteChannelPlayer(this);
}

void cChannelPlayer::createStreamPlayer(bool connectClosing)
{
    // Created on the player's thread, so its reports reach the slots below as direct calls unless
    // a connection says otherwise. Resignal can therefore run in the middle of a call into the
    // stream player.
    auto* player = new cStreamPlayerWin;
    connect(player, &cStreamPlayer::StatusChanged, this, &cChannelPlayer::Resignal);
    connect(player, &cStreamPlayer::BitrateChanged, this, &cChannelPlayer::ResignalBitrate);
    connect(player, &cStreamPlayer::TitleChanged, this, &cChannelPlayer::ResignalTitle);
    connect(player, &cStreamPlayer::TimeChanged, this, &cChannelPlayer::ResignalTime);
    // Queued to this thread, as the statuses are: a percent never overtakes the end of buffering.
    connect(player, &cStreamPlayer::Buffering, this, &cChannelPlayer::BufferingProgress,
            Qt::QueuedConnection);
    connect(this, &cChannelPlayer::Stop_Playing, player, &cStreamPlayer::StopPlaying);
    connect(player, &cStreamPlayer::OutputHandedOver, this, &cChannelPlayer::OutputHandedOver);
    player->setChannelPlayer(this);
    if (connectClosing)
        if (m_owner)
            m_owner->connectApplicationClosing(this);
    // Published last, so that another thread never gets a stream player whose signals are not
    // connected yet.
    QMutexLocker locker(&m_playerLock);
    m_streamPlayer = player;
}

bool cChannelPlayer::hasStreamPlayer() const
{
    QMutexLocker locker(&m_playerLock);
    return m_streamPlayer != nullptr;
}

void cChannelPlayer::endLoop()
{
    if (!m_loopEnded)
        exit(0);
}

// ---- play requests ----------------------------------------------------------------------

void cChannelPlayer::PlayChannel(cChannel* channel)
{
    runInThread([this, channel] { playChannel(channel); });
}

// A channel starts afresh with its first stream; null means another attempt at the current
// channel, with the next stream or, during a recording, the same one. Runs on the player's thread.
void cChannelPlayer::playChannel(cChannel* channel)
{
    // Reading clears the flag, so a pause applies to one attempt only, and a newly chosen channel
    // starts without it.
    const bool pause = std::exchange(m_pauseBeforeStart, false) && !channel;
    m_mode = ChannelMode;
    if (channel) {
        m_channel = channel;
        m_streamNumber = 1;
        m_reconnects = 0;
        m_silentReconnects = 0;
        m_timeBase = 0;
        m_playedTime = 0;
        // A retry still pending belongs to the former channel.
        if (m_retryPause) {
            m_retryPause->cancel();
            m_retryPause->reset();
        }
        emit StatusChanged(PlayerStatus::Connecting);
    } else if (!m_channel) {
        ++m_reconnects;
        qCDebug(lcAudio).noquote() << QStringLiteral("m_akt_stream_count++ m_channel 0!!!!:");
        emit StatusChanged(PlayerStatus::Failed);
        return;
    } else if (recording()) {
        // The same stream again, so that the recording goes on from the same source.
        qCDebug(lcAudio).noquote()
            << QStringLiteral("aufnahme läuft - kein wechsel des streams m_akt_stream_count "
                              "channel_id:%1")
                   .arg(m_channel->getId());
    } else {
        qCDebug(lcAudio).noquote()
            << QStringLiteral("m_akt_stream_count++ channel_id:%1").arg(m_channel->getId());
        ++m_streamNumber;
    }
    m_bufferingCount = 0;
    m_refills.restart();

    const QList<const StreamRecord*> streams = m_channel->getStreams();
    // The modulo below needs at least one stream.
    if (streams.isEmpty()) {
        qCDebug(lcAudio).noquote()
            << QStringLiteral("cChannelPlayer::PlayChannel channel ohne streams...channel_id:%1")
                   .arg(m_channel->getId());
        return;
    }
    // The stream number counts from 1 and is never wrapped itself: with three streams, 1 gives
    // index 0, 3 gives index 2 and 4 gives index 0 again.
    const int index = (m_streamNumber - 1) % streams.size();
    m_stream = streams.at(index);
    m_url = m_stream->getUrl();
    qCDebug(lcAudio).noquote() << QStringLiteral("cChannelPlayer::PlayChannel stream ") +
                                      urlForLog(m_url);
    // Until the slot runs, Resignal takes an end report for a late one of the stream before and
    // does not count it as another failure.
    m_runState = StartQueued;
    const int request = ++m_startRequests;
    if (pause) {
        startAfterRetryPause(request);
    } else {
        emit m_sig_start_Playing();
    }
    qCDebug(lcAudio).noquote() << QStringLiteral("cChannelPlayer::PlayChannel exit");
}

void cChannelPlayer::startAfterRetryPause(int request)
{
    if (!m_retryPause)
        m_retryPause = new RetryPause(this);
    const int left = m_retryPause->wait(
        [this, request] {
            // Every later request raises m_startRequests, so a pause that was overtaken by one
            // starts nothing when it ends. A stop has the same effect.
            if (request == m_startRequests && !m_stopping)
                m_slot_start_Playing();
        },
        m_attemptClock.elapsed());
    qCDebug(lcAudio).noquote() << QStringLiteral("cChannelPlayer: next round in %1 ms").arg(left);
}

void cChannelPlayer::PlayUrl(const QString& url)
{
    runInThread(
        [this, url] { queueStart(UrlMode, url, false, "cChannelPlayer::PlayUrl stream "); });
}

void cChannelPlayer::PlayFileUrl(const QString& url)
{
    runInThread([this, url] {
        queueStart(FileUrlMode, url, false, "cChannelPlayer::PlayFileUrl stream ");
    });
}

void cChannelPlayer::PlayLocalFile(const QString& path)
{
    runInThread([this, path] {
        queueStart(LocalFileMode, path, true, "cChannelPlayer::PlayLocalFile stream ");
    });
}

void cChannelPlayer::PlayLocalStream(const QString& name)
{
    runInThread([this, name] {
        queueStart(LocalStreamMode, name, true, "cChannelPlayer::PlayLocalStream stream ");
    });
}

void cChannelPlayer::queueStart(int mode, const QString& url, bool resetReconnects,
                                const char* logText)
{
    // Without a stream record no listening or recording time is written for this source.
    m_stream = nullptr;
    m_mode = mode;
    m_url = url;
    if (resetReconnects)
        m_reconnects = 0;
    qCDebug(lcAudio).noquote() << QLatin1String(logText) + urlForLog(url);
    m_runState = StartQueued;
    // Makes a retry pause that still waits for a channel end without effect.
    ++m_startRequests;
    emit m_sig_start_Playing();
}

void cChannelPlayer::m_slot_start_Playing()
{
    // The events sent at the end of run() may include a queued start; it must not create a new
    // stream player after the old one is gone.
    if (m_loopEnded)
        return;
    m_started = true;
    m_attemptClock.start();
    // Reconnects leave this clock running, so the connect duration covers the failed attempts too:
    // two streams failing after 4 s each and a third starting after 1 s give 9 s.
    if (m_reconnects == 0)
        m_startClock.start();
    if (!hasStreamPlayer())
        createStreamPlayer(false);
    int expected = StartQueued;
    // The state is Stopped while the source opens and becomes Playing afterwards. Both steps
    // change it only from the expected value, so a start queued by a report during the open stays
    // StartQueued.
    m_runState.compare_exchange_strong(expected, Stopped);
    qCDebug(lcAudio).noquote() << QStringLiteral("cChannelPlayer::m_slot_start_Playing stream ") +
                                      urlForLog(m_url);
    bool started = true;
    if (!m_stopping && !m_url.isEmpty()) {
        switch (m_mode) {
        case LocalFileMode:
            started = m_streamPlayer->PlayLocalFile(m_url, true);
            break;
        case LocalStreamMode:
            started = m_streamPlayer->PlayLocalStream(m_url, true);
            break;
        // Channel, URL and file URL modes all open by address.
        default:
            started = m_streamPlayer->PlayUrl(m_url, true);
            break;
        }
    }
    expected = Stopped;
    m_runState.compare_exchange_strong(expected, m_stopping ? Stopped : Playing);
    if (started)
        return;
    if (m_stopping) {
        // Stopped while the source was opening: the request ends here.
        emit StatusChanged(PlayerStatus::Closed);
        if (m_dispose)
            endLoop();
        return;
    }
    emit StatusChanged(PlayerStatus::Failed);
    // A start that failed without a stop ends the thread whatever m_dispose says; run() then
    // removes the stream player.
    endLoop();
}

// ---- controls ---------------------------------------------------------------------------

void cChannelPlayer::Stop()
{
    int expected = Playing;
    // Only Playing is changed. A start still queued keeps its state, and m_stopping keeps it from
    // opening its source.
    m_runState.compare_exchange_strong(expected, Stopped);
    // Set before the abort, so that the open failing because of it is reported as Closed and not
    // as Failed.
    m_stopping = true;
    // The stop below is queued when it comes from another thread and would otherwise wait for the
    // open to finish.
    abortOpen();
    // A pause before the next round ends with the request.
    runInThread([this] {
        if (m_retryPause)
            m_retryPause->cancel();
    });
    emit Stop_Playing();
}

void cChannelPlayer::Seek(int seconds)
{
    runInThread([this, seconds] {
        if (m_streamPlayer)
            m_streamPlayer->Seek(seconds);
    });
}

int cChannelPlayer::bufferProgress()
{
    // From another thread this only queues a refresh, so the value returned is that of an earlier
    // call. On the player's thread it is current, and -1 without a stream player.
    runInThread(
        [this] { m_bufferProgress = m_streamPlayer ? m_streamPlayer->GetBufferProgress() : -1; });
    return m_bufferProgress;
}

void cChannelPlayer::abortOpen()
{
    // Held across the call, so that run() cannot take the stream player away and delete it
    // meanwhile. The call must come from outside the player's thread to be of use, as that one is
    // blocked by the open.
    QMutexLocker locker(&m_playerLock);
    if (m_streamPlayer)
        m_streamPlayer->abortOpen();
}

void cChannelPlayer::Pause()
{
    runInThread([this] {
        if (m_streamPlayer)
            m_streamPlayer->PausePlaying();
    });
}

void cChannelPlayer::Resume()
{
    runInThread([this] {
        if (m_streamPlayer)
            m_streamPlayer->ResumePlaying();
    });
}

void cChannelPlayer::watchOutput(cOutputDevice* device)
{
    if (!device)
        return;
    // Unique connections let the same sink be set repeatedly without its reports arriving twice.
    connect(device, &cOutputDevice::DeviceLost, this, &cChannelPlayer::outputLost,
            Qt::UniqueConnection);
    connect(device, &cOutputDevice::DeviceRestored, this, &cChannelPlayer::outputRestored,
            Qt::UniqueConnection);
    connect(device, &cOutputDevice::DeviceSuspended, this, &cChannelPlayer::outputSuspended,
            Qt::UniqueConnection);
}

void cChannelPlayer::unwatchOutput(cOutputDevice* device)
{
    if (device)
        disconnect(device, nullptr, this, nullptr);
}

void cChannelPlayer::outputLost()
{
    // m_refills keeps the state of the sink, and its refillStarted() has a say in whether Resignal
    // reconnects.
    m_refills.setDeviceAway(true);
}

void cChannelPlayer::outputRestored()
{
    m_refills.setDeviceAway(false);
}

void cChannelPlayer::outputSuspended(bool suspended)
{
    m_refills.setSinkSuspended(suspended);
}

void cChannelPlayer::SetOutputDevice(cOutputDevice* device)
{
    watchOutput(device);
    QMutexLocker locker(&m_playerLock);
    qCDebug(lcAudio) << "cChannelPlayer mplayer out" << m_streamPlayer << device;
    if (m_streamPlayer)
        m_streamPlayer->SetOutputDevice(device);
}

void cChannelPlayer::RemoveOutputDevice(cOutputDevice* device)
{
    unwatchOutput(device);
    QMutexLocker locker(&m_playerLock);
    qCDebug(lcAudio) << "cChannelPlayer::RemoveOutputDevice";
    if (m_streamPlayer)
        m_streamPlayer->RemoveOutputDevice(device);
}

void cChannelPlayer::handOverOutputDevice(cOutputDevice* from, cOutputDevice* to)
{
    unwatchOutput(from);
    watchOutput(to);
    QMutexLocker locker(&m_playerLock);
    if (m_streamPlayer)
        m_streamPlayer->handOverOutputDevice(from, to);
    else
        emit OutputHandedOver();
}

cChannelPlayer::EntryInfo cChannelPlayer::entryInfoAtFirstTick() const
{
    QMutexLocker locker(&m_playerLock);
    return m_firstTickInfo;
}

// Takes a copy on the player's thread at the first tick, which other threads can read later even
// when the stream player has moved on or is gone.
void cChannelPlayer::captureEntryInfo()
{
    QMutexLocker locker(&m_playerLock);
    m_firstTickInfo = EntryInfo();
    if (!m_streamPlayer)
        return;
    EntryInfo& info = m_firstTickInfo;
    info.codec = m_streamPlayer->getCodec();
    info.url = m_streamPlayer->getUrl();
    info.bitrate = m_streamPlayer->getBitrate();
    info.avgBytesPerSec = m_streamPlayer->getAvgBytesPerSec();
    info.channels = m_streamPlayer->getChannels();
    info.samplesPerSec = m_streamPlayer->getSamplesPerSec();
    info.live = m_streamPlayer->isLive();
    info.playlistIndex = m_streamPlayer->getPlaylistIndex();
    info.playlistSize = int(m_streamPlayer->getPlaylist().size());
}

void cChannelPlayer::prepareRestart()
{
    // While the thread runs, these fields are in use there.
    if (isRunning())
        return;
    m_stopping = false;
    m_runState = Idle;
    m_reconnects = 0;
    // A last time of 0 lets ResignalTime report the first tick again.
    m_lastTime = 0;
    m_timeBase = 0;
    m_playedTime = 0;
    // run() calls the start slot directly; a URL left over would open the last source again before
    // any new request.
    m_url.clear();
    QMutexLocker locker(&m_playerLock);
    m_firstTickInfo = EntryInfo();
}

QString cChannelPlayer::getCodec() const
{
    QMutexLocker locker(&m_playerLock);
    return m_streamPlayer ? m_streamPlayer->getCodec() : QString();
}

bool cChannelPlayer::IsRequestActive() const
{
    QMutexLocker locker(&m_playerLock);
    return m_streamPlayer && m_streamPlayer->isPlaying();
}

bool cChannelPlayer::IsRecording() const
{
    QMutexLocker locker(&m_playerLock);
    return m_streamPlayer && m_streamPlayer->isRecording();
}

// Reads the pointer without the lock, which is fine on the player's thread because that is where
// it is set and cleared. Slots use this form, other threads IsRequestActive.
bool cChannelPlayer::requestActive() const
{
    return m_streamPlayer && m_streamPlayer->isPlaying();
}

bool cChannelPlayer::recording() const
{
    return m_streamPlayer && m_streamPlayer->isRecording();
}

// ---- recording --------------------------------------------------------------------------

void cChannelPlayer::StartRecording(cOutputDevice* device)
{
    if (!hasStreamPlayer())
        return;
    runInThread([this, device] { beginRecording(device); });
}

void cChannelPlayer::beginRecording(cOutputDevice* device)
{
    if (!m_streamPlayer) {
        // The thread ended before the sink arrived; it is ours to dispose of.
        if (device)
            device->deleteLater();
        return;
    }
    // A recording begun while the clock runs does not restart it, so the time written covers both.
    if (!m_recordingClockRunning) {
        m_recordingClock.start();
        m_recordingClockRunning = true;
    }
    m_streamPlayer->StartRecording(device);
}

void cChannelPlayer::StartRecordingWithDB(int channelId, const QDateTime& start)
{
    // Read once, so that the check and the call use the same pointer.
    cRecordingHandOver* recordings = m_recordings;
    if (!recordings) {
        qCDebug(lcAudio).noquote()
            << QStringLiteral("cChannelPlayer::StartRecordingWithDB: recordings are not available");
        return;
    }
    const cRecordingHandOver::InstantRecording recording =
        recordings->startInstantRecording(channelId, start, this);
    qCDebug(lcAudio) << "StartRecordingWithDB m_sendung sendung Start" << recording.broadcast;
    if (!recording.device)
        return;
    // Broadcast and sink travel in one call, so the broadcast is known before this recording can
    // report its end.
    runInThread([this, recording] {
        m_recordingBroadcast = recording.broadcast;
        beginRecording(recording.device);
    });
}

void cChannelPlayer::setRecordingBroadcast(cSendung* sendung)
{
    runInThread([this, sendung] { m_recordingBroadcast = sendung; });
}

void cChannelPlayer::StopRecording()
{
    runInThread([this] { stopRecordingOnPlayer(); });
}

void cChannelPlayer::stopRecordingOnPlayer()
{
    if (m_streamPlayer)
        m_streamPlayer->StopRecording();
}

// ---- statuses ---------------------------------------------------------------------------

void cChannelPlayer::Resignal(int status)
{
    qCDebug(lcAudio).noquote() << QStringLiteral("cChannelPlayer::Resignal id %1").arg(status);
    switch (status) {
    case PlayerStatus::Started:
        if (!m_listening) {
            m_listenClock.start();
            m_connectDuration = int(m_startClock.elapsed());
        }
        m_listening = true;
        break;
    case PlayerStatus::Buffering:
        // The first buffering since the start begins the listening time; later ones leave the
        // clock alone. A Started that follows finds m_listening set and does not restart it
        // either.
        if (m_bufferingCount == 0) {
            m_listenClock.start();
            m_listening = true;
            m_connectDuration = int(m_startClock.elapsed());
        }
        if (m_channel) {
            ++m_bufferingCount;
            // refillStarted() stands first so that it is called for every buffering of a channel,
            // also during a recording, which merely suppresses the reconnect.
            if (m_refills.refillStarted() && !recording()) {
                ++m_reconnects;
                qCDebug(lcAudio) << "reconnect";
                qCDebug(lcAudio).noquote()
                    << QStringLiteral("cChannelPlayer::Resignal - ////reconnect wegen zu oft "
                                      "zwischenspeichern") +
                           urlForLog(m_url);
                playChannel(nullptr);
            }
        }
        break;
    case PlayerStatus::Closed:
    case PlayerStatus::Failed:
    case PlayerStatus::PlaylistFailed: {
        // Has to come before m_listening is cleared, which would suppress it, and before
        // playChannel moves m_stream on, so that the time goes to the stream that was heard.
        writeListenTime();
        m_listening = false;
        // A copy, because playChannel below sets the state to StartQueued.
        const int state = m_runState;
        if (state == Playing || state == StartQueued) {
            if (requestActive())
                return; // the stream player goes on with its next entry
            if (m_mode != ChannelMode || m_stopping) {
                emit StatusChanged(status);
                stopRecordingOnPlayer();
                return;
            }
            // While the next start waits, the end was answered already: a late report of the
            // stream before (its reader closing) is no further failure.
            if (state == StartQueued)
                return;
            ++m_reconnects;
            qCDebug(lcAudio).noquote()
                << QStringLiteral("cChannelPlayer::Resignal - //reconnect") + urlForLog(m_url);
            // Once every stream has failed in turn without sound, the next round waits a
            // little instead of asking the servers again at once.
            const int round = recording() ? 1 : int(m_channel ? m_channel->getStreams().size() : 1);
            // With three streams the third silent failure gives 3 > 3, so the next stream follows
            // at once; the fourth gives 4 > 3 and pauses. During a recording the same stream is
            // retried, so the second failure already pauses. Played time resets the count.
            m_pauseBeforeStart = ++m_silentReconnects > round;
            playChannel(nullptr);
            // Listeners hear of a reconnect instead of a failure, and the clean-up below, which
            // would stop the recording, is skipped.
            status = PlayerStatus::Reconnect;
        }
        if ((m_runState == Stopped || m_stopping) && status != PlayerStatus::Reconnect) {
            stopRecordingOnPlayer();
            // A player that disposes of itself ends its thread only when no source is active any
            // more.
            if (m_dispose && !requestActive())
                endLoop();
        }
        break;
    }
    case PlayerStatus::RecordingStopped:
        recordingStopped();
        break;
    default:
        break;
    }
    emit StatusChanged(status);
}

void cChannelPlayer::recordingStopped()
{
    if (m_recordingClockRunning)
        writeRecordingTime();
    // Recordings started without a broadcast have nothing to save or to release.
    if (!m_recordingBroadcast)
        return;
    if (cRecordingHandOver* recordings = m_recordings) {
        recordings->saveDauerStatus(m_recordingBroadcast);
        recordings->removeChannelPlayer(m_recordingBroadcast->getId());
    }
    // Cleared so that a second report does not save the same broadcast again. A recording may
    // outlast its source, so the end of a disposable player is checked here as well.
    m_recordingBroadcast = nullptr;
    if (m_dispose && !requestActive())
        endLoop();
}

void cChannelPlayer::writeListenTime()
{
    if (!m_listening || AppPaths::isScannerMode())
        return;
    if (m_stream)
        ChannelPlayerStats::writeListenTime(*m_stream, m_listenClock.elapsed(), m_connectDuration);
}

void cChannelPlayer::writeRecordingTime()
{
    const qint64 elapsed = m_recordingClock.elapsed();
    // Integer division: 999 ms gives 0 and is not written, 1000 ms gives 1 and is.
    if (elapsed / 1000 == 0)
        return; // the clock keeps running
    if (m_stream)
        ChannelPlayerStats::writeRecordingTime(*m_stream, elapsed);
    m_recordingClockRunning = false;
    m_recordingClock.start();
}

void cChannelPlayer::ResignalTime(int seconds, int total)
{
    if (seconds > 0) {
        // Time that advances proves the stream plays, so earlier failures no longer count towards
        // a pause.
        m_silentReconnects = 0;
        if (m_retryPause)
            m_retryPause->reset();
    }
    if (m_lastTime == 0 && seconds > 0) {
        // Filled before the signal, so that a receiver of FirstTick already finds the data of this
        // entry.
        captureEntryInfo();
        emit StatusChanged(PlayerStatus::FirstTick);
    }
    // A channel's time goes on across its reconnects and playlist entries: each new stream
    // counts from 0 again.
    if (m_mode == ChannelMode && m_channel) {
        // A channel played to 100 s whose next stream reports 0 gets a base of 100, so its second
        // 5 is shown as 105. For a newly chosen channel m_playedTime is 0 and the count starts
        // from there.
        if (seconds < m_lastTime)
            m_timeBase = m_playedTime;
        m_lastTime = seconds;
        m_playedTime = m_timeBase + seconds;
        seconds = m_playedTime;
    } else {
        m_lastTime = seconds;
    }
    emit TimeChanged(seconds, total);
}

void cChannelPlayer::ResignalBitrate(int kbps)
{
    emit BitrateChanged(kbps);
}

void cChannelPlayer::ResignalTitle(const QString& title)
{
    emit TitleChanged(title);
}

void cChannelPlayer::SendHeartBeat()
{
    emit StatusChanged(PlayerStatus::Other);
}

void cChannelPlayer::slotKillMe()
{
    // Runs on the player's thread through its event loop; with this as context the call is dropped
    // if the object is destroyed before the delay is over.
    QTimer::singleShot(kKillDelayMs, this, [this] {
        if (m_owner)
            m_owner->deleteChannelPlayer(this);
    });
}

void cChannelPlayer::slotApplicationTerminates()
{
    int expected = Playing;
    m_runState.compare_exchange_strong(expected, Stopped);
    m_stopping = true;
    // As in Stop, an open under way must fail first so that the stop can get through.
    abortOpen();
    emit Stop_Playing();
    // Unlike Stop, this ends a running recording too.
    stopRecordingOnPlayer();
}

void cChannelPlayer::NextPlaylistEntry()
{
    // Uses the pointer without the lock, so it belongs on the player's thread.
    if (m_streamPlayer)
        m_streamPlayer->Start_NextEntry();
}
