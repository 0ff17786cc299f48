/*
 * Drives the report list as a user would, on a real SQLite database: sorting, double clicks,
 * choosing and moving columns, and failing queries. The fixture fills a table, gives a Report its
 * columns, connection and query, and hands it to a shown ReportViewer; each test then sets its
 * options and calls start(). A second fixture adds enough records that the list opens with only a
 * part of them and reads the rest while events are processed. Its tests check that sorting and
 * sums still see every record.
 */
#include "platform/report/ReportViewer.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/report/Report.h"
#include "platform/testing/TestDatabase.h"

namespace {

class ReportViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running on a half-built database.
        ASSERT_TRUE(conn.open(db.target()));
        ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 库存 (物品编号 VARCHAR(10), 物品名称 VARCHAR(20), 数量 INTEGER)")));
        // The order by number differs from the order by quantity (B2, C3, A1), so a row of the
        // sorted list cannot pass for a record of the query.
        const QVariantList rows[] = {{QStringLiteral("A1"), QStringLiteral("螺丝"), 30},
                                     {QStringLiteral("B2"), QStringLiteral("扳手"), 5},
                                     {QStringLiteral("C3"), QStringLiteral("钳子"), 12}};
        for (const QVariantList& row : rows)
            ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 库存 VALUES (?, ?, ?)"), row));
        // The tests address the columns by this order: 0, 1 and 2.
        for (const char* name : {"物品编号", "物品名称", "数量"}) {
            ReportColumn c;
            c.name = c.title = c.field = QString::fromUtf8(name);
            report.design().detail.columns.push_back(c);
        }
        report.setConnection(&conn);
        report.setQuery(QStringLiteral("SELECT * FROM 库存 ORDER BY 物品编号"));
        viewer.resize(600, 300);
        viewer.setReport(&report);
        // Shown for real, as cell positions and the visibility of labels depend on it.
        viewer.show();
    }

    // Members are destroyed from the last to the first: the viewer goes before the report it
    // points to, the report before its connection, and the connection before the database.
    TestDatabase db{Backend::SQLite};
    Connection conn;
    Report report;
    ReportViewer viewer;
};

} // namespace

