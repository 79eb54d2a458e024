// The style library panel in the main window's property area, driven by
// real input: a button selected on the page, its style added with the add
// tile, a second button selected and the style clicked onto it (one undo
// step), a new library made with the panel's button, and the panel's look.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "ModalDriver.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "vx/VxTestUtil.h"
#include "dialogs/FormPromptAgain.h"

#include "AppSignIn.h"
#include "app/FormMain.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libraries/styles/FormComStyleLibrarys.h"
#include "libraries/styles/FrameComStyleLibrary.h"
#include "libraries/styles/UComStyleLibrarySyncManager.h"
#include "libraries/styles/UComStyleLibrarysManager.h"
#include "libraries/styles/UEnterpriseStyleShareDlg.h"
#include "resources/UHttpUtilsEx.h"
#include "team/data/UEnterpriseUtils.h"
#include "team/members/UEnterpriseMemberDialogs.h"
#include "libs/vxcoms/VXControls.h"
#include "pcommon/access/UUserManager.h"
#include "properties/UPropPanelContainer.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikHttpUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTimer>

namespace {

// Generous: the service answers slowly on a busy machine.
constexpr int KWait = 120000;

// Open() has to run before the helpers below it are used: they reach the page through W, which is
// null until then. The panel is looked up in the window at each call and not kept.
class MainWindowStyleLibraryTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The manager is dropped before the user's folder is deleted, so that no instance goes on
        // holding libraries whose files are gone. The next call of I() then starts from an empty
        // folder.
        TComStyleLibraryManager::FreeInstance();
        if (TUserManager::HasInstance() && TUserManager::I().CurrentUser())
            QDir(StyleUserFolder(TUserManager::I().CurrentUser()->Email())).removeRecursively();
        // These cases start from one empty library: no default archive.
        KeepArchive = TComStyleLibraryManager::DefaultArchivePath();
        // DefaultArchivePath() returns a reference, so this assignment changes the path for the
        // whole process. KeepArchive lets TearDown put it back, and lets the default styles test
        // use the real archive.
        TComStyleLibraryManager::DefaultArchivePath() = QDir::temp().filePath(QStringLiteral("no-such-style-archive.zip"));
    }
    void TearDown() override
    {
        // The base fixture goes down first, because the window's panel works with the manager that
        // is freed next.
        MainWindowFixture::TearDown();
        TComStyleLibraryManager::FreeInstance();
        TComStyleLibraryManager::DefaultArchivePath() = KeepArchive;
    }
    void Open()
    {
        ShowWindow(1400, 900);
        Window->activateWindow();
        // Key presses such as the undo shortcut need the window to be the active one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        W = OpenNewProject(QStringLiteral("Styles.bl"));
        ASSERT_NE(W, nullptr);
        ASSERT_NE(Panel(), nullptr);
    }
    TFrameComStyleLibrary *Panel() const { return Window->findChild<TFrameComStyleLibrary *>(); }
    QGraphicsView *View() const { return W->scene()->views().first(); }
    // Three steps: from the page's content to scene coordinates, then through the view's scroll
    // and zoom to its viewport. The result is therefore a point for View()->viewport(), not for
    // the view itself.
    QPoint OnPage(QPointF APoint) const { return View()->mapFromScene(W->Content()->LocalToAbsolute(APoint)); }
    void ClickOn(TBrimComponent *ACom)
    {
        // Clicks the middle of the component, so nothing else may lie over that point, and the
        // point must be within the visible part of the page.
        brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, OnPage(ACom->BoundsRect().center()));
    }
    void ClickTile(QListWidgetItem *AItem)
    {
        QListWidget *list = Panel()->Lst_Styles;
        // visualItemRect gives viewport coordinates, so the click goes to the viewport. The row
        // has to be laid out and in sight for the point to hit it.
        brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(AItem).center());
    }
    // AButton selected alone and two styles taken from it with the add tile.
    void TwoStylesOf(TBrimComponent *AButton)
    {
        // Clearing the selection first makes the click leave AButton selected alone, without which
        // there is no add tile to click. The add tile is asked for anew before the second click,
        // since the first one changes the list. The count of 3 is two styles and the add tile. A
        // failed ASSERT leaves only this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        W->ActiveGroup()->SelNone(true);
        ClickOn(AButton);
        ClickTile(Panel()->AddItem());
        ClickTile(Panel()->AddItem());
        ASSERT_EQ(Panel()->Lst_Styles->count(), 3);
    }
    // Hovers the tile of the row (its delete button shows) and clicks that button.
    void ClickDeleteOf(int ARow)
    {
        QListWidget *list = Panel()->Lst_Styles;
        const QRect r = list->visualItemRect(list->item(ARow));
        // A move with no button held is a hover, not a drag. It is sent straight to the viewport,
        // so it does not depend on where the platform's cursor is.
        QMouseEvent move(QEvent::MouseMove, r.center(), list->viewport()->mapToGlobal(r.center()), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        // The button is drawn by the delegate and is no widget, so its place is worked out from
        // the tile's rectangle.
        brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, TComStyleTileDelegate::DeleteButtonRect(r).center());
    }
    // Set by Open(), and not owned by the fixture.
    TBrimPageWorker *W = nullptr;
    QString KeepArchive;
};

