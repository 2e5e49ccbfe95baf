/*
 * Checks which recording QuillmereTimer picks from the database, when it launches the player and
 * how it reacts to text messages. Tests insert rows relative to the current time, then mostly call
 * slotCheckForStart() themselves instead of waiting for the interval. Launches are counted through
 * a shell script in the program folder that appends one line per run to a log, so a count can lag
 * behind the call that caused it. The database and the log are shared by the tests and emptied
 * before each one, including each data row.
 */
#include "quillmeretimer.h"
#include "singleinstance.h"
#include "testenv.h"
#include "timerfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>

using namespace TimerFixture;

// The timer's poll of the player's database and its start of the player.
class TestTimerPoll : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(DbCore::instance()->isOpen());
        // Once is enough: init() deletes the log but leaves the script in place.
        installPlayerStandIn();
    }

    void init()
    {
        clearRecordings();
        QFile::remove(startsFile());
    }

    void choosesTheEarliestRecordingThatHasNotEnded_data()
    {
        // Rows as (start from now in s, duration in s, status); the start expected, or none.
        QTest::addColumn<QList<QList<int>>>("rows");
        QTest::addColumn<int>("expected");
        // Marks rows without a result; no row uses a start of -1.
        constexpr int none = -1;
        QTest::newRow("two planned") << QList<QList<int>>{{7200, 600, 1}, {3600, 600, 1}} << 3600;
        // The first one ended an hour ago: -7200 + 3600 = -3600.
        QTest::newRow("one ended") << QList<QList<int>>{{-7200, 3600, 1}, {10800, 60, 1}} << 10800;
        // The first one still has -600 + 3600 = 3000 s to run, so it comes before the later one.
        QTest::newRow("begun, not ended")
            << QList<QList<int>>{{-600, 3600, 1}, {3600, 60, 1}} << -600;
        // The three earlier rows have other statuses and must be passed over, although they start
        // sooner.
        QTest::newRow("only planned ones")
            << QList<QList<int>>{{600, 60, 2}, {1200, 60, 0}, {1800, 60, 3}, {2400, 60, 1}} << 2400;
        QTest::newRow("nothing planned") << QList<QList<int>>{{600, 60, 0}} << none;
        QTest::newRow("empty") << QList<QList<int>>{} << none;
    }

    void choosesTheEarliestRecordingThatHasNotEnded()
    {
        QFETCH(QList<QList<int>>, rows);
        QFETCH(int, expected);
        for (const QList<int>& row : rows)
            addRecording(row[0], row[1], row[2]);
        QuillmereTimer timer("testplayer");
        QVERIFY(timer.start());
        const QDateTime now = QDateTime::currentDateTime();
        timer.slotCheckForStart();
        QDateTime next;
        QCOMPARE(timer.nextRecording(next), expected != -1);
        // The stored times have whole seconds and now is read after the rows are inserted, so an
        // exact match cannot be expected.
        if (expected != -1)
            QVERIFY2(qAbs(now.addSecs(expected).secsTo(next)) <= 2, qPrintable(datum(next)));
        // One that has begun is due: the player was started for it.
        QTRY_COMPARE(playerStarts(), expected != -1 && expected < 360 ? 1 : 0);
    }

    void startsThePlayerAheadOfTheRecording_data()
    {
        QTest::addColumn<int>("startSecs");
        QTest::addColumn<bool>("playerAnswers");
        QTest::addColumn<int>("starts");
        // This and the 420 s row lie on either side of the 360 s lead.
        QTest::newRow("within the lead") << 300 << false << 1;
        // With the default duration of 3600 s, half of the recording is still to come.
        QTest::newRow("running, player closed") << -1800 << false << 1;
        QTest::newRow("before the lead") << 420 << false << 0;
        QTest::newRow("player answers") << 300 << true << 0;
    }

    void startsThePlayerAheadOfTheRecording()
    {
        QFETCH(int, startSecs);
        QFETCH(bool, playerAnswers);
        QFETCH(int, starts);
        addRecording(startSecs);
        SingleInstance player("testplayer");
        // Calling isRunning() is what sets this row apart; the instance itself exists in the other
        // rows too.
        if (playerAnswers)
            QVERIFY(!player.isRunning());
        QuillmereTimer timer("testplayer");
        QVERIFY(timer.start());
        QCOMPARE(timer.isPlayerRunning(), playerAnswers);
        timer.slotCheckForStart();
        // The script runs as a process of its own and writes its line later. For an expected 0
        // such a wait would succeed at once and prove nothing, so the fixed wait below covers that
        // case.
        if (starts)
            QTRY_COMPARE(playerStarts(), starts);
        QTest::qWait(300); // nothing happens: no further start
        QCOMPARE(playerStarts(), starts);
    }

    void startsThePlayerAtMostOncePerPause()
    {
        addRecording(120);
        QuillmereTimer timer("testplayer");
        // At 20 ms, about 25 polls fall into the 500 ms wait below, so it is the pause that holds
        // back a second start.
        timer.setPollIntervalMs(20);
        timer.setStartPauseMs(2000);
        QVERIFY(timer.start());
        QTRY_COMPARE(playerStarts(), 1);
        QTest::qWait(500); // nothing happens during the pause
        QCOMPARE(playerStarts(), 1);
        // After the pause the poll goes on and, the player still not answering, starts it again.
        QTRY_COMPARE_WITH_TIMEOUT(playerStarts(), 2, 10000);
    }

    void messagesQuitAndAnnounceShutdown_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<bool>("announces");
        QTest::newRow("QUIT") << "QUIT" << true << false;
        QTest::newRow("-shutdown") << "-shutdown" << false << true;
        // Both words are found inside a longer text and in mixed case, and one message can have
        // both effects.
        QTest::newRow("both") << "quit after ShutDown" << true << true;
        QTest::newRow("other") << "-minimized" << false << false;
    }

    void messagesQuitAndAnnounceShutdown()
    {
        QFETCH(QString, message);
        QFETCH(bool, quits);
        QFETCH(bool, announces);
        QuillmereTimer timer("testplayer");
        // Short enough for the announcement to expire within the default timeout of the last
        // check, yet long enough to be seen before that.
        timer.setShutdownNoticeMs(300);
        // Has to be connected before the message is delivered, or the signal would be missed.
        QSignalSpy quit(&timer, &QuillmereTimer::quitRequested);
        timer.OnExternCall(message);
        QCOMPARE(timer.isQuitting(), quits);
        QCOMPARE(quit.count(), quits ? 1 : 0);
        QCOMPARE(timer.isShutdownAnnounced(), announces);
        // The announcement excuses only a session end that follows soon.
        QTRY_VERIFY(!timer.isShutdownAnnounced());
    }

    // The player creates the database on its first start; until then the timer waits for it.
    void aMissingDatabaseIsNotCreated()
    {
        // A name of its own, because the database of testplayer is already open and in use.
        QuillmereTimer timer("later");
        const QString file = timer.databaseFile();
        // Starting succeeds although there is no file yet.
        QVERIFY(timer.start());
        timer.slotCheckForStart();
        QDateTime next;
        QVERIFY(!timer.nextRecording(next));
        QVERIFY(!QFileInfo::exists(file));
        // The folder must not appear either, not just the file.
        QVERIFY(!QFileInfo::exists(QFileInfo(file).path()));

        // The file appears, as the player leaves it: in WAL mode, closed.
        addRecording(3600);
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        // Copies the test's whole database, tables and recording included, into a new file. SQLite
        // does not create the folder, hence the step before.
        SqlTest::exec("vacuum into ?", {file});
        {
            // The block ends the life of this handle before removeDatabase(), which would
            // otherwise warn that the connection is still in use.
            QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "copy");
            copy.setDatabaseName(file);
            QVERIFY(copy.open());
            QSqlQuery("pragma journal_mode=wal", copy);
            copy.close();
        }
        QSqlDatabase::removeDatabase("copy");
        // Closing the last connection makes SQLite fold the log into the database and delete it,
        // so the timer meets a WAL database without its side file.
        QVERIFY(!QFileInfo::exists(file + "-wal"));
        // The same timer object finds the file on its next poll, without another start().
        timer.slotCheckForStart();
        QVERIFY(timer.nextRecording(next));
        QVERIFY(!QFileInfo::exists(file + "-journal"));
    }
};

// No widgets are involved, so a QCoreApplication is enough.
QL_TEST_MAIN(TestTimerPoll)
#include "tst_timerpoll.moc"
