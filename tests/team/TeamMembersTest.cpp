// The member management without a service: the model's list operations and
// the signed-in user's role, the role visibility table read from the real
// permission table, and the windows against a stand-in of the service for
// the failures (a failing list, a malformed entry, a refused role change, a
// failing invitation link) and the company and picker dialogs.
#include "pcommon/access/UAccessManager.h"
#include "support/UserInput.h"
#include "pcommon/access/UUserManager.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"
#include "team/members/UEnterpriseGroup.h"
#include "team/members/UEnterpriseMemberDialogs.h"
#include "team/members/UEnterpriseMemberManager.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using brim::test::ServiceStandIn;

TEnterpriseMember MembersTestMember(qint64 AID, const char *AName, TEnterpriseRole ARole, qint64 AGroup = 0)
{
    TEnterpriseMember m;
    m.FID = AID;
    m.FName = QString::fromLatin1(AName);
    m.FEmail = m.FName + QStringLiteral("@team.test");
    m.FRole = ARole;
    m.FGroupInfo.FGroupID = AGroup;
    return m;
}

// The same member as the service sends it. An id of 0 leaves the field out, giving an entry
// without an id. The outer QString turns the joined text into a plain string, since with Qt's
// string builder the sum is another type that QJsonValue does not take.
QJsonObject MembersTestJson(qint64 AID, const char *AName, const char *ARole, qint64 AGroup = 0)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), QString::fromLatin1(AName));
    o.insert(QStringLiteral("email"), QString(QString::fromLatin1(AName) + QStringLiteral("@team.test")));
    o.insert(QStringLiteral("teamRole"), QString::fromLatin1(ARole));
    o.insert(QStringLiteral("teamGroup"), AGroup);
    if (AID)
        o.insert(QStringLiteral("id"), AID);
    return o;
}

// Runs the windows against a local Server whose answers each test sets per path. Server, User and
// the process-wide settings are prepared in SetUp and undone in TearDown, so a test only has to
// serve its members and open a window.
class TeamMembersTest : public ::testing::Test
{
protected:
    // The order matters: Server has to run before its base URL is known, and the settings provider
    // has to be in place before LoadURLs takes the hosts from it.
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Server.Start());
        const QString base = Server.BaseURL();
        SetServiceSettingsProvider([base] {
            TServiceSettings s;
            s.InternationalApiHost = base;
            s.InternationalWebSite = base;
            return s;
        });
        TURLHelper::LoadURLs(mslEnglish);
        UHttpUtilsEx::SetToken(QStringLiteral("members-token"));
        TAccessManager::I().Reset();
        // The entry with id 1 in a served list is the signed-in user, so its teamRole decides what
        // a window allows.
        User.SetID(QStringLiteral("1"));
        TEnterpriseMemberManagerModel::UserForTests = &User;
        // The last toast is kept outside the windows. Clearing it stops a text from an earlier
        // test from satisfying a wait in this one.
        ClearLastMemberToast();
        // A window asks for the groups as well as the members. This empty list is the default;
        // tests that need groups replace it.
        Server.OnEnvelope(QStringLiteral("/v6/group/getgroups"), QJsonArray{});
    }
    // UserForTests is cleared while User still exists. The URLs are loaded once more after the
    // provider is removed, so they no longer lead to this test's Server.
    void TearDown() override
    {
        TEnterpriseMemberManagerModel::UserForTests = nullptr;
        TPromptMessage::HidePrompt();
        UHttpUtilsEx::SetToken(QString());
        SetServiceSettingsProvider(nullptr);
        TURLHelper::LoadURLs(mslEnglish);
        TAccessManager::I().Reset();
    }
    void ServeMembers(const QJsonArray &AMembers) { Server.OnEnvelope(QStringLiteral("/v6/team/members"), AMembers); }
    // Looking only at the pending requests could succeed before any has been sent, so the number
    // that reached Server is checked too. Callers pass 2: one for the members and one for the
    // groups.
    static void WaitLoaded(TFrm_EnterpriseMemberManager &AWindow, int ARequests, const ServiceStandIn &AServer)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return AServer.Count() >= ARequests && AWindow.Presenter()->PendingRequests() == 0
                       && !AWindow.ProgressVisible();
            },
            60000));
    }
    // Looks the row up by id and gives -1 when the member is not listed, for example because the
    // group filter hides it.
    static int RowOf(const TFrm_EnterpriseMemberManager &AWindow, qint64 AID)
    {
        for (int i = 0; i < AWindow.Lst_Members->count(); ++i)
            if (AWindow.Row(i)->MemberInfo().FID == AID)
                return i;
        return -1;
    }
    // Expects a row that exists, as found by RowOf; the click lands in the middle of its item, in
    // viewport coordinates.
    static void ClickRow(TFrm_EnterpriseMemberManager &AWindow, int ARow)
    {
        QListWidgetItem *item = AWindow.Lst_Members->item(ARow);
        brim::test::UserClick(AWindow.Lst_Members->viewport(), Qt::LeftButton, {},
                          AWindow.Lst_Members->visualItemRect(item).center());
    }
    static QStringList Entries(const QComboBox *ABox)
    {
        QStringList list;
        for (int i = 0; i < ABox->count(); ++i)
            list << ABox->itemText(i);
        return list;
    }

    ServiceStandIn Server;
    TUserInfo User;
};

