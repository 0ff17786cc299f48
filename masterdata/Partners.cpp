/*
 * Stores partners and partner groups, which share the table 供应商信息 and are told apart by 级别. Adds
 * and changes first test the texts, then open a transaction in which the acting user is checked,
 * the row written and a log row added. Editing a partner is a round trip: LoadPartner gives the
 * record, and UpdatePartner takes it back as `loaded` and compares it with the locked row before
 * overwriting. Partners and groups draw their codes from the same serial and are deleted through
 * one helper, which differs by level, blocking references and log text.
 */
#include "masterdata/Partners.h"

#include "core/SerialNumbers.h"
#include "core/SystemLog.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/text/Width.h"
#include "schema/ColumnLengths.h"

namespace {

const QString kTable = QStringLiteral("供应商信息");

// The columns stand in the field order of PartnerRecord, because readPartner fills the record by
// position; a new column needs the same place in both. There is no test of 级别, so a group's code
// finds a row here too.
const char* const kSelectPartner =
    "SELECT 编号, 名称, 简称, 电话, 手机, 传真, 税号, 联系人, 代码证, 银行帐号, 开户银行, 地址, 备注, 上级 "
    "FROM 供应商信息 WHERE 编号 = ?";
const char* const kInsertPartner =
    "INSERT INTO 供应商信息 (编号, 名称, 简称, 电话, 手机, 传真, 联系人, 银行帐号, 税号, 地址, 备注, 开户银行, 代码证, "
    "上级, 级别) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)";
// Takes the list from Values() first and the code last. The test of 级别 means that a group's code
// changes no row.
const char* const kUpdatePartner =
    "UPDATE 供应商信息 SET 名称 = ?, 简称 = ?, 电话 = ?, 手机 = ?, 传真 = ?, 联系人 = ?, 银行帐号 = ?, 税号 = ?, "
    "地址 = ?, 备注 = ?, 开户银行 = ?, 代码证 = ?, 上级 = ? WHERE 编号 = ? AND 级别 = 1";
const char* const kInsertGroup = "INSERT INTO 供应商信息 (编号, 名称, 上级, 级别) VALUES (?, ?, ?, 0)";
const char* const kSelectRow = "SELECT 名称, 上级 FROM 供应商信息 WHERE 编号 = ? AND 级别 = ?";
const char* const kRenameGroup = "UPDATE 供应商信息 SET 名称 = ? WHERE 编号 = ? AND 级别 = 0";
const char* const kSelectName = "SELECT 名称 FROM 供应商信息 WHERE 编号 = ? AND 级别 = ?";
const char* const kDeleteRow = "DELETE FROM 供应商信息 WHERE 编号 = ? AND 级别 = ?";

// Gives the thirteen values that the insert and the update share, in the order of their
// placeholders. The code is left out because the insert wants it first and the update last. The
// name comes separately, since an add stores the trimmed one and an update the typed one.
QVariantList Values(const PartnerRecord& p, const QString& name)
{
    return {name, p.简称, p.电话, p.手机, p.传真, p.联系人, p.银行帐号, p.税号, p.地址, p.备注, p.开户银行, p.代码证,
            p.上级.isEmpty() ? QStringLiteral("-1") : p.上级};
}

// Every text of a partner bound for a column of declared length, as its
// editor names it.
std::optional<QString> PartnerTextTooLong(const PartnerRecord& p, const QString& name)
{
    // The first text of an entry is the column whose length applies; a third one replaces it as
    // the field's name where the editor's caption differs, as for 简称.
    return TooLongText(kTable, {{QStringLiteral("名称"), name},
                                {QStringLiteral("简称"), p.简称, QStringLiteral("拼音简称")},
                                {QStringLiteral("电话"), p.电话},
                                {QStringLiteral("手机"), p.手机},
                                {QStringLiteral("传真"), p.传真},
                                {QStringLiteral("联系人"), p.联系人},
                                {QStringLiteral("银行帐号"), p.银行帐号},
                                {QStringLiteral("开户银行"), p.开户银行},
                                {QStringLiteral("税号"), p.税号},
                                {QStringLiteral("代码证"), p.代码证},
                                {QStringLiteral("地址"), p.地址},
                                {QStringLiteral("备注"), p.备注}});
}

// An empty result means that no code could be drawn; callers must stop then and not insert.
QString DrawCode(Connection& c)
{
    return MakeSerialNumber(c, kTable, QStringLiteral("15"), 4, kTable, QStringLiteral("编号"));
}

struct Row {
    QString name;
    QString parent;
};

// Gives nothing both when the query fails and when no row has this code at this level.
std::optional<Row> ReadRow(Connection& c, const QString& code, int level)
{
    Recordset rs(&c);
    if (!rs.open(QString::fromUtf8(kSelectRow), {code, level}) || rs.eof())
        return std::nullopt;
    return Row{rs.text(0), rs.text(1)};
}

WriteResult DeleteRow(Connection& c, const QString& code, int level, const std::vector<Reference>& places,
                      const QString& logEvent)
{
    // The select for the name and the delete both take {code, level} in that order, so they
    // address the same row. A partner's code handed to the group deletion matches nothing.
    return DeleteUnlessUsed(c, code, places, QString::fromUtf8(kSelectName), QString::fromUtf8(kDeleteRow),
                            {code, level}, logEvent);
}


// `missing` tells a missing row from a failed query.
bool readPartner(Connection& connection, const QString& code, PartnerRecord& p, bool lock, bool* missing = nullptr)
{
    Recordset rs(&connection);
    // The lock clause is the dialect's own and holds only as long as the surrounding transaction,
    // so `lock` is meant for calls made inside one.
    const QString sql = QString::fromUtf8(kSelectPartner) + (lock ? connection.dialect().forUpdate() : QString());
    const bool opened = rs.open(sql, {code});
    if (missing)
        *missing = opened && rs.eof();
    if (!opened || rs.eof())
        return false;
    p = {rs.text(0), rs.text(1), rs.text(2), rs.text(3), rs.text(4),  rs.text(5),  rs.text(6),
         rs.text(7), rs.text(8), rs.text(9), rs.text(10), rs.text(11), rs.text(12), rs.text(13)};
    return true;
}

} // namespace

