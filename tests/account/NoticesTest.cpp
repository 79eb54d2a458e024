// Notices: what a reply adds, which notice pops up a panel, the local cache
// with its rules, read marks, and which links a notice may open.
#include "pcommon/notices/FrameNotice.h"
#include "support/UserInput.h"
#include "pcommon/notices/UNoticesManager.h"
#include "options/UBrimLakeOptions.h"
#include "platform/ShellLauncher.h"
#include "resources/UAppUtils.h"
#include "resources/UURLHelper.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <pugixml.hpp>

namespace {

QJsonObject Notice(const QString &AId, int ALevel, bool ARead = false, const QString &ATitle = QString())
{
    // Text and URL are built from the ID, so a check can tell which notice it sees. The cases
    // expect the add time as 03/05/2024, the day in the reply's own +08:00 offset.
    return QJsonObject{{"ID", AId},
                       {"title", ATitle.isEmpty() ? QString(QStringLiteral("Title ") + AId) : ATitle},
                       {"content", QString(QStringLiteral("Text of ") + AId)},
                       {"level", ALevel},
                       {"readed", ARead},
                       {"URL", QString(QStringLiteral("https://example.org/") + AId)},
                       {"addTime", QStringLiteral("2024-03-05T23:30:00+08:00")},
                       {"abstract", QStringLiteral("")}};
}

QStringList OpenedAddresses;
// Stands in for the system launcher and reports success. The list is at file level because a plain
// function cannot reach the fixture.
bool RecordOpen(const QString &AURL)
{
    OpenedAddresses << AURL;
    return true;
}

class NoticesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Server.StartAsService());
        TNoticesManager::FreeInstance();
        // A file left by an earlier case would be loaded by the first failed fetch.
        QFile::remove(M().LocalCacheFile());
        GetAppOption()->IsPromptNotices = true;
        // The panel position is computed from this size in the closing case.
        Host.resize(1200, 800);
        // Shown, as the main window is: the notice panels lie on it.
        Host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host));
        SetMainForm(&Host);
        // Counts the manager's notifications. The registration belongs to this instance, so a case
        // that frees the manager must register again to go on counting.
        M().RegisterNotifiction(&Listener, [this] { ++Notified; });
        OpenedAddresses.clear();
        brim::platform::SetOpenHookForTests(&RecordOpen);
        // Read marks are sent when a panel closes, so they need an answer in every case.
        Server.OnEnvelope(QStringLiteral("/v6/message/setreaded"), QJsonObject());
    }
    void TearDown() override
    {
        brim::platform::SetOpenHookForTests(nullptr);
        // The path is asked through M(), so the file goes before the instance is freed; the other
        // way round M() would be asking for an instance again.
        QFile::remove(M().LocalCacheFile());
        TNoticesManager::FreeInstance();
        // Host is a member of the fixture and is destroyed with it, so the main form must not keep
        // pointing to it.
        SetMainForm(nullptr);
        GetAppOption()->IsPromptNotices = true;
        SetServiceSettingsProvider(nullptr);
        TURLHelper::LoadURLs(mslEnglish);
    }
    static TNoticesManager &M() { return TNoticesManager::I(); }
    // The answer stays in force for later fetches until another one is set for the same path.
    void Reply(const QJsonArray &ANotices) { Server.OnEnvelope(QStringLiteral("/v6/message/all"), ANotices); }
    // One fetch; true once its answer was taken.
    bool Fetch()
    {
        // Taken before the request starts, so that a quick arrival is not missed.
        const int before = Server.Count();
        M().Start();
        M().LoadRemoteNotices();
        // The higher count only shows that the request arrived; Settle() then waits until its
        // answer has been handled.
        return QTest::qWaitFor([&] { return Server.Count() > before; }, 20000) && Settle();
    }
    static bool Settle()
    {
        // Lets the event loop run first, so that queued work can start a request before the live
        // ones are counted.
        QTest::qWait(20);
        return QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 20000);
    }
    QStringList Ids() const
    {
        QStringList ids;
        for (int i = 0; i < M().Notices().Count(); ++i)
            ids << M().Notices().At(i)->ID();
        return ids;
    }
    QStringList PanelIds() const
    {
        QStringList ids;
        // An entry may be empty once its panel is gone; only live panels are listed.
        for (const auto &p : M().NoticePanels())
            if (p)
                ids << p->NoticeID();
        return ids;
    }

    brim::test::ServiceStandIn Server;
    QWidget Host;
    QObject Listener;
    int Notified = 0;
};

