/*
 * Records loans and returns of assets and builds the statements that list loans. A loan is checked
 * and inserted in one transaction that first locks the asset row, so the free quantity cannot
 * change in between. A return runs from SaveAssetReturn through ExecReturnAsset to
 * ReturnAssetProcedure, which is called by its registered name inside the caller's transaction;
 * RegisterAssetProcedures must therefore have run before. Quantities are Decimal4 values
 * throughout, and outcomes travel as enum results that the two text functions turn into messages.
 */
#include "assets/AssetOperations.h"
#include "assets/AssetWindowParts.h"

#include <QDateTime>

#include "core/SerialNumbers.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredProcedures.h"
#include "platform/db/Transaction.h"
#include "platform/text/Decimal4.h"
#include "platform/text/TypedNumber.h"
#include "schema/ColumnLengths.h"

// Hands the chosen asset from OpenAssetLoan to the new AssetLoanWindow, which clears it again when
// destroyed.
QString gLoanAssetNo;
QString gReturnLoanNo;
QString gReturnAssetNo;

namespace {

// The columns are read by position: 0 is the quantity, 1 the state.
const char* const kLockAsset = "SELECT 资产数量, 状态 FROM 固定资产 WHERE 资产编号 = ?";
// Counts what is still out: a loan of 5 with 2 back and a loan of 3 with nothing back give 6. With
// no open loan the sum is null, which the caller takes as 0.
const char* const kSumOpenLoans =
    "SELECT SUM(借用数量 - COALESCE(已还数量, 0)) FROM 资产借还信息 WHERE 资产编号 = ? AND 是否归还 = 0";
// Neither 是否归还 nor 已还数量 is listed, so both start from the defaults of the table.
const char* const kInsertLoan =
    "INSERT INTO 资产借还信息 (编号, 资产编号, 借出日期, 借出部门, 借出人, 拟还日期, 借用部门, 借用数量, 借用人, "
    "借出备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

const char* const kLockLoan = "SELECT 资产编号, 借用数量, 已还数量, 是否归还 FROM 资产借还信息 WHERE 编号 = ?";
// The %1 takes the dialect's expression for the current time, which is SQL text and cannot be
// bound as a parameter.
const char* const kInsertReturnLog =
    "INSERT INTO 归还日志 (编号, 借据编号, 资产编号, 归还数量, 归还人, 验收人, 操作员, 归还日期, 操作时间) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, %1)";
const char* const kUpdateReturnedLoan =
    "UPDATE 资产借还信息 SET 已还数量 = ?, 归还日期 = ?, 归还人 = ?, 是否归还 = ? WHERE 编号 = ?";

// The right joins keep a loan in the list even when its asset or item row is gone.
// AssetLoanRecordsWindow reads the first two columns by position, so they must stay first.
const char* const kLoanListColumns =
    "SELECT 资产借还信息.是否归还, 资产借还信息.编号 AS 借据编号, 商品信息.名称 AS 资产名称, 资产借还信息.借用人, "
    "资产借还信息.借用部门, 资产借还信息.拟还日期 "
    "FROM 商品信息 RIGHT OUTER JOIN 固定资产 ON 商品信息.编号 = 固定资产.物品编号 "
    "RIGHT OUTER JOIN 资产借还信息 ON 固定资产.资产编号 = 资产借还信息.资产编号";

// The tail is appended directly and has to begin with a space unless it is empty.
QString loanList(const char* tail)
{
    return QString::fromUtf8(kLoanListColumns) + QString::fromUtf8(tail);
}

} // namespace

