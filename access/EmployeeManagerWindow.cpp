/*
 * Manages staff in one window: a tree of companies and departments, a grid of employees and a card
 * for one of them. Tree and search box both refill the grid through bindList, and a click on a row
 * loads the card from the database. Saving goes to addEmployee or updateEmployee depending on
 * m_newCard, and the grid row is then adjusted in place without a new query. m_editedEmployee
 * names the employee the card and the rights window work on. With a pick callback set, a double
 * click hands the employee or unit to the caller and closes the window.
 */
#include "access/EmployeeManagerWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>
#include <QTreeWidgetItem>

#include "access/AccessGlobals.h"
#include "access/EmployeePicker.h"
#include "access/Employees.h"
#include "access/Passwords.h"
#include "access/UserRightsWindow.h"
#include "core/Globals.h"
#include "core/GradientButton.h"
#include "core/ListFilling.h"
#include "core/RightCheck.h"
#include "core/SerialNumbers.h"
#include "core/StyledGrid.h"
#include "core/WindowRegistry.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/CompanyListWindow.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/MasterDataRules.h"
#include "masterdata/OrgUnitDialogs.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"

namespace {

// Tree value of the group that collects unplaced departments. LoadOrgTree keeps that group closed,
// and addOrgUnit and editOrgUnit refuse it and its direct children.
constexpr qint64 kUnplacedValue = 10000;

// Companies have no parent column, so they are given '0' as parent to fit in one result with the
// departments.
const char* const kOrgTree =
    "SELECT ID, 编号, 名称, '0' AS 上级 FROM 公司信息 UNION ALL SELECT ID, 编号, 名称, 上级 FROM 部门信息 ORDER BY 上级";
// An employee's 上级 may hold the code of a department or of a company, so both tables are joined.
// COALESCE takes the department where one matches and otherwise the company; an employee placed
// directly under a company thus shows the company's name and code as 部门.
const char* const kCard =
    "SELECT 员工信息.工号, 员工信息.离职, 员工信息.名称, COALESCE(部门信息.名称, 公司信息.名称) AS 部门, 员工信息.职位, "
    "员工信息.性别, 员工信息.卡号, 员工信息.生日, 员工信息.电话, 员工信息.住址, 员工信息.籍贯, 员工信息.经验, 员工信息.简介, "
    "员工信息.福利, 员工信息.补助, 员工信息.相片, 员工信息.英文名, 员工信息.身份证, 员工信息.基本工资, 员工信息.允许登录, "
    "COALESCE(部门信息.编号, 公司信息.编号) AS 部门编号 "
    "FROM 员工信息 LEFT JOIN 公司信息 ON 员工信息.上级 = 公司信息.编号 LEFT JOIN 部门信息 ON 员工信息.上级 = 部门信息.编号 "
    "WHERE 员工信息.编号 = ?";
// Codes in the tree do not show which table they come from; editOrgUnit uses this count to tell a
// department from a company.
const char* const kIsDepartment = "SELECT COUNT(*) FROM 部门信息 WHERE 编号 = ?";

const QString kDbErrorPrefix = QStringLiteral("程序出错了，出错信息：\r\n");

QLineEdit* CardBox(QWidget* parent, int x, int y, int w = 120)
{
    auto* box = new QLineEdit(parent);
    box->setGeometry(x, y, w, 22);
    return box;
}

void Label(QWidget* parent, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, 60, 22);
}

// The caption is kept in the tag, not set as button text. setCardMode rewrites the tag and
// repaints; the first painting of all three buttons happens in onCreated.
PictureButton* CardButton(QWidget* parent, const QString& caption, int x, int y)
{
    auto* button = new PictureButton(parent);
    button->setTag(caption);
    button->setGeometry(x, y, 80, 26);
    return button;
}

// The card's buttons have no icon: a painter takes a button's earlier face
// for one, which drew the old caption beside the new.
void paintCardButton(PictureButton* button)
{
    button->setNormalPicture({});
    GradientButton().Paint(button, GradientButton::flat());
}

} // namespace

