/*
 * Exercises cWavRangeEngine on small WAV files made on the spot: opening, the overview of one
 * level per page, cuts by page, writing a range out, and the errors for bad files. A test saves a
 * fixture into a shared temporary folder, opens it with an engine of its own and, where it cuts,
 * calls buildOverview before addCut. Ranges are given in frames, while cuts act on pages of 4096
 * frames. Output is checked byte by byte, or through samples that carry their own page number, so
 * a lost, repeated or misplaced page shows up.
 */
#include "cwavrangeengine.h"
#include "testenv.h"
#include "tone.h"
#include "wavfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

namespace
{
// 16-bit mono audio whose every sample holds the number of its page.
QByteArray pageNumbered(qint64 frames)
{
    // The bytes may start uninitialized because the loop writes both bytes of each frame. Page
    // numbers must fit in a qint16.
    QByteArray pcm(frames * 2, Qt::Uninitialized);
    for (qint64 frame = 0; frame < frames; ++frame)
        qToLittleEndian(qint16(frame / cWavRangeEngine::kPageFrames),
                        reinterpret_cast<uchar*>(pcm.data()) + frame * 2);
    return pcm;
}

// The page numbers of a page-numbered output, one entry per run of equal samples.
QList<int> pagesIn(const QByteArray& data)
{
    // Only neighbouring repeats are merged, so a page that turns up again later gets a second
    // entry and fails the comparison.
    QList<int> pages;
    for (int at = 0; at + 1 < data.size(); at += 2) {
        const int page =
            qFromLittleEndian<qint16>(reinterpret_cast<const uchar*>(data.constData()) + at);
        if (pages.isEmpty() || pages.last() != page)
            pages.append(page);
    }
    return pages;
}

// Offsets are not checked: the caller must pass at least four bytes from the given position.
quint32 le32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData()) + at);
}

quint16 le16(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(bytes.constData()) + at);
}

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Qt Test runs each private slot as a test of its own, and a slot with a partner ending in _data
// once for each row. The tests share the folder but no engine.
class TestWavRangeEngine : public QObject
{
    Q_OBJECT
private slots:
    void cutsRoundDownToPages()
    {
        const QString path =
            save("ten-thousand.wav", WavFixture(44100, 2).setData(Tone::pcm16(10000, 44100, 2)));
        cWavRangeEngine engine;
        engine.open(path);
        QVERIFY(engine.isReady());
        QCOMPARE(engine.frameCount(), qint64(10000));
        engine.buildOverview();
        QVERIFY(engine.isOverviewDone());
        QCOMPARE(engine.progress(), 100.0);
        // 10000 frames are two full pages and 1808 frames more, hence three pages.
        QCOMPARE(engine.remainingPageCount(), qint64(3));
        QCOMPARE(engine.overview(0).size(), 3);
        // 5000 / 4096 rounds down to 1, so the cut takes page 0 alone and pages 1 and 2 stay.
        QVERIFY(engine.addCut(0, 5000));
        QCOMPARE(engine.remainingPageCount(), qint64(2));
        QCOMPARE(engine.firstRemainingPage(), qint64(1));
        QCOMPARE(engine.remainingPageAt(1), qint64(2));
        QCOMPARE(engine.remainingOverview(1), engine.overview(1).mid(1));
    }

    void refusesCutsOutsideOrBeyondTheLimit()
    {
        const QString small =
            save("8192.wav", WavFixture(44100, 2).setData(Tone::pcm16(8192, 44100, 2)));
        cWavRangeEngine engine;
        engine.open(small);
        engine.buildOverview();
        // Three refusals: an end equal to the length, an empty range and a negative start.
        QVERIFY(!engine.addCut(0, 8192));
        QVERIFY(!engine.addCut(4096, 4096));
        QVERIFY(!engine.addCut(-4096, 4096));
        // One frame less is accepted. 8192 frames count as three pages, the last one empty,
        // because the count is frames / 4096 + 1; 8191 rounds down to one page cut, which leaves
        // two.
        QVERIFY(engine.addCut(0, 8191));
        QCOMPARE(engine.remainingPageCount(), qint64(2));

        const QString large =
            save("pages40.wav", WavFixture(8000, 1).setData(pageNumbered(40 * 4096)));
        cWavRangeEngine many;
        many.open(large);
        many.buildOverview();
        // Each cut takes the first page still left, so the same range removes pages 0, 1, 2 and so
        // on.
        for (int i = 0; i < cWavRangeEngine::kMaxCuts; ++i)
            QVERIFY(many.addCut(0, 4096));
        QCOMPARE(many.remainingPageCount(), qint64(41 - 32));
        QCOMPARE(many.firstRemainingPage(), qint64(32));
        // Nine pages are still there, so it is the number of cuts that refuses this one, not a
        // lack of audio.
        QVERIFY(!many.addCut(0, 4096));
    }

