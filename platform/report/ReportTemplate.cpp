/*
 * Turns a report layout into JSON text and back, and answers small questions about one: which
 * parameter, field or box has a name, and what its alignment flags mean to Qt. Saving runs from
 * saveToFile through toJson down to bands, columns, boxes and cells, and loading takes the same
 * path upwards through fromJson. Writers and readers come in pairs whose keys and defaults have to
 * agree. fromJson refuses bad syntax, a foreign format name or a newer version; past those checks
 * a missing value, or one of the wrong JSON type, falls back to a default instead of failing.
 */
#include "platform/report/ReportTemplate.h"

#include <algorithm>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

// fromJson compares the "format" entry with this text exactly, so changing it makes every template
// already saved unreadable.
const QString kFormatName = QStringLiteral("storekeeper-report");
// Files with this version or a lower one are accepted. Raise it when a program that knows only the
// present layout must refuse the new files.
constexpr int kFormatVersion = 1;

// Writers leave out what equals the default, so a template file shows what
// its author set; readers take the default for what is missing.
template <typename T>
void put(QJsonObject& o, const char* key, const T& value, const T& fallback)
{
    // A value equal to the fallback leaves no key behind, so changing a default in a struct also
    // changes what existing files mean.
    if (value != fallback)
        o.insert(QLatin1String(key), value);
}

// For texts whose default is empty. A text with another default needs put(), as totalText does in
// detailToJson, or clearing it would be lost.
void putText(QJsonObject& o, const char* key, const QString& value)
{
    if (!value.isEmpty())
        o.insert(QLatin1String(key), value);
}

// Only a JSON number counts: a quoted "12" gives the fallback, as a missing key does.
double num(const QJsonObject& o, const char* key, double fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : fallback;
}

int integer(const QJsonObject& o, const char* key, int fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toInt() : fallback;
}

bool flag(const QJsonObject& o, const char* key, bool fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : fallback;
}

QString text(const QJsonObject& o, const char* key, const QString& fallback = {})
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

// A missing key or a value of another type gives an empty object, from which the nested readers
// produce their defaults; callers need no check of their own.
QJsonObject object(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toObject();
}

QJsonArray array(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toArray();
}

QString kindName(ReportBox::Kind kind)
{
    switch (kind) {
    case ReportBox::Kind::Field: return QStringLiteral("field");
    case ReportBox::Kind::Summary: return QStringLiteral("summary");
    case ReportBox::Kind::Text: break;
    }
    return QStringLiteral("text");
}

// The reverse of kindName. An unknown name becomes a text box, so a new kind needs its name in
// both functions or it comes back as text after a save.
ReportBox::Kind kindFromName(const QString& name)
{
    if (name == QLatin1String("field"))
        return ReportBox::Kind::Field;
    if (name == QLatin1String("summary"))
        return ReportBox::Kind::Summary;
    return ReportBox::Kind::Text;
}

QJsonObject boxToJson(const ReportBox& b)
{
    // A fresh box supplies the defaults to compare with, and boxFromJson starts from a fresh box
    // too, so both sides follow the struct.
    const ReportBox d;
    QJsonObject o;
    o.insert(QStringLiteral("kind"), kindName(b.kind));
    putText(o, "name", b.name);
    putText(o, "text", b.text);
    putText(o, "field", b.field);
    putText(o, "function", b.function);
    putText(o, "format", b.format);
    // Position and size are written even when they equal the defaults, unlike the properties
    // further down.
    o.insert(QStringLiteral("left"), b.left);
    o.insert(QStringLiteral("top"), b.top);
    o.insert(QStringLiteral("width"), b.width);
    o.insert(QStringLiteral("height"), b.height);
    put(o, "center", b.center, d.center);
    put(o, "align", b.align, d.align);
    // A font that sets nothing is left out; the box then takes everything from the font around it.
    if (!b.font.isEmpty())
        o.insert(QStringLiteral("font"), b.font.toJson());
    put(o, "foreColor", b.foreColor, d.foreColor);
    put(o, "backColor", b.backColor, d.backColor);
    put(o, "border", b.border, d.border);
    put(o, "canGrow", b.canGrow, d.canGrow);
    return o;
}

