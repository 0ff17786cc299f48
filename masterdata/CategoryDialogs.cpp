/*
 * The add and edit dialogs for goods categories, built on one common form. Each fills the form in
 * onCreated, lets the user pick a parent through a global callback, and on confirm passes the
 * values to the functions that check and store them. After a successful write the goods tree given
 * by the caller, if there is one, is brought in line by hand rather than reloaded. The parent's
 * code travels as the tag of Edit_父类, whose text is only for display.
 */
#include "masterdata/CategoryDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "masterdata/ColumnCaps.h"
#include "masterdata/Categories.h"
#include "masterdata/CategoryTreePickerWindow.h"
#include "masterdata/MasterDataGlobals.h"
#include "platform/db/Recordset.h"
#include "platform/text/Numbers.h"
#include "platform/text/Width.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/TreeBox.h"
#include "core/Globals.h"
#include "core/ModuleLoader.h"

namespace {

const QString kTopLevel = QStringLiteral("0");

// The node a category code hangs under in the tree: the root for the top
// level, nullptr when the parent is not shown.
QTreeWidgetItem* ParentNode(TreeBox* tree, const QString& parent)
{
    // Tree nodes carry whole numbers, so the code is converted before the search.
    return parent == kTopLevel ? tree->node(0) : FindNodeByValue(tree, TextToInteger(parent));
}

} // namespace

