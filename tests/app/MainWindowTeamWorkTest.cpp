// Working together from the main window, against the test program's
// brimservice: a first upload that rewrites the open project leaves its tree
// working and the team project listed once; giving one page back keeps the
// others; a user in no team joins one from "My team" with the invitation
// link; and two members, each in a program of their own, share a team
// project, its page locks and a style library.
#include "AppSignIn.h"
#include "MainWindowFixture.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "support/UserInput.h"
#include "ModalDriver.h"

#include "app/FormMain.h"
#include "app/FormNewProject2.h"
#include "editor/UBrimLockLayer.h"
#include "editor/UBrimPageWorkContainer.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimTextInputer.h"
#include "libraries/styles/FormComStyleLibrarys.h"
#include "libraries/styles/UComStyleLibraryDatas.h"
#include "libraries/styles/FrameComStyleLibrary.h"
#include "libraries/styles/UComStyleLibrarySyncManager.h"
#include "libraries/styles/UComStyleLibrarysManager.h"
#include "libraries/styles/UEnterpriseStyleShareDlg.h"
#include "navigation/FrameMasterDisplay.h"
#include "navigation/FrameProjectPanel.h"
#include "navigation/UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/UAccessManager.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectTeamLocks.h"
#include "resources/UGlobalTypes.h"
#include "resources/UHttpUtilsEx.h"
#include "team/FormSendReview.h"
#include "team/FormTeamProjectList.h"
#include "team/access/UOperationTypes.h"
#include "team/UEnterpriseFileManager.h"
#include "team/projects/UEnterpriseSyncManager.h"
#include "team/projects/UEnterpriseTeamManager.h"
#include "team/UTeamProjectServiceRequests.h"
#include "team/data/UEnterpriseUtils.h"
#include "team/members/FormEnterpriseContributorsDlg.h"
#include "team/members/UEnterpriseMemberDialogs.h"
#include "team/members/UEnterpriseMemberManager.h"
#include "team/members/UEnterpriseProjectContributors.h"
#include "team/members/UMemberItemDelegate.h"
#include "team/sync/FormEnterpriseSyncDlg.h"
#include "team/sync/FormTeamProjectRevision.h"
#include "team/sync/FrameRevisionItemRender.h"
#include "team/sync/UProjectEnterpriseHelper.h"
#include "dialogs/FormConfirmDlg.h"
#include "dialogs/FormMemStrInput.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace brim::test {
namespace {

constexpr int KWait = 60000;

// The texts of the toasts on screen: earlier ones may still be fading.
QStringList ShownToasts()
{
    QStringList texts;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *toast = qobject_cast<TToast *>(w); toast && toast->isVisible())
            texts << toast->Label()->text();
    return texts;
}

// The main window with the team requests pointed at the test service and
// the lock and upgrade questions answered once for good.
class TeamWindowFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        TProjectHelper::RegisterTeamFilePaths();
        TProjectHelper::Register();
        RegisterTeamProjectWindows();
        GetAppOption()->IsPromptLockPage = false;
        GetAppOption()->IsPromptUnLockPage = false;
        GetAppOption()->IsPromptUpdateToTeamFile = false;
        GetAppOption()->IsPromptUpdateToTeamFileSucceed = false;
        QDir(TEnterpriseFileManager::I().GetFileFolder()).removeRecursively();
        AppService().PointClientAtService();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        BrimServiceFixture::RestoreClientSettings();
        RegisterProjectTeamLocks(nullptr);
        RegisterCurrentUserProvider(nullptr);
        RegisterTeamFilePathMaker(nullptr);
        CurrentProjectType = ptPersonalProject;
        TAccessManager::I().Reset();
        QDir(TEnterpriseFileManager::I().GetFileFolder()).removeRecursively();
    }

    TBrimProjectTree *Tree() const
    {
        return Window->ProjectManager() ? dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display())
                                        : nullptr;
    }
    TBrimDocument *Doc() const
    {
        return Window->ProjectManager() ? Window->ProjectManager()->Document() : nullptr;
    }
    TFrame_ProjectPanel *ProjectPanel() const { return Window->findChild<TFrame_ProjectPanel *>(); }
    QString SyncID() const { return Doc() ? Doc()->EnterpriseParams()->SyncID : QString(); }

    // The row of a node in the project tree, where a user can click it.
    QRect RowOf(TBrimAbstractNode *ANode) const
    {
        TBrimProjectTree *tree = Tree();
        TBrimTreeViewItem *item = tree && ANode ? tree->FindTreeViewItem(ANode) : nullptr;
        if (!item || !IsReachable(tree->viewport()))
            return {};
        const QRect row = tree->ItemRect(item);
        return tree->viewport()->rect().contains(row.center()) ? row : QRect();
    }
    void ClickInTree(TBrimAbstractNode *ANode)
    {
        const QRect row = RowOf(ANode);
        ASSERT_FALSE(row.isEmpty()) << "the page has no row in the shown tree";
        brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, {}, row.center() + QPoint(row.width() / 4, 0));
    }
    void ClickLockIcon(TBrimAbstractNode *ANode)
    {
        ASSERT_FALSE(RowOf(ANode).isEmpty());
        const QRect icon = Tree()->LockIconRect(Tree()->FindTreeViewItem(ANode));
        ASSERT_TRUE(icon.isValid());
        brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, {}, icon.center());
    }
    // Opens the main menu and clicks the entry of a command (in ASubmenu, or at the top).
    void ClickMainMenu(const QString &AAction, const QString &ASubmenu = {})
    {
        if (!ASubmenu.isEmpty()) {
            ClickMenuEntry(ASubmenu, AAction);
            return;
        }
        QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
        brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, KWait));
        QAction *entry = Window->Action(AAction);
        ASSERT_TRUE(entry && entry->isEnabled() && entry->isVisible()) << AAction.toStdString();
        const QRect r = main->actionGeometry(entry);
        ASSERT_TRUE(r.isValid());
        QTest::mouseMove(main, r.center());
        brim::test::UserClick(main, Qt::LeftButton, {}, r.center());
    }
    // The main menu's Contributors entry (in the cloud submenu), its dialog driven by ADrive.
    void WithMenuContributors(const std::function<void(TFrm_EnterpriseContributorsDlg *)> &ADrive)
    {
        QAction *entry = Window->Action(QStringLiteral("Act_EnterpriseContributors"));
        ASSERT_TRUE(QTest::qWaitFor([entry] { return entry->isEnabled(); }, KWait));
        bool shown = false;
        {
            auto driver = DriveModal<TFrm_EnterpriseContributorsDlg>(shown, [&](TFrm_EnterpriseContributorsDlg *dlg) {
                ADrive(dlg);
                if (dlg->isVisible())
                    ClickReachable(dlg->Btn_Close);
            });
            ClickMainMenu(QStringLiteral("Act_EnterpriseContributors"), QStringLiteral("Mu_CloudProject_Hot"));
        }
        ASSERT_TRUE(shown);
    }
    // The open document's member list and the rows a contributors dialog
    // shows, as "e-mail|name|role" lines.
    QStringList DocumentMembers() const
    {
        QStringList out;
        for (const TEnterpriseMemberInfo &m : Doc()->EnterpriseParams()->MemberList)
            out << m.FEmail + u'|' + m.FName + u'|' + m.FRole;
        return out;
    }
    static QStringList ShownMembers(TFrm_EnterpriseContributorsDlg *ADlg)
    {
        QStringList out;
        for (int i = 0; i < ADlg->Lst_Members->count(); ++i)
            if (TMemberItem *row = ADlg->Item(i))
                out << row->MemberInfo().FEmail + u'|' + row->MemberInfo().FName + u'|' + row->MemberInfo().FRole;
        return out;
    }
    // The toolbar's sync button; the sync dialog, when one comes, is answered
    // with its Sync button. Returns once the sync has ended.
    void SyncFromToolbar()
    {
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, &answer, [] {
            if (auto *dlg = qobject_cast<TFrm_EnterpriseSyncDlg *>(QApplication::activeModalWidget()))
                if (dlg->isVisible() && IsReachable(dlg->Btn_Sync))
                    brim::test::UserClick(dlg->Btn_Sync, Qt::LeftButton);
        });
        answer.start();
        QWidget *sync = Window->Control(QStringLiteral("Btn_SyncProject"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window->ProjectManager()->SyncOperationState() == psoNone; }, KWait));
        ASSERT_TRUE(ClickReachable(sync));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window->ProjectManager()->SyncOperationState() == psoNone; }, KWait));
    }
    // A new personal project opened in the window and upgraded to a team
    // project from the main menu; one more page made with the panel's button.
    void NewTeamProject(const QString &AName)
    {
        ASSERT_NE(OpenNewProject(AName), nullptr);
        ClickMainMenu(QStringLiteral("Act_EnterpriseUpdateToTeamFile"));
        ASSERT_TRUE(QTest::qWaitFor([] { return CurrentProjectType == ptTeamProject; }, KWait));
        ASSERT_TRUE(Doc()->IsTeamProject());
    }
    // The new page the panel's New page button makes.
    TBrimPage *NewPageFromPanel()
    {
        const QList<TBrimPage *> before = Doc()->GetAllPages();
        if (!ClickReachable(ProjectPanel()->Btn_NewPage))
            return nullptr;
        TBrimPage *made = nullptr;
        // The caller checks what was made: none is an answer too.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                for (TBrimPage *p : Doc()->GetAllPages())
                    if (!before.contains(p))
                        made = p;
                return made != nullptr;
            },
            KWait));
        return made;
    }
    // Who holds which page of the project, as the service says.
    QHash<QString, qint64> ServiceLocks() const
    {
        QHash<QString, qint64> out;
        const QJsonObject reply = AppService().Call(QStringLiteral("/coprojectlock/getlocks"),
                                                    {{QStringLiteral("id"), SyncID()}}, UHttpUtilsEx::Token());
        for (const QJsonValue &v : reply.value(QStringLiteral("locks")).toArray())
            out.insert(v[QStringLiteral("pageID")].toString(), v[QStringLiteral("userID")].toInteger());
        return out;
    }
    static qint64 MyID() { return TUserManager::I().CurrentUser()->ID().toLongLong(); }
    bool HeldByMe(TBrimAbstractNode *ANode) const { return ANode->IsLockedEditor() && !ANode->IsLockRequest(); }
    // The component count of the page the editor shows.
    int ShownComponents() const
    {
        TBrimPageWorker *w = Window->PageWorker();
        return w && w->RootGroup() ? int(w->RootGroup()->Items().size()) : -1;
    }
    // The canvas point of the page's (x, y) in the view's viewport.
    QPoint OnPage(QPointF APoint) const
    {
        TBrimPageWorker *w = Window->PageWorker();
        QGraphicsView *view = w->scene()->views().first();
        return view->mapFromScene(w->Content()->LocalToAbsolute(APoint));
    }
    void ClickOnCanvas(TBrimComponent *ACom)
    {
        QGraphicsView *view = Window->PageWorker()->scene()->views().first();
        brim::test::UserClick(view->viewport(), Qt::LeftButton, {}, OnPage(ACom->BoundsRect().center()));
    }
    // A Button dragged from the drawer onto the shown page; none when the
    // page did not take it.
    TBrimComponent *DropButton(QPointF AAt, int AWait = KWait)
    {
        const int before = ShownComponents();
        if (!DragFromDrawer(QStringLiteral("Button"), OnPage(AAt))) {
            ADD_FAILURE() << "the drawer's Button entry is not shown";
            return nullptr;
        }
        QCoreApplication::processEvents();
        if (!QTest::qWaitFor([&] { return ShownComponents() == before + 1; }, AWait))
            return nullptr;
        return Window->PageWorker()->RootGroup()->Items().last();
    }
    // A click on an entry of a menu that is shown; the entry must be enabled.
    static void ClickShownEntry(QMenu *AMenu, QAction *AEntry)
    {
        ASSERT_TRUE(AEntry && AEntry->isVisible() && AEntry->isEnabled());
        const QRect r = AMenu->actionGeometry(AEntry);
        ASSERT_TRUE(r.isValid());
        QTest::mouseMove(AMenu, r.center());
        ASSERT_TRUE(brim::test::UserClick(AMenu, Qt::LeftButton, {}, r.center()));
    }
    // A right click on a node's row and a click on an entry of the page menu it pops up.
    void ChooseFromPageMenu(TBrimAbstractNode *ANode, const char *AEntry)
    {
        const QRect row = RowOf(ANode);
        ASSERT_FALSE(row.isEmpty());
        QMenu *menu = Window->Menu(QStringLiteral("Pop_Projects"));
        ASSERT_TRUE(menu);
        ASSERT_TRUE(brim::test::UserClickThroughWindow(Tree()->viewport(), Qt::RightButton, row.center()));
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, KWait));
        QAction *entry = Window->MenuEntry(QLatin1String(AEntry));
        ASSERT_TRUE(entry && entry->isVisible() && entry->isEnabled()) << AEntry;
        const QRect e = menu->actionGeometry(entry);
        ASSERT_TRUE(e.isValid());
        QTest::mouseMove(menu, e.center());
        brim::test::UserClick(menu, Qt::LeftButton, {}, e.center());
    }
    // The ID of the node a page menu entry makes, its name taken as offered; empty when none came.
    QString NewNodeFromPageMenu(TBrimAbstractNode *ANode, const char *AEntry)
    {
        const QList<TBrimAbstractNode *> before = Doc()->MainModule()->GetAllVisibleNodes(false);
        ChooseFromPageMenu(ANode, AEntry);
        TBrimAbstractNode *made = nullptr;
        // The caller checks what was made: none is an answer too.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                for (TBrimAbstractNode *n : Doc()->MainModule()->GetAllVisibleNodes(false))
                    if (!before.contains(n))
                        made = n;
                return made != nullptr;
            },
            KWait));
        // The new row's name is being edited: Return keeps it.
        const auto editor = [this]() -> QLineEdit * {
            for (QLineEdit *edit : Tree()->viewport()->findChildren<QLineEdit *>())
                if (edit->isVisible())
                    return edit;
            return nullptr;
        };
        if (QLineEdit *edit = editor()) {
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor([&] { return editor() == nullptr; }, KWait));
        }
        return made ? made->ID() : QString();
    }
    QString NewPageFromPageMenu(TBrimAbstractNode *ANode, const char *AEntry)
    {
        const QString id = NewNodeFromPageMenu(ANode, AEntry);
        return !id.isEmpty() && Doc()->FindNodeByID(id)->NodeDataType() == ndtPageData ? id : QString();
    }
};

// The signed-in tester owns a team.
class TeamWorkTest : public TeamWindowFixture
{
protected:
    void SetUp() override
    {
        TeamWindowFixture::SetUp();
        ASSERT_TRUE(AppService().MakeTeam(QStringLiteral("Work team"), AppTestEmail(), {}));
        // Signed in again, the account carries its team.
        EnsureSignedOut();
        ASSERT_TRUE(EnsureSignedIn());
        ShowWindow(1400, 900);
    }
};

TEST_F(TeamWorkTest, AFirstUploadLeavesTheTreeWorkingAndTheProjectListedOnce)
{
    NewTeamProject(QStringLiteral("Plan.bl"));
    TBrimPage *second = NewPageFromPanel();
    ASSERT_NE(second, nullptr);
    const QString secondID = second->ID();
    SyncFromToolbar();
    const QString syncID = SyncID();
    ASSERT_FALSE(syncID.isEmpty()) << AppService().Log().right(1500).toStdString();

    // The upload reopened the project: its tree is there, each page opens
    // with a click and the lock icons answer.
    ASSERT_TRUE(IsReachable(Tree())) << "the tree of the reopened project is not shown";
    for (TBrimPage *page : Doc()->GetAllPages()) {
        ClickInTree(page);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PageWorker()->CurrentPage() == page; }, KWait))
            << page->Title().toStdString();
    }
    TBrimAbstractNode *node = Doc()->FindNodeByID(secondID);
    ASSERT_TRUE(QTest::qWaitFor([&] { return HeldByMe(node); }, KWait));
    ClickLockIcon(node);
    ASSERT_TRUE(QTest::qWaitFor([&] { return node->LockEidtorInfo().UserID == 0 && !node->IsLockRequest(); }, KWait));
    EXPECT_FALSE(ServiceLocks().contains(secondID));

    // The team file is named after its project on the service ...
    const QString file = Window->ProjectManager()->FileName();
    EXPECT_EQ(file, TEnterpriseFileManager::I().GetFilePathBySyncID(syncID));
    EXPECT_TRUE(QFileInfo(file).fileName().endsWith(QLatin1Char('_') + syncID + QStringLiteral(".blt"))) << file.toStdString();
    // ... so the team project list shows it once, also after Refresh (beside
    // what earlier cases uploaded to the team).
    bool listed = false;
    auto driver = DriveModal<TFormTeamProjectList>(listed, [&](TFormTeamProjectList *list) {
        const auto rowsOfProject = [&] {
            int n = 0;
            for (int i = 0; i < list->Lst_Project->count(); ++i)
                n += list->Row(i)->ProjectInfo()->ID() == syncID;
            return n;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->IsBusy(); }, KWait));
        EXPECT_EQ(rowsOfProject(), 1);
        ASSERT_TRUE(ClickReachable(list->Btn_Refresh));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->IsBusy() && list->Lst_Project->count() > 0; }, KWait));
        EXPECT_EQ(rowsOfProject(), 1);
        ClickReachable(list->Btn_Close);
    });
    ClickMainMenu(QStringLiteral("Act_EnterpriseProjects"), QStringLiteral("Mu_TeamProjectHot"));
    ASSERT_TRUE(listed);
}

