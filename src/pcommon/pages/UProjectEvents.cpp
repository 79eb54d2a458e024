/*
 * Carries news between the document, the project manager, its displays and the registered
 * receiver. TDocumentNotify turns tree changes into adapter events; the adapter first brings
 * master and link references in the document up to date and then forwards the event.
 * TDocumentUpdateNotify prepares a format upgrade with a backup and messages. TProjectPropertities
 * writes chosen properties into pages and, when applied to all, into the project defaults as well.
 */
#include "UProjectEvents.h"

#include "UBackupManager.h"
#include "UProjectManager.h"
#include "UProjectMessages.h"
#include "talvik/TalvikLogger.h"

#include <QFileInfo>

IObservable *PageLockedMessages()
{
    // Made on the first call and shared by the whole process. Callers get a plain pointer that
    // they must not delete.
    static std::shared_ptr<IObservable> value = NewObservable();
    return value.get();
}

// --- TProjectEventAdapter -------------------------------------------------------------------

void TProjectEventAdapter::DoProjectPageChangeEvent(TBrimAbstractPage *APage, TPageChangeMode AMode)
{
    // This event goes straight to the simple interface, so a receiver that implements only
    // IProjectSimpleEvents gets it too. The other events pass through Events(), which needs the
    // full interface.
    if (!FProjectEvent)
        return;
    // A null page stands for the one open now; it stays null when none is open, and the receiver
    // must cope with that.
    if (!APage && FProjectManager && FProjectManager->Display())
        APage = FProjectManager->Display()->GetCurrentOpenPage();
    FProjectEvent->DoProjectPageChangeEvent(APage, AMode);
}

bool TProjectEventAdapter::DoProjectBeforeSaveAs(const QString &AFileName)
{
    IProjectEvents *e = Events();
    // The answer is also false when no receiver with the full interface is registered.
    return e ? e->DoProjectBeforeSaveAs(AFileName) : false;
}

void TProjectEventAdapter::DoProjectAfterSaveAs(const QString &AOldFileName)
{
    if (IProjectEvents *e = Events())
        e->DoProjectAfterSaveAs(AOldFileName);
}

void TProjectEventAdapter::DoProjectMasterMouseEvent(void *ASender, TMasterMouseEvent AEvent)
{
    if (IProjectEvents *e = Events())
        e->DoProjectMasterMouseEvent(ASender, AEvent);
}

void TProjectEventAdapter::DoProjectCreateMasterEvent(TBrimMasterPage *AMaster)
{
    if (IProjectEvents *e = Events(); e && AMaster)
        e->DoProjectCreateMasterEvent(AMaster);
}

void TProjectEventAdapter::DoProjectPageEvent(TBrimAbstractNode *ANode, TBrimPageEvent AEvent)
{
    // The upkeep of references comes before forwarding, so the receiver sees a document already
    // adjusted, and it also happens when no receiver is registered.
    if (ANode && FProjectManager) {
        // For a master page the display of masters is refreshed whatever the event is, and no page
        // references are touched.
        if (ANode->NodeDataType() == ndtMasterPageData) {
            if (IMasterDisplay *masters = FProjectManager->Masters())
                masters->RefreshMasters();
        } else if (TBrimDocument *doc = FProjectManager->Document()) {
            const bool isPage = ANode->NodeDataType() == ndtPageData;
            switch (AEvent) {
            case evtAddPage:
                // The type test is what makes the cast to TBrimPage valid; folders pass through
                // here as well.
                if (isPage)
                    doc->RefreshMasterReferenceInPage(static_cast<TBrimPage *>(ANode));
                break;
            case evtRemovePage:
                // The masters' references are dropped by the page's ID, and links that point to
                // the page are cleaned next.
                if (isPage)
                    doc->RemoveMasterReferenceByRemovePageID(ANode->ID());
                if (ANode->IsPageOrMaster())
                    doc->CleanLinkPageReferenceWhenRemovePage(static_cast<TBrimAbstractPage *>(ANode));
                break;
            // The trash cleans only the links; the references from masters stay until
            // evtRemovePage comes for the page.
            case evtMoveToTrash:
                if (ANode->IsPageOrMaster())
                    doc->CleanLinkPageReferenceWhenRemovePage(static_cast<TBrimAbstractPage *>(ANode));
                break;
            }
        }
    }
    if (IProjectEvents *e = Events(); e && ANode)
        e->DoProjectPageEvent(ANode, AEvent);
}

void TProjectEventAdapter::DoProjectSaveEvent(TProjectSaveEvent AEvent, TProjectSaveStorageType AStorageType)
{
    if (IProjectEvents *e = Events())
        e->DoProjectSaveEvent(AEvent, AStorageType);
}

void TProjectEventAdapter::DoProjectBuildPageThumbEvent()
{
    if (IProjectEvents *e = Events())
        e->DoProjectBuildPageThumbEvent();
}

