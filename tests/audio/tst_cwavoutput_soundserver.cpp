#include "cchannelplayer.h"
#include "channel.h"
#include "cwavoutput.h"
#include "database.h"
#include "sinkrecorder.h"
#include "soundserver.h"
#include "testenv.h"
#include "tst_cstreamplayer_support.h"

#include <QElapsedTimer>
#include <QStandardPaths>

using namespace LivePlayTest;

namespace
{
const char* const kSink = "quillmere_speaker_sink";

bool heard(double rms)
{
    return rms > 0.02;
}

// The loudspeaker's device is "default" at a PulseAudio server of the test's own while it lives.
class PulseDevice
{
public:
    explicit PulseDevice(const SoundServer& server)
        : m_device(qgetenv("QUILLMERE_AUDIO_DEVICE")), m_server(qgetenv("PULSE_SERVER"))
    {
        qputenv("QUILLMERE_AUDIO_DEVICE", "default");
        qputenv("PULSE_SERVER", server.address().toLocal8Bit());
    }
    ~PulseDevice()
    {
        qputenv("QUILLMERE_AUDIO_DEVICE", m_device);
        qputenv("PULSE_SERVER", m_server);
    }
    PulseDevice(const PulseDevice&) = delete;
    PulseDevice& operator=(const PulseDevice&) = delete;

private:
    QByteArray m_device;
    QByteArray m_server;
};

// The loudspeaker's notices of its device.
struct DeviceLog {
    std::atomic<int> lost{0};
    std::atomic<int> restored{0};

    explicit DeviceLog(cWavOutput* speaker)
    {
        QObject::connect(
            speaker, &cWavOutput::DeviceLost, speaker, [this] { ++lost; }, Qt::DirectConnection);
        QObject::connect(
            speaker, &cWavOutput::DeviceRestored, speaker, [this] { ++restored; },
            Qt::DirectConnection);
    }
};
} // namespace

// The loudspeaker and the channel player at a PulseAudio server of the test's own: what they do
// while the listener pauses and while the server goes away and comes back.
class tst_cWavOutputSoundServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
            QSKIP("PulseAudio is not installed (scripts/install-deps)");
        QVERIFY(Database::instance()->isOpen());
        watchThreadWarnings();
        m_server = std::make_unique<SoundServer>(m_root.path(), kSink);
        QVERIFY(m_server->start());
        m_clock.start();
    }
    void cleanupTestCase() { m_server.reset(); }
    void cleanup() { LIVEPLAY_VERIFY_NO_THREAD_WARNINGS(); }

    // A file paused for 8 s with a healthy server tells nothing and keeps its device: once
    // resumed it is heard again at once.
    void aPausedFileKeepsItsDevice()
    {
        const PulseDevice pulse(*m_server);
        const QString path = m_root.filePath("programme.mp3");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(toneMp3(30.0));
        file.close();

        cWavOutput speaker;
        speaker.setHoldWhileLost(true); // a file waits for a lost device
        DeviceLog device(&speaker);
        cChannelPlayer player;
        SignalLog log(&player);
        player.startThread();
        player.SetOutputDevice(&speaker);
        player.PlayLocalFile(path);
        QTRY_VERIFY_WITH_TIMEOUT(!log.times().isEmpty() && log.times().last() >= 3, 15000);
        player.Pause();
        QTest::qWait(8000);
        QCOMPARE(device.lost.load(), 0);

        SinkRecorder sink(m_server->environment(), kSink, m_clock);
        QVERIFY(sink.started());
        const qint64 resumedAt = m_clock.elapsed();
        player.Resume();
        while (sink.firstFrom(resumedAt, heard) < 0 && m_clock.elapsed() - resumedAt < 3000)
            sink.record(20);
        const qint64 heardAt = sink.firstFrom(resumedAt, heard);
        QVERIFY2(heardAt >= 0 && heardAt - resumedAt < 1000,
                 qPrintable(QString::number(heardAt - resumedAt)));
        QCOMPARE(device.lost.load(), 0);
        QCOMPARE(device.restored.load(), 0);
        player.Stop();
        QTRY_VERIFY(log.has(PlayerStatus::Closed));
    }

    // A station that plays on while the server is away (2 s, four times) refills as the device
    // drops and takes its sound, but is not reconnected for that: no return is followed by a
    // reconnect, and the connection to the station stays.
    void aStationIsNotReconnectedForTheServersAbsence()
    {
        const PulseDevice pulse(*m_server);
        IcyServer station;
        station.setRoute("/live", liveRoute());
        addChannel(700, {station.url("/live")});
        cWavOutput speaker;
        DeviceLog device(&speaker);
        cChannelPlayer player;
        SignalLog log(&player);
        player.startThread();
        player.SetOutputDevice(&speaker);
        player.PlayChannel(Database::instance()->getChannel(700));
        QTRY_VERIFY_WITH_TIMEOUT(log.has(PlayerStatus::FirstTick), 15000);
        QTest::qWait(2000);
        for (int away = 1; away <= 4; ++away) {
            m_server->kill();
            QTRY_COMPARE_WITH_TIMEOUT(device.lost.load(), away, 5000);
            QTest::qWait(2000);
            QVERIFY(m_server->start());
            QTRY_COMPARE_WITH_TIMEOUT(device.restored.load(), away, 5000);
            QTest::qWait(3000);
        }
        QCOMPARE(player.reconnectCount(), 0);
        QVERIFY(!log.has(PlayerStatus::Reconnect));
        QCOMPARE(int(station.requests().size()), 1);
        player.Stop();
        QTRY_VERIFY(log.has(PlayerStatus::Closed));
    }

private:
    QTemporaryDir m_root;
    std::unique_ptr<SoundServer> m_server;
    QElapsedTimer m_clock;
};

QL_TEST_MAIN(tst_cWavOutputSoundServer)
#include "tst_cwavoutput_soundserver.moc"
