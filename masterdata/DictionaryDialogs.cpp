/*
 * Runs the add and modify dialogs of eight dictionary tables from one settings table, so that a
 * dictionary is described by a row there and not by code of its own. The constructor binds the
 * dialog to its row, onCreated fills a modify dialog from the database, and confirm writes through
 * AddDictionaryEntry or RenameDictionaryEntry. After a completed write the list in gBasicDataGrid
 * is patched in place, without a new query. A modify dialog finds its entry through the global
 * behind editedCode, which must be set before the dialog opens and stay unchanged until it is
 * confirmed.
 */
#include "masterdata/DictionaryDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

#include <vector>

#include "core/Globals.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/Dictionaries.h"
#include "masterdata/MasterDataGlobals.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/Width.h"
#include "platform/ui/MessageBoxService.h"

// What the dialogs of one dictionary say and where they keep the edited code.
struct DictionaryMember {
    // The lookup key of the row and also the table name put into the SQL text, so it must match
    // the database exactly.
    QString table;
    QString addTitle;
    QString editTitle;
    QString fieldLabel;
    QString addHint;
    QString editHint;
    QString prefix;
    QString addLog;
    QString addFailure;
    // The modify log: the prefix, then old "->" new, the new name only, or nothing.
    enum RenameLog { OldAndNew, NewOnly, Fixed };
    // Its punctuation belongs to the text: a name is appended straight after it, with no separator
    // added.
    QString renameLog;
    RenameLog renameLogForm;
    QString renameFailure;
    // Points at the global itself, so each read sees the code stored there at that moment. Not
    // owned.
    QString* editedCode;
};

