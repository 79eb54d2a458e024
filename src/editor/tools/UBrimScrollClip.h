#pragma once
// Scroll clip areas of phone and tablet pages: the band of a long page that
// scrolls on the device, between a fixed header and a fixed footer. Two
// arrow handles on the right of the page set the band; while one is held the
// page is covered by the three areas and their hints. The main window loads
// the band from the page document and stores it back when a handle moved.
#include "platform/PlatformControl.h"

#include <QPointer>
#include <QRectF>
#include <QSize>

#include <functional>

class TBrimPageWorker;
class TClipScrollWorker;

// One of the two handles: an arrow pointing at the page, its centre is the
// value. It shows its value beside itself while dragged.
class TClipScrollControlPoint : public TControl
{
    Q_OBJECT

public:
    static constexpr float DefaultWidth = 120;
    static constexpr float DefaultHeight = 12;

    explicit TClipScrollControlPoint(TClipScrollWorker *AOwner);

    // The vertical centre in the parent.
    float Value() const;
    void SetValue(float AValue);

    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor AValue);
    TAlphaColor HoverColor() const { return FHoverColor; }
    void SetHoverColor(TAlphaColor AValue) { FHoverColor = AValue; }
    TAlphaColor DownColor() const { return FDownColor; }
    void SetDownColor(TAlphaColor AValue) { FDownColor = AValue; }
    TAlphaColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TAlphaColor AValue);
    // The colour it is filled with now.
    TAlphaColor FillColor() const { return FFillColor; }

    bool IsDragging() const { return FDragging; }
    TControl *Label() const { return FLabel; }
    QString LabelText() const;
    void SetLabelText(const QString &AText);

    std::function<void(QObject *Sender)> OnPressDown;
    std::function<void(QObject *Sender)> OnPressMove;
    std::function<void(QObject *Sender)> OnPressUp;

    QSizeF GetDefaultSize() const override { return QSizeF(DefaultWidth, DefaultHeight); }
    // Only the arrow takes the mouse, not the room for the label.
    bool PointInObjectLocal(float X, float Y) const override;
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;

    // The arrow's outline, unscaled.
    static QPainterPath ArrowPath();

protected:
    void Paint(TCanvas &Canvas) override;

private:
    void SetFillColor(TAlphaColor AValue);
    TClipScrollWorker *FWorker;
    TControl *FLabel = nullptr;
    TAlphaColor FColor = 0x60FE4066;
    TAlphaColor FHoverColor = 0xA0FE4066;
    TAlphaColor FDownColor = 0xE0FE4066;
    TAlphaColor FBorderColor = 0xFFFE4066;
    TAlphaColor FFillColor = 0x60FE4066;
    bool FDragging = false;
    // Where the press was and where the handle stood then, both in the parent.
    QPointF FPressPoint;
    float FPressY = 0;
};

// The overlay over the page content that carries the two handles and, while
// one is held, paints the fixed areas, the band and the window of the screen.
class TClipScrollWorker : public TControl
{
    Q_OBJECT

public:
    // Room right of the page for the handles.
    static constexpr float HandleRoom = 24;

    explicit TClipScrollWorker(TControl *AOwner);

    TClipScrollControlPoint *TopCtrlPoint() const { return FTopCtrlPoint; }
    TClipScrollControlPoint *BottomCtrlPoint() const { return FBottomCtrlPoint; }

    // A handle is held: the overlay is in front and painted.
    bool Actived() const { return FActived; }
    // Setting it false also reports the band (OnChange) and sends the
    // overlay behind its siblings.
    void SetActived(bool AValue);

    // The control whose height is divided (the page content).
    TControl *SourceControl() const { return FSourceControl; }
    void SetSourceControl(TControl *AValue);
    // Handle labels are scaled to this width when set (0: the source's width).
    void SetSourceBitmapWidth(float AValue) { FSourceBitmapWidth = AValue; }
    QSize ProjectDefaultSize() const { return FProjectDefaultSize; }
    void SetProjectDefaultSize(const QSize &AValue) { FProjectDefaultSize = AValue; }
    QPointF PosOffset() const { return FPosOffset; }
    void SetPosOffset(const QPointF &AValue) { FPosOffset = AValue; }
    QSizeF SizeOffset() const { return FSizeOffset; }
    void SetSizeOffset(const QSizeF &AValue) { FSizeOffset = AValue; }
    // The source's local rectangle moved by PosOffset and grown by SizeOffset.
    QRectF SourceAvailableRect() const;
    // The height of one device screen for the page's orientation.
    float ScreenHeight() const;

