#include "editor/UBrimRepeaterHander.h"

#include "components/core/UBrimComBase.h"
#include "pcommon/language/UMessageID.h"

#include <QPainterPath>

#include <cmath>

namespace {

constexpr TAlphaColor HanderHotColor = 0xFF41C7D6;
constexpr TAlphaColor IdleColor = 0xFF999999;
constexpr TAlphaColor IconColor = 0xFFFFFFFF;

// Halves up, as the plus strokes start on whole units.
QPointF RoundUp(const QPointF &P)
{
    return QPointF(std::floor(P.x() + 0.5), std::floor(P.y() + 0.5));
}

} // namespace

// ====================================================================== append tab

TAppendBtn::TAppendBtn(TControl *AOwner) : TControl(AOwner)
{
    SetHitTest(true);
    SetMode(SmVert);
}

void TAppendBtn::SetMode(TDirection AValue)
{
    FMode = AValue;
    if (AValue == SmVert)
        SetSize(40, 12);
    else
        SetSize(12, 40);
}

void TAppendBtn::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TControl::MouseDown(Button, Shift, X, Y);
    FIsPressed = true;
    Repaint();
}

void TAppendBtn::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TControl::MouseUp(Button, Shift, X, Y);
    FIsPressed = false;
    Repaint();
}

void TAppendBtn::Click()
{
    TControl::Click();
    if (OnClick)
        OnClick(this);
}

void TAppendBtn::DoMouseEnter()
{
    TControl::DoMouseEnter();
    Repaint();
}

void TAppendBtn::DoMouseLeave()
{
    TControl::DoMouseLeave();
    Repaint();
}

void TAppendBtn::Paint(TCanvas &Canvas)
{
    const QRectF r = LocalRect();
    const double L = r.left(), T = r.top(), R = r.right(), B = r.bottom();
    QPolygonF poly;
    if (FMode == SmVert)
        poly << QPointF(L, T) << QPointF(R, T) << QPointF(R, B - 4) << QPointF(r.center().x(), B) << QPointF(L, B - 4);
    else
        poly << QPointF(L, T) << QPointF(R - 4, T) << QPointF(R, r.center().y()) << QPointF(R - 4, B) << QPointF(L, B);
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    const bool hot = IsMouseOver() || FIsPressed;
    Canvas.FillPath(path, AbsoluteOpacity(), TBrush(TBrushKind::Solid, hot ? HanderHotColor : IdleColor));
    TStrokeBrush pen(TBrushKind::Solid, IconColor);
    pen.Thickness = 2;
    const QPointF c = r.center();
    Canvas.DrawLine(RoundUp(c - QPointF(3, 0)), c + QPointF(3, 0), AbsoluteOpacity(), pen);
    Canvas.DrawLine(RoundUp(c - QPointF(0, 3)), c + QPointF(0, 3), AbsoluteOpacity(), pen);
}

// ====================================================================== detach toggle

TDetachedBtn::TDetachedBtn(TControl *AOwner) : TControl(AOwner)
{
    SetSize(12, 12);
    SetHitTest(true);
    SetIsDetached(false);
}

void TDetachedBtn::SetIsDetached(bool AValue)
{
    FIsDetached = AValue;
    FHint = AValue ? MessageStrs[msgRepeaterReStore] : MessageStrs[msgRepeaterSeparator];
    setToolTip(FHint);
    Repaint();
}

TBrimComponent *TDetachedBtn::Com() const
{
    return FCom.data();
}

void TDetachedBtn::SetCom(TBrimComponent *AValue)
{
    FCom = AValue;
    if (auto *item = dynamic_cast<IRepeaterItem *>(AValue))
        SetIsDetached(item->GetIsDetached());
}

void TDetachedBtn::Click()
{
    TControl::Click();
    auto *item = dynamic_cast<IRepeaterItem *>(FCom.data());
    if (!item)
        return;
    item->SetIsDetached(!item->GetIsDetached());
    SetIsDetached(item->GetIsDetached());
}

void TDetachedBtn::DoMouseEnter()
{
    TControl::DoMouseEnter();
    Repaint();
}

void TDetachedBtn::DoMouseLeave()
{
    TControl::DoMouseLeave();
    Repaint();
}

