/*
 * Formats a number in three stages: the format is split and one section chosen by the number's
 * sign, that section is parsed into tokens, and the rounded digits are written back into the token
 * order. Rounding works on decimal digit strings, never on binary fractions, so doubles and
 * decimal texts share one path: both become a Significand, which roundedDigits cuts into whole and
 * fraction. The functions keep no state between calls, but the place lists built while formatting
 * point into the parsed section, which has to stay unchanged until the text is finished.
 */
#include "platform/report/ReportNumberFormat.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One part of a format section.
struct Token {
    enum Kind { Literal, Digit, Point, Exponent };
    Kind kind;
    QString text;     // Literal: its text; Exponent: "E+", "e-", ...
    QChar place;      // Digit: '0', '#' or '?'
};

// Digit places, points and literals stay in format order in the tokens; grouping, percents and
// thousands are kept aside because they act on the number as a whole.
struct Section {
    std::vector<Token> tokens;
    bool grouping = false;
    int percents = 0;
    int thousands = 0;  // trailing commas: the number divided by 1000 for each
    bool hasDigits = false;
};

// The sections of a format, split at semicolons outside quotes and escapes.
QStringList splitSections(const QString& format)
{
    QStringList sections;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'"')
            quoted = !quoted;
        // Quotes and backslashes stay in the part, since parseSection reads them again. The
        // escaped character is taken along here, so an escaped quote does not open a quotation and
        // an escaped semicolon does not split.
        if (!quoted && c == u'\\' && i + 1 < format.size()) {
            current += c;
            current += format.at(++i);
            continue;
        }
        if (!quoted && c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // Added even when empty, so the list has at least one entry and formatNumber can take the
    // first without a check.
    sections << current;
    return sections;
}

bool isPlace(QChar c)
{
    return c == u'0' || c == u'#' || c == u'?';
}

Section parseSection(const QString& s)
{
    Section section;
    bool afterPoint = false;
    bool inExponent = false;
    // Joins neighbouring literal characters into one token.
    const auto literal = [&](const QString& text) {
        if (!section.tokens.empty() && section.tokens.back().kind == Token::Literal)
            section.tokens.back().text += text;
        else
            section.tokens.push_back({Token::Literal, text, {}});
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'"') {
            const qsizetype close = s.indexOf(u'"', i + 1);
            // A quote that is not closed takes the rest of the section as its text.
            const qsizetype end = close < 0 ? s.size() : close;
            literal(s.mid(i + 1, end - i - 1));
            i = end;
        } else if (c == u'\\' && i + 1 < s.size()) {
            literal(s.at(++i));
        } else if (c == u'_' && i + 1 < s.size()) {
            // The character after the underscore only names a width; one blank stands for it.
            ++i;
            literal(QStringLiteral(" "));
        } else if (c == u'*' && i + 1 < s.size()) {
            ++i;  // a fill to the cell's width: a printed cell has none
        } else if (c == u'[') {
            const qsizetype close = s.indexOf(u']', i + 1);
            i = close < 0 ? s.size() : close;
        } else if (isPlace(c)) {
            section.tokens.push_back({Token::Digit, {}, c});
            section.hasDigits = true;
        } else if (c == u'.' && !afterPoint && !inExponent) {
            section.tokens.push_back({Token::Point, {}, {}});
            afterPoint = true;
        } else if (c == u',' && section.hasDigits && !afterPoint && !inExponent) {
            // Between digit places a thousands separator; after the last one
            // a division by a thousand.
            qsizetype j = i;
            while (j < s.size() && s.at(j) == u',')
                ++j;
            if (j < s.size() && isPlace(s.at(j))) {
                section.grouping = true;
            } else {
                section.thousands += static_cast<int>(j - i);
            }
            // Stops on the last comma of the run, as the loop steps on by itself. In "#,##0" the
            // run is followed by a place and sets grouping; in "0,," it ends the section and adds
            // 2 to thousands, so 1234567 shows as 1.
            i = j - 1;
        } else if ((c == u'E' || c == u'e') && i + 1 < s.size() && (s.at(i + 1) == u'+' || s.at(i + 1) == u'-') &&
                   section.hasDigits && !inExponent) {
            // Both characters are kept: the letter is printed, and the sign decides later whether
            // a positive power shows a plus.
            section.tokens.push_back({Token::Exponent, s.mid(i, 2), {}});
            inExponent = true;
            ++i;
        } else {
            // An unquoted percent sign counts towards the scaling and is still printed as a
            // literal.
            if (c == u'%')
                ++section.percents;
            literal(c);
        }
    }
    return section;
}

