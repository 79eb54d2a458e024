// Every change a user can make in the project tree and its panels marks the
// project changed (the tree's "*", Save enabled, the question at closing),
// and the next save writes it: one table over every command.
#include "ProjectTreeFixture.h"

#include "support/UserInput.h"

#include "libs/vxcoms/VXControls.h"
#include "navigation/FrameMasterDisplay.h"
#include "navigation/FrameProjectPanel.h"
#include "navigation/FrameTrashDisplay.h"
#include "navigation/UBrimProjectTree.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

// What the saved file must hold: the page tree with each node's status and
// show flag, the trash, the masters and the project's outline-number switch.
QStringList StateLines(TBrimDocument *ADoc)
{
    // Turns the document into lines of text that can be compared before, after and once reopened.
    // Order and indentation record each node's place, so a move shows up as well as a rename: a
    // shown node A1 at depth 1 with status value 0 gives "  A1 s0". IDs and page contents are not
    // included.
    QStringList lines;
    std::function<void(TBrimAbstractNode *, int)> walk = [&](TBrimAbstractNode *ANode, int ADepth) {
        for (TBrimAbstractNode *child : ANode->AllNodeItems()) {
            lines << QString(ADepth * 2, u' ') + child->Title() + QStringLiteral(" s%1").arg(int(child->PageStatus()))
                         + (child->IsShowNode() ? QString() : QStringLiteral(" hidden"));
            walk(child, ADepth + 1);
        }
    };
    walk(ADoc->MainModule(), 0);
    lines << QStringLiteral("trash:");
    // Starting at depth 1 sets these nodes under their heading, so a page that goes from the tree
    // to the bin changes the text even if its title stays the same.
    walk(ADoc->TrashModule(), 1);
    lines << QStringLiteral("masters:");
    walk(ADoc->MasterModule(), 1);
    lines << QStringLiteral("index titles %1").arg(ADoc->ProjectParam()->Params.FIsShowIndexTitle);
    return lines;
}

// One row of the table. Run must alter something that StateLines() records, or the test fails the
// case as having changed nothing.
struct TCommandCase
{
    const char *Name;
    std::function<void(ProjectTreeTest &, TBrimProjectTree *)> Run;
    // What the command needs first, saved before the command runs.
    std::function<void(ProjectTreeTest &, TBrimProjectTree *)> Prepare = {};
};

// Page "B" in the bin, saved.
void BinPageB(ProjectTreeTest &t, TBrimProjectTree *tree)
{
    // The answer is set before the delete, which asks for confirmation.
    t.Answer(BrimResultYes);
    t.Select({"B"});
    tree->DeleteItem();
    ASSERT_TRUE(TrashNode(t.Manager->Document(), "B"));
}

// A master "Header", saved.
void AddMasterHeader(ProjectTreeTest &t, TBrimProjectTree *)
{
    t.Manager->Document()->AddMaster(QStringLiteral("Header"));
}

// The bin panel on screen, listing the bin.
TFrame_TrashDisplay *ShowBin(ProjectTreeTest &t, QWidget &AHost)
{
    AHost.resize(300, 700);
    // The panel is a child of the host, so the QWidget on the caller's stack deletes it when the
    // case ends.
    auto *trash = new TFrame_TrashDisplay(&AHost, t.Manager.get());
    AHost.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&AHost));
    trash->DisplayTrash();
    // The list is filled in the background, hence the wait. It expects exactly one entry, which is
    // what BinPageB leaves there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return trash->Lst_Trash()->count() == 1; }, 60000));
    return trash;
}

// The master panel listing the project's masters, the first one selected.
TFrame_MasterDisplay *MasterPanel(ProjectTreeTest &t, QWidget &AHost)
{
    auto *panel = new TFrame_MasterDisplay(&AHost, t.Manager.get());
    panel->RefreshMasters();
    panel->Lst_Master->setCurrentRow(0);
    // Requires at least one master in the project, as item(0) would be null otherwise.
    // AddMasterHeader provides it.
    panel->Lst_Master->item(0)->setSelected(true);
    return panel;
}

