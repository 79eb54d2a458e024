/*
 * Lets the user pull a line from a link point to a page in the project tree or to a component on
 * the canvas or in the outline. DragStart lays a TPageLinkSniffer over the main window; it takes
 * over the mouse and reports each position to AnchorMove, which marks the item below it. On
 * release the manager's Stop reads that mark and passes the choice on through its callbacks, and
 * only then does the sniffer clear it. Apart from dragging, hovering over a link point shows
 * TBrimLinkTargetIndicator overlays with arrows to the targets it already has. Positions are
 * converted to main window coordinates throughout, since both overlays cover that window.
 */
#include "editor/tools/UBrimLinkDragManager.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComIntfStack.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/tools/UBrimLinks.h"
#include "interactions/UBrimInteractiveData.h"
#include "interactions/UInteractiveTargetComSelector.h"
#include "libs/vxcoms/VXControls.h"
#include "options/UAppRuntimeOptions.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "resources/UAppRes.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QApplication>
#include <QLineF>
#include <QUrl>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr TAlphaColor LinkAccent = 0xFFFE4066;
constexpr TAlphaColor LinkSecond = 0xFF41C7D6;
const QString LinkDragingOption = QStringLiteral("isLinkDraging");
const QString SelectedIndexParam = QStringLiteral("SelecedIndex");

// The colour with its alpha byte set from an opacity in percent.
TAlphaColor WithOpacity(TAlphaColor AColor, int APercent)
{
    // 80 percent gives 204, or 0xCC, so 0xFFFE4066 becomes 0xCCFE4066; the colour's own alpha is
    // discarded. Above 100 the value would no longer fit the alpha byte.
    const auto alpha = static_cast<quint32>(RoundHalfEven(APercent / 100.0 * 255));
    return (AColor & 0x00FFFFFF) | (alpha << 24);
}

// One handler for the whole process, shared by all managers. Being a local static, it is made on
// first use and does not depend on the order in which files are initialised.
std::function<void(const QString &, TBrimLinkDragType)> &PromptProc()
{
    static std::function<void(const QString &, TBrimLinkDragType)> proc;
    return proc;
}

// A source of either kind cannot be linked to a component; AnchorMove uses this to leave it only
// the tree as a target.
bool IsStackOrIncludePage(TBrimComponent *ACom)
{
    return dynamic_cast<IStackCom *>(ACom) || dynamic_cast<IIncludePage *>(ACom);
}

} // namespace

QString LinkPointHelpAddress()
{
    return QStringLiteral("https://brimlake.example/help/link-points");
}

bool OpenLinkPointHelp(const QString &AAddress)
{
    // The address comes from a table that may be edited: only web pages go
    // to the system's opener, never files or programs.
    const QUrl url(AAddress, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A file path or a relative address already fails for lack of a host; an address with a host
    // still needs one of the two schemes. What is opened later is the parsed address, not the raw
    // text.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        TLogger::GetInstance()->Error(QStringLiteral("TFrmSetLinkPrompt.LinkClick refused ") + AAddress);
        return false;
    }
    OpenURL(url.toString());
    return true;
}

// ---------------------------------------------------------------- follower

TPageLinkSniffer::TPageLinkSniffer(QWidget *AParent) : QWidget(AParent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void TPageLinkSniffer::SetStartPos(const QPointF &AValue)
{
    FStartPos = AValue;
    update();
}

void TPageLinkSniffer::SetAnchorPos(const QPointF &AValue)
{
    FAnchorPos = AValue;
    update();
}

TBrimComponent *TPageLinkSniffer::ActiveCom() const
{
    // Null when the marked component was deleted during the drag, so callers have to test it even
    // while the kind still says there is one.
    return FActiveCom.data();
}

// Node and component exclude each other, so marking one drops the other, and the panel areas of an
// earlier component go too. The enabled flag and the repaint are left to the caller; AnchorMove
// sees to both.
void TPageLinkSniffer::SetActiveTreeItem(TBrimAbstractNode *ANode, const QRectF &ARect)
{
    FActiveKind = akTreeItem;
    FActiveNode = ANode;
    FActiveCom = nullptr;
    FActiveRect = ARect;
    FPanelRects.clear();
}

void TPageLinkSniffer::SetActiveCom(TBrimComponent *ACom, TActiveKind AKind, const QRectF &ARect)
{
    FActiveKind = AKind;
    FActiveCom = ACom;
    FActiveNode = nullptr;
    FActiveRect = ARect;
    FPanelRects.clear();
}

void TPageLinkSniffer::ClearActiveItem()
{
    FActiveKind = akNone;
    FActiveCom = nullptr;
    FActiveNode = nullptr;
    FActiveRect = QRectF();
    FPanelRects.clear();
    FPanelTexts.clear();
}

void TPageLinkSniffer::SetPanelItems(const QList<QRectF> &ARects, const QStringList &ATexts, bool AIsContentPanel)
{
    FPanelRects = ARects;
    FPanelTexts = ATexts;
    FPanelIsContent = AIsContentPanel;
    update();
}

TAlphaColor TPageLinkSniffer::LineColor() const
{
    // The accent colour appears only over a target that would be accepted; a marked but not
    // enabled one keeps the second colour.
    return HasActiveItem() && FActiveEnabled ? WithOpacity(LinkAccent, 80) : WithOpacity(LinkSecond, 80);
}

void TPageLinkSniffer::Move(const QPointF &APoint, Qt::KeyboardModifiers AModifiers)
{
    // The end point is stored before the handler runs and even without one, because DoStop later
    // measures the distance from it to tell a click from a drag.
    SetAnchorPos(APoint);
    if (OnAnchorMove)
        OnAnchorMove(this, AModifiers, static_cast<float>(APoint.x()), static_cast<float>(APoint.y()));
}

void TPageLinkSniffer::mouseMoveEvent(QMouseEvent *AEvent)
{
    // While tracking is on, the application filter swallows mouse events before they get here, so
    // this and the release handler serve only a sniffer that is not tracking.
    Move(AEvent->position(), AEvent->modifiers());
}

void TPageLinkSniffer::mouseReleaseEvent(QMouseEvent *AEvent)
{
    Q_UNUSED(AEvent)
    Stop();
}

void TPageLinkSniffer::BeginTracking()
{
    if (FTracking)
        return;
    // The press belongs to the control it began on; an application filter
    // takes the rest of it on every platform (pointer grabs are not).
    FTracking = true;
    qApp->installEventFilter(this);
}

void TPageLinkSniffer::EndTracking()
{
    if (!FTracking)
        return;
    FTracking = false;
    qApp->removeEventFilter(this);
}

bool TPageLinkSniffer::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // A mouse event also passes through the native window object, which is not a widget. Letting
    // that one through means each move or release is handled once, at the widget.
    if (!FTracking || !AObject->isWidgetType())
        return false;
    const QEvent::Type type = AEvent->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonPress
        && type != QEvent::MouseButtonDblClick)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(AEvent);
    // The event's own position belongs to whichever widget received it, so the global one is
    // mapped to this widget, which lies at the main window's corner.
    const QPointF local = mapFromGlobal(mouse->globalPosition());
    if (type == QEvent::MouseMove)
        Move(local, mouse->modifiers());
    else if (type == QEvent::MouseButtonRelease)
        Stop();
    // Presses and double clicks are swallowed as well, though nothing is done with them, so no
    // control reacts while a link is being pulled.
    return true;
}

