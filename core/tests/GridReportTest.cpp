/*
 * Tests the printing and exporting of grids, both with the layout built from the grid and with a
 * document template. The fixture fills a small grid and replaces the preview and open-file
 * handlers, so no window or other program is needed: a preview leaves its records, and on request
 * a PDF, while an export leaves the path it would open. The tests then read the PDF words or
 * workbook cells back. The handlers and the globals gCurrentUser and gReportObject are shared by
 * the process, so TearDown puts them back.
 */
#include "core/GridReport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <optional>

#include "core/Globals.h"
#include "core/ReportFiles.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/ExportOptions.h"
#include "platform/report/Report.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportOutput.h"
#include "platform/testing/DocumentText.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "platform/testing/TempProgramFolder.h"

namespace {

// A document's line grid as the windows show it: the goods code column is
// hidden, as the issue review windows do.
class GridReportTest : public ::testing::Test {
protected:
    // Sets up the user, the grid and the handlers in place of the real ones. The items are
    // tab-separated in the order of the format string's captions.
    void SetUp() override
    {
        gCurrentUser.用户.名称 = QStringLiteral("张三");
        grid.setFormatString(QStringLiteral("行号|编号|名称|数量|金额"));
        grid.AddItem(QStringLiteral("1\tG001\t螺丝刀\t3\t37.5"));
        grid.AddItem(QStringLiteral("2\tG002\t活动扳手\t4\t120"));
        grid.AddItem(QStringLiteral("3\tG003\t尖嘴钳\t9\t72"));
        grid.AddItem(QStringLiteral("4\tG004\t卷尺\t1\t15"));
        // Columns count from 0, so this hides 编号. Four of five columns remain, which is why
        // records have four fields and workbooks end at column D.
        grid.setColHidden(1, true);
        grid.setColWidth(2, 1500);  // 100 pixels
        // Stands in for the preview window. It copies each record into a "|"-joined string, which
        // the tests can compare after the report itself has changed or gone.
        previous = ReportOutput::setPreviewHandler([this](Report& r, QWidget*) {
            ++previews;
            // Emptied at each preview, so a test with several outputs sees the rows of the latest
            // one only.
            records.clear();
            for (int i = 0; i < r.records().recordCount(); ++i) {
                QStringList row;
                for (int f = 0; f < r.records().fieldCount(); ++f)
                    row << r.records().value(i, f).toString();
                records << row.join(u'|');
            }
            if (!pdf.isEmpty()) {
                // A failed ASSERT leaves only this lambda; the test goes on, but is marked as
                // failed.
                ASSERT_TRUE(ReportOutput::exportPdf(r, pdf));
            }
        });
        previousOpen = ReportOutput::setOpenFileHandler([this](const QString& path) { opened << path; });
    }

    // Puts the earlier handlers back before the fixture goes, because the installed ones hold its
    // `this` pointer.
    void TearDown() override
    {
        ReportOutput::setPreviewHandler(previous);
        ReportOutput::setOpenFileHandler(previousOpen);
        gCurrentUser = {};
        // The output functions leave their report here, where some tests inspect it; the next test
        // must not find it.
        gReportObject.reset();
    }

