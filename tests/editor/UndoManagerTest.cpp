/*
 * Drives the undo manager with logging commands and compares what ran, what was freed and where
 * the stack position ended up. The fixture wires a page node, a worker and a manager together, and
 * the parameterised suites replay tables of steps on that same wiring. Later tests work without
 * the fixture: they cover creation without a worker, recording without a page, command arrays, key
 * parsing and the compressed text payload. Commands belong to the manager once it has accepted
 * them, so the tests follow their fate through the log rather than through pointers.
 */
#include "UndoFakes.h"

#include "editor/UUndo.h"
#include "talvik/TalvikError.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace undofakes;

namespace {

class UndoManagerTest : public ::testing::Test
{
protected:
    UndoManagerTest() : Node(nullptr, QStringLiteral("P1"))
    {
        // Worker and manager refer to each other. The manager takes the worker in its constructor,
        // so the worker's pointer back can only be filled in afterwards.
        Worker.Page = &Node;
        Manager = std::make_unique<TUndoManager>(&Worker);
        Worker.Manager = Manager.get();
        // Without a page ID there is no current page, and AddCommand would raise.
        Manager->SetPageID(QStringLiteral("P1"));
    }

    // The returned pointer is only borrowed. It dangles as soon as the manager frees the command,
    // which for a disabled manager happens inside AddCommand itself.
    TTestCmd *Add(int AId)
    {
        auto *cmd = new TTestCmd(Log, AId);
        Manager->AddCommand(cmd);
        return cmd;
    }

    // Members are destroyed in reverse order, so Manager goes first and any command it frees can
    // still write to Log. Moving Log below Manager would break that.
    TCmdLog Log;
    TBrimPage Node;
    TNullUndoWorker Worker;
    std::unique_ptr<TUndoManager> Manager;
};

TEST_F(UndoManagerTest, OneHundredFiftyCommandsLeaveTheNewestNinetyNine)
{
    for (int i = 0; i < 150; ++i)
        Add(i);
    TUndoPage *page = Manager->CurrentPage();
    EXPECT_EQ(page->Count(), 99);
    EXPECT_EQ(page->Header(), 99);
    QList<int> oldest;
    // 150 added less 99 kept makes 51 freed, numbers 0 to 50. Comparing whole lists also checks
    // that the oldest went first.
    for (int i = 0; i < 51; ++i)
        oldest << i;
    EXPECT_EQ(Log.Freed, oldest);
    // The oldest one left is number 51: undoing everything reaches it last.
    for (int i = 0; i < 99; ++i)
        Manager->Undo();
    EXPECT_EQ(Log.Calls.last(), QStringLiteral("undo 51"));
    EXPECT_FALSE(Manager->CanUndo());
    EXPECT_TRUE(Manager->CanRedo());
}

TEST_F(UndoManagerTest, UndoRevertsNewestAndRedoReappliesInOrder)
{
    Add(1);
    Add(2);
    Add(3);
    Manager->Undo();
    Manager->Undo();
    Manager->Redo();
    EXPECT_EQ(Log.Calls, (QStringList{"undo 3", "undo 2", "redo 2"}));
    // Header counts the commands currently applied: 3 added, 2 undone, 1 redone gives 2.
    EXPECT_EQ(Manager->CurrentPage()->Header(), 2);
    // At the ends nothing runs.
    Manager->Redo();
    // The redo just before this one re-applied command 3 as the fourth logged call, so this one
    // finds nothing left and must not log.
    Manager->Redo();
    EXPECT_EQ(Log.Calls.size(), 4);
    EXPECT_FALSE(Manager->CanRedo());
}

TEST_F(UndoManagerTest, AddingAfterUndoFreesTheRedoTail)
{
    Add(1);
    Add(2);
    Add(3);
    Manager->Undo();
    Manager->Undo();
    Add(4);
    // The undone commands are freed from the newest end, 3 before 2. Commands 1 and 4 remain,
    // which gives the count of 2 below.
    EXPECT_EQ(Log.Freed, (QList<int>{3, 2}));
    EXPECT_FALSE(Manager->CanRedo());
    EXPECT_EQ(Manager->CurrentPage()->Count(), 2);
}

// One row: a sequence of steps and, after each, whether the page node reads
// modified. "mod" marks the node modified, as an edit would.
struct TSavePointCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char *Name;
    std::vector<std::pair<std::string, bool>> Steps;
    bool Special = false;
};

class SavePointTest : public UndoManagerTest, public ::testing::WithParamInterface<TSavePointCase>
{
};

