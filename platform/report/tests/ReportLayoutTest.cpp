/*
 * Lays out reports built in memory and checks the resulting pages: where texts land, which font
 * they get, and whether they wrap, shrink, run on or are cut. A test sets up the design, connects
 * a fetchRecord handler that fills the records, calls run(), and only then builds the layout. The
 * layout is measured for a paint device, so item rectangles are in that device's dots and expected
 * centimetres are converted with dpi / 2.54. Shared checks look for texts cut without a mark,
 * texts too small to read and boxes off the page. The division of a page's width among columns is
 * also tested alone, with plain numbers.
 */
#include "platform/report/ReportLayout.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QDir>

#include <cmath>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/report/Report.h"
#include "platform/report/ReportColumnPlan.h"
#include "platform/report/ReportTemplate.h"
#include "platform/testing/ReportCuts.h"

namespace {

// A list of numbered rows with a repeated header and a page footer.
void buildList(Report& report, int rows)
{
    // Changes the design in place and only connects the record source; the caller may still adjust
    // the columns and has to call run() itself.
    ReportTemplate& t = report.design();
    t.title = QStringLiteral("物品清单");
    ReportBox title;
    title.text = QStringLiteral("物品清单");
    title.center = true;
    title.width = 5;
    title.height = 1;
    // The flag after the height makes the band come back on each page; the page footer below needs
    // no such flag to do so.
    t.reportHeader = {1.2, true, {title}};
    ReportBox page;
    page.text = QStringLiteral("第{页码}页/共{总页数}页");
    page.width = 5;
    t.pageFooter = {0.8, false, {page}};
    for (const char* name : {"编号", "名称"}) {
        ReportColumn c;
        c.name = c.title = c.field = QString::fromUtf8(name);
        c.width = 4;
        t.detail.columns.push_back(c);
    }
    // The handler runs later, inside run(), so the row count is captured by value while the
    // report, which must still be alive then, is captured by reference. A test that brings its own
    // rows has to disconnect this handler, even with 0 rows, because it would still add its two
    // fields.
    QObject::connect(&report, &Report::fetchRecord, &report, [&report, rows] {
        ReportRecordset& r = report.records();
        r.addField(QStringLiteral("编号"));
        r.addField(QStringLiteral("名称"));
        for (int i = 1; i <= rows; ++i) {
            r.append();
            // Numbers are padded to four digits, so row 7 reads N0007. The leading N sets them
            // apart from the other texts on a page.
            r.setValue(QStringLiteral("编号"), QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')));
            r.setValue(QStringLiteral("名称"), QStringLiteral("物品%1").arg(i));
            r.post();
        }
    });
}

QImage screen()
{
    // Only the resolution matters to the layout, not the ten pixels each way. 3780 dots per metre
    // × 0.0254 gives 96 dpi, so a centimetre is about 37.8 dots.
    QImage image(10, 10, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);  // 96 dpi
    image.setDotsPerMeterY(3780);
    return image;
}

} // namespace

TEST(ReportLayoutTest, LongListsBreakIntoPagesWithEveryRowOnceAndHeadersRepeated)
{
    Report report;
    buildList(report, 120);
    ASSERT_TRUE(report.run());
    const QImage device = screen();
    const ReportLayout layout = ReportLayout::build(report, &device);
    // Stops here if the list did not break, since the checks on repeated headers need several
    // pages to mean anything.
    ASSERT_GE(layout.pageCount(), 3);

    QStringList numbers;
    for (int p = 0; p < layout.pageCount(); ++p) {
        const QStringList texts = layout.pageTexts(p);
        // value() returns an empty string when a page has too few texts, so a bare page fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(texts.value(0), QStringLiteral("物品清单")) << "page " << p;
        EXPECT_EQ(texts.value(1), QStringLiteral("编号")) << "page " << p;
        EXPECT_EQ(texts.last(), QStringLiteral("第%1页/共%2页").arg(p + 1).arg(layout.pageCount()));
        for (const QString& t : texts) {
            if (t.startsWith(u'N'))
                numbers << t;
        }
        // Nothing is drawn below the bottom margin.
        for (const ReportPageItem& item : layout.items(p))
            EXPECT_LE(item.rect.bottom(), layout.pageSize().height() - 1.5 * 96 / 2.54 + 0.5);
    }
    // A row lost at a page break makes this smaller, a row printed on both sides of one makes it
    // larger. The size must be right before the loop indexes the list, which then proves the
    // order.
    ASSERT_EQ(numbers.size(), 120);
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(numbers.at(i), QStringLiteral("N%1").arg(i + 1, 4, 10, QLatin1Char('0')));
}

TEST(ReportLayoutTest, ColumnsAreFittedToThePageWidth)
{
    Report report;
    buildList(report, 1);
    // The designed widths, 1 and 3 cm, are far short of the page, so they have to be stretched
    // while keeping their ratio.
    report.design().detail.columns[0].width = 1;
    report.design().detail.columns[1].width = 3;
    ASSERT_TRUE(report.run());
    const QImage device = screen();
    const ReportLayout layout = ReportLayout::build(report, &device);
    // Starting values beyond anything on the page, so that the first title cell found replaces
    // both.
    double left = 1e9;
    double right = 0;
    double firstWidth = 0;
    for (const ReportPageItem& item : layout.items(0)) {
        if (item.text == QStringLiteral("编号"))
            firstWidth = item.rect.width();
        // The single row holds N0001 and 物品1, so only the title cells match these two texts.
        if (item.text == QStringLiteral("编号") || item.text == QStringLiteral("名称")) {
            left = std::min(left, item.rect.left());
            right = std::max(right, item.rect.right());
        }
    }
    const double cm = 96 / 2.54;
    // With margins of 1.5 cm on a 21 cm page, 18 cm are left. The ratio 1 : 3 gives the first
    // column a quarter, 4.5 cm or about 170 dots, and the second the other 13.5 cm.
    EXPECT_NEAR(left, 1.5 * cm, 0.5);
    EXPECT_NEAR(right, (21 - 1.5) * cm, 0.5);
    EXPECT_NEAR(firstWidth, 18 * cm / 4, 0.5);
}

TEST(ReportLayoutTest, LongWordsWrapInTheBodyFontInGrowingAndFixedCellsOfAFittedList)
{
    Report report;
    buildList(report, 0);
    ReportTemplate& t = report.design();
    t.detail.columns[1].contentCell.canGrow = true;
    // 0 keeps the columns at their designed 4 cm instead of spreading them over the page, so both
    // cells stay too narrow for the text.
    t.detail.adaptMethod = 0;
    const QString longText = QString(80, QChar(0x6C34));  // 80 × 水
    // The handler from buildList() would otherwise run as well and add the same two fields a
    // second time.
    QObject::disconnect(&report, &Report::fetchRecord, nullptr, nullptr);
    QObject::connect(&report, &Report::fetchRecord, &report, [&] {
        report.records().addField(QStringLiteral("编号"));
        report.records().addField(QStringLiteral("名称"));
        report.records().append();
        report.records().setValue(QStringLiteral("编号"), longText);
        report.records().setValue(QStringLiteral("名称"), longText);
        // One record carries the same text in both columns, so the cells differ only in whether
        // they may grow.
        report.records().post();
    });
    ASSERT_TRUE(report.run());
    QImage device = screen();
    const ReportLayout layout = ReportLayout::build(report, &device);
    const ReportPageItem* fixed = nullptr;
    const ReportPageItem* growing = nullptr;
    for (const ReportPageItem& item : layout.items(0)) {
        // The first match fills fixed, a later one growing. The pointers lead into the layout's
        // own items and are good only while the layout lives.
        if (item.text == longText)
            (fixed ? growing : fixed) = &item;  // 编号 comes first
    }
    ASSERT_TRUE(fixed && growing);
    // The height of a plain one-line row, about 22 dots. 80 characters of 10 points, each about 13
    // dots wide, go some eleven to a line of 4 cm, which makes about eight lines and so well over
    // three rows.
    const double rowHeight = 0.58 * 96 / 2.54;
    EXPECT_GT(growing->rect.height(), 3 * rowHeight);
    EXPECT_TRUE(growing->wrap);
    EXPECT_EQ(growing->font.pointSizeF(), 10.0);
    // Words are not squeezed: they wrap over the grown row.
    EXPECT_EQ(fixed->font.pointSizeF(), 10.0);
    EXPECT_TRUE(fixed->wrap);
    EXPECT_EQ(CutReportTexts(layout, &device), QStringList());
}

TEST(ReportLayoutTest, FreeBandIsRepeatedForEveryRecordWithItsFields)
{
    Report report;
    ReportTemplate& t = report.design();
    t.parameters = {{QStringLiteral("单位名称"), QStringLiteral("本公司")}};
    ReportBox line;
    // The first name is answered by the report's parameters, the second by the current record, so
    // one text mixes a constant with a value that changes per record.
    line.text = QStringLiteral("{单位名称}:{资产名称}");
    line.width = 8;
    // There are no columns here: the band itself is the detail and is printed once for each
    // record, 2 cm high, so both records fit on the first page.
    t.detail.band = {2.0, false, {line}};
    QObject::connect(&report, &Report::fetchRecord, &report, [&report] {
        ReportRecordset& r = report.records();
        r.addField(QStringLiteral("资产名称"));
        for (const char* n : {"电脑", "打印机"}) {
            r.append();
            r.setValue(0, QString::fromUtf8(n));
            r.post();
        }
    });
    ASSERT_TRUE(report.run());
    const QImage device = screen();
    const ReportLayout layout = ReportLayout::build(report, &device);
    // Comparing the whole list also shows that no column titles or other texts come along with the
    // bands.
    EXPECT_EQ(layout.pageTexts(0), (QStringList{QStringLiteral("本公司:电脑"), QStringLiteral("本公司:打印机")}));
}

TEST(ReportLayoutTest, CancelledLayoutHasNoPages)
{
    Report report;
    buildList(report, 1000);
    ASSERT_TRUE(report.run());
    const QImage device = screen();
    // The progress callback returns whether to go on; it says no once 500 of the 1000 rows are
    // done. A layout stopped halfway must not hand out the pages it already had.
    const ReportLayout layout = ReportLayout::build(report, &device, [](int done, int) { return done < 500; });
    EXPECT_TRUE(layout.cancelled());
    EXPECT_EQ(layout.pageCount(), 0);
}

// Texts of every kind a grid draws: aligned each way, running over their
// cells (clipped), wrapped, with spaces at the ends or tabs, underlined.
// No text repeats on a page, so the first painting of a page lays every
// text out afresh; painting the page again draws the texts the painter has
// met before and must put each exactly where the first painting did.
TEST(ReportLayoutTest, TextsDrawnAgainLandExactlyWhereTheyWereFirstDrawn)
{
    Report report;
    ReportTemplate& t = report.design();
    ReportBox title;
    title.text = QStringLiteral("物品清单");
    title.width = 6;
    t.reportHeader = {1.0, true, {title}};
    // With fitting on, long texts would be wrapped or given wider columns. Off, they run over
    // their cells and have to be clipped, which is one of the drawing paths to cover.
    t.detail.fitText = false;
    struct Kind {
        const char* field;
        int align;
        double width;
        bool grow;
        bool underline;
        const char* text;
    };
    // The eight widths add up to 15.7 cm, within the 18 cm between the margins, so all columns
    // stand side by side on the page.
    const Kind kinds[] = {
        {"左上", ReportAlign::Left | ReportAlign::Top, 2.5, false, false, "A%1"},
        {"居中", ReportAlign::MiddleCenter, 1.5, false, false, "放不下的很长的名称%1号"},
        {"右下", ReportAlign::Right | ReportAlign::Bottom, 2.5, false, false, "%1.50"},
        {"右中", ReportAlign::Right | ReportAlign::Middle, 1.2, false, false, "Wide-%1-WWWWWW"},
        {"折行", ReportAlign::Left | ReportAlign::Middle, 2.0, true, false, "会折成好几行的说明文字%1"},
        {"空格", ReportAlign::Right | ReportAlign::Middle, 2.0, false, false, " 前后%1 "},
        {"制表", ReportAlign::Left | ReportAlign::Top, 2.0, false, false, "x\t%1"},
        {"下划", ReportAlign::MiddleCenter, 2.0, false, true, "U%1"},
    };
    for (const Kind& k : kinds) {
        ReportColumn c;
        c.name = c.title = c.field = QString::fromUtf8(k.field);
        c.width = k.width;
        c.contentCell.align = k.align;
        c.contentCell.canGrow = k.grow;
        // Set only where wanted, which leaves the font of the other cells to be inherited.
        if (k.underline)
            c.contentCell.font.underline = true;
        t.detail.columns.push_back(c);
    }
    t.detail.adaptMethod = 0;
    // Captures the local table by reference, which is fine because run() is called before the test
    // leaves this scope.
    QObject::connect(&report, &Report::fetchRecord, &report, [&] {
        ReportRecordset& r = report.records();
        for (const Kind& k : kinds)
            r.addField(QString::fromUtf8(k.field));
        // The row number goes into each text, so row 7 gives A7, 7.50 and U7. That keeps the texts
        // of a page distinct, and 60 rows are enough to fill a second page.
        for (int i = 1; i <= 60; ++i) {
            r.append();
            for (int f = 0; f < static_cast<int>(std::size(kinds)); ++f)
                r.setValue(f, QString::fromUtf8(kinds[f].text).arg(i));
            r.post();
        }
    });
    ASSERT_TRUE(report.run());

    // A picture records each text item with its place, font and clip, as a
    // PDF writer receives them.
    QPicture picture;
    // The picture serves as the measuring device too, so the layout's dots and the recorded
    // coordinates share one resolution.
    const ReportLayout layout = ReportLayout::build(report, &picture);
    ASSERT_GE(layout.pageCount(), 2);
    // Beginning to paint on a picture clears what it held, so the bytes describe this page alone.
    // They are copied out, as the next call writes into the same picture.
    const auto paint = [&](int page) {
        QPainter painter(&picture);
        layout.paintPage(painter, page);
        painter.end();
        return QByteArray(picture.data(), picture.size());
    };
    QImage image(layout.pageSize().toSize(), QImage::Format_RGB32);
    // Dots per inch become dots per metre, dpi × 10000 / 254, so that 96 dpi gives 3779. The image
    // must match the picture's resolution, because the layout's positions were computed for it.
    image.setDotsPerMeterX(picture.logicalDpiX() * 10000 / 254);
    image.setDotsPerMeterY(picture.logicalDpiY() * 10000 / 254);
    const auto render = [&](int page) {
        image.fill(Qt::white);
        QPainter painter(&image);
        layout.paintPage(painter, page);
        painter.end();
        // Returns a copy, because the next call fills the same image with white and paints over
        // it.
        return image.copy();
    };
    // Each page is painted three times in both forms: the recorded commands show a shift too small
    // to move a pixel, and the image shows what a reader would see. The second page brings new row
    // numbers, so its texts are new again.
    for (int page = 0; page < 2; ++page) {
        const QByteArray first = paint(page);
        EXPECT_EQ(paint(page), first) << "page " << page + 1;
        EXPECT_EQ(paint(page), first) << "page " << page + 1;
        const QImage drawn = render(page);
        EXPECT_EQ(render(page), drawn) << "page " << page + 1;
        EXPECT_EQ(render(page), drawn) << "page " << page + 1;
    }
}

// A code, a date and an amount in columns narrower than they are, as the
// depreciation list gives its asset codes: whatever the cell's growing and
// the report's fitting, every text is drawn whole in its cell.
TEST(ReportLayoutTest, CodesWiderThanTheirCellsWidenTheirColumnsOrWrapNeverCut)
{
    struct Case {
        const char* what;
        bool grow;
        bool fit;
        bool oneLine;  // the texts keep their font on one line of a widened column, else wrap
    };
    const Case cases[] = {
        {"growing cells of a fitting report", true, true, true},
        {"growing cells of a report that does not fit", true, false, false},
        {"fixed cells of a fitting report", false, true, true},
    };
    // A code, a date and an amount are the kinds of text that must not lose a character; none of
    // them fits 1.6 cm at 9 points.
    const QStringList values = {QStringLiteral("GDZC2026000001"), QStringLiteral("2026-12-18"),
                                QStringLiteral("1234567.89")};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Report report;
        ReportTemplate& t = report.design();
        // The size the grid's texts are checked against further down: it must survive, so a text
        // made smaller to fit would fail.
        t.font.size = 9;
        t.detail.fitText = k.fit;
        t.detail.adaptMethod = 0;
        ReportBox label;
        label.kind = ReportBox::Kind::Field;
        label.field = QStringLiteral("编号");
        label.width = 1.6;
        // Apart from growing, the two boxes are alike. The fixed one stands in the header and the
        // growing one in the footer, so the same code is also tried in boxes outside the grid.
        ReportBox grown = label;
        grown.canGrow = true;
        t.reportHeader = {1.5, false, {label}};
        t.reportFooter = {1.5, false, {grown}};
        for (int i = 0; i < values.size(); ++i) {
            ReportColumn c;
            c.name = c.title = c.field = QStringLiteral("值%1").arg(i);
            c.width = 1.6;
            c.contentCell.canGrow = k.grow;
            t.detail.columns.push_back(c);
        }
        // Field 0 feeds the two boxes and the columns' fields follow it, which is why value i is
        // stored at index i + 1.
        QObject::connect(&report, &Report::fetchRecord, &report, [&] {
            ReportRecordset& r = report.records();
            r.addField(QStringLiteral("编号"));
            for (int i = 0; i < values.size(); ++i)
                r.addField(QStringLiteral("值%1").arg(i));
            r.append();
            r.setValue(0, values.at(0));
            for (int i = 0; i < values.size(); ++i)
                r.setValue(i + 1, values.at(i));
            r.post();
        });
        ASSERT_TRUE(report.run());
        QImage device(10, 10, QImage::Format_RGB32);
        device.setDotsPerMeterX(23622);  // 600 dpi, as PDF files are written
        device.setDotsPerMeterY(23622);
        const ReportLayout layout = ReportLayout::build(report, &device);
        ASSERT_EQ(layout.pageCount(), 1);
        EXPECT_EQ(CutReportTexts(layout, &device), QStringList());
        // Legible sizes are asked only of a fitting report, the one that adapts its columns and
        // fonts to the texts.
        if (k.fit) {
            EXPECT_EQ(UnreadableReportTexts(layout, &device), QStringList());
        }
        // The grid's one row of texts, under the header and the column titles.
        const double rowTop = (1.5 + 1.5 + 0.58) * 600 / 2.54;
        // The row starts below the 1.5 cm top margin, the 1.5 cm header and the 0.58 cm titles:
        // 3.58 cm, or about 846 dots at 600 dpi. Counting the matches keeps the loop from passing
        // when it finds nothing at that height.
        int seen = 0;
        // The code also stands in the header and the footer, so text alone does not single out the
        // grid's cell; its top edge, to within a dot, does.
        for (const ReportPageItem& item : layout.items(0)) {
            if (!values.contains(item.text) || std::abs(item.rect.top() - rowTop) > 1)
                continue;
            ++seen;
            EXPECT_EQ(item.font.pointSizeF(), 9.0) << item.text.toStdString();
            EXPECT_EQ(item.wrap, !k.oneLine) << item.text.toStdString();
        }
        EXPECT_EQ(seen, values.size());
        // The page holds each text whole, as the PDF's text does.
        EXPECT_TRUE(layout.pageTexts(0).contains(values.at(0)));
    }
}

