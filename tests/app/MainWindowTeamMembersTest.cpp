// The team's member manager from the main window, against the test
// program's brimservice: the signed-in account owns a team; the start
// page's "My team" button opens the manager; the invitation link is fetched
// and copied, a new account joins with it, Refresh shows it, its role box
// makes it a guest and the company gets a new name; the service's storage
// holds each change. Pictures go to the screenshots folder.
#include "ModalDriver.h"
#include "AppSignIn.h"
#include "support/UserInput.h"
#include "MainWindowFixture.h"

#include "app/FrameStartup.h"
#include "app/UMainFeatures.h"
#include "libs/vxcoms/VxTabButtons.h"
#include "libs/vxlib/kit/VxAction.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/UAccessManager.h"
#include "resources/UHttpUtilsEx.h"
#include "team/access/UOperationTypes.h"
#include "team/members/UEnterpriseGroup.h"
#include "team/members/UEnterpriseMemberDialogs.h"
#include "team/members/UEnterpriseMemberManager.h"
#include "team/members/UEnterpriseMemberModel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

namespace brim::test {
namespace {

// Drives the team's member windows with simulated user input and compares what they show with what
// the service answers. Each case prepares accounts or a team on the service, shows the main window
// and clicks "My team". That click returns only after the member window has closed, so the checks
// inside it are handed to DriveDialog beforehand, and a flag asserted afterwards proves that they
// ran. The client's token, the access manager and the clipboard are shared by the whole process,
// hence the resets around each case and the guards that sign the usual tester in again.
class MainWindowTeamMembersTest : public MainWindowFixture
{
protected:
    // The client is pointed at the test service before a case sends anything, and the access
    // manager is reset so that a role learned in an earlier case cannot answer for this one.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        AppService().PointClientAtService();
        TAccessManager::I().Reset();
    }
    // Undoes the shared state before the base class takes the window down. The start-up project
    // type goes back to index 0 because the cases here click the start page's second tab.
    void TearDown() override
    {
        TAccessManager::I().Reset();
        GetAppOption()->StartupProjectTypeIndex = 0;
        MainWindowFixture::TearDown();
    }
    // BRIM_SCREENSHOT_DIR must be a string literal, since it is joined to "/team-" at compile
    // time; the name "no-team" gives team-no-team.png. The results of mkpath and save are not
    // looked at, so a picture that can't be written fails no case.
    static void Shot(QWidget *AWidget, const char *AName)
    {
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
        AWidget->grab().save(QStringLiteral(BRIM_SCREENSHOT_DIR "/team-") + QLatin1String(AName) + QStringLiteral(".png"));
    }
    // Asks the service and not the window, with the token of whoever is signed in at that moment.
    // An address that isn't in the list gives an empty object, whose fields read as empty strings,
    // so a comparison with an expected role then fails.
    static QJsonObject StoredMember(const QString &AEmail)
    {
        const QJsonArray list = AppService()
                                    .Call(QStringLiteral("/team/members"), {}, UHttpUtilsEx::Token())
                                    .value(QStringLiteral("payload"))
                                    .toArray();
        for (const QJsonValue &v : list)
            if (v[QStringLiteral("email")].toString() == AEmail)
                return v.toObject();
        return {};
    }
    // The start page's team tab, clicked: it holds "My team".
    void ShowMyTeamButton(QAbstractButton *&AButton)
    {
        // ASSERT macros need a function that returns void, so the button comes back through the
        // reference. A failure here leaves only this helper, which is why callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(Window->StartupFrame());
        TVxTabButtonBar *tabs = Window->StartupFrame()->Tab_Collaboration;
        // Guards the at(1) below, which needs a second tab to exist.
        ASSERT_EQ(tabs->ItemCount(), 2);
        brim::test::UserClick(tabs->Items().at(1), Qt::LeftButton);
        AButton = Window->StartupFrame()->Btn_TeamManager;
        // The wait ends as soon as the button is visible; the 60000 ms are only the upper limit.
        ASSERT_TRUE(QTest::qWaitFor([AButton] { return AButton->isVisible(); }, 60000));
    }
    // Runs ADrive once on the first modal dialog of type T.
    template <class T>
    static std::unique_ptr<QTimer> DriveDialog(bool &ADone, std::function<void(T *)> ADrive)
    {
        // The caller has to keep the returned timer until the dialog has come up. Dropping the
        // pointer destroys the timer, and the dialog would then stay open with nobody to drive it.
        return brim::test::DriveModal<T>(ADone, std::move(ADrive));
    }
};

// An account in no team opens "My team" and reads why the window is empty.
// Its own account: the shared one may own a team already, whichever case ran first.
TEST_F(MainWindowTeamMembersTest, AnAccountInNoTeamIsToldWhyTheListIsEmpty)
{
    const QString email = QStringLiteral("no-team@brimlake.test");
    const QString password = QStringLiteral("no-team-secret-1");
    AppService().RegisterAccount(email, password);
    ASSERT_TRUE(SignInAs(email, password));
    // Runs on every way out, including the early return of a failed ASSERT, so later cases find
    // the usual account signed in.
    auto back = qScopeGuard([] { SignInAs(AppTestEmail(), AppTestPassword()); });
    // A reply without a code reads as 0 here and fails the check, so only a real refusal from the
    // service passes as "in no team".
    ASSERT_NE(AppService().Call(QStringLiteral("/team/members"), {}, UHttpUtilsEx::Token()).value(QStringLiteral("code")).toInt(0),
              0)
        << "the account must be in no team yet";
    ShowWindow();
    // Clears the text of an earlier toast, which could otherwise satisfy the wait inside the
    // dialog at once.
    ClearLastMemberToast();
    QAbstractButton *myTeam = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowMyTeamButton(myTeam));
    bool shown = false;
    auto manage = DriveDialog<TFrm_EnterpriseMemberManager>(shown, [](TFrm_EnterpriseMemberManager *m) {
        // The list's answer says why, as a toast; once the account is known
        // to be in no team, the join form takes the list's place.
        ASSERT_TRUE(QTest::qWaitFor([&] { return LastMemberToast() == QStringLiteral("You are not in a team."); }, 60000));
        // Waits for the join form and for the end of the progress display together, so the
        // visibility checks below see the window in its settled state.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m->IsJoinTeamShown() && !m->ProgressVisible(); }, 60000));
        EXPECT_FALSE(m->Lst_Members->isVisible());
        EXPECT_TRUE(m->Btn_Close->isVisible());
        Shot(m, "no-team");
        // Closing the window ends its modal loop and lets the click on "My team" below return.
        brim::test::UserClick(m->Btn_Close, Qt::LeftButton);
    });
    brim::test::UserClick(myTeam, Qt::LeftButton);
    ASSERT_TRUE(shown);
    // No dialog may be left open, as it would block the input of whatever runs next.
    EXPECT_FALSE(QApplication::activeModalWidget());
}

