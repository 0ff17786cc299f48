/*
 * Lets the user add an item to one asset and manage the items shared by all assets. The item
 * window stores nothing itself: it passes number, name and value to gCustomItemCallback, which
 * must be set before the user submits. The list window opens the edit window modally, with
 * gEditedCustomFieldNo choosing between adding and renaming, and the edit window writes its change
 * back into the open list through gCustomFieldGrid. Each window clears the globals it works with
 * when it is destroyed, so that the next opening starts from a known state.
 */
#include "assets/CustomFieldWindows.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "assets/AssetEditorParts.h"
#include "assets/AssetWindowParts.h"
#include "assets/CustomDefinitions.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/MasterDataRules.h"
#include "platform/db/Connection.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/Width.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "core/Globals.h"
#include "core/ProgramFolder.h"
#include "core/StyledGrid.h"
#include "core/SystemLog.h"
#include "platform/ui/WindowLoader.h"

CustomItemReceiver gCustomItemCallback;
QString gEditedCustomFieldNo;
QPointer<FlexGrid> gCustomFieldGrid;

namespace {

// The grid code relies on this column order: 0 is the tick box, 1 the number, 2 the name. The
// constant 0 makes each row arrive unticked.
const char* const kDefinitionList = "SELECT CAST(0 AS bit), 编号, 名称 FROM 全局定义 ORDER BY ID";

} // namespace

// --- AssetCustomItemWindow ------------------------------------------------------------

AssetCustomItemWindow::AssetCustomItemWindow(QWidget* parent)
    : Window(parent)
{
    setWindowTitle(QStringLiteral("添加自定义项目"));
    resize(360, 220);
    分组框1 = new QGroupBox(this);
    Edit_项目名称 = new QLineEdit(分组框1);
    Edit_项目内容 = new QPlainTextEdit(分组框1);
    CapToColumn(Edit_项目名称, QStringLiteral("自定数据"), QStringLiteral("自定名称"));
    auto* grid = new QGridLayout(分组框1);
    grid->addWidget(new QLabel(QStringLiteral("项目名称:"), 分组框1), 0, 0);
    grid->addWidget(Edit_项目名称, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("项目内容:"), 分组框1), 1, 0, Qt::AlignTop);
    grid->addWidget(Edit_项目内容, 1, 1);
    Button_取消 = new QPushButton(QStringLiteral("取消"), this);
    Button_确认 = new QPushButton(QStringLiteral("确认"), this);
    Button_保存并添加 = new QPushButton(QStringLiteral("保存并添加"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_保存并添加);
    buttons->addWidget(Button_确认);
    buttons->addWidget(Button_取消);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(分组框1);
    layout->addLayout(buttons);
    connect(Button_确认, &QPushButton::clicked, this, [this] { SubmitCustomItem(true); });
    connect(Button_保存并添加, &QPushButton::clicked, this, [this] { SubmitCustomItem(false); });
    connect(Button_取消, &QPushButton::clicked, this, &QWidget::close);
}

// Both the confirm and the save-and-add button end here; they differ only in whether the window
// closes afterwards. A blank name is ignored and the window stays open.
void AssetCustomItemWindow::SubmitCustomItem(bool closeAfter)
{
    // Checked first, so that no number is requested when there is nobody to receive the item.
    if (!gCustomItemCallback)
        return;
    const QString name = TrimBlanks(Edit_项目名称->text());
    if (name.isEmpty())
        return;
    const QString number = NewCustomItemNumber();
    // An empty number means it could not be obtained. The typed text stays in the boxes, so the
    // user can try again.
    if (number.isEmpty()) {
        MessageBoxService::show(gConnection.errorText(), MessageBoxService::Warning);
        return;
    }
    // The name goes over trimmed, the value exactly as typed, line breaks included.
    gCustomItemCallback(number, name, Edit_项目内容->toPlainText());
    if (closeAfter) {
        close();
        return;
    }
    // Emptied for the next item; the receiver stays set, so the window can deliver several items
    // in a row.
    Edit_项目名称->clear();
    Edit_项目内容->clear();
}

void AssetCustomItemWindow::onWillBeDestroyed()
{
    // The receiver is global and would outlive this window; left set, a later window opened
    // without its own receiver would deliver to the earlier opener.
    gCustomItemCallback = nullptr;
}

// --- CustomFieldListWindow ------------------------------------------------------------

