#pragma once

#include <memory>

#include "core/ReportHosts.h"
#include "platform/ui/Window.h"

class QLabel;
class QLineEdit;
class QTreeWidgetItem;
class Report;
class StatusBar;
class ToolBar;
class TreeBox;
struct StockStatement;

// "库存状况": the stock of the warehouses the user may see, by category or
// by a typed search, in the report viewer.
class StockStatusWindow : public Window {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "StockStatusWindow";

    explicit StockStatusWindow(QWidget* parent = nullptr);
    ~StockStatusWindow() override;

    Report* report() const { return m_report.get(); }
    ReportViewer* viewer() const { return m_host.viewer(); }

    // The tree's current node chosen by the user.
    void ReloadForCategory(QTreeWidgetItem* item);
    void SearchStock(const QString& text);
    void RunToolbarCommand(int button);
    void OpenStockMovement(int record);

    ToolBar* 工具条1 = nullptr;
    TreeBox* 树型框1 = nullptr;
    QLabel* 标签21 = nullptr;
    QLineEdit* Edit_搜索 = nullptr;
    StatusBar* 状态条1 = nullptr;

protected:
    void onCreated() override;
    void onSizeChanged() override;

private:
    void showStatement(const StockStatement& statement);

    ReportViewerHost m_host;
    std::unique_ptr<Report> m_report;
    bool m_programSelects = false;
};

// The small notice shown while the stock status list is fetched.
class StockStatusWaitWindow : public Window {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "StockStatusWaitWindow";

    explicit StockStatusWaitWindow(QWidget* parent = nullptr);

    QLabel* 标签1 = nullptr;
};

void OpenStockStatusWindow();
void OpenStockStatusWaitWindow();
// Closes the notice when it is open.
void CloseStockWaitWindow();
