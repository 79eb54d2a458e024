#pragma once
// The icon component: one icon of the icon libraries on a page, either a
// glyph of an icon font (SVG, drawn by a child SVG control) or a bitmap icon
// tinted with the component's colour.
#include "components/basic/UBasicIcon.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UWorkerTypes.h"

class TBrimIcon : public TBrimComponent, public IComIconAsset
{
    Q_OBJECT
    // The icon values travel as their undo texts ("ID#URL", "font#code#URL").
    Q_PROPERTY(QString IconData READ IconDataValue WRITE SetIconDataValue)
    Q_PROPERTY(QString SvgData READ SvgDataValue WRITE SetSvgDataValue)
    Q_PROPERTY(UBrimTypes::TRotationAngle RotationAngle READ IconRotationAngle WRITE SetIconRotationAngle)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)

public:
    TBrimIcon(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);
    ~TBrimIcon() override;

    void SetColor(TAlphaColor AValue) override;
    bool FlipHorizontal() const { return FContent.FlipHorizontal(); }
    void SetFlipHorizontal(bool AValue) { FContent.SetFlipHorizontal(AValue); }
    bool FlipVertical() const { return FContent.FlipVertical(); }
    void SetFlipVertical(bool AValue) { FContent.SetFlipVertical(AValue); }
    TRotationAngle IconRotationAngle() const { return FContent.RotationAngle(); }
    void SetIconRotationAngle(TRotationAngle AValue);
    TIconAssetData *IconData() const { return FContent.IconData(); }
    TSvgAssetData *SvgData() const { return FContent.SvgData(); }
    QString IconDataValue() const { return FContent.IconData()->ToValue().toString(); }
    void SetIconDataValue(const QString &AValue);
    QString SvgDataValue() const { return FContent.SvgData()->ToValue().toString(); }
    void SetSvgDataValue(const QString &AValue);
    bool IsSvgMode() const { return FContent.IsSvgMode(); }
    TIconContent &Content() { return FContent; }

    // IComIconAsset
    void SetIconData(TIconAssetData *AData) override { FContent.SetIconData(AData); }
    void SetSvgData(TSvgAssetData *AData) override { FContent.SetSvgData(AData); }

    void DblClick() override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitInteractiveCmdsSupported() override;
    void DoSetPropInitiaToInspector() override;
    void DoSetIsShowInParent(bool AValue) override;
    void DoBeforePaint(TCanvas &Canvas) override;
    void DrawCom(TCanvas &Canvas) override;
    void DrawModelSkin(TCanvas &Canvas) override;
    void Resize() override;

private:
    void IconInvalidated();

    TIconContent FContent;
};