CustomFieldListWindow::CustomFieldListWindow(QWidget* parent)
    : Window(parent)
{
    setWindowTitle(QStringLiteral("全局自定义信息"));
    resize(520, 400);
    Label_基础提示 = new QLabel(QStringLiteral("　固定资产全局自定义信息管理"), this);
    选择夹1 = new QTabWidget(this);
    // Created without a parent because addTab makes the tab widget its owner.
    外形框_表格 = new QFrame;
    选择夹1->addTab(外形框_表格, QStringLiteral("基础数据"));
    画板1 = new Canvas(this);
    画板1->hide();
    Button_帮助 = AssetPictureButton(QStringLiteral("帮助"), this);
    Button_删除 = AssetPictureButton(QStringLiteral("删除"), this);
    Button_修改 = AssetPictureButton(QStringLiteral("修改"), this);
    Button_增加 = AssetPictureButton(QStringLiteral("增加"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button_帮助);
    buttons->addStretch();
    buttons->addWidget(Button_增加);
    buttons->addWidget(Button_修改);
    buttons->addWidget(Button_删除);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label_基础提示);
    layout->addWidget(选择夹1, 1);
    layout->addLayout(buttons);

    connect(Button_增加, &QAbstractButton::clicked, this, [this] {
        // An empty number puts the edit window into adding mode, so it is cleared before the
        // window is created.
        gEditedCustomFieldNo.clear();
        WindowLoader::loadModal(new CustomFieldEditWindow, this);
    });
    connect(Button_修改, &QAbstractButton::clicked, this, [this] {
        // Row 0 is the heading; below 1 no definition is selected.
        if (!m_grid || m_grid->Row() < 1)
            return;
        // Set before the window loads, because its onCreated reads the number to choose captions
        // and fill in the name.
        gEditedCustomFieldNo = m_grid->TextMatrix(m_grid->Row(), 1);
        WindowLoader::loadModal(new CustomFieldEditWindow, this);
    });
    connect(Button_删除, &QAbstractButton::clicked, this, [this] { ConfirmDeleteCustomDefinitions(); });
}

void CustomFieldListWindow::onCreated()
{
    LoadCustomFieldList();
}

void CustomFieldListWindow::LoadCustomFieldList()
{
    m_painter.Bind(画板1);
    for (PictureButton* button : {Button_帮助, Button_删除, Button_修改, Button_增加})
        m_painter.Paint(button);
    m_list.setActiveConnection(&gConnection);
    m_list.open(QString::fromUtf8(kDefinitionList));
    m_grid = CreateStyledGrid(外形框_表格, 外形框_表格, 0);
    m_grid->setEditable(FlexGrid::EditKeyboardMouse);
    // Only the tick box can change.
    connect(m_grid, &FlexGrid::beforeEdit, this, [](int, int col, bool& cancel) { cancel = col != 0; });
    // Connected before setDataSource, so the handler is in place for the first fill. It sets the
    // tick box type again after each refresh, including the reload that follows a failed delete;
    // the column check covers a grid that has none.
    connect(m_grid, &FlexGrid::afterDataRefresh, this, [this] {
        if (m_grid->Cols() > 0)
            m_grid->setColDataType(0, FlexGrid::DataTypeBoolean);
    });
    m_grid->setDataSource(&m_list);
    // From here on the edit window can read the selected row and update the list without a new
    // query.
    gCustomFieldGrid = m_grid;
}

void CustomFieldListWindow::onWillBeDestroyed()
{
    m_list.close();
    gCustomFieldGrid = nullptr;
}

// If alert.so loads, its answer is final and the plain questions are not asked. The caller has to
// look at confirmed first: withValues can be set by the library even when the delete was not
// confirmed.
CustomDeleteConfirmation ConfirmCustomDefinitionDelete()
{
    CustomDeleteConfirmation answer;
    // Taken from the program folder by its full name only, never searched
    // for along the library path.
    QLibrary alert(ProgramFile(QStringLiteral("alert.so")));
    if (alert.load()) {
        using AskEx = int (*)(int, qint32*);
        const auto ask = reinterpret_cast<AskEx>(alert.resolve("信息框Ex"));
        // A library without this function counts as a refusal, so nothing is deleted.
        if (!ask)
            return answer;
        qint32 flag = 0;
        // Only a return value of 5 confirms. The function reports through flag whether the values
        // go too; any non-zero value means yes.
        answer.confirmed = ask(0, &flag) == 5;
        answer.withValues = flag != 0;
        return answer;
    }
    if (!MessageBoxService::ask(QStringLiteral("确定要删除已经选中的数据吗？")))
        return answer;
    answer.confirmed = true;
    // Erasing the values cannot be undone: Enter keeps them.
    answer.withValues = MessageBoxService::askDefaultNo(QStringLiteral("确定要清除已经录入的固定资产的相关自定义信息？"));
    return answer;
}

// The question comes before the ticks are read, so the user is asked even when nothing is ticked;
// in that case the method then ends without touching the database.
void CustomFieldListWindow::ConfirmDeleteCustomDefinitions()
{
    const CustomDeleteConfirmation answer = ConfirmCustomDefinitionDelete();
    if (!answer.confirmed || !m_grid)
        return;
    // From the bottom up, so that taking the rows out keeps the others' places.
    std::vector<CodeName> ticked;
    std::vector<int> tickedRows;
    for (int row = m_grid->Rows() - 1; row >= 1; --row) {
        // A ticked box reads as -1 here, not 1.
        if (m_grid->ValueMatrix(row, 0) != -1)
            continue;
        ticked.push_back({m_grid->TextMatrix(row, 1), m_grid->TextMatrix(row, 2)});
        tickedRows.push_back(row);
    }
    if (ticked.empty())
        return;
    // The rows leave the grid only once the delete has succeeded. Since the ticks were gathered
    // from the bottom, the log rows are written in that order too.
    if (DeleteCustomDefinitions(gConnection, ticked, answer.withValues).ok()) {
        // With rows 2 and 5 ticked the list holds 5, 2: removing 5 first leaves row 2 where it
        // was, while the other way round the old row 5 would have moved to 4.
        for (int row : tickedRows)
            m_grid->RemoveItem(row);
        return;
    }
    // The list shows what is stored again.
    m_list.open(QString::fromUtf8(kDefinitionList));
    // The grid is bound again to show the reopened recordset; the query's constant 0 means the
    // user's ticks are lost.
    m_grid->setDataSource(&m_list);
    MessageBoxService::show(QStringLiteral("删除数据出错！"), MessageBoxService::Information);
}

