#include "platform/report/ReportLayout.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/db/Connection.h"
#include "platform/grid/WinColor.h"
#include "platform/report/Report.h"
#include "platform/report/ReportColumnPlan.h"
#include "platform/text/Numbers.h"

namespace {

// Page numbers are known only when every page is laid out; texts carry
// these marks until then.
const QChar kPageMark(0xE000);
const QChar kPagesMark(0xE001);

constexpr double kCellPaddingCm = 0.08;
// Texts are not made smaller than this to fit: below it a print is no
// longer read.
constexpr double kMinimumFitPoints = ReportReadablePoints;

QString replacePageMarks(QString text, int page, int pages)
{
    text.replace(kPageMark, QString::number(page));
    text.replace(kPagesMark, QString::number(pages));
    return text;
}

// The advance of each character of a font, taken once. The sum of a text's
// advances is what it takes on a line but for the few pairs of glyphs that
// are drawn closer together, so a text that fits by that sum fits without
// being shaped, and the widest of many texts is found by shaping only those
// whose sum could pass it.
class CharAdvances {
public:
    CharAdvances(const QFont& font, const QPaintDevice* device)
        : m_font(font), m_metrics(font, device), m_advances(0x10000, -1.0f)
    {
    }

    const QFont& font() const { return m_font; }
    const QFontMetricsF& metrics() const { return m_metrics; }

    double estimate(const QString& text)
    {
        double sum = 0;
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < n) {
                sum += m_metrics.horizontalAdvance(text.mid(i, 2));
                ++i;
                continue;
            }
            float& a = m_advances[c.unicode()];
            if (a < 0)
                a = static_cast<float>(m_metrics.horizontalAdvance(c));
            sum += a;
        }
        return sum;
    }

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    std::vector<float> m_advances;
};

// The widest of a column's texts on one line, measured as drawn: the texts
// are taken in order of their advances' sums, widest first, and shaped only
// until no sum left can pass the widest shaped. The result depends on the
// texts alone, never on their order.
class WidestText {
public:
    explicit WidestText(CharAdvances& advances) : m_advances(advances) {}

    void add(const QString& text)
    {
        if (!text.isEmpty())
            m_texts.push_back({m_advances.estimate(text), text});
    }

    double width()
    {
        // The rounding of the summed advances.
        constexpr double kSlack = 0.01;
        const auto narrower = [](const Entry& a, const Entry& b) {
            return a.estimate != b.estimate ? a.estimate < b.estimate : a.text > b.text;
        };
        std::make_heap(m_texts.begin(), m_texts.end(), narrower);
        double widest = 0;
        for (auto end = m_texts.end(); end != m_texts.begin(); --end) {
            if (m_texts.front().estimate <= widest + kSlack)
                break;
            widest = std::max(widest, m_advances.metrics().horizontalAdvance(m_texts.front().text));
            std::pop_heap(m_texts.begin(), end, narrower);
        }
        return widest;
    }

private:
    struct Entry {
        double estimate;
        QString text;
    };
    CharAdvances& m_advances;
    std::vector<Entry> m_texts;
};

} // namespace

// A list repeats its units, prices and amounts on every page, and drawing
// a text into a rectangle lays it out afresh each time. A one-line text
// that comes back is laid out once for its font and drawn from that layout
// where QPainter::drawText(rect, flags, text) would draw it.
struct ReportTextCache {
    struct Line {
        std::shared_ptr<QTextLayout> layout;  // null: seen once, or not a plain line
        bool tried = false;
        double height = 0;
        double width = 0;
        double advance = 0;
    };
    struct Texts {
        QFont font;
        QHash<QString, Line> lines;
    };
    const QPaintDevice* device = nullptr;
    int dpiX = 0;
    int dpiY = 0;
    std::vector<Texts> fonts;

    void useDevice(const QPaintDevice* d)
    {
        const int x = d ? d->logicalDpiX() : 0;
        const int y = d ? d->logicalDpiY() : 0;
        if (d == device && x == dpiX && y == dpiY)
            return;
        device = d;
        dpiX = x;
        dpiY = y;
        fonts.clear();
    }

    Texts& forFont(const QFont& font)
    {
        for (Texts& t : fonts) {
            if (t.font == font)
                return t;
        }
        constexpr size_t kFonts = 16;
        if (fonts.size() >= kFonts)
            fonts.clear();
        fonts.push_back({font, {}});
        return fonts.back();
    }
};

namespace {

constexpr int kPlainAlignment = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBottom |
                                Qt::AlignVCenter;

// A text QPainter lays out as it stands, on one line: no line breaks, tabs
// or control characters for it to rewrite, no spaces at either end.
bool plainLine(const QString& text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

// Lays a text out as QPainter::drawText does for a single line that does
// not wrap; false when the text does not come out as one plain line.
bool layOutLine(QPainter& painter, const QString& text, ReportTextCache::Line& line)
{
    const QFont& font = painter.font();
    if (!plainLine(text) || font.underline() || font.overline() || font.strikeOut())
        return false;
    auto layout = std::make_shared<QTextLayout>(text, font, painter.device());
    QTextOption option;
    option.setTextDirection(painter.layoutDirection());
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine first = layout->createLine();
    if (first.isValid()) {
        first.setLineWidth(0x01000000);
        first.setPosition(QPointF(0, 0));
    }
    const bool single = first.isValid() && !layout->createLine().isValid();
    layout->endLayout();
    if (!single)
        return false;
    line.height = first.ascent() + first.descent();
    line.width = first.naturalTextWidth();
    line.advance = first.horizontalAdvance();
    line.layout = std::move(layout);
    return true;
}

// Draws a text as painter.drawText(rect, flags, text) does when it was seen
// before in this font; false leaves the drawing to the caller.
bool drawRepeatedText(QPainter& painter, ReportTextCache::Texts& texts, const QRectF& r, int flags,
                      const QString& text)
{
    constexpr qsizetype kRemembered = 8192;
    if ((flags & ~kPlainAlignment) || painter.layoutDirection() == Qt::RightToLeft ||
        painter.pen().style() == Qt::NoPen)
        return false;
    const auto found = texts.lines.find(text);
    if (found == texts.lines.end()) {
        // Texts met once are not laid out for keeping: most of a list's
        // names and numbers never come back.
        if (texts.lines.size() < kRemembered)
            texts.lines.insert(text, {});
        return false;
    }
    ReportTextCache::Line& line = *found;
    if (!line.layout) {
        if (line.tried)
            return false;
        line.tried = true;
        if (!layOutLine(painter, text, line))
            return false;
    }
    double yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - line.height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - line.height) / 2;
    double xoff = 0;
    if (flags & Qt::AlignRight)
        xoff = r.width() - line.width;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - line.width) / 2;
    const bool clip = !r.contains(QRectF(r.x() + xoff, r.y() + yoff, line.width, line.height));
    if (clip) {
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
    }
    xoff = 0;
    if (flags & Qt::AlignRight)
        xoff = r.width() - line.advance;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - line.advance) / 2;
    line.layout->lineAt(0).draw(&painter, QPointF(r.x() + xoff, r.y() + yoff));
    if (clip)
        painter.restore();
    return true;
}

} // namespace

