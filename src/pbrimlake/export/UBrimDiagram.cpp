/*
 * Turns a project's page tree into boxes on a graphics scene, joins them with connectors and
 * writes the result to an image file. BuildFromProject walks down from the entry page and creates
 * the nodes, Layout places them and sets the content size, and the scene paints the links as
 * background with the nodes on top. Mode, entry page and padding must be set before the build,
 * because sizes and positions are computed there. The tree lives in the nodes' own parent and
 * child links while the scene owns the nodes, so each structural edit ends in a new Layout. Edits
 * change nodes, not pages.
 */
#include "pbrimlake/export/UBrimDiagram.h"

#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocumentNode.h"
#include "talvik/TalvikSaveFile.h"

#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace BrimDiagram {

namespace {

// Falls back to the built-in English text when the message table has an empty entry, so an error
// is never reported as an empty string, which callers read as success.
QString DiagramText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

// Beyond this many pixels a picture is refused before anything is allocated.
constexpr qint64 DiagramMaxPixels = 400LL * 1000 * 1000;
// Checked before the pixel count: with both sides at most 2^20 the product is at most 2^40, so the
// 64-bit multiplication cannot overflow.
constexpr int DiagramMaxSide = 1 << 20;

} // namespace

// ---------------------------------------------------------------- TNodeStyle

TNodeStyle::TNodeStyle() : FontName(GetDefaultFontFamily()) { SetTheme(wtBlue); }

// Overwrites the four colours and leaves gradient flag, stroke, border and font as they are. Text
// width therefore stays the same and a theme change needs a repaint, not a new layout.
void TNodeStyle::SetTheme(TWorkerTheme Value)
{
    // The enum value is the row index, so the rows must stay in the order of TWorkerTheme. Color
    // is the top of the gradient; Color1 is its bottom and also the flat fill when the gradient is
    // off.
    static const struct
    {
        QRgb Color, Color1, Stroke, Font;
    } themes[] = {
        {0xFFFFFFFF, 0xFFB7D8FA, 0xFF2979D3, 0xFF000000}, {0xFFFFFFFF, 0xFFBDEAA8, 0xFF59B52D, 0xFF000000},
        {0xFFFFFFFF, 0xFFFFEEAA, 0xFFB08D00, 0xFF000000}, {0xFFFFFFFF, 0xFFFED6C0, 0xFFE75303, 0xFF000000},
        {0xFFFFFFFF, 0xFFE4E4E4, 0xFF666666, 0xFF000000}, {0xFF999999, 0xFF444444, 0xFF000000, 0xFFFFFFFF},
    };
    const int i = static_cast<int>(Value);
    if (i < 0 || i >= static_cast<int>(std::size(themes)))
        return;
    FTheme = Value;
    Color = themes[i].Color;
    Color1 = themes[i].Color1;
    StrokeColor = themes[i].Stroke;
    FontColor = themes[i].Font;
}

// ---------------------------------------------------------------- TNode

TNode::TNode(TDiagramWorker *AWorker, const QString &ATitle) : FWorker(AWorker), FTitle(ATitle)
{
    // Without this flag setFocus in SelectOnly would have no effect, and a selected node would
    // never get the outline meant for the focused one.
    setFlag(ItemIsFocusable);
}

TNode::~TNode() = default;

QRectF TNode::boundingRect() const { return QRectF(0, 0, FWidth, FHeight); }

void TNode::SetSize(qreal AWidth, qreal AHeight)
{
    // Has to come before the new size is stored, so that the scene can still repaint the area the
    // old rectangle covered.
    prepareGeometryChange();
    FWidth = AWidth;
    FHeight = AHeight;
}

void TNode::SetShapeKind(TNodeShapeKind Value)
{
    FShapeKind = Value;
    update();
}

// This is the node's own flag, separate from Qt's item selection, which is not used here.
void TNode::SetSelected(bool Value)
{
    if (FSelected == Value)
        return;
    FSelected = Value;
    update();
}

void TNode::SetIsTarget(bool Value)
{
    if (FIsTarget == Value)
        return;
    FIsTarget = Value;
    update();
}

