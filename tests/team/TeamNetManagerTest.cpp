// The team requests against a recording stand-in of the service: what each
// request sends, which callback a reply reaches, and that a freed owner
// hears nothing.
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
using brim::test::TStandInReply;

// Each case gets its own Server and Owner, while the net manager behind N() and the token are
// shared by the whole process. Replies arrive through the event loop, so a case sends a request
// and then calls Wait before it reads the outcome. TearDown runs before the members are destroyed,
// so the shared settings are put back while Server still exists.
class TeamNetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Server.StartAsService());
        // RequestsCarryTheirFields expects this value back as "Bearer net-token" in the
        // Authorization header.
        UHttpUtilsEx::SetToken(QStringLiteral("net-token"));
    }
    void TearDown() override
    {
        UHttpUtilsEx::SetToken(QString());
        SetServiceSettingsProvider(nullptr);
        TURLHelper::LoadURLs(mslEnglish);
    }
    static TBrimEnterpriseNetManager &N() { return TBrimEnterpriseNetManager::I(); }

    // Waits for one of the two callbacks; the text of the one that came.
    struct TOutcome
    {
        // Optional, because an empty text also counts as an arrival: some callbacks store
        // QString() just to end the wait, and Done() must see that as a reply.
        std::optional<QString> Success;
        std::optional<QString> Failure;
        bool Done() const { return Success || Failure; }
    };
    // The returned callback keeps a reference to AOut, so the outcome must outlive the request.
    // Each case declares it before sending and waits for it before it leaves scope.
    auto TextProc(TOutcome &AOut) { return [&AOut](const QString &AText) { AOut.Success = AText; }; }
    auto FailProc(TOutcome &AOut) { return [&AOut](const QString &AText) { AOut.Failure = AText; }; }
    // Runs the event loop for up to 60 seconds. A time-out records a fatal failure but leaves only
    // this helper, not the calling test; checks that follow therefore read texts through value_or
    // or first assert that a result came.
    void Wait(const TOutcome &AOut) { ASSERT_TRUE(QTest::qWaitFor([&] { return AOut.Done(); }, 60000)); }

    // Destroyed after Owner, because members go in reverse order of declaration.
    ServiceStandIn Server;
    QObject Owner;
};

// Each fault in a reply reaches the failure callback with the right text.
TEST_F(TeamNetManagerTest, ReplyFaults)
{
    struct TFaultRow
    {
        const char *Name;
        TStandInReply Reply;
        const char *Expected;
    };
    // Only the first row, an envelope with the non-zero code 5, hands on the service's own
    // message. The other three end in the fixed text of the member list request. The third has
    // code 0 and valid JSON, but a single unknown role makes the whole list fail instead of
    // dropping that entry.
    const TFaultRow rows[] = {
        {"refused by the service", ServiceStandIn::Envelope(5, QStringLiteral("Group names must differ."), QJsonValue()),
         "Group names must differ."},
        {"not JSON", {200, "text/plain", "<html>busy</html>"}, "Failed to get list of members."},
        {"unknown role text", ServiceStandIn::Envelope(0, QString(), QJsonArray{QJsonObject{{"teamRole", "Owner"}}}),
         "Failed to get list of members."},
        {"a server error status", {500, "text/plain", "down"}, "Failed to get list of members."},
    };
    for (const TFaultRow &row : rows) {
        // Registering the path again replaces the previous row's handler. The handler refers to
        // row, which stays valid because the request is waited for within the same turn of the
        // loop.
        Server.On(QStringLiteral("/v6/team/members"), [&row](const auto &) { return row.Reply; });
        TOutcome out;
        N().GetMemberList(&Owner, [&out](const QList<TEnterpriseMember> &) { out.Success = QStringLiteral("ok"); },
                          FailProc(out));
        Wait(out);
        // Checked apart from the text below, so a row that also reported success would be noticed.
        EXPECT_FALSE(out.Success) << row.Name;
        EXPECT_EQ(out.Failure.value_or(QString()), QLatin1String(row.Expected)) << row.Name;
    }
    // OnEnvelope takes the payload before the code and message, while Envelope takes the code and
    // message first. A second operation shows that passing on the refusal text is not special to
    // the member list.
    Server.OnEnvelope(QStringLiteral("/v6/group/addgroup"), QJsonValue(), 5, QStringLiteral("Taken."));
    TOutcome out;
    N().GroupAdd(&Owner, {0, QStringLiteral("G")}, [&out](const TEnterpriseGroupInfo &) { out.Success = QString(); },
                 FailProc(out));
    Wait(out);
    EXPECT_EQ(out.Failure.value_or(QString()), QStringLiteral("Taken."));
}

