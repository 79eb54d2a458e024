// Turning the selection into a popup panel: the copies keep their places
// relative to each other inside the panel's content, the originals leave the
// page, and one undo step brings them back and removes the panel.
#include "editor/PageWorkerFixture.h"

#include "components/basic/UBrimPopupPanel.h"
#include "editor/UBrimEditorPrompts.h"
#include "editor/UBrimPageWorkerTransforms.h"
#include "editor/UUndo.h"

using namespace workerfixture;

namespace {

// A, B and C together span x 100 to 260 and y 120 to 260, so their common box is (100, 120, 160,
// 140). D is in no selection. G has three children, so taking one of them doesn't empty it.
QByteArray PopupPage()
{
    return QByteArray(R"x(<controls>
<control controlID="A" controlTypeID="Shape" x="100" y="120" w="80" h="40"/>
<control controlID="B" controlTypeID="Shape" x="200" y="150" w="60" h="60"/>
<control controlID="C" controlTypeID="Shape" x="130" y="240" w="90" h="20"/>
<control controlID="D" controlTypeID="Shape" x="600" y="500" w="50" h="50"/>
<control controlID="G" controlTypeID="__group__" x="400" y="300" w="200" h="100">
<groupChildrenDescriptors>
<control controlID="G1" controlTypeID="Shape" x="0" y="0" w="50" h="50"/>
<control controlID="G2" controlTypeID="Shape" x="100" y="50" w="100" h="50"/>
<control controlID="G3" controlTypeID="Shape" x="0" y="60" w="40" h="40"/>
</groupChildrenDescriptors></control>
</controls>)x");
}

class TransToPopupTest : public WorkerTest
{
protected:
    void SetUp() override
    {
        WorkerTest::SetUp();
        MakeWorker(MtDesktop, QSize(1024, 768));
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // rely on a loaded page.
        ASSERT_TRUE(Worker->LoadPage(MakePage("P", QSize(1024, 768), PopupPage()), false, false));
        SetEditorPromptProcs([this](const QString &AText) { Alerts << AText; }, [](const QString &) { return true; });
    }
    void TearDown() override
    {
        SetEditorPromptProcs(nullptr, nullptr);
        WorkerTest::TearDown();
    }
    TBrimRootGroup *Root() const { return Worker->RootGroup(); }
    TBrimComponent *Com(const char *AID) const { return Root()->GetComByID(QLatin1String(AID), true); }
    // Clears the group's selection first, so repeated calls don't add up. The IDs are looked up
    // from the root through nested groups, and nothing here checks that they belong to AGroup: the
    // caller has to pass the group that holds them.
    void Select(TBrimGroup *AGroup, std::initializer_list<const char *> AIDs)
    {
        AGroup->SelNone(false);
        for (const char *id : AIDs)
            AGroup->AddComToSelItems(Com(id));
    }
    // The tests compare differences of this figure, so its starting value doesn't matter; no undo
    // page yet counts as zero.
    int UndoCount() const
    {
        TUndoPage *page = Worker->UndoManager()->CurrentPage();
        return page ? page->Header() : 0;
    }
    QStringList Alerts;
};

TEST_F(TransToPopupTest, ThreeComponentsBecomeThePanelsContent)
{
    Select(Root(), {"A", "B", "C"});
    const int undoBefore = UndoCount();
    const int itemsBefore = Root()->Items().size();
    auto *panel = dynamic_cast<TBrimPopupPanelBase *>(TransToPopupPanel(Worker));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->TypeID(), QStringLiteral("PopupPanel"));
    EXPECT_EQ(panel->ParentGroup(), static_cast<TBrimGroup *>(Root()));
    EXPECT_EQ(panel->Position(), QPointF(100, 120));
    // The originals left the page; the panel came.
    for (const char *id : {"A", "B", "C"}) {
        EXPECT_EQ(Root()->GetComByID(QLatin1String(id), false), nullptr) << id;
    }
    // Five controls at the top, less the three converted, plus the panel leave 3.
    EXPECT_EQ(Root()->Items().size(), itemsBefore - 3 + 1);
    EXPECT_EQ(Root()->SelItems(), QList<TBrimComponent *>{panel});

