// Tab bars, accordion, annotations and the retired components: their
// measurements, text grammars, damaged values and preview clicks.
#include "WebTestSupport.h"

#include "components/web/UBrimComExtsAbandon.h"
#include "components/web/UBrimComExtsComment.h"
#include "components/web/UBrimComExtsTabs.h"
#include "components/core/UWorkerTypes.h"
#include "talvik/TalvikError.h"

using namespace webtest;

namespace {

// Loads a page holding one control of the given type and returns that control. The result is null
// when the page has no item or the item is of another class, so callers check it before use. The
// children text is the control's saved properties as XML.
template <class T>
T *TabsReadOne(TBasicPage &APage, const QString &AType, const QString &AChildren)
{
    APage.LoadText(ControlsXml(AType, AChildren));
    return dynamic_cast<T *>(APage.Root->Items().value(0));
}

// A tab is as wide as its rounded title plus 16. Each following tab starts one pixel before the
// previous one ends, so that the two share an outline: a first tab 40 wide puts the second at 39.
TEST(WebTabs, DefaultTabsShareOutlinesFromTheLeft)
{
    TBasicPage page;
    auto *tabs = page.Create<TBrimTabBar>(QStringLiteral("Tab"), QPointF(0, 0));
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->Size(), QSizeF(260, 120));
    // The spaces after the commas stay part of the titles and are measured with them.
    EXPECT_EQ(tabs->Items(), (QStringList{"One", " Two", " Three", " Four"}));
    // The picture itself is not needed; painting lays out the tabs whose rectangles are read
    // below.
    Shot(page, QRectF(0, 0, 300, 140));
    qreal x = 0;
    for (int i = 0; i < 4; ++i) {
        const qreal w = std::round(tabs->MeasureText(tabs->Items().at(i)).width()) + 16;
        EXPECT_EQ(tabs->TabRects().at(i), QRectF(x, 0, w, 18)) << i;
        EXPECT_EQ(LinkArea(tabs, i), tabs->TabRects().at(i)) << i;
        x += w - 1;
    }
    // The selected tab joins the body: the row just below it is the body colour.
    const QImage img = Shot(page, QRectF(0, 0, 300, 140));
    const QRectF first = tabs->TabRects().at(0);
    // The tabs are 18 high, so row 18 is the first one under them. The mask drops the alpha
    // channel from the comparison.
    EXPECT_EQ(img.pixel(first.center().x(), 18) & 0xFFFFFF, 0xFFFFFFu & 0xFFFFFF);
    const QRectF second = tabs->TabRects().at(1);
    // An unselected tab stays separated from the body, so its row is not white.
    EXPECT_NE(QColor(img.pixel(second.center().x(), 18)).rgb(), QColor(Qt::white).rgb());
}

// Slanted tabs need room for the slope: the width is the title plus 26, and the title area ends 14
// before the tab's right edge. With a title 24 wide the tab is 50, the next one starts at 40 and
// the title area is 36 wide.
TEST(WebTabs, LeanTabsOverlapByTenAndNarrowTheirTitles)
{
    TBasicPage page;
    auto *tabs = page.Create<TBrimTabBar>(QStringLiteral("Tab"), QPointF(0, 0));
    tabs->SetTabStyle(csLean);
    Shot(page, QRectF(0, 0, 300, 140));
    const auto &r = tabs->TabRects();
    EXPECT_EQ(r.at(1).left(), r.at(0).right() - 10);
    const qreal w0 = std::round(tabs->MeasureText(QStringLiteral("One")).width()) + 26;
    EXPECT_EQ(r.at(0).width(), w0);
    EXPECT_EQ(tabs->TitleRects().at(0), r.at(0).adjusted(0, 0, -14, 0));
}

// The largest radius is half the tab height. At height 30 it is 15 and the radius of 9 stays as it
// was; at height 10 it is 5 and the radius is cut down to it. Setting the height is therefore
// enough to change the radius.
TEST(WebTabs, TabHeightCarriesTheRadiusMaximum)
{
    TBasicPage page;
    auto *tabs = page.Create<TBrimTabBar>(QStringLiteral("Tab"));
    // The arguments of a range are value, minimum, maximum and step.
    TRange radius(9, 0, 9, 1);
    tabs->SetRadius(&radius);
    TRange h30(30, 10, 100, 1);
    tabs->SetTabHeight(&h30);
    EXPECT_EQ(tabs->Radius()->Max(), 15);
    EXPECT_EQ(tabs->Radius()->Value(), 9);
    TRange h10(10, 10, 100, 1);
    tabs->SetTabHeight(&h10);
    EXPECT_EQ(tabs->Radius()->Max(), 5);
    EXPECT_EQ(tabs->Radius()->Value(), 5);
    // Only the tab height was set, yet the editor has to hear of Radius too, since its range and
    // value changed.
    EXPECT_TRUE(page.Editor.Notified.contains(QStringLiteral("Radius")));
}

