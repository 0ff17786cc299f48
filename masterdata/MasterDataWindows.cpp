#include "masterdata/MasterDataWindows.h"

#include "shell/core/WindowRegistry.h"

void RegisterMasterDataWindows()
{
}
