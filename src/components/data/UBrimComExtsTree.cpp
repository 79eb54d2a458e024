// The tree component. Parsing, visibility and check propagation walk the
// node list without recursion, so a file with very deep nesting is safe.
#include "components/data/UBrimComExtsTree.h"

#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimWebHelpers.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Rounds the four edges, not position and size, so rectangles that share an edge still meet after
// rounding. The width can change a little: edges 1.4 and 3.6 become 1 and 4, a width of 3 instead
// of 2.2.
QRectF TreeRounded(const QRectF &R)
{
    return QRectF(QPointF(RoundHalfEven(R.left()), RoundHalfEven(R.top())),
                  QPointF(RoundHalfEven(R.right()), RoundHalfEven(R.bottom())));
}

QPointF TreeRoundedPoint(const QPointF &P)
{
    return QPointF(RoundHalfEven(P.x()), RoundHalfEven(P.y()));
}

// The few path commands the two icons use: M, L, H, V, C (absolute).
QPainterPath TreeParsePath(const QString &AData)
{
    // Commas and blanks match nothing and so act as separators. Numbers need a digit before the
    // point and must not use an exponent.
    static const QRegularExpression token(QStringLiteral("[MLHVCmlhvc]|-?\\d+(?:\\.\\d+)?"));
    QPainterPath path;
    QChar cmd;
    std::vector<qreal> nums;
    QPointF cur;
    // Draws the command only when enough numbers are there, then empties the list in either case.
    // The command letter stays set, so further numbers after it repeat the same command.
    const auto flush = [&]() {
        if (cmd == QLatin1Char('M') && nums.size() >= 2) {
            cur = QPointF(nums[0], nums[1]);
            path.moveTo(cur);
        } else if (cmd == QLatin1Char('L') && nums.size() >= 2) {
            cur = QPointF(nums[0], nums[1]);
            path.lineTo(cur);
        } else if (cmd == QLatin1Char('H') && !nums.empty()) {
            // H and V give one coordinate and take the other from cur. After a curve that ends at
            // 125,117, "H350" draws to 350,117, so each command has to leave cur at its end point.
            cur.setX(nums[0]);
            path.lineTo(cur);
        } else if (cmd == QLatin1Char('V') && !nums.empty()) {
            cur.setY(nums[0]);
            path.lineTo(cur);
        } else if (cmd == QLatin1Char('C') && nums.size() >= 6) {
            cur = QPointF(nums[4], nums[5]);
            path.cubicTo(QPointF(nums[0], nums[1]), QPointF(nums[2], nums[3]), cur);
        }
        nums.clear();
    };
    auto it = token.globalMatch(AData);
    while (it.hasNext()) {
        const QString t = it.next().captured();
        if (t.at(0).isLetter()) {
            flush();
            // Lower case letters are turned into their capitals, so their numbers are read as
            // absolute positions as well.
            cmd = t.at(0).toUpper();
        } else {
            nums.push_back(t.toDouble());
            // A command is drawn as soon as its last number arrives: six for C, one for H and V,
            // two for the others. The flush at the next letter or at the end therefore only drops
            // an incomplete rest.
            const size_t need = cmd == QLatin1Char('C') ? 6 : (cmd == QLatin1Char('H') || cmd == QLatin1Char('V')) ? 1 : 2;
            if (nums.size() == need)
                flush();
        }
    }
    flush();
    return path;
}

} // namespace

