/*
 * Tests the MP3 encoder library through its function table, both directly and through files
 * written by Mp3Fixture. Whole files are probed for format, length, level and decode errors, and
 * their tag is read byte by byte. Direct calls follow the order init, encode, deinit, close, and
 * calls outside that order must be refused. One loaded library serves all tests, and the last test
 * runs several streams on it at once and expects the same bytes as from single runs.
 */
#include "mp3fixture.h"
#include "mp3fixtureprobe.h"
#include "testenv.h"
#include "tone.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <vector>

namespace
{
// Encodes pcm in pieces of at most the chunk size; empty on failure or when a piece of output
// does not start with a frame header (output is handed out in whole frames).
QByteArray encode(LameEncApi& api, BeConfig config, const QByteArray& pcm)
{
    uint32_t chunk = 0;
    uint32_t size = 0;
    BeStream stream = nullptr;
    // init() gets the address of this function's own copy of config, so parallel callers do not
    // share it. It sets the chunk length and the output size that the buffer is made from.
    if (api.init(&config, &chunk, &size, &stream) != BE_OK)
        return {};
    std::vector<uint8_t> buffer(size);
    QByteArray out;
    const auto* samples = reinterpret_cast<const int16_t*>(pcm.constData());
    // Counts 16-bit values over all channels, not sample frames, in the same unit as chunk. Three
    // seconds of 44.1 kHz stereo are 264600 values: with a chunk of 2304 that makes 114 full
    // pieces and a last one of 1944.
    const qint64 total = pcm.size() / 2;
    for (qint64 done = 0; done < total; done += chunk) {
        uint32_t produced = 0;
        const uint32_t count = uint32_t(qMin<qint64>(chunk, total - done));
        // An encoder may hold back input and produce nothing, so the header is looked at only when
        // bytes came out. A header starts with eleven set bits: all of the first byte and the top
        // three of the second.
        if (api.encode(stream, count, samples + done, buffer.data(), &produced) != BE_OK ||
            (produced > 0 && (buffer[0] != 0xFF || (buffer[1] & 0xE0) != 0xE0)))
            return {};
        out.append(reinterpret_cast<const char*>(buffer.data()), produced);
    }
    // deinit() hands out what the encoder still holds, so its output has to be appended before the
    // stream is closed; without it the end of the sound would be missing.
    uint32_t produced = 0;
    if (api.deinit(stream, buffer.data(), &produced) != BE_OK)
        return {};
    out.append(reinterpret_cast<const char*>(buffer.data()), produced);
    api.close(stream);
    return out;
}
} // namespace

