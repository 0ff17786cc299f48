/*
 * Lists stock documents in a grid and starts the work that can be done on them: opening,
 * reversing, deleting, summing up their goods and turning them into a new issue. One class serves
 * two lists, told apart by m_own, which decides the buttons, tree nodes, menu items and
 * conditions. The dialog's choices, a tree click or a typed number each yield a statement that
 * goes through show(); the grid's refresh signal then leads to FormatDocumentList. Dialogs and
 * follow-up windows get their input through globals, which must be set before those windows open.
 */
#include "movements/DocumentListWindow.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "core/Globals.h"
#include "core/GridReport.h"
#include "core/NavigationCommand.h"
#include "core/RightCheck.h"
#include "core/StyledGrid.h"
#include "core/WindowRegistry.h"
#include "movements/DocumentQueryDialog.h"
#include "movements/DocumentReversal.h"
#include "movements/GoodsSummaryWindow.h"
#include "movements/QueryWindowParts.h"
#include "movements/StocktakingWindow.h"
#include "movements/TransferWindow.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"
#include "stock/DocumentLineGrid.h"
#include "stock/DocumentTypes.h"
#include "stock/EntryState.h"
#include "stock/ReviewWindowRegistration.h"

namespace {

constexpr quint32 kReversedColor = 255;  // red

// The group nodes of the tree with the groups they list.
const std::pair<const char*, int> kStateGroups[] = {{"申领单据", DOC_GROUP_PICKUPS},
                                                     {"入库单据", DOC_GROUP_RECEIPTS},
                                                     {"出库单据", DOC_GROUP_ISSUES},
                                                     {"装拆单据", DOC_GROUP_ASSEMBLY},
                                                     {"调拨单据", DOC_GROUP_TRANSFERS}};
// These groups get no state nodes below them; a click on the group itself lists its handled
// documents.
const std::pair<const char*, int> kPlainGroups[] = {{"盘点单据", DOC_GROUP_STOCKTAKING}, {"报损单据", DOC_GROUP_DAMAGE}};

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

DocumentListWindow::DocumentListWindow(bool ownDocuments, QWidget* parent) : Window(parent), m_own(ownDocuments)
{
    resize(960, 620);
    工具条1 = new ToolBar(this);
    // The caption is what a click passes to ToolbarClicked, so a button renamed here needs the
    // same new text in its branch there.
    const char* const queryButtons[] = {"仓库盘点", "物品调拨", "查看明细", "查找单据", "打印列表", "单据反冲", "删除单据", "退出"};
    const char* const ownButtons[] = {"仓库盘点", "物品调拨", "查看明细", "查找单据", "打印列表", "设置列数", "退出"};
    if (m_own) {
        for (const char* caption : ownButtons)
            工具条1->addButton(text(caption));
    } else {
        for (const char* caption : queryButtons)
            工具条1->addButton(text(caption));
    }
    标签21 = new QLabel(QStringLiteral("搜索"), this);
    Edit_搜索 = new QLineEdit(this);
    Edit_搜索->setFixedWidth(160);
    树型框1 = new TreeBox(this);
    树型框1->setHeaderHidden(true);
    树型框1->setFixedWidth(180);
    QTreeWidgetItem* root = 树型框1->addNode(nullptr, QStringLiteral("所有分类"), 0, 0);
    for (const auto& [caption, group] : kStateGroups) {
        // The state nodes carry the same group value as their parent. Which state is meant can be
        // told from the caption alone, as FilterDocumentTree does.
        QTreeWidgetItem* node = 树型框1->addNode(root, text(caption), 0, group);
        树型框1->addNode(node, QStringLiteral("已处理"), 0, group);
        树型框1->addNode(node, QStringLiteral("被拒绝"), 0, group);
        // Documents still waiting are offered in the user's own list only.
        if (m_own)
            树型框1->addNode(node, QStringLiteral("未处理"), 0, group);
    }
    for (const auto& [caption, group] : kPlainGroups)
        树型框1->addNode(root, text(caption), 0, group);
    树型框1->expandNode(0);
    外形框1 = new QFrame(this);
    状态条1 = new StatusBar(this);
    状态条1->setParts({300, 300});

    m_menu = new QMenu(this);
    connect(m_menu->addAction(QStringLiteral("选中汇总")), &QAction::triggered, this, [this] { SummarizeDocumentGoods(false); });
    connect(m_menu->addAction(QStringLiteral("全部汇总")), &QAction::triggered, this, [this] { SummarizeDocumentGoods(true); });
    QMenu* issue = m_menu->addMenu(QStringLiteral("转出库单"));
    // A document type gets an entry here by having a prefill caption. The type number is copied
    // into the handler because the loop variable is gone when the item is clicked.
    for (const DocumentType& type : DocumentTypes())
        if (!type.prefill.caption.isEmpty())
            connect(issue->addAction(type.prefill.caption), &QAction::triggered, this,
                    [this, docType = type.type] { PrefillIssue(docType); });
    if (!m_own) {
        m_menu->addSeparator();
        // The menu goes through ToolbarClicked as well, so button and menu item share one branch.
        connect(m_menu->addAction(QStringLiteral("单据反冲")), &QAction::triggered, this,
                [this] { ToolbarClicked(QStringLiteral("单据反冲")); });
        connect(m_menu->addAction(QStringLiteral("删除单据")), &QAction::triggered, this,
                [this] { ToolbarClicked(QStringLiteral("删除单据")); });
    }

    auto* top = new QHBoxLayout;
    top->addWidget(工具条1, 1);
    top->addWidget(标签21);
    top->addWidget(Edit_搜索);
    auto* body = new QHBoxLayout;
    body->setSpacing(2);
    body->addWidget(树型框1);
    body->addWidget(外形框1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    layout->addWidget(状态条1);

    connect(树型框1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { FilterDocumentTree(item); });
    connect(Edit_搜索, &QLineEdit::textChanged, this, &DocumentListWindow::SearchDocumentNumber);
    connect(工具条1, &ToolBar::buttonClicked, this, [this](int index) { ToolbarClicked(工具条1->buttonCaption(index)); });
}

void DocumentListWindow::onCreated()
{
    m_records.setActiveConnection(&gConnection);
    m_grid = CreateStyledGrid(外形框1, 外形框1, 0);
    // List box selection allows several separate rows, which chosenNumbers later reads in the
    // order they were selected.
    m_grid->setSelectionMode(FlexGrid::SelectionListBox);
    m_grid->setAutoResize(false);
    m_grid->setExtendLastCol(true);
    m_grid->setEditable(FlexGrid::EditNone);
    // Connected before the Refresh at the end, so the first list is formatted too.
    connect(m_grid, &FlexGrid::afterDataRefresh, this, &DocumentListWindow::FormatDocumentList);
    connect(m_grid, &FlexGrid::dblClick, this, [this] {
        // A double click on the caption band sorts; only rows open documents.
        if (m_grid->lastMousePos().y() > 25)
            OpenDocumentFromList();
    });
    connect(m_grid, &FlexGrid::beforeMouseDown, this, [this](int button, int, int, int, bool&) {
        if (button == 2)
            m_menu->popup(QCursor::pos());
    });
    Refresh();
}

void DocumentListWindow::onWillBeDestroyed()
{
    m_records.close();
}

DocumentStatement DocumentListWindow::conditions() const
{
    const QString user = gCurrentUser.用户.编号;
    if (m_own)
        return BuildMyDocumentsConditions(gMyDocumentsConditions, user);
    // Right 37 is checked anew each time the conditions are built, and the answer becomes part of
    // them.
    return BuildDocumentQueryConditions(gDocumentQueryConditions, user, CheckRight(gCurrentUser.用户, QStringLiteral("37")));
}

void DocumentListWindow::show(const DocumentStatement& statement)
{
    // The statement is remembered only once its rows are shown, so m_statement and the grid always
    // change together.
    if (ShowStatement(m_records, m_grid, statement)) {
        m_statement = statement;
        return;
    }
    // A list that cannot be read shows nothing rather than rows of another statement.
    m_statement = {};
    // Cutting back to the fixed rows keeps the captions and drops the document rows.
    if (m_grid)
        m_grid->setRows(m_grid->FixedRows());
}

void DocumentListWindow::Refresh()
{
    // Each list has its own set of conditions, so a query in one does not change the other.
    const DocumentQueryConditions& chosen = m_own ? gMyDocumentsConditions : gDocumentQueryConditions;
    const DocumentStatement statement = DocumentGroupStatement(chosen.group) + conditions();
    // An empty statement stands for a choice without a group; the rows on screen then stay.
    if (!statement.isEmpty())
        show(statement);
}

void DocumentListWindow::FilterDocumentTree(QTreeWidgetItem* item)
{
    if (!item || !item->parent())
        return;  // the root lists nothing
    const QString caption = item->text(0);
    const QString parentCaption = item->parent()->text(0);
    // The click is judged by its place in the tree. "已处理" below "入库单据" matches through its parent,
    // "盘点单据" matches by its own caption, and "入库单据" itself matches neither and lists nothing.
    const bool underGroup = std::any_of(std::begin(kStateGroups), std::end(kStateGroups),
                                        [&](const auto& g) { return parentCaption == text(g.first); });
    const bool plainGroup = std::any_of(std::begin(kPlainGroups), std::end(kPlainGroups),
                                        [&](const auto& g) { return caption == text(g.first); });
    DocumentListState state = DocumentListState::Handled;
    if (underGroup) {
        if (caption == QStringLiteral("被拒绝"))
            state = DocumentListState::Rejected;
        else if (m_own && caption == QStringLiteral("未处理"))
            state = DocumentListState::Pending;
        else if (caption != QStringLiteral("已处理"))
            return;
    } else if (!plainGroup) {
        return;  // a group node itself
    }
    // The dialog's other conditions stay in force for a tree click. The clicked group is not
    // written back to them, so a later Refresh returns to the group chosen in the dialog.
    show(DocumentGroupStatement(static_cast<int>(TreeBox::value(item)), state) + conditions());
}

void DocumentListWindow::SearchDocumentNumber(const QString& typed)
{
    const QString user = gCurrentUser.用户.编号;
    // The search stands alone and does not add conditions(), so the choices made in the dialog do
    // not narrow it. Without a result the list stays as it is.
    const std::optional<DocumentStatement> search = m_own ? MyDocumentNumberSearch(gConnection.dialect(), typed, user)
                                                          : DocumentNumberSearch(gConnection.dialect(), typed, user);
    if (search)
        show(*search);
}

// Runs after each refresh of the grid's data, since the columns can differ from one statement to
// the next. Columns are mostly found by caption for that reason.
void DocumentListWindow::FormatDocumentList()
{
    FlexGrid& g = *m_grid;
    int amountCol = -1;
    for (int col = 0; col < g.Cols(); ++col) {
        const QString caption = g.TextMatrix(0, col);
        // Hidden columns can still be read: MarkReversedRows takes the state from one of them.
        g.setColHidden(col, caption == QStringLiteral("单据类型") || caption == QStringLiteral("状态"));
        QString format = g.ColFormat(col);
        // A currency format loses its dollar sign and becomes a plain number format; 金额 gets that
        // format whatever it had before.
        format.remove(u'$').replace(QStringLiteral("Currency"), QStringLiteral("0#.##"));
        if (caption == QStringLiteral("金额")) {
            format = QStringLiteral("0#.##");
            amountCol = col;
        }
        g.setColFormat(col, format);
    }
    if (g.Cols() > 3)
        g.setColAlignment(3, FlexGrid::AlignLeftCenter);
    // Without an amount column the part is cleared, so the total of the previous list does not
    // linger.
    状态条1->setPartText(1, amountCol < 0 ? QString() : QStringLiteral("金额总计:") + ColumnSum(g, amountCol).text());
    FormatGridNumberColumn(g, 2);
    // Sizing comes after the formats because the width depends on the text as displayed. The test
    // avoids a last column of -1 in an empty grid.
    if (g.Cols() > 0)
        g.AutoSize(0, g.Cols() - 1);
    MarkReversedRows();
}

void DocumentListWindow::MarkReversedRows()
{
    const int stateCol = LineColumn(*m_grid, QStringLiteral("状态"));
    // A list without a state column has nothing to mark.
    if (stateCol < 0)
        return;
    // Row 0 holds the captions, so the search starts at 1. State "3" marks a reversed document,
    // and its whole row is coloured.
    for (int row = 1; row < m_grid->Rows(); ++row)
        if (m_grid->TextMatrix(row, stateCol) == QStringLiteral("3"))
            m_grid->setCellForeColor(row, 0, row, m_grid->Cols() - 1, kReversedColor);
}

void DocumentListWindow::OpenDocumentFromList()
{
    // A missing grid counts as row 0, the caption row, so both cases end in the same return.
    const int row = m_grid ? m_grid->Row() : 0;
    if (row < 1)
        return;
    // The document type is read from column 0 and the number from column 1; a statement for this
    // list has to keep that order.
    OpenReviewWindowForType(m_grid->TextMatrix(row, 0), m_grid->TextMatrix(row, 1));
}

QString DocumentListWindow::currentNumber() const
{
    const int row = m_grid ? m_grid->Row() : 0;
    // Gives an empty string when no document row is current.
    return row < 1 ? QString() : m_grid->TextMatrix(row, 1);
}

// Serves the toolbar and two items of the pop-up menu, and decides by caption. Reversal and
// deletion test m_own again because this method is public and can be called with any caption.
void DocumentListWindow::ToolbarClicked(const QString& caption)
{
    if (caption == QStringLiteral("打印列表")) {
        if (!m_own)
            OutputGridReport(m_grid, QStringLiteral("单据查询"), {}, 0, false, this);
    } else if (caption == QStringLiteral("物品调拨")) {
        // The main window asks for these rights before it opens the same windows.
        OpenWindowWithRight(QStringLiteral("33"), TransferWindow::kWindowName);
    } else if (caption == QStringLiteral("仓库盘点")) {
        OpenWindowWithRight(QStringLiteral("36"), StocktakingWindow::kWindowName);
    } else if (caption == QStringLiteral("退出")) {
        close();
    } else if (caption == QStringLiteral("查找单据")) {
        // The dialog refreshes the list it was opened from.
        gDocumentQueryTarget = m_own ? 2 : 1;
        WindowLoader::loadModal(new DocumentQueryDialog, this);
    } else if (caption == QStringLiteral("查看明细")) {
        OpenDocumentFromList();
    } else if (!m_own && caption == QStringLiteral("单据反冲")) {
        ReverseDocument(currentNumber());
    } else if (!m_own && caption == QStringLiteral("删除单据")) {
        DeleteDocument(currentNumber());
    }
}

QStringList DocumentListWindow::chosenNumbers(bool all) const
{
    QStringList numbers;
    if (!m_grid)
        return numbers;
    // With all set, every listed row counts, whatever is selected. Otherwise the numbers follow
    // the order of selection: rows 5 and then 2 give the number in row 5 first.
    if (all) {
        for (int row = 1; row < m_grid->Rows(); ++row)
            numbers << m_grid->TextMatrix(row, 1);
    } else {
        for (int row : m_grid->selectedRowsInSelectionOrder())
            if (row >= 1)
                numbers << m_grid->TextMatrix(row, 1);
    }
    return numbers;
}

void DocumentListWindow::SummarizeDocumentGoods(bool all)
{
    const QStringList numbers = chosenNumbers(all);
    if (numbers.isEmpty())
        return;
    // The leading :: is needed: without it the name would find this member function instead of the
    // free function that builds the statement.
    const std::optional<DocumentStatement> summary = ::SummarizeDocumentGoods(gConnection, numbers);
    if (!summary) {
        MessageBoxService::show(QStringLiteral("程序出错了，出错信息：\r\n") + gConnection.errorText());
        return;
    }
    // The new window takes no argument, so the statement has to be in the global before it is
    // created.
    gGoodsSummaryStatement = *summary;
    WindowLoader::loadModeless(new GoodsSummaryWindow);
}

void DocumentListWindow::PrefillIssue(int docType)
{
    const DocumentType* type = FindDocumentType(docType);
    if (!type || type->prefill.caption.isEmpty())
        return;
    // The right to enter this type is required before anything is read or opened.
    if (!RequireRight(type->entryRight))
        return;
    const QString window = QString::fromLatin1(type->entryWindow);
    // A window being filled in keeps its lines: the new ones would replace them.
    if (Window* open = WindowLoader::findOpen(window)) {
        open->raise();
        open->activateWindow();
        MessageBoxService::show(QStringLiteral("正在填写") + type->prefill.windowText
                                + QStringLiteral(",请处理完或关闭后再操作!"));
        return;
    }
    // Takes the selected documents, not the whole list. A failure ends here, before any lines are
    // left waiting for the issue window.
    const std::optional<DocumentStatement> lines = AggregateDocumentLines(gConnection, chosenNumbers(false), gCurrentUser.公司.编号);
    if (!lines) {
        MessageBoxService::show(QStringLiteral("程序出错了，出错信息：\r\n") + gConnection.errorText());
        return;
    }
    // The lines query is stored under the document type before the window opens, so that it is
    // there when the window looks for it.
    PendingLinesQueryOf(docType) = {lines->sql, lines->params};
    // Must be a named object that lives until OpenWindow returns; a temporary would end the scope
    // before the window is created.
    const OpeningRightScope opening(type->entryRight);
    OpenWindow(window);
}

QAction* DocumentListWindow::menuAction(const QString& caption) const
{
    // findChildren also searches submenus, so the items below "转出库单" are found, which
    // m_menu->actions() would not list. With equal captions the first match wins.
    const QList<QAction*> actions = m_menu->findChildren<QAction*>();
    for (QAction* action : actions)
        if (action->text() == caption)
            return action;
    return nullptr;
}
