// Writing the map back into the project on closing: nothing for an unchanged
// map, the trash, deleted folders, pasted copies, pages brought back from the
// bin, and a failure half-way that must leave the project as it was.
#include "MindMapFixture.h"
#include "support/UserInput.h"

#include "libs/vxlib/kit/UPromptWindows.h"
#include "talvik/TalvikError.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>

namespace {

// A file that cannot be opened gives an empty array and no error, so a comparison of two readings
// means something only while the project file exists.
QByteArray MindMapFileBytes(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

using MindMapApplyTest = MindMapProjectTest;

namespace {

TEST_F(MindMapApplyTest, UnchangedMapLeavesTheProjectUntouched)
{
    // The file bytes and the tree are taken before Open, so a change made by merely loading the
    // map would show up as well as one made by closing it.
    const QByteArray before = MindMapFileBytes(Manager->FileName());
    const QStringList tree = ProjectLines(Manager->Document()->MainModule());
    Open();
    // Looking around changes nothing.
    Select("A1");
    QTest::keyClick(Worker(), Qt::Key_Down);
    brim::test::UserClick(Presenter->Frame()->Btn_ScaleAdd, Qt::LeftButton);
    brim::test::UserClick(Presenter->Frame()->Btn_Close, Qt::LeftButton);
    // FOnClose passes false when nothing was applied, and the fixture turns that into "unchanged".
    // Moving the selection and zooming therefore must not count as edits.
    EXPECT_EQ(Closed, QStringList({"unchanged"}));
    EXPECT_FALSE(Manager->Document()->IsModified());
    EXPECT_FALSE(Manager->CanSave());
    EXPECT_EQ(ProjectLines(Manager->Document()->MainModule()), tree);
    EXPECT_EQ(MindMapFileBytes(Manager->FileName()), before);
}

TEST_F(MindMapApplyTest, TrashListShowsAPlaceholderWithoutStoringIt)
{
    Open();
    TTrashContent *trash = Presenter->TrashContent();
    ASSERT_EQ(trash->count(), 1);
    EXPECT_EQ(trash->item(0)->text(), QStringLiteral("T"));
    EXPECT_FALSE(trash->item(0)->icon().isNull());
    // The cast relies on the fixture having put a single page, T, in the trash. The list item has
    // an icon while the page's own thumb stays null, so the picture belongs to the list and would
    // not reach the project on saving.
    auto *page = static_cast<TBrimPage *>(Manager->Document()->TrashModule()->AllNodeItems().first());
    EXPECT_TRUE(page->Thumb().isNull());
    EXPECT_FALSE(Manager->Document()->IsModified());
    // Showing the bin through its button.
    brim::test::UserClick(Presenter->Frame()->Btn_Trash, Qt::LeftButton);
    EXPECT_TRUE(Presenter->Frame()->Rect_Trash->isVisible());
}

TEST_F(MindMapApplyTest, EditsLandInTheProjectAndItsFile)
{
    TBrimDocument *doc = Manager->Document();
    // The root's children are Home, A, F and B, so index 2 is F and index 1 is A. The IDs are read
    // now because both pages leave these places later in the test.
    const QString p1 = doc->MainModule()->NodeItems().at(2)->NodeItems().first()->ID();
    const QString a1 = doc->MainModule()->NodeItems().at(1)->NodeItems().first()->ID();
    Open();
    // A copy of P1 (with its components) under B, twice.
    Select("P1");
    QTest::keyClick(Worker(), Qt::Key_C, Qt::ControlModifier);
    Select("B");
    // A copy stays on the clipboard after pasting, so the second Ctrl+V gives another P1. B stays
    // selected after the first paste, which makes the two copies siblings.
    QTest::keyClick(Worker(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(Worker(), Qt::Key_V, Qt::ControlModifier);
    // The folder F goes (P1 to the trash), A1 goes to the trash.
    Select("F");
    QTest::keyClick(Worker(), Qt::Key_Delete);
    Select("A1");
    QTest::keyClick(Worker(), Qt::Key_Delete);
    // Deleted pages join the bin behind T in the order of deletion. The folder F adds no entry of
    // its own, just its page P1.
    EXPECT_EQ(Presenter->TrashContent()->TrashPageList(), QStringList({doc->TrashModule()->AllNodeItems().first()->ID(), p1, a1}));
    // T comes back from the bin under Home.
    TTrashContent *trash = Presenter->TrashContent();
    // The caller owns the data that mimeData returns. The three events below store the bare
    // pointer, so this object has to outlive them.
    std::unique_ptr<QMimeData> mime(trash->mimeData({trash->item(0)}));
    const QPoint onHome = CentreOf(Node("Home"));
    // Enter, move and drop are sent in the order Qt delivers them in a real drag, and sendEvent
    // handles each before returning, so events on the stack are enough.
    QDragEnterEvent enter(onHome, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(Viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(onHome, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(Viewport(), &move);
    QDropEvent drop(QPointF(onHome), Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(Viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The bin held T, P1 and A1. Dropping T on Home takes it out of the list and leaves two.
    EXPECT_EQ(trash->count(), 2);
    // A new page made in the map.
    Select("A2");
    QTest::keyClick(Worker(), Qt::Key_Tab);
    // Tab opens the title editor of the new page, so the text and the Return go to the editor and
    // not to the diagram.
    QTest::keyClicks(Worker()->SelectedNode()->Editor(), QStringLiteral("Fresh"));
    QTest::keyClick(Worker()->SelectedNode()->Editor(), Qt::Key_Return);
    EXPECT_EQ(MapLines(), QStringList({"Home", "  T", "A", "  A2", "    Fresh", "B", "  P1", "  P1"}));

    brim::test::UserClick(Presenter->Frame()->Btn_Close, Qt::LeftButton);
    // A failed apply leaves Closed empty and puts its text in Errors, which is why the assertion
    // prints them.
    ASSERT_EQ(Closed, QStringList({"applied"})) << Errors.join('\n').toStdString();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ProjectLines(doc->MainModule()), QStringList({"Home", "  T", "A", "  A2", "    Fresh", "B", "  P1", "  P1"}));
    EXPECT_EQ(ProjectLines(doc->TrashModule()), QStringList({"P1", "A1"}));
    // A page made in the map has no ID until it is applied. A node found under the empty ID would
    // mean that one reached the project without getting its own.
    EXPECT_EQ(doc->FindNodeByID(QString()), nullptr);
    // With F deleted the root holds Home, A and B, so B has moved from index 3 to index 2.
    TBrimAbstractNode *b = doc->MainModule()->NodeItems().at(2);
    const QList<TBrimAbstractNode *> copies = b->NodeItems();
    ASSERT_EQ(copies.size(), 2);
    // P1 still exists in the trash under its old ID, so each copy needs a new one, different from
    // the source and from the other copy. The component IDs, in contrast, are carried over as they
    // are.
    EXPECT_NE(copies.at(0)->ID(), p1);
    EXPECT_NE(copies.at(1)->ID(), copies.at(0)->ID());
    EXPECT_EQ(ControlIDs(static_cast<TBrimAbstractPage *>(copies.at(0))), QStringList({"c-one", "c-two"}));
    EXPECT_EQ(ControlIDs(static_cast<TBrimAbstractPage *>(copies.at(1))), QStringList({"c-one", "c-two"}));
    // The source page kept its own components in the trash.
    EXPECT_EQ(ControlIDs(static_cast<TBrimAbstractPage *>(doc->TrashModule()->FindNodeByID(p1))),
              QStringList({"c-one", "c-two"}));

    // Saved and opened again, the file holds the same tree.
    ASSERT_TRUE(Manager->Save());
    // QFile::copy does not overwrite an existing file, so an earlier copy has to go first. Opening
    // the copy in a second manager checks what was written to disk and not what the first document
    // holds in memory.
    QFile::remove(Path("again.bl"));
    ASSERT_TRUE(QFile::copy(Manager->FileName(), Path("again.bl")));
    auto other = NewManager();
    ASSERT_TRUE(other->OpenProject(nullptr, nullptr, Path("again.bl"), false));
    EXPECT_EQ(ProjectLines(other->Document()->MainModule()),
              QStringList({"Home", "  T", "A", "  A2", "    Fresh", "B", "  P1", "  P1"}));
    EXPECT_EQ(ProjectLines(other->Document()->TrashModule()), QStringList({"P1", "A1"}));
    TBrimAbstractNode *copy = other->Document()->MainModule()->NodeItems().at(2)->NodeItems().first();
    EXPECT_EQ(ControlIDs(static_cast<TBrimAbstractPage *>(copy)), QStringList({"c-one", "c-two"}));
}

TEST_F(MindMapApplyTest, FailureHalfWayLeavesTheProjectAsItWas)
{
    const struct
    {
        // Step is the name the presenter hands to ApplyProbe and Nth is the call of that name
        // which fails. With {"bind", 8} seven bind calls pass and the eighth throws, so part of
        // the work is already done. If the count were not reached, nothing would throw and the
        // check for an empty Closed would fail.
        const char *Step;
        int Nth;
    } cases[] = {{"bind", 1}, {"bind", 8}, {"commit", 1}};
    TBrimDocument *doc = Manager->Document();
    const QStringList tree = ProjectLines(doc->MainModule());
    const QStringList trashTree = ProjectLines(doc->TrashModule());
    const QByteArray bytes = MindMapFileBytes(Manager->FileName());
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Step << " " << c.Nth);
        Presenter.reset();
        Closed.clear();
        Errors.clear();
        Open();
        // Copies, a new folder, a move and a deletion: every kind of change.
        Select("P1");
        QTest::keyClick(Worker(), Qt::Key_C, Qt::ControlModifier);
        Select("B");
        QTest::keyClick(Worker(), Qt::Key_V, Qt::ControlModifier);
        // B is still selected after the paste, so Ctrl+Tab puts the new folder beside the copy of
        // P1. Return in the editor keeps the proposed title "Folder".
        QTest::keyClick(Worker(), Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(Worker()->SelectedNode()->Editor(), Qt::Key_Return);
        Select("A1");
        QTest::keyClick(Worker(), Qt::Key_Delete);
        ASSERT_TRUE(Worker()->MoveNodeToParent(Node("A2"), Node("F")));
        int seen = 0;
        Presenter->ApplyProbe = [&](const char *AStep) {
            // The && counts just the calls whose step matches, because ++seen is not evaluated for
            // other names. The counter starts again at zero in each case.
            if (QLatin1String(AStep) == QLatin1String(c.Step) && ++seen == c.Nth)
                throw ETalvikError(QStringLiteral("disk gone"));
        };
        brim::test::UserClick(Presenter->Frame()->Btn_Close, Qt::LeftButton);
        // A failed apply must neither close nor release the map: the user keeps the edits and can
        // try again. The document has to show its old trees and an unmodified state, and the file
        // its old bytes.
        EXPECT_TRUE(Closed.isEmpty());
        EXPECT_EQ(Errors, QStringList({"disk gone"}));
        EXPECT_TRUE(Worker()->IsEnable());
        EXPECT_FALSE(Presenter->IsReleased());
        EXPECT_EQ(ProjectLines(doc->MainModule()), tree);
        EXPECT_EQ(ProjectLines(doc->TrashModule()), trashTree);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_TRUE(doc->CanUpdate());
        EXPECT_EQ(MindMapFileBytes(Manager->FileName()), bytes);
        // With the failure gone, the same map applies.
        Presenter->ApplyProbe = nullptr;
        // The edits are still in the diagram, so a second click on the button is enough. A2 now
        // follows P1 under F, A is left without children, and B holds the copy and the folder.
        brim::test::UserClick(Presenter->Frame()->Btn_Close, Qt::LeftButton);
        EXPECT_EQ(Closed, QStringList({"applied"}));
        EXPECT_EQ(ProjectLines(doc->MainModule()),
                  QStringList({"Home", "A", "F", "  P1", "  A2", "B", "  P1", "  Folder"}));
        // Back to the saved project for the next case.
        Presenter.reset();
        Manager.reset();
        Manager = NewManager();
        ASSERT_TRUE(Manager->OpenProject(nullptr, nullptr, Path("map.bl"), false));
        // The old document went with the old manager, so doc must be fetched again before the next
        // round uses it.
        doc = Manager->Document();
    }
}

TEST_F(MindMapApplyTest, APageMissingFromTheProjectStopsTheApply)
{
    TBrimDocument *doc = Manager->Document();
    Open();
    Select("A2");
    // Without an edit the map would close as "unchanged" and not try to apply, so a new page is
    // added first.
    QTest::keyClick(Worker(), Qt::Key_Tab);
    QTest::keyClick(Worker()->SelectedNode()->Editor(), Qt::Key_Return);
    // B leaves the project behind the map's back.
    TBrimAbstractNode *b = doc->MainModule()->NodeItems().at(3);
    // Index 3 is B, after Home, A and F. The modified flag is cleared and the tree recorded after
    // the removal, so the checks below see just what the failed apply might have changed.
    doc->MainModule()->RemoveNode(b, true);
    doc->SetIsModified(false);
    const QStringList tree = ProjectLines(doc->MainModule());
    brim::test::UserClick(Presenter->Frame()->Btn_Close, Qt::LeftButton);
    EXPECT_TRUE(Closed.isEmpty());
    EXPECT_EQ(Errors, QStringList({"UnKnown Error."}));
    EXPECT_EQ(ProjectLines(doc->MainModule()), tree);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(MindMapApplyTest, DoubleClickAppliesThenNamesThePage)
{
    Open();
    Select("A1");
    // Insert adds a child page under A1 and Return keeps its title "Page". The double click then
    // lands on that new node, which is the selected one.
    QTest::keyClick(Worker(), Qt::Key_Insert);
    QTest::keyClick(Worker()->SelectedNode()->Editor(), Qt::Key_Return);
    brim::test::UserDClick(Viewport(), Qt::LeftButton, {}, CentreOf(Worker()->SelectedNode()));
    // The new page had no ID in the map: nothing to open, but the map applied.
    EXPECT_EQ(Closed, QStringList({"applied:"}));
    EXPECT_EQ(ProjectLines(Manager->Document()->MainModule()),
              QStringList({"Home", "A", "  A1", "    Page", "  A2", "F", "  P1", "B"}));
}

TEST_F(MindMapApplyTest, LargeMapsShowTheGeneratingOverlayWhileApplying)
{
    const struct
    {
        // Five extra nodes must stay under the size at which the overlay appears and two hundred
        // must pass it. The limit itself is not pinned down here.
        int Added;
        bool Overlay;
    } cases[] = {{5, false}, {200, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Added);
        Presenter.reset();
        Closed.clear();
        Open();
        Select("B");
        for (int i = 0; i < c.Added; ++i) {
            Worker()->NewChildNode();
            Worker()->SelectedNode()->SetIsEditTitle(false);
            // NewChildNode selects the node it makes. Without going back to B the next one would
            // become its child, giving a deep chain where a flat row of siblings is wanted.
            Worker()->SetSel(Node("B"));
        }
        bool shown = false;
        QString prompt;
        Presenter->ApplyProbe = [&](const char *AStep) {
            // The overlay exists just while the apply runs, so it has to be looked for from
            // inside, at the commit step. After the click returns it must be gone from the
            // window's children, not merely hidden.
            if (QLatin1String(AStep) != QLatin1String("commit"))
                return;
            for (auto *overlay : Host->window()->findChildren<TFullScreenAlertWindow *>())
                if (overlay->isVisible()) {
                    shown = true;
                    prompt = overlay->InfoTitle()->text();
                }
        };
        brim::test::UserClick(Presenter->Frame()->Btn_Close, Qt::LeftButton);
        EXPECT_EQ(Closed, QStringList({"applied"}));
        EXPECT_EQ(shown, c.Overlay);
        if (c.Overlay) {
            EXPECT_EQ(prompt, QStringLiteral("Generating project..."));
        }
        EXPECT_TRUE(Host->window()->findChildren<TFullScreenAlertWindow *>().isEmpty());
        Presenter.reset();
        Manager.reset();
        Manager = NewManager();
        ASSERT_TRUE(Manager->OpenProject(nullptr, nullptr, Path("map.bl"), false));
    }
}

} // namespace
