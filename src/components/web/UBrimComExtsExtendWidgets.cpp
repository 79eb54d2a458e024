// The simple web widgets: hot spot, modal screen, colour swatch, text link
// and tooltip.
#include "components/basic/UBrimComExts.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimGroup.h"
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimWebHelpers.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"

#include <QPainter>

#include <cmath>

// Limits a progress value to 0 to 100: 150 gives 100 and -5 gives 0. NaN has to be caught first
// because clamp would pass it through; infinities of either sign also give 0 here, not the nearer
// limit.
float ProgressForDrawing(float AValue)
{
    if (!std::isfinite(AValue))
        return 0;
    return std::clamp(AValue, 0.0f, 100.0f);
}

// ====================================================================== hot spot

void TBrimHotSpot::DoSetPropInitiaToInspector()
{
    TBrimComponent::DoSetPropInitiaToInspector();
    DisplayPropInInspector(QStringLiteral("IsShow"), false, false);
    DisplayPropInInspector(QStringLiteral("Alpha100"), false, false);
    DisplayPropInInspector(QStringLiteral("IsCommentCom"), false, true);
}

void TBrimHotSpot::DrawCom(TCanvas &Canvas)
{
    // The tint only shows where the area lies while editing.
    if (!IsDrawingEditingAids())
        return;
    Canvas.FillRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, AbsoluteOpacity(),
                    TBrush(TBrushKind::Solid, 0x20FF0000));
}

// ====================================================================== modal screen

void TBrimModalScreen::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetColor(0x66000000);
    SetIsAutoDrawSkin(false);
    // Without a page layer there is no root group to take the size from, so even on a mobile
    // platform the fixed size below applies.
    TBrimGroup *root = PageLayer() ? PageLayer()->GetRootGroup() : nullptr;
    if (IsMobilePlatform() && root)
        SetSize(root->GetWidth(), root->GetHeight());
    else
        SetSize(320, 240);
}

void TBrimModalScreen::DrawCom(TCanvas &Canvas)
{
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, AbsoluteOpacity(), TBrush(TBrushKind::Solid, GetColor()));
}

// ====================================================================== colour picker

void TBrimColorPicker::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetColor(0xFF2B78E4);
    SetSizeModes(TDirections{SmHori, SmVert});
    SetSize(24, 24);
}

// Paints from the outside in, shrinking one rectangle as it goes. For a 24 by 24 swatch at the
// origin the border runs at 0.5, the corner triangle joins (23, 17), (23, 23) and (17, 23), and
// the colour fills 2 to 22 with its corner cut from (22, 16) to (16, 22). The cut lies further in
// than the triangle, so a thin gap stays between them.
void TBrimColorPicker::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    QRectF r = LocalRect().adjusted(0.5, 0.5, -0.5, -0.5);
    Canvas.DrawRect(r, 0, 0, AllCorners, opacity, TStrokeBrush(TBrushKind::Solid, 0xFF666666));
    r.adjust(0.5, 0.5, -0.5, -0.5);
    Canvas.FillPath(
        [&] {
            QPainterPath p;
            p.addPolygon(QPolygonF({QPointF(r.right(), r.bottom() - 6), r.bottomRight(),
                                    QPointF(r.right() - 6, r.bottom())}));
            p.closeSubpath();
            return p;
        }(),
        opacity, TBrush(TBrushKind::Solid, 0xFF666666));
    r.adjust(1, 1, -1, -1);
    // The insets add up to 2 on each side, so a swatch 4 or less in width or height shows no
    // colour.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    QPainterPath body;
    body.addPolygon(QPolygonF({r.topLeft(), r.topRight(), QPointF(r.right(), r.bottom() - 6),
                               QPointF(r.right() - 6, r.bottom()), r.bottomLeft()}));
    body.closeSubpath();
    Canvas.FillPath(body, opacity, TBrush(TBrushKind::Solid, GetColor()));
}

// ====================================================================== link

void TBrimALink::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimALink::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetSizeModes(TDirections());
    SetTextFontStyles(TFontStyles(fsUnderline));
    SetIsAutoSize(true);
}

// Falls back to the type ID when the model has no display name, so that the link has something to
// show and click.
void TBrimALink::InitDefaultText()
{
    FText = GetModelDisplayName();
    if (FText.isEmpty())
        FText = TypeID();
}

void TBrimALink::DoSetIsAutoSize(bool AValue)
{
    TBrimTextComponent::DoSetIsAutoSize(AValue);
    // Asks for the state after the base call instead of trusting AValue. An auto-sized link gets
    // no size modes, since its size follows the text; otherwise it can be resized horizontally,
    // unless the size is locked, which leaves the modes as they were.
    if (IsAutoSize())
        SetSizeModes(TDirections());
    else if (!SizeLocked())
        SetSizeModes(TDirections{SmHori});
}

void TBrimALink::DoBeforeMeasureSize()
{
    TBrimTextComponent::DoBeforeMeasureSize();
    const QSizeF size = MeasureText(FText);
    FActualTextWidth = static_cast<float>(std::trunc(size.width()));
    if (IsAutoSize())
        SetSize(FActualTextWidth, static_cast<float>(std::ceil(size.height())));
}

