/*
 * Shows ten kinds of master data behind one group bar and lets users add, edit and delete the rows
 * of nine of them. The table in Kinds() drives it: a click or chooseKind ends in
 * SwitchBasicDataKind, which finds the kind by its caption, loads its list or tree and turns to
 * the right page. The button handlers look the current kind up again and take its table, right and
 * dialogs from there. A caller that wants a certain page, or a picked node handed back, sets
 * globals before the window opens; onWillBeDestroyed resets the kind and the callback.
 */
#include "masterdata/BasicDataWindow.h"

#include <QFrame>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidgetItem>

#include <cmath>
#include <functional>
#include <vector>

#include "masterdata/DictionaryDialogs.h"
#include "masterdata/Dictionaries.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/MasterDataRules.h"
#include "masterdata/WarehouseDialogs.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"
#include "core/Globals.h"
#include "core/RightCheck.h"
#include "core/StyledGrid.h"

namespace {

// The code compares kinds with these texts, so each must stay identical to its caption in Kinds().
// kOperationMethods is compared with the table name as well.
const QString kOperationMethods = QStringLiteral("操作方式");
const QString kAssetCategories = QStringLiteral("资产类别");
const QString kDepartments = QStringLiteral("使用部门");

// One entry of the group bar. List kinds keep a table; the two tree kinds
// show a tree (资产类别 also lists its dictionary on the list page).
struct BasicDataKind {
    // Also the lookup key: KindOf matches it against the caption the group bar reports, so it must
    // be unique.
    QString caption;
    QString key;
    QString heading;
    QString table;  // empty for 使用部门
    QString right;
    // The global that ModifyBasicDataItem fills with the picked row's code before makeEdit runs;
    // null for the kind without an edit dialog.
    QString* editedCode;
    // Both factories are empty for a kind that has no dialogs, and the add and modify handlers
    // then return without doing anything.
    std::function<Window*()> makeAdd;
    std::function<Window*()> makeEdit;
};

// Turns a dialog class into a factory without arguments, so that Kinds() can name a dialog without
// creating one.
template <typename T>
Window* Make()
{
    return new T;
}

// The order matters: it is the order on the group bar, and a kind's number is its place counted
// from 1, so 使用部门 is 4, the number PickBasicDataNode tests. The first entry must have a table,
// because onCreated opens its list before a kind is chosen. The static vector is built at the
// first call and not changed later, so pointers into it stay valid.
const std::vector<BasicDataKind>& Kinds()
{
    static const std::vector<BasicDataKind> kinds = {
        {QStringLiteral("操作方式"), QStringLiteral("10000"), QStringLiteral("　进出库操作方式"), QStringLiteral("操作方式"),
         QStringLiteral("1"), &gEditedOperationMethodCode, Make<OperationMethodAddWindow>,
         Make<OperationMethodEditWindow>},
        {QStringLiteral("资产类别"), QStringLiteral("10001"), QStringLiteral("　固定资产类别设置"), QStringLiteral("资产类别"),
         QStringLiteral("2"), &gEditedAssetCategoryCode, Make<AssetCategoryAddWindow>, Make<AssetCategoryEditWindow>},
        {QStringLiteral("资产来源"), QStringLiteral("10002"), QStringLiteral("　资定资产来源设置"), QStringLiteral("资产来源"),
         QStringLiteral("3"), &gEditedAssetSourceCode, Make<AssetSourceAddWindow>, Make<AssetSourceEditWindow>},
        {QStringLiteral("使用部门"), QStringLiteral("10003"), QStringLiteral("　公司部门信息设置"), QString(), QString(),
         nullptr, nullptr, nullptr},
        {QStringLiteral("使用情况"), QStringLiteral("10004"), QStringLiteral("　固定资产使用情况设置"),
         QStringLiteral("使用情况"), QStringLiteral("5"), &gEditedUsageStateCode, Make<UsageStateAddWindow>,
         Make<UsageStateEditWindow>},
        {QStringLiteral("存放地点"), QStringLiteral("10005"), QStringLiteral("　固定资产存放地点(仓库)设置"),
         QStringLiteral("仓库信息"), QStringLiteral("6"), &gEditedWarehouseCode, Make<WarehouseAddWindow>,
         Make<WarehouseEditWindow>},
        {QStringLiteral("物品单位"), QStringLiteral("10006"), QStringLiteral("　物品单位设置"), QStringLiteral("单位信息"),
         QStringLiteral("7"), &gEditedUnitCode, Make<UnitAddWindow>, Make<UnitEditWindow>},
        {QStringLiteral("职务设置"), QStringLiteral("10007"), QStringLiteral("　员工职务设置"), QStringLiteral("职务信息"),
         QStringLiteral("8"), &gEditedJobTitleCode, Make<JobTitleAddWindow>, Make<JobTitleEditWindow>},
        {QStringLiteral("籍贯设置"), QStringLiteral("10008"), QStringLiteral("　员工籍贯设置"), QStringLiteral("籍贯信息"),
         QStringLiteral("9"), &gEditedNativePlaceCode, Make<NativePlaceAddWindow>, Make<NativePlaceEditWindow>},
        {QStringLiteral("学历设置"), QStringLiteral("10009"), QStringLiteral("　员工学历设置"), QStringLiteral("学历信息"),
         QStringLiteral("10"), &gEditedEducationCode, Make<EducationAddWindow>, Make<EducationEditWindow>},
    };
    return kinds;
}

// An empty caption, left by a click that hit no item, matches no entry and gives nullptr, so
// callers must test the result.
const BasicDataKind* KindOf(const QString& caption)
{
    for (const BasicDataKind& kind : Kinds())
        if (kind.caption == caption)
            return &kind;
    return nullptr;
}

// The list of a kind: the tick box, the code, (the inbound flag,) the name.
QString ListQuery(const BasicDataKind& kind)
{
    // The inbound flag becomes -1 or 0, the values the tick column uses too. It moves the name to
    // column 3, while the other lists have it in column 2; DeleteBasicDataItems relies on this.
    if (kind.table == kOperationMethods)
        return QStringLiteral("SELECT 0 AS 选择, 编号, CASE WHEN 类型 = 1 THEN -1 ELSE 0 END AS 入库, 名称 "
                              "FROM 操作方式 ORDER BY ID");
    // A table name cannot be a bound parameter, so it is put into the text; it comes from the
    // fixed entries of Kinds(). A kind with an empty table must not get here, as the statement
    // would be invalid.
    return QStringLiteral("SELECT 0 AS 选择, 编号, 名称 FROM %1 ORDER BY ID").arg(kind.table);
}

const char* const kGoodsCategoryTree = "SELECT 编号, 上级, 名称 FROM 商品信息 WHERE 级别 = 0 ORDER BY ID";
// Companies have no parent of their own and get '0', so that they hang at the top with their
// departments below. The ORDER BY sorts the united rows, not just the second SELECT.
const char* const kOrgTree =
    "SELECT ID, 编号, 名称, '0' AS 上级 FROM 公司信息 UNION ALL SELECT ID, 编号, 名称, 上级 FROM 部门信息 ORDER BY 上级";

// A ticked cell holds -1 and an unticked one 0: -1 + 1 = 0 lies under the tolerance, 0 + 1 = 1
// does not. The value is a floating-point number, hence no test for equality.
bool IsTicked(const FlexGrid& grid, int row)
{
    return std::fabs(grid.ValueMatrix(row, 0) + 1.0) < 1e-7;
}

// The node's code, then the codes of every node below it, in tree order.
void CollectCodes(const QTreeWidgetItem* item, QStringList& codes)
{
    codes << QString::number(TreeBox::value(item));
    for (int i = 0; i < item->childCount(); ++i)
        CollectCodes(item->child(i), codes);
}

PictureButton* MakeButton(QWidget* parent, const QString& caption, int x, int y)
{
    auto* button = new PictureButton(parent);
    button->setTag(caption);
    button->setGeometry(x, y, 88, 24);
    return button;
}

QLabel* MakeRule(QWidget* parent, int x, int y, int width)
{
    auto* rule = new QLabel(parent);
    rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    rule->setGeometry(x, y, width, 2);
    return rule;
}

} // namespace

