#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/db/ResultMemory.h"
#include "platform/text/Decimal4.h"

class Connection;
class QSqlQuery;
class QSqlRecord;
struct pg_conn;
struct pg_result;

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
    // Cells are kept compact: numbers in place, texts as UTF-8 in an arena,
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
    // Cells in blocks of a fixed size, their kinds apart from their values:
    // a large result grows without copying (and touching again) every cell
    // it already has, and a cell takes nine bytes, not the sixteen of a
    // padded Cell. Memory written once and read once is what reading a
    // large result costs beyond the database's own work.
    class Cells {
    public:
        Cells() = default;
        Cells(const Cells& other) { *this = other; }
        Cells& operator=(const Cells& other);
        Cells(Cells&& other) noexcept { *this = std::move(other); }
        Cells& operator=(Cells&& other) noexcept;
        // Written through pointers into the last block: a cell is two
        // stores, where two vectors' bounds and sizes cost more than that.
        void push_back(const Cell& cell)
        {
            if (m_left == 0)
                makeRoom();
            *m_kindAt++ = cell.kind;
            std::memcpy(m_valueAt++, &cell.integer, sizeof(quint64));
            --m_left;
            ++m_size;
        }
        Cell operator[](size_t index) const
        {
            Cell c;
            const Block& block = m_blocks[index / kBlock];
            c.kind = static_cast<Cell::Kind>(block.kinds[index % kBlock]);
            std::memcpy(&c.integer, &block.values[index % kBlock], sizeof(quint64));
            return c;
        }
        size_t size() const { return m_size; }
        void clear();

    private:
        // A whole block's values fill one large page (see ResultMemory.h).
        static constexpr size_t kBlock = size_t(1) << 18;
        struct Block {
            ResultBuffer<quint8> kinds;
            ResultBuffer<quint64> values;
            size_t capacity = 0;
        };
        // Room for one more cell: the last block grows while it is smaller
        // than a whole one (a small result does not take a whole block at
        // once), else a new block follows.
        void makeRoom();
        std::vector<Block> m_blocks;
        quint8* m_kindAt = nullptr;
        quint64* m_valueAt = nullptr;
        size_t m_left = 0;  // cells the last block still has room for
        size_t m_size = 0;
    };
    // Texts in chunks that never move: a text is copied once, where one
    // growing buffer copied every text again at each doubling. A text lies
    // within one chunk; its offset counts chunks of kChunk bytes, so a chunk
    // is found by a shift. Texts are copied in with memcpy: appending to a
    // QByteArray cost more than reading the text from the database did.
    class Arena {
    public:
        // A whole chunk fills one large page (see ResultMemory.h).
        static constexpr int kChunkBits = 21;
        static constexpr quint32 kChunk = quint32(1) << kChunkBits;
        Arena() = default;
        Arena(const Arena& other) { *this = other; }
        Arena& operator=(const Arena& other);
        Arena(Arena&&) noexcept = default;
        Arena& operator=(Arena&&) noexcept = default;
        // Where a text of `length` bytes (at most kChunk) is kept.
        quint32 append(const char* data, quint32 length)
        {
            if (m_chunks.empty() || m_chunks.back().capacity - m_chunks.back().size < length)
                makeRoom(length);
            Chunk& chunk = m_chunks.back();
            const auto offset = static_cast<quint32>((m_chunks.size() - 1) << kChunkBits) + chunk.size;
            if (length > 0)
                std::memcpy(chunk.data.get() + chunk.size, data, length);
            chunk.size += length;
            return offset;
        }
        const char* at(quint32 offset) const
        {
            return m_chunks[offset >> kChunkBits].data.get() + (offset & (kChunk - 1));
        }
        // Whether another text of `length` bytes still has room.
        bool fits(quint32 length) const
        {
            return length <= kChunk && (m_chunks.size() < (size_t(1) << (32 - kChunkBits))
                                        || kChunk - m_chunks.back().size >= length);
        }
        void clear() { m_chunks.clear(); }

    private:
        struct Chunk {
            ResultBuffer<char> data;
            quint32 size = 0;
            quint32 capacity = 0;
        };
        // A chunk with room for `length` more bytes at the end.
        void makeRoom(quint32 length);
        std::vector<Chunk> m_chunks;
    };
    std::optional<Cell> cell(int row, int column) const;
    // Whether `row` exists, reading up to it when needed. Reading is no
    // change of the result, only of how much of it is in memory.
    bool hasRow(int row) const;
    void appendValue(const QVariant& value);
    void appendNumeric(const QString& text);
    // Where the last text read into a column is kept, so that a text
    // equal to the one above it is kept once.
    struct TextAbove {
        quint32 offset = 0;
        quint32 length = 0;
        bool kept = false;
    };
    void appendText(const char* utf8, int length, TextAbove* above = nullptr);
    TextAbove* textAbove(int column);
    bool start(const QString& sql, const QVariantList& params, int firstRows);
    bool startSqlite(const QString& sql, const QVariantList& params);
    bool startDriver(const QString& sql, const QVariantList& params);
    bool startCursor(const QString& sql);
    void addDriverColumns(const QSqlRecord& record);
    bool addDriverColumns(const QSqlQuery& query);
    void appendDriverRow(const QSqlQuery& query);
    void appendDriverValue(const QSqlQuery& query, int column);
    // How a column of a chunk read from a cursor is taken: from the driver's
    // value, or straight from the result beneath it.
    enum class DirectKind : quint8 { Driver, Text, Integer, NumericText, NumericDouble };
    std::vector<DirectKind> directColumns(const QSqlQuery& query) const;
    void appendResultRow(const QSqlQuery& query, const pg_result* result, const std::vector<DirectKind>& direct);
    bool readCursor(int rows, QString* error);
    pg_result* nextResult(pg_conn* session) const;
    QString failedChunk(const QString& text) const;
    bool readChunks(int rows, QString* error);
    void appendChunkRow(const pg_result* result, int row, const std::vector<DirectKind>& direct);
    // One field taken straight from the answer; false (nothing taken) for
    // a numeric the quick reading does not know.
    bool appendDirectField(const pg_result* result, int row, int i, DirectKind kind);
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
    Arena m_arena;
    std::vector<QVariant> m_others;
    std::unique_ptr<Reader> m_reader;  // the rows not read yet
    QString m_fetchError;
};
