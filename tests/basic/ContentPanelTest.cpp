// Containers that show one item at a time: selecting an item, the switch
// commands built for the preview, removing items, the content panel's
// included pages, its XML, and adding and removing items with undo on a real
// page worker.
#include "BasicComsFixture.h"
#include "editor/PageWorkerFixture.h"
#include "pages/PagesFixture.h"

#include "components/basic/UBrimContentPanel.h"
#include "editor/UUndo.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"

#include <QTest>
#include "vx/VxWait.h"

using namespace basicfixture;

namespace {

// A page worker stand-in that counts the page being marked modified.
class TCountingWorker : public groupfakes::TGroupWorker
{
public:
    // A running total that is not reset between steps, so a test compares it with the number of
    // changes made so far.
    int Modified = 0;
    void MarkCurrentPageChanged() override { ++Modified; }
};

// A layer that is not the page editor (a quick-render layer): a switch there
// always builds its commands.
class TPlainLayer : public IPageWorkerLayer
{
public:
    comfakes::TFakeEditor Editor;
    IWorkerEditor *GetWorkerEditor() override { return &Editor; }
    TBrimPlatform GetPageDocumentPlatform() override { return MtDesktop; }
    // The layer reports no preview, so switch commands built on it come from the kind of layer and
    // not from the preview state.
    bool GetIsPreview() override { return false; }
    float GetScaleValue() override { return 1; }
    bool GetIsLandscape() override { return false; }
};

// Builds a panel "CP" of 300 by 300 whose items are scroll areas named after their index, I0, I1
// and so on, each with its view port. Tests rely on these IDs to find an item again after the
// order has changed. AExtra is inserted as it stands, so it must be well-formed XML.
QString PanelXml(int AItems, int ASelected, const QString &AExtra = QString())
{
    QString items;
    // One argument fills every %1 in the text: for i = 2 the item is I2, its view port V2 and its
    // zOrder 2.
    for (int i = 0; i < AItems; ++i)
        items += QStringLiteral("<control controlID=\"I%1\" controlTypeID=\"ScrollArea\" x=\"0\" y=\"0\" w=\"300\" "
                                "h=\"300\" zOrder=\"%1\"><groupChildrenDescriptors><control controlID=\"V%1\" "
                                "controlTypeID=\"ScrollViewPort\" x=\"0\" y=\"0\" w=\"300\" h=\"300\" "
                                "zOrder=\"0\"><alias>viewPort</alias></control></groupChildrenDescriptors></control>")
                     .arg(i);
    // The index is filled in first. The call with two strings then replaces %2 and %3 in one pass,
    // so a percent sign inside AExtra is not taken for a place to fill.
    return QStringLiteral("<control controlID=\"CP\" controlTypeID=\"ContentPanel\" x=\"20\" y=\"20\" w=\"300\" "
                          "h=\"300\" zOrder=\"0\"><selectedIndex>%1</selectedIndex>%2"
                          "<groupChildrenDescriptors>%3</groupChildrenDescriptors></control>")
        .arg(ASelected)
        .arg(AExtra, items);
}

// Gives the order of the items, which is separate from the drawing order in Controls().
QStringList ItemIDs(TBrimGroup *AGroup)
{
    QStringList ids;
    for (TBrimComponent *c : AGroup->Items())
        ids << c->ID();
    return ids;
}

class ContentPanelTest : public BasicComsTest
{
protected:
    TCountingWorker Counting;