// Button a gets values of its own and b keeps those of a new button, so what b shows after the
// click can only have come from the style. The old values of b are kept to compare with after the
// undo.
TEST_F(MainWindowStyleLibraryTest, AddTileCapturesAStyleAndAClickAppliesItAsOneUndoStep)
{
    Open();
    TBrimComponent *a = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 100, 100);
    TBrimComponent *b = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 100, 300);
    ASSERT_TRUE(a && b);
    a->SetComponentPropValue(QStringLiteral("TextColor"), quint32(0xFF112233));
    a->SetComponentPropValue(QStringLiteral("Radius"), 9);
    const QVariant bColor = b->GetComponentPropValue(QStringLiteral("TextColor"));
    const QVariant bRadius = b->GetComponentPropValue(QStringLiteral("Radius"));
    // If a new button already had this colour, the later check on b would prove nothing.
    ASSERT_NE(bColor.toUInt(), 0xFF112233u);

    W->ActiveGroup()->SelNone(true);
    ClickOn(a);
    ASSERT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{a});
    TFrameComStyleLibrary *panel = Panel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->ComTypeID(), QStringLiteral("Button"));
    // The signed-in user got the default library, shown in the combo box.
    TComStyleLibraryManager &m = TComStyleLibraryManager::I();
    ASSERT_EQ(m.LibraryIndex().Count(), 1);
    EXPECT_EQ(m.LibraryIndex().First()->Name, QStringLiteral("Default style library"));
    // One entry for "All styles" and one for the default library.
    EXPECT_EQ(panel->Cmb_Library->count(), 2);
    ASSERT_NE(panel->AddItem(), nullptr);
    ASSERT_FALSE(panel->AddItem()->isHidden());
    // Only the add tile: the library starts without styles because SetUp points the default
    // archive at a file that does not exist.
    EXPECT_EQ(panel->Lst_Styles->count(), 1);

    ClickTile(panel->AddItem());
    ASSERT_EQ(panel->Lst_Styles->count(), 2) << "the new style's tile, then the add tile";
    QListWidgetItem *tile = panel->Lst_Styles->item(0);
    ASSERT_NE(tile, panel->AddItem());
    EXPECT_FALSE(tile->data(Qt::DecorationRole).value<QImage>().isNull()) << "the tile shows its thumbnail";
    // The tile carries the style's ID in its user role. The same ID names the file under the
    // library's own folder, as <library ID>/styles/<style ID>.xml, which has to exist as soon as
    // the tile does.
    const QString styleID = tile->data(Qt::UserRole).toString();
    EXPECT_TRUE(QFile::exists(m.LibraryIndex().LibraryPath() + m.LibraryIndex().First()->ID + "/styles/" + styleID + ".xml"));

    // Hovering the tile shows its thumbnail beside the list.
    // A pointer move over the list (offscreen moves of the test cursor do
    // not reach a widget that is not under the platform cursor's window).
    QWidget *vp = panel->Lst_Styles->viewport();
    const QPoint over = panel->Lst_Styles->visualItemRect(tile).center();
    QMouseEvent move(QEvent::MouseMove, over, vp->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    // The popup may take a moment to come up. On a timeout the message tells whether the hover was
    // noticed at all or only the popup is absent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->ThumbPopup() && panel->ThumbPopup()->isVisible(); }, KWait))
        << (panel->HoveredItem() == tile) << panel->ThumbPopup();
    const QImage thumb = tile->data(Qt::DecorationRole).value<QImage>();
    // The popup is 20 pixels wider and higher than the picture: a thumbnail of 200 by 100 gives
    // 220 by 120.
    EXPECT_EQ(panel->ThumbPopup()->size(), thumb.size() + QSize(20, 20));
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge, and 5
    // is the gap to the list. A popup at x 100 with width 220 has right() 319, so the list has to
    // start at 319 + 1 + 5 = 325.
    EXPECT_EQ(panel->ThumbPopup()->geometry().right() + 1 + 5,
              panel->Lst_Styles->mapTo(Window.get(), QPoint(0, 0)).x());

    // QPixmap::save does not create folders. Its result is not checked, so a picture that cannot
    // be written does not fail the test.
    QDir().mkpath(BRIM_SCREENSHOT_DIR);
    Window->grab().save(QStringLiteral(BRIM_SCREENSHOT_DIR "/style-library-panel-hover.png"));

    // Another button takes the style with one click; one undo gives it back.
    ClickOn(b);
    ASSERT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{b});
    // The tile is found again by the style's ID, because the pointer kept in tile need not survive
    // the list being filled for another selection.
    QListWidgetItem *again = panel->ItemOfStyle(styleID);
    ASSERT_NE(again, nullptr);
    ClickTile(again);
    EXPECT_EQ(b->GetComponentPropValue(QStringLiteral("TextColor")).toUInt(), 0xFF112233u);
    EXPECT_EQ(b->GetComponentPropValue(QStringLiteral("Radius")).toInt(), 9);
    Window->activateWindow();
    // The click on the tile was in the list, so the focus goes back to the page view before the
    // shortcut is sent. One press has to restore both the colour and the radius, which shows that
    // applying a style is a single undo step.
    View()->setFocus();
    QTest::keyClick(View()->viewport(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(b->GetComponentPropValue(QStringLiteral("TextColor")), bColor);
    EXPECT_EQ(b->GetComponentPropValue(QStringLiteral("Radius")), bRadius);

    // Two buttons: no add tile; clearing the selection empties the list.
    W->ActiveGroup()->SelNone(true);
    ClickOn(a);
    // Shift adds b to the selection instead of replacing a.
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, Qt::ShiftModifier, OnPage(b->BoundsRect().center()));
    ASSERT_EQ(W->ActiveGroup()->SelItems().size(), 2);
    // A new style is taken from one component, so the add tile is hidden for two. The saved style
    // stays on offer, because both are Buttons.
    EXPECT_TRUE(panel->AddItem()->isHidden());
    EXPECT_NE(panel->ItemOfStyle(styleID), nullptr);
}