TBrimMasterPage *FirstMaster(ProjectTreeTest &t)
{
    const auto masters = t.Manager->Document()->MasterModule()->AllNodeItems();
    // Null for a project without masters, which the delete case uses as its proof. The cast relies
    // on the module holding nothing but master pages.
    return masters.isEmpty() ? nullptr : static_cast<TBrimMasterPage *>(masters.first());
}

} // namespace

TEST_F(ProjectTreeTest, EveryTreeAndPanelCommandMarksTheProjectChangedAndIsSaved)
{
    // Builds a command that selects nodes and runs an action. The inner lambda copies its
    // arguments, as it is called long after this one has returned; AData is copied as a bare
    // pointer, so what it points to must still exist then.
    auto run = [](TProjectAction AAction, const QStringList &ASelect, void *AData = nullptr) {
        return [=](ProjectTreeTest &t, TBrimProjectTree *tree) {
            t.Select(ASelect);
            // Asks first whether the action is enabled for this selection, so a disabled command
            // fails here with its number instead of quietly doing nothing.
            ASSERT_TRUE(tree->CanExecuteAction(AAction)) << int(AAction);
            tree->ExecuteAction(AAction, AData);
        };
    };
    auto key = [](Qt::Key AKey, Qt::KeyboardModifiers AMods, const QStringList &ASelect) {
        return [=](ProjectTreeTest &t, TBrimProjectTree *tree) {
            t.Select(ASelect);
            // The shortcut is sent to the tree as a key press, so the tree takes the focus first.
            tree->setFocus();
            QTest::keyClick(tree, AKey, AMods);
        };
    };
    // The button is passed as a pointer to member because the panel does not exist until the case
    // runs.
    auto panelButton = [](TVXSpeedButton *TFrame_ProjectPanel::*AButton, const QStringList &ASelect) {
        return [=](ProjectTreeTest &t, TBrimProjectTree *) {
            TFrame_ProjectPanel panel;
            panel.SetProjectManager(t.Manager.get());
            t.Select(ASelect);
            // Brings the buttons in line with the new selection; the check below needs the button
            // enabled, as a disabled one ignores click().
            panel.SetButtonEnabledState();
            TVXSpeedButton *button = panel.*AButton;
            ASSERT_TRUE(button->isEnabled());
            button->click();
        };
    };
    // Static, so that the addresses handed to run() stay valid until the cases use them.
    static TBrimPageStatus green = psGreen;
    static bool hide = false;
    const QList<TCommandCase> cases = {
        {"new page", run(paNewPage, {"A1"})},
        {"insert page", run(paInsertPage, {"B"})},
        {"new child page", run(paNewChildPage, {"B"})},
        {"new folder", run(paNewModule, {"B"})},
        {"new child folder", run(paNewChildModule, {"F"})},
        {"new page from the template button", run(paNewPageFromTemplate, {"Home"})},
        {"special page", run(paCreateSpecialPage, {"Home"})},
        {"move down", run(paMoveNext, {"Home"})},
        {"move up", run(paMovePrivious, {"B"})},
        {"move a child page up", run(paMovePrivious, {"A2"})},
        {"Ctrl+Down", key(Qt::Key_Down, Qt::ControlModifier, {"Home"})},
        {"Ctrl+Up", key(Qt::Key_Up, Qt::ControlModifier, {"B"})},
        {"panel's down arrow", panelButton(&TFrame_ProjectPanel::Btn_ProjectMoveDown, {"A"})},
        {"panel's up arrow", panelButton(&TFrame_ProjectPanel::Btn_ProjectMoveUp, {"F"})},
        {"clone without children", run(paCloneSingle, {"A"})},
        {"clone with children", run(paClone, {"A"})},
        {"copy and paste",
         [](ProjectTreeTest &t, TBrimProjectTree *tree) {
             t.Select({"B"});
             tree->ExecuteAction(paCopy, nullptr);
             // The selection moves between copy and paste, because the paste goes by what is
             // selected at that moment.
             t.Select({"Home"});
             tree->ExecuteAction(paPaste, nullptr);
         }},
        {"copy without children and paste",
         [](ProjectTreeTest &t, TBrimProjectTree *tree) {
             t.Select({"A"});
             ASSERT_TRUE(tree->CanExecuteAction(paCopySingle));
             tree->ExecuteAction(paCopySingle, nullptr);
             t.Select({"F"});
             tree->ExecuteAction(paPaste, nullptr);
         }},
        {"cut and paste",
         [](ProjectTreeTest &t, TBrimProjectTree *tree) {
             t.Select({"B"});
             tree->ExecuteAction(paCut, nullptr);
             t.Select({"F"});
             tree->ExecuteAction(paPaste, nullptr);
         }},
        {"move to",
         [](ProjectTreeTest &t, TBrimProjectTree *tree) {
             const QString folder = t.Item("F")->DataSource()->ID();
             // Takes the place of asking the user for a folder, so it must be set before the
             // action runs. The ID is copied into the lambda as a string.
             tree->ChoosePasteTarget = [folder](TClipboardType) { return folder; };
             t.Select({"B"});
             tree->ExecuteAction(paMoveTo, nullptr);
         }},
        {"copy to",
         [](ProjectTreeTest &t, TBrimProjectTree *tree) {
             const QString folder = t.Item("F")->DataSource()->ID();
             tree->ChoosePasteTarget = [folder](TClipboardType) { return folder; };
             t.Select({"B"});
             tree->ExecuteAction(paCopyTo, nullptr);
         }},
        {"gather into a new folder", run(paNewClassfiyModule, {"Home", "B"})},
        {"delete",
         [](ProjectTreeTest &t, TBrimProjectTree *tree) {
             t.Answer(BrimResultYes);
             t.Select({"B"});
             tree->ExecuteAction(paDelete, nullptr);
         }},
        {"rename",
         [](ProjectTreeTest &t, TBrimProjectTree *tree) {
             t.Select({"B"});
             tree->ItemRename(t.Item("B"), QStringLiteral("Renamed"));
         }},
        {"page status", run(paChangePageStatus, {"A1"}, &green)},
        {"folder status", run(paChangePageStatus, {"F"}, &green)},
        {"hide a page", run(paShowNode, {"A2"}, &hide)},
        {"drag into a folder",
         [](ProjectTreeTest &t, TBrimProjectTree *tree) {
             tree->resize(300, 400);
             // ItemRect() needs a tree that has been laid out, so this case shows it at a fixed
             // size.
             tree->show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(tree));
             // Replaces the real drag, which would run its own loop, with a call that does
             // nothing. The drop is then carried out by hand below.
             tree->DragService = [](const TBrimTreeItems &) {};
             t.Select({"B"});
             const QPoint p = tree->ItemRect(t.Item("B")).center();
             brim::test::UserPress(tree->viewport(), Qt::LeftButton, {}, p);
             QMouseEvent move(QEvent::MouseMove, p + QPoint(8, 0), tree->viewport()->mapToGlobal(p + QPoint(8, 0)),
                              Qt::NoButton, Qt::LeftButton, {});
             QApplication::sendEvent(tree->viewport(), &move);
             brim::test::UserRelease(tree->viewport(), Qt::LeftButton, {}, p + QPoint(8, 0));
             ASSERT_EQ(tree->DragList().size(), 1);
             const QRect r = tree->ItemRect(t.Item("F"));
             // Aims near the bottom edge of the folder's row and five indents to the right. The
             // marker has to be accepted first, as PerformDrop() is given no position.
             ASSERT_TRUE(tree->UpdateDragMarker(t.Item("F"), QPoint(5 * tree->indentation(), r.bottom() - 1)));
             ASSERT_TRUE(tree->PerformDrop(TDragSource{true, nullptr}));
         }},
        {"outline numbers switched on",
         [](ProjectTreeTest &t, TBrimProjectTree *) {
             TFrame_ProjectPanel panel;
             panel.SetProjectManager(t.Manager.get());
             panel.Btn_ShowIndexTitle->click();
         }},
        {"restore from the bin",
         [](ProjectTreeTest &t, TBrimProjectTree *) {
             QWidget host;
             TFrame_TrashDisplay *trash = ShowBin(t, host);
             ASSERT_EQ(trash->Lst_Trash()->count(), 1);
             trash->Lst_Trash()->setCurrentRow(0);
             // The restore target is chosen by a replaceable function too, set before MoveTo().
             const QString folder = t.Item("F")->DataSource()->ID();
             trash->ChooseRestoreTarget = [folder] { return folder; };
             trash->MoveTo();
             ASSERT_FALSE(TrashNode(t.Manager->Document(), "B"));
         },
         BinPageB},
        {"delete one page from the bin",
         [](ProjectTreeTest &t, TBrimProjectTree *) {
             QWidget host;
             TFrame_TrashDisplay *trash = ShowBin(t, host);
             ASSERT_EQ(trash->Lst_Trash()->count(), 1);
             trash->Lst_Trash()->setCurrentRow(0);
             t.Answer(BrimResultYes);
             trash->DeleteSelected(true);
             ASSERT_FALSE(TrashNode(t.Manager->Document(), "B"));
         },
         BinPageB},
        {"empty the bin",
         [](ProjectTreeTest &t, TBrimProjectTree *) {
             QWidget host;
             TFrame_TrashDisplay *trash = ShowBin(t, host);
             ASSERT_EQ(trash->Lst_Trash()->count(), 1);
             t.Answer(BrimResultYes);
             trash->DeleteAll();
             // The list empties over time, so the test waits for it before checking the bin in the
             // document itself.
             ASSERT_TRUE(QTest::qWaitFor([&] { return trash->Lst_Trash()->count() == 0; }, 60000));
             ASSERT_TRUE(t.Manager->Document()->TrashModule()->AllNodeItems().isEmpty());
         },
         BinPageB},
        {"rename a master",
         [](ProjectTreeTest &t, TBrimProjectTree *) {
             QWidget host;
             TFrame_MasterDisplay *panel = MasterPanel(t, host);
             TBrimMasterPage *master = FirstMaster(t);
             ASSERT_TRUE(master);
             panel->RenameMaster(master, QStringLiteral("Footer"));
             ASSERT_EQ(master->Title(), QStringLiteral("Footer"));
         },
         AddMasterHeader},
        {"delete a master",
         [](ProjectTreeTest &t, TBrimProjectTree *) {
             QWidget host;
             TFrame_MasterDisplay *panel = MasterPanel(t, host);
             TBrimMasterPage *master = FirstMaster(t);
             ASSERT_TRUE(master);
             panel->DeleteMaster(master);
             ASSERT_FALSE(FirstMaster(t));
         },
         AddMasterHeader},
    };
    for (const TCommandCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts each case on a fresh project, so that no command sees what an earlier one left.
        // Manager and Tree() are read anew afterwards, because SetUp() replaces them.
        TearDown();
        SetUp();
        if (c.Prepare) {
            c.Prepare(*this, Tree());
            // An ASSERT inside a helper or lambda leaves just that function, so the failure has to
            // be looked for here to end the test.
            if (HasFatalFailure())
                return;
        }
        // Saving first clears the changed mark, including that from Prepare. When it is set later,
        // the command set it.
        ASSERT_TRUE(Manager->Save());
        ASSERT_FALSE(Manager->CanSave());
        const QStringList before = StateLines(Manager->Document());
        c.Run(*this, Tree());
        if (HasFatalFailure())
            return;
        const QStringList after = StateLines(Manager->Document());
        // Guards the rest of the case: with no change, the comparison after reopening would pass
        // without proving anything.
        ASSERT_NE(after, before) << "the command changed nothing";
        EXPECT_TRUE(Manager->CanSave()) << "not marked changed";
        EXPECT_TRUE(Tree()->RootItem()->IsModified()) << "no \"*\" in the tree";
        ASSERT_TRUE(Manager->Save()) << Alerts().join('\n').toStdString();
        EXPECT_FALSE(Manager->CanSave());
        // QFile::copy() does not overwrite an existing file, so a leftover copy is removed first.
        QFile::remove(Path("copy.bx"));
        ASSERT_TRUE(QFile::copy(Manager->FileName(), Path("copy.bx")));
        // A second manager reads a copy, since the first still has the original open. What it
        // shows therefore comes from the file and not from memory.
        auto reopened = NewManager();
        ASSERT_TRUE(reopened->OpenProject(nullptr, nullptr, Path("copy.bx"), false));
        // Joined into plain strings so that a mismatch is printed as readable text, line by line.
        EXPECT_EQ(StateLines(reopened->Document()).join('\n').toStdString(), after.join('\n').toStdString());
    }
}
