// Publishing, the cloud project list and the revisions from the main window,
// end to end against the test program's brimservice on 127.0.0.1: the
// toolbar's share button and the main menu's entries are clicked, the
// dialogs are driven with clicks and keys, and their pictures go to the
// screenshots folder.
#include "AppSignIn.h"
#include "support/UserInput.h"
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "dialogs/FormMemStrInput.h"

#include "cloud/FormCloudProgress.h"
#include "cloud/FormCloudProjectInfoDlg.h"
#include "cloud/FormCloudProjects.h"
#include "cloud/FormSendReview.h"
#include "cloud/FormSetSharePassword.h"
#include "cloud/UCloudStateManager.h"
#include "cloud/UPersonalCloudManager.h"
#include "cloud/UPublishManager.h"
#include "pcommon/language/UMessageID.h"
#include "editor/UBrimGaper.h"
#include "navigation/UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "libs/vxcoms/VXControls.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "preview/FormDownloadApp.h"
#include "preview/FormReleaseAlert.h"
#include "preview/FormShareOptions.h"
#include "preview/FrameHtmlOptions.h"
#include "preview/PresenterLocalWebServer.h"
#include "preview/ULocalWbSvr.h"
#include "platform/ShellLauncher.h"
#include "support/HeadlessBrowser.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QElapsedTimer>
#include <QPointer>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

namespace brim::test {
namespace {

// Publishes projects from the main window to a service run by the test program and checks the
// outcome in the dialogs, over HTTP and in a headless browser. A case that needs a project opens
// it and waits for the sync run that follows. It queues its steps in TCloudPublishModalSteps
// before the click that brings up a dialog, because the steps run while that dialog is open. The
// cases share one account, so SetUp empties it and row counts stand for the case's own projects.
// Hooks that refer to a case or its locals must be taken back before those go.
class TCloudPublishRecordingUI : public TProjectSilentUserInterface
{
public:
    QStringList Messages;
    void Ok(const QString &AText, const QString &) override { Messages << AText; }
};

// Runs steps on modal dialogs as they come up, each once, in order: a step
// waits for the active modal window of its object name. A dialog left open
// by a failed step, or one no step expects for long, is closed with a
// failure instead of hanging the test.
class TCloudPublishModalSteps
{
public:
    // The name is compared with the window's objectName, not with its class or title.
    void Add(const QString &AName, std::function<void(QWidget *)> AStep) { FSteps.append({AName, std::move(AStep)}); }
    // Falls when a step is taken, before it runs. Zero therefore does not mean that the last
    // dialog is finished, which is why callers also wait for the active modal window to be gone.
    int Pending() const { return int(FSteps.size()); }
    void Start()
    {
        // The 20 second limit for the first step counts from here, so Start belongs directly
        // before the click that opens the dialog.
        FWaiting.start();
        Poll();
    }
    // A queued poll may still hold a pointer to this object. It checks the shared flag first and
    // does nothing once the flag is false.
    ~TCloudPublishModalSteps() { *FAlive = false; }

private:
    // Looks once at the active modal window and queues the next look 20 ms ahead. A window with
    // the awaited name gets its step, another one is given time, and with no modal window the poll
    // just goes on until the case's own wait ends.
    void Poll()
    {
        // With no steps left nothing more is queued, so the chain of polls ends here.
        if (FSteps.isEmpty())
            return;
        // The lambda keeps its own share of the flag, which stays readable after this object is
        // destroyed.
        std::shared_ptr<bool> alive = FAlive;
        // The next poll is queued first: a step may open a nested modal loop.
        QTimer::singleShot(20, [this, alive] {
            if (*alive)
                Poll();
        });
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w->objectName() != FSteps.first().first) {
            // Measured from the end of the last step, or from Start. For example, a message box
            // that is still in front 20001 ms after it is reported and rejected; one in front at
            // 5000 ms is left alone.
            if (w && w->isVisible() && FWaiting.elapsed() > 20000) {
                ADD_FAILURE() << "unexpected dialog " << w->objectName().toStdString() << " while waiting for "
                              << FSteps.first().first.toStdString();
                // Gives the awaited step a fresh 20 seconds after the stray window is dismissed,
                // instead of failing again on the next poll.
                FWaiting.restart();
                if (auto *dialog = qobject_cast<QDialog *>(w))
                    dialog->reject();
            }
            return;
        }
        // Taken off the list before it runs: polls that fire in the step's own event loops then
        // see the step after it and cannot run this one twice.
        const auto step = FSteps.takeFirst().second;
        // The step may close and destroy the window; the guarded pointer then turns null and the
        // check below skips it.
        QPointer<QWidget> shown(w);
        step(w);
        FWaiting.restart();
        // HasFailure covers the whole test so far, not just this step. Once something has failed,
        // a dialog that its step leaves open is rejected, so the click that opened it can return.
        if (::testing::Test::HasFailure() && shown && shown->isVisible())
            if (auto *dialog = qobject_cast<QDialog *>(shown.data()))
                dialog->reject();
    }
    QList<QPair<QString, std::function<void(QWidget *)>>> FSteps;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    QElapsedTimer FWaiting;
};

// Fixture with a shown window whose cloud client talks to the test service. It answers the sync
// progress dialog and the question for a file name by hooks, and its helpers wait for whole sync
// runs, so a case can go on from a settled state.
class MainWindowCloudPublishTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UI = std::make_shared<TCloudPublishRecordingUI>();
        UseProjectUI(UI);
        // Has to come before the window is shown and before ClearCloud, so that their requests
        // already go to the test service.
        AppService().PointClientAtService();
        // Dropped here and again in TearDown, so that no case works with the instance an earlier
        // one filled.
        TCloudStateManager::FreeInstance();
        // Open waits for a sync run to follow the opening of a project, and without one it would
        // time out.
        GetAppOption()->IsPromptySyncWithOpenProject = true;
        ShowWindow();
        ASSERT_TRUE(Window->CloudSyncManager());
        // The sync dialog uploads by itself when publishing; otherwise Upload is clicked.
        Window->CloudSyncManager()->OnShowSyncProgressForm = [](TForm_CloudProgress *ADialog) {
            // Shown without exec: the waits below keep the events going until the dialog hides,
            // and its result is handed back as the answer.
            ADialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(ADialog));
            if (!ADialog->IsAutoStart()) {
                brim::test::UserClick(ADialog->Btn_Upload, Qt::LeftButton);
                // Finish is clicked after the upload has completed, since clicking it earlier
                // would not prove that anything was sent.
                EXPECT_TRUE(QTest::qWaitFor([ADialog] { return ADialog->IsCompleted(); }, 60000));
                brim::test::UserClick(ADialog->Btn_Finish, Qt::LeftButton);
            }
            EXPECT_TRUE(QTest::qWaitFor([ADialog] { return !ADialog->isVisible(); }, 60000));
            return ADialog->result();
        };
        // Reads SaveAs at the time of the question, so a case can set the name at any point before
        // it downloads.
        UCloudFiles::AskSaveProjectFileName = [this](QWidget *, const QString &) { return SaveAs; };
        ClearCloud();
    }
    // The account is shared by the program's tests: each case starts without cloud projects.
    static void ClearCloud()
    {
        // Both callbacks set the flag, so a refused request ends the wait too; the list is then
        // empty and nothing is deleted.
        bool listed = false;
        QList<TCloudProjectInfo> projects;
        TCloudRequest::RequestCloudProjectList(
            nullptr, [&](const QList<TCloudProjectInfo> &L) { projects = L, listed = true; },
            [&](const QString &, int) { listed = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 60000));
        for (const TCloudProjectInfo &p : projects) {
            // One deletion at a time: the callbacks write to this local, so the loop waits for the
            // answer before the variable goes out of scope.
            bool done = false;
            TCloudRequest::DeleteProject(
                nullptr, p.ID, [&](const QJsonObject &) { done = true; }, [&](const QString &) { done = true; });
            ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        }
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it must be gone before the fixture is.
        UCloudFiles::AskSaveProjectFileName = nullptr;
        // The window is torn down first, while the state singleton and the client settings it
        // works with are still in place.
        MainWindowFixture::TearDown();
        TCloudStateManager::FreeInstance();
        BrimServiceFixture::RestoreClientSettings();
    }
    TCloudProjectSyncManager *Sync() const { return Window->CloudSyncManager(); }
    // Opens a project and returns when the sync run that this sets off has ended. IsRunEnded alone
    // could still be answering for an earlier run, so the run number must grow as well: with 4
    // before, it waits for run 5 or later to end.
    void Open(const QString &APath)
    {
        // Read before the project is opened, because the run may already begin inside that call.
        const int before = Sync()->RunNumber();
        ASSERT_TRUE(Window->OpenProjectFromFile(APath, true));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Sync()->RunNumber() > before && Sync()->IsRunEnded(); }, 60000));
    }
    // Checks the button before clicking it, so a hidden or disabled one is reported by name here
    // and not as a timeout in some later wait.
    void ClickToolButton(const char *AName)
    {
        QWidget *button = Window->Control(QLatin1String(AName));
        ASSERT_TRUE(button && button->isVisible()) << AName;
        ASSERT_TRUE(button->isEnabled()) << AName;
        brim::test::UserClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Clicks the sync button and waits for a run of its own, counted in the same way as in Open.
    void SyncNow()
    {
        const int before = Sync()->RunNumber();
        ClickToolButton("Btn_SyncProject");
        ASSERT_TRUE(QTest::qWaitFor([&] { return Sync()->RunNumber() > before && Sync()->IsRunEnded(); }, 60000));
    }
    // Gives the project something new to upload. The page is saved to the file but not sent; a
    // call of SyncNow afterwards makes it a revision.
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
    // Renders the widget itself instead of copying the screen, so other windows in front do not
    // show in the picture. Nothing compares these pictures.
    static void Shot(QWidget *AWidget, const char *AName)
    {
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
        AWidget->grab().save(QStringLiteral(BRIM_SCREENSHOT_DIR "/cloud-") + QLatin1String(AName) + QStringLiteral(".png"));
    }
    // The name is the key by which the row hands out its buttons, such as "key" for the password
    // or "remove" for deletion.
    static void ClickRowButton(TCloudProjectListBoxItem *ARow, const char *AName)
    {
        QPushButton *b = ARow->Button(AName);
        ASSERT_TRUE(b && b->isVisible() && b->isEnabled()) << AName;
        brim::test::UserClick(b, Qt::LeftButton);
    }

    std::shared_ptr<TCloudPublishRecordingUI> UI;
    QString SaveAs;
};

