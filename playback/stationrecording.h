#pragma once

#include <QList>
#include <QObject>
#include <QString>

class cChannelPlayer;
class RecordingIndicator;

// A running recording as the total line names it: its station (empty when it is the only
// recording and of the station that plays, or when the station is unknown; its broadcast's name
// when another recording of that station runs too) and its time.
struct RecordingShown {
    QString station;
    int seconds = 0;
};

// The record control for the station that plays: it is lit while that station is being
// recorded, by the main player or by any other recording of it (one that runs on in a player
// left behind at a change of station, or a planned one), and a press does what it shows: it
// ends that station's recording and no other, or starts an instant recording on the main player.
// It also lists the recordings that run for the total line. Channel ids of own stations carry
// their offset; 0 is no station.
class StationRecording : public QObject
{
    Q_OBJECT
public:
    explicit StationRecording(QObject* parent = nullptr);

    bool isRunning() const;
    bool isRecorded(int channelId, const cChannelPlayer* main) const;
    // A press on the record control while channelId plays; mayStart: whether a recording may
    // start now. False when it did nothing.
    bool press(int channelId, cChannelPlayer* main, bool mayStart);
    // Every running recording, the oldest first; one recording of the station that plays: one
    // entry without a name.
    QList<RecordingShown> shown(int channelId) const;

public slots:
    // Reads the running recordings again.
    void refresh();

signals:
    // The running recordings changed, or a second went by while one runs.
    void changed();

private:
    RecordingIndicator* m_running;
};
