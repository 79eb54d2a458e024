// The personal cloud sync from the main window, end to end against the test
// program's brimservice on 127.0.0.1: one account, one project in two
// folders. The toolbar's sync button is clicked; the sync dialog is driven
// with clicks on its buttons, and its pictures go to the screenshots folder.
#include "AppSignIn.h"
#include "support/UserInput.h"
#include "MainWindowFixture.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "editor/UBrimPageWorker.h"
#include "pcommon/pages/UBrimPageNode.h"

#include "cloud/FormCloudProgress.h"
#include "cloud/UCloudStateManager.h"
#include "cloud/UCloudZip.h"
#include "cloud/UPersonalCloudManager.h"
#include "editor/UBrimGaper.h"
#include "navigation/FrameProjectPanel.h"
#include "navigation/UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "resources/UAppUtils.h"
#include "resources/UURLHelper.h"
#include "pcommon/language/ULanguageTypes.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"

#include <QAbstractScrollArea>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QScopeGuard>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <sstream>

namespace brim::test {
namespace {

// Whether a document's page count grew since it was taken.
struct TDocumentPageCount
{
    explicit TDocumentPageCount(TBrimDocument *ADoc) : Doc(ADoc), Before(ADoc->GetAllPages().size()) {}
    bool Grew() const { return Doc->GetAllPages().size() > Before; }
    TBrimDocument *Doc;
    qsizetype Before;
};

class TCloudSyncRecordingUI : public TProjectSilentUserInterface
{
public:
    QStringList Messages;
    // The questions in the order asked (the save question and the sync question).
    QStringList Questions;
    // Unset, a question is cancelled, as the silent interface does.
    int SaveAnswer = BrimResultCancel;
    void Ok(const QString &AText, const QString &) override { Messages << AText; }
    int YesNoCancel(const QString &AText, const QString &) override
    {
        Questions << AText;
        return SaveAnswer;
    }
};

class MainWindowCloudSyncTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UI = std::make_shared<TCloudSyncRecordingUI>();
        UseProjectUI(UI);
        AppService().PointClientAtService();
        TCloudStateManager::FreeInstance();
        GetAppOption()->IsPromptySyncWithOpenProject = true;
        ShowWindow();
        ASSERT_TRUE(Window->CloudSyncManager());
        Window->CloudSyncManager()->OnShowSyncProgressForm = [this](TForm_CloudProgress *ADialog) {
            ++Dialogs;
            ADialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(ADialog));
            if (Drive)
                Drive(ADialog);
            EXPECT_TRUE(QTest::qWaitFor([ADialog] { return !ADialog->isVisible(); }, 60000));
            return ADialog->result();
        };
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        TCloudStateManager::FreeInstance();
        BrimServiceFixture::RestoreClientSettings();
    }
    TCloudProjectSyncManager *Sync() const { return Window->CloudSyncManager(); }
    // Waits for the run after ABefore to end (a merge reopens the project: slow on a busy machine).
    void WaitForRun(int ABefore)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Sync()->RunNumber() > ABefore && Sync()->IsRunEnded(); }, 60000));
    }
    void ClickSync()
    {
        const int before = Sync()->RunNumber();
        QWidget *button = Window->Control(QStringLiteral("Btn_SyncProject"));
        ASSERT_TRUE(button && button->isVisible());
        brim::test::UserClick(button, Qt::LeftButton, {}, button->rect().center());
        WaitForRun(before);
    }
    void Open(const QString &APath)
    {
        const int before = Sync()->RunNumber();
        ASSERT_TRUE(Window->OpenProjectFromFile(APath, true));
        WaitForRun(before);
    }
    static void Shot(TForm_CloudProgress *ADialog, const char *AName)
    {
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
        ADialog->grab().save(QStringLiteral(BRIM_SCREENSHOT_DIR "/cloud-sync-") + QLatin1String(AName) +
                             QStringLiteral(".png"));
    }
    // Clicks AButton and, once the transfer has completed, Finish.
    std::function<void(TForm_CloudProgress *)> Transfer(QPushButton *TForm_CloudProgress::*AButton, const char *AShot)
    {
        return [AButton, AShot](TForm_CloudProgress *d) {
            Shot(d, AShot);
            brim::test::UserClick(d->*AButton, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([d] { return d->IsCompleted(); }, 60000));
            EXPECT_FALSE(d->Btn_Cancel->isVisible());
            Shot(d, "completed");
            brim::test::UserClick(d->Btn_Finish, Qt::LeftButton);
        };
    }
    // A new project in its own folder of Dir, opened and uploaded by the sync
    // button as the first sync (its dialog's picture named after AShot).
    void OpenUploadedProject(const QString &APath, const char *AShot, QString &AFile)
    {
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QFileInfo(APath).path()));
        AFile = NewProject(APath);
        ASSERT_FALSE(AFile.isEmpty());
        Open(AFile);
        const int before = Dialogs;
        Drive = Transfer(&TForm_CloudProgress::Btn_Upload, AShot);
        ClickSync();
        ASSERT_EQ(Dialogs, before + 1);
    }
    // A page added and saved, as an edit of the user would leave the file.
    void AddPageAndSave(const QString &ATitle)
    {
        TProjectManager *m = Window->ProjectManager();
        auto *tree = dynamic_cast<TBrimProjectTree *>(m->Display());
        ASSERT_TRUE(tree);
        TBrimPage *page = tree->CreateNewPage(cpAfter, cnpNotOpenNewPage);
        ASSERT_TRUE(page);
        page->SetTitle(ATitle);
        ASSERT_TRUE(m->Save());
    }
    static QString Manifest(const QString &APath)
    {
        QFile f(APath);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonArray list = QJsonDocument::fromJson(TZIPManager::RetrievalMD5(f.readAll()).toUtf8()).array();
        QStringList items;
        for (const QJsonValue &v : list)
            items << v.toObject().value("name").toString() + '=' + v.toObject().value("MD5").toString();
        items.sort();
        return items.join('\n');
    }

    std::shared_ptr<TCloudSyncRecordingUI> UI;
    std::function<void(TForm_CloudProgress *)> Drive;
    int Dialogs = 0;
};

