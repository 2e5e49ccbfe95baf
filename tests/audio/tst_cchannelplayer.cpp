/*
 * Drives a channel player that runs in its own thread and checks it through the status log, the
 * stored rows and the calls its scripted readers noted. ScriptedPlay bundles a started player with
 * the readers and a clock that the tests move by hand, so ten seconds of listening take no real
 * time. Requests and injected slots go to the player's thread. The tests therefore poll for
 * results with the QTRY macros, and wait a short real time where nothing is expected to happen.
 * The listening and recording tables are emptied before each test row, which is why the row counts
 * can be exact.
 */
#include "apppaths.h"
#include "cchannelplayer.h"
#include "cchannelplayerowner.h"
#include "cchannelplayerstats.h"
#include "channel.h"
#include "database.h"
#include "fakewebservice.h"
#include "sendung.h"
#include "sessionhost.h"
#include "testenv.h"
#include "tst_cstreamplayer_support.h"

#include <QHash>
#include <QMutex>
#include <QPointer>

using namespace LivePlayTest;

namespace
{

// The statistics-pending flag of the main window.
class PendingFlagHost : public SessionHost
{
public:
    bool GetUseTimeActive() const override { return active; }
    void SetUseTimeActive(bool value) override { active = value; }
    // The callback is dropped, so a countdown requested through this host does not run anything.
    void startShutdownCountdown(std::function<void()>) override {}
    void closeMainWindow() override {}
    std::atomic<bool> active{false};
};

// The recording run of the broadcast records.
class TestRecordingHost : public cRecordingHandOver
{
public:
    // Enters the player under broadcastId and hands back the catalogue's record with a new sink.
    // The id has to be set before the player asks, since the record is looked up by it and not by
    // the channel and start passed in.
    InstantRecording startInstantRecording(int channelId, const QDateTime& start,
                                           cChannelPlayer* player) override
    {
        requested = {channelId, start};
        {
            // The test thread reads this map through getChannelPlayer while the player may be
            // changing it, so each access takes the lock, and just for the map operation itself.
            QMutexLocker locker(&lock);
            players.insert(broadcastId, player);
        }
        sink = new CountingSink;
        return {Database::instance()->getSendung(broadcastId), sink};
    }
    void saveDauerStatus(cSendung* sendung) override { saved = sendung; }
    // Returns 1 if the broadcast had a player entered and 0 if it had none.
    int removeChannelPlayer(int broadcastId) override
    {
        QMutexLocker locker(&lock);
        return int(players.remove(broadcastId));
    }
    cChannelPlayer* getChannelPlayer(int broadcastId)
    {
        QMutexLocker locker(&lock);
        // An unknown id gives a null pointer, which is how the test sees that the player has been
        // taken out again.
        return players.value(broadcastId);
    }

    int broadcastId = 0; // of the instant recording's broadcast
    // Does not own the sink. It turns null when the sink is deleted, and the test waits for that
    // after the recording has stopped.
    QPointer<CountingSink> sink;
    // Not guarded by the lock: read it after the log has shown the recording's start, when the
    // request has been written.
    QPair<int, QDateTime> requested;
    std::atomic<cSendung*> saved{nullptr};
    QMutex lock;
    QHash<int, cChannelPlayer*> players;
};

void inject(cChannelPlayer& player, const char* slot, int value)
{
    // The blocking call returns after the slot has run in the player's thread, so the caller can
    // check counters on the next line without polling. Called from the player's own thread it
    // would deadlock.
    QVERIFY(
        QMetaObject::invokeMethod(&player, slot, Qt::BlockingQueuedConnection, Q_ARG(int, value)));
}

QString script(int channelId, char stream)
{
    return QStringLiteral("script://c%1%2").arg(channelId).arg(QLatin1Char(stream));
}

// A started channel player on scripted readers and the movable clock, with a catalogue channel
// of its own whose streams are script://c<id>a, script://c<id>b, ...
struct ScriptedPlay {
    explicit ScriptedPlay(int streams, bool opensFail = false, int failAfterMs = 0)
        : readers(opensFail, failAfterMs)
    {
        // Each instance takes the next id, from 101 up, so data rows do not share a channel or its
        // stream addresses. channelWithoutStreams uses 150 for itself, which these ids must not
        // reach.
        static int lastId = 100;
        id = ++lastId;
        QStringList urls;
        for (int i = 0; i < streams; ++i)
            urls.append(stream(char('a' + i)));
        addChannel(id, urls);
        player.startThread();
    }
    cChannel* channel() const { return Database::instance()->getChannel(id); }
    QString stream(char which) const { return script(id, which); }
    // The id expected in the stream_id column for the channel's first stream: channel 101 gives
    // 1010.
    int firstStreamId() const { return id * 10; }
    // Plays the channel; true once the reader has started.
    bool playChannel()
    {
        player.PlayChannel(channel());
        // Waiting this way keeps the test's event loop running, and gives up with false after five
        // seconds.
        return QTest::qWaitFor([this] { return log.hasInOrder({6, 0, 1}); }, 5000);
    }

