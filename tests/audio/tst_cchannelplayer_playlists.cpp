#include "cchannelplayer.h"
#include "channel.h"
#include "database.h"
#include "testenv.h"
#include "tst_cstreamplayer_support.h"

using namespace LivePlayTest;

// Channels whose stream address names a playlist, served by the local server: the playlist is
// fetched, parsed and its entry played.
class tst_cChannelPlayerPlaylists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void playsPlaylistEntry_data();
    void playsPlaylistEntry();
    void missingPlaylistGivesStatus4();
    void deadChannelPausesBetweenRounds();
    void answerThatIsNoPlaylistConnectsNoFurther_data();
    void answerThatIsNoPlaylistConnectsNoFurther();
    void nestedPlaylistBehindDeadEntriesPlays();
    void pausesGrowUntilTheListenerEndsThem_data();
    void pausesGrowUntilTheListenerEndsThem();
};

void tst_cChannelPlayerPlaylists::initTestCase()
{
    QVERIFY(Database::instance()->isOpen());
    watchThreadWarnings();
}

void tst_cChannelPlayerPlaylists::cleanup()
{
    LIVEPLAY_VERIFY_NO_THREAD_WARNINGS();
}

void tst_cChannelPlayerPlaylists::playsPlaylistEntry_data()
{
    // %1 stands for the server's address.
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("entry"); // the request that plays

    QTest::newRow("pls, '=' in the query")
        << "[playlist]\nNumberOfEntries=1\nFile1=%1/live?a=b=c\nTitle1=Live\nLength1=-1\n"
        << QByteArray("audio/x-scpls") << QByteArray("/live?a=b=c");
    QTest::newRow("asx on one line")
        << "<ASX VERSION=\"3.0\"><ENTRY><REF HREF=\"%1/live?id=asx\"/></ENTRY></ASX>"
        << QByteArray("video/x-ms-asf") << QByteArray("/live?id=asx");
    QTest::newRow("asf reference") << "[Reference]\r\nRef1=%1/live?id=asf\r\n"
                                   << QByteArray("video/x-ms-asf") << QByteArray("/live?id=asf");
    QTest::newRow("plain list with comments")
        << "#EXTM3U\n# the live stream\n%1/live?id=plain\n"
        << QByteArray("audio/x-mpegurl") << QByteArray("/live?id=plain");
    QTest::newRow("first entry dead")
        << "[playlist]\nFile1=http://127.0.0.1:1/dead\nFile2=%1/live?id=second\n"
        << QByteArray("audio/x-scpls") << QByteArray("/live?id=second");
}

void tst_cChannelPlayerPlaylists::playsPlaylistEntry()
{
    QFETCH(QString, body);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, entry);
    static int id = 600;
    ++id;
    IcyServer server;
    server.setRoute("/live", liveRoute());
    server.setRoute("/list", textRoute(body.arg(server.url(QString())).toUtf8(), type));
    addChannel(id, {server.url("/list")});

    cChannelPlayer player;
    SignalLog log(&player);
    player.startThread();
    player.PlayChannel(Database::instance()->getChannel(id));
    QTRY_VERIFY_WITH_TIMEOUT(log.hasInOrder({6, 0, 1, 10}), 10000);
    QVERIFY(requestedTargets(server).contains(entry));
    QVERIFY(!log.has(3) && !log.has(4) && !log.has(11));
    QVERIFY(player.IsRequestActive());
    player.Stop();
    QTRY_VERIFY(log.has(2));
}

void tst_cChannelPlayerPlaylists::missingPlaylistGivesStatus4()
{
    IcyServer server;
    cChannelPlayer player;
    SignalLog log(&player);
    player.startThread();
    player.PlayUrl(server.url("/missing.pls"));
    QTRY_VERIFY_WITH_TIMEOUT(log.has(4), 10000);
    QVERIFY(!log.has(0));
    QVERIFY(!player.IsRequestActive());
    // Tried as a stream (own stream, reader) and fetched as a playlist.
    QVERIFY(requestedTargets(server).count("/missing.pls") >= 3);
}

void tst_cChannelPlayerPlaylists::deadChannelPausesBetweenRounds()
{
    IcyServer server; // answers 404 to both
    addChannel(690, {server.url("/dead1"), server.url("/dead2")});
    cChannelPlayer player;
    SignalLog log(&player);
    player.startThread();
    player.PlayChannel(Database::instance()->getChannel(690));
    // Each stream fails in turn and is answered by a reconnect at once ...
    QTRY_COMPARE_WITH_TIMEOUT(log.count(11), 3, 10000);
    const QByteArrayList targets = requestedTargets(server);
    QCOMPARE(targets.count("/dead1") + targets.count("/dead2"), targets.size());
    QVERIFY(targets.contains("/dead1") && targets.contains("/dead2"));
    // ... but after a whole round without sound the next one waits.
    QTest::qWait(1500); // nothing happens: no request during the pause
    QCOMPARE(requestedTargets(server).size(), targets.size());
    QCOMPARE(player.reconnectCount(), 3);
    QVERIFY(!log.has(4));
    player.Stop();
}

void tst_cChannelPlayerPlaylists::answerThatIsNoPlaylistConnectsNoFurther_data()
{
    // %1 stands for the server's address.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("type");
    QByteArray page = "<!DOCTYPE html>\n<html><head><title>Radio</title></head>\n<body>\n";
    for (int i = 0; i < 300; ++i)
        page += "<p>Line " + QByteArray::number(i) + " <a href=\"%1/entry\">%1/entry</a></p>\n";
    QTest::newRow("web page of 300 lines") << page + "%1/entry\n</body></html>\n"
                                           << QByteArray("text/html");
    QByteArray binary;
    for (int i = 0; i < 4000; ++i)
        binary += char((i * 7919) % 251);
    QTest::newRow("binary data") << binary + "\n%1/entry\n" + binary
                                 << QByteArray("application/octet-stream");
}

