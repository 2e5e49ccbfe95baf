/*
 * Checks cBlowfish from the bare block cipher up to the key read from the program folder's ini
 * file. Most tests build a cipher, pass bytes through run(), and compare the result with a known
 * vector, with a second cipher, or with the original text. Qt Test calls the private slots in the
 * order they are declared, and a slot ending in _data fills the table for the slot of the same
 * name. The ini test changes the program folder, which is global state, and has to put it back
 * before anything can fail.
 */
#include "apppaths.h"
#include "blowfish.h"
#include "testenv.h"

#include <QtTest>

namespace
{
// XOR with zero leaves each key byte as it is, so a cipher built with this pattern is plain
// Blowfish and can be held against published vectors.
const cBlowfish::Whitening kNoWhitening{0, 0};
const quint8 kZeroIv[8] = {};

// Returns the enciphered or deciphered bytes, as long as the input, or an empty array if the
// cipher refuses. A refusal therefore shows up as a mismatch against any non-empty expected value.
QByteArray run(const cBlowfish& bf, const QByteArray& in, int mode, bool encrypt)
{
    QByteArray out(in.size(), '\0');
    const auto* src = reinterpret_cast<const quint8*>(in.constData());
    auto* dst = reinterpret_cast<quint8*>(out.data());
    const bool ok = encrypt ? bf.encrypt(src, dst, unsigned(in.size()), mode)
                            : bf.decrypt(src, dst, unsigned(in.size()), mode);
    return ok ? out : QByteArray();
}
} // namespace

