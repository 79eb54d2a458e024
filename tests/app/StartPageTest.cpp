// The start page: recent projects, the project-type tab, and the news
// teaser with its cache and the web service's reply.
#include "app/FrameStartup.h"
#include "support/UserInput.h"
#include "libs/vxcoms/VxTabButtons.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UHistoryProjectManager.h"
#include "resources/UAppUtils.h"
#include "resources/UURLHelper.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikHttpUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <pugixml.hpp>

namespace {

class StartPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Dir.isValid());
        // The recent list is shared by the whole process, and entries of an earlier test would
        // shift the rows expected here.
        THistoryProjectManager::Instance()->CleanAll();
        // Without a cache file the news starts from its built-in article, whatever an earlier test
        // has saved.
        QFile::remove(GetBlogDir() + QStringLiteral("/index.xml"));
    }
    void TearDown() override { THistoryProjectManager::Instance()->CleanAll(); }

    QString MakeFile(const QString &AName)
    {
        const QString path = Dir.filePath(AName);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // One byte is enough, as the list only needs the file to exist.
        EXPECT_TRUE(brim::test::WriteFile(path, "x"));
        return path;
    }
    QTemporaryDir Dir;
};

TEST_F(StartPageTest, ListsTheFirstTenExistingRecentProjects)
{
    QStringList order; // newest first
    for (int i = 0; i < 15; ++i)
        order << MakeFile(QStringLiteral("p%1.bl").arg(i, 2, 10, QLatin1Char('0')));
    // Added from last to first, because the newest entry goes to the front; the list then reads
    // p00 to p14, the same as order.
    for (int i = order.size() - 1; i >= 0; --i)
        THistoryProjectManager::Instance()->AddProject(order[i]);
    ASSERT_EQ(THistoryProjectManager::Instance()->HistoryList(), order);
    for (int gone : {1, 4, 6})
        QFile::remove(order[gone]);

    TFrameStartup frame;
    frame.resize(1000, 700);
    frame.RefreshHistoryProjectList();
    const QList<QLabel *> rows = frame.HistoryRows();
    ASSERT_EQ(rows.size(), 10);
    // Files 1, 4 and 6 are gone. They are skipped without using up one of the ten places, so the
    // rows reach as far as number 12.
    const int expected[] = {0, 2, 3, 5, 7, 8, 9, 10, 11, 12};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(rows[i]->property("TagString").toString(), order[expected[i]]) << i;
        // Rows are 36 high and follow each other without a gap where a missing file was left out.
        EXPECT_EQ(rows[i]->y(), 36 * i);
        EXPECT_EQ(rows[i]->height(), 36);
        // A personal project shows its name without the extension.
        EXPECT_EQ(rows[i]->property("FullText").toString(), QStringLiteral("p%1").arg(expected[i], 2, 10, QLatin1Char('0')));
    }
    // The missing ones stay in the recent list.
    EXPECT_EQ(THistoryProjectManager::Instance()->HistoryList().size(), 15);
}

