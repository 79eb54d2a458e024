// The stack panel: which item shows, the switch commands it files for the
// runtime, reordering and removing items, link-drag buttons, the assist
// toolbar, leaving the preview and its page XML.
#include "BasicFakes.h"

#include "components/basic/UBrimStackPanel.h"
#include "interactions/UBrimInteractiveData.h"

#include <QRegularExpression>

#include <sstream>

namespace {

// Exercises a stack panel inside a root group that sits in a scene and reports to a worker that
// counts toolbar refreshes and records reorderings. Panels are either created through the root and
// topped up with items, or read from generated page XML. The tests then change the shown index,
// order, count or animation and compare the item list with the drawing order, which are separate
// things here. Switch commands are read back from the panel's main entry by item ID. Some tests
// play the runtime's part by toggling the preview and displacing items by hand.
class TStackCountingWorker : public basicfakes::TBasicWorker
{
public:
    int ToolbarUpdates = 0;
    // Keeps just the old and new places of each recorded move; the component that moved is
    // dropped.
    QList<std::pair<int, int>> OrderUndos;
    void updateAssistToolbar() override { ++ToolbarUpdates; }
    void AddOrderUndo(TBrimComponent *, int AOld, int ANew) override { OrderUndos << std::make_pair(AOld, ANew); }
};

// Builds a fresh page for each test. Root holds pointers to the worker and sits in the scene, so
// it is declared last and reset first in TearDown, while both still exist.
class StackPanelTest : public ::testing::Test
{
protected:
    TStackCountingWorker Worker;
    TControlScene Scene;
    std::unique_ptr<TBrimRootGroup> Root;

    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        Root.reset(TBrimRootGroup::CreateRoot(nullptr, &Worker));
        Root->SetSize(800, 600);
        // The root is created with the worker, and the worker needs the root in turn, so this half
        // of the link can be closed only once the root exists.
        Worker.Root = Root.get();
        Scene.addItem(Root.get());
    }
    void TearDown() override { Root.reset(); }

