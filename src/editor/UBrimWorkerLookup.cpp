/*
 * Walks a group ID path from the root group down to a group or one of its direct children, and can
 * fill the group found with components from XML. CreateComInSpecifiedGroup relies on
 * GetComByGroupIDPath to resolve the path or to make a substitute group in the active group.
 */
#include "editor/UBrimWorkerLookup.h"

#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"

QStringList SplitGroupIDPath(const QString &APath)
{
    if (APath.contains(QLatin1Char(',')))
        return APath.split(QLatin1Char(','));
    return APath.split(QChar(0xFF0C));
}

TBrimComponent *GetComByGroupIDPath(TBrimGroup *ARootGroup, TBrimGroup *AActiveGroup, const QString &AGroupIDPath,
                                    const QString &AComID, bool ACreateIfNotExist)
{
    if (!ARootGroup)
        return nullptr;
    TBrimGroup *group = ARootGroup;
    // Splitting an empty text still yields one empty ID, so the empty path has to be caught here
    // to mean the root group.
    if (!AGroupIDPath.isEmpty()) {
        for (const QString &id : SplitGroupIDPath(AGroupIDPath)) {
            // A missing child and a child that is not a group both end as null here, and the walk
            // stops before the next step would use that null.
            group = dynamic_cast<TBrimGroup *>(group->GetComByID(id, false));
            if (!group)
                break;
        }
    }
    if (!group && ACreateIfNotExist && AActiveGroup) {
        TBrimComponent *com =
            BrimFactory->CreateComponent(QStringLiteral("__group__"), AActiveGroup, AActiveGroup->PageLayer(), -1);
        // The new group is added to the items only when creating it has not already put it there,
        // so that it is not listed twice.
        if (!AActiveGroup->Items().contains(com))
            AActiveGroup->GetComItems().append(com);
        group = dynamic_cast<TBrimGroup *>(com);
    }
    if (!group)
        return nullptr;
    return AComID.isEmpty() ? group : group->GetComByID(AComID, false);
}

void CreateComInSpecifiedGroup(TBrimGroup *ARootGroup, TBrimGroup *AActiveGroup, const QString &AGroupIDPath,
                               const QString &AComXML, QList<TBrimComponent *> *AComList)
{
    if (AComXML.isEmpty())
        return;
    auto *group = dynamic_cast<TBrimGroup *>(
        GetComByGroupIDPath(ARootGroup, AActiveGroup, AGroupIDPath, QString(), true));
    if (!group)
        return;
    QList<TBrimComponent *> created;
    // The list is gathered locally because AComList may be null; entries the caller already has in
    // it stay in front.
    group->CreateComItemsByXMLStr(AComXML, &created, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqual, false);
    if (AComList)
        AComList->append(created);
}
