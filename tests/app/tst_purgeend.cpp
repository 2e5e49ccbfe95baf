// The built program on a guide of 400,000 past broadcasts, which its start purges: the window
// shows about as soon as without them, a recording planned 12 s ahead starts on time, and
// SIGTERM during the purge ends the program within seconds, the file whole.

#include "testenv.h"

#include "livestation.h"
#include "pastguide.h"
#include "startfixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
constexpr int kPastBroadcasts = 400000;
constexpr int kStartTimeoutMs = 30000;
constexpr int kChannel = 31;
constexpr int kRecordingAheadS = 12;
constexpr int kRecording = 1000000; // above the guide's ids
// Bounds, lenient for a loaded machine: the window later than on the start without the guide,
// the recording's start after its time, the exit after SIGTERM.
constexpr qint64 kWindowLaterMs = 4000;
constexpr qint64 kRecordingLateMs = 2500;
constexpr int kExitBoundMs = 4000;
constexpr const char* kConnection = "purgeend";
} // namespace

class TestPurgeEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString failed = m_live.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void startRecordingAndEndDuringThePurge()
    {
        QTemporaryDir root;
        const QString folder =
            StartedProgram::makeProgramFolder(root.path(), "purgeplayer", m_live.serviceIni());
        const QProcessEnvironment env = StartedProgram::environment(root.path());
        qint64 plainStartMs = 0;
        {
            // The first start makes the database; its window is the measure.
            QElapsedTimer clock;
            clock.start();
            StartedProgram first(folder + "quillmere", env);
            QVERIFY2(first.waitForOutput("Hauptfenster angezeigt", kStartTimeoutMs),
                     qPrintable(first.output()));
            plainStartMs = clock.elapsed();
            QCOMPARE(first.terminate(10000), 0);
        }

        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kConnection);
            db.setDatabaseName(root.path() +
                               "/home/.local/share/quillmere GmbH/purgeplayer/ql_db.db");
            QVERIFY(db.open());
        }
        const QSqlDatabase db = QSqlDatabase::database(kConnection);
        QVERIFY(PastGuide::write(db, kPastBroadcasts, QDateTime::currentDateTime()));
        QVERIFY(PastGuide::addStreamedChannel(db, kChannel, m_live.streamUrl()));
        const QDateTime planned = QDateTime::currentDateTime().addSecs(kRecordingAheadS);
        QVERIFY(PastGuide::addPlannedRecording(db, kRecording, kChannel, planned));
        // The recording begins at the start of its second.
        const QDateTime recordingStart =
            QDateTime::fromString(planned.toString("yyyy-MM-ddTHH:mm:ss"), "yyyy-MM-ddTHH:mm:ss");

        QElapsedTimer clock;
        clock.start();
        StartedProgram run(folder + "quillmere", env);
        QVERIFY2(run.waitForOutput("Hauptfenster angezeigt", kStartTimeoutMs),
                 qPrintable(run.output()));
        const qint64 windowMs = clock.elapsed();
        qInfo("window after %lld ms (%lld ms without the guide)", windowMs, plainStartMs);
        QVERIFY2(windowMs <= plainStartMs + kWindowLaterMs, qPrintable(run.output()));

        const auto status = [&db] {
            return PastGuide::value(db, "select status from pdb_sendungen where id=" +
                                            QString::number(kRecording));
        };
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         run.output();
                         return status() == 3;
                     },
                     kRecordingAheadS * 1000 + kStartTimeoutMs),
                 qPrintable(run.output()));
        const qint64 lateMs = recordingStart.msecsTo(QDateTime::currentDateTime());
        qInfo("recording started %lld ms after its time", lateMs);
        QVERIFY2(lateMs <= kRecordingLateMs, qPrintable(run.output()));

        const auto pastLeft = [&db] {
            return PastGuide::value(db, "select count(*) from pdb_sendungen where sendung_name='" +
                                            PastGuide::kName + "'");
        };
        qInfo("%lld past broadcasts left at the recording's start", pastLeft());
        QCOMPARE(run.terminate(30000), 0);
        QVERIFY(PastGuide::intact(db));
        QCOMPARE(PastGuide::orphans(db), 0);
        // The recording ended with the program and was stored.
        QCOMPARE(status(), 2);

        // A fast machine may have ended the purge by now: a new guide, and SIGTERM as soon as
        // the next start's purge has begun.
        QVERIFY(PastGuide::write(db, kPastBroadcasts, QDateTime::currentDateTime()));
        const qint64 written = pastLeft();
        StartedProgram again(folder + "quillmere", env);
        QVERIFY2(again.waitForOutput("Hauptfenster angezeigt", kStartTimeoutMs),
                 qPrintable(again.output()));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         again.output();
                         return pastLeft() < written;
                     },
                     kStartTimeoutMs),
                 qPrintable(again.output()));
        QElapsedTimer exitClock;
        exitClock.start();
        QCOMPARE(again.terminate(30000), 0);
        const qint64 exitMs = exitClock.elapsed();
        const qint64 left = pastLeft();
        qInfo("exit %lld ms after SIGTERM, %lld of %lld past broadcasts left", exitMs, left,
              written);
        QVERIFY2(exitMs <= kExitBoundMs, qPrintable(again.output()));
        QVERIFY(left > 0);
        QVERIFY(PastGuide::intact(db));
        QCOMPARE(PastGuide::orphans(db), 0);
    }

private:
    LiveStation m_live;
};

QL_TEST_MAIN(TestPurgeEnd)
#include "tst_purgeend.moc"
