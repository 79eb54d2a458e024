// The project contributors window end to end: brimservice runs on
// 127.0.0.1; A, a plain member of the team, created the project, adds C by
// address, hands the project to B and so loses the input row; the service
// refuses C's own request to remove A.
#include "pcommon/access/UAccessManager.h"
#include "support/UserInput.h"
#include "pcommon/access/UUserManager.h"
#include "resources/UHttpUtilsEx.h"
#include "support/BrimServiceFixture.h"
#include "support/TestSupport.h"
#include "team/UTeamProjectServiceRequests.h"
#include "team/members/UEnterpriseMemberModel.h"
#include "team/members/UEnterpriseProjectContributors.h"
#include "team/data/UEnterpriseUtils.h"
#include "team/projects/UEnterpriseSyncManager.h"
#include "team/sync/UEnterpriseSync.h"

#include <QBuffer>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

using brim::test::BrimServiceFixture;

// Starts each test with the client pointed at the running service, the service-backed request
// layer registered and the access rights reset. The token in UHttpUtilsEx decides which account
// the client acts for, so a test switches user by setting another token before the next call.
// TearDown undoes this shared state for later suites.
class TeamContributorsServiceTest : public brim::test::BrimServiceSuite
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Started);
        brim::test::EnsureInterfaceTexts();
        Service->PointClientAtService();
        ITeamProjectRequests::Register(std::make_shared<TTeamProjectServiceRequests>());
        TAccessManager::I().Reset();
    }
    void TearDown() override
    {
        ITeamProjectRequests::Register(nullptr);
        // The pointer refers to a local variable of the test, which is already gone by the time
        // this runs.
        TEnterpriseMemberManagerModel::UserForTests = nullptr;
        TAccessManager::I().Reset();
        UHttpUtilsEx::SetToken(QString());
        BrimServiceFixture::RestoreClientSettings();
    }
    // Registers the account and logs it in. The token is returned and not set, so the caller
    // chooses when the client starts to act as this user.
    QString Token(const QString &AEmail)
    {
        EXPECT_TRUE(Service->RegisterAccount(AEmail, QStringLiteral("contrib-secret-1")));
        return Service->LoginToken(AEmail, QStringLiteral("contrib-secret-1"));
    }
};

