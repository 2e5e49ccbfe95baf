/*
 * Plays addresses and local files through m_audio and turns the reports that come back into
 * signals. PlayUrl tries an address as a stream first and otherwise downloads it as a playlist;
 * ReceivedData takes the answer, and PlayPlaylist and Start_NextEntry walk the entries. m_playing
 * marks a live request: once it is false, late downloads and further entries are ignored. Local
 * files go to m_audio as a CROStream or, for WAV, by path. Reader statuses carry a context number
 * and count only if it matches m_context. Status changes pass through one queue, so they are
 * emitted in order on this object's thread.
 */
#include "cstreamplayer.h"

#include "cchannelplayer.h"
#include "cinternet.h"
#include "clocalplaybackreports.h"
#include "crostream.h"
#include "cwavoutput.h"
#include "log.h"
#include "logcategories.h"
#include "playerclock.h"
#include "playlist.h"
#include "texthelpers.h"

#include <QFileInfo>
#include <QMutex>
#include <QRecursiveMutex>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace
{
constexpr qint64 kHundredNsPerSecond = 10'000'000;
constexpr int kGrowthPollMs = 500;

// Reports of local WAV files that the loudspeaker plays by itself, passed to the stream player
// that asked for them as its reader would report them. Players register while they live, so
// that a late report never reaches a deleted one.
class LocalPlaybackRelay final : public cLocalPlaybackReports
{
public:
    void add(cStreamPlayer* player)
    {
        QMutexLocker locker(&m_lock);
        m_players.insert(player);
    }
    void remove(cStreamPlayer* player)
    {
        QMutexLocker locker(&m_lock);
        m_players.remove(player);
    }

    void localStatus(cStreamPlayer* player, Status status, int context) override
    {
        // Error is also the starting value, so a status outside the cases is passed on as an
        // error.
        ReaderStatus reader = ReaderStatus::Error;
        switch (status) {
        case Status::Error:
            reader = ReaderStatus::Error;
            break;
        case Status::Started:
            reader = ReaderStatus::Started;
            break;
        case Status::EndOfFile:
            reader = ReaderStatus::EndOfFile;
            break;
        case Status::Closed:
            reader = ReaderStatus::Closed;
            break;
        }
        // The context travels along, so OnReaderStatus can drop a report that belongs to an
        // earlier file.
        call(player, [&] { player->OnReaderStatus(context, int(reader)); });
    }
    void localBitrate(cStreamPlayer* player, int kbitPerSecond) override
    {
        call(player, [&] { player->setReaderBitrate(kbitPerSecond); });
    }
    void localTitle(cStreamPlayer* player, const QString& title, const QString& author) override
    {
        call(player, [&] { player->SetTitle(title, author); });
    }
    void localTime(cStreamPlayer* player, int elapsedSeconds, int totalSeconds) override
    {
        call(player, [&] { player->readerTimeChanged(elapsedSeconds, totalSeconds); });
    }

private:
    // Calls into the player only while it lives; it cannot go away during the call. A report
    // may lead to another one on the same thread (a status that closes the file).
    template <class Call> void call(cStreamPlayer* player, Call report)
    {
        QMutexLocker locker(&m_lock);
        // Only the pointer value is looked up, so a player that is already gone is never
        // dereferenced.
        if (m_players.contains(player))
            report();
    }

    QRecursiveMutex m_lock;
    QSet<cStreamPlayer*> m_players;
};

LocalPlaybackRelay& localPlaybackRelay()
{
    // Created at first use, and the language guarantees that this happens once even if several
    // threads arrive together.
    static LocalPlaybackRelay relay;
    return relay;
}

} // namespace

cStreamPlayer::cStreamPlayer(QObject* parent) : QObject(parent)
{
    localPlaybackRelay().add(this);
}

cStreamPlayer::~cStreamPlayer()
{
    // Waits for the relay's lock, so a report running on another thread finishes before the
    // members go away.
    localPlaybackRelay().remove(this);
}

// ---- requests ---------------------------------------------------------------------------

