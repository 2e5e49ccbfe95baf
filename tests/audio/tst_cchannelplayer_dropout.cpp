#include "cchannelplayer.h"
#include "channel.h"
#include "database.h"
#include "testenv.h"
#include "tst_cstreamplayer_support.h"

#include <chrono>

using namespace LivePlayTest;

namespace
{
// From the server sending again to the sound at the sink, at most.
constexpr int kSoundBackMs = 2000;
// From the server's silence to the player saying that it buffers, at most: the reader runs dry
// once the sound it had buffered (3 s) has played.
constexpr int kRunDryToldMs = 4500;

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A sink that notes when sound reaches it (steady clock).
class TimedSink : public cOutputDevice
{
public:
    void Init(const PcmFormat*) override { m_open = true; }
    bool IsOpen() override { return m_open; }
    void DeInit() override { m_open = false; }
    void Write(quint32, qint64, qint64, quint32, const uchar*, quint32 length) override
    {
        if (length == 0)
            return;
        QMutexLocker locker(&m_lock);
        m_writes.append(steadyMs());
    }
    // The first Write at or after ms; -1 when none came yet.
    qint64 firstWriteFrom(qint64 ms) const
    {
        QMutexLocker locker(&m_lock);
        for (qint64 time : m_writes)
            if (time >= ms)
                return time;
        return -1;
    }
    // The longest time without sound between from and to.
    qint64 longestGap(qint64 from, qint64 to) const
    {
        QMutexLocker locker(&m_lock);
        qint64 last = from;
        qint64 gap = 0;
        for (qint64 time : m_writes) {
            if (time < from || time > to)
                continue;
            gap = qMax(gap, time - last);
            last = time;
        }
        return qMax(gap, to - last);
    }

private:
    mutable QMutex m_lock;
    std::atomic<bool> m_open{false};
    QList<qint64> m_writes;
};
} // namespace

// A station whose server sends nothing for a while, twice, on a real connection: the own
// stream, the FFmpeg reader, the local ICY server.
class tst_cChannelPlayerDropOut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void everyDropOutHealsWithinTwoSecondsAndLeavesNoConnection_data();
    void everyDropOutHealsWithinTwoSecondsAndLeavesNoConnection();

private:
    // The catalogue keeps a channel with its streams: each test plays a fresh one.
    int m_lastChannelId = 530;
};

void tst_cChannelPlayerDropOut::initTestCase()
{
    QVERIFY(Database::instance()->isOpen());
    watchThreadWarnings();
}

void tst_cChannelPlayerDropOut::cleanup()
{
    LIVEPLAY_VERIFY_NO_THREAD_WARNINGS();
}

void tst_cChannelPlayerDropOut::everyDropOutHealsWithinTwoSecondsAndLeavesNoConnection_data()
{
    QTest::addColumn<int>("playsMs"); // before each drop-out
    QTest::addColumn<QList<int>>("dropOuts");
    QTest::addColumn<bool>("connectionKept");
    // Longer than a read of the own stream waits for data and than the connection made then
    // waits for the server's answer: the player connects once more meanwhile; the second
    // drop-out stalls the reader's own connection.
    QTest::newRow("36 s, twice") << 3000 << QList<int>{36000, 36000} << false;
    // The connection made after the own stream ended is answered.
    QTest::newRow("20 s") << 3000 << QList<int>{20000} << false;
    // Longer than the audio received ahead lasts, shorter than the player waits for data: the
    // connection stays and the reader buffers again, after the station has played steadily.
    QTest::newRow("8 s, connection kept") << 30000 << QList<int>{8000} << true;
    // The same a few seconds after the start, while a station sending too slowly would still
    // be buffering its whole time again.
    QTest::newRow("8 s, soon after the start") << 3000 << QList<int>{8000} << true;
}

// A channel of three streams on one server, which pauses and sends again, and a while later
// once more: each time the sound stops, is back within 2 s of the server sending, stays, and
// only the playing connection is left open at the server.
void tst_cChannelPlayerDropOut::everyDropOutHealsWithinTwoSecondsAndLeavesNoConnection()
{
    QFETCH(int, playsMs);
    QFETCH(QList<int>, dropOuts);
    QFETCH(bool, connectionKept);
    IcyServer server;
    QStringList urls;
    for (const QByteArray path : {"/a", "/b", "/c"}) {
        IcyServer::Route route = liveRoute(32 * 1024);
        route.metaInterval = 8192;
        route.metaBlocks = {IcyServer::streamTitle("Artist - Song")};
        server.setRoute(path, route);
        urls.append(server.url(QString::fromLatin1(path)));
    }
    const int channelId = ++m_lastChannelId;
    addChannel(channelId, urls);

    TimedSink sink;
    cChannelPlayer player;
    SignalLog log(&player);
    player.startThread();
    player.SetOutputDevice(&sink);
    player.PlayChannel(Database::instance()->getChannel(channelId));
    QTRY_VERIFY_WITH_TIMEOUT(log.has(PlayerStatus::FirstTick), 15000);
    const int requests = int(server.requests().size());

    for (int dropOut = 1; dropOut <= dropOuts.size(); ++dropOut) {
        QTest::qWait(playsMs);
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 1, 5000);
        const int length = dropOuts.at(dropOut - 1);
        const int buffered = log.count(PlayerStatus::Buffering);
        server.stallAll(length);
        const qint64 sendsAgain = steadyMs() + length;
        // It ran dry while the server was silent, and says so then.
        QTRY_VERIFY2_WITH_TIMEOUT(log.count(PlayerStatus::Buffering) > buffered,
                                  qPrintable(QStringLiteral("drop-out %1: no buffering within %2 "
                                                            "ms of the server's silence")
                                                 .arg(dropOut)
                                                 .arg(kRunDryToldMs)),
                                  kRunDryToldMs);
        QTRY_VERIFY_WITH_TIMEOUT(sink.firstWriteFrom(sendsAgain) >= 0, length + 30000);
        const qint64 back = sink.firstWriteFrom(sendsAgain);
        qInfo("drop-out %d: sound back %lld ms after the server sent again", dropOut,
              back - sendsAgain);
        QVERIFY2(back - sendsAgain <= kSoundBackMs,
                 qPrintable(QStringLiteral("drop-out %1: the sound came back %2 ms after the "
                                           "server sent again")
                                .arg(dropOut)
                                .arg(back - sendsAgain)));
        // The sound stays, and no connection but the playing one is left open.
        QTest::qWait(4000);
        const qint64 gap = sink.longestGap(back, steadyMs());
        QVERIFY2(gap < 1500, qPrintable(QStringLiteral("drop-out %1: %2 ms without sound after "
                                                       "it came back")
                                            .arg(dropOut)
                                            .arg(gap)));
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 1, 5000);
    }
    if (connectionKept)
        QCOMPARE(int(server.requests().size()), requests);
    player.Stop();
    QTRY_VERIFY(log.has(PlayerStatus::Closed));
    QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 5000);
}

QL_TEST_MAIN(tst_cChannelPlayerDropOut)
#include "tst_cchannelplayer_dropout.moc"