TEST_F(TeamNetManagerTest, RequestsCarryTheirFields)
{
    // The reply differs from the request on purpose: it has role 3 where a guest is sent, and no
    // e-mail or group. The checks on the returned member can then tell which values come from the
    // reply and which from the request.
    Server.OnEnvelope(QStringLiteral("/v6/team/createmember"), QJsonObject{{"id", 41}, {"name", "Ann"}, {"role", 3}});
    Server.OnEnvelope(QStringLiteral("/v6/team/setrole"), QJsonValue());
    Server.OnEnvelope(QStringLiteral("/v6/team/updatemember"), QJsonValue());
    // The payload is a bare number, not an object; it becomes the ID of the new group.
    Server.OnEnvelope(QStringLiteral("/v6/group/addgroup"), 12);
    TEnterpriseMember m;
    m.FEmail = QStringLiteral("ann@x.test");
    m.FName = QStringLiteral("Ann");
    m.FPassword = QStringLiteral("secret-1");
    m.FRole = erGuest;
    m.FGroupInfo = {3, QStringLiteral("Design")};
    std::optional<TEnterpriseMember> added;
    TOutcome addOut;
    N().AddMember(&Owner, m, [&](const TEnterpriseMember &A) { added = A; addOut.Success = QString(); },
                  FailProc(addOut));
    Wait(addOut);
    // Turns the multipart parts into a map from field name to body. If a name occurs twice, the
    // later part wins.
    const auto form = [](const brim::test::TRecordedRequest &r) {
        QHash<QString, QString> f;
        for (const auto &p : r.Parts())
            f.insert(QString::fromUtf8(p.Name), QString::fromUtf8(p.Body));
        return f;
    };
    // Last() is the newest recorded request, so it has to be read before the next one is sent.
    // Here erGuest has travelled as "4".
    auto sent = form(Server.Last());
    EXPECT_EQ(sent.value("role"), QStringLiteral("4"));
    EXPECT_EQ(sent.value("groupID"), QStringLiteral("3"));
    EXPECT_EQ(sent.value("email"), QStringLiteral("ann@x.test"));
    EXPECT_EQ(Server.Last().Header("Authorization"), QByteArray("Bearer net-token"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->FID, 41);
    // The reply's role 3 wins over the guest role that was sent. The group name can only come from
    // m, as the reply names no group, and the e-mail of m is not carried over.
    EXPECT_EQ(added->FRole, erMember);
    EXPECT_EQ(added->FGroupInfo.FGroupName, QStringLiteral("Design"));
    EXPECT_TRUE(added->FEmail.isEmpty());

    // The same member is reused for the next two requests; the ID has to be set by hand because m
    // itself was never updated by AddMember.
    m.FRole = erAdmin;
    m.FID = 41;
    TOutcome roleOut, infoOut, groupOut;
    N().SetMemberRole(&Owner, m, TextProc(roleOut), FailProc(roleOut));
    Wait(roleOut);
    // This request sends the role as a word, while SetMemberInfo below sends the same erAdmin as
    // the number "2".
    EXPECT_EQ(form(Server.Last()).value("role"), QStringLiteral("admin"));
    EXPECT_EQ(form(Server.Last()).value("userID"), QStringLiteral("41"));
    EXPECT_EQ(roleOut.Success.value_or(QString()), QStringLiteral("Set successfully."));
    N().SetMemberInfo(&Owner, m, TextProc(infoOut), FailProc(infoOut));
    Wait(infoOut);
    EXPECT_EQ(form(Server.Last()).value("role"), QStringLiteral("2"));
    // The comparison is exact, and the text ends in U+3002, the ideographic full stop, not an
    // ASCII period.
    EXPECT_EQ(infoOut.Success.value_or(QString()), QStringLiteral("Edit successfully\u3002"));
    std::optional<TEnterpriseGroupInfo> group;
    N().GroupAdd(&Owner, {0, QStringLiteral("Web")}, [&](const TEnterpriseGroupInfo &G) { group = G; groupOut.Success = QString(); },
                 FailProc(groupOut));
    Wait(groupOut);
    ASSERT_TRUE(group);
    // The ID is the 12 from the reply; the name is taken from the group that was sent, since the
    // reply carries none.
    EXPECT_EQ(group->FGroupID, 12);
    EXPECT_EQ(group->FGroupName, QStringLiteral("Web"));

    // The phone code is asked before any login: no token goes with it.
    Server.OnEnvelope(QStringLiteral("/v6/user/sendcode"), QJsonValue());
    TOutcome phoneOut;
    N().GetMobilePhoneCode(&Owner, QStringLiteral("5550100"), TextProc(phoneOut), FailProc(phoneOut));
    Wait(phoneOut);
    EXPECT_EQ(form(Server.Last()).value("phone"), QStringLiteral("5550100"));
    // The token from SetUp is still set at this point, so an empty header shows that this request
    // leaves it out. The query is checked too, as a token could travel there instead.
    EXPECT_TRUE(Server.Last().Header("Authorization").isEmpty());
    EXPECT_TRUE(Server.Last().QueryValue(QStringLiteral("Token")).isEmpty());
}

TEST_F(TeamNetManagerTest, FreedOwnerHearsNothing)
{
    Server.On(QStringLiteral("/v6/team/members"), [](const auto &) {
        TStandInReply r = ServiceStandIn::Envelope(0, QString(), QJsonArray{QJsonObject{{"id", 1}, {"teamRole", "owner"}}});
        // The reply stays with the server until ReleaseHeld, which gives the test time to delete
        // the owner in between. It is a valid list, so a callback would have something to deliver.
        r.Hold = true;
        return r;
    });
    Server.OnEnvelope(QStringLiteral("/v6/team/invitationlink"), QStringLiteral("http://127.0.0.1/team/join?code=1"));
    int calls = 0;
    // On the heap, so that it can be deleted while its request is still under way.
    auto *owner = new QObject;
    N().GetMemberList(owner, [&](const QList<TEnterpriseMember> &) { ++calls; }, [&](const QString &) { ++calls; });
    // The request must have reached the server before the owner is deleted, otherwise no reply
    // would be pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Server.Count() == 1; }, 60000));
    delete owner;
    Server.ReleaseHeld();
    // A later request on a living owner comes back: the first one had its chance.
    TOutcome out;
    N().GetInvitationLink(&Owner, TextProc(out), FailProc(out));
    Wait(out);
    EXPECT_EQ(out.Success.value_or(QString()), QStringLiteral("http://127.0.0.1/team/join?code=1"));
    // Every request has ended, the freed owner's too.
    ASSERT_TRUE(QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 60000));
    // Checked only after no request is left alive, so no late callback can still raise the
    // counter.
    EXPECT_EQ(calls, 0);
}