// The panel shows above a selected Button's properties, high enough for a
// row of tiles, and its add tile takes a click.
TEST_F(MainWindowStyleLibraryTest, ThePanelShowsAboveASelectedButtonsProperties)
{
    Open();
    TBrimComponent *a = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 100, 100);
    ASSERT_TRUE(a);
    W->ActiveGroup()->SelNone(true);
    ClickOn(a);
    TFrameComStyleLibrary *panel = Panel();
    // Visible is not enough here: the panel must have been given room in the property area, which
    // is settled only after the selection changed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return brim::test::IsReachable(panel); }, KWait))
        << "the panel is " << panel->height() << " pixels high";
    EXPECT_GE(panel->height(), 150);
    QListWidget *list = panel->Lst_Styles;
    ASSERT_TRUE(brim::test::IsReachable(list->viewport()));
    const QRect add = list->visualItemRect(panel->AddItem());
    // Checked apart from the click, because a click on the centre could still work on a tile whose
    // edge is cut off.
    ASSERT_TRUE(list->viewport()->rect().contains(add)) << "the add tile is cut";
    ClickTile(panel->AddItem());
    EXPECT_EQ(panel->Lst_Styles->count(), 2);
}

TEST_F(MainWindowStyleLibraryTest, FirstSignInGetsTheBuiltDefaultStylesAndOneAppliesByClick)
{
    // Puts back the real archive that SetUp hid. This has to come before Open(), so that the
    // manager, freed in SetUp, finds it when the user's libraries are first set up.
    TComStyleLibraryManager::DefaultArchivePath() = KeepArchive;
    ASSERT_TRUE(QFileInfo(KeepArchive).isFile()) << KeepArchive.toStdString() << ": the build writes dat/comStyleLibrarys.zip";
    Open();
    TBrimComponent *a = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 100, 100);
    ASSERT_TRUE(a);
    W->ActiveGroup()->SelNone(true);
    ClickOn(a);
    TFrameComStyleLibrary *panel = Panel();
    ASSERT_TRUE(panel->isVisible());
    TComStyleLibraryManager &m = TComStyleLibraryManager::I();
    const QString email = TUserManager::I().CurrentUser()->Email();
    ASSERT_EQ(m.LibraryIndex().Count(), 1);
    const TLibraryRec *rec = m.LibraryIndex().First();
    EXPECT_EQ(rec->Name, QStringLiteral("Default style library"));
    EXPECT_EQ(rec->OwnerEmail, email);
    // The record must carry an ID made for this user and not the fixed one given here.
    EXPECT_NE(rec->ID, QStringLiteral("3C9E5A10-7B42-4D8E-9A61-0F2B7C4D1E01")) << "imported under a new ID";
    // The built library's button styles, then the add tile.
    QStringList names;
    QListWidgetItem *primary = nullptr;
    for (int i = 0; i < panel->Lst_Styles->count(); ++i) {
        QListWidgetItem *it = panel->Lst_Styles->item(i);
        // The add tile sits in the same list but stands for no style, so it is told apart by its
        // pointer and left out of the names.
        if (it == panel->AddItem())
            continue;
        names << it->toolTip();
        EXPECT_FALSE(it->data(Qt::DecorationRole).value<QImage>().isNull()) << it->toolTip().toStdString();
        if (it->toolTip() == QStringLiteral("Primary button"))
            primary = it;
    }
    // Sorted, so that the comparison checks which styles are there and not the order of their
    // tiles.
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("Danger button"), QStringLiteral("Outline button"),
                                  QStringLiteral("Primary button")}));
    // The imported styles have to belong to the signed-in user, since the panel refuses to delete
    // a style owned by someone else. They also start as not synchronised.
    for (TComStyleEntry *e : m.CurrentLibrary()->AllEntries()) {
        EXPECT_EQ(e->Owner(), email);
        EXPECT_FALSE(e->IsSync());
    }
    ASSERT_NE(primary, nullptr);
    // The button was inserted without changes, so the two colours checked next come from the style
    // that is clicked.
    ClickTile(primary);
    EXPECT_EQ(a->GetComponentPropValue(QStringLiteral("Color")).toUInt(), 0xFF2F6FEBu);
    EXPECT_EQ(a->GetComponentPropValue(QStringLiteral("TextColor")).toUInt(), 0xFFFFFFFFu);
}

TEST_F(MainWindowStyleLibraryTest, NewLibraryButtonMakesTheLibraryCurrent)
{
    Open();
    TBrimComponent *a = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 100, 100);
    ASSERT_TRUE(a);
    W->ActiveGroup()->SelNone(true);
    ClickOn(a);
    TFrameComStyleLibrary *panel = Panel();
    ASSERT_TRUE(panel->Btn_AddLibrary->isVisible());
    // The hook takes the place of the dialog that asks for the name; returning true stands for OK.
    // It is static and shared by the whole process, so the old one is put back right after the
    // click, before an ASSERT could leave the test.
    const auto keep = TFrameComStyleLibrary::NewLibraryProc;
    TFrameComStyleLibrary::NewLibraryProc = [](TLibraryRec &ARec) {
        ARec.Name = QStringLiteral("Brand");
        return true;
    };
    brim::test::UserClick(panel->Btn_AddLibrary, Qt::LeftButton);
    TFrameComStyleLibrary::NewLibraryProc = keep;
    TComStyleLibraryManager &m = TComStyleLibraryManager::I();
    // The default library and "Brand".
    ASSERT_EQ(m.LibraryIndex().Count(), 2);
    EXPECT_EQ(panel->Cmb_Library->currentText(), QStringLiteral("Brand"));
    EXPECT_EQ(m.CurrentLibrary()->Name(), QStringLiteral("Brand"));
    // Choosing "All styles" switches to the view of all libraries.
    panel->Cmb_Library->setCurrentIndex(0);
    // The view of all libraries is a current library with an empty ID, which is how it differs
    // from a stored one.
    EXPECT_TRUE(m.CurrentLibrary()->ID().isEmpty());
    QDir().mkpath(BRIM_SCREENSHOT_DIR);
    panel->grab().save(QStringLiteral(BRIM_SCREENSHOT_DIR "/style-library-panel.png"));
}

