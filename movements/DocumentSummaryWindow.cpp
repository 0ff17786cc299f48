/*
 * Shows a summary per goods item under optional filters. Each tick box switches its own controls,
 * the pickers write names as text and codes as tags, and filter() gathers the lot into one struct.
 * RunSummary turns that struct into the two subtitle globals and the statement for the grid, whose
 * refresh signal leads to FormatSummary for the column formats and the total. A double-click on a
 * row hands its goods number to the movement query dialog through a global. onCreated makes the
 * grid and sets the connection, so it has to run before RunSummary.
 */
#include "movements/DocumentSummaryWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "access/EmployeePicker.h"
#include "core/Globals.h"
#include "core/GridReport.h"
#include "core/StyledGrid.h"
#include "core/SystemLog.h"
#include "core/WindowRegistry.h"
#include "masterdata/CategoryTreePickerWindow.h"
#include "masterdata/GoodsCatalogue.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/MasterDataRules.h"
#include "masterdata/PartnerManagerWindow.h"
#include "movements/GoodsMovementQueryDialog.h"
#include "movements/QueryWindowParts.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/StatusBar.h"
#include "stock/DocumentLineGrid.h"

QString gDocumentSummaryPeriod;
QString gDocumentSummaryConditions;

namespace {

// Read-only, so that the user cannot type a name that no longer matches the code in the box's tag,
// which is what filter() reads.
QLineEdit* pickedBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    return box;
}

} // namespace

