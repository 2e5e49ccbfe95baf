/*
 * Carries one broadcast from connecting to its last file part. A player is registered with the
 * engine under the broadcast's id and looked up there again at each step; its statuses drive the
 * run until the first Started, after which the sink's signals take over. An instant recording
 * enters at that second stage through adoptSink(). Failures before a sink exists end the run
 * through the engine, while a later sink error just stops the recording and leaves the end to the
 * player's report.
 */
#include "crecordingrun.h"

#include "cchannelplayer.h"
#include "coutputdevice.h"
#include "crecordingengine.h"
#include "cstreamplayer.h"
#include "database.h"
#include "log.h"
#include "logcategories.h"
#include "noticehost.h"
#include "recordingclock.h"
#include "sendung.h"

#include <QCoreApplication>
#include <QDebug>

#include <utility>

namespace
{
void tellListener(SinkFailure failure)
{
    const bool file = failure == SinkFailure::File;
    const char* title = file ? "TEXT_POPUP_FILE_ERROR_TITEL" : "TEXT_POPUP_UNKNOWN_ERROR_TITEL";
    const char* text = file ? "TEXT_POPUP_FILE_ERROR_TEXT" : "TEXT_POPUP_UNKNOWN_ERROR_TEXT";
    // Without a notice host the failure goes to the debug log alone, as its untranslated text key.
    if (NoticeHost::instance())
        NoticeHost::windowNotice(QCoreApplication::translate("Player", title),
                                 QCoreApplication::translate("Player", text), 0);
    else
        qCDebug(lcAudio).noquote() << QStringLiteral("Aufnahmefehler: ") + text;
}
} // namespace

cRecordingRun::cRecordingRun(cSendung* sendung, cRecordingEngine* engine)
    : QObject(engine), m_sendung(sendung), m_engine(engine)
{
}

int cRecordingRun::broadcastId() const
{
    return m_sendung->getId();
}

void cRecordingRun::ended()
{
    // The list is emptied before the first call, so a waiter that reaches ended() again runs
    // nothing twice, and one that adds a waiter does not disturb the loop.
    for (const std::function<void()>& call : std::exchange(m_endWaiters, {}))
        call();
}

void cRecordingRun::start()
{
    startPlayer();
}

void cRecordingRun::startPlayer()
{
    cChannelPlayer* player = m_engine->createRecordingPlayer();
    player->startThread();
    // Has to come before OnStartRecordTimer(), which finds the player by the broadcast's id and
    // gives up when none is registered.
    m_engine->insertChannelPlayer(broadcastId(), player);
    OnStartRecordTimer();
}

void cRecordingRun::OnStartRecordTimer()
{
    const int id = broadcastId();
    qCDebug(lcAudio).noquote() << QString("OnStartRecordTimer id %1").arg(id);
    qCDebug(lcAudio) << RecordingClock::now() << "aufnahme start vorbereiten";
    cChannelPlayer* player = m_engine->getChannelPlayer(id);
    if (!player) {
        qCDebug(lcAudio).noquote() << QStringLiteral("alarm...kein channel player...");
        return;
    }
    // Connected before PlayChannel(), so that no status of the new connection is missed.
    connect(player, &cChannelPlayer::StatusChanged, this, &cRecordingRun::WaitForReadyForRecording);
    qCDebug(lcAudio).noquote() << QStringLiteral("abspielen starten");
    player->PlayChannel(Database::instance()->getChannel(m_sendung->getChannelId()));
}

void cRecordingRun::dropPlayer()
{
    const int id = broadcastId();
    cChannelPlayer* player = m_engine->getChannelPlayer(id);
    if (!player)
        return;
    // Cut off first, so that what the old player reports while quitting is not counted as a
    // failure of its successor.
    disconnect(player, nullptr, this, nullptr);
    m_engine->removeChannelPlayer(id);
    player->quit(); // a dispose-when-finished player is deleted once its thread ends
}

void cRecordingRun::WaitForReadyForRecording(int status)
{
    const int id = broadcastId();
    switch (status) {
    case PlayerStatus::Started:
        if (cChannelPlayer* player = m_engine->getChannelPlayer(id))
            beginRecording(player);
        return;
    case PlayerStatus::Failed:
    case PlayerStatus::PlaylistFailed:
    case PlayerStatus::Reconnect: {
        // The broadcast keeps the count, so it carries over from one player to the next.
        // Reconnects count too: with a limit of 3, the first and second errors lead to another
        // attempt and the third gives up.
        if (m_sendung->addConnectionError() >= kMaxConnectionErrors) {
            qCDebug(lcAudio).noquote()
                << QString(
                       "verbindungsfehler! aufnahme nicht möglich, sender nihct erreichbar! id%1")
                       .arg(id);
            giveUp();
            return;
        }
        if (status == PlayerStatus::Reconnect)
            return; // the player goes on with the next stream itself
        qCDebug(lcAudio).noquote()
            << QString("verbindungsfehler! aufnahme nicht möglich, nochmal versuchen... id%1")
                   .arg(id);
        dropPlayer();
        startPlayer();
        return;
    }
    default:
        qCDebug(lcAudio).noquote() << QString("noch kein AUDIO_BEGIN_REPLAY id%1").arg(id);
        return;
    }
}

