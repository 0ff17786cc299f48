#pragma once

#include <QByteArray>
#include <QString>

// Pinyin initials of a name, one unit per character, as the master-data
// windows store them as short names and search by them:
// - blanks (ASCII and full-width spaces) at both ends are removed;
// - a GB2312 hanzi whose most common reading has an initial gives its first
//   letter in lower case (zh, ch, sh give z, c, s): 仓库管理 -> ckgl;
// - every other character comes back in half-width form: full-width letters,
//   digits and signs and the full-width space become ASCII, ASCII stays as
//   it is, and hanzi without an initial (安, 阿) or outside GB2312 stay.
// The database function f_GetPy gives the same result on both backends.
QString TextInitials(const QString& text);

// The letter of the initial of the GB2312 hanzi with these GBK bytes, or 0
// when there is none (a reading that starts with a vowel, or bytes outside
// the hanzi area 0xB0A1..0xF7FE).
char Gb2312Initial(unsigned char lead, unsigned char trail);

// The same table keyed by Unicode code point, for code that sees text
// rather than GBK bytes (TextInitials, the database functions): the letter
// of code point firstCodePoint + i is letters[i], 0 for none.
struct InitialsByCodePoint {
    char32_t firstCodePoint = 0;
    QByteArray letters;
};
const InitialsByCodePoint& InitialsIndex();
