/*
 * Plays the transition between two page pictures by animating the position or opacity of each.
 * TPageView::Skip stores the transition, waits out an optional delay and starts both pictures;
 * each drives one TBrimFloatAni on itself and reports its end, and the second report of a run
 * raises OnPageSkiped. Skip and Stop raise a shared run number, so late callbacks of an earlier
 * run do nothing. Neither puts the pictures back in place: after a transition, Clear does that
 * before the view is used again.
 */
#include "preview/UPreview.h"

#include "editor/tools/UBrimLinks.h"
#include "interactions/UBrimInteractiveTypes.h"

#include <algorithm>

// ---------------------------------------------------------------- picture

TPreviewImg::TPreviewImg(TControl *AOwner) : TControl(AOwner)
{
    SetHitTest(false);
}

TPreviewImg::~TPreviewImg()
{
    // The handler goes first, so that stopping cannot call out of a picture that is being
    // destroyed.
    if (FAni) {
        FAni->OnFinish = nullptr;
        FAni->Stop(false);
    }
}

void TPreviewImg::SetBitmap(const QImage &AValue)
{
    FBitmap = AValue;
    Repaint();
}

bool TPreviewImg::IsAnimating() const
{
    return FAni && FAni->Running();
}

// Picks one property and its range, then runs it on the picture's own animation. With a width of
// 300, AmPushLeft moves the target from 300 to 0 and the current picture from 0 to -300.
void TPreviewImg::Start(TBrimLinkAnimateType AAniType, int ADuration, bool IsTarget)
{
    const float w = Width();
    const float h = Height();
    QString prop;
    double from = 0;
    double to = 0;
    switch (AAniType) {
    case AmPushLeft:
        prop = QStringLiteral("Position.X");
        from = IsTarget ? w : 0;
        to = IsTarget ? 0 : -w;
        break;
    case AmPushRight:
        prop = QStringLiteral("Position.X");
        from = IsTarget ? -w : 0;
        to = IsTarget ? 0 : w;
        break;
    case AmPushUp:
        prop = QStringLiteral("Position.Y");
        from = IsTarget ? h : 0;
        to = IsTarget ? 0 : -h;
        break;
    case AmPushDown:
        prop = QStringLiteral("Position.Y");
        from = IsTarget ? -h : 0;
        to = IsTarget ? 0 : h;
        break;
    // Only the target moves, over a current picture that stays put; for the current one prop
    // remains empty.
    case AmSlideLeft:
    case AmSlideRight:
        if (IsTarget) {
            prop = QStringLiteral("Position.X");
            from = AAniType == AmSlideLeft ? w : -w;
        }
        break;
    case AmSlideUp:
    case AmSlideDown:
        if (IsTarget) {
            prop = QStringLiteral("Position.Y");
            from = AAniType == AmSlideUp ? h : -h;
        }
        break;
    case AmFade:
        prop = QStringLiteral("Opacity");
        from = IsTarget ? 0 : 1;
        to = IsTarget ? 1 : 0;
        break;
    case AmNone:
    case AmIris:
        break;
    }
    // Reporting at once keeps the count at two reports per run; otherwise a slide, AmNone or
    // AmIris would never complete.
    if (prop.isEmpty()) {
        if (OnAniFinished)
            OnAniFinished(this);
        return;
    }
    if (!FAni) {
        FAni = std::make_unique<TBrimFloatAni>();
        FAni->SetTarget(this);
    }
    Stop();
    FAni->PropertyName = prop;
    FAni->StartValue = from;
    FAni->StopValue = to;
    // Milliseconds become seconds: 250 gives 0.25, and a negative duration counts as 0.
    FAni->Duration = std::max(0, ADuration) / 1000.0;
    FAni->OnFinish = [this](TBrimFloatAni *) {
        if (OnAniFinished)
            OnAniFinished(this);
    };
    FAni->Start();
}

void TPreviewImg::Stop()
{
    if (!FAni || !FAni->Running())
        return;
    // A stopped picture reports nothing: the player decides what comes next.
    auto finish = std::move(FAni->OnFinish);
    // A moved-from std::function may still hold something, so it is emptied explicitly.
    FAni->OnFinish = nullptr;
    FAni->Stop(false);
    FAni->OnFinish = std::move(finish);
}

