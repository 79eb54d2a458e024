// Turning the selection into a repeater: the selection becomes the seed cell
// of a new repeater in its place, one undo step brings it back, and a redo
// makes the repeater again.
#include "editor/PageWorkerFixture.h"

#include "components/basic/UBrimComExtsRepeater.h"
#include "editor/UBrimPageWorkerTransforms.h"
#include "editor/UUndo.h"

using namespace workerfixture;

namespace {

// Three loose shapes, a plain group of two shapes, and a group "E" whose
// children a test edits.
const QByteArray RepeaterPage = R"x(<controls>
<control controlID="A" controlTypeID="Shape" x="100" y="100" w="50" h="40"/>
<control controlID="B" controlTypeID="Shape" x="160" y="110" w="30" h="30"/>
<control controlID="C" controlTypeID="Shape" x="100" y="150" w="90" h="20"><text>cap</text></control>
<control controlID="G" controlTypeID="__group__" x="400" y="100" w="80" h="60"><groupChildrenDescriptors>
<control controlID="G1" controlTypeID="Shape" x="0" y="0" w="80" h="30"/>
<control controlID="G2" controlTypeID="Shape" x="0" y="30" w="80" h="30"/>
</groupChildrenDescriptors></control>
<control controlID="E" controlTypeID="__group__" x="100" y="400" w="120" h="50"><groupChildrenDescriptors>
<control controlID="E1" controlTypeID="Shape" x="0" y="0" w="50" h="50"/>
<control controlID="E2" controlTypeID="Shape" x="70" y="0" w="50" h="50"/>
</groupChildrenDescriptors></control>
</controls>)x";

class TransToRepeaterTest : public WorkerTest
{
protected:
    void SetUp() override
    {
        WorkerTest::SetUp();
        // The hook is static and so shared by all repeaters: it is set before a page is loaded and
        // taken out again in TearDown. This one answers yes to each call.
        TBrimRepeater::SetTipsProc([](const QString &) { return true; });
        Load();
    }
    // A fresh worker with the page.
    void Load()
    {
        // Each conversion changes the page, so a test that runs several cases calls this again to
        // start from the same five top-level controls.
        MakeWorker(MtDesktop, QSize(1024, 768));
        ASSERT_TRUE(Worker->LoadPage(MakePage("P", QSize(1024, 768), RepeaterPage), false, false));
    }
    void TearDown() override
    {
        TBrimRepeater::SetTipsProc(nullptr);
        WorkerTest::TearDown();
    }
    TBrimGroup *Root() const { return Worker->RootGroup(); }
    TBrimComponent *Com(const char *AID) const { return Root()->GetComByID(QLatin1String(AID), true); }
    // The lookup takes AGroup's own children only, so the IDs must lie directly in it. Clearing
    // comes first so that an earlier selection doesn't mix with the new one, and the last call
    // follows once the list is complete.
    void Select(TBrimGroup *AGroup, const QStringList &AIDs)
    {
        AGroup->SelNone(false);
        for (const QString &id : AIDs)
            AGroup->AddComToSelItems(AGroup->GetComByID(id, false));
        AGroup->SelCurrentItems();
    }
    // Lists the direct children in order; a nested group shows as a single __group__ entry and its
    // children are not listed.
    QStringList TypesOf(TBrimGroup *AGroup) const
    {
        QStringList list;
        for (TBrimComponent *c : AGroup->Items())
            list << c->TypeID();
        return list;
    }
    int UndoCount() const
    {
        TUndoPage *page = Worker->UndoManager()->CurrentPage();
        return page ? page->Header() : 0;
    }
};

TEST_F(TransToRepeaterTest, NothingWithoutASelection)
{
    Root()->SelNone(false);
    const int before = UndoCount();
    EXPECT_EQ(TransToRepeater(Worker), nullptr);
    // A, B, C, G and E are all still there, and the undo count below shows that no empty step was
    // recorded either.
    EXPECT_EQ(Root()->Items().size(), 5);
    EXPECT_EQ(UndoCount(), before);
}