bool LoadPartner(Connection& connection, const QString& code, PartnerRecord& p)
{
    return readPartner(connection, code, p, false);
}

WriteResult AddPartner(Connection& connection, const PartnerRecord& partner, PartnerRecord* stored,
                       const std::optional<ActingUser>& acting)
{
    // The length test, the row and the log all use the trimmed name: " 甲 " is stored as "甲" here,
    // while UpdatePartner would keep the blanks.
    const QString name = TrimBlanks(partner.名称);
    if (name.isEmpty())
        return WriteResult::empty();
    if (const std::optional<QString> tooLong = PartnerTextTooLong(partner, name))
        return WriteResult::refused(*tooLong);
    return InTransaction(connection, [&]() -> WriteResult {
        if (const std::optional<WriteResult> stop = ActingUserStop(connection, acting))
            return *stop;
        const QString code = DrawCode(connection);
        if (code.isEmpty())
            return WriteResult::failed(connection.errorText());
        QVariantList values{code};
        values += Values(partner, name);
        if (!connection.execute(QString::fromUtf8(kInsertPartner), values))
            return WriteResult::failed(connection.errorText());
        // Read inside the transaction, so `stored` is already filled before the commit. Callers
        // may use it only when the result is ok.
        if (stored && !LoadPartner(connection, code, *stored))
            return WriteResult::failed(connection.errorText());
        WriteSystemLog(connection, QStringLiteral("添加新的合作伙伴:") + name);
        WriteResult done;
        done.code = code;
        return done;
    });
}