// The digits of a non-negative number and where its point goes among them
// (the count of digits before it).
struct Significand {
    std::string digits;
    // Zero or negative for small numbers: the value is 0.digits times ten to this power, so
    // 0.00123 has digits starting 123 and point -2.
    int point = 0;
};

// A double's 15 significant digits, as a sheet keeps them.
Significand significandOf(double value)
{
    char buffer[64];
    // One digit, the point, 14 decimals: 1234.5 gives "1.23450000000000e+03", hence digits
    // 123450000000000 and point 4. The fixed positions below hold only without a minus sign, which
    // is why formatNumber passes the absolute value.
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    const std::string text(buffer);
    const size_t e = text.find('e');
    return {text.substr(0, 1) + text.substr(2, e - 2), std::stoi(text.substr(e + 1)) + 1};
}

// The digits of a non-negative number rounded half away from zero to
// `decimals` decimals: the whole part without leading zeros (empty for
// less than one) and the decimals.
struct Digits {
    std::string whole;
    std::string fraction;
};

// Example: 2.675 arrives as 2675 followed by zeros with point 1. For 2 decimals 3 digits are kept,
// the next is 5, and 267 becomes 268: whole "2", fraction "68".
Digits roundedDigits(Significand s, int decimals)
{
    std::string& digits = s.digits;
    int point = s.point;
    // Numbers below one get leading zeros until one digit stands before the point: 0.05 comes with
    // point -1 and gets two zeros.
    if (point < 1) {
        digits.insert(0, static_cast<size_t>(1 - point), '0');
        point = 1;
    }
    // A number larger than its digits reach is filled with zeros up to the point.
    if (static_cast<int>(digits.size()) < point)
        digits.append(static_cast<size_t>(point) - digits.size(), '0');
    const size_t keep = static_cast<size_t>(point + decimals);
    if (keep < digits.size()) {
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            // The carry runs left over nines. If it leaves the front, a new 1 is put there and the
            // point moves too: 9.99 at one decimal goes from 99 to 100 with point 2, which is
            // 10.0.
            size_t i = keep;
            while (i > 0 && digits[i - 1] == '9')
                digits[--i] = '0';
            if (i == 0) {
                digits.insert(digits.begin(), '1');
                ++point;
            } else {
                ++digits[i - 1];
            }
        }
    } else {
        digits.append(keep - digits.size(), '0');
    }
    // The fraction has exactly `decimals` digits, which fractionText relies on to pair digits with
    // places.
    Digits out{digits.substr(0, static_cast<size_t>(point)), digits.substr(static_cast<size_t>(point))};
    const size_t first = out.whole.find_first_not_of('0');
    out.whole = first == std::string::npos ? std::string() : out.whole.substr(first);
    return out;
}

// The whole part placed into its digit places, right to left: each place
// takes one digit, the leftmost all that are left; a place without a digit
// shows 0, a blank (?) or nothing (#).
QString placeWhole(const std::vector<const Token*>& places, const std::string& whole, bool grouping)
{
    int zeros = 0;
    int blanks = 0;
    for (const Token* t : places) {
        if (t->place == u'0')
            ++zeros;
        else if (t->place == u'?')
            ++blanks;
    }
    QString digits = QString::fromStdString(whole);
    if (digits.size() < zeros)
        digits = QString(zeros - digits.size(), u'0') + digits;
    if (grouping) {
        // From right to left, so an insertion does not shift the positions still to come. It
        // follows the zero padding, so "0,000" shows 5 as 0,005.
        for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
            digits.insert(i, u',');
    }
    const qsizetype missing = static_cast<qsizetype>(zeros + blanks) - digits.size();
    if (missing > 0 && blanks > 0)
        digits = QString(std::min<qsizetype>(missing, blanks), u' ') + digits;
    return digits;
}

