#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Many rows for one statement as one bound value, for statements written
// for a server (Dialect::costsRoundTrips): one text for any number of rows
// lets one statement text serve them all, planned once per connection.
//
// RowsValue is a JSON array of objects that the statement reads with
// jsonb_to_recordset(CAST(? AS JSONB)) AS x(name TYPE, ...): one function
// for all columns instead of one unnest each. The server buffers each
// function's rows apart, and a statement reading six or seven columns that
// way grew and shrank the server process's heap on every run, which cost
// more than the rest of a small save. (jsonb, not json: the server reads
// json rows into a hash table each, four times slower.) Every value travels
// as text (the server converts it to the column's type); an empty text is
// NULL.
class RowsValue {
public:
    explicit RowsValue(QStringList names);
    void append(const QStringList& values);  // one value per name, in the names' order
    QVariant value() const;
    int size() const { return m_count; }

private:
    QStringList m_names;
    QString m_text;
    int m_count = 0;
};

// One column of rows as an array value, written as PostgreSQL reads an
// array ("{...}") with unnest(CAST(? AS TEXT[])): one element per call, an
// empty text as NULL.
class ListValue {
public:
    void append(const QString& text);
    void append(qint64 number);
    QVariant value() const;
    int size() const { return m_count; }

private:
    QString m_text;
    int m_count = 0;
};