// The team file made by "Convert to team project" is known as the open one:
// the project list refuses to delete it.
TEST_F(TeamWorkTest, TheConvertedFileIsNotDeletedWhileOpen)
{
    NewTeamProject(QStringLiteral("Converted.bl"));
    const QString open = Window->ProjectManager()->FileName();
    ASSERT_TRUE(QFileInfo::exists(open));

    bool listed = false;
    QString refusal;
    auto driver = DriveModal<TFormTeamProjectList>(listed, [&](TFormTeamProjectList *list) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->IsBusy() && list->Lst_Project->count() >= 1; }, KWait));
        const auto rowOf = [&](const QString &APath) {
            for (int i = 0; i < list->Lst_Project->count(); ++i)
                if (QFileInfo(list->Row(i)->ProjectInfo()->LocalPath()) == QFileInfo(APath))
                    return i;
            return -1;
        };
        const auto pressDelete = [&](int ARow) {
            QListWidget *rows = list->Lst_Project;
            brim::test::UserClick(rows->viewport(), Qt::LeftButton, {},
                                  rows->visualItemRect(rows->item(ARow)).topLeft() + QPoint(40, 20));
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->SelectedRow() == list->Row(ARow); }, KWait))
                << "row " << ARow << " not selected";
            ASSERT_TRUE(list->Row(ARow)->ItemRender()->IsActionEnabled(paRemove)) << "row " << ARow;
            QTest::keyClick(rows, Qt::Key_Delete);
        };
        ASSERT_GE(rowOf(open), 0);
        bool alerted = false;
        auto alert = DriveModal<TFrm_ConfirmDlg>(alerted, [&](TFrm_ConfirmDlg *ABox) {
            refusal = ABox->Label1->text();
            ClickReachable(ABox->ButtonOK());
        });
        // A question for the word would mean the open file was not recognised.
        bool wronglyAsked = false;
        auto noWord = DriveModal<TFrm_Input>(wronglyAsked, [](TFrm_Input *AInput) { AInput->done(mrCancel); });
        pressDelete(rowOf(open));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (alerted || wronglyAsked) && QApplication::activeModalWidget() == list; }, KWait));
        noWord.reset();
        alert.reset();
        EXPECT_FALSE(wronglyAsked);
        EXPECT_GE(rowOf(open), 0);

        ClickReachable(list->Btn_Close);
    });
    ClickMainMenu(QStringLiteral("Act_EnterpriseProjects"), QStringLiteral("Mu_TeamProjectHot"));
    ASSERT_TRUE(listed);
    EXPECT_EQ(refusal, QStringLiteral("Unable to delete a project being edited."));
    EXPECT_TRUE(QFileInfo::exists(open));

    // Closed, it may go: Delete asks for the word with the explanation above
    // an empty box, and the typed word deletes it.
    ASSERT_TRUE(Window->CloseProject(false));
    bool listedAgain = false, asked = false, gone = false;
    QString explanation, boxAtFirst = QStringLiteral("unread");
    auto again = DriveModal<TFormTeamProjectList>(listedAgain, [&](TFormTeamProjectList *list) {
        const auto rowOf = [&] {
            for (int i = 0; i < list->Lst_Project->count(); ++i)
                if (QFileInfo(list->Row(i)->ProjectInfo()->LocalPath()) == QFileInfo(open))
                    return i;
            return -1;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->IsBusy() && rowOf() >= 0; }, KWait));
        QListWidget *rows = list->Lst_Project;
        brim::test::UserClick(rows->viewport(), Qt::LeftButton, {},
                              rows->visualItemRect(rows->item(rowOf())).topLeft() + QPoint(40, 20));
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->SelectedRow() == list->Row(rowOf()); }, KWait));
        auto word = DriveModal<TFrm_Input>(asked, [&](TFrm_Input *AInput) {
            explanation = AInput->Text1->isVisible() ? AInput->Text1->text() : QString();
            boxAtFirst = AInput->Edit->text();
            brim::test::UserClick(AInput->Edit, Qt::LeftButton);
            QTest::keyClicks(AInput->Edit, QStringLiteral("delete"));
            ClickReachable(AInput->ButtonOK());
        });
        // A message instead would say why the deletion failed.
        bool told = false;
        auto message = DriveModal<TFrm_ConfirmDlg>(told, [&](TFrm_ConfirmDlg *ABox) {
            ADD_FAILURE() << ABox->Label1->text().toStdString();
            ClickReachable(ABox->ButtonOK());
        });
        QTest::keyClick(rows, Qt::Key_Delete);
        gone = QTest::qWaitFor([&] { return rowOf() < 0 && !list->IsBusy(); }, KWait);
        word.reset();
        message.reset();
        ClickReachable(list->Btn_Close);
    });
    ClickMainMenu(QStringLiteral("Act_EnterpriseProjects"), QStringLiteral("Mu_TeamProjectHot"));
    ASSERT_TRUE(listedAgain);
    ASSERT_TRUE(asked) << "no question for the word";
    EXPECT_TRUE(explanation.endsWith(QStringLiteral("Please enter \"delete\" to continue"))) << explanation.toStdString();
    EXPECT_EQ(boxAtFirst, QString()) << "the box is left for the word";
    EXPECT_TRUE(gone);
    EXPECT_FALSE(QFileInfo::exists(open));
}

TEST_F(TeamWorkTest, GivingOnePageBackKeepsTheOthers)
{
    // The first page with a page of its own below it, a page beside it and
    // a folder with a page in it, all made from the tree's page menu.
    NewTeamProject(QStringLiteral("Locks.bl"));
    TBrimPage *first = Doc()->GetAllPages().first();
    const QString firstID = first->ID();
    TBrimPage *beside = NewPageFromPanel();
    ASSERT_NE(beside, nullptr);
    const QString besideID = beside->ID();
    ClickInTree(first);
    const QString childID = NewPageFromPageMenu(first, "Mu_ProjectNewChildPage");
    ASSERT_FALSE(childID.isEmpty());
    ASSERT_EQ(Doc()->FindNodeByID(childID)->ParentNode(), first);
    const QString folderID = NewNodeFromPageMenu(Doc()->FindNodeByID(besideID), "Mu_ProjectNewModule");
    ASSERT_FALSE(folderID.isEmpty());
    const QString inFolderID = NewPageFromPageMenu(Doc()->FindNodeByID(folderID), "Mu_ProjectNewPage");
    ASSERT_FALSE(inFolderID.isEmpty());
    ASSERT_EQ(Doc()->FindNodeByID(inFolderID)->ParentNode()->ID(), folderID);
    SyncFromToolbar();
    ASSERT_FALSE(SyncID().isEmpty());
    // The main menu's cloud entries and the share button run the team's
    // commands: the personal cloud's do nothing for a team project.
    const QList<QAction *> cloud = Window->Menu(QStringLiteral("Mu_CloudProject_Hot"))->actions();
    for (const char *name : {"Act_EnterpriseSync", "Act_EnterpriseShare", "Act_EnterpriseRevision"})
        EXPECT_TRUE(cloud.contains(Window->Action(QLatin1String(name)))) << name;
    for (const char *name : {"Act_CloudProjectSync", "Act_CloudProjectShare", "Act_CloudProjectVersion"})
        EXPECT_FALSE(cloud.contains(Window->Action(QLatin1String(name)))) << name;
    auto *share = qobject_cast<TVXSpeedButton *>(Window->Control(QStringLiteral("Btn_Share")));
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->Action(), Window->Action(QStringLiteral("Act_EnterpriseShare")));
    const QStringList all{firstID, childID, besideID, folderID, inFolderID};
    const auto node = [this](const QString &AID) { return Doc()->FindNodeByID(AID); };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(all.cbegin(), all.cend(), [&](const QString &id) { return HeldByMe(node(id)); }); },
        KWait));
    const qint64 me = MyID();
    const auto stillHeld = [&](const QStringList &AIDs) {
        const QHash<QString, qint64> held = ServiceLocks();
        for (const QString &id : AIDs) {
            EXPECT_EQ(held.value(id), me) << node(id)->Title().toStdString() << " was given back on the service";
            EXPECT_TRUE(HeldByMe(node(id))) << node(id)->Title().toStdString() << " was given back in the tree";
        }
    };

    // The first page is chosen, then the page below it; that page's lock
    // icon gives back that page alone, not the page chosen before above it.
    ClickInTree(node(firstID));
    ClickInTree(node(childID));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PageWorker()->CurrentPage() == node(childID); }, KWait));
    ClickLockIcon(node(childID));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ServiceLocks().contains(childID) && !node(childID)->IsLockRequest(); }, KWait));
    EXPECT_EQ(node(childID)->LockEidtorInfo().UserID, 0);
    stillHeld({firstID, besideID, folderID, inFolderID});

    // The open page given back locks the canvas; a click shows the card, and
    // its link takes the page again.
    TBrimPageWorkerLockLayer *layer = Window->PageWorkContainer()->ScrollArea()->LockLayer();
    auto *view = qobject_cast<QGraphicsView *>(Window->PageWorkView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->IsLocked() && layer->IsCanUnLock(); }, KWait));
    const auto onView = [view](TControl *AControl) {
        return view->mapFromScene(AControl->mapToScene(AControl->boundingRect().center()));
    };
    // The toast of the give-back may still lie over the middle of the page.
    const QPoint onPage = view->viewport()->rect().topLeft() + QPoint(80, 80);
    ASSERT_TRUE(QTest::qWaitFor([&] { return brim::test::IsUserClickable(view->viewport(), onPage); }, KWait));
    brim::test::UserClick(view->viewport(), Qt::LeftButton, {}, onPage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->IsCardVisible(); }, KWait));
    EXPECT_EQ(layer->Text(), QStringLiteral("The current page can't be edited."));
    EXPECT_EQ(layer->LinkText(), QStringLiteral("Click here to edit."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return brim::test::IsUserClickable(view->viewport(), onView(layer->LockText())); }, KWait));
    brim::test::UserClick(view->viewport(), Qt::LeftButton, {}, onView(layer->LockText()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServiceLocks().value(childID) == me && HeldByMe(node(childID)); }, KWait));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !layer->IsLocked(); }, KWait));

    // The page menu's "End editing" on the page beside it, the first page chosen before.
    ClickInTree(node(firstID));
    ChooseFromPageMenu(node(besideID), "Mu_ProjectUnLockPage");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ServiceLocks().contains(besideID) && !node(besideID)->IsLockRequest(); }, KWait));
    stillHeld({firstID, folderID, inFolderID});

    // A folder is not kept above a page given back: the two go together.
    ClickLockIcon(node(inFolderID));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QHash<QString, qint64> held = ServiceLocks();
            return !held.contains(inFolderID) && !held.contains(folderID) && !node(inFolderID)->IsLockRequest();
        },
        KWait));
    EXPECT_EQ(node(folderID)->LockEidtorInfo().UserID, 0);
    stillHeld({firstID});
}

// A click on the lock icon of the row just opened is no second click on the
// row: it gives the page back or takes it, selects that row alone, opens no
// name editor (typed letters rename nothing) and the canvas stays on that
// row's page. A lock icon on another row opens that row's page.
TEST_F(TeamWorkTest, ALockIconClickNeverRenamesAndKeepsItsPageOpen)
{
    NewTeamProject(QStringLiteral("LockClick.bl"));
    TBrimPage *made = NewPageFromPanel();
    ASSERT_NE(made, nullptr);
    const QString secondID = made->ID();
    SyncFromToolbar();
    ASSERT_FALSE(SyncID().isEmpty());
    ASSERT_TRUE(IsReachable(Tree()));
    const auto node = [this](const QString &AID) { return Doc()->FindNodeByID(AID); };
    const QString firstID = Doc()->GetAllPages().first()->ID();
    ASSERT_NE(firstID, secondID);
    ASSERT_TRUE(QTest::qWaitFor([&] { return HeldByMe(node(firstID)) && HeldByMe(node(secondID)); }, KWait));
    // The tree's clock: a second click on a row one second after the first
    // is the slow second click that renames.
    qint64 now = 1000000;
    Tree()->ClickClock = [&now] { return now; };
    const auto editorShown = [this] {
        for (QLineEdit *e : Tree()->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return true;
        return false;
    };
    const QString title = node(secondID)->Title();
    ClickInTree(node(firstID));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PageWorker()->CurrentPage() == node(firstID); }, KWait));
    now += 5000;
    ClickInTree(node(secondID));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PageWorker()->CurrentPage() == node(secondID); }, KWait));
    const qint64 me = MyID();
    // Given back, then taken again, each a second after the click before.
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "taken" : "given back");
        now += 1000;
        ClickLockIcon(node(secondID));
        EXPECT_FALSE(Tree()->IsRenamePending());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !node(secondID)->IsLockRequest() && HeldByMe(node(secondID)) == held
                    && (ServiceLocks().value(secondID) == me) == held;
            },
            KWait));
        EXPECT_FALSE(editorShown());
        EXPECT_EQ(Window->PageWorker()->CurrentPage(), node(secondID));
        EXPECT_EQ(Tree()->MultiSelected(), TBrimTreeItems{Tree()->FindTreeViewItem(node(secondID))});
    }
    Tree()->setFocus();
    QTest::keyClicks(Tree(), QStringLiteral("xyz"));
    EXPECT_FALSE(editorShown());
    EXPECT_EQ(node(secondID)->Title(), title);
    EXPECT_EQ(Window->PageWorker()->CurrentPage(), node(secondID));
    // The lock icon of a row that is not open opens its page (and gives it back).
    now += 5000;
    ClickLockIcon(node(firstID));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PageWorker()->CurrentPage() == node(firstID); }, KWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !node(firstID)->IsLockRequest() && !ServiceLocks().contains(firstID); }, KWait));
    EXPECT_FALSE(editorShown());
    EXPECT_EQ(ServiceLocks().value(secondID), me);
}

// The page menu of the canvas offers the fragment import: on the page the
// user holds it asks for the file; on the page given back the lock layer
// takes the right click: no menu, no file asked for, nothing brought in.
TEST_F(TeamWorkTest, AFragmentGoesOnlyIntoThePageTheUserHolds)
{
    NewTeamProject(QStringLiteral("Fragments.bl"));
    SyncFromToolbar();
    ASSERT_FALSE(SyncID().isEmpty());
    TBrimPage *page = Doc()->GetAllPages().first();
    const QString id = page->ID();
    ASSERT_TRUE(QTest::qWaitFor([&] { return HeldByMe(page); }, KWait));
    ClickInTree(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PageWorker()->CurrentPage() == page; }, KWait));
    TBrimPageWorkerLockLayer *layer = Window->PageWorkContainer()->ScrollArea()->LockLayer();
    auto *view = qobject_cast<QGraphicsView *>(Window->PageWorkView());
    ASSERT_NE(view, nullptr);
    int asked = 0;
    Window->OnAskOpenFileName = [&asked] {
        ++asked;
        return QString();
    };
    const auto importFromPageMenu = [&] {
        QMenu *menu = Window->Menu(QStringLiteral("Pop_WorkPageContent"));
        ASSERT_NE(menu, nullptr);
        const QPoint onPage = OnPage(QPointF(300, 300));
        ASSERT_TRUE(QTest::qWaitFor([&] { return brim::test::IsUserClickable(view->viewport(), onPage); }, KWait));
        ASSERT_TRUE(brim::test::UserClickThroughWindow(view->viewport(), Qt::RightButton, onPage));
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, KWait)) << "the page menu opens";
        ClickShownEntry(menu, Window->Action(QStringLiteral("Act_ImportControlFragment")));
        ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, KWait));
    };
    {
        SCOPED_TRACE("held");
        ASSERT_FALSE(layer->IsLocked());
        importFromPageMenu();
        EXPECT_EQ(asked, 1) << "the file is asked for";
    }
    ClickLockIcon(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ServiceLocks().contains(id) && !page->IsLockRequest(); }, KWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->IsLocked(); }, KWait));
    {
        SCOPED_TRACE("given back");
        const int before = ShownComponents();
        QMenu *menu = Window->Menu(QStringLiteral("Pop_WorkPageContent"));
        int opened = 0;
        const QMetaObject::Connection counting = QObject::connect(menu, &QMenu::aboutToShow, [&opened] { ++opened; });
        const QPoint onPage = OnPage(QPointF(300, 300));
        ASSERT_TRUE(QTest::qWaitFor([&] { return brim::test::IsUserClickable(view->viewport(), onPage); }, KWait));
        ASSERT_TRUE(brim::test::UserClickThroughWindow(view->viewport(), Qt::RightButton, onPage));
        QCoreApplication::processEvents();
        QObject::disconnect(counting);
        EXPECT_EQ(opened, 0) << "the page menu opens";
        EXPECT_EQ(asked, 1) << "no file is asked for";
        EXPECT_EQ(ShownComponents(), before);
    }
}