EmployeeManagerWindow::EmployeeManagerWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("员工管理"));
    resize(790, 580);
    工具条1 = new ToolBar(this);
    工具条1->setGeometry(0, 0, 790, 30);
    for (const char* caption :
         {"添加部门", "修改部门", "删除部门", "添加员工", "修改资料", "删除资料", "离职员工", "设置公司", "退出"})
        工具条1->addButton(QString::fromUtf8(caption));
    connect(工具条1, &ToolBar::buttonClicked, this,
            [this](int index) { EmployeeToolbar(工具条1->buttonCaption(index)); });

    树型框1 = new TreeBox(this);
    树型框1->setGeometry(4, 34, 184, 540);
    (new QLabel(QStringLiteral("搜索"), this))->setGeometry(192, 34, 36, 22);
    Edit_搜索 = CardBox(this, 232, 34, 200);
    外形框1 = new QFrame(this);
    外形框1->setGeometry(192, 62, 590, 200);

    const int x1 = 250, x2 = 450, x3 = 650;
    // Running top edge of the card's rows, 28 apart from 270. The photo starts at 382 and is 84
    // high, so it ends at 466, exactly where the wide 简介 row begins; the two rows beside it are
    // kept to 320 wide to leave it room.
    int y = 270;
    Label(this, QStringLiteral("工号"), 192, y);
    Edit_工号 = CardBox(this, x1, y);
    Label(this, QStringLiteral("姓名"), 392, y);
    Edit_姓名 = CardBox(this, x2, y);
    Label(this, QStringLiteral("英文名"), 592, y);
    Edit_英文名 = CardBox(this, x3, y);
    y += 28;
    Label(this, QStringLiteral("部门"), 192, y);
    Edit_部门 = CardBox(this, x1, y);
    // This combo box lies exactly over the text box and stays hidden until the box is clicked. The
    // same pairing is used for 职位, 性别 and 生日, so a moved box takes its editor with it.
    组合框1 = new QComboBox(this);
    组合框1->setGeometry(Edit_部门->geometry());
    Label(this, QStringLiteral("职位"), 392, y);
    Edit_职位 = CardBox(this, x2, y);
    组合框2 = new QComboBox(this);
    组合框2->setGeometry(Edit_职位->geometry());
    Label(this, QStringLiteral("性别"), 592, y);
    Edit_性别 = CardBox(this, x3, y);
    组合框3 = new QComboBox(this);
    组合框3->addItems({QStringLiteral("男"), QStringLiteral("女")});
    组合框3->setGeometry(Edit_性别->geometry());
    y += 28;
    Label(this, QStringLiteral("生日"), 192, y);
    Edit_生日 = CardBox(this, x1, y);
    auto* birthday = new DateBox(this);
    birthday->setCaption(QStringLiteral("生日"));
    日期框1 = birthday;
    日期框1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    日期框1->setCalendarPopup(true);
    日期框1->setGeometry(Edit_生日->geometry());
    Label(this, QStringLiteral("卡号"), 392, y);
    Edit_卡号 = CardBox(this, x2, y);
    Label(this, QStringLiteral("电话"), 592, y);
    Edit_电话 = CardBox(this, x3, y);
    y += 28;
    Label(this, QStringLiteral("身份证"), 192, y);
    Edit_身份证 = CardBox(this, x1, y);
    Label(this, QStringLiteral("籍贯"), 392, y);
    Edit_籍贯 = CardBox(this, x2, y);
    Label(this, QStringLiteral("基本工资"), 592, y);
    Edit_基本工资 = CardBox(this, x3, y);
    y += 28;
    Label(this, QStringLiteral("福利"), 192, y);
    Edit_福利 = CardBox(this, x1, y);
    Label(this, QStringLiteral("补助"), 392, y);
    Edit_补助 = CardBox(this, x2, y);
    Image_相片 = new QLabel(this);
    Image_相片->setGeometry(x3, y, 120, 84);
    Image_相片->setFrameShape(QFrame::Box);
    Image_相片->setScaledContents(true);
    y += 28;
    Label(this, QStringLiteral("住址"), 192, y);
    Edit_住址 = CardBox(this, x1, y, 320);
    y += 28;
    Label(this, QStringLiteral("经验"), 192, y);
    Edit_经验 = CardBox(this, x1, y, 320);
    y += 28;
    Label(this, QStringLiteral("简介"), 192, y);
    Edit_简介 = CardBox(this, x1, y, 520);
    // Pairs text boxes with the column of 员工信息 each is stored in. Box and column names differ in
    // one place: 姓名 is stored as 名称.
    const std::pair<QLineEdit*, const char*> stored[] = {
        {Edit_工号, "工号"}, {Edit_姓名, "名称"},   {Edit_英文名, "英文名"}, {Edit_卡号, "卡号"},
        {Edit_电话, "电话"}, {Edit_身份证, "身份证"}, {Edit_籍贯, "籍贯"},     {Edit_住址, "住址"},
        {Edit_经验, "经验"}, {Edit_简介, "简介"},   {Edit_职位, "职位"}};
    for (const auto& [box, column] : stored)
        CapToColumn(box, QStringLiteral("员工信息"), QString::fromUtf8(column));
    y += 32;
    Chk_允许登录 = new QCheckBox(this);
    Chk_允许登录->setGeometry(192, y, 260, 22);
    Chk_离职 = new QCheckBox(QStringLiteral("离职"), this);
    Chk_离职->setGeometry(460, y, 80, 22);
    y += 30;
    Button_新增 = CardButton(this, QStringLiteral("新增"), 440, y);
    Button_保存 = CardButton(this, QStringLiteral("保存"), 530, y);
    Button_权限设置 = CardButton(this, QStringLiteral("权限设置"), 620, y);

    // The filter on the editors is there for their loss of focus, which closes them and puts the
    // text box back.
    for (QWidget* editor : std::initializer_list<QWidget*>{组合框1, 组合框2, 组合框3, 日期框1}) {
        editor->hide();
        editor->installEventFilter(this);
    }
    // Four of these open their editor on a mouse press; Edit_工号 is watched for the double click
    // that draws a new staff number.
    for (QLineEdit* box : {Edit_部门, Edit_职位, Edit_性别, Edit_生日, Edit_工号})
        box->installEventFilter(this);

    connect(树型框1, &QTreeWidget::currentItemChanged, this, [this] { FilterEmployeesByNode(); });
    connect(树型框1, &QTreeWidget::itemDoubleClicked, this, [this] { PickOrgUnitNode(); });
    connect(Edit_搜索, &QLineEdit::textChanged, this, [this] { SearchEmployees(); });
    connect(组合框1, &QComboBox::activated, this, [this] { closeEditor(组合框1); });
    connect(组合框2, &QComboBox::activated, this, [this] { closeEditor(组合框2); });
    connect(组合框3, &QComboBox::activated, this, [this] { closeEditor(组合框3); });
    connect(日期框1, &QDateEdit::dateChanged, this, [this] { closeEditor(日期框1); });
    connect(Button_新增, &QAbstractButton::clicked, this, &EmployeeManagerWindow::NewEmployeeCard);
    connect(Button_保存, &QAbstractButton::clicked, this, &EmployeeManagerWindow::SaveEmployeeCard);
    connect(Button_权限设置, &QAbstractButton::clicked, this, &EmployeeManagerWindow::OpenUserRights);
}

