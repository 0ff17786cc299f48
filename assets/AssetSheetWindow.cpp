/*
 * Lays out a read-only view of one asset above a frame for a derived window's own input, with a
 * row of painted buttons at the bottom. The constructor builds both frames and the outer layout; a
 * derived window then adds its input rows and its action button before onCreated paints the
 * buttons. showAsset fills the upper frame through the shared connection and is independent of
 * those steps.
 */
#include "assets/AssetSheetWindow.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "assets/AssetWindowParts.h"
#include "core/Globals.h"
#include "masterdata/MasterDataRules.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PictureButton.h"

namespace {

// A whole company may use an asset: then its name and code show.
const char* const kSelectAssetSheet =
    "SELECT 固定资产.资产编号, 固定资产.物品编号, 商品信息.名称 AS 资产名称, 固定资产.资产规格 AS 资产规格, "
    "COALESCE(部门信息.名称, 公司信息.名称) AS 使用部门, COALESCE(部门信息.编号, 公司信息.编号) AS 使用部门编号, "
    "固定资产.入帐日期 AS 入账日期, 固定资产.过保日期 "
    "FROM 固定资产 LEFT OUTER JOIN 部门信息 ON 固定资产.使用部门编号 = 部门信息.编号 "
    "LEFT OUTER JOIN 公司信息 ON 固定资产.使用部门编号 = 公司信息.编号 "
    "LEFT OUTER JOIN 商品信息 ON 固定资产.物品编号 = 商品信息.编号 WHERE 固定资产.资产编号 = ?";

} // namespace

AssetSheetWindow::AssetSheetWindow(const QString& title, const QString& heading, int width, int height,
                                   QWidget* parent)
    : Window(parent)
{
    setWindowTitle(title);
    resize(width, height);
    外形框1 = new QFrame(this);
    外形框1->setFrameShape(QFrame::StyledPanel);
    标签1 = new QLabel(heading, 外形框1);
    Edit_资产编号 = ReadOnlyEdit(外形框1);
    Edit_资产名称 = ReadOnlyEdit(外形框1);
    Edit_使用部门 = ReadOnlyEdit(外形框1);
    Edit_规格 = ReadOnlyEdit(外形框1);
    Edit_过期日期 = ReadOnlyEdit(外形框1);
    Edit_入账日期 = ReadOnlyEdit(外形框1);
    auto* upper = new QGridLayout(外形框1);
    upper->addWidget(标签1, 0, 0, 1, 4);
    const std::pair<const char*, QLineEdit*> fields[] = {
        {"资产编号", Edit_资产编号}, {"资产名称", Edit_资产名称}, {"所属部门", Edit_使用部门},
        {"资产规格", Edit_规格},     {"过保日期", Edit_过期日期}, {"入账日期", Edit_入账日期},
    };
    // Two fields go side by side, each a label and a box, below the heading in row 0. For example,
    // at = 3 gives row 1 + 3 / 2 = 2, with the label in column 2 and the box in column 3.
    int at = 0;
    for (const auto& [caption, edit] : fields) {
        upper->addWidget(new QLabel(QString::fromUtf8(caption), 外形框1), 1 + at / 2, (at % 2) * 2);
        upper->addWidget(edit, 1 + at / 2, (at % 2) * 2 + 1);
        ++at;
    }
    外形框2 = new QFrame(this);
    外形框2->setFrameShape(QFrame::StyledPanel);
    m_inputs = new QGridLayout(外形框2);

    画板1 = new Canvas(this);
    画板1->hide();
    Button_帮助 = AssetPictureButton(QStringLiteral("帮助"), this);
    Button_离开 = AssetPictureButton(QStringLiteral("离开"), this);
    connect(Button_离开, &QAbstractButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(外形框1);
    layout->addWidget(外形框2, 1);
}

// Needs the vertical layout made by the constructor, as the cast is unchecked. 帮助 and 离开 get their
// place here too, so a window that does not call this leaves them outside the layout.
PictureButton* AssetSheetWindow::addActionButton(const QString& caption)
{
    m_action = AssetPictureButton(caption, this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button_帮助);
    buttons->addStretch();
    buttons->addWidget(m_action);
    buttons->addWidget(Button_离开);
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    return m_action;
}

void AssetSheetWindow::addInput(const QString& caption, QWidget* input, QWidget* beside)
{
    // Label, input and optional neighbour share the grid row m_nextInput, so inputs stack in the
    // order of the calls.
    m_inputs->addWidget(new QLabel(caption, 外形框2), m_nextInput, 0);
    m_inputs->addWidget(input, m_nextInput, 1);
    if (beside)
        m_inputs->addWidget(beside, m_nextInput, 2);
    ++m_nextInput;
}

void AssetSheetWindow::onCreated()
{
    m_painter.Bind(画板1);
    // m_action is still null when no action button was added.
    for (PictureButton* button : {m_action, Button_离开, Button_帮助})
        if (button)
            m_painter.Paint(button, GradientButton::greenGrey());
}

// The number appears even when the lookup fails; the other boxes then keep what they held. A
// failed query and a missing asset both give false.
bool AssetSheetWindow::showAsset(const QString& assetNo)
{
    Edit_资产编号->setText(assetNo);
    Recordset rs(&gConnection);
    if (!rs.open(QString::fromUtf8(kSelectAssetSheet), {assetNo}) || rs.eof())
        return false;
    Edit_资产名称->setText(rs.text(QStringLiteral("资产名称")));
    Edit_使用部门->setText(rs.text(QStringLiteral("使用部门")));
    SetBoxTag(Edit_使用部门, rs.text(QStringLiteral("使用部门编号")));
    Edit_规格->setText(rs.text(QStringLiteral("资产规格")));
    Edit_过期日期->setText(AssetDayText(rs.field(QStringLiteral("过保日期"))));
    Edit_入账日期->setText(AssetDayText(rs.field(QStringLiteral("入账日期"))));
    return true;
}