// A stock list of narrow number columns and one very long goods name: the
// codes, amounts and totals keep the body font on one line, the name wraps.
TEST(ReportLayoutTest, FittedListKeepsCodesAndAmountsWholeInTheBodyFontAndWrapsTheWords)
{
    Report report;
    ReportTemplate& t = report.design();
    t.font.size = 10;
    // Designed widths total 12 cm against 18 cm of room. The number columns are far too narrow as
    // designed, so the plan has to widen them by what their texts need, not merely in proportion.
    struct Col {
        const char* name;
        double width;
        const char* total;
    };
    for (const Col& c : {Col{"物品编号", 2.0, ""}, Col{"物品名称", 3.0, ""}, Col{"规格", 1.8, ""}, Col{"单位", 1.2, ""},
                         Col{"发票号", 2.0, ""}, Col{"数量", 0.6, "sum"}, Col{"单价", 0.6, ""}, Col{"金额", 0.8, "sum"}}) {
        ReportColumn column;
        column.name = column.title = column.field = QString::fromUtf8(c.name);
        column.width = c.width;
        column.total = QString::fromUtf8(c.total);
        if (column.name == QStringLiteral("金额") || column.name == QStringLiteral("单价"))
            column.contentCell.format = QStringLiteral("0.00");
        // Only the name may grow by design; the codes and amounts have to stay whole by the width
        // their columns get.
        column.contentCell.canGrow = column.name == QStringLiteral("物品名称");
        t.detail.columns.push_back(column);
    }
    // 60 characters of 10 points come to 600 points, about 21 cm, more than the whole 18 cm of the
    // page. No column can hold the name on one line, so it must wrap.
    const QString longName = QString(60, QChar(0x9F99));  // 60 × 龙
    QObject::connect(&report, &Report::fetchRecord, &report, [&] {
        // Fields are added in column order, so the index of a value in a row below is also the
        // index of its column.
        ReportRecordset& r = report.records();
        for (const ReportColumn& c : report.design().detail.columns)
            r.addField(c.field);
        // All values are texts, numbers too, and still have to be formatted and summed: 5000 + 9 =
        // 5009, and 12200002070 + 13.5 prints as 12200002083.50 under the 0.00 format. Totals can
        // be wider than the cells above them, so they count in the column's width.
        const QStringList rows[] = {
            {QStringLiteral("0012345678901234"), longName, QStringLiteral("大号"), QStringLiteral("个"),
             QStringLiteral("FP20260001"), QStringLiteral("5000"), QStringLiteral("2440000.41"),
             QStringLiteral("12200002070")},
            {QStringLiteral("13000026"), QStringLiteral("铅笔"), QStringLiteral("HB"), QStringLiteral("支"), QString(),
             QStringLiteral("9"), QStringLiteral("1.5"), QStringLiteral("13.5")},
        };
        for (const QStringList& row : rows) {
            r.append();
            for (int i = 0; i < row.size(); ++i)
                r.setValue(i, row.at(i));
            r.post();
        }
    });
    ASSERT_TRUE(report.run());
    QImage device(10, 10, QImage::Format_RGB32);
    device.setDotsPerMeterX(23622);  // 600 dpi, as PDF files are written
    device.setDotsPerMeterY(23622);
    const ReportLayout layout = ReportLayout::build(report, &device);
    ASSERT_EQ(layout.pageCount(), 1);
    EXPECT_EQ(CutReportTexts(layout, &device), QStringList());
    EXPECT_EQ(UnreadableReportTexts(layout, &device), QStringList());
    // Eleven come from five texts in the first row (two codes, quantity, price, amount), four in
    // the second, whose 发票号 is empty, and two totals. Titles, units and names are words and are
    // passed over.
    int numbers = 0;
    for (const ReportPageItem& item : layout.items(0)) {
        if (item.text == longName) {
            EXPECT_TRUE(item.wrap);
            EXPECT_EQ(item.font.pointSizeF(), 10.0);
        }
        // ReportWholeText() tells the texts that may not be broken over lines from the words that
        // may.
        if (!ReportWholeText(item.text))
            continue;
        ++numbers;
        EXPECT_FALSE(item.wrap) << item.text.toStdString();
        EXPECT_EQ(item.font.pointSizeF(), 10.0) << item.text.toStdString();
    }
    EXPECT_EQ(numbers, 11);  // the rows' codes and numbers, the two totals
    for (const char* whole : {"5009", "12200002083.50", "0012345678901234", "单位", "数量"})
        EXPECT_TRUE(layout.pageTexts(0).contains(QString::fromUtf8(whole))) << whole;
}

