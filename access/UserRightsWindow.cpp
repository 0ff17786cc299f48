/*
 * Shows the rights of the employee in gRightsEmployee as ticks in four trees and turns the ticks
 * back into codes for saving. On creation it first takes a snapshot of the stored rights, then
 * builds the trees and ticks them, while m_loading keeps these changes from cascading as a user's
 * click would. A save collects the ticks through choice() and hands over the snapshot, so that
 * rights changed elsewhere in the meantime are noticed. gRightsEmployee must be set before the
 * window is created and is cleared when it is destroyed.
 */
#include "access/UserRightsWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "access/AccessGlobals.h"
#include "access/CheckTrees.h"
#include "access/UserRights.h"
#include "core/Globals.h"
#include "core/GradientButton.h"
#include "core/ListFilling.h"
#include "core/WindowRegistry.h"
#include "platform/db/Recordset.h"
#include "platform/text/Numbers.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"

namespace {

constexpr qint64 kUnplacedUnits = 30000;

const char* const kMenuRights = "SELECT 权限 FROM 员工信息 WHERE 编号 = ?";
// Companies get '0' as their 上级, so both tables feed one tree. The ORDER BY sorts the whole union,
// not just the departments.
const char* const kOrgUnits =
    "SELECT 编号, 名称, '0' AS 上级 FROM 公司信息 UNION ALL SELECT 编号, 名称, 上级 FROM 部门信息 ORDER BY 上级";
// With '0' as the 上级 of each row, the warehouses form a flat list.
const char* const kWarehouses = "SELECT 编号, '0' AS 上级, 名称 FROM 仓库信息 ORDER BY ID";
const char* const kCategories = "SELECT 编号, 上级, 名称 FROM 商品信息 WHERE 上级 = '0' AND 级别 = 0 ORDER BY ID";
const char* const kAssetRights = "SELECT 部门编号 FROM 资产查看权限 WHERE 员工编号 = ? ORDER BY ID";
const char* const kWarehouseRights = "SELECT 仓库编号 FROM 仓库查看权限 WHERE 员工编号 = ? ORDER BY ID";
const char* const kCategoryRights = "SELECT 商品权限, 可搜隐藏商品 FROM 员工信息 WHERE 编号 = ?";

PictureButton* Button(const QString& caption, QWidget* parent)
{
    auto* button = new PictureButton(parent);
    button->setTag(caption);
    button->setFixedSize(88, 28);
    return button;
}

// A partly checked node does not count as ticked.
bool Ticked(const QTreeWidgetItem* item)
{
    return item->checkState(0) == Qt::Checked;
}

// Scans in node order, so the first of several nodes with one value wins. In the menu tree the
// root and the groups share the value 0, and a search for 0 therefore finds the root.
QTreeWidgetItem* FirstNodeOfValue(const TreeBox* tree, qint64 value)
{
    for (int i = 0; i < tree->nodeCount(); ++i)
        if (TreeBox::value(tree->node(i)) == value)
            return tree->node(i);
    return nullptr;
}

// Ticks the first node of each code the statement lists for the employee.
void TickListed(TreeBox* tree, const char* statement)
{
    Recordset rs(&gConnection);
    if (!rs.open(QString::fromUtf8(statement), {gRightsEmployee.编号}))
        return;
    for (; !rs.eof(); rs.moveNext())
        if (QTreeWidgetItem* node = FirstNodeOfValue(tree, TextToInteger(rs.text(0))))
            node->setCheckState(0, Qt::Checked);
}

// The values of the ticked nodes from `first` on that are 1 or more.
QList<qint64> TickedValues(const TreeBox* tree, int first)
{
    // The root and the groups of the menu tree have the value 0 and drop out here even when
    // ticked.
    QList<qint64> values;
    for (int i = first; i < tree->nodeCount(); ++i) {
        const QTreeWidgetItem* node = tree->node(i);
        if (Ticked(node) && TreeBox::value(node) >= 1)
            values << TreeBox::value(node);
    }
    return values;
}

} // namespace