TEST_P(SavePointTest, ModifiedFlagFollowsTheSavePoint)
{
    const TSavePointCase &c = GetParam();
    Node.SetIsSpecialModified(c.Special);
    Node.SetIsModified(false);
    int next = 0;
    int stepNo = 0;
    // All steps of a row act on the same manager, and the flag is compared after each. An unknown
    // step name ends the row, because FAIL returns from the test body.
    for (const auto &[step, expected] : c.Steps) {
        if (step == "add")
            Add(next++);
        else if (step == "add100")
            for (int i = 0; i < 100; ++i)
                Add(next++);
        else if (step == "undo")
            Manager->Undo();
        else if (step == "undo99")
            for (int i = 0; i < 99; ++i)
                Manager->Undo();
        else if (step == "redo")
            Manager->Redo();
        else if (step == "save") {
            // A save has two halves: the manager notes its current position as the save point, and
            // the test resets the node's flag itself.
            Manager->SetProjectSaveState();
            Node.SetIsModified(false);
        } else if (step == "mod")
            Node.SetIsModified(true);
        else if (step == "clear")
            Manager->Clear();
        else
            FAIL() << "unknown step " << step;
        EXPECT_EQ(Node.IsModified(), expected) << c.Name << ", step " << stepNo << " (" << step << ")";
        ++stepNo;
    }
}

// Two rows show why comparing positions alone is not enough. In SavePointLostByNewBranch the stack
// is saved at 3, goes to 2, and a new command brings it to 3 again; that third command is a
// different one, so coming back to 3 must not clear the flag. In EmptySavePointPushedOut 100
// commands are added and 99 kept, so after 99 undos the position is 0, yet the first command is
// still applied and the page differs from what was saved.
INSTANTIATE_TEST_SUITE_P(
    Table, SavePointTest,
    ::testing::Values(
        // Save at 3, undo to 2: left as it was; redo back to 3: cleared.
        TSavePointCase{"RedoBackToSavePoint",
                       {{"add", false}, {"add", false}, {"add", false}, {"save", false}, {"mod", true},
                        {"undo", true}, {"redo", false}}},
        // Undoing to the save point also clears the flag.
        TSavePointCase{"UndoBackToSavePoint",
                       {{"add", false}, {"add", false}, {"save", false}, {"add", false}, {"mod", true},
                        {"undo", false}}},
        // A node flagged as specially modified is never cleared.
        TSavePointCase{"SpecialModifiedStays",
                       {{"add", false}, {"save", false}, {"add", false}, {"mod", true}, {"undo", true}},
                       true},
        // Save at 3, undo to 2, add: the save point is lost for good.
        TSavePointCase{"SavePointLostByNewBranch",
                       {{"add", false}, {"add", false}, {"add", false}, {"save", false}, {"undo", false},
                        {"add", false}, {"mod", true}, {"undo", true}, {"redo", true}, {"undo", true},
                        {"undo", true}}},
        // Save with an empty stack, push the empty state out with 100
        // commands, undo all 99: never cleared.
        TSavePointCase{"EmptySavePointPushedOut",
                       {{"save", false}, {"add100", false}, {"mod", true}, {"undo99", true}}},
        // A fresh page counts as saved at position 0.
        TSavePointCase{"FreshPageIsSavedAtZero", {{"add", false}, {"mod", true}, {"undo", false}}},
        // Clearing the stack loses the save point.
        TSavePointCase{"ClearLosesSavePoint",
                       {{"add", false}, {"save", false}, {"clear", false}, {"add", false}, {"mod", true},
                        {"undo", true}}}),
    [](const ::testing::TestParamInfo<TSavePointCase> &info) { return std::string(info.param.Name); });

TEST_F(UndoManagerTest, EmptyPageIDKeepsThePageAndDoesNotEnable)
{
    Add(1);
    Manager->SetEnable(false);
    Manager->SetPageID(QString());
    EXPECT_EQ(Manager->PageID(), QStringLiteral("P1"));
    EXPECT_FALSE(Manager->Enable());
    // Setting a real ID enables the manager even when that page is already the current one.
    Manager->SetPageID(QStringLiteral("P1"));
    EXPECT_TRUE(Manager->Enable());
}

TEST_F(UndoManagerTest, DisabledManagerFreesNewCommandsAndDoesNothing)
{
    Add(1);
    Manager->SetEnable(false);
    EXPECT_FALSE(Manager->CanUndo());
    Add(2);
    EXPECT_EQ(Log.Freed, QList<int>{2});
    Manager->Undo();
    // Clear is ignored as well while disabled; command 1 is still there when the count is checked
    // at the end.
    Manager->Clear();
    EXPECT_TRUE(Log.Calls.isEmpty());
    Manager->SetEnable(true);
    EXPECT_TRUE(Manager->CanUndo());
    EXPECT_EQ(Manager->CurrentPage()->Count(), 1);
}

