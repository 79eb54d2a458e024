// The page worker's curve adjuster: created with the worker, attached to a
// single selected arrow or line, closed for every other selection.
#include "editor/UBrimPageWorker.h"

#include "components/core/UBrimCurveIntf.h"
#include "components/core/UBrimGroup.h"
#include "editor/UBrimCurvedLineAdjuster.h"

// Keeps a two-way link between the adjuster and the arrow it edits: the adjuster holds the arrow
// and the arrow holds the adjuster. CreateCurveAdjuster has to run first, as the other methods do
// nothing while FArrowCurveAdjuster is null. SyncCurveAdjusterWithSelection sets or undoes both
// ends of the link from the active group's selection, whereas CloseCurveAdjuster just closes the
// adjuster and leaves the link alone.
void TBrimPageWorker::CreateCurveAdjuster()
{
    FArrowCurveAdjuster = new TCurvedLineAdujster(this);
    FArrowCurveAdjuster->SetParentControl(FContent);
    FArrowCurveAdjuster->SetPageWorker(this);
    FArrowCurveAdjuster->CloseSelf();
    FArrowCurveAdjuster->NotSelfAreaMouseDown = [this](QObject *Sender, TMouseButton Button, TShiftState Shift,
                                                       float X, float Y, bool &Missed) {
        CurveAdjusterNotSelfAreaMouseDownProc(Sender, Button, Shift, X, Y, Missed);
    };
}

void TBrimPageWorker::CloseCurveAdjuster()
{
    if (FArrowCurveAdjuster)
        FArrowCurveAdjuster->CloseSelf();
}

void TBrimPageWorker::CurveAdjusterNotSelfAreaMouseDownProc(QObject *Sender, TMouseButton Button, TShiftState Shift,
                                                            float X, float Y, bool &Missed)
{
    if (!FArrowCurveAdjuster)
        return;
    // The point comes in the sender's coordinates and goes out in the adjuster's, by way of
    // absolute ones. A sender that is not a component has its point passed on unchanged.
    QPointF p(X, Y);
    if (auto *com = dynamic_cast<TBrimComponent *>(Sender))
        p = FArrowCurveAdjuster->AbsoluteToLocal(com->LocalToAbsolute(p));
    if (OnArrowCurveAdjusterNotSelfAreaMouseDown)
        OnArrowCurveAdjusterNotSelfAreaMouseDown(FArrowCurveAdjuster, Button, Shift, static_cast<float>(p.x()),
                                                 static_cast<float>(p.y()), Missed);
}

void TBrimPageWorker::SyncCurveAdjusterWithSelection()
{
    if (!FArrowCurveAdjuster)
        return;
    const QList<TBrimComponent *> empty;
    const QList<TBrimComponent *> &sel = FActiveGroup ? FActiveGroup->SelItems() : empty;
    IBrimCurveCom *curve = sel.size() == 1 ? dynamic_cast<IBrimCurveCom *>(sel.first()) : nullptr;
    if (!curve) {
        // The old arrow has to let go first, because once SetArrow(nullptr) has run it can no
        // longer be reached through GetArrow().
        if (auto *old = dynamic_cast<IBrimCurveCom *>(FArrowCurveAdjuster->GetArrow()))
            old->SetCurveAdjuster(nullptr);
        FArrowCurveAdjuster->SetArrow(nullptr);
        FArrowCurveAdjuster->SetOnChanging(nullptr);
        FArrowCurveAdjuster->SetOnChanged(nullptr);
        FArrowCurveAdjuster->CloseSelf();
        return;
    }
    // Moving straight from one arrow to another skips the branch above, so the former arrow is
    // released here.
    if (FArrowCurveAdjuster->GetArrow() != sel.first())
        if (auto *old = dynamic_cast<IBrimCurveCom *>(FArrowCurveAdjuster->GetArrow()))
            old->SetCurveAdjuster(nullptr);
    FArrowCurveAdjuster->SetArrow(sel.first());
    FArrowCurveAdjuster->ShowSelf();
    curve->SetCurveAdjuster(FArrowCurveAdjuster);
    FArrowCurveAdjuster->SetControlPointVisible(!curve->GetIsCurved());
    curve->WHVisibleOnInspector();
}
