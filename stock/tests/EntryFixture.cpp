/*
 * Prepares a database, a logged-in user and registered windows for stock entry tests, then offers
 * two ways to work. One drives a StockEntryWindow through its grid, combo boxes and goods picker
 * as a user would. The other builds an EntryDocumentInput and saves it directly, which stockIn
 * uses to put goods in stock before a test.
 */
#include "stock/tests/EntryFixture.h"

#include <QComboBox>

#include "core/WindowRegistry.h"
#include "masterdata/MasterDataWindows.h"
#include "platform/grid/FlexGrid.h"
#include "stock/DocumentTypes.h"
#include "stock/StockWindows.h"

void EntryTest::SetUp()
{
    StockTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    exec(QStringLiteral("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')"));
    // Grants warehouses 1 and 2 to the employee who is logged in below; input() relies on
    // warehouse 1.
    exec(QStringLiteral("INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES ('1', '1000002'), ('2', '1000002')"));
    exec(QStringLiteral("INSERT INTO 操作方式 (编号, 名称, 类型) VALUES ('11', '领用', 0), ('12', '赠送', 0), "
                        "('21', '退库', 1), ('22', '盘盈', 1)"));
    exec(QStringLiteral("INSERT INTO 供应商信息 (编号, 名称, 级别) VALUES ('5001', '甲公司', 1)"));
    logIn(QStringLiteral("1000002"));
    RegisterStockWindows();
    RegisterMasterDataWindows();
}

void EntryTest::pickNext(const std::vector<GoodsPick>& picks)
{
    // Call this before the action that opens the picker. The handler runs later, so it holds its
    // own copy of the picks and hands them over one by one, in order.
    windows.onModal(QStringLiteral("GoodsManagerWindow"), [picks](Window&) {
        for (const GoodsPick& pick : picks)
            gGoodsPickCallback(pick);
    });
}

GoodsPick EntryTest::batch(const char* goods, const char* batch, const char* stock, const char* price)
{
    GoodsPick p = item(goods, price);
    p.发票号 = QString::fromUtf8(batch);
    // The stock text comes first and the separator follows it, even though nothing comes after.
    p.备注 = QString::fromUtf8(stock) + kGoodsPickSeparator;
    return p;
}

GoodsPick EntryTest::item(const char* goods, const char* price, const char* quantity)
{
    GoodsPick p;
    p.编号 = QString::fromUtf8(goods);
    // The name is built from the last two characters of the goods number, so one ending in 01
    // becomes 商品01; input() names its line the same way.
    p.名称 = QStringLiteral("商品") + p.编号.right(2);
    p.单位 = QStringLiteral("个");
    p.单价 = QString::fromUtf8(price);
    p.数量 = QString::fromUtf8(quantity);
    return p;
}

void EntryTest::type(StockEntryWindow& w, int row, const char* caption, const char* text)
{
    FlexGrid* g = w.grid();
    const int col = LineColumn(*g, QString::fromUtf8(caption));
    // The text goes in before the signal, so a slot that reads the cell sees the new value.
    g->setTextMatrix(row, col, QString::fromUtf8(text));
    emit g->afterEdit(row, col);
}

QString EntryTest::cell(StockEntryWindow& w, int row, const char* caption)
{
    return w.grid()->TextMatrix(row, LineColumn(*w.grid(), QString::fromUtf8(caption)));
}

void EntryTest::choose(QComboBox* combo, const char* text)
{
    const int index = combo->findText(QString::fromUtf8(text));
    // findText gives -1 for a missing entry, and setting that index would clear the selection. The
    // assertion leaves only this helper, so the calling test runs on.
    ASSERT_GE(index, 0) << text;
    combo->setCurrentIndex(index);
}

EntryDocumentInput EntryTest::input(int type, const QString& number, const char* goods, const char* quantity,
                                    const char* price, const char* batch) const
{
    EntryDocumentInput in;
    in.type = type;
    in.number = number;
    in.handler = QStringLiteral("1000002");
    in.company = QStringLiteral("20001");
    in.warehouse = QStringLiteral("1");
    in.date = QDate(2026, 12, 17);
    in.initiator = person(2);
    EntryLineInput line;
    line.编号 = QString::fromUtf8(goods);
    line.名称 = QStringLiteral("商品") + line.编号.right(2);
    line.数量 = QString::fromUtf8(quantity);
    line.单价 = QString::fromUtf8(price);
    line.发票号 = QString::fromUtf8(batch);
    in.lines.push_back(line);
    return in;
}

int EntryTest::documents(const QString& number)
{
    // Adds header and detail rows: one header with two details gives 3, and 0 means neither table
    // holds the number.
    return column(QStringLiteral("SELECT COUNT(*) FROM 库单信息 WHERE 编号 = ?"), {number}).value(0).toInt()
        + column(QStringLiteral("SELECT COUNT(*) FROM 库房明细 WHERE 单据编号 = ?"), {number}).value(0).toInt();
}

void EntryTest::stockIn(const char* goods, const char* batch, const char* quantity, const char* price)
{
    // Static, so numbers run on as IN1, IN2 and so forth across tests in the same process.
    static int received = 0;
    EntryDocumentInput in = input(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("IN%1").arg(++received), goods, quantity, price);
    // The batch is set on the document here, while input() puts its own batch argument on the
    // line.
    in.invoiceNo = QString::fromUtf8(batch);
    const EntrySaveOutcome outcome = SaveEntryDocument(conn, in);
    ASSERT_TRUE(outcome.saved && outcome.effective) << outcome.message.toStdString();
}
