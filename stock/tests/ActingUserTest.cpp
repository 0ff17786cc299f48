/*
 * Checks that saving, approving and rejecting a document test the acting user against 员工信息 at the
 * time of the write, not when the window was opened. The tests change 权限 or 允许登录 by SQL, run the
 * operation, then compare the message, the stored document and the stock. The right matters only
 * to the saves here: approving and rejecting pass an empty right, so only the log-in decides.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "access/ApprovalFlows.h"
#include "access/RejectDocument.h"
#include "core/NavigationCommand.h"
#include "core/RightCheck.h"
#include "core/WindowRegistry.h"
#include "stock/DocumentSave.h"
#include "stock/DocumentTypes.h"
#include "stock/SalesIssueWindow.h"
#include "stock/StockPosting.h"
#include "stock/tests/EntryFixture.h"

// A window opened before an administrator withdrew the log-in or the right
// stores nothing more.
class ActingUserTest : public EntryTest {
protected:
    QString salesRight() const { return FindDocumentType(DOC_TYPE_SALES_ISSUE)->entryRight; }
    // Overwrites both columns of user 1000002, so a test that means to change one has to pass the
    // other again.
    void setRights(const QString& rights, int mayLogIn)
    {
        exec(QStringLiteral("UPDATE 员工信息 SET 权限 = ?, 允许登录 = ? WHERE 编号 = '1000002'"), {rights, mayLogIn});
    }
};

TEST_P(ActingUserTest, SaveGoesAheadOnlyWhileTheUserMayLogInAndHoldsTheRight)
{
    stockIn("13000010", "B1", "5", "2");
    const QString headerFailure = EntrySaveTextsOf(DOC_TYPE_SALES_ISSUE)->headerFailure;
    struct Case {
        const char* rights;
        int mayLogIn;
        QString reason;  // empty: saved
    };
    // The saving case stands last because it takes 2 of the 5 in stock; the refused ones before it
    // can all expect an untouched 5. The second case lacks both right and log-in and expects the
    // log-in text, which fixes which reason is reported first.
    const Case cases[] = {
        {"27$59", 1, kRightRefusedText},
        {"", 0, kLoginWithdrawnText},
        {nullptr, 0, kLoginWithdrawnText},
        {nullptr, 1, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A null entry stands for a list that holds the sales right, followed by a second one, so
        // the right must be found within a longer list. The empty string is not null and stays an
        // empty list.
        const QString rights = c.rights ? QString::fromUtf8(c.rights) : salesRight() + QStringLiteral("$27");
        SCOPED_TRACE(rights.toStdString() + " / " + std::to_string(c.mayLogIn));
        setRights(rights, c.mayLogIn);
        // A new number for each case, XSD1 to XSD4, lets the document count below speak for this
        // case alone.
        EntryDocumentInput in = input(DOC_TYPE_SALES_ISSUE, QStringLiteral("XSD%1").arg(++n), "13000010", "2", "2", "B1");
        in.partnerCode = QStringLiteral("5001");
        in.receiverKind = RECEIVER_PARTNER;
        in.acting = ActingUser{QStringLiteral("1000002"), salesRight()};
        const EntrySaveOutcome outcome = SaveEntryDocument(conn, in);
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(outcome.saved) << outcome.message.toStdString();
            EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"B1:3@2"}));
        } else {
            EXPECT_FALSE(outcome.saved);
            EXPECT_EQ(outcome.message, headerFailure + u'\n' + c.reason);
            EXPECT_EQ(documents(in.number), 0);
            EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"B1:5@2"}));
        }
    }
    // 5 in and 2 out must match the 3 left; lines stored by a refused save would show up here as a
    // difference.
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

TEST_P(ActingUserTest, AnOpenWindowStoresNothingOnceTheLogInIsWithdrawn)
{
    // The right has to be in place before the log-in and the opening, so that only the later
    // changes can cause a refusal.
    setRights(salesRight(), 1);
    logIn(QStringLiteral("1000002"));
    stockIn("13000010", "B1", "5", "2");
    // As the menus open it: the window keeps the right the command asked for.
    OpenWindowWithRight(salesRight(), QString::fromLatin1(SalesIssueWindow::kWindowName));
    settle();
    // QPointer turns null when the window is destroyed, so the assertions after each save notice a
    // window that closed itself.
    QPointer<SalesIssueWindow> w = openWindow<SalesIssueWindow>(SalesIssueWindow::kWindowName);
    ASSERT_TRUE(w);
    choose(w->CB_仓库, "一号库");
    w->OnReceiverPicked(QStringLiteral("5001"), QStringLiteral("甲公司"), RECEIVER_PARTNER);
    pickNext({batch("13000010", "B1", "5", "2")});
    w->Button_添加->click();
    // 4 is within the 5 in stock, so the balance gives no cause for refusal.
    type(*w, 1, "数量", "4");

    // Meanwhile the administrator takes the right away, then the log-in.
    setRights(QStringLiteral("27"), 1);
    // The answer is set before the click, because the click itself starts the save that asks.
    boxes.answer(MessageBoxService::Yes);
    w->Button_保存->click();
    settle();
    ASSERT_TRUE(w) << "the window stays open with what was typed";
    EXPECT_EQ(boxes.texts().last(), EntrySaveTextsOf(DOC_TYPE_SALES_ISSUE)->headerFailure + u'\n' + kRightRefusedText);
    // The right is given back here, which leaves the withdrawn log-in as the only cause of the
    // second refusal.
    setRights(salesRight(), 0);
    boxes.answer(MessageBoxService::Yes);
    w->Button_保存->click();
    settle();
    ASSERT_TRUE(w);
    EXPECT_EQ(boxes.texts().last(), EntrySaveTextsOf(DOC_TYPE_SALES_ISSUE)->headerFailure + u'\n' + kLoginWithdrawnText);
    EXPECT_EQ(documents(w->Edit_单号->text()), 0);
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"B1:5@2"}));
    EXPECT_EQ(cell(*w, 1, "数量"), QStringLiteral("4"));
}

TEST_P(ActingUserTest, AnApprovalGoesAheadOnlyWhileTheApproverMayLogIn)
{
    // The flow names one approver, so a single approval is final and posts the receipt.
    bindFlow(DOC_TYPE_PURCHASE_RECEIPT, {"{1000003$}"});
    EntryDocumentInput in = input(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"), "13000010", "4", "2");
    // No batch is passed to the input; the invoice number is what appears as batch B1 in the stock
    // at the end.
    in.invoiceNo = QStringLiteral("B1");
    ASSERT_TRUE(SaveEntryDocument(conn, in).saved);
    const ActingUser approver{QStringLiteral("1000003"), {}};

    exec(QStringLiteral("UPDATE 员工信息 SET 允许登录 = 0 WHERE 编号 = '1000003'"));
    const ApproveResult refused = ApproveAndPost(conn, DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"), person(3), {}, {},
                                                 approver);
    EXPECT_EQ(refused.outcome, ApproveOutcome::NotAllowed);
    EXPECT_EQ(refused.error, kLoginWithdrawnText);
    // The refused approval leaves the status at 0 and nothing in stock, as a saved receipt is not
    // posted until its approval.
    EXPECT_EQ(column(QStringLiteral("SELECT 状态 FROM 库单信息 WHERE 编号 = 'CGD1'")), Texts({"0"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({}));

    exec(QStringLiteral("UPDATE 员工信息 SET 允许登录 = 1 WHERE 编号 = '1000003'"));
    // The same call now succeeds, so the refusal left nothing behind that blocks a second try.
    const ApproveResult approved = ApproveAndPost(conn, DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"), person(3), {},
                                                  {}, approver);
    EXPECT_EQ(approved.outcome, ApproveOutcome::Final) << approved.error.toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"B1:4@2"}));
}

TEST_P(ActingUserTest, ARejectGoesAheadOnlyWhileTheApproverMayLogIn)
{
    bindFlow(DOC_TYPE_PURCHASE_RECEIPT, {"{1000003$}"});
    EntryDocumentInput in = input(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"), "13000010", "4", "2");
    ASSERT_TRUE(SaveEntryDocument(conn, in).saved);
    UserRecord approver;
    approver.用户 = {QStringLiteral("1000003"), QString()};
    approver.部门 = {person(3).department, QString()};
    approver.职位 = person(3).jobTitle;
    const ActingUser acting{QStringLiteral("1000003"), {}};

    exec(QStringLiteral("UPDATE 员工信息 SET 允许登录 = 0 WHERE 编号 = '1000003'"));
    boxes.answer(MessageBoxService::Yes);
    EXPECT_NE(RejectDocument(conn, approver, QStringLiteral("CGD1"), acting), REJECT_DONE);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("单据拒批出错！请联系管理员\n") + kLoginWithdrawnText);
    EXPECT_EQ(column(QStringLiteral("SELECT 状态 FROM 库单信息 WHERE 编号 = 'CGD1'")), Texts({"0"}));
    // The refused reject must have ended its transaction, or the second attempt would run inside
    // the one left open.
    EXPECT_EQ(conn.transactionDepth(), 0);

    exec(QStringLiteral("UPDATE 员工信息 SET 允许登录 = 1 WHERE 编号 = '1000003'"));
    boxes.answer(MessageBoxService::Yes);
    EXPECT_EQ(RejectDocument(conn, approver, QStringLiteral("CGD1"), acting), REJECT_DONE);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("拒批成功，单据已作废！"));
    // Status 2 marks the document void, against the 0 that the refusal left.
    EXPECT_EQ(column(QStringLiteral("SELECT 状态 FROM 库单信息 WHERE 编号 = 'CGD1'")), Texts({"2"}));
}

// GoogleTest runs a TEST_P body only for an instantiated suite, so the tests above depend on this
// line.
SK_INSTANTIATE_BACKENDS(ActingUserTest);
