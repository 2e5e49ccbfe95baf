#include "crecordingengine.h"

#include "cchannelplayer.h"
#include "channel.h"
#include "clamemp3.h"
#include "crecordingrun.h"
#include "cwavdiskwriter.h"
#include "database.h"
#include "log.h"
#include "logcategories.h"
#include "sendung.h"
#include "texthelpers.h"

#include <QDebug>
#include <QTimer>

#include <memory>
#include <utility>

cRecordingEngine::cRecordingEngine(QObject* parent) : QObject(parent) {}

cRecordingEngine::~cRecordingEngine()
{
    // Players end their threads in their destructors.
    for (const QPointer<cChannelPlayer>& player : std::as_const(m_players))
        delete player.data();
    // No sink writes any more: what still waited for a recording's end follows now.
    for (const QPointer<cRecordingRun>& run : std::exchange(m_runs, {}))
        if (run)
            run->ended();
}

bool cRecordingEngine::isRecording(int broadcastId) const
{
    return getChannelPlayer(broadcastId) != nullptr;
}

void cRecordingEngine::stopRecording(int broadcastId, std::function<void()> stopped)
{
    const QPointer<cRecordingRun> run = m_runs.value(broadcastId);
    cChannelPlayer* player = getChannelPlayer(broadcastId);
    if (!player || !run || !run->hasSink()) {
        // Nothing writes the broadcast's files (a run still connecting has no sink yet).
        cancelRecording(broadcastId);
        stopped();
        return;
    }
    run->discard(); // the broadcast goes; it stores no end
    run->whenEnded(std::move(stopped));
    // The sink goes first, as at a scheduled end; the player's end report finishes the run. The
    // controller's player of an instant recording plays on.
    player->StopRecording();
    if (ownsPlayer(player))
        player->Stop();
    QTimer::singleShot(m_endBoundMs, run,
                       [this, broadcastId, run] { endOverdue(broadcastId, run); });
}

void cRecordingEngine::endOverdue(int broadcastId, const QPointer<cRecordingRun>& run)
{
    if (!run || m_runs.value(broadcastId) != run)
        return;
    qCWarning(lcAudio).noquote()
        << QString("Aufnahme %1 hat %2 s nach dem Stopp nicht geendet: sie wird abgebrochen")
               .arg(broadcastId)
               .arg(m_endBoundMs / 1000.0);
    cancelRecording(broadcastId);
}

void cRecordingEngine::startRecording(cSendung* sendung)
{
    newRun(sendung)->start();
}

bool cRecordingEngine::endRecording(int broadcastId)
{
    cChannelPlayer* player = getChannelPlayer(broadcastId);
    if (!player)
        return false;
    const QPointer<cRecordingRun> run = m_runs.value(broadcastId);
    if (run && !run->hasSink()) {
        cancelRecording(broadcastId); // still connecting: nothing was recorded
        return true;
    }
    // The sink goes first: a player between two connections has no source whose end would
    // take it along.
    player->StopRecording();
    player->Stop();
    return true;
}

void cRecordingEngine::cancelRecording(int broadcastId)
{
    QPointer<cRecordingRun> run = m_runs.take(broadcastId);
    if (cChannelPlayer* player = getChannelPlayer(broadcastId)) {
        if (run)
            disconnect(player, nullptr, run, nullptr);
        removeChannelPlayer(broadcastId);
        if (ownsPlayer(player))
            player->quit(); // a dispose-when-finished player is deleted once its thread ends
        else
            player->StopRecording(); // the controller's player plays on
    }
    if (run) {
        run->discard();
        endRun(broadcastId, run);
    }
}

cOutputDevice* cRecordingEngine::createOutputDevice(cSendung* sendung, const cChannel* channel,
                                                    SinkFailure* failure)
{
    sendung->RefreshSettings();
    const QString path = sendung->CreateFileName(channel);
    if (path.isEmpty()) {
        if (failure)
            *failure = SinkFailure::File;
        return nullptr;
    }
    const cRecordingSettings* settings = sendung->getRecordingSettings();
    std::unique_ptr<cOutputDevice> sink;
    if (settings->getAufnahmeFormat() != 0) {
        sink = std::make_unique<cWavDiskWriter>(path);
    } else {
        auto mp3 = std::make_unique<cLameMP3>(path);
        const cSendung::Mp3Preset preset = cSendung::mp3Preset(settings->getFormatSetting());
        if (mp3->LoadEncoder(preset.kbps, preset.flag, false, preset.fourth) != 0)
            sink = std::move(mp3);
        else
            qCDebug(lcAudio).noquote()
                << QString("MP3 encoder nicht geladen (%1)").arg(mp3->loadError());
    }
    if (!sink) {
        sendung->removeDatei(path);
        if (failure)
            *failure = SinkFailure::Unknown;
        return nullptr;
    }
    sendung->setRecordingNow();
    return sink.release(); // the stream player takes it when the recording starts
}

