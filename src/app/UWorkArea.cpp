#include "UWorkArea.h"

#include "editor/UBrimPageWorkContainer.h"
#include "libs/vxcoms/UBrimForm.h"

#include <QLayout>

namespace {
// The work view as a target of the main window's own drag and drop.
class TMainPageWorkView : public TBrimPageWorkView, public IBrimDragTarget
{
public:
    using TBrimPageWorkView::TBrimPageWorkView;
    TWorkViewDragOver Over;
    TWorkViewDragDrop Drop;

    void DragOver(const TDragObject &Data, QPointF Point, TDragOperation &Operation) override
    {
        int op = int(Operation);
        if (Over)
            Over(Data.Source, ToScene(Point), op);
        Operation = TDragOperation(op);
    }
    void DragDrop(const TDragObject &Data, QPointF Point) override
    {
        if (Drop)
            Drop(Data.Source, ToScene(Point));
    }
    void DragLeave() override {}

private:
    // The point comes in the view's coordinates; the scene is seen through the viewport.
    QPointF ToScene(QPointF APoint) const
    {
        return mapToScene(viewport()->mapFrom(this, APoint.toPoint()));
    }
};
} // namespace

QWidget *CreatePageWorkView(QWidget *AParent)
{
    auto *view = new TMainPageWorkView(AParent);
    view->setObjectName(QStringLiteral("PageWorkView"));
    view->Container()->SetIsShowRuler(true);
    if (AParent && AParent->layout())
        AParent->layout()->addWidget(view);
    return view;
}

TBrimPageWorkContainer *PageWorkContainerOf(QWidget *AView)
{
    auto *view = qobject_cast<TBrimPageWorkView *>(AView);
    return view ? view->Container() : nullptr;
}

void SetPageWorkViewDropTarget(QWidget *AView, TWorkViewDragOver AOver, TWorkViewDragDrop ADrop)
{
    if (auto *view = dynamic_cast<TMainPageWorkView *>(AView)) {
        view->Over = std::move(AOver);
        view->Drop = std::move(ADrop);
    }
}
