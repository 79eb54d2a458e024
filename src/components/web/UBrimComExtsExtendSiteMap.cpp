// The site map: an outline (one line per node, the depth given by leading
// dashes) drawn as a top-down tree of boxes with connector lines. Every walk
// over the tree uses its own stack, so outlines thousands of levels deep are
// measured, drawn and freed safely.
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimWebHelpers.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <utility>

namespace {

// SiteMapHalfGap has to stay half of SiteMapLevelGap: a parent draws its line down to the middle
// of the gap and each child draws its own up to the same place, so changing one value alone pulls
// the connectors apart.
constexpr qreal SiteMapLevelGap = 50;
constexpr qreal SiteMapHalfGap = 25;

// Every node below ARoot (ARoot first), parents before children, in the
// order of a depth-first walk.
QList<TBrimSiteMap::TBrimNode *> SiteMapPreOrder(TBrimSiteMap::TBrimNode *ARoot)
{
    QList<TBrimSiteMap::TBrimNode *> order;
    if (!ARoot)
        return order;
    std::vector<TBrimSiteMap::TBrimNode *> stack{ARoot};
    while (!stack.empty()) {
        TBrimSiteMap::TBrimNode *n = stack.back();
        stack.pop_back();
        order.append(n);
        // Pushed in reverse because the stack hands back the last entry first; this way the first
        // child and its whole subtree come out before the second child.
        for (auto it = n->Items.crbegin(); it != n->Items.crend(); ++it)
            stack.push_back(*it);
    }
    return order;
}

QStringList SiteMapNodeLines(const QString &AText)
{
    QString t = AText;
    // The pair goes first: replacing single CRs before it would turn each CRLF into two breaks and
    // add an empty line to the box.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

} // namespace

// ====================================================================== node

TBrimSiteMap::TBrimNode::TBrimNode(const QString &AText, int ALineIndex, int ALevel)
    : Level(ALevel), LineIndex(ALineIndex), Text(AText)
{
}

// Frees the nodes below this one where FIsDestroyChildNode is set. A lower node whose own flag is
// off is still deleted, but its children are left alive.
TBrimSiteMap::TBrimNode::~TBrimNode()
{
    if (!FIsDestroyChildNode)
        return;
    std::vector<TBrimNode *> stack(Items.begin(), Items.end());
    Items.clear();
    while (!stack.empty()) {
        TBrimNode *n = stack.back();
        stack.pop_back();
        if (n->FIsDestroyChildNode)
            stack.insert(stack.end(), n->Items.begin(), n->Items.end());
        // Emptied before the delete so that the nested destructor finds no children; otherwise it
        // would free nodes that are already on the stack.
        n->Items.clear();
        delete n;
    }
}

QJsonObject TBrimSiteMap::TBrimNode::AsJSONObject() const
{
    // Built bottom-up: a node's object is complete once its children's are.
    const auto own = [](const TBrimNode *n) {
        QJsonObject o;
        o.insert(QStringLiteral("Level"), n->Level);
        o.insert(QStringLiteral("Text"), n->Text);
        return o;
    };
    // A node in progress: Next is the index of the child to visit next, Items holds the objects of
    // the children already finished.
    struct TFrame
    {
        const TBrimNode *Node;
        int Depth;
        int Next;
        QJsonArray Items;
    };
    std::vector<TFrame> stack;
    stack.push_back({this, 0, 0, {}});
    QJsonObject result;
    while (!stack.empty()) {
        TFrame &top = stack.back();
        // A node at JsonDepthLimit is written with an empty Items array even if it has children,
        // which bounds the nesting of the result.
        if (top.Depth < JsonDepthLimit && top.Next < top.Node->Items.size()) {
            const TBrimNode *child = top.Node->Items.at(top.Next++);
            // This may move the frames in memory and leave top dangling, so the loop starts over
            // and fetches it again.
            stack.push_back({child, top.Depth + 1, 0, {}});
            continue;
        }
        QJsonObject o = own(top.Node);
        o.insert(QStringLiteral("Items"), top.Items);
        stack.pop_back();
        if (stack.empty())
            result = o;
        else
            stack.back().Items.append(o);
    }
    return result;
}

QString TBrimSiteMap::TBrimNode::AsJSON() const
{
    return QString::fromUtf8(QJsonDocument(AsJSONObject()).toJson(QJsonDocument::Compact));
}

// ====================================================================== component

TBrimSiteMap::TBrimSiteMap(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                           int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder)
{
    FConnectorPen = TStrokeBrush(TBrushKind::Solid, 0xFF666666);
    FConnectorPen.Thickness = 1;
}

TBrimSiteMap::~TBrimSiteMap()
{
    FreeTree();
}

void TBrimSiteMap::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimSiteMap::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetSizeModes(TDirections());
    SetNeedMeasureSize(true);
}