    void cuttingEverythingFailsFurtherCuts()
    {
        const QString path =
            save("three.wav", WavFixture(8000, 1).setData(pageNumbered(3 * 4096 - 1)));
        cWavRangeEngine engine;
        engine.open(path);
        engine.buildOverview();
        QCOMPARE(engine.remainingPageCount(), qint64(3));
        // 12287 frames make three pages. This cut takes page 1, the next spans both pages that are
        // left, and the last finds nothing to cut.
        QVERIFY(engine.addCut(4096, 8192));
        // Two pages remain; a cut over both would leave none.
        QVERIFY(engine.addCut(0, 8192));
        QVERIFY(!engine.addCut(0, 4096));
    }

    void laterCutsCountInTheRemainingAudio()
    {
        const qint64 frames = 10 * 4096 + 100;
        const QString path =
            save("numbered.wav", WavFixture(8000, 1).setData(pageNumbered(frames)));
        cWavRangeEngine engine;
        engine.open(path);
        engine.buildOverview();
        // Takes page 2. The remaining pages are then 0, 1, 3, 4, 5, 6 and up, so index 5 of the
        // next cut (20480 / 4096) means page 6, not page 5.
        QVERIFY(engine.addCut(8192, 12288));
        QVERIFY(engine.addCut(20480, 24576));
        QCOMPARE(engine.remainingPageAt(5), qint64(7));
        const QString out = m_dir.filePath("numbered-cut.wav");
        // An end beyond the audio is clamped to it.
        QVERIFY(engine.writeRange(out, 0, 1 << 30));
        const QByteArray bytes = readAll(out);
        // The RIFF size leaves out its own first 8 bytes; the data size leaves out the whole
        // 44-byte header.
        QCOMPARE(le32(bytes, 4), quint32(bytes.size() - 8));
        QCOMPARE(le32(bytes, 40), quint32(bytes.size() - 44));
        QCOMPARE(pagesIn(bytes.mid(44)), (QList<int>{0, 1, 3, 4, 5, 7, 8, 9, 10}));
        // Pages 0-9 are whole, page 10 holds the last 100 frames.
        QCOMPARE(bytes.size() - 44, int((8 * 4096 + 100) * 2));

        // A range that starts inside the remaining audio.
        QVERIFY(engine.writeRange(out, 2 * 4096 + 17, 5 * 4096));
        QCOMPARE(pagesIn(readAll(out).mid(44)), (QList<int>{3, 4, 5}));
    }

    void writesUncutRangeFromItsStartFrame()
    {
        const QByteArray pcm = Tone::pcm16(20000, 44100, 2);
        const QString path =
            save("uncut.wav", WavFixture(44100, 2).setData(pcm).addChunkBeforeData("LIST", "odd"));
        const QString out = m_dir.filePath("uncut-out.wav");
        // An older, longer file in the way is replaced, not overwritten in part.
        QVERIFY(WavFixture(44100, 2).setData(Tone::pcm16(100000, 44100, 2)).save(out));
        cWavRangeEngine engine;
        engine.open(path);
        QVERIFY(engine.isReady());
        // The RIFF header and a 16-byte fmt chunk take 36 bytes, LIST takes 8 + 3 and a padding
        // byte, and the data chunk's own header 8, so the samples start at 56.
        QCOMPARE(engine.dataStart(), qint64(36 + 12 + 8));
        // No overview is built here: writing does not need one. Frame 8000 lies inside page 1, and
        // the output must start exactly there, not at the page's edge. The end is clamped to
        // 20000.
        QVERIFY(engine.writeRange(out, 8000, 500000));
        QCOMPARE(engine.progress(), 100.0);
        const QByteArray bytes = readAll(out);
        // 12000 frames of 4 bytes after a 44-byte header, so the LIST chunk is not carried over.
        QCOMPARE(bytes.size(), 44 + (20000 - 8000) * 4);
        QCOMPARE(le32(bytes, 4), quint32(bytes.size() - 8));
        QCOMPARE(bytes.mid(44), pcm.mid(8000 * 4));
        QCOMPARE(le16(bytes, 20), quint16(1));
        QCOMPARE(le16(bytes, 32), quint16(4));
        // An empty range and one that starts past the last frame are both refused.
        QVERIFY(!engine.writeRange(out, 500, 500));
        QVERIFY(!engine.writeRange(out, 30000, 40000));
    }