TEST_F(TeamMembersTest, ModelListOperations)
{
    const TEnterpriseMember a = MembersTestMember(2, "ann", erMember), b = MembersTestMember(3, "bob", erGuest);
    // Keeps the id and e-mail of ann and differs in the name only, which separates comparing whole
    // records from finding the same member.
    TEnterpriseMember renamed = a;
    renamed.FName = QStringLiteral("anna");
    // One operation on the list ann, bob and the names expected afterwards, in order.
    struct TListRow
    {
        const char *Name;
        std::function<void(TEnterpriseMemberManagerModel &)> Change;
        QStringList Names;
    };
    // Adding and removing compare whole records: anna is added beside ann, and removing anna
    // leaves ann alone. SetMemberInfo instead recognises anna as ann despite the new name and
    // overwrites her at the same position; a member it does not find goes to the end.
    const TListRow rows[] = {
        {"an identical record is not added twice", [&](auto &M) { M.AddMemberToList(a); }, {"ann", "bob"}},
        {"a record that differs in a field is added", [&](auto &M) { M.AddMemberToList(renamed); }, {"ann", "bob", "anna"}},
        {"removing an absent member changes nothing", [&](auto &M) { M.RemoveMemberFromList(renamed); }, {"ann", "bob"}},
        {"removing compares every field", [&](auto &M) { M.RemoveMemberFromList(b); }, {"ann"}},
        {"set info replaces in place", [&](auto &M) { M.SetMemberInfo(renamed); }, {"anna", "bob"}},
        {"set info of a stranger appends", [&](auto &M) { M.SetMemberInfo(MembersTestMember(9, "cy", erGuest)); },
         {"ann", "bob", "cy"}},
    };
    for (const TListRow &r : rows) {
        // A new model for each row, so the rows do not depend on one another.
        TEnterpriseMemberManagerModel model;
        model.RefreshMemberList({a, b});
        r.Change(model);
        QStringList names;
        for (const TEnterpriseMember &m : model.MemberArray())
            names << m.FName;
        EXPECT_EQ(names, r.Names) << r.Name;
    }
}

// Only the entry with the signed-in user's own id sets that user's role; an
// id of 0 (missing, or a user id that is no number) never does.
TEST_F(TeamMembersTest, OnlyTheUsersOwnEntrySetsTheRole)
{
    // A user id, the list loaded for it and the role expected afterwards.
    struct TSelfRow
    {
        const char *Name;
        QString UserID;
        QList<TEnterpriseMember> List;
        TEnterpriseRole Expected;
    };
    // The ghost is an owner on purpose. The text "abc" converts to 0, the same as the missing id,
    // so if 0 counted as a match the role would jump to owner.
    TEnterpriseMember noId = MembersTestMember(0, "ghost", erOwner);
    const TSelfRow rows[] = {
        {"own entry", QStringLiteral("5"), {MembersTestMember(4, "x", erGuest), MembersTestMember(5, "me", erAdmin)}, erAdmin},
        {"empty list", QStringLiteral("5"), {}, erMember},
        {"entry without id", QStringLiteral("5"), {noId}, erMember},
        {"user id no number", QStringLiteral("abc"), {noId}, erMember},
        {"user id empty", QString(), {noId}, erMember},
    };
    for (const TSelfRow &r : rows) {
        // Starts from member, which differs from both admin and owner, so any role taken from the
        // list shows up.
        TAccessManager::I().SetUserRoleInfo(erMember);
        User.SetID(r.UserID);
        TEnterpriseMemberManagerModel model;
        model.RefreshMemberList(r.List);
        EXPECT_EQ(TAccessManager::I().UserRole(), r.Expected) << r.Name;
        // An entry that sets no role still stays in the list; only the role lookup passes over it.
        EXPECT_EQ(model.MemberArray().size(), r.List.size()) << r.Name;
    }
}

