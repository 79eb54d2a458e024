// The team file commands of the main menu, chosen with the mouse: a personal
// project upgraded into a collaboration project (asked, upgraded, confirmed),
// and the revisions of a team project.
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "navigation/FormProjectRenameDlg.h"
#include "support/UserInput.h"

#include "dialogs/UDialogForm.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "resources/UGlobalTypes.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "resources/UURLHelper.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "team/projects/UEnterpriseSyncManager.h"
#include "talvik/TalvikHttpUtils.h"
#include "team/UEnterpriseFileManager.h"
#include "team/sync/FormTeamProjectRevision.h"
#include "team/sync/UProjectEnterpriseHelper.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "libs/vxcoms/VXControls.h"
#include "navigation/FrameProjectPanel.h"
#include "navigation/UBrimProjectTree.h"
#include "pcommon/pages/UHistoryProjectManager.h"
#include "team/members/UEnterpriseProjectContributors.h"

namespace {

// Runs the team file commands through menus, keys and dialogs, and checks the outcome in the
// project object, the window and the files on disk. SetUp registers the team file paths and
// empties the team folder; TearDown takes both back and resets the global project type, so one
// test's team files do not reach the next. Tests that need an existing team project build a
// container in memory, write it to the path MakeFilePath gives, and open it like a file. A modal
// dialog holds up the input call that opened it, so the timer or driver that answers it is set up
// before that input is sent.
class MainWindowTeamFilesTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        TProjectHelper::RegisterTeamFilePaths();
        // Files left by an interrupted run would otherwise still be there. removeRecursively also
        // succeeds when the folder does not exist.
        QDir(TEnterpriseFileManager::I().GetFileFolder()).removeRecursively();
        // Both prompts are switched on because the upgrade test counts two dialogs, the question
        // and the confirmation.
        GetAppOption()->IsPromptUpdateToTeamFile = true;
        GetAppOption()->IsPromptUpdateToTeamFileSucceed = true;
        ShowWindow(1400, 900);
    }
    void TearDown() override
    {
        // The base fixture is torn down first; only then do the path maker and the team folder go.
        MainWindowFixture::TearDown();
        RegisterTeamFilePathMaker(nullptr);
        // This global outlives the fixture. A test that ended with a team project would otherwise
        // pass ptTeamProject on to the next one.
        CurrentProjectType = ptPersonalProject;
        QDir(TEnterpriseFileManager::I().GetFileFolder()).removeRecursively();
    }
    // Opens the main menu with the mouse and clicks the named entry.
    void ChooseFromMainMenu(const QString &AAction)
    {
        QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
        brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton);
        // The entry's geometry is asked for only once the menu is shown and laid out.
        ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 60000));
        QAction *entry = Window->Action(AAction);
        ASSERT_TRUE(entry->isVisible() && entry->isEnabled());
        const QRect r = main->actionGeometry(entry);
        // An action that is not an entry of this menu has no valid rectangle, so this also proves
        // that the command is offered here.
        ASSERT_TRUE(r.isValid());
        brim::test::UserClick(main, Qt::LeftButton, {}, r.center());
    }
};

