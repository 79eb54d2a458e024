#include "components/basic/UBrimComExtsIcons.h"

#include "components/basic/UBrimComAssets.h"
#include "components/basic/UBrimComExtsCommon.h"
#include "pcommon/language/UBrimStrArrays.h"

namespace {
const QString kRotationAngle = QStringLiteral("RotationAngle");
const QString kIconNode = QStringLiteral("icon");
const QString kURL = QStringLiteral("URL");
} // namespace

TBrimIcon::TBrimIcon(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                     int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder), FContent(this)
{
    FContent.OnInvalidate = [this] { IconInvalidated(); };
}

TBrimIcon::~TBrimIcon()
{
    FContent.OnInvalidate = nullptr;
}

void TBrimIcon::InitializeCom()
{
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
    TBrimComponent::SetColor(AValue | 0xFF000000u);
    FContent.SetColor(GetColor());
    InputState().InteractiveCmdsSupported.SetCmdParamValue(QStringLiteral("Set Color"), QString(),
                                                           static_cast<quint32>(GetColor()));
}

void TBrimIcon::SetIconRotationAngle(TRotationAngle AValue)
{
    if (FContent.SetRotationAngle(AValue))
        if (PageLayer())
            if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
                editor->NotifyPropertiesChange(this, {kRotationAngle}, false);
}

void TBrimIcon::SetIconDataValue(const QString &AValue)
{
    TIconAssetData data;
    data.ParseValue(AValue);
    FContent.SetIconData(data.IsEmpty() ? nullptr : &data);
}

void TBrimIcon::SetSvgDataValue(const QString &AValue)
{
    TSvgAssetData data;
    data.ParseValue(AValue);
    FContent.SetSvgData(data.IsEmpty() ? nullptr : &data);
}

void TBrimIcon::IconInvalidated()
{
    // Rotation turns bitmap icons only.
    DisplayPropInInspector(kRotationAngle, !FContent.IsSvgMode(), false);
}

void TBrimIcon::DoSetPropInitiaToInspector()
{
    TBrimComponent::DoSetPropInitiaToInspector();
    DisplayPropInInspector(kRotationAngle, !FContent.IsSvgMode(), false);
    EnablePropInInspector(QStringLiteral("SizeLocked"), false);
}

void TBrimIcon::DoSetIsShowInParent(bool AValue)
{
    TBrimComponent::DoSetIsShowInParent(AValue);
    FContent.SetSvgImageVisible(IsShowInParent() && FContent.IsSvgMode());
}

void TBrimIcon::Resize()
{
    TBrimComponent::Resize();
    FContent.Resize();
}

void TBrimIcon::DblClick()
{
    const bool wasSelected = IsSelected();
    TBrimComponent::DblClick();
    if (wasSelected && !IsPreview() && PageLayer())
        PageLayer()->SwitchLibraryPanel(LtIcon);
}

void TBrimIcon::DoBeforePaint(TCanvas &Canvas)
{
    TBrimComponent::DoBeforePaint(Canvas);
    FContent.Prepare();
}

void TBrimIcon::DrawCom(TCanvas &Canvas)
{
    TBrimComponent::DrawCom(Canvas);
    FContent.Draw(Canvas, LocalRect(), AbsoluteOpacity());
}

void TBrimIcon::DrawModelSkin(TCanvas &Canvas)
{
    if (FContent.IsSvgMode() || !FContent.IconData()->IsEmpty())
        return;
    TBrimComponent::DrawModelSkin(Canvas);
}

void TBrimIcon::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    WritePropString(QStringLiteral("rotationAngle"), TEnumHelper<TRotationAngle>::EnumToStr(IconRotationAngle()));
    pugi::xml_node icon = GetChildNode(AComNode, kIconNode);
    if (!icon)
        icon = AComNode.append_child("icon");
    TIconAssetData *iconData = FContent.IconData();
    TSvgAssetData *svgData = FContent.SvgData();
    WriteChildStr(icon, QStringLiteral("ID"), iconData->GetID());
    WriteChildStr(icon, QStringLiteral("iconFontName"), svgData->GetFontName());
    WriteChildInt(icon, QStringLiteral("iconCode"), svgData->GetFontCode());
    if (!iconData->GetID().isEmpty())
        WritePropString(kURL, iconData->GetURL());
    if (FContent.IsSvgMode())
        WritePropString(kURL, svgData->GetURL());
    WritePropBool(QStringLiteral("flipHorizontal"), FContent.FlipHorizontal());
    WritePropBool(QStringLiteral("flipVertical"), FContent.FlipVertical());
}

void TBrimIcon::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    const pugi::xml_node icon = GetChildNode(AComNode, kIconNode);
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
    svg.SetFontCode(std::max(-1, ReadChildInt(icon, QStringLiteral("iconCode"), -1)));
    if (!svg.IsEmpty())
        svg.SetURL(url);
    FContent.SetSvgData(svg.IsEmpty() ? nullptr : &svg);

    TIconAssetData bitmap;
    bitmap.SetID(ReadChildStr(icon, QStringLiteral("ID")));
    if (!bitmap.IsEmpty()) {
        if (!FindPngIconAsset(bitmap.GetID()))
            bitmap.SetURL(url);
        FContent.SetIconData(&bitmap);
    }
    if (FContent.IsSvgMode())
        FContent.EnsureSvgImage();

    FContent.SetRotationAngle(TEnumHelper<TRotationAngle>::StrToEnum(ReadPropString(QStringLiteral("rotationAngle"))));
    FContent.SetFlipHorizontal(ReadPropBool(QStringLiteral("flipHorizontal")));
    FContent.SetFlipVertical(ReadPropBool(QStringLiteral("flipVertical")));
}
