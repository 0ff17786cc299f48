#pragma once

#include <QString>

#include <vector>

#include "core/SharedWindowNames.h"
#include "platform/ui/Window.h"

class Canvas;
class PictureButton;
class QLabel;
class QMenu;
class QTabWidget;

// "仓库管理系统V4.0": the main window of the warehouse mode. A header with the
// user, a strip of menu buttons, a group bar choosing one of the tile pages;
// every menu item and tile runs a navigation command.
class WarehouseMainWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = kWarehouseMainWindowName;
    explicit WarehouseMainWindow(QWidget* parent = nullptr);

    Canvas* Pic_标题头背景;
    QLabel* 透明标签40;
    QLabel* 透明标签41;
    QLabel* 透明标签1;
    QLabel* Label_操作人员2;
    QLabel* Label_操作人员;
    QLabel* Label_职位2;
    QLabel* Label_职位;
    PictureButton* 图形按钮4;
    PictureButton* 图形按钮1;
    PictureButton* 图形按钮3;
    QLabel* 图片框9;
    QWidget* Pic_菜单;
    QLabel* 图片框8;
    std::vector<PictureButton*> menuStripButtons;  // Label_系统管理 … Label_辅助功能
    Canvas* 分组栏目;
    Canvas* 画板1;
    QTabWidget* 选择夹1;
    Canvas* 缓冲画板;

    // The tile with that caption on a page (0-based), nullptr when none.
    PictureButton* tile(int page, const QString& caption) const;
    // The popup menu of a strip button or 相关报表 tile ("系统管理", "入库报表", …).
    QMenu* menu(const QString& name) const;

    void chooseGroup(int x, int y);
    void layoutWindow();

protected:
    void onCreated() override;
    void onFirstActivated() override;
    void onSizeChanged() override;
    bool mayClose() override;
    void onWillBeDestroyed() override;

private:
    void buildHeader();
    void buildMenuStrip();
    void buildTiles();
    void initGroupBar();
    void paintTileBackground();
    void showStripMenu(QWidget* button, const QString& menuName);

    std::vector<std::vector<PictureButton*>> m_tiles;
    std::vector<std::pair<QString, QMenu*>> m_menus;
};

// Opens the warehouse main window modeless.
void OpenWarehouseMainWindow();
