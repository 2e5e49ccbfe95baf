#pragma once

#include <QByteArray>

// The cipher of every service request and reply: zero bytes pad the data to a multiple of 8,
// and each 8-byte block is enciphered on its own with the service key. Both return false in
// ok (and an empty array) when the service key is unusable; empty data gives empty data.
namespace ServiceCipher
{
QByteArray encipher(const QByteArray& plain, bool* ok = nullptr);
QByteArray decipher(const QByteArray& cipher, bool* ok = nullptr);
} // namespace ServiceCipher
