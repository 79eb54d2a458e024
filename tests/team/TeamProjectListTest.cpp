// The team project list window against an in-process request layer: the
// enabled state of every row action from the real permission table, the
// keys, opening and replacing (a failed download keeps the local file),
// removal, search, the share address, and the share-password and review
// dialogs. Rows are clicked on the list's viewport.
#include "TeamProjectFakeRequests.h"
#include "support/UserInput.h"

#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/access/UAccessManager.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UMessageID.h"
#include "platform/ShellLauncher.h"
#include "resources/UBrimTypes.h"
#include "support/TestSupport.h"
#include "team/FormSendReview.h"
#include "team/FormTeamProjectList.h"
#include "team/FormUpdateSharePassword.h"
#include "team/UEnterpriseFileManager.h"
#include "team/members/UEnterpriseMemberModel.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using brim::test::TeamProjectFakeRequests;

// Two fixed identifiers let one test keep two distinct local files in the folder.
const QString KListLocalGuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString KListLocalGuid2 = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");

std::unique_ptr<TProjectInfo> ListTestProject(const char *AID, const char *ATitle, bool AMine, bool APublished,
                                              qint64 ATeam = 0, TBrimPlatform APlatform = MtMobile)
{
    auto p = std::make_unique<TProjectInfo>();
    p->SetID(QString::fromLatin1(AID));
    p->SetTitle(QString::fromLatin1(ATitle));
    p->SetIsMine(AMine);
    p->SetIsPublished(APublished);
    p->SetTeamID(ATeam);
    p->SetPlatform(APlatform);
    p->SetKey(QStringLiteral("K%1").arg(QString::fromLatin1(AID)));
    if (APublished)
        p->SetShareURL(QStringLiteral("https://share.test/") + QString::fromLatin1(AID));
    p->SetPassword(QStringLiteral("pw"));
    return p;
}

// The hook is a plain function with no access to the fixture, so it records here. SetUp empties
// the list, as it outlives a single test.
QStringList OpenedAddresses;
bool ListTestOpenHook(const QString &AURL)
{
    OpenedAddresses << AURL;
    return true;
}

