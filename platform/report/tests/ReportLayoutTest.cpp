#include "platform/report/ReportLayout.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <cmath>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/report/Report.h"
#include "platform/testing/ReportCuts.h"

namespace {

// A list of numbered rows with a repeated header and a page footer.
void buildList(Report& report, int rows)
{
    ReportTemplate& t = report.design();
    t.title = QStringLiteral("物品清单");
    ReportBox title;
    title.text = QStringLiteral("物品清单");
    title.center = true;
    title.width = 5;
    title.height = 1;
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
    QObject::connect(&report, &Report::fetchRecord, &report, [&report, rows] {
        ReportRecordset& r = report.records();
        r.addField(QStringLiteral("编号"));
        r.addField(QStringLiteral("名称"));
        for (int i = 1; i <= rows; ++i) {
            r.append();
            r.setValue(QStringLiteral("编号"), QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')));
            r.setValue(QStringLiteral("名称"), QStringLiteral("物品%1").arg(i));
            r.post();
        }
    });
}

QImage screen()
{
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
    ASSERT_GE(layout.pageCount(), 3);

    QStringList numbers;
    for (int p = 0; p < layout.pageCount(); ++p) {
        const QStringList texts = layout.pageTexts(p);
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
    ASSERT_EQ(numbers.size(), 120);
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(numbers.at(i), QStringLiteral("N%1").arg(i + 1, 4, 10, QLatin1Char('0')));
}

TEST(ReportLayoutTest, ColumnsAreFittedToThePageWidth)
{
    Report report;
    buildList(report, 1);
    report.design().detail.columns[0].width = 1;
    report.design().detail.columns[1].width = 3;
    ASSERT_TRUE(report.run());
    const QImage device = screen();
    const ReportLayout layout = ReportLayout::build(report, &device);
    double left = 1e9;
    double right = 0;
    double firstWidth = 0;
    for (const ReportPageItem& item : layout.items(0)) {
        if (item.text == QStringLiteral("编号"))
            firstWidth = item.rect.width();
        if (item.text == QStringLiteral("编号") || item.text == QStringLiteral("名称")) {
            left = std::min(left, item.rect.left());
            right = std::max(right, item.rect.right());
        }
    }
    const double cm = 96 / 2.54;
    EXPECT_NEAR(left, 1.5 * cm, 0.5);
    EXPECT_NEAR(right, (21 - 1.5) * cm, 0.5);
    EXPECT_NEAR(firstWidth, 18 * cm / 4, 0.5);
}

TEST(ReportLayoutTest, GrowingCellsWrapLongTextAndOthersShrinkTheirFont)
{
    Report report;
    buildList(report, 0);
    ReportTemplate& t = report.design();
    t.detail.columns[1].contentCell.canGrow = true;
    t.detail.adaptMethod = 0;
    const QString longText = QString(80, QChar(0x6C34));  // 80 × 水
    QObject::disconnect(&report, &Report::fetchRecord, nullptr, nullptr);
    QObject::connect(&report, &Report::fetchRecord, &report, [&] {
        report.records().addField(QStringLiteral("编号"));
        report.records().addField(QStringLiteral("名称"));
        report.records().append();
        report.records().setValue(QStringLiteral("编号"), longText);
        report.records().setValue(QStringLiteral("名称"), longText);
        report.records().post();
    });
    ASSERT_TRUE(report.run());
    QImage device = screen();
    const ReportLayout layout = ReportLayout::build(report, &device);
    const ReportPageItem* fixed = nullptr;
    const ReportPageItem* growing = nullptr;
    for (const ReportPageItem& item : layout.items(0)) {
        if (item.text == longText)
            (fixed ? growing : fixed) = &item;  // 编号 comes first
    }
    ASSERT_TRUE(fixed && growing);
    const double rowHeight = 0.58 * 96 / 2.54;
    EXPECT_GT(growing->rect.height(), 3 * rowHeight);
    EXPECT_TRUE(growing->wrap);
    EXPECT_EQ(growing->font.pointSizeF(), 10.0);
    EXPECT_LT(fixed->font.pointSizeF(), 10.0);
    // Too long for one line even at the least font size: broken over the grown row.
    EXPECT_TRUE(fixed->wrap);
    EXPECT_EQ(CutReportTexts(layout, &device), QStringList());
}

TEST(ReportLayoutTest, FreeBandIsRepeatedForEveryRecordWithItsFields)
{
    Report report;
    ReportTemplate& t = report.design();
    t.parameters = {{QStringLiteral("单位名称"), QStringLiteral("本公司")}};
    ReportBox line;
    line.text = QStringLiteral("{单位名称}:{资产名称}");
    line.width = 8;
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
    EXPECT_EQ(layout.pageTexts(0), (QStringList{QStringLiteral("本公司:电脑"), QStringLiteral("本公司:打印机")}));
}

TEST(ReportLayoutTest, CancelledLayoutHasNoPages)
{
    Report report;
    buildList(report, 1000);
    ASSERT_TRUE(report.run());
    const QImage device = screen();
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
    t.detail.fitText = false;
    struct Kind {
        const char* field;
        int align;
        double width;
        bool grow;
        bool underline;
        const char* text;
    };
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
        if (k.underline)
            c.contentCell.font.underline = true;
        t.detail.columns.push_back(c);
    }
    t.detail.adaptMethod = 0;
    QObject::connect(&report, &Report::fetchRecord, &report, [&] {
        ReportRecordset& r = report.records();
        for (const Kind& k : kinds)
            r.addField(QString::fromUtf8(k.field));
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
    const ReportLayout layout = ReportLayout::build(report, &picture);
    ASSERT_GE(layout.pageCount(), 2);
    const auto paint = [&](int page) {
        QPainter painter(&picture);
        layout.paintPage(painter, page);
        painter.end();
        return QByteArray(picture.data(), picture.size());
    };
    QImage image(layout.pageSize().toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(picture.logicalDpiX() * 10000 / 254);
    image.setDotsPerMeterY(picture.logicalDpiY() * 10000 / 254);
    const auto render = [&](int page) {
        image.fill(Qt::white);
        QPainter painter(&image);
        layout.paintPage(painter, page);
        painter.end();
        return image.copy();
    };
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
TEST(ReportLayoutTest, TextsWiderThanTheirCellsAreShrunkOrWrappedNeverCut)
{
    struct Case {
        const char* what;
        bool grow;
        bool fit;
        bool smallerFont;  // the texts fit by a smaller font on one line, else on more lines
    };
    const Case cases[] = {
        {"growing cells of a fitting report", true, true, true},
        {"growing cells of a report that does not fit", true, false, false},
        {"fixed cells of a fitting report", false, true, true},
    };
    const QStringList values = {QStringLiteral("GDZC2026000001"), QStringLiteral("2026-12-18"),
                                QStringLiteral("1234567.89")};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Report report;
        ReportTemplate& t = report.design();
        t.font.size = 9;
        t.detail.fitText = k.fit;
        t.detail.adaptMethod = 0;
        ReportBox label;
        label.kind = ReportBox::Kind::Field;
        label.field = QStringLiteral("编号");
        label.width = 1.6;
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
        // The grid's one row of texts, under the header and the column titles.
        const double rowTop = (1.5 + 1.5 + 0.58) * 600 / 2.54;
        int seen = 0;
        for (const ReportPageItem& item : layout.items(0)) {
            if (!values.contains(item.text) || std::abs(item.rect.top() - rowTop) > 1)
                continue;
            ++seen;
            EXPECT_EQ(item.font.pointSizeF() < 9, k.smallerFont) << item.text.toStdString();
            EXPECT_EQ(item.wrap, !k.smallerFont) << item.text.toStdString();
        }
        EXPECT_EQ(seen, values.size());
        // The page holds each text whole, as the PDF's text does.
        EXPECT_TRUE(layout.pageTexts(0).contains(values.at(0)));
    }
}
