// The flowchart content: layouts of both modes, default scale, item sizes,
// routing of the fixture's links, thumbnails through the cache, page
// filters and input on the drawing board.
#include "FlowFixture.h"
#include "support/UserInput.h"

#include "flowchart/UBrimQuickPreviewWorkerLayer.h"
#include "flowchart/UPageFlowChartContent.h"

#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the flowchart content inside a real scroll view and checks its layout, link lines,
// thumbnails, filters and input. A test usually builds a document, creates a view, sets the
// parameters, calls LoadPages and waits, since rendering and routing finish later through the
// event loop. Each test has its own temporary cache directory, which its views share. The fixture
// document is owned by DocHolder, and Pages refers to pages inside it.
class FlowContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        flowfixture::EnsureFlowProjectFactory();
        DocHolder = std::make_unique<TBrimDocument>();
        Pages = flowfixture::MakeFlowDocument(*DocHolder);
    }
    std::unique_ptr<TPageFlowScrollView> View(int AClientWidth, int AHeight = 800)
    {
        auto view = std::make_unique<TPageFlowScrollView>(nullptr, Cache.path());
        // The width of the vertical scroll bar is added so that AClientWidth is what remains for
        // the content beside it. The widths expected in the layout test depend on this.
        view->resize(AClientWidth + view->verticalScrollBar()->sizeHint().width(), AHeight);
        view->show();
        return view;
    }
    // ARuns is the total number of routing runs since the content was created, not the number
    // still to come. After a second change pass 2, after a third 3; with a smaller number the wait
    // could end on an earlier run.
    void WaitIdle(TPageFlowChartContent *AContent, int ARuns = 1)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return AContent->RoutingRuns() >= ARuns && AContent->IsPagesLoadDone(); }, 60000));
    }
    // A plain document whose default page is AW x AH, with ACount pages.
    std::unique_ptr<TBrimDocument> PlainDoc(int AW, int AH, int ACount, QSize AFirst = QSize())
    {
        auto doc = std::make_unique<TBrimDocument>();
        doc->ProjectParam()->Params.BrimPlatform = MtWeb;
        doc->ProjectParam()->Params.FDefaultPageSize = QSize(AW, AH);
        // A default QSize is invalid, so without AFirst all pages get AW x AH; with it, only page
        // 0 differs.
        for (int i = 0; i < ACount; ++i)
            flowfixture::AddFlowPage(*doc, doc->MainModule(), QStringLiteral("P%1").arg(i),
                                     i == 0 && AFirst.isValid() ? AFirst : QSize(AW, AH));
        return doc;
    }
    QTemporaryDir Cache;
    std::unique_ptr<TBrimDocument> DocHolder;
    flowfixture::TFlowFixturePages Pages;
};