// The delete question: Cancel keeps the style; its tick with OK deletes and
// turns the question off, so the next delete asks nothing. A mixed selection
// and a type the panel leaves out get no add tile.
TEST_F(MainWindowStyleLibraryTest, TheDeleteQuestionCanBeTurnedOffAndOnlyOneStyledTypeGetsTheAddTile)
{
    Open();
    // The option belongs to the whole process and this test turns it off, so it is set at the
    // start and again once the deletions are done.
    GetAppOption()->ComStyleLibrary.IsPromptRemoveComStyle = true;
    TBrimComponent *a = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 100, 100);
    TBrimComponent *label = Window->InsertComFromLibrary(QStringLiteral("Label"), false, 100, 300);
    TBrimComponent *table = Window->InsertComFromLibrary(QStringLiteral("Table"), false, 400, 100);
    ASSERT_TRUE(a && label && table);
    ASSERT_NO_FATAL_FAILURE(TwoStylesOf(a));
    TFrameComStyleLibrary *panel = Panel();
    // Read from the row at each call, because the rows move up when a style is deleted.
    const auto styleAt = [panel](int ARow) { return panel->Lst_Styles->item(ARow)->data(Qt::UserRole).toString(); };

    // Answers the question with the tick as given, then OK or Cancel.
    int asked = 0;
    // Has to be called before the click that brings up the question: the dialog is modal, so the
    // test itself cannot go on to answer it. The counter is captured by reference and shows how
    // often the question really came.
    const auto answer = [&asked](bool ATick, bool AOk) {
        vxtest::WhenModalOf<TFrm_PromptAgain>([&asked, ATick, AOk](TFrm_PromptAgain *dlg) {
            ++asked;
            if (ATick)
                brim::test::UserClick(dlg->CheckBox(), Qt::LeftButton);
            brim::test::UserClick(AOk ? dlg->ButtonOK() : dlg->ButtonCancel(), Qt::LeftButton);
        });
    };
    const QString first = styleAt(0);
    // Ticked, but cancelled: the tick may take effect only together with OK, so both the style and
    // the option have to stay as they were.
    answer(true, false);
    ClickDeleteOf(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked == 1; }, KWait));
    EXPECT_NE(panel->ItemOfStyle(first), nullptr) << "Cancel keeps the style";
    EXPECT_TRUE(GetAppOption()->ComStyleLibrary.IsPromptRemoveComStyle) << "and the question";

    answer(true, true);
    ClickDeleteOf(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->ItemOfStyle(first) == nullptr; }, KWait));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(GetAppOption()->ComStyleLibrary.IsPromptRemoveComStyle);

    // With the first style gone the second has moved up to row 0.
    const QString second = styleAt(0);
    // No answer is prepared this time. The style has to go without one, and asked has to stay at
    // 2.
    ClickDeleteOf(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->ItemOfStyle(second) == nullptr; }, KWait));
    EXPECT_EQ(asked, 2) << "no question once it is off";
    GetAppOption()->ComStyleLibrary.IsPromptRemoveComStyle = true;

    // A Button and a Label together: nothing to offer.
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, Qt::ShiftModifier, OnPage(label->BoundsRect().center()));
    ASSERT_EQ(W->ActiveGroup()->SelItems().size(), 2);
    // The list is quite empty here, unlike for two Buttons, where the styles stay and only the add
    // tile is hidden.
    EXPECT_EQ(panel->Lst_Styles->count(), 0);
    // The add tile can be absent in three ways: there is no item, the item is not in the list
    // (row() gives -1), or it is hidden. The pointer is tested first because the other two need
    // it.
    const auto addTileShown = [panel] {
        QListWidgetItem *add = panel->AddItem();
        return add && panel->Lst_Styles->row(add) >= 0 && !add->isHidden();
    };
    // A table alone: its styles, if any, but no add tile.
    W->ActiveGroup()->SelNone(true);
    ClickOn(table);
    ASSERT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{table});
    EXPECT_FALSE(addTileShown());
    // A Button again: the add tile is back.
    W->ActiveGroup()->SelNone(true);
    ClickOn(a);
    EXPECT_TRUE(addTileShown());
}

} // namespace

namespace {

TEST_F(MainWindowStyleLibraryTest, SyncButtonUploadsTheLibraryAndTheDeleteButtonRemovesOwnStylesOnly)
{
    Open();
    TBrimComponent *a = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 100, 100);
    ASSERT_TRUE(a);
    a->SetComponentPropValue(QStringLiteral("Radius"), 7);
    ASSERT_NO_FATAL_FAILURE(TwoStylesOf(a));
    TFrameComStyleLibrary *panel = Panel();
    TComStyleLibraryManager &m = TComStyleLibraryManager::I();
    ASSERT_EQ(m.LibraryIndex().Count(), 1);
    // Kept as a copy of the text, because the sync may replace the records. This ID is the local
    // one; the ID the service gives is held apart in LibID.
    const QString localID = m.LibraryIndex().First()->ID;