void TBrimSiteMap::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextSiteMap];
}

// A blank value brings the default outline back. FreeTree also clears FRoot, which is what makes
// DoBeforeMeasureSize build the tree again.
void TBrimSiteMap::DoSetText(const QString &AValue)
{
    if (IsBlankText(AValue))
        InitDefaultText();
    // The tree follows at the next measure.
    FreeTree();
}

void TBrimSiteMap::FreeTree()
{
    // The list holds every node; freeing them one by one (children lists
    // emptied first) never recurses.
    for (TBrimNode *n : std::as_const(FNodeList)) {
        n->Items.clear();
        delete n;
    }
    FNodeList.clear();
    FRoot = nullptr;
}

// Turns the outline into linked nodes, or into a one-box prompt when the lines do not form a
// single tree. Node i comes from line i, so LineIndex also serves as the index of its link and its
// item rectangle.
void TBrimSiteMap::BuildTree()
{
    FreeTree();
    FIsPromptTree = false;
    UpdateItemLinks(0, true);
    FMaxLevel = 0;
    FLevelsSeen = QJsonObject();
    TBrimLinks *links = LinkList();
    for (int i = 0; i < FTextItemsList.size(); ++i) {
        const QString line = FTextItemsList.at(i);
        int level = 0;
        // "--Team" gives level 2 and the text "Team"; dashes further along the line stay in the
        // text.
        while (level < line.size() && line.at(level) == QLatin1Char('-'))
            ++level;
        FLevelsSeen.insert(QString::number(level), true);
        FMaxLevel = std::max(FMaxLevel, level);
        QString text = line.mid(level);
        // A node takes one line of the outline, so a break inside its box is typed as a backslash
        // and an r: "Sales\rEurope" becomes two lines in one box.
        text.replace(QLatin1String("\\r"), QLatin1String("\r\n"));
        if (text.isEmpty())
            text = QStringLiteral(" ");
        FTextItemsList[i] = text;
        if (links && i < links->Count())
            links->Items[i]->Title = line;
        FNodeList.append(new TBrimNode(text, i, level));
    }
    int roots = 0;
    for (const TBrimNode *n : std::as_const(FNodeList))
        if (n->Level == 0)
            ++roots;
    // There must be one line at level 0 and no gap in the levels: 0, 1, 3 fails because 2 is
    // missing. An empty outline has no root and fails too, so first() below is not reached with an
    // empty list.
    bool wellFormed = roots == 1;
    for (int level = 0; wellFormed && level <= FMaxLevel; ++level)
        wellFormed = FLevelsSeen.contains(QString::number(level));
    if (wellFormed)
        wellFormed = LinkChildren();
    if (!wellFormed) {
        UsePromptTree();
        return;
    }
    FRoot = FNodeList.first();
}

bool TBrimSiteMap::LinkChildren()
{
    // A line one level deeper than an earlier line becomes its child when no
    // line between them is at that earlier line's level or shallower: the
    // nearest open line of each level, kept on a stack.
    std::vector<TBrimNode *> open;
    for (TBrimNode *n : std::as_const(FNodeList)) {
        const int level = n->Level;
        TBrimNode *parent = level > 0 && level - 1 < static_cast<int>(open.size()) ? open[level - 1] : nullptr;
        if (parent) {
            n->Parent = parent;
            parent->Items.append(n);
        }
        // Shrinking the stack closes the deeper branches. With levels 0, 1, 2, 1, 2 the fourth
        // line drops the third, so the fifth hangs under the fourth. Growing it past a skipped
        // level leaves null there, and a later line finds no parent.
        open.resize(level + 1, nullptr);
        open[level] = n;
    }
    // The first line can have no parent. A level 0 line further down has none either and is
    // rejected here, which is why BuildTree may take the first node as the root.
    for (int i = 1; i < FNodeList.size(); ++i)
        if (!FNodeList.at(i)->Parent)
            return false;
    return true;
}

