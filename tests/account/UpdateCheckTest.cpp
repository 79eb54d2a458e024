// The update check against the real service: which answers offer the update
// dialog, what the dialog shows, and that its buttons only open the download
// page.
#include "AccountFixture.h"
#include "support/UserInput.h"

#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/update/FormUpdate.h"
#include "pcommon/update/UUpdateManager.h"
#include "platform/ShellLauncher.h"
#include "resources/UPlatform.h"
#include "resources/UURLHelper.h"
#include "support/ServiceStandIn.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeZone>

namespace brim::test {
namespace {

// The open hook is a plain function and cannot capture a fixture, so the addresses are collected
// in this static list. It lasts for the whole run and has to be cleared before each use.
QStringList &UpdateOpened()
{
    static QStringList list;
    return list;
}

// Stands in for opening an address: it records the address and reports success, so no browser
// starts during the tests.
bool UpdateOpenHook(const QString &AUrl)
{
    UpdateOpened() << AUrl;
    return true;
}

// Each test writes a release file for the local service, lets Manager run a check and looks at the
// dialog that UpdateForm() returns, or at its absence. Pages the dialog would open end up in
// UpdateOpened().
class UpdateCheckTest : public AccountFixture
{
protected:
    // The base fixture comes first because ReleaseFile() asks Service for its folder. The options
    // are reset so that a skipped version or a switched-off check from an earlier test has no
    // effect here.
    void SetUp() override
    {
        AccountFixture::SetUp();
        UpdateOpened().clear();
        brim::platform::SetOpenHookForTests(&UpdateOpenHook);
        GetAppOption()->Update = TUpdateData();
        QFile::remove(ReleaseFile());
        Manager = std::make_unique<TUpdateManager>(nullptr);
    }
    void TearDown() override
    {
        // The manager goes while the hook is still installed, so nothing it does on its way out
        // can open a real page.
        Manager.reset();
        QFile::remove(ReleaseFile());
        brim::platform::SetOpenHookForTests(nullptr);
        AccountFixture::TearDown();
    }
    // The service reads this file for its answer, so rewriting it between two checks changes the
    // next answer without a restart.
    static QString ReleaseFile() { return Service->DataDir() + QStringLiteral("/release.json"); }
    // The installer's address names a file the local service does not have,
    // so a download fails at once and locally.
    static QString MissingInstaller() { return Service->BaseURL() + QStringLiteral("/release/setup-missing.bin"); }
    // Writes a release with a single entry in its list of newer versions. The spaces and the line
    // break around the update log are deliberate: the dialog has to show the note trimmed.
    static void WriteRelease(const QString &AVersion, const QString &APage = QStringLiteral("https://brimlake.example/get"),
                             const QString &AFile = MissingInstaller())
    {
        ASSERT_TRUE(WriteFile(
            ReleaseFile(),
            QJsonDocument(QJsonObject{{"version", AVersion},
                                      {"message", QStringLiteral("Brimlake %1 is ready").arg(AVersion)},
                                      {"pageURL", APage},
                                      {"downloadURL", AFile},
                                      {"canAutoUpdate", true},
                                      {"newerVersions",
                                       QJsonArray{QJsonObject{{"version", AVersion},
                                                              {"addTime", "2026-12-03T10:00:00Z"},
                                                              {"updateLog", "  Faster canvas.\n"}}}}})
                .toJson()));
    }
    // Runs one check and waits for it to be handled.
    void RunCheck(bool ALaunch)
    {
        // The spy exists before the check starts, so a signal that comes before the wait is
        // counted too.
        QSignalSpy done(Manager.get(), &TUpdateManager::CheckFinished);
        // CheckUpdate raises the count at once when it sends a request. An unchanged count means
        // that no CheckFinished will follow, and waiting for it would only time out.
        const int before = Manager->CheckCount();
        Manager->CheckUpdate(ALaunch);
        if (Manager->CheckCount() == before)
            return; // not sent at all
        ASSERT_TRUE(Wait([&] { return done.count() > 0; }));
    }
    void CloseDialog()
    {
        if (TUpdateForm *f = Manager->UpdateForm()) {
            f->done(mrCancel);
            // The manager may let go of the form some time after done(). Without this wait the
            // next check could find the old form and take it for a new one.
            ASSERT_TRUE(Wait([this] { return Manager->UpdateForm() == nullptr; }));
        }
    }