// Builds and connects the widgets; the rights themselves are read later, in onCreated.
UserRightsWindow::UserRightsWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("权限设置"));
    resize(760, 520);
    分组框1 = new QGroupBox(QStringLiteral("操作权限"), this);
    树型框1 = new TreeBox(分组框1);
    (new QVBoxLayout(分组框1))->addWidget(树型框1);
    分组框2 = new QGroupBox(QStringLiteral("商品分类查看权限"), this);
    树型框4 = new TreeBox(分组框2);
    Chk_允许搜索 = new QCheckBox(QStringLiteral("允许搜索隐藏分类商品"), 分组框2);
    auto* categories = new QVBoxLayout(分组框2);
    categories->addWidget(树型框4);
    categories->addWidget(Chk_允许搜索);
    分组框3 = new QGroupBox(QStringLiteral("查看权限"), this);
    标签1 = new QLabel(QStringLiteral("固定资产查看权限"), 分组框3);
    树型框2 = new TreeBox(分组框3);
    标签2 = new QLabel(QStringLiteral("仓库查看权限"), 分组框3);
    树型框3 = new TreeBox(分组框3);
    auto* views = new QVBoxLayout(分组框3);
    views->addWidget(标签1);
    // Stretch 2 against 1 gives the asset tree about twice the height of the warehouse tree.
    views->addWidget(树型框2, 2);
    views->addWidget(标签2);
    views->addWidget(树型框3, 1);
    Button_保存设置 = Button(QStringLiteral("保存设置"), this);
    Button_取消 = Button(QStringLiteral("取消"), this);

    auto* trees = new QHBoxLayout;
    // The widths aim at 3 : 2 : 2, so of 700 free pixels the menu rights get about 300 and the
    // other two boxes about 200 each.
    trees->addWidget(分组框1, 3);
    trees->addWidget(分组框2, 2);
    trees->addWidget(分组框3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_保存设置);
    buttons->addWidget(Button_取消);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(trees);
    layout->addLayout(buttons);

    // 树型框4 is left out, so a tick in the goods categories changes no other node.
    for (TreeBox* tree : {树型框1, 树型框2, 树型框3})
        connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
            // The signal reports changes in any column, while the check boxes sit in column 0.
            if (column == 0)
                CascadeCheck(item);
        });
    connect(Button_保存设置, &QAbstractButton::clicked, this, &UserRightsWindow::SaveUserRights);
    connect(Button_取消, &QAbstractButton::clicked, this, &QWidget::close);
}

void UserRightsWindow::onCreated()
{
    // setCheckState emits itemChanged. Without this flag each stored tick would spread over its
    // branch and show rights the employee does not have.
    m_loading = true;
    // Read first: what the trees show can only be newer.
    m_loaded = LoadStoredUserRights(gConnection, gRightsEmployee.编号);
    // The nodes must exist before LoadUserRights can tick them.
    LoadRightsTree();
    LoadUserRights();
    // The view-right trees are built at once rather than at the first
    // activation: nothing differs for the user, and a save can never see
    // them half-built.
    ShowViewRightTrees();
    m_loading = false;
    GradientButton painter;
    painter.Paint(Button_保存设置);
    painter.Paint(Button_取消);
    setWindowTitle(windowTitle() + QStringLiteral("(") + gRightsEmployee.名称 + QStringLiteral(")"));
}

void UserRightsWindow::onWillBeDestroyed()
{
    // Loading and saving read the employee from this global, so it has to stay set for the whole
    // life of the window.
    gRightsEmployee = {};
}

// `items` runs parallel to `nodes`: items[i] is the widget item of nodes[i]. As parents come
// before their children, the parent's item is there when a child needs it.
void UserRightsWindow::LoadRightsTree()
{
    树型框1->clear();
    const std::vector<RightsTreeNode> nodes = LoadAccessList(AccessListPath(), gCurrentUser.公司.名称);
    std::vector<QTreeWidgetItem*> items;
    // Reset so that a second call does not add to the old count.
    m_menuEntries = 0;
    for (const RightsTreeNode& node : nodes) {
        QTreeWidgetItem* parent = node.parent >= 0 ? items[static_cast<size_t>(node.parent)] : nullptr;
        QTreeWidgetItem* item = 树型框1->addNode(parent, node.caption, 0, node.value);
        items.push_back(item);
        // The root and the groups are not entries. If the list could not be read, the count stays
        // 0 and choice() leaves the stored menu rights untouched.
        if (parent && !node.group) {
            parent->setExpanded(true);
            ++m_menuEntries;
        }
    }
    MakeCheckable(树型框1);
    树型框1->expandNode(0);
}

void UserRightsWindow::LoadUserRights()
{
    Recordset rs(&gConnection);
    if (!rs.open(QString::fromUtf8(kMenuRights), {gRightsEmployee.编号}) || rs.eof())
        return;
    // The old value is restored rather than false, because onCreated calls this with the flag
    // already set and goes on filling trees afterwards.
    const bool wasLoading = m_loading;
    m_loading = true;
    for (const QString& piece : rs.text(0).split(u'$'))
        if (QTreeWidgetItem* node = FirstNodeOfValue(树型框1, TextToInteger(piece))) {
            // The direct parent is ticked along with the entry, but no node further up. A parent
            // that is a group has the value 0 and is not collected by a save.
            node->setCheckState(0, Qt::Checked);
            if (node->parent())
                node->parent()->setCheckState(0, Qt::Checked);
        }
    m_loading = wasLoading;
}

// The statement must yield a column named 编号. A code "01" is filed under the number 1, the form in
// which the tree nodes carry it.
void UserRightsWindow::rememberCodes(const TreeBox* tree, const char* statement)
{
    Recordset rs(&gConnection);
    if (!rs.open(QString::fromUtf8(statement)))
        return;
    for (; !rs.eof(); rs.moveNext()) {
        const QString code = rs.text(QStringLiteral("编号"));
        m_codes[tree].insert(TextToInteger(code), code);
    }
}

