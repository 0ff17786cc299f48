#include "procedures/AllProcedures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "platform/db/StoredProcedures.h"

namespace {

struct CalledName {
    QString name;
    QString file;
};

// Program sources outside the data layer that defines the calls, and outside
// tests, which call made-up procedures on purpose.
QStringList programSources()
{
    const QDir root(QStringLiteral(SK_SOURCE_DIR));
    QStringList files;
    QDirIterator it(root.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = root.relativeFilePath(it.next());
        const QString top = path.section(u'/', 0, 0);
        if (top == QLatin1String("platform") || top.startsWith(u'.') || top.startsWith(QLatin1String("build"))
            || path.contains(QLatin1String("/tests/")))
            continue;
        files << path;
    }
    return files;
}

// Every procedure the program calls, by the name written at the call. A call
// whose name the scan cannot read is reported as an empty name, so that
// nobody hides a procedure from this check behind a variable.
std::vector<CalledName> calledProcedures(QStringList* odd)
{
    static const QRegularExpression call(
        QStringLiteral(R"((CallProcedure\s*\(\s*[^,;]+?,|(?<!Command )CreateCommand\s*\()\s*(?:QStringLiteral\s*\(|QString::fromUtf8\s*\()?\s*("[^"]*")?)"));
    std::vector<CalledName> names;
    for (const QString& path : programSources()) {
        QFile file(QStringLiteral(SK_SOURCE_DIR "/") + path);
        if (!file.open(QIODevice::ReadOnly)) {
            *odd << path + QStringLiteral(": unreadable");
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const QString literal = m.next().captured(2);
            names.push_back({literal.mid(1, literal.size() - 2), path});
        }
        // Commands built by hand escape the scan; the two ways above do not.
        if (text.contains(QLatin1String("Command::StoredProcedure")) && path != QLatin1String("shell/core/DbHelpers.cpp"))
            *odd << path + QStringLiteral(": calls a procedure through a hand-built Command; use CallProcedure or CreateCommand");
    }
    return names;
}

} // namespace

TEST(AllProcedures, EveryProcedureTheProgramCallsIsRegistered)
{
    RegisterAllProcedures();
    QStringList odd;
    const std::vector<CalledName> called = calledProcedures(&odd);
    EXPECT_TRUE(odd.isEmpty()) << odd.join(u'\n').toStdString();

    QStringList seen;
    for (const CalledName& c : called) {
        EXPECT_FALSE(c.name.isEmpty()) << c.file.toStdString()
                                       << ": a procedure is called by a name the check cannot read; write it out";
        EXPECT_TRUE(IsProcedureRegistered(c.name))
            << c.file.toStdString() << " calls " << c.name.toStdString() << ", which no subsystem registers";
        seen << c.name;
    }
    // The scan itself works: it finds the call every new record depends on.
    EXPECT_TRUE(seen.contains(QStringLiteral("生成尾号"))) << seen.join(u' ').toStdString();
}
