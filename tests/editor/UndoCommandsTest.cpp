/*
 * Checks that undo commands put a page back as it was and can apply their edit again. A table of
 * cases does an edit on a real page, hands the matching command to the manager, and compares the
 * page's XML after undo, redo and a second undo. The tests behind it look at single parts: a
 * payload that can't be read, the recording procedures, the lookup by group path, the stored
 * entries, and the recorder that gathers several records into one step. Each test loads the page
 * into a worker of its own, so no edit reaches the next test.
 */
#include "UndoWorkerFixture.h"

#include "editor/UUndoRecorder.h"

#include "interactions/UBrimInteractiveData.h"
#include "talvik/TalvikError.h"

#include <gtest/gtest.h>

#include <functional>

using undofixture::TRealWorker;

namespace {

// Copies the XML nodes of the components, in the order of the list, under one BrimAsset root. The
// components keep their own nodes, but they must still exist, so a caller takes this text before
// it deletes them.
QString AssetOf(const QList<TBrimComponent *> &AComs)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("BrimAsset");
    for (TBrimComponent *c : AComs)
        root.append_copy(c->GetXmlNode());
    return undofixture::NodeXml(root);
}

QList<TBrimComponent *> CreateIn(TBrimGroup *AGroup, const QString &AXml)
{
    QList<TBrimComponent *> created;
    AGroup->CreateComItemsByXMLStr(AXml, &created, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqual, false);
    return created;
}

// One command class: the edit done on the page (returning the command that
// records it) and what must hold after undo and after redo beyond the XML.
struct TCommandCase
{
    // Becomes the last part of the test's name through the generator at the end of the table, so
    // it has to be unique there and made of letters, digits or underscores.
    const char *Name;
    // Runs once, with the page as loaded. It has to leave the page edited and return a command
    // made with new, which the test passes on to the manager.
    std::function<TCommandBase *(TRealWorker &)> Edit;
    // Runs after the first undo but not after the second one. It may be null, and is then skipped,
    // as is AfterRedo.
    std::function<void(TRealWorker &)> AfterUndo;
    std::function<void(TRealWorker &)> AfterRedo;
};

class UndoCommandTable : public ::testing::TestWithParam<TCommandCase>
{
};

TEST_P(UndoCommandTable, UndoRestoresThePageAndRedoTheEdit)
{
    const TCommandCase &c = GetParam();
    TRealWorker w(QStringLiteral("UndoPage.xml"));
    // Both texts are taken around the edit alone, before the command is added. They are what undo
    // and redo are measured against, so the whole page is compared and not just the components the
    // case names.
    const QString before = w.PageXml();
    TCommandBase *cmd = c.Edit(w);
    const QString after = w.PageXml();
    w.Manager.AddCommand(cmd);
    // The manager drops a command that isn't valid, which would leave nothing to undo and make the
    // checks below meaningless.
    ASSERT_TRUE(w.Manager.CanUndo()) << "command was not recorded";

    w.Manager.Undo();
    // A command that fails while reverting empties the stack, so a missing redo step is the sign
    // of a failure that Undo itself doesn't throw.
    ASSERT_TRUE(w.Manager.CanRedo()) << "the command failed while reverting";
    EXPECT_EQ(w.PageXml().toStdString(), before.toStdString());
    if (c.AfterUndo)
        c.AfterUndo(w);

    w.Manager.Redo();
    ASSERT_TRUE(w.Manager.CanUndo()) << "the command failed while re-applying";
    EXPECT_EQ(w.PageXml().toStdString(), after.toStdString());
    if (c.AfterRedo)
        c.AfterRedo(w);

    // The second undo works on what redo has made, which for some cases are new components under
    // the old IDs. A command still holding on to the first ones would show here.
    w.Manager.Undo();
    EXPECT_EQ(w.PageXml().toStdString(), before.toStdString());
    // The rule of a group's list: the z-order of a child is its index, without gaps or duplicates.
    for (int i = 0; i < w.Root->Items().size(); ++i) {
        EXPECT_EQ(w.Root->Items()[i]->ZOrder(), i);
    }
}