void EmployeeManagerWindow::onCreated()
{
    Chk_允许登录->setText(QStringLiteral("允许登录系统(默认密码") + DefaultPassword() + QStringLiteral(")"));
    // The tree is loaded before LoadEmployeeList makes the grid, so a change of the current node
    // during loading meets the m_grid test in FilterEmployeesByNode.
    LoadOrgTree();
    m_selectedOrgUnit = {};
    m_editedEmployee = {};
    setCardMode(true);
    LoadEmployeeList();
    Edit_搜索->setFocus();
    for (PictureButton* button : {Button_新增, Button_保存, Button_权限设置})
        paintCardButton(button);
}

void EmployeeManagerWindow::onFirstActivated()
{
    FillComboFromTable(组合框1, QStringLiteral("部门信息"));
    FillComboFromTable(组合框2, QStringLiteral("职务信息"));
}

// The pick callbacks are globals and outlive the window. Left set, a double click in a window
// opened later for plain editing would call the routine of an earlier caller and close the window.
void EmployeeManagerWindow::onWillBeDestroyed()
{
    m_list.close();
    gEmployeePickCallback = nullptr;
    gEmployeePickCallbackAlt = nullptr;
}

void EmployeeManagerWindow::LoadOrgTree()
{
    LoadCodeTree(树型框1, QStringLiteral("所有公司"), QString::fromUtf8(kOrgTree));
    if (QTreeWidgetItem* root = 树型框1->node(0))
        root->setExpanded(true);
    // Every unit a department was placed under opens, so the departments
    // show; the group of unplaced departments stays closed.
    for (int i = 1; i < 树型框1->nodeCount(); ++i) {
        QTreeWidgetItem* node = 树型框1->node(i);
        if (node->childCount() > 0 && TreeBox::value(node) != kUnplacedValue)
            node->setExpanded(true);
    }
}

// Creates the grid and connects its signals, so it is meant to run once per window; later lists go
// through bindList alone.
void EmployeeManagerWindow::LoadEmployeeList()
{
    m_list.setActiveConnection(&gConnection);
    m_grid = CreateStyledGrid(this, 外形框1);
    m_grid->setSelectionMode(FlexGrid::SelectionListBox);
    m_grid->setForeColorSel(0);
    m_grid->setGridLinesFixed(14);
    m_grid->setRowHeight(0, 360);
    m_grid->setRowHeightMin(340);
    m_grid->setGridLines(2);
    m_grid->setBackColorSel(0xACFFFF);
    m_grid->setExplorerBar(7);
    m_grid->setAutoSizeMode(0);
    m_grid->setAppearance(2);
    m_grid->setBackColorAlternate(0xFDFAF7);
    m_grid->setScrollTrack(true);
    // Without fixed columns, column 0 is ordinary data: it holds the employee's 编号, which the
    // other methods read as the key of a row.
    m_grid->setFixedCols(0);
    m_grid->setAllowUserResizing(1);
    m_grid->setExtendLastCol(true);
    connect(m_grid, &FlexGrid::click, this, &EmployeeManagerWindow::ShowEmployeeCard);
    connect(m_grid, &FlexGrid::dblClick, this, &EmployeeManagerWindow::PickEmployeeRow);
    // Connected before the first bindList, so that the first list is formatted like every later
    // one.
    connect(m_grid, &FlexGrid::afterDataRefresh, this, &EmployeeManagerWindow::FormatEmployeeGrid);
    bindList(CurrentEmployeesQuery(gConnection));
}

// Runs a list query and binds its result to the grid. A failed query is reported and returns
// before the grid is cleared or rebound.
void EmployeeManagerWindow::bindList(const EmployeeListQuery& query)
{
    if (!m_list.open(query.sql, query.params)) {
        MessageBoxService::show(kDbErrorPrefix + gConnection.errorText(), MessageBoxService::Information);
        return;
    }
    m_grid->Clear();
    m_grid->setDataSource(&m_list);
    // Row 0 is the header, so this leaves no employee chosen; the methods that need one test for a
    // row below 1.
    m_grid->setRow(0);
    m_grid->AutoSize(0, m_grid->Cols() - 1);
}

// Hides the key columns by caption instead of by position. Hidden columns keep their index, so
// PickEmployeeRow can still read the department code and name from columns 8 and 9.
void EmployeeManagerWindow::FormatEmployeeGrid()
{
    for (int col = 0; col < m_grid->Cols(); ++col) {
        const QString caption = m_grid->TextMatrix(0, col);
        if (caption == QStringLiteral("编号") || caption == QStringLiteral("部门编号") || caption == QStringLiteral("部门名称"))
            m_grid->setColHidden(col, true);
    }
    m_grid->setRow(0);
}

