#include "backgroundrun.h"

#include "testenv.h"

#include <QAtomicInt>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

class TestBackgroundRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The work runs on a thread of its own while the caller's events go on; its result comes
    // back on the caller's thread, later.
    void workRunsAwayAndAnswersLater()
    {
        QObject context;
        QThread* workThread = nullptr;
        QThread* doneThread = nullptr;
        QList<bool> results;
        QAtomicInt release(0);
        BackgroundRun::start(
            &context,
            [&] {
                workThread = QThread::currentThread();
                while (!release.loadAcquire())
                    QThread::yieldCurrentThread();
                return true;
            },
            [&](bool result) {
                doneThread = QThread::currentThread();
                results.append(result);
            });
        QVERIFY(results.isEmpty());
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] {
            if (++ticks == 3)
                release.storeRelease(1);
        });
        ticker.start(10);
        QTRY_COMPARE_WITH_TIMEOUT(results, QList<bool>{true}, 10000);
        QVERIFY(ticks >= 3);
        QVERIFY(workThread && workThread != QThread::currentThread());
        QCOMPARE(doneThread, QThread::currentThread());
    }

    // A context gone before the work ended hears nothing; what the work holds lives on.
    void goneContextHearsNothing()
    {
        auto context = std::make_unique<QObject>();
        auto held = std::make_shared<int>(7);
        std::weak_ptr<int> watch = held;
        QAtomicInt release(0);
        QAtomicInt seen(0);
        bool heard = false;
        BackgroundRun::start(
            context.get(),
            [held, &release, &seen] {
                while (!release.loadAcquire())
                    QThread::yieldCurrentThread();
                seen.storeRelease(*held);
                return false;
            },
            [&heard](bool) { heard = true; });
        held.reset();
        context.reset();
        release.storeRelease(1);
        QTRY_COMPARE_WITH_TIMEOUT(seen.loadAcquire(), 7, 10000);
        // The thread goes once it has finished, and with it what the work held.
        QTRY_VERIFY_WITH_TIMEOUT(watch.expired(), 10000);
        QVERIFY(!heard);
    }
};

QL_TEST_MAIN(TestBackgroundRun)
#include "tst_backgroundrun.moc"
