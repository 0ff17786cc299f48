#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <vector>

#include "assets/Assets.h"

class Connection;
class FlexGrid;
struct AssetSaveRequest;
struct GoodsPick;

// The pictures, documents and custom values of an asset. The editor's pages
// only collect changes; these writers apply them inside the asset save's
// transaction (and the main window's detail tabs reuse them).

// States of a pending picture or document change.
inline constexpr int ASSET_CHANGE_REPLACED = 0;
inline constexpr int ASSET_CHANGE_ADDED = 1;
inline constexpr int ASSET_CHANGE_DELETED = 2;

struct PictureChange {
    QByteArray 图片数据;  // JPEG; empty for a deletion
    QString 图片说明;
    QString 图片编号;
    int state = ASSET_CHANGE_ADDED;
};

struct DocumentChange {
    QString 编号;
    QString 名称;
    QString path;  // the chosen file, read only at the save; empty for a deletion
    int state = ASSET_CHANGE_ADDED;
};

// The changes of the open editor, in the order the user made them.
extern QList<PictureChange> gAssetPictureChanges;
extern QList<DocumentChange> gAssetDocumentChanges;

// Editor state that lives with the open editor, shared by the window and its
// main page: the copy flag its opener sets, and the main-tab values as they
// were loaded (control name, value).
extern bool gAssetCopyMode;
extern QList<QPair<QString, QString>> gAssetFieldSnapshot;

// A document must stay below this size, when chosen and when saved.
inline constexpr qint64 kAssetDocumentLimit = 5242880;

// Re-encodes a picture; format 2 is JPEG (1 BMP, 3 GIF, 4 TIFF, 5 PNG), at
// the writer's default quality and the same pixel size. False for bytes that
// are no picture.
bool ConvertPicture(const QByteArray& bytes, int format, QByteArray* out);

// The number of a new picture ("12" + 8 digits), document ("14" + 8),
// custom item ("ZDY" + 7), accessory ("FSZC" + 10) or asset ("GDZC", the
// year and 6 digits); empty when none could be drawn. Without a connection
// they draw on the program's.
QString NewPictureNumber();
QString NewDocumentNumber();
QString NewCustomItemNumber();
QString NewPictureNumber(Connection& connection);
QString NewDocumentNumber(Connection& connection);
QString NewCustomItemNumber(Connection& connection);
QString NewAccessoryNumber(Connection& connection);
QString NewAssetNumber(Connection& connection);

// The file name of a chosen path: the text after its last "/" or "\".
QString DocumentNameOfPath(const QString& path);

// Apply the changes in order; false at the first failing step, with the
// reason on the connection. No message box: they run inside a transaction.
bool SaveAssetPictures(Connection& connection, const QString& assetNo, const QList<PictureChange>& changes);
// A file that can no longer be read, or has grown to the limit, fails the
// step instead of being stored empty.
bool SaveAssetDocuments(Connection& connection, const QString& assetNo, const QList<DocumentChange>& changes);
// A custom line of an asset as the user left it, with its ASSET_ROW_* state;
// lines left unchanged are not written.
struct CustomValueRow {
    int state = 0;
    QString 项目编号;
    QString 项目名称;
    QString 项目内容;
    int 重复编号 = 0;  // as the page was loaded: 1 for a global item without a value or an own item
};

// Writes the custom lines of an asset by their row states.
bool SaveAssetCustomData(Connection& connection, const QString& assetNo, const std::vector<CustomValueRow>& rows);

// The pictures, documents and custom values of an asset save, with the
// failure texts the editor shows: pictures before the accessories, the
// others after them.
void AddAssetSaveParts(AssetSaveRequest& request, const QList<PictureChange>& pictures,
                       const QList<DocumentChange>& documents, const std::vector<CustomValueRow>& custom);

// The custom page of an asset: every global item, with the asset's value
// when it has one, and the asset's own items.
AssetStatement CustomPageStatement(const QString& assetNo);
AssetStatement PictureListStatement(const QString& assetNo);
AssetStatement DocumentListStatement(const QString& assetNo);

// Writes a stored picture or document into TempFile and opens it; nothing
// happens when it is missing or empty.
void ShowAssetPicture(const QString& number);
void OpenAssetDocument(const QString& number);

// A picked goods item as a new accessory row (a new FSZC number, state new);
// a grid that never listed accessories gets their columns first.
void AppendPickedAccessory(FlexGrid& grid, const GoodsPick& pick);
// The same on a connection; no row and false when no number could be drawn.
bool AppendPickedAccessory(Connection& connection, FlexGrid& grid, const GoodsPick& pick);
// An own custom item as a new row of a custom grid (state new).
void AppendCustomItem(FlexGrid& grid, const QString& number, const QString& name, const QString& value);
