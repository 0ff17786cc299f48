#include "platform/report/ReportOutput.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <cmath>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/report/Report.h"
#include "platform/testing/DocumentText.h"
#include "platform/testing/TestDatabase.h"
#include "platform/testing/WithoutPrintSupport.h"

namespace {

// A document template as the Reports folder holds them: five parameters for
// the document's header and a query of its own for the lines.
const char* kDocumentTemplate = R"({
  "format": "storekeeper-report", "version": 1, "title": "单据",
  "parameters": [{"name": "参数1", "value": "单据"}, {"name": "参数2"}, {"name": "参数3"},
                 {"name": "参数4"}, {"name": "参数5", "value": "本公司"}],
  "query": {"sql": "SELECT 物品名称, 数量, 单价 FROM 明细 WHERE 单据编号 = ? ORDER BY 物品名称", "bind": ["参数2"]},
  "reportHeader": {"height": 2.2, "boxes": [
    {"kind": "text", "text": "{参数1}", "center": true, "top": 0, "width": 8, "height": 1, "align": 34, "font": {"size": 18, "bold": true}},
    {"kind": "text", "text": "单号:{参数2}", "left": 0, "top": 1.2, "width": 6, "height": 0.6},
    {"kind": "text", "text": "日期:{参数3}", "left": 12, "top": 1.2, "width": 6, "height": 0.6}]},
  "detail": {"columns": [
    {"name": "物品名称", "width": 6},
    {"name": "数量", "width": 3, "total": "sum"},
    {"name": "单价", "width": 3, "contentCell": {"format": "0.00"}}]},
  "reportFooter": {"height": 0.8, "boxes": [{"kind": "text", "text": "单位:{参数5}", "left": 0, "top": 0.1, "width": 8, "height": 0.6}]}
})";

class ReportQueryTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 明细 (单据编号 VARCHAR(20), 物品名称 VARCHAR(50), 数量 INTEGER, 单价 VARCHAR(20))")));
        const QVariantList rows[] = {
            {QStringLiteral("XT001"), QStringLiteral("螺丝刀"), 3, QStringLiteral("12.5")},
            {QStringLiteral("XT001"), QStringLiteral("扳手"), 4, QStringLiteral("30")},
            {QStringLiteral("XT002"), QStringLiteral("钳子"), 9, QStringLiteral("8")},
        };
        for (const QVariantList& row : rows)
            ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 明细 VALUES (?, ?, ?, ?)"), row));
        const auto design = ReportTemplate::fromJson(kDocumentTemplate);
        ASSERT_TRUE(design);
        report.setDesign(*design);
        report.setConnection(&conn);
    }

    QTemporaryDir dir;
    Report report;
};

} // namespace

TEST_P(ReportQueryTest, TemplateWithParametersAndItsOwnQueryRendersToPdf)
{
    report.setParameter(QStringLiteral("参数1"), QStringLiteral("销售退货单"));
    report.setParameter(QStringLiteral("参数2"), QStringLiteral("XT001"));
    report.setParameter(QStringLiteral("参数3"), QStringLiteral("2024-05-06"));
    const QString path = dir.filePath(QStringLiteral("单据.pdf"));
    QString error;
    ASSERT_TRUE(ReportOutput::exportPdf(report, path, &error)) << error.toStdString();

    const QString text = PdfText(path);
    for (const char* expected : {"销售退货单", "单号:XT001", "日期:2024-05-06", "螺丝刀", "扳手", "12.50", "30.00", "合计", "7", "单位:本公司"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("钳子")));
    EXPECT_LT(text.indexOf(QStringLiteral("扳手")), text.indexOf(QStringLiteral("螺丝刀")));
}

TEST_P(ReportQueryTest, ParameterValuesAreBoundNotSpliced)
{
    report.setParameter(QStringLiteral("参数2"), QStringLiteral("XT001' OR '1'='1"));
    ASSERT_TRUE(report.run()) << report.errorText().toStdString();
    EXPECT_EQ(report.records().recordCount(), 0);

    report.setQuery(QStringLiteral("SELECT 物品名称 FROM 明细 WHERE 数量 > ?"), {5});
    ASSERT_TRUE(report.run());
    ASSERT_EQ(report.records().recordCount(), 1);
    EXPECT_EQ(report.records().value(0, QStringLiteral("物品名称")).toString(), QStringLiteral("钳子"));
}

