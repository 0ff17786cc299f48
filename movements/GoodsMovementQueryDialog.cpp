/*
 * Asks for a period and then takes one of two ways. With a callback set it only passes the period
 * on; otherwise it builds the movement statement for the goods number in a global, checks that it
 * yields something and opens the movement window. Input and result travel through globals, so
 * callers fill theirs before opening the dialog, and the dialog clears its inputs when destroyed.
 */
#include "movements/GoodsMovementQueryDialog.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "core/Globals.h"
#include "core/SystemLog.h"
#include "masterdata/GoodsCatalogue.h"
#include "masterdata/MasterDataGlobals.h"
#include "movements/GoodsMovementWindow.h"
#include "movements/GoodsMovements.h"
#include "platform/db/Connection.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"

namespace {

QDateEdit* dateBox(QWidget* parent, const QString& name)
{
    auto* box = new DateBox(QDate::currentDate(), parent);
    box->setObjectName(name);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    return box;
}

} // namespace

GoodsMovementQueryDialog::GoodsMovementQueryDialog(QWidget* parent)
    : Window(parent)
{
    setWindowTitle(QStringLiteral("物品流动明细查询"));
    标签1 = new QLabel(QStringLiteral("　 请选择一个时间段"), this);
    Time_开始时间 = dateBox(this, QStringLiteral("Time_开始时间"));
    Time_结束时间 = dateBox(this, QStringLiteral("Time_结束时间"));
    Button_查询 = new QPushButton(QStringLiteral("查询(&F)"), this);
    Button_关闭 = new QPushButton(QStringLiteral("关闭(&C)"), this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(标签1, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("开始时间："), this), 1, 0);
    layout->addWidget(Time_开始时间, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("结束时间："), this), 2, 0);
    layout->addWidget(Time_结束时间, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_查询);
    buttons->addWidget(Button_关闭);
    layout->addLayout(buttons, 3, 0, 1, 2);
    resize(300, 150);
    connect(Button_查询, &QPushButton::clicked, this, &GoodsMovementQueryDialog::QueryMovements);
    connect(Button_关闭, &QPushButton::clicked, this, &QWidget::close);
}

void GoodsMovementQueryDialog::onCreated()
{
    const QDate today = QDate::currentDate();
    Time_开始时间->setDate(QDate(today.year(), today.month(), 1));
    // A caller may set its own title beforehand; an empty one keeps the title from the
    // constructor.
    if (!gMovementQueryTitle.isEmpty())
        setWindowTitle(gMovementQueryTitle);
}

// Clears what the caller handed in, so that the next opening does not inherit an old goods number,
// title or callback.
void GoodsMovementQueryDialog::onWillBeDestroyed()
{
    gMovementGoodsNo.clear();
    gMovementQueryTitle.clear();
    gGoodsFlowQueryCallback = nullptr;
}

void GoodsMovementQueryDialog::QueryMovements()
{
    if (!CheckDateBoxes(this))
        return;
    const QString startDay = Time_开始时间->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString endDay = Time_结束时间->date().toString(QStringLiteral("yyyy-MM-dd"));
    // The end day counts in full: 2024-05-31 becomes "2024-05-31 23:59:59". The period shown to
    // the user keeps the plain day.
    const QString end = endDay + QStringLiteral(" 23:59:59");
    if (gGoodsFlowQueryCallback) {
        // The routine may close this dialog, which clears the slot.
        const GoodsFlowQueryCallback handOver = gGoodsFlowQueryCallback;
        handOver(startDay, end);
        return;
    }
    const StockStatement statement =
        GoodsStockStatement(gMovementGoodsNo, startDay, end, gCurrentUser.用户.编号);
    // Two outcomes are kept apart: a false return is a database error, while success with no name
    // means no movement in the period. Both leave the dialog open for another try.
    std::optional<QString> goodsName;
    if (!FirstMovementGoodsName(gConnection, statement, goodsName)) {
        MessageBoxService::show(gConnection.errorText());
        return;
    }
    if (!goodsName) {
        MessageBoxService::show(QStringLiteral("该物品在这时间段内没出入库记录"));
        return;
    }
    // Statement and period must be in place before the movement window opens, because it reads
    // them while being created. They also no longer depend on the goods number, which goes when
    // this dialog is destroyed.
    gMovementSql = statement;
    gMovementPeriod = startDay + QStringLiteral(" ～ ") + endDay;
    WriteSystemLog(QStringLiteral("查看物品流动明细:") + *goodsName);
    close();
    OpenGoodsMovementWindow();
}

void OpenGoodsMovementQueryDialog()
{
    WindowLoader::loadModal(new GoodsMovementQueryDialog);
}
