#pragma once
// The mind map's node boxes and the scrollable diagram that builds them from
// the project's page tree, lays them out from left to right, draws the links
// and edits the tree with mouse and keys. Editing changes only the diagram's
// own nodes; the presenter writes them back into the project.
#include "UMindMapTypes.h"
#include "pcommon/pages/UBrimDocumentParams.h"

#include <QGraphicsObject>
#include <QLineEdit>
#include <QMenu>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QTimer>
#include <functional>

class QLineEdit;
class QMenu;
class QGraphicsPixmapItem;
class TBrimAbstractNode;
class TBrimPage;
class TDiagramWorker;
class TProjectManager;

// The mime type a page dragged out of the trash list travels under (its ID as UTF-8).
inline const QString MindMapTrashPageMime = QStringLiteral("application/x-brimlake-mindmap-trash-page");

class TNode : public QGraphicsObject
{
    Q_OBJECT
public:
    TNode(TDiagramWorker *AWorker, TNode *AParentNode);
    ~TNode() override;

    QRectF boundingRect() const override;
    void paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *) override;

    // A deep copy under the same parent node, not added to its list; copies are not source nodes.
    TNode *Clone() const;

    const QString &Title() const { return FTitle; }
    void SetTitle(const QString &Value);
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value);
    bool IsTarget() const { return FIsTarget; }
    void SetIsTarget(bool Value);
    TNodeShapeKind ShapeKind() const { return FShapeKind; }
    void SetShapeKind(TNodeShapeKind Value);
    bool IsEditTitle() const { return FIsEditTitle; }
    void SetIsEditTitle(bool Value);
    bool IsCutStatus() const { return FIsCutStatus; }
    void SetIsCutStatus(bool Value);
    bool IsModified() const { return FIsModified; }
    void SetIsModified(bool Value) { FIsModified = Value; }
    const TNodeStyle &Style() const { return FStyle; }
    void SetStyle(const TNodeStyle &Value);
    void SetTheme(TWorkerTheme Value);
    void SetGradient(bool Value);
    // Binds the project node; the project node takes the map node's title when they differ.
    void SetPage(TBrimAbstractNode *Value);
    TBrimAbstractNode *Page() const { return FPage; }

    bool IsMainLevel() const { return FLevel < 3; }
    bool IsPage() const { return FNodeDataType == ndtPageData; }
    bool ChildIsSourceNode() const;
    // Sets level, height, width and shape from the level (and the title).
    void SetLevel(int ALevel);
    int Level() const { return FLevel; }
    qreal Width() const { return FWidth; }
    qreal Height() const { return FHeight; }
    // The title width in the node's font plus the level's padding.
    static qreal WidthFor(const QString &ATitle, const TNodeStyle &AStyle, int ALevel);
    static qreal HeightFor(int ALevel);
    QRectF Bounds() const { return QRectF(pos(), QSizeF(FWidth, FHeight)); }
    QRgb FocusedSelectionColor() const;
    QLineEdit *Editor() const { return FEdit; }

    qreal FScope = 0;
    QList<TNode *> FItems;
    TNode *FParentNode = nullptr;
    bool FIsSourceNode = false;
    QString FPageID;
    TNodeDataType FNodeDataType = ndtPageData;
    std::function<void()> FOnRename;
    std::function<void(TNode *)> FOnNodeRenameCheckFailed;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void UpdateWidth();
    void CommitEdit();
    void CancelEdit();

    TDiagramWorker *FWorker = nullptr;
    QString FTitle;
    TNodeShapeKind FShapeKind = skRoundRectangle;
    int FLevel = 0;
    qreal FWidth = 0;
    qreal FHeight = 20;
    bool FSelected = false;
    bool FIsTarget = false;
    bool FIsModified = false;
    bool FIsEditTitle = false;
    bool FIsCutStatus = false;
    TNodeStyle FStyle;
    TBrimAbstractNode *FPage = nullptr;
    QPointer<QLineEdit> FEdit;
    QObject *FEditObject = nullptr;
};