// The lock layer over a page given back takes every pointer input that would
// reach the page or its components: right clicks open no menu and select
// nothing, a double click selects and opens nothing, a component dragged from
// the drawer is not dropped (the card shows, and why), and a layer brought to
// the front after the lock (a press on the master list raises the drop layer)
// does not let a rubber band select. A left click shows the card.
TEST_F(TeamWorkTest, TheLockLayerTakesThePointerOffThePageGivenBack)
{
    NewTeamProject(QStringLiteral("Covered.bl"));
    auto *view = qobject_cast<QGraphicsView *>(Window->PageWorkView());
    ASSERT_NE(view, nullptr);
    QMenu *pageMenu = Window->Menu(QStringLiteral("Pop_WorkPageContent"));
    QMenu *comMenu = Window->Menu(QStringLiteral("Pop_coms"));
    ASSERT_TRUE(pageMenu && comMenu);
    // The held page: the button's menu makes it a master.
    TBrimComponent *button = DropButton(QPointF(100, 100));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(brim::test::UserClickThroughWindow(view->viewport(), Qt::RightButton, OnPage(button->BoundsRect().center())));
    ASSERT_TRUE(QTest::qWaitFor([comMenu] { return comMenu->isVisible(); }, KWait)) << "the component menu opens";
    ClickShownEntry(comMenu, Window->Action(QStringLiteral("Act_Master")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Doc()->AllPagesAndMasters().size() == Doc()->GetAllPages().size() + 1; }, KWait));
    SyncFromToolbar();
    ASSERT_FALSE(SyncID().isEmpty());
    TBrimPage *page = Doc()->GetAllPages().first();
    const QString id = page->ID();
    ASSERT_TRUE(QTest::qWaitFor([&] { return HeldByMe(page); }, KWait));
    ClickLockIcon(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ServiceLocks().contains(id) && !page->IsLockRequest(); }, KWait));
    TBrimPageWorkerLockLayer *layer = Window->PageWorkContainer()->ScrollArea()->LockLayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->IsLocked(); }, KWait));
    TBrimGroup *group = Window->PageWorker()->ActiveGroup();
    ASSERT_EQ(group->Items().size(), 1);
    TBrimComponent *master = group->Items().first();
    ASSERT_TRUE(group->SelItems().isEmpty());
    const auto onView = [view](TControl *AControl) {
        return view->mapFromScene(AControl->mapToScene(AControl->boundingRect().center()));
    };
    const auto closeCard = [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return brim::test::IsUserClickable(view->viewport(), onView(layer->CloseIcon())); }, KWait));
        brim::test::UserClick(view->viewport(), Qt::LeftButton, {}, onView(layer->CloseIcon()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !layer->IsCardVisible(); }, KWait));
    };
    const QPoint onMaster = OnPage(master->BoundsRect().center());
    const QPoint empty = OnPage(QPointF(300, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return brim::test::IsUserClickable(view->viewport(), empty); }, KWait));

    // A menu opens as the right button goes down.
    int menus = 0;
    const QMetaObject::Connection pageShown = QObject::connect(pageMenu, &QMenu::aboutToShow, [&menus] { ++menus; });
    const QMetaObject::Connection comShown = QObject::connect(comMenu, &QMenu::aboutToShow, [&menus] { ++menus; });
    const auto noMenus = qScopeGuard([&] {
        QObject::disconnect(pageShown);
        QObject::disconnect(comShown);
    });
    for (const auto &[at, what] : {std::pair{empty, "the empty page"}, std::pair{onMaster, "the master"}}) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(brim::test::UserClickThroughWindow(view->viewport(), Qt::RightButton, at));
        QCoreApplication::processEvents();
        EXPECT_EQ(menus, 0) << "a canvas menu opens";
        EXPECT_TRUE(group->SelItems().isEmpty()) << "the right click selects";
        EXPECT_FALSE(layer->IsCardVisible()) << "only a left click shows the card";
        // A menu left open would take the next click.
        pageMenu->hide();
        comMenu->hide();
        menus = 0;
    }

    // A double click: the first click shows the card; nothing is selected or opened.
    ASSERT_TRUE(brim::test::UserClick(view->viewport(), Qt::LeftButton, {}, onMaster));
    ASSERT_TRUE(brim::test::UserDClick(view->viewport(), Qt::LeftButton, {}, onMaster));
    ASSERT_TRUE(brim::test::UserRelease(view->viewport(), Qt::LeftButton, {}, onMaster));
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->IsCardVisible(); }, KWait));
    EXPECT_TRUE(group->SelItems().isEmpty());
    EXPECT_EQ(Window->PageWorker()->ActiveGroup(), group) << "the double click enters the master";
    EXPECT_FALSE(Window->PageWorker()->TextInputer() && Window->PageWorker()->TextInputer()->isVisible());
    closeCard();

    // A Button from the drawer is not dropped: the card says why, and so does a toast.
    ClearToasts();
    EXPECT_EQ(DropButton(QPointF(300, 300), 0), nullptr) << "the page takes the dropped button";
    EXPECT_TRUE(QTest::qWaitFor([&] { return layer->IsCardVisible(); }, KWait)) << "the drop shows no card";
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShownToasts().contains(layer->Text()); }, KWait))
        << "no toast says why: " << ShownToasts().join(u'|').toStdString();
    EXPECT_EQ(ShownComponents(), 1);
    closeCard();

    // A press on the master list raises the drop layer in front of the lock layer.
    TFrame_MasterDisplay *masters = OpenMasterList(1);
    ASSERT_NE(masters, nullptr);
    const QPoint tile = masters->Lst_Master->visualItemRect(masters->Lst_Master->item(0)).center();
    ASSERT_TRUE(brim::test::UserClick(masters->Lst_Master->viewport(), Qt::LeftButton, {}, tile));
    // A rubber band across the master.
    const QPoint from = OnPage(QPointF(20, 20)), to = OnPage(master->BoundsRect().bottomRight() + QPointF(40, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return brim::test::IsUserClickable(view->viewport(), from); }, KWait));
    ASSERT_TRUE(brim::test::UserPress(view->viewport(), Qt::LeftButton, {}, from));
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(view->viewport(), from + (to - from) * i / 4);
    ASSERT_TRUE(brim::test::UserRelease(view->viewport(), Qt::LeftButton, {}, to));
    EXPECT_TRUE(QTest::qWaitFor([&] { return layer->IsCardVisible(); }, KWait)) << "the press went past the lock layer";
    EXPECT_TRUE(group->SelItems().isEmpty()) << "the rubber band selects on the locked page";
    EXPECT_EQ(menus, 0);
}

// A guest of the team opens the team's project read-only: the tree takes no
// page command, from the panel, the page menu, the keys or the lock icons.
TEST_F(TeamWorkTest, AGuestOpensTheTeamsProjectReadOnly)
{
    NewTeamProject(QStringLiteral("Shown.bl"));
    ASSERT_NE(NewPageFromPanel(), nullptr);
    SyncFromToolbar();
    ASSERT_FALSE(SyncID().isEmpty());
    const QString file = Window->ProjectManager()->FileName();
    ASSERT_TRUE(Window->CloseProject(true));
    // The owner makes an account in the team with the guest's role.
    const QString guest = QStringLiteral("guest.viewer@brimlake.test");
    const QJsonObject made = AppService().Call(
        QStringLiteral("/team/createmember"),
        {{QStringLiteral("email"), guest}, {QStringLiteral("password"), AppTestPassword()},
         {QStringLiteral("name"), QStringLiteral("Guest")}, {QStringLiteral("role"), QString::number(UOperationTypes::RoleToNumber(erGuest))}},
        UHttpUtilsEx::Token());
    ASSERT_EQ(made.value(QStringLiteral("code")).toInt(-1), 0) << QJsonDocument(made).toJson().toStdString();
    const auto owner = qScopeGuard([] {
        EnsureSignedOut();
        EnsureSignedIn();
    });
    ASSERT_TRUE(SignInAs(guest, AppTestPassword()));
    ASSERT_TRUE(QTest::qWaitFor([] { return TAccessManager::I().UserRole() == erGuest; }, KWait));

    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    ASSERT_TRUE(Doc() && Doc()->IsTeamProject());
    TBrimProjectTree *tree = Tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetProjectStatus(), TProjectStatus::psReadonly);
    const int pages = int(Doc()->GetAllPages().size());
    TBrimPage *page = Doc()->GetAllPages().last();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ProjectPanel()->Btn_NewPage->isEnabled(); }, KWait))
        << "the panel's New page button is off";

    // The keys of the tree change nothing.
    ClickInTree(page);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(tree, Qt::Key_Delete);
    QTest::keyClick(tree, Qt::Key_D, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(int(Doc()->GetAllPages().size()), pages);
    EXPECT_TRUE(Doc()->FindNodeByID(page->ID()) && !page->IsDeleted());

    // The page menu offers no page command.
    const QRect row = RowOf(page);
    ASSERT_FALSE(row.isEmpty());
    QMenu *menu = Window->Menu(QStringLiteral("Pop_Projects"));
    ASSERT_TRUE(brim::test::UserClickThroughWindow(tree->viewport(), Qt::RightButton, row.center()));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, KWait));
    for (const char *entry : {"Mu_ProjectNewPage", "Mu_ProjectNewChildPage", "Mu_ProjectNewModule", "Mu_ProjectDelete",
                              "Mu_ProjectRename", "Mu_ProjectClone", "Mu_ProjectCut", "Mu_ProjectLockPage"})
        EXPECT_FALSE(Window->MenuEntry(QLatin1String(entry))->isEnabled()) << entry;
    menu->hide();

    // Nor does a lock icon take the page.
    ClickLockIcon(page);
    QApplication::processEvents();
    EXPECT_FALSE(page->IsLockRequest());
    EXPECT_FALSE(ServiceLocks().contains(page->ID()));
    ASSERT_TRUE(Window->CloseProject(true));
}

