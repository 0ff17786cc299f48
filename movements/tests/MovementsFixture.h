#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "movements/MovementLines.h"
#include "testsupport/StockKit.h"

// The program fixture with warehouses 1 一号库 and 2 二号库, goods 13000010
// to 13000019 named 商品10 … 商品19, and the employees 1000001 管理员
// (department 30001, 部门经理), 1000002 张三 (30001, 会计), 1000003 李四
// (30002, 部门经理), all of company 20001, each seeing both warehouses;
// 张三 is logged in.
class MovementsTest : public StockKit {
protected:
    void SetUp() override;

    // 张三's document of the number from warehouse 1 (to warehouse 2).
    static MovementHeader header(const QString& number);
    // A grid line of goods 130000<n> named 商品<n>.
    static MovementLine line(int n, const char* quantity, const char* price = "1", const char* batch = "P1");

    int state(const QString& docNo);
    // Runs the call on two more clients released at the same moment; the
    // messages of both, sorted.
    QStringList messagesAtOnce(const std::function<MovementOutcome(Connection& own, int client)>& call);
    // "仓库|数量|发票号" of the document's stored lines in the order written.
    QStringList storedLines(const QString& docNo);
};
