#include "assets/Assets.h"

#include <memory>

#include "core/Globals.h"
#include "core/GridReport.h"
#include "core/ReportFiles.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/Report.h"
#include "platform/ui/MessageBoxService.h"

namespace {

// The report of the last card print; each print makes it anew.
std::unique_ptr<Report> gAssetCardReport;

const QString kListTitle = QStringLiteral("固定资产表");

QWidget* listWindow()
{
    return gAssetListGrid ? gAssetListGrid->window() : nullptr;
}

void previewCards(int kind, const AssetStatement& statement)
{
    gAssetCardReport = std::make_unique<Report>();
    Report& report = *gAssetCardReport;
    // Without its template a card print would be an empty page; say why instead.
    if (!report.loadFromFile(AssetCardTemplatePath(kind))) {
        MessageBoxService::show(QStringLiteral("无法打开报表模板:") + report.errorText(), MessageBoxService::Warning);
        return;
    }
    // The customer's own company, as the status bar's "单位:" shows it.
    report.setParameter(QStringLiteral("单位名称"), gCurrentUser.公司.名称);
    report.setConnection(&gConnection);
    report.setQuery(statement.sql, statement.params);
    PreviewReport(report, listWindow());
}

} // namespace

QString AssetCardTemplatePath(int kind)
{
    return ReportTemplatePath(kind == 1 ? QStringLiteral("Card.grf") : QStringLiteral("Cardmini.grf"));
}

void PrintAllAssetCards(int kind)
{
    // An archive print: disposed and deleted assets are printed too.
    previewCards(kind, AllAssetCardsStatement(gCurrentUser.用户.编号));
}

void PrintCheckedAssetCards(int kind)
{
    const FlexGrid* grid = gAssetListGrid;
    if (!grid)
        return;
    QStringList numbers;
    for (const int row : grid->selectedRowList()) {
        // Group rows of the grouped view are no assets.
        if (row < grid->FixedRows() || grid->IsSubtotal(row))
            continue;
        const QString no = grid->TextMatrix(row, 1);
        if (!no.isEmpty() && !numbers.contains(no))
            numbers << no;
    }
    if (numbers.isEmpty())
        return;
    previewCards(kind, CheckedAssetCardsStatement(numbers));
}

void ExportAssetGrid()
{
    OutputGridReport(gAssetListGrid, kListTitle, {}, 0, false, listWindow());
}

void ExportSelectedAssets()
{
    OutputGridReport(gAssetListGrid, kListTitle, {}, 1, false, listWindow());
}

void GroupAssetGridByName()
{
    FlexGrid* grid = gAssetListGrid;
    if (!grid || grid->Cols() <= 2)
        return;
    constexpr int nameCol = 2;
    grid->setOutlineBar(1);
    grid->Subtotal(FlexGrid::SubtotalClear);
    grid->setColSort(nameCol, FlexGrid::SortGenericAscending);
    const int row = std::max(grid->Row(), grid->FixedRows());
    grid->Select(row, nameCol, row, grid->Cols() - 1);
    grid->Sort(FlexGrid::SortUseColSort);
    grid->Subtotal(FlexGrid::SubtotalNone, nameCol, -1, 0x8000000Fu);
    grid->setOutlineCol(nameCol);
    grid->setMergeCells(6);
}
