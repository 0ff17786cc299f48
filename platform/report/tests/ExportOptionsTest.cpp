/*
 * Checks how a typed or browsed file name becomes a workbook path, and how the export dialog
 * refuses a blank one. The path rule is tried on its own first, then through the dialog, whose
 * choice() gives the settled path. File dialogs and message boxes are answered by scripted
 * objects, which have to exist before the click or the accept() that would open a real one.
 */
#include "platform/report/ExportOptions.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedMessageBoxes.h"

TEST(ExportOptionsTest, TheTypedNameEndsAsAWorkbookOnce)
{
    // An ending .xlsx in either case stays as typed, and an ending .xls is exchanged. Only the
    // very end counts: x.xls.bak is given a further ending.
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/入库", "/tmp/入库.xlsx"},       {"/tmp/入库.xlsx", "/tmp/入库.xlsx"}, {"/tmp/入库.XLSX", "/tmp/入库.XLSX"},
        {"/tmp/x.xls", "/tmp/x.xlsx"},       {"/tmp/x.XLS", "/tmp/x.xlsx"},       {"/tmp/x.xls.bak", "/tmp/x.xls.bak.xlsx"},
    };
    for (const auto& [typed, written] : cases)
        EXPECT_EQ(ExportOptions::WorkbookPath(QString::fromUtf8(typed)), QString::fromUtf8(written)) << typed;
}

TEST(ExportOptionsTest, DialogOffersTheFileAndGivesBackWhatTheUserSettled)
{
    ExportOptionsDialog dialog({QStringLiteral("/tmp/程序/单据汇总.xlsx"), true});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("导出选项"));
    EXPECT_EQ(dialog.pathEdit()->text(), QDir::toNativeSeparators(QStringLiteral("/tmp/程序/单据汇总.xlsx")));
    EXPECT_TRUE(dialog.openBox()->isChecked());

    // The blanks must go before the ending is looked at: with the last one left on, .xls would not
    // be the end of the name.
    dialog.pathEdit()->setText(QStringLiteral("  /tmp/别处/汇总.xls "));
    dialog.openBox()->setChecked(false);
    const ExportOptions::Choice typed = dialog.choice();
    EXPECT_EQ(typed.path, QStringLiteral("/tmp/别处/汇总.xlsx"));
    EXPECT_FALSE(typed.openWhenDone);

    // Browsing puts the chosen workbook into the box.
    ScriptedFileDialogs files;
    // One answer is queued for two clicks, so the second click finds none left and acts as a
    // cancelled browse.
    files.answer(QStringLiteral("/tmp/选的/表"));
    dialog.findChild<QPushButton*>(QStringLiteral("Button_浏览"))->click();
    ASSERT_EQ(files.asked().size(), 1u);
    EXPECT_EQ(files.asked().front().kind, FileDialog::Kind::Save);
    EXPECT_EQ(dialog.choice().path, QStringLiteral("/tmp/选的/表.xlsx"));
    // A cancelled browse keeps what was there.
    dialog.findChild<QPushButton*>(QStringLiteral("Button_浏览"))->click();
    EXPECT_EQ(dialog.choice().path, QStringLiteral("/tmp/选的/表.xlsx"));
}

TEST(ExportOptionsTest, AnEmptyFileNameIsRefusedAndTheDialogStays)
{
    ScriptedMessageBoxes boxes;
    ExportOptionsDialog dialog({QStringLiteral("/tmp/a.xlsx"), true});
    // The dialog is shown first, otherwise the visibility check after the refused accept() would
    // say nothing.
    dialog.show();
    dialog.pathEdit()->setText(QStringLiteral("   "));
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().front(), QStringLiteral("请输入导出文件名！"));

    dialog.pathEdit()->setText(QStringLiteral("/tmp/b"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