// Right-aligned tabs end at the bar's width less the tab edge, 260 - 20 = 240, and run to the left
// from there. With long titles the first tabs find no room on the left and lose their link area,
// while the last one keeps its own.
TEST(WebTabs, RightAlignedTabsThatDoNotFitAreNotClickable)
{
    TBasicPage page;
    auto *tabs = page.Create<TBrimTabBar>(QStringLiteral("Tab"), QPointF(0, 0));
    tabs->SetTabPosition(HaRight);
    TRange edge(20, 0, 1000, 4);
    tabs->SetTabEdge(&edge);
    Shot(page, QRectF(0, 0, 300, 140));
    EXPECT_EQ(tabs->TabRects().back().right(), 260 - 20);
    tabs->SetText(QStringLiteral("A very long first title,B very long second title,C very long third title"));
    Shot(page, QRectF(0, 0, 300, 140));
    EXPECT_TRUE(LinkArea(tabs, 0).isEmpty());
    EXPECT_FALSE(LinkArea(tabs, 2).isEmpty());
}

// A backslash followed by r or R becomes a line break. A doubled backslash is the escape: one
// backslash is dropped and the letter stays as it was. The literals double each backslash once
// more for C++.
TEST(WebTabs, VerticalTitlesBreakAtBackslashR)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Two\\rlines"), QStringLiteral("Two\r\nlines")},
        {QStringLiteral("Two\\Rlines"), QStringLiteral("Two\r\nlines")},
        {QStringLiteral("Kept\\\\rtogether"), QStringLiteral("Kept\\rtogether")},
        {QStringLiteral("Kept\\\\Rtogether"), QStringLiteral("Kept\\Rtogether")},
        {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
    };
    for (const auto &[in, out] : cases) {
        EXPECT_EQ(ConvertTabText(in), out) << in.toStdString();
    }
    TBasicPage page;
    auto *tabs = page.Create<TBrimVerticalTabBar>(QStringLiteral("VerticalTabBar"));
    tabs->SetText(QStringLiteral("A\\rB,C\\\\rD"));
    // TabTitles holds the converted titles, while Text keeps the form the user typed and the file
    // stores.
    EXPECT_EQ(tabs->TabTitles(), (QStringList{"A\r\nB", "C\\rD"}));
    EXPECT_EQ(tabs->Text(), QStringLiteral("A\\rB,C\\\\rD"));
}

// Where the ink of a tab's title lies against the tab's centre: a title of
// heavy letters then dots puts its start and the tops of its letters (the
// bars of the Ts) off the centre.
QPointF TitleInkOffset(const QImage &AShot, const QRectF &ATab)
{
    // Two pixels are cut from each side so that the tab's outline does not count as ink.
    const QRect inner = ATab.toAlignedRect().adjusted(2, 2, -2, -2);
    double sum = 0, sx = 0, sy = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
            // Darker pixels weigh more. The limit of 0x90 keeps only pixels with a lightness of
            // 111 or less.
            const int ink = 0xFF - QColor(AShot.pixel(x, y)).lightness();
            if (ink < 0x90) // tab fill and outline
                continue;
            sum += ink;
            // Half a pixel is added to weigh each pixel at its centre, because the tab's centre is
            // given in the same continuous coordinates.
            sx += ink * (x + 0.5);
            sy += ink * (y + 0.5);
        }
    // With no ink there is nothing to divide by. The caller looks for this NaN before it compares
    // anything.
    if (sum == 0)
        return QPointF(qQNaN(), qQNaN());
    // A positive x means the ink lies right of the tab's centre, a positive y that it lies below
    // it.
    return QPointF(sx / sum, sy / sum) - ATab.center();
}

TEST(WebTabs, UprightTitlesReadUpOnTheLeftAndDownOnTheRight)
{
    // The last two members are signs, by which the measured offset is multiplied. That way one
    // comparison serves both sides of the bar, and 0 picks the checks for a title written across.
    const struct
    {
        TDirection Titles;
        THoriDirection Side;
        int StartsBelow; // +1: the title starts low in the tab, -1: high
        int TopsRight;   // +1: the letters' tops face right, -1: left, 0: up
    } cases[] = {{SmVert, HdLeft, +1, -1}, {SmVert, HdRight, -1, +1}, {SmHori, HdLeft, 0, 0}};
    for (const auto &c : cases) {
        // Packs both enum values into one number that names the failing case.
        SCOPED_TRACE(int(c.Titles) * 10 + int(c.Side));
        TBasicPage page;
        auto *tabs = page.Create<TBrimVerticalTabBar>(QStringLiteral("VerticalTabBar"), QPointF(0, 0));
        ASSERT_TRUE(tabs);
        tabs->SetTextSize(16);
        // The Ts carry far more ink than the dots, so the centre of the ink moves towards the
        // start of the title and, because of the bars of the Ts, towards the tops of the letters.
        tabs->SetText(QStringLiteral("TTTT.......,B"));
        tabs->SetVTabDirection(c.Side);
        tabs->SetTabDirection(c.Titles);
        // Selects the other tab, so the measured one is drawn as an unselected tab.
        tabs->SetSelectedIndex(1);
        const QImage shot = Shot(page, QRectF(0, 0, 200, 240));
        ASSERT_EQ(tabs->TabRects().size(), 2u);
        const QRectF tab = tabs->TabRects().at(0);
        ASSERT_FALSE(tab.isEmpty());
        if (c.Titles == SmVert) {
            EXPECT_GT(tab.height(), tab.width()) << "an upright tab is as long as its title";
            // The strip lies against the outer edge. On the right its tabs start at the control's
            // width of 200 less their own width.
            EXPECT_EQ(tab.left(), c.Side == HdLeft ? 0 : 200 - tab.width());
        }
        const QPointF off = TitleInkOffset(shot, tab);
        ASSERT_FALSE(std::isnan(off.x())) << "no title drawn in the tab";
        if (c.StartsBelow != 0) {
            // On the left the title starts low, so y is positive and is multiplied by +1. On the
            // right y is negative and is multiplied by -1. Both products must be positive.
            EXPECT_GT(off.y() * c.StartsBelow, 3) << off.y();
            // The limit is smaller here because across the title only the bars of the Ts pull the
            // ink off the centre.
            EXPECT_GT(off.x() * c.TopsRight, 0.5) << off.x();
        } else {
            // Written across: starts on the left, tops up.
            EXPECT_LT(off.x(), -3);
            EXPECT_LT(off.y(), 0);
        }
    }
}

