// The user library share dialog against a stand-in service: the model keeps
// one entry per member; removing two ticked rows sends both in one request,
// the lower row first, and disables Remove; adding by e-mail (Return in the
// field) reloads the whole list; the share count lands in the library's
// record; a failed list ends the busy state with its text.
#include "libraries/userlibs/FormEnterpriseLibShareDlg.h"
#include "support/UserInput.h"
#include "libraries/userlibs/UBrimUserLibAsset.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"
#include "team/data/UEnterpriseUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEnterpriseMember LibShareMember(qint64 AID, const char *AName)
{
    TEnterpriseMember m;
    m.FID = AID;
    m.FName = QString::fromLatin1(AName);
    m.FEmail = m.FName + QStringLiteral("@team.test");
    return m;
}

// The same member as the service sends it in JSON. The e-mail is formed by the same rule as in
// LibShareMember.
QJsonObject LibShareUser(qint64 AID, const char *AName)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), AID);
    o.insert(QStringLiteral("name"), QString::fromLatin1(AName));
    o.insert(QStringLiteral("email"), QString(QString::fromLatin1(AName) + QStringLiteral("@team.test")));
    return o;
}

// Keeps the list's order, because the tests compare the order of members as well as who is there.
QStringList LibShareNames(const QList<TEnterpriseMember> &AMembers)
{
    QStringList names;
    for (const TEnterpriseMember &m : AMembers)
        names << m.FName;
    return names;
}

// Runs additions and removals one after another on a single model, starting from ann and bob. Each
// row continues from the result of the row before, so the rows cannot be reordered or left out on
// their own.
TEST(UserLibShareModelTest, AddingAndRemovingKeepOneEntryPerMember)
{
    TEnterpriseLibShareModel model;
    model.RefreshMemberList({LibShareMember(1, "ann"), LibShareMember(2, "bob")});
    // In the second row the list is bob, ann; adding cy and bob takes bob out of his old place and
    // puts both at the end, which gives ann, cy, bob. The third row removes cy by ID 3 although
    // the name given is another one.
    const struct
    {
        const char *Name;
        bool Add;
        QList<TEnterpriseMember> Given;
        QStringList After;
    } rows[] = {
        {"a member again moves to the end", true, {LibShareMember(1, "ann")}, {"bob", "ann"}},
        {"new and known ones", true, {LibShareMember(3, "cy"), LibShareMember(2, "bob")}, {"ann", "cy", "bob"}},
        {"by id alone", false, {LibShareMember(3, "someone")}, {"ann", "bob"}},
        {"someone never there", false, {LibShareMember(9, "zed")}, {"ann", "bob"}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.Name);
        if (r.Add)
            model.AddMember(r.Given);
        else
            model.RemoveMember(r.Given);
        EXPECT_EQ(LibShareNames(model.Members()), r.After);
        EXPECT_EQ(model.GetShareMemberCount(), r.After.size());
    }
}

class UserLibShareDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Server.StartAsService());
        UHttpUtilsEx::SetToken(QStringLiteral("share-token"));
        Group = std::make_unique<TBrimUserLibGroup>(true);
        Group->SetTestModeBrimData(Dir.filePath(QStringLiteral("user")));
        ASSERT_TRUE(Group->Load());
        Lib = Group->CreateLib(QStringLiteral("Brand"), QString());
        ASSERT_NE(Lib, nullptr);
        // Records "c1" as the library's ID at the service. The dialog sends this ID, not the local
        // one, when it asks for the members.
        ASSERT_TRUE(Group->AfterPublishComplete(Lib->Info().ID, QStringLiteral("c1"), QStringLiteral("1")));
    }
    // Token, settings provider and URLs are set through static or free functions, so they would
    // outlast the fixture and reach later tests.
    void TearDown() override
    {
        UHttpUtilsEx::SetToken(QString());
        SetServiceSettingsProvider(nullptr);
        TURLHelper::LoadURLs(mslEnglish);
    }
    // Sets the member list that the service answers with and counts the requests for it. Calling
    // it again replaces the earlier list. The users are captured by value because the handler runs
    // long after this call has returned.
    void ServeShared(const QJsonArray &AUsers)
    {
        Server.On(QStringLiteral("/v6/lib/SharedUsers"), [this, AUsers](const auto &) {
            ++ListRequests;
            return brim::test::TStandInReply{200, "application/json",
                                             QJsonDocument(QJsonObject{{"code", 0}, {"users", AUsers}}).toJson()};
        });
    }
    // Turns the parts of a multipart request into a map from field name to text. If a name came
    // twice, the later part would win.
    static QHash<QString, QString> Form(const brim::test::TRecordedRequest &ARequest)
    {
        QHash<QString, QString> f;
        for (const auto &p : ARequest.Parts())
            f.insert(QString::fromUtf8(p.Name), QString::fromUtf8(p.Body));
        return f;
    }
    // The click goes to the viewport, since visualItemRect gives its position in viewport
    // coordinates.
    static void ClickRow(TFrm_EnterpriseLibShareDlg &ADlg, int ARow)
    {
        QListWidget *list = ADlg.Lst_User;
        brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(ARow)).center());
    }
    // Keeps the event loop running until the dialog is idle and returns false after 10 seconds. It
    // relies on the dialog being busy as soon as a request is started; otherwise it would return
    // before the reply.
    static bool Settled(TFrm_EnterpriseLibShareDlg &ADlg)
    {
        return QTest::qWaitFor([&] { return !ADlg.IsBusy(); }, 10000);
    }

    QTemporaryDir Dir;
    brim::test::ServiceStandIn Server;
    std::unique_ptr<TBrimUserLibGroup> Group;
    TBrimUserLibAsset *Lib = nullptr;
    // Counted by the handler from ServeShared only, so a test that installs its own reply leaves
    // it at 0.
    int ListRequests = 0;
};

// Follows a removal from the ticked rows through the request to the list, the count label and the
// stored record.
TEST_F(UserLibShareDialogTest, RemovingTwoTickedRowsSendsOneRequestAndTheCountFollows)
{
    ServeShared({LibShareUser(1, "ann"), LibShareUser(2, "bob"), LibShareUser(3, "cy")});
    Server.OnEnvelope(QStringLiteral("/v6/lib/unshare"), QJsonValue());
    TFrm_EnterpriseLibShareDlg dlg;
    dlg.show();
    dlg.SetUserLib(Lib);
    // The dialog must be busy directly after SetUserLib, before any event is handled, or Settled
    // would not wait for the list.
    EXPECT_TRUE(dlg.IsBusy());
    EXPECT_FALSE(dlg.Lay_Background->isEnabled()) << "the content waits for the list";
    ASSERT_TRUE(Settled(dlg));
    EXPECT_EQ(dlg.Lab_Name->text(), QStringLiteral("Brand"));
    EXPECT_EQ(dlg.Lab_ShareCount->text(), QStringLiteral("3 shares"));
    EXPECT_EQ(Server.Last().QueryValue(QStringLiteral("id")), QStringLiteral("c1"));
    EXPECT_EQ(Lib->Info().ShareCount, 3);
    EXPECT_FALSE(dlg.Btn_Remove->isEnabled());
    // Two plain clicks without Ctrl tick both rows: the second click does not undo the first.
    ClickRow(dlg, 0);
    ClickRow(dlg, 2);
    ASSERT_TRUE(dlg.Btn_Remove->isEnabled());
    brim::test::UserClick(dlg.Btn_Remove, Qt::LeftButton);
    ASSERT_TRUE(Settled(dlg));
    EXPECT_EQ(Server.Last().Path, QStringLiteral("/v6/lib/unshare"));
    // Rows 2 and 0 are sent in that order, so cy comes before ann.
    EXPECT_EQ(Form(Server.Last()).value(QStringLiteral("emails")), QStringLiteral("cy@team.test,ann@team.test"));
    EXPECT_EQ(dlg.LastToast(), QStringLiteral("Deleted successfully."));
    ASSERT_EQ(dlg.Lst_User->count(), 1);
    EXPECT_EQ(static_cast<TMemberListBoxItem *>(dlg.Lst_User->item(0))->MemberInfo().FName, QStringLiteral("bob"));
    EXPECT_FALSE(dlg.Btn_Remove->isEnabled());
    EXPECT_EQ(dlg.Lab_ShareCount->text(), QStringLiteral("1 shares"));
    // A second group reads the same folder, so the count it finds was written to disk and is not
    // just held in Lib.
    TBrimUserLibGroup again(true);
    again.SetTestModeBrimData(Dir.filePath(QStringLiteral("user")));
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.FindLib(Lib->Info().ID)->Info().ShareCount, 1) << "the record keeps the count";
}

