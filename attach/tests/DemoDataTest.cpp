#include "attach/DemoData.h"

#include <QDate>

#include <algorithm>

#include "access/Passwords.h"
#include "masterdata/GoodsLists.h"
#include "platform/db/Recordset.h"
#include "stock/Desk.h"
#include "stock/StockPosting.h"
#include "testsupport/ProgramTest.h"

namespace {

class DemoDataTest : public ProgramTest {
protected:
    // The user as the login would load him: enough for the desk's lists.
    UserRecord user(const QString& name)
    {
        const QStringList row =
            rows(QStringLiteral("SELECT 编号, 上级, 职位 FROM 员工信息 WHERE 名称 = ?"), {name}).value(0).split(u'|');
        UserRecord u;
        u.用户 = {row.value(0), name};
        u.部门 = {row.value(1), {}};
        u.职位 = row.value(2);
        return u;
    }
    QStringList listed(const DeskStatement& s, int column = 0)
    {
        QStringList out;
        Recordset rs(&conn);
        EXPECT_TRUE(rs.open(s.sql, s.params)) << conn.errorText().toStdString();
        for (; !rs.eof(); rs.moveNext())
            out << rs.text(column);
        return out;
    }
    QString count(const char* sql) { return column(QString::fromUtf8(sql)).value(0); }
    // What a run of the demo leaves, to tell a second run from the first.
    QStringList footprint()
    {
        QStringList out;
        for (const char* table : {"公司信息", "部门信息", "员工信息", "商品信息", "仓库信息", "供应商信息", "库单信息",
                                  "库房明细", "库存信息", "系统日志", "申领单据", "临时盘点单据", "流程控制", "固定资产"})
            out << QString::fromUtf8(table) + QStringLiteral("=")
                    + column(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(table))).value(0);
        return out;
    }
};