// Takes the prefixes off one text line in a fixed order: dots for the depth, then an optional
// marker, then one dash. "..[+]-Docs" gives Hierarchy 2, NtExpansion, the folder icon and the text
// "Docs". The depth is still raw here; ParseNodes limits it.
TBrimTreeEx::TNodeData::TNodeData(const QString &AText)
{
    QString rest = AText;
    int dots = 0;
    while (dots < rest.size() && rest.at(dots) == QLatin1Char('.'))
        ++dots;
    Hierarchy = dots;
    rest.remove(0, dots);
    // NtClose is the state in which the children are shown, and NtExpansion the one in which they
    // are hidden. UpdateChildVisibility and DrawExpander depend on this meaning.
    if (rest.startsWith(QLatin1String("[-]"))) {
        NodeType = NtClose;
        NodeIcon = NiFolder;
        rest.remove(0, 3);
    } else if (rest.startsWith(QLatin1String("[+]"))) {
        NodeType = NtExpansion;
        NodeIcon = NiFolder;
        rest.remove(0, 3);
    }
    // Just one dash goes, so a text that should begin with a dash needs two of them.
    if (rest.startsWith(QLatin1Char('-')))
        rest.remove(0, 1);
    NodeText = rest;
}

// The start values and limits 32, 16, 180 and 13, 5 appear again in PaintItemHeight and
// PaintIconSize, so change them together.
TBrimTreeEx::TBrimTreeEx(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                         int AZOrder)
    : TBrimMultiLinksTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FItemHeight(std::make_unique<TRange>(32, 16, 180, 1)), FSize(std::make_unique<TRange>(13, 5, 32, 1))
{
}

TBrimTreeEx::~TBrimTreeEx() = default;

void TBrimTreeEx::InitializeCom()
{
    TBrimMultiLinksTextComponent::InitializeCom();
    FSkinFlag = false;
    // DrawCom fills the background and draws the border itself.
    SetIsAutoDrawSkin(false);
    FIconVisible = true;
    FIconColor = BorderColor();
    SetSize(300, 391);
    SetTextSize(GetDefaultTextSize());
}

void TBrimTreeEx::InitFromModel()
{
    TBrimMultiLinksTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimTreeEx::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextTree];
}

// Rebuilds the nodes from the item lines. Expansion is applied only in preview; otherwise the
// nodes keep the visibility they were created with.
void TBrimTreeEx::DoSetText(const QString &AValue)
{
    ClearNodes();
    if (IsBlankText(AValue))
        InitDefaultText();
    JoinTextLines(FText);
    UpdateItemLinks(0, true);
    if (Items().isEmpty()) {
        // Without any item the method calls itself once with an empty text, which selects the
        // default text. FParsing ends the recursion if even that yields no items.
        if (FParsing)
            return;
        FParsing = true;
        DoSetText(QString());
        FParsing = false;
        return;
    }
    ParseNodes();
    if (IsPreview())
        ApplyExpansion();
    Repaint();
}

// Builds a flat list in which a parent precedes its children and a subtree is one unbroken run.
// The other methods find descendants by scanning forward from a node, so this order must be kept.
void TBrimTreeEx::ParseNodes()
{
    FNodeList.clear();
    FNodeList.reserve(Items().size());
    std::vector<int> stack; // the open ancestors of the next node
    for (const QString &line : Items()) {
        auto node = std::make_unique<TNodeData>(line);
        // The first node is forced to depth 0. Together with the limit below, this gives every
        // node deeper than 0 a parent, and UpdateChildVisibility uses ParentIndex without checking
        // it.
        if (FNodeList.empty()) {
            node->Hierarchy = 0;
        } else {
            TNodeData &prev = *FNodeList.back();
            // A line may be only one level deeper than the line before it. After "A", the line
            // "...B" gets depth 1 instead of 3.
            if (node->Hierarchy > prev.Hierarchy + 1)
                node->Hierarchy = prev.Hierarchy + 1;
            if (node->Hierarchy == prev.Hierarchy + 1)
                prev.IsLeaf = false;
        }
        const int index = static_cast<int>(FNodeList.size());
        // Nodes at the same depth or deeper can't be the parent, so they leave the stack and its
        // top is then the nearest ancestor. For A, .B, ..C, .D the last line removes C and B and
        // becomes a child of A.
        while (!stack.empty() && FNodeList[stack.back()]->Hierarchy >= node->Hierarchy)
            stack.pop_back();
        if (!stack.empty()) {
            node->ParentIndex = stack.back();
            FNodeList[stack.back()]->AddChildNodeIndex(index);
        }
        stack.push_back(index);
        FNodeList.push_back(std::move(node));
    }
}