// The owner manages the contributors of the open team project from the
// project panel's Contributors button: a mistyped address is refused, a
// typed one is added, team members are picked, one is removed and the
// project is handed to another; the service agrees at each step.
TEST_F(TeamWorkTest, TheOwnerManagesTheContributorsFromTheProjectPanel)
{
    NewTeamProject(QStringLiteral("Crew.bl"));
    SyncFromToolbar();
    const QString syncID = SyncID();
    ASSERT_FALSE(syncID.isEmpty());
    const QString typed = QStringLiteral("typed.contributor@brimlake.test");
    const QString picked = QStringLiteral("picked.contributor@brimlake.test");
    for (const QString &email : {typed, picked}) {
        const QJsonObject made = AppService().Call(
            QStringLiteral("/team/createmember"),
            {{QStringLiteral("email"), email}, {QStringLiteral("password"), AppTestPassword()},
             {QStringLiteral("name"), email.section(u'.', 0, 0)},
             {QStringLiteral("role"), QString::number(UOperationTypes::RoleToNumber(erMember))}},
            UHttpUtilsEx::Token());
        ASSERT_EQ(made.value(QStringLiteral("code")).toInt(-1), 0) << QJsonDocument(made).toJson().toStdString();
    }
    // The contributors the service lists: e-mail address to its role there.
    const auto serviceContributors = [&] {
        QMap<QString, QString> out;
        const QJsonObject reply = AppService().Call(QStringLiteral("/coprojectsync/contributors"),
                                                    {{QStringLiteral("id"), syncID}}, UHttpUtilsEx::Token());
        // The list comes at the top level or in "payload", as the service's envelope for it has it.
        QJsonArray list = reply.value(QStringLiteral("contributors")).toArray();
        if (list.isEmpty())
            list = reply.value(QStringLiteral("payload")).toObject().value(QStringLiteral("contributors")).toArray();
        for (const QJsonValue &v : list)
            out.insert(v[QStringLiteral("email")].toString(), v[QStringLiteral("role")].toString());
        return out;
    };
    QStringList teamEmails;
    for (const QJsonValue &v : AppService().Call(QStringLiteral("/team/members"), {}, UHttpUtilsEx::Token())
                                   .value(QStringLiteral("payload"))
                                   .toArray())
        teamEmails << v.toObject().value(QStringLiteral("email")).toString();
    ASSERT_TRUE(teamEmails.contains(typed) && teamEmails.contains(picked));

    const auto heading = [](int ACount) { return QStringLiteral("Crew, %1 member(s) in total.").arg(ACount); };
    bool shown = false, picking = false;
    std::unique_ptr<QTimer> pickDriver;
    {
        auto driver = DriveModal<TFrm_EnterpriseProjectContributors>(shown, [&](TFrm_EnterpriseProjectContributors *dlg) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy() && dlg->Lst_Members->count() == 1; }, KWait));
            EXPECT_EQ(dlg->Title(), QStringLiteral("Contributors"));
            EXPECT_EQ(dlg->Txt_ProjectInfo->text(), heading(1));
            EXPECT_EQ(dlg->Btn_ChangeOwner->text(), QStringLiteral("Transfer project permission"));
            EXPECT_EQ(dlg->Btn_Remove->text(), QStringLiteral("Delete"));
            EXPECT_EQ(dlg->Btn_Close->text(), QStringLiteral("Close"));
            EXPECT_EQ(dlg->Btn_Add->toolTip(), QStringLiteral("Add"));
            EXPECT_EQ(dlg->Btn_RecentAdd->toolTip(), QStringLiteral("Add members"));
            EXPECT_TRUE(dlg->Lab_Prompt->isVisible());
            EXPECT_EQ(dlg->Lab_Prompt->text(), QStringLiteral("Type the user's Brimlake account (email address)"));
            EXPECT_FALSE(dlg->Btn_Remove->isEnabled());
            EXPECT_FALSE(dlg->Btn_ChangeOwner->isEnabled());

            // A domain without a dot is refused here; the service is not asked.
            ASSERT_TRUE(ClickReachable(dlg->Edt_UserEmail));
            QTest::keyClicks(dlg->Edt_UserEmail, QStringLiteral("x@nodot"));
            EXPECT_FALSE(dlg->Lab_Prompt->isVisible()) << "the prompt goes while an address is typed";
            ClearToasts();
            QTest::keyClick(dlg->Edt_UserEmail, Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor(
                [] { return LastToast() == QStringLiteral("Please enter a correct email account."); }, KWait))
                << LastToast().toStdString();
            EXPECT_EQ(dlg->Lst_Members->count(), 1);
            EXPECT_EQ(serviceContributors().size(), 1);

            // An address the service refuses: its reason as a toast, the list as it was.
            const QString nobody = QStringLiteral("nobody.here@brimlake.test");
            const QString why = AppService()
                                    .Call(QStringLiteral("/coprojectsync/addcontributor"),
                                          {{QStringLiteral("id"), syncID}, {QStringLiteral("email"), nobody}},
                                          UHttpUtilsEx::Token())
                                    .value(QStringLiteral("message"))
                                    .toString();
            ASSERT_FALSE(why.isEmpty()) << "the service refuses an unknown address";
            QTest::keyClick(dlg->Edt_UserEmail, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dlg->Edt_UserEmail, nobody);
            ClearToasts();
            QTest::keyClick(dlg->Edt_UserEmail, Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy() && LastToast() == why; }, KWait))
                << LastToast().toStdString();
            EXPECT_EQ(dlg->Lst_Members->count(), 1);

            // A typed address: added, and the whole list comes again.
            QTest::keyClick(dlg->Edt_UserEmail, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dlg->Edt_UserEmail, QStringLiteral("  ") + typed);
            QTest::keyClick(dlg->Edt_UserEmail, Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy() && dlg->Lst_Members->count() == 2; }, KWait));
            EXPECT_EQ(dlg->Txt_ProjectInfo->text(), heading(2));
            EXPECT_TRUE(dlg->Edt_UserEmail->text().isEmpty());
            EXPECT_TRUE(dlg->Lab_Prompt->isVisible());
            EXPECT_TRUE(serviceContributors().contains(typed));

            // The picker offers the team's members who are not contributors yet.
            pickDriver = DriveModal<TFrm_EnterpriseSelectMemberDlg>(picking, [&](TFrm_EnterpriseSelectMemberDlg *p) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !p->IsLoading(); }, KWait));
                EXPECT_EQ(p->Title(), QStringLiteral("Add members"));
                EXPECT_EQ(p->Btn_OK->text(), QStringLiteral("OK"));
                EXPECT_EQ(p->Btn_Cancel->text(), QStringLiteral("Cancel"));
                EXPECT_FALSE(p->Btn_OK->isEnabled());
                QStringList offered;
                int at = -1;
                for (int i = 0; i < p->Lst_Members->count(); ++i) {
                    offered << static_cast<TMemberListBoxItem *>(p->Lst_Members->item(i))->MemberInfo().FEmail;
                    if (offered.last() == picked)
                        at = i;
                }
                QStringList expected = teamEmails;
                expected.removeAll(AppTestEmail());
                expected.removeAll(typed);
                EXPECT_EQ(offered, expected);
                ASSERT_GE(at, 0);
                brim::test::UserClick(p->Lst_Members->viewport(), Qt::LeftButton, {},
                                      p->Lst_Members->visualItemRect(p->Lst_Members->item(at)).center());
                ASSERT_TRUE(ClickReachable(p->Btn_OK));
            });
            ClearToasts();
            ASSERT_TRUE(ClickReachable(dlg->Btn_RecentAdd));
            ASSERT_TRUE(picking);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy() && dlg->Lst_Members->count() == 3; }, KWait));
            EXPECT_TRUE(QTest::qWaitFor([] { return LastToast() == QStringLiteral("Added successfully."); }, KWait))
                << LastToast().toStdString();
            EXPECT_EQ(dlg->Txt_ProjectInfo->text(), heading(3));
            EXPECT_TRUE(serviceContributors().contains(picked));

            const auto rowOf = [&](const QString &AEmail) {
                for (int i = 0; i < dlg->Lst_Members->count(); ++i)
                    if (dlg->Row(i) && dlg->Row(i)->MemberInfo().FEmail == AEmail)
                        return i;
                return -1;
            };
            const auto tick = [&](const QString &AEmail) {
                const int i = rowOf(AEmail);
                ASSERT_GE(i, 0) << AEmail.toStdString();
                brim::test::UserClick(dlg->Lst_Members->viewport(), Qt::LeftButton, {},
                                      dlg->Lst_Members->visualItemRect(dlg->Lst_Members->item(i)).center());
            };
            // The owner's row, alone or with another, allows neither action.
            tick(AppTestEmail());
            EXPECT_FALSE(dlg->Btn_Remove->isEnabled());
            EXPECT_FALSE(dlg->Btn_ChangeOwner->isEnabled());
            tick(picked);
            EXPECT_FALSE(dlg->Btn_Remove->isEnabled());
            EXPECT_FALSE(dlg->Btn_ChangeOwner->isEnabled());
            tick(AppTestEmail());
            // Two others: removal only.
            tick(typed);
            EXPECT_TRUE(dlg->Btn_Remove->isEnabled());
            EXPECT_FALSE(dlg->Btn_ChangeOwner->isEnabled());
            tick(typed);
            EXPECT_TRUE(dlg->Btn_ChangeOwner->isEnabled());
            ClearToasts();
            ASSERT_TRUE(ClickReachable(dlg->Btn_Remove));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy() && dlg->Lst_Members->count() == 2; }, KWait));
            EXPECT_TRUE(QTest::qWaitFor([] { return LastToast() == QStringLiteral("Deleted successfully."); }, KWait))
                << LastToast().toStdString();
            EXPECT_EQ(dlg->Txt_ProjectInfo->text(), heading(2));
            EXPECT_EQ(rowOf(picked), -1);
            EXPECT_FALSE(serviceContributors().contains(picked));

            // The project goes to the typed contributor; the team's owner keeps the input row.
            tick(typed);
            ASSERT_TRUE(IsReachable(dlg->Btn_ChangeOwner));
            ClearToasts();
            ASSERT_TRUE(ClickReachable(dlg->Btn_ChangeOwner));
            ASSERT_TRUE(QTest::qWaitFor(
                [] { return LastToast() == QStringLiteral("Project permission has been transferred successfully."); },
                KWait))
                << LastToast().toStdString();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy(); }, KWait));
            ASSERT_GE(rowOf(typed), 0);
            EXPECT_TRUE(dlg->Row(rowOf(typed))->MemberInfo().FIsProjectOwner);
            EXPECT_FALSE(dlg->Row(rowOf(AppTestEmail()))->MemberInfo().FIsProjectOwner);
            EXPECT_TRUE(dlg->Lay_Input->isVisible());
            EXPECT_EQ(serviceContributors().value(typed), QStringLiteral("owner"));
            ClickReachable(dlg->Btn_Close);
        });
        ASSERT_TRUE(ClickReachable(ProjectPanel()->Btn_Contributors));
    }
    ASSERT_TRUE(shown);
    Window->CloseProject(false);
}

// The revisions of an uploaded team project, opened from the sync menu:
// numbered from the newest down to 1, a comment typed over two lines shown
// on one, and the chosen row's buttons.
TEST_F(TeamWorkTest, TheRevisionsWindowNumbersTheUploadsAndShowsACommentOnOneLine)
{
    NewTeamProject(QStringLiteral("Log.bl"));
    SyncFromToolbar();
    ASSERT_FALSE(SyncID().isEmpty());
    ASSERT_NE(NewPageFromPanel(), nullptr);
    // The second upload carries a comment typed over two lines.
    bool synced = false;
    {
        auto driver = DriveModal<TFrm_EnterpriseSyncDlg>(synced, [&](TFrm_EnterpriseSyncDlg *dlg) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return IsReachable(dlg->Memo_Comments); }, KWait));
            ASSERT_TRUE(ClickReachable(dlg->Memo_Comments));
            QTest::keyClicks(dlg->Memo_Comments, QStringLiteral("Cart"));
            QTest::keyClick(dlg->Memo_Comments, Qt::Key_Return);
            QTest::keyClicks(dlg->Memo_Comments, QStringLiteral("and checkout"));
            ASSERT_TRUE(ClickReachable(dlg->Btn_Sync));
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window->ProjectManager()->SyncOperationState() == psoNone; }, KWait));
        ASSERT_TRUE(ClickReachable(Window->Control(QStringLiteral("Btn_SyncProject"))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return synced && Window->ProjectManager()->SyncOperationState() == psoNone; },
                                    KWait));
    }
    const QJsonObject reply = AppService().Call(QStringLiteral("/coprojectsync/revisions"),
                                                {{QStringLiteral("ID"), SyncID()}}, UHttpUtilsEx::Token());
    const int count = int(reply.value(QStringLiteral("payload")).toArray().size());
    ASSERT_GE(count, 2) << QJsonDocument(reply).toJson().toStdString();

    // The program registers the window at start.
    TFormTeamProjectRevisions::RegisterWindow();
    const auto unregister = qScopeGuard([] { TSyncManager::RegisterRevisionsWindow(nullptr); });
    bool listed = false;
    {
        auto driver = DriveModal<TFormTeamProjectRevisions>(listed, [&](TFormTeamProjectRevisions *w) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->RowCount() == count; }, KWait));
            EXPECT_EQ(w->Title(), QStringLiteral("Revision history"));
            EXPECT_EQ(w->Lab_Version->text(), QStringLiteral("Revision"));
            EXPECT_EQ(w->Lab_Date->text(), QStringLiteral("Date"));
            EXPECT_EQ(w->Lab_Owner->text(), QStringLiteral("Creator"));
            EXPECT_EQ(w->Lab_Comment->text(), QStringLiteral("Comments"));
            EXPECT_EQ(w->Btn_Cancel->text(), QStringLiteral("Cancel"));
            QStringList numbers, expected;
            for (int i = 0; i < count; ++i) {
                numbers << w->Row(i)->VersionText();
                expected << QString::number(count - i);
            }
            EXPECT_EQ(numbers, expected);
            int typed = -1;
            for (int i = 0; i < count; ++i)
                if (w->Row(i)->HistoryVersion().Comments.contains(QStringLiteral("Cart")))
                    typed = i;
            ASSERT_GE(typed, 0) << "the typed comment reached the service";
            EXPECT_EQ(w->Row(typed)->CommentText(), QStringLiteral("Cartand checkout"));
            // Choosing a row shows its buttons, and only its.
            QWidget *viewport = w->Lst_Version->viewport();
            const QRect row = w->Lst_Version->visualItemRect(w->Row(typed));
            brim::test::UserClick(viewport, Qt::LeftButton, {}, row.topLeft() + QPoint(20, row.height() / 2));
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->Row(typed)->IsDownloadVisible(); }, KWait));
            for (int i = 0; i < count; ++i)
                if (i != typed)
                    EXPECT_FALSE(w->Row(i)->IsDownloadVisible()) << "row " << i;
            const QString preview = w->Row(typed)->HistoryVersion().PreviewURL;
            EXPECT_EQ(w->Row(typed)->IsCopyVisible(), preview != QLatin1String("-"));
            if (w->Row(typed)->IsCopyVisible()) {
                // An empty address copies nothing; any other goes to the clipboard.
                QGuiApplication::clipboard()->setText(QStringLiteral("before"));
                QString toast;
                w->ShowToast = [&toast](const QString &AText) { toast = AText; };
                const QRect copy = TFrameHistoryItemRender::ElementRect(*w->Row(typed), QStringLiteral("Btn_Copy"), row);
                ASSERT_FALSE(copy.isEmpty());
                brim::test::UserClick(viewport, Qt::LeftButton, {}, copy.center());
                EXPECT_EQ(QGuiApplication::clipboard()->text(), preview.isEmpty() ? QStringLiteral("before") : preview);
                EXPECT_EQ(toast, preview.isEmpty() ? QString() : QStringLiteral("Copied to clipboard."));
            }
            ClickReachable(w->Btn_Cancel);
        });
        QWidget *syncMenuButton = Window->Control(QStringLiteral("Btn_SyncMenu"));
        ASSERT_TRUE(ClickReachable(syncMenuButton));
        QMenu *menu = Window->Menu(QStringLiteral("Pop_ProjectSync"));
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, KWait));
        QAction *entry = Window->MenuEntry(QStringLiteral("Mu_ProjectRevision"));
        ASSERT_TRUE(entry && entry->isEnabled());
        const QRect r = menu->actionGeometry(entry);
        ASSERT_TRUE(r.isValid());
        QTest::mouseMove(menu, r.center());
        brim::test::UserClick(menu, Qt::LeftButton, {}, r.center());
    }
    ASSERT_TRUE(listed);
    Window->CloseProject(false);
}

// A user in no team, signed in with an account of their own.
class TeamJoinTest : public TeamWindowFixture
{
protected:
    void TearDown() override
    {
        TeamWindowFixture::TearDown();
        // The next case signs the tester in again.
        EnsureSignedOut();
    }
};

TEST_F(TeamJoinTest, MyTeamLetsAUserInNoTeamJoinWithTheInvitationLink)
{
    const QString owner = QStringLiteral("team.owner@brimlake.test");
    const QString joiner = QStringLiteral("new.member@brimlake.test");
    ASSERT_TRUE(AppService().RegisterAccount(owner, QStringLiteral("owner-secret-1")));
    ASSERT_TRUE(AppService().RegisterAccount(joiner, QStringLiteral("joiner-secret-1")));
    ASSERT_TRUE(AppService().MakeTeam(QStringLiteral("Join team"), owner, {}));
    const QString ownerToken = AppService().LoginToken(owner, QStringLiteral("owner-secret-1"));
    const QString link = AppService()
                             .Call(QStringLiteral("/team/invitationlink"), {}, ownerToken)
                             .value(QStringLiteral("payload"))
                             .toString();
    ASSERT_TRUE(link.contains(QStringLiteral("code="))) << link.toStdString();
    ASSERT_TRUE(SignInAs(joiner, QStringLiteral("joiner-secret-1")));
    ShowWindow(1400, 900);
    ClearLastMemberToast();

    bool shown = false;
    auto driver = DriveModal<TFrm_EnterpriseMemberManager>(shown, [&](TFrm_EnterpriseMemberManager *dlg) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->IsJoinTeamShown() && !dlg->ProgressVisible(); }, KWait));
        EXPECT_FALSE(dlg->Lst_Members->isVisible());
        EXPECT_FALSE(dlg->Lay_Edit->isVisible());
        // The list's answer said why, once, as a toast; the join form offers the way in.
        EXPECT_EQ(LastMemberToast(), QStringLiteral("You are not in a team.")) << LastMemberToast().toStdString();
        // Something that is no invitation is refused before any request.
        ASSERT_TRUE(ClickReachable(dlg->Edt_JoinCode));
        QTest::keyClicks(dlg->Edt_JoinCode, QStringLiteral("no code"));
        ASSERT_TRUE(ClickReachable(dlg->Btn_Join));
        EXPECT_EQ(LastMemberToast(), MessageStrs[msgEnterpriseJoinTeamCodeError]);
        dlg->Edt_JoinCode->selectAll();
        QTest::keyClicks(dlg->Edt_JoinCode, link);
        QTest::keyClick(dlg->Edt_JoinCode, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !dlg->IsJoinTeamShown() && dlg->Presenter()->PendingRequests() == 0 && !dlg->ProgressVisible()
                         && dlg->Lst_Members->count() == 2; },
            KWait))
            << LastMemberToast().toStdString();
        EXPECT_TRUE(dlg->Lst_Members->isVisible());
        EXPECT_EQ(dlg->Lab_Company->text(), QStringLiteral("Join team"));
        ClickReachable(dlg->Btn_Close);
    });
    ClickMainMenu(QStringLiteral("Act_EnterpriseMember"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(TUserManager::I().CurrentUser()->EnterpriseInfo().FRole, erMember);
    EXPECT_NE(TUserManager::I().CurrentUser()->EnterpriseInfo().FID, 0);
    // The service counts the new member in the owner's team.
    const QJsonArray members =
        AppService().Call(QStringLiteral("/team/members"), {}, ownerToken).value(QStringLiteral("payload")).toArray();
    QStringList emails;
    for (const QJsonValue &m : members)
        emails << m[QStringLiteral("email")].toString();
    EXPECT_TRUE(emails.contains(joiner)) << emails.join(u',').toStdString();
}

// A member who joined the owner's team, in the same window: the member is
// told why the project list is empty, the owner is offered to add them, and
// then every refusal of a page the owner holds names the page and its holder.
class TeamJoinedMemberTest : public TeamWindowFixture
{
protected:
    void TearDown() override
    {
        TeamWindowFixture::TearDown();
        EnsureSignedOut();
    }
    // AMember joins a team the signed-in tester owns; the tester's window shows.
    void JoinOwnersTeam(const QString &AMember, const QString &APassword)
    {
        ASSERT_TRUE(AppService().RegisterAccount(AMember, APassword));
        ASSERT_TRUE(AppService().MakeTeam(QStringLiteral("Owners team"), AppTestEmail(),
                                          {AppService().LoginToken(AMember, APassword)}));
        EnsureSignedOut();
        ASSERT_TRUE(EnsureSignedIn());
        ShowWindow(1400, 900);
    }
    // The service makes AEmail a contributor of the uploaded project.
    static void AddContributor(const QString &ASyncID, const QString &AEmail)
    {
        ASSERT_EQ(AppService()
                      .Call(QStringLiteral("/coprojectsync/addcontributor"),
                            {{QStringLiteral("id"), ASyncID}, {QStringLiteral("email"), AEmail}}, UHttpUtilsEx::Token())
                      .value(QStringLiteral("code"))
                      .toInt(-1),
                  0);
    }
    // The team project list, opened from the main menu and driven by ADrive.
    void WithProjectList(const std::function<void(TFormTeamProjectList *)> &ADrive)
    {
        bool shown = false;
        {
            auto driver = DriveModal<TFormTeamProjectList>(shown, [&](TFormTeamProjectList *list) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !list->IsBusy(); }, KWait));
                ADrive(list);
                if (list->isVisible())
                    ClickReachable(list->Btn_Close);
            });
            ClickMainMenu(QStringLiteral("Act_EnterpriseProjects"), QStringLiteral("Mu_TeamProjectHot"));
        }
        ASSERT_TRUE(shown);
    }
};

