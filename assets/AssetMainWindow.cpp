/*
 * Builds the main window of the fixed-asset mode and routes its clicks to commands. The
 * constructor creates menu bar, toolbars, client area and panes in that order, then publishes the
 * asset list through gAssetListGrid, which is cleared again when the window goes. Menu items carry
 * their command directly, while a toolbar click goes from button index to caption to command
 * table. The exit button and a window close share one question, and a yes ends the whole program.
 * Handlers for the panes come from an attacher that has to be set before the window is created.
 */
#include "assets/AssetMainWindow.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <iterator>

#include "core/GridOptions.h"
#include "core/ProgramEnd.h"
#include "core/StyledGrid.h"
#include "core/WindowRegistry.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"

int gSuppressTreeToggle = 0;

namespace {

const QString kSeparator = QStringLiteral(" > ");
const QString kExitQuestion = QStringLiteral("即将退出固定资产管理系统,是否允许该操作继续执行?");

// Toolbar buttons left to right; "|" is a separator.
const char* const kAssetToolbar[] = {"|", "帮助", "|", "增加", "复制", "清理", "删除", "拆分", "修改", "|", "维修",
                                     "调拨", "借出", "归还", "|", "折旧", "查找", "打印", "|", "退出"};
const char* const kWarehouseToolbar[] = {"|", "物品入库", "物品出库", "物品申领", "物品装拆", "物品调拨", "|",
                                         "查看库存", "仓库盘点", "物品导购", "|", "物品信息", "单据查询", "单据汇总"};

// The order matters: buildPanes picks pages by index, 0 for 维修管理, 1 for 配件管理 and 6 for 图片信息.
const char* const kDetailPages[] = {"维修管理", "配件管理", "文档管理", "借出还入",
                                    "验收管理", "转移管理", "图片信息", "自定义信息"};

// The panes sit below the two toolbars; template tops count from the
// window's client area, toolbars included.
constexpr int kToolbarBand = 112;

// A function-local static is built on first use, so an attacher can be stored before any window
// exists.
AssetMainWindow::PanesAttacher& panesAttacher()
{
    static AssetMainWindow::PanesAttacher attacher;
    return attacher;
}

// An empty caption, or one without a command in the list, does nothing.
void dispatchByCaption(const std::vector<NavigationCommand>& commands, const QString& caption)
{
    if (caption.isEmpty())
        return;
    if (const NavigationCommand* command = FindNavigationCommand(commands, caption))
        RunNavigationCommand(*command);
}

// The count is passed along because the array arrives as a bare pointer. Separators take an index
// too, so in 工具条1 "帮助" is button 1 and "增加" button 3.
ToolBar* makeToolbar(QWidget* parent, const QString& name, const char* const* captions, size_t count)
{
    auto* toolbar = new ToolBar(parent);
    toolbar->setObjectName(name);
    toolbar->setWindowTitle(name);
    for (size_t i = 0; i < count; ++i) {
        const QString caption = QString::fromUtf8(captions[i]);
        if (caption == QStringLiteral("|"))
            toolbar->addSeparatorButton();
        else
            toolbar->addButton(caption);
    }
    return toolbar;
}

// Hides the date box when the focus leaves it for anything but its own
// calendar popup.
class DateBoxFocus : public QObject {
public:
    // The box becomes the parent, so the filter is deleted with it and nobody has to keep the
    // pointer.
    explicit DateBoxFocus(QDateEdit* box) : QObject(box), m_box(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::FocusOut
            && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            m_box->hide();
        // The event is passed on rather than swallowed, so the box still does its own focus
        // handling.
        return QObject::eventFilter(watched, event);
    }

private:
    QDateEdit* m_box;
};

} // namespace

AssetMainWindow::AssetMainWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("固定资产管理系统"));
    resize(1024, 700);
    move(50, 50);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenuBar();
    layout->setMenuBar(菜单栏);
    buildToolbars();
    layout->addWidget(工具条1);
    layout->addWidget(工具条2);
    // buildPanes parents the panes to this widget, so it has to exist first; stretch 1 gives it
    // the height the bars leave over.
    客户区 = new QWidget(this);
    layout->addWidget(客户区, 1);
    buildPanes();
    状态条1 = new StatusBar(this);
    状态条1->setObjectName(QStringLiteral("状态条1"));
    layout->addWidget(状态条1);
    gAssetListGrid = 资产列表;
}

AssetMainWindow::~AssetMainWindow()
{
    // The pointer is cleared only while it still names this window's grid, so the list of another
    // window is left alone. After onWillBeDestroyed has cleared it, this test simply fails.
    if (gAssetListGrid == 资产列表)
        gAssetListGrid = nullptr;
}

