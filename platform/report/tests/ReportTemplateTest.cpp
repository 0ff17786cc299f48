/*
 * Checks report templates on their way to disk and back: what is saved must load equal, and a file
 * or path that cannot be used must give a failure with a telling error text. fullTemplate() builds
 * the filled sample that the saving tests share, and files go into a temporary folder that belongs
 * to one test and is removed with it. Two further tests pin the mapping of alignment numbers to Qt
 * flags and the extension put on chosen file names.
 */
#include "platform/report/ReportTemplate.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A template that uses every part of the format.
ReportTemplate fullTemplate()
{
    // Whatever is not set below keeps its default and goes through the round trip as well. A newly
    // added member is put to the test only if it gets a value other than its default here.
    ReportTemplate t;
    t.title = QStringLiteral("收　货　单");
    t.page.landscape = true;
    t.page.marginLeft = 2.0;
    t.font.family = QStringLiteral("黑体");
    // The second default is a null QString. Qt compares null and empty strings as equal, so it may
    // come back from the file as either.
    t.parameters = {{QStringLiteral("参数1"), QStringLiteral("默认")}, {QStringLiteral("参数2"), QString()}};
    t.fields = {{QStringLiteral("物品名称"), ReportField::Type::Text}, {QStringLiteral("数量"), ReportField::Type::Number}};
    t.query = {QStringLiteral("SELECT 物品名称, 数量 FROM 库房明细 WHERE 单据编号 = ?"), {QStringLiteral("参数2")}};
    ReportBox title;
    title.name = QStringLiteral("标题");
    title.text = QStringLiteral("{参数1}");
    title.center = true;
    title.font.size = 18;
    title.font.bold = true;
    title.align = ReportAlign::MiddleCenter;
    t.reportHeader = {1.59, true, {title}};
    ReportColumn c;
    c.name = c.title = c.field = QStringLiteral("数量");
    c.width = 2.2;
    c.titleCell.backColor = 12632256;
    c.contentCell.canGrow = true;
    c.contentCell.format = QStringLiteral("0.00");
    c.total = QStringLiteral("sum");
    t.detail.columns = {c};
    t.detail.borders = 3;
    ReportBox total;
    // A summary box is described by field and function, while the other boxes here carry a text.
    total.kind = ReportBox::Kind::Summary;
    total.field = QStringLiteral("数量");
    total.function = QStringLiteral("sum");
    t.reportFooter = {0.8, false, {total}};
    ReportBox page;
    page.text = QStringLiteral("第{页码}页");
    t.pageFooter = {0.6, false, {page}};
    return t;
}

} // namespace

TEST(ReportTemplateTest, SavedTemplateLoadsBackUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cg.json"));
    const ReportTemplate t = fullTemplate();
    QString error;
    // An assertion, because the load below has nothing to read if the save failed.
    ASSERT_TRUE(t.saveToFile(path, &error)) << error.toStdString();
    const auto loaded = ReportTemplate::loadFromFile(path, &error);
    ASSERT_TRUE(loaded) << error.toStdString();
    // Compares through the template's own equality, so a member which that leaves out could get
    // lost unnoticed.
    EXPECT_EQ(*loaded, t);
}

TEST(ReportTemplateTest, UnreadableFilesAreRefusedWithAReason)
{
    QTemporaryDir dir;
    // Each case gets one step further than the one before: no JSON at all, JSON without the format
    // mark, then the right mark with a version of 99.
    struct Case {
        const char* content;
        const char* reason;
    } cases[] = {
        {"{ not json", "格式错误"},
        {R"({"title": "x"})", "不是本系统的报表模板文件"},
        {R"({"format": "storekeeper-report", "version": 99})", "版本较新"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("t.json"));
        QFile f(path);
        // The cases share one file name, so the content of the case before has to go first.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        // Closing writes out the buffered text before the loader opens the same file.
        f.close();
        QString error;
        EXPECT_FALSE(ReportTemplate::loadFromFile(path, &error)) << c.content;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
    QString error;
    EXPECT_FALSE(ReportTemplate::loadFromFile(dir.filePath(QStringLiteral("missing.json")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.json")));
}

TEST(ReportTemplateTest, SaveIntoAMissingFolderFailsWithTheFileName)
{
    QTemporaryDir dir;
    // The folder is never created, and saving must not create it either. The error has to hold the
    // whole path, not just the file's own name.
    const QString path = dir.filePath(QStringLiteral("无此文件夹/t.json"));
    QString error;
    EXPECT_FALSE(fullTemplate().saveToFile(path, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
}

TEST(ReportTemplateTest, AlignmentFlagsMapToQt)
{
    // 34 is 32 + 2, centred both ways, and 68 further down is 64 + 4, right and bottom. A number
    // with no vertical part, such as 1, falls back to the top.
    EXPECT_EQ(ReportAlign::toQt(34), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(ReportAlign::toQt(1), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(ReportAlign::toQt(68), Qt::AlignRight | Qt::AlignBottom);
    // 7 is 1 + 2 + 4, all three horizontal bits at once, and the centre is to win.
    EXPECT_EQ(ReportAlign::toQt(7), Qt::AlignHCenter | Qt::AlignTop);
}

TEST(ReportTemplateTest, ChosenFileNamesGetTheTemplateExtension)
{
    EXPECT_EQ(WithTemplateExtension(QStringLiteral("a.json")), QStringLiteral("a.json"));
    // An extension in other letter case counts and is left as typed. Below, a part of it, or one
    // in the middle of the name, does not count, so the full extension is added.
    EXPECT_EQ(WithTemplateExtension(QStringLiteral("a.Json")), QStringLiteral("a.Json"));
    EXPECT_EQ(WithTemplateExtension(QStringLiteral("a.jso")), QStringLiteral("a.jso.json"));
    EXPECT_EQ(WithTemplateExtension(QStringLiteral(".json.txt")), QStringLiteral(".json.txt.json"));
}
