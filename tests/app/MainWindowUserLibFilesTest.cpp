// Library files and sharing from the main window, against brimservice on
// 127.0.0.1: a manager row exports a library and the panel's menu imports
// the file as a second library; the owner shares a published library with
// two team members through the share dialog and the member picker, one of
// them syncs it in, changes it and syncs back, and once the owner removes
// him his row reads "Sharing has been cancelled"; old collections are
// converted behind the full-window notice when the user signs in.
#include "ModalDriver.h"
#include "MainWindowFixture.h"
#include "support/UserInput.h"

#include "AppSignIn.h"
#include "app/FormMain.h"
#include "dialogs/FormConfirmDlg.h"
#include "libraries/userlibs/FormEnterpriseLibShareDlg.h"
#include "libraries/userlibs/FormUserLibManagerDlg.h"
#include "libraries/userlibs/FrameUserLibs.h"
#include "libraries/userlibs/UBrimUserLibManager.h"
#include "libraries/userlibs/UBrimUserLibSync.h"
#include "libraries/userlibs/UUserAssetsCompatible.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXDrawerGroup.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/ULanguageTypes.h"
#include "resources/UAppUtils.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikHttpUtils.h"
#include "team/data/UEnterpriseUtils.h"
#include "team/members/UEnterpriseMemberDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// Runs ADrive once on the first modal dialog of type T (polled, so that it
// also finds a dialog opened from inside another one).
template <class T>
std::unique_ptr<QTimer> LibFilesDrive(bool &ADone, std::function<void(T *)> ADrive)
{
    // The caller must keep the returned timer alive until the dialog has been driven, because
    // destroying it ends the polling. ADone is held by reference and has to live as long.
    return brim::test::DriveModal<T>(ADone, std::move(ADrive));
}

