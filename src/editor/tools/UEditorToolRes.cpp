#include "editor/tools/UEditorToolRes.h"
#include "libs/vxlib/USysUtils.h"

#include <QtGlobal>

// Resources of a static library must be registered outside any namespace.
static void RegisterEditorToolPictures()
{
    BRIM_INIT_RESOURCE(EditorToolsRes);
}

void InitEditorToolPictures()
{
    static const bool done = [] {
        RegisterEditorToolPictures();
        return true;
    }();
    Q_UNUSED(done);
}