TEST_P(DemoDataTest, BuildsALivingCompanyThroughTheSaves)
{
    gCurrentUser.用户 = {QStringLiteral("9"), QStringLiteral("原来的用户")};
    QString error;
    ASSERT_TRUE(CreateDemoData(conn, &error)) << error.toStdString();
    EXPECT_EQ(gCurrentUser.用户.名称, QStringLiteral("原来的用户"));

    EXPECT_EQ(count("SELECT COUNT(*) FROM 公司信息"), QStringLiteral("2"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 部门信息"), QStringLiteral("4"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 员工信息 WHERE 编号 <> '1000001' AND 职位 IS NOT NULL"), QStringLiteral("8"));
    // The stock goods; the asset demo files its goods under 固定资产 beside them.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 商品信息 g JOIN 商品信息 c ON c.编号 = g.上级 WHERE g.级别 = 1 AND c.上级 NOT IN "
                    "(SELECT 编号 FROM 商品信息 WHERE 级别 = 0 AND 名称 = '固定资产' AND 上级 = '0')"),
              QStringLiteral("60"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 商品信息 WHERE 级别 = 2"), QStringLiteral("2"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 仓库信息"), QStringLiteral("3"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 供应商信息 WHERE 级别 = 1"), QStringLiteral("8"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 供应商信息 WHERE 级别 = 0"), QStringLiteral("2"));
    // Three levels of categories: a goods item's category has a parent that has one too.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 商品信息 g JOIN 商品信息 c3 ON c3.编号 = g.上级 JOIN 商品信息 c2 ON "
                    "c2.编号 = c3.上级 JOIN 商品信息 c1 ON c1.编号 = c2.上级 WHERE g.级别 = 1 AND c1.上级 = '0'"),
              QStringLiteral("60"));
    EXPECT_EQ(column(QStringLiteral("SELECT g.名称 FROM 员工信息 e JOIN 公司信息 g ON g.编号 = e.店面编号 "
                                    "WHERE e.名称 = '管理员'")),
              Texts({"总公司"}));

    // Every document type and state the demo shows.
    const QStringList present = rows(QStringLiteral("SELECT DISTINCT 单据类型, 状态 FROM 库单信息"));
    for (const char* wanted : {"1|1", "1|3", "2|1", "3|1", "5|0", "5|1", "6|1", "7|0", "7|1", "7|2", "8|1", "9|1",
                               "10|1", "11|1", "12|1", "13|1", "14|1"})
        EXPECT_TRUE(present.contains(QString::fromUtf8(wanted))) << wanted;
    EXPECT_EQ(count("SELECT COUNT(*) FROM 申领单据"), QStringLiteral("1"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 临时盘点单据"), QStringLiteral("1"));
    EXPECT_EQ(column(QStringLiteral("SELECT DISTINCT CASE WHEN m.数量 > 0 THEN 'gain' ELSE 'loss' END FROM 库房明细 m "
                                    "JOIN 库单信息 h ON h.编号 = m.单据编号 WHERE h.单据类型 = 6 ORDER BY 1")),
              Texts({"gain", "loss"}));
    EXPECT_EQ(StockLedgerMismatches(conn), QStringList());
    // The system log holds what the windows log for the same work, each row
    // with the person who did it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 系统日志 WHERE COALESCE(操作员, '') NOT IN (SELECT 名称 FROM 员工信息)"),
              QStringLiteral("0"));
    const QStringList events = logEvents();
    const QString countNo = count("SELECT 编号 FROM 库单信息 WHERE 单据类型 = 6");
    const QString keptNo = count("SELECT 编号 FROM 临时盘点单据");
    for (const QString& event : {QStringLiteral("保存盘点") + countNo, QStringLiteral("保存临时盘点单:") + keptNo,
                                 QStringLiteral("审核调拨单:"), QStringLiteral("添加新的固定资产")})
        EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const QString& e) { return e.startsWith(event); }))
            << event.toStdString();

    // The desk: each approver finds what waits for him, the stock alert
    // and today's birthday show.
    const QStringList waiting = column(QStringLiteral("SELECT 编号 FROM 库单信息 WHERE 状态 = 0 AND 单据类型 = 7 "
                                                      "ORDER BY 用户时间"));
    ASSERT_EQ(waiting.size(), 2);
    EXPECT_EQ(listed(WaitingDocumentsStatement(conn.dialect(), user(QStringLiteral("赵敏")), false)),
              QStringList{waiting[1]});
    EXPECT_EQ(listed(WaitingDocumentsStatement(conn.dialect(), user(QStringLiteral("钱芳")), false)),
              QStringList{waiting[0]});
    EXPECT_EQ(listed(WaitingDocumentsStatement(conn.dialect(), user(QStringLiteral("张三")), false)).size(), 1);
    EXPECT_TRUE(listed(WaitingDocumentsStatement(conn.dialect(), user(QStringLiteral("李四")), false)).isEmpty());
    EXPECT_EQ(listed(StockAlertsStatement(false), 1), Texts({"中性笔", "复印纸", "垃圾袋"}));
    EXPECT_EQ(listed(BirthdaysStatement(QDate::currentDate(), false, false)), Texts({"周婷"}));

    for (const char* name : {"张三", "赵敏", "钱芳", "吴刚"}) {
        QString password = DefaultPassword();
        EXPECT_TRUE(CheckUserPassword(conn, QString::fromUtf8(name), password, nullptr, false)) << name;
    }

    // A second run finds the company and leaves everything as it is.
    const QStringList before = footprint();
    ASSERT_TRUE(CreateDemoData(conn, &error));
    EXPECT_EQ(footprint(), before);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_P(DemoDataTest, GoodsAndDocumentsAreStoredAsTheWindowsStoreThem)
{
    QString error;
    ASSERT_TRUE(CreateDemoData(conn, &error)) << error.toStdString();

    // The goods form fills 简称 with the name's initials, which the goods search looks in.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 商品信息 WHERE 级别 > 0 AND (简称 IS NULL OR 简称 = '')"), QStringLiteral("0"));
    GoodsListRequest search;
    search.filter.unrestricted = true;  // the administrator sees every category
    search.searchInitials = QStringLiteral("zx");
    const GoodsStatement found = GoodsListStatement(conn.dialect(), search);
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(found.sql, found.params)) << conn.errorText().toStdString();
    QStringList names;
    for (; !rs.eof(); rs.moveNext())
        names << rs.text(QStringLiteral("名称"));
    EXPECT_TRUE(names.contains(QStringLiteral("中性笔"))) << names.join(u',').toStdString();

    // The windows that write 记账 write the lines' amount less what was paid in cash.
    const char* const kAmountDiffers =
        "SELECT d.编号 FROM 库单信息 d WHERE d.单据类型 IN (%1) AND ABS(d.记账 + d.现付金额 - "
        "(SELECT SUM(ABS(m.数量) * m.单价) FROM 库房明细 m WHERE m.单据编号 = d.编号)) > 0.00005";
    EXPECT_EQ(column(QString::fromUtf8(kAmountDiffers).arg(QStringLiteral("1, 2, 7, 8, 9, 10, 11, 12, 14"))),
              QStringList());
    EXPECT_NE(count("SELECT COUNT(*) FROM 库单信息 WHERE 记账 > 0"), QStringLiteral("0"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 库单信息 WHERE 单据类型 = 6 AND (记账 <> 0 OR 现付金额 <> 0)"),
              QStringLiteral("0"));
}

TEST_P(DemoDataTest, AFailurePartWayLeavesNothingAndSaysWhere)
{
    struct Case {
        const char* table;
        const char* step;  // in the error text
    };
    const Case cases[] = {
        {"公司信息", "添加公司部门 总公司"},
        {"流程控制", "保存审批流程"},
        {"库房明细", "保存采购入库单"},
        {"临时盘点明细", "保存临时盘点"},
        {"固定资产", "演示故障"},  // the asset half takes the stock half back with it
    };
    const QStringList empty = footprint();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        failOn(QString::fromUtf8(c.table), QStringLiteral("INSERT"), QStringLiteral("演示故障"));
        QString error;
        EXPECT_FALSE(CreateDemoData(conn, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("创建演示数据失败: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.step))) << error.toStdString();
        EXPECT_EQ(footprint(), empty);
        allowAgain(QString::fromUtf8(c.table));
    }
    // Nothing of the failed runs is in the way of a good one.
    QString error;
    ASSERT_TRUE(CreateDemoData(conn, &error)) << error.toStdString();
    EXPECT_EQ(StockLedgerMismatches(conn), QStringList());
}

SK_INSTANTIATE_BACKENDS(DemoDataTest);

} // namespace
