/*
 * Draws a vector outline fitted to the control. SetShapeType chooses the kind, BuildPath turns its
 * path text into FPath, and Paint fills and strokes what StretchedPath returns. Outlines read from
 * text keep their own small coordinates and are scaled while painting, so a new size needs no
 * rebuild. A rounded rectangle is built in control coordinates instead, so Resize has to build it
 * again. Before the first SetShapeType there is no path and nothing is painted.
 */
#include "components/basic/UBrimAtomComs.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace {

// The curve spans 0.5 to 99.5 both ways. The first move leaves no trace, because QPainterPath
// replaces a move that is directly followed by another.
const char *const EllipsePath =
    "M0.5,0.5 M0.5,50 C0.5,22.6619052886963 22.6619052886963,0.5 50,0.5 C77.3380966186523,0.5 99.5,22.6619052886963 "
    "99.5,50 C99.5,77.3380966186523 77.3380966186523,99.5 50,99.5 C22.6619052886963,99.5 0.5,77.3380966186523 "
    "0.5,50 Z";
const char *const RectanglePath = "M0,0 L1,0 L1,1 L0,1Z";
const char *const DiamondPath = "M1,0 L2,1 L1,2 L0,1Z";
const char *const ParallelogramPath = "M1,0 L4,0 L3,2 L0,2Z";
// Indexed by the rotation: the first point listed is at the top, right, bottom and left in turn.
// Each entry has to touch the edges of its own box, since stretching works from the bounds.
const char *const StarPaths[] = {
    "M50,0 L66,33 L100,38 L75,63 L80,100 L50,86 L20,100 L25,63 L0,38 L34,33 L50,0Z",
    "M100,50 L67,66 L62,100 L37,75 L0,80 L14,50 L0,20 L37,25 L62,0 L66,33Z",
    "M20,0 L50,14 L80,0 L75,37 L100,62 L66,67 L50,100 L34 67 L0,62 L25,37Z",
    "M0,50 L33,34 L38,0 L63,25 L100,20 L86,50 L100,80 L63,75 L38,100 L33,66Z",
};
// Same order as the stars: the tip points up, right, down, then left.
const char *const TrianglePaths[] = {
    "M1,0 L2,2 L0,2Z",
    "M0,0 L2,1 L0,2Z",
    "M0,0 L2,0 L1,2Z",
    "M0,1 L2,0 L2,2Z",
};

} // namespace

// A cursor walks through the text, and each round either uses up characters or returns, so the
// loop ends on any input. On a bad number or command the segments finished so far are returned.
QPainterPath ParseSvgPathData(const QString &AData)
{
    QPainterPath path;
    int i = 0;
    const int n = static_cast<int>(AData.size());
    const auto skipSeparators = [&] {
        while (i < n && (AData[i].isSpace() || AData[i] == QLatin1Char(',')))
            ++i;
    };
    const auto readNumber = [&](qreal &AOut) {
        skipSeparators();
        const int start = i;
        if (i < n && (AData[i] == QLatin1Char('-') || AData[i] == QLatin1Char('+')))
            ++i;
        while (i < n && (AData[i].isDigit() || AData[i] == QLatin1Char('.') || AData[i] == QLatin1Char('e')
                         || AData[i] == QLatin1Char('E')))
            ++i;
        bool ok = false;
        AOut = AData.mid(start, i - start).toDouble(&ok);
        return ok;
    };
    QChar command;
    while (true) {
        skipSeparators();
        if (i >= n)
            break;
        // Without a new letter the previous command stays in force, so "L1,1 0,1" draws two lines.
        if (AData[i].isLetter())
            command = AData[i++];
        qreal v[6];
        switch (command.toLatin1()) {
        case 'M':
            if (!readNumber(v[0]) || !readNumber(v[1]))
                return path;
            path.moveTo(v[0], v[1]);
            command = QLatin1Char('L'); // further pairs are lines
            break;
        case 'L':
            if (!readNumber(v[0]) || !readNumber(v[1]))
                return path;
            path.lineTo(v[0], v[1]);
            break;
        case 'C':
            for (qreal &x : v)
                if (!readNumber(x))
                    return path;
            path.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        case 'Z':
        case 'z':
            path.closeSubpath();
            // A closed subpath takes no numbers, so a number straight after Z reaches the default
            // case and ends the reading.
            command = QChar();
            break;
        default:
            return path;
        }
    }
    return path;
}

TBaseShape::TBaseShape(TControl *AOwner) : TControl(AOwner) {}

void TBaseShape::SetBorderColor(TAlphaColor AValue)
{
    FBorderColor = AValue;
    Repaint();
}

void TBaseShape::SetColor(TAlphaColor AValue)
{
    FColor = AValue;
    Repaint();
}

void TBaseShape::SetBorderWidth(float AValue)
{
    FBorderWidth = AValue;
    Repaint();
}

