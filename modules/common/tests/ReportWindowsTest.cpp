/*
 * Checks the report statements, the column fitting of the summary viewers and the windows built on
 * them. Some tests call the statement or width functions directly and compare rows or numbers; the
 * others install a module library, open it through the loader and drive its modal window. A
 * window's handler has to be registered before open, because it runs during that call; what it saw
 * is collected in local variables and compared after open returns. The statement and query tests
 * share the documents of SetUp, whose type, state, date and warehouse decide where they may
 * appear.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>

#include <algorithm>

#include "modules/common/ModuleEntry.h"
#include "modules/common/ModuleGridReport.h"
#include "modules/common/ModuleWindow.h"
#include "modules/common/ReportWindow.h"
#include "modules/common/SummaryViewerWindow.h"
#include "modules/common/tests/ModulesTest.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportViewer.h"
#include "platform/testing/DocumentText.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Window.h"
#include "testsupport/DateBoxWalk.h"

// The test program links the module code itself; its own window is none.
void RunModuleWindow() {}

namespace {

// Documents of every kind and state in three warehouses, of which the user
// may view the first two.
class ReportWindowsTest : public ModulesTest {
protected:
    void SetUp() override
    {
        ModulesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("INSERT INTO 仓库信息 (编号, 名称) VALUES ('1', '一号库'), ('2', '二号库'), ('3', '三号库')");
        exec("INSERT INTO 商品信息 (编号, 名称, 级别) VALUES ('G1', '螺丝', 1), ('G2', '扳手', 1)");
        exec("INSERT INTO 供应商信息 (编号, 名称, 级别) VALUES ('S1', '华东五金', 1)");
        // 张三 logs in last, and the export and the preview are expected to name 张三 as 制表人. 1000003
        // serves twice: as the applicant of D3, shown as its customer 李四, and as the user who has
        // no view rights.
        logIn("1000003", "李四");
        logIn("1000002", "张三");
        // Warehouse 3 is left out, so its document D10, effective and within the week, shows up if
        // a report forgets the rights.
        exec("INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES ('1', '1000002'), ('2', '1000002')");
        // number, type, state, date, warehouse, supplier, applicant, method
        document("D1", 7, 1, "2026-03-02", "1", "S1", "", "采购入库", {{"1", "G1", "10", "2.5"}});
        // Outgoing quantities are stored negative. The outbound reports turn the sign, so D2
        // appears there as 2, while the supply report keeps it as -2 with the amount -5.
        document("D2", 10, 1, "2026-03-03", "1", "S1", "", "采购退货", {{"1", "G1", "-2", "2.5"}});
        // D3, D4 and D5 cover the three ways to a customer name in the sales detail: the
        // applicant's name, "-" when there is neither applicant nor supplier, and the supplier's
        // name for a return.
        document("D3", 9, 1, "2026-03-04", "2", "", "1000003", "销售出库", {{"2", "G2", "-3", "10"}});
        document("D4", 9, 1, "2026-03-05", "2", "", "", "销售出库", {{"2", "G2", "-1", "10"}});
        document("D5", 8, 1, "2026-03-05", "2", "S1", "", "销售退货", {{"2", "G2", "1", "10"}});
        // D6, D7 and D7b have the states 0, 2 and 3. Their quantities of 100, 200 and 300 are far
        // above the others, so one that slipped into a sum would stand out.
        document("D6", 7, 0, "2026-03-04", "1", "S1", "", "采购入库", {{"1", "G1", "100", "1"}});
        document("D7", 7, 2, "2026-03-04", "1", "S1", "", "采购入库", {{"1", "G1", "200", "1"}});
        document("D7b", 9, 3, "2026-03-04", "1", "S1", "", "销售出库", {{"1", "G1", "-300", "1"}});
        // The last second of the end day still belongs to the range, so an end date compared as
        // plain midnight would lose this document.
        document("D8", 1, 1, "2026-03-07 23:59:59", "1", "", "", "其它入库", {{"1", "G2", "4", "1"}});
        // D12 lies on the first day of the range and D9 on the day after the last; one must count
        // and the other must not.
        document("D12", 1, 1, "2026-03-01", "1", "", "", "其它入库", {{"1", "G2", "6", "1"}});
        document("D9", 1, 1, "2026-03-08", "1", "", "", "其它入库", {{"1", "G2", "400", "1"}});
        document("D10", 7, 1, "2026-03-02", "3", "S1", "", "采购入库", {{"3", "G1", "7", "1"}});
        // One document with a line in each of two warehouses. It belongs to warehouse 1 but its
        // incoming line is in warehouse 2, which tells a filter on the document's warehouse from
        // one on the line's: the inbound detail for warehouse 2 leaves D11 out, the inbound
        // summary for warehouse 2 counts its 5.
        document("D11", 5, 1, "2026-03-06", "1", "", "", "调拨", {{"1", "G1", "-5", "3"}, {"2", "G1", "5", "3"}});
    }

    // Quantity and price stay text up to the bound parameters, so 2.5 does not pass through a
    // double on the way to the database.
    struct Line {
        const char* warehouse;
        const char* goods;
        const char* quantity;
        const char* price;
    };
    // Writes the head row first and then its lines, which repeat the document's number and type.
    // The caller gives quantities with their sign; nothing here derives it from the type.
    void document(const char* number, int type, int state, const char* date, const char* warehouse,
                  const char* supplier, const char* applicant, const char* method, std::initializer_list<Line> lines)
    {
        exec(QStringLiteral("INSERT INTO 库单信息 (编号, 单据类型, 状态, 用户时间, 仓库编号, 供应商编号, 申请人, 方式, 发票号) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {QString::fromUtf8(number), type, state, QString::fromUtf8(date), QString::fromUtf8(warehouse),
              QString::fromUtf8(supplier), QString::fromUtf8(applicant), QString::fromUtf8(method),
              QStringLiteral("F-") + QString::fromUtf8(number)});
        // The line's own 状态 is 0 whatever the state of the document. D1 and D6 differ in state
        // just in the head row, so a report that shows one and not the other has to look there.
        for (const Line& l : lines)
            exec(QStringLiteral("INSERT INTO 库房明细 (单据编号, 仓库编号, 商品编号, 数量, 单价, 状态, 单据类型) "
                                "VALUES (?, ?, ?, ?, ?, 0, ?)"),
                 {QString::fromUtf8(number), QString::fromUtf8(l.warehouse), QString::fromUtf8(l.goods),
                  QString::fromUtf8(l.quantity), QString::fromUtf8(l.price), type});
    }

    // The report's rows for the first week of March, the chosen fields of
    // each joined by "|", sorted.
    QStringList report(const ReportDefinition& def, const QString& warehouse, const QStringList& fields,
                       const QString& user = QStringLiteral("1000002"))
    {
        // The end date is passed as a plain day; taking in the whole of that day is up to the
        // built statement. An empty warehouse means all those the user may view.
        const ReportStatement q = BuildReportQuery(def, QStringLiteral("2026-03-01"), QStringLiteral("2026-03-07"),
                                                   user, warehouse);
        Recordset rs(&conn);
        EXPECT_TRUE(rs.open(q.sql, q.params)) << conn.errorText().toStdString();
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList row;
            for (const QString& f : fields)
                row << rs.text(f);
            out << row.join(u'|');
        }
        // Row order is not part of this check. The sort compares characters, so "D11|" comes
        // before "D1|", because "1" sorts before "|"; the expected rows go through the same sort.
        out.sort();
        return out;
    }
};

struct ReportCase {
    const char* name;
    // A function and not a definition, called when its case is run.
    const ReportDefinition& (*definition)();
    const char* warehouse;
    std::vector<const char*> fields;
    std::vector<const char*> expected;
};

} // namespace

// Only effective documents in the range count, only in warehouses the user
// may view (also for "all warehouses"); the detail reports filter by the
// document's warehouse, the summaries by the line's; purchase returns are
// negative in the supply report, sales without partner or employee show "-".
TEST_P(ReportWindowsTest, StatementsOfTheSixReports)
{
    // Amounts are quantity times price: D1 has 10 at 2.5, so 25. The summaries group by goods,
    // business type and warehouse: the 3 of D3 and the 1 of D4 are both 扳手 sold from 二号库 and
    // become one row with 4. In the details the transfer D11 appears on both sides with 5 at 3, so
    // 15: incoming in 二号库, and outgoing with an empty 供货单位. The warehouse is given by its number,
    // "" standing for all.
    const std::vector<ReportCase> cases = {
        {"入库明细 all", &InboundDetailReport, "", {"单号", "数量", "金额", "仓库"},
         {"D11|5|15|二号库", "D12|6|6|一号库", "D1|10|25|一号库", "D5|1|10|二号库", "D8|4|4|一号库"}},
        {"入库明细 by document warehouse", &InboundDetailReport, "2", {"单号", "数量", "仓库"}, {"D5|1|二号库"}},
        {"出库明细 all", &OutboundDetailReport, "", {"单号", "数量", "金额", "供货单位"},
         {"D11|5|15|", "D2|2|5|华东五金", "D3|3|30|", "D4|1|10|"}},
        {"出库明细 by document warehouse", &OutboundDetailReport, "1", {"单号", "数量"}, {"D11|5", "D2|2"}},
        {"入库总汇 by line warehouse", &InboundSummaryReport, "2", {"货品名称", "业务类型", "数量", "仓库"},
         {"扳手|销售退货|1|二号库", "螺丝|调拨|5|二号库"}},
        {"出库总汇 all", &OutboundSummaryReport, "", {"货品名称", "业务类型", "数量", "仓库"},
         {"扳手|销售出库|4|二号库", "螺丝|调拨|5|一号库", "螺丝|采购退货|2|一号库"}},
        {"供货明细", &SupplyDetailReport, "", {"单号", "业务类型", "数量", "金额", "供货单位", "仓库"},
         {"D1|采购|10|25|华东五金|一号库", "D2|退货|-2|-5|华东五金|一号库"}},
        {"销售明细", &SalesDetailReport, "", {"单号", "客户", "业务类型", "数量", "金额"},
         {"D3|李四|销售|3|30", "D4|-|销售|1|10", "D5|华东五金|退货|1|10"}},
    };
    for (const ReportCase& c : cases) {
        QStringList fields;
        for (const char* f : c.fields)
            fields << QString::fromUtf8(f);
        QStringList expected;
        for (const char* e : c.expected)
            expected << QString::fromUtf8(e);
        expected.sort();
        EXPECT_EQ(report(c.definition(), QString::fromUtf8(c.warehouse), fields), expected) << c.name;
    }
    // A user without view rights sees nothing, whichever report.
    using Definition = const ReportDefinition& (*)();
    // The supply and sales reports are included although their windows offer no choice of
    // warehouse; they are bound to the view rights as well.
    for (Definition def : std::initializer_list<Definition>{&InboundDetailReport, &OutboundDetailReport,
                                                           &InboundSummaryReport, &OutboundSummaryReport,
                                                           &SupplyDetailReport, &SalesDetailReport})
        EXPECT_TRUE(report(def(), {}, {QStringLiteral("数量")}, QStringLiteral("1000003")).isEmpty())
            << def().title.toStdString();
}

// 8 March 2026 is a Sunday, and the three dates are the first, the last and the second day of its
// week, so they share one start.
TEST(ReportWeekStartTest, RangeStartsOnTheSundayOfTheWeek)
{
    EXPECT_EQ(ReportWeekStart(QDate(2026, 3, 8)), QDate(2026, 3, 8)) << "a Sunday starts on itself";
    EXPECT_EQ(ReportWeekStart(QDate(2026, 3, 14)), QDate(2026, 3, 8)) << "a Saturday six days earlier";
    EXPECT_EQ(ReportWeekStart(QDate(2026, 3, 9)), QDate(2026, 3, 8));
}

// The window as the program opens it: warehouses the user may view after
// "所有仓库", the week so far, then a query, an export and a print that use
// the range of the last query, not the date boxes changed since.
TEST_P(ReportWindowsTest, WindowQueriesExportsAndPrintsTheLastQuery)
{
    QStringList previewed;
    QString previewMaker;
    // Stands in for the print preview and keeps the header texts. Boxes are addressed by position:
    // 1 is expected to hold the maker and 3 to be aligned to the right, so a new box put in front
    // of them breaks these checks. The handler that was set before is returned and put back below.
    const auto previousPreview = ReportOutput::setPreviewHandler([&](Report& r, QWidget*) {
        for (const ReportBox& box : r.design().reportHeader.boxes)
            previewed << box.text;
        previewMaker = r.design().reportHeader.boxes.at(1).text;
        EXPECT_EQ(r.design().reportHeader.boxes.at(3).align, ReportAlign::Middle | ReportAlign::Right);
    });
    QStringList opened;
    const auto previousOpen = ReportOutput::setOpenFileHandler([&](const QString& path) { opened << path; });
    // One answer for each of the two exports, used in this order. The first name has its ending in
    // capitals and must be kept as it is; the second has none and must get ".xlsx".
    files.answer(folder.file(QStringLiteral("入库.XLSX")));
    files.answer(folder.file(QStringLiteral("入库2")));

    QStringList listed;
    windows.onModal(QStringLiteral("InboundDetailWindow"), [&](Window& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("入库明细"));
        EXPECT_EQ(Control<QLabel>(w, "标签5")->text(), QStringLiteral("　 物品入库明细表"));
        auto* warehouses = Control<QComboBox>(w, "CB_仓库");
        QStringList names;
        for (int i = 0; i < warehouses->count(); ++i)
            names << warehouses->itemText(i);
        // 三号库 exists but is missing from the list, because the user has no right to view it.
        EXPECT_EQ(names, Texts({"所有仓库", "一号库", "二号库"}));
        EXPECT_EQ(Control<QDateEdit>(w, "Time_开始")->date(), ReportWeekStart(QDate::currentDate()));
        EXPECT_EQ(Control<QDateEdit>(w, "Time_结束")->date(), QDate::currentDate());

        // The window starts on the current week, so the range is moved to the week of the
        // documents. Index 1 is 一号库, as entry 0 is "所有仓库".
        Control<QDateEdit>(w, "Time_开始")->setDate(QDate(2026, 3, 1));
        Control<QDateEdit>(w, "Time_结束")->setDate(QDate(2026, 3, 7));
        warehouses->setCurrentIndex(1);
        Control<PictureButton>(w, "Button_查询")->click();
        auto* grid = Control<FlexGrid>(w, "grid");
        // Row 0 holds the headings, so the data starts at 1. Column 8 is where the document number
        // is expected.
        for (int r = 1; r < grid->Rows(); ++r)
            listed << grid->TextMatrix(r, 8);
        EXPECT_EQ(grid->TextMatrix(0, 0), QStringLiteral("货品名称"));

        // Changed without a new query: the export and the print below must still show
        // 2026-03-01/2026-03-07. A window that read its date boxes again would print a period
        // starting in 2025.
        Control<QDateEdit>(w, "Time_开始")->setDate(QDate(2025, 1, 1));
        Control<PictureButton>(w, "Button_导出")->click();
        Control<PictureButton>(w, "Button_导出")->click();
        Control<PictureButton>(w, "Button_打印")->click();
    });
    // Returns after the modal handler has run, so the lists are filled from here on.
    open(QStringLiteral("inbounddetail"));
    // Both handlers refer to local variables of this test, so they must not stay set after it
    // ends.
    ReportOutput::setPreviewHandler(previousPreview);
    ReportOutput::setOpenFileHandler(previousOpen);

    EXPECT_EQ(windows.modalLoads(), QStringList{QStringLiteral("InboundDetailWindow")});
    listed.sort();
    // D11 is listed although its incoming line lies in warehouse 2, because the document belongs
    // to warehouse 1. D2 belongs there too but is outgoing.
    EXPECT_EQ(listed, Texts({"D1", "D11", "D12", "D8"})) << "warehouse 1 by the document's warehouse";
    // Fatal on a mismatch, because opened[0] is read next.
    ASSERT_EQ(opened, (QStringList{folder.file(QStringLiteral("入库.XLSX")), folder.file(QStringLiteral("入库2.xlsx"))}));
    const QMap<QString, QString> cells = XlsxCells(opened[0]);
    EXPECT_EQ(cells.value(QStringLiteral("A1")), QStringLiteral("物品入库明细表"));
    EXPECT_EQ(cells.value(QStringLiteral("A2")), QStringLiteral("制表人:张三"));
    EXPECT_TRUE(cells.values().contains(QStringLiteral("2026-03-01/2026-03-07"))) << "the last query's period";
    EXPECT_TRUE(cells.values().contains(QStringLiteral("D11")));
    EXPECT_TRUE(previewed.contains(QStringLiteral("2026-03-01/2026-03-07")));
    EXPECT_EQ(previewMaker, QStringLiteral("制表人:张三"));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
}

// Every report library opens under the loader, shows its own window on the
// lent connection and can be opened again after it was unloaded.
TEST_P(ReportWindowsTest, EachReportLibraryOpensItsWindowTwice)
{
    struct Module {
        const char* library;
        const char* window;
        const char* title;
        // Whether the window has the box CB_仓库; the supply and sales details are opened without
        // one.
        bool warehouses;
    };
    const Module modules[] = {
        {"inbounddetail", "InboundDetailWindow", "入库明细", true},
        {"outbounddetail", "OutboundDetailWindow", "出库明细", true},
        {"inboundsummary", "InboundSummaryWindow", "入库总汇", true},
        {"outboundsummary", "OutboundSummaryWindow", "出库总汇", true},
        {"supplydetail", "SupplyDetailWindow", "供货明细", false},
        {"salesdetail", "SalesDetailWindow", "销售明细", false},
    };
    for (const Module& m : modules) {
        // The second turn loads the library afresh, so state that did not survive the unload would
        // show here.
        for (int call = 0; call < 2; ++call) {
            // The checks inside the handler count for nothing if the window does not appear; this
            // flag turns that into a failure.
            bool ran = false;
            windows.onModal(QString::fromUtf8(m.window), [&](Window& w) {
                ran = true;
                EXPECT_EQ(w.windowTitle(), QString::fromUtf8(m.title));
                EXPECT_EQ(w.findChild<QComboBox*>(QStringLiteral("CB_仓库")) != nullptr, m.warehouses) << m.library;
                EXPECT_NE(w.findChild<FlexGrid*>(QStringLiteral("grid")), nullptr);
            });
            open(QString::fromUtf8(m.library));
            EXPECT_TRUE(ran) << m.library << " call " << call;
        }
    }
    EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
}

// The viewers sum per partner and type over every effective document of the
// range, without view rights; sales without a partner are "个人".
TEST_P(ReportWindowsTest, SummaryStatements)
{
    // The rows are not sorted, unlike in report(), so the order the statement gives is part of the
    // check. Columns are read by position: partner, type, quantity, amount.
    auto summary = [&](const SummaryDefinition& def) {
        Recordset rs(&conn);
        EXPECT_TRUE(rs.open(def.statement, SummaryRange(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-07"))))
            << conn.errorText().toStdString();
        QStringList out;
        for (; !rs.eof(); rs.moveNext())
            out << QStringList{rs.text(0), rs.text(1), rs.text(2), rs.text(3)}.join(u'|');
        return out;
    };
    // The purchases are D1 with 10 at 2.5 and D10 with 7 at 1: quantity 17, amount 25 + 7 = 32.
    // D10 lies in warehouse 3, which the detail reports would hide from this user.
    EXPECT_EQ(summary(SupplySummary()), Texts({"华东五金|采购|17|32", "华东五金|退货|-2|-5"}));
    // D3 and D4 add up to 3 + 1 pieces at 10, so 4 and 40. D3 has an applicant, whom the sales
    // detail names, but here it counts as "个人" for want of a supplier.
    EXPECT_EQ(summary(SalesSummary()), Texts({"个人|销售|4|40", "华东五金|退货|1|10"}));
}

TEST(SummaryColumnsTest, ColumnsShareTheViewerWidth)
{
    struct Case {
        const char* name;
        std::vector<double> widths;
        int records;
        int viewerWidth;
        double paper;
        std::vector<double> expectedWidths;
        double expectedPaper;
    };
    // The expected widths use 16 pixels less than the viewer has. In the first case the columns
    // take 15, so 15.875 - 15 - 0.02 = 0.855 is left over; the first column keeps its 6 and the
    // other three share the rest, (9 + 0.855) / 3 = 3.285.
    const double wide = Report::pixelsToUnit(600);  // 15.875 for a viewer of 616 pixels
    // With 14 records 0.52 is taken off in place of 0.02. With 400 usable pixels the difference is
    // negative: four columns shrink and the paper loses the same amount, while five columns and
    // their paper stay as they are. In the last case the paper would become 10 - 15.02, below
    // zero, so it keeps 10.
    const Case cases[] = {
        {"wider viewer", {6, 3, 3, 3}, 2, 616, 21, {6, 3.285, 3.285, 3.285}, 21},
        {"scroll bar room", {6, 3, 3, 3}, 14, 616, 21, {6, (9 + wide - 15 - 0.52) / 3, (9 + wide - 15 - 0.52) / 3,
                                                       (9 + wide - 15 - 0.52) / 3}, 21},
        {"narrower, four columns: shrink", {6, 3, 3, 3}, 2, 416, 21,
         {6, (9 + Report::pixelsToUnit(400) - 15 - 0.02) / 3, (9 + Report::pixelsToUnit(400) - 15 - 0.02) / 3,
          (9 + Report::pixelsToUnit(400) - 15 - 0.02) / 3}, 21 + Report::pixelsToUnit(400) - 15 - 0.02},
        {"narrower, five columns: unchanged", {6, 3, 3, 3, 3}, 2, 416, 21, {6, 3, 3, 3, 3}, 21},
        {"one column: no division by zero", {6}, 2, 616, 21, {6}, 21},
        {"paper would vanish: kept", {6, 3, 3, 3}, 2, 16, 10, {6, (9 - 15 - 0.02) / 3, (9 - 15 - 0.02) / 3,
                                                             (9 - 15 - 0.02) / 3}, 10},
    };
    for (const Case& c : cases) {
        Report report;
        for (double w : c.widths) {
            ReportColumn col;
            col.width = w;
            report.design().detail.columns.push_back(col);
        }
        report.design().page.width = c.paper;
        report.records().addField(QStringLiteral("x"));
        // The fit depends on how many records there are, not on what they hold, so the field stays
        // unfilled. The cases differ in 2 against 14.
        for (int i = 0; i < c.records; ++i) {
            report.records().append();
            report.records().post();
        }
        FitSummaryColumns(report, c.viewerWidth);
        for (size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_NEAR(report.design().detail.columns[i].width, c.expectedWidths[i], 1e-6) << c.name << " column " << i;
        EXPECT_NEAR(report.design().page.width, c.expectedPaper, 1e-6) << c.name;
    }
}

// The viewer window shows the week's summary, refreshes for the chosen
// range, exports it to a workbook and previews it.
TEST_P(ReportWindowsTest, SummaryViewerRefreshesExportsAndPrints)
{
    int previews = 0;
    const auto previousPreview = ReportOutput::setPreviewHandler([&](Report&, QWidget*) { ++previews; });
    QStringList opened;
    const auto previousOpen = ReportOutput::setOpenFileHandler([&](const QString& path) { opened << path; });
    files.answer(folder.file(QStringLiteral("销售汇总")));
    QStringList shown;
    windows.onModal(QStringLiteral("SalesSummaryWindow"), [&](Window& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("销售汇总"));
        EXPECT_EQ(Control<QLabel>(w, "标签5")->text(), QStringLiteral("　 对外销售汇总表"));
        auto* viewer = Control<ReportViewer>(w, "viewer");
        // Leaves just this lambda on failure, not the test; the list of customers then stays empty
        // and fails the comparison after open.
        ASSERT_NE(viewer->report(), nullptr);
        EXPECT_TRUE(viewer->errorText().isEmpty()) << viewer->errorText().toStdString();
        EXPECT_EQ(viewer->report()->records().recordCount(), 0) << "nothing this week";
        Control<QDateEdit>(w, "Time_开始")->setDate(QDate(2026, 3, 1));
        Control<QDateEdit>(w, "Time_结束")->setDate(QDate(2026, 3, 7));
        // In the viewers this button runs the query for the chosen dates. The records are fetched
        // after the click, so they are those of the refreshed report.
        Control<PictureButton>(w, "Button_全选")->click();
        const ReportRecordset& records = viewer->report()->records();
        for (int r = 0; r < records.recordCount(); ++r)
            shown << records.value(r, QStringLiteral("客户")).toString();
        Control<PictureButton>(w, "Button_导出")->click();
        Control<PictureButton>(w, "Button_打印")->click();
    });
    open(QStringLiteral("salessummary"));
    ReportOutput::setPreviewHandler(previousPreview);
    ReportOutput::setOpenFileHandler(previousOpen);
    // Compared unsorted, so the viewer has to keep the order of the statement.
    EXPECT_EQ(shown, Texts({"个人", "华东五金"}));
    ASSERT_EQ(opened, QStringList{folder.file(QStringLiteral("销售汇总.xlsx"))});
    EXPECT_TRUE(XlsxCells(opened[0]).values().contains(QStringLiteral("个人")));
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();

    // The other viewer is opened just to see that its report loads without an error; install has
    // put its template into the program folder.
    windows.onModal(QStringLiteral("SupplySummaryWindow"), [&](Window& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("供货汇总"));
        EXPECT_TRUE(Control<ReportViewer>(w, "viewer")->errorText().isEmpty());
    });
    open(QStringLiteral("supplysummary"));
}

// Each library's window refuses a date typed over that is no real date when
// its own 查询 (the viewers' 全选) is pressed, and queries nothing.
TEST_P(ReportWindowsTest, EachWindowsQueryRefusesADateThatIsNoRealDate)
{
    struct Module {
        const char* library;
        const char* window;
        const char* button;
    };
    // The button names differ because the two viewers query with 全选 and the six report windows
    // with 查询.
    const Module modules[] = {
        {"inbounddetail", "InboundDetailWindow", "查询"},   {"outbounddetail", "OutboundDetailWindow", "查询"},
        {"inboundsummary", "InboundSummaryWindow", "查询"}, {"outboundsummary", "OutboundSummaryWindow", "查询"},
        {"supplydetail", "SupplyDetailWindow", "查询"},     {"salesdetail", "SalesDetailWindow", "查询"},
        {"salessummary", "SalesSummaryWindow", "全选"},     {"supplysummary", "SupplySummaryWindow", "全选"},
    };
    for (const Module& m : modules) {
        SCOPED_TRACE(m.library);
        QStringList walked;
        // The walk returns the date boxes it went through. If the window does not open, the list
        // stays empty and the comparison below fails.
        windows.onModal(QString::fromUtf8(m.window),
                        [&](Window& w) { walked = WalkDateBoxes(w, QString::fromUtf8(m.button), boxes); });
        open(QString::fromUtf8(m.library));
        EXPECT_EQ(walked, Texts({"开始", "结束"}));
    }
}

SK_INSTANTIATE_BACKENDS(ReportWindowsTest);