void cStreamPlayer::beginRequest()
{
    m_attempts = 0;
    m_playlistIndex = 0;
    // -1 means that no playlist inside a playlist is awaited.
    m_nestedIndex = -1;
    m_entriesTaken = 0;
    m_playlist.clear(); // a playlist of an earlier request is not this request's
    m_playing = true;
    QMutexLocker locker(&m_textLock);
    m_codec.clear();
}

// True means that the stream plays or that the outcome follows later as a status or a new
// playlist. False means that the attempts are used up or the opening was aborted; the caller then
// has to end the request. Without reset the attempt count goes on, which bounds a chain of entries
// that fail.
bool cStreamPlayer::PlayUrl(const QString& url, bool reset)
{
    if (reset)
        beginRequest();
    if (++m_attempts > kMaxAttempts)
        return false;
    qCDebug(lcAudio).noquote() << QStringLiteral("cStreamPlayer::PlayUrl ") + urlForLog(url);
    // Cleared first, so that a Timeout left by an earlier attempt is not taken for the result of
    // this one.
    m_openResult = MediaResult::Ok;
    if (PlayStream(url)) {
        // Remembered beyond the request: if this address fails to open later, it is known to be a
        // stream and is not downloaded as a playlist.
        m_streamAddresses.insert(url);
        return true;
    }
    if (m_audio && m_audio->isOpenAborted())
        return false; // stopped: no playlist download follows
    if (m_streamAddresses.contains(url) || m_openResult == MediaResult::Timeout) {
        // A stream that played before and does not open now, or an address whose server took
        // the connection and answered nothing in time (it stalls), is not read as a playlist:
        // its sound would go into the download up to the byte limit once the server sends.
        qCDebug(lcAudio).noquote() << QStringLiteral("cStreamPlayer::PlayUrl the stream does "
                                                     "not open: ") +
                                          urlForLog(url);
        // Reported as a failed playlist would be: once this start has returned.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Runs from the event loop of this object's thread, after the caller has received
                // true. Qt drops the call if the player is destroyed before that.
                m_playing = false;
                reportStatus(PlayerStatus::PlaylistFailed);
            },
            Qt::QueuedConnection);
        return true;
    }
    // Marks the download as the request's own playlist; ReceivedData would otherwise hand the
    // answer to playNested.
    m_nestedIndex = -1;
    fetchPlaylist(url);
    return true;
}

void cStreamPlayer::fetchPlaylist(const QString& url)
{
    // The fetcher is made once and reused, so the signal is connected once and one finished
    // download leads to one ReceivedData call.
    if (!m_fetcher) {
        m_fetcher = new cInternet(this);
        connect(m_fetcher, &cInternet::RequestComplete, this, &cStreamPlayer::ReceivedData);
    }
    // Balanced in ReceivedData, which counts down before any early return, so downloads of ended
    // requests are settled as well.
    ++m_pendingFetches;
    qCDebug(lcAudio).noquote() << QStringLiteral("cStreamPlayer::PlayUrl GetPage ") +
                                      urlForLog(url);
    // The limit ends the download when the address turns out to be an endless stream; ReceivedData
    // then sees aborted().
    m_fetcher->Download(url, kPlaylistByteLimit);
}

// Opens nothing here: it records the address and returns false, which sends PlayUrl on to its
// fallback.
bool cStreamPlayer::PlayStream(const QString& url)
{
    setUrl(url);
    return false;
}