// Sets the visibility of the descendants only; the node itself keeps its own. A node is visible
// when its parent is visible and open, so opening a node leaves the contents of closed nodes below
// it hidden.
void TBrimTreeEx::UpdateChildVisibility(int AIndex)
{
    // Parents come before their children, so one pass over the subtree sets
    // every descendant from its already updated parent.
    const int n = static_cast<int>(FNodeList.size());
    const int depth = FNodeList[AIndex]->Hierarchy;
    // The first node that is not deeper than the start node ends its subtree.
    for (int j = AIndex + 1; j < n && FNodeList[j]->Hierarchy > depth; ++j) {
        const TNodeData &parent = *FNodeList[FNodeList[j]->ParentIndex];
        FNodeList[j]->NodeVisiblestate = parent.NodeVisiblestate && parent.NodeType == NtClose;
    }
}

// Starting at the roots is enough, because each call covers the whole subtree below its root.
void TBrimTreeEx::ApplyExpansion()
{
    for (int i = 0; i < static_cast<int>(FNodeList.size()); ++i)
        if (FNodeList[i]->Hierarchy == 0)
            UpdateChildVisibility(i);
}

// Ignores indexes outside the list and leaves, so callers can pass on a hit without testing it
// first.
void TBrimTreeEx::ToggleAt(int AIndex)
{
    if (AIndex < 0 || AIndex >= static_cast<int>(FNodeList.size()) || FNodeList[AIndex]->IsLeaf)
        return;
    TNodeData &node = *FNodeList[AIndex];
    node.NodeType = node.NodeType == NtClose ? NtExpansion : NtClose;
    UpdateChildVisibility(AIndex);
    Repaint();
}

// Overwrites the state of all descendants, including those hidden in closed nodes.
void TBrimTreeEx::PropagateCheckDown(int AIndex)
{
    const int n = static_cast<int>(FNodeList.size());
    const TCheckBoxCheckeState state = FNodeList[AIndex]->CheckBoxCheckeState;
    const int depth = FNodeList[AIndex]->Hierarchy;
    for (int j = AIndex + 1; j < n && FNodeList[j]->Hierarchy > depth; ++j)
        FNodeList[j]->CheckBoxCheckeState = state;
}

// Works from the nearest parent to the root, since each parent's state is computed from children
// that must already be final.
void TBrimTreeEx::PropagateCheckUp(int AIndex)
{
    for (int p = FNodeList[AIndex]->ParentIndex; p >= 0; p = FNodeList[p]->ParentIndex) {
        bool all = true;
        bool none = true;
        for (int c : FNodeList[p]->ChildIndexs()) {
            all = all && FNodeList[c]->CheckBoxCheckeState == Checked;
            none = none && FNodeList[c]->CheckBoxCheckeState == NoChecked;
        }
        // One checked and one unchecked child make both flags false, which gives HalfCheacked. A
        // half checked child also clears both flags, so the half state carries on up to the root.
        FNodeList[p]->CheckBoxCheckeState = all ? Checked : none ? NoChecked : HalfCheacked;
    }
}

void TBrimTreeEx::CheckAt(int AIndex)
{
    if (AIndex < 0 || AIndex >= static_cast<int>(FNodeList.size()))
        return;
    TNodeData &node = *FNodeList[AIndex];
    // A half checked node becomes unchecked at the first click and checked at the next.
    node.CheckBoxCheckeState = node.CheckBoxCheckeState == NoChecked ? Checked : NoChecked;
    // The subtree goes first and the ancestors second; the clicked node's new state must be set
    // before either, as both calls read it.
    PropagateCheckDown(AIndex);
    PropagateCheckUp(AIndex);
    Repaint();
}

