#include "platform/ui/ScreenPlacement.h"

#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ScreenPlacementTest, AWindowEndsInsideTheAvailableAreaWhateverItsSizeAndPlace)
{
    struct Case {
        const char* name;
        QPoint at;
        QSize size;
    };
    QWidget probe;
    const QRect area = probe.screen()->availableGeometry();
    const Case cases[] = {
        {"past the bottom right", area.bottomRight() - QPoint(100, 100), QSize(300, 200)},
        {"above the top left", area.topLeft() - QPoint(500, 500), QSize(300, 200)},
        {"bigger than the screen", area.topLeft(), area.size() + QSize(400, 400)},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.move(c.at);
        window.resize(c.size);
        CentreInAvailableArea(&window);
        EXPECT_TRUE(area.contains(window.geometry())) << c.name;
        EXPECT_LE((window.geometry().center() - area.center()).manhattanLength(), 2) << c.name;
    }
}
