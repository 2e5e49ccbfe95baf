/*
 * Exercises RiffFile against real files in a temporary directory, checking both the bytes it
 * writes and its answers when reading. One test builds a nested file, compares it at fixed byte
 * offsets through a plain QFile, then walks the same file with descend, ascend and seek. Others
 * feed malformed content row by row, call methods on an unopened file, and try to create a file
 * through a link.
 */
#include "rifffile.h"
#include "testenv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

namespace
{
// Does no bounds check, so at + 4 must not exceed the array's size. The offset need not be
// aligned.
quint32 le32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData()) + at);
}

// A file that can't be opened gives an empty array, so a caller sees it as a size or content
// mismatch.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Qt Test runs the private slots in declaration order. Q_OBJECT in a .cpp file is why the .moc is
// included at the end.
class TestRiff : public QObject
{
    Q_OBJECT
private slots:
    void writesSizesAndPadBytes()
    {
        const QString path = m_dir.filePath("written.riff");
        RiffFile file;
        QVERIFY(file.open(path, RiffFile::Mode::Create));
        // Only formType is set; the "RIFF" id expected at offset 0 comes from createChunk.
        RiffChunk riff;
        riff.formType = RiffChunk::fourCC("WAVE");
        QVERIFY(file.createChunk(riff, RiffFile::Kind::Riff));
        RiffChunk odd;
        odd.id = RiffChunk::fourCC("odd ");
        QVERIFY(file.createChunk(odd));
        // Five bytes is an odd length, which forces a pad byte: the payload fills offsets 20 to 24
        // and the pad sits at 25.
        QCOMPARE(file.write("abcde", 5), qint64(5));
        QVERIFY(file.ascend(odd));
        RiffChunk list;
        list.formType = RiffChunk::fourCC("INFO");
        QVERIFY(file.createChunk(list, RiffFile::Kind::List));
        QVERIFY(file.ascend(list));
        RiffChunk data;
        data.id = RiffChunk::fourCC("data");
        QVERIFY(file.createChunk(data));
        QCOMPARE(file.write("12345678", 8), qint64(8));
        QVERIFY(file.ascend(data));
        // The outer chunk is ascended last because its size covers everything inside it: 54 bytes
        // in total minus the 8-byte header gives 46.
        QVERIFY(file.ascend(riff));
        QVERIFY(file.close());

        const QByteArray bytes = readAll(path);
        // RIFF(12) + odd(8+5+pad) + LIST(8+4) + data(8+8)
        QCOMPARE(bytes.size(), 12 + 14 + 12 + 16);
        QCOMPARE(bytes.left(4), QByteArray("RIFF"));
        QCOMPARE(le32(bytes, 4), quint32(bytes.size() - 8));
        QCOMPARE(bytes.mid(8, 4), QByteArray("WAVE"));
        // The stored size stays 5, as the pad byte is not counted in it.
        QCOMPARE(le32(bytes, 16), quint32(5));
        QCOMPARE(bytes.at(25), '\0');
        QCOMPARE(bytes.mid(26, 4), QByteArray("LIST"));
        QCOMPARE(le32(bytes, 30), quint32(4));
        QCOMPARE(le32(bytes, 42), quint32(8));

        // Reading it back: descend skips the odd chunk with its pad byte.
        RiffFile in;
        QVERIFY(in.open(path, RiffFile::Mode::Read));
        RiffChunk form;
        form.formType = RiffChunk::fourCC("WAVE");
        QVERIFY(in.descend(form, nullptr, RiffFile::Find::Riff));
        QCOMPARE(in.position(), qint64(12));
        RiffChunk found;
        found.id = RiffChunk::fourCC("data");
        QVERIFY(in.descend(found, &form, RiffFile::Find::Chunk));
        QCOMPARE(found.size, quint32(8));
        // The "data" header starts at 38, so its content starts 8 bytes later, at 46.
        QCOMPARE(in.position(), qint64(46));
        char content[8];
        QCOMPARE(in.read(content, 8), qint64(8));
        QCOMPARE(QByteArray(content, 8), QByteArray("12345678"));
        QCOMPARE(in.write("x", 1), qint64(-1));

        // From the start again: the odd chunk, then ascend lands on the LIST after the pad.
        QCOMPARE(in.seek(12), qint64(12));
        RiffChunk next;
        // With no find mode and no id set, descend takes whatever chunk comes next.
        QVERIFY(in.descend(next, &form));
        QCOMPARE(next.id, RiffChunk::fourCC("odd "));
        QVERIFY(in.ascend(next));
        QCOMPARE(in.position(), qint64(26));
        RiffChunk info;
        info.formType = RiffChunk::fourCC("INFO");
        QVERIFY(in.descend(info, &form, RiffFile::Find::List));
        // Descending into a list also passes its type: 26 + 8 + 4 = 38.
        QCOMPARE(in.position(), qint64(38));
        QCOMPARE(in.seek(-4, RiffFile::Origin::End), qint64(bytes.size() - 4));
        QCOMPARE(in.seek(2, RiffFile::Origin::Current), qint64(bytes.size() - 2));
        QCOMPARE(in.seek(-1), qint64(-1));
    }