// Walks through three dialogs, two of them nested: the member window stays open while the
// invitation and company dialogs run on top of it. After each change the case looks at the window
// and then at the service, so an update of the display alone is not enough to pass.
TEST_F(MainWindowTeamMembersTest, TheOwnerInvitesAMemberAndMakesItAGuest)
{
    AppService().Admin({QStringLiteral("teams"), QStringLiteral("create"), QStringLiteral("Main Team"),
                        QStringLiteral("--owner"), AppTestEmail()});
    ShowWindow();
    TAcrossAction *action = Window->Action(QStringLiteral("Act_EnterpriseMember"));
    ASSERT_TRUE(action);
    // The action must be usable, and its hint must not be the text for features that aren't
    // available.
    EXPECT_TRUE(action->isEnabled());
    EXPECT_NE(action->toolTip(), MainFeatureNotAvailableHint());
    QAbstractButton *myTeam = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowMyTeamButton(myTeam));
    // A member of a team sees its company's name at the top of the start page.
    QLabel *name = Window->StartupFrame()->Lab_Name;
    // The name arrives with an answer from the service, so it is waited for and not read at once.
    EXPECT_TRUE(QTest::qWaitFor([name] { return name->text() == QStringLiteral("Main Team"); }, 60000))
        << name->text().toStdString();

    const QString joiner = QStringLiteral("joiner@brimlake.test");
    ASSERT_TRUE(AppService().RegisterAccount(joiner, QStringLiteral("joiner-secret-1")));
    // The joiner acts through this token alone. The client stays signed in as the owner, which the
    // role check in the member window relies on.
    const QString joinerToken = AppService().LoginToken(joiner, QStringLiteral("joiner-secret-1"));
    bool managed = false;
    // The lambda captures locals by reference. That holds because it runs during the click on "My
    // team" further down, while this function's frame is still alive.
    auto manage = DriveDialog<TFrm_EnterpriseMemberManager>(managed, [&](TFrm_EnterpriseMemberManager *m) {
        // A count of 1 presumes a team whose only member is the owner. A case that adds members to
        // the same team must therefore not run before this one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m->Lst_Members->count() == 1 && !m->ProgressVisible(); }, 60000));
        EXPECT_EQ(TAccessManager::I().UserRole(), erOwner);
        EXPECT_EQ(m->Lab_Company->text(), QStringLiteral("Main Team"));

        // Invite: the link dialog fetches the link, Copy puts it on the clipboard.
        bool invited = false;
        // Set up before Invite is clicked, because that click returns only after the link dialog
        // has closed.
        auto invite = DriveDialog<TFormInviteMember>(invited, [](TFormInviteMember *d) {
            // The link box stays empty until the service has answered, and Copy is only of use
            // after that.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !d->Edt_URL->text().isEmpty(); }, 60000));
            EXPECT_EQ(d->Tx_PromptInfo->text(),
                      QStringLiteral("Please copy the invitation link below and send it to the members that you'd like "
                                     "to invite:"));
            Shot(d, "invitation-link");
            ClearLastMemberToast();
            brim::test::UserClick(d->Btn_Copy, Qt::LeftButton);
            // Read without a wait: the toast has to be there by the time the click on Copy
            // returns.
            EXPECT_EQ(LastMemberToast(), QStringLiteral("Invitation link copied to clipboad."));
            brim::test::UserClick(d->Btn_Cancel, Qt::LeftButton);
        });
        brim::test::UserClick(m->Btn_Invite, Qt::LeftButton);
        ASSERT_TRUE(invited);
        const QString link = QApplication::clipboard()->text();
        // Takes the code out of the link's query: a link ending in "?code=abc" gives "abc". A link
        // without the parameter gives an empty string, and the next check then prints the whole
        // link.
        const QString code = QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("code"));
        ASSERT_FALSE(code.isEmpty()) << link.toStdString();
        // The fallback of -1 keeps a reply without a code from passing as 0, the value for
        // success.
        ASSERT_EQ(AppService()
                      .Call(QStringLiteral("/team/join"), {{QStringLiteral("code"), code}}, joinerToken)
                      .value(QStringLiteral("code"))
                      .toInt(-1),
                  0);

        // The joiner came in through a direct call that the window knows nothing of, so its list
        // has to be fetched again before it can show two members.
        brim::test::UserClick(m->Btn_Refresh, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m->Lst_Members->count() == 2 && !m->ProgressVisible(); }, 60000));
        int row = -1;
        for (int i = 0; i < m->Lst_Members->count(); ++i)
            if (m->Row(i)->MemberInfo().FEmail == joiner)
                row = i;
        // The row is searched by address, so the case doesn't depend on the order of the list. -1
        // means that the joiner isn't shown.
        ASSERT_GE(row, 0);
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the list widget itself. Choosing the row comes before the check that its role box is
        // visible.
        brim::test::UserClick(m->Lst_Members->viewport(), Qt::LeftButton, {},
                          m->Lst_Members->visualItemRect(m->Lst_Members->item(row)).center());
        QComboBox *role = m->RowWidget(row)->ComboRole;
        ASSERT_TRUE(role->isVisible());
        EXPECT_EQ(role->currentText(), QStringLiteral("Member"));
        Shot(m, "member-manager");
        // Down on the closed box moves the choice by one entry, from "Member" to "Guest", as a
        // user would do it with the keyboard.
        QTest::keyClick(role, Qt::Key_Down);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m->Row(row)->MemberInfo().FRole == erGuest; }, 60000));
        // Asked without a further wait, so the row may take the new role only once the service has
        // stored it.
        EXPECT_EQ(StoredMember(joiner).value(QStringLiteral("teamRole")).toString(), QStringLiteral("guest"));

        // The company gets a new name through its dialog.
        bool named = false;
        auto company = DriveDialog<TFrm_EnterpriseCompanyInfoDlg>(named, [](TFrm_EnterpriseCompanyInfoDlg *d) {
            EXPECT_EQ(d->Edt_CompanyName->text(), QStringLiteral("Main Team"));
            // End puts the cursor behind the existing name and drops a selection, so the typed "
            // Ltd" is appended: "Main Team" becomes "Main Team Ltd".
            QTest::keyClick(d->Edt_CompanyName, Qt::Key_End);
            QTest::keyClicks(d->Edt_CompanyName, QStringLiteral(" Ltd"));
            Shot(d, "company-info");
            brim::test::UserClick(d->Btn_OK, Qt::LeftButton);
        });
        brim::test::UserClick(m->Lab_EditCompanyInfo, Qt::LeftButton);
        ASSERT_TRUE(named);
        // The dialog has closed by now, but the new name reaches this label only after the
        // service's answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m->Lab_Company->text() == QStringLiteral("Main Team Ltd"); }, 60000));
        brim::test::UserClick(m->Btn_Close, Qt::LeftButton);
    });
    brim::test::UserClick(myTeam, Qt::LeftButton);
    ASSERT_TRUE(managed);
    EXPECT_FALSE(QApplication::activeModalWidget());
    // The start page must carry the new name as soon as the member window has closed; there is no
    // wait here.
    EXPECT_EQ(name->text(), QStringLiteral("Main Team Ltd"));
    // The last word is the service's: the name is read back from the user information of the
    // signed-in owner.
    const QJsonObject info =
        AppService().Call(QStringLiteral("/user/userinfo"), {}, UHttpUtilsEx::Token()).value(QStringLiteral("payload")).toObject();
    EXPECT_EQ(info[QStringLiteral("team")][QStringLiteral("name")].toString(), QStringLiteral("Main Team Ltd"));
}