TEST_F(NoticesTest, ARepliedNoticeIsKeptOnceAndNeverReplaced)
{
    // Two entries share the ID "a". The first wins, so the title stays "Title a", and the two
    // notices added cause one notification, not two.
    Reply({Notice(QStringLiteral("a"), 3), Notice(QStringLiteral("a"), 1, false, QStringLiteral("Second a")),
           Notice(QStringLiteral("b"), 4)});
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(Ids(), (QStringList{"a", "b"}));
    EXPECT_EQ(M().Notices().At(0)->Title(), QStringLiteral("Title a"));
    EXPECT_EQ(M().Notices().At(0)->AddTime(), QStringLiteral("03/05/2024"));
    EXPECT_EQ(Notified, 1);
    // Marked here only; the next reply still calls "a" unread and must not undo the mark.
    M().Notices().At(0)->SetIsReaded(true);
    Reply({Notice(QStringLiteral("a"), 3, false, QStringLiteral("Changed")), Notice(QStringLiteral("c"), 3)});
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(Ids(), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(M().Notices().At(0)->IsReaded());
    EXPECT_EQ(M().Notices().At(0)->Title(), QStringLiteral("Title a"));
    EXPECT_EQ(Notified, 2);
    // "a" is read, so "b" and "c" remain.
    EXPECT_EQ(M().NotReadedCount(), 2);
}

TEST_F(NoticesTest, AReplyThatAddsNothingChangesNothing)
{
    Reply({Notice(QStringLiteral("a"), 1)});
    ASSERT_TRUE(Fetch());
    ASSERT_EQ(PanelIds(), QStringList{"a"});
    // The removal serves as a probe: it proves that the first fetch wrote the file, and the file
    // would be back if the second fetch wrote it again.
    ASSERT_TRUE(QFile::remove(M().LocalCacheFile()));
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(Notified, 1);
    EXPECT_EQ(PanelIds(), QStringList{"a"});
    EXPECT_FALSE(QFileInfo::exists(M().LocalCacheFile()));
}

TEST_F(NoticesTest, OnlyFirstLevelOrPromptedSecondLevelNoticesPopUpOnce)
{
    struct Case
    {
        QList<int> Levels;
        bool Prompt;
        QString Panel; // the notice that pops up, empty for none
    };
    // Level 1 wins over an earlier level 2, so {2, 3, 1} gives n2. It also ignores the prompt
    // option, and among equals the first is taken, so {4, 1, 1} without prompting gives n1.
    const Case cases[] = {
        {{3, 4}, true, {}},
        {{2}, true, QStringLiteral("n0")},
        {{2}, false, {}},
        {{2, 3, 1}, true, QStringLiteral("n2")},
        {{4, 1, 1}, false, QStringLiteral("n1")},
    };
    for (const Case &c : cases) {
        // The IDs repeat from case to case; in a kept list the new n0 would be dropped as already
        // known.
        TNoticesManager::FreeInstance();
        GetAppOption()->IsPromptNotices = c.Prompt;
        QJsonArray list;
        for (int i = 0; i < c.Levels.size(); ++i)
            list.append(Notice(QStringLiteral("n%1").arg(i), c.Levels[i]));
        Reply(list);
        ASSERT_TRUE(Fetch());
        EXPECT_EQ(PanelIds(), c.Panel.isEmpty() ? QStringList() : QStringList{c.Panel}) << c.Levels.size();
        // The same notice never has two panels.
        M().ShowNoticePanel(M().NewImportantAndNotReadedNotice());
        // At most one rather than exactly one, since two of the cases have no panel.
        EXPECT_LE(PanelIds().size(), 1);
    }
}

TEST_F(NoticesTest, LevelsOfRepliesAndOfTheCache)
{
    // Only the numbers 1 to 4 are taken as they are. Other numbers, null and even the text "1" end
    // as Level4.
    const std::pair<QJsonValue, TNoticeLevel> json[] = {
        {1, Level1}, {2, Level2}, {3, Level3}, {4, Level4}, {7, Level4}, {0, Level4}, {-3, Level4},
        {QJsonValue(), Level4}, {QStringLiteral("1"), Level4}};
    for (const auto &[value, level] : json) {
        QJsonObject o = Notice(QStringLiteral("x"), 1);
        o.insert(QStringLiteral("level"), value);
        TCustomNotice n;
        n.ParseFromJSON(o);
        EXPECT_EQ(n.Level(), level) << QJsonDocument(QJsonArray{value}).toJson().toStdString();
    }
    // The cache stores levels by name and has its own fallbacks: an unknown name gives Level1, a
    // missing element leaves Level4.
    const std::pair<const char *, TNoticeLevel> cache[] = {
        {"<level>Level3</level>", Level3}, {"<level>Level9</level>", Level1}, {"", Level4}};
    for (const auto &[element, level] : cache) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string((std::string("<notice><ID>x</ID>") + element + "</notice>").c_str()));
        TCustomNotice n;
        n.ParseFromXML(doc.child("notice"));
        EXPECT_EQ(n.Level(), level) << element;
        EXPECT_FALSE(n.IsReaded());
    }
}

