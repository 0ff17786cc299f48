#include "assets/Depreciation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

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

// One argument of a call, read from SQLite once: a number as its bits, a
// text as the bytes SQLite holds until the call returns.
struct Arg {
    SqliteFunctionArgs::Kind kind;
    qint64 number;  // an integer, or the bits of a double; 0 otherwise
    QByteArrayView text;  // empty unless a text or bytes

    static Arg read(const SqliteFunctionArgs& args, int index)
    {
        const SqliteFunctionArgs::Kind kind = args.kind(index);
        switch (kind) {
        case SqliteFunctionArgs::Integer:
            return {kind, args.integer(index), {}};
        case SqliteFunctionArgs::Real: {
            const double value = args.real(index);
            qint64 bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            return {kind, bits, {}};
        }
        case SqliteFunctionArgs::Null:
            return {kind, 0, {}};
        default:
            return {kind, 0, args.utf8(index)};
        }
    }

    double real() const
    {
        double value = 0;
        std::memcpy(&value, &number, sizeof value);
        return value;
    }

    bool operator==(const Arg& other) const
    {
        return kind == other.kind && number == other.number && text.size() == other.text.size()
            && (text.isEmpty() || std::memcmp(text.data(), other.text.data(), static_cast<size_t>(text.size())) == 0);
    }
};

// An amount as Decimal4::fromDb reads it. The list reads three for every
// asset: the common forms, a whole number that fits and a double that is
// exactly some k / 10000, are taken here without the QVariant around them.
std::optional<Decimal4> amountOf(const Arg& arg)
{
    switch (arg.kind) {
    case SqliteFunctionArgs::Integer: {
        qint64 units = 0;
        if (!__builtin_mul_overflow(arg.number, Decimal4::kScale, &units) && units != std::numeric_limits<qint64>::min())
            return Decimal4::fromUnits(units);
        return Decimal4::fromDb(QVariant(arg.number));
    }
    case SqliteFunctionArgs::Real: {
        const double value = arg.real();
        if (std::fabs(value) < 1e11) {
            const qint64 units = std::llround(value * Decimal4::kScale);
            if (static_cast<double>(units) / Decimal4::kScale == value)
                return Decimal4::fromUnits(units);
        }
        return Decimal4::fromDb(QVariant(value));
    }
    case SqliteFunctionArgs::Text:
        return Decimal4::fromDb(QVariant(QString::fromUtf8(arg.text.data(), arg.text.size())));
    default:
        return std::nullopt;
    }
}

std::optional<qint64> monthOf(const Arg& arg)
{
    if (arg.kind != SqliteFunctionArgs::Text)
        return std::nullopt;
    const char* utf8 = arg.text.data();
    const qsizetype length = arg.text.size();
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
    const auto entry = monthOf(Arg::read(args, 0));
    const auto today = monthOf(Arg::read(args, 1));
    if (!entry || !today)
        return {};
    return *today - *entry;
}

// A number as SQLite compares and computes with it.
struct SqlNumber {
    bool whole = true;
    qint64 integer = 0;
    double real = 0;

    static SqlNumber of(qint64 value) { return {true, value, 0}; }
    static SqlNumber of(double value) { return {false, 0, value}; }
    QVariant value() const { return whole ? QVariant(integer) : QVariant(real); }
};

// SQLite's order of a whole number and a double: exact, where converting
// the whole number to a double would round it.
int compareWholeReal(qint64 i, double r)
{
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
    const auto y = static_cast<qint64>(r);
    if (i != y)
        return i < y ? -1 : 1;
    const auto s = static_cast<double>(i);
    return s < r ? -1 : s > r ? 1 : 0;
}

int compare(const SqlNumber& a, const SqlNumber& b)
{
    if (a.whole && b.whole)
        return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
    if (!a.whole && !b.whole)
        return a.real < b.real ? -1 : a.real > b.real ? 1 : 0;
    return a.whole ? compareWholeReal(a.integer, b.real) : -compareWholeReal(b.integer, a.real);
}

std::optional<SqlNumber> numberOf(const Arg& arg)
{
    if (arg.kind == SqliteFunctionArgs::Integer)
        return SqlNumber::of(arg.number);
    if (arg.kind == SqliteFunctionArgs::Real)
        return SqlNumber::of(arg.real());
    return std::nullopt;
}