// Climbs until the parent is the root and returns that node's value. For root > 1 > 12 > 123,
// starting at 123 gives "1", and starting at 1 gives "1" as well. No node, or the root itself,
// gives an empty string.
QString EmployeeManagerWindow::TopOrgNodeCode(const QTreeWidgetItem* node) const
{
    const QTreeWidgetItem* root = 树型框1->node(0);
    if (!node || node == root)
        return {};
    while (node->parent() && node->parent() != root)
        node = node->parent();
    return QString::number(TreeBox::value(node));
}

// Finds the first node with this code and returns the code of the top unit above it; a code that
// is not in the tree gives an empty string. closeEditor uses it after a department was chosen in
// the combo box.
QString EmployeeManagerWindow::CompanyCodeOfNode(const QString& code) const
{
    for (int i = 0, n = 树型框1->nodeCount(); i < n; ++i) {
        const QTreeWidgetItem* node = 树型框1->node(i);
        if (QString::number(TreeBox::value(node)) == code)
            return TopOrgNodeCode(node);
    }
    return {};
}

void EmployeeManagerWindow::FilterEmployeesByNode()
{
    QTreeWidgetItem* node = 树型框1->currentItem();
    if (!node || !m_grid)
        return;
    if (树型框1->position(node) == 0) {
        bindList(CurrentEmployeesQuery(gConnection));
        return;
    }
    // The code kept here is that of the top unit, while the list below is filtered by the clicked
    // node's own value. Clicking department 12 under company 1 keeps "1" and lists the employees
    // of 12. addEmployee passes the kept code on.
    m_selectedOrgUnit = {TopOrgNodeCode(node), node->text(0)};
    bindList(EmployeesOfUnitQuery(gConnection, QString::number(TreeBox::value(node))));
}

// Runs a new query on every change of the text, including the change to an empty box.
void EmployeeManagerWindow::SearchEmployees()
{
    bindList(EmployeeSearchQuery(gConnection, Edit_搜索->text()));
}

// Tells whether the last mouse position was on the header. Row() cannot tell this, as it may still
// name a row chosen earlier; a click on a caption would then reload the card or pick that
// employee.
bool EmployeeManagerWindow::headerHit() const
{
    return m_grid->lastMousePos().y() <= m_grid->view()->horizontalHeader()->height();
}

void EmployeeManagerWindow::ShowEmployeeCard()
{
    const int row = m_grid->Row();
    if (row < 1 || headerHit())
        return;
    // Columns 0 and 2 are 编号 and 名称, in the order addEmployee also uses for a new row. From here
    // on, saving means changing this employee.
    m_editedEmployee = {m_grid->TextMatrix(row, 0), m_grid->TextMatrix(row, 2)};
    setCardMode(false);
    Recordset rs(&gConnection);
    if (!rs.open(QString::fromUtf8(kCard), {m_editedEmployee.编号}) || rs.eof())
        return;
    const std::pair<QLineEdit*, const char*> texts[] = {
        {Edit_工号, "工号"},   {Edit_姓名, "名称"},     {Edit_部门, "部门"},     {Edit_职位, "职位"},
        {Edit_卡号, "卡号"},   {Edit_电话, "电话"},     {Edit_住址, "住址"},     {Edit_籍贯, "籍贯"},
        {Edit_经验, "经验"},   {Edit_简介, "简介"},     {Edit_福利, "福利"},     {Edit_补助, "补助"},
        {Edit_英文名, "英文名"}, {Edit_身份证, "身份证"}, {Edit_基本工资, "基本工资"},
    };
    for (const auto& [box, column] : texts)
        box->setText(rs.text(QString::fromUtf8(column)));
    // The box shows the department's name, but readCard saves the code in its tag, so text and tag
    // have to be set together.
    SetBoxTag(Edit_部门, rs.text(QStringLiteral("部门编号")));
    // Three cases: NULL leaves the box empty, 0 is 女 and any other number is 男. The test for NULL
    // comes first because toInt would turn it into 0.
    const QVariant sex = rs.field(QStringLiteral("性别"));
    Edit_性别->setText(sex.isNull() ? QString() : sex.toInt() != 0 ? QStringLiteral("男") : QStringLiteral("女"));
    // Keeps the date part of a longer value: "1990-05-01 00:00:00" becomes "1990-05-01", the form
    // showEditor parses.
    Edit_生日->setText(rs.text(QStringLiteral("生日")).left(10));
    QPixmap photo;
    // Missing or unreadable image data leaves the pixmap null, and setting that clears the picture
    // of the employee shown before.
    photo.loadFromData(rs.field(QStringLiteral("相片")).toByteArray());
    Image_相片->setPixmap(photo);
    // Login counts as allowed only for exactly 1, while any number but 0 marks an employee as
    // having left. NULL reads as 0 and leaves both boxes unticked.
    Chk_允许登录->setChecked(rs.field(QStringLiteral("允许登录")).toInt() == 1);
    Chk_离职->setChecked(rs.field(QStringLiteral("离职")).toInt() != 0);
}

