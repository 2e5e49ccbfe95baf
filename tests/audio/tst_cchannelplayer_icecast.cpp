#include "cchannelplayer.h"
#include "channel.h"
#include "database.h"
#include "icecast.h"
#include "testenv.h"
#include "tst_cstreamplayer_support.h"

using namespace LivePlayTest;

// A channel whose stream a real third-party server (Debian's icecast2, fed by ezstream) serves:
// it plays and reports the titles the source client sets.
class tst_cChannelPlayerIcecast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void playsIcecastChannel();

private:
    QTemporaryDir m_dir;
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

QL_TEST_MAIN(tst_cChannelPlayerIcecast)
#include "tst_cchannelplayer_icecast.moc"
