// The main window's side of the editor tools that follow the pointer: the
// measurement tool gets every mouse and key event of the window, the format
// painter's layer covers the window while the painter is on, and the hand
// picture of hand-pan follows the mouse over the canvas.
#include "FormMain.h"

#include "editor/UBrimPageWorker.h"
#include "editor/tools/UAppCustomCursor.h"
#include "editor/tools/UFormatPainterLayer.h"
#include "editor/tools/UMeasureMentManager.h"

#include <QGraphicsView>
#include <QPointer>

void TFrm_Main::CreateFormatPainterLayer()
{
    FFormatPainterLayer = new TFormatPainterLayer(this);
    QPointer<TFrm_Main> self(this);
    FFormatPainterLayer->OnClose = [self](QObject *) {
        if (self)
            self->OnFormatPainterClose();
    };
}

void TFrm_Main::CloseFormatPainter()
{
    if (FFormatPainterLayer && FFormatPainterLayer->IsOpen())
        FFormatPainterLayer->SetIsOpen(false);
    else if (FFormatPainterOpen)
        OnFormatPainterClose();
}

bool TFrm_Main::IsMeasureUnderWay() const
{
    return TMeasureMentManager::I()->IsMeasuring();
}

void TFrm_Main::AttachEditorTools()
{
    TMeasureMentManager *measure = TMeasureMentManager::I();
    measure->SetPageWorker(FPageWorker);
    measure->InsertControlButton(Rect_StatusBar);
    if (FFormatPainterLayer)
        FFormatPainterLayer->SetPageWorker(FPageWorker);
}

void TFrm_Main::ReleaseEditorTools()
{
    CloseFormatPainter();
    TCustomCursor::Release();
}

bool TFrm_Main::IsPointInCanvas(QPointF APoint) const
{
    auto *view = qobject_cast<QGraphicsView *>(FPageWorkView);
    if (!FPageWorker || !view)
        return false;
    const QPointF inPort = view->viewport()->mapFromGlobal(mapToGlobal(APoint));
    const QPointF scene = view->viewportTransform().inverted().map(inPort);
    return FPageWorker->ScrollAreaAbsoluteClientRect().contains(scene);
}

void TFrm_Main::ToolsMouseDown(QPointF APoint)
{
    TMeasureMentManager::I()->MouseDown(APoint);
    if (TCustomCursor::IsShown()) {
        setCursor(Qt::BlankCursor);
        FFormCursorHidden = true;
        const QPointF screen = mapToGlobal(APoint);
        TCustomCursor::Show(static_cast<float>(screen.x()), static_cast<float>(screen.y()));
    }
}

void TFrm_Main::ToolsMouseMove(Qt::KeyboardModifiers AShift, QPointF APoint)
{
    // The canvas moves the selection after the window saw the move; the
    // measurement follows once it has.
    FMeasureMoveShift = AShift;
    FMeasureMovePoint = APoint;
    if (!FMeasureMovePending && !(FFormatPainterLayer && FFormatPainterLayer->IsOpen())) {
        FMeasureMovePending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                FMeasureMovePending = false;
                TMeasureMentManager *measure = TMeasureMentManager::I();
                measure->MouseMove(FMeasureMoveShift, FMeasureMovePoint);
                // The canvas may have shown link arrows for this very move.
                if (measure->IsMeasuring())
                    HideLinkTargetIndicator();
            },
            Qt::QueuedConnection);
    }
    if (APoint.x() == -1 || APoint.y() == -1)
        return;
    if (FPageWorker && FPageWorker->IsDragging() && (FMousePress || IsPointInCanvas(APoint))) {
        const QPointF screen = mapToGlobal(APoint);
        TCustomCursor::Show(static_cast<float>(screen.x()), static_cast<float>(screen.y()));
        return;
    }
    TCustomCursor::Close();
    if (FFormCursorHidden) {
        unsetCursor();
        FFormCursorHidden = false;
    }
}

void TFrm_Main::ToolsMouseUp()
{
    TMeasureMentManager::I()->MouseUp();
}

void TFrm_Main::ToolsMouseWheel()
{
    TMeasureMentManager::I()->Cancel();
}

void TFrm_Main::ToolsKeyUp(int AKey, QChar AKeyChar, Qt::KeyboardModifiers AShift)
{
    TMeasureMentManager::I()->KeyUp(AKey, AKeyChar, AShift);
}