TEST_F(MainWindowCloudSyncTest, UploadDownloadConflictAndUpToDate)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("A")) && QDir(Dir.path()).mkpath(QStringLiteral("B")));
    const QString a = NewProject(QStringLiteral("A/Shop.bl"));
    ASSERT_FALSE(a.isEmpty());
    const QString b = Dir.filePath(QStringLiteral("B/Shop.bl"));
    ASSERT_TRUE(QFile::copy(a, b));

    // Opening a project the cloud lacks uploads nothing by itself.
    Open(a);
    EXPECT_EQ(Dialogs, 0);
    EXPECT_EQ(Window->SyncStateButton()->SyncState(), SyChange);

    // The first sync uploads everything.
    Drive = [this](TForm_CloudProgress *d) {
        EXPECT_EQ(d->CheckedState(), csPush);
        EXPECT_TRUE(d->Btn_Upload->isVisible());
        EXPECT_FALSE(d->Btn_Download->isVisible());
        EXPECT_TRUE(d->Mmo_Comment->isVisible());
        // The cloud holds no page yet; the question is still the whole one.
        EXPECT_EQ(d->Txt_SyncMsg->text(),
                  QStringLiteral("Uploading local data will overwrite data on the cloud.\nAre you sure you want to continue?"));
        QTest::keyClicks(d->Mmo_Comment, QStringLiteral("first upload"));
        Transfer(&TForm_CloudProgress::Btn_Upload, "push")(d);
    };
    ClickSync();
    EXPECT_EQ(Dialogs, 1);
    const QString id = Window->ProjectManager()->ID();
    EXPECT_FALSE(TCloudStateManager::I().GetCloudIDBy(id, QStringLiteral("Shop")).isEmpty());
    EXPECT_EQ(Sync()->ProjectState(), cpsFinish);
    EXPECT_EQ(Window->SyncStateButton()->SyncState(), SyFinish);

    // Nothing changed since: said so, no dialog.
    Drive = nullptr;
    ClickSync();
    EXPECT_EQ(Dialogs, 1);
    ASSERT_FALSE(UI->Messages.isEmpty());
    EXPECT_EQ(UI->Messages.last(), QStringLiteral("The cloud data is already up to date."));

    // A's next version.
    AddPageAndSave(QStringLiteral("From A"));
    Drive = Transfer(&TForm_CloudProgress::Btn_Upload, "push-again");
    ClickSync();
    EXPECT_EQ(Dialogs, 2);

    // B, still the first version, gets the download dialog on opening.
    Drive = [this](TForm_CloudProgress *d) {
        EXPECT_EQ(d->CheckedState(), csPull);
        EXPECT_TRUE(d->Btn_Download->isVisible());
        EXPECT_FALSE(d->Btn_Upload->isVisible());
        EXPECT_TRUE(d->Img_Download->isVisible());
        Transfer(&TForm_CloudProgress::Btn_Download, "pull")(d);
    };
    Open(b);
    EXPECT_EQ(Dialogs, 3);
    EXPECT_EQ(Manifest(b), Manifest(a)) << "B's file has A's entries";
    ASSERT_TRUE(Window->ProjectManager());
    QStringList titles;
    for (TBrimPage *page : Window->ProjectManager()->Document()->GetAllPages())
        titles << page->Title();
    EXPECT_TRUE(titles.contains(QStringLiteral("From A"))) << titles.join(',').toStdString();
    const QString backups = GetBackupDir();
    EXPECT_FALSE(QDir(backups).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty() &&
                 QDir(backups).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        << "the merge kept a backup";

    // B uploads a change; A, reopened, is offered it and declines.
    AddPageAndSave(QStringLiteral("From B"));
    Drive = Transfer(&TForm_CloudProgress::Btn_Upload, "push-b");
    ClickSync();
    Drive = [](TForm_CloudProgress *d) {
        EXPECT_EQ(d->CheckedState(), csPull);
        brim::test::UserClick(d->Btn_Cancel, Qt::LeftButton);
    };
    Open(a);
    const int afterDecline = Dialogs;

    // Both sides changed: the conflict dialog offers both ways; upload wins.
    AddPageAndSave(QStringLiteral("Also from A"));
    Drive = [this](TForm_CloudProgress *d) {
        EXPECT_EQ(d->CheckedState(), csConflict);
        EXPECT_TRUE(d->Btn_Upload->isVisible());
        EXPECT_TRUE(d->Btn_Download->isVisible());
        EXPECT_TRUE(d->Lay_Conflict->isVisible());
        EXPECT_FALSE(d->Img_Upload->isVisible() || d->Img_Download->isVisible());
        EXPECT_EQ(d->Txt_SyncMsg->text(), QStringLiteral("Conflict is detected."));
        Transfer(&TForm_CloudProgress::Btn_Upload, "conflict")(d);
    };
    ClickSync();
    EXPECT_EQ(Dialogs, afterDecline + 1);
    Drive = nullptr;
    ClickSync();
    EXPECT_EQ(UI->Messages.last(), QStringLiteral("The cloud data is already up to date."));
    EXPECT_EQ(Dialogs, afterDecline + 1);

    // B is behind again; with the question on opening switched off, opening
    // it offers nothing and changes nothing.
    const QString behind = Manifest(b);
    GetAppOption()->IsPromptySyncWithOpenProject = false;
    Open(b);
    GetAppOption()->IsPromptySyncWithOpenProject = true;
    EXPECT_EQ(Dialogs, afterDecline + 1);
    EXPECT_EQ(Manifest(b), behind);
}

