#pragma once

#include <QByteArray>

// Detached Ed25519 signatures (RFC 8032) over whole files, as the update
// server publishes them. Keys are raw: 32-byte public keys and 32-byte
// private seeds; signatures are 64 bytes.
bool VerifyEd25519(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

// Empty when the private seed is not 32 bytes. The release side signs with
// this; the program itself only verifies.
QByteArray SignEd25519(const QByteArray& message, const QByteArray& privateSeed);

// The public key that belongs to a private seed; empty on a bad seed.
QByteArray Ed25519PublicKey(const QByteArray& privateSeed);
