// Master instances on a page of a project: turning a selection into a
// master and back, reading instances from their masters, and editing one.
#include "editor/PageWorkerFixture.h"
#include "pages/PagesFixture.h"

#include "components/basic/UBrimMaster.h"
#include "editor/UUndo.h"
#include "options/UBrimLakeOptions.h"

using namespace workerfixture;

namespace {

// Masters store their children with z-orders, as every written page does.
QByteArray Box(const char *AID, int AX, int AY, int AZ = 0)
{
    // AX, AY and AZ go in as whole numbers, and the box is always 40 by 30. The bounds worked out
    // in the tests rest on that size: a box at (10, 20) ends at (50, 50).
    return QStringLiteral(
               "<control controlID=\"%1\" controlTypeID=\"Shape\" x=\"%2\" y=\"%3\" w=\"40\" h=\"30\" zOrder=\"%4\"/>")
        .arg(QLatin1String(AID))
        .arg(AX)
        .arg(AY)
        .arg(AZ)
        .toUtf8();
}

// Position y, width and height are fixed at 10, 100 and 100. A test that expects another size,
// such as the width cases up to 8000, therefore shows that the instance takes its size from the
// master and not from this XML.
QByteArray Instance(const char *AID, const QString &AMasterID, int AX, const QByteArray &AOwnChildren = QByteArray())
{
    // ID and master ID are filled in by one two-argument call. The children are appended after the
    // conversion to UTF-8, so a percent sign in them is never taken for a placeholder.
    return QStringLiteral("<control controlID=\"%1\" controlTypeID=\"Master\" masterID=\"%2\" x=\"%3\" y=\"10\" "
                          "w=\"100\" h=\"100\"><groupChildrenDescriptors>")
               .arg(QLatin1String(AID), AMasterID)
               .arg(AX)
               .toUtf8() +
           AOwnChildren + "</groupChildrenDescriptors></control>";
}

class MasterInstanceTest : public ::testing::Test
{
protected:
    // Runs before each test and leaves a project with one empty page. Masters are added next by
    // the test, and Open comes last because the worker reads the instances while it loads the
    // page.
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        // The option belongs to the application and not to the test, so its value is kept for
        // TearDown. With the question off, a test can edit a master that other pages use without
        // answering anything.
        FPrompt = GetAppOption()->IsPromptUpdateMaster;
        GetAppOption()->IsPromptUpdateMaster = false;
        NewProject();
    }
    void TearDown() override
    {
        CloseProject();
        GetAppOption()->IsPromptUpdateMaster = FPrompt;
    }
    void NewProject()
    {
        Doc = std::make_unique<TTestDocument>();
        Home = Doc->AddPage(Doc->MainModule(), QStringLiteral("Home"));
    }
    // The order matters: the host takes the worker with it, and the page being written back still
    // needs the project, so the document goes last. With nothing open the resets do nothing, so
    // TearDown can call this after any test.
    void CloseProject()
    {
        // The worker writes the page back while it goes.
        Host.reset();
        // The worker was created for the host and has gone with it, so the plain pointer would
        // otherwise dangle.
        Worker = nullptr;
        Doc.reset();
    }

