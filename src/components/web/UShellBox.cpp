/*
 * Draws a phone or tablet frame as vector shapes and works out where the usable screen lies inside
 * it. A paint runs in one direction: ComputeFactors turns the control's size into scale factors,
 * ComputeLayout turns those into rectangles, and Paint and its Draw helpers fill or stroke them.
 * The geometry functions are static and touch no state, so ComputeScreenRect gets an answer
 * without painting. Landscape is the portrait device turned counter-clockwise, so the portrait top
 * margin lies on the left. CalculateSizeByContentSize goes the opposite way, from a content size
 * to a shell size. FScreenRect is written only by Paint, so it lags behind the setters until the
 * next paint.
 */
#include "components/web/UShellBox.h"

#include "libs/vxlib/UGraphicsUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <QFont>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Relies on stAndroid being the first and stIPad the last enumerator. Paint leaves out the outline
// for a value outside that range, so a new type has to be added between the two or this test moved
// along.
bool IsKnownShellType(TShellType AType)
{
    return AType >= stAndroid && AType <= stIPad;
}

// ---------------------------------------------------------------- icon outlines
// Drawn in their own units with the top-left of their bounds at the origin.

QPainterPath ShellMenuIcon()
{
    QPainterPath p;
    // Bars 2.2 high at a pitch of 4.8 leave gaps of 2.6 and give an icon of 20 x 11.8.
    for (float y : {0.0f, 4.8f, 9.6f})
        p.addRoundedRect(QRectF(0, y, 20, 2.2), 1.1, 1.1);
    return p;
}

QPainterPath ShellHomeIcon()
{
    QPainterPath p;
    // The roof's tip is at half of 25.7, and the walls are inset by (25.7 - 16.7) / 2 = 4.5, so
    // the house is symmetrical. Roof and walls share the edge at y = 8.2, which simplified()
    // merges into one outline.
    p.moveTo(0, 8.2);
    p.lineTo(12.85, 0);
    p.lineTo(25.7, 8.2);
    p.closeSubpath();
    p.addRect(QRectF(4.5, 8.2, 16.7, 8.4));
    return p.simplified();
}

QPainterPath ShellBackIcon()
{
    // The centre line of the arrow's shaft: right along the top, clockwise round a half ellipse
    // from (13.5, 4) to (13.5, 14.5), then back to the left. The stroker turns this open line into
    // a filled band 2 wide, because the icons are painted by filling.
    QPainterPath turn;
    turn.moveTo(5, 4);
    turn.lineTo(13.5, 4);
    turn.arcTo(QRectF(7.5, 4, 12, 10.5), 90, -180);
    turn.lineTo(6, 14.5);
    QPainterPathStroker stroker;
    stroker.setWidth(2);
    stroker.setCapStyle(Qt::FlatCap);
    QPainterPath p = stroker.createStroke(turn);
    QPainterPath head;
    head.moveTo(0, 4);
    head.lineTo(6.5, 0);
    head.lineTo(6.5, 8);
    head.closeSubpath();
    p.addPath(head);
    // The head reaches to x = 6.5 and the shaft begins at x = 5, so they overlap. Under the
    // default odd-even rule that overlap would be a hole; the winding rule keeps it filled, and it
    // has to be set before simplified() resolves the overlap.
    p.setFillRule(Qt::WindingFill);
    return p.simplified().translated(0, 0.5);
}

// Three nested arcs over a wedge, about 12.5 x 9.
QPainterPath ShellWifiIcon()
{
    QPainterPath p;
    // The common centre of the arcs, at the bottom tip. A quarter circle of radius 9 spans 9 * cos
    // 45° = 6.364 to each side, so this x puts the left end close to 0.
    const QPointF c(6.36, 9);
    auto ring = [&](qreal outer, qreal inner) {
        QPainterPath r;
        r.moveTo(c);
        r.arcTo(QRectF(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer), 45, 90);
        r.closeSubpath();
        // Each ring is a pie slice from 45 to 135 degrees with a smaller slice cut out. An inner
        // radius of 0 skips the cut, which leaves the solid wedge at the bottom.
        if (inner > 0) {
            QPainterPath hole;
            hole.moveTo(c);
            hole.arcTo(QRectF(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner), 45, 90);
            hole.closeSubpath();
            r = r.subtracted(hole);
        }
        p.addPath(r);
    };
    ring(9, 7.5);
    ring(6.1, 4.6);
    ring(3.2, 0);
    const QRectF b = p.boundingRect();
    return p.translated(-b.left(), -b.top());
}

// The path scaled uniformly by AScale and placed with its bounds' top-left at APos.
QPainterPath PlacePath(const QPainterPath &APath, qreal AScale, const QPointF &APos)
{
    // QTransform applies the last added operation first: points are scaled, then moved. APos is
    // therefore in target units and is not scaled itself. Taking off the bounds' top-left
    // beforehand lets callers pass paths that lie anywhere, such as the rotated navigation icons.
    QTransform t;
    t.translate(APos.x(), APos.y());
    t.scale(AScale, AScale);
    const QRectF b = APath.boundingRect();
    return t.map(APath.translated(-b.left(), -b.top()));
}