// Lives whose months are counted here: beyond 2^52 years every double is
// a whole number and SQL's steps differ; no asset comes near.
constexpr double kLargestLife = 4503599627370496.0;
constexpr auto kLargestWholeLife = static_cast<qint64>(kLargestLife);

// The arguments every function of the list takes: (method, cost, residual,
// life, entry, today).
constexpr int kArgs = 6;
using Args = std::array<Arg, kArgs>;

// What the list's functions take from one asset's arguments; each part is
// worked out when a function first needs it.
class Asset {
public:
    Asset() = default;
    Asset(const Args& args, qint64 methodNumber) : m_args(args), m_method(static_cast<int>(methodNumber)) {}

    const Args& args() const { return m_args; }
    Args& args() { return m_args; }

    // The figure at today's month.
    double figure()
    {
        if (!m_thisMonth)
            m_thisMonth = figureBefore(0);
        return *m_thisMonth;
    }

    // The figure at the month before.
    double previousFigure()
    {
        if (!m_lastMonth)
            m_lastMonth = figureBefore(1);
        return *m_lastMonth;
    }

    // 已提月数 as the list's SQL expression gives it, down to its type:
    //   CASE WHEN 折旧方式 IN (1, 2, 3) AND 预计使用年限 > 0 AND 资产原值 IS NOT NULL
    //   AND COALESCE(净残值, 0) < 资产原值 THEN MAX(MIN(COALESCE(经过月数, 0), cap), 0) ELSE 0 END
    // where cap is 预计使用年限 × 12 rounded up for the straight-line method
    // and MIN(MAX(ROUND(预计使用年限), 1), 10000) × 12 for the others. NULL
    // (the expression decides) for values stored as text or bytes, and for
    // lives beyond kLargestLife.
    QVariant monthsTaken()
    {
        for (int i = 0; i < 4; ++i)
            if (m_args[static_cast<size_t>(i)].kind == SqliteFunctionArgs::Text
                || m_args[static_cast<size_t>(i)].kind == SqliteFunctionArgs::Blob)
                return {};
        const auto method = numberOf(m_args[0]);
        const auto cost = numberOf(m_args[1]);
        const auto residual = numberOf(m_args[2]);
        const auto life = numberOf(m_args[3]);
        const SqlNumber zero = SqlNumber::of(qint64(0));
        const auto is = [&method](qint64 code) { return method && compare(*method, SqlNumber::of(code)) == 0; };
        if (!(is(1) || is(2) || is(3)) || !life || compare(*life, zero) <= 0 || !cost
            || compare(residual.value_or(zero), *cost) >= 0)
            return qint64(0);
        SqlNumber cap;
        if (is(1)) {
            // CAST(预计使用年限 * 12 AS INTEGER) + (预计使用年限 * 12 > CAST(预计使用年限 * 12 AS INTEGER))
            if (life->whole) {
                if (life->integer >= kLargestWholeLife)
                    return {};
                cap = SqlNumber::of(life->integer * 12);
            } else {
                const double months = life->real * 12;
                if (!(months < kLargestLife))
                    return {};
                const auto whole = static_cast<qint64>(months);
                cap = SqlNumber::of(whole + (months > static_cast<double>(whole) ? 1 : 0));
            }
        } else {
            // ROUND takes the life as a double and gives a double.
            const double years = life->whole ? static_cast<double>(life->integer) : life->real;
            if (!(years < kLargestLife))
                return {};
            SqlNumber rounded = SqlNumber::of(static_cast<double>(static_cast<qint64>(years + 0.5)));
            // MAX keeps its first argument on a tie, MIN its last.
            if (compare(rounded, SqlNumber::of(qint64(1))) < 0)
                rounded = SqlNumber::of(qint64(1));
            if (compare(rounded, SqlNumber::of(qint64(10000))) >= 0)
                rounded = SqlNumber::of(qint64(10000));
            cap = rounded.whole ? SqlNumber::of(rounded.integer * 12) : SqlNumber::of(rounded.real * 12);
        }
        SqlNumber taken = SqlNumber::of(elapsed().value_or(0));
        if (compare(taken, cap) >= 0)
            taken = cap;
        if (compare(taken, zero) < 0)
            taken = zero;
        return taken.value();
    }

private:
    // From the entry month to today's; none without both dates.
    std::optional<qint64> elapsed()
    {
        if (!m_months) {
            const auto entry = monthOf(m_args[4]);
            const auto today = monthOf(m_args[5]);
            m_months = entry && today ? std::optional<qint64>(*today - *entry) : std::nullopt;
        }
        return *m_months;
    }

