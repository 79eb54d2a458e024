// The style library share dialog against a stand-in service: loading keeps
// everything disabled, a failed first list leaves adding off, removing the
// ticked members sends one request and updates the count, and the member
// list keeps one entry per member.
#include "libraries/styles/UComStyleLibrarySyncManager.h"
#include "support/UserInput.h"
#include "libraries/styles/UEnterpriseStyleShareDlg.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"
#include "team/data/UEnterpriseUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEnterpriseMember StyleShareMember(qint64 AID, const char *AName)
{
    TEnterpriseMember m;
    m.FID = AID;
    m.FName = QString::fromLatin1(AName);
    m.FEmail = m.FName + QStringLiteral("@team.test");
    return m;
}

// One element of the "users" array. The outer QString() forces a plain string, because with Qt's
// string builder switched on the sum would be a builder object instead.
QJsonObject StyleShareUserJson(qint64 AID, const char *AName)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), AID);
    o.insert(QStringLiteral("name"), QString::fromLatin1(AName));
    o.insert(QStringLiteral("email"), QString(QString::fromLatin1(AName) + QStringLiteral("@team.test")));
    return o;
}

// The HTTP status is 200 even for refusals, so the "code" value in the body alone tells success
// from failure in these tests.
brim::test::TStandInReply StyleShareJson(const QJsonObject &AObject)
{
    return {200, "application/json; charset=utf-8", QJsonDocument(AObject).toJson(QJsonDocument::Compact)};
}

QStringList StyleShareNames(const QList<TEnterpriseMember> &AMembers)
{
    QStringList names;
    for (const TEnterpriseMember &m : AMembers)
        names << m.FName;
    return names;
}

// One model runs through all four rows. From ann, bob, adding ann again gives bob, ann; adding cy
// and bob then drops the old bob and appends both, giving ann, cy, bob. Removing id 3 takes cy out
// although the given name is "someone", and the unknown id 9 changes nothing.
TEST(StyleShareModelTest, AddingAndRemovingKeepOneEntryPerMember)
{
    TComStyleLibraryShareModel model;
    model.RefreshMemberList({StyleShareMember(1, "ann"), StyleShareMember(2, "bob")});
    struct
    {
        const char *Name;
        bool Add;
        QList<TEnterpriseMember> Given;
        QStringList After;
    } rows[] = {
        {"a member again moves to the end", true, {StyleShareMember(1, "ann")}, {"bob", "ann"}},
        {"new and known ones", true, {StyleShareMember(3, "cy"), StyleShareMember(2, "bob")}, {"ann", "cy", "bob"}},
        {"by id alone", false, {StyleShareMember(3, "someone")}, {"ann", "bob"}},
        {"someone never there", false, {StyleShareMember(9, "zed")}, {"ann", "bob"}},
    };
    // Each row starts from the list the row before left.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.Name);
        if (r.Add)
            model.AddMember(r.Given);
        else
            model.RemoveMember(r.Given);
        // The names are compared in order, so a member kept at its old place would fail here even
        // with the right count.
        EXPECT_EQ(StyleShareNames(model.Members()), r.After);
        EXPECT_EQ(model.MemberCount(), r.After.size());
    }
}

class StyleShareDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        // A fatal failure here skips the test body, but TearDown still runs, so it has to cope
        // with Index and Cloud not yet made.
        ASSERT_TRUE(Server.StartAsService());
        UHttpUtilsEx::SetToken(QStringLiteral("share-token"));
        Index = std::make_unique<TStyleLibraryIndex>(Dir.filePath(QStringLiteral("styles")));
        Cloud = std::make_unique<TComStyleLibraryCloudManager>(Index.get(), QStringLiteral("me@team.test"));
        // The hook is static and captures this fixture, so it must not outlive it; TearDown clears
        // it.
        TComStyleLibraryShareModel::CloudProc = [this] { return Cloud.get(); };
        Lib.ID = QStringLiteral("AAAAAAAA-0000-0000-0000-0000000000E1");
        Lib.LibID = QStringLiteral("c1");
        Lib.Name = QStringLiteral("Brand");
    }
    void TearDown() override
    {
        // The hook goes first, so the model has no way to reach the manager once the next line
        // destroys it.
        TComStyleLibraryShareModel::CloudProc = nullptr;
        Cloud.reset();
        // Token, settings provider and addresses belong to the process and not to the fixture, so
        // they are reset for whichever test runs next.
        UHttpUtilsEx::SetToken(QString());
        SetServiceSettingsProvider(nullptr);
        TURLHelper::LoadURLs(mslEnglish);
    }
    // The list is captured by value because the handler runs later, from the event loop, when the
    // argument is gone.
    void ServeShared(const QJsonArray &AUsers)
    {
        Server.On(QStringLiteral("/v6/style/sharedUsers"),
                  [AUsers](const auto &) { return StyleShareJson({{"code", 0}, {"users", AUsers}}); });
    }
    // The click goes to the viewport because visualItemRect gives viewport coordinates and an item
    // view takes its mouse input there. The row must exist.
    void ClickRow(TFrm_EnterpriseStyleShareDlg &ADlg, int ARow)
    {
        QListWidget *list = ADlg.Lst_User;
        brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(ARow)).center());
    }

    // Members are destroyed in reverse order, so the manager goes before the index it points to,
    // and the index before its folder.
    brim::test::ServiceStandIn Server;
    QTemporaryDir Dir;
    std::unique_ptr<TStyleLibraryIndex> Index;
    std::unique_ptr<TComStyleLibraryCloudManager> Cloud;
    TLibraryRec Lib;
};

TEST_F(StyleShareDialogTest, LoadingKeepsEverythingOffThenShowsTheMembersAndTheCount)
{
    brim::test::TStandInReply held = StyleShareJson(
        {{"code", 0}, {"users", QJsonArray{StyleShareUserJson(2, "ann"), StyleShareUserJson(3, "bob")}}});
    // A held reply freezes the dialog in its loading state until ReleaseHeld, so the checks in
    // between do not depend on timing.
    held.Hold = true;
    Server.On(QStringLiteral("/v6/style/sharedUsers"), [held](const auto &) { return held; });
    TFrm_EnterpriseStyleShareDlg dlg;
    dlg.SetLibInfo(Lib);
    dlg.show();
    EXPECT_EQ(dlg.Lab_Name->text(), QStringLiteral("Brand"));
    // Once the request has arrived the load is surely under way, and only then does the disabled
    // state mean anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Server.Count() == 1; }, 60000));
    EXPECT_TRUE(dlg.IsBusy());
    EXPECT_FALSE(dlg.Btn_Add->isEnabled());
    EXPECT_FALSE(dlg.Btn_Remove->isEnabled());
    EXPECT_FALSE(dlg.Lay_Background->isEnabled());
    EXPECT_TRUE(dlg.AniIndicator_Progress->isVisible());
    Server.ReleaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.IsLoaded(); }, 60000));
    EXPECT_FALSE(dlg.IsBusy());
    EXPECT_FALSE(dlg.AniIndicator_Progress->isVisible());
    EXPECT_TRUE(dlg.Btn_Add->isEnabled());
    // Removing stays off after the load because no row is ticked yet.
    EXPECT_FALSE(dlg.Btn_Remove->isEnabled());
    EXPECT_EQ(dlg.Lst_User->count(), 2);
    EXPECT_EQ(dlg.Lab_ShareCount->text(), QStringLiteral("2 shares"));
    EXPECT_FALSE(dlg.Lab_NoMember->isVisible());
    EXPECT_EQ(dlg.ShareCount(), 2);

    // The view keeps one row per member when a member is added again.
    dlg.AddMember({StyleShareMember(3, "bob")});
    EXPECT_EQ(dlg.Lst_User->count(), 2);
}