CategoryDialog::CategoryDialog(const QString& title, const QString& confirmCaption, TreeBox* goodsTree,
                               QWidget* parent)
    : Window(parent), m_tree(goodsTree)
{
    setWindowTitle(title);
    setFixedSize(380, 250);
    Edit_分类名 = new QLineEdit;
    Edit_父类 = new QLineEdit;
    // Not typed by hand: name and code must change together, and chooseParent sets both.
    Edit_父类->setReadOnly(true);
    Button_选择分类 = new QPushButton(QStringLiteral("修改"));
    Edit_前序 = new QLineEdit;
    // A category is a row of the goods table; its code prefix is kept in 规格.
    CapToColumn(Edit_分类名, QStringLiteral("商品信息"), QStringLiteral("名称"));
    CapToColumn(Edit_前序, QStringLiteral("商品信息"), QStringLiteral("规格"));
    按钮1 = new QPushButton(confirmCaption);
    按钮2 = new QPushButton(QStringLiteral("关闭"));

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("分类名:")), 0, 0);
    form->addWidget(Edit_分类名, 0, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("父　类:")), 1, 0);
    form->addWidget(Edit_父类, 1, 1);
    form->addWidget(Button_选择分类, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("自动在本类商品编号加前序(选填):")), 2, 0, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("前　序:")), 3, 0);
    form->addWidget(Edit_前序, 3, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(按钮2);
    buttons->addWidget(按钮1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(Button_选择分类, &QPushButton::clicked, this, &CategoryDialog::chooseParent);
    // confirm is called through the lambda so that the click reaches the version of the derived
    // dialog.
    connect(按钮1, &QPushButton::clicked, this, [this] { confirm(); });
    connect(按钮2, &QPushButton::clicked, this, &QWidget::close);
}

void CategoryDialog::chooseParent()
{
    // The callback sits in a global and may be called after this dialog is gone, so it holds a
    // guarded pointer that turns null by itself. A plain `this` would dangle.
    QPointer<CategoryDialog> self(this);
    gCategoryPickCallback = [self](const QString& code, const QString& name) {
        if (!self)
            return;
        self->Edit_父类->setText(name);
        SetBoxTag(self->Edit_父类, code);
    };
    // Mode and single choice are set before the picker opens, along with the callback, since the
    // call below passes no arguments.
    gCategoryPickMode = CATEGORY_PICK_GOODS;
    gCategoryPickSingle = 1;
    OpenCategoryTreePicker();
}

GoodsCategoryAddWindow::GoodsCategoryAddWindow(TreeBox* goodsTree, QWidget* parent)
    : CategoryDialog(QStringLiteral("添加商品分类"), QStringLiteral("确认添加"), goodsTree, parent)
{
}

void GoodsCategoryAddWindow::onCreated()
{
    QString error;
    // A code without a category gives the top level. A failed query is reported, but the dialog
    // stays usable with the top level as parent.
    const CodeName parent = LoadCategoryCodeName(gConnection, QString::number(gNewCategoryParent), &error);
    if (!error.isEmpty())
        MessageBoxService::show(error, MessageBoxService::Information);
    Edit_父类->setText(parent.名称);
    SetBoxTag(Edit_父类, parent.编号);
}

void GoodsCategoryAddWindow::confirm()
{
    const QString name = Edit_分类名->text();
    // Confirming without a name counts as giving up: the dialog closes and nothing is stored.
    if (TrimBlanks(name).isEmpty()) {
        close();
        return;
    }
    // The code is taken from the tag, because siblings may share a name and the shown text would
    // not tell them apart.
    const QString parent = BoxTag(Edit_父类);
    // A refusal comes before the visibility question, which only a new
    // top-level category asks.
    const QString problem = CategoryParentProblem(gConnection, {}, parent);
    if (!problem.isEmpty()) {
        MessageBoxService::show(problem, MessageBoxService::Information);
        return;
    }
    CategoryGrant grant = CategoryGrant::None;
    if (parent == kTopLevel)
        grant = MessageBoxService::ask(QStringLiteral("新增分类所有人都可见吗？")) ? CategoryGrant::Everybody
                                                                                  : CategoryGrant::OnlyUser;
    // The parent is checked again inside the transaction, because it may have been removed or
    // moved while the question was on the screen.
    const WriteResult result =
        AddGoodsCategory(gConnection, name, parent, Edit_前序->text(), grant, gCurrentUser.用户.编号,
                         ActingUser{gCurrentUser.用户.编号, {}});
    if (TellUnfinished(result, QStringLiteral("分类增加失败！请重试"), MessageBoxService::Plain))
        return;
    // The new node needs the code that was made during the insert. If the parent is not in the
    // tree, the category is stored but not shown.
    if (m_tree) {
        if (QTreeWidgetItem* under = ParentNode(m_tree, parent)) {
            m_tree->addNode(under, name, 4, TextToInteger(result.code));
            under->setExpanded(true);
        }
    }
    // The grant dialog receives the new category to let more users see it. Only locals are used
    // after close(), as the dialog may be on its way out. In the other cases the window stays
    // open.
    if (grant == CategoryGrant::OnlyUser) {
        close();
        CodeName category{result.code, name};
        LoadModule(ModulePath(QStringLiteral("goodsgrant")), &category);
    }
}

GoodsCategoryEditWindow::GoodsCategoryEditWindow(TreeBox* goodsTree, QWidget* parent)
    : CategoryDialog(QStringLiteral("修改商品分类"), QStringLiteral("确认修改"), goodsTree, parent)
{
}

void GoodsCategoryEditWindow::onCreated()
{
    // LoadCategoryVersion gives nullopt for a missing row and for an error alike; clearing first
    // keeps an older error text out of the message below.
    gConnection.clearError();
    const std::optional<CategoryVersion> loaded = LoadCategoryVersion(gConnection, gEditedCategoryCode);
    QString parentName = QStringLiteral("大类");
    QString parentCode = kTopLevel;
    // Starts as "the category itself was found" and is narrowed to "its parent too" when there is
    // one. One test below thus covers both failures, and past it `loaded` is sure to hold a value.
    bool parentFound = loaded.has_value();
    if (loaded && loaded->上级 != kTopLevel) {
        parentCode = loaded->上级;
        Recordset parent(&gConnection);
        parentFound = parent.open(QStringLiteral("SELECT 名称 FROM 商品信息 WHERE 级别 = 0 AND 编号 = ?"), {parentCode})
            && !parent.eof();
        if (parentFound)
            parentName = parent.text(0).isEmpty() ? QStringLiteral("大类") : parent.text(0);
    }
    if (!parentFound) {
        MessageBoxService::show(gConnection.errorText(), MessageBoxService::Information);
        close();
        return;
    }
    // Kept unchanged until confirm, where UpdateGoodsCategory compares it with the stored row to
    // notice edits made by others in the meantime.
    m_loaded = *loaded;
    Edit_分类名->setText(m_loaded.名称);
    Edit_父类->setText(parentName);
    // A top-level category gets the tag "0" with the text 大类, so that confirming without picking a
    // parent leaves it at the top.
    SetBoxTag(Edit_父类, parentCode);
    Edit_前序->setText(m_loaded.规格);
}

void GoodsCategoryEditWindow::confirm()
{
    const QString parent = BoxTag(Edit_父类);
    const WriteResult result =
        UpdateGoodsCategory(gConnection, gEditedCategoryCode, Edit_分类名->text(), parent, Edit_前序->text(), m_loaded,
                            ActingUser{gCurrentUser.用户.编号, QStringLiteral("28")});
    if (TellUnfinished(result, QStringLiteral("分类修改失败！"), MessageBoxService::Information, [this] { close(); }))
        return;
    if (m_tree) {
        // The tree is touched only after the write succeeded. The cycle check has passed by then,
        // so the new parent cannot lie below the node being moved.
        if (QTreeWidgetItem* node = FindNodeByValue(m_tree, TextToInteger(gEditedCategoryCode))) {
            node->setText(0, Edit_分类名->text());
            // The node follows its category to the new parent; under a parent
            // the tree does not show, it leaves the tree.
            QTreeWidgetItem* under = ParentNode(m_tree, parent);
            if (under != node->parent()) {
                QTreeWidgetItem* from = node->parent();
                // takeChild only detaches the node and leaves it to this code, with its whole
                // branch. It must therefore be added elsewhere or deleted, and it has to leave the
                // old parent before it joins the new one.
                from->takeChild(from->indexOfChild(node));
                if (under) {
                    under->addChild(node);
                    m_tree->setImage(node, under == m_tree->node(0) ? 0 : 4);
                    under->setExpanded(true);
                } else {
                    delete node;
                }
            }
        }
    }
    close();
}
