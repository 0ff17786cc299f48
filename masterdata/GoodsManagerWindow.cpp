/*
 * Runs one window in two roles, fixed in onCreated by whether a pick callback was set: a manager
 * that edits categories, goods and packages, or a picker that hands rows to its opener. Tree
 * selection and search text each build a GoodsListRequest, which runGoodsList completes, opens
 * into m_list and binds to the grid; the grid's refresh signal then leads to applyColumnLook. In a
 * picker with a warehouse a double click first swaps in the batch list, and a second one on a
 * batch hands it over. Dialogs and editors get their subject through globals, which have to be set
 * before they are opened.
 */
#include "masterdata/GoodsManagerWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/ModuleLoader.h"
#include "core/RightCheck.h"
#include "core/StyledGrid.h"
#include "core/SystemLog.h"
#include "core/WindowRegistry.h"
#include "masterdata/CategoryDialogs.h"
#include "masterdata/GoodsEditWindow.h"
#include "masterdata/GoodsItems.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/PackageEditWindow.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/Decimal4.h"
#include "platform/text/PinyinInitials.h"
#include "platform/ui/InputBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"

namespace {

// Columns of the goods list (and the first eight of the batch list).
constexpr int kColNo = 0;
constexpr int kColName = 1;
constexpr int kColRemark = 6;
constexpr int kColLevel = 7;
// Columns 8 and 9 exist only in the batch list. All these indexes follow the column order of the
// SELECT texts in GoodsLists.cpp and must change together with it.
constexpr int kColBatch = 8;
constexpr int kColQuantity = 9;

constexpr quint32 kPackageRowColor = 0xFEF5FE;

// The caption doubles as the command key: runCommand compares it and toolButton finds the button
// by it, so a changed caption has to be changed in those places too.
struct ToolButton {
    const char* caption;  // nullptr: a separator
    int image;
    bool enabled;
};
// 分类授权 starts disabled; onTreeNodeChosen enables it once a suitable node is current.
const ToolButton kToolButtons[] = {
    {nullptr, 0, true},       {"添加分类", 8, true},  {"修改分类", 9, true},  {"删除分类", 5, true},
    {"分类授权", 6, false},   {nullptr, 0, true},     {"添加物品", 1, true},  {"添加包裹", 15, true},
    {"修改物品", 10, true},   {"删除物品", 2, true},  {nullptr, 0, true},     {"隐藏商品", 0, true},
    {"流动明细", 4, true},    {nullptr, 0, true},     {"退出", 13, true},
};

} // namespace

GoodsManagerWindow::GoodsManagerWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("商品信息管理"));
    resize(880, 600);
    setMinimumWidth(880);

    工具条1 = new QToolBar(this);
    工具条1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const QList<QIcon> images = TreeBox::standardImages();
    for (const ToolButton& button : kToolButtons) {
        if (!button.caption) {
            工具条1->addSeparator();
            continue;
        }
        const QString caption = QString::fromUtf8(button.caption);
        QAction* action = 工具条1->addAction(images.value(button.image), caption);
        action->setEnabled(button.enabled);
        // The lambda captures the caption by value because it runs long after this loop's local
        // string is gone.
        connect(action, &QAction::triggered, this, [this, caption] { runCommand(caption); });
    }
    标签21 = new QLabel(QStringLiteral("搜索"), this);
    Edit_搜索 = new QLineEdit(this);
    Edit_搜索->setFixedWidth(152);
    树型框1 = new TreeBox(this);
    树型框1->setFixedWidth(180);
    外形框1 = new QFrame(this);
    状态条1 = new StatusBar(this);
    状态条1->setParts({300, -1});
    Chk_不关闭 = new QCheckBox(QStringLiteral("选择后不关闭窗口"), this);
    状态条1->addPermanentWidget(Chk_不关闭);

    auto* top = new QHBoxLayout;
    top->addWidget(工具条1, 1);
    top->addWidget(标签21);
    top->addWidget(Edit_搜索);
    auto* middle = new QHBoxLayout;
    middle->addWidget(树型框1);
    middle->addWidget(外形框1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(状态条1);

    // Both handlers return at once while m_grid is null, so signals that arrive before onCreated
    // has made the grid do no harm.
    connect(树型框1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { onTreeNodeChosen(node); });
    connect(Edit_搜索, &QLineEdit::textChanged, this, &GoodsManagerWindow::onSearchChanged);
}

