#include "platform/report/ReportOutput.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QPluginLoader>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUrl>

#include <xlsxwriter.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/report/Report.h"
#include "platform/text/Numbers.h"
#include "platform/ui/ScreenPlacement.h"

namespace {

// A text a spreadsheet should hold as a number: plain decimal notation with
// no leading zero (so codes like "01" stay texts) and no more digits than a
// double keeps exactly.
// Checked by hand: a regular expression per cell cost a large list's export
// more than writing its cells. The pattern is -?(0|[1-9][0-9]*)(\.[0-9]+)?, allowing one
// final line feed as an anchored match did.
bool isPlainDecimal(QStringView text)
{
    if (text.endsWith(u'\n'))
        text.chop(1);
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto digit = [&](qsizetype at) { return at < n && text[at] >= u'0' && text[at] <= u'9'; };
    if (i < n && text[i] == u'-')
        ++i;
    if (!digit(i))
        return false;
    if (text[i] == u'0') {
        ++i;
    } else {
        while (digit(i))
            ++i;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    return i == n;
}

// A number read from a text and the decimals the text shows.
struct SheetNumber {
    double value;
    int decimals;
};

// Excel keeps 15 significant digits: a text with more would show other
// digits than it has ("9007199254740993", a 16-digit account number).
constexpr int kSheetDigits = 15;

// The number a spreadsheet should hold for a text: one that shows the very
// digits of the text, with as many decimals, and no other. With at most 15
// significant digits the double nearest to the text always prints back as
// the text at its decimals, so no round trip through a printed number is
// needed; a grid's amounts pass here cell by cell.
std::optional<SheetNumber> sheetNumber(const QString& text)
{
    if (text.size() > 40 || !isPlainDecimal(text))
        return std::nullopt;
    // Plain ASCII by now.
    char digits[40];
    qsizetype n = 0;
    int significant = 0;
    int decimals = -1;
    bool nonZero = false;
    std::uint64_t mantissa = 0;
    for (const QChar c : text) {
        if (c == u'\n')
            continue;
        digits[n++] = static_cast<char>(c.unicode());
        if (c == u'.') {
            decimals = 0;
            continue;
        }
        if (c == u'-')
            continue;
        if (decimals >= 0)
            ++decimals;
        nonZero = nonZero || c != u'0';
        if (nonZero && ++significant <= kSheetDigits)
            mantissa = mantissa * 10 + (c.unicode() - u'0');
    }
    if (significant > kSheetDigits || (text.startsWith(u'-') && !nonZero))
        return std::nullopt;  // a sheet shows -0 as 0
    const int shown = std::max(0, decimals);
    // The mantissa and the powers of ten up to 10^22 are doubles exactly, so
    // one division rounds as correctly as reading the text does.
    static constexpr std::array<double, 23> kPowers = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double value = 0;
    if (shown < static_cast<int>(kPowers.size())) {
        value = static_cast<double>(mantissa) / kPowers[static_cast<size_t>(shown)];
    } else {
        const auto [end, status] = std::from_chars(digits, digits + n, value);
        if (status != std::errc() || end != digits + n)
            return std::nullopt;
    }
    if (text.startsWith(u'-'))
        value = -std::abs(value);
    return SheetNumber{value, shown};
}

// The decimals a number format shows, read as a sheet reads it: its first
// section, texts in quotes or after a backslash and [colours] skipped, two
// more for each percent sign. None for an exponent, or for commas after the
// last digit, which show the number divided by a thousand.
// The call site of the workbook only: print and sheet read formats alike.
std::optional<int> formatDecimals(const QString& format)
{
    int decimals = 0;
    int percents = 0;
    bool point = false;
    bool digits = false;
    bool scaled = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u';')
            break;
        if (c == u'"' || c == u'[') {
            i = format.indexOf(c == u'"' ? u'"' : u']', i + 1);
            if (i < 0)
                break;
        } else if (c == u'\\') {
            ++i;
        } else if (c == u'E' || c == u'e') {
            return std::nullopt;
        } else if (c == u'%') {
            ++percents;
        } else if (c == u'.') {
            point = true;
        } else if (c == u'0' || c == u'#' || c == u'?') {
            digits = true;
            scaled = false;
            decimals += point ? 1 : 0;
        } else if (c == u',') {
            scaled = digits;
        }
    }
    if (!digits || scaled)
        return std::nullopt;
    return decimals + 2 * percents;
}