    TAlphaColor ClipLineColor() const { return FClipLineColor; }
    void SetClipLineColor(TAlphaColor AValue) { FClipLineColor = AValue; }
    TAlphaColor ClipAreaColor() const { return FClipAreaColor; }
    void SetClipAreaColor(TAlphaColor AValue) { FClipAreaColor = AValue; }
    TAlphaColor ScrollViewAreaColor() const { return FScrollViewAreaColor; }
    void SetScrollViewAreaColor(TAlphaColor AValue) { FScrollViewAreaColor = AValue; }
    TAlphaColor FixViewAreaColor() const { return FFixViewAreaColor; }
    void SetFixViewAreaColor(TAlphaColor AValue) { FFixViewAreaColor = AValue; }
    void SetCtrlPointBorderColor(TAlphaColor AValue);
    void SetCtrlPointColor(TAlphaColor AValue);
    void SetCtrlPointHoverColor(TAlphaColor AValue);
    void SetCtrlPointDownColor(TAlphaColor AValue);

    bool IsAreaVisible() const { return FIsAreaVisible; }
    void SetIsAreaVisible(bool AValue) { FIsAreaVisible = AValue; }
    bool IsShowClipAreaOnly() const { return FIsShowClipAreaOnly; }
    void SetIsShowClipAreaOnly(bool AValue) { FIsShowClipAreaOnly = AValue; }
    // Whether the handles show: allowed and the page longer than one screen.
    bool IsCtrlPointVisible() const;
    // Allows (or forbids) the handles; they still show only on a long page.
    void SetIsCtrlPointVisible(bool AValue);

    float TopValue() const;
    float BottomValue() const;
    // From x 0 to the page's width, from the top to the bottom value; the
    // bottom never lies above the top.
    QRectF ClipAreaRect() const;
    // The empty rectangle puts the handles at 0 and the overlay's height.
    void SetClipAreaRect(const QRectF &AValue);
    // The window of the device screen through which the band scrolls, or
    // the empty rectangle when there is none.
    QRectF ScrollViewRect() const;

    void ResetLayout(bool IsInitCtrlPointValue);
    void ChangeLayout(bool AChangeValue, float ATopPointValue, float ABottomPointValue);

    std::function<void(QObject *Sender)> OnChange;
    std::function<void(QObject *Sender)> OnCtrlPointPressDown;
    std::function<void(QObject *Sender)> OnCtrlPointPressUp;

    // The handles report to the overlay.
    void CtrlPointPressDown(TClipScrollControlPoint *APoint);
    // The handle's wanted top (in the overlay); the overlay keeps the fixed
    // areas within one screen and sets the label. False when the move was
    // ignored (no device size known).
    bool CtrlPointMove(TClipScrollControlPoint *APoint, float ANewTop);
    void CtrlPointPressUp(TClipScrollControlPoint *APoint);

protected:
    void Paint(TCanvas &Canvas) override;

private:
    void UpdateCtrlPointVisibility();
    void SetValues(float ATop, float ABottom);
    TClipScrollControlPoint *FTopCtrlPoint;
    TClipScrollControlPoint *FBottomCtrlPoint;
    QPointer<TControl> FSourceControl;
    float FSourceBitmapWidth = 0;
    QSize FProjectDefaultSize;
    QPointF FPosOffset;
    QSizeF FSizeOffset{0, 0};
    bool FActived = false;
    TAlphaColor FClipLineColor = 0xFFFE4066;
    TAlphaColor FClipAreaColor = 0x60FFD600;
    TAlphaColor FScrollViewAreaColor = 0x90FFD600;
    TAlphaColor FFixViewAreaColor = 0xA0000000;
    bool FIsAreaVisible = true;
    bool FIsShowClipAreaOnly = false;
    bool FCtrlPointAllowed = true;
    bool FCtrlPointShown = false;
};

// The main window's one manager of the overlay: bound to each page worker of
// a phone or tablet project, it reports band changes and handle presses.
class TScrollClipManager : public QObject
{
    Q_OBJECT

public:
    explicit TScrollClipManager(QObject *AOwner = nullptr);
    ~TScrollClipManager() override;

    TBrimPageWorker *PageWorker() const { return FPageWorker; }
    // Makes a new overlay on the worker (owned by it) and resets it.
    void SetPageWorker(TBrimPageWorker *AValue);
    TClipScrollWorker *ClipScrollWorker() const { return FWorker; }

    // The band while the handles show, else the empty rectangle.
    QRectF ClipAreaRect() const;
    float TopValue() const;
    float BottomValue() const;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue) { FEnabled = AValue; }
    bool IsCtrlPointVisible() const;
    void SetIsCtrlPointVisible(bool AValue);
    bool IsPreview() const { return FIsPreview; }
    void SetIsPreview(bool AValue);
    // The band last reported.
    QRectF LastClipAreaRect() const { return FLastClipAreaRect; }

    // Back to the whole page, with the worker's page as source.
    void Reset();
    void ChangeLayout(bool AChangeValue, float ATopPointValue, float ABottomPointValue);

    std::function<void(QObject *Sender, int AIndex, const QRectF &AOldValue, const QRectF &ANewValue)>
        OnClipAreaRectChanged;
    std::function<void(QObject *Sender)> OnCtrlPointPressDown;

private:
    void ReportChange();
    void ShellToBack();
    QPointer<TBrimPageWorker> FPageWorker;
    QPointer<TClipScrollWorker> FWorker;
    QRectF FLastClipAreaRect;
    bool FEnabled = true;
    bool FIsPreview = false;
};
