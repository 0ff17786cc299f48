#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "access/ApproverTokens.h"
#include "testsupport/ProgramTest.h"

// The program fixture with what stock, movement and document tests build
// on: the three people of company 20001's approvals, flows bound to their
// department, stock put in with or without the receipt behind it, and what
// stands in stock afterwards.
class StockKit : public ProgramTest {
protected:
    // 1000001 管理员 (department 30001, 部门经理), 1000002 张三 (30001, 会计)
    // and 1000003 李四 (30002, 部门经理), all of company 20001.
    void addPeople();
    // One of the people of addPeople as an approver, 1 to 3.
    static Approver person(int n);
    // A flow of the given approver tokens bound to department 30001 for the
    // document type.
    void bindFlow(int type, const std::vector<const char*>& steps);

    // A stock row and nothing else: no document line stands behind it, so
    // the ledger does not hold for it. An empty batch is the empty batch.
    void putStock(const QString& goods, const QString& batch, const QString& quantity,
                  const QString& price = QStringLiteral("1"), const QString& warehouse = QStringLiteral("1"), const QString& company = QStringLiteral("20001"));
    // A stock row together with an effective receipt line of the same
    // quantity, as if it had come in through a receipt: the ledger holds.
    void receiveStock(const QString& goods, const QString& batch, const QString& quantity,
                      const QString& price = QStringLiteral("1"), const QString& warehouse = QStringLiteral("1"),
                      const QString& company = QStringLiteral("20001"));

    // "batch:quantity@price" of every stock row of the goods in the
    // warehouse, by batch and company ("NULL" for a missing value).
    QStringList stockOf(const QString& goods, const QString& warehouse = QStringLiteral("1"));
    // "batch:quantity" of the same rows.
    QStringList quantitiesOf(const QString& goods, const QString& warehouse = QStringLiteral("1"));
};
