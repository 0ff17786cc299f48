/*
 * Holds a report's records, fills them from a database query or from signal listeners, and turns
 * values into the text that is printed or exported. Report::run() empties the records, emits
 * initialize(), then either opens the query and hands the result to ReportRecordset or emits
 * fetchRecord() so that a listener appends records itself. boxText() reads those records to fill
 * field, summary and text boxes. Sums are kept as a 128-bit count of ten-thousandths instead of a
 * double, and a figure too long for a double travels on as text.
 */
#include "platform/report/Report.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/report/ReportNumberFormat.h"
#include "platform/text/Numbers.h"

// --- records -------------------------------------------------------------------

void ReportRecordset::clear()
{
    m_fields.clear();
    m_index.clear();
    clearRecords();
}

void ReportRecordset::clearRecords()
{
    // The column map goes with the source: addField() extends it only while there is one, and
    // assign() builds it anew. The fields themselves stay.
    m_source.close();
    m_hasSource = false;
    m_sourceColumn.clear();
    m_cells.clear();
    m_pending.clear();
    m_appending = false;
}

// Returns the field's index, that of the existing field when the name is known in any letter case.
// The cells lie in one vector, row after row, so a new column means laying the kept rows out
// again.
int ReportRecordset::addField(const QString& name)
{
    const int existing = fieldIndex(name);
    if (existing >= 0)
        return existing;
    // Records kept so far get an empty value in the new column.
    const int oldCount = fieldCount();
    const int sourceRows = m_hasSource ? m_source.recordCount() : 0;
    // Only appended rows have cells here; the rows of the query result stay in m_source.
    const int rows = recordCount() - sourceRows;
    // -1 marks a field the query does not have; value() answers it with an empty value.
    if (m_hasSource)
        m_sourceColumn.push_back(-1);
    // With two fields, the rows "a b" and "c d" become "a b -" and "c d -".
    if (rows > 0) {
        std::vector<QVariant> cells;
        cells.reserve(static_cast<size_t>(rows) * (oldCount + 1));
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < oldCount; ++c)
                cells.push_back(m_cells[static_cast<size_t>(r) * oldCount + c]);
            cells.emplace_back();
        }
        m_cells.swap(cells);
    }
    m_fields << name;
    m_index.insert(name.toLower(), oldCount);
    // The record being filled must be as wide as the fields, or post() would put a short row into
    // m_cells and shift the ones after it.
    if (m_appending)
        m_pending.resize(m_fields.size());
    return oldCount;
}

int ReportRecordset::fieldIndex(const QString& name) const
{
    return m_index.value(name.toLower(), -1);
}

// An unfinished record is posted, not lost, so a caller can append one after another and post()
// just once at the end.
void ReportRecordset::append()
{
    if (m_appending)
        post();
    m_pending.assign(m_fields.size(), QVariant());
    m_appending = true;
}

bool ReportRecordset::setValue(const QString& field, const QVariant& value)
{
    return setValue(fieldIndex(field), value);
}

bool ReportRecordset::setValue(int field, const QVariant& value)
{
    // The copy is a temporary, so this picks the moving overload and not itself.
    return setValue(field, QVariant(value));
}

bool ReportRecordset::setValue(int field, QVariant&& value)
{
    // A value needs a record begun with append(); an unknown name arrives here as -1 and fails
    // too.
    if (!m_appending || field < 0 || field >= fieldCount())
        return false;
    m_pending[field] = std::move(value);
    return true;
}

// Does nothing when no record is open, so run() can call it whether or not the listener posted its
// last one.
void ReportRecordset::post()
{
    if (!m_appending)
        return;
    m_cells.insert(m_cells.end(), std::make_move_iterator(m_pending.begin()), std::make_move_iterator(m_pending.end()));
    m_pending.clear();
    m_appending = false;
}

int ReportRecordset::recordCount() const
{
    const int columns = fieldCount();
    const int sourceRows = m_hasSource ? m_source.recordCount() : 0;
    // Without fields there is no row width to divide by, so the count is 0.
    return columns == 0 ? 0 : sourceRows + static_cast<int>(m_cells.size() / columns);
}

int ReportRecordset::fetchedCount() const
{
    // Appended records follow the whole result, so they wait for its end.
    return m_source.isComplete() ? recordCount() : m_source.fetchedCount();
}

