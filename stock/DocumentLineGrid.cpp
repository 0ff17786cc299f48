/*
 * Runs the editable line grid of a stock document: its layout, picked goods, edits, deletions and
 * totals. Columns are found by the caption in row 0, so the same functions serve both layouts, and
 * the captions must be in place before lines are added or edited. DocumentLineGrid connects these
 * functions to a FlexGrid: beforeEdit refuses locked columns, afterEdit recomputes the amount, and
 * afterDataRefresh restores the layout after a load. When quantities or amounts may have changed,
 * the totalsChanged callback is run, and its receiver can fetch the sums with totals().
 */
#include "stock/DocumentLineGrid.h"

#include <QLineEdit>

#include "core/ReadableColumns.h"
#include "core/StyledGrid.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/GoodsCatalogue.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/TypedNumber.h"
#include "platform/text/Width.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/StatusBar.h"

namespace {

// Layouts give widths in pixels while the grid takes twips: 96 pixels become 1440.
constexpr int kTwipsPerPixel = 15;

const QString kNo = QStringLiteral("行号");
const QString kCode = QStringLiteral("编号");
const QString kName = QStringLiteral("名称");
const QString kSpec = QStringLiteral("规格");
const QString kUnit = QStringLiteral("单位");
const QString kQuantity = QStringLiteral("数量");
const QString kPrice = QStringLiteral("单价");
const QString kAmount = QStringLiteral("金额");
const QString kBatch = QStringLiteral("发票号");
const QString kRemark = QStringLiteral("摘要");
const QString kStock = QStringLiteral("库存数量");

// Quantities are exact to four places, so anything above the stock is over it.
const Decimal4 kStockTolerance = Decimal4();

// A caption the layout lacks is skipped, which lets AddPickedLine offer fields without asking
// which layout it has.
void setCell(FlexGrid& grid, int row, const QString& caption, const QString& text)
{
    const int col = LineColumn(grid, caption);
    if (col >= 0)
        grid.setTextMatrix(row, col, text);
}

// A picked number comes whole; the grid shows it rounded and keeps it.
void setNumberCell(FlexGrid& grid, int row, const QString& caption, const QString& text)
{
    const int col = LineColumn(grid, caption);
    if (col >= 0)
        grid.setNumberMatrix(row, col, text);
}

// 金额 keeps the product whole, as the line will store it.
void setAmount(FlexGrid& grid, int row, const std::optional<Decimal4>& amount)
{
    const int col = LineColumn(grid, kAmount);
    if (col < 0)
        return;
    // No amount empties the cell, and LineNumber then reads it as 0 for the totals.
    if (amount)
        grid.setDecimalMatrix(row, col, *amount);
    else
        grid.setTextMatrix(row, col, QString());
}

// Empty and unreadable text both give 0 here; where the difference matters, readable() has to be
// asked first.
Decimal4 number(const QString& text)
{
    return ReadTypedNumber(text).value.value_or(Decimal4());
}

// Empty counts 0; anything else must read as a save reads it.
bool readable(const QString& text)
{
    return text.trimmed().isEmpty() || ReadTypedNumber(text).ok();
}

// Windows colour values (0x00BBGGRR).
constexpr quint32 kUnreadableColor = 0x000000FF;
constexpr quint32 kNormalColor = 0x00000000;

// A number cell the save would refuse is shown red until it reads again.
void markUnreadable(FlexGrid& grid, int row, int col)
{
    // Judged by the exact text, not the rounded display. The normal colour is put back just where
    // the cell carries the warning red, so a colour set for another reason stays.
    if (!readable(grid.ExactText(row, col)))
        grid.setCellForeColor(row, col, row, col, kUnreadableColor);
    else if (grid.CellForeColor(row, col) == kUnreadableColor)
        grid.setCellForeColor(row, col, row, col, kNormalColor);
}

void autoSizeMoney(FlexGrid& grid)
{
    const int price = LineColumn(grid, kPrice);
    const int amount = LineColumn(grid, kAmount);
    // AutoSize takes a range from low to high, hence the min and max; columns lying between the
    // two are sized as well.
    if (price >= 0 && amount >= 0)
        grid.AutoSize(qMin(price, amount), qMax(price, amount));
}

void applyWidths(FlexGrid& grid, const QStringList& captions, const std::vector<int>& widths)
{
    for (int col = 0; col < grid.Cols() && col < static_cast<int>(widths.size()); ++col) {
        // Loaded data may bring other columns than the format, so a width applies only where the
        // caption at that position matches.
        if (col >= captions.size() || grid.TextMatrix(0, col) != captions[col])
            continue;
        const int width = widths[static_cast<size_t>(col)];
        grid.setColWidth(col, width * kTwipsPerPixel);
        // Width 0 stands for a hidden column. A matched column with any other width is made
        // visible again, so hiding by caption has to come afterwards.
        grid.setColHidden(col, width == 0);
    }
}

} // namespace

