// The contributors windows against an in-process request layer: the
// creator's contributors dialog with its add, remove and rename, the add
// dialog's recent contacts, and the project contributors window's
// permission check, row styles, control update and ownership transfer.
#include "TeamProjectFakeRequests.h"
#include "support/UserInput.h"

#include "pcommon/access/UAccessManager.h"
#include "pcommon/access/UUserManager.h"
#include "support/TestSupport.h"
#include "team/members/FormEnterpriseContributorsDlg.h"
#include "team/members/UEnterpriseMemberModel.h"
#include "team/members/UEnterpriseProjectContributors.h"
#include "team/members/UMemberItemDelegate.h"
#include "team/data/UEnterpriseUtils.h"
#include "pcommon/language/UMessageID.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using brim::test::TeamProjectFakeRequests;

// Builds an entry for the creator's dialog and the recent contacts, where the role is plain text
// such as "owner". Name and role may be empty.
TEnterpriseMemberInfo ContribInfo(int AID, const char *AName, const char *AEmail, const char *ARole)
{
    TEnterpriseMemberInfo m;
    m.FID = AID;
    m.FName = QString::fromLatin1(AName);
    m.FEmail = QString::fromLatin1(AEmail);
    m.FRole = QString::fromLatin1(ARole);
    return m;
}

TEnterpriseMember ContribMember(qint64 AID, const char *AName, bool AOwner)
{
    TEnterpriseMember m;
    m.FID = AID;
    m.FName = QString::fromLatin1(AName);
    m.FEmail = m.FName + QStringLiteral("@team.test");
    m.FIsProjectOwner = AOwner;
    m.FProjectRole = AOwner ? prOwner : prMember;
    return m;
}

class TeamContributorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        Requests = std::make_shared<TeamProjectFakeRequests>();
        ITeamProjectRequests::Register(Requests);
        TAccessManager::I().Reset();
        User.SetID(QStringLiteral("1"));
        User.SetEmail(QStringLiteral("a@team.test"));
        TEnterpriseMemberManagerModel::UserForTests = &User;
        // The last toast is kept outside the windows, so one left by an earlier test could
        // otherwise satisfy a check here.
        ClearLastMemberToast();
        Project.SetID(QStringLiteral("p1"));
        Project.SetTitle(QStringLiteral("Shop"));
    }
    void TearDown() override
    {
        ITeamProjectRequests::Register(nullptr);
        TEnterpriseMemberManagerModel::UserForTests = nullptr;
        TAccessManager::I().Reset();
    }
    // Clicks the middle of a row. The rectangle is in viewport coordinates, hence the viewport as
    // target; the row has to be laid out and in view.
    void ClickRow(QListWidget *AList, int ARow)
    {
        brim::test::UserClick(AList->viewport(), Qt::LeftButton, {}, AList->visualItemRect(AList->item(ARow)).center());
    }

    // Shared with the registry, so a test can change the replies and read the calls while the
    // windows use the same object.
    std::shared_ptr<TeamProjectFakeRequests> Requests;
    // UserForTests points at this object, so a later SetID in a test takes effect without
    // registering it again.
    TUserInfo User;
    TProjectInfo Project;
};

