/*
 * Drives the goods editor through its boxes and buttons and checks what reaches 商品信息, the log and
 * the message boxes. The tests and the editor share gGoodsEditItem: while its 编号 is empty a save
 * adds, and a successful add fills it, so that the next save from the same window modifies. 应用
 * saves and leaves the window open, 确认 closes it after a successful save, and 保存并添加 turns it into
 * an empty add again. A refused save must leave the window, the typed text and the shared item as
 * they were.
 */
#include "masterdata/GoodsEditWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "masterdata/GoodsCatalogue.h"
#include "masterdata/GoodsItems.h"
#include "masterdata/tests/GoodsFixture.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/Decimal4.h"
#include "platform/ui/WindowLoader.h"

namespace {

// Opens the editor on the fixture's catalogue. Tests keep the window in a QPointer, which turns
// null once a successful 确认 has destroyed it.
class GoodsEditTest : public GoodsTest {
protected:
    // The editor as the goods manager opens it, for the item (empty: add).
    GoodsEditWindow* openEditor(const QString& code = {}, const QString& category = {})
    {
        // OpenGoodsEditWindow takes no item, so the shared record must be filled before the call.
        // Both fields are set so that nothing from an earlier editor remains.
        gGoodsEditItem.编号 = code;
        gGoodsEditItem.上级 = {category, {}};
        OpenGoodsEditWindow(nullptr);
        settle();
        // The cast is not checked at run time; it relies on the name belonging to a
        // GoodsEditWindow. If none is open the result is null.
        return static_cast<GoodsEditWindow*>(WindowLoader::findOpen(QStringLiteral("GoodsEditWindow")));
    }
    QStringList named(const QString& name)
    {
        // Returns codes and not a count, so one comparison shows both that a single row has the
        // name and which row it is.
        return column(QStringLiteral("SELECT 编号 FROM 商品信息 WHERE 名称 = ?"), {name});
    }
};

} // namespace

TEST_P(GoodsEditTest, FailedAddStaysAnAddAndTheNextSaveAddsOnce)
{
    failOn(QStringLiteral("商品信息"), QStringLiteral("INSERT"), QStringLiteral("磁盘已满"));
    QPointer<GoodsEditWindow> w = openEditor();
    w->Edit_商品名称->setText(QStringLiteral("新品"));
    w->Button_确认->click();
    // A fatal check, because the next lines index the list.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("添加商品失败:\r\n")));
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("磁盘已满")));
    // The empty code is what keeps the editor in add mode after the failure; a code left here
    // would turn the next save into a modify of a row that does not exist.
    EXPECT_TRUE(gGoodsEditItem.编号.isEmpty());
    EXPECT_FALSE(w->isClosing());

    allowAgain(QStringLiteral("商品信息"));
    w->Button_应用->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("商品添加成功。"));
    // One code in the list, equal to the shared one, proves that the failed attempt left no row
    // and that the editor now points at the new item.
    EXPECT_EQ(named(QStringLiteral("新品")), QStringList{gGoodsEditItem.编号});
    EXPECT_EQ(logEvents(), QStringList{QStringLiteral("添加新的商品:新品")});
}

// An editor open when the log-in was switched off stores nothing more.
TEST_P(GoodsEditTest, ASaveAfterTheLogInWasSwitchedOffIsRefused)
{
    QPointer<GoodsEditWindow> w = openEditor();
    w->Edit_商品名称->setText(QStringLiteral("新品"));
    // The log-in is withdrawn behind the open editor, so the save itself has to check it again;
    // the check made on opening is not enough.
    exec("UPDATE 员工信息 SET 允许登录 = 0 WHERE 编号 = '1000001'");
    w->Button_确认->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("添加商品失败:\r\n") + kLoginWithdrawnText});
    EXPECT_TRUE(named(QStringLiteral("新品")).isEmpty());
    EXPECT_FALSE(w->isClosing());
}