TEST_F(MainWindowTeamFilesTest, UpgradingAPersonalProjectIntoACollaborationProject)
{
    ASSERT_TRUE(OpenNewProject(QStringLiteral("Plan.bl")));
    const QString personal = Window->ProjectManager()->FileName();
    // Kept from before the upgrade, to compare the personal file byte for byte afterwards.
    const QByteArray personalBytes = ReadProjectFile(personal);
    const QString oldID = Window->ProjectManager()->ID();
    // Answers the question with Yes and the confirmation with OK, as a user does.
    QStringList seen;
    QTimer poll;
    poll.setInterval(20);
    // The timer keeps firing inside a dialog's own event loop, which lets it answer while the menu
    // click that opened the dialog has not yet returned.
    QObject::connect(&poll, &QTimer::timeout, Window.get(), [&] {
        auto *dialog = qobject_cast<TFrmDialogBase *>(QApplication::activeModalWidget());
        // Nothing to answer yet, so the next tick, 20 ms later, looks again.
        if (!dialog || !dialog->isVisible())
            return;
        QLabel *text = nullptr;
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("collaboration project")))
                text = label;
        seen << (text ? text->text() : QStringLiteral("?"));
        // Takes Yes where it is shown and OK otherwise. Checking visibility as well as the pointer
        // covers a dialog that has a Yes button but hides it.
        QPushButton *button = dialog->ButtonYes() && dialog->ButtonYes()->isVisible() ? dialog->ButtonYes()
                                                                                       : dialog->ButtonOK();
        ASSERT_TRUE(button);
        brim::test::UserClick(button, Qt::LeftButton);
    });
    poll.start();
    ChooseFromMainMenu(QStringLiteral("Act_EnterpriseUpdateToTeamFile"));
    // Also waits for the last dialog to go, so that the checks below see the finished upgrade.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() >= 2 && !QApplication::activeModalWidget(); }, 60000));
    poll.stop();

    // The wait accepts two or more dialogs; this line rules out a third.
    ASSERT_EQ(seen.size(), 2) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(seen[0].contains(QStringLiteral("Do you need to upgrade this project into a collaboration project?")));
    EXPECT_TRUE(seen[1].contains(QStringLiteral("upgraded into a collaboration project successfully")));
    TProjectManager *project = Window->ProjectManager();
    ASSERT_TRUE(project);
    EXPECT_TRUE(project->IsTeamProject());
    EXPECT_EQ(CurrentProjectType, ptTeamProject);
    // The upgrade makes a new project with its own ID, beside the personal one that stays on disk.
    EXPECT_NE(project->ID(), oldID);
    EXPECT_TRUE(project->FileName().startsWith(TEnterpriseFileManager::I().GetFileFolder()))
        << project->FileName().toStdString();
    EXPECT_EQ(ReadProjectFile(personal), personalBytes) << "the personal file stays as it was";
    EXPECT_EQ(project->EnterpriseAlertWindow(), nullptr);
    // An opening brace in the caption marks a team project; the rename test below checks the full
    // form, "{ Garden }".
    EXPECT_TRUE(Window->windowTitle().startsWith(QStringLiteral("{ "))) << Window->windowTitle().toStdString();
    // Awaited rather than read once, as the action's state may be refreshed some time after the
    // upgrade.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return !Window->Action(QStringLiteral("Act_EnterpriseUpdateToTeamFile"))->isVisible(); }, 60000))
        << "a team project is not upgraded again";

    // The project panel now offers the contributors where it had the mind map.
    TFrame_ProjectPanel *panel = Window->MainProjectPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->Btn_Contributors->isVisible());
    EXPECT_FALSE(panel->Btn_MindMap->isVisible());
    // Never synchronised: a toast asks for a sync and no window opens.
    brim::test::UserClick(panel->Btn_Contributors, Qt::LeftButton);
    // Stays empty when no toast is visible, so a missing toast fails the comparison too.
    QString toast;
    for (TToast *t : Window->findChildren<TToast *>())
        if (t->isVisible())
            toast = t->Label()->text();
    EXPECT_EQ(toast, QStringLiteral("Please sync the project before any operation."));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Once synchronised, the click opens the project's contributors window.
    project->Document()->EnterpriseParams()->SyncID = QStringLiteral("F00D");
    QString shown;
    QTimer contributorsPoll;
    contributorsPoll.setInterval(20);
    QObject::connect(&contributorsPoll, &QTimer::timeout, Window.get(), [&] {
        auto *dlg = qobject_cast<TFrm_EnterpriseProjectContributors *>(QApplication::activeModalWidget());
        // The check on shown makes the poll act on the window once only.
        if (!dlg || !dlg->isVisible() || !shown.isEmpty())
            return;
        shown = dlg->Presenter()->ProjectInfo().FServerID;
        dlg->reject();
    });
    contributorsPoll.start();
    // The window is modal, so the click returns after the poll has rejected it. That is why the
    // poll can stop and shown can be read without a wait.
    brim::test::UserClick(panel->Btn_Contributors, Qt::LeftButton);
    contributorsPoll.stop();
    EXPECT_EQ(shown, QStringLiteral("F00D"));
}

