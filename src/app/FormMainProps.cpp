// The main window's property area: the container in the right-hand column,
// bound to the open project and to the page worker of the work area.
#include "FormMain.h"
#include "properties/FrameInteractivePanel.h"

#include "components/core/UBrimComInteraction.h"
#include "components/core/UBrimComIntfStack.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "dialogs/UAlert.h"
#include "dialogs/UDialogForm.h"
#include "editor/UBrimPageWorker.h"
#include "editor/tools/UBrimLinkDragManager.h"
#include "interactions/UBrimLinksData.h"
#include "interactions/runtime/UAnimate.h"
#include "libs/vxlib/USysUtils.h"
#include "navigation/UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "resources/UBrimTypes.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UProjectEvents.h"
#include "pcommon/pages/UProjectManager.h"
#include "properties/FrameComLayout.h"
#include "properties/UPageLinkPanel.h"
#include "properties/UPropPanelContainer.h"
#include "libraries/styles/FrameComStyleLibrary.h"

#include <QPointer>
#include <QVBoxLayout>

// Runs before any project is bound: it makes the container, gives it its callbacks and leaves it
// hidden. BindPropertyArea later supplies the project and the page worker. The component panels do
// not exist yet at this point, so their wiring waits in OnPartsBuilt.
void TFrm_Main::InitPropertyArea()
{
    auto *v = new QVBoxLayout(FPropLayout);
    v->setContentsMargins(0, 0, 0, 0);
    FPropPanelContainer = new TBrimPropPanelContainer(FPropLayout);
    v->addWidget(FPropPanelContainer);
    FPropPanelContainer->SetStylePanel(new TFrameComStyleLibrary);
    // The callback returns nothing; the outcome goes back to the panel through the ASuccess
    // reference, false when the user declines the question or no page is open.
    FPropPanelContainer->SetOnPagePropApplyChange(
        [this](const TPageProperties &AValues, TPageProps AProps, bool AAll, bool &ASuccess) {
            ASuccess = ApplyPageProperties(AValues, AProps, AAll);
        });
    // The component face is made when a selection first shows it.
    FPropPanelContainer->OnPartsBuilt = [this] { HookPropertyParts(); };
    FPropPanelContainer->HideSelf();
}

// Reaches into panels that are built together with the component face, so it belongs in
// OnPartsBuilt and not in InitPropertyArea. The handlers set here pass a panel's request on to the
// window, which looks up the selection or page worker afresh at the time of the call.
void TFrm_Main::HookPropertyParts()
{
    TBrimPropPanelContainer *c = FPropPanelContainer;
    // Set ahead of InitialHints so that the lookup is in place when the hints are first made. A
    // name without an action yields an empty text.
    c->LayoutPanel()->ShortcutOf = [this](const QString &AName) {
        QAction *a = Action(AName);
        return a ? a->shortcut().toString(QKeySequence::NativeText) : QString();
    };
    c->LayoutPanel()->InitialHints();
    TPageLinkPanel *links = c->PageLinkPanel();
    links->FOnAniSelectedChange = [this](QObject *, TAniSelectorItem *AItem) {
        if (AItem)
            OnLinkAniSelectedChange(AItem->AniType());
    };
    links->FOnTargetLinkSelected = [this](QObject *, TBrimLink *ALink, TBrimPage *APage) {
        // A null page clears the link: target ID and title both become empty.
        SetSelectedLinkTarget(ALink, APage ? APage->ID() : QString(), APage ? APage->Title() : QString());
    };
    links->FOnCreateGoBackLink = [this](QObject *, TBrimComponent *, TBrimLink *ALink) {
        TAppOption *options = GetAppOption();
        if (options->IsPromptShowLinkedSourcePage) {
            bool again = options->IsPromptShowLinkedSourcePage;
            const int answer = TAlert::PromptAgain(TDialogButtonTypes{TDialogButtonType::BtOk},
                                                   MessageStrs[msgLinkLinkedSourcePageWill], again);
            // Stored before the answer is checked, so the choice about asking again holds even
            // when the dialog is dismissed and the link stays as it was.
            options->IsPromptShowLinkedSourcePage = again;
            if (answer != mrOk)
                return;
        }
        // LinkTargetBack takes the place of a page ID. The title stays empty because going back
        // names no fixed page.
        SetSelectedLinkTarget(ALink, LinkTargetBack, QString());
    };
    links->FOnSkipToTargetPage = [this](QObject *, const QString &AComID, const QString &APageID) {
        OnPageWorkerSkipToTargetPage(AComID, APageID);
    };
    links->FOnCreateNewPageFromLink = [this](QObject *, const QString &AComID, TBrimLink *ALink) {
        OnPageLinkPanelCreatePageWithLink(AComID, ALink);
    };
    c->InteractivePanel()->OnInteractiveTargetSelect =
        [this](QObject *Sender, TBrimComponent *ASource, TInteractiveEntry *AEntry, const QString &ATargetID,
               const QString &AParam, const QVariant &AValue) {
            OnInteractiveTargetSelect(Sender, ASource, AEntry, ATargetID, AParam, AValue);
        };
    // The link rows' points are rebuilt with the rows: hand the new ones on.
    c->LinkListBox()->OnDragButtonsChanged = [this](TLinkListBox *AList) {
        TBrimGroup *group = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
        TBrimComponent *sel = group ? group->GetSelOneItem() : nullptr;
        if (FLinkDragManager && sel && !AList->LinkDragButtons().isEmpty())
            FLinkDragManager->HookButtons(sel, AList->LinkDragButtons());
    };
}

