// Team records and their JSON forms, the event dispatcher and the member row.
#include "support/TestSupport.h"
#include "team/data/UEnterpriseData.h"
#include "team/data/UEnterpriseUtils.h"
#include "resources/UHttpUtilsEx.h"

#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// Appends its own name to a log shared by several listeners, so one list shows both which handlers
// ran and in what order. Log is borrowed, so the list must outlive the listeners.
struct TDataListener
{
    QStringList *Log;
    QString Name;
    void OnChange(TDispatcher *) { Log->append(Name); }
};

TEST(TeamDataTest, DispatcherAndChangeEvents)
{
    QStringList log;
    TDataListener a{&log, QStringLiteral("a")}, b{&log, QStringLiteral("b")};
    TProjectInfo p;
    // Three spellings of the name reach one event: the log below holds a single "b" and a single
    // "a", so names are matched without regard to case and the repeated registration of a is
    // dropped.
    p.AddEvent(QStringLiteral("Change"), TDispatchEvent::Of(&a, &TDataListener::OnChange));
    p.AddEvent(QStringLiteral("change"), TDispatchEvent::Of(&a, &TDataListener::OnChange)); // same handler once
    p.AddEvent(QStringLiteral("CHANGE"), TDispatchEvent::Of(&b, &TDataListener::OnChange));
    // Removing a handler from an event that was never registered has no effect; b still answers to
    // Change below.
    p.RemoveEvent(QStringLiteral("Never"), TDispatchEvent::Of(&b, &TDataListener::OnChange));
    p.SetKey(QString());
    EXPECT_TRUE(log.isEmpty()) << "an unchanged key raises nothing";
    p.SetKey(QStringLiteral("k1"));
    EXPECT_EQ(log, (QStringList{"b", "a"})) << "the last added first";
    log.clear();
    // Of these three calls one adds to the log: SetTitle raises no event and the second
    // SetIsPublished repeats the value already held.
    p.SetTitle(QStringLiteral("no event"));
    p.SetIsPublished(true);
    p.SetIsPublished(true);
    EXPECT_EQ(log, (QStringList{"b", "a"}));
    // b was added as "CHANGE" and is removed as "Change", so removal ignores case too. What
    // remains is a alone, once.
    p.RemoveEvent(QStringLiteral("Change"), TDispatchEvent::Of(&b, &TDataListener::OnChange));
    log.clear();
    p.SetPassword(QStringLiteral("pw"));
    EXPECT_EQ(log, QStringList{"a"});
}

