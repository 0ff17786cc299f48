/*
 * Lets the user enter an assembly and save it. The constructor builds the widgets and wires the
 * buttons, onCreated adds the two line grids and presets the header, and onFirstActivated fills
 * the warehouse box. Goods chosen in the picker come back through a callback that adds them to the
 * material or the product grid. SaveAssembly reads everything back from the widgets, checks it and
 * lets runSave carry out the actual save.
 */
#include "movements/AssemblyWindow.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Globals.h"
#include "core/ListFilling.h"
#include "core/StyledGrid.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/GoodsCatalogue.h"
#include "movements/AssemblySave.h"
#include "movements/MovementWindowFrame.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/StatusBar.h"
#include "stock/DocumentDates.h"
#include "stock/DocumentTypes.h"

using namespace movement_frame;

namespace {

// The nine titles pair by position with the nine widths below, so a column must be added to or
// removed from both. The width 0 belongs to 编号, which stays in the grid without taking up room.
const QString kProductFormat = QStringLiteral("行号|编号|名称|规格|单位|数量|单价|金额|摘要");
const std::vector<int> kProductWidths{36, 0, 96, 55, 41, 45, 47, 60, 151};

// Builds a captioned bar and hands back two things: the frame through bar and its row layout as
// the result. The caller adds its buttons to that row, where the stretch pushes them to the right.
QHBoxLayout* lineBar(QWidget* window, QBoxLayout* layout, QFrame*& bar, const QString& name, const QString& caption)
{
    bar = new QFrame(window);
    bar->setObjectName(name);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(new QLabel(caption, bar));
    row->addStretch(1);
    layout->addWidget(bar);
    return row;
}

} // namespace

AssemblyWindow::AssemblyWindow(QWidget* parent)
    : Window(parent)
{
    setObjectName(QString::fromLatin1(kWindowName));
    setWindowTitle(QStringLiteral("物品装拆"));
    resize(589, 503);
    auto* layout = new QVBoxLayout(this);
    标签7 = heading(this, layout, QStringLiteral("物品装拆"));
    Fields fields(this, layout);
    Edit_经手人 = fields.readOnly(QStringLiteral("经手人："), QStringLiteral("Edit_经手人"));
    CB_仓库 = fields.combo(QStringLiteral("仓  库："), QStringLiteral("CB_仓库"));
    Edit_单号 = fields.edit(QStringLiteral("单据号："), QStringLiteral("Edit_单号"));
    CapToColumn(Edit_单号, QStringLiteral("库单信息"), QStringLiteral("编号"));
    Time_日期 = fields.date(QStringLiteral("日  期："), QStringLiteral("Time_日期"));
    Edit_备注 = fields.edit(QStringLiteral("备　注："), QStringLiteral("Edit_备注"));

    外形框3 = placeholder(this, layout, QStringLiteral("外形框3"));
    QHBoxLayout* materialBar = lineBar(this, layout, 外形框1, QStringLiteral("外形框1"), QStringLiteral("原料物品"));
    Button_添加原料 = button(外形框1, materialBar, QStringLiteral("添加"), QStringLiteral("Button_添加原料"));
    Button_删除原料 = button(外形框1, materialBar, QStringLiteral("删除"), QStringLiteral("Button_删除原料"));
    外形框4 = placeholder(this, layout, QStringLiteral("外形框4"));
    QHBoxLayout* productBar = lineBar(this, layout, 外形框2, QStringLiteral("外形框2"), QStringLiteral("产出物品"));
    Button_添加 = button(外形框2, productBar, QStringLiteral("添加"), QStringLiteral("Button_添加"));
    Button_删除 = button(外形框2, productBar, QStringLiteral("删除"), QStringLiteral("Button_删除"));

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch(1);
    Button_打印 = button(this, buttons, QStringLiteral("打印"), QStringLiteral("Button_打印"));
    Button_保存 = button(this, buttons, QStringLiteral("保存"), QStringLiteral("Button_保存"));
    状态条1 = new StatusBar(this);
    状态条1->setObjectName(QStringLiteral("状态条1"));
    状态条1->setParts({-1});
    状态条1->setPartText(0, QStringLiteral("统计"));
    layout->addWidget(状态条1);

    connect(Button_添加原料, &QPushButton::clicked, this, [this] { AddMaterials(); });
    connect(Button_删除原料, &QPushButton::clicked, this, [this] { DeleteAssemblyMaterialRow(); });
    connect(Button_添加, &QPushButton::clicked, this, [this] { AddAssemblyProduct(); });
    connect(Button_删除, &QPushButton::clicked, this, [this] { DeleteProductRow(); });
    connect(Button_保存, &QPushButton::clicked, this, [this] { SaveAssembly(); });
}

FlexGrid* AssemblyWindow::materialGrid() const
{
    // Null until onCreated has run; SaveAssembly depends on this to refuse an early call.
    return m_materials ? m_materials->grid() : nullptr;
}