// ApplyLevel measures the title with this font and paint draws with it, so both must keep using it
// or titles no longer fit their boxes. The size is in pixels, and at least 1 because Qt rejects
// smaller pixel sizes.
QFont TNode::Font() const
{
    QFont f(FStyle.FontName);
    f.setPixelSize(std::max(1, qRound(FStyle.FontSize)));
    return f;
}

void TNode::focusInEvent(QFocusEvent *e)
{
    QGraphicsObject::focusInEvent(e);
    // The outline colour of a selected node depends on focus, so gaining or losing it needs a
    // repaint.
    update();
}

void TNode::focusOutEvent(QFocusEvent *e)
{
    QGraphicsObject::focusOutEvent(e);
    update();
}

void TNode::paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *)
{
    APainter->setRenderHint(QPainter::Antialiasing);
    // Half the stroke lies on each side of the path. Moving the rectangle in by that half keeps
    // the border inside boundingRect; a 1 pixel stroke gives an inset of 0.5.
    const qreal half = FStyle.StrokeThickness / 2.0;
    const QRectF r = boundingRect().adjusted(half, half, -half, -half);
    QPen pen(QColor::fromRgba(FStyle.StrokeColor), FStyle.StrokeThickness, FStyle.StrokeDash);
    if (!FStyle.BorderVisible)
        pen = Qt::NoPen;
    QBrush fill;
    if (FStyle.IsGradient) {
        QLinearGradient g(0, 0, 0, FHeight);
        g.setColorAt(0, QColor::fromRgba(FStyle.Color));
        g.setColorAt(1, QColor::fromRgba(FStyle.Color1));
        fill = QBrush(g);
    } else {
        fill = QBrush(QColor::fromRgba(FStyle.Color1));
    }
    switch (FShapeKind) {
    case skRoundRectangle:
    case skRectangle: {
        // The root gets corners of 6, deeper nodes 4; radius 0 makes the same call draw a plain
        // rectangle.
        const qreal radius = FShapeKind == skRectangle ? 0 : (FLevel == 0 ? 6 : 4);
        APainter->setPen(pen);
        APainter->setBrush(fill);
        APainter->drawRoundedRect(r, radius, radius);
        break;
    }
    case skBottomLine:
        APainter->setPen(pen);
        // With the default 1 pixel stroke the line lies at height - 0.5, the same y at which
        // PaintLinks ends a mind map link for this shape, so link and underline join.
        APainter->drawLine(QPointF(0, FHeight - half), QPointF(FWidth, FHeight - half));
        break;
    case skNone: break;
    }
    APainter->setFont(Font());
    APainter->setPen(QColor::fromRgba(FStyle.FontColor));
    APainter->drawText(boundingRect(), Qt::AlignCenter | Qt::TextSingleLine, FTitle);
    // Zero means no outline. Selection wins over the drop target mark, so a selected node under
    // the drag keeps its selection colour.
    QRgb outline = 0;
    if (FSelected)
        outline = hasFocus() ? AdjustBrightness(FStyle.StrokeColor, 0.3, false) : 0xFFA0A0A0;
    else if (FIsTarget)
        outline = 0xFFFE4066;
    if (outline) {
        APainter->setPen(QPen(QColor::fromRgba(outline), 2));
        APainter->setBrush(Qt::NoBrush);
        // The pen is 2 wide, so moving in by 1 keeps the outline within the node's bounds.
        APainter->drawRect(boundingRect().adjusted(1, 1, -1, -1));
    }
}

// ---------------------------------------------------------------- TDiagramWorkerContent

TDiagramWorkerContent::TDiagramWorkerContent(TDiagramWorker *AWorker) : QGraphicsScene(AWorker), FWorker(AWorker)
{
    // Nodes are added and moved in bulk and NodeAt walks the tree itself, so an item index would
    // only add upkeep.
    setItemIndexMethod(NoIndex);
}

void TDiagramWorkerContent::SetFill(const QColor &Value)
{
    FFill = Value;
    update();
}

void TDiagramWorkerContent::SetSize(qreal AWidth, qreal AHeight)
{
    // FSize may be zero although the scene rectangle is at least 1 by 1. WriteDiagramPicture reads
    // FSize, so a cleared content is still recognised as empty.
    FSize = QSizeF(std::max<qreal>(0, AWidth), std::max<qreal>(0, AHeight));
    // A null scene rectangle would make the scene grow with its items.
    setSceneRect(0, 0, std::max<qreal>(1, FSize.width()), std::max<qreal>(1, FSize.height()));
}

