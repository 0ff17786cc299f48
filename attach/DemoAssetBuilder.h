/*
 * Holds the state that the steps of building the demo assets share. The organisation's units,
 * places and people are kept in lists, and the codes of created records in arrays indexed like the
 * seed tables. The later operations find their asset through these arrays and choose people and
 * units from the lists, so both must be filled before a transfer, loan, repair or disposal runs.
 * The steps return false on failure.
 */
#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

#include "assets/AssetEditorParts.h"
#include "assets/AssetSave.h"
#include "attach/DemoAssetSeeds.h"
#include "attach/DemoCompany.h"

class Connection;
class FlexGrid;
class QTemporaryDir;
class Recordset;

namespace demo_assets {

// Serves departments, companies and places alike; the code is the key and the name is for display.
struct Unit {
    QString code;
    QString name;
};

// The unit field is compared with Unit::code, and an empty code never stands for a person in the
// lookups.
struct Person {
    QString code;
    QString name;
    QString unit;  // 员工信息.上级
};

// The entry day of an asset entered `monthsAgo` months before this one.
QDate entryDate(int monthsAgo);
// "yyyy-MM-dd", empty for no date.
QString dayText(const QDate& date);

// Makes the demo assets and what happened to them, through the services the
// asset windows call, on one connection whose transaction the caller holds.
class DemoAssetBuilder {
public:
    // Keeps only a reference, so the connection must outlive the builder.
    explicit DemoAssetBuilder(Connection& connection) : m_c(connection) {}

    bool readOrganisation();
    QString administrator() const { return m_administrator; }
    bool run();

private:
    // Callers return its result directly, and dispose() puts it behind ||, so it has to yield
    // false.
    bool fail(const QString& step, const QString& reason);
    bool select(const QString& sql, const QVariantList& params, const std::function<void(Recordset&)>& row);
    std::optional<QString> firstCode(const QString& sql, const QVariantList& params);

    bool grantAssetView();
    bool createBasicData();
    std::optional<QString> dictionaryEntry(const QString& table, const QString& name);
    std::optional<QString> category(const QString& name, const QString& parent);
    std::optional<QString> goodsItem(const QString& name, const QString& spec, const QString& unit,
                                     const QString& categoryCode, qint64 price);
    bool createCustomDefinitions();
    bool createAssets();
    bool saveAsset(int index, const QTemporaryDir& scratch);
    AssetFields fieldsOf(int index) const;
    bool addPictures(int index, QList<PictureChange>& pictures);
    bool addDocuments(int index, const QTemporaryDir& scratch, QList<DocumentChange>& documents);
    bool addAccessories(int index, FlexGrid& grid, int* added);
    bool addCustomValues(int index, FlexGrid& grid);
    // These four load or address their asset by its number in m_assetNos, so the assets must have
    // been saved first.
    bool transfer();
    bool lend();
    bool repair();
    bool dispose();

    // The result points into m_people and stays valid only while that list is unchanged. It is
    // null when the unit has nobody.
    const Person* personOf(const QString& unit, int turn) const;
    QString unitName(const QString& code) const;
    QString placeName(const QString& code) const;

    Connection& m_c;
    QString m_administrator;
    std::vector<Unit> m_departments;
    std::vector<Unit> m_companies;
    std::vector<Unit> m_places;
    // Must not be empty when lend() runs, because that method starts from the first element.
    std::vector<Person> m_people;

    QString m_categoryCodes[std::size(kCategories)];
    QString m_accessoryCategory;
    QString m_sources[std::size(kSources)];
    QString m_usageStates[std::size(kUsageStates)];
    QString m_goods[kAssetCount];
    QString m_accessoryGoods[std::size(kAccessories)];
    // Runs parallel to kAssets: one index, such as kTransferred, gives both the seed entry and the
    // number of the saved asset.
    QString m_assetNos[kAssetCount];
};

} // namespace demo_assets
