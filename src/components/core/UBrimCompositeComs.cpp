/*
 * Builds the fixed parts of a composite widget from its list of type and alias pairs. The list has
 * to be filled before the children are created, since creation makes one child per pair in list
 * order. Once the component is complete, its children are locked so that they act as one widget.
 */
#include "components/core/UBrimCompositeComs.h"

#include "talvik/TalvikError.h"

void TBrimCompositeComBase::InitializeCom()
{
    TBrimPanelGroupBase::InitializeCom();
    SetEditMode(emCreateDeleteChildDeny);
}

void TBrimCompositeComBase::SetChildComMap(const QStringList &APairs)
{
    if (APairs.size() % 2 != 0)
        throw EBrimError(QStringLiteral("TBrimCompositeComBase.SetChildComMap, params must be even."));
    for (qsizetype i = 0; i < APairs.size(); i += 2)
        FChildMapList.push_back({APairs[i], APairs[i + 1]});
}

TBrimComponent *TBrimCompositeComBase::GetChildCom(const QString &AAlias)
{
    return GetComByAlias(AAlias);
}

// Stops at the first alias that finds no child; an empty map gives true.
bool TBrimCompositeComBase::HasAllChildComs()
{
    for (const TChildMap &m : FChildMapList)
        if (!GetChildCom(m.Alias))
            return false;
    return true;
}

void TBrimCompositeComBase::doCreateNewComChildren()
{
    TBrimPanelGroupBase::doCreateNewComChildren();
    // The earlier value is put back on success and on an exception alike, so a caller that had
    // already forced creation keeps its setting.
    const bool before = IsForceCreateChild();
    SetIsForceCreateChild(true);
    try {
        for (const TChildMap &m : FChildMapList)
            CreateNewCom(m.TypeID, QPointF(0, 0), false, m.Alias);
    } catch (...) {
        SetIsForceCreateChild(before);
        throw;
    }
    SetIsForceCreateChild(before);
}

void TBrimCompositeComBase::doAfterNewComCreated()
{
    TBrimPanelGroupBase::doAfterNewComCreated();
    // Covers every item in the group, whether or not it came from the map.
    for (TBrimComponent *child : Items()) {
        child->SetHitTest(false);
        child->SetCanEdited(false);
        child->SetCanMove(false);
        child->SetIsIgnorenalHitTestCheckInPreview(true);
        child->SetIsSupportSetAsSource(false);
        child->SetIsSupportSetAsTarget(false);
    }
}
