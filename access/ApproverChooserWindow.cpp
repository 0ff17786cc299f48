/*
 * Lets the user tick units, job titles and employees and turns the ticks into the texts of one
 * flow level. The constructor only lays out the controls; onCreated opens the two lists on
 * gConnection, binds them to grids and fills the unit tree. On confirmation currentChoice gathers
 * the ticks, BuildApproverTokens turns them into texts, and the global callback receives them
 * before the window closes. The grids are read by column number, so the column order of both
 * SELECT statements is part of the contract.
 */
#include "access/ApproverChooserWindow.h"

#include <QCheckBox>
#include <QFrame>
#include <QTreeWidgetItem>

#include "access/AccessGlobals.h"
#include "access/FlowDesign.h"
#include "access/FlowControls.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TreeBox.h"
#include "core/Globals.h"
#include "core/GradientButton.h"
#include "core/StyledGrid.h"

namespace {

// The constant zeros supply the unticked starting values of columns 0 and 3; the title is read
// from column 2.
const char* const kJobTitles = "SELECT 0 AS 选择, 编号, 名称, 0 AS 部门 FROM 职务信息 ORDER BY ID";

// An employee's 上级 may be a department or a company, so both are joined and the department wins
// where both match. A null 离职 counts as 0 and keeps the employee in the list. currentChoice reads
// the code from column 1 and the name from column 4.
QString EmployeeStatement()
{
    return QStringLiteral("SELECT 0 AS 选择, 员工信息.编号, 员工信息.工号, COALESCE(部门信息.名称, 公司信息.名称) AS 部门, "
                          "员工信息.名称, 员工信息.性别, ")
        + gConnection.dialect().yearsSince(QStringLiteral("员工信息.生日"))
        + QStringLiteral(" AS 年龄, 员工信息.职位, COALESCE(部门信息.编号, 公司信息.编号) AS 部门编号 FROM 员工信息 "
                         "LEFT JOIN 公司信息 ON 员工信息.上级 = 公司信息.编号 LEFT JOIN 部门信息 ON 员工信息.上级 = 部门信息.编号 "
                         "WHERE COALESCE(员工信息.离职, 0) = 0 AND 员工信息.名称 <> 'admin' ORDER BY 员工信息.编号");
}

bool Ticked(const FlexGrid& grid, int row, int col)
{
    return grid.ValueMatrix(row, col) != 0;
}

// Only the tick columns (0 and 3) take input.
void TicksOnly(FlexGrid* grid)
{
    grid->setEditable(FlexGrid::EditKeyboardMouse);
    QObject::connect(grid, &FlexGrid::beforeEdit, grid, [](int, int col, bool& cancel) {
        if (col != 0 && col != 3)
            cancel = true;
    });
}

// If the query fails, the user sees the error and the grid stays unbound, while the window remains
// open. The grid is given a pointer to the list, so the caller must keep the recordset alive; here
// both are members of the window.
void BindGrid(FlexGrid* grid, Recordset& list, const QString& statement, std::initializer_list<int> tickColumns)
{
    if (!list.open(statement)) {
        MessageBoxService::show(QStringLiteral("程序出错了，出错信息：\r\n") + gConnection.errorText(),
                                MessageBoxService::Information);
        return;
    }
    grid->setDataSource(&list);
    for (int col : tickColumns)
        grid->setColDataType(col, FlexGrid::DataTypeBoolean);
}

} // namespace

