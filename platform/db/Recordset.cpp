#include "platform/db/Recordset.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/db/Connection.h"
#include "platform/db/PgSession.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/StatementText.h"

namespace {

QString describe(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

} // namespace

// The statement whose rows are still to be read: a SQLite statement one
// step ahead of the rows kept, or the driver's forward-only query.
// On PostgreSQL a result read partly is a cursor in a transaction of its
// own, read in chunks: letting go of it early costs at most the chunk
// already asked for, where the driver's forward-only query would first
// take every row from the server.
struct Recordset::Reader {
    std::unique_ptr<SqliteStatement> statement;
    int rc = 0;  // the last step: 1 while a row is ready
    std::unique_ptr<QSqlQuery> query;
    bool cursor = false;
    std::vector<bool> numeric;  // per column: PostgreSQL numeric
    // After its first chunk a cursor whose columns are all taken straight
    // from the answer is read through libpq on the driver's session, each
    // chunk asked for as soon as the one before has come: the server reads
    // on while this side takes the rows in, where asking only once they were
    // taken left each side idle while the other worked.
    PGconn* session = nullptr;
    std::vector<DirectKind> direct;
    PGresult* chunk = nullptr;  // come, taken up to chunkRow
    int chunkRow = 0;
    bool asked = false;  // the next chunk is under way
    bool last = false;   // the cursor has no rows beyond the chunk held
    std::vector<TextAbove> above;  // per column
    ~Reader() { PQclear(chunk); }
};

namespace {

const QString kCursor = QStringLiteral("sk_partly");
// Rows per chunk read through libpq: enough that asking costs little beside
// taking them, few enough that the server is at work on the next chunk soon.
constexpr int kChunkRows = 8192;

const QByteArray& fetchChunk()
{
    static const QByteArray text = QStringLiteral("FETCH FORWARD %1 FROM %2").arg(kChunkRows).arg(kCursor).toUtf8();
    return text;
}

// The double nearest to a numeric's text, as the driver reads it. Texts of
// up to 15 significant digits and 22 decimals, which money and quantities
// are, come out of one exact division (both numbers are exact doubles, so
// the quotient is rounded once, as a full conversion rounds it); others go
// the full way. False for a text that is no number.
bool numericDouble(const char* text, int length, double* out)
{
    const char* p = text;
    const char* end = text + length;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    quint64 digits = 0;
    int decimals = 0;
    int count = 0;
    bool point = false;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits = digits * 10 + quint64(*p - '0');
            if (++count > 15)
                break;
            decimals += point;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (p == end && count > 0 && decimals <= 22) {
        const double value = static_cast<double>(digits) / kTens[decimals];
        *out = negative ? -value : value;
        return true;
    }
    bool ok = false;
    *out = QByteArrayView(text, length).toDouble(&ok);
    if (ok)
        return true;
    // The driver's spellings of what a double holds beyond numbers.
    const QByteArrayView word(text, length);
    if (word.compare("NaN", Qt::CaseInsensitive) == 0)
        *out = qQNaN();
    else if (word.compare("Infinity", Qt::CaseInsensitive) == 0)
        *out = qInf();
    else if (word.compare("-Infinity", Qt::CaseInsensitive) == 0)
        *out = -qInf();
    else
        return false;
    return true;
}

// A smallint's or an integer's text as the server writes it ("-123"): read
// by hand, which costs a tenth of strtol's general reading.
qint64 integerOfText(const char* text)
{
    const bool negative = *text == '-';
    if (negative)
        ++text;
    qint64 value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10 + (*text - '0');
    return negative ? -value : value;
}

// The error of a failed answer as the driver words it.
QString chunkError(PGconn* session, const PGresult* result)
{
    QString text = QString::fromUtf8(PQerrorMessage(session));
    if (result)
        text += QStringLiteral("(%1)").arg(QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)));
    return text.trimmed();
}

} // namespace

Recordset::Recordset(Connection* connection) : m_connection(connection) {}

Recordset::~Recordset()
{
    stopReading();
}

Recordset::Recordset(const Recordset& other)
{
    copyRows(other);
}

Recordset& Recordset::operator=(const Recordset& other)
{
    if (this != &other) {
        close();
        copyRows(other);
    }
    return *this;
}

