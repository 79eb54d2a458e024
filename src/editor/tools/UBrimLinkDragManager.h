#pragma once
// Dragging a link point: dropped on a page of the project tree it sets the
// link's target page; dropped on a component of the canvas or its row in
// the outline it makes that component an interaction target. While the
// button is held a transparent follower covers the main window, draws a
// curve from the link point to the pointer and highlights the target below.
#include "dialogs/UDialogForm.h"
#include "interactions/UBrimLinksData.h"
#include "pcommon/pages/UTreeVisualArea.h"
#include "platform/PlatformCanvas.h"
#include "platform/PlatformControl.h"
#include "resources/UBrimTypes.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class TBrimAbstractNode;
class TBrimComponent;
class TBrimComState;
class TBrimLinkDragButton;
class TBrimLinkDragButtonBar;
class TBrimPageWorker;
class TInteractiveEntry;
class TProjectManager;
class TVxCheckBox;
class IProjectDisplay;

// What the manager needs of the main window and its panels (they live above
// the editor). Points and rectangles are in main-window coordinates.
class ILinkDragHost
{
public:
    virtual ~ILinkDragHost() = default;
    // The window the follower covers.
    virtual QWidget *MainForm() = 0;
    // The project tree and the outline panel, or none.
    virtual QWidget *ProjectTreeControl() = 0;
    virtual QWidget *OutlineControl() = 0;
    // Slide and move-over mode of the project tree while a link is dragged.
    virtual void SetProjectTreeDragMode(bool AOn) = 0;
    // The node of the tree row under the point, marked as the move-over
    // row; ARowRect gets the row's rectangle. None for no row.
    virtual TBrimAbstractNode *ProjectTreeNodeAt(const QPoint &APoint, QRect &ARowRect) = 0;
    // The component of the outline row under the point that can be an
    // interaction target; ATitleRect gets the row title's rectangle.
    virtual TBrimComponent *OutlineTargetAt(const QPoint &APoint, QRect &ATitleRect) = 0;
    // The tree row a link target arrow points at for a page: its own row, or
    // inside collapsed folders the nearest row shown (ARowRect), and where
    // the page's own row lies against the visible part of the tree. False
    // when the page has no row or its row has no parent row.
    virtual bool ProjectTreePageRow(TBrimAbstractNode *APage, QRect &ARowRect, TItemInVisualAreaMode &AMode)
    {
        Q_UNUSED(APage)
        Q_UNUSED(ARowRect)
        Q_UNUSED(AMode)
        return false;
    }
};

// A stack panel: its item tabs can be picked, and it previews the item
// under the pointer.
class ILinkDragStackPanel
{
public:
    virtual ~ILinkDragStackPanel() = default;
    // The item tab rectangles in the panel's coordinates.
    virtual QList<QRectF> ChildLaySniffRects() = 0;
    virtual void BeginWhenSnifferLinkTarget() = 0;
    virtual void EndWhenSnifferLinkTarget() = 0;
    virtual void PreviewWithLinkDrag(int AIndex) = 0;
    virtual void StopPreviewWithLinkDrag() = 0;
};

// A content panel: its items are listed as rows while a link point is over it.
class ILinkDragContentPanel
{
public:
    virtual ~ILinkDragContentPanel() = default;
    // The names of the items (as the outline shows them), in item order.
    virtual QStringList LinkDragItemAliases() = 0;
};

using TLinkDragPropChangeEvent =
    std::function<void(const QList<TBrimComponent *> &AComList, const QString &APropName, const QVariant &AValue,
                       int ALinkIndex, bool AIsRemoveAction, TBrimComState *AState,
                       std::shared_ptr<IUndoValue> AUndoValue, bool AIsUpdateSelection)>;
using TInteractiveTargetSelectEvent =
    std::function<void(QObject *Sender, TBrimComponent *ASourceCom, TInteractiveEntry *AEntry,
                       const QString &ANewTargetID, const QString &AParamName, const QVariant &AValue)>;

// The follower of one drag: covers the main window, receives the moves and
// the release, and paints the curve and the highlight.
class TPageLinkSniffer : public QWidget
{
    Q_OBJECT

public:
    explicit TPageLinkSniffer(QWidget *AParent);

    QPointF StartPos() const { return FStartPos; }
    void SetStartPos(const QPointF &AValue);
    QPointF AnchorPos() const { return FAnchorPos; }
    void SetAnchorPos(const QPointF &AValue);
    bool ActiveEnabled() const { return FActiveEnabled; }
    void SetActiveEnabled(bool AValue) { FActiveEnabled = AValue; }
    int StackPanelSniffIndex() const { return FStackPanelSniffIndex; }
    void SetStackPanelSniffIndex(int AValue) { FStackPanelSniffIndex = AValue; }
    bool HasActiveItem() const { return FActiveKind != akNone; }

