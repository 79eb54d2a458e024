/*
 * Turns hotspot rectangles into text and XML attributes and back, and runs the float animation
 * over the shared clock. Start fixes the starting value and time and registers with the clock.
 * Each Tick then works out the value from the elapsed time alone, so uneven or dropped frames do
 * not change the course. Natural ends, Stop and Ternimate all take the animation off the clock
 * before Finish calls the handler. Properties are reached by name through ReadProperty and
 * WriteProperty, which try the control's own names first and Qt properties after.
 */
#include "interactions/UBrimInteractiveTypes.h"

#include "interactions/UBrimAniClock.h"
#include "platform/PlatformControl.h"

#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <QEasingCurve>
#include <QRegularExpression>

#include <cmath>

// Only all four edges at exactly 0 count as empty: a zero-size rectangle at (5,5) does not. A
// default QRectF does, so text that fails to parse gives an empty area.
bool IsEmptyAreaRect(const QRectF &rect)
{
    return rect.left() == 0 && rect.top() == 0 && rect.right() == 0 && rect.bottom() == 0;
}

// The half-open test gives a shared edge to one area only: with areas 0 to 10 and 10 to 20, x = 10
// hits the second. QRectF::contains would accept the edge for both.
bool AreaRectContains(const QRectF &rect, const QPointF &point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
           && point.y() < rect.bottom();
}

QString AreaCoordsToStr(const QRectF &rect)
{
    return QLatin1Char('(') + FloatToStrInv(rect.left()) + QLatin1Char(',') + FloatToStrInv(rect.top())
           + QLatin1Char(',') + FloatToStrInv(rect.right()) + QLatin1Char(',') + FloatToStrInv(rect.bottom())
           + QLatin1Char(')');
}

QRectF AreaCoordsFromStr(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,()]"));
    // Skipping empty parts drops the pieces outside the brackets, so "(10,20,110,70)" yields
    // exactly four.
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return QRectF();
    double v[4];
    for (int i = 0; i < 4; ++i)
        if (!TryStrToFloatInv(parts[i], v[i]))
            return QRectF();
    // Built from two corner points because the four-number QRectF constructor takes width and
    // height, not right and bottom.
    return QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
}

TBrimLinkArea::TBrimLinkArea() : ID(QLatin1Char('{') + NewGUIDString() + QLatin1Char('}')) {}

// The ID is copied too, so afterwards both areas carry the same one.
void TBrimLinkArea::Assign(const TBrimLinkArea &source)
{
    ID = source.ID;
    Shape = source.Shape;
    Coords = source.Coords;
    Alt = source.Alt;
}

void WriteLinkAreaXml(pugi::xml_node ANode, const TBrimLinkArea &AArea)
{
    WriteAttrInt(ANode, QStringLiteral("shape"), static_cast<int>(AArea.Shape));
    WriteAttrStr(ANode, QStringLiteral("alt"), AArea.Alt);
    WriteAttrStr(ANode, QStringLiteral("ID"), AArea.ID);
    WriteAttrStr(ANode, QStringLiteral("coords"), AreaCoordsToStr(AArea.Coords));
}

void ReadLinkAreaXml(const pugi::xml_node &ANode, TBrimLinkArea &AArea)
{
    AArea.Coords = AreaCoordsFromStr(ReadAttrStr(ANode, QStringLiteral("coords")));
    AArea.Alt = ReadAttrStr(ANode, QStringLiteral("alt"));
    AArea.ID = ReadAttrStr(ANode, QStringLiteral("ID"));
    AArea.Shape = static_cast<TBrimLinkAreaShape>(ReadAttrInt(ANode, QStringLiteral("shape"), 0));
}

TBrimFloatAni::TBrimFloatAni(QObject *parent) : QObject(parent) {}

TBrimFloatAni::~TBrimFloatAni()
{
    // A target freed with its animations reports nothing: whoever waits for
    // the end watches the target itself.
    AniClock().RemoveAni(this);
}

// Never below 1, because Tick divides by it and takes a remainder with it. The cap of 1e7 seconds
// keeps the rounding within range; 0.2 gives 200.
qint64 TBrimFloatAni::DurationMs() const
{
    if (!std::isfinite(Duration) || Duration <= 0)
        return 1;
    return std::max<qint64>(1, std::llround(std::min(Duration, 1e7) * 1000));
}

// Also -1 when nothing is running. Started at 1000 with 0.2 seconds and AutoReverse, it gives
// 1400.
qint64 TBrimFloatAni::EndTime() const
{
    if (!FRunning || Loop)
        return -1;
    return FStartTime + DurationMs() * (AutoReverse ? 2 : 1);
}

void TBrimFloatAni::Start()
{
    if (FRunning)
        return;
    IsFinishByTernimate = false;
    QObject *target = FTarget;
    double current = StartValue;
    // The property is read only for StartFromCurrent; if that fails, the handler runs without the
    // clock ever knowing this animation.
    if (!target || (StartFromCurrent && !ReadProperty(target, PropertyName, current))) {
        Finish();
        return;
    }
    FFrom = StartFromCurrent ? current : StartValue;
    FStartTime = AniClock().Now();
    FRunning = true;
    // Shows the starting value at once instead of waiting for the first frame.
    WriteProperty(target, PropertyName, FFrom);
    AniClock().AddAni(this);
}

