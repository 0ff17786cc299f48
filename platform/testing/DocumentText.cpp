/*
 * Turns PDF and .xlsx files into plain values by running pdftotext or unzip and parsing what they
 * print. Workbook functions pull single XML entries out of the archive and walk them with a stream
 * reader. Cell texts also need the shared strings, and number formats the styles, so those entries
 * are read before the sheet. A tool that fails yields no bytes, which the readers take as a
 * document without content.
 */
#include "platform/testing/DocumentText.h"

#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

// Gives the program's standard output, or nothing when it cannot start, takes over 60 seconds,
// crashes or exits non-zero. Output printed before such a failure is dropped, so callers get no
// half document.
QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

QByteArray zipEntry(const QString& path, const QString& entry)
{
    return run(QStringLiteral("unzip"), {QStringLiteral("-p"), path, entry});
}

QString sheetEntry(int sheet)
{
    return QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet);
}

} // namespace

QString PdfText(const QString& path)
{
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}));
}

std::vector<PdfWord> PdfWords(const QString& path)
{
    std::vector<PdfWord> words;
    const QByteArray html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QXmlStreamReader xml(html);
    int page = 0;
    // atEnd() also turns true on a parse error, so empty or broken input ends the loop and leaves
    // the words read so far.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            PdfWord w;
            w.page = page;
            const double x0 = a.value(QLatin1String("xMin")).toDouble();
            const double y0 = a.value(QLatin1String("yMin")).toDouble();
            const double x1 = a.value(QLatin1String("xMax")).toDouble();
            const double y1 = a.value(QLatin1String("yMax")).toDouble();
            w.box = QRectF(QPointF(x0, y0), QPointF(x1, y1));
            w.text = xml.readElementText();
            words.push_back(w);
        }
    }
    return words;
}

QMap<QString, QString> XlsxCells(const QString& path, int sheet)
{
    QStringList shared;
    {
        QXmlStreamReader xml(zipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inItem = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inItem) {
                // A string with mixed formatting is split over several t elements within one si.
                // Joining them keeps one list entry per si, which the cells' indexes rely on.
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
                shared << current;
                inItem = false;
            }
        }
    }
    QMap<QString, QString> cells;
    QXmlStreamReader xml(zipEntry(path, sheetEntry(sheet)));
    QString ref;
    QString type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("c")) {
            // Kept outside the loop because the value arrives later, in a child element. A cell
            // without a value gets no entry.
            ref = xml.attributes().value(QLatin1String("r")).toString();
            type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.name() == QLatin1String("v")) {
            const QString v = xml.readElementText();
            // Type s means that v is an index into the shared strings: a v of 3 gives the fourth
            // string. Other types keep v as written; an index out of range gives an empty text.
            cells.insert(ref, type == QLatin1String("s") ? shared.value(v.toInt()) : v);
        } else if (xml.name() == QLatin1String("t") && type == QLatin1String("inlineStr")) {
            cells.insert(ref, xml.readElementText());
        }
    }
    return cells;
}

QStringList XlsxNumberCells(const QString& path, int sheet)
{
    QStringList numbers;
    QXmlStreamReader xml(zipEntry(path, sheetEntry(sheet)));
    QString ref;
    bool number = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            // A missing type means a number in this format; strings, booleans, errors and formula
            // texts carry a type of their own.
            number = type.isEmpty() || type == QLatin1String("n");
        } else if (xml.name() == QLatin1String("v") && number) {
            numbers << ref;
        }
    }
    return numbers;
}

QStringList XlsxSheetNames(const QString& path)
{
    QStringList names;
    QXmlStreamReader xml(zipEntry(path, QStringLiteral("xl/workbook.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
            names << xml.attributes().value(QLatin1String("name")).toString();
    }
    return names;
}

QMap<QString, QString> XlsxNumberFormats(const QString& path)
{
    // The sheet's own formats by id, after the built-in ones it may use.
    QMap<int, QString> codes = {{0, QStringLiteral("General")}, {1, QStringLiteral("0")},
                                {2, QStringLiteral("0.00")},    {3, QStringLiteral("#,##0")},
                                {4, QStringLiteral("#,##0.00")}};
    QStringList byStyle;
    {
        QXmlStreamReader xml(zipEntry(path, QStringLiteral("xl/styles.xml")));
        bool cellStyles = false;
        while (!xml.atEnd()) {
            xml.readNext();
            // Checked ahead of the start element filter, which would skip this end tag. The flag
            // matters because cellStyleXfs holds xf elements too, and counting those would shift
            // the style indexes.
            if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
                cellStyles = false;
            if (!xml.isStartElement())
                continue;
            const auto a = xml.attributes();
            // The format codes precede cellXfs in the styles, so they are known when an xf refers
            // to them. If id 164 is 0.000 and the third cell xf uses 164, byStyle[2] becomes
            // 0.000; an id without a known code becomes a question mark.
            if (xml.name() == QLatin1String("numFmt"))
                codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            else if (xml.name() == QLatin1String("cellXfs"))
                cellStyles = true;
            else if (xml.name() == QLatin1String("xf") && cellStyles)
                byStyle << codes.value(a.value(QLatin1String("numFmtId")).toInt(), QStringLiteral("?"));
        }
    }
    QMap<QString, QString> formats;
    QXmlStreamReader xml(zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            const auto a = xml.attributes();
            // A cell without s counts as style 0, since an empty text converts to 0. An index past
            // the list gives General.
            formats.insert(a.value(QLatin1String("r")).toString(), byStyle.value(a.value(QLatin1String("s")).toInt(), QStringLiteral("General")));
        }
    }
    return formats;
}