    void SetUp() override
    {
        // The base SetUp is not called; this builds the root again with the counting worker in
        // place of the usual one. Whatever a test needs from the base version has to be repeated
        // here.
        Root.reset(TBrimRootGroup::CreateRoot(nullptr, &Counting));
        Root->SetSize(1000, 800);
        Scene.setSceneRect(0, 0, 1000, 800);
        Scene.addItem(Root.get());
        Counting.Root = Root.get();
        QDir().mkpath(GetTempDir());
    }
    TBrimContentPanel *LoadPanel(int AItems, int ASelected, const QString &AExtra = QString())
    {
        const QList<TBrimComponent *> made = Load(PanelXml(AItems, ASelected, AExtra));
        // Null stands for nothing loaded as well as for another type loaded, so each test checks
        // the result before using it.
        return made.isEmpty() ? nullptr : dynamic_cast<TBrimContentPanel *>(made.first());
    }
    // The command on a target under the switch event of the main entry.
    static TInteractiveCommand *SwitchCmd(TBrimComponent *APanel, const QString &ATargetID)
    {
        TInteractiveEntry *entry = APanel->EntryList()->Items.First();
        // Null means that no command was built for this item, which some tests expect. Only the
        // first command of the target is looked at, so extra commands would go unnoticed here.
        TInteractiveTarget *target = entry->FindTarget(StackSwitchEventType, ATargetID);
        return target ? target->CommandItems.First() : nullptr;
    }
    static int TargetCount(TBrimComponent *APanel)
    {
        TInteractiveEntry *entry = APanel->EntryList()->Items.First();
        TInteractiveEvent *event = entry->Data.GetEvent(StackSwitchEventType);
        // A missing event and an event without targets both count as 0. Only the first behaviour
        // is counted.
        return event ? event->BehaviourItems.First()->TargetItems.Count() : 0;
    }
};

// ---------------------------------------------------------------- new panels and selection

TEST_F(ContentPanelTest, ANewPanelStartsWithOneReadOnlyLayer)
{
    // The panel is made by type name and not from XML, so the layer found in it was added by the
    // panel itself.
    auto *panel = dynamic_cast<TBrimContentPanel *>(Root->CreateNewCom("ContentPanel", QPointF(10, 10), false, ""));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->Items().size(), 1);
    auto *item = dynamic_cast<TBrimScrollArea *>(panel->Items().first());
    ASSERT_NE(item, nullptr);
    // The word comes from the interface texts, so the check holds in any language they are loaded
    // in.
    EXPECT_EQ(item->Alias(), MessageStrs[msgLayer] + " 1");
    EXPECT_EQ(panel->GetSelectedIndex(), 0);
    EXPECT_EQ(panel->SelectedItem(), item);
    // The layer is a fixed part of the panel: it can't be moved or edited on its own, and it fills
    // the panel from its top left corner.
    EXPECT_FALSE(item->CanMove());
    EXPECT_FALSE(item->CanEdited());
    EXPECT_EQ(item->EditMode(), emReadonly);
    EXPECT_EQ(item->BoundsRect(), QRectF(0, 0, 300, 300));
    // The panel's link names an included page, not a page to open.
    EXPECT_EQ(panel->LinkList()->Items.First()->LinkType, ltIncludePage);
    EXPECT_GT(PixelsDrawnBy(panel), 0);
}

TEST_F(ContentPanelTest, SelectingAnItemInTheEditor)
{
    TBrimContentPanel *panel = LoadPanel(3, 0);
    ASSERT_NE(panel, nullptr);
    QList<QPair<int, int>> changes;
    // Records each notification with the old and new index, so both the number of calls and the
    // order of the arguments can be checked.
    panel->OnSelectedIndexChange = [&](int AOld, int ANew) { changes.append({AOld, ANew}); };
    const QStringList order = ItemIDs(panel);

    // Modified and Changes are running totals, and each case starts from the selection the one
    // before it left. The three calls that change nothing leave both at 0; selecting 2 brings them
    // to 1, and selecting 1 brings them to 2. Inserting a case in between shifts the numbers after
    // it.
    struct Case
    {
        int Set;
        int Selected;
        int Modified;
        int Changes;
    } cases[] = {
        {0, 0, 0, 0},  // the current index: nothing to tell
        {3, 0, 0, 0},  // beyond the items
        {-1, 0, 0, 0}, // before them
        {2, 2, 1, 1},
        {1, 1, 2, 2},
    };
    for (const Case &c : cases) {
        panel->SetSelectedIndex(c.Set);
        EXPECT_EQ(panel->GetSelectedIndex(), c.Selected) << c.Set;
        EXPECT_EQ(panel->SelectedItem(), panel->Items().at(c.Selected)) << c.Set;
        EXPECT_EQ(Counting.Modified, c.Modified) << c.Set;
        EXPECT_EQ(changes.size(), c.Changes) << c.Set;
    }
    EXPECT_EQ(changes.last(), qMakePair(2, 1));
    // The selected item is drawn on top, but the items keep their order.
    EXPECT_EQ(ItemIDs(panel), order);
    // The last entry of Controls() is drawn last and so lies on top. Raising the selected item
    // changes this list and must leave Items() alone, because the selected index refers to
    // Items().
    EXPECT_EQ(panel->Controls().back(), panel->Items().at(1));
    // The editor never builds switch commands.
    EXPECT_EQ(TargetCount(panel), 0);
}