// Duration, StopValue and the curve are read again on each call; only FFrom and FStartTime stay as
// Start left them.
void TBrimFloatAni::Tick(qint64 ANow)
{
    if (!FRunning)
        return;
    QObject *target = FTarget;
    if (!target) {
        // The target went without freeing its animation (it is no parent).
        FRunning = false;
        AniClock().RemoveAni(this);
        IsFinishByTernimate = true;
        Finish();
        return;
    }
    const qint64 span = DurationMs();
    const qint64 total = span * (AutoReverse ? 2 : 1);
    // A start time later than ANow, possible after ShiftStart, holds the animation at its
    // beginning.
    qint64 elapsed = std::max<qint64>(0, ANow - FStartTime);
    bool ended = false;
    if (Loop)
        elapsed %= total;
    else if (elapsed >= total) {
        elapsed = total;
        ended = true;
    }
    // The way back retraces the same curve: with a span of 200, an elapsed time of 300 becomes
    // 100, and the end at 400 becomes 0, which is FFrom.
    const qint64 within = AutoReverse && elapsed > span ? total - elapsed : elapsed;
    QEasingCurve::Type curve = QEasingCurve::Linear;
    const bool out = AnimationType == atOut;
    switch (Interpolation) {
    case itCircular:
        curve = out ? QEasingCurve::OutCirc : AnimationType == atInOut ? QEasingCurve::InOutCirc : QEasingCurve::InCirc;
        break;
    case itBack:
        curve = out ? QEasingCurve::OutBack : AnimationType == atInOut ? QEasingCurve::InOutBack : QEasingCurve::InBack;
        break;
    case itElastic:
        curve = out ? QEasingCurve::OutElastic
                    : AnimationType == atInOut ? QEasingCurve::InOutElastic : QEasingCurve::InElastic;
        break;
    case itBounce:
        curve = out ? QEasingCurve::OutBounce
                    : AnimationType == atInOut ? QEasingCurve::InOutBounce : QEasingCurve::InBounce;
        break;
    case itLinear:
        break;
    }
    // Back and elastic curves leave the range 0 to 1, so the written value can pass beyond FFrom
    // or StopValue for a while.
    const double progress = QEasingCurve(curve).valueForProgress(static_cast<double>(within) / span);
    WriteProperty(target, PropertyName, FFrom + (StopValue - FFrom) * progress);
    if (!ended)
        return;
    // Cleared before Finish, so the handler finds the animation stopped and may start it again.
    FRunning = false;
    AniClock().RemoveAni(this);
    Finish();
}

// Calls a copy, so the callable outlives the animation's own member if that is freed or replaced
// during the call.
void TBrimFloatAni::Finish()
{
    // The handler may free the animation: nothing of it is touched after.
    const auto handler = OnFinish;
    if (handler)
        handler(this);
}

void TBrimFloatAni::Stop(bool AJumpToEnd)
{
    if (!FRunning)
        return;
    FRunning = false;
    AniClock().RemoveAni(this);
    // With AutoReverse the run ends where it began, hence FFrom as the final value.
    if (AJumpToEnd)
        WriteProperty(FTarget, PropertyName, AutoReverse ? FFrom : StopValue);
    Finish();
}

void TBrimFloatAni::Ternimate()
{
    // Set before the handler runs so that it can read it; the next Start clears it.
    IsFinishByTernimate = true;
    if (FRunning) {
        // Stops where it is now, not at the last frame drawn.
        if (EndTime() < 0 || AniClock().Now() < EndTime())
            Tick(AniClock().Now());
        FRunning = false;
        AniClock().RemoveAni(this);
    }
    Finish();
}

namespace {

TControl *AsControl(QObject *AObject)
{
    return qobject_cast<TControl *>(AObject);
}

} // namespace

// AValue stays untouched on failure, including a property whose content does not convert to a
// number.
bool TBrimFloatAni::ReadProperty(QObject *ATarget, const QString &AName, double &AValue)
{
    if (!ATarget)
        return false;
    if (TControl *c = AsControl(ATarget)) {
        const std::pair<const char *, double> known[] = {
            {"Position.X", c->X()},          {"Position.Y", c->Y()},          {"Opacity", c->Opacity()},
            {"Width", c->Width()},           {"Height", c->Height()},         {"Scale.X", c->Scale().x()},
            {"Scale.Y", c->Scale().y()},     {"RotateAngle", c->RotationAngle()}};
        for (const auto &[name, value] : known)
            if (AName == QLatin1String(name)) {
                AValue = value;
                return true;
            }
    }
    const QVariant v = ATarget->property(AName.toLatin1().constData());
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!v.isValid() || !ok)
        return false;
    AValue = d;
    return true;
}

// Refuses NaN and infinite values. Setting one half of a position or scale keeps the other as it
// is now, so separate animations can drive X and Y of one control together.
bool TBrimFloatAni::WriteProperty(QObject *ATarget, const QString &AName, double AValue)
{
    if (!ATarget || !std::isfinite(AValue))
        return false;
    if (TControl *c = AsControl(ATarget)) {
        const float v = static_cast<float>(AValue);
        if (AName == QLatin1String("Position.X"))
            c->SetPosition(QPointF(v, c->Y()));
        else if (AName == QLatin1String("Position.Y"))
            c->SetPosition(QPointF(c->X(), v));
        else if (AName == QLatin1String("Opacity"))
            c->SetOpacity(v);
        else if (AName == QLatin1String("Width"))
            c->SetWidth(v);
        else if (AName == QLatin1String("Height"))
            c->SetHeight(v);
        else if (AName == QLatin1String("Scale.X"))
            c->SetScale(QPointF(v, c->Scale().y()));
        else if (AName == QLatin1String("Scale.Y"))
            c->SetScale(QPointF(c->Scale().x(), v));
        else if (AName == QLatin1String("RotateAngle"))
            c->SetRotationAngle(v);
        else
            return ATarget->setProperty(AName.toLatin1().constData(), AValue);
        return true;
    }
    // For a name the class does not declare, Qt stores a dynamic property and still returns false.
    return ATarget->setProperty(AName.toLatin1().constData(), AValue);
}