    // A master in the project whose control holds the given children.
    TBrimMasterPage *AddMaster(int AWidth, int AHeight, const QByteArray &AChildren)
    {
        // Every master made here is named M; the tests tell masters apart by the ID the project
        // gives them.
        TBrimMasterPage *master = Doc->AddMaster(QStringLiteral("M"));
        // The children are filled in last, after width and height, so nothing in their XML is
        // replaced by a later argument.
        master->MasterDocument()->LoadFromXml(
            QStringLiteral("<control controlID=\"MC\" controlTypeID=\"Master\" x=\"0\" y=\"0\" w=\"%1\" h=\"%2\">"
                           "<groupChildrenDescriptors>%3</groupChildrenDescriptors></control>")
                .arg(AWidth)
                .arg(AHeight)
                .arg(QString::fromUtf8(AChildren)));
        return master;
    }
    // Writes the controls into Home and loads it in a new worker. The ASSERT at the end returns
    // from this helper alone, so after a failed load the test body still goes on. Masters must be
    // in the project by now, unless the test wants them missing.
    void Open(const QByteArray &AControls)
    {
        Home->PageDocument()->SetPageSize(QSize(1024, 768));
        FillControls(*Home, "<controls>" + AControls + "</controls>");
        Host = std::make_unique<TBrimPageRenderHost>(QSizeF(1200, 800));
        // No one deletes the worker by hand: its lifetime follows the host it is given. The page
        // size passed here matches the one set on the document above.
        Worker = new TBrimPageWorker(Host.get(), QSizeF(1200, 800), Params(MtDesktop, QSize(1024, 768)));
        ASSERT_TRUE(Worker->LoadPage(Home, false, false));
    }
    TBrimGroup *Root() { return Worker->RootGroup(); }
    // The search reaches into groups, so B is still found after it has moved from the page into an
    // instance.
    TBrimComponent *Com(const QString &AID) { return Root()->GetComByID(AID, true); }
    // Null both when no component has the ID and when it has another type, so one ASSERT_NE covers
    // both.
    TBrimMaster *Inst(const QString &AID) { return dynamic_cast<TBrimMaster *>(Com(AID)); }
    // Clears the old selection first and then adds in the order given, which lets a test select
    // the upper component before the lower one.
    void Select(const QStringList &AIDs)
    {
        Root()->SelNone(false);
        for (const QString &id : AIDs)
            Root()->AddComToSelItems(Com(id));
    }
    // Keeps the order of the list, so comparing the result checks the stacking order as well as
    // the members.
    static QStringList Ids(const QList<TBrimComponent *> &AList)
    {
        QStringList ids;
        for (TBrimComponent *c : AList)
            ids << c->ID();
        return ids;
    }
    int MasterCount() { return static_cast<int>(Doc->MasterModule()->ToArray().size()); }

    // Declared before Host, so even plain member destruction, which runs in reverse, would drop
    // the host while the project still exists.
    std::unique_ptr<TTestDocument> Doc;
    TBrimPage *Home = nullptr;
    std::unique_ptr<TBrimPageRenderHost> Host;
    TBrimPageWorker *Worker = nullptr;

private:
    // Value of the prompt option as SetUp found it.
    bool FPrompt = true;
};

// ---------------------------------------------------------------- making and dissolving

TEST_F(MasterInstanceTest, MakingAMasterAddsItWithAThumbnailToTheProject)
{
    Open(Box("A", 10, 20, 0) + Box("B", 100, 60, 1) + Box("C", 300, 300, 2));
    // B is picked before A on purpose: the instance must still hold them as A, B, in z-order and
    // not in order of selection.
    Select({"B", "A"});
    auto *instance = dynamic_cast<TBrimMaster *>(Worker->Master(true, QString()));
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(MasterCount(), 1);
    TBrimMasterPage *node = Doc->MasterModule()->ToArray().first();
    EXPECT_EQ(instance->GetMasterID(), node->ID());
    EXPECT_FALSE(node->Thumb().isNull());
    EXPECT_TRUE(node->IsModified());
    // The instance takes the place of A and B below C, which was not selected and keeps its
    // position on top.
    EXPECT_EQ(Ids(Root()->Items()), (QStringList{instance->ID(), "C"}));
    EXPECT_EQ(Ids(instance->Items()), (QStringList{"A", "B"}));
    // A covers (10, 20) to (50, 50) and B covers (100, 60) to (140, 90), so the instance spans
    // (10, 20) to (140, 90).
    EXPECT_EQ(instance->BoundsRect(), QRectF(QPointF(10, 20), QPointF(140, 90)));
    // Children are placed relative to the instance: B moves from (100, 60) to (100 - 10, 60 - 20)
    // = (90, 40) and so stays where it was on the page.
    EXPECT_EQ(Com("B")->Position(), QPointF(90, 40));
    EXPECT_EQ(Root()->SelItems(), QList<TBrimComponent *>{instance});

    // The master's document holds the instance as written, with its master ID.
    const pugi::xml_node control = node->MasterDocument()->MasterCtrlData();
    EXPECT_EQ(ReadAttrStr(control, "controlTypeID"), "Master");
    EXPECT_EQ(ReadAttrStr(control, "masterID"), node->ID());
    // Counts direct children alone, by walking sibling control nodes.
    int children = 0;
    for (pugi::xml_node c = control.child("groupChildrenDescriptors").child("control"); c; c = c.next_sibling("control"))
        ++children;
    EXPECT_EQ(children, 2);
    EXPECT_TRUE(Worker->CheckPageInvariants().isEmpty());
}

