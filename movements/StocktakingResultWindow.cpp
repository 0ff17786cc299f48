/*
 * Shows the gains and losses of a stocktaking, prints them and saves them as a document. When the
 * window is created it reads the counting window's grid through the shared globals, computes the
 * differences into m_rows and shows them in its own grid. Saving posts m_rows, not the grid's
 * texts, and failures are traced back to a goods name by index into the same rows. The document
 * number is kept in a global, so it outlives both a failed attempt and this window.
 */
#include "movements/StocktakingResultWindow.h"

#include <QDate>
#include <QFrame>

#include "access/DocumentOutcome.h"
#include "movements/Stocktaking.h"
#include "movements/StockWindowParts.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/Report.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/WindowLoader.h"
#include "core/Globals.h"
#include "core/GridReport.h"
#include "core/ReadableColumns.h"
#include "core/ReportFiles.h"
#include "core/StyledGrid.h"
#include "core/SystemLog.h"
#include "stock/DocumentTypes.h"
#include "stock/LineValues.h"
#include "stock/StockPosting.h"

namespace {

// Turns the stage where a save stopped into a message; Done gives an empty text.
QString stageText(const StocktakingSaveResult& result, const std::vector<StocktakingDifference>& rows)
{
    // A failure that belongs to no row, or an index out of range, leaves `row` null and the name
    // empty.
    const StocktakingDifference* row =
        result.row >= 0 && result.row < static_cast<int>(rows.size()) ? &rows[static_cast<size_t>(result.row)] : nullptr;
    const QString name = row ? row->name.trimmed() : QString();
    switch (result.stage) {
    case StocktakingSaveResult::Done:
        return {};
    case StocktakingSaveResult::Line:
        return kStocktakingLineFailure.arg(name);
    case StocktakingSaveResult::StockMoved:
        return kStockMovedRefused;
    case StocktakingSaveResult::Posting:
        if (result.code == STOCK_SHORT)
            return name + u':' + (row ? row->batch : QString()) + QStringLiteral("库存不足!");
        // A posting failure is worded by direction: one text for a row that lowers the stock,
        // another for the rest.
        if (row && row->difference.isNegative())
            return QStringLiteral("更新物品库存信息出错:'") + name;
        return QStringLiteral("更新商品信息库存信息出错:") + name;
    case StocktakingSaveResult::Header:
    case StocktakingSaveResult::Commit:
        break;
    }
    return QStringLiteral("保存库单信息出错！");
}

// What the user is told when a save fails; empty for none.
QString failureText(const StocktakingSaveResult& result, const std::vector<StocktakingDifference>& rows)
{
    return WithReason(stageText(result, rows), result.reason);
}

} // namespace

StocktakingResultWindow::StocktakingResultWindow(QWidget* parent)
    : Window(parent)
{
    setWindowTitle(QStringLiteral("盘盈盘亏信息总汇"));
    外形框1 = new QFrame(this);
    外形框1->setObjectName(QStringLiteral("外形框1"));
    画板 = new Canvas(this);
    画板->setObjectName(QStringLiteral("画板"));
    // Lies wholly left of the window, as -128 + 80 = -48, and is hidden too; it only serves the
    // button painter.
    画板->setGeometry(-128, 0, 80, 30);
    画板->hide();
    Button_打印 = MakeStockButton(this, QStringLiteral("Button_打印"), QStringLiteral("打印"));
    Button_保存 = MakeStockButton(this, QStringLiteral("Button_保存"), QStringLiteral("保存"));
    Button_取消 = MakeStockButton(this, QStringLiteral("Button_取消"), QStringLiteral("取消"));
    resize(760, 460);
    connect(Button_打印, &QAbstractButton::clicked, this, &StocktakingResultWindow::PrintStocktakingSummary);
    connect(Button_保存, &QAbstractButton::clicked, this, &StocktakingResultWindow::SaveStocktaking);
    connect(Button_取消, &QAbstractButton::clicked, this, &QWidget::close);
}

void StocktakingResultWindow::onCreated()
{
    // The painter is bound to its canvas before it paints the buttons.
    m_painter.Bind(画板);
    for (PictureButton* b : {Button_保存, Button_取消, Button_打印})
        m_painter.Paint(b);
    m_grid = CreateStyledGrid(this, 外形框1);
    m_grid->setObjectName(QStringLiteral("gStocktakingResultGrid"));
    m_grid->setBackColorAlternate(16644855);
    m_grid->setExtendLastCol(true);
    m_grid->setBackColorFixed(16313827);
    m_grid->setEditable(0);
    // The format string creates the nine columns, so it has to come before the widths, which are
    // limited by Cols().
    m_grid->setFormatString(QStringLiteral("编号|名称|规格|单位|平均单价|盈亏金额|发票号|盈亏数量|摘要"));
    // The count layout has ten columns; without 数量 nine widths remain, one for each column here.
    for (int col = 0; col < gStocktakingColumnWidths.size() && col < m_grid->Cols(); ++col)
        m_grid->setColWidth(col, gStocktakingColumnWidths.at(col));
    onSizeChanged();
    ComputeStocktakingDifferences();
}

