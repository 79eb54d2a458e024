// The page worker's selection, pointer input on its own surface, hand-pan
// mode, auto scrolling while the selection is dragged, and opening and
// closing the in-place text editor.
#include "editor/UBrimPageWorker.h"

#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimCurvedLineAdjuster.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UBrimTextInputer.h"
#include "editor/UBrimCurvedLineAdjuster.h"
#include "editor/UBrimWorkerLookup.h"
#include "editor/tools/UAppCustomCursor.h"
#include "editor/tools/UEditorToolRes.h"
#include "editor/UWorkerPictures.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "resources/UAppRes.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// How close to the view's edge a dragged selection starts the view moving,
// and by how much each tick moves it.
constexpr float AutoScrollEdge = 40;
constexpr float AutoScrollStep = 10;
constexpr float AutoScrollLimit = 6000;
constexpr int AutoScrollInterval = 10;
constexpr int LinkDragDelay = 10;

bool IsSizablePlatform(TBrimPlatform APlatform)
{
    return APlatform == MtMobile || APlatform == MtPad || APlatform == MtDesktop;
}

// Splits a list of component IDs at commas; a text without any comma is
// split at full-width commas instead.
QStringList SplitComIDs(const QString &AText)
{
    const QChar sep = AText.contains(QLatin1Char(',')) ? QChar(QLatin1Char(',')) : QChar(0xFF0C);
    QStringList ids;
    for (const QString &part : AText.split(sep))
        if (!part.isEmpty())
            ids << part;
    return ids;
}

} // namespace

// ---------------------------------------------------------------- selection

void TBrimPageWorker::UpdateSelection(bool AValue)
{
    if (FWorkerStatus != WsNormal || AppStatusManager()->AppStatus() == TBrimAppStatus::asClosingProject)
        return;
    if (AValue && !FLinkDragButtonbars.isEmpty())
        RemoveLinkDragButtonbars();
    RefreshSelFrame();
    RefreshAssistToolbar();
    HideLinkTargetPagePanel();
    HideLinkDragButtonbars();
    RefreshEditGroupMaskLayer(true);
    if (FActiveGroup)
        FActiveGroup->Repaint();
    if (!AValue)
        return;
    DispatchEvent(QStringLiteral("onSelectedItemChange"));
    SyncCurveAdjusterWithSelection();
    if (!FActiveGroup)
        return;
    const auto notify = [this](QObject *ASender) {
        if (OnSelectedItemChange)
            OnSelectedItemChange(ASender);
    };
    // The sender is the active group (its SelItems are the selection), or none
    // for an empty selection.
    const QList<TBrimComponent *> &sel = FActiveGroup->SelItems();
    if (sel.isEmpty()) {
        notify(nullptr);
        return;
    }
    TBrimComponent *one = sel.size() == 1 ? sel.first() : nullptr;
    if (!one || !one->IsSupportSetAsSource()) {
        notify(FActiveGroup);
        return;
    }
    FSelComForCreateLinkDragButtonbars = one;
    if (!FIsDelayDisplayLinkDragBtn) {
        CreateLinkDragButtonbars();
        notify(FActiveGroup);
        return;
    }
    FIsDelayDisplayLinkDragBtn = false;
    QPointer<TBrimPageWorker> self(this);
    QPointer<TBrimComponent> com(one);
    CallByTimeOut(
        LinkDragDelay,
        [self, com] {
            if (!self) {
                TLogger::GetInstance()->Info(QStringLiteral("TBrimPageWorker.UpdateSelection PageWorker is nil"));
                return;
            }
            self->DoDelayedLinkDragStep(com.data());
        },
        this);
}

void TBrimPageWorker::DoDelayedLinkDragStep(TBrimComponent *ACom)
{
    if (!FActiveGroup) {
        TLogger::GetInstance()->Info(QStringLiteral("TBrimPageWorker.UpdateSelection ActiveGroup is nil"));
        return;
    }
    const QList<TBrimComponent *> &sel = FActiveGroup->SelItems();
    if (!ACom || sel.size() != 1 || sel.first() != ACom || !ACom->IsSupportSetAsSource()
        || ACom != FSelComForCreateLinkDragButtonbars)
        return;
    CreateLinkDragButtonbars();
    if (OnSelectedItemChange)
        OnSelectedItemChange(FActiveGroup);
}

