// Snap candidates while the selection is moved or sized, the snap lines, and
// the limits that keep components where they may be placed.
#include "PageWorkerFixture.h"

#include "editor/UBrimSnapAlignLine.h"

#include <tuple>
#include <vector>

using namespace workerfixture;

namespace {

using TCand = std::tuple<int, TAlign, bool>;

// Copies the records out as plain tuples in list order, so a comparison checks the order of the
// candidates as well as their values; the order matters because Resolve lets a later one win.
std::vector<TCand> Candidates(TBrimPageWorker *AWorker)
{
    std::vector<TCand> out;
    for (const auto &rec : AWorker->SnapAlignList())
        out.emplace_back(rec->Value, rec->Align, rec->IsShowLine);
    return out;
}

// Where the selection frame puts a W x H selection: it walks the list and a
// later candidate overrides an earlier one on the same axis.
QPointF Resolve(TBrimPageWorker *AWorker, QPointF AStart, float AW, float AH)
{
    QPointF p = AStart;
    for (const auto &rec : AWorker->SnapAlignList()) {
        switch (rec->Align) {
        case AlLeft: p.setX(rec->Value); break;
        case AlRight: p.setX(rec->Value - AW); break;
        // Half the size is rounded before it is subtracted: a width of 353 gives 177, so the page
        // centre 188 puts x at 11.
        case AlCenter: p.setX(rec->Value - qRound(AW / 2)); break;
        case AlTop: p.setY(rec->Value); break;
        case AlBottom: p.setY(rec->Value - AH); break;
        case AlMiddle: p.setY(rec->Value - qRound(AH / 2)); break;
        }
    }
    return p;
}

QByteArray Box(const char *AID, int AX, int AY, int AW, int AH)
{
    return QStringLiteral("<control controlID=\"%1\" controlTypeID=\"Shape\" x=\"%2\" y=\"%3\" w=\"%4\" h=\"%5\"/>")
        .arg(QLatin1String(AID))
        .arg(AX)
        .arg(AY)
        .arg(AW)
        .arg(AH)
        .toUtf8();
}

// Open builds the worker and loads one page; a test then fills Guides if it needs any, runs a Calc
// method and reads the resulting list through Candidates.
class SnapTest : public WorkerTest
{
protected:
    // A worker on one page of the platform with the given boxes.
    void Open(TBrimPlatform APlatform, QSize APage, const QByteArray &ABoxes = QByteArray())
    {
        MakeWorker(APlatform, APage);
        TBrimPage *page = MakePage("P", APage, "<controls>" + ABoxes + "</controls>");
        ASSERT_TRUE(Worker->LoadPage(page, false, false));
        // The worker gets the list's address, so guides put into Guides after Open are seen by the
        // next calculation without attaching them again.
        Worker->SetGuideLineList(&Guides);
    }
    TBrimComponent *Com(const char *AID) { return Worker->RootGroup()->GetComByID(QLatin1String(AID), false); }