bool ReportWholeText(const QString& text)
{
    return IsCodeOrNumberText(text);
}

QString ReportLongestWholeRun(const QString& text)
{
    qsizetype bestStart = 0;
    qsizetype bestLength = 0;
    qsizetype start = 0;
    bool digit = false;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const char16_t u = i < text.size() ? text.at(i).unicode() : 0;
        if (u > 0x20 && u <= 0x7e) {
            digit = digit || (u >= u'0' && u <= u'9');
            continue;
        }
        if (digit && i - start > bestLength) {
            bestStart = start;
            bestLength = i - start;
        }
        start = i + 1;
        digit = false;
    }
    return text.mid(bestStart, bestLength);
}

void InstallReportFonts()
{
    static const bool installed = [] {
        // Debian's WenQuanYi Micro Hei maps each glyph to one character, so
        // text copied or searched in a PDF is what was printed; Noto CJK
        // stands behind it.
        const QStringList cjk = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                 QStringLiteral("Noto Serif CJK SC")};
        const QStringList names = {
            QStringLiteral("宋体"), QStringLiteral("新宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"),
            QStringLiteral("仿宋"), QStringLiteral("隶书"), QStringLiteral("幼圆"), QStringLiteral("微软雅黑"),
            QStringLiteral("华文隶书"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("SimHei"),
            QStringLiteral("KaiTi"), QStringLiteral("FangSong"), QStringLiteral("Microsoft YaHei")};
        const QStringList available = QFontDatabase::families();
        for (const QString& name : names) {
            if (!available.contains(name))
                QFont::insertSubstitutions(name, cjk);
        }
        return true;
    }();
    (void)installed;
}

QColor ReportColor(int windowsColor)
{
    if (windowsColor == -1)
        return {};
    return WinColorToQColor(static_cast<quint32>(windowsColor));
}

