/*
 * Declares a composite button that holds little state itself: style, text direction, icon size and
 * two show switches. Icon, text, background and badge values live in four child parts, and the
 * accessors pass them through, so they have effect only once BindChildComs has found the parts.
 * Changes that affect geometry lead through RequestLayout to the virtual LayoutChildComs.
 * TBrimIconButtonCommon publishes the accessors as Qt properties, and its three subclasses differ
 * in the style and switches they start with.
 */
#pragma once
// Icon buttons: an icon with an optional round or square background, an
// optional text label and an optional alarm badge (a small red pill with a
// number). The parts are ordinary child components kept in the button's group
// and found again by alias; the button lays them out and derives its own size
// from the icon size and the text.
#include "components/basic/UBrimComGraphics.h"
#include "components/basic/UBrimComExtsIcons.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimCompositeComs.h"

#include <QPointer>

namespace UBrimComExtsIconButton {
// Needed for the Q_ENUM_NS lines, which make the enumerator names available at run time. Style and
// direction are saved as text, so renaming an enumerator can break pages already saved.
Q_NAMESPACE
enum TBrimIconButtonStyle2 : int { ibsNone, ibsCircle, ibsRectangle };
Q_ENUM_NS(TBrimIconButtonStyle2)
enum TBrimIconLabelDirection : int { MiTextBottom, MiTextLeft, MiTextRight };
// MiTextBottom is the initial direction and also the layout's default branch.
Q_ENUM_NS(TBrimIconLabelDirection)
} // namespace UBrimComExtsIconButton
using namespace UBrimComExtsIconButton;

// Holds all the behaviour but declares no Q_PROPERTY; the properties are added in
// TBrimIconButtonCommon. The two interfaces let icon assets and text input reach the button, which
// hands them on to its icon and label.
class TBrimIconButtonBase : public TBrimCompositeComBase, public IComIconAsset, public IComTextInputer
{
    Q_OBJECT

public:
    // Limits for the icon size, applied both when it is set and when it is read from XML.
    static constexpr float MinIconSize = 8;
    static constexpr float MaxIconSize = 1000;

    TBrimIconButtonBase(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                        int AZOrder);
    ~TBrimIconButtonBase() override;

    TBrimIconButtonStyle2 Style() const { return FStyle; }
    void SetStyle(TBrimIconButtonStyle2 AValue);
    TBrimIconLabelDirection TextDirection() const { return FTextDirection; }
    void SetTextDirection(TBrimIconLabelDirection AValue);
    // The button keeps ownership of the range. Changing it through this pointer skips the
    // clamping, the icon resize and the layout that SetIconSize does.
    TRange *IconSize() const { return FIconSize.get(); }
    void SetIconSize(TRange *AValue);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool AValue);
    bool ShowAlarm() const { return FShowAlarm; }
    void SetShowAlarm(bool AValue);

    // Values kept by the parts.
    TAlphaColor GetColor() const override;
    // The button's colour is the icon's colour; background, text and badge have their own setters.
    void SetColor(TAlphaColor AValue) override;
    QString IconDataValue() const;
    void SetIconDataValue(const QString &AValue);
    QString SvgDataValue() const;
    void SetSvgDataValue(const QString &AValue);
    TRotationAngle IconRotationAngle() const;
    void SetIconRotationAngle(TRotationAngle AValue);
    bool FlipHorizontal() const;
    void SetFlipHorizontal(bool AValue);
    bool FlipVertical() const;
    void SetFlipVertical(bool AValue);
    TAlphaColor BackgroundColor() const;
    void SetBackgroundColor(TAlphaColor AValue);
    void SetBorderVisible(bool AValue) override;
    void SetBorderColor(TAlphaColor AValue) override;
    // Serves as the getter of the published BorderColor property, so that the value shown is the
    // shape's.
    TAlphaColor ShapeBorderColor() const;
    // This range and the one from Radius belong to the shape and are null until it is bound.
    TRange *Thickness() const;
    void SetThickness(TRange *AValue);
    TRange *Radius() const;
    void SetRadius(TRange *AValue);
    bool RadiusIsPercent() const;
    void SetRadiusIsPercent(bool AValue);
    QString Text() const;
    void SetText(const QString &AValue);
    QString TextFontFamily() const;
    void SetTextFontFamily(const QString &AValue);
    TAlphaColor TextColor() const;
    void SetTextColor(TAlphaColor AValue);
    int TextSize() const;
    void SetTextSize(int AValue);
    TFontStylesEnum *StylesEnum() const;
    void SetStylesEnum(TFontStylesEnum *AValue);
    TAlphaColor AlarmColor() const;
    void SetAlarmColor(TAlphaColor AValue);
    QString AlarmText() const;
    void SetAlarmText(const QString &AValue);
    void SetAlpha(TRange *AValue) override;

    // The parts may be null; check IsBound before using them together.
    TBrimIcon *IconCom() const { return FIcon; }
    TBrimTextComponent *ShapeCom() const { return FShape; }
    TBrimTextComponent *AlarmCom() const { return FAlarm; }
    TBrimTextComponent *LabelCom() const { return FLabel; }
    // True only while all four parts exist. The pointers clear themselves when a part is deleted,
    // so this can turn false again later.
    bool IsBound() const { return FIcon && FShape && FAlarm && FLabel; }
    // True between a request made outside a scene and the next paint.
    bool IsResetLayoutPending() const { return FIsResetLayout; }

    // Lays the parts out (only with all four) and sizes the button.
    virtual void LayoutChildComs();
    // Finds the parts by alias.
    virtual void BindChildComs();
    // Runs the layout now when the button can paint, else before its next paint.
    void RequestLayout();

    // IComIconAsset
    void SetIconData(TIconAssetData *AData) override;
    // Both asset setters go straight to the icon part and do nothing while it is missing.
    void SetSvgData(TSvgAssetData *AData) override;
    // IComTextInputer: the label's text, on one line.
    bool IsMultiLineInput() override { return false; }
    QPointF GetInputPos() override { return QPointF(0, 0); }
    QString GetInputText() override { return Text(); }
    void SetInputText(const QString &AText) override { SetText(AText); }
    QString GetInputPropName() override { return QStringLiteral("Text"); }
    bool CanInputText() override { return false; }
    // Covers the label's rectangle, and only while the label is shown.
    bool IsPointInInputArea(float AX, float AY) override;

    void doCreateNewComChildren() override;
    void doAfterNewComCreated() override;
    void DblClick() override;
    // On the selected button: a double click on its icon, and Enter, ask
    // for the icon library.
    void DoDoubleClickAfterSelected(float X, float Y) override;
    bool DoExecuteReturnKey() override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitInteractiveCmdsSupported() override;
    void DoSetPropInitiaToInspector() override;
    // Runs a postponed layout before anything is drawn.
    void DoBeforePaint(TCanvas &Canvas) override;
    void Resize() override;
    // Override to register other parts. The aliases must still match those BindChildComs looks
    // for.
    virtual void InitChildComMap();
    virtual void InitNewChildComs();

    // Protected so that the variants can assign them in InitializeCom without the layout and
    // inspector refresh of the setters.
    bool FShowText = true;
    bool FShowAlarm = false;
    TBrimIconButtonStyle2 FStyle = ibsNone;

