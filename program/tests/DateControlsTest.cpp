// Every date control of the windows is the checked date box: a date typed
// that is no real date stays as typed, is named when the box is left, and a
// save or query refuses it (CheckDateBoxes) instead of taking another date.
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

#include "access/InitialAdministrator.h"
#include "core/WindowRegistry.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowLoader.h"
#include "program/AllWindows.h"
#include "testsupport/ProgramTest.h"

namespace {

struct WindowDates {
    const char* window;
    std::vector<const char*> fields;  // the captions its date boxes give
};

class DateControls : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterAllWindows();
        ASSERT_TRUE(EnsureInitialAdministrator(conn));
        logIn(QStringLiteral("1000001"));
    }
};

const WindowDates kWindows[] = {
    {"PurchaseReceiptWindow", {"日期"}},
    {"ProductionReceiptWindow", {"日期", "生产日期"}},
    {"SalesIssueWindow", {"日期"}},
    {"TransferWindow", {"日期"}},
    {"DamageWindow", {"日期"}},
    {"AssemblyWindow", {"日期"}},
    {"RequisitionWindow", {"日期"}},
    {"DocumentQueryDialog", {"日期", "日期"}},
    {"GoodsMovementQueryDialog", {"开始时间", "结束时间"}},
    {"AssetLogQueryWindow", {"开始时间", "结束时间"}},
};

} // namespace

TEST_P(DateControls, EveryDateBoxRefusesADateThatIsNoRealDate)
{
    for (const WindowDates& entry : kWindows) {
        SCOPED_TRACE(entry.window);
        const QString name = QString::fromUtf8(entry.window);
        QStringList fields;
        const auto checkBoxes = [&](Window& w) {
            for (QDateEdit* edit : w.findChildren<QDateEdit*>()) {
                auto* box = qobject_cast<DateBox*>(edit);
                ASSERT_NE(box, nullptr) << edit->objectName().toStdString();
                if (!box->isVisibleTo(&w) || !box->isEnabled())
                    continue;
                fields << box->caption();
                const QDate before = box->date();
                box->setFocus();
                settle();
                box->lineEdit()->selectAll();
                QTest::keyClicks(box, QStringLiteral("2026-02-30"));
                const qsizetype shown = boxes.texts().size();
                EXPECT_FALSE(CheckDateBoxes(&w));
                EXPECT_EQ(boxes.texts().mid(shown), QStringList{box->caption() + QStringLiteral("不是有效日期")});
                EXPECT_EQ(box->text(), QStringLiteral("2026-02-30"));
                EXPECT_EQ(box->date(), before);
                box->lineEdit()->selectAll();
                QTest::keyClicks(box, QStringLiteral("2026-2-28"));
                EXPECT_TRUE(CheckDateBoxes(&w));
                EXPECT_EQ(box->date(), QDate(2026, 2, 28));
            }
        };
        // A dialog opened modally is checked while it is open.
        bool modal = false;
        windows.onModal(name, [&](Window& w) {
            modal = true;
            checkBoxes(w);
        });
        ASSERT_TRUE(OpenWindow(name));
        settle();
        if (!modal) {
            Window* w = WindowLoader::findOpen(name);
            ASSERT_NE(w, nullptr);
            checkBoxes(*w);
            w->forceClose();
            settle();
        }
        QStringList expected;
        for (const char* field : entry.fields)
            expected << QString::fromUtf8(field);
        EXPECT_EQ(fields, expected);
    }
}

SK_INSTANTIATE_BACKENDS(DateControls);