    // Returns a panel holding at least one item, because a created panel already has one. The loop
    // adds only what is missing: for 3 it appends twice, for 0 or 1 not at all. Null means that
    // the page made no component or one of another type, so callers that check get a clear
    // failure.
    TBrimStackPanel *NewPanel(int AItems, float AWidth = 300, float AHeight = 200)
    {
        auto *panel = dynamic_cast<TBrimStackPanel *>(
            Root->CreateNewCom(QStringLiteral("StackPanel"), QPointF(10, 10), false, QString()));
        if (!panel)
            return nullptr;
        panel->SetSize(AWidth, AHeight);
        while (static_cast<int>(panel->Items().size()) < AItems)
            panel->AppendItem();
        return panel;
    }
    // Page XML of a panel with the given number of empty items.
    static QString PanelXml(int AItems, const QString &AExtra = QString())
    {
        QString items;
        // The first arg fills both %1 places with the zero-based index and the second fills %2
        // with the caption number, so i = 0 gives SV0, zOrder 0 and "Panel 1".
        for (int i = 0; i < AItems; ++i)
            items += QStringLiteral("<control controlID=\"SV%1\" controlTypeID=\"ScrollView\" x=\"0\" y=\"0\" "
                                    "w=\"300\" h=\"200\" zOrder=\"%1\"><caption>Panel %2</caption></control>")
                         .arg(i)
                         .arg(i + 1);
        // Passing both strings to one arg call replaces the two markers in a single pass, so a
        // percent sign inside AExtra would not be taken for a marker.
        return QStringLiteral("<control controlID=\"SP\" controlTypeID=\"StackPanel\" x=\"20\" y=\"20\" w=\"300\" "
                              "h=\"200\" zOrder=\"0\">%1<groupChildrenDescriptors>%2</groupChildrenDescriptors>"
                              "</control>")
            .arg(AExtra, items);
    }
    // Reads the XML into the test's root and gives null unless exactly one top-level component
    // came out and it is a stack panel. The nested items are not counted in the list.
    TBrimStackPanel *LoadPanel(const QString &AXml)
    {
        QList<TBrimComponent *> list;
        Root->CreateComItemsByXMLStr(QStringLiteral("<controls>") + AXml + QStringLiteral("</controls>"), &list,
                                     QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, false);
        return list.size() == 1 ? dynamic_cast<TBrimStackPanel *>(list.first()) : nullptr;
    }
    // The item drawn over the other items.
    static TBrimComponent *TopItem(TBrimStackPanel *APanel)
    {
        TBrimComponent *top = nullptr;
        // Starts below the lowest valid index, so an item drawn at place 0 can still win. With no
        // items the result is null.
        int best = -1;
        for (TBrimComponent *c : APanel->Items())
            if (APanel->IndexOfControl(c) > best) {
                best = APanel->IndexOfControl(c);
                top = c;
            }
        return top;
    }
    static QStringList Captions(TBrimStackPanel *APanel) { return APanel->ChildTags(); }
    // Prints without indentation or line breaks, so tests can search for a whole element such as
    // <aniType>spaFade</aniType> as one piece of text.
    static QString ToXml(TBrimComponent *ACom)
    {
        pugi::xml_document doc;
        pugi::xml_node n = doc.append_child("control");
        ACom->PropertyToXML(n);
        std::ostringstream out;
        n.print(out, "", pugi::format_raw);
        return QString::fromStdString(out.str());
    }
    // The commands filed under the switch event for one item.
    static QList<TInteractiveCommand *> Commands(TBrimStackPanel *APanel, TBrimComponent *AItem)
    {
        QList<TInteractiveCommand *> result;
        // There is no target when nothing was filed for the item, which gives an empty list.
        // Building the switch again replaces the targets, so the commands must be fetched anew
        // after each build and not kept from an earlier one.
        TInteractiveTarget *t = APanel->MainEntry()->FindTarget(StackPanelSwitchEventType, AItem->ID());
        if (t)
            for (int i = 0; i < t->CommandItems.Count(); ++i)
                result << t->CommandItems[i];
        return result;
    }
    // Counts the items that have a target under the switch event, not the commands inside those
    // targets.
    static int TargetCount(TBrimStackPanel *APanel)
    {
        int n = 0;
        for (TBrimComponent *c : APanel->Items())
            if (APanel->MainEntry()->FindTarget(StackPanelSwitchEventType, c->ID()))
                ++n;
        return n;
    }
    // Switches the worker first and then walks the tree from the root, each component before its
    // children, so a component that asks the worker already sees the new mode.
    void SetPreview(bool AValue)
    {
        Worker.Preview = AValue;
        // A std::function held by name lets the lambda call itself for nested groups; it captures
        // by reference and is used only within this call.
        std::function<void(TBrimComponent *)> each = [&](TBrimComponent *c) {
            c->SetIsPreview(AValue);
            if (auto *g = dynamic_cast<TBrimGroup *>(c))
                for (TBrimComponent *child : g->Items())
                    each(child);
        };
        each(Root.get());
    }
};

// ---------------------------------------------------------------- items

TEST_F(StackPanelTest, ANewPanelHasOneItemCoveringIt)
{
    // NewPanel(1) appends nothing, so the item existed before SetSize ran. Finding it at 240 by
    // 120 shows that it followed the panel's size.
    TBrimStackPanel *panel = NewPanel(1, 240, 120);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->Items().size(), 1);
    TBrimScrollView *item = panel->GetItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Caption(), QStringLiteral("Panel 1"));
    EXPECT_EQ(item->Position(), QPointF(0, 0));
    EXPECT_EQ(item->Size(), QSizeF(240, 120));
    EXPECT_FALSE(item->IsSupportSetAsSource());
    EXPECT_FALSE(item->IsSupportSetAsTarget());
    EXPECT_TRUE(item->IsIgnoreParentGroupEdit());
    EXPECT_EQ(panel->ItemCount(), 1);
    EXPECT_EQ(panel->ItemIndex(), 0);
    EXPECT_FALSE(panel->IsSupportSetAsSource());
    EXPECT_TRUE(panel->IsSupportSetAsTarget());
    // Resizing the panel resizes every item.
    panel->AppendItem();
    panel->SetSize(180, 90);
    for (TBrimComponent *c : panel->Items()) {
        EXPECT_EQ(c->Size(), QSizeF(180, 90));
    }
    EXPECT_EQ(Captions(panel), (QStringList{"Panel 1", "Panel 2"}));
}

