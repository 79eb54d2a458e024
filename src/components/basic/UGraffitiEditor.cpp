/*
 * Edits a freehand drawing on top of its page: pointer moves over a white surface become a flat
 * list of points, where type 1 starts a stroke and the following points continue it. ShowEditor
 * copies the component's points, AdjustEditorSize places the editor, and RebuildSurface makes the
 * surface and sets the toolbar under it. From then on the surface hands its mouse events to the
 * editor, which appends points and repaints it. OK, Cancel or a press on the grey area starts a
 * short timer whose tick runs CloseEditor, which writes the list back unless the cancel tag is
 * set.
 */
#include "components/basic/UGraffitiEditor.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace {

constexpr TAlphaColor GreyColor = 0xFF808080;
// In milliseconds, from OK or Cancel to the tick that closes the editor.
constexpr int CloseDelay = 100;
constexpr float ButtonSize = 18;
constexpr float ButtonGap = 4;
constexpr float ToolbarGap = 6;
// Cancel puts this in FTimerTag; CloseEditor drops the points when it finds it there.
const QString CancelTag = QStringLiteral("Cancel");

QImage ToolbarPicture(const QString &AName)
{
    const QString path = GetResourceImagesPath() + QLatin1Char('/') + AName;
    if (QImage *bmp = GetCachedBitmap(path, path))
        return *bmp;
    return QImage();
}

bool OnBorder(const QPointF &P, const QRectF &R)
{
    return P.x() == R.left() || P.x() == R.right() || P.y() == R.top() || P.y() == R.bottom();
}

} // namespace

// ---------------------------------------------------------------- points

QString TGraffitiPoint::WriteString() const
{
    // ReadString splits the text at its commas, so a number written with a decimal comma would
    // give more than three parts and the point could not be read back.
    return QLatin1Char('(') + FloatToStrInv(FX) + QLatin1Char(',') + FloatToStrInv(FY) + QLatin1Char(',')
           + QString::number(FCoordinateType) + QLatin1Char(')');
}

void TGraffitiPoint::ReadString(const QString &AText)
{
    try {
        if (!AText.startsWith(QLatin1Char('(')) || !AText.endsWith(QLatin1Char(')')))
            throw EConvertError(QStringLiteral("TGraffitiPoint, invalid string."));
        const QStringList parts = AText.mid(1, AText.size() - 2).split(QLatin1Char(','));
        if (parts.size() != 3)
            throw EConvertError(QStringLiteral("TGraffitiPoint, invalid string."));
        double x = 0, y = 0;
        // Infinite and not-a-number coordinates become 0 as well, so they cannot reach the
        // painter. The type below is stricter: a text that is no integer there fails the whole
        // point.
        if (!TryStrToFloatInv(parts[0].trimmed(), x) || !std::isfinite(x))
            x = 0;
        if (!TryStrToFloatInv(parts[1].trimmed(), y) || !std::isfinite(y))
            y = 0;
        bool ok = false;
        const int type = parts[2].trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("TGraffitiPoint, invalid string."));
        // The fields are set only after all three parts have been read, so no half-read point is
        // left behind.
        FX = static_cast<float>(x);
        FY = static_cast<float>(y);
        FCoordinateType = type;
    } catch (...) {
        FX = 0;
        FY = 0;
        FCoordinateType = 1;
        throw;
    }
}

// Collects each stroke in one path and draws it as a whole, so that the pen's joins apply between
// its segments. Any type other than 1 counts as a continuation.
void DrawGraffitiStrokes(QPainter &APainter, const QList<TGraffitiPoint> &APoints)
{
    QPainterPath path;
    for (const TGraffitiPoint &p : APoints) {
        if (p.CoordinateType() == 1) {
            // Qt calls a path empty while it holds nothing but its starting point, so the first
            // type-1 point of the list triggers no drawing here.
            if (!path.isEmpty())
                APainter.drawPath(path);
            path = QPainterPath();
            path.moveTo(p.X() + 0.5, p.Y() + 0.5);
        } else {
            path.lineTo(p.X(), p.Y());
        }
    }
    // No further type-1 point follows the last stroke, so it is drawn here.
    if (!path.isEmpty())
        APainter.drawPath(path);
}

