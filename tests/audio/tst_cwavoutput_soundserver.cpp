#include "cchannelplayer.h"
#include "channel.h"
#include "cwavoutput.h"
#include "database.h"
#include "sinkrecorder.h"
#include "soundserver.h"
#include "speakerfeed.h"
#include "testenv.h"
#include "tone.h"
#include "tst_cstreamplayer_support.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cmath>
#include <thread>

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
    std::atomic<int> suspensions{0};
    std::atomic<bool> suspended{false};

    explicit DeviceLog(cWavOutput* speaker)
    {
        QObject::connect(
            speaker, &cWavOutput::DeviceLost, speaker, [this] { ++lost; }, Qt::DirectConnection);
        QObject::connect(
            speaker, &cWavOutput::DeviceRestored, speaker, [this] { ++restored; },
            Qt::DirectConnection);
        QObject::connect(
            speaker, &cWavOutput::DeviceSuspended, speaker,
            [this](bool now) {
                suspensions += now ? 1 : 0;
                suspended = now;
            },
            Qt::DirectConnection);
    }
};

// A live station of the test's own that a channel player plays through the loudspeaker.
struct LiveStation {
    explicit LiveStation(int channelId) : device(&speaker), log(&player)
    {
        station.setRoute("/live", liveRoute());
        addChannel(channelId, {station.url("/live")});
        player.startThread();
        player.SetOutputDevice(&speaker);
        player.PlayChannel(Database::instance()->getChannel(channelId));
    }

