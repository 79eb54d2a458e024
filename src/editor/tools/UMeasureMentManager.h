#pragma once
// The measurement tool ("specs"): while the selection is dragged, resized or
// copied it shows the distances to the nearest aligned neighbours and the
// repeated spacings; while Ctrl is held it shows the distances between the
// selection (or the page) and the component under the pointer. The main
// window feeds it every mouse and key event of the window; a check button in
// the status bar switches it on and off, and the choice is kept in the
// options. There is no Command key here: Ctrl alone starts the hover
// measurement.
#include "editor/tools/UMeasureMentControls.h"
#include "editor/tools/UMeasureMentType.h"
#include "editor/UBrimPageWorker.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

class QWidget;
class TBrimPageWorker;
class TBrimGroup;
class TBrimComponent;
class TVXSpeedButton;

class TMeasureMentManager : public QObject
{
    Q_OBJECT

public:
    // Reads whether the tool is on from the options.
    explicit TMeasureMentManager(QObject *AOwner = nullptr);
    ~TMeasureMentManager() override;

    // The single manager, made on first use with the main window as owner.
    static TMeasureMentManager *I();

    TBrimPageWorker *PageWorker() const { return FPageWorker; }
    // Follows this worker: the overlay goes into its work container, a
    // scroll clears the marks, and the worker learns whether the tool is on.
    // Forgets everything of the worker when it is freed.
    void SetPageWorker(TBrimPageWorker *AValue);
    // The on/off button at the right end of the container (a status bar);
    // made once per worker.
    void InsertControlButton(QWidget *AContainer);
    TVXSpeedButton *MeasureSwitchBtn() const;

    bool IsOpenMeasureMent() const { return FOpenMeasureMent; }
    // Switching off clears the marks.
    void OpenMeasureFeature(bool AValue);
    // A Ctrl measurement is under way (link target arrows stay away).
    bool IsMeasuring() const { return FIsMeasuring; }

    // Input of the main window; points in the window's coordinates.
    void MouseDown(const QPointF &AbsolutePoint);
    void MouseMove(Qt::KeyboardModifiers Shift, const QPointF &AbsolutePoint);
    void MouseUp();
    void KeyUp(int Key, QChar KeyChar, Qt::KeyboardModifiers Shift);
    // Clears the marks (every wheel turn).
    void Cancel();

    // What is shown (overlay coordinates) and what it was measured against
    // (the active group's coordinates).
    TMeasureMentLayer *Layer() const { return FLayer; }
    const TMeasureMentRecs &MeasureRecs() const { return FMeasureRecs; }
    const TExtensionCordRecs &ExtensionCordRecs() const { return FExtensionCordRecs; }
    const TEqualSpacingRecs &EqualSpacingRecs() const { return FEqualSpacingRecs; }
    const TBoundsRecs &MeasureBoundsRecs() const { return FMeasureBoundsRecs; }
    const QList<QRectF> &ComBounds() const { return FComBounds; }
    QPointF DownPoint() const { return FDownPoint; }
    bool IsShowing() const { return !FMeasureRecs.isEmpty(); }

private:
    void Clear();
    void ForgetPageWorker();
    void RefreshViewSize();
    void ApplySwitch(bool AValue);
    void UpdateSwitchHint();
    bool IsSelFrameBusy() const;
    QPointF WindowToScene(const QPointF &APoint) const;
    // A rectangle of the active group in overlay coordinates.
    QRectF GroupRectToOverlay(TBrimGroup *AGroup, const QRectF &ARect) const;
    void MeasureMovingSelection();
    void MeasureHoveredCom(const QPointF &AWindowPoint);
    void ShowMeasurement(const QRectF &S, const TEqualSpacingRecs *ASpacing);

    QPointer<TBrimPageWorker> FPageWorker;
    QPointer<TControl> FContainer;
    QPointer<TMeasureMentLayer> FLayer;
    QPointer<TVXSpeedButton> FMeasureSwitchBtn;
    TWorkerEventProc FScrollListener;
    QMetaObject::Connection FWorkerGone;
    bool FOpenMeasureMent = true;
    bool FCtrlKey = false;
    bool FAltKey = false;
    bool FIsMeasuring = false;
    bool FIsInit = false;
    QPointF FDownPoint;
    TMeasureMentRecs FMeasureRecs;
    TExtensionCordRecs FExtensionCordRecs;
    TEqualSpacingRecs FEqualSpacingRecs;
    TBoundsRecs FMeasureBoundsRecs;
    QList<QRectF> FComBounds;
    // The active group's children as the first step of a drag read them;
    // they stay where they are until the release, so later steps reuse them.
    QList<TMeasureSibling> FDragSiblings;
    TBrimGroup *FDragGroup = nullptr;
    qsizetype FDragCount = -1;
    void ForgetDragSiblings();
};
