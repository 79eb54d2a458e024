#pragma once
// Pictures of a project's page tree for the page-tree export: a tree view
// (an indented list of boxes joined by elbow lines) and a mind map (boxes
// and underlined labels joined by curves, left to right). The editor's mind
// map has classes of the same names; these live in their own namespace.
#include "mindmap/UMindMapTypes.h"

#include <QColor>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QList>
#include <QPointer>
#include <QRgb>
#include <QString>

#include <functional>

class TBrimAbstractNode;
class TProjectManager;

namespace BrimDiagram {

enum TDiagramMode { dmTreeView, dmMindMap };

class TNodeStyle
{
public:
    TNodeStyle();
    TWorkerTheme Theme() const { return FTheme; }
    // A value outside the six themes changes nothing.
    void SetTheme(TWorkerTheme Value);

    bool IsGradient = true;
    QRgb Color = 0;
    QRgb Color1 = 0;
    QRgb StrokeColor = 0;
    quint32 StrokeThickness = 1;
    Qt::PenStyle StrokeDash = Qt::SolidLine;
    bool BorderVisible = true;
    QRgb FontColor = 0;
    qreal FontSize = 12;
    QString FontName;

private:
    TWorkerTheme FTheme = wtBlue;
};

class TDiagramWorker;

class TNode : public QGraphicsObject
{
    Q_OBJECT
public:
    TNode(TDiagramWorker *AWorker, const QString &ATitle);
    ~TNode() override;

    QRectF boundingRect() const override;
    void paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *) override;

    const QString &Title() const { return FTitle; }
    TBrimAbstractNode *Page() const { return FPage; }
    void SetPage(TBrimAbstractNode *Value) { FPage = Value; }
    TNodeShapeKind ShapeKind() const { return FShapeKind; }
    void SetShapeKind(TNodeShapeKind Value);
    TNodeStyle &Style() { return FStyle; }
    const TNodeStyle &Style() const { return FStyle; }
    const QList<TNode *> &Items() const { return FItems; }
    qreal Scope() const { return FScope; }
    void SetScope(qreal Value) { FScope = Value; }
    int Count() const { return FCount; }
    int AvailableCount() const { return FAvailableCount; }
    int Level() const { return FLevel; }
    bool IsMainLevel() const { return FLevel <= 2; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value);
    TNode *ParentNode() const { return FParentNode; }
    bool IsTarget() const { return FIsTarget; }
    void SetIsTarget(bool Value);
    qreal Width() const { return FWidth; }
    qreal Height() const { return FHeight; }
    void SetSize(qreal AWidth, qreal AHeight);
    // The node's rectangle in content coordinates.
    QRectF Bounds() const { return QRectF(pos(), QSizeF(FWidth, FHeight)); }
    QFont Font() const;

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    friend class TDiagramWorker;
    TDiagramWorker *FWorker;
    QString FTitle;
    qreal FScope = 0;
    int FCount = 0;
    int FAvailableCount = 0;
    TBrimAbstractNode *FPage = nullptr;
    QList<TNode *> FItems;
    TNodeShapeKind FShapeKind = skRoundRectangle;
    int FLevel = 0;
    bool FSelected = false;
    TNode *FParentNode = nullptr;
    bool FIsTarget = false;
    TNodeStyle FStyle;
    qreal FWidth = 0;
    qreal FHeight = 0;
};

class TRootNode : public TNode
{
    Q_OBJECT
public:
    using TNode::TNode;
};

// The drawing surface: its fill, the connectors under the nodes, the nodes.
class TDiagramWorkerContent : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit TDiagramWorkerContent(TDiagramWorker *AWorker);
    TDiagramWorker *Worker() const { return FWorker; }
    QColor Fill() const { return FFill; }
    void SetFill(const QColor &Value);
    qreal Width() const { return FSize.width(); }
    qreal Height() const { return FSize.height(); }
    // The size of the picture; the layout sets it.
    void SetSize(qreal AWidth, qreal AHeight);
    void Refresh() { update(); }

protected:
    void drawBackground(QPainter *APainter, const QRectF &ARect) override;