TEST_F(MasterInstanceTest, DissolvingKeepsTheMasterAndOneUndoBringsTheInstanceBack)
{
    Open(Box("A", 10, 20, 0) + Box("B", 100, 60, 1));
    Select({"A", "B"});
    TBrimGroup *made = Worker->Master(false, QString());
    ASSERT_NE(made, nullptr);
    // Both IDs are copied as strings because the instance leaves the page when it is dissolved,
    // and the pointer cannot be relied on after that.
    const QString instanceID = made->ID();
    const QString masterID = dynamic_cast<TBrimMaster *>(made)->GetMasterID();

    Root()->SelOneItem(made);
    QList<TBrimComponent *> result;
    Worker->UnMaster(true, true, &result);
    EXPECT_EQ(Ids(Root()->Items()), (QStringList{"A", "B"}));
    // Back in page coordinates: (90, 40) inside the instance plus its corner (10, 20) gives (100,
    // 60) again.
    EXPECT_EQ(Com("B")->Position(), QPointF(100, 60));
    EXPECT_EQ(Ids(Root()->SelItems()), (QStringList{"A", "B"}));
    EXPECT_EQ(result.size(), 2);
    EXPECT_EQ(MasterCount(), 1) << "the master stays in the project";

    ASSERT_TRUE(Worker->UndoManager()->CanUndo());
    // A single step has to restore the instance with its old ID, its children and its link to the
    // master. The link must find the master still in the project, or a second one would be counted
    // below.
    Worker->UndoManager()->Undo();
    TBrimMaster *back = Inst(instanceID);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetMasterID(), masterID);
    EXPECT_EQ(Ids(back->Items()), (QStringList{"A", "B"}));
    EXPECT_EQ(MasterCount(), 1) << "no second master for the same content";

    // Redo dissolves the instance again and must leave the master alone, just as the first run
    // did.
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Ids(Root()->Items()), (QStringList{"A", "B"}));
    EXPECT_EQ(MasterCount(), 1);
}

TEST_F(MasterInstanceTest, RedoOfMakingAMasterReusesIt)
{
    Open(Box("A", 10, 20, 0) + Box("B", 100, 60, 1));
    Select({"A", "B"});
    TBrimGroup *made = Worker->Master(true, QString());
    const QString instanceID = made->ID();
    const QString masterID = dynamic_cast<TBrimMaster *>(made)->GetMasterID();
    // Undo takes the instance off the page; the redo below must then come back with the same two
    // IDs instead of making a fresh master for the same content.
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Ids(Root()->Items()), (QStringList{"A", "B"}));
    Worker->UndoManager()->Redo();
    ASSERT_NE(Inst(instanceID), nullptr);
    EXPECT_EQ(Inst(instanceID)->GetMasterID(), masterID);
    EXPECT_EQ(MasterCount(), 1);
}

TEST_F(MasterInstanceTest, DissolvingSomethingElseChangesNothing)
{
    Open(Box("A", 10, 20, 0) + Box("B", 100, 60, 1));
    Select({"A", "B"});
    // An ordinary group has children like an instance but no master, which makes it the nearest
    // thing that UnMaster must refuse.
    TBrimGroup *group = Worker->Group(false, QString());
    Root()->SelOneItem(group);
    Worker->UnMaster(true, true, nullptr);
    EXPECT_EQ(Ids(Root()->Items()), (QStringList{group->ID()}));
    // Group was called with false and left no undo step, so this would be true only if the refused
    // UnMaster had recorded one.
    EXPECT_FALSE(Worker->UndoManager()->CanUndo());
}

// ---------------------------------------------------------------- reading instances

