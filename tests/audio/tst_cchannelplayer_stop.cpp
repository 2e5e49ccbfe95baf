#include "cchannelplayer.h"
#include "cchannelplayerowner.h"
#include "database.h"
#include "playerstatus.h"
#include "testenv.h"
#include "tst_cstreamplayer_support.h"

#include <QElapsedTimer>
#include <QPointer>

using namespace LivePlayTest;

namespace
{

// A server that answers after 400 ms and then sends far too slowly for the reader's first read
// (which waits up to 30 s for 32000 bytes): a stop lands in the stream's wait for the answer or
// in the reader's open, whose time-out is 60 s.
IcyServer::Route slowRoute()
{
    IcyServer::Route route = liveRoute(0);
    route.answerDelayMs = 400;
    route.bytesPerSecond = 2000;
    return route;
}

// Far inside the open's time-out, yet loose enough for a slow machine.
constexpr int kStopBoundMs = 5000;

} // namespace

// Stopping a channel player while its http station is still connecting.
class tst_cChannelPlayerStop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void stopWhileConnecting_data();
    void stopWhileConnecting();
};

void tst_cChannelPlayerStop::initTestCase()
{
    QVERIFY(Database::instance()->isOpen());
    watchThreadWarnings();
}

void tst_cChannelPlayerStop::cleanup()
{
    LIVEPLAY_VERIFY_NO_THREAD_WARNINGS();
}

void tst_cChannelPlayerStop::stopWhileConnecting_data()
{
    QTest::addColumn<int>("stopAfterMs");
    QTest::addColumn<bool>("disposed"); // else the owner deletes the player at once
    for (int ms : {0, 50, 100, 300, 600})
        QTest::addRow("owner deletes, stop after %d ms", ms) << ms << false;
    QTest::newRow("disposed, stop after 100 ms") << 100 << true;
    QTest::newRow("disposed, stop after 600 ms") << 600 << true;
}

void tst_cChannelPlayerStop::stopWhileConnecting()
{
    QFETCH(int, stopAfterMs);
    QFETCH(bool, disposed);
    IcyServer server;
    server.setRoute("/slow", slowRoute());
    DeletingPlayerHost host;
    auto* player = new cChannelPlayer(disposed, &host);
    const QPointer<cChannelPlayer> guard(player);
    SignalLog log(player);
    player->startThread();
    player->PlayUrl(server.url("/slow"));
    if (stopAfterMs > 0)
        QTest::qWait(stopAfterMs); // the stop comes at this point of the connection

    QElapsedTimer clock;
    clock.start();
    player->Stop();
    const qint64 stopCallMs = clock.elapsed();
    if (disposed)
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 2 * kStopBoundMs);
    else
        delete player;
    const qint64 endedMs = clock.elapsed();
    qInfo("stop %d ms after the request: Stop() returned after %lld ms, thread ended after %lld ms",
          stopAfterMs, stopCallMs, endedMs);
    QVERIFY2(endedMs < kStopBoundMs, qPrintable(QString::number(endedMs)));
    QVERIFY(guard.isNull());

    // The own stream and its connection are gone with the player.
    QTRY_COMPARE(server.openConnections(), 0);
    QVERIFY(server.requests().size() <= 1); // no playlist download after the stop
    QVERIFY(!log.has(PlayerStatus::Failed));
    if (disposed)
        QCOMPARE(log.statuses().last(), PlayerStatus::Closed);
}

QL_TEST_MAIN(tst_cChannelPlayerStop)
#include "tst_cchannelplayer_stop.moc"