void TBaseShape::SetBorderVisible(bool AValue)
{
    FBorderVisible = AValue;
    Repaint();
}

void TBaseShape::SetBorderMode(TStrokeDash AValue)
{
    FBorderMode = AValue;
    Repaint();
}

void TBaseShape::SetRadius(float AValue)
{
    FRadius = AValue;
    // Only rectangles depend on the radius. Going to or from zero also switches between the unit
    // square and a path in control coordinates.
    if (FHasShape && FShapeType == SbRectangle)
        BuildPath();
    Repaint();
}

void TBaseShape::SetRotation(TRotationAngle AValue)
{
    FRotation = AValue;
    // The rotation selects another ready-made outline rather than turning the drawing, so the
    // turned shape still fills the control.
    if (FHasShape && (FShapeType == SbStar || FShapeType == SbTriangle))
        BuildPath();
    Repaint();
}

void TBaseShape::SetShapeType(TShapeType AValue)
{
    // There is no early return for an equal value: FShapeType starts as SbEllipse, and choosing
    // that kind first must still build a path.
    FShapeType = AValue;
    FHasShape = true;
    FPath = QPainterPath();
    BuildPath();
    Repaint();
}

void TBaseShape::SetPathData(const QString &AData)
{
    FPath = ParseSvgPathData(AData);
    // Has to change together with FPath, because it tells StretchedPath whether to scale.
    FPathIsLocal = false;
}

void TBaseShape::SetRoundedRect()
{
    // Built at the real size so that the corners keep their radius; stretching would distort them
    // on a control that is not square.
    FPath = TCanvas::RoundRectPath(LocalRect(), FRadius, FRadius, AllCorners);
    FPathIsLocal = true;
}

void TBaseShape::BuildPath()
{
    // Keeps the index within the four entries of the star and triangle tables.
    const int dir = std::clamp(static_cast<int>(FRotation), 0, 3);
    switch (FShapeType) {
    case SbEllipse:
        SetPathData(QLatin1String(EllipsePath));
        break;
    case SbRectangle:
        // Square corners keep the unit square, which stretching fits to any size.
        if (FRadius != 0)
            SetRoundedRect();
        else
            SetPathData(QLatin1String(RectanglePath));
        break;
    case SbDiamond:
        SetPathData(QLatin1String(DiamondPath));
        break;
    case SbStar:
        SetPathData(QLatin1String(StarPaths[dir]));
        break;
    case SbParallelogram:
        SetPathData(QLatin1String(ParallelogramPath));
        break;
    case SbTriangle:
        SetPathData(QLatin1String(TrianglePaths[dir]));
        break;
    }
}

void TBaseShape::Resize()
{
    TControl::Resize();
    if (FHasShape && FShapeType == SbRectangle && FRadius != 0)
        SetRoundedRect();
}

QPainterPath TBaseShape::StretchedPath() const
{
    if (FPath.isEmpty())
        return QPainterPath();
    if (FPathIsLocal)
        return FPath;
    QRectF target = LocalRect();
    // Leaves room for the half of the stroke that falls outside the outline: a width of 4 takes 2
    // off each side.
    if (FBorderVisible)
        target.adjust(FBorderWidth / 2, FBorderWidth / 2, -FBorderWidth / 2, -FBorderWidth / 2);
    const QRectF bounds = FPath.boundingRect();
    // A path without width or height would make the scale below divide by zero.
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return QPainterPath();
    // QTransform applies the last call first: the path moves to the origin, is scaled, then goes
    // to the target. For the ellipse on a 100 by 100 control with a border of 1, the target and
    // the bounds are both 99 wide, so the scale is 1.
    QTransform t;
    t.translate(target.left(), target.top());
    t.scale(target.width() / bounds.width(), target.height() / bounds.height());
    t.translate(-bounds.left(), -bounds.top());
    return t.map(FPath);
}

void TBaseShape::Paint(TCanvas &Canvas)
{
    const QPainterPath path = StretchedPath();
    if (path.isEmpty())
        return;
    Canvas.FillPath(path, AbsoluteOpacity(), TBrush(TBrushKind::Solid, FColor));
    if (!FBorderVisible)
        return;
    TStrokeBrush stroke(TBrushKind::Solid, FBorderColor);
    stroke.Thickness = FBorderWidth;
    stroke.Dash = FBorderMode;
    Canvas.DrawPath(path, AbsoluteOpacity(), stroke);
}

TBaseShape *CreateDownArrowShape(TControl *AOwner)
{
    auto *shape = new TBaseShape(AOwner);
    shape->SetShapeType(SbTriangle);
    shape->SetRotation(TdOneHundredEighty);
    shape->SetBorderVisible(false);
    shape->SetColor(0xFF000000);
    return shape;
}