// The root: never dragged, retitled, deleted or given siblings.
class TRootNode : public TNode
{
    Q_OBJECT
public:
    using TNode::TNode;
};

// The drawing surface: the background and the curved links under the nodes.
class TDiagramWorkerContent : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit TDiagramWorkerContent(TDiagramWorker *AWorker);
    QRgb Fill = 0xFFFFFFFF;

protected:
    void drawBackground(QPainter *APainter, const QRectF &ARect) override;

private:
    TDiagramWorker *FWorker = nullptr;
};

struct TMindMapAutoScroll
{
    bool Horizontal = false;
    bool Vertical = false;
    qreal OffsetX = 0;
    qreal OffSetY = 0;
};

class TDiagramWorker : public QGraphicsView
{
    Q_OBJECT
public:
    explicit TDiagramWorker(QWidget *AParent = nullptr);
    ~TDiagramWorker() override;

    void BuildFromProject(TProjectManager *AProjectManager);
    bool CanExecuteAction(TMindMapAction Action) const;
    void ExecuteAction(TMindMapAction Action);

    void NewChildNode();
    void NewSiblingNode();
    void NewChildModul();
    void NewSiblingModul();
    void DeleteNode();
    void Copy();
    void Cut();
    void PasteChild();
    void Rename();

    void SelNone();
    void SelParentdNode();
    void SelChildNode();
    void SelBilingPriorNode();
    void SelBilingNextNode();
    void SelBilingFirstNode();
    void SelBilingLastNode();
    void SetSel(TNode *ANode);
    TNode *SelectedNode() const;
    const QList<TNode *> &SelNodeItems() const { return FSelNodeItems; }

    static void EnumItems(TNode *ANode, const std::function<void(TNode *)> &AProc);
    void DragTargetNone();
    // Moves a node under a new parent as its last child; false when refused.
    bool MoveNodeToParent(TNode *ANode, TNode *ANewParent);
    // A child node for a page dropped from the trash list.
    TNode *DropTrashPage(TNode *ATarget, const QString &APageID);

    void Layout();
    double ContentScale() const { return FScale; }
    void SetContentScale(double Value);
    TWorkerTheme Theme() const { return FTheme; }
    void SetTheme(TWorkerTheme Value);
    bool IsNodeGradient() const { return FIsNodeGradient; }
    void SetIsNodeGradient(bool Value);
    QRgb BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(QRgb Value);
    bool Readonly() const { return FReadonly; }
    void SetReadonly(bool Value) { FReadonly = Value; }
    bool IsEnable() const { return FIsEnable; }
    void SetIsEnable(bool Value);
    bool IsModified() const { return FIsModified; }
    void SetIsModified(bool Value) { FIsModified = Value; }
    TClipboardType ClipboardType() const { return FClipboardType; }
    const QList<TNode *> &ClipboardList() const { return FClipboardList; }
    TRootNode *RootNode() const { return FRootNode; }
    qreal InnerPadding() const { return FInnerPadding; }
    void SetInnerPadding(qreal Value) { FInnerPadding = Value; }
    qreal NodeJointGap() const { return FNodeJointGap; }
    int GetAllNodeCount() const;
    QSizeF ContentSize() const { return FContentSize; }
    void SetPopupMenu(QMenu *AMenu) { FPopupMenu = AMenu; }
    void SetEditable(bool Value) { FEditable = Value; }
    bool IsPresenterReleased() const { return FIsPresenterReleased; }
    // Stops every timer and ignores node keys from now on.
    void SetPresenterReleased();
    // The node at a point of the diagram, depth first from the root.
    TNode *NodeAt(QPointF AScenePoint) const;

    // The picture size at the current zoom and the tiles it is cut into.
    QSize ExportSize() const;
    static QList<QRect> ExportTiles(int AWidth, int AHeight, int ATileSize = 4000);
    // Refused (ETalvikError) when the picture would hold more pixels than this.
    static constexpr qint64 ExportPixelLimit = 100'000'000;
    static constexpr int ExportSideLimit = 32000;
    void ExportImage(const QString &AFileName);
    QImage RenderImage();

