// The user libraries in the main window, driven by real input: two
// components band-selected and added to a new library from the component
// menu through the add-to-library dialog, the tile in "My libraries"
// double-clicked onto the page at (12, 12) as one undo step and dragged
// onto it at the drop point, a tile renamed
// with F2 and deleted with Delete, and in Chinese a search by initials that
// inserts the found component.
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "support/UserInput.h"

#include "AppSignIn.h"
#include "app/FormMain.h"
#include "components/basic/UBrimComExtsImage.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "dialogs/FormConfirmDlg.h"
#include "editor/UBrimPageWorker.h"
#include "libraries/userlibs/FormAddComToLibDlg.h"
#include "libraries/userlibs/FrameUserLibs.h"
#include "libraries/userlibs/UBrimUserLibManager.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VxSearchEdit.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UBrimLanguage.h"
#include "options/UBrimLakeOptions.h"
#include "resources/UAppUtils.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsView>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The cases share one pattern. AnswerAddDialog arms a timer first, then ClickComMenuEntry opens
// the modal dialog, and the timer answers it from inside the dialog's own event loop. What the
// dialog showed is left in static members, which a case checks after the click has returned.
// Arming after the click would be too late, since the click does not come back until the dialog is
// closed.
class MainWindowUserLibsTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first. The libraries are then dropped from memory as well as from
        // disk, because either one alone would let an earlier case's library show up in this one.
        MainWindowFixture::SetUp();
        // Every case starts with no library at all.
        if (TBrimUserLibManager::HasInstance())
            TBrimUserLibManager::I()->Clear();
        QDir(GetUserLibsDir()).removeRecursively();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // The language manager outlives the window, so a case that switched to Chinese would
        // otherwise hand that language on to the next case, whose expected texts are English.
        LanguageManager->SwitchLanguage(QStringLiteral("en-US"));
    }
    // Shows and activates the window before the project is opened, because the later key events
    // need an active window. The page worker is stored in W instead of being returned, since the
    // ASSERT macros only work in functions that return void.
    void Open()
    {
        ShowWindow(1400, 900);
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        W = OpenNewProject(QStringLiteral("UserLibs.bl"));
        ASSERT_NE(W, nullptr);
        ASSERT_NE(Panel(), nullptr) << "the panel is made at the first show of a signed-in window";
    }
    // Writes ALive live components and one removed one into ALib's index.
    static void FillLibrary(TBrimUserLibAsset *ALib, int ALive)
    {
        QByteArray index = "<lib id=\"" + ALib->Info().ID.toUtf8() + "\" version=\"1\">";
        for (int i = 0; i <= ALive; ++i) {
            // The number is padded to 12 digits, so i = 7 gives an id ending in 000000000007. The
            // same id names the index entry and its .xml file, and the two must stay equal.
            const QString id = QStringLiteral("DDDDDDDD-0000-0000-0000-%1").arg(i, 12, 10, QLatin1Char('0'));
            // Only the last round, i == ALive, is marked as removed. The ALive rounds before it
            // are live.
            index += "<component id=\"" + id.toUtf8() + "\" name=\"c" + QByteArray::number(i) + "\" isdeleted=\""
                     + (i == ALive ? "True" : "False") + "\" createtime=\"2024-01-01\"/>";
            QFile data(ALib->GetPath() + QLatin1Char('/') + id + QStringLiteral(".xml"));
            ASSERT_TRUE(data.open(QIODevice::WriteOnly));
            data.write("<ComponentLib><control/></ComponentLib>");
        }
        QFile file(ALib->GetIndexPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(index + "</lib>");
        // The index is closed before the reload, so that its buffered text is on disk when ReLoad
        // reads it. Until then the asset still holds its old list.
        file.close();
        ALib->ReLoad();
    }
    QGraphicsView *View() const { return W->scene()->views().first(); }
    // Goes from page coordinates to scene coordinates and then to those of the view's viewport.
    // Mouse events built from the result must therefore be sent to View()->viewport(), not to the
    // view itself.
    QPoint OnPage(QPointF APoint) const { return View()->mapFromScene(W->Content()->LocalToAbsolute(APoint)); }
    // Searched for on each call and null when the panel has not been made, which is what Open
    // checks for.
    TFrame_UserLibs *Panel() const { return Window->Pnl_MyLibs->findChild<TFrame_UserLibs *>(); }
    TBrimUserLibGroup *Group() const { return TBrimUserLibManager::I()->UserLibGroup(); }
    QList<TBrimComponent *> Items() const { return W->RootGroup()->Items(); }
    // Drags a selection frame over an area given in page coordinates. The press has to land on
    // empty page, since a press on a component would take hold of that component. Callers
    // therefore widen the bounds by 10 on each side. The stop halfway makes the gesture a real
    // drag with more than one move before the release.
    void BandSelect(QRectF AArea)
    {
        const QPoint from = OnPage(AArea.topLeft());
        const QPoint to = OnPage(AArea.bottomRight());
        brim::test::UserPress(View()->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(View()->viewport(), (from + to) / 2);
        QTest::mouseMove(View()->viewport(), to);
        brim::test::UserRelease(View()->viewport(), Qt::LeftButton, {}, to);
    }
    // Typed text; Chinese comes in as the input method commits it.
    static void TypeText(QWidget *AEdit, const QString &AText)
    {
        // One character of 128 or above sends the whole text as a single input method commit,
        // because key clicks cannot produce Chinese characters. An empty text counts as ASCII and
        // types nothing, so whatever was in the field stays there.
        bool ascii = true;
        for (QChar c : AText)
            ascii = ascii && c.unicode() < 128;
        if (ascii) {
            QTest::keyClicks(AEdit, AText);
            return;
        }
        QInputMethodEvent commit;
        commit.setCommitString(AText);
        QApplication::sendEvent(AEdit, &commit);
    }
    // Answers the add-to-library dialog as a user would once it is shown.
    void AnswerAddDialog(const QString &ALibName, const QString &AComName)
    {
        auto *timer = new QTimer(Window.get());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, ALibName, AComName] {
            // Another modal widget, or none, leaves the timer running, so the helper may be armed
            // well before the dialog appears.
            auto *dlg = qobject_cast<TFrm_AddComToLibDlg *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            // Stopped before anything is typed or clicked. Those steps can run the event loop, and
            // another tick would answer the same dialog twice.
            timer->stop();
            timer->deleteLater();
            Seen = true;
            if (WhileOpen)
                WhileOpen();
            // Read before the confirming click, because once the dialog is closed nothing in it is
            // visible any more.
            ComboShown = dlg->Combo_UserLibs->isVisible();
            if (dlg->Edt_AddUserLibName->isVisible()) {
                // The dot must both raise the callout and disable the Yes button. Ctrl+A then
                // selects the rejected text, so that the real name replaces it instead of being
                // appended to it.
                QTest::keyClicks(dlg->Edt_AddUserLibName, QStringLiteral("a.b"));
                PromptForDot = dlg->Pop_Prompt->isVisible() && !dlg->Btn_Yes->isEnabled();
                QTest::keyClick(dlg->Edt_AddUserLibName, Qt::Key_A, Qt::ControlModifier);
                TypeText(dlg->Edt_AddUserLibName, ALibName);
            }
            // The proposed name is kept before it is overwritten, so a case can compare it with
            // the component's display name.
            ProposedName = dlg->Edt_Name->text();
            QTest::keyClick(dlg->Edt_Name, Qt::Key_A, Qt::ControlModifier);
            TypeText(dlg->Edt_Name, AComName);
            brim::test::UserClick(dlg->Btn_Yes, Qt::LeftButton);
        });
        timer->start();
    }
    void ClickComMenuEntry(const QString &AAction)
    {
        QMenu *menu = Window->Menu(QStringLiteral("Pop_coms"));
        ASSERT_NE(menu, nullptr);
        // popup() returns immediately, unlike exec(), so the test stays in control and can click
        // the entry itself. The entry must be visible and enabled, which for adding to a library
        // depends on the selection made beforehand.
        menu->popup(Window->mapToGlobal(QPoint(300, 300)));
        QTRY_VERIFY(menu->isVisible());
        QAction *entry = Window->Action(AAction);
        ASSERT_TRUE(entry && entry->isVisible() && entry->isEnabled());
        // The click goes to the menu at the centre of the entry's rectangle, as actionGeometry is
        // given in menu coordinates. It returns after the dialog opened by the action has been
        // closed.
        brim::test::UserClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }
    // Null when there is no panel, or when the panel has no current list. Cases call it again
    // after steps that may rebuild the lists.
    TVXListBox *OpenList() const { return Panel() ? Panel()->CurrentListBox() : nullptr; }
    // visualItemRect is in viewport coordinates, so the point belongs to AList->viewport().
    QPoint TileCenter(TVXListBox *AList, int AIndex) const { return AList->visualItemRect(AList->item(AIndex)).center(); }

    TBrimPageWorker *W = nullptr;
    // Static, so the timer's lambda can reach them without capturing the fixture. They keep their
    // values from one case to the next, which is why a case resets the ones it reads before it
    // arms the dialog.
    static inline bool Seen = false, ComboShown = false, PromptForDot = false;
    static inline QString ProposedName;
    // Runs inside the open dialog before it is answered. Whoever sets it must set it back to null,
    // since it may hold references to local variables.
    static inline std::function<void()> WhileOpen;
};

