#pragma once

#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextOption>

#include <functional>
#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;
class Report;
struct ReportTemplate;
struct ReportTextCache;

// One thing drawn on a page, in the device's pixels.
struct ReportPageItem {
    enum Side { LeftSide = 1, TopSide = 2, RightSide = 4, BottomSide = 8, AllSides = 15 };
    QRectF rect;
    QString text;
    QFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    // A word wider than the item breaks where it must instead of running
    // out of it.
    bool breakWords = false;
    QColor fore = Qt::black;
    QColor back;  // invalid: not filled
    int sides = 0;
    // Its text did not fit its box and ends in the mark of the cut.
    bool cut = false;
};

// Called now and then while long work goes on; false cancels it.
using ReportProgress = std::function<bool(int done, int total)>;

// The pages of a report that has run, laid out for one paint device: its
// resolution decides the pixel sizes and its fonts the text measures.
class ReportLayout {
public:
    static ReportLayout build(const Report& report, const QPaintDevice* device, const ReportProgress& progress = {});

    bool cancelled() const { return m_cancelled; }
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    QSizeF pageSize() const { return m_pageSize; }
    const std::vector<ReportPageItem>& items(int page) const { return m_pages.at(page); }
    // The texts of a page from top to bottom and left to right.
    QStringList pageTexts(int page) const;
    void paintPage(QPainter& painter, int page) const;
    // Where an item's text is drawn on a device: inside its cell's padding.
    static QRectF textRect(const ReportPageItem& item, const QPaintDevice* device);
    // How an item's text is laid out in that rectangle, as QPainter::drawText takes it.
    static QTextOption textOption(const ReportPageItem& item);

private:
    friend class ReportLayouter;
    std::vector<std::vector<ReportPageItem>> m_pages;
    QSizeF m_pageSize;
    bool m_cancelled = false;
    // Texts already laid out for the painter's device, kept from page to page.
    mutable std::shared_ptr<ReportTextCache> m_texts;
};

// The paper of a report for printers and PDF writers: its size and
// orientation, no margins (the layout keeps the report's own margins).
QPageLayout ReportPageLayout(const ReportTemplate& design);

// The Qt colour of a Windows colour value (0x00BBGGRR, or a system colour
// 0x800000nn); invalid for -1, which means no colour.
QColor ReportColor(int windowsColor);

// The least font size a report's text is made smaller to: below it a print
// is not read.
constexpr double ReportReadablePoints = 6.0;

// A code, amount or date: printable ASCII without spaces, with a digit. A
// list keeps such a text on one line, never broken inside itself.
bool ReportWholeText(const QString& text);
// The longest run of such a text inside a longer one ("1,234.50" of
// "共1,234.50元"); empty when there is none.
QString ReportLongestWholeRun(const QString& text);

// Makes the Chinese font names of report templates resolve to an installed
// CJK font whose PDF text stays searchable. Safe to call more than once.
void InstallReportFonts();
