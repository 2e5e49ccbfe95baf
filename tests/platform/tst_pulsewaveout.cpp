#include "pulsewaveout.h"
#include "sinkrecorder.h"
#include "soundserver.h"
#include "testenv.h"
#include "waveout.h"
#include "waveoutfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstring>
#include <functional>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
const char* const kSink = "quillmere_test_sink";
const char* const kOtherSink = "quillmere_other_sink";
const double kToneRms = 0.5 / std::sqrt(2.0);

// Voluntary context switches of every thread of a process (this one unless pid is given): how
// often its threads slept.
qint64 processWakeUps(qint64 pid = 0)
{
    qint64 total = 0;
    const QDir tasks(pid > 0 ? QStringLiteral("/proc/%1/task").arg(pid)
                             : QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + "/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return total;
}

bool isTone(double rms)
{
    return rms > kToneRms / 2;
}

// A socket at path that takes connections and never answers; -1 when it cannot be made.
int silentSocket(const QString& path)
{
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0 ||
                    ::listen(fd, 4) < 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Ten seconds of a tone in buffers of 100 ms, written at once to the "default" device.
struct TenSeconds {
    const WaveOutFormat format = makeFormat(1, 2, 44100, 16);
    ToneBuffers tone{format, 100, 4410};
    Recorder recorder;
    std::unique_ptr<WaveOutDevice> out = WaveOut::create("default");

    // Opens the device, holding the sound while it is not heard or not, and writes every
    // buffer; false (with a warning) when it does not open.
    bool play(bool hold)
    {
        out->setHoldWhileUnheard(hold);
        if (!out->open(format, &recorder)) {
            qWarning() << "cannot play:" << out->errorString();
            return false;
        }
        for (WaveOutBuffer& header : tone.headers)
            out->write(&header);
        return true;
    }
};

// The "default" device opened for a format, with what the test's sink plays from then on.
struct Playback {
    SinkRecorder sink;
    Recorder recorder;
    std::unique_ptr<WaveOutDevice> out = WaveOut::create("default");

    Playback(const QProcessEnvironment& env, const QElapsedTimer& clock) : sink(env, kSink, clock)
    {
    }
    bool open(const WaveOutFormat& format)
    {
        if (!sink.started() || !out->open(format, &recorder)) {
            qWarning() << "cannot play:" << out->errorString();
            return false;
        }
        sink.drain();
        return true;
    }
};
} // namespace

// The "default" device through a PulseAudio server of the test's own.
class TestPulseWaveOut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
            QSKIP("PulseAudio is not installed (scripts/install-deps)");
        m_server = std::make_unique<SoundServer>(m_root.path(), kSink);
        QVERIFY(m_server->start());
        qputenv("PULSE_SERVER", m_server->address().toLocal8Bit());
        QVERIFY(PulseWaveOut::available());
        m_clock.start();
    }
    void cleanupTestCase() { m_server.reset(); }
    // A server that ended by itself would fail every test after this one: say how it ended and
    // start another.
    void cleanup()
    {
        if (!m_server || m_server->processId() != 0)
            return;
        const QString report = m_server->report();
        QVERIFY(m_server->start());
        QFAIL(qPrintable("the sound server ended during the test: " + report));
    }

    // Every buffer comes back in order once it has been heard, not when it was taken, and the
    // sink plays the tone at its level in each format (64-bit floats are narrowed for the server).
    void playsAtTheSinkAndReturnsBuffersAsTheyAreHeard_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bits");
        QTest::newRow("16-bit stereo") << 1 << 2 << 44100 << 16;
        QTest::newRow("float mono 48000") << 3 << 1 << 48000 << 32;
        QTest::newRow("64-bit float stereo") << 3 << 2 << 44100 << 64;
    }
    void playsAtTheSinkAndReturnsBuffersAsTheyAreHeard()
    {
        QFETCH(int, tag);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(int, bits);
        const WaveOutFormat format =
            makeFormat(quint16(tag), quint16(channels), quint32(rate), quint16(bits));
        ToneBuffers tone(format, 10, rate / 10); // 10 x 100 ms
        Playback play(m_server->environment(), m_clock);
        QVERIFY(play.open(format));
        SinkRecorder& sink = play.sink;
        Recorder& recorder = play.recorder;
        WaveOutDevice* out = play.out.get();
        const qint64 start = m_clock.elapsed();
        writeAll(*out, tone);
        QVERIFY(recorder.waitFor(1, 0));
        const qint64 first = m_clock.elapsed() - start;
        while (recorder.doneCount() < 10 && m_clock.elapsed() - start < 10000)
            sink.record(20);
        const qint64 all = m_clock.elapsed() - start;
        QVERIFY(recorder.waitFor(10, 0));
        // The first 100 ms are heard after the server's buffer filled; all of it takes a second.
        QVERIFY2(first >= 90, qPrintable(QString::number(first)));
        QVERIFY2(all >= 950, qPrintable(QString::number(all)));
        const qint64 heard = sink.firstFrom(start, [](double rms) { return rms > kToneRms / 2; });
        QVERIFY(heard >= 0);
        const double rms = sink.rmsOver(heard + 200, heard + 700);
        QVERIFY2(qAbs(rms - kToneRms) < 0.05, qPrintable(QString::number(rms)));

        QVERIFY(out->close());
        QVERIFY(recorder.waitFor(10, 1));
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(recorder.done.at(i), &tone.headers[i]);
            QCOMPARE(recorder.done.at(i)->played, tone.headers[i].length);
        }
        QVERIFY(recorder.threads.first() != QThread::currentThread());
        QCOMPARE(recorder.doneAfterClose, 0);
    }

    // A reset falls silent at once, returns each buffer with what of it was heard, and the
    // device plays what is written after it.
    void resetFallsSilentAndPlaysOn()
    {
        const WaveOutFormat format = makeFormat(1, 2, 44100, 16);
        ToneBuffers tone(format, 30, 4410); // 3 s
        Playback play(m_server->environment(), m_clock);
        QVERIFY(play.open(format));
        SinkRecorder& sink = play.sink;
        Recorder& recorder = play.recorder;
        WaveOutDevice* out = play.out.get();
        const qint64 start = m_clock.elapsed();
        writeAll(*out, tone);
        const auto toneFrom = [&](qint64 from) {
            return sink.firstFrom(from, [](double rms) { return rms > kToneRms / 2; });
        };
        while (toneFrom(start) < 0 && m_clock.elapsed() - start < 5000)
            sink.record(20);
        const qint64 heardFrom = toneFrom(start);
        sink.record(400);
        QVERIFY(heardFrom >= 0);
        const qint64 resetAt = m_clock.elapsed();
        QVERIFY(out->reset());
        const qint64 resetTook = m_clock.elapsed() - resetAt;
        sink.record(300);
        QCOMPARE(recorder.doneCount(), 30);
        qint64 playedBytes = 0;
        for (const WaveOutBuffer* buffer : recorder.done)
            playedBytes += buffer->played;
        // What the sink played of it, within the sink's buffer, the monitor's delay and a loaded
        // machine's.
        const qint64 playedMs = playedBytes * 1000 / format.avgBytesPerSec;
        const qint64 heardMs = resetAt - heardFrom;
        QVERIFY2(playedMs > 0 && qAbs(playedMs - heardMs) < 200,
                 qPrintable(QStringLiteral("%1 ms returned as played, %2 ms heard")
                                .arg(playedMs)
                                .arg(heardMs)));
        const qint64 silent = sink.holdsFrom(resetAt, [](double rms) { return rms < 0.01; });
        QVERIFY2(silent >= 0 && silent - resetAt <= 100 + resetTook,
                 qPrintable(QStringLiteral("silent %1 ms after the reset").arg(silent - resetAt)));

        ToneBuffers again(format, 5, 4410);
        const qint64 writtenAgain = m_clock.elapsed();
        writeAll(*out, again);
        while (recorder.doneCount() < 35 && m_clock.elapsed() - writtenAgain < 5000)
            sink.record(20);
        QVERIFY(recorder.waitFor(35, 0));
        QVERIFY(toneFrom(writtenAgain) >= 0);
        QVERIFY(out->close());
        QVERIFY(recorder.waitFor(35, 1));
    }

    // Up to unity the gain is the stream's volume on the server: a stream starts at the gain set
    // before the open, and a change is heard within 150 ms although the server holds more, as it
    // applies the change to what its sink holds too. A boost above unity goes into the sound with
    // its limiter, no sample at full scale, and a change of it is heard within 150 ms as well.
    void theServerAppliesTheGainAtOnce()
    {
        const WaveOutFormat format = makeFormat(1, 2, 44100, 16);
        ToneBuffers tone(format, 40, 4410); // 4 s
        Playback play(m_server->environment(), m_clock);
        QVERIFY(play.out->appliesGain());
        play.out->setGain(0.25f);
        QVERIFY(play.open(format));
        SinkRecorder& sink = play.sink;
        const qint64 start = m_clock.elapsed();
        writeAll(*play.out, tone);
        const auto quarter = [](double rms) { return rms > kToneRms / 8 && rms < kToneRms / 2; };
        while (sink.firstFrom(start, quarter) < 0 && m_clock.elapsed() - start < 5000)
            sink.record(20);
        const qint64 heard = sink.firstFrom(start, quarter);
        QVERIFY2(heard >= 0, "the tone is not heard at a quarter");
        sink.record(300);
        QCOMPARE(sink.firstFrom(start, isTone), -1); // never at the full level meanwhile

        struct Step {
            float gain;
            std::function<bool(double)> reached;
        };
        const auto unity = [](double rms) { return rms > kToneRms * 0.8 && rms < kToneRms * 1.2; };
        // The tone of amplitude 0.5 boosted by 6 dB reaches the limiter, which takes a tenth of
        // the gain off; by 3 dB it is not limited.
        const auto boosted = [](double rms) { return rms > kToneRms * 1.7; };
        const auto halfBoosted = [](double rms) {
            return rms > kToneRms * 1.3 && rms < kToneRms * 1.55;
        };
        const Step steps[] = {{1.0f, unity},        {0.0f, [](double rms) { return rms < 0.001; }},
                              {1.0f, unity},        {2.0f, boosted},
                              {1.0f, unity},        {2.0f, boosted},
                              {1.41f, halfBoosted}, {0.25f, quarter}};
        for (const Step& step : steps) {
            const qint64 setAt = m_clock.elapsed();
            play.out->setGain(step.gain);
            sink.record(400);
            const qint64 at = sink.holdsFrom(setAt, step.reached);
            QVERIFY2(at >= 0 && at - setAt <= 150,
                     qPrintable(QStringLiteral("gain %1 heard %2 ms after it was set")
                                    .arg(double(step.gain))
                                    .arg(at < 0 ? -1 : at - setAt)));
            bool fullScale = false;
            sink.rmsOver(setAt, m_clock.elapsed() + 1, &fullScale);
            QVERIFY2(!fullScale,
                     qPrintable(QStringLiteral("full scale at gain %1").arg(double(step.gain))));
        }
        QVERIFY(play.out->close());
        QVERIFY(play.recorder.waitFor(40, 1));
    }

    // The mute is the stream's on the server, where the desktop's mixer sets it too (the server
    // keeps it for the program's next stream, as desktops' servers do): a mute from there is
    // told once and stays until the device's own mute changes, which undoes it; a new stream
    // starts muted or not as the device is set, whatever the server kept.
    void theMuteIsTheStreamsOnTheServer()
    {
        QVERIFY(restoreStreams());
        const WaveOutFormat format = makeFormat(1, 2, 44100, 16);
        const auto silent = [](double rms) { return rms < 0.001; };
        ToneBuffers first(format, 60, 4410); // 6 s
        auto play = std::make_unique<Playback>(m_server->environment(), m_clock);
        QVERIFY(play->open(format));
        writeAll(*play->out, first);
        QVERIFY(heardFrom(play->sink, m_clock.elapsed()));
        const int stream = onlyStream();
        QVERIFY(stream >= 0);

        QVERIFY(!pactl({"set-sink-input-mute", QString::number(stream), "1"}).isEmpty());
        Recorder& recorder = play->recorder;
        QVERIFY(recorder.waitUntil([&] { return !recorder.mutedElsewhere.isEmpty(); }, 3000));
        const qint64 mutedAt = m_clock.elapsed();
        play->sink.record(600);
        QVERIFY(play->sink.holdsFrom(mutedAt, silent) >= 0);
        QCOMPARE(recorder.mutedElsewhere, QList<bool>{true}); // told once
        QCOMPARE(m_server->streamMutes().value(stream), true);

        play->out->setMute(false);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->streamMutes().value(stream), false, 3000);
        QVERIFY(heardFrom(play->sink, m_clock.elapsed()));
        play->out->setMute(true);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->streamMutes().value(stream), true, 3000);
        QVERIFY(!pactl({"set-sink-input-mute", QString::number(stream), "0"}).isEmpty());
        QVERIFY(recorder.waitUntil([&] { return recorder.mutedElsewhere.size() == 2; }, 3000));
        QCOMPARE(recorder.mutedElsewhere.last(), false);
        QVERIFY(heardFrom(play->sink, m_clock.elapsed()));

        // Muted from outside as the stream ends: the server keeps the mute for the next one.
        QVERIFY(!pactl({"set-sink-input-mute", QString::number(stream), "1"}).isEmpty());
        QVERIFY(recorder.waitUntil([&] { return recorder.mutedElsewhere.size() == 3; }, 3000));
        QVERIFY(play->out->close());
        QVERIFY(recorder.waitFor(0, 1));
        play.reset();
        for (const bool muted : {false, true, false}) {
            ToneBuffers tone(format, 20, 4410);
            Playback next(m_server->environment(), m_clock);
            next.out->setMute(muted);
            QVERIFY(next.open(format));
            writeAll(*next.out, tone);
            const qint64 start = m_clock.elapsed();
            if (muted) {
                // 800 ms of the sink, however slow the recorder is to start.
                const auto recorded = [&] {
                    const QList<SinkRecorder::Window>& windows = next.sink.windows();
                    return !windows.isEmpty() && windows.last().atMs >= start + 800;
                };
                while (!recorded() && m_clock.elapsed() - start < 5000)
                    next.sink.record(20);
                QVERIFY2(next.sink.holdsFrom(start, silent) >= 0,
                         qPrintable(QStringLiteral("heard at %1 ms, %2 of full scale")
                                        .arg(next.sink.firstFrom(start, isTone) - start)
                                        .arg(next.sink.rmsOver(start, m_clock.elapsed()))));
            } else {
                QVERIFY(heardFrom(next.sink, start));
            }
            const QMap<int, bool> mutes = m_server->streamMutes();
            QCOMPARE(mutes.size(), 1);
            QCOMPARE(mutes.first(), muted);
            QVERIFY(next.recorder.mutedElsewhere.isEmpty());
            QVERIFY(next.out->close());
            QVERIFY(next.recorder.waitFor(0, 1));
        }
    }

    // The server asks for sound seldom: while a stream plays on, the device's thread sleeps
    // until the server asks, with no client thread of the sound library beside it. The server
    // gives its sink a long share of the buffer (at least 80 ms), so that the server too wakes
    // seldom; the volume does not wait for it (see theServerAppliesTheGainAtOnce).
    void longSinkShareAndFewWakeUps()
    {
        const WaveOutFormat format = makeFormat(1, 2, 44100, 16);
        PulseWaveOut backend;
        QString error;
        QVERIFY2(backend.open(format, &error), qPrintable(error));
        QVERIFY(backend.bufferTime().count() > 0);
        backend.close();
        QCOMPARE(backend.bufferTime().count(), 0);

        ToneBuffers tone(format, 40, 4410); // 4 s
        Recorder recorder;
        std::unique_ptr<WaveOutDevice> out = WaveOut::create("default");
        QVERIFY2(out->open(format, &recorder), qPrintable(out->errorString()));
        writeAll(*out, tone);
        QThread::msleep(700); // past the start
        const qint64 server = m_server->processId();
        const qint64 before = processWakeUps();
        const qint64 serverBefore = processWakeUps(server);
        QElapsedTimer spent;
        spent.start();
        QThread::msleep(2000);
        const qint64 perSecond = (processWakeUps() - before) * 1000 / spent.elapsed();
        const qint64 serverPerSecond =
            (processWakeUps(server) - serverBefore) * 1000 / spent.elapsed();
        const qint64 sinkUs = configuredSinkLatencyUs();
        qInfo("the sink holds %lld us; wake-ups a second: %lld here, %lld the server's", sinkUs,
              perSecond, serverPerSecond);
        QVERIFY(recorder.doneCount() < 40); // still playing
        QVERIFY2(perSecond <= 45,
                 qPrintable(QStringLiteral("%1 wake-ups a second").arg(perSecond)));
        QVERIFY2(sinkUs >= 80000, qPrintable(QStringLiteral("the sink holds %1 us").arg(sinkUs)));
        QVERIFY2(
            serverPerSecond <= 100,
            qPrintable(QStringLiteral("the server wakes %1 times a second").arg(serverPerSecond)));
        QVERIFY(out->close());
        QVERIFY(recorder.waitFor(40, 1));
    }

    // A server that ends while the device plays (killed, its socket left behind) is told once
    // within 5 s; from then on the buffers come back unheard, at the pace they would have
    // played, or, held, wait for it. Once a server answers on that socket again, the device
    // plays to it by itself, a held device from the buffer after those the server had.
    void aLostServerIsToldAndPlayedToAgainOnceItIsBack_data()
    {
        QTest::addColumn<bool>("hold");
        QTest::newRow("passing") << false;
        QTest::newRow("held") << true;
    }
    void aLostServerIsToldAndPlayedToAgainOnceItIsBack()
    {
        QFETCH(bool, hold);
        TenSeconds playing;
        QVERIFY(playing.play(hold));
        Recorder& recorder = playing.recorder;
        const std::unique_ptr<WaveOutDevice>& out = playing.out;
        QVERIFY(recorder.waitFor(3, 0));
        const qint64 killedAt = m_clock.elapsed();
        m_server->kill();
        int doneAtLoss = 0;
        QVERIFY(recorder.waitUntil(
            [&] {
                doneAtLoss = recorder.done.size();
                return !recorder.lostReasons.isEmpty();
            },
            5000));
        QVERIFY2(recorder.lostReasons.first().contains("sound server"),
                 qPrintable(recorder.lostReasons.first()));

        QThread::msleep(1000); // the server is away
        QVERIFY(m_server->start());
        const qint64 restartedAt = m_clock.elapsed();
        SinkRecorder sink(m_server->environment(), kSink, m_clock);
        QVERIFY(sink.started());
        int doneAtRestore = 0;
        QVERIFY(recorder.waitUntil(
            [&] {
                doneAtRestore = recorder.done.size();
                return recorder.restored > 0;
            },
            10000));
        const qint64 restoredAt = m_clock.elapsed();
        while (sink.firstFrom(restartedAt, isTone) < 0 && m_clock.elapsed() - restartedAt < 10000)
            sink.record(20);
        const qint64 heardAt = sink.firstFrom(restartedAt, isTone);
        QVERIFY2(heardAt >= 0, "no sound on the server that came back");
        QVERIFY2(heardAt - restartedAt < 10000, qPrintable(QString::number(heardAt - restartedAt)));

        if (hold) {
            // What the server held is lost; every later buffer waited and plays now.
            QVERIFY2(doneAtRestore - doneAtLoss <= 3,
                     qPrintable(QString::number(doneAtRestore - doneAtLoss)));
            QVERIFY(recorder.waitFor(doneAtRestore + 5, 0));
            for (int i = doneAtLoss + 3; i < doneAtRestore + 5; ++i)
                QCOMPARE(recorder.done.at(i)->played, recorder.done.at(i)->length);
            QVERIFY(out->close());
            QVERIFY(recorder.waitFor(100, 1));
            QCOMPARE(recorder.lostReasons.size(), 1);
            return;
        }
        // Past what the server held when it ended, every buffer came back unheard, one by one.
        const int lostBuffers = doneAtRestore - doneAtLoss;
        QVERIFY2(lostBuffers >= 8, qPrintable(QString::number(lostBuffers)));
        QVERIFY2(
            lostBuffers <= (restoredAt - killedAt) / 100 + 4,
            qPrintable(
                QStringLiteral("%1 buffers in %2 ms").arg(lostBuffers).arg(restoredAt - killedAt)));
        for (int i = doneAtLoss + 3; i < doneAtRestore; ++i)
            QCOMPARE(recorder.done.at(i)->played, 0u);

        QVERIFY(out->close());
        QVERIFY(recorder.waitFor(100, 1));
        QCOMPARE(recorder.lostReasons.size(), 1);
        QCOMPARE(recorder.restored, 1);
    }

    // A device opened while no server is there opens at once and tells the server's absence as
    // a loss, once; the buffers come back unheard at their pace meanwhile. Once a server answers
    // on the socket the device plays to it within 2 s by itself.
    void anOpenWithoutAServerWaitsForIt()
    {
        m_server->kill();
        auto restart = qScopeGuard([this] { QVERIFY(m_server->start()); });
        const WaveOutFormat format = makeFormat(1, 2, 44100, 16);
        ToneBuffers tone(format, 100, 4410); // 10 s
        Recorder recorder;
        std::unique_ptr<WaveOutDevice> out = WaveOut::create("default");
        QElapsedTimer opening;
        opening.start();
        QVERIFY2(out->open(format, &recorder), qPrintable(out->errorString()));
        QVERIFY2(opening.elapsed() < 100, qPrintable(QString::number(opening.elapsed())));
        writeAll(*out, tone);
        QVERIFY(recorder.waitUntil([&] { return !recorder.lostReasons.isEmpty(); }, 2000));
        QVERIFY2(recorder.lostReasons.first().contains("sound server"),
                 qPrintable(recorder.lostReasons.first()));
        // Unheard at their pace: a second's worth in a second, give or take a loaded machine.
        QVERIFY(recorder.waitFor(5, 0));
        const int passedAt = recorder.doneCount();
        QThread::msleep(1500);
        const int passed = recorder.doneCount() - passedAt;
        QVERIFY2(passed >= 8 && passed <= 20, qPrintable(QString::number(passed)));

        restart.dismiss();
        startAndHear({&recorder});
        if (QTest::currentTestFailed())
            return;
        QVERIFY(out->close());
        QVERIFY(recorder.waitFor(100, 1));
        QCOMPARE(recorder.lostReasons.size(), 1);
        QCOMPARE(recorder.restored, 1);
        QCOMPARE(recorder.opened, 0);
    }

    // A server that ends cleanly (its socket goes with it) is waited for as one that was killed,
    // by the session's socket alone: a device made while it is away opens at once and tells the
    // server's absence, and both devices play to the server that takes the socket again within
    // 2 s by themselves.
    void aServerThatEndsCleanlyIsWaitedFor()
    {
        const QByteArray server = qgetenv("PULSE_SERVER");
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("PULSE_SERVER");
        qputenv("XDG_RUNTIME_DIR", m_server->runtimeFolder().toLocal8Bit());
        const auto restore = qScopeGuard([&] {
            qputenv("PULSE_SERVER", server);
            qputenv("XDG_RUNTIME_DIR", runtime);
        });
        const QString socket = m_server->runtimeFolder() + "/pulse/native";
        const WaveOutFormat format = makeFormat(1, 2, 44100, 16);
        ToneBuffers tone(format, 100, 4410); // 10 s
        Recorder playing;
        std::unique_ptr<WaveOutDevice> first = WaveOut::create("default");
        QVERIFY2(first->open(format, &playing), qPrintable(first->errorString()));
        writeAll(*first, tone);
        QVERIFY(playing.waitFor(3, 0));

        m_server->terminate();
        auto restart = qScopeGuard([this] { QVERIFY(m_server->start()); });
        QVERIFY(!QFile::exists(socket));
        QVERIFY(playing.waitUntil([&] { return !playing.lostReasons.isEmpty(); }, 5000));
        Recorder made;
        std::unique_ptr<WaveOutDevice> second = WaveOut::create("default");
        QVERIFY2(second->open(format, &made), qPrintable(second->errorString()));
        ToneBuffers more(format, 100, 4410);
        writeAll(*second, more);
        QVERIFY(made.waitUntil([&] { return !made.lostReasons.isEmpty(); }, 2000));
        QThread::msleep(1000);

        restart.dismiss();
        startAndHear({&playing, &made});
        if (QTest::currentTestFailed())
            return;
        for (auto* out : {first.get(), second.get()})
            QVERIFY(out->close());
        QVERIFY(playing.waitFor(100, 1));
        QVERIFY(made.waitFor(100, 1));
        QCOMPARE(playing.lostReasons.size(), 1);
        QCOMPARE(made.lostReasons.size(), 1);
    }

    // A server that takes the connection and never answers (hung, or still starting) holds
    // nothing: the open, a reset and a close return at once, and the buffers pass at their pace
    // while each try to connect waits for an answer.
    void aServerThatDoesNotAnswerHoldsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("silent");
        const int fd = silentSocket(path);
        QVERIFY(fd >= 0);
        const auto closeSocket = qScopeGuard([fd] { ::close(fd); });
        const QByteArray server = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", QByteArray("unix:") + path.toLocal8Bit());
        const auto restore = qScopeGuard([&] { qputenv("PULSE_SERVER", server); });

        const WaveOutFormat format = makeFormat(1, 2, 44100, 16);
        ToneBuffers tone(format, 60, 4410); // 6 s
        Recorder recorder;
        std::unique_ptr<WaveOutDevice> out = WaveOut::create("default");
        QElapsedTimer timer;
        timer.start();
        QVERIFY2(out->open(format, &recorder), qPrintable(out->errorString()));
        QVERIFY2(timer.elapsed() < 100, qPrintable(QString::number(timer.elapsed())));
        writeAll(*out, tone);
        QThread::msleep(2500);
        const int passed = recorder.doneCount();
        QVERIFY2(passed >= 15 && passed <= 26, qPrintable(QString::number(passed)));
        for (int i = 0; i < passed; ++i)
            QCOMPARE(recorder.done.at(i)->played, 0u);
        QVERIFY(recorder.waitUntil([&] { return !recorder.lostReasons.isEmpty(); }, 3000));
        QVERIFY2(recorder.lostReasons.first().contains("no answer"),
                 qPrintable(recorder.lostReasons.first()));

        timer.restart();
        QVERIFY(out->reset());
        QVERIFY2(timer.elapsed() < 100, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(recorder.doneCount(), 60);
        QVERIFY(out->write(&tone.headers[0]));
        QThread::msleep(1200); // a try to connect is under way
        timer.restart();
        QVERIFY(out->close());
        QVERIFY(recorder.waitFor(61, 1, 100));
        out.reset();
        QVERIFY2(timer.elapsed() < 200, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(recorder.lostReasons.size(), 1);
        QCOMPARE(recorder.restored + recorder.opened, 0);
    }

    // A server that stops where it is (its connection open) while the device plays is told as a
    // loss within 5 s; once it answers again the device plays to it by itself.
    void aFrozenServerIsToldAndPlayedToOnceItAnswers()
    {
        const WaveOutFormat format = makeFormat(1, 2, 44100, 16);
        ToneBuffers tone(format, 150, 4410); // 15 s
        Recorder recorder;
        std::unique_ptr<WaveOutDevice> out = WaveOut::create("default");
        QVERIFY2(out->open(format, &recorder), qPrintable(out->errorString()));
        writeAll(*out, tone);
        QVERIFY(recorder.waitFor(3, 0));
        const qint64 frozenAt = m_clock.elapsed();
        m_server->freeze();
        auto thaw = qScopeGuard([this] { m_server->thaw(); });
        QVERIFY(recorder.waitUntil([&] { return !recorder.lostReasons.isEmpty(); }, 6000));
        const qint64 toldIn = m_clock.elapsed() - frozenAt;
        QVERIFY2(toldIn < 5000, qPrintable(QString::number(toldIn)));
        QVERIFY2(recorder.lostReasons.first().contains("taken nothing"),
                 qPrintable(recorder.lostReasons.first()));
        // Lost, the buffers pass unheard at their pace while the device waits for the server.
        const int passedAt = recorder.doneCount();
        QThread::msleep(1000);
        QVERIFY2(recorder.doneCount() - passedAt >= 5,
                 qPrintable(QString::number(recorder.doneCount() - passedAt)));

        thaw.dismiss();
        m_server->thaw();
        const qint64 thawedAt = m_clock.elapsed();
        SinkRecorder sink(m_server->environment(), kSink, m_clock);
        QVERIFY(sink.started());
        QVERIFY(recorder.waitUntil([&] { return recorder.restored > 0; }, 6000));
        while (sink.firstFrom(thawedAt, isTone) < 0 && m_clock.elapsed() - thawedAt < 8000)
            sink.record(20);
        QVERIFY2(sink.firstFrom(thawedAt, isTone) >= 0, "no sound once the server answers");
        QVERIFY(out->close());
        QVERIFY(recorder.waitFor(150, 1));
        QCOMPARE(recorder.lostReasons.size(), 1);
    }

    // A sink suspended under a writer is told, and so is its wake; a suspension that a lost
    // server or a close ends is told to end first, so nothing waits for the sink any more.
    void aSuspendedSinkIsToldUntilItWakesOrGoes_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("woken") << "wake" << QStringList{"suspended", "woken", "closed"};
        QTest::newRow("server ends")
            << "kill" << QStringList{"suspended", "woken", "lost", "closed"};
        QTest::newRow("closed") << "close" << QStringList{"suspended", "woken", "closed"};
    }
    void aSuspendedSinkIsToldUntilItWakesOrGoes()
    {
        QFETCH(QString, end);
        QFETCH(QStringList, notices);
        const auto restore = qScopeGuard([&] {
            if (end == "kill")
                QVERIFY(m_server->start());
            else
                pactl({"suspend-sink", kSink, "0"});
        });
        const WaveOutFormat format = makeFormat(1, 2, 44100, 16);
        ToneBuffers tone(format, 100, 4410); // 10 s
        Recorder recorder;
        std::unique_ptr<WaveOutDevice> out = WaveOut::create("default");
        QVERIFY2(out->open(format, &recorder), qPrintable(out->errorString()));
        writeAll(*out, tone);
        QVERIFY(recorder.waitFor(3, 0));
        QVERIFY(!pactl({"suspend-sink", kSink, "1"}).isEmpty());
        QVERIFY(recorder.waitUntil([&] { return !recorder.notices.isEmpty(); }, 3000));
        if (end == "wake")
            QVERIFY(!pactl({"suspend-sink", kSink, "0"}).isEmpty());
        else if (end == "kill")
            m_server->kill();
        else
            QVERIFY(out->close());
        // Every notice but the close's.
        QVERIFY(recorder.waitUntil([&] { return recorder.notices.size() >= notices.size() - 1; },
                                   5000));
        if (end != "close")
            QVERIFY(out->close());
        QVERIFY(recorder.waitFor(100, 1));
        QCOMPARE(recorder.notices, notices);
    }

    // A sink suspended for 3 s under a device that does not hold the sound (a live source):
    // what the server held comes back at once and every buffer due meanwhile at its pace, both
    // unheard, and from the wake on the device plays the buffer due then. Held (a file), nothing
    // comes back until the wake, and the sound goes on where it was, every buffer played.
    void aSuspendedSinkPassesTheSoundAtItsPaceUnlessItIsHeld_data()
    {
        QTest::addColumn<bool>("hold");
        QTest::newRow("passing") << false;
        QTest::newRow("held") << true;
    }
    void aSuspendedSinkPassesTheSoundAtItsPaceUnlessItIsHeld()
    {
        QFETCH(bool, hold);
        const auto wake = qScopeGuard([&] { pactl({"suspend-sink", kSink, "0"}); });
        TenSeconds playing;
        QVERIFY(playing.play(hold));
        Recorder& recorder = playing.recorder;
        QVERIFY(recorder.waitFor(10, 0));
        // Buffers of 100 ms: how many more had played by now than by then, had the sound gone on
        // with the clock.
        const qint64 playingSince = m_clock.elapsed();
        const int playedThen = recorder.doneCount();
        const auto behind = [&] {
            return int((m_clock.elapsed() - playingSince) / 100) -
                   (recorder.doneCount() - playedThen);
        };
        QVERIFY(!pactl({"suspend-sink", kSink, "1"}).isEmpty());
        QVERIFY(recorder.waitUntil([&] { return recorder.notices.contains("suspended"); }, 3000));
        const int doneAtSuspension = recorder.doneCount();
        QThread::msleep(3000);
        const int passed = recorder.doneCount() - doneAtSuspension;
        QVERIFY(!pactl({"suspend-sink", kSink, "0"}).isEmpty());
        QVERIFY(recorder.waitUntil([&] { return recorder.notices.contains("woken"); }, 3000));
        const int doneAtWake = recorder.doneCount();
        SinkRecorder sink(m_server->environment(), kSink, m_clock);
        QVERIFY(sink.started());
        const qint64 wokenAt = m_clock.elapsed();
        while (sink.firstFrom(wokenAt, isTone) < 0 && m_clock.elapsed() - wokenAt < 3000)
            sink.record(20);
        QVERIFY2(sink.firstFrom(wokenAt, isTone) >= 0, "no sound once the sink wakes");
        sink.record(500);

        if (hold) {
            QCOMPARE(passed, 0);
            QVERIFY2(behind() >= 25, qPrintable(QString::number(behind())));
        } else {
            QVERIFY2(passed >= 24 && passed <= 36, qPrintable(QString::number(passed)));
            int unheard = 0;
            for (int i = doneAtSuspension; i < doneAtWake; ++i)
                unheard += recorder.done.at(i)->played < recorder.done.at(i)->length ? 1 : 0;
            QVERIFY2(unheard >= passed - 2, qPrintable(QString::number(unheard)));
            QVERIFY2(behind() <= 5, qPrintable(QString::number(behind())));
        }
        // From the wake on, every buffer plays.
        QVERIFY(recorder.waitFor(doneAtWake + 8, 0));
        for (int i = doneAtWake + 3; i < doneAtWake + 8; ++i)
            QCOMPARE(recorder.done.at(i)->played, recorder.done.at(i)->length);
        QVERIFY(playing.out->close());
        QVERIFY(recorder.waitFor(100, 1));
        QCOMPARE(recorder.notices, (QStringList{"suspended", "woken", "closed"}));
        QCOMPARE(recorder.lostReasons, QStringList());
    }

    // A writer that stops (a paused file, which holds its sound) leaves a quiet device, not a
    // lost one: every buffer comes back played, and however long the pause lasts and whatever
    // the desktop does with the stream meanwhile (moves it to another sink, makes another sink
    // the default, suspends the sink and wakes it a second after the writing goes on), nothing is
    // told and the server is not connected to again; what is written after the pause plays.
    void aPauseTellsNothing_data()
    {
        QTest::addColumn<QStringList>("meanwhile"); // pactl's arguments; %1 the stream's index
        QTest::newRow("8 s") << QStringList();
        QTest::newRow("moved to another sink")
            << QStringList{"move-sink-input", "%1", QString::fromLatin1(kOtherSink)};
        QTest::newRow("another default sink")
            << QStringList{"set-default-sink", QString::fromLatin1(kOtherSink)};
        QTest::newRow("sink suspended") << QStringList{"suspend-sink", kSink, "1"};
    }
    void aPauseTellsNothing()
    {
        QFETCH(QStringList, meanwhile);
        const QString module = pactl({"load-module", "module-null-sink",
                                      QStringLiteral("sink_name=%1").arg(kOtherSink)})
                                   .trimmed();
        QVERIFY(!module.isEmpty());
        const auto restoreSinks = qScopeGuard([&] {
            pactl({"suspend-sink", kSink, "0"});
            pactl({"set-default-sink", kSink});
            pactl({"unload-module", module});
        });
        const WaveOutFormat format = makeFormat(1, 2, 44100, 16);
        ToneBuffers tone(format, 20, 5512); // 2 x 1.25 s
        Recorder recorder;
        std::unique_ptr<WaveOutDevice> out = WaveOut::create("default");
        out->setHoldWhileUnheard(true);
        QVERIFY2(out->open(format, &recorder), qPrintable(out->errorString()));
        for (int i = 0; i < 10; ++i) { // six at most in flight, as the loudspeaker writes
            QVERIFY(recorder.waitUntil([&] { return recorder.done.size() >= i - 5; }, 5000));
            QVERIFY(out->write(&tone.headers[size_t(i)]));
        }
        QVERIFY(recorder.waitFor(10, 0));
        if (!meanwhile.isEmpty()) {
            const QString stream = pactl({"list", "short", "sink-inputs"}).section('\t', 0, 0);
            QVERIFY(!stream.isEmpty());
            meanwhile.replaceInStrings("%1", stream);
            pactl(meanwhile);
        }
        QThread::msleep(8000);
        QCOMPARE(recorder.lostReasons, QStringList());
        QCOMPARE(recorder.opened, 1);

        for (int i = 10; i < 20; ++i)
            QVERIFY(out->write(&tone.headers[size_t(i)]));
        if (meanwhile.value(0) == QLatin1String("suspend-sink")) {
            QThread::msleep(1000);
            pactl({"suspend-sink", kSink, "0"});
        }
        QVERIFY(recorder.waitFor(20, 0));
        for (const WaveOutBuffer* buffer : recorder.done)
            QCOMPARE(buffer->played, buffer->length);
        QVERIFY(out->close());
        QVERIFY(recorder.waitFor(20, 1));
        QCOMPARE(recorder.lostReasons, QStringList());
        QCOMPARE(recorder.restored + recorder.opened, 1);
    }

    // A server that stops where it is while the writer pauses is told within 5 s of the writing
    // that follows, and played to once it answers.
    void aServerFrozenDuringAPauseIsToldOnceWritingGoesOn()
    {
        const WaveOutFormat format = makeFormat(1, 2, 44100, 16);
        ToneBuffers tone(format, 80, 4410); // 1 s, then 7 s
        Recorder recorder;
        std::unique_ptr<WaveOutDevice> out = WaveOut::create("default");
        QVERIFY2(out->open(format, &recorder), qPrintable(out->errorString()));
        for (int i = 0; i < 10; ++i)
            QVERIFY(out->write(&tone.headers[size_t(i)]));
        QVERIFY(recorder.waitFor(10, 0));
        m_server->freeze();
        auto thaw = qScopeGuard([this] { m_server->thaw(); });
        QThread::msleep(4000);
        QCOMPARE(recorder.lostReasons, QStringList());

        const qint64 resumedAt = m_clock.elapsed();
        for (int i = 10; i < 80; ++i)
            QVERIFY(out->write(&tone.headers[size_t(i)]));
        QVERIFY(recorder.waitUntil([&] { return !recorder.lostReasons.isEmpty(); }, 6000));
        const qint64 toldIn = m_clock.elapsed() - resumedAt;
        QVERIFY2(toldIn < 5000, qPrintable(QString::number(toldIn)));

        thaw.dismiss();
        m_server->thaw();
        QVERIFY(recorder.waitUntil([&] { return recorder.restored > 0; }, 6000));
        QVERIFY(out->close());
        QVERIFY(recorder.waitFor(80, 1));
        QCOMPARE(recorder.lostReasons.size(), 1);
    }

    // A server that takes the connection and never answers fails the open once the wait is
    // over, and the error says so (the sound library has no error of its own then).
    void aSilentServerFailsTheOpenWithTheReason()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("silent");
        const int fd = silentSocket(path);
        QVERIFY(fd >= 0);
        const auto closeSocket = qScopeGuard([fd] { ::close(fd); });
        PulseWaveOut backend("unix:" + path);
        QString error;
        QVERIFY(!backend.open(makeFormat(1, 2, 44100, 16), &error));
        QVERIFY2(error.startsWith("cannot connect to the sound server: no answer within"),
                 qPrintable(error));
    }

    // A server that is not there fails the open at once, with the reason.
    void absentServerFailsAtOnce()
    {
        QTemporaryDir dir;
        PulseWaveOut backend("unix:" + dir.filePath("no-such-socket"));
        QString error;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!backend.open(makeFormat(1, 2, 44100, 16), &error));
        QVERIFY(timer.elapsed() < 2000);
        QVERIFY2(error.contains("sound server"), qPrintable(error));
        QVERIFY(!backend.open(makeFormat(2, 2, 44100, 4), &error)); // not PCM
        QVERIFY2(error.contains("unsupported"), qPrintable(error));
    }

