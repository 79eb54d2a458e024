// The local template store: the index file, merging the service's lists,
// the category lists and look-ups, and the rules that keep names from the
// service inside the templates folder.
#include "navigation/UBrimTemplateFileManager.h"

#include "pcommon/language/UMessageID.h"
#include "resources/UAppUtils.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Exercises the template store on a real folder: records and categories go in through the Set
// methods, and the checks read them back from memory, from the index file or through a second
// store. The folder is removed before and after each test, since a new store loads whatever index
// it finds there. Records are built in the tests and lent to the store as plain pointers. The
// default locale is put back afterwards because one test changes it.
class TemplateStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        QDir(GetTemplatesDir()).removeRecursively();
        FLocale = QLocale();
    }
    void TearDown() override
    {
        QLocale::setDefault(FLocale);
        QDir(GetTemplatesDir()).removeRecursively();
    }
    // The default time is a fixed moment in UTC, so two records made without a time count as
    // unchanged when lists are merged, and the text in the index does not depend on the machine's
    // time zone.
    static std::unique_ptr<TAbstractTemplate> Record(TBrimTemplateType AType, const QString &AID,
                                                     const QDateTime &AUpdate = QDateTime(QDate(2026, 1, 2),
                                                                                          QTime(3, 4, 5), Qt::UTC))
    {
        std::unique_ptr<TAbstractTemplate> r = NewTemplateOfType(AType);
        r->ID = AID;
        r->Title = "T " + AID;
        r->UpdateTime = AUpdate;
        r->AddTime = AUpdate.addDays(-1);
        return r;
    }
    static QList<const TAbstractTemplate *> Records(std::initializer_list<const TAbstractTemplate *> AList)
    {
        return QList<const TAbstractTemplate *>(AList);
    }
    static void Touch(const QString &APath)
    {
        ASSERT_FALSE(APath.isEmpty());
        ASSERT_TRUE(brim::test::WriteFile(APath, "x"));
    }
    // Puts the third letter of the type name before the ID, so a sample "s1" reads "Ss1" and a
    // project "same" reads "Psame". Pages and projects both give P, so tests that mix them need
    // IDs that tell them apart.
    static QStringList IDs(const TTemplateFileManager &AStore)
    {
        QStringList ids;
        for (const auto &r : AStore.TemplateList())
            ids << TemplateTypeName(r->TemplateType()).mid(2, 1) + r->ID;
        return ids;
    }
    QLocale FLocale;
};

TEST_F(TemplateStoreTest, TheIndexKeepsEveryKindAndItsFields)
{
    {
        // The inner block ends the first store before the second is created, so what is checked
        // below has come back from the index on disk.
        TTemplateFileManager store;
        auto sample = Record(ttSampleTemplate, "s1");
        static_cast<TSampleTemplate *>(sample.get())->PageCount = 7;
        static_cast<TSampleTemplate *>(sample.get())->CategoryID = 3;
        sample->IsLandscape = true;
        sample->TemplatePlatform = MtWeb;
        auto page = Record(ttPageTemplate, "p-1");
        static_cast<TPageTemplate *>(page.get())->LayoutID = 4;
        static_cast<TPageTemplate *>(page.get())->FuncID = 5;
        store.SetTemplateList(ttSampleTemplate, Records({sample.get()}));
        store.SetTemplateList(ttPageTemplate, Records({page.get()}));
        // The same entry is passed twice and under tcTemplate on purpose: it must come back once,
        // and as tcSample.
        store.SetSampleCategory({{tcTemplate, 9, "Shops"}, {tcTemplate, 9, "Shops"}});
        store.SetPageCategory({{tcPage, 2, "Login"}});
    }
    TTemplateFileManager again;
    ASSERT_EQ(IDs(again), (QStringList{"Ss1", "Pp-1"}));
    const auto *s = dynamic_cast<TSampleTemplate *>(again.TemplateList()[0].get());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->PageCount, 7);
    EXPECT_EQ(s->CategoryID, 3);
    EXPECT_TRUE(s->IsLandscape);
    EXPECT_EQ(s->TemplatePlatform, MtWeb);
    EXPECT_EQ(s->UpdateTime, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    const auto *p = dynamic_cast<TPageTemplate *>(again.TemplateList()[1].get());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->LayoutID, 4);
    EXPECT_EQ(p->FuncID, 5);
    // An example category lands in its own list (once) and the combined one only.
    EXPECT_EQ(again.SampleCategoryList(), (QList<TTemplateTypeIDItem>{{tcSample, 9, "Shops"}}));
    EXPECT_TRUE(again.ProjectCategoryList().isEmpty());
    // The two entries are Shops and Login, so the repeated Shops is folded together here as well.
    EXPECT_EQ(again.TemplateTypeList().size(), 2);
    const QString text = QString::fromUtf8(brim::test::ReadFile(TTemplateFileManager::GetIndexFileName()));
    EXPECT_TRUE(text.contains("updateTime=\"2026-01-02T03:04:05Z\"")) << text.toStdString();
    // The attribute name is pinned exactly as spelled, because index files already written carry
    // it.
    EXPECT_TRUE(text.contains("isLandescape=\"True\""));
}

