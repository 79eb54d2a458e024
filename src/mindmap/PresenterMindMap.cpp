/*
 * Connects a mind map editor with the project it was built from. CreateView must come before
 * LoadProject, which fills a worker with the map and a trash content with the discarded pages and
 * wires their callbacks. Edits stay in the map until a close or a double click; then the view's
 * options are stored and MapProjectTree carries the map's tree over to the document. If that
 * succeeds or nothing was modified, the presenter is released and the owner's callback runs; if it
 * fails, the map stays open. Image export is separate from this and leaves the project alone.
 */
#include "PresenterMindMap.h"

#include "UMindMapContent.h"
#include "UMindMapTrashContent.h"
#include "ViewMindMap.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLayout>
#include <QSet>
#include <memory>

TMindMapPresenter::TMindMapPresenter(QObject *AOwner) : QObject(AOwner) {}

TDiagramWorker *TMindMapPresenter::MindMapContent() const { return FMindMapContent; }
TTrashContent *TMindMapPresenter::TrashContent() const { return FTrashContent; }
TFrame_MindMap *TMindMapPresenter::Frame() const { return FFrame; }

TMindMapPresenter::~TMindMapPresenter()
{
    // Release comes first, so that the content is told before the frame goes and a close or double
    // click arriving meanwhile returns at once.
    Release();
    delete FFrame.data();
}

void TMindMapPresenter::Release()
{
    // Calling this again does no harm: the close path calls it and the destructor does so once
    // more. With the flag set, DoCloseEvent and DoDbClick do nothing.
    FIsReleased = true;
    if (FMindMapContent)
        FMindMapContent->SetPresenterReleased();
}

void TMindMapPresenter::CreateView(QWidget *AHost)
{
    FFrame = new TFrame_MindMap(this, AHost);
    FMindMapView = FFrame.data();
    // Without a host the frame gets a fixed size of 1000 by 700.
    FFrame->setGeometry(AHost ? AHost->rect() : QRect(0, 0, 1000, 700));
    FFrame->show();
    TMindMapSettingParams params;
    params.Theme = WorkerThemeFromName(GetAppOption()->MindMap.Theme);
    params.IsNodeGradient = GetAppOption()->MindMap.IsNodeGradient;
    params.IsShowNumber = false;
    FMindMapView->SetMindMapParams(params);
}

void TMindMapPresenter::LoadProject(TProjectManager *AProjectManager)
{
    FProjectManager = AProjectManager;
    // Without a view there is no parent for the contents; only the project manager is kept.
    if (!FMindMapView)
        return;
    auto *worker = new TDiagramWorker(FMindMapView->GetMindMapParent());
    FMindMapContent = worker;
    FMindMapView->GetMindMapParent()->layout()->addWidget(worker);
    worker->SetInnerPadding(4);
    worker->SetReadonly(false);
    worker->SetPopupMenu(FMindMapView->GetMindMapPopupMenu());
    auto *trash = new TTrashContent(FMindMapView->GetTrashParent());
    FTrashContent = trash;
    FMindMapView->GetTrashParent()->layout()->addWidget(trash);
    // The recycle and drag callbacks hold the trash content itself, so the worker must not call
    // them once it is gone. The others go through the presenter and check its view where they use
    // it.
    worker->FOnRecycleNode = [trash](const QStringList &AIDs) { trash->RecycleNode(AIDs); };
    worker->FOnNodeDbClick = [this](const QString &AID) { DoDbClick(AID); };
    worker->FOnTrashNodeDrag = [trash](const QString &AID) { trash->DragTrashNode(AID); };
    worker->FOnChangeTheme = [this](QRgb AColor) {
        if (FMindMapView)
            FMindMapView->SetBackgroundColor(AColor);
    };
    worker->FOnCloseEvnet = [this] { DoCloseEvent(); };
    worker->FOnNodeShowContextMenu = [this] {
        if (FMindMapView)
            FMindMapView->UpdateActionList();
    };
    const TMindMapData &opt = GetAppOption()->MindMap;
    // Painting is held back until background, theme and gradient are all set, so no half-styled
    // state shows.
    worker->setUpdatesEnabled(false);
    // A stored colour of 0 counts as not set and becomes opaque white.
    worker->SetBackgroundColor(opt.BackgroundColor ? opt.BackgroundColor : 0xFFFFFFFF);
    worker->SetTheme(WorkerThemeFromName(opt.Theme));
    worker->SetIsNodeGradient(opt.IsNodeGradient);
    worker->setUpdatesEnabled(true);
    trash->BuildFromProject(AProjectManager);
    worker->BuildFromProject(AProjectManager);
    FMindMapView->BindDataSource();
    FMindMapView->SetScaleLable();
    worker->setFocus();
}