GoodsManagerWindow::~GoodsManagerWindow() = default;

QAction* GoodsManagerWindow::toolButton(const QString& caption) const
{
    const auto actions = 工具条1->actions();
    for (QAction* action : actions)
        if (!action->isSeparator() && action->text() == caption)
            return action;
    return nullptr;
}

void OpenGoodsManagerWindow()
{
    // Only a manager comes forward: an open picker keeps its role and its
    // opener, and a new window opened here is a manager whatever a picker's
    // opener left in the globals.
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        auto* open = qobject_cast<GoodsManagerWindow*>(widget);
        if (open && !open->isClosing() && !open->isPicker()) {
            open->showNormal();
            open->raise();
            open->activateWindow();
            return;
        }
    }
    // onCreated copies both globals into members, so they have to be emptied before the new window
    // is loaded.
    gGoodsPickCallback = nullptr;
    gGoodsPickWarehouse.clear();
    WindowLoader::loadModeless(new GoodsManagerWindow);
}

// The role comes from the globals as they stand: the opener sets gGoodsPickCallback, and
// gGoodsPickWarehouse for picking batches, before calling. With no callback set the window would
// open as a manager.
int PickGoods(QWidget* owner)
{
    return WindowLoader::loadModal(new GoodsManagerWindow, owner);
}

// Takes the same globals as PickGoods but does not load the window modally, so picked rows reach
// the opener through the callback while both windows are open.
void PickGoodsModeless()
{
    WindowLoader::loadModeless(new GoodsManagerWindow);
}

// --- life --------------------------------------------------------------------------

void GoodsManagerWindow::onCreated()
{
    // The role is fixed when the window opens; the opener's globals are
    // emptied again when it closes.
    m_receiver = gGoodsPickCallback;
    m_warehouse = gGoodsPickWarehouse;

    // Filling the tree can change its current item. The flag keeps onTreeNodeChosen from querying
    // for a tree that is only partly built.
    m_building = true;
    QString failure;
    if (!LoadGoodsCategoryTree(*树型框1, &failure))
        MessageBoxService::show(failure);
    // Tree and rights have to be loaded before the first runGoodsList, which reads its category
    // filter from the tree.
    LoadGoodsCategoryRights(*树型框1);
    m_building = false;

    m_grid = CreateStyledGrid(外形框1, 外形框1);
    m_grid->setSelectionMode(FlexGrid::SelectionListBox);
    m_grid->setForeColorSel(0);
    m_grid->setGridLinesFixed(14);
    m_grid->setRowHeight(0, 360);
    m_grid->setRowHeightMin(340);
    m_grid->setBackColorAlternate(0xFDFAF7);
    m_grid->setBackColorSel(0xACFFFF);
    m_grid->setExplorerBar(FlexGrid::ExplorerSort | FlexGrid::ExplorerMove | FlexGrid::ExplorerSortShow);
    m_grid->setAutoSizeMode(0);
    m_grid->setAppearance(2);
    m_grid->setScrollTrack(true);
    m_grid->setFixedCols(0);
    m_grid->setAllowUserResizing(1);
    m_grid->setExtendLastCol(true);
    m_grid->setAutoResize(true);
    connect(m_grid, &FlexGrid::dblClick, this, &GoodsManagerWindow::onGridDoubleClick);
    // Connected before the first list is bound, so that this list gets its formats and colours as
    // well.
    connect(m_grid, &FlexGrid::afterDataRefresh, this, &GoodsManagerWindow::applyColumnLook);

    runGoodsList({}, true);
    // Only a picker closes itself after a choice, so the box that prevents this is of no use to a
    // manager.
    Chk_不关闭->setVisible(isPicker());
}