void TBrimSiteMap::UsePromptTree()
{
    FreeTree();
    FIsPromptTree = true;
    // One link and one entry remain; the user's text stays as it is.
    const QString userText = FText;
    FText = QStringLiteral("--");
    UpdateItemLinks(0, true);
    FText = userText;
    const QString prompt = MessageStrs[msgComDefaultTextSiteMapErrorPrompt];
    FTextItemsList = QStringList{prompt};
    if (TBrimLinks *links = LinkList(); links && links->Count() > 0)
        links->Items[0]->Title = MessageStrs[msgLink];
    // The rejected outline's depth would otherwise still add rows and gaps to the measured size.
    FMaxLevel = 0;
    FNodeList.append(new TBrimNode(prompt, 0, 0));
    FRoot = FNodeList.first();
}

// Sets each node's text size, box width and the column width its subtree needs. Positions come
// later from PlaceColumns, box heights from ComputeLevelHeights.
void TBrimSiteMap::MeasureNode(TBrimNode *ARoot)
{
    const qreal lineH = std::ceil(MeasureText(QStringLiteral("^p")).height());
    const QList<TBrimNode *> order = SiteMapPreOrder(ARoot);
    // Children before parents: walk the pre-order backwards.
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        TBrimNode *n = *it;
        const QStringList lines = SiteMapNodeLines(n->Text);
        qreal widest = 0;
        for (const QString &l : lines)
            widest = std::max(widest, std::ceil(MeasureText(l.isEmpty() ? QStringLiteral(" ") : l).width()));
        n->TextWidth = static_cast<float>(widest);
        n->TextHeight = static_cast<float>(lines.size() * lineH);
        // NodeBox takes 20 of the 40 off again as space between neighbours, leaving 10 on each
        // side of the text. A text 30 wide gives max(70, 80) = 80, drawn as a box of 60.
        const qreal boxW = std::max<qreal>(widest + 40, 80);
        n->Box = QRectF(0, 0, boxW, 0);
        qreal children = 0;
        for (const TBrimNode *c : std::as_const(n->Items))
            children += c->Column.width();
        // A box of 80 over child columns of 90 and 130 gets a column of 220.
        n->Column = QRectF(0, 0, std::max(boxW, children), 0);
    }
}

void TBrimSiteMap::PlaceColumns()
{
    if (!FRoot)
        return;
    FRoot->Column.moveLeft(0);
    // Parents come first in this order, so a column's left edge is final before its children are
    // placed from it.
    for (TBrimNode *n : SiteMapPreOrder(FRoot)) {
        if (n->Items.isEmpty())
            continue;
        // Children side by side from the parent's left ...
        qreal x = n->Column.left();
        for (TBrimNode *c : std::as_const(n->Items)) {
            c->Column.moveLeft(x);
            x += c->Column.width();
        }
        // ... and centred under a wider parent.
        const qreal span = n->Items.last()->Column.right() - n->Items.first()->Column.left();
        // A column of 200 over children of 80 and 60 has 60 to spare: both move right by 30, from
        // 0 and 80 to 30 and 110.
        const qreal extra = n->Column.width() - span;
        if (extra > 0)
            for (TBrimNode *c : std::as_const(n->Items))
                c->Column.moveLeft(c->Column.left() + extra / 2);
    }
}

// Gives each box its own height and each level that of its tallest box. Texts 36 and 18 high give
// boxes of 56 and 50, so a level holding both is 56 high.
void TBrimSiteMap::ComputeLevelHeights()
{
    FLevelHeights = QList<float>(FMaxLevel + 1, 0.0f);
    for (TBrimNode *n : std::as_const(FNodeList)) {
        const qreal h = std::trunc(std::max<qreal>(n->TextHeight + 20, 50));
        n->Box.setHeight(h);
        if (n->Level >= 0 && n->Level < FLevelHeights.size())
            FLevelHeights[n->Level] = std::max(FLevelHeights[n->Level], static_cast<float>(h));
    }
}

// With level heights of 50 and 70, level 2 starts at 50 + 50 + 70 + 50 = 220.
float TBrimSiteMap::LevelTop(int ALevel) const
{
    qreal y = 0;
    for (int l = 0; l < ALevel && l < FLevelHeights.size(); ++l)
        y += FLevelHeights.at(l) + SiteMapLevelGap;
    return static_cast<float>(y);
}

