#include "masterdata/MasterDataGlobals.h"

#include "platform/grid/FlexGrid.h"

BasicDataPickCallback gBasicDataPickCallback;
int gBasicDataPickMode = 0;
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