private:
    void PaintLinks(QPainter *APainter) const;
    TDiagramWorker *FWorker;
    QColor FFill = Qt::white;
    QSizeF FSize;
};

class TDiagramWorker : public QGraphicsView
{
    Q_OBJECT
public:
    explicit TDiagramWorker(QWidget *AParent = nullptr);
    ~TDiagramWorker() override;

    TDiagramMode Mode() const { return FMode; }
    void SetMode(TDiagramMode Value) { FMode = Value; }
    TDiagramWorkerContent *DiagramContent() const { return FDiagramContent; }
    TProjectManager *Project() const { return FProjectManager; }
    void SetProject(TProjectManager *Value) { FProjectManager = Value; }
    qreal InnerPadding() const { return FInnerPadding; }
    void SetInnerPadding(qreal Value) { FInnerPadding = Value; }
    TNodeShapeKind NodeShapeKind() const { return FNodeShapeKind; }
    qreal NodeHoriGap() const { return FNodeJointGap; }
    TNode *RootNode() const { return FRootNode; }
    TBrimAbstractNode *EntryPage() const { return FEntryPage; }
    void SetEntryPage(TBrimAbstractNode *Value) { FEntryPage = Value; }
    int AllPageCount() const { return FAllPageCount; }
    TWorkerTheme Theme() const { return FTheme; }
    void SetTheme(TWorkerTheme Value);
    bool Readonly() const { return FReadonly; }
    void SetReadonly(bool Value) { FReadonly = Value; }
    // The vertical gap between nodes for the node count of the last build.
    qreal VerticalGap() const;

    // Builds the nodes below the entry page and lays them out; nothing
    // without an entry page.
    void BuildFromProject(bool AIsShowHideNode, bool AIsSelScope);
    static void EnumItems(TNode *ANode, const std::function<void(TNode *)> &AProc,
                          const std::function<void(TNode *)> &AAfterProc = {});
    void Layout();
    // Removes every node; the content becomes empty.
    void Clear();
    void SetGradient(bool Value);

    // Editing and selection; the editing ones act on SelNode.
    TNode *SelNode() const;
    QList<TNode *> SelNodeItems() const;
    TNode *NewChildNode();
    TNode *NewSiblingNode();
    void SelChildNode();
    void SelParentdNode();
    void SelBilingFirstNode();
    void SelBilingLastNode();
    void SelBilingNextNode();
    void SelBilingPriorNode();
    void SelAll();
    void SelNone();
    void SelectOnly(TNode *ANode);
    // Moves the node to be the last child of the target; refused (false)
    // for the root, for the node itself and for a node in its subtree.
    bool MoveNode(TNode *ANode, TNode *ATarget);
    TNode *NodeAt(const QPointF &AContentPoint) const;
    TNode *DropTargetNode() const { return FDropTargetNode; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    TNode *CreateNode(const QString &ATitle, TNode *AParent, int AIndex = -1);
    void ApplyLevel(TNode *ANode);
    qreal BandHeight(TNode *ANode) const;
    void PlaceChildren(TNode *ANode, qreal &ATop);

    TDiagramMode FMode = dmMindMap;
    TDiagramWorkerContent *FDiagramContent;
    TProjectManager *FProjectManager = nullptr;
    qreal FInnerPadding = 2000;
    TNodeShapeKind FNodeShapeKind = skRoundRectangle;
    qreal FNodeJointGap = 52;
    TNode *FRootNode = nullptr;
    TNode *FDragging = nullptr;
    TNode *FDropTargetNode = nullptr;
    QPoint FMouseDownPoint;
    TBrimAbstractNode *FEntryPage = nullptr;
    int FAllPageCount = 0;
    TWorkerTheme FTheme = wtBlue;
    bool FReadonly = false;
    bool FIsShowHideNode = true;
};

// Renders the content in tiles of at most ATileSide pixels into one image
// and writes it (format by the file name). Answers an error text, empty on
// success; ATiles receives the number of tiles drawn.
QString WriteDiagramPicture(TDiagramWorkerContent *AContent, const QString &AFileName, int ATileSide = 4000,
                            int *ATiles = nullptr);

} // namespace BrimDiagram