QString LineLayoutFormat(LineLayout layout)
{
    return layout == LineLayout::Issue ? kIssueLineFormat : kReceiptLineFormat;
}

// One width in pixels for each column, matched by position to the captions of LineLayoutFormat; a
// column added to a format needs its width at the same place here. The issue layout has eleven
// widths, the receipt layout nine.
std::vector<int> LineLayoutWidths(LineLayout layout)
{
    if (layout == LineLayout::Issue)
        return {36, 0, 96, 55, 41, 45, 47, 60, 96, 151, 0};
    return {36, 0, 96, 55, 41, 45, 47, 60, 151};
}

void SetUpLineGrid(FlexGrid& grid, const QString& format, const std::vector<int>& widthsInPixels)
{
    grid.setEditable(FlexGrid::EditKeyboardMouse);
    grid.setExtendLastCol(true);
    grid.Clear();
    grid.setRows(1);
    // The format string writes the captions into row 0, which applyWidths compares next, so it
    // must come first.
    grid.setFormatString(format);
    applyWidths(grid, format.split(u'|'), widthsInPixels);
    FormatGridNumberColumn(grid, 2);
}

void SetUpLineGrid(FlexGrid& grid, LineLayout layout)
{
    SetUpLineGrid(grid, LineLayoutFormat(layout), LineLayoutWidths(layout));
}

// Returns -1 when the caption is absent, and callers must check that before using it as a column.
// The match is exact, so a renamed caption cuts off the functions that look for it.
int LineColumn(const FlexGrid& grid, const QString& caption)
{
    for (int col = 0; col < grid.Cols(); ++col)
        if (grid.TextMatrix(0, col) == caption)
            return col;
    return -1;
}

Decimal4 LineNumber(const FlexGrid& grid, int row, int col)
{
    return grid.DecimalMatrix(row, col).value_or(Decimal4());
}

// 金额 is not in the list because ApplyLineEdit derives it from price and quantity.
bool LineEditAllowed(const FlexGrid& grid, int col)
{
    static const QStringList editable{kPrice, kQuantity, QStringLiteral("入帐日期"), QStringLiteral("过保日期"), kRemark};
    return editable.contains(grid.TextMatrix(0, col));
}

bool ApplyLineEdit(FlexGrid& grid, int row, int col, bool stockLimit)
{
    const int quantityCol = LineColumn(grid, kQuantity);
    const int priceCol = LineColumn(grid, kPrice);
    // Only a quantity or price edit in a line can change the amount; for anything else false tells
    // the caller that the totals stand.
    if (row < 1 || (col != quantityCol && col != priceCol) || quantityCol < 0)
        return false;
    if (stockLimit) {
        const int stockCol = LineColumn(grid, kStock);
        // Without a stock column the stock counts as 0, so any positive quantity is over it.
        const Decimal4 stock = stockCol >= 0 ? LineNumber(grid, row, stockCol) : Decimal4();
        // With 5 in stock a quantity of 5 passes, while 5.0001 brings the warning and is replaced
        // by the stock figure. The check also runs after a price edit.
        if (LineNumber(grid, row, quantityCol) - stock > kStockTolerance) {
            MessageBoxService::show(kStockShortWarning, MessageBoxService::Warning);
            if (stockCol >= 0)
                grid.copyCell(grid, row, stockCol, row, quantityCol);
            else
                grid.setTextMatrix(row, quantityCol, QString());
        }
    }
    // Done after the stock check, which may have replaced the quantity, so the colour reflects the
    // text that stays.
    markUnreadable(grid, row, col);
    // A line whose numbers the save would refuse has no amount, so the totals
    // never count what cannot be stored.
    const bool unreadable = !readable(grid.ExactText(row, quantityCol))
                            || (priceCol >= 0 && !readable(grid.ExactText(row, priceCol)));
    const Decimal4 price = priceCol >= 0 ? LineNumber(grid, row, priceCol) : Decimal4();
    // Price 2.5 and quantity 4 give 10. Without a price column the price counts as 0.
    setAmount(grid, row, unreadable ? std::nullopt : std::optional(price.times(LineNumber(grid, row, quantityCol))));
    const int amountCol = LineColumn(grid, kAmount);
    if (amountCol >= 0)
        grid.AutoSize(amountCol);
    return true;
}