// The cloud copy is the whole project: the page thumbnails travel with the
// pages, and a copy brought down holds every entry byte for byte.
TEST_F(MainWindowCloudSyncTest, TheCloudCopyKeepsThePageThumbnails)
{
    QString a;
    OpenUploadedProject(QStringLiteral("A/Thumbs.bl"), "push-first", a);
    ASSERT_FALSE(a.isEmpty());
    // B holds the version the cloud has; it is behind once A uploads again.
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("B")));
    const QString b = Dir.filePath(QStringLiteral("B/Thumbs.bl"));
    ASSERT_TRUE(QFile::copy(a, b));
    // A changed page gets its thumbnail when the pointer goes to the project tree.
    ASSERT_NE(Window->InsertComFromLibrary(QStringLiteral("Button"), false, 40, 60), nullptr);
    TBrimPage *changed = Window->PageWorker()->CurrentPage();
    auto *tree = dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display());
    ASSERT_TRUE(changed && tree);
    QTest::mouseMove(Window->PageWorkView(), Window->PageWorkView()->rect().center());
    QTest::mouseMove(tree->viewport(), tree->viewport()->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changed->IsNeedMakeThumb(); }, 60000));
    AddPageAndSave(QStringLiteral("Pictured"));
    const auto entries = [](const QString &APath) {
        TBrimZipFile zip;
        zip.Open(brim::test::ReadFile(APath), false);
        QMap<QString, QByteArray> out;
        for (const QString &name : zip.FileNames())
            if (!name.endsWith(u'/'))
                out.insert(name, zip.Read(name));
        return out;
    };
    const QMap<QString, QByteArray> sent = entries(a);
    QStringList thumbs;
    for (const QString &name : sent.keys())
        if (name.contains(BrimThumbFolder, Qt::CaseInsensitive))
            thumbs << name;
    ASSERT_FALSE(thumbs.isEmpty()) << "the saved project holds page thumbnails";
    Drive = Transfer(&TForm_CloudProgress::Btn_Upload, "push-thumbs");
    ClickSync();

    // B gets the download dialog on opening.
    const int before = Dialogs;
    Drive = Transfer(&TForm_CloudProgress::Btn_Download, "pull-thumbs");
    Open(b);
    ASSERT_EQ(Dialogs, before + 1) << "opening B offers the download";
    const QMap<QString, QByteArray> got = entries(b);
    for (const QString &name : thumbs) {
        ASSERT_TRUE(got.contains(name)) << name.toStdString() << " is missing from the cloud copy";
        EXPECT_EQ(got.value(name), sent.value(name)) << name.toStdString();
    }
    EXPECT_EQ(got.keys(), sent.keys());
}