// A backslash and "r" in a title break it: the strip is as wide as the
// longer line and the tab shows two bands of ink one above the other.
TEST(WebTabs, AVerticalTabTitleWithBackslashRShowsOnTwoLines)
{
    TBasicPage page;
    auto *tabs = page.Create<TBrimVerticalTabBar>(QStringLiteral("VerticalTabBar"), QPointF(0, 0));
    ASSERT_TRUE(tabs);
    // A tab 50 high has room for two lines of text.
    TRange height(50, 10, 100, 1);
    tabs->SetTabHeight(&height);
    tabs->SetText(QStringLiteral("HHHH\\rHH,B"));
    tabs->SetSelectedIndex(1);
    const QImage shot = Shot(page, QRectF(0, 0, 200, 240));
    ASSERT_EQ(tabs->TabRects().size(), 2u);
    const QRectF tab = tabs->TabRects().at(0);
    // Only the longer line, HHHH, counts for the width, plus the usual 16.
    EXPECT_EQ(tab.width(), std::round(tabs->MeasureText(QStringLiteral("HHHH")).width()) + 16);
    EXPECT_LT(tab.width(), std::round(tabs->MeasureText(QStringLiteral("HHHH\\rHH")).width()) + 16);
    // Rows of the tab with ink, in runs.
    const QRect inner = tab.toAlignedRect().adjusted(2, 2, -2, -2);
    // Counts the separate bands of rows that contain ink. Rows with ink no, yes, yes, no, yes
    // would make two runs.
    int runs = 0;
    bool inRun = false;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        bool ink = false;
        for (int x = inner.left(); x <= inner.right() && !ink; ++x)
            ink = QColor(shot.pixel(x, y)).lightness() < 0x60;
        // A run starts only where a row has ink and the row above had none.
        runs += ink && !inRun;
        inRun = ink;
    }
    EXPECT_EQ(runs, 2);
}

// The fallback works on two paths: names the reader does not know, and numbers outside the enum
// handed to a setter. Both end at the first value of the enum, so painting has a valid case to
// work with.
TEST(WebTabs, UnknownNamesAndOutOfRangeValuesPaintAsTheFirstValue)
{
    TBasicPage page;
    auto *tabs = TabsReadOne<TBrimTabBar>(
        page, QStringLiteral("Tab"),
        QStringLiteral("<direction>Sideways</direction><tabPosition>Nowhere</tabPosition><tabStyle>round</tabStyle>"
                       "<tabHeight>nan</tabHeight><radius>-4</radius>"));
    // The damaged file must still give a control. Its tab height is no number and its radius is
    // negative, and it is painted further down with both.
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->HTabDirection(), VdTop);
    EXPECT_EQ(tabs->TabPosition(), HaLeft);
    EXPECT_EQ(tabs->TabStyle(), csSquare);
    tabs->SetHTabDirection(static_cast<TVertDirection>(7));
    tabs->SetTabPosition(static_cast<THoriAlign>(-1));
    EXPECT_EQ(tabs->HTabDirection(), VdTop);
    EXPECT_EQ(tabs->TabPosition(), HaLeft);
    EXPECT_NO_THROW(Shot(page, QRectF(0, 0, 300, 140)));
    // The vertical bar reads its own direction names, and unknown ones again give the defaults:
    // the strip on the left and titles written across.
    auto *vtabs = TabsReadOne<TBrimVerticalTabBar>(page, QStringLiteral("VerticalTabBar"),
                                                   QStringLiteral("<direction>Up</direction><tabDirection>x</tabDirection>"));
    ASSERT_TRUE(vtabs);
    EXPECT_EQ(vtabs->VTabDirection(), HdLeft);
    EXPECT_EQ(vtabs->TabDirection(), SmHori);
}

