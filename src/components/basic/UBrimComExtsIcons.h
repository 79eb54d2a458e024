#pragma once
// The icon component: one icon of the icon libraries on a page, either a
// glyph of an icon font (SVG) or a bitmap icon tinted with the component's
// colour. A light icon control covering the component prepares and draws it.
#include "components/basic/UBrimComGraphics.h"
#include "components/basic/UBasicIcon.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UWorkerTypes.h"

class TBrimIcon : public TBrimComponent, public IComIconAsset
{
    Q_OBJECT
    // The icon values travel as their undo texts ("ID#URL", "font#code#URL").
    Q_PROPERTY(QString IconData READ IconDataValue WRITE SetIconDataValue)
    Q_PROPERTY(QString SvgData READ SvgDataValue WRITE SetSvgDataValue)
    Q_PROPERTY(UBrimComGraphics::TRotationAngle RotationAngle READ IconRotationAngle WRITE SetIconRotationAngle)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)

public:
    TBrimIcon(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);
    ~TBrimIcon() override;

    void SetColor(TAlphaColor AValue) override;
    bool FlipHorizontal() const { return FIcon->FlipHorizontal(); }
    void SetFlipHorizontal(bool AValue) { FIcon->SetFlipHorizontal(AValue); }
    bool FlipVertical() const { return FIcon->FlipVertical(); }
    void SetFlipVertical(bool AValue) { FIcon->SetFlipVertical(AValue); }
    TRotationAngle IconRotationAngle() const { return FIcon->RotationAngle(); }
    void SetIconRotationAngle(TRotationAngle AValue);
    TIconAssetData *IconData() const { return FIcon->IconData(); }
    TSvgAssetData *SvgData() const { return FIcon->SvgData(); }
    QString IconDataValue() const { return FIcon->IconData()->ToValue().toString(); }
    void SetIconDataValue(const QString &AValue);
    QString SvgDataValue() const { return FIcon->SvgData()->ToValue().toString(); }
    void SetSvgDataValue(const QString &AValue);
    bool IsSvgMode() const { return FIcon->IsSvgMode(); }
    TBasicIcon *Icon() const { return FIcon; }

    // IComIconAsset
    void SetIconData(TIconAssetData *AData) override;
    void SetSvgData(TSvgAssetData *AData) override;
    // Asks the page editor for the icon library (a new icon for this one).
    void ShowIconLibrary();

    void DblClick() override;
    // A double click on the icon while it is selected, and Enter on it.
    void DoDoubleClickAfterSelected(float X, float Y) override;
    bool DoExecuteReturnKey() override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitInteractiveCmdsSupported() override;
    void DoSetPropInitiaToInspector() override;
    void DoSetIsShowInParent(bool AValue) override;
    void DrawModelSkin(TCanvas &Canvas) override;
    void Resize() override;

private:
    void IconChanged();

    TBasicIcon *FIcon = nullptr;
};