TEST_F(MasterInstanceTest, InstanceSizeIsCappedAt6000)
{
    struct Case
    {
        int Width;
        float Expected;
    };
    // The cases sit on both sides of the limit: 8000 is cut to 6000, 6000 itself passes, 5999 is
    // untouched, and 300 shows that small sizes are not raised.
    for (const Case &c : {Case{8000, 6000}, Case{6000, 6000}, Case{5999, 5999}, Case{300, 300}}) {
        // Each case gets its own project, so one master and one page are all that is loaded; the
        // first round replaces the project made by SetUp.
        CloseProject();
        NewProject();
        TBrimMasterPage *master = AddMaster(c.Width, 300, Box("K", 0, 0));
        Open(Instance("I", master->ID(), 10));
        ASSERT_NE(Inst("I"), nullptr);
        EXPECT_EQ(Inst("I")->Width(), c.Expected) << c.Width;
        EXPECT_EQ(Inst("I")->Height(), 300);
    }
}

TEST_F(MasterInstanceTest, InstancesShowTheMasterWithIDsOfTheirOwn)
{
    TBrimMasterPage *master = AddMaster(200, 100, Box("K", 5, 5, 0) + Box("L", 50, 5, 1));
    Open(Instance("I1", master->ID(), 10) + Instance("I2", master->ID(), 300));
    TBrimMaster *first = Inst("I1");
    TBrimMaster *second = Inst("I2");
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->Items().size(), 2);
    ASSERT_EQ(second->Items().size(), 2);
    EXPECT_EQ(first->MasterName(), "M");
    for (int i = 0; i < 2; ++i) {
        // Both instances come from the same two master controls, yet IDs must be unique on a page.
        // So the copies differ from each other and from the K stored in the master.
        EXPECT_NE(first->Items()[i]->ID(), second->Items()[i]->ID());
        EXPECT_NE(first->Items()[i]->ID(), QStringLiteral("K"));
    }
    EXPECT_EQ(first->Items()[1]->Position(), QPointF(50, 5));
    EXPECT_TRUE(Worker->CheckPageInvariants().isEmpty()) << Worker->CheckPageInvariants().join("; ").toStdString();
}

TEST_F(MasterInstanceTest, AMissingMasterIsRebuiltFromTheInstance)
{
    // No master has the ID GONE, so the child S1 written inside the instance is the only source
    // for its content.
    Open(Instance("I", QStringLiteral("GONE"), 10, Box("S1", 7, 8)));
    ASSERT_EQ(MasterCount(), 1);
    TBrimMasterPage *rebuilt = Doc->MasterModule()->ToArray().first();
    TBrimMaster *instance = Inst("I");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetMasterID(), rebuilt->ID());
    ASSERT_EQ(instance->Items().size(), 1);
    EXPECT_EQ(instance->Items().first()->Position(), QPointF(7, 8));
    const pugi::xml_node stored = rebuilt->MasterDocument()->MasterCtrlData();
    // The rebuilt master stores the child under its own ID S1, at the place the control had in the
    // instance.
    EXPECT_EQ(ReadAttrStr(stored.child("groupChildrenDescriptors").child("control"), "controlID"), "S1");
    // Written back with the new ID, as an attribute of the control.
    const QString xml = GetComXmlText(instance);
    EXPECT_TRUE(xml.contains(QStringLiteral("masterID=\"%1\"").arg(rebuilt->ID()))) << xml.toStdString();
    // The ID must not appear as a child element as well, or the two forms could disagree on
    // reading.
    EXPECT_FALSE(xml.contains(QStringLiteral("<masterID")));
}

