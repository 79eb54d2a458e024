/*
 * Turns the stored parameters of an interaction command into work on the command's target
 * component. ParseCommand hands over to the doParseCommand of the parser made for that command,
 * which works out a start and an end state and leaves either animations in the caller's list or a
 * DirectProc closure to be run later; scrolling is the exception and acts during the parse. Where
 * a parser keeps a recovery record, its forward run stores the way back in the command, and a run
 * with IsDoRecovery reads that record instead of the parameters. So a forward run has to come
 * before its undo, and RegisterInteractiveCmdParsers before both.
 */
#include "interactions/runtime/UBrimInteractiveCmdParse.h"

#include "components/basic/UBrimComContainers.h"
#include "components/basic/UBrimContentPanel.h"
#include "components/basic/UBrimPopupPanel.h"
#include "components/basic/UBrimStackPanel.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComText.h"
#include "interactions/runtime/UBrimInteractiveWorker.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QMetaProperty>

#include <algorithm>
#include <cmath>

namespace {

// These keys name command parameters and recovery entries alike. A forward run stores its end
// under the From keys and its start under the To keys, so an undo run can read the record as an
// ordinary from-to pair.
const QString kFromX = QStringLiteral("FromX");
const QString kFromY = QStringLiteral("FromY");
const QString kToX = QStringLiteral("ToX");
const QString kToY = QStringLiteral("ToY");
const QString kFromValue = QStringLiteral("FromValue");
const QString kToValue = QStringLiteral("ToValue");
const QString kValueFromCurrent = QStringLiteral("ValueFromCurrent");
const QString kValueMode = QStringLiteral("ValueMode");

// Invalid values, text that is no number, NaN and infinity all count as 0, so the rounding and the
// position arithmetic below work on finite input.
double VarNum(const QVariant &AValue)
{
    bool ok = false;
    const double d = AValue.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

// Any value without a case of its own plays linearly. The parsers ask IsNeedAniWork before they
// create animations, so aiNone is sorted out earlier.
TBrimFloatAni::TInterpolationType CurveOf(int AInterpolation)
{
    switch (AInterpolation) {
    case aiAccelerative:
        return TBrimFloatAni::itCircular;
    case aiBack:
        return TBrimFloatAni::itBack;
    case aiElastic:
        return TBrimFloatAni::itElastic;
    case aiBounce:
        return TBrimFloatAni::itBounce;
    default:
        return TBrimFloatAni::itLinear;
    }
}

// Each instantiation is a plain function whose address the factory can keep. Every call makes a
// fresh parser, so no state passes from one parse to the next through the parser object.
template <class T>
std::unique_ptr<TBrimInteractiveCmdParser> MakeParser()
{
    return std::make_unique<T>();
}

} // namespace

// ====================================================================== base

void TBrimInteractiveCmdParser::ParseCommand(TBrimAniList &AAniItems)
{
    // The doParseCommand methods may use Command without a check of their own, as the terminate
    // and hover parsers do, because of this test.
    if (Command)
        doParseCommand(AAniItems);
}

// Decides between the two kinds of result: true means float animations, false means one immediate
// change through DirectProc.
bool TBrimInteractiveCmdParser::IsNeedAniWork() const
{
    return Command && Int(QStringLiteral("AniInterpolation")) != aiNone;
}

QVariant TBrimInteractiveCmdParser::Param(const QString &AName) const
{
    return Command ? Command->GetValue(AName) : QVariant();
}

double TBrimInteractiveCmdParser::Num(const QString &AName) const
{
    return VarNum(Param(AName));
}

// The clamp keeps the cast defined, since converting a double outside the int range is undefined
// behaviour: 3e9 becomes 2147483647. Halves round away from zero, so 2.5 gives 3 and -2.5 gives
// -3.
int TBrimInteractiveCmdParser::Int(const QString &AName) const
{
    // Read wide and rounded: a value is never narrowed to the type of the
    // declared default.
    return static_cast<int>(std::clamp<double>(std::round(Num(AName)), -2147483648.0, 2147483647.0));
}

bool TBrimInteractiveCmdParser::Bool(const QString &AName) const
{
    const QVariant v = Param(AName);
    if (!v.isValid() || IsNullVariant(v))
        return false;
    // Text needs its own path because QVariant::toBool takes any text except an empty one, "0" and
    // "false" as true. Here text that TryStrToBool cannot read is false.
    if (v.typeId() == QMetaType::QString) {
        bool b = false;
        return TryStrToBool(v.toString(), b) && b;
    }
    return v.toBool();
}

QVariant TBrimInteractiveCmdParser::Recovery(const QString &AKey) const
{
    return Command ? Command->GetRecoveryValue(AKey) : QVariant();
}

// An entry that is not a number reads as 0, which looks the same as a stored 0. Parsers therefore
// ask HasRecoveryRecord first; without that an undo with no earlier run would send the component
// to 0, 0.
double TBrimInteractiveCmdParser::RecoveryNum(const QString &AKey) const
{
    return VarNum(Recovery(AKey));
}

bool TBrimInteractiveCmdParser::HasRecoveryRecord() const
{
    return Command && !Command->RecoveryValueArray.isEmpty();
}

// Replaces the whole record, so a command remembers one step back, that of its latest forward run.
// Undo runs do not call this and leave the record as it is.
void TBrimInteractiveCmdParser::SetRecovery(const QList<TKeyValue> &AValues)
{
    if (Command)
        Command->RecoveryValueArray = AValues;
}

// Keeps the property values from before an interaction. Call it before the parser changes anything
// on the target, or the changed value is recorded as the initial one.
void TBrimInteractiveCmdParser::SaveInitialPropValues(TBrimComponent *ATarget, const QStringList &APropNames)
{
    if (!ATarget)
        return;
    TBrimComInputState &st = ATarget->InputState();
    // The first parse after an executed interaction drops the old values and starts a new set;
    // later commands on the same component add to that set because the flag is now down. This
    // happens even when the name list is empty.
    if (st.InteractionHasExecuted) {
        st.InteractionHasExecuted = false;
        st.InteractivePropDictionary.clear();
    }
    for (const QString &name : APropNames) {
        const QVariant v = ATarget->GetComponentPropValue(name);
        // A property the component cannot answer gives an invalid value and is left out instead of
        // being recorded as empty.
        if (v.isValid())
            ATarget->RecordInteractivePropValue(name, v);
    }
}

// Translates the short names used by commands into the property paths the animation works on,
// ignoring case. Names outside the table, such as Width or RotateAngle, pass through unchanged.
QString TBrimInteractiveCmdParser::GetAniPropName(const QString &AShortName)
{
    static const std::pair<const char *, const char *> map[] = {{"X", "Position.X"},
                                                                {"Y", "Position.Y"},
                                                                {"ScaleX", "Scale.X"},
                                                                {"ScaleY", "Scale.Y"},
                                                                {"Alpha", "Opacity"}};
    for (const auto &[from, to] : map)
        if (AShortName.compare(QLatin1String(from), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(to);
    return AShortName;
}

// Makes one animation per property and appends it to the caller's list. The name and value lists
// run in parallel: entry i of each belongs to the same property. Curve, duration, reverse and loop
// come from the command and are the same for all of them.
void TBrimInteractiveCmdParser::CreateFloatAnis(TBrimAniList &AAniItems, const QStringList &APropNames,
                                                const QList<double> &AToValues, const QList<double> &AFromValues)
{
    // Names and end values must pair up exactly, as the loop indexes both without a further check.
    // The start values may be fewer; a missing one becomes 0.
    if (APropNames.size() != AToValues.size())
        RaiseError(QStringLiteral("Invalid Params!"));
    if (!Command || !TargetCom)
        return;
    const bool fromCurrent = Bool(kValueFromCurrent);
    for (int i = 0; i < APropNames.size(); ++i) {
        auto *ani = new TBrimFloatAni(TargetCom.data());
        AAniItems.append(ani);
        ani->SetTarget(TargetCom.data());
        ani->PropertyName = GetAniPropName(APropNames.at(i));
        // The parameter is divided by 1000, so an AniDuration of 250 gives a Duration of 0.25.
        ani->Duration = Num(QStringLiteral("AniDuration")) / 1000.0;
        ani->StartFromCurrent = fromCurrent;
        ani->StartValue = i < AFromValues.size() ? AFromValues.at(i) : 0;
        ani->StopValue = AToValues.at(i);
        ani->AnimationType =
            Bool(QStringLiteral("AniInterpolationTypeOut")) ? TBrimFloatAni::atOut : TBrimFloatAni::atIn;
        ani->Interpolation = CurveOf(Int(QStringLiteral("AniInterpolation")));
        ani->AutoReverse = Bool(QStringLiteral("AniAutoReverse"));
        ani->Loop = Bool(QStringLiteral("AniLoop"));
    }
}

// ====================================================================== anchors

QPointF ResizeAnchor(int AResizeDirection)
{
    // Answers the point that stays in place during a resize, as fractions of width and height.
    // With rdRight, {1, 0.5}, a component growing from 100 to 140 wide must move 40 to the left to
    // keep its right edge. Unknown directions keep the centre.
    switch (AResizeDirection) {
    case rdTopLeft:
        return {0, 0};
    case rdTopRight:
        return {1, 0};
    case rdBottomLeft:
        return {0, 1};
    case rdBottomRight:
        return {1, 1};
    case rdLeft:
        return {0, 0.5};
    case rdRight:
        return {1, 0.5};
    case rdTop:
        return {0.5, 0};
    case rdBottom:
        return {0.5, 1};
    default:
        return {0.5, 0.5};
    }
}

// The same fractions as for resizing, but chosen by the scale constants. smCustom has no case and
// gets the centre; the scale parser then ignores that result for the position and uses the one
// given in the command.
QPointF ScaleAnchor(int AScaleDirection)
{
    switch (AScaleDirection) {
    case smTopLeft:
        return {0, 0};
    case smTopRight:
        return {1, 0};
    case smBottomLeft:
        return {0, 1};
    case smBottomRight:
        return {1, 1};
    case smLeft:
        return {0, 0.5};
    case smRight:
        return {1, 0.5};
    case smTop:
        return {0.5, 0};
    case smBottom:
        return {0.5, 1};
    default:
        return {0.5, 0.5};
    }
}

// ====================================================================== move, visibility, rotate

void TBrimInteractiveCmdParser::MoveAndChangePair(TBrimAniList &AAniItems, bool AMoves, QPointF AFromPos,
                                                  QPointF AToPos, const std::array<const char *, 2> &ANames,
                                                  QPointF AFrom, QPointF ATo, void (*ASet)(TBrimComponent &, QPointF))
{
    // Shared ending of the resize and scale parsers. AFrom and ATo carry two values each, width
    // and height or the two scales, in the x and y of a point; ANames and ASet say what they stand
    // for.
    if (IsNeedAniWork()) {
        QStringList names;
        QList<double> tos;
        QList<double> froms;
        auto add = [&](const char *AName, double AFromValue, double AToValue) {
            // A value that does not change gets no animation. When nothing changes at all the list
            // stays as it was, and no DirectProc is set either.
            if (AFromValue == AToValue)
                return;
            names << QString::fromLatin1(AName);
            froms << AFromValue;
            tos << AToValue;
        };
        // The callers pass false when the top left corner is the anchor, since the position then
        // stays the same whatever the size or scale.
        if (AMoves) {
            add("X", AFromPos.x(), AToPos.x());
            add("Y", AFromPos.y(), AToPos.y());
        }
        add(ANames[0], AFrom.x(), ATo.x());
        add(ANames[1], AFrom.y(), ATo.y());
        CreateFloatAnis(AAniItems, names, tos, froms);
        return;
    }
    // DirectProc runs after the parse and the component may be gone by then, so the closure holds
    // a QPointer and tests it. The parser itself is not captured, only the values it worked out.
    QPointer<TBrimComponent> target = TargetCom;
    DirectProc = [target, AMoves, AToPos, ATo, ASet] {
        if (!target)
            return;
        if (AMoves)
            target->SetPosition(AToPos);
        ASet(*target, ATo);
    };
}

void TParser_CmdMove::doParseCommand(TBrimAniList &AAniItems)
{
    TBrimComponent *t = TargetCom;
    if (!t)
        return;
    // Recorded first, before any of the branches below, so an undo run saves its starting point as
    // well.
    SaveInitialPropValues(t, {QStringLiteral("X"), QStringLiteral("Y")});
    QPointF from;
    QPointF to;
    if (IsDoRecovery) {
        if (!HasRecoveryRecord())
            return;
        // The record already holds the swapped ends, so from and to are read straight and the code
        // after the branch need not know which way it runs.
        from = QPointF(RecoveryNum(kFromX), RecoveryNum(kFromY));
        to = QPointF(RecoveryNum(kToX), RecoveryNum(kToY));
    } else {
        from = Bool(kValueFromCurrent) ? t->Position() : QPointF(Num(kFromX), Num(kFromY));
        switch (Int(QStringLiteral("MoveMode"))) {
        // The offset counts from the start point: from (10, 20) with ByX 5 and ByY -5 ends at (15,
        // 15).
        case mmMoveBy:
            to = from + QPointF(Num(QStringLiteral("ByX")), Num(QStringLiteral("ByY")));
            break;
        case mmMoveTo:
            to = QPointF(Num(kToX), Num(kToY));
            break;
        // Moves by the component's own width, to the left for 0 and to the right for any other
        // value. At X 100 with width 40 the end is 60 or 140. It is measured from the present
        // position, not from the FromX parameter.
        case mmMovePlaceHori:
            to = QPointF(Int(QStringLiteral("MovePlaceHori")) == 0 ? t->X() - t->Width() : t->X() + t->Width(),
                         t->Y());
            break;
        // The vertical counterpart, and also the way for any mode not listed: 2 goes up by the own
        // height, all else goes down. At Y 50 with height 30 the end is 20 or 80.
        default:
            to = QPointF(t->X(),
                         Int(QStringLiteral("MovePlaceVert")) == 2 ? t->Y() - t->Height() : t->Y() + t->Height());
            break;
        }
        // Stored with the ends exchanged: a move from (10, 20) to (15, 15) is kept as from (15,
        // 15) to (10, 20).
        SetRecovery({{kFromX, to.x()}, {kFromY, to.y()}, {kToX, from.x()}, {kToY, from.y()}});
    }
    if (IsNeedAniWork()) {
        CreateFloatAnis(AAniItems, {QStringLiteral("X"), QStringLiteral("Y")}, {to.x(), to.y()},
                        {from.x(), from.y()});
        return;
    }
    // Without animation only the end point matters; the component jumps there from wherever it is
    // when the closure runs.
    QPointer<TBrimComponent> target = t;
    DirectProc = [target, to] {
        if (!target)
            return;
        target->SetX(static_cast<float>(to.x()));
        target->SetY(static_cast<float>(to.y()));
    };
}

void TParser_CmdVisibility::doParseCommand(TBrimAniList &AAniItems)
{
    TBrimComponent *t = TargetCom;
    if (!t)
        return;
    SaveInitialPropValues(t, {QStringLiteral("Visible"), QStringLiteral("IsShow"), QStringLiteral("Alpha100")});
    const bool forceFromInit = Bool(QStringLiteral("ForceFromInitValue"));
    const bool forceSetVisible = Bool(QStringLiteral("ForceSetVisible"));
    int v = vbToggle;
    if (IsDoRecovery) {
        if (!HasRecoveryRecord())
            return;
        v = static_cast<int>(std::lround(RecoveryNum(kToValue)));
    } else {
        v = Int(QStringLiteral("Value"));
        // Hide is undone by show and show by hide, while a toggle is its own opposite.
        SetRecovery({{kToValue, v == vbShow ? int(vbHide) : v == vbHide ? int(vbShow) : int(vbToggle)}});
    }
    // The opacity the component is stored with.
    const float initOpacity = t->Alpha() ? t->Alpha()->Value() : 1.0f;
    const bool animated = IsNeedAniWork();
    QPointer<TBrimComponent> target = t;
    // Does the final switch for both ways of running: at once as DirectProc, or as AniEndProc
    // after the fade. All it needs is captured by value.
    auto apply = [target, v, animated, initOpacity, forceSetVisible] {
        if (!target)
            return;
        if (v == vbHide) {
            target->SetIsShow(false);
        } else if (v == vbShow) {
            target->SetIsShow(true);
            // A fade-out leaves the opacity at 0, so showing has to bring back the stored opacity,
            // or the component would be shown but transparent.
            target->SetOpacity(initOpacity);
        } else {
            // After a fade IsShow no longer tells the direction, because AniBeginProc has already
            // shown a hidden component. The reached opacity does: 0 means it was faded out and is
            // now hidden. Without animation the state is simply flipped.
            target->SetIsShow(animated ? target->Opacity() != 0 : !target->IsShow());
        }
        if (forceSetVisible)
            target->SetVisible(target->IsShow());
    };
    if (!animated) {
        DirectProc = apply;
        return;
    }
    // The end value of the fade. It stays 0 for hiding and for toggling a component that is shown;
    // the branches below raise it to the stored opacity when the component is to appear.
    double opacity = 0;
    if (v == vbHide) {
        // With ForceFromInitValue the component is first put into the opposite state, shown before
        // a hide and hidden before a show, so that the fade has its full way to go.
        if (forceFromInit)
            t->SetIsShow(true);
    } else if (v == vbShow) {
        if (forceFromInit)
            t->SetIsShow(false);
        // Only a hidden component starts its fade at 0. One already shown keeps its present
        // opacity as the start and is not made to blink.
        if (!t->IsShow())
            t->SetOpacity(0);
        opacity = initOpacity;
    } else if (!t->IsShow()) {
        t->SetOpacity(0);
        opacity = initOpacity;
    }
    // A fade-in can be seen only if the component is shown while it plays. A toggle of a shown
    // component also gets this closure, but the IsShow test makes it do nothing there.
    if (v != vbHide)
        AniBeginProc = [target] {
            if (target && !target->IsShow()) {
                target->SetVisible(true);
                target->SetIsShow(true);
            }
        };
    AniEndProc = apply;
    // The start value is read here, after the SetOpacity(0) calls above, so their order matters. A
    // hidden component stored with 0.8 fades from 0 to 0.8.
    CreateFloatAnis(AAniItems, {QStringLiteral("Alpha")}, {opacity}, {t->Opacity()});
}

// Answers the pivot as fractions of the component's size. Modes without a case, 4 among them, use
// the middle.
QPointF TParser_CmdRotateState::RotationCentre(int ACenterMode, double ACustomX, double ACustomY, double AWidth,
                                               double AHeight)
{
    switch (ACenterMode) {
    case 0:
        return {0, 0};
    case 1:
        return {1, 0};
    case 2:
        return {0, 1};
    case 3:
        return {1, 1};
    case 5:
        return {0, 0.5};
    case 6:
        return {1, 0.5};
    case 7:
        return {0.5, 0};
    case 8:
        return {0.5, 1};
    case 9:
        // A custom pivot is given as a distance from the top left corner and is divided by the
        // size: 30 in a width of 120 gives 0.25. A width or height of 0 falls back to the middle
        // and avoids dividing by zero.
        return {AWidth > 0 ? ACustomX / AWidth : 0.5, AHeight > 0 ? ACustomY / AHeight : 0.5};
    default:
        return {0.5, 0.5};
    }
}

void TParser_CmdRotateState::doParseCommand(TBrimAniList &AAniItems)
{
    TBrimComponent *t = TargetCom;
    if (!t)
        return;
    SaveInitialPropValues(t, {QStringLiteral("RotateAngle"), QStringLiteral("RotationCenter")});
    double from = 0;
    double to = 0;
    if (IsDoRecovery) {
        if (!HasRecoveryRecord())
            return;
        from = RecoveryNum(QStringLiteral("FromAngle"));
        to = RecoveryNum(QStringLiteral("ToAngle"));
    } else {
        from = Bool(kValueFromCurrent) ? t->RotationAngle() : Num(QStringLiteral("FromAngle"));
        // The start angle is applied during the parse, also when an animation follows, so the
        // component stands at it before anything plays.
        t->SetRotateAngle(static_cast<float>(from));
        const double a = Num(QStringLiteral("ToAngle"));
        // A ValueMode other than 0 takes ToAngle as the final angle; 0 takes it as a turn from the
        // start. From 30 with ToAngle 90 the end is 120, or -60 counterclockwise.
        if (Int(kValueMode) != 0)
            to = a;
        else
            to = Int(QStringLiteral("RotateDirection")) == rmCounterClockwise ? from - a : from + a;
        // Set in forward runs only and not part of the recovery record, so an undo turns about the
        // pivot that is in force on the component.
        t->SetRotationCenter(RotationCentre(Int(QStringLiteral("CenterMode")), Num(QStringLiteral("RotateCenterX")),
                                            Num(QStringLiteral("RotateCenterY")), t->Width(), t->Height()));
        SetRecovery({{QStringLiteral("FromAngle"), to}, {QStringLiteral("ToAngle"), from}});
    }
    if (IsNeedAniWork()) {
        CreateFloatAnis(AAniItems, {QStringLiteral("RotateAngle")}, {to}, {from});
        return;
    }
    QPointer<TBrimComponent> target = t;
    DirectProc = [target, to] {
        if (target)
            target->SetRotateAngle(static_cast<float>(to));
    };
}

// ====================================================================== resize and scale

void TParser_CmdResizeState::doParseCommand(TBrimAniList &AAniItems)
{
    TBrimComponent *t = TargetCom;
    if (!t)
        return;
    SaveInitialPropValues(t, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Width"),
                              QStringLiteral("Height")});
    // Read in undo runs too, because the call at the end needs it to decide whether the position
    // takes part.
    const int direction = Int(QStringLiteral("ResizeDirection"));
    QPointF fromPos;
    QPointF toPos;
    QSizeF fromSize;
    QSizeF toSize;
    if (IsDoRecovery) {
        if (!HasRecoveryRecord())
            return;
        fromPos = QPointF(RecoveryNum(kFromX), RecoveryNum(kFromY));
        toPos = QPointF(RecoveryNum(kToX), RecoveryNum(kToY));
        fromSize = QSizeF(RecoveryNum(QStringLiteral("FromWidth")), RecoveryNum(QStringLiteral("FromHeight")));
        toSize = QSizeF(RecoveryNum(QStringLiteral("ToWidth")), RecoveryNum(QStringLiteral("ToHeight")));
    } else {
        const bool fromCurrent = Bool(kValueFromCurrent);
        const double w = t->Width();
        const double h = t->Height();
        fromSize = fromCurrent ? QSizeF(w, h)
                               : QSizeF(Num(QStringLiteral("FromWidth")), Num(QStringLiteral("FromHeight")));
        const QSizeF value(Num(QStringLiteral("ToWidth")), Num(QStringLiteral("ToHeight")));
        // ValueMode 1 gives the final size; any other value gives a change to the start size, so
        // 100 with ToWidth 20 ends at 120.
        toSize = Int(kValueMode) == 1 ? value
                                      : QSizeF(fromSize.width() + value.width(), fromSize.height() + value.height());
        // The minimum size is applied before the end position is worked out. Done later, the
        // position would belong to a size the component does not get, and the anchor would shift.
        const QSizeF minSize = t->GetMinSize();
        toSize = QSizeF(std::max(toSize.width(), minSize.width()), std::max(toSize.height(), minSize.height()));
        const QPointF a = ResizeAnchor(direction);
        // The fixed point in the parent's coordinates, taken from the present rectangle. With X
        // 50, width 100 and the right edge as anchor it lies at 150; a new width of 140 then puts
        // X at 10.
        const QPointF anchor(t->X() + w * a.x(), t->Y() + h * a.y());
        // A start size given by the command is placed against the same anchor, so the fixed point
        // stays put over the whole way and not just at its end.
        fromPos = fromCurrent ? t->Position()
                              : anchor - QPointF(fromSize.width() * a.x(), fromSize.height() * a.y());
        toPos = anchor - QPointF(toSize.width() * a.x(), toSize.height() * a.y());
        // Position and size are exchanged together, as an undo that restored only the size would
        // leave the component shifted.
        SetRecovery({{kFromX, toPos.x()},
                     {kFromY, toPos.y()},
                     {kToX, fromPos.x()},
                     {kToY, fromPos.y()},
                     {QStringLiteral("FromWidth"), toSize.width()},
                     {QStringLiteral("FromHeight"), toSize.height()},
                     {QStringLiteral("ToWidth"), fromSize.width()},
                     {QStringLiteral("ToHeight"), fromSize.height()}});
    }
    MoveAndChangePair(AAniItems, direction != rdTopLeft, fromPos, toPos, {"Width", "Height"},
                      QPointF(fromSize.width(), fromSize.height()), QPointF(toSize.width(), toSize.height()),
                      [](TBrimComponent &ATarget, QPointF ASize) {
                          ATarget.SetWidth(static_cast<float>(ASize.x()));
                          ATarget.SetHeight(static_cast<float>(ASize.y()));
                      });
}

void TParser_CmdScaleState::doParseCommand(TBrimAniList &AAniItems)
{
    TBrimComponent *t = TargetCom;
    if (!t)
        return;
    SaveInitialPropValues(t, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("ScaleX"),
                              QStringLiteral("ScaleY")});
    const int direction = Int(QStringLiteral("ScaleDirection"));
    QPointF fromPos;
    QPointF toPos;
    QPointF fromScale;
    QPointF toScale;
    if (IsDoRecovery) {
        if (!HasRecoveryRecord())
            return;
        fromPos = QPointF(RecoveryNum(kFromX), RecoveryNum(kFromY));
        toPos = QPointF(RecoveryNum(kToX), RecoveryNum(kToY));
        fromScale = QPointF(RecoveryNum(QStringLiteral("FromScaleX")), RecoveryNum(QStringLiteral("FromScaleY")));
        toScale = QPointF(RecoveryNum(QStringLiteral("ToScaleX")), RecoveryNum(QStringLiteral("ToScaleY")));
    } else {
        const bool fromCurrent = Bool(kValueFromCurrent);
        const QPointF current = t->Scale();
        fromScale = fromCurrent ? current
                                : QPointF(Num(QStringLiteral("FromScaleX")), Num(QStringLiteral("FromScaleY")));
        const QPointF value(Num(QStringLiteral("ToScaleX")), Num(QStringLiteral("ToScaleY")));
        // ValueMode 1 sets the scale; any other value multiplies the start scale, so 1.5 with
        // ToScaleX 2 ends at 3. Resizing adds in that case, scaling does not.
        toScale = Int(kValueMode) == 1 ? value
                                       : QPointF(fromScale.x() * value.x(), fromScale.y() * value.y());
        const QPointF a = ScaleAnchor(direction);
        const double w = t->Width();
        const double h = t->Height();
        const QPointF here = t->Position();
        const bool custom = direction == smCustom;
        // Starting from the current state, the present position is the start and the end is
        // shifted to hold the anchor. Going from scale 1 to 2 with width 100 about the centre
        // moves X by (1 - 2) * 100 * 0.5 = -50.
        if (fromCurrent) {
            fromPos = here;
            toPos = custom ? QPointF(Num(kToX), Num(kToY))
                           : QPointF(here.x() + (current.x() - toScale.x()) * w * a.x(),
                                     here.y() + (current.y() - toScale.y()) * h * a.y());
        } else {
            // With a start scale from the command the present position is the end instead, and the
            // start is worked out backwards. At current scale 1, start scale 0.5 and width 100
            // about the centre, the start X lies 25 to the right of the present one.
            toPos = here;
            fromPos = custom ? QPointF(Num(kFromX), Num(kFromY))
                             : QPointF(here.x() + (current.x() - fromScale.x()) * w * a.x(),
                                       here.y() + (current.y() - fromScale.y()) * h * a.y());
        }
        SetRecovery({{kFromX, toPos.x()},
                     {kFromY, toPos.y()},
                     {kToX, fromPos.x()},
                     {kToY, fromPos.y()},
                     {QStringLiteral("FromScaleX"), toScale.x()},
                     {QStringLiteral("FromScaleY"), toScale.y()},
                     {QStringLiteral("ToScaleX"), fromScale.x()},
                     {QStringLiteral("ToScaleY"), fromScale.y()}});
    }
    // smCustom differs from smTopLeft, so its explicit positions are passed on as a move.
    MoveAndChangePair(AAniItems, direction != smTopLeft, fromPos, toPos, {"ScaleX", "ScaleY"}, fromScale, toScale,
                      [](TBrimComponent &ATarget, QPointF AScale) {
                          ATarget.SetScaleX(static_cast<float>(AScale.x()));
                          ATarget.SetScaleY(static_cast<float>(AScale.y()));
                      });
}

// ====================================================================== panels

void TParser_CmdTerminate::doParseCommand(TBrimAniList &AAniItems)
{
    Q_UNUSED(AAniItems)
    QPointer<TBrimComponent> source = Command->SourceCom;
    QPointer<TBrimComponent> target = TargetCom;
    // Running workers are left alone until the closure runs. Only the target is tested; a source
    // destroyed meanwhile is passed on as null.
    DirectProc = [source, target] {
        if (target)
            InteractiveManager().TerminateWorkerByTargetCom(source, target);
    };
}

void TParser_CmdPopupState::CheckTarget() const
{
    // A missing target fails the cast as well and ends in the same error as one of the wrong type.
    if (!dynamic_cast<TBrimPopupPanelBase *>(TargetCom.data()))
        RaiseError(QStringLiteral("This command''s target component must be a TBrimPopupPanelBase type."));
}

void TParser_CmdPopupState::doParseCommand(TBrimAniList &AAniItems)
{
    Q_UNUSED(AAniItems)
    CheckTarget();
    auto *popup = dynamic_cast<TBrimPopupPanelBase *>(TargetCom.data());
    SaveInitialPropValues(popup, {});
    QPointer<TBrimPopupPanelBase> target = popup;
    // Kept as a plain pointer because the closure reads and writes the command when it runs, so
    // the command must outlive the closure.
    TInteractiveCommand *cmd = Command;
    const bool recovery = IsDoRecovery;
    DirectProc = [target, cmd, recovery] {
        if (!target)
            return;
        QVariant state;
        // Unlike the parsers above, the record is tested and written when the closure runs, not
        // during the parse. A command that was parsed but never run therefore leaves nothing to
        // undo.
        if (recovery) {
            // Nothing to undo without an earlier run.
            if (cmd->RecoveryValueArray.isEmpty())
                return;
            state = QVariant(static_cast<int>(std::lround(VarNum(cmd->GetRecoveryValue(kToValue)))));
        } else {
            const int v = static_cast<int>(std::lround(VarNum(cmd->GetValue(QStringLiteral("Value")))));
            state = v;
            // Popup and close are exchanged; everything else is stored as a toggle, which undoes
            // itself.
            cmd->RecoveryValueArray = {{kToValue, v == psPopup ? int(psClose) : v == psClose ? int(psPopup)
                                                                                              : int(psToggle)}};
        }
        target->RunPopupCommand(state, nullptr);
    };
}

void TParser_CmdHover::CheckTarget() const
{
    if (!dynamic_cast<TBrimHoverPanel *>(TargetCom.data()))
        RaiseError(QStringLiteral("This command''s target component must be a TBrimHoverPanel type."));
}

void TParser_CmdHover::doParseCommand(TBrimAniList &AAniItems)
{
    Q_UNUSED(AAniItems)
    CheckTarget();
    auto *hover = dynamic_cast<TBrimHoverPanel *>(TargetCom.data());
    SaveInitialPropValues(hover, {});
    QPointer<TBrimHoverPanel> target = hover;
    QPointer<TBrimComponent> source = Command->SourceCom;
    // Read during the parse, so a later change of the parameter does not reach this closure. No
    // recovery record is written or read here.
    const int value = Int(QStringLiteral("Value"));
    DirectProc = [target, source, value] {
        if (target)
            target->RunPopupCommand(value, source);
    };
}

void TParser_CmdStackState::doParseCommand(TBrimAniList &AAniItems)
{
    Q_UNUSED(AAniItems)
    if (auto *stack = dynamic_cast<TBrimStackPanel *>(TargetCom.data())) {
        SaveInitialPropValues(stack, {QStringLiteral("ItemIndex")});
        QPointer<TBrimStackPanel> target = stack;
        TInteractiveCommand *cmd = Command;
        // The range, too, is checked at run time, against the layers the panel has at that moment;
        // the user sees a toast when the index is outside them.
        DirectProc = [target, cmd] {
            if (!target)
                return;
            // The index is read when the switch runs.
            const int index = static_cast<int>(std::lround(VarNum(cmd->GetValue(QStringLiteral("SelecedIndex")))));
            if (index < 0 || index >= target->ItemCount()) {
                TToast::ShowToast(MessageStrs[msgInteractionTargetLayerNotExist]);
                return;
            }
            // Choosing the layer already shown ends here, so the switch interaction is not started
            // for a change that did not happen.
            if (index == target->ItemIndex())
                return;
            // Fetched before the switch, so the interaction started afterwards is the one that was
            // the main entry while the old layer was still current.
            TInteractiveEntry *entry = target->MainEntry();
            target->SetCurrentCmdParamValue(static_cast<qint32>(index));
            // Tested again because switching layers can run other code, and the panel may have
            // been destroyed by it.
            if (target && entry)
                target->StartInteraction(StackPanelSwitchEventType, entry, nullptr);
        };
        return;
    }
    // Content panels and image carousels.
    auto *panel = dynamic_cast<TBrimContentPanelBase *>(TargetCom.data());
    // A target that is neither kind of panel is passed over without an error, and no DirectProc is
    // set.
    if (!panel)
        return;
    SaveInitialPropValues(panel, {QStringLiteral("SelectedIndex")});
    int index = 0;
    if (IsDoRecovery) {
        if (!HasRecoveryRecord())
            return;
        index = static_cast<int>(std::lround(RecoveryNum(kToValue)));
    } else {
        // The index shown during the parse is what an undo returns to. It goes through the same
        // range check as a forward switch, so an undo to a layer removed since then shows the
        // toast.
        SetRecovery({{kToValue, panel->GetSelectedIndex()}});
        index = Int(QStringLiteral("SelecedIndex"));
    }
    QPointer<TBrimContentPanelBase> target = panel;
    DirectProc = [target, index] {
        if (!target)
            return;
        if (index < 0 || index >= static_cast<int>(target->Items().size())) {
            TToast::ShowToast(MessageStrs[msgInteractionTargetLayerNotExist]);
            return;
        }
        if (index == target->GetSelectedIndex())
            return;
        // The list itself may be null, in which case the panel still switches but starts no
        // interaction.
        TInteractiveEntries *entries = target->EntryList();
        TInteractiveEntry *entry = entries ? entries->Items.First() : nullptr;
        target->SetSelectedIndex(index);
        if (target && entry)
            target->StartInteraction(StackSwitchEventType, entry, nullptr);
    };
}

void TParser_CmdScroll::CheckTarget() const
{
    if (!dynamic_cast<TBrimScrollView *>(TargetCom.data()))
        RaiseError(QStringLiteral("This command''s target component must be a TBrimScrollView type."));
}

void TParser_CmdScroll::doParseCommand(TBrimAniList &AAniItems)
{
    Q_UNUSED(AAniItems)
    CheckTarget();
    auto *view = dynamic_cast<TBrimScrollView *>(TargetCom.data());
    // Leaves before anything is recorded, so a view that cannot scroll vertically keeps its
    // earlier values and its recovery record untouched.
    if (!view->CanVertScroll())
        return;
    SaveInitialPropValues(view, {QStringLiteral("VertPosition")});
    // The view is scrolled directly at the end of this method. There is neither a DirectProc nor
    // an animation, so parsing the command is already running it.
    double position = 0;
    if (IsDoRecovery) {
        if (!HasRecoveryRecord())
            return;
        position = RecoveryNum(kToValue);
    } else {
        SetRecovery({{kToValue, static_cast<double>(view->VertPosition())}});
        // The furthest position is the content height less the visible height: 1000 in a view of
        // 400 gives 600, so the centre is 300 and the bottom 600. Content of 200 gives -200, which
        // the last line lifts to 0.
        const double range = view->MaxValue().height() - view->ViewPortSize().height();
        switch (Int(QStringLiteral("ScrollTo"))) {
        case spCenter:
            // Halves go to the even neighbour: a range of 301 gives 150.5 and so 150.
            position = static_cast<double>(RoundHalfEven(range / 2));
            break;
        case spBottom:
            position = range;
            break;
        default:
            position = 0;
            break;
        }
    }
    // Content shorter than the view has nothing to scroll.
    view->SetVertPosition(static_cast<float>(std::max(0.0, position)));
}

void TParser_CmdColor::doParseCommand(TBrimAniList &AAniItems)
{
    Q_UNUSED(AAniItems)
    TBrimComponent *t = TargetCom;
    // Targets without a published Color are skipped silently, which lets the command stand on any
    // component.
    if (!t || !t->HasPublishedProperty(QStringLiteral("Color")))
        return;
    SaveInitialPropValues(t, {QStringLiteral("Color")});
    quint32 colour = 0;
    if (IsDoRecovery) {
        if (!HasRecoveryRecord())
            return;
        colour = Recovery(kToValue).toUInt();
    } else {
        const quint32 current = t->GetColor();
        colour = Param(kToValue).toUInt();
        // FromValue keeps the new colour and ToValue the old one; the undo branch reads only
        // ToValue.
        SetRecovery({{kFromValue, colour}, {kToValue, current}});
    }
    QPointer<TBrimComponent> target = t;
    DirectProc = [target, colour] {
        if (target)
            target->SetColor(colour);
    };
}

void TParser_CmdTextColor::doParseCommand(TBrimAniList &AAniItems)
{
    Q_UNUSED(AAniItems)
    TBrimComponent *t = TargetCom;
    if (!t)
        return;
    // The property is found by name through the meta-object, so any component class that declares
    // a TextColor can be coloured without a cast to that class.
    const QMetaObject *mo = t->metaObject();
    const int index = mo->indexOfProperty("TextColor");
    if (index < 0)
        return;
    const QMetaProperty prop = mo->property(index);
    // True for an enumeration and for any type Qt can convert to quint32. Only then is the
    // property read and written as a number.
    const bool ordinal = prop.metaType().flags().testFlag(QMetaType::IsEnumeration)
                         || QMetaType::canConvert(prop.metaType(), QMetaType::fromType<quint32>());
    SaveInitialPropValues(t, {QStringLiteral("TextColor")});
    quint32 colour = 0;
    if (IsDoRecovery) {
        if (!HasRecoveryRecord())
            return;
        colour = Recovery(kToValue).toUInt();
    } else {
        quint32 current = 0;
        // A colour that cannot be read is recorded as 0, and that is what an undo would then
        // write.
        if (ordinal && prop.isReadable()) {
            bool ok = false;
            current = prop.read(t).toUInt(&ok);
            if (!ok)
                current = 0;
        }
        colour = Param(kToValue).toUInt();
        SetRecovery({{kFromValue, colour}, {kToValue, current}});
    }
    // Tested after the record is stored, so a property that cannot be written still leaves a
    // recovery record but gets no DirectProc.
    if (!ordinal || !prop.isWritable())
        return;
    QPointer<TBrimComponent> target = t;
    // The index stays good for the closure because it belongs to the class of the target, which
    // does not change during the object's life.
    DirectProc = [target, index, colour] {
        if (!target)
            return;
        try {
            target->metaObject()->property(index).write(target.data(), QVariant::fromValue(colour));
        } catch (...) {
            // A text colour that cannot be set changes nothing.
        }
    };
}

void TParser_CmdText::doParseCommand(TBrimAniList &AAniItems)
{
    Q_UNUSED(AAniItems)
    TBrimComponent *t = TargetCom;
    // Either property is enough, as a text component may publish its text under one name or the
    // other.
    if (!t
        || (!t->HasPublishedProperty(QStringLiteral("Text")) && !t->HasPublishedProperty(QStringLiteral("MultilineText"))))
        return;
    SaveInitialPropValues(t, {QStringLiteral("Text")});
    auto *textCom = dynamic_cast<TBrimTextComponent *>(t);
    QString text;
    if (IsDoRecovery) {
        if (!HasRecoveryRecord())
            return;
        text = VarToStrInv(Recovery(kToValue));
    } else {
        // Text components are asked directly; for other components the text comes through the
        // general property access.
        const QString current = textCom ? textCom->Text() : t->GetComponentPropValue(QStringLiteral("Text")).toString();
        text = VarToStrInv(Param(kToValue));
        SetRecovery({{kFromValue, text}, {kToValue, current}});
    }
    QPointer<TBrimComponent> target = t;
    DirectProc = [target, text] {
        if (!target)
            return;
        // Written along the same two ways as it was read. The cast is repeated on the guarded
        // pointer, since the raw pointer from the parse may be stale by now.
        if (auto *tc = dynamic_cast<TBrimTextComponent *>(target.data()))
            tc->SetMultilineText(text);
        else
            target->SetComponentPropValue(QStringLiteral("Text"), text);
    };
}

// ====================================================================== registration

void RegisterInteractiveCmdParsers()
{
    using namespace InteractiveCmdNames;
    // Ties each command name to the function that makes its parser. A new parser class needs a
    // line here as well, or the factory has nothing to create for its name.
    TInteractiveCommandFactory::RegisterParserClass(Visibility, &MakeParser<TParser_CmdVisibility>);
    TInteractiveCommandFactory::RegisterParserClass(Move, &MakeParser<TParser_CmdMove>);
    TInteractiveCommandFactory::RegisterParserClass(Resize, &MakeParser<TParser_CmdResizeState>);
    TInteractiveCommandFactory::RegisterParserClass(Scale, &MakeParser<TParser_CmdScaleState>);
    TInteractiveCommandFactory::RegisterParserClass(Rotate, &MakeParser<TParser_CmdRotateState>);
    TInteractiveCommandFactory::RegisterParserClass(Terminate, &MakeParser<TParser_CmdTerminate>);
    TInteractiveCommandFactory::RegisterParserClass(PopupState, &MakeParser<TParser_CmdPopupState>);
    TInteractiveCommandFactory::RegisterParserClass(Hover, &MakeParser<TParser_CmdHover>);
    TInteractiveCommandFactory::RegisterParserClass(SwitchStack, &MakeParser<TParser_CmdStackState>);
    TInteractiveCommandFactory::RegisterParserClass(Scroll, &MakeParser<TParser_CmdScroll>);
    TInteractiveCommandFactory::RegisterParserClass(SetColor, &MakeParser<TParser_CmdColor>);
    TInteractiveCommandFactory::RegisterParserClass(SetTextColor, &MakeParser<TParser_CmdTextColor>);
    TInteractiveCommandFactory::RegisterParserClass(SetText, &MakeParser<TParser_CmdText>);
}