TEST_F(TeamJoinedMemberTest, TheMemberLearnsWhyTheOwnerAddsThemAndRefusalsNameThePageAndItsHolder)
{
    const QString member = QStringLiteral("joined.member@brimlake.test");
    const QString password = QStringLiteral("member-secret-1");
    ASSERT_NO_FATAL_FAILURE(JoinOwnersTeam(member, password));

    // The owner's collaboration project; its pages are the owner's after the upload.
    NewTeamProject(QStringLiteral("Held.bl"));
    SyncFromToolbar();
    const QString syncID = SyncID();
    ASSERT_FALSE(syncID.isEmpty());
    TBrimAbstractPage *page = Doc()->GetFirstPage();
    ASSERT_NE(page, nullptr);
    const QString pageID = page->ID(), title = page->Title();
    ASSERT_TRUE(QTest::qWaitFor([&] { return HeldByMe(Doc()->FindNodeByID(pageID)); }, KWait));
    Window->CloseProject(false);

    // The member: no project yet, and the list says why.
    ASSERT_TRUE(SignInAs(member, password));
    WithProjectList([&](TFormTeamProjectList *list) {
        EXPECT_EQ(list->Lst_Project->count(), 0);
        EXPECT_TRUE(IsReachable(list->Lab_Msg));
        EXPECT_EQ(list->Lab_Msg->text(), MessageStrs[msgEnterpriseProjectListNoContributorHint]);
        EXPECT_FALSE(list->Lay_NoProjectMembers->isVisible());
    });

    // The owner is offered to add the member, and does.
    ASSERT_TRUE(SignInAs(AppTestEmail(), AppTestPassword()));
    WithProjectList([&](TFormTeamProjectList *list) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return IsReachable(list->Btn_AddNoProjectMembers); }, KWait))
            << "no offer to add the member";
        // Members of the team's earlier cases may lack projects too: they are offered as well.
        EXPECT_TRUE(list->MembersWithoutProject().contains(member)) << list->MembersWithoutProject().join(u',').toStdString();
        EXPECT_TRUE(list->Lab_NoProjectMembers->text().contains(member));
        ASSERT_TRUE(ClickReachable(list->Btn_AddNoProjectMembers));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->Lay_NoProjectMembers->isVisible(); }, KWait));
    });
    // The member opens it; the owner's page refuses the member's edits.
    ASSERT_TRUE(SignInAs(member, password));
    WithProjectList([&](TFormTeamProjectList *list) {
        ASSERT_EQ(list->Lst_Project->count(), 1) << "the member contributes to the project now";
        EXPECT_FALSE(list->Rect_Msg->isVisible());
        const QPoint p = list->Lst_Project->visualItemRect(list->Row(0)).topLeft() + QPoint(40, 20);
        brim::test::UserClick(list->Lst_Project->viewport(), Qt::LeftButton, {}, p);
        brim::test::UserDClick(list->Lst_Project->viewport(), Qt::LeftButton, {}, p);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, KWait));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return SyncID() == syncID && Doc()->FindNodeByID(pageID); }, KWait));
    TBrimAbstractNode *theirs = Doc()->FindNodeByID(pageID);
    ClickInTree(theirs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PageWorker()->CurrentPage() == theirs; }, KWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return theirs->LockEidtorInfo().UserID != 0; }, KWait));
    const TEnterprisePageLockInfo lock = theirs->LockEidtorInfo();
    const QString holder = lock.UserName.isEmpty() ? lock.UserEmail : lock.UserName;
    ASSERT_FALSE(holder.isEmpty());
    // Toasts of the upload and the opening may still be on screen: only the
    // refusal's own toast counts.
    ClearToasts();
    EXPECT_EQ(DropButton(QPointF(200, 200), 0), nullptr) << "the page takes no component";
    const auto namesPageAndHolder = [&](const QString &AText) { return AText.contains(title) && AText.contains(holder); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::ranges::any_of(ShownToasts(), namesPageAndHolder); }, KWait))
        << "no toast names the page and its holder: " << ShownToasts().join(u'|').toStdString();
    QString refusal;
    Tree()->OnLockToast = [&refusal](const QString &AText, int) { refusal = AText; };
    ClickLockIcon(theirs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refusal.isEmpty() && !theirs->IsLockRequest(); }, KWait));
    EXPECT_TRUE(refusal.contains(title) && refusal.contains(holder)) << refusal.toStdString();
    Window->CloseProject(false);
}

// A guest of the team whom the owner added to a project finds it in the team
// project list, opens it from its row's Open button and sees it read-only.
TEST_F(TeamJoinedMemberTest, AGuestOpensTheProjectItTakesPartInFromTheListReadOnly)
{
    const QString guest = QStringLiteral("listed.guest@brimlake.test");
    const QString password = QStringLiteral("guest-secret-1");
    ASSERT_NO_FATAL_FAILURE(JoinOwnersTeam(guest, password));
    qint64 guestID = 0;
    for (const QJsonValue &v : AppService().Call(QStringLiteral("/team/members"), {}, UHttpUtilsEx::Token())
                                   .value(QStringLiteral("payload"))
                                   .toArray())
        if (v.toObject().value(QStringLiteral("email")).toString() == guest)
            guestID = v.toObject().value(QStringLiteral("id")).toInteger();
    ASSERT_GT(guestID, 0);
    ASSERT_EQ(AppService()
                  .Call(QStringLiteral("/team/setrole"),
                        {{QStringLiteral("userID"), QString::number(guestID)}, {QStringLiteral("role"), "guest"}},
                        UHttpUtilsEx::Token())
                  .value(QStringLiteral("code"))
                  .toInt(-1),
              0);

    // The owner's project, uploaded, with the guest as a contributor.
    NewTeamProject(QStringLiteral("Viewed.bl"));
    ASSERT_NE(NewPageFromPanel(), nullptr);
    SyncFromToolbar();
    const QString syncID = SyncID();
    ASSERT_FALSE(syncID.isEmpty());
    const int pages = int(Doc()->GetAllPages().size());
    ASSERT_NO_FATAL_FAILURE(AddContributor(syncID, guest));
    Window->CloseProject(false);

    ASSERT_TRUE(SignInAs(guest, password));
    ASSERT_TRUE(QTest::qWaitFor([] { return TAccessManager::I().UserRole() == erGuest; }, KWait));
    WithProjectList([&](TFormTeamProjectList *list) {
        ASSERT_EQ(list->Lst_Project->count(), 1) << "the guest takes part in one project";
        EXPECT_EQ(list->Row(0)->ProjectInfo()->ID(), syncID);
        EXPECT_FALSE(list->Rect_Msg->isVisible());
        QListWidget *rows = list->Lst_Project;
        const QRect rect = rows->visualItemRect(list->Row(0));
        brim::test::UserClick(rows->viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(40, 20));
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->SelectedRow() == list->Row(0); }, KWait));
        QRect open;
        for (const auto &part : list->Row(0)->ItemRender()->Parts(rect))
            if (part.Name == QLatin1String("Btn_Download") && part.Enabled)
                open = part.Rect;
        ASSERT_FALSE(open.isEmpty()) << "the selected row shows an enabled Open button";
        brim::test::UserClick(rows->viewport(), Qt::LeftButton, {}, open.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, KWait)) << "the project was not opened";
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return SyncID() == syncID && Tree(); }, KWait));
    EXPECT_EQ(Window->ProjectManager()->FileName(), TEnterpriseFileManager::I().GetFilePathBySyncID(syncID));
    EXPECT_EQ(int(Doc()->GetAllPages().size()), pages);
    EXPECT_EQ(Tree()->GetProjectStatus(), TProjectStatus::psReadonly);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ProjectPanel()->Btn_NewPage->isEnabled(); }, KWait))
        << "the panel's New page button is off";
    Window->CloseProject(false);
}

// A plain member of the team who contributes to the owner's project opens
// its contributors from the project panel: the list only, without the
// address row, the action buttons or tick boxes.
TEST_F(TeamJoinedMemberTest, AContributorWithoutRightsOnlyReadsTheContributors)
{
    const QString member = QStringLiteral("reading.member@brimlake.test");
    const QString password = QStringLiteral("member-secret-2");
    ASSERT_NO_FATAL_FAILURE(JoinOwnersTeam(member, password));
    NewTeamProject(QStringLiteral("Read.bl"));
    SyncFromToolbar();
    const QString syncID = SyncID();
    ASSERT_FALSE(syncID.isEmpty());
    ASSERT_NO_FATAL_FAILURE(AddContributor(syncID, member));
    Window->CloseProject(false);

    ASSERT_TRUE(SignInAs(member, password));
    ASSERT_TRUE(QTest::qWaitFor([] { return TAccessManager::I().UserRole() == erMember; }, KWait));
    WithProjectList([&](TFormTeamProjectList *list) {
        int at = -1;
        for (int i = 0; i < list->Lst_Project->count(); ++i)
            if (list->Row(i) && list->Row(i)->ProjectInfo()->ID() == syncID)
                at = i;
        ASSERT_GE(at, 0) << "the member's list holds the project";
        const QPoint p = list->Lst_Project->visualItemRect(list->Row(at)).topLeft() + QPoint(40, 20);
        brim::test::UserClick(list->Lst_Project->viewport(), Qt::LeftButton, {}, p);
        brim::test::UserDClick(list->Lst_Project->viewport(), Qt::LeftButton, {}, p);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, KWait));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return SyncID() == syncID && Tree(); }, KWait));
    // Opened again, the document holds the project's contributors, each
    // with the role "member", its creator too.
    const auto allMembers = [this] {
        const QList<TEnterpriseMemberInfo> &list = Doc()->EnterpriseParams()->MemberList;
        return list.size() == 2
            && std::all_of(list.cbegin(), list.cend(),
                           [](const TEnterpriseMemberInfo &m) { return m.FRole == QLatin1String("member"); });
    };
    ASSERT_TRUE(QTest::qWaitFor(allMembers, KWait)) << DocumentMembers().join(u',').toStdString();
    QStringList emails;
    for (const TEnterpriseMemberInfo &m : Doc()->EnterpriseParams()->MemberList)
        emails << m.FEmail;
    QStringList contributors{AppTestEmail(), member};
    emails.sort();
    contributors.sort();
    EXPECT_EQ(emails, contributors);

    // The main menu's Contributors: someone else's project is only read,
    // and the document now holds the list shown, roles as the service has them.
    WithMenuContributors([&](TFrm_EnterpriseContributorsDlg *dlg) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->Lst_Members->count() == 2; }, KWait));
        EXPECT_EQ(dlg->Title(), QStringLiteral("Project member-Read"));
        EXPECT_EQ(dlg->Txt_ProjectInfo->text(), QStringLiteral("2 member(s) in total."));
        EXPECT_FALSE(dlg->Lay_Input->isVisible());
        EXPECT_FALSE(dlg->Edt_UserEmail->isVisible());
        EXPECT_FALSE(dlg->Lay_Action->isVisible());
        for (int i = 0; i < dlg->Lst_Members->count(); ++i) {
            const bool creator = dlg->Item(i)->MemberInfo().FEmail == AppTestEmail();
            EXPECT_EQ(dlg->Item(i)->data(TMemberListBoxItem::rrRoleText).toString(),
                      creator ? QStringLiteral("Creator") : QString())
                << dlg->Item(i)->MemberInfo().FEmail.toStdString();
        }
        EXPECT_EQ(DocumentMembers(), ShownMembers(dlg));
        for (const TEnterpriseMemberInfo &m : Doc()->EnterpriseParams()->MemberList)
            EXPECT_EQ(m.FRole, m.FEmail == AppTestEmail() ? QStringLiteral("owner") : QStringLiteral("contributor"))
                << m.FEmail.toStdString();
        // A click on a row and Enter bring no action.
        ClearToasts();
        brim::test::UserClick(dlg->Lst_Members->viewport(), Qt::LeftButton, {},
                              dlg->Lst_Members->visualItemRect(dlg->Lst_Members->item(1)).center());
        QTest::keyClick(dlg->Lst_Members, Qt::Key_Return);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_FALSE(dlg->Lay_Action->isVisible());
        EXPECT_TRUE(ShownToasts().isEmpty()) << ShownToasts().join(u',').toStdString();
        EXPECT_EQ(dlg->Lst_Members->count(), 2);
        EXPECT_TRUE(ClickReachable(dlg->Btn_Close));
    });

    bool shown = false;
    {
        auto driver = DriveModal<TFrm_EnterpriseProjectContributors>(shown, [&](TFrm_EnterpriseProjectContributors *dlg) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy() && dlg->Lst_Members->count() == 2; }, KWait));
            EXPECT_EQ(dlg->Txt_ProjectInfo->text(), QStringLiteral("Read, 2 member(s) in total."));
            EXPECT_FALSE(dlg->Lay_Input->isVisible());
            EXPECT_FALSE(dlg->Lay_Action->isVisible());
            EXPECT_FALSE(dlg->Edt_UserEmail->isVisible());
            for (int i = 0; i < dlg->Lst_Members->count(); ++i)
                EXPECT_EQ(dlg->Row(i)->data(TMemberItemDelegate::KStyleLookupRole).toString(),
                          QStringLiteral("listboxitementerprisemember"))
                    << "row " << i << " has no tick box";
            // A click on a row brings no action.
            brim::test::UserClick(dlg->Lst_Members->viewport(), Qt::LeftButton, {},
                                  dlg->Lst_Members->visualItemRect(dlg->Lst_Members->item(1)).center());
            EXPECT_FALSE(dlg->Lay_Action->isVisible());
            EXPECT_FALSE(dlg->Btn_Remove->isVisible() || dlg->Btn_ChangeOwner->isVisible());
            EXPECT_TRUE(ClickReachable(dlg->Btn_Close));
        });
        ASSERT_TRUE(ClickReachable(ProjectPanel()->Btn_Contributors)) << "the panel's Contributors button is there";
    }
    ASSERT_TRUE(shown);
    Window->CloseProject(false);
}

