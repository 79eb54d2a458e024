// Templates from the main window, with the mouse: a page template that the
// test program's brimservice lists is picked in the project panel's dialog,
// downloaded and imported as a new page of the open project.
#include "AppSignIn.h"
#include "support/UserInput.h"
#include "MainWindowFixture.h"

#include "app/FormNewProject2.h"
#include "app/FrameStartup.h"
#include "app/UAppProjectUserInterface.h"
#include "app/UNewProjectTemplateSource.h"
#include "navigation/FormNewTemplatePage.h"
#include "options/UBrimLakeOptions.h"
#include "navigation/FormProjectExamples.h"
#include "navigation/UBrimPlatformTiles.h"
#include "navigation/FormTemplateUpload.h"
#include "navigation/FrameProjectPanel.h"
#include "navigation/UBrimProjectTree.h"
#include "navigation/UBrimProjectTemplate.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/pages/UProjectFragment.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VxTabButtons.h"
#include "team/UEnterpriseFileManager.h"
#include "team/sync/UProjectEnterpriseHelper.h"
#include "resources/UAppUtils.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

namespace {

// The row of the dialog's template list titled ATitle once the service's
// list has arrived; -1 when it never does.
template <class TDialog>
int TemplateRowTitled(TDialog *ADialog, const QString &ATitle)
{
    // The row itself is the answer, so the result of qWaitFor is dropped: a timeout leaves row at
    // -1. qWaitFor runs the event loop while it waits, and that is what lets the service's reply
    // reach the list. Callers therefore have to guard against being entered again during this
    // call.
    int row = -1;
    (void)QTest::qWaitFor(
        [&] {
            // The scan does not stop at the first match, so of two templates with the same title
            // the last row is returned. The tests give their uploads distinct titles within a test
            // to keep the row unambiguous.
            for (int i = 0; i < ADialog->Lst_Template->count(); ++i)
                if (ADialog->TemplateOfRow(i)->Title == ATitle)
                    row = i;
            return row >= 0;
        },
        20000);
    return row;
}

// Answers Yes to the import question.
class TTemplatesYesUI : public TProjectSilentUserInterface
{
public:
    // Both strings are ignored, so any other yes/no question that reaches this interface is
    // answered Yes as well, not just the import one.
    int YesNo(const QString &, const QString &) override { return BrimResultYes; }
};

// Gives each test a window whose client talks to the test service and a local template store that
// starts empty. Uploads and downloads finish in callbacks, so tests start a request and then run
// the event loop with qWaitFor until the callback has changed a local variable.
class MainWindowTemplatesTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the steps below build on it. The window is shown last,
        // when the store is empty, the interface is in place and the client already points at the
        // test service, so a request made while showing it goes there too.
        MainWindowFixture::SetUp();
        // The manager is dropped before its folder is deleted. The next call of I() then works
        // from an empty folder and not from templates an earlier test left in memory or on disk.
        TTemplateManager::FreeInstance();
        QDir(GetTemplatesDir()).removeRecursively();
        UseProjectUI(std::make_shared<TTemplatesYesUI>());
        brim::test::AppService().PointClientAtService();
        ShowWindow(1400, 900);
    }
    void TearDown() override
    {
        // Requests are started with the window as an argument and with callbacks that refer to
        // test state, so they must finish before the base TearDown. EXPECT and not ASSERT: a
        // request that hangs is reported, yet the cleanup below still runs and the next test is
        // not affected.
        EXPECT_TRUE(QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 60000)) << "requests still running";
        MainWindowFixture::TearDown();
        // Undoes PointClientAtService from SetUp. It comes after the wait for live requests, so
        // none of them sees the settings change under it.
        brim::test::BrimServiceFixture::RestoreClientSettings();
        TTemplateManager::FreeInstance();
        QDir(GetTemplatesDir()).removeRecursively();
        // Packing a project for upload pictures every page into the page
        // cache; later tests of this program expect it as they left it.
        QDir(GetImageCacheDir()).removeRecursively();
    }
    // Uploads AFragment to the service as a 375 x 667 phone page template.
    void UploadPageTemplate(const QString &AFragment, const QString &ATitle, const QString &ACategory)
    {
        // Platform, size and page count are stated here by hand and not read from the fragment.
        // They match the projects the callers open, MtMobile at 375x667 with one page exported.
        TTemplateUploadOptions o;
        o.TemplateType = ttPageTemplate;
        o.Title = ATitle;
        o.ProjectCategory = ACategory;
        o.TemplatePlatform = MtMobile;
        o.TemplateWidth = 375;
        o.TemplateHeight = 667;
        o.TemplatePageCount = 1;
        // -100 marks "no answer yet". The callback replaces the whole record, so the wait below
        // ends as soon as the code differs, for failure as well as success; only code 0 then
        // counts as success. The other uploads and the download in these tests use the same
        // marker.
        TCallbackInfo up{-100, {}};
        TTemplateManager::I().Upload(Window.get(), AFragment, o,
                                     [&up](const QString &, const QString &, const TCallbackInfo &AInfo) { up = AInfo; });
        // A failed ASSERT returns from this helper only, not from the test. That is why callers
        // wrap the call in ASSERT_NO_FATAL_FAILURE; without it a test would go on with no template
        // on the service.
        ASSERT_TRUE(QTest::qWaitFor([&up] { return up.Code != -100; }, 60000));
        ASSERT_EQ(up.Code, 0) << up.ServerInfo.toStdString();
    }
    static int PageCount(TProjectManager *AManager)
    {
        // Counts by visiting pages through TraverseAllPages, so the figure covers whatever pages
        // that traversal reaches.
        int n = 0;
        AManager->Document()->TraverseAllPages([&n](TBrimPage *) { ++n; });
        return n;
    }
};