TEST_F(MainWindowTeamFilesTest, NewCollaborationProjectFromTheMainMenu)
{
    int dialogs = 0;
    // Answers in place of the new project dialog: counts the request and reports OK, so no dialog
    // has to be clicked.
    Window->OnNewProjectDialog = [&dialogs](QDialog *) {
        ++dialogs;
        return int(mrOk);
    };
    ClickMenuEntry(QStringLiteral("Mu_TeamProjectHot"), QStringLiteral("Act_EnterpriseNew"));
    // The document is awaited as well, since the checks below reach through it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->ProjectManager() && Window->ProjectManager()->Document(); },
                                60000));
    EXPECT_EQ(dialogs, 1);
    TProjectManager *project = Window->ProjectManager();
    EXPECT_TRUE(project->IsTeamProject());
    EXPECT_EQ(CurrentProjectType, ptTeamProject);
    EXPECT_TRUE(project->Document()->EnterpriseParams()->SyncID.isEmpty()) << "nothing synchronised yet";
    EXPECT_TRUE(Window->MainProjectPanel()->Btn_Contributors->isVisible());
    EXPECT_FALSE(Window->Action(QStringLiteral("Act_EnterpriseUpdateToTeamFile"))->isVisible())
        << "a team project is not upgraded";
    // Saving asks for no name: the project goes into the team folder.
    QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier);
    // The name turning non-empty is taken as the sign that the save has run, so it must still be
    // empty before Ctrl+S.
    ASSERT_TRUE(QTest::qWaitFor([project] { return !project->FileName().isEmpty(); }, 60000));
    EXPECT_TRUE(project->FileName().startsWith(TEnterpriseFileManager::I().GetFileFolder()))
        << project->FileName().toStdString();
    EXPECT_TRUE(QFileInfo(project->FileName()).isFile());
}

TEST_F(MainWindowTeamFilesTest, APersonalProjectsPanelHasTheMindMapNotTheContributors)
{
    ASSERT_TRUE(OpenNewProject(QStringLiteral("Solo.bl")));
    // The counterpart to the upgrade test: with a personal project the two buttons swap their
    // visibility.
    TFrame_ProjectPanel *panel = Window->MainProjectPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->Btn_Contributors->isVisible());
    EXPECT_TRUE(panel->Btn_MindMap->isVisible());
}

// A team project container with one page, synchronised as "sync-7".
QByteArray TeamFilesTeamContainer(const QString &AID)
{
    TBrimDocument doc;
    TBrimProjectParam *p = doc.ProjectParam();
    p->Title = QStringLiteral("Shop");
    p->ID = AID;
    // Marks the container as a team project, which the tests wait for through IsTeamProject after
    // opening it.
    p->ProjectType = ptTeamProject;
    p->Params.BrimPlatform = MtWeb;
    p->Params.FDefaultPageSize = QSize(1024, 800);
    p->Params.FBackgroundColor = 0xFFFFFFFFu;
    // The same sync ID is passed to MakeFilePath by the tests, so the path and the content of a
    // team file agree.
    doc.EnterpriseParams()->SyncID = QStringLiteral("sync-7");
    doc.EnterpriseParams()->SyncVersion = 2;
    doc.AddPage(doc.MainModule(), QStringLiteral("Home"));
    // Written to memory, so a test can put the same bytes on disk, serve them as a download and
    // compare against them later.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    doc.Write(buffer, true, true);
    return buffer.data();
}

// Reads the project ID as stored in a container, independent of any open project. It takes the 36
// characters after the first ID attribute in the main index, which is the length of an ID of 8, 4,
// 4, 4 and 12 digits with four hyphens. Without such an attribute the result is empty.
QString TeamFilesIndexID(const QByteArray &AContainer)
{
    TBrimZipFile zip;
    zip.Open(AContainer, false);
    const QByteArray index = zip.Read(BrimMainIndexEntry);
    // The leading space keeps the search from matching a longer attribute name that merely ends in
    // ID. The pattern is five characters long, hence the at + 5 below.
    const qsizetype at = index.indexOf(" ID=\"");
    return at < 0 ? QString() : QString::fromUtf8(index.mid(at + 5, 36));
}

