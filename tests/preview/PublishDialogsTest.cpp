// Publish options: the options record and its JSON, the options frame, the
// share-options dialog's password rules and answers, and the publish-result
// dialog's layout per platform.
#include "options/UBrimLakeOptions.h"
#include "support/UserInput.h"
#include "preview/FormReleaseAlert.h"
#include "preview/FormShareOptions.h"
#include "preview/FrameHtmlOptions.h"
#include "platform/ShellLauncher.h"
#include "preview/ULocalWbSvr.h"
#include "resources/UAppUtils.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks the publish options from the plain record up to the two dialogs built on them. The record
// turns itself into JSON, the options frame edits it row by row, the share dialog hands it to a
// submit procedure and waits for an answer, and the result dialog shows the published address. The
// options frame and the record read and write the application's shared options, which the fixture
// resets before a test starts. Outside effects are caught by replaceable hooks: toasts, the
// submission and the opening of a browser end in local variables.
class PublishDialogsTest : public ::testing::Test
{
protected:
    // The options object outlives a test, and SaveOptions writes into its ExportData, so without
    // fresh records one test's icon path and flags would reach the next.
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        GetAppOption()->ExportData = TExportData();
        GetAppOption()->Preview = TPreviewData();
    }
};

TEST_F(PublishDialogsTest, OptionsJsonKeepsItsKeyOrderAndDropsTheAlpha)
{
    THtmlOptions o;
    // The high byte is the alpha: 0x80A0B0C0 comes out as "#A0B0C0", with the 80 gone.
    o.BackgroundColor = 0x80A0B0C0;
    o.ShellOS = QStringLiteral("Android");
    // The quotes inside the address have to be escaped in the output, or the string would end
    // early and the JSON would not parse.
    o.LogoURL = QStringLiteral("http://x/\"logo\".png");
    o.ShowQRCode = true;
    o.DisplayRemarkFlag = true;
    // The icon path and the invitation flag are set only to show that they stay out: the expected
    // text has no key for either.
    o.BrowserIcon = QStringLiteral("/not/written.png");
    o.ShowInvitationInfo = true;
    const QString json = o.ToJSONString();
    // The whole text is compared because a QJsonObject does not keep the order in which keys were
    // written, so comparing parsed objects would miss a changed order.
    EXPECT_EQ(json, QStringLiteral("{\"logo\":\"http://x/\\\"logo\\\".png\",\"background\":\"#A0B0C0\",\"shell\":\"Android\","
                                   "\"showControlPanel\":false,\"iOSGuide\":false,\"alwaysShowLinks\":false,"
                                   "\"hoverShowLinks\":false,\"hoverShowRemarks\":false,\"showComments\":false,"
                                   "\"showQRCode\":true,\"hintLinks\":false,\"scrollRemarks\":false,"
                                   "\"isShowAllPageNode\":false,\"isShowPreviewTools\":false,\"showRemarkFlag\":true}"));
    // fromJson gives a null document on a syntax error, so this also proves the escaping.
    EXPECT_FALSE(QJsonDocument::fromJson(json.toUtf8()).isNull());

    struct ShellCase
    {
        TShellOS OS;
        TBrimPlatform Platform;
        const char *Name;
    };
    // The name needs both values: Android is "Android" on a phone but "Tablet" on a pad. Web and
    // desktop have no shell, so the name is empty whatever the system.
    for (const ShellCase &c : {ShellCase{SoAndroid, MtMobile, "Android"}, ShellCase{SoIOS, MtMobile, "iPhone"},
                               ShellCase{SoAndroid, MtPad, "Tablet"}, ShellCase{SoIOS, MtPad, "iPad"},
                               ShellCase{SoAndroid, MtWeb, ""}, ShellCase{SoIOS, MtDesktop, ""}}) {
        THtmlOptions i;
        // Set before Init to show that Init fills in the shell and the background but leaves the
        // logo as it was.
        i.LogoURL = QStringLiteral("kept");
        i.Init(c.OS, c.Platform);
        EXPECT_EQ(i.ShellOS, QLatin1String(c.Name)) << c.Platform;
        EXPECT_EQ(i.LogoURL, QStringLiteral("kept"));
        EXPECT_EQ(i.BackgroundColor, GetAppOption()->Preview.PreviewBackgroundColor);
    }
}

