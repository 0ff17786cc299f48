/*
 * Lets a user choose which employees hold a right on one target, a warehouse or a goods category.
 * A GrantDefinition supplies what differs between the two: the heading, the query for the present
 * holders and the save function. The tree or the search box fills the upper grid with candidates,
 * and double clicks bring employees into the lower grid or hide them there. The database is
 * written only in SaveGrants, which passes on the lower grid's rows with their hidden state.
 * Connection, user and target come from module globals that have to be set before onCreated runs.
 */
#include "modules/common/GrantWindow.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include "core/ListFilling.h"
#include "modules/common/ModuleEntry.h"
#include "modules/common/ModuleWindow.h"
#include "platform/db/Connection.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/PinyinInitials.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TreeBox.h"

namespace {

// Companies get the parent '0', by which LoadGrantOrgTree tells them from departments.
const char* const kOrgUnits = "SELECT ID, 编号, 名称, '0' AS 上级 FROM 公司信息 "
                              "UNION ALL SELECT ID, 编号, 名称, 上级 FROM 部门信息 ORDER BY 上级";
// Carries the WHERE itself, so callers put joins before it and further conditions after it with
// AND.
const char* const kActiveEmployees = " WHERE 员工信息.离职 = 0 AND 员工信息.名称 <> 'admin'";
const char* const kByDepartment = " ORDER BY 员工信息.上级";
// Value of the tree node for departments whose parent is not found.
constexpr qint64 kUnknownUnit = 10000;

QString warehouseGrantStatement(const Connection& connection, QVariantList& params, const CodeName& target)
{
    // Assigned and not appended: the statement has one question mark, and params holds exactly its
    // value. The join keeps only employees who have a grant row, and the code then narrows them to
    // this warehouse.
    params = {target.编号};
    return GrantEmployeeColumns(connection)
        + QStringLiteral(" INNER JOIN 仓库查看权限 ON 员工信息.编号 = 仓库查看权限.员工编号") + QString::fromUtf8(kActiveEmployees)
        + QStringLiteral(" AND 仓库查看权限.仓库编号 = ?") + QString::fromUtf8(kByDepartment);
}

QString categoryGrantStatement(const Connection& connection, QVariantList& params, const CodeName& target)
{
    // The category's code as a whole element of the comma list, found literally.
    params = {QStringLiteral(",") + target.编号 + QStringLiteral(",")};
    // Commas are put around both sides so that only whole codes match. With the list 12,3 the text
    // searched is ,12,3, and the code 3 is found as ,3, while the code 1, searched as ,1, is not.
    return GrantEmployeeColumns(connection) + QString::fromUtf8(kActiveEmployees) + QStringLiteral(" AND ")
        + connection.dialect().position(QStringLiteral("',' || 员工信息.商品权限 || ','"), QStringLiteral("?"))
        + QStringLiteral(" > 0") + QString::fromUtf8(kByDepartment);
}

// These columns are recognised by caption, not by position. They are hidden from the user, yet
// their cells stay readable.
bool isKeyColumn(const QString& caption)
{
    return caption == QStringLiteral("编号") || caption == QStringLiteral("部门编号")
        || caption == QStringLiteral("部门名称");
}

} // namespace

const GrantDefinition& WarehouseGrants()
{
    // The placeholder has to occur in the heading exactly as written here, or onCreated would
    // leave the heading without the target's name. The static object is built on the first call,
    // so the returned reference stays valid afterwards.
    static const GrantDefinition g{QStringLiteral("　 仓库授权({$仓库名称})　取得授权后才能对仓库操作或查看"),
                                   QStringLiteral("{$仓库名称}"), &warehouseGrantStatement, &SaveWarehouseGrants};
    return g;
}

const GrantDefinition& CategoryGrants()
{
    // Differs from the warehouse definition in its texts and its two functions; the window code is
    // shared.
    static const GrantDefinition g{QStringLiteral("　 商品分类授权({$分类名称})"), QStringLiteral("{$分类名称}"),
                                   &categoryGrantStatement, &SaveCategoryGrants};
    return g;
}

