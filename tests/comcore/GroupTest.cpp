/*
 * Tests the group tree of a page: loading and saving, structure rules, arranging, deleting, hit
 * testing, popups, the root group and the component factory. The fixture builds a new root group
 * over a TGroupWorker for each test and registers test creators in the global factory, which
 * TearDown takes out again. Tests describe pages as XML text through Ctl and Grp, load them, run
 * one operation and then look at the tree, the undo lines or the XML written back. StructureFault
 * walks the whole tree and is the shared check that an operation left it in order.
 */
#include <gtest/gtest.h>

#include "GroupFakes.h"
#include "support/TestSupport.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"

#include <QFile>

#include <cstdlib>
#include <unordered_map>

using namespace comfakes;
using namespace groupfakes;

namespace {

TBrimComponent *MakeTestCom(TBrimGroup *g, const QString &t, IPageWorkerLayer *l, int z)
{
    return TBrimComponent::Construct<TTestCom>(GroupIntf(g), t, l, z);
}

TBrimComponent *MakePopup(TBrimGroup *g, const QString &t, IPageWorkerLayer *l, int z)
{
    return TBrimComponent::Construct<TBrimInvisualInteractiveCom>(GroupIntf(g), t, l, z);
}

TBrimComponent *MakeEmptyable(TBrimGroup *g, const QString &t, IPageWorkerLayer *l, int z)
{
    return TBrimComponent::Construct<TBrimCanEmptyGroup>(GroupIntf(g), t, l, z);
}

// The inner XML is put in last, and in a step of its own, so a percent sign in it, as in
// "Item%20", is not taken for a place marker.
QString Ctl(const QString &id, const QString &type, int x, int y, int w, int h, int z, const QString &inner = {})
{
    return QStringLiteral("<control controlID=\"%1\" controlTypeID=\"%2\" x=\"%3\" y=\"%4\" w=\"%5\" h=\"%6\" "
                          "zOrder=\"%7\">%8</control>")
        .arg(id, type)
        .arg(x)
        .arg(y)
        .arg(w)
        .arg(h)
        .arg(z)
        .arg(inner);
}

// Each group is 200 by 200; positions given in the children count from the group's corner.
QString Grp(const QString &id, int x, int y, int z, const QString &children, const QString &type = "__group__")
{
    return Ctl(id, type, x, y, 200, 200, z, "<groupChildrenDescriptors>" + children + "</groupChildrenDescriptors>");
}

// The bytes pugixml holds in blocks it took while this is alive.
class TPugiHeldBytes
{
public:
    // Counting starts from nothing: blocks taken earlier are not in the table. They may still be
    // freed while this is alive, since pugixml's default functions use malloc and free as well.
    TPugiHeldBytes()
        : FAllocate(pugi::get_memory_allocation_function()), FDeallocate(pugi::get_memory_deallocation_function())
    {
        Blocks().clear();
        pugi::set_memory_management_functions(Allocate, Deallocate);
    }
    ~TPugiHeldBytes() { pugi::set_memory_management_functions(FAllocate, FDeallocate); }
    // A copy would put the saved functions back a second time, at the wrong moment.
    TPugiHeldBytes(const TPugiHeldBytes &) = delete;
    TPugiHeldBytes &operator=(const TPugiHeldBytes &) = delete;

    static size_t Held()
    {
        size_t sum = 0;
        for (const auto &[block, size] : Blocks())
            sum += size;
        return sum;
    }

private:
    // The pugixml hooks are plain function pointers without a context argument, so the table has
    // to be static. That also means one counter at a time.
    static std::unordered_map<void *, size_t> &Blocks()
    {
        static std::unordered_map<void *, size_t> blocks;
        return blocks;
    }
    static void *Allocate(size_t ASize)
    {
        void *p = std::malloc(ASize);
        // A failed allocation is passed on as null and not counted.
        if (p)
            Blocks()[p] = ASize;
        return p;
    }
    static void Deallocate(void *APtr)
    {
        // Erasing a block that is not in the table, because it was taken before counting began,
        // does nothing.
        Blocks().erase(APtr);
        std::free(APtr);
    }

    pugi::allocation_function FAllocate;
    pugi::deallocation_function FDeallocate;
};

class GroupTest : public ::testing::Test
{
protected:
    TFakeServices Services;
    // Declared before Root, so that it is destroyed after it: the root group keeps using its
    // worker while it goes.
    TGroupWorker Worker;
    std::unique_ptr<TBrimRootGroup> Root;

    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        // Plain test components for "Shape" and "Label"; real popups and
        // may-be-empty groups for two container types.
        BrimFactory->RegisterCreator("Shape", MakeTestCom);
        BrimFactory->RegisterCreator("Label", MakeTestCom);
        BrimFactory->RegisterCreator("PopupPanel", MakePopup);
        BrimFactory->RegisterCreator("Panel", MakeEmptyable);
        // The worker is passed to the root at creation, and only then can the worker be told of
        // the root; both links are needed before anything is loaded.
        Root.reset(TBrimRootGroup::CreateRoot(nullptr, &Worker));
        Root->SetSize(1000, 800);
        Worker.Root = Root.get();
    }
    void TearDown() override
    {
        // The components go while the worker is still there. The creators are lifted afterwards,
        // since the factory outlives the test and the next one would inherit them.
        Root.reset();
        for (const char *t : {"Shape", "Label", "PopupPanel", "Panel", "Timer"})
            BrimFactory->RegisterCreator(t, nullptr);
    }

    // Returns the components made from the top-level elements. Without a target group they go into
    // the root, and by default each is placed at its stored z-order.
    QList<TBrimComponent *> Load(const QString &controls, TBrimGroup *into = nullptr,
                                 TCreateComFromXMLZOrderMode mode = TCreateComFromXMLZOrderMode::zmForceEqual)
    {
        QList<TBrimComponent *> list;
        (into ? into : Root.get())
            ->CreateComItemsByXMLStr("<controls>" + controls + "</controls>", &list, QPointF(), mode, false);
        return list;
    }
    TBrimComponent *ById(const QString &id) { return Root->GetComByID(id, true); }
    // Gives null both for an unknown ID and for a component that is not a group, so a test can use
    // it to check that a group is gone.
    TBrimGroup *GroupById(const QString &id) { return dynamic_cast<TBrimGroup *>(ById(id)); }
    static QStringList Ids(const QList<TBrimComponent *> &list)
    {
        QStringList ids;
        for (TBrimComponent *c : list)
            ids << c->ID();
        return ids;
    }

    // The page structure rules; returns the first broken one.
    QString StructureFault(TBrimGroup *g)
    {
        const bool isRoot = g == Root.get();
        bool seenInvisual = false;
        for (int i = 0; i < g->Items().size(); ++i) {
            TBrimComponent *c = g->Items()[i];
            // The z-order of a child is its index in the list, counted from 0 without gaps.
            if (c->ZOrder() != i)
                return QStringLiteral("z-order %1 at index %2 in %3").arg(c->ZOrder()).arg(i).arg(g->ID());
            if (!isRoot && (c->TypeID() == "Master" || TBrimFactory::IsPopupPanelType(c->TypeID())))
                return c->TypeID() + QStringLiteral(" below the root");
            const bool invisual = dynamic_cast<TBrimInvisualInteractiveCom *>(c) != nullptr;
            // Invisible interactive components form the top of each list: after the first of them,
            // no ordinary component may follow.
            if (seenInvisual && !invisual)
                return QStringLiteral("a component above an invisible interactive one in ") + g->ID();
            seenInvisual = seenInvisual || invisual;
            if (auto *child = dynamic_cast<TBrimGroup *>(c)) {
                // Only user groups need two children; containers such as a panel may hold one or
                // none.
                if (child->TypeID() == "__group__" && child->Items().size() < 2)
                    return QStringLiteral("user group %1 with %2 children").arg(child->ID()).arg(child->Items().size());
                // Goes down depth first, so the fault reported is the first one met in drawing
                // order. An empty string means that nothing is wrong.
                const QString inner = StructureFault(child);
                if (!inner.isEmpty())
                    return inner;
            }
        }
        return QString();
    }
};

