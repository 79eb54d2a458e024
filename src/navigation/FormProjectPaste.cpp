/*
 * Shows the project's pages as a tree and hands back the ID of the one chosen as target. The
 * constructor builds the tree and then calls FillTree, which copies the document's nodes into
 * items, preselects a likely target and notes which items are on the clipboard. After that each
 * selection change runs UpdateOkState, and OK goes through Accept, which checks once more before
 * it stores the ID and closes.
 */
#include "FormProjectPaste.h"

#include "UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"

#include <QPushButton>
#include <QVBoxLayout>

TFrmProjectPaste::TFrmProjectPaste(QWidget *AOwner, TClipboardType AMode, TBrimProjectTree *AProjectTree)
    : TFrm_Dialog(AOwner), FProjectTree(AProjectTree),
      FProjectManager(AProjectTree ? AProjectTree->ProjectManager() : nullptr), FClipboardType(AMode)
{
    DoCreateInitia(TDialogButtonTypes{TDialogButtonType::BtOk, TDialogButtonType::BtCancel},
                   TDialogShortKeyTypes{TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    if (AMode == CtCopyBranch)
        SetTitle(MessageStrs[msgProjectCopyTo]);
    else if (AMode == CtCut)
        SetTitle(MessageStrs[msgProjectMoveTo]);
    SetFormSize(500, 650);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(56, 66 - 40, 56, 120 - 60);
    FTreeView = new TBrimTreeView(ClientArea());
    FTreeView->SetMultiSelectionMode(MtNone);
    FTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    FTreeView->SetIsDragEnabled(false);
    FTreeView->SetIsUseRepeatClickRename(false);
    FTreeView->CloseSlideMode();
    FTreeView->CloseMoveOverMode();
    layout->addWidget(FTreeView);
    if (ButtonOK()) {
        ButtonOK()->setEnabled(false);
        // Drops any handler already tied to this dialog, so that a click closes it only through
        // Accept, after the target is checked and its ID stored.
        disconnect(ButtonOK(), nullptr, this, nullptr);
        connect(ButtonOK(), &QPushButton::clicked, this, [this] { Accept(); });
    }
    connect(FTreeView, &TBrimTreeView::SelectionChangedByTree, this, [this] { UpdateOkState(); });
    FillTree();
}

void TFrmProjectPaste::FillTree()
{
    TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    if (!doc)
        return;
    FTreeView->BeginUpdate();
    FTreeView->ClearItems();
    std::function<TBrimTreeViewItem *(TBrimAbstractNode *, TBrimTreeViewItem *)> add =
        [&](TBrimAbstractNode *node, TBrimTreeViewItem *parent) {
            auto *item = new TBrimTreeViewItem(FTreeView);
            item->SetDataSource(node);
            item->SetText(node->Title());
            FTreeView->AddItem(parent, item);
            const QList<TBrimAbstractNode *> children = node->AllNodeItems();
            // A deleted child is left out with everything below it, since the recursion does not
            // enter it.
            for (TBrimAbstractNode *child : children)
                if (!child->IsDeleted())
                    add(child, item);
            return item;
        };
    TBrimTreeViewItem *root = add(doc->MainModule(), nullptr);
    root->SetIsExpanded(true);
    FTreeView->EndUpdate();
    // The last target used comes first, then the page open in the project tree; with neither,
    // nothing is selected here.
    TBrimTreeViewItem *initial = FTreeView->FindTreeViewItem(doc->FindNodeByID(GetAppOption()->Project.LastMoveToPageID));
    if (!initial && FProjectTree)
        initial = FTreeView->FindTreeViewItem(FProjectTree->GetCurrentOpenPage());
    if (initial) {
        for (TBrimTreeViewItem *p = initial->ParentItem(); p; p = p->ParentItem())
            FTreeView->SetItemExpanded(p, true);
        FTreeView->SelectItems({initial});
    }
    // Needs the finished tree, because the IDs are turned into its items; an ID without an item is
    // passed over.
    FClipboardList.clear();
    if (FProjectTree)
        for (const QString &id : FProjectTree->GetClipboardItemIds())
            if (TBrimTreeViewItem *item = FTreeView->FindTreeViewItem(doc->FindNodeByID(id)))
                FClipboardList << item;
    // Checks again, since a check made before the clipboard list was filled could not rule out the
    // pasted pages.
    UpdateOkState();
}

bool TFrmProjectPaste::UpdateOkState()
{
    TBrimTreeViewItem *sel = FTreeView->Selected();
    bool ok = sel != nullptr;
    // With page A on the clipboard and B below it, both A and B are refused, as a page cannot go
    // into its own branch; a sibling C passes this step.
    if (ok)
        for (TBrimTreeViewItem *item : std::as_const(FClipboardList))
            if (sel == item || sel->IsDescendantOf(item))
                ok = false;
    if (ok)
        ok = sel->DataSource()->IsLockedEditor();
    if (ButtonOK())
        ButtonOK()->setEnabled(ok);
    return ok;
}

void TFrmProjectPaste::Accept()
{
    if (!UpdateOkState())
        return;
    TBrimTreeViewItem *sel = FTreeView->Selected();
    FID = sel ? sel->DataSource()->ID() : QString();
    // Kept in the options, so that the next dialog starts at this target.
    GetAppOption()->Project.LastMoveToPageID = FID;
    done(mrOk);
}
