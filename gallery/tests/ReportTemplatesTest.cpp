#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <optional>

#include "assets/AssetDisposalWindow.h"
#include "assets/AssetLoanWindow.h"
#include "core/GridOptions.h"
#include "core/Globals.h"
#include "core/ModuleLoader.h"
#include "movements/GoodsMovements.h"
#include "platform/db/Recordset.h"
#include "platform/text/Decimal4.h"
#include "core/SharedWindowNames.h"
#include "core/WindowRegistry.h"
#include "gallery/DemoProgram.h"
#include "gallery/WindowTour.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/Report.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportTemplate.h"
#include "platform/testing/DocumentText.h"
#include "platform/testing/ReportCuts.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowLoader.h"
#include "testsupport/ProgramTest.h"

namespace {

void settle()
{
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// What makes a template itself: its grid's columns and its boxes. Windows
// change a template's settings before they print it, not its parts.
QStringList partsOf(const ReportTemplate& t)
{
    QStringList parts;
    for (const ReportColumn& c : t.detail.columns)
        parts << QStringLiteral("列:") + c.name;
    for (const ReportBand* band : {&t.pageHeader, &t.reportHeader, &t.detail.band, &t.reportFooter, &t.pageFooter})
        for (const ReportBox& b : band->boxes)
            parts << QStringLiteral("框:%1=%2").arg(b.name, b.text);
    return parts;
}

// The templates the program ships, by file name.
std::map<QString, QStringList> shippedTemplates()
{
    std::map<QString, QStringList> templates;
    const QDir folder(QStringLiteral(SK_PROGRAM_BIN "/Reports"));
    for (const QString& file : folder.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        const std::optional<ReportTemplate> t = ReportTemplate::loadFromFile(folder.filePath(file));
        EXPECT_TRUE(t) << file.toStdString();
        if (t)
            templates[file] = partsOf(*t);
    }
    return templates;
}

// A text a sheet should hold as a number: a plain decimal of no more
// digits than a sheet keeps, no leading zero.
bool readsAsANumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    if (!number.match(text).hasMatch())
        return false;
    QString digits = text;
    digits.remove(u'-').remove(u'.');
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    return digits.size() <= 15 && !(text.startsWith(u'-') && digits.isEmpty());
}

// Checks of one printed report: its page layout as a PDF is drawn, and its workbook.
struct PrintedReport {
    QString title;
    QStringList cuts;
    QStringList unreadable;
    QStringList offThePage;
    int marked = 0;
    int pages = 0;
    QStringList numbersAsText;
    QStringList wrongFormats;
    int records = 0;
};

PrintedReport check(Report& report, const QString& folder, bool workbook)
{
    PrintedReport out;
    out.title = report.title();
    out.records = report.records().recordCount();
    // Measured with the fonts the PDF is drawn with.
    const PdfLaidOutReport laid = LayOutAsThePdfExport(report);
    const ReportLayout& layout = laid.layout;
    out.cuts = laid.cuts;
    out.unreadable = laid.unreadable;
    out.offThePage = laid.offThePage;
    out.pages = layout.pageCount();
    for (int page = 0; page < layout.pageCount(); ++page)
        for (const ReportPageItem& item : layout.items(page))
            out.marked += item.cut ? 1 : 0;
    if (!workbook)
        return out;

    const QString path = QDir(folder).filePath(QStringLiteral("%1.xlsx").arg(qHash(report.title())));
    QString error;
    if (!ReportOutput::exportXlsx(report, path, &error)) {
        out.numbersAsText << QStringLiteral("no workbook: ") + error;
        return out;
    }
    const QMap<QString, QString> cells = XlsxCells(path);
    const QStringList numbers = XlsxNumberCells(path);
    const QMap<QString, QString> formats = XlsxNumberFormats(path);
    // The columns of codes (物品编号, 单号, 发票号), which hold texts only.
    QString codeColumns;
    int codeColumn = 0;
    for (const ReportColumn& c : report.design().detail.columns) {
        if (!c.visible)
            continue;
        const QChar letter(u'A' + codeColumn++);
        for (const QString& name : {c.name, c.title}) {
            if (name.endsWith(u'号') || name.endsWith(u'码') || name.contains(QStringLiteral("编号")))
                codeColumns += letter;
        }
    }
    const auto inCodeColumn = [&](const QString& ref) { return ref.at(1).isDigit() && codeColumns.contains(ref.at(0)); };
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        if (inCodeColumn(it.key()) && numbers.contains(it.key()))
            out.numbersAsText << it.key() + QStringLiteral(" \"") + it.value() + QStringLiteral("\" is a code held as a number");
        else if (!inCodeColumn(it.key()) && !numbers.contains(it.key()) && readsAsANumber(it.value()))
            out.numbersAsText << it.key() + QStringLiteral(" \"") + it.value() + u'"';
    }
    // A column with a number format gives it to each of its numbers.
    int column = 0;
    for (const ReportColumn& c : report.design().detail.columns) {
        if (!c.visible)
            continue;
        const QString letter = QString(QChar(u'A' + column++));
        if (c.contentCell.format.isEmpty() || !c.contentCell.format.contains(u'0'))
            continue;
        for (const QString& ref : numbers) {
            if (ref.startsWith(letter) && ref.at(1).isDigit() && formats.value(ref) != c.contentCell.format)
                out.wrongFormats << QStringLiteral("%1 is %2, not %3").arg(ref, formats.value(ref), c.contentCell.format);
        }
    }
    return out;
}

} // namespace

