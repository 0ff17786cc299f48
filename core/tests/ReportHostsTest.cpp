/*
 * Exercises the two host objects that create a report viewer or designer inside a parent window
 * and then move, show or hide it. Creation needs a parent, given either in the call or, for the
 * designer, beforehand.
 */
#include "core/ReportHosts.h"

#include <gtest/gtest.h>

#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportViewer.h"

TEST(ReportHostsTest, ViewerHostPlacesShowsAndHidesTheViewer)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    ReportViewerHost host;
    EXPECT_EQ(host.Create(nullptr, 0, 0, 10, 10), nullptr);
    // Without a viewer the results are the reverse of those below: here 1 gives false and 0 gives
    // true, whereas with a viewer 0 gives false and 1 gives true.
    EXPECT_FALSE(host.Show(1));
    EXPECT_TRUE(host.Show(0));

    ReportViewer* viewer = host.Create(&window, 187, 63, 709, 465);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->parentWidget(), &window);
    EXPECT_EQ(viewer->geometry(), QRect(187, 63, 709, 465));
    EXPECT_EQ(host.HostWindow(), viewer);
    host.Move(0, 40, 705, 365);
    EXPECT_EQ(viewer->geometry(), QRect(0, 40, 705, 365));
    EXPECT_FALSE(host.Show(0));
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_TRUE(host.Show(1));
    EXPECT_TRUE(viewer->isVisible());
}

TEST(ReportHostsTest, DesignerHostNeedsAParentWindow)
{
    ReportDesignerHost host;
    EXPECT_FALSE(host.Create(nullptr, 0, 0, 100, 100));
    EXPECT_EQ(host.control(), nullptr);

    QWidget window;
    host.SetParentWindow(&window);
    // The null parent is accepted this time because the window set just before takes its place.
    ASSERT_TRUE(host.Create(nullptr, 0, 0, 960, 620));
    EXPECT_EQ(host.control()->parentWidget(), &window);
    EXPECT_EQ(host.ParentWindow(), &window);
    host.Move(0, 0, 500, 400);
    EXPECT_EQ(host.control()->size(), QSize(500, 400));
}
