// Sticky note, call-out, braces, red cross and scribble.
#include "components/web/UBrimComExtsComment.h"

#include "components/core/UBrimComModels.h"
#include "components/web/UBrimWebHelpers.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QPainterPath>

#include <cmath>

namespace {

// Comment text in the canvas font with the component's spacing and wrapping.
void CommentText(TBrimTextComponent *ACom, TCanvas &ACanvas, const QRectF &ARect, const QString &AText,
                 TTextAlign AHAlign, TTextAlign AVAlign)
{
    // The callers subtract fixed margins, so a small component can give a rectangle of negative
    // size. A sticky note 20 wide, for example, has text from 12 to 8, a width of -4, and then
    // nothing is drawn.
    if (ARect.width() <= 0 || ARect.height() <= 0)
        return;
    ACom->ApplyCanvasFontTo(ACanvas.Painter());
    TTextLayoutParams p;
    p.Text = AText;
    p.Font = ACom->CanvasFont();
    p.Color = ACom->TextColor();
    p.HorzAlign = AHAlign;
    p.VertAlign = AVAlign;
    p.WordWrap = ACom->GetTextWordWrap();
    // Zero, a negative value, infinity or NaN leaves LineHeight at the default of
    // TTextLayoutParams, so a bad spacing cannot collapse the lines.
    const float spacing = ACom->LineSpacingValue();
    if (std::isfinite(spacing) && spacing > 0)
        p.LineHeight = spacing;
    // The clip keeps long text inside the rectangle. Save and restore must stay paired, or the
    // clip would also cut whatever is drawn next on this canvas.
    ACanvas.SaveState();
    ACanvas.IntersectClipRect(ARect);
    ACanvas.FillText(ARect, p, ACom->AbsoluteOpacity());
    ACanvas.RestoreState();
}

TStrokeBrush CommentPen(TAlphaColor AColor, float AThickness = 1)
{
    TStrokeBrush pen(TBrushKind::Solid, AColor);
    pen.Thickness = AThickness;
    return pen;
}

} // namespace

// ====================================================================== sticky note

void TBrimStickyNote::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetColor(0xFFF1C232);
    const int w = webcoms::ModelNumber(this, "measureWidth", 109);
    // TapeRect divides by this value, so a model width of zero or less is replaced by 109.
    FInitWidth = w > 0 ? static_cast<float>(w) : 109.0f;
    SetSize(109, 123);
    FIsShowTabBar = true;
}

void TBrimStickyNote::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimStickyNote::InitDefaultText()
{
    // Sets the field itself, not through the setter, so no text-change handling runs while
    // defaults are filled in.
    FText = MessageStrs[msgComTitleStickyNote];
}

void TBrimStickyNote::DoSetPropInitiaToInspector()
{
    EnablePropInInspector(QStringLiteral("RemarkText"), false);
}

void TBrimStickyNote::SetIsShowTabBar(bool AValue)
{
    if (FIsShowTabBar == AValue)
        return;
    FIsShowTabBar = AValue;
    Repaint();
}

QRectF TBrimStickyNote::TapeRect() const
{
    if (!FIsShowTabBar)
        return QRectF();
    const qreal w = Width();
    // The tape keeps its share of the note: 43 at the initial width. With FInitWidth 109 and a
    // note 218 wide, tape is 86 and runs from 66 to 152.
    const qreal tape = w * 43.0 / FInitWidth;
    // The limits matter when FInitWidth is below 43, as the tape is then wider than the note. With
    // both widths at 40, tape is 43 and the raw edges -1.5 and 41.5 become 0 and 40.
    const qreal left = (w - tape) / 2 > 0 ? (w - tape) / 2 : 0;
    const qreal right = std::min(w, (w + tape) / 2);
    return QRectF(QPointF(left, 0), QPointF(right, std::min<qreal>(Height(), 22)));
}

