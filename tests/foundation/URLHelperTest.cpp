// The endpoint table: regions by locale, hosts from the settings.
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimLanguage.h"
#include "resources/UURLHelper.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"

#include <gtest/gtest.h>

namespace {

// Runs the endpoint table on made-up hosts. SetUp only installs the settings provider; the table
// takes the hosts over when a test calls LoadURLs or Attach.
class URLHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetServiceSettingsProvider([] {
            TServiceSettings s;
            // The three API hosts are written in different forms: a bare name, a name with a
            // trailing slash and a full address with scheme and port. The first two get https and
            // exactly one slash before the version, the third keeps its http.
            s.MainlandApiHost = "cn.api.test";
            s.InternationalApiHost = "api.test/";
            s.JapaneseApiHost = "http://127.0.0.1:8080";
            s.InternationalWebSite = "www.test";
            s.MainlandWebSite = "cn.www.test";
            return s;
        });
    }
    void TearDown() override
    {
        // The provider has to go first, because LoadURLs reads the settings. In the other order
        // the shared table would keep the test hosts for later tests.
        SetServiceSettingsProvider(nullptr);
        TURLHelper::LoadURLs(mslEnglish);
    }
};

TEST_F(URLHelperTest, RegionFollowsTheLocale)
{
    struct TCase
    {
        TBrimLanguageLocale Locale;
        QString Base;
    };
    // The region decides both host and version: the Chinese service uses v7, the other two v6.
    const TCase cases[] = {
        {mslEnglish, "https://api.test/v6"},
        {mslChinese, "https://cn.api.test/v7"},
        {mslJapanese, "http://127.0.0.1:8080/v6"},
    };
    for (const auto &c : cases) {
        TURLHelper::LoadURLs(c.Locale);
        EXPECT_EQ(TURLHelper::ApiBase(), c.Base);
        EXPECT_EQ(TURLHelper::UserURL().Login(), c.Base + "/user/login");
        EXPECT_EQ(TURLHelper::EnterpriseURL().LibShareMemberList(), c.Base + "/lib/SharedUsers");
        // The %s stays in the stored address as a place for the caller to fill.
        EXPECT_EQ(TURLHelper::Endpoint(seSyncDownload), c.Base + "/sync/download?ID=%s");
        // No cloud address carries the login token.
        for (int e = 0; e < seEndpointCount; ++e) {
            EXPECT_FALSE(TURLHelper::Endpoint(TServiceEndpoint(e)).contains("Token", Qt::CaseInsensitive)) << e;
        }
        EXPECT_EQ(TURLHelper::Endpoint(seTestProxy), c.Base + "/test/proxy");
        // An address still counts as one of the service after a query has been added.
        EXPECT_TRUE(TURLHelper::IsServiceURL(TURLHelper::TeamURL().ProjectList() + "?page=1"));
    }
    // The loop ended on the Japanese region, so the Chinese one has to be loaded again. The
    // international address is then no service address, as only the loaded region counts.
    TURLHelper::LoadURLs(mslChinese);
    EXPECT_EQ(TURLHelper::EnterpriseURL().TeamHelpURL(), "https://cn.www.test/team/help?sid=%s");
    EXPECT_FALSE(TURLHelper::IsServiceURL("https://api.test/v6/user/login"));
}

TEST_F(URLHelperTest, SecondFillLeavesTheTableUnchanged)
{
    TURLHelper::LoadURLs(mslEnglish);
    // These are copies, so the second fill cannot change them along with the table.
    const QString login = TURLHelper::UserURL().Login();
    const QString lib = TURLHelper::Endpoint(seLibUpload);
    const QString help = TURLHelper::WebLink(wlHelpMasters);
    TURLHelper::LoadURLs(mslEnglish);
    EXPECT_EQ(TURLHelper::UserURL().Login(), login);
    EXPECT_EQ(TURLHelper::Endpoint(seLibUpload), lib);
    EXPECT_EQ(TURLHelper::WebLink(wlHelpMasters), help);
    // Comparing before and after would also pass if both were wrong in the same way, so one
    // address is checked in full.
    EXPECT_EQ(lib, "https://api.test/v6/lib/upload");
}

TEST_F(URLHelperTest, TableIsRefilledOnEveryLanguageChange)
{
    brim::test::EnsureInterfaceTexts();
    // Attach fills the table at once: the base is right without a call to LoadURLs.
    TURLHelper::Attach(LanguageManager.Get());
    EXPECT_EQ(TURLHelper::ApiBase(), "https://api.test/v6");
    SetServiceSettingsProvider([] {
        TServiceSettings s;
        s.InternationalApiHost = "moved.api.test";
        return s;
    });
    // The signal is sent without a real change of language. The new host shows that the refill
    // asks the provider again and keeps nothing from the earlier settings.
    Q_EMIT LanguageManager->LanguageChanged();
    EXPECT_EQ(TURLHelper::UserURL().Refresh(), "https://moved.api.test/v6/user/userinfo");
}

// Uses no fixture, so it removes any provider itself and lets the settings come from the
// application options.
TEST(ServiceSettingsTest, HostsSecretAndProxyComeFromTheOptions)
{
    SetServiceSettingsProvider(nullptr);
    TAppOption *options = GetAppOption();
    ASSERT_NE(options, nullptr);
    // Full copies of the two option groups, put back at the end because the options are shared by
    // the whole process.
    const TServiceData savedService = options->Service;
    const TProxyData savedProxy = options->Proxy;
    options->Service.ApiHostInternational = "options.api.test";
    options->Service.DocSiteMainland = "docs.options.test";
    options->Service.SignSecret = "from-options";
    const TServiceSettings s = GetServiceSettings();
    EXPECT_EQ(s.InternationalApiHost, "options.api.test");
    EXPECT_EQ(s.MainlandDocSite, "docs.options.test");
    TURLHelper::LoadURLs(mslChinese);
    EXPECT_EQ(TURLHelper::DocumentationBase(), "https://docs.options.test");
    TURLHelper::LoadURLs(mslEnglish);
    EXPECT_EQ(TURLHelper::ApiBase(), "https://options.api.test/v6");
    EXPECT_EQ(s.SignatureSecret, "from-options");
    EXPECT_EQ(s.ClientVersion, "3.6.1.6");

    options->Proxy.ProxyType = PtSocksProxy;
    options->Proxy.ProxyIpAdress = "10.0.0.9";
    options->Proxy.ProxyPort = 1080;
    options->Proxy.ProxyUsername = "u";
    options->Proxy.ProxyPassword = "p";
    // The request settings take over the proxy when this is called, so it is repeated after the
    // type changes below.
    THttpRequestSetting::I().LoadProxyOptions();
    const auto proxy = THttpRequestSetting::I().ProxyParams();
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->ProxyType, PtSocksProxy);
    EXPECT_EQ(proxy->IpAddress, "10.0.0.9");
    EXPECT_EQ(proxy->Port, 1080);
    EXPECT_EQ(proxy->Password, "p");
    // With PtNone there are no proxy parameters at all, although address and port are still filled
    // in.
    options->Proxy.ProxyType = PtNone;
    THttpRequestSetting::I().LoadProxyOptions();
    EXPECT_FALSE(THttpRequestSetting::I().ProxyParams().has_value());

    options->Service = savedService;
    options->Proxy = savedProxy;
}

} // namespace
