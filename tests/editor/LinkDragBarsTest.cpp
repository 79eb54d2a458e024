// The link-drag bars beside the links of the single selected component:
// placement, row layout, show and hide rules.
#include "SelectionStandInsTest.h"

#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/tools/UBrimLinks.h"

using namespace selstandins;

namespace {

// A master instance stand-in ("Map").
class TTestMasterCom : public TTestTextCom, public IBrimMasterInstance
{
public:
    using TTestTextCom::TTestTextCom;
    QString GetMasterID() const override { return QStringLiteral("M"); }
    void SetMasterID(const QString &) override {}
};

// Where the component is put relative to the visible part of the canvas.
enum class TPlace { Middle, TouchingTop, TouchingRight };

struct TBarCase
{
    // All cases run in one loop, so this name goes into the trace to tell which of them failed.
    const char *Name;
    QList<QRectF> Areas;
    TPlace Place;
    float Zoom;
    bool RowLayout;
    // Per bar: position in the selection frame and whether it may show.
    QList<QPointF> Positions;
    // Checked against both IsCanShow and Visible, which must agree right after the selection.
    QList<bool> CanShow;
};

// The helpers are meant to run in the order PlaceCom, SetAreas, SelectNow: the bars are built from
// the component's place and links as they are at the moment of selection.
class LinkDragBars : public SelectionFixture
{
protected:
    void SetUp() override
    {
        SelectionFixture::SetUp();
        BrimFactory->RegisterCreator(QStringLiteral("Map"), &Create<TTestMasterCom>);
    }

    // Gives the component exactly these link areas (targets set, enabled).
    static void SetAreas(TBrimComponent *ACom, const QList<QRectF> &AAreas)
    {
        // Links and entries are cleared and refilled in step, so link i and entry i cover the same
        // area. The tests that compare each bar with the items at its index rely on this.
        TBrimLinks *links = ACom->LinkList();
        links->Items.Clear();
        TInteractiveEntries *entries = ACom->EntryList();
        entries->Items.Clear();
        for (const QRectF &r : AAreas) {
            ACom->AddLink(QStringLiteral("P2"), &r);
            ACom->AddEntry(&r);
        }
    }

    // Puts the component 100 pixels inside the visible area's top-left
    // corner, or with its top or right edge close to the visible area's
    // edge, in absolute coordinates.
    void PlaceCom(TBrimComponent *ACom, TPlace APlace)
    {
        const QRectF v = W->ScrollAreaAbsoluteClientRect();
        // Absolute coordinates grow with the zoom but Width does not, so the width is multiplied
        // by the scale. At zoom 1, TouchingRight leaves 10 pixels beside the component, too few
        // for a gap of 6 and a handle of 13; TouchingTop leaves 5 above it where 15 are needed.
        const float s = W->ScaleValue();
        QPointF abs = v.topLeft() + QPointF(100, 100);
        if (APlace == TPlace::TouchingTop)
            abs.setY(v.top() + 5);
        else if (APlace == TPlace::TouchingRight)
            abs.setX(v.right() - s * ACom->Width() - 10);
        const QPointF inParent = ACom->ParentControl()->AbsoluteToLocal(abs);
        // Whole numbers keep rounding of the component's own place out of the expected bar
        // positions.
        ACom->SetPosition(QPointF(std::round(inParent.x()), std::round(inParent.y())));
    }

    QList<TBrimLinkDragButtonBar *> Bars() const { return W->LinkDragButtonbarList(); }