// A resize does not update the selection at once but starts a timer. When the timer fires it
// updates the selection and stops.
TEST(WebTabs, VerticalTabBarRestartsItsTimerOnResize)
{
    TBasicPage page;
    auto *tabs = page.Create<TBrimVerticalTabBar>(QStringLiteral("VerticalTabBar"), QPointF(0, 0));
    Shot(page, QRectF(0, 0, 300, 300));
    tabs->SetSize(220, 250);
    EXPECT_TRUE(tabs->IsTimerActive());
    // Waiting runs the event loop, without which the timer could not fire. It ends as soon as the
    // condition holds; the 60 seconds are only an upper limit for slow machines.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.Editor.SelectionUpdates > 0; }, 60000));
    EXPECT_FALSE(tabs->IsTimerActive());
    QRectF content;
    tabs->GetContentRect(content);
    // The content begins two pixels to the right of the strip of tabs.
    EXPECT_EQ(content.left(), tabs->ItemWidth() + 2);
}

// The default text has four headers, with two sub-items under the second one. Opening that section
// adds two rows of 29, which takes the height from 174 to 232.
TEST(WebAccordion, AutoSizeFollowsTheOpenSection)
{
    TBasicPage page;
    auto *acc = page.Create<TBrimAccordion>(QStringLiteral("Accordion"), QPointF(0, 0));
    ASSERT_TRUE(acc);
    EXPECT_EQ(acc->Items().size(), 6);
    acc->SetIsAutoSize(true);
    acc->MeasureSize();
    EXPECT_EQ(acc->Height(), 174);
    // An accordion that sizes itself offers no direction for resizing by hand.
    EXPECT_EQ(acc->SizeModes(), TDirections());
    acc->SetSelectedIndex(1);
    acc->MeasureSize();
    EXPECT_EQ(acc->Height(), 232);
    EXPECT_GE(acc->Width(), 60);
    const TBrimAccordion::TSectionInfo info = acc->GetSectionInfo();
    // Item 1 is the second header and SelectedHeader is 2, so headers are counted from one. The
    // visible rows are the four headers and the two open sub-items.
    EXPECT_EQ(info.HeaderCount, 4);
    EXPECT_EQ(info.SelectedHeader, 2);
    EXPECT_EQ(info.VisibleRows, 6);
}

// Choosing another item opens another section, and auto size measures the
// rows again; without auto size a row that does not fit is left out.
TEST(WebAccordion, ChoosingASectionMeasuresAgainAndRowsThatDoNotFitAreLeftOut)
{
    TBasicPage page;
    auto *acc = page.Create<TBrimAccordion>(QStringLiteral("Accordion"), QPointF(0, 0));
    ASSERT_TRUE(acc);
    acc->SetIsAutoSize(true);
    Shot(page, QRectF(0, 0, 200, 300));
    acc->ApplyCanvasFontTo(nullptr);
    // The expected width is that of the widest item, rounded up, and at least 60. All items count,
    // including the sub-items of a closed section.
    qreal widest = 0;
    for (const QString &item : acc->Items())
        widest = std::max(widest, std::ceil(acc->MeasureText(item).width()));
    const struct
    {
        int Selected;
        float Height;
    } cases[] = {{1, 232}, {3, 232}, {0, 174}, {4, 174}, {2, 232}};
    // Items 1, 2 and 3 are the second header and its sub-items, so choosing any of them leaves
    // that section open at 232. Items 0 and 4 are headers without sub-items and give 174. The
    // order makes the height both grow and shrink again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Selected);
        acc->SetSelectedIndex(c.Selected);
        Shot(page, QRectF(0, 0, 200, 300));
        EXPECT_EQ(acc->Height(), c.Height);
        EXPECT_EQ(acc->Width(), std::max<qreal>(60, widest));
        EXPECT_EQ(acc->SizeModes(), TDirections());
    }

    // Fixed at the height of selection 0 with the second section open: the
    // last header does not fit and is neither drawn nor clickable.
    acc->SetIsAutoSize(false);
    // With auto size off the height stays at 174, although the open section would need 232.
    acc->SetSize(150, 174);
    acc->SetSelectedIndex(1);
    const QImage img = Shot(page, QRectF(0, 0, 200, 300));
    EXPECT_EQ(acc->Size(), QSizeF(150, 174));
    const auto &rows = acc->RowRects();
    ASSERT_EQ(rows.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_LE(rows[i].bottom(), 173) << i;
    EXPECT_EQ(rows[4].bottom(), 173); // "Item3" ends on the working bottom
    // Counts the pixels darker than a light grey under the accordion, starting at 175 to stay
    // clear of its bottom border.
    int below = 0;
    for (int y = 175; y < 300; ++y)
        for (int x = 0; x < 200; ++x)
            below += qGray(img.pixel(x, y)) < 200;
    EXPECT_EQ(below, 0) << "nothing is painted below the accordion";
    // The left-out header leaves no trace: another text in its place paints
    // the same picture.
    QString other = acc->Text();
    other.replace(QStringLiteral("Item4"), QStringLiteral("WWWWWWWWWWW"));
    acc->SetText(other);
    ASSERT_EQ(acc->Items().size(), 6);
    // Selects the second section again, so that both pictures show the same state whatever SetText
    // did to the selection.
    acc->SetSelectedIndex(1);
    EXPECT_EQ(Shot(page, QRectF(0, 0, 200, 300)), img);
}