// The steps build on one another: the single library entry made from two shapes is inserted,
// undone, dragged, renamed and deleted. The item counts therefore go from 2 to 4, back to 2 by
// undo, and to 4 again by the drag.
TEST_F(MainWindowUserLibsTest, TwoComponentsAddedToANewLibraryAndInsertedByDoubleClick)
{
    Open();
    TBrimComponent *a = Window->InsertComFromLibrary(QStringLiteral("Shape"), false, 200, 150);
    TBrimComponent *b = Window->InsertComFromLibrary(QStringLiteral("Shape"), false, 320, 220);
    ASSERT_TRUE(a && b);
    // The inserted shapes may still be selected. Clearing them makes sure that the two items
    // counted below come from the frame alone.
    W->ActiveGroup()->SelNone(true);
    BandSelect(QRectF(a->BoundsRect().topLeft(), b->BoundsRect().bottomRight()).adjusted(-10, -10, 10, 10));
    ASSERT_EQ(W->ActiveGroup()->SelItems().size(), 2);

    Seen = ComboShown = PromptForDot = false;
    AnswerAddDialog(QStringLiteral("Widgets"), QStringLiteral("Two shapes"));
    ClickComMenuEntry(QStringLiteral("Act_AddComToUserlib"));
    ASSERT_TRUE(Seen);
    EXPECT_FALSE(ComboShown) << "without a library the dialog asks for a new one";
    EXPECT_TRUE(PromptForDot) << "a dot in the library name is refused with the callout";
    EXPECT_EQ(ProposedName, a->DisplayName());

    ASSERT_EQ(Group()->ShowUserLibList().size(), 1);
    TBrimUserLibAsset *lib = Group()->ShowUserLibList().first();
    EXPECT_EQ(lib->Info().Name, QStringLiteral("Widgets"));
    ASSERT_EQ(lib->AssetList().size(), 1);
    TBrimUserLibComAsset *com = lib->AssetList().first();
    EXPECT_EQ(com->Info().Name, QStringLiteral("Two shapes"));
    EXPECT_TRUE(com->HasThumb());
    // Both shapes are stored in the data of one library component, so the type must occur twice in
    // it.
    EXPECT_EQ(com->Data().count(QStringLiteral("controlTypeID=\"Shape\"")), 2);

    // The panel shows the library open with its tile.
    EXPECT_TRUE(Panel()->isVisible());
    TVXListBox *list = OpenList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(Panel()->Tile(list, 0)->ComAsset(), com);
    EXPECT_TRUE(list->isVisible());

    // A double click on the tile puts both shapes at (12, 12), selected, one undo step.
    W->ActiveGroup()->SelNone(true);
    brim::test::UserDClick(list->viewport(), Qt::LeftButton, {}, TileCenter(list, 0));
    ASSERT_EQ(Items().size(), 4);
    const QList<TBrimComponent *> inserted = W->ActiveGroup()->SelItems();
    ASSERT_EQ(inserted.size(), 2);
    EXPECT_FALSE(inserted.contains(a) || inserted.contains(b));
    EXPECT_EQ(W->ActiveGroup()->GetAvailableComsRect(inserted).topLeft(), QPointF(12, 12));
    // An equal size of the surrounding rectangle shows that the two shapes kept their distance
    // from each other. The originals a and b are still on the page to compare with.
    EXPECT_EQ(W->ActiveGroup()->GetAvailableComsRect(inserted).size(),
              W->ActiveGroup()->GetAvailableComsRect({a, b}).size());
    // The double click went to the library panel, so window and view get the focus back before
    // Ctrl+Z. One undo must remove both shapes together, from 4 items to 2.
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    View()->setFocus();
    QTest::keyClick(View()->viewport(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Items().size(), 2);

    // Dragged onto the page, the tile's components land at the drop point.
    const QPoint from = TileCenter(list, 0);
    // The pressed widget goes on receiving the mouse during a drag, even outside its own area. The
    // page point (400, 300) is therefore converted through global coordinates into the list's
    // viewport, where it lies outside the visible list.
    const QPoint target = list->viewport()->mapFromGlobal(View()->viewport()->mapToGlobal(OnPage(QPointF(400, 300))));
    brim::test::UserPress(list->viewport(), Qt::LeftButton, {}, from);
    // Four moves at 1/4, 2/4, 3/4 and 4/4 of the way. Multiplying before dividing makes the last
    // one land exactly on the target.
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(list->viewport(), from + (target - from) * i / 4);
    brim::test::UserRelease(list->viewport(), Qt::LeftButton, {}, target);
    ASSERT_EQ(Items().size(), 4);
    EXPECT_EQ(W->ActiveGroup()->GetAvailableComsRect(W->ActiveGroup()->SelItems()).topLeft(), QPointF(400, 300));
    EXPECT_FALSE(list->IsDragging());

    // F2 renames the selected tile; Delete removes it.
    brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, TileCenter(list, 0));
    ASSERT_EQ(list->selectedItems().size(), 1);
    QTest::keyClick(list, Qt::Key_F2);
    QLineEdit *edit = Panel()->Tile(list, 0)->EditControl();
    ASSERT_TRUE(edit->isVisible());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("Pair"));
    QTest::keyClick(edit, Qt::Key_Return);
    // The new name is awaited in the library itself, not just in the edit field. The size is
    // tested first so that first() is not called on an empty list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lib->AssetList().size() == 1 && lib->AssetList().first()->Info().Name == "Pair"; }, 60000));
    ASSERT_EQ(OpenList()->count(), 1);
    // The tile is clicked again after the rename, so that Delete finds it selected. OpenList() is
    // asked anew instead of using the pointer taken before the rename.
    brim::test::UserClick(OpenList()->viewport(), Qt::LeftButton, {}, TileCenter(OpenList(), 0));
    QTest::keyClick(OpenList(), Qt::Key_Delete);
    EXPECT_EQ(lib->AssetList().size(), 0);
    EXPECT_EQ(OpenList()->count(), 0);
}