TEST_F(TeamContributorsTest, CreatorManagesContributorsButNotHimself)
{
    // Entry 1 is the current user. Entry 2 has no name, so its row has to fall back to the
    // address.
    Requests->Contributors = {ContribInfo(1, "A", "a@team.test", "owner"), ContribInfo(2, "", "b@team.test", "contributor")};
    // Someone else's project: no input row, no actions.
    Project.SetIsMine(false);
    {
        TFrm_EnterpriseContributorsDlg dlg;
        dlg.SetProjectInfo(&Project);
        dlg.show();
        EXPECT_TRUE(dlg.Lay_Input->isHidden());
        EXPECT_TRUE(dlg.Lay_Action->isHidden());
    }
    Project.SetIsMine(true);
    TFrm_EnterpriseContributorsDlg dlg;
    dlg.SetProjectInfo(&Project);
    dlg.show();
    // Rows get their final place once the window is exposed, and the clicks below depend on that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 10000));
    ASSERT_EQ(dlg.Lst_Members->count(), 2);
    EXPECT_FALSE(dlg.Lay_Input->isHidden());
    EXPECT_EQ(dlg.Item(0)->data(TMemberListBoxItem::rrRoleText).toString(), MessageStrs[msgEnterpriseProjectOwner]);
    EXPECT_EQ(dlg.Item(1)->text(), QStringLiteral("b@team.test"));
    // The info text carries the number of contributors. The title "Shop" has no digit, so the 2
    // can't come from there.
    EXPECT_TRUE(dlg.Txt_ProjectInfo->text().contains(QLatin1Char('2')));
    // Own row: neither removable nor renamable.
    ClickRow(dlg.Lst_Members, 0);
    EXPECT_FALSE(dlg.Btn_Remove->isEnabled());
    EXPECT_FALSE(dlg.Btn_Edit->isEnabled());
    ClickRow(dlg.Lst_Members, 1);
    EXPECT_TRUE(dlg.Btn_Remove->isEnabled());
    EXPECT_EQ(dlg.Btn_Edit->text(), QStringLiteral("Modify name"));
    EXPECT_EQ(dlg.Btn_RecentAdd->toolTip(), QStringLiteral("Latest added"));

    // Rename through the name dialog; blanks keep OK off.
    dlg.ExecNameDialog = [](TFormSetContributorName &AName) {
        // This hook stands in for the modal run of the name dialog, so it has to show the dialog
        // itself.
        AName.show();
        EXPECT_EQ(AName.Title(), QStringLiteral("Modify name"));
        // Three blanks count as an empty name.
        AName.Edt_NickName->setText(QStringLiteral("   "));
        EXPECT_FALSE(AName.Btn_Ok->isEnabled());
        AName.Edt_NickName->setText(QStringLiteral(" Bea "));
        brim::test::UserClick(AName.Btn_Ok, Qt::LeftButton);
        // The result of the OK click goes back to the contributors dialog, which sends the rename
        // on acceptance.
        return AName.result();
    };
    brim::test::UserClick(dlg.Btn_Edit, Qt::LeftButton);
    // The typed " Bea " arrives without its outer blanks.
    EXPECT_TRUE(Requests->Calls.contains(QStringLiteral("SetContributorName:b@team.test,Bea")));
    EXPECT_EQ(dlg.Item(1)->text(), QStringLiteral("Bea"));

    brim::test::UserClick(dlg.Btn_Remove, Qt::LeftButton);
    // Names b alone, although the user's own row was clicked earlier.
    EXPECT_TRUE(Requests->Calls.contains(QStringLiteral("RemoveProjectContributor:p1,b@team.test")));
    EXPECT_EQ(dlg.Lst_Members->count(), 1);
    EXPECT_TRUE(dlg.Txt_ProjectInfo->text().contains(QLatin1Char('1')));

    // A bad address is refused without a request; Enter adds a good one and reloads.
    QTest::keyClicks(dlg.Edt_UserEmail, QStringLiteral("c@nodot"));
    QTest::keyClick(dlg.Edt_UserEmail, Qt::Key_Return);
    EXPECT_EQ(LastMemberToast(), MessageStrs[msgEnterpriseProjectContributorsInputUserEmailErrorHint]);
    // The refused text is still in the field, and typing would append to it.
    dlg.Edt_UserEmail->clear();
    QTest::keyClicks(dlg.Edt_UserEmail, QStringLiteral("c@team.test"));
    QTest::keyClick(dlg.Edt_UserEmail, Qt::Key_Return);
    EXPECT_TRUE(Requests->Calls.contains(QStringLiteral("AddProjectContributor:p1,c@team.test")));
    // From 1 to 3 rows after adding one address: the list is loaded afresh instead of getting one
    // row appended.
    EXPECT_EQ(dlg.Lst_Members->count(), 3);
}

