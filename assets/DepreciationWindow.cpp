/*
 * Lists asset depreciation in a report viewer, narrowed by date ranges and picked codes. The
 * constructor places and wires the controls; onCreated then builds the report and viewer, which
 * the button handlers depend on. A query runs from the boxes through filterInput to
 * BuildDepreciationFilter, and its SQL and bound values go to the report together. The values also
 * stay in m_queryValues, because SaveDepreciationLayout takes the query off the report while it
 * writes the layout file and must put it back. The pickers answer later through a shared global
 * callback, which fills a box's text and its tag.
 */
#include "assets/DepreciationWindow.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include "assets/AssetWindowParts.h"
#include "core/Globals.h"
#include "core/ReportFiles.h"
#include "core/SystemLog.h"
#include "core/WindowRegistry.h"
#include "masterdata/CategoryTreePickerWindow.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/MasterDataRules.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/StatusBar.h"

namespace {

// BuildDepreciationFilter returns text that starts with a space, so it can be appended as it is;
// with an empty filter this statement runs alone and lists the whole view.
const QString kViewQuery = QStringLiteral("SELECT * FROM  折旧查询");

QString placeholders(qsizetype n)
{
    // One mark per value: 3 gives "?, ?, ?". The caller must append the same number of parameters.
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// A day range over a date or date-time column: from the first day's start up
// to, not including, the day after the last, so a time later on the last day
// still counts.
void addDays(QStringList& conditions, QVariantList& params, const char* column, const QDate& from, const QDate& to)
{
    // The column name goes into the SQL text because a name cannot be bound, so pass only fixed
    // names here. For 2024-03-01 to 2024-03-31 the bound values are 2024-03-01 and 2024-04-01, and
    // a time of 17:30 on the 31st still matches. A range whose end lies before its start matches
    // no row.
    conditions << QStringLiteral("%1 >= ? AND %1 < ?").arg(QString::fromUtf8(column));
    params << from.toString(QStringLiteral("yyyy-MM-dd")) << to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
}

void addCodes(QStringList& conditions, QVariantList& params, const char* column, const QString& tag)
{
    const QStringList codes = QuotedCodes(tag);
    // Leaving here adds neither text nor values. Going on would build "IN ()", which PostgreSQL
    // rejects. A ticked group with no usable codes therefore does not narrow the list.
    if (codes.isEmpty())
        return;
    conditions << QStringLiteral("%1 IN (%2)").arg(QString::fromUtf8(column), placeholders(codes.size()));
    for (const QString& code : codes)
        params << code;
}

} // namespace

QStringList QuotedCodes(const QString& tag)
{
    // The pattern covers the whole tag and wants at least one quoted code: 'a','b' passes, while
    // a,b without quotes or a trailing comma does not. It is static so that it is compiled once.
    static const QRegularExpression list(QStringLiteral(R"(^'[^']*'(,'[^']*')*$)"));
    if (!list.match(tag).hasMatch())
        return {};
    QStringList codes;
    // Each piece loses its first and last character, the quotes: '0101' is six characters long, so
    // mid(1, 4) leaves 0101.
    for (const QString& quoted : tag.split(u','))
        codes << quoted.mid(1, quoted.size() - 2);
    return codes;
}

AssetStatement BuildDepreciationFilter(const DepreciationFilterInput& input)
{
    // The marks are positional, so each helper appends its condition and its values in the same
    // call. Changing the order of the groups is harmless as long as both lists grow together.
    QStringList conditions;
    QVariantList params;
    if (input.byRegistration)
        addDays(conditions, params, "登记日期", input.registeredFrom, input.registeredTo);
    if (input.byEntry)
        addDays(conditions, params, "入账日期", input.entryFrom, input.entryTo);
    if (input.byDepartment)
        addCodes(conditions, params, "部门编号", input.departmentCodes);
    if (input.byCategory)
        addCodes(conditions, params, "类别编号", input.categoryCodes);
    if (conditions.isEmpty())
        return {};
    // With the entry range ticked and two departments picked, the text is " where 入账日期 >= ? AND
    // 入账日期 < ? and 部门编号 IN (?, ?)" and there are four values, the two dates first.
    return {QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")), params};
}

// SaveDepreciationLayout writes this file and loadLayout tries it first, so both have to go
// through this function.
QString DepreciationLayoutPath()
{
    return ReportTemplatePath(QStringLiteral("Zhejiu2.grf"));
}

QString DepreciationTemplatePath()
{
    return ReportTemplatePath(QStringLiteral("Zhejiu.grf"));
}

// The report and viewer are still null when this returns. The print and export lambdas read the
// member when clicked, not when connected, so they see the report onCreated makes.
DepreciationWindow::DepreciationWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("固定资产折旧"));
    resize(1000, 640);
    // The date boxes belong to the window, not to the group they appear in, so their coordinates
    // are the window's: the group at x = 8 has its first box at 16. Call this after the group is
    // made, because a later sibling is stacked above an earlier one.
    const auto dateBox = [this](int x, int y, const QString& name) {
        QDateEdit* box = AssetDateBox(this);
        box->setObjectName(name);
        box->setGeometry(x, y, 110, 24);
        return box;
    };
    // All groups share the top 4 and the height 74, so they end at 78, just above the list frame
    // that starts at 84.
    const auto group = [this](int x, int width) {
        auto* box = new QGroupBox(this);
        box->setGeometry(x, 4, width, 74);
        return box;
    };
    分组框1 = group(8, 250);
    Chk_入账日期 = new QCheckBox(分组框1);
    Chk_入账日期->setGeometry(8, 10, 20, 20);
    标签1 = new QLabel(QStringLiteral("入账日期"), 分组框1);
    标签1->setGeometry(30, 10, 80, 20);
    Time_入账日期开始 = dateBox(16, 44, QStringLiteral("Time_入账日期开始"));
    Time_入账日期结束 = dateBox(134, 44, QStringLiteral("Time_入账日期结束"));
    分组框4 = group(264, 250);
    Chk_登记日期 = new QCheckBox(分组框4);
    Chk_登记日期->setGeometry(8, 10, 20, 20);
    标签4 = new QLabel(QStringLiteral("登记日期"), 分组框4);
    标签4->setGeometry(30, 10, 80, 20);
    Time_登记日期开始 = dateBox(272, 44, QStringLiteral("Time_登记日期开始"));
    Time_登记日期结束 = dateBox(390, 44, QStringLiteral("Time_登记日期结束"));
    分组框2 = group(520, 180);
    Chk_使用部门 = new QCheckBox(分组框2);
    Chk_使用部门->setGeometry(8, 10, 20, 20);
    标签2 = new QLabel(QStringLiteral("使用部门"), 分组框2);
    标签2->setGeometry(30, 10, 80, 20);
    Edit_使用部门 = new QLineEdit(分组框2);
    Edit_使用部门->setReadOnly(true);
    Edit_使用部门->setGeometry(8, 40, 130, 24);
    Button_选择部门 = new QPushButton(QStringLiteral("…"), 分组框2);
    Button_选择部门->setGeometry(142, 40, 30, 24);
    分组框3 = group(706, 180);
    Chk_资产类别 = new QCheckBox(分组框3);
    Chk_资产类别->setGeometry(8, 10, 20, 20);
    标签3 = new QLabel(QStringLiteral("资产类别"), 分组框3);
    标签3->setGeometry(30, 10, 80, 20);
    Edit_资产类别 = new QLineEdit(分组框3);
    Edit_资产类别->setReadOnly(true);
    Edit_资产类别->setGeometry(8, 40, 130, 24);
    Button_选择类别 = new QPushButton(QStringLiteral("…"), 分组框3);
    Button_选择类别->setGeometry(142, 40, 30, 24);
    分组框5 = group(900, 90);
    标签5 = new QLabel(QStringLiteral("确认"), 分组框5);
    标签5->setGeometry(8, 6, 60, 18);
    Cbutton_查询 = AssetPictureButton(QStringLiteral("查询"), 分组框5);
    Cbutton_查询->move(9, 38);
    画板 = new Canvas(this);
    画板->hide();
    Cbutton_帮助 = AssetPictureButton(QStringLiteral("帮助"), this);
    Cbutton_设置可视列 = AssetPictureButton(QStringLiteral("设置可视列"), this, 90);
    Cbutton_打印 = AssetPictureButton(QStringLiteral("打印"), this);
    Cbutton_导出 = AssetPictureButton(QStringLiteral("导出"), this);
    Cbutton_帮助->move(8, 0);
    外形框1 = new QFrame(this);
    外形框1->setGeometry(8, 84, 982, 480);
    状态条1 = new StatusBar(this);
    状态条1->setSizeGripEnabled(false);