// ---------------------------------------------------------------- structure rules

TEST_F(GroupTest, StructureRulesHoldAfterEveryOperation)
{
    // The page breaks the rules on purpose: P1 lies below other components, and G1 holds a popup
    // and a master. After loading, P1 must be on top and G1 must be left with its three shapes.
    Load(Ctl("S1", "Shape", 0, 0, 10, 10, 0) + Ctl("P1", "PopupPanel", 0, 0, 46, 46, 1)
         + Grp("G1", 100, 100, 2,
               Ctl("S2", "Shape", 0, 0, 10, 10, 0) + Ctl("S3", "Shape", 20, 0, 10, 10, 1)
                   + Ctl("S4", "Shape", 40, 0, 10, 10, 2) + Ctl("PX", "PopupPanel", 0, 0, 46, 46, 3)
                   + Ctl("MX", "Master", 0, 0, 46, 46, 4))
         + Grp("G2", 400, 100, 3,
               Grp("G3", 0, 0, 0, Ctl("S5", "Shape", 0, 0, 10, 10, 0) + Ctl("S6", "Shape", 20, 0, 10, 10, 1))
                   + Ctl("S7", "Shape", 100, 0, 10, 10, 1))
         + Ctl("S8", "Shape", 500, 500, 10, 10, 4) + Ctl("L1", "Panel", 600, 600, 100, 100, 5));
    ASSERT_EQ(StructureFault(Root.get()), QString());
    EXPECT_EQ(Root->Items().last()->ID(), "P1"); // the popup went on top at load

    struct TStep
    {
        const char *Name;
        std::function<void()> Run;
    };
    // The steps share one page and build on each other, so their order matters: G3 must be
    // dissolved before G2, its parent, is emptied.
    const std::vector<TStep> steps = {
        {"new popup refused in a nested group",
         [&] { EXPECT_EQ(GroupById("G1")->CreateNewCom("PopupPanel", QPointF(1, 1), true, {}), nullptr); }},
        {"new master refused in a nested group",
         [&] { EXPECT_EQ(GroupById("G1")->CreateNewCom("Master", QPointF(1, 1), true, {}), nullptr); }},
        {"new popup in the root", [&] { EXPECT_NE(Root->CreateNewCom("PopupPanel", QPointF(5, 5), true, {}), nullptr); }},
        {"new shape in the root stays below the popups",
         [&] { EXPECT_NE(Root->CreateNewCom("Shape", QPointF(5, 5), true, {}), nullptr); }},
        {"bring a shape to the front",
         [&] {
             Root->SelOneItem(ById("S1"));
             Root->ChangeComsZOrder(TComsZOrderMode::CzBringToFront);
         }},
        {"send a popup to the back", [&] { Root->MoveComToZOrder(ById("P1"), 0); }},
        {"paste a master and a popup into a nested group",
         [&] {
             // Of the three pasted elements only the shape may arrive; a master or popup that
             // slipped in would be caught by the structure check after the step.
             Load(Ctl("MY", "Master", 0, 0, 5, 5, 0) + Ctl("S9", "Shape", 0, 0, 5, 5, 1)
                      + Ctl("PY", "PopupPanel", 0, 0, 5, 5, 2),
                  GroupById("G1"));
             EXPECT_NE(ById("S9"), nullptr);
         }},
        {"delete one of the two children of a user group",
         [&] {
             TBrimGroup *g3 = GroupById("G3");
             // G3 has two children, so deleting S5 leaves one. A user group cannot hold a single
             // child, so G3 is dissolved and S6 moves up into G2.
             g3->SelOneItem(ById("S5"));
             g3->DeleteSelComs(true);
             EXPECT_EQ(GroupById("G3"), nullptr);
         }},
        {"delete every child of a user group",
         [&] {
             TBrimGroup *g2 = GroupById("G2");
             g2->SelAll();
             g2->DeleteSelComs(true);
             EXPECT_EQ(GroupById("G2"), nullptr);
         }},
        {"delete down to one child one by one",
         [&] {
             TBrimGroup *g1 = GroupById("G1");
             // The lookup by ID comes first in the condition because g1 may point to a dissolved
             // group after a deletion; its items may be read only while the lookup still finds it.
             while (GroupById("G1") && g1->Items().size() > 1)
                 g1->DeleteCom2(g1->Items().first(), true, true, true);
             EXPECT_EQ(GroupById("G1"), nullptr);
         }},
        {"clone the selection",
         [&] {
             Root->SelNone(false);
             Root->AddComToSelItems(ById("S8"));
             Root->CloneCom(QPointF(10, 10));
         }},
        {"empty a panel", [&] {
             TBrimGroup *panel = GroupById("L1");
             Load(Ctl("S10", "Shape", 0, 0, 5, 5, 0), panel);
             panel->SelAll();
             panel->DeleteSelComs(true);
             // Unlike a user group, a panel outlives its last child, and it must be the same
             // object as before.
             EXPECT_EQ(GroupById("L1"), panel);
         }},
    };
    for (const TStep &step : steps) {
        step.Run();
        EXPECT_EQ(StructureFault(Root.get()), QString()) << "after: " << step.Name;
    }
}

// ---------------------------------------------------------------- loading and writing back

TEST_F(GroupTest, NestedPageLoadsAndWritesBackEqual)
{
    // Takes the test creators away, so that the fixture page is read by the components the factory
    // itself makes.
    BrimFactory->RegisterCreator("Shape", nullptr);
    BrimFactory->RegisterCreator("Label", nullptr);
    // Loading may write into the elements it reads, so one copy is loaded and the other is kept
    // untouched for the comparison.
    pugi::xml_document original, work;
    const QByteArray bytes = brim::test::ReadFile(brim::test::FixturePath("comcore/fixtures/nested_page.xml"));
    ASSERT_TRUE(LoadXmlDocument(original, bytes));
    ASSERT_TRUE(LoadXmlDocument(work, bytes));
    auto log = TLogCapture::Install();
    Root->LoadControls(work.document_element().child("controls"));
    TLogCapture::Remove();

    // Two bad elements, each skipped alone and reported once.
    EXPECT_EQ(log->Lines.size(), 2) << log->Lines.join("\n").toStdString();
    ASSERT_NE(GroupById("A0000000-0000-0000-0000-000000000004"), nullptr);
    EXPECT_EQ(GroupById("A0000000-0000-0000-0000-000000000004")->Items().size(), 2);
    EXPECT_NE(ById("A0000000-0000-0000-0000-000000000007"), nullptr);
    // Counts the components at all depths, without the two skipped elements.
    EXPECT_EQ(Root->GetTotalComsCount(), 7);
    EXPECT_TRUE(ById("A0000000-0000-0000-0000-000000000002")->Locked());

    pugi::xml_document out;
    pugi::xml_node controls = out.append_child("controls");
    Root->SaveControls(controls);
    EXPECT_EQ(RawXml(controls), RawXml(original.document_element().child("controls")));
}