void TProjectEventAdapter::DoProjectModifiedChangeEvent()
{
    if (IProjectEvents *e = Events())
        e->DoProjectModifiedChangeEvent();
}

void TProjectEventAdapter::DoProjectCloseEvent()
{
    if (IProjectEvents *e = Events())
        e->DoProjectCloseEvent();
}

void TProjectEventAdapter::DoProjectReloadEvent(TProjectReloadEvent AEvent)
{
    if (IProjectEvents *e = Events())
        e->DoProjectReloadEvent(AEvent);
}

void TProjectEventAdapter::DoProjectClearCurrentPageEvent()
{
    if (IProjectEvents *e = Events())
        e->DoProjectClearCurrentPageEvent();
}

void TProjectEventAdapter::DoProjectCreateImagePageEvent(TBrimAbstractPage *APage, const QString &AFileName)
{
    // Dropped without a message when there is no page or the image file does not exist.
    if (IProjectEvents *e = Events(); e && APage && QFileInfo::exists(AFileName))
        e->DoProjectCreateImagePageEvent(APage, AFileName);
}

void TProjectEventAdapter::DoPageSelectedChange(const QList<TBrimAbstractNode *> &ANodes)
{
    if (IProjectEvents *e = Events())
        e->DoPageSelectedChange(ANodes);
}

// --- TDocumentNotify ----------------------------------------------------------------------------

void TDocumentNotify::NotfiyAddNode(TBrimAbstractNode *ANode)
{
    // The manager's adapter is used without a test, so it has to exist as long as the document can
    // send notifications.
    if (FProjectManager && ANode)
        FProjectManager->Events()->DoProjectPageEvent(ANode, evtAddPage);
}

void TDocumentNotify::NotifyRemoveNode(TBrimAbstractNode *ANode, bool)
{
    if (FProjectManager && ANode)
        FProjectManager->Events()->DoProjectPageEvent(ANode, evtRemovePage);
}

void TDocumentNotify::NotifyMoveToTrashNode(TBrimAbstractNode *ANode, bool)
{
    if (FProjectManager && ANode)
        FProjectManager->Events()->DoProjectPageEvent(ANode, evtMoveToTrash);
}

void TDocumentNotify::NotifyModifiedChange(TBrimAbstractNode *ANode)
{
    if (!FProjectManager || !ANode)
        return;
    FProjectManager->SetPageItemModifiedChange(ANode);
    // A change inside the master module shows in the master display too, but only when the flag
    // was set, not when it was cleared.
    if (ANode->NodeDataType() == ndtMasterModuleData && ANode->IsModified())
        if (IMasterDisplay *masters = FProjectManager->Masters())
            masters->RefreshMasters();
}

void TDocumentNotify::NotifyTitleChange(TBrimAbstractNode *ANode)
{
    if (FProjectManager && ANode)
        if (IProjectDisplay *display = FProjectManager->Display())
            display->UpdatePageItemTitle(ANode);
}

void TDocumentNotify::NotifyNodeLockChange(TBrimAbstractNode *ANode)
{
    // Locks are shown for team projects only; in other projects the call ends here.
    if (!FProjectManager || !ANode || CurrentProjectType != ptTeamProject)
        return;
    IProjectDisplay *display = FProjectManager->Display();
    if (!display)
        return;
    display->UpdateItemLockInfo(ANode);
    TBrimAbstractPage *open = display->GetCurrentOpenPage();
    // The listeners are told only when the lock of the page open now changed, compared by ID.
    if (open && open->ID() == ANode->ID()) {
        const std::optional<TBrimNodeUser> user = CurrentNodeUser();
        bool ok = false;
        const int me = user ? user->MemberID.toInt(&ok) : 0;
        // Without a user, or with a MemberID that is no number, ok stays false and the lock counts
        // as someone else's. MemberID "42" and a lock by 42 give true; "abc" converts to 0 but
        // does not match a lock with UserID 0, because ok is false.
        const bool mine = ok && ANode->LockEidtorInfo().UserID == me;
        PageLockedMessages()->NotifyObservers(new TBrimPageLockedMessage(mine), true);
    }
}

void TDocumentNotify::NotifyTrashChange()
{
    if (FProjectManager)
        if (ITrashDisplay *trash = FProjectManager->TrashDisplay())
            trash->RefreshTrash();
}

// --- TDocumentUpdateNotify ----------------------------------------------------------------------

void TDocumentUpdateNotify::PrepareUpdate(bool IsMajorVersion)
{
    if (!FProjectManager)
        return;
    TBackupManager *backups = FProjectManager->BackupManager();
    // The backup is requested before backups are switched off for the upgrade, while the upgrade
    // has not begun.
    if (FProjectManager->IsUseBackup() && backups)
        backups->ForceBackup(FProjectManager->FileName());
    if (backups)
        backups->SetBackupEnable(false);
    if (IsMajorVersion)
        if (IProjectAlert *alert = FProjectManager->PromptAlert())
            alert->ShowProjectConvertAlert(FProjectManager->FileName());
}

