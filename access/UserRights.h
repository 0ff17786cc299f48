#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/RightCheck.h"
#include "core/WriteResult.h"

class Connection;

// One node of the menu-right tree read from Access.list: node 0 is the
// root, every other node names its parent by index (parents come first).
struct RightsTreeNode {
    int parent = -1;
    QString caption;
    qint64 value = 0;  // the right code; 0 for the root and the groups
    bool group = false;
};

// Access.list in the program folder, in GBK, one entry a line:
//   >caption      a group under the root, the current parent from now on
//   \code.caption a child of the node added last, which becomes the current parent
//   /code.caption a child of the grandparent of the node added last (the root
//                 when there is none), which becomes the current parent
//   code.caption  a child of the current parent
// Entries without a "." part are skipped. A missing file gives the root alone.
std::vector<RightsTreeNode> ParseAccessList(const QByteArray& gbkText, const QString& rootCaption);
std::vector<RightsTreeNode> LoadAccessList(const QString& path, const QString& rootCaption);
QString AccessListPath();

// What the rights window saves for one employee.
struct UserRightsChoice {
    // The "$"-joined menu rights; nothing leaves 权限 as it is (the window had
    // no right tree to offer, so it must not wipe what it could not show).
    std::optional<QString> menuRights;
    QStringList assetUnits;   // companies and departments whose assets he may see
    QStringList warehouses;   // warehouses he may see
    QString categories;       // ","-joined goods categories he may see
    bool searchHidden = false;
};

// An employee's rights as stored, to tell whether another user changed
// them since a window read them. Nothing when they could not be read or
// the employee is gone.
struct StoredUserRights {
    QString menuRights;
    QStringList assetUnits;  // sorted
    QStringList warehouses;  // sorted
    QString categories;
    bool searchHidden = false;
    bool operator==(const StoredUserRights&) const = default;
};
std::optional<StoredUserRights> LoadStoredUserRights(Connection& connection, const QString& employee);

inline const QString kRightsChangedMeanwhileText = QStringLiteral("用户权限已被修改，请重新打开");
// The right the rights window is used with.
inline const QString kUserRightsRight = QStringLiteral("42");

// Saves everything in one transaction. Done with "用户权限设置成功.";
// otherwise nothing is changed and `message` is the text of the step that
// failed ("保存事务失败." when the commit failed). Taking the right to set
// rights from the last who may log in and holds it is refused; so is a save
// by a user who may no longer act (`acting`), and one over rights another
// user changed since `loaded` was read (kRightsChangedMeanwhileText).
WriteResult SaveUserRights(Connection& connection, const QString& employee, const QString& employeeName,
                           const UserRightsChoice& choice, const std::optional<ActingUser>& acting = {},
                           const std::optional<StoredUserRights>& loaded = {});

inline const QString kCommitFailedText = QStringLiteral("保存事务失败.");
inline const QString kDropLastRightsSetterText =
    QStringLiteral("该员工是最后一个拥有\"权限设置\"权限且允许登录的员工,取消后将无人能够分配权限,不能保存！");
