/*
 * Writes an asset's pending picture, document and custom value changes to the database, and
 * supplies what surrounds that: new numbers, the list queries, the viewing of stored content and
 * new grid rows. AddAssetSaveParts packs the three writers into the save request; a part gets the
 * connection and the asset number only when it runs. The writers go through their changes in order
 * and stop at the first failure, leaving the undoing to the caller's transaction. Rows appended to
 * a grid here are marked new, and for custom values that mark later selects the insert.
 */
#include "assets/AssetEditorParts.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "assets/AssetSave.h"
#include "assets/AssetWindowParts.h"
#include "assets/ScratchFiles.h"
#include "core/Globals.h"
#include "core/SerialNumbers.h"
#include "masterdata/GoodsCatalogue.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/MessageBoxService.h"
#include "schema/ColumnLengths.h"

// The writers below take their changes as parameters and neither read nor clear these lists, so
// emptying them is up to the editor.
QList<PictureChange> gAssetPictureChanges;
QList<DocumentChange> gAssetDocumentChanges;
bool gAssetCopyMode = false;
QList<QPair<QString, QString>> gAssetFieldSnapshot;

namespace {

// The bound order differs: the insert starts with the asset number, while the other three picture
// statements end with picture number, then asset number. exactlyOne relies on that order for its
// count.
const char* const kInsertPicture = "INSERT INTO 图片信息 (资产编号, 图片编号, 图片数据, 图片说明) VALUES (?, ?, ?, ?)";
const char* const kDeletePicture = "DELETE FROM 图片信息 WHERE 图片编号 = ? AND 资产编号 = ?";
const char* const kCountPicture = "SELECT COUNT(*) FROM 图片信息 WHERE 图片编号 = ? AND 资产编号 = ?";
const char* const kUpdatePicture = "UPDATE 图片信息 SET 图片数据 = ?, 图片说明 = ? WHERE 图片编号 = ? AND 资产编号 = ?";

// Here the asset number is the third value, unlike in the picture insert.
const char* const kInsertDocument = "INSERT INTO 文档信息 (编号, 名称, 资产编号, 文档) VALUES (?, ?, ?, ?)";
const char* const kDeleteDocument = "DELETE FROM 文档信息 WHERE 编号 = ? AND 资产编号 = ?";
const char* const kCountDocument = "SELECT COUNT(*) FROM 文档信息 WHERE 编号 = ? AND 资产编号 = ?";
const char* const kUpdateDocument = "UPDATE 文档信息 SET 文档 = ?, 名称 = ? WHERE 编号 = ? AND 资产编号 = ?";

const char* const kInsertCustom = "INSERT INTO 自定数据 (资产编号, 自定编号, 自定名称, 自定数据) VALUES (?, ?, ?, ?)";
// Asset number first, item number second: the reverse of the picture and document counts, so this
// statement cannot be handed to exactlyOne as it is.
const char* const kCountCustom = "SELECT COUNT(*) FROM 自定数据 WHERE 资产编号 = ? AND 自定编号 = ?";
const char* const kUpdateCustom = "UPDATE 自定数据 SET 自定数据 = ? WHERE 资产编号 = ? AND 自定编号 = ?";
const char* const kDeleteCustom = "DELETE FROM 自定数据 WHERE 资产编号 = ? AND 自定编号 = ?";
const char* const kIsGlobalItem = "SELECT 1 FROM 全局定义 WHERE 编号 = ?";

// Global items come in once with an empty value, and the asset's stored values are added to them.
// A global item with the stored value "A" gives the rows '' and 'A', which group to MAX 'A' and
// count 2; without a stored value it gives '' and count 1. An own item has no global row, so it
// also counts 1. COALESCE prefers the global name: after a renaming, the stored name would
// otherwise split one item into two lines.
const char* const kCustomPage =
    "SELECT 项目编号, 项目名称, MAX(项目内容) AS 项目内容, COUNT(项目编号) AS 重复编号 FROM ("
    "SELECT 编号 AS 项目编号, 名称 AS 项目名称, '' AS 项目内容 FROM 全局定义 UNION ALL "
    "SELECT 自定数据.自定编号 AS 项目编号, COALESCE(全局定义.名称, 自定数据.自定名称) AS 项目名称, "
    "自定数据.自定数据 AS 项目内容 FROM 自定数据 LEFT OUTER JOIN 全局定义 ON 自定数据.自定编号 = 全局定义.编号 "
    "WHERE 自定数据.资产编号 = ?) 自定信息 GROUP BY 项目编号, 项目名称 "
    // GROUP BY alone leaves the order to the backend: one would list the
    // lines in another order than the other.
    "ORDER BY 项目编号, 项目名称";

const char* const kPictureList = "SELECT 图片编号, 资产编号, 图片说明, 图片数据 FROM 图片信息 WHERE 资产编号 = ?";
const char* const kDocumentList = "SELECT 编号, 名称 FROM 文档信息 WHERE 资产编号 = ?";

// How many stored rows a replacement would change; it must be exactly one.
bool exactlyOne(Connection& connection, const char* countSql, const QString& number, const QString& assetNo,
                const QString& duplicateText)
{
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(countSql), {number, assetNo}))
        return false;
    // No row is refused just like two or more: an update that matches nothing would succeed and
    // the change would vanish unnoticed.
    if (rs.eof() || rs.field(0).toLongLong() != 1) {
        connection.setError(duplicateText);
        return false;
    }
    return true;
}

