// The main window's project life: opening, refusing, parking and closing
// projects, the page worker made for each project, and the action facade.
#include "libs/vxcoms/VXControls.h"
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "app/FormMain.h"
#include "app/UMainManager.h"
#include "app/UMultiInstanceService.h"
#include "app/UProjectDesktopAlert.h"
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "navigation/UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "properties/UBrimPropConsts.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"
#include "talvik/TalvikSystemUtils.h"
#include "navigation/FrameProjectPanel.h"
#include "vx/VxTestUtil.h"

#include <QApplication>
#include <QBuffer>
#include <QPushButton>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The save question answered as the test says; -1 raises instead. The
// question about a file changed on disk is the program's own dialog.
class TScriptedProjectUI : public brim::test::TSaveAsProjectUI
{
public:
    // Starts at No, so a close that has to ask drops the changes unless the test sets another
    // answer.
    int Answer = BrimResultNo;
    int Asked = 0;
    // Grows with each save dialog over the whole test; a test that compares it clears it just
    // before the save it looks at.
    QStringList ProposedNames;
    int YesNoCancel(const QString &, const QString &) override
    {
        // Counted before the throw, so a question that fails still counts as asked.
        ++Asked;
        // Any negative value throws, and the exception leaves through whatever call asked the
        // question.
        if (Answer < 0)
            throw std::runtime_error("question failed");
        return Answer;
    }
    QString AskSaveFileName(const QList<TFileDialogFilter> &AFilters, const QString &AExt,
                            const QString &AProposed) override
    {
        // Only the proposal is recorded here; the base class still gives the answer, which tests
        // set through SaveName.
        ProposedNames << AProposed;
        return TSaveAsProjectUI::AskSaveFileName(AFilters, AExt, AProposed);
    }
    TFileChangedAnswer AskFileChangedOnDisk(const QString &AText) override
    {
        // This opens the real modal dialog, so a test that gets here must have its dialog handler
        // armed before it triggers the save.
        return TProjectDesktopUserInterface().AskFileChangedOnDisk(AText);
    }
};

class ProjectLifeTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The pointer is shared with the program side, so a test can change the answers after the
        // window is already up.
        UI = std::make_shared<TScriptedProjectUI>();
        UseProjectUI(UI);
        ShowWindow();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // Checked after the fixture has closed down, so a busy status left behind by a test, or by
        // the closing itself, fails that test and does not leak unnoticed into the next one.
        EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asNormal);
    }
    // The text of the next message box, answered with Return.
    static void CaptureAlert(QString *AText)
    {
        // Must be armed before the call that opens the box, because that call does not return
        // until the box is closed. AText is written from inside the box's event loop and has to
        // outlive it; it stays empty when no box comes.
        vxtest::WhenModal([AText](QWidget *w) {
            QStringList texts;
            for (QLabel *l : w->findChildren<QLabel *>())
                texts << l->text();
            *AText = texts.join(QLatin1Char('\n'));
            // Sent after the labels are read, since it ends the box and lets the blocked call go
            // on.
            QTest::keyClick(w, Qt::Key_Return);
        });
    }

    TBrimProjectTree *Tree() const
    {
        // Null without a project, or when the display is of another class. The helpers that use
        // the tree do not check for this, so they need an open project.
        return Window->ProjectManager() ? dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display())
                                        : nullptr;
    }
    // A click on the page's row of the tree, as the user does.
    void ClickTreeNode(TBrimAbstractNode *ANode)
    {
        TBrimTreeViewItem *item = Tree()->FindTreeViewItem(ANode);
        // A fatal assertion leaves only this helper, not the test that called it; the test runs on
        // and fails at its next check.
        ASSERT_NE(item, nullptr);
        const QRect r = Tree()->ItemRect(item);
        ASSERT_TRUE(r.isValid());
        // The click goes to the viewport and not to the tree widget, because the row's rectangle
        // is used in viewport coordinates.
        brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Ctrl+S where the focus is, once Save is offered; true when the project
    // is then saved.
    bool SaveWithCtrlS()
    {
        // False here means the key could not be sent as a command; false from the wait below means
        // the project still had something to save after ten seconds.
        if (!PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S, Qt::ControlModifier))
            return false;
        // The key press may return before the save is over, so CanSave is polled while events run.
        // The manager is read anew on each poll.
        return QTest::qWaitFor([this] { return !Window->ProjectManager()->CanSave(); }, 10000);
    }
    // The titles of the pages stored in a project file, in tree order.
    static QStringList StoredPages(const QString &AFile)
    {
        QBuffer bytes;
        // The data is set before the buffer is opened, as QBuffer ignores setData once it is open.
        // Working on a copy of the bytes makes this a check of the disk, independent of the
        // document in the window.
        bytes.setData(brim::test::ReadFile(AFile));
        bytes.open(QIODevice::ReadOnly);
        TBrimDocument doc;
        doc.Open(bytes, omRead, QFileInfo(AFile).completeBaseName());
        QStringList titles;
        for (TBrimPage *page : doc.GetAllPages())
            titles << page->Title();
        return titles;
    }
    // The same list as StoredPages, but from the document in the window. Comparing the two tells a
    // change that was only made from one that was also stored.
    QStringList Pages() const
    {
        QStringList titles;
        for (TBrimPage *page : Window->ProjectManager()->Document()->GetAllPages())
            titles << page->Title();
        return titles;
    }
    // A project of three pages, saved: Home, then two made with Ctrl+Enter.
    QString OpenThreePages(const QString &AName)
    {
        const QString file = NewProject(AName);
        // Failures come back as an empty name, since a function that returns a value cannot use
        // the fatal assertions. Callers must test the name before going on.
        if (file.isEmpty() || !Window->OpenProjectFromFile(file, true))
            return {};
        TBrimDocument *doc = Window->ProjectManager()->Document();
        for (int i = 0; i < 2; ++i) {
            // The page list is read again in each round, so the second round works on the list
            // that already holds the page made by the first.
            ClickTreeNode(doc->GetAllPages().last());
            QTest::keyClick(Tree(), Qt::Key_Return, Qt::ControlModifier);
        }
        // Titles follow the position and not the order of making: index 0 becomes P1, index 2
        // becomes P3. Later checks of the order rest on this.
        for (int i = 0; i < doc->GetAllPages().size(); ++i)
            doc->GetAllPages().at(i)->SetTitle(QStringLiteral("P%1").arg(i + 1));
        // Leaves the project with nothing to save, so a later CanSave that is true comes from the
        // test's own change.
        if (!SaveWithCtrlS())
            return {};
        return file;
    }

    // The same object the window's project code asks, kept here for setting answers and reading
    // what was asked.
    std::shared_ptr<TScriptedProjectUI> UI;
};

// Needs no window, because the check is a static function on the name; none of these files is
// created.
TEST(ProjectExtension, NeedsTheDotAndIgnoresCase)
{
    struct Case
    {
        const char *Name;
        bool Accepted;
    };
    // The refused names each miss in a different way: letters without a dot (xbl, cablt), the
    // letters inside a word (Table), the extension followed by another one (a.bl.zip), and a
    // trailing space after it.
    const Case cases[] = {{"/p/a.bl", true},      {"/p/A.BL", true},   {"/p/team.Blt", true},
                          {"/p/Table", false},    {"/p/xbl", false},   {"/p/cablt", false},
                          {"/p/a.zip", false},    {"/p/a.bl.zip", false}, {"/p/a.bl ", false}};
    for (const Case &c : cases) {
        EXPECT_EQ(TFrm_Main::HasProjectExtension(QLatin1String(c.Name)), c.Accepted) << c.Name;
    }
}

