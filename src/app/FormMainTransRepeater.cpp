// The main window's conversion of the selection into a repeater (menu action
// and the left toolbar's button, which shares the action).
#include "FormMain.h"

#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimPageWorkerTransforms.h"
#include "libs/vxlib/kit/VxAction.h"

void TFrm_Main::ConnectRepeaterTransform()
{
    connect(Action(QStringLiteral("Act_TranstoRepeater")), &QAction::triggered, this, [this] {
        // The enabling rule runs on idle; a trigger before it must not
        // convert what may not become a repeater.
        if (FPageWorker && BrimFactory->CanTranstlateToRepeater(GetSelectedComs()))
            TransToRepeater(FPageWorker);
    });
}