// The labels are listed against their z-orders, N1 with 4 before N2 with 1, so that the Add case
// can tell sorting from plain appending.
const QString NewLabel = QStringLiteral(
    "<BrimAsset><control controlID=\"N1\" controlTypeID=\"Label\" x=\"400\" y=\"20\" w=\"70\" h=\"20\" "
    "zOrder=\"4\"/><control controlID=\"N2\" controlTypeID=\"Label\" x=\"400\" y=\"60\" w=\"70\" h=\"20\" "
    "zOrder=\"1\"/></BrimAsset>");

// The cases share one page. Its root holds four children, A1, B2, G1 and E5, with A1 at z-order 0
// and E5 at 3; the group G1 holds C3 and D4. The counts and z-orders expected below follow from
// this.
INSTANTIATE_TEST_SUITE_P(
    Table, UndoCommandTable,
    ::testing::Values(
        TCommandCase{"Add",
                     [](TRealWorker &w) -> TCommandBase * {
                         // An addition is recorded after it was done: the command needs the
                         // finished components and their XML, from which redo makes them again.
                         auto *cmd = new TAddCmd;
                         for (TBrimComponent *c : CreateIn(w.Root, NewLabel))
                             cmd->AddComponent(c, GetComXmlText(c));
                         // Entries are ordered by z-order, so N2 with 1 comes before N1 with 4,
                         // whatever the order of the calls.
                         EXPECT_EQ(cmd->Entries()[0].ControlID, QStringLiteral("N2"));
                         EXPECT_EQ(cmd->ToString(), QStringLiteral("TAddCmd [Label,Label]"));
                         return cmd;
                     },
                     [](TRealWorker &w) { EXPECT_EQ(w.Com("N1"), nullptr); },
                     [](TRealWorker &w) {
                         // Recreated with their IDs and z-orders, and selected.
                         ASSERT_NE(w.Com("N1"), nullptr);
                         EXPECT_EQ(w.Com("N2")->ZOrder(), 1);
                         EXPECT_EQ(w.Root->SelItems().size(), 2);
                     }},
        TCommandCase{"Delete",
                     [](TRealWorker &w) -> TCommandBase * {
                         // A deletion is recorded before it is done, as the XML can't be read from
                         // a component that is gone.
                         auto *cmd = new TDeleteCmd;
                         for (const char *id : {"E5", "B2"})
                             cmd->AddComponent(w.Com(id), GetComXmlText(w.Com(id)));
                         w.Root->DeleteCom2(w.Com("B2"), false, false, false);
                         w.Root->DeleteCom2(w.Com("E5"), false, false, false);
                         return cmd;
                     },
                     [](TRealWorker &w) {
                         ASSERT_NE(w.Com("B2"), nullptr);
                         // E5 was added first, but the selection comes back in z-order, as the
                         // entries are kept.
                         EXPECT_EQ(w.Selected, QStringLiteral("B2,E5"));
                     },
                     [](TRealWorker &w) { EXPECT_EQ(w.Com("E5"), nullptr); }},
        TCommandCase{"Property",
                     [](TRealWorker &w) -> TCommandBase * {
                         auto *cmd = new TPropertyCmd;
                         for (const char *id : {"A1", "E5"}) {
                             TBrimComponent *c = w.Com(id);
                             // Old and new value are both worked out from the component as it
                             // still is; after the setters below, X() would already give the new
                             // one.
                             cmd->AddPropValue(c, "X", c->X(), c->X() + 15);
                             cmd->AddPropValue(c, "Width", c->Width(), c->Width() * 2);
                             // If the later record replaced the first, undo would set X to 0 and
                             // redo to 999, and both XML comparisons would fail.
                             cmd->AddPropValue(c, "X", 0, 999); // a second record keeps the first
                             // Y takes the other form, values as strings with the flag set, so
                             // that undo and redo are checked for both forms in one command.
                             cmd->AddPropValue(c, "Y", QString::number(c->Y()), QString::number(c->Y() + 7),
                                               true);
                             c->SetX(c->X() + 15);
                             c->SetWidth(c->Width() * 2);
                             c->SetY(c->Y() + 7);
                         }
                         // Each component is listed with its type and its properties in the order
                         // they were first recorded; X stands there once in spite of its two
                         // records.
                         EXPECT_EQ(cmd->ToString(), QStringLiteral("TPropertyCmd Label:[X,Width,Y], Shape:[X,Width,Y]"));
                         return cmd;
                     },
                     [](TRealWorker &w) {
                         EXPECT_EQ(w.Com("A1")->X(), 10);
                         EXPECT_EQ(w.Selected, QStringLiteral("A1,E5"));
                     },
                     nullptr},
        TCommandCase{"GroupMembers",
                     [](TRealWorker &w) -> TCommandBase * {
                         // The members are recorded while they are still children of the root. The
                         // group can be set only afterwards, since it exists once Group has
                         // returned.
                         auto *cmd = new TGroupCmd;
                         cmd->SetGroupType(GtGroup);
                         cmd->AddComponent(w.Com("A1"));
                         cmd->AddComponent(w.Com("E5"));
                         // Group is given no members: it takes the selection, so both have to be
                         // selected first.
                         w.Root->SelOneItem(w.Com("A1"));
                         w.Root->AddComToSelItems(w.Com("E5"));
                         cmd->SetGroupCom(w.Group(false, QString()));
                         return cmd;
                     },
                     [](TRealWorker &w) {
                         EXPECT_EQ(w.Com("A1")->ParentGroup(), w.Root);
                         // Grouping turns the four children into three (two go into the group, the
                         // group comes in), and undo has to bring back four.
                         EXPECT_EQ(w.Root->Items().size(), 4);
                     },
                     [](TRealWorker &w) {
                         // The same members under the same group ID.
                         EXPECT_EQ(w.Root->Items().size(), 3);
                         EXPECT_NE(w.Com("A1")->ParentGroup(), w.Root);
                     }},
        TCommandCase{"UnGroup",
                     [](TRealWorker &w) -> TCommandBase * {
                         auto *cmd = new TGroupCmd;
                         cmd->SetGroupType(GtUnGroup);
                         // The reverse order of the case above: G1 is recorded before the call
                         // that dissolves it, and the members after it, when they are children of
                         // the root.
                         cmd->SetGroupCom(w.Com("G1"));
                         w.Root->SelOneItem(w.Com("G1"));
                         w.UnGroup(false, true, nullptr);
                         cmd->AddComponent(w.Com("C3"));
                         cmd->AddComponent(w.Com("D4"));
                         return cmd;
                     },
                     [](TRealWorker &w) { EXPECT_EQ(w.Com("C3")->ParentGroup(), w.GroupOf("G1")); },
                     [](TRealWorker &w) { EXPECT_EQ(w.Com("G1"), nullptr); }},
        TCommandCase{"EditGroup",
                     [](TRealWorker &w) -> TCommandBase * {
                         // Here the edit is the change of the active group, from the root to G1
                         // and back, so the checks on Active carry this case beside the XML.
                         auto *cmd = new TEditGroupCmd;
                         cmd->SetEditGroupType(egtEditGroup);
                         cmd->SetGroupCom(w.Com("G1"));
                         cmd->SetUnEditGroup(w.Com("G1"));
                         w.EditGroup(w.GroupOf("G1"), false, nullptr);
                         return cmd;
                     },
                     [](TRealWorker &w) { EXPECT_EQ(w.Active, w.Root); },
                     [](TRealWorker &w) { EXPECT_EQ(w.Active, w.GroupOf("G1")); }},
        TCommandCase{"Lock",
                     [](TRealWorker &w) -> TCommandBase * {
                         auto *cmd = new TLockCmd;
                         cmd->SetLockType(LtLock);
                         cmd->AddComponent(w.Com("A1"));
                         w.Com("A1")->SetIsLocked(true, true);
                         return cmd;
                     },
                     [](TRealWorker &w) {
                         EXPECT_FALSE(w.Com("A1")->Locked());
                         EXPECT_EQ(w.Selected, QStringLiteral("A1"));
                     },
                     [](TRealWorker &w) { EXPECT_TRUE(w.Com("A1")->Locked()); }},
        TCommandCase{"LockSize",
                     [](TRealWorker &w) -> TCommandBase * {
                         // Locked first, so that the unlock has something to take back: undo has
                         // to lock the size again, the opposite direction of the Lock case.
                         w.Com("B2")->SetSizeLocked(true);
                         auto *cmd = new TLockSizeCmd;
                         cmd->SetLockType(LtUnLock);
                         cmd->AddComponent(w.Com("B2"));
                         w.Root->UnLockComSize(w.Com("B2"), false);
                         return cmd;
                     },
                     [](TRealWorker &w) { EXPECT_TRUE(w.Com("B2")->SizeLocked()); },
                     [](TRealWorker &w) { EXPECT_FALSE(w.Com("B2")->SizeLocked()); }},
        TCommandCase{"Order",
                     [](TRealWorker &w) -> TCommandBase * {
                         auto *cmd = new TOrderCmd;
                         // The arguments are the old and the new z-order. Moving E5 from 3 to 0
                         // pushes the other three children up by one, and undo has to restore
                         // their places as well.
                         cmd->AddComponent(w.Com("E5"), 3, 0);
                         cmd->AddComponent(w.Com("A1"), 1, 1); // unchanged: not recorded
                         EXPECT_EQ(cmd->ContentCount(), 1);
                         w.Com("E5")->DoChangeZOrder(0, false);
                         return cmd;
                     },
                     [](TRealWorker &w) { EXPECT_EQ(w.Com("E5")->ZOrder(), 3); },
                     [](TRealWorker &w) { EXPECT_EQ(w.Com("E5")->ZOrder(), 0); }},
        TCommandCase{"Composite",
                     [](TRealWorker &w) -> TCommandBase * {
                         // Each part is recorded and then carried out, and the array goes to the
                         // manager as one command. A single undo therefore has to restore both the
                         // z-order 0 and the Y of 10.
                         auto *order = new TOrderCmd;
                         order->AddComponent(w.Com("A1"), 0, 3);
                         w.Com("A1")->DoChangeZOrder(3, false);
                         auto *prop = new TPropertyCmd;
                         prop->AddPropValue(w.Com("A1"), "Y", 10, 250);
                         w.Com("A1")->SetY(250);
                         auto *array = new TCmdArray;
                         array->AddCommand(order);
                         array->AddCommand(prop);
                         return array;
                     },
                     [](TRealWorker &w) { EXPECT_EQ(w.Com("A1")->ZOrder(), 0); },
                     [](TRealWorker &w) { EXPECT_EQ(w.Com("A1")->Y(), 250); }},
        TCommandCase{"Interaction",
                     [](TRealWorker &w) -> TCommandBase * {
                         TInteractiveEntry *entry = w.Com("A1")->EntryList()->Items[0];
                         TInteractiveData old;
                         // The state before is copied out first, since CreateNewTarget and the
                         // added command change the entry itself. The undo command is built from
                         // this copy and the changed entry.
                         entry->Data.AssignTo(&old);
                         TInteractiveRecord rec = entry->CreateNewTarget("atClick", "B2", true);
                         rec.Target->CommandItems.Add(new TInteractiveCommand("Hide", "hide it"));
                         auto *cmd = new TInteractiveCmd(w.Com("A1"), &old, entry);
                         // The command remembers which event, target and command were touched
                         // last; the redo check below finds the same three as the component's last
                         // interactive record.
                         EXPECT_EQ(cmd->LastEventType(), QStringLiteral("atClick"));
                         EXPECT_EQ(cmd->LastTargetID(), QStringLiteral("B2"));
                         EXPECT_EQ(cmd->LastCmdName(), QStringLiteral("Hide"));
                         return cmd;
                     },
                     [](TRealWorker &w) {
                         EXPECT_EQ(w.Com("A1")->EntryList()->Items[0]->Data.EventItems.Count(), 0);
                         EXPECT_EQ(w.Root->GetSelOneItem(), w.Com("A1"));
                         EXPECT_EQ(w.InteractionRefreshes, 1);
                     },
                     [](TRealWorker &w) {
                         const TInteractiveRecord &focus = w.Com("A1")->InputState().LastInteractiveRec;
                         // Asserted and not merely expected, as the next line reads through the
                         // pointer.
                         ASSERT_NE(focus.Command, nullptr);
                         EXPECT_EQ(focus.Command->CmdName, QStringLiteral("Hide"));
                         EXPECT_EQ(focus.Target->TargetID, QStringLiteral("B2"));
                     }},
        TCommandCase{"MultiPanelAdd",
                     [](TRealWorker &w) -> TCommandBase * {
                         auto *cmd = new TMultiPanelAddCmd(QStringLiteral("G1"));
                         // The label is made inside G1, not in the root, to match the path given
                         // to the command. The XML has to yield a component, because first() must
                         // not be called on an empty list.
                         const QList<TBrimComponent *> made = CreateIn(
                             w.GroupOf("G1"),
                             "<BrimAsset><control controlID=\"P9\" controlTypeID=\"Label\" x=\"5\" y=\"60\" w=\"30\" "
                             "h=\"20\" zOrder=\"2\"/></BrimAsset>");
                         cmd->AddComponent(made.first(), GetComXmlText(made.first()));
                         EXPECT_EQ(cmd->Entries()[0].GroupPath, QStringLiteral("G1"));
                         return cmd;
                     },
                     [](TRealWorker &w) {
                         EXPECT_EQ(w.Com("P9"), nullptr);
                         // The added label is gone after undo, so the selection falls to the panel
                         // that held it.
                         EXPECT_EQ(w.Root->GetSelOneItem(), w.Com("G1"));
                     },
                     [](TRealWorker &w) { EXPECT_EQ(w.Com("P9")->ParentGroup(), w.GroupOf("G1")); }},
        TCommandCase{"MultiPanelDel",
                     [](TRealWorker &w) -> TCommandBase * {
                         auto *cmd = new TMultiPanelDelCmd(QStringLiteral("G1"));
                         // As with Delete, the XML is read before the component goes; the entry
                         // also has to bring D4 back into G1 and not into the root.
                         cmd->AddComponent(w.Com("D4"), GetComXmlText(w.Com("D4")));
                         w.GroupOf("G1")->DeleteCom2(w.Com("D4"), false, false, false);
                         return cmd;
                     },
                     [](TRealWorker &w) { EXPECT_EQ(w.Com("D4")->ParentGroup(), w.GroupOf("G1")); },
                     [](TRealWorker &w) { EXPECT_EQ(w.Com("D4"), nullptr); }},
        TCommandCase{"ToRepeater",
                     [](TRealWorker &w) -> TCommandBase * {
                         // Taken while A1 and B2 still exist, as this text is all that undo has to
                         // make them from.
                         const QString old = AssetOf({w.Com("A1"), w.Com("B2")});
                         const QString repeat = QStringLiteral(
                             "<BrimAsset><control controlID=\"R1\" controlTypeID=\"Repeater\" x=\"10\" y=\"10\" "
                             "w=\"100\" h=\"60\" zOrder=\"0\"/></BrimAsset>");
                         w.Root->DeleteCom2(w.Com("A1"), false, false, false);
                         w.Root->DeleteCom2(w.Com("B2"), false, false, false);
                         CreateIn(w.Root, repeat);
                         // The command gets both sides, the XML and the IDs of the old components
                         // and those of the repeater, so that undo and redo can each remove one
                         // side and create the other.
                         return new TTranstateToRepeaterCmd(RootGroupID, RootGroupID, old, repeat,
                                                            {QStringLiteral("A1"), QStringLiteral("B2")},
                                                            QStringLiteral("R1"));
                     },
                     [](TRealWorker &w) {
                         EXPECT_EQ(w.Com("R1"), nullptr);
                         EXPECT_EQ(w.Root->SelItems().size(), 2);
                     },
                     [](TRealWorker &w) {
                         EXPECT_EQ(w.Com("A1"), nullptr);
                         // The made repeater alone, not every component of the page.
                         EXPECT_EQ(w.Root->SelItems(), QList<TBrimComponent *>{w.Com("R1")});
                     }}),
    [](const ::testing::TestParamInfo<TCommandCase> &info) { return std::string(info.param.Name); });

