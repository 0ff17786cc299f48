// Test entry: one QApplication for the whole test executable (database
// drivers and widgets need it), offscreen unless the caller chose otherwise.
#include <QApplication>

#include <gtest/gtest.h>

#include "platform/report/ExportOptions.h"

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Exports take the file they offer unless a test answers the options itself.
    ExportOptions::setHandler([](const ExportOptions::Choice& offered) { return offered; });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
