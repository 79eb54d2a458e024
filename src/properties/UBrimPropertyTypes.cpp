/*
 * Implements the run-time record of a property row: it owns its state object and parses the
 * comma-separated ordinals its editor must hide.
 */
#include "properties/UBrimPropertyTypes.h"

#include "components/core/UBrimComStates.h"
#include "talvik/TalvikError.h"

#include <QLabel>

TBrimPropObject::TBrimPropObject(const QString &APropName) : FPropName(APropName) {}

TBrimPropObject::~TBrimPropObject()
{
    delete FState;
}

void TBrimPropObject::SetState(TBrimComState *AValue)
{
    // Setting the same state again must not free it.
    if (FState == AValue)
        return;
    delete FState;
    FState = AValue;
}

void TBrimPropObject::SetPropHiddenEnumEntry(const THiddenEnumEntry &AHiddenEntry)
{
    if (!AHiddenEntry.PropName.endsWith(FPropName))
        return;
    FPropHiddenEnumRecord.PropName = FPropName;
    // The 1 stands for the separator: "Font.Size" for the property "Size" gives 9 - 4 - 1 = 4, so
    // "Font"; an equal name gives -1 and no child.
    const qsizetype childLen = AHiddenEntry.PropName.size() - FPropName.size() - 1;
    FPropHiddenEnumRecord.ChildPropName = childLen > 0 ? AHiddenEntry.PropName.left(childLen) : QString();
    FPropHiddenEnumRecord.Ids.clear();
    const QStringList parts = AHiddenEntry.Ids.split(QLatin1Char(','));
    for (const QString &part : parts)
    {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(part));
        FPropHiddenEnumRecord.Ids.append(id);
    }
}
