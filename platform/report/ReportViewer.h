#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "platform/report/Report.h"

class QLabel;
class QTableView;
class QTimer;
class ReportViewerModel;
class ReportViewerProxy;

// Shows the records of a report inside a window, as a list with the
// report's visible columns: the query windows put one where their list goes.
// The viewer does not own the report.
class ReportViewer : public QWidget {
    Q_OBJECT
public:
    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    void setReport(Report* report);
    Report* report() const { return m_report; }

    // Runs the report and shows its records; refresh() does the same again
    // (after the program changed the query). A failing query leaves the list
    // empty and shows the database's message in the viewer.
    //
    // A large result shows as soon as its first records are read; the rest
    // are read while the user looks at them (and at once when the list is
    // sorted or scrolled to its end). isComplete() tells when all are there.
    void start();
    void refresh() { start(); }
    QString errorText() const { return m_error; }
    bool isComplete() const;

    // Widths of the visible columns to their titles and texts.
    void resizeColumnToFitText();

    // The record under the current row (after any sorting), -1 for none, and
    // a field of it.
    int currentRecord() const;
    QVariant currentRecordField(const QString& field) const;
    void setCurrentRecord(int record);

    // The user's choice of visible columns; postColumnLayout() writes the
    // columns as shown (visibility, order, widths) back into the report.
    bool showColumnVisibleDialog();
    void setColumnVisible(int designColumn, bool visible);
    bool isColumnVisible(int designColumn) const;
    void postColumnLayout();

    // Look of the list; colours are Windows colour values.
    void setGridTitle3D(bool on);
    void setShowHeader(bool on);
    void setBorderStyle(int style);  // 3: no border
    void setGridCenterView(bool on);
    void setBackgroundColor(int color);
    void setSelectionBackColor(int color);
    void setSelectionForeColor(int color);
    void setResortable(bool on);
    void setColumnMove(bool on);

    QTableView* view() const { return m_view; }
    // Visible design columns in the order the list shows them.
    QList<int> shownColumns() const;

signals:
    // A double click on a content cell: the record and the design column.
    void contentCellDblClick(int record, int designColumn);

private:
    void applyColumns();
    void updatePalette();
    void feed();
    void showError(const QString& error);

    QPointer<Report> m_report;
    ReportViewerModel* m_model = nullptr;
    ReportViewerProxy* m_proxy = nullptr;
    QTimer* m_feed = nullptr;
    QElapsedTimer m_told;  // since the list last heard of records read on
    QTableView* m_view = nullptr;
    QLabel* m_header = nullptr;
    QLabel* m_message = nullptr;
    QString m_error;
    bool m_centerView = false;
    int m_backgroundColor = -1;
    int m_selectionBack = -1;
    int m_selectionFore = -1;
};