// Builds the fixed widgets and connects them but reads no data. The grids do not exist until
// onCreated creates them.
GrantWindow::GrantWindow(const GrantDefinition& grants, QWidget* parent) : Window(parent), m_grants(grants)
{
    setWindowTitle(QStringLiteral("赋予权限"));
    resize(837, 572);
    Label_TitleBG = MakeModuleLabel(this, QStringLiteral("Label_TitleBG"), grants.heading, 0, 0, 600, 40);
    QFont font = Label_TitleBG->font();
    font.setBold(true);
    Label_TitleBG->setFont(font);
    树型框1 = new TreeBox(this);
    树型框1->setObjectName(QStringLiteral("树型框1"));
    树型框1->setGeometry(6, 45, 226, 481);
    树型框1->setImages(TreeBox::standardImages());
    // This frame and 外形框2 cover the same rectangles as the two grids created later.
    外形框1 = new QFrame(this);
    外形框1->setGeometry(240, 45, 584, 274);
    标签8 = MakeModuleLabel(this, QStringLiteral("标签8"), QStringLiteral("授权人员"), 241, 327, 162, 22);
    标签1 = MakeModuleLabel(this, QStringLiteral("标签1"), QStringLiteral("搜索"), 613, 325, 55, 22);
    Edit_搜索 = new QLineEdit(this);
    Edit_搜索->setObjectName(QStringLiteral("Edit_搜索"));
    Edit_搜索->setGeometry(668, 325, 152, 22);
    外形框2 = new QFrame(this);
    外形框2->setGeometry(240, 356, 584, 168);
    Button_帮助 = MakeModuleButton(this, QStringLiteral("Button_帮助"), QStringLiteral("帮助"), 8, 536, 96, 26);
    Button_关闭 = MakeModuleButton(this, QStringLiteral("Button_关闭"), QStringLiteral("关闭"), 605, 536, 96, 26);
    Button_确定 = MakeModuleButton(this, QStringLiteral("Button_确定"), QStringLiteral("确定"), 725, 536, 96, 26);
    画板 = MakeModuleCanvas(this);
    connect(Button_帮助, &QAbstractButton::clicked, this, &GrantWindow::ShowGrantHelp);
    connect(Button_关闭, &QAbstractButton::clicked, this, &QWidget::close);
    connect(Button_确定, &QAbstractButton::clicked, this, &GrantWindow::SaveGrants);
    // Each change of the text runs a new query and fills candidates, so the text must not be
    // changed before onCreated has made that grid.
    connect(Edit_搜索, &QLineEdit::textChanged, this, &GrantWindow::SearchGrantEmployees);
}

GrantWindow::~GrantWindow() = default;

void GrantWindow::onCreated()
{
    // A copy, because replace changes the string in place and the definition is shared.
    QString heading = m_grants.heading;
    Label_TitleBG->setText(heading.replace(m_grants.placeholder, gModuleTarget->名称));
    LoadGrantOrgTree();
    m_nodeValue.clear();
    // Connected only after the tree is filled: ShowNodeEmployees writes to candidates, which does
    // not exist yet at this point.
    connect(树型框1, &QTreeWidget::currentItemChanged, this, &GrantWindow::ShowNodeEmployees);

    m_candidateRecords.setActiveConnection(gModuleConnection);
    // Starts with the same list as a click on the root node.
    m_candidateRecords.open(GrantEmployeeColumns(*gModuleConnection) + QString::fromUtf8(kActiveEmployees)
                            + QString::fromUtf8(kByDepartment));
    candidates = CreateModuleGrid(this, 240, 45, 584, 274);
    candidates->setObjectName(QStringLiteral("candidates"));
    // Connected before the data source is set, so the first refresh already hides the key columns.
    connect(candidates, &FlexGrid::afterDataRefresh, this, [this] { HideGrantKeyColumns(candidates); });
    connect(candidates, &FlexGrid::dblClick, this, [this] { MoveGrantRow(candidates); });
    // Editing is switched on for the whole grid below; this refuses it in columns other than the
    // first.
    connect(candidates, &FlexGrid::beforeEdit, this, [](int, int col, bool& cancel) { cancel = col != 0; });
    candidates->setDataSource(&m_candidateRecords);
    candidates->setEditable(FlexGrid::EditKeyboardMouse);
    外形框1->setFocus();

    granted = CreateModuleGrid(this, 240, 356, 584, 168);
    granted->setObjectName(QStringLiteral("granted"));
    connect(granted, &FlexGrid::afterDataRefresh, this, [this] { HideGrantKeyColumns(granted); });
    connect(granted, &FlexGrid::dblClick, this, [this] { MoveGrantRow(granted); });
    // The lower grid takes over column count, captions, widths and types, because MoveGrantRow
    // copies cells by column index and needs the same layout in both.
    granted->setCols(candidates->Cols());
    granted->setRows(1);
    for (int col = 0; col < candidates->Cols(); ++col) {
        granted->setTextMatrix(0, col, candidates->TextMatrix(0, col));
        granted->setColWidth(col, candidates->ColWidth(col));
        granted->setColDataType(col, candidates->ColDataType(col));
    }
    // Called directly, since the captions were set by hand and not by a data refresh.
    HideGrantKeyColumns(granted);
    m_grantRecords.setActiveConnection(gModuleConnection);
    QVariantList params;
    // Building the statement also fills params, so it has to happen before open uses them.
    const QString sql = m_grants.grantStatement(*gModuleConnection, params, *gModuleTarget);
    m_grantRecords.open(sql, params);
    granted->setDataSource(&m_grantRecords);

    ApplyModuleWindowConventions(this, m_painter, 画板, {Button_关闭, Button_确定, Button_帮助});
}

