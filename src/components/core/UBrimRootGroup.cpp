/*
 * Builds and runs the group at the top of a page's component tree. Loading first tidies the XML
 * element itself (z-orders by position, repeated IDs replaced) and then makes the components from
 * it; saving empties the target element and writes the children back. Removed components gather in
 * a list here until they are handed to the queue object, which is made in the step after
 * construction, so that step must have run before a filled list is passed on.
 */
#include "components/core/UBrimRootGroup.h"

#include "components/core/UComXmlHelper.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QSet>

namespace {

// A null page worker fails the cast just as an object of another class does, so both raise. The
// constructor calls this before the base class is built, so a failure leaves no half-made group.
IPageWorkerLayer *LayerOf(QObject *APageWorker)
{
    auto *layer = dynamic_cast<IPageWorkerLayer *>(APageWorker);
    if (!layer)
        RaiseUnknownError();
    return layer;
}

} // namespace

TBrimRootGroup::TBrimRootGroup(TControl *AParent, QObject *APageWorker)
    : TBrimRootGroup(AParent, LayerOf(APageWorker))
{
}

TBrimRootGroup::TBrimRootGroup(TControl *AParent, IPageWorkerLayer *APageLayer)
    : TBrimGroup(nullptr, QStringLiteral("__group__"), APageLayer, -1), FFrameworkParent(AParent)
{
}

TBrimRootGroup *TBrimRootGroup::CreateRoot(TControl *AParent, QObject *APageWorker)
{
    return TBrimComponent::Construct<TBrimRootGroup>(AParent, APageWorker);
}

TBrimRootGroup *TBrimRootGroup::CreateRoot(TControl *AParent, IPageWorkerLayer *APageLayer)
{
    return TBrimComponent::Construct<TBrimRootGroup>(AParent, APageLayer);
}

void TBrimRootGroup::DoAfterConstruction()
{
    TBrimGroup::DoAfterConstruction();
    FBaseID = 0;
    SetIsEditing(true);
    // The base constructor was given a null parent, so the real one is attached only here.
    if (FFrameworkParent)
        SetParentControl(FFrameworkParent);
    FDelayFreeeQueue = new TBrimComponentDelayFreeQueue(this);
}

TBrimRootGroup::~TBrimRootGroup()
{
    // Waiting components go now, before the children.
    const QList<QObject *> waiting = FDelayFreeItems;
    // Emptied before the deletes, so that code run by a destructor finds no pointer here to an
    // object that is going away.
    FDelayFreeItems.clear();
    for (QObject *o : waiting)
        delete o;
    if (FDelayFreeeQueue)
        FDelayFreeeQueue->Clear();
}

QString TBrimRootGroup::GetDisplayName() const
{
    return MessageStrs[msgRootGroup];
}

void TBrimRootGroup::SetIsApplyColor(bool AValue)
{
    FIsApplyColor = AValue;
    Repaint();
}

void TBrimRootGroup::PushComItemsToDelay(const QList<TBrimComponent *> &AList)
{
    // Stored last to first: a list of A, B, C waits as C, B, A.
    for (int i = static_cast<int>(AList.size()) - 1; i >= 0; --i)
        FDelayFreeItems.append(AList[i]);
}

void TBrimRootGroup::DestroyDelayedFreeComs()
{
    if (FDelayFreeItems.isEmpty())
        return;
    const QList<QObject *> batch = FDelayFreeItems;
    FDelayFreeItems.clear();
    FDelayFreeeQueue->PushDelayFreeQueue(batch);
}

// Walks the whole tree, also into groups that are not unlocked themselves. Without a layer the
// components are still unlocked, but no undo step is recorded.
bool TBrimRootGroup::UnLockAllComs()
{
    IPageWorkerLayer *layer = PageLayer();
    TBrimGroup *active = layer ? layer->GetActiveGroup() : nullptr;
    QList<TBrimComponent *> unlocked;
    std::function<void(TBrimGroup *)> walk = [&](TBrimGroup *g) {
        for (TBrimComponent *c : g->Items()) {
            if (c->CanEdited() && c->Locked()) {
                c->SetIsLocked(false, false);
                // Components outside the active group keep their hit test as it is.
                if (g == active)
                    c->SetHitTest(true);
                unlocked.append(c);
            }
            if (auto *child = dynamic_cast<TBrimGroup *>(c))
                walk(child);
        }
    };
    walk(this);
    if (!unlocked.isEmpty() && layer)
        layer->AddLockUndo(unlocked, LtUnLock);
    return !unlocked.isEmpty();
}

void TBrimRootGroup::DrawCom(TCanvas &Canvas)
{
    TBrimGroup::DrawCom(Canvas);
    if (FIsApplyColor)
        Canvas.FillRect(LocalRect(), 0, 0, AllCorners, AbsoluteOpacity(), TBrush(TBrushKind::Solid, GetColor()));
}

// ---------------------------------------------------------------- a page's controls element

namespace {

void RenewDuplicates(pugi::xml_node ANode, QSet<QString> &ASeen, int &ARenewed)
{
    // The set is shared by all nesting levels, and a parent is entered before its children. With
    // IDs A, B, A the first A keeps its ID, the second gets a new one and the count is 1. Link
    // targets are not touched.
    for (pugi::xml_node e = ANode.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        const QString id = ReadAttrStr(e, QStringLiteral("controlID"));
        if (ASeen.contains(id)) {
            const QString fresh = NewGUIDString();
            WriteAttrStr(e, QStringLiteral("controlID"), fresh);
            ASeen.insert(fresh);
            ++ARenewed;
        } else {
            ASeen.insert(id);
        }
        RenewDuplicates(GetChildNode(e, QStringLiteral("groupChildrenDescriptors")), ASeen, ARenewed);
    }
}

} // namespace

int RenewDuplicateControlIDs(pugi::xml_node AControlsNode)
{
    QSet<QString> seen;
    int renewed = 0;
    RenewDuplicates(AControlsNode, seen, renewed);
    return renewed;
}

void TBrimRootGroup::LoadControls(pugi::xml_node AControlsNode, const TElementHandOver &ARead)
{
    // Both steps change the caller's element, and must come before the components are made from
    // it.
    TComXmlHelper::RenumberZOrders(AControlsNode);
    RenewDuplicateControlIDs(AControlsNode);
    // The earlier state is put back on success and on failure alike, so a caller that had already
    // stopped the notifications keeps them stopped.
    const bool stop = IsStopZOrdeChangedNotify();
    SetIsStopZOrdeChangedNotify(true);
    try {
        CreateComItemsByXMLNode(AControlsNode, nullptr, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqual,
                                false, ARead);
    } catch (...) {
        SetIsStopZOrdeChangedNotify(stop);
        throw;
    }
    SetIsStopZOrdeChangedNotify(stop);
}

void TBrimRootGroup::SaveControls(pugi::xml_node AControlsNode, const TElementHandOver &AWritten)
{
    ClearXmlNode(AControlsNode);
    WriteChildrenXml(AControlsNode, AWritten);
}
