/*
 * Shows a project's pages and modules as a tree of boxes joined by curved links, and lets the user
 * edit, rearrange and export that tree. The view owns the scene and handles keys, mouse and drops
 * itself; nodes hold their own look, size and title editor and report renames back through
 * callbacks. Edits change the child lists, mark the touched nodes and the map as modified, and
 * then need a new layout pass, because positions are computed and not stored. Selection, clipboard
 * and drag state are plain pointers to live nodes, so they have to be dropped before a node is
 * freed. In this code the project is read to build the map, while edits stay in the nodes.
 */
#include "UMindMapContent.h"

#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSaveFile.h"

#include <QDateTime>
#include <QDir>
#include <QFontMetricsF>
#include <QGraphicsPixmapItem>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <algorithm>
#include <cmath>

namespace {

// Measuring, painting and the title editor all take their font from here, so the text drawn
// matches the width worked out for it. The size is kept at 1 pixel or more because Qt rejects a
// pixel size of zero or below.
QFont MindMapNodeFont(const TNodeStyle &AStyle)
{
    QFont f(AStyle.FontName);
    f.setPixelSize(qMax(1, qRound(AStyle.FontSize)));
    return f;
}

// The fill, the border and the selection frame are all built by this one helper, so their corners
// follow the same radius.
QPainterPath MindMapBoxPath(const QRectF &ABox, qreal ARadius)
{
    QPainterPath p;
    if (ARadius > 0)
        p.addRoundedRect(ABox, ARadius, ARadius);
    else
        p.addRect(ABox);
    return p;
}

} // namespace

// ---------------------------------------------------------------- TNode

TNode::TNode(TDiagramWorker *AWorker, TNode *AParentNode) : FParentNode(AParentNode), FWorker(AWorker)
{
    // The view finds the node under the cursor itself with NodeAt, so nodes take no mouse buttons
    // of their own.
    setAcceptedMouseButtons(Qt::NoButton);
}

// Frees the title editor but not the child nodes. Whoever deletes a branch has to gather its nodes
// first and delete each one, as RemoveBranch and the failure path of Clone do.
TNode::~TNode()
{
    if (FEdit) {
        // The editor's focus-out on its way must not reach a node being freed.
        FEdit->removeEventFilter(this);
        // Cleared before the delete so that an event sent by the dying editor no longer matches in
        // eventFilter.
        FEditObject = nullptr;
        delete FEdit.data();
    }
}

QRectF TNode::boundingRect() const { return QRectF(0, 0, FWidth, FHeight); }

// The root is 40 high, its children 32, their children 24 and everything deeper 20. The layout
// builds row heights from these numbers.
qreal TNode::HeightFor(int ALevel)
{
    switch (ALevel) {
    case 0: return 40;
    case 1: return 32;
    case 2: return 24;
    default: return 20;
    }
}

qreal TNode::WidthFor(const QString &ATitle, const TNodeStyle &AStyle, int ALevel)
{
    static const qreal pad[] = {50, 40, 30};
    const qreal text = qRound(QFontMetricsF(MindMapNodeFont(AStyle)).horizontalAdvance(ATitle));
    return text + (ALevel >= 0 && ALevel < 3 ? pad[ALevel] : 20);
}

void TNode::UpdateWidth()
{
    const qreal w = WidthFor(FTitle, FStyle, FLevel);
    if (!qFuzzyCompare(w, FWidth)) {
        // The scene has to be told before the size behind boundingRect changes, otherwise its
        // index keeps the old rectangle and leaves traces when repainting.
        prepareGeometryChange();
        FWidth = w;
    }
}

// Height, width allowance and shape all depend on the level, so a node that moves in the tree must
// pass through here. Pages from level 3 down are drawn as an underline, while modules keep their
// box at any depth. CreateNode and Clone assign the node type before they call this, since the
// shape choice asks IsPage.
void TNode::SetLevel(int ALevel)
{
    prepareGeometryChange();
    FLevel = ALevel;
    FHeight = HeightFor(ALevel);
    UpdateWidth();
    SetShapeKind(ALevel < 3 || !IsPage() ? skRoundRectangle : skBottomLine);
}

void TNode::SetTitle(const QString &Value)
{
    if (Value == FTitle)
        return;
    FTitle = Value;
    UpdateWidth();
    update();
}

void TNode::SetSelected(bool Value)
{
    if (Value != FSelected) {
        FSelected = Value;
        update();
    }
}

void TNode::SetIsTarget(bool Value)
{
    if (Value != FIsTarget) {
        FIsTarget = Value;
        update();
    }
}

void TNode::SetShapeKind(TNodeShapeKind Value)
{
    if (Value != FShapeKind) {
        FShapeKind = Value;
        update();
    }
}

// The flag is set on this node alone, but the half opacity goes to the whole branch. Clearing has
// to be done on the same top node, which then brings its descendants back to full opacity.
void TNode::SetIsCutStatus(bool Value)
{
    FIsCutStatus = Value;
    TDiagramWorker::EnumItems(this, [Value](TNode *n) { n->setOpacity(Value ? 0.5 : 1.0); });
}

void TNode::SetStyle(const TNodeStyle &Value)
{
    FStyle = Value;
    UpdateWidth();
    update();
}

void TNode::SetTheme(TWorkerTheme Value)
{
    FStyle.SetTheme(Value);
    update();
}

void TNode::SetGradient(bool Value)
{
    FStyle.IsGradient = Value;
    update();
}

// The title travels from the node to the page, so the map's text wins. The page is written only
// when its title differs, and a null page just removes the link.
void TNode::SetPage(TBrimAbstractNode *Value)
{
    FPage = Value;
    if (FPage && FPage->Title() != FTitle)
        FPage->SetTitle(FTitle);
}

// Looks at descendants at any depth but not at the node itself, which is why DeleteNode tests the
// node's own flag as well.
bool TNode::ChildIsSourceNode() const
{
    for (TNode *c : FItems)
        if (c->FIsSourceNode || c->ChildIsSourceNode())
            return true;
    return false;
}

QRgb TNode::FocusedSelectionColor() const { return AdjustBrightness(FStyle.PageStrokeColor, 0.3, false); }

// Copies the branch with its page IDs, styles and callbacks, but leaves out the source flag. The
// top copy carries the original's parent pointer although that parent does not list it yet, so the
// caller must link it. Child copies are pointed at their new parent here.
TNode *TNode::Clone() const
{
    auto *copy = new TNode(FWorker, FParentNode);
    try {
        copy->FNodeDataType = FNodeDataType;
        copy->FPageID = FPageID;
        copy->FStyle = FStyle;
        copy->FTitle = FTitle;
        copy->FOnRename = FOnRename;
        copy->FOnNodeRenameCheckFailed = FOnNodeRenameCheckFailed;
        copy->SetLevel(FLevel);
        if (scene())
            scene()->addItem(copy);
        for (TNode *c : FItems) {
            TNode *childCopy = c->Clone();
            childCopy->FParentNode = copy;
            copy->FItems.append(childCopy);
        }
    } catch (...) {
        // The copies made so far are collected before any is deleted, because the walk reads each
        // node's child list and would otherwise touch freed memory.
        QList<TNode *> all;
        TDiagramWorker::EnumItems(copy, [&all](TNode *n) { all.append(n); });
        qDeleteAll(all);
        throw;
    }
    return copy;
}