ReportBox boxFromJson(const QJsonObject& o)
{
    ReportBox b;
    b.kind = kindFromName(text(o, "kind"));
    b.name = text(o, "name");
    b.text = text(o, "text");
    b.field = text(o, "field");
    b.function = text(o, "function");
    b.format = text(o, "format");
    b.left = num(o, "left", b.left);
    b.top = num(o, "top", b.top);
    // The default for a missing width lies above the least size, so only a value in the file can
    // be raised: a width of 0 or -3 becomes 0.1, a missing one stays 3.
    b.width = std::max(ReportLeastBoxCm, num(o, "width", b.width));
    b.height = std::max(ReportLeastBoxCm, num(o, "height", b.height));
    b.center = flag(o, "center", b.center);
    b.align = integer(o, "align", b.align);
    b.font = ReportFont::fromJson(object(o, "font"));
    b.foreColor = integer(o, "foreColor", b.foreColor);
    b.backColor = integer(o, "backColor", b.backColor);
    b.border = flag(o, "border", b.border);
    b.canGrow = flag(o, "canGrow", b.canGrow);
    return b;
}

QJsonObject bandToJson(const ReportBand& band)
{
    QJsonObject o;
    o.insert(QStringLiteral("height"), band.height);
    put(o, "repeatOnPage", band.repeatOnPage, false);
    QJsonArray boxes;
    for (const ReportBox& b : band.boxes)
        boxes.append(boxToJson(b));
    if (!boxes.isEmpty())
        o.insert(QStringLiteral("boxes"), boxes);
    return o;
}

// An absent band arrives here as an empty object and leaves with height 0 and no boxes, the very
// state in which the writers leave a band out.
ReportBand bandFromJson(const QJsonObject& o)
{
    ReportBand band;
    band.height = num(o, "height", 0);
    band.repeatOnPage = flag(o, "repeatOnPage", false);
    for (const QJsonValue& v : array(o, "boxes"))
        band.boxes.push_back(boxFromJson(v.toObject()));
    return band;
}

// A cell that equals the default gives an empty object; detailToJson tests for that and then
// writes no titleCell or contentCell.
QJsonObject cellToJson(const ReportCell& c)
{
    const ReportCell d;
    QJsonObject o;
    put(o, "align", c.align, d.align);
    put(o, "foreColor", c.foreColor, d.foreColor);
    put(o, "backColor", c.backColor, d.backColor);
    if (!c.font.isEmpty())
        o.insert(QStringLiteral("font"), c.font.toJson());
    putText(o, "format", c.format);
    put(o, "canGrow", c.canGrow, d.canGrow);
    put(o, "canShrink", c.canShrink, d.canShrink);
    return o;
}

ReportCell cellFromJson(const QJsonObject& o)
{
    ReportCell c;
    c.align = integer(o, "align", c.align);
    c.foreColor = integer(o, "foreColor", c.foreColor);
    c.backColor = integer(o, "backColor", c.backColor);
    c.font = ReportFont::fromJson(object(o, "font"));
    c.format = text(o, "format");
    c.canGrow = flag(o, "canGrow", c.canGrow);
    c.canShrink = flag(o, "canShrink", c.canShrink);
    return c;
}

// Writes the grid and the free band independently, whichever of the two the report uses.
QJsonObject detailToJson(const ReportDetail& d)
{
    const ReportDetail def;
    QJsonObject o;
    QJsonArray columns;
    for (const ReportColumn& c : d.columns) {
        QJsonObject co;
        putText(co, "name", c.name);
        putText(co, "title", c.title);
        putText(co, "field", c.field);
        co.insert(QStringLiteral("width"), c.width);
        put(co, "visible", c.visible, true);
        const QJsonObject title = cellToJson(c.titleCell);
        if (!title.isEmpty())
            co.insert(QStringLiteral("titleCell"), title);
        const QJsonObject content = cellToJson(c.contentCell);
        if (!content.isEmpty())
            co.insert(QStringLiteral("contentCell"), content);
        putText(co, "total", c.total);
        columns.append(co);
    }
    if (!columns.isEmpty())
        o.insert(QStringLiteral("columns"), columns);
    if (!d.font.isEmpty())
        o.insert(QStringLiteral("font"), d.font.toJson());
    put(o, "rowHeight", d.rowHeight, def.rowHeight);
    put(o, "titleHeight", d.titleHeight, def.titleHeight);
    put(o, "showTitles", d.showTitles, def.showTitles);
    put(o, "titleRepeat", d.titleRepeat, def.titleRepeat);
    put(o, "borders", d.borders, def.borders);
    put(o, "adaptMethod", d.adaptMethod, def.adaptMethod);
    put(o, "fitText", d.fitText, def.fitText);
    // Written with put() because the default is not empty: a cleared label has to stand in the
    // file as "", or loading would bring the default back.
    put(o, "totalText", d.totalText, def.totalText);
    // Either condition is enough, so boxes in a band of height 0 are not lost on saving.
    if (d.band.height > 0 || !d.band.boxes.empty())
        o.insert(QStringLiteral("band"), bandToJson(d.band));
    return o;
}