TEST_F(PublishDialogsTest, FrameRowsShellNamesPasswordLengthAndIcon)
{
    // One frame serves every case, so a row shown for one case must also be hidden again for a
    // later one.
    TFrm_HtmlOptions frame;
    struct Case
    {
        TBrimPlatform Platform;
        TShellOS OS;
        bool Online;
        const char *Shell;
        bool Guide, QR, Password;
    };
    // The iOS guide follows the platform alone, the password row follows Online alone, and the QR
    // row needs a device and Online together: the offline tablet has the guide but no QR code.
    // Unlike Init on the record, the frame names web and desktop too.
    for (const Case &c : {Case{MtMobile, SoAndroid, true, "Android", true, true, true},
                          Case{MtPad, SoAndroid, false, "Tablet", true, false, false},
                          Case{MtPad, SoIOS, true, "iPad", true, true, true},
                          Case{MtWeb, SoIOS, true, "web", false, false, true},
                          Case{MtDesktop, SoIOS, false, "desktop", false, false, false}}) {
        SCOPED_TRACE(c.Shell);
        frame.SetPreviewShellOS(c.OS);
        frame.SetProjectPlatform(c.Platform);
        frame.SetIsOnline(c.Online);
        EXPECT_EQ(frame.GetHtmlOptions().ShellOS, QLatin1String(c.Shell));
        // The frame is never shown, so isVisible would be false for every row; isHidden tells
        // whether the row itself was switched off.
        EXPECT_EQ(!frame.Lay_iOSGuide->isHidden(), c.Guide);
        EXPECT_EQ(!frame.Lay_QRCode->isHidden(), c.QR);
        EXPECT_EQ(!frame.Lay_Pwd->isHidden(), c.Password);
        EXPECT_TRUE(frame.Layout6->isHidden());
        // An online phone gives 60 + 28 + 28 = 116, online web 88, and the offline desktop just
        // 60.
        EXPECT_EQ(frame.ContentHeight(), 60 + (c.QR ? 28 : 0) + (c.Password ? 28 : 0));
    }
    // Fourteen letters go in and the first twelve are kept.
    QTest::keyClicks(frame.Edt_Pwd, QStringLiteral("abcdefghijklmn"));
    EXPECT_EQ(frame.SharePassword(), QStringLiteral("abcdefghijkl"));

    // The icon is a file of the config folder; a picture becomes a square of
    // at most 256 showing all of it, the bands beside it left clear.
    EXPECT_TRUE(frame.IconPath().startsWith(GetConfigDir()));
    // There is a readable icon before LoadIcon was ever called.
    EXPECT_FALSE(QImage(frame.IconPath()).isNull());
    QTemporaryDir dir;
    // 600 x 300 scaled to fit 256 gives 256 x 128, leaving clear bands of 64 rows above and below.
    // Pixel (10, 10) lies in the upper band, while row 128 is blue almost to both edges.
    QImage wide(600, 300, QImage::Format_ARGB32);
    wide.fill(Qt::blue);
    const QString picture = dir.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(picture));
    ASSERT_TRUE(frame.LoadIcon(picture));
    EXPECT_EQ(QImage(frame.IconPath()).size(), QSize(256, 256));
    EXPECT_EQ(QImage(picture).size(), QSize(600, 300)); // the user's file is only read
    ASSERT_TRUE(brim::test::WriteFile(dir.filePath(QStringLiteral("bad.png")), "not a picture"));
    // The refused file must not replace the icon either: the pixels read below still come from the
    // blue picture.
    EXPECT_FALSE(frame.LoadIcon(dir.filePath(QStringLiteral("bad.png"))));
    const QImage icon = QImage(frame.IconPath()).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(icon.pixel(10, 10)), 0);
    EXPECT_EQ(icon.pixel(1, 128), QColor(Qt::blue).rgb());
    EXPECT_EQ(icon.pixel(254, 128), QColor(Qt::blue).rgb());

    frame.Chk_IsShowAllPageNode->setChecked(false);
    // SaveOptions is the step that carries the check box and the icon path into the shared export
    // data.
    frame.SaveOptions();
    EXPECT_FALSE(GetAppOption()->ExportData.IsHtmlShowAllPageNode);
    EXPECT_EQ(GetAppOption()->ExportData.HtmlBrowserIcon, frame.IconPath());
}

