#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class Connection;
class Dialect;

// A statement with its values. Lists keep the one they show and hand it on
// (goods summary, issue prefill) as it is, never as text to splice again.
struct DocumentStatement {
    QString sql;
    QVariantList params;
    bool isEmpty() const { return sql.isEmpty(); }
};

// The document groups of the query dialog (item data of CB_单据类型) and
// the pickups, which only the lists' trees offer.
constexpr int DOC_GROUP_RECEIPTS = 1;
constexpr int DOC_GROUP_ISSUES = 2;
constexpr int DOC_GROUP_ASSEMBLY = 3;
constexpr int DOC_GROUP_TRANSFERS = 5;
constexpr int DOC_GROUP_STOCKTAKING = 6;
constexpr int DOC_GROUP_PICKUPS = 13;
constexpr int DOC_GROUP_DAMAGE = 14;

// Which states a list shows: handled documents are the effective and the
// reversed ones.
enum class DocumentListState { Handled, Rejected, Pending };

// The dialog's choices for one list window.
struct DocumentQueryConditions {
    QString start;                    // "yyyy-MM-dd"; empty: no period
    QString end;                      // "yyyy-MM-dd HH:mm:ss"; only its date counts
    QString warehouse = QStringLiteral("-1");  // a warehouse code, "-1" for all
    int group = 0;
};
extern DocumentQueryConditions gDocumentQueryConditions;  // DocumentQueryWindow
extern DocumentQueryConditions gMyDocumentsConditions;    // MyDocumentsWindow

// The group's list statement in a state, ending in its WHERE clause so that
// conditions beginning with " and " can follow; empty for an unknown group.
DocumentStatement DocumentGroupStatement(int group, DocumentListState state = DocumentListState::Handled);
// The statement followed by the conditions.
DocumentStatement operator+(const DocumentStatement& statement, const DocumentStatement& conditions);

// Conditions of the query window: the period, the chosen warehouse (or
// every warehouse the user may see) and, without the right to see every
// handler's documents, only the user's own.
DocumentStatement BuildDocumentQueryConditions(const DocumentQueryConditions& conditions, const QString& userCode,
                                               bool seesEveryHandler);
DocumentStatement BuildDocumentQuerySql(const DocumentQueryConditions& conditions, const QString& userCode,
                                        bool seesEveryHandler);
// Conditions of the user's own list: the period, the warehouse when one was
// chosen, and always the user as handler.
DocumentStatement BuildMyDocumentsConditions(const DocumentQueryConditions& conditions, const QString& userCode);
DocumentStatement BuildMyDocumentsSql(const DocumentQueryConditions& conditions, const QString& userCode);

// Searches shorter than this many GBK bytes do nothing.
constexpr int kDocumentSearchMinBytes = 3;
constexpr int kDocumentSearchRows = 999;
// Number search of the query window: every period, states above 0, the
// user's warehouses. nullopt while the text is too short.
std::optional<DocumentStatement> DocumentNumberSearch(const Dialect& dialect, const QString& text,
                                                      const QString& userCode);
// Number search of the user's own documents, any state.
std::optional<DocumentStatement> MyDocumentNumberSearch(const Dialect& dialect, const QString& text,
                                                        const QString& userCode);

// Statements over the lines of chosen documents. Up to a few hundred numbers
// are bound one by one; more go into a temporary table of the connection
// that the statement joins, as no backend takes thousands of values. nullopt
// when that table cannot be filled (the connection says why); an empty
// statement for no numbers.
//
// The goods of the documents as lines of a new issue: one row per goods
// item, batch, remark and batch stock, quantities summed without sign, the
// price weighted by quantity; only the sending side of transfers. The stock
// is the company's, the one the issue will be posted from.
std::optional<DocumentStatement> AggregateDocumentLines(Connection& connection, const QStringList& numbers,
                                                        const QString& company);
// The goods of the documents per goods item, category and document type.
std::optional<DocumentStatement> SummarizeDocumentGoods(Connection& connection, const QStringList& numbers);

// The filters of the document summary; a group counts when ticked.
struct DocumentSummaryFilter {
    bool byDate = false;
    QDate start;
    QDate end;
    bool byDepartment = false;
    QString departments;  // the picker's tag: quoted codes joined by ","
    bool byCategory = false;
    QString categories;
    bool byHandler = false;
    QString handler;  // employee code
    bool byPartner = false;
    QString partner;
    bool byType = false;
    int type = -1;  // -1: no entry chosen
    bool byWarehouse = false;
    QString warehouse = QStringLiteral("-1");
};
// The summary of effective document lines per goods item under the filters.
DocumentStatement DocumentSummaryStatement(const DocumentSummaryFilter& filter, const QString& userCode);
// The empty list the summary window opens with, for its column titles.
DocumentStatement EmptyDocumentSummaryStatement();
// What the filters were, for the print's subtitle.
QString DescribeDocumentSummaryFilter(const DocumentSummaryFilter& filter, const QString& departmentNames,
                                      const QString& categoryNames, const QString& handlerName,
                                      const QString& partnerName, const QString& typeName,
                                      const QString& warehouseName);

// Effective purchases (sales = false: types 7, 10) or sales (8, 9) of a
// partner dated from `from` to `to` ("yyyy-MM-dd", "yyyy-MM-dd 23:59:59").
DocumentStatement PartnerTransactionsStatement(const QString& partner, bool sales, const QString& from,
                                               const QString& to);

// The codes of a picker's tag ("'01','02'"), without quotes and blanks.
QStringList TagCodes(const QString& tag);