// Comparing a file with its cloud copy hashes every entry of it: opening a
// project does that only when the cloud holds the project.
TEST_F(MainWindowCloudSyncTest, OpeningHashesTheFileOnlyWhenTheCloudHoldsTheProject)
{
    // Each comparison sends the file's hashes once.
    const auto comparisons = [] { return AppService().Log().count("/sync/preSync "); };
    const qsizetype start = comparisons();
    QString file;
    ASSERT_NO_FATAL_FAILURE(OpenUploadedProject(QStringLiteral("D/Plan.bl"), "open-hash", file));
    EXPECT_EQ(comparisons(), start + 1) << "only the sync button's run compared";

    EXPECT_TRUE(Window->CloseProject(true));
    Open(file);
    EXPECT_EQ(comparisons(), start + 2) << "an uploaded project is compared on opening";
    EXPECT_EQ(Dialogs, 1);
    EXPECT_EQ(Sync()->ProjectState(), cpsFinish);
}

// Opening compares the file as stored: the shown page is not written into the
// document again for it (an attribute the components do not keep survives),
// and a file changed since the upload is still found to have changes to send.
TEST_F(MainWindowCloudSyncTest, OpeningComparesTheStoredFileWithoutWritingTheShownPageAgain)
{
    const auto comparisons = [] { return AppService().Log().count("/sync/preSync "); };
    QString file;
    ASSERT_NO_FATAL_FAILURE(OpenUploadedProject(QStringLiteral("K/Kept.bl"), "open-kept", file));
    const QString entry = Window->PageWorker()->CurrentPage()->GetPath();
    ASSERT_TRUE(Window->CloseProject(true));
    {
        TBrimZipFile zip;
        zip.Open(ReadFile(file), true);
        pugi::xml_document page;
        const QByteArray stored = zip.Read(entry);
        ASSERT_TRUE(page.load_buffer(stored.constData(), size_t(stored.size())));
        pugi::xml_node control = page.document_element().child("controls").append_child("control");
        for (const auto &[name, value] : {std::pair{"controlID", "Kept1"}, {"controlTypeID", "Button"}, {"x", "10"},
                                          {"y", "10"}, {"w", "80"}, {"h", "30"}, {"zOrder", "0"}, {"keptNote", "1"}})
            control.append_attribute(name) = value;
        std::ostringstream text;
        page.save(text);
        zip.Write(entry, QByteArray::fromStdString(text.str()));
        ASSERT_TRUE(WriteFile(file, zip.Close()));
    }
    const qsizetype before = comparisons();
    const int dialogs = Dialogs;
    Open(file);
    EXPECT_EQ(comparisons(), before + 1) << "the file was compared";
    EXPECT_EQ(Dialogs, dialogs) << "changes to send are left to the user on opening";
    EXPECT_EQ(Sync()->ProjectState(), cpsModify);
    TBrimPage *shown = Window->PageWorker()->CurrentPage();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(Window->PageWorker()->RootGroup()->GetComByID(QStringLiteral("Kept1"), true), nullptr);
    EXPECT_FALSE(Window->ProjectManager()->Document()->IsModified());
    QBuffer held;
    held.open(QIODevice::ReadWrite);
    shown->PageDocument()->SaveToStream(held);
    EXPECT_TRUE(held.data().contains("keptNote=\"1\"")) << "the shown page was written again on opening";
}