    QList<TGuideLineValue> Guides;
};

// ---------------------------------------------------------------- moving

struct TMoveCase
{
    // Printed when a row fails. The generated test names use the row's index instead, because
    // spaces and colons are not allowed there.
    const char *Name;
    TBrimPlatform Platform;
    QSize Page;
    QByteArray Boxes;
    QRectF Drag;
    std::vector<TCand> Expected;
};

class SnapMoveTest : public SnapTest, public ::testing::WithParamInterface<TMoveCase>
{
};

TEST_P(SnapMoveTest, FindsTheCandidatesInOrder)
{
    const TMoveCase &c = GetParam();
    Open(c.Platform, c.Page, c.Boxes);
    Worker->CalcMoveSnapAlign(c.Drag);
    EXPECT_EQ(Candidates(Worker), c.Expected) << c.Name;
}

// The recurring numbers follow from this size: right margin 375 - 10 = 365, centre 375 / 2 rounded
// to 188, bottom edge 667.
const QSize Phone(375, 667);

// An edge 3 away is accepted (13 against the margin at 10) and one 5 away is refused (15 against
// 10). In the row with one horizontal edge at most, the right side at 362 is also 3 from the
// margin at 365, but the left match at 0 shuts it out. Gap rows count from the box's far edge: 150
// itself, or 150 + 10 = 160.
INSTANTIATE_TEST_SUITE_P(
    Table, SnapMoveTest,
    ::testing::Values(
        TMoveCase{"left edge near the margin", MtMobile, Phone, {}, QRectF(13, 300, 40, 20), {{10, AlLeft, true}}},
        // Just outside the margin's tolerance: the right margin and the page
        // centre (187.5 rounds to 188) are found instead.
        TMoveCase{"right margin", MtMobile, Phone, {}, QRectF(15, 300, 347, 20),
                  {{188, AlCenter, true}, {365, AlRight, true}}},
        TMoveCase{"one horizontal page edge at most", MtMobile, Phone, {}, QRectF(3, 300, 359, 20),
                  {{0, AlLeft, true}}},
        TMoveCase{"bottom page edge", MtMobile, Phone, {}, QRectF(100, 600, 40, 65), {{667, AlBottom, true}}},
        TMoveCase{"web: no vertical page centre", MtWeb, QSize(1024, 768), {}, QRectF(462, 334, 100, 100),
                  {{512, AlCenter, true}}},
        TMoveCase{"mobile: both page centres", MtMobile, QSize(1024, 768), {}, QRectF(462, 334, 100, 100),
                  {{512, AlCenter, true}, {384, AlMiddle, true}}},
        TMoveCase{"blank page: no centres", MtBlank, QSize(1024, 768), {}, QRectF(462, 334, 100, 100), {}},
        TMoveCase{"gap after a neighbour it overlaps", MtMobile, Phone, Box("C", 100, 100, 50, 50),
                  QRectF(152, 110, 40, 20), {{150, AlLeft, true}}},
        TMoveCase{"margin after a neighbour it overlaps", MtMobile, Phone, Box("C", 100, 100, 50, 50),
                  QRectF(162, 110, 40, 20), {{160, AlLeft, true}}},
        TMoveCase{"no gap candidates without overlap", MtMobile, Phone, Box("C", 100, 100, 50, 50),
                  QRectF(162, 300, 40, 20), {}},
        TMoveCase{"edges line up without overlap", MtMobile, Phone, Box("C", 100, 100, 50, 50),
                  QRectF(102, 300, 46, 20), {{100, AlLeft, true}, {150, AlRight, true}, {125, AlCenter, true}}},
        TMoveCase{"centre 3 away: half the tolerance refuses", MtMobile, Phone, Box("C", 100, 400, 200, 20),
                  QRectF(187, 500, 20, 20), {}},
        TMoveCase{"centre 2 away snaps", MtMobile, Phone, Box("C", 100, 400, 200, 20), QRectF(188, 500, 20, 20),
                  {{200, AlCenter, true}}},
        TMoveCase{"top gap below a neighbour it overlaps", MtMobile, Phone, Box("C", 100, 100, 50, 50),
                  QRectF(120, 158, 20, 20), {{160, AlTop, true}}},
        TMoveCase{"bottom touches a neighbour's top", MtMobile, Phone, Box("C", 100, 100, 50, 50),
                  QRectF(120, 61, 20, 40), {{100, AlBottom, true}}}),
    [](const ::testing::TestParamInfo<TMoveCase> &AInfo) { return "Case" + std::to_string(AInfo.index); });

TEST_F(SnapTest, GuideLinesGiveCandidatesWithoutLines)
{
    Open(MtBlank, QSize(1024, 768));
    Guides = {TGuideLineValue{true, false, 200.4f}, TGuideLineValue{false, false, 300}};
    // Left 198 is 2 from the guide, which is rounded from 200.4 to 200, and top 297 is 3 from the
    // other. The second call brings the right edge (202) and the bottom (298) near the same
    // guides, so only the alignment changes.
    Worker->CalcMoveSnapAlign(QRectF(198, 297, 100, 50));
    EXPECT_EQ(Candidates(Worker), (std::vector<TCand>{{200, AlLeft, false}, {300, AlTop, false}}));
    Worker->CalcMoveSnapAlign(QRectF(100, 248, 102, 50));
    EXPECT_EQ(Candidates(Worker), (std::vector<TCand>{{200, AlRight, false}, {300, AlBottom, false}}));
}

TEST_F(SnapTest, LaterCandidatesWinComponentOverGuideOverPageEdgeOverCentre)
{
    // The selection's left lies at the page margin (10), at a guide (12) and
    // at a component's left edge (13); its centre lies at the page centre.
    Open(MtMobile, Phone, Box("C", 13, 400, 10, 10));
    Guides = {TGuideLineValue{true, false, 12}};
    const QRectF drag(11, 100, 353, 20);
    Worker->CalcMoveSnapAlign(drag);
    EXPECT_EQ(Candidates(Worker),
              (std::vector<TCand>{{188, AlCenter, true}, {10, AlLeft, true}, {12, AlLeft, false}, {13, AlLeft, true}}));
    // Walking the list sets x to 11 for the centre, then 10, 12 and last 13, so the component
    // decides. The right edge at 364 is also near its margin at 365 but gives no candidate once
    // the left margin has matched.
    EXPECT_EQ(Resolve(Worker, drag.topLeft(), 353, 20).x(), 13);
    Guides.clear();
    Worker->CalcMoveSnapAlign(drag);
    EXPECT_EQ(Resolve(Worker, drag.topLeft(), 353, 20).x(), 13);
    // At 300 the component has no edge or centre near the selection, which leaves the page: the
    // left margin comes after the centre in the list and wins with 10.
    Com("C")->SetPosition(QPointF(300, 400));
    Worker->CalcMoveSnapAlign(drag);
    EXPECT_EQ(Resolve(Worker, drag.topLeft(), 353, 20).x(), 10);
}

TEST_F(SnapTest, SelectedComponentsNeverContribute)
{
    Open(MtMobile, Phone, Box("C", 100, 100, 50, 50));
    const QRectF drag(101, 300, 48, 20);
    Worker->CalcMoveSnapAlign(drag);
    // Shows that the component does contribute while it is unselected; without this the empty list
    // below would prove nothing.
    EXPECT_FALSE(Candidates(Worker).empty());
    Worker->RootGroup()->SelOneItem(Com("C"));
    Worker->CalcMoveSnapAlign(drag);
    EXPECT_TRUE(Candidates(Worker).empty());
}

TEST_F(SnapTest, InnerTopLineNeedsHorizontalOverlapButInnerLeftDoesNot)
{
    Open(MtBlank, QSize(1024, 768), Box("C", 100, 100, 50, 50));
    Com("C")->SetIsSnapAlignInnerRect(true);
    // Counts one value and alignment instead of comparing the whole list, because the point is
    // whether the same line is found twice. A duplicate does not change where the selection lands.
    const auto count = [this](TAlign AAlign, int AValue) {
        const auto list = Candidates(Worker);
        return std::count_if(list.begin(), list.end(),
                             [&](const TCand &c) { return std::get<0>(c) == AValue && std::get<1>(c) == AAlign; });
    };
    // Top at the component's top, overlapping horizontally: the inner top
    // line (the component's own top here) is a second candidate.
    Worker->CalcMoveSnapAlign(QRectF(110, 101, 20, 200));
    EXPECT_EQ(count(AlTop, 100), 2);
    Worker->CalcMoveSnapAlign(QRectF(400, 101, 20, 200));
    EXPECT_EQ(count(AlTop, 100), 1);
    // The inner left line counts with or without vertical overlap.
    Worker->CalcMoveSnapAlign(QRectF(101, 120, 20, 10));
    EXPECT_EQ(count(AlLeft, 100), 2);
    Worker->CalcMoveSnapAlign(QRectF(101, 400, 20, 10));
    EXPECT_EQ(count(AlLeft, 100), 2);
}

TEST_F(SnapTest, CandidatesOfARelativeGroupMoveIntoContentCoordinates)
{
    Open(MtBlank, QSize(1024, 768),
         R"(<control controlID="G" controlTypeID="__group__" x="300" y="200" w="200" h="100">
              <groupChildrenDescriptors>)" +
             Box("C", 50, 40, 20, 20) + "</groupChildrenDescriptors></control>");
    auto *group = dynamic_cast<TBrimGroup *>(Com("G"));
    ASSERT_TRUE(group);
    group->SetChildrenCoordinateMode(cmRelative);
    // Halves make the rounding visible: the expected values fit 300.5 taken as 300 and 201.5 as
    // 202, both going to the even number. The component's left 50 becomes 350 and its top 40
    // becomes 242; the group's centre 100 becomes 400.
    group->SetPosOffset(QPointF(300.5, 201.5));
    Worker->SetActiveGroup(group);
    // The group itself is the area: its horizontal centre (100) and its
    // bottom margin (100 - 2 * 10) are found too.
    Worker->CalcMoveSnapAlign(QRectF(52, 40, 96, 40));
    EXPECT_EQ(Candidates(Worker),
              (std::vector<TCand>{{400, AlCenter, true}, {282, AlBottom, true}, {350, AlLeft, true}, {242, AlTop, true}}));
}