void GoodsManagerWindow::onWillBeDestroyed()
{
    // The globals are emptied in either role. A picker that is still open keeps its receiver and
    // warehouse, since it works from the copies taken in onCreated.
    gGoodsPickCallback = nullptr;
    m_list.close();
    m_batches.close();
    gGoodsBatchesShown = 0;
    gGoodsPickWarehouse.clear();
}

// --- lists -------------------------------------------------------------------------

void GoodsManagerWindow::bindList(Recordset& recordset, bool keepCurrentRow)
{
    m_grid->Clear();
    m_grid->setDataSource(&recordset);
    // Row 0 is the caption row. Making it current means that nothing is chosen, and the commands
    // that test Row() < 1 then ask for a selection or do nothing.
    if (!keepCurrentRow)
        m_grid->setRow(0);
}

// Callers fill in only withUnfiled, searchInitials and category. The filter and the warehouse are
// overwritten here, so every list that goes through this method respects the tree's current rights
// and the picker's warehouse.
void GoodsManagerWindow::runGoodsList(GoodsListRequest request, bool keepCurrentRow)
{
    request.filter = ReadGoodsCategoryFilter(*树型框1);
    request.warehouse = m_warehouse;
    const GoodsStatement s = GoodsListStatement(gConnection.dialect(), request);
    m_list.setActiveConnection(&gConnection);
    m_list.open(s.sql, s.params);  // a failed list shows empty
    // A new goods list ends the batch view. The member and the global change together; with the
    // member left true, pickRow would read batch columns that this list lacks, and saved rows
    // would no longer be shown.
    m_batchesShown = false;
    gGoodsBatchesShown = 0;
    bindList(m_list, keepCurrentRow);
}

void GoodsManagerWindow::onTreeNodeChosen(QTreeWidgetItem* node)
{
    if (m_building || !m_grid)
        return;
    // True for a node with a parent but no grandparent. In a tree root > A > B that is A, but
    // neither the root nor B.
    const bool topLevel = node && node->parent() && !node->parent()->parent();
    if (QAction* grant = toolButton(QStringLiteral("分类授权")))
        grant->setEnabled(topLevel);
    GoodsListRequest request;
    request.withUnfiled = false;
    // A root node, or no node at all, sets no category: the list then covers all visible
    // categories, still without unfiled goods.
    if (node && node->parent())
        request.category = QString::number(TreeBox::value(node));
    runGoodsList(request);
}

void GoodsManagerWindow::onSearchChanged(const QString& text)
{
    if (!m_grid)
        return;
    // The search ignores the chosen tree node. The request keeps withUnfiled at its default of
    // true and sets no category, so it looks through all visible categories and the unfiled goods.
    GoodsListRequest request;
    request.searchInitials = TextInitials(text);
    runGoodsList(request);
}

void GoodsManagerWindow::showHiddenGoods()
{
    // Does not go through runGoodsList because neither the category filter nor the warehouse
    // applies here. For that reason the batch flags have to be reset in this method too.
    const GoodsStatement s = HiddenGoodsStatement();
    m_list.setActiveConnection(&gConnection);
    m_list.open(s.sql, s.params);
    m_batchesShown = false;
    gGoodsBatchesShown = 0;
    bindList(m_list, false);
}

