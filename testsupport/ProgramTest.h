#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>

#include "core/Globals.h"
#include "platform/db/Connection.h"
#include "platform/testing/QtPrinters.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "platform/testing/ScriptedWindows.h"
#include "platform/testing/TempProgramFolder.h"
#include "platform/testing/TestDatabase.h"
#include "platform/ui/WindowLoader.h"

// The program as a test meets it, on each backend: a fresh program folder
// (STOREKEEPER_HOME), a fresh database with the full schema, the stored
// procedures of the core and of the subsystems the test program registered
// (testsupport/TestedParts.h), gConnection open on it and gConnectionSettings
// leading there (on SQLite the database is DataBase/测试.db in the program
// folder), message boxes, modal
// windows, input boxes and file dialogs answered by the test. Tear-down
// closes the windows left open, deletes what they left for deletion, resets
// the globals of the core and of every registered subsystem and fails the
// test when a question found no answer the test had queued.
//
//   class StockTest : public ProgramTest {          // a subsystem fixture adds only its seed rows
//   protected:
//       void SetUp() override
//       {
//           ProgramTest::SetUp();
//           if (IsSkipped() || HasFatalFailure())
//               return;
//           exec("INSERT INTO 仓库信息 (编号, 名称) VALUES ('01', '总仓')");
//           logIn("1000002", "张三", "52$53");
//       }
//   };
//
//   TEST_P(StockTest, SomethingIsSaved)
//   {
//       boxes.answer(MessageBoxService::Yes);       // every question needs its queued answer
//       ...                                          // act on gConnection, a service or a window
//       EXPECT_EQ(rows("SELECT 编号, 名称 FROM 仓库信息"), Texts({"01|总仓"}));
//       EXPECT_EQ(logEvents(), Texts({"..."}));
//   }
//   SK_INSTANTIATE_BACKENDS(StockTest);          // SQLite and PostgreSQL; PostgreSQL skips with a note without a server
//
// On PostgreSQL the schema is built once in a template database that every
// test's database is copied from, so a test costs a copy, not a schema.
class ProgramTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    Backend backend() const { return GetParam(); }
    // The names a test chooses its backend's case by.
    bool onSqlite() const { return GetParam() == Backend::SQLite; }
    bool onPostgres() const { return GetParam() == Backend::PostgreSQL; }

    // The user row (inserted, or its rights replaced) and the login as that
    // user: gCurrentUser gets code, name, position and rights as stored.
    void logIn(const QString& code, const QString& name, const QString& rights = {});
    // Login as a user already in 员工信息.
    void logIn(const QString& code);

    // One statement on gConnection; a failure fails the test (and gives false).
    bool exec(const QString& sql, const QVariantList& params = {});
    // First column of every row, as texts.
    QStringList column(const QString& sql, const QVariantList& params = {});
    // Every row, its fields' texts joined by "|" (NULL as "NULL").
    QStringList rows(const QString& sql, const QVariantList& params = {});
    // The same with fractional numbers whole ("1234567890.1234", where rows
    // gives what a grid shows), so a test sees the stored value itself.
    QStringList exactRows(const QString& sql, const QVariantList& params = {});
    // The events of the system log, oldest first.
    QStringList logEvents();

    // Makes every `operation` (INSERT, UPDATE or DELETE) on the table fail
    // with the message until allowAgain, the same way on both backends.
    void failOn(const QString& table, const QString& operation, const QString& message);
    void allowAgain(const QString& table);

    // One more client of the same database.
    bool openAnother(Connection& other) const;
    // Runs `call` on `clients` more clients, each opened on a thread of its
    // own and all released at the same moment; returns once every one has
    // ended (a client that cannot open or does not end in time fails the test).
    void atOnce(int clients, const std::function<void(Connection& own, int client)>& call) const;

    // Lets queued events run and deletes what is waiting for deletion.
    static void settle();

    // The open window of a class, or nullptr.
    template <typename T>
    static T* openWindow(const char* className)
    {
        return qobject_cast<T*>(WindowLoader::findOpen(QString::fromLatin1(className)));
    }

    TempProgramFolder folder;
    std::unique_ptr<TestDatabase> db;
    // The program's own connection, gConnection, by a short name.
    Connection& conn = gConnection;
    ScriptedMessageBoxes boxes;
    ScriptedWindows windows;
    ScriptedInputBoxes inputs;
    ScriptedFileDialogs files;
};

// A list of texts written as UTF-8 literals.
QStringList Texts(std::initializer_list<const char*> texts);

// The connection settings (Client.dat's four values) that lead the
// program to the database.
ConnectionSettings SettingsFor(const DatabaseTarget& target);

// Fails the running test for every question that found no queued answer.
void ExpectEveryQuestionScripted(const ScriptedMessageBoxes& boxes);
// The globals of the core and of every registered subsystem back to their
// starting state; closes gConnection.
void ResetProgramGlobals();
// Closes every window still open and deletes what waits for deletion.
void CloseProgramWindows();

// The PostgreSQL template database holding the current schema, built on
// first use (once for all test processes of a schema, under a lock); empty
// with the reason in `error` when it cannot be built.
QString SchemaTemplateDatabase(QString* error);