TEST_F(StartPageTest, RowTextsAndTheirMenu)
{
    // A .blt project is shown in braces and has no folder to open. The extension is matched
    // without regard to case, so "Shop.BL" loses it, while an unknown one such as .txt stays in
    // the name.
    struct Row
    {
        const char *File;
        const char *Text;
        bool OpenDir;
    } rows[] = {{"Team plan.blt", "{ Team plan }", false}, {"Shop.BL", "Shop", true}, {"notes.txt", "notes.txt", true}};
    for (const Row &r : rows)
        THistoryProjectManager::Instance()->AddProject(MakeFile(QLatin1String(r.File)));
    TFrameStartup frame;
    frame.resize(1000, 700);
    frame.RefreshHistoryProjectList();
    const QList<QLabel *> labels = frame.HistoryRows();
    ASSERT_EQ(labels.size(), 3);
    for (const Row &r : rows) {
        QLabel *row = nullptr;
        // Rows are found by the end of their path and not by position, since the list shows the
        // newest first and so reverses the order of adding.
        for (QLabel *l : labels)
            if (l->property("TagString").toString().endsWith(QLatin1String(r.File)))
                row = l;
        ASSERT_NE(row, nullptr) << r.File;
        EXPECT_EQ(row->property("FullText").toString(), QLatin1String(r.Text));
        frame.PrepareRowMenu(row);
        EXPECT_EQ(frame.Mem_OpenDir->isVisible(), r.OpenDir) << r.File;
    }
    // Removing a row through its menu rebuilds the list from the change message.
    frame.show();
    frame.PrepareRowMenu(labels.first());
    // Read before the action runs, because removing the project rebuilds the rows. The labels
    // collected above must not be used after that.
    const QString removed = frame.MenuRowPath();
    frame.Mem_RemoveProject->trigger();
    // Checked without a wait, so the rebuild has to happen within the trigger call itself.
    EXPECT_EQ(frame.HistoryRows().size(), 2);
    EXPECT_FALSE(THistoryProjectManager::Instance()->HistoryList().contains(removed));
}

