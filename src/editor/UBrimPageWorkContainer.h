#pragma once
// The editing area of the main window: two rulers with their corner, the
// guide lines with their handles, and the scroll area that holds the page
// worker with its scroll bars. Everything is a control in one scene; the
// host widget shows that scene and keeps the container as big as itself.
#include "editor/UBrimGuideLine.h"
#include "editor/UBrimLockLayer.h"
#include "editor/UBrimRuler.h"
#include "editor/UWorkerInterface.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "platform/PlatformControl.h"
#include "platform/PlatformScrollBar.h"
#include "talvik/TalvikTypes.h"

#include <QGraphicsView>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

class TBrimPageWorker;
class TBrimPageWorkContainer;
class TProjectManager;
class TBrimComponent;
class TBrimPage;
class QMenu;

inline constexpr float ScrollBarSize = 16;

// Layout on the right edge carrying the vertical bar and the corner.
class TVScrollBarContainer : public TControl
{
    Q_OBJECT

public:
    using TControl::TControl;
    void doMouseDown(TMouseButton, TShiftState, float, float) {}
    void doMouseMove(TShiftState, float, float) {}
    void doMouseUp(TMouseButton, TShiftState, float, float) {}
};

// Carries the guide lines; placed at minus the scroll offset times the zoom.
class TGuidLineContainer : public TControl
{
    Q_OBJECT

public:
    using TControl::TControl;
};

class TBrimPageWorkScrollArea : public TControl, public IBrimPageWorkScrollArea, public IObserver
{
    Q_OBJECT

public:
    explicit TBrimPageWorkScrollArea(TControl *AOwner = nullptr);
    ~TBrimPageWorkScrollArea() override;

    TBrimPageWorker *Worker() const { return FWorker; }
    void SetWorker(TBrimPageWorker *AWorker);
    TScrollBar *HoriScrollBar() const { return FHScrollBar; }
    TScrollBar *VertScrollBar() const { return FVScrollBar; }
    TVScrollBarContainer *VScrollBarContainer() const { return FVScrollBarContainer; }
    TGuidLineContainer *GuideLineContainer() const { return FGuideLineContainer; }
    TControl *ScrollCorner() const { return FScrollCorner; }
    TBrimPageWorkerLockLayer *LockLayer() const { return FLockLayer; }
    QRectF ComAvailableArea() const { return FComAvailableArea; }
    void SetComAvailableArea(const QRectF &AValue);
    bool IsPreview() const { return FIsPreview; }
    void SetIsPreview(bool AValue);
    bool IsShowScrollBars() const { return FIsShowScrollBars; }
    void SetIsShowScrollBars(bool AValue);
    TProjectManager *ProjectManager() const { return FProjectManager; }
    void SetProjectManager(TProjectManager *AValue) { FProjectManager = AValue; }
    // Width of the main form in preview (the area may be narrower than the
    // window there); 0 leaves the scroll area's own width.
    void SetPreviewFormSize(const QSizeF &AValue) { FPreviewFormSize = AValue; }

    // After either bar's value changed.
    std::function<void(QObject *Sender)> OnScrollerChange;
    // After the area was resized; a lone area realigns itself.
    std::function<void(QObject *Sender)> OnResize;
    // The lock card's link was clicked: lock the current page for the user.
    std::function<void(QObject *Sender)> OnLockCurrentPage;
    // A press on the area itself (outside the worker), area coordinates.
    std::function<void(TMouseButton, TShiftState, float, float)> OnMouseDown;

    // --- IBrimPageWorkScrollArea
    TControl *ScrollAreaControl() override { return this; }
    void ReAlign(float AOffsetX, float AOffsetY) override;
    float ClientWidth() const override;
    float ClientHeight() const override;
    QPointF PosValue() const override;
    void SetPosValue(const QPointF &AValue) override;
    bool HasHoriScroll() const override;
    bool HasVertScroll() const override;

    QSizeF ContentSize() const;
    QSizeF ContentClientSize() const { return ContentSize(); }
    QSizeF ContentClientSizeLessBars() const;
    void ScrollBy(float Dx, float Dy);
    void ScrollTo(float X, float Y);