TEST_F(GroupTest, BadElementIsSkippedAloneAndItsSiblingsLoad)
{
    // The type of BAD2 is known, but this state gives a word as the value of Width. One unreadable
    // state makes the whole element fail, not just the state.
    const QString badState =
        "<states><state propName=\"Width\" stateType=\"MouseOver\" isChecked=\"True\" value=\"wide\" varType=\"3\"/>"
        "</states>";
    // The three bad elements, an unknown type, an unreadable state and an empty type, each stand
    // between good ones, so that a loader giving up early would lose a visible neighbour.
    const QString page = Ctl("OK1", "Shape", 0, 0, 5, 5, 0) + Ctl("BAD1", "NoSuchType", 0, 0, 5, 5, 1)
                         + Ctl("OK2", "Shape", 0, 0, 5, 5, 2) + Ctl("BAD2", "Shape", 0, 0, 5, 5, 3, badState)
                         + Ctl("OK3", "Shape", 0, 0, 5, 5, 4) + Ctl("BAD3", "", 0, 0, 5, 5, 5)
                         + Ctl("OK4", "Shape", 0, 0, 5, 5, 6);
    auto log = TLogCapture::Install();
    Load(page);
    TLogCapture::Remove();
    EXPECT_EQ(Ids(Root->Items()), QStringList({"OK1", "OK2", "OK3", "OK4"}));
    EXPECT_EQ(log->Lines.size(), 3);
    EXPECT_TRUE(log->Lines.join("\n").contains("BAD2"));

    // Written back in place, each bad element exactly as read.
    pugi::xml_document out;
    pugi::xml_node controls = out.append_child("controls");
    Root->SaveControls(controls);
    QStringList written;
    QList<int> zOrders;
    for (pugi::xml_node n : controls.children()) {
        written << ReadAttrStr(n, "controlID");
        // The default of -1 makes an element without the attribute fail the comparison.
        zOrders << ReadAttrInt(n, "zOrder", -1);
    }
    EXPECT_EQ(written, QStringList({"OK1", "BAD1", "OK2", "BAD2", "OK3", "BAD3", "OK4"}));
    // No two written elements share a z-order.
    EXPECT_EQ(zOrders, QList<int>({0, 1, 2, 3, 4, 5, 6}));
    pugi::xml_document expected;
    ASSERT_TRUE(LoadXmlDocument(expected, Ctl("BAD2", "Shape", 0, 0, 5, 5, 3, badState).toUtf8()));
    EXPECT_EQ(RawXml(controls.find_child_by_attribute("controlID", "BAD2")), RawXml(expected.document_element()));

    // A later save does not report them again.
    auto again = TLogCapture::Install();
    // The second save goes into the same node, which doubles its contents; only the log matters
    // from here on.
    Root->SaveControls(controls);
    TLogCapture::Remove();
    EXPECT_TRUE(again->Lines.isEmpty());
}

TEST_F(GroupTest, DuplicateIdsAndZOrdersOfAFileAreRepaired)
{
    // X occurs twice in the root and Y once in the root and once in G, so the repair has to look
    // across levels. The stored z-orders hold a tie at 9, a tie at 7 and gaps.
    pugi::xml_document doc;
    const QString page = "<controls>" + Ctl("X", "Shape", 0, 0, 5, 5, 5) + Ctl("Y", "Shape", 0, 0, 5, 5, 9)
                         + Ctl("X", "Shape", 0, 0, 5, 5, 9)
                         + Grp("G", 0, 0, 2, Ctl("Y", "Shape", 0, 0, 5, 5, 7) + Ctl("Z", "Shape", 0, 0, 5, 5, 7))
                         + "</controls>";
    ASSERT_TRUE(LoadXmlDocument(doc, page.toUtf8()));
    Root->LoadControls(doc.document_element());
    ASSERT_EQ(Root->Items().size(), 4);
    QStringList ids = Ids(Root->Items());
    EXPECT_EQ(ids[0], "X");
    EXPECT_EQ(ids[1], "Y");
    EXPECT_NE(ids[2], "X");
    // A repeated ID is replaced by a new GUID in text form, 32 digits and 4 hyphens; the first
    // holder keeps its ID.
    EXPECT_EQ(ids[2].size(), 36);
    // LoadControls keeps the order of the file: G is last although its stored z-order of 2 is the
    // lowest.
    auto *g = dynamic_cast<TBrimGroup *>(Root->Items()[3]);
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g->Items()[0]->ID(), "Y");
    EXPECT_EQ(g->Items()[1]->ID(), "Z");
    EXPECT_EQ(StructureFault(Root.get()), QString());
}

TEST_F(GroupTest, StoredZOrdersDecideTheOrderAndTheWrittenZOrder)
{
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXmlDocument(doc, ("<controls>" + Ctl("A", "Shape", 0, 0, 5, 5, 2) + Ctl("B", "Shape", 0, 0, 5, 5, 0)
                                      + Ctl("C", "Shape", 0, 0, 5, 5, 1) + "</controls>")
                                         .toUtf8()));
    Root->CreateComItemsByXMLNode(doc.document_element(), nullptr, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual,
                                  false);
    // Elements are placed one by one. A comes first and alone, B at 0 goes below it, and C at 1
    // goes between them.
    EXPECT_EQ(Ids(Root->Items()), QStringList({"B", "C", "A"}));
    QList<int> written;
    for (pugi::xml_node n : doc.document_element().children())
        written << ReadAttrInt(n, "zOrder");
    // Each element gets the place its component had when it was inserted: A 0 in an empty list, B
    // 0, C 1. Later insertions do not update the elements already written.
    EXPECT_EQ(written, QList<int>({0, 0, 1}));
    // Every sibling a later one was placed before knows its new place.
    Load(Ctl("D", "Shape", 0, 0, 5, 5, 1) + Ctl("E", "Shape", 0, 0, 5, 5, 9) + Ctl("F", "Shape", 0, 0, 5, 5, 0));
    EXPECT_EQ(Ids(Root->Items()), QStringList({"F", "B", "D", "C", "A", "E"}));
    for (int i = 0; i < Root->Items().size(); ++i)
        EXPECT_EQ(Root->Items()[i]->ZOrder(), i) << Root->Items()[i]->ID().toStdString();
}

TEST_F(GroupTest, PreviewLeavesStoredValuesAlone)
{
    Worker.Preview = true;
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXmlDocument(doc, ("<controls>" + Ctl("A", "Shape", -50, 3, 5, 5, 2) + Ctl("B", "Shape", 0, 0, 5, 5, 0)
                                      + "</controls>")
                                         .toUtf8()));
    // Neither the offset of 10 nor the worker's clamping of negative positions may reach A in
    // preview, so both the element and the component keep x at -50.
    Root->CreateComItemsByXMLNode(doc.document_element(), nullptr, QPointF(10, 10),
                                  TCreateComFromXMLZOrderMode::zmForceEqualEx, false);
    EXPECT_EQ(ReadAttrInt(doc.document_element().first_child(), "zOrder"), 2);
    EXPECT_EQ(ReadAttrInt(doc.document_element().first_child(), "x"), -50);
    EXPECT_EQ(ById("A")->X(), -50);
}

TEST_F(GroupTest, CloneLandsEachCopyDirectlyAboveItsSource)
{
    QString page;
    for (int i = 0; i < 8; ++i)
        page += Ctl(QString("S%1").arg(i), "Shape", i * 10, 0, 5, 5, i);
    Load(page);
    Root->SelNone(false);
    Root->AddComToSelItems(ById("S2"));
    Root->AddComToSelItems(ById("S5"));
    Root->CloneCom(QPointF(10, 10));
    ASSERT_EQ(Root->Items().size(), 10);
    EXPECT_EQ(Root->Items()[2]->ID(), "S2");
    // S2 is at x 20, so its copy is at 30. That copy moves S5 from index 5 to 6, which puts the
    // copy of S5 at 7, with x 50 + 10 = 60.
    EXPECT_EQ(Root->Items()[3]->X(), 30);
    EXPECT_EQ(Root->Items()[6]->ID(), "S5");
    EXPECT_EQ(Root->Items()[7]->X(), 60);
    // The selection passes from the sources to the copies, so the user can move them at once.
    EXPECT_EQ(Root->SelItems(), QList<TBrimComponent *>({Root->Items()[3], Root->Items()[7]}));
    EXPECT_TRUE(Worker.Undo.contains("create:2"));
}

