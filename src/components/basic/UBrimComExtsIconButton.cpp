/*
 * Builds a button from four child components (background shape, icon, label, badge) and works out
 * their positions and the button's own size. The child map names the parts, BindChildComs looks
 * them up by alias, and from then on the setters forward values to them. Changes that affect
 * geometry go through RequestLayout, which lays out at once in a scene or leaves a flag that
 * DoBeforePaint picks up. LayoutChildComs needs all four parts and guards itself against the
 * resizes it causes. Until the parts are bound, getters return fallbacks and forwarded values are
 * dropped.
 */
#include "components/basic/UBrimComExtsIconButton.h"

#include "components/basic/UBrimComExtsCommon.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "talvik/TalvikSystemUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// These aliases link InitChildComMap, which registers the parts, to the GetChildCom lookups in
// InitNewChildComs and BindChildComs. Both sides must use the same constants, or a part stays
// unbound and the layout never runs.
const QString kShape = QStringLiteral("shape");
const QString kIcon = QStringLiteral("icon");
const QString kLabel = QStringLiteral("label");
const QString kAlarm = QStringLiteral("alarm");
// The cosine of 45 degrees. A square that fits in a circle of diameter a has the side a * kCos45,
// which LayoutChildComs uses to fit the badge text between its round ends.
constexpr double kCos45 = 0.70710678118654752440;

// Keeps computed positions and sizes on whole numbers; the background size for a 24 wide icon,
// 37.7, becomes 38.
float Round(double AValue)
{
    return static_cast<float>(RoundHalfEven(AValue));
}

// The published values of the background and badge shapes are reached by
// name, so the button needs no more of the shape class than its properties.
QVariant PropOf(const QObject *ACom, const char *AName)
{
    // Without a component the result is an invalid QVariant, which RangeOf turns into null and
    // RadiusIsPercent into false.
    return ACom ? ACom->property(AName) : QVariant();
}

void SetPropOf(QObject *ACom, const char *AName, const QVariant &AValue)
{
    // QObject::setProperty does not fail loudly on an unknown name, it adds a dynamic property
    // instead. A misspelt name therefore compiles and leaves the part unchanged.
    if (ACom)
        ACom->setProperty(AName, AValue);
}

// Null when the component is missing, the property does not exist or it holds something other than
// a TRange, so callers must check the result.
TRange *RangeOf(const QObject *ACom, const char *AName)
{
    return qobject_cast<TRange *>(PropOf(ACom, AName).value<QObject *>());
}

// The shape's kind, set through its kind picker as the property panel does.
void SetShapeKind(QObject *AShape, const char *AKindName)
{
    const QVariant picker = PropOf(AShape, "ShapeTypeEnum");
    if (QObject *obj = picker.value<QObject *>()) {
        obj->setProperty("ShapeType", QString::fromLatin1(AKindName));
        // Writing the picker back runs the shape's own property setter, so the shape is told of
        // the kind just changed inside the picker object.
        AShape->setProperty("ShapeTypeEnum", picker);
    }
}

} // namespace