    IcyServer station;
    cWavOutput speaker;
    DeviceLog device;
    cChannelPlayer player;
    SignalLog log;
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
        speaker.setHoldWhileUnheard(true); // a file waits for a lost device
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
        LiveStation live(700);
        QTRY_VERIFY_WITH_TIMEOUT(live.log.has(PlayerStatus::FirstTick), 15000);
        QTest::qWait(2000);
        for (int away = 1; away <= 4; ++away) {
            m_server->kill();
            QTRY_COMPARE_WITH_TIMEOUT(live.device.lost.load(), away, 5000);
            QTest::qWait(2000);
            QVERIFY(m_server->start());
            QTRY_COMPARE_WITH_TIMEOUT(live.device.restored.load(), away, 5000);
            QTest::qWait(3000);
        }
        verifyStillConnected(live);
    }

    // A sink suspended under the loudspeaker. One that holds the sound (a file) keeps its writer
    // waiting, longer than a full device is waited for, and once the sink wakes every buffer
    // written plays, none dropped. One that does not (a live source) lets its writer go on at
    // the pace of the sound, which passes unheard. Nothing is told as a loss either way.
    void aSuspendedSinkHoldsTheWriterOrLetsItGoOn_data()
    {
        QTest::addColumn<bool>("hold");
        QTest::addColumn<int>("suspendedMs");
        QTest::newRow("held, longer than a full device is waited for") << true << 7000;
        QTest::newRow("passing") << false << 3000;
    }
    void aSuspendedSinkHoldsTheWriterOrLetsItGoOn()
    {
        QFETCH(bool, hold);
        QFETCH(int, suspendedMs);
        const PulseDevice pulse(*m_server);
        const auto wake = qScopeGuard([this] { m_server->pactl({"suspend-sink", kSink, "0"}); });
        cWavOutput speaker;
        speaker.setHoldWhileUnheard(hold);
        DeviceLog device(&speaker);
        std::atomic<int> done{0};
        connect(
            &speaker, &cWavOutput::BufferCountChanged, &speaker, [&done] { ++done; },
            Qt::DirectConnection);
        const PcmFormat format;
        speaker.Init(&format);
        QVERIFY(speaker.IsOpen());

        const int blocks = 60;
        const QByteArray block = Tone::pcm16(4410, 44100, 2); // 100 ms
        std::atomic<int> written{0};
        std::thread writer([&] {
            for (int i = 0; i < blocks; ++i) {
                speaker.Write(0, i * 1000000LL, 1000000LL, 0,
                              reinterpret_cast<const uchar*>(block.constData()),
                              quint32(block.size()));
                ++written;
            }
        });
        const auto join = qScopeGuard([&] {
            speaker.DeInit();
            writer.join();
        });
        QTRY_VERIFY_WITH_TIMEOUT(done.load() >= 5, 5000);
        QVERIFY(!m_server->pactl({"suspend-sink", kSink, "1"}).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(device.suspended.load(), 3000);
        const int writtenBefore = written;
        QTest::qWait(suspendedMs);
        const int writtenMeanwhile = written - writtenBefore;
        if (hold) {
            QCOMPARE(writtenMeanwhile, 0);
        } else {
            const int due = suspendedMs / 100;
            QVERIFY2(writtenMeanwhile >= due - 8 && writtenMeanwhile <= due + 8,
                     qPrintable(QString::number(writtenMeanwhile)));
        }
        QVERIFY(!m_server->pactl({"suspend-sink", kSink, "0"}).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(written.load() == blocks, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(speaker.buffersInFlight() == 0, 5000);
        QCOMPARE(done.load(), blocks);
        QCOMPARE(device.suspensions.load(), 1);
        QVERIFY(!device.suspended);
        QCOMPARE(device.lost.load(), 0);
        QCOMPARE(device.restored.load(), 0);
    }

    // A station whose sink is suspended for a few seconds is not reconnected once it wakes:
    // the refills around the suspension count for nothing, and the connection stays.
    void aStationIsNotReconnectedAfterItsSinkWakes()
    {
        const PulseDevice pulse(*m_server);
        const auto wake = qScopeGuard([this] { m_server->pactl({"suspend-sink", kSink, "0"}); });
        LiveStation live(701);
        QTRY_VERIFY_WITH_TIMEOUT(live.log.has(PlayerStatus::FirstTick), 15000);
        QTest::qWait(2000);
        for (const int suspendedMs : {2500, 4500}) {
            QVERIFY(!m_server->pactl({"suspend-sink", kSink, "1"}).isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(live.device.suspended.load(), 3000);
            QTest::qWait(suspendedMs);
            QVERIFY(!m_server->pactl({"suspend-sink", kSink, "0"}).isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(!live.device.suspended.load(), 3000);
            QTest::qWait(7000);
        }
        QCOMPARE(live.device.lost.load(), 0);
        verifyStillConnected(live);
    }

    // The volume and mute reach what the server's sink plays within 150 ms (9 of 10 changes),
    // although the server holds more: up to unity as the stream's volume on the server, above
    // it (a boost) as the sound the server has not passed to its sink yet, handed over again.
    // The sound plays on through the changes, nothing dropped.
    void volumeAndMuteAreHeardAtTheSinkWithin150Ms_data()
    {
        QTest::addColumn<bool>("mute");
        QTest::addColumn<float>("low");
        QTest::addColumn<float>("high");
        QTest::addColumn<double>("amplitude");
        QTest::newRow("mute and unmute") << true << 1.0f << 1.0f << 0.5;
        QTest::newRow("volume to a quarter and back") << false << 0.25f << 1.0f << 0.5;
        QTest::newRow("a boost by 6 dB and back to unity") << false << 1.0f << 2.0f << 0.25;
        QTest::newRow("within the boost") << false << 1.2f << 2.0f << 0.25;
    }
    void volumeAndMuteAreHeardAtTheSinkWithin150Ms()
    {
        QFETCH(bool, mute);
        QFETCH(float, low);
        QFETCH(float, high);
        QFETCH(double, amplitude);
        const PulseDevice pulse(*m_server);
        SinkRecorder sink(m_server->environment(), kSink, m_clock);
        QVERIFY(sink.started());
        cWavOutput speaker;
        speaker.setVolume(high);
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        speaker.Init(&format);
        const QByteArray tone = Tone::pcm16(44100 / 8, 44100, 2, 1000.0, amplitude);
        Decoder decoder(speaker, tone);
        // Neither level reaches the limiter; a quarter of the volume is 12 dB down, a boost by
        // 6 dB twice as loud; muted is silent.
        const double rms = amplitude / std::sqrt(2.0);
        const auto atHigh = [&](double level) { return level > rms * high * 0.85; };
        const auto atLow = [&](double level) {
            return mute ? level < 0.001 : level < rms * low * 1.15;
        };
        const qint64 start = m_clock.elapsed();
        while (sink.firstFrom(start, atHigh) < 0 && m_clock.elapsed() - start < 5000)
            sink.record(20);
        QVERIFY(sink.firstFrom(start, atHigh) >= 0);

        QStringList delays;
        int late = 0;
        const qint64 changesFrom = m_clock.elapsed();
        for (int change = 0; change < 10; ++change) {
            const bool down = change % 2 == 0;
            const qint64 at = m_clock.elapsed();
            if (mute)
                speaker.setMute(down);
            else
                speaker.setVolume(down ? low : high);
            sink.record(250 + 17 * change);
            const qint64 heard = sink.holdsFrom(
                at, [&](double level) { return down ? atLow(level) : atHigh(level); });
            const qint64 ms = heard < 0 ? -1 : heard - at;
            delays << QString::number(ms);
            late += ms < 0 || ms > 150 ? 1 : 0;
        }
        qInfo().noquote() << "heard after (ms):" << delays.join(", ");
        QVERIFY2(late <= 1, qPrintable("heard after (ms): " + delays.join(", ")));
        if (mute)
            return;
        // No gap: every window of the changes at the lower level at least (a window where the
        // looped tone joins dips a little).
        const qint64 gap =
            sink.firstFrom(changesFrom, [&](double level) { return level < rms * low * 0.7; });
        QVERIFY2(gap < 0,
                 qPrintable(
                     QStringLiteral("a gap %1 ms after the first change").arg(gap - changesFrom)));
    }

    // Above unity the loudspeaker boosts the sound itself, its limiter keeping the peaks below
    // full scale, while the server's volume stays at unity.
    void aBoostAboveUnityIsLimitedBelowFullScale()
    {
        const PulseDevice pulse(*m_server);
        SinkRecorder sink(m_server->environment(), kSink, m_clock);
        QVERIFY(sink.started());
        cWavOutput speaker;
        speaker.setVolume(2.0f);
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        speaker.Init(&format);
        const QByteArray tone = Tone::pcm16(44100 / 8, 44100, 2, 1000.0, 0.5); // RMS 0.35
        Decoder decoder(speaker, tone);
        const qint64 start = m_clock.elapsed();
        while (sink.firstFrom(start, heard) < 0 && m_clock.elapsed() - start < 5000)
            sink.record(20);
        const qint64 from = sink.firstFrom(start, heard);
        QVERIFY(from >= 0);
        sink.record(800);
        bool fullScale = false;
        const double rms = sink.rmsOver(from + 200, from + 700, &fullScale);
        QVERIFY2(rms > 0.45 && rms < 0.71, qPrintable(QString::number(rms)));
        QVERIFY(!fullScale);
    }

private:
    // The station was not reconnected: one request to it, no reconnect told; then it stops.
    void verifyStillConnected(LiveStation& live)
    {
        QCOMPARE(live.player.reconnectCount(), 0);
        QVERIFY(!live.log.has(PlayerStatus::Reconnect));
        QCOMPARE(int(live.station.requests().size()), 1);
        live.player.Stop();
        QTRY_VERIFY(live.log.has(PlayerStatus::Closed));
    }

    QTemporaryDir m_root;
    std::unique_ptr<SoundServer> m_server;
    QElapsedTimer m_clock;
};

QL_TEST_MAIN(tst_cWavOutputSoundServer)
#include "tst_cwavoutput_soundserver.moc"