void TBrimTreeEx::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // DblClick gets no position, so it uses the one kept here.
    FLastDown = QPointF(X, Y);
    if (IsPreview()) {
        for (int i = 0; i < static_cast<int>(FNodeList.size()); ++i) {
            const TNodeData &node = *FNodeList[i];
            // The areas come from the last DrawCom. ToggleAt changes visibility at once but the
            // areas only at the next paint, which is why the visible state is tested along with
            // the area.
            if (node.NodeVisiblestate && !node.NodeArea.isEmpty() && node.NodeArea.contains(FLastDown)) {
                ToggleAt(i);
                break;
            }
        }
        if (FCheckBoxVisible)
            for (int i = 0; i < static_cast<int>(FNodeList.size()); ++i) {
                const TNodeData &node = *FNodeList[i];
                if (node.NodeVisiblestate && !node.CheckBoxArea.isEmpty() && node.CheckBoxArea.contains(FLastDown)) {
                    CheckAt(i);
                    break;
                }
            }
    }
    TBrimMultiLinksTextComponent::MouseDown(Button, Shift, X, Y);
    Repaint();
}

void TBrimTreeEx::DblClick()
{
    if (IsPreview()) {
        for (int i = 0; i < static_cast<int>(FNodeList.size()); ++i) {
            const TNodeData &node = *FNodeList[i];
            if (!node.NodeVisiblestate || node.ItemArea.isEmpty() || !node.ItemArea.contains(FLastDown))
                continue;
            // A press on the box or the expander has already been handled in MouseDown. Toggling
            // here as well would change the node once more.
            const bool onBox = !node.CheckBoxArea.isEmpty() && node.CheckBoxArea.contains(FLastDown);
            const bool onExpander = !node.NodeArea.isEmpty() && node.NodeArea.contains(FLastDown);
            if (!onBox && !onExpander)
                ToggleAt(i);
            break;
        }
    }
    TBrimMultiLinksTextComponent::DblClick();
}

void TBrimTreeEx::DoSetIsPreview(bool AValue)
{
    TBrimMultiLinksTextComponent::DoSetIsPreview(AValue);
    if (AValue)
        ApplyExpansion();
}

void TBrimTreeEx::DoSetBorderVisible(bool AValue)
{
    TBrimMultiLinksTextComponent::DoSetBorderVisible(AValue);
    // Reads the value back after the base class has handled it. PropertyToXML saves this flag as
    // "borderStyle".
    FSkinFlag = BorderVisible();
    Repaint();
}

// Copies the number only; the passed range stays with the caller. The same holds for
// SetItemHeight.
void TBrimTreeEx::SetIconSize(TRange *AValue)
{
    if (!AValue || AValue->Value() == FSize->Value())
        return;
    FSize->SetValue(AValue->Value());
    Repaint();
}

void TBrimTreeEx::SetNodeIconStyle(TTreeIconStyle AValue)
{
    if (AValue != isSquare && AValue != isArrow)
        return;
    FIconStyle = AValue;
    Repaint();
}

void TBrimTreeEx::SetIconColor(TAlphaColor AValue)
{
    FIconColor = AValue;
    Repaint();
}

void TBrimTreeEx::SetItemHeight(TRange *AValue)
{
    if (!AValue)
        return;
    FItemHeight->SetValue(AValue->Value());
    // The icon has to stay 2 smaller than the row. With a row height of 20 the maximum becomes 18,
    // and an icon size of 24 is lowered to 18.
    FSize->SetMax(FItemHeight->Value() - 2);
    if (FSize->Value() > FSize->Max())
        FSize->SetValue(FSize->Max());
    // The icon size and its limit may have changed as a side effect, so the editor is told about
    // IconSize too.
    if (PageLayer())
        if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
            editor->NotifyPropertiesChange(this, {QStringLiteral("IconSize")}, false);
    Repaint();
}

