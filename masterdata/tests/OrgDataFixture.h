#pragma once

#include <QApplication>
#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

#include "masterdata/MasterDataGlobals.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "platform/testing/ScriptedWindows.h"
#include "platform/testing/TempProgramFolder.h"
#include "platform/testing/TestDatabase.h"
#include "platform/ui/Window.h"
#include "procedures/AllProcedures.h"
#include "schema/Schema.h"
#include "shell/core/Globals.h"

// A fresh database with the schema on either backend, gConnection open on
// it and a logged-in user "管理员" (1000001) who holds every right the
// master-data windows check. Message boxes, modal windows and input boxes
// are answered by the test.
class OrgDataTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterAllProcedures();
        ASSERT_TRUE(gConnection.open(db->target())) << gConnection.errorText().toStdString();
        QString error;
        ASSERT_TRUE(EnsureSchema(gConnection, &error)) << error.toStdString();
        exec("INSERT INTO 员工信息 (编号, 名称, 允许登录, 权限) VALUES ('1000001', '管理员', 1, "
             "'1$2$3$5$6$7$8$9$10$91')");
        gCurrentUser = {};
        gCurrentUser.用户 = {QStringLiteral("1000001"), QStringLiteral("管理员")};
        gCurrentUser.公司 = {QStringLiteral("20001"), QStringLiteral("总公司")};
    }

    void TearDown() override
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<Window*>(widget))
                window->forceClose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gConnection.close();
        gCurrentUser = {};
        gBasicDataKind = 0;
        gBasicDataPickCallback = nullptr;
        gPartnerPickCallback = nullptr;
        gCategoryPickCallback = nullptr;
        gEditedPartnerCode.clear();
        BackendTest::TearDown();
    }

    void exec(const char* sql, const QVariantList& params = {})
    {
        ASSERT_TRUE(gConnection.execute(gConnection.dialect().ddl(QString::fromUtf8(sql)), params))
            << sql << ": " << gConnection.errorText().toStdString();
    }

    QStringList column(const char* sql, const QVariantList& params = {})
    {
        return QueryColumn(gConnection, QString::fromUtf8(sql), params);
    }

    // The events of the system log, oldest first.
    QStringList logEvents() { return column("SELECT 操作事件 FROM 系统日志 ORDER BY ID"); }

    // The stock and document tables the delete checks look into, for
    // databases that do not have them yet.
    void createStockTables()
    {
        exec("CREATE TABLE IF NOT EXISTS 库存信息 (ID {IDENTITY}, 公司编号 VARCHAR(50), 仓库编号 VARCHAR(50), "
             "商品编号 VARCHAR(50), 发票号 VARCHAR(50), 数量 {MONEY}, 单价 {MONEY})");
        exec("CREATE TABLE IF NOT EXISTS 库单信息 (编号 VARCHAR(50) NOT NULL PRIMARY KEY, 仓库编号 VARCHAR(50), "
             "收货仓编号 VARCHAR(50), 供应商编号 VARCHAR(50))");
    }

    // The goods table, for databases that do not have it yet.
    void createGoodsTable()
    {
        exec("CREATE TABLE IF NOT EXISTS 商品信息 (ID {IDENTITY}, 编号 VARCHAR(50) NOT NULL UNIQUE, "
             "名称 VARCHAR(200), 级别 SMALLINT NOT NULL, 上级 VARCHAR(50), 规格 VARCHAR(200), 单位 VARCHAR(50))");
    }

    template <typename T>
    static T* openWindow(const char* className)
    {
        return qobject_cast<T*>(WindowLoader::findOpen(QString::fromLatin1(className)));
    }

    TempProgramFolder folder;
    ScriptedMessageBoxes boxes;
    ScriptedWindows windows;
    ScriptedInputBoxes inputs;
};
