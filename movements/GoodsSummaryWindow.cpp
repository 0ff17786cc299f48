/*
 * Shows a prepared summary statement in a grid, with the total amount in the status bar and an
 * export button. The constructor only lays out the widgets; onCreated copies the global statement,
 * creates the grid and fills it. Formatting runs again after each data refresh, so the column
 * formats and the total follow the rows. Closing the window empties the global and closes the
 * recordset.
 */
#include "movements/GoodsSummaryWindow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/GridReport.h"
#include "core/StyledGrid.h"
#include "movements/QueryWindowParts.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/StatusBar.h"
#include "stock/DocumentLineGrid.h"

DocumentStatement gGoodsSummaryStatement;

GoodsSummaryWindow::GoodsSummaryWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("物品汇总"));
    resize(759, 466);
    外形框1 = new QFrame(this);
    状态条1 = new StatusBar(this);
    状态条1->setParts({300, 300});
    画板 = new Canvas(this);
    画板->hide();
    Cbutton_帮助 = QueryPictureButton(QStringLiteral("帮助"), this);
    Cbutton_导出 = QueryPictureButton(QStringLiteral("导出"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Cbutton_帮助);
    buttons->addStretch();
    buttons->addWidget(Cbutton_导出);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 0);
    layout->addWidget(外形框1, 1);
    layout->addLayout(buttons);
    layout->addWidget(状态条1);

    // The lambda captures the window and reads m_grid at the click, because the grid is still null
    // here and is created in onCreated.
    connect(Cbutton_导出, &QAbstractButton::clicked, this,
            [this] { OutputGridReport(m_grid, QStringLiteral("单据物品汇总"), {}, 0, false, this); });
}

void GoodsSummaryWindow::onCreated()
{
    // The window keeps what it was opened for; a later summary opens its own window.
    m_statement = gGoodsSummaryStatement;
    // The painter is bound to the hidden canvas before it paints the two buttons.
    m_painter.Bind(画板);
    m_painter.Paint(Cbutton_帮助);
    m_painter.Paint(Cbutton_导出);
    m_records.setActiveConnection(&gConnection);
    m_grid = CreateStyledGrid(外形框1, 外形框1, 0);
    m_grid->setAutoResize(false);
    m_grid->setExtendLastCol(true);
    m_grid->setEditable(FlexGrid::EditNone);
    // Connected before ShowStatement, so that a refresh raised by the first fill is formatted too.
    connect(m_grid, &FlexGrid::afterDataRefresh, this, &GoodsSummaryWindow::FormatGoodsSummary);
    if (!ShowStatement(m_records, m_grid, m_statement))
        FormatGoodsSummary();  // nothing to show: the total reads 0
}

void GoodsSummaryWindow::onWillBeDestroyed()
{
    // Only the global is emptied; m_statement is this window's own copy.
    gGoodsSummaryStatement = {};
    m_records.close();
}

void GoodsSummaryWindow::FormatGoodsSummary()
{
    // Runs first, so the formats set below for 金额 and 数量 are not stripped again.
    StripCurrencyFormats(*m_grid);
    // A negative index means the grid has no such column, and its format is then skipped.
    const int amountCol = LineColumn(*m_grid, QStringLiteral("金额"));
    if (amountCol >= 0)
        m_grid->setColFormat(amountCol, QStringLiteral("0#.##"));
    const int quantityCol = LineColumn(*m_grid, QStringLiteral("数量"));
    if (quantityCol >= 0)
        m_grid->setColFormat(quantityCol, QString());
    // Pane 1 is the second of the two panes set up in the constructor, as panes count from 0.
    状态条1->setPartText(1, QStringLiteral("总金额:") + ColumnSum(*m_grid, amountCol).text());
    FormatGridNumberColumn(*m_grid, 2);
}