// The cases run in sequence on one panel, so a case that changes nothing is checked against the
// index left by the one before.
TEST_F(StackPanelTest, ShownItemFollowsTheIndexAndStaysInTheList)
{
    TBrimStackPanel *panel = LoadPanel(PanelXml(3));
    ASSERT_NE(panel, nullptr);
    const QList<TBrimComponent *> order = panel->Items();
    // With three items, a negative index is ignored and one past the end is cut to the last place:
    // -5 leaves 2 standing, while 7 and 3 both give 2.
    struct Case
    {
        int Set;
        int Index; // -1: unchanged from before
    } cases[] = {{-5, -1}, {0, 0}, {7, 2}, {1, 1}, {3, 2}};
    // Loaded with three items, the last one shows.
    EXPECT_EQ(panel->ItemIndex(), 2);
    EXPECT_EQ(TopItem(panel), order[2]);
    // Matches the index after loading, which the first case, -5, must leave alone.
    int expected = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Set);
        panel->SetItemIndex(c.Set);
        if (c.Index >= 0)
            expected = c.Index;
        EXPECT_EQ(panel->ItemIndex(), expected);
        EXPECT_EQ(TopItem(panel), order[expected]);
        EXPECT_EQ(panel->VisibleItem(), order[expected]);
        // Drawing order changes, the item list does not.
        EXPECT_EQ(panel->Items(), order);
    }
    // Unlike SetItemIndex, GetItem does not cut its argument: one past the end and -1 both give
    // null.
    EXPECT_EQ(panel->GetItem(3), nullptr);
    EXPECT_EQ(panel->GetItem(-1), nullptr);
}

// Covers an empty child list in the XML. A panel must hold an item to show, so loading supplies
// one and sets count and index to match it.
TEST_F(StackPanelTest, APanelReadWithoutItemsGetsOneFreshItem)
{
    TBrimStackPanel *panel = LoadPanel(PanelXml(0));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->Items().size(), 1);
    EXPECT_EQ(panel->ItemCount(), 1);
    EXPECT_EQ(panel->ItemIndex(), 0);
    EXPECT_EQ(panel->GetItem(0)->Caption(), QStringLiteral("Panel 1"));
}

// The count and the number of items held are separate: the count may be lower, and the surplus
// items stay in the panel for later use.
TEST_F(StackPanelTest, ItemCountAppendsButNeverDeletes)
{
    TBrimStackPanel *panel = NewPanel(1);
    panel->SetItemCount(3);
    EXPECT_EQ(panel->Items().size(), 3);
    EXPECT_EQ(panel->ItemCount(), 3);
    // Raising the count from 1 to 3 also shows the last item added, at index 2.
    EXPECT_EQ(panel->ItemIndex(), 2);
    panel->SetItemCount(1);
    EXPECT_EQ(panel->Items().size(), 3);
    EXPECT_EQ(panel->ItemCount(), 1);
    // Only counted items show.
    panel->SetItemIndex(2);
    // The index is cut to the count less one, 1 - 1 = 0, although three items are still held.
    EXPECT_EQ(panel->ItemIndex(), 0);
    // Counting again reuses the items the panel holds.
    panel->SetItemCount(2);
    EXPECT_EQ(panel->Items().size(), 3);
    EXPECT_EQ(panel->ItemCount(), 2);
}

// A component starts with one link, so two AddLink calls make three. The panel starts with one
// item, so taking the relation has to rename that item to "Home" and also append two more.
TEST_F(StackPanelTest, ARelatedComponentNamesTheItemsByItsLinks)
{
    TBrimStackPanel *panel = NewPanel(1);
    TBrimComponent *tabs = Root->CreateNewCom(QStringLiteral("Button"), QPointF(400, 10), false, QString());
    ASSERT_NE(tabs, nullptr);
    tabs->LinkList()->Items[0]->Title = QStringLiteral("Home");
    tabs->AddLink(QString())->Title = QStringLiteral("News");
    tabs->AddLink(QString())->Title = QStringLiteral("Me");
    panel->SetRelationCom(tabs);
    EXPECT_EQ(panel->RelationCom(), tabs);
    EXPECT_EQ(Captions(panel), (QStringList{"Home", "News", "Me"}));
    EXPECT_EQ(panel->ItemCount(), 3);
}