// The content of a chosen document as it is now; the file was only named
// when it was chosen.
bool readDocument(Connection& connection, const DocumentChange& change, QByteArray* bytes)
{
    QFile file(change.path);
    if (!file.open(QIODevice::ReadOnly)) {
        connection.setError(change.名称 + QStringLiteral(": ") + file.errorString());
        return false;
    }
    // Tested before reading, so that a huge file is not loaded first. The limit itself is already
    // too much: 5242879 bytes pass, 5242880 do not.
    if (file.size() >= kAssetDocumentLimit) {
        connection.setError(change.名称 + QStringLiteral(": 文件已达到5M"));
        return false;
    }
    *bytes = file.readAll();
    // The file can grow between size() and readAll(), and readAll() returns whatever it got before
    // an error, so both are tested again on the bytes actually read.
    if (file.error() != QFileDevice::NoError || bytes->size() >= kAssetDocumentLimit) {
        connection.setError(change.名称 + QStringLiteral(": ") + file.errorString());
        return false;
    }
    return true;
}

// The cells are placed by fixed position, and AccessoryRowsOf reads them back by the same
// positions. A change to the column order has to be made in both, and in the caption string below.
void appendAccessoryRow(FlexGrid& grid, const QString& number, const GoodsPick& pick)
{
    if (grid.Cols() < 10) {
        grid.setFormatString(QStringLiteral("编号|物品编号|名称|规格|单位|单价|数量|入帐日期|过保日期|备注"));
        FormatAccessoryColumns(grid);
    }
    // The two empty cells are 入帐日期 and 过保日期, which a picked item does not bring along.
    const QStringList cells = {number, pick.编号, pick.名称, pick.规格, pick.单位, pick.单价, pick.数量, {}, {}, pick.备注};
    grid.AddRow(cells);
    const int row = grid.Rows() - 1;
    // The picked numbers are whole; the grid shows them as it shows numbers.
    grid.setNumberMatrix(row, 5, pick.单价);
    grid.setNumberMatrix(row, 6, pick.数量);
    // Set after AddRow, because the state belongs to the row just appended, the last one.
    grid.setRowData(row, ASSET_ROW_NEW);
}

} // namespace

