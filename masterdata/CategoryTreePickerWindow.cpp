/*
 * Shows a category or company tree in a small frameless window and hands the chosen codes and
 * names to a callback as text. Three globals drive it and must be set before it opens: the mode
 * selects the query and images, the single flag decides between one node and tick boxes, and the
 * callback is looked up at the moment of choice. Loading the tree and adding the tick boxes happen
 * in onCreated; after that either the confirm button or a double click answers and closes.
 * Destroying the window resets the globals.
 */
#include "masterdata/CategoryTreePickerWindow.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeWidgetItem>
#include <QWindow>

#include <functional>

#include "core/ListFilling.h"
#include "masterdata/MasterDataGlobals.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"

namespace {

const char* const kGoodsCategories = "SELECT 编号, 上级, 名称 FROM 商品信息 WHERE 级别 = 0 ORDER BY ID";
// Companies get the constant parent '0', so both tables yield the same three columns and fit one
// UNION. The ORDER BY sorts the combined rows.
const char* const kOrgUnits =
    "SELECT 编号, 名称, '0' AS 上级 FROM 公司信息 UNION ALL SELECT 编号, 名称, 上级 FROM 部门信息 ORDER BY 上级";

struct PickerTree {
    QString caption;
    const char* statement;
    qint64 unplacedValue;
    int rootImage;
    int firstLevelImage;
    int deeperImage;
};

// The mode is a one-based index, so the array order must follow the mode constants: mode 2 returns
// trees[1], the companies and departments. A mode out of range gives null, and the window then
// opens without loading a tree.
const PickerTree* TreeOfMode(int mode)
{
    static const PickerTree trees[] = {
        {QStringLiteral("资产类别"), kGoodsCategories, 10000, 1, 3, 7},
        {QStringLiteral("公司部门"), kOrgUnits, 30000, 19, 9, 10},
        {QStringLiteral("物品类别"), kGoodsCategories, 10000, 1, 3, 7},
    };
    return mode >= CATEGORY_PICK_ASSET && mode <= CATEGORY_PICK_GOODS ? &trees[mode - 1] : nullptr;
}

PictureButton* MakeButton(QWidget* parent, const QString& caption, int x)
{
    auto* button = new PictureButton(parent);
    button->setTag(caption);
    button->setGeometry(x, 224, 88, 26);
    return button;
}

} // namespace

CategoryTreePickerWindow::CategoryTreePickerWindow(QWidget* parent) : Window(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(230, 262);
    外形框4 = new QFrame(this);
    外形框4->setFrameStyle(QFrame::Box | QFrame::Plain);
    外形框4->setGeometry(0, 0, 230, 262);
    标签8 = new QLabel(QStringLiteral("物品分类"), this);
    标签8->setGeometry(1, 0, 228, 22);
    标签8->setAlignment(Qt::AlignCenter);
    树型框1 = new TreeBox(this);
    树型框1->setGeometry(8, 32, 214, 182);
    Button_关闭 = MakeButton(this, QStringLiteral("关闭"), 20);
    Button_确认 = MakeButton(this, QStringLiteral("确认"), 116);
    画板 = new Canvas(this);
    画板->setGeometry(0, 0, 16, 16);
    画板->hide();
    标签8->installEventFilter(this);
    外形框4->installEventFilter(this);
    connect(Button_关闭, &QAbstractButton::clicked, this, &QWidget::close);
    connect(Button_确认, &QAbstractButton::clicked, this, &CategoryTreePickerWindow::ReturnCategoryPick);
    // A double click answers with the current node even when tick boxes are shown; the ticks are
    // not read on this path.
    connect(树型框1, &QTreeWidget::itemDoubleClicked, this, [this] { PickCategoryNode(); });
    connect(树型框1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { cascadeCheck(item); });
}

