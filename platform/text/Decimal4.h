#pragma once

#include <QString>
#include <QVariant>

#include <compare>
#include <limits>
#include <optional>

// A quantity or an amount of money: a signed whole number of ten-thousandths,
// so 0.1 added three times minus 0.3 is exactly 0 wherever it is computed.
// A result beyond the range (about ±922 trillion) is no amount but an
// overflow, which every further result keeps and nothing may store; texts
// and database values beyond it are refused.
class Decimal4 {
public:
    static constexpr qint64 kScale = 10000;
    // The largest magnitude a stored quantity, price or amount may have:
    // 99,999,999,999.9999, fifteen significant digits, which both backends
    // keep exactly (SQLite's NUMERIC holds no more).
    static constexpr qint64 kMaxStoredUnits = 999'999'999'999'999;

    constexpr Decimal4() = default;

    static Decimal4 fromUnits(qint64 units);
    qint64 units() const { return m_units; }

    // A typed number, the whole text (blanks around it and full-width
    // characters allowed): sign, digits, point, exponent. More than four
    // decimals round half away from zero. Anything else is no number.
    static std::optional<Decimal4> parseStrict(const QString& text);
    // The leading number of a text as TextToNumber reads it ("１２.5元" is
    // 12.5, "abc" is 0), rounded half away from zero to four decimals.
    static Decimal4 parseLeading(const QString& text);

    // A value read from the database: PostgreSQL numeric arrives as text and
    // is taken exactly; SQLite keeps money as REAL, which is rounded half away
    // from zero to four decimals (so 5.55e-17 left by binary sums reads as 0).
    // No value for NULL or for anything that is no number.
    static std::optional<Decimal4> fromDb(const QVariant& value);
    // A plain number text ("0.1250", "-3") whose value has at most four
    // decimals; no value when rounding would be needed or it is no number.
    static std::optional<Decimal4> parseExact(const QString& text);
    // The value to bind: its exact text ("-12.5"). A money column takes it as
    // a number on both backends; outside a column's reach (a bare parameter
    // compared with a number) write CAST(? AS NUMERIC). An overflow has no
    // value and no text: saves refuse what is not storable before binding.
    QVariant toDb() const;

    // What grids and reports show: at most 13 significant digits and no
    // trailing zeros, exactly as NumberText shows the same amount.
    QString text() const;
    // Every digit, no trailing zeros, never an exponent ("99999999999.9999").
    QString exactText() const;
    double toDouble() const;

    bool isZero() const { return m_units == 0; }
    bool isStorable() const { return m_units >= -kMaxStoredUnits && m_units <= kMaxStoredUnits; }
    bool isOverflow() const { return m_units == kOverflow; }
    bool isNegative() const { return m_units < 0; }
    Decimal4 abs() const;

    Decimal4 operator-() const;
    Decimal4& operator+=(const Decimal4& other);
    Decimal4& operator-=(const Decimal4& other);
    friend Decimal4 operator+(Decimal4 a, const Decimal4& b) { return a += b; }
    friend Decimal4 operator-(Decimal4 a, const Decimal4& b) { return a -= b; }
    friend bool operator==(const Decimal4&, const Decimal4&) = default;
    friend std::strong_ordering operator<=>(const Decimal4&, const Decimal4&) = default;

    // The product rounded half away from zero to four decimals
    // (1.2345 × 0.5 = 0.6173, -1.2345 × 0.5 = -0.6173).
    Decimal4 times(const Decimal4& other) const;

private:
    // Outside the symmetric range, so no amount is ever taken for it.
    static constexpr qint64 kOverflow = std::numeric_limits<qint64>::min();

    explicit constexpr Decimal4(qint64 units) : m_units(units) {}

    qint64 m_units = 0;
};
