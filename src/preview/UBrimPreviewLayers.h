#pragma once
// The overlay layers of the in-application preview: the marquee that picks
// text to copy, the tooltip of component remarks, and the layer that carries
// the page's markup components above the page.
#include "components/core/UBrimComBase.h"
#include "editor/UBrimPageWorker.h"
#include "platform/PlatformControl.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <functional>

class TBrimPageWorker;
class TBrimComponent;

using TSelectLayerSelectedEvent = std::function<void(QObject *Sender, const QRectF &ASelRect)>;

class TSelectLayer : public TControl
{
    Q_OBJECT
public:
    static constexpr TAlphaColor FillColor = 0xFF41C7D6;
    static constexpr TAlphaColor BackGroundColor = 0x40000000;
    static constexpr TAlphaColor SelStrokeColor = 0xFFFE4066;

    explicit TSelectLayer(TControl *AOwner);

    TSelectLayerSelectedEvent OnSelected;
    void SetPageWorker(TBrimPageWorker *AValue) { FPageWorker = AValue; }
    bool IsSelecting() const { return FIsSelecting; }
    QRectF SelRect() const { return FSelRect; }
    const QList<QRectF> &SelComRectItems() const { return FSelComRectItems; }

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    void CollectTextRects();

    bool FIsSelecting = false;
    QPointF FSelAnchorPoint;
    QRectF FSelRect;
    QPointF FMousePt;
    QPointer<TBrimPageWorker> FPageWorker;
    QList<QRectF> FSelComRectItems;
};

// The tooltip of a component's remark: a yellow box below and right of the
// pointer.
class TRemarkLayer : public TControl
{
    Q_OBJECT
public:
    static constexpr float MaxTextWidth = 370;
    static constexpr float MaxTextHeight = 360;
    static constexpr float MaxHeight = 400;
    static constexpr float BoxOffset = 20;

    explicit TRemarkLayer(TControl *AOwner);
    // AX, AY in the parent's coordinates.
    void ShowLayer(const QString &AText, float AX, float AY);
    void HideLayer() { SetVisible(false); }
    const QString &Text() const { return FText; }
    const QString &LastRowText() const { return FLastRowText; }
    QRectF BoxRect() const;

    QRectF boundingRect() const override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    QString FText;
    QString FLastRowText;
};

// Carries the top-level markup components of the previewed page so that
// they stay above it (and can roll with it or not).
class TPreviewCommontLayer : public TControl
{
    Q_OBJECT
public:
    explicit TPreviewCommontLayer(TControl *AOwner);
    ~TPreviewCommontLayer() override;

    float ScaleValue() const { return FScaleValue; }
    void SetScaleValue(float AValue);
    QList<TBrimComponent *> ComList() const;

    void AppendCom(TBrimPageWorker *APageWorker);
    void RemoveCom(TBrimPageWorker *APageWorker);

private:
    QList<QPointer<TBrimComponent>> FComList;
    // Where each stood among the root group's children.
    QList<int> FComIndexes;
    float FScaleValue = 1;
};
