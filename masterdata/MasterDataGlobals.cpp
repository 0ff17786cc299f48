/*
 * Defines the global variables through which master data windows pass callbacks, modes and codes
 * to one another, and puts them back to their start values in one call. An opener sets the
 * variables before it opens a window, as the goods manager does with gNewCategoryParent and
 * gEditedCategoryCode.
 */
#include "masterdata/MasterDataGlobals.h"

#include "masterdata/GoodsCatalogue.h"
#include "platform/grid/FlexGrid.h"

BasicDataPickCallback gBasicDataPickCallback;
int gBasicDataPickMode = 0;
// A QPointer turns null by itself when the grid is destroyed, so a closed window leaves no
// dangling pointer here.
QPointer<FlexGrid> gBasicDataGrid;
QString gEditedOperationMethodCode;
QString gEditedAssetCategoryCode;
QString gEditedAssetSourceCode;
QString gEditedUsageStateCode;
QString gEditedWarehouseCode;
QString gEditedUnitCode;
QString gEditedJobTitleCode;
QString gEditedNativePlaceCode;
QString gEditedEducationCode;

QString gRenamedCompanyCode;
int gCompanyRenameFromList = 0;
int gNewOrgUnitParent = 0;
QString gEditedDepartmentCode;

CategoryPickCallback gCategoryPickCallback;
int gCategoryPickMode = 0;
int gCategoryPickSingle = 0;
int gNewCategoryParent = 0;
QString gEditedCategoryCode;

PartnerPickCallback gPartnerPickCallback;
QString gEditedPartnerCode;
CodeName gDealingsPartner;
int gDealingsKind = 0;
QString gDealingsFrom;
QString gDealingsTo;
QString gMovementQueryTitle;
GoodsFlowQueryCallback gGoodsFlowQueryCallback;

// A global added above needs its reset here too, or its old value survives the call.
void ResetMasterDataGlobals()
{
    gBasicDataPickCallback = nullptr;
    gBasicDataPickMode = 0;
    gBasicDataGrid.clear();
    // Loops over addresses because a list of QString values would clear only copies.
    for (QString* code : {&gEditedOperationMethodCode, &gEditedAssetCategoryCode, &gEditedAssetSourceCode,
                          &gEditedUsageStateCode, &gEditedWarehouseCode, &gEditedUnitCode, &gEditedJobTitleCode,
                          &gEditedNativePlaceCode, &gEditedEducationCode})
        code->clear();

    gRenamedCompanyCode.clear();
    gCompanyRenameFromList = 0;
    gNewOrgUnitParent = 0;
    gEditedDepartmentCode.clear();

    gCategoryPickCallback = nullptr;
    gCategoryPickMode = 0;
    gCategoryPickSingle = 0;
    gNewCategoryParent = 0;
    gEditedCategoryCode.clear();

    gPartnerPickCallback = nullptr;
    gEditedPartnerCode.clear();
    gDealingsPartner = {};
    gDealingsKind = 0;
    gDealingsFrom.clear();
    gDealingsTo.clear();
    gMovementQueryTitle.clear();
    gGoodsFlowQueryCallback = nullptr;

    // The goods globals from here on are not defined above but are reset with the rest.
    gGoodsPickCallback = nullptr;
    gGoodsPickWarehouse.clear();
    gGoodsBatchesShown = 0;
    gGoodsEditItem = {};
    gPackageEditItem = {};
    gMovementGoodsNo.clear();
}