// Sets up the process-wide state the window depends on. A test first writes its local files and
// fills Requests, then calls Open, and finally acts through the click helpers and reads the
// recorded texts.
class TeamProjectListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Dir.isValid());
        // Kept so that TearDown can put it back; the environment belongs to the whole process.
        FOldXdg = qgetenv("XDG_DATA_HOME");
        // Has to come before the file manager is asked for its folder below, so that a folder
        // derived from the data home falls inside the temporary directory.
        qputenv("XDG_DATA_HOME", Dir.path().toUtf8());
        QDir().mkpath(TEnterpriseFileManager::I().GetFileFolder());
        Requests = std::make_shared<TeamProjectFakeRequests>();
        ITeamProjectRequests::Register(Requests);
        // The access manager is a singleton, so roles set by an earlier test would otherwise carry
        // over.
        TAccessManager::I().Reset();
        Refusals.clear();
        // This handler and the user pointer below refer to the fixture, which is why TearDown
        // clears both.
        TAccessManager::I().OnRefusal = [this](const QString &AText) { Refusals << AText; };
        User.SetID(QStringLiteral("1"));
        User.SetEmail(QStringLiteral("a@team.test"));
        TEnterpriseMemberManagerModel::UserForTests = &User;
        OpenedAddresses.clear();
        brim::platform::SetOpenHookForTests(&ListTestOpenHook);
        // A real project file is needed because the window refuses a download that is no project.
        ProjectBytes = brim::test::ReadFile(brim::test::FixturePath(QStringLiteral("web/fixtures/mobile.bl")));
        ASSERT_FALSE(ProjectBytes.isEmpty());
    }
    void TearDown() override
    {
        // The window goes first, while the request layer, the hooks and the fixture fields its
        // callbacks write to are still in place.
        Window.reset();
        ITeamProjectRequests::Register(nullptr);
        TAccessManager::I().OnRefusal = nullptr;
        TAccessManager::I().Reset();
        TEnterpriseMemberManagerModel::UserForTests = nullptr;
        brim::platform::SetOpenHookForTests(nullptr);
        TPromptMessage::HidePrompt();
        qputenv("XDG_DATA_HOME", FOldXdg);
    }
    // An empty ASyncID makes a file that was never synchronised; a cloud ID ties the file to that
    // project, and the two then share one row. The write is checked with EXPECT because gtest's
    // ASSERT cannot be used in a function that returns a value.
    QString WriteLocal(const char *ATitle, const QString &AGuid, const QString &ASyncID, const QByteArray &ABytes)
    {
        const QString path = TEnterpriseFileManager::I().MakeFilePath(QString::fromLatin1(ATitle), AGuid, ASyncID);
        EXPECT_TRUE(brim::test::WriteFile(path, ABytes));
        return path;
    }
    // Replaces the previous window, so a reference from an earlier call must not be used after a
    // second one.
    TFormTeamProjectList &Open()
    {
        Window = std::make_unique<TFormTeamProjectList>();
        // The callbacks are set before show, so whatever the window reports once it appears is
        // already recorded.
        Window->ShowMessage = [this](const QString &AText) { Messages << AText; };
        Window->ShowToast = [this](const QString &AText) { Toasts << AText; };
        // The question is recorded even when it is declined. Blanks around the word and its case
        // do not matter: "  DeLeTe " agrees, "remove" does not.
        Window->ConfirmDelete = [this](const QString &AText) {
            Messages << AText;
            return TypedWord.trimmed().compare(QStringLiteral("delete"), Qt::CaseInsensitive) == 0;
        };
        Window->ConfirmReplace = [this](QWidget *) { return ReplaceAnswer; };
        // No nested event loop runs here: the handler drives the shown dialog and its return value
        // becomes the dialog result. Without a handler the dialog counts as cancelled.
        Window->ExecDialog = [this](QDialog &ADialog) {
            ADialog.show();
            return DialogHandler ? DialogHandler(ADialog) : int(mrCancel);
        };
        Window->OnOpenDownloadProject = [this](const QString &AFile) { Opened << AFile; };
        Window->show();
        // The click positions come from the laid-out list, so the window has to be on screen
        // first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get(), 10000));
        return *Window;
    }
    // Gives the point in viewport coordinates. The rectangles are looked up anew for each call,
    // because rows move when others are removed.
    QPoint PartCentre(int ARow, const char *APart)
    {
        TProjectListBoxItem *row = Window->Row(ARow);
        if (!row)
            return {};
        const QRect rect = Window->Lst_Project->visualItemRect(row);
        for (const auto &part : row->ItemRender()->Parts(rect))
            if (part.Name == QLatin1String(APart))
                return part.Rect.center();
        // A part the row does not offer fails the test here, with its name, rather than leaving a
        // puzzling click at the null point.
        ADD_FAILURE() << "no part " << APart << " in row " << ARow;
        return {};
    }
    void ClickPart(int ARow, const char *APart)
    {
        brim::test::UserClick(Window->Lst_Project->viewport(), Qt::LeftButton, {}, PartCentre(ARow, APart));
    }
    // A real double-click: press and release, then the second press.
    void DoubleClickPart(int ARow, const char *APart)
    {
        // Looked up once, so both presses and the release land on the same spot even if the first
        // click changes the row.
        const QPoint p = PartCentre(ARow, APart);
        brim::test::UserClick(Window->Lst_Project->viewport(), Qt::LeftButton, {}, p);
        brim::test::UserDClick(Window->Lst_Project->viewport(), Qt::LeftButton, {}, p);
        // The double click may have closed the window: the release then
        // reaches nothing of it.
        if (Window->Lst_Project->viewport()->isVisible())
            brim::test::UserRelease(Window->Lst_Project->viewport(), Qt::LeftButton, {}, p);
    }
    // Aims 20 px in from the row's left edge at half height instead of at a named part.
    void SelectRow(int ARow)
    {
        const QRect rect = Window->Lst_Project->visualItemRect(Window->Row(ARow));
        brim::test::UserClick(Window->Lst_Project->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 20, rect.center().y()));
    }

    // Deletes its content with the fixture. As gtest builds a new fixture for each test, no local
    // file passes from one test to the next.
    QTemporaryDir Dir;
    QByteArray FOldXdg;
    std::shared_ptr<TeamProjectFakeRequests> Requests;
    TUserInfo User;
    std::unique_ptr<TFormTeamProjectList> Window;
    // Messages holds both the message texts and the delete questions, so comparing the whole list
    // also shows that no question was asked.
    QStringList Messages, Toasts, Opened, Refusals;
    // Empty until a test sets it, which declines a removal by default.
    QString TypedWord;
    bool ReplaceAnswer = true;
    // Read when a dialog opens, so a test may set it after Open.
    std::function<int(QDialog &)> DialogHandler;
    QByteArray ProjectBytes;
};

