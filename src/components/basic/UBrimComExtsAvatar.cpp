/*
 * Shows an avatar through two child controls, a shape for the background and border and an icon
 * for the figure. InitializeCom creates both, and DoAfterConstruction then gives them their
 * geometry, figure and colours. Most setters store a value, pass it to the child concerned and
 * call LayoutChildren when geometry depends on it. Loading from XML raises FLoadingProperty so
 * that these calls do no layout, then lays out once at the end.
 */
#include "components/basic/UBrimComExtsAvatar.h"
#include "components/basic/UBrimBasicHelpers.h"

#include "components/basic/UBrimComAssets.h"
#include "components/basic/UBrimComExtsCommon.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "talvik/TalvikSystemUtils.h"

#include <QScopeGuard>

#include <cmath>

namespace {

using basichelpers::kIconNode;
using basichelpers::kURL;
// The same limits serve the initial range, the setter and the XML read, so a change here also
// affects the thickness accepted from stored pages.
constexpr float kMinThickness = 1;
constexpr float kMaxThickness = 16;
} // namespace

TAvatarTypeEnum::TAvatarTypeEnum(QObject *AOwner)
    : TBrimIconEnum({QStringLiteral("avatar_contact"), QStringLiteral("avatar_person"), QStringLiteral("avatar_user"),
                     QStringLiteral("avatar_profile"), QStringLiteral("avatar_doctor"),
                     QStringLiteral("avatar_secret")},
                    AOwner)
{
}

// The shape and the icon do not exist yet; InitializeCom makes them. That is why the setters test
// the child pointers before using them.
TBrimAvatarEx::TBrimAvatarEx(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                             int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FAvatarTypeEnum(std::make_unique<TAvatarTypeEnum>())
{
}

TBrimAvatarEx::~TBrimAvatarEx() = default;

// Contact shares the default branch, so a value outside the enum also gets the contact figure.
QString TBrimAvatarEx::FigureAssetName(TBrimAvatarStyle AStyle)
{
    // Figures of the shipped icon-font libraries.
    switch (AStyle) {
    case Person:
        return QStringLiteral("Material Icons_E7FD.svg");
    case User:
        return QStringLiteral("Material Icons_E853.svg");
    case Profile:
        return QStringLiteral("Material Icons_E87C.svg");
    case Doctor:
        return QStringLiteral("Material Icons_F109.svg");
    case Secret:
        return QStringLiteral("Material Icons_F8F3.svg");
    case Contact:
    default:
        return QStringLiteral("Material Icons_E851.svg");
    }
}

void TBrimAvatarEx::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetSizeModes(TDirections{SmHori, SmVert});
    // The qualified call goes straight to TControl's version and skips any override further down.
    TControl::SetSize(120, 120);
    SetIsProportionAlways(true);

    FShape = new TBasicShape(this);
    FShape->SetParentControl(this);
    FShape->SetHitTest(false);
    // The range lives on the stack and is passed by address, so it is valid only during the
    // SetThickness call.
    TRange thickness(2, kMinThickness, kMaxThickness, 1);
    FShape->SetThickness(&thickness);
    FShape->SetBorderVisible(true);
    FShape->SetBackgroundColor(FAvatarBackgroundColor);
    FShape->SetBorderColor(BorderColor());

    FIcon = new TBasicIcon(this);
    FIcon->SetParentControl(this);
    FIcon->SetHitTest(false);
    FIcon->SetColor(FAvatarColor);
}

void TBrimAvatarEx::DoAfterConstruction()
{
    TBrimComponent::DoAfterConstruction();
    LayoutChildren();
    // Passing the stored type back is not idle: the setter has no equality test, so it looks the
    // figure up and gives it to the icon, which now exists.
    SetAvatarType(FAvatarType);
    ApplyColorStyle();
}

void TBrimAvatarEx::InitInteractiveCmdsSupported()
{
    TBrimComponent::InitInteractiveCmdsSupported();
    DeclareInteractiveCmds(this,
                           {QStringLiteral("Change Visibility"), QStringLiteral("Move"), QStringLiteral("Scale"),
                            QStringLiteral("Resize")},
                           GetColor());
}

