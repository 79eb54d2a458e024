/*
 * Routes editing and project commands from one shared object to whichever project is open. The two
 * setters store the project manager and page worker and copy them into the edit, export and
 * project action objects, so they have to run again whenever either pointer changes. Alignment,
 * sizing and stacking commands go to the worker's active group, while page and tree commands go
 * through the manager's display. With no worker or manager set, a command does nothing, and a save
 * reports false when the manager is absent.
 */
#include "UMainManager.h"

#include "components/core/UBrimCurveIntf.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/messages/UBrimDispatchMessage.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimDocumentParams.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "pcommon/pages/UProjectManager.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikSystemUtils.h"

namespace {
// Folds "no worker" and "no active group" into one null result, so callers need a single test.
TBrimGroup *ActiveGroupOf(TBrimPageWorker *AWorker) { return AWorker ? AWorker->ActiveGroup() : nullptr; }
} // namespace

// The instance is built on the first call, lives until program exit and is never deleted by
// callers.
TMain *Main()
{
    static TMain instance;
    return &instance;
}

TMain::TMain()
    : FEditAction(std::make_unique<TEditAction>()), FHelpAction(std::make_unique<THelpAction>()),
      FExportAction(std::make_unique<TExportAction>()), FProjectAction(std::make_unique<TProject>())
{
}

TMain::~TMain() = default;

// The pointer is borrowed: TMain does not delete it. Passing null turns the worker-based commands
// off. Each action holds its own copy, so assigning FPageWorker alone would leave the actions on
// the previous worker.
void TMain::SetPageWorker(TBrimPageWorker *AValue)
{
    FPageWorker = AValue;
    if (FEditAction)
        FEditAction->PageWorker = AValue;
    if (FExportAction)
        FExportAction->PageWorker = AValue;
    if (FProjectAction)
        FProjectAction->PageWorker = AValue;
}

void TMain::SetProjectManager(TProjectManager *AValue)
{
    FProjectManager = AValue;
    if (FEditAction)
        FEditAction->ProjectManager = AValue;
    if (FExportAction)
        FExportAction->ProjectManager = AValue;
    if (FProjectAction)
        FProjectAction->ProjectManager = AValue;
}

// ---------------------------------------------------------------- selection commands

#define BRIM_GROUP_CALL(NAME, CALL)                                                                               \
    void TMain::NAME()                                                                                             \
    {                                                                                                              \
        if (TBrimGroup *g = ActiveGroupOf(FPageWorker))                                                            \
            g->CALL;                                                                                               \
    }

// Each line defines one whole method. Edit_Com_AlignLeft, for instance, fetches the active group
// and calls ChangeComsAlignment(CaLeft) on it, or does nothing when there is none.
BRIM_GROUP_CALL(Edit_Com_AlignLeft, ChangeComsAlignment(CaLeft))
BRIM_GROUP_CALL(Edit_Com_AlignHoriCenter, ChangeComsAlignment(CaCenter))
BRIM_GROUP_CALL(Edit_Com_AlignRight, ChangeComsAlignment(CaRight))
BRIM_GROUP_CALL(Edit_Com_AlignTop, ChangeComsAlignment(CaTop))
BRIM_GROUP_CALL(Edit_Com_AlignVertMiddle, ChangeComsAlignment(CaMiddle))
BRIM_GROUP_CALL(Edit_Com_AlignBottom, ChangeComsAlignment(CaBottom))
BRIM_GROUP_CALL(Edit_Com_EqualSpaceHori, ChangeComsAlignment(CaEqualSpaceHori))
BRIM_GROUP_CALL(Edit_Com_EqualSpaceVert, ChangeComsAlignment(CaEqualSpaceVert))
BRIM_GROUP_CALL(Edit_Com_HoriShrink, ChangeComsSize(CsShrikToSmallestHori, -1))
BRIM_GROUP_CALL(Edit_Com_HoriGrow, ChangeComsSize(CsGrowToLargestHori, -1))
BRIM_GROUP_CALL(Edit_Com_VertShrink, ChangeComsSize(CsShrikToSmallestVert, -1))
BRIM_GROUP_CALL(Edit_Com_VertGrow, ChangeComsSize(CsGrowToLargestVert, -1))
BRIM_GROUP_CALL(Edit_Com_BringtoFront, ChangeComsZOrder(TComsZOrderMode::CzBringToFront))
BRIM_GROUP_CALL(Edit_Com_SendToBack, ChangeComsZOrder(TComsZOrderMode::CzSendToBack))
BRIM_GROUP_CALL(Edit_Com_BringForward, ChangeComsZOrder(TComsZOrderMode::CzBringForward))
BRIM_GROUP_CALL(Edit_Com_SendBackward, ChangeComsZOrder(TComsZOrderMode::CzBringBackward))