TEST_F(MainWindowTemplatesTest, APageTemplateIsPickedDownloadedAndImported)
{
    ASSERT_TRUE(OpenNewProject(QStringLiteral("Phone.bl"), {"--platform", "MtMobile", "--size", "375x667"}));
    TProjectManager *manager = Window->ProjectManager();
    ASSERT_TRUE(manager);
    // Taken before the import so that the check at the end is on the difference. With one page at
    // the start, for example, exactly two are expected afterwards.
    const int pagesBefore = PageCount(manager);

    // A page of this very project becomes a page template on the service.
    const QString fragment = Dir.filePath(QStringLiteral("page.bx"));
    manager->Fragment()->ExportFragmentThrowError(fragment);
    ASSERT_NO_FATAL_FAILURE(UploadPageTemplate(fragment, QStringLiteral("Sign-in form"), QStringLiteral("21")));

    TFrame_ProjectPanel *panel = Window->findChild<TFrame_ProjectPanel *>();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->Btn_PageTemplate->isVisible());
    ASSERT_TRUE(panel->Btn_PageTemplate->isEnabled());
    bool ran = false;
    // The dialog is modal, so the click that opens it may not return until it closes. The steps
    // inside the dialog are therefore run by a timer that is started before the click and looks
    // every 20 ms for an active modal widget of the right type.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, Window.get(), [&] {
        auto *dialog = qobject_cast<TFrm_NewTemplatePage *>(QApplication::activeModalWidget());
        if (!dialog || ran)
            return;
        // The timer is stopped and ran is set before the first wait. TemplateRowTitled runs the
        // event loop, and a timer still ticking would enter this handler again and drive the same
        // dialog twice.
        poll.stop();
        ran = true;
        // The service's list arrives; the uploaded template is there.
        const int row = TemplateRowTitled(dialog, QStringLiteral("Sign-in form"));
        // An ASSERT in this lambda leaves the lambda only. The test body carries on, but the
        // failure stays recorded against the test.
        ASSERT_GE(row, 0);
        QListWidgetItem *item = dialog->Lst_Template->item(row);
        // Scrolling has to come before visualItemRect, which gives the item's place in viewport
        // coordinates at the current scroll position. A rectangle read earlier could lie outside
        // the visible part and the click would miss.
        dialog->Lst_Template->scrollToItem(item);
        const QPoint at = dialog->Lst_Template->visualItemRect(item).center();
        // The single click must select the row, which the next check proves; the double click at
        // the same point then takes the template and closes the dialog without the OK button.
        brim::test::UserClick(dialog->Lst_Template->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(dialog->Lst_Template->currentRow(), row);
        brim::test::UserDClick(dialog->Lst_Template->viewport(), Qt::LeftButton, {}, at);
    });
    poll.start();
    brim::test::UserClick(panel->Btn_PageTemplate, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&ran] { return ran; }, 60000));
    // The wait is for no modal widget at all, so it also covers another modal window that may
    // follow the template dialog. Only then is the page count compared.
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 60000));
    EXPECT_EQ(PageCount(manager), pagesBefore + 1) << "the template's page was imported";
    // Looks in the local store, not on the service: the template has to be recorded there as
    // downloaded, which shows that the imported page came by way of a download.
    const QList<TAbstractTemplate *> pages = TTemplateManager::I().File().TemplatesOfType(ttPageTemplate);
    ASSERT_FALSE(pages.isEmpty());
    bool downloaded = false;
    for (const TAbstractTemplate *t : pages)
        downloaded = downloaded || (t->Title == QStringLiteral("Sign-in form") && t->IsDownload());
    EXPECT_TRUE(downloaded);
}

// The new-page dialog opened from the project panel: each item shows its
// template's title and picture; the pointer over an item brings the card with
// "Author：" and "Category：" above it, overlapping the item's top by 30
// pixels and kept inside the dialog; the same item again does not rebuild the
// card; the pointer over no item or off the list hides it.
TEST_F(MainWindowTemplatesTest, ThePageTemplateListShowsPicturesAndACardOverTheHoveredItem)
{
    // Uses the same upload and timer pattern as the picking test, but nothing is chosen here. The
    // dialog is only inspected and then cancelled, so no page is imported.
    ASSERT_TRUE(OpenNewProject(QStringLiteral("Cards.bl"), {"--platform", "MtMobile", "--size", "375x667"}));
    TProjectManager *manager = Window->ProjectManager();
    ASSERT_TRUE(manager);
    const QString fragment = Dir.filePath(QStringLiteral("page.bx"));
    manager->Fragment()->ExportFragmentThrowError(fragment);
    ASSERT_NO_FATAL_FAILURE(UploadPageTemplate(fragment, QStringLiteral("Sign-in form"), QStringLiteral("21")));

    TFrame_ProjectPanel *panel = Window->findChild<TFrame_ProjectPanel *>();
    ASSERT_TRUE(panel && panel->Btn_PageTemplate->isVisible() && panel->Btn_PageTemplate->isEnabled());
    bool ran = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, Window.get(), [&] {
        auto *dialog = qobject_cast<TFrm_NewTemplatePage *>(QApplication::activeModalWidget());
        if (!dialog || ran)
            return;
        poll.stop();
        ran = true;
        // Closes the dialog however the handler ends. A failed ASSERT returns early, and without
        // this guard the modal dialog would stay open and the test body would keep waiting for it.
        const auto closeDialog = qScopeGuard([dialog] { dialog->done(mrCancel); });
        const int row = TemplateRowTitled(dialog, QStringLiteral("Sign-in form"));
        ASSERT_GE(row, 0);
        QListWidget *list = dialog->Lst_Template;
        list->scrollToItem(list->item(row));
        // The item's own widget, as opposed to the QListWidgetItem that only gives its place in
        // the list. Title, picture and request state are read from this widget.
        TTemplateListItem *card = dialog->ItemOfRow(row);
        ASSERT_TRUE(card && card->isVisible());
        const TAbstractTemplate *t = card->Template();
        ASSERT_TRUE(t);
        EXPECT_EQ(card->TitleLabel()->text(), QStringLiteral("Sign-in form"));
        // A page sent without a picture has no picture address: its item keeps
        // the placeholder, and asks for no picture a second time.
        ASSERT_TRUE(t->ThumbURL.trimmed().isEmpty());
        EXPECT_EQ(card->Bitmap(), TTemplateListItem::PlaceholderPicture());
        EXPECT_TRUE(card->IsRequest());

        TFrame_TemplateZoomer *zoomer = dialog->TemplateZoomer();
        // The pointer moves over the dialog's own window, in front of the main window.
        const auto hover = [dialog](QWidget *AWidget, QPoint AAt) {
            // The position is given in the coordinates of AWidget and mapped to the dialog,
            // because the move is sent to the dialog's window handle. A hidden widget has no
            // meaningful place to point at; the ASSERT leaves only this lambda.
            ASSERT_TRUE(AWidget->isVisible());
            QTest::mouseMove(dialog->windowHandle(), AWidget->mapTo(dialog, AAt));
        };
        const QRect itemRect = list->visualItemRect(list->item(row));
        // Guards the test's own aim: if the centre of the item were scrolled out of the viewport,
        // the move would land on something else and the failure would be blamed on the card.
        ASSERT_TRUE(list->viewport()->rect().contains(itemRect.center()));
        hover(list->viewport(), itemRect.center());
        // Visibility alone would not be enough, since a card could be showing for another item.
        // Source must be the very template object behind this row.
        ASSERT_TRUE(QTest::qWaitFor([&] { return zoomer->isVisible() && zoomer->Source() == t; }, 60000));
        // With an empty author the next check would pass on the bare label, so a real name is
        // required first.
        ASSERT_FALSE(t->Author.isEmpty());
        EXPECT_EQ(zoomer->Txt_Author->text(), QStringLiteral("Author：") + t->Author);
        EXPECT_EQ(zoomer->Txt_Details->text(), QStringLiteral("Category：Login"));
        // The expected place is worked out independently of the dialog's code. For an item 160
        // wide whose corner is at (20, 100) and a card of 200 x 120, left is 20 + (160 - 200) / 2
        // = 0 and top is 100 + 30 - 120 = 10. The card then ends at 130, which is 30 pixels into
        // the item.
        const QPoint at = list->viewport()->mapTo(dialog, itemRect.topLeft());
        int left = at.x() + (itemRect.width() - zoomer->width()) / 2;
        int top = at.y() + 30 - zoomer->height();
        // The right and bottom edges are applied first and zero last, through qMax below. When the
        // card is larger than the dialog, the left and top edges therefore win and the card starts
        // at 0.
        if (left + zoomer->width() > dialog->width())
            left = dialog->width() - zoomer->width();
        if (top + zoomer->height() > dialog->height())
            top = dialog->height() - zoomer->height();
        EXPECT_EQ(zoomer->pos(), QPoint(qMax(0, left), qMax(0, top)));
        const int builds = zoomer->BuildCount();
        // Moved by 3 and 2 pixels so that the pointer really moves while it stays on the same
        // item. An unchanged position might produce no move event, and the check on the build
        // count would prove nothing.
        hover(list->viewport(), itemRect.center() + QPoint(3, 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return zoomer->isVisible(); }, 60000));
        EXPECT_EQ(zoomer->BuildCount(), builds) << "the same item again does not rebuild the card";

        // Below the last item the pointer is over no item.
        const QRect last = list->visualItemRect(list->item(list->count() - 1));
        const QPoint empty(list->viewport()->width() - 4, list->viewport()->height() - 4);
        // The point is 4 pixels in from the bottom right corner of the viewport. If enough
        // templates were listed to fill it, that point would be over an item, so the test stops
        // with its own message and does not report a card that fails to hide.
        ASSERT_TRUE(!list->indexAt(empty).isValid() && empty.y() > last.bottom()) << "the list is full";
        hover(list->viewport(), empty);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !zoomer->isVisible(); }, 60000)) << "over no item";
        // Brings the card back first. It was hidden by the previous step, and the check for
        // leaving the list would otherwise pass without anything having happened.
        hover(list->viewport(), itemRect.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return zoomer->isVisible(); }, 60000));
        hover(dialog->Btn_OK, dialog->Btn_OK->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !zoomer->isVisible(); }, 60000)) << "off the list";
    });
    poll.start();
    brim::test::UserClick(panel->Btn_PageTemplate, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&ran] { return ran; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 60000));
}

