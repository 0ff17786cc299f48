/*
 * Lists asset loans in a read-only grid and starts the return of the selected one. The constructor
 * builds the widgets and connects them, and onCreated then makes the grid and shows the first
 * list. The tree, the query buttons and onCreated all go through list(), which opens a statement
 * in m_records and binds it to the grid. The grid's refresh signal then runs formatList, so the
 * columns are set up again after a new listing. StartReturn passes the loan number to the return
 * window through a global.
 */
#include "assets/AssetLoanRecordsWindow.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "assets/AssetOperations.h"
#include "assets/AssetReturnWindow.h"
#include "assets/AssetWindowParts.h"
#include "core/Globals.h"
#include "core/GridReport.h"
#include "core/ReadableColumns.h"
#include "core/StyledGrid.h"
#include "core/SystemLog.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"

AssetLoanRecordsWindow::AssetLoanRecordsWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("借出记录"));
    resize(760, 480);
    // The unchecked casts to DateBox further down rely on AssetDateBox handing back a DateBox
    // behind the QDateEdit pointer.
    Time_开始时间 = AssetDateBox(this);
    Time_开始时间->setObjectName(QStringLiteral("Time_开始时间"));
    Time_结束时间 = AssetDateBox(this);
    Time_结束时间->setObjectName(QStringLiteral("Time_结束时间"));
    // Their messages name the captions beside them.
    static_cast<DateBox*>(Time_开始时间)->setCaption(QStringLiteral("起始日期"));
    static_cast<DateBox*>(Time_结束时间)->setCaption(QStringLiteral("终止日期"));
    画板 = new Canvas(this);
    // Hidden and left out of the layouts: onCreated only binds the button painter to it.
    画板->hide();
    Cbutton_按时间查询 = AssetPictureButton(QStringLiteral("按时间查询"), this);
    Cbutton_查询全部 = AssetPictureButton(QStringLiteral("查询全部"), this);
    Cbutton_导出 = AssetPictureButton(QStringLiteral("导出"), this);
    Cbutton_归还 = AssetPictureButton(QStringLiteral("归还"), this);
    Cbutton_关闭 = AssetPictureButton(QStringLiteral("关闭"), this);
    树型框1 = new TreeBox(this);
    树型框1->setHeaderHidden(true);
    // The last argument is the value the click handler reads back, 0 for open and 1 for returned,
    // matching 是否归还. The root carries 0 as well, so the handler must tell it from 未归还 by its
    // missing parent.
    QTreeWidgetItem* root = 树型框1->addNode(nullptr, QStringLiteral("借出记录"), 0, 0);
    树型框1->addNode(root, QStringLiteral("未归还"), 0, 0);
    树型框1->addNode(root, QStringLiteral("已归还"), 0, 1);
    树型框1->expandNode(0);
    外形框1 = new QFrame(this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("起始日期"), this));
    bar->addWidget(Time_开始时间);
    bar->addWidget(new QLabel(QStringLiteral("终止日期"), this));
    bar->addWidget(Time_结束时间);
    for (PictureButton* button : {Cbutton_按时间查询, Cbutton_查询全部, Cbutton_导出, Cbutton_归还, Cbutton_关闭})
        bar->addWidget(button);
    bar->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(树型框1);
    body->addWidget(外形框1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(body, 1);

    connect(树型框1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!item || !item->parent())
            return;  // the root lists nothing
        list(LoansByStateStatement(static_cast<int>(TreeBox::value(item))));
    });
    connect(Cbutton_查询全部, &QAbstractButton::clicked, this, [this] { list(AllLoansStatement()); });
    connect(Cbutton_按时间查询, &QAbstractButton::clicked, this,
            [this] {
                // When the date check fails, the current listing stays as it is.
                if (CheckDateBoxes(this))
                    list(LoansBetweenStatement(Time_开始时间->date(), Time_结束时间->date()));
            });
    // m_grid is read at the click, not here, where it is still null.
    connect(Cbutton_导出, &QAbstractButton::clicked, this,
            [this] { OutputGridReport(m_grid, QStringLiteral("固定资产借出情况"), {}, 0, false, this); });
    connect(Cbutton_归还, &QAbstractButton::clicked, this, [this] { StartReturn(); });
    connect(Cbutton_关闭, &QAbstractButton::clicked, this, &QWidget::close);
}

void AssetLoanRecordsWindow::onCreated()
{
    m_painter.Bind(画板);
    for (PictureButton* button : {Cbutton_按时间查询, Cbutton_查询全部, Cbutton_导出, Cbutton_归还, Cbutton_关闭})
        m_painter.Paint(button);
    m_grid = CreateStyledGrid(外形框1, 外形框1, 0);
    // Connected before the first list() below, so that the opening list is formatted too.
    connect(m_grid, &FlexGrid::afterDataRefresh, this, [this] { formatList(); });
    m_grid->setAutoResize(false);
    m_grid->setExtendLastCol(true);
    m_grid->setEditable(FlexGrid::EditNone);
    m_records.setActiveConnection(&gConnection);
    list(OpenLoansStatement());
    WriteSystemLog(QStringLiteral("查看借还记录"));
}

void AssetLoanRecordsWindow::onWillBeDestroyed()
{
    m_records.close();
}

// Reopens the one recordset with the new statement and hands it to the grid again; formatting
// follows from the grid's signal and needs no call here.
void AssetLoanRecordsWindow::list(const AssetStatement& statement)
{
    m_records.open(statement.sql, statement.params);
    m_grid->setDataSource(&m_records);
}

void AssetLoanRecordsWindow::formatList()
{
    // None of the listed columns is an amount of money, so currency marks are stripped:
    // "$#,##0.00" becomes "#,##0.00", and "Currency" becomes an empty format.
    for (int col = 0; col < m_grid->Cols(); ++col) {
        QString format = m_grid->ColFormat(col);
        format.remove(u'$').remove(QStringLiteral("Currency"));
        // The flag shows the stored 0 or 1.
        if (m_grid->TextMatrix(0, col) == QStringLiteral("是否归还"))
            format.clear();
        m_grid->setColFormat(col, format);
    }
    // Without columns the index would be -1.
    if (m_grid->Cols() > 0)
        m_grid->setColAlignment(m_grid->Cols() - 1, FlexGrid::AlignLeftCenter);
    MakeReadable(*m_grid);
}

void AssetLoanRecordsWindow::StartReturn()
{
    // Row 0 holds the captions, so a row below 1 means no loan is selected. Columns 0 and 1 are
    // 是否归还 and 借据编号 by their place in kLoanListColumns; reordering that SELECT breaks this method.
    const int row = m_grid->Row();
    if (row < 1)
        return;
    // Only a hint: the procedure decides whether the loan is still open.
    if (m_grid->TextMatrix(row, 0) != QStringLiteral("0")) {
        MessageBoxService::show(QStringLiteral("该资产已经归还!"));
        return;
    }
    // The loan number travels in a single global, so an open return window is brought forward
    // instead of starting a second one.
    if (Window* open = WindowLoader::findOpen(AssetReturnWindow::kWindowName)) {
        MessageBoxService::show(QStringLiteral("正在归还处理,请处理完后再操作!"));
        open->raise();
        open->activateWindow();
        return;
    }
    // Set before the window is constructed, so the number is there from its first line on.
    gReturnLoanNo = m_grid->TextMatrix(row, 1);
    WindowLoader::loadModeless(new AssetReturnWindow);
}