void TBrimALink::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    // Measured again so that the alignment below fits the text and font being painted. In a width
    // of 100, a text 57 wide starts at 21 when centred and at 43 when right-aligned.
    FActualTextWidth = static_cast<float>(std::trunc(MeasureText(FText).width()));
    qreal x = 0;
    if (GetTextHAlign() == HaCenter)
        x = std::trunc((Width() - FActualTextWidth) / 2);
    else if (GetTextHAlign() == HaRight)
        x = Width() - FActualTextWidth;
    // The extra 1 makes up for the truncated width: a text of 57.6 is stored as 57 and gets 58 to
    // draw in.
    DrawItemText(Canvas, QRectF(x, 0, FActualTextWidth + 1, Height()), FText, CanvasFont(), TextColor(),
                 TTextAlign::Leading, TTextAlign::Center, AbsoluteOpacity());
}

// ====================================================================== tooltip

TToolTipDirection::TToolTipDirection(QObject *AOwner)
    : TBrimIconEnum({QStringLiteral("tip_left_top_d.png"), QStringLiteral("tip_top_d.png"),
                     QStringLiteral("tip_right_top_d.png"), QStringLiteral("tip_right_d.png"),
                     QStringLiteral("tip_right_bottom_d.png"), QStringLiteral("tip_bottom_d.png"),
                     QStringLiteral("tip_left_bottom_d.png"), QStringLiteral("tip_left_d.png")},
                    AOwner)
{
}

// The cast goes by number, so TAroundDirection and TToolTipDirection::TValue must keep matching
// values; the same holds for the way back in StrToAroundDirection.
QString AroundDirectionToStr(TAroundDirection AValue)
{
    return TEnumHelper<TToolTipDirection::TValue>::EnumToStr(static_cast<TToolTipDirection::TValue>(AValue));
}

TAroundDirection StrToAroundDirection(const QString &AName)
{
    return static_cast<TAroundDirection>(TEnumHelper<TToolTipDirection::TValue>::StrToEnum(AName));
}

TBrimTooltip::TBrimTooltip(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                           int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder)
{
}

TBrimTooltip::~TBrimTooltip() = default;

void TBrimTooltip::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimTooltip::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    FDirection = AdLeftBottom;
    SetSize(IsMobilePlatform() ? 300 : 100, GetDefaultBarHeight());
    // Leaves room for the pointer, whose base reaches 30 in from a corner. At 45 by 30 with the
    // pointer below, the text still gets 33 by 9.
    SetMinSize(QSizeF(45, 30));
    SetTextHAlign(HaCenter);
    SetTextVAlign(VaMiddle);
}

void TBrimTooltip::InitDefaultText()
{
    TBrimTextComponent::InitDefaultText();
    FText = MessageStrs[msgComDefaultTextToolTip];
}

// Creates the picker on first use and keeps ownership of it. Each call resets it to FDirection, so
// a choice made in it has to come back through SetTooltipDirection before the next call.
TToolTipDirection *TBrimTooltip::GetTooltipDirection()
{
    if (!FDirectionPicker)
        FDirectionPicker = std::make_unique<TToolTipDirection>();
    FDirectionPicker->SetDirection(FDirection);
    return FDirectionPicker.get();
}

void TBrimTooltip::SetTooltipDirection(TToolTipDirection *AValue)
{
    if (AValue)
        SetDirection(AValue->Direction());
}

// A repaint is enough, without a new measure, because the pointer is cut out of the component's
// own rectangle and its size does not change.
void TBrimTooltip::SetDirection(TAroundDirection AValue)
{
    FDirection = AValue;
    Repaint();
}