// Takes one mobile project through publishing, two more revisions, a password, the download of the
// newest revision, unpublishing and deletion. Each block builds on the cloud state the one before
// it left, so their order cannot be changed.
TEST_F(MainWindowCloudPublishTest, PublishListPasswordRevisionsDownloadAndDelete)
{
    const QString file = NewProject(QStringLiteral("Shop.bl"), {QStringLiteral("--platform"), QStringLiteral("mobile")});
    ASSERT_FALSE(file.isEmpty());
    Open(file);

    // Publish from the toolbar: the upload runs by itself, then the result.
    TCloudPublishModalSteps steps;
    QString shareURL;
    steps.Add(QStringLiteral("Frm_PublishComplete"), [&](QWidget *w) {
        auto *d = qobject_cast<TFrm_ReleaseAlert *>(w);
        ASSERT_TRUE(d);
        shareURL = d->Edt_HtmlURL->text();
        EXPECT_TRUE(shareURL.startsWith(AppService().BaseURL() + QStringLiteral("/share/"))) << shareURL.toStdString();
        EXPECT_EQ(d->QRCode()->Text(), shareURL);
        EXPECT_TRUE(d->Lay_Key->isVisible());
        EXPECT_EQ(d->Edt_Key->text().size(), 6);
        EXPECT_TRUE(d->Btn_ResetUrl->isEnabled());
        Shot(d, "publish-complete-mobile");
        // The dialog in its own words.
        EXPECT_EQ(d->Title(), QStringLiteral("Prompt"));
        QStringList labels;
        // Hidden labels are left out: a text has to be on view to count as one of the dialog's own
        // words.
        for (QLabel *l : d->findChildren<QLabel *>())
            if (l->isVisible())
                labels << l->text().trimmed();
        for (const char *text : {"Publish completed.", "View code", "URL"})
            EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text << " in " << labels.join(u'|').toStdString();
        EXPECT_TRUE(d->Lab_Help->text().contains(QStringLiteral(">Click here for help<"))) << d->Lab_Help->text().toStdString();
        const QList<std::pair<QPushButton *, const char *>> buttons = {
            {d->Btn_CopyKey, "Copy"},       {d->Btn_CopyHtmlURL, "Copy"},          {d->Btn_CheckHtml, "View project"},
            {d->Btn_ResetUrl, "Reset URL"}, {d->Btn_OptionSetting, "Settings..."}, {d->Btn_Review, "Notify"},
            {d->Btn_Helper, "Help"},        {d->Btn_Close, "Close"}};
        for (const auto &[button, text] : buttons) {
            EXPECT_TRUE(button->isVisible()) << text;
            EXPECT_EQ(button->text().trimmed(), QString::fromUtf8(text));
        }
        // Copy says the code is on the clipboard; Reset URL gives a new address and says so.
        ClearToasts();
        // Emptied first, so that the code found there afterwards can only have come from this
        // click.
        QApplication::clipboard()->clear();
        brim::test::UserClick(d->Btn_CopyKey, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([] { return LastToast() == QStringLiteral("Copied to clipboard."); }, 60000))
            << LastToast().toStdString();
        EXPECT_EQ(QApplication::clipboard()->text(), d->Edt_Key->text());
        ClearToasts();
        brim::test::UserClick(d->Btn_ResetUrl, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([] { return LastToast() == QStringLiteral("Reset successfully."); }, 60000))
            << LastToast().toStdString();
        EXPECT_NE(d->Edt_HtmlURL->text(), shareURL);
        // From here on the new address is the valid one; the row in the projects list is compared
        // with it later.
        shareURL = d->Edt_HtmlURL->text();
        EXPECT_EQ(d->QRCode()->Text(), shareURL);
        // Its settings show every row of a phone project and the launcher
        // icon whole, above the password box.
        TCloudPublishModalSteps options;
        // A second list for a dialog opened from within a step. The outer list is empty by now, so
        // the two do not compete for the window.
        options.Add(QStringLiteral("Form_ShareOptions"), [&](QWidget *o) {
            auto *f = qobject_cast<TForm_ShareOptions *>(o);
            ASSERT_TRUE(f);
            EXPECT_EQ(f->Title(), QStringLiteral("Settings"));
            TFrm_HtmlOptions *frame = f->OptionFrame();
            EXPECT_EQ(frame->Lbl_Pwd->text(), QStringLiteral("Password protect"));
            for (QWidget *shown : std::initializer_list<QWidget *>{frame->Chk_ShowControlPanel, frame->Chk_IsShowTools,
                                                                    frame->Chk_ShowiOSGuide, frame->Chk_ShowQRCode,
                                                                    frame->Chk_IsShowAllPageNode, frame->FIconControl,
                                                                    frame->Edt_Pwd}) {
                ASSERT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
                // The visible region equals the full rectangle only if no parent clips the widget
                // and no sibling covers part of it.
                EXPECT_EQ(shown->visibleRegion(), QRegion(shown->rect())) << shown->objectName().toStdString() << " is cut";
                // Mapped into the dialog's coordinates, because the widgets and the client area
                // have different parents.
                const QRect inDialog(shown->mapTo(f, QPoint(0, 0)), shown->size());
                const QRect client(f->ClientArea()->mapTo(f, QPoint(0, 0)), f->ClientArea()->size());
                EXPECT_TRUE(client.contains(inDialog)) << shown->objectName().toStdString();
            }
            const QRect icon(frame->FIconControl->mapTo(f, QPoint(0, 0)), frame->FIconControl->size());
            const QRect password(frame->Edt_Pwd->mapTo(f, QPoint(0, 0)), frame->Edt_Pwd->size());
            EXPECT_FALSE(icon.intersects(password));
            Shot(f, "publish-options-mobile");
            brim::test::UserClick(f->ButtonCancel(), Qt::LeftButton);
        });
        options.Start();
        brim::test::UserClick(d->Btn_OptionSetting, Qt::LeftButton);
        // Can be checked at once: the click returns after the settings dialog has run and closed.
        EXPECT_EQ(options.Pending(), 0);
        brim::test::UserClick(d->Btn_Close, Qt::LeftButton);
    });
    steps.Start();
    ClickToolButton("Btn_Share");
    // An empty list alone would also be true while the last step is still busy in its dialog,
    // hence the second condition.
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.Pending() == 0 && !QApplication::activeModalWidget(); }, 60000));
    ASSERT_FALSE(shareURL.isEmpty());
    // A cloud ID found for the local project and its name shows that the publish has linked the
    // two.
    const QString cloudId = TCloudStateManager::I().GetCloudIDBy(Window->ProjectManager()->ID(), QStringLiteral("Shop"));
    ASSERT_FALSE(cloudId.isEmpty());

    // Two more revisions.
    AddPageAndSave(QStringLiteral("Second"));
    // The publish uploaded the first revision, and each save followed by a sync adds one: 1 + 2
    // gives the three rows expected below.
    SyncNow();
    AddPageAndSave(QStringLiteral("Third"));
    SyncNow();

    // The cloud projects dialog from the main menu.
    SaveAs = Dir.filePath(QStringLiteral("Revision.bl"));
    TCloudPublishModalSteps list;
    list.Add(QStringLiteral("Frm_CloudProjects"), [&](QWidget *w) {
        auto *d = qobject_cast<TFrm_CloudProjects *>(w);
        ASSERT_TRUE(d);
        // The rows come with the service's answer, after the dialog is already up.
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->RowCount() == 1; }, 60000));
        TCloudProjectListBoxItem *row = d->Row(0);
        EXPECT_TRUE(row->IsSelected());
        EXPECT_TRUE(row->CloudProjectInfo.PublishedState);
        // This is the address after the reset, not the one the publish first gave.
        EXPECT_EQ(row->Button("url")->toolTip(), shareURL);
        EXPECT_TRUE(row->Text("ImgPublish")->isVisible());
        Shot(d, "projects");

        // A search without a match, then blanks show the row again.
        QTest::keyClick(d, Qt::Key_Slash);
        // The slash moves the focus into the search box, where the following keys are typed.
        EXPECT_EQ(d->focusWidget(), d->Edt_Search);
        QTest::keyClicks(d->Edt_Search, QStringLiteral("zzz"));
        // Called directly, so the check does not depend on when typed text would take effect.
        d->ApplySearch();
        EXPECT_EQ(d->RowCount(), 0);
        EXPECT_EQ(d->Lbl_Msg->text(), MessageStrs[msgCloudNoSearchedProject]);
        d->Edt_Search->clear();
        QTest::keyClicks(d->Edt_Search, QStringLiteral("   "));
        d->ApplySearch();
        ASSERT_EQ(d->RowCount(), 1);
        // The search emptied the list and filled it again, so the row is fetched anew and the
        // earlier pointer is not used any more.
        row = d->Row(0);

        // Delete asks for the word: the explanation stands above an empty
        // box; anything else typed leaves OK (and Return) without effect, and
        // Cancel keeps the project.
        bool asked = false, okAtFirst = true, okForOtherWord = true, stillOpen = false;
        // The start values are the opposite of what is expected, so an answer that was not read
        // from the dialog cannot pass for a correct one.
        QString explanation, boxAtFirst = QStringLiteral("unread");
        // Set up before the key press, because the input box is answered while the press is still
        // being handled.
        auto word = brim::test::DriveModal<TFrm_Input>(asked, [&](TFrm_Input *AInput) {
            explanation = AInput->Text1->isVisible() ? AInput->Text1->text() : QString();
            boxAtFirst = AInput->Edit->text();
            okAtFirst = AInput->ButtonOK()->isEnabled();
            brim::test::UserClick(AInput->Edit, Qt::LeftButton);
            QTest::keyClicks(AInput->Edit, QStringLiteral("remove"));
            okForOtherWord = AInput->ButtonOK()->isEnabled();
            // Return must not get round the disabled OK; the box has to be open still.
            QTest::keyClick(AInput->Edit, Qt::Key_Return);
            stillOpen = AInput->isVisible();
            brim::test::ClickReachable(AInput->ButtonCancel());
        });
        // The focus was in the search box, where Delete would edit the text instead of asking
        // about the project.
        d->setFocus();
        QTest::keyClick(d, Qt::Key_Delete);
        word.reset();
        ASSERT_TRUE(asked);
        EXPECT_EQ(explanation, QStringLiteral("The cloud project will be deleted for good. Type \"delete\" to confirm."));
        EXPECT_EQ(boxAtFirst, QString()) << "the box is left for the word";
        EXPECT_FALSE(okAtFirst);
        EXPECT_FALSE(okForOtherWord);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(d->RowCount(), 1);

        // The share password dialog: blanks inside are refused, around them dropped.
        TCloudPublishModalSteps password;
        password.Add(QStringLiteral("Form_SetSharePassword"), [&](QWidget *p) {
            auto *f = qobject_cast<TForm_SetSharePassword *>(p);
            ASSERT_TRUE(f);
            QString toast;
            // Takes the toast into a local, so that the refusal can be read right after the key
            // press.
            f->ShowToast = [&toast](const QString &T) { toast = T; };
            f->Edt_Password->setText(QStringLiteral("a b"));
            QTest::keyClick(f->Edt_Password, Qt::Key_Return);
            EXPECT_EQ(toast, MessageStrs[msgPublishPasswordNoSpaces]);
            EXPECT_TRUE(f->isVisible());
            // The typed text replaces "a b". The blanks around " pw1 " are dropped, so "pw1" is
            // what the row must show.
            f->Edt_Password->selectAll();
            QTest::keyClicks(f->Edt_Password, QStringLiteral(" pw1 "));
            QTest::keyClick(f->Edt_Password, Qt::Key_Return);
        });
        password.Start();
        ClickRowButton(row, "key");
        EXPECT_EQ(password.Pending(), 0);
        EXPECT_EQ(row->CloudProjectInfo.Password, QStringLiteral("pw1"));
        EXPECT_EQ(row->Text("password")->text(), QStringLiteral("pw1"));

        // The revisions of the row: 3, 2, 1 from the top; the top one downloads.
        TCloudPublishModalSteps revisions;
        revisions.Add(QStringLiteral("Frm_CloudProjectInfoDlg"), [&](QWidget *r) {
            auto *v = qobject_cast<TFrm_CloudProjectInfoDlg *>(r);
            ASSERT_TRUE(v);
            // Three rows for the publish and the two syncs, the newest on top.
            ASSERT_TRUE(QTest::qWaitFor([v] { return v->RowCount() == 3; }, 60000));
            EXPECT_FALSE(v->IsBusy());
            EXPECT_EQ(v->Row(0)->Lab_Version->text(), QStringLiteral("3"));
            EXPECT_EQ(v->Row(2)->Lab_Version->text(), QStringLiteral("1"));
            EXPECT_TRUE(v->Row(0)->Btn_Download->isVisible());
            EXPECT_FALSE(v->Row(0)->Btn_Preview->isVisible()) << "no preview address";
            EXPECT_FALSE(v->Row(1)->Btn_Download->isVisible());
            Shot(v, "revisions");
            // Answers the question that comes before the download with yes, without a box
            // appearing.
            v->AskYesNo = [](const QString &) { return true; };
            // The download goes to the file named by SaveAs. The revisions and the projects list
            // then close without another click, which the wait after the menu entry checks.
            brim::test::UserClick(v->Row(0)->Btn_Download, Qt::LeftButton);
        });
        revisions.Start();
        ClickRowButton(row, "reversion");
        EXPECT_EQ(revisions.Pending(), 0);
    });
    list.Start();
    ClickMenuEntry(QStringLiteral("Mu_PersonalProjectHot"), QStringLiteral("Act_CloudProjectManage"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.Pending() == 0 && !QApplication::activeModalWidget(); }, 60000));
    // The downloaded revision is the open project now, with all three pages.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->ProjectManager() && Window->ProjectManager()->FileName() == SaveAs; },
                                60000));
    // The two added pages and the project's first one. An older revision would have fewer, so
    // three shows that the top one was fetched.
    EXPECT_EQ(Window->ProjectManager()->Document()->GetAllPages().size(), 3);
    // The downloaded project syncs on opening as well; the next menu entry is chosen after that
    // run has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sync()->IsRunEnded(); }, 60000));

    // The revisions of the open project from the cloud menu; Escape closes.
    TCloudPublishModalSteps own;
    own.Add(QStringLiteral("Frm_CloudProjectInfoDlg"), [&](QWidget *r) {
        auto *v = qobject_cast<TFrm_CloudProjectInfoDlg *>(r);
        // The downloaded file still belongs to the same cloud project, so it lists the same three
        // revisions.
        ASSERT_TRUE(QTest::qWaitFor([v] { return v->RowCount() == 3; }, 60000));
        QTest::keyClick(v, Qt::Key_Escape);
    });
    own.Start();
    ClickMenuEntry(QStringLiteral("Mu_CloudProject_Hot"), QStringLiteral("Act_CloudProjectVersion"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return own.Pending() == 0 && !QApplication::activeModalWidget(); }, 60000));

    // Unpublish and delete (typed "delete") from the list.
    TCloudPublishModalSteps remove;
    remove.Add(QStringLiteral("Frm_CloudProjects"), [&](QWidget *w) {
        auto *d = qobject_cast<TFrm_CloudProjects *>(w);
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->RowCount() == 1; }, 60000));
        TCloudProjectListBoxItem *row = d->Row(0);
        // The list was fetched anew for this dialog, so the password comes from the service and
        // not from the earlier row.
        EXPECT_EQ(row->Text("password")->text(), QStringLiteral("pw1"));
        ClickRowButton(row, "btn");
        // The state changes when the service has answered. After that the row has no address to
        // show and nothing to copy.
        ASSERT_TRUE(QTest::qWaitFor([row] { return !row->CloudProjectInfo.PublishedState; }, 60000));
        EXPECT_TRUE(row->Button("url")->text().isEmpty());
        EXPECT_FALSE(row->Button("copy")->isEnabled());
        bool typed = false;
        auto word = brim::test::DriveModal<TFrm_Input>(typed, [&](TFrm_Input *AInput) {
            brim::test::UserClick(AInput->Edit, Qt::LeftButton);
            QTest::keyClicks(AInput->Edit, QStringLiteral("Delete"));
            EXPECT_TRUE(brim::test::ClickReachable(AInput->ButtonOK())) << "the word in any case confirms";
        });
        ClickRowButton(row, "remove");
        word.reset();
        ASSERT_TRUE(typed);
        // The row goes away with the service's answer, so the row pointer must not be used from
        // here on.
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->RowCount() == 0; }, 60000));
        brim::test::UserClick(d->Btn_Cancel, Qt::LeftButton);
    });
    remove.Start();
    ClickMenuEntry(QStringLiteral("Mu_PersonalProjectHot"), QStringLiteral("Act_CloudProjectManage"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return remove.Pending() == 0 && !QApplication::activeModalWidget(); }, 60000));
}