// The new-page dialog's search ignores case and the chosen category; the
// category chosen with OK is chosen again when the dialog opens next.
TEST_F(MainWindowTemplatesTest, SearchIgnoresCaseAndCategoryAndTheChosenCategoryIsKept)
{
    ASSERT_TRUE(OpenNewProject(QStringLiteral("Phone.bl"), {"--platform", "MtMobile", "--size", "375x667"}));
    TProjectManager *manager = Window->ProjectManager();
    const QString fragment = Dir.filePath(QStringLiteral("page.bx"));
    manager->Fragment()->ExportFragmentThrowError(fragment);
    // "Login" (21) and "Lists" (22) of the service's page categories.
    for (const auto &[title, category] : {std::pair{"Quiet login", "21"}, std::pair{"Shop shelf", "22"}}) {
        ASSERT_NO_FATAL_FAILURE(UploadPageTemplate(fragment, QLatin1String(title), QLatin1String(category)));
    }
    TFrame_ProjectPanel *panel = Window->findChild<TFrame_ProjectPanel *>();
    ASSERT_TRUE(panel);
    // The titles now in the list, in row order. Comparing the whole result shows both that the
    // expected template is there and that nothing else is.
    const auto titles = [](TFrm_NewTemplatePage *ADialog) {
        QStringList out;
        for (int i = 0; i < ADialog->Lst_Template->count(); ++i)
            out << ADialog->TemplateOfRow(i)->Title;
        return out;
    };
    // Selects by key presses, so the box changes as it would for a user and not through a setter.
    // Home goes to entry 0 and each Down moves one on, so an entry at index 2 takes Home and two
    // Downs. The final check catches a key that was not taken.
    const auto chooseCategory = [](TFrm_NewTemplatePage *ADialog, const QString &ATitle) {
        const int index = ADialog->Cmb_Category->findText(ATitle);
        ASSERT_GE(index, 0) << ATitle.toStdString();
        ADialog->Cmb_Category->setFocus();
        // The keys a user presses on the shut box: Home, then Down to the entry.
        QTest::keyClick(ADialog->Cmb_Category, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(ADialog->Cmb_Category, Qt::Key_Down);
        ASSERT_EQ(ADialog->Cmb_Category->currentText(), ATitle);
    };
    // With this value the dialog is expected to open on "All", which step 1 checks. The option is
    // shared by the whole program, so the guard below puts the value back even when an ASSERT ends
    // the test early.
    GetAppOption()->Template.PageCategoryID = -2;
    const auto restore = qScopeGuard([] { GetAppOption()->Template.PageCategoryID = -2; });
    // Raised once when a dialog is taken up and once when its steps are done. It reads 1 and 3
    // while the first and second dialogs are being driven, and 2 and 4 when each is finished; the
    // waits in the test body rely on the even values.
    int step = 0;
    // The timer keeps running here because a second dialog has to be caught, so this pointer is
    // what stops a dialog from being handled twice. As a QPointer it turns null when the dialog is
    // destroyed, so a new dialog that happens to get the same address is still recognised as new.
    QPointer<TFrm_NewTemplatePage> handled;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, Window.get(), [&] {
        auto *dialog = qobject_cast<TFrm_NewTemplatePage *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == handled)
            return;
        // Set before TemplateRowTitled, whose waiting lets the timer fire again. That nested call
        // finds the dialog already handled and returns.
        handled = dialog;
        ++step;
        // "Shop shelf" belongs to "Lists", so it is in view both in the first dialog, opened on
        // "All", and in the second, opened on "Lists". It can therefore serve as the sign that the
        // list has arrived in either step.
        ASSERT_GE(TemplateRowTitled(dialog, QStringLiteral("Shop shelf")), 0);
        if (step == 1) {
            EXPECT_EQ(dialog->Cmb_Category->currentText(), QStringLiteral("All"));
            chooseCategory(dialog, QStringLiteral("Lists"));
            EXPECT_FALSE(titles(dialog).contains(QStringLiteral("Quiet login")));
            brim::test::UserClick(dialog->Edt_Search, Qt::LeftButton);
            QTest::keyClicks(dialog->Edt_Search, QStringLiteral("QUIET"));
            ASSERT_TRUE(dialog->Btn_Search->isEnabled());
            brim::test::UserClick(dialog->Btn_Search, Qt::LeftButton);
            // "QUIET" is typed while "Lists" is chosen, yet the one hit is "Quiet login" from
            // category 21. This shows at once that case is ignored and that the search is not
            // limited to the category, while the box goes on showing "Lists".
            EXPECT_EQ(titles(dialog), QStringList{QStringLiteral("Quiet login")});
            EXPECT_EQ(dialog->Cmb_Category->currentText(), QStringLiteral("Lists"));
            // Back to the category alone, and its template taken with OK.
            chooseCategory(dialog, QStringLiteral("All"));
            chooseCategory(dialog, QStringLiteral("Lists"));
            // Looked up afresh, because each change of category or search changes which template
            // sits at which row.
            const int row = titles(dialog).indexOf(QStringLiteral("Shop shelf"));
            ASSERT_GE(row, 0);
            QListWidgetItem *item = dialog->Lst_Template->item(row);
            dialog->Lst_Template->scrollToItem(item);
            brim::test::UserClick(dialog->Lst_Template->viewport(), Qt::LeftButton, {},
                                  dialog->Lst_Template->visualItemRect(item).center());
            // OK is what stores the category: the test body expects 22 in the options afterwards.
            // Cancel in the second dialog is used only to leave.
            brim::test::UserClick(dialog->Btn_OK, Qt::LeftButton);
        } else {
            EXPECT_EQ(dialog->Cmb_Category->currentText(), QStringLiteral("Lists"));
            brim::test::UserClick(dialog->Btn_Cancel, Qt::LeftButton);
        }
        ++step;
    });
    poll.start();
    brim::test::UserClick(panel->Btn_PageTemplate, Qt::LeftButton);
    // Both conditions are needed. Step 2 says the handler has done its work, and the lack of a
    // modal widget says the dialog has really gone, so the next click opens a new one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return step == 2 && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_EQ(GetAppOption()->Template.PageCategoryID, 22);
    brim::test::UserClick(panel->Btn_PageTemplate, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return step == 4 && !QApplication::activeModalWidget(); }, 60000));
}