WriteResult UpdatePartner(Connection& connection, const PartnerRecord& partner, PartnerRecord& loaded,
                          const std::optional<ActingUser>& acting)
{
    if (TrimBlanks(partner.名称).isEmpty())
        return WriteResult::empty();
    const QString& name = partner.名称;
    if (const std::optional<QString> tooLong = PartnerTextTooLong(partner, name))
        return WriteResult::refused(*tooLong);
    const QString gone = QStringLiteral("该合作伙伴已不存在");
    // Kept outside the transaction and copied to `loaded` only after it has succeeded. After a
    // failed save `loaded` is still the record the editor opened, and the next attempt compares
    // with that.
    PartnerRecord stored;
    const WriteResult result = InTransaction(connection, [&]() -> WriteResult {
        if (const std::optional<WriteResult> stop = ActingUserStop(connection, acting))
            return *stop;
        // Held until the end: a save that waited for another compares with what that one stored.
        PartnerRecord current;
        bool missing = false;
        if (!readPartner(connection, partner.编号, current, true, &missing))
            return WriteResult::failed(missing ? gone : connection.errorText());
        // Compares all fourteen fields, not just those edited. If the record was loaded with 电话
        // "100" and another client has since stored "200", a save that only alters 地址 is refused,
        // as it would put "100" back.
        if (!(current == loaded))
            return WriteResult::refused(kPartnerChangedMeanwhileText);
        QVariantList values = Values(partner, name);
        values << partner.编号;
        qint64 changed = 0;
        if (!connection.execute(QString::fromUtf8(kUpdatePartner), values, &changed))
            return WriteResult::failed(connection.errorText());
        // Possible although the row was just read and locked: the read ignores 级别 but the update
        // requires 1.
        if (changed == 0)
            return WriteResult::failed(gone);
        // The row can differ from what was passed in: an empty 上级 is written as "-1". Were
        // `loaded` set from `partner` instead, the next save would compare "" with "-1" and be
        // refused as changed.
        if (!LoadPartner(connection, partner.编号, stored))
            return WriteResult::failed(connection.errorText());
        WriteSystemLog(connection, QStringLiteral("修改的合作伙伴信息:") + name);
        WriteResult done;
        done.code = partner.编号;
        return done;
    });
    if (result.ok())
        loaded = stored;
    return result;
}

WriteResult DeletePartner(Connection& connection, const QString& code, const std::optional<ActingUser>& acting)
{
    return InTransactionAs(connection, acting, [&] {
        // The references are the places searched for the code; a hit there stops the deletion.
        return DeleteRow(connection, code, PARTNER_LEVEL_PARTNER, PartnerReferences(), QStringLiteral("删除合作伙伴:"));
    });
}

WriteResult AddPartnerGroup(Connection& connection, const QString& name, const QString& parentCode,
                            const std::optional<ActingUser>& acting)
{
    if (TrimBlanks(name).isEmpty())
        return WriteResult::empty();
    if (const std::optional<QString> tooLong = TooLongText(kTable, {{QStringLiteral("名称"), name}}))
        return WriteResult::refused(*tooLong);
    return InTransactionAs(connection, acting, [&]() -> WriteResult {
        const QString code = DrawCode(connection);
        // With no code the insert is skipped. `parentCode` is stored as given, without the "-1"
        // that Values() puts in for an empty one, so the caller must pass the parent it means.
        if (code.isEmpty() || !connection.execute(QString::fromUtf8(kInsertGroup), {code, name, parentCode}))
            return WriteResult::failed(connection.errorText());
        WriteSystemLog(connection, QStringLiteral("添加合作伙伴分类:") + name);
        WriteResult done;
        done.code = code;
        return done;
    });
}

WriteResult RenamePartnerGroup(Connection& connection, const QString& code, const QString& name,
                               const std::optional<ActingUser>& acting)
{
    if (TrimBlanks(name).isEmpty())
        return WriteResult::empty();
    if (const std::optional<QString> tooLong = TooLongText(kTable, {{QStringLiteral("名称"), name}}))
        return WriteResult::refused(*tooLong);
    return InTransactionAs(connection, acting, [&]() -> WriteResult {
        // The old name has to be read before the update overwrites it; the log entry "old->new"
        // and `oldName` in the result both need it.
        const std::optional<Row> row = ReadRow(connection, code, PARTNER_LEVEL_GROUP);
        if (!row)
            return WriteResult::failed(connection.errorText());
        if (!connection.execute(QString::fromUtf8(kRenameGroup), {name, code}))
            return WriteResult::failed(connection.errorText());
        WriteSystemLog(connection, QStringLiteral("修改合作伙伴分类:") + row->name + QStringLiteral("->") + name);
        WriteResult done;
        done.code = code;
        done.oldName = row->name;
        return done;
    });
}

WriteResult DeletePartnerGroup(Connection& connection, const QString& code, const std::optional<ActingUser>& acting)
{
    // Its partners and sub-groups keep the code and show as unplaced.
    return InTransactionAs(connection, acting, [&] {
        // The empty list of references means that nothing blocks the deletion, not even partners
        // still in the group.
        return DeleteRow(connection, code, PARTNER_LEVEL_GROUP, {}, QStringLiteral("删除合作伙伴分类:"));
    });
}