// The command whose entries a test can damage.
class TDamagedDeleteCmd : public TDeleteCmd
{
public:
    // Overwrites the stored payload of one entry. The index counts in z-order, not in the order of
    // the AddComponent calls, and isn't checked, so it has to be below the number of entries.
    void DamageEntry(int AIndex) { FList[static_cast<size_t>(AIndex)].Source = QByteArray("not a payload"); }
};

TEST(UndoCommandFailure, DamagedPayloadEmptiesTheStackAndLeavesTheGroupWorking)
{
    TRealWorker w(QStringLiteral("UndoPage.xml"));
    w.Manager.AddCommand(new TOrderCmd); // invalid: dropped
    auto *first = new TPropertyCmd;
    first->AddPropValue(w.Com("A1"), "X", 10, 20);
    w.Com("A1")->SetX(20);
    w.Manager.AddCommand(first);
    auto *cmd = new TDamagedDeleteCmd;
    cmd->AddComponent(w.Com("B2"), GetComXmlText(w.Com("B2")));
    cmd->AddComponent(w.Com("E5"), GetComXmlText(w.Com("E5")));
    // Index 1 is E5, which has the higher z-order. B2's payload stays readable, so the undo meets
    // one entry it can restore and one it can't.
    cmd->DamageEntry(1);
    w.Root->DeleteCom2(w.Com("B2"), false, false, false);
    w.Root->DeleteCom2(w.Com("E5"), false, false, false);
    w.Manager.AddCommand(cmd);
    // The property change and the deletion; the empty order command isn't counted.
    ASSERT_EQ(w.Manager.CurrentPage()->Count(), 2);

    EXPECT_NO_THROW(w.Manager.Undo());
    // The failed undo takes the whole stack with it, including the property change recorded
    // before, whose own data was intact.
    EXPECT_FALSE(w.Manager.CanUndo());
    EXPECT_FALSE(w.Manager.CanRedo());
    EXPECT_EQ(w.Manager.CurrentPage()->Count(), 0);
    // The page stays one the editor can work on: the group hears z-order
    // changes again, its children are numbered in order, and it writes.
    EXPECT_FALSE(w.Root->IsStopZOrdeChangedNotify());
    for (int i = 0; i < w.Root->Items().size(); ++i) {
        EXPECT_EQ(w.Root->Items()[i]->ZOrder(), i);
    }
    pugi::xml_document doc;
    EXPECT_TRUE(LoadXmlDocument(doc, w.PageXml().toUtf8()));
    // Recording goes on.
    auto *next = new TPropertyCmd;
    // A1 still has X = 20: the step that would have set it back to 10 was thrown away with the
    // stack.
    next->AddPropValue(w.Com("A1"), "X", 20, 30);
    w.Manager.AddCommand(next);
    EXPECT_TRUE(w.Manager.CanUndo());
}

