#include "platform/ui/StandardTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include "platform/ui/MessageBoxService.h"

namespace {

// Qt's Chinese texts for the length of one test; other tests see Qt's own.
class ChineseStandardTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        translator = LoadChineseStandardTexts();
        ASSERT_NE(translator, nullptr) << "Qt's Chinese translation (qtbase_zh_CN.qm) is not installed";
    }
    void TearDown() override
    {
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
        QTimer::singleShot(0, [&texts] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            const QList<QAbstractButton*> buttons = box->buttons();
            for (QAbstractButton* button : buttons)
                texts << button->text();
            buttons.last()->click();
        });
        MessageBoxService::show(QStringLiteral("确定吗？"), flags);
        return texts;
    }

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
    colours.setOption(QColorDialog::DontUseNativeDialog);
    EXPECT_EQ(colours.windowTitle(), QStringLiteral("选择颜色"));
}
