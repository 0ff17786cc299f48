#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "platform/testing/TempProgramFolder.h"

class TestDatabase;
class ScriptedWindows;
class ScriptedInputBoxes;
class ScriptedFileDialogs;

// The program as the demo company's people meet it, without a screen of its
// own: a fresh program folder, an embedded database with the schema and the
// demo company, every procedure and window registered. Message boxes are
// noted and answered No (Cancel where offered), input boxes and file dialogs
// are cancelled, print previews are dropped, so that nothing waits for a
// person. Everything is put back when it goes. The run-time folders the
// program expects beside its binary (report templates, fonts) are copied
// from `programFolder` when one is given.
class DemoProgram {
public:
    explicit DemoProgram(const QString& programFolder = {});
    ~DemoProgram();
    DemoProgram(const DemoProgram&) = delete;
    DemoProgram& operator=(const DemoProgram&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Logs in as the demo employee of that name the way a user starts the
    // program: the login window, typed into and confirmed (which loads the
    // user's grid colours and settings), then the start-up script. The
    // warehouse or the asset mode as `warehouse` says. False when the login
    // was refused.
    bool logInAs(const QString& name, bool warehouse = true);
    // The message boxes shown since the last call, emptied.
    QStringList takeMessages();

private:
    TempProgramFolder m_folder;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedInputBoxes> m_inputs;
    std::unique_ptr<ScriptedFileDialogs> m_files;
    QStringList m_messages;
    QString m_error;
};