namespace {

// The demo company made extreme but ordinary: every goods name 60
// characters long, 16-digit batch codes (in the lines' 摘要 too), prices and
// amounts of 1e10, one goods item's 规格 and the assets' remarks longer than
// a page.
void makeDataExtreme()
{
    QStringList codes;
    {
        Recordset rs(&gConnection);
        ASSERT_TRUE(rs.open(QStringLiteral("SELECT 编号 FROM 商品信息 ORDER BY 编号")));
        for (; !rs.eof(); rs.moveNext())
            codes << rs.text(0);
    }
    for (int i = 0; i < codes.size(); ++i) {
        QString name = QStringLiteral("超长名称物品%1号").arg(i + 1);
        name += QString(60 - name.size(), QChar(0x9F99));  // 龙
        ASSERT_TRUE(gConnection.execute(QStringLiteral("UPDATE 商品信息 SET 名称 = ?, 规格 = ? WHERE 编号 = ?"),
                                        {name, QStringLiteral("规格型号加长说明") + QString(12, QChar(0x578B)), codes.at(i)}))
            << gConnection.errorText().toStdString();
    }
    const QVariant huge = Decimal4::parseStrict(QStringLiteral("10000000000"))->toDb();
    const QString code16 = QStringLiteral("0012345678901234");
    ASSERT_TRUE(gConnection.execute(QStringLiteral("UPDATE 库房明细 SET 发票号 = ?, 单价 = ?, 摘要 = ?"), {code16, huge, code16}));
    ASSERT_TRUE(gConnection.execute(QStringLiteral("UPDATE 库存信息 SET 发票号 = ?, 单价 = ?"), {code16, huge}));
    ASSERT_TRUE(gConnection.execute(QStringLiteral("UPDATE 固定资产 SET 资产单价 = ?, 资产总价 = ?, 备注 = ?"),
                                    {huge, huge, QString(40000, QChar(0x5907))}));
    ASSERT_FALSE(codes.isEmpty());
    ASSERT_TRUE(gConnection.execute(QStringLiteral("UPDATE 商品信息 SET 规格 = ? WHERE 编号 = ?"),
                                    {QString(1500, QChar(0x578B)), codes.front()}));
}

// Prints every template the program ships from the windows that print it,
// each checked as `check` does; the print of the most records stands for
// its template.
// Reports made by the program itself (grid lists, the stocktaking prints)
// go to `others` by their title.
void printEveryTemplate(DemoProgram& program, const std::map<QString, QStringList>& templates,
                        std::map<QString, PrintedReport>& printed, bool workbook,
                        std::map<QString, PrintedReport>* others = nullptr)
{
    QTemporaryDir folder;
    QString opener;
    const ReportOutput::PreviewHandler previous = ReportOutput::setPreviewHandler([&](Report& report, QWidget*) {
        const QStringList parts = partsOf(report.design());
        const bool shippedOne = std::any_of(templates.begin(), templates.end(),
                                            [&](const auto& t) { return t.second == parts; });
        if (!shippedOne && others) {
            const QString key = report.title() + QStringLiteral(" (") + opener + u')';
            if (!others->count(key) || (*others)[key].records < report.records().recordCount())
                (*others)[key] = check(report, folder.path(), false);
        }
        for (const auto& [file, shipped] : templates) {
            // The print of the most records stands for the template.
            if (shipped == parts && (!printed.count(file) || printed[file].records < report.records().recordCount())) {
                printed[file] = check(report, folder.path(), workbook);
                printed[file].title += QStringLiteral(" (") + opener + u')';
            }
        }
    });

    // Each window's lists are queried first, from three months back, then
    // each of its print buttons is pressed, and so in the windows these open.
    std::function<void(QWidget&, int)> press = [&](QWidget& window, int depth) {
        QPointer<QWidget> guard(&window);
        for (QDateEdit* date : window.findChildren<QDateEdit*>()) {
            if (date->objectName().contains(QStringLiteral("开始")) || date->objectName().contains(QStringLiteral("起始")))
                date->setDate(QDate::currentDate().addMonths(-3));
        }
        for (const char* caption : {"查询", "打印"}) {
            if (!guard)
                return;
            // Guarded before any is pressed: a press may close the window.
            QList<QPointer<QAbstractButton>> buttons;
            for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
                buttons << button;
            for (const QPointer<QAbstractButton>& button : buttons) {
                if (!guard)
                    return;
                if (!button || !button->isVisible() || !button->isEnabled()
                    || !button->text().contains(QString::fromUtf8(caption)))
                    continue;
                const QList<QWidget*> before = QApplication::topLevelWidgets();
                button->click();
                settle();
                if (depth > 1)
                    continue;
                for (QWidget* opened : QApplication::topLevelWidgets())
                    if (!before.contains(opened) && opened->isVisible())
                        press(*opened, depth + 1);
            }
        }
    };
    TourRegisteredWindows(program, [&](const QString& name, QWidget& window) {
        opener = name;
        press(window, 0);
    });

    // The asset windows print the asset chosen in the register's list: the
    // one of the longest name.
    const WindowLoader::ModalHandler modal = WindowLoader::setModalHandler([&](Window& window) { press(window, 1); });
    ASSERT_TRUE(program.logInAs(QStringLiteral("管理员"), false));
    OpenWindow(QString::fromUtf8(kAssetMainWindowName));
    settle();
    ASSERT_TRUE(gAssetListGrid);
    int longest = 1;
    for (int row = 1; row < gAssetListGrid->Rows(); ++row)
        if (gAssetListGrid->TextMatrix(row, 2).size() > gAssetListGrid->TextMatrix(longest, 2).size())
            longest = row;
    gAssetListGrid->setRow(longest);
    for (const char* command : {"打印全部资产档案卡(大)", "打印全部资产档案卡(小)", kOpenAssetLoan, kOpenAssetDisposal}) {
        opener = QString::fromUtf8(command);
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        OpenWindow(opener);
        settle();
        for (QWidget* opened : QApplication::topLevelWidgets())
            if (!before.contains(opened) && opened->isVisible())
                press(*opened, 1);
    }
    CloseProgramWindows();

    // The summaries are program modules of their own.
    ASSERT_TRUE(program.logInAs(QStringLiteral("管理员"), true));
    for (const char* module : {"salessummary", "supplysummary"}) {
        opener = QString::fromUtf8(module);
        const QString built = QStringLiteral(SK_PROGRAM_BIN "/%1.so").arg(opener);
        QFile::remove(ModulePath(opener));
        ASSERT_TRUE(QFile::copy(built, ModulePath(opener))) << built.toStdString();
        LoadModule(ModulePath(opener));
        settle();
    }
    // A goods item's movements: the one that moved most.
    {
        Recordset rs(&gConnection);
        ASSERT_TRUE(rs.open(QStringLiteral("SELECT 商品编号 FROM 库房明细 GROUP BY 商品编号 ORDER BY COUNT(*) DESC, 商品编号")));
        ASSERT_FALSE(rs.eof());
        opener = QStringLiteral("GoodsMovementQueryDialog");
        OpenGoodsMovementQuery(rs.text(0));
        settle();
    }
    WindowLoader::setModalHandler(modal);
    CloseProgramWindows();
    ReportOutput::setPreviewHandler(previous);
}

} // namespace

