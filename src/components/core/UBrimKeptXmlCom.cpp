#include "components/core/UBrimKeptXmlCom.h"

#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikSystemUtils.h"

void TBrimKeptXml::Keep(const pugi::xml_node &ANode)
{
    FDoc.reset();
    if (ANode)
        FDoc.append_copy(ANode);
}

QString TBrimKeptXml::TypeID() const
{
    return ReadAttrStr(Root(), QStringLiteral("controlTypeID"));
}

void TBrimKeptXml::CopyInto(pugi::xml_node ANode) const
{
    if (Root())
        CopyXmlNode(ANode, Root());
    else
        ClearXmlNode(ANode);
}

pugi::xml_node TBrimKeptXml::AppendTo(pugi::xml_node AParent) const
{
    if (Root() && AParent)
        return AParent.append_copy(Root());
    return {};
}

void TBrimKeptXmlCom::PropertyToXML(pugi::xml_node AComNode)
{
    // One made new (a fixed part of a built container) has no element yet:
    // it writes what it has, its alias above all.
    if (!FKept.Root()) {
        TBrimComponent::PropertyToXML(AComNode);
        return;
    }
    // The source may be our own element: copy through the kept document.
    FKept.CopyInto(AComNode);
    WriteAttrStr(AComNode, QStringLiteral("controlID"), ID());
    WriteAttrStr(AComNode, QStringLiteral("controlTypeID"), TypeID());
    WriteAttrInt64(AComNode, QStringLiteral("x"), RoundHalfEven(X()));
    WriteAttrInt64(AComNode, QStringLiteral("y"), RoundHalfEven(Y()));
    WriteAttrInt64(AComNode, QStringLiteral("w"), RoundHalfEven(Width()));
    WriteAttrInt64(AComNode, QStringLiteral("h"), RoundHalfEven(Height()));
    WriteAttrInt(AComNode, QStringLiteral("zOrder"), ZOrder());
}

void TBrimKeptXmlCom::XMLToProperty(pugi::xml_node AComNode)
{
    FKept.Keep(AComNode);
    // Only the bounds: every other value stays in the kept element.
    const int w = ReadAttrInt(AComNode, QStringLiteral("w"), 0);
    const int h = ReadAttrInt(AComNode, QStringLiteral("h"), 0);
    TControl::SetSize(static_cast<float>(std::max(w, 0)), static_cast<float>(std::max(h, 0)));
    SetPosition(QPointF(ReadAttrInt(AComNode, QStringLiteral("x"), 0), ReadAttrInt(AComNode, QStringLiteral("y"), 0)));
    SetZOrder(ReadAttrInt(AComNode, QStringLiteral("zOrder"), ZOrder()));
    // Containers find their fixed parts by alias, built or not.
    SetAlias(URLDecode(XmlNodeText(GetChildNode(AComNode, QStringLiteral("alias")))));
}

void TBrimKeptXmlCom::DrawCom(TCanvas &Canvas)
{
    // A dashed outline, so the user sees where the unbuilt component sits.
    TStrokeBrush stroke(TBrushKind::Solid, 0xFF999999);
    stroke.Dash = TStrokeDash::Dash;
    Canvas.DrawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, AbsoluteOpacity(), stroke);
}