ReportDetail detailFromJson(const QJsonObject& o)
{
    ReportDetail d;
    for (const QJsonValue& v : array(o, "columns")) {
        const QJsonObject co = v.toObject();
        ReportColumn c;
        c.name = text(co, "name");
        // Title and field fall back to the column name, so a handwritten column with only the name
        // 数量 is titled 数量 and reads the field 数量.
        c.title = text(co, "title", c.name);
        c.field = text(co, "field", c.name);
        // As for boxes, a width too small is raised and not refused: 0.05 becomes 0.2, while a
        // missing width gives 2.5.
        c.width = std::max(ReportLeastColumnCm, num(co, "width", c.width));
        c.visible = flag(co, "visible", true);
        c.titleCell = cellFromJson(object(co, "titleCell"));
        c.contentCell = cellFromJson(object(co, "contentCell"));
        c.total = text(co, "total");
        d.columns.push_back(c);
    }
    d.font = ReportFont::fromJson(object(o, "font"));
    d.rowHeight = num(o, "rowHeight", d.rowHeight);
    d.titleHeight = num(o, "titleHeight", d.titleHeight);
    d.showTitles = flag(o, "showTitles", d.showTitles);
    d.titleRepeat = integer(o, "titleRepeat", d.titleRepeat);
    d.borders = integer(o, "borders", d.borders);
    d.adaptMethod = integer(o, "adaptMethod", d.adaptMethod);
    d.fitText = flag(o, "fitText", d.fitText);
    d.totalText = text(o, "totalText", d.totalText);
    d.band = bandFromJson(object(o, "band"));
    return d;
}

// Callers may pass no error pointer; the failure then shows only in the return value.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

Qt::Alignment ReportAlign::toQt(int flags)
{
    Qt::Alignment a;
    // Masks out the vertical bits so that the horizontal part can be compared as a whole. Flags 34
    // leave 2 here and give a text centred both ways with the test of Middle below; 1 and 4
    // together leave 5, which matches neither side and so centres.
    const int horizontal = flags & (Left | Center | Right);
    if (horizontal == Right)
        a |= Qt::AlignRight;
    else if (horizontal == Left || horizontal == 0)
        a |= Qt::AlignLeft;
    else
        a |= Qt::AlignHCenter;
    // Middle is tested before Bottom and wins when both are set; with neither, the text goes to
    // the top.
    if (flags & Middle)
        a |= Qt::AlignVCenter;
    else if (flags & Bottom)
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignTop;
    return a;
}

ReportFont ReportFont::over(const ReportFont& base) const
{
    ReportFont f = base;
    if (!family.isEmpty())
        f.family = family;
    if (size > 0)
        f.size = size;
    // Tests whether the optional is set, not whether it is true: an explicit false here switches
    // off the bold of the base, while an unset one keeps it.
    if (bold)
        f.bold = bold;
    if (italic)
        f.italic = italic;
    if (underline)
        f.underline = underline;
    return f;
}

QFont ReportFont::toQFont() const
{
    QFont font;
    if (!family.isEmpty())
        font.setFamilies({family});
    // Settles what is still open after inheritance. Qt takes only point sizes above zero, so an
    // inherited size of 0 becomes 10; an empty family is left to Qt's default font.
    font.setPointSizeF(size > 0 ? size : 10);
    font.setBold(bold.value_or(false));
    font.setItalic(italic.value_or(false));
    font.setUnderline(underline.value_or(false));
    return font;
}

// Writes only what the font sets. A stored false differs from a missing key: it overrides the base
// font, where the missing key inherits.
QJsonObject ReportFont::toJson() const
{
    QJsonObject o;
    putText(o, "family", family);
    if (size > 0)
        o.insert(QStringLiteral("size"), size);
    if (bold)
        o.insert(QStringLiteral("bold"), *bold);
    if (italic)
        o.insert(QStringLiteral("italic"), *italic);
    if (underline)
        o.insert(QStringLiteral("underline"), *underline);
    return o;
}