// The owner keeps the team's groups from "My team": the group manager takes
// at most 20 characters, adds a group last once the service has it, and
// deletes the chosen group; the member window's group filter follows.
TEST_F(MainWindowTeamMembersTest, TheOwnerAddsAndDeletesAGroupFromMyTeam)
{
    // The tester may own the team of an earlier case already (one team per account).
    AppService().Admin({QStringLiteral("teams"), QStringLiteral("create"), QStringLiteral("Main Team"),
                        QStringLiteral("--owner"), AppTestEmail()});
    ShowWindow();
    // Asks the service anew on each call and keeps its order, so the results can be compared
    // directly with the lists in the windows.
    const auto serviceGroups = [] {
        QStringList names;
        for (const QJsonValue &v : AppService()
                                       .Call(QStringLiteral("/group/getgroups"), {}, UHttpUtilsEx::Token())
                                       .value(QStringLiteral("payload"))
                                       .toArray())
            names << v[QStringLiteral("name")].toString();
        return names;
    };
    // The team may have groups from an earlier case, so the checks are relative to this list. With
    // no groups at first, the count runs 0, 1 after the add, 0 after the delete, and 1 with
    // "Sales".
    const QStringList before = serviceGroups();
    QAbstractButton *myTeam = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowMyTeamButton(myTeam));
    bool managed = false, grouped = false;
    // Declared out here because it is filled inside the member window's lambda and has to live
    // until the group dialog has been driven.
    std::unique_ptr<QTimer> groups;
    auto manage = DriveDialog<TFrm_EnterpriseMemberManager>(managed, [&](TFrm_EnterpriseMemberManager *m) {
        // At least one, not exactly one: an earlier case may have added members to the same team.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m->Lst_Members->count() >= 1 && !m->ProgressVisible(); }, 60000));
        ASSERT_EQ(TAccessManager::I().UserRole(), erOwner);
        // Starts at 1 because the filter's entry 0 is not one of the team's groups.
        const auto filterNames = [m] {
            QStringList names;
            for (int i = 1; i < m->Cmb_Group->count(); ++i)
                names << m->Cmb_Group->itemText(i);
            return names;
        };
        EXPECT_EQ(filterNames(), before);
        EXPECT_EQ(m->Lab_GroupManager->text(), QStringLiteral("Group management"));
        groups = DriveDialog<TFrm_EnterpriseGroupInfoDlg>(grouped, [&](TFrm_EnterpriseGroupInfoDlg *d) {
            // The dialog loads its groups from the service, and the list is complete only when it
            // is no longer busy.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !d->IsBusy(); }, 60000));
            EXPECT_EQ(d->Title(), QStringLiteral("Group management"));
            EXPECT_EQ(d->Lab_Add->text(), QStringLiteral("Add groups"));
            EXPECT_EQ(d->Btn_Remove->text(), QStringLiteral("Delete"));
            EXPECT_EQ(d->Btn_Close->text(), QStringLiteral("Close"));
            const auto names = [d] {
                QStringList list;
                for (int i = 0; i < d->Lst_Members->count(); ++i)
                    list << d->Lst_Members->item(i)->text();
                return list;
            };
            EXPECT_EQ(names(), before);
            // With an empty name box there is nothing to add, and with no row chosen there is
            // nothing to delete, so both buttons start disabled.
            EXPECT_FALSE(d->Btn_Add->isEnabled());
            EXPECT_FALSE(d->Btn_Remove->isEnabled());
            // The name box takes 20 characters; Enter adds the group.
            ASSERT_TRUE(ClickReachable(d->Edt_Add));
            // 25 characters are typed and the box keeps the first 20, so "-ment" is cut off.
            QTest::keyClicks(d->Edt_Add, QStringLiteral("Research and Develop-ment"));
            EXPECT_EQ(d->Edt_Add->text(), QStringLiteral("Research and Develop"));
            ASSERT_TRUE(d->Btn_Add->isEnabled());
            QTest::keyClick(d->Edt_Add, Qt::Key_Return);
            // Both conditions are needed: the dialog must be idle again, and the list must have
            // grown by exactly one row.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !d->IsBusy() && names().size() == before.size() + 1; }, 60000));
            EXPECT_EQ(names().last(), QStringLiteral("Research and Develop")) << "the new group comes last";
            EXPECT_TRUE(d->Edt_Add->text().isEmpty());
            EXPECT_TRUE(serviceGroups().contains(QStringLiteral("Research and Develop")));
            // Deleting the chosen group: no question, the toast, and no row chosen after.
            const int last = d->Lst_Members->count() - 1;
            // The last row is the group just added, so the groups that were there before stay
            // untouched.
            brim::test::UserClick(d->Lst_Members->viewport(), Qt::LeftButton, {},
                                  d->Lst_Members->visualItemRect(d->Lst_Members->item(last)).center());
            ASSERT_TRUE(IsReachable(d->Btn_Remove));
            // Cleared before the delete, so the text read afterwards can only come from this
            // delete.
            ClearLastMemberToast();
            ASSERT_TRUE(ClickReachable(d->Btn_Remove));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !d->IsBusy() && names().size() == before.size(); }, 60000));
            EXPECT_EQ(LastMemberToast(), QStringLiteral("Deleted successfully."));
            EXPECT_EQ(names(), before);
            // With no row chosen after the delete, the button is disabled and a second click can't
            // take a neighbouring group along.
            EXPECT_TRUE(d->Lst_Members->selectedItems().isEmpty());
            EXPECT_FALSE(d->Btn_Remove->isEnabled());
            EXPECT_EQ(serviceGroups(), before);
            // One more, kept: the member window's filter offers it after Close.
            QTest::keyClicks(d->Edt_Add, QStringLiteral("Sales"));
            // The first group was added with Enter; this one goes through the button, so both ways
            // are covered.
            ASSERT_TRUE(ClickReachable(d->Btn_Add));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !d->IsBusy() && names().size() == before.size() + 1; }, 60000));
            ASSERT_TRUE(ClickReachable(d->Btn_Close));
        });
        brim::test::UserClick(m->Lab_GroupManager, Qt::LeftButton);
        ASSERT_TRUE(grouped);
        // The filter is filled again after the group dialog has closed, so the names are waited
        // for. They must be the old ones in their order with "Sales" at the end.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m->ProgressVisible() && filterNames() == before + QStringList{"Sales"}; },
                                    60000))
            << filterNames().join(u',').toStdString();
        brim::test::UserClick(m->Btn_Close, Qt::LeftButton);
    });
    brim::test::UserClick(myTeam, Qt::LeftButton);
    ASSERT_TRUE(managed);
    EXPECT_FALSE(QApplication::activeModalWidget());
}

