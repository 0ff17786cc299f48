#pragma once

#include <QString>
#include <QStringList>

#include "movements/DocumentQueries.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class FlexGrid;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeWidgetItem;
class StatusBar;
class ToolBar;
class TreeBox;

// The two document lists: "单据查询" (every handler's documents of the
// warehouses the user may see, with delete and reversal) and "我的单据"
// (the user's own, also those still waiting). Each keeps the statement of
// the rows it shows; the dialog's choices and a tree item rebuild it.
class DocumentListWindow : public Window {
    Q_OBJECT

public:
    QFrame* 外形框1;
    TreeBox* 树型框1;
    ToolBar* 工具条1;
    StatusBar* 状态条1;
    QLabel* 标签21;
    QLineEdit* Edit_搜索;
    QMenu* menu() const { return m_menu; }

    FlexGrid* grid() const { return m_grid; }
    const DocumentStatement& statement() const { return m_statement; }

    // The dialog's group in state "已处理" with the dialog's conditions; a
    // choice without a group keeps the list as it is.
    void Refresh();
    void FilterDocumentTree(QTreeWidgetItem* item);
    void SearchDocumentNumber(const QString& text);
    void FormatDocumentList();
    void MarkReversedRows();
    void OpenDocumentFromList();
    void ToolbarClicked(const QString& caption);
    // The goods of the selected (or all) listed documents in a goods summary.
    void SummarizeDocumentGoods(bool all);
    // A new issue document of the type with the goods of the selected documents.
    void PrefillIssue(int docType);
    // The menu item of that caption (for the pop-up and for tests).
    QAction* menuAction(const QString& caption) const;

protected:
    DocumentListWindow(bool ownDocuments, QWidget* parent);
    void onCreated() override;
    void onWillBeDestroyed() override;

private:
    DocumentStatement conditions() const;
    void show(const DocumentStatement& statement);
    QStringList chosenNumbers(bool all) const;
    QString currentNumber() const;

    const bool m_own;
    FlexGrid* m_grid = nullptr;
    QMenu* m_menu = nullptr;
    Recordset m_records;
    DocumentStatement m_statement;
};