TEST_F(TransToRepeaterTest, TheSeedCellHoldsTheSelectionInItsPlace)
{
    struct Case
    {
        const char *Name;
        QStringList Selection;
        QRectF Bounds;
        QStringList CellTypes; // what the seed cell holds, in order
        // Five top-level controls, less the selected ones, plus the repeater: 5 - 1 + 1 = 5 for
        // one, 5 - 3 + 1 = 3 for three.
        int LeftOnPage;
    };
    // The three loose shapes reach from (100, 100) to x = 190, the right edge of B and C, and to y
    // = 170, the bottom of C, hence 90 by 70.
    const Case cases[] = {
        // A single plain group is the seed itself: no second group around it.
        {"one plain group", {"G"}, QRectF(400, 100, 80, 60), {"Shape", "Shape"}, 5},
        // Loose components are grouped for the seed; that group is gone after.
        {"three loose components", {"A", "B", "C"}, QRectF(100, 100, 90, 70), {"Shape", "Shape", "Shape"}, 3},
        {"one shape", {"B"}, QRectF(160, 110, 30, 30), {"Shape"}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Load();
        Select(Root(), c.Selection);
        auto *r = dynamic_cast<TBrimRepeater *>(TransToRepeater(Worker));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->ParentGroup(), Root());
        EXPECT_EQ(r->BoundsRect(), c.Bounds) << "the repeater takes the selection's place";
        EXPECT_EQ(Root()->SelItems(), QList<TBrimComponent *>{r});
        EXPECT_EQ(Root()->Items().size(), c.LeftOnPage);
        // The page starts with two groups, G and E. Converting G leaves E alone; for loose shapes
        // both stay, and a third would be the helper group. The name is compared through
        // QByteArray because two const char pointers would compare addresses.
        EXPECT_EQ(TypesOf(Root()).count("__group__"), c.Name == QByteArray("one plain group") ? 1 : 2)
            << "no group is left behind";
        for (const QString &id : c.Selection) {
            EXPECT_EQ(Root()->GetComByID(id, false), nullptr) << id.toStdString() << " left the page";
        }

        ASSERT_EQ(r->Cells().size(), 1);
        TBrimRepeaterItem *cell = r->Cells().first();
        // For the group case this expects the two shapes themselves; a group wrapped inside the
        // cell would give one __group__ entry instead.
        EXPECT_EQ(TypesOf(cell), c.CellTypes);
        EXPECT_EQ(cell->Position(), QPointF(0, 0));
        EXPECT_EQ(cell->Size(), c.Bounds.size());
        EXPECT_EQ(r->ItemWidth(), c.Bounds.width());
        EXPECT_EQ(r->ItemHeight(), c.Bounds.height());
        EXPECT_FALSE(cell->CanMove());
        EXPECT_FALSE(cell->RepeatID().isEmpty()) << "the seed is tied to the cells it will repeat";
        // The components keep their places relative to each other.
        if (c.Name == QByteArray("three loose components")) {
            // B stood at (160, 110) and the selection's corner at (100, 100), which leaves (60,
            // 10).
            EXPECT_EQ(cell->Items()[1]->Position(), QPointF(60, 10));
            EXPECT_TRUE(GetComXmlText(cell->Items()[2]).contains("<text>cap</text>"));
        }
        // Growing the repeater repeats the seed.
        r->SetWidth(static_cast<float>(c.Bounds.width() * 2 + r->HoriGap()));
        // The new width holds two cells and the gap between them, 60 plus the gap for the 30 wide
        // shape, so exactly one more cell appears.
        EXPECT_EQ(r->Cells().size(), 2);
        EXPECT_EQ(TypesOf(r->Cells().last()), c.CellTypes);
    }
}