// At a height of 216 there is room to spare. The first header starts at the top, just inside the
// border, and the last one ends at 216 - 1 = 215.
TEST(WebAccordion, HeadersAfterTheOpenSectionStandAtTheBottom)
{
    TBasicPage page;
    auto *acc = page.Create<TBrimAccordion>(QStringLiteral("Accordion"), QPointF(0, 0));
    acc->SetSize(150, 216);
    Shot(page, QRectF(0, 0, 200, 250));
    const auto &rows = acc->RowRects();
    EXPECT_EQ(rows.at(0).top(), 1);
    EXPECT_EQ(rows.at(5).bottom(), 215); // Item4 ends on the working bottom
    EXPECT_TRUE(rows.at(2).isEmpty());   // closed sub-items take no room
    // With nothing selected no section is open, so the headers simply follow each other at a
    // distance of 29.
    acc->SetSelectedIndex(-1);
    Shot(page, QRectF(0, 0, 200, 250));
    EXPECT_EQ(acc->RowRects().at(1).top(), acc->RowRects().at(0).top() + 29);
    // A row height from a file that is no number still paints.
    auto *read = TabsReadOne<TBrimAccordion>(page, QStringLiteral("Accordion"), QStringLiteral("<itemHeight>nan</itemHeight>"));
    ASSERT_TRUE(read);
    EXPECT_NO_THROW(Shot(page, QRectF(0, 0, 200, 250)));
}

// A click acts as a user's click only in preview. The flag is set on the page, on its root and on
// the control, and it is taken back from the root and the control at the end.
TEST(WebAccordion, PreviewClickOnASubItemSelectsIt)
{
    TBasicPage page;
    auto *acc = page.Create<TBrimAccordion>(QStringLiteral("Accordion"), QPointF(20, 20));
    acc->SetSelectedIndex(1);
    TPageView view(page);
    // Painting comes first because the click is aimed at the link area of row 3, the second
    // sub-item.
    Shot(page, QRectF(0, 0, 300, 300));
    page.Preview = true;
    page.Root->SetIsPreview(true);
    acc->SetIsPreview(true);
    view.Click(acc, LinkArea(acc, 3).center());
    EXPECT_EQ(acc->SelectedIndex(), 3);
    // No row may stay marked as pressed once the click is over.
    EXPECT_EQ(acc->DownIndex(), -1);
    acc->SetIsPreview(false);
    page.Root->SetIsPreview(false);
}

TEST(WebComments, StickyTapeScalesWithTheWidth)
{
    TBasicPage page;
    auto *note = page.Create<TBrimStickyNote>(QStringLiteral("StickyNote"), QPointF(0, 0));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->IsCommentCom());
    note->SetSize(218, 123);
    // The tape is centred: (218 - 86) / 2 = 66. The text starts 10 below it, at 22 + 10 = 32.
    EXPECT_EQ(note->TapeRect(), QRectF(66, 0, 86, 22));
    EXPECT_EQ(note->NoteTextRect().top(), 32);
    note->SetIsShowTabBar(false);
    EXPECT_TRUE(note->TapeRect().isEmpty());
    // Without the tape only the distance of 10 from the top edge remains.
    EXPECT_EQ(note->NoteTextRect().top(), 10);
}

// A new call-out is small enough to be a circle. At 30 by 20 it has outgrown the limit and takes
// its other shape.
TEST(WebComments, CallOutIsRoundOnlyWhileBothSidesAreSmall)
{
    TBasicPage page;
    auto *call = page.Create<TBrimCallOut>(QStringLiteral("CallOut"), QPointF(0, 0));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->Text(), QStringLiteral("1"));
    EXPECT_TRUE(call->IsRound());
    call->SetSize(30, 20);
    EXPECT_FALSE(call->IsRound());
}

// The brace takes a band of 18 along one edge and the caption gets the rest. Turning the direction
// swaps the two: on the horizontal brace the caption moves from below 18 to above it, and the
// brace moves down.
TEST(WebComments, BracesPointAwayFromTheirCaption)
{
    TBasicPage page;
    auto *h = page.Create<TBrimHCurly>(QStringLiteral("HCurly"), QPointF(0, 0));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Size(), QSizeF(180, 36));
    EXPECT_EQ(h->CaptionRect().top(), 18);
    const QRectF top = h->BracePath().boundingRect();
    h->SetHCurlyDirection(DrBottom);
    EXPECT_EQ(h->CaptionRect().bottom(), 36 - 18);
    EXPECT_GT(h->BracePath().boundingRect().top(), top.top());
    auto *v = page.Create<TBrimVCurly>(QStringLiteral("VCurly"), QPointF(0, 0));
    EXPECT_EQ(v->CaptionRect().left(), 18);
    v->SetVCurlyDirection(DrRight);
    // The vertical brace is 100 wide, so a band on the right leaves the caption the space up to
    // 82.
    EXPECT_EQ(v->CaptionRect().right(), 100 - 18);
    auto *x = TabsReadOne<TBrimHCurly>(page, QStringLiteral("HCurly"), QStringLiteral("<direction>DrNowhere</direction>"));
    ASSERT_TRUE(x);
    // A direction name the reader does not know gives the default, DrTop.
    EXPECT_EQ(x->HCurlyDirection(), DrTop);
}