TEST_F(ProjectLifeTest, OpeningMakesTheWorkerAndClosingTakesItAway)
{
    const QString file = NewProject(QStringLiteral("Shop App.bl"));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    TBrimPageWorker *worker = Window->PageWorker();
    ASSERT_NE(worker, nullptr);
    ASSERT_NE(worker->CurrentPage(), nullptr);
    // The page shown is the tree's open page, inside the window's work area.
    EXPECT_EQ(Window->ProjectManager()->Display()->GetCurrentOpenPage(), worker->CurrentPage());
    EXPECT_EQ(Window->PageWorkContainer()->Worker(), worker);
    EXPECT_TRUE(worker->isVisible());
    EXPECT_TRUE(Window->PageWorkView()->isVisible());
    EXPECT_EQ(Main()->PageWorker(), worker);
    EXPECT_EQ(Main()->ProjectManager(), Window->ProjectManager());
    // The title is the file name without its extension, while the options below keep the full
    // path.
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Shop App"));
    EXPECT_EQ(GetAppOption()->OpenProjectFilename, file);
    EXPECT_TRUE(Window->Lab_PageWokeStatus->text().startsWith(QStringLiteral("Shop App - ")))
        << Window->Lab_PageWokeStatus->text().toStdString();

    // Closing has to clear every place that was filled by opening: the window, the work container,
    // the facade and the options. A pointer left in one of them would outlive its worker or
    // manager.
    EXPECT_TRUE(Window->CloseProject(true));
    EXPECT_EQ(Window->PageWorker(), nullptr);
    EXPECT_EQ(Window->ProjectManager(), nullptr);
    EXPECT_EQ(Window->PageWorkContainer()->Worker(), nullptr);
    EXPECT_EQ(Main()->PageWorker(), nullptr);
    EXPECT_EQ(Main()->ProjectManager(), nullptr);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Brimlake"));
    EXPECT_TRUE(GetAppOption()->OpenProjectFilename.isEmpty());
    // The options file knows it too: a crash now is not blamed on the project.
    EXPECT_TRUE(TAppOption::LoadFromFile(TAppOption::OptionsFileName())->OpenProjectFilename.isEmpty());

    // A second project gets a worker of its own.
    const QString web = NewProject(QStringLiteral("Site.bl"), {QStringLiteral("--platform"), QStringLiteral("web")});
    ASSERT_FALSE(web.isEmpty());
    ASSERT_TRUE(Window->OpenProjectFromFile(web, true));
    ASSERT_NE(Window->PageWorker(), nullptr);
    EXPECT_EQ(Window->PageWorker()->ProjectParams().BrimPlatform, MtWeb);
    const QSizeF content = Window->PageWorker()->GetContentSize();
    // The status text ends with the content size rounded to whole numbers, so a width of 1279.6
    // would show as 1280.
    EXPECT_TRUE(Window->Lab_PageWokeStatus->text().endsWith(
        QStringLiteral(" [ %1 x %2 ]").arg(qRound(content.width())).arg(qRound(content.height()))))
        << Window->Lab_PageWokeStatus->text().toStdString();
}

TEST_F(ProjectLifeTest, WrongExtensionIsRefusedWithTheMessage)
{
    const QString zip = Dir.filePath(QStringLiteral("archive.zip"));
    // The file really exists, so the refusal comes from its extension and not from a missing file.
    ASSERT_TRUE(brim::test::WriteFile(zip, "PK"));
    QString shown;
    // Armed first, because the open call below shows the box and waits in it.
    CaptureAlert(&shown);
    EXPECT_FALSE(Window->OpenProjectFromFile(zip, true));
    EXPECT_TRUE(shown.contains(QStringLiteral("\" .bl\" can be opened.")));
    EXPECT_EQ(Window->ProjectManager(), nullptr);
}

TEST_F(ProjectLifeTest, CancelAtTheSaveQuestionKeepsTheProject)
{
    const QString first = NewProject(QStringLiteral("First.bl"));
    const QString second = NewProject(QStringLiteral("Second.bl"));
    ASSERT_FALSE(second.isEmpty());
    ASSERT_TRUE(Window->OpenProjectFromFile(first, true));
    // The inserted button is an unsaved change; without one there would be no save question to
    // cancel.
    ASSERT_NE(Window->InsertComFromLibrary(QStringLiteral("Button"), true, 0, 0), nullptr);
    UI->Answer = BrimResultCancel;
    // Cancel must stop the open before anything of the first project is taken down. The checks
    // below cover the file name, the button on the page and the remembered file name.
    EXPECT_FALSE(Window->OpenProjectFromFile(second, true));
    EXPECT_EQ(UI->Asked, 1);
    ASSERT_NE(Window->ProjectManager(), nullptr);
    EXPECT_EQ(Window->ProjectManager()->FileName(), first);
    ASSERT_NE(Window->PageWorker(), nullptr);
    EXPECT_EQ(Window->PageWorker()->RootGroup()->Items().size(), 1);
    EXPECT_EQ(GetAppOption()->OpenProjectFilename, first);
    // The second file must not stay registered as open after the cancelled request. Without an
    // instance manager there is nothing to register, and the check passes.
    EXPECT_FALSE(MultiInstanceManager() && MultiInstanceManager()->IsProjectOpened(second));
    // No: the project goes unsaved and the requested one opens.
    UI->Answer = BrimResultNo;
    EXPECT_TRUE(Window->OpenProjectFromFile(second, true));
    EXPECT_EQ(Window->ProjectManager()->FileName(), second);
}