    auto *content = dynamic_cast<TBrimGroup *>(panel->Content());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->BoundsRect(), QRectF(100, 120, 160, 140));
    ASSERT_EQ(content->Items().size(), 3);
    // Collected first and compared as whole lists, so the order of the copies is checked along
    // with their places. B lands at (200 - 100, 150 - 120) = (100, 30) and C at (130 - 100, 240 -
    // 120) = (30, 120).
    QList<QRectF> places;
    QStringList types;
    for (TBrimComponent *c : content->Items()) {
        places << c->BoundsRect();
        types << c->TypeID();
        // The copies carry new IDs, which leaves the old ones free for the originals when undo
        // brings them back.
        EXPECT_NE(c->ID(), QStringLiteral("A"));
        EXPECT_NE(c->ID(), QStringLiteral("B"));
        EXPECT_NE(c->ID(), QStringLiteral("C"));
    }
    EXPECT_EQ(types, (QStringList{"Shape", "Shape", "Shape"}));
    // Relative to the selection's top-left corner.
    EXPECT_EQ(places, (QList<QRectF>{QRectF(0, 0, 80, 40), QRectF(100, 30, 60, 60), QRectF(30, 120, 90, 20)}));
    EXPECT_EQ(UndoCount(), undoBefore + 1) << "one undo step";
}

TEST_F(TransToPopupTest, UndoBringsThemBackAndRemovesThePanel)
{
    Select(Root(), {"A", "B", "C"});
    const int itemsBefore = Root()->Items().size();
    TBrimComponent *panel = TransToPopupPanel(Worker);
    ASSERT_NE(panel, nullptr);
    // Taken now because the undo removes the panel, after which the pointer must not be used.
    const QString panelID = panel->ID();
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Root()->GetComByID(panelID, true), nullptr);
    EXPECT_EQ(Root()->Items().size(), itemsBefore);
    const std::pair<const char *, QRectF> expected[] = {
        {"A", QRectF(100, 120, 80, 40)}, {"B", QRectF(200, 150, 60, 60)}, {"C", QRectF(130, 240, 90, 20)}};
    for (const auto &[id, rect] : expected) {
        // With false the lookup keeps to the root's own items, so a component still sitting inside
        // some other group would not be accepted.
        TBrimComponent *c = Root()->GetComByID(QLatin1String(id), false);
        ASSERT_NE(c, nullptr) << id;
        EXPECT_EQ(c->BoundsRect(), rect) << id;
    }
    // Redo makes the conversion again.
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Root()->GetComByID(QStringLiteral("A"), false), nullptr);
    // The redone panel has to come back under the ID it had the first time.
    EXPECT_NE(Root()->GetComByID(panelID, true), nullptr);
}

TEST_F(TransToPopupTest, NothingSelectedMakesNothing)
{
    Root()->SelNone(false);
    const int itemsBefore = Root()->Items().size();
    EXPECT_EQ(TransToPopupPanel(Worker), nullptr);
    EXPECT_EQ(Root()->Items().size(), itemsBefore);
}

TEST_F(TransToPopupTest, ChildrenOfAnEditedGroupGoToTheTopLevel)
{
    auto *group = dynamic_cast<TBrimGroup *>(Com("G"));
    ASSERT_NE(group, nullptr);
    // The conversion is given the worker alone, so it has to find the selection through the group
    // being edited; this call makes G that group.
    Worker->EditGroup(group, false, nullptr);
    ASSERT_EQ(Worker->ActiveGroup(), group);
    Select(group, {"G2"});
    // Relative to G, as is the rectangle compared after the undo: (100, 50, 100, 50).
    const QRectF before = Com("G2")->BoundsRect();
    TBrimComponent *panel = TransToPopupPanel(Worker);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ParentGroup(), static_cast<TBrimGroup *>(Root()));
    // G2 sat at (100, 50) inside the group at (400, 300).
    EXPECT_EQ(panel->Position(), QPointF(500, 350));
    auto *content = dynamic_cast<TBrimPopupPanelBase *>(panel)->Content();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->BoundsRect(), QRectF(500, 350, 100, 50));
    EXPECT_EQ(Root()->GetComByID(QStringLiteral("G2"), true), nullptr);
    Worker->UndoManager()->Undo();
    TBrimComponent *back = Root()->GetComByID(QStringLiteral("G2"), true);
    ASSERT_NE(back, nullptr);
    // Compared with the pointer from before, so undo must put G2 back into the same group object,
    // not into a rebuilt one.
    EXPECT_EQ(back->ParentGroup(), group);
    EXPECT_EQ(back->BoundsRect(), before);
}

} // namespace
