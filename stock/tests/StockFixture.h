#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "stock/DocumentSave.h"
#include "testsupport/StockKit.h"

// The program fixture with two warehouses, goods 13000010 to 13000029 and
// these employees: 1000001 管理员 (department 30001, 部门经理), 1000002 张三
// (30001, 会计), 1000003 李四 (30002, 部门经理).
class StockTest : public StockKit {
protected:
    void SetUp() override;

    static Decimal4 dec(const char* text);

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
};
