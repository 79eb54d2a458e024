/*
 * Defines the interfaces between the project manager and whatever shows a project, together with
 * plain implementations that need no window. A factory makes the three displays, calls to them go
 * through IProjectDisplay, IMasterDisplay and ITrashDisplay, and news of the project goes out
 * through IProjectEvents. The basic classes only record state, such as the selection, the open
 * page, the status and the trash's visibility, and answer drawing requests with empty bodies.
 * Nodes are passed as bare pointers, and the basic displays do not own them.
 */
#pragma once
// What the project manager needs of the controls that show a project (the
// project tree, the master list and the trash) and of the main window, which
// hears what happens to the project. The controls live in a higher layer and
// register a maker; without one a headless tree stands in, which keeps the
// status, the selection and the open page so the manager works in tools and
// tests.
#include "UBrimPageNode.h"
#include "talvik/TalvikTypes.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

// Only pointers to these two types appear below, so the header compiles without their full
// definitions.
class QWidget;
class TProjectManager;

// What the project tree is busy with.
enum class TProjectStatus {
    // A display holds one status at a time, which is why BeforeSave has to set the former one
    // aside before psSaving replaces it.
    psNormal, psSaving, psNewing, psClassifing, psCloning, psDeleting, psPasting, psMoving,
    psRestoring, psOpening, psSuspended, psReadonly
};

// This enum and the five after it are unscoped, so their values share the surrounding namespace
// and a new value must not reuse a name from another of them.
enum TProjectAction {
    paNewPage, paInsertPage, paNewChildPage, paNewModule, paNewChildModule, paNewPageFromTemplate,
    paMoveNext, paMovePrivious, paCloneSingle, paCopySingle, paNewClassfiyModule, paDelete, paClone,
    paRename, paCopy, paPaste, paCut, paAddTemplate, paCopyTo, paMoveTo, paChangePageStatus, paShowNode,
    paLockPage, paUnLockPage, paUnlockAllPages, paImportTemplate, paCreateSpecialPage, paImportFragment
};
enum TBrimPageEvent { evtAddPage, evtRemovePage, evtMoveToTrash };
enum TProjectSaveEvent { evtBeforeSave, evtAfterSave };
enum TProjectSaveStorageType { sstNormal, sstCloseProject, sstProjectUpgrade };
enum TPageChangeMode { PmNone, PmOnlySave, PmRemove, PmRename, PmReload };
enum TProjectReloadEvent { evtBeforeReload, evtAfterReload };
enum TMasterMouseEvent { evtMouseDown, evtMouseUp };

class IProjectDisplay
{
public:
    virtual ~IProjectDisplay() = default;
    virtual bool CanExecuteAction(TProjectAction AAction) = 0;
    // AData and the result carry no type. Caller and implementation must agree on what each action
    // takes and returns, because the compiler cannot check it, and null has to be expected as an
    // answer.
    virtual void *ExecuteAction(TProjectAction AAction, void *AData) = 0;
    virtual void DisplayThumbInZoomer(TBrimAbstractPage *APage, const QRectF &AKeepFree) = 0;
    virtual void CloseZoomer() = 0;
    virtual void OpenPage(TBrimAbstractPage *APage) = 0;
    // A class that overrides just one of the two OpenPage forms hides the other for calls made
    // through that class, so override both.
    virtual void OpenPage(const QString &APageID) = 0;
    virtual void EnsurePageVisualArea(TBrimAbstractPage *APage) = 0;
    virtual int GetSelectedPageCount() = 0;
    virtual int GetSelectedModuleWithoutChildCount() = 0;
    virtual void UpdatePageModified(TBrimAbstractNode *ANode) = 0;
    virtual void LoadProject(bool AIsShowAllNode) = 0;
    // Null is a normal answer, for example after loading a project without a visible page.
    virtual TBrimAbstractPage *GetCurrentOpenPage() = 0;
    virtual void UpdatePageItemIndex() = 0;
    virtual void UpdatePageIndexTile() = 0;
    virtual QWidget *GetParent() = 0;
    virtual QWidget *GetControl() = 0;
    virtual TProjectStatus GetProjectStatus() = 0;
    virtual void SetProjectStatus(TProjectStatus AStatus) = 0;
    // Read-only holds through every other status change until this ends it.
    virtual void EndReadOnly() = 0;
    // Brackets a save with AfterSave. An implementation may keep state between the two calls, as
    // the basic one does with the former status.
    virtual void BeforeSave() = 0;
    virtual void AfterSave() = 0;
    virtual void BeforeImportFragment() = 0;
    virtual void AfterImportFragment(TBrimAbstractNode *AParent, const QList<TBrimAbstractNode *> *ANodes) = 0;
    virtual void RefreshSelectedPages() = 0;
    // The list is a copy, so later selection changes do not alter it, but its nodes are the live
    // ones. Do not keep it across a removal of nodes.
    virtual QList<TBrimAbstractNode *> GetSelectedPages() = 0;
    virtual void UpdatePageItemTitle(TBrimAbstractNode *ANode) = 0;
    virtual void UpdateItemLockInfo(TBrimAbstractNode *ANode) = 0;
    virtual void UpdateLastOpenPage() = 0;
    virtual void UpdatePageItem(TBrimAbstractNode *ANode, bool AForceUpdate) = 0;
    // Editing commands allowed (off for read-only team guests).
    virtual void SetIsFunctionEnabled(bool AValue) = 0;
};