TEST_F(TeamContributorsTest, AddDialogOffersOnlyNewContactsAndStaysOnAFailure)
{
    // The dialogs get the address of this list, so it is declared outside the blocks that create
    // them.
    const QList<TEnterpriseMemberInfo> had = {ContribInfo(1, "A", "a@team.test", "owner")};
    {
        // The contact has the ID of the known member and differs in the case of the address; it
        // must not be offered again.
        Requests->Contacts = {ContribInfo(1, "A", "A@team.test", "")};
        TFrm_EnterpriseAddContributorDlg dlg;
        dlg.SetProjectID(QStringLiteral("p1"));
        dlg.SetAllMemberInfo(&had);
        dlg.show();
        EXPECT_EQ(dlg.Title(), QStringLiteral("Latest added"));
        EXPECT_EQ(dlg.Lst_Members->count(), 0);
        EXPECT_FALSE(dlg.Txt_NoMember->isHidden());
        EXPECT_EQ(dlg.Txt_NoMember->text(), QStringLiteral("There are no members to add currently."));
        EXPECT_FALSE(dlg.Btn_Add->isEnabled());
    }
    Requests->Contacts = {ContribInfo(2, "B", "b@team.test", ""), ContribInfo(3, "C", "c@team.test", ""),
                          ContribInfo(4, "D", "d@team.test", "")};
    // The fake refuses c and accepts b and d, so the adding ends with a mixed result.
    Requests->FailingEmails = {QStringLiteral("c@team.test")};
    TFrm_EnterpriseAddContributorDlg dlg;
    dlg.SetProjectID(QStringLiteral("p1"));
    dlg.SetAllMemberInfo(&had);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 10000));
    ASSERT_EQ(dlg.Lst_Members->count(), 3);
    // Each click adds a row to the choice, so all three contacts are ticked at the end.
    for (int i = 0; i < 3; ++i)
        ClickRow(dlg.Lst_Members, i);
    ASSERT_TRUE(dlg.Btn_Add->isEnabled());
    brim::test::UserClick(dlg.Btn_Add, Qt::LeftButton);
    // The accepted b and d leave the list. The refused c stays, and the dialog remains open so
    // that it can be tried again.
    EXPECT_EQ(dlg.Lst_Members->count(), 1);
    EXPECT_EQ(dlg.Item(0)->MemberInfo().FEmail, QStringLiteral("c@team.test"));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(LastMemberToast(), QStringLiteral("refused c@team.test"));
}

// A user ID or owner of 0 never makes anybody the owner.
TEST_F(TeamContributorsTest, PermissionCheckNeedsAKnownOwner)
{
    struct Case
    {
        const char *Name;
        const char *UserID;
        qint64 Owner;
        bool Mine;
        bool Expected;
    };
    // The third row holds the trap: user ID "0" and owner 0 are equal, yet must not count as a
    // match. In the fourth, "abc" is no number, and a failed Qt conversion gives 0 as well. In the
    // second the creator flag is enough even though the owner is unknown.
    const Case cases[] = {
        {"owner by id", "5", 5, false, true},
        {"creator flag", "5", 0, true, true},
        {"unknown owner", "0", 0, false, false},
        {"user id not a number", "abc", 0, false, false},
        {"other owner", "5", 6, false, false},
    };
    TFrm_EnterpriseProjectContributors window;
    for (const Case &c : cases) {
        User.SetID(QString::fromLatin1(c.UserID));
        TEnterpriseProjectInfo info;
        info.FOwner = c.Owner;
        info.FIsMine = c.Mine;
        // Goes through the presenter, so the window needs no showing and no clicks.
        window.Presenter()->SetProjectInfo(info);
        EXPECT_EQ(window.Presenter()->CheckPermission(soProjectMemberChangeOwner), c.Expected) << c.Name;
    }
}