TEST_F(GroupTest, RepeaterFlagTurnsTopLevelGroupsIntoItemsOnly)
{
    BrimFactory->RegisterCreator("RepeaterItem", MakeEmptyable);
    QList<TBrimComponent *> list;
    // The last argument turns on the conversion. G, at the top level, becomes a repeater item,
    // while H inside it stays a user group.
    Root->CreateComItemsByXMLStr("<r>" + Grp("G", 0, 0, 0, Grp("H", 0, 0, 0, Ctl("a", "Shape", 0, 0, 5, 5, 0) + Ctl("b", "Shape", 0, 0, 5, 5, 1)) + Ctl("c", "Shape", 0, 0, 5, 5, 1)) + "</r>",
                                 &list, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, true);
    // TearDown does not know this type, so its creator is lifted here, before an assertion can
    // leave the test.
    BrimFactory->RegisterCreator("RepeaterItem", nullptr);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0]->TypeID(), "RepeaterItem");
    EXPECT_EQ(ById("H")->TypeID(), "__group__");
}

TEST_F(GroupTest, MasterInstanceTakesTheMastersChildrenWithFreshIds)
{
    BrimFactory->RegisterCreator("Master", [](TBrimGroup *g, const QString &t, IPageWorkerLayer *l, int z) -> TBrimComponent * {
        return TBrimComponent::Construct<TBrimCreateChildableGroup>(GroupIntf(g), t, l, z);
    });
    // The worker looks masters up by ID in this document when an element names one in its
    // masterID.
    ASSERT_TRUE(LoadXmlDocument(Worker.Masters, ("<masters>" + Grp("M1", 0, 0, 0, Ctl("m1", "Shape", 0, 0, 5, 5, 0) + Ctl("m2", "Shape", 9, 0, 5, 5, 1), "Master") + "</masters>").toUtf8()));
    Load(Ctl("I", "Master", 0, 0, 50, 50, 0, "<groupChildrenDescriptors>" + Ctl("old", "Shape", 0, 0, 5, 5, 0) + "</groupChildrenDescriptors>").replace("zOrder=\"0\">", "zOrder=\"0\" masterID=\"M1\">"));
    BrimFactory->RegisterCreator("Master", nullptr);
    auto *instance = GroupById("I");
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->Items().size(), 2);
    // The children stored with the instance are dropped in favour of the master's. Those keep
    // their values, such as x 9, but get new IDs, so that two instances of one master do not
    // clash.
    EXPECT_EQ(ById("old"), nullptr);
    EXPECT_NE(instance->Items()[0]->ID(), "m1");
    EXPECT_EQ(instance->Items()[1]->X(), 9);
}

// The components of one page keep their elements in one shared document:
// each must go on writing its own, whatever happens to its siblings.
QString WrittenWithoutZOrder(TBrimComponent *ACom)
{
    pugi::xml_document doc;
    // The z-order changes whenever a sibling comes or goes, so it is left out of the comparison.
    // It is removed from a copy, never from the component's own element.
    doc.append_copy(ACom->GetXmlNode()).remove_attribute("zOrder");
    return QString::fromStdString(RawXml(doc.first_child()));
}

TEST_F(GroupTest, ComponentsKeepTheirOwnElementsWhileSiblingsComeAndGo)
{
    // "Contexual ActionBar" is kept as read, unknown attributes and children
    // included.
    const QString keptInner = "<futureChild a=\"b\">text<deeper/></futureChild><alias>bar</alias>";
    Load(Ctl("K1", "Contexual ActionBar", 1, 2, 30, 40, 0, keptInner).replace("zOrder=\"0\">", "zOrder=\"0\" future=\"1\">")
         + Ctl("S1", "Shape", 0, 0, 10, 10, 1)
         + Grp("G1", 100, 100, 2, Ctl("S2", "Shape", 0, 0, 10, 10, 0) + Ctl("S3", "Shape", 20, 0, 12, 14, 1))
         + Ctl("S4", "Shape", 50, 50, 10, 10, 3)
         + Ctl("K2", "Contexual ActionBar", 5, 6, 70, 80, 4, "<other>x</other>"));
    // Changes made after loading must show up in the element too, so the snapshot below holds more
    // than the text that was read.
    ById("S3")->SetColor(0xFF112233);
    ById("S3")->SetSizeLocked(true);
    // Holds the text of components that must survive the changes. S1 and S4 are left out because
    // they are deleted below.
    QHash<QString, QString> before;
    for (const char *id : {"K1", "G1", "S2", "S3", "K2"})
        before[id] = WrittenWithoutZOrder(ById(id));
    ASSERT_TRUE(before["K1"].contains("future=\"1\""));
    ASSERT_TRUE(before["K1"].contains("<futureChild a=\"b\">text<deeper/></futureChild>"));

    // Siblings deleted (their elements freed in the shared document), new
    // ones made and pasted, and one element read from a sibling's.
    QPointer<TBrimComponent> s1(ById("S1")), s4(ById("S4"));
    Root->DeleteCom2(ById("S1"), false, false, false);
    TBrimComponent *made = Root->CreateNewCom("Shape", QPointF(7, 8), false, {});
    ASSERT_NE(made, nullptr);
    // Asking for the element makes the new component have one now, between the two deletions, when
    // the shared document has just given up the one of S1.
    made->GetXmlNode();
    Root->DeleteCom2(ById("S4"), false, false, false);
    Load(Ctl("K3", "Contexual ActionBar", 9, 9, 9, 9, 0, "<third q=\"r\"/>") + Ctl("S5", "Shape", 3, 3, 3, 3, 1));
    TBrimComponent *s2 = ById("S2");
    // Gives S2 an element that belongs to its sibling. S2 must copy the values and not hold on to
    // the node.
    s2->SetXmlNode(ById("S3")->GetXmlNode());
    // Deleted components are only parked. This call hands them to the queue, and Clear frees them
    // without waiting for its timer.
    Root->DestroyDelayedFreeComs();
    Root->DelayFreeQueue()->Clear();
    EXPECT_FALSE(s1);
    EXPECT_FALSE(s4);

    for (const char *id : {"K1", "S3", "K2"})
        EXPECT_EQ(WrittenWithoutZOrder(ById(id)), before[id]) << id;
    // S2 took S3's values under its own ID, and its group writes that.
    const QString s2Now = QString(before["S3"]).replace("controlID=\"S3\"", "controlID=\"S2\"");
    EXPECT_EQ(WrittenWithoutZOrder(s2), s2Now);
    const QString g1 = WrittenWithoutZOrder(ById("G1"));
    // The element of the group contains those of its children, so the bounds of S3 now appear
    // twice, once for S3 and once for S2.
    EXPECT_EQ(g1.count("x=\"20\" y=\"0\" w=\"12\" h=\"14\""), 2) << g1.toStdString();
    EXPECT_TRUE(WrittenWithoutZOrder(ById("K3")).contains("<third q=\"r\"/>"));
    EXPECT_EQ(made->X(), 7);

    // The page as written holds every component once, in order, with the
    // kept elements' unknown parts.
    pugi::xml_document out;
    pugi::xml_node controls = out.append_child("controls");
    Root->SaveControls(controls);
    QStringList written;
    for (pugi::xml_node n : controls.children())
        written << ReadAttrStr(n, "controlID");
    // K3 and S5 were loaded at z-orders 0 and 1 and so lie at the bottom, S1 and S4 are gone, and
    // the new shape is on top.
    EXPECT_EQ(written, QStringList({"K3", "S5", "K1", "G1", "K2", made->ID()}));
    const QString page = QString::fromStdString(RawXml(controls));
    // A count of one shows that the unknown parts are neither lost nor written a second time.
    EXPECT_EQ(page.count("<futureChild"), 1);
    EXPECT_EQ(page.count("<other>x</other>"), 1);
    EXPECT_EQ(page.count("controlID=\"S2\""), 1);
}

