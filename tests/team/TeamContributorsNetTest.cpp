// The contributor calls of the team network manager against a recording
// stand-in: the fields each sends and what each success hands over.
#include "pcommon/access/UBrimEnterpriseNetManager.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"

#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

using brim::test::ServiceStandIn;

// Runs the manager singleton against an HTTP server inside the test process. A test first sets the
// reply for a path, then starts a call, waits in the Qt event loop for its callback, and finally
// reads the request the server recorded last. The token, the settings provider and the loaded URLs
// are process-wide, so TearDown has to put them back for the tests that follow.
class TeamContributorsNetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Server.StartAsService());
        UHttpUtilsEx::SetToken(QStringLiteral("net-token"));
    }
    void TearDown() override
    {
        UHttpUtilsEx::SetToken(QString());
        SetServiceSettingsProvider(nullptr);
        TURLHelper::LoadURLs(mslEnglish);
    }
    static QHash<QString, QString> Form(const brim::test::TRecordedRequest &ARequest)
    {
        // A hash keeps one value per key, so if a request repeated a field name the last part
        // would win.
        QHash<QString, QString> f;
        for (const auto &p : ARequest.Parts())
            f.insert(QString::fromUtf8(p.Name), QString::fromUtf8(p.Body));
        return f;
    }
    // Runs one call; the text of the callback that came.
    template <typename TStart>
    QString Run(TStart AStart)
    {
        // The optional tells "no callback yet" from a callback with an empty text, and the prefix
        // tells which of the two callbacks came.
        std::optional<QString> text;
        AStart([&](const QString &A) { text = QStringLiteral("ok:") + A; }, [&](const QString &A) { text = QStringLiteral("fail:") + A; });
        // The wait keeps the event loop turning, which the network replies need. After 60 seconds
        // without a callback the result is an empty string, which matches no expected text because
        // those start with "ok:" or "fail:".
        EXPECT_TRUE(QTest::qWaitFor([&] { return text.has_value(); }, 60000));
        return text.value_or(QString());
    }

    ServiceStandIn Server;
    // Declared after Server, so it is destroyed first, while the server still exists.
    QObject Owner;
};

TEST_F(TeamContributorsNetTest, ProjectMembersAndTheirTeam)
{
    TBrimEnterpriseNetManager &n = TBrimEnterpriseNetManager::I();
    const QJsonArray contributors{QJsonObject{{"id", 7}, {"name", "Ann"}, {"email", "ann@x.test"}, {"role", "owner"}},
                                  QJsonObject{{"id", 8}, {"name", "Bo"}, {"email", "bo@x.test"}, {"role", "contributor"}}};
    struct TRow
    {
        QJsonObject Payload;
        qint64 Team;
    };
    // The second payload has no teamID; the callback must then hand over 0.
    const TRow rows[] = {{QJsonObject{{"contributors", contributors}, {"teamID", 4}}, 4},
                         {QJsonObject{{"contributors", contributors}}, 0}};
    for (const TRow &r : rows) {
        Server.OnEnvelope(QStringLiteral("/v6/coprojectsync/contributors"), r.Payload);
        std::optional<QList<TEnterpriseMember>> members;
        // Starts at -1, a value no row expects, so the 0 of the second row has to come from the
        // callback.
        qint64 team = -1;
        n.GetProjectMembers(
            &Owner, QStringLiteral("proj-1"),
            [&](const QList<TEnterpriseMember> &AList, qint64 ATeam) {
                members = AList;
                team = ATeam;
            },
            {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return members.has_value(); }, 60000));
        EXPECT_EQ(team, r.Team);
        // Fatal on purpose: the two at() calls below need both entries.
        ASSERT_EQ(members->size(), 2);
        EXPECT_TRUE(members->at(0).FIsProjectOwner);
        EXPECT_EQ(members->at(1).FEmail, QStringLiteral("bo@x.test"));
        EXPECT_EQ(Server.Last().QueryValue(QStringLiteral("id")), QStringLiteral("proj-1"));
    }
    // Replaces the envelope reply of the loop. The body is plain text, and the caller must get the
    // manager's own message, not the word "down".
    Server.On(QStringLiteral("/v6/coprojectsync/contributors"),
              [](const auto &) { return brim::test::TStandInReply{500, "text/plain", "down"}; });
    EXPECT_EQ(Run([&](auto, auto fail) {
                  n.GetProjectMembers(&Owner, QStringLiteral("p"), [](const QList<TEnterpriseMember> &, qint64) {}, fail);
              }),
              QStringLiteral("fail:Failed to get project members."));
}