// What each role sees, from the built-in permission table.
TEST_F(TeamMembersTest, VisibilityTableFollowsThePermissionTable)
{
    using TW = TFrm_EnterpriseMemberManager;
    // What a user of one role may see. The first flags concern the window's buttons and links, the
    // lists concern the rows.
    struct TVisRow
    {
        TEnterpriseRole Role;
        bool CompanyLink, GroupLink, Invite, Remove;
        QList<TEnterpriseRole> BoxRows; // rows with role and group boxes, also removable
        // The roles offered in the box, in the box's order. In this table they equal the rows that
        // can be edited: an admin edits members and guests and can assign just those two roles.
        QList<TEnterpriseRole> RoleBox;
    };
    const TVisRow rows[] = {
        {erOwner, true, true, true, true, {erAdmin, erMember, erGuest}, {erAdmin, erMember, erGuest}},
        {erAdmin, false, true, true, true, {erMember, erGuest}, {erMember, erGuest}},
        {erMember, false, false, false, false, {}, {}},
        {erGuest, false, false, false, false, {}, {}},
    };
    for (const TVisRow &r : rows) {
        // The visibility functions are static and go by the access manager's current role, so
        // setting it is enough and no window is needed.
        TAccessManager::I().SetUserRoleInfo(r.Role);
        const TW::TVisibility v = TW::ActionVisibility();
        EXPECT_EQ(v.CompanyLink, r.CompanyLink) << r.Role;
        EXPECT_EQ(v.GroupLink, r.GroupLink) << r.Role;
        EXPECT_EQ(v.Invite, r.Invite) << r.Role;
        EXPECT_EQ(v.Remove, r.Remove) << r.Role;
        EXPECT_TRUE(v.Refresh);
        // Pairs the user's role with the role of the row: four by four, 16 cases. A member on a
        // guest's row, for example, gets no boxes.
        for (TEnterpriseRole row : {erOwner, erAdmin, erMember, erGuest}) {
            const bool boxes = r.BoxRows.contains(row);
            EXPECT_EQ(TW::RowHasRoleBox(row), boxes) << r.Role << " on " << row;
            EXPECT_EQ(TW::RowHasGroupBox(row), boxes) << r.Role << " on " << row;
            EXPECT_EQ(TW::RowRemovable(row), boxes) << r.Role << " on " << row;
        }
        EXPECT_EQ(TW::RoleBoxRoles(), r.RoleBox) << r.Role;
    }
}

TEST_F(TeamMembersTest, AFailingListLeavesOnlyTheListAndClose)
{
    // A code other than 0 marks the answer as failed, and its text is what the user gets to read.
    Server.OnEnvelope(QStringLiteral("/v6/team/members"), QJsonValue(), 1, QStringLiteral("No members for you."));
    ClearLastMemberToast();
    TFrm_EnterpriseMemberManager window;
    window.show();
    // The reason comes as a toast; the list stays as it was, in its place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return LastMemberToast() == QStringLiteral("No members for you."); }, 60000));
    // The second request is the one for the groups; it goes out although the member list fails.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Server.Count() >= 2; }, 60000));
    EXPECT_TRUE(window.Lst_Members->isVisible());
    EXPECT_EQ(window.Lst_Members->count(), 0);
    // isHidden tells whether the widget itself was hidden, whatever the state of its parents.
    for (QWidget *w : {window.Lay_CompanyInfo, window.Lay_Edit, window.Lay_Action, window.Lay_Group}) {
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    }
    // Another answer hides the overlay; the hidden parts stay hidden.
    window.InitMemberList({});
    EXPECT_TRUE(window.Lay_Edit->isHidden());
    EXPECT_TRUE(window.Btn_Close->isVisible());
    // The click needs the overlay gone, which the call of InitMemberList above has seen to.
    // Closing this way counts as Cancel.
    brim::test::UserClick(window.Btn_Close, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), int(mrCancel));
}

TEST_F(TeamMembersTest, AFailedRoleChangeRestoresTheBoxAndSaysWhy)
{
    // Id 1 is the signed-in user and becomes the owner through this list, which is what opens the
    // role box on mia's row.
    ServeMembers({MembersTestJson(1, "owner", "owner"), MembersTestJson(2, "mia", "member")});
    Server.OnEnvelope(QStringLiteral("/v6/team/setrole"), QJsonValue(), 1010, QStringLiteral("Not yours to change."));
    TFrm_EnterpriseMemberManager window;
    window.show();
    WaitLoaded(window, 2, Server);
    EXPECT_EQ(TAccessManager::I().UserRole(), erOwner) << "the list set the user's role";
    const int row = RowOf(window, 2);
    ASSERT_GE(row, 0);
    // Taken before the click, because setting a box's current entry in code could set off the same
    // change signal as a user's choice and send a role by mistake.
    const int before = Server.Count();
    ClickRow(window, row);
    TMemberManagerRowWidget *w = window.RowWidget(row);
    // The row shows either the box or the plain role text, never both, so one flag has to be on
    // and the other off.
    ASSERT_TRUE(w->StyleData(QStringLiteral("layoutrole.visible")));
    EXPECT_FALSE(w->StyleData(QStringLiteral("role.visible")));
    EXPECT_EQ(Entries(w->ComboRole), (QStringList{"Admin", "Member", "Guest"}));
    EXPECT_EQ(w->ComboRole->currentText(), QStringLiteral("Member"));
    EXPECT_EQ(Server.Count(), before) << "filling the boxes starts no request";
    EXPECT_FALSE(window.RowWidget(RowOf(window, 1))->StyleData(QStringLiteral("layoutrole.visible")));

    // From "Member" one Down reaches "Guest", and that change alone sends the request.
    QTest::keyClick(w->ComboRole, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([] { return LastMemberToast() == QStringLiteral("Not yours to change."); }, 60000));
    EXPECT_EQ(Server.Last().Path, QStringLiteral("/v6/team/setrole"));
    EXPECT_EQ(w->ComboRole->currentText(), QStringLiteral("Member")) << "back to the stored role";
    // The record has to keep the stored role as well; otherwise the box and the model would
    // disagree after the refusal.
    EXPECT_EQ(window.Row(row)->MemberInfo().FRole, erMember);
    EXPECT_FALSE(window.ProgressVisible());
}

