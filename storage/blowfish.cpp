/*
 * Enciphers and deciphers data with Blowfish under a whitened key, as raw blocks or as zero-padded
 * settings text. The constructor folds the key into copies of the initial tables and then replaces
 * them with the cipher's own output; only then does m_valid let encrypt(), decrypt() and the
 * padded helpers work. Both directions copy m_chain when called, so nothing carries over between
 * calls.
 */
#include "blowfish.h"

#include "apppaths.h"
#include "blowfish_tables.h"

#include <cstring>

namespace
{
const char* const kDefaultKeyHex = "5c1e77a03b9d42f6e8210dba9c4f6a13";
const quint8 kZeroIv[8] = {0, 0, 0, 0, 0, 0, 0, 0};

quint32 readWord(const quint8* b)
{
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

void writeWord(quint8* b, quint32 w)
{
    b[0] = quint8(w >> 24);
    b[1] = quint8(w >> 16);
    b[2] = quint8(w >> 8);
    b[3] = quint8(w);
}

bool lengthOk(unsigned length)
{
    return length > 0 && length % 8 == 0;
}
} // namespace

cBlowfish::Whitening cBlowfish::defaultWhitening()
{
    return Whitening{0x5A, 0xC3};
}

QByteArray cBlowfish::serviceKey()
{
    const QString hex = AppPaths::iniValue("service/key", kDefaultKeyHex).trimmed();
    // QByteArray::fromHex skips characters it does not know, so a mistyped value would otherwise
    // turn into a shorter, different key instead of an empty one.
    bool hexOnly = !hex.isEmpty() && hex.size() % 2 == 0;
    for (const QChar c : hex)
        hexOnly = hexOnly && QByteArray("0123456789abcdefABCDEF").contains(char(c.unicode()));
    return hexOnly ? QByteArray::fromHex(hex.toLatin1()) : QByteArray();
}

cBlowfish::cBlowfish(const QByteArray& key, Whitening whitening)
    : cBlowfish(reinterpret_cast<const quint8*>(key.constData()), unsigned(key.size()), kZeroIv,
                whitening)
{
}

cBlowfish::cBlowfish(const quint8* key, unsigned keyLength, const quint8* iv, Whitening whitening)
{
    m_iv[0] = m_chain[0] = readWord(iv);
    m_iv[1] = m_chain[1] = readWord(iv + 4);

    std::memcpy(m_p, kBlowfishInitP, sizeof(m_p));
    std::memcpy(m_s, kBlowfishInitS, sizeof(m_s));
    if (keyLength == 0 || key == nullptr)
        return;
    if (keyLength > 56)
        keyLength = 56;

    // The loop below works in pairs, so an odd length also touches the byte after the key: with 5
    // bytes, work[5] is changed, but k wraps at 5 and never reads it.
    quint8 work[57] = {};
    std::memcpy(work, key, keyLength);
    for (unsigned i = 0; i < keyLength; i += 2) {
        work[i] ^= whitening.even;
        work[i + 1] ^= whitening.odd;
    }

    unsigned k = 0;
    // The key repeats until all 18 words are mixed: a 16-byte key gives four words, so m_p[4]
    // starts at byte 0 again.
    for (quint32& p : m_p) {
        quint32 data = 0;
        for (int b = 0; b < 4; ++b) {
            data = (data << 8) | work[k];
            k = (k + 1) % keyLength;
        }
        p ^= data;
    }

    quint32 l = 0;
    quint32 r = 0;
    // Each run enciphers the previous result with the entries replaced so far, so the order, m_p
    // before m_s, decides the schedule and must stay.
    for (int i = 0; i < 18; i += 2) {
        encipherBlock(l, r);
        m_p[i] = l;
        m_p[i + 1] = r;
    }
    for (auto& box : m_s) {
        for (int i = 0; i < 256; i += 2) {
            encipherBlock(l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
    m_valid = true;
}

quint32 cBlowfish::f(quint32 x) const
{
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) +
           m_s[3][x & 0xFF];
}

void cBlowfish::encipherBlock(quint32& left, quint32& right) const
{
    quint32 l = left;
    quint32 r = right;
    for (int i = 0; i < 16; ++i) {
        l ^= m_p[i];
        r ^= f(l);
        std::swap(l, r);
    }
    // Takes back the loop's last swap, so that decipherBlock() can undo the rounds with the same
    // steps and the subkeys in reverse order.
    std::swap(l, r);
    r ^= m_p[16];
    l ^= m_p[17];
    left = l;
    right = r;
}

void cBlowfish::decipherBlock(quint32& left, quint32& right) const
{
    quint32 l = left;
    quint32 r = right;
    for (int i = 17; i > 1; --i) {
        l ^= m_p[i];
        r ^= f(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= m_p[1];
    l ^= m_p[0];
    left = l;
    right = r;
}

bool cBlowfish::encrypt(const quint8* source, quint8* destination, unsigned length, int mode) const
{
    if (!m_valid || !lengthOk(length))
        return false;
    // A local copy makes every call start from the initial vector, so a CBC or CFB message split
    // over two calls restarts its chain at the second.
    quint32 chain[2] = {m_chain[0], m_chain[1]};
    for (unsigned off = 0; off < length; off += 8) {
        // Both words are read before anything is written, which lets encryptInPlace() pass one
        // buffer as source and destination.
        quint32 l = readWord(source + off);
        quint32 r = readWord(source + off + 4);
        if (mode == 1) {
            l ^= chain[0];
            r ^= chain[1];
            encipherBlock(l, r);
            chain[0] = l;
            chain[1] = r;
        } else if (mode == 2) {
            quint32 cl = chain[0];
            quint32 cr = chain[1];
            encipherBlock(cl, cr);
            l ^= cl;
            r ^= cr;
            chain[0] = l;
            chain[1] = r;
        } else {
            encipherBlock(l, r);
        }
        writeWord(destination + off, l);
        writeWord(destination + off + 4, r);
    }
    return true;
}

bool cBlowfish::decrypt(const quint8* source, quint8* destination, unsigned length, int mode) const
{
    if (!m_valid || !lengthOk(length))
        return false;
    quint32 chain[2] = {m_chain[0], m_chain[1]};
    for (unsigned off = 0; off < length; off += 8) {
        // Kept apart from l and r, which become plain text, because the next block chains on the
        // cipher text.
        const quint32 sl = readWord(source + off);
        const quint32 sr = readWord(source + off + 4);
        quint32 l = sl;
        quint32 r = sr;
        if (mode == 1) {
            decipherBlock(l, r);
            l ^= chain[0];
            r ^= chain[1];
        } else if (mode == 2) {
            // CFB turns the previous cipher block into a mask, so decrypting also needs
            // encipherBlock(), not decipherBlock().
            quint32 cl = chain[0];
            quint32 cr = chain[1];
            encipherBlock(cl, cr);
            l ^= cl;
            r ^= cr;
        } else {
            decipherBlock(l, r);
        }
        if (mode == 1 || mode == 2) {
            chain[0] = sl;
            chain[1] = sr;
        }
        writeWord(destination + off, l);
        writeWord(destination + off + 4, r);
    }
    return true;
}

bool cBlowfish::encryptInPlace(quint8* buffer, unsigned length, int mode) const
{
    return encrypt(buffer, buffer, length, mode);
}

bool cBlowfish::decryptInPlace(quint8* buffer, unsigned length, int mode) const
{
    return decrypt(buffer, buffer, length, mode);
}

QByteArray cBlowfish::transformPadded(const QByteArray& in, bool encipher) const
{
    if (!m_valid)
        return QByteArray();
    QByteArray data = in;
    // 13 bytes grow to 16, while 16 stay 16 with no extra block.
    if (data.size() % 8 != 0)
        data.append(QByteArray(8 - data.size() % 8, '\0'));
    if (data.isEmpty())
        return data;
    auto* bytes = reinterpret_cast<quint8*>(data.data());
    if (encipher)
        encryptInPlace(bytes, unsigned(data.size()), 0);
    else
        decryptInPlace(bytes, unsigned(data.size()), 0);
    return data;
}

QByteArray cBlowfish::encipherPadded(const QByteArray& plain) const
{
    return transformPadded(plain, true);
}

QByteArray cBlowfish::decipherToZero(const QByteArray& cipher) const
{
    const QByteArray data = transformPadded(cipher, false);
    // The padding is cut here, and so is any text after a zero byte of its own; 8 bytes of plain
    // text without a zero come back whole.
    const int zero = data.indexOf('\0');
    return zero >= 0 ? data.left(zero) : data;
}
