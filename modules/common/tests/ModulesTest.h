#pragma once

#include <QFile>
#include <QString>

#include "shell/core/ModuleLoader.h"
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
