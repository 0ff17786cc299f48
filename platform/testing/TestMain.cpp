// Test entry: one QApplication for the whole test executable (database
// drivers and widgets need it), offscreen on a screen of the smallest size
// the windows are laid out for (SK_TEST_SCREEN names another) unless the
// caller chose another platform.
#include <QApplication>

#include <gtest/gtest.h>

#include "platform/report/ExportOptions.h"
#include "platform/testing/OffscreenScreen.h"

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    OffscreenScreen screen(RequestedTestScreen());
    if (!screen.use())
        qWarning("the offscreen screen's configuration could not be written: 800×600 it is");
    QApplication app(argc, argv);
    // Exports take the file they offer unless a test answers the options itself.
    ExportOptions::setHandler([](const ExportOptions::Choice& offered) { return offered; });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
