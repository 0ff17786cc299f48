/*
 * Drives a purchase receipt window through its line cells, its cash payment box and its date box,
 * and checks that what is shown, what is totalled and what reaches the database agree. Each test
 * opens a receipt with one line, types input that has to be refused and tries to save, then types
 * valid input into the same window and saves that. The order matters: a refused save leaves the
 * window open for the next attempt, while a successful one closes it, which shows as a null
 * QPointer.
 */
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <utility>

#include "platform/grid/FlexGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/StatusBar.h"
#include "stock/DocumentLineGrid.h"
#include "stock/PurchaseReceiptWindow.h"
#include "stock/tests/EntryFixture.h"

// What a user types into the entry window's cells and date box is read once,
// the same way by the amounts, the totals and the save: what the save would
// refuse shows no amount, is named with its reason, and nothing is written.
class TypedInputWindowsTest : public EntryTest {
protected:
    // The result is null when the window did not open, so callers assert on it before use.
    // Otherwise the receipt has a warehouse, a supplier and one item line, and a test only has to
    // type over the value it is about.
    QPointer<PurchaseReceiptWindow> openReceipt()
    {
        QPointer<PurchaseReceiptWindow> w = open<PurchaseReceiptWindow>();
        if (!w)
            return w;
        choose(w->CB_仓库, "一号库");
        w->OnSupplierPicked(QStringLiteral("5001"), QStringLiteral("甲公司"));
        // The pick is prepared before the click, because click() runs the button's handler before
        // it returns.
        pickNext({item("13000010", "2", "3")});
        w->Button_添加->click();
        return w;
    }

    // Answers the question and clicks 保存; the messages that followed.
    QStringList save(PurchaseReceiptWindow& w)
    {
        // Remembering the count returns only this save's messages. The question is the first of
        // them, at index 0, and what the save reports follows from index 1.
        const qsizetype before = boxes.texts().size();
        boxes.answer(MessageBoxService::Yes);
        w.Button_保存->click();
        settle();
        return boxes.texts().mid(before);
    }

    // `box` has to be a DateBox, whose line edit is reached through the cast. Focus is settled
    // before the selection, so that focus handling cannot undo it and the keys replace the whole
    // date.
    static void typeDate(QDateEdit* box, const char* text)
    {
        box->setFocus();
        settle();
        qobject_cast<DateBox*>(box)->lineEdit()->selectAll();
        QTest::keyClicks(box, QString::fromUtf8(text));
    }
};

