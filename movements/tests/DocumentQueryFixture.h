#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include "movements/DocumentQueries.h"
#include "testsupport/StockKit.h"

// The program fixture with documents to list: employees 1000001 管理员
// (department 30001 采购部), 1000002 张三 (30001) and 1000003 李四 (30002
// 销售部); warehouses 1 一号库 and 2 二号库, of which 张三 may see only 1;
// categories 12000001 原料 and 12000002 成品 with goods 13000010 to 13000019
// (the first five 原料, the rest 成品); partners 150001 甲公司 and 150002 乙公司.
// 张三 is logged in with the given rights.
class DocumentQueryTest : public StockKit {
protected:
    void SetUp() override;

    struct Line {
        Line(const char* goods, const char* quantity, const char* price = "1", const char* batch = nullptr,
             const char* warehouse = "1", const char* remark = nullptr, const char* company = "20001")
            : goods(goods), quantity(quantity), price(price), batch(batch), warehouse(warehouse), remark(remark),
              company(company)
        {
        }
        const char* goods;
        const char* quantity;
        const char* price;
        const char* batch;
        const char* warehouse;
        const char* remark;
        const char* company;
    };
    struct Document {
        Document(QString number, int type, int state = 1, QString handler = QStringLiteral("1000002"),
                 QString warehouse = QStringLiteral("1"), QString date = QStringLiteral("2026-12-10"),
                 std::vector<Line> lines = {}, QString receiving = {}, QString partner = {})
            : number(std::move(number)), type(type), state(state), handler(std::move(handler)),
              warehouse(std::move(warehouse)), date(std::move(date)), lines(std::move(lines)),
              receiving(std::move(receiving)), partner(std::move(partner))
        {
        }
        QString number;
        int type;
        int state;
        QString handler;
        QString warehouse;
        QString date;
        std::vector<Line> lines;
        QString receiving;
        QString partner;
    };
    // Header and lines as they stand, nothing posted.
    void store(const Document& document);
    // Stored effective and posted from its lines, as an effective save leaves it.
    void storePosted(Document document);

    // The rows of a statement, fields joined by "|", sorted.
    QStringList listed(const DocumentStatement& statement);
    // The column 编号 of a list statement, sorted.
    QStringList numbers(const DocumentStatement& statement);
};