// A picture whose file is gone cannot go into a library: the user is told
// why, and the library gets nothing.
TEST_F(MainWindowUserLibsTest, APictureWhoseFileIsGoneIsRefusedWithTheReason)
{
    // Two modal windows follow each other here, the add dialog and then a message box, so two
    // timers wait side by side and each reacts only to its own window.
    Open();
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    TBrimImage *img = InsertPicture(QRectF(200, 150, 40, 30), picture);
    ASSERT_NE(img, nullptr);
    const QString file = img->URL();
    ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    // The file is removed after the picture is on the page, so the component exists and can be
    // selected while its URL points to nothing.
    ASSERT_TRUE(QFile::remove(file));
    BandSelect(img->BoundsRect().adjusted(-10, -10, 10, 10));
    ASSERT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{img});

    // The message box that follows the dialog: its texts, closed with Return.
    QString said;
    auto *watch = new QTimer(Window.get());
    watch->setInterval(10);
    QObject::connect(watch, &QTimer::timeout, watch, [watch, &said] {
        QWidget *box = QApplication::activeModalWidget();
        // The add dialog belongs to the other timer. Without this test the watcher would press
        // Return in it and collect the wrong texts.
        if (!box || qobject_cast<TFrm_AddComToLibDlg *>(box))
            return;
        watch->stop();
        watch->deleteLater();
        // The labels are read before Return closes the box. All of them are joined, so the check
        // does not depend on which label carries the message.
        for (QLabel *l : box->findChildren<QLabel *>())
            said += l->text() + QLatin1Char('\n');
        QTest::keyClick(box, Qt::Key_Return);
    });
    watch->start();
    Seen = false;
    AnswerAddDialog(QStringLiteral("Pictures"), QStringLiteral("Gone"));
    ClickComMenuEntry(QStringLiteral("Act_AddComToUserlib"));
    // Waits for the text and also for the box to be gone, so the checks run with no modal window
    // left open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !said.isEmpty() && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_TRUE(Seen);
    EXPECT_TRUE(said.contains(QStringLiteral("Can't find the image file, please check if it has been deleted.")))
        << said.toStdString();
    // This holds whether or not the new library was created: if it exists, it must be empty.
    for (TBrimUserLibAsset *lib : Group()->ShowUserLibList())
        EXPECT_TRUE(lib->AssetList().isEmpty());
}