TEST_F(ContentPanelTest, AStoredIndexBeyondTheItemsSelectsTheFirst)
{
    TBrimContentPanel *panel = LoadPanel(2, 7);
    ASSERT_NE(panel, nullptr);
    // A stored 7 with two items falls back to the first, not to the last or to none. This differs
    // from SetSelectedIndex, which ignores an index out of range and keeps the current one.
    EXPECT_EQ(panel->GetSelectedIndex(), 0);
    EXPECT_EQ(panel->SelectedItem(), panel->Items().first());
}

// ---------------------------------------------------------------- switch commands

struct TSwitchCase
{
    const char *Name;
    TStackPanelAniType Ani;
    // Indexes before and after the switch. Whether To is larger or smaller than From decides the
    // side the items move to.
    int From;
    int To;
    // new item: command, FromX, ToX (Move) or visibility value
    const char *NewCmd;
    // Read only when NewCmd is "Move"; the visibility cases leave it at 0.
    float NewFromX;
    // old item: command ("" none), ToX
    const char *OldCmd;
    // Read only when OldCmd is "Move".
    float OldToX;
    int Interpolation;
};

class SwitchCommands : public ContentPanelTest, public ::testing::WithParamInterface<TSwitchCase>
{
};

TEST_P(SwitchCommands, BuildsTheCommandsOfTheAnimationType)
{
    const TSwitchCase &c = GetParam();
    // Declared before the root, so it outlives the root that was created with its address.
    TPlainLayer layer;
    std::unique_ptr<TBrimRootGroup> root(TBrimRootGroup::CreateRoot(nullptr, &layer));
    QList<TBrimComponent *> made;
    root->CreateComItemsByXMLStr("<controls>" + PanelXml(3, c.From) + "</controls>", &made, QPointF(),
                                 TCreateComFromXMLZOrderMode::zmForceEqual, false);
    auto *panel = dynamic_cast<TBrimContentPanel *>(made.first());
    ASSERT_NE(panel, nullptr);
    // The type and duration have to be set before the index, because SetSelectedIndex builds the
    // commands with the values it finds at that moment.
    panel->SetAniType(c.Ani);
    panel->SetAniDuration(350);
    panel->SetSelectedIndex(c.To);

    // Switching does not reorder the items, so From and To still name the same ones afterwards.
    const QString newID = panel->Items().at(c.To)->ID();
    const QString oldID = panel->Items().at(c.From)->ID();
    TInteractiveCommand *cmd = SwitchCmd(panel, newID);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->CmdName, QString::fromLatin1(c.NewCmd));
    EXPECT_TRUE(cmd->IsChecked);
    EXPECT_EQ(cmd->GetValue("AniInterpolation").toInt(), c.Interpolation);
    // A forward push brings the new item from 300, the panel's width, to 0; a backward push starts
    // it at -300. The position checked at the end of this branch is 300 for both directions, so
    // the direction can be read from FromX but not from where the item is parked.
    if (cmd->CmdName == "Move") {
        EXPECT_EQ(cmd->GetValue("MoveMode").toInt(), mmMoveTo);
        // The move starts from the stored FromX and not from where the item happens to be, so the
        // parked position doesn't affect the path.
        EXPECT_FALSE(cmd->GetValue("ValueFromCurrent").toBool());
        EXPECT_FLOAT_EQ(cmd->GetValue("FromX").toFloat(), c.NewFromX);
        EXPECT_FLOAT_EQ(cmd->GetValue("ToX").toFloat(), 0);
        EXPECT_EQ(cmd->GetValue("AniDuration").toInt(), 350);
        // Parked beyond the right edge before it moves in.
        EXPECT_FLOAT_EQ(panel->Items().at(c.To)->X(), 300);
    } else {
        // The visibility command reads its target state from "Value".
        EXPECT_EQ(cmd->GetValue("Value").toInt(), vbShow);
        // The state is stored under "Value"; a parameter named after the command itself must not
        // appear beside it.
        EXPECT_EQ(cmd->Params.Find(QStringLiteral("Change Visibility")), nullptr);
    }
    TInteractiveCommand *old = SwitchCmd(panel, oldID);
    // A slide covers the old item without moving it, so the new item must be the single target.
    if (QString::fromLatin1(c.OldCmd).isEmpty()) {
        EXPECT_EQ(old, nullptr);
        EXPECT_EQ(TargetCount(panel), 1);
    } else {
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(old->CmdName, QString::fromLatin1(c.OldCmd));
        if (old->CmdName == "Move") {
            // The old item leaves from its place at 0 to the side opposite the one the new item
            // came from: -300 when going forward, 300 when going back.
            EXPECT_FLOAT_EQ(old->GetValue("FromX").toFloat(), 0);
            EXPECT_FLOAT_EQ(old->GetValue("ToX").toFloat(), c.OldToX);
        } else {
            EXPECT_EQ(old->GetValue("Value").toInt(), vbHide);
        }
    }
    // The runtime starts these commands through the switch event.
    TInteractiveEvent *event = panel->EntryList()->Items.First()->Data.GetEvent(StackSwitchEventType);
    // Checked before the dereference below: commands under an unchecked or missing event would
    // exist without being run.
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(event->IsChecked);
}

