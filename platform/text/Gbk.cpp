/*
 * Converts text between Qt strings and GBK bytes by passing UTF-16LE through iconv, and builds
 * zero-terminated wide text with Qt's own encoder. Both GBK directions share one loop and differ
 * in the encoding names and the replacement bytes.
 */
#include "platform/text/Gbk.h"

#include <QStringEncoder>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace {

// One conversion through iconv; an unconvertible character becomes '?' in
// GBK output or U+FFFD in Unicode output rather than cutting the text short.
QByteArray convert(const char* to, const char* from, const QByteArray& input, const QByteArray& replacement)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    out.reserve(input.size() * 2 + 8);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char buffer[4096];
    // Each pass drains the buffer into out before looking at the error, so a full buffer (E2BIG)
    // just means another round from where iconv stopped.
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - outLeft));
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // Invalid or incomplete sequence: skip one input unit.
            out.append(replacement);
            // UTF-16 must be skipped two bytes at a time, or all later units would be read
            // misaligned. A surrogate pair GBK lacks therefore yields two '?'.
            const size_t unit = std::string_view(from) == "UTF-16LE" ? 2 : 1;
            const size_t skip = std::min(unit, inLeft);
            in += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray ToGbk(const QString& text)
{
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return convert("GBK", "UTF-16LE", utf16, QByteArray("?"));
}

QString FromGbk(const QByteArray& bytes)
{
    // The replacement is U+FFFD in little-endian order, matching the output encoding.
    const QByteArray utf16 = convert("UTF-16LE", "GBK", bytes, QByteArray("\xFD\xFF", 2));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()), utf16.size() / 2);
}

QByteArray ConvertToWideText(const QString& text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    QByteArray out = encoder.encode(text);
    out.append(2, '\0');
    return out;
}
