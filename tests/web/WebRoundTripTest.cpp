// Every type of the web and data libraries written to page XML, read back
// on another page and written again gives the same element; and what damaged
// or extreme files hold never faults a load or a paint.
#include "WebTestSupport.h"

#include "components/core/UBrimKeptXmlCom.h"
#include "components/data/UBrimComExtsChart.h"
#include "components/data/UBrimComExtsDataGrid.h"
#include "components/web/UBrimComExtsLayouts.h"
#include "components/web/UBrimComExtsStatics.h"
#include "components/web/UBrimComExtsExtend.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "components/web/UBrimComExtsPhoneShell.h"
#include "components/data/UBrimComExtsTree.h"
#include "components/web/UBrimComExtsAbandon.h"
#include "components/web/UBrimComExtsComment.h"
#include "components/web/UBrimComExtsTabs.h"
#include "support/ComponentsAsRead.h"

#include <functional>

using namespace webtest;

namespace {

// One row of the table that drives the first test: the element type to create, the settings to
// give it and the text its XML must then contain. Each row is configured on one page, painted,
// written out, loaded on a second page and written again, and both results have to match character
// for character. The second test leaves this table alone and feeds hand-written XML with extreme
// numbers straight into the loader, then paints what came out.
struct TWebRoundTripCase
{
    // A plain ASCII literal, since the test wraps it in QLatin1String. The same id creates the
    // element, selects the XML reader that supplies the defaults and is compared with TypeID() of
    // the element read back.
    const char *TypeID;
    // Receives the base pointer and usually downcasts it with static_cast, which checks nothing at
    // run time. A row whose id and cast disagree is therefore undefined behaviour, not a failed
    // expectation, so change the two together.
    std::function<void(TBrimComponent *)> Configure;
    // Each entry is looked up as a plain substring of the whole written element. It can therefore
    // also be an attribute such as w="33", or only an opening tag, as with itemRect and
    // baseHeight, where the element has to be present but its content is not fixed here.
    QStringList Expected; // children the element must hold
};

// Hands out a reference to a function-local static, so the table is built on the first call and
// stays valid for the rest of the run. The lambdas capture nothing and work only on the element
// passed in, which keeps the rows independent of each other.
const QList<TWebRoundTripCase> &WebRoundTripCases()
{
    // Colours are set in hexadecimal as 0xAARRGGBB but expected as unsigned decimal: 0xFF102030 is
    // 4278190080 + 1056816 = 4279246896. With alpha 0x80 the same colour becomes 2148540464.
    // Booleans are expected as True and False, and enum settings by the name of the enumerator. A
    // new row must use values that differ from the defaults of its type, because the test rejects
    // a child that merely repeats one.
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
             // The text has no entry in the expected list, so for this row it is covered only by
             // the comparison of the two written forms. The same goes for the Menu row below.
             l->SetText(QStringLiteral("a\r\nb"));
             // Only the first number of a TRange turns up in the expected XML, here 30 as the
             // itemHeight. The range is a local of the lambda, so the address handed to the setter
             // is valid only until the lambda returns.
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
             // Hiding the header must not drop its settings: headerHeight 40 and headerColor are
             // still expected next to showHeader False, so a grid whose header is shown again
             // after a reload can get them back.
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
        {"HotSpot", [](TBrimComponent *c) { c->SetSize(33, 44); }, {"w=\"33\"", "h=\"44\""}},
        {"ModalScreen", [](TBrimComponent *c) { c->SetColor(0x80102030); }, {"<color>2148540464</color>"}},
        {"ColorPicker", [](TBrimComponent *c) { c->SetColor(0xFF00FF00); }, {"<color>4278255360</color>"}},
        {"Link", [](TBrimComponent *c) { static_cast<TBrimALink *>(c)->SetText(QStringLiteral("Go on")); },
         {"<text>Go+on</text>"}},
        {"ToolTip", [](TBrimComponent *c) { static_cast<TBrimTooltip *>(c)->SetDirection(AdRight); },
         {"<tipCornerDirection>AdRight</tipCornerDirection>"}},
        {"NumericStepper", [](TBrimComponent *c) { static_cast<TBrimNumericStepper *>(c)->SetText(QStringLiteral("7")); },
         {"<text>7</text>"}},
        {"DateTimePicker", [](TBrimComponent *c) { c->SetBorderColor(0xFF0000FF); }, {"<borderColor>4278190335</borderColor>"}},
        {"Search",
         [](TBrimComponent *c) {
             auto *s = static_cast<TBrimSearchBox *>(c);
             s->SetSearchStatus(CsDisabled);
             s->SetRadiusIsPercent(false);
             TRange r(5, 0, 100, 1);
             s->SetRadius(&r);
             s->SetTextDirection(tdLeft);
         },
         {"<state>CsDisabled</state>", "<radiusIsPercent>False</radiusIsPercent>", "<radius>5</radius>",
          "<textDirection>tdLeft</textDirection>"}},
        {"CircleProgressBar",
         [](TBrimComponent *c) {
             auto *p = static_cast<TBrimCircleProgresser *>(c);
             // The value is changed in place through the object that Progress() returns, not by
             // passing a TRange to a setter. This type writes it as value, while ProgressBar and
             // the scroll bars below write theirs as progress.
             p->Progress()->SetValue(40);
             p->Thickness()->SetValue(8);
             p->SetIndicatorColor(0xFFFF0000);
             p->SetTrackColor(0xFF00FF00);
         },
         {"<value>40</value>", "<thickness>8</thickness>", "<indicatorColor>4294901760</indicatorColor>",
          "<trackColor>4278255360</trackColor>"}},
        {"ProgressBar",
         [](TBrimComponent *c) {
             auto *p = static_cast<TBrimProgressBar *>(c);
             p->Progress()->SetValue(80);
             p->SetBarStyle(MfStripe);
             p->SetIndicatorColor(0xFFFF0000);
             p->SetTrackColor(0xFF00FF00);
         },
         {"<progress>80</progress>", "<barStyle>MfStripe</barStyle>", "<indicatorColor>4294901760</indicatorColor>",
          "<trackColor>4278255360</trackColor>"}},
        {"Alert", [](TBrimComponent *c) { static_cast<TBrimAlert *>(c)->SetBtnSelection(MBNo); },
         {"<selection>MBNo</selection>"}},
        {"TitleWindow",
         [](TBrimComponent *c) {
             auto *w = static_cast<TBrimTitleWindow *>(c);
             w->SetShowMin(true);
             w->SetShowMax(true);
             w->SetShowClose(true);
             w->SetShowDrag(true);
             // The bottom height is deliberately zero and must still be written as bottomHeight 0.
             // A writer that took zero for "not set" would lose it, and the loaded window would
             // fall back to its default height.
             TRange top(40, 20, 60, 1), bottom(0, 0, 40, 1);
             w->SetTopHeight(&top);
             w->SetBottomHeight(&bottom);
         },
         {"<showMin>True</showMin>", "<showMax>True</showMax>", "<showClose>True</showClose>",
          "<showDrag>True</showDrag>", "<topHeight>40</topHeight>", "<bottomHeight>0</bottomHeight>"}},
        {"BrowserWindow", [](TBrimComponent *c) { c->SetShowVerticalScrollBar(true); },
         {"<verticalScrollbarShow>True</verticalScrollbarShow>"}},
        {"GroupBox", [](TBrimComponent *c) { static_cast<TBrimGroupBox *>(c)->SetText(QStringLiteral("Box")); },
         {"<text>Box</text>"}},
        {"HSplitter", [](TBrimComponent *c) { c->SetWidth(250); }, {"w=\"250\""}},
        {"VSplitter", [](TBrimComponent *c) { c->SetHeight(250); }, {"h=\"250\""}},
        {"HorizontalScrollBar",
         [](TBrimComponent *c) { static_cast<TBrimHorizontalScrollBar *>(c)->Progress()->SetValue(100); },
         {"<progress>100</progress>"}},
        {"VerticalScrollbar",
         [](TBrimComponent *c) { static_cast<TBrimVerticalScrollbar *>(c)->Progress()->SetValue(30); },
         {"<progress>30</progress>"}},
        {"HRule",
         [](TBrimComponent *c) {
             auto *r = static_cast<TBrimHRule *>(c);
             TRange t(5, 1, 12, 1);
             // Thickness and dash mode are expected as one joined string, which also fixes their
             // order and adjacency: here thickness comes first and dashMode directly after it.
             // VRule expects the reverse order, so the two writers cannot be merged without
             // changing the files they produce.
             r->SetThickness(&t);
             r->SetDashMode(SdDashDot);
         },
         {"<thickness>5</thickness><dashMode>SdDashDot</dashMode>"}},
        {"VRule",
         [](TBrimComponent *c) {
             auto *r = static_cast<TBrimVRule *>(c);
             TRange t(3, 1, 12, 1);
             r->SetThickness(&t);
             r->SetDashMode(SdDot);
         },
         {"<dashMode>SdDot</dashMode><thickness>3</thickness>"}},
        {"QRCode", [](TBrimComponent *c) { c->SetSize(90, 90); }, {"w=\"90\""}},
        {"Calendar", [](TBrimComponent *c) { c->SetSize(200, 170); }, {"w=\"200\""}},
        {"VolumeSlider", [](TBrimComponent *c) { c->SetWidth(150); }, {"w=\"150\""}},
        {"VideoPlayer", [](TBrimComponent *c) { c->SetSize(400, 300); }, {"h=\"300\""}},
        {"Media_Control", [](TBrimComponent *c) { c->SetRemarkText(QStringLiteral("player")); }, {"<remarkText>"}},
        {"Map", [](TBrimComponent *c) { c->SetSize(300, 200); }, {"w=\"300\""}},
        {"EditToolbar", [](TBrimComponent *c) { c->SetWidth(300); }, {"w=\"300\""}},
        {"FormattingToolbar", [](TBrimComponent *c) { c->SetWidth(400); }, {"w=\"400\""}},
        {"ColumnChartEx",
         [](TBrimComponent *c) {
             auto *ch = static_cast<TBrimColumnChartEx *>(c);
             // Text is written percent-encoded, so the line break becomes %0D%0A and the comma
             // %2C, giving 10%0D%0A20%2Cblue. A space becomes a plus sign, as the Link row shows
             // with Go+on.
             ch->SetText(QStringLiteral("10\r\n20,blue"));
             ch->SetAxisVisible(false);
         },
         {"<axisvisible>False</axisvisible>", "<text>10%0D%0A20%2Cblue</text>"}},
        {"BarChartEx", [](TBrimComponent *c) { static_cast<TBrimBarChartEx *>(c)->SetAxisVisible(false); },
         {"<axisvisible>False</axisvisible>"}},
        {"PieChartEx", [](TBrimComponent *c) { c->SetIsAutoDrawSkin(false); }, {"<borderStyle>False</borderStyle>"}},
        {"LineChartEx", [](TBrimComponent *c) { static_cast<TBrimLineChartEx *>(c)->SetText(QStringLiteral("1,2,-")); },
         {"<text>1%2C2%2C-</text>"}},
        {"ColumnChart", [](TBrimComponent *c) { c->SetSize(100, 100); }, {"w=\"100\""}},
        {"BarChart", [](TBrimComponent *c) { c->SetSize(100, 100); }, {"w=\"100\""}},
        {"PieChart", [](TBrimComponent *c) { c->SetSize(100, 100); }, {"w=\"100\""}},
        {"LineChart", [](TBrimComponent *c) { c->SetSize(100, 100); }, {"w=\"100\""}},
        // Tab bars, accordion, annotations, tree and the retired components.
        {"Tab",
         [](TBrimComponent *c) {
             auto *t = static_cast<TBrimTabBar *>(c);
             t->SetHTabDirection(VdBottom);
             t->SetTabPosition(HaRight);
             t->SetTabStyle(csLean);
             // Four ranges with different first numbers, 30, 7, 8 and 70, so that a writer or
             // reader that mixed up height, radius, edge and width would show up in the expected
             // text.
             TRange h(30, 10, 100, 1), r(7, 0, 15, 1), e(8, 0, 1000, 4), w(70, 0, 10000, 10);
             t->SetTabHeight(&h);
             t->SetRadius(&r);
             t->SetTabEdge(&e);
             t->SetTabWidth(&w);
             t->SetTabColor(0xFF112233);
             t->SetSelectedTextColor(0xFF445566);
         },
         {"<direction>VdBottom</direction>", "<tabPosition>HaRight</tabPosition>", "<tabStyle>csLean</tabStyle>",
          "<radius>7</radius>", "<tabEdge>8</tabEdge>", "<tabHeight>30</tabHeight>", "<tabWidth>70</tabWidth>",
          "<tabColor>4279312947</tabColor>", "<selectedTextColor>4282668390</selectedTextColor>"}},
        {"VerticalTabBar",
         [](TBrimComponent *c) {
             auto *t = static_cast<TBrimVerticalTabBar *>(c);
             // The element called direction carries this setting, while SetTabDirection on the
             // next line goes to a separate element, tabDirection. In the Tab row direction holds
             // a value of another enum, VdBottom, so the shared name does not mean shared values.
             t->SetVTabDirection(HdRight);
             t->SetTabDirection(SmVert);
             TRange h(30, 10, 100, 1), r(4, 0, 15, 1), e(12, 0, 1000, 4), w(80, 0, 1000, 10);
             t->SetTabHeight(&h);
             t->SetRadius(&r);
             t->SetTabEdge(&e);
             t->SetTabWidth(&w);
             t->SetTabColor(0xFF112233);
         },
         {"<direction>HdRight</direction>", "<tabDirection>SmVert</tabDirection>", "<tabHeight>30</tabHeight>",
          "<radius>4</radius>", "<tabEdge>12</tabEdge>", "<tabWidth>80</tabWidth>"}},
        {"Accordion",
         [](TBrimComponent *c) {
             auto *a = static_cast<TBrimAccordion *>(c);
             a->SetSeparatorColor(0xFF112233);
             a->SetShowSeparator(false);
         },
         {"<separatorColor>4279312947</separatorColor>", "<showSeparator>False</showSeparator>"}},
        {"StickyNote", [](TBrimComponent *c) { static_cast<TBrimStickyNote *>(c)->SetIsShowTabBar(false); },
         {"<isShowTabBar>False</isShowTabBar>"}},
        {"CallOut", [](TBrimComponent *c) { static_cast<TBrimCallOut *>(c)->SetText(QStringLiteral("7")); },
         {"<text>7</text>"}},
        {"HCurly", [](TBrimComponent *c) { static_cast<TBrimHCurly *>(c)->SetHCurlyDirection(DrBottom); },
         {"<direction>DrBottom</direction>"}},
        {"VCurly", [](TBrimComponent *c) { static_cast<TBrimVCurly *>(c)->SetVCurlyDirection(DrRight); },
         {"<direction>DrRight</direction>"}},
        {"RedX", [](TBrimComponent *c) { c->SetSize(60, 80); }, {"w=\"60\""}},
        {"ScratchOut", [](TBrimComponent *c) { c->SetSize(100, 50); }, {"w=\"100\""}},
        {"Tree",
         [](TBrimComponent *c) {
             auto *t = static_cast<TBrimTreeEx *>(c);
             TRange h(40, 16, 180, 1), s(20, 5, 38, 1);
             t->SetItemHeight(&h);
             t->SetIconSize(&s);
             t->SetNodeIconStyle(isArrow);
             t->SetIconColor(0xFF112233);
             t->SetIconVisible(false);
             t->SetCheckBoxVisible(true);
             t->SetTreeLineVisible(true);
             // Has no entry in the expected list. If the setting is written at all, the comparison
             // after loading is what covers it.
             t->SetBorderVisible(false);
         },
         {"<iconSize>20</iconSize>", "<iconColor>4279312947</iconColor>", "<iconStyle>isArrow</iconStyle>",
          "<iconVisible>False</iconVisible>", "<itemHeight>40</itemHeight>", "<checkboxvisible>True</checkboxvisible>",
          "<treelinevisible>True</treelinevisible>"}},
        {"BigTitle", [](TBrimComponent *c) { static_cast<TBrimTitle *>(c)->SetText(QStringLiteral("Welcome")); },
         {"<text>Welcome</text>"}},
        {"Subtitle", [](TBrimComponent *c) { static_cast<TBrimSubtitle *>(c)->SetText(QStringLiteral("Intro")); },
         {"<text>Intro</text>"}},
        {"Form",
         [](TBrimComponent *c) {
             auto *f = static_cast<TBrimFormComponent *>(c);
             TRange g(6, 2, 40, 1);
             f->SetGap(&g);
         },
         {"<gap>6</gap>"}},
        {"ComboBox",
         [](TBrimComponent *c) {
             auto *b = static_cast<TBrimComboBox *>(c);
             b->SetText(QStringLiteral("A\r\nB\r\nC"));
             // The last of the three lines A, B and C when counted from zero. The index is not in
             // the expected list either, and the test passes the element through
             // ClampSelectedIndexesAsRead before its text is taken.
             b->SetSelectedIndex(2);
             b->SetIsUnfolded(true);
             b->SetStatus(MsDisabled);
         },
         {"<unfolded>True</unfolded>", "<state>MsDisabled</state>", "<baseHeight>"}},
        {"IconButton",
         [](TBrimComponent *c) {
             auto *b = static_cast<TBrimIconButton *>(c);
             TRange s(40, 8, 128, 2);
             b->SetIconSize(&s);
             b->SetIconBorderMode(ISRoundRectangle);
             b->SetIconColor(0xFF112233);
             b->SetIconRotationAngle(TdNinety);
             b->SetFlipHorizontal(true);
         },
         {"<size>40</size>", "<buttonStyle>ISRoundRectangle</buttonStyle>", "<iconColor>4279312947</iconColor>",
          "<rotationAngle>TdNinety</rotationAngle>", "<FlipHorizontal>True</FlipHorizontal>"}},
        {"IconLabel",
         [](TBrimComponent *c) {
             auto *l = static_cast<TBrimIconLabel *>(c);
             l->SetTextDirection(MiTextRight);
             TRange s(32, 8, 64, 4);
             l->SetIconSize(&s);
             l->SetFlipVertical(true);
         },
         {"<iconDirection>MiTextRight</iconDirection>", "<size>32</size>", "<FlipVertical>True</FlipVertical>"}},
        {"AlarmIcon",
         [](TBrimComponent *c) {
             auto *a = static_cast<TBrimAlarmIcon *>(c);
             TRange s(64, 48, 96, 4);
             // This is a SetSize that takes a range, not the width and height call used by other
             // rows. It is written as a child named Size with a capital S, whereas the width and
             // height of an element are the attributes w and h.
             a->SetSize(&s);
             a->SetIconRotationAngle(TdOneHundredEighty);
         },
         {"<Size>64</Size>", "<rotationAngle>TdOneHundredEighty</rotationAngle>"}},
        {"Webcam", [](TBrimComponent *c) { c->SetSize(120, 100); }, {"w=\"120\""}},
    };
    return cases;
}