TEST(TeamDataTest, JsonForms)
{
    // The platform is written in lower case on purpose: "mtpad" must still be read as MtPad.
    const auto p = TProjectInfo::ParseFromJSON(QJsonObject{{"ID", "s1"},
                                                           {"Title", "T"},
                                                           {"Key", "K"},
                                                           {"Platform", "mtpad"},
                                                           {"UpdateTime", "2024-03-05T10:20:30+02:00"},
                                                           {"Published", true},
                                                           {"IsMine", true},
                                                           {"teamID", 9}});
    EXPECT_EQ(p->ID(), QStringLiteral("s1"));
    EXPECT_EQ(p->Platform(), MtPad);
    // 10:20:30 at an offset of +02:00 is 08:20:30 UTC. QDateTime compares instants, so the check
    // doesn't depend on the zone in which the parsed value is kept.
    EXPECT_EQ(p->UpdateTime(), QDateTime(QDate(2024, 3, 5), QTime(8, 20, 30), Qt::UTC));
    EXPECT_TRUE(p->IsPublished());
    EXPECT_EQ(p->TeamID(), 9);
    EXPECT_EQ(TProjectInfo::ParseFromJSON(QJsonObject{{"Platform", "Phone"}})->Platform(), MtMobile);
    // Clone has to carry over the values read from JSON; a field left out of it would be lost
    // without any error.
    const auto c = p->Clone();
    EXPECT_EQ(c->Key(), QStringLiteral("K"));
    EXPECT_EQ(c->TeamID(), 9);

    TProjectHistoryVersionInfo h;
    // Owner is filled from "Author". The object has no version, which gives 0, and AddTime is the
    // one time it offers.
    h.CreateFrom(QJsonObject{{"AddTime", "2024-01-01T00:00:00Z"}, {"URL", "u"}, {"Author", "Ann"}, {"Message", "m"}});
    EXPECT_EQ(h.Owner, QStringLiteral("Ann"));
    EXPECT_EQ(h.Version, 0);
    EXPECT_TRUE(h.SyncTime.isValid());

    TEnterpriseMemberInfo m;
    m.FName = QStringLiteral("kept");
    // CreateFrom leaves a field alone when its key is absent, so the preset name survives. The
    // role is kept as the text received, even one like "Contributor?".
    m.CreateFrom(QJsonObject{{"id", 4}, {"role", "Contributor?"}});
    EXPECT_EQ(m.FID, 4);
    EXPECT_EQ(m.FName, QStringLiteral("kept"));
    EXPECT_EQ(m.FRole, QStringLiteral("Contributor?"));

    TSyncCheckInfo s;
    EXPECT_FALSE(s.IsNeedUploadData() || s.IsNeedDownloadData() || s.PageHasConflict());
    // The two messages below pair the Remote sets with uploading and the Local sets with
    // downloading. A master to add remotely and a page to remove locally therefore leave both
    // answers false.
    s.MasterRemoteInfo.AddPages << QStringLiteral("m");
    s.PageLocalInfo.RemovePages << QStringLiteral("p");
    EXPECT_FALSE(s.IsNeedUploadData()) << "masters are not uploaded by this question";
    EXPECT_FALSE(s.IsNeedDownloadData()) << "removals are not considered";
    // A master update on the local side and a page removal on the remote side are enough to turn
    // both answers true.
    s.MasterLocalInfo.UpdatePages << QStringLiteral("m");
    s.PageRemoteInfo.RemovePages << QStringLiteral("p");
    EXPECT_TRUE(s.IsNeedUploadData());
    EXPECT_TRUE(s.IsNeedDownloadData());
}

