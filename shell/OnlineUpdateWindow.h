#pragma once

#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/ui/Window.h"
#include "shell/OnlineUpdate.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QThread;
class QTreeWidget;

// "在线升级程序": welcome, check, file list and finish pages. The list check
// runs on the window thread; the downloads on a worker of their own, which
// reports to the window through queued calls. Closing the window cancels
// what is running and drops what was downloaded.
class OnlineUpdateWindow : public Window {
    Q_OBJECT

public:
    explicit OnlineUpdateWindow(QWidget* parent = nullptr);
    ~OnlineUpdateWindow() override;

    // Header.
    QLabel* 标签1;
    QProgressBar* 图片框3;  // busy sign
    QTabWidget* pages;
    // Page 0.
    QLabel* Label_欢迎;
    QPushButton* Button_下一步;
    QPushButton* Button_取消;
    // Page 1.
    QLabel* 标签6;
    QProgressBar* 进度条2;  // list download
    QProgressBar* 进度条1;  // files checked
    QPushButton* Button_退出;
    // Page 2.
    QTreeWidget* 超级列表框1;  // 待下载文件, 存放目录, 状态
    QProgressBar* 下载进度;
    QPushButton* Button_更新;
    // Page 3.
    QLabel* 标签5;
    QCheckBox* 选择框_运行;
    QPushButton* Button_完成;

    void CheckForUpdates();
    void StartDownloadUpdates();
    void FinishUpdate();
    bool downloading() const;

protected:
    void onCreated() override;
    bool mayClose() override;
    void onWillBeDestroyed() override;

private:
    QString withProductName(const QString& text) const;
    void showFinishPage(const QString& text, const QString& title);
    void showDownloadProgress(qint64 total, qint64 received, qint64 elapsedMs, qint64 receivedByCall);
    void stopWorker();

    std::vector<UpdateFile> m_files;
    QThread* m_worker = nullptr;
    // Shared with the worker, which may outlive a window that could not wait for it.
    std::shared_ptr<std::atomic_bool> m_cancel = std::make_shared<std::atomic_bool>(false);
    bool m_checking = false;
    bool m_closeAfterCheck = false;
    bool m_finished = false;
    bool m_replaceFailed = false;  // "完成(&O)" then only closes the window
};

// Fills gUpdateSettings, empties the pending downloads and shows the wizard
// modally.
void OpenUpdateWindow(const QString& productName, const QString& localFolder, const QString& primaryBase,
                      const QString& fallbackBase);
// The "在线升级" tile: the product name and the two servers of the settings.
void StartOnlineUpdate();
inline constexpr const char* kStartOnlineUpdate = "StartOnlineUpdate";
// Registers "StartOnlineUpdate" with the window registry.
void RegisterOnlineUpdateWindow();