TEST_F(MainWindowUserLibsTest, ChineseSearchByInitialsInsertsTheComponent)
{
    Open();
    // Switched after the window is open, so the title check also proves that a panel already made
    // takes on the new language.
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("zh-CN")));
    EXPECT_EQ(Panel()->Lab_LibsTitle->text(), QStringLiteral("我的组件库"));
    TBrimComponent *shape = Window->InsertComFromLibrary(QStringLiteral("Shape"), false, 100, 100);
    ASSERT_NE(shape, nullptr);
    W->ActiveGroup()->SelNone(true);
    BandSelect(shape->BoundsRect().adjusted(-10, -10, 10, 10));
    Seen = false;
    AnswerAddDialog(QStringLiteral("库"), QStringLiteral("中文"));
    ClickComMenuEntry(QStringLiteral("Act_AddComToUserlib"));
    ASSERT_TRUE(Seen);
    ASSERT_EQ(Group()->ShowUserLibList().size(), 1);

    // A second addition offers the library in the combo box.
    Seen = false;
    // With a library present the dialog shows the combo box in place of the name field, so no
    // library name is passed. The ASCII name gives the search a second component that "zw" must
    // not match.
    AnswerAddDialog(QString(), QStringLiteral("English name"));
    ClickComMenuEntry(QStringLiteral("Act_AddComToUserlib"));
    ASSERT_TRUE(Seen);
    EXPECT_TRUE(ComboShown);
    ASSERT_EQ(Group()->ShowUserLibList().first()->AssetList().size(), 2);
    QStringList names;
    // Joins name and search text for the check below. For 中文 the search text is the name, then the
    // initials zw, then the full pinyin zhongwen, which is why typing "zw" finds it.
    for (TBrimUserLibComAsset *c : Group()->ShowUserLibList().first()->AssetList())
        names << c->Info().Name + QLatin1Char('|') + c->SearchEntry()->GetMatchContent();
    EXPECT_TRUE(names.contains(QStringLiteral("中文|中文zwzhongwen"))) << names.join(QLatin1Char(',')).toStdString();

    TVxSearchEdit *search = Panel()->Edt_SearchComs;
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    ASSERT_TRUE(search->isVisible());
    brim::test::UserClick(search, Qt::LeftButton, {}, search->rect().center());
    QTest::keyClicks(search, QStringLiteral("zw"));
    // The search runs on a timer after typing. Once the timer is idle the result list belongs to
    // the full text "zw" and not to an earlier state.
    ASSERT_TRUE(QTest::qWaitFor([search] { return !search->Timer()->isActive(); }, 60000));
    ASSERT_EQ(search->SearchResult().size(), 1) << search->text().toStdString();
    EXPECT_EQ(search->SearchResult().first()->GetDisplayName(), QStringLiteral("中文"));
    W->ActiveGroup()->SelNone(true);
    QTest::keyClick(search, Qt::Key_Return);
    // One shape was on the page already and Return adds the single component found, which makes 2.
    ASSERT_EQ(Items().size(), 2);
    EXPECT_EQ(W->ActiveGroup()->GetAvailableComsRect(W->ActiveGroup()->SelItems()).topLeft(), QPointF(12, 12));
}

} // namespace