// The owner publishes a team project from the team project list and sends
// its contributors a review notice: the message names the project, its
// share address and password, the contributors are proposed, lines that are
// no address are dropped, and "Sent successfully" closes the dialog.
TEST_F(TeamJoinedMemberTest, TheOwnerPublishesFromTheListAndNotifiesTheContributors)
{
    const QString member = QStringLiteral("review.member@brimlake.test");
    const QString password = QStringLiteral("member-secret-3");
    ASSERT_NO_FATAL_FAILURE(JoinOwnersTeam(member, password));
    NewTeamProject(QStringLiteral("Review.bl"));
    SyncFromToolbar();
    const QString syncID = SyncID();
    ASSERT_FALSE(syncID.isEmpty());
    ASSERT_NO_FATAL_FAILURE(AddContributor(syncID, member));
    Window->CloseProject(false);

    bool reviewed = false, told = false;
    QString toldText;
    std::unique_ptr<QTimer> reviewDriver, alertDriver;
    WithProjectList([&](TFormTeamProjectList *list) {
        int at = -1;
        for (int i = 0; i < list->Lst_Project->count(); ++i)
            if (list->Row(i) && list->Row(i)->ProjectInfo()->ID() == syncID)
                at = i;
        ASSERT_GE(at, 0);
        QListWidget *rows = list->Lst_Project;
        const auto part = [&](const char *AName) {
            const QRect rect = rows->visualItemRect(list->Row(at));
            for (const auto &p : list->Row(at)->ItemRender()->Parts(rect))
                if (p.Name == QLatin1String(AName) && p.Enabled)
                    return p.Rect;
            return QRect();
        };
        brim::test::UserClick(rows->viewport(), Qt::LeftButton, {},
                              rows->visualItemRect(list->Row(at)).topLeft() + QPoint(40, 20));
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->SelectedRow() == list->Row(at); }, KWait));
        EXPECT_TRUE(part("Btn_Review").isEmpty()) << "no review before the project is published";
        ASSERT_FALSE(part("Btn_Publish").isEmpty());
        brim::test::UserClick(rows->viewport(), Qt::LeftButton, {}, part("Btn_Publish").center());
        TProjectInfo *project = list->Row(at)->ProjectInfo();
        ASSERT_TRUE(QTest::qWaitFor([&] { return project->IsPublished() && !project->ShareURL().isEmpty(); }, KWait));
        const QString title = project->Title(), address = project->ShareURL(), pw = project->Password();
        ASSERT_FALSE(part("Btn_Review").isEmpty());

        reviewDriver = DriveModal<TFormSendReview>(reviewed, [&](TFormSendReview *dlg) {
            EXPECT_EQ(dlg->Title(), QStringLiteral("Notify"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->Memo_Email->toPlainText().isEmpty(); }, KWait));
            QString expected = QStringLiteral("The prototype \"%1\" has been updated. Please review.\n\nView address: %2")
                                   .arg(title, address);
            if (!pw.isEmpty())
                expected += QStringLiteral("\nView password: ") + pw;
            EXPECT_EQ(dlg->Memo_Msg->toPlainText(), expected);
            const QStringList proposed = dlg->Memo_Email->toPlainText().split(u'\n');
            EXPECT_TRUE(proposed.contains(member) && proposed.contains(AppTestEmail()))
                << dlg->Memo_Email->toPlainText().toStdString();
            EXPECT_TRUE(dlg->Memo_Email->hasFocus());
            QTest::keyClick(dlg->Memo_Email, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(dlg->Memo_Email, Qt::Key_Return);
            QTest::keyClicks(dlg->Memo_Email, QStringLiteral("no address"));
            EXPECT_TRUE(dlg->isVisible()) << "Enter in the addresses sends nothing";
            alertDriver = DriveModal<TFrm_ConfirmDlg>(told, [&](TFrm_ConfirmDlg *box) {
                toldText = box->Label1->text();
                ClickReachable(box->ButtonOK());
            });
            ASSERT_TRUE(ClickReachable(dlg->Btn_Send));
            ASSERT_TRUE(QTest::qWaitFor([&] { return told && !dlg->isVisible(); }, KWait));
            EXPECT_EQ(dlg->result(), int(mrOk));
        });
        brim::test::UserClick(rows->viewport(), Qt::LeftButton, {}, part("Btn_Review").center());
        ASSERT_TRUE(reviewed);
    });
    EXPECT_EQ(toldText, QStringLiteral("Sent successfully"));
}

// A title with "_" survives the team file's name: "{-}{-}{-}" stands in
// for it, before the first upload (no sync ID) and after it, and the team
// project list and the contributors window call the project as it was named.
TEST_F(TeamJoinedMemberTest, AnUnderscoreInTheTitleSurvivesTheTeamFileName)
{
    ASSERT_TRUE(AppService().MakeTeam(QStringLiteral("Owners team"), AppTestEmail(), {}));
    EnsureSignedOut();
    ASSERT_TRUE(EnsureSignedIn());
    ShowWindow(1400, 900);
    NewTeamProject(QStringLiteral("road_map.bl"));
    // The file is written once the project has been saved.
    QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(Window->ProjectManager()->FileName()).isFile(); }, KWait));
    const QString before = QFileInfo(Window->ProjectManager()->FileName()).fileName();
    const QStringList parts = QFileInfo(before).completeBaseName().split(u'_');
    ASSERT_EQ(parts.size(), 3) << before.toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("road{-}{-}{-}map"));
    EXPECT_FALSE(parts[1].isEmpty());
    EXPECT_TRUE(parts[2].isEmpty()) << "no sync ID before the first upload";
    EXPECT_EQ(QFileInfo(before).suffix(), QStringLiteral("blt"));

    SyncFromToolbar();
    const QString syncID = SyncID();
    ASSERT_FALSE(syncID.isEmpty());
    const QString after = Window->ProjectManager()->FileName();
    EXPECT_EQ(QFileInfo(after).fileName(), QStringLiteral("road{-}{-}{-}map_%1_%2.blt").arg(parts[1], syncID));
    EXPECT_TRUE(QFileInfo(after).isFile());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(after).dir().filePath(before))) << "the file before the upload is gone";

    bool shown = false;
    {
        auto driver = DriveModal<TFrm_EnterpriseProjectContributors>(shown, [&](TFrm_EnterpriseProjectContributors *dlg) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy() && dlg->Lst_Members->count() == 1; }, KWait));
            EXPECT_EQ(dlg->Txt_ProjectInfo->text(), QStringLiteral("road_map, 1 member(s) in total."));
            ClickReachable(dlg->Btn_Close);
        });
        ASSERT_TRUE(ClickReachable(ProjectPanel()->Btn_Contributors));
    }
    ASSERT_TRUE(shown);
    Window->CloseProject(false);
    WithProjectList([&](TFormTeamProjectList *list) {
        int at = -1;
        for (int i = 0; i < list->Lst_Project->count(); ++i)
            if (list->Row(i) && list->Row(i)->ProjectInfo()->ID() == syncID)
                at = i;
        ASSERT_GE(at, 0);
        EXPECT_EQ(list->Row(at)->ItemRender()->PartText(QStringLiteral("Lab_Name")), QStringLiteral("road_map"));
    });
}

// ---------------------------------------------------------------- two members

// The notes two programs leave each other in a shared folder: a step's name
// and what the other side needs to know.
class TBaton
{
public:
    explicit TBaton(QString AFolder) : FFolder(std::move(AFolder)) {}
    void Say(const QString &AStep, const QString &AText = QStringLiteral("-")) const
    {
        QSaveFile f(FFolder + u'/' + AStep);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(AText.toUtf8());
            f.commit();
        }
    }
    // The note of a step once the other side has left it; empty when it
    // never came or when APeer (the other program) ended first.
    QString Hear(const QString &AStep, const QProcess *APeer = nullptr) const
    {
        const QString path = FFolder + u'/' + AStep;
        // A step never written reads as empty, which the caller checks.
        static_cast<void>(QTest::qWaitFor(
            [&] { return QFile::exists(path) || (APeer && APeer->state() == QProcess::NotRunning); }, 5 * KWait));
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QString FFolder;
};

const QString KMemberEmail = QStringLiteral("second.member@brimlake.test");
// A's account in both programs (B's program signs in with KMemberEmail).
const QString KOwnerEmail = QStringLiteral("tester@brimlake.test");

class TeamScenario : public TeamWindowFixture
{
protected:
    void SetUp() override
    {
        TeamWindowFixture::SetUp();
        if (TUserManager::HasInstance() && TUserManager::I().CurrentUser())
            QDir(StyleUserFolder(TUserManager::I().CurrentUser()->Email())).removeRecursively();
        FComStyleArchive = TComStyleLibraryManager::DefaultArchivePath();
        TComStyleLibraryManager::DefaultArchivePath() = QDir::temp().filePath(QStringLiteral("no-such-style-archive.zip"));
        TComStyleLibraryManager::FreeInstance();
        TComStyleLibraryCloudManager::AlertProc = [](const QString &) {};
    }
    void TearDown() override
    {
        TeamWindowFixture::TearDown();
        TComStyleLibraryManager::FreeInstance();
        TComStyleLibraryManager::DefaultArchivePath() = FComStyleArchive;
        TComStyleLibraryCloudManager::AlertProc = nullptr;
    }
    TFrameComStyleLibrary *StylePanel() const { return Window->findChild<TFrameComStyleLibrary *>(); }
    void ClickStyleTile(QListWidgetItem *AItem)
    {
        QListWidget *list = StylePanel()->Lst_Styles;
        ASSERT_TRUE(IsReachable(list->viewport()));
        const QRect r = list->visualItemRect(AItem);
        ASSERT_TRUE(list->viewport()->rect().contains(r.center()));
        brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    QString FComStyleArchive;
};

// The second member's program: started by the test below with its account
// and the folder of notes; never run on its own.
TEST_F(TeamScenario, DISABLED_SecondMemberProgram)
{
    const TBaton baton(qEnvironmentVariable("BRIM_TEST_BATON"));
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("BRIM_TEST_BATON"));
    const QString link = baton.Hear(QStringLiteral("invitation"));
    ASSERT_FALSE(link.isEmpty());
    ShowWindow(1400, 900);

    // B joins from "My team" with the link A sent.
    bool joined = false;
    {
        auto driver = DriveModal<TFrm_EnterpriseMemberManager>(joined, [&](TFrm_EnterpriseMemberManager *dlg) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->IsJoinTeamShown() && !dlg->ProgressVisible(); }, KWait));
            ASSERT_TRUE(ClickReachable(dlg->Edt_JoinCode));
            QTest::keyClicks(dlg->Edt_JoinCode, link);
            ASSERT_TRUE(ClickReachable(dlg->Btn_Join));
            // The list holds A and B; A's team may hold members of earlier
            // cases too, so the service says how many rows there are.
            const auto shown = [&] {
                QStringList emails;
                for (int i = 0; i < dlg->Lst_Members->count(); ++i)
                    emails << static_cast<TMemberListBoxItem *>(dlg->Lst_Members->item(i))->MemberInfo().FEmail;
                return emails;
            };
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    const QStringList emails = shown();
                    return !dlg->IsJoinTeamShown() && emails.contains(KMemberEmail)
                           && emails.contains(KOwnerEmail);
                },
                KWait))
                << LastMemberToast().toStdString();
            const int members = int(AppService()
                                        .Call(QStringLiteral("/team/members"), {}, UHttpUtilsEx::Token())
                                        .value(QStringLiteral("payload"))
                                        .toArray()
                                        .size());
            EXPECT_EQ(dlg->Lst_Members->count(), members) << shown().join(u',').toStdString();
            ClickReachable(dlg->Btn_Close);
        });
        ClickMainMenu(QStringLiteral("Act_EnterpriseMember"));
    }
    ASSERT_TRUE(joined);
    baton.Say(QStringLiteral("joined"));

    // B opens the project A made from the team project list.
    const QStringList project = baton.Hear(QStringLiteral("project")).split(u'\n');
    ASSERT_EQ(project.size(), 2);
    const QString syncID = project[0], pageA = project[1];
    bool listed = false;
    {
        auto driver = DriveModal<TFormTeamProjectList>(listed, [&](TFormTeamProjectList *list) {
            int at = -1;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    if (list->IsBusy())
                        return false;
                    for (int i = 0; i < list->Lst_Project->count(); ++i)
                        if (list->Row(i)->ProjectInfo()->ID() == syncID)
                            at = i;
                    return at >= 0;
                },
                KWait));
            const QPoint p = list->Lst_Project->visualItemRect(list->Row(at)).topLeft() + QPoint(40, 20);
            brim::test::UserClick(list->Lst_Project->viewport(), Qt::LeftButton, {}, p);
            brim::test::UserDClick(list->Lst_Project->viewport(), Qt::LeftButton, {}, p);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, KWait));
        });
        ClickMainMenu(QStringLiteral("Act_EnterpriseProjects"), QStringLiteral("Mu_TeamProjectHot"));
    }
    ASSERT_TRUE(listed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SyncID() == syncID && Doc()->FindNodeByID(pageA); }, KWait));

    // B adds a page of its own, puts a Button on it and syncs.
    TBrimPage *mine = NewPageFromPanel();
    ASSERT_NE(mine, nullptr);
    const QString pageB = mine->ID();
    ClickInTree(mine);
    // The page is its maker's once the service has locked it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PageWorker()->CurrentPage() == mine && HeldByMe(mine); }, KWait));
    ASSERT_NE(DropButton(QPointF(60, 80)), nullptr);
    SyncFromToolbar();
    ASSERT_TRUE(Doc()->FindNodeByID(pageA) && Doc()->FindNodeByID(pageB));
    baton.Say(QStringLiteral("member-synced"), pageB);

    // A holds its page: B's edits of it are refused.
    baton.Hear(QStringLiteral("locked"));
    TBrimAbstractNode *theirs = Doc()->FindNodeByID(pageA);
    ASSERT_NE(theirs, nullptr);
    ClickInTree(theirs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PageWorker()->CurrentPage() == theirs; }, KWait));
    const int before = ShownComponents();
    // Checked again below: A's copy of the page keeps its one component.
    EXPECT_EQ(DropButton(QPointF(200, 200), 0), nullptr) << "a page another member holds takes no component";
    EXPECT_EQ(ShownComponents(), before);
    // Taking the page is refused, with the reason.
    QString refusal;
    Tree()->OnLockToast = [&refusal](const QString &AText, int) { refusal = AText; };
    ClickLockIcon(theirs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refusal.isEmpty() && !theirs->IsLockRequest(); }, KWait));
    EXPECT_FALSE(theirs->IsLockedEditor()) << "the page stays with its holder: " << refusal.toStdString();
    EXPECT_NE(theirs->LockEidtorInfo().UserID, 0);
    baton.Say(QStringLiteral("refused"));

    // B applies a style of the library A shared.
    const QString libID = baton.Hear(QStringLiteral("style-shared"));
    ASSERT_FALSE(libID.isEmpty());
    TBrimAbstractNode *own = Doc()->FindNodeByID(pageB);
    ClickInTree(own);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PageWorker()->CurrentPage() == own; }, KWait));
    TBrimComponent *button = Window->PageWorker()->RootGroup()->Items().last();
    ClickOnCanvas(button);
    TFrameComStyleLibrary *panel = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (panel = StylePanel()) && IsReachable(panel); }, KWait));
    TComStyleLibraryManager &styles = TComStyleLibraryManager::I();
    ASSERT_TRUE(ClickReachable(panel->Btn_Sync));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !styles.IsSyncing(); }, KWait));
    int shared = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const TLibraryRec *r = FindRecByCloudID(styles.LibraryIndex().LibraryList(), libID);
            shared = r ? panel->Cmb_Library->findData(r->ID) : -1;
            return shared >= 0;
        },
        KWait));
    // The library is chosen in the box as a user does: open it, walk the
    // open list with the arrow keys to the entry and take it with Return (a
    // click right after the list opens may be taken as the opening click's end).
    ASSERT_TRUE(ClickReachable(panel->Cmb_Library));
    QAbstractItemView *choices = panel->Cmb_Library->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return choices->isVisible(); }, KWait));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const int at = choices->currentIndex().row();
            if (at != shared)
                QTest::keyClick(choices, at < shared ? Qt::Key_Down : Qt::Key_Up);
            return choices->currentIndex().row() == shared;
        },
        KWait));
    QTest::keyClick(choices, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Cmb_Library->currentIndex() == shared; }, KWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Lst_Styles->count() >= 2; }, KWait));
    // A's side has seen the canvas drop the Button's choice on a busy
    // machine (cause not found): the Button is chosen again, as a user would,
    // and the tile clicked once per choice.
    TBrimRootGroup *root = Window->PageWorker()->RootGroup();
    bool tileClicked = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (button->GetComponentPropValue(QStringLiteral("Radius")).toInt() == 9)
                return true;
            if (!root->SelItems().contains(button)) {
                ClickOnCanvas(button);
                tileClicked = false;
            } else if (TFrameComStyleLibrary *shown = StylePanel();
                       !tileClicked && shown && IsReachable(shown->Lst_Styles->viewport()) &&
                       shown->Lst_Styles->count() > 0) {
                ClickStyleTile(shown->Lst_Styles->item(0));
                tileClicked = true;
            }
            return false;
        },
        KWait))
        << "the shared style reached B's button; chosen " << root->SelItems().size() << ", tile clicked "
        << tileClicked;
    baton.Say(QStringLiteral("styled"));
}