void tst_cChannelPlayerPlaylists::answerThatIsNoPlaylistConnectsNoFurther()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, type);
    static int id = 700;
    ++id;
    MovableClock clock; // the pause between rounds lasts until the clock is moved
    IcyServer server;
    server.setRoute("/entry", liveRoute());
    server.setRoute("/page", textRoute(body.replace("%1", server.url(QString()).toLatin1()), type));
    addChannel(id, {server.url("/page")});
    cChannelPlayer player;
    SignalLog log(&player);
    player.startThread();
    player.PlayChannel(Database::instance()->getChannel(id));
    // The answer is tried as a stream and fetched as a playlist that names nothing; the
    // reconnect round after that waits for the pause.
    QTRY_COMPARE_WITH_TIMEOUT(log.count(11), 2, 10000);
    QTest::qWait(1000); // nothing happens: no request during the pause
    const QByteArrayList targets = requestedTargets(server);
    QVERIFY2(!targets.contains("/entry"), targets.join(' '));
    QVERIFY2(targets.size() <= 8, targets.join(' '));
    QCOMPARE(log.count(11), 2);
    player.Stop();
}

void tst_cChannelPlayerPlaylists::nestedPlaylistBehindDeadEntriesPlays()
{
    IcyServer server;
    const QString base = server.url(QString());
    server.setRoute("/live", liveRoute());
    server.setRoute("/page", textRoute("<html><body>no radio here</body></html>", "text/html"));
    server.setRoute("/inner.pls",
                    textRoute(QString("[playlist]\nFile1=%1/live?id=inner\n").arg(base).toUtf8(),
                              "audio/x-scpls"));
    server.setRoute("/outer.pls", textRoute(QString("[playlist]\nFile1=http://127.0.0.1:1/dead\n"
                                                    "File2=%1/page\nFile3=%1/inner.pls\n")
                                                .arg(base)
                                                .toUtf8(),
                                            "audio/x-scpls"));
    cChannelPlayer player;
    SignalLog log(&player);
    player.startThread();
    player.PlayUrl(server.url("/outer.pls"));
    QTRY_VERIFY_WITH_TIMEOUT(log.has(10), 15000);
    QVERIFY(requestedTargets(server).contains("/live?id=inner"));
    QVERIFY(!log.has(3) && !log.has(4));
    player.Stop();
    QTRY_VERIFY(log.has(2));
}

void tst_cChannelPlayerPlaylists::pausesGrowUntilTheListenerEndsThem_data()
{
    QTest::addColumn<bool>("stop"); // else another channel is chosen
    QTest::newRow("stop") << true;
    QTest::newRow("another channel") << false;
}

// A nested playlist of dead entries: every round fails without sound. The pause between rounds
// is short at first and then doubles up to a minute; a stop or another channel ends it at once.
void tst_cChannelPlayerPlaylists::pausesGrowUntilTheListenerEndsThem()
{
    QFETCH(bool, stop);
    static int id = 720;
    id += 2;
    MovableClock clock;
    IcyServer server;
    const QString base = server.url(QString());
    QString outer = "[playlist]\n";
    for (int i = 1; i <= 2; ++i) {
        outer += QString("File%1=%2/inner%1.pls\n").arg(i).arg(base);
        server.setRoute("/inner" + QByteArray::number(i) + ".pls",
                        textRoute(QString("[playlist]\nFile1=%1/dead%2a\nFile2=%1/dead%2b\n")
                                      .arg(base)
                                      .arg(i)
                                      .toUtf8(),
                                  "audio/x-scpls"));
    }
    server.setRoute("/outer.pls", textRoute(outer.toUtf8(), "audio/x-scpls"));
    server.setRoute("/live", liveRoute());
    addChannel(id, {server.url("/outer.pls")});
    addChannel(id + 1, {server.url("/live")});

    cChannelPlayer player;
    SignalLog log(&player);
    player.startThread();
    player.PlayChannel(Database::instance()->getChannel(id));
    // The first failure is answered at once, the next one waits.
    QTRY_COMPARE_WITH_TIMEOUT(log.count(11), 2, 15000);
    for (const int pause : {5000, 5000, 5000, 10000, 20000, 40000, 60000, 60000}) {
        const int rounds = log.count(11);
        const int requests = int(server.requests().size());
        clock.advance(pause - 1000);
        QTest::qWait(400); // nothing happens: the pause lasts
        QCOMPARE(server.requests().size(), requests);
        clock.advance(1000);
        QTRY_COMPARE_WITH_TIMEOUT(log.count(11), rounds + 1, 15000);
        QVERIFY(server.requests().size() > requests);
    }

    const int requests = int(server.requests().size());
    if (stop) {
        player.Stop();
    } else {
        player.PlayChannel(Database::instance()->getChannel(id + 1));
        QTRY_VERIFY_WITH_TIMEOUT(log.has(10), 15000); // at once, with the clock standing
    }
    clock.advance(120000);
    QTest::qWait(500); // nothing happens: no further round
    const QByteArrayList targets = requestedTargets(server).mid(requests);
    QVERIFY2(!targets.contains("/outer.pls"), targets.join(' '));
    if (stop)
        QVERIFY(targets.isEmpty());
    player.Stop();
}

QL_TEST_MAIN(tst_cChannelPlayerPlaylists)
#include "tst_cchannelplayer_playlists.moc"
