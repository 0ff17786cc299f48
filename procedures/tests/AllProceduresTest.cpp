#include "procedures/AllProcedures.h"

#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "platform/db/StoredProcedures.h"
#include "platform/testing/SourceFiles.h"

namespace {

struct CalledName {
    QString name;
    QString file;
};

// Every procedure the program calls, by the name written at the call. A call
// whose name the scan cannot read is reported with an empty name, so that
// nobody hides a procedure from this check behind a variable.
std::vector<CalledName> calledProcedures(QStringList* odd)
{
    static const QRegularExpression call(QStringLiteral(
        R"re((CallProcedure\s*\(\s*[^,;]+?,|(?<!Command )CreateCommand\s*\()\s*(?:QStringLiteral\s*\(|QString::fromUtf8\s*\()?\s*("[^"]*")?)re"));
    std::vector<CalledName> names;
    for (const SourceFile& source : ProgramSourceFiles(QStringLiteral(SK_SOURCE_DIR))) {
        for (auto m = call.globalMatch(source.text); m.hasNext();) {
            const QString literal = m.next().captured(2);
            names.push_back({literal.mid(1, literal.size() - 2), source.path});
        }
        // Commands built by hand escape the scan; the two ways above do not.
        if (source.text.contains(QLatin1String("Command::StoredProcedure"))
            && source.path != QLatin1String("core/DbHelpers.cpp"))
            *odd << source.path
                    + QStringLiteral(": calls a procedure through a hand-built Command; use CallProcedure or CreateCommand");
    }
    return names;
}

} // namespace

TEST(AllProcedures, EachSubsystemHasOneRegistrationAndTheListCallsIt)
{
    static const QRegularExpression definition(QStringLiteral(R"re(^void (Register\w+Procedures)\(\)\s*\{)re"),
                                               QRegularExpression::MultilineOption);
    QMap<QString, QStringList> perFolder;
    QString list;
    for (const SourceFile& source : ProgramSourceFiles(QStringLiteral(SK_SOURCE_DIR))) {
        if (source.path == QLatin1String("procedures/AllProcedures.cpp")) {
            list = source.text;
            continue;
        }
        for (auto m = definition.globalMatch(source.text); m.hasNext();)
            perFolder[source.path.section(u'/', 0, 0)] << m.next().captured(1);
    }
    ASSERT_FALSE(list.isEmpty());
    ASSERT_TRUE(perFolder.value(QStringLiteral("core")).contains(QStringLiteral("RegisterCoreProcedures")));
    for (auto it = perFolder.cbegin(); it != perFolder.cend(); ++it) {
        EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << ": " << it.value().join(u' ').toStdString();
        for (const QString& function : it.value())
            EXPECT_TRUE(list.contains(function + QStringLiteral("();")))
                << function.toStdString() << " is missing from RegisterAllProcedures";
    }
}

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
