/*
 * Drives the report designer as a user does, by mouse, property panel and file commands, and
 * judges it by its design in memory and by the JSON file it saves. A test opens a file, selects a
 * box, changes something and saves; values typed into the panel go into the template with post().
 * The fixture writes a small template to a temporary directory, and scripted message boxes and a
 * preset file name keep dialogs from waiting for a user.
 */
#include "platform/report/ReportDesigner.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/report/Report.h"
#include "platform/testing/ScriptedMessageBoxes.h"

namespace {

// Members are destroyed in reverse order, so the designer goes before the temporary directory that
// holds its files.
class ReportDesignerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReportTemplate t;
        t.title = QStringLiteral("领料单");
        ReportBox title;
        title.name = QStringLiteral("标题");
        title.text = QStringLiteral("领料单");
        title.left = 2;
        title.top = 0.2;
        title.width = 5;
        title.height = 1;
        t.reportHeader = {1.5, false, {title}};
        ReportColumn c;
        c.name = c.title = c.field = QStringLiteral("物品名称");
        t.detail.columns = {c};
        path = dir.filePath(QStringLiteral("领料单.json"));
        // A fatal failure inside SetUp() keeps the test body from running, so no test starts
        // without its template on disk.
        ASSERT_TRUE(t.saveToFile(path));
        designer.resize(1000, 700);
        designer.show();
        // The lambda reads chosen when the designer asks, not now, so a test may set the name at
        // any time before save(). An empty name stands for a cancelled dialog.
        designer.setFileChooser([this](bool, const QString&) { return chosen; });
    }

    // Reads whatever path names at the time of the call. The file has to exist and parse, since
    // the optional result is dereferenced at once.
    ReportTemplate saved() const { return *ReportTemplate::loadFromFile(path); }

    QTemporaryDir dir;
    QString path;
    QString chosen;
    ReportDesigner designer;
    ScriptedMessageBoxes boxes;
};

} // namespace

TEST_F(ReportDesignerTest, DraggingABoxWithTheMouseMovesItInTheTemplate)
{
    ASSERT_TRUE(designer.openFile(path));
    ASSERT_TRUE(designer.selectBox(QStringLiteral("标题")));
    QGraphicsView* view = designer.canvas();
    QGraphicsItem* item = view->scene()->selectedItems().value(0);
    ASSERT_TRUE(item);
    // Mouse events take viewport pixels, so the box's centre goes from item to scene to view
    // coordinates.
    const QPoint start = view->mapFromScene(item->mapToScene(item->boundingRect().center()));
    const QPoint end = start + QPoint(80, 20);  // 2 cm right, 0.5 cm down
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(view->viewport(), start + QPoint(40, 10));
    QTest::mouseMove(view->viewport(), end);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);

    const ReportBox* box = designer.design().box(QStringLiteral("标题"));
    // 40 pixels make a centimetre on this canvas: 2 + 80/40 = 4.0 and 0.2 + 20/40 = 0.7. The
    // tolerance of 0.05 cm is two pixels.
    EXPECT_NEAR(box->left, 4.0, 0.05);
    EXPECT_NEAR(box->top, 0.7, 0.05);
    EXPECT_TRUE(designer.isDirty());
}

TEST_F(ReportDesignerTest, TypedPropertiesReachTheTemplateOnPost)
{
    ASSERT_TRUE(designer.openFile(path));
    ASSERT_TRUE(designer.selectBox(QStringLiteral("标题")));
    designer.findChild<QLineEdit*>(QStringLiteral("文字"))->setText(QStringLiteral("领料单(副本)"));
    designer.findChild<QDoubleSpinBox*>(QStringLiteral("字号"))->setValue(16);
    designer.findChild<QDoubleSpinBox*>(QStringLiteral("宽"))->setValue(7.5);
    designer.findChild<QPlainTextEdit*>(QStringLiteral("查询语句"))->setPlainText(QStringLiteral("SELECT 物品名称 FROM 库房明细 WHERE 单据编号 = ?"));
    // The separator typed here is the full-width comma of a Chinese keyboard; it must split the
    // names just as it is, giving two entries.
    designer.findChild<QLineEdit*>(QStringLiteral("绑定参数"))->setText(QStringLiteral("参数1，参数2"));
    designer.post();
    ASSERT_TRUE(designer.save());

    const ReportTemplate t = saved();
    const ReportBox& box = t.reportHeader.boxes.at(0);
    EXPECT_EQ(box.text, QStringLiteral("领料单(副本)"));
    EXPECT_DOUBLE_EQ(box.font.size, 16);
    EXPECT_TRUE(box.font.family.isEmpty()) << "the report's font stays inherited: " << box.font.family.toStdString();
    EXPECT_DOUBLE_EQ(box.width, 7.5);
    EXPECT_EQ(t.query.sql, QStringLiteral("SELECT 物品名称 FROM 库房明细 WHERE 单据编号 = ?"));
    EXPECT_EQ(t.query.bind, (QStringList{QStringLiteral("参数1"), QStringLiteral("参数2")}));
    EXPECT_FALSE(designer.isDirty());
}

