#include <QString>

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

} // namespace

SK_INSTANTIATE_BACKENDS(LargeResultTest);