void cRecordingRun::beginRecording(cChannelPlayer* player)
{
    const int id = broadcastId();
    // From here on the run ignores player statuses: a later Started cannot attach a second sink,
    // and a connection lost during the recording does not count towards the limit.
    disconnect(player, nullptr, this, nullptr);
    player->setRecordingBroadcast(m_sendung);
    if (player->IsRecording()) {
        qCDebug(lcAudio).noquote() << QString("aufnahme läuft schon...id %1").arg(id);
        return;
    }
    qCDebug(lcAudio).noquote() << QString("aufnahme start id %1").arg(id);
    qCDebug(lcAudio) << RecordingClock::now() << "aufnahme start";
    cOutputDevice* sink = m_engine->createOutputDevice(
        m_sendung, Database::instance()->getChannel(m_sendung->getChannelId()), &m_sinkFailure);
    if (!sink) {
        qCDebug(lcAudio).noquote() << QStringLiteral("kein output device...");
        failWithoutSink();
        return;
    }
    // Followed before StartRecording(), so that errors from the first write arrive and hasSink()
    // is already true for a stop request.
    followSink(sink, false);
    m_sendung->recordingStarted(); // its actual start, and its stop is armed
    player->StartRecording(sink);
}

void cRecordingRun::failWithoutSink()
{
    // Nothing would be recorded: the player must not stream on, and the listener learns why.
    const SinkFailure failure = m_sinkFailure;
    // Cancels before telling, so the player has been told to quit by the time the notice appears.
    // The reason is copied beforehand, as this call ends the run.
    giveUp();
    tellListener(failure);
}

void cRecordingRun::giveUp()
{
    discard();
    // Copied so that nothing after cancelRecording() reads this run, which is by then due for
    // deletion.
    cSendung* sendung = m_sendung;
    m_engine->cancelRecording(broadcastId()); // this run ends (deleted later) with its player
    sendung->cancelAfterFailure();
}

void cRecordingRun::adoptSink(cOutputDevice* sink)
{
    followSink(sink, true); // an instant recording always splits, at the latest at 2 GB
}

void cRecordingRun::followSink(cOutputDevice* sink, bool alwaysSplit)
{
    // A guarded pointer: it turns null when the sink is deleted, which the slots below check
    // because a queued signal can arrive after that.
    m_sink = sink;
    // Queued, as the sink emits while writing on the delivery thread, whereas the run and its
    // broadcast belong to the application object's thread.
    connect(sink, &cOutputDevice::Error, this, &cRecordingRun::OnOutputDeviceError,
            Qt::QueuedConnection);
    // A file holds one kind of frames: a stream that changes goes on in the next part.
    connect(sink, &cOutputDevice::NewPartNeeded, this, &cRecordingRun::OnReconnectDuringRecording,
            Qt::QueuedConnection);
    if (alwaysSplit || m_sendung->getRecordingSettings()->getSchneiden() != 0)
        connect(sink, &cOutputDevice::FileSizeChanged, this, &cRecordingRun::OnFileSizeChanged,
                Qt::QueuedConnection);
    // The sink begins with an empty file: what its audio is can be read once some has come.
    connect(sink, &cOutputDevice::FileSizeChanged, this, &cRecordingRun::announceFirstAudio,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void cRecordingRun::announceFirstAudio()
{
    if (!m_discarded)
        Database::instance()->emitUpdateRecording();
}

void cRecordingRun::OnFileSizeChanged()
{
    // The signal comes every five seconds of audio, so a split falls on such a step and not
    // exactly at the limit.
    if (!m_sink || !m_sendung->isSplitDue(m_sink->GetDuration(), m_sink->GetFileSize()))
        return;
    OnReconnectDuringRecording();
}

void cRecordingRun::OnReconnectDuringRecording()
{
    // A discarded recording (its broadcast goes) starts no further file.
    if (!m_sink || m_discarded)
        return;
    const QString path = m_sendung->startNextFilePart();
    // An empty path is not passed on, so the sink is never given a nameless file.
    if (!path.isEmpty())
        m_sink->SetNextFileName(path);
}

void cRecordingRun::OnOutputDeviceError(int code)
{
    // No registered player means the recording is already over, and a late error is dropped
    // without a notice.
    cChannelPlayer* player = m_engine->getChannelPlayer(broadcastId());
    if (!player)
        return;
    // Code 2 is a file that cannot be created; other codes, such as 3 for an encoder that refused
    // to start, give the general notice.
    tellListener(code == 2 ? SinkFailure::File : SinkFailure::Unknown);
    player->StopRecording(); // status "recorded" follows with the player's stop report
}