bool ConvertPicture(const QByteArray& bytes, int format, QByteArray* out)
{
    // Indexed by the format code; slot 0 only shifts the names so that code 1 meets "bmp", and the
    // range test below keeps it from being used.
    static const char* const kFormats[] = {"", "bmp", "jpeg", "gif", "tiff", "png"};
    if (bytes.isEmpty() || format < 1 || format > 5)
        return false;
    // QImageReader opens the buffer itself and recognises the format from the content, so the
    // caller need not know what kind of picture it has. Only one image is read: an animation is
    // reduced to a single frame.
    QBuffer input;
    input.setData(bytes);
    QImageReader reader(&input);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    // Encoded into a local array first, so that *out stays untouched when writing fails.
    QByteArray encoded;
    QBuffer output(&encoded);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, kFormats[format]);
    if (!writer.write(image))
        return false;
    *out = encoded;
    return true;
}

QString NewPictureNumber(Connection& connection)
{
    return MakeSerialNumber(connection, QStringLiteral("图片信息"), QStringLiteral("12"), 8, QStringLiteral("图片信息"),
                            QStringLiteral("图片编号"));
}

QString NewDocumentNumber(Connection& connection)
{
    // The sequence is named 文档编号, while the table holding the numbers is 文档信息; for pictures both
    // names are the same.
    return MakeSerialNumber(connection, QStringLiteral("文档编号"), QStringLiteral("14"), 8, QStringLiteral("文档信息"),
                            QStringLiteral("编号"));
}

QString NewCustomItemNumber(Connection& connection)
{
    // Definitions and an asset's own items share the sequence; a number is
    // free only when neither table holds it.
    for (int draw = 0; draw < kMaxSerialDraws; ++draw) {
        // This draw names only 全局定义 as the table, so the asset items in 自定数据 are looked up
        // separately below. A number found there leads to another draw. An empty number ends the
        // loop at once, and after kMaxSerialDraws taken numbers the result is empty too, so
        // callers have to test for that.
        const QString number = MakeSerialNumber(connection, QStringLiteral("自定义编号"), QStringLiteral("ZDY"), 7,
                                                QStringLiteral("全局定义"), QStringLiteral("编号"));
        if (number.isEmpty()
            || !SelectTopValue(connection, QStringLiteral("自定数据"), QStringLiteral("自定编号"), number))
            return number;
    }
    return {};
}

QString NewAccessoryNumber(Connection& connection)
{
    // Drawn when the row is added: a row removed before the save leaves a gap.
    return MakeSerialNumber(connection, QStringLiteral("附属资产"), QStringLiteral("FSZC"), 10, QStringLiteral("附属设备"),
                            QStringLiteral("编号"));
}

QString NewAssetNumber(Connection& connection)
{
    // The year is part of the prefix and comes from this computer's clock: in 2024 the prefix is
    // GDZC2024, followed by 6 digits.
    return MakeSerialNumber(connection, QStringLiteral("固定资产编号"),
                            QStringLiteral("GDZC") + QDate::currentDate().toString(QStringLiteral("yyyy")), 6,
                            QStringLiteral("固定资产"), QStringLiteral("资产编号"));
}

QString NewPictureNumber()
{
    return NewPictureNumber(gConnection);
}

QString NewDocumentNumber()
{
    return NewDocumentNumber(gConnection);
}

QString NewCustomItemNumber()
{
    return NewCustomItemNumber(gConnection);
}

QString DocumentNameOfPath(const QString& path)
{
    // lastIndexOf gives -1 for a missing separator, so a bare name is cut at 0 and returned whole.
    // In "C:\docs/a.pdf" the separators are at 2 and 7; the larger one wins and mid(8) gives
    // "a.pdf". A path ending in a separator gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.mid(cut + 1);
}

