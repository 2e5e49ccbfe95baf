#include "alsawaveout.h"
#include "memorywaveout.h"
#include "testenv.h"
#include "waveout.h"
#include "waveoutfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

class TestWaveOut : public QObject
{
    Q_OBJECT

private slots:
    void init() { MemoryWaveOut::clear(); }

    // Without $QUILLMERE_AUDIO_DEVICE or a sound server the device is ALSA's "default"; here the
    // user's asoundrc (under XDG_CONFIG_HOME) routes it into a file. Runs first: alsa-lib reads its
    // configuration once.
    void defaultDeviceIsAlsaDefault()
    {
        QTemporaryDir dir;
        const QString capture = dir.filePath("default.raw");
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + "/alsa";
        QVERIFY(QDir().mkpath(config));
        QFile asoundrc(config + "/asoundrc");
        QVERIFY(asoundrc.open(QIODevice::WriteOnly));
        asoundrc.write(QString("pcm.!default { type file slave.pcm \"null\" file \"%1\" "
                               "format \"raw\" }\n")
                           .arg(capture)
                           .toUtf8());
        asoundrc.close();

        const QByteArray saved = qgetenv("QUILLMERE_AUDIO_DEVICE");
        qunsetenv("QUILLMERE_AUDIO_DEVICE");
        qunsetenv("PULSE_SERVER"); // and no sound server in the test's runtime folder
        std::unique_ptr<WaveOutDevice> out = WaveOut::create();
        qputenv("QUILLMERE_AUDIO_DEVICE", saved);

        const WaveOutFormat format = makeFormat(1, 2, 44100, 16);
        ToneBuffers tone(format, 3, 2205);
        Recorder recorder;
        QVERIFY2(out->open(format, &recorder), qPrintable(out->errorString()));
        writeAll(*out, tone);
        QVERIFY(recorder.waitFor(3, 0));
        QVERIFY(out->close());
        QVERIFY(recorder.waitFor(3, 1));
        QFile file(capture);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == tone.all());
    }

    void deviceNameFollowsEnvironment()
    {
        const QByteArray saved = qgetenv("QUILLMERE_AUDIO_DEVICE");
        qunsetenv("QUILLMERE_AUDIO_DEVICE");
        QCOMPARE(WaveOut::deviceName(), QString("default"));
        qputenv("QUILLMERE_AUDIO_DEVICE", "memory:manual");
        QCOMPARE(WaveOut::deviceName(), QString("memory:manual"));
        qputenv("QUILLMERE_AUDIO_DEVICE", saved);
    }

    // Every written buffer comes back once, in write order, on the device's thread, and the
    // closed notice comes once after the last buffer.
    void playsInOrderOnItsOwnThread_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bits");
        QTest::newRow("memory 16-bit stereo") << "memory:" << 1 << 2 << 44100 << 16;
        QTest::newRow("null 16-bit stereo") << "null" << 1 << 2 << 44100 << 16;
        QTest::newRow("null 16-bit mono 22050") << "null" << 1 << 1 << 22050 << 16;
        QTest::newRow("null 8-bit mono") << "null" << 1 << 1 << 8000 << 8;
        QTest::newRow("null float stereo 48000") << "null" << 3 << 2 << 48000 << 32;
    }
    void playsInOrderOnItsOwnThread()
    {
        QFETCH(QString, device);
        QFETCH(int, tag);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(int, bits);
        const WaveOutFormat format =
            makeFormat(quint16(tag), quint16(channels), quint32(rate), quint16(bits));
        ToneBuffers tone(format, 12, 2000);
        Recorder recorder;
        std::unique_ptr<WaveOutDevice> out = WaveOut::create(device);
        QVERIFY2(out->open(format, &recorder), qPrintable(out->errorString()));
        writeAll(*out, tone);
        QVERIFY(recorder.waitFor(12, 0));
        QVERIFY(out->close());
        QVERIFY(recorder.waitFor(12, 1));

        QCOMPARE(recorder.done.size(), 12);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(recorder.done.at(i), &tone.headers[i]);
        QThread* deviceThread = recorder.threads.first();
        QVERIFY(deviceThread != QThread::currentThread());
        QCOMPARE(recorder.threads.count(deviceThread), 12);
        QCOMPARE(recorder.doneAfterClose, 0);
        QVERIFY(!out->close()); // a second close has nothing to close and sends no notice
        QTest::qWait(50);       // nothing happens: no late second notice
        QCOMPARE(recorder.closed, 1);
    }

    // The in-memory device keeps what was played; a file: device writes it to disk unchanged.
    void deliversTheBytes_data()
    {
        QTest::addColumn<bool>("alsaFile");
        QTest::newRow("memory") << false;
        QTest::newRow("ALSA file plug-in") << true;
    }
    void deliversTheBytes()
    {
        QFETCH(bool, alsaFile);
        QTemporaryDir dir;
        const QString capture = dir.filePath("capture.raw");
        const QString name = alsaFile ? QString("file:FILE=%1,FORMAT=raw").arg(capture)
                                      : QString("memory:immediate");
        const WaveOutFormat format = makeFormat(1, 2, 44100, 16);
        ToneBuffers tone(format, 5, 4410);
        Recorder recorder;
        {
            std::unique_ptr<WaveOutDevice> out = WaveOut::create(name);
            QVERIFY2(out->open(format, &recorder), qPrintable(out->errorString()));
            writeAll(*out, tone);
            QVERIFY(recorder.waitFor(5, 0));
            QVERIFY(out->close());
            QVERIFY(recorder.waitFor(5, 1));
        }
        QByteArray played = MemoryWaveOut::played();
        if (alsaFile) {
            QFile file(capture);
            QVERIFY(file.open(QIODevice::ReadOnly));
            played = file.readAll();
        }
        QCOMPARE(played.size(), tone.all().size());
        QVERIFY(played == tone.all());
    }

    // Held buffers wait; reset returns all of them before it returns and the device plays on.
    void resetReturnsQueuedBuffers()
    {
        const WaveOutFormat format = makeFormat(1, 2, 44100, 16);
        ToneBuffers tone(format, 6, 1000);
        Recorder recorder;
        std::unique_ptr<WaveOutDevice> out = WaveOut::create("memory:manual");
        QVERIFY(out->open(format, &recorder));
        writeAll(*out, tone);
        QVERIFY(MemoryWaveOut::waitForWaiting(6, 2000));
        QTest::qWait(30); // nothing happens: held buffers are not reported done
        QCOMPARE(recorder.doneCount(), 0);

        MemoryWaveOut::release(2);
        QVERIFY(recorder.waitFor(2, 0));
        QTest::qWait(30); // nothing happens: no buffer beyond the released two
        QCOMPARE(recorder.doneCount(), 2);

        QVERIFY(out->reset());
        QCOMPARE(recorder.doneCount(), 6); // delivered before reset returned
        for (int i = 0; i < 6; ++i)
            QCOMPARE(recorder.done.at(i), &tone.headers[i]);

        // Still open after the reset.
        WaveOutBuffer again{tone.bytes[0].constData(), quint32(tone.bytes[0].size()), 99};
        QVERIFY(out->write(&again));
        MemoryWaveOut::release(1);
        QVERIFY(recorder.waitFor(7, 0));
        QCOMPARE(recorder.done.last(), &again);

        // Close returns what is still held, then reports closed.
        QVERIFY(out->write(&again));
        QVERIFY(MemoryWaveOut::waitForWaiting(1, 2000));
        QVERIFY(out->close());
        QVERIFY(recorder.waitFor(8, 1));
        QCOMPARE(recorder.doneAfterClose, 0);
        QVERIFY(!out->write(&again));
        QVERIFY(!out->reset());
    }

    // A paced device plays in real time: 300 ms of audio take about 300 ms.
    void pacedDeviceTakesRealTime()
    {
        const WaveOutFormat format = makeFormat(1, 2, 44100, 16);
        ToneBuffers tone(format, 3, 4410); // 3 x 100 ms
        Recorder recorder;
        std::unique_ptr<WaveOutDevice> out = WaveOut::create("memory:paced");
        QVERIFY(out->open(format, &recorder));
        QElapsedTimer timer;
        timer.start();
        writeAll(*out, tone);
        QVERIFY(recorder.waitFor(1, 0));
        const qint64 first = timer.elapsed();
        QVERIFY(recorder.waitFor(3, 0));
        const qint64 all = timer.elapsed();
        // The upper bounds leave room for a loaded machine; the lower ones show the pace.
        QVERIFY2(first >= 95 && first < 1500, qPrintable(QString::number(first)));
        QVERIFY2(all >= 295 && all < 3000, qPrintable(QString::number(all)));
        QVERIFY(out->close());
        QVERIFY(recorder.waitFor(3, 1));
    }

    void reopensAfterClose()
    {
        const WaveOutFormat format = makeFormat(1, 1, 44100, 16);
        ToneBuffers tone(format, 2, 1000);
        Recorder recorder;
        std::unique_ptr<WaveOutDevice> out = WaveOut::create("null");
        for (int round = 1; round <= 3; ++round) {
            QVERIFY2(out->open(format, &recorder), qPrintable(out->errorString()));
            QVERIFY(!out->open(format, &recorder)); // already open
            writeAll(*out, tone);
            QVERIFY(out->close());
            QVERIFY(recorder.waitFor(2 * round, round));
        }
    }

    // The volume is applied as sound enters the ALSA buffer, so the buffer is short enough that
    // a volume change or mute is heard within 150 ms; its periods are long enough that the
    // writer (and a sound server's client thread) wakes at most about 25 times a second; at
    // least three periods, so that PulseAudio's plug-in keeps some in its sink.
    void alsaBufferIsShortAndWakesSeldom_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::newRow("CD stereo") << 2 << 44100;
        QTest::newRow("48 kHz mono") << 1 << 48000;
        QTest::newRow("22 kHz stereo") << 2 << 22050;
    }
    void alsaBufferIsShortAndWakesSeldom()
    {
        QFETCH(int, channels);
        QFETCH(int, rate);
        AlsaWaveOut out(QStringLiteral("null"));
        QString error;
        QVERIFY2(out.open(makeFormat(1, quint16(channels), quint32(rate), 16), &error),
                 qPrintable(error));
        using std::chrono::milliseconds;
        // A volume change is heard within 150 ms; the writer wakes at most 25 times a second.
        QVERIFY(out.bufferTime() <= milliseconds(130));
        QVERIFY(out.periodTime() >= milliseconds(35));
        QVERIFY(out.bufferTime() >= 3 * out.periodTime());
        out.close();
        QCOMPARE(out.bufferTime().count(), 0);
    }

    // Absent devices and unplayable formats fail at once with a reason.
    void refusesWhatItCannotOpen_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("bits");
        QTest::newRow("unknown ALSA device") << "quillmere_no_such_device" << 1 << 16;
        QTest::newRow("absent card") << "hw:97,0" << 1 << 16;
        QTest::newRow("compressed format") << "null" << 2 << 4;
        QTest::newRow("12-bit PCM") << "null" << 1 << 12;
        QTest::newRow("unknown memory mode") << "memory:bogus" << 1 << 16;
    }
    void refusesWhatItCannotOpen()
    {
        QFETCH(QString, device);
        QFETCH(int, tag);
        QFETCH(int, bits);
        WaveOutFormat format = makeFormat(quint16(tag), 2, 44100, quint16(bits));
        Recorder recorder;
        std::unique_ptr<WaveOutDevice> out = WaveOut::create(device);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!out->open(format, &recorder));
        QVERIFY(timer.elapsed() < 2000);
        QVERIFY(!out->errorString().isEmpty());
        QVERIFY(!out->close());
        WaveOutBuffer buffer;
        QVERIFY(!out->write(&buffer));
        QTest::qWait(20); // nothing happens: no notice
        QCOMPARE(recorder.closed, 0);
    }
};

QL_TEST_MAIN(TestWaveOut)
#include "tst_waveout.moc"
