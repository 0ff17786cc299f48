#pragma once

// A statement read raw, beneath the data layer: stepped with sqlite3 on the
// embedded connection's own handle (which has the program's SQL functions),
// or run through libpq on a session of its own. Every field of every row is
// read as the engine hands it over (SQLite's numbers as numbers, the
// server's texts as texts); what that costs is what the engine itself
// needs for the statement.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <vector>

#include "platform/db/Connection.h"

// A libpq session of its own on the target's server and database.
inline PGconn* BenchConnectLibpq(const DatabaseTarget& t)
{
    const QByteArray host = t.host.toUtf8(), port = QByteArray::number(t.port), user = t.user.toUtf8(),
                     password = t.password.toUtf8(), database = t.database.toUtf8();
    const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
    const char* values[] = {host.constData(), port.constData(), user.constData(),
                            password.isEmpty() ? nullptr : password.constData(), database.constData(), nullptr};
    return PQconnectdbParams(keys, values, 0);
}

class BenchRawReader {
public:
    explicit BenchRawReader(Connection& c) : m_c(c)
    {
        if (c.backend() != Backend::PostgreSQL)
            return;
        m_pg = BenchConnectLibpq(c.target());
        if (PQstatus(m_pg) != CONNECTION_OK)
            std::fprintf(stderr, "raw session: %s\n", PQerrorMessage(m_pg));
    }
    ~BenchRawReader()
    {
        if (m_pg)
            PQfinish(m_pg);
    }
    BenchRawReader(const BenchRawReader&) = delete;
    BenchRawReader& operator=(const BenchRawReader&) = delete;

    const char* how() const { return m_pg ? "libpq straight" : "sqlite3_step"; }

    // The rows read, -1 (printed) on failure; `sql` has "?" markers, the
    // values are bound as texts.
    int read(const QString& sql, const QVariantList& params)
    {
        std::vector<QByteArray> texts;
        for (const QVariant& p : params)
            texts.push_back(p.toString().toUtf8());
        return m_pg ? readPostgres(sql, texts) : readSqlite(sql, texts);
    }

    // The lengths of the fields read, so that nothing is read in vain.
    qint64 total() const { return m_total; }

private:
    int readSqlite(const QString& sql, const std::vector<QByteArray>& texts)
    {
        sqlite3* db = m_c.sqliteHandle();
        sqlite3_stmt* statement = nullptr;
        if (!db || sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw read: %s\n", db ? sqlite3_errmsg(db) : "no handle");
            return -1;
        }
        for (size_t i = 0; i < texts.size(); ++i)
            sqlite3_bind_text(statement, static_cast<int>(i + 1), texts[i].constData(),
                              static_cast<int>(texts[i].size()), SQLITE_STATIC);
        const int columns = sqlite3_column_count(statement);
        int rows = 0;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            ++rows;
            for (int f = 0; f < columns; ++f) {
                // Each field's value taken once, the cheapest way the
                // engine offers, not column call by column call.
                sqlite3_value* v = sqlite3_column_value(statement, f);
                switch (sqlite3_value_type(v)) {
                case SQLITE_INTEGER:
                    m_total += sqlite3_value_int64(v) & 1;
                    break;
                case SQLITE_FLOAT:
                    m_total += sqlite3_value_double(v) > 0;
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    sqlite3_value_text(v);
                    m_total += sqlite3_value_bytes(v);
                }
            }
        }
        if (step != SQLITE_DONE) {
            std::fprintf(stderr, "raw read: %s\n", sqlite3_errmsg(db));
            rows = -1;
        }
        sqlite3_finalize(statement);
        return rows;
    }

    int readPostgres(const QString& sql, const std::vector<QByteArray>& texts)
    {
        std::vector<const char*> values;
        for (const QByteArray& t : texts)
            values.push_back(t.constData());
        PGresult* r = PQexecParams(m_pg, numbered(sql).constData(), static_cast<int>(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0);
        int rows = -1;
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            rows = PQntuples(r);
            const int columns = PQnfields(r);
            for (int row = 0; row < rows; ++row)
                for (int f = 0; f < columns; ++f) {
                    PQgetvalue(r, row, f);
                    m_total += PQgetlength(r, row, f);
                }
        } else {
            std::fprintf(stderr, "raw read: %s\n", PQresultErrorMessage(r));
        }
        PQclear(r);
        return rows;
    }

    // "?" markers as PostgreSQL's $1, $2 …, outside quoted texts and names.
    static QByteArray numbered(const QString& sql)
    {
        QString out;
        int n = 0;
        QChar quote;
        for (const QChar c : sql) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u'?') {
                out += u'$' + QString::number(++n);
                continue;
            }
            out += c;
        }
        return out.toUtf8();
    }

    Connection& m_c;
    PGconn* m_pg = nullptr;
    qint64 m_total = 0;
};