    void doHScrollChange();
    void doVScrollChange();

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseWheel(TShiftState Shift, int WheelDelta, bool &Handled) override;
    // A locked layer takes every point it covers, also from the layers the
    // worker brings to the front after it (the top layer, the assist toolbar).
    TControl *ObjectAtPoint(const QPointF &AAbsolute) override;
    void Notification(TControl *AComponent, TOperation AOperation) override;
    // The page-locked message: team pages the user may not edit are covered.
    void DoObserverNotify(TMessageBase *message) override;

protected:
    void Resize() override;
    void AfterPaint(TCanvas &Canvas) override;

private:
    void LayoutBars();
    float ScaleFactor() const;
    float AvailableWidth() const;
    float AvailableHeight() const;

    TBrimPageWorker *FWorker = nullptr;
    TScrollBar *FHScrollBar = nullptr;
    TScrollBar *FVScrollBar = nullptr;
    TVScrollBarContainer *FVScrollBarContainer = nullptr;
    TGuidLineContainer *FGuideLineContainer = nullptr;
    TControl *FScrollCorner = nullptr;
    QRectF FComAvailableArea;
    bool FIsPreview = false;
    bool FIsShowScrollBars = true;
    TBrimPageWorkerLockLayer *FLockLayer = nullptr;
    TProjectManager *FProjectManager = nullptr;
    QSizeF FPreviewFormSize;
};

class TBrimPageWorkContainer : public TControl
{
    Q_OBJECT

public:
    explicit TBrimPageWorkContainer(TControl *AOwner = nullptr);
    ~TBrimPageWorkContainer() override;

    TBrimPageWorker *Worker() const { return FWorker; }
    void SetWorker(TBrimPageWorker *AWorker);
    void ShowWorker();
    // Frees every guide line and empties the value list (project closed).
    void Close();

    TBrimPageWorkScrollArea *ScrollArea() const { return FScrollArea; }
    TBrimRulerManager *RulerManager() const { return FRulerManager.get(); }
    TGuideLineDefaultButton *DefaultHoriButton() const { return FDefaultHoriButton; }
    TGuideLineDefaultButton *DefaultVertButton() const { return FDefaultVertButton; }
    TGuideLineValueShower *GuideLineValueShower() const { return FGuideLineValueShower; }
    const QList<TGuideLineButton *> &Buttons() const { return FButtons; }
    // The page values of all guide lines; the worker snaps to them.
    QList<TGuideLineValue> *GuideLineList() { return &FGuideLineList; }

    QMenu *GuideLinePopupMenu() const { return FGuideLinePopupMenu; }
    void SetGuideLinePopupMenu(QMenu *AValue) { FGuideLinePopupMenu = AValue; }
    QMenu *RulerPopupMenu() const { return FRulerPopupMenu; }
    void SetRulerPopupMenu(QMenu *AValue);
    TGuideLineButton *CurrentGuidelineButton() const { return FCurrentGuideLineButton; }
    void SetCurrentGuidelineButton(TGuideLineButton *AValue) { FCurrentGuideLineButton = AValue; }
    TAlphaColor GuideLineColor() const { return FGuideLineColor; }
    void SetGuideLineColor(TAlphaColor AValue);
    bool IsShowGuideLines() const { return FIsShowGuideLines; }
    void SetIsShowGuideLines(bool AValue);
    bool IsShowRuler() const { return FIsShowRuler; }
    void SetIsShowRuler(bool AValue);
    float OldWorkerScale() const { return FOldWorkerScale; }
    void SetOldWorkerScale(float AValue) { FOldWorkerScale = AValue; }
    TAlphaColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TAlphaColor AValue);
    QRectF AbsoluteViewBounds() const;

    std::function<void(QObject *Sender)> OnScrollPosValueChange;
    std::function<void(QObject *Sender)> OnScrollResize;
    std::function<void(QObject *Sender, bool IsShow)> OnIsShowGuideLineChanged;
    std::function<void(QObject *Sender, float Value)> OnGuideLineValueChange;

    // --- sizes the rulers, guide lines and zoom lay themselves out by
    QSizeF ContentAreaSize(bool IsIncludeScrollBar) const;
    QSizeF GetViewAreaSize() const;
    QSizeF GetViewAreaWithRuler() const;
    QRectF GetViewRect() const;
    QSizeF GetWorkerVirtualZoomSize() const;
    void AlignOverlays();
    // Positions the rulers and the scroll area in the container.
    void LayoutChildren();

    // --- guide lines
    TGuideLineButton *CreateGuideLine(const TGuideLineValue &AValue, bool ShowIfHidden);
    void AddGuideLine(const TGuideLineValue &AValue);
    void LoadGuideLines(const QList<TGuideLineValue> &AList);
    void RebuildGuideLineList();
    void RemoveGuideLine(TGuideLineButton *AButton);
    void DeleteGuideLine();
    void ToggleGuideLineLock(TGuideLineButton *AButton);
    void LockGuideLine();
    void DeleteAllGuideLines();
    void ResetGuideLines(float AOldWorkerScale);
    // Page value <-> handle centre along the ruler content.
    float GuideValueToViewPos(bool IsHori, float AValue) const;
    float ViewPosToGuideValue(bool IsHori, float APos) const;
    // Whether a line lies in the content area (and below or right of the rulers).
    bool IsLineInContentArea(const TGuideLine *ALine) const;
    // Creates a line at an absolute pointer position and hands the running
    // press to its handle.
    TGuideLineButton *StartGuideLineDrag(bool IsHori, const QPointF &AAbsolute);
    // A handle's drag ended (called by the handle).
    void GuideLineReleased(TGuideLineButton *AButton);

    // --- what the rulers and guide lines read of the worker
    float WorkerScale() const;
    TControl *WorkerContent() const;
    bool IsTeamProject() const;
    // Pages of mobile, pad and web projects are centred horizontally.
    bool IsCenteredPlatform() const;

    void Notification(TControl *AComponent, TOperation AOperation) override;