TEST_F(MasterInstanceTest, TheRebuiltMasterIDIsSavedAndReadBackWithoutAnotherRebuild)
{
    Open(Instance("I", QStringLiteral("GONE"), 10, Box("S1", 7, 8)));
    ASSERT_EQ(MasterCount(), 1);
    const QString rebuiltID = Doc->MasterModule()->ToArray().first()->ID();
    // Saved into the page document as the worker writes pages.
    Worker->SavePageComsData(true);
    pugi::xml_node saved = Home->PageDocument()->ControlsData().first_child();
    ASSERT_TRUE(saved);
    EXPECT_EQ(ReadAttrStr(saved, "masterID"), rebuiltID);
    // Read back by a new worker: the same master, shown again.
    Host.reset();
    Worker = nullptr;
    Host = std::make_unique<TBrimPageRenderHost>(QSizeF(1200, 800));
    Worker = new TBrimPageWorker(Host.get(), QSizeF(1200, 800), Params(MtDesktop, QSize(1024, 768)));
    ASSERT_TRUE(Worker->LoadPage(Home, false, false));
    // Still one: a second rebuild during this load would make it two.
    EXPECT_EQ(MasterCount(), 1);
    TBrimMaster *instance = Inst("I");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetMasterID(), rebuiltID);
    ASSERT_EQ(instance->Items().size(), 1);
    EXPECT_EQ(instance->Items().first()->Position(), QPointF(7, 8));
}

TEST_F(MasterInstanceTest, AMasterHoldingItselfLoadsWithoutFollowingItself)
{
    // Directly, and through a second master.
    for (int viaOther = 0; viaOther < 2; ++viaOther) {
        CloseProject();
        NewProject();
        // Both masters are created empty first, because the XML of each needs the ID of one that
        // already exists.
        TBrimMasterPage *first = Doc->AddMaster(QStringLiteral("M1"));
        TBrimMasterPage *second = Doc->AddMaster(QStringLiteral("M2"));
        auto fill = [](TBrimMasterPage *AMaster, const QByteArray &AChildren) {
            AMaster->MasterDocument()->LoadFromXml(
                QStringLiteral("<control controlID=\"MC\" controlTypeID=\"Master\" x=\"0\" y=\"0\" w=\"300\" "
                               "h=\"200\"><groupChildrenDescriptors>%1</groupChildrenDescriptors></control>")
                    .arg(QString::fromUtf8(AChildren)));
        };
        // In the first round M1 holds an instance of M1 itself. In the second M1 holds M2, which
        // in turn holds M1, so the circle closes after two steps.
        const QString inner = viaOther ? second->ID() : first->ID();
        fill(first, Box("K", 0, 0, 0) + Instance("IN", inner, 50));
        fill(second, Box("K2", 0, 0, 0) + Instance("IN2", first->ID(), 60));
        Open(Instance("I", first->ID(), 10) + Instance("I2", second->ID(), 400));
        // The page loads; the instances show the masters' own components and
        // no instance inside another.
        for (const char *id : {"I", "I2"}) {
            TBrimMaster *outer = Inst(id);
            ASSERT_NE(outer, nullptr) << viaOther << id;
            // Each master has a box and a nested instance; the box alone is left. This holds for
            // M2 in the first round too, where it holds M1 without being part of the circle.
            ASSERT_EQ(outer->Items().size(), 1) << viaOther << id;
            EXPECT_EQ(dynamic_cast<TBrimMaster *>(outer->Items().first()), nullptr);
        }
        EXPECT_TRUE(Worker->CheckPageInvariants().isEmpty()) << Worker->CheckPageInvariants().join("; ").toStdString();
    }
}

TEST_F(MasterInstanceTest, NewEmptyInstanceIsReadOnlyAndAtLeast10By10)
{
    Open(QByteArray());
    // Created directly on the page, not from a selection, so there are no children to give it a
    // size or content.
    auto *instance = dynamic_cast<TBrimMaster *>(Root()->CreateNewCom("Master", QPointF(20, 20), false, QString()));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetMinSize(), QSizeF(10, 10));
    EXPECT_EQ(instance->EditMode(), emReadonly);
    EXPECT_TRUE(instance->SizeModes().IsEmpty());
    EXPECT_FALSE(instance->GetMasterID().isEmpty());
    // The edit is refused because of the read-only mode, and the root stays the active group.
    Worker->EditGroup(instance, true, nullptr);
    EXPECT_EQ(Worker->ActiveGroup(), Root());
}

// ---------------------------------------------------------------- editing an instance