TEST_F(GroupTest, WhatGroupsKeepOfTheirElementsDoesNotGrowWithTheirChildren)
{
    // Twenty groups of AChildren captioned shapes.
    const auto page = [](int AChildren) {
        QString controls;
        for (int g = 0; g < 20; ++g) {
            QString children;
            for (int i = 0; i < AChildren; ++i)
                children += Ctl(QStringLiteral("G%1-%2").arg(g).arg(i), "Shape", i * 12, 0, 10, 10, i,
                                "<caption>Item%20" + QString::number(i) + "</caption>");
            controls += Grp(QStringLiteral("G%1").arg(g), 0, g * 20, g, children);
        }
        return controls;
    };
    // Each measurement gets a root of its own. The counter starts after the old root is gone, and
    // is read before the new one goes, so it holds just what this loading took and still keeps.
    const auto heldAfterLoading = [&](int AChildren) {
        Root.reset(TBrimRootGroup::CreateRoot(nullptr, &Worker));
        Worker.Root = Root.get();
        TPugiHeldBytes bytes;
        Load(page(AChildren));
        // Each group counts along with its children: 60 components for 2 children each, 420 for
        // 20.
        EXPECT_EQ(Root->GetTotalComsCount(), 20 * (AChildren + 1));
        return TPugiHeldBytes::Held();
    };
    heldAfterLoading(2); // the documents the reading keeps between reads
    const size_t few = heldAfterLoading(2);
    const size_t many = heldAfterLoading(20);
    // A copy of the children taken and dropped again would leave about
    // 100 kB here, in memory pages of 32 kB.
    EXPECT_LT(many, few + 32 * 1024) << few << " bytes with 2 children each, " << many << " with 20";

    // What the groups keep still serves them: written back whole.
    pugi::xml_document out;
    pugi::xml_node controls = out.append_child("controls");
    Root->SaveControls(controls);
    // Twenty groups of twenty shapes give 400 captions, so saving little memory was not paid for
    // with lost children.
    EXPECT_EQ(QString::fromStdString(RawXml(controls)).count("<caption>"), 20 * 20);
}

TEST_F(GroupTest, ComponentsPastedIntoAnotherPageOutliveTheFirstPage)
{
    const QString kept = "<futureChild a=\"b\"/>";
    Load(Ctl("K1", "Contexual ActionBar", 1, 2, 30, 40, 0, kept)
         + Grp("G1", 100, 100, 1, Ctl("S2", "Shape", 0, 0, 10, 10, 0) + Ctl("S3", "Shape", 20, 0, 12, 14, 1)));
    // The copy is text, so it holds no link to the elements or components of the first page.
    const QString copied = Root->GetComsXmlDataSheet(Root->Items());
    ASSERT_FALSE(copied.isEmpty());

    TGroupWorker other;
    // Declared after its worker, so that the second page is destroyed while the worker is still
    // there.
    std::unique_ptr<TBrimRootGroup> page2(TBrimRootGroup::CreateRoot(nullptr, &other));
    page2->SetSize(1000, 800);
    other.Root = page2.get();
    QList<TBrimComponent *> pasted;
    page2->ImportCom(copied, &pasted, QPointF());
    ASSERT_EQ(pasted.size(), 2);
    // The first page goes, with the document its components shared.
    Worker.Root = nullptr;
    Root.reset();

    pugi::xml_document out;
    pugi::xml_node controls = out.append_child("controls");
    page2->SaveControls(controls);
    const QString page = QString::fromStdString(RawXml(controls));
    EXPECT_TRUE(page.contains(kept)) << page.toStdString();
    EXPECT_EQ(page.count("controlTypeID=\"Shape\""), 2);
    // Pasted components get new IDs, while their unknown content is taken over as it was.
    EXPECT_FALSE(page.contains("controlID=\"K1\""));
    // K1, G1 and the two shapes in G1 make four. Pasting the pair again doubles that to eight.
    EXPECT_EQ(page2->GetTotalComsCount(), 4);
    // And a further paste within the second page reads the pasted elements.
    QList<TBrimComponent *> again;
    page2->ImportCom(page2->GetComsXmlDataSheet(pasted), &again, QPointF());
    EXPECT_EQ(page2->GetTotalComsCount(), 8);
}

// ---------------------------------------------------------------- arranging

TEST_F(GroupTest, AlignmentSpacingAndSizingFollowTheRoundingRules)
{
    Load(Ctl("a", "Shape", 0, 0, 101, 10, 0) + Ctl("b", "Shape", 20, 20, 31, 10, 1) + Ctl("c", "Shape", 40, 40, 10, 10, 2));
    Root->SelAll();
    Root->ChangeComsAlignment(CaCenter);
    EXPECT_EQ(ById("b")->X(), 34); // centre 50 (50.5 to even), 31 / 2 = 15.5 -> 16
    EXPECT_EQ(ById("a")->X(), 0);  // 50 - 50 (50.5 to even)
    // Components already in place are left out of the record: a stays at 0, so only b and c are in
    // it.
    EXPECT_TRUE(Worker.Undo.contains("props:2"));

    Root->DeleteAllComs(false, false);
    Load(Ctl("p", "Shape", 0, 0, 10, 10, 0) + Ctl("q", "Shape", 10, 0, 20, 10, 1) + Ctl("r", "Shape", 100, 0, 10, 10, 2));
    Root->SelAll();
    Root->ChangeComsAlignment(CaEqualSpaceHori);
    // Between the right edge of p at 10 and the left edge of r at 100 lie 90 units. Taking off the
    // 20 of q leaves 70, half on each side, so q starts at 10 + 35 = 45. The outer two do not
    // move.
    EXPECT_EQ(ById("q")->X(), 45);
    EXPECT_EQ(ById("p")->X(), 0);
    EXPECT_EQ(ById("r")->X(), 100);
    // Only the spacing modes are accepted here; an alignment mode is an error of the caller.
    EXPECT_THROW(Root->SetComsEqualSpace(CaLeft), EBrimError);

    Root->DeleteAllComs(false, false);
    Worker.Area = QRectF(0, 0, 1000, 800);
    Load(Ctl("u", "Shape", 0, 0, 10, 10, 0) + Ctl("v", "Shape", 600, 0, 10, 10, 1));
    Root->SelAll();
    Root->ChangeComsSize(CsByValueHori, 500);
    // At x 600 in an area 1000 wide, v has room for 400, not 500. The smaller width then holds for
    // the whole selection, so that both stay equal.
    EXPECT_EQ(ById("u")->Width(), 400);
    EXPECT_EQ(ById("v")->Width(), 400);
    const int records = Worker.Undo.size();
    Root->ChangeComsSize(CsByValueVert, 0);
    // A size of 0 is turned down, and a command that changes nothing leaves no undo record.
    EXPECT_EQ(Worker.Undo.size(), records);
}