// Besides the scene, mousePressEvent calls this directly with a null option and widget to make the
// drag picture, so neither argument may be used here.
void TNode::paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *)
{
    APainter->setRenderHint(QPainter::Antialiasing, true);
    const bool page = IsPage();
    const QColor fill = QColor::fromRgba(page ? FStyle.PageColor : FStyle.ModulColor);
    const QColor stroke = QColor::fromRgba(page ? FStyle.PageStrokeColor : FStyle.ModulStrokeColor);
    const qreal thick = FStyle.StrokeThickness;
    // A pen is centred on its path, so the box is drawn in by half the stroke: a stroke of 2 moves
    // each side in by 1 and stays inside the bounding rectangle.
    const QRectF box = boundingRect().adjusted(thick / 2, thick / 2, -thick / 2, -thick / 2);
    const qreal radius = FShapeKind == skRoundRectangle ? (FLevel == 0 ? 6 : 4) : 0;
    QPen pen(stroke, thick, FStyle.StrokeDash);
    if (FShapeKind == skRoundRectangle || FShapeKind == skRectangle) {
        const QPainterPath path = MindMapBoxPath(box, radius);
        if (FStyle.IsGradient) {
            QLinearGradient g(box.topLeft(), box.bottomLeft());
            g.setColorAt(0, QColor::fromRgba(AdjustBrightness(fill.rgba(), 0.35, true)));
            g.setColorAt(1, fill);
            APainter->fillPath(path, g);
        } else {
            APainter->fillPath(path, fill);
        }
        if (FStyle.BorderVisible)
            APainter->strokePath(path, pen);
    } else if (FShapeKind == skBottomLine) {
        APainter->setPen(pen);
        APainter->drawLine(QPointF(0, box.bottom()), QPointF(FWidth, box.bottom()));
    }
    // While the title is being edited the line editor lies over the node, and text painted
    // underneath would show around it.
    if (!FIsEditTitle) {
        APainter->setFont(MindMapNodeFont(FStyle));
        APainter->setPen(QColor::fromRgba(page ? FStyle.PageFontColor : FStyle.ModulFontColor));
        APainter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine, FTitle);
    }
    QRgb frame = 0;
    if (FSelected) {
        // The strong frame colour is also kept while the title is edited, because the editor then
        // has the focus and the view itself does not. A selected node without focus gets a grey
        // frame, and selection takes precedence over the drop target mark.
        const bool focused = FIsEditTitle || (FWorker && FWorker->hasFocus());
        frame = focused ? FocusedSelectionColor() : 0xFFA0A0A0;
    } else if (FIsTarget) {
        frame = 0xFF41C7D6;
    }
    if (frame) {
        const QRectF sel = boundingRect().adjusted(1, 1, -1, -1);
        APainter->strokePath(MindMapBoxPath(sel, radius), QPen(QColor::fromRgba(frame), 2));
    }
}

// Passing false drops what was typed; CommitEdit is the way to keep it. The editor is created on
// first use and kept hidden between edits. It is a child of the viewport and not a scene item, so
// its place is worked out from the node's bounds each time it opens.
void TNode::SetIsEditTitle(bool Value)
{
    if (Value == FIsEditTitle)
        return;
    if (!Value) {
        CancelEdit();
        return;
    }
    FIsEditTitle = true;
    QWidget *host = FWorker ? FWorker->viewport() : nullptr;
    if (!FEdit && host) {
        FEdit = new QLineEdit(host);
        FEdit->setObjectName(QStringLiteral("MindMapTitleEditor"));
        FEdit->setMaxLength(60);
        FEdit->setFrame(false);
        FEdit->installEventFilter(this);
        FEditObject = FEdit.data();
        // The viewport owns the editor and may destroy it before the node goes. The raw pointer is
        // reset then, so eventFilter cannot match a dead object.
        connect(FEdit.data(), &QObject::destroyed, this, [this] { FEditObject = nullptr; });
    }
    if (FEdit && FWorker) {
        const QRect r = FWorker->mapFromScene(Bounds().adjusted(2, 2, -2, -2)).boundingRect();
        FEdit->setGeometry(r.adjusted(0, 0, 0, 0));
        FEdit->setFont(MindMapNodeFont(FStyle));
        FEdit->setText(FTitle);
        FEdit->selectAll();
        FEdit->show();
        FEdit->setFocus();
    }
    update();
}

void TNode::CancelEdit()
{
    // Must come before the editor is hidden: hiding a focused widget sends it a focus-out, and
    // eventFilter would commit the text that is being thrown away if the flag were still set.
    FIsEditTitle = false;
    if (FEdit)
        FEdit->hide();
    if (FWorker)
        FWorker->setFocus();
    update();
}

// Ends the edit with one of three results. Unchanged or blank text is dropped silently, a text
// that fails the file name check raises the alert callback and leaves the title alone, and a valid
// one becomes the title and triggers the rename callback. Calling it outside an edit does nothing.
void TNode::CommitEdit()
{
    if (!FIsEditTitle)
        return;
    const QString typed = FEdit ? FEdit->text() : FTitle;
    // Cleared first so that the focus-out caused by hiding the editor does not commit a second
    // time.
    FIsEditTitle = false;
    if (FEdit)
        FEdit->hide();
    // This cleaned copy serves only the test for blank input. The check and the stored title use
    // the text as typed.
    QString trimmed = typed;
    trimmed.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1F]")));
    trimmed = trimmed.trimmed();
    if (typed != FTitle && !trimmed.isEmpty()) {
        if (IsValidFileName(typed, false)) {
            SetTitle(typed);
            // The page takes the title when the map is applied, and shows changed.
            SetIsModified(true);
            if (FOnRename)
                FOnRename();
        } else if (FOnNodeRenameCheckFailed) {
            FOnNodeRenameCheckFailed(this);
        }
    }
    if (FWorker)
        FWorker->setFocus();
    update();
}

// Return and Enter commit and Escape cancels on key release, while the matching presses are
// swallowed so that the edit ends once. An empty field cancels instead of committing. Losing the
// focus commits, so clicking elsewhere keeps the text.
bool TNode::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched && AWatched == FEditObject) {
        if (AEvent->type() == QEvent::KeyRelease) {
            auto *k = static_cast<QKeyEvent *>(AEvent);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                if (FEdit->text().isEmpty())
                    CancelEdit();
                else
                    CommitEdit();
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                CancelEdit();
                return true;
            }
        } else if (AEvent->type() == QEvent::KeyPress) {
            // Keys typed into the editor never reach the diagram's commands.
            auto *k = static_cast<QKeyEvent *>(AEvent);
            if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
                return true;
        } else if (AEvent->type() == QEvent::FocusOut && FIsEditTitle) {
            CommitEdit();
        }
    }
    return QGraphicsObject::eventFilter(AWatched, AEvent);
}

// ---------------------------------------------------------------- TDiagramWorkerContent

TDiagramWorkerContent::TDiagramWorkerContent(TDiagramWorker *AWorker) : QGraphicsScene(AWorker), FWorker(AWorker) {}

// The links belong to the background, so nodes are painted over them. Nothing but the background
// colour is drawn while there is no root, as between clearing and rebuilding the map.
void TDiagramWorkerContent::drawBackground(QPainter *APainter, const QRectF &ARect)
{
    APainter->fillRect(ARect, QColor::fromRgba(Fill));
    TRootNode *root = FWorker->RootNode();
    if (!root)
        return;
    APainter->setRenderHint(QPainter::Antialiasing, true);
    const qreal thick = 1;
    TDiagramWorker::EnumItems(root, [&](TNode *parent) {
        for (TNode *child : parent->FItems) {
            const QRectF pb = parent->Bounds();
            const QRectF cb = child->Bounds();
            QPointF s(pb.right(), parent->ShapeKind() == skBottomLine ? pb.bottom() : qRound(pb.center().y()));
            QPointF e(cb.left(), child->ShapeKind() == skBottomLine ? cb.bottom() : qRound(cb.center().y()));
            // Shifting by half the line width centres a 1 unit line on a pixel. With a parent
            // ending at x 102 and centred at y 36 the link starts at (101.5, 35.5), runs 20 to the
            // right, curves to 6 left of the child and ends at the child's edge.
            s = QPointF(qRound(s.x()) - thick / 2, qRound(s.y()) - thick / 2);
            e = QPointF(qRound(e.x()) - thick / 2, qRound(e.y()) - thick / 2);
            QPainterPath path(s);
            path.lineTo(s.x() + 20, s.y());
            path.quadTo(QPointF(s.x() + 20, e.y()), QPointF(e.x() - 6, e.y()));
            path.lineTo(e);
            const QPen pen(QColor::fromRgba(parent->Style().LinkColor), thick);
            APainter->strokePath(path, pen);
            APainter->setPen(pen);
            APainter->setBrush(Qt::white);
            // The start depends on the parent alone, so the circles for all its children fall on
            // the same joint and cover the lines meeting there.
            APainter->drawEllipse(QPointF(s.x() + 20, s.y()), 3, 3);
        }
    });
}