void AssetMainWindow::buildMenuBar()
{
    菜单栏 = new QMenuBar(this);
    // Top-level menus appear in the order in which the command list first mentions them.
    for (const NavigationCommand& command : AssetMenuCommands()) {
        const QStringList path = command.place.split(kSeparator);
        QMenu* parentMenu = menu(path.front());
        if (!parentMenu)
            parentMenu = 菜单栏->addMenu(path.front());
        // Walks the middle parts of the path, reusing a submenu that already exists. "A > B" skips
        // the loop; "A > B > C" runs it once for B, and C becomes the item below.
        for (qsizetype i = 1; i + 1 < path.size(); ++i) {
            QMenu* sub = nullptr;
            for (QAction* action : parentMenu->actions())
                if (action->menu() && action->text() == path.at(i))
                    sub = action->menu();
            parentMenu = sub ? sub : parentMenu->addMenu(path.at(i));
        }
        QAction* item = parentMenu->addAction(path.back());
        // The lambda holds a reference into the command list, so the list must outlive the menu
        // items.
        connect(item, &QAction::triggered, this, [&command] { RunNavigationCommand(command); });
        m_menuItems.emplace_back(command.place, item);
    }
    // Hiding the menu's action takes the title off the bar, but its items stay reachable through
    // menu() and menuItem().
    if (QMenu* hidden = menu(kHiddenFlowMenu))
        hidden->menuAction()->setVisible(false);
}

void AssetMainWindow::buildToolbars()
{
    工具条1 = makeToolbar(this, QStringLiteral("工具条1"), kAssetToolbar, std::size(kAssetToolbar));
    工具条2 = makeToolbar(this, QStringLiteral("工具条2"), kWarehouseToolbar, std::size(kWarehouseToolbar));
    connect(工具条1, &ToolBar::buttonClicked, this, &AssetMainWindow::DispatchAssetToolbar);
    connect(工具条2, &ToolBar::buttonClicked, this, &AssetMainWindow::DispatchWarehouseFunction);
}

void AssetMainWindow::buildPanes()
{
    选择夹1 = new QTabWidget(客户区);
    // Template tops lose the toolbar band because 客户区 starts below it: 114 - 112 puts the pane at
    // 2.
    选择夹1->setGeometry(2, 114 - kToolbarBand, 216, 512);
    auto* treePage = new QWidget;
    选择夹1->addTab(treePage, QStringLiteral("树形分类"));
    选择夹1->addTab(new QWidget, QStringLiteral("梯形分类"));
    树型框1 = new TreeBox(treePage);
    // The tree fills its page through every resize of the pane.
    auto* treeLayout = new QVBoxLayout(treePage);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(树型框1);
    // Expanding and collapsing ask the same one-shot flag, so whichever comes first uses it up.
    connect(树型框1, &TreeBox::aboutToExpand, this, [](QTreeWidgetItem*, bool& allow) { allow = SuppressTreeToggle(); });
    connect(树型框1, &TreeBox::aboutToCollapse, this,
            [](QTreeWidgetItem*, bool& allow) { allow = SuppressTreeToggle(); });

    auto* listPlace = new QWidget(客户区);
    listPlace->setGeometry(221, 114 - kToolbarBand, 592, 306);
    资产列表 = CreateStyledGrid(listPlace, listPlace, 1);
    ApplyAssetListOptions(*资产列表);
    // Every refill of the list (the asset register's query) gets the saved column choice.
    connect(资产列表, &FlexGrid::afterDataRefresh, this, [this] { ApplyVisibleColumnsSetting(*资产列表); });

    资产信息夹 = new QTabWidget(客户区);
    资产信息夹->setGeometry(221, 424 - kToolbarBand, 592, 192);
    for (const char* title : kDetailPages) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromUtf8(title));
        资产信息夹->addTab(page, QString::fromUtf8(title));
    }
    超级按钮1 = new QPushButton(QStringLiteral("增加"), 资产信息夹->widget(0));
    超级按钮1->setGeometry(4, 4, 64, 24);
    connect(超级按钮1, &QPushButton::clicked, this, [] { OpenAssetRepair(); });
    auto* accessoryPage = 资产信息夹->widget(1);
    配件表格 = new FlexGrid(accessoryPage);
    auto* accessoryLayout = new QVBoxLayout(accessoryPage);
    accessoryLayout->setContentsMargins(2, 2, 2, 2);
    accessoryLayout->addWidget(配件表格);
    超级按钮23 = new QPushButton(QStringLiteral("删除"), 资产信息夹->widget(6));
    超级按钮23->setGeometry(4, 4, 64, 24);  // no action of its own

    // Created after 资产信息夹 and therefore stacked above it: its top, 512 - 112 = 400, lies within
    // that pane's 312 to 504.
    日期框1 = new DateBox(客户区);
    日期框1->setGeometry(456, 512 - kToolbarBand, 80, 20);
    日期框1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Must come before the connect below, since Qt returns no calendar widget while the popup is
    // switched off.
    日期框1->setCalendarPopup(true);
    日期框1->hide();
    connect(日期框1->calendarWidget(), &QCalendarWidget::clicked, this,
            [this](QDate date) { CommitAccessoryDate(date); });
    new DateBoxFocus(日期框1);

    外形框2 = new QFrame(客户区);
    外形框2->setGeometry(824, 114 - kToolbarBand, 193, 502);
    外形框2->hide();
}