// Sorts a finished download three ways: an answer for a nested playlist goes to playNested, a
// fetched playlist is stored and announced with NewPlaylist, and a failure ends the request unless
// the address in the answer opens as a stream.
void cStreamPlayer::ReceivedData()
{
    --m_pendingFetches;
    if (!m_playing) {
        // The request was stopped while the playlist was on its way.
        qCDebug(lcAudio).noquote()
            << QStringLiteral("cStreamPlayer::ReceivedData ignored: request ended");
        return;
    }
    const HttpResponseHeader header = m_fetcher->getResponseHeader();
    const bool fetched = m_fetcher->success() && header.statusCode() < 400;
    if (m_nestedIndex >= 0) {
        // A failed nested download counts as an empty list, so the walk moves on to the next outer
        // entry instead of ending the request.
        playNested(fetched ? Playlist::resolve(Playlist::parse(m_fetcher->getDataString()),
                                               m_fetcher->downloadUrl())
                           : QStringList());
        return;
    }
    if (fetched) {
        qCDebug(lcAudio).noquote()
            << QStringLiteral("cStreamPlayer::ReceivedData ParsePlaylist...");
        m_playlist = Playlist::resolve(Playlist::parse(m_fetcher->getDataString()),
                                       m_fetcher->downloadUrl());
        emit NewPlaylist();
        return;
    }
    qCDebug(lcAudio).noquote() << QStringLiteral("cStreamPlayer::ReceivedData failed");
    // A body beyond the limit is no playlist: the address the answer names is the stream.
    if (m_fetcher->aborted()) {
        const QString location = header.value(QStringLiteral("Location")).trimmed();
        if (!location.isEmpty() && PlayStream(location))
            return;
    }
    m_playing = false;
    reportStatus(PlayerStatus::PlaylistFailed);
}

// Works in two passes from the same start index. The first tries the entries directly as streams;
// only if none opens does fetchNested go through them again as playlists. Both passes draw on the
// same allowance of entries.
void cStreamPlayer::PlayPlaylist()
{
    if (!m_playing)
        return;
    // The loop walks its own copy, so a change of m_playlist during PlayStream cannot upset it.
    const QStringList entries = m_playlist;
    const int start = playlistStartIndex();
    for (int i = start; i < entries.size() && takePlaylistEntry(); ++i) {
        if (PlayStream(entries.at(i))) {
            // Points behind the entry that plays: if entry 2 opened, Start_NextEntry continues
            // with 3.
            m_playlistIndex = i + 1;
            reportStatus(PlayerStatus::Started);
            return;
        }
    }
    // The entries that did not open may be playlists themselves: fetched in turn, one level
    // deep, until one of their streams plays.
    fetchNested(start);
}

// Starts one download at most and returns. The chain continues through ReceivedData and
// playNested, which calls back with index + 1 if nothing opened. With web addresses at 0 and 2 and
// another scheme at 1, entry 0 is fetched, 1 is skipped, 2 is fetched, and then Failed is
// reported.
void cStreamPlayer::fetchNested(int index)
{
    for (; index < m_playlist.size(); ++index) {
        const QUrl url(m_playlist.at(index).trimmed());
        const QString scheme = url.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            continue;
        // Taken after the scheme check, so skipped entries use up none of the allowance.
        if (!takePlaylistEntry())
            break;
        m_nestedIndex = index;
        fetchPlaylist(m_playlist.at(index));
        return;
    }
    m_nestedIndex = -1;
    m_playing = false;
    reportStatus(PlayerStatus::Failed);
}

void cStreamPlayer::playNested(const QStringList& entries)
{
    // Kept in a local because m_nestedIndex is reset before the position is stored.
    const int index = m_nestedIndex;
    for (const QString& entry : entries) {
        if (!takePlaylistEntry())
            break;
        if (PlayStream(entry)) {
            m_nestedIndex = -1;
            // Continues with the outer playlist: the remaining entries of the nested one are not
            // played after this stream.
            m_playlistIndex = index + 1;
            reportStatus(PlayerStatus::Started);
            return;
        }
    }
    // Nothing opened or the allowance is used up; fetchNested either starts the next download or
    // reports Failed.
    fetchNested(index + 1);
}

// One allowance for the whole request, shared by outer and nested entries and refilled only by
// beginRequest. It bounds the work when playlists are very long or point to further long ones.
bool cStreamPlayer::takePlaylistEntry()
{
    if (m_entriesTaken < kMaxPlaylistEntries) {
        ++m_entriesTaken;
        return true;
    }
    // Logs only the first refusal: the counter equals the limit once and is then pushed past it,
    // so later calls stay silent.
    if (m_entriesTaken++ == kMaxPlaylistEntries)
        qCDebug(lcAudio).noquote()
            << QStringLiteral("cStreamPlayer: nach %1 Einträgen der Wiedergabelisten "
                              "werden keine weiteren versucht")
                   .arg(kMaxPlaylistEntries);
    return false;
}

