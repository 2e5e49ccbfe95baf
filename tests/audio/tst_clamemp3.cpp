/*
 * Runs cLameMP3 through recordings, file switches, frame copying and failures of loading, starting
 * or encoding, and judges it by its signals and the files it leaves behind. A test points AppPaths
 * at a program folder holding the encoder library it needs, calls LoadEncoder, then Init with a
 * PCM format, feeds audio in blocks and closes with DeInit. Finished files are read back by
 * Mp3Probe, by a frame walk or byte by byte, so DeInit has to come before those checks. The tests
 * share one temporary folder and keep their recordings apart by file name.
 */
#include "apppaths.h"
#include "clamemp3.h"
#include "mp3fixture.h"
#include "mp3fixtureprobe.h"
#include "testenv.h"
#include "tone.h"
#include "tst_recorderhelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

using RecorderTest::programFolderWith;
using RecorderTest::readAll;

namespace
{
constexpr int kFramesPerWrite = 8192;

void feed(cOutputDevice& sink, const QByteArray& pcm, int channels, int rate)
{
    RecorderTest::feed(sink, pcm, 2 * channels, rate, kFramesPerWrite);
}

template <typename Between>
void feed(cOutputDevice& sink, const QByteArray& pcm, int channels, int rate, Between between)
{
    RecorderTest::feed(sink, pcm, 2 * channels, rate, kFramesPerWrite, between);
}
} // namespace

