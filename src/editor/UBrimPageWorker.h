#pragma once
// The page editor canvas: one page of the open project, shown for editing or
// trying out. The worker is a control (a QGraphicsObject) inside the work
// scroll area's scene; it is the page plus the device shell around it,
// scaled by the zoom. Inside it the content surface carries the page, and on
// that the root group carries the components.
//
// Coordinates: worker coordinates are the page plus shell, unscaled; content
// coordinates are the page (the content surface's own); the zoom is the
// worker's scale (1.0 = 100 %).
#include "components/core/UBrimComHooks.h"
#include "components/core/UBrimComInteraction.h"
#include "components/core/UBrimComIntf.h"
#include "editor/UBrimShellFrame.h"
#include "editor/UPageWorkerParams.h"
#include "editor/USizeMoveControl.h"
#include "editor/UUndo.h"
#include "editor/UUndoRecorder.h"
#include "editor/UWorkerInterface.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "resources/UBrimTypes.h"
#include "resources/UGlobalTypes.h"
#include "talvik/TalvikFonts.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class TBrimPage;
class TBrimPageWorkerPageObserver;
class TBrimTextInputer;
class TBrimBaseIconAsset;
class TBrimComState;
class TBrimRootGroup;
class TBrimPageWorker;
class TBrimSnapAlignLine;
class TBrimSelectFrame;
class TBrimLinkDragButtonBar;
class TBrimLinkTargetPageThumbPanel;
class TBrimLink;
class TCurvedLineAdujster;
class IComponentEditor;
class TBrimEditGroupMaskLayer;
class TScrollViewController;
class TAssistToolbar;
class QGraphicsScene;

// A procedure of the worker's named-event registry. Listeners are told apart
// by the object, so keep the pointer to remove it again.
using TWorkerEventProc = std::shared_ptr<const std::function<void()>>;
inline TWorkerEventProc MakeWorkerEventProc(std::function<void()> AProc)
{
    return std::make_shared<const std::function<void()>>(std::move(AProc));
}

// Where the view scrolls while the selection is dragged near its edge.
struct TAutoScrollDirections
{
    bool Hori = false;
    bool Vert = false;
    // Towards larger coordinates.
    bool Forward = false;
    bool IsEmpty() const { return !Hori && !Vert; }
};

// Whether the format painter copies a published property.
using TStyleCopyFilter = std::function<bool(const QString &APropName)>;

// One snap candidate (filled by the snapping code).
class TSnapAlignRec
{
public:
    int Value = 0;
    TAlign Align = AlLeft;
    bool IsShowLine = true;
};

// The surface that carries the page. Its size only changes while the worker
// sets the page size.
class TBrimPageWorkerContent : public TControl
{
    Q_OBJECT

public:
    explicit TBrimPageWorkerContent(TBrimPageWorker *AOwner);
    void SetWidth(float AValue) override;
    void SetHeight(float AValue) override;
    void SetSize(float AWidth, float AHeight) override;
    quint32 BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(quint32 AValue);
    TBrimPageWorker *PageWorker() const { return FPageWorker; }

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    TBrimPageWorker *FPageWorker;
    QPointF FMouseOriPos;
    QPointF FDragedBasePosition;
    quint32 FBackgroundColor = 0xFFFFFFFF;
};

// The transparent overlay on the scroll area that draws the rubber band on
// the empty canvas and ends a group edit on a click beside the group.
class TBrimTopLayer : public TControl
{
    Q_OBJECT

public:
    explicit TBrimTopLayer(TBrimPageWorker *AOwner);
    TBrimPageWorker *PageWorker() const { return FPageWorker; }
    bool IsSelecting() const { return FIsSelecting; }
    bool IsCanEndEditGroupWhenMouseUp() const { return FIsCanEndEditGroupWhenMouseUp; }
    void SetIsCanEndEditGroupWhenMouseUp(bool AValue) { FIsCanEndEditGroupWhenMouseUp = AValue; }
    // The rubber band's bounds in the layer (hidden when not selecting).
    TControl *SelRectangle() const { return FSelRectangle; }

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

    // Whether the rubber band r (active group coordinates) takes the component.
    static bool IsComInSelectRect(TBrimComponent *ACom, const QRectF &ARect, bool AAlt);

private:
    QRectF GroupRectOf(const QRectF &ALayerRect) const;
    TBrimPageWorker *FPageWorker;
    TControl *FSelRectangle = nullptr;
    bool FIsSelecting = false;
    QPointF FSelAnchorPoint;
    QRectF FSelRect;
    bool FIsCanEndEditGroupWhenMouseUp = false;
};

// The handle the user drags to change the page size (the bottom edge; the
// right edge and the corner for web and desktop pages). Holding the pointer
// below the view grows the page step by step.
class TPageWorkerSizer : public TSizeMoveControl
{
    Q_OBJECT

public:
    explicit TPageWorkerSizer(TBrimPageWorker *AOwner);
    ~TPageWorkerSizer() override;
    TBrimPageWorker *PageWorker() const { return FPageWorker; }

    void ApplySize(const QSizeF &ASize) override;
    float GetGripSize2() const override;
    bool HitSizeGrip() override;
    void UpdateHotGrips(const QPointF &APoint) override;
    QRectF GetAbsoluteRect() const override;

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void KeyDown(Qt::KeyboardModifiers AModifiers);
    void KeyUp(int AKey);

    bool IsAutoGrowing() const { return FTimer->isActive(); }
    // One step of the automatic growing (the timer's tick).
    void AutoGrowStep();

protected:
    void Paint(TCanvas &Canvas) override;

private:
    void StartAutoGrow(bool ACtrl);
    void StopAutoGrow();
    TBrimPageWorker *FPageWorker;
    QTimer *FTimer;
    QPointF FMouseMovePos;
    bool FCtrlPress = false;
};

