// The start-up splash: its layout, its timings and its one closing notice.

#include "playerfixture.h"

#include "label.h"
#include "player.h"
#include "playerprogram.h"
#include "playerview.h"
#include "progress.h"
#include "skinatlas.h"
#include "splash.h"
#include "testenv.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTimeLine>
#include <QtTest>

#include <memory>

// Checks the splash mostly without waiting, by passing timeInterval() a fraction of the current
// duration and reading the elapsed time, the bar and the close label. Each test makes its own
// splash with makeSplash(). Running out emits splash_closed once but leaves the splash on screen
// until closeOnceShown() finds its window shown, while a click on the close label ends it without
// one. The last test joins splash and window by their signals and leaves the window marked as
// closed.
class TestPlayerSplash : public QObject
{
    Q_OBJECT

    std::unique_ptr<PlayerProgram> m_program;
    // Becomes null when the splash deletes itself on closing, which is how the tests see that it
    // has gone.
    QPointer<Splash> m_splash;

    Splash* makeSplash()
    {
        m_splash = new Splash(Player::instance()->GetName());
        // Also starts the time line. It advances in the event loop, so a test that does not run
        // one sees just the steps it makes itself.
        m_splash->setup();
        return m_splash;
    }

private slots:
    void initTestCase()
    {
        PlayerFixture::prepare();
        m_program = std::make_unique<PlayerProgram>();
        PlayerFixture::buildPanels(Player::instance());
    }

    // Removes a splash that a test left open; after one that closed itself the pointer is null and
    // the delete does nothing.
    void cleanup() { delete m_splash.data(); }

    void setupLaysOutAndStarts()
    {
        Splash* splash = makeSplash();
        const SkinAtlas* atlas = SkinAtlas::instance();
        QCOMPARE(splash->size(), QSize(atlas->width(216), atlas->height(216)));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(splash->geometry().center(), available.center());
        QVERIFY(splash->isVisible());
        QVERIFY(splash->windowFlags() & Qt::SplashScreen);
        QVERIFY(splash->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(splash->duration(), Splash::kStartDurationMs);
        QCOMPARE(splash->timeLine()->duration(), Splash::kStartDurationMs);
        QCOMPARE(splash->timeLine()->updateInterval(), Splash::kStartUpdateMs);
        QCOMPARE(splash->timeLine()->state(), QTimeLine::Running);
        QCOMPARE(splash->progressBar()->pos(), QPoint(220, 99));
        QCOMPARE(splash->progressBar()->maximum(), Splash::kStartDurationMs);
        QVERIFY(!splash->closeLabel()->isVisible());
        // The label is hidden at first but already placed, and must lie within the splash.
        QVERIFY(splash->rect().contains(splash->closeLabel()->geometry()));
        const int shift = Player::instance()
                              ->playerView()
                              ->getSkinValue(QStringLiteral("SplashScreen-InfoLabelPlusLeft"))
                              .toInt();
        // Built from two corner points, so the skin's shift moves the left edge alone and the
        // right edge stays at 473. A shift of 0 gives a width of 473 - 219 + 1 = 255, a shift of
        // 10 gives 265.
        QCOMPARE(splash->infoLabel()->geometry(), QRect(QPoint(219 - shift, 76), QPoint(473, 87)));
    }

    // The rows sit on both sides of the limits: 1 and 54 are taken as given, while 0, a negative
    // number and 55 fall back to 30.
    void extendingSetsTheRemainingTime_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("extra");
        QTest::newRow("zero counts as 30") << 0 << 30;
        QTest::newRow("negative counts as 30") << -4 << 30;
        QTest::newRow("55 counts as 30") << 55 << 30;
        QTest::newRow("54") << 54 << 54;
        QTest::newRow("1") << 1 << 1;
    }
    void extendingSetsTheRemainingTime()
    {
        QFETCH(int, seconds);
        QFETCH(int, extra);
        Splash* splash = makeSplash();
        // Half of the 3000 ms start duration, hence 1500 elapsed.
        splash->timeInterval(0.5);
        QCOMPARE(splash->elapsed(), 1500);
        splash->onSetSplashTimer(seconds);
        // The seconds count from now, not from the start: 54 gives 54000 + 1500 = 55500 ms.
        QCOMPARE(splash->duration(), extra * 1000 + 1500);
        QCOMPARE(splash->timeLine()->duration(), extra * 1000 + 1500);
        QCOMPARE(splash->timeLine()->updateInterval(), Splash::kExtendedUpdateMs);
        QCOMPARE(splash->timeLine()->state(), QTimeLine::Running);
        // The time line goes on from the elapsed time instead of starting over; it is running, so
        // it may already be a little further.
        QVERIFY(splash->timeLine()->currentTime() >= 1500);
        QCOMPARE(splash->progressBar()->maximum(), extra * 1000 + 1500);
    }

