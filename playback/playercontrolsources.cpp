#include "playercontrol.h"

#include "cchannelplayer.h"
#include "channel.h"
#include "channelfetch.h"
#include "clamemp3.h"
#include "cwavoutput.h"
#include "database.h"
#include "folders.h"
#include "logcategories.h"
#include "noticehost.h"
#include "playerstatus.h"
#include "podcast.h"
#include "sendung.h"
#include "speakerloan.h"
#include "timeshiftfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

// The start of each kind of source, and the time-shift file of a paused live channel.

namespace
{
constexpr int kRecordingsFolder = 2;
// Answers of the question about a missing recording file. A popup closed without an answer
// gives 0.
constexpr int kDeleteRecording = 1;
constexpr int kSearchFiles = 2;
} // namespace

// ---- sources ----------------------------------------------------------------------------

void PlayerControl::startChannel()
{
    // The record cache loads own stations too and keeps them alive while the player walks
    // their streams.
    cChannel* channel = Database::instance()->getChannel(m_channelId);
    // Line 1 names the channel asked for, also while its data is fetched.
    setLine(NameLine, channel ? channel->getPlainDisplayName() : QString());
    // The catalogue cannot bring an own station: without its row it is gone (a kept link).
    if (!channel && m_channelId >= kUserStationOffset) {
        qCDebug(lcPlayback).noquote()
            << QStringLiteral("PlayerControl: own station %1 not found").arg(m_channelId);
        failRequest(tr("TEXT_STATUS_ERROR_OWN_STATION_MISSING"),
                    tr("TEXT_POPUP_PLAY_OWN_STATION_MISSING_TEXT"));
        return;
    }
    if (!channel || channel->getStreams().isEmpty()) {
        // Nothing plays until the catalogue has answered: channelFetched().
        showTitle();
        m_fetch->fetch(m_channelId);
        return;
    }
    emit itemChanged(m_channelId, m_requestedType);
    m_mainPlayer->PlayChannel(channel);
    channel->addToRecent();
    emit checkedChanged(PlayControl, true);
    takeEvent(PlayState::Started);
    showPlayState();
    emit controlReset(PauseControl, false);
}

void PlayerControl::channelFetched(int channelId, bool answered)
{
    // Own stations are not the catalogue's: its answer brings them no streams.
    const cChannel* channel = Database::instance()->getChannel(channelId);
    if (channelId < kUserStationOffset && channel && !channel->getStreams().isEmpty())
        playChannel(channelId);
    else
        channelUnplayable(channelId, channel, answered);
}

void PlayerControl::channelUnplayable(int channelId, const cChannel* channel, bool answered)
{
    const QString why = answered ? QStringLiteral("offers none") : QStringLiteral("did not answer");
    qCDebug(lcPlayback).noquote()
        << QStringLiteral("PlayerControl: no stream to play for channel %1: the catalogue %2")
               .arg(channelId)
               .arg(why);
    // The answer may have brought the channel's row only now.
    if (channel)
        setLine(NameLine, channel->getPlainDisplayName());
    if (answered)
        failRequest(tr("TEXT_STATUS_ERROR_PLAY_STATION"), tr("TEXT_POPUP_PLAY_NO_STREAM_TEXT"));
    else
        failRequest(tr("TEXT_STATUS_ERROR_SOURCE_STATION"), tr("TEXT_POPUP_PLAY_FAIL_TEXT"));
}

void PlayerControl::startRecording()
{
    cSendung* sendung = Database::instance()->getSendung(m_broadcastId);
    if (!sendung || m_queue.isEmpty()) {
        emit checkedChanged(PlayControl, false);
        return;
    }
    setLine(NameLine, sendung->getPlainDisplayTitle());
    if (const std::optional<QString> title = m_queue.title()) {
        m_storedTitle = *title;
        showTitle();
    }
    if (playRecordingFile(sendung))
        recordingStarted(sendung);
}

void PlayerControl::recordingStarted(cSendung* sendung)
{
    updateListButtons();
    takeEvent(PlayState::Started);
    showPlayState();
    emit controlReset(PauseControl, false);
    if (sendung->getStatus() == cSendung::Recorded && !sendung->getSchonGehoert()) {
        sendung->setSchonGehoert(1);
        sendung->save(true);
    }
}