    // Sync: the library reaches the service and gets its cloud ID. The
    // account's libraries from earlier cases come down beside it.
    QStringList alerts;
    const auto keepAlert = TComStyleLibraryCloudManager::AlertProc;
    // Collects the message instead of showing it, so that no box waits for a click.
    TComStyleLibraryCloudManager::AlertProc = [&](const QString &AText) { alerts << AText; };
    ASSERT_TRUE(panel->Btn_Sync->isVisible());
    const TServiceSettingsProvider previous = CurrentServiceSettingsProvider();
    brim::test::AppService().PointClientAtService();
    brim::test::UserClick(panel->Btn_Sync, Qt::LeftButton);
    // The requests are asynchronous: the overlay covers the window meanwhile.
    const bool covered = m.SyncOverlay() && m.SyncOverlay()->isVisible();
    // The outcome is only noted here. The service settings, the URLs and the alert hook are put
    // back first and the ASSERT comes after, so that a sync that never ends does not leave them
    // changed for later tests.
    const bool synced = QTest::qWaitFor([&] { return !m.IsSyncing(); }, KWait);
    SetServiceSettingsProvider(previous);
    TURLHelper::LoadURLs(mslEnglish);
    TComStyleLibraryCloudManager::AlertProc = keepAlert;
    ASSERT_TRUE(synced);
    EXPECT_TRUE(covered) << "synchronising all libraries covers the main window";
    EXPECT_EQ(m.SyncOverlay(), nullptr) << "and the overlay goes when it ends";
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Sync successfully.")});
    // Looked up by the local ID, since other libraries of the account may have joined the index.
    const TLibraryRec *rec = m.LibraryIndex().ItemByID(localID);
    ASSERT_TRUE(rec);
    EXPECT_FALSE(rec->LibID.isEmpty()) << alerts.join('|').toStdString();

    // Another user's style is refused; the user's own goes after the confirmation.
    const auto keepConfirm = TFrameComStyleLibrary::ConfirmDeleteProc;
    int asked = 0;
    // Counts the question and says yes: ++asked is 1 at the first call, so the comparison is true
    // from then on. The bool passed in is left as it came.
    TFrameComStyleLibrary::ConfirmDeleteProc = [&](bool &) { return ++asked > 0; };
    // Entries marked as deleted stay in the library, so they are filtered out before counting.
    QList<TComStyleEntry *> entries;
    for (TComStyleEntry *e : m.CurrentLibrary()->AllEntries())
        if (!e->IsDeleted())
            entries << e;
    ASSERT_EQ(entries.size(), 2);
    const QString other = panel->Lst_Styles->item(0)->data(Qt::UserRole).toString();
    const QString own = panel->Lst_Styles->item(1)->data(Qt::UserRole).toString();
    // Changing the owner in the loaded library is enough to make the first style look like another
    // user's.
    m.CurrentLibrary()->FindStyle(other)->SetOwner(QStringLiteral("someone.else@example.com"));
    QString refused;
    const auto keepOk = TComStyleLibraryManager::AlertOkProc;
    TComStyleLibraryManager::AlertOkProc = [&](const QString &AText) { refused = AText; };
    ClickDeleteOf(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refused.isEmpty(); }, KWait));
    EXPECT_EQ(refused, QStringLiteral("You cannot delete the style created by other people."));
    EXPECT_NE(panel->ItemOfStyle(other), nullptr);
    // Still row 1, because the refused style kept its place in row 0.
    ClickDeleteOf(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->ItemOfStyle(own) == nullptr; }, KWait));
    TComStyleLibraryManager::AlertOkProc = keepOk;
    TFrameComStyleLibrary::ConfirmDeleteProc = keepConfirm;
    // Two, although only one style went: the question comes before the check of the owner, so it
    // is asked for the refused style as well.
    EXPECT_EQ(asked, 2);
    EXPECT_NE(panel->ItemOfStyle(other), nullptr);
    // A separate library object is fetched from the index, so the marks are checked there and not
    // on the object the panel works with.
    std::unique_ptr<TStyleLibrary> stored = m.LibraryIndex().GetStyleLibrary(localID);
    ASSERT_TRUE(stored);
    ASSERT_NE(stored->FindStyle(own), nullptr);
    EXPECT_TRUE(stored->FindStyle(own)->IsDeleted()) << "a synchronised style stays, marked deleted";
    EXPECT_FALSE(stored->FindStyle(other)->IsDeleted());
}

} // namespace

namespace {

TEST_F(MainWindowStyleLibraryTest, ManagerDialogRenamesSyncsAndDeletesALibrary)
{
    Open();
    TBrimComponent *a = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 100, 100);
    ASSERT_TRUE(a);
    W->ActiveGroup()->SelNone(true);
    ClickOn(a);
    TFrameComStyleLibrary *panel = Panel();
    const auto keepNew = TFrameComStyleLibrary::NewLibraryProc;
    TFrameComStyleLibrary::NewLibraryProc = [](TLibraryRec &ARec) {
        ARec.Name = QStringLiteral("Brand");
        return true;
    };
    brim::test::UserClick(panel->Btn_AddLibrary, Qt::LeftButton);
    TFrameComStyleLibrary::NewLibraryProc = keepNew;
    TComStyleLibraryManager &m = TComStyleLibraryManager::I();
    ASSERT_EQ(m.LibraryIndex().Count(), 2);
    // Libraries are listed in the order they were added: index 0 is the default library, index 1
    // the new one.
    const QString brandID = m.LibraryIndex().GetItems(1)->ID;