TEST_F(MainWindowTeamFilesTest, ARevisionChosenFromTheSyncMenuOpensAsAPersonalProject)
{
    const QString teamID = QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
    // Built once and used three times: as the team file, as the download the service hands out,
    // and as the reference at the end.
    const QByteArray team = TeamFilesTeamContainer(teamID);
    const QString teamFile = TEnterpriseFileManager::I().MakeFilePath(QStringLiteral("Shop"), teamID,
                                                                      QStringLiteral("sync-7"));
    // Writing needs the folder, which SetUp has removed.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(teamFile).absolutePath()));
    ASSERT_TRUE(brim::test::WriteFile(teamFile, team));
    // The service's side: three revisions and the file of the newest.
    const TServiceSettingsProvider signedIn = CurrentServiceSettingsProvider();
    brim::test::ServiceStandIn server;
    ASSERT_TRUE(server.StartAsService());
    // Puts the settings back on every way out, including the early return of a failed ASSERT. It
    // is declared after the server and so destroyed before it. The addresses are loaded again
    // after the provider is restored, so that they follow it.
    struct TRestore
    {
        TServiceSettingsProvider Provider;
        ~TRestore()
        {
            SetServiceSettingsProvider(Provider);
            TURLHelper::LoadURLs(mslEnglish);
        }
    } restore{signedIn};
    const QString file = server.BaseURL() + QStringLiteral("/files/shop-r3.blt");
    QJsonArray revisions;
    // Newest first and without a version number: the window counts down from the number of
    // entries, so these three show as 3, 2 and 1. They share one download address, as only the
    // newest is fetched.
    for (const char *time : {"2026-12-03T09:05:00Z", "2026-12-02T10:00:00Z", "2026-12-01T08:30:00Z"})
        revisions.append(QJsonObject{{"AddTime", QString::fromLatin1(time)}, {"Author", "Ann"}, {"Message", "Cart"},
                                     {"URL", file}, {"PreviewURL", "-"}});
    // The answer is registered under the path alone, so host and port are cut off the full
    // address.
    server.OnEnvelope(QUrl(TURLHelper::TeamURL().ProjectRevisions()).path(), revisions);
    // The lambda holds its own copy of the bytes, so it does not depend on when the request
    // arrives.
    server.On(QStringLiteral("/files/shop-r3.blt"), [team](const brim::test::TRecordedRequest &) {
        brim::test::TStandInReply reply;
        reply.ContentType = "application/octet-stream";
        reply.Body = team;
        return reply;
    });
    // Has to come before the menu command that opens the window; the last line of the test takes
    // the registration back.
    TFormTeamProjectRevisions::RegisterWindow();

    ASSERT_TRUE(Window->OpenProjectFromFile(teamFile, true));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->ProjectManager() && Window->ProjectManager()->IsTeamProject(); },
                                60000));
    // The command may become available later than the project itself, and a click on a disabled
    // entry would do nothing.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return Window->Action(QStringLiteral("Act_EnterpriseRevision"))->isEnabled(); }, 60000));

    const QString target = Dir.filePath(QStringLiteral("Shop r3.bl"));
    QStringList numbers;
    bool ran = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, Window.get(), [&] {
        auto *window = qobject_cast<TFormTeamProjectRevisions *>(QApplication::activeModalWidget());
        // The rows come from the service after the window is shown, so the poll passes until all
        // three are there. ran keeps it from acting twice.
        if (!window || ran || window->RowCount() != 3)
            return;
        ran = true;
        // Stopped before the clicks, since these may run event loops of their own in which the
        // timer would fire again.
        poll.stop();
        for (int i = 0; i < 3; ++i)
            numbers << window->Row(i)->VersionText();
        // Replaces the file dialog with a fixed answer, so the download goes straight to target.
        window->AskSaveFileName = [target](const QString &) { return target; };
        QWidget *viewport = window->Lst_Version->viewport();
        const QRect row = window->Lst_Version->visualItemRect(window->Row(0));
        // Clicks the newest row first, 20 pixels from its left edge, to choose it before its
        // button is used.
        brim::test::UserClick(viewport, Qt::LeftButton, {}, row.topLeft() + QPoint(20, row.height() / 2));
        // The download button is drawn by the row's renderer and is not a widget, so its place is
        // worked out from the row's rectangle.
        const QRect button = TFrameHistoryItemRender::ElementRect(*window->Row(0), QStringLiteral("Btn_Download"), row);
        brim::test::UserClick(viewport, Qt::LeftButton, {}, button.center());
    });
    poll.start();
    // Closes a window the poll never got to handle, so the test fails at the check of ran instead
    // of hanging. With poll as its context, the call is dropped when the test ends earlier.
    QTimer::singleShot(90000, &poll, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    QWidget *syncMenuButton = Window->Control(QStringLiteral("Btn_SyncMenu"));
    ASSERT_TRUE(syncMenuButton && syncMenuButton->isVisible());
    brim::test::UserClick(syncMenuButton, Qt::LeftButton);
    QMenu *menu = Window->Menu(QStringLiteral("Pop_ProjectSync"));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000));
    QAction *entry = Window->MenuEntry(QStringLiteral("Mu_ProjectRevision"));
    const QRect r = menu->actionGeometry(entry);
    ASSERT_TRUE(r.isValid());
    // The revisions window is modal, so this click returns after it has closed and ran can be
    // checked directly.
    brim::test::UserClick(menu, Qt::LeftButton, {}, r.center());

    EXPECT_TRUE(ran) << "the revisions window was shown";
    EXPECT_EQ(numbers, (QStringList{"3", "2", "1"}));
    // The downloaded revision replaces the team project in the window, which shows in the file
    // name.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Window->ProjectManager() && Window->ProjectManager()->FileName() == target; }, 60000));
    EXPECT_FALSE(Window->ProjectManager()->IsTeamProject()) << "a personal project";
    EXPECT_NE(Window->ProjectManager()->ID(), teamID) << "with a new ID";
    // Checks the ID in the saved file too, as the one in memory could differ from what was
    // written.
    EXPECT_NE(TeamFilesIndexID(ReadProjectFile(target)), teamID);
    EXPECT_EQ(ReadProjectFile(teamFile), team) << "the team file is untouched";
    // The registration is global, so it is taken back for the tests that follow.
    TSyncManager::RegisterRevisionsWindow(nullptr);
}