// FIconSize has to exist before InitializeCom runs, because that method dereferences it without a
// check.
TBrimIconButtonBase::TBrimIconButtonBase(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                         IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimCompositeComBase(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FIconSize(std::make_unique<TRange>(24, MinIconSize, MaxIconSize, 2))
{
}

TBrimIconButtonBase::~TBrimIconButtonBase() = default;

// Sets the starting state shared by all variants. Subclasses call it first and then assign their
// own style and switches, so their values win.
void TBrimIconButtonBase::InitializeCom()
{
    TBrimCompositeComBase::InitializeCom();
    FIsFirstDisplay = true;
    FIconSize->CopyFromNewDatas(GetDefaultIconSize(), MinIconSize, MaxIconSize, 2);
    InitChildComMap();
    FStyle = ibsNone;
    FShowText = true;
    FShowAlarm = false;
    // Only a starting size: the first layout replaces it with one computed from the parts.
    TControl::SetSize(24, 24);
    SetMinSize(QSizeF(8, 8));
}

void TBrimIconButtonBase::InitChildComMap()
{
    // A flat list of pairs, component type and then alias. The background and the badge are both
    // of type Shape, so only the alias tells them apart.
    SetChildComMap({QStringLiteral("Shape"), kShape, QStringLiteral("Icon"), kIcon, QStringLiteral("Label"), kLabel,
                    QStringLiteral("Shape"), kAlarm});
}

void TBrimIconButtonBase::InitInteractiveCmdsSupported()
{
    TBrimCompositeComBase::InitInteractiveCmdsSupported();
    DeclareInteractiveCmds(this,
                           {QStringLiteral("Change Visibility"), QStringLiteral("Move"), QStringLiteral("Scale"),
                            QStringLiteral("Set Color")},
                           GetColor());
    // This can run before the parts are bound. GetColor has a fallback for that case, but FLabel
    // is dereferenced here, so the text colour command waits for binding.
    if (IsBound())
        InteractiveCmdsSupported().InitSetTextColorCmd(static_cast<quint32>(FLabel->TextColor()));
}

void TBrimIconButtonBase::doCreateNewComChildren()
{
    TBrimCompositeComBase::doCreateNewComChildren();
    InitNewChildComs();
}

// Gives freshly created parts their first look. It is called from doCreateNewComChildren, before
// FAlarm and FLabel are bound, which is why it looks the parts up by alias itself.
void TBrimIconButtonBase::InitNewChildComs()
{
    if (auto *alarm = dynamic_cast<TBrimTextComponent *>(GetChildCom(kAlarm))) {
        alarm->SetColor(0xFFFF0000);
        alarm->SetTextColor(0xFFFFFFFF);
        alarm->SetText(QStringLiteral("2"));
    }
    if (auto *label = dynamic_cast<TBrimTextComponent *>(GetChildCom(kLabel))) {
        label->SetTextSize(12);
        label->SetTextHAlign(HaCenter);
    }
}

void TBrimIconButtonBase::doAfterNewComCreated()
{
    TBrimCompositeComBase::doAfterNewComCreated();
    BindChildComs();
}

// Looks up every part anew, so it can run again after the children change. A part that is absent
// or of another class leaves its pointer null; the badge is still styled if it was found, but no
// layout is requested unless all four are there.
void TBrimIconButtonBase::BindChildComs()
{
    FShape = dynamic_cast<TBrimTextComponent *>(GetChildCom(kShape));
    FIcon = dynamic_cast<TBrimIcon *>(GetChildCom(kIcon));
    FLabel = dynamic_cast<TBrimTextComponent *>(GetChildCom(kLabel));
    FAlarm = dynamic_cast<TBrimTextComponent *>(GetChildCom(kAlarm));
    if (FAlarm) {
        // Drawn as a pill.
        FAlarm->SetBorderVisible(false);
        // Set before the radius so that the 100 below is taken as a percentage, which rounds the
        // ends fully at whatever size the layout gives the badge.
        SetPropOf(FAlarm, "RadiusIsPercent", true);
        if (TRange *radius = RangeOf(FAlarm, "Radius")) {
            // Starts as a copy of the badge's own range, so only the value differs. The copy is
            // local and its address is valid only during the SetPropOf call.
            TRange full;
            full.CopyFrom(radius);
            full.SetValue(100);
            SetPropOf(FAlarm, "Radius", QVariant::fromValue(&full));
        }
    }
    if (!IsBound())
        return;
    RequestLayout();
    SetEditMode(emReadonly);
}

void TBrimIconButtonBase::RequestLayout()
{
    // A control in a scene can paint now.
    if (scene()) {
        // Repaint follows the layout so that the new positions are the ones drawn.
        LayoutChildComs();
        Repaint();
    } else {
        // Several changes made before the button enters a scene collapse into this one flag, and
        // so into a single layout at the next paint.
        FIsResetLayout = true;
    }
}

void TBrimIconButtonBase::DoBeforePaint(TCanvas &Canvas)
{
    TBrimCompositeComBase::DoBeforePaint(Canvas);
    if (FIsResetLayout) {
        // Cleared before the layout, so a request raised while it runs is kept for the next paint
        // instead of being wiped.
        FIsResetLayout = false;
        LayoutChildComs();
    }
}

void TBrimIconButtonBase::Resize()
{
    TBrimCompositeComBase::Resize();
    // LayoutChildComs sets the size of the button itself. Without the FIsLayingOut test that
    // resize would ask for another layout from inside the running one.
    if (!FIsLayingOut && HasAllChildComs())
        RequestLayout();
}

// Works from the current sizes of icon and label: first the background side s, then the button
// size w by h and the positions, last the badge, which depends on both s and w. Callers normally
// use RequestLayout, which picks the right moment.
void TBrimIconButtonBase::LayoutChildComs()
{
    if (!IsBound() || FIsLayingOut)
        return;
    // Reset only on the last line, so an early return added in between would block every later
    // layout.
    FIsLayingOut = true;
    const QSizeF before = Size();

    const float wi = FIcon->Width();
    const float hi = FIcon->Height();
    const float wl = FLabel->Width();
    const float hl = FLabel->Height();
    // With a background, the icon's diagonal takes up 90 percent of the side, so a square icon's
    // corners stay inside a circle. An icon 24 wide has a diagonal of 33.9, and 33.9 / 0.9 gives
    // 38 after rounding. Without a background the side is the icon width.
    const float s = FStyle == ibsNone ? wi : Round(wi * std::sqrt(2.0) / 0.9);
    FShape->SetSize(s, s);
    float w = s;
    float h = s;
    if (!FShowText) {
        FShape->SetPosition(QPointF(0, 0));
    } else {
        switch (FTextDirection) {
        // With s = 38 and a label of 30 by 16, the button becomes 72 by 38, and the label sits at
        // x = 42, y = 11, leaving a gap of 4.
        case MiTextRight:
            w = wl + s + 4;
            h = std::max(s, hl + 4);
            FShape->SetPosition(QPointF(0, Round((h - s) / 2)));
            FLabel->SetPosition(QPointF(FShape->X() + s + 4, Round((h - hl) / 2)));
            FLabel->SetTextHAlign(HaLeft);
            break;
        // The mirror image: for the same sizes the label starts at x = 0 and the shape at x = 34,
        // so the shape ends at the right edge, 72.
        case MiTextLeft:
            w = wl + s + 4;
            h = std::max(s, hl + 4);
            FLabel->SetPosition(QPointF(0, Round((h - hl) / 2)));
            FLabel->SetTextHAlign(HaRight);
            FShape->SetPosition(QPointF(wl + 4, Round((h - s) / 2)));
            break;
        case MiTextBottom:
        // Also catches any value outside the enum. With s = 38 and a label of 30 by 16, the button
        // is 42 by 58, the shape sits at x = 2 and the label at x = 6, y = 42.
        default:
            w = std::max(s, wl) + 4;
            h = hl + s + 4;
            FShape->SetPosition(QPointF(Round((w - s) / 2), 0));
            FLabel->SetPosition(QPointF(Round((w - wl) / 2), h - hl));
            FLabel->SetTextHAlign(HaCenter);
            break;
        }
    }
    // The button takes its size from its parts, so a size set from outside lasts only until the
    // next layout.
    TControl::SetSize(w, h);
    FLabel->SetVisible(FShowText);
    // Centres the icon on the shape, so it must come after the shape is placed. For s = 38 and an
    // icon of 24 the offset is 7. This also holds without a background, where the shape is hidden
    // but still positioned.
    FIcon->SetPosition(QPointF(FShape->X() + Round((s - wi) / 2), FShape->Y() + Round((s - hi) / 2)));

    FAlarm->SetVisible(FShowAlarm);
    const bool hasText = !FAlarm->Text().isEmpty();
    // The badge height is a third of the side with text and a sixth without, but at least 12 or 6.
    // For s = 38 that gives 13 or 6; for s = 24 the minimums 12 and 6 apply.
    const float a = hasText ? std::max(Round(s / 3.0), 12.0f) : std::max(Round(s / 6.0), 6.0f);
    // The side of the square that fits in a circle of diameter a, less 1 for clearance. For a = 13
    // this is about 8.2, so the text size becomes 8.
    const double inner = a * kCos45 - 1;
    FAlarm->SetTextSize(static_cast<int>(RoundHalfEven(inner)));
    float aw = a;
    if (hasText) {
        FAlarm->SetTextSize(static_cast<int>(RoundHalfEven(inner)));
        // Measured after the text size is set, since the width depends on it.
        const double t = FAlarm->MeasureText(FAlarm->Text()).width();
        // Adds the same margin on both sides of the text and never gets narrower than a circle.
        // For a = 13 the margins total about 9.6, so a text 5 wide gives 14.6, while one 2 wide
        // stays at 13.
        aw = static_cast<float>(std::max<double>(a, t + 2 * (a - inner)));
    }
    FAlarm->SetSize(aw, a);
    // The top right corner of the whole button, label included, not of the background shape.
    FAlarm->SetPosition(QPointF(w - aw, 0));

    // Hidden rather than removed, because the icon's position is still taken from the shape.
    FShape->SetVisible(FStyle != ibsNone);
    if (FStyle == ibsCircle)
        SetShapeKind(FShape, "SbEllipse");
    else if (FStyle == ibsRectangle)
        SetShapeKind(FShape, "SbRectangle");

    // The first layout only settles the initial size and is not reported. Later ones tell the
    // editor about Width and Height when the size really changed.
    if (FIsFirstDisplay)
        FIsFirstDisplay = false;
    else if (Size() != before)
        NotifyEditor({QStringLiteral("Width"), QStringLiteral("Height")});
    FIsLayingOut = false;
}

void TBrimIconButtonBase::NotifyEditor(const QStringList &ANames)
{
    // Both the page layer and its editor may be absent, and then nobody is notified.
    if (PageLayer())
        if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
            editor->NotifyPropertiesChange(this, ANames, false);
}

// ---------------------------------------------------------------- own values

void TBrimIconButtonBase::SetStyle(TBrimIconButtonStyle2 AValue)
{
    if (FStyle == AValue)
        return;
    FStyle = AValue;
    // The inspector rows depend on the style too: border rows need a background and radius rows a
    // rectangle.
    RefreshPropRows();
    RequestLayout();
}

void TBrimIconButtonBase::SetTextDirection(TBrimIconLabelDirection AValue)
{
    FTextDirection = AValue;
    RequestLayout();
}

void TBrimIconButtonBase::SetIconSize(TRange *AValue)
{
    if (!AValue)
        return;
    FIconSize->CopyFrom(AValue);
    // Clamped after the copy, because CopyFrom takes over whatever value the caller's range holds.
    FIconSize->SetValue(ClampReadValue(FIconSize->Value(), MinIconSize, MaxIconSize, 24));
    // The layout reads the icon's width and height, not FIconSize, so the icon must be resized
    // before the request.
    if (FIcon)
        FIcon->SetSize(FIconSize->Value(), FIconSize->Value());
    RequestLayout();
}

void TBrimIconButtonBase::SetShowText(bool AValue)
{
    FShowText = AValue;
    RefreshPropRows();
    RequestLayout();
}

void TBrimIconButtonBase::SetShowAlarm(bool AValue)
{
    FShowAlarm = AValue;
    RefreshPropRows();
    RequestLayout();
}

// ---------------------------------------------------------------- values of the parts

TAlphaColor TBrimIconButtonBase::GetColor() const
{
    return FIcon ? FIcon->GetColor() : 0xFF666666;
}

void TBrimIconButtonBase::SetColor(TAlphaColor AValue)
{
    if (FIcon)
        FIcon->SetColor(AValue);
    // Reads the colour back through GetColor, so the declared command shows what the icon really
    // holds, or the fallback when there is no icon.
    if (TInteractiveCommandList *cmds = DeclaredInteractiveCmds())
        cmds->UpdateDeclaredValue(QStringLiteral("Set Color"), static_cast<quint32>(GetColor()));
}

QString TBrimIconButtonBase::IconDataValue() const
{
    return FIcon ? FIcon->IconDataValue() : QString();
}

void TBrimIconButtonBase::SetIconDataValue(const QString &AValue)
{
    if (FIcon)
        FIcon->SetIconDataValue(AValue);
}

QString TBrimIconButtonBase::SvgDataValue() const
{
    return FIcon ? FIcon->SvgDataValue() : QString();
}

void TBrimIconButtonBase::SetSvgDataValue(const QString &AValue)
{
    if (FIcon)
        FIcon->SetSvgDataValue(AValue);
}

void TBrimIconButtonBase::SetIconData(TIconAssetData *AData)
{
    if (FIcon)
        FIcon->SetIconData(AData);
}

void TBrimIconButtonBase::SetSvgData(TSvgAssetData *AData)
{
    if (FIcon)
        FIcon->SetSvgData(AData);
}

TRotationAngle TBrimIconButtonBase::IconRotationAngle() const
{
    return FIcon ? FIcon->IconRotationAngle() : TdZero;
}

void TBrimIconButtonBase::SetIconRotationAngle(TRotationAngle AValue)
{
    if (FIcon)
        FIcon->SetIconRotationAngle(AValue);
}

bool TBrimIconButtonBase::FlipHorizontal() const
{
    return FIcon && FIcon->FlipHorizontal();
}

void TBrimIconButtonBase::SetFlipHorizontal(bool AValue)
{
    if (FIcon)
        FIcon->SetFlipHorizontal(AValue);
}

bool TBrimIconButtonBase::FlipVertical() const
{
    return FIcon && FIcon->FlipVertical();
}

void TBrimIconButtonBase::SetFlipVertical(bool AValue)
{
    if (FIcon)
        FIcon->SetFlipVertical(AValue);
}

TAlphaColor TBrimIconButtonBase::BackgroundColor() const
{
    return FShape ? FShape->GetColor() : 0;
}

void TBrimIconButtonBase::SetBackgroundColor(TAlphaColor AValue)
{
    if (FShape)
        FShape->SetColor(AValue);
}

void TBrimIconButtonBase::SetBorderVisible(bool AValue)
{
    // Kept in the base as well as in the shape: the BorderVisible property is read from the button
    // itself, while the shape draws the border.
    TBrimCompositeComBase::SetBorderVisible(AValue);
    if (FShape)
        FShape->SetBorderVisible(AValue);
}

TAlphaColor TBrimIconButtonBase::ShapeBorderColor() const
{
    // Reads from the shape, where SetBorderColor also stores the value, and uses the button's own
    // colour only while no shape is bound.
    return FShape ? FShape->BorderColor() : BorderColor();
}

void TBrimIconButtonBase::SetBorderColor(TAlphaColor AValue)
{
    TBrimCompositeComBase::SetBorderColor(AValue);
    if (FShape)
        FShape->SetBorderColor(AValue);
}

TRange *TBrimIconButtonBase::Thickness() const
{
    // The range belongs to the shape, and the result is null while no shape is bound.
    return RangeOf(FShape, "Thickness");
}

void TBrimIconButtonBase::SetThickness(TRange *AValue)
{
    SetPropOf(FShape, "Thickness", QVariant::fromValue(AValue));
}

TRange *TBrimIconButtonBase::Radius() const
{
    return RangeOf(FShape, "Radius");
}

void TBrimIconButtonBase::SetRadius(TRange *AValue)
{
    SetPropOf(FShape, "Radius", QVariant::fromValue(AValue));
}

bool TBrimIconButtonBase::RadiusIsPercent() const
{
    return PropOf(FShape, "RadiusIsPercent").toBool();
}

void TBrimIconButtonBase::SetRadiusIsPercent(bool AValue)
{
    SetPropOf(FShape, "RadiusIsPercent", AValue);
}

QString TBrimIconButtonBase::Text() const
{
    return FLabel ? FLabel->Text() : QString();
}

void TBrimIconButtonBase::SetText(const QString &AValue)
{
    if (!FLabel)
        return;
    FLabel->SetText(AValue);
    // The label's size feeds the button's width and height, so a text change needs a new layout,
    // as do font, size and styles.
    RequestLayout();
}

QString TBrimIconButtonBase::TextFontFamily() const
{
    return FLabel ? FLabel->GetTextFontFamily() : QString();
}

void TBrimIconButtonBase::SetTextFontFamily(const QString &AValue)
{
    if (FLabel)
        FLabel->SetTextFontFamily(AValue);
    RequestLayout();
}

TAlphaColor TBrimIconButtonBase::TextColor() const
{
    return FLabel ? FLabel->TextColor() : 0xFF000000;
}

void TBrimIconButtonBase::SetTextColor(TAlphaColor AValue)
{
    if (FLabel)
        FLabel->SetTextColor(AValue);
}

int TBrimIconButtonBase::TextSize() const
{
    return FLabel ? FLabel->TextSize() : 12;
}

void TBrimIconButtonBase::SetTextSize(int AValue)
{
    if (FLabel) {
        FLabel->SetTextSize(AValue);
        // Any size other than 12 also turns off the label's default text size; 12 leaves that
        // switch as it is.
        if (AValue != 12)
            FLabel->SetUseDefaultTextSize(false);
    }
    RequestLayout();
}

TFontStylesEnum *TBrimIconButtonBase::StylesEnum() const
{
    return FLabel ? FLabel->GetStylesEnum() : nullptr;
}

void TBrimIconButtonBase::SetStylesEnum(TFontStylesEnum *AValue)
{
    if (FLabel)
        FLabel->SetStylesEnum(AValue);
    RequestLayout();
}

TAlphaColor TBrimIconButtonBase::AlarmColor() const
{
    return FAlarm ? FAlarm->GetColor() : 0xFFFF0000;
}

void TBrimIconButtonBase::SetAlarmColor(TAlphaColor AValue)
{
    if (FAlarm)
        FAlarm->SetColor(AValue);
}

QString TBrimIconButtonBase::AlarmText() const
{
    return FAlarm ? FAlarm->Text() : QString();
}

void TBrimIconButtonBase::SetAlarmText(const QString &AValue)
{
    if (FAlarm)
        FAlarm->SetText(AValue);
    // The text decides both height and width of the badge: with s = 38, clearing it shrinks the
    // badge from 13 high to 6.
    RequestLayout();
}

void TBrimIconButtonBase::SetAlpha(TRange *AValue)
{
    if (FIcon)
        FIcon->SetAlpha(AValue);
    TBrimCompositeComBase::SetAlpha(AValue);
}

// ---------------------------------------------------------------- editor

bool TBrimIconButtonBase::IsPointInInputArea(float AX, float AY)
{
    // A hidden label keeps its old bounds, so FShowText has to be tested as well.
    return FShowText && FLabel && FLabel->BoundsRect().contains(QPointF(AX, AY));
}

void TBrimIconButtonBase::DblClick()
{
    // Read before the base handles the click, so a selection made by this very double click does
    // not open the library.
    const bool wasSelected = IsSelected();
    TBrimCompositeComBase::DblClick();
    if (wasSelected && !IsPreview() && FIcon && FIcon->BoundsRect().contains(InputState().MouseDownPoint))
        FIcon->ShowIconLibrary();
}

void TBrimIconButtonBase::DoDoubleClickAfterSelected(float X, float Y)
{
    if (!IsPreview() && FIcon && FIcon->BoundsRect().contains(QPointF(X, Y)))
        FIcon->ShowIconLibrary();
}

bool TBrimIconButtonBase::DoExecuteReturnKey()
{
    if (!IsPreview() && FIcon)
        FIcon->ShowIconLibrary();
    // The key counts as handled even when no library is opened, as in preview.
    return true;
}

// Brings the inspector in line with the current state, so each setter that changes the style or a
// show switch calls it. Text rows are enabled or disabled, the other groups are shown or hidden.
// With ibsCircle, for example, the border and background rows show and the radius rows do not.
void TBrimIconButtonBase::RefreshPropRows()
{
    if (IsPreview())
        return;
    for (const char *name : {"Text", "TextFontFamily", "TextSize", "TextColor", "StylesEnum", "TextDirection"})
        EnablePropInInspector(QString::fromLatin1(name), FShowText);
    for (const char *name : {"AlarmColor", "AlarmText"})
        DisplayPropInInspector(QString::fromLatin1(name), FShowAlarm, false);
    for (const char *name : {"BorderVisible", "Thickness", "BorderColor", "BackgroundColor"})
        DisplayPropInInspector(QString::fromLatin1(name), FStyle != ibsNone, false);
    for (const char *name : {"Radius", "RadiusIsPercent"})
        DisplayPropInInspector(QString::fromLatin1(name), FStyle == ibsRectangle, false);
    // Hidden in every state, since the layout derives the size from the parts.
    DisplayPropInInspector(QStringLiteral("SizeLocked"), false, false);
    DisplayPropInInspector(QStringLiteral("RotationAngle"), !(FIcon && FIcon->IsSvgMode()), false);
}

void TBrimIconButtonBase::DoSetPropInitiaToInspector()
{
    TBrimCompositeComBase::DoSetPropInitiaToInspector();
    // Must follow the base call, which sets up the rows that are adjusted here.
    RefreshPropRows();
}

// ---------------------------------------------------------------- page XML

void TBrimIconButtonBase::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimCompositeComBase::PropertyToXML(AComNode);
    // The reader is pointed at this node after the base call, so the values below go to the
    // button's own node.
    XmlReader()->SetComXmlNode(AComNode);
    WritePropString(QStringLiteral("style"), TEnumHelper<TBrimIconButtonStyle2>::EnumToStr(FStyle));
    WritePropString(QStringLiteral("textDirection"), TEnumHelper<TBrimIconLabelDirection>::EnumToStr(FTextDirection));
    // Saved as a whole number, so a fractional icon size does not survive saving and loading.
    WritePropInt(QStringLiteral("iconSize"), RoundHalfEven(FIconSize->Value()));
    WritePropBool(QStringLiteral("showText"), FShowText);
    WritePropBool(QStringLiteral("showAlarm"), FShowAlarm);
}

void TBrimIconButtonBase::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimCompositeComBase::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // The fields are assigned directly instead of through the setters, so reading does not trigger
    // a layout or an inspector refresh for each value.
    FStyle = TEnumHelper<TBrimIconButtonStyle2>::StrToEnum(ReadPropString(QStringLiteral("style")));
    FTextDirection = TEnumHelper<TBrimIconLabelDirection>::StrToEnum(ReadPropString(QStringLiteral("textDirection")));
    // The icon part keeps the size it read itself.
    FIconSize->SetValue(
        ClampReadValue(static_cast<float>(ReadPropInt(QStringLiteral("iconSize"))), MinIconSize, MaxIconSize, 24));
    FShowText = ReadPropBool(QStringLiteral("showText"));
    FShowAlarm = ReadPropBool(QStringLiteral("showAlarm"));
}

// ---------------------------------------------------------------- variants

void TBrimIconButtonCommon::InitializeCom()
{
    TBrimIconButtonBase::InitializeCom();
    SetSizeModes(TDirections());
}

// Icon with a label and neither background nor badge. The assignments follow the base call because
// that call resets the same fields.
void TBrimIconLabel2::InitializeCom()
{
    TBrimIconButtonCommon::InitializeCom();
    FStyle = ibsNone;
    FShowText = true;
    FShowAlarm = false;
    SetSizeModes(TDirections());
}

// Icon on a round background, without label or badge.
void TBrimIconButton2::InitializeCom()
{
    TBrimIconButtonCommon::InitializeCom();
    FStyle = ibsCircle;
    FShowText = false;
    FShowAlarm = false;
    SetSizeModes(TDirections());
}

// Bare icon with its badge showing.
void TBrimAlarmIcon2::InitializeCom()
{
    TBrimIconButtonCommon::InitializeCom();
    FStyle = ibsNone;
    FShowText = false;
    FShowAlarm = true;
    SetSizeModes(TDirections());
}