void TBrimSiteMap::DoBeforeMeasureSize()
{
    TBrimTextComponent::DoBeforeMeasureSize();
    // The tree follows the text alone; a new font only measures it again.
    if (!FRoot)
        BuildTree();
    if (!FRoot)
        return;
    MeasureNode(FRoot);
    PlaceColumns();
    ComputeLevelHeights();
    qreal h = 0;
    for (float l : std::as_const(FLevelHeights))
        h += l;
    // There is one gap fewer than there are levels, as nothing hangs below the last row.
    h += SiteMapLevelGap * FMaxLevel;
    SetSize(static_cast<float>(FRoot->Column.width() - 20), static_cast<float>(h));
}

void TBrimSiteMap::DoBeforePaint(TCanvas &Canvas)
{
    TBrimTextComponent::DoBeforePaint(Canvas);
    // A text change leaves no tree until the next measure, and DrawCom draws nothing without one.
    if (!FRoot)
        MeasureSize();
}

QRectF TBrimSiteMap::NodeBox(const TBrimNode *ANode) const
{
    if (!ANode)
        return QRectF();
    // Centres the full box but returns it 20 narrower: a box of 80 in a column from 0 to 220 gives
    // left 70 and width 60, so its middle is at 100. That is why connectorX in DrawNode subtracts
    // 10 from the column's middle.
    const qreal left = std::trunc(ANode->Column.left() + (ANode->Column.width() - ANode->Box.width()) / 2);
    const qreal width = std::trunc(ANode->Box.width() - 20);
    const qreal height = std::trunc(ANode->Box.height());
    const qreal top = std::trunc(LevelTop(ANode->Level));
    return QRectF(left, top, width, height);
}

void TBrimSiteMap::DrawNode(TCanvas &Canvas, TBrimNode *ARoot)
{
    const float opacity = AbsoluteOpacity();
    const QFont font = CanvasFont();
    const auto connectorX = [this](const TBrimNode *n) {
        return static_cast<qreal>(RoundHalfEven(n->Column.width() / 2 + n->Column.left() - 10)) + FLineOffset;
    };
    for (TBrimNode *n : SiteMapPreOrder(ARoot)) {
        const QRectF box = NodeBox(n);
        if (n->LineIndex >= 0 && n->LineIndex < FItemRects.size())
            FItemRects[n->LineIndex] = box;
        Canvas.FillRect(box, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFFFFFFFF));
        Canvas.DrawRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, opacity, FConnectorPen);
        if (webcoms::SetItemArea(this, n->LineIndex, box))
            DrawLinkFlag(Canvas, n->LineIndex);
        const QRectF textRect(box.center().x() - n->TextWidth / 2, box.center().y() - n->TextHeight / 2,
                              n->TextWidth, n->TextHeight);
        DrawItemText(Canvas, textRect, n->Text, font, TextColor(), TTextAlign::Center, TTextAlign::Center, opacity);
        const qreal cx = connectorX(n);
        if (!n->Items.isEmpty()) {
            const float levelH = n->Level < FLevelHeights.size() ? FLevelHeights.at(n->Level) : 0;
            // Uses the height of the level, not of this box, so that the line meets the children
            // of a short box too. From top 0 and a level height of 50 the children start at 100:
            // the horizontal line runs at 74.5 and their own lines start at 75.
            const qreal busY = std::trunc(box.top() + levelH + SiteMapLevelGap) - 0.5 - SiteMapHalfGap;
            Canvas.DrawLine(QPointF(cx, box.bottom()), QPointF(cx, busY), opacity, FConnectorPen);
            Canvas.DrawLine(QPointF(connectorX(n->Items.first()), busY), QPointF(connectorX(n->Items.last()), busY),
                            opacity, FConnectorPen);
        }
        if (n->Parent)
            Canvas.DrawLine(QPointF(cx, std::trunc(box.top() - SiteMapHalfGap)), QPointF(cx, box.top()), opacity,
                            FConnectorPen);
    }
}

void TBrimSiteMap::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    if (!FRoot)
        return;
    // Sized before DrawNode, which skips rectangles that fall outside the list.
    FItemRects = QList<QRectF>(FNodeList.size());
    DrawNode(Canvas, FRoot);
}

void TBrimSiteMap::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("itemRect"), RectFArrayToStr(FItemRects));
}

void TBrimSiteMap::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    try {
        FItemRects = StrToRectFArray(ReadPropString(QStringLiteral("itemRect")));
    } catch (const std::exception &) {
        // The rectangles are only the last painting's; they come back then.
        FItemRects.clear();
    }
}