// Brings the helper object in line with FAvatarType on each call. A style set on the returned
// object is therefore overwritten by the next read unless it is handed back through
// SetAvatarTypeEnum. The component owns the object.
TAvatarTypeEnum *TBrimAvatarEx::AvatarTypeEnum()
{
    FAvatarTypeEnum->SetAvatarStyle(FAvatarType);
    return FAvatarTypeEnum.get();
}

void TBrimAvatarEx::SetAvatarTypeEnum(TAvatarTypeEnum *AValue)
{
    if (AValue)
        SetAvatarType(AValue->AvatarStyle());
}

void TBrimAvatarEx::SetAvatarType(TBrimAvatarStyle AValue)
{
    FAvatarType = AValue;
    // A figure missing from the libraries keeps the icon it had.
    const TIconAssetFinder &finder = IconAssetFinder();
    // FindSvgAsset may be unset, which counts as no asset. The type is stored before this test, so
    // it changes even when the picture does not.
    if (TBrimSvgAsset *asset = finder.FindSvgAsset ? finder.FindSvgAsset(FigureAssetName(AValue)) : nullptr;
        asset && FIcon) {
        TSvgAssetAdapter data(asset);
        FIcon->SetSvgData(&data);
    }
}

void TBrimAvatarEx::SetAvatarShapeStyle(TBrimAvatarShapeStyle AValue)
{
    FAvatarShapeStyle = AValue;
    RefreshPropRows();
    LayoutChildren();
}

void TBrimAvatarEx::SetIconColorStyle(TBrimAvatarColorStyle AValue)
{
    FColorStyle = AValue;
    ApplyColorStyle();
    RefreshPropRows();
    Repaint();
}

void TBrimAvatarEx::ApplyColorStyle()
{
    if (!FShape || !FIcon)
        return;
    // The black and gray schemes use fixed colours and leave FAvatarColor and
    // FAvatarBackgroundColor alone, so a return to asNormal brings the user's colours back.
    switch (FColorStyle) {
    case asBlack:
        FShape->SetBackgroundColor(0xFFFFFFFF);
        FIcon->SetColor(0xFF000000);
        break;
    case asGray:
        FShape->SetBackgroundColor(0xFFCCCCCC);
        FIcon->SetColor(0xFFFFFFFF);
        break;
    case asNormal:
    default:
        FShape->SetBackgroundColor(FAvatarBackgroundColor);
        FIcon->SetColor(FAvatarColor);
        break;
    }
}

void TBrimAvatarEx::SetAvatarColor(TAlphaColor AValue)
{
    FAvatarColor = AValue;
    // Under asGray, for example, the icon stays white and the new colour shows only once the
    // scheme is asNormal again.
    if (FColorStyle == asNormal && FIcon)
        FIcon->SetColor(AValue);
}

// The value is the fill behind the icon, not the outline, which SetBorderColor handles. An equal
// value returns early and leaves the shape's current fill alone.
void TBrimAvatarEx::SetAvatarBorderColor(TAlphaColor AValue)
{
    if (FAvatarBackgroundColor == AValue)
        return;
    FAvatarBackgroundColor = AValue;
    // Reaches the shape whatever the scheme: a stored page's own background
    // shows as it was written.
    if (FShape)
        FShape->SetBackgroundColor(AValue);
}

// Paints the shape without storing the colour in FAvatarBackgroundColor, so the next
// ApplyColorStyle replaces it.
void TBrimAvatarEx::SetColor(TAlphaColor AValue)
{
    TBrimComponent::SetColor(AValue);
    if (FShape)
        FShape->SetBackgroundColor(AValue);
}

void TBrimAvatarEx::SetBorderColor(TAlphaColor AValue)
{
    TBrimComponent::SetBorderColor(AValue);
    if (FShape)
        FShape->SetBorderColor(AValue);
}

void TBrimAvatarEx::SetBorderVisible(bool AValue)
{
    TBrimComponent::SetBorderVisible(AValue);
    if (FShape)
        FShape->SetBorderVisible(AValue);
    RefreshPropRows();
    LayoutChildren();
}

// Null until InitializeCom has run. The range belongs to the shape.
TRange *TBrimAvatarEx::Thickness() const
{
    return FShape ? FShape->Thickness() : nullptr;
}

