#include "platform/text/PinyinInitials.h"

#include <algorithm>
#include <vector>

#include "platform/text/Gbk.h"
#include "platform/text/Width.h"

// Generated from the Unihan readings at build time (generator/).
extern const char kGb2312InitialsTable[];

namespace {

constexpr unsigned kFirstLead = 0xB0;
constexpr unsigned kLastLead = 0xF7;
constexpr unsigned kFirstTrail = 0xA1;
constexpr unsigned kLastTrail = 0xFE;
constexpr unsigned kRowLength = kLastTrail - kFirstTrail + 1;

// Built once from the GBK-keyed table: decoding each cell gives its code point.
InitialsByCodePoint buildIndex()
{
    char32_t first = 0x10FFFF;
    char32_t last = 0;
    std::vector<std::pair<char32_t, char>> cells;
    for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
        for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail) {
            const char letter = Gb2312Initial(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            if (!letter)
                continue;
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const QString text = FromGbk(QByteArray(bytes, 2));
            if (text.size() != 1)
                continue;
            const char32_t cp = text.at(0).unicode();
            cells.emplace_back(cp, letter);
            first = std::min(first, cp);
            last = std::max(last, cp);
        }
    }
    InitialsByCodePoint index;
    if (cells.empty())
        return index;
    index.firstCodePoint = first;
    index.letters = QByteArray(static_cast<qsizetype>(last - first + 1), '\0');
    for (const auto& [cp, letter] : cells)
        index.letters[static_cast<qsizetype>(cp - first)] = letter;
    return index;
}

} // namespace

char Gb2312Initial(unsigned char lead, unsigned char trail)
{
    if (lead < kFirstLead || lead > kLastLead || trail < kFirstTrail || trail > kLastTrail)
        return 0;
    const char letter = kGb2312InitialsTable[(lead - kFirstLead) * kRowLength + (trail - kFirstTrail)];
    return letter == '-' ? 0 : letter;
}

const InitialsByCodePoint& InitialsIndex()
{
    static const InitialsByCodePoint index = buildIndex();
    return index;
}

QString TextInitials(const QString& text)
{
    // Making the text full-width and bringing every character without an
    // initial back to half-width leaves exactly the half-width form.
    QString result = ToHalfWidth(TrimBlanks(text));
    const InitialsByCodePoint& index = InitialsIndex();
    const auto tableSize = static_cast<char32_t>(index.letters.size());
    for (QChar& c : result) {
        // Surrogate halves fall outside the table, as no GB2312 hanzi needs a pair.
        const char32_t offset = char32_t(c.unicode()) - index.firstCodePoint;  // wraps below the table
        if (offset < tableSize && index.letters.at(offset))
            c = QChar(static_cast<char16_t>(index.letters.at(offset)));
    }
    return result;
}