QString fractionText(const std::vector<const Token*>& places, const std::string& fraction)
{
    QString out = QString::fromStdString(fraction);
    // Trailing zeros in # places go, in ? places become blanks.
    for (qsizetype i = out.size() - 1; i >= 0 && out.at(i) == u'0'; --i) {
        // Digit i belongs to place i. The first 0 place or nonzero digit from the right ends the
        // trimming: "0.0##" shows 1.5 as 1.5 and 1 as 1.0.
        const QChar place = places.at(static_cast<size_t>(i))->place;
        if (place == u'0')
            break;
        if (place == u'#')
            out.chop(1);
        else
            out[i] = u' ';
    }
    return out;
}

// `exact`: the number's own digits, shown as they are instead of the 15 a
// double keeps.
QString formatSection(const Section& section, double value, bool minus, const Significand* exact = nullptr)
{
    // A section without digit places shows only its texts, whatever the number is.
    if (!section.hasDigits) {
        QString out;
        for (const Token& t : section.tokens)
            out += t.text;
        return (minus ? QStringLiteral("-") : QString()) + out;
    }
    std::vector<const Token*> wholePlaces;
    std::vector<const Token*> fractionPlaces;
    std::vector<const Token*> exponentPlaces;
    const Token* exponent = nullptr;
    bool afterPoint = false;
    for (const Token& t : section.tokens) {
        if (t.kind == Token::Point) {
            afterPoint = true;
        } else if (t.kind == Token::Exponent) {
            exponent = &t;
        } else if (t.kind == Token::Digit) {
            // The exponent is tested first, because in "0.00E+00" its places come after the point
            // as well.
            if (exponent)
                exponentPlaces.push_back(&t);
            else if (afterPoint)
                fractionPlaces.push_back(&t);
            else
                wholePlaces.push_back(&t);
        }
    }
    double v = value * std::pow(100.0, section.percents) / std::pow(1000.0, section.thousands);
    const int decimals = static_cast<int>(fractionPlaces.size());
    int power = 0;
    Digits digits;
    // Zero has no logarithm, so it takes the plain way below and keeps power 0.
    if (exponent && v > 0) {
        // The exponent leaves as many whole digits as the format has zero
        // places (one at least); with # places among several it is a
        // multiple of their count, as engineering notation.
        const int places = std::max<int>(1, static_cast<int>(wholePlaces.size()));
        const bool engineering = places > 1 && std::any_of(wholePlaces.begin(), wholePlaces.end(),
                                                           [](const Token* t) { return t->place == u'#'; });
        int zeros = 0;
        for (const Token* t : wholePlaces)
            zeros += t->place == u'0' ? 1 : 0;
        const int step = engineering ? places : 1;
        const int wholeDigits = engineering ? places : std::max(1, zeros);
        // With "##0.0E+0", 12345 has magnitude 4, rounded down to the multiple 3, and shows
        // 12.3E+3. With "0.00E+00" the power is 4 and it shows 1.23E+04. Flooring also takes
        // negative magnitudes downwards: -2 becomes -3.
        const int magnitude = static_cast<int>(std::floor(std::log10(v)));
        power = engineering ? static_cast<int>(std::floor(static_cast<double>(magnitude) / places)) * places
                            : magnitude - (wholeDigits - 1);
        // Rounding can carry into one whole digit too many: 9.996 under "0.00E+00" first gives
        // 10.00, so the power goes up one step and the second attempt gives 1.00E+01.
        for (int attempt = 0; attempt < 3; ++attempt) {
            digits = roundedDigits(significandOf(v / std::pow(10.0, power)), decimals);
            if (static_cast<int>(digits.whole.size()) <= wholeDigits)
                break;
            power += step;
        }
    } else if (exact) {
        Significand scaled = *exact;
        // Percents and trailing commas only move the point, so no digit is lost to binary
        // arithmetic.
        scaled.point += 2 * section.percents - 3 * section.thousands;
        digits = roundedDigits(scaled, decimals);
    } else {
        digits = roundedDigits(significandOf(v), decimals);
    }
    // Judged after rounding, so that -0.001 under "0.00" shows 0.00 without a minus.
    const bool zero = digits.whole.empty() && digits.fraction.find_first_not_of('0') == std::string::npos;
    const QString whole = placeWhole(wholePlaces, digits.whole, section.grouping);
    const QString fraction = fractionText(fractionPlaces, digits.fraction);

    QString out;
    bool wholeDone = false;
    for (const Token& t : section.tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::Point:
            if (!fraction.isEmpty())
                out += u'.';
            break;
        case Token::Digit:
            // The tokens lie in one vector, so comparing addresses with the first and last place
            // tells which part a place belongs to. Each part is written in full at its first
            // place; its other places add nothing.
            if (exponent && &t >= exponentPlaces.front() && &t <= exponentPlaces.back()) {
                if (&t == exponentPlaces.front()) {
                    int zeros = 0;
                    for (const Token* p : exponentPlaces)
                        zeros += p->place == u'0' ? 1 : 0;
                    // Without its sign, which the Exponent token has already written.
                    QString e = QString::number(std::abs(power));
                    if (e.size() < zeros)
                        e = QString(zeros - e.size(), u'0') + e;
                    out += e;
                }
            } else if (!fractionPlaces.empty() && &t >= fractionPlaces.front() && &t <= fractionPlaces.back()) {
                if (&t == fractionPlaces.front())
                    out += fraction;
            } else if (!wholeDone) {
                out += whole;
                wholeDone = true;
            }
            break;
        case Token::Exponent:
            out += t.text.at(0);
            if (power < 0)
                out += u'-';
            else if (t.text.at(1) == u'+')
                out += u'+';
            break;
        }
    }
    return (minus && !zero ? QStringLiteral("-") : QString()) + out;
}

} // namespace