// The page editor canvas.
class TBrimPageWorker : public TSizeMoveControl,
                        public IWorkerEditor,
                        public IPageWorkerLayer,
                        public IPageWorkerParams,
                        public IUndoWorker,
                        public IBrimPageWorker,
                        public IBrimComEditorInput,
                        public IRepeaterEditor
{
    Q_OBJECT

public:
    // AOwner must be a scroll area (IBrimPageWorkScrollArea); the worker
    // becomes its child. Raises otherwise.
    TBrimPageWorker(TControl *AOwner, const QSizeF &AViewAreaSize, const TBrimProjectParams &AProjectParams);
    ~TBrimPageWorker() override;

    // --- events (called only when assigned)
    std::function<void(QObject *Sender, float OldValue, float NewValue)> OnZoomChange;
    std::function<void(QObject *Sender)> OnScrollChange;
    std::function<void(QObject *Sender)> OnSelectedItemChange;
    std::function<void(QObject *Sender)> OnContentSizeChanging;
    std::function<void(QObject *Sender, float OldW, float OldH, float NewW, float NewH)> OnContentSizeChanged;
    std::function<void(QObject *Sender, TBrimScreenOrientation NewOrientation)> OnOrientationChanged;
    std::function<void(QObject *Sender, TPageContentChangedType AType)> OnContentChanged;
    std::function<void(QObject *Sender, TBrimPage *APage)> OnBeforePageLoad;
    std::function<void(QObject *Sender, TBrimPage *APage)> OnAfterPageLoad;
    std::function<void(QObject *Sender, const QString &AErrorMsg)> OnError;
    std::function<void(QObject *Sender)> OnShellFrameChanged;
    std::function<void(QObject *Sender)> OnRotateScreen;
    std::function<void(QObject *Sender)> OnPreviewStopReadyFinished;
    std::function<void(QObject *Sender)> OnChangeClipManagerVisible;
    std::function<void(QObject *Sender, TLibType ALibType)> OnLibraryChange;
    std::function<void(QObject *Sender, const QString &APropName, bool AVisible, bool AIsUpdateAtOnce)>
        OnComVisibleChangeFromInspector;
    std::function<void(QObject *Sender, const QString &APropName, bool AEnable)> OnComEnableChangeFromInspector;
    std::function<void(QObject *Sender, const QStringList &APropNames)> OnComPropChange;

    // --- named events: "onZoom" after a zoom change, "onScroll" after
    // scrolling, "onSelectedItemChange" after a selection change
    void AddEventListener(const QString &AEvent, const TWorkerEventProc &AListener);
    void RemoveEventListener(const QString &AEvent, const TWorkerEventProc &AListener);
    void DispatchEvent(const QString &AEvent);
    int EventListenerCount(const QString &AEvent) const;

    // --- parts
    TBrimPageWorkerContent *Content() const { return FContent; }
    TBrimShellFrame *ShellFrame() const { return FShellFrame; }
    TBrimTopLayer *TopLayer() const { return FTopLayer; }
    TPageWorkerSizer *PageWorkerSizer() const { return FPageWorkerSizer; }
    TBrimWorkerParams *Params() const { return FParams.get(); }
    TBrimRootGroup *RootGroup() const { return FRootGroup; }
    TBrimGroup *ActiveGroup() const { return FActiveGroup; }
    void SetActiveGroup(TBrimGroup *AGroup);
    TUndoManager *UndoManager() const { return FUndoManager.get(); }
    IBrimPageWorkScrollArea *ScrollArea() const { return FScrollArea; }
    // The scene the worker is shown in (the scroll area's), or none.
    QGraphicsScene *Scene() const { return scene(); }
    TControl *RotateButton() const { return FRotateButton; }
    const std::vector<std::unique_ptr<TSnapAlignRec>> &SnapAlignList() const { return FSnapAlignList; }

    // --- state
    TPageWorkerStatus Status() const { return FWorkerStatus; }
    const TBrimProjectParams &ProjectParams() const { return FProjectParams; }
    void ResetProjectParams(const TBrimProjectParams &AProjectParams);
    TBrimPage *CurrentPage() const { return FCurrentPage; }
    void SetCurrentPage(TBrimPage *APage) { FCurrentPage = APage; }
    // The current page's document, or none.
    TBrimPageDocument *GetPageDocument();
    bool IsPreview() const { return FIsPreview; }
    void SetIsPreview(bool AValue);
    bool IsLoaded() const { return FIsLoaded; }
    QSizeF ViewAreaSize() const { return FViewAreaSize; }
    // Ignored with a zero side; mobile and pad views are at least 700 high.
    void SetViewAreaSize(const QSizeF &AValue);
    bool IsAllowOverContentBounds() const { return FIsAllowOverContentBounds; }
    void SetIsAllowOverContentBounds(bool AValue) { FIsAllowOverContentBounds = AValue; }
    bool IsCanChangeContentSize() const { return FIsCanChangeContentSize; }
    bool IsDragging() const { return FIsDragging; }
    // Hand-pan: the canvas scrolls under a left drag anywhere on it, shown
    // by our open hand (closed while the button is held).
    void SetIsDragging(bool AValue);
    // The hand picture at the mouse instead of the system pointer.
    void ShowHandCursor(bool AClosed);
    static constexpr float HandCursorHotSpot = 16;
    bool IsAutoScrolling() const { return FIsAutoScrolling; }
    void SetIsAutoScrolling(bool AValue) { FIsAutoScrolling = AValue; }
    bool IsValueFromInspector() const { return FIsValueFromInspector; }
    bool IsLoadingContentPanelData() const { return FIsLoadingContentPanelData; }
    void SetIsLoadingContentPanelData(bool AValue) { FIsLoadingContentPanelData = AValue; }
    int SnapAlignTolerance() const { return FSnapAlignTolerance; }
    int SnapAlignMargin() const { return FSnapAlignMargin; }
    float AreaHoriMargin() const { return FAreaHoriMargin; }
    void SetAreaHoriMargin(float AValue) { FAreaHoriMargin = AValue; }
    quint32 ContentBorderColor() const { return FContentBorderColor; }
    void SetContentBorderColor(quint32 AValue);
    bool IsShowComLinkFlag() const { return FIsShowComLinkFlag; }
    void SetIsShowComLinkFlag(bool AValue);
    std::function<void(QObject *Sender)> OnComLinkFlagVisibleChanged;
    TShellOS ShellOS() const;
    void SetShellOS(TShellOS AValue);
    TShellDrawMode ShellDrawMode() const;
    void SetShellDrawMode(TShellDrawMode AValue);
    void SetRotateButtonEnabled(bool AValue);
    void SetRotateButtonVisible(bool AValue);
    bool ScrollClipWorkerVisible() const { return FScrollClipWorkerVisible; }
    void SetScrollClipWorkerVisible(bool AValue);
    // The page's guide lines; the work container owns the list and hands it in.
    QList<TGuideLineValue> *GuideLineList() const { return FGuideLineList; }
    void SetGuideLineList(QList<TGuideLineValue> *AValue) { FGuideLineList = AValue; }

    // --- page geometry
    // Raises "Invalid page size." when exactly one side is 0.
    void SetContentSize(const QSizeF &AValue, bool AIsLoading);
    QSizeF GetContentSize() const;
    void DoAdjustSize(const QSizeF &AShellSize, const QSizeF &AOldContentSize);
    // The wanted size of the whole worker (page sizer, preview).
    void RefreshSize(const QSizeF &ASize);
    void ApplyPageSize(const QSizeF &ASize);
    static QSizeF ConvertMobilePageSizeByOrientation(TBrimScreenOrientation AOrientation, const QSizeF &ASize);
    // The shell padding (see TBounds).
    TBounds ShellFramePadding() const { return FShellFramePadding; }
    // The page's top-left corner (content (0, 0)) in another control's
    // coordinates; for rulers and guide lines.
    QPointF ContentOriginIn(const TControl *ATarget) const;
    TBrimScreenOrientation ScreenOrientation();
    void SetScreenOrientation(TBrimScreenOrientation AValue);
    // The part of the page the scroll area shows, in content coordinates.
    QRectF GetActualVisualWorkContentRect();
    QRectF GetAbsoluteRect() const override;

    // --- zoom
    float ScaleValue() const { return FScaleValue; }
    void SetScaleValue(float AValue) { ApplyScale(AValue); }
    void ApplyScale(float AValue);
    // The zoom steps offered to the user (the zoom box's entries: "100%" ...).
    void SetScaleList(const QStringList &AValue) { FScaleList = AValue; }
    const QStringList &ScaleList() const { return FScaleList; }
    const QStringList &ZoomRangeList() const { return FZoomRangeList; }
    float MinScale() const;
    float MaxScale() const;
    float GetNextScaleStep(bool ADownwards) const;
    void ZoomIn() { ApplyScale(GetNextScaleStep(false)); }
    void ZoomOut() { ApplyScale(GetNextScaleStep(true)); }
    void ZoomTo100() { ApplyScale(1.0f); }
    // Called by the scroll area after a bar moved.
    void Scroll();

    // --- loading and saving
    bool LoadPage(TBrimPage *APage, bool ADelayFreeCom, bool ANeedSave);
    void Load(TBrimPage *APage, bool ADelayFreeCom, bool ANeedSave);
    void Reload();
    // Preview only: lets the shown page refuse to be left, loads, then runs
    // AAfterProc after the delay (at once for 0).
    void LoadPageInPreviewState(TBrimPage *APage, std::function<void()> AAfterProc, int AAfterProcDelay,
                                bool ADelayFreeCom, bool ANeedSave);
    // Writes the shown components into the page document; always false.
    bool SavePageComsData(bool AEndGroupEdit);
    void Clear(bool ADelayFreeCom, bool ANeedSave);
    void EndEditAllGroup();
    void StartOnLoadInteraction(TBrimGroup *AGroup = nullptr);
    void BeforeStopPreviewAction();
    bool ComInClipAreaInPreview(TBrimComponent *ACom);
    // Components' IDs unique over the page and each group's z-orders 0, 1,
    // 2 ... in list order; the problems found, empty when none.
    QStringList CheckPageInvariants();

    // --- pictures
    // Renders the page (with the shell unless AOnlyContent) at a scale
    // through the registered picture maker; a null image on failure.
    QImage CreateScreenShotByScale(float AScale, TBrimPage *APage, bool AOnlyContent, bool IsBgTransparent,
                                   bool IsAddBorder, bool IsIncludeOutComs, bool IsIncludeCommentComs,
                                   bool IsIncludeOutCommentComs);
    // A thumbnail fitted into 160 x 160 pixels.
    QImage CreatePageThumb();

    // --- top layer and page sizer
    void ShowTopLayer();
    void HideTopLayer();
    void ShowPageSizer(const QPointF &APressPoint, TMouseButton AButton, TShiftState AShift);
    void HidePageSizer();
    // The minimum size of the worker while the page sizer drags it.
    QSizeF PageSizerMinSize();

    // --- selection frame (its class is in UBrimSelectFrame.h)
    TBrimSelectFrame *SelectFrame() const { return FSelectFrame; }
    // Measuring: the frame shows its size label while copying.
    bool IsMeasuring() const { return FMeasuring; }
    void SetIsMeasuring(bool AValue) { FMeasuring = AValue; }
    // Snap candidates are computed afresh for every drag step.
    void ClearSnapAlignList() { FSnapAlignList.clear(); }
    // A Ctrl click on a component's link flag asks to open the link's page.
    std::function<void(QObject *Sender, const QString &AComID, const QString &ATargetPageID)> OnSkipToTargetPage;
    // Copies of components get new IDs (references remapped).
    void ResetNodeControlIDs(pugi::xml_node ANode) override;
    // The copy sheet of the components (copies by drag and the clipboard).
    QString PackCopyData(const QList<TBrimComponent *> &AComs) override;
    // Keyboard moves and sizes of the selection, each one undo step.
    void MoveCom(TPosDirection ADirection, bool AIsSnapGridStep);
    void SizeComByOnePixel(TPosDirection ADirection);
    void SetComPropSizeIncrease();
    void SetComPropSizeDecrease();
    void ReAlignScroll();
    QRectF ScrollAreaAbsoluteRect() const;
    // The scroll area's absolute origin with its client size (no bars).
    QRectF ScrollAreaAbsoluteClientRect() const;

    // --- snapping, placement limits, group editing, grouping and masters, keyboard moves
    // Snap candidates for the selection moved to ARect (active group's child
    // coordinates); fills the snap list in the order that decides the result.
    void CalcMoveSnapAlign(const QRectF &ARect);
    // Snap candidates while sizing: AAxes 1 horizontal, 2 vertical, 3 both;
    // (AX, AY) the dragged point in the active group's child coordinates.
    void CalcSizeSnapAlign(const QRectF &ARect, int AAxes, float AX, float AY);
    bool HasSnapAlign() const { return !FSnapAlignList.empty(); }
    bool IsSnapAlignHori() const;
    void ShowSnapAlignLines(bool IsSizing);
    void HideSnapAlignlines();
    TBrimSnapAlignLine *LeftSnapAlignLine() const { return FLeftSnapAlignLine; }
    TBrimSnapAlignLine *RightSnapAlignLine() const { return FRightSnapAlignLine; }
    TBrimSnapAlignLine *CenterSnapAlignLine() const { return FCenterSnapAlignLine; }
    TBrimSnapAlignLine *TopSnapAlignLine() const { return FTopSnapAlignLine; }
    TBrimSnapAlignLine *BottomSnapAlignLine() const { return FBottomSnapAlignLine; }
    TBrimSnapAlignLine *MiddleAlignLine() const { return FMiddleAlignLine; }
    // While the selection frame is dragged the components stay where they
    // are (they move at the release): the view draws the page from one
    // picture of it meanwhile, and the frame, the snap lines and the
    // measurement repaint their trail from that picture.
    void HoldPagePicture(bool AOn);
    // Off: the page is painted again under the trail at every step.
    bool IsPagePictureWhileDragging() const { return FIsPagePictureWhileDragging; }
    void SetIsPagePictureWhileDragging(bool AValue);
    // Where components may be placed, in content coordinates.
    QRectF GetComsAvailablePositionArea() override;
    // Unchanged in a group with relative child coordinates, else clamped.
    QPointF VerifyComPos(float posX, float PosY, float W, float H) override;
    QPointF ClampComPos(float posX, float PosY, float W, float H);
    // The union of the valid bounds of the root group's children.
    QRectF GetComsValidBound();
    // Remembers where ACom sits inside AControl (offset: AControl's origin in
    // ACom's coordinates) for a later proportional re-layout.
    void RecordComLayoutRatios(TBrimComponent *ACom, float AOffsetX, float AOffsetY, TControl *AControl);
    // Re-lays ACom out inside AControl, which changed its size.
    void AdjustComBound(TBrimComponent *ACom, float AOffsetX, float AOffsetY, TControl *AControl);
    void RecordComLayoutRatios(TBrimComponent *ACom, TBrimGroup *AGroup) override;
    void AdjustComBound(TBrimComponent *ACom, TBrimGroup *AGroup) override;
    // The largest right and bottom edges of the active group's children.
    QSizeF GetActiveGroupChildrenExtent();

    // Group editing. CanGoon may be set false by a handler to refuse.
    using TEditGroupEvent = std::function<void(QObject *Sender, TBrimGroup *AGroup, bool &CanGoon, bool IsAddtoUndo)>;
    TEditGroupEvent OnBeforeEditGroup;
    TEditGroupEvent OnAfterEndEditGroup;
    std::function<void(QObject *Sender, const QList<TBrimComponent *> &Items)> OnGroupChainChange;
    // The groups in edit mode, outermost first.
    const QList<TBrimComponent *> &GroupChainItems() const { return FGroupChainItems; }
    // The components frozen while a group is edited.
    const QList<TBrimComponent *> &FreezeComItems() const { return FFreezeComItems; }
    bool IsEditingRepeater() const { return FIsEditingRepeater; }
    bool IsEditingScrollBox() const { return FIsEditingScrollBox; }
    bool ActiveGroupIsInEdit();
    // The topmost component at a content point (the root group on none).
    TBrimComponent *GetTopMostCom(float RelativelyContentX, float RelativelyContentY, bool IsIgnoreHitTest,
                                  bool IsIgnoreVisible, bool IsIgnoreIShow);
    TBrimComponent *GetTopMostCom2(float RelativelyContentX, float RelativelyContentY, bool IsIgnoreHitTest);
    // Whether the active group's single selected component is topmost at an
    // absolute point (locked components not counted).
    bool IsTopComOnPos(const QPointF &AMousePos);
    // The texts of the page's text components, CR LF between them.
    QString GetComsText(bool IsWhole, bool IsIncludeHideCom, const QRectF &AbsoluteRect);
    void DblClick() override;
    // The text of the question asked before a master used by other pages is
    // edited, or empty when no other page uses it.
    static QString UpdateMasterPromptText(const QStringList &AOtherPagePaths);
    // Asks the question; answers whether to go on and whether to ask again.
    // Tests replace it; by default the prompt dialog is shown.
    std::function<bool(const QString &AText, bool &AAskAgain)> OnPromptUpdateMaster;

    // Grouping and masters, on the active group's selection.
    TBrimGroup *GroupItem(QList<TBrimComponent *> &AComs, bool IsAddUndo, const QString &ANewGroupID);
    void UnGroupItem(TBrimGroup *AGroup, bool IsAddUndo, QList<TBrimComponent *> *AResult,
                     bool IsSelComsAfterUnGroup);
    void UnGroup(bool AIsAddUndo) override { UnGroup(AIsAddUndo, true, nullptr); }
    void UnGroupItem(TBrimGroup *AGroup, bool AIsAddUndo) override { UnGroupItem(AGroup, AIsAddUndo, nullptr, true); }
    void CacheAllMasterChildItems(const QList<TBrimComponent *> &AComs);
    pugi::xml_node FindMasterControlNode(const QString &AMasterID) override;



    // --- selection, pointer input, in-place text editor, property changes from the editor
    // (UpdateSelection, SelComsInSpecifiedGroup, NotifyPropertiesChange and the
    // pointer overrides are declared with their interfaces below.)
    void SelItemByMousePoint(const QPointF &) {}
    void ShowSelFrame();
    void HideSelFrame();
    // The in-place text editor on the single selected component.
    TBrimTextInputer *TextInputer() const;
    void ShowTextInputer();
    // 1 applies the edited text (one undo step), 2 discards it.
    void HideTextInputer(int ACloseResult);
    // A press at (X, Y) (window coordinates) closes the editor unless it hits it.
    void HideTextInputerWithPoint(float X, float Y);
    void ClearTextInputer() override;
    void ExecuteReturnKey();
    void ExecuteF2Key();
    // The double click on the selected component (APoint in its coordinates).
    void DblClickSelCom(TBrimComponent *ACom, const QPointF &APoint);
    void RemoveLinkDragButtonbars();
    bool IsDelayDisplayLinkDragBtn() const { return FIsDelayDisplayLinkDragBtn; }
    void SetIsDelayDisplayLinkDragBtn(bool AValue) { FIsDelayDisplayLinkDragBtn = AValue; }
    TBrimComponent *SelComForCreateLinkDragButtonbars() const { return FSelComForCreateLinkDragButtonbars; }
    // Whether the hand-pan write would be taken now.
    bool CanChangeDragging(bool AValue) const;
    // Dragging the selection near the view's edge (the frame calls it on every
    // move); the point is in selection-frame coordinates.
    bool AutoScrollByDrag(const QPointF &AMousePoint, float AOffsetX, float AOffsetY);
    void StopAutoScroll();
    TAutoScrollDirections AutoScrollDirections() const { return FAutoScrollDirections; }
    // One auto-scroll step (the timer's tick).
    void AutoScrollTick();
    bool IsAutoScrollTimerActive() const { return FAutoScrollTimer && FAutoScrollTimer->isActive(); }
    void ScrollToSelFrame();
    void ResetSelFrameSize();
    QImage CaptureGroupAndSelectIt(TBrimGroup *AGroup);

    // --- property changes from the editor
    // Applies a property panel value to the components as one undo step.
    void AssignComPropValue(const QList<TBrimComponent *> &AComList, const QString &APropName,
                            const QVariant &AValue, TBrimComState *AState, IUndoValue *AUndoValue,
                            bool AIsUpdateComSelection);
    void SetSelectedTextComponentFontStyle(TFontStyle AFontStyle);
    void StartCopyStyle();
    TBrimComponent *CurrentSourceStyleCom() const { return FCurrentSourceStyleCom; }
    void SetCurrentSourceStyleCom(TBrimComponent *ACom);
    void CopyComStyle(TBrimComponent *ASourceCom, const QList<TBrimComponent *> &ADestComList,
                      bool AIsNotifyPropertiesChange);
    void PasteComStyleFromCurrent();
    void SetComsIconAsset(TBrimBaseIconAsset *AAsset, const QList<TBrimComponent *> &ASelComList);
    void RestoreComsPropsForInteraction(TBrimGroup *AGroup);
    void RestoreComsState(TBrimGroup *AGroup);
    // Which published properties the format painter copies; the property
    // panel registers the rule. Without one nothing is copied.
    static void RegisterStyleCopyFilter(TStyleCopyFilter AFilter);
    // Shows an alert text (vector icons on old components); tests replace it.
    static void SetAlertProc(std::function<void(const QString &AText)> AProc);
    // The selection frame as these routines use it (none before it exists).
    TControl *SelFrameControl() const;
    void FocusSelFrameIfVisible();

    // --- clipboard, copy sheet, fragments, selection transforms
    // Puts the copy sheet of the active group's selection on the clipboard;
    // false when nothing is selected.
    bool CopyComToClipboard();
    // Copies, then deletes the selection with undo.
    bool CutComToClipboard();
    // Inserts the clipboard's components into the active group (unless it
    // takes no new children); AList receives them and the caller records them
    // for undo. With IsAutoLocalPoint false they go to AOffSetPos.
    void PasteComFromClipboard(QList<TBrimComponent *> *AList, bool IsAutoLocalPoint, const QPointF &AOffSetPos,
                               bool AIgnoreSystemSetting);
    // A picture of the selection on the clipboard.
    void CopyComBitmapToClipoard(bool IsCopyContent);
    // The edit-group mask and the scroll-view controller (none before use).
    TBrimEditGroupMaskLayer *EditGroupMaskLayer() const;
    TScrollViewController *ScrollViewController() const;
    void RefreshEditGroupMaskLayer(bool IsUpdateOnly);
    void HideEditGroupMaskLayer();
    void RefreshScrollViewController(float X, float Y);
    void HideScrollViewController();
    void ResetChildLayout();

    // --- link-drag button bars, shell painting, interaction bookkeeping, edit-group mask, scroll-view controller
    // The bars beside the link areas of the single selected component.
    void CreateLinkDragButtonbars();
    // With a delay the bars are shown one tick later, else laid out at once.
    void ResetLinkDragButtonbars(bool AIsNeedDelay);
    void ShowLinkDragButtonbars();
    void HideLinkDragButtonbars();
    void LayoutLinkDragButtonbars();
    QList<TBrimLinkDragButtonBar *> LinkDragButtonbarList() const;
    bool IsAllLinkItemsHoriLayout() const { return FIsAllLinkItemsHoriLayout; }
    bool IsShowLinkDragButtonByMouseMove() const { return FIsShowLinkDragButtonByMouseMove; }
    void SetIsShowLinkDragButtonByMouseMove(bool AValue) { FIsShowLinkDragButtonByMouseMove = AValue; }
    // The thumbnail of a link's target page (a child of the worker, hidden).
    TBrimLinkTargetPageThumbPanel *LinkTargetPageThumbPanel() const { return FLinkTargetPageThumbPanel; }
    void ShowLinkTargetPageThumbPanel(TBrimPage *TargetPage, const QPointF &Pos);
    void HideLinkTargetPagePanel();
    // Draws the shell around the page into an exported picture at a scale.
    void PaintShellFrame(TCanvas &ACanvas, const QRectF &ARect, float AScale);
    bool IsShowShellFrame() const { return FIsShowShellFrame; }
    void SetIsShowShellFrame(bool AValue) { FIsShowShellFrame = AValue; }
    // A component changed its own content: overlays follow, the page is modified.
    void updateAssistToolbar() override;
    // Sets a command parameter in every interaction target aimed at ATargetCom.
    void UpdateComInteractiveCmdParam(TBrimComponent *ATargetCom, const QString &ACommandName,
                                      const QString &AParamName, const QVariant &AValue);
    // Drops the interaction targets aimed at ACom (and, for a group, at
    // everything below it) from the other components of the page.
    void RemoveComInteractive(TBrimComponent *ACom);
    std::function<void()> OnComInteractiveDataChanged;

    // --- repeater gap handle, sync button and repeater handles
    // IRepeaterEditor: what a repeater asks of the editor.
    bool RepeaterEditing() override { return FIsEditingRepeater; }
    void AssignRepeaterPropValue(TBrimComponent *ACom, const QString &APropName, const QVariant &AValue) override;
    void RefreshRepeaterOverlay() override;
    // Editing a repeater starts with its tips and without undo; ending it
    // turns undo back on.
    void BeginRepeaterEdit(TBrimGroup *AGroup);
    void EndRepeaterEdit(TBrimGroup *AGroup);

    // --- assist toolbar
    // The floating toolbar of the single selected component (owned by the
    // selection frame, placed on the worker's parent).
    TAssistToolbar *AssistToolbar() const;
    // An action of the assist toolbar ran on the component.
    std::function<void(QObject *Sender, TBrimComponent *SelCom, TBrimComAssistActionKind ActionKind)>
        OnAssistActionExecute;
    void RefreshAssistToolbar();
    // AOnlyWhenVisible: a hidden bar stays hidden (re-layouts that are no
    // reason to show it again).
    void UpdateAssistToolbarPos(bool AOnlyWhenVisible = false);
    void HideAssistToolbar();
    void ShowAssistToolbar();

    // --- curved line adjuster
    // The handle layer of the selected arrow or line (on the content surface).
    TCurvedLineAdujster *ArrowCurveAdjuster() const { return FArrowCurveAdjuster; }
    void CloseCurveAdjuster() override;
    // A press beside the adjuster's handles, converted into its coordinates.
    std::function<void(QObject *Sender, TMouseButton Button, TShiftState Shift, float X, float Y, bool &Missed)>
        OnArrowCurveAdjusterNotSelfAreaMouseDown;
    void CurveAdjusterNotSelfAreaMouseDownProc(QObject *Sender, TMouseButton Button, TShiftState Shift, float X,
                                               float Y, bool &Missed);
    // The editor opened over the page for one component (the graffiti's).
    IComponentEditor *GetCurrentComEditor() const { return FCurrentComEditor; }
    void SetCurrentComEditor(IComponentEditor *AEditor) { FCurrentComEditor = AEditor; }

    // --- IWorkerEditor
    void DisplayPropertiesInInspector(const QString &APropName, bool AIsShow, bool AIsUpdateAtOnce) override;
    void EnabledPropertiesInInspector(const QString &APropName, bool AIsEnabled) override;
    void NotifyPropertiesChange(TBrimComponent *ACom, const QStringList &APropNames, bool AIsForce) override;
    void UpdateSelection(bool AValue) override;
    void DispatchLibraryChange(TLibType ALibType);
    void SwitchLibraryPanel(TLibType ALibType) override { DispatchLibraryChange(ALibType); }

    // --- IPageWorkerLayer
    IWorkerEditor *GetWorkerEditor() override { return this; }
    TBrimPlatform GetPageDocumentPlatform() override { return FProjectParams.BrimPlatform; }
    bool GetIsPreview() override { return FIsPreview; }
    float GetScaleValue() override { return FScaleValue; }
    bool GetIsLandscape() override;
    bool GetIsLoadingContentPanelData() override { return FIsLoadingContentPanelData; }
    int GetPageFontSize() override;
    QString GetPageFontFamily() override;
    void SetIsValueFromInspector(bool AValue) override { FIsValueFromInspector = AValue; }
    void AddOrderUndo(TBrimComponent *ACom, int AOldZOrder, int ANewZOrder) override;
    TBrimGroup *GetRootGroup() override;
    TBrimGroup *GetActiveGroup() override { return FActiveGroup; }
    TPageWorkerStatus GetStatus() override { return FWorkerStatus; }
    bool HasCurrentPage() override { return FCurrentPage != nullptr; }
    void ContentChanged(QObject *ASender, TPageContentChangedType AType) override;
    QSize GetLayerContentSize();
    QSize GetLayerSize();
    TControl *GetContentGroup();
    void EndEditGroup(TBrimGroup *AGroup, bool AIsAddUndo) override;
    void ClearInvalidInteractiveTarget(const QList<TBrimComponent *> &AComs) override;
    void WorkerMouseDown(TMouseButton AButton, TShiftState AShift, const QPointF &APos) override;
    void BeginUndoBatch() override { FUndoRecorder.BeginBatch(); }
    void EndUndoBatch(bool ARecord) override { FUndoRecorder.EndBatch(ARecord); }
    void AddPropertyUndo(const QList<TPropertyUndoEntry> &AEntries) override;
    void AddOrdersUndo(const QList<TOrderUndoEntry> &AEntries) override;
    void AddDeleteUndo(const QList<TDeleteUndoEntry> &AEntries) override;
    void AddCreateUndo(const QList<TBrimComponent *> &AComs) override;
    void AddLockUndo(const QList<TBrimComponent *> &AComs, TLockType AType) override;
    void AddLockSizeUndo(const QList<TBrimComponent *> &AComs) override;
    void AddGroupUndo(TBrimGroup *AGroup, TGroupType AType, const QList<TBrimComponent *> &AComs) override;
    void MarkCurrentPageChanged() override;

    // --- IPageWorkerParams
    void ApplyParamChange() override;
    void ApplySnapAlignLinesColor() override;
    void ApplyFreezeState() override;
    void ApplyIsDispalyLinkArea() override;
    void ApplyIsDisplayLinkAreaWhenHover() override;
    void ApplyIsDisplayCommentComs() override;

    // --- IUndoWorker
    TUndoManager *GetUndoManager() override { return FUndoManager.get(); }
    TBrimAbstractPage *GetCurrentPage() override;
    TBrimComponent *GetComByGroupIDPath(const QString &AGroupIDPath, const QString &AComID,
                                        bool ACreateIfNotExist) override;
    void CreateComInSpecifiedGroup(const QString &AGroupIDPath, const QString &AComXML,
                                   QList<TBrimComponent *> *AComList) override;
    void SelComsInSpecifiedGroup(const QString &AGroupIDPath, const QString &AComIDs) override;
    void SelNoneInSpecifiedGroup(const QString &AGroupIDPath);
    void UpdateInteractiveFaceData() override;
    TBrimGroup *Group(bool IsAddUndo, const QString &ANewGroupID) override;
    void UnGroup(bool IsAddUndo, bool IsSelComsAfterUnGroup, QList<TBrimComponent *> *AResult) override;
    TBrimGroup *Master(bool IsAddUndo, const QString &ANewGroupID) override;
    void UnMaster(bool IsAddUndo, bool IsSelComsAfterUnMaster, QList<TBrimComponent *> *AResult) override;
    void EditGroup(TBrimGroup *AGroup, bool IsAddUndo, TBrimGroup *AUnGroup) override;
    void EndEditGroup(TBrimGroup *AGroup, bool IsAddUndo, TBrimGroup *AUnGroup) override;

    // --- TSizeMoveControl: the worker is never sized by its own grips
    float GetGripSize2() const override;
    bool HitSizeGrip() override { return false; }
    void UpdateHotGrips(const QPointF &APoint) override;

    // --- pointer input on the worker surface (worker coordinates)
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void DoMouseLeave() override;
    // Whether a worker point lies where a press resizes the page.
    bool IsInPageResizeZone(const QPointF &APoint);

    // --- what a click on a component of this page hands to the editor
    bool SelectionFrameAcceptsShift(TShiftState AShift) override;
    bool ActiveGroupHoldsChild(TBrimComponent *ACom) override;
    void AddToSelection(TBrimComponent *ACom) override;
    void PassToSelectionFrame(TMouseButton AButton, TShiftState AShift, const QPointF &AAbsolute) override;
    bool TryCurveAdjuster(TMouseButton AButton, TShiftState AShift, const QPointF &AAbsolute) override;
    void PassToTopLayer(TMouseButton AButton, TShiftState AShift, const QPointF &AAbsolute) override;
    TBrimComponent *ActiveGroupComAt(const QPointF &AAbsolute) override;

    void Notification(TControl *AComponent, TOperation AOperation) override;
    // The shown page node is being freed.
    void PageFreed();
    QString RotateButtonHint() const;

protected:
    void Paint(TCanvas &Canvas) override;
    void AfterPaint(TCanvas &Canvas) override;

private:
    static TControl *CheckOwner(TControl *AOwner);
    QList<TBrimComponent *> LiftChildrenIntoParent(TBrimGroup *AGroup, TBrimGroup *AParent, bool AIsPlainGroup,
                                                   QList<TBrimComponent *> *AResult);
    void WatchPage(TBrimPage *APage);
    void UnwatchPage();
    void ShellFrameChanged(QObject *Sender);
    void PlaceRotateButton();
    void RelayoutByOrientation();
    void SetPreviewStateAll(bool AValue);
    bool IsMobileOrPad() const;
    float ZoomEntryValue(const QString &AText) const;
    static bool ReadScaleEntry(const QString &AText, float &AValue);

    QHash<QString, std::vector<TWorkerEventProc>> FEventListener;
    std::unique_ptr<TBrimWorkerParams> FParams;
    bool FIsLoaded = false;
    TBrimShellFrame *FShellFrame = nullptr;
    TBrimProjectParams FProjectParams;
    TBounds FShellFramePadding;
    TBrimPage *FCurrentPage = nullptr;
    bool FIsPreview = false;
    bool FMeasuring = false;
    bool FIsShowShellFrame = true;
    TBrimPageWorkerContent *FContent = nullptr;
    TBrimTopLayer *FTopLayer = nullptr;
    TPageWorkerSizer *FPageWorkerSizer = nullptr;
    QList<TBrimComponent *> FGroupChainItems;
    QList<TBrimComponent *> FFreezeComItems;
    bool FIsAllowOverContentBounds = true;
    QSizeF FViewAreaSize;
    int FSnapAlignTolerance = 4;
    std::vector<std::unique_ptr<TSnapAlignRec>> FSnapAlignList;
    bool FIsAutoScrolling = false;
    bool FIsPagePictureWhileDragging = true;
    bool FIsCanChangeContentSize = false;
    bool FScrollClipWorkerVisible = false;
    std::unique_ptr<TUndoManager> FUndoManager;
    TUndoRecorder FUndoRecorder;
    TPageWorkerStatus FWorkerStatus = WsInitialling;
    bool FIsValueFromInspector = false;
    bool FIsDragging = false;
    QList<TGuideLineValue> *FGuideLineList = nullptr;
    int FSnapAlignMargin = 10;
    QStringList FZoomRangeList;
    quint32 FContentBorderColor = 0xFFC0C0C0;
    float FAreaHoriMargin = 10.0f;
    bool FIsShowComLinkFlag = true;
    TControl *FRotateButton = nullptr;
    TBrimPage *FOldPageBeforePreivew = nullptr;
    bool FIsLoadingContentPanelData = false;
    float FScaleValue = 1.0f;
    QStringList FScaleList;
    QList<TBrimComponent *> FAllMasterChildItems;
    TBrimRootGroup *FRootGroup = nullptr;
    TBrimGroup *FActiveGroup = nullptr;
    IBrimPageWorkScrollArea *FScrollArea = nullptr;
    int FStopPreviewCount = 0;
    std::unique_ptr<TBrimPageWorkerPageObserver> FPageObserver;
    // selection frame state
    TBrimSelectFrame *FSelectFrame = nullptr;
    void ChangeComTextSize(int ADelta);

    // snapping, group editing and keyboard state
    void CreateSnapAlignLines();
    void AddSnapAlign(int AValue, TAlign AAlign, bool AIsShowLine = true);
    bool IsActiveGroupRelative() const;
    QSizeF SnapAreaSize() const;
    void OffsetSnapAlignsToContent();
    // The control being sized by grips while snapping (the selection frame).
    TSizeMoveControl *SnapSizingControl() const;
    void FreezeOutside(TBrimGroup *AGroup);
    // The selection's bounds in the group's coordinates (the selection frame).
    QRectF SelectionBoundsIn(TBrimGroup *AGroup, const QList<TBrimComponent *> &AComs);
    float FrozenOpacity(TBrimComponent *ACom) const;
    void DoBeforeEditMaster(QObject *Sender, TBrimGroup *AGroup, bool &CanGoon, bool IsAddtoUndo);
    void DoAfterEndEditMaster(QObject *Sender, TBrimGroup *AGroup, bool &CanGoon, bool IsAddtoUndo);
    TBrimSnapAlignLine *FLeftSnapAlignLine = nullptr;
    TBrimSnapAlignLine *FRightSnapAlignLine = nullptr;
    TBrimSnapAlignLine *FCenterSnapAlignLine = nullptr;
    TBrimSnapAlignLine *FTopSnapAlignLine = nullptr;
    TBrimSnapAlignLine *FBottomSnapAlignLine = nullptr;
    TBrimSnapAlignLine *FMiddleAlignLine = nullptr;
    bool FIsEditingRepeater = false;
    bool FIsEditingScrollBox = false;
    // Master IDs of dissolved master instances by instance ID, so that undo
    // and redo bring an instance back onto the master it showed.
    QHash<QString, QString> FDissolvedMasterIDs;






    // selection, pointer, text editor and property-change state
    void DoDelayedLinkDragStep(TBrimComponent *ACom);
    void RefreshSelFrame();
    void ChangeSelFrameBound(const QString &APropName, int AValue);
    void HideSelFrameControl();
    // The frame has the mouse down, sizes or clones.
    bool IsSelFrameBusy() const;
    void StartAutoScroll();
    void ApplyDraggingHitTests(bool AValue);
    bool CanEnterGroupEdit(TBrimComponent *ACom) const;
    void CollectUndoValues(const QList<TBrimComponent *> &AComList, const QString &APropName,
                           IUndoValue *AUndoValue, std::vector<QList<TUndoKeyValue>> &AResult);
    void RecordPropertyUndo(const QList<TBrimComponent *> &AComList,
                            const std::vector<QList<TUndoKeyValue>> &AOldValues);
    QVariant LimitBoundValue(const QString &APropName, const QVariant &AValue, const QRectF &ABounds);
    void ApplyComPropValue(TBrimComponent *ACom, const QString &APropName, TBrimComState *AState,
                           const QVariant &AValue);
    QPointer<TBrimTextInputer> FTextInputer;
    TBrimComponent *FSelComForCreateLinkDragButtonbars = nullptr;
    bool FIsDelayDisplayLinkDragBtn = false;
    QList<TControl *> FLinkDragButtonbars;
    QTimer *FAutoScrollTimer = nullptr;
    TAutoScrollDirections FAutoScrollDirections;
    QSizeF FAutoScrollContentSize;
    TBrimComponent *FCurrentSourceStyleCom = nullptr;

    // --- (private) clipboard, copy sheet, fragments, selection transforms
    void CreateMaskAndController();
    void PlaceOverlayAbove(TControl *AOverlay, TControl *ABelow);
    void ScrollViewControllerScroll(QObject *Sender, float NewH, float NewV, float OldH, float OldV);
    void ScrollViewControllerScrollBefore(QObject *Sender, float NewH, float NewV, float OldH, float OldV);
    void ScrollViewControllerChangeContentSize(QObject *Sender, const QSizeF &AValue);
    // The scroll area may free them before the worker goes.
    QPointer<TBrimEditGroupMaskLayer> FEditGroupMaskLayer;
    QPointer<TScrollViewController> FScrolViewController;
    QPointF FScrollViewControllerBeforeValue;

    // --- (private) link-drag button bars, shell painting, interaction bookkeeping, edit-group mask, scroll-view controller
    void PlaceLinkDragButtonbar(TBrimLinkDragButtonBar *ABar, TBrimLink *ALink, TBrimComponent *ACom, int ALinkCount);
    TBrimComponent *SingleSelectedCom() const;
    bool FIsAllLinkItemsHoriLayout = false;
    bool FIsShowLinkDragButtonByMouseMove = false;
    TBrimLinkTargetPageThumbPanel *FLinkTargetPageThumbPanel = nullptr;

    // --- (private) repeater gap handle, sync button and repeater handles

    // --- (private) assist toolbar
    void CreateAssistToolbar();
    void DoAssistActionExecute(QObject *Sender, TBrimComponent *SelCom, TBrimComAssistActionKind ActionKind);
    // A visible bar goes directly above the overlay (it is never covered by
    // the edit-group mask or the scroll-view controller).
    void PlaceAssistToolbarAbove(TControl *ABelow);
    QPointer<TAssistToolbar> FAssistToolbar;

    // --- (private) curved line adjuster
    void CreateCurveAdjuster();
    // One arrow or line selected alone gets the adjuster; anything else closes it.
    void SyncCurveAdjusterWithSelection();
    TCurvedLineAdujster *FArrowCurveAdjuster = nullptr;
    IComponentEditor *FCurrentComEditor = nullptr;
};

// A scroll area without bars for pages rendered outside the editor (the
// command-line renderer, thumbnails of pages not shown, benchmarks): it holds
// one worker in its own scene and shows all of it.
class TBrimPageRenderHost : public TControl, public IBrimPageWorkScrollArea
{
    Q_OBJECT

public:
    explicit TBrimPageRenderHost(const QSizeF &AViewSize = QSizeF(1200, 800));
    ~TBrimPageRenderHost() override;
    TControlScene *RenderScene() const { return FScene; }

    TControl *ScrollAreaControl() override { return this; }
    void ReAlign(float, float) override {}
    float ClientWidth() const override { return Width(); }
    float ClientHeight() const override { return Height(); }
    QPointF PosValue() const override { return FPos; }
    void SetPosValue(const QPointF &AValue) override { FPos = AValue; }
    bool HasHoriScroll() const override { return false; }
    bool HasVertScroll() const override { return false; }

private:
    TControlScene *FScene;
    QPointF FPos;
};