void TDocumentUpdateNotify::StartUpdate()
{
    TLogger::GetInstance()->Info(QStringLiteral("open project update document source."));
    if (FProjectManager)
        if (IProjectAlert *alert = FProjectManager->PromptAlert())
            alert->ShowOpenPropInfo(
                ProjectMsg(msgProjectUpdatingFileVersion, "Upgrading the project file version. Please wait..."));
}

void TDocumentUpdateNotify::EndUpdate()
{
    TLogger::GetInstance()->Info(QStringLiteral("open project end update document source."));
}

// --- TProjectPropertities -----------------------------------------------------------------------

bool TProjectPropertities::SetPagePropertites(const TPageProperties &AProperties, bool IsApplyAllPages,
                                              TPageProps AApplyProps)
{
    TBrimDocument *doc = FManager ? FManager->Document() : nullptr;
    if (AApplyProps.IsEmpty() || !doc)
        return false;
    TBrimProjectParams &params = doc->ProjectParam()->Params;
    if (AProperties.BackgroundColor == params.FBackgroundColor && AProperties.PageSize == params.FDefaultPageSize
        && AProperties.FontSize == params.FDefaultFontSize
        && (AProperties.FontFamily.isEmpty() || AProperties.FontFamily == params.FDefaultFontFamily))
        return false;
    TProjectEventAdapter *events = FManager->Events();
    // The open page, filled in by the adapter for the null, is asked to save first, as its
    // document may be changed below.
    events->DoProjectPageChangeEvent(nullptr, PmOnlySave);
    // The destructor sends PmReload on every way out from here on, exceptions included, so the
    // open page is loaded again after the change. The object must be created after the save above.
    struct Reload
    {
        TProjectEventAdapter *Events;
        ~Reload() { Events->DoProjectPageChangeEvent(nullptr, PmReload); }
    } reload{events};

    QList<TBrimPage *> pages;
    if (IsApplyAllPages) {
        // Changing all pages touches much at once, so a backup is forced before the first page is
        // altered.
        if (TBackupManager *backups = FManager->BackupManager())
            backups->ForceBackup(bmAdjustment);
        for (TBrimAbstractNode *node : doc->MainModule()->GetAllNodes(false, {ndtPageData})) {
            // In a team project pages that are deleted, lie below a deleted node or are not locked
            // for editing are left as they are. In other projects each listed page is taken.
            if (doc->IsTeamProject() && (node->IsDeleted() || node->IsParentDeleted() || !node->IsLockedEditor()))
                continue;
            pages << static_cast<TBrimPage *>(node);
        }
    } else if (FManager->Display()) {
        TBrimAbstractPage *open = FManager->Display()->GetCurrentOpenPage();
        // The open page may also be a master; that one is not touched here, and the cast needs
        // this test.
        if (open && open->NodeDataType() == ndtPageData)
            pages << static_cast<TBrimPage *>(open);
    }
    for (TBrimPage *page : pages) {
        TBrimPageDocument *pd = page->PageDocument();
        if (!pd)
            continue;
        bool applied = false;
        if (AApplyProps.Contains(PageSize)) {
            pd->SetPageSize(AProperties.PageSize);
            // The page's default size follows only when the project default changes too, which
            // happens below in the same case.
            if (IsApplyAllPages)
                pd->SetDefaultPageSize(AProperties.PageSize);
            applied = true;
        }
        if (AApplyProps.Contains(PageColor)) {
            pd->SetBackgroundColor(AProperties.BackgroundColor);
            applied = true;
        }
        if (AApplyProps.Contains(FontSize)) {
            pd->SetFontSize(AProperties.FontSize);
            applied = true;
        }
        if (AApplyProps.Contains(FontFamily)) {
            pd->SetFontFamily(AProperties.FontFamily);
            applied = true;
        }
        if (applied) {
            page->SetIsModified(true);
            page->SetIsSpecialModified(true);
        }
    }
    // The project defaults change only when applied to all pages, and only for the chosen
    // properties; a change to the open page alone leaves them as they were.
    if (IsApplyAllPages) {
        if (AApplyProps.Contains(PageColor))
            params.FBackgroundColor = AProperties.BackgroundColor;
        if (AApplyProps.Contains(FontSize))
            params.FDefaultFontSize = AProperties.FontSize;
        if (AApplyProps.Contains(PageSize))
            params.FDefaultPageSize = AProperties.PageSize;
        if (AApplyProps.Contains(FontFamily))
            params.FDefaultFontFamily = AProperties.FontFamily;
        doc->MainModule()->SetIsModified(true);
    }
    return true;
}