TEST(WebRetired, TitleSizesItselfToItsText)
{
    TBasicPage page;
    auto *title = page.Create<TBrimTitle>(QStringLiteral("BigTitle"), QPointF(0, 0));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->TextSize(), 40);
    // While the title sizes itself it cannot be resized by hand. With auto size off only the width
    // becomes free, as the check further down shows.
    EXPECT_EQ(title->SizeModes(), TDirections());
    title->MeasureSize();
    // The control keeps its height as a float, so the expected value is converted before the two
    // are compared.
    EXPECT_EQ(title->Height(), static_cast<float>(std::ceil(title->MeasureText(title->Text()).height())));
    title->SetIsAutoSize(false);
    EXPECT_EQ(title->SizeModes(), TDirections{SmHori});
    auto *sub = page.Create<TBrimSubtitle>(QStringLiteral("Subtitle"), QPointF(0, 100));
    EXPECT_EQ(sub->TextSize(), 18);
}

// The first field of a line is its label, and the rest decides the row's type. A lone = makes a
// text area, while an escaped one is plain input that keeps its backslash. A closing [x] or (o)
// marks check boxes or radio buttons and is left out of the value. A last number after a value is
// the width, 100 without one.
TEST(WebRetired, FormLinesGiveTheirRows)
{
    // Passed to ParseLine as its second argument. Among these lines only the combo row ends up
    // with it as its width.
    const int aaa = 25;
    struct TFormCase
    {
        QString Line;
        TFormType Type;
        QString Label;
        QString Value;
        int Width;
    } cases[] = {
        {QStringLiteral("Age,20,90"), FmInput, QStringLiteral("Age"), QStringLiteral("20"), 90},
        {QStringLiteral("Notes,="), FmArea, QStringLiteral("Notes"), QString(), 100},
        {QStringLiteral("Notes,\\="), FmInput, QStringLiteral("Notes"), QStringLiteral("\\="), 100},
        {QStringLiteral("Tags,a,b,[x]"), FmCheckSelect, QStringLiteral("Tags"), QStringLiteral("a,b"), 100},
        {QStringLiteral("Pick,one,v5"), FmCombo, QStringLiteral("Pick"), QStringLiteral("one"), aaa},
        {QStringLiteral("Sex,m,f,(o)"), FmRadioSelect, QStringLiteral("Sex"), QStringLiteral("m,f"), 100},
        {QStringLiteral("   "), FmNone, QString(), QString(), 100},
    };
    for (const TFormCase &c : cases) {
        const TBrimFormComponent::TFormRow row = TBrimFormComponent::ParseLine(c.Line, aaa);
        EXPECT_EQ(row.Type, c.Type) << c.Line.toStdString();
        EXPECT_EQ(row.Label, c.Label) << c.Line.toStdString();
        EXPECT_EQ(row.Value, c.Value) << c.Line.toStdString();
        // A blank line gives no row to draw, so its width does not matter.
        if (c.Type != FmNone) {
            EXPECT_EQ(row.Width, c.Width) << c.Line.toStdString();
        }
    }
    TBasicPage page;
    auto *form = page.Create<TBrimFormComponent>(QStringLiteral("Form"), QPointF(0, 0));
    ASSERT_TRUE(form);
    form->MeasureSize();
    int h = 0;
    // A text area is three rows high, every other type one.
    for (const auto &row : form->Rows())
        h += row.Type == FmArea ? 3 * form->RowHeight() : form->RowHeight();
    // Gaps lie only between the rows, so there is one fewer than rows. The default gap is 10.
    EXPECT_EQ(form->Height(), h + (form->Rows().size() - 1) * 10);
    TRange gap(4, 2, 40, 1);
    // A new gap must change the height at once, without a call of MeasureSize.
    form->SetGap(&gap);
    EXPECT_EQ(form->Height(), h + (form->Rows().size() - 1) * 4);
}