// The web counterpart: the result dialog shows neither a code nor a QR code. The password set in
// the settings is then followed into the review message and to the cloud.
TEST_F(MainWindowCloudPublishTest, AWebProjectPublishesWithoutViewCodeAndSetsOptions)
{
    const QString file = NewProject(QStringLiteral("Site.bl"));
    ASSERT_FALSE(file.isEmpty());
    Open(file);
    TCloudPublishModalSteps steps;
    steps.Add(QStringLiteral("Frm_PublishComplete"), [&](QWidget *w) {
        auto *d = qobject_cast<TFrm_ReleaseAlert *>(w);
        ASSERT_TRUE(d);
        EXPECT_FALSE(d->Lay_Key->isVisible());
        EXPECT_FALSE(d->Lay_QRCode->isVisible());
        EXPECT_FALSE(d->Edt_HtmlURL->text().isEmpty());
        Shot(d, "publish-complete-web");
        // The options: a password with a blank inside is refused, then one is set.
        TCloudPublishModalSteps options;
        options.Add(QStringLiteral("Form_ShareOptions"), [&](QWidget *o) {
            auto *f = qobject_cast<TForm_ShareOptions *>(o);
            ASSERT_TRUE(f);
            Shot(f, "publish-options");
            QString toast;
            f->ShowToast = [&toast](const QString &T) { toast = T; };
            // U+3000 is the wide blank of East Asian text; it has to be refused like an ordinary
            // one.
            f->OptionFrame()->Edt_Pwd->setText(QStringLiteral("x") + QChar(0x3000) + QStringLiteral("y"));
            brim::test::UserClick(f->ButtonOK(), Qt::LeftButton);
            EXPECT_EQ(toast, MessageStrs[msgPublishPasswordNoSpaces]);
            // The refusal left the dialog open, so the same step goes on with a valid password.
            // Its outer blanks are cut: " web-pw " becomes "web-pw".
            f->OptionFrame()->Edt_Pwd->setText(QStringLiteral(" web-pw "));
            brim::test::UserClick(f->ButtonOK(), Qt::LeftButton);
        });
        options.Start();
        brim::test::UserClick(d->Btn_OptionSetting, Qt::LeftButton);
        EXPECT_EQ(options.Pending(), 0);
        // Review invitations: the message names the project, its address and password.
        TCloudPublishModalSteps review;
        // Declared outside the step, because it is read after the review dialog has closed.
        QString sent;
        review.Add(QStringLiteral("Form_SendReview"), [&](QWidget *r) {
            auto *f = qobject_cast<TForm_SendReview *>(r);
            ASSERT_TRUE(f);
            const QString text = f->Mmo_Content->toPlainText();
            EXPECT_TRUE(text.contains(QStringLiteral("Site"))) << text.toStdString();
            EXPECT_TRUE(text.contains(d->Edt_HtmlURL->text())) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("web-pw"))) << text.toStdString();
            // Takes the success message into a local instead of letting a box appear.
            f->ShowMessage = [&sent](const QString &T) { sent = T; };
            f->Mmo_Emails->setFocus();
            // Selected first, so that the typed address replaces whatever the box already holds.
            f->Mmo_Emails->selectAll();
            QTest::keyClicks(f->Mmo_Emails, AppTestEmail());
            Shot(f, "send-review");
            brim::test::UserClick(f->Btn_Send, Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([f] { return !f->isVisible(); }, 60000));
        });
        review.Start();
        brim::test::UserClick(d->Btn_Review, Qt::LeftButton);
        EXPECT_EQ(review.Pending(), 0);
        EXPECT_EQ(sent, MessageStrs[msgEnterpriseReviewNodifySuccess]);
        // A new address replaces the shown one.
        const QString before = d->Edt_HtmlURL->text();
        brim::test::UserClick(d->Btn_ResetUrl, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([d, before] { return d->Edt_HtmlURL->text() != before; }, 60000));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    steps.Start();
    ClickToolButton("Btn_Share");
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.Pending() == 0 && !QApplication::activeModalWidget(); }, 60000));
    // The password was stored on the cloud, without the blanks around it.
    bool listed = false;
    QList<TCloudProjectInfo> projects;
    // Asks the service itself and not the dialog, to prove that the settings have arrived there.
    TCloudRequest::RequestCloudProjectList(
        nullptr, [&](const QList<TCloudProjectInfo> &L) { projects = L, listed = true; },
        [&](const QString &, int) { listed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 60000));
    bool found = false;
    for (const TCloudProjectInfo &p : projects)
        if (p.Name == QStringLiteral("Site")) {
            found = true;
            EXPECT_EQ(p.Password, QStringLiteral("web-pw"));
            EXPECT_EQ(p.platform, MtWeb);
            EXPECT_TRUE(p.PublishedState);
        }
    // Without this, a list that lacks the project would pass, since the checks in the loop would
    // not run.
    EXPECT_TRUE(found);
}