#undef BRIM_GROUP_CALL

// ---------------------------------------------------------------- edit actions

void TMain::TEditAction::Group()
{
    // With 3 children all selected in a non-root group that may not be empty, 3 == 3 and the
    // command stops; with 2 of 3 selected it proceeds. The root group is exempt, and the isEmpty
    // test keeps 0 == 0 from counting as a full selection.
    TBrimGroup *group = ActiveGroupOf(PageWorker);
    if (!group)
        return;
    // Grouping every child of an edited group would leave that group empty.
    if (group != static_cast<TBrimGroup *>(PageWorker->RootGroup()) && !group->Items().isEmpty() &&
        group->SelItems().size() == group->Items().size() && !group->IsAllowEmpty())
        return;
    // A non-null group implies a non-null worker, so PageWorker needs no test of its own here.
    PageWorker->Group(true, QString());
}

void TMain::TEditAction::UnGroup()
{
    if (PageWorker)
        PageWorker->UnGroup(true);
}

void TMain::TEditAction::Undo()
{
    if (!PageWorker)
        return;
    PageWorker->FocusSelFrameIfVisible();
    PageWorker->UndoManager()->Undo();
}

void TMain::TEditAction::Redo()
{
    if (!PageWorker)
        return;
    PageWorker->FocusSelFrameIfVisible();
    PageWorker->UndoManager()->Redo();
}

void TMain::THelpAction::OpenHelp() { OpenURL(TURLHelper::DocumentationBase()); }

// ---------------------------------------------------------------- project actions

void TMain::TProject::Execute(int AAction, void *AData)
{
    if (ProjectManager && ProjectManager->Display())
        ProjectManager->Display()->ExecuteAction(TProjectAction(AAction), AData);
}

void TMain::TProject::NewPage() { Execute(paNewPage); }
void TMain::TProject::NewModule() { Execute(paNewModule); }
void TMain::TProject::MoveNext() { Execute(paMoveNext); }
void TMain::TProject::MovePrevious() { Execute(paMovePrivious); }

void TMain::TProject::ShowNode(bool AIsShow)
{
    // The display receives the address of this local, which is valid only until the method
    // returns.
    bool show = AIsShow;
    Execute(paShowNode, &show);
}

void TMain::TProject::ImportFromTemplate(const QString &AFilePath)
{
    // The copy supplies a non-const object for the void pointer, leaving the caller's string
    // untouched.
    QString path = AFilePath;
    Execute(paImportTemplate, &path);
}

void TMain::TProject::LockEditorCurrentPage()
{
    if (!ProjectManager)
        return;
    TBrimDocument *doc = ProjectManager->Document();
    // The tests run left to right, so each pointer is known to be set before it is followed. A
    // missing document or missing parameters show the same hint as an empty SyncID.
    if (!doc || !doc->EnterpriseParams() || doc->EnterpriseParams()->SyncID.isEmpty()) {
        TToast::ShowToast(MessageStrs[msgEnterpriseProjectTreeCannotLockBySyncHint]);
        return;
    }
    Execute(paLockPage);
}

void TMain::TProject::EndCanvasEditing()
{
    if (!PageWorker)
        return;
    if (PageWorker->TextInputer())
        PageWorker->HideTextInputer(1);
    PageWorker->EndEditAllGroup();
    // An open component editor (graffiti) hands its strokes to the component
    // as it closes; saving without that would drop them.
    if (IComponentEditor *editor = PageWorker->GetCurrentComEditor())
        editor->CloseEditor();
}

bool TMain::TProject::Save()
{
    if (!ProjectManager)
        return false;
    // Must come before the write. Without a page worker it does nothing and the save still goes
    // ahead.
    EndCanvasEditing();
    return ProjectManager->Save();
}

bool TMain::TProject::SaveAs()
{
    if (!ProjectManager)
        return false;
    EndCanvasEditing();
    return ProjectManager->SaveAs();
}