// Tries the cases from simple to general: an end lying on the border, a vertical or horizontal
// segment, then a slanted one. Callers compare the result with (-1, -1) before they use it.
QPointF GraffitiBorderCrossing(const QPointF &A, const QPointF &P, const QRectF &R)
{
    const QPointF none(-1, -1);
    const double l = R.left(), t = R.top(), r = R.right(), b = R.bottom();
    if (OnBorder(A, R))
        return A;
    if (OnBorder(P, R))
        return P;
    if (P.x() == A.x()) {
        if (P.y() <= t)
            return QPointF(A.x(), t);
        if (P.y() >= b)
            return QPointF(A.x(), b);
        return none;
    }
    if (P.y() == A.y()) {
        if (P.x() <= l)
            return QPointF(l, A.y());
        if (P.x() >= r)
            return QPointF(r, A.y());
        return none;
    }
    // Vertical and horizontal segments have returned by now, so neither this division nor the one
    // by the slope in atY can divide by zero.
    const double slopeYX = (P.y() - A.y()) / (P.x() - A.x());
    auto atY = [&](double y) { return QPointF(A.x() + (y - A.y()) / slopeYX, y); };
    auto atX = [&](double x) { return QPointF(x, A.y() + (x - A.x()) * slopeYX); };
    auto xIn = [&](const QPointF &Q) { return Q.x() >= l && Q.x() <= r; };
    auto yIn = [&](const QPointF &Q) { return Q.y() >= t && Q.y() <= b; };
    if (P.y() < t || P.y() > b) {
        // For R from (0, 0) to (100, 100), A (50, 50) and P (150, 200), the slope is 1.5. The
        // bottom edge is met at x = 50 + 50 / 1.5, about 83.3, which is within R, so the crossing
        // is (83.3, 100).
        const QPointF h = atY(P.y() < t ? t : b);
        if (xIn(h))
            return h;
        if (const QPointF q = atX(l); yIn(q))
            return q;
        if (const QPointF q = atX(r); yIn(q))
            return q;
        return none;
    }
    if (P.x() < l) {
        if (const QPointF q = atX(l); yIn(q))
            return q;
    } else if (P.x() > r) {
        // With the same R and A, P (150, 75) gives a slope of 0.25 and the right edge is met at y
        // = 50 + 50 * 0.25 = 62.5.
        if (const QPointF q = atX(r); yIn(q))
            return q;
    }
    return none;
}

// ---------------------------------------------------------------- surface and buttons

TGraffitiSurface::TGraffitiSurface(TGraffitiCanvas *AEditor) : TControl(AEditor), FEditor(AEditor)
{
    SetClipChildren(true);
}

void TGraffitiSurface::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    FEditor->SurfaceMouseDown(QPointF(X, Y));
}

void TGraffitiSurface::MouseMove(TShiftState Shift, float X, float Y)
{
    FEditor->SurfaceMouseMove(QPointF(X, Y));
}

void TGraffitiSurface::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    FEditor->SurfaceMouseUp();
}