TEST_F(StackPanelTest, ReorderingMovesTheShownItemWithUndoRecords)
{
    TBrimStackPanel *panel = NewPanel(3);
    const QList<TBrimComponent *> order = panel->Items();
    panel->SetItemIndex(0);
    // Moves the shown item one place later in the list: from {0, 1, 2} to {1, 0, 2}. The index
    // goes from 0 to 1 so that the same item keeps showing.
    panel->ToFrontward();
    EXPECT_EQ(panel->Items(), (QList<TBrimComponent *>{order[1], order[0], order[2]}));
    EXPECT_EQ(panel->ItemIndex(), 1);
    EXPECT_EQ(panel->VisibleItem(), order[0]);
    EXPECT_EQ(TopItem(panel), order[0]);
    panel->ToBackward();
    EXPECT_EQ(panel->Items(), order);
    EXPECT_EQ(panel->ItemIndex(), 0);
    // The shown item is drawn over the rest, yet its stored z-order must remain its place in the
    // list, because drawing order alone changes when another item is shown.
    EXPECT_EQ(order[0]->ZOrder(), 0) << "the z-order value stays the list place";
    // Nothing before the first item.
    panel->ToBackward();
    EXPECT_EQ(panel->Items(), order);
    // Three moves were asked for, but the last one, at the first place, did nothing and so filed
    // no undo record.
    EXPECT_EQ(Worker.OrderUndos.size(), 2);
}

TEST_F(StackPanelTest, RemovingShowsThePreviousItemAndKeepsOne)
{
    TBrimStackPanel *panel = NewPanel(3);
    const QList<TBrimComponent *> order = panel->Items();
    // The IDs are copied while the three items still exist. After a removal, order holds a pointer
    // to a freed item that must not be read.
    QStringList orderIds;
    for (TBrimComponent *c : order)
        orderIds << c->ID();
    panel->SetItemIndex(0);
    // Removing index 0 leaves no previous item, so the index stays 0 and what was the second item
    // moves into view.
    panel->RemoveCurrentItem();
    ASSERT_EQ(panel->Items().size(), 2);
    EXPECT_EQ(panel->ItemIndex(), 0);
    EXPECT_EQ(panel->ItemCount(), 2);
    EXPECT_EQ(TopItem(panel), order[1]) << "the new first item comes to the front";
    panel->SetItemIndex(1);
    // Here there is a previous item, so the index drops from 1 to 0.
    panel->RemoveCurrentItem();
    EXPECT_EQ(panel->ItemIndex(), 0);
    // Removing the only item left does not empty the panel: a fresh one takes its place, and the
    // count stays 1.
    panel->RemoveCurrentItem();
    ASSERT_EQ(panel->Items().size(), 1);
    EXPECT_EQ(panel->ItemCount(), 1);
    // A new item (compared by ID: a new one may take a freed one's address).
    EXPECT_FALSE(orderIds.contains(panel->Items().first()->ID()));
}

// ---------------------------------------------------------------- switch commands

