/*
 * Turns the cell texts of an entry grid into the header and lines that are stored. A save first
 * drops the blank rows with LinesWithNames, then reads every number with ReadAllLineNumbers, and
 * only then builds stored records. Refusals come back as an empty optional with a message, so a
 * document is refused whole before any record is built from it. The functions share no state.
 */
#include "movements/MovementLines.h"

#include "platform/text/TypedNumber.h"
#include "platform/text/Width.h"
#include "stock/DocumentTypes.h"
#include "stock/LineValues.h"

bool NoWarehouse(const QString& code)
{
    // Trimmed before comparing, so blanks alone and " -1 " both count as no warehouse.
    const QString c = code.trimmed();
    return c.isEmpty() || c == QStringLiteral("-1");
}

std::optional<std::vector<MovementLine>> LinesWithNames(const std::vector<MovementLine>& lines, QString& message)
{
    // Blank rows are left out, so positions in the result may differ from grid rows: with rows 1
    // and 3 filled and row 2 blank, row 3 ends up at index 1.
    std::vector<MovementLine> walked;
    for (size_t i = 0; i < lines.size(); ++i) {
        const MovementLine& line = lines[i];
        if (!TrimBlanks(line.名称).isEmpty()) {
            walked.push_back(line);
            continue;
        }
        for (const QString* cell : {&line.编号, &line.数量, &line.单价, &line.发票号, &line.摘要}) {
            if (!TrimBlanks(*cell).isEmpty()) {
                // Saving the rows around it would drop this one without a word.
                message = BlankGoodsNameText(static_cast<int>(i) + 1);
                return std::nullopt;
            }
        }
    }
    return walked;
}

LineNumbersError ReadLineNumbers(const MovementLine& line, bool refuseNegative, LineNumbers& out)
{
    // Reset first, so a reused out cannot keep numbers or a fault from an earlier line.
    out = LineNumbers();
    const TypedLine numbers = ReadTypedLine(line.数量, line.单价);
    out.fault = numbers.fault;
    if (!numbers.fault.isEmpty())
        return LineNumbersError::NotANumber;
    out.quantity = numbers.quantity;
    out.price = numbers.price;
    // Only the quantity's sign is tested here, and zero passes. Callers that accept negative
    // quantities pass false.
    if (refuseNegative && out.quantity.isNegative())
        return LineNumbersError::Negative;
    return LineNumbersError::None;
}

QString NegativeQuantityText(const QString& name)
{
    return TrimBlanks(name) + QStringLiteral(":数量不能为负数!");
}

std::optional<std::vector<LineNumbers>> ReadAllLineNumbers(const std::vector<MovementLine>& lines,
                                                           const std::function<QString(int)>& lineFailed,
                                                           QString& message)
{
    // Sized in advance, so all[i] belongs to lines[i] throughout.
    std::vector<LineNumbers> all(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        switch (ReadLineNumbers(lines[i], true, all[i])) {
        case LineNumbersError::NotANumber:
            message = lineFailed(static_cast<int>(i)) + all[i].fault;
            return std::nullopt;
        case LineNumbersError::Negative:
            message = NegativeQuantityText(lines[i].名称);
            return std::nullopt;
        case LineNumbersError::None:
            break;
        }
        // Reached only when both cells were read as numbers and the quantity is not negative; this
        // checks the values themselves.
        const LineValueFault fault = CheckLineValues(all[i].quantity, all[i].price);
        if (fault != LineValueFault::None) {
            message = LineValueFaultText(fault, lineFailed(static_cast<int>(i)), TrimBlanks(lines[i].名称));
            return std::nullopt;
        }
    }
    return all;
}

StockDocumentLine StoredLine(const MovementHeader& header, const MovementLine& line, Decimal4 quantity,
                             std::optional<Decimal4> price)
{
    StockDocumentLine s;
    s.店面编号 = header.店面编号;
    s.仓库编号 = header.仓库编号;
    s.商品编号 = line.编号.trimmed();
    // The quantity comes from the caller, not from the line's text, so the caller decides its
    // sign.
    s.数量 = quantity;
    s.单价 = price;
    s.摘要 = line.摘要;
    s.发票号 = line.发票号;
    return s;
}

StockDocumentHeader StoredHeader(const MovementHeader& h, int type)
{
    StockDocumentHeader header;
    header.编号 = h.编号.trimmed();
    header.经手人 = h.经手人;
    header.仓库编号 = h.仓库编号;
    header.备注 = h.备注;
    // An invalid date gives an empty text here.
    header.用户时间 = h.日期.toString(QStringLiteral("yyyy-MM-dd"));
    header.单据类型 = type;
    // The type must be one that FindDocumentType knows, because its result is dereferenced
    // directly.
    header.方式 = FindDocumentType(type)->method;
    return header;
}