TEST_F(ReportDesignerTest, BoxesAndColumnsAreAddedAndDeleted)
{
    ASSERT_TRUE(designer.openFile(path));
    ReportBox* total = designer.addBox(ReportDesigner::Band::ReportFooter, ReportBox::Kind::Summary);
    ASSERT_TRUE(total);
    // The name is copied now, so that the check after the save does not depend on the pointer
    // outliving the edits that follow.
    const QString totalName = total->name;
    designer.addColumn(QStringLiteral("数量"));
    // Acts on the column just added, which addColumn() leaves selected; the saved width of 3.3 on
    // the second column shows it.
    designer.resizeSelected(3.3, 0);
    ASSERT_TRUE(designer.selectBox(QStringLiteral("标题")));
    designer.deleteSelected();
    ASSERT_TRUE(designer.save());

    const ReportTemplate t = saved();
    EXPECT_TRUE(t.reportHeader.boxes.empty());
    ASSERT_EQ(t.reportFooter.boxes.size(), 1u);
    EXPECT_EQ(t.reportFooter.boxes[0].name, totalName);
    EXPECT_EQ(t.reportFooter.boxes[0].kind, ReportBox::Kind::Summary);
    // The fixture gives the template no footer, so adding a box there must also leave the band
    // with a height to print it in.
    EXPECT_GT(t.reportFooter.height, 0);
    ASSERT_EQ(t.detail.columns.size(), 2u);
    EXPECT_EQ(t.detail.columns[1].field, QStringLiteral("数量"));
    EXPECT_DOUBLE_EQ(t.detail.columns[1].width, 3.3);
}

TEST_F(ReportDesignerTest, HostCanSwitchTheSaveOff)
{
    ASSERT_TRUE(designer.openFile(path));
    // The handler runs inside save(), after the signal and before the file would be written.
    // Switching the default action off there makes save() return false, with the old text on disk
    // and the change still pending.
    QObject::connect(&designer, &ReportDesigner::saveReport, &designer, [this] { designer.setDefaultAction(false); });
    designer.selectBox(QStringLiteral("标题"));
    designer.setSelectedText(QStringLiteral("不保存"));
    EXPECT_FALSE(designer.save());
    EXPECT_EQ(saved().reportHeader.boxes.at(0).text, QStringLiteral("领料单"));
    EXPECT_TRUE(designer.isDirty());
}

TEST_F(ReportDesignerTest, NewTemplateAsksForANameAndGetsTheExtension)
{
    designer.newReport();
    designer.addBox(ReportDesigner::Band::ReportHeader, ReportBox::Kind::Text);
    chosen = QString();
    EXPECT_FALSE(designer.save());  // cancelled: nothing written
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("新*")}).isEmpty());

    chosen = dir.filePath(QStringLiteral("新模板"));
    ASSERT_TRUE(designer.save());
    // The name was chosen without an ending; fileName() must report the one really written, .json
    // included.
    EXPECT_EQ(designer.fileName(), dir.filePath(QStringLiteral("新模板.json")));
    EXPECT_TRUE(ReportTemplate::loadFromFile(designer.fileName()));
}

TEST_F(ReportDesignerTest, OpeningABrokenFileSaysWhyAndKeepsTheTemplate)
{
    ASSERT_TRUE(designer.openFile(path));
    const QString broken = dir.filePath(QStringLiteral("坏.json"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An object that is never closed cannot parse as JSON. The file is closed before the designer
    // reads it, so the byte is on disk.
    f.write("{");
    f.close();
    // The spy starts after the good file was opened and so counts only signals from the failed
    // attempt.
    QSignalSpy opened(&designer, &ReportDesigner::openReport);
    EXPECT_FALSE(designer.openFile(broken));
    EXPECT_EQ(opened.count(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("打开报表模板失败:")));
    EXPECT_EQ(designer.fileName(), path);
    EXPECT_TRUE(designer.design().box(QStringLiteral("标题")));
}

// The panel and the canvas keep lengths to the hundredth, a template may
// hold more digits (2.0999999999999996 from the arithmetic that made it).
// Selecting, clicking and saving without a change writes back what was read.
TEST_F(ReportDesignerTest, AnUnchangedTemplateIsSavedWithEveryDigitItWasReadWith)
{
    for (const char* name : {"借出凭证.json", "清理凭证.json"}) {
        const QString shipped = QStringLiteral(SK_SOURCE_DIR "/Reports/") + QString::fromUtf8(name);
        const auto original = ReportTemplate::loadFromFile(shipped);
        ASSERT_TRUE(original) << name;
        ReportTemplate t = *original;
        // Puts a number with more than two decimals into the page settings as well, which no box
        // selection touches. The changed template is written to the temporary directory, so the
        // shipped file stays as it is.
        t.page.marginLeft = 1.4999999999999998;
        path = dir.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(t.saveToFile(path)) << name;

        ASSERT_TRUE(designer.openFile(path)) << name;
        QGraphicsView* view = designer.canvas();
        for (ReportBox* box : designer.design().allBoxes()) {
            const QString boxName = box->name;
            ASSERT_TRUE(designer.selectBox(boxName)) << name << " " << boxName.toStdString();
            QGraphicsItem* item = view->scene()->selectedItems().value(0);
            ASSERT_TRUE(item) << boxName.toStdString();
            const QPoint centre = view->mapFromScene(item->mapToScene(item->boundingRect().center()));
            // Press and release fall on the same pixel, so this must count as a selection and not
            // as a drag that rounds the box's position.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
            designer.post();
        }
        ASSERT_TRUE(designer.save()) << name;
        EXPECT_TRUE(saved() == t) << name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Looks at the raw text too, because a number written short would show here whatever the
        // comparison of the parsed templates makes of it.
        EXPECT_TRUE(file.readAll().contains("2.0999999999999996")) << name;
    }
}
