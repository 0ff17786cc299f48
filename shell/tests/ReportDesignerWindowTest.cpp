/*
 * Drives the report designer window through its own commands, with scripted file dialogs and
 * message boxes answering in place of a user, and checks what ends up on disk. The fixture copies
 * a shipped template into a temporary program folder, opens the window and takes the designer
 * control from gReportDesigner. Each answer is queued before the command that asks for it;
 * afterwards the tests compare files, the questions shown or the PDF rendered from the saved
 * template. The last test works without the fixture and opens the window by its registered name.
 */
#include "shell/ReportDesignerWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "core/ReportFiles.h"
#include "core/WindowRegistry.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportOutput.h"
#include "platform/testing/DocumentText.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "platform/testing/TempProgramFolder.h"
#include "platform/ui/WindowLoader.h"

namespace {

class ReportDesignerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(folder.file(QStringLiteral("Reports")));
        path = ReportTemplatePath(QStringLiteral("XT.grf"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(SK_PROGRAM_BIN "/Reports/XT.json"), path));
        // QFile::copy carries the permissions over, so a template installed read-only would give a
        // copy that the save command cannot overwrite.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        window = WindowLoader::loadModeless(new ReportDesignerWindow);
        ASSERT_TRUE(window);
        designer = gReportDesigner.control();
        ASSERT_TRUE(designer);
    }

    void TearDown() override
    {
        if (window)
            window->forceClose();
    }

    // Triggers the first action below the designer with this caption. The trigger returns only
    // after the command has run, dialogs included, so answers must be queued beforehand. FAIL
    // leaves only this helper; the calling test goes on.
    void command(const QString& caption)
    {
        for (QAction* action : designer->findChildren<QAction*>()) {
            if (action->text() == caption) {
                action->trigger();
                return;
            }
        }
        FAIL() << "no command " << caption.toStdString();
    }

    // Opens the shipped template through the designer's own open command.
    void openTemplate()
    {
        dialogs.answer(path);
        command(QStringLiteral("打开"));
        ASSERT_EQ(designer->fileName(), path);
    }

    // A file that cannot be opened reads as empty, the same as an empty file.
    QByteArray fileBytes(const QString& file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Declared first, so the folder exists before the other members and is removed after them.
    TempProgramFolder folder;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs dialogs;
    QString path;
    // Becomes null by itself once the window is deleted, which TearDown and the closing test rely
    // on.
    QPointer<Window> window;
    ReportDesigner* designer = nullptr;
};

} // namespace

TEST_F(ReportDesignerWindowTest, ScriptedEditIsSavedAndTheSavedTemplateRendersIt)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("报表设计器"));
    openTemplate();
    EXPECT_EQ(gReportOpenedInDesigner, 1);

    // Move the number box to 10 cm from the left and change its text, as a
    // user does in the property fields.
    ASSERT_TRUE(designer->selectBox(QStringLiteral("单号")));
    // The property fields are found by object name, so these names must match the ones the
    // designer gives them.
    designer->findChild<QDoubleSpinBox*>(QStringLiteral("左"))->setValue(10);
    designer->findChild<QDoubleSpinBox*>(QStringLiteral("上"))->setValue(0.2);
    auto* text = designer->findChild<QLineEdit*>(QStringLiteral("文字"));
    text->setText(QStringLiteral("退货单编号:{参数2}"));
    boxes.answer(MessageBoxService::Yes);
    command(QStringLiteral("保存"));
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("报表已经更新,是否覆盖保存?")});
    EXPECT_FALSE(designer->isDirty());

    // A separate Report reads the file back, so the checks below see what was written and not the
    // designer's state in memory.
    Report saved;
    ASSERT_TRUE(saved.loadFromFile(path));
    saved.setParameter(QStringLiteral("参数2"), QStringLiteral("XT0099"));
    const QString pdf = folder.file(QStringLiteral("退货单.pdf"));
    ASSERT_TRUE(ReportOutput::exportPdf(saved, pdf));
    const QString pdfText = PdfText(pdf);
    EXPECT_TRUE(pdfText.contains(QStringLiteral("退货单编号:XT0099"))) << pdfText.toStdString();
    EXPECT_FALSE(pdfText.contains(QStringLiteral("单号:XT0099")) && !pdfText.contains(QStringLiteral("编号:XT0099")));
    bool placed = false;
    for (const PdfWord& word : PdfWords(pdf)) {
        if (word.text.startsWith(QStringLiteral("退货单编号"))) {
            // 1.5 cm margin + 10 cm, in points; 1.5 cm + 0.2 cm from the top.
            EXPECT_NEAR(word.box.left(), 11.5 / 2.54 * 72, 4.0);
            // The box starts at 1.7 cm, about 48 points; the limit of 2.5 cm, about 71 points,
            // leaves some room below that.
            EXPECT_LT(word.box.top(), 2.5 / 2.54 * 72);
            placed = true;
        }
    }
    // Without this the test would pass when no word matched and the position was never compared.
    EXPECT_TRUE(placed);
}

