#include "platform/db/Recordset.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/db/Connection.h"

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
    QSqlQuery query(conn.database());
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
        conn.setError(describe(query.lastError()));
        return false;
    }
    const QSqlRecord record = query.record();
    const int columns = record.count();
    for (int i = 0; i < columns; ++i) {
        const QString name = record.fieldName(i);
        m_columns << name;
        const QString key = name.toLower();
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
    if (columns > 0) {
        while (query.next()) {
            for (int i = 0; i < columns; ++i)
                m_cells.push_back(query.value(i));
        }
        if (query.lastError().isValid()) {
            conn.setError(describe(query.lastError()));
            close();
            return false;
        }
    }
    m_open = true;
    m_row = 0;
    return true;
}

void Recordset::close()
{
    m_open = false;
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

int Recordset::recordCount() const
{
    const int columns = fieldCount();
    return columns == 0 ? 0 : static_cast<int>(m_cells.size() / columns);
}

QString Recordset::fieldName(int index) const
{
    return index >= 0 && index < m_columns.size() ? m_columns.at(index) : QString();
}

int Recordset::fieldIndex(const QString& name) const
{
    return m_index.value(name.toLower(), -1);
}

QVariant Recordset::value(int row, int column) const
{
    const int columns = fieldCount();
    if (row < 0 || row >= recordCount() || column < 0 || column >= columns)
        return {};
    return m_cells[static_cast<size_t>(row) * columns + column];
}

QVariant Recordset::field(int index) const
{
    return value(m_row, index);
}

QVariant Recordset::field(const QString& name) const
{
    return value(m_row, fieldIndex(name));
}

QString Recordset::text(int index) const
{
    return DbValueText(field(index));
}

QString Recordset::text(const QString& name) const
{
    return DbValueText(field(name));
}
