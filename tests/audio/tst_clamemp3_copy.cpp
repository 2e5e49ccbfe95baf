#include "apppaths.h"
#include "cchannelplayer.h"
#include "clamemp3.h"
#include "database.h"
#include "mp3fixtureprobe.h"
#include "mp3frames.h"
#include "testenv.h"
#include "tst_cstreamplayer_support.h"
#include "tst_recorderhelpers.h"

using namespace LivePlayTest;
using namespace RecorderTest;

// The MP3 recorder on a live MP3 stream played by the real reader: the stream's own frames
// when the chosen quality is at or above the stream's bit rate, encoding otherwise; where the
// stream changes its format the encoded rest goes into a new part.
class tst_cLameMP3Copy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recordsStream_data();
    void recordsStream();

private:
    QTemporaryDir m_dir;
};

namespace
{
QByteArray tone(const QString& name, double seconds, int rate, int kbps)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    Mp3Options options;
    options.bitrate = kbps;
    if (!QFile::exists(path) && !Mp3Fixture::writeTone(path, seconds, rate, 2, options))
        qFatal("MP3 fixture: %s", qPrintable(Mp3Fixture::errorString()));
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void tst_cLameMP3Copy::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(Database::instance()->isOpen());
    QVERIFY(QFile::copy(Mp3Fixture::libraryPath(),
                        AppPaths::programFolder() + cLameMP3::libraryFileName()));
    watchThreadWarnings();
}

void tst_cLameMP3Copy::recordsStream_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("chosenKbps");
    QTest::addColumn<int>("copiedFormatEnd"); // bytes of the stream in its first format
    QTest::addColumn<bool>("copies");
    QTest::addColumn<bool>("mayCopy"); // setCopiesFrames

    const QByteArray tone128 = tone("a128.mp3", 8.0, 44100, 128);
    QTest::newRow("stream at the chosen quality") << tone128 << 128 << -1 << true << true;
    QTest::newRow("chosen quality above the stream") << tone128 << 256 << -1 << true << true;
    QTest::newRow("stream above the chosen quality")
        << tone("a192.mp3", 8.0, 44100, 192) << 128 << -1 << false << true;
    QTest::newRow("copies not wanted") << tone128 << 128 << -1 << false << false;
    // 48 kHz after the first eight seconds: copied up to there, encoded in a second part.
    QTest::newRow("stream changes its format") << tone128 + tone("b48k.mp3", 4.0, 48000, 128) << 128
                                               << int(tone128.size()) << true << true;
}

void tst_cLameMP3Copy::recordsStream()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, chosenKbps);
    QFETCH(int, copiedFormatEnd);
    QFETCH(bool, copies);
    QFETCH(bool, mayCopy);
    const bool changes = copiedFormatEnd > 0;

    IcyServer server;
    IcyServer::Route route;
    route.body = stream;
    route.bytesPerSecond = 32000; // twice the rate: the reader is not paced by a speaker
    route.burstBytes = 16000;
    server.setRoute("/rec", route);
    static int channelId = 530;
    ++channelId;
    addChannel(channelId, {server.url("/rec")});

    cChannelPlayer player;
    SignalLog log(&player);
    player.startThread();
    player.PlayChannel(Database::instance()->getChannel(channelId));
    QTRY_VERIFY_WITH_TIMEOUT(log.has(0), 10000);
    const QString path = m_dir.filePath(QStringLiteral("%1.mp3").arg(channelId));
    const QString nextPart = m_dir.filePath(QStringLiteral("%1_01.mp3").arg(channelId));
    auto* recorder = new cLameMP3(path);
    QCOMPARE(recorder->LoadEncoder(chosenKbps, false, false, 0), 1);
    recorder->setCopiesFrames(mayCopy);
    QAtomicInt partsAsked;
    QObject::connect(
        recorder, &cOutputDevice::NewPartNeeded, recorder,
        [&, recorder] {
            partsAsked.ref();
            recorder->SetNextFileName(nextPart);
        },
        Qt::DirectConnection);
    player.StartRecording(recorder);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 2 * 16000, 15000); // two seconds
    if (changes) {
        // Recorded into the second format for a second (its audio is encoded at 128 kbit/s).
        QTRY_VERIFY_WITH_TIMEOUT(!recorder->isCopying(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(nextPart).size() > 16000, 15000);
    } else {
        QCOMPARE(recorder->isCopying(), copies);
    }
    player.StopRecording();
    QTRY_VERIFY(log.has(8));
    player.Stop();

    QCOMPARE(partsAsked.loadRelaxed(), changes ? 1 : 0);
    const QByteArray file = readAll(path);
    const FrameWalk frames = walkFrames(file);
    // Whole frames from the first byte to the last, all in the format of the first.
    QCOMPARE(frames.end, qint64(file.size()));
    QVERIFY(frames.frames.size() > 20);
    for (const Mp3FrameHeader& frame : frames.frames)
        QVERIFY(frame.sameStream(frames.frames.first()));
    QCOMPARE(frames.frames.first().sampleRate, 44100);

    const FrameWalk streamFrames = walkFrames(stream);
    if (!copies) {
        QCOMPARE(stream.indexOf(file.left(4096)), qint64(-1));
        for (const Mp3FrameHeader& frame : frames.frames)
            QCOMPARE(frame.bitrate, chosenKbps);
    } else {
        // A tag frame, then the stream from one of its frames on, bit for bit ...
        QCOMPARE(file.mid(frames.frames.first().tagOffset(), 4), QByteArray("Info"));
        const QByteArray copied = file.mid(frames.starts.at(1));
        const qint64 at = stream.indexOf(copied.left(4096));
        QVERIFY(at >= 0);
        QVERIFY(streamFrames.starts.contains(at));
        QCOMPARE(stream.mid(at, copied.size()), copied);
        if (changes) {
            // ... up to where the stream's format changed; the next part is encoded.
            QCOMPARE(at + copied.size(), qint64(copiedFormatEnd));
            const QByteArray next = readAll(nextPart);
            const FrameWalk encoded = walkFrames(next);
            QCOMPARE(encoded.end, qint64(next.size()));
            QVERIFY(encoded.frames.size() > 20);
            for (const Mp3FrameHeader& frame : encoded.frames) {
                QCOMPARE(frame.sampleRate, 44100);
                QCOMPARE(frame.bitrate, chosenKbps);
            }
            QCOMPARE(stream.indexOf(next.mid(encoded.starts.at(1), 1024)), qint64(-1));
        } else {
            // ... and ends with a whole frame of the stream.
            QVERIFY(streamFrames.starts.contains(at + copied.size()) ||
                    at + copied.size() == stream.size());
        }
    }

    // The program's reader reads the file as a plain MP3 file.
    const Mp3Probe probe = Mp3Probe::probe(path);
    QVERIFY2(probe.ok, qPrintable(probe.error));
    QCOMPARE(probe.format, QStringLiteral("mp3"));
    QCOMPARE(probe.sampleRate, 44100);
    const double seconds = double(probe.decodedFrames) / probe.sampleRate;
    QVERIFY2(seconds > 1.9, qPrintable(QString::number(seconds)));
    LIVEPLAY_VERIFY_NO_THREAD_WARNINGS();
}

QL_TEST_MAIN(tst_cLameMP3Copy)
#include "tst_clamemp3_copy.moc"