Recordset::Recordset(Recordset&& other) noexcept
{
    takeRows(std::move(other));
}

Recordset& Recordset::operator=(Recordset&& other) noexcept
{
    if (this != &other) {
        close();
        takeRows(std::move(other));
    }
    return *this;
}

void Recordset::copyRows(const Recordset& other)
{
    // Reading the rest changes what is in memory, not the result.
    const_cast<Recordset&>(other).fetchAll();
    m_connection = other.m_connection;
    m_open = other.m_open;
    m_row = other.m_row;
    m_rowCount = other.m_rowCount;
    m_columns = other.m_columns;
    m_index = other.m_index;
    m_cells = other.m_cells;
    m_arena = other.m_arena;
    m_others = other.m_others;
    m_fetchError = other.m_fetchError;
}

void Recordset::takeRows(Recordset&& other)
{
    m_connection = other.m_connection;
    m_open = std::exchange(other.m_open, false);
    m_row = std::exchange(other.m_row, 0);
    m_rowCount = std::exchange(other.m_rowCount, 0);
    m_columns = std::move(other.m_columns);
    m_index = std::move(other.m_index);
    m_cells = std::move(other.m_cells);
    m_arena = std::move(other.m_arena);
    m_others = std::move(other.m_others);
    m_fetchError = std::move(other.m_fetchError);
    if (other.m_reader) {
        m_connection->clearUnfinishedRead(&other);
        m_reader = std::move(other.m_reader);
        m_connection->setUnfinishedRead(this, [this] { fetchAll(); });
    }
    other.close();
}

void Recordset::setActiveConnection(Connection* connection)
{
    fetchAll();
    m_connection = connection;
}

bool Recordset::open(const QString& sql, const QVariantList& params)
{
    return start(sql, params, -1);
}

bool Recordset::openPartly(const QString& sql, const QVariantList& params, int firstRows)
{
    return start(sql, params, std::max(1, firstRows));
}

bool Recordset::start(const QString& sql, const QVariantList& params, int firstRows)
{
    close();
    if (!m_connection)
        return false;
    Connection& conn = *m_connection;
    conn.clearError();
    if (const std::optional<QString> refused = RefusedValue(params)) {
        conn.setError(*refused);
        return false;
    }
    if (!conn.reconnectIfBroken())
        return false;
    if (!conn.isOpen()) {
        conn.setError(QStringLiteral("数据库连接未打开"));
        return false;
    }
    // Inside a transaction the whole result is read at once, so that a
    // failure is the transaction's failure at once too.
    if (conn.transactionDepth() > 0)
        firstRows = -1;
    m_reader = std::make_unique<Reader>();
    bool ok;
    if (conn.backend() == Backend::SQLite) {
        ok = startSqlite(sql, params);
    } else {
        const std::optional<QString> text = params.isEmpty() ? std::optional<QString>(sql) : conn.directStatement(sql, params);
        ok = firstRows >= 0 && text ? startCursor(*text) : startDriver(sql, params);
    }
    if (ok) {
        QString error;
        ok = readRows(firstRows, &error);
        if (!ok)
            conn.setError(error);
    }
    if (!ok) {
        close();
        return false;
    }
    m_open = true;
    m_row = 0;
    if (m_reader)
        conn.setUnfinishedRead(this, [this] { fetchAll(); });
    return true;
}

void Recordset::addColumn(const QString& name)
{
    const QString key = name.toLower();
    if (!m_index.contains(key))
        m_index.insert(key, static_cast<int>(m_columns.size()));
    m_columns << name;
    if (m_reader)
        m_reader->above.resize(static_cast<size_t>(m_columns.size()));
}

bool Recordset::startSqlite(const QString& sql, const QVariantList& params)
{
    sqlite3* db = SqliteStatement::handleOf(m_connection->database().driver()->handle());
    if (!db)
        return startDriver(sql, params);
    m_reader->statement = std::make_unique<SqliteStatement>(db, sql);
    SqliteStatement& statement = *m_reader->statement;
    if (!statement.bind(params)) {
        m_connection->setError(statement.error(), statement.errorCode());
        return false;
    }
    // The columns are read once the statement has run: a statement parsed
    // earlier is parsed again at its first step when the tables changed.
    m_reader->rc = statement.step();
    const int columns = statement.columnCount();
    for (int i = 0; i < columns; ++i)
        addColumn(statement.columnName(i));
    return true;
}

