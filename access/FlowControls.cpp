/*
 * Sets up the flow windows' buttons, and fills a tree with companies and departments from one
 * query before giving it check boxes.
 */
#include "access/FlowControls.h"

#include "access/CheckTrees.h"
#include "core/GradientButton.h"
#include "core/ListFilling.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TreeBox.h"

namespace {

// Company rows get the constant parent '0' while departments keep their stored 上级, so one result
// can fill the tree.
const char* const kOrgUnits =
    "SELECT 编号, 名称, '0' AS 上级 FROM 公司信息 UNION ALL SELECT 编号, 名称, 上级 FROM 部门信息 ORDER BY 上级";

} // namespace

PictureButton* FlowButton(QWidget* parent, const QString& caption, int left, int top)
{
    auto* button = new PictureButton(parent);
    button->setTag(caption);
    button->setGeometry(left, top, 84, 28);
    GradientButton().Paint(button);
    return button;
}

void FillOrgCheckTree(TreeBox* tree)
{
    tree->clear();
    FillTreeFromQuery(QStringLiteral("公司部门"), tree, QString::fromUtf8(kOrgUnits), 0);
    MakeCheckable(tree);
}