void TBrimPageWorker::SelComsInSpecifiedGroup(const QString &AGroupIDPath, const QString &AComIDs)
{
    auto *group = dynamic_cast<TBrimGroup *>(GetComByGroupIDPath(AGroupIDPath, QString(), false));
    if (!group)
        return;
    if (group != FRootGroup && !group->IsEditing())
        EditGroup(group, true, nullptr);
    const QStringList ids = SplitComIDs(AComIDs);
    if (ids.isEmpty())
        return;
    QList<TBrimComponent *> found;
    for (const QString &id : ids)
        if (TBrimComponent *c = group->GetComByID(id, false))
            if (!found.contains(c))
                found << c;
    // Added in z-order: the selection list stays sorted by the group's order.
    std::stable_sort(found.begin(), found.end(),
                     [](TBrimComponent *a, TBrimComponent *b) { return a->ZOrder() < b->ZOrder(); });
    group->SelNone(false);
    for (TBrimComponent *c : found)
        group->AddComToSelItems(c);
    FIsDelayDisplayLinkDragBtn = true;
    UpdateSelection(true);
    group->NotificationComsSelecteChanged();
    Repaint();
}

void TBrimPageWorker::SelNoneInSpecifiedGroup(const QString &AGroupIDPath)
{
    if (auto *group = dynamic_cast<TBrimGroup *>(GetComByGroupIDPath(AGroupIDPath, QString(), false)))
        group->SelNone(true);
}

void TBrimPageWorker::ShowSelFrame()
{
    RefreshSelFrame();
    ShowAssistToolbar();
}

void TBrimPageWorker::HideSelFrame()
{
    HideSelFrameControl();
    HideAssistToolbar();
}

void TBrimPageWorker::RemoveLinkDragButtonbars()
{
    const QList<TControl *> bars = FLinkDragButtonbars;
    FLinkDragButtonbars.clear();
    for (TControl *bar : bars)
        delete bar;
}

// ---------------------------------------------------------------- text editor

TBrimTextInputer *TBrimPageWorker::TextInputer() const
{
    return FTextInputer;
}

void TBrimPageWorker::ShowTextInputer()
{
    if (!FActiveGroup || !FTextInputer || FActiveGroup->SelItems().size() != 1)
        return;
    TBrimComponent *com = FActiveGroup->SelItems().first();
    auto *input = dynamic_cast<IComTextInputer *>(com);
    if (!input || dynamic_cast<ITable *>(com))
        return;
    FTextInputer->SetMaster(com);
    if (scene() && !scene()->views().isEmpty()) {
        // The text is edited where it shows: over the component, at its size.
        QGraphicsView *view = scene()->views().first();
        const QRectF shown = com->AbsoluteRect();
        const QPoint tl = view->viewport()->mapTo(view->window(), view->mapFromScene(shown.topLeft()));
        const QPoint br = view->viewport()->mapTo(view->window(), view->mapFromScene(shown.bottomRight()));
        FTextInputer->PopupInPlace(QRectF(QPointF(tl), QPointF(br)).normalized(), ScaleValue());
        return;
    }
    // The input position is relative to the selection, which for one
    // component starts at the component's corner.
    const QPointF scenePos = com->LocalToAbsolute(input->GetInputPos());
    FTextInputer->Popup(static_cast<float>(scenePos.x()), static_cast<float>(scenePos.y()));
}

void TBrimPageWorker::HideTextInputer(int ACloseResult)
{
    if (FTextInputer && FTextInputer->IsShown())
        FTextInputer->Close(ACloseResult);
}

void TBrimPageWorker::HideTextInputerWithPoint(float X, float Y)
{
    if (!FTextInputer || !FTextInputer->IsShown())
        return;
    if (!FActiveGroup || FActiveGroup->SelItems().size() != 1) {
        FTextInputer->Close(TBrimTextInputer::CancelResult);
        return;
    }
    QWidget *parent = FTextInputer->parentWidget();
    if (!parent || parent != parent->window())
        return;
    if (FTextInputer->geometry().contains(QPoint(static_cast<int>(std::floor(X)), static_cast<int>(std::floor(Y)))))
        return;
    FTextInputer->Close(TBrimTextInputer::CommitResult);
}

void TBrimPageWorker::ClearTextInputer()
{
    if (FTextInputer)
        FTextInputer->Clear();
}

// ---------------------------------------------------------------- keys and double click

bool TBrimPageWorker::CanEnterGroupEdit(TBrimComponent *ACom) const
{
    auto *group = dynamic_cast<TBrimGroup *>(ACom);
    return group && group != FRootGroup && !group->IsEditing() && group->EditMode() != emReadonly;
}

