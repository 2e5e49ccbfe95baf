#include "cwavoutput.h"
#include "database.h"
#include "memorywaveout.h"
#include "pcmgain.h"
#include "speakerfeed.h"
#include "testenv.h"
#include "tone.h"
#include "wavfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// The sink only hands this pointer back to the host; it never uses it.
cStreamPlayer* const kPlayer = reinterpret_cast<cStreamPlayer*>(quintptr(0x5107));

// Records what local playback reports, in order.
class Host : public cLocalPlaybackReports
{
public:
    void localStatus(cStreamPlayer* player, Status status, int context) override
    {
        static const char* const names[] = {"error", "started", "eof", "closed"};
        add(player, QString("%1 %2").arg(names[int(status)]).arg(context));
    }
    void localBitrate(cStreamPlayer* player, int kbit) override
    {
        add(player, QString("bitrate %1").arg(kbit));
    }
    void localTitle(cStreamPlayer* player, const QString& title, const QString& author) override
    {
        add(player, QString("title '%1' '%2'").arg(title, author));
    }
    void localTime(cStreamPlayer* player, int elapsed, int total) override
    {
        add(player, QString("time %1/%2").arg(elapsed).arg(total));
    }

    QStringList events()
    {
        QMutexLocker locker(&m_lock);
        return m_events;
    }
    QStringList eventsWithout(const QString& prefix)
    {
        QStringList result;
        for (const QString& e : events())
            if (!e.startsWith(prefix))
                result << e;
        return result;
    }
    QList<int> times(int* total)
    {
        QList<int> result;
        for (const QString& e : events()) {
            if (e.startsWith("time ")) {
                const QStringList parts = e.mid(5).split('/');
                result << parts.at(0).toInt();
                *total = parts.at(1).toInt();
            }
        }
        return result;
    }
    bool wrongPlayer = false;

private:
    void add(cStreamPlayer* player, const QString& event)
    {
        QMutexLocker locker(&m_lock);
        wrongPlayer |= player != kPlayer;
        m_events << event;
    }
    QMutex m_lock;
    QStringList m_events;
};

// A loudspeaker that reports local playback to a recording host.
struct LocalPlayer {
    Host host;
    cWavOutput sink;
    LocalPlayer()
    {
        sink.setLocalPlaybackReports(&host);
        sink.SetStreamPlayer(kPlayer);
    }
};

void useDevice(const char* name)
{
    qputenv("QUILLMERE_AUDIO_DEVICE", name);
    MemoryWaveOut::clear();
}

QString tenValues(const QString& value, int band = -1, const QString& other = QString())
{
    QStringList values(10, value);
    if (band >= 0)
        values[band] = other;
    return values.join(",");
}

void setEq(const QString& values)
{
    QVERIFY(Database::instance()->setSysVal("EQ_VALUES", values, true));
    Database::instance()->emitEQ_SettingsChanged();
}

// Samples of a buffer as signed integers (8-bit as stored, unsigned).
QList<qint64> samples(const QByteArray& bytes, int bits)
{
    QList<qint64> result;
    const int width = bits / 8;
    for (int i = 0; i + width <= bytes.size(); i += width) {
        const uchar* p = reinterpret_cast<const uchar*>(bytes.constData() + i);
        switch (bits) {
        case 8:
            result << p[0];
            break;
        case 16:
            result << qFromLittleEndian<qint16>(p);
            break;
        case 24:
            result << (qint32(quint32(p[0]) << 8 | quint32(p[1]) << 16 | quint32(p[2]) << 24) >> 8);
            break;
        default:
            result << qFromLittleEndian<qint32>(p);
        }
    }
    return result;
}

// Waits until the sink has no buffer queued.
bool drained(cWavOutput& sink, int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (sink.buffersInFlight() > 0 && timer.elapsed() < timeoutMs)
        QThread::msleep(2);
    return sink.buffersInFlight() == 0;
}

// The spectrum signal's ten values.
QList<int> levelsOf(const QList<QVariant>& args)
{
    QList<int> result;
    for (const QVariant& v : args)
        result << v.toInt();
    return result;
}

const QList<int> kZeroLevels(10, 0);

// Queues six buffers and starts a seventh Write on its own thread: on a held-back device it
// waits for room.
class SeventhWrite
{
public:
    SeventhWrite(cWavOutput& sink, const QByteArray& block)
    {
        for (int i = 0; i < cWavOutput::kMaxBuffersInFlight; ++i)
            writeBlock(sink, block, i);
        m_thread = std::thread([this, &sink, &block] {
            writeBlock(sink, block, cWavOutput::kMaxBuffersInFlight);
            m_done = true;
        });
    }
    ~SeventhWrite() { join(); }
    bool done() const { return m_done; }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
} // namespace

