#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

#include "access/ApproverTokens.h"
#include "core/RightCheck.h"
#include "stock/DocumentTypes.h"
#include "stock/EntryState.h"

class Connection;

// The save behind the eight receipt and issue entry windows: what the window
// holds, checked, turned into a header and lines and written through
// SaveStockDocument, with the window's own texts for every outcome.

// A grid row as the window shows it; texts, read strictly by the save.
struct EntryLineInput {
    QString 编号;
    QString 名称;
    QString 数量;
    QString 单价;
    QString 摘要;
    QString 发票号;  // issue grids only
};

struct EntryDocumentInput {
    int type = 0;
    QString number;
    QString handler;  // the saving user's 编号
    QString company;  // the saving user's company: every line's 店面编号
    QString warehouse = QStringLiteral("-1");
    QString remark;
    QDate date;
    QString cash;
    QString onAccount;
    QString methodCode = QStringLiteral("-1");  // other receipts and issues
    QString methodText;
    // The supplier (other and purchase receipts) or the receiver / returner
    // code; for receivers `receiverKind` says whose code it is.
    QString partnerCode;
    int receiverKind = RECEIVER_NONE;
    QString invoiceNo;    // other and purchase receipts
    QString originalNo;   // returns
    QDate productionDate;  // production receipts
    std::vector<EntryLineInput> lines;  // every grid row under the captions
    Approver initiator;
    std::optional<ActingUser> acting;  // the window's user and right, checked as the save writes
};

// Number, handler, warehouse, at least one line, and the type's own parts
// (method, supplier of other receipts, receiver of the issues).
bool EntryDocumentComplete(const EntryDocumentInput& input);

struct EntrySaveOutcome {
    bool saved = false;
    bool effective = false;  // saved and posted at once
    QString message;         // to show (information icon) in every case
};
// Writes the document (the question has been answered). Rows empty in every
// cell are passed over. Nothing is written when a row holds something but
// no 名称, any line's 数量 or 单价 is no number or beyond the stored range,
// its 单价 is negative, or an issue line's 数量 is negative.
EntrySaveOutcome SaveEntryDocument(Connection& connection, const EntryDocumentInput& input);