TEST_F(StackPanelTest, SwitchCommandsOfEachAnimation)
{
    // The width matters below, because push and slide measure their travel by it.
    TBrimStackPanel *panel = NewPanel(3, 300, 200);
    TBrimComponent *item0 = panel->GetItem(0);
    TBrimComponent *item2 = panel->GetItem(2);
    auto num = [](TInteractiveCommand *c, const char *p) { return c->GetValue(QString::fromLatin1(p)).toDouble(); };

    panel->SetAniType(spaPush);
    // The first argument is the item to show and the second the one shown now, so this switches
    // from item 0 to item 2. The item between them gets no target.
    panel->MakeSwitchCommands(2, 0, spaPush, panel->MainEntry());
    ASSERT_EQ(TargetCount(panel), 2);
    const QList<TInteractiveCommand *> in = Commands(panel, item2);
    const QList<TInteractiveCommand *> out = Commands(panel, item0);
    ASSERT_EQ(in.size(), 1);
    ASSERT_EQ(out.size(), 1);
    for (TInteractiveCommand *c : {in[0], out[0]}) {
        EXPECT_EQ(c->CmdName, QStringLiteral("Move"));
        EXPECT_TRUE(c->IsChecked);
        EXPECT_EQ(num(c, "MoveMode"), 1);
        EXPECT_EQ(num(c, "AniInterpolation"), 1);
        EXPECT_EQ(num(c, "AniDuration"), 200);
        EXPECT_EQ(num(c, "Delay"), 0);
        EXPECT_FALSE(c->GetValue(QStringLiteral("ValueFromCurrent")).toBool());
    }
    // The new item comes in from one panel width to the right, 300 to 0, while the old one leaves
    // by the same distance to the left, 0 to -300.
    EXPECT_EQ(num(in[0], "FromX"), 300);
    EXPECT_EQ(num(in[0], "ToX"), 0);
    EXPECT_EQ(num(out[0], "FromX"), 0);
    EXPECT_EQ(num(out[0], "ToX"), -300);
    EXPECT_EQ(panel->MainEntry()->FindTarget(StackPanelSwitchEventType, item2->ID())->ExecMode, emSequence);

    // Slide: only the new item moves.
    panel->MakeSwitchCommands(2, 0, spaSlide, panel->MainEntry());
    // The count also shows that a build clears the one before: had the push targets stayed, there
    // would still be two.
    EXPECT_EQ(TargetCount(panel), 1);
    EXPECT_EQ(Commands(panel, item2).size(), 1);

    // Fade: visibility both ways, animated from the initial value.
    panel->MakeSwitchCommands(2, 0, spaFade, panel->MainEntry());
    ASSERT_EQ(TargetCount(panel), 2);
    EXPECT_EQ(Commands(panel, item2)[0]->CmdName, QStringLiteral("Change Visibility"));
    // In this command 0 shows and 1 hides, so the incoming item gets 0 and the outgoing one 1.
    EXPECT_EQ(num(Commands(panel, item2)[0], "Value"), 0);
    EXPECT_EQ(num(Commands(panel, item0)[0], "Value"), 1);
    EXPECT_TRUE(Commands(panel, item0)[0]->GetValue(QStringLiteral("ForceFromInitValue")).toBool());
    EXPECT_EQ(num(Commands(panel, item0)[0], "AniInterpolation"), 1);

    // To the item shown already: one plain show, whatever the animation.
    panel->MakeSwitchCommands(2, 2, spaPush, panel->MainEntry());
    // When both indexes are the same, a push would move one item in and out at once, so a single
    // show without animation is filed.
    ASSERT_EQ(TargetCount(panel), 1);
    const QList<TInteractiveCommand *> same = Commands(panel, item2);
    ASSERT_EQ(same.size(), 1);
    EXPECT_EQ(same[0]->CmdName, QStringLiteral("Change Visibility"));
    EXPECT_EQ(num(same[0], "Value"), 0);
    EXPECT_EQ(num(same[0], "AniInterpolation"), 0);
}

// SetItemIndex cuts a high index to the last item, but the command value does not: 5 is stored as
// given and no targets are made. A valid value then files both the incoming and the outgoing item,
// even with spaNone.
TEST_F(StackPanelTest, ACommandValueOutsideTheItemsBuildsNothing)
{
    TBrimStackPanel *panel = NewPanel(2);
    panel->SetItemIndex(0);
    panel->SetAniType(spaNone);
    panel->SetCurrentCmdParamValue(5);
    EXPECT_EQ(TargetCount(panel), 0);
    EXPECT_EQ(panel->CurrentCmdParamValue().toInt(), 5);
    panel->SetCurrentCmdParamValue(1);
    EXPECT_EQ(TargetCount(panel), 2);
}

