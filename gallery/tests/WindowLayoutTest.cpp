/*
 * Tests the layout checker on small windows built by hand, then holds the program's own windows to
 * it and to the edges of the screen. The hand-built cases come in good and bad forms, so a checker
 * that has gone silent or too strict shows up there and not only in the tours. The tours open the
 * registered windows with the demo company, gather complaints in a list and assert on it
 * afterwards, so one bad window does not hide the next. Each tour also demands more than 60
 * windows, because a tour that met none would have no complaints either.
 */
#include "gallery/LayoutCheck.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "core/StyledGrid.h"
#include "gallery/DemoProgram.h"
#include "gallery/WindowTour.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenPlacement.h"
#include "platform/ui/StatusBar.h"

namespace {

// Lets pending show, resize and layout events take effect before a window is measured.
void settle()
{
    // Handling one event can post others, as when a resized parent makes its children lay
    // themselves out again, so a single round may leave work behind.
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
    // Stretch 1 against 0 for the heading and the button gives the placeholder the spare height,
    // so its final rectangle differs from the one it has now.
    layout->addWidget(placeholder, 1);
    layout->addWidget(new QPushButton(QStringLiteral("审核"), &window));
    // The layout has not run yet, so the geometry of the returned frame is provisional until the
    // window is shown. The cases that put a grid on it depend on this.
    return placeholder;
}

// A grid over the whole window with the given captions and one row of texts,
// each column sized to the given pixels.
FlexGrid* gridWithRow(QWidget& window, const QStringList& captions, const QStringList& row, const QList<int>& widths)
{
    // The layout makes the placeholder fill the window apart from the margins, so the width of the
    // window decides which columns run past the right edge.
    auto* layout = new QVBoxLayout(&window);
    auto* placeholder = new QFrame(&window);
    layout->addWidget(placeholder);
    FlexGrid* grid = CreateStyledGrid(placeholder, placeholder);
    grid->setCols(int(captions.size()));
    grid->setRows(2);
    // The number of captions sets the number of columns; row and widths must be at least as long,
    // since at() does not allow an index past the end.
    for (int col = 0; col < captions.size(); ++col) {
        grid->setTextMatrix(0, col, captions.at(col));
        grid->setTextMatrix(1, col, row.at(col));
        // Column widths are set at 15 units to the pixel: 120 pixels become 1800.
        grid->setColWidth(col, widths.at(col) * 15);
    }
    return grid;
}

} // namespace

