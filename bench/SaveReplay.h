#pragma once

// A stock document's save replayed by hand: the statements a save sends to
// the server for one document, with the values it sends them with, through
// libpq in pipeline mode and nothing of the program's. Its documents per
// second are what the server itself needs for such a save, and the save's
// own figure beside it shows what the program adds.
//
// The statements are those the server logged (log_statement = all) for the
// saves of the eight posting clients, once each client had saved both
// types: the flow lookup a connection makes before its first save of a
// type is left out, since every later save only checks the remembered
// answer within its transaction. Each statement is prepared once per
// connection, as the save keeps its statements; all of them, COMMIT
// included, go in one round trip (a save that waits for an answer before
// its COMMIT shows that wait in the ratio).
//
// After a change to what a save sends, log the statements again the same
// way: a client's document D<t>-<n> and its replay R<t>-<n> have the same
// lines, and the server logs the same statements with the same values for
// both but the number.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "bench/BenchRawRead.h"
#include "platform/db/Connection.h"

namespace replay {

// Amounts in ten-thousandths, as the documents hold them; an issue's
// quantities are negative.
struct Line {
    QString goods;
    qint64 quantity = 0;
    qint64 price = 0;
};

struct Document {
    QString number;
    int type = 0;
    bool issue = false;  // posts out: its moves carry no price
    QString company;
    QString warehouse;
    QString batch;
    QString handler;
    QString department;  // the handler's, whose flow binding is checked
    QString userDate;
    std::vector<Line> lines;
};

// The values of one statement sent once; nullopt is NULL.
using Values = std::vector<std::optional<QByteArray>>;

// One statement of the save: its text, and the values it goes with for a
// document, once per element (none: not sent for that document).
struct Statement {
    const char* text;
    std::function<std::vector<Values>(const Document&)> sends;
};

inline QByteArray decimalText(qint64 units)
{
    const bool negative = units < 0;
    const qint64 whole = (negative ? -units : units) / 10000;
    qint64 fraction = (negative ? -units : units) % 10000;
    QByteArray text = (negative ? "-" : "") + QByteArray::number(whole);
    if (fraction == 0)
        return text;
    QByteArray digits = QByteArray::number(fraction).rightJustified(4, '0');
    while (digits.endsWith('0'))
        digits.chop(1);
    return text + '.' + digits;
}

// A JSON array of objects, one per row, the names in the given order; a
// missing value is null. The bench's values are plain codes and numbers,
// which need no escaping.
inline QByteArray jsonRows(const QList<QByteArray>& names, const std::vector<std::vector<std::optional<QByteArray>>>& rows)
{
    QByteArray text = "[";
    for (size_t r = 0; r < rows.size(); ++r) {
        text += r == 0 ? "{" : ",{";
        for (qsizetype n = 0; n < names.size(); ++n) {
            const std::optional<QByteArray>& value = rows[r][static_cast<size_t>(n)];
            text += (n == 0 ? "\"" : ",\"") + names[n] + "\":" + (value ? '"' + *value + '"' : QByteArray("null"));
        }
        text += '}';
    }
    return text + ']';
}

// The document's goods, each once, sorted, as a text array.
inline QByteArray goodsArray(const Document& d)
{
    std::set<QString> goods;
    for (const Line& l : d.lines)
        goods.insert(l.goods);
    QByteArray text = "{";
    for (const QString& g : goods)
        text += (text.size() > 1 ? ",\"" : "\"") + g.toUtf8() + '"';
    return text + '}';
}

inline std::optional<QByteArray> utf8(const QString& text)
{
    return text.toUtf8();
}

// The rows of a document's moves, by round: the n-th move of every batch
// goes in the n-th round, the batches of a round in key order (all key
// texts but the goods' are the document's).
inline std::vector<std::vector<std::vector<std::optional<QByteArray>>>> moveRounds(const Document& d)
{
    std::map<QString, std::vector<const Line*>> byBatch;
    for (const Line& l : d.lines)
        byBatch[l.goods].push_back(&l);
    std::vector<std::vector<std::vector<std::optional<QByteArray>>>> rounds;
    for (const auto& [goods, moves] : byBatch) {
        for (size_t round = 0; round < moves.size(); ++round) {
            if (rounds.size() <= round)
                rounds.emplace_back();
            const Line& l = *moves[round];
            rounds[round].push_back({utf8(d.company), utf8(d.warehouse), utf8(goods), utf8(d.batch),
                                     decimalText(l.quantity),
                                     d.issue ? std::nullopt : std::optional<QByteArray>(decimalText(l.price))});
        }
    }
    return rounds;
}

inline std::vector<Values> once(Values values)
{
    return {std::move(values)};
}

// What a save sends, in its order. (A statement the save comes to send,
// such as a row that its transaction writes for itself, is one more entry
// here, in its place.)
inline const std::vector<Statement>& SaveStatements()
{
    static const std::vector<Statement> statements = {
        {"BEGIN", [](const Document&) { return once({}); }},
        {"SELECT txid_current()", [](const Document&) { return once({}); }},
        // The remembered flow lookup: no flow bound.
        {"SELECT 1 / (CASE WHEN (SELECT CAST(json_agg(json_build_array(x.流程, x.ID, x.审批员编号) ORDER BY "
         "x.ID) AS TEXT) FROM (SELECT b.流程, c.ID, c.审批员编号 FROM (SELECT COALESCE(NULLIF((SELECT 流程类型 FROM "
         "流程绑定 WHERE 部门编号 = $1 AND 单据类型 = $2 ORDER BY ID LIMIT 1), ''), '0') AS 流程) b LEFT JOIN 流程控制 c ON "
         "c.新流程类型 = b.流程 ORDER BY c.ID) x) = $3 THEN 1 ELSE 0 END)",
         [](const Document& d) {
             return once({utf8(d.department), QByteArray::number(d.type), QByteArray("[[\"0\", null, null]]")});
         }},
        {"SELECT pg_advisory_xact_lock_shared(1301, hashtext(g)) FROM unnest(CAST($1 AS TEXT[])) AS g",
         [](const Document& d) { return once({goodsArray(d)}); }},
        {"SELECT 1 / (CASE WHEN COUNT(*) = 0 THEN 1 ELSE 0 END) FROM unnest(CAST($1 AS TEXT[])) AS g "
         "WHERE NOT EXISTS (SELECT 1 FROM 商品信息 WHERE 商品信息.编号 = g OFFSET 0)",
         [](const Document& d) { return once({goodsArray(d)}); }},
        {"INSERT INTO 库单信息 (编号, 经手人, 审核人, 仓库编号, 收货仓编号, 申请人, 供应商编号, 备注, 操作时间, 用户时间, "
         "现付金额, 记账, 发票号, 单据类型, 状态, 流程, 流程类型, 方式, 原单号, 生产日期) VALUES ($1, $2, $3, $4, $5, $6, $7, "
         "$8, LOCALTIMESTAMP(0), $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19)",
         [](const Document& d) {
             return once({utf8(d.number), utf8(d.handler), std::nullopt, utf8(d.warehouse), std::nullopt, std::nullopt,
                          std::nullopt, std::nullopt, utf8(d.userDate), QByteArray("0"), QByteArray("0"), std::nullopt,
                          QByteArray::number(d.type), QByteArray("1"), std::nullopt, std::nullopt, std::nullopt,
                          std::nullopt, std::nullopt});
         }},
        {"INSERT INTO 库房明细 (店面编号, 仓库编号, 单据编号, 商品编号, 数量, 单价, 摘要, 状态, 单据类型, 操作日期, 发票号) "
         "SELECT l.s, l.w, CAST($1 AS TEXT), l.g, l.q, l.p, CASE WHEN l.e IS NULL THEN l.m ELSE COALESCE(l.m, '') END, "
         "0, CAST($2 AS INTEGER), LOCALTIMESTAMP(0), l.b FROM jsonb_to_recordset(CAST($3 AS JSONB)) AS l(s TEXT, "
         "w TEXT, g TEXT, q NUMERIC, p NUMERIC, m TEXT, b TEXT, e TEXT)",
         [](const Document& d) {
             std::vector<std::vector<std::optional<QByteArray>>> rows;
             for (const Line& l : d.lines)
                 rows.push_back({utf8(d.company), utf8(d.warehouse), utf8(l.goods), decimalText(l.quantity),
                                 decimalText(l.price), std::nullopt, utf8(d.batch), std::nullopt});
             return once({utf8(d.number), QByteArray::number(d.type),
                          jsonRows({"s", "w", "g", "q", "p", "m", "b", "e"}, rows)});
         }},
        // A receipt makes its batches first.
        {"INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) SELECT COALESCE(k.c, ''), k.w, k.g, "
         "COALESCE(k.b, ''), 0, 0 FROM jsonb_to_recordset(CAST($1 AS JSONB)) AS k(c TEXT, w TEXT, g TEXT, "
         "b TEXT) ON CONFLICT (公司编号, 仓库编号, 商品编号, 发票号) DO NOTHING RETURNING ID",
         [](const Document& d) {
             if (d.issue)
                 return std::vector<Values>{};
             std::set<QString> goods;
             for (const Line& l : d.lines)
                 goods.insert(l.goods);
             std::vector<std::vector<std::optional<QByteArray>>> rows;
             for (const QString& g : goods)
                 rows.push_back({utf8(d.company), utf8(d.warehouse), utf8(g), utf8(d.batch)});
             return once({jsonRows({"c", "w", "g", "b"}, rows)});
         }},
        {"WITH moved AS (INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) SELECT COALESCE(k.c, ''), "
         "k.w, k.g, COALESCE(k.b, ''), k.q, k.p FROM jsonb_to_recordset(CAST($1 AS JSONB)) AS k(c TEXT, w TEXT, "
         "g TEXT, b TEXT, q NUMERIC, p NUMERIC) ORDER BY 1, 2, 3, 4 ON CONFLICT (公司编号, 仓库编号, 商品编号, 发票号) "
         "DO UPDATE SET 数量 = (COALESCE(库存信息.数量, 0) + EXCLUDED.数量), 单价 = CASE WHEN EXCLUDED.单价 IS NULL THEN "
         "COALESCE(库存信息.单价, 0) WHEN (COALESCE(库存信息.数量, 0) + EXCLUDED.数量) = 0 THEN EXCLUDED.单价 ELSE "
         "(div(((COALESCE(库存信息.数量, 0) * COALESCE(库存信息.单价, 0) + EXCLUDED.数量 * EXCLUDED.单价) * 10000), "
         "(COALESCE(库存信息.数量, 0) + EXCLUDED.数量)) + CASE WHEN 2 * abs(((COALESCE(库存信息.数量, 0) * "
         "COALESCE(库存信息.单价, 0) + EXCLUDED.数量 * EXCLUDED.单价) * 10000) - div(((COALESCE(库存信息.数量, 0) * "
         "COALESCE(库存信息.单价, 0) + EXCLUDED.数量 * EXCLUDED.单价) * 10000), (COALESCE(库存信息.数量, 0) + "
         "EXCLUDED.数量)) * (COALESCE(库存信息.数量, 0) + EXCLUDED.数量)) >= (COALESCE(库存信息.数量, 0) + EXCLUDED.数量) "
         "THEN sign(((COALESCE(库存信息.数量, 0) * COALESCE(库存信息.单价, 0) + EXCLUDED.数量 * EXCLUDED.单价) * 10000)) "
         "ELSE 0 END) / 10000 END RETURNING 数量, 单价) SELECT 1 / MIN(CASE WHEN 数量 < 0 OR 数量 > "
         "99999999999.9999 OR abs(单价) > 99999999999.9999 THEN 0 ELSE 1 END) FROM moved",
         [](const Document& d) {
             std::vector<Values> sends;
             for (const auto& round : moveRounds(d))
                 sends.push_back({jsonRows({"c", "w", "g", "b", "q", "p"}, round)});
             return sends;
         }},
        {"COMMIT", [](const Document&) { return once({}); }},
    };
    return statements;
}

// One client's session: every statement prepared once, then saves sent in
// pipeline mode, each with one sync.
class Client {
public:
    ~Client()
    {
        if (m_conn)
            PQfinish(m_conn);
    }

