#include "platform/ui/ScreenPlacement.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ui/Window.h"
#include "platform/ui/WindowLoader.h"

namespace {

QRect availableArea()
{
    return QApplication::primaryScreen()->availableGeometry();
}

// Where a window lies with its frame: the frame the platform drew, or, before
// it is known, the title bar and borders the placement leaves room for.
QRect withFrame(const QWidget& window)
{
    if (window.isVisible() && window.frameGeometry() != window.geometry())
        return window.frameGeometry();
    return window.geometry().marginsAdded(QMargins(8, 32, 8, 8));
}

// A window given a place: its frame's top left corner is at its position.
QRect placedWithFrame(const QWidget& window)
{
    return QRect(window.pos(), window.size().grownBy(QMargins(8, 32, 8, 8)));
}

} // namespace

TEST(ScreenPlacementTest, AWindowAndItsFrameEndInsideTheAvailableAreaWhateverItsSizeAndPlace)
{
    struct Case {
        const char* name;
        std::optional<QPoint> at;  // none: no place of its own
        QSize size;
        QSize expected;  // empty: as it was
        std::optional<QPoint> corner;  // where its frame's top left corner ends; none: centred
    };
    const QRect area = availableArea();
    const QSize room = area.size().shrunkBy(QMargins(8, 32, 8, 8));
    const QSize login(482, 322);
    const QPoint fifty = area.topLeft() + QPoint(50, 50);
    const Case cases[] = {
        {"placed where it fits", fifty, login, {}, fifty},
        {"placed past the bottom right", area.bottomRight() - QPoint(100, 100), QSize(300, 200), {},
         area.bottomRight() - QPoint(300 + 16 - 1, 200 + 40 - 1)},
        {"placed past the right only", QPoint(area.right() - 100, fifty.y()), QSize(300, 200), {},
         QPoint(area.right() - (300 + 16 - 1), fifty.y())},
        {"placed above the top left", area.topLeft() - QPoint(500, 500), QSize(300, 200), {}, area.topLeft()},
        {"placed, taller than the screen", fifty, QSize(589, area.height() + 100), QSize(589, room.height()),
         QPoint(fifty.x(), area.top())},
        {"no place, small", std::nullopt, QSize(300, 200), {}, std::nullopt},
        {"no place, just fitting", std::nullopt, room, {}, std::nullopt},
        {"no place, bigger than the screen", std::nullopt, area.size() + QSize(400, 400), room, std::nullopt},
    };
    for (const Case& c : cases) {
        QWidget window;
        if (c.at)
            window.move(*c.at);
        window.resize(c.size);
        PlaceInAvailableArea(&window);
        // Left at its place, the window system puts its frame there; moved,
        // it is placed by its inside, the frame around it.
        const QRect framed = c.at && window.pos() == *c.at ? placedWithFrame(window) : withFrame(window);
        EXPECT_TRUE(area.contains(framed)) << c.name;
        EXPECT_EQ(window.size(), c.expected.isEmpty() ? c.size : c.expected) << c.name;
        if (c.corner)
            EXPECT_EQ(framed.topLeft(), *c.corner) << c.name;
        else
            EXPECT_LE((framed.center() - area.center()).manhattanLength(), 2) << c.name;
    }
}

TEST(ScreenPlacementTest, AWindowThatCannotShrinkEnoughShowsItsTopLeftCorner)
{
    const QRect area = availableArea();
    QWidget window;
    window.setMinimumSize(area.size() + QSize(200, 200));
    window.move(area.bottomRight());
    PlaceInAvailableArea(&window);
    EXPECT_EQ(withFrame(window).topLeft(), area.topLeft());
}

