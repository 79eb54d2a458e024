#pragma once
// The link drag manager's view of the main window: the window itself, its
// project tree and its outline panel.
#include "editor/tools/UBrimLinkDragManager.h"

#include <QPointer>

class TBrimTreeView;
class TOutlineTreeView;

class TLinkDragNavigationHost : public ILinkDragHost
{
public:
    explicit TLinkDragNavigationHost(QWidget *AMainForm) : FMainForm(AMainForm) {}

    // The panels change with the open project; none is fine.
    void SetProjectTree(TBrimTreeView *ATree);
    void SetOutline(TOutlineTreeView *AOutline);

    QWidget *MainForm() override { return FMainForm; }
    QWidget *ProjectTreeControl() override;
    QWidget *OutlineControl() override;
    void SetProjectTreeDragMode(bool AOn) override;
    TBrimAbstractNode *ProjectTreeNodeAt(const QPoint &APoint, QRect &ARowRect) override;
    TBrimComponent *OutlineTargetAt(const QPoint &APoint, QRect &ATitleRect) override;
    bool ProjectTreePageRow(TBrimAbstractNode *APage, QRect &ARowRect, TItemInVisualAreaMode &AMode) override;

private:
    QPointer<QWidget> FMainForm;
    QPointer<TBrimTreeView> FTree;
    QPointer<TOutlineTreeView> FOutline;
};