void cStreamPlayer::Start_NextEntry()
{
    if (!m_playing)
        return; // the request has ended (stopped or failed): nothing follows
    // An empty entry names nothing: the walk goes on behind it.
    int index = m_playlistIndex;
    while (index < m_playlist.size() && m_playlist.at(index).trimmed().isEmpty())
        ++index;
    if (index >= m_playlist.size()) {
        // The end of the list is a normal end, so it is reported as Closed and not as Failed.
        m_playing = false;
        reportStatus(PlayerStatus::Closed);
        m_attempts = 0;
        return;
    }
    // Moved on before the attempt, so an entry that does not play is not tried again by the next
    // call.
    m_playlistIndex = index + 1;
    // No reset here: beginRequest would clear the very playlist being walked and set its position
    // back to 0.
    if (!PlayUrl(m_playlist.at(index), false)) {
        m_playing = false;
        reportStatus(PlayerStatus::Failed);
    }
}

// ---- local files ------------------------------------------------------------------------

bool cStreamPlayer::PlayLocalStream(const QString& path, bool reset)
{
    return playLocal(path, reset, true);
}

bool cStreamPlayer::PlayLocalFile(const QString& path, bool reset)
{
    return playLocal(path, reset, false);
}

// Shared path of both local calls. A growing file reports no size, is watched for growth and
// always goes through CROStream; a finished one reports its size and may take the WAV path
// instead. A false return leaves m_playing false, except when there is no m_audio and nothing was
// touched.
bool cStreamPlayer::playLocal(const QString& path, bool reset, bool growing)
{
    if (!m_audio)
        return false;
    if (reset) {
        m_audio->Init();
        beginRequest();
    }
    stopGrowthWatch();
    // Closed while this object still holds its reference, so the old stream exists until m_audio
    // has let go of it.
    m_audio->Close();
    releaseStream();
    if (growing)
        qCDebug(lcAudio).noquote() << QStringLiteral("cStreamPlayer::PlayLocalStream ") + path;
    else if (path.contains(QLatin1String(".wav")))
        return openLocalWav(path);

    // The new stream starts with one reference, which m_stream holds; releaseStream gives it back
    // and nothing here deletes the file directly.
    auto* file = new CROStream;
    m_stream = file;
    file->setReportSize(!growing);
    const int opened = file->Open(path);
    if (opened < 0) {
        if (growing)
            qCDebug(lcAudio).noquote()
                << QStringLiteral("cStreamPlayer::PlayLocalStream open file failed");
        else
            qCInfo(lcAudio, "Could not open file (hr=0x%08x).", unsigned(opened));
        releaseStream();
        m_playing = false;
        return false;
    }
    // Has to come before OpenStream: without following, a read that reaches the current end of the
    // file would report the end of the stream.
    if (growing)
        watchGrowth(file, path);
    const int context = nextContext();
    file->setContext(context);
    if (m_audio->OpenStream(file, context) < 0) {
        // The watch keeps a plain pointer to the file, so it stops before the reference is given
        // up.
        stopGrowthWatch();
        m_audio->Close();
        releaseStream();
        m_playing = false;
        return false;
    }
    // Reported before Start, so that Started comes ahead of the statuses that starting brings.
    reportStatus(PlayerStatus::Started);
    m_audio->Start(0, context);
    return true;
}

// No CROStream is involved: m_audio gets the path itself, and m_stream stays null after the
// release in playLocal.
bool cStreamPlayer::openLocalWav(const QString& path)
{
    const int context = nextContext();
    if (m_audio->OpenLocalFile(path) < 0) {
        qCDebug(lcAudio).noquote()
            << QStringLiteral("cStreamPlayer::PlayLocalFile open file failed ") + path;
        m_playing = false;
        return false;
    }
    reportStatus(PlayerStatus::Started);
    m_audio->Start(0, context);
    return true;
}