TEST_F(TeamContributorsTest, ProjectContributorsTicksAndTransfer)
{
    User.SetID(QStringLiteral("1"));
    Requests->Members = {ContribMember(1, "a", false), ContribMember(2, "b", true), ContribMember(3, "c", false),
                         ContribMember(4, "d", false)};
    // A project whose owner is known only from its rows, opened by its owner.
    Requests->Members[0].FIsProjectOwner = true;
    Requests->Members[0].FProjectRole = prOwner;
    // Moves the ownership from b to a. Flag and role change together, as ContribMember sets them.
    Requests->Members[1].FIsProjectOwner = false;
    Requests->Members[1].FProjectRole = prMember;
    TFrm_EnterpriseProjectContributors window;
    QList<qint64> owners;
    // Set before the project is, because the first owner is reported while the rows load.
    window.OnChangeOwner = [&](qint64 AID) { owners << AID; };
    TEnterpriseProjectInfo info;
    info.FServerID = QStringLiteral("p1");
    info.FTitle = QStringLiteral("Shop");
    info.FIsMine = true;
    window.SetProjectInfo(info);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
    // FOwner was left unset, so the 1 must have been taken from the owner's row, and it is
    // reported once.
    EXPECT_EQ(owners, QList<qint64>{1});
    ASSERT_EQ(window.Lst_Members->count(), 4);
    EXPECT_FALSE(window.IsBusy());
    EXPECT_FALSE(window.Lay_Input->isHidden());
    EXPECT_EQ(window.Row(1)->data(TMemberItemDelegate::KStyleLookupRole).toString(),
              QStringLiteral("listboxitementerpriselibmember"));

    // Ticking the owner's row disables both; two others allow removal only.
    ClickRow(window.Lst_Members, 0);
    EXPECT_FALSE(window.Btn_Remove->isEnabled());
    EXPECT_FALSE(window.Btn_ChangeOwner->isEnabled());
    // A second click on the same row takes its tick off again; otherwise the owner would still
    // block the removal below.
    ClickRow(window.Lst_Members, 0);
    ClickRow(window.Lst_Members, 2);
    ClickRow(window.Lst_Members, 3);
    EXPECT_TRUE(window.Btn_Remove->isEnabled());
    // A project goes to one new owner, so two ticked rows keep this button off.
    EXPECT_FALSE(window.Btn_ChangeOwner->isEnabled());
    brim::test::UserClick(window.Btn_Remove, Qt::LeftButton);
    // The rows were ticked as c, then d, but the addresses go out as d, c, from the bottom of the
    // list up.
    EXPECT_TRUE(Requests->Calls.contains(QStringLiteral("ProjectRemoveMember:p1,d@team.test,c@team.test")));
    // Rows a and b remain, so row 1 is b for the transfer.
    ASSERT_EQ(window.Lst_Members->count(), 2);
    EXPECT_FALSE(window.IsBusy());

    // Handing the project to b: the input row goes for a user without team rights.
    ClickRow(window.Lst_Members, 1);
    ASSERT_TRUE(window.Btn_ChangeOwner->isEnabled());
    brim::test::UserClick(window.Btn_ChangeOwner, Qt::LeftButton);
    // The transfer sends the member's ID, unlike the removal, which sends addresses.
    EXPECT_TRUE(Requests->Calls.contains(QStringLiteral("ProjectChangeOwner:p1,2")));
    EXPECT_EQ(owners.last(), 2);
    EXPECT_TRUE(window.Lay_Input->isHidden());
    EXPECT_TRUE(window.Lay_Action->isHidden());
    // The look of the rows changes with the rights: row 1 had the "lib" style while the user owned
    // the project, and after the transfer row 0 has the plain one.
    EXPECT_EQ(window.Row(0)->data(TMemberItemDelegate::KStyleLookupRole).toString(),
              QStringLiteral("listboxitementerprisemember"));
    // The shared access manager has to learn of the new role too, since it is asked for the user's
    // rights.
    EXPECT_EQ(TAccessManager::I().UserProjectRole(), prMember);
}

TEST_F(TeamContributorsTest, ProjectContributorsRefusesABadAddressWithoutARequest)
{
    TFrm_EnterpriseProjectContributors window;
    TEnterpriseProjectInfo info;
    info.FServerID = QStringLiteral("p1");
    info.FIsMine = true;
    window.SetProjectInfo(info);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
    // The second address is 40 letters plus the 11 characters of "@team.test1", 51 in all. It is
    // wrapped in QString because a sum of strings may have another type, and the list needs one
    // type for both entries.
    for (const QString &bad : {QStringLiteral("x@nodot"), QString(QString(40, QLatin1Char('a')) + QStringLiteral("@team.test1"))}) {
        brim::test::UserClick(window.Edt_UserEmail, Qt::LeftButton);
        // Selects what the field holds, so the next typing replaces the previous address.
        QTest::keyClick(window.Edt_UserEmail, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(window.Edt_UserEmail, bad);
        // Makes sure the whole address reached the field, so that the refusal concerns this text
        // and not a shortened one.
        ASSERT_EQ(window.Edt_UserEmail->text(), bad);
        QTest::keyClick(window.Edt_UserEmail, Qt::Key_Return);
        EXPECT_EQ(LastMemberToast(), MessageStrs[msgEnterpriseProjectContributorsInputUserEmailErrorHint]) << bad.toStdString();
    }
    // Neither refused address may have led to a request.
    EXPECT_TRUE(Requests->Calls.filter(QStringLiteral("ProjectAddContributor")).isEmpty());
    QTest::keyClick(window.Edt_UserEmail, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window.Edt_UserEmail, QStringLiteral("c@team.test"));
    // The button this time; the refusals above went through the Enter key.
    brim::test::UserClick(window.Btn_Add, Qt::LeftButton);
    EXPECT_TRUE(Requests->Calls.contains(QStringLiteral("ProjectAddContributor:p1,c@team.test")));
    // One load when the window opened and one after the successful add. The refused addresses
    // caused no reload.
    EXPECT_EQ(Requests->Calls.filter(QStringLiteral("GetProjectMembers")).size(), 2);
}

} // namespace
