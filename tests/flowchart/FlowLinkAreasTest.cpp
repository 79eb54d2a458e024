// Link areas read from a page's flowchart document, the line lists and the
// flowchart parameters.
#include "flowchart/UFlowChartParams.h"
#include "flowchart/UPageFlowDataHelper.h"
#include "flowchart/UPageLinkLines.h"
#include "flowchart/ULinkLineDrawingboard.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<pugi::xml_document> FlowAreasDoc(const char *AControls, int AW = 400, int AH = 600)
{
    auto doc = std::make_unique<pugi::xml_document>();
    const std::string text = "<brimup measureW=\"" + std::to_string(AW) + "\" measureH=\"" + std::to_string(AH) +
                             "\"><controls>" + AControls + "</controls></brimup>";
    EXPECT_TRUE(doc->load_string(text.c_str()));
    return doc;
}

TEST(FlowLinkAreas, ReadsClipsAndSkips)
{
    struct Case
    {
        const char *Name;
        const char *Controls;
        QList<TLinkArea> Expected;
    };
    // Areas are relative to their component, and offsets add up through the groups. In the first
    // case left is 20+100+10=130 and top is 40+200+10=250. In the second, 380 to 430 is cut at the
    // page width of 400, while -1 to 401 in the third goes one unit past each side and stays
    // uncut. The last case leaves only P5: an include link, an empty target, a link without an
    // area and an area of zero width are skipped, and an unknown link type counts as a page link.
    const QList<Case> cases = {
        {"group offset",
         "<c x=\"20\" y=\"40\"><groupChildrenDescriptors><c x=\"100\" y=\"200\"><links>"
         "<link targetPageID=\"P2\" linkType=\"ltPageLink\"><area coords=\"(10,10,50,30)\"/></link>"
         "</links></c></groupChildrenDescriptors></c>",
         {{TFlowRect(130, 250, 170, 270), "P2"}}},
        {"clipped at the page edge",
         "<c x=\"380\" y=\"0\"><links><link targetPageID=\"P2\"><area coords=\"0,0,50,20\"/></link></links></c>",
         {{TFlowRect(380, 0, 400, 20), "P2"}}},
        {"touching the margin is kept whole",
         "<c x=\"0\" y=\"0\"><links><link targetPageID=\"P2\"><area coords=\"-1,0,401,20\"/></link></links></c>",
         {{TFlowRect(-1, 0, 401, 20), "P2"}}},
        {"wholly outside is dropped",
         "<c x=\"500\" y=\"0\"><links><link targetPageID=\"P2\"><area coords=\"0,0,50,20\"/></link></links></c>", {}},
        {"include-page and empty targets",
         "<c><links><link targetPageID=\"P2\" linkType=\"ltIncludePage\"><area coords=\"0,0,50,20\"/></link>"
         "<link targetPageID=\"\"><area coords=\"0,0,50,20\"/></link>"
         "<link targetPageID=\"P3\"/>"
         "<link targetPageID=\"P4\"><area coords=\"5,5,5,9\"/></link>"
         "<link targetPageID=\"P5\" linkType=\"nonsense\"><area coords=\"1,2,3,4\"/></link></links></c>",
         {{TFlowRect(1, 2, 3, 4), "P5"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto doc = FlowAreasDoc(c.Controls);
        // The stale entry shows that the list is cleared before it is filled, not appended to.
        QList<TLinkArea> areas{{TFlowRect(1, 1, 2, 2), "stale"}};
        ReadPageLinkAreas(areas, doc.get());
        ASSERT_EQ(areas.size(), c.Expected.size());
        for (int i = 0; i < areas.size(); ++i) {
            EXPECT_EQ(areas[i].Rect, c.Expected[i].Rect) << areas[i].Rect.Left << "," << areas[i].Rect.Top << ","
                                                         << areas[i].Rect.Right << "," << areas[i].Rect.Bottom;
            EXPECT_EQ(areas[i].PageID, c.Expected[i].PageID);
        }
    }
    struct RectCase
    {
        const char *Text;
        TFlowRect Rect;
    };
    // Brackets are optional and fractions are rounded. Fewer than four values, or one that is not
    // a number, give a default rectangle instead of a partly filled one.
    for (const RectCase &c : QList<RectCase>{{"(1.6,2.4,10,20)", TFlowRect(2, 2, 10, 20)},
                                             {"1,2,3,4", TFlowRect(1, 2, 3, 4)},
                                             {"(1,2,3)", TFlowRect()},
                                             {"(a,2,3,4)", TFlowRect()}})
        EXPECT_EQ(ParseFlowRect(QString::fromLatin1(c.Text)), c.Rect) << c.Text;
    QList<TLinkArea> none;
    // A null document is a caller's error and throws, whereas a document without controls or a
    // size is read as a page with no areas.
    EXPECT_THROW(ReadPageLinkAreas(none, nullptr), std::logic_error);
    pugi::xml_document empty;
    empty.append_child("brimup");
    ReadPageLinkAreas(none, &empty);
    EXPECT_TRUE(none.isEmpty());
}

TEST(FlowLinkAreas, LineListsHitTheLastAdded)
{
    auto line = [](int AX) {
        auto p = std::make_unique<TLinkLinePath>();
        p->MoveTo(QPoint(AX, 0));
        p->LineTo(QPoint(AX, 100));
        p->BuildLinkArea();
        return p;
    };
    // These addresses serve as keys only: the lists may compare them, but following one would
    // crash.
    auto *page1 = reinterpret_cast<TBrimPage *>(0x10);
    auto *page2 = reinterpret_cast<TBrimPage *>(0x20);
    TDocumentLinkLines lines;
    // A line without a page and a page without a line are both ignored, and neither leaves an
    // empty entry behind, as the count of 0 shows.
    lines.AddLinePath(nullptr, line(10));
    lines.AddLinePath(page1, nullptr);
    EXPECT_EQ(lines.Count(), 0);
    lines.AddLinePath(page1, line(10));
    auto second = line(11);
    // Ownership moves into the list, but the object keeps its address, so the raw pointer can
    // still be compared afterwards.
    TLinkLinePath *secondPtr = second.get();
    lines.AddLinePath(page1, std::move(second));
    auto third = line(10);
    TLinkLinePath *thirdPtr = third.get();
    lines.AddLinePath(page2, std::move(third));
    EXPECT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.LineCount(), 3);
    // Three lines run at x 10, 11 and 10, and the point 10,50 is within reach of them. Over the
    // whole document the last added wins, which is page2's. Asked for page1 alone, the answer is
    // the line at 11, so the hit area is wider than the line itself.
    EXPECT_EQ(lines.FinLinkLinePath(QPoint(10, 50)), thirdPtr);
    EXPECT_EQ(lines.GetLineListByPage(page1)->FinLinkLinePath(QPoint(10, 50)), secondPtr);
    EXPECT_EQ(lines.FinLinkLinePath(QPoint(50, 50)), nullptr);
}

// Which lines the board draws in which colour: all in the link colour while
// no page is selected; with a page selected its lines in the selected colour
// and the others hidden (freeze) or faded; only the selected page's lines in
// the "current page" mode; none in the "none" mode.
TEST(FlowLinkAreas, BoardColoursFollowTheSelectedPageAndTheMode)
{
    auto *pageA = reinterpret_cast<TBrimPage *>(0x10);
    auto *pageB = reinterpret_cast<TBrimPage *>(0x20);
    auto line = [](int AY) {
        auto p = std::make_unique<TLinkLinePath>();
        p->SetStartRect(TFlowRect(10, AY - 5, 20, AY + 5));
        p->MoveTo(QPoint(15, AY));
        p->LineTo(QPoint(100, AY));
        p->LineTo(QPoint(180, AY));
        p->BuildLinkArea();
        return p;
    };
    TDocumentLinkLines lines;
    lines.AddLinePath(pageA, line(50));
    lines.AddLinePath(pageB, line(150));
    TFlowChartParams params;
    params.SetLinkLineColor(0xFF0000FFu);
    params.SetPageSelectedLinkLineColor(0xFF00FF00u);
    const QRgb faded = params.NoneSecletedPageLinkLineColor();
    ASSERT_EQ(qAlpha(faded), 0x30);
    // The colour painted on a straight stretch of the line at height AY.
    auto drawn = [&](TBrimPage *ASelected, int AY) {
        // The sample at x 60 lies between the corners at 15 and 100, clear of the start rectangle
        // that ends at 20. On a transparent image a line that was not drawn reads as alpha 0.
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        PaintDocumentLinkLines(p, lines, params, ASelected, nullptr);
        p.end();
        return image.pixel(60, AY - 1);
    };
    struct Case
    {
        const char *Name;
        TShowLinkLineMode Mode;
        bool Freeze;
        TBrimPage *Selected;
        QRgb A, B;
    };
    // In the first case freeze is on, yet both lines keep the link colour: it takes effect once a
    // page is selected.
    const QList<Case> cases = {
        {"all, nothing selected", lmShowAll, true, nullptr, 0xFF0000FF, 0xFF0000FF},
        {"all, A selected, others hidden", lmShowAll, true, pageA, 0xFF00FF00, 0},
        {"all, A selected, others faded", lmShowAll, false, pageA, 0xFF00FF00, faded},
        {"current page, A selected", lmShowSelectPage, false, pageA, 0xFF00FF00, 0},
        {"current page, nothing selected", lmShowSelectPage, false, nullptr, 0, 0},
        {"none", lmNone, false, pageB, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        params.SetShowLinkLineMode(c.Mode);
        params.SetSelectedPageFreezeLinkLine(c.Freeze);
        const QRgb a = drawn(c.Selected, 50), b = drawn(c.Selected, 150);
        EXPECT_EQ(QColor::fromRgba(a), QColor::fromRgba(c.A));
        // A faded line is drawn with the faded colour's alpha over nothing.
        EXPECT_EQ(qAlpha(b), qAlpha(c.B));
        if (qAlpha(c.B) != 0)
            EXPECT_EQ(qRgb(qRed(b), qGreen(b), qBlue(b)), qRgb(qRed(c.B), qGreen(c.B), qBlue(c.B)));
    }
}

TEST(FlowParams, LimitsAndAnnouncements)
{
    TFlowChartParams params;
    QList<TParamChangeType> seen;
    params.OnChange = [&](TParamChangeType t) { seen.append(t); };
    EXPECT_FLOAT_EQ(params.PageScale(), 0);
    struct ScaleCase
    {
        float In, Stored;
    };
    // Values are held between 0.1 and 1.0, with a little play at the limits: 5 becomes 1.0, but
    // 1.0005 and 1.001 are kept, and 0.101 drops to 0.1.
    for (const ScaleCase &c : QList<ScaleCase>{{5, 1.0f}, {0.01f, 0.1f}, {-3, 0.1f}, {1.0005f, 1.0005f}, {0.101f, 0.1f}, {1.001f, 1.001f}, {0.5f, 0.5f}}) {
        params.SetPageScale(c.In);
        EXPECT_FLOAT_EQ(params.PageScale(), c.Stored) << c.In;
    }
    seen.clear();
    params.SetPageScale(0.5f);
    // Setting the same scale, or one only 0.0005 away, counts as no change and is not announced.
    params.SetPageScale(0.5005f);
    EXPECT_TRUE(seen.isEmpty());
    // An unusable row count is refused, not clamped: 21 leaves the value at 6, while 20 is
    // accepted below.
    for (int bad : {0, 21, -4}) {
        params.SetFixedRowPageCount(bad);
        EXPECT_EQ(params.FixedRowPageCount(), 6);
    }
    EXPECT_TRUE(seen.isEmpty());
    params.SetFixedRowPageCount(20);
    params.SetBackgroundColor(0xFF000000);
    params.SetIsShowHidePage(false);
    params.SetShellStyle(sSimulation);
    params.SetPageTitleColor(0xFF112233);
    params.SetIsShowDeviceShell(false);
    EXPECT_EQ(seen, (QList<TParamChangeType>{ctReload, ctRepaint, ctMakeFlow, ctRefreshShell, ctRefreshPageTitle, ctReload}));
    EXPECT_EQ(params.NoneSecletedPageLinkLineColor(), 0x30FE4066u);
    // Fading scales the alpha in proportion and leaves the colour alone: 0xFF becomes 0x30, and
    // 0x80, about half of that, becomes 0x18. The faded line colour is derived from the selected
    // colour, so setting that one changes it too.
    EXPECT_EQ(TFlowChartParams::FadeColor(0x80123456), 0x18123456u);
    params.SetPageSelectedLinkLineColor(0xFF00FF00);
    EXPECT_EQ(params.NoneSecletedPageLinkLineColor(), 0x3000FF00u);
}

} // namespace