// Needs exactly one selected component and assumes ALink is in that component's list, since the
// undo value is the XML of that whole list. The order matters: read the old XML, change the link,
// then read the new XML and hand both to SetComsPropValue.
void TFrm_Main::SetSelectedLinkTarget(TBrimLink *ALink, const QString &ATargetID, const QString &ATitle)
{
    TBrimGroup *group = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    if (!ALink || !group || group->SelItems().size() != 1)
        return;
    TBrimComponent *com = group->SelItems().first();
    auto undo = std::make_shared<TUndoValueImpl>();
    undo->SetPropName(QStringLiteral("LinkContent"));
    // Must be read before the link is touched; taken later, the undo value would equal the new one
    // and undoing would change nothing.
    undo->AddValue(com->GetLinkListXMLStr());
    ALink->SetTargetPageID(ATargetID);
    ALink->Title = ATitle;
    // A stack passes the changed link on to its children. This comes before the final XML is read,
    // so that the stored value describes the finished state.
    if (auto *stack = dynamic_cast<IStackCom *>(com))
        stack->SetLinktoChildren(ALink);
    SetComsPropValue({com}, QStringLiteral("LinkContent"), true, undo.get(), nullptr, com->GetLinkListXMLStr());
}

// Asks for a title and options, has the project tree make or clone a page, and links the source
// component to it in the linkTo callback. A missing component, tree or current page ends it before
// the dialog appears.
void TFrm_Main::OnPageLinkPanelCreatePageWithLink(const QString &ASourceComID, TBrimLink *ALink)
{
    TBrimGroup *root = FPageWorker ? FPageWorker->RootGroup() : nullptr;
    TBrimComponent *com = root && !ASourceComID.isEmpty() ? root->GetComByID(ASourceComID, true) : nullptr;
    auto *tree = FProjectManager ? dynamic_cast<TBrimProjectTree *>(FProjectManager->Display()) : nullptr;
    if (!com || !tree || !FPageWorker->CurrentPage())
        return;
    // A component that includes pages is not offered the choice of cloning the current page.
    const bool includesPage = dynamic_cast<IIncludePage *>(com) != nullptr;
    TAppOption *options = GetAppOption();
    TFrm_CreateNewPageWithLink dialog(this);
    dialog.Chk_Clone->setChecked(options->IsCreatePageWithLinkByClone);
    dialog.Edt_Title->setText(options->CreatePageWithLinkTitle);
    dialog.Chk_AfterOpen->setChecked(options->IsCreatePageAfterOpenPage);
    dialog.SetShowClone(!includesPage);
    if (dialog.exec() != mrOk)
        return;
    // The choices are remembered once the dialog is accepted, with the title as typed. The cleaned
    // title is used for the page alone, and if cleaning leaves nothing, no page is made.
    options->IsCreatePageWithLinkByClone = dialog.IsClone();
    options->CreatePageWithLinkTitle = dialog.PageTitle();
    options->IsCreatePageAfterOpenPage = dialog.IsAfterOpenPage();
    const QString title = ReplaceInvalidFileChars(dialog.PageTitle());
    if (title.isEmpty())
        return;
    // The tree calls back with the new page, and the component may be gone by then. The QPointer
    // turns null in that case, and the page keeps its title but gets no link.
    QPointer<TBrimComponent> source(com);
    TBrimLink *link = ALink;
    const auto linkTo = [this, source, link, title](TBrimPage *APage) {
        if (!APage)
            return;
        APage->SetTitle(title);
        TBrimLinks *links = source ? source->LinkList() : nullptr;
        if (!links || links->Items.IsEmpty())
            return;
        // The raw link pointer is compared with the list and not followed until it is found there.
        // With links A and B and B asked for, B is used; if B has since left the list, A, the
        // first one, takes the target.
        TBrimLink *target = link && links->Items.IndexOf(link) >= 0 ? link : links->Items[0];
        auto undo = std::make_shared<TUndoValueImpl>();
        undo->SetPropName(QStringLiteral("LinkContent"));
        undo->AddValue(source->GetLinkListXMLStr());
        target->SetTargetPageID(APage->ID());
        target->Title = title;
        if (auto *stack = dynamic_cast<IStackCom *>(source.data()))
            stack->SetLinktoChildren(target);
        // Registers the new page's link source as well.
        SetComsPropValue({source.data()}, QStringLiteral("LinkContent"), false, undo.get(), nullptr,
                         source->GetLinkListXMLStr());
    };
    const TCreateNewPageAfterOpenType open = dialog.IsAfterOpenPage() ? cnpOpenNewPage : cnpNotOpenNewPage;
    // Cloning takes the title as an argument, while a plain new page gets its title from linkTo.
    if (dialog.IsClone())
        tree->CloneCurrentPage(linkTo, open, title);
    else
        tree->CreateNewPage(cpAfter, open, linkTo);
}