// Leaves m_rows empty and the grid with its heading only when the counting grid is gone or the
// computation refuses; SaveStocktaking then stops at its check for missing data.
void StocktakingResultWindow::ComputeStocktakingDifferences()
{
    m_rows.clear();
    m_grid->setRows(1);
    if (!gStocktakingGrid)
        return;
    // ReadCountRows gives an empty text for a missing column, so whether the grid has 发票号 at all
    // must be found out separately.
    bool hasBatch = false;
    for (int col = 0; col < gStocktakingGrid->Cols(); ++col)
        hasBatch = hasBatch || gStocktakingGrid->TextMatrix(0, col) == QStringLiteral("发票号");
    // The leading :: is needed because the member of the same name would hide the free function.
    StocktakingDifferences computed = ::ComputeStocktakingDifferences(ReadCountRows(*gStocktakingGrid), hasBatch);
    if (!computed.refusal.isEmpty())
        return;
    m_rows = std::move(computed.rows);
    m_grid->setRows(static_cast<int>(m_rows.size()) + 1);
    // m_rows[i] is shown in grid row i + 1, below the heading.
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        const StocktakingDifference& d = m_rows[static_cast<size_t>(i)];
        const QStringList texts = {d.goods, d.name,  d.model, d.unit, d.price, d.amount.text(), d.batch,
                                   d.difference.text(), d.remark};
        for (int col = 0; col < texts.size(); ++col)
            m_grid->setTextMatrix(i + 1, col, texts.at(col));
        // The price is read whole from the count; shown as numbers are shown.
        m_grid->setNumberMatrix(i + 1, 4, d.price);
    }
    WidenToShowWhole(*m_grid);
}

// Prints the differences as shown, whether saved or not. PrepareGridReport comes first, as the
// title and preview then work on the shared gReportObject. The warehouse is printed by its 编号.
void StocktakingResultWindow::PrintStocktakingSummary()
{
    PrepareGridReport(m_grid, QStringLiteral("库存盘点总汇表"), QStringLiteral("盘点仓库:") + gStocktakingWarehouse.编号, 0);
    gReportObject->setTitle(QStringLiteral("盘点表"));
    PreviewReport(*gReportObject, this);
}

// Returns true only when the document was saved, and closes the window then; on refusal, a
// declined question or an error it stays open for another try.
bool StocktakingResultWindow::SaveStocktaking()
{
    // A number is drawn only when none is reserved, so retries after an error or a declined
    // question use the same one.
    if (gStocktakingDocNo.isEmpty())
        gStocktakingDocNo = DrawDocumentNumber(gConnection, DOC_TYPE_STOCKTAKING);
    StocktakingSaveInput input{gStocktakingDocNo, gCurrentUser.用户.编号, gCurrentUser.公司.编号,
                               gStocktakingWarehouse.编号, gStocktakingCompany, m_rows,
                               ActingUser{gCurrentUser.用户.编号, QStringLiteral("36")}};
    // Also catches a number that could not be drawn. A warehouse counts as missing both as "-1",
    // meaning none chosen, and as empty.
    if (input.number.isEmpty() || input.user.isEmpty() || input.warehouse == QLatin1String("-1")
        || input.warehouse.isEmpty() || input.company.isEmpty() || input.rows.empty()) {
        MessageBoxService::show(QStringLiteral("出错啦，单据信息不全，请重试或者管理员联系！"), MessageBoxService::Information);
        return false;
    }
    if (!MessageBoxService::ask(QStringLiteral("请确认本次盘点是否正确,继续请点击是。")))
        return false;
    const StocktakingSaveResult result = ::SaveStocktaking(gConnection, input);
    if (!result.ok()) {
        // The row in the result is looked up in m_rows, which must still be the rows handed to the
        // save.
        MessageBoxService::show(MessageAfterCommit(gConnection, input.number, failureText(result, m_rows)),
                                MessageBoxService::Information);
        return false;
    }
    const QString saved = MessageAfterCommit(gConnection, input.number, QStringLiteral("盘点单据保存成功！"));
    WriteSystemLog(QStringLiteral("保存盘点") + input.number);
    // Without this the next stocktaking would be saved under the number just used.
    gStocktakingDocNo.clear();
    MessageBoxService::show(saved, MessageBoxService::Information);
    close();
    return true;
}

// At 760 × 460 the frame is 744 × 408 and ends at y = 416, with the buttons 8 below it at 424.
// qMax keeps the frame from a negative size in a very small window.
void StocktakingResultWindow::onSizeChanged()
{
    const int w = width();
    const int h = height();
    外形框1->setGeometry(8, 8, qMax(0, w - 16), qMax(0, h - 52));
    Button_打印->move(8, h - 36);
    Button_取消->move(w - 8 - Button_取消->width(), h - 36);
    // Placed from the new position of Button_取消, which must therefore be moved first: at width 760
    // that one is at 680 and this one at 680 - 10 - 72 = 598.
    Button_保存->move(Button_取消->x() - 10 - Button_保存->width(), h - 36);
}

// The shared grid and column widths must be set before this call, since onCreated reads them; the
// warehouse and company are needed for saving.
void OpenStocktakingResultWindow()
{
    WindowLoader::loadModal(new StocktakingResultWindow);
}
