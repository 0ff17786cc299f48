#pragma once

#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

// Reading back what the program wrote, with the tools a user would have:
// pdftotext for PDF files, the zip container of .xlsx workbooks.

// The text of a PDF file, in reading order; empty when it cannot be read.
QString PdfText(const QString& path);

// The words of a PDF file with their boxes in points from the top-left of
// their page.
struct PdfWord {
    int page = 0;
    QString text;
    QRectF box;
};
std::vector<PdfWord> PdfWords(const QString& path);

// The cells of a worksheet of an .xlsx file (the first unless told) by
// reference ("A1"), strings and numbers as their texts; empty when it cannot
// be read.
QMap<QString, QString> XlsxCells(const QString& path, int sheet = 1);
// The references of the cells of a worksheet that hold numbers.
QStringList XlsxNumberCells(const QString& path, int sheet = 1);
// The names of the workbook's sheets in their order.
QStringList XlsxSheetNames(const QString& path);
// The number format of each cell of the first worksheet by reference
// ("0.00", "General" for none).
QMap<QString, QString> XlsxNumberFormats(const QString& path);