// The ASSERT checks return from the whole function, so a type that cannot be created, or does not
// load as exactly one element, also ends the run for the rows after it. The EXPECT checks only
// record a failure and go on, which lets one run report several missing children. Every message
// carries the type id because all rows share this one test.
TEST(WebRoundTrip, EveryTypeWritesTheSameChildrenAfterReadingThem)
{
    for (const TWebRoundTripCase &c : WebRoundTripCases()) {
        // A fresh page for each row, so nothing left over from the previous type can influence
        // what is written. Root gets the same size as the second page below, and Shot paints that
        // whole area on both.
        TBasicPage page;
        page.Root->SetSize(1200, 900);
        TBrimComponent *com = page.Create(QLatin1String(c.TypeID), QPointF(5, 5));
        ASSERT_TRUE(com) << c.TypeID;
        // A TBrimKeptXmlCom is not null either, so the check above would let it pass. It has to be
        // ruled out before Configure runs, because the static_cast in there relies on the real
        // class of the type.
        ASSERT_FALSE(dynamic_cast<TBrimKeptXmlCom *>(com)) << c.TypeID;
        c.Configure(com);
        // Painting comes before the text is taken, so whatever drawing settles in the element is
        // already part of the reference. The element read back is then compared once before its
        // own first paint, which means loading alone has to restore all of it.
        Shot(page, QRectF(0, 0, 1200, 900));
        // Applied only to the configured element, and before its text is taken. The element on the
        // second page is compared just as LoadText leaves it, so this call has to stay ahead of
        // the line that fills first.
        brim::test::ClampSelectedIndexesAsRead(com);
        const QString first = ControlText(com);
        for (const QString &e : c.Expected) {
            EXPECT_TRUE(first.contains(e)) << c.TypeID << " lacks " << e.toStdString() << ": " << first.toStdString();
        }
        // No child repeats the type's default value.
        {
            // The written text is parsed again on its own. ControlText yields a single element, so
            // first_child() of the document is the control itself and its children are the
            // settings to inspect.
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_string(first.toStdString().c_str()));
            pugi::xml_document empty;
            // The reader is set on a control element without children, so whatever it returns for
            // a name is its fallback for a missing child. The document that owns that element is
            // declared before the reader and is therefore destroyed after it, which keeps the node
            // valid for as long as the reader exists.
            std::unique_ptr<IBrimComXmlReader> defaults = CreateComXmlReader(QLatin1String(c.TypeID));
            defaults->SetComXmlNode(empty.append_child("control"));
            for (pugi::xml_node child : doc.first_child().children()) {
                const QString name = QString::fromUtf8(child.name());
                // Only children whose content begins with plain text are compared. Nested elements
                // are skipped, and so are empty ones, because pugixml gives a null node as their
                // first child and its type is not node_pcdata. The text child is exempt, so a row
                // that never sets a text does not fail for writing the default one.
                if (child.first_child().type() != pugi::node_pcdata || name == QLatin1String("text"))
                    continue;
                const QString value = QString::fromUtf8(child.child_value());
                const QString fallback = defaults->ReadXmlString(name);
                // An empty fallback means the reader has no default to offer for this name, so
                // there is nothing to compare. Otherwise equality means a redundant child: if the
                // fallback for gap were 16, a written gap of 16 would fail here.
                if (!fallback.isEmpty()) {
                    EXPECT_NE(value, fallback) << c.TypeID << " writes its default " << name.toStdString();
                }
            }
        }

        TBasicPage other;
        other.Root->SetSize(1200, 900);
        // ControlText gives one bare element, while a page is loaded from a controls root, hence
        // the wrapping. The text goes in unchanged, so any escaping the writer got wrong would
        // surface here as a failed load or a difference.
        other.LoadText(QStringLiteral("<controls>") + first + QStringLiteral("</controls>"));
        ASSERT_EQ(other.Root->Items().size(), 1) << c.TypeID;
        TBrimComponent *read = other.Root->Items().first();
        EXPECT_EQ(read->TypeID(), QLatin1String(c.TypeID));
        // Unseen, and again once drawn.
        EXPECT_EQ(ControlText(read), first) << c.TypeID;
        // The second comparison shows that painting does not change the state that gets saved.
        // Without it, a page that was opened, merely looked at and saved again could differ from
        // its file.
        Shot(other, QRectF(0, 0, 1200, 900));
        EXPECT_EQ(ControlText(read), first) << c.TypeID;
    }
}

