/*
 * The form on which an employee asks for goods. The constructor builds the controls and connects
 * the buttons; onCreated then adds the line grid, draws a document number and enters the current
 * user as handler and applicant. Goods and applicants are chosen in other windows and arrive
 * through OnGoodsPicked and OnApplicantPicked. SaveRequisition gathers header and lines from the
 * controls and hands the write to SaveRequisitionDocument through the shared save routine.
 */
#include "movements/RequisitionWindow.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "access/EmployeePicker.h"
#include "core/Globals.h"
#include "core/StyledGrid.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/GoodsCatalogue.h"
#include "masterdata/MasterDataRules.h"
#include "movements/MovementWindowFrame.h"
#include "movements/RequisitionSave.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/StatusBar.h"
#include "stock/DocumentDates.h"
#include "stock/DocumentTypes.h"

using namespace movement_frame;

namespace {

// The captions also serve to find columns, so renaming one affects lookups such as that for 单价.
// The widths below follow the same order, one for each of the eight columns.
const QString kRequisitionFormat = QStringLiteral("行号|编号|名称|规格|单位|数量|单价|摘要");
// Width 0 keeps the goods code in the grid without showing it; saving needs it.
const std::vector<int> kRequisitionWidths{36, 0, 106, 55, 41, 45, 47, 201};

} // namespace

RequisitionWindow::RequisitionWindow(QWidget* parent)
    : Window(parent)
{
    setObjectName(QString::fromLatin1(kWindowName));
    setWindowTitle(QStringLiteral("物品申领"));
    resize(589, 434);
    auto* layout = new QVBoxLayout(this);
    标签7 = heading(this, layout, QStringLiteral("申领单"));
    Fields fields(this, layout);
    Edit_经手人 = fields.readOnly(QStringLiteral("经手人："), QStringLiteral("Edit_经手人"));
    auto* applicant = new QWidget(this);
    auto* row = new QHBoxLayout(applicant);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Edit_申请人 = new QLineEdit(applicant);
    Edit_申请人->setObjectName(QStringLiteral("Edit_申请人"));
    // Read-only because the code that is saved sits in the box's tag; typed text would change the
    // name without changing the code.
    Edit_申请人->setReadOnly(true);
    Button_选择人员 = new QPushButton(QStringLiteral("..."), applicant);
    Button_选择人员->setObjectName(QStringLiteral("Button_选择人员"));
    Button_选择人员->setFixedWidth(24);
    row->addWidget(Edit_申请人, 1);
    row->addWidget(Button_选择人员);
    fields.place(QStringLiteral("申请人："), applicant);
    Edit_单号 = fields.edit(QStringLiteral("单据号："), QStringLiteral("Edit_单号"));
    // Limits typing to what the database column holds, ahead of the length check made on saving.
    CapToColumn(Edit_单号, QStringLiteral("申领单据"), QStringLiteral("编号"));
    Time_日期 = fields.date(QStringLiteral("日  期："), QStringLiteral("Time_日期"));
    Edit_备注 = fields.edit(QStringLiteral("备  注："), QStringLiteral("Edit_备注"));
    外形框1 = placeholder(this, layout, QStringLiteral("外形框1"));
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch(1);
    Button_添加 = button(this, buttons, QStringLiteral("添加"), QStringLiteral("Button_添加"));
    Button_删除 = button(this, buttons, QStringLiteral("删除"), QStringLiteral("Button_删除"));
    Button_打印 = button(this, buttons, QStringLiteral("打印"), QStringLiteral("Button_打印"));
    Button_打印1 = button(this, buttons, QStringLiteral("审核"), QStringLiteral("Button_打印1"));
    Button_打印2 = button(this, buttons, QStringLiteral("填单发货"), QStringLiteral("Button_打印2"));
    Button_打印1->hide();
    Button_打印2->hide();
    Button_保存 = button(this, buttons, QStringLiteral("保存"), QStringLiteral("Button_保存"));
    状态条1 = new StatusBar(this);
    状态条1->setObjectName(QStringLiteral("状态条1"));
    状态条1->setParts({-1});
    layout->addWidget(状态条1);

    connect(Button_选择人员, &QPushButton::clicked, this, [this] { PickRequisitionApplicant(); });
    connect(Button_添加, &QPushButton::clicked, this, [this] { AddRequisitionGoods(); });
    connect(Button_删除, &QPushButton::clicked, this, [this] { DeleteRequisitionRow(); });
    connect(Button_保存, &QPushButton::clicked, this, [this] { SaveRequisition(); });
}

