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
#include <QSemaphore>

#include <memory>

cRecordingEngine::cRecordingEngine(QObject* parent) : QObject(parent) {}

cRecordingEngine::~cRecordingEngine()
{
    // Players end their threads in their destructors.
    for (const QPointer<cChannelPlayer>& player : std::as_const(m_players))
        delete player.data();
}

bool cRecordingEngine::isRecording(int broadcastId) const
{
    return getChannelPlayer(broadcastId) != nullptr;
}

bool cRecordingEngine::stopRecording(int broadcastId)
{
    cChannelPlayer* player = getChannelPlayer(broadcastId);
    if (!player)
        return true;
    if (cRecordingRun* run = m_runs.value(broadcastId))
        run->discard(); // the broadcast goes; it stores no end
    // Waits, without running events, until the player has let go of the sink.
    auto released = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        player,
        [player, released] {
            player->StopRecording();
            released->release();
        },
        Qt::QueuedConnection);
    if (!released->tryAcquire(1, kStopWaitMs))
        return false;
    player->Stop();
    return true;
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
    if (run) {
        run->discard();
        emit recordingEnded(broadcastId);
    }
    if (cChannelPlayer* player = getChannelPlayer(broadcastId)) {
        if (run)
            disconnect(player, nullptr, run, nullptr);
        removeChannelPlayer(broadcastId);
        player->quit(); // a dispose-when-finished player is deleted once its thread ends
    }
    if (run)
        run->deleteLater();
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
    if (QPointer<cRecordingRun> run = m_runs.take(broadcastId)) {
        run->deleteLater();
        emit recordingEnded(broadcastId);
    }
}

QList<int> cRecordingEngine::runningRecordings() const
{
    QList<int> running;
    for (auto run = m_runs.cbegin(); run != m_runs.cend(); ++run)
        if (run.value() && !run.value()->isDiscarded())
            running.append(run.key());
    return running;
}