TEST_F(NoticesTest, TheCacheIsReadOnlyAfterAFailedFetchAndOnlyWhenItChanged)
{
    // The umlaut, the ampersand and the tag must survive being written to XML and read back.
    Reply({Notice(QStringLiteral("a"), 3, false, QStringLiteral("Ä & <b>"))});
    ASSERT_TRUE(Fetch());
    ASSERT_TRUE(QFileInfo::exists(M().LocalCacheFile()));

    // A failed fetch reads the cache, which keeps the notice as it was ...
    auto failing = [this] {
        Server.On(QStringLiteral("/v6/message/all"), [](const brim::test::TRecordedRequest &) {
            brim::test::TStandInReply r;
            r.Status = 500;
            return r;
        });
    };
    // The new instance starts with an empty list, so the notices found below can only come from
    // the file.
    TNoticesManager::FreeInstance();
    failing();
    M().RegisterNotifiction(&Listener, [this] { ++Notified; });
    Notified = 0;
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(Ids(), QStringList{"a"});
    EXPECT_EQ(M().Notices().At(0)->Title(), QStringLiteral("Ä & <b>"));
    EXPECT_EQ(M().Notices().At(0)->AddTime(), QStringLiteral("03/05/2024"));
    EXPECT_EQ(Notified, 1);
    // ... but not again while it is unchanged ...
    M().Notices().At(0)->SetIsReaded(true);
    // The read mark set above shows whether the file was read: loading it again would bring back
    // the unread state.
    ASSERT_TRUE(Fetch());
    EXPECT_TRUE(M().Notices().At(0)->IsReaded());
    EXPECT_EQ(Notified, 1);
    // ... and again once it changed.
    QFile cache(M().LocalCacheFile());
    ASSERT_TRUE(cache.open(QIODevice::ReadWrite));
    // Only the modification time moves, not the content, so the time alone must trigger the
    // reading. Five seconds ahead makes it differ even where file times are coarse.
    ASSERT_TRUE(cache.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    cache.close();
    ASSERT_TRUE(Fetch());
    // The file still has the notice as unread, and reading it replaces the notice in memory,
    // unlike a reply, which leaves a known notice alone.
    EXPECT_FALSE(M().Notices().At(0)->IsReaded());
    EXPECT_EQ(Notified, 2);

    // A successful fetch never reads it.
    TNoticesManager::FreeInstance();
    Reply({Notice(QStringLiteral("b"), 3)});
    ASSERT_TRUE(Fetch());
    // The cache still held "a" when this fetch began, so its absence shows the file was not used.
    EXPECT_EQ(Ids(), QStringList{"b"});
}

TEST_F(NoticesTest, ADamagedCacheLosesNothingElse)
{
    // The ID is given through an entity declared in the document. The fetch must still finish, and
    // no notice may come out of it.
    ASSERT_TRUE(brim::test::WriteFile(M().LocalCacheFile(),
                                      "<!DOCTYPE x [<!ENTITY e \"boom\">]><notices><notice><ID>&e;</ID></notice></notices>"));
    Server.On(QStringLiteral("/v6/message/all"), [](const brim::test::TRecordedRequest &) {
        brim::test::TStandInReply r;
        r.Status = 500;
        return r;
    });
    ASSERT_TRUE(Fetch());
    EXPECT_TRUE(Ids().isEmpty());
}

TEST_F(NoticesTest, ClosingAPanelMarksItsNoticeReadAndListSelectionOnlyUnread)
{
    Reply({Notice(QStringLiteral("a"), 1), Notice(QStringLiteral("b"), 3, true)});
    ASSERT_TRUE(Fetch());
    ASSERT_EQ(PanelIds(), QStringList{"a"});
    TFrame_Notice *panel = M().NoticePanels().first();
    // QRect's bottomRight() is the last pixel inside, hence the -1: with a margin of 20 the panel
    // ends at 1179, 779 in the 1200 x 800 window.
    EXPECT_EQ(panel->geometry().bottomRight(), QPoint(1200 - 20 - 1, 800 - 20 - 1));
    const int before = Server.Count();
    brim::test::UserClick(panel->Btn_Close, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Server.Count() > before; }, 60000));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Server.Last().Path, QStringLiteral("/v6/message/setreaded"));
    // The first part of the request carries the bare notice ID.
    EXPECT_EQ(Server.Last().Parts().at(0).Body, QByteArray("a"));
    EXPECT_TRUE(M().Notices().At(0)->IsReaded());
    EXPECT_TRUE(PanelIds().isEmpty());

    // The list marks only an unread notice read.
    TFrame_Notices list;
    list.LoadNotices();
    ASSERT_EQ(list.Lst_Notices->count(), 2);
    // Counted after loading, so that only requests caused by the selection would show.
    const int selected = Server.Count();
    list.Lst_Notices->setCurrentRow(1);
    // A request that should not be sent gets time to arrive before the count is compared.
    QTest::qWait(50);
    EXPECT_EQ(Server.Count(), selected);
    EXPECT_EQ(list.Txt_Title->text(), QStringLiteral("Title b"));
}