TEST(ScreenPlacementTest, AWindowOpenedFromAnotherIsCentredOverItInsideTheArea)
{
    const QRect area = availableArea();
    QWidget owner;
    owner.setGeometry(QRect(area.topLeft() + QPoint(40, 60), QSize(600, 400)));
    owner.show();
    QWidget dialog(&owner, Qt::Window);
    dialog.resize(300, 200);
    PlaceInAvailableArea(&dialog);
    EXPECT_LE((withFrame(dialog).center() - owner.frameGeometry().center()).manhattanLength(), 2);

    // Near the screen's edge the window stays inside, off the owner's centre.
    owner.move(area.bottomRight() - QPoint(100, 100));
    QWidget nearEdge(&owner, Qt::Window);
    nearEdge.resize(300, 200);
    PlaceInAvailableArea(&nearEdge);
    EXPECT_TRUE(area.contains(withFrame(nearEdge)));
}

// Every window of the program comes through here: modeless or modal, it is
// placed as it first shows, with the size its created handler gave it.
TEST(ScreenPlacementTest, EveryWindowOpensInsideTheAreaOnceAndKeepsWhereTheUserMovesIt)
{
    class PlacedWindow : public Window {
    public:
        explicit PlacedWindow(QSize starting) : m_starting(starting) {}

    protected:
        void onCreated() override
        {
            resize(m_starting);
            move(availableArea().bottomRight() - QPoint(50, 50));
        }

    private:
        QSize m_starting;
    };
    const QRect area = availableArea();

    QPointer<Window> modeless = WindowLoader::loadModeless(new PlacedWindow(QSize(960, 620)));
    ASSERT_TRUE(modeless);
    EXPECT_TRUE(area.contains(withFrame(*modeless)));
    EXPECT_EQ(modeless->size(), QSize(960, 620));
    // Moved by the user, hidden and shown again: it stays where it was put.
    modeless->move(area.topLeft() + QPoint(3, 40));
    const QPoint moved = modeless->pos();
    modeless->hide();
    modeless->show();
    EXPECT_EQ(modeless->pos(), moved);
    modeless->forceClose();

    QRect shownAs;
    WindowLoader::ModalHandler previous =
        WindowLoader::setModalHandler([&](Window& window) { shownAs = withFrame(window); });
    WindowLoader::loadModal(new PlacedWindow(QSize(800, area.height() + 300)));
    WindowLoader::setModalHandler(std::move(previous));
    EXPECT_TRUE(area.contains(shownAs)) << shownAs.y() << " " << shownAs.height();
    // Only as much smaller as the screen needs.
    EXPECT_GE(shownAs.height(), area.height() - 2);
    EXPECT_GE(shownAs.width(), 800);
}

// The windows that opened partly below a 768-high screen, on the two
// smallest screens the program is used on and under frames of several
// window managers: each lies wholly inside with its frame, as large as it
// was where that fits, at its place where it fits there.
TEST(ScreenPlacementTest, WindowsLieWhollyOnSmallScreensWithTheFramesOfWindowManagers)
{
    struct Screen {
        const char* name;
        QRect area;
    };
    const Screen screens[] = {
        {"1366x768", QRect(0, 0, 1366, 768)},
        {"1024x768", QRect(0, 0, 1024, 768)},
        {"1024x768 under a panel", QRect(0, 0, 1024, 740)},
    };
    const QMargins frames[] = {QMargins(1, 20, 1, 5), QMargins(4, 30, 4, 4), QMargins(8, 45, 8, 8)};
    struct Opened {
        const char* name;
        QSize size;
        std::optional<QPoint> at;
        QSize minimum;
    };
    const Opened windows[] = {
        {"asset main window", QSize(1024, 700), QPoint(50, 50), QSize()},
        {"print preview", QSize(960, 720), std::nullopt, QSize()},
        {"asset repair", QSize(475, 403), QPoint(772, 428), QSize()},
        {"login", QSize(482, 322), std::nullopt, QSize()},
        {"placed near the top left", QSize(300, 200), QPoint(10, 10), QSize()},
    };
    for (const Screen& s : screens) {
        for (const QMargins& frame : frames) {
            for (const Opened& w : windows) {
                SCOPED_TRACE(std::string(s.name) + " " + w.name + " frame top " + std::to_string(frame.top()));
                WindowPlacement p;
                p.area = s.area;
                p.frame = frame;
                p.size = w.size;
                p.minimum = w.minimum;
                p.at = w.at;
                p.centre = s.area.center();
                const QRect placed = PlacedGeometry(p);
                const QRect outer = placed.marginsAdded(frame);
                EXPECT_TRUE(s.area.contains(outer)) << outer.x() << "," << outer.y() << " " << outer.width() << "x"
                                                    << outer.height();
                EXPECT_EQ(placed.size(), w.size.boundedTo(s.area.size().shrunkBy(frame)));
                const bool fitsAtItsPlace = w.at && s.area.contains(QRect(*w.at, w.size.grownBy(frame)));
                if (fitsAtItsPlace) {
                    EXPECT_EQ(outer.topLeft(), *w.at);
                }
                if (!w.at) {
                    EXPECT_LE((outer.center() - s.area.center()).manhattanLength(), 2);
                }
            }
        }
    }
}