bool TMindMapPresenter::CanExecuteAction(TMindMapAction Action) const
{
    return FMindMapContent && FMindMapContent->CanExecuteAction(Action);
}

void TMindMapPresenter::ExecuteAction(TMindMapAction Action)
{
    if (FMindMapContent)
        FMindMapContent->ExecuteAction(Action);
}

// Like the setters after it, this changes the worker only and is dropped while there is no
// content. The application options are written by StoreOptions, from the view's parameters.
void TMindMapPresenter::SetTheme(TWorkerTheme Value)
{
    if (FMindMapContent)
        FMindMapContent->SetTheme(Value);
}

void TMindMapPresenter::SetIsNodeGradient(bool Value)
{
    if (FMindMapContent)
        FMindMapContent->SetIsNodeGradient(Value);
}

void TMindMapPresenter::SetBackgroundColor(QRgb Value)
{
    if (FMindMapContent)
        FMindMapContent->SetBackgroundColor(Value);
}

void TMindMapPresenter::SetContentScale(double Value)
{
    if (FMindMapContent)
        FMindMapContent->SetContentScale(Value);
}

double TMindMapPresenter::GetContentScale() const { return FMindMapContent ? FMindMapContent->ContentScale() : 1.0; }

void TMindMapPresenter::StoreOptions()
{
    if (!FMindMapView)
        return;
    // Theme and gradient are the only settings written back here.
    const TMindMapSettingParams params = FMindMapView->GetMindMapParams();
    GetAppOption()->MindMap.Theme = WorkerThemeName(params.Theme);
    GetAppOption()->MindMap.IsNodeGradient = params.IsNodeGradient;
}

