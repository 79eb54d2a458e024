#include "UWorkArea.h"

#include "editor/UBrimPageWorkContainer.h"

#include <QLayout>

QWidget *CreatePageWorkView(QWidget *AParent)
{
    auto *view = new TBrimPageWorkView(AParent);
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