namespace {

// Built on the first call and never changed afterwards. Dialogs keep references into this vector,
// so it must not become a temporary or grow later.
const std::vector<DictionaryMember>& Members()
{
    // The values are matched to the fields by position. Nearly all are QString, so two swapped
    // texts still compile and show up as a wrong title, hint or log line.
    static const std::vector<DictionaryMember> members = {
        {QStringLiteral("操作方式"), QStringLiteral("添加进出库方式"), QStringLiteral("修改进出库操作方式"),
         QStringLiteral("方式名:"), QStringLiteral("提示：添加新的进出库操作方式"),
         QStringLiteral("提示：将修改指定的进出库操作方式"), QStringLiteral("16"), QStringLiteral("添加新操作方式:"),
         QStringLiteral("新操作方式增加失败！请重试"), QStringLiteral("修改操作方式:"), DictionaryMember::OldAndNew,
         QStringLiteral("修改进出库操作方式失败！"), &gEditedOperationMethodCode},
        {QStringLiteral("单位信息"), QStringLiteral("添加单位"), QStringLiteral("修改单位"), QStringLiteral("单位名:"),
         QStringLiteral("提示：固定资产与低耗品共同使用"), QStringLiteral("提示：固定资产与低耗品共同使用"),
         QStringLiteral("4"), QStringLiteral("添加新单位:"), QStringLiteral("新单位增加失败！请重试"),
         QStringLiteral("修改物品单位信息:"), DictionaryMember::OldAndNew, QStringLiteral("单位修改失败！"),
         &gEditedUnitCode},
        {QStringLiteral("职务信息"), QStringLiteral("添加职务"), QStringLiteral("修改职务"), QStringLiteral("职务名:"),
         QStringLiteral("提示：添加新的员工职务信息"), QStringLiteral("提示：将修改指定的职务名称"), QStringLiteral("9"),
         QStringLiteral("添加新的职务:"), QStringLiteral("新职务信息增加失败！请重试"), QStringLiteral("修改职务信息:"),
         DictionaryMember::NewOnly, QStringLiteral("职务信息修改失败！"), &gEditedJobTitleCode},
        {QStringLiteral("学历信息"), QStringLiteral("添加学历信息"), QStringLiteral("修改学历信息"),
         QStringLiteral("学历名:"), QStringLiteral("提示:添加新的学历信息"), QStringLiteral("提示：将修改指定的学历名称"),
         QStringLiteral("10"), QStringLiteral("添加新的学历信息:"), QStringLiteral("新学历信息增加失败！请重试"),
         QStringLiteral("修改学历信息:"), DictionaryMember::NewOnly, QStringLiteral("修改学历信息失败！"),
         &gEditedEducationCode},
        {QStringLiteral("籍贯信息"), QStringLiteral("添加籍贯信息"), QStringLiteral("修改籍贯信息"),
         QStringLiteral("籍贯名:"), QStringLiteral("提示:添加新的籍贯信息"), QStringLiteral("提示：将修改指定的籍贯名称"),
         QStringLiteral("11"), QStringLiteral("添加新的籍贯:"), QStringLiteral("新籍贯信息增加失败！请重试"),
         QStringLiteral("修改籍贯信息"), DictionaryMember::Fixed, QStringLiteral("修改籍贯信息失败！"),
         &gEditedNativePlaceCode},
        {QStringLiteral("资产类别"), QStringLiteral("添加资产类别"), QStringLiteral("修改资产类别"),
         QStringLiteral("类别名:"), QStringLiteral("提示:添加新的资产类别"), QStringLiteral("提示：将修改指定的固定资产类别"),
         QStringLiteral("6"), QStringLiteral("添加新的资产类别:"), QStringLiteral("新资产类别增加失败！请重试"),
         QStringLiteral("修改资产类别:"), DictionaryMember::NewOnly, QStringLiteral("修改资产类别失败！"),
         &gEditedAssetCategoryCode},
        {QStringLiteral("资产来源"), QStringLiteral("添加资产来源"), QStringLiteral("修改资产来源"),
         QStringLiteral("来源名:"), QStringLiteral("提示:添加新的固定资产来源"),
         QStringLiteral("提示：将修改指定的固定资产来源"), QStringLiteral("7"), QStringLiteral("添加新的资产来源信息:"),
         QStringLiteral("新资产来源增加失败！请重试"), QStringLiteral("修改资产来源:"), DictionaryMember::NewOnly,
         QStringLiteral("修改资产来源失败！"), &gEditedAssetSourceCode},
        {QStringLiteral("使用情况"), QStringLiteral("添加使用状态"), QStringLiteral("修改使用状态"),
         QStringLiteral("新名称:"), QStringLiteral("提示：固定资产使用情况"), QStringLiteral("提示：固定资产使用情况"),
         QStringLiteral("5"), QStringLiteral("添加新的固定资产使用情况:"), QStringLiteral("新产资使用情况增加失败！请重试"),
         QStringLiteral("修改产资使用情况:"), DictionaryMember::NewOnly, QStringLiteral("产资使用情况修改失败！"),
         &gEditedUsageStateCode},
    };
    return members;
}

// An unknown table name yields the first row, 操作方式, so the result is a valid reference whatever
// the name. The window classes in the header pass names that are in the table.
const DictionaryMember& MemberOf(const QString& table)
{
    for (const DictionaryMember& member : Members())
        if (member.table == table)
            return member;
    return Members().front();
}

// Only this dictionary has a 类型 column. The constructor creates the check box on this answer, and
// later steps test the check box pointer.
bool IsOperationMethod(const DictionaryMember& member)
{
    return member.table == QStringLiteral("操作方式");
}

// Renaming 个 to 箱 in 单位信息 logs "修改物品单位信息:个->箱". In 职务信息 a new name 经理 logs "修改职务信息:经理", and 籍贯信息
// logs its fixed text without either name.
QString RenameLogFor(const DictionaryMember& member, const QString& oldName, const QString& newName)
{
    switch (member.renameLogForm) {
    case DictionaryMember::OldAndNew:
        return member.renameLog + oldName + QStringLiteral("->") + newName;
    case DictionaryMember::NewOnly:
        return member.renameLog + newName;
    case DictionaryMember::Fixed:
        break;
    }
    return member.renameLog;
}

// The list shows type 1 as "-1", while the database value is compared with 1 in onCreated. A cell
// text therefore can't be used as a 类型 value directly.
QString TypeCell(int type)
{
    return type == 1 ? QStringLiteral("-1") : QStringLiteral("0");
}

} // namespace

// Searches the rows itself because MemberOf would answer an unknown name with 操作方式, and the entry
// would then be written to that table. Here an unknown name gives a failed result and nothing is
// written.
WriteResult AddDictionaryEntryOf(Connection& connection, const QString& table, const QString& name,
                                 std::optional<int> type)
{
    for (const DictionaryMember& member : Members())
        if (member.table == table)
            return AddDictionaryEntry(connection, member.table, member.prefix, name, type, member.addLog);
    return WriteResult::failed(QStringLiteral("无效的表名"));
}

