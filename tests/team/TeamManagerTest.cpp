// The team manager: one instance, the contributors of the open project
// (every one a "member", a failure changing nothing, no request without a
// document) and the renaming of a contributor, against a stand-in service.
#include "pages/ProjectManagerFixture.h"

#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikHttpUtils.h"
#include "team/projects/UEnterpriseTeamManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using brim::test::ServiceStandIn;
using brim::test::TRecordedRequest;

class TeamManagerTest : public ProjectManagerTest
{
protected:
    void SetUp() override
    {
        ProjectManagerTest::SetUp();
        brim::test::EnsureInterfaceTexts();
        Server = std::make_unique<ServiceStandIn>();
        ASSERT_TRUE(Server->StartAsService());
    }
    void TearDown() override
    {
        // The manager goes before the base fixture is torn down. CurrentProjectType is global and
        // one test sets it to a team project, so it is put back for the tests that follow.
        Manager.reset();
        Server.reset();
        CurrentProjectType = ptPersonalProject;
        ProjectManagerTest::TearDown();
    }
    std::unique_ptr<ServiceStandIn> Server;
    std::unique_ptr<TProjectManager> Manager;
    QObject Owner;
};

TEST_F(TeamManagerTest, OneInstance)
{
    // Calling Instance first makes sure the one manager exists, so the constructor below has
    // something to refuse.
    TTeamManager &first = TTeamManager::Instance();
    EXPECT_EQ(&TTeamManager::Instance(), &first);
    try {
        TTeamManager second;
        ADD_FAILURE() << "a second manager was made";
    } catch (const ETalvikError &e) {
        EXPECT_STREQ(e.what(), "TTeamManager is singleton");
    }
    first.SetOpenProjectID(QStringLiteral("S9"));
    EXPECT_EQ(TTeamManager::Instance().OpenProjectID(), QStringLiteral("S9"));
    // The manager outlives this test, so the project ID is cleared to keep it from reaching later
    // ones.
    first.SetOpenProjectID(QString());
}

TEST_F(TeamManagerTest, ContributorsOfTheOpenProject)
{
    CurrentProjectType = ptTeamProject;
    Manager = NewManager();
    ASSERT_TRUE(Manager->CreateNew(nullptr, nullptr, Params(MtMobile, QSize(375, 667))));
    // A reference to the document's own list, not a copy, so the checks below see what the answers
    // do to it.
    QList<TEnterpriseMemberInfo> &list = Manager->Document()->EnterpriseParams()->MemberList;
    TEnterpriseMemberInfo old;
    // With one entry already present, a list left alone can be told from one that was emptied.
    old.FEmail = QStringLiteral("old@x.test");
    list << old;
    TProjectInfo info;
    info.SetID(QStringLiteral("P1"));

    // Without a document nothing is asked: no request is even started.
    const int live = TBaseRequest::LiveCount();
    TTeamManager::Instance().EnterpriseContributors(&Owner, &info, false, nullptr);
    EXPECT_EQ(TBaseRequest::LiveCount(), live);

    // A failure leaves the list as it was, once its answer has been handled.
    Server->OnEnvelope(QStringLiteral("/v6/coprojectsync/contributors"), QJsonValue(), 1, QStringLiteral("no"));
    TTeamManager::Instance().EnterpriseContributors(&Owner, &info, false, Manager.get());
    // Both conditions are needed: the first shows that the request arrived, the second that its
    // answer has been dealt with. Checking the list after the first alone could come too early to
    // notice a wrong change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Server->Count() >= 1 && TBaseRequest::LiveCount() == live; }, 60000));
    EXPECT_EQ(Server->Count(), 1) << "the call without a document asked nothing";
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].FEmail, QStringLiteral("old@x.test"));
    EXPECT_EQ(Server->Last().QueryValue(QStringLiteral("id")), QStringLiteral("P1"));

    // The members come in order, each a "member" whatever its team role.
    const QJsonArray members{
        QJsonObject{{"id", 7}, {"email", "owner@x.test"}, {"name", "Owner"}, {"teamRole", "owner"}},
        QJsonObject{{"id", 8}, {"email", "bea@x.test"}, {"name", "Bea"}, {"teamRole", "admin"}}};
    // The same path now answers with success in place of the earlier failure.
    Server->OnEnvelope(QStringLiteral("/v6/coprojectsync/contributors"), QJsonObject{{"contributors", members}});
    TTeamManager::Instance().EnterpriseContributors(&Owner, &info, false, Manager.get());
    // The list starts with one old entry, so a size of 2 means the members replaced it; appending
    // them would give 3.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.size() == 2; }, 60000));
    EXPECT_EQ(list[0].FID, 7);
    EXPECT_EQ(list[0].FEmail, QStringLiteral("owner@x.test"));
    EXPECT_EQ(list[1].FName, QStringLiteral("Bea"));
    for (const TEnterpriseMemberInfo &m : list) {
        // The service sent "owner" and "admin" as team roles, and neither may show up here.
        EXPECT_EQ(m.FRole, QStringLiteral("member"));
    }
}

TEST_F(TeamManagerTest, RenamingAContributor)
{
    struct TRenameCase
    {
        int Code;
        QString Expected;
    };
    // Code 0 must lead to the success callback and code 1 to the failure callback with the
    // service's text. The prefixes "ok:" and "fail:" show which one ran.
    for (const TRenameCase &c : {TRenameCase{0, "ok:New name"}, TRenameCase{1, "fail:not allowed"}}) {
        SCOPED_TRACE(c.Code);
        // Forgetting the previous round's requests lets each round expect a count of exactly 1.
        Server->ClearRequests();
        Server->OnEnvelope(QStringLiteral("/v6/user/updatecontractname"), QJsonValue(), c.Code,
                           c.Code ? QStringLiteral("not allowed") : QString());
        TEnterpriseMemberInfo member;
        member.FEmail = QStringLiteral("bea@x.test");
        member.FName = QStringLiteral("New name");
        QString outcome;
        // The callbacks write to the local outcome by reference, so the wait below must see one of
        // them run before the round ends.
        TTeamManager::Instance().SetContributorName(
            &Owner, member, [&](const TEnterpriseMemberInfo &AMember) { outcome = "ok:" + AMember.FName; },
            [&](const QString &AText) { outcome = "fail:" + AText; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !outcome.isEmpty(); }, 60000));
        EXPECT_EQ(outcome, c.Expected);
        ASSERT_EQ(Server->Count(), 1);
        EXPECT_EQ(Server->Last().Method, QByteArray("POST"));
        // Fields are gathered from multipart parts and from a URL-encoded body into one map, so
        // the checks hold for either form. Full decoding turns "%40" back into "@" in the address.
        QMap<QByteArray, QByteArray> fields;
        for (const brim::test::TRecordedPart &part : Server->Last().Parts())
            fields.insert(part.Name, part.Body);
        const QUrlQuery form(QString::fromUtf8(Server->Last().Body));
        for (const auto &item : form.queryItems(QUrl::FullyDecoded))
            fields.insert(item.first.toUtf8(), item.second.toUtf8());
        EXPECT_EQ(fields.value("email"), QByteArray("bea@x.test")) << Server->Last().Body.toStdString();
        EXPECT_EQ(fields.value("name"), QByteArray("New name"));
    }
}
