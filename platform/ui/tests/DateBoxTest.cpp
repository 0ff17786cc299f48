#include "platform/ui/DateBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/testing/ScriptedMessageBoxes.h"

namespace {

struct TypedCase {
    const char* typed;
    const char* shown;    // the box's text after it was left
    const char* date;     // the box's date after it was left
    const char* message;  // shown on leaving; empty: none
};

void PrintTo(const TypedCase& c, std::ostream* os)
{
    *os << '"' << c.typed << '"';
}

// A date box beside a line edit that takes the focus from it.
struct Form {
    QWidget window;
    DateBox* box = new DateBox(QDate(2025, 5, 5), &window);
    QLineEdit* other = new QLineEdit(&window);

    Form()
    {
        box->setObjectName(QStringLiteral("Trm_到期日期"));
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        other->move(0, 40);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    void type(const char* text)
    {
        box->setFocus();
        QApplication::processEvents();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, QString::fromUtf8(text));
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
    EXPECT_EQ(boxes.texts().size(), message.isEmpty() ? 0 : 2);
    EXPECT_EQ(form.box->text(), QString::fromUtf8(GetParam().shown));
}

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
    QTest::keyClick(form.box, Qt::Key_Return);
    EXPECT_EQ(form.box->date(), QDate(2026, 3, 9));
    QTest::keyClicks(form.box, QStringLiteral("x"));  // no part of a date: not taken
    EXPECT_EQ(form.box->text(), QStringLiteral("2026-03-09"));
    form.box->lineEdit()->selectAll();
    QTest::keyClicks(form.box, QStringLiteral("1990-02-29"));
    EXPECT_FALSE(CheckDateBoxes(&form.window));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("生日不是有效日期")});
    EXPECT_EQ(form.box->date(), QDate(2026, 3, 9));
}