bool Recordset::startDriver(const QString& sql, const QVariantList& params)
{
    m_reader->query = std::make_unique<QSqlQuery>(m_connection->database());
    QSqlQuery& query = *m_reader->query;
    query.setForwardOnly(true);
    const std::optional<QString> direct = m_connection->directStatement(sql, params);
    if (!m_connection->execOnDriver(query, sql, params, direct)) {
        m_connection->setError(query.lastError());
        return false;
    }
    return addDriverColumns(query);
}

// The driver looks up the tables of the columns on the session.
bool Recordset::addDriverColumns(const QSqlQuery& query)
{
    QSqlRecord record;
    if (!m_connection->underBound([&] {
            record = query.record();
            return true;
        }))
        return false;
    addDriverColumns(record);
    return true;
}

void Recordset::addDriverColumns(const QSqlRecord& record)
{
    // PostgreSQL hands numeric columns over as texts ("0.1250"); taken as
    // numbers they read the same as on SQLite ("0.125"), and money keeps
    // every digit for decimal().
    m_reader->numeric.resize(static_cast<size_t>(record.count()));
    for (int i = 0; i < record.count(); ++i) {
        addColumn(record.fieldName(i));
        m_reader->numeric[static_cast<size_t>(i)] = record.field(i).metaType().id() == QMetaType::Double;
    }
}

void Recordset::appendDriverRow(const QSqlQuery& query)
{
    for (int i = 0; i < fieldCount(); ++i)
        appendDriverValue(query, i);
}

void Recordset::appendDriverValue(const QSqlQuery& query, int column)
{
    const QVariant value = query.value(column);
    if (m_reader->numeric[static_cast<size_t>(column)] && value.typeId() == QMetaType::QString && !value.isNull())
        appendNumeric(value.toString());
    else
        appendValue(value);
}

bool Recordset::startCursor(const QString& sql)
{
    QSqlQuery begin(m_connection->database());
    QSqlQuery declare(m_connection->database());
    bool begun = false;
    const bool declared = m_connection->underBound([&] {
        begun = begin.exec(QStringLiteral("BEGIN"));
        return begun && declare.exec(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(kCursor) + sql);
    });
    if (!begun) {
        m_connection->setError(begin.lastError());
        return false;
    }
    m_reader->cursor = true;
    if (!declared) {
        m_connection->setError(declare.lastError());
        return false;
    }
    m_reader->query = std::make_unique<QSqlQuery>(m_connection->database());
    return true;
}

bool Recordset::readCursor(int rows, QString* error)
{
    Reader& reader = *m_reader;
    QSqlQuery& query = *reader.query;
    // Not forward-only: the driver then takes each chunk whole.
    const QString count = rows < 0 ? QStringLiteral("ALL") : QString::number(rows);
    if (!m_connection->underBound([&] { return query.exec(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(count, kCursor)); })) {
        *error = describe(query.lastError());
        return false;
    }
    if (m_columns.isEmpty() && !addDriverColumns(query)) {
        *error = m_connection->errorText();
        return false;
    }
    const int columns = fieldCount();
    const std::vector<DirectKind> direct = directColumns(query);
    int read = 0;
    if (direct.empty()) {
        for (; query.next(); ++read)
            appendDriverRow(query);
    } else {
        const pg_result* result = PgResultOf(query.result()->handle());
        for (; query.next(); ++read)
            appendResultRow(query, result, direct);
    }
    if (columns > 0)
        m_rowCount += read;
    if (rows < 0 || read < rows || columns == 0) {
        stopReading();
    } else if (!direct.empty() && std::find(direct.begin(), direct.end(), DirectKind::Driver) == direct.end()) {
        reader.session = PgHandleOf(query.driver()->handle());
        reader.direct = direct;
    }
    return true;
}