void TPreviewImg::Clear()
{
    FBitmap = QImage();
    Repaint();
}

void TPreviewImg::Paint(TCanvas &Canvas)
{
    if (Width() <= 0 || Height() <= 0 || FBitmap.isNull())
        return;
    // The smaller ratio keeps the source inside the picture and its proportions intact. A 600x1000
    // picture in a 300x400 control gives min(2, 2.5) = 2, so 600x800 is drawn and the bottom 200
    // rows are cut off.
    const float k = std::min(FBitmap.width() / Width(), FBitmap.height() / Height());
    const QRectF source(0, 0, Width() * k, Height() * k);
    // At the picture's own opacity: the fade animates it.
    Canvas.DrawBitmap(FBitmap, source, LocalRect(), AbsoluteOpacity());
}

QImage TPreviewImg::MakeScreenshotWithNotScenceScale()
{
    return PaintControlToImage(this, 1);
}

QImage TPreviewImg::MakeScreenshotScaleSize(float AScale)
{
    return PaintControlToImage(this, AScale);
}

// ---------------------------------------------------------------- player

TPageView::TPageView(TControl *AOwner) : TControl(AOwner)
{
    SetClipChildren(true);
    SetHitTest(false);
    FCurrentImg = new TPreviewImg(this);
    FCurrentImg->SetParentControl(this);
    FNextImg = new TPreviewImg(this);
    FNextImg->SetParentControl(this);
    FNextImg->SetVisible(false);
}

TPageView::~TPageView()
{
    Stop();
}

void TPageView::SetBounds(const QRectF &ARect)
{
    SetPosition(ARect.topLeft());
    SetSize(static_cast<float>(ARect.width()), static_cast<float>(ARect.height()));
    // Only the size is passed on, as the position belongs to the animation. A transition under way
    // keeps the distances Start computed.
    for (TPreviewImg *img : {FCurrentImg, FNextImg}) {
        img->SetSize(Width(), Height());
        img->SetClipChildren(true);
    }
}

// Without a delay, a transition that moves nothing raises OnPageSkiped before this returns.
void TPageView::Skip(TBrimLinkAnimateType AAniType, int ADuration, int ADelay)
{
    Stop();
    const int run = ++FRun;
    FAniCount = 0;
    FAniType = AAniType;
    FDuration = ADuration;
    FDelay = ADelay;
    for (TPreviewImg *img : {FCurrentImg, FNextImg})
        img->OnAniFinished = [this, run](TPreviewImg *) { ImgFinished(run); };
    if (ADelay > 0) {
        // The old picture stays on screen for the delay.
        FDelayTimer.Start(ADelay, this, [this, run] {
            if (run == FRun)
                StartAni();
        });
        return;
    }
    StartAni();
}

void TPageView::StartAni()
{
    FCurrentImg->SetVisible(true);
    FNextImg->SetVisible(true);
    FNextImg->BringToFront();
    const int run = FRun;
    FCurrentImg->Start(FAniType, FDuration, false);
    // If the first Start led to a Stop or another Skip, the target of this run must not start.
    if (run == FRun)
        FNextImg->Start(FAniType, FDuration, true);
}

void TPageView::ImgFinished(int ARun)
{
    if (ARun != FRun)
        return;
    // In a slide the current picture counts 1 at once and the target 2 at its end.
    if (++FAniCount == 2 && OnPageSkiped)
        OnPageSkiped(this);
}

void TPageView::Stop()
{
    ++FRun;
    FDelayTimer.Stop();
    FCurrentImg->Stop();
    FNextImg->Stop();
}

// Does not end a running animation, which would go on moving the picture; call Stop first.
void TPageView::Clear()
{
    FCurrentImg->Clear();
    FNextImg->Clear();
    FCurrentImg->SetPosition(QPointF(0, 0));
    FCurrentImg->SetOpacity(1);
    FNextImg->SetPosition(QPointF(0, 0));
    FNextImg->SetOpacity(1);
    FNextImg->SetVisible(false);
}

void TPageView::HideSelf()
{
    SetVisible(false);
}

QImage TPageView::MakeScreenshotWithNotScenceScale()
{
    return PaintControlToImage(this, 1);
}

QImage TPageView::MakeScreenshotScaleSize(float AScale)
{
    return PaintControlToImage(this, AScale);
}
