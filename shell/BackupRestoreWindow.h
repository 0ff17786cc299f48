#pragma once

#include "core/SharedWindowNames.h"
#include "platform/ui/Window.h"

class QPushButton;
class QTabWidget;
class QTreeWidget;

// "备份信息": the recorded backups, newest first; restore the chosen one or
// forget the ticked ones. Opened modally from "数据恢复".
class BackupRestoreWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = kBackupRestoreWindowName;
    explicit BackupRestoreWindow(QWidget* parent = nullptr);

    QTabWidget* 选择夹1;
    QTreeWidget* 超级列表框1;  // columns: sequence number, backup record; items tickable
    QPushButton* Button_增加;  // "还原"
    QPushButton* Button_删除;
    QPushButton* Button_帮助;

    void fillList();
    void restoreSelected();
    void deleteTicked();

protected:
    void onFirstActivated() override;
};

// Menu commands: back up now (kBackupCommand, BackupMenuCommand) and compress
// the database.
inline constexpr const char* kCompressDatabaseCommand = "CompressDatabaseCommand";

// Registers the backup window and the two commands with the window registry.
void RegisterBackupWindows();

// Closes every open window but the main windows and `keep`; false when one
// of them refused to close.
bool CloseOtherWindows(const QWidget* keep);