DocumentSummaryWindow::DocumentSummaryWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("单据总汇"));
    resize(900, 600);
    Chk_单据日期 = new QCheckBox(QStringLiteral("单据日期"), this);
    Time_单据日期开始 = QueryDateBox(this);
    Time_单据日期开始->setObjectName(QStringLiteral("Time_单据日期开始"));
    Time_单据日期结束 = QueryDateBox(this);
    Time_单据日期结束->setObjectName(QStringLiteral("Time_单据日期结束"));
    Chk_提交部门 = new QCheckBox(QStringLiteral("提交部门"), this);
    Edit_提交部门 = pickedBox(this);
    Button_选择部门 = new QPushButton(QStringLiteral("..."), this);
    Chk_物品类别 = new QCheckBox(QStringLiteral("物品类别"), this);
    Edit_物品类别 = pickedBox(this);
    Button_选择类别 = new QPushButton(QStringLiteral("..."), this);
    Chk_经手人 = new QCheckBox(QStringLiteral("经手人"), this);
    Edit_经手人 = pickedBox(this);
    Button_选择类别1 = new QPushButton(QStringLiteral("..."), this);
    Chk_供应商 = new QCheckBox(QStringLiteral("  供应商"), this);
    Edit_供应商 = pickedBox(this);
    Button_选择供应商 = new QPushButton(QStringLiteral("..."), this);
    Chk_单据类型 = new QCheckBox(QStringLiteral("单据类型"), this);
    CB_单据类型 = new QComboBox(this);
    const std::pair<const char*, int> types[] = {{"采购入库单", 7}, {"采购退货单", 10}, {"销售出库单", 9}, {"销售退货单", 8},
                                                 {"生产入库单", 11}, {"生产领料单", 12}, {"其它入库单", 1}, {"其它出库单", 2},
                                                 {"物品报损单", 14}, {"物品调拨单", 5}};
    // The type number travels as item data and filter() reads it back from there, so the order and
    // wording of the entries can change without touching the query.
    for (const auto& [text, type] : types)
        CB_单据类型->addItem(QString::fromUtf8(text), qint64(type));
    // Nothing is preselected; filter() reports this state as type -1.
    CB_单据类型->setCurrentIndex(-1);
    Chk_仓库 = new QCheckBox(QStringLiteral("所属仓库"), this);
    CB_所属仓库 = new QComboBox(this);
    画板 = new Canvas(this);
    画板->hide();
    Cbutton_查询 = QueryPictureButton(QStringLiteral("查询"), this);
    Cbutton_帮助 = QueryPictureButton(QStringLiteral("帮助"), this);
    Cbutton_打印 = QueryPictureButton(QStringLiteral("打印"), this);
    Cbutton_导出 = QueryPictureButton(QStringLiteral("导出"), this);
    外形框1 = new QFrame(this);
    状态条1 = new StatusBar(this);
    状态条1->setParts({300, 300});

    // Each filter's controls work only while its box is ticked.
    const std::vector<std::pair<QCheckBox*, std::vector<QWidget*>>> groups = {
        {Chk_单据日期, {Time_单据日期开始, Time_单据日期结束}},
        {Chk_提交部门, {Edit_提交部门, Button_选择部门}},
        {Chk_物品类别, {Edit_物品类别, Button_选择类别}},
        {Chk_经手人, {Edit_经手人, Button_选择类别1}},
        {Chk_供应商, {Edit_供应商, Button_选择供应商}},
        {Chk_单据类型, {CB_单据类型}},
        {Chk_仓库, {CB_所属仓库}},
    };
    auto* filters = new QGridLayout;
    int row = 0;
    // One grid row per filter: the tick box in column 0, its controls from column 1 on. The
    // controls are disabled by hand because toggled fires only on a change, and the boxes start
    // unticked.
    for (const auto& [box, controls] : groups) {
        filters->addWidget(box, row, 0);
        int col = 1;
        for (QWidget* control : controls) {
            control->setEnabled(false);
            filters->addWidget(control, row, col++);
            connect(box, &QCheckBox::toggled, control, &QWidget::setEnabled);
        }
        ++row;
    }
    // After seven filters row is 7, so the query button sits below the last one, and the stretch
    // on row 8 takes the spare height and keeps the filters together at the top.
    filters->addWidget(Cbutton_查询, row, 1);
    filters->setRowStretch(row + 1, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(外形框1, 1);
    top->addLayout(filters);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Cbutton_帮助);
    buttons->addStretch();
    buttons->addWidget(Cbutton_打印);
    buttons->addWidget(Cbutton_导出);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    layout->addWidget(状态条1);

    connect(Cbutton_查询, &QAbstractButton::clicked, this, [this] {
        WriteSystemLog(QStringLiteral("单据总汇查询"));
        RunSummary();
    });
    // Export and print read their subtitle at the moment of the click, so it describes the last
    // query run and not boxes ticked since then.
    connect(Cbutton_导出, &QAbstractButton::clicked, this,
            [this] { OutputGridReport(m_grid, QStringLiteral("单据汇总"), gDocumentSummaryPeriod, 0, false, this); });
    connect(Cbutton_打印, &QAbstractButton::clicked, this,
            [this] { OutputGridReport(m_grid, QStringLiteral("单据汇总"), gDocumentSummaryConditions, 0, true, this); });
    // The pick callbacks below are stored in globals and can outlive this window. The guarded
    // pointer turns null once the window is destroyed, so a late pick returns without touching it.
    QPointer<DocumentSummaryWindow> self(this);
    connect(Button_选择部门, &QPushButton::clicked, this, [self] {
        // Callback and mode are set before the picker opens, since the same picker window serves
        // departments and goods categories and the mode tells which is wanted.
        gCategoryPickCallback = [self](const QString& codes, const QString& names) {
            if (!self)
                return;
            self->Edit_提交部门->setText(names);
            // The text is for the user, the tag for the query: filter() takes the departments from
            // the tag, so both must be set together.
            SetBoxTag(self->Edit_提交部门, codes);
        };
        gCategoryPickMode = CATEGORY_PICK_ORG;
        OpenWindow(CategoryTreePickerWindow::kWindowName);
    });
    connect(Button_选择类别, &QPushButton::clicked, this, [self] {
        gCategoryPickCallback = [self](const QString& codes, const QString& names) {
            if (!self)
                return;
            self->Edit_物品类别->setText(names);
            SetBoxTag(self->Edit_物品类别, codes);
        };
        gCategoryPickMode = CATEGORY_PICK_GOODS;
        OpenWindow(CategoryTreePickerWindow::kWindowName);
    });
    // Despite its name this button picks the handler: the chosen employee's number goes into the
    // tag and the name into the text.
    connect(Button_选择类别1, &QPushButton::clicked, this, [self] {
        gEmployeePickCallback = [self](const EmployeePick& pick) {
            if (!self)
                return;
            SetBoxTag(self->Edit_经手人, pick.编号);
            self->Edit_经手人->setText(pick.名称);
        };
        PickEmployee();
    });
    connect(Button_选择供应商, &QPushButton::clicked, this, [self] {
        gPartnerPickCallback = [self](const QString& code, const QString& name, const QString&, const QString&) {
            if (self)
                self->OnPartnerPicked(code, name);
        };
        OpenPartnerManagerWindow();
    });
}

void DocumentSummaryWindow::onCreated()
{
    // The texts of an earlier window's query are no subtitle for this one.
    gDocumentSummaryPeriod.clear();
    gDocumentSummaryConditions.clear();
    const QDate today = QDate::currentDate();
    // The period starts on the first of the current month: opened on 17 May, it begins on 1 May.
    Time_单据日期开始->setDate(QDate(today.year(), today.month(), 1));
    m_records.setActiveConnection(&gConnection);
    m_painter.Bind(画板);
    for (PictureButton* button : {Cbutton_查询, Cbutton_帮助, Cbutton_打印, Cbutton_导出})
        m_painter.Paint(button);
    m_grid = CreateStyledGrid(外形框1, 外形框1, 0);
    m_grid->setAutoResize(false);
    m_grid->setExtendLastCol(true);
    m_grid->setEditable(FlexGrid::EditNone);
    // Connected before the first ShowStatement below, so that a refresh caused by that one is
    // formatted too.
    connect(m_grid, &FlexGrid::afterDataRefresh, this, &DocumentSummaryWindow::FormatSummary);
    connect(m_grid, &FlexGrid::dblClick, this, [this] {
        // Double-clicks in the top 25 pixels of the grid open nothing: y = 25 is ignored, y = 26
        // goes on to the row check in OpenMovementOfRow.
        if (m_grid->lastMousePos().y() > 25)
            OpenMovementOfRow();
    });
    // Opens empty with the column titles of a summary.
    ShowStatement(m_records, m_grid, EmptyDocumentSummaryStatement());
}

