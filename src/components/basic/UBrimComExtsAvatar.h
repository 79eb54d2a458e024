/*
 * Holds the settings of an avatar (figure, outline shape, colour style and colours) next to the
 * two child controls that show it, a shape and an icon. The picker class carries one figure for
 * the property panel, while the component keeps its own figure in FAvatarType, so a change of one
 * has to be carried over to the other. Loading, saving, resizing and the inspector hook in through
 * overrides of the component base.
 */
#pragma once
// The avatar component: a person-like figure (an SVG icon of the icon
// libraries) on a square or round background with an optional frame, drawn
// by a light shape and a light icon control of its own.
#include "components/basic/UBasicIcon.h"
#include "components/basic/UBasicShape.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComText.h"

#include <QPointer>

// The property panel's picker of the figure.
class TAvatarTypeEnum : public TBrimIconEnum
{
    Q_OBJECT
    Q_PROPERTY(UBrimTypes::TBrimAvatarStyle AvatarStyle READ AvatarStyle WRITE SetAvatarStyle)

public:
    explicit TAvatarTypeEnum(QObject *AOwner = nullptr);
    TBrimAvatarStyle AvatarStyle() const { return FAvatarStyle; }
    // Stores the figure and nothing more: no repaint or signal starts here, so the component has
    // to be told separately.
    void SetAvatarStyle(TBrimAvatarStyle AValue) { FAvatarStyle = AValue; }

private:
    // Starts with the same figure as the component's FAvatarType; keep both defaults equal.
    TBrimAvatarStyle FAvatarStyle = Contact;
};

// Colours are published as quint32 while the methods use TAlphaColor, so the two types must stay
// convertible in both directions.
class TBrimAvatarEx : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TAvatarTypeEnum *AvatarTypeEnum READ AvatarTypeEnum WRITE SetAvatarTypeEnum)
    Q_PROPERTY(UBrimTypes::TBrimAvatarShapeStyle AvatarShapeStyle READ AvatarShapeStyle WRITE SetAvatarShapeStyle)
    Q_PROPERTY(UBrimTypes::TBrimAvatarColorStyle IconColorStyle READ IconColorStyle WRITE SetIconColorStyle)
    Q_PROPERTY(quint32 AvatarBorderColor READ AvatarBorderColor WRITE SetAvatarBorderColor)
    Q_PROPERTY(quint32 AvatarColor READ AvatarColor WRITE SetAvatarColor)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)

public:
    TBrimAvatarEx(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                  int AZOrder);
    ~TBrimAvatarEx() override;

    // The SVG asset of each figure.
    static QString FigureAssetName(TBrimAvatarStyle AStyle);

    TAvatarTypeEnum *AvatarTypeEnum();
    void SetAvatarTypeEnum(TAvatarTypeEnum *AValue);
    // Has no property of its own; the figure is published through AvatarTypeEnum.
    TBrimAvatarStyle AvatarType() const { return FAvatarType; }
    void SetAvatarType(TBrimAvatarStyle AValue);
    TBrimAvatarShapeStyle AvatarShapeStyle() const { return FAvatarShapeStyle; }
    void SetAvatarShapeStyle(TBrimAvatarShapeStyle AValue);
    TBrimAvatarColorStyle IconColorStyle() const { return FColorStyle; }
    void SetIconColorStyle(TBrimAvatarColorStyle AValue);
    // Returns FAvatarBackgroundColor, a colour kept apart from the BorderColor property.
    TAlphaColor AvatarBorderColor() const { return FAvatarBackgroundColor; }
    void SetAvatarBorderColor(TAlphaColor AValue);
    TAlphaColor AvatarColor() const { return FAvatarColor; }
    void SetAvatarColor(TAlphaColor AValue);
    // No field of this class holds the thickness, unlike the other avatar settings.
    TRange *Thickness() const;
    void SetThickness(TRange *AValue);
    void SetColor(TAlphaColor AValue) override;
    void SetBorderColor(TAlphaColor AValue) override;
    void SetBorderVisible(bool AValue) override;

    // Can be null, because the QPointer behind it clears itself when the shape is destroyed; test
    // the result before use. The same holds for Icon().
    TBasicShape *Shape() const { return FShape; }
    TBasicIcon *Icon() const { return FIcon; }
    void LayoutChildren();

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void DoAfterConstruction() override;
    void InitInteractiveCmdsSupported() override;
    void DoSetPropInitiaToInspector() override;
    void DoSetIsShowInParent(bool AValue) override;
    void Resize() override;

private:
    void ApplyColorStyle();
    void RefreshPropRows();

    // A QPointer does not own its object, so dropping this member leaves the shape alive.
    QPointer<TBasicShape> FShape;
    QPointer<TBasicIcon> FIcon;
    bool FLoadingProperty = false;
    TBrimAvatarColorStyle FColorStyle = asNormal;
    TAlphaColor FAvatarColor = 0xFFFFFFFF;
    TBrimAvatarStyle FAvatarType = Contact;
    // Owned here; callers of AvatarTypeEnum() get a raw pointer they must not delete.
    std::unique_ptr<TAvatarTypeEnum> FAvatarTypeEnum;
    TBrimAvatarShapeStyle FAvatarShapeStyle = asRect;
    TAlphaColor FAvatarBackgroundColor = 0xFF999999;
};
