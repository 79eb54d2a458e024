// The page template dialog: which templates fit the open project, the
// categories offered, searching, the remembered category and the hover card.
#include "pages/ProjectManagerFixture.h"
#include "support/UserInput.h"

#include "navigation/FormNewTemplatePage.h"
#include "navigation/UBrimProjectTemplate.h"
#include "options/UBrimLakeOptions.h"
#include "resources/UAppUtils.h"
#include "resources/UURLHelper.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"
#include "vx/VxTestUtil.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// One page record as the store would send it. SetUp() turns each into JSON, with Func sent as the
// category of the content.
struct TNewPageSeed
{
    const char *Id;
    const char *Title;
    const char *Platform;
    int Width;
    int Height;
    int Func;
    const char *ProjectVersion;
    const char *PageVersion;
};

// Mobile 375 wide fits; the rest does not for the reason in its title.
const TNewPageSeed KNewPageSeeds[] = {
    {"p1", "Login Blue", "MtMobile", 375, 667, 21, "2.9", "5.3"},
    {"p2", "login tall", "MtMobile", 375, 1400, 21, "", ""},
    {"p3", "Wide List", "MtMobile", 414, 736, 22, "2.9", "5.3"},
    {"p4", "Settings newer project", "MtMobile", 375, 667, 23, "10.0", "5.3"},
    {"p5", "Web Login", "MtWeb", 1200, 800, 21, "2.9", "5.3"},
    {"p6", "List newer page", "MtMobile", 375, 667, 22, "2.9", "5.4"},
    {"p7", "List Grid", "MtMobile", 375, 667, 22, "2.8", "5.0"},
};

class NewTemplatePageTest : public ProjectManagerTest
{
protected:
    void SetUp() override
    {
        ProjectManagerTest::SetUp();
        ASSERT_TRUE(Server.StartAsService());
        // The store is freed before its folder is removed, so the next call to I() starts without
        // records from an earlier test.
        TTemplateManager::FreeInstance();
        QDir(GetTemplatesDir()).removeRecursively();
        // -2 stands for any category, so the dialog opens on "All".
        GetAppOption()->Template.PageCategoryID = -2;
        QJsonArray pages;
        for (const TNewPageSeed &s : KNewPageSeeds)
            pages.append(QJsonObject{{"id", s.Id},
                                     {"name", s.Title},
                                     {"platform", s.Platform},
                                     {"width", s.Width},
                                     {"height", s.Height},
                                     {"content_category_id", s.Func},
                                     {"project_version", s.ProjectVersion},
                                     {"page_version", s.PageVersion},
                                     {"author_name", "Ann"},
                                     {"updatetime", "2025-01-01T00:00:00Z"}});
        // The total equals the number of records sent, so this one reply is the complete list.
        Server.OnEnvelope("/v6/samplepage/pages", QJsonObject{{"pages", pages}, {"total", int(pages.size())}});
        // Only p4 belongs to Settings, and p4 does not fit the project. That gives the tests a
        // category that exists but has nothing to offer.
        TTemplateManager::I().File().SetPageCategory(
            {{tcPage, 21, "Login"}, {tcPage, 22, "Lists"}, {tcPage, 23, "Settings"}});
        Manager = SavedProject(QStringLiteral("phone.bl"), MtMobile, QSize(375, 667));
    }
    void TearDown() override
    {
        // Requests still running are waited for first, so that no reply arrives while the manager
        // and the store are being taken down.
        EXPECT_TRUE(QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 60000));
        Manager.reset();
        TTemplateManager::FreeInstance();
        QDir(GetTemplatesDir()).removeRecursively();
        GetAppOption()->Template.PageCategoryID = -2;
        SetServiceSettingsProvider(nullptr);
        TURLHelper::LoadURLs(mslEnglish);
        ProjectManagerTest::TearDown();
    }
    // Shows the dialog modelessly and waits for its page list.
    std::unique_ptr<TFrm_NewTemplatePage> Open()
    {
        auto d = std::make_unique<TFrm_NewTemplatePage>();
        d->SetProjectManager(Manager.get());
        // Read before show(), because showing the dialog is what sends the request for the list.
        const int before = Server.Count();
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        // Both conditions are needed. With none started yet the number of live requests is also
        // zero, so that check alone could end the wait before the list was even asked for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Server.Count() > before && TBaseRequest::LiveCount() == 0; }, 60000));
        // Leaves a moment for work queued by the last reply before the rows are read.
        QTest::qWait(10);
        return d;
    }
    // Reads the titles from the template behind each row, so a comparison also covers the link
    // from row to template.
    static QStringList Titles(const TFrm_NewTemplatePage &d)
    {
        QStringList titles;
        for (int i = 0; i < d.Lst_Template->count(); ++i)
            titles << d.TemplateOfRow(i)->Title;
        return titles;
    }
    static QStringList Categories(const TFrm_NewTemplatePage &d)
    {
        QStringList list;
        for (int i = 0; i < d.Cmb_Category->count(); ++i)
            list << d.Cmb_Category->itemText(i);
        return list;
    }

    // Members are destroyed in reverse order, so the service is still there when the manager goes.
    brim::test::ServiceStandIn Server;
    std::unique_ptr<TProjectManager> Manager;
};