// Answers the save question without a dialog: it returns SaveName and records the name the program
// proposed. Everything else is left to the silent base class.
class TTeamFilesSaveUI : public TProjectSilentUserInterface
{
public:
    QString SaveName;
    // One entry for each question, so comparing the whole list also proves that the question came
    // exactly once.
    QStringList Proposed;
    QString AskSaveFileName(const QList<TFileDialogFilter> &, const QString &, const QString &AProposedName) override
    {
        Proposed << AProposedName;
        return SaveName;
    }
};

TEST_F(MainWindowTeamFilesTest, ExportingATeamProjectGivesAPersonalCopy)
{
    const QString teamID = QStringLiteral("ABABABAB-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
    const QByteArray team = TeamFilesTeamContainer(teamID);
    const QString teamFile = TEnterpriseFileManager::I().MakeFilePath(QStringLiteral("Shop"), teamID,
                                                                      QStringLiteral("sync-7"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(teamFile).absolutePath()));
    ASSERT_TRUE(brim::test::WriteFile(teamFile, team));
    // Shared with the window through UseProjectUI, while the test keeps its own pointer to read
    // Proposed afterwards.
    auto ui = std::make_shared<TTeamFilesSaveUI>();
    ui->SaveName = Dir.filePath(QStringLiteral("Shop copy.bl"));
    UseProjectUI(ui);
    ASSERT_TRUE(Window->OpenProjectFromFile(teamFile, true));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->ProjectManager() && Window->ProjectManager()->IsTeamProject(); },
                                60000));
    QAction *exportBL = Window->Action(QStringLiteral("Act_EnterpriseExportBL"));
    // Opening a team project may update the actions with a delay, and the entry has to be usable
    // before the menus are opened.
    ASSERT_TRUE(QTest::qWaitFor([exportBL] { return exportBL->isVisible() && exportBL->isEnabled(); }, 60000));

    QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
    brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 60000));
    QMenu *exportMenu = Window->Menu(QStringLiteral("Mu_Export"));
    // A submenu is opened through its menuAction, which is the entry that stands for it in the
    // main menu.
    brim::test::UserClick(main, Qt::LeftButton, {}, main->actionGeometry(exportMenu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([exportMenu] { return exportMenu->isVisible(); }, 60000));
    const QRect r = exportMenu->actionGeometry(exportBL);
    ASSERT_TRUE(r.isValid());
    brim::test::UserClick(exportMenu, Qt::LeftButton, {}, r.center());

    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(ui->SaveName); }, 60000));
    // The proposal is the project's title with the extension of a personal project.
    EXPECT_EQ(ui->Proposed, QStringList{QStringLiteral("Shop.bl")});
    const QByteArray copy = ReadProjectFile(ui->SaveName);
    // Two checks work together: the copy has to be a valid project file, and further down it must
    // not pass as a team project.
    ASSERT_TRUE(TProjectManager::ValidateFileFormat(copy));
    QBuffer stream;
    // QBuffer takes new data only while it is closed, so setData comes before open.
    stream.setData(copy);
    stream.open(QIODevice::ReadOnly);
    EXPECT_FALSE(TProjectManager::ValidateEnterpriseFileFormat(&stream)) << "a personal project";
    EXPECT_NE(TeamFilesIndexID(copy), teamID);
    // TeamFilesIndexID returns an empty string when it finds no ID, and that would pass the
    // comparison above. This line closes that gap.
    EXPECT_FALSE(TeamFilesIndexID(copy).isEmpty());
    EXPECT_EQ(ReadProjectFile(teamFile), team) << "the team file is untouched";
    EXPECT_TRUE(Window->ProjectManager()->IsTeamProject()) << "the team project stays open";
}

