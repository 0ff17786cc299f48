/*
 * Builds the stocktaking window, loads stock or a parked count into an editable grid, and parks,
 * prints or evaluates what was typed there. LoadStock and LoadTemporaryCount both open m_records
 * and show it through bindGrid, MayEdit then decides which cells accept input, and ReadCountRows
 * turns the grid into rows for parking or for the differences. The grid and the recordset exist
 * only from onCreated on, so loading needs that to have run. Warehouse, company, full-count mode
 * and column widths are kept in globals, which have to be set before the result window is opened.
 */
#include "movements/StocktakingWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "movements/Stocktaking.h"
#include "movements/StocktakingResultWindow.h"
#include "movements/StocktakingSave.h"
#include "movements/StockWindowParts.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/PinyinInitials.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"
#include "platform/report/Report.h"
#include "core/Globals.h"
#include "core/GridReport.h"
#include "core/ListFilling.h"
#include "core/ReadableColumns.h"
#include "core/ReportFiles.h"
#include "core/StyledGrid.h"
#include "core/SystemLog.h"
#include "core/WindowRegistry.h"

namespace {

// Lists only warehouses for which the employee has an entry in 仓库查看权限. EXISTS keeps a warehouse to
// one row even when several entries match.
const char* const kVisibleWarehouses =
    "SELECT 编号, 名称 FROM 仓库信息 WHERE EXISTS (SELECT 1 FROM 仓库查看权限 WHERE 仓库查看权限.仓库编号 = "
    "仓库信息.编号 AND 仓库查看权限.员工编号 = ?) ORDER BY ID";
const char* const kCategories = "select 编号,上级,名称 from 商品信息 where 级别=0 order by ID";
// LoadTemporaryCount reads these columns by position: 0 is the company, 1 the warehouse.
const char* const kSelectTemporaryHeader = "SELECT 公司编号, 仓库编号 FROM 临时盘点单据 WHERE 编号 = ?";

const QString kNoWarehouseText = QStringLiteral("未指定仓库，不能盘点。如需盘点，请选定仓库查询后才能盘点！！");
const QString kNoCompanyText = QStringLiteral("未指定公司或仓库，不能保存！");

// Captions and pixel widths of the empty grid.
const char* const kEmptyCaptions = "编号|名称|规格|单位|数量|平均单价|成本|发票号|盘点数量|摘要";
// One width for each of the ten captions above, in the same order; a caption added or moved there
// needs its width here.
const QList<int> kEmptyWidths = {36, 96, 96, 55, 41, 55, 55, 60, 96, 90};


QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, int x, int y, int w = 90)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(x, y, w, 20);
    return box;
}

// Boxes placed inside a group use coordinates relative to the group and are enabled or disabled
// together with it.
QGroupBox* group(QWidget* parent, const QString& name, int x, int y, int w, int h)
{
    auto* g = new QGroupBox(parent);
    g->setObjectName(name);
    g->setGeometry(x, y, w, h);
    return g;
}

// A caption inside a group box, beside the box it names; a label left
// where it was made sat across the group's border.
QLabel* groupLabel(QGroupBox* group, const QString& caption, int x)
{
    auto* label = new QLabel(caption, group);
    label->setGeometry(x, 10, 50, 22);
    return label;
}

QComboBox* combo(QWidget* parent, const QString& name, int x, int y, int w)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setGeometry(x, y, w, 22);
    return c;
}

// Finds a column by its text in header row 0, because the columns depend on what was loaded.
// Returns the first match or -1, which callers must check before using it as an index.
int columnOf(const FlexGrid& grid, const QString& caption)
{
    for (int col = 0; col < grid.Cols(); ++col)
        if (grid.TextMatrix(0, col) == caption)
            return col;
    return -1;
}

// Returns a null string when nothing is chosen, so callers need no index check of their own to
// read the data.
QString chosenData(const QComboBox* box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

} // namespace