    // What lies under the pointer.
    enum TActiveKind { akNone, akTreeItem, akComponent, akOutlineItem };
    TActiveKind ActiveKind() const { return FActiveKind; }
    TBrimComponent *ActiveCom() const;
    TBrimAbstractNode *ActiveNode() const { return FActiveNode; }
    void SetActiveTreeItem(TBrimAbstractNode *ANode, const QRectF &ARect);
    void SetActiveCom(TBrimComponent *ACom, TActiveKind AKind, const QRectF &ARect);
    void ClearActiveItem();
    // The highlighted rectangle of the active item.
    QRectF ActiveRect() const { return FActiveRect; }
    // Item rectangles of a stack or content panel under the pointer, with
    // the texts of the content panel's rows.
    void SetPanelItems(const QList<QRectF> &ARects, const QStringList &ATexts, bool AIsContentPanel);
    const QList<QRectF> &PanelItemRects() const { return FPanelRects; }

    // The line colour of the current state.
    TAlphaColor LineColor() const;

    std::function<void(QObject *Sender, Qt::KeyboardModifiers Shift, float X, float Y)> OnAnchorMove;
    std::function<void(QObject *Sender)> OnStop;

    // From the press on a link point to the release, every pointer move and
    // the release of the application come here, wherever the press began.
    void BeginTracking();
    bool IsTracking() const { return FTracking; }

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    void Stop();
    void EndTracking();
    void Move(const QPointF &APoint, Qt::KeyboardModifiers AModifiers);
    bool FTracking = false;
    QPointF FStartPos;
    QPointF FAnchorPos;
    bool FActiveEnabled = false;
    int FStackPanelSniffIndex = -1;
    TActiveKind FActiveKind = akNone;
    QPointer<TBrimComponent> FActiveCom;
    TBrimAbstractNode *FActiveNode = nullptr;
    QRectF FActiveRect;
    QList<QRectF> FPanelRects;
    QStringList FPanelTexts;
    bool FPanelIsContent = false;
};

// The prompt after a drop on nothing.
class TFrmSetLinkPrompt : public TFrm_Dialog
{
    Q_OBJECT

public:
    TFrmSetLinkPrompt(const QString &AInfoText, QWidget *AParent = nullptr);
    TBrimLinkDragType LinkDragType() const { return FLinkDragType; }
    void SetLinkDragType(TBrimLinkDragType AValue);
    QLabel *Lbl_Info = nullptr;
    QLabel *Lbl_LinkClick = nullptr;
    QLabel *Image1 = nullptr;
    TVxCheckBox *Chk_DonotShowAgain = nullptr;
    QPushButton *Btn_Ok = nullptr;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    QString FIntoText;
    TBrimLinkDragType FLinkDragType = soInteraction;
};

enum TLinkTargetIndicatorLineMode { imShowNear, imShowWhole };

// One arrow over the main window while the pointer rests on a link: into
// the project tree at the target page, or down onto a component the link's
// interaction drives, with the names of the commands it receives. Points
// and rectangles are in the coordinates of the indicator's parent, the
// main window, which the indicator covers; it never takes the mouse.
class TBrimLinkTargetIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit TBrimLinkTargetIndicator(QWidget *AMainForm);

    QPointF LineStartPos() const { return FLineStartPos; }
    void SetLineStartPos(const QPointF &AValue);
    QPointF LineEndPos() const { return FLineEndPos; }
    void SetLineEndPos(const QPointF &AValue);
    TLinkTargetIndicatorLineMode LineMode() const { return FLineMode; }
    void SetLineMode(TLinkTargetIndicatorLineMode AValue) { FLineMode = AValue; }
    bool TargetIsPage() const { return FTargetIsPage; }
    void SetTargetIsPage(bool AValue) { FTargetIsPage = AValue; }
    TItemInVisualAreaMode TargetInTreeViewMode() const { return FTargetInTreeViewMode; }
    void SetTargetInTreeViewMode(TItemInVisualAreaMode AValue) { FTargetInTreeViewMode = AValue; }
    QRectF TargetBound() const { return FTargetBound; }
    void SetTargetBound(const QRectF &AValue) { FTargetBound = AValue; }
    QString InteractiveCmdText() const { return FInteractiveCmdText; }
    void SetInteractiveCmdText(const QString &AValue) { FInteractiveCmdText = AValue; }

    // Covers the whole main window and comes to the front.
    void ShowSelf();
    void HideSelf() { hide(); }

    // The arrow colour.
    static constexpr TAlphaColor LineColor = 0xFFFE4066;

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    void PaintPageTarget(TCanvas &ACanvas, const TStrokeBrush &ALine);
    void PaintComTarget(TCanvas &ACanvas, const TStrokeBrush &ALine);
    float FInflate = 8;
    QPointF FLineStartPos;
    QPointF FLineEndPos;
    TLinkTargetIndicatorLineMode FLineMode = imShowNear;
    bool FTargetIsPage = false;
    TItemInVisualAreaMode FTargetInTreeViewMode = amContain;
    QRectF FTargetBound;
    QString FInteractiveCmdText;
};

