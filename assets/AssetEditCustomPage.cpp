/*
 * Collects an asset's custom items in a grid where only the value column can be typed in. Rows
 * come from the query in FillOnce or from the modal item window. A row's state and its hidden
 * column 重复编号 together decide what an edit or a deletion does to it, and HasChanges and Rows
 * report the outcome. CreateGrid has to run before rows can be loaded or added.
 */
#include "assets/AssetEditCustomPage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "assets/AssetGridRows.h"
#include "assets/AssetWindowParts.h"
#include "assets/CustomFieldWindows.h"
#include "core/Globals.h"
#include "core/StyledGrid.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"

AssetEditCustomPage::AssetEditCustomPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    外形框8 = new QFrame(this);
    layout->addWidget(外形框8, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    超级按钮18 = new QPushButton(QStringLiteral("增加"));
    buttons->addWidget(超级按钮18);
    超级按钮17 = new QPushButton(QStringLiteral("删除"));
    buttons->addWidget(超级按钮17);
    layout->addLayout(buttons);

    connect(超级按钮18, &QPushButton::clicked, this, [this] { AddCustomItem(); });
    connect(超级按钮17, &QPushButton::clicked, this, [this] { DeleteCustomItemRow(); });
}

void AssetEditCustomPage::CreateGrid()
{
    m_custom.setActiveConnection(&gConnection);
    m_grid = CreateStyledGrid(外形框8, 外形框8, 0);
    connect(m_grid, &FlexGrid::afterDataRefresh, this, [this] { formatGrid(); });
    connect(m_grid, &FlexGrid::beforeEdit, this, [this](int, int col, bool& cancel) {
        cancel = m_grid->TextMatrix(0, col) != QStringLiteral("项目内容");
    });
    connect(m_grid, &FlexGrid::afterEdit, this, [this](int row, int) {
        const int counted = ColumnByCaption(*m_grid, QStringLiteral("重复编号"));
        // With 重复编号 at 2, an unchanged row becomes modified; with 0 it keeps its state, and so
        // does a row that already has another state.
        if (m_grid->ValueMatrix(row, counted) >= 1 && m_grid->RowData(row).toInt() == ASSET_ROW_UNCHANGED)
            m_grid->setRowData(row, ASSET_ROW_MODIFIED);
    });
    m_grid->setExtendLastCol(true);
    m_grid->setEditable(FlexGrid::EditKeyboardMouse);
}

void AssetEditCustomPage::FillOnce(const QString& assetNo)
{
    // Rows added by hand count as content too, so the query does not run over them.
    if (!m_grid || m_grid->Rows() > 1)
        return;
    const AssetStatement statement = CustomPageStatement(assetNo);
    m_custom.open(statement.sql, statement.params);
    m_grid->setDataSource(&m_custom);
    m_grid->setRow(0);
}

void AssetEditCustomPage::formatGrid()
{
    FlexGrid& grid = *m_grid;
    for (int col = 0; col < grid.Cols(); ++col) {
        const QString caption = grid.TextMatrix(0, col);
        // Chosen by caption, so the order of the query's columns does not matter.
        grid.setColHidden(col, caption == QStringLiteral("项目编号") || caption == QStringLiteral("重复编号"));
    }
}

void AssetEditCustomPage::AddCustomItem()
{
    QPointer<AssetEditCustomPage> self(this);
    // Set before the modal window opens, so that it is in place when an item is confirmed. The
    // guarded pointer covers a call made after this page has gone.
    gCustomItemCallback = [self](const QString& number, const QString& name, const QString& value) {
        if (self)
            self->AddCustomItemRow(number, name, value);
    };
    WindowLoader::loadModal(new AssetCustomItemWindow, window());
}

void AssetEditCustomPage::AddCustomItemRow(const QString& number, const QString& name, const QString& value)
{
    if (!m_grid)
        return;
    // Tested before the append, which may itself add columns. A grid with fewer than four has not
    // been formatted by a refresh yet, so formatGrid has to hide the number columns afterwards.
    const bool formatted = m_grid->Cols() >= 4;
    AppendCustomItem(*m_grid, number, name, value);
    if (!formatted)
        formatGrid();
}

void AssetEditCustomPage::DeleteCustomItemRow()
{
    if (!m_grid || m_grid->Row() < 1)
        return;
    if (!MessageBoxService::ask(QStringLiteral("将删除选中项,是否继续?")))
        return;
    const int row = m_grid->Row();
    // A row with 重复编号 above 0 stays in the grid, hidden and marked deleted, so that HasChanges and
    // Rows can still find it. A row with 0 is simply removed and leaves no trace.
    if (m_grid->ValueMatrix(row, ColumnByCaption(*m_grid, QStringLiteral("重复编号"))) > 0) {
        m_grid->setRowData(row, ASSET_ROW_DELETED);
        m_grid->setRowHidden(row, true);
    } else {
        m_grid->RemoveItem(row);
    }
}

bool AssetEditCustomPage::HasChanges() const
{
    return m_grid && GridHasChanges(*m_grid);
}

std::vector<CustomValueRow> AssetEditCustomPage::Rows() const
{
    return m_grid ? CustomValueRowsOf(*m_grid) : std::vector<CustomValueRow>();
}

void AssetEditCustomPage::Clear()
{
    if (m_grid)
        m_grid->setRows(1);
}

void AssetEditCustomPage::Close()
{
    m_custom.close();
}