BasicDataWindow::BasicDataWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("基础资料"));
    resize(566, 406);
    buildGroupBar();
    buildPages();
}

BasicDataWindow::~BasicDataWindow() = default;

void BasicDataWindow::buildGroupBar()
{
    外形框2 = new QFrame(this);
    外形框2->setFrameStyle(QFrame::Box | QFrame::Plain);
    外形框2->setGeometry(9, 8, 135, 352);
    分组栏目 = new Canvas(外形框2);
    缓冲画板 = new Canvas(外形框2);
    缓冲画板->setGeometry(0, 0, 40, 32);
    缓冲画板->hide();
    按钮缓冲板 = new Canvas(外形框2);
    按钮缓冲板->setGeometry(0, 0, 24, 24);
    按钮缓冲板->hide();
    // The raw position is passed on because SwitchBasicDataKind does its own hit test; the other
    // two arguments of the signal are not needed.
    connect(分组栏目, &Canvas::mousePressed, this, [this](int x, int y, int, int) { SwitchBasicDataKind(x, y); });
}

// The order of the addTab calls fixes the page numbers that SwitchBasicDataKind uses: 0 the
// introduction, 1 the trees, 2 the lists. 外形框_表格 stays empty here, until onCreated puts the grid
// into it.
void BasicDataWindow::buildPages()
{
    外形框3 = new QFrame(this);
    外形框3->setFrameStyle(QFrame::Box | QFrame::Plain);
    外形框3->setGeometry(147, 8, 409, 352);
    选择夹1 = new QTabWidget(外形框3);
    选择夹1->setGeometry(2, 2, 405, 348);

    auto* intro = new QWidget;
    标签3 = new QLabel(QStringLiteral("　基础资料"), intro);
    标签3->setGeometry(7, 4, 390, 32);
    标签4 = MakeRule(intro, 7, 39, 390);
    标签5 = new QLabel(intro);
    标签5->hide();
    选择夹1->addTab(intro, QStringLiteral("软件设置"));

    auto* trees = new QWidget;
    标签14 = new QLabel(trees);
    标签14->setGeometry(7, 4, 390, 32);
    标签15 = MakeRule(trees, 7, 39, 390);
    树型框1 = new TreeBox(trees);
    树型框1->setGeometry(8, 47, 387, 264);
    Button_公司部门_帮助 = MakeButton(trees, QStringLiteral("帮助"), 8, 320);
    Button_公司部门_删除 = MakeButton(trees, QStringLiteral("删除"), 108, 320);
    Button_公司部门_修改 = MakeButton(trees, QStringLiteral("修改"), 208, 320);
    Button_公司部门_增加 = MakeButton(trees, QStringLiteral("增加"), 308, 320);
    选择夹1->addTab(trees, QStringLiteral("部门&资产类别设置"));
    // A double click has an effect only while the window serves as a picker; otherwise
    // PickBasicDataNode returns at once.
    connect(树型框1, &QTreeWidget::itemDoubleClicked, this, [this] { PickBasicDataNode(); });

    auto* lists = new QWidget;
    Label_基础提示 = new QLabel(lists);
    Label_基础提示->setGeometry(7, 4, 390, 32);
    标签17 = MakeRule(lists, 7, 39, 390);
    外形框_表格 = new QFrame(lists);
    外形框_表格->setGeometry(8, 46, 388, 269);
    Button_帮助 = MakeButton(lists, QStringLiteral("帮助"), 8, 320);
    Button_删除 = MakeButton(lists, QStringLiteral("删除"), 108, 320);
    Button_修改 = MakeButton(lists, QStringLiteral("修改"), 208, 320);
    Button_增加 = MakeButton(lists, QStringLiteral("增加"), 308, 320);
    选择夹1->addTab(lists, QStringLiteral("基础数据"));
    connect(Button_删除, &QAbstractButton::clicked, this, &BasicDataWindow::DeleteBasicDataItems);
    connect(Button_修改, &QAbstractButton::clicked, this, &BasicDataWindow::ModifyBasicDataItem);
    connect(Button_增加, &QAbstractButton::clicked, this, &BasicDataWindow::AddBasicDataItem);
}