TEST_F(MainWindowCloudSyncTest, ClosingALinkedChangedProjectSyncsFirst)
{
    QString file;
    ASSERT_NO_FATAL_FAILURE(OpenUploadedProject(QStringLiteral("C/Notes.bl"), "close-first", file));

    AddPageAndSave(QStringLiteral("Before closing"));
    EXPECT_EQ(Sync()->ProjectState(), cpsModify);
    int asked = 0;
    Sync()->OnAskSyncBeforeClose = [&asked](bool &AAskAgain) {
        ++asked;
        EXPECT_TRUE(AAskAgain);
        return true;
    };
    Drive = Transfer(&TForm_CloudProgress::Btn_Upload, "close-push");
    // The close waits until the upload has ended.
    EXPECT_TRUE(Window->CloseProject(true));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Dialogs, 2);
    EXPECT_FALSE(Window->ProjectManager());

    // The cloud has the closed project's last state.
    Drive = nullptr;
    Open(file);
    ClickSync();
    EXPECT_EQ(Dialogs, 2);
    EXPECT_EQ(UI->Messages.last(), QStringLiteral("The cloud data is already up to date."));
    // An unchanged project closes without asking.
    EXPECT_TRUE(Window->CloseProject(true));
    EXPECT_EQ(asked, 1);

    // Another copy uploads; this one, changed too, is closed: the close
    // downloads nothing and shows no dialog.
    const QString other = Dir.filePath(QStringLiteral("C/Other/Notes.bl"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(other).absolutePath()) && QFile::copy(file, other));
    Open(other);
    AddPageAndSave(QStringLiteral("Elsewhere"));
    Drive = Transfer(&TForm_CloudProgress::Btn_Upload, "close-other");
    ClickSync();
    Drive = [](TForm_CloudProgress *d) { brim::test::UserClick(d->Btn_Cancel, Qt::LeftButton); };
    Open(file);
    const int shown = Dialogs;
    AddPageAndSave(QStringLiteral("Here"));
    const QByteArray saved = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Drive = nullptr;
    const int run = Sync()->RunNumber();
    EXPECT_TRUE(Window->CloseProject(true));
    EXPECT_EQ(asked, 2);
    EXPECT_GT(Sync()->RunNumber(), run) << "the close ran a check";
    EXPECT_EQ(Dialogs, shown);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), saved);
}

