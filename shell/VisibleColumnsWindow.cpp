/*
 * Lets the user tick which columns of the shared asset grid are visible. onCreated lists the
 * columns with their current state, and applyChoice carries the ticks back to the grid and, on
 * request, into the settings file. Both leave the grid alone while gAssetListGrid is null.
 */
#include "shell/VisibleColumnsWindow.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>

#include "core/GridOptions.h"
#include "core/SettingsFile.h"
#include "core/StyledGrid.h"
#include "platform/grid/FlexGrid.h"

VisibleColumnsWindow::VisibleColumnsWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("设定可视列"));
    resize(262, 357);
    外形框1 = new QFrame(this);
    外形框1->setGeometry(15, 12, 232, 264);
    Chk_保存设置 = new QCheckBox(QStringLiteral("保存设置"), this);
    Chk_保存设置->setGeometry(15, 290, 100, 24);
    按钮1 = new QPushButton(QStringLiteral("确定"), this);
    按钮1->setGeometry(160, 288, 80, 28);
    connect(按钮1, &QPushButton::clicked, this, [this] { applyChoice(); });
}

void VisibleColumnsWindow::onCreated()
{
    列表 = CreateEditableGrid(外形框1);
    列表->setBackColorAlternate(16777215);
    列表->setBackColorSel(16709877);
    列表->setCols(2);
    列表->setColDataType(0, FlexGrid::DataTypeBoolean);
    列表->setTextMatrix(0, 1, QStringLiteral("列名"));
    if (!gAssetListGrid)
        return;
    for (int col = 1; col < gAssetListGrid->Cols(); ++col) {
        const QString header = gAssetListGrid->TextMatrix(0, col);
        if (header == kAssetStatusHeader)
            continue;
        // The tab parts the tick cell from the name cell; -1 is ticked, 0 is not.
        列表->AddItem((gAssetListGrid->ColHidden(col) ? QStringLiteral("0") : QStringLiteral("-1")) + u'\t' + header);
        // Skipping a column makes row and column numbers drift apart, so applyChoice needs the
        // number stored here.
        列表->setRowData(列表->Rows() - 1, col);
    }
}

void VisibleColumnsWindow::applyChoice()
{
    // Ends an open edit first, so that the values read below include it.
    if (列表->isEditing())
        列表->FinishEditing();
    QString visible;
    for (int row = 1; row < 列表->Rows() && gAssetListGrid; ++row) {
        const int col = 列表->RowData(row).toInt();
        const bool shown = 列表->ValueMatrix(row, 0) != 0;
        gAssetListGrid->setColHidden(col, !shown);
        // Shown columns A and B give "[$A][$B]".
        if (shown)
            visible += QStringLiteral("[$") + gAssetListGrid->TextMatrix(0, col) + u']';
    }
    // No column ticked saves an empty text, which the next refresh reads as
    // "every column".
    const QString file = ConfigFilePath();
    // The grid has already changed here, so a failed write loses only the saved choice.
    if (Chk_保存设置->isChecked()
        && !WriteConfigValue(file, QStringLiteral("Config/Visible"), QStringLiteral("Col"), visible))
        ShowSettingNotSaved(QStringLiteral("可视列设置"), file);
    close();
}