TEST_F(StartPageTest, ClickingARowOpensItsProject)
{
    const QString file = MakeFile(QStringLiteral("Open me.bl"));
    THistoryProjectManager::Instance()->AddProject(file);
    TFrameStartup frame;
    frame.resize(1000, 700);
    frame.show();
    QString opened;
    frame.OnOpenFile = [&opened](const QString &p) { opened = p; };
    frame.RefreshHistoryProjectList();
    ASSERT_EQ(frame.HistoryRows().size(), 1);
    brim::test::UserClick(frame.HistoryRows().first(), Qt::LeftButton);
    // Waits because the project may be opened only after the click has returned.
    EXPECT_TRUE(QTest::qWaitFor([&opened] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, file);
}

TEST_F(StartPageTest, TheChosenTabIsKeptForTheNextStart)
{
    GetAppOption()->StartupProjectTypeIndex = 0;
    {
        TFrameStartup frame;
        EXPECT_FALSE(frame.Lay_PersonalProject->isHidden());
        EXPECT_TRUE(frame.Lay_CollaborationProject->isHidden());
        // Selecting the tab is what writes the option; the frame is then destroyed, so the next
        // one can know the choice only from there.
        frame.SelectTab(1);
        EXPECT_TRUE(frame.Lay_PersonalProject->isHidden());
    }
    EXPECT_EQ(GetAppOption()->StartupProjectTypeIndex, 1);
    TFrameStartup again;
    EXPECT_EQ(again.Tab_Collaboration->SelectedIndex(), 1);
    EXPECT_FALSE(again.Lay_CollaborationProject->isHidden());
    // There are two tabs, 0 and 1, so 2 is the first index out of range and has to throw.
    EXPECT_THROW(again.SelectTab(2), EBrimError);
    // The fixture does not reset this option, so the test puts it back itself.
    GetAppOption()->StartupProjectTypeIndex = 0;
}

TEST_F(StartPageTest, BlogCacheRoundTripAndDamagedFiles)
{
    const QString dir = Dir.filePath(QStringLiteral("blog"));
    {
        // The block ends the first manager before the second is made, so what is read below must
        // have come from the file.
        TBlogInfoManager m(dir);
        EXPECT_TRUE(m.LastServerItem().FLanguage.isEmpty());
        m.Save(QStringLiteral("Grids & guides <new>"), QStringLiteral("50% faster, \"really\""),
               QStringLiteral("https://example.test/a?b=1"), QStringLiteral("/tmp/x.png"));
    }
    TBlogInfoManager read(dir);
    EXPECT_EQ(read.LastServerItem().FTitle, QStringLiteral("Grids & guides <new>"));
    EXPECT_EQ(read.LastServerItem().FDescription, QStringLiteral("50% faster, \"really\""));
    EXPECT_EQ(read.LastServerItem().FURL, QStringLiteral("https://example.test/a?b=1"));
    // Save is given no language; it records that of the interface, which a later start compares
    // with its own.
    EXPECT_EQ(read.LastServerItem().FLanguage, QStringLiteral("en"));
    // Title and description are stored URL-encoded.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(read.CacheFileName().toStdString().c_str()));
    // Reads the raw attribute with pugixml, past the manager's decoding. A space becomes %20, &
    // becomes %26, and the angle brackets %3C and %3E.
    EXPECT_STREQ(doc.child("ServerBlog").child("Item").attribute("title").value(),
                 "Grids%20%26%20guides%20%3Cnew%3E");

    // Three kinds of damage: a cut-off tag, plain text, and a document that defines its own entity
    // and uses it as the title. None of them may yield a title, not even the expanded "boom".
    for (const QByteArray &bad : {QByteArray("<ServerBlog><Item"), QByteArray("not xml at all"),
                                  QByteArray("<!DOCTYPE x [<!ENTITY e \"boom\">]><ServerBlog><Item title=\"&e;\"/></ServerBlog>")}) {
        ASSERT_TRUE(brim::test::WriteFile(read.CacheFileName(), bad));
        TBlogInfoManager damaged(dir);
        EXPECT_TRUE(damaged.LastServerItem().FTitle.isEmpty()) << bad.constData();
        // The built-in article does not depend on the file, so there is still something to fall
        // back on.
        EXPECT_EQ(damaged.DefaultItem().FTitle, QStringLiteral("Brimlake v3.2 Released!"));
    }
}

class BlogServiceTest : public StartPageTest
{
protected:
    void SetUp() override
    {
        // Overriding SetUp replaces the base version, so it has to be called explicitly to get the
        // texts, the empty history and the cleared cache.
        StartPageTest::SetUp();
        ASSERT_TRUE(Server.StartAsService());
    }
    void TearDown() override
    {
        // The provider is cleared before the addresses are loaded again; in the other order they
        // would still be built from the test's settings.
        SetServiceSettingsProvider({});
        TURLHelper::LoadURLs(mslEnglish);
        StartPageTest::TearDown();
    }
    // A frame whose user is signed in with token "tk".
    std::unique_ptr<TFrameStartup> SignedInFrame()
    {
        auto f = std::make_unique<TFrameStartup>();
        // The frame asks these callbacks when it needs them, so they must be set before
        // DoUserLogin starts the request.
        f->IsUserLogin = [] { return true; };
        f->UserToken = [] { return QStringLiteral("tk"); };
        return f;
    }
    brim::test::ServiceStandIn Server;
};

TEST_F(BlogServiceTest, ReplyIsCachedAndItsPictureShown)
{
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        picture.save(&b, "PNG");
    }
    // The handler runs later, from the event loop, so it holds its own copy of the picture bytes.
    Server.On(QStringLiteral("/pic.png"), [png](const brim::test::TRecordedRequest &) {
        brim::test::TStandInReply r;
        r.ContentType = "image/png";
        r.Body = png;
        return r;
    });
    Server.OnEnvelope(QStringLiteral("/v6/article/random"),
                      QJsonObject{{"URL", "https://example.test/post"},
                                  {"title", "<b>Bold</b> news"},
                                  {"description", "desc"},
                                  {"image", QString(Server.BaseURL() + "/pic.png")}});
    auto frame = SignedInFrame();
    frame->DoUserLogin();
    EXPECT_TRUE(frame->IsShowBlog);
    // The picture is the last step, fetched after the reply has named it, so by then the article
    // itself has been handled too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->Img_Blog->pixmap().isNull(); }, 60000));
    // The first request is the one for the article; the picture is asked for only after its reply.
    const auto &req = Server.Requests().front();
    // The login token goes in a header, never into the address.
    EXPECT_EQ(req.Header("Authorization"), QByteArray("Bearer tk"));
    EXPECT_FALSE(req.QueryNames().contains(QStringLiteral("Token")));
    EXPECT_EQ(req.QueryValue(QStringLiteral("clientversion")), QStringLiteral("3.6.1.6"));
    EXPECT_EQ(frame->BlogURL(), QStringLiteral("https://example.test/post"));
    // Shown as text, never as markup; cut to a centred square.
    EXPECT_EQ(frame->Txt_BlogTitle->textFormat(), Qt::PlainText);
    EXPECT_EQ(frame->Txt_BlogTitle->text(), QStringLiteral("<b>Bold</b> news"));
    // The picture is 40 by 20, so the square is limited by the height and comes out as 20 by 20.
    EXPECT_EQ(frame->Img_Blog->pixmap().size(), QSize(20, 20));
    TBlogInfoManager cached;
    EXPECT_EQ(cached.LastServerItem().FTitle, QStringLiteral("<b>Bold</b> news"));
    // The cache holds the path of the downloaded copy and not the web address, so a later start
    // can show the picture without fetching it.
    EXPECT_EQ(cached.LastServerItem().FImageURL, GetTempDir() + QStringLiteral("/Blog.png"));
    // An article of the service is shown.
    EXPECT_FALSE(frame->Lay_Blog->isHidden());
}

