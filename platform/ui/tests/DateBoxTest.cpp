/*
 * Types into a date box with simulated keys and mouse, then checks its text, its date and the
 * messages raised. Form supplies the window and a second field, because leaving the box is what
 * makes it judge the typed text. ScriptedMessageBoxes must exist before the typing starts, as it
 * collects the messages that the tests compare. CheckDateBoxes is tried as well, the check that
 * runs over a whole window.
 */
#include "platform/ui/DateBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "platform/testing/ScriptedMessageBoxes.h"

namespace {

struct TypedCase {
    const char* typed;
    const char* shown;    // the box's text after it was left
    // For a refused text this stays 2025-05-05, the date Form starts with: text and date may
    // disagree until a real date is typed.
    const char* date;     // the box's date after it was left
    const char* message;  // shown on leaving; empty: none
};

// GoogleTest finds this by argument-dependent lookup and prints the typed text when a case fails.
void PrintTo(const TypedCase& c, std::ostream* os)
{
    *os << '"' << c.typed << '"';
}

// A date box beside a line edit that takes the focus from it.
struct Form {
    // Declared first because the two fields below take it as their parent, which also deletes
    // them.
    QWidget window;
    DateBox* box = new DateBox(QDate(2025, 5, 5), &window);
    QLineEdit* other = new QLineEdit(&window);

    Form()
    {
        // With no caption set, the message names the field by the part after the underscore, as in
        // 到期日期不是有效日期.
        box->setObjectName(QStringLiteral("Trm_到期日期"));
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        other->move(0, 40);
        window.show();
        // Keyboard focus takes effect only in the active window, and these tests depend on focus
        // moving.
        QApplication::setActiveWindow(&window);
    }

    void type(const char* text)
    {
        box->setFocus();
        // Focus handling is finished before the selection is made, so it cannot change the
        // selection afterwards.
        QApplication::processEvents();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, QString::fromUtf8(text));
        // Leaving the box ends the entry, so the text is judged before type() returns.
        other->setFocus();
    }
};

} // namespace

class DateBoxTyping : public ::testing::TestWithParam<TypedCase> {};

TEST_P(DateBoxTyping, KeepsWhatWasTypedUnlessItIsARealDate)
{
    ScriptedMessageBoxes boxes;
    Form form;
    form.type(GetParam().typed);
    EXPECT_EQ(form.box->text(), QString::fromUtf8(GetParam().shown));
    EXPECT_EQ(form.box->date().toString(Qt::ISODate), QString::fromUtf8(GetParam().date));
    const QString message = QString::fromUtf8(GetParam().message);
    EXPECT_EQ(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // A save or query that asks first is refused with the same words.
    EXPECT_EQ(CheckDateBoxes(&form.window), message.isEmpty());
    // A wrong date has been reported twice by now, once on leaving and once by the check; a real
    // date not at all.
    EXPECT_EQ(boxes.texts().size(), message.isEmpty() ? 0 : 2);
    EXPECT_EQ(form.box->text(), QString::fromUtf8(GetParam().shown));
}

// The first three are refused: a month and day out of range, a day February lacks, and a date
// without its day. The others are taken, with 2026-2-3 padded to 2026-02-03 and slashes turned
// into dashes; 2024-02-29 is real because 2024 is a leap year.
INSTANTIATE_TEST_SUITE_P(
    Texts, DateBoxTyping,
    ::testing::Values(TypedCase{"2026-13-45", "2026-13-45", "2025-05-05", "到期日期不是有效日期"},
                      TypedCase{"2026-02-30", "2026-02-30", "2025-05-05", "到期日期不是有效日期"},
                      TypedCase{"2026-02", "2026-02", "2025-05-05", "到期日期不是有效日期"},
                      TypedCase{"2026-02-28", "2026-02-28", "2026-02-28", ""},
                      TypedCase{"2026-2-3", "2026-02-03", "2026-02-03", ""},
                      TypedCase{"2024/02/29", "2024-02-29", "2024-02-29", ""}));

TEST(DateBox, EnterTakesATypedDateAndTheCaptionNamesTheField)
{
    ScriptedMessageBoxes boxes;
    Form form;
    form.box->setCaption(QStringLiteral("生日"));
    form.box->setFocus();
    QApplication::processEvents();
    form.box->lineEdit()->selectAll();
    QTest::keyClicks(form.box, QStringLiteral("2026-3-9"));
    // Enter takes the date without the focus leaving the box, so 2026-3-9 is rewritten as
    // 2026-03-09 at once.
    QTest::keyClick(form.box, Qt::Key_Return);
    EXPECT_EQ(form.box->date(), QDate(2026, 3, 9));
    QTest::keyClicks(form.box, QStringLiteral("x"));  // no part of a date: not taken
    EXPECT_EQ(form.box->text(), QStringLiteral("2026-03-09"));
    form.box->lineEdit()->selectAll();
    QTest::keyClicks(form.box, QStringLiteral("1990-02-29"));
    // The box still has the focus, so the check must judge text that is still being edited. 1990
    // is no leap year, and the refused text leaves the date at the last good one.
    EXPECT_FALSE(CheckDateBoxes(&form.window));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("生日不是有效日期")});
    EXPECT_EQ(form.box->date(), QDate(2026, 3, 9));
}

namespace {

// How the user selects the old date before typing over it.
struct Selection {
    const char* how;
    std::function<void(DateBox&)> select;
};

void PrintTo(const Selection& s, std::ostream* os)
{
    *os << s.how;
}

// Moves through a halfway point so that the edit sees a drag in steps: from x 98 to x 1 it passes
// 49.
void DragOver(QLineEdit& edit, QPoint from, QPoint to)
{
    QTest::mousePress(&edit, Qt::LeftButton, {}, from);
    QTest::mouseMove(&edit, QPoint((from.x() + to.x()) / 2, from.y()));
    QTest::mouseMove(&edit, to);
    QTest::mouseRelease(&edit, Qt::LeftButton, {}, to);
}

} // namespace