// A number rounded to decimals as a sheet rounds it for showing: on its 15
// significant digits, half away from zero, so that 2.675 (held as
// 2.67499999…) shows 2.68 and a sum's binary noise (312.76000000000204)
// goes. The result is the double nearest to that decimal.
double roundedLikeSheet(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
    if (written.ec != std::errc())
        return value;
    std::string_view s(text, static_cast<size_t>(written.ptr - text));
    const bool negative = s.front() == '-';
    if (negative)
        s.remove_prefix(1);
    const size_t e = s.find('e');
    if (e == std::string_view::npos)
        return value;
    std::string digits;
    for (const char c : s.substr(0, e)) {
        if (c != '.')
            digits += c;
    }
    int exponent = 0;
    const char* from = s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0);
    if (std::from_chars(from, s.data() + s.size(), exponent).ec != std::errc())
        return value;
    // The digits before the point and the decimals kept; the next one rounds.
    const int keep = exponent + 1 + decimals;
    if (keep < 0)
        return 0.0;
    if (keep < static_cast<int>(digits.size())) {
        const bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
                digits[static_cast<size_t>(i--)] = '0';
            if (i < 0)
                digits.insert(digits.begin(), '1');
            else
                ++digits[static_cast<size_t>(i)];
        }
    }
    if (digits.empty())
        return 0.0;
    const int scale = exponent + 1 - std::min(keep, 15);
    const std::string number = (negative ? "-" : "") + digits + 'e' + std::to_string(scale);
    double rounded = 0;
    if (std::from_chars(number.data(), number.data() + number.size(), rounded).ec != std::errc())
        return value;
    return rounded == 0 ? 0.0 : rounded;  // a sheet shows -0 as 0
}

// The number a cell holds for a value shown under a number format: the
// decimal the print shows, so that the cell is the printed amount and not a
// neighbour of it that binary arithmetic left behind.
double shownNumber(double value, const QString& format)
{
    const std::optional<int> decimals = formatDecimals(format);
    return decimals ? roundedLikeSheet(value, *decimals) : value;
}

// The number a cell holds for a value without a format: the one the print
// shows, at most 13 significant digits.
double shownNumber(double value)
{
    bool ok = false;
    const double shown = NumberText(value).toDouble(&ok);
    return ok && std::isfinite(shown) ? shown : value;
}

// A column whose name says it holds codes (物品编号, 单号, 发票号, 条码):
// its values stay texts, also those that are all digits. A 行号 counts the
// lines 1, 2, 3 and is a number, also when a grid hands it over as a text;
// as texts the sheet would sort it 1, 10, 100, 2.
bool isCodeColumnName(const QString& name)
{
    if (name == QStringLiteral("行号"))
        return false;
    return name.endsWith(u'号') || name.endsWith(u'码') || name.contains(QStringLiteral("编号"))
        || name.contains(QStringLiteral("编码")) || name.contains(QStringLiteral("代码"));
}

// A value of digits that no number shows: a code with leading zeros or more
// digits than a sheet keeps ("0012345678901234"), also one typed as an integer.
bool isDigitCode(const QVariant& v)
{
    const int type = v.typeId();
    if (type == QMetaType::LongLong || type == QMetaType::ULongLong) {
        constexpr qulonglong kSheetWhole = 1'000'000'000'000'000ULL;  // 10^15
        if (type == QMetaType::ULongLong)
            return v.toULongLong() >= kSheetWhole;
        const long long n = v.toLongLong();
        return n >= static_cast<long long>(kSheetWhole) || n <= -static_cast<long long>(kSheetWhole);
    }
    if (type != QMetaType::QString)
        return false;
    const QString& text = *static_cast<const QString*>(v.constData());
    if (text.size() < 2 || text.size() > 64)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return text.front() == u'0' || text.size() > kSheetDigits;
}

// The spreadsheet's number format that shows a number with these decimals.
QString decimalsFormat(int decimals)
{
    return decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0");
}