// The browser icon a publish uploads is served at the address the upload
// answers, as the picture that was sent (the published page shows it).
TEST_F(MainWindowCloudPublishTest, APublishedBrowserIconIsServedAtTheAddressTheUploadAnswers)
{
    const QString file = QDir(Dir.path()).filePath(QStringLiteral("icon.png"));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(0xFF3366CC);
    ASSERT_TRUE(icon.save(file, "PNG"));
    QFile sent(file);
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    // The file's bytes are the measure, not the image: the service must return them unchanged,
    // without encoding the picture again.
    const QByteArray bytes = sent.readAll();

    QString url, failure;
    bool answered = false;
    // Either callback ends the wait; the failure text tells afterwards which of them it was.
    TCloudRequest::UploadImage(
        nullptr, file,
        [&](const QJsonObject &AReply) {
            url = AReply.value(QStringLiteral("URL")).toString();
            answered = true;
        },
        [&](const QString &AText) {
            failure = AText;
            answered = true;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 60000));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_FALSE(url.isEmpty());

    QNetworkAccessManager net;
    // The service is on the local machine, and a proxy set up on the system must not get in
    // between.
    net.setProxy(QNetworkProxy::NoProxy);
    // Declared after the manager and thus destroyed before it, which keeps the manager from
    // deleting the reply a second time.
    std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(QUrl(url))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 60000)) << url.toStdString();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << url.toStdString();
    EXPECT_EQ(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("image/png"));
    EXPECT_EQ(reply->readAll(), bytes);
}

