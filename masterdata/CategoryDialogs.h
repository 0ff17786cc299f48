#pragma once

#include <QPointer>

#include "masterdata/Categories.h"
#include "platform/ui/Window.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TreeBox;

// "添加商品分类" and "修改商品分类", opened modally by the goods manager
// (OpenGoodsCategoryDialog) over its category tree, which they change in place (the tree is handed to
// them). The parent is chosen through the category picker.
class CategoryDialog : public Window {
    Q_OBJECT

public:
    CategoryDialog(const QString& title, const QString& confirmCaption, TreeBox* goodsTree, QWidget* parent);

    QLineEdit* Edit_分类名;
    QLineEdit* Edit_父类;  // shows the parent's name, keeps its code as tag
    QPushButton* Button_选择分类;
    QLineEdit* Edit_前序;
    QPushButton* 按钮1;
    QPushButton* 按钮2;

    // Opens the picker for the parent (goods categories, one node).
    void chooseParent();

protected:
    virtual void confirm() = 0;

    QPointer<TreeBox> m_tree;
};

class GoodsCategoryAddWindow : public CategoryDialog {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "GoodsCategoryAddWindow";
    explicit GoodsCategoryAddWindow(TreeBox* goodsTree, QWidget* parent = nullptr);

protected:
    void onCreated() override;
    void confirm() override;
};

class GoodsCategoryEditWindow : public CategoryDialog {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "GoodsCategoryEditWindow";
    explicit GoodsCategoryEditWindow(TreeBox* goodsTree, QWidget* parent = nullptr);

protected:
    void onCreated() override;
    void confirm() override;

private:
    // The category as the dialog loaded it: the edit refuses to overwrite
    // what someone else changed since.
    CategoryVersion m_loaded;
};