// Runs after each data refresh of the grid, for goods and batch lists alike. Columns are found by
// caption rather than by index, so it copes with a list that has no 数量.
void GoodsManagerWindow::applyColumnLook()
{
    const bool seesQuantities = CheckRight(gCurrentUser.用户, QStringLiteral("34"));
    for (int col = 0; col < m_grid->Cols(); ++col) {
        const QString caption = m_grid->TextMatrix(0, col);
        if (caption == QStringLiteral("数量"))
            m_grid->setColHidden(col, !seesQuantities);
        // Hidden but still needed: the level text "1" or "2" decides which editor opens, how a row
        // is picked and which rows disappear after a deletion.
        if (caption == QStringLiteral("级别"))
            m_grid->setColHidden(col, true);
        QString format = m_grid->ColFormat(col);
        // Drops the currency sign and swaps the named format for a plain one: "Currency" becomes
        // "0#.##". 单价 gets that format whatever it had before, and the columns that end up with it
        // are fitted to their contents.
        format.remove(u'$').replace(QStringLiteral("Currency"), QStringLiteral("0#.##"));
        if (caption == QStringLiteral("单价"))
            format = QStringLiteral("0#.##");
        m_grid->setColFormat(col, format);
        if (format == QStringLiteral("0#.##"))
            m_grid->AutoSize(col);
    }
    m_grid->AutoSize(0);
    const int level = m_grid->ColIndex(QStringLiteral("级别"));
    if (level < 0)
        return;
    const int lastCol = m_grid->Cols() - 1;
    // Starts at 1 to leave out the caption row. Level "2" marks a package, which gets its own
    // background across all columns.
    for (int row = 1; row < m_grid->Rows(); ++row)
        if (m_grid->TextMatrix(row, level) == QLatin1String("2"))
            m_grid->setCellBackColor(row, 0, row, lastCol, kPackageRowColor);
}

void GoodsManagerWindow::appendGoodsRow(const QStringList& texts)
{
    // The batch list has other columns and shows the stock of one item, so a saved item does not
    // belong in it.
    if (!m_grid || m_batchesShown)
        return;
    const int row = m_grid->Rows();
    m_grid->setRows(row + 1);
    // Stops at the shorter of the two: missing texts leave cells empty, and surplus ones are
    // dropped.
    for (int col = 0; col < texts.size() && col < m_grid->Cols(); ++col)
        m_grid->setTextMatrix(row, col, texts.at(col));
}

void GoodsManagerWindow::rewriteGoodsRow(const QString& code, const QStringList& texts)
{
    if (!m_grid || m_batchesShown)
        return;
    // The row of that item, not merely the current one: the user may have
    // moved on in the list while the editor was open.
    const int row = m_grid->FindRow(code, 1, kColNo);
    // The item may not be in the list at all, for example after another category was chosen. There
    // is then nothing to rewrite.
    if (row < 1)
        return;
    // Stops before kColLevel, so the row keeps its level even if more texts arrive: with eight
    // texts only columns 0 to 6 are written.
    for (int col = 0; col < texts.size() && col < kColLevel && col < m_grid->Cols(); ++col)
        m_grid->setTextMatrix(row, col, texts.at(col));
}

// --- double click --------------------------------------------------------------------

void GoodsManagerWindow::onGridDoubleClick()
{
    // Not on the caption row, and only on a data row.
    if (m_grid->lastMousePos().y() <= 25 || m_grid->Row() < 1)
        return;
    if (!isPicker()) {
        openItemEditor(m_grid->Row());
        return;
    }
    pickRow(m_grid->Row());
}

// Levels other than "1" and "2" open nothing. When the matching editor is already open the method
// returns before touching the global item, because that editor is still working on it.
void GoodsManagerWindow::openItemEditor(int row)
{
    const QString level = m_grid->TextMatrix(row, kColLevel);
    const QString code = m_grid->TextMatrix(row, kColNo);
    if (level == QLatin1String("1")) {
        if (WindowLoader::findOpen(GoodsEditWindow::kWindowName))
            return;
        gGoodsEditItem.编号 = code;
        openGoodsEditor();
    } else if (level == QLatin1String("2")) {
        if (WindowLoader::findOpen(PackageEditWindow::kWindowName))
            return;
        gPackageEditItem.编号 = code;
        OpenPackageEditWindow();
    }
}