TEST(UndoCommandRecording, RecordingProceduresReachTheWorkersManager)
{
    TRealWorker w(QStringLiteral("UndoPage.xml"));
    TBrimComponent *a = w.Com("A1");
    // The second argument is the old z-order, which is compared with the one the component has
    // now.
    AddZOrderUndo(a, a->ZOrder()); // unchanged: nothing
    EXPECT_FALSE(w.Manager.CanUndo());
    AddPropertyChangeUndo(a, QStringLiteral("X"), 10, 10); // equal: nothing
    // A property the component doesn't have is passed over without an error, although the two
    // values differ.
    AddPropertyChangeUndo(a, QStringLiteral("NoSuchProperty"), 1, 2);
    EXPECT_FALSE(w.Manager.CanUndo());
    AddPropertyChangeUndo(a, QStringLiteral("X"), 10, 40);
    AddNewComUndo(a);
    AddNewComsUndo({});
    AddLockUndo(a, LtLock);
    AddLockComsUndo({a, w.Com("B2")}, LtUnLock);
    AddLockSizeUndo(a, LtLock);
    AddEditGroupUndo(w.Com("G1"), egtEditGroup, w.Com("G1"));
    // Six calls left a command: the X change, the new component, the two locks, the size lock and
    // the group edit. The empty list of new components left none, so the group edit is at index 5.
    EXPECT_EQ(w.Manager.CurrentPage()->Count(), 6);
    auto *edit = dynamic_cast<TEditGroupCmd *>(w.Manager.CurrentPage()->Command(5));
    ASSERT_NE(edit, nullptr);
    // A key is the group path, a bar and the ID. For a child of the root the path is empty, so the
    // key begins with the bar.
    EXPECT_EQ(edit->EditGroupKey(), QStringLiteral("|G1"));
    EXPECT_EQ(GetComKey(w.Com("C3")), QStringLiteral("G1|C3"));
}

