/*
 * Draws the page rulers and starts guide line drags out of them. The manager builds a top layer
 * holding the corner and the horizontal ruler, and puts the vertical ruler directly into the
 * container. A ruler owns one content control, which does the painting and hands its pointer input
 * back to the ruler. On a paint the content reads mode, zoom and page origin from the container,
 * RulerTicks turns them into a tick list, and the ticks touching the exposed part are drawn. A
 * press only arms a drag; the first move after it passes the drag to the container.
 */
#include "editor/UBrimRuler.h"

#include "editor/UBrimGuideLine.h"
#include "editor/UBrimPageWorkContainer.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/pages/UProjectEvents.h"
#include "resources/UBrimTypes.h"
#include "talvik/TalvikSystemUtils.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QMenu>
#include <QStyleOptionGraphicsItem>

#include <cmath>
#include <cstdlib>

namespace {

constexpr TAlphaColor RulerFillColor = 0xFFE5E5E5;
constexpr TAlphaColor TickColor = 0xFFB9B9B9;
constexpr TAlphaColor OriginTickColor = 0xFFFE4066;
constexpr TAlphaColor LabelColor = 0xFF1A1A1A;
// A negative Start means that the tick has no line. Paint tests for Start >= 0, so the 0 of a tick
// crossing the whole ruler still counts as a line.
constexpr float NoLine = -1;

// The zoom bands compare the single-precision zoom with decimal constants in
// double precision: a zoom stored as 0.2f lies just above 0.2.
bool Above(float AScale, double ABound)
{
    // The widening to double decides the band at its edge: 0.3f becomes slightly more than 0.3, so
    // a pixel ruler at zoom 0.3f already gets the label period 10 and not 20.
    return double(AScale) > ABound;
}

} // namespace

// Lower zooms give longer periods, because the ticks lie closer together. At zoom 0.25 a pixel
// ruler has ticks 2.5 units apart and a label on each 20th, so labels are 50 units apart. The
// results are multiples of 10 and never 0, since MakeTick divides by them.
int RulerLabelPeriod(TBrimRulerMode AMode, float AScale)
{
    const bool pixel = AMode == rmPixel;
    if (!Above(AScale, 0.1))
        return pixel ? 60 : 100;
    if (!Above(AScale, 0.2))
        return pixel ? 40 : 50;
    if (!Above(AScale, 0.3))
        return 20;
    if (!Above(AScale, 0.6))
        return pixel ? 10 : 20;
    return 10;
}

// Pixel mode puts a tick at each 10 page pixels, percent mode at each percent of the page. A page
// 800 long at zoom 0.5 gives a percent step of 4 view units.
float RulerTickStep(const TRulerTickParams &AParams)
{
    if (AParams.Mode == rmPercent)
        return AParams.PageLength * AParams.Scale / 100.0f;
    return 10.0f * AParams.Scale;
}

namespace {

// i counts steps away from the origin on either side, so it is not negative for ticks left of or
// above it. The period m is tested first, then multiples of 5, then the rest: on a horizontal
// pixel ruler at zoom 1, tick 10 starts at 0, tick 5 at 9.5 and tick 3 at 14.5.
TRulerTick MakeTick(const TRulerTickParams &P, int m, float d, int i, float x)
{
    const float s = P.Scale;
    TRulerTick t;
    t.Index = i;
    t.Pos = x;
    // A 1-unit line centred on a half coordinate fills one pixel row instead of blurring over two:
    // 12.3 rounds to 12 and is drawn at 11.5.
    t.LinePos = float(RoundHalfEven(x)) - 0.5f;
    t.Start = NoLine;
    if (i % m == 0) {
        t.IsOrigin = i == 0;
        t.Start = 0;
    } else if (i % 5 != 0) {
        // Minor ticks only when they are far enough apart.
        const bool minorOn = P.IsHori ? (P.Mode == rmPixel ? Above(s, 0.3) : Above(s, 0.6)) : Above(s, 0.3);
        if (minorOn)
            t.Start = P.IsHori ? 14.5f : 15.0f;
    } else if (P.IsHori && P.Mode == rmPercent) {
        t.Start = Above(s, 0.6) ? 9.5f : Above(s, 0.3) ? 14.5f : NoLine;
    } else {
        t.Start = Above(s, 0.2) ? 9.5f : Above(s, 0.1) ? 14.5f : NoLine;
    }
    // The origin gets no label, being marked by its colour instead.
    if (i > 0 && i % m == 0) {
        // A horizontal label is written to the right of its tick and needs two steps of room. With
        // step 10 and length 500 the tick at 480 may carry a label, the one at 490 may not.
        const bool fits = !P.IsHori || x + 2 * d <= P.Length;
        if (fits)
            t.Label = P.Mode == rmPercent ? QString::number(i)
                                          : QString::number(std::llabs(RoundHalfEven((x - P.Origin) / s)));
    }
    return t;
}

} // namespace

