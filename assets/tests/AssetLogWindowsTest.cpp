/*
 * Tests the asset operation logs at two levels: the SQL per log kind, by counting rows for a time
 * span and a company, and the path from the query dialog to the log window. The dialog takes its
 * preselected kind from a global and, on 查询, leaves kind, company and end time in globals before
 * the log window opens. Clicks in that window's tree then list another log under the same
 * conditions. The expected counts depend on the rows that SetUp inserts.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidgetItem>

#include "assets/AssetLogWindows.h"
#include "assets/tests/AssetsFixture.h"
#include "core/WindowRegistry.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"

namespace {

// One row of every log kind for A1 (研发组, a department below a department
// of 总公司 20001) and for A3 (销售部 of 分公司 20002), all on 2026-03-10 at
// 15:30, and one A1 row of every kind a year earlier.
class AssetLogWindowsTest : public AssetsTest {
protected:
    // A skip or a fatal failure inside the base SetUp returns only from that function, so it has
    // to be checked here before rows are inserted.
    void SetUp() override
    {
        AssetsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addAsset({.no = "A1", .department = "30003"});
        addAsset({.no = "A3", .goods = "13000012", .department = "30004", .company = "20002"});
        for (const char* when : {"2026-03-10 15:30:00", "2025-03-10 15:30:00"})
            for (const char* no : {"A1", "A3"}) {
                // Leaves three rows per log kind: A1 and A3 in 2026, and A1 in 2025.
                if (QString::fromUtf8(when).startsWith(QStringLiteral("2025")) && QString::fromUtf8(no) == QStringLiteral("A3"))
                    continue;
                const QVariantList p = {QString::fromUtf8(no), QString::fromUtf8(when)};
                // Copies the codes from the asset's own row, so the assets must exist before this
                // loop. The time comes first in the select list, hence the swapped parameters.
                exec("INSERT INTO 资产修改备份 (资产编号, 物品编号, 使用部门编号, 备案号, 最后修改时间) "
                     "SELECT 资产编号, 物品编号, 使用部门编号, 'BAH', ? FROM 固定资产 WHERE 资产编号 = ?",
                     {p[1], p[0]});
                exec("INSERT INTO 转移日志 (资产编号, 操作时间) VALUES (?, ?)", p);
                exec("INSERT INTO 维修信息 (资产编号, 修理日期) VALUES (?, ?)", p);
                exec("INSERT INTO 清理日志 (资产编号, 清理日期) VALUES (?, ?)", p);
                exec("INSERT INTO 删除日志 (资产编号, 删除日期) VALUES (?, ?)", p);
                // Number plus year keeps 编号 distinct: A12026, A32026 and A12025.
                exec("INSERT INTO 资产借还信息 (编号, 资产编号, 借出日期) VALUES (?, ?, ?)",
                     {QString::fromUtf8(no) + QString::fromUtf8(when).left(4), p[0], p[1]});
            }
        RegisterAssetWindows();
    }

    // Counts the log rows for one kind, span and company, where company "-1" stands for all of
    // them. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
    int rowsOf(int kind, const char* start, const char* end, const char* company)
    {
        const AssetStatement s = BuildAssetLogSql(kind, QString::fromUtf8(start), QString::fromUtf8(end),
                                                  QString::fromUtf8(company));
        Recordset rs(&gConnection);
        EXPECT_TRUE(rs.open(s.sql, s.params)) << kind << gConnection.errorText().toStdString();
        return rs.recordCount();
    }
};

} // namespace

TEST_P(AssetLogWindowsTest, EachKindBySpanAndCompany)
{
    // For kinds 4 and 5 the count stays 2 whichever company is given, so these two logs are not
    // narrowed by company. The other kinds split into one row for A1 and one for A3.
    const struct {
        int kind;
        int all;
        int head;    // 总公司 20001: A1 of a sub-department
        int branch;  // 分公司 20002
    } cases[] = {{1, 2, 1, 1}, {2, 2, 1, 1}, {3, 2, 1, 1}, {4, 2, 2, 2}, {5, 2, 2, 2}, {6, 2, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Two of the three rows per kind; the A1 row of 2025 lies before the start.
        EXPECT_EQ(rowsOf(c.kind, "2026-03-01", "2026-03-10 23:59:59", "-1"), c.all);
        EXPECT_EQ(rowsOf(c.kind, "2026-03-01", "2026-03-10 23:59:59", "20001"), c.head);
        EXPECT_EQ(rowsOf(c.kind, "2026-03-01", "2026-03-10 23:59:59", "20002"), c.branch);
        // The end carries its time of day: earlier that day leaves the rows out.
        EXPECT_EQ(rowsOf(c.kind, "2026-03-01", "2026-03-10 12:00:00", "-1"), 0);
    }
    // 7 and -1 lie on either side of the kinds 1 to 6, and the builder answers both with an empty
    // text instead of a statement.
    EXPECT_TRUE(BuildAssetLogSql(7, {}, {}, QStringLiteral("-1")).sql.isEmpty());
    EXPECT_TRUE(BuildAssetLogSql(-1, {}, {}, QStringLiteral("-1")).sql.isEmpty());
}

TEST_P(AssetLogWindowsTest, QueryOpensTheLogAndTheTreeKeepsTheDialogsConditions)
{
    // Has to be set before the window opens, because the dialog picks its log type from it: 2
    // shows as 调拨日志.
    gAssetLogQueryKind = 2;
    ASSERT_TRUE(OpenWindow(QStringLiteral("AssetLogQueryWindow")));
    auto* dialog = openWindow<AssetLogQueryWindow>("AssetLogQueryWindow");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->CB_日志类型->currentText(), QStringLiteral("调拨日志"));
    EXPECT_EQ(dialog->CB_公司->currentText(), QStringLiteral("所有公司"));
    EXPECT_EQ(dialog->Time_开始时间->date().day(), 1);
    dialog->Time_开始时间->setDate(QDate(2026, 3, 1));
    // The last second of the day is needed for the rows at 15:30 to fall inside the span.
    dialog->Time_结束时间->setDateTime(QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59)));
    dialog->CB_公司->setCurrentIndex(dialog->CB_公司->findText(QStringLiteral("分公司")));
    dialog->Button_查询->click();
    settle();
    // The dialog is gone from here on, so its pointer must not be used again; the checks below
    // read the globals it left.
    EXPECT_FALSE(openWindow<AssetLogQueryWindow>("AssetLogQueryWindow"));
    EXPECT_EQ(gAssetLogKind, 2);
    EXPECT_EQ(gAssetLogCompany, QStringLiteral("20002"));
    EXPECT_EQ(gAssetLogEnd, QStringLiteral("2026-03-10 23:59:59"));
    EXPECT_EQ(logEvents(), Texts({"查看了固定资产操作日志"}));

    auto* log = openWindow<AssetLogWindow>("AssetLogWindow");
    ASSERT_TRUE(log);
    FlexGrid& grid = *log->grid();
    // The header row plus the one transfer of A3; A1 belongs to the other company.
    ASSERT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("A3"));

    // 维修 lists repairs without asset number or name, under the same span and company.
    QTreeWidgetItem* repairs = log->树型框1->topLevelItem(0)->child(2);
    // Emitting the signal runs the click handler without mouse coordinates or a visible tree item.
    emit log->树型框1->itemClicked(repairs, 0);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.TextMatrix(0, 0), QStringLiteral("修理日期"));
    // The tree click changes what the grid shows but not the stored kind, which remains the
    // dialog's choice.
    EXPECT_EQ(gAssetLogKind, 2);
    EXPECT_EQ(gAssetLogCompany, QStringLiteral("20002"));
    // The root lists nothing new.
    emit log->树型框1->itemClicked(log->树型框1->topLevelItem(0), 0);
    EXPECT_EQ(grid.TextMatrix(0, 0), QStringLiteral("修理日期"));
}

SK_INSTANTIATE_BACKENDS(AssetLogWindowsTest);