    int id = 0;
    // The order of these members matters. They are destroyed in reverse, so the log goes first,
    // then the player, and the readers and the clock outlive the player that runs on them.
    MovableClock clock;
    ScriptedReaders readers;
    cChannelPlayer player;
    SignalLog log{&player};
};

} // namespace

// The channel player with scripted readers (no network): buffering rule, statistics rows,
// status additions, recordings and disposal.
class tst_cChannelPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void bufferingRule_data();
    void bufferingRule();
    void firstTimeTick();
    void channelWithoutStreams();
    void listenTimeRows_data();
    void listenTimeRows();
    void usagePeriodTexts_data();
    void usagePeriodTexts();
    void reportsRowsAfterLongListening_data();
    void reportsRowsAfterLongListening();
    void instantRecordingThroughHost();
    void nextRoundAfterRetryPause();
    void anAttemptHeldOpenLongerThanThePauseIsFollowedAtOnce();
    void pauseAndResumeReachTheReader();
    void closingWhileRecording();
    void disposedPlayerEnds_data();
    void disposedPlayerEnds();
};

void tst_cChannelPlayer::initTestCase()
{
    QVERIFY(Database::instance()->isOpen());
    // The stored periods are shifted by this hour. listenTimeRows adds the same 3600 seconds to
    // its expected times, so the two must be changed together.
    QVERIFY(Database::instance()->setSysVal(QStringLiteral("SystemTimeDiff"), "3600", true));
    watchThreadWarnings();
}

void tst_cChannelPlayer::init()
{
    // Runs before each data row too, so rows written by an earlier one do not count.
    Fixture::clear({"listen_time", "recording_time"});
}

void tst_cChannelPlayer::cleanup()
{
    LIVEPLAY_VERIFY_NO_THREAD_WARNINGS();
}

void tst_cChannelPlayer::bufferingRule_data()
{
    QTest::addColumn<QList<int>>("gapsMs"); // before each buffering start
    QTest::addColumn<int>("reconnectAt");   // 1-based start that reconnects; 0 none
    QTest::addColumn<bool>("recording");

    // The rows together pin the rule down: from the third start on, one that comes less than 10000
    // ms after the start before it reconnects.
    QTest::newRow("two within ten seconds") << QList<int>{0, 3000} << 0 << false;
    QTest::newRow("third within ten seconds") << QList<int>{0, 3000, 2000} << 3 << false;
    // The third start comes exactly 10000 ms after the second, which is already too late to count.
    QTest::newRow("third at ten seconds") << QList<int>{0, 1000, 10000} << 0 << false;
    // The starts fall at 0, 1, 13 and 22.999 s. The third is 12 s after the second and passes; the
    // fourth is 9.999 s after the third and reconnects, although the first two are long past.
    QTest::newRow("fourth within after a slow third")
        << QList<int>{0, 1000, 12000, 9999} << 4 << false;
    QTest::newRow("never while recording") << QList<int>{0, 1000, 1000, 1000} << 0 << true;
}