// Only creates, places and connects the widgets. The grid follows in onCreated and the list
// contents in onFirstActivated.
StocktakingWindow::StocktakingWindow(QWidget* parent)
    : Window(parent)
{
    setWindowTitle(QStringLiteral("仓库盘点"));
    Chk_按仓库 = checkBox(this, QStringLiteral("Chk_按仓库"), QStringLiteral("选择仓库(如未选择则查看全部)"), 8, 6, 220);
    // Ticked before the signal is connected, so no handler runs. 分组框2 is enabled from the start
    // and therefore already matches the tick.
    Chk_按仓库->setChecked(true);
    分组框2 = group(this, QStringLiteral("分组框2"), 8, 28, 300, 40);
    groupLabel(分组框2, QStringLiteral("选择公司"), 6);
    Cb_公司 = combo(分组框2, QStringLiteral("Cb_公司"), 60, 10, 90);
    groupLabel(分组框2, QStringLiteral("选择仓库"), 155);
    Cb_仓库 = combo(分组框2, QStringLiteral("Cb_仓库"), 205, 10, 90);
    Chk_分类 = checkBox(this, QStringLiteral("Chk_分类"), QStringLiteral("分类"), 316, 6, 60);
    分组框3 = group(this, QStringLiteral("分组框3"), 316, 28, 200, 40);
    分组框3->setEnabled(false);
    Edit_分类 = new QLineEdit(分组框3);
    Edit_分类->setObjectName(QStringLiteral("Edit_分类"));
    Edit_分类->setReadOnly(true);
    Edit_分类->setGeometry(6, 10, 110, 22);
    Button_选择分类 = MakeStockButton(分组框3, QStringLiteral("Button_选择分类"), QStringLiteral("物品分类"), 120, 8);
    Chk_子类 = checkBox(this, QStringLiteral("Chk_子类"), QStringLiteral("包含子类"), 524, 6);
    Chk_合并 = checkBox(this, QStringLiteral("Chk_合并"), QStringLiteral("合并"), 524, 26, 60);
    Chk_全盘 = checkBox(this, QStringLiteral("Chk_全盘"), QStringLiteral("全盘"), 524, 46, 60);
    Chk_暂存 = checkBox(this, QStringLiteral("Chk_暂存"), QStringLiteral("载入暂存盘点"), 8, 72, 110);
    分组框4 = group(this, QStringLiteral("分组框4"), 8, 92, 200, 36);
    分组框4->setEnabled(false);
    groupLabel(分组框4, QStringLiteral("暂存盘点"), 6);
    Cb_临时盘点 = combo(分组框4, QStringLiteral("Cb_临时盘点"), 60, 8, 130);
    Chk_历史 = checkBox(this, QStringLiteral("Chk_历史"), QStringLiteral("打印历史盘点"), 216, 72, 110);
    分组框1 = group(this, QStringLiteral("分组框1"), 216, 92, 276, 36);
    分组框1->setEnabled(false);
    groupLabel(分组框1, QStringLiteral("历史盘点"), 6);
    Cb_历史盘点 = combo(分组框1, QStringLiteral("Cb_历史盘点"), 60, 8, 150);
    图形按钮1 = MakeStockButton(分组框1, QStringLiteral("图形按钮1"), QStringLiteral("打印"), 212, 8);
    图形按钮1->setGeometry(214, 7, 56, 24);
    Button_查询 = MakeStockButton(this, QStringLiteral("Button_查询"), QStringLiteral("查询"), 700, 6);
    // Despite its object name this button parks the current count; printing a past count is on
    // 图形按钮1.
    Button_打印历史 = MakeStockButton(this, QStringLiteral("Button_打印历史"), QStringLiteral("暂存盘点"), 786, 6);
    Button_保存 = MakeStockButton(this, QStringLiteral("Button_保存"), QStringLiteral("保存"), 700, 38);
    Button_打印 = MakeStockButton(this, QStringLiteral("Button_打印"), QStringLiteral("打印"), 786, 38);
    外形框2 = new QFrame(this);
    外形框2->setObjectName(QStringLiteral("外形框2"));
    外形框2->setGeometry(600, 100, 140, 26);
    Edit_操作人员 = new QLineEdit(外形框2);
    Edit_操作人员->setObjectName(QStringLiteral("Edit_操作人员"));
    Edit_操作人员->setReadOnly(true);
    Edit_操作人员->setGeometry(2, 2, 136, 22);
    外形框3 = new QFrame(this);
    外形框3->setObjectName(QStringLiteral("外形框3"));
    外形框3->setGeometry(754, 100, 104, 26);
    Edit_日期 = new QLineEdit(外形框3);
    Edit_日期->setObjectName(QStringLiteral("Edit_日期"));
    Edit_日期->setReadOnly(true);
    Edit_日期->setGeometry(2, 2, 100, 22);
    外形框1 = new QFrame(this);
    外形框1->setObjectName(QStringLiteral("外形框1"));
    外形框1->setGeometry(8, 134, 850, 400);
    // Created after 外形框1, so Qt stacks it above the grid frame, which it overlaps from y 134 to
    // 370 when shown.
    外形框4 = new QFrame(this);
    外形框4->setObjectName(QStringLiteral("外形框4"));
    外形框4->setFrameStyle(QFrame::Box | QFrame::Plain);
    外形框4->setGeometry(316, 70, 240, 300);
    auto* panelTitle = new QLabel(QStringLiteral("物品分类"), 外形框4);
    panelTitle->setGeometry(6, 4, 120, 18);
    树型框1 = new TreeBox(外形框4);
    树型框1->setObjectName(QStringLiteral("树型框1"));
    树型框1->setGeometry(4, 24, 232, 236);
    Button_确认 = MakeStockButton(外形框4, QStringLiteral("Button_确认"), QStringLiteral("确认"), 40, 266);
    Button_关闭 = MakeStockButton(外形框4, QStringLiteral("Button_关闭"), QStringLiteral("关闭"), 128, 266);
    外形框4->hide();
    画板 = new Canvas(this);
    画板->setObjectName(QStringLiteral("画板"));
    // Hidden and left of the window's edge (-128 + 80 is still below 0); it serves m_painter,
    // which is bound to it in onCreated.
    画板->setGeometry(-128, 0, 80, 30);
    画板->hide();
    resize(866, 542);

    connect(Chk_按仓库, &QCheckBox::toggled, 分组框2, &QWidget::setEnabled);
    connect(Chk_分类, &QCheckBox::toggled, 分组框3, &QWidget::setEnabled);
    // The list is read again each time the box is ticked, so counts parked in the meantime appear.
    connect(Chk_暂存, &QCheckBox::toggled, this, [this](bool on) {
        分组框4->setEnabled(on);
        if (on)
            LoadTemporaryCounts();
    });
    connect(Chk_历史, &QCheckBox::toggled, this, [this](bool on) {
        分组框1->setEnabled(on);
        if (on)
            FillHistoryList();
    });
    connect(Button_选择分类, &QAbstractButton::clicked, 外形框4, &QWidget::show);
    connect(Button_关闭, &QAbstractButton::clicked, 外形框4, &QWidget::hide);
    connect(Button_确认, &QAbstractButton::clicked, this, &StocktakingWindow::ConfirmCategories);
    // Qt emits itemChanged for changes made by code as well as by the user. Without the m_filling
    // test, filling the tree or passing a tick on to the children would start this handler again
    // for the nodes being changed.
    connect(树型框1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (!m_filling && Chk_子类->isChecked())
            applyCheckState(item, item->checkState(0));
    });
    connect(Button_查询, &QAbstractButton::clicked, this, &StocktakingWindow::LoadStock);
    connect(Button_打印历史, &QAbstractButton::clicked, this, &StocktakingWindow::SaveTemporaryCountClicked);
    connect(Button_打印, &QAbstractButton::clicked, this, &StocktakingWindow::PrintStocktakingList);
    connect(Button_保存, &QAbstractButton::clicked, this, &StocktakingWindow::OpenStocktakingResult);
    connect(图形按钮1, &QAbstractButton::clicked, this, &StocktakingWindow::PrintChosenHistory);
    // Qt emits activated only for a choice by the user, so clearing and refilling the list in
    // LoadTemporaryCounts loads nothing by itself.
    connect(Cb_临时盘点, &QComboBox::activated, this, &StocktakingWindow::LoadTemporaryCount);
}