    const auto keepEdit = TFormComStyleLibrarys::EditProc;
    const auto keepConfirm = TFormComStyleLibrarys::ConfirmDeleteProc;
    const auto keepAlert = TFormComStyleLibrarys::AlertProc;
    // These hooks answer for the edit dialog and the delete question. They are static like the
    // others, so they are put back after the dialog has closed.
    TFormComStyleLibrarys::EditProc = [](TLibraryRec &ARec) {
        ARec.Name = QStringLiteral("Brand 2");
        return true;
    };
    TFormComStyleLibrarys::ConfirmDeleteProc = [](bool &) { return true; };
    QStringList alerts;
    TFormComStyleLibrarys::AlertProc = [&](const QString &AText) { alerts << AText; };
    const TServiceSettingsProvider previous = CurrentServiceSettingsProvider();
    brim::test::AppService().PointClientAtService();

    bool checked = false;
    // The click on Btn_Manager further down returns only when the modal dialog is closed. The work
    // inside the dialog is therefore queued first and runs from the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TFormComStyleLibrarys *>(QApplication::activeModalWidget());
        if (!dlg) {
            ADD_FAILURE() << "no list dialog";
            return;
        }
        // Closes the dialog however the lambda is left. Without it a failed ASSERT would leave the
        // dialog open and the outer click would never return.
        const auto finish = qScopeGuard([&] { brim::test::UserClick(dlg->Btn_Ok, Qt::LeftButton); });
        // The account may hold libraries of earlier cases on the service too.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy() && dlg->RowOf(brandID) >= 0; }, KWait));
        // Remembered to compare with after the deletion, because the number of rows depends on
        // what the account already holds on the service.
        const int rows = dlg->Lst_Libs->count();
        const int row = dlg->RowOf(brandID);
        ASSERT_GE(row, 0);
        EXPECT_TRUE(dlg->RecAt(row)->IsNew);
        QDir().mkpath(BRIM_SCREENSHOT_DIR);
        dlg->grab().save(QStringLiteral(BRIM_SCREENSHOT_DIR "/style-library-list.png"));
        brim::test::UserClick(dlg->RowButton(row, QStringLiteral("edit")), Qt::LeftButton);
        // The new name has to be in both places: in the index and in the record the dialog keeps
        // for its row.
        EXPECT_EQ(m.LibraryIndex().ItemByID(brandID)->Name, QStringLiteral("Brand 2"));
        EXPECT_EQ(dlg->RecAt(row)->Name, QStringLiteral("Brand 2"));
        // The row's sync uploads the never-uploaded library.
        ClearToasts();
        brim::test::UserClick(dlg->RowButton(row, QStringLiteral("sync")), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy(); }, KWait));
        ASSERT_TRUE(alerts.isEmpty()) << alerts.join('|').toStdString();
        // The row is looked up again by ID after the sync, as the list may have been filled anew
        // and in another order.
        EXPECT_FALSE(dlg->RecAt(dlg->RowOf(brandID))->IsNew);
        EXPECT_FALSE(dlg->RecAt(dlg->RowOf(brandID))->LibID.isEmpty());
        EXPECT_FALSE(m.LibraryIndex().ItemByID(brandID)->LibID.isEmpty());
        EXPECT_EQ(LastToast(), QStringLiteral("Sync successfully."));
        brim::test::UserClick(dlg->RowButton(dlg->RowOf(brandID), QStringLiteral("del")), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->RowOf(brandID) < 0 && !dlg->IsBusy(); }, KWait));
        EXPECT_EQ(dlg->Lst_Libs->count(), rows - 1);
        EXPECT_EQ(LastToast(), QStringLiteral("Deleted successfully."));
        // An ASSERT that fails in a lambda leaves only the lambda. This flag, set as the last
        // step, tells the outer test that the whole sequence was run.
        checked = true;
    });
    brim::test::UserClick(panel->Btn_Manager, Qt::LeftButton);
    SetServiceSettingsProvider(previous);
    TURLHelper::LoadURLs(mslEnglish);
    TFormComStyleLibrarys::EditProc = keepEdit;
    TFormComStyleLibrarys::ConfirmDeleteProc = keepConfirm;
    TFormComStyleLibrarys::AlertProc = keepAlert;
    EXPECT_TRUE(checked);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('|').toStdString();
    // Only the default library is left. The deletion has to reach the index, the library's folder
    // and the panel's box, which again holds "All styles" and one library.
    EXPECT_EQ(m.LibraryIndex().Count(), 1);
    EXPECT_EQ(m.LibraryIndex().ItemByID(brandID), nullptr);
    EXPECT_FALSE(QDir(m.LibraryIndex().LibraryPath() + brandID).exists());
    EXPECT_EQ(panel->Cmb_Library->count(), 2);
}

} // namespace