// Every template the program ships, printed from the window that prints it
// with the demo company's data: no text is cut in its cells, as the PDF
// draws them, none broken inside a number, under the readable size or drawn
// over another, and its workbook holds every number as a number cell in its
// column's format and every code as a text.
TEST(ReportTemplates, EveryShippedTemplateShowsItsValuesWholeAndExportsNumbersAsNumbers)
{
    DemoProgram program(QStringLiteral(SK_PROGRAM_BIN));
    ASSERT_TRUE(program.ok()) << program.error().toStdString();
    const std::map<QString, QStringList> templates = shippedTemplates();
    ASSERT_GE(templates.size(), 10u);
    std::map<QString, PrintedReport> printed;  // by template file
    printEveryTemplate(program, templates, printed, true);
    for (const auto& [file, parts] : templates) {
        SCOPED_TRACE(file.toStdString());
        const auto found = printed.find(file);
        if (found == printed.end()) {
            ADD_FAILURE() << "no window printed it";
            continue;
        }
        const PrintedReport& p = found->second;
        std::cout << file.toStdString() << ": " << p.title.toStdString() << " records " << p.records << "\n";
        EXPECT_GT(p.records, 0) << "printed without the demo company's data";
        EXPECT_TRUE(p.cuts.isEmpty()) << p.cuts.join(u'\n').toStdString();
        EXPECT_TRUE(p.unreadable.isEmpty()) << p.unreadable.join(u'\n').toStdString();
        EXPECT_TRUE(p.offThePage.isEmpty()) << p.offThePage.join(u'\n').toStdString();
        EXPECT_EQ(p.marked, 0) << "texts cut with a mark";
        EXPECT_TRUE(p.numbersAsText.isEmpty()) << p.numbersAsText.join(u'\n').toStdString();
        EXPECT_TRUE(p.wrongFormats.isEmpty()) << p.wrongFormats.join(u'\n').toStdString();
    }
}