void TDiagramWorkerContent::drawBackground(QPainter *APainter, const QRectF &ARect)
{
    APainter->fillRect(ARect.intersected(QRectF(QPointF(0, 0), FSize)), FFill);
    // Drawn as part of the background, so that the nodes, painted later, cover the link ends.
    PaintLinks(APainter);
}

// Link ends are worked out from the nodes' current positions on each paint and stored nowhere, so
// moving or restyling nodes needs a Refresh of the whole content, not just of the nodes.
void TDiagramWorkerContent::PaintLinks(QPainter *APainter) const
{
    if (!FWorker->RootNode())
        return;
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing);
    const bool mindMap = FWorker->Mode() == dmMindMap;
    const qreal half = 0.5; // the links are one pixel wide
    TDiagramWorker::EnumItems(FWorker->RootNode(), [&](TNode *AParent) {
        const QPen pen(QColor::fromRgba(AParent->Style().StrokeColor), 1);
        for (TNode *child : AParent->Items()) {
            // Both ends start in the coordinates of their own node and are moved into content
            // coordinates below. A mind map parent at (100, 50), 80 wide and 40 high with a box
            // shape, gives s = (80, 20), then (179.5, 69.5) after the half pixel shift.
            QPointF s, e;
            if (mindMap) {
                s = QPointF(AParent->Width(), std::round(AParent->ShapeKind() == skBottomLine ? AParent->Height()
                                                                                               : AParent->Height() / 2));
                e = QPointF(0, std::round(child->ShapeKind() == skBottomLine ? child->Height() : child->Height() / 2));
            } else {
                s = QPointF(18, std::round(AParent->Height()));
                e = QPointF(0, std::round(child->Height() / 2));
            }
            s += AParent->pos() - QPointF(half, half);
            e += child->pos() - QPointF(half, half);
            QPainterPath path(s);
            QRectF circle;
            if (mindMap) {
                // Runs 20 to the right, curves to the child's height and ends in a straight 6
                // pixel piece. The first 20 pixels are common to all links of one parent, so its
                // children appear to branch from a single point.
                path.lineTo(s.x() + 20, s.y());
                path.quadTo(QPointF(s.x() + 20, e.y()), QPointF(e.x() - 6, e.y()));
                path.lineTo(e);
                circle = QRectF(s.x() + 20 - 3, s.y() - 3, 6, 6);
            } else {
                path.lineTo(s.x(), e.y());
                path.lineTo(e);
                circle = QRectF(s.x() - 3, s.y(), 6, 6);
            }
            APainter->setPen(pen);
            APainter->setBrush(Qt::NoBrush);
            APainter->drawPath(path);
            // The white circle goes on after the path to hide the line beneath it. Siblings share
            // the spot, so the circle is redrawn after each link and the last one ends on top.
            APainter->setBrush(Qt::white);
            APainter->drawEllipse(circle);
        }
    });
    APainter->restore();
}

// ---------------------------------------------------------------- TDiagramWorker

TDiagramWorker::TDiagramWorker(QWidget *AParent) : QGraphicsView(AParent), FDiagramContent(new TDiagramWorkerContent(this))
{
    setScene(FDiagramContent);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    FDiagramContent->SetSize(0, 0);
}

TDiagramWorker::~TDiagramWorker()
{
    // The nodes go with the content; nothing may point at them meanwhile.
    FRootNode = nullptr;
    FDragging = nullptr;
    FDropTargetNode = nullptr;
}

// Larger trees are packed tighter: 120 pages give step 2, a gap of 8 in the mind map and 4 in the
// tree view. The count comes from the last build, so nodes added or moved by hand do not change
// the spacing.
qreal TDiagramWorker::VerticalGap() const
{
    const int n = FAllPageCount;
    const int step = n <= 50 ? 0 : n <= 100 ? 1 : n <= 200 ? 2 : 3;
    static const qreal mind[] = {12, 10, 8, 6};
    static const qreal tree[] = {8, 6, 4, 2};
    return FMode == dmMindMap ? mind[step] : tree[step];
}