TEST_F(StackPanelTest, LeavingThePreviewPutsItemsBackAndLeavesOneEmptyEntry)
{
    TBrimStackPanel *panel = NewPanel(3);
    SetPreview(true);
    panel->SetAniType(spaPush);
    panel->SetCurrentCmdParamValue(1);
    // As the runtime leaves them after a push and a fade.
    panel->GetItem(2)->SetX(-300);
    // Each of the three items is disturbed in a different way, by position, opacity or visibility,
    // so the loop below fails if any one of them is not restored.
    panel->GetItem(1)->SetOpacity(0.3f);
    panel->GetItem(0)->SetVisible(false);
    SetPreview(false);
    for (TBrimComponent *c : panel->Items()) {
        EXPECT_EQ(c->Position(), QPointF(0, 0));
        EXPECT_FLOAT_EQ(c->Opacity(), 1);
        EXPECT_TRUE(c->Visible());
    }
    // The entry itself must survive, only emptied, since MainEntry is read straight after.
    ASSERT_EQ(panel->EntryList()->Count(), 1);
    EXPECT_TRUE(panel->MainEntry()->Data.EventItems.IsEmpty());
}

// The panel offers just the switch, while its items still offer Move, the command that push and
// slide file on them.
TEST_F(StackPanelTest, TheSwitchIsThePanelsOnlyCommand)
{
    TBrimStackPanel *panel = NewPanel(1);
    const TInteractiveCommandList &cmds = panel->InteractiveCmdsSupported();
    ASSERT_EQ(cmds.Count(), 1);
    const TInteractiveCommand *cmd = cmds.FindByName(QStringLiteral("Switch Stack Panel"));
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->GetValue(QStringLiteral("SelecedIndex")).toInt(), 0);
    EXPECT_EQ(cmd->GetValue(QStringLiteral("AniInterpolation")).toInt(), 0);
    // The items keep their own commands.
    EXPECT_NE(panel->GetItem(0)->InteractiveCmdsSupported().FindByName(QStringLiteral("Move")), nullptr);
}

// ---------------------------------------------------------------- editor

TEST_F(StackPanelTest, LinkDragButtonsWrapAndPreviewTheItemUnderThePointer)
{
    TBrimStackPanel *panel = NewPanel(4, 100, 100);
    const QList<QRectF> rects = panel->ChildLaySniffRects();
    // Buttons of 24 start at 10 with gaps of 10. A third in the first row would run from 78 to
    // 102, past the width of 100, so it wraps to y = 10 + 24 + 10 = 44.
    EXPECT_EQ(rects, (QList<QRectF>{QRectF(10, 10, 24, 24), QRectF(44, 10, 24, 24), QRectF(10, 44, 24, 24),
                                    QRectF(44, 44, 24, 24)}));
    panel->SetItemIndex(3);
    panel->BeginWhenSnifferLinkTarget();
    panel->PreviewWithLinkDrag(1);
    EXPECT_EQ(panel->ItemIndex(), 1);
    // A second begin while sniffing keeps the first remembered item.
    panel->BeginWhenSnifferLinkTarget();
    // Stopping goes back to the item remembered by the first begin, 3. Had the second begin
    // remembered again, it would be 1. Sniffing goes on, so another preview may follow.
    panel->StopPreviewWithLinkDrag();
    EXPECT_EQ(panel->ItemIndex(), 3);
    EXPECT_TRUE(panel->IsBeginSniffer());
    panel->PreviewWithLinkDrag(0);
    // Ending restores the remembered item as well, even with a preview still active, and then
    // closes the sniffing.
    panel->EndWhenSnifferLinkTarget();
    EXPECT_EQ(panel->ItemIndex(), 3);
    EXPECT_FALSE(panel->IsBeginSniffer());
}