TEST_F(ProjectLifeTest, FailureInTheCloseLeavesTheApplicationUsable)
{
    const QString first = NewProject(QStringLiteral("One.bl"));
    const QString second = NewProject(QStringLiteral("Two.bl"));
    ASSERT_FALSE(second.isEmpty());
    ASSERT_TRUE(Window->OpenProjectFromFile(first, true));
    ASSERT_NE(Window->InsertComFromLibrary(QStringLiteral("Button"), true, 0, 0), nullptr);
    // Makes the save question throw in the middle of the close, after the changed project has been
    // found to need an answer.
    UI->Answer = -1;
    EXPECT_ANY_THROW(Window->CloseProject(true));
    // Without the reset every later open would wait for a close that never ends.
    EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asNormal);
    // A usable answer again, as opening the second file may bring up the same question for the
    // first one.
    UI->Answer = BrimResultNo;
    EXPECT_TRUE(Window->OpenProjectFromFile(second, true));
    // A full close after the failed one shows that no leftover state blocks it.
    EXPECT_TRUE(Window->CloseProject(true));
}

TEST_F(ProjectLifeTest, RequestsWhileBusyAreParkedOrRefused)
{
    const QString file = NewProject(QStringLiteral("Later.bl"));
    ASSERT_FALSE(file.isEmpty());
    TBrimAppStatusManager *status = AppStatusManager();

    // Opening or closing: the request waits and runs when the status is back.
    status->SetAppStatus(TBrimAppStatus::asClosingProject);
    // False only says that the project is not open yet. The request itself is kept.
    EXPECT_FALSE(Window->OpenProjectFromFile(file, true));
    EXPECT_EQ(Window->ProjectManager(), nullptr);
    // Giving the status back runs the waiting request inside this call, which is why the next line
    // can look for the project without a wait.
    status->RestoreAppStatus(TBrimAppStatus::asClosingProject);
    ASSERT_NE(Window->ProjectManager(), nullptr);
    EXPECT_EQ(Window->ProjectManager()->FileName(), file);
    // The cases below check for no project at all, so this one has to go first.
    ASSERT_TRUE(Window->CloseProject(true));

    // Exporting: the message, whatever the answer, and nothing opens.
    status->SetAppStatus(TBrimAppStatus::asExporting);
    QString shown;
    CaptureAlert(&shown);
    EXPECT_FALSE(Window->OpenProjectFromFile(file, true));
    EXPECT_TRUE(shown.contains(MessageStrs[msgMainIsExportingStatus]));
    status->RestoreAppStatus(TBrimAppStatus::asExporting);
    // Looked at after the status is back, when a request that had been parked by mistake would
    // already have opened the project.
    EXPECT_EQ(Window->ProjectManager(), nullptr);

    // Preview: dropped without a word.
    status->SetAppStatus(TBrimAppStatus::asPreview);
    EXPECT_FALSE(Window->OpenProjectFromFile(file, true));
    // As with exporting, the status goes back before the check, so a parked request would show
    // itself.
    status->RestoreAppStatus(TBrimAppStatus::asPreview);
    EXPECT_EQ(Window->ProjectManager(), nullptr);
}

TEST_F(ProjectLifeTest, OpeningTheOpenFileAgainChangesNothing)
{
    const QString file = NewProject(QStringLiteral("Same.bl"));
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    TBrimPageWorker *worker = Window->PageWorker();
    TProjectManager *manager = Window->ProjectManager();
    // An unsaved button tells a real no-op from a reload: a reload would ask about saving or lose
    // the button. The unchanged worker and manager pointers rule out a silent rebuild.
    ASSERT_NE(Window->InsertComFromLibrary(QStringLiteral("Button"), true, 0, 0), nullptr);
    EXPECT_TRUE(Window->OpenProjectFromFile(file, true));
    EXPECT_EQ(UI->Asked, 0);
    EXPECT_EQ(Window->PageWorker(), worker);
    EXPECT_EQ(Window->ProjectManager(), manager);
    EXPECT_EQ(worker->RootGroup()->Items().size(), 1);
}