// The tests change things that outlast one window: the signed-in account, the library folder on
// disk and two static file-dialog hooks. SetUp and TearDown bring these back to a known state, so
// the tests can run in any order.
class MainWindowUserLibFilesTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        brim::test::AppService().PointClientAtService();
        // The manager forgets its loaded libraries before their folder is deleted, so none is left
        // whose files are gone. HasInstance() is asked first, so a manager that does not exist yet
        // is left alone.
        if (TBrimUserLibManager::HasInstance())
            TBrimUserLibManager::I()->Clear();
        QDir(GetUserLibsDir()).removeRecursively();
        // A test may replace these hooks with lambdas that refer to its own local variables. The
        // saved ones must come back in TearDown, before anything can call a lambda whose variables
        // are gone.
        FAskLib = TBrimUserLibGroup::AskLibFile;
        FAskExport = TFrame_UserLibItem::AskExportFile;
    }
    void TearDown() override
    {
        TBrimUserLibGroup::AskLibFile = FAskLib;
        TFrame_UserLibItem::AskExportFile = FAskExport;
        // Signing in again takes time, so it is done only when the test has left nobody or
        // somebody else signed in.
        if (!TUserManager::I().CurrentUser() || TUserManager::I().CurrentUser()->Email() != brim::test::AppTestEmail()) {
            brim::test::EnsureSignedOut();
            brim::test::EnsureSignedIn();
        }
        MainWindowFixture::TearDown();
        // The client settings go back last, because both the sign-in above and the closing of the
        // window may still talk to the service.
        brim::test::BrimServiceFixture::RestoreClientSettings();
    }
    void Open()
    {
        ShowWindow(1400, 900);
        // The tests type into widgets, and Qt delivers keys reliably only to an active window.
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        ASSERT_NE(OpenNewProject(QStringLiteral("UserLibFiles.bl")), nullptr);
        ASSERT_NE(Panel(), nullptr);
        Window->SwitchLibPanel(LtUserLibs);
        ASSERT_TRUE(Panel()->Btn_Sync->isVisible());
    }
    // Looked up at each call, so no pointer is kept. The result is null until the panel has been
    // created, which Open() checks.
    TFrame_UserLibs *Panel() const { return Window->Pnl_MyLibs->findChild<TFrame_UserLibs *>(); }
    TBrimUserLibGroup *Group() const { return TBrimUserLibManager::I()->UserLibGroup(); }
    TBrimUserLibAsset *LibNamed(const QString &AName) const
    {
        // Returns the first library of that name, or null. Names need not be unique, so the tests
        // use IDs where two copies could exist.
        for (TBrimUserLibAsset *lib : Group()->UserLibList())
            if (lib->Info().Name == AName)
                return lib;
        return nullptr;
    }
    static QStringList Names(const TBrimUserLibAsset *ALib)
    {
        QStringList names;
        for (const TBrimUserLibComAsset *c : ALib->AssetList())
            names << c->Info().Name;
        // Sorting makes the result independent of the order of adding: Footer added after Header
        // still gives Footer, Header.
        names.sort();
        return names;
    }
    static TBrimUserLibComAssetEntry Entry(const QString &AName)
    {
        QImage thumb(20, 20, QImage::Format_ARGB32);
        thumb.fill(Qt::green);
        // The name goes into the XML as it is, without escaping, so it must not contain quotes or
        // markup characters.
        return {AName, QStringLiteral("<ComponentLib><control caption=\"%1\"/></ComponentLib>").arg(AName), thumb};
    }
    static TFrame_UserLibItem *RowOf(TFrm_UserLibManagerDlg *ADlg, const QString &AGuid)
    {
        // Goes by the library's local ID, not by its cloud ID or its name. Rows that carry no
        // library are skipped.
        for (TFrame_UserLibItem *row : ADlg->Items())
            if (row->UserLib() && row->UserLib()->Info().ID == AGuid)
                return row;
        return nullptr;
    }
    // Opens the manager from the panel and runs ADrive on the library's row.
    void WithRow(const QString &AGuid, const std::function<void(TFrm_UserLibManagerDlg *, TFrame_UserLibItem *)> &ADrive)
    {
        bool done = false;
        // The driver is set up before the click, because the dialog is modal: the click does not
        // return until it has closed, and the steps run from the timer in between.
        auto driver = LibFilesDrive<TFrm_UserLibManagerDlg>(done, [&](TFrm_UserLibManagerDlg *dlg) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy() && RowOf(dlg, AGuid); }, 60000));
            // The row is fetched when the dialog has finished loading, as rows may be built during
            // that time.
            ADrive(dlg, RowOf(dlg, AGuid));
            brim::test::UserClick(dlg->Btn_Cancel, Qt::LeftButton);
        });
        brim::test::UserClick(Panel()->Btn_Manage, Qt::LeftButton);
        // Shows that the dialog really opened and was driven. Otherwise the checks inside ADrive
        // would be skipped without a failure.
        ASSERT_TRUE(done);
    }
    void ClickSync()
    {
        brim::test::UserClick(Panel()->Btn_Sync, Qt::LeftButton);
        // A sync can replace or remove libraries, so callers look theirs up again afterwards
        // instead of keeping an old pointer.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Panel()->IsSyncing(); }, 60000));
    }
    // The window's user becomes the account (its libraries load as after a login).
    void SignInAs(const QString &AEmail, const QString &APassword)
    {
        brim::test::EnsureSignedOut();
        // The client is pointed at the local service after the sign-out and once more after the
        // login, so neither step leaves it with another address.
        brim::test::AppService().PointClientAtService();
        // The login gets a pointer to this local object, so the function must not return before
        // one of the callbacks has run.
        TUserInfo user;
        user.SetEmail(AEmail);
        user.SetPassword(APassword);
        // A failed login sets just the first flag. The wait then ends at once, and the second flag
        // tells failure from success.
        bool done = false, ok = false;
        TUserManager::I().LoginRequest(
            nullptr, &user, [&](TUserInfo *) { done = ok = true; },
            [&](const QString &, TLoginHttpCode) { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        ASSERT_TRUE(ok) << AEmail.toStdString();
        brim::test::AppService().PointClientAtService();
        // The manager takes over the new account after the login itself. Until then its libraries
        // are still those of the previous user.
        ASSERT_TRUE(QTest::qWaitFor([&] { return TBrimUserLibManager::I()->CurrentEmail() == AEmail; }, 60000));
    }

    std::function<QString(QWidget *)> FAskLib;
    std::function<QString(QWidget *, const QString &)> FAskExport;
};

TEST_F(MainWindowUserLibFilesTest, ARowExportsALibraryAndThePanelMenuImportsIt)
{
    Open();
    TBrimUserLibAsset *lib = Group()->CreateLib(QStringLiteral("Form kit"), QStringLiteral("forms"));
    ASSERT_NE(lib, nullptr);
    for (const QString &name : {QStringLiteral("Input"), QStringLiteral("Select")}) {
        ASSERT_NE(lib->Add(Entry(name)), nullptr);
    }
    // The items were added directly to the library and not through the panel, so the manager is
    // asked to build afterwards.
    TBrimUserLibManager::I()->BuildLibrary(true, QString());
    const QString guid = lib->Info().ID;
    // The file deliberately has another name than the library. The import names its library after
    // the file, so "Exported kit" cannot be mistaken for the exported "Form kit".
    const QString file = Dir.filePath(QStringLiteral("Exported kit.bkl"));
    QString askedName, toast;
    bool exportShown = false;
    // Answers in place of the file dialog and notes the name that the row proposes for the file.
    TFrame_UserLibItem::AskExportFile = [&](QWidget *, const QString &AName) {
        askedName = AName;
        return file;
    };
    QStringList hints;
    WithRow(guid, [&](TFrm_UserLibManagerDlg *, TFrame_UserLibItem *row) {
        // A hidden button adds an empty string, so the comparison below checks visibility and hint
        // together.
        for (QPushButton *b : {row->Btn_Edit, row->Btn_Export, row->Btn_Delete})
            hints << (b->isVisible() ? b->toolTip() : QString());
        exportShown = row->Btn_Export->isVisible();
        EXPECT_FALSE(row->Btn_Share->isVisible()) << "not published: nothing to share";
        // Clears earlier messages, so the one read after the click can only come from this export.
        ClearToasts();
        brim::test::UserClick(row->Btn_Export, Qt::LeftButton);
        toast = LastToast();
    });
    EXPECT_TRUE(exportShown);
    EXPECT_EQ(hints, (QStringList{"Edit", "Export", "Delete"}));
    EXPECT_EQ(askedName, QStringLiteral("Form kit"));
    EXPECT_EQ(toast, QStringLiteral("Export completed."));
    ASSERT_TRUE(QFile::exists(file));

    // The panel's menu imports the file as a new library and opens its drawer.
    TBrimUserLibGroup::AskLibFile = [&](QWidget *) { return file; };
    ClearToasts();
    brim::test::UserClick(Panel()->Btn_Menu, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Panel()->Pop_UserLib->isVisible(); }, 60000));
    ASSERT_TRUE(Panel()->MenuItem_ImportExistLibs->isEnabled());
    // A menu entry is no widget of its own, so the click goes to the middle of the rectangle that
    // the menu gives for it.
    brim::test::UserClick(Panel()->Pop_UserLib, Qt::LeftButton, {},
                      Panel()->Pop_UserLib->actionGeometry(Panel()->MenuItem_ImportExistLibs).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return LibNamed(QStringLiteral("Exported kit")) != nullptr; }, 60000));
    TBrimUserLibAsset *copy = LibNamed(QStringLiteral("Exported kit"));
    EXPECT_EQ(Names(copy), (QStringList{"Input", "Select"}));
    // The description comes from inside the file, unlike the name, which is taken from the file's
    // name.
    EXPECT_EQ(copy->Info().Description, QStringLiteral("forms"));
    EXPECT_EQ(Panel()->OpenLibrary(), copy);
    EXPECT_EQ(LastToast(), QStringLiteral("Library import complete."));

    // A damaged file makes no library and says so.
    const QString bad = Dir.filePath(QStringLiteral("Bad.bkl"));
    {
        // The inner block closes the file, and so writes it out, before the import reads it.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a library");
    }
    TBrimUserLibGroup::AskLibFile = [&](QWidget *) { return bad; };
    const int before = int(Group()->UserLibList().size());
    // The message of the successful import must be gone, or the wait for a message below would end
    // at once with the wrong text.
    ClearToasts();
    brim::test::UserClick(Panel()->Btn_Menu, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Panel()->Pop_UserLib->isVisible(); }, 60000));
    brim::test::UserClick(Panel()->Pop_UserLib, Qt::LeftButton, {},
                      Panel()->Pop_UserLib->actionGeometry(Panel()->MenuItem_ImportExistLibs).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !LastToast().isEmpty(); }, 60000));
    EXPECT_EQ(LastToast(), QStringLiteral("File corrupted, failed to import."));
    EXPECT_EQ(int(Group()->UserLibList().size()), before);
}