bool SaveAssetPictures(Connection& connection, const QString& assetNo, const QList<PictureChange>& changes)
{
    // The order matters because one picture can occur more than once: a picture added and then
    // replaced needs its insert to run first, or the count before the update would find no row.
    for (const PictureChange& change : changes) {
        // A deletion stores no text, so its description must not be able to block it.
        if (change.state != ASSET_CHANGE_DELETED) {
            if (const std::optional<QString> refusal =
                    TooLongText(QStringLiteral("图片信息"), {{QStringLiteral("图片说明"), change.图片说明}})) {
                connection.setError(*refusal);
                return false;
            }
        }
        bool ok = false;
        if (change.state == ASSET_CHANGE_ADDED) {
            ok = connection.execute(QString::fromUtf8(kInsertPicture),
                                    {assetNo, change.图片编号, change.图片数据, change.图片说明});
        } else if (change.state == ASSET_CHANGE_DELETED) {
            // How many rows went is not asked: a picture that is already gone counts as deleted.
            ok = connection.execute(QString::fromUtf8(kDeletePicture), {change.图片编号, assetNo});
        } else {
            // Any state other than added or deleted lands here and is treated as a replacement.
            // The count runs first, and && skips the update when it is not exactly one.
            ok = exactlyOne(connection, kCountPicture, change.图片编号, assetNo,
                            QStringLiteral("图片数据重复,请与管理员联系!"))
                 && connection.execute(QString::fromUtf8(kUpdatePicture),
                                       {change.图片数据, change.图片说明, change.图片编号, assetNo});
        }
        // A failed statement has aborted the transaction on one backend;
        // going on could only add errors.
        if (!ok)
            return false;
    }
    return true;
}

bool SaveAssetDocuments(Connection& connection, const QString& assetNo, const QList<DocumentChange>& changes)
{
    for (const DocumentChange& change : changes) {
        // As with pictures, only a name that will be stored is measured.
        if (change.state != ASSET_CHANGE_DELETED) {
            if (const std::optional<QString> refusal =
                    TooLongText(QStringLiteral("文档信息"), {{QStringLiteral("名称"), change.名称, QStringLiteral("文档名称")}})) {
                connection.setError(*refusal);
                return false;
            }
        }
        bool ok = false;
        QByteArray bytes;
        if (change.state == ASSET_CHANGE_ADDED) {
            // The content is read from disk only now, so a file moved or deleted since it was
            // chosen fails here, before the insert is sent.
            ok = readDocument(connection, change, &bytes)
                 && connection.execute(QString::fromUtf8(kInsertDocument), {change.编号, change.名称, assetNo, bytes});
        } else if (change.state == ASSET_CHANGE_DELETED) {
            ok = connection.execute(QString::fromUtf8(kDeleteDocument), {change.编号, assetNo});
        } else {
            // The count comes before the reading, so no file is loaded for a row that cannot be
            // updated.
            ok = exactlyOne(connection, kCountDocument, change.编号, assetNo,
                            QStringLiteral("文档数据重复,请与管理员联系!"))
                 && readDocument(connection, change, &bytes)
                 && connection.execute(QString::fromUtf8(kUpdateDocument), {bytes, change.名称, change.编号, assetNo});
        }
        if (!ok)
            return false;
    }
    return true;
}

namespace {

// A line of a global item the asset had no value for when the page was
// loaded. `asked` is cleared when the question could not be asked.
bool loadedWithoutValue(Connection& connection, const CustomValueRow& row, bool& asked)
{
    // A count of 2 means a value was stored at load. A count of 1 is ambiguous, a global item
    // without a value or an own item, and the query below tells the two apart.
    if (row.重复编号 != 1)
        return false;
    Recordset rs(&connection);
    // Without this flag a failed query would look like "an own item", and the caller would go on
    // to the delete.
    asked = rs.open(QString::fromUtf8(kIsGlobalItem), {row.项目编号});
    return asked && !rs.eof();
}

// Deleting such a line removes nothing, and that is no conflict; a value
// found for it now was stored by someone else after the load, and deleting
// it would lose their change without a word. False, with the reason, then.
bool nothingStoredSinceLoad(Connection& connection, const QString& assetNo, const QString& no)
{
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kCountCustom), {assetNo, no}))
        return false;
    if (!rs.eof() && rs.field(0).toLongLong() > 0) {
        connection.setError(kAssetChangedMeanwhileText);
        return false;
    }
    return true;
}

} // namespace

