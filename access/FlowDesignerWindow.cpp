/*
 * Runs the modal window in which a designed flow is created or changed. The constructor builds the
 * controls, onCreated fills them from the database, and the save button gathers them into a
 * FlowDraft for the free function ::SaveApprovalFlow. gEditedFlowId carries the flow in and out:
 * it must be set before the window opens, takes over the draft's id after each save attempt and is
 * cleared when the window goes. m_cascading silences the tree's itemChanged handler while code,
 * not the user, sets check marks.
 */
#include "access/FlowDesignerWindow.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTreeWidgetItem>

#include "access/AccessGlobals.h"
#include "access/CheckTrees.h"
#include "access/FlowControls.h"
#include "access/FlowDesign.h"
#include "core/Globals.h"
#include "core/ListFilling.h"
#include "core/RightCheck.h"
#include "masterdata/ColumnCaps.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"

namespace {

// Doubles as a placeholder: the save and the focus handling compare the box's text with it to tell
// an untouched name from a typed one.
const QString kDefaultName = QStringLiteral("自定义流程名称");

const char* const kOperationMethods = "SELECT 编号, 名称 FROM 操作方式 ORDER BY ID";

const QString kConflictQuestion = QStringLiteral(
    "发现同一部门同种单据绑定多个流程，为防止冲突，请选择！\r\n选择[是]：使用新绑定的流程。\r\n"
    "选择[否]：使用旧绑定的流程。\r\n选择[取消]：取消本次流程的保存。");

struct KeyEntry {
    const char* text;
    int key;
};
// The number travels as the combo item's data and becomes the flow's binding key; the text may
// also become the flow's name.
const KeyEntry kFixedKeys[] = {
    {"采购入库", 7}, {"采购退货", 10}, {"销售出库", 9}, {"销售退货", 8}, {"生产入库", 11},
    {"生产领资", 12}, {"物品装拆", 3}, {"物品申领", 13}, {"物品调拨", 5}, {"物品报损", 14},
};

} // namespace

FlowDesignerWindow::FlowDesignerWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("流程设置"));
    resize(760, 352);
    AddFlowExplanation(this, 10, 8);
    auto* initiator = new QLabel(QStringLiteral("发起"), this);
    initiator->setGeometry(10, 90, 120, 18);
    CB_单据类型 = new QComboBox(this);
    CB_单据类型->setGeometry(10, 110, 150, 24);
    for (const KeyEntry& entry : kFixedKeys)
        CB_单据类型->addItem(QString::fromUtf8(entry.text), entry.key);
    // Adding the first item to an empty combo box selects it. Without this reset a new flow would
    // be saved under the first key although the user chose none.
    CB_单据类型->setCurrentIndex(-1);
    Edit_流程名称 = new QLineEdit(kDefaultName, this);
    Edit_流程名称->setGeometry(10, 140, 150, 24);
    Edit_流程名称->installEventFilter(this);
    CapToColumn(Edit_流程名称, QStringLiteral("流程控制"), QStringLiteral("名称"));
    levels.build(this, 10, 170);
    auto* bound = new QLabel(QStringLiteral("绑定部门"), this);
    bound->setGeometry(540, 8, 200, 18);
    树型框1 = new TreeBox(this);
    树型框1->setGeometry(540, 28, 210, 260);
    Button_帮助 = FlowButton(this, QStringLiteral("帮助"), 360, 314);
    Button_保存 = FlowButton(this, QStringLiteral("保存"), 450, 314);
    Button_取消 = FlowButton(this, QStringLiteral("取消"), 540, 314);

    levels.connectChooser(this, [this](const QString& display, const QString& tokens, int level) {
        SetFlowDesignerLevel(display, tokens, level);
    });
    // itemChanged also fires for check marks set from code. The flag lets only the user's own
    // click start CheckBranch and keeps the changes made inside it from starting it again.
    connect(树型框1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column != 0 || m_cascading)
            return;
        m_cascading = true;
        CheckBranch(item);
        m_cascading = false;
    });
    connect(Button_保存, &QAbstractButton::clicked, this, &FlowDesignerWindow::SaveApprovalFlow);
    connect(Button_取消, &QAbstractButton::clicked, this, &QWidget::close);
}

void FlowDesignerWindow::onCreated()
{
    LoadFlowDesigner();
}

void FlowDesignerWindow::onWillBeDestroyed()
{
    // Otherwise the next opening could edit this flow again instead of starting a new one.
    gEditedFlowId.clear();
}