ApproverChooserWindow::ApproverChooserWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("选择审批人员或部门"));
    resize(760, 470);
    树型框2 = new TreeBox(this);
    树型框2->setGeometry(8, 8, 220, 220);
    外形框2 = new QFrame(this);
    外形框2->setGeometry(8, 236, 220, 184);
    外形框1 = new QFrame(this);
    外形框1->setGeometry(236, 8, 516, 412);
    Chk_可修改销售单 = new QCheckBox(QStringLiteral("可修改销售单"), this);
    Chk_可修改销售单->setGeometry(8, 432, 110, 24);
    Chk_可修改 = new QCheckBox(QStringLiteral("可修改采购单"), this);
    Chk_可修改->setGeometry(124, 432, 110, 24);
    Button_帮助 = FlowButton(this, QStringLiteral("帮助"), 480, 430);
    Button_取消 = FlowButton(this, QStringLiteral("取消"), 570, 430);
    Button_保存设置 = FlowButton(this, QStringLiteral("保存设置"), 660, 430);
    connect(Button_保存设置, &QAbstractButton::clicked, this, &ApproverChooserWindow::ConfirmApproverChoice);
    connect(Button_取消, &QAbstractButton::clicked, this, &QWidget::close);
}

void ApproverChooserWindow::onCreated()
{
    m_employeeList.setActiveConnection(&gConnection);
    m_jobTitleList.setActiveConnection(&gConnection);
    m_employees = CreateStyledGrid(this, 外形框1);
    TicksOnly(m_employees);
    // Connected before BindGrid so that a refresh raised by the first binding is caught as well.
    // Columns are found by their caption in row 0, and hidden ones can still be read by
    // currentChoice.
    connect(m_employees, &FlexGrid::afterDataRefresh, this, [this] {
        for (int col = 0; col < m_employees->Cols(); ++col) {
            const QString caption = m_employees->TextMatrix(0, col);
            if (caption == QStringLiteral("编号") || caption == QStringLiteral("部门编号"))
                m_employees->setColHidden(col, true);
        }
    });
    BindGrid(m_employees, m_employeeList, EmployeeStatement(), {0});
    m_jobTitles = CreateStyledGrid(this, 外形框2);
    TicksOnly(m_jobTitles);
    BindGrid(m_jobTitles, m_jobTitleList, QString::fromUtf8(kJobTitles), {0, 3});
    FillOrgCheckTree(树型框2);
    for (int position : {2, 1, 0})
        树型框2->expandNode(position);
}

void ApproverChooserWindow::onWillBeDestroyed()
{
    m_employeeList.close();
    m_jobTitleList.close();
}

ApproverChoice ApproverChooserWindow::currentChoice() const
{
    ApproverChoice choice;
    // Node 0 is skipped, and so are nodes with a value below 1, which are not units. A partly
    // checked node does not count as chosen.
    for (int i = 1; i < 树型框2->nodeCount(); ++i) {
        const QTreeWidgetItem* node = 树型框2->node(i);
        if (TreeBox::value(node) >= 1 && node->checkState(0) == Qt::Checked)
            choice.units.push_back({QString::number(TreeBox::value(node)), node->text(0)});
    }
    // Row 0 holds the captions. Column 3 matters only together with column 0: a job title with
    // just column 3 ticked is not chosen.
    for (int row = 1; row < m_jobTitles->Rows(); ++row)
        if (Ticked(*m_jobTitles, row, 0))
            choice.jobTitles.push_back({m_jobTitles->TextMatrix(row, 2), Ticked(*m_jobTitles, row, 3)});
    for (int row = 1; row < m_employees->Rows(); ++row)
        if (Ticked(*m_employees, row, 0))
            choice.employees.push_back({m_employees->TextMatrix(row, 1), m_employees->TextMatrix(row, 4)});
    choice.mayEditPurchase = Chk_可修改->isChecked();
    choice.mayEditSales = Chk_可修改销售单->isChecked();
    return choice;
}

void ApproverChooserWindow::ConfirmApproverChoice()
{
    const FlowLevel level = BuildApproverTokens(currentChoice());
    // The callback is copied first, so it keeps running intact even if it replaces or clears the
    // global slot. With no callback set, the window simply closes.
    if (const ApproverPickCallback pick = gApproverPickCallback)
        pick(level.display, level.tokens, gApproverPickLevel);
    close();
}