void TDiagramWorker::Clear()
{
    FAllPageCount = 0;
    // These pointers are dropped before clear() deletes the nodes they refer to. The entry page is
    // kept, so a new build can follow.
    FDragging = nullptr;
    FDropTargetNode = nullptr;
    FRootNode = nullptr;
    FDiagramContent->clear();
    FDiagramContent->SetSize(0, 0);
}

// Derives level, shape and size from the parent's level, so a parent must be done before its
// children. In the mind map levels 0 to 2 are boxes and deeper ones underlined labels.
void TDiagramWorker::ApplyLevel(TNode *ANode)
{
    ANode->FLevel = ANode->FParentNode ? ANode->FParentNode->FLevel + 1 : 0;
    static const qreal mindHeights[] = {40, 28, 20, 16};
    static const qreal treeHeights[] = {30, 18, 18, 18};
    // Levels below 3 share the last row: a mind map node at level 5 is 16 high, like one at level
    // 3.
    const int row = std::min(ANode->FLevel, 3);
    const qreal height = FMode == dmMindMap ? mindHeights[row] : treeHeights[row];
    if (FMode == dmTreeView)
        ANode->FShapeKind = FNodeShapeKind;
    else
        ANode->FShapeKind = ANode->IsMainLevel() ? skRoundRectangle : skBottomLine;
    // The title is centred, so the extra 20 leaves about 10 on each side: a text width of 61.4
    // gives a node 81 wide.
    const qreal width = std::round(QFontMetricsF(ANode->Font()).horizontalAdvance(ANode->FTitle)) + 20;
    ANode->SetSize(width, height);
}

// An index below zero or past the end appends. The node gets a size but no position, and a root is
// not stored in FRootNode; both are left to the caller.
TNode *TDiagramWorker::CreateNode(const QString &ATitle, TNode *AParent, int AIndex)
{
    TNode *node = AParent ? new TNode(this, ATitle) : new TRootNode(this, ATitle);
    node->FParentNode = AParent;
    node->FStyle.SetTheme(wtBlue);
    if (AParent) {
        if (AIndex < 0 || AIndex > AParent->FItems.size())
            AParent->FItems.append(node);
        else
            AParent->FItems.insert(AIndex, node);
    }
    // Needs the parent link and the style, since level and font decide the size.
    ApplyLevel(node);
    // Added as a top-level item: the tree parent is not the item's Qt parent. Hence pos() is in
    // content coordinates, which Layout, Bounds and PaintLinks rely on.
    FDiagramContent->addItem(node);
    return node;
}

void TDiagramWorker::BuildFromProject(bool AIsShowHideNode, bool AIsSelScope)
{
    Q_UNUSED(AIsSelScope) // the entry page is drawn whether hidden or not, in either scope
    if (!FEntryPage)
        return;
    FIsShowHideNode = AIsShowHideNode;
    setUpdatesEnabled(false);
    Clear();
    // Every node below the entry page, hidden ones counted.
    std::function<int(TBrimAbstractNode *)> count = [&count](TBrimAbstractNode *APage) {
        const QList<TBrimAbstractNode *> children = APage->NodeItems();
        int n = static_cast<int>(children.size());
        for (TBrimAbstractNode *c : children)
            n += count(c);
        return n;
    };
    // Hidden and deleted pages count too, so the gap follows the size of the project: an entry
    // page with 60 pages below gives 61 and step 1, even if most are hidden.
    FAllPageCount = 1 + count(FEntryPage);
    const bool team = FEntryPage->DocumentIsTeam();
    std::function<void(TBrimAbstractNode *, TNode *)> add = [&](TBrimAbstractNode *APage, TNode *AParent) {
        // Returning before the recursion drops the whole subtree. If the entry page itself is
        // skipped here, the root stays null and the calls below do nothing.
        if (team && (APage->IsDeleted() || APage->IsParentDeleted()))
            return;
        // A hidden page takes its subtree with it. The AParent test exempts the entry page.
        if (AParent && !AIsShowHideNode && !APage->IsShowNode())
            return;
        TNode *node = CreateNode(APage->TitleWithIndex(), AParent);
        node->SetPage(APage);
        if (!AParent)
            FRootNode = node;
        const QList<TBrimAbstractNode *> children = APage->NodeItems(); // a copy: the scratch list is shared
        for (TBrimAbstractNode *c : children)
            add(c, node);
    };
    add(FEntryPage, nullptr);
    // CreateNode gives each node the blue theme; the chosen one is put on here.
    EnumItems(FRootNode, [this](TNode *n) { n->FStyle.SetTheme(FTheme); });
    Layout();
    setUpdatesEnabled(true);
    FDiagramContent->Refresh();
}