QVector<TRulerTick> RulerTicks(const TRulerTickParams &P)
{
    QVector<TRulerTick> ticks;
    // The loops below advance by d, so they need a positive step to come to an end. The negated
    // comparisons turn away NaN as well.
    const float d = RulerTickStep(P);
    // An empty page in percent mode (or no zoom) has no step: nothing to draw.
    if (!(d > 0) || !(P.Scale > 0))
        return ticks;
    const int m = RulerLabelPeriod(P.Mode, P.Scale);
    float x = P.Origin;
    int i = 0;
    // Starting at the origin keeps the index tied to the page when it is scrolled: an origin left
    // of 0 yields ticks with negative positions, which Paint skips if they do not touch the
    // exposed part.
    while (x <= P.Length) {
        ticks.append(MakeTick(P, m, d, i, x));
        ++i;
        x += d;
    }
    x = P.Origin;
    i = 0;
    // Runs up to one step past the near edge, so that a tick just outside is still listed and its
    // label can reach into view.
    while (x > -d) {
        // Index 0 was dealt with by the loop above; adding it here would draw the origin twice.
        if (i > 0)
            ticks.append(MakeTick(P, m, d, i, x));
        ++i;
        x -= d;
    }
    return ticks;
}

// --- TBrimRulerManager

TBrimRulerManager::TBrimRulerManager(TBrimPageWorkContainer *AContainer) : FContainer(AContainer)
{
    FTopLay = new TControl(AContainer);
    FTopLay->SetHitTest(false);
    FTopLay->SetParentControl(AContainer);
    FTopLay->SetSize(AContainer->Width(), FRulerSize);

    FRulerCorner = new TRulerCorner(FTopLay, AContainer);
    FRulerCorner->SetParentControl(FTopLay);
    FRulerCorner->SetSize(FRulerSize, FRulerSize);

    FHoriRuler = new TRuler(FTopLay, AContainer, true);
    FHoriRuler->SetParentControl(FTopLay);
    FHoriRuler->SetHeight(FRulerSize);

    FVertRuler = new TRuler(AContainer, AContainer, false);
    FVertRuler->SetParentControl(AContainer);
    FVertRuler->SetWidth(FRulerSize);

    FHoriRuler->Content()->SetRulerEdgeColor(0xFFB9B9B9);
    FVertRuler->Content()->SetRulerEdgeColor(0xFFB9B9B9);
}

// The manager deletes none of its controls; they were created with the container or the top layer
// as owner.
TBrimRulerManager::~TBrimRulerManager() = default;

// The mode is not copied to the rulers. They ask the manager for it while painting, so a repaint
// is enough to apply it.
void TBrimRulerManager::SetRulerMode(TBrimRulerMode AValue)
{
    FRulerMode = AValue;
    Repaint();
}

void TBrimRulerManager::SetRulerEdgeColor(TAlphaColor AValue)
{
    FRulerEdgeColor = AValue;
    FHoriRuler->Content()->SetRulerEdgeColor(AValue);
    FVertRuler->Content()->SetRulerEdgeColor(AValue);
}

void TBrimRulerManager::SetIsShow(bool AValue)
{
    FIsShow = AValue;
    FTopLay->SetVisible(AValue);
    // The vertical ruler is not a child of the top layer, so it has to be switched separately.
    FVertRuler->SetVisible(AValue);
    FContainer->DefaultHoriButton()->SetVisible(AValue);
    FContainer->DefaultVertButton()->SetVisible(AValue);
    FContainer->LayoutChildren();
    for (TGuideLineButton *b : FContainer->Buttons())
        b->Repaint();
}