    std::unique_ptr<TUpdateManager> Manager;
};

TEST(UpdateVersions, DottedNumbersCompareByValue)
{
    struct Case
    {
        const char *A;
        const char *B;
        // No value means that at least one of the two texts is not a version and no order exists.
        std::optional<int> Order;
    };
    for (const Case &c : {Case{"3.6.1.6", "3.6.1.6", 0}, Case{"3.6.1.10", "3.6.1.9", 1}, Case{"3.6", "3.6.0.0", 0},
                          Case{"3.6.1", "3.6.1.1", -1}, Case{"4", "3.99.99.99", 1}, Case{"3.6.x", "3.6.1", std::nullopt},
                          Case{"", "3.6", std::nullopt}, Case{"3..6", "3.6", std::nullopt}})
        EXPECT_EQ(CompareVersions(QLatin1String(c.A), QLatin1String(c.B)), c.Order) << c.A << " vs " << c.B;
    EXPECT_EQ(UpdateArchitectureName(QStringLiteral("x86_64")), QStringLiteral("x64"));
    // An arm64 machine is reported as x64 too, so it gets the same name as x86_64.
    EXPECT_EQ(UpdateArchitectureName(QStringLiteral("arm64")), QStringLiteral("x64"));
    EXPECT_EQ(UpdateArchitectureName(QStringLiteral("i386")), QStringLiteral("x86"));
}

TEST(UpdateVersions, AnswerIsReadWithStarsKeptFromOneToFive)
{
    // Values outside the range move to its nearer end: 0 and -3 become 1, 9 becomes 5, and 3
    // stays.
    for (const auto &[given, kept] : {std::pair{0, 1}, std::pair{-3, 1}, std::pair{3, 3}, std::pair{9, 5}}) {
        TUpdateEntity e;
        e.ParseWebSource(QJsonObject{{"message", "m"},
                                     {"value", QJsonObject{{"version", "3.7"}, {"stars", given},
                                                           {"newerVersions", QJsonArray{QJsonObject{
                                                                                 {"version", "3.7"},
                                                                                 {"addTime", "2026-12-03T10:00:00+02:00"},
                                                                                 {"updateLog", " notes \n"}}}}}}});
        EXPECT_EQ(e.Stars, kept) << given;
        // An ASSERT and not an EXPECT, since the lines below index the first entry.
        ASSERT_EQ(e.VersionList.size(), 1);
        EXPECT_EQ(e.VersionList[0].UpdateRecord, QStringLiteral("notes"));
        // The offset is applied: 10:00 at +02:00 is kept as 08:00 UTC.
        EXPECT_EQ(e.VersionList[0].UpdateTime, QDateTime(QDate(2026, 12, 3), QTime(8, 0), Qt::UTC));
    }
    TUpdateEntity e;
    // A value object without its fields is an error for the caller and not an update with blank
    // texts.
    EXPECT_THROW(e.ParseWebSource(QJsonObject{{"value", QJsonObject{}}}), EConvertError);
}

TEST_F(UpdateCheckTest, OnlyANewerReleaseShowsTheDialog)
{
    struct Case
    {
        QString Release; // empty: no release file
        bool Shown;
    };
    for (const Case &c : {Case{QString(), false}, Case{QStringLiteral("3.6.1.6"), false},
                          Case{QStringLiteral("3.5.9.9"), false}, Case{QStringLiteral("3.6.1.7"), true},
                          Case{QStringLiteral("4.0"), true}}) {
        // Removed for each case, so that the one without a release file cannot see a file left
        // from before.
        QFile::remove(ReleaseFile());
        if (!c.Release.isEmpty())
            WriteRelease(c.Release);
        RunCheck(false);
        EXPECT_EQ(Manager->UpdateForm() != nullptr, c.Shown) << c.Release.toStdString();
        // The form has to be gone before the next case, whose check on UpdateForm() would
        // otherwise see this one.
        CloseDialog();
    }
}

TEST_F(UpdateCheckTest, SkippedVersionIsSkippedOnlyAtStartUp)
{
    WriteRelease(QStringLiteral("3.8.0.0"));
    GetAppOption()->Update.NoneAlertVersion = QStringLiteral("3.8.0.0");
    // True marks a check at start-up, which respects the skipped version; false is the user's own
    // check, which ignores it.
    RunCheck(true);
    EXPECT_EQ(Manager->UpdateForm(), nullptr);
    RunCheck(false);
    EXPECT_NE(Manager->UpdateForm(), nullptr) << "the user's own check shows a skipped version";
    CloseDialog();

    GetAppOption()->Update.IsCheckUpdate = false;
    const int sent = Manager->CheckCount();
    // Called directly and not through RunCheck, because the point is that the request count stays
    // the same.
    Manager->CheckUpdate(true);
    EXPECT_EQ(Manager->CheckCount(), sent) << "no check at start-up when switched off";
}

TEST_F(UpdateCheckTest, DialogListsTheNotesAndSkipRemembersTheVersion)
{
    WriteRelease(QStringLiteral("3.9.0.1"));
    RunCheck(false);
    TUpdateForm *form = Manager->UpdateForm();
    ASSERT_NE(form, nullptr);
    // The manager can already hold the form before it is on screen, and the clicks below need a
    // visible one.
    ASSERT_TRUE(Wait([form] { return form->isVisible(); }));
    EXPECT_EQ(form->lbl_Version->text(), QStringLiteral("Brimlake 3.9.0.1 is ready"));
    // The date 2026-12-03 is written month first, and the character after "Date" is a full-width
    // colon. The note appears without the spaces and line break that WriteRelease put around it.
    EXPECT_EQ(form->Mem_Content->toPlainText(),
              QStringLiteral("Brimlake 3.9.0.1 Update\nDate\uFF1A12/03/2026\n\nFaster canvas.\n\n\n"));
    EXPECT_EQ(form->Btn_SkipThisVersion->text(), QStringLiteral("Skip this update"));
    EXPECT_EQ(form->Btn_GotoHomePage->text(), QStringLiteral("Download online"));
    EXPECT_EQ(form->btn_UpdateNow->text(), QStringLiteral("Update now"));
    // The click goes near the left edge at half height, where the box itself is; the middle of a
    // wide check box can lie beyond its text and have no effect. The option changes at once, with
    // no other button pressed.
    brim::test::UserClick(form->chk_AutoUpdate, Qt::LeftButton, {}, QPoint(5, form->chk_AutoUpdate->height() / 2));
    EXPECT_FALSE(GetAppOption()->Update.IsCheckUpdate);

    // "Skip this update" remembers the version and opens nothing.
    brim::test::UserClick(form->Btn_SkipThisVersion, Qt::LeftButton);
    EXPECT_EQ(GetAppOption()->Update.NoneAlertVersion, QStringLiteral("3.9.0.1"));
    EXPECT_TRUE(UpdateOpened().isEmpty());
}

// A failed download says so and leads to the download page, but only to a
// web page: any other address of the answer opens nothing.
TEST_F(UpdateCheckTest, AFailedDownloadLeadsOnlyToAWebPage)
{
    // Opened lists the addresses expected to reach the hook once the download has failed: the
    // https page itself, and nothing for a file address, a script or an empty page.
    const struct {
        QString Page;
        QStringList Opened;
    } cases[] = {{QStringLiteral("https://brimlake.example/get"), {QStringLiteral("https://brimlake.example/get")}},
                 {QStringLiteral("file:///usr/bin/xterm"), {}},
                 {QStringLiteral("javascript:alert(1)"), {}},
                 {QString(), {}}};
    for (const auto &c : cases) {
        UpdateOpened().clear();
        WriteRelease(QStringLiteral("3.9.0.2"), c.Page);
        RunCheck(false);
        TUpdateForm *form = Manager->UpdateForm();
        ASSERT_NE(form, nullptr);
        // The button to the page follows the same rule as the automatic opening: it is enabled for
        // the https page and disabled in the other three cases.
        EXPECT_EQ(form->Btn_GotoHomePage->isEnabled(), !c.Page.isEmpty() && c.Page.startsWith(QLatin1String("https")))
            << c.Page.toStdString();
        QStringList errors;
        int barAtError = -1;
        // Replaces the error display, so that no box waits for an answer. The progress bar is read
        // here because the form no longer exists when the checks run.
        form->ShowError = [&errors, &barAtError, form](const QString &AText) {
            errors << AText;
            barAtError = form->prg_Downlading->value();
        };
        ASSERT_TRUE(form->btn_UpdateNow->isEnabled()) << "the installer itself can be downloaded";
        // The address names a file the service does not have, so this download fails and the form
        // then closes by itself, without CloseDialog.
        brim::test::UserClick(form->btn_UpdateNow, Qt::LeftButton);
        ASSERT_TRUE(Wait([this] { return Manager->UpdateForm() == nullptr; })) << c.Page.toStdString();
        // Comparing the whole list also shows that the error is reported exactly once.
        EXPECT_EQ(errors, QStringList{QStringLiteral(
                              "Sorry. File downloading failed. Please go to the official website to download it.")})
            << c.Page.toStdString();
        EXPECT_EQ(barAtError, 0) << "nothing was downloaded, whatever came back";
        EXPECT_EQ(UpdateOpened(), c.Opened) << c.Page.toStdString();
    }
}

// The check names the product, its version, platform, the machine's
// addresses, the client version and the architecture, in that order.
TEST_F(UpdateCheckTest, TheCheckCarriesTheMachineAddresses)
{
    ServiceStandIn standIn;
    ASSERT_TRUE(standIn.Start());
    SetServiceSettingsProvider([&standIn] {
        ::TServiceSettings s;
        s.InternationalApiHost = standIn.BaseURL();
        return s;
    });
    TURLHelper::LoadURLs(mslEnglish);
    GetAppOption()->Update.IsCheckUpdate = true;
    RunCheck(true); // at start-up a failed check stays silent
    ASSERT_EQ(standIn.Count(), 1);
    const TRecordedRequest &r = standIn.Last();
    EXPECT_EQ(r.Path, QStringLiteral("/v6/software/checkNewerVersionForBrimupV2"));
    QStringList names = r.QueryNames();
    // These two fields are taken out before comparing, so the test says nothing about their place;
    // the remaining six must come in exactly this order.
    names.removeAll(QStringLiteral("system"));
    names.removeAll(QStringLiteral("lang"));
    EXPECT_EQ(names, (QStringList{"name", "version", "platform", "mac", "clientversion", "architecture"}));
    EXPECT_EQ(r.QueryValue(QStringLiteral("mac")), UPlatform::GetPlatform()->GetMacAddress());
    EXPECT_EQ(Manager->UpdateForm(), nullptr);
}

} // namespace
} // namespace brim::test
