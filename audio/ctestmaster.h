#pragma once

#include "cchannelplayer.h"
#include "feedrecords.h"
#include "playerclock.h"
#include "scannerresults.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <list>
#include <memory>

class cChannelPlayerOwner;
class cInternet;

// Tests streams by playing them, in two uses:
// - the stream-scanner mode: every catalogue stream (but RealAudio ones) is played by a pool of
//   test channel players; the results go to the result files (ScannerResultFiles), failed MP3
//   and WMA streams are tested again in further passes until a pass changes nothing, and the
//   successes are finally posted to the web service as an XML report;
// - TestStream: one address, answered by TestFinished(ok, codec).
// Success is the first time tick of a player (sound flows); failure is a failed open or
// playlist, or no result within the instance time limit.
//
// The object and every handler of the players' reports run on the thread that created it.
class cTestMaster : public QObject
{
    Q_OBJECT

public:
    // The supervision tick and the time an instance gets before it counts as failed.
    struct Timing {
        int tickMs = 5000;
        int instanceLimitMs = 100000;
        int startDelayMs = 50; // the first of a batch of new instances
        int startStepMs = 10;  // between the instances of a batch
    };

    static constexpr int kMaxInstances = 70;
    static constexpr int kMaxRetestPasses = 10;
    // Playlist entries from this index on are not tried as a retest.
    static constexpr int kMaxPlaylistRetestIndex = 11;

    // playerOwner connects the test players to the end-of-program notice (may be null).
    explicit cTestMaster(cChannelPlayerOwner* playerOwner = nullptr);
    ~cTestMaster() override;

    // Scanner mode: loads the queue of streams to test (every stream of a channel but format 1).
    void setup();
    // Tests one address; TestFinished follows.
    void TestStream(const QString& url);

    void setTiming(const Timing& timing) { m_timing = timing; }
    // Where the result files go; by default the folder "scanner" of the user data folder.
    void setResultFolder(const QString& folder);
    QString resultFolder() const;
    int maxInstances() const { return m_maxInstances; }
    int passes() const { return m_passes; }
    int queueSize() const { return int(m_queue.size()); }

signals:
    void TestFinished(bool ok, const QString& codec);
    // A status line of the scanner: 1 counts, 2 instances and progress, 3 times.
    void LineChanged(int line, const QString& text);
    // The report was posted (ok) or could not be delivered.
    void ReportSent(bool ok);

public slots:
    void OnStatus(int status);
    void OnFinished();
    void StartTest();
    void TimeChanged(int seconds, int total);
    void ReceivedData();
    void CreateTestInstance();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Instance {
        std::unique_ptr<cChannelPlayer> player;
        StreamRecord stream;
        cStopwatch clock;
        bool stopping = false;
        bool succeeded = false;
        bool dropped = false; // timed out: no longer counted as running
    };
    struct Retest {
        int streamId = 0;
        QString url;
        int startIndex = 0;
    };

    Instance* instanceOf(QObject* player);
    int runningInstances() const;
    void startInstance(Instance& instance, const StreamRecord& stream, int playlistStartIndex);
    void onFailure(Instance& instance, int status);
    void onSuccess(Instance& instance);
    void stopInstance(Instance& instance);
    void recordFailure(Instance& instance);
    void scheduleInstances(int count);
    void restartTick();
    void endPassOrReport();
    void sendReport();
    // Writes the report file and sends the report.
    void transmitReport(const QString& xml);
    void updateLabels();
    void showLine(int line, const QString& text);
    QString channelName(int channelId) const;
    static StreamRecord loadStream(int id);

    std::list<Instance> m_instances;
    cChannelPlayerOwner* m_playerOwner = nullptr;
    QList<StreamRecord> m_failed[4]; // by format id
    QList<StreamRecord> m_good[4];
    QList<ScannerReportItem> m_reportItems;
    QList<Retest> m_retests;
    QList<int> m_idsUnderTest;
    QList<StreamRecord> m_queue;
    int m_streamsTaken = 0;
    int m_passes = 0;
    int m_lastPassQueueSize = 0;
    int m_maxInstances = kMaxInstances;
    int m_scheduled = 0; // instance starts scheduled and not yet run
    int m_timerId = 0;
    bool m_singleTest = false;
    QElapsedTimer m_overallClock;
    Timing m_timing;
    QString m_resultFolder;
    std::unique_ptr<ScannerResultFiles> m_files;
    cInternet* m_reportClient = nullptr; // child
};
