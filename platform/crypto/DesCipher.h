#pragma once

#include <QByteArray>

#include <optional>

// The data cipher of the connection-settings file: DES under an
// eight-character pass phrase. Byte layout (ours):
//   "SKD1" | 8-byte random IV | DES-CBC ciphertext with PKCS#7 padding
// The pass phrase's first eight bytes, with odd parity set, are the key.
QByteArray DesEncrypt(const QByteArray& plain, const QByteArray& passPhrase);
// nullopt when the data is not ours, was enciphered under another pass
// phrase or is damaged.
std::optional<QByteArray> DesDecrypt(const QByteArray& cipher, const QByteArray& passPhrase);