void tst_cChannelPlayer::bufferingRule()
{
    QFETCH(QList<int>, gapsMs);
    QFETCH(int, reconnectAt);
    QFETCH(bool, recording);
    ScriptedPlay play(2);
    QVERIFY(play.playChannel());
    cChannelPlayer& player = play.player;
    SignalLog& log = play.log;
    if (recording) {
        player.StartRecording(new CountingSink);
        // Wait for the recording to be reported before the first buffering start, or that start
        // could be judged as if nothing were recorded.
        QTRY_VERIFY(log.has(7));
    }
    for (int i = 0; i < gapsMs.size(); ++i) {
        // The gap belongs before the start it is listed for, so the clock moves first.
        play.clock.advance(gapsMs.at(i));
        inject(player, "Resignal", 5);
        // Once reached, the count has to stay at 1. With reconnectAt 3, i = 2 is the third start
        // and the first for which 1 is expected.
        const bool reconnected = reconnectAt > 0 && i + 1 >= reconnectAt;
        QVERIFY2(player.reconnectCount() == (reconnected ? 1 : 0),
                 qPrintable(QStringLiteral("after buffering start %1").arg(i + 1)));
    }
    // A reconnect moves on to the next stream of the channel; none keeps the first.
    if (reconnectAt > 0)
        QTRY_COMPARE(play.readers.opens(play.stream('b')), 1);
    else
        QCOMPARE(play.readers.opens(play.stream('b')), 0);
    QCOMPARE(play.readers.opens(play.stream('a')), 1);
    // Every injected start is reported, including the one that triggers the reconnect.
    QCOMPARE(log.count(5), gapsMs.size());
}

void tst_cChannelPlayer::firstTimeTick()
{
    cChannelPlayer player;
    SignalLog log(&player);
    player.startThread();
    const QList<int> seconds = {0, 1, 2, 3, 0, 1};
    // Status 10 comes when the time reaches second 1 and not again for 2 and 3. Falling back to 0
    // adds nothing, but the next 1 counts as a new beginning, which makes two.
    const QList<int> ticksAfter = {0, 1, 1, 1, 1, 2};
    for (int i = 0; i < seconds.size(); ++i) {
        QVERIFY(QMetaObject::invokeMethod(&player, "ResignalTime", Qt::BlockingQueuedConnection,
                                          Q_ARG(int, seconds.at(i)), Q_ARG(int, 0)));
        QCOMPARE(log.count(10), ticksAfter.at(i));
    }
    // The times themselves are passed on unfiltered, the zeros and the repeated values included.
    QCOMPARE(log.times(), seconds);
}

void tst_cChannelPlayer::channelWithoutStreams()
{
    addChannel(150, {});
    cChannelPlayer player;
    SignalLog log(&player);
    player.startThread();
    player.PlayChannel(nullptr); // nothing stored yet
    QTRY_COMPARE(log.statuses(), QList<PlayerStatus::Status>{PlayerStatus::Failed});
    // The attempt with nothing to play still counts as a reconnect, although it ends as Failed.
    QCOMPARE(player.reconnectCount(), 1);
    player.PlayChannel(Database::instance()->getChannel(150));
    const QList<PlayerStatus::Status> failedThenConnecting{PlayerStatus::Failed,
                                                           PlayerStatus::Connecting};
    // The log keeps the Failed of the first request, so the list grows by Connecting alone: a
    // channel with no streams starts connecting and gets no further.
    QTRY_COMPARE(log.statuses(), failedThenConnecting);
    QTest::qWait(100); // nothing happens: no further status
    QCOMPARE(log.statuses(), failedThenConnecting);
    QCOMPARE(player.runState(), int(cChannelPlayer::Idle));
}

void tst_cChannelPlayer::listenTimeRows_data()
{
    QTest::addColumn<bool>("viaChannel");
    QTest::addColumn<int>("listenedMs");
    QTest::addColumn<int>("rows");
    QTest::newRow("channel, 90 s") << true << 90000 << 1;
    // 999 ms hold no whole second, so no row is written.
    QTest::newRow("channel, under a second") << true << 999 << 0;
    QTest::newRow("single url, 90 s") << false << 90000 << 0;
}