// Starts with an empty list, tries text that is no e-mail address, and then adds a valid one. The
// first attempt must stay local; the second must send the address and then fetch the list again.
TEST_F(UserLibShareDialogTest, AddingByEmailReloadsTheListAndABadAddressSendsNothing)
{
    ServeShared({});
    Server.OnEnvelope(QStringLiteral("/v6/lib/share"), QJsonValue());
    TFrm_EnterpriseLibShareDlg dlg;
    dlg.show();
    dlg.SetUserLib(Lib);
    ASSERT_TRUE(Settled(dlg));
    EXPECT_EQ(dlg.Lab_ShareCount->text(), QStringLiteral("0 shares"));
    EXPECT_TRUE(dlg.Lab_NoMember->isVisible());
    EXPECT_EQ(dlg.Lab_NoMember->text(), QStringLiteral("You have not shared the library to anyone."));
    EXPECT_TRUE(dlg.Lab_Prompt->isVisible());

    // Taken before the typing, so that equality afterwards proves that the bad address caused no
    // request.
    const int sent = Server.Count();
    QTest::keyClicks(dlg.Edt_UserEmail, QStringLiteral("dee at team"));
    EXPECT_FALSE(dlg.Lab_Prompt->isVisible());
    QTest::keyClick(dlg.Edt_UserEmail, Qt::Key_Return);
    EXPECT_EQ(Server.Count(), sent);
    EXPECT_EQ(dlg.LastToast(), QStringLiteral("Please enter a correct email account."));
    EXPECT_TRUE(dlg.isVisible()) << "Return in the field does not close the dialog";

    // The new list is in place before the address is sent. dee can therefore appear only through a
    // fresh request and not from the answer that was already loaded.
    ServeShared({LibShareUser(4, "dee")});
    dlg.Edt_UserEmail->clear();
    QTest::keyClicks(dlg.Edt_UserEmail, QStringLiteral("dee@team.test"));
    const int lists = ListRequests;
    QTest::keyClick(dlg.Edt_UserEmail, Qt::Key_Return);
    // Waits for a new list request as well as for the idle state, because being idle alone would
    // not show that a reload took place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ListRequests > lists && !dlg.IsBusy(); }, 60000));
    // Looks through all requests, since the share request is followed by the list request and is
    // no longer the last one.
    bool shared = false;
    for (const auto &r : Server.Requests())
        shared = shared || (r.Path == QLatin1String("/v6/lib/share") && Form(r).value(QStringLiteral("emails")) == QLatin1String("dee@team.test"));
    EXPECT_TRUE(shared);
    ASSERT_EQ(dlg.Lst_User->count(), 1) << "the list comes fresh from the service";
    EXPECT_EQ(dlg.Lab_ShareCount->text(), QStringLiteral("1 shares"));
    EXPECT_FALSE(dlg.Lab_NoMember->isVisible());
}

// The service answers the list with status 500. The dialog has to become usable again and show its
// message, and the library's count must not be overwritten.
TEST_F(UserLibShareDialogTest, AFailedListEndsTheBusyStateWithItsText)
{
    Server.On(QStringLiteral("/v6/lib/SharedUsers"),
              [](const auto &) { return brim::test::TStandInReply{500, "text/plain", "down"}; });
    TFrm_EnterpriseLibShareDlg dlg;
    dlg.show();
    dlg.SetUserLib(Lib);
    ASSERT_TRUE(Settled(dlg));
    EXPECT_EQ(dlg.LastToast(), QStringLiteral("Failed to get members for sharing."));
    EXPECT_TRUE(dlg.Lay_Background->isEnabled());
    EXPECT_EQ(Lib->Info().ShareCount, 0) << "the count stays as it was";
}

} // namespace