ReportFont ReportFont::fromJson(const QJsonObject& o)
{
    ReportFont f;
    f.family = text(o, "family");
    f.size = num(o, "size", 0);
    // Read without flag(), which would turn a missing key into a definite value and so end the
    // inheritance; a missing or non-boolean entry leaves the optional unset.
    if (o.value(QLatin1String("bold")).isBool())
        f.bold = o.value(QLatin1String("bold")).toBool();
    if (o.value(QLatin1String("italic")).isBool())
        f.italic = o.value(QLatin1String("italic")).toBool();
    if (o.value(QLatin1String("underline")).isBool())
        f.underline = o.value(QLatin1String("underline")).toBool();
    return f;
}

QString ReportFieldTypeName(ReportField::Type type)
{
    switch (type) {
    case ReportField::Type::Number: return QStringLiteral("number");
    case ReportField::Type::Date: return QStringLiteral("date");
    case ReportField::Type::Text: break;
    }
    return QStringLiteral("text");
}

QString WithTemplateExtension(const QString& fileName)
{
    const QString extension = QStringLiteral(".json");
    return fileName.endsWith(extension, Qt::CaseInsensitive) ? fileName : fileName + extension;
}

// The reverse of ReportFieldTypeName; an unknown or missing type reads as text.
ReportField::Type ReportFieldTypeFromName(const QString& name)
{
    if (name == QLatin1String("number"))
        return ReportField::Type::Number;
    if (name == QLatin1String("date"))
        return ReportField::Type::Date;
    return ReportField::Type::Text;
}