// Records are numbered through: first the query result, then the appended ones. An index outside
// them gives an empty QVariant.
QVariant ReportRecordset::value(int record, int field) const
{
    const int columns = fieldCount();
    if (field < 0 || field >= columns)
        return {};
    // Rows already fetched are answered here, before recordCount() has to be asked about the whole
    // result.
    if (m_hasSource && record >= 0 && record < m_source.fetchedCount()) {
        const int column = m_sourceColumn[static_cast<size_t>(field)];
        return column < 0 ? QVariant() : m_source.value(record, column);
    }
    if (record < 0 || record >= recordCount())
        return {};
    const int sourceRows = m_hasSource ? m_source.recordCount() : 0;
    if (record < sourceRows) {
        const int column = m_sourceColumn[static_cast<size_t>(field)];
        return column < 0 ? QVariant() : m_source.value(record, column);
    }
    // With 100 source rows and 3 fields, field 1 of record 102 is cell (102 - 100) * 3 + 1 = 7.
    return m_cells[static_cast<size_t>(record - sourceRows) * columns + field];
}

// Spares the copy value() makes, but only for appended records; a row of the query result gives
// nullptr. Do not hold the pointer while records or fields are added or cleared.
const QVariant* ReportRecordset::keptValue(int record, int field) const
{
    const int columns = fieldCount();
    const int sourceRows = m_hasSource ? m_source.recordCount() : 0;
    if (field < 0 || field >= columns || record < sourceRows || record >= recordCount())
        return nullptr;
    return &m_cells[static_cast<size_t>(record - sourceRows) * columns + field];
}

void ReportRecordset::assign(const Recordset& source)
{
    assign(Recordset(source));
}

void ReportRecordset::assign(Recordset&& source)
{
    clear();
    // m_hasSource is still false here. Were it set already, addField() would push a -1 for each
    // field in front of the real column numbers.
    for (int c = 0; c < source.fieldCount(); ++c)
        addField(source.fieldName(c));
    // Two query columns of one name share a field; the first one is kept.
    for (const QString& field : std::as_const(m_fields))
        m_sourceColumn.push_back(source.fieldIndex(field));
    m_hasSource = source.fieldCount() > 0;
    m_source = std::move(source);
}

// --- report --------------------------------------------------------------------

namespace {

// Read at once by run(): more than a list shows on a screen or measures its
// columns by. The rest is read when asked for.
constexpr int kFirstRecords = 1000;

} // namespace

Report::Report(QObject* parent) : QObject(parent) {}

// Records and query values belong to the former design and go with it. m_error stays, so clear()
// resets it separately.
void Report::setDesign(const ReportTemplate& design)
{
    m_design = design;
    m_records.clear();
    m_queryValues.clear();
    m_explicitValues = false;
}

void Report::clear()
{
    setDesign(ReportTemplate());
    m_error.clear();
}

bool Report::loadFromFile(const QString& path)
{
    m_error.clear();
    const auto loaded = ReportTemplate::loadFromFile(path, &m_error);
    // On failure the design and records in use stay as they were.
    if (!loaded)
        return false;
    setDesign(*loaded);
    return true;
}

bool Report::saveToFile(const QString& path)
{
    m_error.clear();
    return m_design.saveToFile(path, &m_error);
}

QString Report::parameterText(const QString& name) const
{
    const ReportParameter* p = m_design.parameter(name);
    return p ? p->value : QString();
}

bool Report::setParameter(const QString& name, const QString& text)
{
    ReportParameter* p = m_design.parameter(name);
    if (!p)
        return false;
    p->value = text;
    return true;
}

void Report::setQuery(const QString& sql, const QVariantList& values)
{
    m_design.query.sql = sql;
    setQueryValues(values);
}

// An empty list gives the binding back to the design's parameters, even after an earlier call with
// values.
void Report::setQueryValues(const QVariantList& values)
{
    m_queryValues = values;
    m_explicitValues = !values.isEmpty();
}