// With the filter on a group, a member moved to another group leaves the
// list once the service has taken it; a refused move keeps the old group in
// the row's box; removing the selected row leaves nothing selected.
TEST_F(TeamMembersTest, GroupMovesFollowTheFilterAndARemovalLeavesNoSelection)
{
    // Mia and leo are in group 1, ada is in group 2 and the owner in none, so a filter on "Design"
    // leaves two of the four rows.
    ServeMembers({MembersTestJson(1, "owner", "owner"), MembersTestJson(2, "mia", "member", 1),
                  MembersTestJson(3, "leo", "member", 1), MembersTestJson(4, "ada", "guest", 2)});
    Server.OnEnvelope(QStringLiteral("/v6/group/getgroups"),
                      QJsonArray{QJsonObject{{"id", 1}, {"name", "Design"}}, QJsonObject{{"id", 2}, {"name", "Sales"}}});
    // The first move is to be refused. The answer for this path is replaced further down, before
    // the second attempt.
    Server.OnEnvelope(QStringLiteral("/v6/user/setgroup"), QJsonValue(), 1010, QStringLiteral("Stay where you are."));
    TFrm_EnterpriseMemberManager window;
    window.show();
    WaitLoaded(window, 2, Server);
    ASSERT_EQ(Entries(window.Cmb_Group), (QStringList{"All groups", "Design", "Sales"}));
    ASSERT_EQ(window.Lst_Members->count(), 4);
    // The filter, picked with the keys: "Design" shows its two members.
    window.Cmb_Group->setFocus();
    // One Down from "All groups" selects "Design". Filtering works on the members already loaded.
    QTest::keyClick(window.Cmb_Group, Qt::Key_Down);
    ASSERT_EQ(window.Cmb_Group->currentText(), QStringLiteral("Design"));
    ASSERT_EQ(window.Lst_Members->count(), 2);
    EXPECT_GE(RowOf(window, 2), 0);
    EXPECT_GE(RowOf(window, 3), 0);

    // A refused move: the row stays, its box shows "Design" again.
    ClickRow(window, RowOf(window, 2));
    // Fetched after the filter was applied, since the filter changes which member a row number
    // stands for.
    TMemberManagerRowWidget *w = window.RowWidget(RowOf(window, 2));
    ASSERT_TRUE(w->StyleData(QStringLiteral("laygroup.visible")));
    // The row's box begins with "None", for a member without a group, where the filter begins with
    // "All groups".
    EXPECT_EQ(Entries(w->ComboGroup), (QStringList{"None", "Design", "Sales"}));
    EXPECT_EQ(w->ComboGroup->currentText(), QStringLiteral("Design"));
    // Moves from "Design" to "Sales", which the service refuses.
    QTest::keyClick(w->ComboGroup, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([] { return LastMemberToast() == QStringLiteral("Stay where you are."); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ProgressVisible(); }, 60000));
    ASSERT_GE(RowOf(window, 2), 0);
    // Row and widget are looked up again instead of using w, so the check holds even if the list
    // was built anew.
    EXPECT_EQ(window.RowWidget(RowOf(window, 2))->ComboGroup->currentText(), QStringLiteral("Design"));
    EXPECT_EQ(window.Row(RowOf(window, 2))->MemberInfo().FGroupInfo.FGroupID, 1);

    // An accepted move to "Sales": the row leaves the "Design" list.
    Server.OnEnvelope(QStringLiteral("/v6/user/setgroup"), QJsonValue());
    w = window.RowWidget(RowOf(window, 2));
    // The same key works a second time only because the refusal put the box back on "Design"; had
    // it stayed on "Sales", the last entry, Down would change nothing and send nothing.
    QTest::keyClick(w->ComboGroup, Qt::Key_Down);
    // Waits for the row to go and for the overlay to close; the clicks that follow need both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return RowOf(window, 2) < 0 && !window.ProgressVisible(); }, 60000));
    EXPECT_EQ(window.Lst_Members->count(), 1);
    QString moved;
    // The request is multipart, so the value is found by the name of its part. "Sales" has id 2,
    // and the id is sent, not the name.
    for (const auto &part : Server.Last().Parts())
        if (part.Name == "groupID")
            moved = QString::fromUtf8(part.Body);
    EXPECT_EQ(moved, QStringLiteral("2"));
    EXPECT_TRUE(window.Lst_Members->selectedItems().isEmpty()) << "the selection did not pass to another member";
    EXPECT_FALSE(window.Btn_Remove->isEnabled()) << "nothing left selected to delete";

    // Removing the selected (last) row.
    Server.OnEnvelope(QStringLiteral("/v6/team/removemember"), QJsonValue());
    // Leo is the only row left under the filter, so removing him tests the case where no neighbour
    // could take over the selection.
    ClickRow(window, RowOf(window, 3));
    ASSERT_TRUE(window.Btn_Remove->isEnabled());
    // The removal goes to the service without a further question to answer, and the row leaves
    // once the service has accepted it.
    brim::test::UserClick(window.Btn_Remove, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return RowOf(window, 3) < 0 && !window.ProgressVisible(); }, 60000));
    EXPECT_EQ(LastMemberToast(), QStringLiteral("Deleted successfully."));
    EXPECT_TRUE(window.Lst_Members->selectedItems().isEmpty());
    EXPECT_FALSE(window.Btn_Remove->isEnabled());
}