// The next result of a chunk asked for on the session, waited for under
// the connection's bound: a server gone silent ends the read, not the window.
PGresult* Recordset::nextResult(pg_conn* session) const
{
    if (m_connection)
        m_connection->awaitAnswer(session);
    const PgBoundedRead bounded;
    return PQgetResult(session);
}

// A failed chunk read told as the connection tells its failures: a
// session given up as silent says so first.
QString Recordset::failedChunk(const QString& text) const
{
    if (!m_connection)
        return text;
    m_connection->setError(text);
    return m_connection->errorText();
}

bool Recordset::readChunks(int rows, QString* error)
{
    Reader& reader = *m_reader;
    int read = 0;
    while (rows < 0 || read < rows) {
        if (!reader.chunk || reader.chunkRow >= PQntuples(reader.chunk)) {
            PQclear(std::exchange(reader.chunk, nullptr));
            if (reader.last)
                break;
            if (!reader.asked && PQsendQuery(reader.session, fetchChunk().constData()) != 1) {
                *error = failedChunk(chunkError(reader.session, nullptr));
                return false;
            }
            reader.asked = false;
            PGresult* chunk = nullptr;
            while (PGresult* r = nextResult(reader.session)) {
                PQclear(chunk);
                chunk = r;
            }
            if (PQresultStatus(chunk) != PGRES_TUPLES_OK || PQnfields(chunk) != fieldCount()) {
                *error = failedChunk(chunkError(reader.session, chunk));
                PQclear(chunk);
                return false;
            }
            reader.chunk = chunk;
            reader.chunkRow = 0;
            reader.last = PQntuples(chunk) < kChunkRows;
            // The next chunk is on its way while this one is taken in.
            reader.asked = !reader.last && PQsendQuery(reader.session, fetchChunk().constData()) == 1;
            continue;
        }
        const int end = rows < 0 ? PQntuples(reader.chunk)
                                 : std::min(PQntuples(reader.chunk), reader.chunkRow + (rows - read));
        for (; reader.chunkRow < end; ++reader.chunkRow, ++read)
            appendChunkRow(reader.chunk, reader.chunkRow, reader.direct);
    }
    m_rowCount += read;
    if (reader.last && (!reader.chunk || reader.chunkRow >= PQntuples(reader.chunk)))
        stopReading();
    return true;
}

void Recordset::appendChunkRow(const pg_result* result, int row, const std::vector<DirectKind>& direct)
{
    for (int i = 0; i < fieldCount(); ++i)
        if (!appendDirectField(result, row, i, direct[static_cast<size_t>(i)]))
            m_cells.push_back(Cell());
}

bool Recordset::appendDirectField(const pg_result* result, int row, int i, DirectKind kind)
{
    if (PQgetisnull(result, row, i)) {
        m_cells.push_back(Cell());
    } else if (kind == DirectKind::Text) {
        appendText(PQgetvalue(result, row, i), PQgetlength(result, row, i), textAbove(i));
    } else if (kind == DirectKind::NumericText) {
        appendNumeric(QString::fromLatin1(PQgetvalue(result, row, i), PQgetlength(result, row, i)));
    } else if (kind == DirectKind::NumericDouble) {
        Cell c;
        c.kind = Cell::Real;
        if (!numericDouble(PQgetvalue(result, row, i), PQgetlength(result, row, i), &c.real))
            return false;
        m_cells.push_back(c);
    } else {
        Cell c;
        c.kind = Cell::Integer;
        c.integer = integerOfText(PQgetvalue(result, row, i));
        m_cells.push_back(c);
    }
    return true;
}

