#include "movements/MovementLines.h"

#include "platform/text/Width.h"

bool NoWarehouse(const QString& code)
{
    const QString c = code.trimmed();
    return c.isEmpty() || c == QStringLiteral("-1");
}

std::vector<MovementLine> LinesUpToEmptyName(const std::vector<MovementLine>& lines)
{
    std::vector<MovementLine> walked;
    for (const MovementLine& line : lines) {
        if (TrimBlanks(line.名称).isEmpty())
            break;
        walked.push_back(line);
    }
    return walked;
}

LineNumbersError ReadLineNumbers(const MovementLine& line, bool refuseNegative, LineNumbers& out)
{
    out = LineNumbers();
    if (!line.数量.trimmed().isEmpty()) {
        const std::optional<Decimal4> quantity = Decimal4::parseStrict(line.数量);
        if (!quantity)
            return LineNumbersError::NotANumber;
        out.quantity = *quantity;
    }
    if (!line.单价.trimmed().isEmpty()) {
        out.price = Decimal4::parseStrict(line.单价);
        if (!out.price)
            return LineNumbersError::NotANumber;
    }
    if (refuseNegative && out.quantity.isNegative())
        return LineNumbersError::Negative;
    return LineNumbersError::None;
}

QString NegativeQuantityText(const QString& name)
{
    return TrimBlanks(name) + QStringLiteral(":数量不能为负数!");
}