void CategoryTreePickerWindow::onCreated()
{
    m_painter.Bind(画板);
    m_painter.Paint(Button_关闭);
    m_painter.Paint(Button_确认);
    if (const PickerTree* tree = TreeOfMode(gCategoryPickMode)) {
        标签8->setText(tree->caption);
        FillTreeFromQuery(tree->caption, 树型框1, QString::fromUtf8(tree->statement), tree->unplacedValue,
                          tree->rootImage, tree->firstLevelImage, tree->deeperImage);
    }
    // Anything other than exactly 1 means tick boxes, including the 0 that onWillBeDestroyed
    // leaves behind.
    m_ticked = gCategoryPickSingle != 1;
    if (m_ticked) {
        // Giving a node a check state is what makes its box appear, and it also fires itemChanged.
        // The flag makes cascadeCheck return at once during this setup.
        m_cascading = true;
        for (int i = 0, n = 树型框1->nodeCount(); i < n; ++i) {
            QTreeWidgetItem* item = 树型框1->node(i);
            item->setCheckState(0, Qt::Unchecked);
        }
        m_cascading = false;
    }
    树型框1->expandNode(0);
}

// The globals outlive the window, so they are cleared here; otherwise the next opening could
// answer to the previous caller's routine.
void CategoryTreePickerWindow::onWillBeDestroyed()
{
    gCategoryPickCallback = nullptr;
    gCategoryPickMode = 0;
    gCategoryPickSingle = 0;
}

// With no title bar, a left press on the caption or frame starts a system move and is swallowed.
// windowHandle() is null until the native window exists, hence the check.
bool CategoryTreePickerWindow::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == 标签8 || watched == 外形框4) && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        return true;
    }
    return Window::eventFilter(watched, event);
}

// Passes a changed tick down to all descendants, never up: ticking a parent with two children
// ticks both, and unticking one child afterwards leaves the parent ticked. m_lastStates holds the
// last known state per node, with unticked assumed for nodes not yet recorded.
void CategoryTreePickerWindow::cascadeCheck(QTreeWidgetItem* item)
{
    // Only a change of a tick box counts (the tree also reports new texts and pictures).
    if (m_cascading || !m_ticked || item->checkState(0) == m_lastStates.value(item, Qt::Unchecked))
        return;
    m_cascading = true;
    const Qt::CheckState state = item->checkState(0);
    m_lastStates.insert(item, state);
    // A std::function captured by reference lets the lambda call itself for deeper levels.
    const std::function<void(QTreeWidgetItem*)> apply = [&](QTreeWidgetItem* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            node->child(i)->setCheckState(0, state);
            // Without this record, unticking a child that the cascade had ticked would look
            // unchanged against the default and be ignored.
            m_lastStates.insert(node->child(i), state);
            apply(node->child(i));
        }
    };
    apply(item);
    m_cascading = false;
}

// With no callback set, the choice is dropped silently.
void CategoryTreePickerWindow::call(const QString& codes, const QString& names)
{
    if (const CategoryPickCallback callback = gCategoryPickCallback)
        callback(codes, names);
}

void CategoryTreePickerWindow::ReturnCategoryPick()
{
    if (m_ticked) {
        QStringList codes;
        QStringList names;
        // Node 0 is skipped because it stands for the whole tree; ticking it still counts, since
        // the cascade ticks its descendants.
        for (int i = 1, n = 树型框1->nodeCount(); i < n; ++i) {
            const QTreeWidgetItem* item = 树型框1->node(i);
            if (item->checkState(0) == Qt::Checked) {
                // Codes are quoted and names are not: nodes 12 and 15 give '12','15' beside a
                // plain comma-separated name list. With nothing ticked the callback still runs,
                // with two empty strings.
                codes << QStringLiteral("'%1'").arg(TreeBox::value(item));
                names << item->text(0);
            }
        }
        call(codes.join(u','), names.join(u','));
    } else {
        const QTreeWidgetItem* item = 树型框1->currentItem();
        call(item ? QString::number(TreeBox::value(item)) : QStringLiteral("0"), item ? item->text(0) : QString());
    }
    close();
}

// Without a callback the window stays open, unlike ReturnCategoryPick, which closes regardless.
// Node 0, or no current node, is reported as code "0" with a fixed caption, whereas the confirm
// button passes node 0's own value and text.
void CategoryTreePickerWindow::PickCategoryNode()
{
    if (!gCategoryPickCallback)
        return;
    const QTreeWidgetItem* item = 树型框1->currentItem();
    if (item && 树型框1->position(item) > 0)
        call(QString::number(TreeBox::value(item)), item->text(0));
    else
        call(QStringLiteral("0"), QStringLiteral("[系统大类]"));
    close();
}

void OpenCategoryTreePicker()
{
    WindowLoader::loadModal(new CategoryTreePickerWindow);
}