// Names must match in letter case, and the first of several equal names wins. The pointer leads
// into the parameters vector, so adding or removing a parameter can invalidate it.
ReportParameter* ReportTemplate::parameter(const QString& name)
{
    for (ReportParameter& p : parameters) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

const ReportParameter* ReportTemplate::parameter(const QString& name) const
{
    // The cast is harmless because the other overload only searches, and the result is handed on
    // as const.
    return const_cast<ReportTemplate*>(this)->parameter(name);
}

// Unlike parameter() and box(), this ignores letter case: "Price" finds "PRICE". The first match
// counts, and -1 means there is none.
int ReportTemplate::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// The pointers lead into the bands' own vectors: use them to change boxes in place, and fetch them
// again after a box has been added or removed.
std::vector<ReportBox*> ReportTemplate::allBoxes()
{
    std::vector<ReportBox*> out;
    for (ReportBand* band : {&pageHeader, &reportHeader, &detail.band, &reportFooter, &pageFooter}) {
        for (ReportBox& b : band->boxes)
            out.push_back(&b);
    }
    return out;
}

// Searches in the order of allBoxes(), so of two boxes with the same name the one in the earlier
// band is found.
ReportBox* ReportTemplate::box(const QString& name)
{
    for (ReportBox* b : allBoxes()) {
        if (b->name == name)
            return b;
    }
    return nullptr;
}

QJsonObject ReportTemplate::toJson() const
{
    const ReportPage dp;
    // QJsonObject keeps its keys sorted, so the order of the inserts below does not show in the
    // file.
    QJsonObject o;
    o.insert(QStringLiteral("format"), kFormatName);
    o.insert(QStringLiteral("version"), kFormatVersion);
    putText(o, "title", title);

    QJsonObject po;
    po.insert(QStringLiteral("width"), page.width);
    po.insert(QStringLiteral("height"), page.height);
    put(po, "landscape", page.landscape, dp.landscape);
    po.insert(QStringLiteral("marginLeft"), page.marginLeft);
    po.insert(QStringLiteral("marginTop"), page.marginTop);
    po.insert(QStringLiteral("marginRight"), page.marginRight);
    po.insert(QStringLiteral("marginBottom"), page.marginBottom);
    o.insert(QStringLiteral("page"), po);
    o.insert(QStringLiteral("font"), font.toJson());

    QJsonArray params;
    for (const ReportParameter& p : parameters)
        params.append(QJsonObject{{QStringLiteral("name"), p.name}, {QStringLiteral("value"), p.value}});
    if (!params.isEmpty())
        o.insert(QStringLiteral("parameters"), params);

    QJsonArray fs;
    for (const ReportField& f : fields)
        fs.append(QJsonObject{{QStringLiteral("name"), f.name}, {QStringLiteral("type"), ReportFieldTypeName(f.type)}});
    if (!fs.isEmpty())
        o.insert(QStringLiteral("fields"), fs);

    // Bound names are kept even when the SQL is still empty.
    if (!query.sql.isEmpty() || !query.bind.isEmpty()) {
        QJsonObject qo;
        qo.insert(QStringLiteral("sql"), query.sql);
        if (!query.bind.isEmpty())
            qo.insert(QStringLiteral("bind"), QJsonArray::fromStringList(query.bind));
        o.insert(QStringLiteral("query"), qo);
    }

    // The same keys are read one by one in fromJson; a band added here needs its line there, and
    // in allBoxes() to be found by name.
    const std::pair<const char*, const ReportBand*> bands[] = {
        {"pageHeader", &pageHeader}, {"reportHeader", &reportHeader},
        {"reportFooter", &reportFooter}, {"pageFooter", &pageFooter}};
    for (const auto& [key, band] : bands) {
        if (band->height > 0 || !band->boxes.empty())
            o.insert(QLatin1String(key), bandToJson(*band));
    }
    o.insert(QStringLiteral("detail"), detailToJson(detail));
    return o;
}

std::optional<ReportTemplate> ReportTemplate::fromJson(const QByteArray& data, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        setError(error, QStringLiteral("报表模板格式错误(第%1字节):%2").arg(parseError.offset).arg(parseError.errorString()));
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    // A document that is not an object, such as an array, gives an empty object here and is
    // refused for lacking the format name.
    if (o.value(QStringLiteral("format")).toString() != kFormatName) {
        setError(error, QStringLiteral("不是本系统的报表模板文件"));
        return std::nullopt;
    }
    // A missing version reads as 0 and passes; 2 would be refused while kFormatVersion is 1.
    if (o.value(QStringLiteral("version")).toInt() > kFormatVersion) {
        setError(error, QStringLiteral("报表模板的版本较新,请升级程序"));
        return std::nullopt;
    }

    // Starts out with the defaults, and most reads below pass the member's present value as their
    // fallback.
    ReportTemplate t;
    t.title = text(o, "title");
    const QJsonObject po = object(o, "page");
    t.page.width = num(po, "width", t.page.width);
    t.page.height = num(po, "height", t.page.height);
    t.page.landscape = flag(po, "landscape", t.page.landscape);
    t.page.marginLeft = num(po, "marginLeft", t.page.marginLeft);
    t.page.marginTop = num(po, "marginTop", t.page.marginTop);
    t.page.marginRight = num(po, "marginRight", t.page.marginRight);
    t.page.marginBottom = num(po, "marginBottom", t.page.marginBottom);
    // Laid over the default font, so an entry holding only size 12 gives 宋体 at 12 points, not
    // bold. Taken alone it would leave the family empty and the styles unset, with no outer font
    // to inherit from.
    if (o.contains(QStringLiteral("font")))
        t.font = ReportFont::fromJson(object(o, "font")).over(t.font);

    for (const QJsonValue& v : array(o, "parameters")) {
        const QJsonObject p = v.toObject();
        t.parameters.push_back({text(p, "name"), text(p, "value")});
    }
    for (const QJsonValue& v : array(o, "fields")) {
        const QJsonObject f = v.toObject();
        t.fields.push_back({text(f, "name"), ReportFieldTypeFromName(text(f, "type"))});
    }
    const QJsonObject qo = object(o, "query");
    t.query.sql = text(qo, "sql");
    // The order matters, since each name belongs to the "?" at its position. An entry that is no
    // string becomes an empty name but keeps its place, so the later ones do not shift.
    for (const QJsonValue& v : array(qo, "bind"))
        t.query.bind << v.toString();

    t.pageHeader = bandFromJson(object(o, "pageHeader"));
    t.reportHeader = bandFromJson(object(o, "reportHeader"));
    t.reportFooter = bandFromJson(object(o, "reportFooter"));
    t.pageFooter = bandFromJson(object(o, "pageFooter"));
    t.detail = detailFromJson(object(o, "detail"));
    return t;
}

std::optional<ReportTemplate> ReportTemplate::loadFromFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("无法打开报表模板文件 %1:%2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return fromJson(file.readAll(), error);
}

bool ReportTemplate::saveToFile(const QString& path, QString* error) const
{
    // QSaveFile writes beside the target and replaces it only in commit(); leaving early drops the
    // temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("无法写入报表模板文件 %1:%2").arg(path, file.errorString()));
        return false;
    }
    // The result is not tested here because QSaveFile remembers a failed write and commit() then
    // returns false.
    file.write(QJsonDocument(toJson()).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        setError(error, QStringLiteral("无法写入报表模板文件 %1:%2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
