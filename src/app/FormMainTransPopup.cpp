// The main window's conversion of the selection into a popup panel.
#include "FormMain.h"

#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "dialogs/UAlert.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimPageWorkerTransforms.h"
#include "libs/vxlib/kit/VxAction.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"

#include <algorithm>

// Turns the selected components into a popup panel, provided the factory accepts every one of
// them; otherwise the user sees a warning and the caller gets null. The action connected below
// runs it and drops the result.
TBrimComponent *TFrm_Main::RunTransToPopupPanel()
{
    const QList<TBrimComponent *> selected = GetSelectedComs();
    // std::all_of is true for an empty list, so an empty selection has to be turned away here.
    if (!FPageWorker || selected.isEmpty())
        return nullptr;
    const bool convertible = std::all_of(selected.begin(), selected.end(), [](TBrimComponent *c) {
        return BrimFactory->CanTranstlateToPopup(c);
    });
    if (!convertible) {
        TAlert::Ok(MessageStrs[msgComTranstoPopupPanelWarning]);
        return nullptr;
    }
    return TransToPopupPanel(FPageWorker);
}

void TFrm_Main::ConnectPopupTransform()
{
    if (TAcrossAction *a = Action(QStringLiteral("Act_TranstoPopupPanel")))
        connect(a, &QAction::triggered, this, [this] { RunTransToPopupPanel(); });
}