TEST_F(StyleShareDialogTest, AFailedFirstListKeepsAddingOffAndTheCountUnknown)
{
    Server.On(QStringLiteral("/v6/style/sharedUsers"), [](const auto &) {
        return StyleShareJson({{"code", 1}, {"message", "Not+today."}});
    });
    TFrm_EnterpriseStyleShareDlg dlg;
    dlg.SetLibInfo(Lib);
    dlg.show();
    // The wait is on IsBusy, because IsLoaded stays false after a failed first list and waiting
    // for it would run into the timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.IsBusy(); }, 60000));
    EXPECT_FALSE(dlg.LastToast().isEmpty());
    EXPECT_FALSE(dlg.Btn_Add->isEnabled());
    EXPECT_FALSE(dlg.IsLoaded());
    EXPECT_EQ(dlg.Lst_User->count(), 0);
}

TEST_F(StyleShareDialogTest, RemovingTheTickedMembersSendsOneRequestAndUpdatesTheCount)
{
    ServeShared({StyleShareUserJson(2, "ann"), StyleShareUserJson(3, "bob"), StyleShareUserJson(4, "cy")});
    int unshares = 0;
    QByteArray emails;
    // The handler writes to locals by reference, counting requests and keeping the body of the
    // "emails" part for the checks below.
    Server.On(QStringLiteral("/v6/style/unshare"), [&](const brim::test::TRecordedRequest &R) {
        ++unshares;
        for (const brim::test::TRecordedPart &p : R.Parts())
            if (p.Name == "emails")
                emails = p.Body;
        return StyleShareJson({{"code", 0}});
    });
    TFrm_EnterpriseStyleShareDlg dlg;
    dlg.SetLibInfo(Lib);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.IsLoaded(); }, 60000));
    ClickRow(dlg, 0);
    EXPECT_TRUE(dlg.Btn_Remove->isEnabled());
    ClickRow(dlg, 0);
    EXPECT_FALSE(dlg.Btn_Remove->isEnabled()) << "unticking the only ticked row";
    // Rows 0 and 2 end up ticked, which are ann and cy; bob in row 1 must survive.
    ClickRow(dlg, 0);
    ClickRow(dlg, 2);
    brim::test::UserClick(dlg.Btn_Remove, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.IsBusy(); }, 60000));
    EXPECT_EQ(unshares, 1);
    // One request carries both addresses, joined by a comma with the lower row first: cy from row
    // 2, then ann from row 0.
    EXPECT_EQ(emails, QByteArray("cy@team.test,ann@team.test"));
    EXPECT_EQ(dlg.LastToast(), MessageStrs[msgEnterpriseLibUnShareSucceedHint]);
    ASSERT_EQ(dlg.Lst_User->count(), 1);
    EXPECT_EQ(static_cast<TMemberListBoxItem *>(dlg.Lst_User->item(0))->MemberInfo().FName, QStringLiteral("bob"));
    EXPECT_EQ(dlg.Lab_ShareCount->text(), QStringLiteral("1 shares"));
    EXPECT_FALSE(dlg.Btn_Remove->isEnabled());

    // A refused removal keeps the list and the count.
    Server.On(QStringLiteral("/v6/style/unshare"),
              [](const auto &) { return StyleShareJson({{"code", 1}, {"message", "Refused."}}); });
    // The new handler replaces the old one for this path. Bob, the one left, now sits in row 0 and
    // gets ticked.
    ClickRow(dlg, 0);
    brim::test::UserClick(dlg.Btn_Remove, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.IsBusy(); }, 60000));
    EXPECT_EQ(dlg.Lst_User->count(), 1);
    EXPECT_EQ(dlg.ShareCount(), 1);
    EXPECT_NE(dlg.LastToast(), MessageStrs[msgEnterpriseLibUnShareSucceedHint]);

    // Removing the last one shows the empty hint.
    Server.On(QStringLiteral("/v6/style/unshare"), [](const auto &) { return StyleShareJson({{"code", 0}}); });
    // Bob's tick survived the refusal, so the button works without another click on the row; such
    // a click would untick him.
    brim::test::UserClick(dlg.Btn_Remove, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.IsBusy() && dlg.Lst_User->count() == 0; }, 60000));
    EXPECT_EQ(dlg.Lab_ShareCount->text(), QStringLiteral("0 shares"));
    EXPECT_TRUE(dlg.Lab_NoMember->isVisible());
}

} // namespace