TEST_F(NewTemplatePageTest, WhichTemplatesFitAProject)
{
    // Builds a template whose default versions fit, so each case below changes only what it is
    // about.
    auto page = [](const char *platform, int width, int height, int func, const char *pv = "2.9",
                   const char *gv = "5.3", const char *title = "Login Form") {
        TPageTemplate t;
        t.ID = "x";
        t.Title = title;
        t.TemplatePlatform = TemplatePlatformOfName(platform);
        t.TemplateWidth = width;
        t.TemplateHeight = height;
        t.FuncID = func;
        t.ProjectVersion = pv;
        t.PageVersion = gv;
        return t;
    };
    const struct
    {
        const char *Name;
        TPageTemplate Template;
        TBrimPlatform Platform;
        int Width;
        int Func;
        const char *Search;
        // The height never matters, and for web pages the width does not either. The two versions
        // are checked separately, and an empty one passes. 10.0 is refused although 2.9 fits, so
        // versions compare as numbers; as text "10.0" would sort before "2.9". A search text
        // replaces the category: a page of category 22 is found while 21 is chosen.
        bool Listed;
    } cases[] = {
        {"same width, other height", page("MtMobile", 375, 2000, 21), MtMobile, 375, 21, "", true},
        {"other width", page("MtMobile", 414, 667, 21), MtMobile, 375, 21, "", false},
        {"pad by width", page("MtPad", 768, 1, 21), MtPad, 768, -2, "", true},
        {"web of any size", page("MtWeb", 1920, 1080, 21), MtWeb, 1200, -2, "", true},
        {"other platform", page("MtWeb", 375, 667, 21), MtMobile, 375, -2, "", false},
        {"other category", page("MtMobile", 375, 667, 22), MtMobile, 375, 21, "", false},
        {"project version 3.0", page("MtMobile", 375, 667, 21, "3.0"), MtMobile, 375, -2, "", false},
        {"project version 10.0", page("MtMobile", 375, 667, 21, "10.0"), MtMobile, 375, -2, "", false},
        {"page version 5.4", page("MtMobile", 375, 667, 21, "2.9", "5.4"), MtMobile, 375, -2, "", false},
        {"empty versions", page("MtMobile", 375, 667, 21, "", ""), MtMobile, 375, -2, "", true},
        {"search in capitals, any category", page("MtMobile", 375, 667, 22), MtMobile, 375, 21, "LOGIN", true},
        {"search that misses", page("MtMobile", 375, 667, 21), MtMobile, 375, 21, "grid", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TFrm_NewTemplatePage::MatchTemplate(c.Template, c.Platform, c.Width, c.Func, c.Search), c.Listed)
            << c.Name;
    }
    // Platform and width both match here, so the refusal can only come from the kind of template.
    TProjectTemplate project;
    project.TemplatePlatform = MtMobile;
    project.TemplateWidth = 375;
    EXPECT_FALSE(TFrm_NewTemplatePage::MatchTemplate(project, MtMobile, 375, -2, QString())) << "only page templates";
}