// The enabled state of every row action for the project's owner, project
// role and team role, read from the built-in permission table.
TEST_F(TeamProjectListTest, RowActionsFollowThePermissionTable)
{
    struct Case
    {
        const char *Name;
        bool Mine;
        TEnterpriseProjectRole ProjectRole;
        TEnterpriseRole TeamRole;
        // Chooses the project's team: 7, the same as the user's, or 8. The pair of team admin
        // cases differs only in this, and only the removal digit changes with it.
        bool OwnTeam;
        bool Published;
        bool HasID;
        // publish, password, copy, open, history, remove, review, team, replace
        const char *Enabled;
    };
    // A digit stands for the action at the same place in the array below. "111110111" refuses only
    // the removal, and "100110011" leaves publish, open, history, team and replace.
    const Case cases[] = {
        {"creator", true, prMember, erGuest, false, true, true, "111111111"},
        {"contributor", false, prMember, erGuest, false, true, true, "111110111"},
        {"contributor, team member", false, prMember, erMember, true, true, true, "111110111"},
        {"contributor, team admin", false, prMember, erAdmin, true, true, true, "111111111"},
        {"contributor, admin of another team", false, prMember, erAdmin, false, true, true, "111110111"},
        {"project owner role", false, prOwner, erGuest, false, true, true, "111111111"},
        {"unpublished", false, prMember, erGuest, false, false, true, "100110011"},
        {"never synchronised", true, prMember, erGuest, false, false, false, "100101000"},
    };
    // Same order as the digits. A new action needs an entry here, a digit in each case and a
    // higher loop bound.
    const TSyncProjectAction actions[] = {paPublished, paPassword, paCopyURL, paDownload, paHistory,
                                          paRemove,    paReview,   paTeam,    paReplace};
    for (const Case &c : cases) {
        // Without the reset, a role from the previous case could decide this one.
        TAccessManager::I().Reset();
        TAccessManager::I().SetUserRoleInfo(c.TeamRole);
        TAccessManager::I().SetUserTeamID(7);
        TAccessManager::I().SetUserProjectRoleInfo(c.ProjectRole);
        TFrameProjectItemRender render;
        // An empty ID stands for a project the cloud does not know yet.
        render.SetProjectInfo(ListTestProject(c.HasID ? "9" : "", "P", c.Mine, c.Published, c.OwnTeam ? 7 : 8));
        for (int i = 0; i < 9; ++i) {
            // The text names the case and the place of the digit, so "unpublished, action 5"
            // points at the removal.
            EXPECT_EQ(render.IsActionEnabled(actions[i]), c.Enabled[i] == '1') << c.Name << ", action " << i;
        }
    }
}

TEST_F(TeamProjectListTest, LocalFilesFirstAndDoubleClickOpensOrDownloads)
{
    const QString local = WriteLocal("Local draft", KListLocalGuid, QString(), ProjectBytes);
    Requests->Projects.push_back([] { return ListTestProject("41", "From A", false, true); });
    Requests->DownloadBytes = ProjectBytes;
    TFormTeamProjectList &w = Open();
    // One row for the draft and one for the cloud project, as neither belongs to the other.
    ASSERT_EQ(w.Lst_Project->count(), 2);
    EXPECT_EQ(w.Row(0)->ProjectInfo()->LocalPath(), local);
    EXPECT_EQ(w.Row(1)->ProjectInfo()->ID(), QStringLiteral("41"));
    EXPECT_EQ(w.SelectedRow(), w.Row(0));
    EXPECT_EQ(w.Row(0)->ItemRender()->PartText(QStringLiteral("Lab_Platform")), QString());

    // The local file is handed over without any request.
    DoubleClickPart(0, "Lab_Name");
    // The hand-over may come after the click has returned, so the test polls; the minute is an
    // upper limit, not a fixed delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Opened.isEmpty(); }, 60000));
    EXPECT_EQ(Opened, QStringList{local});
    // Joined into one text, the search finds both GetProjectDownloadURL and DownloadProject. The
    // request for the list itself is allowed.
    EXPECT_FALSE(Requests->Calls.join(QLatin1Char(' ')).contains(QStringLiteral("Download")));

    // A project without local copy is downloaded into the team folder.
    Opened.clear();
    // A second window is needed to try the other row; w refers to the first one and is not used
    // from here on.
    Open();
    DoubleClickPart(1, "Lab_Name");
    // Has to be an ASSERT, as the lines below read the first element.
    ASSERT_EQ(Opened.size(), 1);
    EXPECT_EQ(QFileInfo(Opened[0]).absolutePath(), TEnterpriseFileManager::I().GetFileFolder());
    EXPECT_EQ(brim::test::ReadFile(Opened[0]), ProjectBytes);
    // The new file can be found again by its cloud ID, so it now counts as the local copy of
    // project 41.
    EXPECT_EQ(TEnterpriseFileManager::I().GetFilePathBySyncID(QStringLiteral("41")), Opened[0]);
    EXPECT_EQ(Window->result(), int(mrOk));
}