// 1 applied, 0 nothing to apply, -1 failed (the map stays open and says why).
bool TMindMapPresenter::ApplyIfModified()
{
    // True means the project took over the map's tree, false that there was nothing to apply. A
    // failed mapping leaves as an exception carrying the text from MapProjectTree.
    if (!FMindMapContent || !FMindMapContent->IsModified())
        return false;
    // Held by a unique_ptr so that the overlay also disappears when the mapping throws.
    std::unique_ptr<TFullScreenAlertWindow> overlay;
    QWidget *host = FFrame ? FFrame->window() : nullptr;
    if (host && FMindMapContent->GetAllNodeCount() > 200) {
        overlay = std::make_unique<TFullScreenAlertWindow>(host);
        overlay->SetPrompt(MessageStrs[msgMindMapMapProjectHint], QString());
        overlay->show();
        // The mapping blocks this thread, so the overlay has to be painted now. User input is left
        // in the queue, so no click can change the map in between.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    QString error;
    if (!MapProjectTree(&error))
        throw ETalvikError(error);
    return true;
}

void TMindMapPresenter::DoCloseEvent()
{
    if (FIsReleased)
        return;
    bool applied = false;
    try {
        // Options are stored before the mapping and so are kept even when it fails.
        StoreOptions();
        applied = ApplyIfModified();
    } catch (const EBrimError &e) {
        // Nothing of the project changed: the map stays open with its edits.
        if (FMindMapContent)
            FMindMapContent->SetIsEnable(true);
        if (FMindMapView)
            FMindMapView->ShowError(e.Message());
        return;
    }
    // Released before the callback, so that a further event raised from it finds the presenter
    // finished. The callback comes last and no member is touched after it.
    Release();
    if (FOnClose)
        FOnClose(applied);
}

void TMindMapPresenter::DoDbClick(const QString &APageID)
{
    // Same order as in DoCloseEvent; the difference is that the callback also gets the ID of the
    // page that was double-clicked.
    if (FIsReleased)
        return;
    bool applied = false;
    try {
        StoreOptions();
        applied = ApplyIfModified();
    } catch (const EBrimError &e) {
        if (FMindMapContent)
            FMindMapContent->SetIsEnable(true);
        if (FMindMapView)
            FMindMapView->ShowError(e.Message());
        return;
    }
    Release();
    if (FOnDbClick)
        FOnDbClick(applied, APageID);
}

namespace {

// Pairs a map node with the project node it stands for. Created marks a target made during this
// run, which the failure path has to delete again.
struct TMindMapBinding
{
    TNode *Node = nullptr;
    TBrimAbstractNode *Target = nullptr;
    bool Created = false;
};

} // namespace

// Works in two phases. First each map node is bound to a project node, existing, copied or new,
// and the result is checked; then the bound nodes are rearranged to match the map. An error in the
// first phase deletes the created nodes and returns false with the text in AError.
bool TMindMapPresenter::MapProjectTree(QString *AError)
{
    TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    TDiagramWorker *worker = FMindMapContent;
    if (!doc || !worker || !worker->RootNode() || !FTrashContent) {
        if (AError)
            *AError = QStringLiteral("UnKnown Error.");
        return false;
    }
    // An optional hook, called with "bind" after each bound node and with "commit" once before the
    // rearranging. Both calls lie inside the try block, so an exception thrown by the hook takes
    // the normal failure path.
    auto probe = [this](const char *AStep) {
        if (ApplyProbe)
            ApplyProbe(AStep);
    };
    const TNodeDataTypes kinds{ndtPageData, ndtModuleData};
    const QList<TBrimAbstractNode *> mainNodes = doc->GetAllNodes(kinds);
    // The trash is searched for master pages too, unlike the main tree.
    const QList<TBrimAbstractNode *> trashNodes =
        doc->TrashModule()->GetAllNodes(false, TNodeDataTypes{ndtPageData, ndtModuleData, ndtMasterPageData});
    // Looks project nodes up by ID. Main nodes go in first, and a trash node with the same ID does
    // not replace one.
    QHash<QString, TBrimAbstractNode *> known;
    for (TBrimAbstractNode *n : mainNodes)
        known.insert(n->ID(), n);
    for (TBrimAbstractNode *n : trashNodes)
        if (!known.contains(n->ID()))
            known.insert(n->ID(), n);

    // Suspended for the whole rebuild; both the success and the failure exit restart
    // notifications, and a new exit would have to do the same.
    doc->SuspendNotification();
    // Filled parent before child. The failure path relies on this order when it deletes backwards.
    QList<TMindMapBinding> plan;
    QHash<TNode *, TBrimAbstractNode *> bound;
    bool hubsOpen = false;
    // Everything that can fail happens here, before one project node changes.
    try {
        QSet<TBrimAbstractNode *> used;
        // A std::function because the lambda calls itself for the child nodes.
        std::function<void(TNode *)> bind = [&](TNode *ANode) {
            TMindMapBinding b;
            b.Node = ANode;
            if (ANode == worker->RootNode()) {
                b.Target = doc->MainModule();
            } else if (ANode->FIsSourceNode) {
                // A source node stands for the existing project node itself, so that node must be
                // known, of the same kind and not yet taken. Two source nodes with the same page
                // ID make the second one throw.
                b.Target = known.value(ANode->FPageID);
                if (!b.Target || used.contains(b.Target) || b.Target->NodeDataType() != ANode->FNodeDataType)
                    throw ETalvikError(QStringLiteral("UnKnown Error."));
            } else if (!ANode->FPageID.isEmpty()) {
                // A page ID on a node that is not a source node marks a copy. The original need
                // not be free: it may have its own place in the map and be copied several times.
                TBrimAbstractNode *source = known.value(ANode->FPageID);
                if (!source)
                    throw ETalvikError(QStringLiteral("UnKnown Error."));
                // Opened at the first copy and shared by all later ones. The flag tells both exits
                // whether AfterClone is still due.
                if (!hubsOpen) {
                    doc->CloneHubs()->BeforeClone();
                    hubsOpen = true;
                }
                // A copy of a page carries its own copy of the page's components and links.
                b.Target = source->Clone(false, true);
                if (!b.Target)
                    throw ETalvikError(QStringLiteral("Can not copy the node %1.").arg(source->Title()));
                b.Created = true;
            } else {
                // A node without a page ID is new. Its project node is constructed with the
                // parent's target, which is already bound because parents are visited first.
                TBrimAbstractNode *parent = bound.value(ANode->FParentNode);
                if (!parent)
                    throw ETalvikError(QStringLiteral("UnKnown Error."));
                if (ANode->FNodeDataType == ndtPageData)
                    b.Target = new TBrimPage(parent, NewGUIDString());
                else if (ANode->FNodeDataType == ndtModuleData)
                    b.Target = new TBrimModule(parent, NewGUIDString());
                else
                    throw ETalvikError(QStringLiteral("UnKnown Error."));
                b.Created = true;
                // Recorded before CreateNew, so a throw there still frees the node. That is why
                // this branch does its own bookkeeping and returns instead of using the shared
                // steps below.
                plan.append(b); // freed again when anything later fails
                if (auto *page = dynamic_cast<TBrimPage *>(b.Target)) {
                    page->CreateNew();
                } else {
                    // The cast holds because the kind check above lets only pages and modules
                    // through.
                    static_cast<TBrimModule *>(b.Target)->CreateNew();
                    b.Target->SetIsFolder(true);
                }
                b.Target->SetTitle(ANode->Title());
                used.insert(b.Target);
                bound.insert(ANode, b.Target);
                probe("bind");
                for (TNode *c : ANode->FItems)
                    bind(c);
                return;
            }
            // Shared by the root, source nodes and copies.
            plan.append(b);
            used.insert(b.Target);
            bound.insert(ANode, b.Target);
            probe("bind");
            for (TNode *c : ANode->FItems)
                bind(c);
        };
        bind(worker->RootNode());
        // A page may not be in the map and in the trash at once, and no page of the main tree may
        // be missing from both. Modules are exempt from the second check: those missing are
        // treated as deleted further down.
        const QList<TBrimPage *> trashPages = FTrashContent->CheckNodes();
        for (TBrimPage *p : trashPages)
            if (used.contains(p))
                throw ETalvikError(QStringLiteral("TTrashContent CheckNodes Failed."));
        // Every page of the project ends up in the map or in the trash.
        for (TBrimAbstractNode *n : mainNodes)
            if (n->NodeDataType() == ndtPageData && !used.contains(n) && !trashPages.contains(n))
                throw ETalvikError(QStringLiteral("UnKnown Error."));
        probe("commit");

        // From here on nothing fails: the project takes the map's tree.
        for (const TMindMapBinding &b : std::as_const(plan))
            if (b.Target != doc->MainModule())
                b.Node->SetPage(b.Target);
        QSet<TBrimAbstractNode *> placed;
        // Gives each target the children of its map node, in the map's order. All lookups in bound
        // succeed, since the first phase visited the same child lists.
        for (const TMindMapBinding &b : std::as_const(plan)) {
            QList<TBrimAbstractNode *> desired;
            for (TNode *c : b.Node->FItems)
                desired << bound.value(c);
            // A change to the node itself is passed on even when its children stay as they are.
            if (b.Node->IsModified())
                b.Target->SetIsModified(true);
            // Equal lists are left alone. Children A, B against A, B are skipped; against B, A
            // both are taken out and added again in the new order.
            if (b.Target->AllNodeItems() == desired)
                continue;
            // A copy, because RemoveNode changes the list being walked.
            const QList<TBrimAbstractNode *> current = b.Target->AllNodeItems();
            for (TBrimAbstractNode *c : current)
                b.Target->RemoveNode(c, false);
            for (TBrimAbstractNode *d : std::as_const(desired)) {
                // A page moved from one folder to another may still be listed in the old one when
                // the new one is handled first, so it is taken out there before it is added here.
                if (TBrimAbstractNode *old = d->ParentNode(); old && old->AllNodeItems().contains(d))
                    old->RemoveNode(d, false);
                b.Target->AddNode(d, false, false);
            }
            b.Target->SetIsModified(true);
        }
        TBrimAbstractNode *trash = doc->TrashModule();
        // Trash items that are not pages are not shown to the map's page check, so they are kept
        // as they are, ahead of the pages. With M and P1 in the trash and P1, P2 wanted, P1 is
        // removed, then P1 and P2 are added after M.
        QList<TBrimAbstractNode *> keptTrash;
        for (TBrimAbstractNode *c : trash->AllNodeItems())
            if (c->NodeDataType() != ndtPageData)
                keptTrash << c;
        QList<TBrimAbstractNode *> desiredTrash = keptTrash;
        for (TBrimPage *p : trashPages)
            desiredTrash << p;
        if (trash->AllNodeItems() != desiredTrash) {
            const QList<TBrimAbstractNode *> current = trash->AllNodeItems();
            for (TBrimAbstractNode *c : current)
                if (c->NodeDataType() == ndtPageData)
                    trash->RemoveNode(c, false);
            for (TBrimPage *p : trashPages) {
                if (TBrimAbstractNode *old = p->ParentNode(); old && old->AllNodeItems().contains(p))
                    old->RemoveNode(p, false);
                trash->AddNode(p, true, true);
            }
        }
        // Folders deleted in the map leave the project.
        QList<TBrimAbstractNode *> orphans;
        // Only modules can turn up here, because a missing page has already thrown. This has to
        // follow the placing above, which moves the surviving children out of the deleted folders.
        for (TBrimAbstractNode *n : mainNodes)
            if (!used.contains(n) && !trashPages.contains(n))
                orphans << n;
        // Only the topmost deleted folders are collected. If A contains B and both were deleted, B
        // is skipped and left to A, so that it is not deleted a second time.
        QList<TBrimAbstractNode *> tops;
        for (TBrimAbstractNode *n : std::as_const(orphans)) {
            TBrimAbstractNode *parent = n->ParentNode();
            if (parent && orphans.contains(parent) && parent->AllNodeItems().contains(n))
                continue;
            if (parent && parent->AllNodeItems().contains(n))
                parent->RemoveNode(n, false);
            tops << n;
        }
        qDeleteAll(tops);
        if (hubsOpen) {
            // Cleared before the call, so that an exception from AfterClone does not make the
            // handler call it again.
            hubsOpen = false;
            doc->CloneHubs()->AfterClone();
        }
    } catch (const std::exception &e) {
        if (hubsOpen)
            doc->CloneHubs()->AfterClone();
        // Backwards, so children go before their parents: a new page inside a new module is
        // deleted first, then the module. Existing project nodes are not marked Created and stay.
        for (qsizetype i = plan.size() - 1; i >= 0; --i)
            if (plan.at(i).Created)
                delete plan.at(i).Target;
        doc->RestartNotification();
        if (AError) {
            // An EBrimError carries its text in Message(); other exceptions supply theirs through
            // what().
            const auto *brim = dynamic_cast<const EBrimError *>(&e);
            *AError = brim ? brim->Message() : QString::fromUtf8(e.what());
        }
        return false;
    }
    // Notifications run again before the document is marked as modified.
    doc->RestartNotification();
    doc->SetIsModified(true);
    return true;
}

QString TMindMapPresenter::ProposedExportFileName() const
{
    // A project named "Demo" gives "Demo.png"; without a project manager the default project name
    // is used.
    return (FProjectManager ? FProjectManager->Name() : TProjectManager::GetDefaultProjectName()) + QStringLiteral(".png");
}

void TMindMapPresenter::ReportExportFailure(const QString &AMessage)
{
    // Without a user interface to take the report, the failure goes to the log.
    if (IProjectUserInterface *ui = ProjectUI())
        ui->SubmitErrorReport(QStringLiteral("TDiagramWorker.ExportImage"), AMessage);
    else
        TLogger::GetInstance()->Error(QStringLiteral("TDiagramWorker.ExportImage ") + AMessage);
}

bool TMindMapPresenter::ExportImageTo(const QString &AFileName)
{
    if (!FMindMapContent)
        return false;
    // An EIngoreInfoError is shown to the user but not reported. The other two are reported as
    // well, and for a general exception the user sees a fixed message while its own text goes into
    // the report.
    try {
        FMindMapContent->ExportImage(AFileName);
    } catch (const EIngoreInfoError &e) {
        if (FMindMapView)
            FMindMapView->ShowError(e.Message());
        return false;
    } catch (const ETalvikError &e) {
        ReportExportFailure(e.Message());
        if (FMindMapView)
            FMindMapView->ShowError(e.Message());
        return false;
    } catch (const std::exception &e) {
        ReportExportFailure(QString::fromUtf8(e.what()));
        if (FMindMapView)
            FMindMapView->ShowError(MessageStrs[msgExportFail]);
        return false;
    }
    // ShowError also serves to show the success message.
    if (FMindMapView)
        FMindMapView->ShowError(MessageStrs[msgExportCompleted]);
    return true;
}

void TMindMapPresenter::ExportImage()
{
    QString file;
    const QString proposed = ProposedExportFileName();
    // A set AskExportFileName replaces the file dialog; an empty answer from either one ends the
    // export silently.
    if (AskExportFileName)
        file = AskExportFileName(proposed);
    else
        file = QFileDialog::getSaveFileName(FFrame, QString(), proposed,
                                            QStringLiteral("PNG ") + MessageStrs[msgFile] + QStringLiteral(" (*.png)"));
    if (file.isEmpty())
        return;
    // The extension is added only to a name without one; a typed extension
    // chooses the picture's format.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".png");
    // The result can be ignored, as ExportImageTo has already shown success or failure in the
    // view.
    ExportImageTo(file);
}
