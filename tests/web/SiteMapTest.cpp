// The site map: outline grammar, the correction prompt, box and column
// sizes, centring, its link areas and the rectangles it stores.
#include "WebTestSupport.h"

#include "components/web/UBrimComExtsExtend.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"

#include <QJsonArray>

using namespace webtest;

namespace {

// Returns null when the page cannot create the map. A helper with a return value cannot use
// ASSERT_TRUE, so the failure is only recorded here.
TBrimSiteMap *NewSiteMap(TBasicPage &APage, const QString &AText)
{
    auto *map = APage.Create<TBrimSiteMap>(QStringLiteral("SiteMap"), QPointF(0, 0));
    EXPECT_TRUE(map);
    if (map)
        map->SetText(AText);
    return map;
}

// The number of leading dashes is a line's level. An outline is accepted if its first line is the
// only one at level 0 and each deeper line has an open parent exactly one level up. Otherwise a
// single node with the prompt message replaces the whole tree.
TEST(WebSiteMap, PromptCases)
{
    struct TCase
    {
        const char *Text;
        bool Prompt;
    };
    const TCase cases[] = {
        {"Home", false},
        {"Home\n-A\n--B\n-C", false},
        {"Home\nOther", true},          // two level-0 lines
        {"-A\nHome\n-B", true},         // the root is not first: it has no parent
        {"Home\n-A\n---C", true},       // level 2 never occurs
        {"Home\n-A\n--B\n-C\n---D", true}, // D's level-2 parent is closed by C
        {"Home\n-A\n--B\n---C\n--D", false},
        {"Home\n---", true},
    };
    TBasicPage page;
    for (const TCase &c : cases) {
        TBrimSiteMap *map = NewSiteMap(page, QString::fromUtf8(c.Text));
        ASSERT_TRUE(map->Root()) << c.Text;
        EXPECT_EQ(map->IsPromptTree(), c.Prompt) << c.Text;
        if (c.Prompt) {
            // The prompt node replaces the user's nodes completely, so one link and one entry are
            // left, and the link has the general title.
            EXPECT_EQ(map->Nodes().size(), 1) << c.Text;
            EXPECT_EQ(map->Root()->Text, MessageStrs[msgComDefaultTextSiteMapErrorPrompt]);
            EXPECT_EQ(LinkCount(map), 1);
            EXPECT_EQ(EntryCount(map), 1);
            EXPECT_EQ(map->LinkList()->Items[0]->Title, MessageStrs[msgLink]);
            // The user's text stays as typed.
            EXPECT_EQ(map->Text(), QString::fromUtf8(c.Text));
        } else {
            EXPECT_EQ(LinkCount(map), map->Nodes().size()) << c.Text;
        }
    }
}

TEST(WebSiteMap, OneNodeAndTheDefaultOutline)
{
    TBasicPage page;
    TBrimSiteMap *home = NewSiteMap(page, QStringLiteral("Home"));
    // A node's Box includes the gap of 20 to its right neighbour, and NodeBox is the part that is
    // drawn: 80 - 20 = 60.
    EXPECT_EQ(home->Root()->Box.width(), 80);
    EXPECT_EQ(home->NodeBox(home->Root()), QRectF(0, 0, 60, 50));
    EXPECT_EQ(home->Size(), QSizeF(60, 50));
    EXPECT_EQ(home->SizeModes(), TDirections());

    // An empty text gives the built-in outline: a root, four children and two grandchildren under
    // the first child, seven nodes in all.
    TBrimSiteMap *map = NewSiteMap(page, QString());
    ASSERT_FALSE(map->IsPromptTree());
    EXPECT_EQ(map->MaxLevel(), 2);
    const QList<TBrimSiteMap::TBrimNode *> &nodes = map->Nodes();
    ASSERT_EQ(nodes.size(), 7);
    // The node holds the text with its dash removed and the typed backslash and r turned into a
    // line break. The link title below keeps the line as it was typed.
    EXPECT_EQ(nodes.at(4)->Text, QStringLiteral(" About us\r\nCompany"));
    EXPECT_EQ(map->Items().at(4), nodes.at(4)->Text);
    EXPECT_EQ(map->LinkList()->Items[4]->Title, QStringLiteral("- About us\\rCompany"));
    EXPECT_EQ(nodes.at(0)->Items.size(), 4);
    EXPECT_EQ(nodes.at(1)->Items.size(), 2);
    // The two-line box is a line taller than the others when that passes 50.
    const float oneLine = nodes.at(5)->TextHeight;
    EXPECT_EQ(nodes.at(4)->TextHeight, 2 * oneLine);
    // A box is its text height plus 20, but at least 50 high. With lines of 14 two lines give 48,
    // which is raised to 50; with lines of 18 they give 56.
    EXPECT_EQ(nodes.at(4)->Box.height(), std::trunc(std::max(2 * oneLine + 20.0f, 50.0f)));
    // Levels count from 0, so a MaxLevel of 2 means three heights.
    EXPECT_EQ(map->LevelHeights().size(), 3);
    // The 100 is two gaps of 50 between the three levels.
    EXPECT_EQ(map->Height(), map->LevelHeights().at(0) + map->LevelHeights().at(1) + map->LevelHeights().at(2) + 100);
    // The gap of 20 after the last column does not belong to the map.
    EXPECT_EQ(map->Width(), nodes.at(0)->Column.width() - 20);
}

TEST(WebSiteMap, ChildrenAreCentredUnderAWiderParentAndParentsOverWiderChildren)
{
    TBasicPage page;
    TBrimSiteMap *wide = NewSiteMap(page, QStringLiteral("A very very long home page title\n-a"));
    const TBrimSiteMap::TBrimNode *root = wide->Root();
    const TBrimSiteMap::TBrimNode *child = root->Items.first();
    EXPECT_GT(root->Column.width(), child->Column.width());
    // The narrower subtree is centred in the parent's column, not placed at its left edge.
    EXPECT_EQ(child->Column.center().x(), root->Column.center().x());
    EXPECT_EQ(wide->NodeBox(root).left(), 0);

    TBrimSiteMap *narrow = NewSiteMap(page, QStringLiteral("H\n-a\n-b\n-c"));
    const TBrimSiteMap::TBrimNode *top = narrow->Root();
    EXPECT_EQ(top->Column.width(), 3 * 80);
    EXPECT_EQ(top->Items.at(1)->Column.left(), 80);
    // The root's box of 80 is centred over three columns, (240 - 80) / 2 = 80. The third child
    // starts at 2 * 80 = 160, below the root's 50 and a gap of 50.
    EXPECT_EQ(narrow->NodeBox(top), QRectF(80, 0, 60, 50));
    EXPECT_EQ(narrow->NodeBox(top->Items.at(2)), QRectF(160, 100, 60, 50));
    // 240 less the last gap of 20 is 220, and 50 + 50 + 50 is 150.
    EXPECT_EQ(narrow->Size(), QSizeF(220, 150));
}

TEST(WebSiteMap, BoxesAreDrawnJoinedAndClickable)
{
    TBasicPage page;
    TBrimSiteMap *map = NewSiteMap(page, QStringLiteral("H\n-a\n-b\n-"));
    // A dash with nothing after it still makes a node, whose text is one space.
    EXPECT_EQ(map->Nodes().at(3)->Text, QStringLiteral(" "));
    // The map lies at the page's origin, so image pixels are map coordinates. The root spans 80 to
    // 140, which puts its centre line at x = 110.
    const QImage image = Shot(page, QRectF(0, 0, map->Width(), map->Height()));
    EXPECT_EQ(image.pixel(100, 0), Rgb(0xFF666666));  // root box outline
    EXPECT_EQ(image.pixel(110, 60), Rgb(0xFF666666)); // line down from the root
    // x = 60 lies between the centres of the first two children, 30 and 110, where only the
    // horizontal line passes.
    EXPECT_EQ(image.pixel(60, 74), Rgb(0xFF666666));  // the bus under it
    EXPECT_EQ(image.pixel(110, 90), Rgb(0xFF666666)); // line down to the middle child
    // Beside the root's line and above the horizontal one, so nothing may be drawn here.
    EXPECT_EQ(image.pixel(40, 60), qRgb(255, 255, 255));
    ASSERT_EQ(map->ItemRects().size(), 4);
    EXPECT_EQ(map->ItemRects().at(3), QRectF(160, 100, 60, 50));
    EXPECT_EQ(LinkArea(map, 3), QRectF(160, 100, 60, 50));
    EXPECT_EQ(map->EntryList()->Items[3]->Area.Coords, QRectF(160, 100, 60, 50));
    EXPECT_TRUE(map->IsInvalidDragButtonOverTop());
    EXPECT_TRUE(map->IsInvalidDragButtonOverRight());

    // The rectangles go into the page file and come back.
    const QString xml = ControlText(map).replace(QLatin1String("&quot;"), QLatin1String("\""));
    EXPECT_TRUE(xml.contains(QStringLiteral("<itemRect>[{\"left\":80,\"top\":0,\"right\":140,\"bottom\":50},")))
        << xml.toStdString();
    TBasicPage other;
    other.LoadText(basictest::ControlsXml(QStringLiteral("SiteMap"),
                                          QStringLiteral("<itemRect>[{\"left\":1,\"top\":2,\"right\":3,"
                                                         "\"bottom\":4}]</itemRect>")));
    auto *read = dynamic_cast<TBrimSiteMap *>(other.Root->Items().value(0));
    ASSERT_TRUE(read);
    // The file stores edges, not sizes: right 3 and bottom 4 give a rectangle 2 wide and 2 high.
    EXPECT_EQ(read->ItemRects(), QList<QRectF>{QRectF(QPointF(1, 2), QPointF(3, 4))});
    // A damaged list reads as empty and never stops the page.
    other.LoadText(basictest::ControlsXml(QStringLiteral("SiteMap"), QStringLiteral("<itemRect>[{oops</itemRect>")));
    EXPECT_TRUE(dynamic_cast<TBrimSiteMap *>(other.Root->Items().last()));
}

TEST(WebSiteMap, NodesSerialiseTheirOutline)
{
    TBasicPage page;
    TBrimSiteMap *map = NewSiteMap(page, QStringLiteral("H\n-a\n--b"));
    // Each node writes its children into its own Items array, so the outline's nesting becomes the
    // nesting of the objects.
    const QJsonObject o = map->Root()->AsJSONObject();
    EXPECT_EQ(o.value(QStringLiteral("Text")).toString(), QStringLiteral("H"));
    const QJsonObject a = o.value(QStringLiteral("Items")).toArray().at(0).toObject();
    EXPECT_EQ(a.value(QStringLiteral("Level")).toInt(), 1);
    EXPECT_EQ(a.value(QStringLiteral("Items")).toArray().at(0).toObject().value(QStringLiteral("Text")).toString(),
              QStringLiteral("b"));
    EXPECT_TRUE(map->Root()->AsJSON().startsWith(QLatin1Char('{')));
}

} // namespace
