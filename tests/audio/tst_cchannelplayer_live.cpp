#include "cchannelplayer.h"
#include "channel.h"
#include "cwavoutput.h"
#include "database.h"
#include "testenv.h"
#include "tst_cstreamplayer_support.h"

using namespace LivePlayTest;

// Channels over HTTP from the local ICY server: the own stream, the FFmpeg reader and the
// loudspeaker sink on the null device; the walk through a channel's streams.
class tst_cChannelPlayerLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void playsIcyChannelToNullDevice();
    void reconnectWalksTheStreams();
    void timeGoesOnAcrossReconnects();
};

void tst_cChannelPlayerLive::initTestCase()
{
    QVERIFY(Database::instance()->isOpen());
    watchThreadWarnings();
}

void tst_cChannelPlayerLive::init()
{
    Fixture::clear({"listen_time", "recording_time"});
}

void tst_cChannelPlayerLive::cleanup()
{
    LIVEPLAY_VERIFY_NO_THREAD_WARNINGS();
}

void tst_cChannelPlayerLive::playsIcyChannelToNullDevice()
{
    IcyServer server;
    IcyServer::Route route = liveRoute();
    route.name = "Live One";
    route.metaInterval = 8192;
    route.metaBlocks = {IcyServer::streamTitle("Artist A - Song One"),
                        IcyServer::streamTitle("Artist B - Song Two")};
    server.setRoute("/live", route);
    server.setRoute("/other", liveRoute());
    addChannel(500, {server.url("/live"), server.url("/other")});

    cWavOutput speaker;
    std::atomic<int> levels{0};
    connect(
        &speaker, &cOutputDevice::SpectrumChanged, this, [&levels] { ++levels; },
        Qt::DirectConnection);
    cChannelPlayer player;
    SignalLog log(&player);
    player.startThread();
    player.SetOutputDevice(&speaker);
    player.PlayChannel(Database::instance()->getChannel(500));
    QTRY_VERIFY_WITH_TIMEOUT(log.hasInOrder({6, 0, 1, 10}), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(log.titles().contains("Artist A - Song One") &&
                                 log.titles().contains("Artist B - Song Two"),
                             10000);
    QVERIFY(log.titles().contains("Live One"));
    QVERIFY(log.bitrates().contains(128));
    QCOMPARE(player.getCodec(), QStringLiteral("mpeg1 layer 3 - MP3"));
    QVERIFY(player.IsRequestActive());
    QVERIFY(speaker.IsOpen());
    QVERIFY(levels > 0); // the loudspeaker got the audio
    QTest::qWait(1200);  // more than a second of listening

    // Stop: one end status, no reconnect, no further connection.
    const int requests = server.requests().size();
    player.Stop();
    QTRY_VERIFY(log.has(2));
    QTest::qWait(500); // nothing happens: no reconnect after the stop
    QCOMPARE(log.count(2), 1);
    QVERIFY(!log.has(11));
    QCOMPARE(player.reconnectCount(), 0);
    QCOMPARE(server.requests().size(), requests);
    QCOMPARE(requestedTargets(server), QByteArrayList{"/live"});
    QCOMPARE(Fixture::count("listen_time", "stream_id = ?", {5000}), 1);
}

void tst_cChannelPlayerLive::reconnectWalksTheStreams()
{
    IcyServer server;
    QStringList urls;
    for (int i = 0; i < 3; ++i) {
        IcyServer::Route route = liveRoute(0);
        route.closeAfter = 8000; // half a second
        const QByteArray path = "/s" + QByteArray::number(i);
        server.setRoute(path, route);
        urls.append(server.url(QString::fromLatin1(path)));
    }
    addChannel(510, urls);

    // Listening time runs on the player clock, moved by hand: the first stream is listened to
    // for two seconds (from its first buffering), the others for no time at all.
    MovableClock clock;
    cChannelPlayer player;
    SignalLog log(&player);
    std::atomic<bool> advanced{false};
    connect(
        &player, &cChannelPlayer::StatusChanged, this,
        [&](int status) {
            if (status == PlayerStatus::Buffering && !advanced.exchange(true))
                clock.advance(2000);
        },
        Qt::DirectConnection);
    player.startThread();
    player.PlayChannel(Database::instance()->getChannel(510));
    QTRY_VERIFY_WITH_TIMEOUT(server.requests().size() >= 4, 20000);
    QTRY_COMPARE(log.count(0), 4);
    const QList<PlayerStatus::Status> beforeStop = log.statuses();
    player.Stop();
    QTRY_VERIFY(log.has(2));
    QTest::qWait(300); // nothing happens: no request after the stop

    QCOMPARE(requestedTargets(server), (QByteArrayList{"/s0", "/s1", "/s2", "/s0"}));
    QCOMPARE(beforeStop.count(PlayerStatus::Reconnect), 3);
    QVERIFY(!beforeStop.contains(PlayerStatus::Closed));
    QCOMPARE(log.count(2), 1);
    QCOMPARE(player.reconnectCount(), 3);
    // A listening period ends with each stream; periods under a second leave no row.
    QCOMPARE(Fixture::column("select stream_id from listen_time"), QVariantList{5100});
}

// Each connection ends after three seconds of sound: the channel's time goes on from where the
// last stream left it, and never falls back.
void tst_cChannelPlayerLive::timeGoesOnAcrossReconnects()
{
    IcyServer server;
    IcyServer::Route route = liveRoute();
    route.closeAfter = 48000;
    server.setRoute("/short", route);
    addChannel(520, {server.url("/short")});
    cChannelPlayer player;
    SignalLog log(&player);
    player.startThread();
    player.PlayChannel(Database::instance()->getChannel(520));
    QTRY_VERIFY_WITH_TIMEOUT(
        log.count(11) >= 2 && !log.times().isEmpty() && log.times().last() >= 7, 20000);
    player.Stop();
    QTRY_VERIFY(log.has(2));
    const QList<int> times = log.times();
    for (int i = 1; i < times.size(); ++i)
        QVERIFY2(times[i] >= times[i - 1],
                 qPrintable(QString("%1 after %2 at %3").arg(times[i]).arg(times[i - 1]).arg(i)));
}

QL_TEST_MAIN(tst_cChannelPlayerLive)
#include "tst_cchannelplayer_live.moc"