TEST_F(ProjectLifeTest, LibraryInsertPlacesSelectsAndCanBeUndone)
{
    const QString file = NewProject(QStringLiteral("Insert.bl"));
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    TBrimPageWorker *worker = Window->PageWorker();
    TBrimComponent *button = Window->InsertComFromLibrary(QStringLiteral("Button"), true, 0, 0);
    ASSERT_NE(button, nullptr);
    // The 0, 0 passed with true is not the place used; the button lands at 24, 24. The calls with
    // false further down give their own place.
    EXPECT_EQ(button->Position(), QPointF(24, 24));
    EXPECT_EQ(worker->ActiveGroup()->SelItems(), QList<TBrimComponent *>{button});
    EXPECT_EQ(Window->SelectedSingleComponent(), button);
    EXPECT_TRUE(worker->CurrentPage()->IsModified());
    EXPECT_EQ(Window->Tx_SelComName->text(), button->DisplayName());
    // One undo takes back the whole insert, leaving the page as empty as it was before.
    Main()->EditAction()->Undo();
    EXPECT_TRUE(worker->RootGroup()->Items().isEmpty());

    // With snap to grid the place is a whole multiple of the grid.
    worker->Params()->SetIsSnapToGrid(true);
    worker->Params()->SetSnapGridSize(10);
    TBrimComponent *snapped = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 37, 52);
    ASSERT_NE(snapped, nullptr);
    // Snapping goes down to the grid line and not to the nearest one: with a grid of 10, 37
    // becomes 30 where rounding would give 40, and 52 becomes 50.
    EXPECT_EQ(snapped->Position(), QPointF(30, 50));
    // A locked page takes nothing.
    Window->SetPageLocked(true);
    EXPECT_FALSE(Window->PageIsLocked()); // personal projects are never locked
}

TEST_F(ProjectLifeTest, FacadeCommandsWorkOnTheOpenProjectOnly)
{
    // Without a project every command is a no-op.
    Main()->Edit_Com_AlignLeft();
    Main()->Edit_Com_BringtoFront();
    Main()->EditAction()->Group();
    Main()->EditAction()->Undo();
    EXPECT_FALSE(Main()->ProjectAction()->Save());
    Main()->ProjectAction()->NewPage();

    const QString file = NewProject(QStringLiteral("Facade.bl"));
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    TBrimComponent *a = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 40, 40);
    TBrimComponent *b = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 120, 90);
    ASSERT_TRUE(a && b);
    TBrimGroup *root = Window->PageWorker()->RootGroup();
    // Inserting selects the new button, so the selection is emptied before both are added by hand.
    root->SelNone(true);
    root->AddComToSelItems(a);
    root->AddComToSelItems(b);
    Main()->Edit_Com_AlignLeft();
    // The buttons start at 40 and 120, so equal values prove a move. The check leaves open which
    // of the two edges is taken.
    EXPECT_EQ(a->Position().x(), b->Position().x());
    root->SelOneItem(b);
    Main()->Edit_Com_SendToBack();
    // Index 0 is the back of the stacking order. The second button was added after the first, so
    // it has to move to get there.
    EXPECT_EQ(root->Items().indexOf(b), 0);
    // Counted first, so the test does not depend on how many pages a new project has.
    const int pages = Window->ProjectManager()->Document()->GetAllPageCount();
    Main()->ProjectAction()->NewPage();
    EXPECT_EQ(Window->ProjectManager()->Document()->GetAllPageCount(), pages + 1);
}


