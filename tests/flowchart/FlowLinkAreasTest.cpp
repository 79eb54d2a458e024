// Link areas read from a page's flowchart document, the line lists and the
// flowchart parameters.
#include "flowchart/UFlowChartParams.h"
#include "flowchart/UPageFlowDataHelper.h"
#include "flowchart/UPageLinkLines.h"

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
    for (const RectCase &c : QList<RectCase>{{"(1.6,2.4,10,20)", TFlowRect(2, 2, 10, 20)},
                                             {"1,2,3,4", TFlowRect(1, 2, 3, 4)},
                                             {"(1,2,3)", TFlowRect()},
                                             {"(a,2,3,4)", TFlowRect()}})
        EXPECT_EQ(ParseFlowRect(QString::fromLatin1(c.Text)), c.Rect) << c.Text;
    QList<TLinkArea> none;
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
    auto *page1 = reinterpret_cast<TBrimPage *>(0x10);
    auto *page2 = reinterpret_cast<TBrimPage *>(0x20);
    TDocumentLinkLines lines;
    lines.AddLinePath(nullptr, line(10));
    lines.AddLinePath(page1, nullptr);
    EXPECT_EQ(lines.Count(), 0);
    lines.AddLinePath(page1, line(10));
    auto second = line(11);
    TLinkLinePath *secondPtr = second.get();
    lines.AddLinePath(page1, std::move(second));
    auto third = line(10);
    TLinkLinePath *thirdPtr = third.get();
    lines.AddLinePath(page2, std::move(third));
    EXPECT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.LineCount(), 3);
    EXPECT_EQ(lines.FinLinkLinePath(QPoint(10, 50)), thirdPtr);
    EXPECT_EQ(lines.GetLineListByPage(page1)->FinLinkLinePath(QPoint(10, 50)), secondPtr);
    EXPECT_EQ(lines.FinLinkLinePath(QPoint(50, 50)), nullptr);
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
    for (const ScaleCase &c : QList<ScaleCase>{{5, 1.0f}, {0.01f, 0.1f}, {-3, 0.1f}, {1.0005f, 1.0005f}, {0.5f, 0.5f}}) {
        params.SetPageScale(c.In);
        EXPECT_FLOAT_EQ(params.PageScale(), c.Stored) << c.In;
    }
    seen.clear();
    params.SetPageScale(0.5f);
    params.SetPageScale(0.5005f);
    EXPECT_TRUE(seen.isEmpty());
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
    EXPECT_EQ(TFlowChartParams::FadeColor(0x80123456), 0x18123456u);
    params.SetPageSelectedLinkLineColor(0xFF00FF00);
    EXPECT_EQ(params.NoneSecletedPageLinkLineColor(), 0x3000FF00u);
}

} // namespace
