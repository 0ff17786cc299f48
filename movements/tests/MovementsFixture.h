#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "access/ApproverTokens.h"
#include "movements/MovementLines.h"
#include "testsupport/ProgramTest.h"

// The program fixture with warehouses 1 一号库 and 2 二号库, goods 13000010
// to 13000019 named 商品10 … 商品19, and the employees 1000001 管理员
// (department 30001, 部门经理), 1000002 张三 (30001, 会计), 1000003 李四
// (30002, 部门经理), all of company 20001, each seeing both warehouses;
// 张三 is logged in.
class MovementsTest : public ProgramTest {
protected:
    void SetUp() override;

    // "batch:quantity" of every stock row of the goods in the warehouse, by batch.
    QStringList stockOf(const QString& goods, const QString& warehouse = QStringLiteral("1"));
    void putStock(const QString& goods, const QString& batch, const char* quantity,
                  const QString& warehouse = QStringLiteral("1"));
    static Approver person(int n);  // 1000001 … 1000003
    // A flow of the given steps bound to department 30001 for the type.
    void bindFlow(int type, const std::vector<const char*>& steps);

    // 张三's document of the number from warehouse 1 (to warehouse 2).
    static MovementHeader header(const QString& number);
    // A grid line of goods 130000<n> named 商品<n>.
    static MovementLine line(int n, const char* quantity, const char* price = "1", const char* batch = "P1");

    int state(const QString& docNo);
    // Runs the call on two more clients released at the same moment; the
    // messages of both, sorted.
    QStringList atOnce(const std::function<MovementOutcome(Connection& own, int client)>& call);
    // "仓库|数量|发票号" of the document's stored lines in the order written.
    QStringList storedLines(const QString& docNo);
};
