#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include "core/ModuleLoader.h"
#include "core/ProgramFolder.h"
#include "testsupport/ProgramTest.h"

// The program with its module libraries in the program folder: tests load
// them as the program does and drive their windows by control name.
class ModulesTest : public ProgramTest {
protected:
    // Copies the built library into the test's program folder.
    void install(const QString& module)
    {
        const QString built = QStringLiteral(SK_PROGRAM_BIN "/") + module + QStringLiteral(".so");
        QFile::remove(ModulePath(module));
        ASSERT_TRUE(QFile::copy(built, ModulePath(module))) << built.toStdString();
        // The viewers' templates come with the program.
        QDir().mkpath(ProgramFile(QStringLiteral("Reports")));
        for (const char* name : {"supplysummary.json", "salessummary.json"}) {
            const QString file = QStringLiteral("Reports/") + QString::fromUtf8(name);
            if (!QFile::exists(ProgramFile(file)))
                QFile::copy(QStringLiteral(SK_PROGRAM_BIN "/") + file, ProgramFile(file));
        }
    }
    void open(const QString& module, CodeName* target = nullptr)
    {
        install(module);
        LoadModule(ModulePath(module), target);
    }
};

// The widget of a module window with that control name (the window's class
// lives in the library, the controls' classes in the shared platform).
template <typename T>
T* Control(QWidget& window, const char* name)
{
    T* control = window.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(control, nullptr) << "no control " << name;
    return control;
}
