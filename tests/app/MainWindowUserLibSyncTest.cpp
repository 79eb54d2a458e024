// User libraries and the service, driven from the main window's library
// panel against brimservice on 127.0.0.1: one client uploads a library of
// three components from the manager dialog; a second client of the same
// account (an empty library folder) gets it with the panel's Sync, deletes
// one and adds one and syncs; the first client's Sync shows both changes,
// and the versions agree on both clients and the service.
#include "platform/ShellLauncher.h"
#include "support/UserInput.h"
#include "MainWindowFixture.h"
#include "libs/vxlib/USysUtils.h"
#include "ModalDriver.h"
#include "support/TestSupport.h"

#include "AppSignIn.h"
#include "app/FormMain.h"
#include "dialogs/FormConfirmDlg.h"
#include "libraries/userlibs/FormPublicLibManagerDlg.h"
#include "libraries/userlibs/FormUserLibManagerDlg.h"
#include "libraries/userlibs/FrameUserLibs.h"
#include "libraries/userlibs/UBrimUserLibManager.h"
#include "libraries/userlibs/UBrimUserLibSync.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VXDrawerGroup.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "resources/UAppUtils.h"
#include "resources/UHttpUtilsEx.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// Mirrors the files under AFrom into ATo, keeping their relative paths: AFrom/x/index.xml becomes
// ATo/x/index.xml. Folders without files are not recreated. The first failed mkpath or copy
// returns false and leaves a partial copy behind, while an AFrom without files gives true and no
// ATo at all.
bool UserLibSyncCopyTree(const QString &AFrom, const QString &ATo)
{
    // The target has to go first: QFile::copy refuses to overwrite an existing file, and files
    // that AFrom no longer has would otherwise survive in the copy.
    QDir(ATo).removeRecursively();
    QDirIterator it(AFrom, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = ATo + QLatin1Char('/') + QDir(AFrom).relativeFilePath(from);
        if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !QFile::copy(from, to))
            return false;
    }
    return true;
}

// Addresses received by UserLibSyncOpenHook. The hook is installed as a plain function pointer and
// cannot capture a test's locals, so the list is a function-local static. It outlives a test,
// which is why the test that uses it clears it before installing the hook.
QStringList &UserLibSyncOpened()
{
    static QStringList opened;
    return opened;
}

// Stands in for opening an address: it records AUrl and answers true for any address, so a click
// on a preview link can be checked without a browser starting.
bool UserLibSyncOpenHook(const QString &AUrl)
{
    UserLibSyncOpened() << AUrl;
    return true;
}

// One process plays several clients of one account. The libraries live in the TBrimUserLibManager
// singleton and in the folder of its group, and SwitchClient() exchanges both while window,
// sign-in and service stay the same. Tests act through the panel or its dialogs, then compare
// three views: the manager's records, the files on disk and what the service answers when asked
// directly.
class MainWindowUserLibSyncTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        brim::test::AppService().PointClientAtService();
        // Libraries loaded by an earlier test are dropped from memory before their folder is
        // deleted two lines below, so each test starts with neither records nor files. What
        // earlier tests uploaded is still on the service.
        if (TBrimUserLibManager::HasInstance())
            TBrimUserLibManager::I()->Clear();
        QDir(GetUserLibsDir()).removeRecursively();
    }
    void TearDown() override
    {
        // Repeated here although the subscription test resets the hook itself: a failing ASSERT
        // there returns early and would leave the hook installed for later tests.
        brim::platform::SetOpenHookForTests(nullptr);
        MainWindowFixture::TearDown();
        brim::test::BrimServiceFixture::RestoreClientSettings();
    }
    // Brings up the window with a project and the user library panel in front; the tests call it
    // first. It returns void because the ASSERT macros of GoogleTest need that in a helper.
    void Open()
    {
        ShowWindow(1400, 900);
        Window->activateWindow();
        // The tests go on with simulated mouse and keyboard input, and the dialog drivers ask for
        // the active modal widget, so the window must really be active before anything else
        // happens.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        ASSERT_NE(OpenNewProject(QStringLiteral("UserLibSync.bl")), nullptr);
        ASSERT_NE(Panel(), nullptr);
        Window->SwitchLibPanel(LtUserLibs);
        ASSERT_TRUE(Panel()->Btn_Sync->isVisible());
    }
    // Searched anew on each call instead of being cached; the result is null when there is no such
    // frame under Pnl_MyLibs, which Open() rules out before using it.
    TFrame_UserLibs *Panel() const { return Window->Pnl_MyLibs->findChild<TFrame_UserLibs *>(); }
    TBrimUserLibGroup *Group() const { return TBrimUserLibManager::I()->UserLibGroup(); }
    // Another client of the account: the libraries as the folder AFolder holds them.
    void SwitchClient(const QString &AFolder)
    {
        TBrimUserLibManager *m = TBrimUserLibManager::I();
        // Email and folder are read before Clear(), because the copy and the Load() below still
        // need them after the manager has been emptied.
        const QString email = m->CurrentEmail();
        const QString mine = Group()->GetPath();
        m->Clear();
        QDir(mine).removeRecursively();
        // An empty AFolder stands for a computer that has no libraries yet: the folder stays
        // deleted and the load finds nothing.
        if (!AFolder.isEmpty()) {
            ASSERT_TRUE(UserLibSyncCopyTree(AFolder, mine));
        }
        // The records are read afresh from the exchanged folder. Callers therefore look libraries
        // up again by name or GUID after a switch instead of using pointers from before it.
        ASSERT_TRUE(m->Load(email));
        m->BuildLibrary(true, QString());
    }
    // Clicks the panel's Sync and returns when it has ended, whether it succeeded or not; the
    // outcome has to be checked by the caller. A Sync with nothing to do is over at once, a longer
    // one gets up to 60 seconds, during which qWaitFor keeps processing events so that replies can
    // arrive.
    void ClickSync()
    {
        brim::test::UserClick(Panel()->Btn_Sync, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Panel()->IsSyncing(); }, 60000));
    }
    // Finds the first library with exactly this name, or null. Tests use it after a switch of
    // client, where they hold no record from that client yet, and FindLib() with a GUID where they
    // do.
    TBrimUserLibAsset *LibNamed(const QString &AName) const
    {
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
        // Sorted, so that comparisons with a literal list do not depend on the order in which the
        // library keeps its components. The expected lists must be in sorted order too.
        names.sort();
        return names;
    }
    // The version the service lists for the cloud ID.
    static int ServiceVersion(const QString &ALibID)
    {
        // Asks the service itself with the signed-in user's token, past the client's own records,
        // so a version the client merely believes in cannot satisfy a check.
        const QJsonObject reply = brim::test::AppService().Call(QStringLiteral("/lib/list"), {}, UHttpUtilsEx::Token());
        for (const QJsonValue &v : reply.value(QStringLiteral("libs")).toArray())
            if (v.toObject().value(QStringLiteral("id")).toString() == ALibID)
                return v.toObject().value(QStringLiteral("version")).toInt();
        // Not listed for this account; -1 cannot be mistaken for the version 1 of a first upload.
        return -1;
    }
    // The row showing exactly this library object, or null while the dialog has no such row. The
    // drivers call it again on each look rather than keep a row across an operation that may
    // rebuild the list.
    static TFrame_UserLibItem *RowOf(TFrm_UserLibManagerDlg *ADlg, const TBrimUserLibAsset *ALib)
    {
        for (TFrame_UserLibItem *row : ADlg->Items())
            if (row->UserLib() == ALib)
                return row;
        return nullptr;
    }
    // The list entry whose library has the given name, or null, which the drivers take as "not
    // loaded yet". Entries without a library are passed over.
    static TFrame_PublicLibItem *PubItem(TFrm_PublicLibManagerDlg *ADlg, const QString &AName = QStringLiteral("Pub kit"))
    {
        for (TFrame_PublicLibItem *item : ADlg->Items())
            if (item->UserLib() && item->UserLib()->Info().Name == AName)
                return item;
        return nullptr;
    }
    // Builds a minimal component whose caption is its name, so "Card" gives a control with the
    // caption Card. The name goes into the XML unescaped; keep quotes, ampersands and angle
    // brackets out of it.
    static TBrimUserLibComAssetEntry Entry(const QString &AName)
    {
        QImage thumb(20, 20, QImage::Format_ARGB32);
        // A new QImage has undefined pixels until it is filled.
        thumb.fill(Qt::green);
        return {AName, QStringLiteral("<ComponentLib><control caption=\"%1\"/></ComponentLib>").arg(AName), thumb};
    }
};