// ---------------------------------------------------------------- sizing

TEST_F(SnapTest, SizingRepeatsPageEdgesAfterEveryChildSoTheMarginWins)
{
    Open(MtMobile, Phone, Box("C1", 12, 300, 50, 50) + Box("C2", 200, 500, 50, 50));
    Worker->RootGroup()->SelOneItem(Com("C2"));
    // Both 10 and 12 are 1 away from the sizing point's x of 11. The margin is listed again behind
    // the component's edge, so the last one wins with 10, the reverse of moving, where the
    // component wins. The selected C2 adds no edge of its own.
    Worker->CalcSizeSnapAlign(QRectF(11, 100, 40, 40), 1, 11, 140);
    EXPECT_EQ(Candidates(Worker), (std::vector<TCand>{{10, AlLeft, true}, {12, AlLeft, true}, {10, AlLeft, true}}));
}

TEST_F(SnapTest, SizingTakesOneCandidatePerAxisAndComponent)
{
    Open(MtBlank, QSize(1024, 768), Box("C", 100, 100, 50, 50));
    Guides = {TGuideLineValue{false, false, 302}};
    // x at the right edge (150); y at a guide (with a line while sizing) and
    // at no edge of the component.
    Worker->CalcSizeSnapAlign(QRectF(160, 200, 40, 100), 3, 149, 300);
    // The alignment does not tell which edge was met: 150 is the component's right edge, yet it is
    // reported as AlLeft.
    EXPECT_EQ(Candidates(Worker), (std::vector<TCand>{{302, AlTop, true}, {150, AlLeft, true}}));
    // Without any child nothing at all is found.
    Worker->RootGroup()->SelOneItem(Com("C"));
    // Deletion works on the selection, hence the selecting first. The empty result also shows that
    // a calculation drops what the previous one found.
    Worker->RootGroup()->DeleteSelComs(false);
    Worker->CalcSizeSnapAlign(QRectF(0, 0, 40, 40), 3, 10, 10);
    EXPECT_TRUE(Candidates(Worker).empty());
}

