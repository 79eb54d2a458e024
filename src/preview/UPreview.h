#pragma once
// The transition player of page jumps in the preview: two pictures (the page
// left and the page shown) laid over the page content, animated against each
// other on the animation clock.
#include "interactions/UBrimAniClock.h"
#include "platform/PlatformControl.h"
#include "resources/UGlobalTypes.h"

#include <QImage>
#include <functional>
#include <memory>

class TBrimFloatAni;

// One page picture, drawn scaled into the control.
class TPreviewImg : public TControl
{
    Q_OBJECT
public:
    explicit TPreviewImg(TControl *AOwner);
    ~TPreviewImg() override;

    const QImage &Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage &AValue);
    // Animates this picture for the transition (the target picture moves in,
    // the current one out); reports its end through OnAniFinished, at once
    // when the transition does not move it.
    void Start(TBrimLinkAnimateType AAniType, int ADuration, bool IsTarget);
    void Stop();
    void Clear();
    bool IsAnimating() const;
    std::function<void(TPreviewImg *Sender)> OnAniFinished;

    QImage MakeScreenshotWithNotScenceScale();
    QImage MakeScreenshotScaleSize(float AScale);

protected:
    void Paint(TCanvas &Canvas) override;

private:
    QImage FBitmap;
    std::unique_ptr<TBrimFloatAni> FAni;
};

class TPageView : public TControl
{
    Q_OBJECT
public:
    explicit TPageView(TControl *AOwner);
    ~TPageView() override;

    TPreviewImg *CurrentImg() const { return FCurrentImg; }
    TPreviewImg *NextImg() const { return FNextImg; }
    void SetCurrentPageBmp(const QImage &AValue) { FCurrentImg->SetBitmap(AValue); }
    void SetNextPageBmp(const QImage &AValue) { FNextImg->SetBitmap(AValue); }
    TBrimLinkAnimateType AniType() const { return FAniType; }
    bool IsDelaying() const { return FDelayTimer.IsActive(); }
    int AniCount() const { return FAniCount; }

    // Plays the transition after ADelay ms (at once for 0).
    void Skip(TBrimLinkAnimateType AAniType, int ADuration, int ADelay);
    // Stops both pictures and the delay; ends already under way are not reported.
    void Stop();
    void Clear();
    void HideSelf();
    void SetBounds(const QRectF &ARect);

    // Both pictures have finished.
    std::function<void(QObject *Sender)> OnPageSkiped;

    QImage MakeScreenshotWithNotScenceScale();
    QImage MakeScreenshotScaleSize(float AScale);

private:
    void StartAni();
    void ImgFinished(int ARun);

    TPreviewImg *FCurrentImg;
    TPreviewImg *FNextImg;
    int FAniCount = 0;
    TBrimLinkAnimateType FAniType = AmNone;
    int FDuration = 0;
    int FDelay = 0;
    // Each Skip is one run; reports of an earlier run are dropped.
    int FRun = 0;
    TBrimAniTimer FDelayTimer;
};
