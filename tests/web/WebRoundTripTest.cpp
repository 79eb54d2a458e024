// Every type of the web and data libraries written to page XML, read back
// on another page and written again gives the same element; and what damaged
// or extreme files hold never faults a load or a paint.
#include "WebTestSupport.h"

#include "components/core/UBrimKeptXmlCom.h"
#include "components/data/UBrimComExtsDataGrid.h"
#include "components/web/UBrimComExtsExtend.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "components/web/UBrimComExtsPhoneShell.h"

#include <functional>

using namespace webtest;

namespace {

struct TWebRoundTripCase
{
    const char *TypeID;
    std::function<void(TBrimComponent *)> Configure;
    QStringList Expected; // children the element must hold
};

const QList<TWebRoundTripCase> &WebRoundTripCases()
{
    static const QList<TWebRoundTripCase> cases = {
        {"IPhone",
         [](TBrimComponent *c) {
             auto *p = static_cast<TBrimIPhone *>(c);
             p->SetDirection(SmHori);
             p->SetPhoneType(PtTopOnly);
             p->SetIsFullScreen(true);
             p->SetTransparent(true);
         },
         {"<direction>SmHori</direction>", "<phoneType>PtTopOnly</phoneType>", "<isTransparent>True</isTransparent>",
          "<fullScreen>True</fullScreen>"}},
        {"Phone", [](TBrimComponent *c) { static_cast<TBrimAndroidPhone *>(c)->SetPhoneType(PtAllBlack); },
         {"<phoneType>PtAllBlack</phoneType>"}},
        {"IPad", [](TBrimComponent *c) { static_cast<TBrimIPad *>(c)->SetDirection(SmHori); },
         {"<direction>SmHori</direction>"}},
        {"TabletPC", [](TBrimComponent *c) { c->SetColor(0xFF102030); }, {"<color>4279246896</color>"}},
        {"IPhone2",
         [](TBrimComponent *c) {
             auto *p = static_cast<TBrimVectorIPhone *>(c);
             p->SetIsFullScreen(true);
             p->SetBorderColor(0xFF112233);
         },
         {"<fullScreen>True</fullScreen>", "<borderColor>4279312947</borderColor>"}},
        {"Android",
         [](TBrimComponent *c) {
             auto *p = static_cast<TBrimVectorAndroid *>(c);
             p->SetDirection(SmHori);
             p->SetTransparent(true);
         },
         {"<direction>SmHori</direction>", "<isTransparent>True</isTransparent>"}},
        {"IPad2", [](TBrimComponent *c) { c->SetIsAutoSize(true); }, {"<isAutoSize>True</isAutoSize>"}},
        {"TabletPC2", [](TBrimComponent *c) { static_cast<TBrimVectorTablet *>(c)->SetDirection(SmHori); },
         {"<direction>SmHori</direction>"}},
        {"List",
         [](TBrimComponent *c) {
             auto *l = static_cast<TBrimList *>(c);
             l->SetText(QStringLiteral("a\r\nb"));
             TRange h(30, 16, 200, 1);
             l->SetItemHeight(&h);
             l->SetIsInterlace(true);
             l->SetShowSeparator(true);
             l->SetInterlaceColor(0xFF010203);
             l->SetSeparatorColor(0xFF040506);
             l->SetSelectedTextColor(0xFF070809);
         },
         {"<itemHeight>30</itemHeight>", "<isInterlace>True</isInterlace>", "<showSeparator>True</showSeparator>",
          "<interlaceColor>4278256131</interlaceColor>", "<separatorColor>4278453510</separatorColor>",
          "<selectedTextColor>4278650889</selectedTextColor>"}},
        {"Menu",
         [](TBrimComponent *c) {
             auto *m = static_cast<TBrimMenu *>(c);
             m->SetText(QStringLiteral("x A,B\r\n---\r\nC >"));
             TRange h(30, 16, 100, 1);
             m->SetItemHeight(&h);
             m->SetSeparatorColor(0xFF0000FF);
         },
         {"<itemHeight>30</itemHeight>", "<separatorColor>4278190335</separatorColor>"}},
        {"MenuBar", [](TBrimComponent *c) { static_cast<TBrimMenuBar *>(c)->SetIsAutoSize(true); },
         {"<isAutoSize>True</isAutoSize>"}},
        {"LinkBar",
         [](TBrimComponent *c) {
             TRange g(16, 10, 40, 4);
             static_cast<TBrimLinkBar *>(c)->SetGap(&g);
         },
         {"<gap>16</gap>"}},
        {"ButtonBar",
         [](TBrimComponent *c) {
             auto *b = static_cast<TBrimButtonBar *>(c);
             TRange t(3, 1, 16, 1);
             b->SetThickness(&t);
             b->SetSelectedTextColor(0xFFFF0000);
         },
         {"<thickness>3</thickness>", "<selectedTextColor>4294901760</selectedTextColor>"}},
        {"BreadCrumbs",
         [](TBrimComponent *c) {
             TRange g(20, 12, 40, 4);
             static_cast<TBrimBreadCrumbs *>(c)->SetGap(&g);
         },
         {"<gap>20</gap>"}},
        {"SiteMap", [](TBrimComponent *c) { static_cast<TBrimSiteMap *>(c)->SetText(QStringLiteral("H\n-a\n-b")); },
         {"<itemRect>"}},
        {"DataGrid",
         [](TBrimComponent *c) {
             auto *g = static_cast<TBrimDataGrid *>(c);
             g->SetIsShowHead(false);
             g->SetShowHLine(true);
             g->SetShowVLine(false);
             TRange h(40, 1, 1000, 1);
             g->SetDataGridHeaderHeight(&h);
             g->SetHeaderColor(0xFF00FF00);
         },
         {"<showHeader>False</showHeader>", "<showHLine>True</showHLine>", "<showVLine>False</showVLine>",
          "<headerHeight>40</headerHeight>", "<headerColor>4278255360</headerColor>", "<columnRatio>{",
          "<itemRect>"}},
    };
    return cases;
}

TEST(WebRoundTrip, EveryTypeWritesTheSameChildrenAfterReadingThem)
{
    for (const TWebRoundTripCase &c : WebRoundTripCases()) {
        TBasicPage page;
        page.Root->SetSize(1200, 900);
        TBrimComponent *com = page.Create(QLatin1String(c.TypeID), QPointF(5, 5));
        ASSERT_TRUE(com) << c.TypeID;
        ASSERT_FALSE(dynamic_cast<TBrimKeptXmlCom *>(com)) << c.TypeID;
        c.Configure(com);
        Shot(page, QRectF(0, 0, 1200, 900));
        const QString first = ControlText(com);
        for (const QString &e : c.Expected)
            EXPECT_TRUE(first.contains(e)) << c.TypeID << " lacks " << e.toStdString() << ": " << first.toStdString();

        TBasicPage other;
        other.Root->SetSize(1200, 900);
        other.LoadText(QStringLiteral("<controls>") + first + QStringLiteral("</controls>"));
        ASSERT_EQ(other.Root->Items().size(), 1) << c.TypeID;
        TBrimComponent *read = other.Root->Items().first();
        EXPECT_EQ(read->TypeID(), QLatin1String(c.TypeID));
        // Unseen, and again once drawn.
        EXPECT_EQ(ControlText(read), first) << c.TypeID;
        Shot(other, QRectF(0, 0, 1200, 900));
        EXPECT_EQ(ControlText(read), first) << c.TypeID;
    }
}

// Values that are zero, negative or no number, a zero width and an outline
// five thousand levels deep load and paint (this runs under the sanitizers).
TEST(WebRoundTrip, ExtremeValuesLoadAndPaint)
{
    const QString rows = QStringLiteral("<text>a%0D%0Ab%0D%0Ac</text>");
    const QStringList controls = {
        ControlsXml(QStringLiteral("List"), rows + QStringLiteral("<itemHeight>0</itemHeight>"), 0, 300),
        ControlsXml(QStringLiteral("List"), rows + QStringLiteral("<itemHeight>-40</itemHeight>"), 100, 100000),
        ControlsXml(QStringLiteral("List"), rows + QStringLiteral("<itemHeight>nan</itemHeight>"), 100, 300),
        ControlsXml(QStringLiteral("Menu"), rows + QStringLiteral("<itemHeight>0</itemHeight>"), 0, 10),
        ControlsXml(QStringLiteral("Menu"), rows + QStringLiteral("<itemHeight>-1e30</itemHeight>"), 100, 10),
        ControlsXml(QStringLiteral("DataGrid"),
                    rows + QStringLiteral("<itemHeight>0</itemHeight><headerHeight>0</headerHeight>"), 0, 0),
        ControlsXml(QStringLiteral("DataGrid"),
                    QStringLiteral("<text>%7B0%2C0%7D</text><itemHeight>-5</itemHeight><headerHeight>nan"
                                   "</headerHeight>"),
                    0, 400),
        ControlsXml(QStringLiteral("DataGrid"), QStringLiteral("<itemHeight>1e30</itemHeight>"), 50, 100000),
        ControlsXml(QStringLiteral("ButtonBar"), QStringLiteral("<thickness>-3</thickness>"), 0, 0),
        ControlsXml(QStringLiteral("ButtonBar"), QStringLiteral("<thickness>nan</thickness>"), 40, 20),
        ControlsXml(QStringLiteral("LinkBar"), QStringLiteral("<gap>nan</gap>")),
        ControlsXml(QStringLiteral("BreadCrumbs"), QStringLiteral("<gap>-400</gap>")),
        ControlsXml(QStringLiteral("IPhone"), QString(), 0, 0),
        ControlsXml(QStringLiteral("IPad2"), QStringLiteral("<direction>SmHori</direction>"), 0, 0),
    };
    for (const QString &xml : controls) {
        TBasicPage page;
        page.LoadText(xml);
        ASSERT_EQ(page.Root->Items().size(), 1) << xml.toStdString();
        Shot(page, QRectF(0, 0, 400, 400));
        EXPECT_FALSE(ControlText(page.Root->Items().first()).isEmpty());
    }

    // Five thousand levels, each line one dash deeper, read from a page file.
    QString deep;
    for (int i = 0; i < 5000; ++i)
        deep += QString(i, QLatin1Char('-')) + QStringLiteral("n") + QString::number(i) + QStringLiteral("%0D%0A");
    TBasicPage page;
    page.LoadText(ControlsXml(QStringLiteral("SiteMap"), QStringLiteral("<text>") + deep + QStringLiteral("</text>")));
    auto *map = dynamic_cast<TBrimSiteMap *>(page.Root->Items().value(0));
    ASSERT_TRUE(map);
    EXPECT_FALSE(map->IsPromptTree());
    EXPECT_EQ(map->MaxLevel(), 4999);
    ASSERT_EQ(map->Nodes().size(), 5000);
    EXPECT_EQ(map->Nodes().last()->Parent, map->Nodes().at(4998));
    Shot(page, QRectF(0, 0, 200, 400));
    EXPECT_EQ(map->ItemRects().size(), 5000);
    // A deep outline serialises without walking all of it.
    EXPECT_TRUE(map->Root()->AsJSON().startsWith(QLatin1Char('{')));
}

} // namespace
