#pragma once

#include "masterdata/NameDialog.h"

class QComboBox;

// "添加仓库" and "修改仓库属性": opened modally by BasicDataWindow's storage
// places; they change its list grid in place.
class WarehouseDialog : public NameDialog {
    Q_OBJECT

public:
    WarehouseDialog(const QString& title, const QString& hint, const QString& confirmCaption,
                    QWidget* parent = nullptr);

    QLabel* 标签3;
    QComboBox* Cb_公司;

protected:
    // The chosen company's code; empty when none is chosen.
    QString companyCode() const;
};

class WarehouseAddWindow : public WarehouseDialog {
    Q_OBJECT

public:
    explicit WarehouseAddWindow(QWidget* parent = nullptr);

protected:
    void onCreated() override;
    void confirm() override;
};

class WarehouseEditWindow : public WarehouseDialog {
    Q_OBJECT

public:
    explicit WarehouseEditWindow(QWidget* parent = nullptr);

    QPushButton* 按钮3;  // "更改授权"

protected:
    void onCreated() override;
    void confirm() override;

private:
    void openGrants();
};