TEST(ScreenPlacementTest, AWindowThatCannotShrinkShowsItsTopLeftCornerOnASmallScreen)
{
    WindowPlacement p;
    p.area = QRect(0, 0, 1024, 768);
    p.frame = QMargins(4, 30, 4, 4);
    p.size = QSize(1100, 800);
    p.minimum = QSize(1050, 780);
    p.at = QPoint(300, 200);
    const QRect placed = PlacedGeometry(p);
    EXPECT_EQ(placed.size(), QSize(1050, 780));
    EXPECT_EQ(placed.marginsAdded(p.frame).topLeft(), QPoint(0, 0));
}

// A narrow window is made wide enough for its title bar to show its title;
// one of a fixed width, or without a title, keeps its width.
TEST(ScreenPlacementTest, ANarrowWindowIsWidenedForItsTitle)
{
    const QString title = QStringLiteral("物品流动明细查询");
    const std::optional<QMargins> previous = OverrideWindowFrame(QMargins(4, 30, 4, 4));
    QWidget narrow;
    narrow.setWindowTitle(title);
    narrow.resize(120, 150);
    PlaceInAvailableArea(&narrow);
    EXPECT_GE(narrow.width(), WidthForTitle(title));
    EXPECT_EQ(narrow.height(), 150);

    QWidget fixed;
    fixed.setWindowTitle(title);
    fixed.setFixedSize(120, 150);
    PlaceInAvailableArea(&fixed);
    EXPECT_EQ(fixed.width(), 120);

    QWidget untitled;
    untitled.resize(120, 150);
    PlaceInAvailableArea(&untitled);
    EXPECT_EQ(untitled.width(), 120);
    OverrideWindowFrame(previous);
}

// A title bar shows the program's name after a window's own title: the
// width a title needs counts it.
TEST(ScreenPlacementTest, TitlesAreMeasuredAsTheTitleBarShowsThemWithTheProgramsName)
{
    const QString previous = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("仓库管理系统V4.0"));
    struct Case {
        const char* title;
        const char* shown;
    } cases[] = {
        {"物品流动明细查询", "物品流动明细查询 \u2014 仓库管理系统V4.0"},
        {"仓库管理系统V4.0", "仓库管理系统V4.0"},
        {"权限设置() - 仓库管理系统V4.0", "权限设置() - 仓库管理系统V4.0"},
        {"", "仓库管理系统V4.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownWindowTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.shown)) << c.title;
    const std::optional<QMargins> frame = OverrideWindowFrame(QMargins(5, 29, 5, 5));
    const int withName = WidthForTitle(QStringLiteral("物品流动明细查询"));
    QGuiApplication::setApplicationDisplayName(QString());
    EXPECT_GT(withName, WidthForTitle(QStringLiteral("物品流动明细查询")) + 100);
    OverrideWindowFrame(frame);
    QGuiApplication::setApplicationDisplayName(previous);
}
