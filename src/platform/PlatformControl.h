#pragma once
// The visual control every component is built on: a QGraphicsObject that
// behaves as the components expect of their control — an owner that frees it,
// a visual parent, position/size/align/margins/padding, rotation about a
// centre, scale, opacity, hit testing, clipping of children, ordering among
// siblings, coordinate mapping, free notifications and a destroying state.
//
// Input does not follow Qt's item defaults: TControlScene routes presses,
// moves and enter/leave to the deepest control whose hit test is on, and
// keeps the pressed control captured while a button is down.
#include "platform/PlatformAlign.h"
#include "platform/PlatformCanvas.h"

#include <QFlags>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QMarginsF>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

class QTimer;
class TControlScene;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

enum class TShiftStateFlag {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
    ssHorizontal = 0x80, // a wheel turned sideways
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)


// Flags of the component state a control is in.
enum class TComponentStateFlag {
    csFreeNotification = 0x01,
    csDestroying = 0x02,
    csLoading = 0x04,
    csDesigning = 0x08,
};
Q_DECLARE_FLAGS(TComponentState, TComponentStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TComponentState)

enum class TOperation { opInsert, opRemove };

class TControl : public QGraphicsObject
{
    Q_OBJECT

public:
    // The owner frees the control when it is freed itself (nullptr: the
    // creator frees it). The visual parent is set separately.
    explicit TControl(TControl *AOwner = nullptr);
    ~TControl() override;

    TControl(const TControl &) = delete;
    TControl &operator=(const TControl &) = delete;

    // --- ownership and tree
    TControl *Owner() const { return FOwner; }
    TControl *ParentControl() const { return FParent; }
    // Appends the control to the new parent's children (nullptr detaches it).
    void SetParentControl(TControl *AParent);
    // Child controls, first = bottom-most.
    const std::vector<TControl *> &Controls() const { return FControls; }
    int ControlsCount() const { return static_cast<int>(FControls.size()); }
    int IndexOfControl(const TControl *AChild) const;
    // Inserts a child at index (clamped), taking it from its former parent.
    void InsertControl(int AIndex, TControl *AChild);
    void RemoveControl(TControl *AChild);
    // After children were freed where they stood (a page cleared at once):
    // lets go of the child runs they left empty.
    void FreeEmptyRuns();
    // Moves a child within the children to the index (clamped).
    void MoveControl(TControl *AChild, int ANewIndex);
    void BringToFront();
    void SendToBack();

    // --- component state
    TComponentState ComponentState() const { return FComponentState; }
    bool IsDestroying() const { return FComponentState.testFlag(TComponentStateFlag::csDestroying); }
    // AObject wants to hear of this control's destruction (Notification with
    // opRemove). Marks this control, and AObject as well when the owners
    // differ. The mark is never cleared.
    void FreeNotification(TControl *AObject);
    void RemoveFreeNotification(TControl *AObject);
    // A control being freed tells the controls that asked for it.
    virtual void Notification(TControl *AComponent, TOperation AOperation) {}
    // Frees the control once the current event has been handled; for code
    // running inside one of the control's own methods.
    void Release();
    bool IsReleased() const { return FReleased; }

    // --- geometry (parent coordinates)
    float X() const { return static_cast<float>(pos().x()); }
    float Y() const { return static_cast<float>(pos().y()); }
    QPointF Position() const { return pos(); }
    void SetPosition(const QPointF &APos);
    float Width() const { return FWidth; }
    float Height() const { return FHeight; }
    virtual void SetWidth(float AValue);
    virtual void SetHeight(float AValue);
    virtual void SetSize(float AWidth, float AHeight);
    QSizeF Size() const { return QSizeF(FWidth, FHeight); }
    QRectF LocalRect() const { return QRectF(0, 0, FWidth, FHeight); }
    // Position and size in the parent.
    QRectF BoundsRect() const { return QRectF(pos(), QSizeF(FWidth, FHeight)); }
    virtual QSizeF GetDefaultSize() const { return QSizeF(50, 50); }

    TAlignLayout Align() const { return FAlign; }
    void SetAlign(TAlignLayout AValue);
    QMarginsF Margins() const { return FMargins; }
    void SetMargins(const QMarginsF &AValue);
    QMarginsF Padding() const { return FPadding; }
    void SetPadding(const QMarginsF &AValue);
    // Lays out the children that have an align.
    void Realign();

    float RotationAngle() const { return FRotationAngle; }
    void SetRotationAngle(float AValue);
    // Relative to the size: (0.5, 0.5) is the middle.
    QPointF RotationCenter() const { return FRotationCenter; }
    void SetRotationCenter(const QPointF &AValue);
    QPointF Scale() const { return FScale; }
    void SetScale(const QPointF &AValue);

    float Opacity() const { return static_cast<float>(opacity()); }
    void SetOpacity(float AValue);
    // Opacity with the parents' opacities applied.
    float AbsoluteOpacity() const { return static_cast<float>(effectiveOpacity()); }