void cStreamPlayer::watchGrowth(CROStream* file, const QString& path)
{
    file->setFollowGrowth(true);
    // Borrowed, not counted: it is valid only as long as m_stream holds its reference.
    m_growingFile = file;
    m_growingPath = path;
    // The first check compares with this size, and the idle time counts from now on.
    m_growingSize = QFileInfo(path).size();
    m_lastGrowth = cPlayerClock::now();
    // One timer serves all later files, so checkGrowth is connected only once.
    if (!m_growthTimer) {
        m_growthTimer = new QTimer(this);
        m_growthTimer->setInterval(kGrowthPollMs);
        connect(m_growthTimer, &QTimer::timeout, this, &cStreamPlayer::checkGrowth);
    }
    m_growthTimer->start();
}

// The file is complete once it has not grown for a while: its end is then the end.
void cStreamPlayer::checkGrowth()
{
    if (!m_growingFile)
        return;
    const qint64 size = QFileInfo(m_growingPath).size();
    const qint64 now = cPlayerClock::now();
    // Any change of size restarts the idle time, a shrinking file included.
    if (size != m_growingSize) {
        m_growingSize = size;
        m_lastGrowth = now;
    } else if (now - m_lastGrowth >= kGrowthIdleMs) {
        qCDebug(lcAudio) << "local stream complete" << m_growingPath;
        // Wakes a read that is waiting at the end, which then reports it. This must come before
        // stopGrowthWatch, which clears the pointer.
        m_growingFile->setFollowGrowth(false);
        stopGrowthWatch();
    }
}

// Ends only the polling; the file's own follow flag stays as it is. It may be called when no watch
// is running.
void cStreamPlayer::stopGrowthWatch()
{
    if (m_growthTimer)
        m_growthTimer->stop();
    m_growingFile = nullptr;
}

void cStreamPlayer::releaseStream()
{
    stopGrowthWatch();
    // Gives back this object's reference only; the stream lives on while another holder still has
    // one.
    if (m_stream)
        m_stream->Release();
    m_stream = nullptr;
}

// ---- sinks ------------------------------------------------------------------------------

void cStreamPlayer::SetOutputDevice(cOutputDevice* device)
{
    qCDebug(lcAudio) << "cStreamPlayer::SetOutputDevice";
    // The cast gives null for any other kind of sink, which then simply gets no relay.
    if (auto* speaker = qobject_cast<cWavOutput*>(device))
        speaker->setLocalPlaybackReports(&localPlaybackRelay());
    if (m_audio)
        m_audio->AddDevice(device);
}

void cStreamPlayer::RemoveOutputDevice(cOutputDevice* device)
{
    qCDebug(lcAudio) << "cStreamPlayer::RemoveOutputDevice";
    if (m_audio)
        m_audio->RemoveDevice(device);
}

void cStreamPlayer::handOverOutputDevice(cOutputDevice* from, cOutputDevice* to)
{
    qCDebug(lcAudio) << "cStreamPlayer::handOverOutputDevice";
    // Without m_audio there is nothing to hand over, so completion is signalled at once; otherwise
    // the signal is left to devicesHandedOver.
    if (m_audio)
        m_audio->handOverDevice(from, to);
    else
        emit OutputHandedOver();
}

void cStreamPlayer::devicesHandedOver()
{
    emit OutputHandedOver();
}

// The device is kept until StopRecording, which also has it deleted, so the caller must not delete
// it.
void cStreamPlayer::StartRecording(cOutputDevice* device)
{
    qCDebug(lcAudio) << "Recording started.";
    m_recording = true;
    m_recorder = device;
    if (m_audio)
        m_audio->AddDevice(device);
    reportStatus(PlayerStatus::RecordingStarted);
}

