#include "apppaths.h"
#include "cchannelplayer.h"
#include "channel.h"
#include "clamemp3.h"
#include "database.h"
#include "mp3fixtureprobe.h"
#include "testenv.h"
#include "tst_cstreamplayer_support.h"

using namespace LivePlayTest;

// A recording sink on a playing channel: it stays on the same stream through reconnects and
// ends with one MP3 file and a recording_time row.
class tst_cChannelPlayerRecording : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void recordingGoesOnAcrossReconnect();

private:
    QTemporaryDir m_dir;
};

void tst_cChannelPlayerRecording::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(Database::instance()->isOpen());
    // The MP3 recorder loads the built encoder library from the program folder.
    QVERIFY(QFile::copy(Mp3Fixture::libraryPath(),
                        AppPaths::programFolder() + cLameMP3::libraryFileName()));
    watchThreadWarnings();
}

void tst_cChannelPlayerRecording::cleanup()
{
    LIVEPLAY_VERIFY_NO_THREAD_WARNINGS();
}

void tst_cChannelPlayerRecording::recordingGoesOnAcrossReconnect()
{
    IcyServer server;
    IcyServer::Route route = liveRoute(16000);
    route.closeAfter = 3 * 16000; // three seconds of audio in two
    server.setRoute("/rec", route);
    server.setRoute("/other", liveRoute());
    addChannel(520, {server.url("/rec"), server.url("/other")});

    cChannelPlayer player;
    SignalLog log(&player);
    player.startThread();
    player.PlayChannel(Database::instance()->getChannel(520));
    QTRY_VERIFY_WITH_TIMEOUT(log.has(0), 5000);
    const QString path = m_dir.filePath("recording.mp3");
    auto* recorder = new cLameMP3(path);
    QCOMPARE(recorder->LoadEncoder(128, false, false, 0), 1);
    player.StartRecording(recorder);
    QTRY_VERIFY(log.has(7));
    QVERIFY(player.IsRecording());
    // The stream ends and is opened again (the same one, while recording), audio flows.
    QTRY_VERIFY_WITH_TIMEOUT(log.hasInOrder({7, 11, 10}), 10000);
    const QByteArrayList whileRecording = requestedTargets(server);
    player.StopRecording();
    QTRY_VERIFY(log.has(8));
    QVERIFY(!player.IsRecording());
    player.Stop();
    QTRY_VERIFY(log.has(2));

    QVERIFY(log.hasInOrder({0, 7, 11, 8}));
    QVERIFY(whileRecording.size() >= 2);
    QCOMPARE(whileRecording.count("/rec"), whileRecording.size());
    QCOMPARE(Fixture::count("recording_time", "stream_id = ?", {5200}), 1);
    const Mp3Probe probe = Mp3Probe::probe(path);
    QVERIFY2(probe.ok, qPrintable(probe.error));
    QCOMPARE(probe.format, QStringLiteral("mp3"));
    QCOMPARE(probe.decodeErrors, 0);
    // All of the first connection and at least a second of the next one, in one file.
    const double seconds = double(probe.decodedFrames) / probe.sampleRate;
    QVERIFY2(seconds > 3.5 && seconds < 8, qPrintable(QString::number(seconds)));
}

QL_TEST_MAIN(tst_cChannelPlayerRecording)
#include "tst_cchannelplayer_recording.moc"