    void closeLabelAfter25Seconds()
    {
        Splash* splash = makeSplash();
        // The default time never reaches it.
        splash->timeInterval(1.0);
        QCOMPARE(splash->elapsed(), 3000);
        QVERIFY(!splash->closeLabel()->isVisible());

        splash->onSetSplashTimer(54); // 57 s in all
        // The fraction times 57000 ms is 25000 ms, and at exactly 25 s the label is still hidden.
        // The next step, 100 ms later, must show it.
        splash->timeInterval(25000.0 / 57000.0);
        QVERIFY(!splash->closeLabel()->isVisible());
        splash->timeInterval(25100.0 / 57000.0);
        QVERIFY(splash->closeLabel()->isVisible());
        QCOMPARE(splash->progressBar()->value(), splash->elapsed());
    }

    void runsOutAndStaysUntilTheWindowShows()
    {
        Splash* splash = makeSplash();
        QSignalSpy closed(splash, &Splash::splash_closed);
        // Waits in real time here, with 5 s to spare for a slow machine.
        QVERIFY(closed.wait(Splash::kStartDurationMs + 5000));
        // Told once, and still on screen: the window is not there yet.
        QTest::qWait(200);
        // m_splash is tested first, because the plain pointer would dangle if the splash had
        // deleted itself.
        QVERIFY(m_splash && splash->isVisible());
        QCOMPARE(splash->progressBar()->value(), splash->duration());
        splash->timeFinished(); // a late end of the time line
        QCOMPARE(closed.count(), 1);

        // It goes once the window it waits for is on screen, not before.
        QWidget window;
        window.resize(200, 100);
        // Creates the native window without showing it: merely having a handle must not count as
        // being on screen.
        window.winId();
        splash->closeOnceShown(&window);
        QTest::qWait(100);
        QVERIFY(m_splash && splash->isVisible());
        window.show();
        QTRY_VERIFY(m_splash.isNull());
        QCOMPARE(closed.count(), 1);
    }

    void aShownWindowEndsTheSplashAtOnce()
    {
        Splash* splash = makeSplash();
        QWidget window;
        window.show();
        // The window is on screen before closeOnceShown() is called, so the splash cannot rely on
        // a later show event to end it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        splash->timeFinished();
        splash->closeOnceShown(&window);
        QTRY_VERIFY(m_splash.isNull());
    }

    void closeLabelEndsAtOnce()
    {
        Splash* splash = makeSplash();
        int closed = 0;
        connect(splash, &Splash::splash_closed, this, [&closed] { ++closed; });
        splash->onSetSplashTimer(54);
        // The duration is at least 54000 ms, so 0.9 of it is at least 48600 ms, well past the 25 s
        // at which the label appears.
        splash->timeInterval(0.9);
        QVERIFY(splash->closeLabel()->isVisible());
        QTest::mouseClick(splash->closeLabel(), Qt::LeftButton);
        QCOMPARE(closed, 1);
        splash->timeFinished(); // a late end of the time line
        QCOMPARE(closed, 1);
        // The signal comes within the click, but the deletion may need the event loop; the count
        // is read once more afterwards, as closing must not tell a second time.
        QTRY_VERIFY(m_splash.isNull());
        QCOMPARE(closed, 1);
    }

    void splashClosedReachesTheWindow()
    {
        Player* window = Player::instance();
        // Still false although earlier tests ended splashes, because none of those was connected
        // to the window.
        QVERIFY(!window->isSplashClosed());
        Splash* splash = makeSplash();
        connect(splash, &Splash::splash_closed, window, &Player::splash_closed);
        connect(window, &Player::setSplashTimer, splash, &Splash::onSetSplashTimer);
        emit window->setSplashTimer(10);
        // Proves the path from window to splash: 10 s are added to the time already elapsed. The
        // end of the splash then proves the way back.
        QCOMPARE(splash->duration(), 10000 + splash->elapsed());
        splash->timeFinished();
        QVERIFY(window->isSplashClosed());
    }
};

QL_TEST_WIDGETS_MAIN(TestPlayerSplash)
#include "tst_playersplash.moc"
