/*
 * Shows the partners in a grid beside the tree of their groups and starts the actions on both.
 * Toolbar buttons all lead to PartnerToolbar, which chooses by caption, while double clicks in the
 * tree filter the grid and those in the grid pick a row. m_list is the recordset behind the grid,
 * so a new filter means opening it again and setting it as the data source. Other windows are
 * reached through globals that must be set before they open: gEditedPartnerCode for the editor,
 * the gDealings values for the records. A set gPartnerPickCallback turns the window into a picker.
 */
#include "masterdata/PartnerManagerWindow.h"

#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidgetItem>

#include "core/Globals.h"
#include "core/GridReport.h"
#include "core/ListFilling.h"
#include "core/StyledGrid.h"
#include "core/SystemLog.h"
#include "core/WindowRegistry.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/PartnerEditWindow.h"
#include "masterdata/Partners.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/Width.h"
#include "platform/ui/InputBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"
#include "schema/ColumnLengths.h"

namespace {

// A group is a row of the partners' table: its name is held in their 名称.
int groupNameLength()
{
    // Without a declared length, 0 is what InputBox::ask receives as its limit.
    return DeclaredLength(QStringLiteral("供应商信息"), QStringLiteral("名称")).value_or(0);
}

// The tree gives this value to the node that gathers unplaced groups, and currentGroupNode
// recognises the node by it, so both must use the same number.
constexpr qint64 kUnplacedGroups = 10000;

// The order of the columns matters: the window reads the code from column 0 and the name from
// column 1 by position. kGroupPartners has to list the same columns.
const char* const kAllPartners =
    "SELECT 编号, 名称, 联系人, 手机, 电话, 传真, 银行帐号, 地址, 备注 FROM 供应商信息 WHERE 级别 = 1 ORDER BY ID";
const char* const kGroupPartners =
    "SELECT 编号, 名称, 联系人, 手机, 电话, 传真, 银行帐号, 地址, 备注 FROM 供应商信息 WHERE 级别 = 1 AND 上级 = ? "
    "ORDER BY ID";
const char* const kGroups = "SELECT 编号, 上级, 名称 FROM 供应商信息 WHERE 级别 = 0 ORDER BY ID";

const QString kNoPartnerForDealings = QStringLiteral("请先选中想查看的供应商.");

} // namespace

PartnerManagerWindow::PartnerManagerWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("合作伙伴资料"));
    resize(787, 552);
    工具条1 = new QToolBar(this);
    工具条1->setGeometry(8, 8, 771, 28);
    // An empty text becomes a separator. The other captions are also the keys PartnerToolbar
    // compares, so a caption changed here must be changed there as well.
    const QStringList captions{QStringLiteral("添加分类"), QStringLiteral("修改分类"), QStringLiteral("删除分类"), QString(),
                               QStringLiteral("添加"),     QStringLiteral("修改"),     QStringLiteral("删除"),
                               QStringLiteral("打印"),     QString(),                  QStringLiteral("进货记录"),
                               QStringLiteral("销售记录"), QString(),                  QStringLiteral("退出")};
    for (const QString& caption : captions) {
        if (caption.isEmpty()) {
            工具条1->addSeparator();
            continue;
        }
        QAction* action = 工具条1->addAction(caption);
        // The caption is captured by value, because the lambda runs long after the loop and its
        // list are gone.
        connect(action, &QAction::triggered, this, [this, caption] { PartnerToolbar(caption); });
    }
    树型框1 = new TreeBox(this);
    树型框1->setGeometry(4, 60, 190, 460);
    外形框1 = new QFrame(this);
    外形框1->setGeometry(197, 60, 580, 460);
    connect(树型框1, &QTreeWidget::itemDoubleClicked, this, [this] { ShowGroupPartners(); });
}

// Matches the exact text. Separators have an empty text, so an empty caption would return the
// first of them and not nullptr.
QAction* PartnerManagerWindow::toolbarButton(const QString& caption) const
{
    for (QAction* action : 工具条1->actions())
        if (action->text() == caption)
            return action;
    return nullptr;
}