// The panel's Sync with no library says so; with two never-uploaded
// libraries it uploads both, and the one the service refuses is named in one
// message with the service's reason; once mended, a Sync ends with the toast.
// First of the suite: the account has no library on the service yet.
TEST_F(MainWindowUserLibSyncTest, SyncAllUploadsNewLibrariesAndListsEachFailure)
{
    Open();
    // Toasts are cleared before an action so that LastToast() afterwards can only come from that
    // action.
    ClearToasts();
    ClickSync();
    EXPECT_EQ(LastToast(), QStringLiteral("No library found for syncing."));

    TBrimUserLibAsset *fresh = Group()->CreateLib(QStringLiteral("Fresh kit"), QString());
    TBrimUserLibAsset *broken = Group()->CreateLib(QStringLiteral("Broken kit"), QString());
    ASSERT_TRUE(fresh && broken);
    ASSERT_NE(fresh->Add(Entry(QStringLiteral("Button"))), nullptr);
    ASSERT_NE(broken->Add(Entry(QStringLiteral("Card"))), nullptr);
    TBrimUserLibManager::I()->BuildLibrary(true, QString());
    // The GUIDs are kept because both libraries are looked up again after each Sync.
    const QString freshGuid = fresh->Info().ID, brokenGuid = broken->Info().ID;
    // The broken one's index was damaged on disk: the service refuses it.
    const QString index = broken->GetIndexPath();
    // The intact bytes are kept, to be written back for the second half of the test.
    const QByteArray good = brim::test::ReadFile(index);
    ASSERT_TRUE(brim::test::WriteFile(index, QByteArrayLiteral("<damaged/>")));

    QString told, title;
    bool overlayGone = false, boxed = false;
    // Armed before the click, since the message appears while the Sync is being finished. The
    // handler copies what it sees into locals because the box is gone by the time the checks run,
    // and it closes the box with OK so that the Sync can end.
    auto box = brim::test::DriveModal<TFrm_ConfirmDlg>(boxed, [&](TFrm_ConfirmDlg *ABox) {
        told = ABox->Label1->text();
        title = ABox->windowTitle();
        // Looked up while the box is showing: the cover over the window has to be removed before
        // the message, not after it.
        overlayGone = !Window->findChild<TFullScreenAlertWindow *>();
        brim::test::ClickReachable(ABox->ButtonOK());
    });
    ClearToasts();
    // Clicked directly instead of through ClickSync(), which would return only after the end of
    // the Sync, too late to see the window covered.
    brim::test::UserClick(Panel()->Btn_Sync, Qt::LeftButton);
    EXPECT_NE(Window->findChild<TFullScreenAlertWindow *>(), nullptr) << "the window is covered while it runs";
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Panel()->IsSyncing(); }, 60000));
    box.reset();
    ASSERT_TRUE(boxed) << "no message for the failed library; toast: " << LastToast().toStdString();
    EXPECT_EQ(told.trimmed(), QStringLiteral("Broken kit: The library index is damaged."));
    EXPECT_EQ(title, QStringLiteral("Prompt"));
    EXPECT_TRUE(overlayGone);
    // Guards the next check: without an active form an empty LastToast() could simply mean that
    // there was nowhere to show a toast.
    ASSERT_NE(GetActiveForm(), nullptr) << "a toast could show now";
    EXPECT_EQ(LastToast(), QString()) << "failures are not reported by a toast";
    fresh = Group()->FindLib(freshGuid);
    ASSERT_NE(fresh, nullptr);
    ASSERT_FALSE(fresh->Info().LibID.isEmpty()) << "the new library is uploaded";
    EXPECT_EQ(ServiceVersion(fresh->Info().LibID), 1);
    // No cloud ID was recorded for the refused library, so the next Sync still has it to upload as
    // a new one.
    EXPECT_TRUE(Group()->FindLib(brokenGuid)->Info().LibID.isEmpty());

    // Mending the file is all the user has to do; the Sync that follows uploads the remaining
    // library and leaves the first one at peace, hence the success toast.
    ASSERT_TRUE(brim::test::WriteFile(index, good));
    ClickSync();
    EXPECT_EQ(LastToast(), QStringLiteral("Libraries have been synchronized successfully."));
    broken = Group()->FindLib(brokenGuid);
    ASSERT_NE(broken, nullptr);
    ASSERT_FALSE(broken->Info().LibID.isEmpty());
    EXPECT_EQ(ServiceVersion(broken->Info().LibID), 1);

    // The later cases start from an account without libraries.
    for (const QString &id : {fresh->Info().LibID, broken->Info().LibID})
        EXPECT_EQ(brim::test::AppService()
                      .Call(QStringLiteral("/lib/remove"), {{QStringLiteral("id"), id}}, UHttpUtilsEx::Token())
                      .value(QStringLiteral("code"))
                      .toInt(),
                  0);
}

