// Publishing, the cloud project list and the revisions from the main window,
// end to end against the test program's brimservice on 127.0.0.1: the
// toolbar's share button and the main menu's entries are clicked, the
// dialogs are driven with clicks and keys, and their pictures go to the
// screenshots folder.
#include "AppSignIn.h"
#include "support/UserInput.h"
#include "MainWindowFixture.h"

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
#include "preview/ULocalWbSvr.h"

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
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace brim::test {
namespace {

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
    void Add(const QString &AName, std::function<void(QWidget *)> AStep) { FSteps.append({AName, std::move(AStep)}); }
    int Pending() const { return int(FSteps.size()); }
    void Start()
    {
        FWaiting.start();
        Poll();
    }
    ~TCloudPublishModalSteps() { *FAlive = false; }

private:
    void Poll()
    {
        if (FSteps.isEmpty())
            return;
        std::shared_ptr<bool> alive = FAlive;
        // The next poll is queued first: a step may open a nested modal loop.
        QTimer::singleShot(20, [this, alive] {
            if (*alive)
                Poll();
        });
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w->objectName() != FSteps.first().first) {
            if (w && w->isVisible() && FWaiting.elapsed() > 20000) {
                ADD_FAILURE() << "unexpected dialog " << w->objectName().toStdString() << " while waiting for "
                              << FSteps.first().first.toStdString();
                FWaiting.restart();
                if (auto *dialog = qobject_cast<QDialog *>(w))
                    dialog->reject();
            }
            return;
        }
        const auto step = FSteps.takeFirst().second;
        QPointer<QWidget> shown(w);
        step(w);
        FWaiting.restart();
        if (::testing::Test::HasFailure() && shown && shown->isVisible())
            if (auto *dialog = qobject_cast<QDialog *>(shown.data()))
                dialog->reject();
    }
    QList<QPair<QString, std::function<void(QWidget *)>>> FSteps;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    QElapsedTimer FWaiting;
};

class MainWindowCloudPublishTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UI = std::make_shared<TCloudPublishRecordingUI>();
        UseProjectUI(UI);
        AppService().PointClientAtService();
        TCloudStateManager::FreeInstance();
        GetAppOption()->IsPromptySyncWithOpenProject = true;
        ShowWindow();
        ASSERT_TRUE(Window->CloudSyncManager());
        // The sync dialog uploads by itself when publishing; otherwise Upload is clicked.
        Window->CloudSyncManager()->OnShowSyncProgressForm = [](TForm_CloudProgress *ADialog) {
            ADialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(ADialog));
            if (!ADialog->IsAutoStart()) {
                brim::test::UserClick(ADialog->Btn_Upload, Qt::LeftButton);
                EXPECT_TRUE(QTest::qWaitFor([ADialog] { return ADialog->IsCompleted(); }, 10000));
                brim::test::UserClick(ADialog->Btn_Finish, Qt::LeftButton);
            }
            EXPECT_TRUE(QTest::qWaitFor([ADialog] { return !ADialog->isVisible(); }, 10000));
            return ADialog->result();
        };
        UCloudFiles::AskSaveProjectFileName = [this](QWidget *, const QString &) { return SaveAs; };
        ClearCloud();
    }
    // The account is shared by the program's tests: each case starts without cloud projects.
    static void ClearCloud()
    {
        bool listed = false;
        QList<TCloudProjectInfo> projects;
        TCloudRequest::RequestCloudProjectList(
            nullptr, [&](const QList<TCloudProjectInfo> &L) { projects = L, listed = true; },
            [&](const QString &, int) { listed = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 10000));
        for (const TCloudProjectInfo &p : projects) {
            bool done = false;
            TCloudRequest::DeleteProject(
                nullptr, p.ID, [&](const QJsonObject &) { done = true; }, [&](const QString &) { done = true; });
            ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        }
    }
    void TearDown() override
    {
        UCloudFiles::AskSaveProjectFileName = nullptr;
        MainWindowFixture::TearDown();
        TCloudStateManager::FreeInstance();
        BrimServiceFixture::RestoreClientSettings();
    }
    TCloudProjectSyncManager *Sync() const { return Window->CloudSyncManager(); }
    void Open(const QString &APath)
    {
        const int before = Sync()->RunNumber();
        ASSERT_TRUE(Window->OpenProjectFromFile(APath, true));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Sync()->RunNumber() > before && Sync()->IsRunEnded(); }, 10000));
    }
    void ClickToolButton(const char *AName)
    {
        QWidget *button = Window->Control(QLatin1String(AName));
        ASSERT_TRUE(button && button->isVisible()) << AName;
        ASSERT_TRUE(button->isEnabled()) << AName;
        brim::test::UserClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    void SyncNow()
    {
        const int before = Sync()->RunNumber();
        ClickToolButton("Btn_SyncProject");
        ASSERT_TRUE(QTest::qWaitFor([&] { return Sync()->RunNumber() > before && Sync()->IsRunEnded(); }, 10000));
    }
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
    static void Shot(QWidget *AWidget, const char *AName)
    {
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
        AWidget->grab().save(QStringLiteral(BRIM_SCREENSHOT_DIR "/cloud-") + QLatin1String(AName) + QStringLiteral(".png"));
    }
    static void ClickRowButton(TCloudProjectListBoxItem *ARow, const char *AName)
    {
        QPushButton *b = ARow->Button(AName);
        ASSERT_TRUE(b && b->isVisible() && b->isEnabled()) << AName;
        brim::test::UserClick(b, Qt::LeftButton);
    }

    std::shared_ptr<TCloudPublishRecordingUI> UI;
    QString SaveAs;
};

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
        brim::test::UserClick(d->Btn_Close, Qt::LeftButton);
    });
    steps.Start();
    ClickToolButton("Btn_Share");
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.Pending() == 0 && !QApplication::activeModalWidget(); }, 10000));
    ASSERT_FALSE(shareURL.isEmpty());
    const QString cloudId = TCloudStateManager::I().GetCloudIDBy(Window->ProjectManager()->ID(), QStringLiteral("Shop"));
    ASSERT_FALSE(cloudId.isEmpty());

    // Two more revisions.
    AddPageAndSave(QStringLiteral("Second"));
    SyncNow();
    AddPageAndSave(QStringLiteral("Third"));
    SyncNow();

    // The cloud projects dialog from the main menu.
    SaveAs = Dir.filePath(QStringLiteral("Revision.bl"));
    TCloudPublishModalSteps list;
    list.Add(QStringLiteral("Frm_CloudProjects"), [&](QWidget *w) {
        auto *d = qobject_cast<TFrm_CloudProjects *>(w);
        ASSERT_TRUE(d);
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->RowCount() == 1; }, 10000));
        TCloudProjectListBoxItem *row = d->Row(0);
        EXPECT_TRUE(row->IsSelected());
        EXPECT_TRUE(row->CloudProjectInfo.PublishedState);
        EXPECT_EQ(row->Button("url")->toolTip(), shareURL);
        EXPECT_TRUE(row->Text("ImgPublish")->isVisible());
        Shot(d, "projects");

        // A search without a match, then blanks show the row again.
        QTest::keyClick(d, Qt::Key_Slash);
        EXPECT_EQ(d->focusWidget(), d->Edt_Search);
        QTest::keyClicks(d->Edt_Search, QStringLiteral("zzz"));
        d->ApplySearch();
        EXPECT_EQ(d->RowCount(), 0);
        EXPECT_EQ(d->Lbl_Msg->text(), MessageStrs[msgCloudNoSearchedProject]);
        d->Edt_Search->clear();
        QTest::keyClicks(d->Edt_Search, QStringLiteral("   "));
        d->ApplySearch();
        ASSERT_EQ(d->RowCount(), 1);
        row = d->Row(0);

        // Delete with anything but "delete" typed keeps the project.
        int asked = 0;
        d->ConfirmByTyping = [&asked](const QString &) {
            ++asked;
            return false;
        };
        d->setFocus();
        QTest::keyClick(d, Qt::Key_Delete);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(d->RowCount(), 1);

        // The share password dialog: blanks inside are refused, around them dropped.
        TCloudPublishModalSteps password;
        password.Add(QStringLiteral("Form_SetSharePassword"), [&](QWidget *p) {
            auto *f = qobject_cast<TForm_SetSharePassword *>(p);
            ASSERT_TRUE(f);
            QString toast;
            f->ShowToast = [&toast](const QString &T) { toast = T; };
            f->Edt_Password->setText(QStringLiteral("a b"));
            QTest::keyClick(f->Edt_Password, Qt::Key_Return);
            EXPECT_EQ(toast, MessageStrs[msgPublishPasswordNoSpaces]);
            EXPECT_TRUE(f->isVisible());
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
            ASSERT_TRUE(QTest::qWaitFor([v] { return v->RowCount() == 3; }, 10000));
            EXPECT_FALSE(v->IsBusy());
            EXPECT_EQ(v->Row(0)->Lab_Version->text(), QStringLiteral("3"));
            EXPECT_EQ(v->Row(2)->Lab_Version->text(), QStringLiteral("1"));
            EXPECT_TRUE(v->Row(0)->Btn_Download->isVisible());
            EXPECT_FALSE(v->Row(0)->Btn_Preview->isVisible()) << "no preview address";
            EXPECT_FALSE(v->Row(1)->Btn_Download->isVisible());
            Shot(v, "revisions");
            v->AskYesNo = [](const QString &) { return true; };
            brim::test::UserClick(v->Row(0)->Btn_Download, Qt::LeftButton);
        });
        revisions.Start();
        ClickRowButton(row, "reversion");
        EXPECT_EQ(revisions.Pending(), 0);
    });
    list.Start();
    ClickMenuEntry(QStringLiteral("Mu_PersonalProjectHot"), QStringLiteral("Act_CloudProjectManage"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.Pending() == 0 && !QApplication::activeModalWidget(); }, 10000));
    // The downloaded revision is the open project now, with all three pages.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->ProjectManager() && Window->ProjectManager()->FileName() == SaveAs; },
                                10000));
    EXPECT_EQ(Window->ProjectManager()->Document()->GetAllPages().size(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sync()->IsRunEnded(); }, 10000));

    // The revisions of the open project from the cloud menu; Escape closes.
    TCloudPublishModalSteps own;
    own.Add(QStringLiteral("Frm_CloudProjectInfoDlg"), [&](QWidget *r) {
        auto *v = qobject_cast<TFrm_CloudProjectInfoDlg *>(r);
        ASSERT_TRUE(QTest::qWaitFor([v] { return v->RowCount() == 3; }, 10000));
        QTest::keyClick(v, Qt::Key_Escape);
    });
    own.Start();
    ClickMenuEntry(QStringLiteral("Mu_CloudProject_Hot"), QStringLiteral("Act_CloudProjectVersion"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return own.Pending() == 0 && !QApplication::activeModalWidget(); }, 10000));

    // Unpublish and delete (typed "delete") from the list.
    TCloudPublishModalSteps remove;
    remove.Add(QStringLiteral("Frm_CloudProjects"), [&](QWidget *w) {
        auto *d = qobject_cast<TFrm_CloudProjects *>(w);
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->RowCount() == 1; }, 10000));
        TCloudProjectListBoxItem *row = d->Row(0);
        EXPECT_EQ(row->Text("password")->text(), QStringLiteral("pw1"));
        ClickRowButton(row, "btn");
        ASSERT_TRUE(QTest::qWaitFor([row] { return !row->CloudProjectInfo.PublishedState; }, 10000));
        EXPECT_TRUE(row->Button("url")->text().isEmpty());
        EXPECT_FALSE(row->Button("copy")->isEnabled());
        d->ConfirmByTyping = [](const QString &) { return true; };
        ClickRowButton(row, "remove");
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->RowCount() == 0; }, 10000));
        brim::test::UserClick(d->Btn_Cancel, Qt::LeftButton);
    });
    remove.Start();
    ClickMenuEntry(QStringLiteral("Mu_PersonalProjectHot"), QStringLiteral("Act_CloudProjectManage"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return remove.Pending() == 0 && !QApplication::activeModalWidget(); }, 10000));
}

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
            f->OptionFrame()->Edt_Pwd->setText(QStringLiteral("x") + QChar(0x3000) + QStringLiteral("y"));
            brim::test::UserClick(f->ButtonOK(), Qt::LeftButton);
            EXPECT_EQ(toast, MessageStrs[msgPublishPasswordNoSpaces]);
            f->OptionFrame()->Edt_Pwd->setText(QStringLiteral(" web-pw "));
            brim::test::UserClick(f->ButtonOK(), Qt::LeftButton);
        });
        options.Start();
        brim::test::UserClick(d->Btn_OptionSetting, Qt::LeftButton);
        EXPECT_EQ(options.Pending(), 0);
        // Review invitations: the message names the project, its address and password.
        TCloudPublishModalSteps review;
        QString sent;
        review.Add(QStringLiteral("Form_SendReview"), [&](QWidget *r) {
            auto *f = qobject_cast<TForm_SendReview *>(r);
            ASSERT_TRUE(f);
            const QString text = f->Mmo_Content->toPlainText();
            EXPECT_TRUE(text.contains(QStringLiteral("Site"))) << text.toStdString();
            EXPECT_TRUE(text.contains(d->Edt_HtmlURL->text())) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("web-pw"))) << text.toStdString();
            f->ShowMessage = [&sent](const QString &T) { sent = T; };
            f->Mmo_Emails->setFocus();
            f->Mmo_Emails->selectAll();
            QTest::keyClicks(f->Mmo_Emails, AppTestEmail());
            Shot(f, "send-review");
            brim::test::UserClick(f->Btn_Send, Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([f] { return !f->isVisible(); }, 10000));
        });
        review.Start();
        brim::test::UserClick(d->Btn_Review, Qt::LeftButton);
        EXPECT_EQ(review.Pending(), 0);
        EXPECT_EQ(sent, MessageStrs[msgEnterpriseReviewNodifySuccess]);
        // A new address replaces the shown one.
        const QString before = d->Edt_HtmlURL->text();
        brim::test::UserClick(d->Btn_ResetUrl, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([d, before] { return d->Edt_HtmlURL->text() != before; }, 10000));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    steps.Start();
    ClickToolButton("Btn_Share");
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.Pending() == 0 && !QApplication::activeModalWidget(); }, 10000));
    // The password was stored on the cloud, without the blanks around it.
    bool listed = false;
    QList<TCloudProjectInfo> projects;
    TCloudRequest::RequestCloudProjectList(
        nullptr, [&](const QList<TCloudProjectInfo> &L) { projects = L, listed = true; },
        [&](const QString &, int) { listed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 10000));
    bool found = false;
    for (const TCloudProjectInfo &p : projects)
        if (p.Name == QStringLiteral("Site")) {
            found = true;
            EXPECT_EQ(p.Password, QStringLiteral("web-pw"));
            EXPECT_EQ(p.platform, MtWeb);
            EXPECT_TRUE(p.PublishedState);
        }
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
    const QByteArray bytes = sent.readAll();

    QString url, failure;
    bool answered = false;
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_FALSE(url.isEmpty());

    QNetworkAccessManager net;
    net.setProxy(QNetworkProxy::NoProxy);
    std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(QUrl(url))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 20000)) << url.toStdString();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << url.toStdString();
    EXPECT_EQ(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("image/png"));
    EXPECT_EQ(reply->readAll(), bytes);
}

TEST_F(MainWindowCloudPublishTest, TheMobilePreviewQuestionPublishesInstead)
{
    const QString file = NewProject(QStringLiteral("Phone.bl"), {QStringLiteral("--platform"), QStringLiteral("mobile")});
    ASSERT_FALSE(file.isEmpty());
    Open(file);
    GetAppOption()->IsShowDownloadAppForm = true;
    int asked = 0;
    FunctionModules()->OnDownloadAppForm = [&asked](TForm_DownloadApp *AForm) {
        ++asked;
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.Pending() == 0 && !QApplication::activeModalWidget(); }, 10000));
    FunctionModules()->OnDownloadAppForm = nullptr;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(key.size(), 6);
}

} // namespace
} // namespace brim::test
