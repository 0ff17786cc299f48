/*
 * Looks for texts in a laid out report that a reader would miss or misread, and returns one
 * message per finding, so an empty list means nothing was found. LayOutAsThePdfExport builds the
 * layout on an in-memory PDF writer and then passes that same writer to the two checks that
 * measure text, because font metrics depend on the device. The third check compares box edges with
 * the side margins and needs just the resolution. A paint device takes one painter at a time, so
 * the two measuring checks have to run one after the other.
 */
#include "platform/testing/ReportCuts.h"

#include <QBuffer>
#include <QPaintDevice>
#include <QPdfWriter>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <vector>

#include "platform/report/Report.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportTemplate.h"

QStringList CutReportTexts(const ReportLayout& layout, QPaintDevice* device)
{
    QPainter painter(device);
    // Rounding of glyph advances, not a visible cut.
    const double slack = device->logicalDpiX() / 300.0;
    QStringList cuts;
    for (int page = 0; page < layout.pageCount(); ++page) {
        for (const ReportPageItem& item : layout.items(page)) {
            if (item.text.isEmpty())
                continue;
            painter.setFont(item.font);
            const QRectF room = ReportLayout::textRect(item, device);
            // The text is laid out within the room's width, and the result may come out larger
            // than the room. That excess is what gets cut.
            const QRectF needed = painter.boundingRect(room, item.text, ReportLayout::textOption(item));
            if (needed.width() <= room.width() + slack && needed.height() <= room.height() + slack)
                continue;
            cuts << QStringLiteral("page %1: \"%2\" (%3 pt) needs %4×%5 px, has %6×%7")
                        .arg(page + 1)
                        .arg(item.text.left(40))
                        .arg(item.font.pointSizeF(), 0, 'f', 1)
                        .arg(needed.width(), 0, 'f', 1)
                        .arg(needed.height(), 0, 'f', 1)
                        .arg(room.width(), 0, 'f', 1)
                        .arg(room.height(), 0, 'f', 1);
        }
    }
    return cuts;
}

namespace {

// Printable ASCII without the space, 0x21 to 0x7e. Spaces, line separators and Chinese characters
// end a run, so a line break next to one of them is not taken for a broken code.
bool wholeChar(QChar c)
{
    return c.unicode() > 0x20 && c.unicode() <= 0x7e;
}

// Where a line of the text starts inside a code or amount: the line before
// ends in one of its characters and this one goes on with it.
QString brokenPiece(const ReportPageItem& item, QPaintDevice* device)
{
    if (!item.wrap)
        return {};
    QString text = item.text;
    // QTextLayout starts a new line at a line separator, not at '\n'. The swap is one character
    // for one, so positions in the text stay the same.
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, item.font, device);
    // As QPainter::drawText wraps: at word boundaries, and inside a word
    // too wide for its line.
    QTextOption option = ReportLayout::textOption(item);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const double width = ReportLayout::textRect(item, device).width();
    layout.beginLayout();
    QString broken;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Keeps a cell narrower than one pixel from giving the line a zero or negative width.
        line.setLineWidth(std::max(1.0, width));
        const int start = line.textStart();
        // The first line starts at 0 and has no character before it; testing that first keeps
        // start - 1 in range.
        if (start <= 0 || !wholeChar(text.at(start)) || !wholeChar(text.at(start - 1)))
            continue;
        // Widens from the break to both ends of the run. If "AB-1234" breaks before the "1", start
        // is 3, from becomes 0 and to becomes 7, and the piece reads "AB- / 1234".
        qsizetype from = start;
        while (from > 0 && wholeChar(text.at(from - 1)))
            --from;
        qsizetype to = start;
        while (to < text.size() && wholeChar(text.at(to)))
            ++to;
        const QString run = text.mid(from, to - from);
        // A run that need not stay whole may break, and the search goes on with the next line. The
        // first broken run ends it, so an item yields one such message at most.
        if (ReportWholeText(run)) {
            broken = run.left(start - from) + QStringLiteral(" / ") + run.mid(start - from);
            break;
        }
    }
    layout.endLayout();
    return broken;
}

} // namespace