// Follows one library through the whole circle. Client A's folder is saved right after the upload,
// client B then changes the library, and A's old folder is put back, so A is one step behind when
// it syncs. The steps build on each other and cannot be reordered.
TEST_F(MainWindowUserLibSyncTest, TwoClientsKeepOneLibraryInStep)
{
    Open();
    TBrimUserLibAsset *lib = Group()->CreateLib(QStringLiteral("Shared kit"), QStringLiteral("three parts"));
    ASSERT_NE(lib, nullptr);
    for (const QString &name : {QStringLiteral("Button"), QStringLiteral("Card"), QStringLiteral("Tab bar")}) {
        ASSERT_NE(lib->Add(Entry(name)), nullptr);
    }
    TBrimUserLibManager::I()->BuildLibrary(true, QString());

    // Client A uploads it from the manager dialog: the row says "Upload"
    // until then and has no Sync button; afterwards it has, and a toast says so.
    bool uploadShown = false, syncHiddenBefore = false, syncShownAfter = false, closed = false;
    QString uploadToast;
    int stage = 0;
    // The click on Btn_Manage further down does not return until the dialog is closed, so the
    // dialog is driven from this timer, which keeps ticking in the meantime. Stage 0 inspects the
    // row and starts the upload, stage 1 waits for the toast, inspects again and cancels, stage 2
    // is the end.
    auto *timer = new QTimer(Window.get());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [&] {
        auto *dlg = qobject_cast<TFrm_UserLibManagerDlg *>(QApplication::activeModalWidget());
        // The dialog may not be open, may be busy or may not have the row yet; each of these just
        // waits for the next tick, 20 ms later.
        if (!dlg || dlg->IsBusy() || !RowOf(dlg, lib))
            return;
        TFrame_UserLibItem *row = RowOf(dlg, lib);
        if (stage == 0) {
            uploadShown = row->Btn_Publish->isVisible() && row->Btn_Publish->text() == QStringLiteral("Upload");
            syncHiddenBefore = !row->Btn_Sync->isVisible();
            // The stage moves on before the click, because the click can process events and let
            // the timer tick again; a tick still in stage 0 would press Upload twice.
            stage = 1;
            // Stage 1 takes the first non-empty toast as the end of the upload, so an older one
            // must not be left over.
            ClearToasts();
            brim::test::UserClick(row->Btn_Publish, Qt::LeftButton);
        } else if (stage == 1) {
            if (LastToast().isEmpty())
                return;
            uploadToast = LastToast();
            syncShownAfter = row->Btn_Sync->isVisible() && !row->Btn_Publish->isVisible()
                             && row->Btn_Sync->toolTip() == QStringLiteral("Sync");
            // The picture is an extra for people to look at: it is taken only on the xcb platform
            // and when the folder can be made, and no check depends on it.
            if (QGuiApplication::platformName() == QLatin1String("xcb") && QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR)))
                dlg->screen()->grabWindow(0, dlg->frameGeometry().x(), dlg->frameGeometry().y(),
                                          dlg->frameGeometry().width(), dlg->frameGeometry().height())
                    .save(QStringLiteral(BRIM_SCREENSHOT_DIR "/user-lib-manager.png"));
            stage = 2;
            timer->stop();
            brim::test::UserClick(dlg->Btn_Cancel, Qt::LeftButton);
            // Set only after both stages have run, so a true value also proves that the toast came
            // and the dialog was cancelled by this driver.
            closed = true;
        }
    });
    timer->start();
    brim::test::UserClick(Panel()->Btn_Manage, Qt::LeftButton);
    ASSERT_TRUE(closed) << "the dialog closed after the upload, stage " << stage;
    delete timer;
    EXPECT_TRUE(uploadShown);
    EXPECT_TRUE(syncHiddenBefore);
    EXPECT_TRUE(syncShownAfter);
    EXPECT_EQ(uploadToast, QStringLiteral("You have uploaded the library successfully."));
    // The cloud ID is empty until the service has accepted the library, which makes it the test
    // for a successful upload. It is also what identifies the library on the other client and on
    // the service.
    const QString cloudID = lib->Info().LibID;
    ASSERT_FALSE(cloudID.isEmpty()) << brim::test::AppService().Log().right(3000).toStdString();
    EXPECT_EQ(lib->Info().Version, QStringLiteral("1"));
    EXPECT_EQ(ServiceVersion(cloudID), 1);
    EXPECT_FALSE(QFile::exists(lib->GetPath() + QStringLiteral("/templib.zip"))) << "the upload archive is gone";

    QTemporaryDir saved;
    const QString clientA = saved.filePath(QStringLiteral("a"));
    const QString clientB = saved.filePath(QStringLiteral("b"));
    // Client A as it stands at version 1 with three components. The copy lies outside the library
    // folder, which SwitchClient() deletes.
    ASSERT_TRUE(UserLibSyncCopyTree(Group()->GetPath(), clientA));

    // Client B starts empty; its Sync brings the library with its three
    // components into the panel.
    SwitchClient(QString());
    ASSERT_TRUE(Group()->UserLibList().isEmpty());
    ClickSync();
    TBrimUserLibAsset *libB = LibNamed(QStringLiteral("Shared kit"));
    ASSERT_NE(libB, nullptr);
    EXPECT_EQ(Names(libB), (QStringList{"Button", "Card", "Tab bar"}));
    // Cleared only when the content has arrived; a mere record of the library would still be
    // waiting for its download.
    EXPECT_FALSE(libB->Info().IsNeedDownlaod);
    EXPECT_EQ(libB->Info().LibID, cloudID);
    EXPECT_TRUE(Group()->ShowUserLibList().contains(libB));
    EXPECT_EQ(Panel()->Drawers()->Items().size(), 1);

    // B deletes one and adds one, then syncs.
    TBrimUserLibComAsset *card = nullptr;
    for (TBrimUserLibComAsset *c : libB->AssetList())
        if (c->Info().Name == QStringLiteral("Card"))
            card = c;
    ASSERT_NE(card, nullptr);
    // Taken before Remove(), as the last check on client A looks for the component's file by this
    // ID.
    const QString cardID = card->Info().ID;
    ASSERT_TRUE(libB->Remove(card));
    ASSERT_NE(libB->Add(Entry(QStringLiteral("Slider"))), nullptr);
    TBrimUserLibManager::I()->BuildLibrary(true, QString());
    ClickSync();
    libB = LibNamed(QStringLiteral("Shared kit"));
    ASSERT_NE(libB, nullptr);
    EXPECT_EQ(Names(libB), (QStringList{"Button", "Slider", "Tab bar"}));
    EXPECT_FALSE(libB->Info().IsMotified);
    EXPECT_FALSE(QFile::exists(libB->GetUploadPatchPath())) << "the patch archive is gone after its upload";
    const QString versionB = libB->Info().Version;
    EXPECT_EQ(ServiceVersion(cloudID), versionB.toInt());
    // Only growth is required, not a particular number; equality with the service is checked on
    // the line before.
    EXPECT_GT(versionB.toInt(), 1);
    ASSERT_TRUE(UserLibSyncCopyTree(Group()->GetPath(), clientB));

    // Back on A: its Sync shows both changes.
    SwitchClient(clientA);
    TBrimUserLibAsset *libA = LibNamed(QStringLiteral("Shared kit"));
    ASSERT_NE(libA, nullptr);
    // The old folder really brought the old state back: Card is still there and Slider is not.
    // Without this the checks after the Sync could pass without the Sync having done anything.
    EXPECT_EQ(Names(libA), (QStringList{"Button", "Card", "Tab bar"}));
    ClickSync();
    libA = LibNamed(QStringLiteral("Shared kit"));
    ASSERT_NE(libA, nullptr);
    EXPECT_EQ(Names(libA), (QStringList{"Button", "Slider", "Tab bar"}));
    EXPECT_EQ(libA->Info().Version, versionB);
    EXPECT_EQ(ServiceVersion(cloudID), versionB.toInt());
    // The deletion must reach the disk as well, not just the list of components.
    EXPECT_FALSE(QFile::exists(libA->GetPath() + QStringLiteral("/") + cardID + QStringLiteral(".xml")));

    // The service's admin command lists it and sets its public mark.
    QString out;
    EXPECT_EQ(brim::test::AppService().Admin({QStringLiteral("userlibs"), QStringLiteral("public"), cloudID,
                                              QStringLiteral("on")}),
              0);
    // An argument other than a proper value has to be refused with a non-zero code. The listing is
    // read after this call, so the mark set by the first one is expected to be still there.
    EXPECT_NE(brim::test::AppService().Admin({QStringLiteral("userlibs"), QStringLiteral("public"), cloudID,
                                              QStringLiteral("maybe")}),
              0);
    EXPECT_EQ(brim::test::AppService().Admin({QStringLiteral("userlibs"), QStringLiteral("list")}, {}, &out), 0);
    EXPECT_TRUE(out.contains(cloudID + QStringLiteral("\tShared kit\t")) && out.contains(QStringLiteral("\tpublic")))
        << out.toStdString();
}

