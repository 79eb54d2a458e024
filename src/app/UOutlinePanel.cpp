/*
 * Wraps the outline tree view in free functions that take a plain QWidget, so callers need not
 * know its class. CreateOutlinePanel builds the view and gives it the window's actions;
 * OutlinePanelFollowWorker then ties its contents to a page worker by wrapping that worker's load
 * handlers. The remaining functions cast the widget back and pass one request on.
 */
#include "UOutlinePanel.h"

#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/VxAction.h"
#include "navigation/FrameOutlineTreeView.h"
#include "navigation/UOutlineTreeItem.h"

#include <QLayout>
#include <QPointer>

namespace {

// Gives null for a null widget or one of another class, which the functions below turn into no
// action or a neutral result.
TOutlineTreeView *Panel(QWidget *AWidget)
{
    return qobject_cast<TOutlineTreeView *>(AWidget);
}

} // namespace

QWidget *CreateOutlinePanel(QWidget *AParent, const std::function<QAction *(const QString &)> &AAction,
                            std::function<void(TLibsExpandState)> AOnExpandChanged)
{
    auto *panel = new TOutlineTreeView(AParent);
    panel->setObjectName(QStringLiteral("Frame_OutlineTree"));
    if (AParent && AParent->layout())
        AParent->layout()->addWidget(panel);
    // AAction is held by reference because the lambda is used only during this call. A name that
    // yields null or an action of another class leaves the field null.
    auto action = [&AAction](const char *AName) { return qobject_cast<TAcrossAction *>(AAction(QLatin1String(AName))); };
    panel->CopyAction = action("Act_CopyCom");
    panel->CopyImgAction = action("Act_CopyComToBitmap");
    panel->CutAction = action("Act_CutCom");
    panel->CloneAction = action("Act_CloneCom");
    panel->PasteAction = action("Act_PasteCom");
    panel->DelAction = action("Act_DeleteCom");
    panel->ForwardAction = action("Act_MoveUpLayer");
    panel->BackWardAction = action("Act_MoveDownLayer");
    panel->LockAction = action("Act_LockCom");
    panel->UnLockAction = action("Act_UnLockCom");
    // Binding comes after the ten action fields above have been filled.
    panel->BindAction();
    panel->OnExpandChanged = std::move(AOnExpandChanged);
    return panel;
}

void OutlinePanelResetTexts(QWidget *APanel)
{
    if (TOutlineTreeView *p = Panel(APanel))
        p->ResetStringResource();
}

void OutlinePanelSetExpandState(QWidget *APanel, TLibsExpandState AState)
{
    if (TOutlineTreeView *p = Panel(APanel))
        p->SetExpandState(AState);
}

TLibsExpandState OutlinePanelExpandState(QWidget *APanel)
{
    TOutlineTreeView *p = Panel(APanel);
    return p ? p->ExpandState() : esNormal;
}

QWidget *OutlinePanelExpandIcon(QWidget *APanel)
{
    TOutlineTreeView *p = Panel(APanel);
    return p ? p->ExpandIcon() : nullptr;
}

// Each call wraps the handlers installed at that time, so a second call for the same worker would
// clear and load the panel twice per page.
void OutlinePanelFollowWorker(QWidget *APanel, TBrimPageWorker *AWorker)
{
    TOutlineTreeView *p = Panel(APanel);
    if (!p || !AWorker)
        return;
    p->SetPageWorker(AWorker);
    p->SetOutlineState(otsWorking);
    // The worker's handlers can outlive the panel; the QPointer turns null when the panel is
    // destroyed, and the earlier handlers still run.
    QPointer<TOutlineTreeView> panel(p);
    auto before = AWorker->OnBeforePageLoad;
    AWorker->OnBeforePageLoad = [panel, before](QObject *ASender, TBrimPage *APage) {
        if (panel)
            panel->Clear();
        if (before)
            before(ASender, APage);
    };
    auto after = AWorker->OnAfterPageLoad;
    AWorker->OnAfterPageLoad = [panel, after](QObject *ASender, TBrimPage *APage) {
        // The earlier handler finishes before the tree is built from the root group.
        if (after)
            after(ASender, APage);
        auto *worker = qobject_cast<TBrimPageWorker *>(ASender);
        if (panel && worker && !worker->IsPreview())
            panel->Load(worker->RootGroup());
    };
}

void OutlinePanelProjectClosed(QWidget *APanel)
{
    if (TOutlineTreeView *p = Panel(APanel)) {
        p->SetOutlineState(otsSuppend);
        p->Clear();
    }
}

void OutlinePanelClear(QWidget *APanel)
{
    if (TOutlineTreeView *p = Panel(APanel))
        p->Clear();
}

int OutlinePanelRowCount(QWidget *APanel)
{
    TOutlineTreeView *p = Panel(APanel);
    return p && p->RootItem() ? p->RootItem()->Count() : 0;
}

bool OutlinePanelStartRename(QWidget *APanel)
{
    TOutlineTreeView *p = Panel(APanel);
    return p && p->StartEditSelectedName();
}