// Returns false only when the query could not run; processEnd() is emitted either way. Bind values
// are read after initialize(), so a directly connected listener can still set parameters there.
bool Report::run()
{
    m_error.clear();
    m_records.clear();
    for (const ReportField& f : m_design.fields)
        m_records.addField(f.name);
    emit initialize();

    bool ok = true;
    if (!m_design.query.sql.trimmed().isEmpty()) {
        QVariantList values = m_queryValues;
        if (!m_explicitValues) {
            values.clear();
            // A bind name without a parameter still adds an empty text, which keeps the values in
            // step with the names.
            for (const QString& name : m_design.query.bind)
                values << parameterText(name);
        }
        if (!m_connection || !m_connection->isOpen()) {
            m_error = QStringLiteral("报表没有可用的数据库连接");
            ok = false;
        } else {
            Recordset rs(m_connection);
            if (rs.openPartly(m_design.query.sql, values, kFirstRecords)) {
                // assign() clears first: the template's fields, and whatever a listener appended
                // during initialize(), give way to the query's columns and rows.
                m_records.assign(std::move(rs));
            } else {
                m_error = m_connection->errorText();
                ok = false;
            }
        }
    } else {
        // Emitted once per run, so the listener appends all its records in this one call.
        emit fetchRecord();
        m_records.post();
    }
    emit processEnd();
    return ok;
}

// A negative record means there is no current one: fields come out blank, while summaries still
// run over all records.
QString Report::boxText(const ReportBox& box, int record, const QString& page, const QString& pages) const
{
    switch (box.kind) {
    case ReportBox::Kind::Field:
        return record >= 0 ? FormatReportValue(m_records.value(record, box.field), box.format) : QString();
    case ReportBox::Kind::Summary:
        return FormatReportValue(ReportSummary(m_records, box.field, box.function), box.format);
    case ReportBox::Kind::Text:
        break;
    }
    // Names are tried as parameter, then field, then page number or page count, so a parameter
    // hides a field of the same name. Any other name returns nothing, and ExpandReportText()
    // leaves its placeholder as written.
    return ExpandReportText(box.text, [&](const QString& name) -> std::optional<QString> {
        if (const ReportParameter* p = m_design.parameter(name))
            return p->value;
        const int field = m_records.fieldIndex(name);
        if (field >= 0)
            return record >= 0 ? DbValueText(m_records.value(record, field)) : QString();
        if (name == QStringLiteral("页码"))
            return page;
        if (name == QStringLiteral("总页数"))
            return pages;
        return std::nullopt;
    });
}

// --- values --------------------------------------------------------------------

