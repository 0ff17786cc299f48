#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDateEdit>
#include <QFile>
#include <QDir>
#include <QPdfWriter>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    QStringList numbersAsText;
    QStringList wrongFormats;
    int records = 0;
};

PrintedReport check(Report& report, const QString& folder)
{
    PrintedReport out;
    out.title = report.title();
    out.records = report.records().recordCount();
    // A PDF writer of the resolution and page the export uses; it measures
    // texts with the fonts the PDF is drawn with.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setResolution(600);
    writer.setPageLayout(ReportPageLayout(report.design()));
    const ReportLayout layout = ReportLayout::build(report, &writer);
    out.cuts = CutReportTexts(layout, &writer);

    const QString path = QDir(folder).filePath(QStringLiteral("%1.xlsx").arg(qHash(report.title())));
    QString error;
    if (!ReportOutput::exportXlsx(report, path, &error)) {
        out.numbersAsText << QStringLiteral("no workbook: ") + error;
        return out;
    }
    const QMap<QString, QString> cells = XlsxCells(path);
    const QStringList numbers = XlsxNumberCells(path);
    const QMap<QString, QString> formats = XlsxNumberFormats(path);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        if (!numbers.contains(it.key()) && readsAsANumber(it.value()))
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

// Every template the program ships, printed from the window that prints it
// with the demo company's data: no text is cut in its cells, as the PDF
// draws them, and its workbook holds every number as a number cell in its
// column's format.
TEST(ReportTemplates, EveryShippedTemplateShowsItsValuesWholeAndExportsNumbersAsNumbers)
{
    DemoProgram program(QStringLiteral(SK_PROGRAM_BIN));
    ASSERT_TRUE(program.ok()) << program.error().toStdString();
    const std::map<QString, QStringList> templates = shippedTemplates();
    ASSERT_GE(templates.size(), 10u);
    QTemporaryDir folder;
    std::map<QString, PrintedReport> printed;  // by template file
    QString opener;
    const ReportOutput::PreviewHandler previous = ReportOutput::setPreviewHandler([&](Report& report, QWidget*) {
        const QStringList parts = partsOf(report.design());
        for (const auto& [file, shipped] : templates) {
            // The print of the most records stands for the template.
            if (shipped == parts && (!printed.count(file) || printed[file].records < report.records().recordCount())) {
                printed[file] = check(report, folder.path());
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
        EXPECT_TRUE(p.numbersAsText.isEmpty()) << p.numbersAsText.join(u'\n').toStdString();
        EXPECT_TRUE(p.wrongFormats.isEmpty()) << p.wrongFormats.join(u'\n').toStdString();
    }
}
