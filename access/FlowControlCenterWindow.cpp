/*
 * Lists the designed flows in a grid and starts the work on them. Adding and modifying hand the
 * flow to the modal designer through the global gEditedFlowId, where an empty id stands for a new
 * flow. Deleting gathers the ticked rows and passes them to the free function DeleteFlows, which
 * does the database work. The grid is fed by the recordset m_list, which is opened when the window
 * is created, opened again after a delete that did not go through, and closed before the window
 * goes away.
 */
#include "access/FlowControlCenterWindow.h"

#include <QFrame>
#include <QLabel>
#include <QTabWidget>

#include "access/AccessGlobals.h"
#include "access/FlowDesign.h"
#include "access/FlowDesignerWindow.h"
#include "access/FlowControls.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/WindowLoader.h"
#include "core/Globals.h"
#include "core/RightCheck.h"
#include "core/StyledGrid.h"

namespace {

// Steps are stored one per row, so the grouping folds them into one line per flow, placed by the
// lowest ID among its steps. The constant 0 supplies the tick column, unticked at first.
const char* const kFlowList = "SELECT 0 AS 选择, 新流程类型 AS 编号, 名称 FROM 流程控制 GROUP BY 新流程类型, 名称 "
                              "ORDER BY MIN(ID)";

} // namespace

FlowControlCenterWindow::FlowControlCenterWindow(QWidget* parent) : Window(parent), m_openedWithRight(OpeningRight())
{
    setWindowTitle(QStringLiteral("流程控制中心"));
    resize(560, 420);
    选择夹1 = new QTabWidget(this);
    选择夹1->setGeometry(4, 4, 552, 412);
    auto* page = new QWidget;
    选择夹1->addTab(page, QStringLiteral("基础数据"));
    Label_基础提示 = new QLabel(QStringLiteral("　流程管理"), page);
    Label_基础提示->setGeometry(4, 4, 540, 24);
    外形框_表格 = new QFrame(page);
    外形框_表格->setGeometry(4, 32, 536, 300);
    Button_帮助 = FlowButton(page, QStringLiteral("帮助"), 4, 344);
    Button_删除 = FlowButton(page, QStringLiteral("删除"), 276, 344);
    Button_修改 = FlowButton(page, QStringLiteral("修改"), 366, 344);
    Button_增加 = FlowButton(page, QStringLiteral("增加"), 456, 344);
    connect(Button_增加, &QAbstractButton::clicked, this, [this] {
        // Without this, the id left by an earlier modify would still be set when the designer
        // opens.
        gEditedFlowId.clear();
        WindowLoader::loadModal(new FlowDesignerWindow, this);
    });
    connect(Button_修改, &QAbstractButton::clicked, this, [this] {
        const int row = m_grid->Row();
        // Row 0 is the heading, so a smaller row number than 1 means no flow is selected.
        if (row < 1)
            return;
        gEditedFlowId = m_grid->TextMatrix(row, 1);
        WindowLoader::loadModal(new FlowDesignerWindow, this);
    });
    connect(Button_删除, &QAbstractButton::clicked, this, &FlowControlCenterWindow::DeleteFlows);
}

void FlowControlCenterWindow::onCreated()
{
    LoadFlowList();
}

void FlowControlCenterWindow::onWillBeDestroyed()
{
    m_list.close();
}

void FlowControlCenterWindow::LoadFlowList()
{
    m_list.setActiveConnection(&gConnection);
    m_grid = CreateStyledGrid(this, 外形框_表格);
    m_grid->setEditable(FlexGrid::EditKeyboardMouse);
    // Editing is on for the whole grid so that ticks can be set; the veto on other columns keeps
    // number and name as loaded, and the delete reads both back from the grid.
    connect(m_grid, &FlexGrid::beforeEdit, this, [](int, int col, bool& cancel) {
        if (col != 0)
            cancel = true;
    });
    if (!m_list.open(QString::fromUtf8(kFlowList))) {
        MessageBoxService::show(QStringLiteral("程序出错了，出错信息：\r\n") + gConnection.errorText(),
                                MessageBoxService::Information);
        return;
    }
    m_grid->setDataSource(&m_list);
    // Set after the data source, and again in DeleteFlows when the source is attached anew.
    m_grid->setColDataType(0, FlexGrid::DataTypeBoolean);
}

void FlowControlCenterWindow::DeleteFlows()
{
    if (!MessageBoxService::ask(QStringLiteral("确定要删除已经选中的流程吗？")))
        return;
    // Filled in step: names[i] belongs to ids[i], which the database function relies on for its
    // messages.
    QStringList ids;
    QStringList names;
    // From the last row up, so removing a row leaves those still to come in place.
    for (int row = m_grid->Rows() - 1; row >= 1; --row) {
        if (m_grid->ValueMatrix(row, 0) == 0)
            continue;
        ids << m_grid->TextMatrix(row, 1);
        names << m_grid->TextMatrix(row, 2);
        // The row leaves the grid before the database has agreed; the reload below brings it back
        // if the delete is refused or fails.
        m_grid->RemoveItem(row);
    }
    // The leading :: picks the free function; a plain DeleteFlows would find this member instead.
    const WriteResult result =
        ::DeleteFlows(gConnection, ids, names, ActingUser{gCurrentUser.用户.编号, m_openedWithRight});
    // Empty means that nothing was ticked and passes silently. A refusal shows its own reason,
    // other failures a fixed text.
    if (result.status != WriteResult::Done && result.status != WriteResult::Empty) {
        MessageBoxService::show(result.status == WriteResult::Refused ? result.message : QStringLiteral("删除数据出错！"),
                                MessageBoxService::Information);
        // The rows come back, less those an earlier delete took away.
        m_list.open(QString::fromUtf8(kFlowList));
        m_grid->setDataSource(&m_list);
        m_grid->setColDataType(0, FlexGrid::DataTypeBoolean);
    }
}

void OpenFlowControlCenterWindow()
{
    WindowLoader::loadModal(new FlowControlCenterWindow);
}