TEST_F(NewTemplatePageTest, ListsFittingTemplatesByCategoryAndSearch)
{
    auto d = Open();
    // A newly opened dialog asks for the first page of the list.
    EXPECT_EQ(Server.Last().QueryValue("index"), "1");
    EXPECT_EQ(Categories(*d), (QStringList{"All", "Login", "Lists"})) << "a category without fitting templates is left out";
    // In the store's order: new records stand at its end, last received first.
    EXPECT_EQ(Titles(*d), (QStringList{"List Grid", "login tall", "Login Blue"}));
    EXPECT_TRUE(d->Btn_OK->isEnabled());
    EXPECT_FALSE(d->Btn_Search->isEnabled());

    // Index 2 is Lists. p3 and p6 share that category but fail on width and page version, which
    // leaves p7.
    d->Cmb_Category->setCurrentIndex(2);
    EXPECT_EQ(Titles(*d), QStringList{"List Grid"});

    // Spaces alone are no search.
    QTest::keyClicks(d->Edt_Search, "   ");
    EXPECT_FALSE(d->Btn_Search->isEnabled());
    EXPECT_FALSE(d->Lab_Prompt->isVisible());
    d->Edt_Search->clear();
    EXPECT_TRUE(d->Lab_Prompt->isVisible());
    QTest::keyClicks(d->Edt_Search, "LOGIN");
    ASSERT_TRUE(d->Btn_Search->isEnabled());
    QTest::keyClick(d->Edt_Search, Qt::Key_Return);
    // Lists is still the chosen category here, yet both hits belong to Login.
    EXPECT_EQ(Titles(*d), (QStringList{"login tall", "Login Blue"})) << "the search ignores case and category";

    // The keys go to the box that was just searched. Whatever text they join, no title contains
    // "zzz", so the result is empty.
    QTest::keyClicks(d->Edt_Search, "zzz");
    brim::test::UserClick(d->Btn_Search, Qt::LeftButton);
    EXPECT_TRUE(Titles(*d).isEmpty());
    EXPECT_TRUE(d->Txt_NoTemplate->isVisible());
    EXPECT_FALSE(d->Btn_OK->isEnabled());
}