TEST_F(TeamMembersTest, ClosingDropsLateAnswers)
{
    // Held back until ReleaseHeld, this answer would make the user an owner, so its arrival in the
    // model could not go unnoticed.
    brim::test::TStandInReply held = ServiceStandIn::Envelope(0, {}, QJsonArray{MembersTestJson(1, "me", "owner")});
    held.Hold = true;
    Server.On(QStringLiteral("/v6/team/members"), [held](const auto &) { return held; });
    // A role the held answer would change, set as the mark to compare with at the end.
    TAccessManager::I().SetUserRoleInfo(erGuest);
    {
        // Creating the window is enough to start loading; it is never shown. The block ends only
        // after a request has arrived, so the window is freed with an answer still outstanding.
        TFrm_EnterpriseMemberManager window;
        ASSERT_TRUE(QTest::qWaitFor([&] { return Server.Count() >= 1; }, 60000));
    }
    // Only now may the answer go out: released earlier, it could reach a window that still exists.
    Server.ReleaseHeld();
    // Every request of the freed window has ended, its answer dropped or never read.
    ASSERT_TRUE(QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 60000));
    EXPECT_EQ(TAccessManager::I().UserRole(), erGuest) << "no answer reached the freed window";
}

TEST_F(TeamMembersTest, AFailingInvitationLinkLeavesCopyEnabled)
{
    // The dialog asks for the link by itself, so the failure arrives without any click.
    Server.OnEnvelope(QStringLiteral("/v6/team/invitationlink"), QJsonValue(), 1, QStringLiteral("No link today."));
    TFormInviteMember dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([] { return LastMemberToast() == QStringLiteral("No link today."); }, 60000));
    EXPECT_FALSE(dialog.ProgressVisible());
    EXPECT_TRUE(dialog.Btn_Copy->isEnabled());
    EXPECT_TRUE(dialog.Edt_URL->text().isEmpty());
    // A known text in the clipboard makes the difference visible between copying the empty link
    // and not copying at all.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    brim::test::UserClick(dialog.Btn_Copy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
    // Copying does not close the dialog.
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(TeamMembersTest, TheCompanyDialogKeepsAName)
{
    TFrm_EnterpriseCompanyInfoDlg dialog;
    // The order is name, phone, website, as the checks on Info at the end show.
    dialog.SetInfo({QStringLiteral("Acme"), QStringLiteral("555"), QStringLiteral("https://acme.test")});
    dialog.show();
    dialog.activateWindow();
    QLineEdit *name = dialog.Edt_CompanyName;
    name->setFocus();
    name->selectAll();
    // With all the text selected, one Backspace empties the name, and OK goes off at once while
    // typing.
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_FALSE(dialog.Btn_OK->isEnabled());
    // Escape would normally reject a dialog. Here it is held back and the callout gives the
    // reason.
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "a blank name cannot close the dialog";
    ASSERT_TRUE(TPromptMessage::Current());
    EXPECT_EQ(TPromptMessage::Current()->TextLabel()->text(), QStringLiteral("Company name required."));
    QTest::keyClicks(name, QStringLiteral("   "));
    EXPECT_FALSE(dialog.Btn_OK->isEnabled()) << "blanks are no name";
    // Return has to obey the same rule as the button, or it would be a way around the disabled OK.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    name->clear();
    // The limit counts the leading blanks: two blanks and the 18 characters of "Beta Works
    // Incorpo" make 20. Info then trims the blanks, which leaves those 18.
    QTest::keyClicks(name, QStringLiteral("  Beta Works Incorporated Ltd"));
    EXPECT_EQ(name->text().size(), 20) << "at most 20 characters";
    EXPECT_TRUE(dialog.Btn_OK->isEnabled());
    // A blank in front and a tab behind check that the website is trimmed too.
    dialog.Edt_Website->setText(QStringLiteral(" https://beta.test\t"));
    brim::test::UserClick(dialog.Btn_OK, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(mrOk));
    const TEnterpriseCompanyInfo info = dialog.Info();
    EXPECT_EQ(info.FName, QStringLiteral("Beta Works Incorpo"));
    EXPECT_EQ(info.FHomePage, QStringLiteral("https://beta.test"));
    // The phone was not edited and has to come back as it was set.
    EXPECT_EQ(info.FPhone, QStringLiteral("555"));
}