namespace {

// A digit placeholder decides for a number: "yyyy-MM-dd" is a date format, "0.00 m" is not, in
// spite of its m.
bool isDateFormat(const QString& format)
{
    for (const QChar c : format) {
        if (c == u'0' || c == u'#')
            return false;
    }
    for (const QChar c : format) {
        if (c == u'y' || c == u'M' || c == u'd' || c == u'H' || c == u'h' || c == u'm' || c == u's')
            return true;
    }
    return false;
}

QDateTime toDateTime(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    // fromString() needs the whole text to match, so a date without a time passes over the formats
    // that have one.
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd"}) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    return {};
}

std::optional<double> toNumber(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const double d = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// The digits a double holds to the last one.
constexpr int kDoubleDigits = 15;

// A text of a plain decimal with more digits than a double holds (an exact
// sum, a numeric value as the database gave it).
std::optional<QString> longDecimalText(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString().trimmed();
    // "12345678901234.56" has 16 significant digits and qualifies. The length goes first, as a
    // text of 15 characters cannot hold more than 15 digits.
    if (text.size() <= kDoubleDigits || text.size() > 64 || SignificantDigits(text) <= kDoubleDigits)
        return std::nullopt;
    for (const QChar c : text) {
        if (!c.isDigit() && c != u'.' && c != u'-')
            return std::nullopt;
    }
    return text;
}

// A sum in ten-thousandths too wide for a fixed-point amount: a line's
// amount may be a product past what is stored, and a list of such lines
// adds up far past the 64-bit range. Exact to the last unit up to about
// 10^34; past that the sum is no figure at all.
class WideSum {
public:
    using Units = __int128;

    // The flag sticks: after an overflow m_units holds a wrapped value, so overflowed() has to be
    // asked before the total is read.
    void add(Units units)
    {
        if (!m_overflow && __builtin_add_overflow(m_units, units, &m_units))
            m_overflow = true;
    }
    void overflow() { m_overflow = true; }
    bool overflowed() const { return m_overflow; }

    // Every digit, no trailing zeros ("109861974542020.86", "-3").
    QString exactText() const
    {
        // Negated as unsigned, because the lowest 128-bit value has no positive counterpart in the
        // signed type.
        const unsigned __int128 magnitude = m_units < 0 ? -static_cast<unsigned __int128>(m_units)
                                                        : static_cast<unsigned __int128>(m_units);
        unsigned __int128 whole = magnitude / 10000;
        unsigned fraction = static_cast<unsigned>(magnitude % 10000);
        QString digits;
        do {
            digits.prepend(QChar(u'0' + static_cast<char16_t>(whole % 10)));
            whole /= 10;
        } while (whole != 0);
        if (fraction != 0) {
            // 10500 units are 1 and a fraction of 500; stripping zeros leaves 5 in 2 places, and
            // padding to those gives "1.05", not "1.5".
            int places = 4;
            for (; fraction % 10 == 0; fraction /= 10)
                --places;
            digits += u'.' + QStringLiteral("%1").arg(fraction, places, 10, QLatin1Char('0'));
        }
        return m_units < 0 ? u'-' + digits : digits;
    }

    // Going through the text rounds once; converting the count and dividing it by 10000 could
    // round twice.
    double toDouble() const { return exactText().toDouble(); }

    // A figure a double shows to its last digit (15 significant digits)
    // as the double, so it prints and exports as every sum did; a longer
    // one as its exact text, which prints whole and a workbook keeps whole.
    QVariant value() const
    {
        const QString text = exactText();
        if (SignificantDigits(text) <= kDoubleDigits)
            return text.toDouble();
        return text;
    }

private:
    Units m_units = 0;
    bool m_overflow = false;
};

// A number's text in ten-thousandths, rounded half away from zero: a sign,
// digits with a point, an exponent. None where no sum could hold it.
std::optional<WideSum::Units> wideUnitsOf(const QString& text)
{
    using Units = WideSum::Units;
    // Below this limit one more digit keeps the mantissa under 10^37, within the signed 128-bit
    // range of about 1.7 * 10^38.
    constexpr Units kDigitsLimit = Units(1'000'000'000'000'000'000) * Units(1'000'000'000'000'000'000);  // 10^36
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    Units mantissa = 0;
    int exponent = 0;  // of the mantissa's last digit
    bool digits = false;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        digits = true;
        if (mantissa < kDigitsLimit) {
            mantissa = mantissa * 10 + (c.unicode() - u'0');
            exponent -= point ? 1 : 0;
        } else if (!point) {
            ++exponent;  // a digit past the limit: its place still counts
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        bool ok = false;
        const int e = text.mid(i + 1).toInt(&ok);
        if (!ok || e > 400 || e < -400)
            return std::nullopt;
        exponent += e;
        i = n;
    }
    if (i != n)
        return std::nullopt;
    // "12.34567" has mantissa 1234567 and exponent -5, so shift is -1; dividing by 10 leaves a
    // rest of 7, which rounds up to 123457 units, or 12.3457. "1.5" has shift 3 and becomes 15000.
    int shift = exponent + 4;
    if (shift > 0) {
        for (; shift > 0; --shift) {
            if (__builtin_mul_overflow(mantissa, Units(10), &mantissa))
                return std::nullopt;
        }
    } else if (shift < 0) {
        // The mantissa is under 10^37, so dividing by 10^39 or more rounds to 0, and such a
        // divisor would not fit the type.
        if (shift < -38) {
            mantissa = 0;
        } else {
            Units divisor = 1;
            for (; shift < 0; ++shift)
                divisor *= 10;
            const Units rest = mantissa % divisor;
            mantissa = mantissa / divisor + (rest * 2 >= divisor ? 1 : 0);
        }
    }
    // The sign comes last, so the rounding works on the magnitude: "-0.00005" becomes -1 unit.
    return negative ? -mantissa : mantissa;
}

// A number field's value in ten-thousandths: texts as they are written, a
// double by the shortest text that reads back as it, so that what was
// stored adds up and not its binary neighbour.
std::optional<WideSum::Units> wideUnitsOf(const QVariant& value, double number)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return wideUnitsOf(value.toString().trimmed());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return wideUnitsOf(value.toString());
    // A double 0.1 goes in as "0.1" and counts exactly 1000 units.
    default:
        return wideUnitsOf(QString::number(number, 'g', QLocale::FloatingPointShortest));
    }
}

} // namespace