// The user library share requests: members read from the top-level "users"
// (a "payload" array is not read), e-mails joined in order, and the
// operations' own texts.
TEST_F(TeamNetManagerTest, LibraryShareRequests)
{
    const auto form = [](const brim::test::TRecordedRequest &r) {
        QHash<QString, QString> f;
        for (const auto &p : r.Parts())
            f.insert(QString::fromUtf8(p.Name), QString::fromUtf8(p.Body));
        return f;
    };
    // The first body has two users, the second of them without a name, and gives 2 members. The
    // second body has its array under "payload" and gives 0 members, yet still counts as a
    // success.
    const struct
    {
        const char *Name;
        QByteArray Body;
        int Count;
    } lists[] = {
        {"top level", R"({"code":0,"message":"","users":[{"id":7,"name":"Bo","email":"bo@x.test"},{"id":8,"email":"cy@x.test"}]})", 2},
        {"under payload", R"({"code":0,"message":"","payload":[{"id":7,"email":"bo@x.test"}]})", 0},
    };
    for (const auto &row : lists) {
        Server.On(QStringLiteral("/v6/lib/SharedUsers"), [&row](const auto &) {
            TStandInReply r;
            r.Body = row.Body;
            return r;
        });
        // Optional, to tell an empty list that was delivered from no delivery at all.
        std::optional<QList<TEnterpriseMember>> got;
        TOutcome out;
        N().GetLibShareMemberList(&Owner, QStringLiteral("5f01"), [&](const QList<TEnterpriseMember> &A) {
            got = A;
            out.Success = QString();
        }, FailProc(out));
        Wait(out);
        ASSERT_TRUE(got) << row.Name;
        EXPECT_EQ(got->size(), row.Count) << row.Name;
        // The list request carries the library ID in the query; the sharing requests below carry
        // it as a form field.
        EXPECT_EQ(Server.Last().QueryValue(QStringLiteral("id")), QStringLiteral("5f01"));
        if (row.Count == 2) {
            EXPECT_EQ(got->at(0).FID, 7);
            EXPECT_EQ(got->at(1).FEmail, QStringLiteral("cy@x.test"));
        }
    }

    Server.OnEnvelope(QStringLiteral("/v6/lib/share"), QJsonValue());
    Server.OnEnvelope(QStringLiteral("/v6/lib/unshare"), QJsonValue());
    // Only the e-mail is set, because it is what the sharing requests send for a member.
    TEnterpriseMember bo, cy;
    bo.FEmail = QStringLiteral("bo@x.test");
    cy.FEmail = QStringLiteral("cy@x.test");
    TOutcome add, byEmail, remove;
    N().LibAddMember(&Owner, QStringLiteral("5f01"), {bo, cy}, TextProc(add), FailProc(add));
    Wait(add);
    EXPECT_EQ(add.Success.value_or(QString()), QStringLiteral("Shared successfully."));
    EXPECT_EQ(form(Server.Last()).value("emails"), QStringLiteral("bo@x.test,cy@x.test"));
    EXPECT_EQ(form(Server.Last()).value("id"), QStringLiteral("5f01"));
    N().LibAddMemberByEmail(&Owner, QStringLiteral("5f01"), QStringLiteral("dee@x.test"), TextProc(byEmail),
                            FailProc(byEmail));
    Wait(byEmail);
    EXPECT_EQ(form(Server.Last()).value("emails"), QStringLiteral("dee@x.test"));
    N().LibRemoveMember(&Owner, QStringLiteral("5f01"), {cy, bo}, TextProc(remove), FailProc(remove));
    Wait(remove);
    EXPECT_EQ(remove.Success.value_or(QString()), QStringLiteral("Deleted successfully."));
    EXPECT_EQ(Server.Last().Path, QStringLiteral("/v6/lib/unshare"));
    EXPECT_EQ(form(Server.Last()).value("emails"), QStringLiteral("cy@x.test,bo@x.test"));

    // Refusals carry the service's message; a failed transfer the operation's text.
    Server.OnEnvelope(QStringLiteral("/v6/lib/share"), QJsonValue(), 1, QStringLiteral("Only the owner may change it."));
    Server.On(QStringLiteral("/v6/lib/unshare"), [](const auto &) { return TStandInReply{500, "text/plain", "down"}; });
    // Both requests are under way at once. Each has its own outcome, so it does not matter which
    // reply comes first.
    TOutcome refused, failed;
    N().LibAddMember(&Owner, QStringLiteral("5f01"), {bo}, TextProc(refused), FailProc(refused));
    N().LibRemoveMember(&Owner, QStringLiteral("5f01"), {bo}, TextProc(failed), FailProc(failed));
    Wait(refused);
    Wait(failed);
    EXPECT_EQ(refused.Failure.value_or(QString()), QStringLiteral("Only the owner may change it."));
    EXPECT_EQ(failed.Failure.value_or(QString()), QStringLiteral("Failed to delete sharing members."));
}

} // namespace
