#pragma once
// Components as reading them from a page leaves them: a text component's
// selected index is kept within its items, so one without items (a label, a
// button, a shape) reads as -1 and writes that, where a new one starts at 0
// and writes nothing. Round-trip checks of newly made components bring them
// to that state first; everything else they write must come back unchanged.
#include "components/core/UBrimComText.h"
#include "components/core/UBrimGroup.h"

#include <algorithm>

namespace brim::test {

inline void ClampSelectedIndexesAsRead(TBrimComponent *ACom)
{
    if (auto *text = dynamic_cast<TBrimTextComponent *>(ACom)) {
        const int index = text->SelectedIndex();
        if (std::min(index, static_cast<int>(text->Items().size()) - 1) != index)
            text->SetSelectedIndex(index);
    }
    if (auto *group = dynamic_cast<TBrimGroup *>(ACom))
        for (TBrimComponent *child : group->Items())
            ClampSelectedIndexesAsRead(child);
}

} // namespace brim::test