TEST(UndoCommandLookup, GroupIDPathTable)
{
    TRealWorker w(QStringLiteral("UndoPage.xml"));
    // The arguments are the path, the ID and whether to create a missing group. An empty path
    // stands for the root, and an empty ID for the group itself.
    EXPECT_EQ(w.GetComByGroupIDPath(QString(), QString(), false), w.Root);
    EXPECT_EQ(w.GetComByGroupIDPath(QString(), QStringLiteral("A1"), false), w.Com("A1"));
    EXPECT_EQ(w.GetComByGroupIDPath(QStringLiteral("G1"), QStringLiteral("C3"), false), w.Com("C3"));
    // The search doesn't go down into subgroups: C3 is in G1 and isn't found from the root. On the
    // next line A1 exists, but as it isn't a group it can't serve as a path.
    EXPECT_EQ(w.GetComByGroupIDPath(QString(), QStringLiteral("C3"), false), nullptr);
    EXPECT_EQ(w.GetComByGroupIDPath(QStringLiteral("A1"), QString(), false), nullptr);
    EXPECT_EQ(w.GetComByGroupIDPath(QStringLiteral("nope"), QStringLiteral("C3"), false), nullptr);
    // The full-width comma separates only when there is no plain one. In "a,b，c" the plain comma
    // splits, and the full-width one stays part of the second ID.
    EXPECT_EQ(SplitGroupIDPath(QStringLiteral("a，b")), (QStringList{"a", "b"}));
    EXPECT_EQ(SplitGroupIDPath(QStringLiteral("a,b，c")), (QStringList{"a", "b，c"}));
    EXPECT_EQ(GetGroupIDPath(w.Com("G1")), QStringLiteral("G1"));
    EXPECT_EQ(GetGroupIDPath(w.Root), QString());
    // A missing group is made in the active group when asked.
    const int before = static_cast<int>(w.Root->Items().size());
    // With creation allowed, the path that gave null above now yields a new group, and the root
    // has one child more.
    TBrimComponent *made = w.GetComByGroupIDPath(QStringLiteral("nope"), QString(), true);
    ASSERT_NE(dynamic_cast<TBrimGroup *>(made), nullptr);
    EXPECT_EQ(w.Root->Items().size(), before + 1);
}