// ---------------------------------------------------------------- under X

#include "AppSignIn.h"
#include "pcommon/access/FormUserInfo.h"
#include "pcommon/access/UUserDisplayDesktop.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/access/ViewEnterpriseLoginRegister.h"
#include "vx/VxTestUtil.h"

#include <QScreen>

namespace {

// Reuses the helpers of the base fixture on a real X screen, with pictures of the screen taken on
// the way. TEST_F cases belong to the fixture they name, so the base cases are not repeated here.
class UserLibsUnderX : public MainWindowUserLibsTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            // GTEST_SKIP returns from SetUp, so no window is made and the test body is not run.
            // GoogleTest still calls TearDown afterwards.
            GTEST_SKIP() << "runs on a virtual X display (ctest app.EditingSessionUnderX)";
        }
        MainWindowUserLibsTest::SetUp();
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    }
    void TearDown() override
    {
        MainWindowUserLibsTest::TearDown();
        // The sign-in through the button replaces the user display and the service address for the
        // whole process. Both are put back before EnsureSignedIn, so that later cases find a
        // signed-in user and the usual display.
        brim::test::UseSignInDisplay();
        brim::test::BrimServiceFixture::RestoreClientSettings();
        ASSERT_TRUE(brim::test::EnsureSignedIn());
    }
    void Shot(const QString &AName)
    {
        // Pending paint events are handled first, so the picture shows the current state. Window 0
        // stands for the whole screen, which also takes in popups and other windows.
        QCoreApplication::processEvents();
        QScreen *screen = Window->screen();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->grabWindow(0).save(QStringLiteral(BRIM_SCREENSHOT_DIR "/user-libs-") + AName +
                                                QStringLiteral(".png")));
    }
    // Logs out and in again through the account button, as a user would.
    void SignInThroughTheAccountButton()
    {
        TUserManager::I().SetUserDisplay(std::make_unique<TDesktopUserDisplay>());
        brim::test::AppService().PointClientAtService();
        bool loginSeen = false;
        // The handlers are nested in the order in which the dialogs appear. Each one is set up
        // before the click that opens its dialog, because that click does not return while the
        // dialog is open.
        vxtest::WhenModal([&](QWidget *w) {
            auto *view = qobject_cast<TFormUserInfo1 *>(w);
            ASSERT_NE(view, nullptr);
            vxtest::WhenModal([&](QWidget *ALogin) {
                auto *dialog = qobject_cast<TFrm_EnterpriseLoginRegister *>(ALogin);
                ASSERT_NE(dialog, nullptr);
                // Signed out: the libraries are gone from memory and the panel.
                LibsClearedMeanwhile = TBrimUserLibManager::I()->CurrentEmail().isEmpty()
                                       && Group()->UserLibList().isEmpty();
                TFrame_EnterpriseLogin *panel = dialog->LoginPanel();
                QTest::keyClicks(panel->Edt_Password, brim::test::AppTestPassword());
                loginSeen = true;
                QTest::keyClick(panel->Edt_Password, Qt::Key_Return);
            });
            brim::test::UserClick(view->Lab_SwitchUser, Qt::LeftButton);
        });
        auto *avatar = qobject_cast<QWidget *>(Window->Control(QStringLiteral("Btn_UserAvatar")));
        ASSERT_NE(avatar, nullptr);
        brim::test::UserClick(avatar, Qt::LeftButton);
        // Seeing the dialog is not enough: the login has to end with a current user before the
        // case goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return loginSeen && TUserManager::I().CurrentUser(); }, 60000));
    }
    bool LibsClearedMeanwhile = false;
};