void TPageLinkSniffer::Stop()
{
    // The filter has to go first: OnStop may open a modal prompt, which would get no mouse clicks
    // while the filter still swallowed them.
    EndTracking();
    // Runs before the mark is cleared, as the manager reads the kind, the target and both end
    // points from here.
    if (OnStop)
        OnStop(this);
    ClearActiveItem();
    update();
    hide();
    TAppRuntimeOptions::SetProperties(LinkDragingOption, false);
}

void TPageLinkSniffer::paintEvent(QPaintEvent *AEvent)
{
    Q_UNUSED(AEvent)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    TCanvas canvas(&painter);
    const TAlphaColor color = LineColor();
    TStrokeBrush line(TBrushKind::Solid, color);
    line.Thickness = 2;

    QPainterPath path(FStartPos);
    // Both control points lie halfway across, each at the height of its own end, so the curve
    // leaves and arrives level. From (100, 100) to (300, 200) they are (200, 100) and (200, 200).
    const qreal mx = (FStartPos.x() + FAnchorPos.x()) / 2;
    path.cubicTo(QPointF(mx, FStartPos.y()), QPointF(mx, FAnchorPos.y()), FAnchorPos);
    canvas.DrawPath(path, 1, line);
    // A dot 10 wide, centred on the end point: filled over a target, only outlined elsewhere.
    const QRectF end(FAnchorPos - QPointF(5, 5), QSizeF(10, 10));
    if (HasActiveItem())
        canvas.FillEllipse(end, 1, TBrush(TBrushKind::Solid, color));
    else
        canvas.DrawEllipse(end, 1, line);
    if (!HasActiveItem())
        return;

    if (!FPanelRects.isEmpty()) {
        TStrokeBrush border(TBrushKind::Solid, WithOpacity(LinkAccent, 80));
        border.Thickness = 2;
        for (int i = 0; i < FPanelRects.size(); ++i) {
            QRectF r = FPanelRects[i];
            // An index of -1 matches no row, so nothing is emphasised until the pointer is over
            // one. The matching row is drawn 2 pixels larger on each side and less transparent.
            const bool hot = i == FStackPanelSniffIndex;
            if (hot)
                r.adjust(-2, -2, 2, 2);
            canvas.FillRect(r, 0, 0, AllCorners, 1,
                            TBrush(TBrushKind::Solid, WithOpacity(LinkAccent, hot ? (FPanelIsContent ? 50 : 40) : 20)));
            canvas.DrawRect(r.adjusted(1, 1, -1, -1), 0, 0, AllCorners, 1, border);
            TTextLayoutParams text;
            text.Color = 0xFF000000;
            text.WordWrap = false;
            // A content panel lists its items by name, aligned to the left; a stack panel numbers
            // its areas from 1, although the index behind them starts at 0.
            if (FPanelIsContent) {
                // There may be fewer names than areas; an area without a name is drawn empty.
                text.Text = i < FPanelTexts.size() ? FPanelTexts[i] : QString();
                text.Font.setPointSizeF(12);
                canvas.FillText(r.adjusted(5, 0, -5, 0), text, 1);
            } else {
                text.Text = QString::number(i + 1);
                text.HorzAlign = TTextAlign::Center;
                canvas.FillText(r, text, 1);
            }
        }
        // The rows take the place of the frame below, so a component with panel areas is not also
        // marked as a whole.
        return;
    }
    // Drawn in by 1, half the line's thickness, to keep the frame within the target's bounds.
    const QRectF r = FActiveRect.adjusted(1, 1, -1, -1);
    canvas.FillRect(r, 0, 0, AllCorners, 1, TBrush(TBrushKind::Solid, WithOpacity(LinkAccent, 20)));
    canvas.DrawRect(r, 0, 0, AllCorners, 1, line);
}

// ---------------------------------------------------------------- prompt