// A library whose index carries no description (an older or imported one)
// is published like any other.
TEST_F(MainWindowUserLibSyncTest, ALibraryWithoutADescriptionUploads)
{
    Open();
    TBrimUserLibAsset *lib = Group()->CreateLib(QStringLiteral("Plain kit"), QStringLiteral("gone"));
    ASSERT_NE(lib, nullptr);
    ASSERT_NE(lib->Add(Entry(QStringLiteral("Button"))), nullptr);
    const QString index = lib->GetPath() + QStringLiteral("/index.xml");
    QByteArray xml = brim::test::ReadFile(index);
    const qsizetype at = xml.indexOf(" description=\"");
    ASSERT_GE(at, 0);
    // Cuts the attribute out of the raw text. The searched text is 14 characters long, so at + 14
    // is the first character of the value and the next quote ends it. For the value "gone" that
    // quote is at at + 18 and 19 characters are removed, from the leading space to the closing
    // quote.
    xml.remove(at, xml.indexOf('"', at + 14) + 1 - at);
    // Makes sure that the premise of the test holds, with no second description left elsewhere in
    // the index.
    ASSERT_FALSE(xml.contains("description"));
    ASSERT_TRUE(brim::test::WriteFile(index, xml));
    TBrimUserLibManager::I()->BuildLibrary(true, QString());

    bool managed = false;
    auto driver = brim::test::DriveModal<TFrm_UserLibManagerDlg>(managed, [&](TFrm_UserLibManagerDlg *dlg) {
        // The dialog loads its list first. The wait runs inside the handler and keeps processing
        // events, so the dialog goes on working meanwhile.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy() && RowOf(dlg, lib); }, 60000));
        TFrame_UserLibItem *row = RowOf(dlg, lib);
        ASSERT_TRUE(brim::test::ClickReachable(row->Btn_Publish));
        // The end of the upload is recognised by the Sync button appearing. The row is fetched
        // anew on each look, since the one clicked above may have been replaced.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy() && RowOf(dlg, lib) && RowOf(dlg, lib)->Btn_Sync->isVisible(); },
                                    60000));
        brim::test::UserClick(dlg->Btn_Cancel, Qt::LeftButton);
    });
    brim::test::UserClick(Panel()->Btn_Manage, Qt::LeftButton);
    ASSERT_TRUE(managed);
    const QString cloudID = lib->Info().LibID;
    ASSERT_FALSE(cloudID.isEmpty()) << brim::test::AppService().Log().right(2000).toStdString();
    // The library stays on the service after this test, so later cases cannot count on an account
    // without libraries.
    EXPECT_EQ(ServiceVersion(cloudID), 1);
}