QRectF TBrimStickyNote::NoteTextRect() const
{
    // With tape the text starts at 32, which is 10 below the tape's lower edge at 22; without it
    // the same 10 counts from the top. A note of 109 by 123 with tape leaves 85 by 85 for text.
    return QRectF(QPointF(12, FIsShowTabBar ? 32 : 10), QPointF(Width() - 12, Height() - 6));
}

void TBrimStickyNote::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    // With tape the body starts at 11, half the tape's height of 22, so the tape sticks out above
    // the paper by half. Without tape the body fills the component.
    const QRectF body = FIsShowTabBar ? QRectF(QPointF(0, 11), QPointF(Width(), Height())) : LocalRect();
    Canvas.FillRect(body, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    // Drawn after the body, because its lower half lies on the paper.
    if (FIsShowTabBar)
        Canvas.FillRect(TapeRect(), 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFFFE4066));
    CommentText(this, Canvas, NoteTextRect(), FText, webcoms::HAlignOf(GetTextHAlign()), TTextAlign::Leading);
}

void TBrimStickyNote::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropBool(QStringLiteral("isShowTabBar"), FIsShowTabBar);
}

void TBrimStickyNote::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    // ReadPropBool takes no node, so the shared reader must be pointed at this component's node
    // first. The value then goes through the setter, which repaints only on a change.
    XmlReader()->SetComXmlNode(AComNode);
    SetIsShowTabBar(ReadPropBool(QStringLiteral("isShowTabBar")));
}

// ====================================================================== call-out

void TBrimCallOut::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    // Both sides are below 30, so a new call-out starts out as a circle.
    SetSize(28, 28);
    SetMinSize(QSizeF(24, 24));
    SetColor(0xFFFFCC00);
    FText = QStringLiteral("1");
}

void TBrimCallOut::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimCallOut::InitDefaultText()
{
    FText = QStringLiteral("1");
}

void TBrimCallOut::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const TBrush fill(TBrushKind::Solid, GetColor());
    // The shape follows the current size: 28 by 28 gives an ellipse, but one side reaching 30 is
    // enough for a rectangle with corner radius 12.
    if (IsRound())
        Canvas.FillEllipse(LocalRect(), opacity, fill);
    else
        Canvas.FillRect(LocalRect(), 12, 12, AllCorners, opacity, fill);
    // Only the left and top are inset, so a 28 by 28 call-out leaves 18 by 23 for its text.
    CommentText(this, Canvas, LocalRect().adjusted(10, 5, 0, 0), FText, TTextAlign::Leading, TTextAlign::Leading);
}

// ====================================================================== braces

void TBrimHCurly::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetMinSize(QSizeF(10, 10));
    SetTextHAlign(HaCenter);
    SetColor(0xFF666666);
    SetSize(180, GetDefaultInputHeight() + 12);
}

void TBrimHCurly::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimHCurly::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextHcurly];
}

void TBrimHCurly::SetHCurlyDirection(TBrimHCurlyDir AValue)
{
    // An integer cast to the enum can hold other values; those are ignored and the old direction
    // stays.
    if (AValue != DrTop && AValue != DrBottom)
        return;
    if (FHCurlyDirection == AValue)
        return;
    FHCurlyDirection = AValue;
    Repaint();
}

QPainterPath TBrimHCurly::BracePath() const
{
    const qreal W = Width();
    const qreal H = Height();
    const bool top = FHCurlyDirection != DrBottom;
    // The brace takes a strip 15 high at the top or bottom edge, or the whole height if the
    // component is lower than that.
    QRectF band = top ? QRectF(QPointF(0, 0), QPointF(W, std::min<qreal>(H, 15)))
                      : QRectF(QPointF(0, std::max<qreal>(H - 15, 0)), QPointF(W, H));
    band.adjust(0.5, 0.5, -0.5, -0.5);
    const qreal k = band.height() / 2;
    const qreal cx = band.center().x();
    // The height of the long bar, kept on a half pixel. With H = 60 the top strip has its centre
    // at 7.5, which rounds to 8 and gives 7.5; the bottom strip has 52.5, which rounds to 52 and
    // gives 52.5.
    const qreal m = static_cast<qreal>(RoundHalfEven(band.center().y())) + (top ? -0.5 : 0.5);
    // The arms end on the outer edge, and the tip points inwards to the caption.
    const qreal edge = top ? band.top() : band.bottom();
    const qreal tip = top ? band.bottom() : band.top();
    QPainterPath path;
    path.moveTo(band.left(), edge);
    // Curves from the end of the arm into the bar, with the corner as control point. For a strip
    // 15 high, k is 7.
    path.quadTo(QPointF(band.left(), m), QPointF(band.left() + k, m));
    // The tip is 12 wide at its base, 6 to each side of the centre.
    path.lineTo(cx - 6, m);
    path.lineTo(cx, tip);
    path.lineTo(cx + 6, m);
    path.lineTo(band.right() - k, m);
    path.quadTo(QPointF(band.right(), m), QPointF(band.right(), edge));
    return path;
}