TEST_F(TeamScenario, TwoMembersShareAProjectItsLocksAndAStyleLibrary)
{
    QTemporaryDir notes;
    ASSERT_TRUE(notes.isValid());
    const TBaton baton(notes.path());
    // A's team, made by the service's administrator.
    ASSERT_TRUE(AppService().MakeTeam(QStringLiteral("Studio"), AppTestEmail(), {}));
    EnsureSignedOut();
    ASSERT_TRUE(EnsureSignedIn());
    ShowWindow(1400, 900);

    // B's program, with an account of its own, on the same service.
    QProcess member;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BRIM_TEST_SERVICE_DATA"), AppService().DataDir());
    env.insert(QStringLiteral("BRIM_TEST_ACCOUNT"), KMemberEmail);
    env.insert(QStringLiteral("BRIM_TEST_BATON"), notes.path());
    member.setProcessEnvironment(env);
    // B's output goes to a file so that A's failure message can quote why B
    // stopped: a log that is cut short still holds the reason.
    const QString memberLog = notes.filePath(QStringLiteral("member.log"));
    member.setProcessChannelMode(QProcess::MergedChannels);
    member.setStandardOutputFile(memberLog);
    const auto memberSaid = [&memberLog] {
        QFile f(memberLog);
        if (!f.open(QIODevice::ReadOnly))
            return std::string("(no output from B)");
        const QByteArray all = f.readAll();
        QByteArray why;
        for (const QByteArray &line : all.split('\n'))
            if (line.contains("Failure") || line.contains("Expected") || line.contains("Value of") ||
                line.contains("Actual") || line.contains("Which is") || line.contains("FAILED") ||
                line.contains("ERROR") || line.contains("runtime error"))
                why += line + '\n';
        return "\nB said:\n" + (why.isEmpty() ? all.right(3000) : why.right(3000)).toStdString();
    };
    member.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=TeamScenario.DISABLED_SecondMemberProgram")});
    ASSERT_TRUE(member.waitForStarted(KWait));
    const auto stop = qScopeGuard([&member] {
        if (member.state() != QProcess::NotRunning) {
            member.kill();
            member.waitForFinished(KWait);
        }
    });

    // A invites B: "My team", Invite, Copy; the link goes to B.
    bool managed = false, invited = false;
    {
        std::unique_ptr<QTimer> inviteDriver;
        auto driver = DriveModal<TFrm_EnterpriseMemberManager>(managed, [&](TFrm_EnterpriseMemberManager *dlg) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->ProgressVisible() && IsReachable(dlg->Btn_Invite); }, KWait));
            inviteDriver = DriveModal<TFormInviteMember>(invited, [&](TFormInviteMember *invite) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !invite->ProgressVisible() && !invite->Edt_URL->text().isEmpty(); },
                                            KWait));
                ASSERT_TRUE(ClickReachable(invite->Btn_Copy));
                ClickReachable(invite->Btn_Cancel);
            });
            ClickReachable(dlg->Btn_Invite);
            ClickReachable(dlg->Btn_Close);
        });
        ClickMainMenu(QStringLiteral("Act_EnterpriseMember"));
    }
    ASSERT_TRUE(managed && invited);
    const QString link = QGuiApplication::clipboard()->text();
    ASSERT_TRUE(link.contains(QStringLiteral("/team/join?code="))) << link.toStdString();
    baton.Say(QStringLiteral("invitation"), link);
    ASSERT_EQ(baton.Hear(QStringLiteral("joined"), &member), QStringLiteral("-")) << "B did not join" << memberSaid();

    // A makes the team project, uploads it and names B a contributor.
    NewTeamProject(QStringLiteral("Studio.bl"));
    SyncFromToolbar();
    const QString syncID = SyncID();
    ASSERT_FALSE(syncID.isEmpty());
    bool added = false;
    {
        auto driver = DriveModal<TFrm_EnterpriseProjectContributors>(added, [&](TFrm_EnterpriseProjectContributors *dlg) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy() && dlg->Lst_Members->count() == 1; }, KWait));
            ASSERT_TRUE(ClickReachable(dlg->Edt_UserEmail));
            QTest::keyClicks(dlg->Edt_UserEmail, KMemberEmail);
            ASSERT_TRUE(ClickReachable(dlg->Btn_Add));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy() && dlg->Lst_Members->count() == 2; }, KWait));
            ClickReachable(dlg->Btn_Close);
        });
        ASSERT_TRUE(ClickReachable(ProjectPanel()->Btn_Contributors));
    }
    ASSERT_TRUE(added);

    // A's own page, with a Button, synchronised.
    TBrimPage *mine = NewPageFromPanel();
    ASSERT_NE(mine, nullptr);
    const QString pageA = mine->ID();
    ClickInTree(mine);
    // The page is its maker's once the service has locked it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PageWorker()->CurrentPage() == mine && HeldByMe(mine); }, KWait));
    ASSERT_NE(DropButton(QPointF(60, 80)), nullptr);
    SyncFromToolbar();
    baton.Say(QStringLiteral("project"), syncID + u'\n' + pageA);

    // B's page comes with A's next sync, into A's tree.
    const QString pageB = baton.Hear(QStringLiteral("member-synced"), &member);
    ASSERT_FALSE(pageB.isEmpty()) << "B did not sync" << memberSaid();
    SyncFromToolbar();
    TBrimAbstractNode *theirs = Doc()->FindNodeByID(pageB);
    ASSERT_NE(theirs, nullptr) << "B's page reached A";
    ClickInTree(theirs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PageWorker()->CurrentPage() == theirs; }, KWait));
    EXPECT_EQ(ShownComponents(), 1) << "B's Button came along";
    EXPECT_FALSE(theirs->IsLockedEditor());

    // A's page was A's since it was made; A gives it back and locks it
    // again with its lock icon.
    TBrimAbstractNode *held = Doc()->FindNodeByID(pageA);
    ASSERT_TRUE(QTest::qWaitFor([&] { return HeldByMe(held); }, KWait));
    ClickLockIcon(held);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->LockEidtorInfo().UserID == 0 && !held->IsLockRequest(); }, KWait));
    ClickLockIcon(held);
    ASSERT_TRUE(QTest::qWaitFor([&] { return HeldByMe(held); }, KWait));
    EXPECT_EQ(ServiceLocks().value(pageA), MyID());
    baton.Say(QStringLiteral("locked"));
    ASSERT_EQ(baton.Hear(QStringLiteral("refused"), &member), QStringLiteral("-")) << "B's edit was not refused" << memberSaid();
    EXPECT_EQ(ServiceLocks().value(pageA), MyID());
    // Nothing of B's reached A's page.
    SyncFromToolbar();
    ClickInTree(held);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PageWorker()->CurrentPage() == held; }, KWait));
    EXPECT_EQ(ShownComponents(), 1);

    // A captures the Button's look in a style library, uploads it and shares it with B.
    TBrimComponent *button = Window->PageWorker()->RootGroup()->Items().last();
    button->SetComponentPropValue(QStringLiteral("Radius"), 9);
    ClickOnCanvas(button);
    TFrameComStyleLibrary *panel = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (panel = StylePanel()) && IsReachable(panel); }, KWait))
        << "the style panel shows with a Button selected";
    ASSERT_TRUE(panel->AddItem());
    ClickStyleTile(panel->AddItem());
    ASSERT_EQ(panel->Lst_Styles->count(), 2);
    TComStyleLibraryManager &styles = TComStyleLibraryManager::I();
    ASSERT_TRUE(ClickReachable(panel->Btn_Sync));
    const TLibraryRec *lib = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !styles.IsSyncing() && (lib = styles.LibraryIndex().First()) && !lib->LibID.isEmpty(); }, KWait));
    const QString localID = lib->ID, cloudID = lib->LibID;
    bool listedStyles = false, sharing = false, picked = false;
    std::unique_ptr<QTimer> shareDriver, pickDriver;
    {
        auto driver = DriveModal<TFormComStyleLibrarys>(listedStyles, [&](TFormComStyleLibrarys *dlg) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy() && dlg->RowOf(localID) >= 0; }, KWait));
            shareDriver = DriveModal<TFrm_EnterpriseStyleShareDlg>(sharing, [&](TFrm_EnterpriseStyleShareDlg *s) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return s->IsLoaded() && !s->IsBusy(); }, KWait));
                pickDriver = DriveModal<TFrm_EnterpriseSelectMemberDlg>(picked, [&](TFrm_EnterpriseSelectMemberDlg *p) {
                    ASSERT_TRUE(QTest::qWaitFor([&] { return !p->IsLoading(); }, KWait));
                    int at = -1;
                    for (int i = 0; i < p->Lst_Members->count(); ++i)
                        if (static_cast<TMemberListBoxItem *>(p->Lst_Members->item(i))->MemberInfo().FEmail == KMemberEmail)
                            at = i;
                    ASSERT_GE(at, 0);
                    brim::test::UserClick(p->Lst_Members->viewport(), Qt::LeftButton, {},
                                      p->Lst_Members->visualItemRect(p->Lst_Members->item(at)).center());
                    ClickReachable(p->Btn_OK);
                });
                ASSERT_TRUE(ClickReachable(s->Btn_Add));
                ASSERT_TRUE(QTest::qWaitFor([&] { return !s->IsBusy() && s->Lst_User->count() == 1; }, KWait));
                ClickReachable(s->Btn_Close);
            });
            ASSERT_TRUE(ClickReachable(dlg->RowButton(dlg->RowOf(localID), QStringLiteral("share"))));
            ClickReachable(dlg->Btn_Ok);
        });
        // On a busy machine the canvas has been seen to lose the Button's
        // choice a while after the style sync (its page still held): the
        // Button is then clicked again, as a user would.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if ((panel = StylePanel()) && IsReachable(panel->Btn_Manager))
                    return true;
                auto *root = Window->PageWorker()->RootGroup();
                if (root->SelItems().isEmpty() && !root->Items().isEmpty() && !styles.IsSyncing())
                    ClickOnCanvas(root->Items().last());
                return false;
            },
            KWait))
            << "panel shown " << (panel && panel->isVisible()) << ", chosen "
            << Window->PageWorker()->RootGroup()->SelItems().size() << ", page held " << HeldByMe(held);
        ASSERT_TRUE(ClickReachable(panel->Btn_Manager));
    }
    ASSERT_TRUE(listedStyles && sharing && picked);
    baton.Say(QStringLiteral("style-shared"), cloudID);

    ASSERT_EQ(baton.Hear(QStringLiteral("styled"), &member), QStringLiteral("-")) << "B did not apply the style" << memberSaid();
    ASSERT_TRUE(member.waitForFinished(KWait));
    EXPECT_EQ(member.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(member.exitCode(), 0) << "B's program failed a step" << memberSaid();
}

// The owner of a team made while they are signed in.
class TeamMadeWhileSignedInTest : public TeamJoinedMemberTest
{
};

// A team made while its owner is signed in: the owner's next team work knows
// the team without signing in again.
TEST_F(TeamMadeWhileSignedInTest, TheOwnerWorksInTheTeamAtOnce)
{
    const QString owner = QStringLiteral("late.owner@brimlake.test");
    const QString member = QStringLiteral("late.member@brimlake.test");
    const QString password = QStringLiteral("late-secret-1");
    ASSERT_TRUE(AppService().RegisterAccount(owner, password));
    ASSERT_TRUE(AppService().RegisterAccount(member, password));
    ASSERT_TRUE(SignInAs(owner, password));
    ShowWindow(1400, 900);
    ASSERT_TRUE(QTest::qWaitFor([] { return TAccessManager::I().UserTeamID() == 0; }, KWait));
    ASSERT_TRUE(AppService().MakeTeam(QStringLiteral("Late team"), owner, {AppService().LoginToken(member, password)}));

    // Converted now, the project's tree takes the owner's commands.
    NewTeamProject(QStringLiteral("Late.bl"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tree() && Tree()->GetProjectStatus() != TProjectStatus::psReadonly
                                             && IsReachable(ProjectPanel()->Btn_NewPage); },
                                KWait))
        << "the tree stays read-only for the owner: role " << int(TAccessManager::I().UserRole()) << " status "
        << int(Tree()->GetProjectStatus()) << " new page " << ProjectPanel()->Btn_NewPage->isEnabled() << " held "
        << HeldByMe(Doc()->GetFirstPage());
    TBrimPage *page = NewPageFromPanel();
    ASSERT_NE(page, nullptr) << "the panel's New page button makes no page";
    EXPECT_EQ(TAccessManager::I().UserRole(), erOwner);
    SyncFromToolbar();
    ASSERT_FALSE(SyncID().isEmpty()) << AppService().Log().right(1500).toStdString();

    // The project list offers to add the member who sees no project.
    WithProjectList([&](TFormTeamProjectList *list) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return IsReachable(list->Btn_AddNoProjectMembers); }, KWait))
            << "no offer to add the member";
        EXPECT_EQ(list->MembersWithoutProject(), QStringList{member});
        EXPECT_TRUE(list->Lab_NoProjectMembers->text().contains(member));
    });
    Window->CloseProject(false);
}


