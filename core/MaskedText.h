#pragma once

#include <QByteArray>
#include <QString>

// Texts of the coded files (Load.dat, init.dat): GBK bytes combined with a
// one-byte mask by exclusive or, written in standard Base64.

// Base64Decode, then MaskBytes with the key, then the bytes as GBK text.
QString DecodeMaskedText(const QString& text, int key);
// The reverse: the text as GBK, masked, in Base64.
QString EncodeMaskedText(const QString& text, int key);

// Standard Base64 in groups of four; blanks, line breaks and any other
// character outside the alphabet are passed over. The data ends at "=" or
// at the end of the text; a short last group gives the bytes its characters
// hold (two give one byte, three give two).
QByteArray Base64Decode(const QString& text);

// Every byte combined with the key's low eight bits by exclusive or; applying
// it twice with the same key gives the bytes back.
QByteArray MaskBytes(int key, const QByteArray& bytes);