FlexGrid* RequisitionWindow::grid() const
{
    // Null until onCreated has built the line grid, so callers must check.
    return m_lines ? m_lines->grid() : nullptr;
}

void RequisitionWindow::onCreated()
{
    PresetDocumentDate(*Time_日期);
    DocumentLineGrid::Options options;
    options.format = kRequisitionFormat;
    options.widths = kRequisitionWidths;
    // Picks are matched by goods code, and picking the same goods again raises the quantity of the
    // existing line: 2 followed by 3 leaves one line with 5.
    options.pick.key = PickKey::Code;
    options.pick.duplicate = PickDuplicate::AddQuantity;
    options.pick.remarkFromPick = false;
    FlexGrid* g = CreateStyledGrid(外形框1, 外形框1, 0);
    m_lines = new DocumentLineGrid(g, options, this);
    m_lines->setUp();
    // The price is the catalogue's: only 数量 and 摘要 are typed.
    connect(g, &FlexGrid::beforeEdit, this, [g](int, int col, bool& cancel) {
        if (col == LineColumn(*g, QStringLiteral("单价")))
            cancel = true;
    });
    // The number is only a proposal in an editable box; saving uses whatever the box holds then.
    Edit_单号->setText(DrawDocumentNumber(gConnection, DOC_TYPE_REQUISITION));
    Edit_经手人->setText(gCurrentUser.用户.名称);
    Edit_申请人->setText(gCurrentUser.用户.名称);
    // The tag carries the code that is saved, the text only the name on display; the two must be
    // set together.
    SetBoxTag(Edit_申请人, gCurrentUser.用户.编号);
}

void RequisitionWindow::AddRequisitionGoods()
{
    pickGoodsFor(this, QString(), [this](const GoodsPick& pick) { OnGoodsPicked(pick); });
}

void RequisitionWindow::OnGoodsPicked(const GoodsPick& pick)
{
    // Does nothing when a pick arrives before the line grid exists.
    if (m_lines)
        m_lines->addPicked(pick);
}

void RequisitionWindow::PickRequisitionApplicant()
{
    // The picker is modeless: the pick may come after this window closed.
    QPointer<RequisitionWindow> self(this);
    // There is one global callback, so it is set just before the picker opens and replaces that of
    // an earlier caller.
    gEmployeePickCallback = [self](const EmployeePick& pick) {
        if (self)
            self->OnApplicantPicked(pick);
    };
    PickEmployee();
}

void RequisitionWindow::OnApplicantPicked(const EmployeePick& pick)
{
    // Tag and text change together, so the saved applicant is the one on display.
    SetBoxTag(Edit_申请人, pick.编号);
    Edit_申请人->setText(pick.名称);
}

void RequisitionWindow::DeleteRequisitionRow()
{
    if (m_lines)
        m_lines->deleteCurrent();
}

bool RequisitionWindow::SaveRequisition()
{
    if (!CheckDateBoxes(this))
        return false;
    FlexGrid* g = grid();
    if (!g)
        return false;
    // Commits the cell still being typed in; otherwise its new text would be missing from the
    // lines read below.
    if (g->isEditing())
        g->FinishEditing();
    // The empty second argument leaves out the warehouse, which a requisition does not have.
    const MovementHeader header = userHeader(Edit_单号->text(), QString(), Edit_备注->text(), Time_日期->date(), m_openedWithRight);
    const std::vector<MovementLine> rows = gridLines(*g);
    SaveCourse course;
    // The text is empty when nothing is missing, and otherwise names what keeps the document from
    // being saved.
    course.incomplete = RequisitionIncompleteText(header, rows);
    course.question = QStringLiteral("请确认本次申领物品是否正确,继续请点击是。");
    course.rememberDate = header.日期;
    const QString applicant = RequisitionApplicant(BoxTag(Edit_申请人));
    // The lambda refers to local variables, so it must run before runSave returns and not be kept.
    return runSave(this, course, [&] { return SaveRequisitionDocument(gConnection, header, applicant, rows); });
}