    // Selects grid rows, counted with the titles as row 0. The view's model has no title row, so
    // grid row 2 is model row 1. The rows are added one by one in the order given, which the test
    // of the picking order relies on.
    void selectRows(std::initializer_list<int> rows)
    {
        grid.setSelectionMode(FlexGrid::SelectionListBox);
        QItemSelectionModel* sm = grid.view()->selectionModel();
        sm->clearSelection();
        for (int row : rows)
            sm->select(grid.view()->model()->index(row - 1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    TempProgramFolder folder;
    FlexGrid grid;
    ScriptedMessageBoxes boxes;
    ReportOutput::PreviewHandler previous;
    ReportOutput::OpenFileHandler previousOpen;
    int previews = 0;
    QStringList records;
    QStringList opened;
    // Empty means that no PDF is made. A test that wants one sets the path before the output call,
    // as the preview handler reads it during that call.
    QString pdf;
};

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

TEST_F(GridReportTest, PreviewedGridPrintsToPdfWithTitleMakerDateAndCells)
{
    // Has to be set before the output, or the preview would write no file.
    pdf = folder.file(QStringLiteral("明细.pdf"));
    OutputGridReport(&grid, QStringLiteral("来往明细表"), QStringLiteral("2024-01-01 至 2024-01-31"));
    ASSERT_EQ(previews, 1);
    const QString text = PdfText(pdf);
    for (const QString& expected : {QStringLiteral("来往明细表"), QStringLiteral("制表人:张三"),
                                    QStringLiteral("2024-01-01 至 2024-01-31"), QStringLiteral("制作日期:") + today(),
                                    QStringLiteral("活动扳手"), QStringLiteral("尖嘴钳"), QStringLiteral("名称")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("G002"))) << "the hidden column is not printed";
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(GridReportTest, ExportWritesTheTitledWorkbookIntoTheProgramFolderAndOpensIt)
{
    // The last argument, false, exports a workbook where true would preview; the 0 before it takes
    // all rows.
    OutputGridReport(&grid, QStringLiteral("来往明细表"), QString(), 0, false);
    const QString path = QDir(folder.path()).filePath(QStringLiteral("来往明细表.xlsx"));
    ASSERT_EQ(opened, QStringList{path});
    const QMap<QString, QString> cells = XlsxCells(path);
    // The title is in row 1, maker and date in row 2, the captions in row 3 and the lines from row
    // 4 on. B5 is therefore the name in the second line, and D7 the amount in the fourth.
    EXPECT_EQ(cells.value(QStringLiteral("A1")), QStringLiteral("来往明细表"));
    EXPECT_EQ(cells.value(QStringLiteral("A2")), QStringLiteral("制表人:张三"));
    EXPECT_EQ(cells.value(QStringLiteral("D2")), QStringLiteral("制作日期:") + today());
    EXPECT_EQ(cells.value(QStringLiteral("B3")), QStringLiteral("名称"));
    EXPECT_EQ(cells.value(QStringLiteral("B5")), QStringLiteral("活动扳手"));
    EXPECT_EQ(cells.value(QStringLiteral("D7")), QStringLiteral("15"));
    // Searches the whole sheet, so the hidden code column may not turn up in any cell.
    EXPECT_FALSE(cells.values().contains(QStringLiteral("G001")));
    EXPECT_EQ(previews, 0);
}

TEST_F(GridReportTest, ExportOffersItsOptionsFirstAndFollowsTheChoice)
{
    QStringList offered;
    // What the replaced options dialog returns. Without a value it means the user cancelled, which
    // is the first case below.
    std::optional<ExportOptions::Choice> answer;
    const ExportOptions::Handler previousOptions = ExportOptions::setHandler([&](const ExportOptions::Choice& o) {
        // Records the proposed path, with " open" added when opening afterwards is preselected, so
        // one string checks both.
        offered << o.path + (o.openWhenDone ? QStringLiteral(" open") : QString());
        return answer;
    });
    const QString programFolderFile = QDir(folder.path()).filePath(QStringLiteral("来往明细表.xlsx"));

    // Cancelled: nothing written, nothing said.
    OutputGridReport(&grid, QStringLiteral("来往明细表"), QString(), 0, false);
    // The list has exactly one entry, so the options were offered once, before anything was
    // written.
    EXPECT_EQ(offered, QStringList{programFolderFile + QStringLiteral(" open")});
    EXPECT_FALSE(QFile::exists(programFolderFile));
    EXPECT_TRUE(boxes.texts().empty());

    // Another file, not opened afterwards.
    const QString elsewhere = folder.file(QStringLiteral("导出/明细.xlsx"));
    // The folder is made here, so the export only has to write into an existing one.
    QDir().mkpath(QFileInfo(elsewhere).path());
    answer = ExportOptions::Choice{elsewhere, false};
    OutputGridReport(&grid, QStringLiteral("来往明细表"), QString(), 0, false);
    EXPECT_EQ(XlsxCells(elsewhere).value(QStringLiteral("B5")), QStringLiteral("活动扳手"));
    EXPECT_FALSE(QFile::exists(programFolderFile));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(boxes.texts().empty());
    // TearDown does not know of this handler, and the lambda refers to locals of this test, so it
    // is put back here.
    ExportOptions::setHandler(previousOptions);
}

TEST_F(GridReportTest, WithoutAProgramForWorkbooksABoxSaysWhereTheExportIs)
{
    // The offscreen desktop, like a bare X session, has nothing to open files with.
    ReportOutput::setOpenFileHandler({});
    OutputGridReport(&grid, QStringLiteral("来往明细表"), QString(), 0, false);
    const QString path = QDir(folder.path()).filePath(QStringLiteral("来往明细表.xlsx"));
    EXPECT_TRUE(QFile::exists(path));
    // One box only: it both names the file and says that nothing could open it.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().front(),
              QStringLiteral("文件已保存到:") + QDir::toNativeSeparators(path) + QStringLiteral("\r\n没有可以打开它的程序。"));
}

// An asset remark of 40,002 characters: the sheet keeps what a cell holds,
// and the user hears which cell was cut once the workbook is written.
TEST_F(GridReportTest, ACellCutToWhatTheSheetHoldsIsToldAfterTheExport)
{
    // Grid row 2, column 2 is the name 活动扳手, which is exported to B5. Of its 40002 characters
    // 32767 fit, so 7235 are cut.
    grid.setTextMatrix(2, 2, QString(40002, u'备'));
    size_t toldWhenOpened = 0;
    ReportOutput::setOpenFileHandler([&](const QString& path) {
        // The number of boxes is taken at the moment of opening; after the call, box and opening
        // are both done and their order could no longer be told.
        toldWhenOpened = boxes.shown().size();
        opened << path;
    });
    OutputGridReport(&grid, QStringLiteral("资产列表"), QString(), 0, false);
    const QString path = QDir(folder.path()).filePath(QStringLiteral("资产列表.xlsx"));
    ASSERT_EQ(opened, QStringList{path});
    const QMap<QString, QString> cells = XlsxCells(path);
    EXPECT_EQ(cells.value(QStringLiteral("B5")), QString(32767, u'备'));
    // The neighbouring cell still holds its own value, so the cut text did not disturb the rest of
    // the row.
    EXPECT_EQ(cells.value(QStringLiteral("C5")), QStringLiteral("4"));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().front(),
              QStringLiteral("Excel的单元格最多容纳32767个字符，以下单元格只保留了前32767个字符：\r\nB5（名称）"));
    EXPECT_EQ(toldWhenOpened, 1u) << "told before the workbook opens over the program";
}

TEST_F(GridReportTest, ExistingWorkbookIsReplacedWithoutAQuestion)
{
    const QString path = folder.file(QStringLiteral("来往明细表.xlsx"));
    QFile old(path);
    // The old content is no workbook at all, so reading A1 below succeeds only if the file was
    // replaced as a whole.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    OutputGridReport(&grid, QStringLiteral("来往明细表"), QString(), 0, false);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(XlsxCells(path).value(QStringLiteral("A1")), QStringLiteral("来往明细表"));
    EXPECT_EQ(opened, QStringList{path});
}

TEST_F(GridReportTest, TitleWithPathCharactersStaysInTheProgramFolder)
{
    OutputGridReport(&grid, QStringLiteral("../库存/汇总"), QString(), 0, false);
    ASSERT_EQ(opened.size(), 1);
    // Each slash becomes "_" and the leading dots are dropped, so the name can neither climb out
    // of the folder nor point into a subfolder.
    EXPECT_EQ(opened[0], QDir(folder.path()).filePath(QStringLiteral("_库存_汇总.xlsx")));
    EXPECT_TRUE(QFile::exists(opened[0]));
}

TEST_F(GridReportTest, SelectionModeCopiesOnlyTheSelectedRows)
{
    // Mode 1 prints the selected rows and mode 0 all of them, whatever is selected.
    struct Case {
        std::initializer_list<int> selected;
        int mode;
        QStringList expected;
    } cases[] = {
        {{2, 4}, 1, {QStringLiteral("2|活动扳手|4|120"), QStringLiteral("4|卷尺|1|15")}},
        // Printed in the order the user picked them, not in row order.
        {{4, 1, 3},
         1,
         {QStringLiteral("4|卷尺|1|15"), QStringLiteral("1|螺丝刀|3|37.5"), QStringLiteral("3|尖嘴钳|9|72")}},
        {{}, 1, {}},
        {{2}, 0, {QStringLiteral("1|螺丝刀|3|37.5"), QStringLiteral("2|活动扳手|4|120"), QStringLiteral("3|尖嘴钳|9|72"),
                   QStringLiteral("4|卷尺|1|15")}},
    };
    for (const Case& c : cases) {
        selectRows(c.selected);
        OutputGridReport(&grid, QStringLiteral("清单"), QString(), c.mode, true);
        // The empty selection comes after a case with three records. It passes only when the
        // preview runs again and gets no rows; a skipped preview would leave the three in place.
        EXPECT_EQ(records, c.expected) << "mode " << c.mode << ", " << c.selected.size() << " selected";
    }
}

TEST_F(GridReportTest, APeriodSubtitleStaysOnOneLineBetweenTitleAndColumnTitles)
{
    pdf = folder.file(QStringLiteral("汇总.pdf"));
    // The subtitle has spaces around "~", so the PDF yields it as three words, whose positions
    // show whether the line was broken.
    OutputGridReport(&grid, QStringLiteral("单据汇总"), QStringLiteral("单据日期:2026-12-01 ~ 2026-12-17"));
    ASSERT_EQ(previews, 1);
    std::optional<QRectF> title, columnTitle;
    std::vector<QRectF> subtitle;
    for (const PdfWord& w : PdfWords(pdf)) {
        // Sorts the words by what they are. The date of printing would also contain "2026-12-" in
        // that month, so words starting with 制作日期 are kept out of the subtitle.
        if (w.text == QStringLiteral("单据汇总"))
            title = w.box;
        else if (w.text == QStringLiteral("名称"))
            columnTitle = w.box;
        else if ((w.text.contains(QStringLiteral("2026-12-")) && !w.text.startsWith(QStringLiteral("制作日期")))
                 || w.text == QStringLiteral("~"))
            subtitle.push_back(w.box);
    }
    // Both are dereferenced in the loop below, so the test has to stop here when one was not
    // found.
    ASSERT_TRUE(title && columnTitle);
    ASSERT_EQ(subtitle.size(), 3u) << "单据日期:2026-12-01, ~, 2026-12-17";
    for (const QRectF& box : subtitle) {
        // The tops may differ by up to 1.0, which leaves room for rounding but not for a second
        // line of text.
        EXPECT_NEAR(box.top(), subtitle.front().top(), 1.0) << "one line";
        EXPECT_GE(box.top(), title->bottom());
        EXPECT_LE(box.bottom(), columnTitle->top());
    }
}

TEST_F(GridReportTest, LayoutFollowsTheGridAndLeavesAnEmptySubtitleEmpty)
{
    Report report;
    // Builds the report without any output, so the design can be checked directly.
    BuildGridReport(report, grid, QStringLiteral("清单"), QString());
    const ReportTemplate& t = report.design();
    // The box at index 2 is the subtitle. It stays in the layout when there is no text, so the box
    // after it keeps its index.
    ASSERT_EQ(t.reportHeader.boxes.size(), 4u);
    EXPECT_TRUE(t.reportHeader.boxes[2].center);
    EXPECT_TRUE(t.reportHeader.boxes[2].text.isEmpty());
    EXPECT_DOUBLE_EQ(t.reportHeader.boxes[3].left, 12.41);
    ASSERT_EQ(t.detail.columns.size(), 4u);  // 行号 名称 数量 金额
    EXPECT_EQ(t.detail.columns[1].title, QStringLiteral("名称"));
    // The expected width is in centimetres: 100 pixels at 96 to the inch are 100 * 2.54 / 96,
    // about 2.65.
    EXPECT_NEAR(t.detail.columns[1].width, 100 * 2.54 / 96, 1e-9);
    EXPECT_EQ(t.detail.columns[1].titleCell.backColor, 12632256);
    EXPECT_TRUE(t.detail.columns[1].contentCell.canGrow);
}

TEST_F(GridReportTest, ColumnsWithTheSameCaptionEachPrintTheirOwnCells)
{
    // Renames 金额, so that the last two visible columns share a caption.
    grid.setTextMatrix(0, 4, QStringLiteral("数量"));
    OutputGridReport(&grid, QStringLiteral("清单"));
    ASSERT_TRUE(gReportObject);
    const auto& columns = gReportObject->design().detail.columns;
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[2].title, QStringLiteral("数量"));
    EXPECT_EQ(columns[3].title, QStringLiteral("数量"));
    const ReportRecordset& r = gReportObject->records();
    // Values are fetched through each column's own field. If fields were matched by caption, both
    // columns would show the same cells, not 3 and 37.5.
    EXPECT_EQ(r.value(0, columns[2].field).toString(), QStringLiteral("3"));
    EXPECT_EQ(r.value(0, columns[3].field).toString(), QStringLiteral("37.5"));
}

namespace {

// Adds a template to the fixture. It is a copy in the temporary program folder, so a test may
// overwrite it without touching the file it came from.
class DocumentTemplateTest : public GridReportTest {
protected:
    void SetUp() override
    {
        GridReportTest::SetUp();
        // The receipt template as the program ships it.
        QDir().mkpath(folder.file(QStringLiteral("Reports")));
        // The windows ask for "cg.grf" and ReportTemplatePath maps that to cg.json, so the copy
        // lands exactly where the print call will look.
        ASSERT_TRUE(QFile::copy(QStringLiteral(SK_PROGRAM_BIN "/Reports/cg.json"), ReportTemplatePath(QStringLiteral("cg.grf"))));
    }
};

} // namespace

TEST_F(DocumentTemplateTest, ParametersAndAllGridRowsFillTheShippedReceiptTemplate)
{
    // One row is selected on purpose, since a document has to print all its lines regardless.
    selectRows({2});
    pdf = folder.file(QStringLiteral("收货单.pdf"));
    PrintDocumentTemplate(&grid, ReportTemplatePath(QStringLiteral("\\Reports\\cg.grf")), QStringLiteral("收　货　单"),
                          QStringLiteral("CG240506001"), QStringLiteral("2024-05-06"), QStringLiteral("华东五金"),
                          QStringLiteral("示例公司"));
    ASSERT_EQ(previews, 1);
    EXPECT_EQ(records.size(), 4) << "all rows, whatever is selected";
    const QString text = PdfText(pdf);
    // 244.50 is not in any grid cell. It is the total of the amounts, 37.5 + 120 + 72 + 15, so
    // finding it shows that the template summed the rows.
    for (const char* expected : {"单号:CG240506001", "日期:2024-05-06", "供应商:华东五金", "单位:示例公司", "螺丝刀", "卷尺",
                                 "244.50", "合计"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(DocumentTemplateTest, ParametersNotGivenKeepTheTemplateValues)
{
    Report shipped;
    ASSERT_TRUE(shipped.loadFromFile(ReportTemplatePath(QStringLiteral("cg.grf"))));
    // Gives two parameters values of their own in the saved template, so that a kept value can be
    // told from one blanked by the print call.
    shipped.setParameter(QStringLiteral("参数2"), QStringLiteral("模板单号"));
    shipped.setParameter(QStringLiteral("参数4"), QStringLiteral("模板单位"));
    ASSERT_TRUE(shipped.saveToFile(ReportTemplatePath(QStringLiteral("cg.grf"))));

    // 参数2 is left out explicitly and the last two by their defaults; both ways must keep what the
    // template holds.
    PrintDocumentTemplate(&grid, ReportTemplatePath(QStringLiteral("cg.grf")), QStringLiteral("收货"), std::nullopt,
                          QStringLiteral("2024-05-06"));
    ASSERT_TRUE(gReportObject);
    EXPECT_EQ(gReportObject->parameterText(QStringLiteral("参数1")), QStringLiteral("收货"));
    EXPECT_EQ(gReportObject->parameterText(QStringLiteral("参数2")), QStringLiteral("模板单号"));
    EXPECT_EQ(gReportObject->parameterText(QStringLiteral("参数3")), QStringLiteral("2024-05-06"));
    EXPECT_EQ(gReportObject->parameterText(QStringLiteral("参数4")), QStringLiteral("模板单位"));
    // Neither the call nor the changed template gave this one a value.
    EXPECT_EQ(gReportObject->parameterText(QStringLiteral("参数5")), QString());
}

TEST_F(DocumentTemplateTest, ExportIsNamedAfterTheFirstParameter)
{
    PrintDocumentTemplate(&grid, ReportTemplatePath(QStringLiteral("cg.grf")), QStringLiteral("收　货　单"), {}, {}, {}, {},
                          false);
    ASSERT_EQ(opened.size(), 1);
    // The full-width spaces of the title stay in the file name.
    EXPECT_EQ(opened[0], QDir(folder.path()).filePath(QStringLiteral("收　货　单.xlsx")));
    // The template has its own column layout: the first line's name is in column C here, and in
    // column B when the layout is built from the grid.
    EXPECT_EQ(XlsxCells(opened[0]).value(QStringLiteral("C4")), QStringLiteral("螺丝刀"));
}

TEST_F(DocumentTemplateTest, MissingTemplateIsReportedAndNothingIsShown)
{
    // SetUp copied only cg.json, so this template does not exist in the folder.
    PrintDocumentTemplate(&grid, ReportTemplatePath(QStringLiteral("XT.grf")), QStringLiteral("销售退货单"));
    EXPECT_EQ(previews, 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("无法打开报表模板:")));
    EXPECT_EQ(boxes.shown()[0].flags, MessageBoxService::Warning);
}

TEST(ReportFilesTest, TemplateNamesOfTheWindowsMapToTheReportsFolder)
{
    TempProgramFolder folder;
    const QString reports = QDir(folder.path()).filePath(QStringLiteral("Reports"));
    // A leading "\Reports\" in either spelling is replaced by the real folder, and ".grf" by
    // ".json". A bare name gets both added, so "Stock_I" becomes Reports/Stock_I.json.
    EXPECT_EQ(ReportTemplatePath(QStringLiteral("\\Reports\\XT.grf")), reports + QStringLiteral("/XT.json"));
    EXPECT_EQ(ReportTemplatePath(QStringLiteral("\\reports\\mx.grf")), reports + QStringLiteral("/mx.json"));
    EXPECT_EQ(ReportTemplatePath(QStringLiteral("借出凭证.grf")), reports + QStringLiteral("/借出凭证.json"));
    EXPECT_EQ(ReportTemplatePath(QStringLiteral("Stock_I")), reports + QStringLiteral("/Stock_I.json"));
}
