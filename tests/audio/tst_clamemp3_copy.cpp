#include "apppaths.h"
#include "cchannelplayer.h"
#include "clamemp3.h"
#include "database.h"
#include "mp3fixtureprobe.h"
#include "mp3frames.h"
#include "testenv.h"
#include "tst_cstreamplayer_support.h"

using namespace LivePlayTest;

// The MP3 recorder on a live MP3 stream played by the real reader: the stream's own frames
// when the chosen quality is at or above the stream's bit rate, encoding otherwise and from
// the frame on where the stream changes its format.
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

// The frames of an MP3 byte sequence from its start; the walk stops at the first byte that is
// no frame header.
struct FrameWalk {
    QList<qint64> starts;
    QList<Mp3FrameHeader> frames;
    qint64 end = 0; // the byte after the last whole frame
};

FrameWalk walk(const QByteArray& bytes)
{
    FrameWalk result;
    Mp3FrameHeader frame;
    while (result.end + 4 <= bytes.size() &&
           Mp3FrameHeader::parse(reinterpret_cast<const uint8_t*>(bytes.constData()) + result.end,
                                 frame) &&
           result.end + frame.frameSize <= bytes.size()) {
        result.starts.append(result.end);
        result.frames.append(frame);
        result.end += frame.frameSize;
    }
    return result;
}

QByteArray readAll(const QString& path)
{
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

    const QByteArray tone128 = tone("a128.mp3", 8.0, 44100, 128);
    QTest::newRow("stream at the chosen quality") << tone128 << 128 << -1 << true;
    QTest::newRow("chosen quality above the stream") << tone128 << 256 << -1 << true;
    QTest::newRow("stream above the chosen quality")
        << tone("a192.mp3", 8.0, 44100, 192) << 128 << -1 << false;
    // 48 kHz after the first eight seconds: copied up to there, encoded after.
    QTest::newRow("stream changes its format")
        << tone128 + tone("b48k.mp3", 4.0, 48000, 128) << 128 << int(tone128.size()) << true;
}

void tst_cLameMP3Copy::recordsStream()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, chosenKbps);
    QFETCH(int, copiedFormatEnd);
    QFETCH(bool, copies);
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
    auto* recorder = new cLameMP3(path);
    QCOMPARE(recorder->LoadEncoder(chosenKbps, false, false, 0), 1);
    player.StartRecording(recorder);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 2 * 16000, 15000); // two seconds
    if (changes) {
        // Recorded into the second format for a second (its audio is encoded at 128 kbit/s).
        QTRY_VERIFY_WITH_TIMEOUT(!recorder->isCopying(), 15000);
        const qint64 atChange = QFileInfo(path).size();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > atChange + 16000, 15000);
    } else {
        QCOMPARE(recorder->isCopying(), copies);
    }
    player.StopRecording();
    QTRY_VERIFY(log.has(8));
    player.Stop();

    const QByteArray file = readAll(path);
    const FrameWalk frames = walk(file);
    // Whole frames from the first byte to the last, all in the format of the first.
    QCOMPARE(frames.end, qint64(file.size()));
    QVERIFY(frames.frames.size() > 20);
    for (const Mp3FrameHeader& frame : frames.frames)
        QVERIFY(frame.sameStream(frames.frames.first()));
    QCOMPARE(frames.frames.first().sampleRate, 44100);

    const FrameWalk streamFrames = walk(stream);
    const qint64 at = stream.indexOf(file.left(4096));
    if (!copies) {
        QCOMPARE(at, qint64(-1));
        QCOMPARE(frames.frames.first().bitrate, chosenKbps);
    } else {
        // The file begins at a frame of the stream, bit for bit ...
        QVERIFY(at >= 0);
        QVERIFY(streamFrames.starts.contains(at));
        qint64 copied = 0;
        for (int i = 0; i < frames.frames.size(); ++i) {
            const int size = frames.frames.at(i).frameSize;
            if (file.mid(copied, size) != stream.mid(at + copied, size))
                break;
            copied += size;
        }
        if (changes) {
            // ... up to where the stream's format changed, then encoded frames follow.
            QCOMPARE(at + copied, qint64(copiedFormatEnd));
            QVERIFY(copied < file.size());
        } else {
            // ... and ends with a whole frame of the stream.
            QCOMPARE(copied, qint64(file.size()));
            QVERIFY(streamFrames.starts.contains(at + copied) || at + copied == stream.size());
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
