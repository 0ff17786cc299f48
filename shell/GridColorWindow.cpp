/*
 * Lets the user choose four list colours and keeps them in the settings file. Each picker holds
 * its own colour as a number, so the window copies settings into the pickers when it is created
 * and gathers them again only on saving. Saving writes the file, replaces the shared gGridColors
 * and recolours the open asset list. Until then nothing outside the window changes, and closing it
 * drops the choice.
 */
#include "shell/GridColorWindow.h"

#include <QGroupBox>
#include <QLabel>

#include "platform/grid/FlexGrid.h"
#include "platform/grid/WinColor.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/MessageBoxService.h"
#include "core/GridOptions.h"
#include "core/Globals.h"
#include "core/SettingsFile.h"
#include "shell/LoginSession.h"

namespace {

const QString kColorPath = QStringLiteral("Config/Color");

} // namespace

ColorPicker::ColorPicker(QWidget* parent) : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, [this] {
        // A dialog left without a choice returns no value, and the old colour stays.
        if (const std::optional<quint32> chosen = ColorDialog::pick(m_color))
            setColor(*chosen);
    });
    setColor(0);
}

void ColorPicker::setColor(quint32 color)
{
    m_color = color;
    // A Windows colour value keeps red in its lowest byte, while a style sheet wants #rrggbb, so
    // the number goes through QColor. m_color keeps the unconverted value, which is what gets
    // saved.
    setStyleSheet(QStringLiteral("background-color: %1;").arg(WinColorToQColor(color).name()));
}

GridColorWindow::GridColorWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("颜色设置"));
    resize(417, 274);
    分组框1 = new QGroupBox(this);
    分组框1->setGeometry(12, 8, 393, 200);
    // The label and picker pointers are taken by reference, so each call fills in the window's own
    // members; showColors and saveColors rely on all four pickers being set here.
    const auto row = [this](QLabel*& label, ColorPicker*& picker, const QString& caption, int top) {
        label = new QLabel(caption, 分组框1);
        label->setGeometry(40, top, 150, 24);
        picker = new ColorPicker(分组框1);
        picker->setGeometry(200, top, 140, 24);
    };
    row(标签1, Color_Font, QStringLiteral("待审资产字体颜色："), 24);
    row(标签2, Color_BG, QStringLiteral("待审资产背景颜色："), 66);
    row(标签3, Color_Alternate, QStringLiteral("资产列表交替颜色："), 108);
    row(标签4, Color_Select, QStringLiteral("资产列表选中颜色："), 150);
    const auto button = [this](const QString& caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setGeometry(left, 226, 80, 28);
        return b;
    };
    按钮3 = button(QStringLiteral("默认"), 60);
    按钮2 = button(QStringLiteral("保存"), 168);
    按钮1 = button(QStringLiteral("关闭"), 276);
    // The defaults only go into the pickers; they reach the settings file when the user then
    // saves.
    connect(按钮3, &QPushButton::clicked, this, [this] { showColors(kDefaultGridColors); });
    connect(按钮2, &QPushButton::clicked, this, [this] { saveColors(); });
    connect(按钮1, &QPushButton::clicked, this, &QWidget::close);
}

void GridColorWindow::onCreated()
{
    // Starts from the file's values, not gGridColors, so colours that could not be written earlier
    // do not reappear here.
    showColors(ReadGridColorSettings());
}

void GridColorWindow::showColors(const GridColors& colors)
{
    Color_Font->setColor(colors.fontColor);
    Color_BG->setColor(colors.backColor);
    Color_Alternate->setColor(colors.backColorAlternate);
    Color_Select->setColor(colors.backColorSel);
}

void GridColorWindow::saveColors()
{
    const GridColors colors{Color_Font->color(), Color_BG->color(), Color_Alternate->color(), Color_Select->color()};
    // An unwritable config.dat still changes the list until the program ends,
    // but the user is told the choice will not survive a restart.
    const QString file = ConfigFilePath();
    // The chain stops at the first failed write: if BackColor fails, FontColor is already stored
    // and the last two keys are not attempted.
    const bool saved =
        WriteConfigValue(file, kColorPath, QStringLiteral("FontColor"), QString::number(colors.fontColor))
        && WriteConfigValue(file, kColorPath, QStringLiteral("BackColor"), QString::number(colors.backColor))
        && WriteConfigValue(file, kColorPath, QStringLiteral("BackColorAlternate"),
                            QString::number(colors.backColorAlternate))
        && WriteConfigValue(file, kColorPath, QStringLiteral("BackColorSel"), QString::number(colors.backColorSel));
    gGridColors = colors;
    // The pointer is null while there is no asset list. Only the selection and alternate colours
    // are applied at once; the font and background colours just go into gGridColors, hence the
    // restart message below.
    if (gAssetListGrid) {
        gAssetListGrid->setBackColorSel(colors.backColorSel);
        gAssetListGrid->setBackColorAlternate(colors.backColorAlternate);
    }
    if (!saved) {
        MessageBoxService::show(QStringLiteral("保存配色方案失败：") + file, MessageBoxService::Warning);
        return;
    }
    MessageBoxService::show(QStringLiteral("待审配色方案在应用程序重启后生效．"), MessageBoxService::Information);
}