TEST_F(BlogServiceTest, AnEmptyAnswerShowsNothingAndKeepsTheCache)
{
    // A service without articles; an article of an earlier start in the cache.
    TBlogInfoManager(GetBlogDir())
        .Save(QStringLiteral("cached"), QStringLiteral("d"), QStringLiteral("https://example.test/cached"),
              MakeFile(QStringLiteral("cached.png")));
    Server.OnEnvelope(QStringLiteral("/v6/article/random"), QJsonObject());
    auto frame = SignedInFrame();
    frame->resize(1000, 700);
    frame->show();
    frame->DoUserLogin();
    // Makes sure a request really is under way; otherwise the wait below would be over at once and
    // prove nothing.
    ASSERT_TRUE(frame->IsBlogRequestPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->IsBlogRequestPending(); }, 60000));
    EXPECT_EQ(Server.Count(), 1);
    // Neither the cached nor the built-in article steps in here: an answer without an article is a
    // valid answer, unlike a refused one.
    EXPECT_TRUE(frame->BlogTitle().isEmpty());
    EXPECT_FALSE(frame->Lay_Blog->isVisible());
    EXPECT_EQ(TBlogInfoManager(GetBlogDir()).LastServerItem().FTitle, QStringLiteral("cached"));
}

TEST_F(BlogServiceTest, AnArticleWithoutAPictureShowsWithTheBuiltInOne)
{
    // The reply has no "image" entry at all, so the frame has to supply a picture of its own.
    Server.OnEnvelope(QStringLiteral("/v6/article/random"),
                      QJsonObject{{"URL", "https://example.test/plain"}, {"title", "Plain news"}, {"description", "d"}});
    auto frame = SignedInFrame();
    frame->resize(1000, 700);
    frame->show();
    frame->DoUserLogin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->IsBlogRequestPending(); }, 60000));
    EXPECT_TRUE(frame->Lay_Blog->isVisible());
    EXPECT_EQ(frame->Txt_BlogTitle->text(), QStringLiteral("Plain news"));
    EXPECT_FALSE(frame->Img_Blog->pixmap().isNull());
    // The teaser links to its article.
    EXPECT_EQ(frame->BlogURL(), QStringLiteral("https://example.test/plain"));
}

