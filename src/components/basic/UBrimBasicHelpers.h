#pragma once
// Small routines several basic components share.
#include "components/core/UBrimComBase.h"
#include "interactions/UBrimInteractiveData.h"
#include "libs/vxlib/kit/URootUI.h"
#include "platform/PlatformCanvas.h"
#include "resources/UBrimTypes.h"

#include <QString>
#include <QVariant>

namespace basichelpers {

// Enumeration parameters of interaction commands are stored as bytes.
inline QVariant Byte(int AValue)
{
    return QVariant::fromValue<quint8>(static_cast<quint8>(AValue));
}

// Finds or appends the parameter and stores the value without change events.
inline void PutParam(TInteractiveCommand *ACmd, const QString &AName, const QVariant &AValue)
{
    TInteractiveCommandParam *p = ACmd->Params.Find(AName);
    if (!p) {
        p = ACmd->Params.Add(new TInteractiveCommandParam);
        p->ParamName = AName;
    }
    p->Value = AValue;
}

inline TBrimLink *FirstLink(TBrimComponent *ACom)
{
    TBrimLinks *links = ACom ? ACom->LinkList() : nullptr;
    return links ? links->Items.First() : nullptr;
}

// The form-level mouse hooks of the root UI.
inline TFormUIManager *Hooks()
{
    return RootUI()->Manager();
}

inline TStrokeDash ToCanvasDash(TBrimStrokeDash ADash)
{
    return static_cast<TStrokeDash>(static_cast<int>(ADash));
}

// The frame drawn around containers while they are edited.
constexpr TAlphaColor EditorFrameColor = 0xFFB9B9B9;

// Names in the XML of the icon-based components.
inline const QString kIconNode = QStringLiteral("icon");
inline const QString kURL = QStringLiteral("URL");

} // namespace basichelpers