class TestBlowfish : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void publishedVectors_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        QTest::newRow("zero") << QByteArray::fromHex("0000000000000000")
                              << QByteArray::fromHex("0000000000000000")
                              << QByteArray::fromHex("4EF997456198DD78");
        QTest::newRow("ones") << QByteArray::fromHex("FFFFFFFFFFFFFFFF")
                              << QByteArray::fromHex("FFFFFFFFFFFFFFFF")
                              << QByteArray::fromHex("51866FD5B85ECB8A");
        QTest::newRow("mixed") << QByteArray::fromHex("3000000000000000")
                               << QByteArray::fromHex("1000000000000001")
                               << QByteArray::fromHex("7D856F9A613063F2");
        QTest::newRow("counting") << QByteArray::fromHex("0123456789ABCDEF")
                                  << QByteArray::fromHex("1111111111111111")
                                  << QByteArray::fromHex("61F9C3802281B096");
        QTest::newRow("reverse") << QByteArray::fromHex("FEDCBA9876543210")
                                 << QByteArray::fromHex("0123456789ABCDEF")
                                 << QByteArray::fromHex("0ACEAB0FC6A0A28D");
    }

    void publishedVectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        // Without kNoWhitening the default pattern would alter the key and none of the vectors
        // would match.
        const cBlowfish bf(key, kNoWhitening);
        QCOMPARE(run(bf, plain, 0, true).toHex(), cipher.toHex());
        QCOMPARE(run(bf, cipher, 0, false).toHex(), plain.toHex());
    }

    void whiteningIsKeyXor()
    {
        // The whitening pattern acts as standard Blowfish keyed with key XOR the pattern.
        const QByteArray key = QByteArray::fromHex("0123456789ABCDEF");
        QByteArray xored = key;
        const cBlowfish::Whitening w = cBlowfish::defaultWhitening();
        // Even positions take w.even and odd ones w.odd, counted from zero: byte 0 (0x01) is XORed
        // with w.even, byte 1 (0x23) with w.odd.
        for (int i = 0; i < xored.size(); ++i)
            xored[i] = char(quint8(xored[i]) ^ (i % 2 == 0 ? w.even : w.odd));
        const QByteArray block = QByteArray::fromHex("1122334455667788");
        QCOMPARE(run(cBlowfish(key), block, 0, true),
                 run(cBlowfish(xored, kNoWhitening), block, 0, true));
    }

    void pinnedStoredValue()
    {
        // A value enciphered by every build; changing the key or pattern breaks stored data.
        const cBlowfish bf(cBlowfish::serviceKey());
        QCOMPARE(cBlowfish::serviceKey().toHex(), QByteArray("5c1e77a03b9d42f6e8210dba9c4f6a13"));
        // One byte is padded to a full block of 8, which makes 12 Base64 characters.
        QCOMPARE(bf.encipherPadded("8").toBase64(), QByteArray("jPqBImYz6GI="));
        QCOMPARE(bf.decipherToZero(QByteArray::fromBase64("jPqBImYz6GI=")), QByteArray("8"));
    }

    void roundTrips_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("ECB") << 0;
        QTest::newRow("CBC") << 1;
        QTest::newRow("CFB") << 2;
    }

    void roundTrips()
    {
        QFETCH(int, mode);
        const quint8 iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        const QByteArray key("a key of some length");
        const cBlowfish bf(reinterpret_cast<const quint8*>(key.constData()), unsigned(key.size()),
                           iv);
        // The text is 16 + 24 = 40 bytes, five whole blocks, so no mode has to deal with a partial
        // block.
        const QByteArray plain("sixteen bytes!!!twenty-four bytes.......");
        const QByteArray cipher = run(bf, plain.left(40), mode, true);
        QCOMPARE(cipher.size(), 40);
        QVERIFY(cipher != plain.left(40));
        QCOMPARE(run(bf, cipher, mode, false), plain.left(40));
        // The chain restarts at every call.
        QCOMPARE(run(bf, plain.left(40), mode, true), cipher);
        // ECB is left out because it enciphers each block on its own, so two equal blocks give
        // equal output. In CBC the second block is first XORed with the first cipher block and so
        // comes out different.
        if (mode != 0) {
            // Equal blocks encipher differently in chained modes.
            const QByteArray twice = run(bf, QByteArray(16, 'x'), mode, true);
            QVERIFY(twice.left(8) != twice.mid(8));
        }
    }

    void unknownModeActsAsEcb()
    {
        const cBlowfish bf(QByteArray("k"));
        const QByteArray plain("12345678abcdefgh");
        QCOMPARE(run(bf, plain, 3, true), run(bf, plain, 0, true));
    }

    void badLengthsWriteNothing()
    {
        const cBlowfish bf(QByteArray("k"));
        // 0 has no block at all and 12 is one block and a half. Both are refused as a whole: the
        // first 8 bytes of the 12 must not be touched either, which the 'q' filling would show.
        for (unsigned length : {0u, 12u}) {
            QByteArray buffer(16, 'q');
            QVERIFY(!bf.encryptInPlace(reinterpret_cast<quint8*>(buffer.data()), length));
            QVERIFY(!bf.decryptInPlace(reinterpret_cast<quint8*>(buffer.data()), length));
            QCOMPARE(buffer, QByteArray(16, 'q'));
        }
    }

    // Blowfish takes at most 56 key bytes. The 60-byte key must act like its first 56, while the
    // 55-byte key must differ, which proves that byte 56 still counts and the cut is not made too
    // early.
    void longKeyIsCut()
    {
        QByteArray key60;
        // The values wrap at 256 (i = 37 gives 262, stored as 6), but as 7 is odd no two of the 60
        // bytes are equal.
        for (int i = 0; i < 60; ++i)
            key60.append(char(i * 7 + 3));
        const QByteArray block("ABCDEFGH");
        QCOMPARE(run(cBlowfish(key60), block, 0, true),
                 run(cBlowfish(key60.left(56)), block, 0, true));
        QVERIFY(run(cBlowfish(key60.left(55)), block, 0, true) !=
                run(cBlowfish(key60), block, 0, true));
    }

    void emptyKeyIsRefused()
    {
        // An object without a key can be built, but it stays invalid: the block calls return false
        // and leave the buffer alone, and encipherPadded() returns an empty array.
        const cBlowfish bf(nullptr, 0, kZeroIv);
        QVERIFY(!bf.isValid());
        QByteArray buffer(8, 'z');
        QVERIFY(!bf.encryptInPlace(reinterpret_cast<quint8*>(buffer.data()), 8));
        QCOMPARE(buffer, QByteArray(8, 'z'));
        QVERIFY(bf.encipherPadded("x").isEmpty());
    }

    void serviceKeyFromIni_data()
    {
        QTest::addColumn<QString>("iniValue");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("own key") << "00112233445566778899aabbccddeeff"
                                 << QByteArray::fromHex("00112233445566778899aabbccddeeff");
        QTest::newRow("empty") << "" << QByteArray();
        // QByteArray::fromHex() alone would skip the "zz" and accept an odd number of digits, so
        // these two rows demand a stricter check: a malformed value gives no key instead of a
        // shortened or shifted one.
        QTest::newRow("not hex") << "zz112233" << QByteArray();
        QTest::newRow("odd digits") << "abc" << QByteArray();
    }

    void serviceKeyFromIni()
    {
        QFETCH(QString, iniValue);
        QFETCH(QByteArray, expected);
        const QString saved = AppPaths::programFolder();
        AppPaths::setProgramFolder(
            TestEnvironment::makeProgramFolder("k", "[service]\nkey=" + iniValue + "\n"));
        const QByteArray key = cBlowfish::serviceKey();
        // Restored before the comparisons, because a failing QCOMPARE leaves the function at once
        // and later code would run with the wrong folder.
        AppPaths::setProgramFolder(saved);
        QCOMPARE(key, expected);
        QCOMPARE(cBlowfish(key).isValid(), !expected.isEmpty());
    }
};

QL_TEST_MAIN(TestBlowfish)
#include "tst_blowfish.moc"