LoanOutcome SaveAssetLoan(Connection& connection, const AssetLoan& loan, const std::optional<ActingUser>& acting)
{
    // A loan of nothing lends nothing; a quantity that does not read is not
    // a shortage either, and says so.
    const TypedNumber read = ReadTypedNumber(loan.借用数量);
    if (read.fault == TypedNumber::Fault::TooManyDecimals)
        return {LoanResult::TooManyDecimals, {}};
    const std::optional<Decimal4> typed = read.value;
    if (!typed || *typed <= Decimal4())
        return {LoanResult::NoQuantity, {}};
    const Decimal4 quantity = *typed;
    // A text the loan row cannot store as given is refused by its field, on
    // both backends alike, before anything is written.
    if (const std::optional<QString> refusal = TooLongText(QStringLiteral("资产借还信息"),
                                                           {{QStringLiteral("借出部门"), loan.借出部门},
                                                            {QStringLiteral("借出人"), loan.借出人},
                                                            {QStringLiteral("借用部门"), loan.借用部门},
                                                            {QStringLiteral("借用人"), loan.借用人},
                                                            {QStringLiteral("借出备注"), loan.借出备注, QStringLiteral("备注")}})) {
        connection.setError(*refusal);
        return {LoanResult::SaveFailed, {}};
    }
    // Everything from here to the commit belongs together; a return before the commit leaves the
    // transaction uncommitted.
    Transaction transaction(connection);
    // The right may have been withdrawn while the window was open, so it is checked again here.
    if (!MayStillAct(connection, acting))
        return {LoanResult::NotAllowed, {}};
    Recordset asset(&connection);
    // The lock comes before the sum. With 10 owned and 6 out, two users each lending 4 could
    // otherwise both see 4 free and lend 14 in all.
    if (!asset.open(QString::fromUtf8(kLockAsset) + connection.dialect().forUpdate(), {loan.资产编号}))
        return {LoanResult::SaveFailed, {}};
    // A state above 1 counts as gone, in line with the asset list, which shows states up to 1 as
    // in use.
    if (asset.eof() || asset.field(1).toInt() > 1)
        return {LoanResult::AssetGone, {}};
    Recordset open(&connection);
    if (!open.open(QString::fromUtf8(kSumOpenLoans), {loan.资产编号}))
        return {LoanResult::SaveFailed, {}};
    // A null quantity counts as 0, so nothing can be lent from it. With 10 owned and 6 lent, a
    // loan of 4 passes and one of 4.0001 is NotEnough.
    const Decimal4 owned = asset.decimal(0).value_or(Decimal4());
    const Decimal4 lent = open.decimal(0).value_or(Decimal4());
    if (quantity > owned - lent)
        return {LoanResult::NotEnough, {}};
    const QString number = MakeSerialNumber(connection, QStringLiteral("借用编号"),
                                            QStringLiteral("ZCJY") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")),
                                            3, QStringLiteral("资产借还信息"), QStringLiteral("编号"));
    if (number.isEmpty())
        return {LoanResult::SaveFailed, {}};
    // The values follow the column order of kInsertLoan; an unset 拟还日期 goes in as null.
    if (!connection.execute(QString::fromUtf8(kInsertLoan),
                            {number, loan.资产编号, AssetDayValue(loan.借出日期), loan.借出部门, loan.借出人,
                             loan.拟还日期 ? AssetDayValue(*loan.拟还日期) : QVariant(), loan.借用部门, quantity.toDb(),
                             loan.借用人, loan.借出备注}))
        return {LoanResult::SaveFailed, {}};
    if (!transaction.commit())
        return {LoanResult::CommitFailed, {}};
    return {LoanResult::Done, number};
}

// NotAllowed shares the text of SaveFailed, and the window appends the reason to it. CommitFailed
// leaves the switch for the general text at the end.
QString LoanResultText(LoanResult result)
{
    switch (result) {
    case LoanResult::Done:
        return QStringLiteral("固定资产借用申请成功,请等待上级的审核！");
    case LoanResult::NoQuantity:
        return QStringLiteral("借出数量必须是大于0的数字,请重新设定!");
    case LoanResult::TooManyDecimals:
        return QStringLiteral("借出数量最多4位小数,请重新设定!");
    case LoanResult::NotEnough:
        return QStringLiteral("现在数量不足,请重新设定!");
    case LoanResult::SaveFailed:
    case LoanResult::NotAllowed:
        return QStringLiteral("保存借用信息出错！");
    case LoanResult::AssetGone:
        return QStringLiteral("保存借用信息出错！\n该资产已被清理或删除,不能再借出。");
    case LoanResult::CommitFailed:
        break;
    }
    return QStringLiteral("固定资产借用出错,请与管理员联系！");
}

