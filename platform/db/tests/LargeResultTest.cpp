#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/testing/TestDatabase.h"

namespace {

// A result larger than the recordset keeps in one piece: more cells than one
// block holds and texts that fill, straddle and outgrow the pieces its texts
// are kept in. Every value must read back as stored, in order, also in a copy.
class LargeResultTest : public BackendTest {};

// What the recordset keeps its texts in: a piece of 2 MB.
constexpr int kPiece = 2 * 1024 * 1024;

QString textOfRow(int row)
{
    // Mostly short texts; now and then one that nearly fills a piece, one
    // just over and one of several, so that the pieces fill up at odd places.
    switch (row % 30000) {
    case 100:
        return QString(kPiece - 3, QChar(u'a' + row % 26));
    case 200:
        return QString(kPiece + 1, QChar(u'A' + row % 26));
    case 300:
        return QString(kPiece, u'长');
    default:
        return QStringLiteral("名称%1").arg(row);
    }
}

TEST_P(LargeResultTest, EveryCellOfAResultBeyondItsPiecesReadsBackAsStored)
{
    constexpr int kRows = 100000;  // 300,000 cells: more than one block
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 大表 (编号 INTEGER NOT NULL PRIMARY KEY, 名称 TEXT, 数量 REAL)")));
    {
        Transaction tx(conn);
        ASSERT_TRUE(conn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                                "INSERT INTO 大表 SELECT i, '名称' || CAST(i AS VARCHAR(20)), i * 0.5 FROM n"),
                                 {kRows - 1}))
            << conn.errorText().toStdString();
        for (int i = 0; i < kRows; ++i) {
            if (i % 30000 == 100 || i % 30000 == 200 || i % 30000 == 300) {
                ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 大表 SET 名称 = ? WHERE 编号 = ?"), {textOfRow(i), i}))
                    << conn.errorText().toStdString();
            }
        }
        ASSERT_TRUE(tx.commit());
    }
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 编号, 名称, 数量 FROM 大表 ORDER BY 编号"))) << conn.errorText().toStdString();
    ASSERT_EQ(rs.recordCount(), kRows);
    const Recordset copy(rs);
    for (const Recordset* result : {static_cast<const Recordset*>(&rs), &copy}) {
        int wrong = 0;
        for (int i = 0; i < kRows && wrong < 5; ++i) {
            const bool same = result->valueText(i, 0) == QString::number(i) && result->valueText(i, 1) == textOfRow(i)
                && result->value(i, 1).toString() == textOfRow(i) && result->value(i, 2).toDouble() == i * 0.5;
            if (!same) {
                ++wrong;
                ADD_FAILURE() << "row " << i << ": " << result->valueText(i, 1).left(20).toStdString();
            }
        }
    }
}

// A text equal to the one above it in its column is kept once; whatever
// lies between (another text of the same length, an empty one, a null, one
// too large for a piece, another column) must not make a row read back
// another row's text. Read whole and in parts, and in a copy.
TEST_P(LargeResultTest, TextsRepeatedDownAColumnReadBackAsStored)
{
    const QString whole(kPiece - 1, u'y');  // a piece of its own
    const QString beyond(kPiece + 1, u'x');  // kept apart from the pieces
    const QVariant null(QMetaType::fromType<QString>());
    const std::vector<std::pair<QVariant, QVariant>> rows = {
        {QStringLiteral("本公司"), QStringLiteral("个")},   {QStringLiteral("本公司"), QStringLiteral("本公司")},
        {QStringLiteral("分公司"), QStringLiteral("个")},   {QStringLiteral("本公司"), QStringLiteral("个")},
        {QStringLiteral(""), QStringLiteral("个")},                  {QStringLiteral(""), QStringLiteral("")},
        {null, QStringLiteral("件")},                       {QStringLiteral(""), QStringLiteral("个")},
        {QStringLiteral("本公司"), whole},                  {beyond, whole},
        {QStringLiteral("本公司"), beyond},                 {QStringLiteral("本公司x"), QStringLiteral("个")},
        {QStringLiteral("本公司"), QStringLiteral("个")},   {QStringLiteral("本公司"), null},
        {QStringLiteral("本公司"), QStringLiteral("个")},
    };
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 重复 (编号 INTEGER NOT NULL PRIMARY KEY, 名称 TEXT, 单位 TEXT)")));
    {
        Transaction tx(conn);
        for (size_t i = 0; i < rows.size(); ++i)
            ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 重复 VALUES (?, ?, ?)"),
                                     {static_cast<int>(i), rows[i].first, rows[i].second}))
                << conn.errorText().toStdString();
        // An empty text is bound as NULL: the empty ones are written as such.
        for (size_t i = 0; i < rows.size(); ++i) {
            for (const auto& [column, value] : {std::pair{QStringLiteral("名称"), rows[i].first},
                                                std::pair{QStringLiteral("单位"), rows[i].second}}) {
                if (!value.isNull() && value.toString().isEmpty()) {
                    ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 重复 SET %1 = '' WHERE 编号 = ?").arg(column),
                                             {static_cast<int>(i)}));
                }
            }
        }
        ASSERT_TRUE(tx.commit());
    }
    const QString sql = QStringLiteral("SELECT 名称, 单位, 编号 FROM 重复 WHERE 编号 >= ? ORDER BY 编号");
    for (const int first : {-1, 2}) {
        Recordset rs(&conn);
        ASSERT_TRUE(first < 0 ? rs.open(sql, {0}) : rs.openPartly(sql, {0}, first)) << conn.errorText().toStdString();
        ASSERT_EQ(rs.recordCount(), static_cast<int>(rows.size()));
        const Recordset copy(rs);
        for (const Recordset* result : {static_cast<const Recordset*>(&rs), &copy}) {
            for (size_t i = 0; i < rows.size(); ++i) {
                const int row = static_cast<int>(i);
                for (const auto& [column, stored] : {std::pair{0, rows[i].first}, std::pair{1, rows[i].second}}) {
                    const QVariant read = result->value(row, column);
                    EXPECT_EQ(read.isNull(), stored.isNull()) << "row " << row << " column " << column;
                    EXPECT_EQ(read.toString(), stored.toString())
                        << "row " << row << " column " << column << " (first " << first << ")";
                }
            }
        }
    }
}

} // namespace

SK_INSTANTIATE_BACKENDS(LargeResultTest);