// Covers the two cases in which the button must be off: no project at all, and a project whose
// platform is web. The enabled case is asserted by the tests that open an MtMobile project.
TEST_F(MainWindowTemplatesTest, ThePageTemplateButtonWaitsForAPhoneOrTabletProject)
{
    TFrame_ProjectPanel *panel = Window->findChild<TFrame_ProjectPanel *>();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->Btn_PageTemplate->isEnabled()) << "no project";
    ASSERT_TRUE(OpenNewProject(QStringLiteral("Site.bl"), {"--platform", "MtWeb", "--size", "1200x800"}));
    // Asks for the state to be worked out again for the project now open. The button was already
    // disabled with no project, so without this call a stale state could satisfy the check below.
    panel->SetButtonEnabledState();
    EXPECT_FALSE(panel->Btn_PageTemplate->isEnabled()) << "a web project";
}

} // namespace

namespace {

// The application's upload dialog, with the addresses and messages it would open recorded.
class TTemplatesUploadUI : public TProjectAppUserInterface
{
public:
    // The two possible outcomes of an upload as the tests see them: an address to open on success,
    // a message to the user otherwise. Tests wait until one of the lists is filled and then look
    // at which.
    QStringList Opened;
    QStringList Shown;
    // Only records the address and does not pass it on, so a successful upload opens nothing on
    // the machine that runs the test.
    void OpenAddress(const QString &AURL) override { Opened << AURL; }
    void Ok(const QString &AText, const QString &) override { Shown << AText; }
};

// Runs one example project through the whole round: the menu is checked, the upload is started
// directly on the project manager, the dialog is filled in by a timer, the service's record is
// compared with what was entered, and the package is downloaded and opened again.
TEST_F(MainWindowTemplatesTest, TheMainMenuHidesTheUploadsAndTheExampleUploadStillWorks)
{
    auto ui = std::make_shared<TTemplatesUploadUI>();
    // Replaces the interface that SetUp installed. The test keeps its own shared pointer so that
    // it can read the recorded addresses and messages.
    UseProjectUI(ui);
    TBrimPageWorker *worker = OpenNewProject(QStringLiteral("Shared.bl"), {"--platform", "MtPad", "--size", "768x1024"});
    ASSERT_TRUE(worker);
    // A second page after the one the user is on: the package's pictures open both.
    auto *tree = dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display());
    ASSERT_TRUE(tree);
    TBrimPage *first = worker->CurrentPage();
    ASSERT_TRUE(first);
    // The page is added after the current one without being opened, as the next check confirms.
    // The user's page is thus known to be the first, and the later check that the editor returned
    // to it has something to compare with.
    ASSERT_TRUE(tree->CreateNewPage(cpAfter, cnpNotOpenNewPage));
    ASSERT_EQ(worker->CurrentPage(), first);
    // The main menu does not offer the uploads; the project's own upload stays.
    QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
    // The menu is really opened before it is examined, since the place of an action is read from
    // the laid out menu. An action must both report itself invisible and have no valid rectangle
    // in the menu.
    brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 60000));
    for (const char *hidden : {"Act_ProjectTemplateUpload", "Act_ProjectExampleUpload", "Act_UploadToPeltis"}) {
        EXPECT_FALSE(Window->Action(QLatin1String(hidden))->isVisible()) << hidden;
        EXPECT_FALSE(main->actionGeometry(Window->Action(QLatin1String(hidden))).isValid()) << hidden;
    }
    main->close();
    ASSERT_TRUE(QTest::qWaitFor([main] { return !main->isVisible(); }, 60000));
    bool ran = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, Window.get(), [&] {
        auto *dialog = qobject_cast<TFrm_TemplateUpload *>(QApplication::activeModalWidget());
        if (!dialog || ran)
            return;
        poll.stop();
        ran = true;
        EXPECT_EQ(dialog->TemplateType(), ttSampleTemplate);
        EXPECT_EQ(dialog->LabTitle()->text(), QStringLiteral("Upload demo projects"));
        // The categories come from the service when the store has none.
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->Cmb_Type->count() > 0; }, 60000));
        // Three states of the title are tried: empty, three spaces, and text. Only the last may
        // enable the button, so a check for a non-empty string would not do; blanks have to be
        // ignored.
        EXPECT_FALSE(dialog->Btn_Upload->isEnabled());
        QTest::keyClicks(dialog->Edt_Title, QStringLiteral("   "));
        EXPECT_FALSE(dialog->Btn_Upload->isEnabled()) << "a title of spaces is no title";
        dialog->Edt_Title->clear();
        QTest::keyClicks(dialog->Edt_Title, QStringLiteral(" Tablet shop "));
        QTest::keyClicks(dialog->Mem_Description, QStringLiteral("Four screens"));
        ASSERT_TRUE(dialog->Btn_Upload->isEnabled());
        const TTemplateUploadOptions o = dialog->Options();
        // Typed as " Tablet shop " with a blank at each end, so this shows that the options carry
        // the trimmed title.
        EXPECT_EQ(o.Title, QStringLiteral("Tablet shop"));
        // The dialog shows category names but sends an ID as text. The ID is looked up again from
        // the name in the box, so the check holds whichever category happens to be selected.
        EXPECT_EQ(o.ProjectCategory.toInt(),
                  TTemplateManager::I().GetTemplateTypeIDByTitle(tcSample, dialog->Cmb_Type->currentText()));
        brim::test::UserClick(dialog->Btn_Upload, Qt::LeftButton);
    });
    poll.start();
    TProjectManager *project = Window->ProjectManager();
    // Started from the event loop and not called directly, because the upload shows a modal
    // dialog. The test body can then go on to its own waits.
    QTimer::singleShot(0, Window.get(), [project] { project->UploadTemplate(ttSampleTemplate); });
    ASSERT_TRUE(QTest::qWaitFor([&ran] { return ran; }, 60000));
    // Waits for either outcome, so a refused upload ends the wait at once, and the next line
    // prints the message that was shown instead of a plain timeout.
    ASSERT_TRUE(QTest::qWaitFor([&ui] { return !ui->Opened.isEmpty() || !ui->Shown.isEmpty(); }, 60000));
    ASSERT_TRUE(ui->Shown.isEmpty()) << ui->Shown.join('\n').toStdString();
    EXPECT_TRUE(ui->Opened.first().startsWith(brim::test::AppService().BaseURL() + "/template/view/"));
    EXPECT_EQ(worker->CurrentPage(), first) << "the editor is back on the page the user was on";
    EXPECT_EQ(tree->GetCurrentOpenPage(), first);

    // The service now lists the example with what the project and the dialog gave.
    bool listed = false;
    // Fetches the list again from the service, so the fields compared below are what it returns
    // for the upload and not values still held from the dialog.
    TTemplateManager::I().GetSampleListFromServer(Window.get(), [&listed] { listed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&listed] { return listed; }, 60000));
    const TSampleTemplate *found = nullptr;
    for (TAbstractTemplate *t : TTemplateManager::I().File().TemplatesOfType(ttSampleTemplate))
        if (t->Title == QStringLiteral("Tablet shop"))
            found = dynamic_cast<const TSampleTemplate *>(t);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->TemplatePlatform, MtPad);
    EXPECT_EQ(found->TemplateWidth, 768);
    EXPECT_EQ(found->TemplateHeight, 1024);
    EXPECT_EQ(found->Description, QStringLiteral("Four screens"));
    // The page the project was opened with and the one added above, so the added page was counted
    // although it was never opened by the user.
    EXPECT_EQ(found->PageCount, 2);
    EXPECT_FALSE(found->ThumbURL.isEmpty()) << "the first page's picture";

    // What was sent downloads again as a project that opens.
    TCallbackInfo down{-100, {}};
    TTemplateManager::I().DownloadTemplate(Window.get(), *found, [&down](const TCallbackInfo &AInfo) { down = AInfo; },
                                           {});
    ASSERT_TRUE(QTest::qWaitFor([&down] { return down.Code != -100; }, 60000));
    ASSERT_EQ(down.Code, 0) << down.ServerInfo.toStdString();
    const QString file = found->LocalFilePath();
    // The uploaded project is also an MtPad one. It is closed first, so that the platform checked
    // at the end can only come from the downloaded copy.
    ASSERT_TRUE(Window->CloseProject(false));
    Window->OpenProjectFromExample(file, true);
    ASSERT_TRUE(Window->ProjectManager());
    EXPECT_EQ(Window->ProjectManager()->Document()->ProjectParam()->Params.BrimPlatform, MtPad);
}