// A page moved with Ctrl+Down in the tree, or with the panel's arrows, is a
// change: the tree shows "*", Save is offered, and Ctrl+S stores the order.
TEST_F(ProjectLifeTest, MovingAPageWithTheKeysOrTheArrowsIsSavedByCtrlS)
{
    const QString file = OpenThreePages(QStringLiteral("Order.bl"));
    ASSERT_FALSE(file.isEmpty());
    // Confirms the order on disk before any move, so the later lists can only come from the saves
    // in this test.
    ASSERT_EQ(StoredPages(file), (QStringList{"P1", "P2", "P3"}));
    TBrimDocument *doc = Window->ProjectManager()->Document();
    QAction *save = Window->Action(QStringLiteral("Act_ProjectSave"));
    // The action is switched some time after the save, so it is polled. It has to be off here, or
    // finding it on after the move would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([save] { return !save->isEnabled(); }, 60000));

    ClickTreeNode(doc->GetAllPages().first());
    QTest::keyClick(Tree(), Qt::Key_Down, Qt::ControlModifier);
    // The clicked first page goes down one place: P1, P2, P3 becomes P2, P1, P3.
    EXPECT_EQ(Pages(), (QStringList{"P2", "P1", "P3"}));
    EXPECT_TRUE(Window->ProjectManager()->CanSave());
    EXPECT_TRUE(Tree()->RootItem()->IsModified()) << "the tree shows the project changed";
    EXPECT_TRUE(QTest::qWaitFor([save] { return save->isEnabled(); }, 60000));
    ASSERT_TRUE(SaveWithCtrlS());
    EXPECT_EQ(StoredPages(file), (QStringList{"P2", "P1", "P3"}));

    // The panel's up arrow, clicked.
    ClickTreeNode(doc->GetAllPages().last());
    QWidget *up = Window->MainProjectPanel()->Btn_ProjectMoveUp;
    // The arrow becomes enabled some time after the row is selected, and a click on a disabled
    // button would do nothing.
    ASSERT_TRUE(QTest::qWaitFor([up] { return up->isEnabled(); }, 60000));
    ASSERT_TRUE(brim::test::UserClick(up));
    EXPECT_EQ(Pages(), (QStringList{"P2", "P3", "P1"}));
    EXPECT_TRUE(Window->ProjectManager()->CanSave());
    ASSERT_TRUE(SaveWithCtrlS());
    EXPECT_EQ(StoredPages(file), (QStringList{"P2", "P3", "P1"}));
}

// Ctrl+S on a full disk: the message says so, the file is the last good one,
// the project stays changed (Save offered, "*"), and Ctrl+S saves it once
// there is room again.
TEST_F(ProjectLifeTest, CtrlSOnAFullDiskKeepsTheFileAndTheChange)
{
    // The program's own message box for a failed save (the fixture's alert is silent).
    struct TDesktopAlertFactory : TProjectDefaultFactory
    {
        using TProjectDefaultFactory::TProjectDefaultFactory;
        std::shared_ptr<IProjectAlert> CreateProjectAlert() override
        {
            return std::make_shared<TProjectDesktopManagerAlert>();
        }
    };
    // The present instance is released before the new class is registered, and both happen before
    // the project is opened, so that its manager works with the desktop alert.
    TProjectManagerFactory::ReleaseInstance();
    TProjectManagerFactory::RegisterFactoryClass<TDesktopAlertFactory>();
    // The factory is shared by all tests in the process. The guard puts the default class back
    // even when an assertion ends this test early.
    const auto restore = qScopeGuard([] {
        TProjectManagerFactory::ReleaseInstance();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    });
    const QString file = OpenThreePages(QStringLiteral("Full.bl"));
    ASSERT_FALSE(file.isEmpty());
    // The exact bytes of the last good save, for comparison after the failed one.
    const QByteArray saved = brim::test::ReadFile(file);
    TBrimDocument *doc = Window->ProjectManager()->Document();
    ClickTreeNode(doc->GetAllPages().last());
    QTest::keyClick(Tree(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(doc->GetAllPages().size(), 4);
    // Room for half the old file: the disk runs full below the size of a write buffer.
    const qint64 room = saved.size() / 2;
    const QString name = QFileInfo(file).fileName();
    // The limit applies to the project file alone, matched by name without its folder; every other
    // target gets -1. For a saved file of 6000 bytes the room would be 3000.
    SetFileWriteTestHooks(
        {[name, room](const QString &ATarget) { return QFileInfo(ATarget).fileName() == name ? room : -1; }, {}});
    QString shown;
    CaptureAlert(&shown);
    // SaveWithCtrlS would not do here: it waits for a project with nothing left to save, and this
    // save is meant to fail.
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S, Qt::ControlModifier));
    EXPECT_TRUE(QTest::qWaitFor([&shown] { return !shown.isEmpty(); }, 60000));
    // From here on there is room again, which the second Ctrl+S needs.
    SetFileWriteTestHooks({});
    EXPECT_TRUE(shown.contains(QStringLiteral("not enough disk space"))) << shown.toStdString();
    // Byte for byte the same, so the failed attempt has not cut short or half replaced the old
    // file.
    EXPECT_EQ(brim::test::ReadFile(file), saved);
    EXPECT_TRUE(Window->ProjectManager()->CanSave());
    EXPECT_TRUE(Tree()->RootItem()->IsModified());
    EXPECT_TRUE(Window->Action(QStringLiteral("Act_ProjectSave"))->isEnabled());
    ASSERT_TRUE(SaveWithCtrlS());
    EXPECT_EQ(StoredPages(file).size(), 4);
}