TEST(UndoCommandPayload, EntryKeepsTheComponentXmlCompressedAndSortedByZOrder)
{
    TRealWorker w(QStringLiteral("UndoPage.xml"));
    TAddCmd cmd;
    // Z-orders 5, 2, 2 are stored as 2, 2, 5, the second 2 after the first.
    const char *xml[] = {
        "<control controlID=\"X5\" controlTypeID=\"Label\" zOrder=\"5\"/>",
        "<control controlID=\"X2a\" controlTypeID=\"Label\" zOrder=\"2\"/>",
        "<BrimAsset><control controlID=\"X2b\" controlTypeID=\"Label\" zOrder=\"2\"/></BrimAsset>",
    };
    // The same component is passed each time, yet the entries get z-orders 5 and 2: the value is
    // read from the XML and not from A1, whose own is 0.
    for (const char *x : xml)
        cmd.AddComponent(w.Com("A1"), QString::fromUtf8(x));
    ASSERT_EQ(cmd.Count(), 3);
    EXPECT_EQ(cmd.Entries()[0].ZOrder, 2);
    EXPECT_TRUE(DecompressUndoText(cmd.Entries()[0].Source).contains(QStringLiteral("X2a")));
    EXPECT_TRUE(DecompressUndoText(cmd.Entries()[1].Source).contains(QStringLiteral("X2b")));
    EXPECT_EQ(cmd.Entries()[2].ZOrder, 5);
    const QString text = DecompressUndoText(cmd.Entries()[2].Source);
    // A bare control is wrapped in a BrimAsset root before it is stored, so payloads have the same
    // outer form whether the caller passed the root or not.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<BrimAsset>\n  <control"))) << text.toStdString();
    // Unreadable XML is refused before an entry is made, so the command keeps its three entries
    // and stays usable.
    EXPECT_THROW(cmd.AddComponent(w.Com("A1"), QStringLiteral("<control")), EBrimError);
    EXPECT_EQ(cmd.Count(), 3);
    // Without XML: appended, empty payload.
    cmd.AddComponent(w.Com("C3"));
    EXPECT_EQ(cmd.Entries()[3].GroupPath, QStringLiteral("G1"));
    EXPECT_TRUE(cmd.Entries()[3].Source.isEmpty());
}

