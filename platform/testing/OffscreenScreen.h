#pragma once

#include <QByteArray>
#include <QSize>
#include <QTemporaryFile>

// The smallest screen the windows are laid out for, and the one the tests
// and the gallery show them on.
inline constexpr QSize kTestScreen{1366, 768};

// The screen size a test run asks for in SK_TEST_SCREEN ("1024x768"),
// kTestScreen when it names none or none that can be read.
QSize RequestedTestScreen();

// Qt's offscreen platform with one screen of the given size (its own
// default is 800×600, smaller than any screen the program is used on).
// Holds the platform's configuration file, which must outlive the
// QApplication's construction.
class OffscreenScreen {
public:
    explicit OffscreenScreen(QSize size);

    // Sets QT_QPA_PLATFORM to this screen unless the caller chose another
    // platform than plain "offscreen"; false when the file could not be written.
    bool use();

private:
    QSize m_size;
    QTemporaryFile m_file;
};
