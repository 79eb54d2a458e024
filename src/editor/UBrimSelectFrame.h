#pragma once
// The selection frame: the control the page worker lays over the selected
// components of the active group. It has the bounds of the selection, shows
// eight grips, decides what a press on it means (move, size, copy, toggle),
// drags only itself while the pointer moves and applies the result to the
// components at the release, as one undo step.
//
// The frame lives on the worker's content surface, above the root group, so
// its coordinates are content coordinates (zoomed with the worker).
#include "editor/USizeMoveControl.h"
#include "libs/vxlib/USysUtils.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

class QKeyEvent;
class TBrimComponent;
class TBrimGroup;
class TBrimPageWorker;
class TGaper;
class IRepeater;
class THander;

// Components whose selection shows a wide border that takes presses (the
// table): a press on the border band grabs the whole component.
class IWideSelBorderCom
{
public:
    virtual ~IWideSelBorderCom() = default;
    // Selected as a whole rather than by its parts.
    virtual bool IsSelectTable() = 0;
};

class ITable;

// The in-canvas table editor the frame hosts for a single selected table.
// The data components provide it (RegisterTableEditorCreator); the frame
// owns it for its whole life.
class ISelFrameTableEditor
{
public:
    virtual ~ISelFrameTableEditor() = default;
    virtual TControl *EditorControl() = 0;
    // Binds the editor to a table (none unbinds it).
    virtual void SetMaster(ITable *ATable) = 0;
    virtual ITable *Master() = 0;
    virtual void HideSelf() = 0;
    // Gives the keyboard to the open memo, else to the editor, while shown.
    virtual void FocusSelf() = 0;
    // Shown over its table (the table is edited cell by cell).
    virtual bool IsEditingCells() = 0;
    // The editor or its memo has the keyboard.
    virtual bool HasKeyboard() = 0;
};

class TBrimSelectFrame;
using TTableEditorCreator = std::function<ISelFrameTableEditor *(TBrimSelectFrame *AFrame)>;
// Called once by the library that builds the table editor.
void RegisterTableEditorCreator(TTableEditorCreator ACreator);

class TBrimSelectFrame : public TSizeMoveControl
{
    Q_OBJECT

public:
    // The grips, in the order their geometry is listed.
    enum TGrip { GripL, GripT, GripR, GripB, GripLT, GripRT, GripRB, GripLB };

    explicit TBrimSelectFrame(TBrimPageWorker *APageWorker);
    ~TBrimSelectFrame() override;

    TBrush SelGripFill;
    TBrush SelFill;
    TBrush SizeLabelFill;
    TStrokeBrush SelGripStroke;
    TStrokeBrush SelStroke;

    TBrimPageWorker *PageWorker() const { return FPageWorker; }
    bool AllComsIsFixedSize() const { return FAllComsIsFixedSize; }
    bool Cloning() const { return FCloning; }
    bool IsPreview() const { return FIsPreview; }
    void SetIsPreview(bool AValue);
    QPointF MousePos() const { return FMousePos; }
    // The frame's own move-press flag (distinct from the base's).
    bool IsMouseDown() const { return FIsMouseDown; }
    bool Moving() const { return FIsMoving; }
    // The unselected children of the active group as the move snapping reads
    // them, in the group's order. A drag reads them at its first step and
    // keeps them until the release (they stay put while it runs).
    struct TSnapNeighbour
    {
        double X, Y, W, H;
        bool Inner;
        QRectF InnerRect;
    };
    const std::vector<TSnapNeighbour> &SnapNeighbours(TBrimGroup *AGroup);
    // Set by a component that hands its press on to the frame.
    void SetIsMouseDownDispatchedFromCom(bool AValue) { FIsMouseDownDispatchedFromCom = AValue; }
    bool IsHoveredLinkFlag() const { return FIsHoveredLinkFlag; }
    const QString &HoveredLinkTargetPageID() const { return FIsHoveredLinkTargetPageID; }
    // Fired when Refresh has focused the frame.
    std::function<void(QObject *Sender)> OnFocused;

    bool IsLeftSizingDirection() const { return FCanSize_L || FCanSize_LB || FCanSize_LT; }
    bool IsRightSizingDirection() const { return FCanSize_R || FCanSize_RB || FCanSize_RT; }
    bool IsTopSizingDirection() const { return FCanSize_T || FCanSize_LT || FCanSize_RT; }
    bool IsBottomSizingDirection() const { return FCanSize_B || FCanSize_LB || FCanSize_RB; }
    bool IsHoriSizingDirection() const { return IsLeftSizingDirection() || IsRightSizingDirection(); }
    bool IsVertSizingDirection() const { return IsTopSizingDirection() || IsBottomSizingDirection(); }