TEST_F(GroupTest, ZOrderCommandsMoveTheSelectionAsAWhole)
{
    QString page;
    // The shapes are 10 wide and 20 apart, except that z4 is put at 520, exactly on z1.
    for (int i = 0; i < 6; ++i)
        page += Ctl(QString("z%1").arg(i), "Shape", i == 4 ? 520 : 500 + i * 20, 0, 10, 10, i);
    Load(page); // z4 overlaps z1, nothing else does
    Root->SelOneItem(ById("z1"));
    Root->ChangeComsZOrder(TComsZOrderMode::CzBringForward);
    // Moving forward means passing the nearest overlapping component above: z1 skips z2 and z3 and
    // lands where z4 was.
    EXPECT_EQ(ById("z1")->ZOrder(), 4);
    Root->SelOneItem(ById("z0"));
    Root->ChangeComsZOrder(TComsZOrderMode::CzBringForward);
    // Nothing overlaps z0, so moving it forward takes it to the very top.
    EXPECT_EQ(ById("z0")->ZOrder(), 5);

    Root->SelOneItem(ById("z0"));
    Worker.Undo.clear();
    Root->ChangeComsZOrder(TComsZOrderMode::CzBringToFront);
    // It is already in front, so the command does nothing and records nothing.
    EXPECT_TRUE(Worker.Undo.isEmpty());
}

// ---------------------------------------------------------------- deleting

TEST_F(GroupTest, DeletingTwoOfThreeIsOneUndoStepThatDissolvesTheGroup)
{
    Load(Grp("G", 100, 100, 0, Ctl("a", "Shape", 0, 0, 5, 5, 0) + Ctl("b", "Shape", 10, 0, 5, 5, 1) + Ctl("c", "Shape", 20, 7, 5, 5, 2))
         + Ctl("d", "Shape", 0, 0, 5, 5, 1));
    TBrimGroup *g = GroupById("G");
    // The user is working inside the group, so the group must also leave edit mode and stop being
    // active before it is dissolved.
    Worker.Active = g;
    g->SetIsEditing(true);
    g->AddComToSelItems(ById("a"));
    g->AddComToSelItems(ById("b"));
    g->DeleteSelComs(true);
    // The dissolving is recorded by the page worker once the third child
    // stands in the parent, so that undo finds it there.
    EXPECT_EQ(Worker.Undo, QStringList({"begin", "delete:2", "endEdit", "groupUnEditGroup:0", "ungroupItem+undo",
                                        "end+record"}));
    // The records outlive the freed components: path and text were taken first.
    ASSERT_EQ(Worker.Deleted.size(), 2);
    for (const TDeleteUndoEntry &e : Worker.Deleted) {
        EXPECT_EQ(e.GroupPath, QStringLiteral("G"));
        EXPECT_TRUE(e.XmlText.contains(QStringLiteral("controlTypeID=\"Shape\"")));
    }
    EXPECT_EQ(GroupById("G"), nullptr);
    ASSERT_NE(ById("c"), nullptr);
    EXPECT_EQ(ById("c")->ParentGroup(), Root.get());
    // The stored x of 20 was relative to the group at 100, so in the root it becomes 120.
    EXPECT_EQ(ById("c")->X(), 120);
}

TEST_F(GroupTest, EditModesDecideWhatMayBeDeleted)
{
    Load(Grp("P", 0, 0, 0, Ctl("a", "Shape", 0, 0, 5, 5, 0) + Ctl("b", "Shape", 9, 0, 5, 5, 1), "Panel"));
    TBrimGroup *p = GroupById("P");
    struct TCase
    {
        TModeGroupEditMode Mode;
        // How many of the panel's two children are selected, counted from the first.
        int Selected;
        TPageWorkerStatus Status;
        bool Can;
    };
    // A normal group needs a selection. With the last child protected, one of two may still go.
    // While the page is being cleared or destroyed, deletion is allowed even for a read-only group
    // with nothing selected.
    for (const TCase &c : {TCase{emNormal, 0, WsNormal, false}, TCase{emNormal, 1, WsNormal, true},
                           TCase{emDeleteLastChildDeny, 1, WsNormal, true}, TCase{emReadonly, 1, WsNormal, false},
                           TCase{emCreateDeleteChildDeny, 2, WsNormal, false}, TCase{emReadonly, 0, WsClearingPage, true},
                           TCase{emReadonly, 0, WsDestroy, true}}) {
        p->SetEditMode(c.Mode);
        Worker.Status = c.Status;
        p->SelNone(false);
        for (int i = 0; i < c.Selected; ++i)
            p->AddComToSelItems(p->Items()[i]);
        EXPECT_EQ(p->CanDeleteChildCom(), c.Can) << c.Mode << " " << c.Selected << " " << c.Status;
    }
    Worker.Status = WsNormal;
    p->SetEditMode(emDeleteLastChildDeny);
    p->SelNone(false);
    p->AddComToSelItems(ById("a"));
    p->DeleteSelComs(false);
    EXPECT_EQ(p->Items().size(), 1);
    p->AddComToSelItems(ById("b"));
    // With b as the only child left, the mode refuses the deletion and the panel keeps it.
    p->DeleteSelComs(false);
    EXPECT_EQ(p->Items().size(), 1); // the last one stays
    EXPECT_EQ(GroupById("P"), p);    // a panel is never dissolved
}

TEST_F(GroupTest, RootGroupFreesClearedComponentsLaterInBatches)
{
    Load(Ctl("A", "Shape", 0, 0, 5, 5, 0) + Ctl("B", "Shape", 0, 0, 5, 5, 1) + Ctl("C", "Shape", 0, 0, 5, 5, 2));
    QPointer<TBrimComponent> a(ById("A")), c(ById("C"));
    // In this status the root does not free what is deleted but parks it.
    Worker.Status = WsClearingPage;
    Root->DeleteAllComs(true, false);
    EXPECT_TRUE(Root->Items().isEmpty());
    EXPECT_EQ(Root->DelayedItemCount(), 3);
    // The components are out of the tree and have no parent control, yet they are still alive, so
    // code that is still using them does not fail.
    ASSERT_TRUE(a && c);
    EXPECT_EQ(a->ParentControl(), nullptr);
    // Moves everything parked into the queue as one batch. The second call finds nothing parked
    // and must not add an empty batch.
    Root->DestroyDelayedFreeComs();
    EXPECT_EQ(Root->DelayedItemCount(), 0);
    EXPECT_EQ(Root->DelayFreeQueue()->BatchCount(), 1);
    Root->DestroyDelayedFreeComs();
    EXPECT_EQ(Root->DelayFreeQueue()->BatchCount(), 1);
    Root->DelayFreeQueue()->Clear();
    EXPECT_FALSE(a);
    EXPECT_FALSE(c);

    Load(Grp("G", 0, 0, 0, Ctl("x", "Shape", 0, 0, 5, 5, 0) + Ctl("y", "Shape", 0, 0, 5, 5, 1)));
    // Delayed deletion belongs to the root alone: asked of another group, it fails before any
    // child is touched.
    EXPECT_THROW(GroupById("G")->DeleteAllComs(true, false), EAssertionFailed);
    EXPECT_EQ(GroupById("G")->Items().size(), 2);
}

// A component that runs on its own (a timer, a carousel) and counts the
// stop notices of a page being cleared.
class TRunningCom : public TTestCom, public IComponentDelayReleaseNotify
{
public:
    using TTestCom::TTestCom;
    // Counts instead of stopping anything, so that a notice sent twice shows as well as one not
    // sent.
    void DoComponentRemovedUINotification() override { ++Stops; }
    int Stops = 0;
};

TBrimComponent *MakeRunning(TBrimGroup *g, const QString &t, IPageWorkerLayer *l, int z)
{
    return TBrimComponent::Construct<TRunningCom>(GroupIntf(g), t, l, z);
}

