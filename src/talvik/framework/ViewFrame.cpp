/*
 * Places, shows and hides a frame within its parent; alignment acts on the parent of that moment,
 * so SetViewParent comes before SetAlignLayout.
 */
#include "talvik/framework/ViewFrame.h"

#include <QVBoxLayout>

TFrameView::TFrameView(QWidget *parent) : QFrame(parent)
{
}

void TFrameView::SetViewParent(QWidget *parent)
{
    if (parent == parentWidget())
        return;
    // setParent hides the widget, so its own hidden state is saved and put back.
    const bool hidden = isHidden();
    setParent(parent);
    setHidden(hidden);
}

void TFrameView::SetAlignLayout(TAlignLayout align)
{
    FAlign = align;
    QWidget *p = parentWidget();
    if (!p || align == TAlignLayout::None)
        return;
    // The parent's box layout places its views; one is made when it has none.
    auto *box = qobject_cast<QBoxLayout *>(p->layout());
    if (!box && !p->layout()) {
        box = new QVBoxLayout(p);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }
    if (!box)
        return;
    box->removeWidget(this);
    // A later Top view lands above earlier ones at index 0; the default case gets stretch 1 and
    // takes the space left over.
    switch (align) {
    case TAlignLayout::Top:
        box->insertWidget(0, this, 0);
        break;
    case TAlignLayout::Bottom:
        box->addWidget(this, 0);
        break;
    default:
        box->addWidget(this, 1);
        break;
    }
}

void TFrameView::ShowView()
{
    BeforeShowView();
    setVisible(true);
}

void TFrameView::HideView()
{
    BeforeHideView();
    setVisible(false);
}
