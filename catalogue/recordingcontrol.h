#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

// One scheduled event: the start or the stop of a broadcast's recording.
struct RecordingTimerEntry {
    int broadcastId = 0;
    QDateTime time;
};

// The one clock of the recording schedule. Broadcasts enter the start of their recording
// window here when they are armed and the stop once they record; once a second the due stops
// are handed to their broadcasts, then the due starts, and the machine is kept awake while a
// recording runs or one is about to begin. With nothing scheduled and nothing recording the tick
// rests until an entry or a recording comes. Lives on the thread of the application object:
// the program's owner makes it there at start, before any worker thread runs.
class RecordingControl : public QObject
{
    Q_OBJECT

public:
    // Becomes the schedule of this run; deleting it clears the singleton.
    explicit RecordingControl(QObject* parent = nullptr);
    ~RecordingControl() override;
    // The schedule of this run, for use on its thread. Where no owner made one, it is made on
    // first use on the thread of the application object (a child of it), never on another
    // thread: there it is null until made.
    static RecordingControl* instance();
    // Forgets every entry of the broadcast; safe on any thread. From another thread the schedule
    // drops them a little later on its own; a schedule made after the call reads the planned
    // broadcasts from the database, so it has none of the broadcast's entries to drop.
    static void dropTimers(int broadcastId);

    // Replaces every entry of the broadcast with one start at its recording start.
    void addStartTimer(int broadcastId);
    // Adds a stop at the broadcast's recording end.
    void addStopTimer(int broadcastId);
    // Moves the broadcast's start entry to its current recording start or, without one, its
    // first stop entry to its current recording end.
    void updateTimer(int broadcastId);
    // Forgets every entry of the broadcast; from another thread as dropTimers() does.
    void removeTimer(int broadcastId);
    // Restarts the tick (after the machine woke).
    void restartTimer();
    // A broadcast records without a stop entry (a recording started by hand): the tick runs, to
    // keep the machine awake, until it ends.
    void recordingBegan();
    // Whether the once-a-second tick runs.
    bool isTicking() const { return m_checkTimer.isActive(); }

    // Pending entries, earliest first.
    QList<RecordingTimerEntry> startList() const { return m_startList; }
    QList<RecordingTimerEntry> stopList() const { return m_stopList; }
    // Earliest pending start, invalid when there is none.
    QDateTime nextStart() const;

    // True while a broadcast has status "recording now" (other than except, when given).
    static bool isRecordingRunning(int except = 0);

    static constexpr int kTickMs = 1000;
    // Due stops reach their broadcast this much later, after the tick.
    static constexpr int kStopDelayMs = 10;

public Q_SLOTS:
    void OnTimer();

private:
    static void sortByTime(QList<RecordingTimerEntry>& list);
    void keepAwake(const QDateTime& now, const QDateTime& nextStart);
    // Starts the tick when it rests.
    void wakeTick();

    QList<RecordingTimerEntry> m_startList;
    QList<RecordingTimerEntry> m_stopList;
    QTimer m_checkTimer;
    int m_ticks = 0; // paces the keep-awake calls and the list report
};

// Arms the recording timers of every planned broadcast (status 1), in row order. Called on the
// thread of the application object.
void startRecordTimers();