// Does something only when a caller has stored a callback; in plain editing a double click is
// ignored. The caller receives 编号, 名称, department code and department name.
void EmployeeManagerWindow::PickEmployeeRow()
{
    const int row = m_grid->Row();
    if (row < 1 || headerHit() || !gEmployeePickCallback)
        return;
    // The routine may store another one or close its own window; call a copy.
    const EmployeePickCallback pick = gEmployeePickCallback;
    pick({m_grid->TextMatrix(row, 0), m_grid->TextMatrix(row, 2), m_grid->TextMatrix(row, 8),
          m_grid->TextMatrix(row, 9)});
    close();
}

void EmployeeManagerWindow::PickOrgUnitNode()
{
    // The root at position 0 stands for all companies and cannot be picked. The callback is copied
    // before the call for the same reason as in PickEmployeeRow.
    QTreeWidgetItem* node = 树型框1->currentItem();
    if (!gEmployeePickCallbackAlt || !node || 树型框1->position(node) < 1)
        return;
    const OrgUnitPickCallback pick = gEmployeePickCallbackAlt;
    pick({QString::number(TreeBox::value(node)), node->text(0)});
    close();
}

void EmployeeManagerWindow::GenerateStaffNumber()
{
    const QString number = MakeSerialNumber(QStringLiteral("员工工号"), QStringLiteral("1"), 6, QStringLiteral("员工信息"),
                                            QStringLiteral("工号"));
    // An empty number means that none could be made; the box then keeps what it held.
    if (number.isEmpty()) {
        MessageBoxService::show(kDbErrorPrefix + gConnection.errorText(), MessageBoxService::Information);
        return;
    }
    Edit_工号->setText(number);
}

// Switches the card between adding and changing. The flag decides what SaveEmployeeCard does and
// the tag gives the button its caption, so both are changed here together, followed by the repaint
// that makes the caption visible.
void EmployeeManagerWindow::setCardMode(bool isNew)
{
    m_newCard = isNew;
    Button_保存->setTag(isNew ? QStringLiteral("保存") : QStringLiteral("修改"));
    paintCardButton(Button_保存);
}

void EmployeeManagerWindow::NewEmployeeCard()
{
    for (QLineEdit* box : {Edit_工号, Edit_姓名, Edit_英文名, Edit_卡号, Edit_电话, Edit_身份证, Edit_住址, Edit_籍贯, Edit_经验,
                           Edit_简介, Edit_基本工资, Edit_福利, Edit_补助, Edit_部门, Edit_职位, Edit_性别, Edit_生日})
        box->clear();
    // The department code lives in the tag, beside the text, and has to be emptied too; otherwise
    // a new card with no unit selected could carry the previous employee's department.
    SetBoxTag(Edit_部门, {});
    setCardMode(true);
    // A selected company or department becomes the default for the new employee. With the root or
    // nothing selected the department stays empty.
    QTreeWidgetItem* node = 树型框1->currentItem();
    if (node && 树型框1->position(node) >= 1) {
        Edit_部门->setText(node->text(0));
        SetBoxTag(Edit_部门, QString::number(TreeBox::value(node)));
    }
}

// Collects the card as typed, without checking or converting the texts. The department is the
// exception: its code is taken from the tag and not its visible name.
EmployeeCard EmployeeManagerWindow::readCard() const
{
    EmployeeCard card;
    card.工号 = Edit_工号->text();
    card.名称 = Edit_姓名->text();
    card.英文名 = Edit_英文名->text();
    card.职位 = Edit_职位->text();
    card.卡号 = Edit_卡号->text();
    card.电话 = Edit_电话->text();
    card.住址 = Edit_住址->text();
    card.籍贯 = Edit_籍贯->text();
    card.经验 = Edit_经验->text();
    card.简介 = Edit_简介->text();
    card.身份证 = Edit_身份证->text();
    card.基本工资 = Edit_基本工资->text();
    card.福利 = Edit_福利->text();
    card.补助 = Edit_补助->text();
    card.部门编号 = BoxTag(Edit_部门);
    card.性别 = Edit_性别->text();
    card.生日 = Edit_生日->text();
    card.允许登录 = Chk_允许登录->isChecked();
    card.离职 = Chk_离职->isChecked();
    return card;
}

void EmployeeManagerWindow::SaveEmployeeCard()
{
    // A birthday still open in its date box is taken first, or refused by
    // name: the card would otherwise be saved with the birthday it had.
    if (!CheckDateBoxes(this))
        return;
    // Does nothing when the date box is hidden; otherwise it moves the date into Edit_生日, which is
    // where readCard looks.
    closeEditor(日期框1);
    if (m_newCard)
        addEmployee();
    else
        updateEmployee();
}