void DocumentSummaryWindow::onFirstActivated()
{
    // Until this has run the warehouse box is empty, and filter() would report warehouse "-1".
    FillViewableWarehouses(CB_所属仓库);
}

void DocumentSummaryWindow::onWillBeDestroyed()
{
    m_records.close();
}

// Copies the values of unticked filters as well; the by... flags tell which of them count, so
// whoever uses the struct must look at the flag first.
DocumentSummaryFilter DocumentSummaryWindow::filter() const
{
    DocumentSummaryFilter f;
    f.byDate = Chk_单据日期->isChecked();
    f.start = Time_单据日期开始->date();
    f.end = Time_单据日期结束->date();
    f.byDepartment = Chk_提交部门->isChecked();
    f.departments = BoxTag(Edit_提交部门);
    f.byCategory = Chk_物品类别->isChecked();
    f.categories = BoxTag(Edit_物品类别);
    f.byHandler = Chk_经手人->isChecked();
    f.handler = BoxTag(Edit_经手人);
    f.byPartner = Chk_供应商->isChecked();
    f.partner = BoxTag(Edit_供应商);
    f.byType = Chk_单据类型->isChecked();
    // Without a selection the type is -1, even when its box is ticked. The warehouse below follows
    // the same rule but as text: item data 3 becomes "3", no selection becomes "-1".
    f.type = CB_单据类型->currentIndex() < 0 ? -1 : static_cast<int>(CB_单据类型->currentData().toLongLong());
    f.byWarehouse = Chk_仓库->isChecked();
    f.warehouse = CB_所属仓库->currentIndex() < 0 ? QStringLiteral("-1")
                                                 : QString::number(CB_所属仓库->currentData().toLongLong());
    return f;
}

void DocumentSummaryWindow::RunSummary()
{
    // Stops before the subtitles or the grid are touched, so a failed date check leaves the last
    // summary and its texts as they were.
    if (!CheckDateBoxes(this))
        return;
    // Taken once, so that the period, the description and the statement below come from the same
    // state of the boxes.
    const DocumentSummaryFilter f = filter();
    // Cleared first because it is only filled when the date filter is ticked; otherwise an earlier
    // period would stay on as subtitle. A ticked May 2024 gives "2024-05-01 ~ 2024-05-31".
    gDocumentSummaryPeriod.clear();
    if (f.byDate)
        gDocumentSummaryPeriod = f.start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" ~ ")
            + f.end.toString(QStringLiteral("yyyy-MM-dd"));
    gDocumentSummaryConditions = DescribeDocumentSummaryFilter(
        f, Edit_提交部门->text(), Edit_物品类别->text(), Edit_经手人->text(), Edit_供应商->text(),
        CB_单据类型->currentText(), CB_所属仓库->currentText());
    // A statement that cannot run leaves the last summary standing.
    ShowStatement(m_records, m_grid, DocumentSummaryStatement(f, gCurrentUser.用户.编号));
}

// Runs after each data refresh of the grid. Quantity and amount are looked up by column title, so
// they are found wherever the statement puts them, and a missing quantity column is skipped.
void DocumentSummaryWindow::FormatSummary()
{
    StripCurrencyFormats(*m_grid);
    const int quantityCol = LineColumn(*m_grid, QStringLiteral("数量"));
    if (quantityCol >= 0)
        m_grid->setColFormat(quantityCol, QString());
    const int amountCol = LineColumn(*m_grid, QStringLiteral("金额"));
    // Summed from the grid's own rows, so the total follows what is on display: amounts of 10 and
    // 25.5 add up to 35.5 before rounding to text.
    状态条1->setPartText(1, QStringLiteral("总金额:") + RoundedAmountText(ColumnSum(*m_grid, amountCol)));
    FormatGridNumberColumn(*m_grid, 2);
}

void DocumentSummaryWindow::OpenMovementOfRow()
{
    const int row = m_grid->Row();
    // A row index below 1, or a row without a goods number in column 0, has no item to look up.
    if (row < 1 || m_grid->TextMatrix(row, 0).isEmpty())
        return;
    // Set before the dialog opens: its query reads the goods number from this global and clears it
    // when the dialog is destroyed.
    gMovementGoodsNo = m_grid->TextMatrix(row, 0);
    OpenWindow(GoodsMovementQueryDialog::kWindowName);
}

// Called from the partner pick callback; code and name change together so that the query and the
// display agree.
void DocumentSummaryWindow::OnPartnerPicked(const QString& code, const QString& name)
{
    SetBoxTag(Edit_供应商, code);
    Edit_供应商->setText(name);
}
