/*
 * Tells whether a station is being recorded, switches its recording on or off and lists the
 * running recordings for display. It joins two sources: the main player's own recording and the
 * RecordingIndicator, whose changed() it passes on. Channel 0 stands for no station, so it is not
 * recorded and a press on it does nothing.
 */
#include "stationrecording.h"

#include "cchannelplayer.h"
#include "channel.h"
#include "database.h"
#include "logcategories.h"
#include "recordingindicator.h"
#include "sendung.h"
#include "texthelpers.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

StationRecording::StationRecording(QObject* parent)
    : QObject(parent), m_running(new RecordingIndicator(this))
{
    connect(m_running, &RecordingIndicator::changed, this, &StationRecording::changed);
}

bool StationRecording::isRunning() const
{
    return m_running->isRunning();
}

void StationRecording::refresh()
{
    m_running->refresh();
}

bool StationRecording::isRecorded(int channelId, const cChannelPlayer* main) const
{
    if (channelId == 0)
        return false;
    // The indicator knows only what its last refresh read, so the main player's own answer counts
    // too.
    return (main && main->IsRecording()) || !m_running->recordingsOf(channelId).isEmpty();
}

bool StationRecording::press(int channelId, cChannelPlayer* main, bool mayStart)
{
    if (channelId == 0 || !main)
        return false;
    // The main player plays nothing but this station: its recording is this station's.
    if (main->IsRecording()) {
        main->StopRecording();
        return true;
    }
    // One press ends all recordings of the channel. The ids are a separate list, so a refresh
    // during the loop does not disturb it.
    const QList<int> recordings = m_running->recordingsOf(channelId);
    for (const int id : recordings) {
        qCDebug(lcPlayback).noquote()
            << QStringLiteral("StationRecording: ends the recording %1 of the channel %2")
                   .arg(id)
                   .arg(channelId);
        if (cSendung* sendung = Database::instance()->getSendung(id))
            sendung->OnStopRecordTimer();
    }
    if (!recordings.isEmpty())
        return true;
    // Limits starting only: a running recording has already been ended above, whatever mayStart
    // says.
    if (!mayStart)
        return false;
    main->StartRecordingWithDB(channelId, QDateTime::currentDateTime());
    return true;
}

QList<RecordingShown> StationRecording::shown(int channelId) const
{
    const QList<RecordingIndicator::Running> running = m_running->running();
    QList<RecordingShown> list;
    if (running.isEmpty())
        return list;
    const bool onlyThisStation =
        channelId != 0 && std::all_of(running.cbegin(), running.cend(),
                                      [channelId](const RecordingIndicator::Running& recording) {
                                          return recording.channelId == channelId;
                                      });
    // The name line names the station already.
    if (onlyThisStation && running.size() == 1)
        return {{QString(), running.first().elapsedSeconds}};
    // Counted beforehand, because a name depends on how many recordings share the channel. With
    // two on channel 5 and one on channel 8, the two show their broadcasts' names and the third
    // shows its station's.
    QHash<int, int> perChannel;
    for (const RecordingIndicator::Running& recording : running)
        ++perChannel[recording.channelId];
    for (const RecordingIndicator::Running& recording : running) {
        // A broadcast without a name falls back to the station's. If the channel is not found
        // either, the name stays empty and the entry still shows its time.
        QString name;
        // Recordings of one station are told apart by their broadcasts.
        if (perChannel.value(recording.channelId) > 1 && !recording.name.isEmpty())
            name = htmlToPlainLine(recording.name);
        else if (const cChannel* channel = Database::instance()->getChannel(recording.channelId))
            name = channel->getPlainDisplayName();
        list.append({name, recording.elapsedSeconds});
    }
    return list;
}