FlexGrid* AssemblyWindow::productGrid() const
{
    return m_products ? m_products->grid() : nullptr;
}

void AssemblyWindow::onCreated()
{
    PresetDocumentDate(*Time_日期);
    DocumentLineGrid::Options materials = DocumentLineGrid::ForLayout(LineLayout::Issue);
    materials.stockLimit = true;
    // The key includes the batch because materials leave a particular batch, so the same goods
    // taken from two batches are two different lines.
    materials.pick.key = PickKey::CodeAndBatch;
    materials.pick.duplicate = PickDuplicate::Ignore;
    m_materials = new DocumentLineGrid(CreateStyledGrid(外形框3, 外形框3, 0), materials, this);
    m_materials->setUp();

    DocumentLineGrid::Options products;
    products.format = kProductFormat;
    products.widths = kProductWidths;
    // Products are told apart by code alone, since saving puts them all in the empty batch and a
    // batch could not distinguish them.
    products.pick.key = PickKey::Code;
    products.pick.duplicate = PickDuplicate::Ignore;
    products.pick.remarkFromPick = false;
    m_products = new DocumentLineGrid(CreateStyledGrid(外形框4, 外形框4, 0), products, this);
    m_products->setUp();

    // The number is drawn when the window is created, not when it is saved, and the box stays
    // editable, so the saved number is whatever the box holds then.
    Edit_单号->setText(DrawDocumentNumber(gConnection, DOC_TYPE_ASSEMBLY));
    Edit_经手人->setText(gCurrentUser.用户.名称);
}

void AssemblyWindow::onFirstActivated()
{
    // The current user's code is passed as the query's parameter.
    FillComboFromTable(CB_仓库, kVisibleWarehousesSql, true, {gCurrentUser.用户.编号});
}

void AssemblyWindow::AddMaterials()
{
    const QString warehouse = comboCode(CB_仓库);
    // A code of "-1" is treated as no warehouse chosen. Materials come out of one warehouse's
    // stock, so the picker cannot be opened without it.
    if (warehouse == QStringLiteral("-1")) {
        MessageBoxService::show(QStringLiteral("请先选择仓库!"));
        return;
    }
    pickGoodsFor(this, warehouse, [this](const GoodsPick& pick) { OnMaterialPicked(pick); });
}

void AssemblyWindow::OnMaterialPicked(const GoodsPick& pick)
{
    // Does nothing when the grid has not been created yet; the other line handlers guard in the
    // same way.
    if (m_materials)
        m_materials->addPicked(pick);
}

void AssemblyWindow::DeleteAssemblyMaterialRow()
{
    if (m_materials)
        m_materials->deleteCurrent();
}

void AssemblyWindow::AddAssemblyProduct()
{
    // Unlike AddMaterials, this needs no chosen warehouse, because products are picked from the
    // catalogue and not from stock.
    pickGoodsFor(this, QString(), [this](const GoodsPick& pick) { OnProductPicked(pick); });
}

void AssemblyWindow::OnProductPicked(const GoodsPick& pick)
{
    if (m_products)
        m_products->addPicked(pick);
}

void AssemblyWindow::DeleteProductRow()
{
    if (m_products)
        m_products->deleteCurrent();
}

MovementHeader AssemblyWindow::gatherHeader() const
{
    // The right the window was opened with travels in the header, so the save can check it again.
    return userHeader(Edit_单号->text(), comboCode(CB_仓库), Edit_备注->text(), Time_日期->date(), m_openedWithRight);
}

// Returns false if the grids do not exist or a date box is refused; otherwise the result is that
// of runSave.
bool AssemblyWindow::SaveAssembly()
{
    FlexGrid* materials = materialGrid();
    FlexGrid* products = productGrid();
    if (!materials || !products)
        return false;
    // A cell still being edited has to be finished first, or the lines read below could miss what
    // the user just typed.
    for (FlexGrid* g : {materials, products})
        if (g->isEditing())
            g->FinishEditing();
    if (!CheckDateBoxes(this))
        return false;
    // Header and lines are read once into locals, so the completeness check and the save work on
    // the same values even if a widget changes in between.
    const MovementHeader header = gatherHeader();
    const std::vector<MovementLine> materialLines = gridLines(*materials);
    const std::vector<MovementLine> productLines = gridLines(*products);
    SaveCourse course;
    // An empty text means the document is complete.
    course.incomplete = AssemblyIncompleteText(header, materialLines, productLines);
    course.question = QStringLiteral("请确认本次装拆信息是否正确,继续请点击是。");
    course.askFirst = true;
    course.rememberDate = header.日期;
    // The lambda captures the locals above by reference, so runSave must call it before returning
    // and must not keep it for later.
    return runSave(this, course,
                   [&] { return SaveAssemblyDocument(gConnection, header, materialLines, productLines); });
}