void TGraffitiSurface::Paint(TCanvas &Canvas)
{
    QPainter *p = Canvas.Painter();
    p->save();
    p->fillRect(LocalRect(), QColor::fromRgba(0xFFFFFFFF));
    // Without a callback the strokes are drawn in opaque red, 6 wide.
    IGraffitiCallback *cb = FEditor->Callback();
    QPen pen(QColor::fromRgba(cb ? cb->GetStrokeColor() : 0xFFFF0000));
    pen.setWidthF(cb ? cb->GetStrokeThickness() : 6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->setRenderHint(QPainter::Antialiasing);
    DrawGraffitiStrokes(*p, FEditor->Points());
    p->restore();
}

// ---------------------------------------------------------------- editor

TGraffitiCanvas::TGraffitiCanvas(TControl *AOwner, IGraffitiCallback *ACallback)
    : TControl(AOwner), FCallback(ACallback)
{
    FToolbar = new TCustomToolBar(this);
    FToolbar->SetParentControl(this);
    const auto makeButton = [this](const char *APicture, const QString &AHint) {
        auto *b = new TToolSpeedButton(FToolbar);
        b->SetGlyph(ToolbarPicture(QLatin1String(APicture)));
        b->SetGlyphSize(16);
        b->SetHoverOpacity(0.1f);
        b->SetSize(ButtonSize, ButtonSize);
        b->SetHint(AHint);
        b->SetParentControl(FToolbar);
        return b;
    };
    FEraseBtn = makeButton("erase.png", MessageStrs[msgClear]);
    FCancelBtn = makeButton("cancel.png", MessageStrs[msgCancel]);
    FOkBtn = makeButton("ok.png", MessageStrs[msgOK]);
    FToolbar->SetItemGap(ButtonGap);
    FEraseBtn->OnClick = [this](QObject *) { Erase(); };
    FCancelBtn->OnClick = [this](QObject *) { Cancel(); };
    FOkBtn->OnClick = [this](QObject *) { Ok(); };
    SetClipChildren(true);
    // The timer is a child of the editor and goes with it. It repeats by itself, so
    // CloseTimerFired has to stop it.
    FTimer = new QTimer(this);
    FTimer->setInterval(CloseDelay);
    FTimer->setSingleShot(false);
    connect(FTimer, &QTimer::timeout, this, [this] { CloseTimerFired(); });
}

TGraffitiCanvas::~TGraffitiCanvas() = default;

// True from OK or Cancel until the closing tick; the editor is still visible during that time.
bool TGraffitiCanvas::IsClosing() const
{
    return FTimer->isActive();
}

void TGraffitiCanvas::ShowEditor(TBrimComponent *ACom)
{
    if (!ACom)
        throw EAssertionFailed(QStringLiteral("TGraffitiCanvas.ShowEditor: no component."));
    FComponent = ACom;
    // The guarded pointer turns null when the component is destroyed, while FComponent would
    // dangle. Test FComponentControl before using FComponent.
    FComponentControl = ACom;
    // The parent has to be set before AdjustEditorSize, which converts the page area into the
    // parent's coordinates.
    if (auto *worker = dynamic_cast<TControl *>(ACom->PageLayer()))
        SetParentControl(worker);
    BringToFront();
    // Both coordinates are reduced by the indent: with an indent of 2, a stored point (10, 12) is
    // edited as (8, 10).
    const float indent = FCallback ? FCallback->GetMasterIndentSize() : 2;
    FPointList.clear();
    if (FCallback)
        for (const TGraffitiPoint &p : FCallback->GetComponentValue())
            FPointList.append(p.Clone(-indent, -indent));
    AdjustEditorSize();
}

void TGraffitiCanvas::AdjustEditorSize()
{
    if (!FComponentControl || !FComponent)
        return;
    IPageWorkerLayer *layer = FComponent->PageLayer();
    TControl *parent = ParentControl();
    QRectF area;
    if (layer && parent) {
        // The available area is given in the root group's coordinates, so its corners go to
        // absolute ones first and from there to the parent's.
        const QRectF avail = layer->GetComsAvailablePositionArea();
        TControl *root = layer->GetRootGroup();
        const QPointF a = root ? root->LocalToAbsolute(avail.topLeft()) : avail.topLeft();
        const QPointF b = root ? root->LocalToAbsolute(avail.bottomRight()) : avail.bottomRight();
        area = QRectF(parent->AbsoluteToLocal(a), parent->AbsoluteToLocal(b)).normalized();
    } else {
        area = FComponent->AbsoluteRect();
    }
    SetPosition(area.topLeft());
    SetSize(static_cast<float>(area.width()), static_cast<float>(area.height()));
    const QRectF com = FComponent->AbsoluteRect();
    // AbsoluteToLocal depends on where the editor is, so the drawing rectangle can be worked out
    // only after the editor has been placed.
    FDrawRect = QRectF(AbsoluteToLocal(com.topLeft()), AbsoluteToLocal(com.bottomRight())).normalized();
    RebuildSurface();
}

// Replaces the surface with a new one at the current drawing rectangle. No strokes are lost,
// because the points are kept in the editor. The old surface is deleted at once, so this must not
// run from inside one of its own events.
void TGraffitiCanvas::RebuildSurface()
{
    delete FFreeDrawRectangle;
    FFreeDrawRectangle = new TGraffitiSurface(this);
    FFreeDrawRectangle->SetParentControl(this);
    FFreeDrawRectangle->SetPosition(FDrawRect.topLeft());
    FFreeDrawRectangle->SetSize(static_cast<float>(FDrawRect.width()), static_cast<float>(FDrawRect.height()));
    FFreeDrawRectangle->BringToFront();
    // A missing callback or a scale of zero or less counts as 1, because the code below divides by
    // z.
    const float z = FCallback && FCallback->GetMasterScaleValue() > 0 ? FCallback->GetMasterScaleValue() : 1;
    // The toolbar keeps its screen size at any zoom.
    FToolbar->SetScale(QPointF(1 / z, 1 / z));
    FToolbar->MeasureSize();
    // At a zoom of 2, a toolbar 60 wide takes up 30 page units, so it starts 30 left of the
    // rectangle's right edge and 6 / 2 = 3 below it. Its width has to be measured first.
    FToolbar->SetPosition(QPointF(FDrawRect.right() - std::trunc(FToolbar->Width() / z),
                                  FDrawRect.bottom() + std::trunc(ToolbarGap / z)));
    FToolbar->BringToFront();
    Repaint();
}

// Greys four strips around the drawing rectangle that do not overlap. In an editor of 200 by 100
// with a rectangle of 100 by 60 at (50, 20), the top and bottom strips are 200 by 20 and the side
// strips 50 by 60.
void TGraffitiCanvas::Paint(TCanvas &Canvas)
{
    QPainter *p = Canvas.Painter();
    const QColor grey = QColor::fromRgba(GreyColor);
    const QRectF all = LocalRect();
    const QRectF d = FDrawRect;
    p->fillRect(QRectF(all.left(), all.top(), all.width(), d.top() - all.top()), grey);
    p->fillRect(QRectF(all.left(), d.top(), d.left() - all.left(), d.height()), grey);
    p->fillRect(QRectF(d.right(), d.top(), all.right() - d.right(), d.height()), grey);
    p->fillRect(QRectF(all.left(), d.bottom(), all.width(), all.bottom() - d.bottom()), grey);
}

void TGraffitiCanvas::SurfaceMouseDown(const QPointF &P)
{
    FIsMoveOverZone = false;
    FIsDraw = true;
    FPointList.append(TGraffitiPoint(static_cast<float>(P.x()), static_cast<float>(P.y()), 1));
    FFreeDrawRectangle->Repaint();
}

// Keeps the strokes inside the surface: leaving it ends the stroke at the border, and coming back
// starts a new one there. On a 100 by 100 surface, going from (90, 50) to (110, 60) adds (100, 55)
// as type 2; returning from (110, 40) to (90, 50) adds (100, 45) as type 1, then (90, 50) as type
// 2.
void TGraffitiCanvas::SurfaceMouseMove(const QPointF &P)
{
    if (!FIsDraw)
        return;
    const QRectF surface(0, 0, FDrawRect.width(), FDrawRect.height());
    const bool inside = P.x() >= 0 && P.y() >= 0 && P.x() <= surface.width() && P.y() <= surface.height();
    auto add = [this](const QPointF &Q, int AType) {
        FPointList.append(TGraffitiPoint(static_cast<float>(Q.x()), static_cast<float>(Q.y()), AType));
    };
    if (inside) {
        if (FIsMoveOverZone) {
            // The crossing function wants the inside point first, so the new position comes before
            // the earlier outside one.
            const QPointF entry = GraffitiBorderCrossing(P, FPrveDrawPoint, surface);
            if (entry != QPointF(-1, -1)) {
                add(entry, 1);
                add(P, 2);
            } else {
                add(P, 1);
            }
        } else {
            add(P, 2);
        }
        FIsMoveOverZone = false;
    } else {
        if (!FIsMoveOverZone && !FPointList.isEmpty()) {
            const TGraffitiPoint &last = FPointList.last();
            const QPointF exit = GraffitiBorderCrossing(QPointF(last.X(), last.Y()), P, surface);
            if (exit != QPointF(-1, -1))
                add(exit, 2);
        }
        // Updated on each move outside, so that the way back in is measured from the latest
        // outside position.
        FPrveDrawPoint = P;
        FIsMoveOverZone = true;
    }
    FFreeDrawRectangle->Repaint();
}

void TGraffitiCanvas::SurfaceMouseUp()
{
    FIsDraw = false;
}

// A press beside the drawing rectangle accepts the drawing, just as the OK button does.
void TGraffitiCanvas::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    if (!FDrawRect.contains(QPointF(X, Y)))
        Ok();
}