// A box of fixed size shrinks its text, wraps it, and only then cuts it,
// with the mark of the cut; a code is never broken over lines.
TEST(ReportLayoutTest, FixedBoxesCutWhatTheyCannotHoldWithAMark)
{
    struct Case {
        const char* what;
        QString text;
        double width;
        double height;
        bool cut;
    };
    // At 10 points this name is 620 points or about 22 cm long. To stand on one line of 5 cm it
    // would have to shrink to about 2.3 points, so it is cut instead; the name of 12 characters
    // needs about 7 points for its 3 cm and stays whole.
    const QString name62 = QString(62, QChar(0x8D44));        // 62 × 资
    const QString remark = QString(40000, QChar(0x5907));    // 40,000 × 备
    const Case cases[] = {
        {"a name that fits made smaller", QString(12, QChar(0x8D44)), 3, 0.6, false},
        {"a long name in a one-line box", name62, 5, 0.6, true},
        {"a very long remark in a box of lines", remark, 15, 3, true},
        {"a code wider than its box", QStringLiteral("0012345678901234567890123456789"), 1.5, 1.5, true},
        {"two short lines in a one-line box, side by side", QStringLiteral("甲\n乙"), 3, 0.35, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Report report;
        ReportBox box;
        box.text = k.text;
        box.width = k.width;
        box.height = k.height;
        // The band is half a centimetre higher than its box, so it is the box that limits the
        // text. No records are supplied; a header prints without them.
        report.design().reportHeader = {k.height + 0.5, false, {box}};
        ASSERT_TRUE(report.run());
        QImage device(10, 10, QImage::Format_RGB32);
        device.setDotsPerMeterX(23622);
        device.setDotsPerMeterY(23622);
        const ReportLayout layout = ReportLayout::build(report, &device);
        ASSERT_EQ(layout.pageCount(), 1);
        // The one box is the only thing designed, so its item is the first on the page.
        const ReportPageItem& item = layout.items(0).front();
        EXPECT_EQ(item.cut, k.cut);
        // The flag and the ellipsis must agree both ways: no cut without a mark, and no mark on a
        // text that is whole.
        EXPECT_EQ(item.text.endsWith(QChar(0x2026)), k.cut);
        if (k.cut) {
            // Without its last character, the mark, the text must be the beginning of the
            // original. The length check rules out a box that shows the mark alone.
            EXPECT_TRUE(k.text.startsWith(item.text.chopped(1)));
            EXPECT_GT(item.text.size(), 1);
        } else {
            // A text that is not cut may still have its line break turned into a space: 甲 and 乙
            // stand side by side where the box is too low for two lines.
            EXPECT_EQ(item.text, QString(k.text).replace(u'\n', u' '));
        }
        // Shrinking stops at the smallest readable size; what does not fit there is cut.
        EXPECT_GE(item.font.pointSizeF(), ReportReadablePoints);
        // Holds for the cut cases as well: the shortened text, mark included, has to fit its box.
        EXPECT_EQ(CutReportTexts(layout, &device), QStringList());
        EXPECT_EQ(UnreadableReportTexts(layout, &device), QStringList());
    }
}

// A hand-edited template with zero or negative widths: its columns and
// boxes are read with the designer's least widths and print every value.
TEST(ReportLayoutTest, ZeroAndNegativeWidthsReadAsTheLeastWidthAndPrintEveryValue)
{
    // The columns carry a name but no field, and the records below use those names as their field
    // names.
    const QByteArray json = R"({"format": "storekeeper-report", "version": 1, "title": "t",
        "reportHeader": {"height": 1, "boxes": [{"kind": "text", "text": "", "width": -1, "height": 0}]},
        "detail": {"adaptMethod": 0, "columns": [{"name": "甲", "width": -1}, {"name": "乙", "width": 0},
                                                  {"name": "丙", "width": 3}]}})";
    QString error;
    const std::optional<ReportTemplate> t = ReportTemplate::fromJson(json, &error);
    ASSERT_TRUE(t) << error.toStdString();
    // The widths are raised when the JSON is read, so code working on a loaded template does not
    // meet a zero or a negative one.
    EXPECT_EQ(t->detail.columns[0].width, ReportLeastColumnCm);
    EXPECT_EQ(t->detail.columns[1].width, ReportLeastColumnCm);
    EXPECT_EQ(t->reportHeader.boxes[0].width, ReportLeastBoxCm);
    Report report;
    report.design() = *t;
    QObject::connect(&report, &Report::fetchRecord, &report, [&] {
        ReportRecordset& r = report.records();
        for (const char* f : {"甲", "乙", "丙"})
            r.addField(QString::fromUtf8(f));
        for (int i = 0; i < 7; ++i) {
            r.append();
            // Counts from 1 to 21 across the rows: row 0 holds 1, 2, 3 and row 6 holds 19, 20, 21.
            // With no value twice, a missing one cannot hide behind another cell.
            for (int f = 0; f < 3; ++f)
                r.setValue(f, QStringLiteral("%1").arg(i * 3 + f + 1));
            r.post();
        }
    });
    ASSERT_TRUE(report.run());
    QImage device(10, 10, QImage::Format_RGB32);
    device.setDotsPerMeterX(23622);
    device.setDotsPerMeterY(23622);
    const ReportLayout layout = ReportLayout::build(report, &device);
    // The list is searched for whole texts, so 1 is not found inside 10 or 21.
    const QStringList texts = layout.pageTexts(0);
    for (int v = 1; v <= 21; ++v)
        EXPECT_TRUE(texts.contains(QString::number(v))) << v;
    EXPECT_EQ(CutReportTexts(layout, &device), QStringList());
    EXPECT_EQ(UnreadableReportTexts(layout, &device), QStringList());
}