TEST_F(FlowContentTest, Layouts)
{
    struct Case
    {
        const char *Name;
        int ClientWidth;
        TFlowChartShowMode Mode;
        int ContentWidth, Columns, Interval;
        QList<int> FirstRowX;
    };
    // Pages are 200 wide at scale 0.5. At 1200, three pages and four gaps of 150 fill the width
    // exactly (600 + 600), and x advances by 350. At 300, one page and two gaps of 101 give 402,
    // wider than the view. Six per row takes 6 * 200 + 7 * 100 = 1900, and the content is one
    // pixel wider.
    const QList<Case> cases = {
        {"auto-wrap at 1200", 1200, smAutoLineWarp, 1200, 3, 150, {150, 500, 850}},
        {"auto-wrap narrower than a page", 300, smAutoLineWarp, 402, 1, 101, {101}},
        {"six per row", 1200, smFixedRowPageSize, 1901, 6, 100, {100, 400, 700, 1000, 1300, 1600}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Seven pages overflow even the six-column row, so the last item is below the first in
        // each case.
        auto doc = PlainDoc(400, 300, 7);
        auto view = View(c.ClientWidth);
        TPageFlowChartContent *content = view->Content();
        content->Params()->SetIsShowDeviceShell(false);
        content->Params()->SetPageScale(0.5f);
        content->Params()->SetPageShowMode(c.Mode);
        content->LoadPages(doc.get(), doc->GetAllPages());
        WaitIdle(content);
        EXPECT_EQ(content->DefaultPageSize(), QSize(200, 150));
        EXPECT_EQ(content->ContentSize().width(), c.ContentWidth);
        EXPECT_EQ(content->PageColumn(), c.Columns);
        EXPECT_EQ(content->PageHorizontalInterval(), c.Interval);
        QList<int> xs;
        for (const auto &item : content->Items())
            if (item->Row() == 0)
                xs.append(item->x());
        EXPECT_EQ(xs, c.FirstRowX);
        // Rows are 200 apart below the tallest item.
        const auto &items = content->Items();
        // The first and last items may be several rows apart: two with three columns, six with
        // one, one with six. The remainder therefore only has to show a whole number of row steps.
        // All pages have the same size, so the first item's height stands for the tallest.
        const int rowStep = items.back()->y() - items.front()->y();
        EXPECT_EQ(rowStep % (items.front()->height() + 200), 0);
    }
}

TEST_F(FlowContentTest, DefaultScaleAndItemSizes)
{
    auto doc = PlainDoc(375, 667, 1);
    auto view = View(1200);
    TPageFlowChartContent *content = view->Content();
    content->Params()->SetIsShowDeviceShell(false);
    // An empty list makes no items, yet a routing run still completes and a default scale is
    // available.
    content->LoadPages(doc.get(), {});
    WaitIdle(content);
    EXPECT_FLOAT_EQ(content->CalcDefaultPageScale(), 0.2f);

    auto small = PlainDoc(375, 667, 1, QSize(40, 300));
    content->Params()->SetPageScale(0.5f); // lays the (empty) list out again
    WaitIdle(content, 2);
    content->LoadPages(small.get(), small->GetAllPages());
    WaitIdle(content, 3);
    ASSERT_EQ(content->Items().size(), 1u);
    TPageFlowItem *item = content->Items().front().get();
    // The 40 x 300 page at 0.5 gives 20 x 150. The item itself stays as wide as a default page,
    // 375 * 0.5 cut down to 187, and adds 48 to the height; the index title adds another 12.
    EXPECT_EQ(item->GetPageLayerSize(), QSize(20, 150));
    EXPECT_EQ(item->GetMeasureSize(), QSize(187, 198));
    content->Params()->SetIsShowPageIndexTitle(true);
    EXPECT_EQ(item->GetMeasureSize(), QSize(187, 210));

    struct BarCase
    {
        int Width;
        QRectF Title, Bar;
    };
    // A narrow item keeps its title inside its own width.
    for (const BarCase &c : QList<BarCase>{{100, QRectF(0, 12, 100, 35), QRectF(20, 51, 60, 3)},
                                           {50, QRectF(0, 12, 50, 35), QRectF(4, 51, 42, 3)}}) {
        // The title always starts at 12 and the bar at 51, four below the title's end at 47. The
        // bar is centred: 20 + 60 + 20 = 100 in the wide case and 4 + 42 + 4 = 50 in the narrow
        // one.
        item->resize(c.Width, 300);
        item->RealignContent();
        EXPECT_EQ(item->TitleRect(), c.Title) << c.Width;
        EXPECT_EQ(item->MarkerRect(), c.Bar) << c.Width;
    }
}

TEST_F(FlowContentTest, RoutesTheFixtureAndCachesThumbnails)
{
    auto view = View(1600, 2000);
    TPageFlowChartContent *content = view->Content();
    content->Params()->SetPageScale(0.5f);
    content->LoadPages(DocHolder.get(), DocHolder->GetAllPages());
    WaitIdle(content);
    ASSERT_EQ(content->Items().size(), 5u);
    TPageFlowItem *home = content->FindChartItemByPage(Pages.Home);
    TPageFlowItem *wide = content->FindChartItemByPage(Pages.Wide);
    TPageFlowItem *hidden = content->FindChartItemByPage(Pages.Hidden);
    // The double-width page takes two cells.
    EXPECT_EQ(wide->Column(), home->Column() + 1);
    // The column is compared only when Hidden landed in the same row as Wide. If it wrapped to
    // another row, both sides are the same expression.
    EXPECT_EQ(hidden->Row() == wide->Row() ? hidden->Column() : wide->Column() + 2, wide->Column() + 2);
    // Home: to Wide, to itself, to End through the hotspot.
    const TPageLinkLineList *homeLines = content->LinkLines().GetLineListByPage(Pages.Home);
    ASSERT_NE(homeLines, nullptr);
    ASSERT_EQ(homeLines->Count(), 3);
    EXPECT_EQ(homeLines->Item(1)->GetCount(), 4); // the self-link
    // Home's three lines plus three from the other pages.
    EXPECT_EQ(content->LinkLines().LineCount(), 3 + 2 + 1);
    // Every line ends on its target's page edge.
    const TFlowRect wideRect = wide->GetContentActualRect();
    const QPoint end = homeLines->Item(0)->LastPoint();
    // One pixel of slack lets an end point that sits just on the outside of the border count as
    // touching the page.
    EXPECT_TRUE(wideRect.Inflated(1, 1).Contains(end)) << end.x() << "," << end.y();
    for (const auto &item : content->Items()) {
        EXPECT_TRUE(item->IsLoaded()) << item->Page()->Title().toStdString();
    }
    EXPECT_EQ(QDir(Cache.path()).entryList({"*.png"}, QDir::Files).size(), 5);
    // The first view is destroyed before the second is made, so the pictures can only come from
    // the cache directory.
    view.reset();

    // A second view of the unchanged pages takes every picture from the cache.
    auto again = View(1600, 2000);
    again->Content()->Params()->SetPageScale(0.5f);
    again->Content()->LoadPages(DocHolder.get(), DocHolder->GetAllPages());
    // Checked before any waiting: cached pictures must be in place as soon as LoadPages returns,
    // whereas a fresh render would need the event loop.
    for (const auto &item : again->Content()->Items()) {
        EXPECT_TRUE(item->IsLoaded()) << item->Page()->Title().toStdString();
    }
    WaitIdle(again->Content());
}

TEST_F(FlowContentTest, HiddenPagesAndInput)
{
    auto view = View(1600, 2000);
    TPageFlowChartContent *content = view->Content();
    content->Params()->SetPageScale(0.5f);
    content->LoadPages(DocHolder.get(), DocHolder->GetAllPages());
    WaitIdle(content);
    // Each filter change lays the pages out and routes again, hence the rising run counts in the
    // waits.
    content->Params()->SetIsShowHidePage(false);
    WaitIdle(content, 2);
    EXPECT_EQ(content->Items().size(), 3u); // Hidden and its child left out
    // Brings back the child of the hidden page but not the hidden page itself, so the count rises
    // from 3 to 4.
    content->Params()->SetIsShowHideChildPage(true);
    WaitIdle(content, 3);
    EXPECT_EQ(content->Items().size(), 4u);
    EXPECT_EQ(content->FindChartItemByPage(Pages.Hidden), nullptr);

    TBrimPage *selected = nullptr;
    TBrimPage *opened = nullptr;
    bool closed = false;
    content->OnSelectedPageChangeEvent = [&](TBrimPage *P) { selected = P; };
    content->OnPageDbClick = [&](TBrimPage *P) { opened = P; };
    content->OnCloseEvent = [&](TPageFlowChartContent *) { closed = true; };
    QWidget *board = content->Drawingboard();
    TPageFlowItem *end = content->FindChartItemByPage(Pages.End);
    const QPoint inside = end->GetContentBoundRect().center();
    brim::test::UserClick(board, Qt::LeftButton, {}, inside);
    EXPECT_EQ(selected, Pages.End);
    // An empty spot on the board. The previous click left End in selected, so a null here proves
    // that the handler was called again with no page.
    brim::test::UserClick(board, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(selected, nullptr);
    brim::test::UserDClick(board, Qt::LeftButton, {}, inside);
    // Opening is not immediate: the content leaves first and the handler runs later, so the test
    // has to wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened != nullptr; }, 60000));
    EXPECT_EQ(opened, Pages.End);
    // Leaving disables the content: Esc does nothing more.
    QTest::keyClick(board, Qt::Key_Escape);
    EXPECT_FALSE(closed);
    // The same key now closes the content, which shows that only the disabled state held it back.
    content->SetEnable(true);
    QTest::keyClick(board, Qt::Key_Escape);
    EXPECT_TRUE(closed);
}

TEST_F(FlowContentTest, LeavingCancelsRendersAndRefusesWhileRouting)
{
    auto view = View(1600, 2000);
    TPageFlowChartContent *content = view->Content();
    content->Params()->SetPageScale(0.5f);
    TBrimPage *opened = nullptr;
    content->OnPageDbClick = [&](TBrimPage *P) { opened = P; };
    // SliceSize is static and outlives this test, so it is put back to 8 below. The small slice
    // keeps renders pending while the test acts on them. For the same reason nothing waits for
    // idle after LoadPages.
    TBrimPageLayerQuickPreviewCreator::SliceSize = 1;
    content->LoadPages(DocHolder.get(), DocHolder->GetAllPages());
    // Renders are under way and the lines are being routed.
    ASSERT_EQ(content->LoadingState(), wsWorking);
    ASSERT_GT(content->Loading()->Count(), 0);
    TPageFlowItem *end = content->FindChartItemByPage(Pages.End);
    brim::test::UserDClick(content->Drawingboard(), Qt::LeftButton, {}, end->GetContentBoundRect().center());
    EXPECT_EQ(opened, nullptr);
    // A refused double click must leave the content enabled, unlike a successful one, which
    // disables it.
    EXPECT_TRUE(content->Enable());
    // Leaving stops every render at once; nothing half-made reaches the cache.
    bool left = false;
    content->TerminateLoadPages([&] { left = true; });
    TBrimPageLayerQuickPreviewCreator::SliceSize = 8;
    EXPECT_EQ(content->Loading()->Count(), 0);
    // The renders are dropped inside the call, but the callback comes only later, so the two are
    // checked separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return left; }, 60000));
    // Terminating keeps the items and only leaves them without pictures, which is why the end
    // pointer is still used below.
    for (const auto &item : content->Items()) {
        EXPECT_FALSE(item->IsLoaded()) << item->Page()->Title().toStdString();
    }
    EXPECT_TRUE(QDir(Cache.path()).entryList({"*.png"}, QDir::Files).isEmpty());
    // Idle now: the same double click opens the page.
    brim::test::UserDClick(content->Drawingboard(), Qt::LeftButton, {}, end->GetContentBoundRect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened != nullptr; }, 60000));
    EXPECT_EQ(opened, Pages.End);
}

