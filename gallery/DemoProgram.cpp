#include "gallery/DemoProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

#include "attach/DemoData.h"
#include "core/ConnectionSettingsFile.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "platform/db/Recordset.h"
#include "platform/report/ReportOutput.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/TestDatabase.h"
#include "platform/ui/MessageBoxService.h"
#include "procedures/AllProcedures.h"
#include "program/AllWindows.h"
#include "schema/Schema.h"
#include "shell/LoginSession.h"
#include "testsupport/ProgramTest.h"

namespace {

const char* const kSelectEmployee = "SELECT 编号 FROM 员工信息 WHERE 名称 = ?";
const char* const kRuntimeFolders[] = {"Reports", "Font"};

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
    if (!EnsureSchema(gConnection, &error) || !CreateDemoData(gConnection, &error))
        m_error = error.isEmpty() ? QStringLiteral("demo company") : error;
}

DemoProgram::~DemoProgram()
{
    CloseProgramWindows();
    ResetProgramGlobals();
    ClearWindowRegistry();
    m_db.reset();
    ReportOutput::setOpenFileHandler({});
    ReportOutput::setPreviewHandler({});
    MessageBoxService::setHandler({});
}

bool DemoProgram::logInAs(const QString& name)
{
    Recordset rs(&gConnection);
    if (!rs.open(QString::fromUtf8(kSelectEmployee), {name}) || rs.eof())
        return false;
    const QString code = rs.text(0);
    rs.close();
    gCurrentUser = {};
    LoadCurrentUser(gConnection, code);
    return gCurrentUser.用户.编号 == code;
}

QStringList DemoProgram::takeMessages()
{
    return std::exchange(m_messages, {});
}