// The main window's own Contributors entry, found in the main menu's cloud
// submenu, for the project's creator: the dialog's words, adding by typed
// address, the recent contacts that are not contributors yet (one of three
// refused), renaming and removing; the open document's member list is the
// list shown after every load.
TEST_F(TeamJoinedMemberTest, TheMainMenusContributorsEntryLetsTheCreatorManageTheContributors)
{
    // An owner of a team of its own, so that its recent contacts start empty.
    const QString owner = QStringLiteral("band.owner@brimlake.test");
    const QString password = QStringLiteral("band-secret-1");
    ASSERT_TRUE(AppService().RegisterAccount(owner, password));
    ASSERT_TRUE(AppService().MakeTeam(QStringLiteral("Band team"), owner, {}));
    EnsureSignedOut();
    ASSERT_TRUE(SignInAs(owner, password));
    ShowWindow(1400, 900);
    ASSERT_TRUE(QTest::qWaitFor([] { return TAccessManager::I().UserRole() == erOwner; }, KWait));
    NewTeamProject(QStringLiteral("Band.bl"));
    SyncFromToolbar();
    const QString syncID = SyncID();
    ASSERT_FALSE(syncID.isEmpty());
    const QString bea = QStringLiteral("band.bea@brimlake.test");
    const QString noName = QStringLiteral("band.noname@brimlake.test");
    const QString cid = QStringLiteral("band.cid@brimlake.test");
    const QString dot = QStringLiteral("band.dot@brimlake.test");
    const QString nobody = QStringLiteral("band.nobody@brimlake.test");
    for (const auto &[email, name] : {std::pair{bea, QStringLiteral("Bea")}, std::pair{noName, QString()},
                                      std::pair{cid, QStringLiteral("Cid")}, std::pair{dot, QStringLiteral("Dot")}}) {
        const QJsonObject made = AppService().Call(
            QStringLiteral("/team/createmember"),
            {{QStringLiteral("email"), email}, {QStringLiteral("password"), AppTestPassword()},
             {QStringLiteral("name"), name},
             {QStringLiteral("role"), QString::number(UOperationTypes::RoleToNumber(erMember))}},
            UHttpUtilsEx::Token());
        ASSERT_EQ(made.value(QStringLiteral("code")).toInt(-1), 0) << QJsonDocument(made).toJson().toStdString();
    }
    const auto serviceContributors = [&] {
        QMap<QString, QString> out;
        const QJsonObject reply = AppService().Call(QStringLiteral("/coprojectsync/contributors"),
                                                    {{QStringLiteral("id"), syncID}}, UHttpUtilsEx::Token());
        QJsonArray list = reply.value(QStringLiteral("contributors")).toArray();
        if (list.isEmpty())
            list = reply.value(QStringLiteral("payload")).toObject().value(QStringLiteral("contributors")).toArray();
        for (const QJsonValue &v : list)
            out.insert(v[QStringLiteral("email")].toString(), v[QStringLiteral("name")].toString());
        return out;
    };
    const auto count = [](int N) { return QStringLiteral("%1 member(s) in total.").arg(N); };
    const auto loaded = [&](TFrm_EnterpriseContributorsDlg *ADlg, int N) {
        return ADlg->Lst_Members->count() == N && ADlg->Txt_ProjectInfo->text() == count(N)
            && DocumentMembers() == ShownMembers(ADlg);
    };
    const auto rowOf = [](TFrm_EnterpriseContributorsDlg *ADlg, const QString &AEmail) {
        for (int i = 0; i < ADlg->Lst_Members->count(); ++i)
            if (ADlg->Item(i) && ADlg->Item(i)->MemberInfo().FEmail == AEmail)
                return i;
        return -1;
    };
    const auto clickRow = [](QListWidget *AList, int ARow) {
        ASSERT_GE(ARow, 0);
        brim::test::UserClick(AList->viewport(), Qt::LeftButton, {},
                              AList->visualItemRect(AList->item(ARow)).center());
    };
    const auto typeAddress = [](TFrm_EnterpriseContributorsDlg *ADlg, const QString &AText) {
        ASSERT_TRUE(ClickReachable(ADlg->Edt_UserEmail));
        QTest::keyClick(ADlg->Edt_UserEmail, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ADlg->Edt_UserEmail, AText);
        QTest::keyClick(ADlg->Edt_UserEmail, Qt::Key_Return);
    };

    WithMenuContributors([&](TFrm_EnterpriseContributorsDlg *dlg) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(dlg, 1); }, KWait))
            << DocumentMembers().join(u',').toStdString();
        EXPECT_EQ(dlg->Title(), QStringLiteral("Project member-Band"));
        EXPECT_TRUE(dlg->Lay_Input->isVisible());
        EXPECT_TRUE(dlg->Lab_Prompt->isVisible());
        EXPECT_EQ(dlg->Lab_Prompt->text(), QStringLiteral("Type the user's Brimlake account (email address)"));
        EXPECT_EQ(dlg->Btn_Add->toolTip(), QStringLiteral("Add members"));
        EXPECT_EQ(dlg->Btn_RecentAdd->toolTip(), QStringLiteral("Latest added"));
        EXPECT_EQ(dlg->Btn_Remove->text(), QStringLiteral("Remove"));
        EXPECT_EQ(dlg->Btn_Edit->text(), QStringLiteral("Modify name"));
        EXPECT_EQ(dlg->Btn_Close->text(), QStringLiteral("Close"));
        EXPECT_EQ(dlg->focusWidget(), dlg->Edt_UserEmail);
        ASSERT_EQ(rowOf(dlg, owner), 0);
        EXPECT_EQ(dlg->Item(0)->data(TMemberListBoxItem::rrRoleText).toString(), QStringLiteral("Creator"));
        EXPECT_EQ(dlg->Item(0)->MemberInfo().FRole, QStringLiteral("owner"));
        // The creator's own row can be neither removed nor renamed.
        clickRow(dlg->Lst_Members, 0);
        EXPECT_FALSE(dlg->Btn_Remove->isEnabled());
        EXPECT_FALSE(dlg->Btn_Edit->isEnabled());
        brim::test::UserDClick(dlg->Lst_Members->viewport(), Qt::LeftButton, {},
                               dlg->Lst_Members->visualItemRect(dlg->Lst_Members->item(0)).center());
        EXPECT_EQ(qobject_cast<TFormSetContributorName *>(QApplication::activeModalWidget()), nullptr);

        // Typed addresses, Enter released in the box: each added, the list loaded again.
        typeAddress(dlg, QStringLiteral("  ") + bea);
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(dlg, 2); }, KWait));
        EXPECT_TRUE(dlg->Edt_UserEmail->text().isEmpty());
        EXPECT_TRUE(dlg->Lab_Prompt->isVisible());
        typeAddress(dlg, noName);
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(dlg, 3); }, KWait));
        ASSERT_GE(rowOf(dlg, noName), 0);
        // The service names every account (the address's first part when no
        // name was given), so a row shows the name it lists.
        EXPECT_EQ(dlg->Item(rowOf(dlg, noName))->text(), serviceContributors().value(noName).trimmed());
        EXPECT_EQ(dlg->Item(rowOf(dlg, bea))->text(), QStringLiteral("Bea"));
        EXPECT_EQ(dlg->Item(rowOf(dlg, bea))->data(TMemberListBoxItem::rrRoleText).toString(), QString());

        // Every recent contact is a contributor already: nothing to offer.
        bool offered = false;
        {
            auto none = DriveModal<TFrm_EnterpriseAddContributorDlg>(offered, [&](TFrm_EnterpriseAddContributorDlg *add) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return add->Txt_NoMember->isVisible() || add->Lst_Members->count() > 0; },
                                            KWait));
                EXPECT_EQ(add->Title(), QStringLiteral("Latest added"));
                EXPECT_EQ(add->Lst_Members->count(), 0);
                EXPECT_EQ(add->Txt_NoMember->text(), QStringLiteral("There are no members to add currently."));
                EXPECT_FALSE(add->Btn_Add->isEnabled());
                EXPECT_EQ(add->Btn_Add->text(), QStringLiteral("Invite"));
                EXPECT_EQ(add->Btn_Cancel->text(), QStringLiteral("Close"));
                EXPECT_TRUE(ClickReachable(add->Btn_Cancel));
            });
            ASSERT_TRUE(ClickReachable(dlg->Btn_RecentAdd));
        }
        ASSERT_TRUE(offered);

        // Three more contacts, of which one has no account: the two others
        // are added and leave the list, the third stays with one toast.
        const QJsonObject sent = AppService().Call(
            QStringLiteral("/project/reviewnotify"),
            {{QStringLiteral("id"), syncID}, {QStringLiteral("content"), QStringLiteral("Have a look.")},
             {QStringLiteral("emails"), QStringList{cid, dot, nobody}.join(u',')}},
            UHttpUtilsEx::Token());
        ASSERT_EQ(sent.value(QStringLiteral("code")).toInt(-1), 0) << QJsonDocument(sent).toJson().toStdString();
        offered = false;
        {
            auto three = DriveModal<TFrm_EnterpriseAddContributorDlg>(offered, [&](TFrm_EnterpriseAddContributorDlg *add) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return add->Lst_Members->count() == 3; }, KWait));
                QStringList emails;
                for (int i = 0; i < add->Lst_Members->count(); ++i)
                    emails << add->Item(i)->MemberInfo().FEmail;
                emails.sort();
                EXPECT_EQ(emails, (QStringList{cid, dot, nobody}));
                EXPECT_FALSE(add->Btn_Add->isEnabled());
                EXPECT_FALSE(add->Txt_NoMember->isVisible());
                clickRow(add->Lst_Members, 0);
                EXPECT_TRUE(add->Btn_Add->isEnabled());
                clickRow(add->Lst_Members, 0);
                EXPECT_FALSE(add->Btn_Add->isEnabled()) << "a second click takes the tick away";
                for (int i = 0; i < 3; ++i)
                    clickRow(add->Lst_Members, i);
                ClearToasts();
                ASSERT_TRUE(ClickReachable(add->Btn_Add));
                const QString why = QStringLiteral("No account has the address %1.").arg(nobody);
                ASSERT_TRUE(QTest::qWaitFor([&] { return add->Lst_Members->count() == 1 && LastToast() == why; }, KWait))
                    << LastToast().toStdString();
                EXPECT_EQ(add->Item(0)->MemberInfo().FEmail, nobody);
                EXPECT_TRUE(add->isVisible());
                EXPECT_EQ(ShownToasts(), QStringList{why});
                EXPECT_TRUE(ClickReachable(add->Btn_Cancel));
            });
            ASSERT_TRUE(ClickReachable(dlg->Btn_RecentAdd));
        }
        ASSERT_TRUE(offered);
        const QMap<QString, QString> after = serviceContributors();
        EXPECT_TRUE(after.contains(cid) && after.contains(dot) && !after.contains(nobody)) << after.keys().join(u',').toStdString();
        EXPECT_TRUE(ClickReachable(dlg->Btn_Close));
    });

    // Opened again: all five; a contributor renamed (blanks refused) and one removed.
    WithMenuContributors([&](TFrm_EnterpriseContributorsDlg *dlg) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(dlg, 5); }, KWait))
            << DocumentMembers().join(u',').toStdString();
        const int beaRow = rowOf(dlg, bea);
        clickRow(dlg->Lst_Members, beaRow);
        EXPECT_TRUE(dlg->Btn_Remove->isEnabled());
        EXPECT_TRUE(dlg->Btn_Edit->isEnabled());
        bool named = false;
        {
            auto rename = DriveModal<TFormSetContributorName>(named, [&](TFormSetContributorName *name) {
                EXPECT_EQ(name->Title(), QStringLiteral("Modify name"));
                EXPECT_EQ(name->Lab_Email->text(), QStringLiteral("Email"));
                EXPECT_EQ(name->Lab_NickName->text(), QStringLiteral("Name"));
                EXPECT_EQ(name->Lab_Account->text(), bea);
                EXPECT_EQ(name->Edt_NickName->text(), QStringLiteral("Bea"));
                ASSERT_TRUE(QTest::qWaitFor([&] { return name->focusWidget() == name->Edt_NickName; }, KWait));
                EXPECT_EQ(name->Edt_NickName->selectedText(), QStringLiteral("Bea"));
                QTest::keyClicks(name->Edt_NickName, QStringLiteral("   "));
                EXPECT_FALSE(name->Btn_Ok->isEnabled()) << "blanks are no name";
                QTest::keyClick(name->Edt_NickName, Qt::Key_Return);
                EXPECT_TRUE(name->isVisible());
                QTest::keyClick(name->Edt_NickName, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(name->Edt_NickName, QStringLiteral(" Bea Band "));
                EXPECT_TRUE(name->Btn_Ok->isEnabled());
                QTest::keyClick(name->Edt_NickName, Qt::Key_Return);
                EXPECT_TRUE(QTest::qWaitFor([&] { return !name->isVisible(); }, KWait));
            });
            brim::test::UserDClick(dlg->Lst_Members->viewport(), Qt::LeftButton, {},
                                   dlg->Lst_Members->visualItemRect(dlg->Lst_Members->item(beaRow)).center());
        }
        ASSERT_TRUE(named);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->Item(rowOf(dlg, bea))->text() == QStringLiteral("Bea Band"); },
                                    KWait));
        EXPECT_EQ(serviceContributors().value(bea), QStringLiteral("Bea Band"));

        clickRow(dlg->Lst_Members, rowOf(dlg, dot));
        ASSERT_TRUE(ClickReachable(dlg->Btn_Remove));
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(dlg, dot) < 0; }, KWait));
        EXPECT_EQ(dlg->Lst_Members->count(), 4);
        EXPECT_EQ(dlg->Txt_ProjectInfo->text(), count(4));
        EXPECT_FALSE(serviceContributors().contains(dot));

        // Enter released anywhere in the dialog adds the typed address: here
        // with the focus on the list.
        ASSERT_TRUE(ClickReachable(dlg->Edt_UserEmail));
        QTest::keyClicks(dlg->Edt_UserEmail, dot);
        clickRow(dlg->Lst_Members, rowOf(dlg, bea));
        ASSERT_EQ(dlg->focusWidget(), dlg->Lst_Members);
        QTest::keyClick(dlg->Lst_Members, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(dlg, 5) && rowOf(dlg, dot) >= 0; }, KWait));
        // A focused button does not take Enter: Close, focused by a press that
        // slid off it, stays; the empty box is refused.
        ASSERT_TRUE(brim::test::IsUserClickable(dlg->Btn_Close));
        QTest::mousePress(dlg->Btn_Close, Qt::LeftButton);
        QTest::mouseMove(dlg->Btn_Close, QPoint(-20, -20));
        QTest::mouseRelease(dlg->Btn_Close, Qt::LeftButton, {}, QPoint(-20, -20));
        ASSERT_TRUE(dlg->isVisible());
        ASSERT_EQ(dlg->focusWidget(), dlg->Btn_Close);
        ClearToasts();
        QTest::keyClick(dlg->Btn_Close, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return LastToast() == QStringLiteral("Please enter a correct email account."); }, KWait))
            << LastToast().toStdString();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->Lst_Members->count(), 5);
        EXPECT_TRUE(ClickReachable(dlg->Btn_Close));
    });
    Window->CloseProject(false);
}


// A collaboration project made from the main menu and synchronised before
// any save: it is first saved into the team folder under its title, GUID
// and an empty sync ID (the window told of the new file), then uploaded as
// a first upload with every page held by the uploader.
TEST_F(TeamWorkTest, ANewTeamProjectSyncedBeforeAnySaveIsFirstSavedIntoTheTeamFolder)
{
    bool created = false;
    {
        auto driver = DriveModal<TFrm_NewProject2>(created, [&](TFrm_NewProject2 *dlg) {
            ASSERT_TRUE(ClickReachable(dlg->Edt_Title));
            QTest::keyClick(dlg->Edt_Title, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dlg->Edt_Title, QStringLiteral("Road_map"));
            ASSERT_TRUE(ClickReachable(dlg->Btn_OK));
        });
        ClickMainMenu(QStringLiteral("Act_EnterpriseNew"), QStringLiteral("Mu_TeamProjectHot"));
    }
    ASSERT_TRUE(created);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Doc() && Tree() && CurrentProjectType == ptTeamProject; }, KWait));
    EXPECT_EQ(Doc()->ProjectParam()->Title, QStringLiteral("Road_map"));
    ASSERT_TRUE(Window->ProjectManager()->CanSaveAs()) << "never saved";
    const QString expected = TEnterpriseFileManager::I().GetFileFolder() + QStringLiteral("/Road{-}{-}{-}map_")
                             + Window->ProjectManager()->ID() + QStringLiteral("_.blt");
    EXPECT_FALSE(QFileInfo::exists(expected));
    const int pages = int(Doc()->GetAllPages().size());

    // A team folder that cannot take the file (a file stands in its place):
    // "Sync failed.", nothing uploaded, the project open and unsaved as before.
    const QString folder = TEnterpriseFileManager::I().GetFileFolder();
    QDir(folder).removeRecursively();
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("in the way");
    }
    auto unblock = qScopeGuard([&] { QFile::remove(folder); });
    QString refusal;
    bool alerted = false, pushAsked = false;
    {
        auto alert = DriveModal<TFrm_ConfirmDlg>(alerted, [&](TFrm_ConfirmDlg *ABox) {
            refusal = ABox->Label1->text();
            ClickReachable(ABox->ButtonOK());
        });
        auto noPush = DriveModal<TFrm_EnterpriseSyncDlg>(pushAsked, [](TFrm_EnterpriseSyncDlg *ADlg) {
            ClickReachable(ADlg->Btn_Cancel);
        });
        ASSERT_TRUE(ClickReachable(Window->Control(QStringLiteral("Btn_SyncProject"))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return alerted && !QApplication::activeModalWidget(); }, KWait));
    }
    EXPECT_EQ(refusal, QStringLiteral("Sync failed."));
    EXPECT_FALSE(pushAsked) << "nothing is uploaded";
    EXPECT_EQ(Window->ProjectManager()->SyncOperationState(), psoNone);
    EXPECT_TRUE(Window->ProjectManager()->CanSaveAs());
    EXPECT_TRUE(SyncID().isEmpty());
    EXPECT_EQ(int(Doc()->GetAllPages().size()), pages);
    unblock.dismiss();
    ASSERT_TRUE(QFile::remove(folder));

    bool asked = false;
    {
        auto driver = DriveModal<TFrm_EnterpriseSyncDlg>(asked, [&](TFrm_EnterpriseSyncDlg *dlg) {
            EXPECT_EQ(dlg->SyncState(), ssPush);
            EXPECT_FALSE(dlg->Lay_Conflict->isVisible()) << "a first upload shows no conflict area";
            // Saved already, under the name the team folder gives it.
            EXPECT_TRUE(QFileInfo(expected).isFile()) << expected.toStdString();
            EXPECT_EQ(Window->ProjectManager()->FileName(), expected);
            EXPECT_EQ(TTeamManager::Instance().OpenProjectFileName(), expected);
            EXPECT_EQ(GetAppOption()->OpenProjectFilename, expected) << "the window was told of the new file";
            ASSERT_TRUE(ClickReachable(dlg->Memo_Comments));
            QTest::keyClicks(dlg->Memo_Comments, QStringLiteral("First cut"));
            ASSERT_TRUE(ClickReachable(dlg->Btn_Sync));
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window->ProjectManager()->SyncOperationState() == psoNone; }, KWait));
        ClearToasts();
        ASSERT_TRUE(ClickReachable(Window->Control(QStringLiteral("Btn_SyncProject"))));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return asked && Window->ProjectManager()->SyncOperationState() == psoNone; }, KWait));
    }
    ASSERT_FALSE(SyncID().isEmpty()) << LastToast().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return LastToast() == QStringLiteral("Upload successfully."); }, KWait))
        << LastToast().toStdString();
    EXPECT_EQ(TTeamManager::Instance().OpenProjectID(), SyncID());
    EXPECT_EQ(Doc()->ProjectParam()->Title, QStringLiteral("Road_map"));
    EXPECT_EQ(TEnterpriseFileManager::GetFileTitleName(Window->ProjectManager()->FileName()), QStringLiteral("Road_map"));
    EXPECT_TRUE(QFileInfo(Window->ProjectManager()->FileName()).isFile());
    const QList<TBrimAbstractNode *> nodes = Doc()->MainModule()->GetAllVisibleNodes(false);
    ASSERT_FALSE(nodes.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(nodes.cbegin(), nodes.cend(), [&](TBrimAbstractNode *n) { return HeldByMe(n); }); },
        KWait))
        << "the uploader holds every page";
    const QJsonArray revisions = AppService()
                                     .Call(QStringLiteral("/coprojectsync/revisions"), {{QStringLiteral("ID"), SyncID()}},
                                           UHttpUtilsEx::Token())
                                     .value(QStringLiteral("payload"))
                                     .toArray();
    ASSERT_EQ(revisions.size(), 1);
    EXPECT_EQ(revisions[0][QStringLiteral("Message")].toString(), QStringLiteral("First cut"));
    Window->CloseProject(false);
}

} // namespace
} // namespace brim::test