namespace {

QString formatNumber(double value, const QString& format, const Significand* exact)
{
    const QStringList parts = splitSections(format);
    QString chosen = parts.at(0);
    bool minus = value < 0;
    if (value < 0 && parts.size() >= 2) {
        chosen = parts.at(1);
        minus = false;  // the negative section says itself how a negative number looks
    } else if (value == 0 && parts.size() >= 3) {
        // Only a number that is exactly zero gets here; one that merely rounds to zero stays with
        // the section of its sign.
        chosen = parts.at(2);
    }
    return formatSection(parseSection(chosen), std::fabs(value), minus, exact);
}

} // namespace

QString FormatNumberLikeSheet(double value, const QString& format)
{
    return formatNumber(value, format, nullptr);
}

int SignificantDigits(const QString& decimal)
{
    int digits = 0;
    int upToLast = 0;
    for (const QChar c : decimal) {
        if (!c.isDigit() || (digits == 0 && c == u'0'))
            continue;
        ++digits;
        // Moves only at a nonzero digit, so zeros at the end are not counted; a text without a
        // nonzero digit gives 0.
        if (c != u'0')
            upToLast = digits;
    }
    return upToLast;
}

std::optional<QString> FormatDecimalLikeSheet(const QString& decimal, const QString& format)
{
    // A plain decimal: a minus, digits, a point with digits after it.
    qsizetype i = decimal.startsWith(u'-') ? 1 : 0;
    Significand exact;
    bool point = false;
    bool any = false;
    for (; i < decimal.size(); ++i) {
        const QChar c = decimal.at(i);
        // A point is taken once and only after a digit, so ".5" and "1.2.3" fall through to the
        // check below and give none.
        if (c == u'.' && !point && any) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        any = true;
        // Leading zeros are not stored. After the point each moves it one to the left: "0.0012"
        // becomes digits 12 with point -2.
        if (exact.digits.empty() && c == u'0') {
            exact.point -= point ? 1 : 0;
            continue;
        }
        exact.digits += static_cast<char>(c.unicode());
        exact.point += point ? 0 : 1;
    }
    if (!any || decimal.endsWith(u'.'))
        return std::nullopt;
    // Only zeros leave no digits to pass on. The plain zero also drops the minus of "-0.00" and
    // can choose the zero section.
    if (exact.digits.empty())
        return formatNumber(0.0, format, nullptr);
    // The double picks the section by its sign and serves exponent formats; otherwise the digits
    // shown come from `exact`.
    const double value = decimal.toDouble();
    return formatNumber(value, format, &exact);
}
