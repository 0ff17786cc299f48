/*
 * Shows the stock of the warehouses the user may see as a report, with a category tree on the left
 * and a search box above. Choosing a category or typing builds a new statement, and showStatement
 * puts it into the one report and refreshes the viewer. The toolbar prints, opens related windows
 * or goes to the movements of the current goods. A small wait window is opened while a category
 * loads and closed when the report signals its end.
 */
#include "movements/StockStatusWindow.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Globals.h"
#include "core/NavigationCommand.h"
#include "core/ReportFiles.h"
#include "core/RightCheck.h"
#include "core/SystemLog.h"
#include "core/WindowRegistry.h"
#include "masterdata/GoodsCatalogue.h"
#include "movements/GoodsMovements.h"
#include "movements/StockStatus.h"
#include "movements/StocktakingWindow.h"
#include "movements/TransferWindow.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"

namespace {

// The viewer's left and top edges are used both when it is created and at each new layout, so they
// must agree.
constexpr int kViewerLeft = 187;
constexpr int kViewerTop = 63;
constexpr int kMinimumWidth = 637;

} // namespace

StockStatusWindow::StockStatusWindow(QWidget* parent)
    : Window(parent)
{
    setWindowTitle(QStringLiteral("库存状况"));
    工具条1 = new ToolBar(this);
    工具条1->setObjectName(QStringLiteral("工具条1"));
    // RunToolbarCommand recognises buttons by these captions: their order may change, but a
    // changed caption needs the same change there.
    for (const char* caption : {"设置列数", "打印列表", "物品调拨", "仓库盘点", "退出", "查看明细"})
        工具条1->addButton(QString::fromUtf8(caption));
    工具条1->setGeometry(0, 0, 960, 30);
    树型框1 = new TreeBox(this);
    树型框1->setObjectName(QStringLiteral("树型框1"));
    树型框1->setGeometry(4, kViewerTop, 180, 465);
    标签21 = new QLabel(QStringLiteral("搜索"), this);
    标签21->setObjectName(QStringLiteral("标签21"));
    Edit_搜索 = new QLineEdit(this);
    Edit_搜索->setObjectName(QStringLiteral("Edit_搜索"));
    Edit_搜索->setGeometry(760, 36, 190, 22);
    标签21->setGeometry(724, 38, 34, 18);
    状态条1 = new StatusBar(this);
    状态条1->setObjectName(QStringLiteral("状态条1"));
    resize(960, 620);

    connect(树型框1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Selections made while the program fills the tree are not a user's choice and must not
        // start a query.
        if (!m_programSelects)
            ReloadForCategory(item);
    });
    connect(Edit_搜索, &QLineEdit::textChanged, this, &StockStatusWindow::SearchStock);
    connect(工具条1, &ToolBar::buttonClicked, this, &StockStatusWindow::RunToolbarCommand);
}

// Defined here, where Report is a complete type, as destroying m_report requires.
StockStatusWindow::~StockStatusWindow() = default;

void StockStatusWindow::onCreated()
{
    WriteSystemLog(QStringLiteral("查看了库存状况"));
    // Held up only around filling and expanding the tree; left set, it would make every later
    // click on a category do nothing.
    m_programSelects = true;
    LoadGoodsCategoryTree(*树型框1);
    树型框1->expandNode(0);
    m_programSelects = false;

    ReportViewer* viewer = m_host.Create(this, kViewerLeft, kViewerTop, 709, 465);
    viewer->setObjectName(QStringLiteral("viewer"));
    m_report = std::make_unique<Report>();
    // Each finished run closes the wait window, whichever action started it; runs without one find
    // nothing to close.
    connect(m_report.get(), &Report::processEnd, this, CloseStockWaitWindow);
    connect(viewer, &ReportViewer::contentCellDblClick, this,
            [this](int record, int) { OpenStockMovement(record); });
    // A missing template leaves the viewer empty; the viewer tells why.
    m_report->loadFromFile(ReportTemplatePath(QStringLiteral("\\Reports\\Stock_I.grf")));
    m_report->setConnection(&gConnection);
    // The first view is unfiltered by category, as if the root of the tree had been chosen.
    const StockStatement all = StockStatusStatement(gCurrentUser.用户.编号);
    m_report->setQuery(all.sql, all.params);
    // The viewer gets a plain pointer while the window keeps ownership, so the report must stay
    // alive as long as the viewer uses it.
    viewer->setReport(m_report.get());
    viewer->setGridTitle3D(true);
    viewer->setShowHeader(false);
    viewer->setBorderStyle(3);
    viewer->setGridCenterView(false);
    viewer->setBackgroundColor(0x808080);
    viewer->setResortable(true);
    viewer->setColumnMove(false);
    viewer->start();
    viewer->resizeColumnToFitText();
    // The viewer was created with a fixed size, so it is fitted to the window once at the end.
    onSizeChanged();
}

void StockStatusWindow::showStatement(const StockStatement& statement)
{
    // Needs an existing report; the callers check that before calling.
    m_report->setQuery(statement.sql, statement.params);
    if (ReportViewer* viewer = m_host.viewer()) {
        viewer->refresh();
        // Widths are fitted again after each refresh because the new rows may hold longer or
        // shorter texts.
        viewer->resizeColumnToFitText();
    }
}