// Needs a data row and a window in the picker role. The receiver gets nine texts: columns 0 to 5,
// then batch, quantity and remark. With a warehouse the first double click only lists the batches
// of the item, and the second hands one over. Without one, a package goes through pickPackage and
// a goods item is handed over directly.
void GoodsManagerWindow::pickRow(int row)
{
    // Numbers go over whole, as loaded, not as the grid shows them.
    QStringList t;
    for (int col = 0; col <= 5; ++col)
        t << m_grid->ExactText(row, col);
    QString lastName = t.at(kColName);
    const QString remark = m_grid->TextMatrix(row, kColRemark);
    if (!m_warehouse.isEmpty()) {
        if (!m_batchesShown) {
            listBatches(t.at(kColNo));
            return;
        }
        const QString quantity = m_grid->DecimalMatrix(row, kColQuantity).value_or(Decimal4()).exactText();
        // For a batch the quantity field stays empty, and the stock quantity travels in the last
        // field ahead of the remark, split by kGoodsPickSeparator. A quantity that cannot be read
        // counts as zero.
        m_receiver({t[0], t[1], t[2], t[3], t[4], t[5], m_grid->TextMatrix(row, kColBatch), QString(),
                    quantity + kGoodsPickSeparator + remark});
    } else if (m_grid->TextMatrix(row, kColLevel) == QLatin1String("2")) {
        if (!pickPackage(t.at(kColNo), lastName))
            return;
    } else {
        m_receiver({t[0], t[1], t[2], t[3], t[4], t[5], QString(), QString(), remark});
    }
    if (Chk_不关闭->isChecked()) {
        // For a package lastName is by now the name of the last content handed over, because
        // pickPackage overwrites it.
        状态条1->setPartText(1, QStringLiteral("『") + lastName + QStringLiteral("』挑选完毕"));
        return;
    }
    close();
}

// Calls the receiver once for each content line, with the line's quantity multiplied by the number
// of packages. The query runs before anything is handed over, so a failure there returns false
// with the opener's data untouched.
bool GoodsManagerWindow::pickPackage(const QString& packageNo, QString& lastName)
{
    // A cancelled box leaves the count at 0: every content is handed over
    // with quantity 0, for the user to fill in.
    const int packages = InputBox::askInteger(QStringLiteral("请输入数量"), QStringLiteral("提示"), 1).value_or(0);
    const GoodsStatement s = PackagePickStatement(packageNo);
    Recordset rs(&gConnection);
    if (!rs.open(s.sql, s.params)) {
        MessageBoxService::show(gConnection.errorText());
        return false;
    }
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        // Contents may be fractions of a unit (2.5 kg in a package).
        const Decimal4 count = Decimal4::fromUnits(qint64(packages) * Decimal4::kScale);
        // Scaling the count by kScale turns a whole number into a Decimal4: 3 packages with 2.5 of
        // an item each give 7.5. The qint64 cast comes before the multiplication so that it is not
        // done in int. A NULL quantity counts as zero.
        const QString quantity = rs.decimal(6).value_or(Decimal4()).times(count).exactText();
        const std::optional<Decimal4> price = rs.decimal(4);
        // Indexes follow kSelectPackagePick: 4 is 单价, 6 the line's 数量 and 7 备注. The price goes
        // over as an exact decimal where there is one, otherwise as the field's text.
        m_receiver({rs.text(0), rs.text(1), rs.text(2), rs.text(3), price ? price->exactText() : rs.text(4), rs.text(5),
                    QString(), quantity, rs.text(7)});
        lastName = rs.text(1);
    }
    return true;
}

// pickRow calls this only while the goods list is shown, so m_batches can be reopened without
// disturbing the grid. If no batch is found the flags and the grid stay as they were, and the user
// can choose another item.
void GoodsManagerWindow::listBatches(const QString& goodsNo)
{
    const GoodsStatement s = GoodsBatchesStatement(goodsNo, m_warehouse, gCurrentUser.公司.编号);
    m_batches.setActiveConnection(&gConnection);
    if (!m_batches.open(s.sql, s.params) || m_batches.recordCount() == 0) {
        MessageBoxService::show(QStringLiteral("该物品暂无库存!"), MessageBoxService::Warning);
        return;
    }
    // From here on pickRow treats a double click as the choice of a batch, until another goods
    // list is opened.
    m_batchesShown = true;
    gGoodsBatchesShown = 1;
    bindList(m_batches, false);
}

