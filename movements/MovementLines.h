#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "access/ApproverTokens.h"
#include "platform/text/Decimal4.h"
#include "stock/DocumentSave.h"

// A line of a movement document as its entry grid holds it: cell texts.
struct MovementLine {
    QString 编号;
    QString 名称;
    QString 数量;
    QString 单价;
    QString 发票号;
    QString 摘要;
};

// What the entry windows hand to their saves besides the lines.
struct MovementHeader {
    QString 编号;
    QString 经手人;      // the user's code
    QString 店面编号;    // the user's company: every line is stored under it
    QString 仓库编号;    // "-1" or empty: none chosen
    QString 收货仓编号;  // transfers and pickups
    QString 备注;
    QDate 日期;
    Approver initiator;  // chooses the flow binding by his department
    std::optional<ActingUser> acting;  // the window's user and right, checked as the save writes
};

// What a save or an approval tells the user, and whether the window closes.
struct MovementOutcome {
    bool done = false;
    bool effective = false;  // posted at once
    QString message;
};

// A warehouse list with nothing chosen.
bool NoWarehouse(const QString& code);

// The lines a save walks: every grid row with a goods name; rows empty in
// every cell are passed over. nullopt, with the refusal in `message`, when a
// row holds something but no name.
std::optional<std::vector<MovementLine>> LinesWithNames(const std::vector<MovementLine>& lines, QString& message);

// Quantity and price of one line, read strictly before anything is
// written. An empty quantity is 0; an empty price stays empty (stored NULL).
struct LineNumbers {
    Decimal4 quantity;
    std::optional<Decimal4> price;
    QString fault;  // the cell that does not read and why ("数量不是数字")
};
enum class LineNumbersError { None, NotANumber, Negative };
LineNumbersError ReadLineNumbers(const MovementLine& line, bool refuseNegative, LineNumbers& out);

// The refusal of a negative outgoing quantity.
QString NegativeQuantityText(const QString& name);

// Every line's numbers, or nullopt with the message of the first line that
// cannot be written: its negative quantity or price, or `lineFailed(index)`
// for a number that is none (with the reason for one beyond the stored range).
std::optional<std::vector<LineNumbers>> ReadAllLineNumbers(const std::vector<MovementLine>& lines,
                                                           const std::function<QString(int)>& lineFailed,
                                                           QString& message);

// The stored line of a grid line in the header's warehouse and company.
StockDocumentLine StoredLine(const MovementHeader& header, const MovementLine& line, Decimal4 quantity,
                             std::optional<Decimal4> price);
// The stored header of a movement document of the type.
StockDocumentHeader StoredHeader(const MovementHeader& header, int type);