// Deleting on the service and deleting locally are kept apart: the client learns of the loss when
// the manager opens, marks the library and takes it out of the panel, but leaves record and files
// for the user to delete.
TEST_F(MainWindowUserLibSyncTest, ALibraryRemovedOnTheServiceIsStruckOutInTheManager)
{
    Open();
    TBrimUserLibAsset *lib = Group()->CreateLib(QStringLiteral("Gone kit"), QString());
    ASSERT_NE(lib, nullptr);
    ASSERT_NE(lib->Add(Entry(QStringLiteral("Button"))), nullptr);
    const QString guid = lib->Info().ID;
    bool done = false;
    // Uploaded through the sync object, without the dialog, as the upload is only preparation
    // here. The callback reports the end and not the outcome; that is judged by the cloud ID
    // below.
    TBrimUserLibManager::I()->UserLibSync()->PublishUserLib(guid, [&](const TUserLibSyncCallBackInfo &) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    const QString cloudID = lib->Info().LibID;
    ASSERT_FALSE(cloudID.isEmpty());
    // Gone on the service (another client deleted it there).
    ASSERT_EQ(brim::test::AppService()
                  .Call(QStringLiteral("/lib/remove"), {{QStringLiteral("id"), cloudID}}, UHttpUtilsEx::Token())
                  .value(QStringLiteral("code"))
                  .toInt(),
              0);

    bool struck = false, onlyDelete = false, closed = false;
    QString hint;
    auto *timer = new QTimer(Window.get());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [&] {
        auto *dlg = qobject_cast<TFrm_UserLibManagerDlg *>(QApplication::activeModalWidget());
        if (!dlg || dlg->IsBusy() || !RowOf(dlg, lib))
            return;
        // One look is enough here, so the timer stops at the first tick that finds the row.
        timer->stop();
        TFrame_UserLibItem *row = RowOf(dlg, lib);
        struck = row->Lab_Name->font().strikeOut();
        hint = row->Lab_Name->toolTip();
        // Has to be read while the dialog is open: isVisible() is false for a widget whose window
        // is closed, and the four "not visible" parts would then hold by themselves.
        onlyDelete = row->Btn_Delete->isVisible() && !row->Btn_Sync->isVisible() && !row->Btn_Publish->isVisible()
                     && !row->Btn_Edit->isVisible() && !row->Chk_LibShow->isVisible();
        if (QGuiApplication::platformName() == QLatin1String("xcb") && QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR)))
            dlg->screen()
                ->grabWindow(0, dlg->frameGeometry().x(), dlg->frameGeometry().y(), dlg->frameGeometry().width(),
                             dlg->frameGeometry().height())
                .save(QStringLiteral(BRIM_SCREENSHOT_DIR "/user-lib-manager-deleted.png"));
        brim::test::UserClick(dlg->Btn_Cancel, Qt::LeftButton);
        closed = true;
    });
    timer->start();
    brim::test::UserClick(Panel()->Btn_Manage, Qt::LeftButton);
    ASSERT_TRUE(closed);
    delete timer;
    EXPECT_TRUE(struck);
    EXPECT_EQ(hint, QStringLiteral("Deleted on the cloud"));
    EXPECT_TRUE(onlyDelete);
    lib = Group()->FindLib(guid);
    ASSERT_NE(lib, nullptr);
    EXPECT_TRUE(lib->Info().IsCloudDeleted);
    EXPECT_FALSE(lib->Info().IsShared);
    EXPECT_FALSE(Group()->ShowUserLibList().contains(lib)) << "hidden from the panel";
    EXPECT_TRUE(QFile::exists(lib->GetIndexPath())) << "its files stay until the user deletes it";
}