// Visits a parent before its children, which ApplyLevel depends on. AAfterProc follows AProc on
// the same node, still ahead of the children. A null node is accepted, so callers can pass
// FRootNode unchecked. The callbacks must not change the child lists, as these are being iterated.
void TDiagramWorker::EnumItems(TNode *ANode, const std::function<void(TNode *)> &AProc,
                               const std::function<void(TNode *)> &AAfterProc)
{
    if (!ANode)
        return;
    if (AProc)
        AProc(ANode);
    if (AAfterProc)
        AAfterProc(ANode);
    for (TNode *c : ANode->Items())
        EnumItems(c, AProc, AAfterProc);
}

// The height a subtree needs: the heights of its leaves plus a gap between neighbours, but at
// least the node's own height. Three leaves of 16 with a gap of 12 give 16 + 28 + 28 = 72; a node
// without children gives its own height.
qreal TDiagramWorker::BandHeight(TNode *ANode) const
{
    const qreal gap = VerticalGap();
    qreal band = 0;
    bool first = true;
    std::function<void(TNode *)> walk = [&](TNode *n) {
        for (TNode *c : n->Items()) {
            if (c->Items().isEmpty()) {
                band += c->Height() + (first ? 0 : gap);
                first = false;
            }
            walk(c);
        }
    };
    walk(ANode);
    return std::max(band, ANode->Height());
}

// Needs the scopes of all nodes and the position of ANode. ATop is the top of the next child's
// band and moves down past each band in turn.
void TDiagramWorker::PlaceChildren(TNode *ANode, qreal &ATop)
{
    const qreal gap = VerticalGap();
    for (TNode *child : ANode->Items()) {
        // Children of levels 0 to 2 stand 104 away with the default gap of 52, deeper ones 52.
        const qreal hori = ANode->IsMainLevel() ? 2 * FNodeJointGap : FNodeJointGap;
        const qreal x = ANode->x() + ANode->Width() + hori;
        qreal y;
        // An only child is lined up with the height where its parent's link starts, so that the
        // link runs straight instead of bending by a few pixels.
        if (ANode->Items().size() == 1) {
            const qreal anchor =
                ANode->y() + (ANode->ShapeKind() == skBottomLine ? ANode->Height() : ANode->Height() / 2);
            y = child->ShapeKind() == skBottomLine ? anchor - child->Height()
                                                   : std::round(anchor - child->Height() / 2);
        } else {
            // Centred in its band: top 100, scope 72 and height 20 give y = 126.
            y = std::round(ATop + (child->Scope() - child->Height()) / 2);
        }
        child->setPos(x, y);
        // The recursion moves its own copy, so that this level advances by exactly the child's
        // scope and one gap. The child is positioned first because its children are placed
        // relative to it.
        qreal top = ATop;
        PlaceChildren(child, top);
        ATop += child->Scope() + gap;
    }
}

void TDiagramWorker::Layout()
{
    if (!FRootNode)
        return;
    const qreal p = FInnerPadding;
    const qreal gap = VerticalGap();
    if (FMode == dmTreeView) {
        FRootNode->setPos(p, p);
        // One running y is shared by all depths, so every node gets a row of its own, in the order
        // parent, then its subtree, then the next sibling.
        qreal y = p + FRootNode->Height() + gap;
        std::function<void(TNode *)> place = [&](TNode *AParent) {
            for (TNode *c : AParent->Items()) {
                // The 18 is the x at which PaintLinks drops the line from the parent, so both
                // values must change together. What remains, 40 or 20, is the length of the
                // horizontal piece.
                c->setPos(AParent->x() + 18 + (AParent->IsMainLevel() ? 40 : 20), y);
                y += c->Height() + gap;
                place(c);
            }
        };
        place(FRootNode);
    } else {
        // All scopes must be known before the first node is placed, because the root and each
        // child are centred in their bands.
        EnumItems(FRootNode, [this](TNode *n) { n->SetScope(BandHeight(n)); });
        FRootNode->setPos(p, (FRootNode->Scope() - FRootNode->Height()) / 2 + p);
        qreal top = p;
        PlaceChildren(FRootNode, top);
    }
    // The root counts too: alone, or taller than its children, it must fit.
    qreal right = 0, bottom = 0;
    EnumItems(FRootNode, [&](TNode *n) {
        right = std::max(right, n->x() + n->Width());
        bottom = std::max(bottom, n->y() + n->Height());
    });
    FDiagramContent->SetSize(2 * p + right, 2 * p + bottom);
    FDiagramContent->Refresh();
}