// Adding a page and pressing Ctrl+W asks the save question before anything
// is written: No closes the linked project with its file as it was, Yes
// saves it and only then asks whether to sync.
TEST_F(MainWindowCloudSyncTest, ClosingALinkedChangedProjectAsksToSaveBeforeTheSync)
{
    // The close key is a shortcut of the active window.
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    QString file;
    ASSERT_NO_FATAL_FAILURE(OpenUploadedProject(QStringLiteral("E/Draft.bl"), "save-first", file));
    Drive = nullptr;
    const auto bytes = [&file] { return ReadFile(file); };
    const QByteArray synced = bytes();
    Sync()->OnAskSyncBeforeClose = [this](bool &) {
        UI->Questions << QStringLiteral("sync");
        return false;
    };
    const auto addPageAndClose = [this] {
        TDocumentPageCount pages{Window->ProjectManager()->Document()};
        QWidget *add = Window->MainProjectPanel()->Btn_NewPage;
        ASSERT_TRUE(QTest::qWaitFor([add] { return add->isVisible() && add->isEnabled(); }, 60000));
        brim::test::UserClick(add, Qt::LeftButton, {}, add->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&pages] { return pages.Grew(); }, 60000));
        // Back on the canvas, then the close key.
        auto *view = qobject_cast<QAbstractScrollArea *>(Window->PageWorkView());
        brim::test::UserClick(view->viewport(), Qt::LeftButton, {}, QPoint(8, 8));
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_W, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->ProjectManager(); }, 60000)) ;
    };

    UI->SaveAnswer = BrimResultNo;
    ASSERT_NO_FATAL_FAILURE(addPageAndClose());
    EXPECT_EQ(UI->Questions, QStringList{QStringLiteral("Would you like to save the current project?")});
    EXPECT_EQ(bytes(), synced) << "No leaves the file as it was";

    UI->Questions.clear();
    UI->SaveAnswer = BrimResultYes;
    Open(file);
    ASSERT_NO_FATAL_FAILURE(addPageAndClose());
    EXPECT_EQ(UI->Questions,
              (QStringList{QStringLiteral("Would you like to save the current project?"), QStringLiteral("sync")}));
    EXPECT_NE(bytes(), synced) << "Yes saved the new page";
    Sync()->OnAskSyncBeforeClose = nullptr;
}

TEST_F(MainWindowCloudSyncTest, AFailedUploadEndsTheRunOnce)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("D")));
    const QString file = NewProject(QStringLiteral("D/Offline.bl"));
    ASSERT_FALSE(file.isEmpty());
    Open(file);
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Drive = [](TForm_CloudProgress *d) {
        // The network goes away between the check and the upload.
        SetServiceSettingsProvider([] {
            TServiceSettings s = ServiceSettingsFromOptions();
            s.MainlandApiHost = s.InternationalApiHost = s.JapaneseApiHost = QStringLiteral("http://127.0.0.1:1");
            return s;
        });
        TURLHelper::LoadURLs(mslEnglish);
        brim::test::UserClick(d->Btn_Upload, Qt::LeftButton);
    };
    int calls = 0;
    const int run = Sync()->RunNumber();
    Sync()->CheckSyncInfo(stCustom, [&calls] { ++calls; });
    WaitForRun(run);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Dialogs, 1);
    EXPECT_FALSE(Sync()->IsRuning());
    ASSERT_FALSE(UI->Messages.isEmpty());
    EXPECT_EQ(UI->Messages.last(),
              QStringLiteral("Unable to sync. Please check the network connection and try again."));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(MainWindowCloudSyncTest, ChangesLargerThanTheServiceTakesAreNotSent)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("L")));
    const QString file = NewProject(QStringLiteral("L/Large.bl"));
    ASSERT_FALSE(file.isEmpty());
    Open(file);
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Any patch is too large for a service that takes a byte.
    TCloudProjectSyncManager::SetMaxUploadPatchBytes(1);
    const auto restore = qScopeGuard([] { TCloudProjectSyncManager::SetMaxUploadPatchBytes(0); });
    Drive = [](TForm_CloudProgress *d) { brim::test::UserClick(d->Btn_Upload, Qt::LeftButton); };
    int calls = 0;
    const int run = Sync()->RunNumber();
    Sync()->CheckSyncInfo(stCustom, [&calls] { ++calls; });
    WaitForRun(run);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Sync()->IsRuning());
    ASSERT_FALSE(UI->Messages.isEmpty());
    EXPECT_EQ(UI->Messages.last(), QStringLiteral("The changes to upload come to more than 256 MB, more than the cloud "
                                                  "takes at once. Remove large images from the project and try again."));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(MainWindowCloudSyncTest, PublishingUploadsByItselfAndGoesOnOnlyWhenSynced)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("P")));
    const QString file = NewProject(QStringLiteral("P/Demo.bl"));
    ASSERT_FALSE(file.isEmpty());
    Open(file);
    bool autoStarted = false;
    Drive = [&autoStarted](TForm_CloudProgress *d) {
        autoStarted = d->IsAutoStart();
        EXPECT_FALSE(d->Btn_Upload->isVisible()) << "nothing to press: the upload starts by itself";
    };
    int published = 0;
    int run = Sync()->RunNumber();
    Sync()->PublishProject([&published] { ++published; });
    WaitForRun(run);
    EXPECT_TRUE(autoStarted);
    EXPECT_EQ(Dialogs, 1);
    EXPECT_EQ(published, 1);

    // In step already: publishing goes on without a dialog.
    run = Sync()->RunNumber();
    Sync()->PublishProject([&published] { ++published; });
    WaitForRun(run);
    EXPECT_EQ(published, 2);
    EXPECT_EQ(Dialogs, 1);
}