bool SaveAssetCustomData(Connection& connection, const QString& assetNo, const std::vector<CustomValueRow>& rows)
{
    for (const CustomValueRow& row : rows) {
        const int state = row.state;
        // Unchanged lines, and any state not named here, are passed over without a statement.
        if (state != ASSET_ROW_NEW && state != ASSET_ROW_MODIFIED && state != ASSET_ROW_DELETED)
            continue;
        const QString& no = row.项目编号;
        if (state != ASSET_ROW_DELETED) {
            if (const std::optional<QString> refusal =
                    TooLongText(QStringLiteral("自定数据"), {{QStringLiteral("自定名称"), row.项目名称, QStringLiteral("项目名称")},
                                                            {QStringLiteral("自定数据"), row.项目内容, QStringLiteral("项目内容")}})) {
                connection.setError(*refusal);
                return false;
            }
        }
        bool ok = false;
        // A stored row that is gone by now was deleted by someone else since
        // it was loaded: writing on would lose their change without a word.
        qint64 touched = 1;
        if (state == ASSET_ROW_NEW) {
            // A new line is inserted without a count; unlike the insert in the last branch, it
            // passes the value on without TextKeepingEmpty.
            ok = connection.execute(QString::fromUtf8(kInsertCustom), {assetNo, no, row.项目名称, row.项目内容});
        } else if (state == ASSET_ROW_DELETED) {
            bool asked = true;
            // Such a line has no stored row, so the delete would report 0 rows and be taken for a
            // conflict below. It is therefore settled here and skipped.
            if (loadedWithoutValue(connection, row, asked)) {
                if (!nothingStoredSinceLoad(connection, assetNo, no))
                    return false;
                continue;
            }
            // When the question could not be asked, ok becomes false and nothing is deleted.
            ok = asked && connection.execute(QString::fromUtf8(kDeleteCustom), {assetNo, no}, &touched);
        } else {
            Recordset rs(&connection);
            // The count chooses the statement: a global item given its first value has 0 rows and
            // is inserted, one with a stored value is updated. A row deleted between this count
            // and the update shows up as touched == 0.
            ok = rs.open(QString::fromUtf8(kCountCustom), {assetNo, no});
            // A line of a global item the asset had no value for yet keeps
            // an emptied value as empty text; elsewhere an empty value is NULL.
            if (ok && (rs.eof() || rs.field(0).toLongLong() == 0))
                ok = connection.execute(QString::fromUtf8(kInsertCustom),
                                        {assetNo, no, row.项目名称, TextKeepingEmpty(row.项目内容)});
            else if (ok)
                ok = connection.execute(QString::fromUtf8(kUpdateCustom), {row.项目内容, assetNo, no}, &touched);
        }
        if (!ok)
            return false;
        // Only the delete and the update overwrite touched. The inserts leave it at 1 and so
        // cannot trip this test.
        if (touched == 0) {
            connection.setError(kAssetChangedMeanwhileText);
            return false;
        }
    }
    return true;
}

// The lambdas hold their own copies of the lists, so the request stays valid when the editor
// changes or clears its lists afterwards. The texts are the prefixes shown when that part fails.
void AddAssetSaveParts(AssetSaveRequest& request, const QList<PictureChange>& pictures,
                       const QList<DocumentChange>& documents, const std::vector<CustomValueRow>& custom)
{
    // Pictures before the accessories, as the save has always written them.
    request.partsBefore.push_back({QStringLiteral("固定资产图片添加失败！错误信息:\r\n"),
                                   [pictures](Connection& c, const QString& no) {
                                       return SaveAssetPictures(c, no, pictures);
                                   }});
    // Appended behind whatever parts the request already holds, documents ahead of custom values.
    request.parts.push_back({QStringLiteral("固定资产文档保存失败！错误信息:\r\n"),
                             [documents](Connection& c, const QString& no) { return SaveAssetDocuments(c, no, documents); }});
    request.parts.push_back({QStringLiteral("自定义信息保存失败！错误信息:\r\n"),
                             [custom](Connection& c, const QString& no) { return SaveAssetCustomData(c, no, custom); }});
}