void PartnerManagerWindow::onCreated()
{
    // The connection must be set before LoadPartnerList opens the recordset for the first time.
    m_list.setActiveConnection(&gConnection);
    m_grid = CreateStyledGrid(this, 外形框1);
    // Connected before the first load and repeated after each refresh, so the code column is
    // hidden whenever data arrives. It is hidden and not left out of the query because picking,
    // editing and deleting read the code from it.
    connect(m_grid, &FlexGrid::afterDataRefresh, this, [this] {
        for (int col = 0; col < m_grid->Cols(); ++col)
            if (m_grid->TextMatrix(0, col) == QStringLiteral("编号"))
                m_grid->setColHidden(col, true);
    });
    connect(m_grid, &FlexGrid::dblClick, this, &PartnerManagerWindow::PickPartnerRow);
    m_grid->setAutoResize(true);
    m_grid->setExtendLastCol(true);
    m_grid->setBackColorAlternate(16644855);
    LoadPartnerList();
    // Row 0 holds the captions, so the window starts with no partner selected and the `row < 1`
    // checks apply until the user picks one.
    m_grid->setRow(0);
    LoadPartnerGroupTree();
    // An editor left open by an earlier manager goes on saving into this list.
    if (auto* editor = qobject_cast<PartnerEditWindow*>(WindowLoader::findOpen(PartnerEditWindow::kWindowName)))
        followEditor(editor);
}

void PartnerManagerWindow::openEditor()
{
    if (PartnerEditWindow* editor = OpenPartnerEditWindow())
        followEditor(editor);
}

void PartnerManagerWindow::followEditor(PartnerEditWindow* editor)
{
    // openEditor can get back an editor that is already followed; without the unique connection
    // each such call would add one more reload per save. Qt can detect the duplicate only for a
    // member function, so the slot must not become a lambda.
    connect(editor, &PartnerEditWindow::partnerSaved, this, &PartnerManagerWindow::LoadPartnerList,
            Qt::UniqueConnection);
}

void PartnerManagerWindow::onWillBeDestroyed()
{
    m_list.close();
    // Picking ends with this window; the next one opens as a plain manager unless a callback is
    // set again.
    gPartnerPickCallback = nullptr;
}

void PartnerManagerWindow::LoadPartnerList()
{
    // Opens the list of all partners, also after a save in the editor, so a group chosen in the
    // tree no longer filters the grid from then on.
    m_list.open(QString::fromUtf8(kAllPartners));
    m_grid->setDataSource(&m_list);
}

void PartnerManagerWindow::LoadPartnerGroupTree()
{
    树型框1->clear();
    FillTreeFromQuery(QStringLiteral("所有伙伴"), 树型框1, QString::fromUtf8(kGroups), kUnplacedGroups, 1, 4, 0);
    树型框1->expandNode(0);
}

void PartnerManagerWindow::ShowGroupPartners()
{
    QTreeWidgetItem* node = 树型框1->currentItem();
    if (!node)
        return;
    // Position 0 is the root, which stands for all partners. Other nodes filter by their value: a
    // node of value 12 lists the partners whose 上级 is 12, without those of its sub-groups.
    if (树型框1->position(node) == 0)
        m_list.open(QString::fromUtf8(kAllPartners));
    else
        m_list.open(QString::fromUtf8(kGroupPartners), {QString::number(TreeBox::value(node))});
    m_grid->setDataSource(&m_list);
}

void PartnerManagerWindow::PickPartnerRow()
{
    // The current row may have been chosen earlier, so the row number alone does not show where
    // the click fell; the mouse height is compared with the caption row too.
    const int row = m_grid->Row();
    // A double click on the caption row picks nothing.
    if (row < 1 || m_grid->lastMousePos().y() <= m_grid->view()->horizontalHeader()->height())
        return;
    const QString code = m_grid->TextMatrix(row, 0);
    if (gPartnerPickCallback) {
        // Called through a copy, so the call does not depend on the global staying unchanged while
        // the callback runs.
        const PartnerPickCallback callback = gPartnerPickCallback;
        callback(code, m_grid->TextMatrix(row, 1), QString(), QString());
        close();
        return;
    }
    // An open editor saves under gEditedPartnerCode, so changing the code now would send its
    // entries to another partner. The code is therefore left alone and openEditor just brings that
    // editor to the front.
    if (WindowLoader::findOpen(PartnerEditWindow::kWindowName))
        MessageBoxService::show(QStringLiteral("正在修改或添加供应商,请处理完后再操作!"), MessageBoxService::Information);
    else
        gEditedPartnerCode = code;
    openEditor();
}

