/*
 * Lists the dealings with one partner over a period and opens the document behind a row. The
 * caller puts partner, period and kind into globals before the window is created; onCreated copies
 * what is needed later, runs the statement and fills the grid. Each data refresh of the grid leads
 * to FormatTransactionGrid. Closing clears the period and kind and closes the recordset.
 */
#include "movements/PartnerTransactionsWindow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/GridReport.h"
#include "core/StyledGrid.h"
#include "core/SystemLog.h"
#include "masterdata/MasterDataGlobals.h"
#include "movements/QueryWindowParts.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PictureButton.h"
#include "stock/ReviewWindowRegistration.h"

PartnerTransactionsWindow::PartnerTransactionsWindow(QWidget* parent) : Window(parent)
{
    // The placeholder stays in the title until onCreated knows the partner's name.
    setWindowTitle(QStringLiteral("与{$合作伙伴}来往明细"));
    resize(759, 466);
    外形框1 = new QFrame(this);
    画板 = new Canvas(this);
    画板->hide();
    Cbutton_帮助 = QueryPictureButton(QStringLiteral("帮助"), this);
    Cbutton_查看单据 = QueryPictureButton(QStringLiteral("查看单据"), this);
    Cbutton_全部明细 = QueryPictureButton(QStringLiteral("全部明细"), this);
    Cbutton_导出 = QueryPictureButton(QStringLiteral("导出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Cbutton_帮助);
    buttons->addStretch();
    buttons->addWidget(Cbutton_查看单据);
    buttons->addSpacing(15);
    buttons->addWidget(Cbutton_全部明细);
    buttons->addSpacing(15);
    buttons->addWidget(Cbutton_导出);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 7);
    layout->addWidget(外形框1, 1);
    layout->addLayout(buttons);
    connect(Cbutton_查看单据, &QAbstractButton::clicked, this, &PartnerTransactionsWindow::OpenTransactionDocument);
    connect(Cbutton_导出, &QAbstractButton::clicked, this, &PartnerTransactionsWindow::ExportTransactions);
}

void PartnerTransactionsWindow::onCreated()
{
    m_painter.Bind(画板);
    for (PictureButton* button : {Cbutton_帮助, Cbutton_查看单据, Cbutton_全部明细, Cbutton_导出})
        m_painter.Paint(button);
    // Copied because the globals are shared and are cleared on closing; the export later works
    // from these members.
    m_partnerName = gDealingsPartner.名称;
    m_from = gDealingsFrom;
    m_to = gDealingsTo;
    setWindowTitle(windowTitle().replace(QStringLiteral("{$合作伙伴}"), u'[' + m_partnerName + u']'));
    m_records.setActiveConnection(&gConnection);
    m_grid = CreateStyledGrid(外形框1, 外形框1, 0);
    m_grid->setAutoResize(false);
    m_grid->setExtendLastCol(true);
    m_grid->setEditable(FlexGrid::EditNone);
    // Connected before ShowStatement, so that a refresh raised by the first load is formatted too.
    connect(m_grid, &FlexGrid::afterDataRefresh, this, &PartnerTransactionsWindow::FormatTransactionGrid);
    connect(m_grid, &FlexGrid::dblClick, this, [this] {
        // Double clicks in the top 25 pixels are ignored: y = 25 does nothing, y = 26 opens the
        // current row's document.
        if (m_grid->lastMousePos().y() > 25)
            OpenTransactionDocument();
    });
    ShowStatement(m_records, m_grid,
                  PartnerTransactionsStatement(gDealingsPartner.编号, gDealingsKind == 1, m_from, m_to));
}

void PartnerTransactionsWindow::onWillBeDestroyed()
{
    gDealingsFrom.clear();
    gDealingsTo.clear();
    gDealingsKind = 0;
    m_records.close();
}

void PartnerTransactionsWindow::FormatTransactionGrid()
{
    // Runs first, because it rewrites the format of each column and the loop below then sets its
    // own for some of them. Columns are found by caption, so their position in the statement does
    // not matter here.
    StripCurrencyFormats(*m_grid);
    for (int col = 0; col < m_grid->Cols(); ++col) {
        const QString caption = m_grid->TextMatrix(0, col);
        if (caption == QStringLiteral("金额"))
            m_grid->setColFormat(col, QStringLiteral("0#.##"));
        else if (caption == QStringLiteral("数量"))
            m_grid->setColFormat(col, QString());
        else if (caption == QStringLiteral("单据类型"))
            m_grid->setColHidden(col, true);
    }
}

void PartnerTransactionsWindow::OpenTransactionDocument()
{
    const int row = m_grid->Row();
    // Row 0 holds the captions, and a row without a document number has nothing to open.
    if (row < 1 || m_grid->TextMatrix(row, 1).isEmpty())
        return;
    // The type is read from column 0 and the number from column 1, so the statement must keep
    // these two columns first.
    OpenReviewWindowForType(m_grid->TextMatrix(row, 0), m_grid->TextMatrix(row, 1));
}

void PartnerTransactionsWindow::ExportTransactions()
{
    WriteSystemLog(QStringLiteral("导出来往明细表:") + m_partnerName + m_from + QStringLiteral(" - ") + m_to);
    OutputGridReport(m_grid, QStringLiteral("来往明细表"), {}, 0, false, this);
}