// Gives 0 when the return is recorded, 1 when it is refused, 2 when the loan is already closed,
// and no value when a statement fails. It neither begins nor commits a transaction, so the caller
// must hold one for the lock and both writes to count as a unit.
std::optional<int> ReturnAssetProcedure(Connection& connection, const QString& returnNo, const QString& loanNo,
                                        const QString& receiver, const QString& operatorName,
                                        const QString& quantityText, const QString& returner,
                                        const QString& dateText)
{
    Recordset loan(&connection);
    // Locks the loan so that two returns at once cannot both start from the same returned quantity
    // and lose one of them.
    if (!loan.open(QString::fromUtf8(kLockLoan) + connection.dialect().forUpdate(), {loanNo}))
        return std::nullopt;
    if (loan.eof())
        return 1;
    if (loan.field(3).toInt() == 1)
        return 2;
    const std::optional<Decimal4> quantity = Decimal4::parseStrict(quantityText);
    if (!quantity || *quantity <= Decimal4())
        return 1;
    // With 10 lent and 4 back, a return of 6 makes 10 and closes the loan, 5 makes 9 and leaves it
    // open, and 7 makes 11 and is refused.
    const std::optional<Decimal4> lent = loan.decimal(1);
    const Decimal4 returned = loan.decimal(2).value_or(Decimal4()) + *quantity;
    // More can never come back than was lent; an old loan without a
    // quantity takes any return and closes.
    if (lent && returned > *lent)
        return 1;
    const bool closed = !lent || returned >= *lent;
    QVariant date;
    // An empty text leaves the date null. Otherwise only the first ten characters are read, so a
    // time after the day is ignored.
    if (!dateText.isEmpty()) {
        const QDate day = QDate::fromString(dateText.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            return ProcedureFailed(connection, QStringLiteral("归还日期不是日期：") + dateText);
        date = AssetDayValue(day);
    }
    const QString insert = QString::fromUtf8(kInsertReturnLog).arg(connection.dialect().now());
    // The asset number comes from the locked loan row, not from the caller, so the log cannot name
    // another asset.
    if (!connection.execute(insert, {returnNo, loanNo, loan.text(0), quantity->toDb(), returner, receiver,
                                     operatorName, date}))
        return std::nullopt;
    // Writes the new running total, while date and returner are overwritten by each partial
    // return; the earlier ones remain only in the log.
    if (!connection.execute(QString::fromUtf8(kUpdateReturnedLoan),
                            {returned.toDb(), date, returner, closed ? 1 : 0, loanNo}))
        return std::nullopt;
    return 0;
}

// Turns the typed arguments into the texts the procedure expects. An invalid date becomes an empty
// text and is thus stored as null.
int ExecReturnAsset(Connection& connection, const QString& returnNo, const QString& loanNo, const QString& receiver,
                    const QString& operatorName, const QString& quantity, const QString& returner,
                    const QDate& date)
{
    const std::optional<int> result =
        CallProcedure(connection, QStringLiteral("归还资产"),
                      {{QStringLiteral("@归还编号"), returnNo},
                       {QStringLiteral("@借据编号"), loanNo},
                       {QStringLiteral("@验收人"), receiver},
                       {QStringLiteral("@操作员"), operatorName},
                       {QStringLiteral("@归还数量"), quantity},
                       {QStringLiteral("@归还人"), returner},
                       {QStringLiteral("@归还日期"), date.toString(QStringLiteral("yyyy-MM-dd"))}});
    // A call that did not run recorded nothing: never read it as done.
    return result.value_or(1);
}

// Checks the quantity before opening the transaction, then takes a number and records the return
// under it. Only a result of 0 reaches the commit.
ReturnResult SaveAssetReturn(Connection& connection, const AssetReturn& r)
{
    // Read as every typed quantity: a digit past the fourth decimal is
    // refused, never rounded (to 0 or to what happens to be still out).
    const TypedNumber read = ReadTypedNumber(r.归还数量);
    if (read.fault == TypedNumber::Fault::TooManyDecimals)
        return ReturnResult::TooManyDecimals;
    const std::optional<Decimal4> quantity = read.value;
    if (!quantity || *quantity <= Decimal4())
        return ReturnResult::ZeroQuantity;
    Transaction transaction(connection);
    const QString number = MakeSerialNumber(connection, QStringLiteral("归还编号"),
                                            QStringLiteral("ZCGH") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")),
                                            3, QStringLiteral("归还日志"), QStringLiteral("编号"));
    if (number.isEmpty())
        return ReturnResult::Failed;
    // Passed on as exact text, which the procedure parses again strictly, so no digit is lost on
    // the way.
    const int result = ExecReturnAsset(connection, number, r.借据编号, r.验收人, r.操作员, quantity->exactText(),
                                       r.归还人, r.归还日期);
    if (result == 1)
        return ReturnResult::Failed;
    if (result == 2)
        return ReturnResult::AlreadyReturned;
    return transaction.commit() ? ReturnResult::Done : ReturnResult::CommitFailed;
}

// The ZeroQuantity text also answers a negative quantity or one that could not be read.
QString ReturnResultText(ReturnResult result)
{
    switch (result) {
    case ReturnResult::Done:
        return QStringLiteral("归还资产成功！");
    case ReturnResult::ZeroQuantity:
        return QStringLiteral("归还数量为0,请重新设定!");
    case ReturnResult::TooManyDecimals:
        return QStringLiteral("归还数量最多4位小数,请重新设定!");
    case ReturnResult::Failed:
        return QStringLiteral("保存归还信息出错,请重试!如再次出现,请记录本次操作与管理人员联系.谢谢");
    case ReturnResult::AlreadyReturned:
        return QStringLiteral("该资产已经归还,本操作自动撤销！");
    case ReturnResult::CommitFailed:
        break;
    }
    return QStringLiteral("保存归还信息出错,请重试!如再次出现,请记录本次操作与管理人员联系.谢谢！");
}

AssetStatement OpenLoansStatement()
{
    // Newest first, so the same twenty show each time.
    return {loanList(" WHERE 资产借还信息.是否归还 = 0 ORDER BY 资产借还信息.借出日期 DESC, 资产借还信息.编号 DESC")
                + QStringLiteral(" LIMIT 20"),
            {}};
}

// Takes 0 for open loans and 1 for closed ones, the values of the tree nodes in the records
// window.
AssetStatement LoansByStateStatement(int returned)
{
    return {loanList(" WHERE 资产借还信息.是否归还 = ?"), {returned}};
}

AssetStatement AllLoansStatement()
{
    return {loanList(""), {}};
}

// Both days are included: the upper bound is set to 23:59:59 so that a loan stored with a time on
// the last day still matches. A start after the end lists nothing.
AssetStatement LoansBetweenStatement(const QDate& from, const QDate& to)
{
    return {loanList(" WHERE 资产借还信息.借出日期 BETWEEN ? AND ?"),
            {AssetDayValue(from), AssetDayValue(to, QTime(23, 59, 59))}};
}

// The names must stand in the order of the parameters of ReturnAssetProcedure after the
// connection, and match those ExecReturnAsset passes.
void RegisterAssetProcedures()
{
    RegisterProcedure(QStringLiteral("归还资产"),
                      {"@归还编号", "@借据编号", "@验收人", "@操作员", "@归还数量", "@归还人", "@归还日期"},
                      &ReturnAssetProcedure);
}