// The contributors button shows its whole caption in its 80 px column.
TEST_F(TeamProjectListTest, TheContributorsButtonShowsItsWholeCaption)
{
    Requests->Projects.push_back([] { return ListTestProject("41", "From A", false, true); });
    TFormTeamProjectList &w = Open();
    ASSERT_EQ(w.Lst_Project->count(), 1);
    TProjectListBoxItem *row = w.Row(0);
    const QRect rect = w.Lst_Project->visualItemRect(row);
    bool found = false;
    for (const auto &part : row->ItemRender()->Parts(rect)) {
        if (part.Name != QLatin1String("Btn_Team"))
            continue;
        found = true;
        const QString caption = row->ItemRender()->PartText(part.Name);
        EXPECT_EQ(caption, QStringLiteral("Contributors"));
        // The font depends on the caption and the width it has to fit, so both are passed just as
        // the row would draw them.
        const QFont font = TFrameProjectItemRender::ButtonFont(w.Lst_Project->viewport()->font(), caption, part.Rect.width());
        // Elided text equals the original only when nothing was cut off. Of an 80 px part, 76 px
        // are left for the caption.
        EXPECT_EQ(QFontMetrics(font).elidedText(caption, Qt::ElideRight, part.Rect.width() - 4), caption);
        // Keeps the caption from fitting merely by shrinking until it cannot be read.
        EXPECT_GE(QFontInfo(font).pixelSize(), 9);
    }
    // Without this the test would pass even if the row had no such button, as the loop would check
    // nothing.
    EXPECT_TRUE(found);
}

TEST_F(TeamProjectListTest, ReplaceKeepsTheLocalFileUntilAValidDownloadIsComplete)
{
    // The extra bytes make the local copy differ from the cloud copy, so an overwrite shows in the
    // comparison.
    const QByteArray mine = ProjectBytes + QByteArray("local unsynchronised changes");
    const QString local = WriteLocal("Shared", KListLocalGuid, QStringLiteral("42"), mine);
    Requests->Projects.push_back([] { return ListTestProject("42", "Shared", true, false); });
    Requests->DownloadBytes = ProjectBytes;
    Requests->DownloadFailsHalfway = true;
    TFormTeamProjectList &w = Open();
    // The local file carries the cloud ID 42, so file and cloud project are one row.
    ASSERT_EQ(w.Lst_Project->count(), 1);
    ClickPart(0, "Btn_Replace");
    // The fake empties and half fills the path it is given, so an untouched local file means the
    // download went to another one.
    EXPECT_EQ(brim::test::ReadFile(local), mine);
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_FALSE(w.IsModalShown());
    // Only the local file is left: the partial download has not stayed in the folder, where it
    // could be taken for a project.
    EXPECT_EQ(QDir(TEnterpriseFileManager::I().GetFileFolder()).entryList(QDir::Files).size(), 1);

    // A download that is no project is refused the same way.
    Requests->DownloadFailsHalfway = false;
    Requests->DownloadBytes = "not a project";
    ClickPart(0, "Btn_Replace");
    EXPECT_EQ(brim::test::ReadFile(local), mine);
    EXPECT_EQ(Messages.last(), MessageStrs[msgTeamProjectDownloadInvalid]);

    // Declining the prompt downloads nothing.
    const int calls = int(Requests->Calls.size());
    ReplaceAnswer = false;
    ClickPart(0, "Btn_Replace");
    EXPECT_EQ(Requests->Calls.size(), calls);

    ReplaceAnswer = true;
    Requests->DownloadBytes = ProjectBytes;
    ClickPart(0, "Btn_Replace");
    // Exactly one entry, so none of the three attempts before has opened the file.
    EXPECT_EQ(Opened, QStringList{local});
    EXPECT_EQ(brim::test::ReadFile(local), ProjectBytes);
}