void TBrimTreeEx::SetIconVisible(bool AValue)
{
    FIconVisible = AValue;
    Repaint();
}

void TBrimTreeEx::SetCheckBoxVisible(bool AValue)
{
    FCheckBoxVisible = AValue;
    Repaint();
}

void TBrimTreeEx::SetTreeLineVisible(bool AValue)
{
    FTreeLineVisible = AValue;
    Repaint();
}

// Limits the stored height for painting. The finite test comes first because a NaN would pass
// through the clamp unchanged and spoil every row position.
qreal TBrimTreeEx::PaintItemHeight() const
{
    const float v = FItemHeight->Value();
    return std::isfinite(v) ? std::clamp<qreal>(v, 16, 180) : 32;
}

// Keeps the icon within the painted row height even when the stored size is larger: at height 16
// it is at most 14.
qreal TBrimTreeEx::PaintIconSize() const
{
    const float v = FSize->Value();
    return std::isfinite(v) ? std::clamp<qreal>(v, 5, std::max<qreal>(5, PaintItemHeight() - 2)) : 13;
}

QPainterPath TBrimTreeEx::NodeIconPath(TNodeIcon AIcon)
{
    // Both paths are parsed once, at the first call, and reused. Their coordinates are in a scale
    // of their own, which DrawNodeIcon fits to the icon area.
    static const QPainterPath file =
        TreeParsePath(QStringLiteral("M100,0 L700,0 L1000,300 L1000,1100 L100,1100 L100,0 M680,20 L680,320 L980,320"));
    static const QPainterPath folder = TreeParsePath(QStringLiteral(
        "M0,208 C0,208,0,117,125,117 H350 C350,117,437,117,437,208 V276 H890 C890,276,1024,276,1024,365 V826 "
        "C1024,826,1024,890,890,890 H125 C125,890,0,890,0,826 V208"));
    return AIcon == NiFolder ? folder : file;
}

void TBrimTreeEx::DrawExpander(TCanvas &Canvas, const TNodeData &ANode, float AOpacity)
{
    if (ANode.IsLeaf)
        return;
    QRectF box = ANode.NodeArea;
    // DrawCom reserves 13 pixels for the arrow style and 9 for the square; taking 2 off each side
    // brings the arrow to 9 as well.
    if (FIconStyle == isArrow)
        box.adjust(2, 2, -2, -2);
    // The half pixel moves the one pixel outline onto pixel centres, which keeps it sharp.
    box = TreeRounded(box).adjusted(0.5, 0.5, -0.5, -0.5);
    TStrokeBrush stroke(TBrushKind::Solid, 0xFF666666);
    stroke.Join = TStrokeJoin::Round;
    QPainterPath path;
    if (FIconStyle == isArrow) {
        // A closed node gets a triangle pointing right, an open one a triangle filling the lower
        // right corner.
        if (ANode.NodeType == NtExpansion) {
            const QPointF a = TreeRoundedPoint(QPointF(box.left() + box.width() / 4, box.top())) + QPointF(-0.5, 0);
            path.moveTo(a);
            path.lineTo(a.x(), box.bottom());
            path.lineTo(a.x() + box.width() / 2, box.center().y());
        } else {
            const QPointF a = TreeRoundedPoint(box.topRight()) + QPointF(-0.5, 0);
            path.moveTo(a);
            path.lineTo(a.x(), box.bottom() - 2);
            path.lineTo(box.left() + 2, box.bottom() - 2);
        }
        path.closeSubpath();
        Canvas.FillPath(path, AOpacity, TBrush(TBrushKind::Solid, 0xFF666666));
        Canvas.DrawPath(path, AOpacity, stroke);
        return;
    }
    path.addRect(box);
    const QPointF h = TreeRoundedPoint(QPointF(box.left(), box.center().y())) + QPointF(2, -0.5);
    path.moveTo(h);
    path.lineTo(box.right() - 2.5, h.y());
    // The horizontal bar alone is the minus of an open node; a closed node gets the vertical bar
    // too, which makes a plus.
    if (ANode.NodeType == NtExpansion) {
        const QPointF v = TreeRoundedPoint(QPointF(box.center().x(), box.top())) + QPointF(-0.5, 2);
        path.moveTo(v);
        path.lineTo(v.x(), box.bottom() - 2.5);
    }
    Canvas.DrawPath(path, AOpacity, stroke);
}

