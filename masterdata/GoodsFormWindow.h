#pragma once

#include "core/RightCheck.h"
#include "masterdata/GoodsCatalogue.h"
#include "platform/ui/Window.h"

class FlexGrid;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

// What the goods and the package editor share: the item they work on (an
// empty 编号 adds, a set one modifies), the name with its initials, unit,
// 规格, category and hidden flag, and the four buttons "保存并添加",
// "确认", "取消", "应用". "确认" closes and "保存并添加" empties the form
// only after a save that stored the item.
class GoodsFormWindow : public Window {
    Q_OBJECT

public:
    QLineEdit* Edit_商品名称;
    QLineEdit* Edit_拼音简称;
    QComboBox* CB_单位;
    QLineEdit* Edit_商品规格;
    QComboBox* CB_所属分类;
    QCheckBox* CB_隐藏;
    QPushButton* Button_保存并添加;
    QPushButton* Button_确认;
    QPushButton* Button_取消;
    QPushButton* Button_应用;

    // "应用": adds or modifies; true when the item was stored.
    virtual bool save() = 0;

protected:
    GoodsFormWindow(GoodsItemRecord& item, QWidget* parent);

    bool adding() const;
    // One row of the field grid: a label and a box, then another pair
    // (the right label may be left out).
    static void addFieldRow(QGridLayout* grid, int row, const char* leftLabel, QWidget* left, const char* rightLabel,
                            QWidget* right);
    // The four buttons in a row, for the window's layout.
    QHBoxLayout* buttonRow() const { return m_buttons; }

    // Units, then the item (when modifying), then the categories with the
    // item's own selected.
    void onFirstActivated() override;
    void onWillBeDestroyed() override;
    virtual void loadItem() = 0;
    // Empties the fields for the next item; the category stays.
    virtual void clearForm();

    // Right "28" and a name that is not blank (else the text is shown).
    bool mayStore(const QString& emptyNameText);
    // Who saves, checked again inside the save: the editors save under right 28.
    static ActingUser actingUser();
    // The shared fields into the item, and back.
    void readSharedFields();
    void showSharedFields();

    // Money columns show plain numbers.
    static void stripMoneyFormats(FlexGrid& grid);

    GoodsItemRecord& m_item;

private:
    void saveAndClose();
    void saveAndAddAnother();

    QHBoxLayout* m_buttons;
};