bool PlayerControl::playRecordingFile(cSendung* sendung)
{
    if (sendung->getStatus() == cSendung::Recording) {
        // The last part is still being written: it plays as a growing stream.
        m_queue.setFiles(sendung->getDateien());
        if (m_queue.isEmpty())
            return false;
        m_queue.boundIndex();
        if (m_queue.isLast())
            m_mainPlayer->PlayLocalStream(m_queue.file());
        else
            m_mainPlayer->PlayLocalFile(m_queue.file());
        return true;
    }
    if (m_queue.index() < m_queue.count() && QFile::exists(m_queue.file())) {
        m_mainPlayer->PlayLocalFile(m_queue.file());
        emit itemChanged(m_broadcastId, m_requestedType);
        return true;
    }
    emit checkedChanged(PlayControl, false);
    // The answer comes later: the recording starts from it when the listener finds its files.
    const QPointer<PlayerControl> self(this);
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
    // Another request may have come meanwhile: the answer then only deletes.
    if (!sendung)
        return;
    if (answer == kDeleteRecording) {
        sendung->remove();
        return;
    }
    if (answer != kSearchFiles || m_broadcastId != broadcastId || m_requestedType != RecordingType)
        return;
    const QPointer<PlayerControl> self(this);
    emit filesWanted(tr("TEXT_POPUP_RECFILE_FILEDIALOG_TITEL"), Folders::getPath(kRecordingsFolder),
                     tr("TEXT_NAVI_RECORD") + " (*.mp3 *.wav)",
                     [self, broadcastId](const QStringList& picked) {
                         if (self)
                             self->playPickedFiles(broadcastId, picked);
                     });
}

void PlayerControl::playPickedFiles(int broadcastId, QStringList picked)
{
    cSendung* sendung = Database::instance()->getSendung(broadcastId);
    if (!sendung || m_broadcastId != broadcastId || m_requestedType != RecordingType)
        return;
    picked.erase(std::remove_if(picked.begin(), picked.end(),
                                [](const QString& path) { return !QFile::exists(path); }),
                 picked.end());
    if (picked.isEmpty())
        return;
    sendung->setDateien(picked);
    m_queue.dropTitles();
    m_queue.setFiles(sendung->getDateien());
    m_queue.setIndex(0);
    if (m_queue.isEmpty())
        return;
    m_mainPlayer->PlayLocalFile(m_queue.file());
    emit itemChanged(m_broadcastId, m_requestedType);
    emit checkedChanged(PlayControl, true);
    recordingStarted(sendung);
}

void PlayerControl::updateListButtons()
{
    emit controlEnabled(BackControl, m_queue.canGoBack());
    emit controlEnabled(ForwardControl, m_queue.canGoForward());
}

void PlayerControl::startPodcast()
{
    cPodcast* podcast = Database::instance()->getPodcast(m_podcastId);
    if (!podcast)
        return;
    setLine(NameLine, podcast->getTitel());
    if (const std::optional<QString> title = m_queue.title()) {
        m_storedTitle = *title;
        showTitle();
    }
    if (!m_queue.isValidIndex()) {
        NoticeHost::windowNotice(tr("TEXT_POPUP_PODCAST_PLAY_FAIL_TITLE"),
                                 tr("TEXT_POPUP_PODCAST_PLAY_FAIL_TEXT"), 1);
        return;
    }
    podcast->setFolgeGehoert(m_queue.index());
    emit episodeHeard();
    // A downloaded episode plays from its file, any other from its feed address.
    const QString source = m_queue.file();
    if (!playSource(source, QFileInfo(source).isFile(), true))
        return;
    emit itemChanged(m_podcastId, m_requestedType);
    updateListButtons();
    emit controlReset(PauseControl, false);
    Database::instance()->addPodcastUsage(m_podcastId);
    takeEvent(PlayState::Started);
    showPlayState();
}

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
    qCDebug(lcPlayback).noquote()
        << QStringLiteral("PlayerControl: refused to play %1").arg(source);
    showStatus(errorText(PlayerStatus::PlaylistFailed), m_busy);
    emit checkedChanged(PlayControl, false);
    return false;
}

void PlayerControl::startLocalFile()
{
    if (m_queue.isEmpty())
        return;
    setLine(NameLine, m_queue.title().value_or(QString()));
    if (!playSource(m_queue.file(), true))
        return;
    emit itemChanged(0, m_requestedType);
    emit controlReset(PauseControl, false);
    emit timebarActiveChanged(isListType());
    takeEvent(PlayState::Started);
}

// ---- time shift -------------------------------------------------------------------------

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
    emit seekingStopped();
    releaseTimeShift();
    m_timeShiftStart = m_shownSeconds;
    cChannelPlayer* recorder = m_mainPlayer;
    const QString path = TimeShiftFiles::freePath(Folders::getPath(kRecordingsFolder));
    auto encoder = std::make_unique<cLameMP3>(path);
    // The file begins with what the loudspeaker had queued but not played: decoded audio, so
    // the whole file is encoded.
    encoder->setCopiesFrames(false);
    const bool recording = encoder->LoadEncoder(128, 0, 0, 0);
    // The encoder takes the loudspeaker's place at once: without a sink that waits, the player
    // would pass what it has buffered ahead on to nobody. The player's threads make the swap
    // and close the loudspeaker; the new main player gets it once that is done.
    m_speakerLoan->handOver(recorder, recording ? encoder.get() : nullptr);
    if (recording) {
        m_timeShiftRecorder = recorder;
        m_timeShiftFile = path;
        recorder->StartRecording(encoder.release());
    } else {
        qCDebug(lcPlayback).noquote()
            << QStringLiteral("PlayerControl: the MP3 encoder cannot be loaded; pause without "
                              "time shift");
        releasePlayer(recorder, true);
    }
    bindMainPlayer(createPlayer());
    emit controlReset(PauseControl, true);
}