void GrantWindow::onSizeChanged()
{
    Label_TitleBG->setGeometry(0, 0, width(), 40);
}

void GrantWindow::onWillBeDestroyed()
{
    // The grids are detached before their recordsets close, so neither is left bound to a closed
    // one. The pointers are tested because the grids are made in onCreated and not in the
    // constructor.
    if (candidates)
        candidates->setDataSource(nullptr);
    if (granted)
        granted->setDataSource(nullptr);
    m_candidateRecords.close();
    m_grantRecords.close();
}

void GrantWindow::LoadGrantOrgTree()
{
    树型框1->clear();
    QTreeWidgetItem* root = 树型框1->addNode(nullptr, QStringLiteral("所有公司"), 1, 0);
    TreeNodes placed;
    // Departments are held back until the whole result is read. A company row 20001 with parent 0
    // goes under the root at once; a department with parent 20001 waits here and is then placed
    // below that company.
    std::vector<TreeRow> departments;
    Recordset rs(gModuleConnection);
    // A failing tree query leaves only the root; the window shows no message.
    if (rs.open(QString::fromUtf8(kOrgUnits))) {
        for (; !rs.eof(); rs.moveNext()) {
            const qint64 value = rs.text(QStringLiteral("编号")).toLongLong();
            const QString parent = rs.text(QStringLiteral("上级"));
            if (parent == QStringLiteral("0"))
                RememberTreeNode(placed, 树型框1->addNode(root, rs.text(QStringLiteral("名称")), 0, value), value);
            else
                departments.push_back({value, rs.text(QStringLiteral("名称")), parent.toLongLong()});
        }
    }
    // A department may come before its parent; the ones whose parent is
    // nowhere end under "未知分类".
    const std::vector<TreeRow> unplaced = PlaceTreeRows(*树型框1, std::move(departments), placed, 4,
                                                        [](QTreeWidgetItem* parent) { parent->setExpanded(true); });
    // The extra node appears only when it is needed. The leftover departments are listed side by
    // side below it.
    if (!unplaced.empty()) {
        QTreeWidgetItem* unknown = 树型框1->addNode(root, QStringLiteral("未知分类"), 4, kUnknownUnit);
        for (const TreeRow& row : unplaced)
            树型框1->addNode(unknown, row.name, 0, row.value);
    }
    root->setExpanded(true);
}

// Fills the upper grid from a new query. The current row goes back to the caption, where
// MoveGrantRow does nothing, so no candidate is taken before one is chosen.
void GrantWindow::bindCandidates(const QString& sql, const QVariantList& params)
{
    m_candidateRecords.open(sql, params);
    candidates->setDataSource(&m_candidateRecords);
    candidates->setRow(0);
}

