// The template client against the real brimservice: a project uploaded by a
// signed-in account is listed to the client and downloads into the store.
#include "navigation/UBrimProjectTemplate.h"
#include "resources/UAppUtils.h"
#include "resources/UHttpUtilsEx.h"
#include "support/BrimServiceFixture.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sends one project through the whole round trip against a running service: upload, listing,
// download, and a byte comparison with the file that was sent. The steps depend on each other, as
// the listing finds what the upload stored and the download starts from the listed record. The
// calls answer through callbacks, so the test waits after each one before it reads the result.
TEST(TemplateServiceTest, AnUploadedProjectIsListedAndDownloads)
{
    brim::test::EnsureInterfaceTexts();
    brim::test::BrimServiceFixture service;
    QString error;
    ASSERT_TRUE(service.Start(&error)) << error.toStdString();
    ASSERT_TRUE(service.RegisterAccount("maker@example.org", "secret 1"));
    const QString token = service.LoginToken("maker@example.org", "secret 1");
    ASSERT_FALSE(token.isEmpty());
    service.PointClientAtService();
    UHttpUtilsEx::SetToken(token);
    TTemplateManager::FreeInstance();
    QDir(GetTemplatesDir()).removeRecursively();
    // The guard also runs when an ASSERT leaves the test early. It is declared after the service
    // and so runs before the service is destroyed, which lets pending requests finish while there
    // is still something to answer them.
    auto restore = qScopeGuard([] {
        EXPECT_TRUE(QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 60000));
        TTemplateManager::FreeInstance();
        QDir(GetTemplatesDir()).removeRecursively();
        UHttpUtilsEx::SetToken(QString());
        brim::test::BrimServiceFixture::RestoreClientSettings();
    });
    TTemplateManager &m = TTemplateManager::I();

    TTemplateUploadOptions o;
    o.TemplateType = ttProjectTemplate;
    o.Title = QStringLiteral("Play");
    o.ProjectCategory = QStringLiteral("2");
    o.TemplatePlatform = MtWeb;
    o.TemplateWidth = 800;
    o.TemplateHeight = 600;
    o.TemplatePageCount = 1;
    // -100 marks a callback that has not come yet; the wait ends when the code becomes anything
    // else, so a failure is reported at once instead of after the full minute.
    TCallbackInfo up{-100, {}};
    QString view;
    QObject owner;
    m.Upload(&owner, brim::test::FixturePath("brimtool/play.bl"), o,
             [&](const QString &, const QString &AURL, const TCallbackInfo &AInfo) {
                 up = AInfo;
                 view = AURL;
             });
    ASSERT_TRUE(QTest::qWaitFor([&up] { return up.Code != -100; }, 60000));
    ASSERT_EQ(up.Code, 0) << up.ServerInfo.toStdString();
    EXPECT_TRUE(view.startsWith(service.BaseURL())) << view.toStdString();

    bool listed = false;
    m.GetTemplateListFromServer(&owner, [&listed] { listed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&listed] { return listed; }, 60000));
    const QList<TAbstractTemplate *> templates = m.File().TemplatesOfType(ttProjectTemplate);
    ASSERT_EQ(templates.size(), 1);
    // The record belongs to the manager's store, and the same object is asked again after the
    // download. IsDownload turning from false to true therefore shows that it follows the file on
    // disk.
    const auto *t = dynamic_cast<const TProjectTemplate *>(templates[0]);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Title, "Play");
    // The category went up as the text "2" and comes back as a number.
    EXPECT_EQ(t->CategoryID, 2);
    EXPECT_EQ(t->TemplatePlatform, MtWeb);
    EXPECT_FALSE(t->IsDownload());

    TCallbackInfo down{-100, {}};
    m.DownloadTemplate(&owner, *t, [&down](const TCallbackInfo &AInfo) { down = AInfo; }, {});
    ASSERT_TRUE(QTest::qWaitFor([&down] { return down.Code != -100; }, 60000));
    ASSERT_EQ(down.Code, 0) << down.ServerInfo.toStdString();
    ASSERT_TRUE(t->IsDownload());
    QFile got(t->LocalFilePath()), sent(brim::test::FixturePath("brimtool/play.bl"));
    ASSERT_TRUE(got.open(QIODevice::ReadOnly) && sent.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), sent.readAll());
}

} // namespace
