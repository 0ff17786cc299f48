#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

#include "stock/DocumentSave.h"
#include "stock/DocumentTypes.h"

class Connection;
class Dialect;

// The header of a document as its review window shows it.
struct ReviewHeader {
    QString 编号;
    QString 备注;
    QString 发票号;
    QString 经手人;  // the saver's name
    QString 方式;
    QString 仓库编号;
    QString 仓库名称;
    QString 供应商编号;
    QString 供应商;
    QString 申请人编号;
    QString 申请人;
    QString 原单号;
    QDate 用户时间;
    QDate 生产日期;
    int 状态 = -1;
    // The cash paid as saved, exactly: a re-save at approval writes it back
    // and keeps 记账 the rest of the amount, as the saver left them.
    QString 现付金额;
    // The receiver or partner name of the windows that show one of the two:
    // the employee first, or the partner first.
    QString employeeThenPartner() const { return 申请人.isEmpty() ? 供应商 : 申请人; }
    QString partnerThenEmployee() const { return 供应商.isEmpty() ? 申请人 : 供应商; }
};

// The header of the document; an empty header (编号 empty) when there is no
// such document (for a production receipt also when its saver or warehouse
// row is gone). No value when the query failed: the connection says why.
std::optional<ReviewHeader> LoadReviewHeader(Connection& connection, int type, const QString& number);

// The lines statement of a review grid, its one value the document number:
// 编号, 名称, 规格, 单位, 数量, 单价, 金额, then 摘要 (receipts) or 发票号 and
// 摘要 (issues, quantities and amounts absolute), in the order written.
QString ReviewLinesSql(const Dialect& dialect, bool issue);

// A line of an edited review grid, its cells as shown.
struct ReviewedLine {
    QString 编号;
    QString 名称;
    QString 数量;
    QString 单价;
    QString 摘要;
    QString 发票号;
};

// An edited purchase receipt or sales issue as its review window holds it.
struct ReviewedDocument {
    int type = 0;  // 7 or 9
    QString number;
    QString warehouse;         // "-1" or empty: none chosen
    QString partner;           // supplier, or the receiver
    bool receiverIsEmployee = false;  // sales issue: the receiver is an employee (申请人), else a partner
    QString remark;
    QString cash;
    QString onAccount;
    QString invoice;           // purchase receipt: the batch of every line
    QString userCode;          // the approver; a sales issue needs one
    QString userCompany;       // lines of a document that has none keep the approver's company
    std::vector<ReviewedLine> lines;
};

// Writes the edited header and lines back, inside the caller's transaction:
// the header only while the document is still waiting, the old lines
// replaced by the grid's (up to the first line without a name). Lines keep
// the company the document was saved under. False with the message to show
// (after the rollback) when anything is incomplete or fails; `written` gets
// the lines as stored, in order.
bool ResaveReviewedDocument(Connection& connection, const ReviewedDocument& document, QString* message,
                            std::vector<StockDocumentLine>* written = nullptr);

// The text an approval shows for a posting that failed on a stored line.
QString PostingFailureText(const ReviewKind& kind, int code, const QString& goodsName, const QString& batch);
// The failing stored line's goods name and batch, by its position among the
// document's lines (read after the rollback).
void StoredLineAt(Connection& connection, const QString& number, int index, QString* goodsName, QString* batch);
