#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

// Follows the recordings that run now, instant and planned alike (broadcasts with the status
// "recording now"): which run, of which channel, and how long each has been running; it reports
// once when that changes and every second while one runs. The elapsed time counts from the
// moment the recording was first seen running.
class RecordingIndicator : public QObject
{
    Q_OBJECT
public:
    struct Running {
        int broadcastId = 0;
        int channelId = 0; // own stations with their offset
        int elapsedSeconds = 0;
        QString name; // the broadcast's
    };

    explicit RecordingIndicator(QObject* parent = nullptr);

    bool isRunning() const { return !m_started.isEmpty(); }
    // The running recordings, the oldest first.
    QList<Running> running() const;
    // The running recordings of the channel (0: none).
    QList<int> recordingsOf(int channelId) const;

public slots:
    // Reads the running recordings again (the broadcast table changed).
    void refresh();

signals:
    void changed();

private:
    QHash<int, QDateTime> m_started;
    QHash<int, int> m_channels;  // channel by recording
    QHash<int, QString> m_names; // broadcast name by recording
    QTimer m_clock;
};