void TBrimRulerManager::Repaint()
{
    if (!FHoriRuler)
        return;
    FHoriRuler->Content()->Repaint();
    FVertRuler->Content()->Repaint();
}

// --- TRulerCorner

TRulerCorner::TRulerCorner(TControl *AOwner, TBrimPageWorkContainer *AContainer)
    : TControl(AOwner), FContainer(AContainer)
{
}

void TRulerCorner::Paint(TCanvas &Canvas)
{
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, 1, TBrush(TBrushKind::Solid, RulerFillColor));
}

// --- TRulerContent

TRulerContent::TRulerContent(TRuler *ARuler) : TControl(ARuler), FRuler(ARuler)
{
    SetParentControl(ARuler);
    SetSize(ARuler->Width(), ARuler->Height());
    // For the exposed part: lines dragged over the ruler repaint thin strips of it.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
}

void TRulerContent::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    // Paint receives no style option, so the exposed rectangle is kept in a member for the time of
    // the call. Empty stands for the whole ruler.
    FExposed = option ? option->exposedRect : QRectF();
    TControl::paint(painter, option, widget);
    FExposed = QRectF();
}

void TRulerContent::SetRulerEdgeColor(TAlphaColor AValue)
{
    FRulerEdgeColor = AValue;
    // FRulerEdgeColor only answers the getter; the edge line is drawn with FEdgeStroke, so both
    // must change together.
    FEdgeStroke.Color = AValue;
    Repaint();
}

// Returns false while there is no page surface; P is then left as it was and must not be used.
bool TRulerContent::TickParams(TRulerTickParams &P) const
{
    TBrimPageWorkContainer *container = FRuler->Container();
    TControl *surface = container ? container->WorkerContent() : nullptr;
    if (!surface)
        return false;
    P.Mode = container->RulerManager() ? container->RulerManager()->RulerMode() : rmPixel;
    P.IsHori = FRuler->IsHori();
    P.Scale = container->WorkerScale();
    // Going through absolute coordinates takes in the scroll position and whatever lies between
    // the page and the ruler.
    const QPointF origin = AbsoluteToLocal(surface->LocalToAbsolute(QPointF(0, 0)));
    P.Origin = float(P.IsHori ? origin.x() : origin.y());
    P.PageLength = P.IsHori ? surface->Width() : surface->Height();
    P.Length = P.IsHori ? Width() : Height();
    return true;
}

// Works the ticks out again from the container's present state; no list is kept from a paint.
QVector<TRulerTick> TRulerContent::CurrentTicks() const
{
    TRulerTickParams p;
    if (!TickParams(p))
        return {};
    return RulerTicks(p);
}