void TidyRefreshedLines(FlexGrid& grid, const QStringList& hide, const QString& format,
                        const std::vector<int>& widthsInPixels)
{
    // Without a layout the columns take the widths of what they show, so that
    // a document's few lines fit its window without scrolling.
    if (!format.isEmpty())
        applyWidths(grid, format.split(u'|'), widthsInPixels);
    else if (grid.Cols() > 0)
        grid.AutoSize(0, grid.Cols() - 1);
    // Must follow the widths, since applyWidths would show a column hidden here again.
    for (int col = 0; col < grid.Cols(); ++col) {
        if (hide.contains(grid.TextMatrix(0, col)))
            grid.setColHidden(col, true);
        QString colFormat = grid.ColFormat(col);
        colFormat.remove(u'$');
        colFormat.remove(QStringLiteral("Currency"));
        grid.setColFormat(col, colFormat);
    }
    FormatGridNumberColumn(grid, 2);
    WidenToShowWhole(grid);
}

LineTotals SumLines(const FlexGrid& grid)
{
    LineTotals totals;
    const int quantityCol = LineColumn(grid, kQuantity);
    const int amountCol = LineColumn(grid, kAmount);
    // Row 0 holds the captions. Empty cells count 0, and the sums stay unrounded; rounding to
    // cents happens only in AmountPaneText.
    for (int row = 1; row < grid.Rows(); ++row) {
        if (quantityCol >= 0)
            totals.quantity += LineNumber(grid, row, quantityCol);
        if (amountCol >= 0)
            totals.amount += LineNumber(grid, row, amountCol);
    }
    return totals;
}

QString QuantityPaneText(const Decimal4& quantity)
{
    return QStringLiteral("数量：") + quantity.text();
}

QString AmountPaneText(const Decimal4& amount)
{
    // Half away from zero to cents, as the amount is shown everywhere else.
    const qint64 units = amount.units();
    // A unit is a ten-thousandth, so 100 units make a cent. 12.345 is 123450 units; plus 50 and
    // divided by 100 that is 1235 cents, or 12.35. Integer division cuts towards zero, so a
    // negative amount needs −50 to reach −12.35 from −12.345.
    const qint64 cents = (units >= 0 ? units + 50 : units - 50) / 100;
    return QStringLiteral("金额：") + Decimal4::fromUnits(cents * 100).text();
}

namespace {

// 记账 = amount − cash; none while the cash is a text the save refuses, so
// nothing is counted that will not be stored. The box shows every digit:
// the save reads it back, so it must be the amount itself.
void showOnAccount(const Decimal4& amount, const QLineEdit* cash, QLineEdit* onAccount)
{
    // A missing cash box is read as empty text. An amount of 100 with 30 paid leaves 70; paying
    // more than the amount leaves a negative figure.
    const TypedAmount paid = ReadTypedAmount(QStringLiteral("现金付款"), cash ? cash->text() : QString());
    if (paid.ok())
        onAccount->setText((amount - paid.value).exactText());
    else
        onAccount->clear();
}

} // namespace

void ShowLineTotals(const LineTotals& totals, StatusBar* bar, const QLineEdit* cash, QLineEdit* onAccount)
{
    // Either target may be null and is then skipped. The box receives the exact amount, the status
    // bar the one rounded to cents.
    if (onAccount)
        showOnAccount(totals.amount, cash, onAccount);
    if (bar) {
        bar->setPartText(1, QuantityPaneText(totals.quantity));
        bar->setPartText(2, AmountPaneText(totals.amount));
    }
}