    // One tick of the new-sibling timer (the timer calls it every 100 ms).
    void NewSiblingTimerTick();
    QTimer *NewSiblingTimer() const { return FNewSiblingNodeTimer; }
    QTimer *AutoScrollTimer() const { return FAutoScrollTimer; }
    QTimer *SelectLastOpenTimer() const { return FSelectTimer; }
    void AutoScrollTick();
    // The clock the second-click rename reads (milliseconds); tests inject their own.
    std::function<qint64()> Clock;

    std::function<void(const QStringList &)> FOnRecycleNode;
    std::function<void(const QString &)> FOnNodeDbClick;
    std::function<void(const QString &)> FOnTrashNodeDrag;
    std::function<void(QRgb)> FOnChangeTheme;
    std::function<void()> FOnCloseEvnet;
    std::function<void()> FOnNodeShowContextMenu;

    void NodeShowContextMenu();
    void ShowRenameAlert(TNode *ANode);
    void DoClose();

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void keyReleaseEvent(QKeyEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override;
    void contextMenuEvent(QContextMenuEvent *AEvent) override;
    void dragEnterEvent(QDragEnterEvent *AEvent) override;
    void dragMoveEvent(QDragMoveEvent *AEvent) override;
    void dropEvent(QDropEvent *AEvent) override;
    bool focusNextPrevChild(bool) override { return false; }
    bool event(QEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    friend class TNode;
    TNode *CreateNode(TNode *AParent, const QString &ATitle, TNodeDataType AType);
    TNode *BuildNode(TBrimAbstractNode *AProjectNode, TNode *AParent);
    void ApplyLevel(TNode *ANode, int ALevel);
    qreal SubtreeHeight(TNode *ANode);
    void LayoutChildren(TNode *ANode, qreal &AY, qreal &AMaxRight, qreal &AMaxBottom);
    void ClearClipboard();
    void RemoveBranch(TNode *ANode);
    bool IsInBranch(const TNode *ANode, const TNode *ABranch) const;
    void AddNewNode(bool AChild, TNodeDataType AType, bool AEditNow);
    void StartEdit(TNode *ANode);
    void NodeRenamed();
    void UpdateSceneRect();
    void EnsureVisible(TNode *ANode);
    void StopDrag();
    void UpdateAutoScroll(QPoint AViewPoint);
    bool ScrollBarsShown() const;
    void DropOnSibling(TNode *ANode, QPointF AScenePoint);

    TDiagramWorkerContent *FDiagramContent = nullptr;
    TProjectManager *FProjectManager = nullptr;
    qreal FNodeJointGap = 52;
    qreal FInnerPadding = 2000;
    QPointer<QMenu> FPopupMenu;
    QList<TNode *> FSelNodeItems;
    TRootNode *FRootNode = nullptr;
    bool FDragging = false;
    bool FIsDraggingBackground = false;
    TNode *FDragNode = nullptr;
    TNode *FDropTargetNode = nullptr;
    QPoint FMouseDownPoint;
    QPoint FLastPanPoint;
    QGraphicsPixmapItem *FDragThumb = nullptr;
    TWorkerTheme FTheme = wtBlue;
    bool FReadonly = false;
    bool FIsNodeGradient = false;
    QRgb FBackgroundColor = 0xFFFFFFFF;
    QTimer *FNewSiblingNodeTimer = nullptr;
    int FNewSiblingElapsed = 0;
    TNode *FNewSiblingNode = nullptr;
    QTimer *FAutoScrollTimer = nullptr;
    QTimer *FSelectTimer = nullptr;
    TNode *FLastOpenNode = nullptr;
    TMindMapAutoScroll FAutoScrollDirection;
    TNode *FLastClickNode = nullptr;
    qint64 FLastClickTime = 0;
    TClipboardType FClipboardType = CtNone;
    QList<TNode *> FClipboardList;
    bool FIsModified = false;
    bool FIsPresenterReleased = false;
    bool FIsEnable = true;
    bool FEditable = true;
    double FScale = 1.0;
    QSizeF FContentSize;
};