// --- toolbar -------------------------------------------------------------------------

QTreeWidgetItem* GoodsManagerWindow::currentNode() const
{
    return 树型框1->currentItem();
}

// The table holds the commands without arguments; addItem needs one, so its two captions are
// tested by hand, as is closing. An unknown caption does nothing. Whether the button is enabled is
// not looked at, which is why grantCategory tests the node again itself.
void GoodsManagerWindow::runCommand(const QString& caption)
{
    static const QHash<QString, void (GoodsManagerWindow::*)()> commands = {
        {QStringLiteral("添加分类"), &GoodsManagerWindow::addCategory},
        {QStringLiteral("修改分类"), &GoodsManagerWindow::editCategory},
        {QStringLiteral("删除分类"), &GoodsManagerWindow::deleteCategory},
        {QStringLiteral("分类授权"), &GoodsManagerWindow::grantCategory},
        {QStringLiteral("修改物品"), &GoodsManagerWindow::modifyItem},
        {QStringLiteral("删除物品"), &GoodsManagerWindow::deleteGoods},
        {QStringLiteral("隐藏商品"), &GoodsManagerWindow::showHiddenGoods},
        {QStringLiteral("流动明细"), &GoodsManagerWindow::showMovements},
    };
    if (caption == QStringLiteral("添加物品"))
        addItem(false);
    else if (caption == QStringLiteral("添加包裹"))
        addItem(true);
    else if (caption == QStringLiteral("退出"))
        close();
    else if (const auto it = commands.constFind(caption); it != commands.constEnd())
        (this->*(*it))();
}

namespace {

// The node or its parent is "未知分类": its categories are placed nowhere.
bool inUnknownCategory(const QTreeWidgetItem* node)
{
    // No node gives false, so callers still have to handle an empty selection. Only the node and
    // its direct parent are compared.
    return node
        && (TreeBox::value(node) == kUnknownCategoryValue
            || (node->parent() && TreeBox::value(node->parent()) == kUnknownCategoryValue));
}

} // namespace

void GoodsManagerWindow::addCategory()
{
    QTreeWidgetItem* node = currentNode();
    if (inUnknownCategory(node)) {
        MessageBoxService::show(QStringLiteral("本分类不能添加子类！"));
        return;
    }
    // The dialog takes its parent category from this global, so it is set before the window opens.
    // With nothing selected the parent is 0.
    gNewCategoryParent = node ? static_cast<int>(TreeBox::value(node)) : 0;
    OpenWindow(GoodsCategoryAddWindow::kWindowName);
}

void GoodsManagerWindow::editCategory()
{
    if (!RequireRight(QStringLiteral("28")))
        return;
    QTreeWidgetItem* node = currentNode();
    if (inUnknownCategory(node)) {
        MessageBoxService::show(QStringLiteral("本分类不能修改子类！"));
        return;
    }
    // Only a node with a position above 0 goes on, and the check has to stay ahead of the code
    // below, which reads the node's value.
    if (树型框1->position(node) <= 0) {
        MessageBoxService::show(QStringLiteral("请先选择想修改的分类"), MessageBoxService::Information,
                                QStringLiteral("提示"));
        return;
    }
    gEditedCategoryCode = QString::number(TreeBox::value(node));
    OpenWindow(GoodsCategoryEditWindow::kWindowName);
}