// --- CustomFieldEditWindow ------------------------------------------------------------

CustomFieldEditWindow::CustomFieldEditWindow(QWidget* parent)
    : Window(parent)
{
    setWindowTitle(QStringLiteral("添加自定义信息"));
    resize(320, 140);
    分组框1 = new QGroupBox(this);
    编辑框1 = new QLineEdit(分组框1);
    CapToColumn(编辑框1, QStringLiteral("全局定义"), QStringLiteral("名称"));
    auto* grid = new QGridLayout(分组框1);
    grid->addWidget(new QLabel(QStringLiteral("提示：显示在固定资产的自定义信息里"), 分组框1), 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("名称:"), 分组框1), 1, 0);
    grid->addWidget(编辑框1, 1, 1);
    按钮1 = new QPushButton(QStringLiteral("确认添加"), this);
    按钮2 = new QPushButton(QStringLiteral("关闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(按钮1);
    buttons->addWidget(按钮2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(分组框1);
    layout->addLayout(buttons);
    connect(按钮1, &QPushButton::clicked, this, [this] {
        // The mode is decided at the click, from the same global that onCreated used for the
        // captions.
        if (gEditedCustomFieldNo.isEmpty())
            AddCustomField();
        else
            RenameCustomField();
    });
    connect(按钮2, &QPushButton::clicked, this, &QWidget::close);
}

// When adding, the captions from the constructor stay. When renaming, the old name comes from the
// list's current row, the one the list window took the number from.
void CustomFieldEditWindow::onCreated()
{
    if (gEditedCustomFieldNo.isEmpty())
        return;
    按钮1->setText(QStringLiteral("确认修改"));
    setWindowTitle(QStringLiteral("修改全局定义窗口"));
    if (gCustomFieldGrid && gCustomFieldGrid->Row() >= 1)
        编辑框1->setText(gCustomFieldGrid->TextMatrix(gCustomFieldGrid->Row(), 2));
}

void CustomFieldEditWindow::onWillBeDestroyed()
{
    // Back to adding mode, so that a number from this renaming cannot carry over to the next
    // opening.
    gEditedCustomFieldNo.clear();
}

void CustomFieldEditWindow::AddCustomField()
{
    // AddCustomDefinition trims as well; it is done here too because the new grid row must show
    // the name as stored.
    const QString name = TrimBlanks(编辑框1->text());
    const WriteResult result = AddCustomDefinition(gConnection, name);
    // A blank name closes the window without a message, unlike a real failure, which keeps it open
    // with the text.
    if (result.status == WriteResult::Empty) {
        close();
        return;
    }
    if (!result.ok()) {
        MessageBoxService::show(QStringLiteral("添加全局定义失败:") + result.message, MessageBoxService::Plain);
        return;
    }
    if (gCustomFieldGrid) {
        // The cells follow the column order of kDefinitionList: unticked, the new number, the
        // name. This spares a reload, which would drop the ticks already set.
        gCustomFieldGrid->AddRow({QStringLiteral("0"), result.code, name});
        gCustomFieldGrid->AutoSize(0, 2);
    }
    close();
}

// The name is passed on as typed, without trimming. The database is changed first; grid and log
// follow only on success, so a refused name leaves the list as it was.
void CustomFieldEditWindow::RenameCustomField()
{
    const QString name = 编辑框1->text();
    if (const WriteResult result = RenameCustomDefinition(gConnection, gEditedCustomFieldNo, name); !result.ok()) {
        MessageBoxService::show(QStringLiteral("修改全局定义失败:") + result.message, MessageBoxService::Information);
        return;
    }
    QString old;
    if (gCustomFieldGrid && gCustomFieldGrid->Row() >= 1) {
        // Read before the cell is overwritten, since the log row needs the old name. Without an
        // open list or a selected row it stays empty.
        old = gCustomFieldGrid->TextMatrix(gCustomFieldGrid->Row(), 2);
        gCustomFieldGrid->setTextMatrix(gCustomFieldGrid->Row(), 2, name);
        gCustomFieldGrid->AutoSize(0, 2);
    }
    WriteSystemLog(QStringLiteral("修改全局定义名称:") + old + QStringLiteral("->") + name);
    close();
}