// Values that are zero, negative or no number, a zero width and an outline
// five thousand levels deep load and paint (this runs under the sanitizers).
TEST(WebRoundTrip, ExtremeValuesLoadAndPaint)
{
    // Three encoded lines, a, b and c, so that the rows with a broken item height really have
    // items to lay out. With no items, a zero or negative height might never be used.
    const QString rows = QStringLiteral("<text>a%0D%0Ab%0D%0Ac</text>");
    // The trailing numbers are the size of the element; where they are omitted, the defaults of
    // ControlsXml apply. Zero heights provoke divisions by zero and loops that never advance. A
    // nan compares false with every number, so a simple less-than or greater-than limit lets it
    // through. 1e30 fits a float but no int, and converting it to int is undefined in C++; 1e39
    // exceeds even the float range of about 3.4e38. The grid text %7B0%2C0%7D decodes to {0,0},
    // where a share of the total would be 0/0.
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
        ControlsXml(QStringLiteral("ProgressBar"), QStringLiteral("<progress>500</progress>")),
        ControlsXml(QStringLiteral("ProgressBar"), QStringLiteral("<progress>nan</progress><barStyle>MfStripe</barStyle>"), 0, 0),
        ControlsXml(QStringLiteral("ProgressBar"), QStringLiteral("<barStyle>MfStripe</barStyle>"), 400, 1),
        ControlsXml(QStringLiteral("CircleProgressBar"), QStringLiteral("<value>500</value><thickness>1e30</thickness>")),
        ControlsXml(QStringLiteral("CircleProgressBar"), QStringLiteral("<value>-7</value><thickness>nan</thickness>"), 0, 0),
        ControlsXml(QStringLiteral("HorizontalScrollBar"), QStringLiteral("<progress>900</progress>")),
        ControlsXml(QStringLiteral("HRule"), QStringLiteral("<thickness>-3</thickness>"), 0, 0),
        ControlsXml(QStringLiteral("VRule"), QStringLiteral("<thickness>1e30</thickness>")),
        ControlsXml(QStringLiteral("TitleWindow"), QStringLiteral("<topHeight>nan</topHeight><bottomHeight>-50</bottomHeight>"), 0, 0),
        ControlsXml(QStringLiteral("Search"), QStringLiteral("<radius>-5</radius><radiusIsPercent>False</radiusIsPercent>"), 1, 1),
        ControlsXml(QStringLiteral("ToolTip"), QString(), 0, 0),
        ControlsXml(QStringLiteral("Alert"), QStringLiteral("<text>%2C</text>"), 0, 0),
        ControlsXml(QStringLiteral("VideoPlayer"), QString(), 3, 2),
        ControlsXml(QStringLiteral("VolumeSlider"), QString(), 1, 1),
        ControlsXml(QStringLiteral("BrowserWindow"), QString(), 0, 0),
        ControlsXml(QStringLiteral("GroupBox"), QString(), 0, 0),
        ControlsXml(QStringLiteral("LineChartEx"), QStringLiteral("<text>-%2C-%2C-</text>")),
        ControlsXml(QStringLiteral("PieChartEx"), QStringLiteral("<text>1e39%2Cred</text>")),
    };
    // Each snippet gets its own page, so a failure points to one input, which the message prints
    // in full.
    for (const QString &xml : controls) {
        TBasicPage page;
        page.LoadText(xml);
        // Bad values must not cost the user the element: it has to be on the page, whatever its
        // settings were turned into.
        ASSERT_EQ(page.Root->Items().size(), 1) << xml.toStdString();
        Shot(page, QRectF(0, 0, 400, 400));
        EXPECT_FALSE(ControlText(page.Root->Items().first()).isEmpty());
    }

    // Five thousand levels, each line one dash deeper, read from a page file.
    QString deep;
    // Line i starts with i dashes, giving n0, -n1, --n2 and so on, so each line is a child of the
    // one before. The dashes alone add up to 4999 * 5000 / 2 = 12497500 characters. The last line
    // ends with a break too, which must not produce an extra node.
    for (int i = 0; i < 5000; ++i)
        deep += QString(i, QLatin1Char('-')) + QStringLiteral("n") + QString::number(i) + QStringLiteral("%0D%0A");
    TBasicPage page;
    page.LoadText(ControlsXml(QStringLiteral("SiteMap"), QStringLiteral("<text>") + deep + QStringLiteral("</text>")));
    // value(0) returns a null pointer when the page is empty, and dynamic_cast of null is null
    // again. The next check therefore catches both an outline that failed to load and an element
    // of another class.
    auto *map = dynamic_cast<TBrimSiteMap *>(page.Root->Items().value(0));
    ASSERT_TRUE(map);
    EXPECT_FALSE(map->IsPromptTree());
    // Levels count from zero: the first line has no dash and level 0, the last has 4999 dashes and
    // level 4999.
    EXPECT_EQ(map->MaxLevel(), 4999);
    ASSERT_EQ(map->Nodes().size(), 5000);
    // Nodes() follows the order of the lines, so the last node is at index 4999 and its parent,
    // one dash shallower, at 4998. This fails if deep levels are cut off or attached to a higher
    // ancestor.
    EXPECT_EQ(map->Nodes().last()->Parent, map->Nodes().at(4998));
    Shot(page, QRectF(0, 0, 200, 400));
    // One rectangle for each node, although the painted area is only 200 by 400. Layout thus
    // covers the whole outline and must not stop at the visible part or recurse so deeply that the
    // stack runs out.
    EXPECT_EQ(map->ItemRects().size(), 5000);
    // A deep outline serialises without walking all of it.
    EXPECT_TRUE(map->Root()->AsJSON().startsWith(QLatin1Char('{')));
}

} // namespace