// With the option on, the QR code button brings up a form that offers publishing. Choosing it
// there must lead to the same result dialog as the share button.
TEST_F(MainWindowCloudPublishTest, TheMobilePreviewQuestionPublishesInstead)
{
    const QString file = NewProject(QStringLiteral("Phone.bl"), {QStringLiteral("--platform"), QStringLiteral("mobile")});
    ASSERT_FALSE(file.isEmpty());
    Open(file);
    GetAppOption()->IsShowDownloadAppForm = true;
    int asked = 0;
    FunctionModules()->OnDownloadAppForm = [&asked](TForm_DownloadApp *AForm) {
        ++asked;
        // Queued, so the click comes once the form handles events. With the form as context the
        // click is dropped if the form is destroyed first.
        QTimer::singleShot(0, AForm, [AForm] { brim::test::UserClick(AForm->Btn_Publish, Qt::LeftButton); });
    };
    TCloudPublishModalSteps steps;
    QString key;
    steps.Add(QStringLiteral("Frm_PublishComplete"), [&](QWidget *w) {
        auto *d = qobject_cast<TFrm_ReleaseAlert *>(w);
        ASSERT_TRUE(d);
        key = d->Edt_Key->text();
        brim::test::UserClick(d->Btn_Close, Qt::LeftButton);
    });
    steps.Start();
    auto *qr = Window->findChild<TVXSpeedButton *>(QStringLiteral("Btn_QRCode"));
    ASSERT_TRUE(qr && qr->isEnabled());
    brim::test::UserClick(qr, Qt::LeftButton, {}, qr->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.Pending() == 0 && !QApplication::activeModalWidget(); }, 60000));
    // The hook refers to a local of this case and must be removed before that goes out of scope.
    FunctionModules()->OnDownloadAppForm = nullptr;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(key.size(), 6);
}