TEST_P(GoodsEditTest, ConfirmAndSaveAndAddActOnlyAfterASuccessfulSave)
{
    QPointer<GoodsEditWindow> w = openEditor({}, QStringLiteral("13000001"));
    // A name of blanks counts as missing.
    w->Edit_商品名称->setText(QStringLiteral("  "));
    w->Button_确认->click();
    // Name and 规格 together identify an item. The fixture's 扳手 has no 规格, so a second one without
    // it is a duplicate, while 扳手 with 大 is accepted below.
    w->Edit_商品名称->setText(QStringLiteral("扳手"));  // taken, with no 规格 either
    w->Edit_警报上限->setText(QStringLiteral("100"));
    w->Button_保存并添加->click();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("请输入商品名称！"),
                                          QStringLiteral("商品已经存在，请不要重复添加，如商品名称一样，请设置商品规格。")}));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Edit_商品名称->text(), QStringLiteral("扳手"));

    w->Edit_商品规格->setText(QStringLiteral("大"));
    w->Button_保存并添加->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("商品添加成功。"));
    // After 保存并添加 the name and the 规格 are emptied, while the limit of 100 and the category stay
    // for the next item. The shared code is empty again, so the next save adds.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("添加新商品"));
    EXPECT_TRUE(w->Edit_商品名称->text().isEmpty());
    EXPECT_TRUE(w->Edit_商品规格->text().isEmpty());
    EXPECT_EQ(w->Edit_警报上限->text(), QStringLiteral("100"));
    EXPECT_TRUE(gGoodsEditItem.编号.isEmpty());
    EXPECT_EQ(gGoodsEditItem.上级.编号, QStringLiteral("13000001"));

    // A hidden item with the same name does not block.
    w->Edit_商品名称->setText(QStringLiteral("旧锤子"));
    w->Button_确认->click();
    settle();
    EXPECT_FALSE(w);
    // New codes begin with the prefix WJ of 五金, so the pattern finds the two items added here and
    // not the fixture's own 旧锤子, whose code is 13000014. A 规格 left empty is stored as NULL.
    EXPECT_EQ(rows(QStringLiteral("SELECT 名称, 规格, 上级, 上限 FROM 商品信息 WHERE 编号 LIKE 'WJ13%' ORDER BY ID")),
              (QStringList{QStringLiteral("扳手|大|13000001|100"), QStringLiteral("旧锤子|NULL|13000001|100")}));
}

TEST_P(GoodsEditTest, ModifyThatFindsNoRowFailsAndTheWindowStays)
{
    QPointer<GoodsEditWindow> w = openEditor(QStringLiteral("13000010"));
    ASSERT_EQ(w->Edit_商品名称->text(), QStringLiteral("扳手"));
    // The row disappears while the editor shows it. An update that touches no row must be reported
    // as a failure, not taken for a success, and must not add the item anew.
    exec(QStringLiteral("DELETE FROM 商品信息 WHERE 编号 = '13000010'"));
    w->Edit_商品名称->setText(QStringLiteral("扳手二"));
    w->Button_确认->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("修改商品失败:\r\n该商品已不存在。")});
    EXPECT_TRUE(w && !w->isClosing());
    EXPECT_EQ(logEvents(), QStringList());
    EXPECT_TRUE(named(QStringLiteral("扳手二")).isEmpty());
}

TEST_P(GoodsEditTest, TypedTextsStopAtTheLengthsTheirColumnsKeep)
{
    QPointer<GoodsEditWindow> w = openEditor();
    ASSERT_TRUE(w);
    // Longer than the largest limit, so each box has to cut: the name keeps the first 200 of the
    // 500 characters, the unit the first 50.
    const QString typed(500, u'x');
    struct Case {
        QLineEdit* box;
        int kept;
    };
    const Case cases[] = {
        {w->Edit_商品名称, 200}, {w->Edit_商品规格, 200}, {w->Edit_商品产地, 200}, {w->CB_单位->lineEdit(), 50}};
    for (const Case& c : cases) {
        c.box->clear();
        QTest::keyClicks(c.box, typed);
        EXPECT_EQ(c.box->text(), typed.left(c.kept));
    }
    // What the boxes hold is stored whole on both backends.
    w->Button_应用->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("商品添加成功。"));
    // 简称 was not typed; it follows the name, and its length of 200 shows that the derived text is
    // stored whole as well.
    EXPECT_EQ(rows(QStringLiteral("SELECT LENGTH(名称), LENGTH(简称), LENGTH(规格), LENGTH(产地), LENGTH(单位) "
                                  "FROM 商品信息 WHERE 编号 = ?"),
                   {gGoodsEditItem.编号}),
              QStringList{QStringLiteral("200|200|200|200|50")});
}

