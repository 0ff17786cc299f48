#include "gallery/LayoutCheck.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

#include "core/StyledGrid.h"
#include "gallery/DemoProgram.h"
#include "gallery/WindowTour.h"
#include "platform/grid/FlexGrid.h"

namespace {

void settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

// A window as the windows build theirs: a heading, a placeholder that the
// layout stretches, a button row.
QFrame* standardLayout(QWidget& window)
{
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("物品入库单"), &window));
    auto* placeholder = new QFrame(&window);
    placeholder->setMinimumHeight(160);
    layout->addWidget(placeholder, 1);
    layout->addWidget(new QPushButton(QStringLiteral("审核"), &window));
    return placeholder;
}

} // namespace

TEST(LayoutCheck, FindsWhatAUserWouldSeeWrong)
{
    struct Case {
        const char* what;
        std::function<void(QWidget& window)> build;
        const char* fault;  // nullptr: laid out well
    };
    const Case cases[] = {
        {"a grid over its stretched placeholder",
         [](QWidget& w) {
             QFrame* placeholder = standardLayout(w);
             CreateStyledGrid(placeholder, placeholder);
         },
         nullptr},
        {"a grid the window asked for before its first layout pass",
         [](QWidget& w) { CreateStyledGrid(&w, standardLayout(w)); }, nullptr},
        {"a grid left at the placeholder's rectangle before the layout placed it",
         [](QWidget& w) {
             QFrame* placeholder = standardLayout(w);
             auto* grid = new FlexGrid(&w);
             grid->setGeometry(placeholder->geometry());
         },
         "overlap"},
        {"a grid too low for three rows",
         [](QWidget& w) {
             auto* placeholder = new QFrame(&w);
             placeholder->setGeometry(8, 8, 300, 60);
             CreateStyledGrid(placeholder, placeholder);
         },
         "cannot show its header and three rows"},
        {"a button narrower than its caption",
         [](QWidget& w) { (new QPushButton(QStringLiteral("打印历史盘点"), &w))->setGeometry(8, 8, 30, 24); },
         "narrower than its caption"},
        {"a label across a panel's border",
         [](QWidget& w) {
             (new QFrame(&w))->setGeometry(8, 20, 200, 100);
             (new QLabel(QStringLiteral("选择公司"), &w))->setGeometry(4, 10, 80, 20);
         },
         "overlap"},
        {"a label on a panel",
         [](QWidget& w) {
             (new QFrame(&w))->setGeometry(8, 20, 200, 100);
             (new QLabel(QStringLiteral("选择公司"), &w))->setGeometry(16, 30, 80, 20);
         },
         nullptr},
        {"a control beyond the window's edge",
         [](QWidget& w) { (new QPushButton(QStringLiteral("关闭"), &w))->setGeometry(560, 8, 90, 24); },
         "outside its parent"},
        {"a window taller than a small screen", [](QWidget& w) { w.resize(600, 900); }, "larger than"},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(600, 400);
        c.build(window);
        window.show();
        settle();
        const QStringList faults = LayoutFaults(window);
        if (!c.fault) {
            EXPECT_TRUE(faults.isEmpty()) << c.what << ": " << faults.join(u'\n').toStdString();
            continue;
        }
        EXPECT_TRUE(faults.join(u'\n').contains(QString::fromUtf8(c.fault)))
            << c.what << ": " << faults.join(u'\n').toStdString();
    }
}

TEST(WindowLayout, EveryRegisteredWindowFitsASmallScreenWithEveryControlUsable)
{
    DemoProgram program(QStringLiteral(SK_PROGRAM_BIN));
    ASSERT_TRUE(program.ok()) << program.error().toStdString();
    int windows = 0;
    QStringList faulty;
    TourRegisteredWindows(program, [&](const QString& name, QWidget& window) {
        ++windows;
        const QStringList faults = LayoutFaults(window);
        if (!faults.isEmpty())
            faulty << name + QStringLiteral(" [") + window.windowTitle() + QStringLiteral("]:\n    ")
                    + faults.join(QStringLiteral("\n    "));
    });
    EXPECT_GT(windows, 60) << "the tour met too few windows";
    EXPECT_TRUE(faulty.isEmpty()) << faulty.size() << " of " << windows << " windows:\n"
                                  << faulty.join(u'\n').toStdString();
}