// Leaving a name of blanks shows no callout (the text is not empty), yet
// no way out takes it; with a name again, Escape closes with Cancel.
TEST_F(TeamMembersTest, BlanksLeaveTheCompanyNameQuietlyButKeepTheDialogOpen)
{
    TFrm_EnterpriseCompanyInfoDlg dialog;
    dialog.SetInfo({QStringLiteral("Acme"), QString(), QString()});
    dialog.show();
    dialog.activateWindow();
    // Focus arrives only in an active window, so the focus checks below have to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 60000));
    QLineEdit *name = dialog.Edt_CompanyName;
    ASSERT_TRUE(name->hasFocus()) << "the name has the focus when shown";
    EXPECT_EQ(name->selectedText(), QStringLiteral("Acme"));
    // The name is selected when the dialog opens, so typing replaces "Acme" and leaves three
    // blanks.
    QTest::keyClicks(name, QStringLiteral("   "));
    EXPECT_FALSE(dialog.Btn_OK->isEnabled());
    // Tab leaves the field. Leaving checks for an empty text only, while closing checks the
    // trimmed name, so the callout appears first at the Escape below.
    QTest::keyClick(name, Qt::Key_Tab);
    ASSERT_TRUE(dialog.Edt_Website->hasFocus());
    EXPECT_EQ(TPromptMessage::Current(), nullptr) << "no callout for a name of blanks";
    // The rule belongs to the dialog and not to the name field: Escape pressed in the website
    // field is refused as well.
    QTest::keyClick(dialog.Edt_Website, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(TPromptMessage::Current());
    EXPECT_EQ(TPromptMessage::Current()->TextLabel()->text(), QStringLiteral("Company name required."));
    brim::test::UserClick(name, Qt::LeftButton);
    // Blanks may still surround the typed text, but the trimmed name is no longer empty, which is
    // enough to hide the callout and let Escape close.
    QTest::keyClicks(name, QStringLiteral("Beta"));
    EXPECT_EQ(TPromptMessage::Current(), nullptr) << "a name hides the callout";
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(mrCancel));
}

TEST_F(TeamMembersTest, ThePickerOffersOnlyNewMembersAndReturnsTheTickedLastFirst)
{
    ServeMembers({MembersTestJson(1, "me", "owner"), MembersTestJson(2, "ann", "member"),
                  MembersTestJson(3, "bob", "member"), MembersTestJson(4, "cy", "guest")});
    // Whether the user may be offered too, and the names expected in the order served.
    struct TPickRow
    {
        const char *Name;
        bool ContainSelf;
        QStringList Offered;
    };
    // Bob is missing from both lists because his id 3 is among FAddMembers; only the signed-in
    // user, id 1, depends on the flag.
    const TPickRow rows[] = {{"without the user", false, {"ann", "cy"}}, {"with the user", true, {"me", "ann", "cy"}}};
    for (const TPickRow &r : rows) {
        // A new dialog for each case, so no tick or loaded list is carried over.
        TFrm_EnterpriseSelectMemberDlg dialog;
        TSelectMemberDlgInfo info;
        info.FTitle = QStringLiteral("Add members");
        info.FOKText = QStringLiteral("OK");
        info.FCancelText = QStringLiteral("Cancel");
        info.FIsContainSelf = r.ContainSelf;
        // Compared by id alone.
        info.FAddMembers = {MembersTestMember(3, "robert", erAdmin)};
        dialog.InitDlgInfo(info);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.IsLoading(); }, 60000)) << r.Name;
        QStringList offered;
        // The items are TMemberListBoxItem objects carrying the whole member, so the name is read
        // from the record.
        for (int i = 0; i < dialog.Lst_Members->count(); ++i)
            offered << static_cast<TMemberListBoxItem *>(dialog.Lst_Members->item(i))->MemberInfo().FName;
        EXPECT_EQ(offered, r.Offered) << r.Name;
        EXPECT_FALSE(dialog.Btn_OK->isEnabled());
        auto click = [&](int ARow) {
            brim::test::UserClick(dialog.Lst_Members->viewport(), Qt::LeftButton, {},
                              dialog.Lst_Members->visualItemRect(dialog.Lst_Members->item(ARow)).center());
        };
        const int n = dialog.Lst_Members->count();
        // A click toggles the tick: the first turns OK on, the second turns it off again. The
        // third below ticks the row once more for the result.
        click(0);
        EXPECT_TRUE(dialog.Btn_OK->isEnabled());
        click(0);
        EXPECT_FALSE(dialog.Btn_OK->isEnabled()) << "unticking the only ticked row";
        click(0);
        // Ticks the first and the last row. For the list ann, cy the result is cy, then ann; with
        // the user included it is cy, then me.
        click(n - 1);
        const QList<TEnterpriseMember> picked = dialog.SelectMembers();
        ASSERT_EQ(picked.size(), 2);
        EXPECT_EQ(picked[0].FName, offered.last());
        EXPECT_EQ(picked[1].FName, offered.first());
    }
}