void PartnerManagerWindow::PartnerToolbar(const QString& caption)
{
    const int row = m_grid->Row();
    if (caption == QStringLiteral("添加")) {
        // No code is set here: an editor clears gEditedPartnerCode when it goes, so a new one
        // opens for adding.
        openEditor();
    } else if (caption == QStringLiteral("修改")) {
        if (row < 1)
            return;
        if (WindowLoader::findOpen(PartnerEditWindow::kWindowName))
            MessageBoxService::show(QStringLiteral("正在修改或添加供应商,请处理完后再操作!"),
                                    MessageBoxService::Information);
        else
            gEditedPartnerCode = m_grid->TextMatrix(row, 0);
        openEditor();
    } else if (caption == QStringLiteral("删除")) {
        deletePartner();
    } else if (caption == QStringLiteral("打印")) {
        OutputGridReport(m_grid, QStringLiteral("合作伙伴"), {}, 0, true, this);
    } else if (caption == QStringLiteral("进货记录")) {
        // Kind 0 stands for purchases and kind 1 for sales, here as in openDealings and
        // gDealingsKind.
        openDealings(0);
    } else if (caption == QStringLiteral("销售记录")) {
        openDealings(1);
    } else if (caption == QStringLiteral("添加分类")) {
        addGroup();
    } else if (caption == QStringLiteral("修改分类")) {
        renameGroup();
    } else if (caption == QStringLiteral("删除分类")) {
        deleteGroup();
    } else if (caption == QStringLiteral("退出")) {
        close();
    }
}

void PartnerManagerWindow::deletePartner()
{
    const int row = m_grid->Row();
    if (row < 1) {
        MessageBoxService::show(QStringLiteral("请先选择合作伙伴！"), MessageBoxService::Information);
        return;
    }
    if (!MessageBoxService::ask(QStringLiteral("是否删除该伙伴信息！")))
        return;
    const WriteResult result =
        DeletePartner(gConnection, m_grid->TextMatrix(row, 0), ActingUser{gCurrentUser.用户.编号, {}});
    if (TellUnfinished(result, QStringLiteral("删除合作伙伴出错了:\r\n") + result.message, MessageBoxService::Information))
        return;
    // Takes the one row out of the grid without running the query again, so a chosen group stays
    // in view.
    m_grid->RemoveItem(row);
}

void PartnerManagerWindow::openDealings(int kind)
{
    const int row = m_grid->Row();
    if (row < 1) {
        MessageBoxService::show(kNoPartnerForDealings, MessageBoxService::Information);
        return;
    }
    const QString code = m_grid->TextMatrix(row, 0);
    const QString name = m_grid->TextMatrix(row, 1);
    // Logged before the period is asked for, so the entry is written even if the user then gives
    // up in the dialog.
    WriteSystemLog(kind == 0 ? QStringLiteral("查看") + name + QStringLiteral("的进货记录")
                             : QStringLiteral("查看销售给") + name + QStringLiteral("的记录"));
    OpenPartnerDealings(code, name, kind);
}

// Gives nullptr without a selection and for the root and the unplaced node, which are not group
// rows, so renaming and deleting stop at their message.
QTreeWidgetItem* PartnerManagerWindow::currentGroupNode() const
{
    QTreeWidgetItem* node = 树型框1->currentItem();
    if (!node || 树型框1->position(node) == 0 || TreeBox::value(node) == kUnplacedGroups)
        return nullptr;
    return node;
}