    connect(Cbutton_查询, &QAbstractButton::clicked, this, &DepreciationWindow::QueryDepreciation);
    connect(Cbutton_设置可视列, &QAbstractButton::clicked, this, &DepreciationWindow::SaveDepreciationLayout);
    connect(Cbutton_打印, &QAbstractButton::clicked, this, [this] { PreviewReport(*DepreciationReport, this, ReportOutput::PreviewMode::Modeless); });
    connect(Cbutton_导出, &QAbstractButton::clicked, this,
            [this] { ExportReportToProgramFolder(*DepreciationReport, QStringLiteral("固定资产折旧表细表"), this); });
    connect(Button_选择部门, &QAbstractButton::clicked, this, &DepreciationWindow::PickDepreciationDepartments);
    connect(Button_选择类别, &QAbstractButton::clicked, this, &DepreciationWindow::PickDepreciationCategories);
}

void DepreciationWindow::onCreated()
{
    m_painter.Bind(画板);
    for (PictureButton* button : {Cbutton_查询, Cbutton_帮助, Cbutton_设置可视列, Cbutton_打印, Cbutton_导出})
        m_painter.Paint(button);
    DepreciationReport = new Report(this);
    DepreciationViewer = new ReportViewer(this);
    DepreciationViewer->setObjectName(QStringLiteral("DepreciationViewer"));
    DepreciationViewer->setGeometry(外形框1->geometry());
    // Connection and detail settings follow the load, so they hold whichever layout file was read
    // and nothing in it can override them.
    loadLayout();
    DepreciationReport->setConnection(&gConnection);
    DepreciationReport->design().detail.fitText = true;
    DepreciationViewer->setReport(DepreciationReport);
    DepreciationViewer->setGridTitle3D(true);
    DepreciationViewer->setShowHeader(false);
    DepreciationViewer->setBorderStyle(3);
    DepreciationViewer->setGridCenterView(false);
    DepreciationViewer->setBackgroundColor(0x808080);
    DepreciationViewer->setResortable(true);
    DepreciationViewer->setColumnMove(false);
    DepreciationViewer->start();
    DepreciationViewer->resizeColumnToFitText();
    onSizeChanged();
}