void TDetachedBtn::Paint(TCanvas &Canvas)
{
    if (!FCom || (IsFramePressed && IsFramePressed()))
        return;
    const float opacity = AbsoluteOpacity();
    Canvas.FillRect(LocalRect(), 1, 1, AllCorners, opacity,
                    TBrush(TBrushKind::Solid, IsMouseOver() ? HanderHotColor : IdleColor));
    const QRectF r = LocalRect().adjusted(2, 2, -2, -2);
    const double w = r.width(), h = r.height();
    QPolygonF tri;
    QPointF a, b;
    if (FIsDetached) {
        tri << QPointF(r.left(), r.bottom() - 0.8 * h) << QPointF(r.left(), r.bottom())
            << QPointF(r.left() + 0.8 * w, r.bottom());
        a = QPointF(r.left() + 0.25 * w, r.bottom() - 0.25 * h);
        b = QPointF(r.right(), r.top());
    } else {
        tri << QPointF(r.right() - 0.8 * w, r.top()) << QPointF(r.right(), r.top())
            << QPointF(r.right(), r.top() + 0.8 * h);
        a = QPointF(r.right() - 0.25 * w, r.top() + 0.25 * h);
        b = QPointF(r.left(), r.bottom());
    }
    QPainterPath path;
    path.addPolygon(tri);
    path.closeSubpath();
    TStrokeBrush pen(TBrushKind::Solid, IconColor);
    pen.Thickness = 1;
    Canvas.FillPath(path, opacity, TBrush(TBrushKind::Solid, IconColor));
    Canvas.DrawPath(path, opacity, pen);
    Canvas.DrawLine(a, b, opacity, pen);
}

// ====================================================================== handle bar

THander::THander(TControl *AOwner) : TControl(AOwner)
{
    SetHitTest(false);
    FVertBtn = new TAppendBtn(this);
    FVertBtn->SetParentControl(this);
    FVertBtn->SetMode(SmVert);
    FHorBtn = new TAppendBtn(this);
    FHorBtn->SetParentControl(this);
    FHorBtn->SetMode(SmHori);
    const auto click = [this](TAppendBtn *ASender) {
        if (OnDispatchHanderMode)
            OnDispatchHanderMode(ASender->Mode());
    };
    FVertBtn->OnClick = click;
    FHorBtn->OnClick = click;
    FDetachedButton = new TDetachedBtn(this);
    FDetachedButton->SetParentControl(this);
    FDetachedButton->IsFramePressed = [this] { return FIsMouseDown; };
}

IRepeater *THander::Repeater() const
{
    return dynamic_cast<IRepeater *>(FCom.data());
}

TBrimComponent *THander::Com() const
{
    return FCom.data();
}

void THander::SetCom(TBrimComponent *AValue)
{
    FCom = AValue;
    UpdateButtons();
}

void THander::HideHander()
{
    SetVisible(false);
    FCom = nullptr;
    FDetachedButton->SetCom(nullptr);
}

void THander::Resize()
{
    TControl::Resize();
    FVertBtn->SetPosition(QPointF(std::round((Width() - FVertBtn->Width()) / 2), Height() + 4));
    FHorBtn->SetPosition(QPointF(Width() + 4, std::round((Height() - FHorBtn->Height()) / 2)));
    PlaceDetachedButton();
}

void THander::HandleMouseDown()
{
    FIsMouseDown = true;
    FDetachedButton->SetCom(nullptr);
    IRepeater *r = Repeater();
    if (r && r->DownItem()) {
        PlaceDetachedButton();
        FDetachedButton->SetIsDetached(r->DownItem()->GetIsDetached());
        FDetachedButton->SetCom(dynamic_cast<TBrimComponent *>(r->DownItem()));
    }
    UpdateButtons();
}

void THander::HandleMouseUp()
{
    FIsMouseDown = false;
    UpdateButtons();
}

void THander::UpdateButtons()
{
    IRepeater *r = Repeater();
    if (!r) {
        FVertBtn->SetVisible(false);
        FHorBtn->SetVisible(false);
        FDetachedButton->SetVisible(false);
        return;
    }
    const TRepeatLayout layout = r->GetRepeatLayout();
    FVertBtn->SetVisible((layout == rlTile || layout == rlVert) && !FIsMouseDown);
    FHorBtn->SetVisible((layout == rlTile || layout == rlHori) && !FIsMouseDown);
    bool toggle = !FIsMouseDown && r->DownItem();
    if (toggle) {
        const QRectF frame = ParentControl() ? ParentControl()->LocalRect() : LocalRect();
        toggle = frame.contains(FDetachedButton->Position());
    }
    FDetachedButton->SetVisible(toggle);
    FVertBtn->Repaint();
    FHorBtn->Repaint();
    FDetachedButton->Repaint();
}

void THander::PlaceDetachedButton()
{
    IRepeater *r = Repeater();
    auto *item = r ? dynamic_cast<TBrimComponent *>(r->DownItem()) : nullptr;
    if (!FCom || !item)
        return;
    const QRectF rect = item->BoundsRect();
    const float tw = FDetachedButton->Width();
    QPointF p(rect.right() - tw, rect.top());
    if (p.x() + tw > FCom->Width())
        p.setX(FCom->Width() - tw);
    p += QPointF(-2, 2);
    if (rect.width() < tw)
        p.setX(p.x() + tw);
    const float frameWidth = ParentControl() ? ParentControl()->Width() : Width();
    if (p.x() + tw > frameWidth)
        p.setX(frameWidth - tw);
    FDetachedButton->SetPosition(p);
}