    // Follows the selection of the worker's active group.
    void Refresh();
    // Invisible, with empty bounds at the origin.
    void HideFrame();
    // AllComsIsFixedSize and MinSize from the selected components.
    void ConfirmSizeModeAndMinSize();
    // A value typed for a multi-selection: "X", "Y", "Width" or "Height".
    void ChangeSelComBound(const QString &APropName, int AValue);
    // Whether a press with this shift state is a frame operation (and not a
    // selection toggle); components ask it too.
    bool HitAvailable(TShiftState AShift) const;
    // Whether an absolute point lies on any grip (whatever the size modes).
    bool IsSizeHotContainPoint(const QPointF &AAbsolutePos) const;
    // The restriction rectangle becomes the worker's placement area.
    void UpdateRestrictRect();
    void SetMouseDownState(bool AValue);
    // The frame position for a move step (DX, DY: pointer offset since the
    // press in frame coordinates).
    QPointF CalcMoveTarget(bool ANoSnap, float DX, float DY, float W, float H);
    // The point handed to SizeByPoint for a size step.
    QPointF CalcSizeTarget(bool ANoSnap, float X, float Y, float W, float H);
    void FrameDblClick();

    // --- grip geometry (local coordinates)
    QPointF GripCenter(TGrip AGrip) const;
    // The square of half-size GripSize2 around the centre.
    QRectF GripRect(TGrip AGrip) const;
    // The square enlarged for hit and hover tests.
    QRectF GripHitRect(TGrip AGrip) const;
    bool IsHot(TGrip AGrip) const;

    // --- TSizeMoveControl
    float GetGripSize2() const override;
    bool HitSizeGrip() override;
    void UpdateHotGrips(const QPointF &APoint) override;
    bool CanSizeProportionally() override;

    // --- TControl
    bool PointInObjectLocal(float X, float Y) const override;
    QRectF GetAbsoluteRect() const override;
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void DblClick() override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;
    // Key handling; Key 13 is Enter.
    void KeyDown(int &Key, QChar &KeyChar, TShiftState Shift);

    // The repeater's gap handle and handle bar (hidden children).
    TGaper *Gaper() const { return FGaper; }
    THander *Hander() const { return FHander; }
    // The table editor (none when no library provides one).
    ISelFrameTableEditor *TableEditor() const { return FTableEditor; }

protected:
    void Paint(TCanvas &Canvas) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    TBrimGroup *ActiveGroup() const;
    int SelCount() const;
    TBrimComponent *FirstSel() const;
    // Exactly one selected component that draws the wide selection border.
    bool IsSingleWideBorderSel() const;
    bool IsWorkerPreview() const;
    float Zoom() const;
    // The grip's hot flag, by reference.
    bool &HotFlag(TGrip AGrip);
    // Sets a hot flag; a change repaints.
    void SetHot(TGrip AGrip, bool AValue);
    // Whether a press on this grip may size (HitSizeGrip's rules).
    bool IsGripApplicable(TGrip AGrip, bool AMulti, TDirections AModes) const;
    bool CanMoveAtPoint(const QPointF &APoint);
    void UpdateCursor(const QPointF &APoint);
    void ClearHotGrips();
    // The margin around the local rect that painting may use.
    float PaintMargin() const;
    void UpdatePaintMargin();
    // The screen-like position of a local point (scene coordinates).
    QPointF ScreenPos(const QPointF &ALocal) const;
    void MoveStep(TShiftState Shift, float X, float Y);
    void SizeStep(float X, float Y);
    void HoverLinks(TShiftState Shift, float X, float Y, bool APreview);

    void PaintSelectionFill(TCanvas &Canvas, const QRectF &R);
    void PaintSelectionOutline(TCanvas &Canvas, QRectF R);
    void PaintGrips(TCanvas &Canvas);
    void SetGripColors(bool AHot);
    void PaintSizeLabel(TCanvas &Canvas);
    // The repeater parts of the frame's gestures.
    void CreateRepeaterHandles();
    // The single selected repeater, else none.
    IRepeater *SelRepeater() const;
    void RefreshRepeaterHandles();
    // Places the gap handle for a hover point; true when a repeater set the cursor.
    bool UpdateRepeaterGaper(const QPointF &APoint);
    // A press that belongs to the gap handle; true when it took it.
    bool RepeaterGapPress(TMouseButton Button, TShiftState Shift, float X, float Y);
    void RepeaterPress(TMouseButton Button, TShiftState Shift, float X, float Y);
    void RepeaterRelease();
    // Binds the table editor to a single selected table, else unbinds it.
    void RefreshTableEditor();

    TBrimPageWorker *FPageWorker;
    bool FAllComsIsFixedSize = false;
    bool FHot_LT_Old = false;
    bool FHot_LB_Old = false;
    bool FHot_RT_Old = false;
    bool FHot_RB_old = false;
    bool FCloning = false;
    bool FIsPreview = false;
    QPointF FMousePos;
    QPointF FScreenMouseDownPos;
    QPointF FDownPosOfPageWorker;
    QPointF FOldPositionPoint;
    bool FIsHoveredLinkFlag = false;
    QString FIsHoveredLinkTargetPageID;
    bool FIsMouseDown = false;
    bool FIsMoving = false;
    std::vector<TSnapNeighbour> FSnapNeighbours;
    TBrimGroup *FSnapNeighboursGroup = nullptr;
    qsizetype FSnapNeighboursCount = -1;
    void ForgetSnapNeighbours();
    bool FOriginIsMouseDown = false;
    bool FIsMouseDownDispatchedFromCom = false;
    float FPaintMargin = 0;
    TGaper *FGaper = nullptr;
    THander *FHander = nullptr;
    ISelFrameTableEditor *FTableEditor = nullptr;
};