void EmployeeManagerWindow::addEmployee()
{
    if (!RequireRight(QStringLiteral("40")))
        return;
    const EmployeeCard card = readCard();
    const WriteResult result =
        AddEmployee(gConnection, card, m_selectedOrgUnit.编号, ActingUser{gCurrentUser.用户.编号, QStringLiteral("40")});
    // A refusal carries a message meant for the user and is shown as it is. Other failures get a
    // fixed sentence with the reason added and a warning icon.
    if (result.status == WriteResult::Refused) {
        MessageBoxService::show(result.message, MessageBoxService::Information);
        return;
    }
    if (!result.ok()) {
        MessageBoxService::show(WithReason(QStringLiteral("员工添加失败！"), result.message), MessageBoxService::Warning);
        return;
    }
    // The reverse of the mapping in ShowEmployeeCard: 男 is 1, 女 is 0, and other text gives an
    // empty value, which appears as an empty cell.
    const QVariant sex = card.性别 == QStringLiteral("男") ? 1 : card.性别 == QStringLiteral("女") ? 0 : QVariant();
    // The values follow the column order of the list: 编号 in 0, 名称 in 2, department code in 8 and
    // department name in 9. Other methods read these columns by number, so the order must not
    // change here alone.
    m_grid->AddRow({result.code, card.工号, card.名称, sex.isNull() ? QString() : sex.toString(),
                    EmployeeAgeText(card.生日, QDate::currentDate()), card.身份证, card.电话, card.职位, card.部门编号,
                    Edit_部门->text()});
    // The card now belongs to the stored employee, so a second click on the button changes this
    // record instead of adding the same person again.
    m_editedEmployee = {result.code, card.名称};
    setCardMode(false);
    askForRights();
}

// Follows up on a new employee. A user without right 42 is only told to notify an administrator;
// one who has it may go straight to the rights window.
void EmployeeManagerWindow::askForRights()
{
    if (!CheckRight(gCurrentUser.用户, QStringLiteral("42"))) {
        MessageBoxService::show(QStringLiteral("添加完毕,请通知管理员给新增账户分配权限！"), MessageBoxService::Information,
                                QStringLiteral("提示"));
        return;
    }
    if (!MessageBoxService::ask(QStringLiteral("添加完毕,新增账号没有权限将不能操作软件,是否立即分配权限？"),
                                QStringLiteral("提示")))
        return;
    // Has to be set before the window is opened, as OpenWindow receives only the window's name.
    gRightsEmployee = m_editedEmployee;
    OpenWindow(UserRightsWindow::kWindowName);
}

void EmployeeManagerWindow::updateEmployee()
{
    if (!RequireRight(QStringLiteral("41")))
        return;
    const EmployeeCard card = readCard();
    const WriteResult result =
        UpdateEmployee(gConnection, m_editedEmployee.编号, card, ActingUser{gCurrentUser.用户.编号, QStringLiteral("41")});
    if (result.status == WriteResult::Refused) {
        MessageBoxService::show(result.message, MessageBoxService::Information);
        return;
    }
    if (!result.ok()) {
        MessageBoxService::show(WithReason(QStringLiteral("员工信息修改失败！"), result.message), MessageBoxService::Warning);
        return;
    }
    // The grid may have been filtered or another row chosen since the card was loaded, so the row
    // is touched only if its 编号 is still that of the edited employee. Without a match the data is
    // saved all the same and only the display stays as it is.
    const int row = m_grid->Row();
    if (row >= 1 && m_grid->TextMatrix(row, 0) == m_editedEmployee.编号) {
        const QVariant sex = card.性别 == QStringLiteral("男") ? 1 : card.性别 == QStringLiteral("女") ? 0 : QVariant();
        // Covers columns 0 to 7, in the order used for a new row; the loop below writes them by
        // position.
        const QStringList texts{m_editedEmployee.编号, card.工号, card.名称, sex.isNull() ? QString() : sex.toString(),
                                EmployeeAgeText(card.生日, QDate::currentDate()), card.身份证, card.电话, card.职位};
        for (int col = 0; col < texts.size(); ++col)
            m_grid->setTextMatrix(row, col, texts[col]);
        // Done after the texts are written, because removing the row makes its index point at
        // another employee or past the end.
        if (card.离职)
            m_grid->RemoveItem(row);
    }
    // Keeps the name current for the rights window, which is given m_editedEmployee.
    m_editedEmployee.名称 = card.名称;
    MessageBoxService::show(QStringLiteral("员工信息修改完毕！"), MessageBoxService::Information);
    // Documents the change left waiting for nobody.
    if (!result.message.isEmpty())
        MessageBoxService::show(result.message, MessageBoxService::Warning);
}

void EmployeeManagerWindow::OpenUserRights()
{
    if (!RequireRight(QStringLiteral("42")))
        return;
    // An empty 编号 means that no employee has been loaded or added yet, so there is nobody to set
    // rights for.
    if (m_editedEmployee.编号.isEmpty())
        return;
    gRightsEmployee = m_editedEmployee;
    OpenWindow(UserRightsWindow::kWindowName);
}

// Chooses the action by the button's caption, so these texts must match the list in the
// constructor letter for letter; a caption without a branch does nothing.
void EmployeeManagerWindow::EmployeeToolbar(const QString& caption)
{
    if (caption == QStringLiteral("添加部门")) {
        addOrgUnit();
    } else if (caption == QStringLiteral("修改部门")) {
        editOrgUnit();
    } else if (caption == QStringLiteral("删除部门")) {
        deleteOrgUnit();
    } else if (caption == QStringLiteral("添加员工")) {
        // Covers both the root at position 0 and no selection, so a new employee started from the
        // tool bar has a unit to belong to.
        if (树型框1->currentPosition() < 1) {
            MessageBoxService::show(QStringLiteral("请选择公司!"), MessageBoxService::Information);
            return;
        }
        NewEmployeeCard();
    } else if (caption == QStringLiteral("删除资料")) {
        deleteEmployees();
    } else if (caption == QStringLiteral("离职员工")) {
        bindList(EmployeesWhoLeftQuery(gConnection));
    } else if (caption == QStringLiteral("设置公司")) {
        if (RequireRight(QStringLiteral("43"))) {
            // The object lives to the end of this block and so spans the loadModal call; as an
            // unnamed temporary it would be gone before the window opened.
            const OpeningRightScope opening(QStringLiteral("43"));
            WindowLoader::loadModal(new CompanyListWindow, this);
        }
    } else if (caption == QStringLiteral("退出")) {
        close();
    }
    // 修改资料 has no action: the card's own button saves.
}