void DepreciationWindow::loadLayout()
{
    // A user's layout that no longer loads (cut short, edited by hand) must
    // not leave the window without columns: the delivered one takes over.
    if (QFile::exists(DepreciationLayoutPath()) && DepreciationReport->loadFromFile(DepreciationLayoutPath()))
        return;
    DepreciationReport->loadFromFile(DepreciationTemplatePath());
}

void DepreciationWindow::onSizeChanged()
{
    // The status bar is placed first because the button row is measured from its top, and the
    // buttons go from right to left because each takes its x from its neighbour. The frame ends 40
    // above the status bar and the buttons start 33 above it, a gap of 7. At a width of 1000 the
    // frame gets 1000 − 10 − 8 = 982, as in the constructor.
    const int w = width();
    const int h = height();
    分组框5->move(w - 10 - 分组框5->width(), 分组框5->y());
    状态条1->setGeometry(0, h - 状态条1->sizeHint().height(), w, 状态条1->sizeHint().height());
    const int buttonsTop = 状态条1->y() - 33;
    Cbutton_导出->move(w - 10 - Cbutton_导出->width(), buttonsTop);
    Cbutton_打印->move(Cbutton_导出->x() - 15 - Cbutton_打印->width(), buttonsTop);
    Cbutton_设置可视列->move(Cbutton_打印->x() - 15 - Cbutton_设置可视列->width(), buttonsTop);
    Cbutton_帮助->move(Cbutton_帮助->x(), buttonsTop);
    外形框1->resize(w - 10 - 外形框1->x(), h - 状态条1->height() - 40 - 外形框1->y());
    // Before onCreated there is no viewer, and a size change moves only the controls.
    if (DepreciationViewer)
        DepreciationViewer->setGeometry(外形框1->geometry());
}