TEST_F(TeamMembersTest, APickerWithNothingToOfferStaysEmpty)
{
    ServeMembers({MembersTestJson(1, "me", "owner"), MembersTestJson(2, "ann", "member")});
    TFrm_EnterpriseSelectMemberDlg dialog;
    TSelectMemberDlgInfo info;
    // Ann is left out by her id and the user because FIsContainSelf was not set, so nobody
    // remains.
    info.FAddMembers = {MembersTestMember(2, "ann", erMember)};
    // Loading starts here, without the dialog being shown.
    dialog.InitDlgInfo(info);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.IsLoading(); }, 60000));
    EXPECT_EQ(dialog.Lst_Members->count(), 0);
    EXPECT_FALSE(dialog.Btn_OK->isEnabled());
    // An empty list is no failure, so no hint appears. The dialog is never shown, so isVisible
    // would be false in any case; isHidden asks about the label itself.
    EXPECT_TRUE(dialog.Lab_Hint->isHidden());
}

// A member list that fails leaves its text in the picker, whose Cancel a
// user can still click.
TEST_F(TeamMembersTest, APickerWhoseListFailsSaysWhyAndCancelStillCloses)
{
    Server.OnEnvelope(QStringLiteral("/v6/team/members"), QJsonValue(), 1, QStringLiteral("No members for you."));
    TFrm_EnterpriseSelectMemberDlg dialog;
    TSelectMemberDlgInfo info;
    info.FTitle = QStringLiteral("Add members");
    info.FOKText = QStringLiteral("OK");
    info.FCancelText = QStringLiteral("Cancel");
    // Title and button texts come from this record; the load it starts is the one that fails.
    dialog.InitDlgInfo(info);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.IsLoading(); }, 60000));
    // The reason is written into the dialog itself, where it stays readable, and the list remains
    // empty.
    EXPECT_TRUE(dialog.Lab_Hint->isVisible());
    EXPECT_EQ(dialog.Lab_Hint->text(), QStringLiteral("No members for you."));
    EXPECT_EQ(dialog.Lst_Members->count(), 0);
    EXPECT_FALSE(dialog.Btn_OK->isEnabled());
    ASSERT_TRUE(brim::test::UserClick(dialog.Btn_Cancel, Qt::LeftButton));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(mrCancel));
}

// Calls the presenter directly with a guest, for whom SetManager is refused on the client's side:
// a toast, no request and the role unchanged.
TEST_F(TeamMembersTest, SetManagerOnAGuestChangesNothing)
{
    ServeMembers({MembersTestJson(1, "me", "owner"), MembersTestJson(3, "gus", "guest")});
    TFrm_EnterpriseMemberManager window;
    // The window is not shown; creating it has already started both requests.
    WaitLoaded(window, 2, Server);
    const int before = Server.Count();
    window.Presenter()->SetManager(MembersTestMember(3, "gus", erGuest));
    // No wait is needed, as the toast is set before SetManager returns.
    EXPECT_EQ(LastMemberToast(), QStringLiteral("UnKnown Error."));
    EXPECT_EQ(Server.Count(), before);
    // Index 1 is gus, since the presenter keeps the order in which the members were served.
    EXPECT_EQ(window.Presenter()->MemberList().at(1).FRole, erGuest);
    EXPECT_FALSE(window.ProgressVisible());
}

// The help page carries the login token and goes to the web opener only.
TEST_F(TeamMembersTest, HelpOpensTheTeamPageWithTheToken)
{
    ServeMembers({MembersTestJson(1, "me", "owner")});
    // Static, so the hook's lambda can write to it without a capture; it is emptied in case the
    // test runs more than once in a process.
    static QStringList opened;
    opened.clear();
    // The hook takes the place of opening the page, so no browser starts and the full address can
    // be examined.
    TFrm_EnterpriseMemberManager::OpenHelpHook = [](const QString &AURL) { opened << AURL; };
    TFrm_EnterpriseMemberManager window;
    window.show();
    WaitLoaded(window, 2, Server);
    brim::test::UserClick(window.Btn_Help, Qt::LeftButton);
    // Taken out before the assertions, because a failing ASSERT leaves the test and would keep the
    // hook set for later ones.
    TFrm_EnterpriseMemberManager::OpenHelpHook = nullptr;
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("http"))) << opened[0].toStdString();
    // The sid value is the token set in SetUp.
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/go/to?sid=members-token&id=teammanage"))) << opened[0].toStdString();
}