// ---------------------------------------------------------------- lines

TEST_F(SnapTest, LinesShowWhereTheCandidatesAreAndStayUntilHidden)
{
    Open(MtMobile, Phone, Box("C", 100, 100, 50, 50));
    Guides = {TGuideLineValue{false, false, 400}};
    // Left 101 and right 150 meet the component's two edges, and top 398 is 2 from the guide, so
    // the list holds candidates with a line and one without.
    Worker->CalcMoveSnapAlign(QRectF(101, 398, 49, 50));
    Worker->ShowSnapAlignLines(false);
    EXPECT_TRUE(Worker->LeftSnapAlignLine()->Visible());
    EXPECT_EQ(Worker->LeftSnapAlignLine()->X(), 100);
    EXPECT_TRUE(Worker->RightSnapAlignLine()->Visible());
    EXPECT_EQ(Worker->RightSnapAlignLine()->X(), 150);
    EXPECT_FALSE(Worker->TopSnapAlignLine()->Visible()) << "guide-line candidates draw no line";
    // Absolute coordinates: the vertical lines cross the shell as well.
    EXPECT_EQ(Worker->LeftSnapAlignLine()->Y(), -Worker->ShellFramePadding().Top);
    EXPECT_EQ(Worker->LeftSnapAlignLine()->Height(), Worker->Height());

    // Nothing is near this frame, yet the earlier line remains: ShowSnapAlignLines does not turn
    // off a line that has lost its candidate. Clearing stale lines takes a call to
    // HideSnapAlignlines.
    Worker->CalcMoveSnapAlign(QRectF(300, 300, 10, 10));
    Worker->ShowSnapAlignLines(false);
    EXPECT_TRUE(Worker->LeftSnapAlignLine()->Visible()) << "only hiding hides";
    Worker->HideSnapAlignlines();
    for (TBrimSnapAlignLine *l : {Worker->LeftSnapAlignLine(), Worker->RightSnapAlignLine(),
                                  Worker->CenterSnapAlignLine(), Worker->TopSnapAlignLine(),
                                  Worker->BottomSnapAlignLine(), Worker->MiddleAlignLine()})
        EXPECT_FALSE(l->Visible());
}