TEST(WebRetired, ComboBoxListsItsLinesAndNeverIndexesPastThem)
{
    TBasicPage page;
    auto *box = page.Create<TBrimComboBox>(QStringLiteral("ComboBox"), QPointF(0, 0));
    ASSERT_TRUE(box);
    box->SetText(QStringLiteral("A\r\nB\r\nC"));
    // The selected index counts from one here: 2 is the second line, B.
    box->SetSelectedIndex(2);
    EXPECT_EQ(box->ShownLine(), QStringLiteral("B"));
    const float closed = box->Height();
    box->SetIsUnfolded(true);
    box->MeasureSize();
    // These letters reach to the top and the bottom of the line, so their height is that of a full
    // row. Each row adds 2 to it.
    const qreal row = std::ceil(box->MeasureText(QStringLiteral("^Ljp")).height()) + 2;
    // Unfolding keeps the closed box and adds one row for each of the three lines below it.
    EXPECT_EQ(box->Height(), static_cast<float>(closed + 3 * row));
    Shot(page, QRectF(0, 0, 200, 200));
    EXPECT_EQ(box->RowRects().size(), 3u);
    // One link for the box itself and one for each line.
    EXPECT_EQ(LinkCount(box), 4);
    const QImage img = Shot(page, QRectF(0, 0, 200, 200));
    const QRectF b = box->RowRects().at(1);
    // Three pixels from the right edge no letter covers the row's background.
    EXPECT_EQ(img.pixel(b.right() - 3, b.center().y()), QColor::fromRgba(box->SelectedColor()).rgba());

    // The index 99 points far past the only line and the height is no number. The control must
    // still come out with a finite height and show either nothing or a line it really has.
    auto *read = TabsReadOne<TBrimComboBox>(
        page, QStringLiteral("ComboBox"),
        QStringLiteral("<text>A</text><selectedIndex>99</selectedIndex><baseHeight>abc</baseHeight>"
                       "<unfolded>True</unfolded>"));
    ASSERT_TRUE(read);
    EXPECT_TRUE(std::isfinite(read->BaseHeight()));
    EXPECT_NO_THROW(Shot(page, QRectF(0, 0, 200, 200)));
    EXPECT_TRUE(read->ShownLine().isEmpty() || read->Lines().contains(read->ShownLine()));
}

// An old page's disabled combo box: border, arrow and shown line in
// 0xFFCCCCCC; enabled, the border colour and the text colour.
TEST(WebRetired, ADisabledComboBoxDrawsBorderArrowAndTextInLightGrey)
{
    // Both states run through the same checks; only the expected colour differs. The border colour
    // in the file, 4278190335, is 0xFF0000FF, an opaque blue, and the text's %0D%0A is an encoded
    // line break.
    for (const bool disabled : {true, false}) {
        SCOPED_TRACE(disabled);
        TBasicPage page;
        auto *box = TabsReadOne<TBrimComboBox>(
            page, QStringLiteral("ComboBox"),
            QStringLiteral("<text>WWWW%0D%0AB</text><selectedIndex>1</selectedIndex><borderColor>4278190335</borderColor>"
                           "<textSize>16</textSize><state>")
                + (disabled ? QStringLiteral("MsDisabled") : QStringLiteral("MsEnabled")) + QStringLiteral("</state>"));
        ASSERT_TRUE(box);
        ASSERT_EQ(box->ShownLine(), QStringLiteral("WWWW"));
        box->SetSize(160, 30);
        // The page holds it at (10, 10).
        const QImage img = Shot(page, QRectF(10, 10, 200, 60));
        const QRgb line = disabled ? Rgb(0xFFCCCCCC) : Rgb(0xFF0000FF);
        // The left edge of the box and its separator.
        EXPECT_EQ(img.pixel(0, 15) & 0xFFFFFF, line & 0xFFFFFF);
        // The separator stands 21 from the right edge, just left of the button's 20 pixels.
        EXPECT_EQ(img.pixel(160 - 21, 15) & 0xFFFFFF, line & 0xFFFFFF);
        // The middle of the arrow, 8 wide and 6 high in the button.
        const int l = int(std::round(160 - 10 - 4)), t = int(std::round(15 - 3.0));
        // The arrow's corner is l = 146 and t = 12, so this reads pixel (150, 13), in the middle
        // of its width and one row below its top.
        EXPECT_EQ(img.pixel(l + 4, t + 1) & 0xFFFFFF, line & 0xFFFFFF);
        // The darkest pixel of the shown line.
        int darkest = 0xFF;
        QRgb darkestRgb = 0;
        // The ranges leave out the border, the separator and the button, so only the text can be
        // dark here.
        for (int y = 2; y < 28; ++y)
            for (int x = 4; x < 160 - 24; ++x) {
                const int l2 = QColor(img.pixel(x, y)).lightness();
                // Smoothed letter edges are mixed with the background and come out lighter. The
                // darkest pixel is therefore one that has the text's full colour.
                if (l2 < darkest) {
                    darkest = l2;
                    darkestRgb = img.pixel(x, y);
                }
            }
        EXPECT_EQ(darkestRgb & 0xFFFFFF, (disabled ? Rgb(0xFFCCCCCC) : Rgb(box->TextColor())) & 0xFFFFFF);
    }
}