// Publish and share takes the phone's preview away first: its panel is gone
// by the time "Publish completed." shows.
TEST_F(MainWindowCloudPublishTest, PublishingStopsThePhonePreviewFirst)
{
    const QString file = NewProject(QStringLiteral("Pocket.bl"), {QStringLiteral("--platform"), QStringLiteral("mobile")});
    ASSERT_FALSE(file.isEmpty());
    Open(file);
    // With the option off, the button opens the preview straight away and not the form.
    GetAppOption()->IsShowDownloadAppForm = false;
    const brim::test::TLoopbackPhonePreview phonePreview;
    auto *qr = Window->findChild<TVXSpeedButton *>(QStringLiteral("Btn_QRCode"));
    ASSERT_TRUE(qr && qr->isEnabled());
    brim::test::UserClick(qr, Qt::LeftButton, {}, qr->rect().center());
    // The preview and its widget may come into being after the click, so each pointer is tested
    // before the next one is used.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return FunctionModules()->MobilePreview() && FunctionModules()->MobilePreview()->ViewWidget() &&
                    FunctionModules()->MobilePreview()->ViewWidget()->isVisible(); },
        60000));

    TCloudPublishModalSteps steps;
    bool panelGone = false;
    QStringList labels;
    steps.Add(QStringLiteral("Frm_PublishComplete"), [&](QWidget *w) {
        auto *d = qobject_cast<TFrm_ReleaseAlert *>(w);
        ASSERT_TRUE(d);
        // Noted while the result dialog is up. Checked after it has closed, it would not show that
        // the panel went first.
        panelGone = FunctionModules()->MobilePreview() == nullptr;
        for (QLabel *l : d->findChildren<QLabel *>())
            if (l->isVisible())
                labels << l->text().trimmed();
        brim::test::UserClick(d->Btn_Close, Qt::LeftButton);
    });
    steps.Start();
    ClickToolButton("Btn_Share");
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.Pending() == 0 && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_TRUE(labels.contains(QStringLiteral("Publish completed."))) << labels.join(u'|').toStdString();
    EXPECT_TRUE(panelGone) << "the phone preview's panel was still open";
}