// The spreadsheet's number format for a report's number format: the same
// digits, separators and decimals, the texts around them as literals. A
// format of optional decimals only ("0.##") is left to the sheet, which
// would show a point after whole numbers.
QString sheetNumberFormat(const QString& format)
{
    // Sections, percents, colours and quoted texts are read by a sheet as
    // the print reads them: the format goes as it stands.
    for (const QChar c : format)
        if (c == u';' || c == u'%' || c == u'"' || c == u'[')
            return format;
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (QStringLiteral("0#,.").contains(format.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    const QString pattern = format.mid(first, last - first + 1);
    const qsizetype dot = pattern.indexOf(u'.');
    if (dot >= 0 && !pattern.mid(dot + 1).contains(u'0'))
        return {};
    const auto literal = [](const QString& text) {
        QString out;
        for (const QChar c : text)
            out += QStringLiteral("\\") + c;
        return out;
    };
    return literal(format.left(first)) + pattern + literal(format.mid(last + 1));
}

ReportOutput::PreviewHandler& previewHandler()
{
    static ReportOutput::PreviewHandler handler;
    return handler;
}

ReportOutput::OpenFileHandler& openFileHandler()
{
    static ReportOutput::OpenFileHandler handler;
    return handler;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool runReport(Report& report, QString* error)
{
    if (!report.run()) {
        setError(error, QStringLiteral("报表数据查询失败:") + report.errorText());
        return false;
    }
    // A query fails as well while its later records are read, which leaves
    // none: output of no records would pass for the whole report.
    report.records().recordCount();
    const QString fetchError = report.records().fetchError();
    if (fetchError.isEmpty())
        return true;
    setError(error, QStringLiteral("报表数据查询失败:") + fetchError);
    return false;
}

// Qt's PDF writer, which printers use too, compresses each page through two
// 10 MB buffers. The C library hands buffers that large back to the system
// on every free, so each page faulted 20 MB of fresh memory in again and a
// long list paid more per page than for drawing its text. From the first
// page written on, the process keeps them; both limits are the ceilings
// glibc's own adaptive thresholds rise to.
void keepPageBuffers()
{
#if defined(__GLIBC__)
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)kept;
#endif
}

bool paintAll(const Report& report, QPagedPaintDevice& device, QString* error, const ReportProgress& progress)
{
    keepPageBuffers();
    const ReportLayout layout = ReportLayout::build(report, &device, progress);
    if (layout.cancelled()) {
        setError(error, QStringLiteral("操作已取消"));
        return false;
    }
    QPainter painter;
    if (!painter.begin(&device)) {
        setError(error, QStringLiteral("无法开始输出报表"));
        return false;
    }
    for (int i = 0; i < layout.pageCount(); ++i) {
        if (i > 0 && !device.newPage()) {
            setError(error, QStringLiteral("无法开始新的一页"));
            return false;
        }
        layout.paintPage(painter, i);
    }
    return painter.end();
}

// --- xlsx ------------------------------------------------------------------------

// Windows colour value (0x00BBGGRR) to the workbook's 0xRRGGBB.
lxw_color_t sheetColor(int windowsColor)
{
    return ReportColor(windowsColor).rgb() & 0xFFFFFFu;
}

uint8_t horizontalAlign(int flags)
{
    const Qt::Alignment a = ReportAlign::toQt(flags);
    if (a & Qt::AlignHCenter)
        return LXW_ALIGN_CENTER;
    if (a & Qt::AlignRight)
        return LXW_ALIGN_RIGHT;
    return LXW_ALIGN_LEFT;
}

uint8_t verticalAlign(int flags)
{
    const Qt::Alignment a = ReportAlign::toQt(flags);
    if (a & Qt::AlignVCenter)
        return LXW_ALIGN_VERTICAL_CENTER;
    if (a & Qt::AlignBottom)
        return LXW_ALIGN_VERTICAL_BOTTOM;
    return LXW_ALIGN_VERTICAL_TOP;
}

QString sheetName(const QString& title)
{
    QString name = title;
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        name.replace(c, u'_');
    name = name.trimmed().left(31);
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("报表") : name;
}

// The rows a worksheet holds; tests set fewer.
int gSheetRows = LXW_ROW_MAX;

class XlsxWriter {
public:
    XlsxWriter(Report& report, const ReportProgress& progress) : m_report(report), m_design(report.design()), m_progress(progress) {}

    bool write(const QString& path, QString* error)
    {
        // Refused before anything is written: the cells past the last column
        // would be left out.
        const ReportDetail& d = m_design.detail;
        const qsizetype columns = !d.columns.empty()
                                      ? std::count_if(d.columns.begin(), d.columns.end(), [](const ReportColumn& c) { return c.visible; })
                                      : (d.band.height > 0 ? m_report.records().fieldCount() : 0);
        if (columns > LXW_COL_MAX) {
            setError(error, QStringLiteral("报表有%1列，Excel的工作表最多容纳%2列，无法导出。").arg(columns).arg(LXW_COL_MAX));
            return false;
        }
        const QByteArray file = QFile::encodeName(path);
        lxw_workbook_options options{};
        options.use_zip64 = LXW_TRUE;
        m_book = workbook_new_opt(file.constData(), &options);
        if (!m_book) {
            setError(error, QStringLiteral("无法创建Excel文件 ") + path);
            return false;
        }
        addColumns();
        const bool ok = !failed() && addSheet() && writeSheet();
        const lxw_error status = workbook_close(m_book);
        if (!m_failure.isEmpty()) {
            setError(error, QStringLiteral("写入Excel文件失败:") + m_failure);
            return false;
        }
        if (!ok) {
            setError(error, QStringLiteral("操作已取消"));
            return false;
        }
        if (status != LXW_NO_ERROR) {
            setError(error, QStringLiteral("写入Excel文件失败:") + QString::fromUtf8(lxw_strerror(status)));
            return false;
        }
        return true;
    }

    // What the user is to know about the workbook written: rows continued
    // on further sheets, cells cut short.
    QString notice() const
    {
        QStringList parts;
        if (m_sheetNames.size() > 1)
            parts << QStringLiteral("Excel的工作表最多容纳%1行，其余的行接着写在工作表%2中。")
                         .arg(gSheetRows)
                         .arg(m_sheetNames.mid(1).join(QStringLiteral("、")));
        if (!m_cutCells.isEmpty()) {
            constexpr qsizetype kNamed = 10;
            QString cells = m_cutCells.mid(0, kNamed).join(QStringLiteral("、"));
            if (m_cutCells.size() > kNamed)
                cells += QStringLiteral(" 等%1个单元格").arg(m_cutCells.size());
            parts << QStringLiteral("Excel的单元格最多容纳32767个字符，以下单元格只保留了前32767个字符：\r\n") + cells;
        }
        return parts.join(QStringLiteral("\r\n"));
    }

private:
    // The formats one kind of cell is written in: its look, and its look
    // with each number format it has needed so far.
    struct CellFormats {
        std::function<lxw_format*(const QString& numberFormat)> make;
        lxw_format* plain = nullptr;
        std::vector<std::pair<QString, lxw_format*>> numbers;

        explicit CellFormats(std::function<lxw_format*(const QString&)> maker)
            : make(std::move(maker)), plain(make(QString()))
        {
        }
        lxw_format* number(const QString& numberFormat)
        {
            if (numberFormat.isEmpty())
                return plain;
            for (const auto& [known, format] : numbers) {
                if (known == numberFormat)
                    return format;
            }
            numbers.emplace_back(numberFormat, make(numberFormat));
            return numbers.back().second;
        }
        // The format of a grid's number texts by their decimals, looked up
        // for every such cell.
        std::array<lxw_format*, 16> byDecimals{};
        lxw_format* withDecimals(int decimals)
        {
            if (decimals < 0 || decimals >= static_cast<int>(byDecimals.size()))
                return number(decimalsFormat(decimals));
            lxw_format*& f = byDecimals[static_cast<size_t>(decimals)];
            if (!f)
                f = number(decimalsFormat(decimals));
            return f;
        }
    };

    struct Column {
        const ReportColumn* column;
        int field;
        lxw_format* title;
        CellFormats content;
        CellFormats total;
        bool texts = false;  // a column of codes: every value a text
    };

    // What a grid cell's format is made of.
    struct CellLook {
        ReportFont font;
        bool bold;
        int align;
        int backColor;
        int foreColor;
        bool wrap;
        QString numberFormat;
        bool operator==(const CellLook&) const = default;
    };

    // Notes the first call into the library that failed, with the cell it
    // was for; the workbook is then not finished and the user told why.
    bool check(lxw_error status, int row, int col)
    {
        if (status == LXW_NO_ERROR)
            return true;
        if (m_failure.isEmpty()) {
            char cell[LXW_MAX_CELL_NAME_LENGTH];
            lxw_rowcol_to_cell(cell, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col));
            m_failure = QStringLiteral("%1（工作表%2 单元格%3）")
                            .arg(QString::fromUtf8(lxw_strerror(status)), m_sheetNames.value(m_sheetNames.size() - 1),
                                 QString::fromLatin1(cell));
        }
        return false;
    }
    bool fail(const QString& text)
    {
        if (m_failure.isEmpty())
            m_failure = text;
        return false;
    }
    bool failed() const { return !m_failure.isEmpty(); }

    lxw_format* addFormat()
    {
        lxw_format* f = workbook_add_format(m_book);
        if (!f)
            fail(QStringLiteral("无法添加单元格格式"));
        return f;
    }

    // A sheet for the rows to come: the first named after the report, each
    // further one after it with its number.
    bool addSheet()
    {
        const QString base = sheetName(m_design.title);
        QString name = base;
        if (!m_sheetNames.isEmpty()) {
            const QString number = QStringLiteral("（%1）").arg(m_sheetNames.size() + 1);
            name = base.left(LXW_SHEETNAME_MAX - number.size()) + number;
        }
        m_sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
        if (!m_sheet)
            return fail(QStringLiteral("无法添加工作表 ") + name);
        m_sheetNames << name;
        m_row = 0;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            // About 5.4 characters of the default font to the centimetre.
            const double chars = std::max(4.0, m_columns[i].column->width * 5.4);
            if (!check(worksheet_set_column(m_sheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), chars, nullptr), 0,
                       static_cast<int>(i)))
                return false;
        }
        return true;
    }

    // Room for one more row: past the last row a sheet holds, the rows go on
    // on a further sheet under the column titles again.
    bool roomForRow()
    {
        if (failed())
            return false;
        if (m_row < gSheetRows)
            return true;
        if (!addSheet())
            return false;
        if (m_titles)
            m_titles();
        return !failed();
    }

    // Columns that look alike share one format. The library looks up a
    // format that equals an earlier one again for every cell written with
    // it, which cost more than writing the cells.
    lxw_format* cellFormat(const ReportCell& cell, bool bold, const QString& numberFormat = {})
    {
        const ReportFont font = cell.font.over(m_design.detail.font.over(m_design.font));
        const CellLook look{font, bold, cell.align, cell.backColor, cell.foreColor, cell.canGrow, numberFormat};
        for (const auto& [known, format] : m_cellFormats) {
            if (known == look)
                return format;
        }
        lxw_format* f = addFormat();
        if (!f)
            return nullptr;
        m_cellFormats.emplace_back(look, f);
        applyFont(f, font);
        if (bold)
            format_set_bold(f);
        format_set_align(f, horizontalAlign(cell.align));
        format_set_align(f, verticalAlign(cell.align));
        if (cell.backColor != -1)
            format_set_bg_color(f, sheetColor(cell.backColor));
        if (cell.foreColor != -1)
            format_set_font_color(f, sheetColor(cell.foreColor));
        if (cell.canGrow)
            format_set_text_wrap(f);
        if (m_design.detail.borders != 0)
            format_set_border(f, LXW_BORDER_THIN);
        if (!numberFormat.isEmpty())
            format_set_num_format(f, numberFormat.toUtf8().constData());
        return f;
    }

    static void applyFont(lxw_format* f, const ReportFont& font)
    {
        if (!font.family.isEmpty())
            format_set_font_name(f, font.family.toUtf8().constData());
        if (font.size > 0)
            format_set_font_size(f, font.size);
        if (font.bold.value_or(false))
            format_set_bold(f);
        if (font.italic.value_or(false))
            format_set_italic(f);
        if (font.underline.value_or(false))
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
    }

    lxw_format* boxFormat(const ReportBox& box)
    {
        lxw_format* f = addFormat();
        if (!f)
            return nullptr;
        applyFont(f, box.font.over(m_design.font));
        format_set_align(f, horizontalAlign(box.align));
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (box.foreColor != -1)
            format_set_font_color(f, sheetColor(box.foreColor));
        return f;
    }

    void writeText(int row, int col, const QString& text, lxw_format* format)
    {
        // The most a cell holds; the library drops a longer text, cell and all.
        constexpr qsizetype kCellCharacters = 32767;
        const auto c = static_cast<lxw_col_t>(col);
        if (text.size() <= kCellCharacters) {
            check(worksheet_write_string(m_sheet, row, c, text.toUtf8().constData(), format), row, col);
            return;
        }
        // The first characters, counted as the sheet counts them: a pair of
        // surrogates is one character.
        qsizetype end = 0;
        for (qsizetype characters = 0; characters < kCellCharacters && end < text.size(); ++characters)
            end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        check(worksheet_write_string(m_sheet, row, c, text.left(end).toUtf8().constData(), format), row, col);
        if (end < text.size()) {
            char cell[LXW_MAX_CELL_NAME_LENGTH];
            lxw_rowcol_to_cell(cell, static_cast<lxw_row_t>(row), c);
            const QString title = m_columnTitles.value(col);
            const QString sheet = m_sheetNames.size() > 1 ? m_sheetNames.back() + u'!' : QString();
            m_cutCells << sheet + QString::fromLatin1(cell) + (title.isEmpty() ? QString() : QStringLiteral("（%1）").arg(title));
        }
    }

    void writeNumber(int row, int col, double number, lxw_format* format)
    {
        check(worksheet_write_number(m_sheet, row, static_cast<lxw_col_t>(col), number, format), row, col);
    }

    void writeBlank(int row, int col, lxw_format* format)
    {
        check(worksheet_write_blank(m_sheet, row, static_cast<lxw_col_t>(col), format), row, col);
    }

    // A value as a number cell where it is a number: typed as one, shown
    // under a number format, or a text of the very digits a number shows.
    // A column of codes holds texts only.
    void writeCell(int row, int col, const QVariant& v, const QString& format, CellFormats& formats, bool texts = false)
    {
        if (!format.isEmpty()) {
            if (const std::optional<double> number = ReportFormattedNumber(v, format)) {
                writeNumber(row, col, shownNumber(*number, format), formats.number(sheetNumberFormat(format)));
                return;
            }
        } else if (!v.isNull() && !texts) {
            const int type = v.typeId();
            if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong) {
                writeNumber(row, col, v.toDouble(), formats.plain);
                return;
            }
            if (type == QMetaType::Double || type == QMetaType::Float) {
                writeNumber(row, col, shownNumber(v.toDouble()), formats.plain);
                return;
            }
        }
        // A text without a format is itself: read where it is kept.
        const bool kept = format.isEmpty() && v.typeId() == QMetaType::QString;
        const QString formatted = kept ? QString() : FormatReportValue(v, format);
        const QString& text = kept ? *static_cast<const QString*>(v.constData()) : formatted;
        if (text.isEmpty()) {
            writeBlank(row, col, formats.plain);
            return;
        }
        // Grids hand their cells over as texts; their amounts must still add up in the sheet.
        if (format.isEmpty() && !texts) {
            if (const std::optional<SheetNumber> number = sheetNumber(text)) {
                writeNumber(row, col, number->value, formats.withDecimals(number->decimals));
                return;
            }
        }
        writeText(row, col, text, formats.plain);
    }

    // Whether a field holds codes, whose cells are then all texts: one value
    // of digits that only a text keeps, or a name that says so over values
    // that are not all typed whole numbers (a 行号 of integers stays numbers).
    bool holdsCodes(int field, const QString& name, const QString& title) const
    {
        if (field < 0)
            return false;
        const ReportRecordset& records = m_report.records();
        const bool named = isCodeColumnName(name) || isCodeColumnName(title);
        bool texts = false;
        const int count = records.recordCount();
        for (int r = 0; r < count; ++r) {
            const QVariant* kept = records.keptValue(r, field);
            const QVariant read = kept ? QVariant() : records.value(r, field);
            const QVariant& v = kept ? *kept : read;
            if (isDigitCode(v))
                return true;
            const int type = v.typeId();
            texts = texts
                 || (!v.isNull() && type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::UInt
                     && type != QMetaType::ULongLong);
        }
        return named && texts;
    }

    void writeValue(int row, Column& c, int record)
    {
        const ReportRecordset& records = m_report.records();
        const int col = static_cast<int>(&c - m_columns.data());
        if (const QVariant* kept = records.keptValue(record, c.field))
            writeCell(row, col, *kept, c.column->contentCell.format, c.content, c.texts);
        else
            writeCell(row, col, records.value(record, c.field), c.column->contentCell.format, c.content, c.texts);
    }

    // The left edges of the sheet's columns in centimetres from the left margin.
    std::vector<double> columnEdges() const
    {
        std::vector<double> edges;
        double scale = 1.0;
        double total = 0;
        for (const Column& c : m_columns)
            total += c.column->width;
        if (m_design.detail.adaptMethod == 3 && total > 0)
            scale = m_design.page.printableWidth() / total;
        double left = 0;
        for (const Column& c : m_columns) {
            edges.push_back(left);
            left += c.column->width * scale;
        }
        return edges;
    }

    // The boxes of a band become lines of the sheet, one per distinct top;
    // a box lands in the column under its middle, a centred box spans all.
    bool writeBand(const ReportBand& band, int record)
    {
        if (band.boxes.empty())
            return !failed();
        std::map<long, std::vector<const ReportBox*>> lines;
        for (const ReportBox& b : band.boxes)
            lines[std::lround(b.top * 10)].push_back(&b);
        const std::vector<double> edges = columnEdges();
        const int lastColumn = std::max(0, static_cast<int>(m_columns.size()) - 1);
        for (auto& [top, boxes] : lines) {
            if (!roomForRow())
                return false;
            std::sort(boxes.begin(), boxes.end(), [](const ReportBox* a, const ReportBox* b) { return a->left < b->left; });
            std::vector<bool> taken(static_cast<size_t>(lastColumn + 1), false);
            for (const ReportBox* b : boxes) {
                const QString text = m_report.boxText(*b, record);
                if (text.isEmpty())
                    continue;
                lxw_format* f = boxFormat(*b);
                if (b->center && boxes.size() == 1 && lastColumn > 0) {
                    // The text goes in after the merge, cut to what a cell holds
                    // like any other: the library refuses a longer one, merge and all.
                    if (check(worksheet_merge_range(m_sheet, m_row, 0, m_row, static_cast<lxw_col_t>(lastColumn), "", f),
                              m_row, 0))
                        writeText(m_row, 0, text, f);
                    std::fill(taken.begin(), taken.end(), true);
                    continue;
                }
                const double middle = b->center ? m_design.page.printableWidth() / 2 : b->left + b->width / 2;
                int col = 0;
                for (size_t i = 0; i < edges.size(); ++i) {
                    if (edges[i] <= middle)
                        col = static_cast<int>(i);
                }
                if (b->left <= 0.01)
                    col = 0;
                while (col < lastColumn && taken[static_cast<size_t>(col)])
                    ++col;
                taken[static_cast<size_t>(col)] = true;
                writeText(m_row, col, text, f);
            }
            ++m_row;
        }
        return !failed();
    }

    bool writeGrid()
    {
        const ReportDetail& d = m_design.detail;
        const ReportRecordset& records = m_report.records();
        m_columnTitles.clear();
        for (Column& c : m_columns) {
            m_columnTitles << (c.column->title.isEmpty() ? c.column->name : c.column->title);
            c.texts = !ReportFormattedNumber(1, c.column->contentCell.format)
                   && holdsCodes(c.field, c.column->field.isEmpty() ? c.column->name : c.column->field, c.column->title);
        }
        if (d.showTitles) {
            m_titles = [this] {
                for (const Column& c : m_columns)
                    writeText(m_row, static_cast<int>(&c - m_columns.data()), c.column->title, c.title);
                ++m_row;
            };
            if (!roomForRow())
                return false;
            m_titles();
        }
        const int count = records.recordCount();
        for (int r = 0; r < count; ++r) {
            if (m_progress && r % 500 == 0 && !m_progress(r, count))
                return false;
            if (!roomForRow())
                return false;
            for (Column& c : m_columns)
                writeValue(m_row, c, r);
            ++m_row;
        }
        const bool totals = std::any_of(m_columns.begin(), m_columns.end(), [](const Column& c) { return !c.column->total.isEmpty(); });
        if (totals) {
            if (!roomForRow())
                return false;
            bool labelled = false;
            for (Column& c : m_columns) {
                const int col = static_cast<int>(&c - m_columns.data());
                if (!c.column->total.isEmpty()) {
                    writeCell(m_row, col, ReportSummary(records, c.column->field, c.column->total),
                              c.column->contentCell.format, c.total);
                } else if (!labelled) {
                    writeText(m_row, col, d.totalText, c.total.plain);
                    labelled = true;
                } else {
                    writeBlank(m_row, col, c.total.plain);
                }
            }
            ++m_row;
        }
        m_titles = nullptr;
        return !failed();
    }

    // A report without a grid (cards, vouchers) gives its records as a table
    // of every field.
    bool writeFieldTable()
    {
        const ReportRecordset& records = m_report.records();
        lxw_format* title = addFormat();
        if (!title)
            return false;
        format_set_bold(title);
        format_set_border(title, LXW_BORDER_THIN);
        CellFormats content([this](const QString& numberFormat) {
            lxw_format* f = addFormat();
            if (!f)
                return f;
            format_set_border(f, LXW_BORDER_THIN);
            if (!numberFormat.isEmpty())
                format_set_num_format(f, numberFormat.toUtf8().constData());
            return f;
        });
        m_columnTitles = records.fieldNames();
        std::vector<bool> texts;
        for (int f = 0; f < records.fieldCount(); ++f)
            texts.push_back(holdsCodes(f, records.fieldName(f), QString()));
        m_titles = [&] {
            for (int f = 0; f < records.fieldCount(); ++f)
                writeText(m_row, f, records.fieldName(f), title);
            ++m_row;
        };
        if (!roomForRow())
            return false;
        m_titles();
        const int count = records.recordCount();
        for (int r = 0; r < count; ++r) {
            if (m_progress && r % 500 == 0 && !m_progress(r, count))
                return false;
            if (!roomForRow())
                return false;
            for (int f = 0; f < records.fieldCount(); ++f)
                writeCell(m_row, f, records.value(r, f), QString(), content, texts[static_cast<size_t>(f)]);
            ++m_row;
        }
        m_titles = nullptr;
        return !failed();
    }

    void addColumns()
    {
        for (const ReportColumn& c : m_design.detail.columns) {
            if (!c.visible)
                continue;
            const ReportCell& cell = c.contentCell;
            m_columns.push_back({&c, m_report.records().fieldIndex(c.field), cellFormat(c.titleCell, false),
                                 CellFormats([this, &cell](const QString& f) { return cellFormat(cell, false, f); }),
                                 CellFormats([this, &cell](const QString& f) { return cellFormat(cell, true, f); })});
        }
    }

    bool writeSheet()
    {
        const ReportDetail& d = m_design.detail;
        const int records = m_report.records().recordCount();
        if (!writeBand(m_design.pageHeader, 0) || !writeBand(m_design.reportHeader, 0))
            return false;
        bool ok = true;
        if (!d.columns.empty())
            ok = writeGrid();
        else if (d.band.height > 0)
            ok = writeFieldTable();
        if (!ok)
            return false;
        m_columnTitles.clear();
        if (!writeBand(m_design.reportFooter, records - 1) || !writeBand(m_design.pageFooter, records - 1))
            return false;
        if (m_progress)
            m_progress(records, records);
        return !failed();
    }

    Report& m_report;
    const ReportTemplate& m_design;
    const ReportProgress& m_progress;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    std::vector<Column> m_columns;
    std::vector<std::pair<CellLook, lxw_format*>> m_cellFormats;
    // The captions of the sheet's columns, and the cells cut to the most a cell holds.
    QStringList m_columnTitles;
    QStringList m_cutCells;
    // The sheets so far; the titles a further sheet starts with while the grid is written.
    QStringList m_sheetNames;
    std::function<void()> m_titles;
    QString m_failure;
    int m_row = 0;
};

