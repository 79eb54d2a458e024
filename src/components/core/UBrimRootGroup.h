#pragma once
// The group at the top of a page's component tree. Always in edit mode; takes
// the types nested groups refuse (master instances, popups); collects removed
// components for delayed freeing.
#include "components/core/UBrimDelayFreeQueue.h"
#include "components/core/UBrimGroup.h"

class TBrimRootGroup : public TBrimGroup
{
    Q_OBJECT

public:
    // APageWorker must implement IPageWorkerLayer ("UnKnown Error." otherwise).
    // Make it with TBrimRootGroup::CreateRoot.
    TBrimRootGroup(TControl *AParent, QObject *APageWorker);
    ~TBrimRootGroup() override;
    static TBrimRootGroup *CreateRoot(TControl *AParent, QObject *APageWorker);
    // For layers that are not QObjects (quick-render layers, tests).
    static TBrimRootGroup *CreateRoot(TControl *AParent, IPageWorkerLayer *APageLayer);

    int BaseID() const { return FBaseID; }
    bool IsApplyColor() const { return FIsApplyColor; }
    void SetIsApplyColor(bool AValue);
    TBrimNotifyEvent OnBeforeStopPreviewAllFinished;
    // For every component of the page (see TBrimComponent::LinkEnterHandler).
    TBrimComLinkHandlers LinkHandlers;
    int BeforeStopPreviewActionCount = 0;

    void PushComItemsToDelay(const QList<TBrimComponent *> &AList);
    void DestroyDelayedFreeComs();
    int DelayedItemCount() const { return static_cast<int>(FDelayFreeItems.size()); }
    TBrimComponentDelayFreeQueue *DelayFreeQueue() const { return FDelayFreeeQueue; }
    // True when anything was unlocked (one undo step records all of them).
    bool UnLockAllComs();
    QPointF CenterPoint() const { return QPointF(Width() / 2, Height() / 2); }

    // Loads a page's "controls" element (z-orders as stored, IDs from the
    // file) and writes the children back into one; ARead and AWritten get
    // each top-level element once it is read or written (see
    // CreateComItemsByXMLNode and WriteChildrenXml).
    void LoadControls(pugi::xml_node AControlsNode, const TElementHandOver &ARead = {});
    void SaveControls(pugi::xml_node AControlsNode, const TElementHandOver &AWritten = {});

    TBrimRootGroup(TControl *AParent, IPageWorkerLayer *APageLayer);

protected:
    void DoAfterConstruction() override;
    QString GetDisplayName() const override;
    void DrawCom(TCanvas &Canvas) override;
    void DoAdjustChildrenLayout() override { TBrimGroup::DoAdjustChildrenLayout(); }

private:
    TControl *FFrameworkParent;
    int FBaseID = 0;
    bool FIsApplyColor = false;
    TBrimComponentDelayFreeQueue *FDelayFreeeQueue = nullptr;
    QList<QObject *> FDelayFreeItems;
};

// Gives every control element whose "controlID" already occurred earlier in
// the page (document order, depth first) a new ID; answers how many changed.
int RenewDuplicateControlIDs(pugi::xml_node AControlsNode);