TEST_F(SnapTest, SizingShowsOnlyTheLeftAndTopLines)
{
    Open(MtMobile, Phone, Box("C", 100, 100, 50, 50));
    // The point (150, 101) meets the component's right edge and, 1 away, its top. The left line is
    // the one shown at 150 even though a right edge was met.
    Worker->CalcSizeSnapAlign(QRectF(160, 200, 40, 100), 3, 150, 101);
    ASSERT_EQ(Candidates(Worker).size(), 2u);
    Worker->ShowSnapAlignLines(true);
    EXPECT_TRUE(Worker->LeftSnapAlignLine()->Visible());
    EXPECT_EQ(Worker->LeftSnapAlignLine()->X(), 150);
    EXPECT_TRUE(Worker->TopSnapAlignLine()->Visible());
    EXPECT_EQ(Worker->TopSnapAlignLine()->Y(), 100);
    EXPECT_FALSE(Worker->RightSnapAlignLine()->Visible());
}

TEST_F(SnapTest, LinesAreOneScreenPixelAndTakeTheirColours)
{
    Open(MtMobile, Phone);
    Worker->ApplyScale(2.0f);
    // Thickness is in unscaled units: 0.5 times the scale of 2 is one pixel.
    EXPECT_FLOAT_EQ(Worker->LeftSnapAlignLine()->Thickness(), 0.5f);
    EXPECT_FALSE(Worker->LeftSnapAlignLine()->HitTest());
    Worker->Params()->SetSnapAlignLineColor(0xFF112233);
    EXPECT_EQ(Worker->LeftSnapAlignLine()->Color(), 0xFF112233u);
    EXPECT_EQ(Worker->BottomSnapAlignLine()->Color(), 0xFF112233u);
    EXPECT_EQ(Worker->CenterSnapAlignLine()->Color(), 0xFFFE4066u);
    EXPECT_EQ(Worker->MiddleAlignLine()->Color(), 0xFFFE4066u);
}