TEST_F(StackPanelTest, AssistToolbarPicksMovesAndRefreshes)
{
    TBrimStackPanel *panel = NewPanel(3);
    EXPECT_EQ(panel->AssistToolbar_GetKinds(), (TBrimComAssistActionKinds{asList, asUp, asDown}));
    panel->AssistToolbar_SetValue(asList, 0);
    EXPECT_EQ(panel->AssistToolbar_GetValue(asList).toInt(), 0);
    // Text that is not a number must not select anything, even though it matches the caption of
    // the third item.
    panel->AssistToolbar_SetValue(asList, QStringLiteral("Panel 3"));
    EXPECT_EQ(panel->ItemIndex(), 0) << "a typed name is no index";
    EXPECT_EQ(Worker.ToolbarUpdates, 2) << "the toolbar is refreshed after either";
    const QList<TBrimComponent *> order = panel->Items();
    // Up means towards the front, which is one place later in the list; down undoes it.
    panel->AssistToolbar_SetValue(asUp, QVariant());
    EXPECT_EQ(panel->Items().at(1), order[0]);
    panel->AssistToolbar_SetValue(asDown, QVariant());
    EXPECT_EQ(panel->Items(), order);
    panel->AssistToolbar_SetValue(asColor, 0xFF112233u);
    EXPECT_EQ(panel->AssistToolbar_GetValue(asColor).toUInt(), 0xFF112233u);
    // Five refreshes so far: two list values, one of them rejected, then up, down and the colour.
    EXPECT_EQ(Worker.ToolbarUpdates, 5);
    panel->AssistToolbar_SetValue(asAdd, QVariant());
    EXPECT_EQ(panel->Items().size(), 3);
    EXPECT_EQ(Worker.ToolbarUpdates, 5) << "adding does nothing and refreshes nothing";
}

// Colour goes to the shown item alone, whereas border settings are passed on to both items, shown
// or not.
TEST_F(StackPanelTest, ColoursAndBordersReachTheItems)
{
    TBrimStackPanel *panel = NewPanel(2);
    panel->SetItemIndex(0);
    panel->SetColor(0xFF00AA00);
    EXPECT_EQ(panel->GetItem(0)->GetColor(), 0xFF00AA00u);
    EXPECT_NE(panel->GetItem(1)->GetColor(), 0xFF00AA00u) << "only the shown item takes the colour";
    panel->SetBorderColor(0xFF0000FF);
    panel->SetBorderVisible(false);
    for (TBrimComponent *c : panel->Items()) {
        EXPECT_EQ(c->BorderColor(), 0xFF0000FFu);
        EXPECT_FALSE(c->BorderVisible());
    }
    EXPECT_EQ(panel->GetChildGroupIfIgnoreSelfEdit(), panel->GetItem(0));
    panel->SetPropInitiaToInspector();
    // The fallback is true, so this passes only if the panel explicitly switched the property off;
    // a missing record would fail.
    EXPECT_FALSE(Worker.Editor.Enabled.value(QStringLiteral("Color"), true));
    EXPECT_FALSE(Worker.Editor.Enabled.value(QStringLiteral("ExternalURL"), true));
}

// ---------------------------------------------------------------- page XML

TEST_F(StackPanelTest, AniTypeIsWrittenByNameAndOmittedAtItsDefault)
{
    TBrimStackPanel *panel = NewPanel(2);
    // Nothing has been set yet, so the type is still the default and no element may be written.
    EXPECT_FALSE(ToXml(panel).contains(QStringLiteral("<aniType>")));
    panel->SetAniType(spaFade);
    const QString xml = ToXml(panel);
    EXPECT_TRUE(xml.contains(QStringLiteral("<aniType>spaFade</aniType>"))) << xml.toStdString();
    TBrimStackPanel *copy = LoadPanel(xml);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->AniType(), spaFade);
    EXPECT_EQ(copy->Items().size(), 2);
    EXPECT_EQ(Captions(copy), (QStringList{"Panel 1", "Panel 2"}));
    // The shown index is not stored, so a loaded panel does not bring back the item that was
    // showing when it was saved.
    EXPECT_FALSE(xml.contains(QStringLiteral("itemIndex"), Qt::CaseInsensitive));
    TBrimStackPanel *odd = LoadPanel(PanelXml(1, QStringLiteral("<aniType>spaSpin</aniType>")));
    ASSERT_NE(odd, nullptr);
    // An unknown animation name does not stop the panel from loading; it falls back to spaNone.
    EXPECT_EQ(odd->AniType(), spaNone);
}

} // namespace
