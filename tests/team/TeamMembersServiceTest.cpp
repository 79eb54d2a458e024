// The member manager end to end: brimservice on 127.0.0.1 and two clients
// of one team (the owner A and a member B) in turn, each with its own login.
// A makes B an admin through the row's role box; B's window then offers the
// admin's tools; groups made by one client reach the other's filter; moving
// a member to another group under a filter drops the row once stored.
#include "pcommon/access/UAccessManager.h"
#include "support/UserInput.h"
#include "pcommon/access/UBrimEnterpriseNetManager.h"
#include "pcommon/access/UUserManager.h"
#include "resources/UHttpUtilsEx.h"
#include "support/BrimServiceFixture.h"
#include "support/TestSupport.h"
#include "team/members/UEnterpriseGroup.h"
#include "team/members/UEnterpriseMemberManager.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// One account of the team as the tests act for it. Id stays 0 until it has been read from the
// service's member list, and it has to be filled before ActAs, which hands it to the client as the
// signed-in user's id.
struct TTeamMembersClient
{
    QString Email;
    QString Token;
    qint64 Id = 0;
};

class TeamMembersServiceTest : public brim::test::BrimServiceSuite
{
protected:
    // UserForTests lends this fixture's User to the model, which compares its id with the loaded
    // member list to find the signed-in user's role. The access manager is reset first, so no role
    // is carried over from another test.
    void SetUp() override
    {
        ASSERT_TRUE(Started);
        brim::test::EnsureInterfaceTexts();
        Service->PointClientAtService();
        TAccessManager::I().Reset();
        TEnterpriseMemberManagerModel::UserForTests = &User;
    }
    // UserForTests is static and points into this fixture, so it is cleared here, before User is
    // destroyed. Token, role and client settings are process-wide as well and would otherwise
    // reach the next test.
    void TearDown() override
    {
        TEnterpriseMemberManagerModel::UserForTests = nullptr;
        UHttpUtilsEx::SetToken(QString());
        TAccessManager::I().Reset();
        brim::test::BrimServiceFixture::RestoreClientSettings();
    }
    // Registers the account and logs it in, which yields the token but no id. EXPECT is used
    // because gtest's ASSERT macros need a function that returns void.
    TTeamMembersClient NewClient(const QString &AEmail)
    {
        TTeamMembersClient c;
        c.Email = AEmail;
        EXPECT_TRUE(Service->RegisterAccount(AEmail, QStringLiteral("team-secret-1")));
        c.Token = Service->LoginToken(AEmail, QStringLiteral("team-secret-1"));
        return c;
    }
    // Both clients live in one process and share one token, one User and one role, so switching
    // means replacing all of them. Call it only when the previous client's window is gone, or that
    // window would go on with the new login.
    void ActAs(const TTeamMembersClient &AClient)
    {
        UHttpUtilsEx::SetToken(AClient.Token);
        User.SetID(QString::number(AClient.Id));
        User.EnterpriseInfo().FCompanyInfo.FName = QStringLiteral("Members Inc");
        // Until the member list says otherwise.
        TAccessManager::I().SetUserRoleInfo(erGuest);
    }
    // The stored members of the caller's team: e-mail to role and group.
    QHash<QString, QPair<QString, qint64>> Stored(const TTeamMembersClient &AClient)
    {
        // Asks the service directly instead of the window's model, so a change counts only once it
        // is stored. An answer without a list gives an empty hash, where a lookup yields an empty
        // role and group 0.
        QHash<QString, QPair<QString, qint64>> out;
        const QJsonArray list = Service->Call(QStringLiteral("/team/members"), {}, AClient.Token)
                                    .value(QStringLiteral("payload"))
                                    .toArray();
        for (const QJsonValue &v : list)
            out.insert(v[QStringLiteral("email")].toString(),
                       {v[QStringLiteral("teamRole")].toString(), v[QStringLiteral("teamGroup")].toInteger()});
        return out;
    }
    // Idle needs both conditions: no request of the presenter is pending and the progress overlay
    // is gone, so the next click reaches the widgets below it.
    static void WaitIdle(TFrm_EnterpriseMemberManager &AWindow)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return AWindow.Presenter()->PendingRequests() == 0 && !AWindow.ProgressVisible(); }, 60000));
    }
    // Clicks the button as a user would and waits for rows. It fits only where the current filter
    // leaves at least one member, as an empty list would run into the timeout.
    static void Refresh(TFrm_EnterpriseMemberManager &AWindow)
    {
        brim::test::UserClick(AWindow.Btn_Refresh, Qt::LeftButton);
        WaitIdle(AWindow);
        // Both answers in: the list holds the model's members.
        ASSERT_TRUE(QTest::qWaitFor([&] { return AWindow.Lst_Members->count() > 0; }, 60000));
    }
    // Gives -1 for a member that is not in the list, for example one hidden by the group filter.
    // Row numbers hold only until the list changes, so callers look them up again after each step.
    static int RowOf(const TFrm_EnterpriseMemberManager &AWindow, const QString &AEmail)
    {
        for (int i = 0; i < AWindow.Lst_Members->count(); ++i)
            if (AWindow.Row(i)->MemberInfo().FEmail == AEmail)
                return i;
        return -1;
    }
    // The click goes to the viewport because visualItemRect is given in viewport coordinates. The
    // check stops a -1 from RowOf before it is used as a row.
    static void ClickRow(TFrm_EnterpriseMemberManager &AWindow, int ARow)
    {
        ASSERT_GE(ARow, 0);
        brim::test::UserClick(AWindow.Lst_Members->viewport(), Qt::LeftButton, {},
                          AWindow.Lst_Members->visualItemRect(AWindow.Lst_Members->item(ARow)).center());
    }
    // Picks the entry by keys, as a user does without the popup.
    static void PickByKeys(QComboBox *ABox, const QString &AText)
    {
        // Each key moves by one entry, so entries between the current one and the target become
        // current on the way. The row boxes act on each change; the test therefore picks
        // neighbours there: from "Member" in Admin, Member, Guest a single Up reaches "Admin".
        const int target = ABox->findText(AText);
        ASSERT_GE(target, 0) << AText.toStdString();
        while (ABox->currentIndex() != target)
            QTest::keyClick(ABox, ABox->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
    static QStringList Entries(const QComboBox *ABox)
    {
        QStringList list;
        for (int i = 0; i < ABox->count(); ++i)
            list << ABox->itemText(i);
        return list;
    }

    static void Shot(QWidget *AWindow, const char *AName)
    {
        // QPixmap::save creates no folders, so the path is made first.
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
        AWindow->grab().save(QStringLiteral(BRIM_SCREENSHOT_DIR "/team-") + QLatin1String(AName) + QStringLiteral(".png"));
    }

    TUserInfo User;
};

TEST_F(TeamMembersServiceTest, OwnerAndAdminManageOneTeam)
{
    // A owns the team, B becomes its admin, G is turned into a guest and D stays the plain member,
    // so each of the four roles is present once.
    TTeamMembersClient a = NewClient(QStringLiteral("a@members.test")), b = NewClient(QStringLiteral("b@members.test")),
                       g = NewClient(QStringLiteral("g@members.test")), d = NewClient(QStringLiteral("d@members.test"));
    QString out;
    ASSERT_EQ(Service->Admin({QStringLiteral("teams"), QStringLiteral("create"), QStringLiteral("Members Inc"),
                              QStringLiteral("--owner"), a.Email},
                             {}, &out),
              0);
    const QString link = Service->Call(QStringLiteral("/team/invitationlink"), {}, a.Token)
                             .value(QStringLiteral("payload"))
                             .toString();
    // The link carries the code as a query item; only that value is sent to the join call, and the
    // same code serves all three joins.
    const QString code = QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("code"));
    ASSERT_EQ(code.size(), 24) << "an unguessable code";
    for (const TTeamMembersClient *c : {&b, &g, &d}) {
        // The default of -1 matters: an answer without a "code" field would otherwise read as 0,
        // which stands for success.
        ASSERT_EQ(Service->Call(QStringLiteral("/team/join"), {{QStringLiteral("code"), code}}, c->Token)
                      .value(QStringLiteral("code"))
                      .toInt(-1),
                  0);
    }
    // The ids come from the member list, as neither registering nor logging in returned them. The
    // inner loop walks pointers so that the ids land in the clients themselves and not in copies.
    const QJsonArray list =
        Service->Call(QStringLiteral("/team/members"), {}, a.Token).value(QStringLiteral("payload")).toArray();
    for (const QJsonValue &v : list)
        for (TTeamMembersClient *c : {&a, &b, &g, &d})
            if (v[QStringLiteral("email")].toString() == c->Email)
                c->Id = v[QStringLiteral("id")].toInteger();
    ASSERT_GT(b.Id, 0);
    // Joining gave G the member role, the same that D keeps to the end, so the guest has to be set
    // explicitly.
    ASSERT_EQ(Service->Call(QStringLiteral("/team/setrole"),
                            {{QStringLiteral("userID"), QString::number(g.Id)}, {QStringLiteral("role"), QStringLiteral("guest")}},
                            a.Token)
                  .value(QStringLiteral("code"))
                  .toInt(-1),
              0);

    // The owner makes B an admin through B's role box.
    ActAs(a);
    {
        // The window loads on its own, without a click on Refresh. The block frees it before ActAs
        // switches to the next client.
        TFrm_EnterpriseMemberManager window;
        window.show();
        WaitIdle(window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.Lst_Members->count() == 4; }, 60000));
        // ActAs had set the role to guest, so owner can only have come from the loaded list.
        EXPECT_EQ(TAccessManager::I().UserRole(), erOwner);
        EXPECT_TRUE(window.Lab_EditCompanyInfo->isVisible());
        const int row = RowOf(window, b.Email);
        ClickRow(window, row);
        TMemberManagerRowWidget *w = window.RowWidget(row);
        ASSERT_TRUE(w->LayoutRole->isVisible());
        // Picking the entry is the whole action: the box sends the new role itself, and no button
        // confirms it.
        PickByKeys(w->ComboRole, QStringLiteral("Admin"));
        WaitIdle(window);
        // The first check reads the service, the second the window's own record, so both sides
        // must agree on the new role.
        EXPECT_EQ(Stored(a).value(b.Email).first, QStringLiteral("admin"));
        EXPECT_EQ(window.Row(RowOf(window, b.Email))->MemberInfo().FRole, erAdmin);

        // The group manager of A adds a group.
        QTimer poll;
        // The click on Lab_GroupManager returns only after the modal dialog has closed, so the
        // dialog has to be operated from a timer that runs inside its event loop.
        bool added = false;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, &window, [&] {
            auto *dialog = qobject_cast<TFrm_EnterpriseGroupInfoDlg *>(QApplication::activeModalWidget());
            if (!dialog || added)
                return;
            // The waits below run the event loop again. Stopping the timer and setting the flag
            // first keeps this handler from entering itself a second time.
            poll.stop();
            added = true;
            // A failing ASSERT returns only from this inner lambda. The click on Btn_Close after
            // it still happens and ends the modal loop, so a failure cannot leave the test
            // hanging.
            [&] {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->IsBusy(); }, 60000));
                dialog->Edt_Add->setFocus();
                QTest::keyClicks(dialog->Edt_Add, QStringLiteral("Design"));
                brim::test::UserClick(dialog->Btn_Add, Qt::LeftButton);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->IsBusy(); }, 60000));
                // Lst_Members holds groups in this dialog. The team had none before, so exactly
                // one row is expected.
                EXPECT_EQ(dialog->Lst_Members->count(), 1);
                EXPECT_TRUE(dialog->Edt_Add->text().isEmpty());
                Shot(dialog, "groups");
            }();
            brim::test::UserClick(dialog->Btn_Close, Qt::LeftButton);
        });
        poll.start();
        brim::test::UserClick(window.Lab_GroupManager, Qt::LeftButton);
        // Without this check the test would pass over a dialog that never became the active modal
        // widget.
        EXPECT_TRUE(added);
        WaitIdle(window);
    }

    // B, now an admin, gets the admin's tools after loading the list.
    ActAs(b);
    {
        TFrm_EnterpriseMemberManager window;
        window.show();
        Refresh(window);
        EXPECT_EQ(TAccessManager::I().UserRole(), erAdmin);
        EXPECT_TRUE(window.Lab_GroupManager->isVisible());
        EXPECT_EQ(window.Lab_GroupManager->text(), QStringLiteral("Group management"));
        EXPECT_FALSE(window.Lab_EditCompanyInfo->isVisible());
        EXPECT_TRUE(window.Btn_Invite->isVisible());
        EXPECT_TRUE(window.Btn_Invite->isEnabled()) << "enabled once the list made B an admin";
        EXPECT_TRUE(window.Btn_Remove->isVisible());
        // Entry 0 stands for no filter; the groups follow from index 1 on.
        EXPECT_EQ(Entries(window.Cmb_Group), (QStringList{"All groups", "Design"})) << "A's group reached B";
        ClickRow(window, RowOf(window, g.Email));
        TMemberManagerRowWidget *w = window.RowWidget(RowOf(window, g.Email));
        ASSERT_TRUE(w->LayoutRole->isVisible());
        // An admin can hand out only the roles below its own, so "Admin" is missing, while the
        // owner found it in the same box.
        EXPECT_EQ(Entries(w->ComboRole), (QStringList{"Member", "Guest"}));
        EXPECT_EQ(w->ComboRole->currentText(), QStringLiteral("Guest"));
        EXPECT_TRUE(window.Btn_Remove->isEnabled());
        ClickRow(window, RowOf(window, a.Email));
        EXPECT_FALSE(window.RowWidget(RowOf(window, a.Email))->LayoutRole->isVisible()) << "nobody edits the owner";
        EXPECT_FALSE(window.Btn_Remove->isEnabled());
    }

    // Moving D to another group under a filter drops D's row once stored.
    ActAs(a);
    {
        TFrm_EnterpriseMemberManager window;
        window.show();
        Refresh(window);
        // Index 1 is "Design", the first entry after "All groups"; its item data is the group's
        // id.
        const qint64 design = window.Cmb_Group->itemData(1).toLongLong();
        std::optional<TEnterpriseGroupInfo> second;
        // The group goes in with id 0, and the id used later is taken from the record passed to
        // the callback. The window learns of the group only through the next Refresh.
        TBrimEnterpriseNetManager::I().GroupAdd(
            &window, {0, QStringLiteral("Research")}, [&](const TEnterpriseGroupInfo &G) { second = G; }, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return second.has_value(); }, 60000));
        // D is put into "Design" behind the window's back, which is why Refresh has to come before
        // the filter is picked.
        ASSERT_EQ(Service->Call(QStringLiteral("/user/setgroup"),
                                {{QStringLiteral("userID"), QString::number(d.Id)},
                                 {QStringLiteral("groupID"), QString::number(design)}},
                                a.Token)
                      .value(QStringLiteral("code"))
                      .toInt(-1),
                  0);
        Refresh(window);
        PickByKeys(window.Cmb_Group, QStringLiteral("Design"));
        ASSERT_EQ(window.Lst_Members->count(), 1);
        ClickRow(window, 0);
        TMemberManagerRowWidget *w = window.RowWidget(0);
        ASSERT_TRUE(w->LayGroup->isVisible());
        EXPECT_EQ(w->ComboGroup->currentText(), QStringLiteral("Design"));
        // "Research" directly follows "Design", so one Down makes the move and no other group is
        // stored on the way.
        PickByKeys(w->ComboGroup, QStringLiteral("Research"));
        WaitIdle(window);
        // D was the only member in "Design", so its leaving empties the list, and with no row
        // selected Btn_Remove has to be off.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.Lst_Members->count() == 0; }, 60000));
        EXPECT_EQ(Stored(a).value(d.Email).second, second->FGroupID);
        EXPECT_FALSE(window.Btn_Remove->isEnabled());
        ASSERT_EQ(Service->Call(QStringLiteral("/user/setgroup"),
                                {{QStringLiteral("userID"), QString::number(b.Id)},
                                 {QStringLiteral("groupID"), QString::number(design)}},
                                a.Token)
                      .value(QStringLiteral("code"))
                      .toInt(-1),
                  0);
        // One admin, one member and one guest in two groups; the owner's
        // picture shows the admin's role box.
        PickByKeys(window.Cmb_Group, QStringLiteral("All groups"));
        // B's group was set directly on the service, so the list is loaded again before the row is
        // shown and captured.
        Refresh(window);
        ClickRow(window, RowOf(window, b.Email));
        ASSERT_TRUE(window.RowWidget(RowOf(window, b.Email))->LayoutRole->isVisible());
        Shot(&window, "members-owner");
    }

    // A member sees the list and Refresh only.
    ActAs(d);
    {
        TFrm_EnterpriseMemberManager window;
        window.show();
        Refresh(window);
        // The role started as guest in ActAs, so member shows that the list was applied for D as
        // well.
        EXPECT_EQ(TAccessManager::I().UserRole(), erMember);
        EXPECT_FALSE(window.Lab_GroupManager->isVisible());
        EXPECT_FALSE(window.Lab_EditCompanyInfo->isVisible());
        EXPECT_FALSE(window.Btn_Invite->isVisible());
        EXPECT_FALSE(window.Btn_Remove->isVisible());
        EXPECT_TRUE(window.Btn_Refresh->isVisible());
        // G is a guest, whose row offered the owner and the admin boxes; for a plain member it
        // shows neither.
        ClickRow(window, RowOf(window, g.Email));
        EXPECT_FALSE(window.RowWidget(RowOf(window, g.Email))->LayoutRole->isVisible());
        EXPECT_FALSE(window.RowWidget(RowOf(window, g.Email))->LayGroup->isVisible());
        Shot(&window, "members-member");
    }
}

} // namespace