// Goods still filed under the category block the deletion twice: the count stops it before the
// user is asked, and DeleteGoodsCategory can report the same through stillUsed. The tree node goes
// only after the database deletion has succeeded.
void GoodsManagerWindow::deleteCategory()
{
    QTreeWidgetItem* node = currentNode();
    const qint64 value = node ? TreeBox::value(node) : 0;
    // A missing selection was turned into 0 above, so this test covers it and everything below can
    // rely on node.
    if (value == 0 || value == kUnknownCategoryValue) {
        MessageBoxService::show(QStringLiteral("该分类不能删除！请重新选择。"));
        return;
    }
    const QString code = QString::number(value);
    const QString stillFiled = QStringLiteral("该分类下仍有物品信息不允许删除！请重新选择。");
    const qint64 filed = CountFiledUnder(gConnection, code);
    // A negative count means that the query failed. It must be told apart from 0, which allows the
    // deletion.
    if (filed < 0) {
        MessageBoxService::show(QStringLiteral("程序出错了，出错信息：\r\n") + gConnection.errorText());
        return;
    }
    if (filed != 0) {
        MessageBoxService::show(stillFiled);
        return;
    }
    // Copied now because the log entry needs the name after the node has been deleted.
    const QString caption = node->text(0);
    if (!MessageBoxService::ask(QStringLiteral("即将删除") + caption + QStringLiteral("分类，请确认。")))
        return;
    bool stillUsed = false;
    if (!DeleteGoodsCategory(gConnection, code, &stillUsed, ActingUser{gCurrentUser.用户.编号, {}})) {
        const QString error = gConnection.errorText();
        // Goods still filed come first, then a refusal of the acting user in its own words, and
        // any other error gets the general text.
        MessageBoxService::show(stillUsed                     ? stillFiled
                                : IsActingUserRefusal(error) ? error
                                                              : QStringLiteral("分类删除失败，请重试。"));
        return;
    }
    delete node;  // the tree makes a neighbour current, which lists its goods
    MessageBoxService::show(QStringLiteral("分类删除成功。"));
    WriteSystemLog(QStringLiteral("删除了物品分类:") + caption);
}

void GoodsManagerWindow::grantCategory()
{
    QTreeWidgetItem* node = currentNode();
    if (树型框1->position(node) <= 0)
        return;
    // Accepts the same nodes for which onTreeNodeChosen enables the button: those with a parent
    // but no grandparent.
    if (!node->parent() || node->parent()->parent()) {
        MessageBoxService::show(QStringLiteral("只能对大分类设置授权,如有其它需求请联系我们。"));
        return;
    }
    if (!RequireRight(QStringLiteral("90")))
        return;
    CodeName category{QString::number(TreeBox::value(node)), node->text(0)};
    LoadModule(ModulePath(QStringLiteral("goodsgrant")), &category);
}

void GoodsManagerWindow::addItem(bool package)
{
    const QString editor = package ? PackageEditWindow::kWindowName : GoodsEditWindow::kWindowName;
    // An open editor keeps its item: presetting the category now would
    // move the item it is working on.
    if (WindowLoader::findOpen(editor)) {
        WindowLoader::loadModeless(editor, {});
        return;
    }
    // A reference to the global record, so the category set below is already in place when the
    // editor opens. Without a suitable node 上级 is left as it is.
    GoodsItemRecord& item = package ? gPackageEditItem : gGoodsEditItem;
    QTreeWidgetItem* node = currentNode();
    // Under "未知分类" the item keeps that node's value, so the node lists it.
    if (树型框1->position(node) > 0)
        item.上级 = CodeName{QString::number(TreeBox::value(node)), node->text(0)};
    if (package)
        OpenPackageEditWindow();
    else
        openGoodsEditor();
}

void GoodsManagerWindow::openGoodsEditor()
{
    // An editor open already keeps the list it was opened for.
    const bool wasOpen = WindowLoader::findOpen(GoodsEditWindow::kWindowName) != nullptr;
    GoodsEditWindow* editor = OpenGoodsEditWindow(this);
    if (!editor || wasOpen)
        return;
    // Connected once per editor: a second connection would make Qt call the slot twice, and each
    // new item would appear in two rows. Qt drops the connections itself when either window is
    // destroyed.
    connect(editor, &GoodsEditWindow::goodsAdded, this, &GoodsManagerWindow::appendGoodsRow);
    connect(editor, &GoodsEditWindow::goodsRewritten, this, &GoodsManagerWindow::rewriteGoodsRow);
}