void EmployeeManagerWindow::addOrgUnit()
{
    if (!RequireRight(QStringLiteral("44")))
        return;
    QTreeWidgetItem* node = 树型框1->currentItem();
    // Checks the node and its direct parent, which covers the unplaced group itself and the
    // departments listed right under it.
    if (node && (TreeBox::value(node) == kUnplacedValue || (node->parent() && TreeBox::value(node->parent()) == kUnplacedValue))) {
        MessageBoxService::show(QStringLiteral("本分类不能添加子类！"), MessageBoxService::Information);
        return;
    }
    // The add window takes the parent from this global, so it is set before the window is
    // constructed. Without a selection the parent is 0.
    gNewOrgUnitParent = node ? static_cast<int>(TreeBox::value(node)) : 0;
    const OpeningRightScope opening(QStringLiteral("44"));
    WindowLoader::loadModal(new OrgUnitAddWindow(树型框1), this);
}

void EmployeeManagerWindow::editOrgUnit()
{
    if (!RequireRight(QStringLiteral("44")))
        return;
    QTreeWidgetItem* node = 树型框1->currentItem();
    if (node && (TreeBox::value(node) == kUnplacedValue || (node->parent() && TreeBox::value(node->parent()) == kUnplacedValue))) {
        MessageBoxService::show(QStringLiteral("本分类不能修改子类！"), MessageBoxService::Information);
        return;
    }
    if (!node || 树型框1->position(node) == 0) {
        MessageBoxService::show(QStringLiteral("请先选择想修改的公司或部门"), MessageBoxService::Information,
                                QStringLiteral("提示"));
        return;
    }
    // Companies and departments share this menu entry but have separate windows, so the code is
    // looked up first and then stored in the global that belongs to the chosen window.
    const QString code = QString::number(TreeBox::value(node));
    const OpeningRightScope opening(QStringLiteral("44"));
    Recordset rs(&gConnection);
    // A COUNT query yields one row even when nothing matches, so a missing row is treated as an
    // error and not as "no department".
    if (!rs.open(QString::fromUtf8(kIsDepartment), {code}) || rs.eof()) {
        MessageBoxService::show(kDbErrorPrefix + gConnection.errorText(), MessageBoxService::Information);
        return;
    }
    if (rs.field(0).toLongLong() > 0) {
        gEditedDepartmentCode = code;
        WindowLoader::loadModal(new OrgUnitEditWindow(树型框1), this);
    } else {
        gRenamedCompanyCode = code;
        WindowLoader::loadModal(new CompanyRenameWindow(树型框1), this);
    }
}

void EmployeeManagerWindow::deleteOrgUnit()
{
    if (!RequireRight(QStringLiteral("44")))
        return;
    QTreeWidgetItem* node = 树型框1->currentItem();
    const QString code = node ? QString::number(TreeBox::value(node)) : QStringLiteral("0");
    // Asked before the confirmation, so that the user is not made to confirm a deletion that would
    // be refused. A refusal is shown as it stands, while an error gets the database prefix.
    const WriteResult deletable = CheckOrgDepartmentDeletable(gConnection, code);
    if (!deletable.ok()) {
        MessageBoxService::show(deletable.status == WriteResult::Refused ? deletable.message
                                                                          : kDbErrorPrefix + deletable.message,
                                MessageBoxService::Information);
        return;
    }
    if (!MessageBoxService::ask(QStringLiteral("即将删除") + node->text(0) + QStringLiteral("分类，请确认。")))
        return;
    const WriteResult result =
        DeleteOrgDepartment(gConnection, code, ActingUser{gCurrentUser.用户.编号, QStringLiteral("44")});
    // The state can change while the question is open, so the delete itself may still refuse and
    // its result is examined again.
    if (result.status == WriteResult::Refused) {
        MessageBoxService::show(result.message, MessageBoxService::Information);
        return;
    }
    if (!result.ok()) {
        MessageBoxService::show(QStringLiteral("分类删除失败，请重试。"), MessageBoxService::Information);
        return;
    }
    // Deleting the item also takes it out of the tree, with its children. It happens only after
    // the database has confirmed, so a failed delete leaves the node visible.
    delete node;
    MessageBoxService::show(QStringLiteral("分类删除成功。"), MessageBoxService::Information);
}

