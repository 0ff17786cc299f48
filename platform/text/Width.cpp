/*
 * Converts full-width characters to ASCII and trims spaces, working on single UTF-16 units.
 */
#include "platform/text/Width.h"

namespace {

constexpr char16_t kFullWidthSpace = 0x3000;

bool isBlank(QChar c)
{
    return c == u' ' || c == QChar(kFullWidthSpace);
}

} // namespace

QString ToHalfWidth(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // This block lies 0xFEE0 above ASCII: Ａ, 0xFF21, gives 0x41. The full-width space lies
        // outside it and needs its own branch.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(static_cast<char16_t>(u - 0xFEE0));
        else if (u == kFullWidthSpace)
            c = QChar(u' ');
    }
    return out;
}

QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}
