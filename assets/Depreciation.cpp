#include "assets/Depreciation.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/db/SqliteFunctions.h"

namespace {

using Wide = __int128;

// The accelerated methods count whole years; beyond this many the figures
// would overflow, and no asset is written off over ten thousand years.
constexpr qint64 kMostYears = 10000;

// num / den rounded half away from zero; den > 0, num >= 0 here.
qint64 roundedQuotient(Wide num, Wide den)
{
    return static_cast<qint64>((2 * num + den) / (2 * den));
}

// Cents of the units (ten-thousandths) num / den.
Decimal4 centsOf(Wide num, Wide den)
{
    return Decimal4::fromUnits(roundedQuotient(num, den * 100) * 100);
}

Decimal4 straightLine(qint64 base, qint64 life, qint64 months)
{
    // life is in ten-thousandths of a year, so months × 10000 against life × 12.
    if (static_cast<Wide>(months) * Decimal4::kScale >= static_cast<Wide>(life) * 12)
        return centsOf(base, 1);
    return centsOf(static_cast<Wide>(base) * months * Decimal4::kScale, static_cast<Wide>(life) * 12);
}

Decimal4 sumOfYears(qint64 base, qint64 years, qint64 months)
{
    months = std::min(months, years * 12);
    const qint64 full = months / 12;
    const qint64 rest = months % 12;
    // Year k takes (n − k + 1) of n(n + 1)/2 shares; twelve months per year.
    const Wide weight = static_cast<Wide>(12) * full * (years + 1) - static_cast<Wide>(6) * full * (full + 1)
        + static_cast<Wide>(rest) * (years - full);
    return centsOf(static_cast<Wide>(base) * weight, static_cast<Wide>(6) * years * (years + 1));
}

Decimal4 doubleDeclining(qint64 cost, qint64 residual, qint64 years, qint64 months)
{
    months = std::min(months, years * 12);
    const qint64 full = months / 12;
    const qint64 rest = months % 12;
    const qint64 decliningYears = std::max<qint64>(years - 2, 0);
    qint64 book = cost;
    // Each declining year takes 2/n of the book value, never below the residual.
    for (qint64 year = 1; year <= std::min(decliningYears, full + 1); ++year) {
        const qint64 amount = std::min(roundedQuotient(static_cast<Wide>(book) * 2, years), book - residual);
        if (year > full)  // the running year, partly
            return centsOf(static_cast<Wide>(cost - book) * 12 + static_cast<Wide>(amount) * rest, 12);
        book -= amount;
    }
    // The last (at most two) years write the rest off in equal months.
    const qint64 lineYears = years - decliningYears;
    const qint64 lineMonths = months - decliningYears * 12;
    return centsOf(static_cast<Wide>(cost - book) * 12 * lineYears + static_cast<Wide>(book - residual) * lineMonths,
                   static_cast<Wide>(12) * lineYears);
}

std::optional<Decimal4> decimalArg(const SqliteFunctionArgs& args, int index)
{
    switch (args.kind(index)) {
    case SqliteFunctionArgs::Integer:
        return Decimal4::fromDb(QVariant(args.integer(index)));
    case SqliteFunctionArgs::Real:
        return Decimal4::fromDb(QVariant(args.real(index)));
    case SqliteFunctionArgs::Text:
        return Decimal4::fromDb(QVariant(args.text(index)));
    default:
        return std::nullopt;
    }
}

// Digits of text[from, from + count) as a number, -1 when one is no digit.
int digitsAt(const char* text, int from, int count)
{
    int number = 0;
    for (int i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

// The month of a date as year × 12 + month; nullopt when it is no date.
std::optional<qint64> monthNumber(const QDate& date)
{
    if (!date.isValid())
        return std::nullopt;
    return date.year() * 12LL + date.month();
}

std::optional<qint64> monthArg(const SqliteFunctionArgs& args, int index)
{
    if (args.kind(index) != SqliteFunctionArgs::Text)
        return std::nullopt;
    const QByteArrayView bytes = args.utf8(index);
    const char* utf8 = bytes.data();
    const qsizetype length = bytes.size();
    // The list calls this for every asset: the stored form yyyy-MM-dd (with
    // or without a time) is read without the general date parser, which
    // costs many times the depreciation itself.
    if (length >= 10 && utf8[4] == '-' && utf8[7] == '-' && (length == 10 || utf8[10] == ' ' || utf8[10] == 'T')) {
        const int year = digitsAt(utf8, 0, 4);
        const int month = digitsAt(utf8, 5, 2);
        const int day = digitsAt(utf8, 8, 2);
        if (year >= 0 && month >= 0 && day >= 0) {
            if (!QDate::isValid(year, month, day))
                return std::nullopt;
            return year * 12LL + month;
        }
    }
    const QString text = QString::fromUtf8(utf8, length);
    return monthNumber(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")));
}

// f_MonthsSince(entry, today): the months from the entry month to the month
// of today, read as the figures read them; NULL when either is no date.
QVariant monthsSince(const SqliteFunctionArgs& args)
{
    const auto entry = monthArg(args, 0);
    const auto today = monthArg(args, 1);
    if (!entry || !today)
        return {};
    return *today - *entry;
}

constexpr int kArgs = 6;

// One argument as SQLite holds it: enough to tell whether two calls were
// asked the same, without reading it as an amount or a date.
struct HeldArg {
    SqliteFunctionArgs::Kind kind = SqliteFunctionArgs::Null;
    qint64 number = 0;  // an integer, or the bits of a double
    qsizetype length = 0;
    char text[32];  // the first `length` bytes count

    // False when the value is too long to keep.
    bool read(const SqliteFunctionArgs& args, int index)
    {
        kind = args.kind(index);
        number = 0;
        length = 0;
        switch (kind) {
        case SqliteFunctionArgs::Integer:
            number = args.integer(index);
            return true;
        case SqliteFunctionArgs::Real: {
            const double value = args.real(index);
            std::memcpy(&number, &value, sizeof number);
            return true;
        }
        case SqliteFunctionArgs::Null:
            return true;
        default: {
            const QByteArrayView bytes = args.utf8(index);
            if (bytes.size() > qsizetype(sizeof text))
                return false;
            length = bytes.size();
            std::memcpy(text, bytes.data(), static_cast<size_t>(length));
            return true;
        }
        }
    }

    bool operator==(const HeldArg& other) const
    {
        return kind == other.kind && number == other.number && length == other.length
            && std::memcmp(text, other.text, static_cast<size_t>(length)) == 0;
    }
};

struct HeldCall {
    std::array<HeldArg, kArgs> args;
    double result = 0;
    bool valid = false;
};

double compute(const SqliteFunctionArgs& args)
{
    const int method = args.kind(0) == SqliteFunctionArgs::Null ? 0 : static_cast<int>(args.integer(0));
    const auto entry = monthArg(args, 4);
    const auto today = monthArg(args, 5);
    if (!entry || !today)
        return 0;
    return DepreciationAfter(method, decimalArg(args, 1), decimalArg(args, 2), decimalArg(args, 3), *today - *entry)
        .toDouble();
}

// SQLite merges the list's inner select into the outer one, so each asset's
// figure is asked for once per column that shows it, this month's and last
// month's in turn: the last two answers of this thread's connection are kept
// and given again for the same arguments.
QVariant depreciation(const SqliteFunctionArgs& args)
{
    thread_local std::array<HeldCall, 2> held;
    thread_local int next = 0;
    thread_local HeldCall asked;
    bool keep = true;
    for (int i = 0; i < kArgs && keep; ++i)
        keep = asked.args[static_cast<size_t>(i)].read(args, i);
    if (!keep)
        return compute(args);
    for (const HeldCall& earlier : held)
        if (earlier.valid && earlier.args == asked.args)
            return earlier.result;
    HeldCall& slot = held[static_cast<size_t>(next)];
    next = 1 - next;
    slot = asked;
    slot.result = compute(args);
    slot.valid = true;
    return slot.result;
}

const bool g_registered =
    AddSqliteFunction("f_Depreciation", 6, depreciation) && AddSqliteFunction("f_MonthsSince", 2, monthsSince);

} // namespace

bool DepreciationFunctionInstalled()
{
    return g_registered;
}

Decimal4 AccumulatedDepreciation(int method, std::optional<Decimal4> cost, std::optional<Decimal4> residual,
                                 std::optional<Decimal4> lifeYears, const QDate& entry, const QDate& today)
{
    if (!entry.isValid() || !today.isValid())
        return {};
    return DepreciationAfter(method, cost, residual, lifeYears, *monthNumber(today) - *monthNumber(entry));
}

Decimal4 DepreciationAfter(int method, std::optional<Decimal4> cost, std::optional<Decimal4> residual,
                           std::optional<Decimal4> lifeYears, qint64 months)
{
    if (method < 1 || method > 3 || !cost || !lifeYears || lifeYears->units() <= 0)
        return {};
    const qint64 rest = residual ? residual->units() : 0;
    if (rest >= cost->units())
        return {};
    const qint64 base = cost->units() - rest;
    if (months <= 0)
        return {};
    if (method == 1)
        return straightLine(base, lifeYears->units(), months);
    const qint64 years =
        std::clamp<qint64>((lifeYears->units() + Decimal4::kScale / 2) / Decimal4::kScale, 1, kMostYears);
    if (method == 2)
        return sumOfYears(base, years, months);
    return doubleDeclining(cost->units(), rest, years, months);
}