// Returns true when the values were applied or nothing was ticked, false when no page is open or
// the user declines. AAll extends the change from the shown page to the whole project and asks
// first.
bool TFrm_Main::ApplyPageProperties(const TPageProperties &AValues, TPageProps AProps, bool AAll)
{
    if (!FProjectManager || !FPageWorker || !FPageWorker->CurrentPage())
        return false;
    // The canvas is written into the page first; with nothing ticked that
    // is all there is to apply, and it has been applied.
    FPageWorker->SavePageComsData(false);
    if (AProps.IsEmpty())
        return true;
    if (AAll) {
        // Return in the question answers OK, which counts as Yes.
        const int answer = TAlert::YesNo(MessageStrs[msgPagePropertyApplyAllTips], MessageStrs[msgPrompt]);
        if (answer != mrYes && answer != mrOk)
            return false;
        // The editor keeps its own copy of the project's page settings; it
        // takes the new ones before the shown page is loaded again with them.
        TBrimProjectParams params = FPageWorker->ProjectParams();
        // Works on a copy in which ticked properties alone are replaced: with just PageColor
        // ticked, the default font and page size go back unchanged.
        if (AProps.Contains(PageColor))
            params.FBackgroundColor = AValues.BackgroundColor;
        if (AProps.Contains(FontSize))
            params.FDefaultFontSize = AValues.FontSize;
        // An empty family is skipped even when ticked, so the project's default font is not wiped
        // out.
        if (AProps.Contains(FontFamily) && !AValues.FontFamily.isEmpty())
            params.FDefaultFontFamily = AValues.FontFamily;
        if (AProps.Contains(PageSize))
            params.FDefaultPageSize = AValues.PageSize;
        FPageWorker->ResetProjectParams(params);
    }
    // the project model saves the shown page first and reloads it afterwards
    return TProjectPropertities(FProjectManager.get()).SetPagePropertites(AValues, AAll, AProps);
}

