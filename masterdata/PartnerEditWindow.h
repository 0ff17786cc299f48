#pragma once

#include "masterdata/Partners.h"
#include "platform/ui/Window.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "添加供应商" / "供应商信息": adds a partner, or modifies gEditedPartnerCode.
// At most one is open; the manager's list follows partnerSaved.
class PartnerEditWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "PartnerEditWindow";
    explicit PartnerEditWindow(QWidget* parent = nullptr);

    QTabWidget* 选择夹1;
    QLineEdit* Edit_名称;
    QLineEdit* Edit_简称;
    QLineEdit* Edit_电话;
    QLineEdit* Edit_联系人;
    QLineEdit* Edit_手机;
    QLineEdit* Edit_开户银行;
    QLineEdit* Edit_传真;
    QLineEdit* Edit_银行帐号;
    QLineEdit* Edit_税号;
    QLineEdit* Edit_组织机构代码证;
    QLineEdit* Edit_地址;
    QComboBox* CB_分类;
    QLineEdit* Edit_备注;
    QPushButton* Button_保存并添加;
    QPushButton* Button_确认;
    QPushButton* Button_取消;
    QPushButton* Button_应用;

    void SavePartnerAndAdd();
    void ConfirmPartner();
    void ApplyPartner();

signals:
    // A partner was added or modified.
    void partnerSaved();

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;

private:
    void LoadPartnerRecord();
    PartnerRecord record() const;
    // Adds or modifies by gEditedPartnerCode; true when stored.
    bool save();
    bool add();
    bool update();

    // The partner as it was loaded or last stored: a save refuses to
    // overwrite what someone else changed since.
    PartnerRecord m_loaded;
};

// Opens the editor modeless (the open one comes to the front); nullptr
// when it closed itself while being created.
PartnerEditWindow* OpenPartnerEditWindow();