TEST_P(GoodsEditTest, PriceIsReadAsANumberOnAddAndMustBeOneOnModify)
{
    QPointer<GoodsEditWindow> w = openEditor();
    w->Edit_商品名称->setText(QStringLiteral("无价"));
    // An add takes text without a leading number as 0, so the item is stored. The second 应用 is
    // already a modify and refuses the same text.
    w->Edit_单价->setText(QStringLiteral("abc"));
    w->Button_应用->click();
    const QString code = gGoodsEditItem.编号;
    EXPECT_EQ(column(QStringLiteral("SELECT 单价 FROM 商品信息 WHERE 编号 = ?"), {code}), QStringList{QStringLiteral("0")});

    w->Button_应用->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("修改商品失败:\r\n参考单价不是数字：abc"));
    w->Edit_单价->setText(QString());
    w->Button_应用->click();
    // An emptied price is stored as NULL, not 0; COALESCE turns it into -1 so that the two can be
    // told apart.
    EXPECT_EQ(column(QStringLiteral("SELECT COALESCE(单价, -1) FROM 商品信息 WHERE 编号 = ?"), {code}),
              QStringList{QStringLiteral("-1")});
    // Full-width digits count as digits: １２.５ is stored as 12.5.
    w->Edit_单价->setText(QStringLiteral("１２.５"));
    w->Button_应用->click();
    EXPECT_EQ(column(QStringLiteral("SELECT 单价 FROM 商品信息 WHERE 编号 = ?"), {code}), QStringList{QStringLiteral("12.5")});
}

TEST_P(GoodsEditTest, PriceKeepsEveryDigitAndIsStoredAlikeOnBothBackends)
{
    // Reads the price as a Decimal4 and compares its exact text, so that no floating-point
    // rounding can hide a lost digit.
    const auto storedPrice = [this] {
        Recordset rs(&conn);
        EXPECT_TRUE(rs.open(QStringLiteral("SELECT 单价 FROM 商品信息 WHERE 编号 = '13000010'")));
        const std::optional<Decimal4> price = rs.decimal(0);
        return price ? price->exactText() : QStringLiteral("NULL");
    };
    exec(QStringLiteral("UPDATE 商品信息 SET 单价 = ? WHERE 编号 = '13000010'"),
         {Decimal4::parseStrict(QStringLiteral("1234567890.1234"))->toDb()});
    QPointer<GoodsEditWindow> w = openEditor(QStringLiteral("13000010"));
    // More digits than a list shows: saving the item again must not cut them.
    EXPECT_EQ(w->Edit_单价->text(), QStringLiteral("1234567890.1234"));
    // Nothing was typed: the save writes back what the box shows, so a price shortened for display
    // would be lost here.
    w->Button_应用->click();
    EXPECT_EQ(storedPrice(), QStringLiteral("1234567890.1234"));

    for (const char* typed : {"-1.2345", "99999999999.9999"}) {
        w->Edit_单价->setText(QString::fromUtf8(typed));
        w->Button_应用->click();
        EXPECT_EQ(storedPrice(), QString::fromUtf8(typed));
    }
    // A successful modify shows no message, unlike a successful add.
    EXPECT_EQ(boxes.texts(), QStringList());

    // A price that would be stored rounded is refused by name; the window
    // stays, the box keeps what was typed and the stored price stays.
    QStringList refusals;
    // 1.23456 has five decimals. 0.00004 would become 0 with four, a changed price that nobody
    // typed, so it is refused and not rounded.
    for (const char* typed : {"1.23456", "-0.00005", "0.00004"}) {
        w->Edit_单价->setText(QString::fromUtf8(typed));
        w->Button_确认->click();
        refusals << QStringLiteral("修改商品失败:\r\n参考单价最多4位小数：") + QString::fromUtf8(typed);
        // The list holds what was shown since the test began, so the expected refusals are
        // collected instead of comparing just the last one.
        EXPECT_EQ(boxes.texts(), refusals);
        ASSERT_TRUE(w && !w->isClosing());
        EXPECT_EQ(w->Edit_单价->text(), QString::fromUtf8(typed));
        EXPECT_EQ(storedPrice(), QStringLiteral("99999999999.9999"));
    }
}