QPageLayout ReportPageLayout(const ReportTemplate& design)
{
    const ReportPage& p = design.page;
    const QPageSize size(QSizeF(std::min(p.width, p.height) * 10.0, std::max(p.width, p.height) * 10.0),
                         QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, p.landscape || p.width > p.height ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

// Walks the report once, band by band and record by record, and cuts pages.
class ReportLayouter {
public:
    ReportLayouter(const Report& report, const QPaintDevice* device, const ReportProgress& progress)
        : m_report(report), m_design(report.design()), m_records(report.records()), m_device(device),
          m_progress(progress)
    {
        m_dpiX = device->logicalDpiX();
        m_dpiY = device->logicalDpiY();
        const ReportPage& p = m_design.page;
        const bool landscape = p.landscape || p.width > p.height;
        const double paperW = landscape ? std::max(p.width, p.height) : std::min(p.width, p.height);
        const double paperH = landscape ? std::min(p.width, p.height) : std::max(p.width, p.height);
        m_out.m_pageSize = QSizeF(x(paperW), y(paperH));
        m_left = x(p.marginLeft);
        m_width = std::max(1.0, x(paperW - p.marginLeft - p.marginRight));
        m_top = y(p.marginTop);
        m_bottom = y(paperH - p.marginBottom);
        m_pad = x(kCellPaddingCm);
        m_baseFont = m_design.font;
        m_gridFont = m_design.detail.font.over(m_baseFont);
    }

    ReportLayout run()
    {
        InstallReportFonts();
        prepareColumns();
        startPage();
        if (!layDetail()) {
            m_out.m_cancelled = true;
            m_out.m_pages.clear();
            return std::move(m_out);
        }
        if (m_design.reportFooter.height > 0) {
            const double h = bandHeight(m_design.reportFooter, m_records.recordCount() - 1);
            if (m_y + h > limit())
                newPage(false);
            if (m_y + h > limit() + 0.5) {
                layBandOverPages(m_design.reportFooter, m_records.recordCount() - 1);
            } else {
                layBand(m_design.reportFooter, m_y, m_records.recordCount() - 1);
                m_y += h;
            }
        }
        finishPage();
        const int pages = m_out.pageCount();
        for (int i = 0; i < pages; ++i) {
            for (ReportPageItem& item : m_out.m_pages[i]) {
                if (item.text.contains(kPageMark) || item.text.contains(kPagesMark))
                    item.text = replacePageMarks(item.text, i + 1, pages);
            }
        }
        return std::move(m_out);
    }

private:
    double x(double cm) const { return cm * m_dpiX / 2.54; }
    double y(double cm) const { return cm * m_dpiY / 2.54; }
    double limit() const { return m_bottom - y(m_design.pageFooter.height); }

    QFont font(const ReportFont& own, const ReportFont& around) const { return own.over(around).toQFont(); }

    QString boxText(const ReportBox& b, int record) const
    {
        return m_report.boxText(b, record, QString(kPageMark), QString(kPagesMark));
    }

    // How a text takes its cell or box: the font it is drawn in, the height
    // of its lines and how they break.
    struct Fit {
        QFont font;
        double height = 0;
        bool wrap = false;
        bool breakWords = false;
        // A one-line text wider than its cell even in the least font: cut
        // to the cell, with the mark of the cut.
        bool cut = false;
    };

    // The size of a text's lines in a width: one line, broken at word
    // boundaries, or broken inside a word too wide for the width as well.
    QSizeF textSize(const QFont& f, double width, const QString& text, bool wrap, bool breakWords) const
    {
        const QFontMetricsF fm(f, m_device);
        if (!breakWords)
            return fm.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e9), wrap ? Qt::TextWordWrap : 0, text).size();
        double height = 0;
        double widest = 0;
        forEachBrokenLine(f, width, text, [&](const QTextLine& line) {
            if (height > 0)
                height += fm.leading();
            height += line.height();
            widest = std::max(widest, line.naturalTextWidth());
        });
        return {widest, std::max(height, fm.height())};
    }

    // Lays `text` out in `width`, broken at word boundaries and inside a
    // word too wide for it, and hands over each line in turn.
    template <typename Each>
    void forEachBrokenLine(const QFont& f, double width, const QString& text, Each each) const
    {
        QString lines = text;
        lines.replace(u'\n', QChar::LineSeparator);
        QTextLayout layout(lines, f, const_cast<QPaintDevice*>(m_device));
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, width));
            each(line);
        }
        layout.endLayout();
    }

    // Makes a text fit a width, and a height unless it may grow: as it
    // stands, wrapped at word boundaries, with a smaller font when `shrink`
    // (down to a least size), and where nothing else is left, with words
    // broken too. A text is never cut.
    Fit fit(const QFont& f, double width, double height, const QString& text, bool shrink) const
    {
        constexpr double kSlack = 0.01;
        const QFontMetricsF fm(f, m_device);
        if (text.isEmpty() || (!text.contains(u'\n') && fm.horizontalAdvance(text) <= width)) {
            if (height <= 0 || fm.height() <= height + kSlack)
                return {f, fm.height(), false, false};
        }
        // A fitting report keeps a code, amount or date on one line.
        const bool onePiece = shrink && IsCodeOrNumberText(text);
        QFont g = f;
        for (int attempt = 0;; ++attempt) {
            const QSizeF size = textSize(g, width, text, !onePiece, false);
            const double line = QFontMetricsF(g, m_device).height();
            const bool wide = size.width() > width + kSlack;
            const bool high = height > 0 && size.height() > height + kSlack;
            if (!wide && !high)
                return {g, size.height(), size.height() > line * 1.5, false};
            if (!shrink || g.pointSizeF() <= kMinimumFitPoints || attempt == 6) {
                // A code or amount is never broken inside itself.
                if (onePiece)
                    return {g, QFontMetricsF(g, m_device).height(), false, false};
                break;
            }
            double scale = wide ? width / size.width() : 1.0;
            // Lines get shorter and more words go on each as the font shrinks.
            if (high)
                scale = std::min(scale, size.height() > line * 1.5 ? std::sqrt(height / size.height()) : height / size.height());
            g.setPointSizeF(std::max(kMinimumFitPoints, g.pointSizeF() * scale * 0.98));
        }
        return {g, textSize(g, width, text, true, true).height(), true, true};
    }

    // The font made smaller until a one-line text fits its width.
    QFont fitted(QFont f, double width, const QString& text) const
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            const double advance = QFontMetricsF(f, m_device).horizontalAdvance(text);
            if (advance <= width || advance <= 0 || f.pointSizeF() <= kMinimumFitPoints)
                return f;
            f.setPointSizeF(std::max(kMinimumFitPoints, f.pointSizeF() * width / advance * 0.98));
        }
        return f;
    }

    // A text that does not fit its box even made small and wrapped: cut,
    // with a mark of the cut at its end.
    void cutToBox(ReportPageItem& item, double width, double height) const
    {
        constexpr double kSlack = 0.5;
        static const QString kMark(QChar(0x2026));
        if (item.text.isEmpty())
            return;
        const QFontMetricsF fm(item.font, m_device);
        const bool onePiece = ReportWholeText(item.text);
        if (onePiece || fm.height() * 2 > height + kSlack) {
            // One line: the box has room for no second.
            if (!item.text.contains(u'\n') && fm.horizontalAdvance(item.text) <= width + kSlack)
                return;
            QString one = item.text;
            one.replace(u'\n', u' ');
            item.wrap = false;
            item.breakWords = false;
            // Lines that fit side by side lose nothing.
            if (fm.horizontalAdvance(one) <= width + kSlack) {
                item.text = one;
                return;
            }
            item.text = fm.elidedText(one, Qt::ElideRight, width);
            if (!item.text.endsWith(kMark))
                item.text += kMark;
            item.cut = true;
            return;
        }
        const auto fits = [&](const QString& t) { return textSize(item.font, width, t, true, true).height() <= height + kSlack; };
        if (fits(item.text) && textSize(item.font, width, item.text, true, item.breakWords).height() <= height + kSlack)
            return;
        qsizetype low = 0;
        qsizetype high = item.text.size();
        while (low < high) {
            const qsizetype mid = (low + high + 1) / 2;
            if (fits(item.text.left(mid) + kMark))
                low = mid;
            else
                high = mid - 1;
        }
        item.text = item.text.left(low) + kMark;
        item.breakWords = true;
        item.cut = true;
    }

    Fit boxFit(const ReportBox& b, const QString& text) const
    {
        // A growing box takes the lines its text needs; any other keeps its
        // size, and its text is made small enough for it.
        // A code or amount in a growing box is made smaller too: it is never
        // broken over lines.
        const QFont f = font(b.font, m_baseFont);
        return fit(f, x(std::max(ReportLeastBoxCm, b.width)) - 2 * m_pad, b.canGrow ? 0 : y(b.height), text, !b.canGrow || ReportWholeText(text));
    }

    double boxHeight(const ReportBox& b, int record) const
    {
        const double h = y(b.height);
        if (!b.canGrow)
            return h;
        return std::max(h, boxFit(b, boxText(b, record)).height + y(0.05));
    }

    double bandHeight(const ReportBand& band, int record) const
    {
        double h = y(band.height);
        for (const ReportBox& b : band.boxes) {
            if (b.canGrow)
                h = std::max(h, y(b.top) + boxHeight(b, record));
        }
        return h;
    }

    void layBand(const ReportBand& band, double top, int record)
    {
        for (const ReportBox& b : band.boxes) {
            QString text = boxText(b, record);
            const Fit f = boxFit(b, text);
            layBox(b, top + y(b.top), std::move(text), f, b.canGrow ? std::max(y(b.height), f.height + y(0.05)) : y(b.height));
        }
    }

    void layBox(const ReportBox& b, double top, QString text, const Fit& f, double height, bool mayCut = true)
    {
        ReportPageItem item;
        const double w = x(std::max(ReportLeastBoxCm, b.width));
        const double left = b.center ? m_left + (m_width - w) / 2 : m_left + x(b.left);
        item.text = std::move(text);
        item.rect = QRectF(left, top, w, height);
        item.font = f.font;
        item.align = ReportAlign::toQt(b.align);
        item.wrap = true;
        item.breakWords = f.breakWords;
        if (mayCut && (!b.canGrow || ReportWholeText(item.text)))
            cutToBox(item, w - 2 * m_pad, b.canGrow ? item.rect.height() : y(b.height));
        const QColor fore = ReportColor(b.foreColor);
        if (fore.isValid())
            item.fore = fore;
        item.back = ReportColor(b.backColor);
        item.sides = b.border ? ReportPageItem::AllSides : 0;
        page().push_back(std::move(item));
    }

    // Where each line of a wrapped text starts, and the height it adds below
    // the line before it: laid out once, so a text of a million characters
    // is not laid out again for every page it goes on over.
    struct TextLine {
        qsizetype start = 0;
        double height = 0;
    };
    std::vector<TextLine> wrappedLines(const QFont& f, double width, const QString& text) const
    {
        const QFontMetricsF fm(f, m_device);
        std::vector<TextLine> starts;
        forEachBrokenLine(f, width, text, [&](const QTextLine& line) {
            starts.push_back({line.textStart(), (starts.empty() ? 0 : fm.leading()) + line.height()});
        });
        return starts;
    }

    // How many of a wrapped text's lines from `next` on fit in `room`, and
    // the height they take in `used`; one at least when `oneAtLeast`, so
    // that a text on a fresh page moves on.
    size_t linesInRoom(const std::vector<TextLine>& lines, const QString& text, size_t next, double room,
                       bool oneAtLeast, double& used) const
    {
        const auto endsInBreak = [&](size_t end) {
            const qsizetype after = end < lines.size() ? lines[end].start : text.size();
            return after > 0 && text.at(after - 1) == u'\n';
        };
        used = 0;
        size_t end = next;
        while (end < lines.size()) {
            // A piece that ends in a line break is drawn with an empty line
            // after it.
            const double blank = endsInBreak(end + 1) ? lines[end].height : 0;
            if (used + lines[end].height + blank > room && (!oneAtLeast || end > next))
                break;
            used += lines[end++].height;
        }
        if (end > next && endsInBreak(end))
            used += lines[end - 1].height;
        return end;
    }

    // A band whose growing boxes need more than the rest of the page: each
    // such box prints the lines that fit and goes on over the pages after
    // it, every character once; the band's other boxes stay on its first
    // page.
    void layBandOverPages(const ReportBand& band, int record)
    {
        struct Going {
            const ReportBox* box;
            QString text;
            Fit fit;
            std::vector<TextLine> lines;
            size_t next = 0;
        };
        std::vector<Going> going;
        const double top = m_y;
        double bottom = top + y(band.height);
        for (const ReportBox& b : band.boxes) {
            QString text = boxText(b, record);
            const Fit f = boxFit(b, text);
            const double h = b.canGrow ? std::max(y(b.height), f.height + y(0.05)) : y(b.height);
            if (b.canGrow && f.wrap && !ReportWholeText(text) && top + y(b.top) + h > limit() + 0.5) {
                const double width = x(std::max(ReportLeastBoxCm, b.width)) - 2 * m_pad;
                std::vector<TextLine> lines = wrappedLines(f.font, width, text);
                going.push_back({&b, std::move(text), f, std::move(lines), 0});
                continue;
            }
            bottom = std::max(bottom, top + y(b.top) + h);
            layBox(b, top + y(b.top), std::move(text), f, h);
        }
        bool first = true;
        for (;;) {
            bool more = false;
            for (Going& g : going) {
                if (g.next >= g.lines.size())
                    continue;
                const double at = first ? top + y(g.box->top) : m_y;
                const double room = limit() - at - y(0.05);
                double used = 0;
                const size_t end = linesInRoom(g.lines, g.text, g.next, room, !first, used);
                if (end == g.next) {
                    more = true;
                    continue;
                }
                const qsizetype from = g.lines[g.next].start;
                const qsizetype to = end < g.lines.size() ? g.lines[end].start : g.text.size();
                Fit f = g.fit;
                f.height = used;
                const bool last = end >= g.lines.size();
                // A piece is a run of a wrapped text's lines, never cut for
                // looking like a code.
                layBox(*g.box, at, g.text.mid(from, to - from), f,
                       last ? std::max(y(g.box->height), used + y(0.05)) : limit() - at, false);
                g.next = end;
                if (last)
                    bottom = std::max(bottom, at + std::max(y(g.box->height), used + y(0.05)));
                else
                    more = true;
            }
            if (!more)
                break;
            newPage(false);
            bottom = m_y;
            first = false;
        }
        m_y = bottom;
    }

    std::vector<ReportPageItem>& page() { return m_out.m_pages.back(); }

    void startPage()
    {
        // A page holds about as many items as the one before: reserving
        // them spares moving each page's items again as it fills.
        const size_t previous = m_out.m_pages.empty() ? 0 : m_out.m_pages.back().size();
        m_out.m_pages.emplace_back().reserve(previous);
        m_y = m_top;
        if (m_design.pageHeader.height > 0) {
            layBand(m_design.pageHeader, m_y, 0);
            m_y += y(m_design.pageHeader.height);
        }
        if (m_out.pageCount() == 1 || m_design.reportHeader.repeatOnPage) {
            if (m_design.reportHeader.height > 0) {
                const double h = bandHeight(m_design.reportHeader, 0);
                // Only a header printed once can go on over pages: one on
                // every page taller than a page would never end.
                if (m_y + h > limit() + 0.5 && !m_design.reportHeader.repeatOnPage) {
                    layBandOverPages(m_design.reportHeader, 0);
                    return;
                }
                layBand(m_design.reportHeader, m_y, 0);
                m_y += h;
            }
        }
        m_gridTop = -1;
    }

    void finishPage()
    {
        closeGridFrame();
        if (m_design.pageFooter.height > 0)
            layBand(m_design.pageFooter, limit(), m_records.recordCount() - 1);
    }

    void newPage(bool titles)
    {
        finishPage();
        startPage();
        if (titles)
            layTitles();
    }

    // --- the grid ---------------------------------------------------------------

    struct Column {
        const ReportColumn* column;
        int field;
        double left;
        double width;
        QFont titleFont;
        QFont contentFont;
        QFontMetricsF contentMetrics;
        // Holds codes, amounts and dates only: each stays on one line.
        bool whole = false;
        // How the column's texts fit it, measured so far: a list repeats its
        // units, prices and codes, and measuring a text shapes it as fully
        // as drawing it does.
        QHash<QString, Fit> fits;
        // The column's texts of every record, formatted once when a fitted
        // list plans its widths and taken from here as its rows are laid:
        // formatting a number costs as much as measuring it.
        std::vector<QString> texts;
        // The advances of the content font's characters.
        CharAdvances* advances = nullptr;
        // The text of the column's total, once it was summed.
        std::optional<QString> totalText;
    };

    CharAdvances& advancesFor(const QFont& f) const
    {
        for (const std::unique_ptr<CharAdvances>& a : m_advances) {
            if (a->font() == f)
                return *a;
        }
        m_advances.push_back(std::make_unique<CharAdvances>(f, m_device));
        return *m_advances.back();
    }

    const QString& totalText(Column& c) const
    {
        if (!c.totalText)
            c.totalText = FormatReportValue(ReportSummary(m_records, c.column->field, c.column->total),
                                            c.column->contentCell.format);
        return *c.totalText;
    }

    // The text of a record's cell: formatted when the columns were planned,
    // or now.
    QString cellText(Column& c, int record) const
    {
        if (static_cast<size_t>(record) < c.texts.size())
            return std::move(c.texts[static_cast<size_t>(record)]);
        return c.field >= 0 ? FormatReportValue(m_records.value(record, c.field), c.column->contentCell.format) : QString();
    }

    // How a one-line cell's text fits it: in a fitting report with a
    // smaller font; smaller still than the least font, its words break and
    // its row grows.
    Fit oneLine(const QFont& f, double width, const QString& text) const
    {
        if (!m_design.detail.fitText)
            return {f, 0, false, false, !fitsOnOneLine(nullptr, f, width, text)};
        const QFont g = fitted(f, width, text);
        if (fitsOnOneLine(nullptr, g, width, text))
            return {g, 0, false, false};
        // A code or amount is never broken: what the least font cannot
        // hold is cut where the reader sees it.
        if (ReportWholeText(text))
            return {g, 0, false, false, true};
        return {g, textSize(g, width, text, true, true).height(), true, true};
    }

    // Whether a text goes on one line of a width in a font: by the sum of
    // its characters' advances where they are known, which most texts of a
    // list pass unshaped.
    bool fitsOnOneLine(CharAdvances* advances, const QFont& f, double width, const QString& text) const
    {
        // Rounding of glyph advances, not a visible cut.
        constexpr double kSlack = 0.5;
        if (text.contains(u'\n'))
            return false;
        if (advances && advances->font() == f && advances->estimate(text) <= width + kSlack)
            return true;
        return QFontMetricsF(f, m_device).horizontalAdvance(text) <= width + kSlack;
    }

    bool fitsByAdvances(Column& c, double width, const QString& text) const
    {
        constexpr double kSlack = 0.5;
        return !text.contains(u'\n') && c.advances->estimate(text) <= width + kSlack;
    }

    // How a content text fits its column, measured once per text.
    Fit contentFit(Column& c, const QString& text) const
    {
        constexpr qsizetype kRemembered = 4096;
        if (const auto found = c.fits.constFind(text); found != c.fits.cend())
            return *found;
        const double width = c.width - 2 * m_pad;
        // Words the advances do not hold are laid out broken at once: a
        // text that still fits comes out as its one line.
        const bool oneLineFits = m_design.detail.fitText ? fitsByAdvances(c, width, text)
                                                         : fitsOnOneLine(c.advances, c.contentFont, width, text);
        Fit f;
        if (m_design.detail.fitText) {
            // Codes and amounts keep their line and their font, which the
            // columns were sized for; words wrap, their row grows.
            if (c.whole || ReportWholeText(text)) {
                const QFont g = oneLineFits ? c.contentFont : fitted(c.contentFont, width, text);
                f = {g, 0, false, false, !oneLineFits && !fitsOnOneLine(nullptr, g, width, text)};
            } else if (oneLineFits) {
                f = {c.contentFont, c.contentMetrics.height(), false, false};
            } else {
                f = {c.contentFont, textSize(c.contentFont, width, text, true, true).height(), true, true};
            }
        } else if (!c.column->contentCell.canGrow)
            f = oneLineFits ? Fit{c.contentFont, 0, false, false} : oneLine(c.contentFont, width, text);
        else if (oneLineFits)
            f = {c.contentFont, c.contentMetrics.height(), false, false};  // the many texts that fit as they stand
        else
            f = fit(c.contentFont, width, 0, text, m_design.detail.fitText);
        if (c.fits.size() < kRemembered)
            c.fits.insert(text, f);
        return f;
    }

    void prepareColumns()
    {
        double total = 0;
        for (const ReportColumn& c : m_design.detail.columns) {
            if (c.visible)
                total += x(std::max(ReportLeastColumnCm, c.width));
        }
        double scale = 1.0;
        if (m_design.detail.adaptMethod == 3 && total > 0)
            scale = m_width / total;
        for (const ReportColumn& c : m_design.detail.columns) {
            if (!c.visible)
                continue;
            const QFont content = font(c.contentCell.font, m_gridFont);
            // A width below the designer's least (zero, negative) is read as
            // that least: the column's values are printed, not dropped.
            m_columns.push_back({&c, m_records.fieldIndex(c.field), 0, x(std::max(ReportLeastColumnCm, c.width)) * scale,
                                 font(c.titleCell.font, m_gridFont), content, QFontMetricsF(content, m_device), false, {}, {},
                                 &advancesFor(content), std::nullopt});
        }
        if (m_design.detail.fitText)
            planColumns(total * scale);
        double left = m_left;
        for (Column& c : m_columns) {
            c.left = left;
            left += c.width;
        }
        m_gridRight = left;
    }

    // In a fitted list the columns of codes, amounts and dates are made wide
    // enough for their widest text in the body font, and the columns of
    // words, which wrap, give up the room; together they are never wider
    // than the page. A designed layout that holds every such text already
    // stays as it is. Planned once for the whole report, from every record,
    // so no record decides for the ones after it.
    void planColumns(double designedTotal)
    {
        const int records = m_records.recordCount();
        std::vector<ReportColumnNeed> needs;
        bool short_ = false;
        double wholeSum = 0;
        double leastSum = 0;
        const double pad = 2 * m_pad + x(0.02);
        for (Column& c : m_columns) {
            const QFontMetricsF title(c.titleFont, m_device);
            bool any = false;
            bool whole = true;
            WidestText texts(*c.advances);
            WidestText pieces(*c.advances);
            if (c.field >= 0) {
                c.texts.reserve(static_cast<size_t>(records));
                for (int r = 0; r < records; ++r) {
                    c.texts.push_back(FormatReportValue(m_records.value(r, c.field), c.column->contentCell.format));
                    const QString& t = c.texts.back();
                    if (t.isEmpty())
                        continue;
                    any = true;
                    texts.add(t);
                    // A code, amount or date is a piece of its own; in words
                    // their longest such run is.
                    if (ReportWholeText(t)) {
                        pieces.add(t);
                    } else {
                        whole = false;
                        pieces.add(ReportLongestWholeRun(t));
                    }
                }
            }
            double natural = texts.width();
            double piece = pieces.width();
            if (!c.column->total.isEmpty()) {
                const QString& t = totalText(c);
                if (!t.isEmpty()) {
                    QFont bold = c.contentFont;
                    bold.setBold(true);
                    const QFontMetricsF totalMetrics(bold, m_device);
                    any = true;
                    const bool w = ReportWholeText(t);
                    whole = whole && w;
                    natural = std::max(natural, totalMetrics.horizontalAdvance(t));
                    piece = std::max(piece, totalMetrics.horizontalAdvance(w ? t : ReportLongestWholeRun(t)));
                }
            }
            c.whole = any && whole;
            const QString& heading = c.column->title;
            const double em = title.horizontalAdvance(QStringLiteral("中"));
            ReportColumnNeed need;
            need.designed = c.width;
            need.pad = pad;
            if (c.whole) {
                // A short heading stays on one line over its numbers.
                const double headingWidth = heading.size() <= 6 ? title.horizontalAdvance(heading) : 3 * em;
                need.whole = std::max({natural, headingWidth, 1.0});
                short_ = short_ || c.width + 0.5 < need.whole + pad;
                wholeSum += need.whole + pad;
            } else {
                need.least = std::min(std::max(piece, 2 * em), 0.4 * m_width - pad);
                need.natural = std::max(natural, need.least);
                need.minimum = c.advances->estimate(QStringLiteral("中"));
                short_ = short_ || c.width + 0.5 < need.least + pad;
                leastSum += need.least + pad;
            }
            needs.push_back(need);
        }
        if (!short_)
            return;
        const double total = m_design.detail.adaptMethod == 3
                                 ? m_width
                                 : std::min(m_width, std::max(designedTotal, wholeSum + leastSum));
        const double leastScale = [&] {
            double points = 0;
            for (const Column& c : m_columns)
                points = std::max(points, c.contentFont.pointSizeF());
            return points > 0 ? std::min(1.0, kMinimumFitPoints / points) : 1.0;
        }();
        const ReportColumnPlan plan = PlanReportColumns(needs, total, leastScale);
        for (size_t i = 0; i < m_columns.size(); ++i) {
            Column& c = m_columns[i];
            c.width = plan.widths[i];
            if (c.whole && plan.wholeScale < 1.0) {
                c.contentFont.setPointSizeF(std::max(kMinimumFitPoints, c.contentFont.pointSizeF() * plan.wholeScale));
                c.contentMetrics = QFontMetricsF(c.contentFont, m_device);
                c.advances = &advancesFor(c.contentFont);
            }
        }
    }

    // Grid lines are drawn once per row and once per column and page, not
    // per cell: a long list would otherwise draw every line twice and four
    // times as many strokes.
    void horizontalLine(double at)
    {
        ReportPageItem line;
        line.rect = QRectF(m_columns.front().left, at, m_gridRight - m_columns.front().left, 0);
        line.sides = ReportPageItem::TopSide;
        page().push_back(std::move(line));
    }

    void markGridTop()
    {
        if (m_gridTop >= 0)
            return;
        m_gridTop = m_y;
        if (m_design.detail.borders & 2)
            horizontalLine(m_y);
    }

    void rowDone(double height)
    {
        m_y += height;
        if (m_design.detail.borders & 2)
            horizontalLine(m_y);
    }

    void closeGridFrame()
    {
        if (m_gridTop < 0 || m_columns.empty())
            return;
        const int borders = m_design.detail.borders;
        if (borders & 4) {
            std::vector<double> edges;
            for (const Column& c : m_columns)
                edges.push_back(c.left);
            edges.push_back(m_gridRight);
            for (const double x : edges) {
                ReportPageItem line;
                line.rect = QRectF(x, m_gridTop, 0, m_y - m_gridTop);
                line.sides = ReportPageItem::LeftSide;
                page().push_back(std::move(line));
            }
        }
        if (borders & 1) {
            ReportPageItem frame;
            frame.rect = QRectF(m_columns.front().left, m_gridTop, m_gridRight - m_columns.front().left, m_y - m_gridTop);
            frame.sides = ReportPageItem::AllSides;
            page().push_back(std::move(frame));
        }
        m_gridTop = -1;
    }

    ReportPageItem cell(const Column& c, double top, double height, const ReportCell& style, const QString& text,
                        const Fit& fit) const
    {
        const QColor fore = ReportColor(style.foreColor);
        // Made whole at once: a default font first costs a look-up of the
        // application's font for every cell.
        return {QRectF(c.left, top, c.width, height),
                fit.cut ? cutToWidth(fit.font, c.width - 2 * m_pad, text) : text,
                fit.font,
                ReportAlign::toQt(style.align),
                fit.wrap,
                fit.breakWords,
                fore.isValid() ? fore : QColor(Qt::black),
                ReportColor(style.backColor),
                0,
                fit.cut};
    }

    // A one-line text cut to a width, its lines side by side, ending in the
    // mark of the cut: what is drawn is what the reader sees is not all.
    QString cutToWidth(const QFont& f, double width, const QString& text) const
    {
        static const QString kMark(QChar(0x2026));
        QString one = text;
        one.replace(u'\n', u' ');
        const QFontMetricsF fm(f, m_device);
        QString shown = fm.elidedText(one, Qt::ElideRight, std::max(0.0, width));
        if (!shown.endsWith(kMark))
            shown += kMark;
        // Where not even the mark fits, the mark alone shows the cell is not empty.
        return fm.horizontalAdvance(shown) > width && shown.size() > 1 ? kMark : shown;
    }

    void layTitles()
    {
        const ReportDetail& d = m_design.detail;
        if (!d.showTitles || m_columns.empty())
            return;
        if (d.titleRepeat != 2 && m_titlesDone)
            return;
        // The columns keep their widths from page to page: a long title is
        // fitted once.
        if (m_titleFits.empty()) {
            m_titleHeight = y(d.titleHeight);
            for (const Column& c : m_columns) {
                const double width = c.width - 2 * m_pad;
                // A fitted list's headings wrap before they shrink, as its words do.
                const bool wraps = c.column->titleCell.canGrow || d.fitText;
                m_titleFits.push_back(wraps ? fit(c.titleFont, width, 0, c.column->title, d.fitText)
                                            : oneLine(c.titleFont, width, c.column->title));
                m_titleHeight = std::max(m_titleHeight, m_titleFits.back().height + y(0.05));
            }
        }
        const double h = m_titleHeight;
        markGridTop();
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const Column& c = m_columns[i];
            page().push_back(cell(c, m_y, h, c.column->titleCell, c.column->title, m_titleFits[i]));
        }
        rowDone(h);
        m_titlesDone = true;
    }

    bool layRows()
    {
        const ReportDetail& d = m_design.detail;
        const int records = m_records.recordCount();
        const double base = y(d.rowHeight);
        QStringList texts;
        std::vector<Fit> fits;
        for (int r = 0; r < records; ++r) {
            if (m_progress && r % 250 == 0 && !m_progress(r, records))
                return false;
            texts.clear();
            fits.clear();
            double h = base;
            for (Column& c : m_columns) {
                const QString t = cellText(c, r);
                texts << t;
                fits.push_back(contentFit(c, t));
                h = std::max(h, fits.back().height + y(0.05));
            }
            if (m_y + h > limit() && m_y > m_top + 1)
                newPage(true);
            // A row taller than what is left of a fresh page goes on over
            // the pages after it.
            if (m_y + h > limit() + 0.5 && layRowOverPages(texts, fits, base))
                continue;
            markGridTop();
            for (size_t i = 0; i < m_columns.size(); ++i) {
                const Column& c = m_columns[i];
                page().push_back(cell(c, m_y, h, c.column->contentCell, texts.at(static_cast<int>(i)), fits[i]));
            }
            rowDone(h);
        }
        return true;
    }

    // Lays a row taller than the rest of the page: its wrapped texts too
    // high for this page print the lines that fit and go on over the pages
    // after it, every character once; the row's other texts print on this
    // page. False when the row cannot be split here.
    bool layRowOverPages(const QStringList& texts, const std::vector<Fit>& fits, double base)
    {
        struct Going {
            std::vector<TextLine> lines;
            size_t next = 0;
        };
        double room = limit() - m_y;
        if (room < y(0.6))
            return false;
        std::vector<Going> going(m_columns.size());
        bool any = false;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (fits[i].wrap && fits[i].height > room - y(0.05)) {
                going[i].lines = wrappedLines(fits[i].font, m_columns[i].width - 2 * m_pad, texts.at(static_cast<int>(i)));
                any = any || going[i].lines.size() > 1;
            }
        }
        if (!any)
            return false;
        for (bool first = true;; first = false) {
            room = limit() - m_y;
            const double inner = room - y(0.05);
            bool more = false;
            double h = base;
            std::vector<ReportPageItem> cells;
            for (size_t i = 0; i < m_columns.size(); ++i) {
                const Column& c = m_columns[i];
                const QString& text = texts.at(static_cast<int>(i));
                Going& g = going[i];
                if (g.lines.empty()) {
                    // Texts that fit print whole on the row's first page.
                    cells.push_back(cell(c, m_y, 0, c.column->contentCell, first ? text : QString(), fits[i]));
                    if (first)
                        h = std::max(h, fits[i].height + y(0.05));
                    continue;
                }
                double used = 0;
                const size_t end = g.next < g.lines.size() ? linesInRoom(g.lines, text, g.next, inner, !first, used) : g.next;
                const qsizetype from = g.next < g.lines.size() ? g.lines[g.next].start : text.size();
                const qsizetype to = end < g.lines.size() ? g.lines[end].start : text.size();
                Fit f = fits[i];
                f.height = used;
                cells.push_back(cell(c, m_y, 0, c.column->contentCell, text.mid(from, to - from), f));
                g.next = end;
                more = more || end < g.lines.size();
                h = std::max(h, used + y(0.05));
            }
            if (more)
                h = room;
            markGridTop();
            for (ReportPageItem& item : cells) {
                item.rect.setHeight(h);
                page().push_back(std::move(item));
            }
            rowDone(h);
            if (!more)
                return true;
            newPage(true);
        }
    }

    void layTotals()
    {
        const ReportDetail& d = m_design.detail;
        const bool any = std::any_of(m_columns.begin(), m_columns.end(),
                                     [](const Column& c) { return !c.column->total.isEmpty(); });
        if (!any)
            return;
        double h = y(d.rowHeight);
        QStringList texts;
        std::vector<Fit> fits;
        bool labelled = false;
        for (Column& c : m_columns) {
            QString text;
            if (!c.column->total.isEmpty()) {
                text = totalText(c);
            } else if (!labelled) {
                text = d.totalText;
                labelled = true;
            }
            QFont f = c.contentFont;
            f.setBold(true);
            texts << text;
            fits.push_back(oneLine(f, c.width - 2 * m_pad, text));
            h = std::max(h, fits.back().height + y(0.05));
        }
        if (m_y + h > limit())
            newPage(true);
        markGridTop();
        for (size_t i = 0; i < m_columns.size(); ++i)
            page().push_back(cell(m_columns[i], m_y, h, m_columns[i].column->contentCell, texts.at(static_cast<int>(i)), fits[i]));
        rowDone(h);
    }

    bool layBandRecords()
    {
        const ReportBand& band = m_design.detail.band;
        if (band.height <= 0)
            return true;
        const int records = m_records.recordCount();
        for (int r = 0; r < records; ++r) {
            if (m_progress && r % 250 == 0 && !m_progress(r, records))
                return false;
            const double h = bandHeight(band, r);
            if (m_y + h > limit() && m_y > m_top + 1)
                newPage(false);
            if (m_y + h > limit() + 0.5) {
                layBandOverPages(band, r);
                continue;
            }
            layBand(band, m_y, r);
            m_y += h;
        }
        return true;
    }

    bool layDetail()
    {
        if (m_design.detail.columns.empty())
            return layBandRecords();
        if (m_columns.empty())
            return true;
        layTitles();
        if (!layRows())
            return false;
        layTotals();
        closeGridFrame();
        return true;
    }

    const Report& m_report;
    const ReportTemplate& m_design;
    const ReportRecordset& m_records;
    const QPaintDevice* m_device;
    const ReportProgress& m_progress;
    ReportLayout m_out;
    double m_dpiX = 96;
    double m_dpiY = 96;
    double m_left = 0;
    double m_width = 0;
    double m_top = 0;
    double m_bottom = 0;
    double m_pad = 1;
    double m_y = 0;
    double m_gridTop = -1;
    double m_gridRight = 0;
    bool m_titlesDone = false;
    ReportFont m_baseFont;
    ReportFont m_gridFont;
    std::vector<Column> m_columns;
    mutable std::vector<std::unique_ptr<CharAdvances>> m_advances;
    // The column titles as they fit their columns, fitted on the first page
    // and laid so on every page after it.
    std::vector<Fit> m_titleFits;
    double m_titleHeight = 0;
};