    void writesTheInputFormat_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("fmtSize");
        QTest::addColumn<int>("blockAlign");
        QTest::newRow("32-bit float") << 32 << 3 << 2 << 18 << 8;
        QTest::newRow("32-bit integer keeps its tag") << 32 << 1 << 2 << 18 << 8;
        QTest::newRow("24-bit") << 24 << 1 << 2 << 16 << 6;
        // 20 bits take 3 bytes, so 5001 mono frames are 15003 bytes, an odd length with another
        // chunk behind it.
        QTest::newRow("20-bit mono, odd data") << 20 << 1 << 1 << 16 << 3;
    }
    void writesTheInputFormat()
    {
        QFETCH(int, bits);
        QFETCH(int, tag);
        QFETCH(int, channels);
        QFETCH(int, fmtSize);
        QFETCH(int, blockAlign);
        const qint64 frames = 5001;
        const QByteArray pcm = Tone::pcm(frames, 48000, channels, bits, tag == 3);
        const QString path = save("format.wav", WavFixture(48000, channels, bits, quint16(tag))
                                                    .setData(pcm)
                                                    .addChunkAfterData("LIST", "x"));
        cWavRangeEngine engine;
        engine.open(path);
        QVERIFY2(engine.isReady(), qPrintable(QString::number(engine.errorFlags())));
        QCOMPARE(engine.frameCount(), frames);
        engine.buildOverview();
        // A 0.5 sine peaks at about half of full scale on every page with a whole cycle.
        QVERIFY(qAbs(int(engine.overview(0).at(0)) - 32768) < 100);
        const QString out = m_dir.filePath("format-out.wav");
        QVERIFY(engine.writeRange(out, 0, frames));
        const QByteArray bytes = readAll(out);
        // The samples start after 20 bytes up to the fmt body, the body itself and the 8-byte data
        // header: 46 for the 32-bit rows, 44 for the others.
        const int header = 20 + fmtSize + 8;
        QCOMPARE(int(le32(bytes, 16)), fmtSize);
        QCOMPARE(int(le16(bytes, 20)), tag);
        QCOMPARE(int(le16(bytes, 22)), channels);
        QCOMPARE(int(le16(bytes, 32)), blockAlign);
        QCOMPARE(int(le16(bytes, 34)), bits);
        QCOMPARE(int(le32(bytes, 28)), blockAlign * 48000);
        QCOMPARE(bytes.mid(header - 8, 4), QByteArray("data"));
        QCOMPARE(bytes.mid(header), pcm);
        QCOMPARE(le32(bytes, 4), quint32(bytes.size() - 8));
    }

    void levelsAreClipped()
    {
        // Full negative scale is clipped to the largest level; full positive scale is not.
        QByteArray pcm;
        // The length is passed because the first byte is zero, which would end a plain C string.
        for (int i = 0; i < 4096; ++i)
            pcm.append("\x00\x80", 2);
        for (int i = 0; i < 4096; ++i)
            pcm.append("\xff\x7f", 2);
        const QString path = save("loud.wav", WavFixture(8000, 1).setData(pcm));
        cWavRangeEngine engine;
        engine.open(path);
        engine.buildOverview();
        // A level is twice the magnitude: 32768 gives 65536, one too many for quint16, and 32767
        // gives 65534. The closing 0 is the empty page counted after an exact multiple of 4096
        // frames.
        QCOMPARE(engine.overview(0), (QVector<quint16>{65535, 65534, 0}));
    }

    void reportsBadInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("flags");
        // The rows expect 8 when the RIFF mark or a leading fmt chunk is absent, 2 when a chunk's
        // size is out of bounds, and 4 when the sample layout is not accepted.
        const QByteArray pcm = Tone::pcm16(100, 8000, 2);
        QTest::newRow("not RIFF") << QByteArray("RIFX").append(pcm) << 8;
        // A valid fmt body, put back behind LIST, so that only its position is wrong.
        const QByteArray fmtBody = WavFixture(8000, 2).bytes().mid(20, 16);
        QTest::newRow("fmt not first") << WavFixture(8000, 2)
                                              .omitFmt()
                                              .addChunkBeforeData("LIST", "abcd")
                                              .addChunkBeforeData("fmt ", fmtBody)
                                              .setData(pcm)
                                              .bytes()
                                       << 8;
        QTest::newRow("fmt too long")
            << WavFixture(8000, 2).setFmtSize(256).setData(pcm).bytes() << 2;
        QTest::newRow("data beyond the file")
            << WavFixture(8000, 2).setData(pcm).setDeclaredDataSize(100000).bytes() << 2;
        QTest::newRow("8 bits") << WavFixture(8000, 2, 8).setData(pcm).bytes() << 4;
        QTest::newRow("16-bit float") << WavFixture(8000, 2, 16, 3).setData(pcm).bytes() << 4;
        QTest::newRow("33 channels") << WavFixture(8000, 33).setData(pcm).bytes() << 4;
        // A 24-bit stereo frame is 2 * 3 = 6 bytes, so 8 contradicts the other fields.
        QTest::newRow("block align of another layout")
            << WavFixture(8000, 2, 24).setBlockAlign(8).setData(pcm).bytes() << 4;
        QByteArray hugeChunk = WavFixture(8000, 2).setData(pcm).bytes();
        // Offset 36 is where the data chunk begins; the inserted chunk header declares far more
        // bytes than the file has.
        hugeChunk.insert(36, QByteArray("junk\xff\xff\xff\x0f", 8));
        QTest::newRow("chunk beyond the file") << hugeChunk << 2;
    }
    void reportsBadInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, flags);
        const QString path = m_dir.filePath("bad.wav");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing flushes the bytes to disk before the engine reads them.
        file.close();
        cWavRangeEngine engine;
        engine.open(path);
        QVERIFY(!engine.isReady());
        QCOMPARE(engine.errorFlags(), flags);
        engine.buildOverview();
        QVERIFY(!engine.isOverviewDone());
        QVERIFY(!engine.addCut(0, 4096));
        // Checked before the call as well, so the check after it proves that writeRange created
        // nothing.
        QVERIFY(!QFile::exists(m_dir.filePath("never.wav")));
        engine.writeRange(m_dir.filePath("never.wav"), 0, 10);
        QVERIFY(!QFile::exists(m_dir.filePath("never.wav")));
    }

    void missingInputAndUnwritableOutput()
    {
        cWavRangeEngine missing;
        missing.open(m_dir.filePath("absent.wav"));
        QCOMPARE(missing.errorFlags(), int(cWavRangeEngine::ErrorOpen));

        const QString path = save("ok.wav", WavFixture(8000, 1).setData(Tone::pcm16(100, 8000, 1)));
        cWavRangeEngine engine;
        engine.open(path);
        // The range itself is valid and the call returns true; the failure to open the output
        // shows in errorFlags.
        QVERIFY(engine.writeRange(m_dir.filePath("no/such/folder/out.wav"), 0, 100));
        QCOMPARE(engine.errorFlags(), int(cWavRangeEngine::ErrorOpen));
    }

    void pagePositionStaysInsideRemainingAudio()
    {
        const QString path =
            save("position.wav", WavFixture(8000, 1).setData(pageNumbered(3 * 4096)));
        cWavRangeEngine engine;
        engine.open(path);
        engine.buildOverview();
        QVERIFY(engine.advancePagePosition(5000));
        QCOMPARE(engine.pagePosition(), qint64(5000));
        // 5000 + 12288 is past the end. The step of -1 would land inside the audio but is refused
        // too.
        QVERIFY(!engine.advancePagePosition(3 * 4096));
        QVERIFY(!engine.advancePagePosition(-1));
        QVERIFY(engine.addCut(0, 4096));
        // A cut puts the position back to 0 rather than moving it along to 904.
        QCOMPARE(engine.pagePosition(), qint64(0));
        // Two full pages remain, so 8191 is the last position and one step more is refused.
        QVERIFY(engine.advancePagePosition(2 * 4096 - 1));
        QVERIFY(!engine.advancePagePosition(1));
    }

private:
    // A failed save gives an empty path, so a test does not go on with an older file of the same
    // name.
    QString save(const QString& name, const WavFixture& fixture)
    {
        const QString path = m_dir.filePath(name);
        return fixture.save(path) ? path : QString();
    }

    // Deleted with its contents when the test object goes. Names are shared between tests, so a
    // reused name replaces the earlier file.
    QTemporaryDir m_dir;
};

QL_TEST_MAIN(TestWavRangeEngine)
#include "tst_cwavrangeengine.moc"
