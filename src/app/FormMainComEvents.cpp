// The main window's handlers of events of the components on the page, of
// their groups and of the link panel.
#include "FormMain.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimPageWorkContainer.h"
#include "libs/vxcoms/VXControls.h"
#include "options/UBrimLakeOptions.h"
#include "properties/UPropPanelContainer.h"
#include "talvik/TalvikSystemUtils.h"

#include <QMetaEnum>

TBrimComponent *TFrm_Main::SelectedSingleComponent() const
{
    TBrimGroup *group = GetActiveGroup();
    return group && group->SelItems().size() == 1 ? group->SelItems().first() : nullptr;
}

void TFrm_Main::OnComCreated(TBrimGroup *AGroup, TBrimComponent *ACom)
{
    Q_UNUSED(AGroup)
    if (!ACom || !FPageWorker)
        return;
    HookComEvents(ACom, false);
    // New, pasted and loaded components tell the pages they link to, so that
    // trashing such a page can clear the links and the saved link-source
    // table is complete.
    if (FProjectManager && !FPageWorker->IsPreview())
        FormMainHelper::UpdateComLinkSources(FProjectManager.get(), FPageWorker->CurrentPage(), ACom, true);
    // The link-drag button waits for the next pointer move over the new component.
    FPageWorker->SetIsDelayDisplayLinkDragBtn(true);
}

void TFrm_Main::OnBeforeDeleteCom(TBrimComponent *ACom, bool AFlag)
{
    if (!ACom || !AFlag || !FPageWorker || FPageWorker->Status() == WsClearingPage)
        return;
    // Interactions aiming at the component (or below it) go with it, and the
    // pages it links to forget it as a link source.
    FPageWorker->RemoveComInteractive(ACom);
    if (FProjectManager)
        FormMainHelper::UpdateComLinkSources(FProjectManager.get(), FPageWorker->CurrentPage(), ACom, false);
}

void TFrm_Main::OnBeforeDeleteSelComs(const QList<TBrimComponent *> &AComs)
{
    for (TBrimComponent *com : AComs)
        OnBeforeDeleteCom(com, true);
}

void TFrm_Main::OnComExternalLink(TBrimComponent *ACom)
{
    if (!ACom)
        return;
    const QString address = ACom->ExternalURL().trimmed();
    // Only web and mail addresses leave the program; anything else a project
    // carries is refused by the shell helper.
    if (!address.isEmpty())
        OpenURL(address);
}

void TFrm_Main::OnComLinkFlagVisibleChanged()
{
    auto *button = qobject_cast<TVXSpeedButton *>(Control(QStringLiteral("Btn_ShowComLinksFlag")));
    const bool shown = GetAppOption()->Worker.IsShowComLinkFlag;
    if (button && button->IsChecked() != shown)
        button->SetIsChecked(shown);
}

void TFrm_Main::OnLinkAniSelectedChange(TBrimLinkAnimateType AAnimation)
{
    TBrimGroup *group = GetActiveGroup();
    if (!FPageWorker || !group || group->SelItems().isEmpty())
        return;
    const QString name = QString::fromLatin1(QMetaEnum::fromType<TBrimLinkAnimateType>().valueToKey(AAnimation));
    for (TBrimComponent *com : group->SelItems())
        if (com->Links())
            com->Links()->SetAnimateName(name);
    GetAppOption()->Worker.LastLinkAnimateType = AAnimation;
    if (FPageWorker->CurrentPage())
        FPageWorker->CurrentPage()->SetIsModified(true);
}