QRectF TBrimHCurly::CaptionRect() const
{
    // Leaves the 15 of the brace strip plus a gap of 3. Below 18 in height the rectangle turns
    // negative, and CommentText draws nothing.
    if (FHCurlyDirection != DrBottom)
        return QRectF(QPointF(0, 18), QPointF(Width(), Height()));
    return QRectF(QPointF(0, 0), QPointF(Width(), Height() - 18));
}

void TBrimHCurly::DrawCom(TCanvas &Canvas)
{
    Canvas.DrawPath(BracePath(), AbsoluteOpacity(), CommentPen(GetColor()));
    // The caption is aligned towards the brace, so it stays next to the tip when the component is
    // made taller.
    CommentText(this, Canvas, CaptionRect(), FText, TTextAlign::Center,
                FHCurlyDirection != DrBottom ? TTextAlign::Leading : TTextAlign::Trailing);
}

void TBrimHCurly::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    // The direction is saved as the enumerator's text, so renaming an enumerator changes what is
    // written and read.
    WritePropString(QStringLiteral("direction"), TEnumHelper<TBrimHCurlyDir>::EnumToStr(FHCurlyDirection));
}

void TBrimHCurly::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    SetHCurlyDirection(TEnumHelper<TBrimHCurlyDir>::StrToEnum(ReadPropString(QStringLiteral("direction"))));
}

void TBrimVCurly::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetMinSize(QSizeF(10, 10));
    SetColor(0xFF666666);
    SetTextHAlign(HaCenter);
    SetSize(100, 180);
}

void TBrimVCurly::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimVCurly::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextHcurly];
}

void TBrimVCurly::SetVCurlyDirection(TBrimVCurlyDir AValue)
{
    if (AValue != DrLeft && AValue != DrRight)
        return;
    if (FVCurlyDirection == AValue)
        return;
    FVCurlyDirection = AValue;
    Repaint();
}

QPainterPath TBrimVCurly::BracePath() const
{
    const qreal W = Width();
    const qreal H = Height();
    const bool left = FVCurlyDirection != DrRight;
    // The same construction as in TBrimHCurly::BracePath with the axes swapped: the strip is up to
    // 15 wide and the bar runs vertically.
    QRectF band = left ? QRectF(QPointF(0, 0), QPointF(std::min<qreal>(W, 15), H))
                       : QRectF(QPointF(std::max<qreal>(W - 15, 0), 0), QPointF(W, H));
    band.adjust(0.5, 0.5, -0.5, -0.5);
    const qreal k = band.width() / 2;
    const qreal cy = band.center().y();
    // With W = 100 the left strip has its centre at 7.5 and the bar at 7.5; the right strip has
    // its centre at 92.5, which rounds to 92, and the bar at 92.5.
    const qreal m = static_cast<qreal>(RoundHalfEven(band.center().x())) + (left ? -0.5 : 0.5);
    const qreal edge = left ? band.left() : band.right();
    const qreal tip = left ? band.right() : band.left();
    QPainterPath path;
    path.moveTo(edge, band.top());
    path.quadTo(QPointF(m, band.top()), QPointF(m, band.top() + k));
    path.lineTo(m, cy - 6);
    path.lineTo(tip, cy);
    path.lineTo(m, cy + 6);
    path.lineTo(m, band.bottom() - k);
    path.quadTo(QPointF(m, band.bottom()), QPointF(edge, band.bottom()));
    return path;
}