namespace {

// The member's own default library and the one another member shared, both
// named "Default style library": the box tells them apart by the owner.
TEST_F(MainWindowStyleLibraryTest, LibrariesOfOneNameAreToldApartByTheirOwner)
{
    Open();
    TComStyleLibraryManager &m = TComStyleLibraryManager::I();
    m.ValidateLoad();
    const QString name = QStringLiteral("Default style library");
    const QString owner = QStringLiteral("team.owner@brimlake.test");
    // The member's own default library is there from the first sign-in.
    ASSERT_NE(m.LibraryIndex().First(), nullptr);
    ASSERT_EQ(m.LibraryIndex().First()->Name, name);
    TLibraryRec shared;
    shared.Name = name;
    // AddLibrary writes the new ID into the record it is given, which is why shared.ID can be used
    // afterwards.
    m.AddLibrary(shared);
    // The second came from the team owner, as a sync of shared libraries brings it.
    m.LibraryIndex().ItemByID(shared.ID)->OwnerEmail = owner;
    // The owner was set on the record in the index. Saving and loading again makes the manager
    // work from what is stored, as it would after a real sync.
    m.LibraryIndex().Save();
    m.Load();

    TBrimComponent *button = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 100, 100);
    ASSERT_TRUE(button);
    W->ActiveGroup()->SelNone(true);
    ClickOn(button);
    TFrameComStyleLibrary *panel = Panel();
    ASSERT_TRUE(panel && panel->isVisible());
    QComboBox *box = panel->Cmb_Library;
    // The box is opened with a click, so its entries are read as the user would find them.
    brim::test::UserClick(box, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->view()->isVisible(); }, KWait));
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    // Escape closes the drop-down without choosing an entry.
    QTest::keyClick(box->view(), Qt::Key_Escape);
    // The plain name may stand there once, for the member's own library. The shared one has to
    // carry its owner in brackets after the name.
    EXPECT_EQ(entries.count(name), 1) << entries.join(u'|').toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("%1 (%2)").arg(name, owner))) << entries.join(u'|').toStdString();
    // A set drops repeated texts, so equal sizes mean that no text occurs twice.
    EXPECT_EQ(QSet<QString>(entries.cbegin(), entries.cend()).size(), entries.size()) << "no two entries read alike";
}

// Runs ADrive once on the first modal dialog of type T (polled, so that it
// also finds a dialog opened from inside another one).
template <class T>
std::unique_ptr<QTimer> StyleShareDriveDialog(bool &ADone, std::function<void(T *)> ADrive)
{
    // The returned timer does the polling, so the caller has to keep it: once it is destroyed, no
    // dialog is driven any more.
    return brim::test::DriveModal<T>(ADone, std::move(ADrive));
}