TEST_F(PublishDialogsTest, ShareOptionsRefuseSpacesAndShowTheAnswer)
{
    TForm_ShareOptions dialog;
    QStringList toasts;
    dialog.ShowToast = [&toasts](const QString &AText) { toasts << AText; };
    int calls = 0;
    QString sentPassword, sentID;
    // The dialog's two answers are kept here so that the test can reply later, as a server would,
    // and look at the dialog while it waits.
    std::function<void()> success;
    std::function<void(const QString &)> failure;
    dialog.SetProjectID(QStringLiteral("P1"));
    dialog.SetSubmitProc([&](const THtmlOptions &, const QString &AID, const QString &APassword,
                             std::function<void()> AOk, std::function<void(const QString &)> AFail) {
        ++calls;
        sentID = AID;
        sentPassword = APassword;
        success = AOk;
        failure = AFail;
    });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 10000));
    QLineEdit *edit = dialog.OptionFrame()->Edt_Pwd;
    // Trimming leaves "ab cd", whose inner space is refused before the submit procedure is called.
    QTest::keyClicks(edit, QStringLiteral(" ab cd "));
    brim::test::UserClick(dialog.ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(toasts, QStringList{QStringLiteral("The password cannot contain spaces.")});

    edit->clear();
    // Here the spaces are only at the ends, so they are cut off and "abcd" is sent.
    QTest::keyClicks(edit, QStringLiteral("  abcd  "));
    brim::test::UserClick(dialog.ButtonOK(), Qt::LeftButton);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(sentPassword, QStringLiteral("abcd"));
    EXPECT_EQ(sentID, QStringLiteral("P1"));
    EXPECT_TRUE(dialog.Rect_Indicator->isVisible());
    // An empty message falls back to the general text. The dialog stays open after a failure, so
    // the user can try again.
    failure(QString());
    EXPECT_FALSE(dialog.Rect_Indicator->isVisible());
    EXPECT_EQ(toasts.last(), QStringLiteral("Failed to submit data."));
    EXPECT_TRUE(dialog.isVisible());
    failure(QStringLiteral("Server says no."));
    EXPECT_EQ(toasts.last(), QStringLiteral("Server says no."));
    success();
    EXPECT_EQ(dialog.result(), int(mrOk));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PublishDialogsTest, ResultDialogShowsTheCodeOnlyForDevicesAndHidesDemoSettings)
{
    struct Case
    {
        TBrimPlatform Platform;
        const char *Key;
        bool Device, Settings;
    };
    // The demo key is matched without regard to case or outer spaces, as " brimDemo " and
    // "BRIMDEMO" show, and it hides the settings button on devices and web alike.
    for (const Case &c : {Case{MtWeb, "AB12", false, true}, Case{MtDesktop, "AB12", false, true},
                          Case{MtMobile, "AB12", true, true}, Case{MtPad, " brimDemo ", true, false},
                          Case{MtWeb, "BRIMDEMO", false, false}}) {
        SCOPED_TRACE(c.Key);
        TFrm_ReleaseAlert dialog;
        // The two addresses differ on purpose: the link and the QR code must both take the second
        // one.
        dialog.Setup(nullptr,
                     TPublishProjectParam(QStringLiteral("P1"), QLatin1String(c.Key), QStringLiteral("https://a/old"),
                                          QStringLiteral("https://a/share"), QString(), c.Platform),
                     nullptr);
        EXPECT_EQ(!dialog.Lay_QRCode->isHidden(), c.Device);
        EXPECT_EQ(!dialog.Lay_Key->isHidden(), c.Device);
        EXPECT_EQ(!dialog.Btn_OptionSetting->isHidden(), c.Settings);
        EXPECT_EQ(dialog.URL(), QStringLiteral("https://a/share"));
        EXPECT_EQ(dialog.QRCode()->Text(), QStringLiteral("https://a/share"));
        EXPECT_FALSE(dialog.Btn_ResetUrl->isEnabled()); // the team workspace is not built
        EXPECT_EQ(dialog.height() >= 450, c.Device);
    }
    // A phone project, because the key row with its copy button is hidden for web and desktop.
    TFrm_ReleaseAlert dialog;
    dialog.Setup(nullptr, TPublishProjectParam(QStringLiteral("P1"), QStringLiteral("K9"), QStringLiteral("https://a/u"),
                                               QStringLiteral("https://a/u"), QString(), MtMobile),
                 nullptr);
    QStringList toasts;
    dialog.ShowToast = [&toasts](const QString &AText) { toasts << AText; };
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 10000));
    brim::test::UserClick(dialog.Btn_CopyKey, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("K9"));
    brim::test::UserClick(dialog.Btn_CopyHtmlURL, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("https://a/u"));
    EXPECT_EQ(toasts, (QStringList{QStringLiteral("Copied to clipboard."), QStringLiteral("Copied to clipboard.")}));

    // Only web addresses reach the browser.
    static QStringList opened;
    // The list is static so that the hook needs no capture; it therefore keeps its content between
    // runs in one process and is emptied first.
    opened.clear();
    brim::platform::SetOpenHookForTests([](const QString &AUrl) {
        opened << AUrl;
        return true;
    });
    for (const char *url : {"https://a/u", "file:///etc/passwd", "mailto:x@y.z", "javascript:alert(1)", "http://b/v"}) {
        dialog.SetShareURL(QLatin1String(url));
        brim::test::UserClick(dialog.Btn_CheckHtml, Qt::LeftButton);
    }
    // The hook is global, so it is taken out again before other tests can open an address through
    // it.
    brim::platform::SetOpenHookForTests(nullptr);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://a/u"), QStringLiteral("http://b/v")}));
}

} // namespace