class TestWavOutput : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString makeWav(const QString& name, double seconds, int rate = 44100, int channels = 2)
    {
        const QString path = m_dir.filePath(name);
        const QByteArray pcm = Tone::pcm16(Tone::framesFor(seconds, rate), rate, channels);
        if (!WavFixture::writePcm16(path, pcm, rate, channels))
            return QString();
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Database::instance()->isOpen());
        QVERIFY(m_dir.isValid());
    }
    void cleanup()
    {
        setEq(QString());
        useDevice("null");
    }

    // With a flat equaliser (nothing stored, ten values of 180, or a band changed and set
    // back) 16-bit output is the input times the volume.
    void flatEqualiserGivesInputTimesVolume_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("channels");
        QTest::addColumn<float>("volume");
        QTest::addColumn<bool>("active");
        QTest::newRow("nothing stored") << QString() << QString() << 2 << 1.0f << false;
        QTest::newRow("nine values")
            << tenValues("300").section(',', 0, 8) << QString() << 2 << 1.0f << false;
        QTest::newRow("ten of 180") << tenValues("180") << QString() << 2 << 1.0f << false;
        QTest::newRow("ten of 180, half volume")
            << tenValues("180") << QString() << 2 << 0.5f << false;
        QTest::newRow("changed and set back")
            << tenValues("180", 9, "190") << tenValues("180") << 2 << 1.0f << true;
        QTest::newRow("set back, mono, volume 0.8")
            << tenValues("180", 4, "10") << tenValues("180") << 1 << 0.8f << true;
    }
    void flatEqualiserGivesInputTimesVolume()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, channels);
        QFETCH(float, volume);
        QFETCH(bool, active);
        useDevice("memory:");
        setEq(before);
        cWavOutput sink;
        if (!after.isEmpty())
            setEq(after); // reaches the sink through EQ_SettingsChanged
        QCOMPARE(sink.equalizer().isActive(), active);
        sink.setVolume(volume);
        const PcmFormat format = PcmFormat::make(44100, quint16(channels), 16);
        sink.Init(&format);
        QVERIFY(sink.IsOpen());

        const QByteArray input = Tone::pcm16(20000, 44100, channels, 700.0, 0.55);
        for (int offset = 0; offset < input.size(); offset += 8820)
            sink.Write(0, 0, 0, 0, reinterpret_cast<const uchar*>(input.constData()) + offset,
                       quint32(qMin(8820, int(input.size()) - offset)));
        QVERIFY(drained(sink));
        const QList<qint64> in = samples(input, 16);
        const QList<qint64> out = samples(MemoryWaveOut::played(), 16);
        QCOMPARE(out.size(), in.size());
        for (int i = 0; i < in.size(); ++i) {
            const qint64 expected =
                std::clamp<qint64>(qint64(std::lrint(in[i] * double(volume))), -32768, 32767);
            QVERIFY2(std::abs(out[i] - expected) == 0,
                     qPrintable(QString("sample %1: %2 for %3").arg(i).arg(out[i]).arg(expected)));
        }
        sink.DeInit();
    }

    // A changed band changes the sound; the levels follow the bands.
    void changedBandFiltersAndMeters()
    {
        useDevice("memory:");
        setEq(tenValues("180", 0, "300"));
        cWavOutput sink;
        QVERIFY(sink.equalizer().isActive());
        QSignalSpy spectrum(&sink, &cOutputDevice::SpectrumChanged);
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        sink.Init(&format);
        QCOMPARE(levelsOf(spectrum.takeFirst()), kZeroLevels);
        const QByteArray input = Tone::pcm16(44100, 44100, 2, 60.0, 0.3);
        for (int offset = 0; offset < input.size(); offset += 17640)
            sink.Write(0, 0, 0, 0, reinterpret_cast<const uchar*>(input.constData()) + offset,
                       17640);
        QVERIFY(drained(sink));
        QCOMPARE(spectrum.size(), 10); // one report per buffer
        const QList<int> last = levelsOf(spectrum.last());
        QVERIFY2(last[0] > 20 && last[0] > 5 * last[9], qPrintable(QString::number(last[0])));
        // +12 dB at 60 Hz lifts the 60 Hz tone well above its input peak of 0.3.
        qint64 peak = 0;
        const QList<qint64> out = samples(MemoryWaveOut::played().mid(4 * 22050), 16);
        for (qint64 s : out)
            peak = qMax(peak, std::abs(s));
        QVERIFY2(peak > 0.3 * 32768 * 1.8, qPrintable(QString::number(peak)));
        // With nothing showing the levels the buffers play without reports.
        sink.setLevelsWanted(false);
        const int reports = spectrum.size();
        sink.Write(0, 0, 0, 0, reinterpret_cast<const uchar*>(input.constData()), 17640);
        QVERIFY(drained(sink));
        QCOMPARE(spectrum.size(), reports);
        sink.DeInit();
        QCOMPARE(levelsOf(spectrum.last()), kZeroLevels);
    }

    // The meter shows a buffer's levels when the device has played it, not when it is queued:
    // a loud buffer queued behind a silent one lights the meter only after both have played.
    // A stop drops the queued sound at once, and its levels never show.
    void levelsShowWhenTheBufferIsHeard_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("played out") << false;
        QTest::newRow("stopped with loud sound queued") << true;
    }
    void levelsShowWhenTheBufferIsHeard()
    {
        QFETCH(bool, stop);
        useDevice("memory:manual");
        setEq(QString());
        cWavOutput sink;
        QSignalSpy spectrum(&sink, &cOutputDevice::SpectrumChanged);
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        sink.Init(&format);
        QCOMPARE(spectrum.size(), 1); // the silent report of the Init
        const QByteArray silence(4410 * 4, '\0');
        const QByteArray loud = Tone::pcm16(4410, 44100, 2, 1000.0, 0.5);
        writeBlock(sink, silence, 0);
        writeBlock(sink, loud, 1);
        writeBlock(sink, loud, 2);
        QVERIFY(MemoryWaveOut::waitForWaiting(3, 3000));
        QTest::qWait(20);
        QCoreApplication::processEvents();
        QCOMPARE(spectrum.size(), 1); // nothing heard yet

        MemoryWaveOut::release(1);
        QTRY_COMPARE_WITH_TIMEOUT(spectrum.size(), 2, 3000);
        QCOMPARE(levelsOf(spectrum.last()), kZeroLevels);
        if (stop) {
            QElapsedTimer clock;
            clock.start();
            sink.Stop();
            QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(sink.buffersInFlight(), 0);
            QCOMPARE(MemoryWaveOut::waiting(), 0);
            QCoreApplication::processEvents();
            QCOMPARE(spectrum.size(), 3); // only the silent report of the stop
            QCOMPARE(levelsOf(spectrum.last()), kZeroLevels);
            return;
        }
        MemoryWaveOut::release(1);
        QTRY_COMPARE_WITH_TIMEOUT(spectrum.size(), 3, 3000);
        const QList<int> heard = levelsOf(spectrum.last());
        QVERIFY2(*std::max_element(heard.begin(), heard.end()) > 10,
                 qPrintable(QString::number(heard[4])));
        MemoryWaveOut::release(1);
        QVERIFY(drained(sink));
        sink.DeInit();
    }

    // A tapped sink keeps the sound until the device plays it, for the meter's tick to measure,
    // and signals only when the reader rests or the sound it may have measured ahead is dropped:
    // one wake, not one signal per buffer. A take
    // measures what the device plays next, in two parts, however much has played since the
    // last.
    void aTappedSinkKeepsTheLevelsUntilTheyAreHeard()
    {
        useDevice("memory:manual");
        setEq(QString());
        cWavOutput sink;
        const std::shared_ptr<LevelTap> tap = sink.tapLevels();
        QSignalSpy spectrum(&sink, &cOutputDevice::SpectrumChanged);
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        sink.Init(&format);
        QCOMPARE(spectrum.size(), 1); // the silent report of the Init
        const QByteArray loud = Tone::pcm16(4410, 44100, 2, 1000.0, 0.5);
        for (int block = 0; block < 4; ++block)
            writeBlock(sink, block == 0 ? QByteArray(4410 * 4, '\0') : loud, block);
        QVERIFY(MemoryWaveOut::waitForWaiting(4, 3000));
        std::vector<LevelTap::Values> taken;
        QVERIFY(!tap->take(taken)); // nothing heard yet
        // The first levels woke the resting reader, without them.
        QTRY_COMPARE_WITH_TIMEOUT(spectrum.size(), 2, 3000);
        QCOMPARE(levelsOf(spectrum.last()), kZeroLevels);
        QVERIFY(!tap->rest()); // levels wait to be heard

        const auto loudest = [&taken] {
            int most = 0;
            for (const LevelTap::Values& v : taken)
                most = std::max(most, *std::max_element(v.begin(), v.end()));
            return most;
        };
        MemoryWaveOut::release(1);
        QVERIFY(QTest::qWaitFor([&] { return tap->take(taken); }, 3000));
        // The quiet tenth of a second has been heard: the loud one the device holds comes next.
        QCOMPARE(int(taken.size()), LevelTap::kParts);
        QVERIFY2(loudest() > 10, "the next buffer's");
        taken.clear();
        MemoryWaveOut::release(1);
        QVERIFY(QTest::qWaitFor([&] { return tap->take(taken); }, 3000));
        QVERIFY2(loudest() > 10, "the loud buffer's");
        QCOMPARE(spectrum.size(), 2); // the reader was awake

        MemoryWaveOut::release(2);
        QVERIFY(drained(sink));
        QVERIFY(QTest::qWaitFor([&] { return tap->take(taken) && !tap->take(taken); }, 3000));
        QVERIFY(tap->rest());
        writeBlock(sink, loud, 4);
        QTRY_COMPARE_WITH_TIMEOUT(spectrum.size(), 3, 3000);
        MemoryWaveOut::release(1);
        QVERIFY(drained(sink));
        // What the device held is dropped: a reader that measured it ahead is woken.
        sink.dropQueued();
        QTRY_COMPARE_WITH_TIMEOUT(spectrum.size(), 4, 3000);
        QCOMPARE(levelsOf(spectrum.last()), kZeroLevels);
        sink.DeInit();
    }

    // Fed as the decoder feeds it (buffers of an eighth of a second, a tone that comes and
    // goes), the levels a tapped sink hands out rise and fall with the sound the device plays
    // (its play position at the tone's start and end), not with what was written or processed.
    void theTappedLevelsFollowThePlayingSound()
    {
        useDevice("memory:paced");
        setEq(QString());
        cWavOutput sink;
        const std::shared_ptr<LevelTap> tap = sink.tapLevels();
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        sink.Init(&format);
        const int blockFrames = 44100 / 8;
        const QByteArray quiet(blockFrames * 4, '\0');
        const QByteArray loud = Tone::pcm16(blockFrames, 44100, 2, 1000.0, 0.5);
        // 0.5 s quiet, 0.5 s tone, twice, then quiet.
        QList<const QByteArray*> blocks;
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < 8; ++i)
                blocks << (i < 4 ? &quiet : &loud);
        for (int i = 0; i < 6; ++i)
            blocks << &quiet;
        std::thread decoder([&] {
            for (int i = 0; i < blocks.size(); ++i)
                writeBlock(sink, *blocks[i], i);
        });
        const auto joinDecoder = qScopeGuard([&] { decoder.join(); });

        // Where the tone starts and ends in the played bytes, and when each was played and
        // shown (ms of one clock, read in one loop: a late loop delays both alike).
        const qint64 blockBytes = quiet.size();
        const QList<qint64> edges = {4 * blockBytes, 8 * blockBytes, 12 * blockBytes,
                                     16 * blockBytes};
        QList<qint64> played;
        QList<qint64> shown;
        bool loudShown = false;
        QElapsedTimer clock;
        clock.start();
        std::vector<LevelTap::Values> taken;
        while (shown.size() < edges.size() && clock.elapsed() < 20000) {
            const qint64 position = MemoryWaveOut::playPosition();
            if (played.size() < edges.size() && position > edges[played.size()])
                played << clock.elapsed();
            taken.clear();
            if (tap->take(taken)) {
                int most = 0;
                for (const LevelTap::Values& v : taken)
                    most = std::max(most, *std::max_element(v.begin(), v.end()));
                // Loud within a slice of the tone; quiet once its filters have rung out.
                if (!loudShown ? most > 10 : most < 3) {
                    loudShown = !loudShown;
                    shown << clock.elapsed();
                }
            }
            QThread::msleep(2);
        }
        QCOMPARE(shown.size(), edges.size());
        QCOMPARE(played.size(), edges.size());
        for (int i = 0; i < edges.size(); ++i)
            QVERIFY2(std::abs(shown[i] - played[i]) <= 40,
                     qPrintable(QStringLiteral("the tone's %1 %2 played at %3 ms, shown at %4 ms")
                                    .arg(i % 2 ? "end" : "start")
                                    .arg(i / 2 + 1)
                                    .arg(played[i])
                                    .arg(shown[i])));
    }

    // A tapped sink measures no levels as it writes, and a take measures as much as the
    // meter shows on a tick, however much has played since the last: a second of sound
    // played at the pace of a device, taken every 80 ms, is measured at most twice a take, and
    // signals once (the wake), not once per buffer or slice. With nothing showing the levels,
    // the tap gets no sound at all.
    void aTappedSinkMeasuresAsOftenAsTheMeterTakes_data()
    {
        QTest::addColumn<bool>("wanted");
        QTest::newRow("shown") << true;
        QTest::newRow("nothing shows the levels") << false;
    }
    void aTappedSinkMeasuresAsOftenAsTheMeterTakes()
    {
        QFETCH(bool, wanted);
        useDevice("memory:paced");
        setEq(QString());
        cWavOutput sink;
        const std::shared_ptr<LevelTap> tap = sink.tapLevels();
        sink.setLevelsWanted(wanted);
        QSignalSpy spectrum(&sink, &cOutputDevice::SpectrumChanged);
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        sink.Init(&format);
        const QByteArray loud = Tone::pcm16(44100 / 8, 44100, 2, 1000.0, 0.5);
        std::thread decoder([&] {
            for (int i = 0; i < 8; ++i)
                writeBlock(sink, loud, i);
        });
        const auto joinDecoder = qScopeGuard([&] { decoder.join(); });
        QElapsedTimer clock;
        clock.start();
        int takes = 0;
        std::vector<LevelTap::Values> taken;
        while (MemoryWaveOut::playPosition() < 8 * loud.size() && clock.elapsed() < 10000) {
            QTest::qWait(80);
            takes += tap->take(taken) ? 1 : 0;
        }
        QVERIFY(clock.elapsed() >= 900); // played at the device's pace
        QCoreApplication::processEvents();
        if (wanted) {
            QVERIFY(takes >= 5);
            QCOMPARE(int(taken.size()), takes * LevelTap::kParts);
            QVERIFY(std::any_of(taken.begin(), taken.end(),
                                [](const LevelTap::Values& v) { return v[4] > 20; }));
            QCOMPARE(spectrum.size(), 2); // the Init's and the wake
        } else {
            QCOMPARE(takes, 0);
            QCOMPARE(spectrum.size(), 1); // the Init's
        }
        sink.DeInit();
    }

    // A change of the volume or mute reaches the sound the device plays within what the
    // device holds (here 120 ms, as a sound card's buffer), also when the decoder hands over
    // an eighth of a second at a time: 9 of 10 changes are heard within 150 ms.
    void volumeAndMuteAreHeardWithinTheDeviceBuffer_data()
    {
        QTest::addColumn<bool>("mute");
        QTest::newRow("mute and unmute") << true;
        QTest::newRow("volume to a quarter and back") << false;
    }
    void volumeAndMuteAreHeardWithinTheDeviceBuffer()
    {
        QFETCH(bool, mute);
        useDevice("memory:paced");
        setEq(QString());
        cWavOutput sink;
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        sink.Init(&format);
        const int blockFrames = 44100 / 8;
        const QByteArray loud = Tone::pcm16(blockFrames, 44100, 2, 1000.0, 0.5);
        Decoder decoder(sink, loud);
        QTRY_VERIFY_WITH_TIMEOUT(MemoryWaveOut::playPosition() > 44100, 10000);

        // Each change at a place of the played bytes; then where the sound takes it on.
        const int changes = 10;
        QList<qint64> places;
        for (int change = 0; change < changes; ++change) {
            const bool down = change % 2 == 0;
            places << MemoryWaveOut::playPosition();
            if (mute)
                sink.setMute(down);
            else
                sink.setVolume(down ? 0.25f : 1.0f);
            QTest::qWait(200 + 17 * change); // at other places of the buffers each time
        }
        QTest::qWait(300);
        const QByteArray sound = MemoryWaveOut::played();
        // RMS of 2.5 ms windows, full scale 1.0; the tone's is 0.35.
        const int window = 110 * 4;
        const auto rmsAt = [&](qint64 offset) {
            const QList<qint64> values = samples(sound.mid(int(offset), window), 16);
            double sum = 0;
            for (qint64 v : values)
                sum += double(v) * double(v);
            return values.isEmpty() ? 0.0 : std::sqrt(sum / values.size()) / 32768.0;
        };
        QStringList delays;
        int late = 0;
        for (int change = 0; change < changes; ++change) {
            const bool down = change % 2 == 0;
            qint64 offset = places[change] / window * window;
            // A quarter of the volume is 12 dB down; muted is silent.
            const double level = down ? (mute ? 0.001 : 0.15) : 0.3;
            while (offset + window <= sound.size() &&
                   (down ? rmsAt(offset) > level : rmsAt(offset) < level))
                offset += window;
            const qint64 ms = (offset - places[change]) * 1000 / format.avgBytesPerSec;
            delays << QString::number(ms);
            late += ms > 150 ? 1 : 0;
        }
        QVERIFY2(late <= 1, qPrintable("heard after (ms): " + delays.join(", ")));
    }

    // A drop silences the device at once, from any thread, while the decoder goes on writing;
    // what is written after it is dropped until the next Init, which plays again.
    void aDropSilencesAtOnceUntilTheNextInit()
    {
        useDevice("memory:paced");
        setEq(QString());
        cWavOutput sink;
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        sink.Init(&format);
        const QByteArray loud = Tone::pcm16(44100 / 8, 44100, 2, 1000.0, 0.5);
        Decoder decoder(sink, loud, 1); // a dropped Write returns at once
        QStringList delays;
        int late = 0;
        for (int drop = 0; drop < 10; ++drop) {
            const qint64 from = MemoryWaveOut::playPosition();
            QTRY_VERIFY_WITH_TIMEOUT(MemoryWaveOut::playPosition() > from + 44100, 10000);
            const auto asked = std::chrono::steady_clock::now();
            sink.dropQueued();
            QTRY_VERIFY_WITH_TIMEOUT(MemoryWaveOut::lastSilenced() >= asked, 5000);
            const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  MemoryWaveOut::lastSilenced() - asked)
                                  .count();
            delays << QString::number(ms);
            late += ms > 50 ? 1 : 0;
            const int handed = MemoryWaveOut::played().size();
            QTest::qWait(100);
            QCOMPARE(MemoryWaveOut::played().size(), handed); // nothing more reaches it
            QVERIFY(sink.IsOpen());
            sink.Init(&format);
        }
        QVERIFY2(late <= 1, qPrintable("silent after (ms): " + delays.join(", ")));
    }

    // What the device has not played comes back as it came, before the equaliser and the
    // volume, oldest first with its times: the rest of the buffer it was playing, then the
    // buffers it had not begun. Together with what was heard that is every sample once. The
    // sink stays open.
    void unplayedSoundComesBackAsItCame()
    {
        useDevice("memory:paced");
        setEq(tenValues("180", 3, "300"));
        cWavOutput sink;
        sink.setVolume(0.5f);
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        sink.Init(&format);
        const qint64 tenth = 1'000'000;
        QByteArray all;
        QList<QByteArray> blocks;
        QElapsedTimer clock; // at least as long as the device has played
        clock.start();
        for (int block = 0; block < 5; ++block) {
            blocks.append(Tone::pcm16(4410, 44100, 2, 500.0 + 200.0 * block, 0.4));
            all += blocks.last();
            sink.Write(0, block * tenth, tenth, 0,
                       reinterpret_cast<const uchar*>(blocks.last().constData()),
                       quint32(blocks.last().size()));
        }
        // The device holds 120 ms: some plays, the rest waits for room.
        QTRY_VERIFY_WITH_TIMEOUT(!MemoryWaveOut::played().isEmpty(), 3000);
        const std::vector<QueuedAudio> unplayed = sink.TakeUnplayed();
        const qint64 elapsedMs = clock.elapsed();
        const QByteArray played = MemoryWaveOut::played();
        QByteArray taken;
        for (const QueuedAudio& audio : unplayed)
            taken += audio.pcm;
        QVERIFY2(played.size() <= (elapsedMs + 1) * 44100 * 4 / 1000,
                 qPrintable(
                     QStringLiteral("%1 bytes heard in %2 ms").arg(played.size()).arg(elapsedMs)));
        QCOMPARE(played.size() % 4, 0);
        QCOMPARE(played.size() + taken.size(), all.size());
        QVERIFY(taken == all.mid(played.size()));
        QVERIFY(played.left(4410) != all.left(4410)); // the device got the gained sound
        // Times go on from the first sample not heard.
        QVERIFY(!unplayed.empty());
        QVERIFY(qAbs(unplayed.front().sampleTime - played.size() * tenth / blocks[0].size()) <= 1);
        for (size_t i = 1; i < unplayed.size(); ++i) {
            QCOMPARE(unplayed[i].sampleTime,
                     unplayed[i - 1].sampleTime + unplayed[i - 1].sampleDuration);
            QCOMPARE(unplayed[i].sampleDuration, tenth);
        }
        // The rest of a buffer ends where that buffer ended.
        QCOMPARE(unplayed.front().sampleTime + unplayed.front().sampleDuration,
                 (unplayed.front().sampleTime / tenth + 1) * tenth);
        QCOMPARE(sink.buffersInFlight(), 0);

        QVERIFY(sink.IsOpen());
        const int before = played.size();
        writeBlock(sink, blocks[0], 0);
        QTRY_COMPARE_WITH_TIMEOUT(MemoryWaveOut::played().size(), before + blocks[0].size(), 3000);
        QVERIFY(drained(sink));
        sink.DeInit();
    }

    // Volume and mute reach every format: 8-bit around 128, float with levels that are not
    // truncated to 0; a gain above 1 bends the peaks below full scale instead of cutting them.
    void volumeAndMuteForEveryFormat_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("isFloat");
        QTest::addColumn<int>("channels");
        QTest::addColumn<float>("volume");
        QTest::addColumn<bool>("mute");
        QTest::newRow("8-bit stereo, 0.5") << 8 << false << 2 << 0.5f << false;
        QTest::newRow("8-bit mono, 2.0 limits") << 8 << false << 1 << 2.0f << false;
        QTest::newRow("8-bit stereo, muted") << 8 << false << 2 << 1.0f << true;
        QTest::newRow("16-bit stereo, muted") << 16 << false << 2 << 1.0f << true;
        QTest::newRow("24-bit stereo, 1.8 limits") << 24 << false << 2 << 1.8f << false;
        QTest::newRow("32-bit mono, 0.25") << 32 << false << 1 << 0.25f << false;
        QTest::newRow("float stereo, 0.5") << 32 << true << 2 << 0.5f << false;
        QTest::newRow("float mono, muted") << 32 << true << 1 << 1.0f << true;
    }
    void volumeAndMuteForEveryFormat()
    {
        QFETCH(int, bits);
        QFETCH(bool, isFloat);
        QFETCH(int, channels);
        QFETCH(float, volume);
        QFETCH(bool, mute);
        useDevice("memory:");
        cWavOutput sink;
        sink.setVolume(volume);
        sink.setMute(mute);
        QSignalSpy spectrum(&sink, &cOutputDevice::SpectrumChanged);
        const PcmFormat format = PcmFormat::make(48000, quint16(channels), quint16(bits),
                                                 isFloat ? PcmFormat::TagFloat : PcmFormat::TagPcm);
        sink.Init(&format);
        QVERIFY(sink.IsOpen());
        const QByteArray input = Tone::pcm(4800, 48000, channels, bits, isFloat, 440.0, 0.7);
        sink.Write(0, 0, 0, 0, reinterpret_cast<const uchar*>(input.constData()),
                   quint32(input.size()));
        QVERIFY(drained(sink));
        const QByteArray played = MemoryWaveOut::played();
        QCOMPARE(played.size(), input.size());
        const float gain = mute ? 0.0f : volume;

        if (isFloat) {
            const float* in = reinterpret_cast<const float*>(input.constData());
            const float* out = reinterpret_cast<const float*>(played.constData());
            for (int i = 0; i < input.size() / 4; ++i)
                QCOMPARE(out[i], in[i] * gain);
            const QList<int> levels = levelsOf(spectrum.last());
            const int expected = mute ? 0 : int(0.7 * volume * 100);
            QVERIFY2(std::abs(levels[0] - expected) <= 1 && levels[1] == levels[0],
                     qPrintable(QString::number(levels[0])));
            return;
        }
        const QList<qint64> in = samples(input, bits);
        const QList<qint64> out = samples(played, bits);
        const qint64 highest = (qint64(1) << (bits - 1)) - 1;
        const double scale = double(highest + 1);
        bool clamped = false;
        for (int i = 0; i < in.size(); ++i) {
            qint64 expected;
            if (bits == 8) {
                expected = std::lrint(PcmGain::shaped((in[i] - 128) / 128.0, gain, 126.5 / 128.0) *
                                      128.0) +
                           128;
                clamped |= out[i] == 0 || out[i] == 255;
            } else {
                expected = std::llrint(
                    PcmGain::shaped(in[i] / scale, gain, (highest - 0.5) / scale) * scale);
                clamped |= out[i] == highest || out[i] == -highest - 1;
            }
            QVERIFY2(std::abs(out[i] - expected) <= (bits == 16 ? 0 : 1),
                     qPrintable(QString("sample %1: %2 for %3").arg(i).arg(out[i]).arg(expected)));
        }
        QVERIFY(!clamped);
    }

    // Rates below 44100 run the equaliser with the coefficients of 44100 Hz.
    void lowRatesUseTheCoefficientsOf44100()
    {
        cWavOutput sink;
        const PcmFormat format = PcmFormat::make(22050, 2, 16);
        sink.Init(&format);
        QVERIFY(sink.IsOpen());
        QVERIFY(std::fabs(sink.equalizer().coefficient(0) - 6.283185307f * 60 / 44100) < 1e-7f);
        const PcmFormat high = PcmFormat::make(96000, 2, 16);
        sink.Init(&high); // reopens
        QVERIFY(sink.IsOpen());
        QVERIFY(std::fabs(sink.equalizer().coefficient(0) - 6.283185307f * 60 / 96000) < 1e-7f);
        sink.DeInit();
        QVERIFY(!sink.IsOpen());
    }

    // A seventh Write with six buffers queued waits until the device returns one; the
    // completions arrive on the device's thread.
    void seventhWriteWaitsForACompletion()
    {
        useDevice("memory:manual");
        cWavOutput sink;
        QList<QThread*> completionThreads;
        QMutex lock;
        connect(
            &sink, &cWavOutput::BufferCountChanged, &sink,
            [&] {
                QMutexLocker locker(&lock);
                completionThreads << QThread::currentThread();
            },
            Qt::DirectConnection);
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        sink.Init(&format);
        const QByteArray block = Tone::pcm16(1000, 44100, 2);
        SeventhWrite writer(sink, block);
        QTest::qWait(50); // nothing happens: the seventh write waits for room
        QVERIFY(!writer.done());
        QCOMPARE(sink.buffersInFlight(), 6);
        // The waiting writer holds no lock that other threads' calls need.
        sink.SetStreamPlayer(nullptr);
        QVERIFY(!writer.done());
        MemoryWaveOut::release(1);
        QTRY_VERIFY_WITH_TIMEOUT(writer.done(), 2000);
        writer.join();
        QCOMPARE(sink.buffersInFlight(), 6);

        MemoryWaveOut::release(6);
        QVERIFY(drained(sink));
        {
            QMutexLocker locker(&lock);
            QCOMPARE(completionThreads.size(), 7);
            for (QThread* thread : completionThreads) {
                QVERIFY(thread != QThread::currentThread());
                QCOMPARE(thread, completionThreads.first());
            }
        }
        sink.DeInit();
        QCOMPARE(MemoryWaveOut::closeCount(), 1);
    }

    // A Write waiting on a full device that returns nothing ends at once on AbortWrite (the
    // sink stays open) or on DeInit, which drops the queue instead of waiting for it.
    void blockedWriteEndsOnAbortOrDeInit_data()
    {
        QTest::addColumn<bool>("deInit");
        QTest::newRow("abort") << false;
        QTest::newRow("deinit") << true;
    }
    void blockedWriteEndsOnAbortOrDeInit()
    {
        QFETCH(bool, deInit);
        useDevice("memory:manual");
        cWavOutput sink;
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        sink.Init(&format);
        const QByteArray block = Tone::pcm16(1000, 44100, 2);
        SeventhWrite writer(sink, block);
        // The device thread has handed the six over (on a loaded machine that takes a while).
        QVERIFY(MemoryWaveOut::waitForWaiting(6, 5000));
        QTest::qWait(50); // nothing happens: the seventh write waits for room
        QVERIFY(!writer.done());

        QElapsedTimer clock;
        clock.start();
        if (deInit)
            sink.DeInit();
        else
            sink.AbortWrite();
        QTRY_VERIFY_WITH_TIMEOUT(writer.done(), 2000);
        // The device would be given up on after five seconds.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        writer.join();
        QCOMPARE(MemoryWaveOut::played().size(), 6 * block.size());
        QCOMPARE(sink.IsOpen(), !deInit);
        if (!deInit) {
            // Only that Write was ended: the next one plays once there is room.
            std::thread next([&] { writeBlock(sink, block, 7); });
            MemoryWaveOut::release(1);
            next.join();
            // The queue hands the buffer to the device on its own thread.
            QTRY_COMPARE_WITH_TIMEOUT(MemoryWaveOut::played().size(), 7 * block.size(), 2000);
            sink.DeInit();
        }
        QCOMPARE(sink.buffersInFlight(), 0);
        QCOMPARE(MemoryWaveOut::closeCount(), 1);
    }

    // A second Init closes the first device before it opens the new one.
    void initOnAnOpenDeviceReopens()
    {
        useDevice("memory:");
        cWavOutput sink;
        const PcmFormat stereo = PcmFormat::make(44100, 2, 16);
        const PcmFormat mono = PcmFormat::make(32000, 1, 16);
        sink.Init(&stereo);
        sink.Init(&mono);
        QVERIFY(sink.IsOpen());
        QCOMPARE(MemoryWaveOut::openCount(), 2);
        QCOMPARE(MemoryWaveOut::closeCount(), 1);
        QCOMPARE(MemoryWaveOut::lastFormat().samplesPerSec, 32000u);
        QCOMPARE(MemoryWaveOut::lastFormat().channels, quint16(1));
        sink.DeInit();
        QCOMPARE(MemoryWaveOut::closeCount(), 2);
    }

    // Devices or formats that cannot play give Error(3) at once; the closed sink ignores
    // Write and its DeInit only reports zero levels.
    void failedInitGivesError3_data()
    {
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<int>("channels");
        QTest::newRow("absent device") << QByteArray("quillmere_absent_device") << 2;
        QTest::newRow("absent card") << QByteArray("hw:97,0") << 2;
        QTest::newRow("six channels") << QByteArray("memory:") << 6;
    }
    void failedInitGivesError3()
    {
        QFETCH(QByteArray, device);
        QFETCH(int, channels);
        useDevice(device.constData());
        cWavOutput sink;
        QSignalSpy errors(&sink, &cOutputDevice::Error);
        QSignalSpy spectrum(&sink, &cOutputDevice::SpectrumChanged);
        const PcmFormat format = PcmFormat::make(44100, quint16(channels), 16);
        QElapsedTimer timer;
        timer.start();
        sink.Init(&format);
        QVERIFY(timer.elapsed() < 2000);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toInt(), 3);
        QVERIFY(!sink.IsOpen());
        const QByteArray block = Tone::pcm16(100, 44100, channels);
        sink.Write(0, 0, 0, 0, reinterpret_cast<const uchar*>(block.constData()),
                   quint32(block.size()));
        QCOMPARE(sink.buffersInFlight(), 0);
        sink.DeInit();
        QCOMPARE(spectrum.size(), 1);
        QCOMPARE(levelsOf(spectrum.first()), kZeroLevels);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(MemoryWaveOut::openCount(), 0);
    }

    // A generated 2 s WAV plays to its end: bit rate, title, started, times and end of file
    // are reported to the stream player; Stop then reports closed.
    void localFilePlaysToTheEnd_data()
    {
        QTest::addColumn<QByteArray>("device");
        QTest::newRow("null device") << QByteArray("null");
        QTest::newRow("in-memory device") << QByteArray("memory:");
    }
    void localFilePlaysToTheEnd()
    {
        QFETCH(QByteArray, device);
        useDevice(device.constData());
        const QString path = makeWav("tone2s.wav", 2.0);
        QVERIFY(!path.isEmpty());
        LocalPlayer player;
        Host& host = player.host;
        cWavOutput& sink = player.sink;
        QCOMPARE(sink.OpenFile(path), 0);
        QVERIFY(sink.IsOpen());
        QCOMPARE(sink.PlayFile(0, 7), 0);
        QTRY_VERIFY_WITH_TIMEOUT(host.events().contains("eof 7"), 5000);
        QCOMPARE(host.eventsWithout("time "),
                 QStringList({"bitrate 176", "title ' ' ''", "started 7", "eof 7"}));
        int total = -1;
        const QList<int> times = host.times(&total);
        QCOMPARE(total, 2);
        QVERIFY(!times.isEmpty());
        QCOMPARE(times.last(), 2);
        QVERIFY(std::is_sorted(times.begin(), times.end()));
        if (device.startsWith("memory:")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(MemoryWaveOut::played() == file.readAll().mid(44));
        }

        QCOMPARE(sink.Stop(), 0);
        QCOMPARE(host.events().last(), QString("closed 7"));
        QVERIFY(!sink.IsOpen());
        QVERIFY(!host.wrongPlayer);
    }

    // PlayFile with the id being played seeks, in whole frames from the first audio byte.
    void playFileWithTheSameIdSeeks()
    {
        useDevice("memory:manual");
        const QString path = makeWav("seek.wav", 3.0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray audio = file.readAll().mid(44);
        LocalPlayer player;
        Host& host = player.host;
        cWavOutput& sink = player.sink;
        QCOMPARE(sink.OpenFile(path), 0);
        QCOMPARE(sink.PlayFile(0, 3), 0);
        QVERIFY(MemoryWaveOut::waitForWaiting(4, 2000)); // four buffers pushed at the start
        QCOMPARE(sink.PlayFile(10000001, 3), 0);         // 1 s (and a little: not a frame)
        MemoryWaveOut::release(1);
        QTRY_COMPARE_WITH_TIMEOUT(MemoryWaveOut::played().size(), 5 * 20000, 2000);
        const QByteArray played = MemoryWaveOut::played();
        QVERIFY(played.left(4 * 20000) == audio.left(4 * 20000));
        QVERIFY(played.mid(4 * 20000) == audio.mid(176400, 20000));
        QCOMPARE(host.events().last(), QString("time 1/3"));
        MemoryWaveOut::release(100);
        sink.Stop();
        QCOMPARE(host.events().last(), QString("closed 3"));
    }

    // Files that cannot be played report an error and leave the sink closed.
    void unplayableFileReportsError_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << "missing.wav" << QByteArray();
        QTest::newRow("not a WAV") << "text.wav" << QByteArray("just some text, not RIFF");
        QTest::newRow("four channels")
            << "quad.wav" << WavFixture(44100, 4, 16).setData(QByteArray(800, '\0')).bytes();
    }
    void unplayableFileReportsError()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(name);
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        LocalPlayer player;
        Host& host = player.host;
        cWavOutput& sink = player.sink;
        QCOMPARE(sink.OpenFile(path), 1);
        QVERIFY(!sink.IsOpen());
        QVERIFY(host.events().contains("error -1"));
    }

    // Stop while the file is being refilled, from another thread: playback ends cleanly
    // with closed and without end of file.
    void stopFromAnotherThreadWhilePlaying()
    {
        useDevice("memory:paced");
        const QString path = makeWav("long.wav", 4.0);
        LocalPlayer player;
        Host& host = player.host;
        cWavOutput& sink = player.sink;
        QCOMPARE(sink.OpenFile(path), 0);
        QCOMPARE(sink.PlayFile(0, 9), 0);
        QTRY_VERIFY_WITH_TIMEOUT(host.events().contains("time 1/4"), 3000);
        std::thread stopper([&] { sink.Stop(); });
        // Refills keep running here meanwhile; the stopper is joined whatever the outcome.
        QTest::qWaitFor([&] { return host.events().last() == "closed 9"; }, 10000);
        stopper.join();
        QCOMPARE(host.events().last(), QString("closed 9"));
        QVERIFY(!host.events().contains("eof 9"));
        QVERIFY(!sink.IsOpen());
        QCOMPARE(sink.buffersInFlight(), 0);
        const int count = host.events().size();
        QTest::qWait(100); // nothing happens after the close
        QCOMPARE(host.events().size(), count);
    }

    // One sink plays file after file; each plays completely.
    void playsFilesOneAfterAnother()
    {
        useDevice("memory:");
        const QString first = makeWav("first.wav", 0.5);
        const QString second = makeWav("second.wav", 0.7, 22050, 1);
        Host host;
        cWavOutput sink;
        sink.setLocalPlaybackReports(&host);
        for (int round = 1; round <= 2; ++round) {
            const QString& path = round == 1 ? first : second;
            sink.SetStreamPlayer(kPlayer);
            QCOMPARE(sink.OpenFile(path), 0);
            QCOMPARE(sink.PlayFile(0, round), 0);
            QTRY_VERIFY_WITH_TIMEOUT(host.events().contains(QString("eof %1").arg(round)), 3000);
            sink.Stop();
        }
        QFile a(first);
        QFile b(second);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY(MemoryWaveOut::played() == a.readAll().mid(44) + b.readAll().mid(44));
        QCOMPARE(host.eventsWithout("time ").filter("bitrate"),
                 QStringList({"bitrate 176", "bitrate 44"}));
    }
};

QL_TEST_MAIN(TestWavOutput)
#include "tst_cwavoutput.moc"