// The counts on the page are 2 shapes drawn, 4 after the double click and 6 after the search
// inserts the same pair once more.
TEST_F(UserLibsUnderX, NewUserAddsTwoComponentsInsertsThemAndFindsThemByPinyin)
{
    Open();
    Seen = false;
    // The user signs in anew through the account button.
    Window->CloseProject(false);
    // The project is closed before the user changes, and W is then set to the worker of the new
    // project. The earlier pointer must not be used after the close.
    SignInThroughTheAccountButton();
    EXPECT_TRUE(LibsClearedMeanwhile);
    W = OpenNewProject(QStringLiteral("UserLibsX.bl"));
    ASSERT_NE(W, nullptr);
    TBrimComponent *a = Window->InsertComFromLibrary(QStringLiteral("Shape"), false, 200, 150);
    TBrimComponent *b = Window->InsertComFromLibrary(QStringLiteral("Shape"), false, 320, 220);
    ASSERT_TRUE(a && b);
    W->ActiveGroup()->SelNone(true);
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    BandSelect(QRectF(a->BoundsRect().topLeft(), b->BoundsRect().bottomRight()).adjusted(-10, -10, 10, 10));
    ASSERT_EQ(W->ActiveGroup()->SelItems().size(), 2);

    AnswerAddDialog(QStringLiteral("Mine"), QStringLiteral("中文"));
    ClickComMenuEntry(QStringLiteral("Act_AddComToUserlib"));
    ASSERT_TRUE(Seen);
    TVXListBox *list = OpenList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    // The window must be exposed before the screen is grabbed, or the picture could miss the tile.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    EXPECT_TRUE(list->isVisible());
    Shot(QStringLiteral("tile"));

    W->ActiveGroup()->SelNone(true);
    brim::test::UserDClick(list->viewport(), Qt::LeftButton, {}, TileCenter(list, 0));
    ASSERT_EQ(Items().size(), 4);
    EXPECT_EQ(W->ActiveGroup()->GetAvailableComsRect(W->ActiveGroup()->SelItems()).topLeft(), QPointF(12, 12));
    Shot(QStringLiteral("inserted"));

    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("zh-CN")));
    TVxSearchEdit *search = Panel()->Edt_SearchComs;
    brim::test::UserClick(search, Qt::LeftButton, {}, search->rect().center());
    QTest::keyClicks(search, QStringLiteral("zw"));
    ASSERT_TRUE(QTest::qWaitFor([search] { return !search->Timer()->isActive(); }, 60000));
    ASSERT_EQ(search->SearchResult().size(), 1);
    EXPECT_EQ(search->SearchResult().first()->GetDisplayName(), QStringLiteral("中文"));
    Shot(QStringLiteral("search-zw"));
    W->ActiveGroup()->SelNone(true);
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(Items().size(), 6);
}