// Moves the property area to another worker, or detaches it when AWorker is null. The old listener
// is taken off first, while the container still names the old worker; after SetPageWorker that
// worker could no longer be found here.
void TFrm_Main::BindPropertyArea(TBrimPageWorker *AWorker)
{
    TBrimPageWorker *old = FPropPanelContainer->PageWorker();
    if (old && FPropSelListener)
        old->RemoveEventListener(QStringLiteral("onSelectedItemChange"), FPropSelListener);
    FPropSelListener.reset();
    FPropPanelContainer->SetProjectManager(FProjectManager.get());
    FPropPanelContainer->SetPageWorker(AWorker);
    if (!AWorker) {
        // Without a worker the component list is dropped before hiding, because hiding commits the
        // editors' values to components that may no longer exist.
        FPropPanelContainer->ClearBuilderComListAfterSelComsDelete();
        FPropPanelContainer->HideSelf();
        return;
    }
    FPropSelListener = MakeWorkerEventProc([this] { PropertyAreaSelectionChanged(); });
    AWorker->AddEventListener(QStringLiteral("onSelectedItemChange"), FPropSelListener);
    AWorker->OnComPropChange = [this](QObject *, const QStringList &ANames) {
        FPropPanelContainer->UpdatePropControlValue(ANames);
    };
    AWorker->OnComVisibleChangeFromInspector = [this](QObject *, const QString &AName, bool AVisible, bool AAtOnce) {
        FPropPanelContainer->SetComPropVisible(AName, AVisible, AAtOnce);
    };
    AWorker->OnComEnableChangeFromInspector = [this](QObject *, const QString &AName, bool AEnabled) {
        FPropPanelContainer->SetComPropEnable(AName, AEnabled);
    };
    // Edits made in the panel go to the worker bound here. Link sources are registered afterwards,
    // once the new links are assigned, and just for the main window's own worker.
    FPropPanelContainer->SetOnPropertyValueChangeEvents(
        [this, AWorker](const TBrimComList &AComs, const QString &AName, const QVariant &AValue, TBrimComState *AState,
                        TUndoValuePtr AUndo, bool AIsUpdateSelection) {
            AWorker->AssignComPropValue(AComs, AName, AValue, AState, AUndo.get(), AIsUpdateSelection);
            if (AName == QLatin1String("LinkContent") && AWorker == FPageWorker)
                RegisterComLinkSources(AComs);
        });
    // Binding does not wait for a selection event: the panel shows the worker's present selection
    // or page straight away.
    PropertyAreaSelectionChanged();
}

// Picks what the panel shows: the selected components, else the page's properties, else nothing.
// In preview it returns at once and leaves the panel as it is.
void TFrm_Main::PropertyAreaSelectionChanged()
{
    TBrimPageWorker *w = FPropPanelContainer->PageWorker();
    if (!w || w->IsPreview())
        return;
    TBrimGroup *group = w->ActiveGroup();
    const QList<TBrimComponent *> sel = group ? group->SelItems() : QList<TBrimComponent *>();
    if (!sel.isEmpty()) {
        FPropPanelContainer->LoadComProperties(w->CurrentPage(), sel);
        // Components of one type say which of their rows cannot be edited now.
        if (group->GetComSelecionMode() == CsSameType)
            sel.last()->SetPropInitiaToInspector();
        return;
    }
    // Dropped first: hiding the component editors commits their values, and
    // the components may be gone already (undo of an insert, a deletion).
    FPropPanelContainer->ClearBuilderComListAfterSelComsDelete();
    // Page properties appear when the root group itself is active. With a nested group active and
    // nothing selected in it, the panel hides instead.
    if (group && group == static_cast<TBrimGroup *>(w->RootGroup()) && w->CurrentPage())
        FPropPanelContainer->LoadPageProperties(w->CurrentPage());
    else
        FPropPanelContainer->HideSelf();
}
