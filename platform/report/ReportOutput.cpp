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
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "platform/report/Report.h"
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

std::optional<double> sheetNumber(const QString& text)
{
    if (text.size() > 16 || !isPlainDecimal(text))
        return std::nullopt;
    // Plain ASCII by now; read as correctly rounded as QString::toDouble reads it.
    char digits[16];
    qsizetype n = 0;
    for (const QChar c : text) {
        if (c != u'\n')
            digits[n++] = static_cast<char>(c.unicode());
    }
    double value = 0;
    const auto [end, status] = std::from_chars(digits, digits + n, value);
    return status == std::errc() && end == digits + n ? std::optional<double>(value) : std::nullopt;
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

class XlsxWriter {
public:
    XlsxWriter(Report& report, const ReportProgress& progress) : m_report(report), m_design(report.design()), m_progress(progress) {}

    bool write(const QString& path, QString* error)
    {
        const QByteArray file = QFile::encodeName(path);
        lxw_workbook_options options{};
        options.use_zip64 = LXW_TRUE;
        m_book = workbook_new_opt(file.constData(), &options);
        if (!m_book) {
            setError(error, QStringLiteral("无法创建Excel文件 ") + path);
            return false;
        }
        m_sheet = workbook_add_worksheet(m_book, sheetName(m_design.title).toUtf8().constData());
        const bool ok = writeSheet();
        const lxw_error status = workbook_close(m_book);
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

private:
    struct Column {
        const ReportColumn* column;
        int field;
        lxw_format* title;
        lxw_format* content;
        lxw_format* total;
    };

    // What a grid cell's format is made of.
    struct CellLook {
        ReportFont font;
        bool bold;
        int align;
        int backColor;
        int foreColor;
        bool wrap;
        bool operator==(const CellLook&) const = default;
    };

    // Columns that look alike share one format. The library looks up a
    // format that equals an earlier one again for every cell written with
    // it, which cost more than writing the cells.
    lxw_format* cellFormat(const ReportCell& cell, bool bold)
    {
        const ReportFont font = cell.font.over(m_design.detail.font.over(m_design.font));
        const CellLook look{font, bold, cell.align, cell.backColor, cell.foreColor, cell.canGrow};
        for (const auto& [known, format] : m_cellFormats) {
            if (known == look)
                return format;
        }
        lxw_format* f = workbook_add_format(m_book);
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
        lxw_format* f = workbook_add_format(m_book);
        applyFont(f, box.font.over(m_design.font));
        format_set_align(f, horizontalAlign(box.align));
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (box.foreColor != -1)
            format_set_font_color(f, sheetColor(box.foreColor));
        return f;
    }

    void writeText(int row, int col, const QString& text, lxw_format* format)
    {
        worksheet_write_string(m_sheet, row, static_cast<lxw_col_t>(col), text.toUtf8().constData(), format);
    }

    void writeValue(int row, const Column& c, int record)
    {
        const QVariant v = m_report.records().value(record, c.field);
        const auto col = static_cast<lxw_col_t>(&c - m_columns.data());
        const int type = v.typeId();
        const bool number = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double
            || type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Float;
        if (number && c.column->contentCell.format.isEmpty() && !v.isNull()) {
            worksheet_write_number(m_sheet, row, col, v.toDouble(), c.content);
            return;
        }
        const QString text = FormatReportValue(v, c.column->contentCell.format);
        // Grids hand their cells over as texts; their amounts must still add up in the sheet.
        const std::optional<double> asNumber = c.column->contentCell.format.isEmpty() ? sheetNumber(text) : std::nullopt;
        if (text.isEmpty())
            worksheet_write_blank(m_sheet, row, col, c.content);
        else if (asNumber)
            worksheet_write_number(m_sheet, row, col, *asNumber, c.content);
        else
            writeText(row, static_cast<int>(col), text, c.content);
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
    void writeBand(const ReportBand& band, int record)
    {
        if (band.boxes.empty())
            return;
        std::map<long, std::vector<const ReportBox*>> lines;
        for (const ReportBox& b : band.boxes)
            lines[std::lround(b.top * 10)].push_back(&b);
        const std::vector<double> edges = columnEdges();
        const int lastColumn = std::max(0, static_cast<int>(m_columns.size()) - 1);
        for (auto& [top, boxes] : lines) {
            std::sort(boxes.begin(), boxes.end(), [](const ReportBox* a, const ReportBox* b) { return a->left < b->left; });
            std::vector<bool> taken(static_cast<size_t>(lastColumn + 1), false);
            for (const ReportBox* b : boxes) {
                const QString text = m_report.boxText(*b, record);
                if (text.isEmpty())
                    continue;
                lxw_format* f = boxFormat(*b);
                if (b->center && boxes.size() == 1 && lastColumn > 0) {
                    worksheet_merge_range(m_sheet, m_row, 0, m_row, static_cast<lxw_col_t>(lastColumn),
                                          text.toUtf8().constData(), f);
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
    }

    bool writeGrid()
    {
        const ReportDetail& d = m_design.detail;
        const ReportRecordset& records = m_report.records();
        if (d.showTitles) {
            for (const Column& c : m_columns)
                writeText(m_row, static_cast<int>(&c - m_columns.data()), c.column->title, c.title);
            ++m_row;
        }
        const int count = records.recordCount();
        for (int r = 0; r < count; ++r) {
            if (m_progress && r % 500 == 0 && !m_progress(r, count))
                return false;
            for (const Column& c : m_columns)
                writeValue(m_row, c, r);
            ++m_row;
        }
        const bool totals = std::any_of(m_columns.begin(), m_columns.end(), [](const Column& c) { return !c.column->total.isEmpty(); });
        if (totals) {
            bool labelled = false;
            for (const Column& c : m_columns) {
                const int col = static_cast<int>(&c - m_columns.data());
                if (!c.column->total.isEmpty()) {
                    const QVariant v = ReportSummary(records, c.column->field, c.column->total);
                    if (c.column->contentCell.format.isEmpty() && v.isValid())
                        worksheet_write_number(m_sheet, m_row, static_cast<lxw_col_t>(col), v.toDouble(), c.total);
                    else
                        writeText(m_row, col, FormatReportValue(v, c.column->contentCell.format), c.total);
                } else if (!labelled) {
                    writeText(m_row, col, d.totalText, c.total);
                    labelled = true;
                } else {
                    worksheet_write_blank(m_sheet, m_row, static_cast<lxw_col_t>(col), c.total);
                }
            }
            ++m_row;
        }
        return true;
    }

    // A report without a grid (cards, vouchers) gives its records as a table
    // of every field.
    bool writeFieldTable()
    {
        const ReportRecordset& records = m_report.records();
        lxw_format* title = workbook_add_format(m_book);
        format_set_bold(title);
        format_set_border(title, LXW_BORDER_THIN);
        lxw_format* content = workbook_add_format(m_book);
        format_set_border(content, LXW_BORDER_THIN);
        for (int f = 0; f < records.fieldCount(); ++f)
            writeText(m_row, f, records.fieldName(f), title);
        ++m_row;
        const int count = records.recordCount();
        for (int r = 0; r < count; ++r) {
            if (m_progress && r % 500 == 0 && !m_progress(r, count))
                return false;
            for (int f = 0; f < records.fieldCount(); ++f)
                writeText(m_row, f, FormatReportValue(records.value(r, f), QString()), content);
            ++m_row;
        }
        return true;
    }

    bool writeSheet()
    {
        const ReportDetail& d = m_design.detail;
        for (const ReportColumn& c : d.columns) {
            if (!c.visible)
                continue;
            Column col{&c, m_report.records().fieldIndex(c.field), cellFormat(c.titleCell, false),
                       cellFormat(c.contentCell, false), cellFormat(c.contentCell, true)};
            m_columns.push_back(col);
        }
        for (size_t i = 0; i < m_columns.size(); ++i) {
            // About 5.4 characters of the default font to the centimetre.
            const double chars = std::max(4.0, m_columns[i].column->width * 5.4);
            worksheet_set_column(m_sheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), chars, nullptr);
        }
        const int records = m_report.records().recordCount();
        writeBand(m_design.pageHeader, 0);
        writeBand(m_design.reportHeader, 0);
        bool ok = true;
        if (!d.columns.empty())
            ok = writeGrid();
        else if (d.band.height > 0)
            ok = writeFieldTable();
        if (!ok)
            return false;
        writeBand(m_design.reportFooter, records - 1);
        writeBand(m_design.pageFooter, records - 1);
        if (m_progress)
            m_progress(records, records);
        return true;
    }

    Report& m_report;
    const ReportTemplate& m_design;
    const ReportProgress& m_progress;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    std::vector<Column> m_columns;
    std::vector<std::pair<CellLook, lxw_format*>> m_cellFormats;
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

bool exportXlsx(Report& report, const QString& path, QString* error, const ReportProgress& progress)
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
    if (!XlsxWriter(report, progress).write(temporary.fileName(), error))
        return false;
    temporary.setAutoRemove(false);
    return replaceFile(temporary.fileName(), path, error);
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