TEST_P(TypedInputWindowsTest, NumberCellsTheSaveWouldRefuseAreNamedWithTheirReason)
{
    QPointer<PurchaseReceiptWindow> w = openReceipt();
    ASSERT_TRUE(w);
    struct Case {
        const char* caption;
        const char* typed;
        const char* reason;
    };
    const Case cases[] = {
        {"数量", "abc", "数量不是数字"},
        {"数量", "1e20", "数量超出范围"},
        {"数量", "123456789012345678901234567890", "数量超出范围"},
        {"数量", "1,00", "数量不是数字"},
        {"单价", "abc", "单价不是数字"},
        {"单价", "100000000000", "单价超出范围"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Both cells go back to valid numbers first, so the only thing left to refuse is the value
        // of this case and not one from the case before.
        type(*w, 1, "数量", "3");
        type(*w, 1, "单价", "2");
        type(*w, 1, c.caption, c.typed);
        // No amount, so the totals leave the line out as the save will.
        EXPECT_EQ(cell(*w, 1, "金额"), QString());
        EXPECT_EQ(w->grid()->CellForeColor(1, LineColumn(*w->grid(), QString::fromUtf8(c.caption))), 0x0000FF);
        EXPECT_TRUE(SumLines(*w->grid()).amount.isZero());
        const QStringList shown = save(*w);
        ASSERT_TRUE(w);
        // Message 0 is the question, so the refusal is message 1: the item's name, then the
        // reason. value(1) gives an empty string if there is no such message, so the check fails
        // without an index error.
        EXPECT_EQ(shown.value(1), QStringLiteral("保存采购商品信息'商品10'出错！") + QString::fromUtf8(c.reason));
        EXPECT_EQ(cell(*w, 1, c.caption), QString::fromUtf8(c.typed));
        EXPECT_EQ(documents(w->Edit_单号->text()), 0);
        // This counts the whole table, not one document, which works because the only successful
        // save comes after the loop.
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库房明细")), Texts({"0"}));
    }

    // Thousands as people write them: the amount, the totals and the save agree.
    type(*w, 1, "单价", "2");
    type(*w, 1, "数量", "1,000");
    EXPECT_EQ(cell(*w, 1, "金额"), QStringLiteral("2000"));
    EXPECT_EQ(w->grid()->CellForeColor(1, LineColumn(*w->grid(), QStringLiteral("数量"))), 0);
    // Decimal4 counts in ten-thousandths: 1000 × 2 = 2000 is 20000000 units.
    EXPECT_EQ(SumLines(*w->grid()).amount, Decimal4::fromUnits(20000000));
    // Read before saving, since the window and its number box are gone after a successful save.
    const QString number = w->Edit_单号->text();
    EXPECT_EQ(save(*w).value(1), QStringLiteral("采购单保存成功！"));
    EXPECT_FALSE(w);
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价 FROM 库房明细 WHERE 单据编号 = ?"), {number}), Texts({"1000|2"}));
}

TEST_P(TypedInputWindowsTest, HeaderAmountsThatAreNoNumberAreNamedAndKept)
{
    QPointer<PurchaseReceiptWindow> w = openReceipt();
    ASSERT_TRUE(w);
    type(*w, 1, "数量", "3");
    type(*w, 1, "单价", "2");
    for (const auto& [typed, reason] : {std::pair{"abc", "现金付款不是数字"}, std::pair{"1e20", "现金付款超出范围"}}) {
        SCOPED_TRACE(typed);
        w->Edit_现金付款->setText(QString::fromUtf8(typed));
        // 记账 counts nothing the save refuses.
        EXPECT_EQ(w->Edit_记账->text(), QString());
        const QStringList shown = save(*w);
        ASSERT_TRUE(w);
        EXPECT_EQ(shown.value(shown.size() - 1), QString::fromUtf8(reason));
        EXPECT_EQ(w->Edit_现金付款->text(), QString::fromUtf8(typed));
        EXPECT_EQ(documents(w->Edit_单号->text()), 0);
    }

    w->Edit_现金付款->setText(QStringLiteral("1,000"));
    // The line comes to 3 × 2 = 6, and with 1000 paid in cash 记账 is 6 - 1000 = -994.
    EXPECT_EQ(w->Edit_记账->text(), QStringLiteral("-994"));
    const QString number = w->Edit_单号->text();
    EXPECT_EQ(save(*w).filter(QStringLiteral("成功")), Texts({"采购单保存成功！"}));
    EXPECT_FALSE(w);
    EXPECT_EQ(rows(QStringLiteral("SELECT 现付金额, 记账 FROM 库单信息 WHERE 编号 = ?"), {number}), Texts({"1000|-994"}));
}

TEST_P(TypedInputWindowsTest, ADateThatIsNoRealDateIsRefusedAndKept)
{
    QPointer<PurchaseReceiptWindow> w = openReceipt();
    ASSERT_TRUE(w);
    // The first date has no such month. The second has a month and a day that each look possible,
    // but February 2026 ends on the 28th.
    for (const char* typed : {"2026-13-45", "2026-02-30"}) {
        SCOPED_TRACE(typed);
        typeDate(w->Time_日期, typed);
        // Refused before the question is asked.
        w->Button_保存->click();
        settle();
        ASSERT_TRUE(w);
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("日期不是有效日期"));
        EXPECT_EQ(w->Time_日期->text(), QString::fromUtf8(typed));
        EXPECT_EQ(documents(w->Edit_单号->text()), 0);
    }

    typeDate(w->Time_日期, "2026-2-3");
    const QString number = w->Edit_单号->text();
    EXPECT_EQ(save(*w).filter(QStringLiteral("成功")), Texts({"采购单保存成功！"}));
    EXPECT_FALSE(w);
    // The cast keeps the first ten characters, so a time part would not matter: 2026-2-3, typed
    // without leading zeros, is stored as 2026-02-03.
    EXPECT_EQ(rows(QStringLiteral("SELECT CAST(用户时间 AS VARCHAR(10)) FROM 库单信息 WHERE 编号 = ?"), {number}),
              Texts({"2026-02-03"}));
}

SK_INSTANTIATE_BACKENDS(TypedInputWindowsTest);