// The same with extreme data: long names, 16-digit codes, amounts of 1e10,
// texts longer than a page. What a fixed box cannot hold is cut with its
// mark, and counted; nothing else is cut, broken or squeezed.
TEST(ReportTemplates, EveryShippedTemplatePrintsExtremeDataWholeAndReadable)
{
    DemoProgram program(QStringLiteral(SK_PROGRAM_BIN));
    ASSERT_TRUE(program.ok()) << program.error().toStdString();
    makeDataExtreme();
    const std::map<QString, QStringList> templates = shippedTemplates();
    std::map<QString, PrintedReport> printed;
    std::map<QString, PrintedReport> others;
    printEveryTemplate(program, templates, printed, false, &others);
    EXPECT_GE(others.size(), 5u) << "the program's own lists were not printed";
    // The approval windows print their document's lines as a list: the
    // 领货单 of the longest names and 16-digit batch codes among them.
    const auto approval = std::find_if(others.begin(), others.end(), [](const auto& o) {
        return o.first.startsWith(QStringLiteral("领货单 (单据类型13 ")) && o.second.records > 0;
    });
    EXPECT_NE(approval, others.end()) << "the 领货单 approval window printed nothing";
    for (const auto& [title, p] : others) {
        SCOPED_TRACE(title.toStdString());
        std::cout << title.toStdString() << ": records " << p.records << " pages " << p.pages << "\n";
        EXPECT_TRUE(p.cuts.isEmpty()) << p.cuts.join(u'\n').toStdString();
        EXPECT_TRUE(p.unreadable.isEmpty()) << p.unreadable.join(u'\n').toStdString();
        EXPECT_TRUE(p.offThePage.isEmpty()) << p.offThePage.join(u'\n').toStdString();
        EXPECT_EQ(p.marked, 0) << "a list cut a text";
    }
    for (const auto& [file, parts] : templates) {
        SCOPED_TRACE(file.toStdString());
        const auto found = printed.find(file);
        if (found == printed.end()) {
            ADD_FAILURE() << "no window printed it";
            continue;
        }
        const PrintedReport& p = found->second;
        std::cout << file.toStdString() << ": " << p.title.toStdString() << " records " << p.records << " pages "
                  << p.pages << " cut with a mark " << p.marked << "\n";
        EXPECT_TRUE(p.cuts.isEmpty()) << p.cuts.join(u'\n').toStdString();
        EXPECT_TRUE(p.unreadable.isEmpty()) << p.unreadable.join(u'\n').toStdString();
        EXPECT_TRUE(p.offThePage.isEmpty()) << p.offThePage.join(u'\n').toStdString();
    }
}