void tst_cChannelPlayer::listenTimeRows()
{
    QFETCH(bool, viaChannel);
    QFETCH(int, listenedMs);
    QFETCH(int, rows);
    ScriptedPlay play(1);
    SignalLog& log = play.log;
    if (viaChannel)
        play.player.PlayChannel(play.channel());
    else
        play.player.PlayUrl(play.stream('a'));
    // Waits just for the two statuses that both ways of playing report, not for the 6 that
    // playChannel also expects.
    QTRY_VERIFY(log.hasInOrder({0, 1}));
    play.clock.advance(listenedMs);
    // Taken on either side of the stop, so that the end time written by the player must fall
    // between the two.
    const QDateTime before = QDateTime::currentDateTime().addSecs(3600);
    play.player.Stop();
    QTRY_VERIFY(log.has(2));
    const QDateTime after = QDateTime::currentDateTime().addSecs(3600);
    QTest::qWait(50); // nothing happens: no second end, no second row
    QCOMPARE(log.count(2), 1);
    QCOMPARE(Fixture::count("listen_time"), rows);
    if (rows == 0)
        return;
    QSqlQuery row = Fixture::exec("select stream_id,von,bis,url,durationconnect from listen_time");
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toInt(), play.firstStreamId());
    const QDateTime von = QDateTime::fromString(row.value(1).toString(), "yyyyMMddhhmmss");
    const QDateTime bis = QDateTime::fromString(row.value(2).toString(), "yyyyMMddhhmmss");
    // The stored text has whole seconds. A stop at 12:00:00.7 is stored as 12:00:00 and would seem
    // to lie before the request, hence the second of leeway.
    QVERIFY2(bis >= before.addSecs(-1) && bis <= after, qPrintable(row.value(2).toString()));
    QCOMPARE(von.secsTo(bis), listenedMs / 1000);
    QCOMPARE(row.value(3).toString(), QString()); // a catalogue stream: no URL
    QCOMPARE(row.value(4).toInt(), 0);            // connected at once on the frozen clock
}

void tst_cChannelPlayer::usagePeriodTexts_data()
{
    QTest::addColumn<int>("diff");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<QString>("von");
    QTest::addColumn<QString>("bis");
    // The difference is added to the end: 12:00:00 becomes 13:00:00, and the start lies 90 s
    // before that, at 12:58:30.
    QTest::newRow("an hour ahead, 90 s") << 3600 << 90000 << "20240501125830"
                                         << "20240501130000";
    // A negative difference moves the end back to 11:59:00. Of the 1900 ms one whole second
    // counts, so the start is 11:58:59.
    QTest::newRow("behind, 1.9 s") << -60 << 1900 << "20240501115859"
                                   << "20240501115900";
    // Twelve hours on, the end is midnight of the next day while the start keeps the old date.
    QTest::newRow("across midnight") << 43200 << 60000 << "20240501235900"
                                     << "20240502000000";
}

void tst_cChannelPlayer::usagePeriodTexts()
{
    QFETCH(int, diff);
    QFETCH(int, elapsedMs);
    QFETCH(QString, von);
    QFETCH(QString, bis);
    const QDateTime end(QDate(2024, 5, 1), QTime(12, 0, 0));
    QCOMPARE(ChannelPlayerStats::period(end, diff, elapsedMs), qMakePair(von, bis));
}

void tst_cChannelPlayer::reportsRowsAfterLongListening_data()
{
    QTest::addColumn<int>("listenedMs");
    QTest::addColumn<int>("storedRows");
    QTest::addColumn<bool>("disposed"); // the player's thread ends with the stop
    QTest::addColumn<bool>("reported");
    // The stored rows are those present before playing; listening to a channel for this long adds
    // one of its own.
    QTest::newRow("11 s, two rows stored") << 11000 << 2 << false << true;
    QTest::newRow("11 s, two rows stored, thread ends") << 11000 << 2 << true << true;
    // One millisecond short of the limit, with as many rows as the reported case.
    QTest::newRow("10.9 s, two rows stored") << 10999 << 2 << false << false;
    QTest::newRow("11 s, one row stored") << 11000 << 1 << false << false;
}

void tst_cChannelPlayer::reportsRowsAfterLongListening()
{
    QFETCH(int, listenedMs);
    QFETCH(int, storedRows);
    QFETCH(bool, disposed);
    QFETCH(bool, reported);
    // Kept so that it can be put back at the end, and later tests find the folder they began with.
    const QString programFolder = AppPaths::programFolder();
    FakeWebService service;
    QVERIFY(service.startAsService());
    PendingFlagHost pending;
    // The host lives on this function's stack, so it has to be taken out again before the function
    // returns.
    SessionHost::setInstance(&pending);
    for (int i = 0; i < storedRows; ++i)
        Fixture::exec("insert into listen_time (stream_id,von,bis,url,durationconnect) "
                      "values (?,?,?,?,?)",
                      {7, "20240101100000", "20240101100100", "", 100});
    {
        // The inner block ends the player before the final count, which therefore also covers a
        // report made while it was shutting down.
        ScriptedPlay play(1);
        play.player.SetDisposeWhenFinished(disposed);
        QVERIFY(play.playChannel());
        play.clock.advance(listenedMs);
        play.player.Stop();
        QTRY_VERIFY(play.log.has(PlayerStatus::Closed));
        if (disposed) // no host deletes it: the thread just ends
            QTRY_VERIFY(play.player.isFinished());
        if (reported)
            QTRY_COMPARE(service.serviceRequests(QStringLiteral("PlayInfo")).size(), 1);
        else
            QTest::qWait(200); // nothing happens: no report
    }
    QCOMPARE(service.serviceRequests(QStringLiteral("PlayInfo")).size(), reported ? 1 : 0);
    // The upload has completed: a later one may start.
    QTRY_VERIFY(!pending.GetUseTimeActive());
    // Comes after the wait for the flag: an upload still running would otherwise have no host to
    // clear it on.
    SessionHost::setInstance(nullptr);
    AppPaths::setProgramFolder(programFolder);
}