// A project that was never saved is not uploaded: the user is told, in the
// interface's language, to save it first.
TEST_F(MainWindowTemplatesTest, AProjectNeverSavedAsksToBeSavedBeforeAnUpload)
{
    auto ui = std::make_shared<TTemplatesUploadUI>();
    UseProjectUI(ui);
    ShowWindow();
    // An example opens without a file of its own.
    const QString example = NewProject(QStringLiteral("Example.bl"));
    ASSERT_FALSE(example.isEmpty());
    Window->OpenProjectFromExample(example, true);
    // Confirms the starting point: a project is open and can be saved under a new name. Without it
    // the message below might be due to some other state.
    ASSERT_TRUE(Window->ProjectManager() && Window->ProjectManager()->CanSaveAs());
    for (const TBrimTemplateType type : {ttProjectTemplate, ttSampleTemplate}) {
        SCOPED_TRACE(int(type));
        // Emptied for each type, or the wait below would be satisfied by the message of the
        // previous round. The comparison with a one-element list also shows that the user is told
        // just once.
        ui->Shown.clear();
        Window->ProjectManager()->UploadTemplate(type);
        ASSERT_TRUE(QTest::qWaitFor([&ui] { return !ui->Shown.isEmpty(); }, 60000));
        EXPECT_EQ(ui->Shown, QStringList{"Current project is a new one. Please save and then continue."});
        EXPECT_TRUE(ui->Opened.isEmpty());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no upload dialog";
    }
}