TEST(LayoutCheck, FindsWhatAUserWouldSeeWrong)
{
    struct Case {
        const char* what;
        std::function<void(QWidget& window)> build;
        // Looked for as a part of the joined fault texts, so a bad case may bring further faults,
        // while nullptr demands that there are none at all.
        const char* fault;  // nullptr: laid out well
    };
    // Many bad cases have a good neighbour that marks the limit of the rule. In a window 600 wide,
    // an 80 pixel amount column behind one of 540 ends at 620 and is cut by the edge, which is a
    // fault; behind one of 700 it starts out of view, which is not.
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
             // Copies the rectangle once, before the layout has run. When the layout then moves
             // and stretches the placeholder the grid stays behind, over other controls.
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
        {"an amount cut short",
         [](QWidget& w) { gridWithRow(w, {"名称", "金额"}, {"打印纸", "12345.00"}, {120, 30}); }, "cuts \"12345.00\""},
        {"a code cut short",
         [](QWidget& w) { gridWithRow(w, {"物品编号", "名称"}, {"130000017", "打印纸"}, {40, 120}); }, "cuts \"130000017\""},
        {"an amount half past the grid's right edge",
         [](QWidget& w) { gridWithRow(w, {"名称", "盈亏数量"}, {"打印纸", "-1234.50"}, {540, 80}); },
         "cuts \"-1234.50\""},
        {"a name cut short, codes and amounts whole",
         [](QWidget& w) {
             // Only the name column, 40 pixels for a long name, is too narrow here. A shortened
             // name is accepted, while the same cut in a code or an amount is a fault in the cases
             // above.
             gridWithRow(w, {"物品编号", "名称", "金额"}, {"130000017", "宽幅彩色激光打印纸（特大号）", "900.00"},
                         {110, 40, 80});
         },
         nullptr},
        {"a header band reaching past the window's right edge",
         [](QWidget& w) { (new Canvas(&w))->setGeometry(-1, 0, 1366, 100); }, nullptr},
        {"a status bar of sunken panels on a light bar",
         [](QWidget& w) {
             auto* bar = new QStatusBar(&w);
             auto* panel = new QLabel(QStringLiteral("统计"), bar);
             panel->setFrameShape(QFrame::Panel);
             panel->setFrameShadow(QFrame::Sunken);
             bar->addWidget(panel);
             // The bar ends at 370 + 30 = 400, the bottom of the window. The next case uses the
             // same rectangle, so only the kind of bar differs.
             bar->setGeometry(0, 370, 600, 30);
         },
         "shows no lower edge"},
        {"the status bar of the entry windows",
         [](QWidget& w) {
             auto* bar = new StatusBar(&w);
             bar->setParts({120, 200, -1});
             bar->setPartText(0, QStringLiteral("统计"));
             bar->setGeometry(0, 370, 600, 30);
         },
         nullptr},
        {"an amount column wholly past the grid's right edge",
         [](QWidget& w) { gridWithRow(w, {"名称", "金额"}, {"打印纸", "900.00"}, {700, 80}); }, nullptr},
    };
    for (const Case& c : cases) {
        QWidget window;
        // The size is set before build runs, because the cases place their controls against
        // 600×400 and one of them replaces the size with 600×900.
        window.resize(600, 400);
        c.build(window);
        // Layouts are applied once the window is shown and its events are handled; checked
        // earlier, the controls would still have their provisional rectangles.
        window.show();
        settle();
        const QStringList faults = LayoutFaults(window);
        if (!c.fault) {
            EXPECT_TRUE(faults.isEmpty()) << c.what << ": " << faults.join(u'\n').toStdString();
            // A good case ends here, since the search below needs a fault text.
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

namespace {

// Tours every registered window and checks that each lies, with its frame,
// wholly inside the screen's available area: the frame the platform drew,
// or `frame` where the test counts with a window manager's own.
void expectEveryWindowWhollyOnTheScreen(const std::optional<QMargins>& frame)
{
    // A failed ASSERT returns from this helper only, not from the test that called it.
    DemoProgram program(QStringLiteral(SK_PROGRAM_BIN));
    ASSERT_TRUE(program.ok()) << program.error().toStdString();
    int windows = 0;
    QStringList outside;
    QRect area;
    TourRegisteredWindows(program, [&](const QString& name, QWidget& window) {
        ++windows;
        // Kept outside the callback for the failure message, which therefore gives the area of the
        // last window's screen.
        area = window.screen()->availableGeometry();
        // geometry() leaves the frame out and frameGeometry() includes it. With margins of 4, 45,
        // 4, 4, a 600×400 window at 100,100 is measured as 608×449 at 96,55.
        const QRect framed = frame ? window.geometry().marginsAdded(*frame) : window.frameGeometry();
        // Shared edges count as inside, so a window that fills the available area exactly passes.
        if (!area.contains(framed))
            outside << QStringLiteral("%1 [%2] at %3,%4 %5×%6")
                           .arg(name, window.windowTitle())
                           .arg(framed.x())
                           .arg(framed.y())
                           .arg(framed.width())
                           .arg(framed.height());
    });
    EXPECT_GT(windows, 60) << "the tour met too few windows";
    EXPECT_TRUE(outside.isEmpty()) << outside.size() << " of " << windows << " windows leave the "
                                   << area.width() << "×" << area.height() << " screen:\n"
                                   << outside.join(u'\n').toStdString();
}

} // namespace

// On every screen the program runs on, each window opens with its frame
// wholly inside the screen's available area, shrunk where the screen is
// smaller than the window (the suite runs this on a 1024×768 screen too).
TEST(WindowLayout, EveryRegisteredWindowOpensWhollyOnTheScreen)
{
    expectEveryWindowWhollyOnTheScreen(std::nullopt);
}

// The same under a window manager that frames each window with a wide title
// bar: with that frame around it, each window lies wholly inside the screen.
TEST(WindowLayout, EveryRegisteredWindowWithAWideFrameOpensWhollyOnTheScreen)
{
    // The order is left, top, right, bottom, so 45 is the title bar.
    const QMargins frame(4, 45, 4, 4);
    // Set before the tour so that it is in force when the windows open. The same frame goes to the
    // check below; with two different ones, the windows would be measured with a frame they were
    // not placed for.
    const std::optional<QMargins> previous = OverrideWindowFrame(frame);
    expectEveryWindowWhollyOnTheScreen(frame);
    // Puts the earlier setting back for later tests in the same process; this is reached even when
    // an ASSERT in the helper has failed.
    OverrideWindowFrame(previous);
}
