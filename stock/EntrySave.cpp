/*
 * Turns the texts of a receipt or issue entry window into a header and lines, and stores them with
 * a single SaveStockDocument call. The descriptor from FindDocumentType decides which inputs are
 * required, which header fields are filled, what sign the quantities get and which batch the lines
 * carry. Completeness, amounts and every row are checked before that call, and the first fault
 * ends the save with its own message. Afterwards the stage reported by SaveStockDocument selects
 * the text to show.
 */
#include "stock/EntrySave.h"

#include "platform/db/Connection.h"
#include "platform/text/Decimal4.h"
#include "platform/text/TypedNumber.h"
#include "platform/text/Width.h"
#include "stock/DocumentSave.h"
#include "stock/DocumentTypes.h"
#include "stock/LineValues.h"

namespace {

// Shared by the header's dates and the production-date batch, so that a production receipt's 生产日期
// and its lines' batch are the same text.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Nothing chosen arrives either as an empty text or as "-1", the default of the warehouse and
// method codes.
bool chosen(const QString& code)
{
    return !code.isEmpty() && code != QStringLiteral("-1");
}

bool rowIsBlank(const EntryLineInput& row)
{
    // Must name every field of EntryLineInput. A field left out could hold the row's only content,
    // and the row would then be skipped silently.
    for (const QString* cell : {&row.编号, &row.名称, &row.数量, &row.单价, &row.摘要, &row.发票号})
        if (!TrimBlanks(*cell).isEmpty())
            return false;
    return true;
}

QString lineFailure(const EntrySaveTexts& texts, const QString& name)
{
    return texts.lineFailureHead + name + QStringLiteral("'出错！");
}

} // namespace

bool EntryDocumentComplete(const EntryDocumentInput& in)
{
    const DocumentType* kind = FindDocumentType(in.type);
    if (!kind || !kind->receiptOrIssue)
        return false;
    if (in.number.isEmpty() || in.handler.isEmpty() || !chosen(in.warehouse) || in.lines.empty())
        return false;
    // Only types with a picked operation method need one; the others take their fixed method from
    // the descriptor.
    if (kind->chosenMethod && !chosen(in.methodCode))
        return false;
    // Only the list form demands a supplier. A purchase receipt, which uses SupplierPick, passes
    // without one.
    if (kind->entry.partner == EntryPartner::SupplierList && !chosen(in.partnerCode))
        return false;
    // A sales return may go without a returner; the issues need their receiver.
    if (kind->issue && in.partnerCode.isEmpty())
        return false;
    return true;
}

