/*
 * Shows one icon in a page component and keeps it in step with the page editor, the inspector and
 * the page file. Drawing is left to a child control that covers the component, so colour, angle,
 * flips and icon data are forwarded to it and read back from it. Icon data and angle changes made
 * through the setters end in one shared step that refreshes the inspector row for the angle and
 * repaints. Loading sets the glyph data first and the bitmap data after it, through those same
 * data setters.
 */
#include "components/basic/UBrimComExtsIcons.h"
#include "components/basic/UBrimBasicHelpers.h"

#include "components/basic/UBrimComAssets.h"
#include "components/basic/UBrimComExtsCommon.h"
#include "pcommon/language/UBrimStrArrays.h"

namespace {

using basichelpers::kIconNode;
using basichelpers::kURL;
const QString kRotationAngle = QStringLiteral("RotationAngle");
} // namespace

TBrimIcon::TBrimIcon(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                     int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder)
{
}

TBrimIcon::~TBrimIcon() = default;

void TBrimIcon::InitializeCom()
{
    // The child has to exist before the base initialisation runs, because SetColor, Resize and
    // DoSetIsShowInParent use FIcon without a null check.
    FIcon = new TBasicIcon(this);
    FIcon->SetParentControl(this);
    FIcon->SetHitTest(false);
    TBrimComponent::InitializeCom();
    SetColor(0xFF666666);
    TControl::SetSize(GetDefaultIconSize(), GetDefaultIconSize());
    SetMinSize(QSizeF(8, 8));
    SetIsProportionAlways(true);
}

void TBrimIcon::InitInteractiveCmdsSupported()
{
    TBrimComponent::InitInteractiveCmdsSupported();
    DeclareInteractiveCmds(this,
                           {QStringLiteral("Change Visibility"), QStringLiteral("Move"), QStringLiteral("Scale"),
                            QStringLiteral("Set Color")},
                           GetColor());
}

void TBrimIcon::SetColor(TAlphaColor AValue)
{
    // The alpha byte is forced to opaque: 0x00336699 is stored as 0xFF336699. The stored value,
    // not the argument, then goes to the child and to the declared command, so the three agree.
    TBrimComponent::SetColor(AValue | 0xFF000000u);
    FIcon->SetColor(GetColor());
    if (TInteractiveCommandList *cmds = DeclaredInteractiveCmds())
        cmds->UpdateDeclaredValue(QStringLiteral("Set Color"), static_cast<quint32>(GetColor()));
}

void TBrimIcon::SetIconRotationAngle(TRotationAngle AValue)
{
    if (FIcon->RotationAngle() == AValue)
        return;
    FIcon->SetRotationAngle(AValue);
    IconChanged();
    if (PageLayer())
        if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
            editor->NotifyPropertiesChange(this, {kRotationAngle}, false);
}

void TBrimIcon::SetIconData(TIconAssetData *AData)
{
    FIcon->SetIconData(AData);
    IconChanged();
}

void TBrimIcon::SetSvgData(TSvgAssetData *AData)
{
    FIcon->SetSvgData(AData);
    IconChanged();
}

void TBrimIcon::SetIconDataValue(const QString &AValue)
{
    // The parsed data is a local, so the pointer handed on is valid just for the duration of the
    // call. Text that parses to nothing is passed as null.
    TIconAssetData data;
    data.ParseValue(AValue);
    SetIconData(data.IsEmpty() ? nullptr : &data);
}

void TBrimIcon::SetSvgDataValue(const QString &AValue)
{
    TSvgAssetData data;
    data.ParseValue(AValue);
    SetSvgData(data.IsEmpty() ? nullptr : &data);
}

void TBrimIcon::IconChanged()
{
    // Rotation turns bitmap icons only. The panel lays its rows out again at
    // once: a glyph chosen for a shown icon would leave the band empty.
    DisplayPropInInspector(kRotationAngle, !FIcon->IsSvgMode(), true);
    Repaint();
}

void TBrimIcon::DoSetPropInitiaToInspector()
{
    TBrimComponent::DoSetPropInitiaToInspector();
    DisplayPropInInspector(kRotationAngle, !FIcon->IsSvgMode(), true);
    EnablePropInInspector(QStringLiteral("SizeLocked"), false);
}

void TBrimIcon::DoSetIsShowInParent(bool AValue)
{
    TBrimComponent::DoSetIsShowInParent(AValue);
    FIcon->SetVisible(IsShowInParent());
}