class TestLameMP3 : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so a test that installs
    // another program folder does not affect the next one. Tests about a missing or broken library
    // replace the folder again in their own body.
    void init() { AppPaths::setProgramFolder(programFolderWith("liblame_enc.so")); }

    void recordsWhatFfmpegReads_data()
    {
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<bool>("jointStereo");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<qint64>("expectedBitrate");
        QTest::newRow("128 stereo") << 128 << false << 2 << 44100 << qint64(128000);
        QTest::newRow("0 means 128") << 0 << false << 2 << 44100 << qint64(128000);
        QTest::newRow("mono stays mono") << 64 << true << 1 << 44100 << qint64(64000);
        QTest::newRow("joint stereo 22.05 kHz") << 96 << true << 2 << 22050 << qint64(96000);
    }
    void recordsWhatFfmpegReads()
    {
        QFETCH(int, bitrate);
        QFETCH(bool, jointStereo);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(qint64, expectedBitrate);
        const QString path =
            m_dir.filePath(QString("rec-%1-%2-%3.mp3").arg(bitrate).arg(channels).arg(rate));
        cLameMP3 recorder(path);
        QCOMPARE(recorder.LoadEncoder(bitrate, false, jointStereo, 44000), 1);
        QCOMPARE(recorder.loadError(), 0);
        QSignalSpy errors(&recorder, &cOutputDevice::Error);
        QSignalSpy grown(&recorder, &cOutputDevice::FileSizeChanged);
        const PcmFormat format = PcmFormat::make(quint32(rate), quint16(channels), 16);
        recorder.Init(&format);
        QVERIFY(recorder.IsOpen());
        // Reader buffers of 8192 frames are larger than one encoder chunk.
        feed(recorder, Tone::pcm16(Tone::framesFor(10.0, rate), rate, channels), channels, rate);
        recorder.DeInit();
        QVERIFY(!recorder.IsOpen());
        QCOMPARE(errors.count(), 0);
        QCOMPARE(grown.count(), 2);
        QCOMPARE(qint64(recorder.GetFileSize()), QFileInfo(path).size());

        const Mp3Probe probe = Mp3Probe::probe(path);
        QVERIFY2(probe.ok, qPrintable(probe.error));
        QCOMPARE(probe.format, QString("mp3"));
        QCOMPARE(probe.sampleRate, rate);
        QCOMPARE(probe.channels, channels);
        QCOMPARE(probe.bitRate, expectedBitrate);
        // The encoder adds delay and padding, so the length is not exact. At 44100 Hz the 0.1 s
        // allowed are 4410 samples, a little under four frames of 1152.
        QVERIFY2(qAbs(probe.duration - 10.0) <= 0.1, qPrintable(QString::number(probe.duration)));
        QCOMPARE(probe.decodeErrors, 0);
    }

    void variableRateGetsFilledTag()
    {
        const QString path = m_dir.filePath("vbr.mp3");
        cLameMP3 recorder(path);
        QCOMPARE(recorder.LoadEncoder(128, true, false, 44000), 1);
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        recorder.Init(&format);
        feed(recorder, Tone::pcm16(Tone::framesFor(10.0, 44100), 44100, 2), 2, 44100);
        recorder.DeInit();
        const QByteArray bytes = readAll(path);
        // Offset 36 is the place of the tag in an MPEG-1 stereo frame: 4 bytes of header and 32 of
        // side information. The four letters end at 40, where the big-endian flags begin.
        QCOMPARE(bytes.mid(36, 4), QByteArray("Xing"));
        const auto* tag = reinterpret_cast<const uchar*>(bytes.constData()) + 40;
        // Bit 0 announces the frame count and bit 1 the byte count. Both have to be set, since the
        // fields at tag + 4 and tag + 8 have these meanings only then.
        QCOMPARE(qFromBigEndian<quint32>(tag) & 3, quint32(3));
        const quint32 frames = qFromBigEndian<quint32>(tag + 4);
        // The byte count covers the whole file with the tag frame, while the frame count checked
        // below leaves the tag frame out.
        QCOMPARE(qFromBigEndian<quint32>(tag + 8), quint32(bytes.size()));
        const Mp3Probe probe = Mp3Probe::probe(path);
        QVERIFY(probe.ok);
        // decodedFrames counts samples per channel. Ten seconds are 441000 samples, so at least
        // 383 frames are needed, which decode to 441216.
        QCOMPARE(probe.decodedFrames, qint64(frames) * 1152);
        QVERIFY2(qAbs(probe.duration - 10.0) <= 0.1, qPrintable(QString::number(probe.duration)));
    }

    void switchesFilesWithoutGap_data()
    {
        QTest::addColumn<bool>("vbr");
        QTest::newRow("constant rate") << false;
        QTest::newRow("variable rate") << true;
    }
    void switchesFilesWithoutGap()
    {
        QFETCH(bool, vbr);
        const QString first = m_dir.filePath(QString("part1-%1.mp3").arg(vbr));
        const QString second = m_dir.filePath(QString("part2-%1.mp3").arg(vbr));
        const qint64 frames = Tone::framesFor(12.0, 44100);
        cLameMP3 recorder(first);
        QCOMPARE(recorder.LoadEncoder(128, vbr, false, 44000), 1);
        QSignalSpy grown(&recorder, &cOutputDevice::FileSizeChanged);
        QSignalSpy errors(&recorder, &cOutputDevice::Error);
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        recorder.Init(&format);
        // The callback compares for equality, so the switch point has to fall on a block border.
        // Six seconds are 264600 frames; 264600 / 8192 gives 32, and 33 * 8192 = 270336.
        const qint64 switchAt =
            (Tone::framesFor(6.0, 44100) / kFramesPerWrite + 1) * kFramesPerWrite;
        feed(recorder, Tone::pcm16(frames, 44100, 2), 2, 44100, [&](qint64 frame) {
            if (frame == switchAt)
                recorder.SetNextFileName(second);
        });
        QCOMPARE(recorder.fileName(), second);
        recorder.DeInit();
        QCOMPARE(errors.count(), 0);
        QCOMPARE(grown.count(), 2);

        const Mp3Probe a = Mp3Probe::probe(first);
        const Mp3Probe b = Mp3Probe::probe(second);
        QVERIFY2(a.ok && b.ok, qPrintable(a.error + b.error));
        QCOMPARE(a.decodeErrors + b.decodeErrors, 0);
        // Together the parts hold all the audio plus the encoder's delay and padding (under
        // two frames); a gap or an overlap would show as a whole frame or more.
        const qint64 together = a.decodedFrames + b.decodedFrames;
        QVERIFY2(together >= frames && together < frames + 2 * 1152,
                 qPrintable(QString::number(together - frames)));
        // The first part ends where the switch came, less what the encoder still held
        // (its look-ahead, a few frames).
        const qint64 lag = switchAt - a.decodedFrames;
        // A negative lag would mean that the first part holds audio from after the switch; the
        // upper limit is 5760 samples, about 0.13 s.
        QVERIFY2(lag >= 0 && lag < 5 * 1152, qPrintable(QString::number(lag)));
        // Only a variable-rate recording has a tag frame, in its first part.
        QCOMPARE(readAll(first).mid(36, 4) == "Xing", vbr);
        QVERIFY(readAll(second).mid(36, 4) != "Xing");
    }

    void copiesWholeFramesBehindTheirTag_data()
    {
        QTest::addColumn<qint64>("earlyFrames"); // decoded audio before the first packet
        QTest::addColumn<bool>("split");
        QTest::newRow("from the first packet") << qint64(0) << false;
        // The recording began inside a delivery: its packets went by before.
        QTest::newRow("early audio waits for the first frame") << qint64(8820) << false;
        QTest::newRow("a new part begins with its own tag") << qint64(0) << true;
    }
    void copiesWholeFramesBehindTheirTag()
    {
        QFETCH(qint64, earlyFrames);
        QFETCH(bool, split);
        // Four seconds of a 128 kbit/s stream, packet by packet with their decoded audio, to a
        // recorder at 256 kbit/s.
        const QString source = m_dir.filePath("stream128.mp3");
        QVERIFY(QFile::exists(source) || Mp3Fixture::writeTone(source, 4.0));
        const QByteArray stream = readAll(source);
        const RecorderTest::FrameWalk frames = RecorderTest::walkFrames(stream);
        QCOMPARE(frames.end, qint64(stream.size()));
        const QString first = m_dir.filePath(QString("copy-%1-%2.mp3").arg(earlyFrames).arg(split));
        const QString second =
            m_dir.filePath(QString("copy-%1-%2-b.mp3").arg(earlyFrames).arg(split));
        cLameMP3 recorder(first);
        QCOMPARE(recorder.LoadEncoder(256, false, false, 48000), 1);
        QSignalSpy errors(&recorder, &cOutputDevice::Error);
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        recorder.Init(&format);
        // One frame's worth of sound, 1152 * 4 = 4608 bytes, goes along with each packet. The
        // finished file is compared with the packets, so repeating the same sound does no harm.
        const QByteArray pcm = Tone::pcm16(1152, 44100, 2);
        // Times are in units of 100 ns: 8820 samples become 2000000, or 0.2 s. The temporary PCM
        // array lives until the end of the whole statement, so its pointer is valid for the length
        // of the Write call.
        if (earlyFrames > 0)
            recorder.Write(
                0, 0, earlyFrames * 10000000 / 44100, 0,
                reinterpret_cast<const uchar*>(Tone::pcm16(earlyFrames, 44100, 2).constData()),
                quint32(earlyFrames * 4));
        const int switchAt = split ? int(frames.frames.size() / 2) : -1;
        for (int i = 0; i < frames.frames.size(); ++i) {
            if (i == switchAt)
                recorder.SetNextFileName(second);
            MediaPacket packet;
            packet.codec = MediaCodec::Mp3;
            packet.bitrate = 128000;
            // Packet times go on behind the early audio: with 8820 early samples packet 1 starts
            // at sample 9972, or 2261224 units. The conversion to qint64 comes first because 1152
            // * 10000000 does not fit into 32 bits.
            packet.time = (earlyFrames + qint64(i) * 1152) * 10000000 / 44100;
            packet.duration = 1152 * 10000000LL / 44100;
            packet.data = reinterpret_cast<const uchar*>(stream.constData()) + frames.starts.at(i);
            packet.length = quint32(frames.frames.at(i).frameSize);
            recorder.WritePacket(0, packet);
            recorder.Write(0, packet.time, packet.duration, 0,
                           reinterpret_cast<const uchar*>(pcm.constData()), quint32(pcm.size()));
        }
        QVERIFY(recorder.isCopying());
        recorder.DeInit();
        QCOMPARE(errors.count(), 0);

        // Each file: a filled "Info" tag frame, then the stream's frames bit for bit.
        QStringList parts = {first};
        if (split)
            parts.append(second);
        // Counts the stream frames found so far across the parts, so that the second part is
        // compared from the very frame behind the last one of the first part.
        qint64 at = 0;
        for (const QString& part : parts) {
            const QByteArray bytes = readAll(part);
            const RecorderTest::FrameWalk walk = RecorderTest::walkFrames(bytes);
            QCOMPARE(walk.end, qint64(bytes.size()));
            const int tagAt = walk.frames.first().tagOffset();
            QCOMPARE(bytes.mid(tagAt, 4), QByteArray("Info"));
            const auto* tag = reinterpret_cast<const uchar*>(bytes.constData()) + tagAt + 4;
            QCOMPARE(qFromBigEndian<quint32>(tag + 4), quint32(walk.frames.size() - 1));
            QCOMPARE(qFromBigEndian<quint32>(tag + 8), quint32(bytes.size()));
            const QByteArray copied = bytes.mid(walk.starts.at(1));
            QCOMPARE(stream.mid(frames.starts.at(int(at)), copied.size()), copied);
            at += walk.frames.size() - 1;
            for (int i = 1; i < walk.frames.size(); ++i)
                QCOMPARE(walk.frames.at(i).bitrate, 128);
            // The length FFmpeg gives is the frames' own.
            const Mp3Probe probe = Mp3Probe::probe(part);
            QVERIFY2(probe.ok, qPrintable(probe.error));
            // Exactly 1152 samples for each copied frame: nothing is trimmed for encoder delay,
            // and the tag frame does not count as audio.
            QCOMPARE(probe.decodedFrames, qint64(walk.frames.size() - 1) * 1152);
            QVERIFY2(qAbs(probe.duration - (walk.frames.size() - 1) * 1152.0 / 44100) < 0.03,
                     qPrintable(QString::number(probe.duration)));
        }
        // Over all parts each stream frame was found once; a frame lost or doubled at the split
        // would change the sum or fail the comparison above.
        QCOMPARE(at, qint64(frames.frames.size()));
    }

    void loadFailures_data()
    {
        // Code 1 stands for a library that was not found and 2 for one that was found but lacks a
        // function the recorder needs.
        QTest::addColumn<QString>("build");
        QTest::addColumn<int>("loadError");
        QTest::newRow("missing") << QString() << 1;
        QTest::newRow("without beVersion") << "lame_enc_partial/liblame_enc.so" << 2;
    }
    void loadFailures()
    {
        QFETCH(QString, build);
        QFETCH(int, loadError);
        AppPaths::setProgramFolder(programFolderWith(build));
        cLameMP3 recorder(m_dir.filePath("never.mp3"));
        QCOMPARE(recorder.LoadEncoder(128, false, false, 44000), 0);
        QCOMPARE(recorder.loadError(), loadError);
        // Without an encoder the sink cannot start.
        QSignalSpy errors(&recorder, &cOutputDevice::Error);
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        recorder.Init(&format);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toInt(), 3);
        QVERIFY(!recorder.IsOpen());
        QVERIFY(!QFile::exists(m_dir.filePath("never.mp3")));
    }

    void userFolderCopyMustBeTheBuiltOne()
    {
        // With no library in the program folder, the copy in the user folder is the one
        // LoadEncoder can find.
        AppPaths::setProgramFolder(programFolderWith(QString()));
        const QString userCopy = AppPaths::folder(0) + cLameMP3::libraryFileName();
        // QFile::copy does not overwrite, so a copy left by an interrupted run has to go first.
        QFile::remove(userCopy);
        QVERIFY(QFile::copy(Mp3Fixture::libraryPath(), userCopy));
        {
            cLameMP3 recorder(m_dir.filePath("user.mp3"));
            QCOMPARE(recorder.LoadEncoder(128, false, false, 44000), 1);
        }
        // A changed copy is not loaded.
        QFile changed(userCopy);
        QVERIFY(changed.open(QIODevice::Append));
        changed.write("x");
        changed.close();
        cLameMP3 recorder(m_dir.filePath("user.mp3"));
        QCOMPARE(recorder.LoadEncoder(128, false, false, 44000), 0);
        // A refused copy is reported with the same code as a missing library, though a single
        // appended byte is the whole difference.
        QCOMPARE(recorder.loadError(), 1);
        // Removed so that later tests do not find a copy in the user folder.
        QFile::remove(userCopy);
    }

    void startFailures_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("error");
        // The first row fails on its 32-bit float samples with the working library; the second has
        // plain 16-bit PCM and fails through a library that refuses the start at 48000 Hz.
        QTest::newRow("float input") << "liblame_enc.so"
                                     << "float.mp3" << 44100 << 32 << 3;
        QTest::newRow("encoder refuses") << "lame_enc_failing/liblame_enc.so"
                                         << "refused.mp3" << 48000 << 16 << 3;
    }
    void startFailures()
    {
        QFETCH(QString, build);
        QFETCH(QString, fileName);
        QFETCH(int, rate);
        QFETCH(int, bits);
        QFETCH(int, error);
        AppPaths::setProgramFolder(programFolderWith(build));
        cLameMP3 recorder(m_dir.filePath(fileName));
        QCOMPARE(recorder.LoadEncoder(128, false, false, 44000), 1);
        QSignalSpy errors(&recorder, &cOutputDevice::Error);
        const PcmFormat format = PcmFormat::make(
            quint32(rate), 2, quint16(bits), bits == 32 ? PcmFormat::TagFloat : PcmFormat::TagPcm);
        recorder.Init(&format);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toInt(), error);
        QVERIFY(!recorder.IsOpen());
        // Data and DeInit after a failed start are to be ignored quietly: the error count stays at
        // 1.
        feed(recorder, Tone::pcm16(4096, 44100, 2), 2, 44100);
        recorder.DeInit();
        QCOMPARE(errors.count(), 1);
    }

    void encodeFailureClosesWithError()
    {
        // The library that refused 48000 Hz in startFailures accepts 44100 Hz, so the recorder
        // opens and the failure comes with the encoding.
        AppPaths::setProgramFolder(programFolderWith("lame_enc_failing/liblame_enc.so"));
        cLameMP3 recorder(m_dir.filePath("failing.mp3"));
        QCOMPARE(recorder.LoadEncoder(128, false, false, 44000), 1);
        QSignalSpy errors(&recorder, &cOutputDevice::Error);
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        recorder.Init(&format);
        QVERIFY(recorder.IsOpen());
        // Three blocks are sent so that some may follow the failure; the error is still expected
        // just once and the sink closes itself.
        feed(recorder, Tone::pcm16(3 * kFramesPerWrite, 44100, 2), 2, 44100);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toInt(), 3);
        QVERIFY(!recorder.IsOpen());
    }

    void initOnOpenSinkContinues()
    {
        const QString path = m_dir.filePath("continued.mp3");
        cLameMP3 recorder(path);
        QCOMPARE(recorder.LoadEncoder(128, false, false, 44000), 1);
        const PcmFormat format = PcmFormat::make(44100, 2, 16);
        recorder.Init(&format);
        const QByteArray pcm = Tone::pcm16(Tone::framesFor(1.0, 44100), 44100, 2);
        feed(recorder, pcm, 2, 44100);
        // An Init on an open sink is expected to change nothing: the mono format at 22050 Hz is
        // ignored, and the audio after it is still 44100 Hz stereo.
        const PcmFormat other = PcmFormat::make(22050, 1, 16);
        recorder.Init(&other);
        feed(recorder, pcm, 2, 44100);
        recorder.DeInit();
        const Mp3Probe probe = Mp3Probe::probe(path);
        QCOMPARE(probe.sampleRate, 44100);
        // Two feeds of one second make 88200 samples, give or take less than 2304. A file started
        // anew by the second Init would hold about 44100.
        QVERIFY(qAbs(probe.decodedFrames - 2 * 44100) < 2 * 1152);
    }

private:
    QTemporaryDir m_dir;
};

QL_TEST_MAIN(TestLameMP3)
#include "tst_clamemp3.moc"