class IMasterDisplay
{
public:
    virtual ~IMasterDisplay() = default;
    virtual void RefreshMasters() = 0;
    virtual void SetSearchFocus() = 0;
    virtual QWidget *GetParent() = 0;
};

class ITrashDisplay
{
public:
    virtual ~ITrashDisplay() = default;
    virtual void RefreshTrash() = 0;
    virtual QWidget *GetParent() = 0;
    virtual void DisplayTrash() = 0;
    virtual void HideTrash() = 0;
    virtual bool IsDisplayTrash() = 0;
    virtual void RemoveSelectItems() = 0;
    virtual void EnableDragAndRemoveSelectedItems() = 0;
    virtual void RegisterCloseCallback(std::function<void()> AProc) = 0;
    // The caller owns the memento and hands it back to RestoreStateByMemento as a bare pointer, so
    // it must stay alive for that call. The basic display only reads it, so one memento can be
    // restored more than once.
    virtual std::unique_ptr<TAbstractMemento> SaveStateToMemento() = 0;
    virtual void RestoreStateByMemento(TAbstractMemento *AMemento) = 0;
};

// A listener interested only in page changes can implement this one method. IProjectEvents derives
// from it, so a full listener fits wherever this type is expected.
class IProjectSimpleEvents
{
public:
    virtual ~IProjectSimpleEvents() = default;
    virtual void DoProjectPageChangeEvent(TBrimAbstractPage *APage, TPageChangeMode AMode) = 0;
};

// The main window's view of the project.
class IProjectEvents : public IProjectSimpleEvents
{
public:
    // The one event here that returns a value; the others only notify.
    virtual bool DoProjectBeforeSaveAs(const QString &AFileName) = 0;
    virtual void DoProjectAfterSaveAs(const QString &AOldFileName) = 0;
    // The sender comes without a type, so a receiver must know what it is before casting it.
    virtual void DoProjectMasterMouseEvent(void *ASender, TMasterMouseEvent AEvent) = 0;
    virtual void DoProjectCreateMasterEvent(TBrimMasterPage *AMaster) = 0;
    virtual void DoProjectPageEvent(TBrimAbstractNode *ANode, TBrimPageEvent AEvent) = 0;
    virtual void DoProjectSaveEvent(TProjectSaveEvent AEvent, TProjectSaveStorageType AStorageType) = 0;
    virtual void DoProjectBuildPageThumbEvent() = 0;
    virtual void DoProjectModifiedChangeEvent() = 0;
    virtual void DoProjectCloseEvent() = 0;
    virtual void DoProjectReloadEvent(TProjectReloadEvent AEvent) = 0;
    virtual void DoProjectClearCurrentPageEvent() = 0;
    virtual void DoProjectCreateImagePageEvent(TBrimAbstractPage *APage, const QString &AFileName) = 0;
    virtual void DoPageSelectedChange(const QList<TBrimAbstractNode *> &ANodes) = 0;
};

// Makes the three controls for a manager; each is placed in the given parent
// and freed by the manager. A maker may answer null for the master list or
// the trash.
class IProjectDisplayFactory
{
public:
    virtual ~IProjectDisplayFactory() = default;
    // A display may store AManager, as the basic one does, so the manager must outlive the display
    // it is given.
    virtual std::unique_ptr<IProjectDisplay> CreateProjectDisplay(TProjectManager *AManager, QWidget *AParent) = 0;
    virtual std::unique_ptr<IMasterDisplay> CreateMasterDisplay(TProjectManager *AManager, QWidget *AParent) = 0;
    virtual std::unique_ptr<ITrashDisplay> CreateTrashDisplay(TProjectManager *AManager, QWidget *AParent) = 0;
};
// Null restores the headless stand-ins.
void RegisterProjectDisplayFactory(std::shared_ptr<IProjectDisplayFactory> AFactory);
// Gives a usable factory even when nothing was registered, so callers need no null check.
IProjectDisplayFactory *ProjectDisplayFactory();

// The headless project tree: no control, a selection set by its user, the
// last open page (or the first page) as the open page.
class TBasicProjectDisplay : public IProjectDisplay
{
public:
    // Both pointers are borrowed. AManager may be null: the methods that need the document test it
    // first.
    explicit TBasicProjectDisplay(TProjectManager *AManager, QWidget *AParent)
        : FManager(AManager), FParent(AParent) {}

