#include "masterdata/MasterDataWindows.h"

#include "masterdata/BasicDataWindow.h"
#include "masterdata/CategoryDialogs.h"
#include "masterdata/CategoryTreePickerWindow.h"
#include "masterdata/CompanyListWindow.h"
#include "masterdata/GoodsEditWindow.h"
#include "masterdata/GoodsManagerWindow.h"
#include "masterdata/PackageEditWindow.h"
#include "masterdata/PartnerManagerWindow.h"
#include "platform/ui/WindowLoader.h"
#include "shell/core/WindowRegistry.h"

void RegisterMasterDataWindows()
{
    RegisterWindow(QStringLiteral("GoodsManagerWindow"), OpenGoodsManagerWindow);
    RegisterWindow(QStringLiteral("GoodsEditWindow"), [] {
        OpenGoodsEditWindow(qobject_cast<GoodsManagerWindow*>(WindowLoader::findOpen(QStringLiteral("GoodsManagerWindow"))));
    });
    RegisterWindow(QStringLiteral("PackageEditWindow"), OpenPackageEditWindow);
    RegisterWindow(QStringLiteral("BasicDataWindow"), OpenBasicDataWindow);
    RegisterWindow(QStringLiteral("CompanyListWindow"), OpenCompanyListWindow);
    RegisterWindow(QStringLiteral("PartnerManagerWindow"), OpenPartnerManagerWindow);
    RegisterWindow(QStringLiteral("CategoryTreePickerWindow"), OpenCategoryTreePicker);
    RegisterWindow(QStringLiteral("GoodsCategoryAddWindow"), [] { OpenGoodsCategoryDialog(false); });
    RegisterWindow(QStringLiteral("GoodsCategoryEditWindow"), [] { OpenGoodsCategoryDialog(true); });
}