// A growing cell whose text needs more than a page goes on over the next
// pages, every character printed once, the others of its row on the first.
TEST(ReportLayoutTest, RowsTallerThanAPageGoOnOverTheNextPages)
{
    struct Case {
        bool fit;
        int characters;
    };
    // The short text is laid out with and without fitting; the long one is there for the running
    // time.
    for (const Case& k : {Case{true, 1500}, Case{false, 1500}, Case{true, 1000000}}) {
        const bool fit = k.fit;
        SCOPED_TRACE(fit ? "fitted" : "as designed");
        SCOPED_TRACE(k.characters);
        Report report;
        buildList(report, 0);
        ReportTemplate& t = report.design();
        t.detail.fitText = fit;
        t.detail.columns[1].contentCell.canGrow = true;
        t.detail.columns[1].width = 2;
        QString longText;
        // Runs through 200 neighbouring characters over and over, so a piece that is lost, doubled
        // or out of place shows in the comparison, which a single repeated character would hide.
        for (int i = 0; i < k.characters; ++i)
            longText += QChar(0x4E00 + i % 200);
        QObject::disconnect(&report, &Report::fetchRecord, nullptr, nullptr);
        QObject::connect(&report, &Report::fetchRecord, &report, [&] {
            ReportRecordset& r = report.records();
            r.addField(QStringLiteral("编号"));
            r.addField(QStringLiteral("名称"));
            // Short rows before and after the tall one show that the list goes on correctly once
            // the long text has ended.
            for (const QString& name : {QStringLiteral("前"), longText, QStringLiteral("后")}) {
                r.append();
                r.setValue(0, QStringLiteral("N%1").arg(r.recordCount()));
                r.setValue(1, name);
                r.post();
            }
        });
        ASSERT_TRUE(report.run());
        QImage device(10, 10, QImage::Format_RGB32);
        device.setDotsPerMeterX(23622);
        device.setDotsPerMeterY(23622);
        QElapsedTimer clock;
        clock.start();
        const ReportLayout layout = ReportLayout::build(report, &device);
        // A generous limit meant for the million characters: measuring the rest of the text anew
        // for each page would make the time grow with the square of the length.
        EXPECT_LT(clock.elapsed(), 20000);
        ASSERT_GE(layout.pageCount(), 2);
        QString printed;
        for (int page = 0; page < layout.pageCount(); ++page) {
            for (const ReportPageItem& item : layout.items(page)) {
                // Picks out the pieces of the long text by their first character. 前, 后 and the
                // titles lie outside this range of 200.
                if (item.text.size() > 1 && item.text.at(0).unicode() >= 0x4E00 && item.text.at(0).unicode() < 0x4E00 + 200)
                    printed += item.text;
                EXPECT_LE(item.rect.bottom(), layout.pageSize().height());
            }
        }
        // Pieces are joined in page order, so equality shows that none is missing, repeated or
        // misplaced where the row was split.
        EXPECT_EQ(printed, longText);
        EXPECT_EQ(CutReportTexts(layout, &device), QStringList());
        EXPECT_EQ(UnreadableReportTexts(layout, &device), QStringList());
        // The row after the tall one must come after its last piece, hence on the last page.
        EXPECT_TRUE(layout.pageTexts(layout.pageCount() - 1).contains(QStringLiteral("后")));
    }
}