TEST_F(ReportDesignerWindowTest, UnchangedTemplateIsSavedWithoutAQuestion)
{
    openTemplate();
    const QByteArray before = fileBytes(path);
    command(QStringLiteral("保存"));
    EXPECT_TRUE(boxes.shown().empty());
    // Parsed templates are compared, not bytes, so a save may lay out the JSON differently as long
    // as the content is equal.
    EXPECT_EQ(ReportTemplate::fromJson(fileBytes(path)), ReportTemplate::fromJson(before));
}

TEST_F(ReportDesignerWindowTest, AnsweringNoSavesUnderANewNameOrNothingAtAll)
{
    openTemplate();
    const QByteArray original = fileBytes(path);
    designer->selectBox(QStringLiteral("单号"));
    designer->setSelectedText(QStringLiteral("改过"));

    // No, then the dialog cancelled: the designer's own save was switched off.
    boxes.answer(MessageBoxService::No);
    dialogs.cancel();
    command(QStringLiteral("保存"));
    EXPECT_EQ(fileBytes(path), original);
    // The one file is the opened template itself: the cancelled dialog left no second file behind.
    EXPECT_EQ(QDir(folder.file(QStringLiteral("Reports"))).entryList(QDir::Files).size(), 1);

    // No, then a name: the template goes there, with the extension added.
    struct Case {
        const char* chosen;
        const char* written;
    } cases[] = {{"副本", "副本.json"}, {"退货.JSON", "退货.JSON"}, {"a.json.bak", "a.json.bak.json"}};
    // Only the end of the name decides, in either case of letters: "副本" gains .json, "退货.JSON"
    // stays as it is, and "a.json.bak" gains .json because it ends in .bak.
    for (const Case& c : cases) {
        boxes.answer(MessageBoxService::No);
        dialogs.answer(folder.file(QStringLiteral("Reports/") + QString::fromUtf8(c.chosen)));
        command(QStringLiteral("保存"));
        const auto copy = ReportTemplate::loadFromFile(folder.file(QStringLiteral("Reports/") + QString::fromUtf8(c.written)));
        ASSERT_TRUE(copy) << c.written;
        EXPECT_EQ(copy->reportHeader.boxes.at(1).text, QStringLiteral("改过"));
    }
    // Three saves under other names must leave the opened template byte for byte as it was.
    EXPECT_EQ(fileBytes(path), original);
    EXPECT_EQ(dialogs.asked().back().filter, ReportDesignerWindow::SaveDialogFilter());
}

TEST_F(ReportDesignerWindowTest, ClosingWithUnsavedChangesAsksFirst)
{
    openTemplate();
    designer->selectBox(QStringLiteral("单号"));
    designer->moveSelected(3, 0.5);
    boxes.answer(MessageBoxService::No);
    window->close();
    EXPECT_TRUE(window && window->isVisible());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("报表还没保存,是否退出?")});

    boxes.answer(MessageBoxService::Yes);
    window->close();
    // Deletion of the closed window is deferred to an event loop, and none runs here, so the
    // pending delete is delivered by hand; otherwise the QPointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_EQ(gReportOpenedInDesigner, 0);
}

TEST_F(ReportDesignerWindowTest, NewTemplateIsSavedByTheDesignerItself)
{
    // No template is opened first, so there is no file to overwrite: the save goes straight to the
    // file dialog without a question, and .json is added to the chosen name.
    designer->addBox(ReportDesigner::Band::ReportHeader, ReportBox::Kind::Text);
    dialogs.answer(folder.file(QStringLiteral("Reports/新模板")));
    command(QStringLiteral("保存"));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(ReportTemplate::loadFromFile(folder.file(QStringLiteral("Reports/新模板.json"))));
}

TEST(ReportDesignerWindowOpening, NavigationOpensOneDesignerWindow)
{
    TempProgramFolder folder;
    RegisterReportDesignerWindow();
    ASSERT_TRUE(OpenWindow(QStringLiteral("ReportDesignerWindow")));
    QPointer<Window> first = WindowLoader::findOpen(QStringLiteral("ReportDesignerWindow"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->size(), QSize(960, 620));
    ASSERT_TRUE(OpenWindow(QStringLiteral("ReportDesignerWindow")));
    // The second opening succeeds too, but must find the window already open; comparing pointers
    // proves that no new one took its place.
    EXPECT_EQ(WindowLoader::findOpen(QStringLiteral("ReportDesignerWindow")), first.data());
    ASSERT_TRUE(gReportDesigner.control());
    EXPECT_EQ(gReportDesigner.control()->size(), first->size());
    // No fixture cleans up after this test, so it closes its window itself, while the temporary
    // folder still exists.
    first->forceClose();
}
