#pragma once

#include <QStringList>

#include <memory>

#include "platform/ui/Window.h"

class QFrame;
class QLabel;
class QPushButton;
class QThread;
struct DeskStatement;

// "工作提示": the documents waiting for the user's approval, the reminder
// counters, and the birthday and stock-alert lists.
class DeskWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "DeskWindow";

    explicit DeskWindow(QWidget* parent = nullptr);
    ~DeskWindow() override;

    QPushButton* 超级按钮1;
    QPushButton* Cbutton_本日生日员工;
    QPushButton* Cbutton_本月生日员工;
    QPushButton* Cbutton_本月生日员工2;  // hidden, no action
    QPushButton* Cbutton_库存上下限警报;
    QLabel* LB_固定资产数量;
    QFrame* 外形框1;
    QPushButton* 刷新显示;
    QPushButton* 导出数据;
    QPushButton* 打印表格;
    QPushButton* 关闭窗口;
    QPushButton* 图形按钮1;  // closes
    QPushButton* 图形按钮2;  // minimises

    // The waiting documents into the grid, their count into 超级按钮1, then
    // the counters counted anew.
    void LoadTodoList();
    // The counters: the texts the timer handed over, else counted on a
    // worker of its own; the captions change when it is done.
    void RefreshDeskCounters();
    bool countingCounters() const { return m_counter != nullptr; }
    void FormatDeskGrid();
    void OpenTodoDocument();

signals:
    void countersShown();

protected:
    void onCreated() override;
    void onFirstActivated() override;
    void onWillBeDestroyed() override;

private:
    void showList(const DeskStatement& statement, const QString& title);
    void showWaitingDocuments();
    void showCounters(const QStringList& texts);

    std::unique_ptr<QThread> m_counter;
    QStringList m_counted;
};

// Registers the desk and the timer command the main windows call.
void RegisterDeskWindows();
