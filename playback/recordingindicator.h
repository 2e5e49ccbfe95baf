#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>

// Follows the recordings that run now, instant and planned alike (broadcasts with the status
// "recording now"): reports whether any runs and how long the oldest of them has been running,
// once when that changes and every second while one runs. The elapsed time counts from the
// moment the recording was first seen running.
class RecordingIndicator : public QObject
{
    Q_OBJECT
public:
    explicit RecordingIndicator(QObject* parent = nullptr);

    bool isRunning() const { return !m_started.isEmpty(); }
    int elapsedSeconds() const;
    // The channel of the oldest running recording (own stations with their offset), 0 when
    // none runs.
    int channelId() const;

public slots:
    // Reads the running recordings again (the broadcast table changed).
    void refresh();

signals:
    void changed(bool running, int elapsedSeconds);

private:
    // The oldest running recording.
    int oldest() const;

    QHash<int, QDateTime> m_started;
    QHash<int, int> m_channels; // channel by recording
    QTimer m_clock;
};