TEST_F(UndoManagerTest, InvalidCommandIsFreedUnrecorded)
{
    auto *cmd = new TTestCmd(Log, 7);
    // Has to be set before AddCommand, which decides on the spot, so the fixture's Add cannot be
    // used here.
    cmd->Valid = false;
    Manager->AddCommand(cmd);
    EXPECT_EQ(Log.Freed, QList<int>{7});
    EXPECT_FALSE(Manager->CanUndo());
}

TEST_F(UndoManagerTest, CommandsGetTheWorkerWhenRecorded)
{
    TTestCmd *cmd = Add(1);
    EXPECT_EQ(cmd->PageWorker(), &Worker);
}

TEST(UndoManagerCreate, WithoutWorkerRaises)
{
    try {
        TUndoManager manager(nullptr);
        // The exception is caught by hand instead of with EXPECT_THROW because its message is
        // compared too.
        FAIL() << "no exception";
    } catch (const EBrimError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"Worker\" not a TBrimPageWorker object."));
    }
}

TEST(UndoManagerCreate, AddWithoutCurrentPageRaisesAndLeavesTheCommandToTheCaller)
{
    TNullUndoWorker worker;
    TUndoManager manager(&worker);
    TCmdLog log;
    // The test keeps ownership and passes a bare pointer. If the manager freed the command before
    // raising, it would be deleted twice. The log is declared first so that the command's
    // destructor can still write to it.
    auto cmd = std::make_unique<TTestCmd>(log, 1);
    try {
        manager.AddCommand(cmd.get());
        FAIL() << "no exception";
    } catch (const EBrimError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The undo page is null."));
    }
    EXPECT_TRUE(log.Freed.isEmpty());
    // The recording procedures free it and go on; nothing may crash here.
    manager.Undo();
    manager.Redo();
}

TEST_F(UndoManagerTest, PagesKeepSeparateStacks)
{
    Add(1);
    Add(2);
    Manager->Undo();
    Manager->SetPageID(QStringLiteral("P2"));
    EXPECT_FALSE(Manager->CanUndo());
    Add(3);
    // Coming back to P1 must restore its position as well as its commands: two recorded, one of
    // them undone.
    Manager->SetPageID(QStringLiteral("P1"));
    EXPECT_EQ(Manager->CurrentPage()->Count(), 2);
    EXPECT_EQ(Manager->CurrentPage()->Header(), 1);
    EXPECT_TRUE(Manager->CanRedo());
    Manager->SetPageID(QStringLiteral("P2"));
    EXPECT_EQ(Manager->CurrentPage()->Count(), 1);
}

// A command that fails while it runs empties the page's stack; nothing
// propagates, the notification still comes, and the save point is gone.
struct TFailCase
{
    const char *Name;
    // True makes command 2 fail while it is being undone, false while it is being redone.
    bool InUndo;
};

class CommandFailureTest : public UndoManagerTest, public ::testing::WithParamInterface<TFailCase>
{
};

TEST_P(CommandFailureTest, FailingCommandEmptiesTheStack)
{
    int notified = 0;
    Manager->OnUndoHappened = [&](TUndoManager *sender) {
        EXPECT_EQ(sender, Manager.get());
        ++notified;
    };
    Add(1);
    // The save point lies at position 1, just where a successful undo of command 2 would arrive.
    // The modified flag would be cleared there, so finding it still set at the end shows that the
    // save point went with the stack.
    Manager->SetProjectSaveState();
    TTestCmd *failing = Add(2);
    Add(3);
    // Takes command 3 off, so that command 2 is next in line.
    Manager->Undo();
    if (GetParam().InUndo) {
        failing->FailExecute = true;
        Node.SetIsModified(true);
        EXPECT_NO_THROW(Manager->Undo());
    } else {
        // Command 2 must first be undone successfully to give the redo something to re-apply.
        Manager->Undo();
        failing->FailUnExecute = true;
        Node.SetIsModified(true);
        EXPECT_NO_THROW(Manager->Redo());
    }
    // The failing call notifies too. The undo row has undo 3 and the failed undo 2, the redo row
    // has undo 3, undo 2 and the failed redo 2.
    EXPECT_EQ(notified, GetParam().InUndo ? 2 : 3);
    EXPECT_FALSE(Manager->CanUndo());
    EXPECT_FALSE(Manager->CanRedo());
    EXPECT_EQ(Manager->CurrentPage()->Count(), 0);
    EXPECT_EQ(Manager->CurrentPage()->Header(), 0);
    EXPECT_TRUE(Manager->CurrentPage()->IsSavePointLost());
    // All three commands are gone, including the failing one and the undone command 3, so the
    // pointer in failing must not be used from here on.
    EXPECT_EQ(Log.Freed.size(), 3);
    // The save point check found nothing to clear.
    EXPECT_TRUE(Node.IsModified());
    // The page goes on recording.
    Add(4);
    EXPECT_TRUE(Manager->CanUndo());
}

