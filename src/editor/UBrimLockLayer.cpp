/*
 * Keeps pointer input away from a panel by laying a hit-testable control over it, and for the page
 * editor adds a card that explains the lock. SetIsLocked switches hit testing and focus with the
 * flag, then calls LockChanged, through which the page editor's layer closes its card. BuildCard
 * makes the card once in the constructor from small parts that take their painting and clicks as
 * lambdas or plain fields. A click on the layer, or a drag leaving with the pointer still over it,
 * shows the card; the cross hides it, and the link hands the decision to OnChangeLock.
 */
#include "editor/UBrimLockLayer.h"

#include "pcommon/language/UMessageID.h"

#include <QCursor>

#include <algorithm>
#include <cmath>

namespace {

// A control that paints itself through a procedure and answers clicks.
class TCardPart : public TControl
{
public:
    using TControl::TControl;
    std::function<void(TCardPart *, TCanvas &)> OnPaint;
    std::function<void()> OnClick;
    void Click() override
    {
        // Parts such as the card background have no handler, and calling an empty std::function
        // would throw.
        if (OnClick)
            OnClick();
    }
    void DoMouseEnter() override
    {
        TControl::DoMouseEnter();
        // The close cross and the link read IsMouseOver while painting, so a hover change needs a
        // fresh paint.
        Repaint();
    }
    void DoMouseLeave() override
    {
        TControl::DoMouseLeave();
        Repaint();
    }

protected:
    void Paint(TCanvas &Canvas) override
    {
        if (OnPaint)
            OnPaint(this, Canvas);
    }
};

class TCardText : public TCardPart
{
public:
    using TCardPart::TCardPart;
    QString Text;
    bool IsLink = false;

protected:
    void Paint(TCanvas &Canvas) override
    {
        TTextLayoutParams t;
        t.Text = Text;
        // The link turns red under the pointer.
        t.Color = IsLink && IsMouseOver() ? 0xFFFE4066 : 0xFF000000;
        t.HorzAlign = TTextAlign::Center;
        Canvas.FillText(LocalRect(), t, AbsoluteOpacity());
    }
};

} // namespace

// ---------------------------------------------------------------- plain lock layer

TBrimLockLayer::TBrimLockLayer(TControl *AOwner) : TControl(AOwner)
{
    setCursor(Qt::ForbiddenCursor);
    // Set directly, so LockChanged does not run for the initial state; the derived layer has not
    // built its card yet.
    FIsLocked = true;
    SetHitTest(true);
    SetCanFocus(true);
}

TBrimLockLayer::~TBrimLockLayer()
{
    FIsLocked = false;
}

void TBrimLockLayer::SetIsLocked(bool AValue)
{
    FIsLocked = AValue;
    SetHitTest(AValue);
    SetCanFocus(AValue);
    if (AValue)
        BringToFront();
    // Called even when the value stays the same, so locking an already locked layer still closes
    // an open card.
    LockChanged(AValue);
    Repaint();
}

// ---------------------------------------------------------------- page editor lock layer

TBrimPageWorkerLockLayer::TBrimPageWorkerLockLayer(TControl *AOwner) : TBrimLockLayer(AOwner)
{
    BuildCard();
}

