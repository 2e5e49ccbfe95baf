#include "avfixture.h"
#include "cchannelplayer.h"
#include "channel.h"
#include "database.h"
#include "icecast.h"
#include "testenv.h"
#include "tst_cstreamplayer_support.h"

#include <QElapsedTimer>

#include <memory>

using namespace LivePlayTest;

namespace
{

// Notes how long after start() the first buffer arrived.
class FirstBufferSink : public cOutputDevice
{
public:
    void start() { m_clock.start(); }
    void Init(const PcmFormat*) override { m_open = true; }
    bool IsOpen() override { return m_open; }
    void Write(quint32, qint64, qint64, quint32, const uchar*, quint32) override
    {
        qint64 none = -1;
        m_firstMs.compare_exchange_strong(none, m_clock.elapsed());
    }
    void DeInit() override { m_open = false; }
    qint64 firstMs() const { return m_firstMs; }

private:
    QElapsedTimer m_clock;
    std::atomic<bool> m_open{false};
    std::atomic<qint64> m_firstMs{-1};
};

} // namespace

// A channel whose stream a real third-party server (Debian's icecast2, fed by ezstream) serves:
// it plays and reports the titles the source client sets.
class tst_cChannelPlayerIcecast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void playsIcecastChannel();
    void firstBufferSoonAfterJoining_data();
    void firstBufferSoonAfterJoining();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<IcecastServer> m_live; // MP3, AAC and Ogg mounts, running for a while
};

void tst_cChannelPlayerIcecast::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(Database::instance()->isOpen());
    watchThreadWarnings();
}

void tst_cChannelPlayerIcecast::cleanup()
{
    LIVEPLAY_VERIFY_NO_THREAD_WARNINGS();
}

void tst_cChannelPlayerIcecast::playsIcecastChannel()
{
    IcecastServer icecast;
    if (!icecast.available())
        QSKIP(qPrintable(icecast.unavailableReason()));
    const QString first = m_dir.filePath("Morning Tune.mp3");
    const QString second = m_dir.filePath("Evening Tune.mp3");
    for (const QString& path : {first, second}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(toneMp3(2.0));
    }
    QVERIFY2(icecast.start({first, second}), qPrintable(icecast.errorString()));
    addChannel(530, {icecast.streamUrl()});

    cChannelPlayer player;
    SignalLog log(&player);
    player.startThread();
    player.PlayChannel(Database::instance()->getChannel(530));
    QTRY_VERIFY_WITH_TIMEOUT(log.hasInOrder({6, 0, 1, 10}), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(
        log.titles().contains("Morning Tune") || log.titles().contains("Evening Tune"), 20000);
    QVERIFY(log.titles().contains(IcecastServer::streamName()));
    player.Stop();
    QTRY_VERIFY(log.has(2));
}

void tst_cChannelPlayerIcecast::firstBufferSoonAfterJoining_data()
{
    QTest::addColumn<QString>("mount");
    QTest::newRow("mp3") << IcecastServer::mountPoint();
    QTest::newRow("aac") << "/test.aac";
    QTest::newRow("ogg") << "/test.ogg";
}

void tst_cChannelPlayerIcecast::firstBufferSoonAfterJoining()
{
    // Every listener joins a running stream mid-frame and gets the server's start-up burst
    // (64 KiB, about 4 s at 128 kbit/s) at once, the rest at the stream's pace. The format is
    // known from the answer's type, so the pre-roll is filled from the burst: the first buffer
    // comes in well under a second where probing the stream took more than the burst (4 s and
    // more, set by the stream's pace); the bound sits just under that to leave room for loaded
    // machines.
    QFETCH(QString, mount);
    if (!m_live) {
        auto icecast = std::make_unique<IcecastServer>();
        if (!icecast->available())
            QSKIP(qPrintable(icecast->unavailableReason()));
        const QString path = m_dir.filePath("Long Tune.mp3");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(toneMp3(20.0));
        file.close();
        QVERIFY2(icecast->start({path}), qPrintable(icecast->errorString()));
        const QByteArray aac = AvFixture::tone("aac", 30.0);
        const QByteArray ogg = AvFixture::tone("ogg", 30.0);
        QVERIFY2(!aac.isEmpty() && !ogg.isEmpty(), qPrintable(AvFixture::errorString()));
        QVERIFY2(icecast->addSource("/test.aac", "audio/aac", aac, 16000),
                 qPrintable(icecast->errorString()));
        QVERIFY2(icecast->addSource("/test.ogg", "application/ogg", ogg, int(ogg.size() / 30)),
                 qPrintable(icecast->errorString()));
        // The bursts fill up: two seconds of each stream at least (Ogg pages make the server's
        // burst vary), at most what the server keeps.
        const QList<QPair<QString, qint64>> paces{{IcecastServer::mountPoint(), file.size() / 20},
                                                  {"/test.aac", 16000},
                                                  {"/test.ogg", ogg.size() / 30}};
        for (const auto& [fed, pace] : paces)
            QVERIFY2(icecast->waitForBurst(fed, int(qMin<qint64>(60000, 2 * pace))),
                     qPrintable(icecast->errorString()));
        m_live = std::move(icecast);
    }
    const int channelId = 540 + QTest::currentDataTag()[0];
    addChannel(channelId, {m_live->url(mount)});

    cChannelPlayer player;
    FirstBufferSink sink;
    player.startThread();
    player.SetOutputDevice(&sink);
    cChannel* channel = Database::instance()->getChannel(channelId);
    sink.start();
    player.PlayChannel(channel);
    QTRY_VERIFY_WITH_TIMEOUT(sink.firstMs() >= 0, 15000);
    const qint64 firstBuffer = sink.firstMs();
    qInfo("%s: first buffer %lld ms after the play request", qPrintable(mount),
          qint64(firstBuffer));
    QVERIFY2(firstBuffer < 3800, qPrintable(QString::number(firstBuffer)));
    player.Stop();
    player.RemoveOutputDevice(&sink);
}

QL_TEST_MAIN(tst_cChannelPlayerIcecast)
#include "tst_cchannelplayer_icecast.moc"