// ---------------------------------------------------------------- placement limits

TEST_F(SnapTest, AvailableAreaCoversTheWorkerAndTheScrollArea)
{
    Open(MtDesktop, QSize(1024, 768));
    Worker->SetPosition(QPointF(0, 0));
    const QRectF area = Worker->GetComsAvailablePositionArea();
    const QPointF content = Worker->Content()->Position();
    // The area is expressed in content coordinates, so the worker's own corner appears as the
    // negated position of the content.
    EXPECT_EQ(area.topLeft(), -content);
    EXPECT_EQ(area.size(), QSizeF(std::max(1200.0f, Worker->Width()), std::max(800.0f, Worker->Height())));
}

TEST_F(SnapTest, AvailableAreaIsCentredOnSmallZoomedPhonePages)
{
    Open(MtMobile, Phone);
    Worker->ApplyScale(0.5f);
    const QRectF area = Worker->GetComsAvailablePositionArea();
    // The area reaches equally far past both sides of the page: were it 1200 wide, left would be
    // (375 - 1200) / 2 = -412.5.
    EXPECT_DOUBLE_EQ(area.left(), (375 - area.width()) / 2);
}

TEST_F(SnapTest, ClampKeepsInsideAndLetsRightAndTopWinWhenTooBig)
{
    Open(MtDesktop, QSize(1024, 768));
    const QRectF a = Worker->GetComsAvailablePositionArea();
    ASSERT_GT(a.width(), 0);
    struct Case
    {
        double x, y, w, h, ex, ey;
    };
    const double L = a.left(), T = a.top(), R = a.right(), B = a.bottom();
    // The last case cannot fit. Its right edge is put on R, so the left hangs out by 200, while
    // its top is put on T and the overhang goes below.
    for (const Case &c : {Case{L + 5, T + 5, 10, 10, L + 5, T + 5}, Case{L - 50, T - 50, 10, 10, L, T},
                          Case{R, B, 10, 10, R - 10, B - 10},
                          // 200 wider and higher than the area
                          Case{L, T, a.width() + 200, a.height() + 200, R - (a.width() + 200), T}}) {
        EXPECT_EQ(Worker->ClampComPos(c.x, c.y, c.w, c.h), QPointF(c.ex, c.ey)) << c.x << "," << c.y;
    }
}

TEST_F(SnapTest, VerifyLeavesRelativeGroupsAlone)
{
    Open(MtDesktop, QSize(1024, 768), R"(<control controlID="G" controlTypeID="__group__" x="0" y="0" w="200" h="100">
              <groupChildrenDescriptors>)" + Box("C", 50, 40, 20, 20) +
                                           "</groupChildrenDescriptors></control>");
    const QRectF a = Worker->GetComsAvailablePositionArea();
    const QPointF far(a.right() + 500, a.top() - 500);
    // Before the relative group is active such a point is pulled back. This makes sure the later
    // equality is due to the group and not to a point that was acceptable anyway.
    EXPECT_NE(Worker->VerifyComPos(far.x(), far.y(), 10, 10), far);
    auto *group = dynamic_cast<TBrimGroup *>(Com("G"));
    group->SetChildrenCoordinateMode(cmRelative);
    Worker->SetActiveGroup(group);
    EXPECT_EQ(Worker->VerifyComPos(far.x(), far.y(), 10, 10), far);
}

TEST_F(SnapTest, ValidBoundIsTheUnionOfTheTopLevelComponents)
{
    Open(MtDesktop, QSize(1024, 768), Box("A", 10, 20, 30, 40) + Box("B", 100, 5, 10, 10));
    // A covers (10, 20) to (40, 60) and B covers (100, 5) to (110, 15), so left and bottom come
    // from A, top and right from B.
    EXPECT_EQ(Worker->GetComsValidBound(), QRectF(QPointF(10, 5), QPointF(110, 60)));
    Worker->RootGroup()->SelAll();
    Worker->RootGroup()->DeleteSelComs(false);
    EXPECT_EQ(Worker->GetComsValidBound(), QRectF(0, 0, 0, 0));
}

