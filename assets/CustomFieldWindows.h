#pragma once

#include <QPointer>
#include <QString>

#include <functional>

#include "core/GradientButton.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class Canvas;
class FlexGrid;
class PictureButton;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The receiver of a new own item of an asset (number, name, value); set by
// the opener of AssetCustomItemWindow, cleared when it closes.
using CustomItemReceiver = std::function<void(const QString& number, const QString& name, const QString& value)>;
extern CustomItemReceiver gCustomItemCallback;
// The definition CustomFieldEditWindow renames; empty: it adds one.
extern QString gEditedCustomFieldNo;
// The list of CustomFieldListWindow while it is open.
extern QPointer<FlexGrid> gCustomFieldGrid;

// "添加自定义项目": an item that only the edited asset carries.
class AssetCustomItemWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "AssetCustomItemWindow";

    explicit AssetCustomItemWindow(QWidget* parent = nullptr);

    QGroupBox* 分组框1;
    QLineEdit* Edit_项目名称;
    QPlainTextEdit* Edit_项目内容;
    QPushButton* Button_取消;
    QPushButton* Button_确认;
    QPushButton* Button_保存并添加;

    void SubmitCustomItem(bool closeAfter);

protected:
    void onWillBeDestroyed() override;
};

// "全局自定义信息": the custom items every asset shows.
class CustomFieldListWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "CustomFieldListWindow";

    explicit CustomFieldListWindow(QWidget* parent = nullptr);

    QLabel* Label_基础提示;
    QTabWidget* 选择夹1;
    QFrame* 外形框_表格;
    Canvas* 画板1;
    PictureButton* Button_帮助;
    PictureButton* Button_删除;
    PictureButton* Button_修改;
    PictureButton* Button_增加;

    FlexGrid* grid() const { return m_grid; }
    void LoadCustomFieldList();
    void ConfirmDeleteCustomDefinitions();

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;

private:
    FlexGrid* m_grid = nullptr;
    Recordset m_list;  // gCustomFieldRecordset
    GradientButton m_painter;
};

// "添加自定义信息" / "修改全局定义窗口".
class CustomFieldEditWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "CustomFieldEditWindow";

    explicit CustomFieldEditWindow(QWidget* parent = nullptr);

    QGroupBox* 分组框1;
    QLineEdit* 编辑框1;
    QPushButton* 按钮1;
    QPushButton* 按钮2;

    void AddCustomField();
    void RenameCustomField();

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;
};

// The confirmation of a definition delete: the optional alert.so in the
// program folder, else two plain questions. Replaceable for tests.
struct CustomDeleteConfirmation {
    bool confirmed = false;
    bool withValues = false;
};
CustomDeleteConfirmation ConfirmCustomDefinitionDelete();