void GrantWindow::ShowNodeEmployees()
{
    QTreeWidgetItem* item = 树型框1->currentItem();
    // There may be no current node, for instance once the tree is emptied.
    if (!item)
        return;
    m_nodeValue = QString::number(TreeBox::value(item));
    QString sql = GrantEmployeeColumns(*gModuleConnection) + QString::fromUtf8(kActiveEmployees);
    QVariantList params;
    // The root at position 0 adds no condition and lists the active employees of all units. Other
    // nodes list only employees directly under them: a node with value 20001 binds 20001 to 上级 and
    // leaves out those in its departments.
    if (树型框1->position(item) != 0) {
        sql += QStringLiteral(" AND 员工信息.上级 = ?");
        params << m_nodeValue;
    }
    bindCandidates(sql + QString::fromUtf8(kByDepartment), params);
    candidates->setAutoResize(true);
}

void GrantWindow::SearchGrantEmployees()
{
    // The typed text is reduced to initials and compared with the initials of the names, so
    // different characters with equal initials match too. The hit may be anywhere in the name and
    // does not depend on the chosen tree node. An empty box gives the pattern %%, which shuts out
    // no name that has initials.
    const QString initials = TextInitials(Edit_搜索->text());
    bindCandidates(GrantEmployeeColumns(*gModuleConnection)
                       + QStringLiteral(" WHERE COALESCE(员工信息.离职, 0) <> 1 AND 员工信息.级别 = 1"
                                        " AND f_GetPy(员工信息.名称) LIKE ?")
                       + Dialect::likeEscape(),
                   {QStringLiteral("%") + Dialect::escapeLike(initials) + QStringLiteral("%")});
}

// Run after each refresh of either grid. It only hides columns and shows none again.
void GrantWindow::HideGrantKeyColumns(FlexGrid* grid)
{
    for (int col = 0; col < grid->Cols(); ++col) {
        if (isKeyColumn(grid->TextMatrix(0, col)))
            grid->setColHidden(col, true);
    }
}

void GrantWindow::MoveGrantRow(FlexGrid* grid)
{
    const int row = grid->Row();
    // A double click on the caption row does nothing.
    if (grid->lastMousePos().y() <= 25 || row <= 0)
        return;
    // The row is hidden and not removed, so that SaveGrants can still report the employee as taken
    // out.
    if (grid == granted) {
        granted->setRowHidden(row, true);
        return;
    }
    const QString code = candidates->TextMatrix(row, 0);
    // Searches from row 1 in the code column, hidden rows included. An employee taken out earlier
    // is shown again, and one already listed is not entered twice.
    const int found = granted->FindRow(code, 1, 0);
    if (found > 0) {
        granted->setRowHidden(found, false);
        return;
    }
    granted->AddItem(QString());
    // The new row is the last one: with only the caption present, Rows goes from 1 to 2 and the
    // index is 1.
    const int added = granted->Rows() - 1;
    for (int col = 0; col < candidates->Cols() && col < granted->Cols(); ++col)
        granted->setTextMatrix(added, col, candidates->TextMatrix(row, col));
}

void GrantWindow::ShowGrantHelp()
{
    // Texts that leave the library are copies of its own: it is unloaded
    // after the call while a caller may keep what it was shown.
    MessageBoxService::show(QString::fromUtf8("选中想授权的员工后双击加入授权．如想取消某员工授权,在授权表格中找到对应员工双击．\r\n"
                                              "最后点击确定即可．\r\n\r\n如果所有修改后点击关闭按钮，则授权未改变．"),
                            MessageBoxService::Information, QString::fromUtf8("帮助"));
}

void GrantWindow::SaveGrants()
{
    std::vector<GrantRow> rows;
    // Starts below the caption and sends hidden rows too, marked true. An employee added and then
    // taken out again goes along as the code with true.
    for (int row = 1; row < granted->Rows(); ++row)
        rows.push_back({granted->TextMatrix(row, 0), granted->RowHidden(row)});
    if (!m_grants.save(*gModuleConnection, *gModuleUser, *gModuleTarget, rows)) {
        // Rolled back; the grids stay as they were for another try.
        MessageBoxService::show(gModuleConnection->errorText(), MessageBoxService::Information);
        return;
    }
    // Reached only after a successful save. On failure the window stays open with its rows.
    close();
}