// Replaces the target only when the new file is complete.
bool replaceFile(const QString& temporary, const QString& target, QString* error)
{
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        setError(error, QStringLiteral("无法写入文件 ") + target);
        return false;
    }
    return true;
}

} // namespace

namespace ReportOutput {

PreviewHandler setPreviewHandler(PreviewHandler handler)
{
    PreviewHandler previous = std::move(previewHandler());
    previewHandler() = std::move(handler);
    return previous;
}

const QString kPrintingUnavailable = QStringLiteral(
    "打印功能不可用：缺少打印支持插件 (printsupport)，无法打印或预览。\r\n"
    "导出Excel文件不受影响；请重新安装本程序以恢复打印。");

// Qt reaches printers through a plug-in of this interface; without one there
// is nothing to print to, and the preview is only the way to a printer.
const QString kPrintSupportInterface = QStringLiteral("org.qt-project.QPlatformPrinterSupportFactoryInterface");

bool printingAvailable()
{
    for (const QString& folder : QCoreApplication::libraryPaths()) {
        const QDir plugins(folder + QStringLiteral("/printsupport"));
        for (const QString& name : plugins.entryList(QDir::Files)) {
            QPluginLoader loader(plugins.filePath(name));
            if (loader.metaData().value(QStringLiteral("IID")).toString().startsWith(kPrintSupportInterface)
                && loader.load())
                return true;
        }
    }
    return false;
}

bool preview(Report& report, QWidget* parent, QString* error, PreviewMode mode)
{
    if (!printingAvailable()) {
        setError(error, kPrintingUnavailable);
        return false;
    }
    if (!runReport(report, error))
        return false;
    if (previewHandler()) {
        previewHandler()(report, parent);
        return true;
    }
    // The dialog does not own its printer; the printer goes with the dialog.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setFullPage(true);
    printer->setPageLayout(ReportPageLayout(report.design()));
    printer->setDocName(report.title());
    auto* dialog = new QPrintPreviewDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QObject::destroyed, [owned = printer.release()] { delete owned; });
    dialog->setWindowTitle(report.title().isEmpty() ? QStringLiteral("打印预览") : report.title() + QStringLiteral(" - 打印预览"));
    dialog->resize(960, 720);
    PlaceInAvailableArea(dialog);
    KeepInAvailableAreaWhenFramed(dialog);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [&report, dialog](QPrinter* target) {
        ProgressIndicator progress(QStringLiteral("正在生成报表..."), dialog);
        const ReportLayout layout = ReportLayout::build(report, target, progress.callback());
        QPainter painter(target);
        for (int i = 0; i < layout.pageCount(); ++i) {
            if (i > 0)
                target->newPage();
            layout.paintPage(painter, i);
        }
    });
    if (mode == PreviewMode::Modal) {
        dialog->exec();
    } else {
        // The report belongs to the window that asked: the preview closes with it.
        dialog->setWindowModality(Qt::NonModal);
        dialog->show();
    }
    return true;
}