TEST(UndoCommandProperty, EqualValuesMakeNoValidCommand)
{
    TRealWorker w(QStringLiteral("UndoPage.xml"));
    TPropertyCmd cmd;
    cmd.AddPropValue(w.Com("A1"), "X", 10, 10, false, false);
    // The equal pair is stored all the same; it is IsValid that turns the command down. Content
    // and validity are therefore two different questions.
    EXPECT_EQ(cmd.ContentCount(), 1);
    EXPECT_FALSE(cmd.IsValid());
    TPropertyCmd compressed;
    // With the first flag set, the equal values are no longer recognised as equal, and the command
    // counts as valid.
    compressed.AddPropValue(w.Com("A1"), "Caption", "a", "a", true, false);
    EXPECT_TRUE(compressed.IsValid());
}

TEST(UndoCommandOrder, MissingComponentStopsTheOrderCommand)
{
    TRealWorker w(QStringLiteral("UndoPage.xml"));
    auto *cmd = new TOrderCmd;
    cmd->AddComponent(w.Com("A1"), 0, 3);
    cmd->AddComponent(w.Com("B2"), 0, 3);
    w.Com("A1")->DoChangeZOrder(3, false);
    w.Com("B2")->DoChangeZOrder(3, false);
    w.Manager.AddCommand(cmd);
    // Deleted after the command was added, so undo looks for a component that the page no longer
    // has.
    w.Root->DeleteCom2(w.Com("B2"), false, false, false);
    w.Manager.Undo();
    EXPECT_EQ(w.Com("A1")->ZOrder(), 0);
    // The missing B2 ends the command before it selects anything. It isn't treated as a failure,
    // though: the stack is kept, and redo stays possible, unlike with the damaged payload.
    EXPECT_TRUE(w.Selected.isEmpty());
    EXPECT_TRUE(w.Manager.CanRedo());
}

} // namespace