void TBrimIcon::Resize()
{
    TBrimComponent::Resize();
    FIcon->SetPosition(QPointF(0, 0));
    FIcon->SetSize(Width(), Height());
}

void TBrimIcon::DblClick()
{
    // Sampled before the base handler runs, so a selection made by this very double click does not
    // open the library.
    const bool wasSelected = IsSelected();
    TBrimComponent::DblClick();
    if (wasSelected && !IsPreview())
        ShowIconLibrary();
}

void TBrimIcon::DoDoubleClickAfterSelected(float, float)
{
    if (!IsPreview())
        ShowIconLibrary();
}

bool TBrimIcon::DoExecuteReturnKey()
{
    DoDoubleClickAfterSelected(0, 0);
    return true;
}

void TBrimIcon::ShowIconLibrary()
{
    if (PageLayer())
        PageLayer()->SwitchLibraryPanel(LtIcon);
}

void TBrimIcon::DrawModelSkin(TCanvas &Canvas)
{
    // The model's skin stands in for a missing icon; it is skipped as soon as there is a glyph or
    // bitmap data.
    if (FIcon->IsSvgMode() || !FIcon->IconData()->IsEmpty())
        return;
    TBrimComponent::DrawModelSkin(Canvas);
}

void TBrimIcon::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    WritePropString(QStringLiteral("rotationAngle"), TEnumHelper<TRotationAngle>::EnumToStr(IconRotationAngle()));
    // An icon node already present is reused, so saving twice into the same node does not add a
    // second one.
    pugi::xml_node icon = GetChildNode(AComNode, kIconNode);
    if (!icon)
        icon = AComNode.append_child("icon");
    TIconAssetData *iconData = FIcon->IconData();
    TSvgAssetData *svgData = FIcon->SvgData();
    WriteChildStr(icon, QStringLiteral("ID"), iconData->GetID());
    WriteChildStr(icon, QStringLiteral("iconFontName"), svgData->GetFontName());
    WriteChildInt(icon, QStringLiteral("iconCode"), svgData->GetFontCode());
    if (!iconData->GetID().isEmpty())
        WritePropString(kURL, iconData->GetURL());
    if (FIcon->IsSvgMode())
        WritePropString(kURL, svgData->GetURL());
    WritePropBool(QStringLiteral("flipHorizontal"), FIcon->FlipHorizontal());
    WritePropBool(QStringLiteral("flipVertical"), FIcon->FlipVertical());
}

void TBrimIcon::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    const pugi::xml_node icon = GetChildNode(AComNode, kIconNode);
    // Leaving here also skips the angle and the flips, which then keep their current values.
    if (!icon)
        return;
    const QString fontName = ReadChildStr(icon, QStringLiteral("iconFontName"));
    // Icons of the two retired fonts are dropped.
    if (fontName == QLatin1String("tviconfontC") || fontName == QLatin1String("tviconfontD"))
        return;
    // A stored path is used only where components may read files.
    const QString url = AllowedComAssetPath(ReadPropString(kURL));

    TSvgAssetData svg;
    svg.SetFontName(fontName);
    // Codes below -1 are raised to -1, the same value a missing code gets: -7 becomes -1, while 0
    // stays 0.
    svg.SetFontCode(std::max(-1, ReadChildInt(icon, QStringLiteral("iconCode"), -1)));
    if (!svg.IsEmpty())
        svg.SetURL(url);
    SetSvgData(svg.IsEmpty() ? nullptr : &svg);

    TIconAssetData bitmap;
    bitmap.SetID(ReadChildStr(icon, QStringLiteral("ID")));
    if (!bitmap.IsEmpty()) {
        // The stored URL is a fallback for bitmap icons: it is set if no finder is installed or
        // the finder does not know the ID.
        const TIconAssetFinder &finder = IconAssetFinder();
        if (!finder.FindPngAsset || !finder.FindPngAsset(bitmap.GetID()))
            bitmap.SetURL(url);
        SetIconData(&bitmap);
    }

    // Set on the child directly, not through SetIconRotationAngle, so reading a page does not
    // report a property change to the editor.
    FIcon->SetRotationAngle(TEnumHelper<TRotationAngle>::StrToEnum(ReadPropString(QStringLiteral("rotationAngle"))));
    FIcon->SetFlipHorizontal(ReadPropBool(QStringLiteral("flipHorizontal")));
    FIcon->SetFlipVertical(ReadPropBool(QStringLiteral("flipVertical")));
}
