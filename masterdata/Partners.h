#pragma once

#include <QString>

#include "masterdata/MasterDataRules.h"

class Connection;

// Partners (级别 1) and their groups (级别 0) in 供应商信息.
constexpr int PARTNER_LEVEL_GROUP = 0;
constexpr int PARTNER_LEVEL_PARTNER = 1;

// The fourteen texts of one partner as the editor handles them; 上级 is the
// group's code, "-1" for none.
struct PartnerRecord {
    QString 编号;
    QString 名称;
    QString 简称;
    QString 电话;
    QString 手机;
    QString 传真;
    QString 税号;
    QString 联系人;
    QString 代码证;
    QString 银行帐号;
    QString 开户银行;
    QString 地址;
    QString 备注;
    QString 上级;

    bool operator==(const PartnerRecord&) const = default;
};

bool LoadPartner(Connection& connection, const QString& code, PartnerRecord& partner);

// Why a modification found its partner changed since it was loaded.
inline const QString kPartnerChangedMeanwhileText = QStringLiteral("供应商信息已被修改，请重新打开");

// A blank partner name is refused; an added name is trimmed, a modified one
// stored as typed. Two partners may share a name. Empty texts are stored as
// NULL. Each write and its log row form one transaction. An add gives the
// stored row in `stored` when asked. A modification is refused when the
// row is no longer as `loaded` (LoadPartner's record of it when the editor
// opened), which it would overwrite; after a save `loaded` is the row as
// stored. Both are refused for a user who may no longer act (ActingUserStop).
WriteResult AddPartner(Connection& connection, const PartnerRecord& partner, PartnerRecord* stored = nullptr,
                       const std::optional<ActingUser>& acting = {});
WriteResult UpdatePartner(Connection& connection, const PartnerRecord& partner, PartnerRecord& loaded,
                          const std::optional<ActingUser>& acting = {});
// Refused while documents name the partner. These four, too, are refused
// for a user who may no longer act.
WriteResult DeletePartner(Connection& connection, const QString& code, const std::optional<ActingUser>& acting = {});

// Group names are stored as typed (a blank one is refused), duplicates allowed.
WriteResult AddPartnerGroup(Connection& connection, const QString& name, const QString& parentCode,
                            const std::optional<ActingUser>& acting = {});
WriteResult RenamePartnerGroup(Connection& connection, const QString& code, const QString& name,
                               const std::optional<ActingUser>& acting = {});
// Its partners and sub-groups keep its code in 上级.
WriteResult DeletePartnerGroup(Connection& connection, const QString& code,
                               const std::optional<ActingUser>& acting = {});