void StockStatusWindow::ReloadForCategory(QTreeWidgetItem* item)
{
    if (!item || !m_report)
        return;
    const QString user = gCurrentUser.用户.编号;
    // Position 0 is the root and stands for all goods; any other node is filtered by its value,
    // written as a decimal category code.
    const StockStatement statement = 树型框1->position(item) == 0
                                         ? StockStatusStatement(user)
                                         : StockStatusInCategory(user, QString::number(TreeBox::value(item)));
    // Opened before the query starts, because the end of the run closes it; opened afterwards, it
    // could miss that signal and stay.
    OpenStockStatusWaitWindow();
    showStatement(statement);
}

void StockStatusWindow::SearchStock(const QString& text)
{
    // Runs on each change of the text and searches all categories, whatever the tree has selected;
    // clicking a category in turn ignores the search text.
    if (m_report)
        showStatement(StockStatusSearch(gConnection, gCurrentUser.用户.编号, text));
}

void StockStatusWindow::RunToolbarCommand(int button)
{
    const QString command = 工具条1->buttonCaption(button);
    ReportViewer* viewer = m_host.viewer();
    if (command == QStringLiteral("设置列数")) {
        if (viewer && viewer->showColumnVisibleDialog()) {
            // The column choice made in the viewer is passed on before the refresh, so the redrawn
            // list follows it.
            viewer->postColumnLayout();
            viewer->refresh();
        }
    } else if (command == QStringLiteral("打印列表")) {
        // Printing needs its own right, beyond the one that opened this window.
        if (!RequireRight(QStringLiteral("35")))
            return;
        // Passes the viewer's current columns to the report, so the preview matches the screen.
        if (viewer)
            viewer->postColumnLayout();
        PreviewReport(*m_report, this);
    } else if (command == QStringLiteral("物品调拨")) {
        // Holding the stock view is no licence to move or count stock: the
        // main window's rights for the same windows hold here too.
        OpenWindowWithRight(QStringLiteral("33"), TransferWindow::kWindowName);
    } else if (command == QStringLiteral("仓库盘点")) {
        OpenWindowWithRight(QStringLiteral("36"), StocktakingWindow::kWindowName);
    } else if (command == QStringLiteral("退出")) {
        close();
    } else if (command == QStringLiteral("查看明细")) {
        if (viewer)
            OpenStockMovement(viewer->currentRecord());
    }
}

void StockStatusWindow::OpenStockMovement(int record)
{
    // A negative record means that no row is current, for example in an empty list.
    if (record < 0 || !m_report)
        return;
    // The goods code comes from the report's own records, so each statement shown here must
    // deliver 物品编号.
    OpenGoodsMovementQuery(m_report->records().value(record, QStringLiteral("物品编号")).toString());
    update();
}

void StockStatusWindow::onSizeChanged()
{
    // Too narrow a window is widened and the layout left to the size change that follows; the
    // return avoids placing everything for the old width.
    if (width() < kMinimumWidth) {
        resize(kMinimumWidth, height());
        return;
    }
    工具条1->setGeometry(0, 0, width(), 工具条1->sizeHint().height());
    const int bottom = height() - 状态条1->sizeHint().height();
    状态条1->setGeometry(0, bottom, width(), height() - bottom);
    // Clamped at zero for a window lower than the tree's top edge; tree and viewer share this
    // height.
    const int treeHeight = qMax(0, bottom - 树型框1->y());
    树型框1->resize(树型框1->width(), treeHeight);
    // A margin of 4 stays on the right: at width 960 the viewer gets 960 - 187 - 4 = 769.
    m_host.Move(kViewerLeft, kViewerTop, qMax(0, width() - kViewerLeft - 4), treeHeight);
    // The search box keeps to the right edge and its label follows: at width 960 the box of 190
    // starts at 760, and the label of 34 at 724. The box must move first, since the label's place
    // is worked out from it.
    Edit_搜索->move(width() - 10 - Edit_搜索->width(), Edit_搜索->y());
    标签21->move(Edit_搜索->x() - 标签21->width() - 2, 标签21->y());
}

StockStatusWaitWindow::StockStatusWaitWindow(QWidget* parent)
    : Window(parent)
{
    // Without a frame there is no close button; CloseStockWaitWindow takes the window away.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFixedSize(224, 72);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("外形框1"));
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setGeometry(0, 0, 224, 72);
    标签1 = new QLabel(QStringLiteral("正在获取数据,请稍候......"), frame);
    标签1->setObjectName(QStringLiteral("标签1"));
    标签1->setAlignment(Qt::AlignCenter);
    标签1->setGeometry(4, 4, 216, 64);
    // Created after the frame and just as large, the flat button lies on top and receives the
    // clicks.
    auto* cover = new QPushButton(this);
    cover->setObjectName(QStringLiteral("按钮1"));
    cover->setFlat(true);
    cover->setGeometry(0, 0, 224, 72);
}

void OpenStockStatusWindow()
{
    WindowLoader::loadModeless(StockStatusWindow::kWindowName, [] { return new StockStatusWindow; });
}

void OpenStockStatusWaitWindow()
{
    WindowLoader::loadModeless(StockStatusWaitWindow::kWindowName, [] { return new StockStatusWaitWindow; });
}

void CloseStockWaitWindow()
{
    // The window is looked up by name and may be absent, as after the first load or a search,
    // which open none.
    if (Window* wait = WindowLoader::findOpen(QString::fromLatin1(StockStatusWaitWindow::kWindowName)))
        wait->close();
}