    double figureBefore(qint64 back)
    {
        const auto months = elapsed();
        if (!months)
            return 0;
        if (!m_amounts) {
            m_amounts = true;
            m_cost = amountOf(m_args[1]);
            m_residual = amountOf(m_args[2]);
            m_life = amountOf(m_args[3]);
        }
        return DepreciationAfter(m_method, m_cost, m_residual, m_life, *months - back).toDouble();
    }

    Args m_args{};
    int m_method = 0;  // as SQLite converts the value to a whole number (NULL: 0)
    std::optional<std::optional<qint64>> m_months;
    bool m_amounts = false;
    std::optional<Decimal4> m_cost;
    std::optional<Decimal4> m_residual;
    std::optional<Decimal4> m_life;
    std::optional<double> m_thisMonth;
    std::optional<double> m_lastMonth;
};

// The asset last asked about on this thread. SQLite merges the list's
// selects into one, so each column that shows one of an asset's figures
// asks with the same arguments, one column after the other: what was worked
// out for the asset is given again. Its texts are kept in copies.
class KeptAsset {
public:
    static constexpr qsizetype kTextKept = 32;

    Asset* find(const Args& args)
    {
        return m_valid && args == m_asset.args() ? &m_asset : nullptr;
    }

    // Nothing when a text is too long to keep.
    Asset* keep(const Args& args, qint64 methodNumber)
    {
        m_valid = std::all_of(args.begin(), args.end(), [](const Arg& arg) { return arg.text.size() <= kTextKept; });
        if (!m_valid)
            return nullptr;
        m_asset = Asset(args, methodNumber);
        for (size_t i = 0; i < kArgs; ++i) {
            QByteArrayView& text = m_asset.args()[i].text;
            if (!text.isEmpty()) {
                std::memcpy(m_texts[i], text.data(), static_cast<size_t>(text.size()));
                text = QByteArrayView(m_texts[i], text.size());
            }
        }
        return &m_asset;
    }

private:
    Asset m_asset;
    char m_texts[kArgs][kTextKept];
    bool m_valid = false;
};

thread_local KeptAsset t_kept;

// The asset of this call's arguments.
Asset& askedAsset(const SqliteFunctionArgs& sqliteArgs)
{
    Args args;
    for (int i = 0; i < kArgs; ++i)
        args[static_cast<size_t>(i)] = Arg::read(sqliteArgs, i);
    if (Asset* kept = t_kept.find(args))
        return *kept;
    const qint64 methodNumber = sqliteArgs.integer(0);
    if (Asset* kept = t_kept.keep(args, methodNumber))
        return *kept;
    thread_local Asset unkept;
    unkept = Asset(args, methodNumber);
    return unkept;
}

// f_Depreciation(method, cost, residual, life, entry, today): the figure at
// the month of today.
QVariant depreciation(const SqliteFunctionArgs& args)
{
    return askedAsset(args).figure();
}

// f_MonthlyDepreciation(…the same…): the depreciation of today's month, the
// figure at it less the one a month earlier, as the two subtract in SQL.
QVariant monthlyDepreciation(const SqliteFunctionArgs& args)
{
    Asset& asset = askedAsset(args);
    return asset.figure() - asset.previousFigure();
}

// f_MonthsTaken(…the same…): 已提月数, or NULL where the list's own
// expression is to count them.
QVariant monthsTaken(const SqliteFunctionArgs& args)
{
    return askedAsset(args).monthsTaken();
}

const bool g_registered = AddSqliteFunction("f_Depreciation", 6, depreciation)
    && AddSqliteFunction("f_MonthlyDepreciation", 6, monthlyDepreciation)
    && AddSqliteFunction("f_MonthsTaken", 6, monthsTaken) && AddSqliteFunction("f_MonthsSince", 2, monthsSince);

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