TEST_F(MainWindowTemplatesTest, TheNewProjectDialogShowsEachTemplatesPicture)
{
    TNewProjectTemplateSource source;
    // The source is registered by address and lives on the stack. The guard is declared after it
    // and so runs before it is destroyed, which keeps the registration from pointing at a dead
    // object when an ASSERT ends the test early.
    RegisterNewProjectTemplates(&source);
    auto unregister = qScopeGuard([] { RegisterNewProjectTemplates(nullptr); });
    // The upload package as the program packs it: the project and a picture of its first page.
    QImage picture(120, 90, QImage::Format_ARGB32);
    // One flat colour, so scaling the picture down to the icon size leaves the centre pixel
    // unchanged and it can be compared exactly later on.
    picture.fill(QColor(0x33, 0x99, 0xFF));
    QByteArray png;
    {
        // The inner block ends the buffer's life once the PNG is written, so png is complete and
        // no longer in use when it is packed.
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        picture.save(&b, "PNG");
    }
    TBrimZipFile zip;
    zip.Open({}, true);
    zip.Write(QStringLiteral("data.bl"), brim::test::ReadFile(brim::test::FixturePath("brimtool/play.bl")));
    zip.Write(QStringLiteral("pages/Play.png"), png);
    const QString package = Dir.filePath(QStringLiteral("template.zip"));
    // Close returns the bytes of the finished archive, so it has to come after both entries are
    // written. Those bytes become the file that is uploaded.
    ASSERT_TRUE(brim::test::WriteFile(package, zip.Close()));
    TTemplateUploadOptions o;
    o.TemplateType = ttProjectTemplate;
    o.Title = QStringLiteral("Blue site");
    o.ProjectCategory = QStringLiteral("2");
    o.TemplatePlatform = MtWeb;
    o.TemplateWidth = 800;
    o.TemplateHeight = 600;
    o.TemplatePageCount = 1;
    TCallbackInfo up{-100, {}};
    TTemplateManager::I().Upload(Window.get(), package, o,
                                 [&up](const QString &, const QString &, const TCallbackInfo &AInfo) { up = AInfo; });
    ASSERT_TRUE(QTest::qWaitFor([&up] { return up.Code != -100; }, 60000));
    ASSERT_EQ(up.Code, 0) << up.ServerInfo.toStdString();

    bool looked = false;
    // The window hands its dialog to this hook and takes the returned number as the dialog's
    // result, so the hook must call exec itself. A dialog of another type is answered with
    // mrCancel and never shown.
    Window->OnNewProjectDialog = [&](QDialog *d) {
        auto *dlg = qobject_cast<TFrm_NewProject2 *>(d);
        if (!dlg)
            return int(mrCancel);
        dlg->SetProjectPlatform(MtWeb);
        // Queued before exec is called and run by its event loop, which lets the steps work on a
        // dialog that is already on screen.
        QTimer::singleShot(0, dlg, [&looked, dlg] {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
            brim::test::UserClick(dlg->Btn_Cancel, Qt::LeftButton); // "Select template"
            ASSERT_TRUE(dlg->TemplatesShown());
            QListWidgetItem *item = nullptr;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    for (int i = 0; i < dlg->Lst_Template->count(); ++i)
                        if (dlg->Lst_Template->item(i)->text() == QStringLiteral("Blue site"))
                            item = dlg->Lst_Template->item(i);
                    return item != nullptr;
                },
                60000));
            // The row shows the stored picture above the name.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !item->icon().isNull(); }, 60000)) << "no picture in the row";
            const QImage shown = item->icon().pixmap(dlg->Lst_Template->iconSize()).toImage();
            EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(0x33, 0x99, 0xFF));
            // Set only after every check above has passed, since a failed ASSERT returns before
            // this point. The test body's check of looked therefore also proves that the steps ran
            // to the end.
            looked = true;
            dlg->done(mrCancel);
        });
        return dlg->exec();
    };
    brim::test::UserClick(Window->StartupFrame()->Btn_NewPersonal, Qt::LeftButton);
    ASSERT_TRUE(looked);
}

TEST(TemplatesAddressTest, OnlyWebAddressesOpen)
{
    // Accepted are http and https, also with a port and a path. The rest are a file address, a
    // script address, a bare local path and an empty string, and each must be refused. The
    // function is called on the class itself, so the test needs neither window nor service.
    const struct
    {
        const char *Address;
        bool Opens;
    } cases[] = {{"https://example.org/t/1", true},
                 {"http://127.0.0.1:8000/template/view/x", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"/usr/bin/xterm", false},
                 {"", false}};
    for (const auto &c : cases) {
        EXPECT_EQ(TProjectAppUserInterface::IsWebAddress(c.Address), c.Opens) << c.Address;
    }
}

} // namespace