// A number beyond what the columns keep is refused by its box's name, on
// the add (which still reads the leading number: "12abc" is 12) as on the
// modify; nothing is stored, and a refused add stays an add.
TEST_P(GoodsEditTest, NumbersBeyondTheStoredRangeAreRefusedByTheirBoxName)
{
    const auto stored = [this](const QString& code, const char* column) {
        Recordset rs(&conn);
        EXPECT_TRUE(rs.open(QStringLiteral("SELECT %1 FROM 商品信息 WHERE 编号 = ?").arg(QString::fromUtf8(column)),
                            {code}));
        const std::optional<Decimal4> value = rs.eof() ? std::nullopt : rs.decimal(0);
        return value ? value->exactText() : QStringLiteral("NULL");
    };
    QPointer<GoodsEditWindow> w = openEditor();
    w->Edit_商品名称->setText(QStringLiteral("巨价"));
    const struct {
        QLineEdit* box;
        QString field;
    } numberBoxes[] = {{w->Edit_单价, QStringLiteral("参考单价")},
                       {w->Edit_警报上限, QStringLiteral("警报上限")},
                       {w->Edit_警报下限, QStringLiteral("警报下限")}};
    // 100000000000 is just 0.0001 above the largest value kept, 99999999999.9999. The last text
    // has a tail that an add skips, so the number in front of it is what must be refused.
    const char* const tooLarge[] = {"1e9999", "1e15", "100000000000", "-100000000000元"};
    for (const auto& b : numberBoxes) {
        for (const char* typed : tooLarge) {
            b.box->setText(QString::fromUtf8(typed));
            w->Button_应用->click();
            EXPECT_EQ(boxes.texts().last(),
                      QStringLiteral("添加商品失败:\r\n") + b.field + QStringLiteral("超出范围：") + QString::fromUtf8(typed));
        }
        // The box is emptied before the next one is tried; otherwise its own refusal could come
        // first and hide the one under test.
        b.box->clear();
    }
    EXPECT_TRUE(named(QStringLiteral("巨价")).isEmpty());
    EXPECT_TRUE(gGoodsEditItem.编号.isEmpty());

    w->Edit_单价->setText(QStringLiteral("12abc"));
    // The limits are given the extreme values still accepted, one with a tail, to fix the border
    // from the inside.
    w->Edit_警报上限->setText(QStringLiteral("99999999999.9999元"));
    w->Edit_警报下限->setText(QStringLiteral("-99999999999.9999"));
    w->Button_应用->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("商品添加成功。"));
    const QString code = gGoodsEditItem.编号;
    ASSERT_EQ(named(QStringLiteral("巨价")), QStringList{code});
    EXPECT_EQ(stored(code, "单价"), QStringLiteral("12"));
    EXPECT_EQ(stored(code, "上限"), QStringLiteral("99999999999.9999"));
    EXPECT_EQ(stored(code, "下限"), QStringLiteral("-99999999999.9999"));

    // A modify wants a plain number as price, so the 12abc left from the add is replaced. The
    // upper limit keeps its 元, because a modify still reads the leading number of the limits.
    w->Edit_单价->setText(QStringLiteral("12"));
    for (const auto& b : numberBoxes) {
        for (const char* typed : tooLarge) {
            if (b.box == w->Edit_单价 && QString::fromUtf8(typed).endsWith(QStringLiteral("元")))
                continue;  // no number at all to the modify
            // The valid text is put back after each attempt, so a single box is wrong at a time
            // and the refusal has to name that one.
            const QString before = b.box->text();
            b.box->setText(QString::fromUtf8(typed));
            w->Button_应用->click();
            EXPECT_EQ(boxes.texts().last(),
                      QStringLiteral("修改商品失败:\r\n") + b.field + QStringLiteral("超出范围：") + QString::fromUtf8(typed));
            b.box->setText(before);
        }
    }
    EXPECT_EQ(stored(code, "单价"), QStringLiteral("12"));
    EXPECT_EQ(stored(code, "上限"), QStringLiteral("99999999999.9999"));
    EXPECT_EQ(stored(code, "下限"), QStringLiteral("-99999999999.9999"));
}