TEST_F(NoticesTest, NoticeLinksOpenOnlyWebAddresses)
{
    EXPECT_TRUE(OpenNoticeURL(QStringLiteral("https://example.org/a")));
    EXPECT_TRUE(OpenNoticeURL(QStringLiteral("http://example.org/b")));
    // Other schemes, a plain path and an empty address are refused.
    for (const char *bad : {"javascript:alert(1)", "file:///etc/passwd", "mailto:x@example.org", "/tmp/x", ""}) {
        EXPECT_FALSE(OpenNoticeURL(QLatin1String(bad))) << bad;
    }
    // The exact list also shows that no refused address reached the launcher.
    EXPECT_EQ(OpenedAddresses, (QStringList{"https://example.org/a", "http://example.org/b"}));
}

TEST_F(NoticesTest, StopEmptiesTheListAndClosesThePanels)
{
    Reply({Notice(QStringLiteral("a"), 1)});
    ASSERT_TRUE(Fetch());
    ASSERT_EQ(PanelIds().size(), 1);
    EXPECT_TRUE(M().IsStarted());
    M().Stop();
    EXPECT_FALSE(M().IsStarted());
    EXPECT_EQ(M().Notices().Count(), 0);
    EXPECT_TRUE(PanelIds().isEmpty());
    // One notification came from the fetch, the second from Stop() emptying the list.
    EXPECT_EQ(Notified, 2);
}

} // namespace
