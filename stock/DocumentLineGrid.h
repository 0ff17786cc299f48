#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "platform/grid/FlexGrid.h"
#include "platform/text/Decimal4.h"

class QLineEdit;
class StatusBar;
struct GoodsPick;

// The line grid of the stock documents: the entry windows' two layouts, the
// editing rules, the stock limit of issue lines, picked goods turned into
// lines, deleting with renumbering and the totals. Every rule finds its
// columns by caption, so grids without 行号 or 库存数量 (review, transfer,
// assembly) use the same rules.

inline const QString kReceiptLineFormat = QStringLiteral("行号|编号|名称|规格|单位|数量|单价|金额|摘要");
inline const QString kIssueLineFormat =
    QStringLiteral("行号|编号|名称|规格|单位|数量|单价|金额|发票号|摘要|库存数量");
inline const QString kStockShortWarning = QStringLiteral("现有库存不足,系统将自动设置成现有数量!");
inline const QString kDeleteLineQuestion = QStringLiteral("是否要删除选中的项目");

enum class LineLayout { Receipt, Issue };

// Format text and column widths in pixels (0 = hidden) of a layout.
QString LineLayoutFormat(LineLayout layout);
std::vector<int> LineLayoutWidths(LineLayout layout);

// Editable by keyboard and mouse, last column extended, emptied, the captions
// and widths (pixels × 15; width 0 hides the column), 单价 and 金额 with two
// decimals.
void SetUpLineGrid(FlexGrid& grid, const QString& format, const std::vector<int>& widthsInPixels);
void SetUpLineGrid(FlexGrid& grid, LineLayout layout);

// The column whose caption in row 0 is `caption`; -1 when none is.
int LineColumn(const FlexGrid& grid, const QString& caption);
// A cell read as a number (ReadTypedNumber): empty or no number counts 0.
Decimal4 LineNumber(const FlexGrid& grid, int row, int col);
// Whether an edit may start in the column: only 单价, 数量, 入帐日期, 过保日期, 摘要.
bool LineEditAllowed(const FlexGrid& grid, int col);

// After an edit of 数量 or 单价 of `row`: with `stockLimit`, a 数量 above the
// row's 库存数量 shows the warning and takes the 库存数量 text (an empty stock
// counts 0); then 金额 = 单价 × 数量, or empty while either cell holds text
// that is no storable number (that cell shows red). False when the column is
// neither.
bool ApplyLineEdit(FlexGrid& grid, int row, int col, bool stockLimit);

// After a recordset filled the grid: the captions in `hide` are hidden,
// "$" and "Currency" leave every column format. Columns whose caption is
// where the layout has it get the layout's width again (编号 stays hidden);
// without a layout every column is sized to its rows. No code, quantity or
// amount is left cut short.
void TidyRefreshedLines(FlexGrid& grid, const QStringList& hide, const QString& format = {},
                        const std::vector<int>& widthsInPixels = {});

struct LineTotals {
    Decimal4 quantity;
    Decimal4 amount;
};
// 数量 and 金额 over every data row.
LineTotals SumLines(const FlexGrid& grid);
// The pane texts "数量：…" and "金额：…" (amount rounded to two decimals).
QString QuantityPaneText(const Decimal4& quantity);
QString AmountPaneText(const Decimal4& amount);
// Panes 1 and 2 of the status bar and 记账 = amount − cash (empty while the
// cash is no number: the save refuses it).
void ShowLineTotals(const LineTotals& totals, StatusBar* bar, const QLineEdit* cash, QLineEdit* onAccount);

// 记账 when the cash text changes: a negative cash, or any cash against a
// zero amount, is set back to "0" (false: the box already shows "0" and
// 记账 stays as it is); otherwise 记账 = amount − cash, empty while the cash
// is no number.
bool RecomputeOnAccount(const Decimal4& amount, QLineEdit* cash, QLineEdit* onAccount);

// How a picked goods item meets the lines already there.
enum class PickKey {
    Code,          // the same 编号 is the same line (receipts)
    CodeAndBatch,  // the same 编号 and 发票号 (issues)
};
enum class PickDuplicate {
    AddQuantity,  // a picked 数量 is added and 金额 = picked 单价 × new 数量
    Ignore,       // the line stays as it is
};
struct PickRules {
    PickKey key = PickKey::Code;
    PickDuplicate duplicate = PickDuplicate::AddQuantity;
    // 摘要 of a new line: the picked 备注 (receipts), nothing (production
    // receipts); issue grids split "{$分隔符}" into 库存数量 and 摘要 anyway.
    bool remarkFromPick = true;
};
enum class PickOutcome { Unchanged, Merged, Appended };
// Adds or merges one picked goods item; 单价 and 金额 are sized afterwards.
// A picked 数量 is taken as it comes (the stock limit is for typed edits).
PickOutcome AddPickedLine(FlexGrid& grid, const GoodsPick& pick, const PickRules& rules);

// Row numbers 1, 2, … into 行号 (when the grid has one).
void RenumberLines(FlexGrid& grid);
// Asks before removing the current data row, then renumbers; false when
// nothing was removed (no current data row, or not "yes").
bool DeleteCurrentLine(FlexGrid& grid);

// A line grid wired to its rules: before-edit refusal, after-edit limit and
// amount, the tidy-up after a data refresh, picks and deletes; every change
// of quantities or amounts calls `totalsChanged`.
class DocumentLineGrid : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString format = kReceiptLineFormat;
        std::vector<int> widths;  // pixels; empty: no widths set
        bool stockLimit = false;
        PickRules pick;
        QStringList hideAfterRefresh;
        std::function<void()> totalsChanged;
    };

    DocumentLineGrid(FlexGrid* grid, Options options, QObject* parent = nullptr);
    static Options ForLayout(LineLayout layout);

    FlexGrid* grid() const { return m_grid; }
    const Options& options() const { return m_options; }

    void setUp();
    PickOutcome addPicked(const GoodsPick& pick);
    bool deleteCurrent();
    LineTotals totals() const;
    // Can edits start (the review windows lock their grid)?
    void setEditable(bool editable) { m_editable = editable; }
    bool editable() const { return m_editable; }

private:
    void beforeEdit(int row, int col, bool& cancel);
    void afterEdit(int row, int col);
    void afterDataRefresh();
    void notifyTotals();

    QPointer<FlexGrid> m_grid;
    Options m_options;
    bool m_editable = true;
};
