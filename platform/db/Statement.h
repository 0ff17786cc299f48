#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

#include "platform/text/Decimal4.h"

class Connection;

// One row of a statement's answer, valid while the row callback runs.
class StatementRow {
public:
    virtual ~StatementRow() = default;
    virtual bool isNull(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual QString text(int column) const = 0;
    // NULL gives none, as does a value that is no exact amount.
    virtual std::optional<Decimal4> decimal(int column) const = 0;
};

// One statement prepared once per connection and then run again and again
// with new values: a save runs the same few statements for every line and
// document, and parsing (and on a server planning) them cost more than
// running. Values are bound; empty texts are passed as NULL.
class Statement {
public:
    Statement(Connection& connection, QString sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // One whole run with these values: every row it returns goes to
    // `onRow`. False with the connection's error (and its open level
    // marked failed) when the values do not fit or the statement fails.
    bool run(const QVariantList& params, const std::function<void(const StatementRow&)>& onRow = {});
    // Rows the last run inserted, changed or deleted.
    qint64 rowsAffected() const { return m_rowsAffected; }

private:
    class Embedded;
    bool runOnServer(const QVariantList& params, const std::function<void(const StatementRow&)>& onRow);

    Connection& m_connection;
    QString m_sql;
    std::unique_ptr<Embedded> m_embedded;
    qint64 m_rowsAffected = 0;
};
