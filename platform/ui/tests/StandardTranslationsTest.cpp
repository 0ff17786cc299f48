/*
 * Checks that Qt's own texts appear in Chinese once LoadChineseStandardTexts() has run: message
 * box buttons, the standard dialogs and the calendar of a date box. The fixture sets up the C
 * locale and the translation before each test and undoes both afterwards, because both are state
 * of the whole process. Widgets are built inside the tests, after the translation is in place, and
 * their texts are compared with the expected Chinese ones.
 */
#include "platform/ui/StandardTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLocale>
#include <QTableView>
#include <QToolButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"

namespace {

// Qt's Chinese texts for the length of one test; other tests see Qt's own.
class ChineseStandardTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As a start with LANG=C would find it.
        QLocale::setDefault(QLocale::c());
        // The translator has to be installed before a test creates its widgets. If it is null, the
        // assertion ends SetUp and gtest skips the test body but still runs TearDown.
        translator = LoadChineseStandardTexts();
        ASSERT_NE(translator, nullptr) << "Qt's Chinese translation (qtbase_zh_CN.qm) is not installed";
    }
    void TearDown() override
    {
        QLocale::setDefault(before);
        // Null when loading failed in SetUp. The fixture owns the translator, so it is taken out
        // of the application first and then deleted.
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    // Shows a real box through the service, reads the texts of its buttons
    // while it is open and closes it with the last one.
    static QStringList buttonsOfBox(int flags)
    {
        QStringList texts;
        // Queued before the box opens, because show() returns only after the box is closed. The
        // timer fires inside the box's own event loop, while texts is still alive for the captured
        // reference.
        QTimer::singleShot(0, [&texts] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            const QList<QAbstractButton*> buttons = box->buttons();
            for (QAbstractButton* button : buttons)
                texts << button->text();
            // The click closes the box and lets show() return.
            buttons.last()->click();
        });
        MessageBoxService::show(QStringLiteral("确定吗？"), flags);
        return texts;
    }

    // Copies the default locale when the fixture is constructed, which is before SetUp changes it.
    const QLocale before;
    QTranslator* translator = nullptr;
};

} // namespace

TEST_F(ChineseStandardTexts, MessageBoxButtonsAreChinese)
{
    const struct {
        int flags;
        QStringList buttons;
    } cases[] = {
        {MessageBoxService::Question, {QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")}},
        {MessageBoxService::Information, {QStringLiteral("确定")}},
        {MessageBoxService::Warning, {QStringLiteral("确定")}},
    };
    for (const auto& c : cases) {
        // Both lists are sorted, so the order in which the box hands out its buttons does not
        // matter.
        QStringList shown = buttonsOfBox(c.flags);
        shown.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(shown, expected) << c.flags;
    }
}

TEST_F(ChineseStandardTexts, StandardDialogsAreChinese)
{
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("保存"));

    QColorDialog colours;
    // A native dialog would bring the platform's texts instead of those from Qt's translation.
    colours.setOption(QColorDialog::DontUseNativeDialog);
    EXPECT_EQ(colours.windowTitle(), QStringLiteral("选择颜色"));
}

TEST_F(ChineseStandardTexts, ADateBoxsCalendarNamesMonthsAndWeekdaysInChinese)
{
    DateBox box(QDate(2026, 12, 1));
    // Qt's date edits return a null calendarWidget() while the popup is off.
    box.setCalendarPopup(true);
    QCalendarWidget* calendar = box.calendarWidget();
    ASSERT_NE(calendar, nullptr);
    // Qt's internal object name for the button; the assertion below catches a Qt that names it
    // otherwise.
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("十二月"));
    auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    QStringList weekdays;
    // Row 0 of the calendar's model holds the weekday names, so one pass over the columns reads
    // the heading, starting with Sunday.
    for (int column = 0; column < days->model()->columnCount(); ++column)
        weekdays << days->model()->index(0, column).data().toString();
    weekdays.removeAll(QString());  // the week-number column
    EXPECT_EQ(weekdays, QStringList({"周日", "周一", "周二", "周三", "周四", "周五", "周六"}));
}