    // The control's own flag; a hidden parent hides it without changing it.
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);

    bool HitTest() const { return FHitTest; }
    virtual void SetHitTest(bool AValue);
    // Whether a local point belongs to the control (the local rect by default).
    virtual bool PointInObjectLocal(float X, float Y) const;
    // Deepest visible control under an absolute point whose hit test is on;
    // children whose parent does not hit test are still found.
    virtual TControl *ObjectAtPoint(const QPointF &AAbsolute);

    bool ClipChildren() const { return FClipChildren; }
    void SetClipChildren(bool AValue);

    bool CanFocus() const { return FCanFocus; }
    void SetCanFocus(bool AValue);
    void SetFocus();

    // --- coordinates; absolute = scene coordinates
    QPointF LocalToAbsolute(const QPointF &APoint) const { return mapToScene(APoint); }
    QPointF AbsoluteToLocal(const QPointF &APoint) const { return mapFromScene(APoint); }
    QRectF AbsoluteRect() const;
    virtual QRectF GetAbsoluteRect() const { return AbsoluteRect(); }

    // --- updates and painting
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdating > 0; }
    void Repaint();
    // While on, a view draws the control with everything under it from one
    // picture of them, taken again only after one of them changed or the
    // view scrolled, zoomed, resized or faded them: what moves above them
    // repaints its trail from the picture instead of painting them again.
    // Other painting (grabs into images, exports) draws them as always.
    void SetDrawnFromPicture(bool AValue);
    bool IsDrawnFromPicture() const;
    // Pictures taken since it was last switched on.
    int PicturesTaken() const;

    // --- input (local coordinates); components may call these on each other
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {}
    virtual void MouseMove(TShiftState Shift, float X, float Y) {}
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) {}
    // A wheel turn over the control; unhandled turns go on to the parent.
    virtual void MouseWheel(TShiftState Shift, int WheelDelta, bool &Handled) {}
    virtual void DblClick() {}
    virtual void Click() {}
    virtual void DoMouseEnter() { FIsMouseOver = true; }
    virtual void DoMouseLeave() { FIsMouseOver = false; }
    bool IsMouseOver() const { return FIsMouseOver; }

    // QGraphicsItem
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    QVariant itemChange(GraphicsItemChange AChange, const QVariant &AValue) override;
    // Drawing: Paint before the children, AfterPaint after them.
    virtual void Paint(TCanvas &Canvas) {}
    virtual void AfterPaint(TCanvas &Canvas) {}
    // Size changed (after the children were realigned).
    virtual void Resize() {}
    // Sets the destroying state; derived destructors call it first so the
    // state is visible while they run.
    void Destroying() { FComponentState |= TComponentStateFlag::csDestroying; }
    void SetComponentStateFlag(TComponentStateFlag AFlag, bool AOn);

private:
    class TAfterPaintLayer;
    friend class TAfterPaintLayer;
    class TChildRun;
    friend class TChildRun;
    friend class TControlScene;

    void UpdateTransform();
    void ApplyChildOrder(int AFrom = 0);
    // Children in runs: see TChildRun.
    void AttachChildItem(int AIndex);
    TChildRun *RunOf(const TControl *AChild) const;
    void LeaveRun(TControl *AChild, bool AFreeEmpty);
    void FreeRunIfEmpty(TChildRun *ARun);
    void MakeRuns();
    void SplitRun(TChildRun *ARun, int AIndexInside);
    void NumberRuns();
    void ScheduleRunTrim();
    void TrimRuns();
    void DoRealign();
    // Keeps the scene's list of top-level controls (see TControlScene).
    void UpdateTopLevelEntry();
    // This control and the ones below it that keep their children in runs.
    int RunHolders() const { return FRunHoldersBelow + (FRuns.empty() ? 0 : 1); }
    void CountRunHoldersAbove(int ADelta);
    void AddOwned(TControl *AChild);
    void RemoveOwned(TControl *AChild);

    TControl *FOwner = nullptr;
    TControl *FParent = nullptr;
    std::vector<TControl *> FControls;
    std::vector<TControl *> FOwned;
    std::vector<QPointer<TControl>> FFreeNotifies;
    TComponentState FComponentState;
    bool FReleased = false;

    float FWidth = 0;
    float FHeight = 0;
    TAlignLayout FAlign = TAlignLayout::None;
    QMarginsF FMargins;
    QMarginsF FPadding;
    float FRotationAngle = 0;
    QPointF FRotationCenter{0.5, 0.5};
    QPointF FScale{1, 1};
    bool FVisible = true;
    bool FHitTest = true;
    bool FClipChildren = false;
    bool FCanFocus = false;
    bool FIsMouseOver = false;
    int FUpdating = 0;
    bool FRealigning = false;
    QGraphicsItem *FAfterPaintLayer = nullptr;
    std::vector<TChildRun *> FRuns; // bottom-most first; empty: children sit directly below
    int FRunHoldersBelow = 0;       // controls below this one with children in runs
    QTimer *FRunTrimTimer = nullptr;
    TControlScene *FTopLevelIn = nullptr; // the scene listing it as one of its top-level controls
};

// A scene whose mouse input follows the control model. Views showing
// components use it (or call Dispatch* from their own scene).
class TControlScene : public QGraphicsScene
{
    Q_OBJECT

public:
    using QGraphicsScene::QGraphicsScene;
    ~TControlScene() override;

    // The deepest hit-testable control at an absolute point over all
    // top-level controls of the scene, top-most first.
    TControl *ControlAtPoint(const QPointF &AAbsolute) const;
    TControl *Captured() const { return FCaptured; }
    // Hands a running press to another control: it gets the moves and the
    // release from now on.
    void SetCaptured(TControl *AControl) { FCaptured = AControl; }
    TControl *Hovered() const { return FHovered; }

    static TShiftState ShiftStateOf(Qt::KeyboardModifiers AModifiers, Qt::MouseButtons AButtons);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class TControl;
    void UpdateHover(TControl *ATarget);

    // The top-level controls in the order they became top-level, which is
    // the order Qt stacks top-level items of equal z in (nothing here
    // restacks them with stackBefore): a press then visits these few
    // instead of sorting every item of the scene.
    std::vector<TControl *> FTopLevel;
    QPointer<TControl> FCaptured;
    QPointer<TControl> FHovered;
};
