#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/text/Decimal4.h"

class Connection;
class QSqlQuery;
class QSqlRecord;

// A static, client-side result: the whole result is read at open, so the
// current row can move both ways and the record count is known. Opening an
// open recordset closes it first, so one object serves query after query.
//
// openPartly() reads only the first rows at once, for a list that shows a
// large result before all of it has arrived. The rest is read when asked
// for: by fetchMore(), by any use of a row not read yet or of the record
// count, and before the connection runs anything else. A result is
// therefore always the one of the moment its statement ran, whichever way it
// was opened.
class Recordset {
public:
    explicit Recordset(Connection* connection = nullptr);
    ~Recordset();
    // A copy holds the whole result; the original is read to its end first.
    Recordset(const Recordset& other);
    Recordset& operator=(const Recordset& other);
    Recordset(Recordset&& other) noexcept;
    Recordset& operator=(Recordset&& other) noexcept;

    void setActiveConnection(Connection* connection);
    Connection* activeConnection() const { return m_connection; }

    bool open(const QString& sql, const QVariantList& params = {});
    // Like open(), reading `firstRows` rows now (at least one, so that a
    // statement that fails at once fails here).
    bool openPartly(const QString& sql, const QVariantList& params, int firstRows);
    void close();

    // Rows read so far, without reading any further.
    int fetchedCount() const { return m_rowCount; }
    bool isComplete() const { return !m_reader; }
    // Reads up to `rows` more rows; the number read.
    int fetchMore(int rows);
    void fetchAll();
    // Why reading the later rows of a partly read result failed; the result
    // is empty then, as a statement that fails at open leaves it.
    QString fetchError() const { return m_fetchError; }
    bool isOpen() const { return m_open; }
    int state() const { return m_open ? 1 : 0; }

    bool eof() const { return !m_open || (m_row >= 0 && !hasRow(m_row)); }
    bool bof() const { return !m_open || m_row < 0 || !hasRow(0); }
    void moveFirst() { m_row = 0; }
    void moveLast() { m_row = recordCount() - 1; }
    void moveNext();
    void movePrevious();
    int absolutePosition() const { return m_row; }
    void setAbsolutePosition(int row) { m_row = row; }

    int recordCount() const;
    int fieldCount() const { return static_cast<int>(m_columns.size()); }
    QString fieldName(int index) const;
    // Column names are found without regard to ASCII letter case
    // (PostgreSQL folds unquoted names to lower case); -1 when absent.
    int fieldIndex(const QString& name) const;

    // Value of the current row; an empty value when there is no current row
    // or no such field.
    QVariant field(int index) const;
    QVariant field(const QString& name) const;
    QString text(int index) const;
    QString text(const QString& name) const;

    // A money or quantity field exactly: PostgreSQL numeric as the server
    // sent it, SQLite's REAL rounded to four decimals. No value for NULL or
    // a field that holds no number.
    std::optional<Decimal4> decimal(int index) const;
    std::optional<Decimal4> decimal(const QString& name) const;

    // Random access for grids and reports.
    QVariant value(int row, int column) const;
    QString valueText(int row, int column) const;
    std::optional<Decimal4> decimalValue(int row, int column) const;

private:
    // Cells are kept compact: numbers in place, texts as UTF-8 in one arena,
    // anything else (dates from PostgreSQL) in a side list. A large result
    // then costs little more to keep than to read once. PostgreSQL numerics
    // that fit four decimals are kept exactly as ten-thousandths.
    struct Cell {
        enum Kind : quint8 { Null, Integer, Real, Text, Other, Decimal } kind = Null;
        union {
            qint64 integer;
            double real;
            struct {
                quint32 offset;
                quint32 length;
            } text;
            size_t other;
        };
        Cell() : integer(0) {}
    };
    struct Reader;
    // Cells in blocks of a fixed size: a large result grows without copying
    // (and touching again) every cell it already has.
    class Cells {
    public:
        Cells() = default;
        Cells(const Cells&) = default;
        Cells& operator=(const Cells&) = default;
        Cells(Cells&& other) noexcept : m_blocks(std::move(other.m_blocks)), m_size(std::exchange(other.m_size, 0)) {}
        Cells& operator=(Cells&& other) noexcept
        {
            m_blocks = std::move(other.m_blocks);
            m_size = std::exchange(other.m_size, 0);
            return *this;
        }
        void push_back(const Cell& cell)
        {
            if (m_blocks.empty() || m_blocks.back().size() == kBlock) {
                m_blocks.emplace_back();
                m_blocks.back().reserve(kBlock);
            }
            m_blocks.back().push_back(cell);
            ++m_size;
        }
        const Cell& operator[](size_t index) const { return m_blocks[index / kBlock][index % kBlock]; }
        size_t size() const { return m_size; }
        void clear()
        {
            m_blocks.clear();
            m_size = 0;
        }

    private:
        static constexpr size_t kBlock = size_t(1) << 16;
        std::vector<std::vector<Cell>> m_blocks;
        size_t m_size = 0;
    };
    const Cell* cell(int row, int column) const;
    // Whether `row` exists, reading up to it when needed. Reading is no
    // change of the result, only of how much of it is in memory.
    bool hasRow(int row) const;
    void appendValue(const QVariant& value);
    void appendNumeric(const QString& text);
    void appendText(const char* utf8, int length);
    bool start(const QString& sql, const QVariantList& params, int firstRows);
    bool startSqlite(const QString& sql, const QVariantList& params);
    bool startDriver(const QString& sql, const QVariantList& params);
    bool startCursor(const QString& sql);
    void addDriverColumns(const QSqlRecord& record);
    void appendDriverRow(const QSqlQuery& query);
    bool readCursor(int rows, QString* error);
    // Reads up to `rows` rows (-1: all) from the reader; false on failure.
    bool readRows(int rows, QString* error);
    void stopReading();
    void takeRows(Recordset&& other);
    void copyRows(const Recordset& other);
    void addColumn(const QString& name);

    Connection* m_connection = nullptr;
    bool m_open = false;
    int m_row = 0;
    int m_rowCount = 0;
    QStringList m_columns;
    QHash<QString, int> m_index;
    Cells m_cells;
    QByteArray m_arena;
    std::vector<QVariant> m_others;
    std::unique_ptr<Reader> m_reader;  // the rows not read yet
    QString m_fetchError;
};