// Another account publishes a library and the service's admin makes it
// public; the signed-in user opens Subscribe from the panel, subscribes, and
// the library opens read-only in the panel; unsubscribing takes it away.
TEST_F(MainWindowUserLibSyncTest, ASubscribedPublicLibraryOpensReadOnlyAndUnsubscribingRemovesIt)
{
    // Two accounts share one client here. The owner's library is made locally, uploaded under the
    // owner's token and removed again locally, so that any later "Pub kit" in the panel can come
    // only from the subscription.
    Open();
    const QString ownerEmail = QStringLiteral("public-owner@example.org");
    brim::test::AppService().RegisterAccount(ownerEmail, QStringLiteral("owner-secret-1"));
    const QString ownerToken = brim::test::AppService().LoginToken(ownerEmail, QStringLiteral("owner-secret-1"));
    ASSERT_FALSE(ownerToken.isEmpty());
    // Kept because the client has a single current token, which is replaced for the owner's upload
    // and must be put back.
    const QString myToken = UHttpUtilsEx::Token();

    // The other account uploads "Pub kit" (made here, sent with its token).
    TBrimUserLibAsset *made = Group()->CreateLib(QStringLiteral("Pub kit"), QStringLiteral("for everyone"));
    ASSERT_NE(made, nullptr);
    for (const QString &name : {QStringLiteral("Badge"), QStringLiteral("Chip")}) {
        ASSERT_NE(made->Add(Entry(name)), nullptr);
    }
    // Its own picture, so that the dialog's thumbnail can be told from the built-in one.
    QImage libThumb(64, 64, QImage::Format_ARGB32);
    libThumb.fill(QColor(200, 30, 40));
    ASSERT_TRUE(libThumb.save(made->GetThumbFile(), "PNG"));
    bool done = false;
    // The account a library belongs to on the service follows from the token it is sent with. The
    // upload runs in the background, so the token may be changed back only after the callback has
    // come.
    UHttpUtilsEx::SetToken(ownerToken);
    TBrimUserLibManager::I()->UserLibSync()->PublishUserLib(made->Info().ID,
                                                            [&](const TUserLibSyncCallBackInfo &) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    UHttpUtilsEx::SetToken(myToken);
    // Copied before the local library is removed; from here on the cloud ID is the only handle on
    // the published one.
    const QString cloudID = made->Info().LibID;
    ASSERT_FALSE(cloudID.isEmpty()) << brim::test::AppService().Log().right(3000).toStdString();
    ASSERT_TRUE(Group()->RemoveLib(made, true));
    TBrimUserLibManager::I()->BuildLibrary(true, QString());
    ASSERT_EQ(brim::test::AppService().Admin({QStringLiteral("userlibs"), QStringLiteral("public"), cloudID,
                                              QStringLiteral("on")}),
              0);

    // The user's own library, public too, is listed but stays his own: it
    // carries the mark and offers no subscription.
    TBrimUserLibAsset *own = Group()->CreateLib(QStringLiteral("Own kit"), QString());
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->Add(Entry(QStringLiteral("Mine"))), nullptr);
    const QString ownGuid = own->Info().ID;
    // The flag is shared with the first upload; left at true, it would end the wait below at once.
    done = false;
    TBrimUserLibManager::I()->UserLibSync()->PublishUserLib(ownGuid, [&](const TUserLibSyncCallBackInfo &) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    ASSERT_EQ(brim::test::AppService().Admin({QStringLiteral("userlibs"), QStringLiteral("public"),
                                              own->Info().LibID, QStringLiteral("on")}),
              0);

    // Subscribe from the dialog.
    ASSERT_TRUE(Panel()->Btn_Subscribe->isVisible());
    QString linkBefore, linkAfter, owner, ownOwner;
    // The starting values are the opposite of what is expected, for instance markBefore and
    // ownLink true and items -1, so a value the driver never filled in fails its check instead of
    // passing by chance.
    bool markBefore = true, markAfter = false, shaded = false, closed = false, previewShown = false;
    bool ownListed = false, ownMark = false, ownLink = true, ownPreview = false;
    int items = -1, stage = 0, thumbTicks = 0;
    QStringList itemNames;
    QColor thumbColor;
    UserLibSyncOpened().clear();
    brim::platform::SetOpenHookForTests(&UserLibSyncOpenHook);
    auto *timer = new QTimer(Window.get());
    timer->setInterval(20);
    // Stage 0 waits for the thumbnail, notes the state of both entries, opens the preview and
    // clicks Subscribe; stage 1 notes the state after the reply and cancels. Unlike the other
    // drivers, this one also uses the ticks on which the dialog is busy.
    QObject::connect(timer, &QTimer::timeout, timer, [&] {
        auto *dlg = qobject_cast<TFrm_PublicLibManagerDlg *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        if (dlg->IsBusy()) {
            // Once seen, shaded stays true. Stage 1 is required so that the dialog's first
            // loading, which is busy too, does not count as the subscription.
            shaded = shaded || (stage == 1 && dlg->Rect_SyncHint->isVisible() && !dlg->Lay_Listbox->isEnabled());
            return;
        }
        TFrame_PublicLibItem *item = PubItem(dlg);
        if (!item)
            return;
        if (stage == 0) {
            // The thumbnail arrives from the service in the background.
            const QImage shown = item->Img_Thumb->pixmap().toImage();
            // The middle pixel tells the plain test picture from another one; for 64 by 64 it is
            // pixel 32, 32. A missing picture gives an invalid colour, which differs from the
            // expected one.
            thumbColor = shown.isNull() ? QColor() : shown.pixelColor(shown.width() / 2, shown.height() / 2);
            // Waits at most 500 ticks of 20 ms, about ten seconds, and then goes on regardless. A
            // thumbnail that does not arrive thus shows up as a wrong colour below and does not
            // keep the dialog open for good.
            if (thumbColor != QColor(200, 30, 40) && ++thumbTicks < 500)
                return;
            previewShown = item->Lab_Preview->isVisible();
            // A hidden label cannot be clicked; previewShown reports that case afterwards.
            if (previewShown)
                brim::test::UserClick(item->Lab_Preview, Qt::LeftButton);
            items = int(dlg->Items().size());
            for (TFrame_PublicLibItem *i : dlg->Items())
                itemNames << (i->UserLib() ? i->UserLib()->Info().Name : QStringLiteral("(none)"));
            linkBefore = item->Lab_Subscrib->text();
            markBefore = item->Img_IsDownload->isVisible();
            owner = item->Lab_OwnerEmail->text();
            if (TFrame_PublicLibItem *mine = PubItem(dlg, QStringLiteral("Own kit"))) {
                ownListed = true;
                ownMark = mine->Img_IsDownload->isVisible();
                ownLink = brim::test::IsUserClickable(mine->Lab_Subscrib);
                ownPreview = mine->Lab_Preview->isVisible();
                ownOwner = mine->Lab_OwnerEmail->text();
            }
            if (QGuiApplication::platformName() == QLatin1String("xcb") && QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR)))
                dlg->screen()
                    ->grabWindow(0, dlg->frameGeometry().x(), dlg->frameGeometry().y(), dlg->frameGeometry().width(),
                                 dlg->frameGeometry().height())
                    .save(QStringLiteral(BRIM_SCREENSHOT_DIR "/public-lib-dialog.png"));
            // Set before the click for two reasons: a tick during the click must not subscribe
            // again, and the busy branch counts the shading only in stage 1.
            stage = 1;
            brim::test::UserClick(item->Lab_Subscrib, Qt::LeftButton);
            // The reply may come before the next tick: look at once too.
            shaded = shaded || (dlg->Rect_SyncHint->isVisible() && !dlg->Lay_Listbox->isEnabled());
        } else if (stage == 1) {
            linkAfter = item->Lab_Subscrib->text();
            markAfter = item->Img_IsDownload->isVisible();
            timer->stop();
            brim::test::UserClick(dlg->Btn_Cancel, Qt::LeftButton);
            closed = true;
        }
    });
    timer->start();
    brim::test::UserClick(Panel()->Btn_Subscribe, Qt::LeftButton);
    ASSERT_TRUE(closed) << "stage " << stage;
    delete timer;
    brim::platform::SetOpenHookForTests(nullptr);
    // Every public library of the service is listed, the user's own among
    // them (an earlier case may have left one of his on the service).
    QStringList servicePublic;
    // The expected list comes from the service and is not fixed, as earlier tests leave libraries
    // behind. Names arrive URL-encoded: "Pub+kit" becomes "Pub kit". The plus signs are replaced
    // before the percent decoding, so that an encoded plus, %2B, remains a plus.
    for (const QJsonValue &v : brim::test::AppService()
                                   .Call(QStringLiteral("/lib/publiclibs"), {}, UHttpUtilsEx::Token())
                                   .value(QStringLiteral("libs"))
                                   .toArray())
        servicePublic << QUrl::fromPercentEncoding(
            v.toObject().value(QStringLiteral("name")).toString().replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
    servicePublic.sort();
    // Both lists are sorted because the order of the dialog is not what is tested; duplicates
    // would still show as a difference.
    itemNames.sort();
    EXPECT_EQ(itemNames, servicePublic);
    EXPECT_TRUE(itemNames.contains(QStringLiteral("Pub kit")) && itemNames.contains(QStringLiteral("Own kit")));
    EXPECT_EQ(items, int(servicePublic.size()));
    EXPECT_TRUE(ownListed);
    EXPECT_TRUE(ownMark) << "it is among the user's libraries";
    EXPECT_FALSE(ownLink) << "no subscription to one's own library";
    EXPECT_TRUE(ownPreview);
    EXPECT_FALSE(ownOwner.isEmpty());
    EXPECT_EQ(thumbColor, QColor(200, 30, 40)) << "the library's own thumbnail from the service";
    EXPECT_TRUE(previewShown);
    // Exactly one address for one click. Only its scheme and path are compared, as host and port
    // depend on the service that the test runs against.
    ASSERT_EQ(UserLibSyncOpened().size(), 1);
    const QUrl preview(UserLibSyncOpened().first());
    EXPECT_EQ(preview.scheme(), QStringLiteral("http"));
    EXPECT_EQ(preview.path(), QStringLiteral("/libpreview/") + cloudID);
    own = Group()->FindLib(ownGuid);
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->Info().IsPublicLib);
    EXPECT_TRUE(own->CheckPermission()) << "the owner still edits his public library";
    EXPECT_EQ(linkBefore, QStringLiteral("Subscribe"));
    EXPECT_FALSE(markBefore);
    // The label may show just the beginning of the address, for example "public-owner". The check
    // for emptiness is needed because every string starts with the empty one.
    EXPECT_TRUE(!owner.isEmpty() && ownerEmail.startsWith(owner)) << "the owner's name: " << owner.toStdString();
    EXPECT_TRUE(shaded) << "the list is shaded while the subscription runs";
    EXPECT_EQ(linkAfter, QStringLiteral("Unsubscribe"));
    EXPECT_TRUE(markAfter);

    TBrimUserLibAsset *lib = LibNamed(QStringLiteral("Pub kit"));
    ASSERT_NE(lib, nullptr);
    const QString guid = lib->Info().ID;
    EXPECT_TRUE(lib->Info().IsAddPublicLib);
    EXPECT_EQ(Names(lib), (QStringList{"Badge", "Chip"}));
    ASSERT_TRUE(Group()->ShowUserLibList().contains(lib));
    ASSERT_EQ(Panel()->OpenLibrary(), lib) << "its drawer opens";

    // Read-only: Delete on a selected tile and the menu change nothing.
    TVXListBox *list = Panel()->CurrentListBox();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the list box itself.
    brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    // Without a selected tile Delete and F2 would have nothing to act on, and the checks below
    // would pass whatever the permissions are.
    ASSERT_EQ(list->selectedItems().size(), 1);
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_F2);
    EXPECT_EQ(lib->AssetList().size(), 2);
    EXPECT_FALSE(Panel()->Tile(list, 0)->EditControl()->isVisible());
    // popup() returns at once, unlike exec(), so the test can look at the menu items while the
    // menu is open.
    Panel()->Pop_MyLib->popup(list->mapToGlobal(QPoint(5, 5)));
    EXPECT_FALSE(Panel()->MenuItem_DeleteLibCom->isEnabled());
    EXPECT_FALSE(Panel()->MenuItem_RenameLibCom->isEnabled());
    Panel()->Pop_MyLib->hide();

    // A Sync afterwards keeps it (it is on the service and unchanged).
    ClickSync();
    lib = Group()->FindLib(guid);
    ASSERT_NE(lib, nullptr);
    EXPECT_TRUE(Group()->ShowUserLibList().contains(lib));

    // Another computer of the account learns of the subscription by its
    // Syncs: the first records the public library, waiting; the next takes
    // it as subscribed and downloads it.
    QTemporaryDir otherComputer;
    {
        QTemporaryDir keep;
        // Saves the subscribed client, which is put back at the end of the block for the
        // unsubscribing.
        ASSERT_TRUE(UserLibSyncCopyTree(Group()->GetPath(), keep.path()));
        SwitchClient(QString());
        ASSERT_EQ(LibNamed(QStringLiteral("Pub kit")), nullptr);
        ClickSync();
        TBrimUserLibAsset *there = LibNamed(QStringLiteral("Pub kit"));
        ASSERT_NE(there, nullptr);
        // The state between the two Syncs: known as public, not yet counted as subscribed, content
        // still to be downloaded. The second Sync turns the last two flags round.
        EXPECT_TRUE(there->Info().IsPublicLib);
        EXPECT_FALSE(there->Info().IsAddPublicLib);
        EXPECT_TRUE(there->Info().IsNeedDownlaod);
        ClickSync();
        there = LibNamed(QStringLiteral("Pub kit"));
        ASSERT_NE(there, nullptr);
        EXPECT_FALSE(there->Info().IsNeedDownlaod);
        EXPECT_EQ(there->Info().LibID, cloudID);
        EXPECT_TRUE(there->Info().IsPublicLib);
        EXPECT_TRUE(there->Info().IsAddPublicLib);
        EXPECT_FALSE(there->CheckPermission()) << "read-only there too";
        EXPECT_EQ(Names(there), (QStringList{"Badge", "Chip"}));
        EXPECT_TRUE(Group()->ShowUserLibList().contains(there));
        // Saved while the subscription is alive and downloaded; the end of the test syncs this
        // copy after the subscription has been ended elsewhere.
        ASSERT_TRUE(UserLibSyncCopyTree(Group()->GetPath(), otherComputer.path()));

        // A computer that has none of the account's libraries yet: opening
        // Subscribe records the user's own public library, shown and
        // waiting for its download.
        SwitchClient(QString());
        bool listed = false;
        auto lister = brim::test::DriveModal<TFrm_PublicLibManagerDlg>(listed, [&](TFrm_PublicLibManagerDlg *dlg) {
            // The record for the own library is made while the dialog loads its list, so the
            // dialog may be cancelled only after the entry has appeared.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy() && PubItem(dlg, QStringLiteral("Own kit")); }, 60000));
            brim::test::UserClick(dlg->Btn_Cancel, Qt::LeftButton);
        });
        brim::test::UserClick(Panel()->Btn_Subscribe, Qt::LeftButton);
        ASSERT_TRUE(listed);
        lister.reset();
        TBrimUserLibAsset *ownThere = LibNamed(QStringLiteral("Own kit"));
        ASSERT_NE(ownThere, nullptr) << "a record is made for the user's own public library";
        EXPECT_TRUE(ownThere->Info().IsPublicLib);
        EXPECT_TRUE(ownThere->Info().IsNeedDownlaod);
        EXPECT_TRUE(ownThere->Info().IsShow);
        EXPECT_TRUE(Group()->ShowUserLibList().contains(ownThere));
        SwitchClient(keep.path());
        // The manager was emptied and loaded again three times since lib was last found, so the
        // pointer is fetched anew.
        lib = Group()->FindLib(guid);
        ASSERT_NE(lib, nullptr);
    }

    // Unsubscribe from the same dialog.
    closed = false;
    stage = 0;
    timer = new QTimer(Window.get());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [&] {
        auto *dlg = qobject_cast<TFrm_PublicLibManagerDlg *>(QApplication::activeModalWidget());
        // Stays null while the dialog is closed, busy or without the entry. The second stage
        // therefore reads the link only after the reply to the click has been handled.
        TFrame_PublicLibItem *item = dlg && !dlg->IsBusy() ? PubItem(dlg) : nullptr;
        if (!item)
            return;
        if (stage == 0) {
            linkBefore = item->Lab_Subscrib->text();
            stage = 1;
            brim::test::UserClick(item->Lab_Subscrib, Qt::LeftButton);
        } else {
            linkAfter = item->Lab_Subscrib->text();
            timer->stop();
            brim::test::UserClick(dlg->Btn_Cancel, Qt::LeftButton);
            closed = true;
        }
    });
    timer->start();
    brim::test::UserClick(Panel()->Btn_Subscribe, Qt::LeftButton);
    ASSERT_TRUE(closed);
    delete timer;
    EXPECT_EQ(linkBefore, QStringLiteral("Unsubscribe"));
    EXPECT_EQ(linkAfter, QStringLiteral("Subscribe"));
    lib = Group()->FindLib(guid);
    ASSERT_NE(lib, nullptr) << "its record stays, waiting for a new subscription";
    EXPECT_FALSE(lib->Info().IsAddPublicLib);
    EXPECT_FALSE(Group()->ShowUserLibList().contains(lib));
    // This differs from a library deleted on the service, whose files stay: unsubscribing deletes
    // the content at once and keeps just the record.
    EXPECT_FALSE(QDir(lib->GetPath()).exists()) << "its files are gone";
    for (QObject *drawer : Panel()->Drawers()->Items()) {
        // A drawer is matched to its library by the GUID in its TagString property.
        EXPECT_NE(drawer->property("TagString").toString(), guid) << "its drawer is gone";
    }
    const QJsonObject reply = brim::test::AppService().Call(QStringLiteral("/lib/publiclibs"), {}, UHttpUtilsEx::Token());
    // Counted because the check inside the loop would pass silently if the library were missing:
    // it must still be public, listed once, and no longer marked as added by this user.
    int listed = 0;
    for (const QJsonValue &v : reply.value(QStringLiteral("libs")).toArray())
        if (v.toObject().value(QStringLiteral("id")).toString() == cloudID) {
            ++listed;
            EXPECT_FALSE(v.toObject().value(QStringLiteral("isAdded")).toBool());
        }
    EXPECT_EQ(listed, 1);

    // The other computer's Sync strikes the ended subscription out and keeps its files.
    SwitchClient(otherComputer.path());
    TBrimUserLibAsset *there = LibNamed(QStringLiteral("Pub kit"));
    ASSERT_NE(there, nullptr);
    ASSERT_TRUE(Group()->ShowUserLibList().contains(there));
    // Looked up by GUID after the Sync, since the record has to be the same one, now marked, and
    // not a new one with the same name.
    const QString thereGuid = there->Info().ID;
    ClickSync();
    there = Group()->FindLib(thereGuid);
    ASSERT_NE(there, nullptr);
    // An ended subscription is treated on another computer like a library deleted on the service:
    // marked and out of the panel, with the files kept.
    EXPECT_TRUE(there->Info().IsCloudDeleted);
    EXPECT_FALSE(Group()->ShowUserLibList().contains(there));
    EXPECT_TRUE(QDir(there->GetPath()).exists()) << "its files stay until the user deletes it";
}

} // namespace