// The far push from 0 to 2 still moves by 300, one panel width, and not by 600. The names given
// here become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    ContentPanel, SwitchCommands,
    ::testing::Values(TSwitchCase{"PushForward", spaPush, 0, 1, "Move", 300, "Move", -300, aiLinear},
                      TSwitchCase{"PushBackward", spaPush, 2, 0, "Move", -300, "Move", 300, aiLinear},
                      // the direction follows the order, not the distance
                      TSwitchCase{"PushFarForward", spaPush, 0, 2, "Move", 300, "Move", -300, aiLinear},
                      TSwitchCase{"SlideMovesOnlyTheNewItem", spaSlide, 0, 1, "Move", 300, "", 0, aiLinear},
                      TSwitchCase{"Fade", spaFade, 1, 2, "Change Visibility", 0, "Change Visibility", 0, aiLinear},
                      TSwitchCase{"NoneStillSwitchesVisibility", spaNone, 1, 0, "Change Visibility", 0,
                                  "Change Visibility", 0, aiNone}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(ContentPanelTest, SwitchingToTheShownItemNeverHidesIt)
{
    TPlainLayer layer;
    std::unique_ptr<TBrimRootGroup> root(TBrimRootGroup::CreateRoot(nullptr, &layer));
    QList<TBrimComponent *> made;
    root->CreateComItemsByXMLStr("<controls>" + PanelXml(2, 1) + "</controls>", &made, QPointF(),
                                 TCreateComFromXMLZOrderMode::zmForceEqual, false);
    auto *panel = dynamic_cast<TBrimContentPanel *>(made.first());
    ASSERT_NE(panel, nullptr);
    // The old and the new item are the same here. Hiding the old one would hide the item being
    // shown, so a single target with a show command must result.
    panel->BuildSwitchAnimation(1, 1);
    EXPECT_EQ(TargetCount(panel), 1);
    EXPECT_EQ(SwitchCmd(panel, "I1")->GetValue("Value").toInt(), vbShow);
    // An index beyond the items raises an error when commands are built directly, whereas
    // SetSelectedIndex ignores it.
    EXPECT_THROW(panel->BuildSwitchAnimation(0, 5), EListError);
}

// ---------------------------------------------------------------- removing items

TEST_F(ContentPanelTest, RemovingItemsKeepsTheSelectionOnItsItem)
{
    TBrimContentPanel *panel = LoadPanel(3, 1);
    ASSERT_NE(panel, nullptr);
    // Kept as a pointer, because the index of this item changes when one before it is removed.
    TBrimComponent *selected = panel->SelectedItem();
    ASSERT_EQ(selected->ID(), "I1");
    // Removing I0 moves I1 from index 1 to 0. The selection must follow the item, so the index
    // drops while the selected item stays.
    panel->RemoveItem(panel->Items().first(), false);
    EXPECT_EQ(panel->SelectedItem(), selected);
    EXPECT_EQ(panel->GetSelectedIndex(), 0);

    panel->RemoveItem(nullptr, false); // the selected one
    ASSERT_EQ(panel->Items().size(), 1);
    EXPECT_EQ(panel->SelectedItem(), panel->Items().first());
    // Removing the last item this way leaves an empty panel with index -1 and no selected item.
    // RemoveSelectedItem on a page worker behaves differently and deletes the panel.
    panel->RemoveItem(nullptr, false);
    EXPECT_TRUE(panel->Items().isEmpty());
    EXPECT_EQ(panel->GetSelectedIndex(), -1);
    EXPECT_EQ(panel->SelectedItem(), nullptr);
}

TEST_F(ContentPanelTest, AssistToolbarMovesAndColoursTheSelectedItem)
{
    TBrimContentPanel *panel = LoadPanel(3, 0);
    ASSERT_NE(panel, nullptr);
    // Up moves the selected item one place towards the end of the list and the selection goes with
    // it: I0 passes I1 and the index becomes 1. Down reverses this.
    panel->AssistToolbar_SetValue(asUp, QVariant());
    EXPECT_EQ(ItemIDs(panel), QStringList({"I1", "I0", "I2"}));
    EXPECT_EQ(panel->GetSelectedIndex(), 1);
    // The list entry of the toolbar reads and writes the selected index; it is used below to
    // select item 2.
    EXPECT_EQ(panel->AssistToolbar_GetValue(asList).toInt(), 1);
    panel->AssistToolbar_SetValue(asDown, QVariant());
    EXPECT_EQ(ItemIDs(panel), QStringList({"I0", "I1", "I2"}));
    EXPECT_EQ(panel->GetSelectedIndex(), 0);

    // The colour is set on the selected item, and the panel reports the same one.
    panel->AssistToolbar_SetValue(asColor, static_cast<quint32>(0xFF336699));
    EXPECT_EQ(panel->Items().first()->GetColor(), 0xFF336699u);
    EXPECT_EQ(panel->GetColor(), 0xFF336699u);
    panel->AssistToolbar_SetValue(asList, 2);
    // The panel's colour follows the item shown.
    EXPECT_EQ(panel->GetColor(), panel->Items().at(2)->GetColor());
}

// ---------------------------------------------------------------- included pages

TEST_F(ContentPanelTest, LinkingThePanelToItsOwnPageChangesNothing)
{
    // Stands in for the lookup of pages by ID: it knows two pages and says that HOME is the one
    // the panel is on. Any other ID is answered as not found.
    RegisterIncludedPageFinder([](IPageWorkerLayer *, const QString &AID) {
        TIncludedPageInfo info;
        info.Found = AID == "HOME" || AID == "SECOND";
        info.IsCurrentPage = AID == "HOME";
        info.Title = AID == "SECOND" ? QStringLiteral("Second page") : QStringLiteral("Home");
        return info;
    });
    TBrimContentPanel *panel = LoadPanel(2, 0);
    ASSERT_NE(panel, nullptr);
    // The link is not kept on the scroll area itself but on its view port, so the area is needed
    // to reach it.
    auto *area = dynamic_cast<TBrimScrollArea *>(panel->SelectedItem());
    ASSERT_NE(area, nullptr);
    TBrimLink link;

    link.SetTargetPageID("SECOND");
    // Linking sets the page ID on the item's view port, marks the link as an applied include, and
    // names the item after the page's title.
    panel->SetLinktoChildren(&link);
    TBrimLink *included = area->ViewPort()->LinkList()->Items.First();
    EXPECT_EQ(included->TargetPageID(), "SECOND");
    EXPECT_EQ(included->LinkType, ltIncludePage);
    EXPECT_TRUE(included->IsApplyIncludePage);
    EXPECT_EQ(area->Alias(), "Second page");

    link.SetTargetPageID("HOME");
    // A page can't include itself. The item keeps its earlier page, and the link passed in is
    // changed back to "SECOND", so the caller's object ends up matching what is really in use.
    panel->SetLinktoChildren(&link);
    EXPECT_EQ(included->TargetPageID(), "SECOND");
    EXPECT_EQ(link.TargetPageID(), "SECOND");
    // The finder is registered for the whole program, so it is taken out again before other tests
    // run.
    RegisterIncludedPageFinder(nullptr);
}

// ---------------------------------------------------------------- XML

TEST_F(ContentPanelTest, PropertiesRoundTripThroughXml)
{
    TBrimContentPanel *panel = LoadPanel(
        3, 2,
        "<aniType>spaPush</aniType><contentLayout>clRelatively</contentLayout><canVertScroll>False</canVertScroll>"
        "<showScrollBars>False</showScrollBars><playInterval>2500</playInterval>");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetSelectedIndex(), 2);
    EXPECT_EQ(panel->AniType(), spaPush);
    EXPECT_EQ(panel->ContentLayout(), clRelatively);
    EXPECT_FALSE(panel->CanVertScroll());
    EXPECT_FALSE(panel->CanHoriScroll()); // absent: the stored default
    EXPECT_FALSE(panel->ShowScrollBars());
    EXPECT_FLOAT_EQ(panel->PlayInterval()->Value(), 2500);
    // Every item took the panel's settings.
    for (TBrimComponent *c : panel->Items()) {
        auto *area = dynamic_cast<TBrimScrollArea *>(c);
        ASSERT_NE(area, nullptr);
        EXPECT_FALSE(area->CanVertScroll());
        EXPECT_FALSE(area->ShowScrollBars());
        EXPECT_EQ(area->ContentLayout(), clRelatively);
    }

    // The text is taken from the loaded panel and not from the input XML, so the comparison is
    // between two written forms.
    const std::string first = ControlXml(panel);
    // A second worker and root take the copy, so its IDs can't clash with those of the original
    // and the two texts can be compared whole, IDs included.
    groupfakes::TGroupWorker otherWorker;
    std::unique_ptr<TBrimRootGroup> otherRoot(TBrimRootGroup::CreateRoot(nullptr, &otherWorker));
    otherWorker.Root = otherRoot.get();
    QList<TBrimComponent *> again;
    otherRoot->CreateComItemsByXMLStr(QStringLiteral("<controls>") + QString::fromStdString(first) + "</controls>",
                                       &again, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, false);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(ControlXml(again.first()), first);
}

