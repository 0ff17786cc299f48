#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

#include "platform/db/Recordset.h"
#include "platform/report/ReportTemplate.h"

class Connection;

// The records a report prints: filled from the report's query or, record by
// record, by the program while the report runs (Append, set fields, Post).
class ReportRecordset {
public:
    void clear();  // fields and records
    void clearRecords();

    // Adds a field unless one of that name exists; returns its index.
    int addField(const QString& name);
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    QString fieldName(int index) const { return m_fields.value(index); }
    // Without regard to ASCII letter case, as the database columns; -1 when absent.
    int fieldIndex(const QString& name) const;
    const QStringList& fieldNames() const { return m_fields; }

    // A new record whose fields are empty until set; Post keeps it.
    void append();
    bool setValue(const QString& field, const QVariant& value);
    bool setValue(int field, const QVariant& value);
    bool setValue(int field, QVariant&& value);
    void post();

    // Every record, and a value of any record: a query result not yet read
    // to its end is read as far as needed first.
    int recordCount() const;
    QVariant value(int record, int field) const;
    // The value of a record appended to the recordset where it is kept,
    // not copied (an output reads every cell of a long list more than
    // once); null for a record of a query result.
    const QVariant* keptValue(int record, int field) const;
    QVariant value(int record, const QString& field) const { return value(record, fieldIndex(field)); }

    // Takes every row and column of a query result. The result is kept as
    // it is and read cell by cell when shown, so a large list costs no
    // second copy of its values. A result opened partly is read on as
    // needed: a list shows the records read so far (fetchedCount) and asks
    // for more (fetchMore) as it is scrolled.
    void assign(const Recordset& source);
    void assign(Recordset&& source);
    int fetchedCount() const;
    bool isComplete() const { return m_source.isComplete(); }
    int fetchMore(int records) { return m_source.fetchMore(records); }
    // Why reading on failed; there are no records then.
    QString fetchError() const { return m_source.fetchError(); }

private:
    QStringList m_fields;
    QHash<QString, int> m_index;
    // Records of an assigned query result come first, then the appended
    // ones in m_cells; m_sourceColumn maps each field to its query column
    // (-1 for a field added afterwards, empty in those records).
    Recordset m_source;
    bool m_hasSource = false;  // an assigned result with columns
    std::vector<int> m_sourceColumn;
    std::vector<QVariant> m_cells;
    std::vector<QVariant> m_pending;
    bool m_appending = false;
};

// A report: its layout (the template), the values of its parameters and its
// records. run() raises, in order, initialize, then fetchRecord when the
// report has no query (the program appends the records), then processEnd.
class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);

    ReportTemplate& design() { return m_design; }
    const ReportTemplate& design() const { return m_design; }
    void setDesign(const ReportTemplate& design);
    // An empty report with the default page and font.
    void clear();

    // False, with errorText(), when the file is missing or not a template.
    bool loadFromFile(const QString& path);
    bool saveToFile(const QString& path);
    QString errorText() const { return m_error; }

    QString title() const { return m_design.title; }
    void setTitle(const QString& title) { m_design.title = title; }

    bool hasParameter(const QString& name) const { return m_design.parameter(name) != nullptr; }
    QString parameterText(const QString& name) const;
    // False when the template has no parameter of that name; nothing changes then.
    bool setParameter(const QString& name, const QString& text);

    // The connection the query runs on; the report never opens one itself.
    void setConnection(Connection* connection) { m_connection = connection; }
    Connection* connection() const { return m_connection; }
    // The query of the detail records. Without values the "?" placeholders
    // take the parameters named in the template's bind list.
    void setQuery(const QString& sql, const QVariantList& values = {});
    void setQueryValues(const QVariantList& values);
    QString querySql() const { return m_design.query.sql; }

    ReportRecordset& records() { return m_records; }
    const ReportRecordset& records() const { return m_records; }

    // What a box shows for a record (-1 for none): parameters and fields
    // filled in; {页码} and {总页数} become the given texts.
    QString boxText(const ReportBox& box, int record, const QString& page = {}, const QString& pages = {}) const;

    // Fetches the records. False with errorText() when the query fails; the
    // report then has no records.
    bool run();

    // Screen pixels (96 per inch) to the report's unit, centimetres, and back.
    static double pixelsToUnit(double pixels) { return pixels * 2.54 / 96.0; }
    static double unitToPixels(double cm) { return cm * 96.0 / 2.54; }

signals:
    void initialize();
    void fetchRecord();
    void processEnd();

private:
    ReportTemplate m_design;
    ReportRecordset m_records;
    Connection* m_connection = nullptr;
    QVariantList m_queryValues;
    bool m_explicitValues = false;
    QString m_error;
};

// Text of a value in a box or cell. Number formats are read as the
// workbook reads them (FormatNumberLikeSheet: "0.00", "#,##0.00;(#,##0.00)",
// "0.0E+00", "0.0%"); date formats use the date letters ("yyyy-MM-dd").
// Without a format: the database's text of the value.
QString FormatReportValue(const QVariant& value, const QString& format);

// The number a value shows under a number format: none for a date format,
// no format, or a value that is not a number.
std::optional<double> ReportFormattedNumber(const QVariant& value, const QString& format);

// sum, count, avg, min or max of a field over every record; numbers are
// added exactly to four decimals, at any size a list of them reaches. A
// sum a double shows to its last digit is a double, a longer one its exact
// text ("109861974542020.86"); one past what can be held at all is the
// text ReportSumOutOfRange(), never a figure. An empty value for no
// records or an unknown function.
QVariant ReportSummary(const ReportRecordset& records, const QString& field, const QString& function);
QString ReportSumOutOfRange();

// Replaces {name} in a box text by what lookup gives for the name; "{{" and
// "}}" are literal braces; an unknown name stays as written.
QString ExpandReportText(const QString& text, const std::function<std::optional<QString>(const QString&)>& lookup);
