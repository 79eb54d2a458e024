/*
 * Gives decoration components their fixed behaviour, and draws, saves and loads the outline among
 * them. The base class switches off linking and the hit test and locks the component at setup.
 * Because reading XML and changing the preview state can turn the hit test on again, each of those
 * paths ends by switching it off.
 */
#include "components/core/UBrimStaticComs.h"

#include "pcommon/language/UMessageID.h"

#include <QMetaEnum>

#include <cmath>

TBrimStrokeDash StrToStrokeDash(const QString &AName)
{
    bool ok = false;
    // The name must match an enum key exactly, including letter case.
    const int v = QMetaEnum::fromType<TBrimStrokeDash>().keyToValue(AName.toLatin1().constData(), &ok);
    return ok ? static_cast<TBrimStrokeDash>(v) : SdSolid;
}

void TBrimStaticComBase::InitializeCom()
{
    // The base setup runs first, so the values below win over its own.
    TBrimComponent::InitializeCom();
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(false);
    SetHitTest(false);
    SetIsLocked(true, false);
    SetHitTestChangedByIsShow(false);
}

void TBrimStaticComBase::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    // Reading turns the hit test on for every component; decoration stays
    // out of reach of the mouse.
    SetHitTest(false);
}

void TBrimBorder::InitializeCom()
{
    FThickness = 1;
    TBrimStaticComBase::InitializeCom();
    SetBorderVisible(false);
    SetBorderColor(0xFF000000);
    SetCaption(MessageStrs[msgBorder]);
}

QString TBrimBorder::GetDisplayName() const
{
    return MessageStrs[msgBorder];
}

void TBrimBorder::SetThickness(float AValue)
{
    if (FThickness == AValue)
        return;
    FThickness = AValue;
    Repaint();
}

void TBrimBorder::SetDashMode(TBrimStrokeDash AValue)
{
    if (FDashMode == AValue)
        return;
    FDashMode = AValue;
    Repaint();
}

void TBrimBorder::SetVirtualBorderVisible(bool AValue)
{
    if (FVirtualBorderVisible == AValue)
        return;
    FVirtualBorderVisible = AValue;
    Repaint();
}

void TBrimBorder::DrawCom(TCanvas &Canvas)
{
    TBrimStaticComBase::DrawCom(Canvas);
    if (!BorderVisible())
        return;
    TStrokeBrush stroke(TBrushKind::Solid, BorderColor());
    stroke.Thickness = FThickness;
    // The cast goes by number, so both dash enums must keep the same order.
    stroke.Dash = static_cast<TStrokeDash>(static_cast<int>(FDashMode));
    // Half the thickness is taken off each side, so the stroke stays inside the bounds: thickness
    // 3 moves the line in by 1.5.
    const qreal h = FThickness / 2.0;
    Canvas.DrawRect(LocalRect().adjusted(h, h, -h, -h), 0, 0, AllCorners, AbsoluteOpacity(), stroke);
}

void TBrimBorder::DoSetIsPreview(bool AValue)
{
    TBrimStaticComBase::DoSetIsPreview(AValue);
    SetHitTest(false);
}

void TBrimBorder::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimStaticComBase::PropertyToXML(AComNode);
    // Only the whole part is stored: 2.7 is written as 2.
    WritePropInt(QStringLiteral("thickness"), static_cast<qint64>(std::trunc(FThickness)));
    WritePropString(QStringLiteral("dashMode"),
                    QString::fromLatin1(QMetaEnum::fromType<TBrimStrokeDash>().valueToKey(FDashMode)));
}

void TBrimBorder::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimStaticComBase::XMLToProperty(AComNode);
    // The reader must point at this element before the two properties are read. The fields are set
    // directly, so one repaint at the end is enough.
    XmlReader()->SetComXmlNode(AComNode);
    FThickness = static_cast<float>(ReadPropInt(QStringLiteral("thickness")));
    FDashMode = StrToStrokeDash(ReadPropString(QStringLiteral("dashMode")));
    Repaint();
}