void TBrimTreeEx::DrawCheckBox(TCanvas &Canvas, const TNodeData &ANode, float AOpacity)
{
    const QRectF box = ANode.CheckBoxArea;
    DrawCheckMark(Canvas, box, 0xFF666666, ANode.CheckBoxCheckeState == Checked, AOpacity);
    // The half state is an unmarked box with a filled square inside. For the 12 pixel box the
    // margin is 3, so the square is 6 by 6.
    if (ANode.CheckBoxCheckeState == HalfCheacked) {
        const qreal dx = RoundHalfEven(box.width() / 4);
        const qreal dy = RoundHalfEven(box.height() / 4);
        Canvas.FillRect(box.adjusted(dx, dy, -dx, -dy), 0, 0, AllCorners, AOpacity,
                        TBrush(TBrushKind::Solid, 0xFF666666));
    }
}

void TBrimTreeEx::DrawNodeIcon(TCanvas &Canvas, const TNodeData &ANode, float AOpacity)
{
    const QRectF target = ANode.IconArea.adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath src = NodeIconPath(ANode.NodeIcon);
    const QRectF b = src.boundingRect();
    if (target.width() <= 0 || target.height() <= 0 || b.width() <= 0 || b.height() <= 0)
        return;
    // The smaller factor keeps the proportions. The file shape is 900 by 1100; in a 12 by 12
    // target the factor is 12/1100, so it is drawn about 9.8 wide and 12 high.
    const qreal s = std::min(target.width() / b.width(), target.height() / b.height());
    QTransform t;
    t.translate(target.center().x(), target.center().y());
    t.scale(s, s);
    // The transform steps act on the path in reverse order: its centre moves to the origin, then
    // it is scaled, then placed in the target. Mapping the path instead of scaling the canvas
    // keeps the line width unscaled.
    t.translate(-b.center().x(), -b.center().y());
    TStrokeBrush stroke(TBrushKind::Solid, FIconColor);
    Canvas.DrawPath(t.map(src), AOpacity, stroke);
}

// Needs the areas of the current paint, so DrawCom calls it after its row loop. The first loop
// draws the vertical lines from parents, the second the horizontal branch to each child.
void TBrimTreeEx::DrawTreeLines(TCanvas &Canvas, float AOpacity)
{
    TStrokeBrush dash(TBrushKind::Solid, 0xFF666666);
    dash.Dash = TStrokeDash::Dash;
    const qreal W = Width();
    const qreal H = Height();
    for (const auto &np : FNodeList) {
        const TNodeData &node = *np;
        if (!node.NodeVisiblestate || node.IsLeaf || node.NodeArea.isEmpty())
            continue;
        // Looks for the last direct child that has an area, so the line ends at the last child on
        // show and not at one that is hidden or below the edge.
        const TNodeData *last = nullptr;
        for (int c : node.ChildIndexs())
            if (FNodeList[c]->NodeVisiblestate && !FNodeList[c]->ItemArea.isEmpty())
                last = FNodeList[c].get();
        if (!last || W <= node.NodeArea.right())
            continue;
        const qreal x = node.NodeArea.center().x();
        qreal y1 = node.NodeArea.bottom() + 0.5;
        if (y1 > H)
            y1 = std::trunc(H) - 1 + 0.5;
        qreal y2 = last->ItemArea.center().y() + 0.5;
        if (last->ItemArea.bottom() > H)
            y2 = H;
        Canvas.DrawLine(QPointF(x, y1), QPointF(x, y2), AOpacity, dash);
    }
    for (const auto &np : FNodeList) {
        const TNodeData &node = *np;
        if (!node.NodeVisiblestate || node.ParentIndex < 0 || node.ItemArea.isEmpty())
            continue;
        const TNodeData &parent = *FNodeList[node.ParentIndex];
        if (parent.NodeArea.isEmpty())
            continue;
        // The branch runs to the leftmost part of the row: the expander, else the check box, else
        // the place of the icon, which is computed even when icons are switched off.
        QRectF first = !node.IsLeaf ? node.NodeArea : FCheckBoxVisible ? node.CheckBoxArea : node.IconArea;
        first = TreeRounded(first).translated(0.5, 0.5);
        const qreal y = RoundHalfEven(node.ItemArea.center().y()) + 0.5;
        // Childless nodes get a gap of 5 pixels before that part; for the others the line touches
        // the expander.
        const qreal end = node.ChildCount() == 0 ? first.left() - 5 : first.left();
        if (W > first.right() && H > node.ItemArea.bottom())
            Canvas.DrawLine(QPointF(parent.NodeArea.center().x(), y), QPointF(end, y), AOpacity, dash);
    }
}