// Compares the full title, blanks included. buildMenuBar relies on nullptr to know that a menu has
// yet to be added.
QMenu* AssetMainWindow::menu(const QString& title) const
{
    for (QAction* action : 菜单栏->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// Searches the places recorded by buildMenuBar; if a place occurs twice, the first item wins.
QAction* AssetMainWindow::menuItem(const QString& place) const
{
    for (const auto& [itemPlace, action] : m_menuItems)
        if (itemPlace == place)
            return action;
    return nullptr;
}

QToolButton* AssetMainWindow::toolbarButton(ToolBar* toolbar, const QString& caption)
{
    for (int i = 0; i < toolbar->buttonCount(); ++i)
        if (toolbar->button(i) && toolbar->buttonCaption(i) == caption)
            return toolbar->button(i);
    return nullptr;
}

// "退出" is handled before the command table is consulted because it has to ask first; the answer's
// return value is not needed here.
void AssetMainWindow::DispatchAssetToolbar(int buttonIndex)
{
    const QString caption = 工具条1->buttonCaption(buttonIndex);
    if (caption == QStringLiteral("退出"))
        ConfirmAssetExit();
    else
        dispatchByCaption(AssetToolbarCommands(), caption);
}

void AssetMainWindow::DispatchWarehouseFunction(int buttonIndex)
{
    dispatchByCaption(AssetWarehouseToolbarCommands(), 工具条2->buttonCaption(buttonIndex));
}

// Yes ends the program from in here. The result is false for either answer, so mayClose always
// refuses the close itself.
bool AssetMainWindow::ConfirmAssetExit()
{
    if (MessageBoxService::show(kExitQuestion, MessageBoxService::Question) == MessageBoxService::Yes)
        EndProgram(0);
    return false;
}

// Returns the "allow" value: true while the flag is 0. A nonzero flag is reset and gives false
// once, so the next toggle goes through again.
bool AssetMainWindow::SuppressTreeToggle()
{
    if (!gSuppressTreeToggle)
        return true;
    gSuppressTreeToggle = 0;
    return false;
}

void AssetMainWindow::CommitAccessoryDate(const QDate& date)
{
    const int row = 配件表格->Row();
    const int col = 配件表格->Col();
    const QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
    // Row 0 is the caption row: a date box without a current data row writes nothing.
    if (row >= 1 && text != 配件表格->TextMatrix(row, col)) {
        配件表格->setTextMatrix(row, col, text);
        // A loaded row becomes a changed one (3); a new row (1) must stay
        // new, or the save would update a row that is not there yet.
        if (配件表格->RowData(row).toInt() == 0)
            配件表格->setRowData(row, 3);
    }
    // The box is hidden and the column width set even when no text was written.
    日期框1->hide();
    配件表格->setColWidth(col, 1080);
}

// Replaces the previous attacher; a window that is already created is not attached afterwards.
void AssetMainWindow::setPanesAttacher(PanesAttacher attacher)
{
    panesAttacher() = std::move(attacher);
}

void AssetMainWindow::onCreated()
{
    // Calling an empty std::function throws, so a window without an attacher skips the call.
    if (panesAttacher())
        panesAttacher()(*this);
}

void AssetMainWindow::onFirstActivated()
{
    // Opened by its registered name, so this class needs no header of that window.
    OpenWindow(QStringLiteral("StartDeskTimer"));
}

bool AssetMainWindow::mayClose()
{
    return ConfirmAssetExit();
}

void AssetMainWindow::onWillBeDestroyed()
{
    if (gAssetListGrid == 资产列表)
        gAssetListGrid = nullptr;
}

void OpenAssetMainWindow()
{
    // The loader gets a factory instead of a finished window, so nothing is built until it calls
    // the lambda.
    WindowLoader::loadModeless(AssetMainWindow::kWindowName, [] { return new AssetMainWindow; });
}

void RegisterAssetMainWindow()
{
    // Both openers have to be registered before other code can reach them by name.
    RegisterWindow(AssetMainWindow::kWindowName, OpenAssetMainWindow);
    RegisterWindow(kOpenAssetRepair, OpenAssetRepair);
}