// A page that an older program wrote and uploaded comes down in the
// current format: the merge upgrades it before it lands in the file.
TEST_F(MainWindowCloudSyncTest, DownloadedPagesOfAnOlderFormatAreUpgradedInTheMerge)
{
    for (const char *folder : {"OA", "OB", "OC"})
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QLatin1String(folder)));
    const QString a = NewProject(QStringLiteral("OA/Old.bl"));
    ASSERT_FALSE(a.isEmpty());
    const QString b = Dir.filePath(QStringLiteral("OB/Old.bl"));
    ASSERT_TRUE(QFile::copy(a, b));
    Open(a);
    Drive = Transfer(&TForm_CloudProgress::Btn_Upload, "old-first");
    ClickSync();
    AddPageAndSave(QStringLiteral("Second"));
    QString second;
    for (TBrimPage *page : Window->ProjectManager()->Document()->GetAllPages())
        if (page->Title() == QStringLiteral("Second"))
            second = page->ID();
    ASSERT_FALSE(second.isEmpty());
    Drive = Transfer(&TForm_CloudProgress::Btn_Upload, "old-second");
    ClickSync();

    // Another copy whose second page an older program wrote.
    const QString entry = QStringLiteral("BBX/") + second + QStringLiteral(".bbx");
    const QByteArray old = "<brimup version=\"2.0\" platform=\"MtWeb\"><controls><control controlID=\"A\" "
                           "controlTypeID=\"Button\"><controlProperties><links animate=\"6\"/></controlProperties>"
                           "</control></controls></brimup>";
    const QString c = Dir.filePath(QStringLiteral("OC/Old.bl"));
    {
        TBrimZipFile zip;
        zip.Open(ReadFile(a), true);
        ASSERT_TRUE(zip.IsExist(entry));
        zip.Write(entry, old);
        ASSERT_TRUE(WriteFile(c, zip.Close()));
    }
    // Each project is closed first, so that the run of the next open is the one waited for.
    ASSERT_TRUE(Window->CloseProject(true));
    Drive = [](TForm_CloudProgress *d) { brim::test::UserClick(d->Btn_Cancel, Qt::LeftButton); };
    Open(c);
    Drive = Transfer(&TForm_CloudProgress::Btn_Upload, "old-push");
    const int beforePush = Dialogs;
    ClickSync();
    ASSERT_EQ(Dialogs, beforePush + 1) << "the older page goes up: " << UI->Messages.join('\n').toStdString()
                                        << AppService().Log().right(1500).toStdString();

    // B downloads it: the page is in the current format in its file.
    Drive = [this](TForm_CloudProgress *d) {
        EXPECT_EQ(d->CheckedState(), csPull);
        Transfer(&TForm_CloudProgress::Btn_Download, "old-pull")(d);
    };
    const int beforePull = Dialogs;
    ASSERT_TRUE(Window->CloseProject(true));
    Open(b);
    ASSERT_EQ(Dialogs, beforePull + 1) << UI->Messages.join('\n').toStdString();
    TBrimZipFile merged;
    merged.Open(ReadFile(b), false);
    ASSERT_TRUE(merged.IsExist(entry));
    const QByteArray page = merged.Read(entry);
    EXPECT_TRUE(page.contains("version=\"5.3\"")) << page.toStdString();
    EXPECT_FALSE(page.contains("animate=\"6\"")) << page.toStdString();
}

} // namespace
} // namespace brim::test