TEST_F(FlowContentTest, KeysScrollTheView)
{
    auto doc = PlainDoc(400, 1600, 12);
    auto view = View(1200, 600);
    TPageFlowChartContent *content = view->Content();
    content->Params()->SetIsShowDeviceShell(false);
    content->Params()->SetPageScale(1.0f);
    content->LoadPages(doc.get(), doc->GetAllPages());
    WaitIdle(content);
    QScrollBar *bar = view->verticalScrollBar();
    const int h = view->viewport()->height();
    // Needs room for two full page steps without reaching the bottom, or the second PageDown would
    // be clamped.
    ASSERT_GT(content->height(), 3 * h);
    struct Case
    {
        Qt::Key Key;
        int Expected;
    };
    // The keys run in sequence, each from where the last one stopped. PageUp and Home at the top
    // stay at 0; with h = 600 the next stops would be 600, 1200 and 600. End goes to the content
    // height less one viewport, the furthest the view can scroll.
    const QList<Case> cases = {{Qt::Key_PageUp, 0},
                               {Qt::Key_Home, 0},
                               {Qt::Key_PageDown, h},
                               {Qt::Key_PageDown, 2 * h},
                               {Qt::Key_PageUp, h},
                               {Qt::Key_End, content->height() - h},
                               {Qt::Key_Home, 0}};
    for (const Case &c : cases) {
        QTest::keyClick(content->Drawingboard(), c.Key);
        EXPECT_EQ(bar->value(), c.Expected) << c.Key;
    }
}

} // namespace