void GoodsManagerWindow::modifyItem()
{
    const int row = m_grid->Row();
    if (row < 1) {
        MessageBoxService::show(QStringLiteral("请先选择要修改的商品！"));
        return;
    }
    const QString level = m_grid->TextMatrix(row, kColLevel);
    const QString editor = level == QLatin1String("1")   ? GoodsEditWindow::kWindowName
                           : level == QLatin1String("2") ? PackageEditWindow::kWindowName
                                                         : QString();
    if (editor.isEmpty())
        return;
    // openItemEditor would return silently in this case, so the button tells the user why nothing
    // opens.
    if (WindowLoader::findOpen(editor)) {
        MessageBoxService::show(QStringLiteral("添加商品窗口已打开，为了防止数据出错，请关闭后再执行修改操作！"),
                                MessageBoxService::Warning);
        if (level == QLatin1String("1"))
            WindowLoader::loadModeless(editor, {});
        return;
    }
    openItemEditor(row);
}

void GoodsManagerWindow::deleteGoods()
{
    if (!RequireRight(QStringLiteral("92")))
        return;
    if (m_grid->Row() < 1) {
        MessageBoxService::show(QStringLiteral("请先选择商品！"));
        return;
    }
    std::vector<int> rows;
    for (int row : m_grid->selectedRowList())
        if (!m_grid->RowHidden(row))
            rows.push_back(row);
    if (!MessageBoxService::ask(QStringLiteral("是否删除选中的") + QString::number(rows.size())
                                + QStringLiteral("条商品信息！")))
        return;
    std::vector<GoodsRowToDelete> toDelete;
    for (int row : rows)
        toDelete.push_back({m_grid->TextMatrix(row, kColNo), m_grid->TextMatrix(row, kColName),
                            m_grid->TextMatrix(row, kColLevel)});
    if (!DeleteGoodsRows(gConnection, toDelete, ActingUser{gCurrentUser.用户.编号, QStringLiteral("92")})) {
        // Nothing was deleted or hidden: the rows stay as they are.
        MessageBoxService::show(QStringLiteral("删除商品失败:\r\n") + gConnection.errorText());
        return;
    }
    // Rows are hidden rather than removed, so the collected indexes stay valid: removing row 3
    // would turn row 5 into row 4 before its turn came.
    for (int row : rows) {
        const QString level = m_grid->TextMatrix(row, kColLevel);
        if (level == QLatin1String("1") || level == QLatin1String("2"))
            m_grid->setRowHidden(row, true);
    }
    // The current row may just have been hidden, so the selection goes back to the caption row and
    // the next command needs a new choice.
    m_grid->setRow(0);
}

void GoodsManagerWindow::showMovements()
{
    const int row = m_grid->Row();
    if (row < 1 || m_grid->TextMatrix(row, kColNo).isEmpty())
        return;
    // The query dialog is opened by name only, so the goods number has to be in the global
    // beforehand.
    gMovementGoodsNo = m_grid->TextMatrix(row, kColNo);
    OpenWindow(QStringLiteral("GoodsMovementQueryDialog"));
}

void OpenGoodsCategoryDialog(bool modify)
{
    Window* manager = WindowLoader::findOpen(GoodsManagerWindow::kWindowName);
    // Without an open manager both tree and parent are null, and the dialog is created with a null
    // tree. The casts below give both branches of the conditional the common type Window*, which
    // C++ needs here.
    TreeBox* tree = manager ? manager->findChild<TreeBox*>() : nullptr;
    Window* dialog = modify ? static_cast<Window*>(new GoodsCategoryEditWindow(tree))
                            : static_cast<Window*>(new GoodsCategoryAddWindow(tree));
    WindowLoader::loadModal(dialog, manager);
}