// The path scaled to fit the box (keeping its proportions) and centred in it.
QPainterPath FitPath(const QPainterPath &APath, const QRectF &ABox)
{
    const QRectF b = APath.boundingRect();
    // A path without area would make the divisions below divide by zero; an empty path draws
    // nothing instead.
    if (b.width() <= 0 || b.height() <= 0)
        return QPainterPath();
    // The smaller ratio decides, so the path touches the box in one direction and is centred in
    // the other.
    const qreal f = std::min(ABox.width() / b.width(), ABox.height() / b.height());
    const QPointF pos(ABox.left() + (ABox.width() - b.width() * f) / 2,
                      ABox.top() + (ABox.height() - b.height() * f) / 2);
    return PlacePath(APath, f, pos);
}

QRectF Circle(const QPointF &ACentre, float ADiameter)
{
    return QRectF(ACentre.x() - ADiameter / 2, ACentre.y() - ADiameter / 2, ADiameter, ADiameter);
}

void FillSlot(TCanvas &ACanvas, const QRectF &ARect, TAlphaColor AColor, float AOpacity)
{
    // Features a shell type lacks arrive here as default, empty rectangles, so Paint can call this
    // without knowing the type.
    if (ARect.isEmpty())
        return;
    // Half the shorter side as radius gives fully round ends whichever way the slot lies.
    const float r = static_cast<float>(std::min(ARect.width(), ARect.height()) / 2);
    ACanvas.FillRect(ARect, r, r, AllCorners, AOpacity, TBrush(TBrushKind::Solid, AColor));
}

QFont StatusFont(float ASize)
{
    QFont f;
    // Qt does not accept a pixel size of 0 or less, so very small shells stop at 1. Text grows in
    // whole pixels while the shapes around it scale smoothly: 10 * 0.73 gives a font of 7.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(ASize))));
    return f;
}

// Has to use the same font as StatusText, because DrawStatusBar places the neighbouring symbols by
// this width.
qreal StatusTextWidth(const QString &AText, float ASize)
{
    TTextLayoutParams p;
    p.Text = AText;
    p.Font = StatusFont(ASize);
    return TCanvas::TextSize(p, 0).width();
}

void StatusText(TCanvas &ACanvas, const QRectF &ARect, const QString &AText, float ASize, TAlphaColor AColor,
                TTextAlign AAlign, float AOpacity)
{
    TTextLayoutParams p;
    p.Text = AText;
    p.Font = StatusFont(ASize);
    p.Color = AColor;
    p.HorzAlign = AAlign;
    p.VertAlign = TTextAlign::Center;
    ACanvas.FillText(ARect, p, AOpacity);
}

} // namespace

QSizeF GetDefaultShellSize(TShellType AType)
{
    // ComputeFactors and CalculateSizeByContentSize divide by these sizes, or by what is left
    // after GetScreenMargins, so both tables must be changed together and leave a positive screen.
    // For stAndroid that is 344 - 36 = 308 by 702 - 153 = 549.
    switch (AType) {
    case stIOS:
        return QSizeF(340, 702);
    case stTablet:
        return QSizeF(521, 702);
    case stIPad:
        return QSizeF(491, 702);
    default:
        return QSizeF(344, 702);
    }
}

QMarginsF GetScreenMargins(TShellType AType)
{
    // Left and right are equal for each type. ComputeLayout depends on this: it reads left() for
    // both long edges in either direction.
    switch (AType) {
    case stIOS:
        return QMarginsF(20, 83, 20, 83);
    case stTablet:
        return QMarginsF(35, 58, 35, 68);
    case stIPad:
        return QMarginsF(32, 67, 32, 67);
    default:
        return QMarginsF(18, 63, 18, 90);
    }
}