// ---------------------------------------------------------------- TDiagramWorker

TDiagramWorker::TDiagramWorker(QWidget *AParent)
    : QGraphicsView(AParent), Clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    FDiagramContent = new TDiagramWorkerContent(this);
    setScene(FDiagramContent);
    setObjectName(QStringLiteral("MindMapWorker"));
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setRenderHint(QPainter::Antialiasing, true);
    // Zooming sets the transform without shifting the view towards the cursor or the centre; Qt's
    // own anchoring would add its own scrolling.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    FNewSiblingNodeTimer = new QTimer(this);
    FNewSiblingNodeTimer->setInterval(100);
    connect(FNewSiblingNodeTimer, &QTimer::timeout, this, &TDiagramWorker::NewSiblingTimerTick);
    setFocus();
}

TDiagramWorker::~TDiagramWorker()
{
    SetPresenterReleased();
    FSelNodeItems.clear();
    FClipboardList.clear();
    FRootNode = nullptr;
    // The nodes are freed here, while the view's members still exist. Left to Qt's deletion of
    // children they would go only after this class has been torn down. The lists and the root
    // pointer are emptied first so that nothing refers to them.
    FDiagramContent->clear();
}

// Stops every timer that could call back into the map, and sets a flag that the key handlers and
// timer callbacks check. The auto scroll and selection timers are created on demand and may not
// exist yet.
void TDiagramWorker::SetPresenterReleased()
{
    FIsPresenterReleased = true;
    FNewSiblingNodeTimer->stop();
    FNewSiblingNode = nullptr;
    if (FAutoScrollTimer)
        FAutoScrollTimer->stop();
    if (FSelectTimer)
        FSelectTimer->stop();
}

// Visits a node before its children, depth first. Each child list is copied before it is walked,
// so the callback may change the list, but it must not delete the node it is given, since the
// children are read from it afterwards. A null start is allowed.
void TDiagramWorker::EnumItems(TNode *ANode, const std::function<void(TNode *)> &AProc)
{
    if (!ANode)
        return;
    AProc(ANode);
    const QList<TNode *> children = ANode->FItems;
    for (TNode *c : children)
        EnumItems(c, AProc);
}

int TDiagramWorker::GetAllNodeCount() const
{
    int n = 0;
    EnumItems(FRootNode, [&n](TNode *) { ++n; });
    return n;
}

// Without a parent the new node becomes the root and replaces the root pointer; the former root is
// not freed here, so the scene has to be cleared beforehand. The node is added at the end of its
// parent's children and gets no position until the next Layout.
TNode *TDiagramWorker::CreateNode(TNode *AParent, const QString &ATitle, TNodeDataType AType)
{
    TNode *node = AParent ? new TNode(this, AParent) : new TRootNode(this, nullptr);
    node->FNodeDataType = AType;
    node->SetTheme(FTheme);
    node->SetGradient(FIsNodeGradient);
    node->SetTitle(ATitle);
    node->SetLevel(AParent ? AParent->Level() + 1 : 0);
    node->FOnRename = [this] { NodeRenamed(); };
    node->FOnNodeRenameCheckFailed = [this](TNode *n) { ShowRenameAlert(n); };
    FDiagramContent->addItem(node);
    if (AParent)
        AParent->FItems.append(node);
    else
        FRootNode = static_cast<TRootNode *>(node);
    return node;
}

// Mirrors a project branch as nodes, keeping the order of the children. The source flag set here
// tells nodes that stand for existing project entries from ones added in the map, which matters on
// deletion.
TNode *TDiagramWorker::BuildNode(TBrimAbstractNode *AProjectNode, TNode *AParent)
{
    TNode *node = CreateNode(AParent, AProjectNode->Title(), AProjectNode->NodeDataType());
    node->FPageID = AProjectNode->ID();
    node->FIsSourceNode = true;
    // The cast is valid only after the type test. If several pages report being last open, the one
    // visited last is selected.
    if (AProjectNode->NodeDataType() == ndtPageData && static_cast<TBrimPage *>(AProjectNode)->IsLastOpen())
        FLastOpenNode = node;
    const QList<TBrimAbstractNode *> children = AProjectNode->NodeItems();
    for (TBrimAbstractNode *c : children)
        BuildNode(c, node);
    return node;
}

// Rebuilds the whole map. Selection, clipboard and root pointers are let go before the scene is
// cleared, because clearing frees the nodes; ClearClipboard in particular still touches cut nodes.
// Without a manager, document or main module the map stays empty.
void TDiagramWorker::BuildFromProject(TProjectManager *AProjectManager)
{
    FProjectManager = AProjectManager;
    FSelNodeItems.clear();
    ClearClipboard();
    FRootNode = nullptr;
    FLastOpenNode = nullptr;
    FDiagramContent->clear();
    // The drag picture is an item of the scene and was freed by the clear above, so the pointer is
    // reset and the next drag makes a new one.
    FDragThumb = nullptr;
    TBrimDocument *doc = AProjectManager ? AProjectManager->Document() : nullptr;
    FEditable = doc && !AProjectManager->IsReadOnly();
    if (!doc || !doc->MainModule())
        return;
    BuildNode(doc->MainModule(), nullptr);
    Layout();
    viewport()->update();
    // Selecting waits 10 ms, so it runs from the event loop after this call has returned. The
    // pointer is tested again at that time because RemoveBranch resets it when the node is deleted
    // in between.
    if (FLastOpenNode) {
        if (!FSelectTimer) {
            FSelectTimer = new QTimer(this);
            FSelectTimer->setSingleShot(true);
            FSelectTimer->setInterval(10);
            connect(FSelectTimer, &QTimer::timeout, this, [this] {
                if (FLastOpenNode && !FIsPresenterReleased)
                    SetSel(FLastOpenNode);
            });
        }
        FSelectTimer->start();
    }
}

// ---------------------------------------------------------------- layout

qreal TDiagramWorker::SubtreeHeight(TNode *ANode)
{
    // Adds up the leaves below the node with 12 between them; nodes in the middle of the branch do
    // not count. Three leaves of 32 give 3 * 32 + 2 * 12 = 120. The result is never less than the
    // node's own height, which is also the answer for a leaf.
    qreal h = 0;
    bool first = true;
    std::function<void(TNode *)> walk = [&](TNode *n) {
        for (TNode *c : n->FItems) {
            if (c->FItems.isEmpty()) {
                if (!first)
                    h += 12;
                first = false;
                h += c->Height();
            } else {
                walk(c);
            }
        }
    };
    walk(ANode);
    // A lone child is lined up with its parent instead of being centred in the row, so the row
    // gets extra room. A root of 40 with one leaf of 32 gives 32 + 32 - 20 = 44.
    if (ANode->FItems.size() == 1)
        h = qMax(h, h + ANode->FItems.first()->Height() - ANode->Height() / 2);
    h = qMax(h, ANode->Height());
    ANode->FScope = h;
    return h;
}

