#pragma once

#include <QApplication>
#include <QString>

// The text shown when the program meets an error it cannot handle:
// "抱歉,程序崩溃了。出错代码:" + the system error code, an empty line, then
// the error text directly followed by the error number.
QString CrashMessageText(int systemErrorCode, const QString& errorText, int errorNumber);

// Shows the crash text (warning icon, title "出错提示"); returns true.
bool ShowCrashMessage(int errorNumber, const QString& errorText);

// Routes errors nobody caught to ShowCrashMessage and then ends the
// program: going on after an unknown failure risks writing bad data.
void InstallCrashHandler();

// The application object: an exception that escapes an event handler ends
// in the crash handler instead of tearing the process down silently.
class StorekeeperApplication : public QApplication {
public:
    StorekeeperApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
