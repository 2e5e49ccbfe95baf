/*
 * Checks CBuffer, the format arithmetic of CSoundBase and the reading of WAV files by CSoundFile.
 * The file tests write a WAV into a shared temporary directory, open it through the CSoundFile
 * constructor and compare the parsed bounds with the bytes that reading returns. Accepted files
 * are read until no buffer comes back, which shows that reading stops at the end of the audio and
 * not at the end of the file. Refused files must leave an object on which every call tried fails
 * in a defined way.
 */
#include "csoundfile.h"
#include "testenv.h"
#include "tone.h"
#include "wavfixture.h"

#include <QTemporaryDir>

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestCSoundFile : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAndSetters()
    {
        CSoundBase base;
        QCOMPARE(base.GetChannels(), 2);
        QCOMPARE(base.GetSamplesPerSec(), 48000);
        QCOMPARE(base.GetBitsPerSample(), 16);
        // The derived fields follow from the other three: 2 channels * 16 bits / 8 = 4 bytes per
        // frame, and 48000 * 4 = 192000 bytes per second.
        QCOMPARE(base.GetFormat()->avgBytesPerSec, quint32(192000));
        QCOMPARE(base.GetFormat()->blockAlign, quint16(4));
        QCOMPARE(base.GetBufferFrames(), 5000);
        // Unsupported values are ignored, so the earlier format stays in force.
        base.SetBitsPerSample(4);
        base.SetSamplesPerSec(0);
        base.SetChannels(-1);
        QCOMPARE(base.GetBitsPerSample(), 16);
        QCOMPARE(base.GetSamplesPerSec(), 48000);
        QCOMPARE(base.GetChannels(), 2);
        base.SetChannels(1);
        base.SetBitsPerSample(24);
        base.SetSamplesPerSec(44100);
        // Each setter has to refresh the derived fields: one 24-bit channel takes 3 bytes, and
        // 44100 * 3 = 132300.
        QCOMPARE(base.GetFormat()->blockAlign, quint16(3));
        QCOMPARE(base.GetFormat()->avgBytesPerSec, quint32(132300));

        CBuffer owned(16);
        QCOMPARE(owned.size(), 16);
        QVERIFY(owned.owns());
        owned.Clear();
        QCOMPARE(QByteArray(owned.data(), 16), QByteArray(16, '\0'));
        // A null pointer with a length, like a negative size, gives an empty buffer, so size()
        // never promises bytes that are not there.
        CBuffer wrapped(nullptr, 10);
        QCOMPARE(wrapped.size(), 0);
        QCOMPARE(CBuffer(-5).size(), 0);
    }

    void buffersFollowTheFormat_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QList<int>>("sizes");
        // A full buffer holds 5000 frames, here 20000 bytes at 4 bytes per frame. 12000 frames
        // therefore arrive as 5000, 5000 and 2000.
        QTest::newRow("stereo") << 2 << 12000 << QList<int>{20000, 20000, 8000};
        // Exactly one buffer's worth of audio: no empty buffer may follow it.
        QTest::newRow("mono") << 1 << 5000 << QList<int>{10000};
        QTest::newRow("header only") << 2 << 0 << QList<int>{};
    }
    void buffersFollowTheFormat()
    {
        QFETCH(int, channels);
        QFETCH(int, frames);
        QFETCH(QList<int>, sizes);
        const QString path = m_dir.filePath(QString("plain%1-%2.wav").arg(channels).arg(frames));
        const QByteArray pcm = Tone::pcm16(frames, 44100, channels);
        QVERIFY(WavFixture::writePcm16(path, pcm, 44100, channels));
        CSoundFile file(path);
        QVERIFY(file.IsOpen());
        QCOMPARE(file.GetMode(), 1);
        // 12 bytes of RIFF header, 8 + 16 of fmt chunk and 8 of data chunk header come before the
        // audio.
        QCOMPARE(file.dataStart, qint64(44));
        QCOMPARE(file.dataSize, qint64(pcm.size()));
        QCOMPARE(file.GetChannels(), channels);
        QCOMPARE(file.GetSamplesPerSec(), 44100);
        QByteArray read;
        QList<int> got;
        while (auto buffer = file.ReadBuffer()) {
            got.append(buffer->size());
            read.append(buffer->data(), buffer->size());
        }
        QCOMPARE(got, sizes);
        QCOMPARE(read, pcm);
        // Positions count from the start of the file, not of the audio, so the header is included.
        QCOMPARE(file.GetPosition(), qint64(44 + pcm.size()));
    }

    void readRefillsAndSeekStaysOnFrames()
    {
        const QString path = m_dir.filePath("seek.wav");
        const QByteArray pcm = Tone::pcm16(1000, 8000, 2);
        QVERIFY(WavFixture::writePcm16(path, pcm, 8000, 2));
        CSoundFile file(path);
        QVERIFY(file.IsOpen());
        // Odd offsets land on the frame before; outside the audio they are clamped.
        QCOMPARE(file.Seek(44 + 4 * 100 + 3), qint64(44 + 400));
        QCOMPARE(file.Seek(0), qint64(44));
        // 1000 frames of 4 bytes end at 44 + 4000. That end is itself a valid position, but
        // nothing can be read from it.
        QCOMPARE(file.Seek(1 << 20), qint64(44 + 4000));
        QVERIFY(!file.ReadBuffer());
        // Leaves 400 bytes, fewer than the buffer holds: Read still succeeds and shrinks size() to
        // what it delivered.
        file.Seek(44 + 3600);
        CBuffer buffer(1024);
        QVERIFY(file.Read(&buffer));
        QCOMPARE(buffer.size(), 400);
        QCOMPARE(QByteArray(buffer.data(), 400), pcm.right(400));
        QVERIFY(!file.Read(&buffer));
        QVERIFY(!file.Read(nullptr));
    }

    // Audio ends at the declared size; chunks after it are not played as sound.
    void dataSizeIsBounded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("dataSize");
        const QByteArray pcm = Tone::pcm16(100, 8000, 2);
        QTest::newRow("LIST after audio")
            << WavFixture(8000, 2).setData(pcm).addChunkAfterData("LIST", "INFOtest").bytes()
            << qint64(400);
        // The payload has an odd length, the case in which RIFF adds a pad byte that the chunk's
        // size does not count.
        QTest::newRow("LIST before audio")
            << WavFixture(8000, 2).setData(pcm).addChunkBeforeData("LIST", "odd").bytes()
            << qint64(400);
        QTest::newRow("declares more than the file")
            << WavFixture(8000, 2).setData(pcm).setDeclaredDataSize(100000).bytes() << qint64(400);
        // A declared size of 0 with audio behind it means the rest of the file is taken as audio.
        QTest::newRow("unfinished recording declares 0") << WavFixture(8000, 2)
                                                                .setData(pcm)
                                                                .setDeclaredDataSize(0)
                                                                .setDeclaredRiffSize(0)
                                                                .bytes()
                                                         << qint64(400);
        // 402 bytes are cut to 400, a whole number of 4-byte frames.
        QTest::newRow("partial frame dropped")
            << WavFixture(8000, 2).setData(pcm + "xy").bytes() << qint64(400);
        // 100 frames * 2 channels * 3 bytes = 600.
        QTest::newRow("extensible 24-bit")
            << WavFixture(8000, 2, 24).setFmtSize(40).setData(Tone::pcm(100, 8000, 2, 24)).bytes()
            << qint64(600);
        QTest::newRow("float")
            << WavFixture(8000, 1, 32, 3).setData(Tone::pcm(100, 8000, 1, 32, true)).bytes()
            << qint64(400);
        QTest::newRow("fmt of 16 bytes")
            << WavFixture(8000, 2).setFmtSize(16).setData(pcm).bytes() << qint64(400);
    }
    void dataSizeIsBounded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, dataSize);
        const QString path = m_dir.filePath("bounded.wav");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        // Closing flushes the bytes to disk before CSoundFile opens the same path.
        out.close();
        CSoundFile file(path);
        QVERIFY(file.IsOpen());
        QCOMPARE(file.dataSize, dataSize);
        // Holds for both the 40-byte fmt chunk, which has room for extra fields, and the 16-byte
        // one, which ends before this field.
        QCOMPARE(file.GetFormat()->cbSize, quint16(0));
        qint64 total = 0;
        while (auto buffer = file.ReadBuffer())
            total += buffer->size();
        QCOMPARE(total, dataSize);
    }

    void refusesMalformedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray pcm = Tone::pcm16(100, 8000, 2);
        QTest::newRow("no channels") << WavFixture(8000, 2).setChannels(0).setData(pcm).bytes();
        // The audio matches the header here, so the channel count alone is the reason for refusal.
        QTest::newRow("six channels")
            << WavFixture(8000, 6).setData(Tone::pcm16(100, 8000, 6)).bytes();
        QTest::newRow("byte rate 0")
            << WavFixture(8000, 2).setAvgBytesPerSec(0).setData(pcm).bytes();
        QTest::newRow("block align 0") << WavFixture(8000, 2).setBlockAlign(0).setData(pcm).bytes();
        QTest::newRow("rate 0") << WavFixture(0, 2).setData(pcm).bytes();
        QTest::newRow("12 bits") << WavFixture(8000, 2, 12).setData(pcm).bytes();
        QTest::newRow("ADPCM tag") << WavFixture(8000, 2, 16, 2).setData(pcm).bytes();
        QTest::newRow("extensible of other kind")
            << WavFixture(8000, 2, 16, 0x55).setFmtSize(40).setData(pcm).bytes();
        // 14 bytes end just before the bits-per-sample field.
        QTest::newRow("fmt too short") << WavFixture(8000, 2).setFmtSize(14).setData(pcm).bytes();
        QTest::newRow("no fmt") << WavFixture(8000, 2).omitFmt().setData(pcm).bytes();
        QTest::newRow("not WAVE") << WavFixture(8000, 2).setFormType("AVI ").setData(pcm).bytes();
        // 36 bytes have room for the RIFF header and a 16-byte fmt chunk (12 + 24), but not for a
        // data chunk header after them.
        QTest::newRow("no data chunk") << WavFixture(8000, 2).bytes().left(36);
        QTest::newRow("empty file") << QByteArray();
    }
    void refusesMalformedFiles()
    {
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath("malformed.wav");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        CSoundFile file(path);
        QVERIFY(!file.IsOpen());
        QCOMPARE(file.GetMode(), 0);
        QVERIFY(!file.ReadBuffer());
        // A usable buffer, so the failure of Read comes from the file not being open.
        CBuffer buffer(64);
        QVERIFY(!file.Read(&buffer));
        // Without an open file Seek answers -1 instead of clamping as it does on an open one.
        QCOMPARE(file.Seek(100), qint64(-1));
        QCOMPARE(file.GetPosition(), qint64(0));
    }

    void missingFileIsNotOpen()
    {
        CSoundFile file(m_dir.filePath("absent.wav"));
        QVERIFY(!file.IsOpen());
    }

private:
    // Lives as long as the test object and deletes its files with it; tests use different file
    // names, while the rows of one test may overwrite the same file.
    QTemporaryDir m_dir;
};

QL_TEST_MAIN(TestCSoundFile)
#include "tst_csoundfile.moc"