// Lays out and paints the rows in one pass. The areas stored in the nodes here are what mouse
// handling and DrawTreeLines work with afterwards.
void TBrimTreeEx::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    const float opacity = AbsoluteOpacity();
    QRectF R = LocalRect();
    Canvas.FillRect(R, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    if (BorderVisible())
        Canvas.DrawRect(R.adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, opacity,
                        TStrokeBrush(TBrushKind::Solid, BorderColor()));
    R.adjust(1, 1, -1, -1);
    const qreal L = R.left() + 4;
    const qreal rowH = PaintItemHeight();
    const qreal iconSize = PaintIconSize();
    const qreal expander = FIconStyle == isArrow ? 13 : 9;
    const bool disabled = Status() == MsDisabled;
    const QFont font = CanvasFont();
    qreal top = R.top();
    for (int i = 0; i < static_cast<int>(FNodeList.size()); ++i) {
        TNodeData &node = *FNodeList[i];
        node.NodeArea = QRectF();
        QRectF linkArea;
        // Nodes that are hidden or past the limits lose their old areas, so they can't be hit, and
        // they don't advance top, so the next visible row closes the gap. The loop still visits
        // them to pass their empty link area to SetItemArea.
        if (!node.NodeVisiblestate || top > R.bottom() + rowH || i >= webcoms::MaxPaintRows) {
            node.IconArea = node.ItemArea = node.CheckBoxArea = QRectF();
        } else {
            const QRectF row(R.left(), top, R.width(), rowH);
            const qreal cy = row.center().y();
            // Very deep nodes lie beyond any width; their depth is capped.
            const qreal depth = std::min(node.Hierarchy, 100000);
            // Leaves get this rectangle too, without storing it, so their contents line up with
            // those of their siblings. At depth 2 with a 9 pixel expander, check box and a 13
            // pixel icon, the parts start at L+46, L+61 and L+79 and the text at L+98, for a whole
            // L.
            const QRectF exp = TreeRounded(QRectF(L + 6 + 20 * depth, cy - expander / 2, expander, expander));
            if (!node.IsLeaf)
                node.NodeArea = exp;
            qreal right = exp.right();
            node.CheckBoxArea = QRectF();
            if (FCheckBoxVisible) {
                node.CheckBoxArea = TreeRounded(QRectF(right + 6, cy - 6, 12, 12));
                right = node.CheckBoxArea.right();
            }
            node.IconArea = TreeRounded(QRectF(right + 6, cy - iconSize / 2, iconSize, iconSize));
            const qreal textLeft = (FIconVisible ? node.IconArea.right() : right) + 6;
            const QRectF text = TreeRounded(QRectF(QPointF(textLeft, row.top()), QPointF(R.right(), row.bottom())));
            node.ItemArea = row;
            // Only rows that fit completely are drawn. A row cut off at the bottom loses its
            // ItemArea and keeps an empty link area, so it takes no double click and gets no
            // branch line.
            if (row.bottom() <= R.bottom()) {
                if (i == SelectedIndex())
                    Canvas.FillRect(row, 0, 0, AllCorners, opacity,
                                    TBrush(TBrushKind::Solid, disabled ? 0xFFCCCCCC : SelectedColor()));
                const auto fits = [&](const QRectF &A) { return Width() > A.right() && Height() > A.bottom(); };
                if (fits(exp))
                    DrawExpander(Canvas, node, opacity);
                if (FCheckBoxVisible && fits(node.CheckBoxArea))
                    DrawCheckBox(Canvas, node, opacity);
                if (FIconVisible && fits(node.IconArea))
                    DrawNodeIcon(Canvas, node, opacity);
                if (text.width() > 0)
                    DrawItemText(Canvas, text, node.NodeText, font, disabled ? 0xFFCCCCCC : TextColor(),
                                 TTextAlign::Leading, TTextAlign::Center, opacity);
                linkArea = row;
            } else {
                node.ItemArea = QRectF();
            }
            top += rowH;
        }
        if (webcoms::SetItemArea(this, i, linkArea))
            DrawLinkFlag(Canvas, i);
    }
    if (FTreeLineVisible)
        DrawTreeLines(Canvas, opacity);
}

