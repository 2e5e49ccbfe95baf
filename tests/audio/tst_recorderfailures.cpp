/*
 * Drives a WAV and an MP3 recorder through the same three failures, by way of the cOutputDevice
 * interface once makeRecorder() has built them. The failure strikes on opening or while two
 * seconds of tone are fed in pieces; the Error signals are counted before and after DeInit(). Only
 * then is the file read back from disk. An MP3 recorder needs the program folder with the encoder,
 * which init() sets ahead of each row.
 */
#include "apppaths.h"
#include "clamemp3.h"
#include "cwavdiskwriter.h"
#include "mp3fixtureprobe.h"
#include "testenv.h"
#include "tone.h"
#include "tst_recorderhelpers.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

using RecorderTest::FileSizeLimit;

namespace
{
constexpr int kFramesPerWrite = 4096;
constexpr int kRate = 44100;
// Nothing creates this folder below m_dir, so a file in it cannot be created.
const QString kMissingFolder = QStringLiteral("no/such/folder/");

// Gives null when the encoder does not load, which ends the row at the caller's QVERIFY.
std::unique_ptr<cOutputDevice> makeRecorder(const QString& kind, const QString& path)
{
    if (kind == QLatin1String("mp3")) {
        auto recorder = std::make_unique<cLameMP3>(path);
        if (recorder->LoadEncoder(128, false, false, 44000) != 1)
            return nullptr;
        return recorder;
    }
    return std::make_unique<cWavDiskWriter>(path);
}

// The caller must make sure that four bytes follow at; the position need not be aligned.
quint32 le32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData()) + at);
}

// What a recorder left behind is a complete file of its kind: every size field of a WAV file
// matches, an MP3 file decodes.
bool completeFile(const QString& kind, const QString& path)
{
    if (kind == QLatin1String("mp3"))
        return Mp3Probe::probe(path).ok;
    const QByteArray bytes = RecorderTest::readAll(path);
    // The size check comes first because the last field read ends at byte 42 + 4 = 46. A file of
    // 20000 bytes must hold 19992 at 4 and 19954 at 42.
    return bytes.size() >= 46 && bytes.left(4) == "RIFF" &&
           le32(bytes, 4) == quint32(bytes.size() - 8) &&
           le32(bytes, 42) == quint32(bytes.size() - 46);
}

} // namespace

// Both recorders fail the same way: one Error(2) when a file cannot be created or written, the
// sink closes, later writes and the close add nothing, and what was written stays a file.
class TestRecorderFailures : public QObject
{
    Q_OBJECT
private slots:
    void init() { AppPaths::setProgramFolder(RecorderTest::programFolderWith("liblame_enc.so")); }

    void failuresCloseWithError_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failure");
        for (const char* kind : {"wav", "mp3"})
            for (const char* failure : {"uncreatable file", "failed switch", "full disk"})
                QTest::addRow("%s, %s", kind, failure) << kind << failure;
    }

    void failuresCloseWithError()
    {
        QFETCH(QString, kind);
        QFETCH(QString, failure);
        const bool uncreatable = failure == QLatin1String("uncreatable file");
        // The row's tag, such as "wav, full disk", is the file name, so rows sharing m_dir do not
        // meet in one file.
        const QString path =
            m_dir.filePath((uncreatable ? kMissingFolder : QString()) + QTest::currentDataTag());
        std::unique_ptr<cOutputDevice> recorder = makeRecorder(kind, path);
        QVERIFY(recorder);
        // Attached before Init(), where creating the file can already fail.
        QSignalSpy errors(recorder.get(), &cOutputDevice::Error);
        const PcmFormat format = PcmFormat::make(kRate, 2, 16);
        recorder->Init(&format);
        QCOMPARE(recorder->IsOpen(), !uncreatable);

        const QByteArray pcm = Tone::pcm16(Tone::framesFor(2.0, kRate), kRate, 2);
        {
            // 20000 bytes hold more than a second of neither kind.
            std::unique_ptr<FileSizeLimit> limit;
            // A piece is 4096 * 4 = 16384 bytes of PCM, so WAV data passes the limit with the
            // second one. The limit holds for the whole process and therefore ends with this
            // block.
            if (failure == QLatin1String("full disk"))
                limit = std::make_unique<FileSizeLimit>(20000);
            RecorderTest::feed(*recorder, pcm, 4, kRate, kFramesPerWrite, [&](qint64 frame) {
                // Frame 12288 is the start of the fourth piece, so the first file already has
                // audio to keep.
                if (failure == QLatin1String("failed switch") && frame == 3 * kFramesPerWrite)
                    recorder->SetNextFileName(m_dir.filePath(kMissingFolder + "next"));
            });
        }
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toInt(), 2);
        QVERIFY(!recorder->IsOpen());
        if (uncreatable)
            QCOMPARE(recorder->GetFileSize(), 0);
        recorder->DeInit();
        QCOMPARE(errors.count(), 1);
        // After a failed switch, path is still the first file, not "next".
        if (!uncreatable)
            QVERIFY(completeFile(kind, path));
    }

private:
    QTemporaryDir m_dir;
};

QL_TEST_MAIN(TestRecorderFailures)
#include "tst_recorderfailures.moc"