TEST_F(ReportViewerTest, DoubleClickAndCurrentRecordFollowTheSortedRows)
{
    viewer.setResortable(true);
    viewer.start();
    ASSERT_EQ(viewer.view()->model()->rowCount(), 3);
    viewer.view()->sortByColumn(2, Qt::AscendingOrder);  // by 数量: 5, 12, 30
    QSignalSpy clicks(&viewer, &ReportViewer::contentCellDblClick);
    QTableView* view = viewer.view();
    // visualRect gives viewport coordinates, which is why the mouse events go to the viewport and
    // not to the view.
    const QRect cell = view->visualRect(view->model()->index(0, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    // The single click before the double click must not raise the signal.
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);  // B2 is the second record of the query
    EXPECT_EQ(viewer.currentRecordField(QStringLiteral("物品编号")).toString(), QStringLiteral("B2"));
}

TEST_F(ReportViewerTest, ChosenColumnsAreWrittenBackIntoTheReport)
{
    viewer.setColumnMove(true);
    viewer.start();
    // The user unticks 物品编号 in the dialog and confirms.
    QTimer::singleShot(0, [] {
        // The dialog is modal and holds up its caller, so this is queued before the call and runs
        // in the dialog's own event loop.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->findChild<QListWidget*>()->item(0)->setCheckState(Qt::Unchecked);
        dialog->accept();
    });
    ASSERT_TRUE(viewer.showColumnVisibleDialog());
    // moveSection takes positions on screen, while resizeSection below takes the column's original
    // index. So 2 still means 数量 there, although it now stands at position 1.
    viewer.view()->horizontalHeader()->moveSection(2, 1);  // 数量 before 物品名称
    viewer.view()->horizontalHeader()->resizeSection(2, 151);
    // The checks below read the report's design, so the layout has to be written back first.
    viewer.postColumnLayout();

    const auto& columns = report.design().detail.columns;
    // The hidden column stays in the design, marked as not visible, instead of being removed.
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_FALSE(columns[0].visible);
    EXPECT_EQ(columns[1].field, QStringLiteral("数量"));
    // The tolerance leaves room for a width set in whole pixels.
    EXPECT_NEAR(columns[1].width, 4.0, 0.01);
    EXPECT_EQ(columns[2].field, QStringLiteral("物品名称"));
    // These are indexes into the reordered columns; 0 is missing because it is hidden.
    EXPECT_EQ(viewer.shownColumns(), (QList<int>{1, 2}));
}

TEST_F(ReportViewerTest, FailingQueryLeavesTheListEmptyWithTheReason)
{
    // Set after the viewer got its report, so start() has to go by the query as it is now.
    report.setQuery(QStringLiteral("SELECT * FROM 无此表"));
    viewer.start();
    EXPECT_EQ(viewer.view()->model()->rowCount(), 0);
    EXPECT_FALSE(viewer.errorText().isEmpty());
    bool shown = false;
    // The reason must be on screen in some label, not just available from errorText().
    for (QLabel* label : viewer.findChildren<QLabel*>())
        shown = shown || (label->isVisible() && label->text().contains(viewer.errorText()));
    EXPECT_TRUE(shown);
}

TEST_F(ReportViewerTest, ResortableListOpensInTheOrderOfItsQuery)
{
    viewer.setResortable(true);
    viewer.start();
    // A QTableView sorts at once when sorting is switched on. The list must nevertheless open in
    // the query's order until a column is chosen.
    QStringList shown;
    for (int row = 0; row < viewer.view()->model()->rowCount(); ++row)
        shown << viewer.view()->model()->index(row, 0).data().toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")}));
}

namespace {

// 2,500 records G0001 … G2500 with 数量 1 … 2500: more than a list reads at once.
class LargeReportViewerTest : public ReportViewerTest {
protected:
    static constexpr int kRecords = 2500;

    void SetUp() override
    {
        // Comes first, since it opens the connection and creates the table filled below.
        ReportViewerTest::SetUp();
        // One transaction for all the inserts; SQLite would otherwise commit each of them by
        // itself, which is far slower.
        ASSERT_TRUE(conn.beginTrans());
        // Four digits with leading zeros make the order of the texts that of the numbers: G0999
        // comes before G1000.
        for (int i = 1; i <= kRecords; ++i)
            ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 库存 VALUES (?, '件', ?)"),
                                     {QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')), i}));
        ASSERT_TRUE(conn.commitTrans());
        // The pattern leaves out the three records of the base fixture, so exactly kRecords
        // remain.
        report.setQuery(QStringLiteral("SELECT * FROM 库存 WHERE 物品编号 LIKE 'G%' ORDER BY 物品编号"));
        viewer.setResortable(true);
    }

    QString cell(int row, int column) const { return viewer.view()->model()->index(row, column).data().toString(); }

    // Reading on needs the event loop, which this keeps turning for at most ten seconds. The
    // result is false if the list is still not complete by then.
    bool waitUntilComplete()
    {
        QElapsedTimer waited;
        waited.start();
        while (!viewer.isComplete() && waited.elapsed() < 10000)
            QCoreApplication::processEvents();
        return viewer.isComplete();
    }
};

} // namespace

TEST_F(LargeReportViewerTest, ListShowsItsStartAtOnceAndEveryRecordInTheEnd)
{
    viewer.start();
    // Taken before any events are processed, so this is the first part alone.
    const int atOnce = viewer.view()->model()->rowCount();
    EXPECT_GT(atOnce, 0);
    EXPECT_LT(atOnce, kRecords);
    EXPECT_EQ(cell(0, 0), QStringLiteral("G0001"));
    // Whatever needs every record gets every record, while the list still fills.
    EXPECT_EQ(report.records().recordCount(), kRecords);
    // The sum of 1 to 2500 is 2500 × 2501 / 2 = 3126250; a sum over the first part alone would be
    // smaller.
    EXPECT_EQ(ReportSummary(report.records(), QStringLiteral("数量"), QStringLiteral("sum")).toLongLong(),
              static_cast<qint64>(kRecords) * (kRecords + 1) / 2);
    ASSERT_TRUE(waitUntilComplete());
    ASSERT_EQ(viewer.view()->model()->rowCount(), kRecords);
    // Rows atOnce - 1 and atOnce lie on either side of the seam between the first part and what
    // was read later, where a lost or repeated record would show.
    for (int row : {0, atOnce - 1, atOnce, kRecords - 1})
        EXPECT_EQ(cell(row, 0), QStringLiteral("G%1").arg(row + 1, 4, 10, QLatin1Char('0')));
}

TEST_F(LargeReportViewerTest, SortingSortsEveryRecordAlsoAfterARefresh)
{
    viewer.start();
    viewer.view()->sortByColumn(2, Qt::DescendingOrder);
    // Checked without waiting: sorting has to bring in the remaining records itself, or the
    // largest quantity could be missing from the top.
    ASSERT_EQ(viewer.view()->model()->rowCount(), kRecords);
    // Also shows that quantities sort as numbers, since as texts 999 would come before 2500.
    EXPECT_EQ(cell(0, 2), QString::number(kRecords));
    // A refresh must keep the chosen order and again hold every record at once.
    viewer.refresh();
    ASSERT_EQ(viewer.view()->model()->rowCount(), kRecords);
    EXPECT_EQ(cell(0, 2), QString::number(kRecords));
    EXPECT_EQ(cell(kRecords - 1, 2), QStringLiteral("1"));
}

TEST_F(LargeReportViewerTest, FailureWhileReadingOnEmptiesTheListWithTheReason)
{
    // In SQLite abs() of the smallest 64-bit integer is an overflow error, so the query runs well
    // until it meets a quantity of 2000. There is no ORDER BY, as sorting could evaluate all the
    // rows, and fail, before the first one is delivered.
    report.setQuery(QStringLiteral("SELECT 物品编号, 物品名称, CASE WHEN 数量 < 2000 THEN 数量 ELSE abs(-9223372036854775807 - 1) END "
                                   "AS 数量 FROM 库存 WHERE 物品编号 LIKE 'G%'"));
    viewer.start();
    EXPECT_GT(viewer.view()->model()->rowCount(), 0);
    EXPECT_TRUE(viewer.errorText().isEmpty());
    ASSERT_TRUE(waitUntilComplete());
    // The rows already shown are taken away too, so a partial list cannot be mistaken for the
    // whole.
    EXPECT_EQ(viewer.view()->model()->rowCount(), 0);
    EXPECT_FALSE(viewer.errorText().isEmpty());
    EXPECT_EQ(report.records().recordCount(), 0);
}