void tst_cChannelPlayer::instantRecordingThroughHost()
{
    TestRecordingHost host;
    ScriptedPlay play(1);
    cChannelPlayer& player = play.player;
    player.setRecordingHandOver(&host);
    SignalLog& log = play.log;
    cSendung stored;
    stored.setChannelId(play.id);
    stored.setDatum(QStringLiteral("2024-05-01T12:00:00"));
    stored.save(false);
    QVERIFY(stored.getId() > 0);
    QVERIFY(play.playChannel());
    // Must precede the recording request, because the host answers with the record of this id.
    host.broadcastId = stored.getId();
    const QDateTime start = QDateTime::currentDateTime();
    player.StartRecordingWithDB(play.id, start);
    QTRY_VERIFY(log.has(7));
    QCOMPARE(host.requested, qMakePair(play.id, start));
    cSendung* cached = Database::instance()->getSendung(stored.getId());
    QVERIFY(cached);
    QCOMPARE(host.getChannelPlayer(stored.getId()), &player);
    QVERIFY(player.IsRecording());

    // Under a second: no row yet, the recording clock keeps running.
    play.clock.advance(400);
    player.StopRecording();
    QTRY_VERIFY(log.has(8));
    QCOMPARE(Fixture::count("recording_time"), 0);
    // Compares addresses: the player has to hand back the very object it was given at the start,
    // not a copy with the same id.
    QCOMPARE(host.saved.load(), cached);
    QVERIFY(!host.getChannelPlayer(stored.getId()));
    QTRY_VERIFY(host.sink.isNull());

    // A second sink: the clock ran on from the first hand-over.
    player.StartRecording(new CountingSink);
    QTRY_COMPARE(log.count(7), 2);
    // 400 ms from the first recording and these 800 make 1200 ms, enough for a row. The 800 alone
    // would be under a second and store nothing.
    play.clock.advance(800);
    player.StopRecording();
    QTRY_COMPARE(log.count(8), 2);
    QCOMPARE(Fixture::count("recording_time", "stream_id = ?", {play.firstStreamId()}), 1);
    player.Stop();
}

void tst_cChannelPlayer::nextRoundAfterRetryPause()
{
    ScriptedPlay play(2, true);
    const auto opens = [&play] { return int(play.readers.calls().filter("open ").size()); };
    play.player.PlayChannel(play.channel());
    // Both streams fail in turn, then once more: a whole round without sound ...
    QTRY_COMPARE(play.log.count(PlayerStatus::Reconnect), 3);
    QTRY_COMPARE(opens(), 3);
    // ... so the next start waits five seconds on the player clock.
    play.clock.advance(4900);
    // This is real time; the player clock stands still at 4900 ms meanwhile.
    QTest::qWait(300); // nothing happens before the clock reaches the pause
    QCOMPARE(opens(), 3);
    play.clock.advance(100);
    QTRY_COMPARE(opens(), 4);
    // Half of the four opens, which shows that the pause did not disturb the turn of the streams.
    QCOMPARE(play.readers.opens(play.stream('b')), 2);
    play.player.Stop();
}

// A server that takes the connection and answers nothing (a stall) holds each attempt open
// longer than the pause: the next round follows at once, so that a connection always waits
// for the server to send again.
void tst_cChannelPlayer::anAttemptHeldOpenLongerThanThePauseIsFollowedAtOnce()
{
    // With a single stream each failure is a whole round. The 1500 ms delay before an open fails
    // leaves time to move the clock while the attempt is still pending.
    ScriptedPlay play(1, true, 1500);
    const auto opens = [&play] { return int(play.readers.calls().filter("open ").size()); };
    play.player.PlayChannel(play.channel());
    for (int attempt = 1; attempt <= 4; ++attempt) {
        QTRY_COMPARE_WITH_TIMEOUT(opens(), attempt, 10000);
        // The open waits for the server's answer: six seconds pass on the player clock.
        play.clock.advance(6000);
        QTRY_COMPARE_WITH_TIMEOUT(play.log.count(PlayerStatus::Reconnect), attempt, 10000);
    }
    // The clock is not moved after the fourth failure, so a pause counted from the failure would
    // keep this fifth open from coming.
    QTRY_COMPARE_WITH_TIMEOUT(opens(), 5, 10000);
    play.player.Stop();
}