// The import is run four times with different numbers of files, to cover the normal course, the
// limit of 100 pictures per import and the limit of 500 components per library.
TEST_F(MainWindowUserLibsTest, PicturesImportedFromTheLibraryMenuBecomeImageComponents)
{
    Open();
    TBrimUserLibAsset *lib = Group()->CreateLib(QStringLiteral("Pictures"), QString());
    ASSERT_NE(lib, nullptr);
    // Builds the panel's lists with this library as the open one, so that OpenList() and the
    // library menu used below refer to it.
    TBrimUserLibManager::I()->BuildLibrary(true, lib->Info().ID);
    Window->SwitchLibPanel(LtUserLibs);
    QStringList files;
    for (const QColor &c : {QColor(Qt::red), QColor(Qt::green)}) {
        QImage image(60, 40, QImage::Format_ARGB32);
        image.fill(c);
        // QColor::name() gives "#ff0000", and mid(1) drops the "#". The files ff0000.png and
        // 00ff00.png later give the components their names.
        files << Dir.filePath(c.name().mid(1) + QStringLiteral(".png"));
        ASSERT_TRUE(image.save(files.last()));
    }
    // The number of components on the page, compared after the import to show that the pictures
    // went into the library without touching the page.
    const int undoBefore = int(W->RootGroup()->Items().size());

    // The menu button, then "Import image..." of its menu, with AFiles chosen;
    // the lines of the dimmed window and the text of a message box are kept.
    QStringList lines;
    QString boxText;
    const auto importThroughMenu = [&](const QStringList &AFiles) {
        lines.clear();
        boxText.clear();
        ClearToasts();
        // The file chooser is a static hook, shared by all libraries. It is replaced so that no
        // file dialog opens, and put back after the click.
        const auto previous = TBrimUserLibAsset::AskPictureFiles;
        TBrimUserLibAsset::AskPictureFiles = [AFiles](QWidget *) { return AFiles; };
        QTimer watch;
        // An interval of 0 fires on each pass of the event loop, which catches progress texts that
        // are shown only briefly. A line equal to the last one is skipped, so the list holds
        // changes and not ticks.
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto *dim = Window->findChild<TFullScreenAlertWindow *>(QStringLiteral("Frm_ImportPictures"))) {
                const QString line = dim->InfoTitle()->text() + QLatin1Char('|') + dim->PromptDetail()->text();
                if (lines.isEmpty() || lines.last() != line)
                    lines << line;
            }
        });
        watch.start();
        bool boxed = false;
        auto box = brim::test::DriveModal<TFrm_ConfirmDlg>(boxed, [&](TFrm_ConfirmDlg *ABox) {
            boxText = ABox->Label1->text().trimmed();
            brim::test::ClickReachable(ABox->ButtonOK());
        });
        brim::test::UserClick(Panel()->Btn_Menu, Qt::LeftButton);
        QTRY_VERIFY(Panel()->Pop_UserLib->isVisible());
        ASSERT_TRUE(Panel()->MenuItem_ImportImages->isEnabled());
        brim::test::UserClick(Panel()->Pop_UserLib, Qt::LeftButton, {},
                              Panel()->Pop_UserLib->actionGeometry(Panel()->MenuItem_ImportImages).center());
        // The import has finished when the menu click returns. The chooser can be restored here,
        // and the dimmed window must already be gone.
        TBrimUserLibAsset::AskPictureFiles = previous;
        EXPECT_EQ(Window->findChild<TFullScreenAlertWindow *>(QStringLiteral("Frm_ImportPictures")), nullptr)
            << "the dimmed window goes when the import ends";
    };
    importThroughMenu(files);
    ASSERT_FALSE(lines.isEmpty()) << "the window is not dimmed while the pictures go in";
    EXPECT_EQ(lines.last(), QStringLiteral("2 image(s)|Importing the 2th image..."));
    EXPECT_TRUE(lines.contains(QStringLiteral("2 image(s)|Importing the 1th image..."))) << lines.join(u',').toStdString();
    EXPECT_EQ(LastToast(), QStringLiteral("Import completed."));
    EXPECT_TRUE(boxText.isEmpty());

    ASSERT_EQ(lib->AssetList().size(), 2);
    EXPECT_EQ(OpenList()->count(), 2);
    QStringList names;
    for (TBrimUserLibComAsset *c : lib->AssetList()) {
        names << c->Info().Name;
        const QString data = c->Data();
        EXPECT_TRUE(data.contains(QStringLiteral("controlTypeID=\"Image\""))) << data.toStdString();
        EXPECT_TRUE(c->HasThumb());
    }
    names.sort();
    // The names are sorted first, as the order of the assets is not what is being checked.
    // "00ff00" comes before "ff0000".
    EXPECT_EQ(names, (QStringList{QStringLiteral("00ff00"), QStringLiteral("ff0000")}));
    // The library keeps files of its own for the two pictures, beside the component data.
    EXPECT_EQ(QDir(lib->GetPath() + QStringLiteral("/images")).entryList(QDir::Files).size(), 2);
    // The page itself is left as it was.
    EXPECT_EQ(int(W->RootGroup()->Items().size()), undoBefore);

    // A double click puts the picture on the page.
    brim::test::UserDClick(OpenList()->viewport(), Qt::LeftButton, {}, TileCenter(OpenList(), 0));
    ASSERT_EQ(Items().size(), 1);
    EXPECT_EQ(Items().first()->TypeID(), QStringLiteral("Image"));
    EXPECT_EQ(Items().first()->Width(), 60);

    // More than 100 pictures are refused before any goes in.
    importThroughMenu(QStringList(101, files.first()));
    EXPECT_EQ(boxText, QStringLiteral("The number of imported images should be no more than 100 at one time."));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(lib->AssetList().size(), 2);
    EXPECT_EQ(LastToast(), QString());

    // A library of 498 takes two of three pictures; one that is full takes none.
    TBrimUserLibAsset *full = Group()->CreateLib(QStringLiteral("Nearly full"), QString());
    ASSERT_NE(full, nullptr);
    // 498 live entries leave room for two. Of the three pictures two go in, 498 + 2 = 500, and the
    // limit is reported while the import still counts as completed. The next call finds no room,
    // adds nothing and ends as failed.
    FillLibrary(full, 498);
    TBrimUserLibManager::I()->BuildLibrary(true, full->Info().ID);
    importThroughMenu(files + QStringList{files.first()});
    EXPECT_EQ(boxText, QStringLiteral("No more than 500 components in the library."));
    EXPECT_EQ(full->GetAvailableComCount(), 500);
    EXPECT_EQ(LastToast(), QStringLiteral("Import completed."));
    importThroughMenu(files);
    EXPECT_EQ(boxText, QStringLiteral("No more than 500 components in the library."));
    EXPECT_EQ(full->GetAvailableComCount(), 500);
    EXPECT_EQ(LastToast(), QStringLiteral("Import failed."));
}