AssetStatement CustomPageStatement(const QString& assetNo)
{
    return {QString::fromUtf8(kCustomPage), {assetNo}};
}

AssetStatement PictureListStatement(const QString& assetNo)
{
    return {QString::fromUtf8(kPictureList), {assetNo}};
}

AssetStatement DocumentListStatement(const QString& assetNo)
{
    // Unlike the picture list, this one leaves out the content column, so listing does not fetch
    // whole files; OpenAssetDocument loads one when it is wanted.
    return {QString::fromUtf8(kDocumentList), {assetNo}};
}

namespace {

void writeAndOpen(const QString& name, const QByteArray& bytes)
{
    QString error;
    const QString path = WriteScratchFile(name, bytes, &error);
    // An empty path is the sign of failure; the reason is then in error.
    if (path.isEmpty()) {
        MessageBoxService::show(QStringLiteral("无法写入临时文件:") + error, MessageBoxService::Warning);
        return;
    }
    OpenScratchFile(path);
}

} // namespace

void ShowAssetPicture(const QString& number)
{
    Recordset rs(&gConnection);
    if (!rs.open(QStringLiteral("SELECT 图片数据 FROM 图片信息 WHERE 图片编号 = ?"), {number}) || rs.eof())
        return;
    const QByteArray bytes = rs.field(0).toByteArray();
    // The bytes are already copied out, so the recordset is released before a message box or the
    // opening of the file can hold things up.
    rs.close();
    if (!bytes.isEmpty())
        writeAndOpen(number + QStringLiteral(".jpg"), bytes);
}

void OpenAssetDocument(const QString& number)
{
    Recordset rs(&gConnection);
    // The stored name becomes the name of the scratch file, whereas a picture is named after its
    // number.
    if (!rs.open(QStringLiteral("SELECT 名称, 文档 FROM 文档信息 WHERE 编号 = ?"), {number}) || rs.eof())
        return;
    const QString name = rs.text(0);
    const QByteArray bytes = rs.field(1).toByteArray();
    rs.close();
    if (!bytes.isEmpty())
        writeAndOpen(name, bytes);
}

void AppendPickedAccessory(FlexGrid& grid, const GoodsPick& pick)
{
    appendAccessoryRow(grid, NewAccessoryNumber(gConnection), pick);
}

bool AppendPickedAccessory(Connection& connection, FlexGrid& grid, const GoodsPick& pick)
{
    // Drawn before the grid is touched, so that a failed draw leaves neither a row nor new columns
    // behind.
    const QString number = NewAccessoryNumber(connection);
    if (number.isEmpty())
        return false;
    appendAccessoryRow(grid, number, pick);
    return true;
}

void AppendCustomItem(FlexGrid& grid, const QString& number, const QString& name, const QString& value)
{
    if (grid.Cols() < 4)
        grid.setFormatString(QStringLiteral("项目编号|项目名称|项目内容|重复编号"));
    QStringList cells(grid.Cols());
    // Placed by caption, since custom grids need not share one column order. A grid with four or
    // more columns must already carry these three captions, because the positions found index
    // cells directly.
    cells[ColumnByCaption(grid, QStringLiteral("项目编号"))] = number;
    cells[ColumnByCaption(grid, QStringLiteral("项目名称"))] = name;
    cells[ColumnByCaption(grid, QStringLiteral("项目内容"))] = value;
    grid.AddRow(cells);
    // 重复编号 stays blank in the new row; the save does not look at it for lines in the new state.
    grid.setRowData(grid.Rows() - 1, ASSET_ROW_NEW);
}