QRectF TBrimVCurly::CaptionRect() const
{
    // A brace on the left has the caption to its right, and the other way round, again with 15 for
    // the strip and 3 for the gap.
    if (FVCurlyDirection != DrRight)
        return QRectF(QPointF(18, 0), QPointF(Width(), Height()));
    return QRectF(QPointF(0, 0), QPointF(Width() - 18, Height()));
}

void TBrimVCurly::DrawCom(TCanvas &Canvas)
{
    Canvas.DrawPath(BracePath(), AbsoluteOpacity(), CommentPen(GetColor()));
    // Centred vertically so that the text is level with the tip, which sits at half the height.
    CommentText(this, Canvas, CaptionRect(), FText,
                FVCurlyDirection != DrRight ? TTextAlign::Leading : TTextAlign::Trailing, TTextAlign::Center);
}

void TBrimVCurly::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("direction"), TEnumHelper<TBrimVCurlyDir>::EnumToStr(FVCurlyDirection));
}

void TBrimVCurly::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    SetVCurlyDirection(TEnumHelper<TBrimVCurlyDir>::StrToEnum(ReadPropString(QStringLiteral("direction"))));
}

// ====================================================================== red cross and scribble

void TBrimRedX::InitializeCom()
{
    TBrimPictureComment::InitializeCom();
    SetSize(120, 120);
    SetSizeModes(TDirections{SmHori, SmVert});
}

void TBrimRedX::DrawFigure(TCanvas &Canvas, float AOpacity)
{
    // Two broad strokes corner to corner, with round ends inside the box.
    const qreal t = std::max<qreal>(2, std::min(Width(), Height()) * 0.12);
    TStrokeBrush pen = CommentPen(0xFFE02020, static_cast<float>(t));
    pen.Cap = TStrokeCap::Round;
    // Round caps reach half the thickness past the end points, so the lines are pulled in by that
    // much. At 120 by 120, t is 14.4 and the lines run from 7.2 to 112.8.
    const QRectF r = LocalRect().adjusted(t / 2, t / 2, -t / 2, -t / 2);
    Canvas.DrawLine(r.topLeft(), r.bottomRight(), AOpacity, pen);
    Canvas.DrawLine(r.topRight(), r.bottomLeft(), AOpacity, pen);
}

void TBrimScratchOut::InitializeCom()
{
    TBrimPictureComment::InitializeCom();
    SetSize(265, 132);
}

void TBrimScratchOut::DrawFigure(TCanvas &Canvas, float AOpacity)
{
    // A zigzag scribble across the box, drawn in proportion to its size.
    const qreal W = Width();
    const qreal H = Height();
    const qreal t = std::max<qreal>(2, H * 0.06);
    TStrokeBrush pen = CommentPen(0xFF333333, static_cast<float>(t));
    // Round caps and joins keep the sharp turns of the zigzag from growing long spikes.
    pen.Cap = TStrokeCap::Round;
    pen.Join = TStrokeJoin::Round;
    QPainterPath path;
    const int strokes = 9;
    path.moveTo(t, H * 0.2);
    for (int i = 1; i <= strokes; ++i) {
        // Nine equal steps between the margins; the last point lands on W - t.
        const qreal x = t + (W - 2 * t) * i / strokes;
        // Odd points go low and even points high, and i % 3 varies the depth by tenths of the
        // height. At the default height of 132, t is 7.92 and the first four y values are 110.88,
        // 34.32, 124.08 and 21.12.
        const qreal y = (i % 2) ? H - t - (H * 0.1) * (i % 3) : t + (H * 0.1) * (i % 3);
        path.lineTo(x, y);
    }
    Canvas.DrawPath(path, AOpacity, pen);
}