TEST_F(ContentPanelTest, AnUnknownAnimationNameReadsAsNone)
{
    TBrimContentPanel *panel = LoadPanel(1, 0, "<aniType>spaSpin</aniType>");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->AniType(), spaNone);
    // An animation type of none is not written, so the unknown name is gone after the next save.
    EXPECT_EQ(ControlXml(panel).find("aniType"), std::string::npos);
}

// ---------------------------------------------------------------- preview

TEST_F(ContentPanelTest, PreviewSwitchesOnceAndClearsItsCommandsWhenLeft)
{
    TBrimContentPanel *panel = LoadPanel(3, 0, "<aniType>spaSlide</aniType>");
    ASSERT_NE(panel, nullptr);
    // The worker's flag is set before the components are told, so that a component asking its
    // worker during the change gets the new state.
    Counting.Preview = true;
    SetPreviewDeep(Root.get(), true);
    panel->SetSelectedIndex(1);
    // Once a switch has started, another is refused until the interaction has finished, so a
    // second one can't disturb items that are still moving.
    EXPECT_FALSE(panel->CanSwitch());
    EXPECT_NE(SwitchCmd(panel, "I1"), nullptr);
    // The interaction ran: only the selected item stays visible.
    panel->doAfterInteractionFinish(false);
    EXPECT_TRUE(panel->CanSwitch());
    EXPECT_TRUE(panel->Items().at(1)->Visible());
    EXPECT_FALSE(panel->Items().at(0)->Visible());
    // The slide had parked this item beside the panel; finishing must put it back at 0, 0 in its
    // full size.
    EXPECT_EQ(panel->Items().at(1)->BoundsRect(), QRectF(0, 0, 300, 300));

    Counting.Preview = false;
    SetPreviewDeep(Root.get(), false);
    // Leaving the preview removes the commands but keeps the main entry. The items hidden by the
    // switch become visible again, so the preview leaves nothing behind on the page.
    EXPECT_EQ(TargetCount(panel), 0);
    EXPECT_EQ(panel->EntryList()->Count(), 1);
    for (TBrimComponent *c : panel->Items()) {
        EXPECT_TRUE(c->Visible());
    }
}

