#pragma once

#include <QPointer>
#include <QString>

#include <functional>

#include "core/Records.h"

class FlexGrid;

// Opener parameters and picker slots of the master-data windows. An opener
// sets them just before it loads the window; the window reads them when it
// is created and resets its own when it is destroyed.

// --- BasicDataWindow (gBasicDataKind lives with the shell's globals) --------
// The department picker hands back the codes ("|"-joined in mode 1) and the
// caption of the chosen company or department.
using BasicDataPickCallback = std::function<void(const QString& codes, const QString& name)>;
extern BasicDataPickCallback gBasicDataPickCallback;
extern int gBasicDataPickMode;  // 1 the node with everything below it, 2 the node only
// The list grid of the open BasicDataWindow; its dialogs write into it.
extern QPointer<FlexGrid> gBasicDataGrid;
// The code of the row a modify dialog renames, one per dictionary.
extern QString gEditedOperationMethodCode;
extern QString gEditedAssetCategoryCode;
extern QString gEditedAssetSourceCode;
extern QString gEditedUsageStateCode;
extern QString gEditedWarehouseCode;
extern QString gEditedUnitCode;
extern QString gEditedJobTitleCode;
extern QString gEditedNativePlaceCode;
extern QString gEditedEducationCode;

// --- Companies and departments ----------------------------------------------
extern QString gRenamedCompanyCode;
extern int gCompanyRenameFromList;  // 1 while CompanyRenameWindow serves the company list
extern int gNewOrgUnitParent;       // 0 adds a company, else the code of the parent unit
extern QString gEditedDepartmentCode;

// --- Goods categories and the category picker -------------------------------
constexpr int CATEGORY_PICK_ASSET = 1;
constexpr int CATEGORY_PICK_ORG = 2;
constexpr int CATEGORY_PICK_GOODS = 3;
// Codes (quoted and comma-joined in ticked mode) and names of the choice.
using CategoryPickCallback = std::function<void(const QString& codes, const QString& names)>;
extern CategoryPickCallback gCategoryPickCallback;
extern int gCategoryPickMode;
extern int gCategoryPickSingle;   // 1 the current node only, no check boxes
extern int gNewCategoryParent;    // the goods tree's current node value, 0 for the root
extern QString gEditedCategoryCode;

// --- Partners ----------------------------------------------------------------
// Code, name and two empty texts (the shape the employee picker shares).
using PartnerPickCallback =
    std::function<void(const QString& code, const QString& name, const QString& third, const QString& fourth)>;
extern PartnerPickCallback gPartnerPickCallback;
extern QString gEditedPartnerCode;  // empty: PartnerEditWindow adds
// The partner dealings: read by the period dialog and the dealings window.
extern CodeName gDealingsPartner;
extern int gDealingsKind;  // 0 purchases, 1 sales
extern QString gDealingsFrom;
extern QString gDealingsTo;
extern QString gMovementQueryTitle;
using GoodsFlowQueryCallback = std::function<void(const QString& from, const QString& to)>;
extern GoodsFlowQueryCallback gGoodsFlowQueryCallback;

// Puts every global of the master data (the ones above and the goods
// windows' opener parameters) back in its starting state; tests call it
// between cases.
void ResetMasterDataGlobals();
