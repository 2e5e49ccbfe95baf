#pragma once

#include <QByteArray>
#include <QtGlobal>

// Blowfish block cipher (64-bit blocks, 16 rounds, keys up to 448 bits). Before the key
// expansion every key byte is combined with a 2-byte whitening pattern: byte 0 for even key
// positions, byte 1 for odd ones.
class cBlowfish
{
public:
    struct Whitening {
        quint8 even;
        quint8 odd;
    };
    // The pattern every stored value and service body depends on. Never change it.
    static Whitening defaultWhitening();

    // The 16-byte key from the ini value service/key (hexadecimal); the built-in default when
    // the value is absent. An unusable value gives an empty key, which the cipher refuses.
    static QByteArray serviceKey();

    // An empty key builds no usable schedule: isValid() is false and every call fails.
    cBlowfish(const quint8* key, unsigned keyLength, const quint8* iv,
              Whitening whitening = defaultWhitening());
    explicit cBlowfish(const QByteArray& key, Whitening whitening = defaultWhitening());

    bool isValid() const { return m_valid; }

    // Modes: 0 ECB, 1 CBC, 2 64-bit CFB; any other value acts as 0. The length must be a
    // positive multiple of 8; otherwise nothing is written and false is returned.
    bool encrypt(const quint8* source, quint8* destination, unsigned length, int mode = 0) const;
    bool decrypt(const quint8* source, quint8* destination, unsigned length, int mode = 0) const;
    bool encryptInPlace(quint8* buffer, unsigned length, int mode = 0) const;
    bool decryptInPlace(quint8* buffer, unsigned length, int mode = 0) const;

    void encipherBlock(quint32& left, quint32& right) const;
    void decipherBlock(quint32& left, quint32& right) const;

    // Settings helpers: zero-pad to a multiple of 8 and encipher in ECB; decipher and cut at
    // the first zero byte. Both give an empty array when the cipher is unusable.
    QByteArray encipherPadded(const QByteArray& plain) const;
    QByteArray decipherToZero(const QByteArray& cipher) const;

private:
    quint32 f(quint32 x) const;
    // Zero-pads to a multiple of 8 and runs ECB in one direction.
    QByteArray transformPadded(const QByteArray& in, bool encipher) const;

    quint32 m_iv[2] = {0, 0};
    quint32 m_chain[2] = {0, 0};
    quint32 m_p[18];
    quint32 m_s[4][256];
    bool m_valid = false;
};
