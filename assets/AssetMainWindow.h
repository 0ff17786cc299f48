#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

#include "assets/AssetMainCommands.h"
#include "core/SharedWindowNames.h"
#include "platform/ui/Window.h"

class FlexGrid;
class QAction;
class QDateEdit;
class QFrame;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class StatusBar;
class ToolBar;
class TreeBox;

// Set by the asset register when the chosen tree node has children, so the
// expand or collapse that the same click starts is cancelled once.
extern int gSuppressTreeToggle;

// "固定资产管理系统": the main window of the fixed-asset mode. The window owns
// the menu bar, the two toolbars, the exit question and the accessory date
// box; the category tree, the asset list (gAssetListGrid), the detail pages
// and the status bar are panes that the asset register fills. The shell
// opens it after the login by its registered name.
class AssetMainWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = kAssetMainWindowName;
    explicit AssetMainWindow(QWidget* parent = nullptr);
    ~AssetMainWindow() override;

    QMenuBar* 菜单栏;
    ToolBar* 工具条1;
    ToolBar* 工具条2;
    QWidget* 客户区;  // holds the panes at their template places
    QTabWidget* 选择夹1;
    TreeBox* 树型框1;
    FlexGrid* 资产列表;  // gAssetListGrid
    QTabWidget* 资产信息夹;
    FlexGrid* 配件表格;  // accessory grid of page 配件管理
    QDateEdit* 日期框1;
    QFrame* 外形框2;
    QPushButton* 超级按钮1;   // "增加" of page 维修管理
    QPushButton* 超级按钮23;  // "删除" of page 图片信息
    StatusBar* 状态条1;

    // A top-level menu by its title ("帮助 " keeps its blank).
    QMenu* menu(const QString& title) const;
    // The menu item at a place "menu > item"; nullptr when there is none.
    QAction* menuItem(const QString& place) const;
    // The toolbar button with that caption; nullptr when there is none.
    static QToolButton* toolbarButton(ToolBar* toolbar, const QString& caption);

    // Toolbar clicks by button index (separators count as buttons).
    void DispatchAssetToolbar(int buttonIndex);
    void DispatchWarehouseFunction(int buttonIndex);
    // Asks before the program ends; false, so a close never goes on by itself.
    bool ConfirmAssetExit();
    // About to expand or collapse a node of 树型框1: false cancels it.
    static bool SuppressTreeToggle();
    // A date chosen in 日期框1 for the accessory grid's current cell.
    void CommitAccessoryDate(const QDate& date);

    // The asset register attaches its panes' handlers here (created, first
    // activated, resized through the Window signals) before the window is
    // created; nothing is attached until it exists.
    using PanesAttacher = std::function<void(AssetMainWindow& window)>;
    static void setPanesAttacher(PanesAttacher attacher);

protected:
    void onCreated() override;
    void onFirstActivated() override;
    bool mayClose() override;
    void onWillBeDestroyed() override;

private:
    void buildMenuBar();
    void buildToolbars();
    void buildPanes();

    std::vector<std::pair<QString, QAction*>> m_menuItems;
};

void OpenAssetMainWindow();
// Registers the window and the commands it offers by name.
void RegisterAssetMainWindow();