// The border grows with the button: 1 at the default size, 2 at a width of 50. The icon keeps 10
// free on each side, 50 - 2 * 10 = 30.
TEST(WebRetired, IconButtonBorderFollowsItsWidthAndOldStyleNames)
{
    TBasicPage page;
    auto *button = page.Create<TBrimIconButton>(QStringLiteral("IconButton"), QPointF(0, 0));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->BorderThickness(), 1);
    TRange big(50, 8, 128, 2);
    button->SetIconSize(&big);
    EXPECT_EQ(button->Width(), 50);
    EXPECT_EQ(button->BorderThickness(), 2);
    EXPECT_EQ(button->IconRect(), QRectF(10, 10, 30, 30));
    auto *old = TabsReadOne<TBrimIconButton>(page, QStringLiteral("IconButton"),
                                             QStringLiteral("<buttonStyle>buttonStyle</buttonStyle><size>x</size>"));
    ASSERT_TRUE(old);
    // The old style name is read as the circle, and a size that is no number gives 32.
    EXPECT_EQ(old->IconBorderMode(), ISCircle);
    EXPECT_EQ(old->IconSize()->Value(), 32);
}

// A new label allows icons up to 128. One read from a file gets the range 8 to 64 in steps of 4,
// and its saved size of 40 is kept within it.
TEST(WebRetired, IconLabelReadFromAFileKeepsTheOldSizeRange)
{
    TBasicPage page;
    auto *fresh = page.Create<TBrimIconLabel>(QStringLiteral("IconLabel"));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->IconSize()->Max(), 128);
    auto *read = TabsReadOne<TBrimIconLabel>(page, QStringLiteral("IconLabel"), QStringLiteral("<size>40</size>"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->IconSize()->Min(), 8);
    EXPECT_EQ(read->IconSize()->Max(), 64);
    EXPECT_EQ(read->IconSize()->Frequency(), 4);
    EXPECT_EQ(read->IconSize()->Value(), 40);
}

// The button accepts the call and does nothing, the other two throw. In both cases the saved text
// and the picture must be the same as before.
TEST(WebRetired, AnSvgIconIsIgnoredByTheButtonAndRefusedByTheOthers)
{
    const struct
    {
        const char *Type;
        bool Refused;
    } cases[] = {{"IconButton", false}, {"IconLabel", true}, {"AlarmIcon", true}};
    for (const auto &c : cases) {
        const QString type = QLatin1String(c.Type);
        TBasicPage page;
        TBrimComponent *com = page.Create(type, QPointF(0, 0));
        ASSERT_TRUE(com) << c.Type;
        // All three types take icons through this interface, so one loop can serve them without
        // knowing their classes.
        auto *asset = dynamic_cast<IComIconAsset *>(com);
        ASSERT_TRUE(asset) << c.Type;
        const QString before = ControlText(com);
        const QImage shotBefore = Shot(page, QRectF(0, 0, 120, 120));
        TSvgAssetData svg;
        svg.SetFontName(QStringLiteral("someFont"));
        svg.SetFontCode(42);
        if (c.Refused) {
            try {
                asset->SetSvgData(&svg);
                // Reached only if nothing was thrown. It records the failure and goes on, so the
                // comparisons at the end of the loop still run.
                ADD_FAILURE() << c.Type << " took an SVG icon";
            } catch (const EBrimError &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("UnKnown Error.")) << c.Type;
            }
        } else {
            EXPECT_NO_THROW(asset->SetSvgData(&svg)) << c.Type;
        }
        EXPECT_EQ(ControlText(com), before) << c.Type;
        EXPECT_EQ(Shot(page, QRectF(0, 0, 120, 120)), shotBefore) << c.Type;
    }
}

// Choosing a new icon turns it upright again. Reading a file sets the icon too, but there the
// saved rotation has to survive.
TEST(WebRetired, NewIconResetsTheRotationAndAFileKeepsIt)
{
    TBasicPage page;
    auto *button = page.Create<TBrimIconButton>(QStringLiteral("IconButton"), QPointF(0, 0));
    button->SetIconRotationAngle(TdNinety);
    TIconAssetData icon;
    icon.SetID(QStringLiteral("i1"));
    button->SetIconData(&icon);
    EXPECT_EQ(button->IconRotationAngle(), TdZero);
    auto *read = TabsReadOne<TBrimIconButton>(
        page, QStringLiteral("IconButton"),
        QStringLiteral("<icon><ID>i1</ID></icon><rotationAngle>TdNinety</rotationAngle>"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->IconRotationAngle(), TdNinety);
    EXPECT_EQ(read->IconDataObj()->GetID(), QStringLiteral("i1"));
}

TEST(WebRetired, SmallAlarmIconDrawsItsIconInTheNarrowerInset)
{
    TBasicPage page;
    auto *alarm = page.Create<TBrimAlarmIcon>(QStringLiteral("AlarmIcon"), QPointF(0, 0));
    ASSERT_TRUE(alarm);
    // The value 28 lies below the range's own minimum of 48, which gives a frame smaller than the
    // range would allow.
    TRange small(28, 48, 96, 4);
    alarm->SetSize(&small);
    const QRectF frame = alarm->FrameBox();
    // At this size the icon is inset by 4 on each side of the frame.
    EXPECT_EQ(alarm->IconBox(), frame.adjusted(4, 4, -4, -4));
    EXPECT_NO_THROW(Shot(page, QRectF(0, 0, 100, 100)));
}

} // namespace