std::vector<Recordset::DirectKind> Recordset::directColumns(const QSqlQuery& query) const
{
    // Through the driver each text becomes a QString and each number a
    // QVariant, which the rows then keep as UTF-8 and numbers again: for a
    // large list that was most of the reading. Texts and numbers are taken
    // from the chunk's answer as the server sent them instead, read as the
    // driver reads them (a session that talks UTF-8 only); other types still
    // go through the driver.
    const pg_result* result = PgResultOf(query.result()->handle());
    PGconn* session = query.driver() ? PgHandleOf(query.driver()->handle()) : nullptr;
    // The rows are found by the query's position, so the answer must be the
    // whole chunk the query walks through.
    if (!result || !session || std::strcmp(pg_encoding_to_char(PQclientEncoding(session)), "UTF8") != 0
        || PQnfields(result) != fieldCount() || PQntuples(result) != query.size())
        return {};
    std::vector<DirectKind> direct(static_cast<size_t>(fieldCount()), DirectKind::Driver);
    bool any = false;
    for (int i = 0; i < fieldCount(); ++i) {
        // The type numbers are fixed ones of PostgreSQL's own catalogue.
        switch (PQftype(result, i)) {
        case 25:    // text
        case 1042:  // character
        case 1043:  // character varying
            direct[static_cast<size_t>(i)] = DirectKind::Text;
            any = true;
            break;
        case 21:  // smallint
        case 23:  // integer
            direct[static_cast<size_t>(i)] = DirectKind::Integer;
            any = true;
            break;
        case 1700:  // numeric, as the driver's text of it or its double
            if (query.numericalPrecisionPolicy() == QSql::HighPrecision) {
                direct[static_cast<size_t>(i)] = DirectKind::NumericText;
                any = true;
            } else if (query.numericalPrecisionPolicy() == QSql::LowPrecisionDouble) {
                direct[static_cast<size_t>(i)] = DirectKind::NumericDouble;
                any = true;
            }
            break;
        default:
            break;
        }
    }
    return any ? direct : std::vector<DirectKind>();
}

void Recordset::appendResultRow(const QSqlQuery& query, const pg_result* result, const std::vector<DirectKind>& direct)
{
    const int row = query.at();
    for (int i = 0; i < fieldCount(); ++i) {
        const DirectKind kind = direct[static_cast<size_t>(i)];
        // NaN and the infinities as the driver spells them.
        if (kind == DirectKind::Driver || !appendDirectField(result, row, i, kind))
            appendDriverValue(query, i);
    }
}

bool Recordset::readRows(int rows, QString* error)
{
    Reader& reader = *m_reader;
    if (reader.session)
        return readChunks(rows, error);
    if (reader.cursor)
        return readCursor(rows, error);
    const int columns = fieldCount();
    int read = 0;
    if (SqliteStatement* statement = reader.statement.get()) {
        std::vector<SqliteStatement::Field> fields(static_cast<size_t>(columns));
        for (; reader.rc == 1 && (rows < 0 || read < rows); reader.rc = statement->step(), ++read) {
            statement->fields(fields.data(), columns);
            for (int i = 0; i < columns; ++i) {
                const SqliteStatement::Field& f = fields[static_cast<size_t>(i)];
                switch (f.type) {
                case SqliteStatement::Integer: {
                    Cell c;
                    c.kind = Cell::Integer;
                    c.integer = f.integer;
                    m_cells.push_back(c);
                    break;
                }
                case SqliteStatement::Real: {
                    Cell c;
                    c.kind = Cell::Real;
                    c.real = f.real;
                    m_cells.push_back(c);
                    break;
                }
                case SqliteStatement::Text:
                    appendText(f.text, f.length, &reader.above[static_cast<size_t>(i)]);
                    break;
                case SqliteStatement::Null:
                    m_cells.push_back(Cell());
                    break;
                default:
                    appendValue(statement->value(i));
                    break;
                }
            }
        }
        if (columns > 0)
            m_rowCount += read;
        if (reader.rc < 0) {
            *error = statement->error();
            return false;
        }
        if (reader.rc == 0)
            stopReading();
        return true;
    }
    QSqlQuery& query = *reader.query;
    bool more = columns > 0;
    // The rows of a forward-only query come from the server as they are read.
    Connection* connection = m_connection;
    const bool called = connection->underBound([&] {
        while (more && (rows < 0 || read < rows)) {
            more = query.next();
            if (!more)
                break;
            appendDriverRow(query);
            if (++read % 256 == 0)
                connection->callProgressed();
        }
        return true;
    });
    m_rowCount += read;
    if (!called) {
        *error = connection->errorText();
        return false;
    }
    if (!more) {
        if (columns > 0 && query.lastError().isValid()) {
            *error = describe(query.lastError());
            return false;
        }
        stopReading();
    }
    return true;
}