    // Selects one component with the bars built at once.
    void SelectNow(const QString &AID)
    {
        // Selecting leaves the bars to a delayed step. Switching the delay off afterwards and
        // updating the selection builds them within this call, so a test can read them straight
        // away.
        W->SelComsInSpecifiedGroup(QString(), AID);
        W->SetIsDelayDisplayLinkDragBtn(false);
        W->UpdateSelection(true);
    }
};

// Handles are 13 units wide, or 6.5 at zoom 2. A single bar ends 4 units before the right edge,
// 120 - 13 - 4 = 103, and starts 15 above the top. In a row each bar is centred on its area: 30 -
// 6.5 = 23.5, stored as 24. In a column it stands 6 units beside the area, 126 or -19, centred in
// height: (15 - 13) / 2 = 1. In these numbers halves go to the even neighbour, so -6.5 gives -6.
TEST_F(LinkDragBars, PlacementFollowsRowModeRoomAndZoom)
{
    const QRectF whole(0, 0, 120, 30);
    const QList<TBarCase> cases = {
        {"one link, room above", {whole}, TPlace::Middle, 1, false, {{103, -15}}, {true}},
        {"one link, at 200 %", {whole}, TPlace::Middle, 2, false, {{112, -8}}, {true}},
        {"one link, no room above: below", {whole}, TPlace::TouchingTop, 1, false, {{103, 32}}, {true}},
        {"two links in a row: centred above",
         {QRectF(0, 0, 60, 30), QRectF(60, 0, 60, 30)},
         TPlace::Middle,
         1,
         true,
         {{24, -15}, {84, -15}},
         {true, true}},
        {"two links in a column: right of the areas",
         {QRectF(0, 0, 120, 15), QRectF(0, 15, 120, 15)},
         TPlace::Middle,
         1,
         false,
         {{126, 1}, {126, 16}},
         {true, true}},
        {"two links in a column, no room at the right: left of the component",
         {QRectF(0, 0, 120, 15), QRectF(0, 15, 120, 15)},
         TPlace::TouchingRight,
         1,
         false,
         {{-19, 1}, {-19, 16}},
         {true, true}},
        {"two links in a column at 200 %",
         {QRectF(0, 0, 120, 15), QRectF(0, 15, 120, 15)},
         TPlace::Middle,
         2,
         false,
         {{123, 4}, {123, 19}},
         {true, true}},
        {"an empty area never shows", {whole, QRectF()}, TPlace::Middle, 1, true, {{54, -15}, {-6, -15}}, {true, false}},
    };
    for (const TBarCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Build(MtWeb);
        // Zoom comes before PlaceCom, which reads both the scale and the visible area.
        W->ApplyScale(c.Zoom);
        TBrimComponent *com = Com(QStringLiteral("T1"));
        PlaceCom(com, c.Place);
        SetAreas(com, c.Areas);
        SelectNow(QStringLiteral("T1"));
        const QList<TBrimLinkDragButtonBar *> bars = Bars();
        ASSERT_EQ(bars.size(), c.Positions.size());
        EXPECT_EQ(W->IsAllLinkItemsHoriLayout(), c.RowLayout);
        for (int i = 0; i < bars.size(); ++i) {
            SCOPED_TRACE(i);
            // As children of the selection frame, the bars have positions relative to the frame,
            // which is why the table does not depend on where the component was put.
            EXPECT_EQ(bars[i]->ParentControl(), W->SelectFrame());
            EXPECT_EQ(bars[i]->Position(), c.Positions[i]);
            EXPECT_EQ(bars[i]->IsCanShow(), c.CanShow[i]);
            EXPECT_EQ(bars[i]->Visible(), c.CanShow[i]);
            // The handle keeps its screen size.
            EXPECT_FLOAT_EQ(static_cast<float>(bars[i]->Scale().x()), 1 / c.Zoom);
            EXPECT_EQ(bars[i]->Link(), com->LinkList()->Items[i]);
            EXPECT_EQ(bars[i]->InteractiveEntry(), com->EntryList()->Items[i]);
        }
        W = nullptr;
        // Each case ends by dropping its view, so zoom and bars do not carry over into the next
        // Build.
        FView.reset();
    }
}

// The same two side-by-side areas form a row in the table above, but this type is laid out beside
// its areas. The first bar stands at 60 + 6 = 66, and its height (30 - 13) / 2 = 8.5 is stored as
// 8.
TEST_F(LinkDragBars, ComboBoxNeverLaysOutAsRow)
{
    BrimFactory->RegisterCreator(QStringLiteral("ComboBox"), &Create<TTestTextCom>);
    Build(MtWeb, QSize(1024, 768),
          R"(<controls><control controlID="CB" controlTypeID="ComboBox" x="300" y="300" w="120" h="30" zOrder="0"/></controls>)");
    SetAreas(Com(QStringLiteral("CB")), {QRectF(0, 0, 60, 30), QRectF(60, 0, 60, 30)});
    SelectNow(QStringLiteral("CB"));
    ASSERT_EQ(Bars().size(), 2);
    EXPECT_FALSE(W->IsAllLinkItemsHoriLayout());
    // Not a row: beside the areas, centred on each.
    EXPECT_EQ(Bars()[0]->Position(), QPointF(66, 8));
}

TEST_F(LinkDragBars, ShowAndHideRules)
{
    Build(MtWeb, QSize(1024, 768),
          R"(<controls>
  <control controlID="T1" controlTypeID="BigTitle" x="300" y="300" w="120" h="30" zOrder="0"/>
  <control controlID="T2" controlTypeID="BigTitle" x="500" y="300" w="120" h="30" zOrder="1"/>
  <control controlID="MS" controlTypeID="Map" x="300" y="400" w="120" h="30" zOrder="2"/>
</controls>)");
    TBrimComponent *t1 = Com(QStringLiteral("T1"));
    SetAreas(t1, {QRectF(0, 0, 120, 15), QRectF(0, 15, 120, 15)});
    // Disabled before the selection, so the bar is built for a link that is already off. It stays
    // in the list, hidden, and the list still has two bars.
    t1->LinkList()->Items[1]->Enabled = false;
    SelectNow(QStringLiteral("T1"));
    ASSERT_EQ(Bars().size(), 2);
    EXPECT_TRUE(Bars()[0]->Visible());
    EXPECT_FALSE(Bars()[1]->Visible()) << "a disabled link shows no bar";

    W->HideLinkDragButtonbars();
    EXPECT_FALSE(Bars()[0]->Visible());
    // Showing brings back a bar that was merely hidden and whose link is still enabled.
    W->ShowLinkDragButtonbars();
    EXPECT_TRUE(Bars()[0]->Visible());

    // A master shows no bars although it has a link.
    SelectNow(QStringLiteral("MS"));
    // The master's bar is built but kept hidden, unlike the cases below, where the list itself is
    // empty.
    ASSERT_EQ(Bars().size(), 1);
    EXPECT_FALSE(Bars()[0]->Visible());

    // Two selected components have no bars at all.
    W->SelComsInSpecifiedGroup(QString(), QStringLiteral("T1,T2"));
    EXPECT_TRUE(Bars().isEmpty());

    // A hidden component gets none either.
    t1->SetIsShow(false);
    SelectNow(QStringLiteral("T1"));
    EXPECT_TRUE(Bars().isEmpty());
}

TEST_F(LinkDragBars, DelayedSelectionBuildsBarsOnlyForTheStillSelectedComponent)
{
    Build(MtWeb);
    W->SelComsInSpecifiedGroup(QString(), QStringLiteral("T1"));
    EXPECT_TRUE(Bars().isEmpty()) << "the delayed step has not run yet";
    // The second selection is made before the first one's delayed step has run, so that step must
    // not build bars for T1.
    W->SelComsInSpecifiedGroup(QString(), QStringLiteral("T2"));
    // Gives the event loop up to 100 turns of 5 ms, about half a second, and stops as soon as a
    // bar appears.
    for (int i = 0; i < 100 && Bars().isEmpty(); ++i)
        QTest::qWait(5);
    ASSERT_EQ(Bars().size(), 1);
    EXPECT_EQ(Bars()[0]->Link(), Com(QStringLiteral("T2"))->LinkList()->Items[0]);
}

TEST_F(LinkDragBars, BarForgetsALinkTheComponentDropped)
{
    Build(MtWeb);
    SelectNow(QStringLiteral("T1"));
    ASSERT_EQ(Bars().size(), 1);
    TBrimLinkDragButtonBar *bar = Bars()[0];
    ASSERT_NE(bar->Link(), nullptr);
    // The component drops its links (as an undo of the link list does).
    Com(QStringLiteral("T1"))->LinkList()->Items.Clear();
    // The bar outlives its link and must report null, not a pointer to an item that is gone. Its
    // entry is untouched, since only the link list was cleared.
    EXPECT_EQ(bar->Link(), nullptr);
    EXPECT_EQ(bar->InteractiveEntry(), Com(QStringLiteral("T1"))->EntryList()->Items[0]);
    // Showing needs every bar's link.
    W->HideLinkDragButtonbars();
    W->ShowLinkDragButtonbars();
    EXPECT_FALSE(bar->Visible());
}

TEST_F(LinkDragBars, ClearingThePageRemovesTheBars)
{
    Build(MtWeb);
    SelectNow(QStringLiteral("T1"));
    ASSERT_EQ(Bars().size(), 1);
    // QPointer turns null when the object is destroyed, so the last check proves that the bar was
    // deleted and not just taken off the list.
    QPointer<TBrimLinkDragButtonBar> bar = Bars()[0];
    W->Clear(false, false);
    EXPECT_TRUE(Bars().isEmpty());
    EXPECT_TRUE(bar.isNull());
}

} // namespace