// ---------------------------------------------------------------- with a page worker and undo

class ContentPanelWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // New layers are named from the interface texts, so these must be loaded before a test
        // compares such a name.
        brim::test::EnsureInterfaceTexts();
        Doc = std::make_unique<TTestDocument>();
        Home = Doc->AddPage(Doc->MainModule(), QStringLiteral("Home"));
        Home->PageDocument()->SetPageSize(QSize(1024, 768));
        // The controls are written into the page before the worker loads it, so the panel is
        // created by loading and not by an edit.
        workerfixture::FillControls(*Home, "<controls>" + PanelXml(2, 0).toUtf8() + "</controls>");
        Host = std::make_unique<TBrimPageRenderHost>(QSizeF(1200, 800));
        Worker = new TBrimPageWorker(Host.get(), QSizeF(1200, 800),
                                     workerfixture::Params(MtDesktop, QSize(1024, 768)));
        ASSERT_TRUE(Worker->LoadPage(Home, false, false));
    }
    void TearDown() override
    {
        // The worker was created with the host as its parent and goes with it, so its pointer is
        // cleared and not deleted. The document is freed last because the worker has one of its
        // pages loaded.
        Host.reset();
        Worker = nullptr;
        Doc.reset();
    }
    TBrimContentPanel *Panel()
    {
        // Looks the panel up in the loaded page by its ID; null means that it is not there at
        // present.
        return dynamic_cast<TBrimContentPanel *>(Worker->RootGroup()->GetComByID("CP", true));
    }

    std::unique_ptr<TTestDocument> Doc;
    TBrimPage *Home = nullptr;
    std::unique_ptr<TBrimPageRenderHost> Host;
    TBrimPageWorker *Worker = nullptr;
};