TEST_F(TeamProjectListTest, KeysPassThePermissionCheck)
{
    // Same roles as the "contributor, team member" case of the table: everything but removal is
    // allowed.
    TAccessManager::I().SetUserRoleInfo(erMember);
    TAccessManager::I().SetUserTeamID(7);
    const QString local = WriteLocal("Theirs", KListLocalGuid, QStringLiteral("43"), ProjectBytes);
    Requests->Projects.push_back([] { return ListTestProject("43", "Theirs", false, true, 7); });
    TFormTeamProjectList &w = Open();
    ASSERT_EQ(w.Lst_Project->count(), 1);
    w.Lst_Project->setFocus();
    // The key goes to the list and not to a button, so a greyed button alone could not stop it;
    // the action has to check the permission itself.
    QTest::keyClick(w.Lst_Project, Qt::Key_Delete);
    EXPECT_EQ(Refusals, QStringList{MessageStrs[msgEnterpriseNoProjectPermissions]});
    EXPECT_EQ(w.Lst_Project->count(), 1);
    EXPECT_TRUE(QFile::exists(local));
    // Matches the name of each removing request, not just the one for cloud projects.
    EXPECT_FALSE(Requests->Calls.join(QLatin1Char(' ')).contains(QStringLiteral("Remove")));
    // Enter opens: a contributor may.
    QTest::keyClick(w.Lst_Project, Qt::Key_Return);
    EXPECT_EQ(Opened, QStringList{local});
}

TEST_F(TeamProjectListTest, RemovalRefusesTheOpenProjectAndAsksForTheWord)
{
    // This file belongs to cloud project 44, so two files and two cloud projects make three rows:
    // the draft, "Mine" and "Other".
    const QString local = WriteLocal("Mine", KListLocalGuid, QStringLiteral("44"), ProjectBytes);
    const QString draft = WriteLocal("Draft", KListLocalGuid2, QString(), ProjectBytes);
    Requests->Projects.push_back([] { return ListTestProject("44", "Mine", true, false); });
    Requests->Projects.push_back([] { return ListTestProject("45", "Other", true, false); });
    TFormTeamProjectList &w = Open();
    // Marks the third row as the project that is currently open.
    w.OpenProjectID = QStringLiteral("45");
    ASSERT_EQ(w.Lst_Project->count(), 3);
    SelectRow(2);
    ClickPart(2, "Btn_Del");
    // The single entry shows that the refusal comes before the question for the word, which would
    // have been recorded too.
    EXPECT_EQ(Messages, QStringList{MessageStrs[msgTeamProjectDeleteOpenRefused]});
    EXPECT_EQ(w.Lst_Project->count(), 3);

    int removedMessages = 0;
    // Counts the removal notices through a pointer, as a local struct cannot use the variables of
    // the test around it.
    struct Counter : IObserver
    {
        int *Count;
        void DoObserverNotify(TMessageBase *AMessage) override
        {
            // The cast gives null for other kinds of message, which are not counted.
            if (dynamic_cast<TBrimTeamProjectRemovedMessage *>(AMessage))
                ++*Count;
        }
    } counter;
    counter.Count = &removedMessages;
    TeamProjectRemovedMessages()->RegObserver(&counter);

    // A wrong word removes nothing.
    Messages.clear();
    TypedWord = QStringLiteral("remove");
    SelectRow(1);
    ClickPart(1, "Btn_Del");
    EXPECT_EQ(Messages, QStringList{MessageStrs[msgTeamProjectDeleteCloudQuery]});
    EXPECT_TRUE(QFile::exists(local));

    TypedWord = QStringLiteral("  DeLeTe ");
    ClickPart(1, "Btn_Del");
    EXPECT_TRUE(Requests->Calls.contains(QStringLiteral("RemoveCloudProject:44")));
    EXPECT_FALSE(QFile::exists(local));
    ASSERT_EQ(w.Lst_Project->count(), 2);
    // The selection moves to the row that took the removed one's place, so the next key press
    // still has a target.
    EXPECT_EQ(w.SelectedRow(), w.Row(1));
    // The window searches in a list of its own, and a removed project has to leave that one as
    // well.
    EXPECT_EQ(w.SearchListSize(), 2);

    // A never-synchronised file goes without a request (its click waits a moment).
    SelectRow(0);
    ClickPart(0, "Btn_Del");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Lst_Project->count() == 1; }, 60000));
    EXPECT_FALSE(QFile::exists(draft));
    // One for the cloud project and one for the draft; the refused and the declined attempts sent
    // none.
    EXPECT_EQ(removedMessages, 2);
    // The observer lives on the stack, so it has to be taken out before the test ends.
    TeamProjectRemovedMessages()->UnRegObserver(&counter);

    // The removed projects do not come back in a search.
    w.Edt_Search->setText(QStringLiteral("i"));
    // The search runs from a timer, so the rows are right only once it has stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Tmr_Search->isActive(); }, 60000));
    // Of the three titles only "Mine" contains an "i". An empty list therefore shows that the
    // removed project is gone from the search as well.
    EXPECT_EQ(w.Lst_Project->count(), 0);
    // With no match the notice takes the place of the rows.
    EXPECT_FALSE(w.Rect_Msg->isHidden());
    w.Edt_Search->clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Tmr_Search->isActive(); }, 60000));
    EXPECT_EQ(w.Lst_Project->count(), 1);
    EXPECT_EQ(w.Row(0)->ProjectInfo()->Title(), QStringLiteral("Other"));
}