// The way back from node values to codes: 1 becomes "01" again if it was stored so. A value
// without a remembered code is written as its plain number.
QStringList UserRightsWindow::tickedCodes(const TreeBox* tree, int first) const
{
    QStringList codes;
    for (qint64 value : TickedValues(tree, first))
        codes << m_codes.value(tree).value(value, QString::number(value));
    return codes;
}

// Each statement serves twice, once for the code table and once for the tree. The ticks come last,
// after the trees are filled and made checkable.
void UserRightsWindow::ShowViewRightTrees()
{
    m_codes.clear();
    rememberCodes(树型框2, kOrgUnits);
    rememberCodes(树型框3, kWarehouses);
    rememberCodes(树型框4, kCategories);
    树型框2->clear();
    FillTreeFromQuery(QStringLiteral("公司部门"), 树型框2, QString::fromUtf8(kOrgUnits), kUnplacedUnits);
    for (int position : {2, 1, 0})
        树型框2->expandNode(position);
    树型框3->clear();
    FillTreeFromQuery(QStringLiteral("仓库权限"), 树型框3, QString::fromUtf8(kWarehouses), 0);
    树型框4->clear();
    FillTreeFromQuery(QStringLiteral("物品类别"), 树型框4, QString::fromUtf8(kCategories), 0);
    for (TreeBox* tree : {树型框2, 树型框3, 树型框4})
        MakeCheckable(tree);

    const bool wasLoading = m_loading;
    m_loading = true;
    TickListed(树型框2, kAssetRights);
    TickListed(树型框3, kWarehouseRights);
    Recordset rs(&gConnection);
    if (rs.open(QString::fromUtf8(kCategoryRights), {gRightsEmployee.编号}) && !rs.eof()) {
        // Any stored value other than 1 leaves the box unticked.
        Chk_允许搜索->setChecked(rs.field(1).toInt() == 1);
        // An empty piece (a leading or trailing comma) ticks the root, which
        // the save skips.
        for (const QString& piece : rs.text(0).split(u','))
            if (QTreeWidgetItem* node = FirstNodeOfValue(树型框4, TextToInteger(piece)))
                node->setCheckState(0, Qt::Checked);
    }
    m_loading = wasLoading;
}

// CheckBranch changes further items, and each of them emits itemChanged again. The flag stops
// those signals here, so one click leads to one pass over the branch.
void UserRightsWindow::CascadeCheck(QTreeWidgetItem* item)
{
    if (m_loading)
        return;
    m_loading = true;
    CheckBranch(item);
    m_loading = false;
}

// Starts at node 0, as the root's value 0 is filtered out anyway. With the root, 1 and 5 ticked
// the result is "1$5".
QString UserRightsWindow::CollectCheckedRights() const
{
    QStringList codes;
    for (qint64 value : TickedValues(树型框1, 0))
        codes << QString::number(value);
    return codes.join(u'$');
}

UserRightsChoice UserRightsWindow::choice() const
{
    UserRightsChoice c;
    // With entries on show, an empty text is a real choice and removes all menu rights. With none
    // on show the field stays unset, which the save takes as "leave alone".
    if (m_menuEntries > 0)
        c.menuRights = CollectCheckedRights();
    c.assetUnits = tickedCodes(树型框2, 0);
    c.warehouses = tickedCodes(树型框3, 0);
    // Starts at node 1 to leave out the root, which a stray comma in the stored text may have
    // ticked.
    c.categories = tickedCodes(树型框4, 1).join(u',');
    c.searchHidden = Chk_允许搜索->isChecked();
    return c;
}

void UserRightsWindow::SaveUserRights()
{
    // The leading :: picks the free function; without it the name would mean this method.
    const WriteResult result = ::SaveUserRights(gConnection, gRightsEmployee.编号, gRightsEmployee.名称, choice(),
                                                ActingUser{gCurrentUser.用户.编号, kUserRightsRight}, m_loaded);
    if (!result.ok()) {
        // A failed commit is recognised by its text and shown as a warning. After any failure the
        // window stays open with its ticks, and m_loaded keeps its old value, so a save refused
        // over changed rights is refused again as long as the stored ones differ.
        MessageBoxService::show(result.message, result.message == kCommitFailedText ? MessageBoxService::Warning
                                                                                    : MessageBoxService::Information);
        return;
    }
    // What this window stored is what a next save must find.
    m_loaded = LoadStoredUserRights(gConnection, gRightsEmployee.编号);
    // The asset list of the logged-in user follows new view rights at once.
    OpenWindow(QStringLiteral("QueryAssetList"));
    MessageBoxService::show(result.message, MessageBoxService::Information);
}

// gRightsEmployee has to be filled before this call, since the window reads its rights while it is
// being created.
void OpenUserRightsWindow()
{
    WindowLoader::loadModal(new UserRightsWindow);
}
