// The first steps the README promises over the demo company, through the
// real login window and the desk the login opens: each approver finds what
// waits for him, the reminders count today's birthday and the stock alert,
// and the purchase receipt goes through both steps into stock.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>

#include "access/Passwords.h"
#include "attach/DemoData.h"
#include "platform/grid/FlexGrid.h"
#include "shell/LoginWindow.h"
#include "core/ProgramEnd.h"
#include "shell/ShellWindows.h"
#include "shell/WarehouseMainWindow.h"
#include "stock/Desk.h"
#include "stock/DeskWindow.h"
#include "stock/ReviewWindow.h"
#include "stock/StockPosting.h"
#include "stock/StockWindows.h"
#include "testsupport/GridClicks.h"
#include "testsupport/ProgramTest.h"

namespace {

class DemoFirstSteps : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The login, the main window, the desk and the review windows.
        RegisterShellWindows();
        RegisterStockWindows();
        SetProgramEndAction([](int) {});
        QString error;
        ASSERT_TRUE(CreateDemoData(conn, &error)) << error.toStdString();
        gMainMode = 1;
    }

    void TearDown() override
    {
        leave();
        SetProgramEndAction({});
        ProgramTest::TearDown();
    }

    // The login window with the default password, 登录仓库管理中心 ticked;
    // the main window starts the desk timer, which opens the desk.
    DeskWindow* logInAndOpenDesk(const char* name)
    {
        const QString person = QString::fromUtf8(name);
        windows.onModal(QStringLiteral("LoginWindow"), [&](Window& window) {
            auto& w = static_cast<LoginWindow&>(window);
            w.Edit_用户名->setText(person);
            w.Edit_密码->clear();
            QTest::keyClicks(w.Edit_密码, DefaultPassword());
            w.选择框1->setChecked(true);
            w.图形按钮1->click();
        });
        EXPECT_TRUE(RunLoginWindow());
        EXPECT_EQ(gCurrentUser.用户.名称, person);
        ManualTimers timers;
        OpenWarehouseMainWindow();
        m_main = openWindow<WarehouseMainWindow>(WarehouseMainWindow::kWindowName);
        if (!m_main)
            return nullptr;
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(m_main, &activate);
        EXPECT_EQ(timers.fireAll(), 1);
        settle();
        auto* desk = openWindow<DeskWindow>(DeskWindow::kWindowName);
        if (desk)
            QApplication::sendEvent(desk, &activate);
        settle();
        return desk;
    }

    void leave()
    {
        if (auto* desk = openWindow<DeskWindow>(DeskWindow::kWindowName))
            desk->close();
        if (m_main)
            delete m_main.data();
        settle();
        ResetDeskGlobals();
    }

    static QStringList waitingOnDesk()
    {
        QStringList numbers;
        for (int row = 1; gDeskGrid && row < gDeskGrid->Rows(); ++row)
            numbers << gDeskGrid->TextMatrix(row, 0);
        numbers.sort();
        return numbers;
    }

    // A double click on the document's desk row, then 审核 in its review window.
    void approveFromDesk(const QString& number, const QString& answer)
    {
        ASSERT_TRUE(gDeskGrid);
        const int row = gDeskGrid->FindRow(number, 1, 0);
        ASSERT_GE(row, 1) << number.toStdString();
        DoubleClickGridRow(*gDeskGrid, row, 1);
        settle();
        QPointer<ReviewWindow> review = openWindow<ReviewWindow>("PurchaseReceiptReviewWindow");
        ASSERT_TRUE(review);
        review->Button_审核->click();
        settle();
        EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), answer);
    }

    static QString counter(const char* caption, qint64 count)
    {
        return QString::fromUtf8(caption) + DeskCounterText(count) + QStringLiteral("个");
    }

    QPointer<WarehouseMainWindow> m_main;
};

TEST_P(DemoFirstSteps, EachApproverFindsHisDocumentOnTheDeskAtLogin)
{
    // Oldest first: the receipt at step 2, then the one at step 1.
    const QStringList receipts =
        column(QStringLiteral("SELECT 编号 FROM 库单信息 WHERE 状态 = 0 AND 单据类型 = 7 ORDER BY 用户时间"));
    ASSERT_EQ(receipts.size(), 2);
    const QStringList transfers = column(QStringLiteral("SELECT 编号 FROM 库单信息 WHERE 状态 = 0 AND 单据类型 = 5"));
    ASSERT_EQ(transfers.size(), 1);

    DeskWindow* desk = logInAndOpenDesk("赵敏");
    ASSERT_TRUE(desk);
    EXPECT_EQ(waitingOnDesk(), QStringList{receipts[1]});
    EXPECT_EQ(desk->Cbutton_本日生日员工->text(), counter("本日生日的员工：", 1));
    EXPECT_EQ(desk->Cbutton_库存上下限警报->text(), counter("库存上下限警报：", 3));
    approveFromDesk(receipts[1], QStringLiteral("审核完毕"));
    leave();

    // 钱芳 finds the receipt 赵敏 passed on beside the one already waiting;
    // her approval posts it.
    ASSERT_TRUE(logInAndOpenDesk("钱芳"));
    QStringList both = receipts;
    both.sort();
    EXPECT_EQ(waitingOnDesk(), both);
    approveFromDesk(receipts[1], QStringLiteral("更新库存信息成功！"));
    EXPECT_EQ(column(QStringLiteral("SELECT 状态 FROM 库单信息 WHERE 编号 = ?"), {receipts[1]}), Texts({"1"}));
    EXPECT_EQ(StockLedgerMismatches(conn), QStringList());
    leave();

    ASSERT_TRUE(logInAndOpenDesk("张三"));
    EXPECT_EQ(waitingOnDesk(), transfers);
}

SK_INSTANTIATE_BACKENDS(DemoFirstSteps);

} // namespace