// The theme is also kept for nodes created later. The content is refreshed as a whole because
// links take their parent's stroke colour.
void TDiagramWorker::SetTheme(TWorkerTheme Value)
{
    FTheme = Value;
    EnumItems(FRootNode, [Value](TNode *n) {
        n->Style().SetTheme(Value);
        n->update();
    });
    FDiagramContent->Refresh();
}

// Reaches only the nodes that exist now and is not remembered: nodes made later start with the
// gradient on, so call it again after a build.
void TDiagramWorker::SetGradient(bool Value)
{
    EnumItems(FRootNode, [Value](TNode *n) {
        n->Style().IsGradient = Value;
        n->update();
    });
    FDiagramContent->Refresh();
}

// Null unless exactly one node is selected. The editing and moving commands go through here, so
// they do nothing while several nodes are selected.
TNode *TDiagramWorker::SelNode() const
{
    const QList<TNode *> list = SelNodeItems();
    return list.size() == 1 ? list.first() : nullptr;
}

QList<TNode *> TDiagramWorker::SelNodeItems() const
{
    QList<TNode *> list;
    EnumItems(FRootNode, [&list](TNode *n) {
        if (n->Selected())
            list << n;
    });
    return list;
}

// With null this just clears the selection.
void TDiagramWorker::SelectOnly(TNode *ANode)
{
    EnumItems(FRootNode, [ANode](TNode *n) { n->SetSelected(n == ANode); });
    if (ANode) {
        ANode->setFocus();
        ensureVisible(ANode);
    }
}

TNode *TDiagramWorker::NewChildNode()
{
    TNode *sel = SelNode();
    if (!sel)
        return nullptr;
    TNode *node = CreateNode(QStringLiteral("New Node"), sel);
    node->Style().SetTheme(FTheme);
    // Laid out before selecting, since ensureVisible has to scroll to the final position.
    Layout();
    SelectOnly(node);
    return node;
}

TNode *TDiagramWorker::NewSiblingNode()
{
    TNode *sel = SelNode();
    if (!sel || !sel->ParentNode())
        return nullptr;
    TNode *parent = sel->ParentNode();
    // Placed directly after the selected node. The root has no siblings and was turned away above.
    TNode *node = CreateNode(QStringLiteral("New Node"), parent, parent->Items().indexOf(sel) + 1);
    node->Style().SetTheme(FTheme);
    Layout();
    SelectOnly(node);
    return node;
}

void TDiagramWorker::SelChildNode()
{
    if (TNode *sel = SelNode(); sel && !sel->Items().isEmpty())
        SelectOnly(sel->Items().first());
}

void TDiagramWorker::SelParentdNode()
{
    if (TNode *sel = SelNode(); sel && sel->ParentNode())
        SelectOnly(sel->ParentNode());
}

void TDiagramWorker::SelBilingFirstNode()
{
    if (TNode *sel = SelNode(); sel && sel->ParentNode())
        SelectOnly(sel->ParentNode()->Items().first());
}

void TDiagramWorker::SelBilingLastNode()
{
    if (TNode *sel = SelNode(); sel && sel->ParentNode())
        SelectOnly(sel->ParentNode()->Items().last());
}

void TDiagramWorker::SelBilingNextNode()
{
    TNode *sel = SelNode();
    if (!sel || !sel->ParentNode())
        return;
    const QList<TNode *> &items = sel->ParentNode()->Items();
    const int i = items.indexOf(sel);
    // Stops at the last sibling without wrapping round or going on to a cousin.
    if (i + 1 < items.size())
        SelectOnly(items.at(i + 1));
}

