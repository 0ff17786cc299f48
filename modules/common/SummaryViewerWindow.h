#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

#include "core/GradientButton.h"
#include "core/ReportHosts.h"
#include "platform/ui/Window.h"

class Canvas;
class PictureButton;
class QDateEdit;
class QLabel;
class Report;

// What one summary viewer shows: its texts, template and statement.
struct SummaryDefinition {
    QString title;
    QString heading;
    QString templateFile;
    QString statement;  // two "?" for the first and the last day
};

const SummaryDefinition& SupplySummary();
const SummaryDefinition& SalesSummary();

// The statement's values for a range of document dates ("yyyy-MM-dd").
QVariantList SummaryRange(const QString& startDate, const QString& endDate);

// Widens or narrows the columns after the first to the viewer's width (in
// pixels): the rest of the width is shared by them, less room for the
// scroll bar when there are more than 13 records; the paper width follows,
// never above 21 and never down to nothing.
void FitSummaryColumns(Report& report, int viewerWidth);

// The window of the two summary modules: a date range and the summary of
// purchases or sales per partner and type in the report viewer.
class SummaryViewerWindow : public Window {
    Q_OBJECT
public:
    explicit SummaryViewerWindow(const SummaryDefinition& summary, QWidget* parent = nullptr);
    ~SummaryViewerWindow() override;

    void RefreshSummary();
    void ExportSummary();
    void PrintSummary();

    QLabel* 标签5 = nullptr;
    QDateEdit* Time_开始 = nullptr;
    QDateEdit* Time_结束 = nullptr;
    PictureButton* Button_全选 = nullptr;
    PictureButton* Button_导出 = nullptr;
    PictureButton* Button_打印 = nullptr;
    Canvas* 画板 = nullptr;
    QLabel* 标签1 = nullptr;
    Report* report() const { return m_report.get(); }

protected:
    void onCreated() override;

private:
    void setQuery();

    const SummaryDefinition& m_summary;
    GradientButton m_painter;
    ReportViewerHost m_host;
    std::unique_ptr<Report> m_report;
};