DepreciationFilterInput DepreciationWindow::filterInput() const
{
    // Dates and codes are copied even for groups that are not ticked; BuildDepreciationFilter
    // looks at them only when the flag is set.
    DepreciationFilterInput in;
    in.byEntry = Chk_入账日期->isChecked();
    in.entryFrom = Time_入账日期开始->date();
    in.entryTo = Time_入账日期结束->date();
    in.byRegistration = Chk_登记日期->isChecked();
    in.registeredFrom = Time_登记日期开始->date();
    in.registeredTo = Time_登记日期结束->date();
    in.byDepartment = Chk_使用部门->isChecked();
    // The box shows names; the codes to filter by are in its tag.
    in.departmentCodes = BoxTag(Edit_使用部门);
    in.byCategory = Chk_资产类别->isChecked();
    in.categoryCodes = BoxTag(Edit_资产类别);
    return in;
}

void DepreciationWindow::QueryDepreciation()
{
    // Leaving here keeps the previous list and writes no log entry.
    if (!CheckDateBoxes(this))
        return;
    WriteSystemLog(QStringLiteral("查看固定资产折旧"));
    const AssetStatement filter = BuildDepreciationFilter(filterInput());
    // SaveDepreciationLayout gets the SQL back from the report but the values from here, so the
    // two must change together.
    m_queryValues = filter.params;
    DepreciationReport->setQuery(kViewQuery + filter.sql, filter.params);
    DepreciationViewer->refresh();
    DepreciationViewer->resizeColumnToFitText();
}

void DepreciationWindow::SaveDepreciationLayout()
{
    DepreciationViewer->showColumnVisibleDialog();
    DepreciationViewer->postColumnLayout();
    DepreciationViewer->refresh();
    DepreciationViewer->resizeColumnToFitText();
    // The saved layout carries no query: the next window lists nothing until 查询.
    const QString query = DepreciationReport->querySql();
    DepreciationReport->setQuery(QString());
    const bool saved = DepreciationReport->saveToFile(DepreciationLayoutPath());
    // Read before the query is put back, so that call cannot change the error reported below.
    const QString error = DepreciationReport->errorText();
    // Done after a failed save as well, so the list keeps its query and values either way.
    DepreciationReport->setQuery(query, m_queryValues);
    if (!saved)
        MessageBoxService::show(QStringLiteral("可视列保存失败！错误信息:\r\n") + error, MessageBoxService::Warning);
}

void DepreciationWindow::PickDepreciationDepartments()
{
    // The picker may answer after this window has closed; the guarded pointer is then null and the
    // answer is dropped.
    QPointer<DepreciationWindow> self(this);
    gCategoryPickCallback = [self](const QString& codes, const QString& names) {
        if (!self)
            return;
        self->Edit_使用部门->setText(names);
        // Names and codes must be set together, or the box would show departments other than those
        // the query uses.
        SetBoxTag(self->Edit_使用部门, codes);
    };
    gCategoryPickMode = CATEGORY_PICK_ORG;
    gCategoryPickSingle = 0;
    OpenWindow(CategoryTreePickerWindow::kWindowName);
}

void DepreciationWindow::PickDepreciationCategories()
{
    // Both pickers use the same global callback and mode, so opening one replaces what the other
    // left there. They are set before the picker window opens.
    QPointer<DepreciationWindow> self(this);
    gCategoryPickCallback = [self](const QString& codes, const QString& names) {
        if (!self)
            return;
        self->Edit_资产类别->setText(names);
        SetBoxTag(self->Edit_资产类别, codes);
    };
    gCategoryPickMode = CATEGORY_PICK_ASSET;
    gCategoryPickSingle = 0;
    OpenWindow(CategoryTreePickerWindow::kWindowName);
}