QString FormatReportValue(const QVariant& value, const QString& format)
{
    if (format.isEmpty() || value.isNull())
        return DbValueText(value);
    if (isDateFormat(format)) {
        const QDateTime dt = toDateTime(value);
        return dt.isValid() ? QLocale::c().toString(dt, format) : DbValueText(value);
    }
    // Tried before the double, which would lose digits; if this gives no text, the value goes on
    // as a double after all.
    if (const std::optional<QString> longer = longDecimalText(value))
        if (const std::optional<QString> text = FormatDecimalLikeSheet(*longer, format))
            return *text;
    const auto number = toNumber(value);
    return number ? FormatNumberLikeSheet(*number, format) : DbValueText(value);
}

// Gives nothing for a format without 0 or #, for an empty value and for a text that is no number.
std::optional<double> ReportFormattedNumber(const QVariant& value, const QString& format)
{
    if (!format.contains(u'0') && !format.contains(u'#'))
        return std::nullopt;
    // No double holds it: a workbook keeps it as the text the print shows.
    if (longDecimalText(value))
        return std::nullopt;
    return toNumber(value);
}

// The values 10, an empty text, "abc" and 2.5 give count 3, sum 12.5, avg 6.25, min 2.5 and max
// 10: a text that is no number is counted but stays out of the figures and the divisor.
QVariant ReportSummary(const ReportRecordset& records, const QString& field, const QString& function)
{
    const int column = records.fieldIndex(field);
    const QString f = function.toLower();
    // Only count works without a known field: it then counts each record, while with a field it
    // skips empty values.
    if (column < 0 && f != QLatin1String("count"))
        return {};
    WideSum sum;  // money adds up exactly, at any size a list can reach
    int count = 0;
    int numbers = 0;
    double minimum = 0;
    double maximum = 0;
    for (int r = 0; r < records.recordCount(); ++r) {
        const QVariant v = records.value(r, column);
        if (column >= 0 && DbValueText(v).isEmpty())
            continue;
        ++count;
        const auto n = toNumber(v);
        if (!n)
            continue;
        // toNumber() accepts "1e300", but ten-thousandths cannot hold it, so the whole sum is
        // marked out of range; minimum and maximum still take the value.
        if (const std::optional<WideSum::Units> units = wideUnitsOf(v, *n))
            sum.add(*units);
        else
            sum.overflow();
        // The first number sets both, so a list of negative numbers does not end with a maximum of
        // 0.
        minimum = numbers == 0 ? *n : std::min(minimum, *n);
        maximum = numbers == 0 ? *n : std::max(maximum, *n);
        ++numbers;
    }
    if (f == QLatin1String("count"))
        return count;
    // Stands before the test for no numbers: a sum over nothing is 0, where avg, min and max are
    // empty.
    if (f == QLatin1String("sum"))
        return sum.overflowed() ? ReportSumOutOfRange() : sum.value();
    if (numbers == 0)
        return {};
    if (f == QLatin1String("avg"))
        return sum.overflowed() ? QVariant(ReportSumOutOfRange()) : QVariant(sum.toDouble() / numbers);
    if (f == QLatin1String("min"))
        return minimum;
    if (f == QLatin1String("max"))
        return maximum;
    return {};
}

QString ReportSumOutOfRange()
{
    return QStringLiteral("超出范围");
}

// Doubled braces stand for single ones and are taken first, from left to right: with a = 5,
// "{{{a}}}" gives "{5}".
QString ExpandReportText(const QString& text, const std::function<std::optional<QString>(const QString&)>& lookup)
{
    if (!text.contains(u'{') && !text.contains(u'}'))
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'{' && i + 1 < text.size() && text.at(i + 1) == u'{') {
            out += u'{';
            ++i;
        } else if (c == u'}' && i + 1 < text.size() && text.at(i + 1) == u'}') {
            out += u'}';
            ++i;
        } else if (c == u'{') {
            const int close = text.indexOf(u'}', i + 1);
            // A brace that is not closed ends the expansion; the rest is copied as it stands,
            // doubled opening braces included.
            if (close < 0) {
                out += text.mid(i);
                break;
            }
            const QString name = text.mid(i + 1, close - i - 1);
            const auto value = lookup(name.trimmed());
            // The value goes straight to the output, so braces inside it are not expanded again.
            out += value ? *value : text.mid(i, close - i + 1);
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}
