#include "platform/db/Recordset.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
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
    // The columns are read once the statement has run: a statement parsed
    // earlier is parsed again at its first step when the tables changed.
    int rc = statement.step();
    const int columns = statement.columnCount();
    for (int i = 0; i < columns; ++i)
        addColumn(statement.columnName(i));
    for (; rc == 1; rc = statement.step()) {
        for (int i = 0; i < columns; ++i) {
            switch (statement.type(i)) {
            case SqliteStatement::Integer: {
                Cell c;
                c.kind = Cell::Integer;
                c.integer = statement.integer(i);
                m_cells.push_back(c);
                break;
            }
            case SqliteStatement::Real: {
                Cell c;
                c.kind = Cell::Real;
                c.real = statement.real(i);
                m_cells.push_back(c);
                break;
            }
            case SqliteStatement::Text: {
                const auto [data, length] = statement.utf8(i);
                appendText(data, length);
                break;
            }
            case SqliteStatement::Null:
                m_cells.push_back(Cell());
                break;
            default:
                appendValue(statement.value(i));
                break;
            }
        }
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
    const std::optional<QString> direct = m_connection->directStatement(sql, params);
    if (params.isEmpty() || direct) {
        ok = query.exec(direct ? *direct : sql);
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
    // PostgreSQL hands numeric columns over as texts ("0.1250"); taken as
    // numbers they read the same as on SQLite ("0.125"), and money keeps
    // every digit for decimal().
    std::vector<bool> numeric(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        addColumn(record.fieldName(i));
        numeric[static_cast<size_t>(i)] = record.field(i).metaType().id() == QMetaType::Double;
    }
    if (columns > 0) {
        while (query.next()) {
            for (int i = 0; i < columns; ++i) {
                const QVariant value = query.value(i);
                if (numeric[static_cast<size_t>(i)] && value.typeId() == QMetaType::QString && !value.isNull())
                    appendNumeric(value.toString());
                else
                    appendValue(value);
            }
        }
        if (query.lastError().isValid()) {
            m_connection->setError(describe(query.lastError()));
            return false;
        }
    }
    return true;
}

void Recordset::appendText(const char* utf8, int length)
{
    Cell c;
    c.kind = Cell::Text;
    c.text.offset = static_cast<quint32>(m_arena.size());
    c.text.length = static_cast<quint32>(length);
    m_arena.append(utf8, length);
    m_cells.push_back(c);
}

void Recordset::appendNumeric(const QString& text)
{
    const std::optional<Decimal4> exact = Decimal4::parseExact(text);
    if (!exact) {
        appendValue(QVariant(text.toDouble()));
        return;
    }
    Cell c;
    c.kind = Cell::Decimal;
    c.integer = exact->units();
    m_cells.push_back(c);
}

void Recordset::appendValue(const QVariant& value)
{
    Cell c;
    if (value.isNull()) {
        m_cells.push_back(c);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        c.kind = Cell::Integer;
        c.integer = value.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        c.kind = Cell::Real;
        c.real = value.toDouble();
        break;
    case QMetaType::QString: {
        const QByteArray utf8 = value.toString().toUtf8();
        appendText(utf8.constData(), static_cast<int>(utf8.size()));
        return;
    }
    default:
        c.kind = Cell::Other;
        c.other = m_others.size();
        m_others.push_back(value);
        break;
    }
    m_cells.push_back(c);
}

void Recordset::close()
{
    m_open = false;
    m_rowCount = 0;
    m_arena.clear();
    m_others.clear();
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

const Recordset::Cell* Recordset::cell(int row, int column) const
{
    const int columns = static_cast<int>(m_columns.size());
    if (row < 0 || row >= m_rowCount || column < 0 || column >= columns)
        return nullptr;
    return &m_cells[static_cast<size_t>(row) * columns + column];
}

QVariant Recordset::value(int row, int column) const
{
    const Cell* c = cell(row, column);
    if (!c)
        return {};
    switch (c->kind) {
    case Cell::Integer:
        return QVariant(static_cast<qlonglong>(c->integer));
    case Cell::Real:
        return QVariant(c->real);
    case Cell::Decimal:
        return QVariant(Decimal4::fromUnits(c->integer).toDouble());
    case Cell::Text:
        return QVariant(QString::fromUtf8(m_arena.constData() + c->text.offset, c->text.length));
    case Cell::Other:
        return m_others[c->other];
    case Cell::Null:
        break;
    }
    return QVariant(QMetaType::fromType<QString>());
}

QString Recordset::valueText(int row, int column) const
{
    const Cell* c = cell(row, column);
    if (!c)
        return {};
    switch (c->kind) {
    case Cell::Integer:
        return QString::number(c->integer);
    case Cell::Real:
        return DbValueText(QVariant(c->real));
    case Cell::Decimal:
        return Decimal4::fromUnits(c->integer).text();
    case Cell::Text:
        return QString::fromUtf8(m_arena.constData() + c->text.offset, c->text.length);
    case Cell::Other:
        return DbValueText(m_others[c->other]);
    case Cell::Null:
        break;
    }
    return {};
}

std::optional<Decimal4> Recordset::decimalValue(int row, int column) const
{
    const Cell* c = cell(row, column);
    if (c && c->kind == Cell::Decimal)
        return Decimal4::fromUnits(c->integer);
    return Decimal4::fromDb(value(row, column));
}

std::optional<Decimal4> Recordset::decimal(int index) const
{
    return decimalValue(m_row, index);
}

std::optional<Decimal4> Recordset::decimal(const QString& name) const
{
    return decimalValue(m_row, fieldIndex(name));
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
    return valueText(m_row, index);
}

QString Recordset::text(const QString& name) const
{
    return valueText(m_row, fieldIndex(name));
}