void TGraffitiCanvas::MouseMove(TShiftState Shift, float X, float Y)
{
    if (!FDrawRect.contains(QPointF(X, Y)))
        FIsMoveOverZone = true;
}

// Ends the stroke when the release reaches the editor and not the surface.
void TGraffitiCanvas::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    FIsDraw = false;
}

// Also ends a running stroke, so that further moves add no continuation points to the emptied
// list. The component keeps its drawing until the editor closes, so Cancel still brings it back.
void TGraffitiCanvas::Erase()
{
    FPointList.clear();
    FIsDraw = false;
    if (FFreeDrawRectangle)
        FFreeDrawRectangle->Repaint();
}

void TGraffitiCanvas::Ok()
{
    FIsDraw = false;
    FTimer->start();
}

// The tag has to be set before the timer runs out. It stays set when OK follows within the delay,
// so the cancel wins then.
void TGraffitiCanvas::Cancel()
{
    FTimerTag = CancelTag;
    Ok();
}

void TGraffitiCanvas::CloseTimerFired()
{
    FTimer->stop();
    CloseEditor();
}

void TGraffitiCanvas::CloseEditor()
{
    // CloseEditor can also be called directly while the closing timer is running; stopping it
    // prevents a second close.
    FTimer->stop();
    if (FTimerTag != CancelTag && FCallback && FComponentControl)
        FCallback->SetComponentValue(FPointList);
    FTimerTag.clear();
    if (FCallback && FComponentControl)
        FCallback->BeforeCloseEditor();
    // The page worker must not keep this editor as its current one once it is released. Another
    // editor that has taken its place is left alone.
    auto *worker = FComponentControl ? dynamic_cast<TBrimPageWorker *>(FComponent->PageLayer()) : nullptr;
    if (worker && worker->GetCurrentComEditor() == static_cast<IComponentEditor *>(this))
        worker->SetCurrentComEditor(nullptr);
    SetVisible(false);
    // Comes last, since no member may be used after it.
    Release();
}