TEST_F(NewTemplatePageTest, ADownloadedTemplateReturnsAtOnceAndItsCategoryIsRemembered)
{
    {
        auto d = Open();
        d->Cmb_Category->setCurrentIndex(d->Cmb_Category->findText("Lists"));
        ASSERT_EQ(Titles(*d), QStringList{"List Grid"});
        const TAbstractTemplate *t = d->TemplateOfRow(0);
        // Already here: no request for it.
        QFile f(t->LocalFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content is not a real template; that the file exists is enough for OK to accept it.
        f.write("fragment");
        f.close();
        const int before = Server.Count();
        brim::test::UserClick(d->Btn_OK, Qt::LeftButton);
        // Checked right after the click without any wait, since nothing has to be fetched.
        EXPECT_EQ(d->result(), int(mrOk));
        EXPECT_EQ(d->FilePath(), t->LocalFilePath());
        EXPECT_EQ(Server.Count(), before);
        // 22 is the number behind Lists. It is stored when the dialog is accepted, and the next
        // one opened reads it.
        EXPECT_EQ(GetAppOption()->Template.PageCategoryID, 22);
        EXPECT_EQ(TTemplateManager::I().NextPageIndex(), 1) << "closing starts the next list from page 1";
    }
    {
        auto d = Open();
        EXPECT_EQ(d->Cmb_Category->currentText(), "Lists");
        EXPECT_EQ(Titles(*d), QStringList{"List Grid"});
    }
    // A remembered category without fitting templates falls back to "All".
    GetAppOption()->Template.PageCategoryID = 23;
    // 23 is Settings. Its only template needs a newer project version, so the category is not
    // offered and cannot be selected again.
    auto d = Open();
    EXPECT_EQ(d->Cmb_Category->currentText(), "All");
}

TEST_F(NewTemplatePageTest, ATemplateNotHereIsDownloadedOrTheRefusalShown)
{
    QFile fixture(brim::test::FixturePath(QStringLiteral("brimtool/play.bl")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray bytes = fixture.readAll();
    // The bytes are captured by value, so the handler does not depend on the local variable.
    Server.On("/files/list-grid.bpt", [bytes](const brim::test::TRecordedRequest &) {
        return brim::test::TStandInReply{200, "application/octet-stream", bytes};
    });
    struct TCase
    {
        const char *Name;
        bool Refused;
    };
    for (const TCase &c : {TCase{"delivered", false}, TCase{"refused", true}}) {
        SCOPED_TRACE(c.Name);
        // Both passes answer the same path, one with an error code and a text, the other with an
        // address on this same service from which the file is then fetched.
        if (c.Refused)
            Server.OnEnvelope("/v6/samplepage/download", QJsonValue(), 7, "That template was withdrawn.");
        else
            Server.OnEnvelope("/v6/samplepage/download",
                              QJsonObject{{"URL", QString(Server.BaseURL() + "/files/list-grid.bpt")}});
        auto d = Open();
        d->Cmb_Category->setCurrentIndex(d->Cmb_Category->findText("Lists"));
        ASSERT_EQ(Titles(*d), QStringList{"List Grid"});
        const QString local = d->TemplateOfRow(0)->LocalFilePath();
        // Removes what the first pass saved. Otherwise the second would find the file in place and
        // never ask the service.
        QFile::remove(local);
        QString alert;
        // Set up before the click, because a modal alert runs its own event loop and nothing after
        // the click would get to close it. The label texts are collected first, then the alert is
        // dismissed.
        vxtest::WhenModal([&](QWidget *w) {
            for (auto *l : w->findChildren<QLabel *>())
                alert += l->text();
            static_cast<QDialog *>(w)->done(0);
        });
        brim::test::UserClick(d->Btn_OK, Qt::LeftButton);
        // Ends on success or on an alert, so a failed delivery is reported with its message
        // instead of running into the time limit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return d->result() == int(mrOk) || !alert.isEmpty(); }, 60000));
        if (c.Refused) {
            EXPECT_TRUE(alert.contains("That template was withdrawn.")) << alert.toStdString();
            // A refusal closes only the alert: the dialog stays open and no partial file is left
            // behind.
            EXPECT_TRUE(d->isVisible());
            EXPECT_TRUE(d->Rect_List->isEnabled()) << "the list is usable again";
            EXPECT_FALSE(QFile::exists(local));
        } else {
            EXPECT_EQ(d->FilePath(), local) << alert.toStdString();
            QFile f(local);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Compares the whole content, so a file cut short or altered on the way would be
            // noticed.
            EXPECT_EQ(f.readAll(), bytes);
        }
    }
}

TEST_F(NewTemplatePageTest, TheHoverCardShowsAuthorAndCategoryAboveTheItem)
{
    auto d = Open();
    // A known size for the bounds checked at the end of the test.
    d->resize(1010, 640);
    QListWidgetItem *row = d->Lst_Template->item(0);
    const QPoint at = d->Lst_Template->visualItemRect(row).center();
    QTest::mouseMove(d->Lst_Template->viewport(), at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->TemplateZoomer()->isVisible(); }, 60000));
    EXPECT_EQ(d->TemplateZoomer()->Txt_Author->text(), QStringLiteral("Author：Ann"));
    EXPECT_EQ(d->TemplateZoomer()->Txt_Details->text(), QStringLiteral("Category：Lists")) << "the first item is List Grid";
    // The next move is only two pixels right and one down, so it stays on the same item and must
    // leave the count as it is.
    const int builds = d->TemplateZoomer()->BuildCount();
    QTest::mouseMove(d->Lst_Template->viewport(), at + QPoint(2, 1));
    QTest::qWait(10);
    EXPECT_EQ(d->TemplateZoomer()->BuildCount(), builds) << "the same item again does not rebuild the card";
    EXPECT_GE(d->TemplateZoomer()->x(), 0);
    // The card must lie fully inside the dialog from left to right, and must not rise above its
    // top edge.
    EXPECT_LE(d->TemplateZoomer()->x() + d->TemplateZoomer()->width(), d->width());
    EXPECT_GE(d->TemplateZoomer()->y(), 0);
}

} // namespace