TEST_P(GoodsEditTest, RecentMovementsAreTheNewestFiftyEffectiveLinesOfVisibleWarehouses)
{
    // The movements shown depend on this grant: 20001 is visible to the user, 20002 is not.
    exec(QStringLiteral("INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES ('20001', '1000001')"));
    // Document i is dated i days after 2020-01-01, so RKD054 is the newest. Of the 55, the newest
    // fifty are RKD054 down to RKD005. Odd numbers take goods out with -3, even ones bring in 5.
    for (int i = 0; i < 55; ++i) {
        const QString doc = QStringLiteral("RKD%1").arg(i, 3, 10, QLatin1Char('0'));
        exec(QStringLiteral("INSERT INTO 库单信息 (编号, 用户时间, 状态, 单据类型) VALUES (?, ?, 1, 1)"),
             {doc, QDate(2020, 1, 1).addDays(i).toString(QStringLiteral("yyyy-MM-dd"))});
        exec(QStringLiteral("INSERT INTO 库房明细 (单据编号, 仓库编号, 商品编号, 数量, 单价) VALUES (?, '20001', '13000010', ?, 2)"),
             {doc, i % 2 ? -3 : 5});
    }
    // Newer, but waiting for approval, or in a warehouse the user may not see.
    exec(QStringLiteral("INSERT INTO 库单信息 (编号, 用户时间, 状态) VALUES ('W1', '2021-01-01', 0), ('W2', '2021-01-01', 1)"));
    exec(QStringLiteral("INSERT INTO 库房明细 (单据编号, 仓库编号, 商品编号, 数量) VALUES ('W1', '20001', '13000010', 1), "
                        "('W2', '20002', '13000010', 1)"));

    QPointer<GoodsEditWindow> w = openEditor(QStringLiteral("13000010"));
    w->选择夹1->setCurrentIndex(1);
    const FlexGrid& grid = *w->movementGrid();
    EXPECT_EQ(grid.rowTexts(0), (QStringList{QStringLiteral("单据编号"), QStringLiteral("名称"), QStringLiteral("数量"),
                                             QStringLiteral("单价"), QStringLiteral("日期"), QStringLiteral("摘要")}));
    // Fifty lines and the header row.
    ASSERT_EQ(grid.Rows(), 51);
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("RKD054"));
    EXPECT_EQ(grid.TextMatrix(50, 0), QStringLiteral("RKD005"));
    // 54 days after January 1 is February 24.
    EXPECT_EQ(grid.TextMatrix(1, 4), QStringLiteral("2020-02-24"));
    // Row 2 is RKD053, an odd number, stored as -3.
    EXPECT_EQ(grid.TextMatrix(2, 2), QStringLiteral(" 3"));  // outbound: no sign, in red
    EXPECT_EQ(grid.CellForeColor(2, 0), 255);
    EXPECT_EQ(grid.CellForeColor(1, 0), -1);

    w->forceClose();
    settle();
    // The first window is gone, so its grid must not be used from here on. A new item has no
    // movements: its grid is just a header, and that one lacks 日期.
    w = openEditor();
    w->选择夹1->setCurrentIndex(1);
    EXPECT_EQ(w->movementGrid()->rowTexts(0), (QStringList{QStringLiteral("单据编号"), QStringLiteral("名称"),
                                                           QStringLiteral("数量"), QStringLiteral("单价"),
                                                           QStringLiteral("摘要")}));
    EXPECT_EQ(w->movementGrid()->Rows(), 1);
}

// Tests defined below this line run on the backends too: googletest pairs parameterized tests with
// instantiations at start-up, whatever their order in the file.
SK_INSTANTIATE_BACKENDS(GoodsEditTest);

// Two users edit the same item: the one who saves second would overwrite
// the other's change unseen, so the save is refused and the editor keeps
// what was typed. The editor's own saves follow each other freely.
TEST_P(GoodsEditTest, ASaveAfterAnotherUsersChangeIsRefusedAndKeepsWhatWasTyped)
{
    QPointer<GoodsEditWindow> w = openEditor(QStringLiteral("13000010"));
    ASSERT_TRUE(w);
    w->Edit_单价->setText(QStringLiteral("4.5"));
    w->Button_应用->click();
    // The second save has to be compared with what the first one stored, not with what was loaded
    // on opening; otherwise the editor would refuse its own change.
    w->Edit_单价->setText(QStringLiteral("4.6"));
    w->Button_应用->click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();

    Connection other;
    ASSERT_TRUE(openAnother(other));
    GoodsItemRecord theirs;
    // The record as loaded is passed along with the changed one, and the update compares it with
    // the stored row to notice a change in between.
    ASSERT_TRUE(LoadGoodsItem(other, QStringLiteral("13000010"), theirs));
    GoodsItemRecord renamed = theirs;
    renamed.名称 = QStringLiteral("扳手A");
    ASSERT_TRUE(UpdateGoodsItem(other, renamed, theirs).ok());

    w->Edit_单价->setText(QStringLiteral("4.8"));
    w->Button_确认->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("修改商品失败:\r\n商品已被修改，请重新打开")});
    ASSERT_TRUE(w && !w->isClosing());
    EXPECT_EQ(w->Edit_单价->text(), QStringLiteral("4.8"));
    EXPECT_EQ(w->Edit_商品名称->text(), QStringLiteral("扳手"));
    // The other user's name and the editor's last accepted price stand together; 4.8 is not
    // stored.
    EXPECT_EQ(rows(QStringLiteral("SELECT 名称, 单价 FROM 商品信息 WHERE 编号 = '13000010'")),
              QStringList{QStringLiteral("扳手A|4.6")});
    // The third line comes from UpdateGoodsItem called without a window, so the log is written
    // below the editor. The refused save adds none.
    EXPECT_EQ(logEvents(), (QStringList{QStringLiteral("修改商品信息:扳手"), QStringLiteral("修改商品信息:扳手"),
                                        QStringLiteral("修改商品信息:扳手A")}));
}