TEST_F(TeamProjectListTest, ShareAddressOpensOnlyWebAddresses)
{
    Requests->Projects.push_back([] {
        auto p = ListTestProject("46", "Web", true, true);
        // Replaces the address the helper set, so the row is published but points at a local file.
        p->SetShareURL(QStringLiteral("file:///etc/passwd"));
        return p;
    });
    Requests->Projects.push_back([] { return ListTestProject("47", "Web2", true, true, 0, MtWeb); });
    TFormTeamProjectList &w = Open();
    ClickPart(0, "Lab_URL");
    // The hook would have recorded the address if it had been passed on.
    EXPECT_TRUE(OpenedAddresses.isEmpty());
    SelectRow(1);
    // A web project shows no code although it has the key "K47", while the mobile one above shows
    // its key.
    EXPECT_EQ(w.Row(1)->ItemRender()->PartText(QStringLiteral("Lab_Code")), QString());
    EXPECT_EQ(w.Row(0)->ItemRender()->PartText(QStringLiteral("Lab_Code")), QStringLiteral("K46"));
    ClickPart(1, "Lab_URL");
    EXPECT_EQ(OpenedAddresses, QStringList{QStringLiteral("https://share.test/47")});
    ClickPart(1, "Btn_Copy");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("https://share.test/47"));
    EXPECT_EQ(Toasts.last(), MessageStrs[msgCloudCopyURLSuccess]);
    // Publishing flips the row through the project's change event.
    ClickPart(1, "Btn_Publish");
    EXPECT_FALSE(w.Row(1)->ProjectInfo()->IsPublished());
    // The fake sets an address even when unpublishing, so the empty text comes from the published
    // flag and not from a missing address.
    EXPECT_EQ(w.Row(1)->ItemRender()->PartText(QStringLiteral("Lab_URL")), QString());
}