// The base class is constructed before m_member and m_modify are set, so its arguments look the
// row up again and read the parameters, not the members.
DictionaryDialog::DictionaryDialog(const QString& table, bool modify, QWidget* parent)
    : NameDialog(modify ? MemberOf(table).editTitle : MemberOf(table).addTitle,
                 modify ? MemberOf(table).editHint : MemberOf(table).addHint, MemberOf(table).fieldLabel,
                 modify ? QStringLiteral("确认修改") : QStringLiteral("确认添加"), parent),
      m_member(MemberOf(table)),
      m_modify(modify)
{
    CapToColumn(编辑框1, m_member.table, QStringLiteral("名称"));
    // For the other seven dictionaries the pointer stays null, and that null is what tells the
    // rest of the class to leave the type out.
    if (IsOperationMethod(m_member)) {
        Chk_入库操作 = new QCheckBox(QStringLiteral("入库操作"), 分组框1);
        Chk_入库操作->setGeometry(88, 88, 174, 24);
    }
}

void DictionaryDialog::onCreated()
{
    if (!m_modify)
        return;
    // The stored row, not the list's copy of it, is what gets renamed.
    Recordset rs(&gConnection);
    // A table name can't be a bound parameter, so it is put into the text from the settings row.
    // The code is bound.
    const QString sql = IsOperationMethod(m_member)
        ? QStringLiteral("SELECT 名称, 类型 FROM 操作方式 WHERE 编号 = ?")
        : QStringLiteral("SELECT 名称 FROM %1 WHERE 编号 = ?").arg(m_member.table);
    // A failed query or an entry that no longer exists leaves the fields untouched and the dialog
    // open.
    if (!rs.open(sql, {*m_member.editedCode}) || rs.eof())
        return;
    编辑框1->setText(rs.text(0));
    // The second column is selected for operation methods alone, the same case in which the check
    // box exists, so field 1 is not read for a one-column result.
    if (Chk_入库操作)
        Chk_入库操作->setChecked(rs.field(1).toInt() == 1);
}

void DictionaryDialog::confirm()
{
    if (m_modify)
        renameEntry();
    else
        addEntry();
}

void DictionaryDialog::addEntry()
{
    // Stays empty for a dictionary without a type, which is different from 0, the value of an
    // unchecked box.
    std::optional<int> type;
    if (Chk_入库操作)
        type = Chk_入库操作->isChecked() ? 1 : 0;
    const WriteResult result =
        AddDictionaryEntry(gConnection, m_member.table, m_member.prefix, 编辑框1->text(), type, m_member.addLog, acting());
    // A true return ends the method before the list is touched, so no row appears for an entry
    // that was not reported as finished. The callback lets the helper close the dialog.
    if (TellUnfinished(result, m_member.addFailure, MessageBoxService::Plain, [this] { close(); }))
        return;
    // A null pointer means there is no list to update; the entry is stored all the same.
    if (FlexGrid* grid = gBasicDataGrid) {
        // The column order is shared with renameEntry: "0", the code, the type if there is one,
        // then the name. An inbound operation method gives "0", code, "-1", name; a unit gives
        // "0", code, name.
        QStringList cells{QStringLiteral("0"), result.code};
        if (type)
            cells << TypeCell(*type);
        cells << TrimBlanks(编辑框1->text());
        grid->AddRow(cells);
    }
    close();
}

void DictionaryDialog::renameEntry()
{
    std::optional<int> type;
    if (Chk_入库操作)
        type = Chk_入库操作->isChecked() ? 1 : 0;
    const DictionaryMember& member = m_member;
    // The log text is passed as a function because the old name is supplied by
    // RenameDictionaryEntry when it calls back. The dialog itself does not keep the name it
    // loaded.
    const WriteResult result = RenameDictionaryEntry(
        gConnection, m_member.table, *m_member.editedCode, 编辑框1->text(), type,
        [&member](const QString& oldName, const QString& newName) { return RenameLogFor(member, oldName, newName); },
        acting());
    if (TellUnfinished(result, m_member.renameFailure, MessageBoxService::Information, [this] { close(); }))
        return;
    if (FlexGrid* grid = gBasicDataGrid) {
        // Looks for the code in column 1, where addEntry puts it, starting at row 1. The test
        // below accepts positive rows only, so a missing entry or row 0 is never overwritten.
        const int row = grid->FindRow(result.code, 1, 1);
        if (row > 0) {
            // With a type the name sits one column further right, in 3 and not 2.
            if (type) {
                grid->setTextMatrix(row, 2, TypeCell(*type));
                grid->setTextMatrix(row, 3, 编辑框1->text());
            } else {
                grid->setTextMatrix(row, 2, 编辑框1->text());
            }
        }
    }
    close();
}