TEST_F(MasterInstanceTest, EditingAMasterUsedElsewhereAsksFirst)
{
    QList<TBrimPage *> others;
    for (const char *title : {"P1", "P2", "P3", "P4"})
        others << Doc->AddPage(Doc->MainModule(), QLatin1String(title));
    TBrimMasterPage *master = AddMaster(200, 100, Box("K", 5, 5));
    // Home counts as a user of the master too, but the question must not name it, since it is the
    // page being edited.
    master->AddPageReference(Home->ID(), 1);
    for (TBrimPage *p : others)
        master->AddPageReference(p->ID(), 1);
    Open(Instance("I", master->ID(), 10));
    // SetUp switched the question off; it has to be on for the callback to be called at all.
    GetAppOption()->IsPromptUpdateMaster = true;

    QString asked;
    bool answer = false;
    bool tick = false;
    // Stands in for the dialog: it records the text, returns the answer, and clears AAskAgain when
    // the box is meant to be ticked.
    Worker->OnPromptUpdateMaster = [&](const QString &AText, bool &AAskAgain) {
        asked = AText;
        if (tick)
            AAskAgain = false;
        return answer;
    };
    Worker->EditGroup(Inst("I"), false, nullptr);
    EXPECT_EQ(Worker->ActiveGroup(), Root()) << "cancel refuses the edit";
    // Four other pages use the master, but the text names the first three, one to a line, and ends
    // with dots for the rest.
    const QString expected = MessageStrs[msgProjectUpdateMasterMessages] + "\r\n" +
                             others[0]->GetTreePath("/") + "\r\n" + others[1]->GetTreePath("/") + "\r\n" +
                             others[2]->GetTreePath("/") + "\r\n...";
    EXPECT_EQ(asked, expected);

    answer = true;
    tick = true;
    Worker->EditGroup(Inst("I"), false, nullptr);
    EXPECT_EQ(Worker->ActiveGroup(), static_cast<TBrimGroup *>(Inst("I")));
    EXPECT_FALSE(GetAppOption()->IsPromptUpdateMaster) << "the ticked box stops the question";
}

TEST_F(MasterInstanceTest, EndingTheEditWritesTheMasterBackAndReloadsThePage)
{
    TBrimPage *other = Doc->AddPage(Doc->MainModule(), QStringLiteral("P1"));
    TBrimMasterPage *master = AddMaster(200, 100, Box("K", 0, 0, 0) + Box("L", 50, 0, 1));
    master->AddPageReference(Home->ID(), 1);
    master->AddPageReference(other->ID(), 1);
    // Adding pages and references may already have marked these as modified. Both flags are
    // cleared so that the checks at the end can be due to the edit alone.
    other->SetIsModified(false);
    master->SetIsModified(false);
    Open(Instance("I", master->ID(), 10));
    Worker->EditGroup(Inst("I"), false, nullptr);
    ASSERT_EQ(Worker->ActiveGroup(), static_cast<TBrimGroup *>(Inst("I")));
    // Index 1 is L, the upper of the two by z-order; it starts at y 0 and ends at y 30.
    TBrimComponent *moved = Inst("I")->Items()[1];
    moved->SetPosition(moved->Position() + QPointF(0, 30));
    // Ending the edit is what carries the move into the master. It also builds the page anew, so
    // pointers taken before this call, such as moved, are not used again and the instance is
    // looked up by ID.
    Worker->EndEditGroup(Inst("I"), false, nullptr);

    const pugi::xml_node control = master->MasterDocument()->MasterCtrlData();
    // The children are written in z-order, so the second control is the moved L.
    const pugi::xml_node second = control.child("groupChildrenDescriptors").child("control").next_sibling("control");
    EXPECT_EQ(ReadAttrInt(second, "y"), 30);
    EXPECT_TRUE(master->IsModified());
    EXPECT_TRUE(other->IsModified()) << "pages using the master change with it";
    EXPECT_FALSE(master->Thumb().isNull());
    // The page was built again and the instance is selected.
    ASSERT_NE(Inst("I"), nullptr);
    EXPECT_EQ(Root()->SelItems(), QList<TBrimComponent *>{Inst("I")});
    ASSERT_EQ(Inst("I")->Items().size(), 2);
    EXPECT_EQ(Inst("I")->Items()[1]->Y(), 30);
}

} // namespace