TEST_F(TeamProjectListTest, SharePasswordOfFiftyCharactersShowsInTheRow)
{
    Requests->Projects.push_back([] { return ListTestProject("48", "Pw", true, true); });
    TFormTeamProjectList &w = Open();
    const QString fifty(50, QLatin1Char('x'));
    DialogHandler = [&](QDialog &ADialog) {
        // The cast is unchecked, so this handler fits only a click that opens the password dialog.
        auto &dlg = static_cast<TFormUpdateSharePassword &>(ADialog);
        dlg.ShowMessage = [&](const QString &AText) { Messages << AText; };
        EXPECT_EQ(dlg.Edt_Pwd->text(), QStringLiteral("pw"));
        // Typing then replaces the old password instead of extending it.
        EXPECT_EQ(dlg.Edt_Pwd->selectedText(), QStringLiteral("pw")) << "the whole password is selected";
        // A space anywhere is refused before any request, with the rule.
        QTest::keyClicks(dlg.Edt_Pwd, QStringLiteral("a b"));
        brim::test::UserClick(dlg.Btn_Ok, Qt::LeftButton);
        // The rule appears in a prompt bubble and not as a message, so it is read from there.
        EXPECT_NE(TPromptMessage::Current(), nullptr);
        if (TPromptMessage::Current())
            EXPECT_EQ(TPromptMessage::Current()->TextLabel()->text(),
                      QStringLiteral("The password must contain no spaces and be at most 50 characters"));
        EXPECT_FALSE(Requests->Calls.join(QLatin1Char(' ')).contains(QStringLiteral("ChangeSharePassword")));
        // The box takes no 51st character.
        dlg.Edt_Pwd->setFocus();
        dlg.Edt_Pwd->selectAll();
        // These are 51 characters; the last one, the "y", has to be dropped.
        QTest::keyClicks(dlg.Edt_Pwd, fifty + QLatin1Char('y'));
        EXPECT_EQ(dlg.Edt_Pwd->text(), fifty);
        // Enter in the box confirms, and as the fake answers at once, the result is already set in
        // the line below.
        QTest::keyClick(dlg.Edt_Pwd, Qt::Key_Return);
        return dlg.result();
    };
    ClickPart(0, "Btn_Setting");
    EXPECT_TRUE(Requests->Calls.contains(QStringLiteral("ChangeSharePassword:48,") + fifty));
    // The row shows the new password without the list being loaded again.
    EXPECT_EQ(w.Row(0)->ItemRender()->PartText(QStringLiteral("Lab_Pwd")), fifty);
}

