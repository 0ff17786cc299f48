/*
 * Edits the approval flow of one document type. Opening the window copies gFlowDocType into
 * m_docType and fills the level boxes from the database; the chooser then changes single levels in
 * memory only. Nothing is stored until SaveDocTypeFlow writes all levels together, so closing the
 * window drops unsaved choices.
 */
#include "access/DocTypeFlowWindow.h"

#include <QLabel>
#include <QLineEdit>

#include "access/FlowControls.h"
#include "access/FlowDesign.h"
#include "core/Globals.h"
#include "core/RightCheck.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/WindowLoader.h"

namespace {

// Turns the document type number into the text of the initiator box. Numbers without a case, such
// as 6 or the initial 0, get the general text.
QString InitiatorText(int docType)
{
    switch (docType) {
    case 1: return QStringLiteral("入库单");
    case 2: return QStringLiteral("出库单");
    case 3: return QStringLiteral("装拆单");
    case 4: return QStringLiteral("申领单");
    case 5: return QStringLiteral("调拨单");
    case 7: return QStringLiteral("采购单");
    case 8: return QStringLiteral("销售退货单");
    case 9: return QStringLiteral("销售单");
    case 10: return QStringLiteral("采购退货单");
    case 11: return QStringLiteral("生产入库单");
    case 12: return QStringLiteral("生产领料单");
    case 13: return QStringLiteral("领货单");
    default: return QStringLiteral("入库");
    }
}

} // namespace

DocTypeFlowWindow::DocTypeFlowWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("流程设置"));
    resize(560, 330);
    AddFlowExplanation(this, 10, 8);
    auto* label = new QLabel(QStringLiteral("发起"), this);
    label->setGeometry(10, 90, 120, 18);
    Edit_发起 = new QLineEdit(QStringLiteral("入库"), this);
    Edit_发起->setReadOnly(true);
    Edit_发起->setGeometry(10, 110, 130, 24);
    levels.build(this, 10, 90);
    Button_帮助 = FlowButton(this, QStringLiteral("帮助"), 190, 290);
    Button_保存 = FlowButton(this, QStringLiteral("保存"), 280, 290);
    Button_取消 = FlowButton(this, QStringLiteral("取消"), 370, 290);
    // The chooser reports display text, tokens and level through this callback; the lambda
    // captures this window and hands them on unchanged.
    levels.connectChooser(this, [this](const QString& display, const QString& tokens, int level) {
        SetDocTypeFlowLevel(display, tokens, level);
    });
    connect(Button_保存, &QAbstractButton::clicked, this, &DocTypeFlowWindow::SaveDocTypeFlow);
    connect(Button_取消, &QAbstractButton::clicked, this, &QWidget::close);
}

void DocTypeFlowWindow::onCreated()
{
    // The window keeps the type it was opened for, whatever is opened later.
    m_docType = gFlowDocType;
    Edit_发起->setText(InitiatorText(m_docType));
    levels.setAll(LoadDocTypeFlow(gConnection, m_docType));
}

void DocTypeFlowWindow::SetDocTypeFlowLevel(const QString& display, const QString& tokens, int level)
{
    levels.set(level, {display, tokens});
}

void DocTypeFlowWindow::SaveDocTypeFlow()
{
    if (!RequireRight(QStringLiteral("45")))
        return;
    // The leading :: is needed: inside the class the plain name would find this member function
    // instead of the free function that writes. Right 45 is passed along as well as being required
    // above.
    const WriteResult result =
        ::SaveDocTypeFlow(gConnection, m_docType, levels.levels(), ActingUser{gCurrentUser.用户.编号, QStringLiteral("45")});
    // A failed commit is recognised by its exact message text, so a change of that wording
    // elsewhere would turn the warning icon into the information icon. Success and refusal also
    // show their message, as information.
    const bool commitFailed = result.status == WriteResult::Failed && result.message == QStringLiteral("保存事务失败.");
    MessageBoxService::show(result.message, commitFailed ? MessageBoxService::Warning : MessageBoxService::Information);
}

void OpenDocTypeFlowWindow()
{
    WindowLoader::loadModal(new DocTypeFlowWindow);
}