void TBrimAvatarEx::SetThickness(TRange *AValue)
{
    if (!FShape || !AValue)
        return;
    // Working on a copy keeps the caller's range unchanged, which matters when AValue is the
    // shape's own range obtained from Thickness().
    TRange copy;
    copy.CopyFrom(AValue);
    copy.SetValue(ClampReadValue(copy.Value(), kMinThickness, kMaxThickness, 2));
    FShape->SetThickness(&copy);
    LayoutChildren();
}

void TBrimAvatarEx::DoSetIsShowInParent(bool AValue)
{
    TBrimComponent::DoSetIsShowInParent(AValue);
    LayoutChildren();
}

void TBrimAvatarEx::Resize()
{
    TBrimComponent::Resize();
    LayoutChildren();
}

// Sets visibility, shape type and geometry of both children from the current state. It does
// nothing while loading or before the children exist, so any setter may call it.
void TBrimAvatarEx::LayoutChildren()
{
    if (FLoadingProperty || !FShape || !FIcon)
        return;
    const bool shown = IsShowInParent();
    FShape->SetVisible(shown);
    FIcon->SetVisible(shown);
    const QRectF local = LocalRect();
    FShape->SetPosition(local.topLeft());
    FShape->SetSize(static_cast<float>(local.width()), static_cast<float>(local.height()));
    FShape->SetShapeType(FAvatarShapeStyle == asCircle ? UBasicShape::SbEllipse : UBasicShape::SbRectangle);
    const QRectF shape = FShape->BoundsRect();
    const float thickness = FShape->Thickness()->Value();
    // Room taken by the border on both sides together, or 1 without a border. At 120 by 120 with
    // thickness 2, d is 4 and the icon gets (120 - 4) * 0.85 = 98.6.
    const float d = BorderVisible() ? 2 * thickness : 1;
    float iw = static_cast<float>((shape.width() - d) * 0.85);
    float ih = static_cast<float>((shape.height() - d) * 0.85);
    FIcon->SetSize(iw, ih);
    // With a border this amounts to thickness exceeding half the width. Width 30 and thickness 16
    // give iw = -1.7 and 32 - 1.7 = 30.3 > 30, so the icon is hidden; width 40 gives 38.8 and it
    // stays.
    if (BorderVisible() && 2 * thickness + iw > shape.width()) {
        FIcon->SetVisible(false);
        return;
    }
    // For the 120 box with d = 4 the side is 1.414 * 116 / 2, about 82, smaller than the 98.6 set
    // above, so the corners stay inside the ring.
    if (FAvatarShapeStyle == asCircle) {
        // The square inscribed in the circle.
        iw = static_cast<float>(std::sqrt(2.0) * (shape.width() - d) / 2);
        ih = static_cast<float>(std::sqrt(2.0) * (shape.height() - d) / 2);
        FIcon->SetSize(iw, ih);
        FIcon->SetPosition(QPointF(shape.center().x() - iw / 2.0, shape.center().y() - ih / 2.0));
    } else {
        // The icon is centred across but rests on the bottom border. In the same box, left is 10.7
        // rounded to 11 and top is 120 - 98.6 - 2 = 19.4.
        FIcon->SetPosition(QPointF(shape.left() + RoundHalfEven((shape.width() - iw) / 2.0),
                                   shape.bottom() - ih - d / 2.0));
    }
}

void TBrimAvatarEx::RefreshPropRows()
{
    DisplayPropInInspector(QStringLiteral("Color"), false, false);
    for (const char *name : {"BorderColor", "BorderVisible", "Thickness"})
        DisplayPropInInspector(QString::fromLatin1(name), true, false);
    EnablePropInInspector(QStringLiteral("BorderColor"), BorderVisible());
    EnablePropInInspector(QStringLiteral("Thickness"), BorderVisible());
    // The avatar colours can be edited only under asNormal, the one scheme that draws with them.
    EnablePropInInspector(QStringLiteral("AvatarBorderColor"), FColorStyle == asNormal);
    EnablePropInInspector(QStringLiteral("AvatarColor"), FColorStyle == asNormal);
}