private:
    void RefreshPropRows();
    void NotifyEditor(const QStringList &ANames);

    // Set by RequestLayout outside a scene and cleared in DoBeforePaint.
    bool FIsResetLayout = false;
    // Keeps the first layout from being reported to the editor as a size change.
    bool FIsFirstDisplay = true;
    // True while LayoutChildComs runs, so that the resize it causes does not start another one.
    bool FIsLayingOut = false;
    TBrimIconLabelDirection FTextDirection = MiTextBottom;
    // The button's own record of the size. The layout measures the icon part instead, so
    // SetIconSize updates both.
    std::unique_ptr<TRange> FIconSize;
    // Guarded pointers, not owners: the parts live in the button's group, and each pointer becomes
    // null when its part is deleted.
    QPointer<TBrimIcon> FIcon;
    QPointer<TBrimTextComponent> FShape;
    QPointer<TBrimTextComponent> FAlarm;
    QPointer<TBrimTextComponent> FLabel;
};

// Publishes the values for the inspector and for access by name. Several properties map to
// accessors with other names, such as BorderColor to ShapeBorderColor and RotationAngle to
// IconRotationAngle.
class TBrimIconButtonCommon : public TBrimIconButtonBase
{
    Q_OBJECT
    Q_PROPERTY(UBrimComExtsIconButton::TBrimIconButtonStyle2 Style READ Style WRITE SetStyle)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TRange *IconSize READ IconSize WRITE SetIconSize)
    Q_PROPERTY(QString IconData READ IconDataValue WRITE SetIconDataValue)
    Q_PROPERTY(QString SvgData READ SvgDataValue WRITE SetSvgDataValue)
    Q_PROPERTY(quint32 BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ ShapeBorderColor WRITE SetBorderColor)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
    Q_PROPERTY(UBrimComGraphics::TRotationAngle RotationAngle READ IconRotationAngle WRITE SetIconRotationAngle)
    Q_PROPERTY(bool ShowText READ ShowText WRITE SetShowText)
    Q_PROPERTY(UBrimComExtsIconButton::TBrimIconLabelDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString TextFontFamily READ TextFontFamily WRITE SetTextFontFamily)
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(int TextSize READ TextSize WRITE SetTextSize)
    Q_PROPERTY(TFontStylesEnum *StylesEnum READ StylesEnum WRITE SetStylesEnum)
    Q_PROPERTY(bool ShowAlarm READ ShowAlarm WRITE SetShowAlarm)
    Q_PROPERTY(quint32 AlarmColor READ AlarmColor WRITE SetAlarmColor)
    Q_PROPERTY(QString AlarmText READ AlarmText WRITE SetAlarmText)

public:
    using TBrimIconButtonBase::TBrimIconButtonBase;

protected:
    void InitializeCom() override;
};

// Starts as a plain icon with its label showing. Style and switches remain changeable later, as in
// the other variants.
class TBrimIconLabel2 : public TBrimIconButtonCommon
{
    Q_OBJECT
public:
    using TBrimIconButtonCommon::TBrimIconButtonCommon;

protected:
    void InitializeCom() override;
};

// Starts with a round background and no label, so its size is the background side alone, 38 for an
// icon of 24.
class TBrimIconButton2 : public TBrimIconButtonCommon
{
    Q_OBJECT
public:
    using TBrimIconButtonCommon::TBrimIconButtonCommon;

protected:
    void InitializeCom() override;
};

// Starts with the badge showing and no label or background, so its size is that of the icon.
class TBrimAlarmIcon2 : public TBrimIconButtonCommon
{
    Q_OBJECT
public:
    using TBrimIconButtonCommon::TBrimIconButtonCommon;

protected:
    void InitializeCom() override;
};