// ---------------------------------------------------------------- proportional re-layout

TEST_F(SnapTest, RatiosAgainstAnEmptyContainerStayAsTheyWere)
{
    Open(MtDesktop, QSize(1024, 768), Box("C", 10, 20, 30, 40));
    TBrimComponent *c = Com("C");
    // A marker value: with a container width of 0 there is nothing to divide by, so the recorded
    // ratio must survive the call untouched.
    c->RectRatios().XRatio = 0.25f;
    TControl box;
    box.SetSize(0, 100);
    Worker->RecordComLayoutRatios(c, 0, 0, &box);
    EXPECT_FLOAT_EQ(c->RectRatios().XRatio, 0.25f);
    box.SetSize(100, 200);
    // The offset is taken off the position before dividing: (10 - 5) / 100 and (20 - 10) / 200
    // both give 0.05. Sizes divide directly, 30 / 100 and 40 / 200.
    Worker->RecordComLayoutRatios(c, 5, 10, &box);
    EXPECT_FLOAT_EQ(c->RectRatios().XRatio, 0.05f);
    EXPECT_FLOAT_EQ(c->RectRatios().YRatio, 0.05f);
    EXPECT_FLOAT_EQ(c->RectRatios().WRatio, 0.3f);
    EXPECT_FLOAT_EQ(c->RectRatios().HRatio, 0.2f);
}

struct TAdjustCase
{
    const char *Name;
    QRectF Com;
    // Directions in which the size follows the box. An empty set keeps the size, while the
    // position still scales.
    TDirections Modes;
    bool Proportional;
    QSizeF NewBox;
    QRectF Expected;
};

TEST_F(SnapTest, AdjustRelaysOutFromTheRecordedRatios)
{
    Open(MtDesktop, QSize(1024, 768), Box("C", 0, 0, 10, 10));
    TBrimComponent *c = Com("C");
    const TDirections both{SmHori, SmVert};
    // Ratios are taken in a box of 100 by 100. Touching the right edge, 70 + 30 = 100 becomes 210
    // + 90 = 300. In the proportional row the width grows from 20 to 60 with the box, and the
    // height becomes 60 / 2 = 30 although the box's height did not change.
    for (const TAdjustCase &t :
         {TAdjustCase{"grows with the box", QRectF(10, 20, 30, 40), both, false, QSizeF(200, 200),
                      QRectF(20, 40, 60, 80)},
          TAdjustCase{"keeps touching the right edge", QRectF(70, 20, 30, 40), both, false, QSizeF(300, 100),
                      QRectF(210, 20, 90, 40)},
          TAdjustCase{"fixed size keeps its size", QRectF(10, 20, 30, 40), TDirections{}, false, QSizeF(200, 200),
                      QRectF(20, 40, 30, 40)},
          TAdjustCase{"proportional follows the width", QRectF(10, 10, 20, 10), both, true, QSizeF(300, 100),
                      QRectF(30, 10, 60, 30)}}) {
        c->SetSizeModes(t.Modes);
        c->SetIsProportionAlways(t.Proportional);
        c->SetPosition(t.Com.topLeft());
        c->SetSize(t.Com.width(), t.Com.height());
        TControl box;
        box.SetSize(100, 100);
        // Recording has to see the old box and AdjustComBound the new one; resizing before
        // recording would leave the component where it was.
        Worker->RecordComLayoutRatios(c, 0, 0, &box);
        box.SetSize(t.NewBox.width(), t.NewBox.height());
        Worker->AdjustComBound(c, 0, 0, &box);
        EXPECT_EQ(c->BoundsRect(), t.Expected) << t.Name;
    }
}

} // namespace