void Recordset::stopReading()
{
    if (!m_reader)
        return;
    if (m_connection)
        m_connection->clearUnfinishedRead(this);
    const std::unique_ptr<Reader> reader = std::move(m_reader);
    if (reader->asked) {
        // The chunk under way is let go of once it has come.
        while (PGresult* r = nextResult(reader->session))
            PQclear(r);
    }
    if (reader->query && m_connection)
        m_connection->releaseOnDriver(*reader->query);
    if (reader->cursor && m_connection && m_connection->isOpen()) {
        // Ends the cursor too; a result let go early is no failure.
        reader->query.reset();
        QSqlQuery commit(m_connection->database());
        m_connection->underBound([&] { return commit.exec(QStringLiteral("COMMIT")); });
    }
}

int Recordset::fetchMore(int rows)
{
    if (!m_reader || rows <= 0)
        return 0;
    const int before = m_rowCount;
    QString error;
    if (!readRows(rows, &error)) {
        // Rows already read are no result without the rest.
        close();
        m_fetchError = error;
        return 0;
    }
    return m_rowCount - before;
}

void Recordset::fetchAll()
{
    if (!m_reader)
        return;
    QString error;
    if (!readRows(-1, &error)) {
        close();
        m_fetchError = error;
    }
}

bool Recordset::hasRow(int row) const
{
    if (row < 0)
        return false;
    if (row >= m_rowCount && m_reader) {
        // Reading the rest changes what is in memory, not the result.
        auto* self = const_cast<Recordset*>(this);
        while (row >= m_rowCount && m_reader)
            self->fetchMore(std::max(row + 1 - m_rowCount, 256));
    }
    return row < m_rowCount;
}

int Recordset::recordCount() const
{
    const_cast<Recordset*>(this)->fetchAll();
    return m_rowCount;
}

Recordset::Cells& Recordset::Cells::operator=(const Cells& other)
{
    if (this == &other)
        return *this;
    clear();
    for (size_t first = 0; first < other.m_size; first += kBlock) {
        const Block& theirs = other.m_blocks[first / kBlock];
        const size_t count = std::min(kBlock, other.m_size - first);
        Block& mine = m_blocks.emplace_back();
        mine.kinds = MakeResultBuffer<quint8>(count);
        mine.values = MakeResultBuffer<quint64>(count);
        mine.capacity = count;
        std::memcpy(mine.kinds.get(), theirs.kinds.get(), count);
        std::memcpy(mine.values.get(), theirs.values.get(), count * sizeof(quint64));
    }
    m_size = other.m_size;
    // Full: the next cell makes room as after any block.
    m_kindAt = nullptr;
    m_valueAt = nullptr;
    m_left = 0;
    return *this;
}

Recordset::Cells& Recordset::Cells::operator=(Cells&& other) noexcept
{
    if (this != &other) {
        m_blocks = std::move(other.m_blocks);
        m_kindAt = std::exchange(other.m_kindAt, nullptr);
        m_valueAt = std::exchange(other.m_valueAt, nullptr);
        m_left = std::exchange(other.m_left, 0);
        m_size = std::exchange(other.m_size, 0);
        other.m_blocks.clear();
    }
    return *this;
}

void Recordset::Cells::clear()
{
    m_blocks.clear();
    m_kindAt = nullptr;
    m_valueAt = nullptr;
    m_left = 0;
    m_size = 0;
}

void Recordset::Cells::makeRoom()
{
    const size_t used = m_size % kBlock;
    if (!m_blocks.empty() && m_blocks.back().capacity < kBlock && (used > 0 || m_size == 0)) {
        Block& last = m_blocks.back();
        const size_t capacity = std::min(kBlock, last.capacity * 2);
        auto kinds = MakeResultBuffer<quint8>(capacity);
        auto values = MakeResultBuffer<quint64>(capacity);
        std::memcpy(kinds.get(), last.kinds.get(), used);
        std::memcpy(values.get(), last.values.get(), used * sizeof(quint64));
        last.kinds = std::move(kinds);
        last.values = std::move(values);
        last.capacity = capacity;
    } else {
        const size_t capacity = m_blocks.empty() ? 64 : kBlock;
        Block& block = m_blocks.emplace_back();
        block.kinds = MakeResultBuffer<quint8>(capacity);
        block.values = MakeResultBuffer<quint64>(capacity);
        block.capacity = capacity;
    }
    Block& last = m_blocks.back();
    m_kindAt = last.kinds.get() + used;
    m_valueAt = last.values.get() + used;
    m_left = last.capacity - used;
}