void TDiagramWorker::SelBilingPriorNode()
{
    TNode *sel = SelNode();
    if (!sel || !sel->ParentNode())
        return;
    const QList<TNode *> &items = sel->ParentNode()->Items();
    const int i = items.indexOf(sel);
    if (i > 0)
        SelectOnly(items.at(i - 1));
}

void TDiagramWorker::SelAll()
{
    EnumItems(FRootNode, [](TNode *n) { n->SetSelected(true); });
}

void TDiagramWorker::SelNone()
{
    EnumItems(FRootNode, [](TNode *n) { n->SetSelected(false); });
}

// Takes content coordinates, so view positions go through mapToScene first. If nodes overlap, the
// first in tree order wins, a parent before its children.
TNode *TDiagramWorker::NodeAt(const QPointF &AContentPoint) const
{
    TNode *found = nullptr;
    EnumItems(FRootNode, [&](TNode *n) {
        if (!found && n->Bounds().contains(AContentPoint))
            found = n;
    });
    return found;
}

bool TDiagramWorker::MoveNode(TNode *ANode, TNode *ATarget)
{
    if (!ANode || !ATarget || !ANode->ParentNode())
        return false;
    // Climbs from the target to the root. Meeting the node on the way means the move would close a
    // loop, and every recursive walk would then run forever.
    for (TNode *t = ATarget; t; t = t->ParentNode())
        if (t == ANode)
            return false; // the node itself or its own subtree
    // Removed before it is appended, so dropping a node on its present parent makes it the last
    // child instead of listing it twice.
    ANode->ParentNode()->FItems.removeOne(ANode);
    ANode->FParentNode = ATarget;
    ATarget->FItems.append(ANode);
    // The depth may have changed for the whole subtree, and with it heights and shapes.
    EnumItems(ANode, [this](TNode *n) { ApplyLevel(n); });
    Layout();
    return true;
}

void TDiagramWorker::keyPressEvent(QKeyEvent *e)
{
    if (FReadonly) {
        QGraphicsView::keyPressEvent(e);
        return;
    }
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Insert: NewChildNode(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ctrl)
            NewChildNode();
        else
            NewSiblingNode();
        break;
    case Qt::Key_Left: SelParentdNode(); break;
    case Qt::Key_Right: SelChildNode(); break;
    case Qt::Key_Up: SelBilingPriorNode(); break;
    case Qt::Key_Down: SelBilingNextNode(); break;
    case Qt::Key_Home: SelBilingFirstNode(); break;
    case Qt::Key_End: SelBilingLastNode(); break;
    // Returns without accepting, so keys not handled here keep their normal effect in the view.
    default: QGraphicsView::keyPressEvent(e); return;
    }
    e->accept();
}

void TDiagramWorker::mousePressEvent(QMouseEvent *e)
{
    if (FReadonly) {
        QGraphicsView::mousePressEvent(e); // the preview only scrolls
        return;
    }
    setFocus();
    TNode *node = NodeAt(mapToScene(e->position().toPoint()));
    FMouseDownPoint = e->position().toPoint();
    if (!node) {
        SelNone();
        FDiagramContent->setFocusItem(nullptr);
        return;
    }
    // Other buttons leave selection and drag state alone when pressed on a node.
    if (e->button() != Qt::LeftButton)
        return;
    SelectOnly(node);
    FDragging = node;
    if (node != FRootNode)
        viewport()->setCursor(Qt::DragMoveCursor);
}

void TDiagramWorker::mouseMoveEvent(QMouseEvent *e)
{
    if (FReadonly || !FDragging) {
        QGraphicsView::mouseMoveEvent(e);
        return;
    }
    const QPoint p = e->position().toPoint();
    // Dragging the root pans the view. The start point is renewed at each move, so every step
    // scrolls by the latest distance only.
    if (FDragging == FRootNode) {
        const QPoint d = p - FMouseDownPoint;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - d.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y());
        FMouseDownPoint = p;
        return;
    }
    // The target may be the dragged node or one below it; it is marked all the same, and MoveNode
    // refuses it on release.
    TNode *target = NodeAt(mapToScene(p));
    if (target != FDropTargetNode) {
        if (FDropTargetNode)
            FDropTargetNode->SetIsTarget(false);
        FDropTargetNode = target;
        if (target)
            target->SetIsTarget(true);
    }
}