// Where the prompt's help link leads.
QString LinkPointHelpAddress();
// Opens a help address in the system browser when it is a web address
// (http or https); anything else is refused and logged.
bool OpenLinkPointHelp(const QString &AAddress);

class TBrimLinkDragManager : public QObject
{
    Q_OBJECT

public:
    TBrimLinkDragManager();
    ~TBrimLinkDragManager() override;

    void SetHost(ILinkDragHost *AHost) { FHost = AHost; }
    TProjectManager *ProjectManager() const { return FProjectManager; }
    void SetProjectManager(TProjectManager *AValue) { FProjectManager = AValue; }
    TBrimPageWorker *PageWorker() const;
    void SetPageWorker(TBrimPageWorker *AValue);
    bool ProjectPanelVisible() const { return FProjectPanelVisible; }
    void SetProjectPanelVisible(bool AValue) { FProjectPanelVisible = AValue; }
    TBrimComponent *SelCom() const;

    void HookButtonBar(TBrimComponent *ASelCom, const QList<TBrimLinkDragButtonBar *> *ALinkDragButtonList);
    void HookButtons(TBrimComponent *ASelCom, const QList<TBrimLinkDragButton *> &ALinkDragBtnItems);
    void HookButton(TBrimComponent *ASelCom, TBrimLinkDragButton *ALinkDragBtn);
    void UpdateStartPos();
    void UpdateComLink(const QString &ANewTargetID, const QString &ANewTargetTitle);
    // The arrows to where a link and its interaction lead (page in the
    // project tree, target components on the canvas), and hiding them.
    void ShowLinkTargetIndicator(TBrimComponent *ASourceCom, const TTriggerRecord &ATrigger, bool IsShowPageTarget,
                                 bool IsShowComTarget);
    void HideLinkTargetIndicator();
    // The indicators of the last show (hidden ones included).
    QList<TBrimLinkTargetIndicator *> IndicatorList() const;
    bool IsLinkTargetIndicatorShown() const;
    // The titles of the commands the source's interactions send to the
    // target: at most three per behaviour, "..." when there are more.
    static QString InteractiveCmdTextFor(TBrimComponent *ASourceCom, const QString &ATargetID);

    TPageLinkSniffer *LinkSniffer() const { return FLinkSniffer.data(); }
    TBrimLinkDragButton *CurrentLnkDragBtn() const;
    bool IsDragging() const { return FLinkSniffer && FLinkSniffer->isVisible(); }

    TLinkDragPropChangeEvent OnLinkPropertyChange;
    TInteractiveTargetSelectEvent OnInteractiveTargetSelect;
    // The pointer came onto (AShow) or left a link point of the canvas.
    std::function<void(TBrimLinkDragButton *AButton, bool AShow)> OnLinkPointHover;
    std::function<void(QObject *Sender)> OnLinkDragManagerStart;
    std::function<void(QObject *Sender)> OnLinkDragManagerEnd;

    // Shows the no-target prompt (modal); tests replace it.
    static void SetPromptProc(std::function<void(const QString &AInfo, TBrimLinkDragType AType)> AProc);

    // The steps of a drag, as the button and the follower call them.
    void DragStart(QObject *Sender, TMouseButton Button);
    void AnchorMove(const QPointF &AFormPoint);
    void Stop();

private:
    void InstallHandlers(TBrimLinkDragButton *ABtn);
    void ShowTargetsOfButton(QObject *Sender);
    void FreeIndicators();
    void DoStop();
    void UpdateItemIndex(const QPointF &AFormPoint);
    void SelectComAsInteractiveTarget(const QString &AComID);
    QPointF FormToScene(const QPointF &AFormPoint) const;
    QPointF SceneToForm(const QPointF &AScenePoint) const;
    QRectF SceneRectToForm(const QRectF &ASceneRect) const;
    QRectF WidgetRectInForm(QWidget *AWidget) const;
    IProjectDisplay *Display() const;

    ILinkDragHost *FHost = nullptr;
    QPointer<TBrimComponent> FSelCom;
    TProjectManager *FProjectManager = nullptr;
    QPointer<TBrimPageWorker> FPageWorker;
    QPointer<TPageLinkSniffer> FLinkSniffer;
    QList<QPointer<TBrimLinkDragButtonBar>> FLinkDragButtonbarList;
    QList<QPointer<TBrimLinkDragButton>> FLinkDragButtonItems;
    QList<TBrimComponent *> FCurrentComList;
    QPointer<TBrimLinkDragButton> FCurrentLnkDragBtn;
    QPointer<TBrimComponent> FBeforActiveItem;
    bool FProjectPanelVisible = true;
    QList<QPointer<TBrimLinkTargetIndicator>> FIndicatorList;
    TLinkTargetIndicatorLineMode FLinkTargetIndicatorLineMode = imShowNear;
};