    // Takes the nodes as given, without checking that they belong to the project, and leaves the
    // open page alone. Selection and open page are independent until LoadProject sets both.
    void SetSelectedNodes(const QList<TBrimAbstractNode *> &ANodes) { FSelected = ANodes; }
    void SetCurrentOpenPage(TBrimAbstractPage *APage) { FCurrentPage = APage; }
    bool IsFunctionEnabled() const { return FIsFunctionEnabled; }

    // One flag answers for all actions alike; which action is asked about makes no difference.
    bool CanExecuteAction(TProjectAction) override { return FIsFunctionEnabled; }
    void *ExecuteAction(TProjectAction, void *) override { return nullptr; }
    void DisplayThumbInZoomer(TBrimAbstractPage *, const QRectF &) override {}
    void CloseZoomer() override {}
    // A null pointer clears the open page, whereas the ID form changes nothing when no page is
    // found.
    void OpenPage(TBrimAbstractPage *APage) override { FCurrentPage = APage; }
    void OpenPage(const QString &APageID) override;
    void EnsurePageVisualArea(TBrimAbstractPage *) override {}
    int GetSelectedPageCount() override;
    int GetSelectedModuleWithoutChildCount() override;
    void UpdatePageModified(TBrimAbstractNode *) override {}
    void LoadProject(bool AIsShowAllNode) override;
    TBrimAbstractPage *GetCurrentOpenPage() override { return FCurrentPage; }
    void UpdatePageItemIndex() override;
    void UpdatePageIndexTile() override {}
    QWidget *GetParent() override { return FParent; }
    QWidget *GetControl() override { return nullptr; }
    TProjectStatus GetProjectStatus() override { return FStatus; }
    void SetProjectStatus(TProjectStatus AStatus) override { FStatus = AStatus; }
    void EndReadOnly() override
    {
        // Another status is left alone, so a call made during psSaving does not end that status
        // early.
        if (FStatus == TProjectStatus::psReadonly)
            FStatus = TProjectStatus::psNormal;
    }
    void BeforeSave() override;
    void AfterSave() override;
    void BeforeImportFragment() override {}
    void AfterImportFragment(TBrimAbstractNode *, const QList<TBrimAbstractNode *> *) override {}
    void RefreshSelectedPages() override;
    QList<TBrimAbstractNode *> GetSelectedPages() override { return FSelected; }
    void UpdatePageItemTitle(TBrimAbstractNode *) override {}
    void UpdateItemLockInfo(TBrimAbstractNode *) override {}
    void UpdateLastOpenPage() override;
    void UpdatePageItem(TBrimAbstractNode *, bool) override {}
    void SetIsFunctionEnabled(bool AValue) override { FIsFunctionEnabled = AValue; }

private:
    TProjectManager *FManager;
    QWidget *FParent;
    TProjectStatus FStatus = TProjectStatus::psNormal;
    // Meaningful only between BeforeSave and AfterSave.
    TProjectStatus FStatusBeforeSave = TProjectStatus::psNormal;
    // Not owned. The pointers go stale when nodes are freed, until RefreshSelectedPages drops
    // them; it keeps the order of those that remain.
    QList<TBrimAbstractNode *> FSelected;
    // Not owned either, and not necessarily part of FSelected. It can point to a master, so check
    // the node's type before treating it as a TBrimPage.
    TBrimAbstractPage *FCurrentPage = nullptr;
    bool FIsFunctionEnabled = true;
};

// Counts refresh requests instead of carrying them out, so a test can check how often the list was
// told to refresh.
class TBasicMasterDisplay : public IMasterDisplay
{
public:
    explicit TBasicMasterDisplay(QWidget *AParent) : FParent(AParent) {}
    void RefreshMasters() override { ++RefreshCount; }
    void SetSearchFocus() override {}
    QWidget *GetParent() override { return FParent; }
    // Only ever goes up here; compare the values before and after a step to see what that step
    // caused.
    int RefreshCount = 0;

private:
    QWidget *FParent;
};

class TBasicTrashDisplay : public ITrashDisplay
{
public:
    explicit TBasicTrashDisplay(QWidget *AParent) : FParent(AParent) {}
    void RefreshTrash() override {}
    QWidget *GetParent() override { return FParent; }
    void DisplayTrash() override { FVisible = true; }
    void HideTrash() override { FVisible = false; }
    bool IsDisplayTrash() override { return FVisible; }
    void RemoveSelectItems() override {}
    void EnableDragAndRemoveSelectedItems() override {}
    // Replaces the callback registered before, so there is one at a time.
    void RegisterCloseCallback(std::function<void()> AProc) override { FClose = std::move(AProc); }
    std::unique_ptr<TAbstractMemento> SaveStateToMemento() override;
    void RestoreStateByMemento(TAbstractMemento *AMemento) override;

private:
    QWidget *FParent;
    // Starts hidden, and is the only state that a memento carries.
    bool FVisible = false;
    std::function<void()> FClose;
};