void cStreamPlayer::StopRecording()
{
    // A repeated call does nothing, so the one queued after a missing codec does no harm if
    // recording has already ended.
    if (!m_recording)
        return;
    qCDebug(lcAudio) << "Recording stopped.";
    // Taken out of m_audio before its deletion is requested, so that it is no longer in use as a
    // sink.
    RemoveOutputDevice(m_recorder);
    // The sink may belong to another thread; its own thread deletes it.
    if (m_recorder)
        m_recorder->deleteLater();
    m_recorder = nullptr;
    m_recording = false;
    reportStatus(PlayerStatus::RecordingStopped);
}

void cStreamPlayer::ResetRecordingDevices()
{
    qCDebug(lcAudio) << "Reset Recording Devices";
    // Closes the audio before the recorder is shut down. The recorder stays registered and
    // m_recording stays set, so this does not end the recording.
    if (m_recorder && m_audio) {
        m_audio->Close();
        m_recorder->DeInit();
    }
}

// ---- plain operations -------------------------------------------------------------------

void cStreamPlayer::StopPlaying() {}

void cStreamPlayer::abortOpen()
{
    if (m_audio)
        m_audio->abortOpen();
}

// May be called from any thread. The status is queued first and then emitted directly on the
// object's own thread, or through its event loop from another. A direct call also emits what other
// threads queued earlier, which keeps the order; their queued call then finds an empty list.
void cStreamPlayer::reportStatus(int status)
{
    {
        QMutexLocker locker(&m_statusLock);
        m_pendingStatuses.append(status);
    }
    if (QThread::currentThread() == thread())
        emitPendingStatuses();
    else
        QMetaObject::invokeMethod(this, &cStreamPlayer::emitPendingStatuses, Qt::QueuedConnection);
}

void cStreamPlayer::emitPendingStatuses()
{
    for (;;) {
        int status = 0;
        {
            // The lock covers only the removal, not the signal: a slot may lead to another
            // reportStatus, which needs the same lock.
            QMutexLocker locker(&m_statusLock);
            if (m_pendingStatuses.isEmpty())
                return;
            status = m_pendingStatuses.takeFirst();
        }
        emit StatusChanged(status);
    }
}

void cStreamPlayer::PausePlaying() {}

void cStreamPlayer::ResumePlaying() {}

void cStreamPlayer::Seek(int seconds)
{
    // The position is given in units of 100 nanoseconds: 90 seconds become 900,000,000. The
    // current context is kept, so reports after the jump still match.
    if (m_audio)
        m_audio->Start(qint64(seconds) * kHundredNsPerSecond, m_context);
}

QString cStreamPlayer::getCodec() const
{
    // The copy is made under the lock that setReaderCodec writes under, so a caller never sees a
    // half-changed text.
    QMutexLocker locker(&m_textLock);
    return m_codec;
}

QString cStreamPlayer::getTitle() const
{
    QMutexLocker locker(&m_textLock);
    return m_title;
}

QString cStreamPlayer::getUrl() const
{
    QMutexLocker locker(&m_textLock);
    return m_url;
}

void cStreamPlayer::setUrl(const QString& url)
{
    QMutexLocker locker(&m_textLock);
    m_url = url;
}

void cStreamPlayer::resetUrlAndCodec()
{
    QMutexLocker locker(&m_textLock);
    m_url.clear();
    m_codec.clear();
}

bool cStreamPlayer::isStarted() const
{
    return m_audio && m_audio->isStarted();
}

int cStreamPlayer::GetBufferProgress()
{
    if (!m_audio)
        return 0;
    // -1 tells an ended request apart from an empty buffer, which gives 0 like a missing m_audio.
    if (!m_playing)
        return -1;
    m_bufferProgress = m_audio->GetBufferProgress();
    return m_bufferProgress;
}

bool cStreamPlayer::isLive() const
{
    // A source that cannot seek counts as live only if it has no duration either; one with a known
    // length does not.
    return m_audio &&
           (m_audio->isBroadcast() || (!m_audio->isSeekable() && m_audio->duration() == 0));
}