void TDiagramWorker::LayoutChildren(TNode *ANode, qreal &AY, qreal &AMaxRight, qreal &AMaxBottom)
{
    // Places the children in a column to the right of the node, with a double gap after a main
    // level node. AY is the running top of the next row and grows by each child's branch height
    // plus 12. The node's own position must already be set, since the children are measured from
    // it.
    const qreal gap = ANode->IsMainLevel() ? 2 * FNodeJointGap : FNodeJointGap;
    const bool single = ANode->FItems.size() == 1;
    for (TNode *c : ANode->FItems) {
        const qreal hc = SubtreeHeight(c);
        const qreal x = ANode->x() + ANode->Width() + gap;
        qreal y;
        if (single) {
            // A lone child is tied to its parent's middle, or to the underline if the parent has
            // one. With a parent at y 50 and 40 high the line is at 70: a boxed child of 32 goes
            // to y 54, an underlined one of 20 to y 50.
            const qreal anchor = ANode->ShapeKind() == skBottomLine ? ANode->y() + ANode->Height()
                                                                    : ANode->y() + ANode->Height() / 2;
            y = c->ShapeKind() == skBottomLine ? qRound(anchor - c->Height()) : qRound(anchor - c->Height() / 2);
        } else {
            // Centres the child in its own branch. For a branch of 120, a child of 32 and a
            // running top of 20, y is 44 + 20 = 64 and the next row starts at 152.
            y = qRound((hc - c->Height()) / 2) + AY;
        }
        c->setPos(x, y);
        AMaxRight = qMax(AMaxRight, x + c->Width());
        AMaxBottom = std::max({AMaxBottom, y + c->Height(), ANode->y() + ANode->Height()});
        // The children start at the same running top as their parent's row.
        qreal childTop = AY;
        LayoutChildren(c, childTop, AMaxRight, AMaxBottom);
        AY = AY + hc + 12;
    }
}

// Recomputes every position and then the scene size. It has to run after each change to the tree,
// a title or a level, and before anything scrolls to a node, because bounds are out of date until
// then.
void TDiagramWorker::Layout()
{
    if (!FRootNode)
        return;
    const qreal p = FInnerPadding;
    const qreal h = SubtreeHeight(FRootNode);
    FRootNode->setPos(p, qRound((h - FRootNode->Height()) / 2) + p);
    qreal y = p;
    qreal maxRight = FRootNode->x() + FRootNode->Width();
    qreal maxBottom = FRootNode->y() + FRootNode->Height();
    LayoutChildren(FRootNode, y, maxRight, maxBottom);
    FContentSize = QSizeF(2 * p + maxRight, 2 * p + maxBottom);
    UpdateSceneRect();
    FDiagramContent->update();
}

void TDiagramWorker::UpdateSceneRect()
{
    FDiagramContent->setSceneRect(QRectF(QPointF(0, 0), FContentSize));
    // The scale is set as a whole and not multiplied onto the current one, so repeated calls do
    // not add up. Node positions stay unscaled.
    setTransform(QTransform::fromScale(FScale, FScale));
}

// Keeps the scale between 0.1 and 3 before comparing it: 5 becomes 3 and 0.1005 becomes 0.1. A
// difference of 0.001 or less is ignored, so going from 1 to 1.0005 changes nothing.
void TDiagramWorker::SetContentScale(double Value)
{
    if (Value <= 0.1 + 0.001)
        Value = 0.1;
    if (Value > 3)
        Value = 3;
    if (std::abs(Value - FScale) <= 0.001)
        return;
    FScale = Value;
    UpdateSceneRect();
}

void TDiagramWorker::resizeEvent(QResizeEvent *AEvent) { QGraphicsView::resizeEvent(AEvent); }

// ---------------------------------------------------------------- looks

void TDiagramWorker::SetTheme(TWorkerTheme Value)
{
    // Asking for the current theme again leaves everything as it is, including a background set
    // separately. A real change replaces that background with the theme's own.
    if (Value == FTheme)
        return;
    TNodeStyle probe;
    probe.SetTheme(Value); // an unknown value raises before anything changes
    FTheme = Value;
    EnumItems(FRootNode, [Value](TNode *n) { n->SetTheme(Value); });
    SetBackgroundColor(probe.BackgroundColor);
    if (FOnChangeTheme)
        FOnChangeTheme(probe.BackgroundColor);
    viewport()->update();
}

void TDiagramWorker::SetIsNodeGradient(bool Value)
{
    if (Value == FIsNodeGradient)
        return;
    FIsNodeGradient = Value;
    EnumItems(FRootNode, [Value](TNode *n) { n->SetGradient(Value); });
    viewport()->update();
}

void TDiagramWorker::SetBackgroundColor(QRgb Value)
{
    FBackgroundColor = Value;
    // Zero stands for no colour and is painted as white, while the stored value keeps the zero.
    FDiagramContent->Fill = Value ? Value : 0xFFFFFFFF;
    FDiagramContent->update();
}

void TDiagramWorker::SetIsEnable(bool Value)
{
    FIsEnable = Value;
    viewport()->setEnabled(Value);
}

// ---------------------------------------------------------------- selection

TNode *TDiagramWorker::SelectedNode() const { return FSelNodeItems.size() == 1 ? FSelNodeItems.first() : nullptr; }

void TDiagramWorker::SelNone()
{
    for (TNode *n : std::as_const(FSelNodeItems))
        n->SetSelected(false);
    FSelNodeItems.clear();
}

// Makes the node the only selected one; null keeps the present selection. Taking the focus also
// ends an open title edit, since the editor commits when it loses the focus. Call it after Layout
// so that it scrolls to the final position.
void TDiagramWorker::SetSel(TNode *ANode)
{
    if (!ANode)
        return;
    SelNone();
    ANode->SetSelected(true);
    FSelNodeItems.append(ANode);
    setFocus();
    EnsureVisible(ANode);
}

void TDiagramWorker::EnsureVisible(TNode *ANode) { ensureVisible(ANode->Bounds(), 0, 0); }

void TDiagramWorker::SelParentdNode()
{
    if (TNode *n = SelectedNode(); n && n->FParentNode)
        SetSel(n->FParentNode);
}

void TDiagramWorker::SelChildNode()
{
    if (TNode *n = SelectedNode(); n && !n->FItems.isEmpty())
        SetSel(n->FItems.first());
}

void TDiagramWorker::SelBilingPriorNode()
{
    TNode *n = SelectedNode();
    if (!n || !n->FParentNode)
        return;
    // Moving among siblings stops at the first and last one and does not wrap around.
    const qsizetype i = n->FParentNode->FItems.indexOf(n);
    if (i > 0)
        SetSel(n->FParentNode->FItems.at(i - 1));
}

void TDiagramWorker::SelBilingNextNode()
{
    TNode *n = SelectedNode();
    if (!n || !n->FParentNode)
        return;
    const qsizetype i = n->FParentNode->FItems.indexOf(n);
    if (i + 1 < n->FParentNode->FItems.size())
        SetSel(n->FParentNode->FItems.at(i + 1));
}

void TDiagramWorker::SelBilingFirstNode()
{
    if (TNode *n = SelectedNode(); n && n->FParentNode)
        SetSel(n->FParentNode->FItems.first());
}

void TDiagramWorker::SelBilingLastNode()
{
    if (TNode *n = SelectedNode(); n && n->FParentNode)
        SetSel(n->FParentNode->FItems.last());
}

// ---------------------------------------------------------------- actions

bool TDiagramWorker::CanExecuteAction(TMindMapAction Action) const
{
    // These rules serve both the view's action states and the commands, which ask again before
    // acting. A new child may go under the root, but siblings, deleting, copying, cutting and
    // renaming need a node with a parent, so the root is excluded.
    TNode *sel = SelectedNode();
    switch (Action) {
    case maNewChild:
    case maNewChildModul:
        return FEditable && sel;
    case maNewSibling:
    case maNewSiblingModul:
    case maDelete:
    case maCopy:
    case maCut:
        return FEditable && sel && sel->FParentNode;
    case maPasteChild:
        if (!sel || FClipboardList.isEmpty())
            return false;
        // Pasting into the copied or cut branch is refused. If A holds B and A is on the
        // clipboard, neither A nor B can be the target.
        for (TNode *c : FClipboardList)
            if (IsInBranch(sel, c))
                return false;
        return true;
    case maRename:
        return sel && sel->FParentNode;
    }
    throw ETalvikError(QStringLiteral("UnKnown Error."));
}