bool RecomputeOnAccount(const Decimal4& amount, QLineEdit* cash, QLineEdit* onAccount)
{
    // Cash that does not read counts as 0 here, so unless the amount is zero its text stays for
    // the user to correct, and showOnAccount empties the other box.
    const Decimal4 paid = number(cash->text());
    if (paid.isNegative() || amount.isZero()) {
        // Nothing to reset: false tells the caller that neither box was touched.
        if (cash->text() == QStringLiteral("0"))
            return false;
        // Keeps the box's change signals from calling back into this recomputation while its text
        // is being replaced.
        const QSignalBlocker quiet(cash);
        cash->setText(QStringLiteral("0"));
    }
    showOnAccount(amount, cash, onAccount);
    return true;
}

PickOutcome AddPickedLine(FlexGrid& grid, const GoodsPick& pick, const PickRules& rules)
{
    const int codeCol = LineColumn(grid, kCode);
    const int batchCol = LineColumn(grid, kBatch);
    const int quantityCol = LineColumn(grid, kQuantity);
    const bool quantityGiven = !pick.数量.isEmpty();
    for (int row = 1; row < grid.Rows(); ++row) {
        // Blanks are trimmed from the grid's code but not from the picked one, which must come
        // without them to match.
        if (TrimBlanks(grid.TextMatrix(row, codeCol)) != pick.编号)
            continue;
        // With the batch in the key, the same goods from another batch get a line of their own;
        // without a batch column no row matches and the pick is appended.
        if (rules.key == PickKey::CodeAndBatch && (batchCol < 0 || grid.TextMatrix(row, batchCol) != pick.发票号))
            continue;
        // The first matching row decides: a pick that is to be ignored, or that brings no
        // quantity, ends here without adding a second line.
        if (rules.duplicate == PickDuplicate::Ignore || !quantityGiven)
            return PickOutcome::Unchanged;
        // A line of 3 at price 2 that receives a pick of 2 becomes 5 with amount 10, whatever
        // price the pick carries.
        const Decimal4 quantity = LineNumber(grid, row, quantityCol) + number(pick.数量);
        grid.setDecimalMatrix(row, quantityCol, quantity);
        // The row keeps its own price, so its amount stays quantity × that
        // price, as the stored line and the booked amount will have it.
        setAmount(grid, row, LineNumber(grid, row, LineColumn(grid, kPrice)).times(quantity));
        autoSizeMoney(grid);
        return PickOutcome::Merged;
    }

    // Rows() includes the caption row, so the old count is both the new row's index and its line
    // number: with two lines it is 3.
    const int row = grid.Rows();
    grid.setRows(row + 1);
    setCell(grid, row, kNo, QString::number(row));
    setCell(grid, row, kCode, pick.编号);
    setCell(grid, row, kName, pick.名称);
    setCell(grid, row, kSpec, pick.规格);
    setCell(grid, row, kUnit, pick.单位);
    setNumberCell(grid, row, kQuantity, pick.数量);
    setNumberCell(grid, row, kPrice, pick.单价);
    // Without a quantity the amount stays empty until one is typed and ApplyLineEdit fills it in.
    if (quantityGiven)
        setAmount(grid, row, number(pick.单价).times(number(pick.数量)));
    // The stock column is what marks an issue grid here, not the pick rules.
    if (LineColumn(grid, kStock) >= 0) {
        // Issue picks bring the batch and "stock{$分隔符}remark".
        setCell(grid, row, kBatch, pick.发票号);
        // The first part is the stock and the second the remark; with no separator the whole text
        // goes to the stock cell and the remark is left alone.
        const QStringList parts = pick.备注.split(kGoodsPickSeparator);
        setNumberCell(grid, row, kStock, parts.value(0));
        if (parts.size() > 1)
            setCell(grid, row, kRemark, parts.value(1));
    } else {
        // Where the batch is part of the key it must be written, or a later pick of the same batch
        // would not find this row.
        if (rules.key == PickKey::CodeAndBatch)
            setCell(grid, row, kBatch, pick.发票号);
        if (rules.remarkFromPick)
            setCell(grid, row, kRemark, pick.备注);
    }
    autoSizeMoney(grid);
    return PickOutcome::Appended;
}