void EmployeeManagerWindow::deleteEmployees()
{
    // The window opens without a right (it doubles as a picker), so the
    // delete guards itself: without it anyone could remove the administrator.
    if (!RequireRight(QStringLiteral("41")))
        return;
    if (m_grid->Row() < 1) {
        MessageBoxService::show(QStringLiteral("请先选择员工！"), MessageBoxService::Information);
        return;
    }
    const std::vector<int> rows = m_grid->selectedRowsInSelectionOrder();
    if (!MessageBoxService::ask(QStringLiteral("是否删除选中的") + QString::number(rows.size())
                                + QStringLiteral("个账号信息？")))
        return;
    for (int row : rows) {
        // Rows deleted earlier stay in the grid as hidden rows and can still be part of a
        // selection; skipping them avoids a second delete of the same employee.
        if (m_grid->RowHidden(row))
            continue;
        const WriteResult result = DeleteEmployee(gConnection, m_grid->TextMatrix(row, 0), gCurrentUser.用户.编号,
                                                  ActingUser{gCurrentUser.用户.编号, QStringLiteral("41")});
        if (!result.ok()) {
            // What failed or was refused stays listed, and so does everything after it.
            const bool refused = result.status == WriteResult::Refused;
            MessageBoxService::show(refused ? result.message : kDbErrorPrefix + result.message,
                                    MessageBoxService::Information);
            return;
        }
        // Hidden instead of removed, so the remaining indexes in rows stay valid: with 3 and 5
        // selected, removing row 3 would move the second employee to row 4 and the loop would then
        // act on the wrong one.
        m_grid->setRowHidden(row, true);
    }
}

// Puts an editor in the place of its text box and starts it with the box's value. closeEditor is
// the counterpart that copies the value back and shows the box again.
void EmployeeManagerWindow::showEditor(QWidget* editor, QLineEdit* box)
{
    if (editor == 组合框1) {
        // Searched by the department code in the tag, not by name, so two departments of the same
        // name stay apart. A code that is not in the list gives -1, and closeEditor then leaves
        // text and tag alone.
        const int index = 组合框1->findData(BoxTag(box).toLongLong());
        组合框1->setCurrentIndex(index);
    } else if (editor == 日期框1) {
        const QDate date = QDate::fromString(box->text().trimmed(), QStringLiteral("yyyy-MM-dd"));
        // setDate would emit dateChanged, which is connected to closeEditor; with signals blocked,
        // loading the date does not count as a choice by the user.
        const QSignalBlocker quiet(日期框1);
        // An empty or unreadable birthday starts at today. closeEditor turns today back into an
        // empty text, so opening and leaving the editor does not invent a birthday.
        日期框1->setDate(date.isValid() ? date : QDate::currentDate());
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(combo->findText(box->text()));
    }
    box->hide();
    box->setEnabled(false);
    editor->show();
    editor->setFocus();
}

void EmployeeManagerWindow::closeEditor(QWidget* editor)
{
    // Hiding an editor that has the focus raises a FocusOut, which eventFilter sends back here;
    // the flag stops that second pass. The visibility test makes calls for an editor that is not
    // open harmless.
    if (m_closingEditor || !editor->isVisible())
        return;
    m_closingEditor = true;
    QLineEdit* box = nullptr;
    if (editor == 组合框1) {
        box = Edit_部门;
        if (组合框1->currentIndex() >= 0) {
            box->setText(组合框1->currentText());
            const QString code = 组合框1->currentData().toString();
            SetBoxTag(box, code);
            // The company has to follow the chosen department, because addEmployee passes this
            // code along with the card.
            m_selectedOrgUnit.编号 = CompanyCodeOfNode(code);
        }
    } else if (editor == 组合框2) {
        box = Edit_职位;
        box->setText(组合框2->currentText());
    } else if (editor == 组合框3) {
        box = Edit_性别;
        box->setText(组合框3->currentText());
    } else {
        // A typed birthday that is no real date keeps the box open with it.
        if (auto* dateBox = qobject_cast<DateBox*>(日期框1); dateBox && !dateBox->takeTyped()) {
            // The flag must be cleared on this early return too, or no editor could be closed
            // afterwards.
            m_closingEditor = false;
            return;
        }
        box = Edit_生日;
        const QDate date = 日期框1->date();
        // Today stands for "no birthday given" and is written as empty text; any other date is
        // written as yyyy-MM-dd, the form showEditor reads.
        box->setText(date == QDate::currentDate() ? QString() : date.toString(QStringLiteral("yyyy-MM-dd")));
    }
    editor->hide();
    box->setEnabled(true);
    box->show();
    m_closingEditor = false;
}

// Swaps editors in and out for the watched widgets. The events are not swallowed here: each one
// goes on to the base class, whose answer is returned.
bool EmployeeManagerWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == Edit_部门)
            showEditor(组合框1, Edit_部门);
        else if (watched == Edit_职位)
            showEditor(组合框2, Edit_职位);
        else if (watched == Edit_性别)
            showEditor(组合框3, Edit_性别);
        else if (watched == Edit_生日)
            showEditor(日期框1, Edit_生日);
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == Edit_工号) {
        GenerateStaffNumber();
    } else if (event->type() == QEvent::FocusOut) {
        // A combo box hands the focus to its popup while the list is open.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            for (QWidget* editor : std::initializer_list<QWidget*>{组合框1, 组合框2, 组合框3, 日期框1})
                if (watched == editor)
                    closeEditor(editor);
    }
    return Window::eventFilter(watched, event);
}

void OpenEmployeeManagerWindow()
{
    // The window is made by the factory that loadModeless receives, under the window's registered
    // name, instead of being built here beforehand.
    WindowLoader::loadModeless(EmployeeManagerWindow::kWindowName, [] { return new EmployeeManagerWindow; });
}