// The commands test their own preconditions, so running one that is not available does nothing.
// Only a value outside the enumeration raises an error.
void TDiagramWorker::ExecuteAction(TMindMapAction Action)
{
    switch (Action) {
    case maNewChild: NewChildNode(); return;
    case maNewSibling: NewSiblingNode(); return;
    case maNewChildModul: NewChildModul(); return;
    case maNewSiblingModul: NewSiblingModul(); return;
    case maDelete: DeleteNode(); return;
    case maCopy: Copy(); return;
    case maCut: Cut(); return;
    case maPasteChild: PasteChild(); return;
    case maRename: Rename(); return;
    }
    throw ETalvikError(QStringLiteral("UnKnown Error."));
}

// Climbs from the node to the root. A node counts as lying in its own branch.
bool TDiagramWorker::IsInBranch(const TNode *ANode, const TNode *ABranch) const
{
    for (const TNode *n = ANode; n; n = n->FParentNode)
        if (n == ABranch)
            return true;
    return false;
}

// The clipboard holds pointers to nodes in the map, not copies, so commands that change the tree
// empty it first. The type is reset last because the loop needs it to know whether the faded look
// has to be undone.
void TDiagramWorker::ClearClipboard()
{
    for (TNode *n : std::as_const(FClipboardList))
        if (FClipboardType == CtCut)
            n->SetIsCutStatus(false);
    FClipboardList.clear();
    FClipboardType = CtNone;
}

void TDiagramWorker::StartEdit(TNode *ANode)
{
    if (ANode && !ANode->IsEditTitle())
        ANode->SetIsEditTitle(true);
}

// The new node goes to the end of the parent's children, also when it was asked for as a sibling.
// With AEditNow off the title editor opens later from the timer; each further node restarts the
// count, so adding several in quick succession opens the editor only for the last.
void TDiagramWorker::AddNewNode(bool AChild, TNodeDataType AType, bool AEditNow)
{
    TNode *sel = SelectedNode();
    TNode *parent = AChild ? sel : (sel ? sel->FParentNode : nullptr);
    if (!parent)
        return;
    ClearClipboard();
    TNode *node = CreateNode(parent, MessageStrs[AType == ndtPageData ? msgPage : msgModule], AType);
    node->SetIsModified(true);
    parent->SetIsModified(true);
    FIsModified = true;
    Layout();
    SetSel(node);
    if (AEditNow) {
        StartEdit(node);
    } else {
        FNewSiblingNode = node;
        FNewSiblingElapsed = 0;
        FNewSiblingNodeTimer->start();
    }
}

// Ticks come every 100 ms and the editor opens on the fourth. By then the user may have selected
// something else, so the node must still be the only selected one.
void TDiagramWorker::NewSiblingTimerTick()
{
    FNewSiblingElapsed += FNewSiblingNodeTimer->interval();
    if (FNewSiblingElapsed < 400)
        return;
    FNewSiblingNodeTimer->stop();
    TNode *node = FNewSiblingNode;
    FNewSiblingNode = nullptr;
    if (node && !FIsPresenterReleased && FSelNodeItems.contains(node) && FSelNodeItems.size() == 1)
        StartEdit(node);
}

void TDiagramWorker::NewChildNode()
{
    if (CanExecuteAction(maNewChild))
        AddNewNode(true, ndtPageData, true);
}

void TDiagramWorker::NewSiblingNode()
{
    if (CanExecuteAction(maNewSibling))
        AddNewNode(false, ndtPageData, false);
}

void TDiagramWorker::NewChildModul()
{
    if (CanExecuteAction(maNewChildModul))
        AddNewNode(true, ndtModuleData, true);
}

void TDiagramWorker::NewSiblingModul()
{
    if (CanExecuteAction(maNewSiblingModul))
        AddNewNode(false, ndtModuleData, true);
}

// Detaches and frees a whole branch. Each pointer kept by the view is reset for every node in it
// before the first delete. Layout, selection and the modified mark are left to the caller.
void TDiagramWorker::RemoveBranch(TNode *ANode)
{
    QList<TNode *> all;
    EnumItems(ANode, [&all](TNode *n) { all.append(n); });
    if (ANode->FParentNode)
        ANode->FParentNode->FItems.removeAll(ANode);
    for (TNode *n : std::as_const(all)) {
        FSelNodeItems.removeAll(n);
        FClipboardList.removeAll(n);
        if (FLastClickNode == n)
            FLastClickNode = nullptr;
        if (FLastOpenNode == n)
            FLastOpenNode = nullptr;
        if (FNewSiblingNode == n)
            FNewSiblingNode = nullptr;
        if (FDropTargetNode == n)
            FDropTargetNode = nullptr;
        if (FDragNode == n)
            FDragNode = nullptr;
    }
    for (TNode *n : std::as_const(all))
        delete n;
}

// Reports the IDs of existing project pages in the branch for recycling; pages added in the map
// have nothing to recycle, and modules contribute only the pages inside them. The IDs and the
// parent are read before the branch is freed.
void TDiagramWorker::DeleteNode()
{
    if (!CanExecuteAction(maDelete))
        return;
    TNode *node = SelectedNode();
    ClearClipboard();
    if (node->FIsSourceNode || node->ChildIsSourceNode()) {
        QStringList ids;
        EnumItems(node, [&ids](TNode *n) {
            if (n->FIsSourceNode && n->IsPage())
                ids << n->FPageID;
        });
        if (FOnRecycleNode && !ids.isEmpty())
            FOnRecycleNode(ids);
    }
    TNode *parent = node->FParentNode;
    parent->SetIsModified(true);
    RemoveBranch(node);
    FIsModified = true;
    if (!FRootNode->FItems.isEmpty()) {
        Layout();
        SetSel(parent);
    } else {
        // When the last child of the root is gone, a fresh page is added and opened for renaming.
        // The root has to be selected first, because AddNewNode takes its parent from the
        // selection.
        SetSel(FRootNode);
        AddNewNode(true, ndtPageData, true);
    }
}

// Only remembers the node. The clone is made at each paste and the clipboard is kept afterwards,
// so one copy can be pasted several times.
void TDiagramWorker::Copy()
{
    if (!CanExecuteAction(maCopy))
        return;
    TNode *node = SelectedNode();
    ClearClipboard();
    FClipboardList.append(node);
    FClipboardType = CtCopyBranch;
}

void TDiagramWorker::Cut()
{
    if (!CanExecuteAction(maCut))
        return;
    TNode *node = SelectedNode();
    ClearClipboard();
    FClipboardList.append(node);
    FClipboardType = CtCut;
    node->SetIsCutStatus(true);
}

void TDiagramWorker::ApplyLevel(TNode *ANode, int ALevel)
{
    ANode->SetLevel(ALevel);
    for (TNode *c : ANode->FItems)
        ApplyLevel(c, ALevel + 1);
}

// Appends the branch to its new parent and refreshes the level, and with it the size, of every
// node in it. It returns false without a change for null, for the root, and for a target inside
// the moved branch, since such a cycle would make the tree walks endless.
bool TDiagramWorker::MoveNodeToParent(TNode *ANode, TNode *ANewParent)
{
    if (!ANode || !ANewParent || !ANode->FParentNode || IsInBranch(ANewParent, ANode))
        return false;
    TNode *old = ANode->FParentNode;
    old->FItems.removeAll(ANode);
    ANewParent->FItems.append(ANode);
    ANode->FParentNode = ANewParent;
    old->SetIsModified(true);
    ANewParent->SetIsModified(true);
    ANode->SetIsModified(true);
    ApplyLevel(ANode, ANewParent->Level() + 1);
    FIsModified = true;
    Layout();
    return true;
}