namespace {
// Has the same set-up as the other tests. The separate suite name allows the sharing test to be
// picked out or run on its own.
class UserLibShareUnderX : public MainWindowUserLibFilesTest
{
};
} // namespace

TEST_F(UserLibShareUnderX, TheOwnerSharesWithTwoMembersOneSyncsBackAndLosesItWhenRemoved)
{
    using brim::test::AppService;
    Open();
    const QString ownerEmail = brim::test::AppTestEmail();
    const QString ownerToken = UHttpUtilsEx::Token();
    const QString bEmail = QStringLiteral("lib.member.b@brimlake.test");
    const QString cEmail = QStringLiteral("lib.member.c@brimlake.test");
    const QString password = QStringLiteral("member-secret-1");
    AppService().RegisterAccount(bEmail, password);
    AppService().RegisterAccount(cEmail, password);
    // With these tokens the test can talk to the service as B or C while somebody else is signed
    // in to the window.
    const QString bToken = AppService().LoginToken(bEmail, password);
    const QString cToken = AppService().LoginToken(cEmail, password);
    ASSERT_FALSE(bToken.isEmpty());
    ASSERT_FALSE(cToken.isEmpty());
    ASSERT_TRUE(AppService().MakeTeam(QStringLiteral("Lib Team"), ownerEmail, {bToken, cToken}));

    // The owner's published library.
    TBrimUserLibAsset *lib = Group()->CreateLib(QStringLiteral("Team kit"), QStringLiteral("shared"));
    ASSERT_NE(lib, nullptr);
    ASSERT_NE(lib->Add(Entry(QStringLiteral("Header"))), nullptr);
    const QString guid = lib->Info().ID;
    bool published = false;
    // Publishing finishes later through the callback. The library has its cloud ID only after
    // that, so the ID is read behind the wait.
    TBrimUserLibManager::I()->UserLibSync()->PublishUserLib(guid, [&](const TUserLibSyncCallBackInfo &) { published = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return published; }, 60000));
    // The cloud ID is the same in every account that has the library, while the ID in guid belongs
    // to the owner's copy. Both are needed: one to match copies, the other to find rows.
    const QString cloudID = lib->Info().LibID;
    ASSERT_FALSE(cloudID.isEmpty());

    // Share with B and C: the row's Share button, the dialog, the picker.
    int countBefore = -1, rowsAfter = -1;
    QString titleShown, countShown, toastShown, rowCount, pickerTitle;
    QStringList offered;
    WithRow(guid, [&](TFrm_UserLibManagerDlg *, TFrame_UserLibItem *row) {
        ASSERT_TRUE(row->Btn_Share->isVisible());
        bool shared = false, picked = false;
        // Declared outside the share dialog's steps, so the timer stays alive for as long as the
        // picker may need it.
        std::unique_ptr<QTimer> pickDriver;
        auto shareDriver = LibFilesDrive<TFrm_EnterpriseLibShareDlg>(shared, [&](TFrm_EnterpriseLibShareDlg *s) {
            // The list of people is fetched from the service, so count and labels mean something
            // only after loading.
            ASSERT_TRUE(QTest::qWaitFor([&] { return s->IsLoaded() && !s->IsBusy(); }, 60000));
            titleShown = s->windowTitle();
            countBefore = s->ShareCount();
            EXPECT_TRUE(s->Lab_NoMember->isVisible());
            // A typed address that is no e-mail goes nowhere.
            QTest::keyClicks(s->Edt_UserEmail, QStringLiteral("not-an-address"));
            brim::test::UserClick(s->Btn_Add, Qt::LeftButton);
            // Not being busy right after the click shows that no request was started for the
            // malformed address.
            EXPECT_FALSE(s->IsBusy());
            EXPECT_EQ(s->LastToast(), QStringLiteral("Please enter a correct email account."));
            s->Edt_UserEmail->clear();
            // The picker is modal on top of a modal dialog. Its driver must be running before the
            // click that opens it, since that click returns only after the picker has closed.
            pickDriver = LibFilesDrive<TFrm_EnterpriseSelectMemberDlg>(picked, [&](TFrm_EnterpriseSelectMemberDlg *p) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !p->IsLoading(); }, 60000));
                pickerTitle = p->windowTitle();
                for (int i = 0; i < p->Lst_Members->count(); ++i) {
                    const TEnterpriseMember &m = static_cast<TMemberListBoxItem *>(p->Lst_Members->item(i))->MemberInfo();
                    // Collects all the addresses on offer, so it can be checked later that the
                    // owner is not among them.
                    offered << m.FEmail;
                    if (m.FEmail == bEmail || m.FEmail == cEmail)
                        brim::test::UserClick(p->Lst_Members->viewport(), Qt::LeftButton, {},
                                          p->Lst_Members->visualItemRect(p->Lst_Members->item(i)).center());
                }
                brim::test::UserClick(p->Btn_OK, Qt::LeftButton);
            });
            brim::test::UserClick(s->Btn_RecentAdd, Qt::LeftButton);
            ASSERT_TRUE(picked);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !s->IsBusy(); }, 60000));
            toastShown = s->LastToast();
            rowsAfter = s->Lst_User->count();
            countShown = s->Lab_ShareCount->text();
            // Takes the message away and lets the list be laid out before the picture is taken.
            ClearToasts();
            QCoreApplication::processEvents();
            QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
            // The widget draws itself: the X server may not have the rows yet.
            const QImage shot = s->grab().toImage();
            EXPECT_FALSE(s->Lst_User->visualItemRect(s->Lst_User->item(1)).isEmpty());
            // A run on a real X server and one without a screen write to different files, so
            // neither overwrites the other's picture.
            shot.save(QStringLiteral(BRIM_SCREENSHOT_DIR) + (QGuiApplication::platformName() == QLatin1String("xcb")
                                                                 ? QStringLiteral("/user-lib-share.png")
                                                                 : QStringLiteral("/user-lib-share-offscreen.png")));
            brim::test::UserClick(s->Btn_Close, Qt::LeftButton);
        });
        brim::test::UserClick(row->Btn_Share, Qt::LeftButton);
        ASSERT_TRUE(shared);
        // Read after the share dialog has closed but while the manager is still open, which shows
        // that the row is updated without reopening.
        rowCount = row->Lab_Sharecount->text();
    });
    EXPECT_EQ(titleShown, QStringLiteral("Share"));
    EXPECT_EQ(countBefore, 0);
    EXPECT_EQ(pickerTitle, QStringLiteral("Share to team members"));
    EXPECT_FALSE(offered.contains(ownerEmail)) << "the owner is not offered";
    EXPECT_TRUE(offered.contains(bEmail) && offered.contains(cEmail));
    EXPECT_EQ(toastShown, QStringLiteral("Shared successfully."));
    EXPECT_EQ(rowsAfter, 2);
    EXPECT_EQ(countShown, QStringLiteral("2 shares"));
    EXPECT_EQ(rowCount, QStringLiteral("2 shares")) << "the row follows the dialog's count";

    // B: his Sync lists and downloads it with the owner named.
    SignInAs(bEmail, password);
    // Before the sync B has nothing of that name, so the library found afterwards must have come
    // from the service.
    ASSERT_EQ(LibNamed(QStringLiteral("Team kit")), nullptr);
    ClickSync();
    TBrimUserLibAsset *libB = LibNamed(QStringLiteral("Team kit"));
    ASSERT_NE(libB, nullptr);
    EXPECT_EQ(libB->Info().OwnerEmail, ownerEmail);
    EXPECT_EQ(libB->Info().LibID, cloudID);
    EXPECT_FALSE(libB->Info().IsNeedDownlaod);
    EXPECT_EQ(Names(libB), (QStringList{"Header"}));
    // B's copy has its own local ID. It is kept to find the same copy again after later syncs and
    // sign-ins.
    const QString guidB = libB->Info().ID;

    // B may not pass it on, nor take anyone off.
    const QJsonObject passOn = AppService().Call(QStringLiteral("/lib/share"),
                                                 {{QStringLiteral("id"), cloudID}, {QStringLiteral("emails"), cEmail}}, bToken);
    // The request goes straight to the service with B's token, so it is the service that has to
    // refuse and not a hidden button. Any code but 0 counts as a refusal.
    EXPECT_NE(passOn.value(QStringLiteral("code")).toInt(), 0);
    EXPECT_NE(AppService()
                  .Call(QStringLiteral("/lib/unshare"), {{QStringLiteral("id"), cloudID}, {QStringLiteral("emails"), cEmail}},
                        bToken)
                  .value(QStringLiteral("code"))
                  .toInt(),
              0);

    // B's change syncs back.
    ASSERT_NE(libB->Add(Entry(QStringLiteral("Footer"))), nullptr);
    TBrimUserLibManager::I()->BuildLibrary(true, QString());
    ClickSync();
    // Fetched anew after the sync. The cleared change mark below shows that B's addition has been
    // sent and is no longer pending.
    libB = Group()->FindLib(guidB);
    ASSERT_NE(libB, nullptr);
    EXPECT_FALSE(libB->Info().IsMotified);

    SignInAs(ownerEmail, brim::test::AppTestPassword());
    ClickSync();
    lib = Group()->FindLib(guid);
    ASSERT_NE(lib, nullptr);
    // The owner never added Footer himself, so it can only have come through the service from B.
    EXPECT_EQ(Names(lib), (QStringList{"Footer", "Header"}));

    // The owner takes B off: tick his row, Delete.
    QString countAfterRemove, rowCountAfter;
    WithRow(guid, [&](TFrm_UserLibManagerDlg *, TFrame_UserLibItem *row) {
        bool shared = false;
        auto shareDriver = LibFilesDrive<TFrm_EnterpriseLibShareDlg>(shared, [&](TFrm_EnterpriseLibShareDlg *s) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return s->IsLoaded() && !s->IsBusy(); }, 60000));
            ASSERT_EQ(s->Lst_User->count(), 2);
            // Removing needs a ticked row, so the button is off before the tick, on after it and
            // off again once the ticked row has gone.
            EXPECT_FALSE(s->Btn_Remove->isEnabled());
            for (int i = 0; i < s->Lst_User->count(); ++i)
                if (static_cast<TMemberListBoxItem *>(s->Lst_User->item(i))->MemberInfo().FEmail == bEmail)
                    brim::test::UserClick(s->Lst_User->viewport(), Qt::LeftButton, {},
                                      s->Lst_User->visualItemRect(s->Lst_User->item(i)).center());
            ASSERT_TRUE(s->Btn_Remove->isEnabled());
            brim::test::UserClick(s->Btn_Remove, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !s->IsBusy(); }, 60000));
            EXPECT_EQ(s->LastToast(), QStringLiteral("Deleted successfully."));
            EXPECT_FALSE(s->Btn_Remove->isEnabled());
            countAfterRemove = s->Lab_ShareCount->text();
            QTest::keyClick(s, Qt::Key_Escape);
        });
        brim::test::UserClick(row->Btn_Share, Qt::LeftButton);
        ASSERT_TRUE(shared);
        rowCountAfter = row->Lab_Sharecount->text();
    });
    // C remains, so the count falls from 2 to 1. The wording is the same for one share as for
    // several.
    EXPECT_EQ(countAfterRemove, QStringLiteral("1 shares"));
    EXPECT_EQ(rowCountAfter, QStringLiteral("1 shares"));

    // B's Sync drops it; his row reads "Sharing has been cancelled".
    SignInAs(bEmail, password);
    ClickSync();
    libB = Group()->FindLib(guidB);
    ASSERT_NE(libB, nullptr);
    // The library is not deleted from B's group but marked: FindLib() still returns it, while the
    // list meant for display leaves it out.
    EXPECT_TRUE(libB->Info().IsCloudDeleted);
    EXPECT_FALSE(Group()->ShowUserLibList().contains(libB));
    QString hint;
    bool struck = false;
    // The manager still has a row for the cancelled library, which is where the user learns what
    // happened and can delete it.
    WithRow(guidB, [&](TFrm_UserLibManagerDlg *, TFrame_UserLibItem *row) {
        hint = row->Lab_Name->toolTip();
        struck = row->Lab_Name->font().strikeOut();
        EXPECT_FALSE(row->Btn_Share->isVisible());
        EXPECT_FALSE(row->Btn_Export->isVisible());
    });
    EXPECT_EQ(hint, QStringLiteral("Sharing has been cancelled"));
    EXPECT_TRUE(struck);
    // The service itself answers 404 to B, so the access has ended there and not just in the
    // display.
    EXPECT_EQ(AppService()
                  .Call(QStringLiteral("/lib/check"), {{QStringLiteral("id"), cloudID}, {QStringLiteral("version"), "1"}},
                        bToken)
                  .value(QStringLiteral("code"))
                  .toInt(),
              404);

    // The owner shares it with B again by typing his address: the box is
    // empty for the next one afterwards. B's next Sync leaves the struck-out
    // copy as it is; once B deletes it, the Sync after brings the library anew.
    SignInAs(ownerEmail, brim::test::AppTestPassword());
    // Starts with a text that is not empty, so an empty result proves that the box was really read
    // and found empty.
    QString typedAfter = QStringLiteral("unset"), countAgain;
    bool promptAfter = false;
    WithRow(guid, [&](TFrm_UserLibManagerDlg *, TFrame_UserLibItem *row) {
        bool shared = false;
        auto shareDriver = LibFilesDrive<TFrm_EnterpriseLibShareDlg>(shared, [&](TFrm_EnterpriseLibShareDlg *s) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return s->IsLoaded() && !s->IsBusy(); }, 60000));
            ASSERT_EQ(s->Lst_User->count(), 1);
            brim::test::UserClick(s->Edt_UserEmail, Qt::LeftButton);
            QTest::keyClicks(s->Edt_UserEmail, bEmail);
            brim::test::UserClick(s->Btn_Add, Qt::LeftButton);
            // Waits for the new row as well as for the end of the request, since the list may be
            // filled after the answer arrives.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !s->IsBusy() && s->Lst_User->count() == 2; }, 60000));
            typedAfter = s->Edt_UserEmail->text();
            // The prompt belongs to an empty box, so it has to be back once the address has been
            // taken out.
            promptAfter = s->Lab_Prompt->isVisible();
            countAgain = s->Lab_ShareCount->text();
            QTest::keyClick(s, Qt::Key_Escape);
        });
        brim::test::UserClick(row->Btn_Share, Qt::LeftButton);
        ASSERT_TRUE(shared);
    });
    EXPECT_EQ(typedAfter, QString()) << "the shared address stays in the box";
    EXPECT_TRUE(promptAfter);
    EXPECT_EQ(countAgain, QStringLiteral("2 shares"));
    SignInAs(bEmail, password);
    ClickSync();
    libB = Group()->FindLib(guidB);
    ASSERT_NE(libB, nullptr);
    EXPECT_TRUE(libB->Info().IsCloudDeleted) << "a cancelled sharing stays struck out";
    EXPECT_FALSE(Group()->ShowUserLibList().contains(libB));

    QString asked;
    WithRow(guidB, [&](TFrm_UserLibManagerDlg *dlg, TFrame_UserLibItem *row) {
        ASSERT_TRUE(row->Btn_Delete->isVisible());
        bool confirmed = false;
        // The confirmation opens from inside the manager's own modal dialog, so it needs a driver
        // of its own that is running before Delete is clicked.
        auto box = brim::test::DriveModal<TFrm_ConfirmDlg>(confirmed, [&](TFrm_ConfirmDlg *ABox) {
            asked = ABox->Label1->text();
            brim::test::ClickReachable(ABox->ButtonYes());
        });
        brim::test::UserClick(row->Btn_Delete, Qt::LeftButton);
        // Both conditions are needed: the question was answered, and the row has gone from the
        // dialog that is still open.
        ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed && !RowOf(dlg, guidB); }, 60000));
    });
    EXPECT_EQ(asked.trimmed(), QStringLiteral("Are you sure you want to delete this library?"));
    EXPECT_EQ(Group()->FindLib(guidB), nullptr);
    ClickSync();
    TBrimUserLibAsset *again = nullptr;
    // The old local ID went with the deleted copy, so the new one is found by the cloud ID, which
    // stays the same.
    for (TBrimUserLibAsset *l : Group()->UserLibList())
        if (l->Info().LibID == cloudID)
            again = l;
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->Info().IsCloudDeleted);
    EXPECT_FALSE(again->Info().IsNeedDownlaod);
    EXPECT_TRUE(Group()->ShowUserLibList().contains(again));
    // The new copy holds both items, including the one B himself had added before he was removed.
    EXPECT_EQ(Names(again), (QStringList{"Footer", "Header"}));
    Q_UNUSED(ownerToken);
}