protected:
    void Resize() override;
    void Paint(TCanvas &Canvas) override;

private:
    void ContentSizeChanging();
    void ScrollAreaMouseDown(TMouseButton Button, TShiftState Shift, float X, float Y);
    float CarrierLeftOfContent() const;
    float CarrierTopOfContent() const;

    TBrimPageWorker *FWorker = nullptr;
    QList<TGuideLineValue> FGuideLineList;
    std::unique_ptr<TBrimRulerManager> FRulerManager;
    TBrimPageWorkScrollArea *FScrollArea = nullptr;
    TGuideLineDefaultButton *FDefaultHoriButton = nullptr;
    TGuideLineDefaultButton *FDefaultVertButton = nullptr;
    QList<TGuideLineButton *> FButtons;
    QMenu *FGuideLinePopupMenu = nullptr;
    QMenu *FRulerPopupMenu = nullptr;
    QPointer<TGuideLineButton> FCurrentGuideLineButton;
    TAlphaColor FGuideLineColor = 0xFF41C7D6;
    bool FIsShowGuideLines = false;
    bool FIsShowRuler = false;
    TGuideLineValueShower *FGuideLineValueShower = nullptr;
    float FOldWorkerScale = 1.0f;
    TAlphaColor FBackgroundColor = 0xFFE9E9E9;
};

// The widget that shows a work container: its own scene, no scroll bars of
// its own, the container always as big as the view.
class TBrimPageWorkView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit TBrimPageWorkView(QWidget *AParent = nullptr);
    ~TBrimPageWorkView() override;

    TControlScene *ControlScene() const { return FScene; }
    TBrimPageWorkContainer *Container() const { return FContainer; }
    // The locked layer over the page, or none: unlocked, or the pointer at
    // the scene point goes elsewhere (the scroll bars, the rulers).
    TBrimPageWorkerLockLayer *LockLayerAt(const QPointF &AScenePoint) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TControlScene *FScene;
    TBrimPageWorkContainer *FContainer;
};

// The main window's guide-line storage with the pages: the lines of the page
// being left go into its page document; the lines of a loaded page come back.
namespace FormMainHelper {
void SaveGuideLines(TBrimPageWorkContainer *AContainer, TBrimPageDocument *APageDocument);
// Also shows or hides the lines as the worker option says.
void LoadGuideLines(TBrimPageWorkContainer *AContainer, TBrimPageDocument *APageDocument);

// Records (AIsAdd) or forgets, in every page the component's links target,
// that the component on APage links there; links to pages that are gone
// are cleared.
void UpdateComLinkSources(TProjectManager *AManager, TBrimPage *APage, TBrimComponent *ACom, bool AIsAdd);
// Clears the links of the shown page's components that target a deleted page.
void ClearLinksToPage(TBrimPageWorker *AWorker, const QString &APageID);
void SaveContentSizeAsPageSize(TBrimPageWorker *AWorker, TProjectManager *AManager);
// Tells the scroll area where components may be placed (nothing at 100 % and more).
void UpdateComAvailableArea(TBrimPageWorker *AWorker, TBrimPageWorkContainer *AContainer);
} // namespace FormMainHelper
