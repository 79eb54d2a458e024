// The main window's side of the image crop and slice tools and of the text
// replace dialog: the tools hold the window's commands while they run, the
// dialog gets the page worker and the project.
#include "FormMain.h"

#include "components/core/UBrimComBase.h"
#include "editor/UBrimPageWorker.h"
#include "editor/tools/FormComTextSearchAndReplace.h"
#include "editor/tools/UCropUtil.h"
#include "libs/vxlib/kit/VxAction.h"
#include "pcommon/pages/UProjectManager.h"

#include <QPointer>

namespace {

// Starts a mode of the crop manager with the window's commands held.
template <class TStart>
void StartImageTool(TFrm_Main *AForm, TBrimComponent *ACom, TStart AStart, const std::function<void()> &AFinished)
{
    TImageCropManager *manager = TImageCropManager::I(AForm);
    if (manager->IsRuning())
        manager->Stop();
    AForm->SetActionListSuspended(true);
    manager->OnFinish = AFinished;
    (manager->*AStart)(ACom);
    if (!manager->IsRuning()) {
        manager->OnFinish = nullptr;
        AFinished();
    }
}

} // namespace

void TFrm_Main::DoCropImage(TBrimComponent *ACom)
{
    if (!FPageWorker || !dynamic_cast<IImageCropCom *>(ACom))
        return;
    QPointer<TFrm_Main> self(this);
    StartImageTool(this, ACom, &TImageCropManager::StartCrop, [self] {
        if (self)
            self->ImageToolFinished();
    });
}

void TFrm_Main::doBreakImage(TBrimComponent *ACom)
{
    if (!FPageWorker || !dynamic_cast<IImageCropCom *>(ACom))
        return;
    QPointer<TFrm_Main> self(this);
    StartImageTool(this, ACom, &TImageCropManager::StartBreak, [self] {
        if (self)
            self->ImageToolFinished();
    });
}

void TFrm_Main::ImageToolFinished()
{
    SetActionListSuspended(false);
    RequestActionUpdate();
    if (FPageWorker) {
        FPageWorker->FocusSelFrameIfVisible();
        // The tool leaves the image selected: its properties show, not the page's.
        PropertyAreaSelectionChanged();
        UpdateSelComName();
    }
}

void TFrm_Main::ConnectEditorToolActions()
{
    if (TAcrossAction *replace = Action(QStringLiteral("Act_Replace")))
        connect(replace, &QAction::triggered, this, [this] { ShowReplaceDialog(); });
}

void TFrm_Main::ShowReplaceDialog()
{
    if (!FPageWorker || !FProjectManager)
        return;
    auto *dialog = new TFrm_TextSearchAndReplace(this);
    dialog->SetPageWorker(FPageWorker);
    dialog->SetProjectManager(FProjectManager.get());
    if (OnShowReplaceDialog)
        OnShowReplaceDialog(dialog);
    else
        dialog->exec();
    delete dialog;
    // Texts of the page may have changed under the panels.
    if (FPageWorker) {
        UpdatePagePropertyPanel();
        UpdateSelComName();
        FPageWorker->Repaint();
    }
    RequestActionUpdate();
}