TEST_F(MainWindowUserLibFilesTest, OldCollectionsAreConvertedBehindTheNoticeWhenTheUserSignsIn)
{
    Open();
    const QString v2 = TUserAssetsCompatible::VersionTwoRoot();
    // Both folders of old collections are emptied, so that the one written below is all there is
    // to convert.
    QDir(v2).removeRecursively();
    QDir(TUserAssetsCompatible::VersionOneRoot()).removeRecursively();
    // Runs on every way out, so neither the old collection nor the changed hold time reaches a
    // later test.
    const auto cleanup = qScopeGuard([&] {
        QDir(v2).removeRecursively();
        TFrm_Main::OldUserLibsHoldMs = 1000;
    });
    // The folder name becomes the name of the converted library and the file becomes its item,
    // here Icons and Star.
    QDir().mkpath(v2 + QStringLiteral("/coms/Icons"));
    {
        QFile f(v2 + QStringLiteral("/coms/Icons/Star.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<com name=\"Star\" createDate=\"2017-01-02 03:04:05 \"/>");
    }
    GetAppOption()->IsUserLibMakeOldLibsCompatible = true;
    // The notice need not stay on screen for a while in the test, so the hold time is set to zero.
    TFrm_Main::OldUserLibsHoldMs = 0;
    // The conversion is tied to signing in, so the test has to begin signed out.
    brim::test::EnsureSignedOut();
    ASSERT_EQ(TUserManager::I().CurrentUser(), nullptr);

    // The notice is up while the conversion runs.
    QStringList prompts;
    QTimer watch;
    // A timer with interval 0 fires on each pass of the event loop, so it can see notice texts
    // that stand only briefly.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (auto *alert = Window->findChild<TFullScreenAlertWindow *>(QStringLiteral("Frm_UserLibUpgrade")))
            if (prompts.isEmpty() || prompts.last() != alert->PromptDetail()->text())
                prompts << alert->PromptDetail()->text();
    });
    watch.start();
    // The account button asks for a login; the test's account views sign in.
    QWidget *avatar = Window->Control(QStringLiteral("Btn_UserAvatar"));
    ASSERT_NE(avatar, nullptr);
    brim::test::UserClick(avatar, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return TBrimUserLibManager::I()->CurrentEmail() == brim::test::AppTestEmail(); },
                                60000));
    watch.stop();
    // The whole sequence is compared, so a missing, repeated or additional message fails as well
    // as a wrong order.
    EXPECT_EQ(prompts, (QStringList{QStringLiteral("Updating component library data, please wait..."),
                                    QStringLiteral("Update complete, opening program...")}));
    EXPECT_EQ(Window->findChild<TFullScreenAlertWindow *>(QStringLiteral("Frm_UserLibUpgrade")), nullptr);
    // With the flag cleared, the conversion is not due again at the next sign-in.
    EXPECT_FALSE(GetAppOption()->IsUserLibMakeOldLibsCompatible);
    EXPECT_FALSE(GetAppOption()->IsShowImportOldFavorites);
    TBrimUserLibAsset *icons = LibNamed(QStringLiteral("Icons"));
    ASSERT_NE(icons, nullptr);
    // The items are loaded explicitly before their names are read from the library's list.
    icons->Load();
    EXPECT_EQ(Names(icons), (QStringList{"Star"}));
    // The conversion leaves a marker file in the old folder and keeps the old item in place, so
    // the collection is copied and not moved.
    EXPECT_TRUE(QFile::exists(v2 + QStringLiteral("/coms/Icons/compatible.dat")));
    EXPECT_TRUE(QFile::exists(v2 + QStringLiteral("/coms/Icons/Star.xml")));
}

} // namespace