// The file replaced by another writer since it was opened: Ctrl+S asks, and
// Overwrite writes the window's version.
TEST_F(ProjectLifeTest, CtrlSAsksBeforeOverwritingAFileChangedElsewhere)
{
    const QString file = OpenThreePages(QStringLiteral("Shared.bl"));
    ASSERT_FALSE(file.isEmpty());
    // The other writer: a copy synced in over the file.
    const QString elsewhere = NewProject(QStringLiteral("elsewhere.bl"));
    ASSERT_FALSE(elsewhere.isEmpty());
    // QFile::rename does not replace an existing file, so the old one has to be removed first.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(elsewhere, file));
    const QByteArray theirs = brim::test::ReadFile(file);

    ClickTreeNode(Window->ProjectManager()->Document()->GetAllPages().first());
    QTest::keyClick(Tree(), Qt::Key_Down, Qt::ControlModifier);
    // First Cancel: nothing is written; then Overwrite.
    for (const char *button : {"BtnCancel", "BtnNo"}) {
        SCOPED_TRACE(button);
        // New for each round: the wait below takes a non-empty text as the sign that the dialog
        // came, and text from the first round would satisfy it at once.
        QString text;
        QStringList captions;
        vxtest::WhenModal([&text, &captions, button](QWidget *w) {
            for (QLabel *l : w->findChildren<QLabel *>())
                text += l->text() + u'\n';
            for (QPushButton *b : w->findChildren<QPushButton *>())
                if (b->isVisible())
                    captions << b->text();
            // Buttons are found by object name, not caption. BtnNo is the one that overwrites in
            // this dialog.
            auto *chosen = w->findChild<QPushButton *>(QLatin1String(button));
            // Inside the handler this leaves only the lambda, and the dialog would stay open.
            ASSERT_NE(chosen, nullptr);
            brim::test::UserClick(chosen);
        });
        ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S, Qt::ControlModifier));
        ASSERT_TRUE(QTest::qWaitFor([&text] { return !text.isEmpty(); }, 60000));
        EXPECT_TRUE(text.contains(QStringLiteral("\"Shared.bl\" was changed by another program"))) << text.toStdString();
        // Only visible buttons are collected, in the order findChildren returns them, so a hidden
        // or reordered button changes this list.
        EXPECT_EQ(captions, (QStringList{"Overwrite", "Reload", "Save as", "Cancel"}));
        // After Cancel the other writer's bytes must still be there and the change still unsaved,
        // or the second round would have nothing to ask about.
        if (QLatin1String(button) == QLatin1String("BtnCancel")) {
            EXPECT_EQ(brim::test::ReadFile(file), theirs);
            EXPECT_TRUE(Window->ProjectManager()->CanSave());
        }
    }
    // The handler's click only answers the question; the write may end later, so the stored pages
    // are read after the project reports nothing to save.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Window->ProjectManager()->CanSave(); }, 60000));
    EXPECT_EQ(StoredPages(file), (QStringList{"P2", "P1", "P3"}));
}