TEST_F(TeamContributorsServiceTest, APlainMemberAddsAContributorAndHandsTheProjectOver)
{
    const QString owner = QStringLiteral("owner@contrib.test"), a = QStringLiteral("a@contrib.test"),
                  b = QStringLiteral("b@contrib.test"), c = QStringLiteral("c@contrib.test");
    const QString ownerToken = Token(owner), aToken = Token(a), bToken = Token(b), cToken = Token(c);
    ASSERT_TRUE(Service->MakeTeam(QStringLiteral("Contrib team"), owner, {aToken, bToken, cToken}));
    // Maps address to service ID. The window and the owner callback work with IDs, while the test
    // knows its users by address.
    QHash<QString, qint64> ids;
    for (const QJsonValue &v :
         Service->Call(QStringLiteral("/team/members"), {}, ownerToken).value(QStringLiteral("payload")).toArray())
        ids.insert(v[QStringLiteral("email")].toString(), v[QStringLiteral("id")].toInteger());
    // value() gives 0 for an unknown address, so this also proves that B is in the team's list.
    ASSERT_GT(ids.value(b), 0);

    // A pushes the project.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shop.blt"));
    ASSERT_TRUE(brim::test::WriteFile(file, brim::test::ReadFile(brim::test::FixturePath(QStringLiteral("web/fixtures/mobile.bl")))));
    // Must come before the push, since the service takes the account behind the token as the
    // creator.
    UHttpUtilsEx::SetToken(aToken);
    QObject requestOwner;
    TBrimEnterpriseSync sync;
    QString projectId;
    std::optional<TEnterpriseCallBackInfo> pushed;
    sync.Push(&requestOwner, QStringLiteral("first"), file,
              [&](const QString &AID, QBuffer *, const TEnterpriseCallBackInfo &AInfo) {
                  projectId = AID;
                  pushed = AInfo;
              });
    // The push is asynchronous; projectId is filled by the same callback and can be used from here
    // on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushed.has_value(); }, 60000));
    ASSERT_EQ(pushed->Code, 0) << pushed->ServerMessage.toStdString();

    // A's window: a plain team member, creator of the project.
    TUserInfo user;
    user.SetID(QString::number(ids.value(a)));
    user.SetEmail(a);
    // The model keeps a plain pointer. The user is declared before the window and therefore
    // outlives it.
    TEnterpriseMemberManagerModel::UserForTests = &user;
    TAccessManager::I().SetUserRoleInfo(erMember);
    TFrm_EnterpriseProjectContributors window;
    QList<qint64> owners;
    // Set before SetProjectInfo, so that an owner reported while the members load is caught too.
    window.OnChangeOwner = [&](qint64 AID) { owners << AID; };
    TEnterpriseProjectInfo info;
    info.FServerID = projectId;
    info.FTitle = QStringLiteral("Shop");
    // FOwner is left unset; this flag is what marks A as the creator for the window.
    info.FIsMine = true;
    window.SetProjectInfo(info);
    window.show();
    // One row is expected at first, A's own, as nobody else has been added yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.IsBusy() && window.Lst_Members->count() == 1; }, 60000));
    EXPECT_FALSE(window.Lay_Input->isHidden());
    // C is added first and B second. Each round waits for one more row than before, so the second
    // address is not typed while the first request still runs.
    for (const QString &email : {c, b}) {
        const int before = window.Lst_Members->count();
        window.Edt_UserEmail->setFocus();
        QTest::keyClicks(window.Edt_UserEmail, email);
        QTest::keyClick(window.Edt_UserEmail, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.IsBusy() && window.Lst_Members->count() == before + 1; },
                                    60000))
            << LastMemberToast().toStdString();
    }

    // C's list now holds the project.
    UHttpUtilsEx::SetToken(cToken);
    // The optional separates "no answer yet" from "not listed"; a failure counts as not listed.
    std::optional<bool> listed;
    (new TSyncManager())
        ->LoadProjectInfoList(
            &requestOwner,
            [&](std::vector<std::unique_ptr<TProjectInfo>> &AList) {
                bool found = false;
                for (const auto &p : AList)
                    found = found || p->ID() == projectId;
                listed = found;
            },
            [&](const QString &) { listed = false; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed.has_value(); }, 60000));
    EXPECT_TRUE(*listed);

    // A hands the project to B.
    UHttpUtilsEx::SetToken(aToken);
    // Rows are searched by address because the order in which the service lists members is not
    // fixed here. -1 means B was not found.
    int row = -1;
    for (int i = 0; i < window.Lst_Members->count(); ++i)
        if (window.Row(i)->MemberInfo().FEmail == b)
            row = i;
    ASSERT_GE(row, 0);
    // visualItemRect is given in viewport coordinates, so the click has to go to the viewport and
    // not to the list itself.
    brim::test::UserClick(window.Lst_Members->viewport(), Qt::LeftButton, {},
                      window.Lst_Members->visualItemRect(window.Lst_Members->item(row)).center());
    ASSERT_TRUE(window.Btn_ChangeOwner->isEnabled());
    brim::test::UserClick(window.Btn_ChangeOwner, Qt::LeftButton);
    // isEmpty() is tested before last(), which must not be called on an empty list. Comparing the
    // last entry ignores owners reported earlier.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.IsBusy() && !owners.isEmpty() && owners.last() == ids.value(b); },
                                60000))
        << LastMemberToast().toStdString();
    // A has neither ownership nor team rights any more, so both the input row and the action row
    // have to go.
    EXPECT_TRUE(window.Lay_Input->isHidden());
    EXPECT_TRUE(window.Lay_Action->isHidden());

    // C may not remove A, whatever C's program shows.
    const QJsonObject refused = Service->Call(QStringLiteral("/coprojectsync/removecontributor"),
                                              {{QStringLiteral("id"), projectId}, {QStringLiteral("emails"), a}}, cToken);
    // toInt(0) also gives 0 when the code is missing, so a reply without a code does not pass as a
    // refusal.
    EXPECT_NE(refused.value(QStringLiteral("code")).toInt(0), 0);
}

} // namespace