TEST_F(TemplateStoreTest, BadRecordsAreSkippedNotTheRest)
{
    QDir().mkpath(GetTemplatesDir());
    // The records differ in what they lack. A missing type falls back to a sample and an unknown
    // platform to MtMobile, while an ID with a path in it or an unreadable date drops the record.
    // The last template has no date at all and is still kept, so absent and unreadable are
    // different cases.
    ASSERT_TRUE(brim::test::WriteFile(TTemplateFileManager::GetIndexFileName(), R"(<templates>
  <templateItem ID="plain" title="No kind"/>
  <templateItem templateType="ttProjectTemplate" ID="../x" title="Escape"/>
  <templateItem templateType="ttProjectTemplate" ID="bad-date" updateTime="not a date"/>
  <templateItem templateType="ttProjectTemplate" ID="after" title="After" platform="Nonsense"/>
  <projectCategoryItem ID="12" title="Travel"/>
</templates>)"));
    TTemplateFileManager store;
    EXPECT_EQ(IDs(store), (QStringList{"Splain", "Pafter"})) << "no kind means an example";
    EXPECT_EQ(store.TemplateList()[1]->TemplatePlatform, MtMobile);
    EXPECT_EQ(store.ProjectCategoryList().size(), 1);
}

TEST_F(TemplateStoreTest, ADateWrittenUnderOneLocaleReadsUnderAnother)
{
    const QDateTime when(QDate(2026, 11, 30), QTime(23, 15, 0), Qt::UTC);
    // The index is written under German and read under Japanese settings, whose usual date orders
    // differ, so a date stored in regional form would not survive the trip.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        TTemplateFileManager store;
        auto r = Record(ttProjectTemplate, "loc", when);
        store.SetTemplateList(ttProjectTemplate, Records({r.get()}));
    }
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    TTemplateFileManager again;
    ASSERT_EQ(again.TemplateList().size(), 1u);
    EXPECT_EQ(again.TemplateList()[0]->UpdateTime, when);
    // An index of the old kind, in the regional format, is still read.
    bool ok = false;
    const QString local = QLocale::system().toString(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)), QLocale::ShortFormat);
    // The short format can leave out the seconds, so the result is checked for being valid and not
    // compared with the original time.
    EXPECT_TRUE(TTemplateFileManager::IndexTextToDate(local, &ok).isValid()) << local.toStdString();
    EXPECT_TRUE(ok);
}

TEST_F(TemplateStoreTest, MergingKeepsUnchangedFilesAndDropsChangedAndGoneOnes)
{
    TTemplateFileManager store;
    auto same = Record(ttProjectTemplate, "same");
    auto changed = Record(ttProjectTemplate, "changed");
    auto gone = Record(ttProjectTemplate, "gone");
    auto page = Record(ttPageTemplate, "page");
    store.SetTemplateList(ttProjectTemplate, Records({same.get(), changed.get(), gone.get()}));
    store.SetTemplateList(ttPageTemplate, Records({page.get()}));
    // Every record gets both files, so that the later checks can tell files that were kept from
    // files that were removed.
    for (const auto &r : store.TemplateList()) {
        Touch(r->LocalFilePath());
        Touch(r->LocalThumbPath());
    }
    // These paths must be taken before the merge, as afterwards "gone" can no longer be looked up.
    const QString changedFile = store.FindTemplate(ttProjectTemplate, "changed")->LocalFilePath();
    const QString goneThumb = store.FindTemplate(ttProjectTemplate, "gone")->LocalThumbPath();

    // The same ID with a time 60 seconds later is what makes the record count as changed.
    auto newer = Record(ttProjectTemplate, "changed", changed->UpdateTime.addSecs(60));
    auto fresh = Record(ttProjectTemplate, "fresh");
    auto unsafe = Record(ttProjectTemplate, "../../x");
    store.SetTemplateList(ttProjectTemplate, Records({same.get(), newer.get(), fresh.get(), unsafe.get()}));
    // Unchanged records and those of another kind keep their places. The changed one is taken out
    // and added again at the end with the new one, in the reverse of the order passed, and the
    // record whose ID holds a path is left out.
    EXPECT_EQ(IDs(store), (QStringList{"Psame", "Ppage", "Pfresh", "Pchanged"}));
    EXPECT_TRUE(store.FindTemplate(ttProjectTemplate, "same")->IsDownload());
    EXPECT_FALSE(store.FindTemplate(ttProjectTemplate, "changed")->IsDownload());
    EXPECT_FALSE(QFile::exists(changedFile));
    EXPECT_FALSE(QFile::exists(goneThumb));

    // An empty list of a kind removes that kind only.
    store.SetTemplateList(ttProjectTemplate, Records({}));
    EXPECT_EQ(IDs(store), (QStringList{"Ppage"}));
    EXPECT_TRUE(store.FindTemplate(ttPageTemplate, "page")->IsDownload());
}