// A growing box whose text needs more than a page goes on over the next
// pages in every band it can stand in, every character printed once; the
// band's other boxes print once, on its first page.
TEST(ReportLayoutTest, GrowingBoxesTallerThanAPageGoOnOverTheNextPages)
{
    enum class Band { Detail, Header, Footer };
    struct Case {
        const char* what;
        Band band;
        int characters;
    };
    const Case cases[] = {
        {"a record's band", Band::Detail, 1500},
        {"the report header", Band::Header, 1500},
        {"the report footer", Band::Footer, 1500},
        {"a million characters in a record's band", Band::Detail, 1000000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Ideographs, words and line breaks, as a long remark holds them.
        QString longText;
        longText.reserve(k.characters);
        // Counts by the length reached, not by i, since some steps add a whole word: i = 12 adds a
        // blank, GDZC12 and a blank, and i = 96 adds a line break.
        for (int i = 0; longText.size() < k.characters; ++i) {
            if (i % 97 == 96)
                longText += u'\n';
            else if (i % 13 == 12)
                longText += QStringLiteral(" GDZC%1 ").arg(i);
            else
                longText += QChar(0x4E00 + i % 200);
        }
        // The last step may add a word and overshoot, so the text is brought to the exact length.
        longText.truncate(k.characters);
        Report report;
        ReportTemplate& t = report.design();
        ReportBox label;
        label.text = QStringLiteral("备注:");
        label.width = 2;
        ReportBox remark;
        remark.kind = ReportBox::Kind::Field;
        remark.field = QStringLiteral("备注");
        remark.left = 2;
        remark.width = 4;
        remark.canGrow = true;
        remark.border = true;
        // The same two boxes are used in each band. The band is designed 0.8 cm high and has to
        // grow with the remark.
        const ReportBand band{0.8, false, {label, remark}};
        (k.band == Band::Header ? t.reportHeader : k.band == Band::Footer ? t.reportFooter : t.detail.band) = band;
        QObject::connect(&report, &Report::fetchRecord, &report, [&] {
            ReportRecordset& r = report.records();
            r.addField(QStringLiteral("备注"));
            // The header and footer take their fields from the first and
            // the last record.
            QStringList texts{longText};
            // A second record is needed only in the detail band, to show what follows the long
            // one. In the footer case it would become the last record and take the long text's
            // place.
            if (k.band == Band::Detail)
                texts << QStringLiteral("后");
            for (const QString& text : texts) {
                r.append();
                r.setValue(0, text);
                r.post();
            }
        });
        ASSERT_TRUE(report.run());
        QImage device(10, 10, QImage::Format_RGB32);
        device.setDotsPerMeterX(23622);
        device.setDotsPerMeterY(23622);
        QElapsedTimer clock;
        clock.start();
        const ReportLayout layout = ReportLayout::build(report, &device);
        EXPECT_LT(clock.elapsed(), 20000);
        ASSERT_GE(layout.pageCount(), 2);
        QString printed;
        int labels = 0;
        for (int page = 0; page < layout.pageCount(); ++page) {
            for (const ReportPageItem& item : layout.items(page)) {
                // Whatever is neither the label nor the short second record is a piece of the
                // remark. Blanks and line breaks at a split have to stay in the pieces, or the
                // joined text would come out shorter.
                if (item.text == label.text)
                    ++labels;
                else if (item.text != QStringLiteral("后"))
                    printed += item.text;
                // The pieces must end above the bottom margin, not just on the paper; one dot is
                // allowed for rounding.
                EXPECT_LE(item.rect.bottom(), layout.pageSize().height() - t.page.marginBottom * 600 / 2.54 + 1);
            }
        }
        // Lengths are compared first, which gives a short message. The texts are then compared as
        // a plain condition, so a failure does not print a million characters.
        EXPECT_EQ(printed.size(), longText.size());
        EXPECT_TRUE(printed == longText);
        // The detail band is printed for two records and so has two labels. A label repeated on a
        // continuation page would raise either count.
        EXPECT_EQ(labels, k.band == Band::Detail ? 2 : 1);
        // For the million characters the comparison of the joined text has to do; these checks go
        // over the laid-out texts again.
        if (k.characters < 10000) {
            EXPECT_EQ(CutReportTexts(layout, &device), QStringList());
            if (k.band == Band::Detail) {
                EXPECT_TRUE(layout.pageTexts(layout.pageCount() - 1).contains(QStringLiteral("后")));
            }
        }
    }
}

namespace {

// A value for a list column by what its field holds: a long row of a 60
// characters' 规格, 16- and 19-digit codes, a price of 1e10; a short row of
// a 规格 "250g"; a plain one.
QVariant listValue(const ReportColumn& c, int kind)
{
    // The order of the questions below matters, because a field can match several of them; the
    // first match decides.
    const QString& f = c.field;
    // A column counts as numeric by a 0 in its format or, for columns without such a format, by
    // words in its field name.
    const bool number = c.contentCell.format.contains(u'0') || f.contains(QStringLiteral("数量"))
                        || f.contains(QStringLiteral("年限")) || f.contains(QStringLiteral("月数")) || f == QStringLiteral("行号");
    if (c.contentCell.format.contains(u'y'))
        return QStringLiteral("2026-12-18");
    if (f == QStringLiteral("发票号"))
        return kind == 0 ? QStringLiteral("0001234567890123456") : QString();
    if (f.contains(QStringLiteral("编号")) || f == QStringLiteral("编号"))
        return kind == 0 ? QStringLiteral("0012345678901234") : QStringLiteral("1300002%1").arg(kind);
    // The long text is 6 characters plus 54, the 60 that make the row tall.
    if (f.contains(QStringLiteral("规格")))
        return kind == 0 ? QStringLiteral("加厚型不锈钢") + QString(54, QChar(0x578B)) : kind == 1 ? QStringLiteral("250g") : QStringLiteral("HB");
    if (number) {
        // Asked before the amounts because 原值 also contains 值 and would otherwise get an amount of
        // 7e11 instead of a price of 1e10.
        if (f.contains(QStringLiteral("价")) || f.contains(QStringLiteral("原值")))
            return kind == 0 ? 10000000000.0 : 1.5;
        if (f.contains(QStringLiteral("金额")) || f.contains(QStringLiteral("值")) || f.contains(QStringLiteral("折旧")))
            return kind == 0 ? 700000000000.0 : 13.5;
        // Quantity, price and amount agree with each other: 70 × 1e10 = 7e11 in the long row and 9
        // × 1.5 = 13.5 in the others.
        return kind == 0 ? 70 : 9;
    }
    return kind == 0 ? QStringLiteral("物品甲") : QStringLiteral("铅笔");
}

// What one printing of a list left behind, copied out of the layout so that two printings can be
// compared after their reports are gone.
struct PrintedList {
    QStringList texts;
    std::vector<QRectF> columns;  // the title cells, left to right
    QStringList outside;          // boxes past the printable width
    QStringList cuts;
    QStringList unreadable;
    int marked = 0;
};

PrintedList printList(const ReportTemplate& design, const std::vector<int>& rows)
{
    Report report;
    report.design() = design;
    // Clears the shipped query so that the handler below supplies the records and no database is
    // needed. The caller's design is a constant and stays untouched, since the report works on its
    // own copy.
    report.design().query = {};
    QObject::connect(&report, &Report::fetchRecord, &report, [&] {
        ReportRecordset& r = report.records();
        for (const ReportColumn& c : report.design().detail.columns)
            r.addField(c.field);
        // The kinds are appended in the order given; that order is the only difference between the
        // two printings the test compares.
        for (const int kind : rows) {
            r.append();
            for (const ReportColumn& c : report.design().detail.columns)
                r.setValue(c.field, listValue(c, kind));
            r.post();
        }
    });
    // Not an ASSERT, because those return without a value and cannot be used in a function that
    // returns one.
    EXPECT_TRUE(report.run());
    const PdfLaidOutReport laid = LayOutAsThePdfExport(report);
    const ReportLayout& layout = laid.layout;
    PrintedList out;
    out.cuts = laid.cuts;
    out.unreadable = laid.unreadable;
    out.outside = laid.offThePage;
    for (int page = 0; page < layout.pageCount(); ++page) {
        out.texts << layout.pageTexts(page);
        for (const ReportPageItem& item : layout.items(page))
            out.marked += item.cut ? 1 : 0;
    }
    // Takes the first item on page one that bears the title of a visible column and stops there,
    // so a value with the same text further down is not taken for a second title.
    for (const ReportColumn& c : design.detail.columns) {
        for (const ReportPageItem& item : layout.items(0)) {
            if (c.visible && item.text == c.title) {
                out.columns.push_back(item.rect);
                break;
            }
        }
    }
    return out;
}

} // namespace

// Every list the program ships, with a row of a long 规格, long codes and
// amounts of 1e10 before or after short rows: the same columns in both
// orders, no box past the page's printable width, every code, amount and
// total printed whole and readable.
TEST(ReportLayoutTest, ShippedListsFitThePageWhateverTheOrderOfTheirRows)
{
    const QDir folder(QStringLiteral(SK_SOURCE_DIR "/Reports"));
    int lists = 0;
    for (const QString& file : folder.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        const std::optional<ReportTemplate> design = ReportTemplate::loadFromFile(folder.filePath(file));
        ASSERT_TRUE(design) << file.toStdString();
        // Templates with a free band instead of columns are not lists and have nothing to compare
        // here.
        if (design->detail.columns.empty())
            continue;
        ++lists;
        SCOPED_TRACE(file.toStdString());
        // A plan that looked only at the first rows would give these two different columns; the
        // widths have to come from all the records.
        const PrintedList longFirst = printList(*design, {0, 1, 2});
        const PrintedList longLast = printList(*design, {2, 1, 0});
        for (const PrintedList* printed : {&longFirst, &longLast}) {
            SCOPED_TRACE(printed == &longFirst ? "long row first" : "long row last");
            EXPECT_EQ(printed->outside, QStringList());
            EXPECT_EQ(printed->cuts, QStringList());
            EXPECT_EQ(printed->unreadable, QStringList());
            // The earlier checks look for hidden cuts. This one also rules out cuts with a mark,
            // so shipped lists must show their texts complete.
            EXPECT_EQ(printed->marked, 0);
            for (const ReportColumn& c : design->detail.columns) {
                if (!c.visible)
                    continue;
                // Formatted with the same function and format as the column, so the expected text
                // is the one printed. Words are left out of the search below, since only whole
                // texts are sure to stand in one piece.
                const QString value = FormatReportValue(listValue(c, 0), c.contentCell.format);
                if (ReportWholeText(value)) {
                    EXPECT_TRUE(printed->texts.contains(value)) << c.field.toStdString() << " " << value.toStdString();
                }
                if (c.total == QStringLiteral("sum")) {
                    // The three kinds add up to the same total in either order of rows; an amount
                    // column gives 7e11 + 13.5 + 13.5 = 700000000027.
                    QVariant sum = listValue(c, 0).toDouble() + listValue(c, 1).toDouble() + listValue(c, 2).toDouble();
                    const QString total = FormatReportValue(sum, c.contentCell.format);
                    EXPECT_TRUE(printed->texts.contains(total)) << c.field.toStdString() << " total " << total.toStdString();
                }
            }
        }
        // Equal counts are needed before the columns are compared pair by pair.
        ASSERT_EQ(longFirst.columns.size(), longLast.columns.size());
        for (size_t i = 0; i < longFirst.columns.size(); ++i) {
            EXPECT_NEAR(longFirst.columns[i].left(), longLast.columns[i].left(), 0.01) << i;
            EXPECT_NEAR(longFirst.columns[i].width(), longLast.columns[i].width(), 0.01) << i;
        }
    }
    // Without a least number of lists, an empty or wrong folder would let the test pass without
    // printing anything.
    EXPECT_GE(lists, 7);
}

// The plan of a fitted list's columns: never wider than the room, whole
// columns kept whole while their least font allows it, words sharing what
// is left by their designed widths.
TEST(ReportLayoutTest, ColumnPlansShareTheRoomAndNeverPassIt)
{
    // A need has either a whole width, for codes and numbers, or a least, natural and minimum
    // width, for words. The padding comes on top of each of them.
    struct Case {
        const char* what;
        std::vector<ReportColumnNeed> needs;  // designed, pad, whole, least, natural, minimum
        double total;
        // The scale applies to the text and not to the padding, so a whole column takes pad +
        // whole × scale: 10 + 200 × 0.55 = 120.
        double scale;  // the whole columns' font
        // True when even the least font leaves the whole columns wider than the room they get.
        bool cut;
        std::vector<double> widths;
    };
    // In the first case the texts take 110 + 210 = 320 of 420, and the spare 100 is split 2 : 2,
    // 50 each. In the second, 330 − 110 = 220 is shared 3 : 1 as 165 and 55. In the third, 1 : 9
    // would give the first word column 20; it is held at its least of 50 and the other takes 150.
    const Case cases[] = {
        {"room for every text: words take their natural width, the rest is spread",
         {{2, 10, 100, 0, 0, 0}, {2, 10, 0, 20, 200, 10}}, 420, 1.0, false, {110 + 50, 210 + 50}},
        {"words share by their designed widths",
         {{1, 10, 100, 0, 0, 0}, {3, 10, 0, 20, 400, 10}, {1, 10, 0, 20, 400, 10}}, 330, 1.0, false, {110, 165, 55}},
        {"a word at its least takes it, the other the rest",
         {{1, 0, 0, 50, 400, 10}, {9, 0, 0, 20, 400, 10}}, 200, 1.0, false, {50, 150}},
        {"the whole columns' font is made smaller, not their padding",
         {{1, 10, 200, 0, 0, 0}, {1, 10, 200, 0, 0, 0}, {1, 10, 0, 30, 300, 10}}, 280, 0.55, false, {120, 120, 40}},
        {"down to their least font",
         {{1, 10, 200, 0, 0, 0}, {1, 10, 200, 0, 0, 0}, {1, 10, 0, 30, 300, 10}}, 260, 0.5, false, {110, 110, 40}},
        {"at their least font the whole columns leave words a character each and are cut",
         {{1, 10, 200, 0, 0, 0}, {1, 10, 200, 0, 0, 0}, {1, 10, 0, 30, 300, 10}}, 140, 0.5, true, {60, 60, 20}},
        {"words narrower than their least, alike above a character",
         {{1, 10, 100, 0, 0, 0}, {1, 10, 0, 50, 300, 10}, {1, 10, 0, 30, 300, 10}}, 150, 0.5, false, {60, 160.0 / 3, 110.0 / 3}},
    };
    // When the words are held at 30 + 10 = 40, a total of 280 leaves each whole column 120, text
    // scale 110 / 200 = 0.55, and 260 leaves 110, scale 0.5. At 140 the words drop to 10 + 10 = 20
    // and the whole columns get 60 where they need 110, so they are cut.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The last argument is the least scale allowed. In the last case it gives the whole column
        // 60 and leaves 90, less than the words' least widths of 60 + 40. Both start from 20, and
        // the remaining 50 is shared 40 : 20, the distances to their least, which gives 53.3 and
        // 36.7.
        const ReportColumnPlan plan = PlanReportColumns(k.needs, k.total, 0.5);
        EXPECT_NEAR(plan.wholeScale, k.scale, 1e-9);
        EXPECT_EQ(plan.wholeCut, k.cut);
        ASSERT_EQ(plan.widths.size(), k.widths.size());
        double sum = 0;
        for (size_t i = 0; i < k.widths.size(); ++i) {
            EXPECT_NEAR(plan.widths[i], k.widths[i], 1e-6) << i;
            sum += plan.widths[i];
        }
        // The small allowance is for floating-point rounding only; the widths must not pass the
        // room, whatever the case.
        EXPECT_LE(sum, k.total + 1e-6);
    }
}