TEST_F(TransToRepeaterTest, UndoBringsTheComponentsBackAndRedoMakesTheRepeaterAgain)
{
    Select(Root(), {"A", "B", "C"});
    const int undoBefore = UndoCount();
    TBrimComponent *r = TransToRepeater(Worker);
    ASSERT_NE(r, nullptr);
    // Copied because undo takes the repeater off the page; later lookups go by the ID and not by
    // r.
    const QString repeaterID = r->ID();
    EXPECT_EQ(UndoCount(), undoBefore + 1) << "one step";

    Worker->UndoManager()->Undo();
    EXPECT_EQ(Root()->GetComByID(repeaterID, false), nullptr);
    // All five are at the top again; a leftover helper group would make six.
    ASSERT_EQ(Root()->Items().size(), 5);
    for (const char *id : {"A", "B", "C"}) {
        ASSERT_NE(Com(id), nullptr) << id;
        EXPECT_EQ(Com(id)->ParentGroup(), Root()) << id;
    }
    EXPECT_EQ(Com("A")->BoundsRect(), QRectF(100, 100, 50, 40));
    EXPECT_EQ(Com("B")->BoundsRect(), QRectF(160, 110, 30, 30));
    EXPECT_TRUE(GetComXmlText(Com("C")).contains("<text>cap</text>"));
    EXPECT_EQ(Root()->SelItems().size(), 3) << "the components are selected again";

    Worker->UndoManager()->Redo();
    auto *again = dynamic_cast<TBrimRepeater *>(Root()->GetComByID(repeaterID, false));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Com("A"), nullptr);
    // The repeater, G and E.
    EXPECT_EQ(Root()->Items().size(), 3);
    EXPECT_EQ(again->Cells().size(), 1);
    EXPECT_EQ(again->BoundsRect(), QRectF(100, 100, 90, 70));
    EXPECT_EQ(Root()->SelItems(), QList<TBrimComponent *>{again}) << "the repeater alone, not the whole page";
}

TEST_F(TransToRepeaterTest, AllChildrenOfAnEditedGroupLeaveItsEditModeFirst)
{
    auto *e = dynamic_cast<TBrimGroup *>(Com("E"));
    ASSERT_NE(e, nullptr);
    // The case rests on this: a group that must not be empty can't lose both children and stay, so
    // the whole group is converted instead.
    ASSERT_FALSE(e->IsAllowEmpty());
    Root()->SelOneItem(e);
    Worker->EditGroup(e, false, nullptr);
    ASSERT_EQ(Worker->ActiveGroup(), e);
    Select(e, {"E1", "E2"});

    auto *r = dynamic_cast<TBrimRepeater *>(TransToRepeater(Worker));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Worker->ActiveGroup(), Root()) << "the edited group was left";
    EXPECT_EQ(r->ParentGroup(), Root());
    EXPECT_EQ(Root()->GetComByID("E", false), nullptr) << "the group itself became the seed";
    EXPECT_EQ(r->BoundsRect(), QRectF(100, 400, 120, 50));
    ASSERT_EQ(r->Cells().size(), 1);
    EXPECT_EQ(TypesOf(r->Cells().first()), (QStringList{"Shape", "Shape"}));

    // Undo brings the group back and edits it again, its children selected.
    Worker->UndoManager()->Undo();
    // E is looked up again, since the conversion took the old object off the page; from here on
    // back is used and not e.
    auto *back = dynamic_cast<TBrimGroup *>(Root()->GetComByID("E", false));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Worker->ActiveGroup(), back);
    EXPECT_EQ(back->SelItems().size(), 2);
    EXPECT_EQ(TypesOf(Root()).count("Repeater"), 0);

    // Redo leaves the group's editing again and makes the repeater.
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Worker->ActiveGroup(), Root());
    EXPECT_EQ(Root()->GetComByID("E", false), nullptr);
    EXPECT_EQ(TypesOf(Root()).count("Repeater"), 1);
}

TEST_F(TransToRepeaterTest, SomeChildrenOfAnEditedGroupBecomeARepeaterInsideIt)
{
    auto *e = dynamic_cast<TBrimGroup *>(Com("E"));
    Root()->SelOneItem(e);
    Worker->EditGroup(e, false, nullptr);
    // E1 stays behind, so the group doesn't become empty and its editing can go on.
    Select(e, {"E2"});
    auto *r = dynamic_cast<TBrimRepeater *>(TransToRepeater(Worker));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Worker->ActiveGroup(), e) << "the group is still edited";
    EXPECT_EQ(r->ParentGroup(), e);
    EXPECT_EQ(TypesOf(e), (QStringList{"Shape", "Repeater"}));
    // The flag has to read as it did before the conversion, or the group could later be left
    // without children.
    EXPECT_FALSE(e->IsAllowEmpty()) << "the group's own rule is back";
    Worker->UndoManager()->Undo();
    // E stayed on the page throughout, so the pointer taken at the start is still the one to ask.
    EXPECT_EQ(TypesOf(e), (QStringList{"Shape", "Shape"}));
    EXPECT_NE(e->GetComByID("E2", false), nullptr);
}

} // namespace