// Builds a closed outline: along the pointer from start over tip to end, then round the four
// corners of the body and back to start. The pointer takes 9 off the body on its side, so start
// and end lie on the body's edge.
void TBrimTooltip::BuildTipPath(TAroundDirection ADirection, const QRectF &ARect, QPainterPath &APath)
{
    constexpr qreal depth = 9;
    constexpr qreal radius = 4;
    const qreal L = ARect.left(), T = ARect.top(), R = ARect.right(), B = ARect.bottom();
    const qreal cx = ARect.center().x(), cy = ARect.center().y();
    QPointF start, tip, end;
    QRectF body = ARect;
    // The corners in the order the outline meets them after the pointer.
    enum { TL, TR, BR, BL };
    // The first corner has to be the one next to end and the last the one next to start, or the
    // outline crosses itself. This order, clockwise from the top right, suits a pointer on top;
    // the other sides set their own below.
    int order[4] = {TR, BR, BL, TL};
    switch (ADirection) {
    case AdLeftTop:
        start = {L + 20, T + depth}, tip = {L + 15, T}, end = {L + 30, T + depth};
        break;
    case AdTop:
        start = {cx - 6, T + depth}, tip = {cx, T}, end = {cx + 6, T + depth};
        break;
    case AdRightTop:
        start = {R - 30, T + depth}, tip = {R - 15, T}, end = {R - 20, T + depth};
        break;
    case AdRight:
        start = {R - depth, cy + 6}, tip = {R, cy}, end = {R - depth, cy - 6};
        break;
    case AdRightBottom:
        start = {R - 30, B - depth}, tip = {R - 15, B}, end = {R - 20, B - depth};
        break;
    case AdBottom:
        start = {cx - 6, B - depth}, tip = {cx, B}, end = {cx + 6, B - depth};
        break;
    case AdLeftBottom:
        start = {L + 20, B - depth}, tip = {L + 15, B}, end = {L + 30, B - depth};
        break;
    case AdLeft:
        start = {L + depth, cy + 6}, tip = {L, cy}, end = {L + depth, cy - 6};
        break;
    }
    switch (ADirection) {
    case AdLeftTop:
    case AdTop:
    case AdRightTop:
        body.setTop(T + depth);
        break;
    case AdRight:
        body.setRight(R - depth);
        order[0] = TR, order[1] = TL, order[2] = BL, order[3] = BR;
        break;
    case AdLeft:
        body.setLeft(L + depth);
        order[0] = TL, order[1] = TR, order[2] = BR, order[3] = BL;
        break;
    default:
        body.setBottom(B - depth);
        order[0] = BR, order[1] = TR, order[2] = TL, order[3] = BL;
        break;
    }
    const QPointF corners[4] = {body.topLeft(), body.topRight(), body.bottomRight(), body.bottomLeft()};
    // Gives the point ADist along the way from one point to another, but at most halfway, so that
    // the curves at both ends of a short edge do not overlap. Two equal points return the first
    // and avoid a division by zero.
    const auto toward = [](const QPointF &AFrom, const QPointF &ATo, qreal ADist) {
        const QPointF d = ATo - AFrom;
        const qreal len = std::hypot(d.x(), d.y());
        return len > 0 ? AFrom + d * (std::min(ADist, len / 2) / len) : AFrom;
    };
    // Starts empty because DrawCom passes the same path twice; the border would otherwise include
    // the fill's outline as well.
    APath = QPainterPath();
    APath.moveTo(start);
    APath.lineTo(tip);
    APath.lineTo(end);
    QPointF previous = end;
    for (int i = 0; i < 4; ++i) {
        // For a 100 by 40 rectangle with AdLeftBottom the pointer runs (20, 31), (15, 40), (30,
        // 31). The first corner is (100, 31): a line goes to (96, 31) and a curve, pulled towards
        // the corner, ends at (100, 27).
        const QPointF c = corners[order[i]];
        const QPointF next = i < 3 ? corners[order[i + 1]] : start;
        APath.lineTo(toward(c, previous, radius));
        APath.quadTo(c, toward(c, next, radius));
        previous = c;
    }
    APath.closeSubpath();
}

// The body without the pointer, less 6 on each side. The 9 must match depth in BuildTipPath, or
// the text runs into the pointer. A 100 by 40 tooltip with the pointer below leaves 88 by 19.
QRectF TBrimTooltip::TextRect() const
{
    QRectF r = LocalRect();
    switch (FDirection) {
    case AdLeftTop:
    case AdTop:
    case AdRightTop:
        r.setTop(r.top() + 9);
        break;
    case AdRight:
        r.setRight(r.right() - 9);
        break;
    case AdLeft:
        r.setLeft(r.left() + 9);
        break;
    default:
        r.setBottom(r.bottom() - 9);
        break;
    }
    return r.adjusted(6, 6, -6, -6);
}

void TBrimTooltip::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    QPainterPath path;
    BuildTipPath(FDirection, LocalRect(), path);
    Canvas.FillPath(path, opacity, TBrush(TBrushKind::Solid, GetColor()));
    if (BorderVisible()) {
        // Half a unit further in than the fill, so that the stroke stays within the component's
        // edge.
        BuildTipPath(FDirection, LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), path);
        Canvas.DrawPath(path, opacity, TStrokeBrush(TBrushKind::Solid, BorderColor()));
    }
    const QRectF text = TextRect();
    if (text.width() <= 0 || text.height() <= 0)
        return;
    ApplyCanvasFontTo(Canvas.Painter());
    TTextLayoutParams p;
    p.Text = FText;
    p.Font = CanvasFont();
    p.Color = TextColor();
    p.HorzAlign = HAlignToTextAlign(GetTextHAlign());
    p.VertAlign = VAlignToTextAlign(GetTextVAlign());
    p.WordWrap = true;
    Canvas.FillText(text, p, opacity);
}

void TBrimTooltip::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    // Stored by name, through the same helper that XMLToProperty uses to read it back.
    WritePropString(QStringLiteral("tipCornerDirection"), AroundDirectionToStr(FDirection));
}

void TBrimTooltip::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    // Set again after the base load, so that the read below starts from this component's node
    // whatever the base left selected.
    XmlReader()->SetComXmlNode(AComNode);
    SetDirection(StrToAroundDirection(ReadPropString(QStringLiteral("tipCornerDirection"))));
}
