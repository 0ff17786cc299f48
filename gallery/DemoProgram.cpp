/*
 * Sets up a complete program in one process and takes it down again. The constructor installs
 * handlers that answer dialogs, then prepares folder, registries, database, connection and demo
 * data in that order. The first step found to fail leaves its text in m_error and ends the setup,
 * so callers check ok() before logInAs(). Handlers, registries and the connection are shared by
 * the whole process, and the destructor sets empty handlers instead of restoring earlier ones.
 */
#include "gallery/DemoProgram.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

#include "access/Passwords.h"
#include "attach/DemoData.h"
#include "core/ConnectionSettingsFile.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "platform/report/ReportOutput.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/TestDatabase.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"
#include "procedures/AllProcedures.h"
#include "program/AllWindows.h"
#include "schema/Schema.h"
#include "shell/LoginWindow.h"
#include "shell/ProgramStart.h"
#include "testsupport/ProgramTest.h"

namespace {

// The demo's administrator has no password; everybody else has the default one.
const char* const kAdministrator = "管理员";
const char* const kRuntimeFolders[] = {"Reports", "Font"};

// Copies depth first and stops at the first failure, leaving what was already copied. QFile::copy
// does not overwrite, so a file already present in the target counts as a failure.
bool copyFolder(const QDir& from, const QDir& to)
{
    if (!QDir().mkpath(to.path()))
        return false;
    for (const QFileInfo& entry : from.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to.filePath(entry.fileName());
        const bool copied = entry.isDir() ? copyFolder(QDir(entry.filePath()), QDir(target))
                                          : QFile::copy(entry.filePath(), target);
        if (!copied)
            return false;
    }
    return true;
}

} // namespace

DemoProgram::DemoProgram(const QString& programFolder)
    : m_inputs(std::make_unique<ScriptedInputBoxes>()), m_files(std::make_unique<ScriptedFileDialogs>())
{
    // The lambda holds `this`, so it must be replaced before the object goes; the destructor does
    // that last, which keeps boxes raised during closing answered.
    MessageBoxService::setHandler([this](const QString& text, int flags, const QString&) {
        m_messages << text;
        if (flags == MessageBoxService::QuestionWithCancel)
            return MessageBoxService::Cancel;
        return flags == MessageBoxService::Question ? MessageBoxService::No : MessageBoxService::Ok;
    });
    ReportOutput::setPreviewHandler([](Report&, QWidget*) {});
    ReportOutput::setOpenFileHandler([](const QString&) {});

    if (!programFolder.isEmpty())
        for (const char* folder : kRuntimeFolders) {
            const QDir from(QDir(programFolder).filePath(QString::fromLatin1(folder)));
            // A missing source folder is skipped, while a failed copy ends the setup with m_db
            // still null.
            if (from.exists() && !copyFolder(from, QDir(m_folder.file(QString::fromLatin1(folder))))) {
                m_error = QStringLiteral("cannot copy ") + from.path();
                return;
            }
        }
    RegisterAllGlobalsResets();
    ResetProgramGlobals();
    RegisterAllProcedures();
    ClearWindowRegistry();
    RegisterAllWindows();
    const ConnectionSettings local{QStringLiteral("."), {}, {}, QStringLiteral("演示")};
    const DatabaseTarget demo = ConnectionTargetFor(local);
    m_db = std::make_unique<TestDatabase>(demo.backend, QString(), demo.sqliteFile);
    if (!m_db->ok()) {
        m_error = m_db->error();
        return;
    }
    gConnectionSettings = SettingsFor(m_db->target());
    if (!gConnection.open(m_db->target())) {
        m_error = gConnection.errorText();
        return;
    }
    QString error;
    // The demo data needs the schema, hence the short circuit. A failure without text gets a
    // fallback, because ok() takes an empty m_error for success.
    if (!EnsureSchema(gConnection, &error) || !CreateDemoData(gConnection, &error))
        m_error = error.isEmpty() ? QStringLiteral("demo company") : error;
}

DemoProgram::~DemoProgram()
{
    // Windows close while the database still exists.
    CloseProgramWindows();
    ResetProgramGlobals();
    ClearWindowRegistry();
    m_db.reset();
    ReportOutput::setOpenFileHandler({});
    ReportOutput::setPreviewHandler({});
    MessageBoxService::setHandler({});
}

bool DemoProgram::logInAs(const QString& name, bool warehouse)
{
    const QString password = name == QString::fromUtf8(kAdministrator) ? QString() : DefaultPassword();
    // The handler refers to locals of this call, so it must not outlive it.
    WindowLoader::ModalHandler previous = WindowLoader::setModalHandler([&](Window& window) {
        auto* login = qobject_cast<LoginWindow*>(&window);
        if (!login)
            return;
        login->Edit_用户名->setText(name);
        login->Edit_密码->setText(password);
        login->选择框1->setChecked(warehouse);
        login->图形按钮1->click();
    });
    const bool in = Startup().login && Startup().login() && gLoginOk == 1;
    // Restored before the start-up script, so modal windows the script opens reach the caller's
    // handler, such as the tour's.
    WindowLoader::setModalHandler(std::move(previous));
    if (in && Startup().runStartupScript)
        Startup().runStartupScript();
    return in;
}

QStringList DemoProgram::takeMessages()
{
    return std::exchange(m_messages, {});
}