void tst_cChannelPlayer::pauseAndResumeReachTheReader()
{
    ScriptedPlay play(1);
    QVERIFY(play.playChannel());
    play.player.Pause();
    QTRY_VERIFY(play.readers.calls().contains("pause"));
    // Checked before Resume is called, so the resume seen below is the answer to that call.
    QVERIFY(!play.readers.calls().contains("resume"));
    play.player.Resume();
    QTRY_VERIFY(play.readers.calls().contains("resume"));
    // Pausing keeps the request alive: the player still counts as active and has not reported a
    // close.
    QVERIFY(play.player.IsRequestActive());
    QVERIFY(!play.log.has(PlayerStatus::Closed));
}

void tst_cChannelPlayer::closingWhileRecording()
{
    // The program closes while a recording runs: the recording stops and its sink goes.
    ScriptedPlay play(1);
    QVERIFY(play.playChannel());
    QPointer<CountingSink> sink = new CountingSink;
    play.player.StartRecording(sink);
    QTRY_VERIFY(play.log.has(PlayerStatus::RecordingStarted));
    QVERIFY(play.player.IsRecording());
    // Blocks until the slot has run in the player's thread; what follows from it is still polled
    // for below.
    QVERIFY(QMetaObject::invokeMethod(&play.player, "slotApplicationTerminates",
                                      Qt::BlockingQueuedConnection));
    QTRY_VERIFY(play.log.has(PlayerStatus::RecordingStopped));
    QTRY_VERIFY(sink.isNull());
    QVERIFY(!play.player.IsRecording());
    QTRY_VERIFY(play.log.has(PlayerStatus::Closed));
    // The end of the stream is wanted here, so it must not be taken for a drop-out.
    QVERIFY(!play.log.has(PlayerStatus::Reconnect));
}

void tst_cChannelPlayer::disposedPlayerEnds_data()
{
    QTest::addColumn<bool>("stopWhilePlaying"); // else a start that fails
    QTest::addColumn<QList<int>>("statuses");   // in this order, the last one once and last
    QTest::newRow("stopped while playing") << true << QList<int>{0, 1, 2};
    // The failed start is the end of the request too, so a disposable player has to finish without
    // a Stop.
    QTest::newRow("unopenable local file") << false << QList<int>{3};
}

void tst_cChannelPlayer::disposedPlayerEnds()
{
    QFETCH(bool, stopWhilePlaying);
    QFETCH(QList<int>, statuses);
    ScriptedReaders readers;
    DeletingPlayerHost host;
    // Created with new because the host deletes it. ScriptedPlay would not do here, as it holds
    // its player as a member and would destroy it a second time.
    auto* player = new cChannelPlayer(true, &host);
    // Turns null on deletion, so the test can wait for it without touching the player.
    const QPointer<cChannelPlayer> guard(player);
    SignalLog log(player);
    player->startThread();
    QCOMPARE(host.closingConnections.load(), 1);
    if (stopWhilePlaying) {
        player->PlayUrl(QStringLiteral("script://dispose"));
        QTRY_VERIFY(log.hasInOrder({0, 1}));
        QVERIFY(player->IsRequestActive());
        player->Stop();
    } else {
        player->PlayLocalFile(QStringLiteral("/nonexistent/recording.mp3"));
    }
    // The thread ends and the host deletes the player.
    QTRY_VERIFY(guard.isNull());
    // From here on the player is gone; the log lives in this function and still holds what it
    // reported.
    QVERIFY(log.hasInOrder(statuses));
    QCOMPARE(log.statuses().last(), PlayerStatus::Status(statuses.last()));
    // The closing status must come once, even though the request, the thread and the player all
    // end one after another.
    QCOMPARE(log.count(statuses.last()), 1);
}

QL_TEST_MAIN(tst_cChannelPlayer)
#include "tst_cchannelplayer.moc"