void TRulerContent::Paint(TCanvas &Canvas)
{
    TRulerTickParams p;
    if (!TickParams(p))
        return;
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, 1, FFill);

    TTextLayoutParams text;
    QString family;
    // A failing font lookup must not stop the painting; the family name then stays empty.
    try {
        family = GetDefaultFontFamily();
    } catch (...) {
    }
    text.Font = QFont(family);
    // Sizes in pixels, as every other length of the ruler: in points the
    // vertical ruler's four-digit labels are wider than its 20 pixels.
    text.Font.setPixelSize(p.IsHori ? 9 : 8);
    text.Color = LabelColor;
    text.VertAlign = TTextAlign::Leading;
    text.HorzAlign = p.IsHori ? TTextAlign::Leading : TTextAlign::Trailing;
    text.WordWrap = false;

    const float thickness = p.IsHori ? Height() : Width();
    // Ticks and labels wholly outside the exposed part draw nothing there
    // (a label is given room beyond its box: its text is not clipped to it).
    const QRectF exposed = FExposed.isEmpty() ? LocalRect() : FExposed.adjusted(-2, -2, 2, 2);
    for (const TRulerTick &t : RulerTicks(p)) {
        const QRectF tick = p.IsHori ? QRectF(t.LinePos - 1, 0, 2, RulerSize + 1) : QRectF(0, t.LinePos - 1, RulerSize + 1, 2);
        const QRectF label = (p.IsHori ? QRectF(t.Pos + 2, 0, 100, 20) : QRectF(0, t.Pos - 10, 20, 100)).adjusted(-20, -20, 20, 20);
        if (!exposed.intersects(tick) && !exposed.intersects(label))
            continue;
        if (t.Start >= 0) {
            // A copy, so that the tick colours do not change the member.
            TStrokeBrush stroke = FStroke;
            stroke.Color = t.IsOrigin ? OriginTickColor : TickColor;
            if (p.IsHori)
                Canvas.DrawLine(QPointF(t.LinePos, t.Start), QPointF(t.LinePos, RulerSize), 1, stroke);
            else
                Canvas.DrawLine(QPointF(t.Start, t.LinePos), QPointF(RulerSize, t.LinePos), 1, stroke);
        }
        if (!t.Label.isEmpty()) {
            text.Text = t.Label;
            const QRectF r = p.IsHori ? QRectF(t.Pos + 2, 0, 100, 20) : QRectF(0, t.Pos - 10, 20, 100);
            Canvas.FillText(r, text, 1);
        }
    }
    // Drawn after the ticks, so the edge line runs over their ends.
    if (p.IsHori)
        Canvas.DrawLine(QPointF(0, Height()), QPointF(Width(), Height()), 1, FEdgeStroke);
    else
        Canvas.DrawLine(QPointF(Width(), 0), QPointF(Width(), Height()), 1, FEdgeStroke);
    Q_UNUSED(thickness);
}

void TRulerContent::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    FRuler->ContentMouseDown(Button, Shift, X, Y);
}

void TRulerContent::MouseMove(TShiftState Shift, float X, float Y)
{
    FRuler->ContentMouseMove(Shift, X, Y);
}

void TRulerContent::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // The ruler ends its drag before the menu opens.
    FRuler->ContentMouseUp(Button, Shift, X, Y);
    if (Button == TMouseButton::mbRight && FPopupMenu)
        FPopupMenu->popup(QCursor::pos());
}

// --- TRuler

TRuler::TRuler(TControl *AOwner, TBrimPageWorkContainer *AContainer, bool AIsHori)
    : TControl(AOwner), FIsHori(AIsHori), FContainer(AContainer)
{
    SetClipChildren(true);
    // The size has to be set before the content is created, since its constructor copies it.
    SetSize(RulerSize, RulerSize);
    FContent = new TRulerContent(this);
    PageLockedMessages()->RegObserver(this);
}

TRuler::~TRuler()
{
    Destroying();
    // Without this the message list would keep a pointer to a deleted ruler.
    PageLockedMessages()->UnRegObserver(this);
}

void TRuler::Paint(TCanvas &Canvas)
{
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, 1, TBrush(TBrushKind::Solid, RulerFillColor));
}

void TRuler::DoObserverNotify(TMessageBase *message)
{
    // Other messages leave the lock alone. Outside a team project the ruler is unlocked whatever
    // the message says.
    if (auto *m = dynamic_cast<TBrimPageLockedMessage *>(message))
        FIsLocked = FContainer && FContainer->IsTeamProject() && !m->IsCanEdit;
}

void TRuler::ContentMouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    if (FIsLocked || Shift.testFlag(TShiftStateFlag::ssRight) || Button == TMouseButton::mbRight)
        return;
    FMouseDownPos = QPointF(X, Y);
    FIsDrag = true;
}

void TRuler::ContentMouseMove(TShiftState Shift, float X, float Y)
{
    if (!FIsDrag || !FContainer)
        return;
    // Cleared at the first move, so one press starts one guide line at most.
    FIsDrag = false;
    // From the top ruler a horizontal line (its handle on the left ruler) at
    // the pointer's height; from the left ruler a vertical line.
    const QPointF absolute = FContent->LocalToAbsolute(QPointF(X, Y));
    FContainer->StartGuideLineDrag(!FIsHori, absolute);
    Q_UNUSED(Shift);
}

void TRuler::ContentMouseUp(TMouseButton, TShiftState, float, float)
{
    FIsDrag = false;
}
