#include "csoundfile.h"
#include "cwavdiskwriter.h"
#include "testenv.h"
#include "tone.h"
#include "tst_recorderhelpers.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

using RecorderTest::readAll;

namespace
{
const PcmFormat kStereo = PcmFormat::make(44100, 2, 16);
constexpr int kFramesPerWrite = 4096;

void feed(cOutputDevice& sink, const QByteArray& pcm, int blockAlign, int rate)
{
    RecorderTest::feed(sink, pcm, blockAlign, rate, kFramesPerWrite);
}

template <typename Between>
void feed(cOutputDevice& sink, const QByteArray& pcm, int blockAlign, int rate, Between between)
{
    RecorderTest::feed(sink, pcm, blockAlign, rate, kFramesPerWrite, between);
}

quint32 le32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData()) + at);
}

// Checks the RIFF layout the recorder writes and returns the audio bytes.
QByteArray audioOf(const QString& path)
{
    const QByteArray bytes = readAll(path);
    if (bytes.size() < 46 || bytes.left(4) != "RIFF" ||
        le32(bytes, 4) != quint32(bytes.size() - 8) || bytes.mid(8, 8) != "WAVEfmt " ||
        le32(bytes, 16) != 18 || bytes.mid(38, 4) != "data" ||
        le32(bytes, 42) != quint32(bytes.size() - 46))
        return "bad layout";
    return bytes.mid(46);
}

} // namespace

class TestWavDiskWriter : public QObject
{
    Q_OBJECT
private slots:
    void recordsTwelveSeconds()
    {
        const QString path = m_dir.filePath("twelve.wav");
        const QByteArray pcm = Tone::pcm16(Tone::framesFor(12.0, 44100), 44100, 2);
        cWavDiskWriter writer(path);
        QSignalSpy grown(&writer, &cOutputDevice::FileSizeChanged);
        QSignalSpy errors(&writer, &cOutputDevice::Error);
        writer.Init(&kStereo);
        QVERIFY(writer.IsOpen());
        feed(writer, pcm, 4, 44100);
        QCOMPARE(grown.count(), 2);
        QCOMPARE(writer.GetFileSize(), pcm.size());
        QVERIFY(qAbs(writer.GetDuration() - 120000000) < 1000);
        writer.DeInit();
        QVERIFY(!writer.IsOpen());
        QCOMPARE(errors.count(), 0);
        QCOMPARE(audioOf(path), pcm);

        CSoundFile check(path);
        QVERIFY(check.IsOpen());
        QCOMPARE(check.dataSize, qint64(pcm.size()));
        QCOMPARE(check.GetSamplesPerSec(), 44100);
    }

    void switchesFileAtSixSeconds()
    {
        const QString first = m_dir.filePath("part1.wav");
        const QString second = m_dir.filePath("part2.wav");
        const QByteArray pcm = Tone::pcm16(Tone::framesFor(12.0, 44100), 44100, 2);
        cWavDiskWriter writer(first);
        QSignalSpy grown(&writer, &cOutputDevice::FileSizeChanged);
        writer.Init(&kStereo);
        const qint64 switchAt =
            (Tone::framesFor(6.0, 44100) / kFramesPerWrite + 1) * kFramesPerWrite;
        feed(writer, pcm, 4, 44100, [&](qint64 frame) {
            if (frame == switchAt)
                writer.SetNextFileName(second);
        });
        QCOMPARE(writer.fileName(), second);
        QCOMPARE(writer.GetFileSize(), int(pcm.size() - switchAt * 4));
        writer.DeInit();
        // Each file counts its own five-second steps: one in each.
        QCOMPARE(grown.count(), 2);
        const QByteArray a = audioOf(first);
        const QByteArray b = audioOf(second);
        QCOMPARE(a.size(), int(switchAt * 4));
        QCOMPARE(a + b, pcm);
    }

    void initOnOpenSinkContinues()
    {
        const QString path = m_dir.filePath("continued.wav");
        const QByteArray pcm = Tone::pcm16(4096, 44100, 2);
        cWavDiskWriter writer(path);
        writer.Init(&kStereo);
        feed(writer, pcm, 4, 44100);
        const PcmFormat other = PcmFormat::make(22050, 1, 16);
        writer.Init(&other);
        feed(writer, pcm, 4, 44100);
        writer.DeInit();
        const QByteArray bytes = readAll(path);
        QCOMPARE(le32(bytes, 24), quint32(44100));
        QCOMPARE(audioOf(path), pcm + pcm);
    }

    void extraFormatBytesAreNotWritten()
    {
        const QString path = m_dir.filePath("cbsize.wav");
        PcmFormat format = kStereo;
        format.cbSize = 22;
        cWavDiskWriter writer(path);
        writer.Init(&format);
        writer.DeInit();
        const QByteArray bytes = readAll(path);
        QCOMPARE(le32(bytes, 16), quint32(18));
        QCOMPARE(bytes.mid(36, 2), QByteArray(2, '\0'));
        QCOMPARE(audioOf(path), QByteArray());
    }

    void filePlayOperationsDoNothing()
    {
        cWavDiskWriter writer(m_dir.filePath("never.wav"));
        QCOMPARE(writer.OpenFile(m_dir.filePath("x.wav")), 0);
        QCOMPARE(writer.PlayFile(0, 1), 0);
        QCOMPARE(writer.Stop(), 0);
        QCOMPARE(writer.Pause(), 0);
        QCOMPARE(writer.Resume(), 0);
        QVERIFY(!writer.IsOpen());
        QVERIFY(!QFile::exists(m_dir.filePath("never.wav")));
    }

private:
    QTemporaryDir m_dir;
};

QL_TEST_MAIN(TestWavDiskWriter)
#include "tst_cwavdiskwriter.moc"