class TestLameEnc : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A failure in initTestCase() keeps the other tests from running, so they can use the
        // function pointers without checking them.
        QVERIFY2(m_api.load(Mp3Fixture::libraryPath()), qPrintable(m_api.library.errorString()));
        QVERIFY(m_dir.isValid());
    }

    void encodesWhatFfmpegReads_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<bool>("vbr");
        QTest::addColumn<int>("expectedBitrate");
        QTest::newRow("44.1 kHz stereo 128") << 44100 << 2 << 128 << false << 128000;
        QTest::newRow("44.1 kHz mono 64") << 44100 << 1 << 64 << false << 64000;
        // MPEG-1 Layer III has no 196 kbit/s step; the nearest is 192.
        QTest::newRow("48 kHz stereo 196 rounds") << 48000 << 2 << 196 << false << 192000;
        // At 22.05 kHz the MPEG-2 table applies, which ends at 160 kbit/s, so 256 comes down to
        // that.
        QTest::newRow("22.05 kHz mono 256 clamps") << 22050 << 1 << 256 << false << 160000;
        QTest::newRow("8 kHz mono 64") << 8000 << 1 << 64 << false << 64000;
        // An expected rate of 0 skips the bit rate check, as a variable rate has no fixed value to
        // compare.
        QTest::newRow("44.1 kHz stereo VBR") << 44100 << 2 << 256 << true << 0;
    }
    void encodesWhatFfmpegReads()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bitrate);
        QFETCH(bool, vbr);
        QFETCH(int, expectedBitrate);
        // The bit rate is not part of the name. The rows differ in rate, channels or vbr, but a
        // new row differing only in bit rate would write to the same file.
        const QString path =
            m_dir.filePath(QString("tone-%1-%2-%3.mp3").arg(rate).arg(channels).arg(vbr));
        Mp3Options options;
        options.bitrate = bitrate;
        options.vbr = vbr;
        QVERIFY2(Mp3Fixture::writeTone(path, 10.0, rate, channels, options),
                 qPrintable(Mp3Fixture::errorString()));
        const Mp3Probe probe = Mp3Probe::probe(path);
        QVERIFY2(probe.ok, qPrintable(probe.error));
        QCOMPARE(probe.format, QString("mp3"));
        QCOMPARE(probe.sampleRate, rate);
        QCOMPARE(probe.channels, channels);
        if (expectedBitrate)
            QCOMPARE(probe.bitRate, qint64(expectedBitrate));
        // Encoder delay and padding add about 2000 samples, 0.05 s at 44.1 kHz.
        const double tolerance = qMax(0.1, 2200.0 / rate);
        // At 8 kHz, 2200 samples last 0.275 s and set the tolerance; at 22.05 kHz and above they
        // take less than 0.1 s, so that lower bound applies.
        QVERIFY2(qAbs(probe.duration - 10.0) <= tolerance,
                 qPrintable(QString::number(probe.duration)));
        QCOMPARE(probe.decodeErrors, 0);
        // A 0.5 sine has an RMS of about 0.354.
        QVERIFY2(qAbs(probe.rms - 0.354) < 0.03, qPrintable(QString::number(probe.rms)));
    }

    void variableRateFileGetsFilledTag()
    {
        const QString path = m_dir.filePath("vbr.mp3");
        Mp3Options options;
        options.vbr = true;
        QVERIFY(Mp3Fixture::writeTone(path, 10.0, 44100, 2, options));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // MPEG-1 stereo: the tag follows 4 header and 32 side-information bytes.
        QCOMPARE(content.mid(36, 4), QByteArray("Xing"));
        const auto* tag = reinterpret_cast<const uchar*>(content.constData()) + 40;
        // The flags announce which fields follow: 1 for the frame count, 2 for the byte count and
        // 4 for the seek table, together 7. The fields therefore sit at offsets 4, 8 and 12 from
        // here, all big-endian.
        QCOMPARE(qFromBigEndian<quint32>(tag), quint32(7));
        const quint32 frames = qFromBigEndian<quint32>(tag + 4);
        QCOMPARE(qFromBigEndian<quint32>(tag + 8), quint32(content.size()));
        // 10 s at 1152 samples a frame, plus the encoder's delay and padding.
        QVERIFY2(frames >= 383 && frames <= 386, qPrintable(QString::number(frames)));
        // Seek table: rising byte positions, half the time at about half the bytes.
        QVERIFY(tag[12] <= 1);
        for (int i = 1; i < 100; ++i)
            QVERIFY(tag[12 + i] >= tag[12 + i - 1]);
        // Table entries are positions in 256ths of the file, so entry 50 of 100 should lie near
        // 128.
        QVERIFY(tag[12 + 50] > 100 && tag[12 + 50] < 156);

        // Filling twice leaves the file as it is.
        file.close();
        // The file was closed first because QFile refuses to open again while open; the reopened
        // file then shows what is on disk after the call.
        QCOMPARE(m_api.writeTag(QFile::encodeName(path).constData()), BE_OK);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    void fileWithoutTagFrameIsLeftAlone()
    {
        const QString path = m_dir.filePath("cbr.mp3");
        QVERIFY(Mp3Fixture::writeTone(path, 2.0));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // Finding no tag to fill counts as success, whereas a file that cannot be found, as below,
        // is an error.
        QCOMPARE(m_api.writeTag(QFile::encodeName(path).constData()), BE_OK);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QVERIFY(m_api.writeTag(QFile::encodeName(m_dir.filePath("missing.mp3")).constData()) !=
                BE_OK);
    }

    void refusesBadConfigurationAndCalls()
    {
        uint32_t chunk = 0;
        uint32_t size = 0;
        BeStream stream = nullptr;
        BeConfig config = LameEncApi::config(44100, 2, 128, false);
        config.kind = 1;
        QVERIFY(m_api.init(&config, &chunk, &size, &stream) != BE_OK);
        config = LameEncApi::config(44100, 2, 128, false);
        config.size = 330;
        QVERIFY(m_api.init(&config, &chunk, &size, &stream) != BE_OK);

        config = LameEncApi::config(44100, 2, 128, false);
        QCOMPARE(m_api.init(&config, &chunk, &size, &stream), BE_OK);
        QCOMPARE(chunk, uint32_t(2304));
        // The usual worst case for LAME output, 1.25 times the samples per channel plus 7200: 1440
        // + 7200 = 8640 bytes. The chunk of 2304 is 1152 samples for each of two channels.
        QVERIFY(size >= uint32_t(1.25 * 1152 + 7200));
        // More samples than a chunk could overflow the caller's buffer: refused.
        const QByteArray pcm = Tone::pcm16(4096, 44100, 2);
        std::vector<uint8_t> buffer(size);
        uint32_t produced = 0;
        QVERIFY(m_api.encode(stream, 4096 * 2, reinterpret_cast<const int16_t*>(pcm.constData()),
                             buffer.data(), &produced) != BE_OK);
        // The refused call must leave the stream usable, so a full chunk is still accepted
        // afterwards.
        QCOMPARE(m_api.encode(stream, chunk, reinterpret_cast<const int16_t*>(pcm.constData()),
                              buffer.data(), &produced),
                 BE_OK);
        QCOMPARE(m_api.deinit(stream, buffer.data(), &produced), BE_OK);
        // Ending a stream works once, and so does closing it. The library has to recognise a
        // finished or closed handle and return an error.
        QVERIFY(m_api.deinit(stream, buffer.data(), &produced) != BE_OK);
        QCOMPARE(m_api.close(stream), BE_OK);
        QVERIFY(m_api.close(stream) != BE_OK);
        QVERIFY(m_api.encode(stream, 0, nullptr, buffer.data(), &produced) != BE_OK);

        BeVersionInfo version;
        m_api.version(&version);
        QCOMPARE(version.engineMajor, uint8_t(3));
    }

    void concurrentStreamsMatchSingleOnes()
    {
        const QByteArray stereo = Tone::pcm16(Tone::framesFor(3.0, 44100), 44100, 2, 440.0);
        const QByteArray mono = Tone::pcm16(Tone::framesFor(3.0, 22050), 22050, 1, 1000.0);
        const BeConfig stereoConfig = LameEncApi::config(44100, 2, 128, false);
        const BeConfig monoConfig = LameEncApi::config(22050, 1, 64, true);
        // The reference outputs are made one after the other before any thread starts.
        const QByteArray stereoAlone = encode(m_api, stereoConfig, stereo);
        const QByteArray monoAlone = encode(m_api, monoConfig, mono);
        QVERIFY(!stereoAlone.isEmpty() && !monoAlone.isEmpty());

        QList<QFuture<QByteArray>> runs;
        for (int i = 0; i < 6; ++i) {
            const bool isStereo = i % 2 == 0;
            // The byte arrays are captured by value and only read, so the threads share their data
            // without copying it. Even runs are stereo at a constant rate, odd ones mono at a
            // variable rate, so state leaking between streams would change the bytes.
            runs.append(QtConcurrent::run([this, isStereo, stereo, mono, stereoConfig, monoConfig] {
                return isStereo ? encode(m_api, stereoConfig, stereo)
                                : encode(m_api, monoConfig, mono);
            }));
        }
        // result() waits for its run to finish, and the order of the list tells which reference
        // applies.
        for (int i = 0; i < runs.size(); ++i)
            QCOMPARE(runs[i].result(), i % 2 == 0 ? stereoAlone : monoAlone);
    }

private:
    LameEncApi m_api;
    QTemporaryDir m_dir;
};

QL_TEST_MAIN(TestLameEnc)
#include "tst_lame_enc.moc"