QStringList UnreadableReportTexts(const ReportLayout& layout, QPaintDevice* device)
{
    QPainter painter(device);
    // 2 px at 600 dpi. The ink rectangles below shrink by this much on each side, so texts that
    // merely touch are not reported as overlapping.
    const double slack = device->logicalDpiX() / 300.0;
    QStringList found;
    for (int page = 0; page < layout.pageCount(); ++page) {
        struct Drawn {
            QRectF rect;
            const ReportPageItem* item;
        };
        std::vector<Drawn> drawn;
        for (const ReportPageItem& item : layout.items(page)) {
            // Blank text leaves no ink, so it can neither be too small nor cover another text.
            if (item.text.trimmed().isEmpty())
                continue;
            const QString where = QStringLiteral("page %1: \"%2\"").arg(page + 1).arg(item.text.left(40));
            // The tolerance is half of the last digit the message shows.
            if (item.font.pointSizeF() < ReportReadablePoints - 0.05)
                found << where + QStringLiteral(" in %1 pt").arg(item.font.pointSizeF(), 0, 'f', 1);
            const QString broken = brokenPiece(item, device);
            if (!broken.isEmpty())
                found << where + QStringLiteral(" breaks %1").arg(broken.left(60));
            painter.setFont(item.font);
            const QRectF room = ReportLayout::textRect(item, device);
            // What is drawn of it: the text's lines, inside its clip.
            const QRectF ink = painter.boundingRect(room, item.text, ReportLayout::textOption(item)).intersected(room);
            drawn.push_back({ink.adjusted(slack, slack, -slack, -slack), &item});
        }
        // Sorted by top edge, the inner loop can stop at the first text that starts at or below
        // the bottom of the current one. With tops 10, 20 and 50 and a first bottom of 30, the
        // first text is compared with the second but not the third.
        std::sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) { return a.rect.top() < b.rect.top(); });
        for (size_t i = 0; i < drawn.size(); ++i) {
            for (size_t j = i + 1; j < drawn.size() && drawn[j].rect.top() < drawn[i].rect.bottom(); ++j) {
                if (drawn[i].rect.intersects(drawn[j].rect))
                    found << QStringLiteral("page %1: \"%2\" is drawn over \"%3\"")
                                 .arg(page + 1)
                                 .arg(drawn[i].item->text.left(40), drawn[j].item->text.left(40));
            }
        }
    }
    return found;
}

QStringList ReportTextsOffThePage(const ReportLayout& layout, const ReportTemplate& design, double dpi)
{
    // Pixels per centimetre: 600 / 2.54 is about 236.2, so a left margin of 2 cm ends near 472.4
    // px. The dpi must be that of the layout, whose rectangles are in the same pixels.
    const double cm = dpi / 2.54;
    const double left = design.page.marginLeft * cm;
    const double right = layout.pageSize().width() - design.page.marginRight * cm;
    // Rounding of the centimetres, not a box off the page.
    const double slack = dpi / 300.0;
    QStringList off;
    for (int page = 0; page < layout.pageCount(); ++page) {
        for (const ReportPageItem& item : layout.items(page)) {
            // Boxes without text are checked too. Top and bottom edges play no part here.
            if (item.rect.left() >= left - slack && item.rect.right() <= right + slack)
                continue;
            off << QStringLiteral("page %1: \"%2\" from %3 to %4 px, the page's width from %5 to %6")
                       .arg(page + 1)
                       .arg(item.text.left(40))
                       .arg(item.rect.left(), 0, 'f', 1)
                       .arg(item.rect.right(), 0, 'f', 1)
                       .arg(left, 0, 'f', 1)
                       .arg(right, 0, 'f', 1);
        }
    }
    return off;
}

PdfLaidOutReport LayOutAsThePdfExport(const Report& report)
{
    constexpr int kDpi = 600;
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    // Resolution and page must be set before the layout is built, since the build measures on this
    // writer.
    writer.setResolution(kDpi);
    writer.setPageLayout(ReportPageLayout(report.design()));
    PdfLaidOutReport out{ReportLayout::build(report, &writer), {}, {}, {}};
    out.cuts = CutReportTexts(out.layout, &writer);
    out.unreadable = UnreadableReportTexts(out.layout, &writer);
    out.offThePage = ReportTextsOffThePage(out.layout, report.design(), kDpi);
    return out;
}
