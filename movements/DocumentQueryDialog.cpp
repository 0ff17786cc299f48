/*
 * Lets the user pick a period, a warehouse and a document group, then passes the choice to one of
 * two list windows. gDocumentQueryTarget says which one and must be set before the query button is
 * pressed. The choice is stored in that window's global conditions first, because the registered
 * opener receives only the target number. The dialog then closes, whether or not a list was
 * opened.
 */
#include "movements/DocumentQueryDialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "core/Globals.h"
#include "core/SystemLog.h"
#include "movements/DocumentQueries.h"
#include "movements/QueryWindowParts.h"
#include "platform/ui/DateBox.h"

namespace {

// A local static is created on first use, so an opener can be registered at any point of start-up.
// The reference lets the registration replace it; a later one takes the place of the earlier.
DocumentListOpener& listOpener()
{
    static DocumentListOpener opener;
    return opener;
}

} // namespace

void RegisterDocumentListOpener(DocumentListOpener opener)
{
    listOpener() = std::move(opener);
}

DocumentQueryDialog::DocumentQueryDialog(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("单据查询"));
    resize(293, 306);
    Time_开始时间 = QueryDateBox(this);
    Time_开始时间->setObjectName(QStringLiteral("Time_开始时间"));
    Time_结束时间 = QueryDateBox(this);
    Time_结束时间->setObjectName(QStringLiteral("Time_结束时间"));
    CB_仓库 = new QComboBox(this);
    CB_单据类型 = new QComboBox(this);
    const std::pair<const char*, int> groups[] = {{"入库单据", DOC_GROUP_RECEIPTS},   {"出库单据", DOC_GROUP_ISSUES},
                                                  {"装拆单据", DOC_GROUP_ASSEMBLY},   {"调拨单据", DOC_GROUP_TRANSFERS},
                                                  {"盘点单据", DOC_GROUP_STOCKTAKING}, {"报损单报", DOC_GROUP_DAMAGE}};
    // The group number is stored as item data and read back on a query, so the captions can change
    // freely. Pickups are not offered here.
    for (const auto& [text, group] : groups)
        CB_单据类型->addItem(QString::fromUtf8(text), qint64(group));
    Button_查询 = new QPushButton(QStringLiteral("查询(&F)"), this);
    Button_关闭 = new QPushButton(QStringLiteral("关闭(&C)"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("开始时间"), Time_开始时间);
    form->addRow(QStringLiteral("结束时间"), Time_结束时间);
    form->addRow(QStringLiteral("仓库"), CB_仓库);
    form->addRow(QStringLiteral("单据类型"), CB_单据类型);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_查询);
    buttons->addWidget(Button_关闭);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("　 请选择一个时间段"), this));
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(Button_查询, &QPushButton::clicked, this, &DocumentQueryDialog::RunDocumentQuery);
    connect(Button_关闭, &QPushButton::clicked, this, &QWidget::close);
}

void DocumentQueryDialog::onCreated()
{
    FillViewableWarehouses(CB_仓库);
    const QDate today = QDate::currentDate();
    // Moves the start to the first of the current month, so on 17 March it shows 1 March. The end
    // keeps the date QueryDateBox gave it.
    Time_开始时间->setDate(QDate(today.year(), today.month(), 1));
}

void DocumentQueryDialog::RunDocumentQuery()
{
    // When the check fails the dialog stays open, with no conditions changed and nothing logged.
    if (!CheckDateBoxes(this))
        return;
    const QString start = Time_开始时间->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString end = Time_结束时间->date().toString(QStringLiteral("yyyy-MM-dd"));
    DocumentQueryConditions choice;
    choice.start = start;
    // The end gets the last second of its day so that the whole day is included; the query builder
    // cuts this time off and adds it again.
    choice.end = Time_结束时间->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    // Without a selection the warehouse becomes "-1", meaning all, and the group 0, for which no
    // list statement exists.
    choice.warehouse = CB_仓库->currentIndex() < 0 ? QStringLiteral("-1") : QString::number(CB_仓库->currentData().toLongLong());
    choice.group = CB_单据类型->currentIndex() < 0 ? 0 : static_cast<int>(CB_单据类型->currentData().toLongLong());
    const QString period = start + QStringLiteral(" 至 ") + end;
    // Read once, so that the stored conditions and the opener refer to the same window.
    const int target = gDocumentQueryTarget;
    if (target == 1) {
        // Only the target window's conditions are replaced; the other list keeps its last choice.
        gDocumentQueryConditions = choice;
        WriteSystemLog(QStringLiteral("查看") + CB_仓库->currentText() + CB_单据类型->currentText() + QStringLiteral("单据:")
                       + period);
    } else if (target == 2) {
        gMyDocumentsConditions = choice;
        WriteSystemLog(QStringLiteral("查看私人单据:") + period);
    }
    // Runs after the conditions are stored, so the window can build its list from them. Any other
    // target, or no registered opener, opens nothing.
    if ((target == 1 || target == 2) && listOpener())
        listOpener()(target);
    close();
}
