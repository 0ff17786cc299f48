#pragma once

#include <QString>

#include <vector>

#include "core/GradientButton.h"
#include "modules/common/Grants.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class Canvas;
class FlexGrid;
class PictureButton;
class QFrame;
class QLabel;
class QLineEdit;
class TreeBox;

// What differs between the warehouse and the category grant windows.
struct GrantDefinition {
    QString heading;      // with the placeholder
    QString placeholder;  // replaced by the target's name
    // The employees holding the grant, with the target's code bound.
    QString (*grantStatement)(const Connection& connection, QVariantList& params, const CodeName& target);
    bool (*save)(Connection&, const UserRecord&, const CodeName&, const std::vector<GrantRow>&);
};

const GrantDefinition& WarehouseGrants();
const GrantDefinition& CategoryGrants();

// The window of the two access-rights modules: the organisation tree, its
// employees as candidates, the grant grid as the working copy of the
// grants, stored in one go by Button_确定.
class GrantWindow : public Window {
    Q_OBJECT
public:
    explicit GrantWindow(const GrantDefinition& grants, QWidget* parent = nullptr);
    ~GrantWindow() override;

    void LoadGrantOrgTree();
    void ShowNodeEmployees();
    void SearchGrantEmployees();
    void MoveGrantRow(FlexGrid* grid);
    void ShowGrantHelp();
    void SaveGrants();

    QLabel* Label_TitleBG = nullptr;
    TreeBox* 树型框1 = nullptr;
    QFrame* 外形框1 = nullptr;
    QFrame* 外形框2 = nullptr;
    QLabel* 标签8 = nullptr;
    QLabel* 标签1 = nullptr;
    QLineEdit* Edit_搜索 = nullptr;
    PictureButton* Button_帮助 = nullptr;
    PictureButton* Button_关闭 = nullptr;
    PictureButton* Button_确定 = nullptr;
    Canvas* 画板 = nullptr;
    FlexGrid* candidates = nullptr;
    FlexGrid* granted = nullptr;

protected:
    void onCreated() override;
    void onSizeChanged() override;
    void onWillBeDestroyed() override;

private:
    void HideGrantKeyColumns(FlexGrid* grid);
    void bindCandidates(const QString& sql, const QVariantList& params);

    const GrantDefinition& m_grants;
    GradientButton m_painter;
    Recordset m_candidateRecords;
    Recordset m_grantRecords;
    QString m_nodeValue;
};