// More codes side by side than a page holds even in the least font: the
// columns still end at the page's edge, and what a cell cannot hold is cut
// with the mark of the cut, never cut where the reader cannot see it.
TEST(ReportLayoutTest, CodesThePageCannotHoldAreCutWithAMarkInsideThePage)
{
    Report report;
    ReportTemplate& t = report.design();
    // Twelve columns of 1.5 cm take up exactly the 18 cm between the margins, so no column can
    // widen except at the cost of another that needs the width as much.
    constexpr int kColumns = 12;
    for (int i = 0; i < kColumns; ++i) {
        ReportColumn c;
        c.name = c.title = c.field = QStringLiteral("码%1").arg(i);
        c.width = 1.5;
        t.detail.columns.push_back(c);
    }
    // All cells hold the same 26 digits, so there is no shorter neighbour to borrow width from.
    const QString code = QStringLiteral("00123456789012345678901234");
    QObject::connect(&report, &Report::fetchRecord, &report, [&] {
        ReportRecordset& r = report.records();
        for (const ReportColumn& c : report.design().detail.columns)
            r.addField(c.field);
        r.append();
        for (int i = 0; i < kColumns; ++i)
            r.setValue(i, code);
        r.post();
    });
    ASSERT_TRUE(report.run());
    const PdfLaidOutReport laid = LayOutAsThePdfExport(report);
    const ReportLayout& layout = laid.layout;
    EXPECT_EQ(laid.offThePage, QStringList());
    EXPECT_EQ(laid.cuts, QStringList());
    int cut = 0;
    for (const ReportPageItem& item : layout.items(0)) {
        // Titles begin with 码 and the code with 0, so this leaves just the cells of the one row.
        if (!item.text.startsWith(u'0'))
            continue;
        EXPECT_GE(item.font.pointSizeF(), ReportReadablePoints);
        // The flag has to be set exactly when the printed text differs from the code, so a
        // shortened text cannot pass for a whole one.
        EXPECT_EQ(item.cut, item.text != code) << item.text.toStdString();
        if (item.cut) {
            EXPECT_TRUE(item.text.endsWith(QChar(0x2026))) << item.text.toStdString();
            EXPECT_TRUE(code.startsWith(item.text.chopped(1))) << item.text.toStdString();
            ++cut;
        }
    }
    // Counts a cut cell for each column on the first page, which also shows that none of the
    // twelve was dropped to make room for the others.
    EXPECT_EQ(cut, kColumns);
}