TEST_P(ReportQueryTest, FailingQueryWritesNoFileAndSaysWhy)
{
    report.setQuery(QStringLiteral("SELECT 无此列 FROM 明细"));
    const QString path = dir.filePath(QStringLiteral("x.pdf"));
    QString error;
    EXPECT_FALSE(ReportOutput::exportPdf(report, path, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("报表数据查询失败:"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));

    report.setConnection(nullptr);
    report.setQuery(QStringLiteral("SELECT 1"));
    EXPECT_FALSE(ReportOutput::exportXlsx(report, dir.filePath(QStringLiteral("x.xlsx")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("数据库连接")));
}

// A list shows the first records of a query before the rest are read; a
// file or print out of it must not pass off what was read before a failure
// further on as the whole report.
TEST_P(ReportQueryTest, QueryFailingPastTheFirstRecordsWritesNoFile)
{
    const QString failsAt2500 =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) SELECT ")
        + (GetParam() == Backend::SQLite ? QStringLiteral("CASE WHEN i < 2500 THEN i ELSE abs(-9223372036854775807 - 1) END")
                                         : QStringLiteral("100 / (2500 - i)"))
        + QStringLiteral(" AS 物品名称 FROM n");
    using Output = bool (*)(Report&, const QString&, QString*, const ReportProgress&);
    const std::pair<const char*, Output> outputs[] = {{"x.pdf", &ReportOutput::exportPdf},
                                                      {"x.xlsx", &ReportOutput::exportXlsx}};
    for (const auto& [file, output] : outputs) {
        SCOPED_TRACE(file);
        report.setQuery(failsAt2500);
        report.design().query.bind.clear();
        const QString path = dir.filePath(QString::fromUtf8(file));
        QString error;
        EXPECT_FALSE(output(report, path, &error, {}));
        EXPECT_TRUE(error.startsWith(QStringLiteral("报表数据查询失败:"))) << error.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST_P(ReportQueryTest, WorkbookHoldsHeaderTitlesRowsAndTotals)
{
    report.setParameter(QStringLiteral("参数1"), QStringLiteral("销售退货单"));
    report.setParameter(QStringLiteral("参数2"), QStringLiteral("XT001"));
    const QString path = dir.filePath(QStringLiteral("单据.xlsx"));
    QString error;
    ASSERT_TRUE(ReportOutput::exportXlsx(report, path, &error)) << error.toStdString();
    const QMap<QString, QString> cells = XlsxCells(path);
    EXPECT_EQ(cells.value(QStringLiteral("A1")), QStringLiteral("销售退货单"));
    EXPECT_EQ(cells.value(QStringLiteral("A2")), QStringLiteral("单号:XT001"));
    EXPECT_EQ(cells.value(QStringLiteral("C2")), QStringLiteral("日期:"));
    EXPECT_EQ(cells.value(QStringLiteral("A3")), QStringLiteral("物品名称"));
    EXPECT_EQ(cells.value(QStringLiteral("A4")), QStringLiteral("扳手"));
    EXPECT_EQ(cells.value(QStringLiteral("B4")), QStringLiteral("4"));
    // An amount of a formatted column is a number the sheet shows in that format.
    EXPECT_EQ(cells.value(QStringLiteral("C4")), QStringLiteral("30"));
    EXPECT_TRUE(XlsxNumberCells(path).contains(QStringLiteral("C4")));
    EXPECT_EQ(XlsxNumberFormats(path).value(QStringLiteral("C4")), QStringLiteral("0.00"));
    EXPECT_EQ(cells.value(QStringLiteral("A6")), QStringLiteral("合计"));
    EXPECT_EQ(cells.value(QStringLiteral("B6")), QStringLiteral("7"));
    EXPECT_EQ(cells.value(QStringLiteral("A7")), QStringLiteral("单位:本公司"));
}

SK_INSTANTIATE_BACKENDS(ReportQueryTest);

namespace {

void fillRows(Report& report, int rows)
{
    ReportColumn c;
    c.name = c.title = c.field = QStringLiteral("名称");
    report.design().detail.columns = {c};
    QObject::connect(&report, &Report::fetchRecord, &report, [&report, rows] {
        report.records().addField(QStringLiteral("名称"));
        for (int i = 0; i < rows; ++i) {
            report.records().append();
            report.records().setValue(0, QStringLiteral("行%1").arg(i));
            report.records().post();
        }
    });
}

} // namespace

// One column of values, each written to the workbook; the cells by value.
class WorkbookColumn {
public:
    WorkbookColumn(const QVariantList& values, const QString& format = {}, const QString& total = {},
                   const QString& name = QStringLiteral("值"))
    {
        ReportColumn c;
        c.name = c.title = c.field = name;
        c.contentCell.format = format;
        c.total = total;
        report.design().detail.columns = {c};
        QObject::connect(&report, &Report::fetchRecord, &report, [this, values] {
            report.records().addField(report.design().detail.columns.front().field);
            for (const QVariant& v : values) {
                report.records().append();
                report.records().setValue(0, v);
                report.records().post();
            }
        });
        QString error;
        ok = ReportOutput::exportXlsx(report, path, &error, {}, &notice);
        EXPECT_TRUE(ok) << error.toStdString();
        cells = XlsxCells(path);
        numbers = XlsxNumberCells(path);
        formats = XlsxNumberFormats(path);
    }

    // The value of row `row` (from 1) under the column title.
    QString cell(int row) const { return cells.value(QStringLiteral("A%1").arg(row + 1)); }
    bool isNumber(int row) const { return numbers.contains(QStringLiteral("A%1").arg(row + 1)); }
    QString format(int row) const { return formats.value(QStringLiteral("A%1").arg(row + 1)); }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.xlsx"));
    Report report;
    bool ok = false;
    QString notice;
    QMap<QString, QString> cells;
    QStringList numbers;
    QMap<QString, QString> formats;
};

// Grids hand their cells over as texts: a text is a number cell only where
// the sheet shows the very digits of the text, in as many decimals.
TEST(ReportOutputTest, TextsAreNumberCellsOnlyWhereTheSheetShowsTheirVeryDigits)
{
    struct Case {
        const char* text;
        const char* format;  // nullptr: a text cell
    };
    const Case cases[] = {
        {"12.5", "0.0"},
        {"-3", "0"},
        {"0.25", "0.00"},
        {"5800.00", "0.00"},
        {"123456789012345", "0"},
        {"0.000123456789012345", "0.000000000000000000"},
        {"2.675", "0.000"},
        {"-99999999999999.9", "0.0"},
        {"999999999999999", "0"},
        {"-0.0000000000000000000000012", "0.0000000000000000000000000"},
        {"01", nullptr},
        {"CGD2612160001", nullptr},
        {"2026-12-01", nullptr},
        {"1e5", nullptr},
        {"-0", nullptr},
        {"12345678901234567890", nullptr},
        {"9007199254740993", nullptr},
        {"6222021234567890", nullptr},  // a bank account: 16 digits
        {"1234567890123.456", nullptr},
    };
    // Each in a column of its own: a code among them makes its column texts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const WorkbookColumn sheet({QString::fromUtf8(c.text)});
        ASSERT_TRUE(sheet.ok);
        EXPECT_EQ(sheet.isNumber(1), c.format != nullptr);
        if (c.format) {
            EXPECT_EQ(sheet.cell(1).toDouble(), QString::fromUtf8(c.text).toDouble());
            EXPECT_EQ(sheet.format(1), QString::fromUtf8(c.format));
        } else {
            EXPECT_EQ(sheet.cell(1), QString::fromUtf8(c.text));
        }
    }
}

// Amounts of a column with a number format, as the depreciation list has
// them, typed or as texts, and their total: number cells in that format,
// holding the amount rounded as the print shows it. Dates keep the text
// their format gives.
TEST(ReportOutputTest, FormattedAmountsAndTheirTotalsAreNumberCellsInTheColumnsFormat)
{
    struct Case {
        const char* format;
        QVariantList values;
        const char* sheetFormat;  // nullptr: text cells
        const char* total;
        QVariantList shown;  // the values as the print rounds them
    };
    const Case cases[] = {
        {"0.00", {5800, 1234.5, QStringLiteral("96.67")}, "0.00", "7131.17", {5800, 1234.5, 96.67}},
        {"#,##0.00", {1234567.891, QStringLiteral("12")}, "#,##0.00", "1234579.89", {1234567.89, 12}},
        {"¥0.0元", {3.25}, "\\¥0.0\\元", "3.3", {3.3}},
        {"0.0%", {0.1234}, "0.0%", "0.123", {0.123}},
        {"#,##0.00;(#,##0.00);\"-\"", {-1234.5, 2}, "#,##0.00;(#,##0.00);\"-\"", "-1232.5", {-1234.5, 2}},
        {"yyyy-MM-dd", {QStringLiteral("2026-12-18 00:00:00")}, nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const WorkbookColumn sheet(c.values, QString::fromUtf8(c.format), c.total ? QStringLiteral("sum") : QString());
        ASSERT_TRUE(sheet.ok);
        for (int i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(sheet.isNumber(i + 1), c.sheetFormat != nullptr) << i;
            if (c.sheetFormat) {
                EXPECT_EQ(sheet.cell(i + 1).toDouble(), c.shown.at(i).toDouble());
                EXPECT_EQ(sheet.format(i + 1), QString::fromUtf8(c.sheetFormat));
            }
        }
        if (!c.sheetFormat) {
            EXPECT_EQ(sheet.cell(1), QStringLiteral("2026-12-18"));
            continue;
        }
        const int totals = static_cast<int>(c.values.size()) + 1;
        EXPECT_TRUE(sheet.isNumber(totals));
        EXPECT_EQ(sheet.cell(totals).toDouble(), QString::fromUtf8(c.total).toDouble());
        EXPECT_EQ(sheet.format(totals), QString::fromUtf8(c.sheetFormat));
    }
}

// A total a sheet's 15 digits would change is kept as the text the print
// shows, every cent of it; one past what can be held says so; one of 15
// digits stays a number.
TEST(ReportOutputTest, TotalsOfMoreDigitsThanASheetKeepsAreTextsWithEveryDigit)
{
    struct Case {
        QVariantList values;
        const char* format;
        const char* total;
        bool number;
    };
    const Case cases[] = {
        {{109861974542020.0, QStringLiteral("0.86")}, "0.00", "109861974542020.86", false},
        {{499999999999950.0, 499999999999950.0}, "0.00", "999999999999900", true},
        {{1234567890123456.0}, "", "1234567890123456", false},
        {{1e300, 1.0}, "0.00", "超出范围", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        const WorkbookColumn sheet(c.values, QString::fromUtf8(c.format), QStringLiteral("sum"));
        ASSERT_TRUE(sheet.ok);
        const int totals = static_cast<int>(c.values.size()) + 1;
        EXPECT_EQ(sheet.isNumber(totals), c.number);
        if (c.number)
            EXPECT_EQ(sheet.cell(totals).toDouble(), QString::fromUtf8(c.total).toDouble());
        else
            EXPECT_EQ(sheet.cell(totals), QString::fromUtf8(c.total));
    }
}

// A cell holds the amount the print shows, not a binary neighbour of it that
// arithmetic left behind. (The library writes every number with 16 digits,
// so 77.6 itself reads "77.59999999999999" in the file: the same double.)
TEST(ReportOutputTest, AmountsAreTheDecimalsThePrintShows)
{
    struct Case {
        const char* format;
        QVariantList values;
        std::vector<double> cells;
        double total;
    };
    const Case cases[] = {
        {"0.00", {std::nextafter(77.6, 100.0), 312.76000000000204, QStringLiteral("5.1")}, {77.6, 312.76, 5.1}, 395.46},
        {"#,##0.0", {0.1 + 0.2, -2.26}, {0.3, -2.3}, -2.0},
        // Half away from zero on the 15 digits a sheet shows: 2.675 is held as 2.67499999…
        {"0.00", {2.675, -1.005}, {2.68, -1.01}, 1.67},
        // A percent shows the number times a hundred: two more decimals held.
        {"0.0%", {0.1234, 0.5}, {0.123, 0.5}, 0.623},
        // Commas after the digits show thousands: the cell keeps the amount.
        {"#,##0,", {1234567.891}, {1234567.891}, 1234567.891},
        {"0.00\"元/吨\"", {9.999}, {10.0}, 10.0},
        {"", {0.1 + 0.2, 1.0 / 3}, {0.3, 0.3333333333333}, 0.6333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const WorkbookColumn sheet(c.values, QString::fromUtf8(c.format), QStringLiteral("sum"));
        ASSERT_TRUE(sheet.ok);
        for (int i = 0; i < static_cast<int>(c.cells.size()); ++i) {
            EXPECT_TRUE(sheet.isNumber(i + 1)) << i;
            EXPECT_EQ(sheet.cell(i + 1).toDouble(), c.cells[static_cast<size_t>(i)]) << i;
        }
        const int totals = static_cast<int>(c.values.size()) + 1;
        EXPECT_EQ(sheet.cell(totals).toDouble(), c.total);
    }
}

// A column of codes is texts from top to bottom, whether a code has leading
// zeros or not; typed whole numbers, amounts and line numbers stay numbers.
TEST(ReportOutputTest, ACodeColumnHoldsTextsOnly)
{
    struct Case {
        const char* name;
        QVariantList values;
        bool numbers;
    };
    const Case cases[] = {
        {"物品编号", {QStringLiteral("13000026"), QStringLiteral("0012345678901234")}, false},
        {"物品编号", {QStringLiteral("13000026"), QStringLiteral("13000027")}, false},
        {"值", {QStringLiteral("13000026"), QStringLiteral("0012345678901234")}, false},
        {"值", {QStringLiteral("13000026"), QStringLiteral("1234567890123456")}, false},
        {"值", {qlonglong(5), qlonglong(1234567890123456)}, false},
        {"行号", {1, 2}, true},
        {"行号", {QStringLiteral("1"), QStringLiteral("10")}, true},  // a grid's line numbers
        {"单号", {QStringLiteral("2612160001"), QStringLiteral("2612160002")}, false},
        {"数量", {QStringLiteral("12"), QStringLiteral("5")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkbookColumn sheet(c.values, {}, {}, QString::fromUtf8(c.name));
        ASSERT_TRUE(sheet.ok);
        for (int i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(sheet.isNumber(i + 1), c.numbers) << i;
            EXPECT_EQ(sheet.cell(i + 1), c.values.at(i).toString()) << i;
        }
    }
}

namespace {

// A sheet of fewer rows for a test, put back after it.
class SheetRows {
public:
    explicit SheetRows(int rows) : m_previous(ReportOutput::setWorkbookSheetRows(rows)) {}
    ~SheetRows() { ReportOutput::setWorkbookSheetRows(m_previous); }
    SheetRows(const SheetRows&) = delete;
    SheetRows& operator=(const SheetRows&) = delete;

private:
    int m_previous;
};

} // namespace

// Rows past the last one a sheet holds go on on a further sheet under the
// column titles again, the total on the last; the user is told where.
TEST(ReportOutputTest, RowsPastASheetsLastGoOnOnFurtherSheets)
{
    const SheetRows limit(4);
    QTemporaryDir dir;
    Report report;
    report.design().title = QString(31, u'表');
    fillRows(report, 7);
    report.design().detail.columns.front().total = QStringLiteral("count");
    const QString path = dir.filePath(QStringLiteral("x.xlsx"));
    QString error;
    QString notice;
    ASSERT_TRUE(ReportOutput::exportXlsx(report, path, &error, {}, &notice)) << error.toStdString();
    const QString second = QString(28, u'表') + QStringLiteral("（2）");
    const QString third = QString(28, u'表') + QStringLiteral("（3）");
    EXPECT_EQ(XlsxSheetNames(path), QStringList({QString(31, u'表'), second, third}));
    const QStringList expected[] = {{QStringLiteral("名称"), QStringLiteral("行0"), QStringLiteral("行1"), QStringLiteral("行2")},
                                    {QStringLiteral("名称"), QStringLiteral("行3"), QStringLiteral("行4"), QStringLiteral("行5")},
                                    {QStringLiteral("名称"), QStringLiteral("行6"), QStringLiteral("7")}};
    for (int sheet = 1; sheet <= 3; ++sheet) {
        SCOPED_TRACE(sheet);
        const QMap<QString, QString> cells = XlsxCells(path, sheet);
        QStringList column;
        for (int row = 1; cells.contains(QStringLiteral("A%1").arg(row)); ++row)
            column << cells.value(QStringLiteral("A%1").arg(row));
        EXPECT_EQ(column, expected[sheet - 1]);
    }
    EXPECT_EQ(notice, QStringLiteral("Excel的工作表最多容纳4行，其余的行接着写在工作表%1、%2中。").arg(second, third));

    // Exactly full: no further sheet and nothing to tell.
    Report full;
    fillRows(full, 3);
    ASSERT_TRUE(ReportOutput::exportXlsx(full, path, &error, {}, &notice)) << error.toStdString();
    EXPECT_EQ(XlsxSheetNames(path), QStringList({QStringLiteral("报表")}));
    EXPECT_TRUE(notice.isEmpty());
}

// More columns than a sheet holds: refused before anything is written.
TEST(ReportOutputTest, MoreColumnsThanASheetHoldsAreRefusedWithTheReason)
{
    QTemporaryDir dir;
    Report report;
    fillRows(report, 1);
    report.design().detail.columns.resize(16385, report.design().detail.columns.front());
    const QString path = dir.filePath(QStringLiteral("x.xlsx"));
    QString error;
    EXPECT_FALSE(ReportOutput::exportXlsx(report, path, &error));
    EXPECT_EQ(error, QStringLiteral("报表有16385列，Excel的工作表最多容纳16384列，无法导出。"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A write the workbook refuses fails the export with its reason, and the
// old file stays.
TEST(ReportOutputTest, AWorkbookThatCannotBeWrittenFailsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    Report report;
    fillRows(report, 10);
    const QString path = dir.filePath(QStringLiteral("x.xlsx"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The file being written becomes a folder, which nobody can write over.
    const auto block = [&dir](int, int) {
        for (const QString& name : QDir(dir.path()).entryList({QStringLiteral(".x.xlsx.*")}, QDir::Files | QDir::Hidden)) {
            QFile::remove(dir.filePath(name));
            QDir(dir.path()).mkdir(name);
        }
        return true;
    };
    QString error;
    EXPECT_FALSE(ReportOutput::exportXlsx(report, path, &error, block));
    EXPECT_TRUE(error.startsWith(QStringLiteral("写入Excel文件失败:"))) << error.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

// A centred title longer than a cell holds is cut to it like any text, not
// dropped with its merge.
TEST(ReportOutputTest, ACentredTextLongerThanACellHoldsIsCutNotDropped)
{
    QTemporaryDir dir;
    Report report;
    fillRows(report, 1);
    ReportColumn second = report.design().detail.columns.front();
    report.design().detail.columns.push_back(second);
    ReportBox title;
    title.text = QString(40000, u'标');
    title.center = true;
    title.width = 8;
    title.height = 1;
    report.design().reportHeader.height = 1;
    report.design().reportHeader.boxes = {title};
    const QString path = dir.filePath(QStringLiteral("x.xlsx"));
    QString error;
    QString notice;
    ASSERT_TRUE(ReportOutput::exportXlsx(report, path, &error, {}, &notice)) << error.toStdString();
    EXPECT_EQ(XlsxCells(path).value(QStringLiteral("A1")), QString(32767, u'标'));
    EXPECT_EQ(notice, QStringLiteral("Excel的单元格最多容纳32767个字符，以下单元格只保留了前32767个字符：\r\nA1"));
}

// The sheet holds no more than 32,767 characters in a cell; a longer text
// keeps as many, its row keeps every cell, and the notice names the cell.
TEST(ReportOutputTest, TextsLongerThanACellHoldsAreCutToItAndTheCellsNamed)
{
    const QString remark = QString(40000, u'备') + QStringLiteral("结尾");
    const QString astral = QString(32766, u'x') + QString::fromUcs4(U"\U0002A6A5\U0002A6A5");
    const WorkbookColumn sheet({QStringLiteral("短"), remark, astral, QStringLiteral("12")});
    ASSERT_TRUE(sheet.ok);
    EXPECT_EQ(sheet.cell(1), QStringLiteral("短"));
    EXPECT_EQ(sheet.cell(2), remark.left(32767));
    EXPECT_EQ(sheet.cell(3), astral.left(32768)) << "a character of two UTF-16 units stays whole";
    EXPECT_EQ(sheet.cell(4), QStringLiteral("12"));
    EXPECT_EQ(sheet.notice,
              QStringLiteral("Excel的单元格最多容纳32767个字符，以下单元格只保留了前32767个字符：\r\nA3（值）、A4（值）"));

    const WorkbookColumn whole({QString(32767, u'备')});
    EXPECT_EQ(whole.cell(1).size(), 32767);
    EXPECT_TRUE(whole.notice.isEmpty());
}

TEST(ReportOutputTest, AModelessPreviewReturnsAtOnceAndStaysOpenBesideItsWindow)
{
    Report report;
    fillRows(report, 3);
    QString error;
    ASSERT_TRUE(ReportOutput::preview(report, nullptr, &error, ReportOutput::PreviewMode::Modeless))
        << error.toStdString();
    QPointer<QPrintPreviewDialog> dialog;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QPrintPreviewDialog*>(w))
            dialog = d;
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog) << "a closed preview goes";
}

TEST(ReportOutputTest, CancelledExportsKeepTheOldFileAndLeaveNothingBehind)
{
    QTemporaryDir dir;
    Report report;
    fillRows(report, 3000);
    const auto cancel = [](int done, int) { return done < 1000; };
    for (const QString& name : {QStringLiteral("表.xlsx"), QStringLiteral("表.pdf")}) {
        const QString path = dir.filePath(name);
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QString error;
        const bool ok = name.endsWith(QStringLiteral("xlsx")) ? ReportOutput::exportXlsx(report, path, &error, cancel)
                                                               : ReportOutput::exportPdf(report, path, &error, cancel);
        EXPECT_FALSE(ok) << name.toStdString();
        EXPECT_EQ(error, QStringLiteral("操作已取消"));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old"));
        old.close();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(ReportOutputTest, PrintingGoesThroughThePrinter)
{
    QTemporaryDir dir;
    Report report;
    fillRows(report, 2);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    QString error;
    ASSERT_TRUE(ReportOutput::print(report, printer, &error)) << error.toStdString();
    const QString text = PdfText(dir.filePath(QStringLiteral("printed.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("行0")) && text.contains(QStringLiteral("行1"))) << text.toStdString();
}

TEST(ReportOutputTest, PreviewRunsTheReportBeforeShowingIt)
{
    Report report;
    fillRows(report, 5);
    int shown = -1;
    const auto previous = ReportOutput::setPreviewHandler([&](Report& r, QWidget*) { shown = r.records().recordCount(); });
    EXPECT_TRUE(ReportOutput::preview(report));
    ReportOutput::setPreviewHandler(previous);
    EXPECT_EQ(shown, 5);
}

// Without the print-support plug-in the preview and a real printer say so
// plainly, before the report runs; a PDF printer and the exports still work.
TEST(ReportOutputTest, WithoutPrintSupportPreviewAndPrinterSayPrintingIsUnavailable)
{
    QTemporaryDir dir;
    Report report;
    fillRows(report, 2);
    const WithoutPrintSupport noPrinting;
    EXPECT_FALSE(ReportOutput::printingAvailable());

    bool shown = false;
    const auto previous = ReportOutput::setPreviewHandler([&](Report&, QWidget*) { shown = true; });
    QString error;
    EXPECT_FALSE(ReportOutput::preview(report, nullptr, &error));
    ReportOutput::setPreviewHandler(previous);
    EXPECT_FALSE(shown);
    EXPECT_EQ(error, ReportOutput::kPrintingUnavailable);
    EXPECT_TRUE(error.startsWith(QStringLiteral("打印功能不可用")));

    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    EXPECT_TRUE(ReportOutput::print(report, pdf, &error)) << error.toStdString();
    EXPECT_TRUE(ReportOutput::exportXlsx(report, dir.filePath(QStringLiteral("list.xlsx")), &error))
        << error.toStdString();
}

TEST(ReportOutputTest, SafeFileNames)
{
    struct Case {
        const char* title;
        const char* expected;
    } cases[] = {
        {"来往明细表", "来往明细表"},
        {"收　货　单", "收　货　单"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
        {"  .. ", "报表"},
        {"", "报表"},
        {"报表\n1", "报表_1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportOutput::SafeFileName(QString::fromUtf8(c.title)), QString::fromUtf8(c.expected)) << c.title;
}