cRecordingHandOver::InstantRecording cRecordingEngine::startInstantRecording(int channelId,
                                                                             const QDateTime& start,
                                                                             cChannelPlayer* player)
{
    // The broadcast is made here; once its first file gave it an id, the cached record of that
    // id takes its place.
    cSendung fresh;
    fresh.setChannelId(channelId);
    fresh.setDatum(dateTimeToString(start));
    fresh.prepareInstantRecording();
    cOutputDevice* device = createOutputDevice(&fresh, Database::instance()->getChannel(channelId));
    qCDebug(lcAudio) << "m_sendung->PrepareRecording Device" << device;
    if (!device)
        return {};
    const int id = fresh.getId();
    // Registered before the record is loaded: a row "recording now" stays so only while a
    // player records it.
    insertChannelPlayer(id, player);
    cSendung* cached = Database::instance()->getSendung(id);
    if (!cached) {
        removeChannelPlayer(id);
        delete device;
        return {};
    }
    cached->setActualStart(fresh.getActualStart());
    newRun(cached)->adoptSink(device);
    return {cached, device};
}

void cRecordingEngine::saveDauerStatus(cSendung* sendung)
{
    // Called on the player's thread; the broadcast lives on this one.
    const int id = sendung->getId();
    QMetaObject::invokeMethod(
        this,
        [this, id, sendung] {
            // A cancelled or deleted recording stores no end.
            const QPointer<cRecordingRun> run = m_runs.value(id);
            if (run && !run->isDiscarded())
                sendung->saveDauerStatus();
            finishRun(id);
        },
        Qt::QueuedConnection);
}

cChannelPlayer* cRecordingEngine::getChannelPlayer(int broadcastId) const
{
    QMutexLocker locker(&m_playersLock);
    return m_recordingPlayers.value(broadcastId, nullptr);
}

void cRecordingEngine::insertChannelPlayer(int broadcastId, cChannelPlayer* player)
{
    QMutexLocker locker(&m_playersLock);
    m_recordingPlayers.insert(broadcastId, player);
}

int cRecordingEngine::removeChannelPlayer(int broadcastId)
{
    QMutexLocker locker(&m_playersLock);
    return int(m_recordingPlayers.remove(broadcastId));
}

cChannelPlayer* cRecordingEngine::createRecordingPlayer()
{
    auto* player = new cChannelPlayer(true, this);
    player->setRecordingHandOver(this);
    m_players.append(player);
    return player;
}

bool cRecordingEngine::ownsPlayer(cChannelPlayer* player) const
{
    return m_players.contains(QPointer<cChannelPlayer>(player));
}

void cRecordingEngine::connectApplicationClosing(cChannelPlayer* player)
{
    connect(this, &cRecordingEngine::applicationEnds, player,
            &cChannelPlayer::slotApplicationTerminates, Qt::UniqueConnection);
}

void cRecordingEngine::deleteChannelPlayer(cChannelPlayer* player)
{
    QMetaObject::invokeMethod(
        this,
        [this, guard = QPointer<cChannelPlayer>(player)] {
            if (!guard)
                return;
            m_players.removeAll(guard);
            delete guard.data();
            emit playerDeleted();
        },
        Qt::QueuedConnection);
}

cRecordingRun* cRecordingEngine::newRun(cSendung* sendung)
{
    const int id = sendung->getId();
    if (m_runs.contains(id))
        cancelRecording(id);
    auto* run = new cRecordingRun(sendung, this);
    m_runs.insert(id, run);
    return run;
}

void cRecordingEngine::finishRun(int broadcastId)
{
    if (QPointer<cRecordingRun> run = m_runs.take(broadcastId))
        endRun(broadcastId, run);
}

void cRecordingEngine::endRun(int broadcastId, cRecordingRun* run)
{
    run->deleteLater();
    run->ended();
    emit recordingEnded(broadcastId);
}

QList<int> cRecordingEngine::runningRecordings() const
{
    QList<int> running;
    for (auto run = m_runs.cbegin(); run != m_runs.cend(); ++run)
        if (run.value() && (!run.value()->isDiscarded() || run.value()->hasEndWaiters()))
            running.append(run.key());
    return running;
}