TFrmSetLinkPrompt::TFrmSetLinkPrompt(const QString &AInfoText, QWidget *AParent)
    : TFrm_Dialog(AParent), FIntoText(AInfoText)
{
    DoCreateInitia({}, {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    setWindowTitle(MessageStrs[msgPrompt]);
    SetTitle(MessageStrs[msgPrompt]);
    auto *layout1 = new QVBoxLayout(ClientArea());
    layout1->setContentsMargins(30, 22, 20, 0);
    Lbl_Info = new QLabel(AInfoText, ClientArea());
    Lbl_Info->setWordWrap(false);
    layout1->addWidget(Lbl_Info);
    auto *layout3 = new QWidget(ClientArea());
    layout3->setFixedHeight(50);
    auto *h3 = new QHBoxLayout(layout3);
    h3->setContentsMargins(0, 0, 0, 0);
    Lbl_LinkClick = new QLabel(layout3);
    Lbl_LinkClick->setCursor(Qt::PointingHandCursor);
    Lbl_LinkClick->setStyleSheet(QStringLiteral("color:#FE4066;"));
    // A QLabel has no clicked signal, so the release is caught in eventFilter.
    Lbl_LinkClick->installEventFilter(this);
    h3->addWidget(Lbl_LinkClick);
    Image1 = new QLabel(layout3);
    Image1->setFixedSize(16, 16);
    // Without the picture the label stays empty but keeps its fixed 16 by 16, so the row looks the
    // same.
    if (const QImage *help = GetResourceManager().GetPicRes(QStringLiteral("help")))
        Image1->setPixmap(QPixmap::fromImage(help->scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    h3->addWidget(Image1);
    h3->addStretch(1);
    layout1->addWidget(layout3);
    auto *layout2 = new QWidget(ClientArea());
    layout2->setFixedHeight(66);
    auto *h2 = new QHBoxLayout(layout2);
    h2->setContentsMargins(0, 18, 0, 18);
    Chk_DonotShowAgain = new TVxCheckBox(layout2);
    Chk_DonotShowAgain->SetText(MessageStrs[msgDontPromptAgain]);
    h2->addWidget(Chk_DonotShowAgain);
    h2->addStretch(1);
    Btn_Ok = new QPushButton(MessageStrs[msgOK], layout2);
    Btn_Ok->setObjectName(QStringLiteral("ButtonRedstyle"));
    Btn_Ok->setFixedSize(86, 30);
    h2->addWidget(Btn_Ok);
    layout1->addStretch(1);
    layout1->addWidget(layout2);
    connect(Btn_Ok, &QPushButton::clicked, this, &QDialog::accept);
    // Saved the moment the box is toggled, so it holds however the dialog is closed. Ticking it
    // sets the option to false, which DoStop checks before it prompts again.
    connect(Chk_DonotShowAgain, &QCheckBox::toggled, this,
            [](bool AOn) { GetAppOption()->Worker.IsDisplayBadLinkFrm = !AOn; });
    SetFormSize(432, 209);
    SetLinkDragType(soInteraction);
}

void TFrmSetLinkPrompt::SetLinkDragType(TBrimLinkDragType AValue)
{
    // The type is only kept; the link text below is the same for every type.
    FLinkDragType = AValue;
    Lbl_LinkClick->setText(MessageStrs[msgSetInteractionLinkHelper]);
}

bool TFrmSetLinkPrompt::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == Lbl_LinkClick && AEvent->type() == QEvent::MouseButtonRelease)
        OpenLinkPointHelp(LinkPointHelpAddress());
    // The release is still passed on to the base, so opening the help does not take the event from
    // the label.
    return TFrm_Dialog::eventFilter(AObject, AEvent);
}

// ---------------------------------------------------------------- manager

TBrimLinkDragManager::TBrimLinkDragManager() = default;

TBrimLinkDragManager::~TBrimLinkDragManager()
{
    // Sniffer and indicators are children of the main window and could outlive the manager, so
    // they are deleted here. If the window went first, the guarded pointers are null and the
    // deletes do nothing.
    FreeIndicators();
    delete FLinkSniffer.data();
}

void TBrimLinkDragManager::SetPromptProc(std::function<void(const QString &, TBrimLinkDragType)> AProc)
{
    PromptProc() = std::move(AProc);
}

TBrimPageWorker *TBrimLinkDragManager::PageWorker() const
{
    return FPageWorker.data();
}

TBrimLinkDragButton *TBrimLinkDragManager::CurrentLnkDragBtn() const
{
    return FCurrentLnkDragBtn.data();
}

TBrimComponent *TBrimLinkDragManager::SelCom() const
{
    return FSelCom.data();
}

void TBrimLinkDragManager::SetPageWorker(TBrimPageWorker *AValue)
{
    FPageWorker = AValue;
}

IProjectDisplay *TBrimLinkDragManager::Display() const
{
    // Null without a project manager or display; callers treat that as nothing to show rather than
    // as an error.
    return FProjectManager ? FProjectManager->Display() : nullptr;
}

void TBrimLinkDragManager::InstallHandlers(TBrimLinkDragButton *ABtn)
{
    if (!ABtn)
        return;
    // A button can outlive the manager, so its handlers hold a guarded pointer and do nothing once
    // the manager is gone. Assigning them replaces earlier ones, so a button hooked twice still
    // reacts once.
    QPointer<TBrimLinkDragManager> self(this);
    ABtn->OnDragMouseDown = [self](QObject *Sender, TMouseButton Button, TShiftState, float, float) {
        if (self)
            self->DragStart(Sender, Button);
    };
    ABtn->OnDragMouseEnter = [self](QObject *Sender) {
        if (!self)
            return;
        self->ShowTargetsOfButton(Sender);
        auto *btn = qobject_cast<TBrimLinkDragButton *>(Sender);
        // Hover is reported only for a button that sits in a button bar; other hooked buttons just
        // show and hide their targets.
        if (btn && qobject_cast<TBrimLinkDragButtonBar *>(btn->ParentControl()) && self->OnLinkPointHover)
            self->OnLinkPointHover(btn, true);
    };
    ABtn->OnDragMouseLeave = [self](QObject *Sender) {
        if (!self)
            return;
        self->HideLinkTargetIndicator();
        auto *btn = qobject_cast<TBrimLinkDragButton *>(Sender);
        if (btn && qobject_cast<TBrimLinkDragButtonBar *>(btn->ParentControl()) && self->OnLinkPointHover)
            self->OnLinkPointHover(btn, false);
    };
}

void TBrimLinkDragManager::HookButtonBar(TBrimComponent *ASelCom,
                                         const QList<TBrimLinkDragButtonBar *> *ALinkDragButtonList)
{
    // Set even when no list comes with it, so the selected component can change while the bars
    // hooked before stay.
    FSelCom = ASelCom;
    if (!ALinkDragButtonList)
        return;
    // The bars are replaced as a whole, while HookButton adds single buttons to a list that keeps
    // growing.
    FLinkDragButtonbarList.clear();
    for (TBrimLinkDragButtonBar *bar : *ALinkDragButtonList) {
        FLinkDragButtonbarList << bar;
        InstallHandlers(bar->DragBtn());
    }
}

void TBrimLinkDragManager::HookButtons(TBrimComponent *ASelCom, const QList<TBrimLinkDragButton *> &ALinkDragBtnItems)
{
    FSelCom = ASelCom;
    for (TBrimLinkDragButton *btn : ALinkDragBtnItems)
        HookButton(ASelCom, btn);
}

void TBrimLinkDragManager::HookButton(TBrimComponent *ASelCom, TBrimLinkDragButton *ALinkDragBtn)
{
    FSelCom = ASelCom;
    if (!ALinkDragBtn)
        return;
    // Buttons deleted since leave null entries behind; they are cleared out before the new one is
    // added, and a button already listed is not added twice.
    FLinkDragButtonItems.removeAll(QPointer<TBrimLinkDragButton>());
    if (!FLinkDragButtonItems.contains(ALinkDragBtn))
        FLinkDragButtonItems << ALinkDragBtn;
    InstallHandlers(ALinkDragBtn);
}

QPointF TBrimLinkDragManager::FormToScene(const QPointF &AFormPoint) const
{
    QWidget *form = FHost ? FHost->MainForm() : nullptr;
    QGraphicsScene *scene = FPageWorker ? FPageWorker->scene() : nullptr;
    // Without a window, a scene or a view the point comes back unchanged, so a caller cannot tell
    // a failed conversion from a real one.
    if (!form || !scene || scene->views().isEmpty())
        return AFormPoint;
    QGraphicsView *view = scene->views().first();
    // Goes from the window to the viewport and from there to the scene, by way of the scene's
    // first view. The point is rounded to whole pixels on the way, so a trip back through
    // SceneToForm may differ slightly.
    return view->mapToScene(view->viewport()->mapFrom(form, AFormPoint.toPoint()));
}

QPointF TBrimLinkDragManager::SceneToForm(const QPointF &AScenePoint) const
{
    QWidget *form = FHost ? FHost->MainForm() : nullptr;
    QGraphicsScene *scene = FPageWorker ? FPageWorker->scene() : nullptr;
    if (!form || !scene || scene->views().isEmpty())
        return AScenePoint;
    QGraphicsView *view = scene->views().first();
    return QPointF(view->viewport()->mapTo(form, view->mapFromScene(AScenePoint)));
}

QRectF TBrimLinkDragManager::SceneRectToForm(const QRectF &ASceneRect) const
{
    // Only two corners are mapped, which is enough while the view scrolls and zooms but does not
    // rotate.
    return QRectF(SceneToForm(ASceneRect.topLeft()), SceneToForm(ASceneRect.bottomRight()));
}

QRectF TBrimLinkDragManager::WidgetRectInForm(QWidget *AWidget) const
{
    QWidget *form = FHost ? FHost->MainForm() : nullptr;
    // A hidden widget gives an empty rectangle, which contains no point, so a closed tree or
    // outline can never catch the pointer.
    if (!AWidget || !form || !AWidget->isVisible())
        return QRectF();
    return QRectF(QPointF(AWidget->mapTo(form, QPoint(0, 0))), QSizeF(AWidget->size()));
}

void TBrimLinkDragManager::DragStart(QObject *Sender, TMouseButton Button)
{
    FBeforActiveItem = nullptr;
    TBrimLinkDragButton *btn = nullptr;
    // The sender may be a whole bar or a single button; for a bar its own drag button stands in.
    if (auto *bar = qobject_cast<TBrimLinkDragButtonBar *>(Sender))
        btn = bar->DragBtn();
    else
        btn = qobject_cast<TBrimLinkDragButton *>(Sender);
    FCurrentLnkDragBtn = btn;
    if (!btn || !btn->Link())
        return;
    HideLinkTargetIndicator();
    // Other mouse buttons only hide the indicators. The current button is already set at this
    // point, even though no drag begins.
    if (Button != TMouseButton::mbLeft)
        return;
    QWidget *form = FHost ? FHost->MainForm() : nullptr;
    if (!form)
        return;

    // The sniffer of the last drag is freed only now. Stop runs inside the sniffer's own event
    // handling, where deleting it would pull the object away from under the running call, so there
    // it is merely hidden.
    delete FLinkSniffer.data();
    FLinkSniffer = new TPageLinkSniffer(form);
    FLinkSniffer->setGeometry(0, 0, form->width(), form->height());
    QPointer<TBrimLinkDragManager> self(this);
    FLinkSniffer->OnAnchorMove = [self](QObject *, Qt::KeyboardModifiers, float X, float Y) {
        if (self)
            self->AnchorMove(QPointF(X, Y));
    };
    FLinkSniffer->OnStop = [self](QObject *) {
        if (self)
            self->Stop();
    };
    if (Display())
        FHost->SetProjectTreeDragMode(true);

    // The press started on the canvas: the follower takes the rest of it.
    if (auto *scene = qobject_cast<TControlScene *>(btn->scene()))
        scene->SetCaptured(nullptr);
    UpdateStartPos();
    // Both ends start at the same place, so a release without any move has length 0 and DoStop
    // takes it for a click.
    FLinkSniffer->SetAnchorPos(FLinkSniffer->StartPos());
    FLinkSniffer->show();
    FLinkSniffer->raise();
    FLinkSniffer->BeginTracking();
    // Stays true for the whole drag; the sniffer's Stop sets it back to false.
    TAppRuntimeOptions::SetProperties(LinkDragingOption, true);
    if (OnLinkDragManagerStart)
        OnLinkDragManagerStart(this);
}

void TBrimLinkDragManager::UpdateStartPos()
{
    if (!FLinkSniffer || !FCurrentLnkDragBtn)
        return;
    TBrimLinkDragButton *btn = FCurrentLnkDragBtn;
    const QPointF centre = btn->LocalToAbsolute(QPointF(btn->Width() / 2, btn->Height() / 2));
    // A point of the property panel's link rows lives in a view of its own.
    QWidget *form = FHost ? FHost->MainForm() : nullptr;
    QGraphicsScene *scene = btn->scene();
    // A button in another scene has to be mapped through that scene's view; SceneToForm knows only
    // the page's scene and would give a wrong place.
    if (form && scene && !scene->views().isEmpty() && (!FPageWorker || scene != FPageWorker->scene())) {
        QGraphicsView *view = scene->views().first();
        FLinkSniffer->SetStartPos(QPointF(view->viewport()->mapTo(form, view->mapFromScene(centre))));
        return;
    }
    FLinkSniffer->SetStartPos(SceneToForm(centre));
}

void TBrimLinkDragManager::AnchorMove(const QPointF &AFormPoint)
{
    TPageLinkSniffer *sniffer = FLinkSniffer;
    IProjectDisplay *display = Display();
    if (!sniffer || !display || !FHost)
        return;
    // Every move starts from no target, so each early return below leaves the drag with nothing to
    // drop on.
    sniffer->ClearActiveItem();
    sniffer->SetActiveEnabled(false);
    TBrimLinkDragButton *btn = FCurrentLnkDragBtn;

    const QRectF treeRect = WidgetRectInForm(FHost->ProjectTreeControl());
    const bool overTree = FProjectPanelVisible && treeRect.contains(AFormPoint);
    if (!overTree) {
        // Away from the tree only components can be targets, and neither the button nor the kind
        // of source may rule them out.
        if (!btn || !btn->IsDragToComAllowed() || IsStackOrIncludePage(FSelCom))
            return;
        display->CloseZoomer();
        TBrimComponent *candidate = nullptr;
        bool onCanvas = false;
        QRectF highlight;
        TPageLinkSniffer::TActiveKind kind = TPageLinkSniffer::akComponent;
        const QPointF scenePoint = FormToScene(AFormPoint);
        const QRectF visible = FPageWorker ? FPageWorker->ScrollAreaAbsoluteClientRect() : QRectF();
        // Tested in scene coordinates against the visible part of the page, so a component
        // scrolled out of sight is not picked through the panels around the canvas.
        if (FPageWorker && FPageWorker->RootGroup() && visible.contains(scenePoint)) {
            FPageWorker->RootGroup()->FindTopInteractiveTargetCom(scenePoint, candidate);
            onCanvas = true;
            // Cut to the visible part, so the mark does not spill over the panels beside the
            // canvas.
            if (candidate)
                highlight = SceneRectToForm(candidate->AbsoluteRect().intersected(visible));
        } else if (QWidget *outline = FHost->OutlineControl(); outline && WidgetRectInForm(outline).contains(AFormPoint)) {
            QRect title;
            candidate = FHost->OutlineTargetAt(AFormPoint.toPoint(), title);
            highlight = QRectF(title);
            // Recorded as its own kind because a row in the outline offers no panel areas to
            // choose from, and DoStop has to pick one itself.
            kind = TPageLinkSniffer::akOutlineItem;
        }
        if (candidate) {
            sniffer->SetActiveCom(candidate, kind, highlight);
            sniffer->SetActiveEnabled(true);
        }
        // Runs only when the candidate changes. Over an empty part of the canvas the last one is
        // kept, so a stack panel left that way gets its end call from a later candidate or from
        // DoStop.
        if (onCanvas && candidate && candidate != FBeforActiveItem) {
            if (auto *before = dynamic_cast<ILinkDragStackPanel *>(FBeforActiveItem.data())) {
                bool contains = false;
                // Moving on to something inside the stack panel does not count as leaving it, so
                // the new candidate's parents are searched for it. Going from panel S to a child C
                // of S sends S no end call.
                for (TBrimComponent *p = candidate; p; p = p->ParentGroup())
                    if (p == FBeforActiveItem)
                        contains = true;
                if (!contains)
                    before->EndWhenSnifferLinkTarget();
            }
            FBeforActiveItem = candidate;
            if (auto *stack = dynamic_cast<ILinkDragStackPanel *>(candidate))
                stack->BeginWhenSnifferLinkTarget();
        }
        // Panel areas exist only on the canvas; a target found in the outline has none to test.
        if (onCanvas)
            UpdateItemIndex(AFormPoint);
        sniffer->update();
        return;
    }
    if (!btn || !btn->IsDragToPageAllowed())
        return;
    QRect row;
    TBrimAbstractNode *node = FHost->ProjectTreeNodeAt(AFormPoint.toPoint(), row);
    if (!node) {
        display->CloseZoomer();
        return;
    }
    // Only pages can be dropped on; any other node in the tree leaves no mark. The cast to a page
    // rests on this check.
    if (node->NodeDataType() == ndtPageData) {
        sniffer->SetActiveTreeItem(node, QRectF(row));
        sniffer->SetActiveEnabled(true);
        display->DisplayThumbInZoomer(static_cast<TBrimAbstractPage *>(node), QRectF());
    }
    sniffer->update();
}

void TBrimLinkDragManager::UpdateItemIndex(const QPointF &AFormPoint)
{
    TPageLinkSniffer *sniffer = FLinkSniffer;
    // -1 means no area is under the pointer. It must be reset on each move, as DoStop refuses a
    // drop on a panel while it is -1, and an old index would let the drop through.
    sniffer->SetStackPanelSniffIndex(-1);
    TBrimComponent *active = sniffer->ActiveCom();
    if (!active)
        return;
    const QPointF origin = SceneToForm(active->LocalToAbsolute(QPointF(0, 0)));
    QList<QRectF> rects;
    if (auto *stack = dynamic_cast<ILinkDragStackPanel *>(active)) {
        // The areas come in the component's own coordinates and go through the scene to the
        // window, where they are both drawn and compared with the pointer.
        for (const QRectF &r : stack->ChildLaySniffRects())
            rects << SceneRectToForm(QRectF(active->LocalToAbsolute(r.topLeft()), active->LocalToAbsolute(r.bottomRight())));
        for (int i = 0; i < rects.size(); ++i)
            if (rects[i].contains(AFormPoint)) {
                // The first area that contains the point wins where areas overlap, and the panel
                // previews it at once.
                sniffer->SetStackPanelSniffIndex(i);
                stack->PreviewWithLinkDrag(i);
                break;
            }
        sniffer->SetPanelItems(rects, {}, false);
    } else if (auto *content = dynamic_cast<ILinkDragContentPanel *>(active)) {
        const QStringList aliases = content->LinkDragItemAliases();
        const qreal zoom = FPageWorker ? FPageWorker->ScaleValue() : 1;
        // The drawn width follows the component but stops at 200: 150 wide at zoom 1 gives 140,
        // and 400 wide gives 200.
        const qreal width = std::min(active->Width() * zoom - 10, 200.0);
        for (int i = 0; i < aliases.size(); ++i) {
            // Rows are 20 high and start every 30 pixels, whatever the zoom: from the component's
            // top, row 0 covers 10 to 30 and row 1 covers 40 to 60. A point at 35 lies between
            // them and picks none.
            const QRectF hit(origin.x() + 10, origin.y() + 10 + 30 * i, 200, 20);
            if (sniffer->StackPanelSniffIndex() < 0 && hit.contains(AFormPoint))
                sniffer->SetStackPanelSniffIndex(i);
            rects << QRectF(hit.left(), hit.top(), width, 20);
        }
        sniffer->SetPanelItems(rects, aliases, true);
    }
}

void TBrimLinkDragManager::Stop()
{
    // Nothing may escape from here, as this runs inside Qt's event delivery, which exceptions must
    // not cross. After a failure the end callback below still runs, and the sniffer can finish its
    // own cleanup.
    try {
        DoStop();
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TBrimLinkDragManager.Stop ") + QString::fromUtf8(e.what()));
    } catch (...) {
        TLogger::GetInstance()->Error(QStringLiteral("TBrimLinkDragManager.Stop unknown error"));
    }
    if (OnLinkDragManagerEnd)
        OnLinkDragManagerEnd(this);
}

void TBrimLinkDragManager::DoStop()
{
    TPageLinkSniffer *sniffer = FLinkSniffer;
    // The page popup shown while the link passed over the tree goes with the drag.
    if (IProjectDisplay *display = Display())
        display->CloseZoomer();
    // A stack panel may still be waiting for its end call, because AnchorMove sends it only when
    // another component takes over.
    if (auto *before = dynamic_cast<ILinkDragStackPanel *>(FBeforActiveItem.data()))
        before->EndWhenSnifferLinkTarget();
    FBeforActiveItem = nullptr;
    if (FHost && Display())
        FHost->SetProjectTreeDragMode(false);
    // The popup, the stack panel and the tree have been put back by now, so this return skips only
    // the choice of a target.
    if (!sniffer)
        return;
    TBrimComponent *active = sniffer->ActiveCom();
    switch (sniffer->ActiveKind()) {
    case TPageLinkSniffer::akComponent:
        // A panel needs one of its areas as the target; a release between them changes nothing and
        // shows no prompt.
        if ((dynamic_cast<ILinkDragStackPanel *>(active) || dynamic_cast<ILinkDragContentPanel *>(active))
            && sniffer->StackPanelSniffIndex() == -1)
            break;
        if (active)
            SelectComAsInteractiveTarget(active->ID());
        break;
    case TPageLinkSniffer::akTreeItem:
        if (TBrimAbstractNode *node = sniffer->ActiveNode(); node && FCurrentLnkDragBtn)
            UpdateComLink(node->ID(), node->Title());
        break;
    case TPageLinkSniffer::akOutlineItem:
        if (active) {
            // The outline cannot say which area is meant, so the first is taken. It has to be set
            // before the call below, which reads the index from the sniffer.
            if (dynamic_cast<ILinkDragStackPanel *>(active) || dynamic_cast<ILinkDragContentPanel *>(active))
                sniffer->SetStackPanelSniffIndex(0);
            SelectComAsInteractiveTarget(active->ID());
        }
        break;
    case TPageLinkSniffer::akNone: {
        // A click on a point that already leads somewhere is no drop: the
        // link stays and nothing is to be said.
        const bool click = QLineF(sniffer->StartPos(), sniffer->AnchorPos()).length() < QApplication::startDragDistance();
        TBrimLinkDragButton *btn = FCurrentLnkDragBtn;
        // Either a valid link to a page or a valid interaction entry is enough to count as leading
        // somewhere.
        const bool linked = btn && ((btn->Link() && btn->Link()->IsValidLink()) ||
                                    (btn->Entry() && btn->Entry()->IsValidEntry()));
        if (click && linked)
            break;
        if (GetAppOption()->Worker.IsDisplayBadLinkFrm) {
            const TBrimLinkDragType type = dynamic_cast<IIncludePage *>(FSelCom.data()) ? soIncludePage : soInteraction;
            // An installed handler takes the place of the modal dialog and gets the same message
            // and type.
            if (PromptProc()) {
                PromptProc()(MessageStrs[msgLinkNoTargetPage], type);
            } else {
                TFrmSetLinkPrompt prompt(MessageStrs[msgLinkNoTargetPage], FHost ? FHost->MainForm() : nullptr);
                prompt.SetLinkDragType(type);
                prompt.exec();
            }
        }
        break;
    }
    }
    // Comes after the target was passed on and applies to every kind of drop; when no component
    // was marked the cast gives null and nothing happens.
    if (auto *stack = dynamic_cast<ILinkDragStackPanel *>(active))
        stack->StopPreviewWithLinkDrag();
}

void TBrimLinkDragManager::SelectComAsInteractiveTarget(const QString &AComID)
{
    TBrimLinkDragButton *btn = FCurrentLnkDragBtn;
    if (!btn || !btn->Entry() || !OnInteractiveTargetSelect || !FPageWorker || !FPageWorker->RootGroup())
        return;
    // The target is looked up again by its ID; if the page has no such component, nothing is
    // selected.
    TBrimComponent *target = FPageWorker->RootGroup()->GetComByID(AComID, true);
    if (!target)
        return;
    // The selected component counts as the source; the button's own one is used only when the
    // selection is gone.
    TBrimComponent *source = FSelCom ? FSelCom.data() : btn->SourceCom();
    // A panel target also needs the number of the chosen area, sent under the index parameter; any
    // other target gets an empty name and value.
    if (dynamic_cast<ILinkDragStackPanel *>(target) || dynamic_cast<ILinkDragContentPanel *>(target))
        OnInteractiveTargetSelect(this, source, btn->Entry(), AComID, SelectedIndexParam,
                                  QVariant(FLinkSniffer ? FLinkSniffer->StackPanelSniffIndex() : 0));
    else
        OnInteractiveTargetSelect(this, source, btn->Entry(), AComID, QString(), QVariant(QString()));
}

void TBrimLinkDragManager::UpdateComLink(const QString &ANewTargetID, const QString &ANewTargetTitle)
{
    TBrimComponent *com = FSelCom;
    TBrimLinkDragButton *btn = FCurrentLnkDragBtn;
    // Without the handler the change would have no undo step and leave the
    // page unmarked: then the link stays as it is.
    if (!com || !btn || !btn->Link() || !OnLinkPropertyChange)
        return;
    FCurrentComList = {com};
    auto undo = std::make_shared<TUndoValueImpl>();
    undo->SetPropName(QStringLiteral("LinkContent"));
    // The old XML must be read before the link is touched below, otherwise undo would hold the new
    // state.
    undo->AddValue(com->GetLinkListXMLStr());
    TBrimLink *link = btn->Link();
    link->SetTargetPageID(ANewTargetID);
    link->Title = ANewTargetTitle;
    // A stack passes the changed link on to its children, and does so before the new XML is read
    // for the change report.
    if (auto *stack = dynamic_cast<IStackCom *>(com))
        stack->SetLinktoChildren(link);
    TBrimLinks *links = com->LinkList();
    // -1 when the component has no link list or the link is not in it; the handler receives it as
    // it is.
    const int index = links ? links->Items.IndexOf(link) : -1;
    OnLinkPropertyChange(FCurrentComList, QStringLiteral("LinkContent"), com->GetLinkListXMLStr(), index,
                         ANewTargetID.isEmpty(), nullptr, undo, true);
}

// ---------------------------------------------------------------- target indicators

TBrimLinkTargetIndicator::TBrimLinkTargetIndicator(QWidget *AMainForm) : QWidget(AMainForm)
{
    // The overlay covers the whole window while the pointer rests on a link point. If it took the
    // mouse, the button below would get a leave at once and hide it again.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void TBrimLinkTargetIndicator::SetLineStartPos(const QPointF &AValue)
{
    FLineStartPos = AValue;
    update();
}

void TBrimLinkTargetIndicator::SetLineEndPos(const QPointF &AValue)
{
    FLineEndPos = AValue;
    update();
}

void TBrimLinkTargetIndicator::ShowSelf()
{
    QWidget *form = parentWidget();
    // The overlay is sized from its parent, so only a top level window will do; in any other
    // parent it stays hidden. The size is taken anew at each call because the window may have been
    // resized.
    if (!form || !form->isWindow())
        return;
    setGeometry(0, 0, form->width(), form->height());
    raise();
    show();
    update();
}

void TBrimLinkTargetIndicator::paintEvent(QPaintEvent *AEvent)
{
    Q_UNUSED(AEvent)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    TCanvas canvas(&painter);
    TStrokeBrush line(TBrushKind::Solid, LineColor);
    line.Thickness = 2;
    if (FTargetIsPage)
        PaintPageTarget(canvas, line);
    else
        PaintComTarget(canvas, line);
}

namespace {
constexpr float ArrowHeadLength = 8;
constexpr float ArrowHalfAngle = 0.5f;
} // namespace

void TBrimLinkTargetIndicator::PaintPageTarget(TCanvas &ACanvas, const TStrokeBrush &ALine)
{
    // The indicator covers the window from its corner: its coordinates are the window's.
    const QPointF e = FLineEndPos + QPointF(0, ALine.Thickness / 2);
    // The line starts somewhat to the left of the given point, which for a page is the tree's left
    // edge, so the arrow comes in from outside the tree.
    const QPointF s = FLineStartPos - QPointF(4 * FInflate, 0);
    switch (FTargetInTreeViewMode) {
    case amDownOver: {
        // The page lies below the visible rows: bend down at the tree's bottom edge.
        const qreal y = e.y() - 5 * FInflate;
        ACanvas.DrawLine(QPointF(s.x(), y), QPointF(e.x() + 16, y), 1, ALine);
        DrawArrowLine(ACanvas, QPointF(e.x() + 16, y), QPointF(e.x() + 16, y + 16), ArrowHalfAngle, ArrowHeadLength,
                      &ALine);
        break;
    }
    case amUpOver: {
        // The counterpart for a page above the visible rows: a level line to 16 right of the end
        // point, then an arrow 16 long pointing up instead of down.
        const qreal y = e.y() + 3 * FInflate;
        ACanvas.DrawLine(QPointF(s.x(), y), QPointF(e.x() + 16, y), 1, ALine);
        DrawArrowLine(ACanvas, QPointF(e.x() + 16, y), QPointF(e.x() + 16, y - 16), ArrowHalfAngle, ArrowHeadLength,
                      &ALine);
        break;
    }
    case amContain:
        // The page's row is in view: the start takes the end's height, so the arrow runs level to
        // the row, which also gets a frame.
        DrawArrowLine(ACanvas, QPointF(s.x(), e.y()), e, ArrowHalfAngle, ArrowHeadLength, &ALine);
        ACanvas.DrawRect(FTargetBound, 0, 0, AllCorners, 1, ALine);
        break;
    }
}

void TBrimLinkTargetIndicator::PaintComTarget(TCanvas &ACanvas, const TStrokeBrush &ALine)
{
    const QPointF s = FLineStartPos;
    const QPointF e = FLineEndPos;
    TTextLayoutParams text;
    text.Text = FInteractiveCmdText;
    text.Color = ALine.Color;
    text.Font.setPointSizeF(11);
    text.WordWrap = false;
    text.HorzAlign = TTextAlign::Leading;
    text.VertAlign = TTextAlign::Center;
    // The names stand beside the start of the arrow: for a start at (100, 50) the box begins at
    // (130, 38) and is 200 by 20.
    ACanvas.FillText(QRectF(s.x() + 30, s.y() - 12, 200, 20), text, 1);
    DrawArrowLine(ACanvas, QPointF(s.x() + 3 * FInflate, s.y()), e, ArrowHalfAngle, ArrowHeadLength, &ALine);
    ACanvas.DrawRect(FTargetBound, 0, 0, AllCorners, 1, ALine);
}

QList<TBrimLinkTargetIndicator *> TBrimLinkDragManager::IndicatorList() const
{
    QList<TBrimLinkTargetIndicator *> list;
    // An indicator deleted along with the main window leaves a null entry, which is left out here.
    for (const QPointer<TBrimLinkTargetIndicator> &p : FIndicatorList)
        if (p)
            list << p.data();
    return list;
}

bool TBrimLinkDragManager::IsLinkTargetIndicatorShown() const
{
    for (TBrimLinkTargetIndicator *ind : IndicatorList())
        if (ind->isVisible())
            return true;
    return false;
}

void TBrimLinkDragManager::FreeIndicators()
{
    for (const QPointer<TBrimLinkTargetIndicator> &p : FIndicatorList)
        delete p.data();
    FIndicatorList.clear();
}

void TBrimLinkDragManager::HideLinkTargetIndicator()
{
    if (IProjectDisplay *display = Display())
        display->CloseZoomer();
    // They are only hidden and stay in the list; ShowLinkTargetIndicator frees them when it builds
    // new ones.
    for (TBrimLinkTargetIndicator *ind : IndicatorList())
        ind->HideSelf();
}

void TBrimLinkDragManager::ShowTargetsOfButton(QObject *Sender)
{
    auto *btn = qobject_cast<TBrimLinkDragButton *>(Sender);
    if (!FPageWorker || !btn || !btn->Link() || !btn->Entry())
        return;
    TBrimGroup *group = FPageWorker->ActiveGroup();
    // The source is the single selected component. With none or several selected it is null, and
    // the call below then clears the old indicators but draws none.
    TBrimComponent *source = group && group->SelItems().size() == 1 ? group->SelItems().first() : nullptr;
    TTriggerRecord trigger;
    trigger.Link = btn->Link();
    trigger.Entry = btn->Entry();
    // This runs while the mouse enters a button, so a failure is only logged and the button stays
    // usable without its arrows.
    try {
        ShowLinkTargetIndicator(source, trigger, btn->IsDragToPageAllowed(), btn->IsDragToComAllowed());
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Info(QStringLiteral("TBrimLinkDragManager.ShowTargets ") + QString::fromUtf8(e.what()));
    }
}

QString TBrimLinkDragManager::InteractiveCmdTextFor(TBrimComponent *ASourceCom, const QString &ATargetID)
{
    QString text;
    const TInteractiveEntries *entries = ASourceCom ? ASourceCom->EntryList() : nullptr;
    if (!entries)
        return text;
    // Searches all entries of the source, not just the one behind the hovered point, so the text
    // names everything the source does to this target.
    for (int ei = 0; ei < entries->Count(); ++ei) {
        const TInteractiveEventList &events = entries->Items[ei]->Data.EventItems;
        for (int vi = 0; vi < events.Count(); ++vi) {
            const TInteractiveBehaviourList &behaviours = events[vi]->BehaviourItems;
            for (int bi = 0; bi < behaviours.Count(); ++bi) {
                const TInteractiveTargetList &targets = behaviours[bi]->TargetItems;
                for (int ti = 0; ti < targets.Count(); ++ti) {
                    const TInteractiveTarget *target = targets[ti];
                    if (target->TargetID != ATargetID)
                        continue;
                    const TInteractiveCommandList &cmds = target->CommandItems;
                    // At most three names per target: commands A to D give "A , B , C...". If
                    // another behaviour adds E for the same target, the text grows to "A , B ,
                    // C... , E".
                    for (int ci = 0; ci < std::min(3, cmds.Count()); ++ci) {
                        if (!text.isEmpty())
                            text += QStringLiteral(" , ");
                        // A name the command table does not know shows as it is.
                        const QString title = cmds[ci]->GetTitle();
                        text += title.isEmpty() ? cmds[ci]->CmdName : title;
                    }
                    if (cmds.Count() > 3)
                        text += QStringLiteral("...");
                    // One target per behaviour names the component.
                    break;
                }
            }
        }
    }
    return text;
}

void TBrimLinkDragManager::ShowLinkTargetIndicator(TBrimComponent *ASourceCom, const TTriggerRecord &ATrigger,
                                                   bool IsShowPageTarget, bool IsShowComTarget)
{
    IProjectDisplay *display = Display();
    QWidget *form = FHost ? FHost->MainForm() : nullptr;
    if (!FPageWorker || !display || !form)
        return;
    if (!GetAppOption()->Worker.IsShowComInteractiveTargetFlag) {
        HideLinkTargetIndicator();
        return;
    }
    // While the source group is being edited, indicators already on screen are left as they are,
    // unlike the case above, which hides them.
    if (auto *group = dynamic_cast<TBrimGroup *>(ASourceCom); group && group->IsEditing())
        return;
    // Old indicators are thrown away rather than reused, since the number needed depends on the
    // link and the entry.
    FreeIndicators();
    FLinkTargetIndicatorLineMode = imShowNear;
    auto newIndicator = [&] {
        // Owned by the main window as its child; the list holds only a guarded pointer. Each new
        // one starts out hidden.
        auto *indicator = new TBrimLinkTargetIndicator(form);
        indicator->SetLineMode(FLinkTargetIndicatorLineMode);
        FIndicatorList << indicator;
        return indicator;
    };

    const QRectF tree = WidgetRectInForm(FHost->ProjectTreeControl());
    if (ATrigger.Link && IsShowPageTarget && GetAppOption()->IsLeftPanelVisible) {
        TBrimDocument *doc = FProjectManager->Document();
        TBrimPage *page = doc ? doc->FindPageByID(ATrigger.Link->TargetPageID()) : nullptr;
        QRect row;
        TItemInVisualAreaMode mode = amContain;
        // No arrow leads to a page that is deleted or lies below a deleted parent.
        // ProjectTreePageRow also fills in the row and whether it lies within, above or below the
        // visible part.
        if (page && !page->IsDeleted() && !page->IsParentDeleted() && FHost->ProjectTreePageRow(page, row, mode)) {
            QPointF end;
            // A visible row is met at the middle of its left side; a page out of sight is pointed
            // to from the tree's top or bottom left corner.
            switch (mode) {
            case amContain:
                end = QPointF(row.left(), row.top() + row.height() / 2.0);
                break;
            case amUpOver:
                end = tree.topLeft();
                break;
            case amDownOver:
                end = QPointF(tree.left(), tree.top() + tree.height());
                break;
            }
            if (ASourceCom) {
                display->DisplayThumbInZoomer(page, SceneRectToForm(ASourceCom->AbsoluteRect()));
                TBrimLinkTargetIndicator *indicator = newIndicator();
                indicator->SetLineStartPos(tree.topLeft());
                indicator->SetLineEndPos(end);
                indicator->SetTargetBound(QRectF(row));
                indicator->SetTargetIsPage(true);
                indicator->SetTargetInTreeViewMode(mode);
                indicator->ShowSelf();
            }
        }
    }

    TBrimRootGroup *root = FPageWorker->RootGroup();
    if (!ATrigger.Entry || !IsShowComTarget || !root)
        return;
    // Converted once to window coordinates, the same as the target bounds it is compared with
    // below.
    const QRectF visible = SceneRectToForm(FPageWorker->ScrollAreaAbsoluteClientRect());
    const qreal zoom = FPageWorker->ScaleValue();
    const TInteractiveEventList &events = ATrigger.Entry->Data.EventItems;
    for (int vi = 0; vi < events.Count(); ++vi) {
        const TInteractiveBehaviourList &behaviours = events[vi]->BehaviourItems;
        if (behaviours.IsEmpty())
            continue;
        // Only the first behaviour of each event is shown; the empty check above keeps this index
        // valid.
        const TInteractiveTargetList &targets = behaviours[0]->TargetItems;
        for (int ti = 0; ti < targets.Count(); ++ti) {
            TBrimComponent *target = root->GetComByID(targets[ti]->TargetID, true);
            if (!ASourceCom || !target)
                continue;
            TBrimLinkTargetIndicator *indicator = newIndicator();
            indicator->SetInteractiveCmdText(InteractiveCmdTextFor(ASourceCom, target->ID()));
            // The middle is rounded to a whole number: a target 101 wide gives 51.
            const qreal mid = qRound(target->Width() / 2);
            // The arrow falls from 30 above the target onto its top edge. Both points are in the
            // component's own units, so at zoom 2 it is 60 pixels long.
            indicator->SetLineStartPos(SceneToForm(target->LocalToAbsolute(QPointF(mid, -30))));
            indicator->SetLineEndPos(SceneToForm(target->LocalToAbsolute(QPointF(mid, 0))));
            // The corner is mapped but the size has to be scaled by hand: 200 by 100 at zoom 0.5
            // gives a frame of 100 by 50.
            const QRectF bound(SceneToForm(target->LocalToAbsolute(QPointF(0, 0))),
                               QSizeF(target->Width() * zoom, target->Height() * zoom));
            // A target that is only partly in view still gets its arrow. One fully outside keeps a
            // hidden indicator in the list, which IsLinkTargetIndicatorShown does not count.
            if (visible.intersects(bound)) {
                indicator->SetTargetBound(bound);
                indicator->SetTargetIsPage(false);
                indicator->ShowSelf();
            } else {
                indicator->HideSelf();
            }
        }
    }
}
