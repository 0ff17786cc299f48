#pragma once

#include <QStringList>

#include "masterdata/GoodsCatalogue.h"
#include "masterdata/GoodsLists.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class FlexGrid;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolBar;
class QTreeWidgetItem;
class StatusBar;
class TreeBox;

// "商品信息管理": the category tree, the goods and packages filed in it, the
// search by initials and the commands on categories, goods and packages.
// Opened with gGoodsPickCallback set it is the goods picker: a double click
// hands the row (a batch, or a package's contents) to that routine.
class GoodsManagerWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "GoodsManagerWindow";
    explicit GoodsManagerWindow(QWidget* parent = nullptr);
    ~GoodsManagerWindow() override;

    QToolBar* 工具条1;
    QLabel* 标签21;
    QLineEdit* Edit_搜索;
    TreeBox* 树型框1;
    QFrame* 外形框1;
    StatusBar* 状态条1;
    QCheckBox* Chk_不关闭;

    // The goods list (created with the window).
    FlexGrid* grid() const { return m_grid; }
    // The toolbar button with this caption; nullptr for none.
    QAction* toolButton(const QString& caption) const;
    // Runs the toolbar command of that caption, as a click on its button.
    void runCommand(const QString& caption);

    bool isPicker() const { return static_cast<bool>(m_receiver); }
    bool batchesShown() const { return m_batchesShown; }

    // The goods editor shows what it saved: a new row at the end, or the
    // row of the modified item rewritten (columns 编号 to 备注).
    void appendGoodsRow(const QStringList& texts);
    void rewriteGoodsRow(const QString& code, const QStringList& texts);
    // Opens the goods editor for gGoodsEditItem over this window; a new
    // editor's saves show in this list.
    void openGoodsEditor();

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;

private:
    void bindList(Recordset& recordset, bool keepCurrentRow);
    void runGoodsList(GoodsListRequest request, bool keepCurrentRow = false);
    void onTreeNodeChosen(QTreeWidgetItem* node);
    void onSearchChanged(const QString& text);
    void onGridDoubleClick();
    void applyColumnLook();

    void pickRow(int row);
    // False when nothing was handed over and the picker stays as it is.
    bool pickPackage(const QString& packageNo, QString& lastName);
    void listBatches(const QString& goodsNo);

    void addCategory();
    void editCategory();
    void deleteCategory();
    void grantCategory();
    void addItem(bool package);
    void modifyItem();
    void openItemEditor(int row);
    void deleteGoods();
    void showHiddenGoods();
    void showMovements();

    QTreeWidgetItem* currentNode() const;

    FlexGrid* m_grid = nullptr;
    Recordset m_list;
    Recordset m_batches;
    GoodsPickReceiver m_receiver;
    QString m_warehouse;
    bool m_batchesShown = false;
    bool m_building = false;
};

// Opens the goods manager modeless, as the navigation does: an open one in
// the manager role comes forward; an open picker is left to its opener.
void OpenGoodsManagerWindow();

// Loads the category add (or modify) dialog modally over the open goods
// manager and its category tree (the one tree that window has).
void OpenGoodsCategoryDialog(bool modify);