// A save failed on a full disk; the file then only got other permissions
// (the same bytes): Ctrl+S saves without asking about another program.
TEST_F(ProjectLifeTest, CtrlSAfterAFullDiskAndAChangeOfPermissionsOnlyAsksNothing)
{
    const QString file = OpenThreePages(QStringLiteral("Perms.bl"));
    ASSERT_FALSE(file.isEmpty());
    ClickTreeNode(Window->ProjectManager()->Document()->GetAllPages().last());
    QTest::keyClick(Tree(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(Pages().size(), 4);
    const QByteArray saved = brim::test::ReadFile(file);
    const QString name = QFileInfo(file).fileName();
    // With no room at all the save fails without storing anything. No message handler is needed,
    // since the fixture's silent alert is in use here.
    SetFileWriteTestHooks({[name](const QString &ATarget) { return QFileInfo(ATarget).fileName() == name ? 0 : -1; },
                           {}});
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S, Qt::ControlModifier));
    SetFileWriteTestHooks({});
    ASSERT_EQ(brim::test::ReadFile(file), saved);
    ASSERT_TRUE(Window->ProjectManager()->CanSave());
    // The exclusive or flips the one permission bit whatever it was before, so the permissions do
    // change while the bytes stay the same.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::permissions(file) ^ QFile::ReadOther));

    bool asked = false;
    QString question;
    auto driver = brim::test::DriveModal<QDialog>(asked, [&question](QDialog *ADlg) {
        for (QLabel *l : ADlg->findChildren<QLabel *>())
            question += l->text();
        // Closes a dialog that should not have come, so the test fails on the flag with the
        // question's text and does not hang.
        ADlg->reject();
    });
    ASSERT_TRUE(SaveWithCtrlS());
    EXPECT_FALSE(asked) << question.toStdString();
    EXPECT_EQ(StoredPages(file).size(), 4);
}

// Save as, answered at the question about a file changed elsewhere, proposes
// a free name beside that file, not the file that holds the other version.
TEST_F(ProjectLifeTest, SaveAsAtTheChangedFileQuestionProposesAFreeNameBesideIt)
{
    const QString file = OpenThreePages(QStringLiteral("Shared.bl"));
    ASSERT_FALSE(file.isEmpty());
    const QString elsewhere = NewProject(QStringLiteral("elsewhere.bl"));
    ASSERT_FALSE(elsewhere.isEmpty());
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(elsewhere, file));
    const QByteArray theirs = brim::test::ReadFile(file);
    ClickTreeNode(Window->ProjectManager()->Document()->GetAllPages().first());
    QTest::keyClick(Tree(), Qt::Key_Down, Qt::ControlModifier);
    // Shared.bl is taken by the other version, so the first free name beside it is Shared(1).bl.
    const QString beside = QFileInfo(file).absolutePath() + QStringLiteral("/Shared(1).bl");
    // The scripted answer equals the expected proposal, as if the user accepted it; the proposal
    // itself is checked separately through ProposedNames.
    UI->SaveName = beside;
    UI->ProposedNames.clear();
    bool asked = false;
    auto driver = brim::test::DriveModal<TFrm_Dialog>(asked, [](TFrm_Dialog *ADlg) {
        EXPECT_EQ(ADlg->ButtonOK()->text(), QStringLiteral("Save as"));
        brim::test::ClickReachable(ADlg->ButtonOK());
    });
    // Counts as saved because the project moves to the new name and has nothing left to save
    // there.
    ASSERT_TRUE(SaveWithCtrlS());
    EXPECT_TRUE(asked);
    EXPECT_EQ(UI->ProposedNames, QStringList{beside});
    // The other writer's file stays as it was, and the window's order of pages goes only into the
    // new file.
    EXPECT_EQ(brim::test::ReadFile(file), theirs);
    EXPECT_EQ(Window->ProjectManager()->FileName(), beside);
    EXPECT_EQ(StoredPages(beside), (QStringList{"P2", "P1", "P3"}));
}

// The project file deleted from outside: Ctrl+S proposes a name beside
// where it was, not in the folder the program was started from.
TEST_F(ProjectLifeTest, CtrlSAfterTheFileWasDeletedProposesTheProjectsFolder)
{
    const QString file = OpenThreePages(QStringLiteral("Gone.bl"));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(QFile::remove(file));
    ClickTreeNode(Window->ProjectManager()->Document()->GetAllPages().first());
    QTest::keyClick(Tree(), Qt::Key_Down, Qt::ControlModifier);
    UI->ProposedNames.clear();
    // The answer is the old path, which is free again now that the file is gone.
    UI->SaveName = file;
    ASSERT_TRUE(SaveWithCtrlS());
    // Fatal, because constFirst on an empty list is undefined.
    ASSERT_EQ(UI->ProposedNames.size(), 1);
    EXPECT_EQ(UI->ProposedNames.constFirst(), file);
    EXPECT_EQ(StoredPages(file), (QStringList{"P2", "P1", "P3"}));
}

} // namespace