void TDiagramWorker::PasteChild()
{
    if (!CanExecuteAction(maPasteChild))
        return;
    TNode *target = SelectedNode();
    // Repainting is held back until all nodes are in place. Both ways out have to switch it on
    // again, or the view would stay frozen.
    setUpdatesEnabled(false);
    if (FClipboardType == CtCut) {
        // The list is copied because ClearClipboard empties it while also giving the nodes back
        // their full opacity.
        const QList<TNode *> nodes = FClipboardList;
        ClearClipboard();
        for (TNode *n : nodes)
            MoveNodeToParent(n, target);
    } else {
        QList<TNode *> made;
        try {
            for (TNode *n : std::as_const(FClipboardList)) {
                TNode *copy = n->Clone();
                made.append(copy);
                // MoveNodeToParent takes a node away from an existing parent, so the clone is
                // first hung beside its original. Copy refuses the root, so the original has a
                // parent.
                copy->FParentNode = n->FParentNode;
                n->FParentNode->FItems.append(copy);
                MoveNodeToParent(copy, target);
            }
        } catch (...) {
            // If a clone fails, those already pasted are taken out again and the map is laid out
            // without them before the error is passed on.
            for (TNode *copy : std::as_const(made))
                RemoveBranch(copy);
            setUpdatesEnabled(true);
            Layout();
            throw;
        }
    }
    setUpdatesEnabled(true);
    FIsModified = true;
    Layout();
    viewport()->update();
}

void TDiagramWorker::Rename()
{
    if (CanExecuteAction(maRename)) {
        ClearClipboard();
        StartEdit(SelectedNode());
    }
}

// Reached from CommitEdit through the rename callback. A new title changes the node's width, so
// everything to its right has to move.
void TDiagramWorker::NodeRenamed()
{
    FIsModified = true;
    Layout();
}

// An alert from an earlier attempt is found by its object name and deleted, so at most one is
// shown. The alert belongs to the view and not the viewport, hence the added viewport offset.
void TDiagramWorker::ShowRenameAlert(TNode *ANode)
{
    const QString name = QStringLiteral("__MINDMAP_RENAME_ALERT__");
    if (auto *old = findChild<TPageRenameAlert *>(name))
        delete old;
    auto *alert = new TPageRenameAlert(this);
    alert->setObjectName(name);
    alert->MeasureText(MessageStrs[msgProjectRenamePageErrorByFormat]);
    const QRect r = mapFromScene(ANode->Bounds()).boundingRect().translated(viewport()->pos());
    const int visibleBottom = viewport()->geometry().bottom();
    int y = r.bottom() + 4;
    // The alert normally sits below the node and moves above when less than one and a half node
    // heights remain underneath. For a node 40 high with its top at 320 and the visible bottom at
    // 400, 80 is below 100, so it goes above.
    if (visibleBottom - r.top() < 2.5 * r.height())
        y = r.top() - alert->height() - 4;
    alert->move(r.left() - 20, y);
    alert->ShowAlert(MessageStrs[msgProjectRenamePageErrorByFormat]);
}

void TDiagramWorker::NodeShowContextMenu()
{
    if (FOnNodeShowContextMenu)
        FOnNodeShowContextMenu();
}

// Adds a node for a page that already exists, looked up in the main module and then in the trash.
// It keeps the page's ID and counts as a source node, so deleting it later reports it for
// recycling again. Returns null, with nothing changed, for a missing target, document or page, or
// in read-only mode.
TNode *TDiagramWorker::DropTrashPage(TNode *ATarget, const QString &APageID)
{
    TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    if (!ATarget || !doc || FReadonly)
        return nullptr;
    TBrimAbstractNode *page = doc->MainModule()->FindNodeByID(APageID);
    if (!page && doc->TrashModule())
        page = doc->TrashModule()->FindNodeByID(APageID);
    if (!page)
        return nullptr;
    DragTargetNone();
    TNode *node = CreateNode(ATarget, page->Title(), page->NodeDataType());
    node->FPageID = APageID;
    node->FIsSourceNode = true;
    node->SetIsModified(true);
    ATarget->SetIsModified(true);
    FIsModified = true;
    Layout();
    SetSel(node);
    if (FOnTrashNodeDrag)
        FOnTrashNodeDrag(APageID);
    setFocus();
    return node;
}

// The view is disabled before the callback runs, so a second Escape during closing is ignored
// until the view is enabled again.
void TDiagramWorker::DoClose()
{
    if (!FIsEnable)
        return;
    FNewSiblingNodeTimer->stop();
    SetIsEnable(false);
    if (FOnCloseEvnet)
        FOnCloseEvnet();
}

// ---------------------------------------------------------------- keys

bool TDiagramWorker::event(QEvent *AEvent)
{
    // Qt sends this event before it fires a shortcut; accepting it makes the key arrive as an
    // ordinary key press. Only the key is compared, so C, V and X are claimed with or without a
    // modifier.
    if (AEvent->type() == QEvent::ShortcutOverride) {
        // The diagram's own keys win over the main window's shortcuts.
        auto *k = static_cast<QKeyEvent *>(AEvent);
        switch (k->key()) {
        case Qt::Key_Tab: case Qt::Key_Insert: case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Delete:
        case Qt::Key_F2: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
        case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Escape: case Qt::Key_C: case Qt::Key_V: case Qt::Key_X:
            AEvent->accept();
            return true;
        default: break;
        }
    }
    return QGraphicsView::event(AEvent);
}

// Only the clipboard keys act on the press. The remaining commands wait for the release.
void TDiagramWorker::keyPressEvent(QKeyEvent *AEvent)
{
    AEvent->accept();
    if (FDragging || FIsPresenterReleased || !FIsEnable || !SelectedNode())
        return;
    if (AEvent->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
        switch (AEvent->key()) {
        case Qt::Key_C: Copy(); break;
        case Qt::Key_V: PasteChild(); break;
        case Qt::Key_X: Cut(); break;
        default: break;
        }
    }
}