INSTANTIATE_TEST_SUITE_P(Table, CommandFailureTest,
                         ::testing::Values(TFailCase{"Undo", true}, TFailCase{"Redo", false}),
                         [](const ::testing::TestParamInfo<TFailCase> &info) { return std::string(info.param.Name); });

TEST(UndoCommandArray, RevertsBackwardsAndReappliesForwards)
{
    TCmdLog log;
    TCmdArray array;
    EXPECT_FALSE(array.IsValid());
    array.AddCommand(new TTestCmd(log, 1));
    array.AddCommand(new TTestCmd(log, 2));
    array.AddCommand(new TTestCmd(log, 3));
    TNullUndoWorker worker;
    // The worker is set after the commands were added and has to reach those already in the array;
    // index 2 is the last of the three.
    array.SetPageWorker(&worker);
    EXPECT_EQ(array.Command(2)->PageWorker(), &worker);
    array.Execute();
    array.UnExecute();
    EXPECT_EQ(log.Calls, (QStringList{"undo 3", "undo 2", "undo 1", "redo 1", "redo 2", "redo 3"}));
}

TEST(UndoCommandBase, SetPageWorkerRefusesNone)
{
    TCmdLog log;
    TTestCmd cmd(log, 1);
    EXPECT_THROW(cmd.SetPageWorker(nullptr), EBrimError);
}

// Path and ID are the expected outputs, also for a row that raises.
struct TKeyCase
{
    const char *Key;
    const char *Path;
    const char *ID;
    bool Raises;
};

TEST(UndoCommandBase, ParseKeyTable)
{
    const TKeyCase cases[] = {
        {"|C1", "", "C1", false},
        {"G1|C1", "G1", "C1", false},
        {"G1,G2|C1", "G1,G2", "C1", false},
        {"G1|", "G1", "", false},
        {"C1", "", "-1", true},
    };
    for (const TKeyCase &c : cases) {
        // The outputs start with values no row expects, so a parser that left one untouched would
        // be noticed. The key without a bar raises, yet must still have set an empty path and the
        // ID -1.
        QString path = QStringLiteral("x"), id = QStringLiteral("y");
        bool raised = false;
        try {
            TCommandBase::ParseKey(QString::fromUtf8(c.Key), path, id);
        } catch (const EBrimError &) {
            raised = true;
        }
        EXPECT_EQ(raised, c.Raises) << c.Key;
        EXPECT_EQ(path, QString::fromUtf8(c.Path)) << c.Key;
        EXPECT_EQ(id, QString::fromUtf8(c.ID)) << c.Key;
    }
}

TEST(UndoPayload, CompressedTextIsZlibOfUtf16LittleEndian)
{
    const QString text = QStringLiteral("<BrimAsset>\n  <control caption=\"Grüße 你好\"/>\n</BrimAsset>\n");
    const QByteArray packed = CompressUndoText(text);
    // Independently inflated with zlib itself.
    QByteArray raw(text.size() * 2 + 16, '\0');
    // On entry this is the room in the buffer, and uncompress replaces it with the number of bytes
    // written. Two bytes per UTF-16 unit plus 16 spare leave room to notice a payload that is
    // slightly too long.
    uLongf size = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(raw.data()), &size,
                         reinterpret_cast<const Bytef *>(packed.constData()), static_cast<uLong>(packed.size())),
              Z_OK);
    raw.resize(static_cast<qsizetype>(size));
    // Exactly two bytes per unit means that neither a byte order mark nor a terminator was packed
    // along.
    ASSERT_EQ(raw.size(), text.size() * 2);
    EXPECT_EQ(static_cast<unsigned char>(raw[0]), '<');
    // The low byte comes first: '<' is 0x3C followed by 0x00.
    EXPECT_EQ(raw[1], '\0');
    EXPECT_EQ(DecompressUndoText(packed), text);
    // Empty text survives the round trip because it still packs to a zlib stream, whereas empty
    // bytes are refused as damaged in the next test.
    EXPECT_EQ(DecompressUndoText(CompressUndoText(QString())), QString());
}

TEST(UndoPayload, DamagedBytesRaise)
{
    const QByteArray packed = CompressUndoText(QStringLiteral("some component XML text"));
    EXPECT_THROW(DecompressUndoText(packed.left(packed.size() / 2)), EBrimError);
    QByteArray flipped = packed;
    // The zlib header takes bytes 0 and 1, so this alters the compressed data behind it. XOR with
    // a non-zero value is certain to change the byte.
    flipped[3] = static_cast<char>(flipped[3] ^ 0x5A);
    EXPECT_THROW(DecompressUndoText(flipped), EBrimError);
    EXPECT_THROW(DecompressUndoText(QByteArray("not zlib at all")), EBrimError);
    EXPECT_THROW(DecompressUndoText(QByteArray()), EBrimError);
}

} // namespace