TEST_F(ContentPanelWorkerTest, AddingAndRemovingItemsAreOneUndoStepEach)
{
    TBrimContentPanel *panel = Panel();
    ASSERT_NE(panel, nullptr);
    panel->AssistToolbar_SetValue(asAdd, QVariant());
    ASSERT_EQ(panel->Items().size(), 3);
    // The ID is kept so that the item can be recognised after undo and redo, when a pointer to it
    // could no longer be relied on.
    const QString added = panel->Items().last()->ID();
    EXPECT_EQ(panel->SelectedItem()->ID(), added);
    EXPECT_EQ(panel->SelectedItem()->Alias(), MessageStrs[msgLayer] + " 3");

    Worker->UndoManager()->Undo();
    ASSERT_EQ(panel->Items().size(), 2);
    // The added item was the selected one. Undo removes it, so the selection has to move to an
    // item that is still in the panel.
    EXPECT_TRUE(panel->Items().contains(panel->SelectedItem()));
    Worker->UndoManager()->Redo();
    ASSERT_EQ(panel->Items().size(), 3);
    EXPECT_EQ(panel->Items().last()->ID(), added);
    // The item brought back by redo must be locked like a newly added one.
    EXPECT_FALSE(panel->Items().last()->CanMove());

    // Selects I0, so that the removal takes an item from the front and the added one is left in
    // place.
    panel->SetSelectedIndex(0);
    panel->AssistToolbar_SetValue(asDelete, QVariant());
    EXPECT_EQ(ItemIDs(panel), QStringList({"I1", added}));
    Worker->UndoManager()->Undo();
    EXPECT_EQ(panel->Items().size(), 3);
    EXPECT_NE(panel->GetComByID("I0", false), nullptr);
}