// The dialog is driven with a full library, and the event that would add the component is
// intercepted to prove that it is not even raised.
TEST_F(MainWindowUserLibsTest, ManagerRulesForLoadingBuildingAndTheComponentLimit)
{
    Open();
    TBrimUserLibManager *manager = TBrimUserLibManager::I();
    const QString email = manager->CurrentEmail();
    ASSERT_FALSE(email.isEmpty());
    // Load returns false for the e-mail that is already loaded. Clear forgets it, and the same
    // call then loads and returns true.
    EXPECT_FALSE(manager->Load(email)) << "the loaded e-mail loads nothing again";
    manager->Clear();
    EXPECT_TRUE(manager->Load(email));

    // A library of 500 live components and one removed one.
    TBrimUserLibAsset *lib = Group()->CreateLib(QStringLiteral("Full"), QString());
    ASSERT_NE(lib, nullptr);
    FillLibrary(lib, 500);
    ASSERT_EQ(lib->GetAvailableComCount(), 500);
    // The answering helper never picks anything in the combo box, so the full library is made the
    // target through the stored option.
    GetAppOption()->UserLibAddComLibGuid = lib->Info().ID;

    TBrimComponent *shape = Window->InsertComFromLibrary(QStringLiteral("Shape"), false, 100, 100);
    ASSERT_NE(shape, nullptr);
    W->ActiveGroup()->SelNone(true);
    BandSelect(shape->BoundsRect().adjusted(-10, -10, 10, 10));
    int events = 0;
    auto *hub = manager->Event();
    // The original handler is copied and still called by the wrapper, so counting does not change
    // the behaviour. It is put back below, because the wrapper refers to local variables of this
    // case.
    const auto handler = hub->OnAddComToLibEvent;
    hub->OnAddComToLibEvent = [&](TBrimUserLibAsset *ALib, const QString &AName) {
        ++events;
        handler(ALib, AName);
    };
    // A second request while the dialog is open does nothing.
    bool secondReturnedAtOnce = false;
    Seen = false;
    WhileOpen = [&] {
        manager->ShowAddComToMyLibDlg(Window.get(), QStringLiteral("again"));
        // Reached only when the second call has returned. A second modal dialog would have held
        // the call back until it was closed.
        secondReturnedAtOnce = true;
    };
    AnswerAddDialog(QString(), QStringLiteral("one more"));
    ClickComMenuEntry(QStringLiteral("Act_AddComToUserlib"));
    WhileOpen = nullptr;
    ASSERT_TRUE(Seen);
    EXPECT_TRUE(secondReturnedAtOnce);
    EXPECT_EQ(events, 0) << "a library of 500 components takes no more";
    EXPECT_EQ(lib->GetAvailableComCount(), 500);
    hub->OnAddComToLibEvent = handler;

    // Nobody signed in: building changes nothing, not even the flag.
    brim::test::EnsureSignedOut();
    EXPECT_TRUE(manager->CurrentEmail().isEmpty());
    EXPECT_EQ(Panel()->Drawers()->Items().size(), 0) << "the panel shows no forgotten library";
    // The flag is set by hand, so that a build that did any work would be seen to clear it. With
    // no e-mail it must stay true.
    manager->IsNeedBuildLibrary = true;
    manager->BuildLibrary(true, QString());
    EXPECT_TRUE(manager->IsNeedBuildLibrary);
    // Signing in again brings the manager back to the same e-mail and leaves a signed-in user for
    // the cases that follow.
    ASSERT_TRUE(brim::test::EnsureSignedIn());
    EXPECT_EQ(manager->CurrentEmail(), email);
}

} // namespace
