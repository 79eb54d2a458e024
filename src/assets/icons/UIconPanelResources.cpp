#include "assets/icons/UIconPanelResources.h"

#include "resources/UAppRes.h"
#include "libs/vxlib/USysUtils.h"

// Resources of a static library are registered by hand, outside any namespace.
static void InitIconPanelResources()
{
    static const bool done = [] {
        BRIM_INIT_RESOURCE(IconPanelRes);
        return true;
    }();
    (void)done;
}

const QImage *IconPanelPicture(const QString &AName)
{
    InitIconPanelResources();
    return GetResourceManager().GetPicRes(AName);
}