StocktakingWindow::~StocktakingWindow() = default;

void StocktakingWindow::onCreated()
{
    m_painter.Bind(画板);
    for (PictureButton* b : {Button_保存, Button_查询, Button_打印, Button_打印历史, Button_确认, Button_关闭})
        m_painter.Paint(b);
    m_grid = CreateEditableGrid(外形框1);
    m_grid->setObjectName(QStringLiteral("gStocktakingGrid"));
    m_grid->setAutoResize(false);
    m_grid->setFormatString(QString::fromUtf8(kEmptyCaptions));
    // Leaves the header row alone, so the captions show before anything is loaded.
    m_grid->setRows(1);
    SetDesignedColumnWidths(*m_grid, kEmptyWidths);
    // Asked before a cell opens for editing; setting cancel keeps the cell as it is.
    connect(m_grid, &FlexGrid::beforeEdit, this, [this](int row, int col, bool& cancel) {
        if (!MayEdit(row, col))
            cancel = true;
    });
    connect(m_grid, &FlexGrid::afterDataRefresh, this, [this] {
        for (int col = 0; col < m_grid->Cols(); ++col) {
            // Takes the currency marks out of the formats: "$#,##0.00" becomes "#,##0.00". 数量
            // loses its format altogether, because ComputeStocktakingDifferences compares its text
            // with the typed count and a formatted quantity could differ from an equal number.
            QString format = m_grid->ColFormat(col);
            format.remove(u'$');
            format.remove(QStringLiteral("Currency"));
            m_grid->setColFormat(col, m_grid->TextMatrix(0, col) == QStringLiteral("数量") ? QString() : format);
        }
        WidenToShowWhole(*m_grid);
    });
    connect(m_grid, &FlexGrid::keyDown, this, [this](int key, int) { JumpToInitial(key); });
    gStocktakingGrid = m_grid;
    // One recordset serves both the stock list and a parked count. It is a member because the grid
    // is bound to it for longer than the call that opens it.
    m_records = std::make_unique<Recordset>(&gConnection);
    Edit_操作人员->setText(gCurrentUser.用户.名称);
    Edit_日期->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void StocktakingWindow::onFirstActivated()
{
    FillComboFromTable(Cb_公司, QStringLiteral("公司信息"));
    FillComboFromTable(Cb_仓库, QString::fromUtf8(kVisibleWarehouses), true, {gCurrentUser.用户.编号});
    if (Cb_仓库->count() > 0)
        Cb_仓库->setCurrentIndex(0);
    // Held until the tree is complete, so that setting the check states below is not taken for
    // ticks by the user.
    m_filling = true;
    树型框1->clear();
    FillTreeFromQuery(QStringLiteral("物品分类"), 树型框1, QString::fromUtf8(kCategories), -1);
    // A tree item in Qt shows a check box only once it has a check state, so each node is given
    // one explicitly.
    for (int position = 0; position < 树型框1->nodeCount(); ++position)
        树型框1->node(position)->setCheckState(0, Qt::Unchecked);
    树型框1->expandNode(0);
    m_filling = false;
}

// Gives the state to the nodes below the item, at any depth, using a list of pending nodes in
// place of recursion. The item itself already has the state. m_filling must be on throughout,
// since each setCheckState emits itemChanged.
void StocktakingWindow::applyCheckState(QTreeWidgetItem* item, Qt::CheckState state)
{
    m_filling = true;
    QList<QTreeWidgetItem*> pending{item};
    while (!pending.isEmpty()) {
        QTreeWidgetItem* node = pending.takeLast();
        for (int i = 0; i < node->childCount(); ++i) {
            node->child(i)->setCheckState(0, state);
            pending << node->child(i);
        }
    }
    m_filling = false;
}

void StocktakingWindow::ConfirmCategories()
{
    // This text is for display only. LoadStock reads the ticks from the tree again, so they count
    // whether or not they were confirmed here.
    Edit_分类->setText(TickedCategories(*树型框1, Chk_子类->isChecked()).names.join(u','));
    外形框4->hide();
}

void StocktakingWindow::LoadStock()
{
    外形框4->hide();
    // Keeps the mode the list was loaded with. MayEdit goes by this value, so changing the check
    // box afterwards does not open the prices of a list that is already shown.
    gStocktakingFullCount = Chk_全盘->isChecked();
    // A list of every warehouse ("查看全部") is no warehouse's count: its
    // rows would all be posted to the one warehouse of the list box.
    if (Chk_按仓库->isChecked() && Cb_仓库->currentIndex() >= 0)
        gStocktakingWarehouse = {chosenData(Cb_仓库), Cb_仓库->currentText()};
    else
        gStocktakingWarehouse = {QStringLiteral("-1"), QString()};
    StocktakingLoad load;
    load.merged = Chk_合并->isChecked();
    load.full = Chk_全盘->isChecked();
    // The warehouse "-1" stands for a list without one chosen warehouse. It is not passed on as a
    // filter, and MayEdit and both save paths refuse it.
    if (gStocktakingWarehouse.编号 != QLatin1String("-1"))
        load.warehouse = gStocktakingWarehouse.编号;
    // Only the stock the save posts to (the user's company) in warehouses
    // the user may see: a row of another company's batch could never be
    // saved, as its stock would never match.
    load.company = gCurrentUser.公司.编号;
    load.viewer = gCurrentUser.用户.编号;
    if (Chk_分类->isChecked())
        load.categories = TickedCategories(*树型框1, Chk_子类->isChecked()).codes;
    const StockStatement statement = StocktakingLoadStatement(load, gConnection);
    // A failed load leaves the grid with what the recordset holds.
    m_records->open(statement.sql, statement.params);
    bindGrid();
}

// The last step of both loaders, called after m_records was opened. The grid is cut back to its
// header row first, so counts typed into the previous list and not yet parked or saved are
// dropped.
void StocktakingWindow::bindGrid()
{
    m_grid->Clear();
    m_grid->setRows(1);
    m_grid->setDataSource(m_records.get());
}

// Decides by the column's caption: 盘点数量 and 摘要 need a chosen warehouse, 平均单价 needs a full count
// and an empty 数量 as well, and other columns are never editable.
bool StocktakingWindow::MayEdit(int row, int col)
{
    const QString caption = m_grid->TextMatrix(0, col);
    const bool count = caption == QStringLiteral("盘点数量") || caption == QStringLiteral("摘要");
    const bool price = caption == QStringLiteral("平均单价");
    if (!count && !price)
        return false;
    // Moves the selection to column 1 of the same row and returns false, so a check can end with
    // it directly. An empty text refuses without a message.
    auto refuse = [this, row](const QString& text) {
        if (!text.isEmpty())
            MessageBoxService::show(text, MessageBoxService::Information);
        m_grid->Select(row, 1);
        return false;
    };
    if (gStocktakingWarehouse.编号 == QLatin1String("-1") || gStocktakingWarehouse.编号.isEmpty())
        return refuse(count ? kNoWarehouseText : QString());
    // Tested before the quantity, so outside a full count the user gets this reason even for goods
    // that have stock.
    if (price && !gStocktakingFullCount)
        return refuse(QStringLiteral("只在全盘的时候才能修改！！"));
    const int quantity = columnOf(*m_grid, QStringLiteral("数量"));
    // An empty 数量 marks goods without recorded stock, the only ones that may be given a price by
    // hand. Even a quantity of 0 is text and blocks the edit.
    if (price && quantity >= 0 && !m_grid->TextMatrix(row, quantity).isEmpty())
        return refuse(QStringLiteral("请不要修改已经记录的物品的平均单价，以免数据出现混乱！！"));
    return true;
}

// Selects the next row whose goods name starts with the typed initial. The search runs from the
// row below the current one to the end and does not wrap, so pressing the same key again moves on
// to the next match.
void StocktakingWindow::JumpToInitial(int key)
{
    const int col = m_grid->Col();
    const QString caption = m_grid->TextMatrix(0, col);
    // In the columns that can be edited, these digits are the start of an entry and must not move
    // the selection.
    if (key >= '1' && key <= '9'
        && (caption == QStringLiteral("平均单价") || caption == QStringLiteral("盘点数量")
            || caption == QStringLiteral("摘要")))
        return;
    // Qt gives arrows, function keys and the like codes far above the printable range; converting
    // those to a character would produce a meaningless initial.
    if (key <= 0 || key > 0x7E)
        return;
    const QChar wanted = QChar(key).toLower();
    const int nameCol = columnOf(*m_grid, QStringLiteral("物品名称"));
    // The empty grid captions this column 名称, not 物品名称, so before a load the search ends here.
    if (nameCol < 0)
        return;
    for (int row = m_grid->Row() + 1; row < m_grid->Rows(); ++row) {
        const QString initials = TextInitials(m_grid->TextMatrix(row, nameCol));
        if (!initials.isEmpty() && initials.at(0).toLower() == wanted) {
            m_grid->Select(row, 1);
            return;
        }
    }
}

void StocktakingWindow::SaveTemporaryCountClicked()
{
    if (!MessageBoxService::ask(QStringLiteral("请确认本次盘点是否暂存,继续请点击是。")))
        return;
    // The warehouse comes from the loaded list and not from the list box, which may have been
    // changed since the load. The company is taken from its box as it stands now.
    if (gStocktakingWarehouse.编号 == QLatin1String("-1") || gStocktakingWarehouse.编号.isEmpty()
        || Cb_公司->currentIndex() < 0) {
        MessageBoxService::show(kNoCompanyText, MessageBoxService::Information);
        return;
    }
    // Read once and kept, because a failing line is reported as an index into exactly these rows;
    // cell 1 of a row is the goods name.
    const std::vector<CountRow> rows = ReadCountRows(*m_grid);
    const TemporaryCountResult result =
        SaveTemporaryCount(gConnection, chosenData(Cb_公司), gStocktakingWarehouse.编号, rows);
    if (result.stage == TemporaryCountResult::Line) {
        MessageBoxService::show(QStringLiteral("保存临时盘点商品信息'") + rows[static_cast<size_t>(result.row)][1]
                                    + QStringLiteral("'出错！"),
                                MessageBoxService::Information);
        return;
    }
    if (!result.ok()) {
        MessageBoxService::show(QStringLiteral("保存临时盘点信息出错！"), MessageBoxService::Information);
        return;
    }
    WriteSystemLog(QStringLiteral("保存临时盘点单:") + result.number);
    MessageBoxService::show(QStringLiteral("临时盘点单保存成功！"), MessageBoxService::Information);
    // Reached only on success. After a failure the window stays open with the typed counts still
    // in the grid.
    close();
}

void StocktakingWindow::LoadTemporaryCounts()
{
    Cb_临时盘点->clear();
    Cb_临时盘点->addItems(TemporaryCountNumbers(gConnection));
    // Qt selects the first entry when items are added to an empty list; this undoes that, so no
    // parked count looks chosen.
    Cb_临时盘点->setCurrentIndex(-1);
}

void StocktakingWindow::LoadTemporaryCount()
{
    if (Cb_临时盘点->currentIndex() < 0)
        return;
    const QString number = Cb_临时盘点->currentText();
    Recordset header(&gConnection);
    if (header.open(QString::fromUtf8(kSelectTemporaryHeader), {number}) && !header.eof()) {
        // The parked count brings its own warehouse. It replaces the one from the last query, so
        // editing and saving apply to the warehouse that was counted.
        gStocktakingWarehouse.编号 = header.text(1);
        FindListItemByData(Cb_仓库, header.text(1).toLongLong());
        FindListItemByData(Cb_公司, header.text(0).toLongLong());
        // Must come after the list box was moved to the parked warehouse, because the name is
        // taken from the box.
        gStocktakingWarehouse.名称 = Cb_仓库->currentText();
    }
    const StockStatement lines = TemporaryCountLines(number);
    m_records->open(lines.sql, lines.params);
    bindGrid();
}

void StocktakingWindow::FillHistoryList()
{
    Cb_历史盘点->clear();
    Cb_历史盘点->addItems(StocktakingHistoryEntries(gConnection));
    Cb_历史盘点->setCurrentIndex(-1);
}

void StocktakingWindow::PrintChosenHistory()
{
    if (Cb_历史盘点->currentIndex() < 0) {
        MessageBoxService::show(QStringLiteral("请先选择要打印的历史盘点单据！"), MessageBoxService::Information);
        return;
    }
    const QString entry = Cb_历史盘点->currentText();
    const int open = entry.indexOf(u'(');
    // The number stands between the first parenthesis and the last character. For "abc(X12)" open
    // is 3 and the size 8, so mid(4, 3) gives "X12". The text before the number must therefore
    // hold no parenthesis of its own.
    const QString number = entry.mid(open + 1, entry.size() - open - 2);
    PrintStocktakingHistory(number);
    WriteSystemLog(QStringLiteral("打印已存盘点单:") + number);
}

void StocktakingWindow::PrintStocktakingList()
{
    // A list over several warehouses has no name to print, so its warehouse line stays empty.
    const QString warehouse = gStocktakingWarehouse.名称.isEmpty()
                                  ? QString()
                                  : QStringLiteral("盘点仓库:") + gStocktakingWarehouse.名称;
    PrepareGridReport(m_grid, QStringLiteral("库存盘点一览表"), warehouse, 0);
    gReportObject->setTitle(QStringLiteral("盘点表"));
    PreviewReport(*gReportObject, this);
}

void StocktakingWindow::OpenStocktakingResult()
{
    if (gStocktakingWarehouse.编号 == QLatin1String("-1") || gStocktakingWarehouse.编号.isEmpty()
        || Cb_公司->currentIndex() < 0) {
        MessageBoxService::show(kNoCompanyText, MessageBoxService::Information);
        return;
    }
    // The whole count is checked before the result window opens. A missing 发票号 column means a
    // merged list, which is refused with a message.
    const StocktakingDifferences differences =
        ComputeStocktakingDifferences(ReadCountRows(*m_grid), columnOf(*m_grid, QStringLiteral("发票号")) >= 0);
    if (!differences.refusal.isEmpty()) {
        MessageBoxService::show(differences.refusal, MessageBoxService::Information);
        return;
    }
    // Emptied first, since the widths are appended and a second opening would otherwise add to the
    // old ones. The 数量 column is left out, so a grid with ten columns gives nine widths.
    gStocktakingColumnWidths.clear();
    for (int col = 0; col < m_grid->Cols(); ++col)
        if (m_grid->TextMatrix(0, col) != QStringLiteral("数量"))
            gStocktakingColumnWidths << m_grid->ColWidth(col);
    // Set before OpenWindow, which receives only the window's name; the choice has no other way to
    // travel from here.
    gStocktakingCompany = chosenData(Cb_公司);
    OpenWindow(StocktakingResultWindow::kWindowName);
}

// Keeps the right-hand controls 9 pixels from the edge and lets the grid frame take the remaining
// space. The order counts, as each left neighbour is placed from the new position of the control
// to its right: at a width of 866, 外形框3 goes to x 753 and 外形框2 to 753 - 14 - 140 = 599.
void StocktakingWindow::onSizeChanged()
{
    const int w = width();
    const int h = height();
    外形框3->move(w - 9 - 外形框3->width(), 外形框3->y());
    外形框2->move(外形框3->x() - 14 - 外形框2->width(), 外形框2->y());
    Button_打印历史->move(w - 9 - Button_打印历史->width(), Button_打印历史->y());
    Button_打印->move(w - 9 - Button_打印->width(), Button_打印->y());
    Button_保存->move(Button_打印->x() - 14 - Button_保存->width(), Button_保存->y());
    Button_查询->move(Button_打印历史->x() - 14 - Button_查询->width(), Button_查询->y());
    // In a very small window the subtraction goes below 0, so the size is held at 0.
    外形框1->resize(qMax(0, w - 9 - 外形框1->x()), qMax(0, h - 9 - 外形框1->y()));
    // A size change can arrive before onCreated has made the grid.
    if (m_grid)
        m_grid->resize(外形框1->size());
}

void StocktakingWindow::onWillBeDestroyed()
{
    // The recordset is made in onCreated, so there is none to close if the window goes before
    // that.
    if (m_records)
        m_records->close();
}

void OpenStocktakingWindow()
{
    // The window is handed over as a factory, so constructing it is left to the loader.
    WindowLoader::loadModeless(StocktakingWindow::kWindowName, [] { return new StocktakingWindow; });
}