TEST_F(TeamContributorsNetTest, ContributorChangesSendTheirFields)
{
    TBrimEnterpriseNetManager &n = TBrimEnterpriseNetManager::I();
    // A null payload is enough here, because the success texts expected below do not come from the
    // reply.
    for (const char *path : {"/v6/coprojectsync/addcontributor", "/v6/coprojectsync/removecontributor",
                             "/v6/coprojectsync/updateowner"})
        Server.OnEnvelope(QLatin1String(path), QJsonValue());
    // Each member carries just what the rows check: adding and removing send addresses, while the
    // change of owner sends the numeric ID, here 7 as "7".
    TEnterpriseMember ann, bo;
    ann.FEmail = QStringLiteral("ann@x.test");
    ann.FID = 7;
    bo.FEmail = QStringLiteral("bo@x.test");
    struct TRow
    {
        const char *Name;
        std::function<void(std::function<void(const QString &)>, std::function<void(const QString &)>)> Start;
        QString Path, Field, Value, Text;
    };
    const TRow rows[] = {
        {"one address", [&](auto ok, auto fail) { n.ProjectAddContributor(&Owner, "p1", "cy@x.test", ok, fail); },
         "/v6/coprojectsync/addcontributor", "emails", "cy@x.test", "ok:Added successfully."},
        {"two members", [&](auto ok, auto fail) { n.ProjectAddMember(&Owner, "p1", {ann, bo}, ok, fail); },
         "/v6/coprojectsync/addcontributor", "emails", "ann@x.test,bo@x.test", "ok:Added successfully."},
        {"no member", [&](auto ok, auto fail) { n.ProjectAddMember(&Owner, "p1", {}, ok, fail); },
         "/v6/coprojectsync/addcontributor", "emails", "", "ok:Added successfully."},
        {"remove", [&](auto ok, auto fail) { n.ProjectRemoveMember(&Owner, "p1", {bo, ann}, ok, fail); },
         "/v6/coprojectsync/removecontributor", "emails", "bo@x.test,ann@x.test", "ok:Deleted successfully."},
        {"owner", [&](auto ok, auto fail) { n.ProjectChangeOwner(&Owner, "p1", ann, ok, fail); },
         "/v6/coprojectsync/updateowner", "userID", "7",
         "ok:Project permission has been transferred successfully."},
    };
    for (const TRow &r : rows) {
        EXPECT_EQ(Run(r.Start), r.Text) << r.Name;
        EXPECT_EQ(Server.Last().Path, r.Path) << r.Name;
        const QHash<QString, QString> form = Form(Server.Last());
        EXPECT_EQ(form.value(QStringLiteral("id")), QStringLiteral("p1")) << r.Name;
        // value() gives an empty string for a missing key as well, so without this check the "no
        // member" row would pass even if "emails" were not sent at all.
        EXPECT_TRUE(form.contains(r.Field)) << r.Name;
        EXPECT_EQ(form.value(r.Field), r.Value) << r.Name;
    }
    // The reply now carries the non-zero code 6, and the failure callback must pass on the
    // server's own message.
    Server.OnEnvelope(QStringLiteral("/v6/coprojectsync/updateowner"), QJsonValue(), 6, QStringLiteral("Not yours."));
    EXPECT_EQ(Run([&](auto ok, auto fail) { n.ProjectChangeOwner(&Owner, "p1", ann, ok, fail); }),
              QStringLiteral("fail:Not yours."));
}

} // namespace