// The words of a fitted list wrap over as many lines as they are drawn in:
// never fewer (the text would be cut), never more (the row would be left
// with an empty line), in columns of several widths kept as designed.
// Texts of one script and of several; spaces where a line may break that
// a line-break finder does not offer; glyphs reaching past their advance;
// letter pairs drawn further apart; no-break spaces; characters another
// font draws with taller lines; joined, combined and right-to-left ones.
// Counting lines from characters' advances fails on several of these.
TEST(ReportLayoutTest, WrappedWordsTakeTheLinesTheyAreDrawnIn)
{
    // The texts are all different, so a printed item can be recognised by its text and the count
    // at the end comes out even.
    const QStringList words = {
        QStringLiteral("物品名称1234号"),
        QStringLiteral("Stainless AVA WAVE To-Yo bracket, type LT"),
        QStringLiteral("不锈钢 六角 螺栓 M8×40 GB/T 5783"),
        QStringLiteral("（进口）高强度、耐腐蚀，“特种”合金《标准件》"),
        QStringLiteral("超长名称") + QString(40, QChar(0x9F99)),
        QStringLiteral("a") + QString(60, u'w'),
        QStringLiteral("  前后 有空格  "),
        QStringLiteral("304 6204-2RS 1200×600 16GBR1/4"),
        QStringLiteral("1200×600 6204-2RS密封圈 3.5mm、阀门 A4200/黑色/（国产） 卷尺 1200×600、Type-C 墨盒 R1/4，垫片 Latitude"),
        QStringLiteral("9134854170909185'fifty x  ‐office"),
        QStringLiteral("特特、 特特、 特特、  "),
        QStringLiteral("typeStainless$5iiii栓锈耐Tj（‐Tj耐耐x$5：--"),
        QStringLiteral("㐀㐁㐂㐃㐄㐅㐆㐇㐈㐉㐊㐋"),
        QStringLiteral("表情😀符号与补充字符𠀀𠀁"),
        QStringLiteral("العربية والصينية 混排"),
        QStringLiteral("e\u0301te\u0301 combinés"),
    };
    // Each text breaks at different places in each width, so a wrong line count that one width
    // hides can show in another.
    for (const double width : {1.5, 2.2, 3.0, 4.0}) {
        SCOPED_TRACE(width);
        Report report;
        ReportTemplate& t = report.design();
        t.detail.fitText = true;
        // Keeps both columns at the width under test; spread over the page, the four widths would
        // all become the same.
        t.detail.adaptMethod = 0;
        for (const char* name : {"编号", "名称"}) {
            ReportColumn c;
            c.name = c.title = c.field = QString::fromUtf8(name);
            c.width = width;
            t.detail.columns.push_back(c);
        }
        QObject::connect(&report, &Report::fetchRecord, &report, [&] {
            ReportRecordset& r = report.records();
            r.addField(QStringLiteral("编号"));
            r.addField(QStringLiteral("名称"));
            for (int i = 0; i < words.size(); ++i) {
                r.append();
                // A short code on one line: the height of the row is then set by the words alone.
                r.setValue(0, QStringLiteral("N%1").arg(i));
                r.setValue(1, words.at(i));
                r.post();
            }
        });
        ASSERT_TRUE(report.run());
        const PdfLaidOutReport laid = LayOutAsThePdfExport(report);
        // This is the side of too few lines: a row lower than its drawn text would show up as a
        // cut.
        EXPECT_EQ(laid.cuts, QStringList());
        // Exists only to measure: it has the 600 dpi of a PDF file, so fonts come out as they do
        // in the export, and its output is discarded.
        QPdfWriter pdf(QStringLiteral("/dev/null"));
        pdf.setResolution(600);
        QPainter painter(&pdf);
        int found = 0;
        for (int page = 0; page < laid.layout.pageCount(); ++page) {
            for (const ReportPageItem& item : laid.layout.items(page)) {
                // An item counts only if it holds a complete text from the list, which passes over
                // titles and codes.
                if (!words.contains(item.text))
                    continue;
                ++found;
                SCOPED_TRACE(item.text.toStdString());
                painter.setFont(item.font);
                // The room and the wrapping options come from the layout's own functions, so the
                // text is measured here under the rules it is painted by.
                const QRectF room = ReportLayout::textRect(item, &pdf);
                const QRectF needed = painter.boundingRect(room, item.text, ReportLayout::textOption(item));
                const double line = QFontMetricsF(item.font, &pdf).height();
                if (needed.height() < 1.5 * line)
                    continue;  // one line in a row of the least height
                EXPECT_TRUE(item.wrap);
                // This is the side of too many lines: a text of three lines in a room for four
                // needs no more than the room less one line and fails.
                EXPECT_GT(needed.height(), room.height() - line);
            }
        }
        // Shows that each text was met and measured; one that was dropped, split or altered would
        // be missing from the count.
        EXPECT_EQ(found, words.size());
    }
}