float GetShellCornerRadius(TShellType AType)
{
    switch (AType) {
    case stAndroid:
        return 40;
    case stIOS:
        return 45;
    case stTablet:
    case stIPad:
        return 25;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- the control

TShellBox::TShellBox(TControl *AOwner) : TControl(AOwner)
{
    FStroke.Thickness = 1;
    SetHitTest(false);
}

TShellBox::~TShellBox() = default;

void TShellBox::SetShellBorderColor(TAlphaColor AValue)
{
    // The setters do not compare with the old value, so each call asks for a repaint.
    FShellBorderColor = AValue;
    Repaint();
}

void TShellBox::SetShellBackground(TAlphaColor AValue)
{
    FShellBackground = AValue;
    // The default FButtonColor lasts only until the first call of this setter. Even setting the
    // background it already has replaces that grey with one of these two.
    FButtonColor = IsLightColor(AValue) ? 0xFF808080 : 0xFF999999;
    Repaint();
}

void TShellBox::SetScreenColor(TAlphaColor AValue)
{
    FScreenColor = AValue;
    Repaint();
}

void TShellBox::SetScreenBorderColor(TAlphaColor AValue)
{
    FScreenBorderColor = AValue;
    Repaint();
}

void TShellBox::SetScreenBorderVisible(bool AValue)
{
    FScreenBorderVisible = AValue;
    Repaint();
}

void TShellBox::SetShowStatusBar(bool AValue)
{
    FShowStatusBar = AValue;
    Repaint();
}

void TShellBox::SetShowVolumnButtons(bool AValue)
{
    FShowVolumnButtons = AValue;
    Repaint();
}

void TShellBox::SetDirection(TDirection AValue)
{
    FDirection = AValue;
    Repaint();
}

void TShellBox::SetShellType(TShellType AValue)
{
    FShellType = AValue;
    Repaint();
}

void TShellBox::SetShellStyle(TShellStyle AValue)
{
    FShellStyle = AValue;
    Repaint();
}

void TShellBox::SetScreenBorderStretchMode(TScreenBorderStretchMode AValue)
{
    FScreenBorderStretchMode = AValue;
    Repaint();
}

QRectF TShellBox::ComputeScreenRect() const
{
    // Passes the same inputs as Paint, so after a setter or a resize this already gives the new
    // rectangle while ScreenRect still returns the one last painted.
    return ComputeLayout(Width(), Height(), FShellType, FDirection, FScreenBorderStretchMode, FShellStyle,
                         FShowStatusBar)
        .Content;
}

QRectF TShellBox::boundingRect() const
{
    // Side buttons stand out of the body.
    return LocalRect().adjusted(-5, -5, 5, 5);
}

// ---------------------------------------------------------------- geometry

TShellFactors TShellBox::ComputeFactors(float AW, float AH, TShellType AType, TDirection ADirection,
                                        TScreenBorderStretchMode AMode)
{
    // The reference is portrait, so in landscape the height is measured against its width and the
    // width against its height. An stAndroid shell of 702 x 344 lying down has S = 1 and L = 1,
    // just like 344 x 702 standing up.
    const QSizeF ref = GetDefaultShellSize(AType);
    const bool portrait = ADirection == SmVert;
    TShellFactors f;
    f.S = static_cast<float>((portrait ? AW : AH) / ref.width());
    f.L = static_cast<float>((portrait ? AH : AW) / ref.height());
    // bmDifferent takes the default branch and keeps both factors. For a portrait stAndroid of 172
    // x 702, S is 0.5 and L is 1: bmEquality makes both 1, bmEqualityMin makes both 0.5, and
    // bmFiexd ignores the size altogether.
    switch (AMode) {
    case bmEquality:
        f.S = f.L = std::max(f.S, f.L);
        break;
    case bmFiexd:
        f.S = f.L = 1;
        break;
    case bmEqualityMin:
        f.S = f.L = std::min(std::min(f.S, f.L), 1.5f);
        break;
    default:
        break;
    }
    // Taken after the mode has changed S and L. The capped pair lets a feature stop at its
    // reference size while distances that use S or L go on stretching.
    f.S1 = std::min(f.S, 1.0f);
    f.L1 = std::min(f.L, 1.0f);
    // One factor for both directions keeps corners and circles round when S and L differ. Only
    // bmEquality lets it exceed 1.
    f.K = AMode == bmEquality ? f.S : std::min({f.S, f.L, 1.0f});
    return f;
}

TShellLayout TShellBox::ComputeLayout(float AW, float AH, TShellType AType, TDirection ADirection,
                                      TScreenBorderStretchMode AMode, TShellStyle AStyle, bool AShowStatusBar)
{
    TShellLayout o;
    const TShellFactors f = ComputeFactors(AW, AH, AType, ADirection, AMode);
    o.F = f;
    const bool portrait = ADirection == SmVert;
    const float W = AW;
    const float H = AH;

    // Screen.
    const QMarginsF m = GetScreenMargins(AType);
    // With bmDifferent the margins stop growing at the reference size and the extra room goes to
    // the screen. A portrait stAndroid 688 wide has S = 2 but S1 = 1, so the side margins stay 18
    // and the screen is 652 wide; other modes scale the margins with the factor itself.
    const float sm = AMode == bmDifferent ? f.S1 : f.S;
    const float lm = AMode == bmDifferent ? f.L1 : f.L;
    // Built from two corners instead of a size, so a control smaller than its margins can give a
    // negative width or height. Paint checks for that before it fills the screen.
    QRectF screen;
    if (portrait)
        screen = QRectF(QPointF(m.left() * sm, m.top() * lm), QPointF(W - m.left() * sm, H - m.bottom() * lm));
    else
        screen = QRectF(QPointF(m.top() * lm, m.left() * sm), QPointF(W - m.bottom() * lm, H - m.left() * sm));
    o.Screen = RoundRectF(screen);
    o.BodyRadius = GetShellCornerRadius(AType) * f.K;
    o.OutlineThickness = 1;
    // Only these two types in sSimulation get a heavier outline. It shrinks with K, but never
    // below 1: K = 0.75 gives 1.5 and K = 0.4 gives 1.
    if ((AType == stIOS || AType == stIPad) && AStyle == sSimulation)
        o.OutlineThickness = std::max(2 * f.K, 1.0f);

    // Fixed features.
    const float k = f.K;
    switch (AType) {
    case stAndroid:
        if (portrait) {
            // The slot's lower edge lies at 31.5, the middle of the 63 top margin. Its length
            // follows S while its thickness is capped through L1. At 344 x 702 it starts at x =
            // 140, y = 25.5.
            const float sw = 64 * f.S, sh = 6 * f.L1;
            o.Slot = QRectF((W - sw) / 2, 31.5f * f.L1 - sh, sw, sh);
            // The lens is placed from the slot's left end, and 3 * L1, half the slot's thickness,
            // puts both on one line. At the reference size its centre is (289, 28.5).
            o.Lens = Circle(QPointF(o.Slot.left() + 146 * f.S + 3 * f.L1, o.Slot.top() + 3 * f.L1), 12 * f.L1);
            // The strip's middle is 52.5 - 7.5 = 45 above the bottom edge, half of the 90 bottom
            // margin.
            o.KeyStrip = QRectF((W - 225 * f.S) / 2, H - 52.5f * f.L1, 225 * f.S, 15 * f.L1);
        } else {
            const float sw = 6 * f.L1, sh = 64 * f.S1;
            o.Slot = QRectF(31.5f * f.L1 - sw, (H - sh) / 2, sw, sh);
            // What was right of the slot is above it after the turn. The distance is now taken
            // upwards from the slot's top end, hence 82, which is 146 less the slot's length of
            // 64.
            o.Lens = Circle(QPointF(o.Slot.left() + 3 * f.L1, o.Slot.top() - 82 * f.S + 3 * f.L1), 12 * f.L1);
            o.KeyStrip = QRectF(W - 52.5f * f.L1, (H - 225 * f.S) / 2, 15 * f.L1, 225 * f.S);
        }
        // The capped factor keeps the phone's icons from growing beyond the size they are drawn
        // in.
        o.KeyScale = portrait ? f.L1 : f.S1;
        break;
    case stTablet:
        if (portrait) {
            const float sw = 50 * f.S, sh = 6 * f.L1;
            // Centred in the 58 top margin. The key strip below is likewise centred in the 68
            // bottom margin: 46.5 - 12.5 = 34.
            o.Slot = QRectF((W - sw) / 2, (58 * f.L1 - sh) / 2, sw, sh);
            o.Lens = Circle(QPointF(o.Slot.left() + 205 * f.S + 3 * f.L1, o.Slot.top() + 3 * f.L1), 12 * f.L1);
            o.KeyStrip = QRectF((W - 380 * f.S) / 2, H - 46.5f * f.L1, 380 * f.S, 25 * f.L1);
        } else {
            const float sw = 6 * f.L1, sh = 50 * f.S;
            o.Slot = QRectF((58 * f.L1 - sw) / 2, (H - sh) / 2, sw, sh);
            o.Lens = Circle(QPointF(o.Slot.left() + 3 * f.L1, o.Slot.top() - 155 * f.S + 3 * f.L1), 12 * f.L1);
            o.KeyStrip = QRectF(W - 46.5f * f.L1, (H - 380 * f.S) / 2, 25 * f.L1, 380 * f.S);
        }
        // Unlike on the phone, this factor has no cap, so the icons go on growing with the shell.
        o.KeyScale = portrait ? f.L : f.S;
        break;
    case stIOS:
    case stIPad: {
        // The button is centred in the band between the screen and the control's edge, so o.Screen
        // must be set before this. At 340 x 702 the screen ends at 619, the band is 83 high and
        // the button starts at 619 + (83 - 45) / 2 = 638.
        const float d = 45 * k;
        if (portrait)
            o.HomeButton = QRectF((W - d) / 2, o.Screen.bottom() + (H - o.Screen.bottom() - d) / 2, d, d);
        else
            o.HomeButton = QRectF(o.Screen.right() + (W - o.Screen.right() - d) / 2, (H - d) / 2, d, d);
        if (AType == stIOS) {
            if (portrait) {
                // The slot is as long as the home button is wide, so sharing its left edge also
                // centres it. With a top margin of 83 it starts at y = 38.5; the lens, twice as
                // thick, starts 3 higher to share its middle line, and the sensor sits above at
                // 23.5.
                o.Slot = QRectF(o.HomeButton.left(), (o.Screen.top() - 6 * k) / 2, 45 * k, 6 * k);
                o.Lens = QRectF(o.Slot.left() - 27 * f.S, o.Slot.top() - 3 * k, 12 * k, 12 * k);
                o.Sensor = QRectF((W - 6 * f.S) / 2, o.Slot.top() - 15 * k, 6 * k, 6 * k);
            } else {
                o.Slot = QRectF((o.Screen.left() - 6 * k) / 2, o.HomeButton.top(), 6 * k, 45 * k);
                // After the turn the lens, left of the slot in portrait, lies below it.
                o.Lens = QRectF(o.Slot.left() - 3 * k, o.Slot.top() + 45 * k + 27 * f.S, 12 * k, 12 * k);
                o.Sensor = QRectF(o.Slot.left() - 15 * k, (H - 6 * f.S) / 2, 6 * k, 6 * k);
            }
        } else {
            // This type has a lens only. Slot and Sensor stay empty, and Paint passes over them.
            const float ld = 12 * k;
            if (portrait)
                o.Lens = QRectF((W - ld) / 2, (o.Screen.top() - ld) / 2, ld, ld);
            else
                o.Lens = QRectF((o.Screen.left() - ld) / 2, (H - ld) / 2, ld, ld);
        }
        break;
    }
    default:
        break;
    }

    // Status bar.
    o.Content = o.Screen;
    if (AShowStatusBar) {
        // The bar lies along the top of the screen in both directions and is not turned with the
        // device. It is 20 high at most; a factor of 0.5 makes it 10, and Content loses just that
        // height.
        const float fq = AType == stTablet ? f.L : f.S;
        o.StatusScale = std::min(fq, 1.0f);
        const float bar = 20 * o.StatusScale;
        o.StatusBar = QRectF(o.Screen.left(), o.Screen.top(), o.Screen.width(), bar);
        o.Content.setTop(o.Screen.top() + bar);
    }
    return o;
}

QList<QRectF> TShellBox::SideButtonRects(float AW, float AH, TShellType AType, TDirection ADirection,
                                         TShellStyle AStyle, const TShellFactors &AF)
{
    QList<QRectF> rects;
    const bool portrait = ADirection == SmVert;
    // Sizes are cut to whole units. Below a factor of 0.25 a thickness of 4 becomes 0, and
    // DrawSideButtons skips such empty rectangles.
    const auto T = [](float v) { return std::trunc(v); };
    if (AType == stIOS) {
        const float o = AStyle == sWireframe ? 0.5f : 0;
        const float t = portrait ? T(4 * AF.S) : (AStyle == sSimulation ? T(5 * AF.S) : T(4 * AF.S));
        // Along the edge: one button on the far side, three on the near side.
        const float far = T(150 * AF.L) - o;
        const float l1 = T(30 * AF.L), l2 = T(50 * AF.L), g1 = T(30 * AF.L), g2 = T(10 * AF.L);
        const float n1 = T(90 * AF.L) - o;
        // Each start adds up the lengths and gaps before it. With L = 1 and no shift the near
        // buttons cover 90 to 120, 150 to 200 and 210 to 260.
        const float n2 = n1 + l1 + g1;
        const float n3 = n2 + l2 + g2;
        if (portrait) {
            // The far-side button must stay first in the list: DrawSideButtons picks the rounded
            // corners by index.
            rects << QRectF(AW - o, far, t, l2);
            const float x = -t + o;
            rects << QRectF(x, n1, t, l1) << QRectF(x, n2, t, l2) << QRectF(x, n3, t, l2);
        } else {
            rects << QRectF(far, -t + o, l2, t);
            const float y = AH - o;
            rects << QRectF(n1, y, l1, t) << QRectF(n2, y, l2, t) << QRectF(n3, y, l2, t);
        }
    } else if (AType == stAndroid) {
        const float t = T(4 * AF.S);
        // Both buttons sit on the same side. With L = 1 they cover 100 to 200 and 230 to 280 along
        // the edge.
        const float a = T(100 * AF.L), la = T(100 * AF.L), gap = T(30 * AF.L), lb = T(50 * AF.L);
        if (portrait) {
            rects << QRectF(AW, a, t, la) << QRectF(AW, a + la + gap, t, lb);
        } else {
            // The right side turned counter-clockwise lies along the top; its
            // top end is now the left end.
            rects << QRectF(a, -t, la, t) << QRectF(a + la + gap, -t, lb, t);
        }
    }
    return rects;
}

QSizeF TShellBox::CalculateSizeByContentSize(const QSizeF &AContentSize, QRectF &AScreenRect, TShellType AShellType,
                                             TDirection ADirection, bool AShowStatusBar,
                                             TScreenBorderStretchMode AScreenStretchMode)
{
    // Works in the device's own directions, u along the short side and v along the long one, and
    // turns the result to the control's axes at the end.
    const bool portrait = ADirection == SmVert;
    const qreal u = portrait ? AContentSize.width() : AContentSize.height();
    const qreal v = portrait ? AContentSize.height() : AContentSize.width();
    const QSizeF ref = GetDefaultShellSize(AShellType);
    const QMarginsF m = GetScreenMargins(AShellType);
    // The factors compare the content with the reference screen, that is, the reference size
    // without its margins. For stAndroid, content of 154 x 549 gives s = 154 / 308 = 0.5 and l =
    // 549 / 549 = 1.
    qreal s = u / (ref.width() - m.left() - m.right());
    qreal l = v / (ref.height() - m.top() - m.bottom());
    // The mode rules here are separate from those in ComputeFactors. bmEquality takes the default
    // branch and uses the smaller factor, at most 1, while bmEqualityMin uses the smaller one
    // without a cap.
    switch (AScreenStretchMode) {
    case bmDifferent:
        s = std::min(s, 1.0);
        l = std::min(l, 1.0);
        break;
    case bmFiexd:
        s = l = 1;
        break;
    case bmEqualityMin:
        s = l = std::min(s, l);
        break;
    default:
        s = l = std::min({s, l, 1.0});
        break;
    }
    qreal x0 = static_cast<qreal>(RoundHalfEven(m.left() * s));
    qreal y0 = static_cast<qreal>(RoundHalfEven(m.top() * l));
    // Only the margins are scaled; the content keeps its size. The 154 x 549 example with
    // bmDifferent gives 18 + 154 = 172 by 153 + 549 = 702.
    qreal sw = (m.left() + m.right()) * s + u;
    qreal sh = (m.top() + m.bottom()) * l + v;
    if (!portrait) {
        std::swap(sw, sh);
        std::swap(x0, y0);
    }
    // Comes after the swap because the bar takes height in both directions. It adds an unscaled
    // 20, so the example becomes 172 x 722 with the content at (9, 83).
    if (AShowStatusBar) {
        sh += 20;
        y0 += 20;
    }
    AScreenRect = QRectF(x0, y0, AContentSize.width(), AContentSize.height());
    return QSizeF(static_cast<qreal>(RoundHalfEven(sw)), static_cast<qreal>(RoundHalfEven(sh)));
}

// ---------------------------------------------------------------- painting

void TShellBox::Paint(TCanvas &Canvas)
{
    TControl::Paint(Canvas);
    const float W = Width();
    const float H = Height();
    const float opacity = AbsoluteOpacity();
    const TShellLayout layout =
        ComputeLayout(W, H, FShellType, FDirection, FScreenBorderStretchMode, FShellStyle, FShowStatusBar);
    const TShellFactors &f = layout.F;
    // Holds the full screen for now, since the cut-out and the screen border include the status
    // bar. It is narrowed to the content further down.
    FScreenRect = layout.Screen;

    // Body with the screen cut out of it.
    QPainterPath body = TCanvas::RoundRectPath(LocalRect(), layout.BodyRadius, layout.BodyRadius, AllCorners);
    // Inside the body the rectangle is covered twice, which the odd-even rule treats as a hole.
    // The body colour is thus not painted beneath the screen, which matters when the screen colour
    // or the opacity is translucent.
    body.addRect(FScreenRect);
    body.setFillRule(Qt::OddEvenFill);
    FFill.Color = FShellBackground;
    Canvas.FillPath(body, opacity, FFill);

    // Screen.
    if (FScreenRect.width() > 0 && FScreenRect.height() > 0) {
        Canvas.FillRect(FScreenRect, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, FScreenColor));
        if (FScreenBorderVisible) {
            TStrokeBrush line(TBrushKind::Solid, FScreenBorderColor);
            // Moving the rectangle out by half the line's thickness lets the border run just
            // outside the screen and cover none of its content.
            line.Thickness = 1;
            Canvas.DrawRect(FScreenRect.adjusted(-0.5, -0.5, 0.5, 0.5), 0, 0, AllCorners, opacity, line);
        }
    }

    // Outline.
    FStroke.Color = FShellBorderColor;
    FStroke.Thickness = layout.OutlineThickness;
    // The outline is drawn inwards by half its thickness so that it does not reach beyond the
    // control's edge.
    const float half = layout.OutlineThickness / 2;
    if (IsKnownShellType(FShellType))
        Canvas.DrawRect(LocalRect().adjusted(half, half, -half, -half), layout.BodyRadius, layout.BodyRadius,
                        AllCorners, opacity, FStroke);

    // Features.
    FillSlot(Canvas, layout.Slot, FButtonColor, opacity);
    if (!layout.Lens.isEmpty())
        Canvas.FillEllipse(layout.Lens, opacity, TBrush(TBrushKind::Solid, FButtonColor));
    if (!layout.Sensor.isEmpty())
        Canvas.FillEllipse(layout.Sensor, opacity, TBrush(TBrushKind::Solid, FButtonColor));
    if (!layout.HomeButton.isEmpty()) {
        TStrokeBrush ring(TBrushKind::Solid, FShellBorderColor);
        ring.Thickness = 1;
        const QRectF r = FShellType == stIPad ? layout.HomeButton.adjusted(0.5, 0.5, -0.5, -0.5) : layout.HomeButton;
        Canvas.DrawEllipse(r, opacity, ring);
        // The disc in the background colour is covered by a smaller one in the border colour,
        // inset by 1.5, so a light or dark gap of that width shows between ring and centre.
        if (FShellStyle == sSimulation) {
            const QRectF inside = r.adjusted(0.5, 0.5, -0.5, -0.5);
            Canvas.FillEllipse(inside, opacity, TBrush(TBrushKind::Solid, FShellBackground));
            Canvas.FillEllipse(inside.adjusted(1.5, 1.5, -1.5, -1.5), opacity,
                               TBrush(TBrushKind::Solid, FShellBorderColor));
        }
    }
    if (!layout.KeyStrip.isEmpty())
        DrawNavigationKeys(Canvas, layout, opacity);
    if (FShowStatusBar && !layout.StatusBar.isEmpty()) {
        DrawStatusBar(Canvas, layout, opacity);
        // Must happen before OnContentPainting runs, so that a handler reading ScreenRect gets the
        // area below the status bar.
        FScreenRect = layout.Content;
    }

    if (FShowVolumnButtons && (FShellType == stIOS || FShellType == stAndroid))
        DrawSideButtons(Canvas, f, opacity);

    // Calling an empty std::function throws, so an unset handler has to be tested for.
    if (OnContentPainting)
        OnContentPainting(this);
}

void TShellBox::DrawNavigationKeys(TCanvas &Canvas, const TShellLayout &ALayout, float AOpacity)
{
    const QRectF strip = ALayout.KeyStrip;
    const float k = ALayout.KeyScale;
    const TBrush brush(TBrushKind::Solid, FButtonColor);
    QPainterPath menu = ShellMenuIcon();
    QPainterPath home = ShellHomeIcon();
    QPainterPath back = ShellBackIcon();
    if (FDirection == SmVert) {
        // Centres an icon across the strip by its scaled height. With k = 1 the menu icon, 11.8
        // high, starts 5.9 above the strip's middle.
        const auto place = [&](const QPainterPath &APath, qreal ALeft) {
            const QRectF b = APath.boundingRect();
            return PlacePath(APath, k, QPointF(ALeft, strip.center().y() - b.height() * k / 2));
        };
        const qreal homeW = home.boundingRect().width() * k;
        Canvas.FillPath(place(menu, strip.left()), AOpacity, brush);
        Canvas.FillPath(place(home, (Width() - homeW) / 2), AOpacity, brush);
        Canvas.FillPath(place(back, strip.right() - back.boundingRect().width() * k), AOpacity, brush);
        return;
    }
    // The turn comes before any measuring: it swaps width and height and moves the bounds away
    // from the origin, which PlacePath then takes off. The order along the strip turns too, so the
    // key on the left in portrait is at the bottom here and the right-hand one at the top.
    RotatePath(menu, -90);
    RotatePath(home, -90);
    RotatePath(back, -90);
    const auto place = [&](const QPainterPath &APath, qreal ATop) {
        const QRectF b = APath.boundingRect();
        return PlacePath(APath, k, QPointF(strip.center().x() - b.width() * k / 2, ATop));
    };
    const qreal homeH = home.boundingRect().height() * k;
    Canvas.FillPath(place(back, strip.top()), AOpacity, brush);
    Canvas.FillPath(place(home, (Height() - homeH) / 2), AOpacity, brush);
    Canvas.FillPath(place(menu, strip.bottom() - menu.boundingRect().height() * k), AOpacity, brush);
}

void TShellBox::DrawStatusBar(TCanvas &Canvas, const TShellLayout &ALayout, float AOpacity)
{
    const QRectF bar = ALayout.StatusBar;
    const float q = ALayout.StatusScale;
    constexpr TAlphaColor background = 0xFF000000;
    // The bar is black whatever colours the shell has, so this gives white. Deriving it keeps the
    // symbols readable if the constant above is changed.
    const TAlphaColor fore = IsLightColor(background) ? 0xFF000000 : 0xFFFFFFFF;
    const TBrush fill(TBrushKind::Solid, fore);
    Canvas.FillRect(bar, 0, 0, AllCorners, AOpacity, TBrush(TBrushKind::Solid, background));
    const float textSize = 10 * q;
    const QString time = QStringLiteral("12:00AM");
    const qreal midY = bar.center().y();

    if (FShellType == stAndroid || FShellType == stTablet) {
        // This look is laid out from right to left: time, battery, signal bars, wireless. Each
        // part starts from the left edge of the one before, so a change in the time's width moves
        // all the others.
        const qreal timeW = StatusTextWidth(time, textSize);
        const qreal timeRight = bar.right() - 5 * q;
        StatusText(Canvas, QRectF(timeRight - timeW - 1, bar.top(), timeW + 1, bar.height()), time, textSize, fore,
                   TTextAlign::Trailing, AOpacity);
        // Battery, standing up.
        const qreal bw = 7.2 * q, bh = 9.8 * q;
        const qreal bRight = timeRight - timeW - 5 * q;
        QRectF battery = RoundRectF(QRectF(bRight - bw, midY - bh / 2, bw, bh));
        TStrokeBrush line(TBrushKind::Solid, fore);
        line.Thickness = 1;
        Canvas.DrawRect(battery.adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, AOpacity, line);
        // Leaves room for the outline and one more unit at the top. At very small scales nothing
        // remains, and the battery is drawn as an outline only.
        const QRectF charge = battery.adjusted(1, 2, -1, -1);
        if (!charge.isEmpty())
            Canvas.FillRect(charge, 0, 0, AllCorners, AOpacity, fill);
        // Signal bars, tallest on the right.
        const qreal barW = 1.4 * q;
        // The bars stand on a common base line, one bar's width apart. With q = 1 and the battery
        // at x = 100 they start at 93.6, 90.8, 88 and 85.2.
        qreal x = battery.left() - 5 * q - barW;
        const qreal bottom = midY + 7.6 * q / 2;
        for (qreal h : {7.6, 5.7, 3.8, 1.9}) {
            Canvas.FillRect(QRectF(x, bottom - h * q, barW, h * q), 0, 0, AllCorners, AOpacity, fill);
            x -= 2 * barW;
        }
        // The loop has already stepped past the last bar, so that step is taken back: 82.4 + 2.8 =
        // 85.2.
        const qreal lastLeft = x + 2 * barW;
        const QPainterPath wifi = ShellWifiIcon();
        const QRectF wb = wifi.boundingRect();
        Canvas.FillPath(PlacePath(wifi, q, QPointF(lastLeft - 5 * q - wb.width() * q, midY - wb.height() * q / 2)),
                        AOpacity, fill);
        return;
    }

    // iOS look: signal dots, carrier, wireless, time, charge and battery.
    qreal x = bar.left() + 5 * q;
    const qreal d = 6 * q;
    for (int i = 0; i < 3; ++i, x += d + 2)
        Canvas.FillEllipse(QRectF(x, midY - d / 2, d, d), AOpacity, fill);
    TStrokeBrush ring(TBrushKind::Solid, fore);
    ring.Thickness = q;
    // The ring's line lies half outside its ellipse. At q = 1 an ellipse of 5 with a line of 1
    // looks as large as the filled dots of 6. The lower limit keeps a size above zero on tiny
    // shells.
    const qreal d2 = std::max<qreal>(d - 1, 0.5);
    for (int i = 0; i < 3; ++i, x += d + 1.5)
        Canvas.DrawEllipse(QRectF(x, midY - d2 / 2, d2, d2), AOpacity, ring);
    // The loop added a gap of 1.5 after the last ring; removing it leaves exactly 5 * q before the
    // carrier. At q = 1 with the bar at 0, the last ring ends at 47 and the text starts at 52.
    x += 5 * q - 1.5;
    const QString carrier = QStringLiteral("Brimlake");
    const qreal carrierW = StatusTextWidth(carrier, textSize);
    StatusText(Canvas, QRectF(x, bar.top(), carrierW + 1, bar.height()), carrier, textSize, fore, TTextAlign::Leading,
               AOpacity);
    x += carrierW + 5 * q;
    Canvas.FillPath(FitPath(ShellWifiIcon(), QRectF(x, midY - 4.5 * q, 13 * q, 9 * q)), AOpacity, fill);
    // Centred on the whole bar, so it does not depend on the width of the carrier or the
    // percentage.
    StatusText(Canvas, bar, time, textSize, fore, TTextAlign::Center, AOpacity);
    const QString percent = QStringLiteral("100%");
    const qreal percentW = StatusTextWidth(percent, textSize);
    // 35 is the battery's box of 25 with a gap of 5 on each side.
    const qreal percentRight = bar.right() - 35 * q;
    StatusText(Canvas, QRectF(percentRight - percentW - 1, bar.top(), percentW + 1, bar.height()), percent, textSize,
               fore, TTextAlign::Trailing, AOpacity);
    // Battery lying down, fitted into 25 x 9 with its nub on the right.
    const QRectF box(bar.right() - 5 * q - 25 * q, midY - 4.5 * q, 25 * q, 9 * q);
    // The battery is 21.3 wide plus a nub of 2, and 9.5 high. At q = 1 the height decides: 9 / 9.5
    // = 0.947 is less than 25 / 23.3 = 1.073. The nub, 3.5 high and 3 from the top, is centred
    // because 3 + 3.5 + 3 = 9.5.
    const qreal f = std::min(box.width() / 23.3, box.height() / 9.5);
    const QRectF outline(box.left() + (box.width() - 23.3 * f) / 2, box.top() + (box.height() - 9.5 * f) / 2,
                         21.3 * f, 9.5 * f);
    Canvas.DrawRect(outline, 0, 0, AllCorners, AOpacity, ring);
    Canvas.FillRect(QRectF(outline.right(), outline.top() + 3 * f, 2 * f, 3.5 * f), 0, 0, AllCorners, AOpacity, fill);
    const QRectF charge = outline.adjusted(1, 1, -2, -1);
    if (!charge.isEmpty())
        Canvas.FillRect(charge, 0, 0, AllCorners, AOpacity, fill);
}

void TShellBox::DrawSideButtons(TCanvas &Canvas, const TShellFactors &AF, float AOpacity)
{
    const QList<QRectF> rects = SideButtonRects(Width(), Height(), FShellType, FDirection, FShellStyle, AF);
    // Only stIOS has an outlined form; stAndroid buttons are filled in either style.
    const bool outline = FShellType == stIOS && FShellStyle == sWireframe;
    const bool portrait = FDirection == SmVert;
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF &r = rects.at(i);
        if (r.isEmpty())
            continue;
        // The two outer corners are round: right side of a right-hand
        // button, left side of a left-hand one, and so on.
        const bool nearSide = FShellType == stIOS && i > 0;
        TCorners corners;
        if (portrait)
            corners = nearSide ? TCorners(TCorner::TopLeft) | TCorner::BottomLeft
                               : TCorners(TCorner::TopRight) | TCorner::BottomRight;
        else
            corners = nearSide ? TCorners(TCorner::BottomLeft) | TCorner::BottomRight
                               : TCorners(TCorner::TopLeft) | TCorner::TopRight;
        // Half the button's thickness, so the two outer corners together form a round edge.
        const float radius = static_cast<float>(std::min(r.width(), r.height()) / 2);
        if (outline) {
            TStrokeBrush line(TBrushKind::Solid, FShellBorderColor);
            line.Thickness = 1;
            Canvas.DrawRect(r, radius, radius, corners, AOpacity, line);
        } else {
            Canvas.FillRect(r, radius, radius, corners, AOpacity, TBrush(TBrushKind::Solid, FShellBorderColor));
        }
    }
}