int cStreamPlayer::reconnectCount() const
{
    return m_channelPlayer ? m_channelPlayer->reconnectCount() : 0;
}

bool cStreamPlayer::playsFileUrl() const
{
    return m_channelPlayer && m_channelPlayer->mode() == cChannelPlayer::FileUrlMode;
}

// Without a channel player the walk begins at the first entry.
int cStreamPlayer::playlistStartIndex() const
{
    return m_channelPlayer ? m_channelPlayer->playlistStartIndex() : 0;
}

// ---- reader reports ---------------------------------------------------------------------

void cStreamPlayer::OnReaderStatus(int context, int status)
{
    // After a switch to another source, late reports of the old one end here and cannot change the
    // new request's state.
    if (context != m_context || !m_audio)
        return;
    switch (ReaderStatus(status)) {
    case ReaderStatus::EndOfFile:
    case ReaderStatus::Stopped:
        m_readerBuffering = false;
        // The end of one item is no status of its own: the signal asks for the next entry, and
        // Start_NextEntry reports Closed when there is none.
        emit NextPlaylistItem();
        break;
    case ReaderStatus::BufferingStart:
        // Remembered for the metadata case below; the cases that end or resume the sound clear it.
        m_readerBuffering = true;
        reportStatus(PlayerStatus::Buffering);
        break;
    case ReaderStatus::NewMetadata:
        // A title that comes while the reader buffers brings no sound yet: the player plays
        // again once the buffering ends.
        if (!m_readerBuffering)
            reportStatus(PlayerStatus::Playing);
        break;
    case ReaderStatus::BufferingStop:
    case ReaderStatus::Started:
        m_readerBuffering = false;
        reportStatus(PlayerStatus::Playing);
        break;
    case ReaderStatus::Locating:
    case ReaderStatus::Connecting:
        reportStatus(PlayerStatus::Connecting);
        break;
    case ReaderStatus::Closed:
        m_readerBuffering = false;
        reportStatus(PlayerStatus::Closed);
        // The attempts of a finished source do not count against the next one.
        m_attempts = 0;
        break;
    case ReaderStatus::MissingCodec:
        // Ends the request, so neither a late playlist nor Start_NextEntry continues it.
        m_playing = false;
        reportStatus(PlayerStatus::Failed);
        m_attempts = 0;
        // The sink list belongs to this object's thread.
        QMetaObject::invokeMethod(this, &cStreamPlayer::StopRecording, Qt::QueuedConnection);
        break;
    // ReaderStatus::Error has no case of its own, so it arrives here as Other and leaves m_playing
    // unchanged.
    default:
        qCDebug(lcAudio) << "status ping ??? " << status;
        reportStatus(PlayerStatus::Other);
        break;
    }
}

void cStreamPlayer::setReaderBitrate(int kbps)
{
    m_bitrate = kbps;
    emit BitrateChanged(kbps);
}

void cStreamPlayer::setReaderCodec(const QString& name)
{
    QMutexLocker locker(&m_textLock);
    m_codec = name;
}

void cStreamPlayer::setReaderFormat(int channels, int samplesPerSec, int avgBytesPerSec)
{
    m_channels = channels;
    m_samplesPerSec = samplesPerSec;
    m_avgBytesPerSec = avgBytesPerSec;
}

void cStreamPlayer::SetTitle(const QString& title, const QString& author)
{
    // Author "A" and title "B" give "A - B"; without an author the title stands alone.
    const QString text = author.isEmpty() ? title : author + QStringLiteral(" - ") + title;
    {
        // Released before the signal, so a slot can call getTitle, which takes the same lock.
        QMutexLocker locker(&m_textLock);
        m_title = text;
    }
    emit TitleChanged(text);
}

void cStreamPlayer::readerTimeChanged(int seconds, int total)
{
    emit TimeChanged(seconds, total);
}

void cStreamPlayer::readerBufferProgress(int context, int percent)
{
    // Progress of an earlier source is dropped, as in OnReaderStatus.
    if (context == m_context)
        emit Buffering(percent);
}