TEST_F(TemplateStoreTest, NamesFromTheServiceStayInsideTheTemplatesFolder)
{
    // The closing slash matters: without it, a neighbouring folder whose name merely begins the
    // same way would pass the startsWith check.
    const QString root = QDir(GetTemplatesDir()).absolutePath() + "/";
    // An ID is accepted or refused as it stands, while a title is cleaned. Separators, reserved
    // characters and leading dots are dropped, so "../../../etc/passwd" becomes "etcpasswd", and a
    // title of dots alone leaves nothing, so the ID "abc" serves as the file name.
    const struct
    {
        QString ID, Title;
        bool Refused;
        QString File;
    } cases[] = {
        {"abc_1", "Shop", false, "project/abc_1/Shop.bl"},
        {"abc", "../../../etc/passwd", false, "project/abc/etcpasswd.bl"},
        {"abc", "a/b\\c:d*e?f\"g<h>i|", false, "project/abc/abcdefghi.bl"},
        {"abc", "...", false, "project/abc/abc.bl"},
        {"../x", "Escape", true, ""},
        {"a b", "Space", true, ""},
        {"", "Empty", true, ""},
    };
    for (const auto &c : cases) {
        auto r = Record(ttProjectTemplate, c.ID);
        r->Title = c.Title;
        EXPECT_EQ(TAbstractTemplate::IsSafeID(c.ID), !c.Refused) << c.ID.toStdString();
        if (c.Refused) {
            // A refused ID gives empty paths, so callers must check for an empty path before they
            // open or delete anything.
            EXPECT_TRUE(r->LocalFilePath().isEmpty());
            EXPECT_TRUE(r->LocalThumbPath().isEmpty());
        } else {
            const QString path = r->LocalFilePath();
            EXPECT_TRUE(path.startsWith(root));
            EXPECT_EQ(path.mid(root.size()), c.File) << c.Title.toStdString();
        }
    }
    auto page = Record(ttPageTemplate, "pg");
    // Spaces are allowed in a title though not in an ID. Page thumbnails share one folder and are
    // named by ID, so two pages with the same title do not collide.
    EXPECT_EQ(page->LocalFilePath().mid(root.size()), "page/pg/T pg.bx");
    EXPECT_EQ(page->LocalThumbPath().mid(root.size()), "page/thumb/pg.png");
    EXPECT_TRUE(QDir(root + "page/thumb").exists()) << "the folders are made";
}

TEST_F(TemplateStoreTest, CategoryLookUps)
{
    TTemplateFileManager store;
    store.SetPageCategory({{tcTemplate, 1, "Login"}, {tcPage, 2, "List"}});
    store.SetTemplateCategory({{tcTemplate, 1, "Login"}});
    const QString all = MessageStrs[msgTemplateCategoryAll];
    ASSERT_FALSE(all.isEmpty());
    // -2 is the answer for the "all" entry and -1 for a title that is not found. The look-up stays
    // within the kind asked for, so "Login" under tcSample gives -1 although other lists hold it.
    EXPECT_EQ(store.GetTemplateTypeIDByTitle(tcPage, all), -2);
    EXPECT_EQ(store.GetTemplateTypeIDByTitle(tcPage, "List"), 2);
    EXPECT_EQ(store.GetTemplateTypeIDByTitle(tcPage, "Nothing"), -1);
    EXPECT_EQ(store.GetTemplateTypeIDByTitle(tcSample, "Login"), -1);
    EXPECT_EQ(store.GetTemplateTypeTileByID(tcPage, -2), all);
    EXPECT_EQ(store.GetTemplateTypeTileByID(tcTemplate, 1), "Login");
    // An unknown ID gives empty text.
    EXPECT_EQ(store.GetTemplateTypeTileByID(tcPage, 99), "");
    // Replacing one kind leaves the others in the combined list.
    store.SetPageCategory({});
    // The template category's Login survives although the page list held an entry with the same ID
    // and title.
    EXPECT_EQ(store.TemplateTypeList(), (QList<TTemplateTypeIDItem>{{tcTemplate, 1, "Login"}}));
}

} // namespace