void TBrimAvatarEx::DoSetPropInitiaToInspector()
{
    TBrimComponent::DoSetPropInitiaToInspector();
    // Runs after the base so that the row states chosen here are applied last.
    RefreshPropRows();
}

void TBrimAvatarEx::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    // The reader must be on this component's node before the WriteProp calls below, which take no
    // node themselves.
    XmlReader()->SetComXmlNode(AComNode);
    WritePropString(QStringLiteral("avatarType"), TEnumHelper<TBrimAvatarStyle>::EnumToStr(FAvatarType));
    WritePropString(QStringLiteral("avatarColorStyle"), TEnumHelper<TBrimAvatarColorStyle>::EnumToStr(FColorStyle));
    WritePropString(QStringLiteral("avatarShapeStyle"),
                    TEnumHelper<TBrimAvatarShapeStyle>::EnumToStr(FAvatarShapeStyle));
    WritePropInt(QStringLiteral("avatarColor"), static_cast<quint32>(FAvatarColor));
    WritePropFloat(QStringLiteral("thickness"), FShape->Thickness()->Value());
    WritePropInt(QStringLiteral("avatarBackgroundColor"), static_cast<quint32>(FAvatarBackgroundColor));
    // An icon child already present is reused, so saving again into the same element does not add
    // a second one.
    pugi::xml_node icon = GetChildNode(AComNode, kIconNode);
    if (!icon)
        icon = AComNode.append_child("icon");
    TSvgAssetData *svg = FIcon->SvgData();
    WriteChildStr(icon, QStringLiteral("ID"), QString());
    WriteChildStr(icon, QStringLiteral("iconFontName"), svg->GetFontName());
    WriteChildInt(icon, QStringLiteral("iconCode"), svg->GetFontCode());
    if (!svg->IsEmpty())
        WritePropString(kURL, svg->GetURL());
}

void TBrimAvatarEx::XMLToProperty(pugi::xml_node AComNode)
{
    // The guard runs on every way out. It clears the flag before calling LayoutChildren, which
    // would otherwise return at once.
    FLoadingProperty = true;
    auto done = qScopeGuard([this] {
        FLoadingProperty = false;
        LayoutChildren();
    });
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    SetAvatarType(TEnumHelper<TBrimAvatarStyle>::StrToEnum(ReadPropString(QStringLiteral("avatarType"))));
    // The order matters: the icon colour is stored before the scheme is applied, so asNormal picks
    // it up, and the background comes last so that it can replace the scheme's fill.
    SetAvatarColor(static_cast<TAlphaColor>(ReadPropInt(QStringLiteral("avatarColor"))));
    SetIconColorStyle(
        TEnumHelper<TBrimAvatarColorStyle>::StrToEnum(ReadPropString(QStringLiteral("avatarColorStyle"))));
    SetAvatarShapeStyle(
        TEnumHelper<TBrimAvatarShapeStyle>::StrToEnum(ReadPropString(QStringLiteral("avatarShapeStyle"))));
    SetAvatarBorderColor(static_cast<TAlphaColor>(ReadPropInt(QStringLiteral("avatarBackgroundColor"))));
    TRange thickness;
    // Starting from the shape's own range keeps its other settings; only the value comes from the
    // file.
    thickness.CopyFrom(FShape->Thickness());
    thickness.SetValue(ClampReadValue(ReadPropFloat(QStringLiteral("thickness")), kMinThickness, kMaxThickness, 2));
    FShape->SetThickness(&thickness);
    const pugi::xml_node icon = GetChildNode(AComNode, kIconNode);
    // A stored icon overrides the figure SetAvatarType chose above. Without an icon node that
    // figure stays, while a node with empty icon data clears it.
    if (icon) {
        TSvgAssetData svg;
        svg.SetFontName(ReadChildStr(icon, QStringLiteral("iconFontName")));
        // A missing code reads as -1 and anything lower is raised to it, so -7 also becomes -1.
        svg.SetFontCode(std::max(-1, ReadChildInt(icon, QStringLiteral("iconCode"), -1)));
        if (!svg.IsEmpty())
            svg.SetURL(AllowedComAssetPath(ReadPropString(kURL)));
        FIcon->SetSvgData(svg.IsEmpty() ? nullptr : &svg);
    }
}