void BasicDataWindow::onCreated()
{
    // One pixel is left free on each side for the frame's line: a frame of 135 by 352 gives a
    // canvas of 133 by 350 at (1, 1).
    分组栏目->setGeometry(1, 1, 外形框2->width() - 2, 外形框2->height() - 2);
    分组栏目->resizeCanvas(外形框2->width() - 2, 外形框2->height() - 2);
    gBasicDataPainter.BindCanvases(分组栏目, 缓冲画板);
    std::vector<ListItem> items;
    for (const BasicDataKind& kind : Kinds()) {
        ListItem item;
        item.key = kind.key;
        item.caption = kind.caption;
        items.push_back(item);
    }
    gBasicDataPainter.SetItems(items);

    m_list.setActiveConnection(&gConnection);
    // Gives the grid a valid source before a kind is chosen; the introduction page is still in
    // front at this point.
    m_list.open(ListQuery(Kinds().front()));
    m_grid = CreateEditableGrid(外形框_表格);
    gBasicDataGrid = m_grid;
    // Connected before setDataSource below, so that a refresh raised by that call already reaches
    // afterListRefresh.
    connect(m_grid, &FlexGrid::afterDataRefresh, this, &BasicDataWindow::afterListRefresh);
    // Only the tick column may be edited in place; codes and names are changed through the
    // dialogs.
    connect(m_grid, &FlexGrid::beforeEdit, this, [](int, int col, bool& cancel) {
        if (col != 0)
            cancel = true;
    });
    connect(m_grid, &FlexGrid::afterEdit, this, &BasicDataWindow::guardPresetMethod);
    m_grid->setDataSource(&m_list);

    // Must come last: chooseKind needs the painter's items to find the position, and
    // SwitchBasicDataKind uses m_list and m_grid. With 0 the introduction page stays in front.
    if (gBasicDataKind != 0)
        chooseKind(gBasicDataKind);
}