TEST_F(TeamProjectListTest, ReviewSendsOnlyTheValidAddresses)
{
    Requests->Projects.push_back([] { return ListTestProject("49", "Rv", true, true); });
    // The dialog fills its address box from the project members, so this one is expected there.
    TEnterpriseMember c;
    c.FEmail = QStringLiteral("c@team.test");
    Requests->Members = {c};
    Open();
    DialogHandler = [&](QDialog &ADialog) {
        auto &dlg = static_cast<TFormSendReview &>(ADialog);
        dlg.ShowMessage = [&](const QString &AText) { Messages << AText; };
        EXPECT_EQ(dlg.Memo_Email->toPlainText(), QStringLiteral("c@team.test"));
        // The message has four lines, one of them blank; the last appears only when the project
        // has a password.
        EXPECT_EQ(dlg.Memo_Msg->toPlainText(),
                  QStringLiteral("The prototype \"Rv\" has been updated. Please review.\n\nView address: "
                                 "https://share.test/49\nView password: pw"));
        // Typed down to blanks, the addresses leave nothing to send.
        brim::test::UserClick(dlg.Memo_Email->viewport(), Qt::LeftButton);
        // Selecting everything first makes the blanks replace the filled-in address. The box then
        // holds two lines of blanks.
        QTest::keyClick(dlg.Memo_Email, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dlg.Memo_Email, QStringLiteral("  "));
        QTest::keyClick(dlg.Memo_Email, Qt::Key_Return);
        QTest::keyClicks(dlg.Memo_Email, QStringLiteral(" "));
        EXPECT_FALSE(dlg.Btn_Send->isEnabled()) << "blanks only";
        QTest::keyClick(dlg.Memo_Email, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dlg.Memo_Email, QStringLiteral("c@team.test"));
        EXPECT_TRUE(dlg.Btn_Send->isEnabled());
        // Enter in the message box sends nothing either.
        brim::test::UserClick(dlg.Memo_Msg->viewport(), Qt::LeftButton);
        QTest::keyClick(dlg.Memo_Msg, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        dlg.Memo_Email->setFocus();
        // Moves the cursor behind the first address, so Enter starts a new line there.
        QTest::keyClick(dlg.Memo_Email, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(dlg.Memo_Email, Qt::Key_Return);
        QTest::keyClicks(dlg.Memo_Email, QStringLiteral("not an address"));
        QTest::keyClick(dlg.Memo_Email, Qt::Key_Return);
        // The blanks around this address have to be trimmed, while the line before it is dropped
        // as invalid.
        QTest::keyClicks(dlg.Memo_Email, QStringLiteral("  d@team.test  "));
        QTest::keyClick(dlg.Memo_Email, Qt::Key_Return);
        // Enter inside a memo does not send.
        EXPECT_FALSE(Requests->Calls.join(QLatin1Char(' ')).contains(QStringLiteral("NotifyReview")));
        brim::test::UserClick(dlg.Btn_Send, Qt::LeftButton);
        return dlg.result();
    };
    ClickPart(0, "Btn_Review");
    ASSERT_FALSE(Requests->Calls.filter(QStringLiteral("NotifyReview")).isEmpty());
    // The bar before the first address pins the whole last field: a leftover entry or a blank
    // would break the match.
    EXPECT_TRUE(Requests->Calls.filter(QStringLiteral("NotifyReview")).first().endsWith(
        QStringLiteral("|c@team.test,d@team.test")));
    EXPECT_EQ(Messages.last(), MessageStrs[msgEnterpriseReviewNodifySuccess]);

    // Without a password the text has three lines; blanks only disable Send.
    EXPECT_EQ(TFormSendReview::MessageText(QStringLiteral("T"), QStringLiteral("u"), QString()).count(QLatin1Char('\n')),
              2);
    // Built on its own and filled by code instead of by keys, so the button has to follow the text
    // itself.
    TFormSendReview blank;
    blank.Memo_Email->setPlainText(QStringLiteral("   \n "));
    EXPECT_FALSE(blank.Btn_Send->isEnabled());
}

// Enter released outside the two memos sends, whichever button has the
// focus: Cancel, focused by a press that slid off it, does not take it.
TEST_F(TeamProjectListTest, ReviewEnterOnTheFocusedCancelSends)
{
    Requests->Projects.push_back([] { return ListTestProject("50", "Rf", true, true); });
    TEnterpriseMember c;
    c.FEmail = QStringLiteral("c@team.test");
    Requests->Members = {c};
    Open();
    DialogHandler = [&](QDialog &ADialog) {
        auto &dlg = static_cast<TFormSendReview &>(ADialog);
        dlg.ShowMessage = [&](const QString &AText) { Messages << AText; };
        EXPECT_EQ(dlg.Memo_Email->toPlainText(), QStringLiteral("c@team.test"));
        EXPECT_TRUE(brim::test::IsUserClickable(dlg.Btn_Cancel));
        // The press gives the button the focus, and releasing outside it makes no click, so the
        // dialog stays open with Cancel focused.
        QTest::mousePress(dlg.Btn_Cancel, Qt::LeftButton);
        QTest::mouseMove(dlg.Btn_Cancel, QPoint(-20, -20));
        QTest::mouseRelease(dlg.Btn_Cancel, Qt::LeftButton, {}, QPoint(-20, -20));
        EXPECT_TRUE(dlg.isVisible()) << "a press that slid off is no click";
        // Confirms the starting point; with the focus elsewhere the Enter below would prove
        // nothing about Cancel.
        EXPECT_EQ(dlg.focusWidget(), dlg.Btn_Cancel);
        QTest::keyClick(dlg.Btn_Cancel, Qt::Key_Return);
        return dlg.result();
    };
    ClickPart(0, "Btn_Review");
    // Exactly one request: neither cancelled nor sent twice by a single key stroke.
    ASSERT_EQ(Requests->Calls.filter(QStringLiteral("NotifyReview")).size(), 1);
    EXPECT_TRUE(Requests->Calls.filter(QStringLiteral("NotifyReview")).first().endsWith(QStringLiteral("|c@team.test")));
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_EQ(Messages.last(), MessageStrs[msgEnterpriseReviewNodifySuccess]);
}

TEST_F(TeamProjectListTest, AFailedListKeepsTheLocalRows)
{
    WriteLocal("Kept", KListLocalGuid, QString(), ProjectBytes);
    Requests->ListFailure = QStringLiteral("service down");
    TFormTeamProjectList &w = Open();
    // The failure text is waited for, as it need not be there the moment the window is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Toasts.isEmpty(); }, 60000));
    EXPECT_EQ(Toasts, QStringList{QStringLiteral("service down")});
    EXPECT_EQ(w.Lst_Project->count(), 1);
    // A failed load has to end the busy state too, or the user could not try again with Refresh.
    EXPECT_FALSE(w.IsBusy());
    EXPECT_TRUE(w.Btn_Refresh->isEnabled());
}

} // namespace