TEST_F(GroupTest, ClearingThePageStopsRunningComponentsAtEveryDepth)
{
    BrimFactory->RegisterCreator("Timer", MakeRunning);
    Load(Ctl("top", "Timer", 0, 0, 5, 5, 0)
         + Grp("G", 0, 0, 1,
               Ctl("inG", "Timer", 0, 0, 5, 5, 0)
                   + Grp("H", 0, 0, 1, Ctl("inH", "Timer", 0, 0, 5, 5, 0) + Ctl("s", "Shape", 9, 9, 5, 5, 1))));
    // The pointers are taken before the clearing, as the components cannot be found by ID once
    // they have left the tree.
    QList<QPointer<TBrimComponent>> running;
    for (const char *id : {"top", "inG", "inH"})
        running << ById(QString::fromLatin1(id));
    Worker.Status = WsClearingPage;
    Root->DeleteAllComs(true, false);
    for (const QPointer<TBrimComponent> &c : running) {
        ASSERT_TRUE(c);
        // The cast holds because the creator registered for this type makes nothing else. Exactly
        // one notice is expected at each depth, also for a component whose parent groups are
        // cleared too.
        EXPECT_EQ(static_cast<TRunningCom *>(c.data())->Stops, 1) << c->ID().toStdString();
    }
    Root->DelayFreeQueue()->Clear();
}

// ---------------------------------------------------------------- hit testing

TEST_F(GroupTest, HitTestsAnswerLockedComponentsAndInteractionTargets)
{
    // low covers 0 to 100 and high 50 to 150 both ways, so the point (60, 60) lies on both and
    // (10, 10) on low alone.
    Load(Ctl("low", "Shape", 0, 0, 100, 100, 0) + Ctl("high", "Shape", 50, 50, 100, 100, 1)
         + Ctl("arrow", "Shape", 300, 300, 100, 2, 2)
         + Grp("G", 500, 500, 3, Ctl("g1", "Shape", 0, 0, 50, 50, 0) + Ctl("g2", "Shape", 100, 100, 50, 50, 1)));
    ById("low")->SetIsLocked(true, false);
    EXPECT_EQ(Root->FindLockedComByPoint(QPointF(10, 10)), ById("low"));
    EXPECT_EQ(Root->FindLockedComByPoint(QPointF(60, 60)), nullptr); // a free component above hides it
    EXPECT_EQ(Root->GetTopZOrderCom(QPointF(60, 60), false), ById("high"));
    // The flag leaves locked components out, and low is the only one at this point.
    EXPECT_EQ(Root->GetTopZOrderCom(QPointF(10, 10), true), nullptr);

    // Drag from g1 inside the edited group onto its empty spot: the group, never the root.
    TBrimGroup *g = GroupById("G");
    g->SetIsEditing(true);
    Worker.Active = g;
    // The selected component is the source of the drag, and the group being edited is where the
    // search for a target begins.
    g->SelOneItem(ById("g1"));
    TBrimComponent *target = nullptr;
    Root->FindTopInteractiveTargetCom(QPointF(575, 575), target);
    // The point is (75, 75) inside G, between g1, which ends at 50, and g2, which begins at 100.
    EXPECT_EQ(target, g);
    Root->FindTopInteractiveTargetCom(QPointF(610, 610), target);
    EXPECT_EQ(target, ById("g2"));
    // Off every component: the edited group holding the source stays the
    // candidate; without it nothing is, never the root group.
    Root->FindTopInteractiveTargetCom(QPointF(900, 20), target);
    EXPECT_EQ(target, g);
    g->SetIsEditing(false);
    Root->FindTopInteractiveTargetCom(QPointF(900, 20), target);
    EXPECT_EQ(target, nullptr);
}

TEST_F(GroupTest, EmptyAreaPressesReachThePageOnlyForAPlainLeftClick)
{
    Load(Grp("G", 100, 100, 0, Ctl("a", "Shape", 0, 0, 10, 10, 0) + Ctl("b", "Shape", 100, 100, 10, 10, 1)));
    TBrimGroup *g = GroupById("G");
    // The position is relative to the group. Nothing lies at (50, 50), so the press goes on to the
    // worker in page coordinates, 100 + 50 each way.
    g->GroupMouseDown(TMouseButton::mbLeft, TShiftState(TShiftStateFlag::ssLeft), 50, 50);
    ASSERT_EQ(Worker.Forwarded.size(), 1);
    EXPECT_EQ(Worker.ForwardedPos, QPointF(150, 150));
    // With Ctrl held the press stays with the group, as does the next one, which hits child a; the
    // count therefore stays at 1.
    g->GroupMouseDown(TMouseButton::mbLeft, TShiftState(TShiftStateFlag::ssLeft) | TShiftStateFlag::ssCtrl, 50, 50);
    g->GroupMouseDown(TMouseButton::mbLeft, TShiftState(TShiftStateFlag::ssLeft), 5, 5); // on a child
    EXPECT_EQ(Worker.Forwarded.size(), 1);
}

// ---------------------------------------------------------------- groups, root and extensions

TEST_F(GroupTest, LookUpsAndBoundsOfGroups)
{
    // The inner shape carries the same ID as the group around it. Loading by this path keeps both,
    // which lets the test show where a search begins.
    Load(Grp("G", 100, 100, 0, Grp("H", 0, 0, 0, Ctl("deep", "Shape", 0, 0, 5, 5, 0, "<alias>content</alias>") + Ctl("x", "Shape", 0, 0, 5, 5, 1)) + Ctl("G", "Shape", 50, 50, 5, 5, 1)));
    TBrimGroup *g = GroupById("G");
    // The search by alias covers only the direct children, and deep is one level further down.
    EXPECT_EQ(g->GetComByAlias("content"), nullptr);
    EXPECT_EQ(GroupById("H")->GetComByAlias("content"), ById("deep"));
    // The group searches below itself and does not answer with itself, although its own ID
    // matches.
    EXPECT_EQ(g->GetComByID("G", true), g->Items()[1]);
    QList<TBrimComponent *> all;
    Root->GetAllChildComs(all);
    // Children come before the group that holds them, so the last G is the outer group and the one
    // before it the shape.
    EXPECT_EQ(Ids(all), QStringList({"deep", "x", "H", "G", "G"}));
    EXPECT_EQ(g->GetComSelecionMode(), CsSameType);

    auto *empty = TBrimComponent::Construct<TBrimGroup>(GroupIntf(Root.get()), QStringLiteral("__group__"), &Worker, -1);
    // Without children the bounds come out inverted, with the top left corner far beyond the
    // bottom right. Code that uses them has to expect this, unless the group is allowed to be
    // empty, when it answers with the page area.
    const QRectF r = empty->GetContentAbsoluteBounds();
    EXPECT_EQ(r.topLeft(), QPointF(1000000, 1000000));
    EXPECT_EQ(r.bottomRight(), QPointF(0, 0));
    empty->SetIsAllowEmpty(true);
    EXPECT_EQ(empty->GetContentAbsoluteBounds(), QRectF(0, 0, 1000, 800));
    std::unique_ptr<TBrimGroup> loose(TBrimComponent::Construct<TBrimGroup>(nullptr, QStringLiteral("__group__"), &Worker, -1));
    // A group without a parent has no way up to a root, and says so by throwing instead of
    // returning null.
    EXPECT_THROW(loose->RootGroup(), EBrimError);
}

TEST_F(GroupTest, SelectAllSkipsLockedAndInvisibleInteractiveChildren)
{
    Load(Ctl("a", "Shape", 0, 0, 5, 5, 0) + Ctl("b", "Shape", 0, 0, 5, 5, 1) + Ctl("p", "PopupPanel", 0, 0, 5, 5, 2));
    ById("b")->SetIsLocked(true, false);
    Root->SelAll();
    EXPECT_EQ(Ids(Root->SelItems()), QStringList({"a"}));
    Root->DeleteAllComs(false, false);
    Load(Ctl("only", "Shape", 0, 0, 5, 5, 0));
    ById("only")->SetIsLocked(true, false);
    Root->SelAll();
    // A locked component is skipped even when it is the only one there is.
    EXPECT_TRUE(Root->SelItems().isEmpty());
}