class DateBoxTypingOver : public ::testing::TestWithParam<Selection> {};

// Typed text replaces the selection as in a line edit, and Tab leaves the
// box with what was typed.
TEST_P(DateBoxTypingOver, TypedTextReplacesTheSelectionAndTabKeepsIt)
{
    ScriptedMessageBoxes boxes;
    Form form;
    form.box->setDate(QDate(2026, 12, 1));
    form.box->setFocus();
    QApplication::processEvents();
    GetParam().select(*form.box);
    // Ends the test unless the whole date is selected, since the typing below would otherwise
    // prove nothing about replacing it.
    ASSERT_EQ(form.box->lineEdit()->selectedText(), QStringLiteral("2026-12-01"));
    QTest::keyClicks(form.box, QStringLiteral("2026-12-05"));
    EXPECT_EQ(form.box->text(), QStringLiteral("2026-12-05"));
    QTest::keyClick(form.box, Qt::Key_Tab);
    EXPECT_TRUE(form.other->hasFocus());
    EXPECT_EQ(form.box->text(), QStringLiteral("2026-12-05"));
    EXPECT_EQ(form.box->date(), QDate(2026, 12, 5));
    EXPECT_EQ(boxes.texts(), QStringList());
}

// Five ways to select the same text, by key, by call and by mouse in both directions. The tests
// are named by index because labels such as "Ctrl+A" hold characters that test names may not
// contain.
INSTANTIATE_TEST_SUITE_P(
    Selections, DateBoxTypingOver,
    ::testing::Values(Selection{"Ctrl+A",
                                [](DateBox& box) { QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier); }},
                      Selection{"selectAll", [](DateBox& box) { box.selectAll(); }},
                      Selection{"Shift+Home",
                                [](DateBox& box) {
                                    // The cursor goes to the end first, so that Shift+Home selects
                                    // back over the whole text.
                                    QTest::keyClick(&box, Qt::Key_End);
                                    QTest::keyClick(&box, Qt::Key_Home, Qt::ShiftModifier);
                                }},
                      Selection{"drag from the end",
                                [](DateBox& box) {
                                    QLineEdit& edit = *box.lineEdit();
                                    const int y = edit.height() / 2;
                                    // Both points lie just inside the edges, so the drag stays
                                    // within the edit and still spans the whole date.
                                    DragOver(edit, QPoint(edit.width() - 2, y), QPoint(1, y));
                                }},
                      Selection{"drag from the start",
                                [](DateBox& box) {
                                    QLineEdit& edit = *box.lineEdit();
                                    const int y = edit.height() / 2;
                                    DragOver(edit, QPoint(1, y), QPoint(edit.width() - 2, y));
                                }}),
    [](const ::testing::TestParamInfo<Selection>& info) { return std::to_string(info.index); });

TEST(DateBox, AWrongDateTypedStaysWhenTheBoxIsTabbedBackInto)
{
    ScriptedMessageBoxes boxes;
    Form form;
    form.box->setFocus();
    QApplication::processEvents();
    QTest::keyClick(form.box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.box, QStringLiteral("2026-02-30"));
    QTest::keyClick(form.box, Qt::Key_Tab);
    EXPECT_TRUE(form.other->hasFocus());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("到期日期不是有效日期")});
    // Shift+Tab returns by keyboard, which must neither restore the old date nor drop the refused
    // text.
    QTest::keyClick(form.other, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(form.box->hasFocus());
    // Back in the box, the wrong date is still there, all of it selected to be typed over.
    EXPECT_EQ(form.box->text(), QStringLiteral("2026-02-30"));
    EXPECT_EQ(form.box->lineEdit()->selectedText(), QStringLiteral("2026-02-30"));
    EXPECT_FALSE(CheckDateBoxes(&form.window));
    // Typed without selecting first: the selection made on return is what lets these keys replace
    // the wrong date.
    QTest::keyClicks(form.box, QStringLiteral("2026-02-28"));
    QTest::keyClick(form.box, Qt::Key_Tab);
    EXPECT_EQ(form.box->date(), QDate(2026, 2, 28));
    EXPECT_TRUE(CheckDateBoxes(&form.window));
}

TEST(DateBox, UpAndDownStepThePartOfTheDateTheCursorIsIn)
{
    ScriptedMessageBoxes boxes;
    Form form;
    form.box->setDate(QDate(2026, 12, 1));
    QLineEdit& edit = *form.box->lineEdit();
    // A click near the right edge puts the cursor in the day, the last part, so Up turns 1 into 2.
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(edit.width() - 2, edit.height() / 2));
    ASSERT_TRUE(form.box->hasFocus());
    QTest::keyClick(form.box, Qt::Key_Up);
    EXPECT_EQ(form.box->date(), QDate(2026, 12, 2));
    // Home moves the cursor to the year, so Down gives 2025 and leaves month and day alone.
    QTest::keyClick(form.box, Qt::Key_Home);
    QTest::keyClick(form.box, Qt::Key_Down);
    EXPECT_EQ(form.box->date(), QDate(2025, 12, 2));
    QTest::keyClick(form.box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.box, QStringLiteral("2026-3-9"));
    // The typed date has not been taken yet; Up must step from it, 9 to 10 March, and not from the
    // earlier 2025-12-02.
    QTest::keyClick(form.box, Qt::Key_Up);
    EXPECT_EQ(form.box->date(), QDate(2026, 3, 10));
    EXPECT_EQ(boxes.texts(), QStringList());
}
