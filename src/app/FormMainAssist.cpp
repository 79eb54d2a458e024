// The main window's side of the page worker's assist toolbar: the tools that
// some of its actions start, and the colour chooser its swatch opens.
#include "app/UMainFeatures.h"
#include "FormMain.h"

#include "editor/UBrimPageWorker.h"
#include "editor/tools/UComAssistToolbar.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "libs/vxlib/kit/VxAction.h"
#include "properties/colors/BrimColorboxs.h"

#include <QGraphicsView>
#include <QPointer>

namespace {

// One chooser box per process, laid (unseen) over the swatch it serves so
// that its popup opens beside that swatch.
void ChooseAssistColor(TAssistColorBox *ABox)
{
    static QPointer<TVxComboColorBox> chooser;
    QGraphicsScene *scene = ABox ? ABox->scene() : nullptr;
    QGraphicsView *view = scene && !scene->views().isEmpty() ? scene->views().first() : nullptr;
    if (!view)
        return;
    if (!chooser) {
        chooser = new TVxComboColorBox(view->viewport());
        chooser->SetIsUseGradient(false);
        chooser->SetIsUseAlpha(false);
        chooser->SetExpandModes({});
        chooser->SetShowRecentColors(false);
        chooser->SetShowFavoriteolors(false);
        chooser->SetShowArrow(false);
        chooser->hide();
    } else if (chooser->parentWidget() != view->viewport()) {
        chooser->setParent(view->viewport());
        chooser->hide();
    }
    QPointer<TAssistColorBox> box(ABox);
    chooser->OnChanged = [box](QObject *Sender) {
        if (box)
            box->ChangeColor(static_cast<TVxComboColorBox *>(Sender)->Color());
    };
    const QRectF r = ABox->AbsoluteRect();
    const QPoint tl = view->mapFromScene(r.topLeft());
    chooser->setGeometry(QRect(tl, QSize(static_cast<int>(r.height()), static_cast<int>(r.height()))));
    chooser->SetColor(ABox->Color());
    chooser->Popup();
}

} // namespace

void TFrm_Main::WireAssistToolbar()
{
    if (!FPageWorker)
        return;
    if (!AssistColorChooser())
        SetAssistColorChooser(&ChooseAssistColor);
    FPageWorker->OnAssistActionExecute = [this](QObject *Sender, TBrimComponent *SelCom,
                                                TBrimComAssistActionKind ActionKind) {
        OnAssistActionExecute(Sender, SelCom, ActionKind);
    };
}

void TFrm_Main::OnAssistActionExecute(QObject *Sender, TBrimComponent *SelCom, TBrimComAssistActionKind ActionKind)
{
    Q_UNUSED(Sender);
    if (!SelCom)
        return;
    switch (ActionKind) {
    case asCrop:
        RunAssistTool(QStringLiteral("Act_CropImage"), [this, SelCom] { DoCropImage(SelCom); });
        break;
    case asBreak:
        RunAssistTool(QStringLiteral("Act_BreakImage"), [this, SelCom] { doBreakImage(SelCom); });
        break;
    default:
        break;
    }
}

void TFrm_Main::RunAssistTool(const QString &AActionName, const std::function<void()> &ARun)
{
    TAcrossAction *action = Action(AActionName);
    if (action && action->property("unavailable").toBool()) {
        // The button stays on the bar (the component offers it); the user
        // learns why nothing happens.
        const QString hint = !action->toolTip().isEmpty() ? action->toolTip() : MainFeatureNotAvailableHint();
        TToast::ShowToast(hint);
        return;
    }
    ARun();
}