TEST_F(BlogServiceTest, RefusedOrUnsafeRepliesFallBack)
{
    struct Case
    {
        const char *Name;
        int Code;
        QJsonObject Payload;
        const char *ExpectedURL;
    } cases[] = {
        {"code 5 keeps the cache", 5, QJsonObject{{"URL", "https://example.test/new"}, {"title", "new"}},
         "https://example.test/cached"},
        {"script link dropped", 0, QJsonObject{{"URL", "javascript:alert(1)"}, {"title", "t"}, {"image", ""}},
         "https://example.test/cached"},
    };
    for (const Case &c : cases) {
        // The cache is written anew for each case, since an accepted reply in one case would
        // otherwise be what the next one falls back on.
        TBlogInfoManager(GetBlogDir())
            .Save(QStringLiteral("cached"), QStringLiteral("d"), QStringLiteral("https://example.test/cached"),
                  MakeFile(QStringLiteral("cached.png")));
        // Replaces the one-byte file that MakeFile just wrote at this path with a picture that can
        // be decoded.
        QImage(8, 8, QImage::Format_ARGB32).save(Dir.filePath(QStringLiteral("cached.png")), "PNG");
        // Forgets the requests of the case before, so the count in the wait below speaks for this
        // case only.
        Server.ClearRequests();
        Server.OnEnvelope(QStringLiteral("/v6/article/random"), c.Payload, c.Code);
        auto frame = SignedInFrame();
        frame->DoUserLogin();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Server.Count() > 0 && !frame->BlogTitle().isEmpty(); }, 60000))
            << c.Name;
        // Leaves a little time for a late result to arrive and overwrite the title or link before
        // they are checked.
        QTest::qWait(50);
        // A refusing code must leave exactly the cached link. With code 0 the reply itself is
        // accepted, and the check is only that its script link is not taken over.
        if (c.Code != 0) {
            EXPECT_EQ(frame->BlogURL(), QLatin1String(c.ExpectedURL)) << c.Name;
        } else {
            EXPECT_FALSE(frame->BlogURL().startsWith(QLatin1String("javascript"))) << c.Name;
        }
    }
}

TEST_F(BlogServiceTest, ForeignLanguageCacheAndNoServiceGiveTheDefault)
{
    const QString dir = GetBlogDir();
    {
        // The block finishes writing before the file is loaded and changed below.
        TBlogInfoManager m(dir);
        m.Save(QStringLiteral("t"), QStringLiteral("d"), QStringLiteral("https://example.test/x"),
               QStringLiteral("/nowhere.png"));
    }
    // Rewrite the language as another client would have stored it.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(QString(dir + QStringLiteral("/index.xml")).toStdString().c_str()));
    // The interface is English here, so an article marked "ja" must be passed over for the
    // built-in one.
    doc.child("ServerBlog").child("Item").attribute("language").set_value("ja");
    ASSERT_TRUE(doc.save_file(QString(dir + QStringLiteral("/index.xml")).toStdString().c_str()));

    TFrameStartup frame; // nobody signed in: no request, the cache speaks
    frame.RefreshBlogInfo(false);
    EXPECT_EQ(Server.Count(), 0);
    EXPECT_EQ(frame.BlogTitle(), QStringLiteral("Brimlake v3.2 Released!"));
    // The built-in article names a resource of the program as its picture, not a file on disk.
    EXPECT_EQ(frame.BlogImageURL(), QStringLiteral("Resource_images_blog_logo"));
}

TEST_F(BlogServiceTest, UnreachableServiceShowsNothingNew)
{
    // Nothing is expected to listen on port 1 of the local machine, so the connection fails. All
    // three regions get the same host, so the outcome does not depend on which one is chosen.
    SetServiceSettingsProvider([] {
        TServiceSettings s;
        s.InternationalApiHost = QStringLiteral("http://127.0.0.1:1");
        s.MainlandApiHost = s.InternationalApiHost;
        s.JapaneseApiHost = s.InternationalApiHost;
        return s;
    });
    // The addresses are worked out when they are loaded, so this must follow the new provider;
    // TearDown undoes both.
    TURLHelper::LoadURLs(mslEnglish);
    auto frame = SignedInFrame();
    frame->DoUserLogin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->BlogTitle().isEmpty(); }, 60000));
    // The title is filled from the built-in article, yet the panel stays hidden: with no reply and
    // no cached article there is no news to show.
    EXPECT_EQ(frame->BlogTitle(), QStringLiteral("Brimlake v3.2 Released!"));
    EXPECT_TRUE(frame->Lay_Blog->isHidden());
}

} // namespace