EntrySaveOutcome SaveEntryDocument(Connection& connection, const EntryDocumentInput& in)
{
    EntrySaveOutcome outcome;
    const DocumentType* kind = FindDocumentType(in.type);
    if (!kind || !kind->receiptOrIssue)
        return outcome;
    const EntrySaveTexts* texts = &kind->save;
    const EntryWindowKind& form = kind->entry;
    // Checked again here, so the save does not depend on the window having asked first.
    if (!EntryDocumentComplete(in)) {
        outcome.message = texts->incomplete;
        return outcome;
    }
    const bool issue = kind->issue;

    StockDocumentHeader h;
    h.编号 = in.number;
    h.经手人 = in.handler;
    h.仓库编号 = in.warehouse;
    h.备注 = in.remark;
    h.用户时间 = in.date.toString(kDateFormat);
    const TypedAmount cash = ReadTypedAmount(QStringLiteral("现金付款"), in.cash);
    const TypedAmount onAccount = ReadTypedAmount(QStringLiteral("记账"), in.onAccount);
    // Both amounts are read before either is judged. If both are faulty, the cash fault is the one
    // shown.
    if (!cash.ok() || !onAccount.ok()) {
        outcome.message = cash.ok() ? onAccount.fault : cash.fault;
        return outcome;
    }
    h.现付金额 = cash.value;
    h.记账 = onAccount.value;
    h.单据类型 = in.type;
    h.方式 = kind->chosenMethod ? in.methodText : kind->method;
    if (kind->receiver) {
        // The kind came with the code from the picker that delivered it.
        if (in.receiverKind == RECEIVER_EMPLOYEE)
            h.申请人 = in.partnerCode;
        else
            h.供应商编号 = in.partnerCode;
    } else if (form.partner == EntryPartner::SupplierList || form.partner == EntryPartner::SupplierPick) {
        // Reached only by forms that show a supplier. For a type with neither supplier nor
        // receiver, such as a production receipt, any partnerCode in the input is ignored.
        h.供应商编号 = in.partnerCode;
    }
    if (form.invoiceField)
        h.发票号 = in.invoiceNo;
    if (form.originalNoField)
        h.原单号 = in.originalNo;
    if (form.productionDateField)
        h.生产日期 = in.productionDate.toString(kDateFormat);

    // The batch of a receipt's lines: the invoice, the returned document or
    // the production date. Issue lines keep the batch they were picked from.
    QString lineBatch;
    // At most one source applies, in this order; a type with none of the three fields leaves the
    // batch empty.
    if (form.invoiceField)
        lineBatch = in.invoiceNo;
    else if (form.originalNoField)
        lineBatch = in.originalNo;
    else if (form.productionDateField)
        lineBatch = in.productionDate.toString(kDateFormat);

    // Every cell is read before anything is written: a text the database
    // would store (or refuse) differently on each backend never reaches it.
    std::vector<StockDocumentLine> lines;
    // Runs parallel to lines, not to the grid. If the second of three rows is blank, the third
    // becomes index 1 in both vectors, so a line index reported by the save still finds the right
    // name.
    std::vector<QString> names;
    for (size_t r = 0; r < in.lines.size(); ++r) {
        const EntryLineInput& row = in.lines[r];
        const QString name = TrimBlanks(row.名称);
        if (name.isEmpty()) {
            if (rowIsBlank(row))
                continue;
            // Saving the rows around it would drop this one without a word.
            outcome.message = BlankGoodsNameText(static_cast<int>(r) + 1);
            return outcome;
        }
        const TypedLine numbers = ReadTypedLine(row.数量, row.单价);
        if (!numbers.fault.isEmpty()) {
            outcome.message = lineFailure(*texts, name) + numbers.fault;
            return outcome;
        }
        // An issue stores −数量 and posts OUT of |数量|: a negative line would
        // put goods back while the ledger says they left.
        if (issue && numbers.quantity.isNegative()) {
            outcome.message = name + QStringLiteral(":数量不能为负数!");
            return outcome;
        }
        // Works on the quantity as typed, before an issue turns its sign. Negative issue
        // quantities have already left above with their own text.
        if (const LineValueFault fault = CheckLineValues(numbers.quantity, numbers.price); fault != LineValueFault::None) {
            outcome.message = LineValueFaultText(fault, lineFailure(*texts, name), name);
            return outcome;
        }
        StockDocumentLine line;
        line.店面编号 = in.company;
        line.仓库编号 = in.warehouse;
        line.商品编号 = row.编号;
        // A typed 5 is stored as -5 for an issue and as 5 for a receipt.
        line.数量 = issue ? -numbers.quantity : numbers.quantity;
        line.单价 = numbers.price;
        line.摘要 = row.摘要;
        line.发票号 = issue ? row.发票号 : lineBatch;
        lines.push_back(line);
        names.push_back(name);
    }

    StockSaveRules rules;
    // Where the user picks the method, its code selects the approval flow: code "12" gives key 12.
    // All other types use the document type itself, so a sales issue gives 9.
    rules.flowKey = kind->chosenMethod ? in.methodCode.toInt() : in.type;
    rules.initiator = in.initiator;
    const SaveResult result = SaveStockDocument(connection, h, lines, rules, in.acting);
    // An index outside the lines gives an empty name, so a failure that belongs to no line can
    // still be worded.
    auto nameAt = [&names](int index) {
        return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<size_t>(index)] : QString();
    };
    switch (result.stage) {
    case SaveStage::Saved:
        outcome.saved = true;
        outcome.effective = result.effective;
        outcome.message = texts->success;
        break;
    case SaveStage::Line:
        outcome.message = lineFailure(*texts, nameAt(result.lineIndex));
        break;
    case SaveStage::Posting:
        // A shortage names goods and batch, because stock is held per batch and the same goods may
        // appear on several lines. Other posting failures name the goods only.
        if (issue && result.code == STOCK_SHORT) {
            const int i = result.lineIndex;
            outcome.message = nameAt(i) + QStringLiteral(":")
                + (i >= 0 && i < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(i)].发票号 : QString())
                + QStringLiteral("库存不足!");
        } else if (issue) {
            outcome.message = QStringLiteral("更新物品库存信息出错:'") + nameAt(result.lineIndex);
        } else {
            outcome.message = QStringLiteral("更新商品信息库存信息出错:") + nameAt(result.lineIndex);
        }
        break;
    // None of these stages points to a single line, so they share the type's header text.
    case SaveStage::Lookup:
    case SaveStage::Header:
    case SaveStage::NotAllowed:
    case SaveStage::Commit:
    case SaveStage::OutcomeUnknown:
        outcome.message = texts->headerFailure;
        break;
    }
    // Applied after the switch so that every stage passes through it, a successful save included.
    outcome.message = MessageWithStoredText(outcome.message, result);
    return outcome;
}