void TDiagramWorker::keyReleaseEvent(QKeyEvent *AEvent)
{
    AEvent->accept();
    // A held key also produces repeated release events, and without this test holding Enter would
    // keep adding nodes.
    if (FIsPresenterReleased || !FIsEnable || AEvent->isAutoRepeat())
        return;
    // With nothing selected, Escape is the only key that still works.
    if (!SelectedNode()) {
        if (AEvent->key() == Qt::Key_Escape && !FDragging)
            DoClose();
        return;
    }
    if (FDragging)
        return;
    const bool ctrl = AEvent->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    switch (AEvent->key()) {
    case Qt::Key_Tab: ctrl ? NewChildModul() : NewChildNode(); break;
    case Qt::Key_Insert: NewChildNode(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: ctrl ? NewSiblingModul() : NewSiblingNode(); break;
    case Qt::Key_Delete: DeleteNode(); break;
    case Qt::Key_F2: Rename(); break;
    case Qt::Key_Left: SelParentdNode(); break;
    case Qt::Key_Right: SelChildNode(); break;
    case Qt::Key_Up: SelBilingPriorNode(); break;
    case Qt::Key_Down: SelBilingNextNode(); break;
    case Qt::Key_Home: SelBilingFirstNode(); break;
    case Qt::Key_End: SelBilingLastNode(); break;
    case Qt::Key_Escape: DoClose(); break;
    default: break;
    }
}

// ---------------------------------------------------------------- mouse

TNode *TDiagramWorker::NodeAt(QPointF AScenePoint) const
{
    // If boxes overlap, the first node in tree order wins, so a parent comes before its children.
    // A point on empty ground gives null.
    TNode *found = nullptr;
    EnumItems(FRootNode, [&](TNode *n) {
        if (!found && n->Bounds().contains(AScenePoint))
            found = n;
    });
    return found;
}

void TDiagramWorker::DragTargetNone()
{
    EnumItems(FRootNode, [](TNode *n) { n->SetIsTarget(false); });
    FDropTargetNode = nullptr;
}

bool TDiagramWorker::ScrollBarsShown() const
{
    return horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0;
}

// Leaves the drop target alone, because mouseReleaseEvent calls this first and still needs the
// target afterwards.
void TDiagramWorker::StopDrag()
{
    FDragging = false;
    FDragNode = nullptr;
    if (FDragThumb)
        FDragThumb->hide();
    if (FAutoScrollTimer)
        FAutoScrollTimer->stop();
}

// A press on empty ground clears the selection and starts panning if there is something to scroll.
// A press with another button on a node only ends a drag, and contextMenuEvent does the selecting.
// A left press on a node selects it and prepares a drag.
void TDiagramWorker::mousePressEvent(QMouseEvent *AEvent)
{
    AEvent->accept();
    if (FReadonly || !FIsEnable)
        return;
    const QPointF sp = mapToScene(AEvent->pos());
    TNode *node = NodeAt(sp);
    if (!node) {
        StopDrag();
        setFocus();
        SelNone();
        if (ScrollBarsShown() && AEvent->button() == Qt::LeftButton) {
            FIsDraggingBackground = true;
            FLastPanPoint = AEvent->pos();
            viewport()->setCursor(Qt::ClosedHandCursor);
        }
        return;
    }
    if (AEvent->button() != Qt::LeftButton) {
        StopDrag();
        return;
    }
    FDragging = true;
    FDragNode = node;
    FMouseDownPoint = AEvent->pos();
    FLastPanPoint = AEvent->pos();
    SetSel(node);
    DragTargetNone();
    if (node == FRootNode) {
        if (ScrollBarsShown())
            viewport()->setCursor(Qt::ClosedHandCursor);
    } else {
        // The node is painted into a picture that follows the cursor. It stays hidden until the
        // mouse has really moved, and its high Z value keeps it above the nodes.
        QPixmap shot(node->Bounds().size().toSize());
        shot.fill(Qt::transparent);
        QPainter p(&shot);
        node->paint(&p, nullptr, nullptr);
        p.end();
        if (!FDragThumb) {
            FDragThumb = new QGraphicsPixmapItem();
            FDragThumb->setZValue(1000);
            FDragThumb->setOpacity(0.6);
            FDiagramContent->addItem(FDragThumb);
        }
        FDragThumb->setPixmap(shot);
        FDragThumb->hide();
    }
}

void TDiagramWorker::mouseMoveEvent(QMouseEvent *AEvent)
{
    AEvent->accept();
    // The root has no parent to move it from, so dragging it pans the map just as dragging the
    // background does.
    if (FIsDraggingBackground || (FDragging && FDragNode == FRootNode)) {
        const QPoint d = AEvent->pos() - FLastPanPoint;
        FLastPanPoint = AEvent->pos();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - d.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y());
        return;
    }
    if (!FDragging || !FDragNode)
        return;
    const QPointF sp = mapToScene(AEvent->pos());
    TNode *target = NodeAt(sp);
    EnumItems(FRootNode, [target](TNode *n) { n->SetIsTarget(n == target); });
    FDropTargetNode = target;
    const QPoint moved = AEvent->pos() - FMouseDownPoint;
    // The picture appears after more than 10 pixels in either direction: a move of 10 does not
    // show it, 11 does. Once visible it keeps following, even back near the start.
    if (FDragThumb && (FDragThumb->isVisible() || std::abs(moved.x()) > 10 || std::abs(moved.y()) > 10)) {
        FDragThumb->setPos(sp);
        FDragThumb->show();
        // Restarts the click interval, so a release within 400 ms of the last drag move is not
        // taken for the second click that starts a rename.
        FLastClickTime = Clock();
    }
    UpdateAutoScroll(AEvent->pos());
}

// Reorders a node among its siblings by the height of the drop, placing it before the first
// sibling whose top lies below the point, or last if there is none. With A, B and C at y 20, 60
// and 100, dropping A at 80 gives B, A, C.
void TDiagramWorker::DropOnSibling(TNode *ANode, QPointF AScenePoint)
{
    TNode *parent = ANode->FParentNode;
    if (!parent)
        return;
    QList<TNode *> &items = parent->FItems;
    TNode *found = nullptr;
    for (TNode *s : std::as_const(items))
        if (s->y() > AScenePoint.y()) {
            found = s;
            break;
        }
    const qsizetype at = items.indexOf(ANode);
    if (found) {
        // The node is already in that place, so the clipboard is kept and nothing is marked as
        // modified.
        if (found == ANode || (at + 1 < items.size() && items.at(at + 1) == found))
            return;
        ClearClipboard();
        items.removeAll(ANode);
        // The index is looked up after the removal, because taking the node out may have shifted
        // the sibling by one.
        items.insert(items.indexOf(found), ANode);
    } else {
        if (items.last() == ANode)
            return;
        ClearClipboard();
        items.removeAll(ANode);
        items.append(ANode);
    }
    parent->SetIsModified(true);
    ANode->SetIsModified(true);
    FIsModified = true;
    Layout();
}

void TDiagramWorker::mouseReleaseEvent(QMouseEvent *AEvent)
{
    AEvent->accept();
    if (FIsDraggingBackground) {
        FIsDraggingBackground = false;
        viewport()->unsetCursor();
    }
    if (!FDragging)
        return;
    // Saved before StopDrag, which resets the pointer. A release over another node moves the
    // branch there, over the node itself changes nothing, and over empty ground reorders it among
    // its siblings.
    TNode *node = FDragNode;
    const QPointF sp = mapToScene(AEvent->pos());
    StopDrag();
    if (!node)
        return;
    if (node == FRootNode) {
        viewport()->unsetCursor();
    } else if (FDropTargetNode) {
        TNode *target = FDropTargetNode;
        if (target != node) {
            ClearClipboard();
            MoveNodeToParent(node, target);
        }
        DragTargetNone();
    } else if (AEvent->pos() != FMouseDownPoint) {
        DropOnSibling(node, sp);
    }
    DragTargetNone();
    const qint64 now = Clock();
    // Two separate clicks on the same node start a rename when they are more than 400 ms and less
    // than 2 seconds apart. Clicks at 1000 and 1700 do so; clicks at 1000 and 1200 do not, and the
    // second then counts as a new first click.
    if (FLastClickNode == node && now - FLastClickTime > 400 && now - FLastClickTime < 2000) {
        FLastClickNode = nullptr;
        if (!node->IsEditTitle() && CanExecuteAction(maRename))
            Rename();
    } else {
        FLastClickNode = node;
        FLastClickTime = now;
    }
}

// Works for pages only; the root and modules are ignored. The drag is stopped so that the release
// following the double click finds nothing to drop, and the view is disabled before the callback
// so that the page is opened once.
void TDiagramWorker::mouseDoubleClickEvent(QMouseEvent *AEvent)
{
    AEvent->accept();
    TNode *node = NodeAt(mapToScene(AEvent->pos()));
    if (!node || node == FRootNode || !node->IsPage() || !FIsEnable)
        return;
    StopDrag();
    FLastClickNode = nullptr;
    SetIsEnable(false);
    if (FOnNodeDbClick)
        FOnNodeDbClick(node->FPageID);
}

void TDiagramWorker::contextMenuEvent(QContextMenuEvent *AEvent)
{
    TNode *node = NodeAt(mapToScene(AEvent->pos()));
    if (!node || !FIsEnable)
        return;
    // Selected before the menu is prepared, so the menu's commands apply to the node under the
    // cursor.
    SetSel(node);
    NodeShowContextMenu();
    if (FPopupMenu)
        FPopupMenu->popup(AEvent->globalPos());
}