void TBrimPageWorker::ExecuteF2Key()
{
    if (FActiveGroup && FActiveGroup->SelItems().size() == 1)
        ShowTextInputer();
}

void TBrimPageWorker::ExecuteReturnKey()
{
    if (!FActiveGroup || FActiveGroup->SelItems().size() != 1)
        return;
    TBrimComponent *com = FActiveGroup->SelItems().first();
    if (!com->DoExecuteReturnKey())
        return;
    auto *input = dynamic_cast<IComTextInputer *>(com);
    if (input && !input->CanInputText())
        ShowTextInputer();
    else if (CanEnterGroupEdit(com))
        EditGroup(static_cast<TBrimGroup *>(com), true, nullptr);
}

void TBrimPageWorker::DblClickSelCom(TBrimComponent *ACom, const QPointF &APoint)
{
    if (!ACom)
        return;
    auto *input = dynamic_cast<IComTextInputer *>(ACom);
    if (input && !input->CanInputText()
        && input->IsPointInInputArea(static_cast<float>(APoint.x()), static_cast<float>(APoint.y())))
        ShowTextInputer();
    else if (CanEnterGroupEdit(ACom))
        EditGroup(static_cast<TBrimGroup *>(ACom), true, nullptr);
}

// ---------------------------------------------------------------- hand-pan mode

bool TBrimPageWorker::CanChangeDragging(bool AValue) const
{
    if (!FScrollArea || (!FScrollArea->HasHoriScroll() && !FScrollArea->HasVertScroll()))
        return false;
    if (IsSelFrameBusy())
        return false;
    if (FTopLayer && FTopLayer->IsSelecting())
        return false;
    // A handle of the arrow being dragged keeps the pointer.
    if (FArrowCurveAdjuster && FArrowCurveAdjuster->IsShown() && FArrowCurveAdjuster->DragType() != DgNone)
        return false;
    return AValue != FIsDragging;
}

void TBrimPageWorker::SetIsDragging(bool AValue)
{
    if (!CanChangeDragging(AValue))
        return;
    FIsDragging = AValue;
    ApplyDraggingHitTests(AValue);
    if (AValue) {
        ShowHandCursor(false);
    } else {
        TCustomCursor::Close();
        setCursor(Qt::ArrowCursor);
        FContent->setCursor(Qt::ArrowCursor);
    }
}

void TBrimPageWorker::ShowHandCursor(bool AClosed)
{
    InitEditorToolPictures();
    TCustomCursor *cursor = GetCustomCursor();
    const QImage *pic =
        GetResourceManager().GetPicRes(AClosed ? QStringLiteral("cur_hand3") : QStringLiteral("cur_hand2"));
    if (!cursor->parentWidget() || !pic) {
        // Without a main window to draw on, the system's hands stand in.
        const Qt::CursorShape shape = AClosed ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
        setCursor(shape);
        FContent->setCursor(shape);
        return;
    }
    // The picture replaces the system pointer over the canvas.
    setCursor(Qt::BlankCursor);
    FContent->setCursor(Qt::BlankCursor);
    TCustomCursor::SetCursor(*pic, HandCursorHotSpot, HandCursorHotSpot);
    const QPoint at = QCursor::pos();
    TCustomCursor::Show(static_cast<float>(at.x()), static_cast<float>(at.y()));
}

void TBrimPageWorker::ApplyDraggingHitTests(bool AValue)
{
    FContent->SetHitTest(AValue);
    if (FRootGroup) {
        FRootGroup->SetHitTest(!AValue);
        for (TBrimComponent *c : FRootGroup->Items())
            c->SetHitTest(!AValue && !c->Locked());
    }
    if (TControl *frame = SelFrameControl())
        frame->SetHitTest(!AValue);
    FPageWorkerSizer->SetHitTest(!AValue);
    if (FArrowCurveAdjuster)
        FArrowCurveAdjuster->SetHitTest(!AValue);
    SetHitTest(!AValue);
}

// ---------------------------------------------------------------- auto scrolling