TEST_F(GroupTest, MinimumSizeFollowsFixedSizeChildren)
{
    Load(Grp("G", 0, 0, 0, Ctl("a", "Shape", 0, 0, 100, 40, 0) + Ctl("b", "Shape", 0, 0, 20, 80, 1)));
    TBrimGroup *g = GroupById("G");
    for (TBrimComponent *c : g->Items())
        c->SetSizeModes(TDirections());
    g->ConfirmSizeModeAndMinSize();
    // Both children start at 0, so each direction takes the larger of the two: 100 from a and 80
    // from b.
    EXPECT_EQ(g->MinSize(), QSizeF(100, 80));
}

TEST_F(GroupTest, PopupOpensOverThePageAndClosesBackToItsBox)
{
    auto *p = dynamic_cast<TBrimInvisualInteractiveCom *>(Root->CreateNewCom("PopupPanel", QPointF(30, 40), false, {}));
    ASSERT_NE(p, nullptr);
    Load(Ctl("in", "Shape", 0, 0, 5, 5, 0), p);
    p->doAfterNewComCreated();
    // A closed popup shrinks to a box of 46 by 46 and hides what it contains.
    EXPECT_EQ(p->Size(), QSizeF(46, 46));
    EXPECT_FALSE(ById("in")->Visible());
    p->SetIsEditing(true);
    EXPECT_TRUE(p->IsOpened());
    // Editing opens the popup, which then covers the whole root and not just its own content.
    EXPECT_EQ(p->BoundsRect(), QRectF(0, 0, 1000, 800));
    EXPECT_TRUE(ById("in")->Visible());
    // Saving the bounds again here would replace the box by the full page size, and closing could
    // no longer return to it.
    p->Open(); // already open: the saved bounds stay
    EXPECT_EQ(p->OldBound(), QRectF(30, 40, 46, 46));
    p->SetIsEditing(false);
    EXPECT_EQ(p->BoundsRect(), QRectF(30, 40, 46, 46));
    EXPECT_FALSE(ById("in")->Visible());
    EXPECT_EQ(p->GetInputPropName(), "Caption");
}

TEST_F(GroupTest, RootGroupBasics)
{
    EXPECT_EQ(Root->ID(), RootGroupID);
    EXPECT_TRUE(Root->IsEditing());
    EXPECT_EQ(Root->DisplayName(), MessageStrs[msgRootGroup]);
    Root->UnLockAllComs();
    // With nothing locked, no undo record is made.
    EXPECT_TRUE(Worker.Undo.isEmpty());
    Load(Grp("G", 0, 0, 0, Ctl("a", "Shape", 0, 0, 5, 5, 0) + Ctl("b", "Shape", 0, 0, 5, 5, 1)));
    ById("a")->SetIsLocked(true, false);
    Root->UnLockAllComs();
    // The search for locked components goes into nested groups, as the one found is a child of G.
    EXPECT_EQ(Worker.Undo, QStringList({"unlock:1"}));
    EXPECT_FALSE(ById("a")->Locked());
    int finished = 0;
    // Called with the root as sender for each component that has finished, here G, a and b.
    Root->OnBeforeStopPreviewAllFinished = [&](QObject *sender) {
        EXPECT_EQ(sender, Root.get());
        ++finished;
    };
    Root->BeforeStopPreviewAction();
    EXPECT_EQ(finished, 3); // every descendant answered once
    EXPECT_TRUE(Root->doBeforeSkipPage());

    QObject notALayer;
    try {
        // The second argument must also be a page worker layer. A plain QObject compiles but is
        // refused when the root is created.
        TBrimRootGroup::CreateRoot(nullptr, &notALayer);
        ADD_FAILURE();
    } catch (const EBrimError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "UnKnown Error.");
    }
}

// ---------------------------------------------------------------- factory

TEST_F(GroupTest, FactoryTableAndClassifications)
{
    std::unique_ptr<TBrimComponent> g(BrimFactory->CreateComponent("__group__", nullptr, &Worker, -1));
    TBrimComponent &made = *g;
    // The typeid of a reference to a polymorphic object gives its real class, so a class derived
    // from TBrimGroup would fail here, which a dynamic_cast would let through.
    EXPECT_EQ(typeid(made), typeid(TBrimGroup));
    std::unique_ptr<TBrimComponent> kept(BrimFactory->CreateComponent("Contexual ActionBar", nullptr, &Worker, -1));
    EXPECT_NE(dynamic_cast<TBrimKeptXmlCom *>(kept.get()), nullptr);
    // Type names must match to the letter. The last one is spelled correctly, yet the type is
    // registered as "Contexual ActionBar", and pages store that spelling.
    for (const QString &bad : {QString("group"), QString(), QString("Contextual ActionBar")}) {
        auto log = TLogCapture::Install();
        try {
            BrimFactory->CreateComponent(bad, nullptr, &Worker, -1);
            ADD_FAILURE() << bad.toStdString();
        } catch (const EBrimError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), bad + " not found.");
        }
        TLogCapture::Remove();
        // The log line has no full stop, while the text of the exception does.
        EXPECT_EQ(log->Lines, QStringList({bad + " not found"}));
    }
    EXPECT_EQ(BrimFactory->GetGroupDisplayName("NoSuchType"), MessageStrs[msgUnknown] + "...");
    // Containers without a catalogue model are named by their own title.
    const std::pair<const char *, const char *> named[] = {{"HoverPanel", "Hover panel"},
                                                           {"StackPanel", "Stack panel"},
                                                           {"ImageSlider", "Image slider"},
                                                           {"ImageBackground", "Image background"}};
    for (const auto &[type, name] : named) {
        EXPECT_EQ(BrimFactory->GetGroupDisplayName(QLatin1String(type)), QLatin1String(name)) << type;
    }
    // An empty selection can never become a repeater.
    EXPECT_FALSE(BrimFactory->CanTranstlateToRepeater({}));
    EXPECT_TRUE(BrimFactory->IsInvisualInteractiveCom("Timer"));
    EXPECT_FALSE(BrimFactory->IsInvisualInteractiveCom("Panel"));
    EXPECT_TRUE(BrimFactory->IsContentIncludePageLinkCom("ContentPanel"));

    Load(Ctl("top", "Shape", 0, 0, 5, 5, 0) + Grp("G", 0, 0, 1, Ctl("a", "Shape", 0, 0, 5, 5, 0) + Ctl("b", "Shape", 0, 0, 5, 5, 1) + Ctl("c", "Shape", 0, 0, 5, 5, 2)));
    EXPECT_TRUE(BrimFactory->CanTranstlateToMaster(ById("top")));
    // Only a component directly in the root can become a master, whereas a popup can also be made
    // from a nested one, as long as it has no repeat ID.
    EXPECT_FALSE(BrimFactory->CanTranstlateToMaster(ById("a")));
    EXPECT_TRUE(BrimFactory->CanTranstlateToPopup(ById("a")));
    ById("a")->SetRepeatID("R1");
    EXPECT_FALSE(BrimFactory->CanTranstlateToPopup(ById("a")));
    ById("a")->SetRepeatID(QString());
    TBrimGroup *grp = GroupById("G");
    grp->SetEditMode(emDeleteLastChildDeny);
    grp->AddComToSelItems(ById("a"));
    EXPECT_TRUE(BrimFactory->CanTranstlateToRepeater({ById("a")}));
    grp->AddComToSelItems(ById("b"));
    // The answer depends on the group's selection as well as on the list passed: the same list is
    // accepted while a alone is selected and refused once b is selected too.
    EXPECT_FALSE(BrimFactory->CanTranstlateToRepeater({ById("a")}));
}

} // namespace
