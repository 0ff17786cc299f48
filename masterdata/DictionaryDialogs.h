#pragma once

#include <QString>

#include <optional>

#include "core/WriteResult.h"
#include "masterdata/NameDialog.h"

class Connection;
class QCheckBox;

// Adds an entry to one of the eight dictionaries as its add dialog does:
// the dictionary's numbering prefix and log text, without the dialog (the
// demo data). `type` is 类型 of an operation method.
WriteResult AddDictionaryEntryOf(Connection& connection, const QString& table, const QString& name,
                                 std::optional<int> type = std::nullopt);

// The add and modify dialogs of the eight dictionaries, opened modally by
// BasicDataWindow. Add dialogs append their row to the window's list grid,
// modify dialogs rewrite the row of the code held in the table's
// gEdited...Code. One family: what differs is in the table of members.
struct DictionaryMember;

class DictionaryDialog : public NameDialog {
    Q_OBJECT

public:
    DictionaryDialog(const QString& table, bool modify, QWidget* parent = nullptr);

    QCheckBox* Chk_入库操作 = nullptr;  // operation methods only

protected:
    void onCreated() override;
    void confirm() override;

private:
    void addEntry();
    void renameEntry();

    const DictionaryMember& m_member;
    bool m_modify;
};

class OperationMethodAddWindow : public DictionaryDialog {
    Q_OBJECT
public:
    explicit OperationMethodAddWindow(QWidget* parent = nullptr) : DictionaryDialog(QStringLiteral("操作方式"), false, parent) {}
};

class OperationMethodEditWindow : public DictionaryDialog {
    Q_OBJECT
public:
    explicit OperationMethodEditWindow(QWidget* parent = nullptr) : DictionaryDialog(QStringLiteral("操作方式"), true, parent) {}
};

class UnitAddWindow : public DictionaryDialog {
    Q_OBJECT
public:
    explicit UnitAddWindow(QWidget* parent = nullptr) : DictionaryDialog(QStringLiteral("单位信息"), false, parent) {}
};

class UnitEditWindow : public DictionaryDialog {
    Q_OBJECT
public:
    explicit UnitEditWindow(QWidget* parent = nullptr) : DictionaryDialog(QStringLiteral("单位信息"), true, parent) {}
};

class JobTitleAddWindow : public DictionaryDialog {
    Q_OBJECT
public:
    explicit JobTitleAddWindow(QWidget* parent = nullptr) : DictionaryDialog(QStringLiteral("职务信息"), false, parent) {}
};

class JobTitleEditWindow : public DictionaryDialog {
    Q_OBJECT
public:
    explicit JobTitleEditWindow(QWidget* parent = nullptr) : DictionaryDialog(QStringLiteral("职务信息"), true, parent) {}
};

class EducationAddWindow : public DictionaryDialog {
    Q_OBJECT
public:
    explicit EducationAddWindow(QWidget* parent = nullptr) : DictionaryDialog(QStringLiteral("学历信息"), false, parent) {}
};

class EducationEditWindow : public DictionaryDialog {
    Q_OBJECT
public:
    explicit EducationEditWindow(QWidget* parent = nullptr) : DictionaryDialog(QStringLiteral("学历信息"), true, parent) {}
};

class NativePlaceAddWindow : public DictionaryDialog {
    Q_OBJECT
public:
    explicit NativePlaceAddWindow(QWidget* parent = nullptr) : DictionaryDialog(QStringLiteral("籍贯信息"), false, parent) {}
};

class NativePlaceEditWindow : public DictionaryDialog {
    Q_OBJECT
public:
    explicit NativePlaceEditWindow(QWidget* parent = nullptr) : DictionaryDialog(QStringLiteral("籍贯信息"), true, parent) {}
};

class AssetCategoryAddWindow : public DictionaryDialog {
    Q_OBJECT
public:
    explicit AssetCategoryAddWindow(QWidget* parent = nullptr) : DictionaryDialog(QStringLiteral("资产类别"), false, parent) {}
};

class AssetCategoryEditWindow : public DictionaryDialog {
    Q_OBJECT
public:
    explicit AssetCategoryEditWindow(QWidget* parent = nullptr) : DictionaryDialog(QStringLiteral("资产类别"), true, parent) {}
};

class AssetSourceAddWindow : public DictionaryDialog {
    Q_OBJECT
public:
    explicit AssetSourceAddWindow(QWidget* parent = nullptr) : DictionaryDialog(QStringLiteral("资产来源"), false, parent) {}
};

class AssetSourceEditWindow : public DictionaryDialog {
    Q_OBJECT
public:
    explicit AssetSourceEditWindow(QWidget* parent = nullptr) : DictionaryDialog(QStringLiteral("资产来源"), true, parent) {}
};

class UsageStateAddWindow : public DictionaryDialog {
    Q_OBJECT
public:
    explicit UsageStateAddWindow(QWidget* parent = nullptr) : DictionaryDialog(QStringLiteral("使用情况"), false, parent) {}
};

class UsageStateEditWindow : public DictionaryDialog {
    Q_OBJECT
public:
    explicit UsageStateEditWindow(QWidget* parent = nullptr) : DictionaryDialog(QStringLiteral("使用情况"), true, parent) {}
};