bool TBrimPageWorker::AutoScrollByDrag(const QPointF &AMousePoint, float AOffsetX, float AOffsetY)
{
    if (FActiveGroup && FActiveGroup != FRootGroup && FActiveGroup->IsEditing())
        return false;
    if (AOffsetX == 0 && AOffsetY < 0 && Y() == 0)
        return false;
    if (AOffsetY == 0 && AOffsetX < 0 && X() == 0)
        return false;
    FAutoScrollDirections = TAutoScrollDirections();
    TControl *frame = SelFrameControl();
    if (!frame || !FScrollArea)
        return false;
    const QPointF p = FScrollArea->ScrollAreaControl()->AbsoluteToLocal(frame->LocalToAbsolute(AMousePoint));
    const float x = static_cast<float>(p.x());
    const float y = static_cast<float>(p.y());
    const TBrimPlatform platform = FProjectParams.BrimPlatform;
    if (platform != MtWeb && platform != MtBlank)
        return false;
    TAutoScrollDirections d;
    if (frame->Y() + frame->Height() < Height() - AutoScrollEdge && y + AutoScrollEdge > FScrollArea->ClientHeight()) {
        d.Vert = true;
        d.Forward = true;
    }
    if (frame->Y() > AutoScrollEdge && y < AutoScrollEdge) {
        d.Vert = true;
        d.Forward = false;
    }
    if (platform == MtBlank) {
        if (frame->X() + frame->Width() < Width() - AutoScrollEdge && x + AutoScrollEdge > FScrollArea->ClientWidth()) {
            d.Hori = true;
            d.Forward = true;
        }
        if (frame->X() > AutoScrollEdge && x < AutoScrollEdge) {
            d.Hori = true;
            d.Forward = false;
        }
    }
    FAutoScrollDirections = d;
    if (d.IsEmpty()) {
        StopAutoScroll();
        return false;
    }
    StartAutoScroll();
    return true;
}

void TBrimPageWorker::StartAutoScroll()
{
    FAutoScrollContentSize = GetContentSize();
    if (!FAutoScrollTimer) {
        FAutoScrollTimer = new QTimer(this);
        FAutoScrollTimer->setInterval(AutoScrollInterval);
        connect(FAutoScrollTimer, &QTimer::timeout, this, [this] { AutoScrollTick(); });
    }
    if (!FAutoScrollTimer->isActive())
        FAutoScrollTimer->start();
    FIsAutoScrolling = true;
}

void TBrimPageWorker::StopAutoScroll()
{
    if (FAutoScrollTimer)
        FAutoScrollTimer->stop();
    FIsAutoScrolling = false;
    FAutoScrollDirections = TAutoScrollDirections();
}

void TBrimPageWorker::AutoScrollTick()
{
    TControl *frame = SelFrameControl();
    if (!frame || !FScrollArea)
        return;
    if (!(frame->X() > 0 && frame->Y() > 0 && frame->X() + frame->Width() < AutoScrollLimit
          && frame->Y() + frame->Height() < AutoScrollLimit))
        return;
    const float step = FAutoScrollDirections.Forward ? AutoScrollStep : -AutoScrollStep;
    QPointF pos = FScrollArea->PosValue();
    if (FAutoScrollDirections.Hori) {
        frame->SetPosition(QPointF(frame->X() + step, frame->Y()));
        pos.rx() += step;
    }
    if (FAutoScrollDirections.Vert) {
        frame->SetPosition(QPointF(frame->X(), frame->Y() + step));
        pos.ry() += step;
    }
    FScrollArea->SetPosValue(pos);
}

void TBrimPageWorker::ScrollToSelFrame()
{
    TControl *frame = SelFrameControl();
    if (!frame || !frame->Visible() || !FScrollArea)
        return;
    TControl *area = FScrollArea->ScrollAreaControl();
    const QRectF frameRect = frame->GetAbsoluteRect();
    const QRectF areaRect = area->GetAbsoluteRect();
    if (areaRect.contains(frameRect))
        return;
    // Bring the frame's corner to the area's corner.
    const QPointF d = frameRect.topLeft() - areaRect.topLeft();
    const float s = FScaleValue > 0 ? FScaleValue : 1.0f;
    FScrollArea->SetPosValue(FScrollArea->PosValue() + QPointF(d.x() / s, d.y() / s));
}

void TBrimPageWorker::ResetSelFrameSize()
{
    TControl *frame = SelFrameControl();
    if (!frame || !FActiveGroup)
        return;
    const QRectF r = FActiveGroup->GetSelComsRect();
    frame->SetPosition(r.topLeft());
    frame->SetSize(static_cast<float>(r.width()), static_cast<float>(r.height()));
}