    bool open(const DatabaseTarget& t)
    {
        m_conn = BenchConnectLibpq(t);
        if (PQstatus(m_conn) != CONNECTION_OK)
            return false;
        const std::vector<Statement>& statements = SaveStatements();
        for (size_t i = 0; i < statements.size(); ++i) {
            PGresult* r = PQprepare(m_conn, ("r" + QByteArray::number(static_cast<int>(i))).constData(),
                                    statements[i].text, 0, nullptr);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            if (!ok)
                return false;
        }
        return PQenterPipelineMode(m_conn) == 1;
    }

    const char* error() const { return m_conn ? PQerrorMessage(m_conn) : "no connection"; }

    // Sends one document's save and reads every answer: the SQLSTATE of the
    // first failure, empty when it was stored.
    QByteArray save(const Document& d)
    {
        const std::vector<Statement>& statements = SaveStatements();
        int sent = 0;
        for (size_t i = 0; i < statements.size(); ++i) {
            const QByteArray name = "r" + QByteArray::number(static_cast<int>(i));
            for (const Values& values : statements[i].sends(d)) {
                std::vector<const char*> raw;
                for (const std::optional<QByteArray>& v : values)
                    raw.push_back(v ? v->constData() : nullptr);
                if (PQsendQueryPrepared(m_conn, name.constData(), static_cast<int>(raw.size()), raw.data(), nullptr,
                                        nullptr, 0)
                    != 1)
                    return "client";
                ++sent;
            }
        }
        if (PQpipelineSync(m_conn) != 1)
            return "client";
        QByteArray failure;
        QByteArray lastStatus;
        readAnswers(sent, &failure, &lastStatus);
        if (failure.isEmpty() && lastStatus != "COMMIT")
            failure = "rollback";
        if (!failure.isEmpty()) {
            // The failure left the transaction open, failed.
            PQsendQueryParams(m_conn, "ROLLBACK", 0, nullptr, nullptr, nullptr, nullptr, 0);
            PQpipelineSync(m_conn);
            readAnswers(1, nullptr, nullptr);
        }
        return failure;
    }

private:
    // The answers of `count` statements and of the sync after them.
    void readAnswers(int count, QByteArray* failure, QByteArray* lastStatus)
    {
        for (int i = 0; i < count && PQstatus(m_conn) == CONNECTION_OK; ++i) {
            while (PGresult* r = PQgetResult(m_conn)) {
                const ExecStatusType status = PQresultStatus(r);
                if (status == PGRES_FATAL_ERROR && failure && failure->isEmpty()) {
                    const char* code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
                    *failure = code ? QByteArray(code) : QByteArray("error");
                }
                if (lastStatus)
                    *lastStatus = PQcmdStatus(r);
                PQclear(r);
            }
        }
        if (PGresult* sync = PQgetResult(m_conn))
            PQclear(sync);
    }

