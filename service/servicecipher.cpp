/*
 * Runs both directions through one function that works on a padded copy, so the caller's data
 * stays unchanged. Deciphered data keeps its padding zeros.
 */
#include "servicecipher.h"

#include "blowfish.h"

namespace
{
QByteArray transform(const QByteArray& input, bool* ok, bool encipher)
{
    const cBlowfish cipher(cBlowfish::serviceKey());
    // Set before the test for empty input, so empty data with a usable key reports success.
    if (ok)
        *ok = cipher.isValid();
    if (!cipher.isValid() || input.isEmpty())
        return QByteArray();
    QByteArray buffer = input;
    // 13 bytes get 3 zeros; 16 bytes get none, thanks to the outer remainder.
    buffer.append(QByteArray((8 - buffer.size() % 8) % 8, '\0'));
    auto* bytes = reinterpret_cast<quint8*>(buffer.data());
    const unsigned length = unsigned(buffer.size());
    if (encipher)
        cipher.encryptInPlace(bytes, length, 0);
    else
        cipher.decryptInPlace(bytes, length, 0);
    return buffer;
}
} // namespace

QByteArray ServiceCipher::encipher(const QByteArray& plain, bool* ok)
{
    return transform(plain, ok, true);
}

QByteArray ServiceCipher::decipher(const QByteArray& cipher, bool* ok)
{
    return transform(cipher, ok, false);
}