void BasicDataWindow::onFirstActivated()
{
    m_buttonPainter.Bind(按钮缓冲板);
    for (PictureButton* button : {Button_帮助, Button_删除, Button_修改, Button_增加, Button_公司部门_帮助,
                                  Button_公司部门_删除, Button_公司部门_修改, Button_公司部门_增加})
        m_buttonPainter.Paint(button);
}

void BasicDataWindow::onWillBeDestroyed()
{
    m_list.close();
    gBasicDataPainter.ClearSelection();
    // Without these resets the next opening would jump to this kind and could still answer a
    // caller that is long done. gBasicDataGrid is cleared because the grid goes away with the
    // window.
    gBasicDataKind = 0;
    gBasicDataPickCallback = nullptr;
    gBasicDataGrid = nullptr;
}

QString BasicDataWindow::currentKind() const
{
    return gBasicDataPainter.ItemCaption();
}

void BasicDataWindow::chooseKind(int kind)
{
    // The item is selected first so that its rectangle can be read. A point one pixel inside the
    // corner, (11, 41) for a corner at (10, 40), then takes the same path as a mouse click.
    gBasicDataPainter.SelectItem(kind, 1);
    const ItemRect rect = gBasicDataPainter.CurrentItemRect();
    SwitchBasicDataKind(rect.left + 1, rect.top + 1);
}