namespace {

TEST(UndoRecorder, BatchIsOneStepAndFreedComponentsAreRecordedFromTheirText)
{
    TRealWorker w(QStringLiteral("UndoPage.xml"));
    TUndoRecorder recorder(&w);
    const QString before = w.PageXml();

    // A deletion whose components are gone when it is recorded, plus a move
    // of another component, as one step.
    recorder.BeginBatch();
    // Batches nest. The inner EndBatch leaves nothing in the manager yet, even with true; the step
    // is added when the outermost batch ends.
    recorder.BeginBatch();
    // The entry is built from the living component, and the recorder gets it after the deletion:
    // it must hold all that is needed to make C3 again.
    QList<TDeleteUndoEntry> entries{TBrimGroup::DeleteUndoEntry(w.Com("C3"))};
    w.GroupOf("G1")->DeleteCom2(w.Com("C3"), false, false, false);
    recorder.AddDeleteUndo(entries);
    recorder.EndBatch(true);
    EXPECT_FALSE(w.Manager.CanUndo());
    recorder.AddOrderUndo(w.Com("E5"), 3, 0);
    w.Com("E5")->DoChangeZOrder(0, false);
    // Here the new value comes before the old one, 60 and then 10, the other way round than in
    // AddPropValue. Swapped, undo would leave X at 60 and the comparison below would fail.
    recorder.AddPropertyUndo({{w.Com("A1"), QStringLiteral("X"), 60, 10}});
    w.Com("A1")->SetX(60);
    recorder.EndBatch(true);
    ASSERT_EQ(w.Manager.CurrentPage()->Count(), 1);
    // Deletion, move and property change are held together in one array command, which is why one
    // undo is enough to restore the page.
    EXPECT_NE(dynamic_cast<TCmdArray *>(w.Manager.CurrentPage()->Command(0)), nullptr);

    w.Manager.Undo();
    EXPECT_EQ(w.PageXml().toStdString(), before.toStdString());

    // A batch ended without recording leaves nothing; empty records are dropped.
    recorder.BeginBatch();
    recorder.AddLockUndo({w.Com("A1")}, LtLock);
    recorder.EndBatch(false);
    recorder.AddCreateUndo({});
    recorder.AddOrdersUndo({{w.Com("A1"), 2, 2}});
    // The undone batch still counts as the one step, so neither the dropped batch nor the two
    // empty records have added anything.
    EXPECT_EQ(w.Manager.CurrentPage()->Count(), 1);
    recorder.AddLockSizeUndo({w.Com("B2")}, LtUnLock);
    recorder.AddGroupUndo(w.Com("G1"), GtUnEditGroup, {});
    EXPECT_EQ(w.Manager.CurrentPage()->Count(), 2);
    EXPECT_TRUE(w.Manager.CanUndo());
}

} // namespace
