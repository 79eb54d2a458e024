#pragma once
// Picks the folder or page under which pages are copied, moved or restored.
#include "UBrimTreeView.h"
#include "dialogs/UDialogForm.h"

class TBrimProjectTree;
class TProjectManager;

class TFrmProjectPaste : public TFrm_Dialog
{
    Q_OBJECT
public:
    TFrmProjectPaste(QWidget *AOwner, TClipboardType AMode, TBrimProjectTree *AProjectTree);

    TBrimTreeView *TreeView() const { return FTreeView; }
    TProjectManager *ProjectManager() const { return FProjectManager; }
    // The chosen target's ID after OK; empty when none.
    QString ID() const { return FID; }
    // OK only for a target outside the pasted pages that the user may edit.
    bool UpdateOkState();
    void Accept();

private:
    void FillTree();

    TBrimTreeView *FTreeView = nullptr;
    TBrimProjectTree *FProjectTree;
    TProjectManager *FProjectManager;
    TClipboardType FClipboardType;
    QString FID;
    TBrimTreeItems FClipboardList;
};
