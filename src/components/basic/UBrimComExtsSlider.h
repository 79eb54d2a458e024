#pragma once
// Horizontal and vertical sliders: a track with a thumb at a progress from
// 0 to 100 that the user drags in preview (on screen only).
#include "components/core/UBrimComBase.h"
#include "libs/vxlib/kit/URootUI.h"

namespace UBrimComExtsSlider {
Q_NAMESPACE
enum TSliderShapeType : int { SCircle, SIncisive, SSquare };
Q_ENUM_NS(TSliderShapeType)
} // namespace UBrimComExtsSlider
using namespace UBrimComExtsSlider;

// What the two sliders share; each adds its orientation (painting and the
// progress under the pointer).
class TBrimSliderExBase : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(TRange *Progress READ Progress WRITE SetProgress)
    Q_PROPERTY(quint32 TrackColor READ TrackColor WRITE SetTrackColor)
    Q_PROPERTY(quint32 SliderColor READ SliderColor WRITE SetSliderColor)
    Q_PROPERTY(UBrimComExtsSlider::TSliderShapeType SliderShapeType READ SliderShapeType WRITE SetSliderShapeType)
    Q_PROPERTY(UBrimTypes::TBrimComStatus2 Status READ Status WRITE SetStatus)

public:
    TBrimSliderExBase(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                      int AZOrder);
    ~TBrimSliderExBase() override;

    TRange *Progress() const { return FProgress.get(); }
    void SetProgress(TRange *AValue);
    TAlphaColor TrackColor() const { return FTrackColor; }
    void SetTrackColor(TAlphaColor AValue);
    TAlphaColor SliderColor() const { return FSliderColor; }
    void SetSliderColor(TAlphaColor AValue);
    TSliderShapeType SliderShapeType() const { return FSliderShapeType; }
    void SetSliderShapeType(TSliderShapeType AValue);
    bool IsDragging() const { return FMousestate; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

    // The form-level hooks of the preview (pointer in form coordinates).
    void PreviewMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y);
    void PreviewMouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, float X, float Y);
    void PreviewMouseUp(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y);
    void UnhookPreviewMouse();

    // The progress for a local pointer position, as a press or as a drag.
    virtual float ProgressAtPress(const QPointF &APos) const = 0;
    virtual float ProgressAtMove(const QPointF &APos) const = 0;
    // The thumb's outline as painted.
    virtual QPainterPath ThumbPath() const = 0;

protected:
    void InitializeCom() override;
    void DrawComSkin(TCanvas &Canvas) override {}
    void DoSetIsPreview(bool AValue) override;
    void DrawCom(TCanvas &Canvas) override;
    virtual void DrawTrack(TCanvas &Canvas, const TStrokeBrush &AStroke) = 0;

private:
    QPointF FormToLocal(float X, float Y) const;
    void HookPreviewMouse();
    void ApplyProgress(float AValue);

    std::unique_ptr<TRange> FProgress;
    TAlphaColor FTrackColor = 0xFF666666;
    TAlphaColor FSliderColor = 0xFF666666;
    TSliderShapeType FSliderShapeType = SIncisive;
    bool FMousestate = false;
    bool FHooked = false;
};

class TBrimHSliderEx : public TBrimSliderExBase
{
    Q_OBJECT
public:
    using TBrimSliderExBase::TBrimSliderExBase;
    float ProgressAtPress(const QPointF &APos) const override;
    float ProgressAtMove(const QPointF &APos) const override;
    QPainterPath ThumbPath() const override;

protected:
    void InitializeCom() override;
    void DrawTrack(TCanvas &Canvas, const TStrokeBrush &AStroke) override;
};

class TBrimVSliderEx : public TBrimSliderExBase
{
    Q_OBJECT
public:
    using TBrimSliderExBase::TBrimSliderExBase;
    float ProgressAtPress(const QPointF &APos) const override;
    float ProgressAtMove(const QPointF &APos) const override;
    QPainterPath ThumbPath() const override;

protected:
    void InitializeCom() override;
    void DrawTrack(TCanvas &Canvas, const TStrokeBrush &AStroke) override;
};