void TDiagramWorker::mouseReleaseEvent(QMouseEvent *e)
{
    if (FReadonly) {
        QGraphicsView::mouseReleaseEvent(e);
        return;
    }
    // The drag state is copied and reset first, so it is clean whether or not the move succeeds. A
    // click without movement has no target and moves nothing.
    TNode *dragged = FDragging;
    TNode *target = FDropTargetNode;
    FDragging = nullptr;
    FDropTargetNode = nullptr;
    viewport()->unsetCursor();
    if (target)
        target->SetIsTarget(false);
    if (dragged && target && dragged != FRootNode)
        MoveNode(dragged, target);
}

// ---------------------------------------------------------------- the picture

QString WriteDiagramPicture(TDiagramWorkerContent *AContent, const QString &AFileName, int ATileSide, int *ATiles)
{
    if (ATiles)
        *ATiles = 0;
    const qreal cw = AContent ? AContent->Width() : 0;
    const qreal ch = AContent ? AContent->Height() : 0;
    // Fractions are cut off, so a content 100.7 wide gives 100 pixels. A null content counts as
    // size 0 and is reported as empty.
    const qint64 w = static_cast<qint64>(std::floor(cw));
    const qint64 h = static_cast<qint64>(std::floor(ch));
    if (w < 1 || h < 1)
        return DiagramText(msgExportTreePictureEmpty, "The picture is empty.");
    // Prepared early because several exits below return it. Each pass replaces the first %d still
    // left, so the width goes in before the height; a translation with fewer placeholders is
    // simply left as it is.
    QString tooLarge = DiagramText(msgExportTreePictureTooLarge, "The picture (%d * %d) is too large to be written.");
    for (qint64 side : {w, h}) {
        const qsizetype at = tooLarge.indexOf(QLatin1String("%d"));
        if (at >= 0)
            tooLarge.replace(at, 2, QString::number(side));
    }
    // Exactly 20000 by 20000 still passes, being 400 million pixels; 100000 by 5000 does not.
    if (w > DiagramMaxSide || h > DiagramMaxSide || w * h > DiagramMaxPixels || ATileSide < 1)
        return tooLarge;
    QImage result(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return tooLarge;
    result.fill(Qt::transparent);
    // Rounds up so that a partial tile is counted: 9000 pixels in tiles of 4000 give 3 columns,
    // the last one 1000 wide.
    const int cols = static_cast<int>((w + ATileSide - 1) / ATileSide);
    const int rows = static_cast<int>((h + ATileSide - 1) / ATileSide);
    {
        QPainter out(&result);
        // Copies tile pixels with their alpha instead of blending them with what is already there.
        out.setCompositionMode(QPainter::CompositionMode_Source);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const int x0 = c * ATileSide;
                const int y0 = r * ATileSide;
                const int tw = static_cast<int>(std::min<qint64>(ATileSide, w - x0));
                const int th = static_cast<int>(std::min<qint64>(ATileSide, h - y0));
                QImage tile(tw, th, QImage::Format_ARGB32_Premultiplied);
                if (tile.isNull())
                    return tooLarge;
                tile.fill(Qt::transparent);
                {
                    // The inner block ends this painter before the tile is used as a source.
                    QPainter p(&tile);
                    // Source and target have the same size, so nothing is scaled. Rendering the
                    // scene includes the links and any selection outline showing at the time.
                    AContent->render(&p, QRectF(0, 0, tw, th), QRectF(x0, y0, tw, th), Qt::IgnoreAspectRatio);
                }
                out.drawImage(x0, y0, tile);
                if (ATiles)
                    ++*ATiles;
            }
    }
    // Written beside the target and renamed over it: never half a picture.
    TAtomicSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A file name without a suffix is written as PNG.
    QByteArray format = QFileInfo(AFileName).suffix().toLower().toLatin1();
    if (format.isEmpty())
        format = "png";
    QImageWriter writer(&file, format);
    if (!writer.write(result.convertToFormat(QImage::Format_ARGB32))) {
        // Drops the unfinished data, so a failed encode does not replace an existing file.
        file.cancelWriting();
        return writer.errorString();
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

} // namespace BrimDiagram
