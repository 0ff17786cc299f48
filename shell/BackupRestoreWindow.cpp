/*
 * Shows the backup records of the open database in a modal window, where one can be restored or
 * several deleted. The list is filled from gConnection on first activation. A restore goes by the
 * selected row and a deletion by the ticked boxes, two independent choices, and both pass the text
 * of column 1 on as the record. The restore calls back into this code to close the other windows
 * and to reopen the connection.
 */
#include "shell/BackupRestoreWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/ProgramEnd.h"
#include "core/RightCheck.h"
#include "core/WindowRegistry.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"
#include "shell/DatabaseBackup.h"
#include "shell/ProgramStart.h"

namespace {

// CloseOtherWindows passes over these, so they stay open through a restore.
const QStringList kMainWindows = {kWarehouseMainWindowName, kAssetMainWindowName};

} // namespace

BackupRestoreWindow::BackupRestoreWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("备份信息"));
    resize(380, 314);

    选择夹1 = new QTabWidget(this);
    超级列表框1 = new QTreeWidget;
    超级列表框1->setColumnCount(2);
    超级列表框1->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("备份记录")});
    超级列表框1->setRootIsDecorated(false);
    超级列表框1->header()->setStretchLastSection(true);
    选择夹1->addTab(超级列表框1, QStringLiteral("备份记录"));
    Button_增加 = new QPushButton(QStringLiteral("还原"), this);
    Button_删除 = new QPushButton(QStringLiteral("删除"), this);
    Button_帮助 = new QPushButton(QStringLiteral("帮助"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_增加);
    buttons->addWidget(Button_删除);
    buttons->addWidget(Button_帮助);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(选择夹1);
    layout->addLayout(buttons);

    connect(Button_增加, &QPushButton::clicked, this, &BackupRestoreWindow::restoreSelected);
    connect(Button_删除, &QPushButton::clicked, this, &BackupRestoreWindow::deleteTicked);
}

void BackupRestoreWindow::onFirstActivated()
{
    fillList();
}

// The list is emptied before the read, so a failed read leaves it empty and no row from an earlier
// fill can be acted on.
void BackupRestoreWindow::fillList()
{
    超级列表框1->clear();
    QStringList records;
    if (!ReadBackupRecords(gConnection, &records)) {
        MessageBoxService::show(QStringLiteral("程序出错了，出错信息：\r\n") + gConnection.errorText());
        return;
    }
    for (int i = 0; i < records.size(); ++i) {
        auto* item = new QTreeWidgetItem(超级列表框1, {QString::number(i + 1), records[i]});
        item->setCheckState(0, Qt::Unchecked);
    }
}

void BackupRestoreWindow::restoreSelected()
{
    // Only a row the user selected: the keyboard's current row may be one
    // nobody picked, and a restore cannot be undone.
    const QList<QTreeWidgetItem*> selected = 超级列表框1->selectedItems();
    const QTreeWidgetItem* item = selected.isEmpty() ? nullptr : selected.first();
    RestoreHooks hooks;
    // False from here means some window stayed open; this window is spared because its own method
    // is still running.
    hooks.closeOtherWindows = [this] { return CloseOtherWindows(this); };
    // OpenProgramConnection takes no connection, so the hook answers false for any other than
    // gConnection.
    hooks.reopen = [](Connection& connection) { return &connection == &gConnection && OpenProgramConnection(); };
    // With no row selected the record is an empty string, and RestoreDatabase is still called.
    switch (RestoreDatabase(gConnection, BackupFolderSetting(), item ? item->text(1) : QString(), hooks)) {
    case RestoreResult::Restored:
        close();
        break;
    case RestoreResult::ConnectionLost:
        Relogin(false);
        break;
    case RestoreResult::NotStarted:
    case RestoreResult::Failed:
        break;
    }
}

void BackupRestoreWindow::deleteTicked()
{
    if (!RequireRight(QStringLiteral("51")))
        return;
    if (!MessageBoxService::ask(QStringLiteral("确定要删除被勾选的记录吗？")))
        return;
    // Runs from the last row up, because deleting an item moves the later ones: with rows 0 to 2,
    // removing row 2 leaves 0 and 1 where they were.
    for (int i = 超级列表框1->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = 超级列表框1->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        if (DeleteBackupRecord(gConnection, item->text(1), ActingUser{gCurrentUser.用户.编号, QStringLiteral("51")})) {
            delete item;
        } else if (IsActingUserRefusal(gConnection.errorText())) {
            // A refusal concerns the user, not the record, so the remaining ticked rows are not
            // tried. Rows already deleted stay deleted.
            MessageBoxService::show(gConnection.errorText(), MessageBoxService::Information);
            return;
        }
    }
}

// True when no window is left to close, also when there was none. A null `keep` spares no extra
// window.
bool CloseOtherWindows(const QWidget* keep)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<Window*>(widget);
        if (!window || window == keep || !window->isVisible() || window->isClosing()
            || kMainWindows.contains(window->className()))
            continue;
        // The first window that refuses to close ends the loop; those closed before it are not
        // brought back.
        if (!window->close())
            return false;
    }
    return true;
}

void RegisterBackupWindows()
{
    RegisterWindow(BackupRestoreWindow::kWindowName, [] { WindowLoader::loadModal(new BackupRestoreWindow); });
    RegisterWindow(kBackupCommand, [] { BackupMenuCommand(); });
    RegisterWindow(kCompressDatabaseCommand, [] { CompressDatabase(); });
}