QImage TBrimPageWorker::CaptureGroupAndSelectIt(TBrimGroup *AGroup)
{
    if (FActiveGroup)
        FActiveGroup->SelNone(true);
    UpdateSelection(true);
    if (!AGroup)
        return QImage();
    // The group and its children alone: what lies under or over it on the
    // page, and the editor's own marks, stay out of the picture.
    QImage image;
    if (IWorkerPictureMaker *maker = WorkerPictureMaker()) {
        maker->ChangeAdditionalVisible(AGroup, false);
        image = maker->SnapComponent(AGroup, 1.0f);
        maker->ChangeAdditionalVisible(AGroup, true);
    } else {
        image = SnapControls({AGroup}, 1.0);
    }
    if (image.isNull()) {
        image = QImage(QSize(std::max(1, int(AGroup->Width())), std::max(1, int(AGroup->Height()))),
                       QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    if (TBrimGroup *parent = AGroup->ParentGroup())
        parent->SelOneItem(AGroup);
    return image;
}

// ---------------------------------------------------------------- pointer input

bool TBrimPageWorker::IsInPageResizeZone(const QPointF &APoint)
{
    const TBounds P = FShellFramePadding;
    const QRectF whole = LocalRect();
    if (IsMobileOrPad())
        return QRectF(0, whole.bottom() - P.Height(), whole.width(), P.Height()).contains(APoint);
    const QRectF inner = whole.adjusted(P.Left, P.Top, 0, 0);
    return inner.contains(APoint) && !FContent->BoundsRect().contains(APoint);
}

void TBrimPageWorker::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TSizeMoveControl::MouseDown(Button, Shift, X, Y);
    if (!FCurrentPage)
        return;
    FTopLayer->SetIsCanEndEditGroupWhenMouseUp(FActiveGroup && FActiveGroup->SelItems().isEmpty());
    if (FActiveGroup)
        FActiveGroup->SelNone(true);
    if (FIsPreview)
        return;
    const QPointF p(X, Y);
    TControl *receiver;
    if (!IsSizablePlatform(FProjectParams.BrimPlatform) || !IsInPageResizeZone(p)) {
        ShowTopLayer();
        const QPointF q = FTopLayer->AbsoluteToLocal(LocalToAbsolute(p));
        FTopLayer->MouseDown(Button, Shift, static_cast<float>(q.x()), static_cast<float>(q.y()));
        receiver = FTopLayer;
    } else {
        ShowPageSizer(p, Button, Shift);
        receiver = FPageWorkerSizer;
    }
    // The control that took the press follows the pointer until release.
    if (auto *sc = dynamic_cast<TControlScene *>(scene()); sc && receiver->Visible())
        sc->SetCaptured(receiver);
}

void TBrimPageWorker::MouseMove(TShiftState Shift, float X, float Y)
{
    TSizeMoveControl::MouseMove(Shift, X, Y);
    const bool held = Shift & (TShiftState(TShiftStateFlag::ssLeft) | TShiftStateFlag::ssRight |
                               TShiftStateFlag::ssMiddle | TShiftStateFlag::ssShift | TShiftStateFlag::ssAlt |
                               TShiftStateFlag::ssCtrl);
    if (FCurrentPage && !FIsPreview && IsSizablePlatform(FProjectParams.BrimPlatform) && FActiveGroup == FRootGroup
        && !held)
        UpdateHotGrips(QPointF(X, Y));
}

float TBrimPageWorker::GetGripSize2() const
{
    return FScaleValue > 0 ? FGripSize / FScaleValue : FGripSize;
}

void TBrimPageWorker::UpdateHotGrips(const QPointF &APoint)
{
    if (!GetPageDocument() || !FCanSize)
        return;
    const float W = Width(), H = Height();
    const TBounds P = FShellFramePadding;
    const float PW = P.Width(), PH = P.Height();
    const TBrimPlatform platform = FProjectParams.BrimPlatform;
    bool rb = false, r = false, b = false;
    if (platform == MtDesktop || platform == MtWeb) {
        rb = InflateGripRect(QRectF(QPointF(W - 2 * PW, H - 2 * PH), QPointF(W, H))).contains(APoint);
        r = InflateGripRect(QRectF(QPointF(W - PW, P.Top), QPointF(W, H - 2 * PH))).contains(APoint);
        b = InflateGripRect(QRectF(QPointF(P.Left, H - PH), QPointF(W - 2 * PW, H))).contains(APoint);
    } else {
        const QRectF zone = ScreenOrientation() == MoLandscape ? QRectF(QPointF(P.Top, H - PW), QPointF(W, H))
                                                               : QRectF(QPointF(P.Left, H - PH), QPointF(W, H));
        b = InflateGripRect(zone).contains(APoint);
    }
    if (rb != FHot_RB || r != FHot_R || b != FHot_B) {
        FHot_RB = rb;
        FHot_R = r;
        FHot_B = b;
        Repaint();
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (rb)
        shape = Qt::SizeFDiagCursor;
    else if (r)
        shape = Qt::SizeHorCursor;
    else if (b)
        shape = Qt::SizeVerCursor;
    setCursor(shape);
}

// ---------------------------------------------------------------- clicks on components

bool TBrimPageWorker::SelectionFrameAcceptsShift(TShiftState AShift)
{
    return FSelectFrame && FSelectFrame->HitAvailable(AShift);
}

bool TBrimPageWorker::ActiveGroupHoldsChild(TBrimComponent *ACom)
{
    return ACom && FActiveGroup && ACom->ParentGroup() == FActiveGroup;
}

void TBrimPageWorker::AddToSelection(TBrimComponent *ACom)
{
    TBrimGroup *group = ACom ? ACom->ParentGroup() : nullptr;
    if (!group)
        return;
    const QList<TBrimComponent *> &sel = group->SelItems();
    // An invisible interactive component is only ever selected alone.
    if (sel.size() == 1 && dynamic_cast<TBrimInvisualInteractiveCom *>(sel.first()))
        return;
    group->AddComToSelItems(ACom);
    group->SelCurrentItems();
}

void TBrimPageWorker::PassToSelectionFrame(TMouseButton AButton, TShiftState AShift, const QPointF &AAbsolute)
{
    if (!FSelectFrame || !FSelectFrame->Visible())
        return;
    const QPointF p = FSelectFrame->AbsoluteToLocal(AAbsolute);
    FSelectFrame->SetIsMouseDownDispatchedFromCom(true);
    FSelectFrame->MouseDown(AButton, AShift, static_cast<float>(p.x()), static_cast<float>(p.y()));
    // The frame moves or sizes the selection until the button comes up.
    if (auto *sc = dynamic_cast<TControlScene *>(scene()))
        sc->SetCaptured(FSelectFrame);
}

bool TBrimPageWorker::TryCurveAdjuster(TMouseButton AButton, TShiftState AShift, const QPointF &AAbsolute)
{
    if (!FArrowCurveAdjuster || !FArrowCurveAdjuster->Visible())
        return false;
    const QPointF p = FArrowCurveAdjuster->AbsoluteToLocal(AAbsolute);
    bool consumed = false;
    CurveAdjusterNotSelfAreaMouseDownProc(nullptr, AButton, AShift, static_cast<float>(p.x()),
                                          static_cast<float>(p.y()), consumed);
    return consumed;
}

void TBrimPageWorker::PassToTopLayer(TMouseButton AButton, TShiftState AShift, const QPointF &AAbsolute)
{
    if (!FCurrentPage || FIsPreview)
        return;
    ShowTopLayer();
    if (!FTopLayer->Visible())
        return;
    const QPointF p = FTopLayer->AbsoluteToLocal(AAbsolute);
    FTopLayer->MouseDown(AButton, AShift, static_cast<float>(p.x()), static_cast<float>(p.y()));
    if (auto *sc = dynamic_cast<TControlScene *>(scene()))
        sc->SetCaptured(FTopLayer);
}

TBrimComponent *TBrimPageWorker::ActiveGroupComAt(const QPointF &AAbsolute)
{
    return FActiveGroup ? FActiveGroup->GetTopZOrderCom(AAbsolute, true) : nullptr;
}

// ---------------------------------------------------------------- the selection frame as used here

TControl *TBrimPageWorker::SelFrameControl() const
{
    return FSelectFrame;
}

void TBrimPageWorker::RefreshSelFrame()
{
    if (FSelectFrame)
        FSelectFrame->Refresh();
}

void TBrimPageWorker::HideSelFrameControl()
{
    if (FSelectFrame)
        FSelectFrame->HideFrame();
}

bool TBrimPageWorker::IsSelFrameBusy() const
{
    return FSelectFrame && (FSelectFrame->IsMouseDown() || FSelectFrame->Sizing() || FSelectFrame->Cloning());
}

void TBrimPageWorker::FocusSelFrameIfVisible()
{
    if (FSelectFrame && FSelectFrame->Visible())
        FSelectFrame->SetFocus();
}

void TBrimPageWorker::ChangeSelFrameBound(const QString &APropName, int AValue)
{
    if (FSelectFrame)
        FSelectFrame->ChangeSelComBound(APropName, AValue);
}