void BasicDataWindow::SwitchBasicDataKind(int x, int y)
{
    // HitTest has to run first, as it settles which item is current and ItemCaption reports that
    // one. A miss leaves the page as it was.
    gBasicDataPainter.HitTest(x, y);
    const BasicDataKind* kind = KindOf(gBasicDataPainter.ItemCaption());
    if (!kind)
        return;
    // Blocks input while list and tree are exchanged. The early return stands above this line, so
    // the pages cannot stay disabled.
    选择夹1->setEnabled(false);
    int page = 2;
    // This kind has no table, so m_list keeps the rows of the kind shown before. The add, modify
    // and delete handlers test the current kind and therefore do not act on those leftover rows.
    if (kind->caption == kDepartments) {
        标签14->setText(kind->heading);
        LoadCodeTree(树型框1, QStringLiteral("所有公司"), QString::fromUtf8(kOrgTree));
        m_treeKind = kind->caption;
        page = 1;
    } else {
        Label_基础提示->setText(kind->heading);
        m_list.open(ListQuery(*kind));
        if (kind->caption == kAssetCategories) {
            // The tree shows the goods categories, by which assets are filed;
            // the list page keeps the asset-category dictionary.
            标签14->setText(kind->heading);
            LoadCodeTree(树型框1, QStringLiteral("所有分类"), QString::fromUtf8(kGoodsCategoryTree));
            m_treeKind = kind->caption;
            page = 1;
        }
    }
    选择夹1->setCurrentIndex(page);
    // The reopened list may have other columns than the last one, so it is handed to the grid
    // again, and the widths are fitted only after that.
    m_grid->setDataSource(&m_list);
    m_grid->AutoSize(0, 2);
    选择夹1->setEnabled(true);
}

void BasicDataWindow::afterListRefresh()
{
    if (m_grid->Cols() > 0)
        m_grid->setColDataType(0, FlexGrid::DataTypeBoolean);
    // The operation methods are the only list with four columns; the header text is tested too.
    // The types are set after each refresh because the columns change with the kind.
    if (m_grid->Cols() > 3 && m_grid->TextMatrix(0, 2) == QStringLiteral("入库"))
        m_grid->setColDataType(2, FlexGrid::DataTypeBoolean);
    // Row 0 is the header, so no data row counts as chosen and ModifyBasicDataItem does nothing
    // until the user picks one.
    m_grid->setRow(0);
}

void BasicDataWindow::guardPresetMethod(int row, int col)
{
    // The signal comes for all kinds, so everything except a fresh tick in the list of operation
    // methods is dropped here. Taking a tick away passes without a question to the database.
    if (currentKind() != kOperationMethods || col != 0 || row < 1 || !IsTicked(*m_grid, row))
        return;
    if (IsPresetOperationMethod(gConnection, m_grid->TextMatrix(row, 1))) {
        MessageBoxService::show(QStringLiteral("该项为系统预置方案,不允许删除!"), MessageBoxService::Information);
        m_grid->setTextMatrix(row, 0, QStringLiteral("0"));
    }
}

void BasicDataWindow::AddBasicDataItem()
{
    const BasicDataKind* kind = KindOf(currentKind());
    if (!kind || !kind->makeAdd)
        return;
    if (!RequireRight(kind->right))
        return;
    // A named local, so that it lives until loadModal has returned; a temporary would end before
    // the dialog opens.
    const OpeningRightScope opening(kind->right);
    WindowLoader::loadModal(kind->makeAdd(), this);
}