TEST_F(ContentPanelWorkerTest, UndoingACarouselItemRemovalBringsItBackWithTheCarouselsSettings)
{
    QList<TBrimComponent *> made;
    Worker->RootGroup()->CreateComItemsByXMLStr(
        "<controls><control controlID=\"IC\" controlTypeID=\"ImageCarousel\" x=\"400\" y=\"20\" w=\"400\" "
        "h=\"100\" zOrder=\"1\"><fitMode>fmStretchFit</fitMode><groupChildrenDescriptors>"
        "<control controlID=\"B0\" controlTypeID=\"ImageBackground\" x=\"0\" y=\"0\" w=\"400\" h=\"100\" "
        "zOrder=\"0\"/><control controlID=\"B1\" controlTypeID=\"ImageBackground\" x=\"0\" y=\"0\" "
        "w=\"400\" h=\"100\" zOrder=\"1\"/></groupChildrenDescriptors></control></controls>",
        &made, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, false);
    // The fit mode is given on the carousel and not on its images, which lets the test tell
    // whether a restored image received it from the carousel.
    auto *carousel = dynamic_cast<TBrimImageCarousel *>(Worker->RootGroup()->GetComByID("IC", true));
    ASSERT_NE(carousel, nullptr);
    carousel->SetSelectedIndex(1);
    carousel->AssistToolbar_SetValue(asDelete, QVariant());
    ASSERT_EQ(carousel->Items().size(), 1);
    Worker->UndoManager()->Undo();
    ASSERT_EQ(carousel->Items().size(), 2);
    // The removed image must return to its old place at index 1, not merely to the carousel.
    auto *back = dynamic_cast<TBrimImageBackground *>(carousel->Items().at(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ID(), "B1");
    EXPECT_EQ(back->FitMode(), fmStretchFit);
    // The restored image is selected again and is the one shown, so the image that took its place
    // during the removal is hidden.
    EXPECT_EQ(carousel->SelectedItem(), back);
    EXPECT_TRUE(back->Visible());
    EXPECT_FALSE(carousel->Items().at(0)->Visible());
}

TEST_F(ContentPanelWorkerTest, RemovingTheLastItemDeletesThePanelShortlyAfter)
{
    TBrimContentPanel *panel = Panel();
    ASSERT_NE(panel, nullptr);
    // One of the two items goes in the ordinary way; the special case starts with the next call,
    // when a single item is left.
    panel->RemoveSelectedItem();
    ASSERT_EQ(panel->Items().size(), 1);
    // Turns null when the panel is destroyed, which lets the test see the later deletion without
    // touching a freed object.
    QPointer<TBrimContentPanel> alive(panel);
    panel->RemoveSelectedItem();
    // The panel stays for the rest of this call: the button that asked is its own.
    ASSERT_TRUE(alive);
    EXPECT_EQ(panel->Items().size(), 1);
    // The deletion happens after the call has returned, so the test waits for it, for up to 10000
    // milliseconds, before looking the panel up.
    BRIM_WAIT_TRUE(alive.isNull(), 10000);
    EXPECT_EQ(Worker->RootGroup()->GetComByID("CP", true), nullptr);
    // The deletion is undone as one step.
    Worker->UndoManager()->Undo();
    EXPECT_NE(Worker->RootGroup()->GetComByID("CP", true), nullptr);
}

// A dragged link point lists the panel's items by their names, in item order,
// and the list follows removals.
TEST_F(ContentPanelTest, ALinkDragListsTheItemsByName)
{
    TBrimContentPanel *panel = LoadPanel(3, 1);
    ASSERT_NE(panel, nullptr);
    panel->Items().at(0)->SetAlias(QStringLiteral("Home"));
    panel->Items().at(2)->SetAlias(QStringLiteral("Détails"));
    // The cast starts from the component base type, the way code that knows no more than a
    // TBrimComponent would ask for this interface.
    auto *rows = dynamic_cast<ILinkDragContentPanel *>(static_cast<TBrimComponent *>(panel));
    ASSERT_NE(rows, nullptr);
    // The middle item keeps the name it already has, which is read here and not assumed.
    const QString middle = panel->Items().at(1)->Alias();
    EXPECT_EQ(rows->LinkDragItemAliases(), QStringList({"Home", middle, QStringLiteral("Détails")}));
    panel->RemoveItem(panel->Items().first(), false);
    // The names are asked for again through the same interface pointer and must match the items
    // left, in their order.
    EXPECT_EQ(rows->LinkDragItemAliases(), QStringList({middle, QStringLiteral("Détails")}));
}

} // namespace