namespace {

// Unlike the picture test, this one uploads the bare project file without a package, takes the
// template with OK, and then checks that the new project holds the template's content but not its
// file.
TEST_F(MainWindowTemplatesTest, ANewProjectIsMadeFromAServiceTemplate)
{
    TNewProjectTemplateSource source;
    RegisterNewProjectTemplates(&source);
    auto unregister = qScopeGuard([] { RegisterNewProjectTemplates(nullptr); });
    TTemplateUploadOptions o;
    o.TemplateType = ttProjectTemplate;
    o.Title = QStringLiteral("Play site");
    o.ProjectCategory = QStringLiteral("2");
    o.TemplatePlatform = MtWeb;
    o.TemplateWidth = 800;
    o.TemplateHeight = 600;
    o.TemplatePageCount = 1;
    TCallbackInfo up{-100, {}};
    TTemplateManager::I().Upload(Window.get(), brim::test::FixturePath("brimtool/play.bl"), o,
                                 [&up](const QString &, const QString &, const TCallbackInfo &AInfo) { up = AInfo; });
    ASSERT_TRUE(QTest::qWaitFor([&up] { return up.Code != -100; }, 60000));
    ASSERT_EQ(up.Code, 0) << up.ServerInfo.toStdString();

    ASSERT_TRUE(Window->StartupFrame() && Window->StartupFrame()->isVisible());
    bool drove = false;
    Window->OnNewProjectDialog = [&](QDialog *d) {
        auto *dlg = qobject_cast<TFrm_NewProject2 *>(d);
        if (!dlg)
            return int(mrCancel);
        dlg->SetProjectPlatform(MtWeb);
        QTimer::singleShot(0, dlg, [&drove, dlg] {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
            brim::test::UserClick(dlg->Btn_Cancel, Qt::LeftButton); // "Select template"
            ASSERT_TRUE(dlg->TemplatesShown());
            int row = -1;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    for (int i = 0; i < dlg->Lst_Template->count(); ++i)
                        if (dlg->Lst_Template->item(i)->text() == QStringLiteral("Play site"))
                            row = i;
                    // Row 0 does not end the wait: the template has to be found at index 1 or
                    // later. The start value of -1 fails the same test, so one comparison covers
                    // both "not arrived" and "in first place".
                    return row > 0;
                },
                60000));
            QListWidgetItem *item = dlg->Lst_Template->item(row);
            brim::test::UserClick(dlg->Lst_Template->viewport(), Qt::LeftButton, {},
                              dlg->Lst_Template->visualItemRect(item).center());
            brim::test::UserClick(dlg->Btn_OK, Qt::LeftButton);
            drove = true;
        });
        return dlg->exec();
    };
    brim::test::UserClick(Window->StartupFrame()->Btn_NewPersonal, Qt::LeftButton);
    ASSERT_TRUE(drove);
    // The project need not exist yet when the dialog closes, because the template may still be on
    // its way from the service.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->ProjectManager() != nullptr; }, 60000));
    TBrimDocument *doc = Window->ProjectManager()->Document();
    EXPECT_EQ(doc->ProjectParam()->Params.BrimPlatform, MtWeb);
    // An empty name means the new project is not tied to the downloaded file, so a later save
    // cannot silently go to the template.
    EXPECT_TRUE(Window->ProjectManager()->FileName().isEmpty()) << "the template stays as it is";
    QStringList titles;
    doc->TraverseAllPages([&titles](TBrimPage *APage) { titles << APage->Title(); });
    EXPECT_EQ(titles, QStringList{"Play"}) << "the template's own page, not a blank project";
    const TAbstractTemplate *t = nullptr;
    for (TAbstractTemplate *r : TTemplateManager::I().File().TemplatesOfType(ttProjectTemplate))
        if (r->Title == QStringLiteral("Play site"))
            t = r;
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->IsDownload());
}

// A new team project started from a template becomes a team file of its own:
// the downloaded template is never the file the team project is saved to.
TEST_F(MainWindowTemplatesTest, ANewTeamProjectFromATemplateIsATeamFileOfItsOwn)
{
    TProjectHelper::RegisterTeamFilePaths();
    // The folder is cleared now and again by the guard, so team files from another run can neither
    // disturb this test nor be left for the next one. The guard copies the path, as it runs when
    // the test's locals are being torn down.
    const QString teamFolder = TEnterpriseFileManager::I().GetFileFolder();
    QDir(teamFolder).removeRecursively();
    auto reset = qScopeGuard([teamFolder] {
        // The start page opens on the tab the user left it on: the next test's on the personal one.
        GetAppOption()->StartupProjectTypeIndex = 0;
        // The registrations and CurrentProjectType are global to the program. Left as they are,
        // they would make projects of later tests count as team projects, so they are reset
        // however this test ends.
        RegisterTeamFilePathMaker(nullptr);
        RegisterTeamFileRecorder(nullptr);
        CurrentProjectType = ptPersonalProject;
        QDir(teamFolder).removeRecursively();
    });
    TNewProjectTemplateSource source;
    RegisterNewProjectTemplates(&source);
    auto unregister = qScopeGuard([] { RegisterNewProjectTemplates(nullptr); });
    TTemplateUploadOptions o;
    o.TemplateType = ttProjectTemplate;
    o.Title = QStringLiteral("Crew site");
    o.ProjectCategory = QStringLiteral("2");
    o.TemplatePlatform = MtWeb;
    o.TemplateWidth = 800;
    o.TemplateHeight = 600;
    o.TemplatePageCount = 1;
    TCallbackInfo up{-100, {}};
    TTemplateManager::I().Upload(Window.get(), brim::test::FixturePath("brimtool/play.bl"), o,
                                 [&up](const QString &, const QString &, const TCallbackInfo &AInfo) { up = AInfo; });
    ASSERT_TRUE(QTest::qWaitFor([&up] { return up.Code != -100; }, 60000));
    ASSERT_EQ(up.Code, 0) << up.ServerInfo.toStdString();

    ASSERT_TRUE(Window->StartupFrame() && Window->StartupFrame()->isVisible());
    bool drove = false;
    Window->OnNewProjectDialog = [&](QDialog *d) {
        auto *dlg = qobject_cast<TFrm_NewProject2 *>(d);
        if (!dlg)
            return int(mrCancel);
        dlg->SetProjectPlatform(MtWeb);
        QTimer::singleShot(0, dlg, [&drove, dlg] {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
            brim::test::UserClick(dlg->Btn_Cancel, Qt::LeftButton); // "Select template"
            ASSERT_TRUE(dlg->TemplatesShown());
            int row = -1;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    for (int i = 0; i < dlg->Lst_Template->count(); ++i)
                        if (dlg->Lst_Template->item(i)->text() == QStringLiteral("Crew site"))
                            row = i;
                    return row > 0;
                },
                60000));
            QListWidgetItem *item = dlg->Lst_Template->item(row);
            brim::test::UserClick(dlg->Lst_Template->viewport(), Qt::LeftButton, {},
                                  dlg->Lst_Template->visualItemRect(item).center());
            brim::test::UserClick(dlg->Btn_OK, Qt::LeftButton);
            drove = true;
        });
        return dlg->exec();
    };
    TVxTabButtonBar *tabs = Window->StartupFrame()->Tab_Collaboration;
    // Makes the access to index 1 below valid. That second tab is the team one, and its button for
    // a new project is waited for because it shows only after the switch.
    ASSERT_EQ(tabs->ItemCount(), 2);
    brim::test::UserClick(tabs->Items().at(1), Qt::LeftButton);
    QAbstractButton *newTeam = Window->StartupFrame()->Btn_NewCollaboration;
    ASSERT_TRUE(QTest::qWaitFor([newTeam] { return newTeam->isVisible(); }, 60000));
    brim::test::UserClick(newTeam, Qt::LeftButton);
    ASSERT_TRUE(drove);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->ProjectManager() && Window->ProjectManager()->Document(); },
                                60000));
    const TAbstractTemplate *t = nullptr;
    for (TAbstractTemplate *r : TTemplateManager::I().File().TemplatesOfType(ttProjectTemplate))
        if (r->Title == QStringLiteral("Crew site"))
            t = r;
    ASSERT_TRUE(t && t->IsDownload());
    const QString downloaded = t->LocalFilePath();
    // Read before anything is edited, as the reference for the last check. Comparing contents
    // catches a write to the template even if its size stays the same.
    const QByteArray templateBytes = brim::test::ReadFile(downloaded);

    TProjectManager *m = Window->ProjectManager();
    ASSERT_TRUE(m->IsTeamProject());
    EXPECT_EQ(CurrentProjectType, ptTeamProject);
    // The place and the .blt ending together show that the project has a team file of its own,
    // where a personal project made from a template has no file name at all.
    EXPECT_TRUE(m->FileName().startsWith(teamFolder)) << m->FileName().toStdString();
    EXPECT_TRUE(m->FileName().endsWith(QStringLiteral(".blt"))) << m->FileName().toStdString();
    EXPECT_TRUE(Window->windowTitle().contains(QStringLiteral("{ "))) << Window->windowTitle().toStdString();
    QStringList titles;
    m->Document()->TraverseAllPages([&titles](TBrimPage *APage) { titles << APage->Title(); });
    EXPECT_EQ(titles, QStringList{"Play"}) << "the template's own page";

    // An edit saved with Ctrl+S goes to the team file, not to the template.
    auto *tree = dynamic_cast<TBrimProjectTree *>(m->Display());
    ASSERT_TRUE(tree);
    TBrimTreeViewItem *row = tree->FindTreeViewItem(m->Document()->GetAllPages().constFirst());
    ASSERT_TRUE(row);
    brim::test::UserClick(tree->viewport(), Qt::LeftButton, {}, tree->ItemRect(row).center());
    // Ctrl+Return on the clicked page adds a page, so the count goes from 1 to 2. This gives the
    // project a change that the following save really has to write.
    QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(m->Document()->GetAllPages().size(), 2);
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S, Qt::ControlModifier));
    // CanSave turning false is the sign that the change has been saved. Only after that does it
    // mean anything that the template's bytes are the same as before.
    ASSERT_TRUE(QTest::qWaitFor([m] { return !m->CanSave(); }, 60000));
    EXPECT_TRUE(m->FileName().startsWith(teamFolder)) << m->FileName().toStdString();
    EXPECT_EQ(brim::test::ReadFile(downloaded), templateBytes) << "the template is not written";
}

} // namespace