void RenumberLines(FlexGrid& grid)
{
    const int col = LineColumn(grid, kNo);
    if (col < 0)
        return;
    for (int row = 1; row < grid.Rows(); ++row)
        grid.setTextMatrix(row, col, QString::number(row));
}

bool DeleteCurrentLine(FlexGrid& grid)
{
    const int row = grid.Row();
    // Refuses the caption row and a current row beyond the last line before the user is asked
    // anything.
    if (row < 1 || row >= grid.Rows())
        return false;
    if (!MessageBoxService::ask(kDeleteLineQuestion))
        return false;
    grid.RemoveItem(row);
    RenumberLines(grid);
    return true;
}

// --- DocumentLineGrid --------------------------------------------------------------

DocumentLineGrid::DocumentLineGrid(FlexGrid* grid, Options options, QObject* parent)
    : QObject(parent), m_grid(grid), m_options(std::move(options))
{
    // The slots use m_grid unchecked, because they are connected to its signals only when it
    // exists; the public methods test for null themselves.
    if (!m_grid)
        return;
    connect(m_grid, &FlexGrid::beforeEdit, this, &DocumentLineGrid::beforeEdit);
    connect(m_grid, &FlexGrid::afterEdit, this, &DocumentLineGrid::afterEdit);
    connect(m_grid, &FlexGrid::afterDataRefresh, this, &DocumentLineGrid::afterDataRefresh);
}

// An issue takes goods from a particular batch, so its lines are keyed by code and batch and held
// to the stock; receipt lines merge by code alone.
DocumentLineGrid::Options DocumentLineGrid::ForLayout(LineLayout layout)
{
    Options o;
    o.format = LineLayoutFormat(layout);
    o.widths = LineLayoutWidths(layout);
    const bool issue = layout == LineLayout::Issue;
    o.stockLimit = issue;
    o.pick.key = issue ? PickKey::CodeAndBatch : PickKey::Code;
    // The stock column is hidden, not removed, because ApplyLineEdit still reads the limit from
    // it.
    if (issue)
        o.hideAfterRefresh = QStringList{kStock};
    return o;
}

void DocumentLineGrid::setUp()
{
    if (!m_grid)
        return;
    SetUpLineGrid(*m_grid, m_options.format, m_options.widths);
    CapGridToColumns(*m_grid, QStringLiteral("库房明细"));
}

PickOutcome DocumentLineGrid::addPicked(const GoodsPick& pick)
{
    if (!m_grid)
        return PickOutcome::Unchanged;
    const PickOutcome outcome = AddPickedLine(*m_grid, pick, m_options.pick);
    // A new line without a quantity has no amount yet: the totals stay.
    if (outcome == PickOutcome::Merged || (outcome == PickOutcome::Appended && !pick.数量.isEmpty()))
        notifyTotals();
    return outcome;
}

bool DocumentLineGrid::deleteCurrent()
{
    if (!m_grid || !DeleteCurrentLine(*m_grid))
        return false;
    notifyTotals();
    return true;
}

// Summed from the grid at each call, so there is no stored total to keep in step with edits.
LineTotals DocumentLineGrid::totals() const
{
    return m_grid ? SumLines(*m_grid) : LineTotals();
}

void DocumentLineGrid::beforeEdit(int /*row*/, int col, bool& cancel)
{
    // Only ever sets `cancel`, so a refusal already made by another handler stands.
    if (!m_editable || !LineEditAllowed(*m_grid, col))
        cancel = true;
}

void DocumentLineGrid::afterEdit(int row, int col)
{
    // Edits of dates or remarks return false and leave the totals unreported.
    if (ApplyLineEdit(*m_grid, row, col, m_options.stockLimit))
        notifyTotals();
}

void DocumentLineGrid::afterDataRefresh()
{
    // With an empty format in the options the columns are sized by their content instead of the
    // layout's widths.
    TidyRefreshedLines(*m_grid, m_options.hideAfterRefresh, m_options.format, m_options.widths);
}

void DocumentLineGrid::notifyTotals()
{
    // The callback is optional.
    if (m_options.totalsChanged)
        m_options.totalsChanged();
}