    PGconn* m_conn = nullptr;
};

struct Figure {
    double documentsPerSecond = -1;
    int failures = 0;
    int deadlocks = 0;
    int shortIssues = 0;
};

// `clients` sessions saving documents for `seconds`; `document` makes a
// client's n-th document from its own random numbers.
inline Figure Run(const DatabaseTarget& target, int clients, int seconds,
                  const std::function<Document(std::mt19937&, int client, int n)>& document)
{
    std::atomic<bool> stop{false};
    std::atomic<int> saved{0};
    Figure figure;
    std::atomic<int> failures{0}, deadlocks{0}, shortIssues{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t) {
        threads.emplace_back([&, t] {
            Client client;
            if (!client.open(target)) {
                std::fprintf(stderr, "replay client: %s\n", client.error());
                ++failures;
                return;
            }
            std::mt19937 random(static_cast<unsigned>(t + 10));
            for (int n = 0; !stop; ++n) {
                const QByteArray failure = client.save(document(random, t, n));
                if (failure.isEmpty())
                    ++saved;
                else if (failure == "22012")  // a move left a batch short
                    ++shortIssues;
                else {
                    ++failures;
                    if (failure == "40P01")
                        ++deadlocks;
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (std::thread& t : threads)
        t.join();
    figure.documentsPerSecond = static_cast<double>(saved) / seconds;
    figure.failures = failures;
    figure.deadlocks = deadlocks;
    figure.shortIssues = shortIssues;
    return figure;
}

} // namespace replay