Recordset::Arena& Recordset::Arena::operator=(const Arena& other)
{
    if (this != &other) {
        m_chunks.clear();
        for (const Chunk& c : other.m_chunks) {
            Chunk& mine = m_chunks.emplace_back();
            mine.data = MakeResultBuffer<char>(std::max<quint32>(c.size, 1));
            if (c.size > 0)
                std::memcpy(mine.data.get(), c.data.get(), c.size);
            mine.size = c.size;
            mine.capacity = std::max<quint32>(c.size, 1);
        }
    }
    return *this;
}

void Recordset::Arena::makeRoom(quint32 length)
{
    // The last chunk grows while it is smaller than a whole one: a small
    // result does not take a whole chunk at once.
    if (!m_chunks.empty() && m_chunks.back().capacity < kChunk && kChunk - m_chunks.back().size >= length) {
        Chunk& last = m_chunks.back();
        const quint32 capacity = std::min(kChunk, std::max(last.capacity * 2, last.size + length));
        auto data = MakeResultBuffer<char>(capacity);
        if (last.size > 0)
            std::memcpy(data.get(), last.data.get(), last.size);
        last.data = std::move(data);
        last.capacity = capacity;
        return;
    }
    const quint32 capacity = m_chunks.empty() ? std::max<quint32>(length, 256) : kChunk;
    Chunk& chunk = m_chunks.emplace_back();
    chunk.data = MakeResultBuffer<char>(capacity);
    chunk.capacity = capacity;
}

Recordset::TextAbove* Recordset::textAbove(int column)
{
    return m_reader ? &m_reader->above[static_cast<size_t>(column)] : nullptr;
}

void Recordset::appendText(const char* utf8, int length, TextAbove* above)
{
    const auto bytes = static_cast<quint32>(length);
    Cell c;
    c.kind = Cell::Text;
    c.text.length = bytes;
    // Lists repeat a column's text row after row (the company, the goods
    // of each of its batches, the unit): kept once, a large list takes a
    // good deal less memory, and writing it was much of reading it.
    if (above && above->kept && above->length == bytes && std::memcmp(m_arena.at(above->offset), utf8, bytes) == 0) {
        c.text.offset = above->offset;
        m_cells.push_back(c);
        return;
    }
    if (!m_arena.fits(bytes)) {
        // Texts beyond a chunk (or beyond what offsets reach) are rare.
        c.kind = Cell::Other;
        c.other = m_others.size();
        m_others.emplace_back(QString::fromUtf8(utf8, length));
        m_cells.push_back(c);
        return;
    }
    c.text.offset = m_arena.append(utf8, bytes);
    m_cells.push_back(c);
    if (above)
        *above = {c.text.offset, bytes, true};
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
    stopReading();
    m_fetchError.clear();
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
    if (m_row < 0 || hasRow(m_row))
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

std::optional<Recordset::Cell> Recordset::cell(int row, int column) const
{
    const int columns = static_cast<int>(m_columns.size());
    if (column < 0 || column >= columns || !hasRow(row))
        return std::nullopt;
    return m_cells[static_cast<size_t>(row) * columns + column];
}

QVariant Recordset::value(int row, int column) const
{
    const std::optional<Cell> c = cell(row, column);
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
        return QVariant(QString::fromUtf8(m_arena.at(c->text.offset), c->text.length));
    case Cell::Other:
        return m_others[c->other];
    case Cell::Null:
        break;
    }
    return QVariant(QMetaType::fromType<QString>());
}

QString Recordset::valueText(int row, int column) const
{
    const std::optional<Cell> c = cell(row, column);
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
        return QString::fromUtf8(m_arena.at(c->text.offset), c->text.length);
    case Cell::Other:
        return DbValueText(m_others[c->other]);
    case Cell::Null:
        break;
    }
    return {};
}

std::optional<Decimal4> Recordset::decimalValue(int row, int column) const
{
    const std::optional<Cell> c = cell(row, column);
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
