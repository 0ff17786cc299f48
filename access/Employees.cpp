/*
 * Validates and carries out the writes on employees and departments, and builds the SELECT text
 * and parameters for the employee lists without running them. Adding and updating first test the
 * card by itself, then open a transaction through InTransactionAs and repeat there what depends on
 * the database, so that the answer still holds when the rows change. A broken rule comes back as a
 * refusal with a text for the user; a statement that could not run, or an update or department
 * delete that hit no row, comes back as a failure. The column 上级 ties the parts together: it holds
 * a company or a department code, the lists join and filter on it, and a department can go only
 * when no employee carries it. Nothing is remembered between calls.
 */
#include "access/Employees.h"

#include <QDate>

#include "access/FlowDesign.h"
#include "access/Passwords.h"
#include "access/RightsSetters.h"
#include "core/SerialNumbers.h"
#include "core/SystemLog.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/text/Decimal4.h"
#include "platform/text/PinyinInitials.h"
#include "platform/text/TypedDate.h"
#include "platform/text/TypedNumber.h"
#include "schema/ColumnLengths.h"

namespace {

const char* const kCountTaken = "SELECT COUNT(*) FROM 员工信息 WHERE 名称 = ? OR 工号 = ?";
// The brackets matter: AND binds tighter than OR, so without them the employee's own row would
// still match by 名称 and an unchanged card would count as taken.
const char* const kCountTakenByOthers = "SELECT COUNT(*) FROM 员工信息 WHERE (名称 = ? OR 工号 = ?) AND 编号 <> ?";
// 24 columns but 23 placeholders, because 级别 is the literal 1. Values are bound by position, so a
// column added here needs its value at the same place in AddEmployee's list.
const char* const kInsertEmployee =
    "INSERT INTO 员工信息 (编号, 名称, 级别, 上级, 职位, 离职, 店面编号, 工号, 性别, 生日, 身份证, 电话, 住址, 籍贯, "
    "经验, 简介, 基本工资, 福利, 补助, 英文名, 部门, 卡号, 允许登录, 密码) "
    "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Columns left out here keep their stored value, among them 密码, 级别 and 店面编号. The placeholder for
// 编号 comes last, so the code must end the value list.
const char* const kUpdateEmployee =
    "UPDATE 员工信息 SET 名称 = ?, 职位 = ?, 工号 = ?, 性别 = ?, 生日 = ?, 身份证 = ?, 电话 = ?, 住址 = ?, 籍贯 = ?, "
    "经验 = ?, 简介 = ?, 基本工资 = ?, 福利 = ?, 补助 = ?, 英文名 = ?, 上级 = ?, 部门 = ?, 卡号 = ?, 允许登录 = ?, 离职 = ? "
    "WHERE 编号 = ?";
const char* const kDeleteEmployee = "DELETE FROM 员工信息 WHERE 编号 = ?";
const char* const kDeleteAssetRights = "DELETE FROM 资产查看权限 WHERE 员工编号 = ?";
const char* const kDeleteWarehouseRights = "DELETE FROM 仓库查看权限 WHERE 员工编号 = ?";
const char* const kCountUnitMembers = "SELECT COUNT(*) FROM 员工信息 WHERE 上级 = ?";
const char* const kDeleteDepartment = "DELETE FROM 部门信息 WHERE 编号 = ?";

// 上级 may name a company or a department, so both tables are tried. LEFT JOIN keeps an employee
// whose 上级 is found in neither; the unit columns are then NULL.
const char* const kListJoins =
    " FROM 员工信息 LEFT JOIN 公司信息 ON 员工信息.上级 = 公司信息.编号 LEFT JOIN 部门信息 ON 员工信息.上级 = 部门信息.编号";
// Starts with AND, so it can only follow a condition.
const char* const kNotAdmin = " AND 员工信息.名称 <> 'admin'";
const char* const kListOrder = " ORDER BY 员工信息.编号";

constexpr qint64 kRootValue = 0;
constexpr qint64 kUnplacedValue = 10000;

// White space of every kind counts as blank: full-width spaces, as users
// type them in names, and tabs or line breaks pasted into a box.
bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

QVariant SexValue(const QString& sex)
{
    // 1 and 0 are the stored forms; other text falls through to NULL, so an unknown sex is never
    // mistaken for 0.
    if (sex == QStringLiteral("男"))
        return 1;
    if (sex == QStringLiteral("女"))
        return 0;
    return {};
}

QVariant BirthdayValue(const QString& birthday)
{
    // A blank box has to become NULL, since an empty string is not a date.
    const QString trimmed = birthday.trimmed();
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

// Money typed into the card: empty is NULL, anything else must be a number,
// since a text would be stored as such on one backend and refused on the other.
std::optional<QVariant> MoneyValue(const QString& text)
{
    // Two kinds of nothing are told apart: a filled optional holding a null QVariant means the box
    // was blank and NULL is to be stored, while an empty optional means the text is no number and
    // the card is refused.
    if (text.trimmed().isEmpty())
        return QVariant();
    const std::optional<Decimal4> value = ReadTypedNumber(text).value;
    if (!value)
        return std::nullopt;
    return value->toDb();
}

// The converted amounts in the order 基本工资, 福利, 补助, which is also their order in both SQL
// statements. Use them only after CheckCard has returned no refusal, as it may stop with the array
// partly filled.
struct CheckedCard {
    QVariant pay[3];
};

// The checks both saves share; a refusal's text when the card is not fit.
std::optional<QString> CheckCard(const EmployeeCard& card, CheckedCard& out)
{
    // The first failing check decides the text, so missing mandatory fields are reported before
    // bad amounts, dates or lengths.
    if (IsBlank(card.名称) || IsBlank(card.工号))
        return QStringLiteral("请认真填写员工信息！");
    const QString* pay[3] = {&card.基本工资, &card.福利, &card.补助};
    for (int i = 0; i < 3; ++i) {
        const std::optional<QVariant> value = MoneyValue(*pay[i]);
        if (!value)
            return QStringLiteral("基本工资、福利和补助请填写数字！");
        out.pay[i] = *value;
    }
    // A birthday that is no real date is refused, never rolled over.
    if (!IsBlank(card.生日) && !ReadTypedDate(card.生日))
        return BadDateText(QStringLiteral("生日"));
    // The last check's answer is the answer of the whole function: no text from here means the
    // card is fit. The amounts are not listed because they are stored as numbers, not as typed.
    return TooLongText(QStringLiteral("员工信息"),
                       {{QStringLiteral("工号"), card.工号},
                        {QStringLiteral("名称"), card.名称, QStringLiteral("姓名")},
                        {QStringLiteral("英文名"), card.英文名},
                        {QStringLiteral("职位"), card.职位},
                        {QStringLiteral("卡号"), card.卡号},
                        {QStringLiteral("电话"), card.电话},
                        {QStringLiteral("身份证"), card.身份证},
                        {QStringLiteral("籍贯"), card.籍贯},
                        {QStringLiteral("住址"), card.住址},
                        {QStringLiteral("经验"), card.经验},
                        {QStringLiteral("简介"), card.简介}});
}

// An empty result means the count is unknown, which callers must not read as zero: zero would let
// an add or a delete go ahead.
std::optional<qint64> CountRows(Connection& c, const char* sql, const QVariantList& params)
{
    Recordset rs(&c);
    if (!rs.open(QString::fromUtf8(sql), params) || rs.eof())
        return std::nullopt;
    return rs.field(0).toLongLong();
}

// Whether another employee (also one who has left) holds the name or the
// staff number; nothing when the check could not run.
std::optional<bool> NameOrNumberTaken(Connection& c, const EmployeeCard& card, const QString& exceptCode)
{
    // A new employee has no code yet, so any match counts. For an existing one the own row is left
    // out; otherwise saving a card with its name unchanged would find one match and be refused.
    const std::optional<qint64> count = exceptCode.isEmpty()
        ? CountRows(c, kCountTaken, {card.名称, card.工号})
        : CountRows(c, kCountTakenByOthers, {card.名称, card.工号, exceptCode});
    if (!count)
        return std::nullopt;
    return *count > 0;
}

// The shared frame of the lists, which keeps their columns alike. The condition is pasted into the
// SQL as it stands, so values from outside belong in params, in the order of the question marks.
// COALESCE takes the department first and falls back to the company.
EmployeeListQuery ListQuery(const Connection& connection, const QString& condition, const QVariantList& params)
{
    const QString columns =
        QStringLiteral("SELECT 员工信息.编号, 员工信息.工号, 员工信息.名称, 员工信息.性别, ")
        + connection.dialect().yearsSince(QStringLiteral("员工信息.生日"))
        + QStringLiteral(" AS 年龄, 员工信息.身份证, 员工信息.电话, 员工信息.职位, "
                         "COALESCE(部门信息.编号, 公司信息.编号) AS 部门编号, "
                         "COALESCE(部门信息.名称, 公司信息.名称) AS 部门名称");
    return {columns + QString::fromUtf8(kListJoins) + QStringLiteral(" WHERE ") + condition
                + QString::fromUtf8(kListOrder),
            params};
}

} // namespace

WriteResult AddEmployee(Connection& connection, const EmployeeCard& card, const QString& company,
                        const std::optional<ActingUser>& acting)
{
    // The code goes into both 上级 and 部门; without it the employee would show up under no unit of
    // the tree.
    if (card.部门编号.isEmpty())
        return WriteResult::refused(QStringLiteral("请先选择员工所在的门店或部门！"));
    CheckedCard checked;
    if (const std::optional<QString> refusal = CheckCard(card, checked))
        return WriteResult::refused(*refusal);
    return InTransactionAs(connection, acting, [&]() -> WriteResult {
        // Checked inside the transaction; the unique indexes on 名称 and 工号
        // settle two administrators adding the same person at once.
        const std::optional<bool> taken = NameOrNumberTaken(connection, card, QString());
        if (!taken)
            return WriteResult::failed(connection.errorText());
        if (*taken)
            return WriteResult::refused(kEmployeeTakenText);
        // Drawn only after the duplicate check has passed. An empty number is treated as a
        // database failure, so no row is inserted without a key.
        const QString code = MakeSerialNumber(connection, QStringLiteral("员工编号"), QStringLiteral("1"), 6,
                                              QStringLiteral("员工信息"), QStringLiteral("编号"));
        if (code.isEmpty())
            return WriteResult::failed(connection.errorText());
        // Must follow the column order of kInsertEmployee. card.部门编号 appears twice, third for 上级
        // and again after 英文名 for 部门, while company fills 店面编号.
        const QVariantList values{code,          card.名称,          card.部门编号,       card.职位,
                                  card.离职 ? 1 : 0, company,          card.工号,          SexValue(card.性别),
                                  BirthdayValue(card.生日), card.身份证,    card.电话,          card.住址,
                                  card.籍贯,       card.经验,          card.简介,          checked.pay[0],
                                  checked.pay[1],  checked.pay[2],     card.英文名,        card.部门编号,
                                  card.卡号,       card.允许登录 ? 1 : 0, StoredPassword(DefaultPassword())};
        if (!connection.execute(QString::fromUtf8(kInsertEmployee), values))
            return WriteResult::failed(connection.errorText());
        WriteSystemLog(connection, QStringLiteral("添加了新账号:") + card.名称);
        WriteResult done;
        done.code = code;
        return done;
    });
}

WriteResult UpdateEmployee(Connection& connection, const QString& code, const EmployeeCard& card,
                           const std::optional<ActingUser>& acting)
{
    CheckedCard checked;
    if (const std::optional<QString> refusal = CheckCard(card, checked))
        return WriteResult::refused(*refusal);
    return InTransactionAs(connection, acting, [&]() -> WriteResult {
        // Two rows with one login name could not be told apart at the login.
        const std::optional<bool> taken = NameOrNumberTaken(connection, card, code);
        if (!taken)
            return WriteResult::failed(connection.errorText());
        if (*taken)
            return WriteResult::refused(kEmployeeTakenText);
        // Has to run before the UPDATE, while the stored rights and log-ins still show the state
        // that the new 允许登录 value is weighed against.
        const WriteResult kept = KeepARightsSetter(connection, code, card.允许登录, kBarLastRightsSetterText);
        if (!kept.ok())
            return kept;
        // Locking an account must go through at once; the documents it
        // leaves waiting for nobody are told afterwards.
        const std::optional<std::vector<UnapprovableDocuments>> before = DocumentsWaitingForNobody(connection);
        // Read before the UPDATE so that it can be compared with the reading after it. Taken
        // later, both would be equal and documents stranded by this very change would go
        // unreported.
        if (!before)
            return WriteResult::failed(connection.errorText());
        const QVariantList values{card.名称,     card.职位,       card.工号,       SexValue(card.性别),
                                  BirthdayValue(card.生日), card.身份证, card.电话,  card.住址,
                                  card.籍贯,     card.经验,       card.简介,       checked.pay[0],
                                  checked.pay[1], checked.pay[2], card.英文名,     card.部门编号,
                                  card.部门编号, card.卡号,       card.允许登录 ? 1 : 0, card.离职 ? 1 : 0,
                                  code};
        qint64 changed = 0;
        if (!connection.execute(QString::fromUtf8(kUpdateEmployee), values, &changed))
            return WriteResult::failed(connection.errorText());
        // An UPDATE that matches no row is not an error to the database, so the row count is what
        // reveals that the employee was deleted while the card was open.
        if (changed == 0)
            return WriteResult::failed(QStringLiteral("员工已不存在。"));
        const std::optional<std::vector<UnapprovableDocuments>> after = DocumentsWaitingForNobody(connection);
        if (!after)
            return WriteResult::failed(connection.errorText());
        WriteSystemLog(connection, QStringLiteral("修改了账号信息:") + card.名称);
        // Only the difference between the two readings goes into the message; documents that were
        // already waiting for nobody are not blamed on this save.
        WriteResult done = WriteResult::done(WaitingForNobodyText(NewlyUnapprovable(*before, *after)));
        done.code = code;
        return done;
    });
}

WriteResult DeleteEmployee(Connection& connection, const QString& code, const QString& loggedIn,
                           const std::optional<ActingUser>& acting)
{
    // Needs no database, so it is settled before a transaction is opened.
    if (code == loggedIn)
        return WriteResult::refused(kDeleteLoggedInText);
    return InTransactionAs(connection, acting, [&]() -> WriteResult {
        // Two administrators deleting each other at once cannot both find
        // the other still there.
        const WriteResult kept = KeepARightsSetter(connection, code, false, kDeleteLastRightsSetterText);
        if (!kept.ok())
            return kept;
        // A step naming him would hold its documents for good.
        const std::optional<std::vector<FlowNamingEmployee>> flows = FlowsNamingEmployee(connection, code);
        if (!flows)
            return WriteResult::failed(connection.errorText());
        if (!flows->empty())
            return WriteResult::refused(EmployeeInFlowsText(*flows));
        // Also a document waiting at a step that names him, whatever became
        // of the flow since.
        const std::optional<qint64> awaiting = DocumentsWaitingForEmployee(connection, code);
        if (!awaiting)
            return WriteResult::failed(connection.errorText());
        if (*awaiting > 0)
            return WriteResult::refused(EmployeeAwaitedText(*awaiting));
        // Each statement takes the employee's code as its single parameter, and the first one that
        // fails ends the loop. Row counts are not looked at, because an employee without any view
        // rights is normal.
        for (const char* sql : {kDeleteEmployee, kDeleteAssetRights, kDeleteWarehouseRights})
            if (!connection.execute(QString::fromUtf8(sql), {code}))
                return WriteResult::failed(connection.errorText());
        WriteResult done;
        done.code = code;
        return done;
    });
}

WriteResult CheckOrgDepartmentDeletable(Connection& connection, const QString& code)
{
    // Text that is not a number converts to 0 and is therefore refused like the root. "10000" is
    // refused as the group of unplaced units, while "12" goes on to the member count.
    const qint64 value = code.toLongLong();
    if (code.isEmpty() || value == kRootValue || value == kUnplacedValue)
        return WriteResult::refused(QStringLiteral("该分类不能删除！请重新选择。"));
    // Counts without looking at 离职, so a former employee blocks the deletion too and his 上级 never
    // points at a department that is gone.
    const std::optional<qint64> members = CountRows(connection, kCountUnitMembers, {code});
    if (!members)
        return WriteResult::failed(connection.errorText());
    if (*members > 0)
        return WriteResult::refused(QStringLiteral("该分类下仍有员人不允许删除！请重新选择。"));
    // Done means no more than that nobody belongs to the unit. A company's code can get this far
    // as well; DeleteOrgDepartment turns it away when its DELETE hits no row.
    return WriteResult::done();
}

WriteResult DeleteOrgDepartment(Connection& connection, const QString& code, const std::optional<ActingUser>& acting)
{
    return InTransactionAs(connection, acting, [&]() -> WriteResult {
        // Again inside: an employee may have been added meanwhile.
        const WriteResult deletable = CheckOrgDepartmentDeletable(connection, code);
        if (!deletable.ok())
            return deletable;
        qint64 deleted = 0;
        if (!connection.execute(QString::fromUtf8(kDeleteDepartment), {code}, &deleted))
            return WriteResult::failed(connection.errorText());
        // A company has no row here: nothing was deleted, so nothing is done.
        if (deleted == 0)
            return WriteResult::failed(QString());
        WriteResult done;
        done.code = code;
        return done;
    });
}

EmployeeListQuery CurrentEmployeesQuery(const Connection& connection)
{
    // COALESCE makes an employee with a NULL 离职 count as still employed; a plain comparison with 0
    // would drop him from the list.
    return ListQuery(connection, QStringLiteral("COALESCE(员工信息.离职, 0) = 0") + QString::fromUtf8(kNotAdmin), {});
}

EmployeeListQuery EmployeesOfUnitQuery(const Connection& connection, const QString& unitCode)
{
    // Compares 上级 itself, so for a company the employees of its departments are not included.
    return ListQuery(connection,
                     QStringLiteral("COALESCE(员工信息.离职, 0) = 0 AND 员工信息.上级 = ?") + QString::fromUtf8(kNotAdmin),
                     {unitCode});
}

EmployeeListQuery EmployeesWhoLeftQuery(const Connection& connection)
{
    // No COALESCE is needed: NULL = 1 is not true, so employees without the flag stay out of this
    // list.
    return ListQuery(connection, QStringLiteral("员工信息.离职 = 1") + QString::fromUtf8(kNotAdmin), {});
}

EmployeeListQuery EmployeeSearchQuery(const Connection& connection, const QString& text)
{
    const Dialect& dialect = connection.dialect();
    // The stored name is reduced to initials by the database function f_GetPy and the typed text
    // by TextInitials, so the two must produce the same form or nothing matches. Escaping comes
    // before the outer percent signs are added: a typed % is then searched for as a character,
    // while the added ones still match any text around it. This list asks for 级别 = 1 where the
    // others add kNotAdmin.
    return ListQuery(connection,
                     QStringLiteral("COALESCE(员工信息.离职, 0) <> 1 AND 员工信息.级别 = 1 AND f_GetPy(员工信息.名称) ")
                         + dialect.likeOperator() + QStringLiteral(" ?") + Dialect::likeEscape(),
                     {QStringLiteral("%") + Dialect::escapeLike(TextInitials(text)) + QStringLiteral("%")});
}

QString EmployeeAgeText(const QString& birthday, const QDate& today)
{
    // Cutting to ten characters lets a value with a time part, such as "1990-08-20 00:00:00", be
    // read as a date.
    const QDate born = QDate::fromString(birthday.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    if (!born.isValid())
        return {};
    // Counts whole calendar months and ignores the day. Born 1990-08-20, on 2024-07-31 it gives
    // 407 months and age 33; from 2024-08-01 it gives 408 and age 34, although the birthday is
    // still to come. A birthday less than a year ahead gives 0, since the division drops the
    // fraction.
    const int months = (today.year() * 12 + today.month()) - (born.year() * 12 + born.month());
    return QString::number(months / 12);
}