TEST_F(MainWindowStyleLibraryTest, TheOwnerSharesALibraryWithATeamMemberWhoseSyncBringsItIn)
{
    using brim::test::AppService;
    Open();
    TBrimComponent *a = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 100, 100);
    ASSERT_TRUE(a);
    a->SetComponentPropValue(QStringLiteral("Radius"), 9);
    W->ActiveGroup()->SelNone(true);
    ClickOn(a);
    TFrameComStyleLibrary *panel = Panel();
    ClickTile(panel->AddItem());
    ASSERT_EQ(panel->Lst_Styles->count(), 2);
    TComStyleLibraryManager &m = TComStyleLibraryManager::I();
    const QString ownerEmail = m.SignedInEmail();
    ASSERT_FALSE(ownerEmail.isEmpty());

    const TServiceSettingsProvider previous = CurrentServiceSettingsProvider();
    const QString ownerToken = UHttpUtilsEx::Token();
    const auto keepAlert = TComStyleLibraryCloudManager::AlertProc;
    // Runs on any way out of the test, a failed ASSERT included. The provider is put back before
    // the URLs are loaded, so that they are built from the restored settings.
    const auto restore = qScopeGuard([&] {
        UHttpUtilsEx::SetToken(ownerToken);
        SetServiceSettingsProvider(previous);
        TURLHelper::LoadURLs(mslEnglish);
        TComStyleLibraryCloudManager::AlertProc = keepAlert;
    });
    TComStyleLibraryCloudManager::AlertProc = [](const QString &) {};
    AppService().PointClientAtService();
    brim::test::UserClick(panel->Btn_Sync, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m.IsSyncing(); }, KWait));
    const TLibraryRec *lib = m.LibraryIndex().First();
    ASSERT_TRUE(lib && !lib->LibID.isEmpty());
    // Copies, because lib points into the index, whose records may change while the dialogs are
    // open.
    const QString localID = lib->ID, cloudID = lib->LibID, libName = lib->Name;

    // The member: a second account in the owner's team.
    const QString member = QStringLiteral("style.member@brimlake.test");
    ASSERT_TRUE(AppService().RegisterAccount(member, QStringLiteral("member-secret-1")));
    const QString memberToken = AppService().LoginToken(member, QStringLiteral("member-secret-1"));
    ASSERT_FALSE(memberToken.isEmpty());
    ASSERT_TRUE(AppService().MakeTeam(QStringLiteral("Main Team"), ownerEmail, {memberToken}));
    // Stays 0 until the member is found in the selection dialog, so the guard below removes nobody
    // if the test ends earlier. That guard is declared after restore and so runs before it, while
    // the client still points at the service.
    qint64 memberID = 0;
    // Leaves the team as it was for the other cases.
    const auto leave = qScopeGuard([&] {
        if (memberID)
            AppService().Call(QStringLiteral("/team/removemember"),
                              {{QStringLiteral("userID"), QString::number(memberID)}}, ownerToken);
    });

    bool listed = false, shared = false, picked = false;
    // The two inner timers are held out here, because they are created inside the callbacks of the
    // outer dialogs and have to live until their own dialogs have been driven. The dialogs nest:
    // the list opens the share dialog, which opens the member selection. Each timer is started
    // just before the click that opens its dialog.
    std::unique_ptr<QTimer> pickDriver, shareDriver;
    auto listDriver = StyleShareDriveDialog<TFormComStyleLibrarys>(listed, [&](TFormComStyleLibrarys *dlg) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsBusy() && dlg->RowOf(localID) >= 0; }, KWait));
        const int row = dlg->RowOf(localID);
        // The count before sharing, to compare with the 1 that the list has to show afterwards.
        EXPECT_EQ(dlg->RecAt(row)->SharedCount, 0);
        QPushButton *share = dlg->RowButton(row, QStringLiteral("share"));
        ASSERT_TRUE(share);
        ASSERT_TRUE(share->isVisible());
        ASSERT_TRUE(share->isEnabled());
        shareDriver = StyleShareDriveDialog<TFrm_EnterpriseStyleShareDlg>(shared, [&](TFrm_EnterpriseStyleShareDlg *s) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return s->IsLoaded() && !s->IsBusy(); }, KWait));
            EXPECT_EQ(s->windowTitle(), QStringLiteral("Share style library"));
            EXPECT_EQ(s->Lab_Name->text(), libName);
            EXPECT_EQ(s->Lst_User->count(), 0);
            EXPECT_TRUE(s->Lab_NoMember->isVisible());
            pickDriver = StyleShareDriveDialog<TFrm_EnterpriseSelectMemberDlg>(picked, [&](TFrm_EnterpriseSelectMemberDlg *p) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !p->IsLoading(); }, KWait));
                int at = -1;
                for (int i = 0; i < p->Lst_Members->count(); ++i) {
                    // The cast relies on this list being filled with TMemberListBoxItem objects
                    // only.
                    const TEnterpriseMember &info = static_cast<TMemberListBoxItem *>(p->Lst_Members->item(i))->MemberInfo();
                    EXPECT_NE(info.FEmail, ownerEmail) << "the owner is not offered";
                    if (info.FEmail == member) {
                        at = i;
                        // Noted as soon as the member is found, so the clean-up works even if a
                        // later step fails.
                        memberID = info.FID;
                    }
                }
                ASSERT_GE(at, 0);
                brim::test::UserClick(p->Lst_Members->viewport(), Qt::LeftButton, {},
                                  p->Lst_Members->visualItemRect(p->Lst_Members->item(at)).center());
                brim::test::UserClick(p->Btn_OK, Qt::LeftButton);
            });
            brim::test::UserClick(s->Btn_Add, Qt::LeftButton);
            // The click on Btn_Add returns after the selection dialog has closed, so the flag can
            // be checked right away. The sharing itself still goes on, hence the wait for IsBusy.
            ASSERT_TRUE(picked);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !s->IsBusy(); }, KWait));
            EXPECT_EQ(s->LastToast(), QStringLiteral("Shared successfully."));
            ASSERT_EQ(s->Lst_User->count(), 1);
            EXPECT_EQ(s->Lab_ShareCount->text(), QStringLiteral("1 shares"));
            EXPECT_FALSE(s->Lab_NoMember->isVisible());
            // An empty rectangle would mean that the member is in the list but has no visible row.
            EXPECT_FALSE(s->Lst_User->visualItemRect(s->Lst_User->item(0)).isEmpty());
            QDir().mkpath(BRIM_SCREENSHOT_DIR);
            QCoreApplication::processEvents(); // the list lays its rows out late
            s->grab().save(QStringLiteral(BRIM_SCREENSHOT_DIR "/style-library-share.png"));
            brim::test::UserClick(s->Btn_Close, Qt::LeftButton);
        });
        brim::test::UserClick(share, Qt::LeftButton);
        ASSERT_TRUE(shared);
        EXPECT_EQ(dlg->RecAt(dlg->RowOf(localID))->SharedCount, 1) << "the list reads the new count";
        brim::test::UserClick(dlg->Btn_Ok, Qt::LeftButton);
    });
    brim::test::UserClick(panel->Btn_Manager, Qt::LeftButton);
    // Failures inside the callbacks do not end this test by themselves, so the three flags are
    // checked here to make sure that each dialog was reached.
    ASSERT_TRUE(listed);
    ASSERT_TRUE(shared);
    ASSERT_TRUE(picked);

    // The member's client: a sync of all libraries brings the library in.
    QTemporaryDir memberDir;
    // An index in a temporary folder stands for the member's own computer. It starts empty, so a
    // library found in it later can only have come from the service.
    TStyleLibraryIndex memberIndex(memberDir.filePath(QStringLiteral("styles")));
    QDir().mkpath(memberIndex.LibraryPath());
    // From here on requests are made as the member. The guard at the top gives the owner's token
    // back.
    UHttpUtilsEx::SetToken(memberToken);
    {
        TComStyleLibraryCloudManager cloud(&memberIndex, member);
        bool done = false;
        QString failure;
        TComStyleLibraryCloudManager::AlertProc = [&](const QString &) { done = true; };
        // The sync can end in two ways: with a message through AlertProc, or through the second
        // callback with the text of a failure. Both set done, so the wait also stops on a failure,
        // and the text then tells why.
        cloud.SyncAllLibs([] {}, [&](const QString &AText) { failure = AText, done = true; }, [](const QString &) {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, KWait));
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        // Lets the event loop run once more before cloud is destroyed at the end of the block.
        QTest::qWait(1);
    }
    // Reads the index from the folder again, so the checks below are about what the sync has
    // stored.
    memberIndex.Load();
    const TLibraryRec *got = nullptr;
    // Searched by the ID the service gave, which the owner's and the member's copies share; the
    // local ID is not relied on.
    for (const auto &r : memberIndex.LibraryList())
        if (r->LibID == cloudID)
            got = r.get();
    ASSERT_TRUE(got) << "the shared library reached the member";
    EXPECT_EQ(got->Name, libName);
    // Compared in lower case, so that a different spelling of the same account does not count.
    EXPECT_EQ(got->OwnerEmail.toLower(), ownerEmail.toLower());
    std::unique_ptr<TStyleLibrary> styles = memberIndex.GetStyleLibrary(got->ID);
    ASSERT_TRUE(styles);
    int live = 0;
    // Styles marked as deleted count as 0. One live style is left, the one the owner added with
    // the add tile.
    for (TComStyleEntry *e : styles->AllEntries())
        live += e->IsDeleted() ? 0 : 1;
    EXPECT_EQ(live, 1);
}

} // namespace
