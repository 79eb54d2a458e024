#pragma once
// Static decoration components: locked, not hit-tested, never part of a link.
#include "components/core/UBrimComBase.h"

class TBrimStaticComBase : public TBrimComponent
{
    Q_OBJECT
public:
    using TBrimComponent::TBrimComponent;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
};

// A rectangle outline with thickness and dash style.
class TBrimBorder : public TBrimStaticComBase
{
    Q_OBJECT
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(float Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(UBrimTypes::TBrimStrokeDash DashMode READ DashMode WRITE SetDashMode)

public:
    using TBrimStaticComBase::TBrimStaticComBase;

    float Thickness() const { return FThickness; }
    void SetThickness(float AValue);
    TBrimStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TBrimStrokeDash AValue);
    bool VirtualBorderVisible() const { return FVirtualBorderVisible; }
    void SetVirtualBorderVisible(bool AValue);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    QString GetDisplayName() const override;
    void DrawCom(TCanvas &Canvas) override;
    void DoSetIsPreview(bool AValue) override;

private:
    float FThickness = 1;
    TBrimStrokeDash FDashMode = SdSolid;
    bool FVirtualBorderVisible = false;
};

// The dash of an identifier name ("SdDash"); any other text gives SdSolid.
TBrimStrokeDash StrToStrokeDash(const QString &AName);
