#pragma once

#include <QString>
#include <QVariantList>

#include "core/GradientButton.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class Canvas;
class FlexGrid;
class PictureButton;
class QComboBox;
class QDateEdit;
class QLabel;

// What one report window shows: its texts and the parts of its statement.
struct ReportDefinition {
    QString title;
    QString heading;       // 标签5
    QString documentName;  // title of the printed or exported list
    bool warehouseChoice = false;
    int startBoxX = 335;
    QString select;           // columns and tables
    QString condition;        // the line or document-type condition
    QString warehouseColumn;  // compared with the chosen warehouse
    QString tail;             // GROUP BY or ORDER BY
};

const ReportDefinition& InboundDetailReport();
const ReportDefinition& OutboundDetailReport();
const ReportDefinition& InboundSummaryReport();
const ReportDefinition& OutboundSummaryReport();
const ReportDefinition& SupplyDetailReport();
const ReportDefinition& SalesDetailReport();

// A statement with its values, run somewhere else than where it is built.
struct ReportStatement {
    QString sql;
    QVariantList params;
};

// The report's statement for a range of document dates ("yyyy-MM-dd"), the
// viewing user and a warehouse code (empty: every warehouse the user may
// view). Only effective documents count, and only lines in warehouses the
// user may view, whichever warehouse is chosen.
ReportStatement BuildReportQuery(const ReportDefinition& report, const QString& startDate, const QString& endDate,
                             const QString& userCode, const QString& warehouse = {});

// The window of the six report modules: date range, warehouse (where the
// report has one), the list, export and print of the last query.
class ReportWindow : public Window {
    Q_OBJECT
public:
    explicit ReportWindow(const ReportDefinition& report, QWidget* parent = nullptr);
    ~ReportWindow() override;

    void RunReportQuery();
    void ExportReport();
    void PrintReport();

    QLabel* 标签5 = nullptr;
    QComboBox* CB_仓库 = nullptr;
    QDateEdit* Time_开始 = nullptr;
    QDateEdit* Time_结束 = nullptr;
    PictureButton* Button_查询 = nullptr;
    PictureButton* Button_导出 = nullptr;
    PictureButton* Button_打印 = nullptr;
    Canvas* 画板 = nullptr;
    QLabel* 标签1 = nullptr;
    FlexGrid* grid = nullptr;

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;

private:
    void FormatReportColumns();
    QString periodText() const;

    const ReportDefinition& m_report;
    GradientButton m_painter;
    Recordset m_records;
    QString m_start;  // "yyyy-MM-dd 00:00:00" of the last query
    QString m_end;    // "yyyy-MM-dd 23:59:59" of the last query
};