// A team project renamed at the root of its tree (F2, the new name typed
// into the rename box, OK) and saved with Ctrl+S: its team file takes the name made from the new title,
// the old file is gone, the Reopen list and the caption follow.
TEST_F(MainWindowTeamFilesTest, RenamingATeamProjectAndSavingMovesItsFile)
{
    const QString teamID = QStringLiteral("ABABABAB-BBBB-CCCC-DDDD-EEEEEEEEEEEF");
    const QString teamFile = TEnterpriseFileManager::I().MakeFilePath(QStringLiteral("Shop"), teamID,
                                                                      QStringLiteral("sync-7"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(teamFile).absolutePath()));
    ASSERT_TRUE(brim::test::WriteFile(teamFile, TeamFilesTeamContainer(teamID)));
    ASSERT_TRUE(Window->OpenProjectFromFile(teamFile, true));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->ProjectManager() && Window->ProjectManager()->IsTeamProject(); },
                                60000));
    TProjectManager *project = Window->ProjectManager();
    auto *tree = Window->MainProjectPanel()->findChild<TBrimProjectTree *>();
    ASSERT_TRUE(tree && tree->RootItem());
    // The tree's rows are not widgets, so the place to click comes from the model index of the
    // root item.
    const QRect root = tree->visualRect(tree->TreeModel()->IndexOf(tree->RootItem()));
    // Chooses the root before F2, so that the key renames the project and not a page.
    brim::test::UserClick(tree->viewport(), Qt::LeftButton, {}, root.center());
    bool renamed = false;
    // Set up before F2, because that key press returns only after the rename box has closed. For
    // the same reason renamed can be checked right after it.
    auto box = brim::test::DriveModal<TFrm_ProjectRenameDlg>(renamed, [](TFrm_ProjectRenameDlg *ADlg) {
        // Selects the old title, so that typing replaces it instead of adding to it.
        QTest::keyClick(ADlg->Edt_ProjectTitle, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ADlg->Edt_ProjectTitle, QStringLiteral("Garden"));
        brim::test::ClickReachable(ADlg->Btn_OK);
    });
    QTest::keyClick(tree, Qt::Key_F2);
    EXPECT_TRUE(renamed);
    ASSERT_TRUE(QTest::qWaitFor([project] { return project->Name() == QStringLiteral("Garden"); }, 60000))
        << project->Name().toStdString();
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S, Qt::ControlModifier));
    // Nothing left to save is the sign that saving is over, so the checks on the files come after
    // it.
    ASSERT_TRUE(QTest::qWaitFor([project] { return !project->CanSave(); }, 60000));
    // Only the title differs from the first path; the project ID and the sync ID stay the same.
    const QString moved = TEnterpriseFileManager::I().MakeFilePath(QStringLiteral("Garden"), teamID,
                                                                   QStringLiteral("sync-7"));
    EXPECT_EQ(project->FileName(), moved);
    EXPECT_TRUE(TProjectManager::ValidateFileFormat(moved));
    EXPECT_FALSE(QFileInfo::exists(teamFile));
    // value(0) gives an empty string for an empty list, so a missing entry fails the comparison
    // without reading past the end.
    EXPECT_EQ(THistoryProjectManager::Instance()->HistoryList().value(0), moved);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("{ Garden }"));
}