void FlowDesignerWindow::LoadFlowDesigner()
{
    m_cascading = true;
    FillOrgCheckTree(树型框1);
    for (int position : {1, 2, 3, 0})
        树型框1->expandNode(position);
    Recordset rs(&gConnection);
    // These entries follow the fixed ones. When the query fails the list simply stays at the fixed
    // keys, without a message.
    if (rs.open(QString::fromUtf8(kOperationMethods)))
        for (; !rs.eof(); rs.moveNext())
            CB_单据类型->addItem(rs.text(1), rs.field(0).toLongLong());
    if (!gEditedFlowId.isEmpty()) {
        const StoredFlow flow = LoadApprovalFlow(gConnection, gEditedFlowId);
        // A flow stored without a name shows the placeholder, so saving it again names it after
        // the selected key.
        Edit_流程名称->setText(flow.name.isEmpty() ? kDefaultName : flow.name);
        levels.setAll(flow.levels);
        if (flow.key)
            FindListItemByData(CB_单据类型, *flow.key);
        // Each bound unit alone: its departments keep their own bindings.
        for (const QString& unit : flow.units)
            for (int i = 1; i < 树型框1->nodeCount(); ++i)
                if (QString::number(TreeBox::value(树型框1->node(i))) == unit) {
                    // m_cascading is still true here, so this check mark does not start
                    // CheckBranch and spread to the unit's departments.
                    树型框1->node(i)->setCheckState(0, Qt::Checked);
                    break;
                }
    }
    m_cascading = false;
}

void FlowDesignerWindow::SetFlowDesignerLevel(const QString& display, const QString& tokens, int level)
{
    levels.set(level, {display, tokens});
}

// Imitates a placeholder: focus clears the default name, and leaving the box empty puts it back.
// The event is still passed on, so the edit box handles its focus as usual.
bool FlowDesignerWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_流程名称) {
        if (event->type() == QEvent::FocusIn && Edit_流程名称->text() == kDefaultName)
            Edit_流程名称->clear();
        else if (event->type() == QEvent::FocusOut && Edit_流程名称->text().isEmpty())
            Edit_流程名称->setText(kDefaultName);
    }
    return Window::eventFilter(watched, event);
}

void FlowDesignerWindow::SaveApprovalFlow()
{
    if (!RequireRight(QStringLiteral("45")))
        return;
    FlowDraft draft;
    draft.flowId = gEditedFlowId;
    // With nothing selected the key stays an empty optional, which differs from a key of 0.
    if (CB_单据类型->currentIndex() >= 0)
        draft.key = CB_单据类型->currentData().toInt();
    const QString typed = Edit_流程名称->text();
    const QString typedName = QString(typed).remove(QRegularExpression(QStringLiteral("^\\s+")));
    // Only leading white space is cut from a typed name: "  A " becomes "A ". When the rest is
    // empty or the text is still the placeholder, the selected key's text is used, such as 采购入库;
    // with no selection the name is empty.
    draft.name = !typedName.isEmpty() && typed != kDefaultName ? typedName : CB_单据类型->currentText().trimmed();
    for (int i = 1; i < 树型框1->nodeCount(); ++i) {
        const QTreeWidgetItem* node = 树型框1->node(i);
        // Partly checked nodes do not count as bound, and nodes whose value is not positive are
        // left out. The loop starts at 1, so node 0 is not bound either.
        if (node->checkState(0) == Qt::Checked && TreeBox::value(node) > 0)
            draft.units << QString::number(TreeBox::value(node));
    }
    draft.levels = levels.levels();
    // The leading :: is needed because this method hides the free function of the same name. Any
    // answer other than yes or no, including closing the box, cancels the save.
    const WriteResult result = ::SaveApprovalFlow(gConnection, draft, [] {
        switch (MessageBoxService::show(kConflictQuestion, MessageBoxService::QuestionWithCancel)) {
        case MessageBoxService::Yes: return FlowConflictAnswer::UseNew;
        case MessageBoxService::No: return FlowConflictAnswer::KeepOld;
        default: return FlowConflictAnswer::Cancel;
        }
    }, ActingUser{gCurrentUser.用户.编号, QStringLiteral("45")});
    // A new flow keeps the id it drew, so trying again changes that flow.
    gEditedFlowId = draft.flowId;
    if (result.ok()) {
        MessageBoxService::show(result.message, MessageBoxService::Information);
        close();
        return;
    }
    if (result.message.isEmpty())
        return;  // cancelled at the conflict question
    // The message's opening words are the only sign used here to recognise a failed commit, so
    // rewording that text elsewhere would turn the warning into a plain information box.
    const bool commitFailed = result.message.startsWith(QStringLiteral("保存事务失败."));
    MessageBoxService::show(result.message, commitFailed ? MessageBoxService::Warning : MessageBoxService::Information);
}

void OpenFlowDesignerWindow()
{
    WindowLoader::loadModal(new FlowDesignerWindow);
}