private:
    // Starts the test's server again: every device tells that it is back within 2 s of the start,
    // and the sink hears the tone.
    void startAndHear(const QList<Recorder*>& devices)
    {
        QVERIFY(m_server->start());
        const qint64 startedAt = m_clock.elapsed();
        SinkRecorder sink(m_server->environment(), kSink, m_clock);
        QVERIFY(sink.started());
        for (Recorder* recorder : devices)
            QVERIFY(recorder->waitUntil([&] { return recorder->restored > 0; }, 5000));
        const qint64 restoredIn = m_clock.elapsed() - startedAt;
        QVERIFY2(restoredIn < 2000, qPrintable(QString::number(restoredIn)));
        while (sink.firstFrom(startedAt, isTone) < 0 && m_clock.elapsed() - startedAt < 5000)
            sink.record(20);
        QVERIFY2(sink.firstFrom(startedAt, isTone) >= 0, "no sound once the server is back");
    }

    // The latency the test's sink is configured for, from its listing; -1 when not found.
    qint64 configuredSinkLatencyUs()
    {
        const QStringList sinks = pactl({"list", "sinks"}).split(QStringLiteral("Sink #"));
        for (const QString& sink : sinks) {
            if (!sink.contains(QStringLiteral("Name: %1\n").arg(kSink)))
                continue;
            static const QRegularExpression configured(QStringLiteral("configured (\\d+) usec"));
            const QRegularExpressionMatch match = configured.match(sink);
            return match.hasMatch() ? match.captured(1).toLongLong() : -1;
        }
        return -1;
    }

    // The server keeps each program's volume and mute for its next stream, as desktops' servers
    // do.
    bool restoreStreams()
    {
        if (pactl({"list", "short", "modules"}).contains("module-stream-restore"))
            return true;
        return !pactl({"load-module", "module-stream-restore"}).isEmpty();
    }

    // The index of the one stream that plays to the server; -1 when there is not just one.
    int onlyStream()
    {
        const QMap<int, bool> mutes = m_server->streamMutes();
        return mutes.size() == 1 ? mutes.firstKey() : -1;
    }

    // Whether the sink plays the tone within 3 s from the moment given.
    bool heardFrom(SinkRecorder& sink, qint64 from)
    {
        while (sink.firstFrom(from, isTone) < 0 && m_clock.elapsed() - from < 3000)
            sink.record(20);
        return sink.firstFrom(from, isTone) >= 0;
    }

    // Runs pactl on the test's server; its output, empty when it failed.
    QString pactl(const QStringList& arguments) { return m_server->pactl(arguments); }

    QTemporaryDir m_root;
    std::unique_ptr<SoundServer> m_server;
    QElapsedTimer m_clock;
};

QL_TEST_MAIN(TestPulseWaveOut)
#include "tst_pulsewaveout.moc"