TEST(TeamDataTest, AvatarsPasswordsAndRows)
{
    brim::test::EnsureInterfaceTexts();
    struct TAvatarRow
    {
        QString Name;
        QRgb Color;
        const char *Letter;
    };
    // The letter is the first character of the untrimmed name in upper case: "ab" gives "A", but "
    // bob" gives a space. Names of blanks or control characters give no letter. Colour is decided
    // separately: 21 times "x" shares the colour of an empty name yet still has its "X".
    const TAvatarRow rows[] = {{QString(), 0xFFFF7E59, ""},
                               {QStringLiteral("   "), 0xFFFF7E59, ""},
                               {QStringLiteral("ab"), 0xFF9ACB5B, "A"},
                               {QStringLiteral(" bob"), 0xFF9ACB5B, " "},
                               {QStringLiteral("\tx"), 0xFF9ACB5B, "\t"},
                               {QStringLiteral("\x01\x02"), 0xFFFF7E59, ""},
                               {QString(21, QLatin1Char('x')), 0xFFFF7E59, "X"},
                               {QStringLiteral("张小明"), 0xFF47BDD8, "张"}};
    for (const TAvatarRow &r : rows) {
        // Starts as "?" so that a row expecting an empty letter proves the call cleared the
        // variable and did not just leave it untouched.
        QString letter = QStringLiteral("?");
        EXPECT_EQ(UEnterpriseTypes::GetMemberAvatar(r.Name, letter), r.Color) << r.Name.toStdString();
        EXPECT_EQ(letter, QString::fromUtf8(r.Letter)) << r.Name.toStdString();
    }
    EXPECT_TRUE(UEnterpriseTypes::IsMultiByteText(QStringLiteral(" 张 ")));
    EXPECT_FALSE(UEnterpriseTypes::IsMultiByteText(QStringLiteral(" ab ")));

    // Fifty characters is the longest password accepted here; "a b" is short enough but refused
    // for its space.
    EXPECT_TRUE(UEnterpriseUtils::IsValidSharePassword(QString(50, QLatin1Char('p'))));
    EXPECT_FALSE(UEnterpriseUtils::IsValidSharePassword(QString(51, QLatin1Char('p'))));
    EXPECT_FALSE(UEnterpriseUtils::IsValidSharePassword(QStringLiteral("a b")));

    QListWidget list;
    for (const char *name : {"A", "B", "C"}) {
        // Passing the list as parent puts the row into it, so no addItem is needed and the list
        // deletes the item.
        auto *item = new TMemberListBoxItem(&list);
        TEnterpriseMember m;
        m.FName = QLatin1String(name);
        m.FRole = erAdmin;
        if (QLatin1String(name) == QLatin1String("B"))
            m.FGroupInfo = {2, QStringLiteral("Web")};
        item->SetMemberInfo(m);
        item->setCheckState(QLatin1String(name) == QLatin1String("B") ? Qt::Unchecked : Qt::Checked);
    }
    list.addItem(QStringLiteral("a plain row"));
    // This row is checked but holds no member, so GetCheckedMembers has to pass over it: three of
    // the four rows are checked, and two members come back.
    list.item(3)->setCheckState(Qt::Checked);
    const QList<TEnterpriseMember> checked = UBrimEnterpriseType::GetCheckedMembers(&list);
    ASSERT_EQ(checked.size(), 2);
    // Members are returned from the bottom row up: A in row 0 and C in row 2 come back as C, A.
    EXPECT_EQ(checked[0].FName, QStringLiteral("C"));
    EXPECT_EQ(checked[1].FName, QStringLiteral("A"));
    // The cast holds because the loop above made row 1 as a TMemberListBoxItem. Row 3 is a plain
    // item and must not be cast this way.
    auto *b = static_cast<TMemberListBoxItem *>(list.item(1));
    EXPECT_EQ(b->data(TMemberListBoxItem::rrRoleText).toString(), QStringLiteral("Admin-Web"));
    EXPECT_EQ(list.item(0)->data(TMemberListBoxItem::rrRoleText).toString(), QStringLiteral("Admin"));
    // Changing the type alters the role text at once: a contributor row shows none for an admin,
    // while an owner is still named, without the "-Web" group suffix.
    b->SetItemType(itContributor);
    EXPECT_TRUE(b->data(TMemberListBoxItem::rrRoleText).toString().isEmpty());
    TEnterpriseMember owner = b->MemberInfo();
    owner.FIsProjectOwner = true;
    b->SetMemberInfo(owner);
    EXPECT_EQ(b->data(TMemberListBoxItem::rrRoleText).toString(), QStringLiteral("Owner"));
    EXPECT_EQ(b->data(TMemberListBoxItem::rrAvatarLetter).toString(), QStringLiteral("B"));
}

TEST(TeamDataTest, SignedInWebPagesCarryTheLoginOnlyOverSecureAddresses)
{
    // The token is shared by the whole process, so it is put back at the end. The loop uses
    // EXPECT, not ASSERT, so a failing row can't skip that step.
    const QString saved = UHttpUtilsEx::Token();
    // "+" and "/" have meanings of their own in addresses, so they must arrive escaped: "t+k/1"
    // becomes "t%2Bk%2F1".
    UHttpUtilsEx::SetToken(QStringLiteral("t+k/1"));
    struct TRow
    {
        const char *Template;
        const char *Wanted;
    };
    // Plain http is accepted for the loopback address, where traffic stays on the machine. The
    // refused rows give an empty string, not an address without the login.
    const TRow rows[] = {
        {"https://example.com/team/help?sid=%s", "https://example.com/team/help?sid=t%2Bk%2F1"},
        {"http://127.0.0.1:8080/team/manage?sid=%s", "http://127.0.0.1:8080/team/manage?sid=t%2Bk%2F1"},
        {"http://example.com/team/help?sid=%s", ""}, // the login would travel in clear
        {"file:///tmp/help?sid=%s", ""},
        {"ftp://example.com/help?sid=%s", ""},
        {"", ""},
    };
    for (const TRow &r : rows) {
        EXPECT_EQ(UEnterpriseUtils::SignedInWebPage(QString::fromLatin1(r.Template)), QString::fromLatin1(r.Wanted))
            << r.Template;
    }
    UHttpUtilsEx::SetToken(saved);
}

} // namespace