void BasicDataWindow::ModifyBasicDataItem()
{
    const BasicDataKind* kind = KindOf(currentKind());
    // A row below 1 means the header or no row. The kind without an edit dialog also leaves here,
    // before its null editedCode could be used.
    if (!kind || !kind->makeEdit || m_grid->Row() < 1)
        return;
    if (!RequireRight(kind->right))
        return;
    // The factory takes no argument, so the dialog gets this code through the kind's global, which
    // must be set before makeEdit runs.
    const QString code = m_grid->TextMatrix(m_grid->Row(), 1);
    if (kind->table == kOperationMethods && IsPresetOperationMethod(gConnection, code)) {
        MessageBoxService::show(QStringLiteral("该项为系统预置方案,不允许修改!"), MessageBoxService::Information);
        return;
    }
    *kind->editedCode = code;
    const OpeningRightScope opening(kind->right);
    WindowLoader::loadModal(kind->makeEdit(), this);
}

void BasicDataWindow::DeleteBasicDataItems()
{
    const BasicDataKind* kind = KindOf(currentKind());
    if (!kind || kind->table.isEmpty())
        return;
    if (!RequireRight(kind->right))
        return;
    if (!MessageBoxService::ask(QStringLiteral("确定要删除已经选中的数据吗？")))
        return;
    const int nameCol = kind->table == kOperationMethods ? 3 : 2;
    std::vector<LookupRow> ticked;
    for (int row = m_grid->Rows() - 1; row >= 1; --row) {
        if (IsTicked(*m_grid, row))
            ticked.push_back({m_grid->TextMatrix(row, 1), m_grid->TextMatrix(row, nameCol)});
    }
    // The user and the right go along because the right may have been lost since RequireRight; the
    // outcome is then Refused and carries its own message.
    const LookupDeletion outcome =
        DeleteLookupRows(gConnection, kind->table, ticked, ActingUser{gCurrentUser.用户.编号, kind->right});
    if (!outcome.result.ok()) {
        // A user who may no longer act is told why.
        MessageBoxService::show(outcome.result.status == WriteResult::Refused ? outcome.result.message
                                                                              : QStringLiteral("删除数据出错！"),
                                MessageBoxService::Information);
        m_grid->DataRefresh();
        return;
    }
    // Runs from the bottom up because RemoveItem moves the later rows up: after removing row 2 the
    // old row 3 is row 2, and a rising loop would skip it. Rows that are still in use stay in the
    // grid.
    for (int row = m_grid->Rows() - 1; row >= 1; --row) {
        if (outcome.deleted.contains(m_grid->TextMatrix(row, 1)))
            m_grid->RemoveItem(row);
    }
    if (!outcome.refused.isEmpty())
        MessageBoxService::show(QStringLiteral("以下数据仍被使用,未删除：\r\n") + outcome.refused.join(QStringLiteral("\r\n")),
                                MessageBoxService::Information);
}

// gBasicDataKind tells what the window was opened for, m_treeKind what the tree shows now. Both
// must mean departments, since the user may have switched to the goods categories, whose codes
// would be wrong for the caller.
void BasicDataWindow::PickBasicDataNode()
{
    // Only the company and department tree hands anything back.
    if (!gBasicDataPickCallback || gBasicDataKind != 4 || m_treeKind != kDepartments)
        return;
    QTreeWidgetItem* item = 树型框1->currentItem();
    if (!item)
        return;
    // The top node is only the heading 所有公司 and has no code a caller could use.
    if (树型框1->position(item) == 0) {
        MessageBoxService::show(QStringLiteral("请选择公司或部门！"), MessageBoxService::Information);
        return;
    }
    QStringList codes;
    // For node 3 with children 7 and 9, mode 1 hands back "3|7|9" and any other mode "3". The text
    // passed along is that of the chosen node alone.
    if (gBasicDataPickMode == 1)
        CollectCodes(item, codes);
    else
        codes << QString::number(TreeBox::value(item));
    // Calls a copy, so that the function stays alive even if it sets or clears the global while it
    // runs.
    const BasicDataPickCallback callback = gBasicDataPickCallback;
    callback(codes.join(u'|'), item->text(0));
    close();
}

void OpenBasicDataWindow()
{
    WindowLoader::loadModeless(BasicDataWindow::kWindowName, [] { return new BasicDataWindow; });
}