// An administrator of the team opens "My team": a guest's row offers
// "Member" and "Guest" with "Guest" chosen; the owner's and another
// administrator's rows offer no role box.
TEST_F(MainWindowTeamMembersTest, AnAdministratorGetsRoleBoxesOnlyOnMembersAndGuests)
{
    // The owner's team comes first, because the members below are created in it with the owner's
    // token.
    AppService().Admin({QStringLiteral("teams"), QStringLiteral("create"), QStringLiteral("Main Team"),
                        QStringLiteral("--owner"), AppTestEmail()});
    const QString admin = QStringLiteral("second.admin@brimlake.test"), other = QStringLiteral("third.admin@brimlake.test"),
                  guest = QStringLiteral("plain.guest@brimlake.test");
    const QString password = QStringLiteral("admin-secret-1");
    for (const auto &[email, role] : {std::pair{admin, erAdmin}, std::pair{other, erAdmin}, std::pair{guest, erGuest}}) {
        const QJsonObject made = AppService().Call(
            QStringLiteral("/team/createmember"),
            {{QStringLiteral("email"), email}, {QStringLiteral("password"), password},
             {QStringLiteral("name"), email.section(u'.', 0, 0)},
             {QStringLiteral("role"), QString::number(UOperationTypes::RoleToNumber(role))}},
            UHttpUtilsEx::Token());
        // Also stops the case if one of the addresses can't be created; the rows checked later
        // need all three.
        ASSERT_EQ(made.value(QStringLiteral("code")).toInt(-1), 0) << email.toStdString();
    }
    ASSERT_TRUE(SignInAs(admin, password));
    auto back = qScopeGuard([] { SignInAs(AppTestEmail(), AppTestPassword()); });
    ShowWindow();
    QAbstractButton *myTeam = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowMyTeamButton(myTeam));
    bool managed = false;
    auto manage = DriveDialog<TFrm_EnterpriseMemberManager>(managed, [&](TFrm_EnterpriseMemberManager *m) {
        // The owner, two administrators and one guest make 4; members added by earlier cases may
        // raise the count.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m->Lst_Members->count() >= 4 && !m->ProgressVisible(); }, 60000));
        EXPECT_EQ(TAccessManager::I().UserRole(), erAdmin);
        const auto rowOf = [m](const QString &AEmail) {
            for (int i = 0; i < m->Lst_Members->count(); ++i)
                if (m->Row(i)->MemberInfo().FEmail == AEmail)
                    return i;
            return -1;
        };
        // Clicks the middle of the row in viewport coordinates, which chooses it like a user's
        // click.
        const auto choose = [m](int ARow) {
            brim::test::UserClick(m->Lst_Members->viewport(), Qt::LeftButton, {},
                                  m->Lst_Members->visualItemRect(m->Lst_Members->item(ARow)).center());
        };
        const int g = rowOf(guest);
        ASSERT_GE(g, 0);
        choose(g);
        QComboBox *role = m->RowWidget(g)->ComboRole;
        ASSERT_TRUE(role->isVisible()) << "a guest's row has a role box";
        QStringList items;
        for (int i = 0; i < role->count(); ++i)
            items << role->itemText(i);
        // Comparing the whole list also proves that an administrator is offered no higher role
        // than "Member".
        EXPECT_EQ(items, (QStringList{"Member", "Guest"}));
        EXPECT_EQ(role->currentText(), QStringLiteral("Guest"));
        for (const QString &email : {AppTestEmail(), other}) {
            const int r = rowOf(email);
            ASSERT_GE(r, 0) << email.toStdString();
            // The row is chosen first, so a hidden box follows from the member's role and not from
            // the row being unselected.
            choose(r);
            EXPECT_FALSE(m->RowWidget(r)->ComboRole->isVisible()) << email.toStdString() << " has no role box";
        }
        EXPECT_FALSE(m->Lab_EditCompanyInfo->isVisible()) << "the company is the owner's";
        brim::test::UserClick(m->Btn_Close, Qt::LeftButton);
    });
    brim::test::UserClick(myTeam, Qt::LeftButton);
    ASSERT_TRUE(managed);
}

} // namespace
} // namespace brim::test
