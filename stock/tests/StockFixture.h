#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "access/ApproverTokens.h"
#include "stock/DocumentSave.h"
#include "testsupport/ProgramTest.h"

// The program fixture with two warehouses, goods 13000010 to 13000029 and
// these employees: 1000001 管理员 (department 30001, 部门经理), 1000002 张三
// (30001, 会计), 1000003 李四 (30002, 部门经理).
class StockTest : public ProgramTest {
protected:
    void SetUp() override;

    // "batch:quantity@price" of every stock row of the goods, by batch ("NULL" for no value).
    QStringList stockOf(const QString& goods, const QString& warehouse = QStringLiteral("1"));
    void putStock(const QString& goods, const QString& batch, const char* quantity, const char* price = "1",
                  const QString& warehouse = QStringLiteral("1"));
    static Decimal4 dec(const char* text);
    static Approver person(int n);  // 1000001 … 1000003

    // A flow of the given steps bound to department 30001 for the key.
    void bindFlow(int key, const std::vector<const char*>& steps);

    StockDocumentHeader header(const QString& number, int type) const;
    // Lines in warehouse "1" of company "20001": goods, signed quantity, price, batch.
    struct Line {
        const char* goods;
        const char* quantity;
        const char* price;
        const char* batch;
    };
    static std::vector<StockDocumentLine> lines(const std::vector<Line>& list);
    StockSaveRules rules(int key, int initiator = 2) const;
    int state(const QString& docNo);

    // Runs `call` on `clients` further connections of their own threads,
    // released at the same moment; returns once every one has ended.
    void atOnce(int clients, const std::function<void(Connection& own, int client)>& call);
};