TEST_F(TeamMembersTest, TheGroupManagerShowsOnlyAcceptedChanges)
{
    Server.OnEnvelope(QStringLiteral("/v6/group/getgroups"),
                      QJsonArray{QJsonObject{{"id", 1}, {"name", "Design"}}, QJsonObject{{"id", 2}, {"name", "Sales"}}});
    // The addition is answered with a bare number as payload, not with a group object.
    Server.OnEnvelope(QStringLiteral("/v6/group/addgroup"), 7);
    Server.OnEnvelope(QStringLiteral("/v6/group/removegroup"), QJsonValue());
    TFrm_EnterpriseGroupInfoDlg dialog;
    int changes = 0;
    // Despite its name, the callback runs after an accepted addition too: the count is 1 after
    // adding and 2 after removing.
    dialog.OnGroupRemove = [&changes] { ++changes; };
    dialog.show();
    // Reads the list as displayed; Lst_Members holds groups here.
    auto names = [&] {
        QStringList list;
        for (int i = 0; i < dialog.Lst_Members->count(); ++i)
            list << dialog.Lst_Members->item(i)->text();
        return list;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.IsBusy(); }, 60000));
    EXPECT_EQ(names(), (QStringList{"Design", "Sales"}));
    EXPECT_FALSE(dialog.Btn_Add->isEnabled());
    EXPECT_FALSE(dialog.Btn_Remove->isEnabled());

    // Blanks are no name: the button stays off and Enter does nothing.
    dialog.Edt_Add->setFocus();
    QTest::keyClicks(dialog.Edt_Add, QStringLiteral("   "));
    EXPECT_FALSE(dialog.Btn_Add->isEnabled());
    // The count before pressing Return, to show that a name of blanks sends nothing.
    const int before = Server.Count();
    QTest::keyClick(dialog.Edt_Add, Qt::Key_Return);
    EXPECT_EQ(Server.Count(), before);
    EXPECT_TRUE(dialog.isVisible());

    dialog.Edt_Add->clear();
    QTest::keyClicks(dialog.Edt_Add, QStringLiteral("Research"));
    // Return adds the group, just as Btn_Add does, and does not close the dialog.
    QTest::keyClick(dialog.Edt_Add, Qt::Key_Return);
    // Waits for the third row and for the dialog to be idle, so the field and the callback can be
    // checked after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return names().size() == 3 && !dialog.IsBusy(); }, 60000));
    EXPECT_EQ(names(), (QStringList{"Design", "Sales", "Research"})) << "the new group comes last";
    EXPECT_TRUE(dialog.Edt_Add->text().isEmpty());
    EXPECT_EQ(changes, 1);

    // Row 0 is "Design" with id 1, the id expected in the request.
    brim::test::UserClick(dialog.Lst_Members->viewport(), Qt::LeftButton, {},
                      dialog.Lst_Members->visualItemRect(dialog.Lst_Members->item(0)).center());
    ASSERT_TRUE(dialog.Btn_Remove->isEnabled());
    brim::test::UserClick(dialog.Btn_Remove, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return names().size() == 2 && !dialog.IsBusy(); }, 60000));
    // Read before anything else is sent, as Last stands for the most recent request.
    const brim::test::TRecordedRequest &removal = Server.Last();
    EXPECT_EQ(removal.Path, QStringLiteral("/v6/group/removegroup"));
    QString removed;
    for (const auto &part : removal.Parts())
        if (part.Name == "group")
            removed = QString::fromUtf8(part.Body);
    EXPECT_EQ(removed, QStringLiteral("1")) << "the selected group's id";
    EXPECT_EQ(names(), (QStringList{"Sales", "Research"}));
    EXPECT_EQ(LastMemberToast(), QStringLiteral("Deleted successfully."));
    // The selection does not pass to "Sales", so a second click on Btn_Remove could not delete a
    // group nobody chose.
    EXPECT_FALSE(dialog.Btn_Remove->isEnabled());
    EXPECT_TRUE(dialog.Lst_Members->selectedItems().isEmpty());
    EXPECT_EQ(changes, 2);

    // A refused addition changes nothing and says why.
    Server.OnEnvelope(QStringLiteral("/v6/group/addgroup"), QJsonValue(), 1010, QStringLiteral("Not yours."));
    // The field is empty after the accepted addition, so the name sent is just "Ops".
    QTest::keyClicks(dialog.Edt_Add, QStringLiteral("Ops"));
    brim::test::UserClick(dialog.Btn_Add, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return LastMemberToast() == QStringLiteral("Not yours."); }, 60000));
    EXPECT_FALSE(dialog.IsBusy());
    EXPECT_EQ(names(), (QStringList{"Sales", "Research"}));
    // The callback did not run: a refused change must not make its receiver reload.
    EXPECT_EQ(changes, 2);
}

TEST_F(TeamMembersTest, AFailingGroupListLeavesTheGroupManagerUsable)
{
    Server.OnEnvelope(QStringLiteral("/v6/group/getgroups"), QJsonValue(), 1, QStringLiteral("No groups."));
    TFrm_EnterpriseGroupInfoDlg dialog;
    // The dialog loads its groups on creation, so the toast comes without it being shown.
    ASSERT_TRUE(QTest::qWaitFor([] { return LastMemberToast() == QStringLiteral("No groups."); }, 60000));
    // The failure has to end the busy state too, or the dialog would stay locked.
    EXPECT_FALSE(dialog.IsBusy());
    EXPECT_EQ(dialog.Lst_Members->count(), 0);
    EXPECT_TRUE(dialog.Btn_Close->isEnabled());
}

} // namespace