bool print(Report& report, QPrinter& printer, QString* error, const ReportProgress& progress)
{
    // A PDF printer writes a file and needs no plug-in.
    if (printer.outputFormat() == QPrinter::NativeFormat && !printingAvailable()) {
        setError(error, kPrintingUnavailable);
        return false;
    }
    if (!runReport(report, error))
        return false;
    printer.setFullPage(true);
    printer.setPageLayout(ReportPageLayout(report.design()));
    printer.setDocName(report.title());
    return paintAll(report, printer, error, progress);
}

bool exportPdf(Report& report, const QString& path, QString* error, const ReportProgress& progress)
{
    if (!runReport(report, error))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("无法写入文件 %1:%2").arg(path, file.errorString()));
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setPageLayout(ReportPageLayout(report.design()));
        writer.setTitle(report.title());
        writer.setCreator(QCoreApplication::applicationName());
        if (!paintAll(report, writer, error, progress)) {
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) {
        setError(error, QStringLiteral("无法写入文件 %1:%2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

bool exportXlsx(Report& report, const QString& path, QString* error, const ReportProgress& progress, QString* notice)
{
    if (!runReport(report, error))
        return false;
    const QFileInfo info(path);
    QTemporaryFile temporary(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    if (!temporary.open()) {
        setError(error, QStringLiteral("无法写入文件 %1:%2").arg(path, temporary.errorString()));
        return false;
    }
    temporary.close();
    XlsxWriter writer(report, progress);
    if (!writer.write(temporary.fileName(), error))
        return false;
    temporary.setAutoRemove(false);
    if (!replaceFile(temporary.fileName(), path, error))
        return false;
    if (notice)
        *notice = writer.notice();
    return true;
}

bool exportXlsx(Report& report, const QString& path, QString* error, const ReportProgress& progress)
{
    return exportXlsx(report, path, error, progress, nullptr);
}

int setWorkbookSheetRows(int rows)
{
    // The column titles and at least one row of records.
    return std::exchange(gSheetRows, std::clamp(rows, 2, static_cast<int>(LXW_ROW_MAX)));
}

OpenFileHandler setOpenFileHandler(OpenFileHandler handler)
{
    OpenFileHandler previous = std::move(openFileHandler());
    openFileHandler() = std::move(handler);
    return previous;
}

bool openFile(const QString& path)
{
    if (openFileHandler()) {
        openFileHandler()(path);
        return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString SafeFileName(const QString& title, const QString& fallback)
{
    QString name;
    name.reserve(title.size());
    for (const QChar c : title) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            name += u'_';
        else
            name += c;
    }
    while (!name.isEmpty() && (name.front() == u'.' || name.front().isSpace()))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == u'.' || name.back().isSpace()))
        name.chop(1);
    name.truncate(120);
    return name.isEmpty() ? fallback : name;
}

ProgressIndicator::ProgressIndicator(const QString& label, QWidget* parent)
    : m_dialog(std::make_unique<QProgressDialog>(label, QStringLiteral("取消"), 0, 100, parent))
{
    m_dialog->setWindowTitle(QStringLiteral("请稍候"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(500);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
}

ProgressIndicator::~ProgressIndicator() = default;

ReportProgress ProgressIndicator::callback()
{
    QProgressDialog* dialog = m_dialog.get();
    return [dialog](int done, int total) {
        dialog->setMaximum(std::max(1, total));
        dialog->setValue(std::min(done, std::max(1, total)));
        return !dialog->wasCanceled();
    };
}

bool ProgressIndicator::wasCanceled() const
{
    return m_dialog->wasCanceled();
}

} // namespace ReportOutput