void TBrimTreeEx::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::PropertyToXML(AComNode);
    WritePropBool(QStringLiteral("borderStyle"), FSkinFlag);
    // A value that is not finite can't be rounded to an integer in a meaningful way, so the
    // default is written instead.
    WritePropInt(QStringLiteral("iconSize"), RoundHalfEven(std::isfinite(FSize->Value()) ? FSize->Value() : 13));
    WritePropInt(QStringLiteral("iconColor"), static_cast<quint32>(FIconColor));
    // These names are turned back into the enum by StrToEnum in XMLToProperty, so both sides must
    // use the same spelling.
    WritePropString(QStringLiteral("iconStyle"), FIconStyle == isArrow ? QStringLiteral("isArrow") : QStringLiteral("isSquare"));
    WritePropBool(QStringLiteral("iconVisible"), FIconVisible);
    WritePropInt(QStringLiteral("itemHeight"), RoundHalfEven(std::isfinite(FItemHeight->Value()) ? FItemHeight->Value() : 32));
    WritePropBool(QStringLiteral("checkboxvisible"), FCheckBoxVisible);
    WritePropBool(QStringLiteral("treelinevisible"), FTreeLineVisible);
}

void TBrimTreeEx::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::XMLToProperty(AComNode);
    // The reader is set to this component's node before the values below are read.
    XmlReader()->SetComXmlNode(AComNode);
    FSkinFlag = ReadPropBool(QStringLiteral("borderStyle"));
    // The values go straight into the fields, without the setters, so loading causes no repaint or
    // editor notice from here. PaintIconSize still limits the icon to the row height when
    // painting.
    FSize->SetValue(static_cast<float>(ReadPropInt(QStringLiteral("iconSize"))));
    FIconColor = ColorOfInt(ReadPropInt(QStringLiteral("iconColor")));
    FIconStyle = TEnumHelper<TTreeIconStyle>::StrToEnum(ReadPropString(QStringLiteral("iconStyle")));
    FIconVisible = ReadPropBool(QStringLiteral("iconVisible"));
    FItemHeight->SetValue(static_cast<float>(ReadPropInt(QStringLiteral("itemHeight"))));
    FCheckBoxVisible = ReadPropBool(QStringLiteral("checkboxvisible"));
    FTreeLineVisible = ReadPropBool(QStringLiteral("treelinevisible"));
}