// Scrolls while the cursor is within 40 pixels of an edge and the bar can still move that way. In
// a viewport 600 high, y 570 is past 560 and scrolls down by 20 per tick; in a corner both
// directions are active.
void TDiagramWorker::UpdateAutoScroll(QPoint AViewPoint)
{
    FAutoScrollDirection = TMindMapAutoScroll();
    if (!ScrollBarsShown())
        return;
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    const QSize vs = viewport()->size();
    if (AViewPoint.y() > vs.height() - 40 && v->value() < v->maximum())
        FAutoScrollDirection = {false, true, 0, 20};
    else if (AViewPoint.y() < 40 && v->value() > v->minimum())
        FAutoScrollDirection = {false, true, 0, -20};
    if (AViewPoint.x() > vs.width() - 40 && h->value() < h->maximum()) {
        FAutoScrollDirection.Horizontal = true;
        FAutoScrollDirection.OffsetX = 20;
    } else if (AViewPoint.x() < 40 && h->value() > h->minimum()) {
        FAutoScrollDirection.Horizontal = true;
        FAutoScrollDirection.OffsetX = -20;
    }
    if (!FAutoScrollDirection.Horizontal && !FAutoScrollDirection.Vertical) {
        if (FAutoScrollTimer)
            FAutoScrollTimer->stop();
        return;
    }
    if (!FAutoScrollTimer) {
        FAutoScrollTimer = new QTimer(this);
        FAutoScrollTimer->setInterval(10);
        connect(FAutoScrollTimer, &QTimer::timeout, this, &TDiagramWorker::AutoScrollTick);
    }
    if (!FAutoScrollTimer->isActive())
        FAutoScrollTimer->start();
}

void TDiagramWorker::AutoScrollTick()
{
    if (FIsPresenterReleased || !FDragging) {
        if (FAutoScrollTimer)
            FAutoScrollTimer->stop();
        return;
    }
    auto step = [](QScrollBar *bar, qreal d) {
        const int before = bar->value();
        bar->setValue(before + int(d));
        return bar->value() != before;
    };
    // Both active bars must have moved for scrolling to go on, so a diagonal scroll stops when
    // either reaches its end. The next mouse move works out the direction again and restarts the
    // timer for the bar that can still move.
    bool moved = true;
    if (FAutoScrollDirection.Vertical)
        moved = step(verticalScrollBar(), FAutoScrollDirection.OffSetY) && moved;
    if (FAutoScrollDirection.Horizontal)
        moved = step(horizontalScrollBar(), FAutoScrollDirection.OffsetX) && moved;
    if (!moved && FAutoScrollTimer)
        FAutoScrollTimer->stop();
}

// ---------------------------------------------------------------- trash drops

void TDiagramWorker::dragEnterEvent(QDragEnterEvent *AEvent)
{
    if (AEvent->mimeData()->hasFormat(MindMapTrashPageMime) && !FReadonly)
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TDiagramWorker::dragMoveEvent(QDragMoveEvent *AEvent)
{
    if (!AEvent->mimeData()->hasFormat(MindMapTrashPageMime) || FReadonly) {
        AEvent->ignore();
        return;
    }
    // A drop is offered only while a node is under the cursor, since the page has to go below
    // something. The highlight follows that node.
    TNode *target = NodeAt(mapToScene(AEvent->position().toPoint()));
    EnumItems(FRootNode, [target](TNode *n) { n->SetIsTarget(n == target); });
    if (target)
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TDiagramWorker::dropEvent(QDropEvent *AEvent)
{
    TNode *target = NodeAt(mapToScene(AEvent->position().toPoint()));
    const QString id = QString::fromUtf8(AEvent->mimeData()->data(MindMapTrashPageMime));
    // DropTrashPage clears the highlight itself when it succeeds; the refused cases have to do it
    // here.
    if (!target || id.isEmpty() || !DropTrashPage(target, id)) {
        DragTargetNone();
        AEvent->ignore();
        return;
    }
    AEvent->acceptProposedAction();
}

// ---------------------------------------------------------------- export

QSize TDiagramWorker::ExportSize() const
{
    // The picture is as large as the viewport if the whole scaled map fits in it, otherwise as
    // large as the map. Content of 800 x 300 at scale 1.5 is 1200 x 450, too wide for a view of
    // 1000 x 600, so the result is 1200 x 450.
    const QSizeF scaled = FContentSize * FScale;
    const QSize view = viewport()->size();
    if (view.width() >= scaled.width() && view.height() >= scaled.height())
        return view;
    return QSize(int(std::floor(scaled.width())), int(std::floor(scaled.height())));
}

// Covers the area row by row without gaps or overlaps, cutting the last column and row to size.
// For 2500 x 1000 with tiles of 1024 there are 3 columns and 1 row, with widths 1024, 1024 and
// 452. A size of zero or less gives no tiles.
QList<QRect> TDiagramWorker::ExportTiles(int AWidth, int AHeight, int ATileSize)
{
    QList<QRect> tiles;
    if (AWidth <= 0 || AHeight <= 0 || ATileSize <= 0)
        return tiles;
    const int cols = (AWidth + ATileSize - 1) / ATileSize;
    const int rows = (AHeight + ATileSize - 1) / ATileSize;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int x = c * ATileSize, y = r * ATileSize;
            tiles << QRect(x, y, qMin(ATileSize, AWidth - x), qMin(ATileSize, AHeight - y));
        }
    return tiles;
}

QImage TDiagramWorker::RenderImage()
{
    const QSize size = ExportSize();
    // Tested before any memory is taken. The product is computed in 64 bits because two large
    // sides would overflow an int.
    if (size.width() > ExportSideLimit || size.height() > ExportSideLimit
        || qint64(size.width()) * size.height() > ExportPixelLimit)
        throw EIngoreInfoError(MessageStrs[msgMindMapExportTooLarge]
                                   .arg(size.width())
                                   .arg(size.height())
                                   .arg(ExportSideLimit));
    QImage target(size, QImage::Format_ARGB32);
    if (target.isNull())
        throw ETalvikError(MessageStrs[msgFlowChartExportFailureByMemory]);
    const QSizeF scaled = FContentSize * FScale;
    // Centres a map smaller than the picture: 800 x 300 in 1000 x 600 starts at (100, 150).
    const QPointF offset((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2);
    const QRgb back = FRootNode ? FRootNode->Style().BackgroundColor : 0xFFFFFFFF;
    // Nothing of the editing state goes into the picture.
    QList<TNode *> marked = FSelNodeItems;
    for (TNode *n : marked)
        n->SetSelected(false);
    if (FDragThumb)
        FDragThumb->hide();
    for (const QRect &tile : ExportTiles(size.width(), size.height())) {
        QImage part(tile.size(), QImage::Format_ARGB32);
        part.fill(QColor::fromRgba(back));
        QPainter p(&part);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Each tile draws the same full scene, moved so that its own part falls on the tile's
        // origin.
        p.translate(offset - QPointF(tile.topLeft()));
        FDiagramContent->render(&p, QRectF(QPointF(0, 0), scaled), FDiagramContent->sceneRect());
        p.end();
        QPainter t(&target);
        // The target was never filled, so the tile must replace its pixels; blending would mix in
        // whatever was in memory.
        t.setCompositionMode(QPainter::CompositionMode_Source);
        t.drawImage(tile.topLeft(), part);
    }
    for (TNode *n : marked)
        n->SetSelected(true);
    return target;
}

void TDiagramWorker::ExportImage(const QString &AFileName)
{
    // The picture is finished before the file is touched, so a size or memory error thrown here
    // leaves an existing file as it was.
    const QImage image = RenderImage();
    // Written beside the target and moved over it, so a failed export leaves no half file.
    QString reason;
    if (!SaveImageAtomic(image, AFileName, nullptr, -1, &reason))
        throw ETalvikError(MessageStrs[msgExportFail] + QLatin1Char('\n') + QDir::toNativeSeparators(AFileName)
                           + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason));
}
