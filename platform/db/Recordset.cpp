#include "platform/db/Recordset.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/db/Connection.h"
#include "platform/db/SqliteStatement.h"

namespace {

QString describe(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

} // namespace

bool Recordset::open(const QString& sql, const QVariantList& params)
{
    close();
    if (!m_connection)
        return false;
    Connection& conn = *m_connection;
    conn.clearError();
    if (!conn.isOpen()) {
        conn.setError(QStringLiteral("数据库连接未打开"));
        return false;
    }
    const bool ok = conn.backend() == Backend::SQLite ? readSqlite(sql, params) : readDriver(sql, params);
    if (!ok) {
        close();
        return false;
    }
    m_rowCount = fieldCount() == 0 ? 0 : static_cast<int>(m_cells.size() / fieldCount());
    m_open = true;
    m_row = 0;
    return true;
}

void Recordset::addColumn(const QString& name)
{
    const QString key = name.toLower();
    if (!m_index.contains(key))
        m_index.insert(key, static_cast<int>(m_columns.size()));
    m_columns << name;
}

bool Recordset::readSqlite(const QString& sql, const QVariantList& params)
{
    sqlite3* db = SqliteStatement::handleOf(m_connection->database().driver()->handle());
    if (!db)
        return readDriver(sql, params);
    SqliteStatement statement(db, sql);
    if (!statement.bind(params)) {
        m_connection->setError(statement.error());
        return false;
    }
    const int columns = statement.columnCount();
    for (int i = 0; i < columns; ++i)
        addColumn(statement.columnName(i));
    int rc;
    while ((rc = statement.step()) == 1) {
        for (int i = 0; i < columns; ++i)
            m_cells.push_back(statement.value(i));
    }
    if (rc < 0) {
        m_connection->setError(statement.error());
        return false;
    }
    return true;
}

bool Recordset::readDriver(const QString& sql, const QVariantList& params)
{
    QSqlQuery query(m_connection->database());
    query.setForwardOnly(true);
    bool ok;
    if (params.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (const QVariant& value : params)
                query.addBindValue(BindableValue(value));
            ok = query.exec();
        }
    }
    if (!ok) {
        m_connection->setError(describe(query.lastError()));
        return false;
    }
    const QSqlRecord record = query.record();
    const int columns = record.count();
    for (int i = 0; i < columns; ++i)
        addColumn(record.fieldName(i));
    if (columns > 0) {
        while (query.next()) {
            for (int i = 0; i < columns; ++i)
                m_cells.push_back(query.value(i));
        }
        if (query.lastError().isValid()) {
            m_connection->setError(describe(query.lastError()));
            return false;
        }
    }
    return true;
}

void Recordset::close()
{
    m_open = false;
    m_rowCount = 0;
    m_row = 0;
    m_columns.clear();
    m_index.clear();
    m_cells.clear();
}

void Recordset::moveNext()
{
    if (m_row < recordCount())
        ++m_row;
}

void Recordset::movePrevious()
{
    if (m_row >= 0)
        --m_row;
}

QString Recordset::fieldName(int index) const
{
    return index >= 0 && index < m_columns.size() ? m_columns.at(index) : QString();
}

int Recordset::fieldIndex(const QString& name) const
{
    return m_index.value(name.toLower(), -1);
}

const QVariant& Recordset::cell(int row, int column) const
{
    static const QVariant none;
    const int columns = static_cast<int>(m_columns.size());
    if (row < 0 || row >= m_rowCount || column < 0 || column >= columns)
        return none;
    return m_cells[static_cast<size_t>(row) * columns + column];
}

QVariant Recordset::value(int row, int column) const
{
    return cell(row, column);
}

QVariant Recordset::field(int index) const
{
    return cell(m_row, index);
}

QVariant Recordset::field(const QString& name) const
{
    return cell(m_row, fieldIndex(name));
}

QString Recordset::text(int index) const
{
    return DbValueText(cell(m_row, index));
}

QString Recordset::text(const QString& name) const
{
    return DbValueText(cell(m_row, fieldIndex(name)));
}
