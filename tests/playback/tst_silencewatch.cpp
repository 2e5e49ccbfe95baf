#include "silencewatch.h"

#include <QSignalSpy>
#include <QtTest>

class TestSilenceWatch : public QObject
{
    Q_OBJECT

private slots:
    // A live stream that stalls: ticks in step keep it heard; once they stop the listener is
    // told once, and sound is back only with ticks in step again.
    void aStallIsToldFromTheLastSound()
    {
        SilenceWatch watch;
        watch.setTimeout(1500);
        watch.setWatchStalls(true);
        QSignalSpy silent(&watch, &SilenceWatch::silent);
        watch.start();
        for (int second = 1; second <= 3; ++second) {
            QTest::qWait(400);
            QVERIFY(!watch.timeReported(second));
        }
        QCOMPARE(silent.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(silent.size(), 1, 5000);
        watch.setTold();
        QCOMPARE(silent.size(), 1);
        // The flushed tail of the closing stream, long after the last tick, is no sound.
        QTest::qWait(SilenceWatch::InStepMs + 200);
        QVERIFY(!watch.timeReported(4));
        QVERIFY(watch.isTold());
        // Sound back: the first tick after the gap waits for the next one in step.
        QTest::qWait(SilenceWatch::InStepMs + 200);
        QVERIFY(!watch.timeReported(5));
        QVERIFY(watch.timeReported(6));
        QVERIFY(!watch.isTold());
        QCOMPARE(silent.size(), 1);
    }

    // The flushed tail before the time-out does not put the silence off.
    void aLoneTickDoesNotPutTheStallOff()
    {
        SilenceWatch watch;
        watch.setTimeout(SilenceWatch::InStepMs + 1500);
        watch.setWatchStalls(true);
        QSignalSpy silent(&watch, &SilenceWatch::silent);
        watch.start();
        QVERIFY(!watch.timeReported(1));
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(SilenceWatch::InStepMs + 200);
        QVERIFY(!watch.timeReported(2));
        QTRY_COMPARE_WITH_TIMEOUT(silent.size(), 1, 5000);
        // Told as timed from the last tick in step, not from the lone one.
        QVERIFY2(clock.elapsed() < 2 * SilenceWatch::InStepMs + 1000,
                 qPrintable(QString::number(clock.elapsed())));
    }

    // Data filling the buffer puts off the notice until the first sound, not after it.
    void dataPutsOffOnlyTheFirstSound()
    {
        SilenceWatch watch;
        watch.setTimeout(1500);
        watch.setWatchStalls(true);
        QSignalSpy silent(&watch, &SilenceWatch::silent);
        watch.start();
        for (int i = 0; i < 4; ++i) {
            QTest::qWait(500);
            watch.dataCame();
        }
        QCOMPARE(silent.size(), 0);
        QVERIFY(!watch.timeReported(1));
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 4 && silent.isEmpty(); ++i) {
            QTest::qWait(500);
            watch.dataCame();
        }
        QTRY_COMPARE_WITH_TIMEOUT(silent.size(), 1, 3000);
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    }

    // The player plays on after it buffered: the sound is back at once, without waiting for a
    // tick in step, and the next tick counts, however long after the one before.
    void theEndOfABufferingIsTheSound()
    {
        SilenceWatch watch;
        watch.setTimeout(10000);
        watch.setWatchStalls(true);
        QSignalSpy silent(&watch, &SilenceWatch::silent);
        watch.start();
        QVERIFY(!watch.timeReported(1));
        QTest::qWait(SilenceWatch::InStepMs + 200);
        watch.setTold();
        watch.setTimeout(2000);
        QVERIFY(watch.soundResumed());
        QVERIFY(!watch.isTold());
        QVERIFY(watch.isTiming());
        // A stall is timed from the next tick on, not from the end of the buffering.
        QTest::qWait(1200);
        QVERIFY(!watch.timeReported(2));
        QTest::qWait(1200);
        QCOMPARE(silent.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(silent.size(), 1, 3000);
    }

    // A source that never sounds: the first tick after the notice is the sound.
    void theFirstSoundEndsTheWait()
    {
        SilenceWatch watch;
        watch.setTimeout(300);
        QSignalSpy silent(&watch, &SilenceWatch::silent);
        watch.start();
        QTRY_COMPARE_WITH_TIMEOUT(silent.size(), 1, 3000);
        watch.setTold();
        QTest::qWait(SilenceWatch::InStepMs + 200);
        QVERIFY(watch.timeReported(1));
        QVERIFY(!watch.isTold());
        QVERIFY(!watch.isTiming());
    }
};

QTEST_GUILESS_MAIN(TestSilenceWatch)
#include "tst_silencewatch.moc"