// The rename box of a team project refuses what cannot be a file name while
// the user types: blanks alone keep OK off without the yellow note, a leading
// or trailing period or a forbidden character shows the note, a 61st
// character is not taken, and Enter on a refused name keeps the box open.
TEST_F(MainWindowTeamFilesTest, TheRenameBoxRefusesNamesThatCannotBeFileNamesAsTheyAreTyped)
{
    const QString teamID = QStringLiteral("ABABABAB-BBBB-CCCC-DDDD-EEEEEEEEEEF1");
    const QString teamFile = TEnterpriseFileManager::I().MakeFilePath(QStringLiteral("Shop"), teamID,
                                                                      QStringLiteral("sync-7"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(teamFile).absolutePath()));
    ASSERT_TRUE(brim::test::WriteFile(teamFile, TeamFilesTeamContainer(teamID)));
    ASSERT_TRUE(Window->OpenProjectFromFile(teamFile, true));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->ProjectManager() && Window->ProjectManager()->IsTeamProject(); },
                                60000));
    TProjectManager *project = Window->ProjectManager();
    auto *tree = Window->MainProjectPanel()->findChild<TBrimProjectTree *>();
    ASSERT_TRUE(tree && tree->RootItem());
    const QRect root = tree->visualRect(tree->TreeModel()->IndexOf(tree->RootItem()));
    brim::test::UserClick(tree->viewport(), Qt::LeftButton, {}, root.center());
    bool driven = false;
    // Recorded inside the driver and checked later, when the box itself is gone.
    bool stayedOpen = false;
    auto box = brim::test::DriveModal<TFrm_ProjectRenameDlg>(driven, [&](TFrm_ProjectRenameDlg *ADlg) {
        EXPECT_EQ(ADlg->Txt_InputHint->text(), QStringLiteral("Please enter a new name"));
        EXPECT_EQ(ADlg->Lbl_Prompt->text(),
                  QStringLiteral("The name cannot contain the following characters: \\ / : * ? \" < > |, neither does "
                                 "it begin or end with a period."));
        QLineEdit *edit = ADlg->Edt_ProjectTitle;
        ASSERT_TRUE(edit->isVisible() && edit->isEnabled());
        // OK and the note are listed separately because they are not opposites: five blanks keep
        // OK off yet show no note.
        struct TCase
        {
            const char *Typed;
            bool Ok;
            bool Note;
        } cases[] = {
            {"     ", false, false}, {".Garden", false, true}, {"Garden.", false, true},
            {"Gar:den", false, true}, {"Gar|den", false, true}, {"  Gar.den  ", true, false},
        };
        for (const TCase &c : cases) {
            SCOPED_TRACE(c.Typed);
            // Clears the field before each case, so that one name does not run into the next.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, QString::fromLatin1(c.Typed));
            // A forbidden character is still taken into the field; it is answered by the note and
            // the disabled button, not by dropping the key.
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.Typed));
            EXPECT_EQ(ADlg->Btn_OK->isEnabled(), c.Ok);
            EXPECT_EQ(ADlg->Lbl_Prompt->isVisible(), c.Note);
        }
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString(61, QLatin1Char('k')));
        // The 61st key has no effect, and a name of exactly 60 characters is still accepted.
        EXPECT_EQ(edit->text(), QString(60, QLatin1Char('k')));
        EXPECT_TRUE(ADlg->Btn_OK->isEnabled());

        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral(".Orchard"));
        QTest::keyClick(edit, Qt::Key_Return);
        // Read straight after Enter, before the name is corrected, as the box closes at the end of
        // this driver.
        stayedOpen = ADlg->isVisible() && ADlg->Lbl_Prompt->isVisible();
        // Home and Delete remove the leading period, which leaves "Orchard". The note has to
        // vanish at once, and the second Enter is then accepted.
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Delete);
        EXPECT_FALSE(ADlg->Lbl_Prompt->isVisible());
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QTest::keyClick(tree, Qt::Key_F2);
    EXPECT_TRUE(driven);
    EXPECT_TRUE(stayedOpen) << "Enter on a refused name closed the box";
    // The project ends up with the corrected name, so the refused ".Orchard" was not applied.
    ASSERT_TRUE(QTest::qWaitFor([project] { return project->Name() == QStringLiteral("Orchard"); }, 60000))
        << project->Name().toStdString();
}

} // namespace