namespace {

// Goes through the start page's own menu with the mouse: the popup is opened, the samples entry is
// clicked, and a timer picks the uploaded example in the dialog that follows.
TEST_F(MainWindowTemplatesTest, AnExampleProjectOpensFromTheStartPage)
{
    TTemplateUploadOptions o;
    o.TemplateType = ttSampleTemplate;
    o.Title = QStringLiteral("Play example");
    o.ProjectCategory = QStringLiteral("11");
    o.TemplatePlatform = MtWeb;
    o.TemplateWidth = 800;
    o.TemplateHeight = 600;
    o.TemplatePageCount = 1;
    TCallbackInfo up{-100, {}};
    TTemplateManager::I().Upload(Window.get(), brim::test::FixturePath("brimtool/play.bl"), o,
                                 [&up](const QString &, const QString &, const TCallbackInfo &AInfo) { up = AInfo; });
    ASSERT_TRUE(QTest::qWaitFor([&up] { return up.Code != -100; }, 60000));
    ASSERT_EQ(up.Code, 0) << up.ServerInfo.toStdString();

    TFrameStartup *start = Window->StartupFrame();
    ASSERT_TRUE(start && start->isVisible());
    brim::test::UserClick(start->Rect_Open, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([start] { return start->Pop_OpenProject->isVisible(); }, 60000));
    ASSERT_TRUE(start->Mu_Samples->isVisible());
    // Read while the popup is visible, when its entries have been laid out. A menu entry is no
    // widget of its own, so the click further down is sent to the popup at the centre of this
    // rectangle.
    const QRect r = start->Pop_OpenProject->actionGeometry(start->Mu_Samples);
    bool ran = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, Window.get(), [&] {
        auto *dialog = qobject_cast<TFrm_ProjectExamples *>(QApplication::activeModalWidget());
        if (!dialog || ran)
            return;
        poll.stop();
        ran = true;
        // The example was uploaded for MtWeb, so the web platform is chosen before the row is
        // looked for; the list then only has to be waited for once.
        TPlatformItem *web = dialog->PlatformGroup()->Item(2);
        brim::test::UserClick(web, Qt::LeftButton, {}, web->rect().center());
        const int row = TemplateRowTitled(dialog, QStringLiteral("Play example"));
        ASSERT_GE(row, 0);
        QListWidgetItem *item = dialog->Lst_Template->item(row);
        dialog->Lst_Template->scrollToItem(item);
        const QPoint at = dialog->Lst_Template->visualItemRect(item).center();
        brim::test::UserClick(dialog->Lst_Template->viewport(), Qt::LeftButton, {}, at);
        brim::test::UserDClick(dialog->Lst_Template->viewport(), Qt::LeftButton, {}, at);
    });
    poll.start();
    // The polling timer is already running at this point, so the examples dialog is driven even if
    // this click does not return until the dialog closes.
    brim::test::UserClick(start->Pop_OpenProject, Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(QTest::qWaitFor([&ran] { return ran; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->ProjectManager() != nullptr; }, 60000));
    // Opened without a file name, as with a project made from a template: the example's content is
    // taken over, while its file is not the one a save would write to.
    EXPECT_TRUE(Window->ProjectManager()->FileName().isEmpty()) << "the example stays as it is";
    QStringList titles;
    Window->ProjectManager()->Document()->TraverseAllPages([&titles](TBrimPage *APage) { titles << APage->Title(); });
    EXPECT_EQ(titles, QStringList{"Play"});
}

} // namespace