ReportLayout ReportLayout::build(const Report& report, const QPaintDevice* device, const ReportProgress& progress)
{
    return ReportLayouter(report, device, progress).run();
}

QStringList ReportLayout::pageTexts(int page) const
{
    std::vector<const ReportPageItem*> items;
    for (const ReportPageItem& item : m_pages.at(page)) {
        if (!item.text.isEmpty())
            items.push_back(&item);
    }
    std::stable_sort(items.begin(), items.end(), [](const ReportPageItem* a, const ReportPageItem* b) {
        if (std::abs(a->rect.top() - b->rect.top()) > 0.5)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList texts;
    for (const ReportPageItem* item : items)
        texts << item->text;
    return texts;
}

QRectF ReportLayout::textRect(const ReportPageItem& item, const QPaintDevice* device)
{
    const double dpi = device ? device->logicalDpiX() : 96.0;
    const double pad = kCellPaddingCm * dpi / 2.54;
    return item.rect.adjusted(pad, 0, -pad, 0);
}

QTextOption ReportLayout::textOption(const ReportPageItem& item)
{
    QTextOption option(item.align);
    if (!item.wrap)
        option.setWrapMode(QTextOption::NoWrap);
    else
        option.setWrapMode(item.breakWords ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
    return option;
}

void ReportLayout::paintPage(QPainter& painter, int page) const
{
    const double dpi = painter.device() ? painter.device()->logicalDpiX() : 96.0;
    const std::vector<ReportPageItem>& items = m_pages.at(page);
    // Fills, then texts, then lines: each pass keeps its painter state, so
    // long lists do not switch fonts and pens thousands of times.
    for (const ReportPageItem& item : items) {
        if (item.back.isValid())
            painter.fillRect(item.rect, item.back);
    }
    if (!m_texts)
        m_texts = std::make_shared<ReportTextCache>();
    m_texts->useDevice(painter.device());
    std::optional<QFont> font;
    std::optional<QColor> color;
    ReportTextCache::Texts* texts = nullptr;
    for (const ReportPageItem& item : items) {
        if (item.text.isEmpty())
            continue;
        if (!font || !(*font == item.font)) {
            painter.setFont(item.font);
            font = item.font;
            texts = &m_texts->forFont(item.font);
        }
        if (!color || *color != item.fore) {
            painter.setPen(item.fore);
            color = item.fore;
        }
        const QRectF inner = textRect(item, painter.device());
        if (item.breakWords) {
            painter.drawText(inner, item.text, textOption(item));
            continue;
        }
        const int flags = static_cast<int>(item.align) | (item.wrap ? Qt::TextWordWrap : 0);
        if (!drawRepeatedText(painter, *texts, inner, flags, item.text))
            painter.drawText(inner, flags, item.text);
    }
    QPen pen(Qt::black);
    pen.setWidthF(std::max(1.0, dpi / 150.0));
    painter.setPen(pen);
    // Every line of the page in one call: one stroke for the page rather
    // than one per line.
    QList<QLineF> lines;
    for (const ReportPageItem& item : items) {
        if (!item.sides)
            continue;
        const QRectF& r = item.rect;
        if (item.sides & ReportPageItem::LeftSide)
            lines.append(QLineF(r.topLeft(), r.bottomLeft()));
        if (item.sides & ReportPageItem::TopSide)
            lines.append(QLineF(r.topLeft(), r.topRight()));
        if (item.sides & ReportPageItem::RightSide)
            lines.append(QLineF(r.topRight(), r.bottomRight()));
        if (item.sides & ReportPageItem::BottomSide)
            lines.append(QLineF(r.bottomLeft(), r.bottomRight()));
    }
    if (!lines.isEmpty())
        painter.drawLines(lines);
}