    // Supplies the rows for findFailsCleanly, which runs once for each. Explicit lengths are
    // needed because the literals contain zero bytes, where a plain C string would end.
    void findFailsCleanly_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("findsForm");
        QByteArray noWave("RIFF\x04\0\0\0AVI ", 12);
        QTest::newRow("other form") << noWave << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("truncated header") << QByteArray("RIFF\x10\0", 6) << false;
        // The chunk claims more than the file holds: skipping it ends the search.
        QByteArray huge("RIFF\0\0\0\0WAVEjunk\xff\xff\xff\x7f", 20);
        QTest::newRow("oversized chunk") << huge << true;
        // Sizes whose 32-bit sum with the header and pad byte wraps to 0.
        QByteArray wrapping("RIFF\0\0\0\0WAVEjunk\xf7\xff\xff\xff"
                            "data\0\0\0\0",
                            28);
        QTest::newRow("chunk of 0xFFFFFFF7") << wrapping << true;
        // Index 16 is the low byte of the junk chunk's little-endian size.
        wrapping[16] = '\xf8';
        QTest::newRow("chunk of 0xFFFFFFF8") << wrapping << true;
    }
    void findFailsCleanly()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, findsForm);
        const QString path = m_dir.filePath("bad.riff");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
        // Closing flushes the content before RiffFile opens the same path.
        out.close();
        RiffFile in;
        QVERIFY(in.open(path, RiffFile::Mode::Read));
        RiffChunk form;
        form.formType = RiffChunk::fourCC("WAVE");
        QCOMPARE(in.descend(form, nullptr, RiffFile::Find::Riff), findsForm);
        if (findsForm) {
            RiffChunk data;
            data.id = RiffChunk::fourCC("data");
            // No row may yield a "data" chunk, even where those letters follow the junk header,
            // since they lie inside its claimed size.
            QVERIFY(!in.descend(data, &form, RiffFile::Find::Chunk));
        }
    }

    void refusesWhatCannotWork()
    {
        RiffFile file;
        RiffChunk chunk;
        QVERIFY(!file.createChunk(chunk));
        // Even a zero-length read reports -1 when no file is open, not 0.
        QCOMPARE(file.read(nullptr, 0), qint64(-1));
        QVERIFY(!file.open(m_dir.filePath("missing/folder/x.wav"), RiffFile::Mode::Create));
        QVERIFY(!file.open(m_dir.filePath("absent.wav"), RiffFile::Mode::Read));
    }

    // A link under the new file's name is neither followed nor replaced.
    void createRefusesALink()
    {
        const QString outside = m_dir.filePath("outside.wav");
        const QString linked = m_dir.filePath("linked.wav");
        // The target doesn't exist yet, so the link dangles; following it would create
        // outside.wav, which the exists check below would catch.
        QVERIFY(QFile::link(outside, linked));
        RiffFile file;
        QVERIFY(!file.open(linked, RiffFile::Mode::Create));
        QVERIFY(!file.errorString().isEmpty());
        QVERIFY(!QFile::exists(outside));
        QFile existing(outside);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("kept");
        existing.close();
        // Second case: the link now has a real target, whose content must survive the refused
        // open.
        QVERIFY(!file.open(linked, RiffFile::Mode::Create));
        QCOMPARE(readAll(outside), QByteArray("kept"));

        // The same object can still open an ordinary path after its refusals.
        QVERIFY(file.open(m_dir.filePath("plain.wav"), RiffFile::Mode::Create));
        QCOMPARE(file.fileName(), m_dir.filePath("plain.wav"));
    }

private:
    // Shared by all tests, so each uses its own file names; the directory is removed when the
    // object is destroyed.
    QTemporaryDir m_dir;
};

QL_TEST_MAIN(TestRiff)
#include "tst_riff.moc"
