#include "UBrimProjectDisplay.h"

#include "UProjectManager.h"

#include <QSet>
#include <algorithm>

namespace {

// Held inside a function so that the slot is built on first use, whatever order the static objects
// of other source files start up in.
std::shared_ptr<IProjectDisplayFactory> &RegisteredDisplayFactory()
{
    static std::shared_ptr<IProjectDisplayFactory> value;
    return value;
}

class TBasicDisplayFactory : public IProjectDisplayFactory
{
public:
    std::unique_ptr<IProjectDisplay> CreateProjectDisplay(TProjectManager *AManager, QWidget *AParent) override
    {
        return std::make_unique<TBasicProjectDisplay>(AManager, AParent);
    }
    std::unique_ptr<IMasterDisplay> CreateMasterDisplay(TProjectManager *, QWidget *AParent) override
    {
        return std::make_unique<TBasicMasterDisplay>(AParent);
    }
    std::unique_ptr<ITrashDisplay> CreateTrashDisplay(TProjectManager *, QWidget *AParent) override
    {
        return std::make_unique<TBasicTrashDisplay>(AParent);
    }
};

// Being in the unnamed namespace, this type cannot be named elsewhere, so RestoreStateByMemento
// reacts to mementos made by SaveStateToMemento and ignores other kinds.
class TTrashMemento : public TAbstractMemento
{
public:
    bool Visible = false;
};

} // namespace

void RegisterProjectDisplayFactory(std::shared_ptr<IProjectDisplayFactory> AFactory)
{
    RegisteredDisplayFactory() = std::move(AFactory);
}

// Registering another factory can free the one returned here, so ask again instead of keeping the
// pointer.
IProjectDisplayFactory *ProjectDisplayFactory()
{
    static TBasicDisplayFactory basic;
    IProjectDisplayFactory *registered = RegisteredDisplayFactory().get();
    return registered ? registered : &basic;
}

// --- TBasicProjectDisplay -------------------------------------------------------------------

void TBasicProjectDisplay::OpenPage(const QString &APageID)
{
    // With no manager, no document or an unknown ID, the current page stays as it was.
    TBrimDocument *doc = FManager ? FManager->Document() : nullptr;
    if (doc)
        if (TBrimPage *page = doc->FindPageByID(APageID))
            FCurrentPage = page;
}

int TBasicProjectDisplay::GetSelectedPageCount()
{
    // Reads each selected node, so none may have been freed. Two pages and a module selected give
    // 2.
    return int(std::count_if(FSelected.cbegin(), FSelected.cend(),
                             [](TBrimAbstractNode *n) { return n->NodeDataType() == ndtPageData; }));
}

int TBasicProjectDisplay::GetSelectedModuleWithoutChildCount()
{
    return int(std::count_if(FSelected.cbegin(), FSelected.cend(), [](TBrimAbstractNode *n) {
        return n->NodeDataType() == ndtModuleData && n->NodeItems().isEmpty();
    }));
}

void TBasicProjectDisplay::LoadProject(bool)
{
    // Cleared before the document is looked up, so that a load without a document keeps no nodes
    // of the former project.
    FSelected.clear();
    FCurrentPage = nullptr;
    TBrimDocument *doc = FManager ? FManager->Document() : nullptr;
    if (!doc)
        return;
    for (TBrimPage *page : doc->GetAllPages())
        if (page->IsLastOpen() && !page->IsDeleted()) {
            FCurrentPage = page;
            // The first match wins if several pages carry the mark.
            break;
        }
    if (!FCurrentPage)
        FCurrentPage = doc->GetFirstVisiblePage();
    if (FCurrentPage)
        FSelected << FCurrentPage;
}

void TBasicProjectDisplay::UpdatePageItemIndex()
{
    TBrimDocument *doc = FManager ? FManager->Document() : nullptr;
    if (!doc)
        return;
    for (TBrimAbstractNode *node : doc->MainModule()->GetAllNodes(false, {ndtPageData, ndtModuleData}))
        node->SetTitleIndex();
}

void TBasicProjectDisplay::BeforeSave()
{
    // There is one slot for the former status, so BeforeSave and AfterSave must be called in
    // pairs.
    FStatusBeforeSave = FStatus;
    FStatus = TProjectStatus::psSaving;
}

void TBasicProjectDisplay::AfterSave()
{
    // A status set during the save, such as psReadonly, is kept.
    if (FStatus == TProjectStatus::psSaving)
        FStatus = FStatusBeforeSave;
}

void TBasicProjectDisplay::RefreshSelectedPages()
{
    // Nodes freed since they were selected must not be handed out; they are
    // recognised by address only, never touched.
    TBrimDocument *doc = FManager ? FManager->Document() : nullptr;
    QSet<const TBrimAbstractNode *> live;
    if (doc) {
        live.insert(doc->MainModule());
        for (TBrimAbstractNode *node : doc->MainModule()->GetAllNodes(false, {ndtPageData, ndtModuleData}))
            live.insert(node);
        for (TBrimAbstractNode *node : doc->MasterModule()->AllNodeItems())
            live.insert(node);
    }
    QList<TBrimAbstractNode *> alive;
    for (TBrimAbstractNode *node : FSelected)
        if (live.contains(node))
            alive << node;
    FSelected = alive;
    // With no document the set is empty, so the selection and the current page are both dropped.
    if (!live.contains(FCurrentPage))
        FCurrentPage = nullptr;
}

void TBasicProjectDisplay::UpdateLastOpenPage()
{
    // The open page may be a master; the type test is what makes the cast to TBrimPage valid.
    if (FCurrentPage && FCurrentPage->NodeDataType() == ndtPageData)
        static_cast<TBrimPage *>(FCurrentPage)->SetIsLastOpen(true);
}

// --- TBasicTrashDisplay -----------------------------------------------------------------------

std::unique_ptr<TAbstractMemento> TBasicTrashDisplay::SaveStateToMemento()
{
    auto memento = std::make_unique<TTrashMemento>();
    memento->Visible = FVisible;
    return memento;
}

void TBasicTrashDisplay::RestoreStateByMemento(TAbstractMemento *AMemento)
{
    // A null memento also fails the cast and changes nothing.
    if (auto *m = dynamic_cast<TTrashMemento *>(AMemento))
        FVisible = m->Visible;
}