// The hook is a plain function and cannot capture anything, so the opened addresses are kept in a
// static list. The list outlives a case and has to be cleared before use.
QStringList &PublishOpened()
{
    static QStringList opened;
    return opened;
}

// Records the address in place of starting a browser on it.
bool PublishOpenHook(const QString &AUrl)
{
    PublishOpened() << AUrl;
    return true;
}

// An answer of the service without following redirects: status, headers, body.
struct TPublishReply
{
    // Stays 0 when the request ends without an HTTP answer, so it cannot be taken for one of the
    // expected codes.
    int Status = 0;
    QByteArray Location, Policy, Body;
};

// Fetches one address and waits for the end of the answer. Redirects are not followed, so a 303
// and its Location can be checked themselves.
TPublishReply PublishGet(const QString &AUrl)
{
    QNetworkAccessManager net;
    net.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request{QUrl::fromEncoded(AUrl.toUtf8())};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(net.get(request));
    // An ASSERT would not compile in a function that returns a value; after a failure the reply is
    // passed on as it is.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 60000)) << AUrl.toStdString();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->rawHeader("Location"),
            reply->rawHeader("Content-Security-Policy"), reply->readAll()};
}

// The share address shows the working prototype: published from the
// program, "View project" opens the address, chromium shows the first page
// there and a click on its link opens the second. Behind a share password
// the prototype opens once the password was typed into the service's form.
TEST_F(MainWindowCloudPublishTest, TheShareAddressShowsThePrototypeInABrowser)
{
    const QString chromium = THeadlessBrowser::FindChromium();
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
    const QString file = Dir.filePath(QStringLiteral("Player.bl"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRIM_TESTS_DIR "/pbrimlake/export/fixtures/player.bl"), file));
    // QFile::copy takes over the permissions of the source, which may be read-only, and the
    // project has to be writable.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    Open(file);
    PublishOpened().clear();
    brim::platform::SetOpenHookForTests(&PublishOpenHook);
    // Takes the hook out on every way out of the case, a failed assertion included.
    auto unhook = qScopeGuard([] { brim::platform::SetOpenHookForTests(nullptr); });
    TCloudPublishModalSteps steps;
    QString shareURL;
    steps.Add(QStringLiteral("Frm_PublishComplete"), [&](QWidget *w) {
        auto *d = qobject_cast<TFrm_ReleaseAlert *>(w);
        ASSERT_TRUE(d);
        shareURL = d->Edt_HtmlURL->text();
        // The result dialog stays open after this click, so it is closed separately.
        brim::test::UserClick(d->Btn_CheckHtml, Qt::LeftButton);
        brim::test::UserClick(d->Btn_Close, Qt::LeftButton);
    });
    steps.Start();
    ClickToolButton("Btn_Share");
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.Pending() == 0 && !QApplication::activeModalWidget(); }, 60000));
    ASSERT_TRUE(shareURL.startsWith(AppService().BaseURL() + QStringLiteral("/share/"))) << shareURL.toStdString();
    EXPECT_EQ(PublishOpened(), QStringList{shareURL}) << "View project opens the share address";

    // The address leads to the package, which goes out sandboxed.
    const TPublishReply entry = PublishGet(shareURL);
    ASSERT_EQ(entry.Status, 303) << entry.Body.toStdString();
    // The Location is a path on the service, so the base address is put in front of it.
    const QString page = AppService().BaseURL() + QString::fromUtf8(entry.Location);
    const TPublishReply index = PublishGet(page);
    EXPECT_EQ(index.Status, 200);
    EXPECT_TRUE(index.Policy.startsWith("sandbox allow-scripts")) << index.Policy.toStdString();
    // Without this permission the sandbox gives the page an opaque origin, which the browser
    // confirms below by reporting "null".
    EXPECT_FALSE(index.Policy.contains("allow-same-origin"));
    EXPECT_TRUE(index.Body.contains("js/player.js"));
    // Only members of the package, behind their token.
    const QString folder = page.left(page.lastIndexOf(u'/') + 1);
    const QString key = shareURL.section(u'/', -1);
    // The first two try to climb out of the package's folder with percent-encoded dots and
    // slashes; the third puts another token where the issued one belongs.
    const QStringList refusedAddresses = {
        QString(folder + QStringLiteral("%2E%2E/%2E%2E/%2E%2E/brimservice.db")),
        QString(folder + QStringLiteral("js%2F..%2F..%2Fdownload")),
        QString(AppService().BaseURL() + QStringLiteral("/share/") + key + u'/' + QString(32, u'0') + QStringLiteral("/index.html"))};
    for (const QString &refused : refusedAddresses)
        EXPECT_EQ(PublishGet(refused).Status, 404) << refused.toStdString();

    // The stored publish options rule what the prototype shows: here no
    // control panel, and the QR code of the share address.
    const QString cloudId = TCloudStateManager::I().GetCloudIDBy(Window->ProjectManager()->ID(), Window->ProjectManager()->Name());
    ASSERT_FALSE(cloudId.isEmpty());
    // The publish sends its own options. Waiting for that request keeps it from arriving late and
    // replacing the ones set next.
    ASSERT_TRUE(QTest::qWaitFor([] { return AppService().Log().contains("/sync/config 200"); }, 60000))
        << "the publish sends its options";
    bool configured = false;
    TCloudRequest::SetConfig(
        nullptr, cloudId, QStringLiteral("{\"showControlPanel\":false,\"showQRCode\":true,\"isShowPreviewTools\":true}"),
        [&configured](const QJsonObject &) { configured = true; },
        [](const QString &AText) { ADD_FAILURE() << AText.toStdString(); });
    ASSERT_TRUE(QTest::qWaitFor([&configured] { return configured; }, 60000));

    THeadlessBrowser browser;
    ASSERT_TRUE(browser.Start(chromium, 1200, 900, true)) << browser.Error.toStdString();
    ASSERT_TRUE(browser.Open(shareURL)) << browser.Error.toStdString();
    const QString firstPage = QStringLiteral("5B1C0E7A-1D2E-4F30-9A41-000000000001");
    const QString secondPage = QStringLiteral("5B1C0E7A-1D2E-4F30-9A41-000000000002");
    // Tests for the player first, because the page's script may not have run yet and the bare name
    // would raise an error.
    ASSERT_TRUE(browser.WaitFor(QStringLiteral("window.brimPlayer && brimPlayer.currentPage() === '%1'").arg(firstPage)))
        << browser.ConsoleErrors.join(u'\n').toStdString();
    EXPECT_EQ(browser.Eval(QStringLiteral("window.origin")).toString(), QStringLiteral("null"))
        << "the prototype runs in an origin of its own";
    EXPECT_TRUE(browser.Eval(QStringLiteral("document.getElementById('brim-panel').hidden")).toBool());
    EXPECT_FALSE(browser.Eval(QStringLiteral("document.getElementById('brim-tools').hidden")).toBool());
    // An image that failed to load also counts as complete, but has a natural width of 0; the size
    // check tells the two apart.
    EXPECT_TRUE(browser.WaitFor(QStringLiteral("(function(){var q=document.querySelector('.brim-qrcode');"
                                               "return !!q && q.complete && q.naturalWidth > 100;})()")))
        << "the QR code of the address";
    // Clicks the middle of a component by its position in the view, as a mouse would: with left
    // 100 and width 80 the click lands at x = 140.
    const auto clickCom = [&browser](const QString &AID) {
        const QJsonObject r = browser
                                  .Eval(QStringLiteral("(function(){var r=document.querySelector('[data-com-id=\"%1\"]')"
                                                       ".getBoundingClientRect();return {x:r.left,y:r.top,w:r.width,h:r.height};})()")
                                            .arg(AID))
                                  .toObject();
        ASSERT_FALSE(r.isEmpty()) << AID.toStdString();
        browser.Click(r.value("x").toDouble() + r.value("w").toDouble() / 2, r.value("y").toDouble() + r.value("h").toDouble() / 2);
    };
    clickCom(QStringLiteral("NEXT"));
    EXPECT_TRUE(browser.WaitFor(QStringLiteral("brimPlayer.currentPage() === '%1'").arg(secondPage)))
        << browser.ConsoleErrors.join(u'\n').toStdString();

    // A share password: the old address of the package no longer opens it;
    // the share address asks, and the right password opens the prototype.
    bool set = false;
    TCloudRequest::SetSharePassword(nullptr, cloudId, QStringLiteral("open-sesame"), [&set] { set = true; },
                                    [](const QString &AText) { ADD_FAILURE() << AText.toStdString(); });
    ASSERT_TRUE(QTest::qWaitFor([&set] { return set; }, 60000));
    // The package address worked before the password was set, so the 404 shows that it was
    // withdrawn. The share address answers 401 and asks instead.
    EXPECT_EQ(PublishGet(page).Status, 404);
    EXPECT_EQ(PublishGet(shareURL).Status, 401);
    ASSERT_TRUE(browser.Open(shareURL)) << browser.Error.toStdString();
    // The keys go to whatever has the focus, so typing waits until that is the password field.
    ASSERT_TRUE(browser.WaitFor(QStringLiteral("document.activeElement && document.activeElement.name === 'password'")));
    browser.Type(QStringLiteral("open-sesame"));
    const QJsonObject button = browser
                                   .Eval(QStringLiteral("(function(){var r=document.querySelector('button[type=submit]')"
                                                        ".getBoundingClientRect();return {x:r.left,y:r.top,w:r.width,h:r.height};})()"))
                                   .toObject();
    browser.Click(button.value("x").toDouble() + button.value("w").toDouble() / 2,
                  button.value("y").toDouble() + button.value("h").toDouble() / 2);
    ASSERT_TRUE(browser.WaitFor(QStringLiteral("window.brimPlayer && brimPlayer.currentPage() === '%1'").arg(firstPage), 20000))
        << browser.ConsoleErrors.join(u'\n').toStdString();
    // The password must not end up in the address, where the history or a copied link would show
    // it.
    EXPECT_FALSE(browser.Eval(QStringLiteral("location.href")).toString().contains(QStringLiteral("open-sesame")));
}

} // namespace
} // namespace brim::test