void TBrimPageWorkerLockLayer::BuildCard()
{
    auto *card = new TCardPart(this);
    card->SetParentControl(this);
    card->SetSize(240, 150);
    card->SetVisible(false);
    card->SetCanFocus(true);
    card->setCursor(Qt::ArrowCursor);
    card->OnPaint = [](TCardPart *c, TCanvas &Canvas) {
        Canvas.FillRect(c->LocalRect(), 0, 0, AllCorners, c->AbsoluteOpacity(), TBrush(TBrushKind::Solid, 0xFFFFFFFF));
        TStrokeBrush s(TBrushKind::Solid, 0xFF808080);
        Canvas.DrawRect(c->LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, c->AbsoluteOpacity(), s);
    };
    FBackground = card;

    auto *close = new TCardPart(this);
    close->SetParentControl(card);
    close->SetSize(16, 16);
    close->SetPosition(QPointF(card->Width() - 16 - 5, 5));
    close->setCursor(Qt::ArrowCursor);
    close->OnClick = [this] { HideCard(); };
    close->OnPaint = [this](TCardPart *c, TCanvas &Canvas) {
        const QRectF r = c->LocalRect();
        if (c->IsMouseOver())
            Canvas.FillRect(r, 0, 0, AllCorners, AbsoluteOpacity(), TBrush(TBrushKind::Solid, 0x20000000));
        TStrokeBrush s(TBrushKind::Solid, 0xFF666666);
        const QRectF in = r.adjusted(3.5, 3.5, -3.5, -3.5);
        Canvas.DrawLine(in.topLeft(), in.bottomRight(), c->AbsoluteOpacity(), s);
        Canvas.DrawLine(in.topRight(), in.bottomLeft(), c->AbsoluteOpacity(), s);
    };
    FCloseIcon = close;

    auto *icon = new TCardPart(this);
    icon->SetParentControl(card);
    icon->SetSize(48, 48);
    icon->SetPosition(QPointF((card->Width() - 48) / 2, 30));
    icon->SetHitTest(false);
    icon->OnPaint = [this](TCardPart *c, TCanvas &Canvas) {
        TStrokeBrush s(TBrushKind::Solid, LockIconColor());
        s.Thickness = 5;
        const QRectF r = c->LocalRect();
        // A stroke reaches half its thickness past the circle, so the diameter is 48 - 5 = 43.
        // Centred, the square would start at 2.5, which rounds to 3; the slash below is drawn
        // around the rounded square's own centre, 24.5, to stay in line with the circle.
        const double side = std::min(r.width(), r.height()) - s.Thickness;
        QRectF sq(0, 0, side, side);
        sq.moveCenter(r.center());
        sq = QRectF(std::round(sq.left()), std::round(sq.top()), std::round(sq.width()), std::round(sq.height()));
        Canvas.DrawEllipse(sq, c->AbsoluteOpacity(), s);
        const QPointF m = sq.center();
        const double rad = sq.width() / 2;
        // From the circle point at 225 degrees to the one at 45 (y down).
        const double a = M_PI / 4;
        Canvas.DrawLine(m + QPointF(-rad * std::cos(a), -rad * std::sin(a)), m + QPointF(rad * std::cos(a), rad * std::sin(a)),
                        c->AbsoluteOpacity(), s);
    };
    FIcon = icon;

    auto *text = new TCardText(this);
    text->SetParentControl(card);
    text->SetHitTest(false);
    // Stacked from the bottom: the link takes 116 to 140 with a margin of 10 below it, and this
    // text the 20 units above, from 96.
    text->SetPosition(QPointF(10, card->Height() - 10 - 24 - 20));
    text->SetSize(card->Width() - 20, 20);
    FText = text;

    auto *link = new TCardText(this);
    link->SetParentControl(card);
    link->IsLink = true;
    link->SetPosition(QPointF(10, card->Height() - 10 - 24));
    link->SetSize(card->Width() - 20, 24);
    link->setCursor(Qt::PointingHandCursor);
    link->OnClick = [this] {
        if (OnChangeLock)
            OnChangeLock(this);
    };
    FLockText = link;
    PlaceCard();
}

void TBrimPageWorkerLockLayer::PlaceCard()
{
    // FBackground stays null until BuildCard has stored it. Rounding keeps the card on whole
    // units: in a layer 801 wide, 280.5 becomes 281.
    if (FBackground)
        FBackground->SetPosition(QPointF(std::round((Width() - FBackground->Width()) / 2),
                                         std::round((Height() - FBackground->Height()) / 2)));
}

void TBrimPageWorkerLockLayer::Resize()
{
    TBrimLockLayer::Resize();
    PlaceCard();
}

void TBrimPageWorkerLockLayer::SetIsCanUnLock(bool AValue)
{
    FIsCanUnlock = AValue;
    FIcon->Repaint();
}

void TBrimPageWorkerLockLayer::ShowCard()
{
    FBackground->SetVisible(true);
    // BuildCard leaves both texts empty, so they are filled on each showing.
    UpdateCardTexts();
}

void TBrimPageWorkerLockLayer::HideCard()
{
    FBackground->SetVisible(false);
}

bool TBrimPageWorkerLockLayer::IsCardVisible() const
{
    return FBackground->Visible();
}

void TBrimPageWorkerLockLayer::UpdateCardTexts()
{
    // The casts hold only because BuildCard makes both parts as TCardText.
    static_cast<TCardText *>(FText)->Text = MessageStrs[msgEnterpriseProjectCanNotEdit];
    static_cast<TCardText *>(FLockText)->Text = MessageStrs[msgEnterpriseProjectClickToLockEdit];
    FText->Repaint();
    FLockText->Repaint();
}

QString TBrimPageWorkerLockLayer::Text() const
{
    return static_cast<TCardText *>(FText)->Text;
}

QString TBrimPageWorkerLockLayer::LinkText() const
{
    return static_cast<TCardText *>(FLockText)->Text;
}

void TBrimPageWorkerLockLayer::LockChanged(bool)
{
    HideCard();
}

void TBrimPageWorkerLockLayer::Click()
{
    TBrimLockLayer::Click();
    ShowCard();
}

void TBrimPageWorkerLockLayer::MouseMove(TShiftState Shift, float X, float Y)
{
    TBrimLockLayer::MouseMove(Shift, X, Y);
    // The card is a direct child of the layer, so its bounds and the pointer share the layer's
    // coordinates.
    const bool onCard = IsCardVisible() && FBackground->BoundsRect().contains(QPointF(X, Y));
    setCursor(onCard ? Qt::ArrowCursor : Qt::ForbiddenCursor);
}

void TBrimPageWorkerLockLayer::DragLeave(const QPointF &AScreenPointInLayer)
{
    // The point must already be in the layer's coordinates, since it is tested against LocalRect.
    if (FIsLocked && !IsCardVisible() && LocalRect().contains(AScreenPointInLayer))
        ShowCard();
}
