#pragma once

#include <QFont>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A report layout as it is stored in a template file of the Reports folder
// (JSON). Lengths are centimetres, font sizes points, colours Windows colour
// values (0x00BBGGRR, -1 for none), as the windows that build or change
// reports in code pass them.

// Text alignment flags: horizontal 1 left, 2 centre, 4 right; vertical
// 16 top, 32 middle, 64 bottom. 34 is the centred cell of the grid reports.
namespace ReportAlign {
constexpr int Left = 1;
constexpr int Center = 2;
constexpr int Right = 4;
constexpr int Top = 16;
constexpr int Middle = 32;
constexpr int Bottom = 64;
constexpr int MiddleCenter = Middle | Center;
// The Qt alignment of a flag value; several horizontal bits centre the text.
Qt::Alignment toQt(int flags);
} // namespace ReportAlign

// A font that takes what it leaves open from the font around it.
struct ReportFont {
    QString family;
    double size = 0;  // points; 0 = inherited
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;

    bool isEmpty() const { return family.isEmpty() && size <= 0 && !bold && !italic && !underline; }
    // This font laid over the base.
    ReportFont over(const ReportFont& base) const;
    QFont toQFont() const;
    QJsonObject toJson() const;
    static ReportFont fromJson(const QJsonObject& object);
    bool operator==(const ReportFont&) const = default;
};

// One box of a band. Texts may name parameters and fields in braces:
// "单号:{参数2}", "{物品名称}"; "{页码}" and "{总页数}" give the page
// numbers, "{{" and "}}" stand for the braces themselves.
// The least sizes the designer gives a box and a column, in centimetres.
// A template edited by hand with a smaller, zero or negative one is read
// with these: its values are printed, not dropped.
constexpr double ReportLeastBoxCm = 0.1;
constexpr double ReportLeastColumnCm = 0.2;

struct ReportBox {
    enum class Kind { Text, Field, Summary };
    Kind kind = Kind::Text;
    QString name;
    QString text;      // Text boxes
    QString field;     // Field and Summary boxes
    QString function;  // Summary boxes: sum, count, avg, min, max
    QString format;    // number or date format of Field and Summary boxes
    double left = 0;
    double top = 0;
    double width = 3;
    double height = 0.6;
    bool center = false;  // centred across the page, left ignored
    int align = ReportAlign::Left | ReportAlign::Middle;
    ReportFont font;
    int foreColor = -1;
    int backColor = -1;
    bool border = false;
    bool canGrow = false;  // wraps and takes the height its text needs

    bool operator==(const ReportBox&) const = default;
};

struct ReportBand {
    double height = 0;  // 0 = the band is absent
    bool repeatOnPage = false;  // report header only: again at the top of every page
    std::vector<ReportBox> boxes;
    bool operator==(const ReportBand&) const = default;
};

struct ReportCell {
    int align = ReportAlign::MiddleCenter;
    int foreColor = -1;
    int backColor = -1;
    ReportFont font;
    QString format;
    bool canGrow = false;
    bool canShrink = false;
    bool operator==(const ReportCell&) const = default;
};

// One column of the detail grid.
struct ReportColumn {
    QString name;
    QString title;
    QString field;
    double width = 2.5;
    bool visible = true;
    ReportCell titleCell;
    ReportCell contentCell;
    QString total;  // summary function of the total row, empty for none
    bool operator==(const ReportColumn&) const = default;
};

struct ReportField {
    enum class Type { Text, Number, Date };
    QString name;
    Type type = Type::Text;
    bool operator==(const ReportField&) const = default;
};

struct ReportParameter {
    QString name;
    QString value;
    bool operator==(const ReportParameter&) const = default;
};

// The detail part: either a grid of columns, one row per record, or, when it
// has no columns, a free band of boxes repeated for every record (cards,
// vouchers).
struct ReportDetail {
    std::vector<ReportColumn> columns;
    ReportFont font;
    double rowHeight = 0.58;
    double titleHeight = 0.58;
    bool showTitles = true;
    int titleRepeat = 2;  // 1 first page only, 2 every page
    int borders = 7;      // 1 outer frame, 2 row lines, 4 column lines
    int adaptMethod = 3;  // 3 widens or narrows the columns to the page width, 0 keeps them
    bool fitText = true;  // words wrap in their cell; a whole number, code or date shrinks instead
    QString totalText = QStringLiteral("合计");
    ReportBand band;      // the free band
    bool operator==(const ReportDetail&) const = default;
};

// The query of a report runs on the connection the program lends it; "?"
// placeholders are bound, in order, to the named parameters of "bind".
struct ReportQuery {
    QString sql;
    QStringList bind;
    bool operator==(const ReportQuery&) const = default;
};

struct ReportPage {
    double width = 21.0;
    double height = 29.7;
    bool landscape = false;
    double marginLeft = 1.5;
    double marginTop = 1.5;
    double marginRight = 1.5;
    double marginBottom = 1.5;
    double printableWidth() const { return (landscape ? height : width) - marginLeft - marginRight; }
    double printableHeight() const { return (landscape ? width : height) - marginTop - marginBottom; }
    bool operator==(const ReportPage&) const = default;
};

struct ReportTemplate {
    QString title;
    ReportPage page;
    ReportFont font{QStringLiteral("宋体"), 10, false, false, false};
    std::vector<ReportParameter> parameters;
    std::vector<ReportField> fields;
    ReportQuery query;
    ReportBand pageHeader;
    ReportBand reportHeader;
    ReportDetail detail;
    ReportBand reportFooter;
    ReportBand pageFooter;

    ReportParameter* parameter(const QString& name);
    const ReportParameter* parameter(const QString& name) const;
    int fieldIndex(const QString& name) const;
    // Every box of every band, for the designer and for checks.
    std::vector<ReportBox*> allBoxes();
    ReportBox* box(const QString& name);

    QJsonObject toJson() const;
    // False with a reason when the text is not a template of this program.
    static std::optional<ReportTemplate> fromJson(const QByteArray& data, QString* error = nullptr);
    static std::optional<ReportTemplate> loadFromFile(const QString& path, QString* error = nullptr);
    // Written through a temporary file, so a failed save leaves the old file whole.
    bool saveToFile(const QString& path, QString* error = nullptr) const;

    bool operator==(const ReportTemplate&) const = default;
};

QString ReportFieldTypeName(ReportField::Type type);

// A chosen template file name with the template extension: kept when it
// ends in ".json" in any letter case, appended otherwise.
QString WithTemplateExtension(const QString& fileName);
ReportField::Type ReportFieldTypeFromName(const QString& name);