void PartnerManagerWindow::addGroup()
{
    // Under the node of unplaced groups too: the new group keeps that node's value.
    QTreeWidgetItem* current = 树型框1->currentItem();
    // With the root or nothing selected the new group goes to the top level as "0"; under a node
    // of value 12 it gets the parent "12".
    const QString parent =
        current && 树型框1->position(current) > 0 ? QString::number(TreeBox::value(current)) : QStringLiteral("0");
    const std::optional<QString> name =
        InputBox::ask(QStringLiteral("请输入新分类名称"), QStringLiteral("添加分类"), {}, groupNameLength());
    // No value ends the action without a change; a name that is present but empty still goes on to
    // AddPartnerGroup.
    if (!name)
        return;
    const WriteResult result = AddPartnerGroup(gConnection, *name, parent, ActingUser{gCurrentUser.用户.编号, {}});
    if (TellUnfinished(result, QStringLiteral("添加分类出错了:\r\n") + result.message, MessageBoxService::Information))
        return;
    // The node is added in place, so the tree keeps its expanded branches. With nothing selected
    // it goes under the root, and the new code becomes its value, so it can be filtered, renamed
    // or deleted at once.
    QTreeWidgetItem* under = current ? current : 树型框1->node(0);
    树型框1->addNode(under, *name, current ? 0 : 4, result.code.toLongLong());
    if (under)
        under->setExpanded(true);
}

void PartnerManagerWindow::renameGroup()
{
    QTreeWidgetItem* node = currentGroupNode();
    if (!node) {
        MessageBoxService::show(QStringLiteral("请先选择要修改的分类"), MessageBoxService::Information);
        return;
    }
    const std::optional<QString> name =
        InputBox::ask(QStringLiteral("请输入新分类名称"), QStringLiteral("修改分类"), node->text(0), groupNameLength());
    if (!name)
        return;
    const WriteResult result = RenamePartnerGroup(gConnection, QString::number(TreeBox::value(node)), *name,
                                                  ActingUser{gCurrentUser.用户.编号, {}});
    if (TellUnfinished(result, QStringLiteral("修改分类出错了:\r\n") + result.message, MessageBoxService::Information))
        return;
    // Changed only once the new name is stored, so the tree does not show a name the database
    // refused.
    node->setText(0, *name);
}

void PartnerManagerWindow::deleteGroup()
{
    QTreeWidgetItem* node = currentGroupNode();
    if (!node) {
        MessageBoxService::show(QStringLiteral("请先选择要删除的分类"), MessageBoxService::Information);
        return;
    }
    if (!MessageBoxService::ask(QStringLiteral("即将删除") + node->text(0) + QStringLiteral("分类，请确认。")))
        return;
    const WriteResult result = DeletePartnerGroup(gConnection, QString::number(TreeBox::value(node)),
                                                  ActingUser{gCurrentUser.用户.编号, {}});
    if (TellUnfinished(result, QStringLiteral("删除分类出错了:\r\n") + result.message, MessageBoxService::Information))
        return;
    // Deleting a QTreeWidgetItem also takes it out of its tree, which is enough for a node without
    // children. It would delete the children's nodes too, so with sub-groups the tree is loaded
    // again.
    if (node->childCount() == 0) {
        delete node;
        return;
    }
    // Its sub-groups keep its code and now belong under the unplaced groups.
    LoadPartnerGroupTree();
}

void OpenPartnerManagerWindow()
{
    WindowLoader::loadModeless(PartnerManagerWindow::kWindowName, [] { return new PartnerManagerWindow; });
}

// First of two steps: the dialog is opened by name and gets no arguments, so partner, kind, title
// and callback must be in the globals before OpenWindow runs. The chosen period comes back through
// OnDealingsPeriodChosen.
void OpenPartnerDealings(const QString& code, const QString& name, int kind)
{
    gDealingsPartner = {code, name};
    gDealingsKind = kind;
    gMovementQueryTitle = QStringLiteral("进货日期");
    gGoodsFlowQueryCallback = OnDealingsPeriodChosen;
    OpenWindow(QStringLiteral("GoodsMovementQueryDialog"));
}

void OnDealingsPeriodChosen(const QString& from, const QString& to)
{
    // The period is stored before PartnerTransactionsWindow opens, since that window is also
    // opened by name alone.
    gDealingsFrom = from;
    gDealingsTo = to;
    // The dialog may already be gone by now, so it is looked up and closed only when found.
    if (Window* dialog = WindowLoader::findOpen(QStringLiteral("GoodsMovementQueryDialog")))
        dialog->close();
    OpenWindow(QStringLiteral("PartnerTransactionsWindow"));
}
