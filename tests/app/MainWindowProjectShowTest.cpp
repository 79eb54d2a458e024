// What the main window does around a shown project: the page size and
// project parameters written back into the document, the component lists of
// the project's platform, the types a repeater refuses, the page titles of
// content panel items, the cloud sync badge and the "not available" hint.
#include <QMenu>
#include <QMoveEvent>

#include "MainWindowFixture.h"
#include "app/FormMain.h"
#include "app/FormMainActionEnabling.h"
#include "app/UMainFeatures.h"
#include "app/UMainManager.h"
#include "components/basic/UBrimComContainers.h"
#include "components/basic/UBrimContentPanel.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimGaper.h"
#include "editor/UBrimPageWorker.h"
#include "interactions/UBrimLinksData.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxlib/kit/VxAction.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimDocumentParams.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "navigation/UBrimProjectTree.h"
#include "platform/ShellLauncher.h"
#include "support/UserInput.h"
#include "vx/VxTestUtil.h"

#include <QApplication>
#include <QGraphicsView>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <cmath>

namespace {

using brim::test::MainWindowFixture;

// Drives a shown main window and compares what it displays with what the page worker, the
// project's document and the action objects hold. Most tests open a project through the fixture,
// act on the window or its managers, and read the result back from the other side. The rule table
// for the sync badge needs no window and feeds a plain state to the evaluator instead. The
// interface language, the component platform and the open hook outlive a single test, so each is
// put back after use: the language in TearDown, the other two inside the tests that set them.
class MainWindowProjectShowTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The window is shown only after the base set-up. QWidget::isVisible is true only when the
        // ancestors are shown too, so the visibility checks below would mean nothing on a window
        // still hidden.
        MainWindowFixture::SetUp();
        ShowWindow();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // The language manager is used here after the fixture is torn down, so it must not depend
        // on the window. One test ends in ja-JP; without this switch the next test would start in
        // Japanese.
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
    }
    // Every component type the library lists offer.
    QStringList LibraryTypes() const
    {
        // Only the basic list and the lists inside the callout count as library lists; any other
        // QListWidget of the window is skipped. The type name is read from Qt::UserRole, not from
        // the item's visible text, which keeps the result independent of the language. Duplicates
        // are kept, as callers only ask whether a type is contained.
        QStringList types;
        for (QListWidget *list : Window->findChildren<QListWidget *>())
            if (list == static_cast<QListWidget *>(Window->Lst_BasicComs) ||
                Window->CalloutRectangle_Coms->isAncestorOf(list))
                for (int i = 0; i < list->count(); ++i)
                    types << list->item(i)->data(Qt::UserRole).toString();
        return types;
    }
    // Rounds each side to the nearest whole pixel, halves away from zero: 1110.6 becomes 1111,
    // where a bare int cast would cut it to 1110 and the comparison with the document would be off
    // by one.
    static QSize Rounded(const QSizeF &ASize)
    {
        return QSize(int(std::lround(ASize.width())), int(std::lround(ASize.height())));
    }
};

// ---------------------------------------------------------------- page size into the document

TEST_F(MainWindowProjectShowTest, OpeningWritesTheContentSizeAndParametersIntoTheDocument)
{
    TBrimPageWorker *w = OpenNewProject(QStringLiteral("Sizes.bl"), {QStringLiteral("--platform"), QStringLiteral("desktop"),
                                                                    QStringLiteral("--size"), QStringLiteral("1111x777")});
    ASSERT_NE(w, nullptr);
    TBrimPageDocument *pageDoc = w->CurrentPage()->PageDocument();
    // Compared with the worker's content size, not with 1111x777, so the check holds whatever the
    // worker makes of the requested size.
    EXPECT_EQ(pageDoc->PageSize(), Rounded(w->GetContentSize()));
    EXPECT_NE(pageDoc->DefaultPageSize(), QSize(0, 0));
    // A reference into the document's own parameters; the two checks below set it against the
    // worker's parameters to show that both sides agree after opening.
    const TBrimProjectParams &stored = Window->ProjectManager()->Document()->ProjectParam()->Params;
    EXPECT_EQ(stored.BrimPlatform, w->ProjectParams().BrimPlatform);
    EXPECT_EQ(stored.FDefaultPageSize, w->ProjectParams().FDefaultPageSize);
}

// Goes through DoCreateNewProject instead of opening a file. One window creates three projects in
// a row, so each round must also replace the size and parameters of the project before it.
TEST_F(MainWindowProjectShowTest, ANewProjectStoresItsPageSizeAtOnce)
{
    struct Case
    {
        TBrimPlatform Platform;
        QSize Size;
    };
    const Case cases[] = {{MtWeb, QSize(1280, 900)}, {MtDesktop, QSize(1024, 640)}, {MtMobile, QSize(375, 667)}};
    for (const Case &c : cases) {
        TBrimProjectParams params;
        params.BrimPlatform = c.Platform;
        params.FDefaultPageSize = c.Size;
        params.FBackgroundColor = 0xFFFFFFFF;
        ASSERT_TRUE(Window->DoCreateNewProject(params, false, ptPersonalProject)) << int(c.Platform);
        // Worker, page and document are fetched anew in each round, because pointers taken from
        // the previous project say nothing about the new one.
        TBrimPageWorker *w = Window->PageWorker();
        ASSERT_TRUE(w && w->CurrentPage());
        TBrimPageDocument *pageDoc = w->CurrentPage()->PageDocument();
        EXPECT_EQ(pageDoc->PageSize(), Rounded(w->GetContentSize())) << int(c.Platform);
        // isEmpty is true when either side is zero or less. Without this check the equality above
        // would also hold if document and worker both had 0x0.
        EXPECT_FALSE(pageDoc->PageSize().isEmpty()) << int(c.Platform);
        EXPECT_EQ(Window->ProjectManager()->Document()->ProjectParam()->Params.FDefaultPageSize,
                  w->ProjectParams().FDefaultPageSize)
            << int(c.Platform);
    }
}

// ---------------------------------------------------------------- component library

TEST_F(MainWindowProjectShowTest, TheLibraryOffersTheTypesOfTheProjectsPlatform)
{
    struct Case
    {
        const char *Platform;
        TBrimPlatform Expected;
        bool HasAlertWindow; // mobile only
        bool HasPhoneFrame;  // desktop, web and blank only
    };
    // The order makes the lists change both ways: from mobile to web AlertWindow must go and
    // IPhone2 must come, and from web to pad the reverse. Lists left over from the project before
    // would fail both checks.
    const Case cases[] = {{"mobile", MtMobile, true, false}, {"web", MtWeb, false, true}, {"pad", MtPad, true, false}};
    int n = 0;
    for (const Case &c : cases) {
        // The counter gives each project its own file name: Lib1.bl, Lib2.bl, Lib3.bl.
        ASSERT_NE(OpenNewProject(QStringLiteral("Lib%1.bl").arg(++n), {QStringLiteral("--platform"), QLatin1String(c.Platform)}),
                  nullptr)
            << c.Platform;
        EXPECT_EQ(ComModelManager().Platforms(), c.Expected) << c.Platform;
        const QStringList types = LibraryTypes();
        EXPECT_EQ(types.contains(QStringLiteral("AlertWindow")), c.HasAlertWindow) << c.Platform;
        EXPECT_EQ(types.contains(QStringLiteral("IPhone2")), c.HasPhoneFrame) << c.Platform;
        // Button is expected on all three platforms. It shows that the lists were filled at all,
        // so that a type not found above is really left out and not just part of an empty list.
        EXPECT_TRUE(types.contains(QStringLiteral("Button"))) << c.Platform;
    }
    // The model manager is not owned by the window, and the last round leaves it on the pad
    // platform. It is set back so that later tests do not inherit that.
    ComModelManager().SetPlatforms(MtMobile);
}

TEST_F(MainWindowProjectShowTest, ARepeaterRefusesContainersFromTheLibrary)
{
    TBrimPageWorker *w = OpenNewProject(QStringLiteral("Repeat.bl"), {QStringLiteral("--platform"), QStringLiteral("web")});
    ASSERT_NE(w, nullptr);
    TBrimComponent *repeater = Window->CreateLibraryCom(QStringLiteral("Repeater"), QPointF(10, 10), true);
    ASSERT_NE(repeater, nullptr);
    // CreateLibraryCom returns a general component, while EditGroup needs a group; the cast also
    // proves that a repeater is one.
    auto *group = dynamic_cast<TBrimGroup *>(repeater);
    ASSERT_NE(group, nullptr);
    // Editing a repeater first shows its tip.
    vxtest::WhenModal([](QWidget *ATip) { QTest::keyClick(ATip, Qt::Key_Return); });
    // The key press for the tip has to be arranged before this call, because a modal dialog holds
    // the caller until it is closed.
    w->EditGroup(group, false, nullptr);
    // An active group other than the root is the sign that editing has begun. Without it the loop
    // below would try the types on the page itself.
    ASSERT_NE(Window->GetActiveGroup(), w->RootGroup());

    struct Case
    {
        const char *Type;
    };
    const Case cases[] = {{"Panel"}, {"ContentPanel"}, {"Repeater"}, {"ScrollView"}, {"PopupPanel"}, {"ImageCarousel"}};
    for (const Case &c : cases) {
        // The count is taken before each attempt, because a null result alone would not reveal an
        // item that was refused but still left in the group.
        const int before = Window->GetActiveGroup()->Items().size();
        TBrimComponent *com = Window->CreateLibraryCom(QLatin1String(c.Type), QPointF(4, 4), false);
        EXPECT_EQ(com, nullptr) << c.Type;
        EXPECT_EQ(Window->GetActiveGroup()->Items().size(), before) << c.Type;
    }

    // Outside the repeater the same types are welcome.
    for (int i = 0; i < 4 && Window->GetActiveGroup() != w->RootGroup(); ++i)
        w->EndEditGroup(Window->GetActiveGroup(), false, nullptr);
    // The loop above leaves at most four levels of editing. If a group does not close, the test
    // ends here instead of looping for ever.
    ASSERT_EQ(Window->GetActiveGroup(), w->RootGroup());
    // The same table is used again on the same page, which shows that the refusals came from the
    // repeater and not from the types or the web platform.
    for (const Case &c : cases) {
        EXPECT_NE(Window->CreateLibraryCom(QLatin1String(c.Type), QPointF(300, 300), false), nullptr) << c.Type;
    }
}

// ---------------------------------------------------------------- content panel titles

TEST_F(MainWindowProjectShowTest, ContentPanelItemsTakeTheTitleOfTheIncludedPage)
{
    TBrimPageWorker *w = OpenNewProject(QStringLiteral("Panels.bl"), {QStringLiteral("--platform"), QStringLiteral("web")});
    ASSERT_NE(w, nullptr);
    TBrimPage *home = w->CurrentPage();
    Main()->ProjectAction()->NewPage();
    TBrimPage *other = nullptr;
    // Keeps the last page that is not the home page; with a single page added, that is the new
    // one.
    for (TBrimPage *p : Window->ProjectManager()->Document()->GetAllPages())
        if (p != home)
            other = p;
    ASSERT_NE(other, nullptr);
    // Adding a page may have moved the worker to it. The panel has to be made on the home page,
    // since the last part of the test relies on home being the panel's own page.
    if (w->CurrentPage() != home)
        w->LoadPage(home, false, true);
    ASSERT_EQ(w->CurrentPage(), home);
    // The title is set before the link is made, because the item is expected to take it when the
    // link is applied.
    other->SetTitle(QStringLiteral("Checkout"));

    auto *panel = dynamic_cast<TBrimContentPanel *>(Window->CreateLibraryCom(QStringLiteral("ContentPanel"), QPointF(20, 20), false));
    ASSERT_NE(panel, nullptr);
    // A panel fresh from the library must already have a selected item; the links below are
    // checked on that one.
    auto *item = dynamic_cast<TBrimScrollArea *>(panel->SelectedItem());
    ASSERT_NE(item, nullptr);
    TBrimLink link;
    link.SetTargetPageID(other->ID());
    // The link is passed by address because the call may write to it, as the refused case further
    // down shows.
    panel->SetLinktoChildren(&link);
    EXPECT_EQ(item->Alias(), QStringLiteral("Checkout"));
    EXPECT_EQ(item->Caption(), QStringLiteral("Checkout"));

    // The panel's own page cannot be included: the item keeps what it had.
    link.SetTargetPageID(home->ID());
    panel->SetLinktoChildren(&link);
    // The refused call writes the former target back into the caller's link: it goes in with the
    // home page's ID and comes out with the other page's. A caller therefore has to read the link
    // again after the call.
    EXPECT_EQ(link.TargetPageID(), other->ID());
    EXPECT_EQ(item->Alias(), QStringLiteral("Checkout"));
}

// ---------------------------------------------------------------- sync badge

TEST_F(MainWindowProjectShowTest, TheSyncBadgeSitsOnTheSyncButtonAndLetsClicksThrough)
{
    QWidget *button = Window->Control(QStringLiteral("Btn_SyncProject"));
    ASSERT_NE(button, nullptr);
    QWidget *badge = Window->SyncStateBadge();
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(Window->SyncStateButton(), nullptr);
    // Lets pending layout and move events run, so that button and badge are where they belong
    // before their geometry is read.
    QApplication::processEvents();
    // The badge is a sibling of the button, not its child, so both use the same parent coordinates
    // and can be compared directly.
    EXPECT_EQ(badge->parentWidget(), button->parentWidget());
    // For a button at x 100, y 10 and 40 wide, the badge is at 125, 5 and measures 20x20: it
    // covers the last 15 pixels of the button's width and stands out 5 pixels to the right and 5
    // above.
    EXPECT_EQ(badge->geometry(), QRect(button->x() + button->width() - 15, button->y() - 5, 20, 20));
    // The badge lies over a corner of the button and would otherwise take the clicks made there.
    EXPECT_TRUE(badge->testAttribute(Qt::WA_TransparentForMouseEvents));
    // No project has been opened in this test yet, hence no state.
    EXPECT_EQ(Window->SyncStateButton()->SyncState(), SyNone);
    // It follows the button when the toolbar lays it out anew.
    const QPoint old = button->pos();
    button->move(old + QPoint(7, 3));
    // A hidden toolbar gets its move event only when shown: send it now.
    QMoveEvent moved(button->pos(), old);
    // sendEvent delivers at once, unlike postEvent, so the position can be checked on the next
    // line without running the event loop.
    QApplication::sendEvent(button, &moved);
    EXPECT_EQ(badge->pos(), button->pos() + QPoint(button->width() - 15, -5));
}

TEST_F(MainWindowProjectShowTest, TheBadgeFollowsTheCloudStateAndTheProjectsSyncNotice)
{
    TSyncButton *badge = Window->SyncStateButton();
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(OpenNewProject(QStringLiteral("Sync.bl")), nullptr);
    Window->ActionListUpdate();
    // A personal project just opened is "changed" until a sync finds it in
    // step (this test program's service address answers no cloud check).
    EXPECT_EQ(badge->SyncState(), SyChange);

    // The test calls this callback itself, in place of a running sync, so it must have been set
    // when the project was opened.
    ASSERT_TRUE(Window->ProjectManager()->OnSyncStateChange);
    Window->ProjectManager()->OnSyncStateChange(psNeedSync);
    EXPECT_EQ(badge->SyncState(), SyChange);
    // The update works the badge out again; it must come to the same state as the notice and not
    // undo it.
    Window->ActionListUpdate();
    EXPECT_EQ(badge->SyncState(), SyChange);
    // psNone means that nothing is left to sync, so the badge shows "finished" and not its empty
    // state.
    Window->ProjectManager()->OnSyncStateChange(psNone);
    EXPECT_EQ(badge->SyncState(), SyFinish);
}

// Checks the rules as plain functions. A row sets the state that goes in, whether Act_Preview must
// be enabled, and the badge state for the cloud state.
TEST(SyncBadgeRules, CloudStateAndPreview)
{
    struct Case
    {
        bool Team;
        bool HasManager;
        // Rows without a manager carry -1 here. The badge is compared only in rows with a manager,
        // so their last column is not consulted.
        int State;
        bool Running;
        bool TeamRunning;
        bool Preview;
        TSyncState Badge;
    };
    // Preview goes off in just two rows: a personal project while the personal sync runs, and a
    // team project while the team sync runs. The rows with the flag of the other kind keep it on,
    // which shows that Team decides which flag counts.
    const Case cases[] = {
        {false, false, -1, false, false, true, SyNone},  // no manager
        {false, true, 0, false, false, true, SyFinish},  // in sync
        {false, true, 1, false, false, true, SyChange},  // changed
        {false, true, 2, false, false, true, SyNone},    // anything else
        {false, true, 0, true, false, false, SyFinish},  // a sync runs
        {false, false, -1, false, true, true, SyNone},   // a team flag in a personal project
        {true, true, 0, true, false, true, SyFinish},    // a team project ignores the personal manager
        {true, false, -1, false, true, false, SyNone},   // a team sync runs
    };
    for (const Case &c : cases) {
        TActionEnableState s;
        s.Team = c.Team;
        s.HasCloudManager = c.HasManager;
        s.CloudProjectState = c.State;
        s.CloudSyncRunning = c.Running;
        s.TeamSyncRunning = c.TeamRunning;
        // Starts as the opposite of the expected value, so a row also fails when the rules hold no
        // entry for enabling Act_Preview.
        bool preview = !c.Preview;
        // The loop does not stop at the first match: if several rules set this property, the last
        // one counts.
        for (const TActionRule &r : EvaluateActionRules(s))
            if (QLatin1String(r.Target) == QLatin1String("Act_Preview") && r.Prop == TActionProp::Enabled)
                preview = r.Value;
        // The flags are printed without gaps, in the order of the struct: the fifth row would
        // appear as 01010.
        EXPECT_EQ(preview, c.Preview) << c.Team << c.HasManager << c.State << c.Running << c.TeamRunning;
        if (c.HasManager) {
            EXPECT_EQ(SyncButtonStateFor(c.State), c.Badge) << c.State;
        }
    }
}

// ---------------------------------------------------------------- "not available"

TEST_F(MainWindowProjectShowTest, UnavailableCommandsSpeakTheInterfaceLanguage)
{
    struct Case
    {
        const char *Language;
        const char *Hint;
    };
    // The hints are UTF-8 literals and must be read with fromUtf8; QLatin1String would turn each
    // byte into a character of its own. It is enough for the language codes, which are plain
    // ASCII.
    const Case cases[] = {{"ja-JP", "この機能はこのバージョンではまだ使用できません。"},
                          {"zh-CN", "此功能在当前版本中尚不可用。"},
                          {"zh-TW", "此功能在目前版本中尚未提供。"},
                          {"en-US", "This feature is not available in this version yet."}};
    for (const Case &c : cases) {
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QLatin1String(c.Language))) << c.Language;
        // Makes the window take up its texts in the new language, so that the tooltips read below
        // are not those of the round before.
        Window->InitStringResource();
        // The hint is the language's own; the commands once left out do not carry it.
        EXPECT_EQ(MainFeatureNotAvailableHint(), QString::fromUtf8(c.Hint)) << c.Language;
        for (const char *name : {"Act_ShowPropWindow", "Act_EnterpriseTeam", "Act_CloudProjectHelp", "Act_ImportSketch"})
            EXPECT_NE(Window->Action(QLatin1String(name))->toolTip(), QString::fromUtf8(c.Hint)) << c.Language << " " << name;
        // An action that works keeps its own hint.
        EXPECT_NE(Window->Action(QStringLiteral("Act_ProjectSave"))->toolTip(), QString::fromUtf8(c.Hint));
    }
}

// The hook is a free function with no test object to write to, so the addresses it receives are
// kept in a static list. The list outlives the test, and whoever uses it has to clear it first.
QStringList &ProjectShowOpened()
{
    static QStringList list;
    return list;
}

// Notes the address and answers true, so that a test can count and read what a command asked to
// open.
bool ProjectShowOpenHook(const QString &AUrl)
{
    ProjectShowOpened() << AUrl;
    return true;
}

// Commands that by design do nothing, and entries that by design stay
// hidden, are no "not available" commands: the main menu and the page menu
// a user opens do not show the hidden ones, and running the others changes
// nothing. The hidden design-file import command still opens its help page.
TEST_F(MainWindowProjectShowTest, EntriesThatDoNothingOrStayHiddenBehaveAsDesigned)
{
    ProjectShowOpened().clear();
    brim::platform::SetOpenHookForTests(&ProjectShowOpenHook);
    // The guard removes the hook even when an ASSERT leaves the test early. It needs a name: an
    // unnamed guard would be destroyed at the end of this statement and unhook at once.
    const auto unhook = qScopeGuard([] { brim::platform::SetOpenHookForTests(nullptr); });
    ASSERT_NE(OpenNewProject(QStringLiteral("Quiet.bl")), nullptr);
    Window->ActionListUpdate();
    for (const char *name : {"Act_EnterpriseTeam", "Act_ShowPropWindow", "Act_ImportSketch"}) {
        TAcrossAction *a = Window->Action(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        // A property that was never set reads as an invalid QVariant, whose toBool is false, so an
        // action nobody marked passes.
        EXPECT_FALSE(a->property("unavailable").toBool()) << name;
        EXPECT_NE(a->toolTip(), MainFeatureNotAvailableHint()) << name;
    }
    for (const char *name : {"Mu_TeamManager", "Mu_ProjectImportPicturePages"}) {
        EXPECT_FALSE(Window->MenuEntry(QLatin1String(name))->property("unavailable").toBool()) << name;
        EXPECT_NE(Window->MenuEntry(QLatin1String(name))->toolTip(), MainFeatureNotAvailableHint()) << name;
    }
    EXPECT_FALSE(Window->Control(QStringLiteral("SBtn_PropPanel"))->isVisible());

    // Team management and the property-window command run nothing.
    TBrimDocument *doc = Window->ProjectManager()->Document();
    // Opening a project may leave the document marked as modified; it is cleared so that the check
    // after the commands sees only what they did.
    doc->SetIsModified(false);
    // The starting number of top-level windows. It is compared after the events have run, which
    // also catches a window that opens without being modal.
    const int windows = int(QApplication::topLevelWidgets().size());
    for (const char *name : {"Act_EnterpriseTeam", "Act_ShowPropWindow"})
        Window->Action(QLatin1String(name))->trigger();
    Window->MenuEntry(QStringLiteral("Mu_TeamManager"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windows);
    EXPECT_TRUE(ProjectShowOpened().isEmpty());
    EXPECT_FALSE(doc->IsModified());

    // The main menu as a user opens it shows neither hidden entry.
    QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
    brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 60000));
    // The cast gives both elements the type QAction pointer, which the braced list needs to have a
    // single element type.
    for (QAction *entry : {static_cast<QAction *>(Window->Action(QStringLiteral("Act_ImportSketch"))),
                           Window->MenuEntry(QStringLiteral("Mu_TeamManager"))}) {
        // The entry has to be in the menu, otherwise the two checks below would pass for an action
        // that was never added.
        ASSERT_TRUE(main->actions().contains(entry)) << entry->objectName().toStdString();
        EXPECT_FALSE(entry->isVisible()) << entry->objectName().toStdString();
        // QMenu gives no valid rectangle for a hidden action, so the entry takes up no row or gap
        // either.
        EXPECT_FALSE(main->actionGeometry(entry).isValid()) << entry->objectName().toStdString();
    }
    // An open popup menu takes the mouse input, so it has to be closed before the right click in
    // the tree.
    main->hide();

    // The page menu a right click opens has no entry for pages made from pictures.
    auto *tree = dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display());
    ASSERT_NE(tree, nullptr);
    TBrimTreeViewItem *page = tree->FindTreeViewItem(doc->GetAllPages().first());
    ASSERT_NE(page, nullptr);
    QMenu *pages = Window->Menu(QStringLiteral("Pop_Projects"));
    // The click goes to the viewport, the widget that shows the rows, at the middle of the first
    // page's row.
    ASSERT_TRUE(brim::test::UserClickThroughWindow(tree->viewport(), Qt::RightButton, tree->ItemRect(page).center()));
    ASSERT_TRUE(QTest::qWaitFor([pages] { return pages->isVisible(); }, 60000));
    QAction *pictures = Window->MenuEntry(QStringLiteral("Mu_ProjectImportPicturePages"));
    EXPECT_TRUE(pages->actions().contains(pictures));
    EXPECT_FALSE(pictures->isVisible());
    EXPECT_FALSE(pages->actionGeometry(pictures).isValid());
    pages->hide();

    // The hidden design-file import command opens its help page when run.
    Window->Action(QStringLiteral("Act_ImportSketch"))->trigger();
    // The list was still empty after the commands above, so one entry means that this command
    // opened exactly one address. The assertion also protects first() below, which must not be
    // called on an empty list.
    ASSERT_EQ(ProjectShowOpened().size(), 1);
    // Only the end of the address is compared, which leaves the host open.
    EXPECT_TRUE(ProjectShowOpened().first().endsWith(QStringLiteral("/articles/import-design")))
        << ProjectShowOpened().first().toStdString();
}

TEST_F(MainWindowProjectShowTest, MarkingAnActionKeepsItOffThroughTheRules)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("Marks.bl")), nullptr);
    TAcrossAction *selAll = Window->Action(QStringLiteral("Act_SelAllCom"));
    ASSERT_NE(selAll, nullptr);
    // Selecting all needs something to select: the button makes the rules enable the action, and
    // the assertion below confirms it before the action is marked.
    Window->PageWorker()->ActiveGroup()->CreateNewCom(QStringLiteral("Button"), QPointF(5, 5), false, QString());
    Window->ActionListUpdate();
    ASSERT_TRUE(selAll->isEnabled());
    MarkMainActionUnavailable(selAll);
    // The page has not changed, so the rules alone would enable the action again; the mark has to
    // win over them.
    Window->ActionListUpdate();
    EXPECT_FALSE(selAll->isEnabled());
    EXPECT_EQ(selAll->toolTip(), MainFeatureNotAvailableHint());
    // Without this, an empty tooltip would match an empty hint in the line above.
    EXPECT_FALSE(MainFeatureNotAvailableHint().isEmpty());
}

} // namespace

// ---------------------------------------------------------------- library lists after a language switch

namespace {

TEST_F(MainWindowProjectShowTest, LibraryListsStillInsertAfterALanguageSwitch)
{
    TBrimPageWorker *w = OpenNewProject(QStringLiteral("Switch.bl"), {QStringLiteral("--platform"), QStringLiteral("web")});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("ja-JP")));
    Window->InitStringResource();

    // The refill builds new drawer lists; every list must insert on a double click.
    QList<QListWidget *> lists = Window->CalloutRectangle_Coms->findChildren<QListWidget *>();
    // The basic list stands apart from the callout's drawers and is added by hand.
    lists << Window->Lst_BasicComs;
    int tried = 0;
    for (QListWidget *list : lists) {
        if (list->count() == 0)
            continue;
        QListWidgetItem *item = list->item(0);
        const QString type = item->data(Qt::UserRole).toString();
        // Tries the type directly first. A null result means that the page does not take it, which
        // says nothing about the double click, so the list is skipped.
        if (type.isEmpty() || !Window->CreateLibraryCom(type, QPointF(0, 0), false))
            continue; // not placeable on this page
        // Takes the trial item out again; a new item is the last one in the group. With 3 items on
        // the page the trial makes 4, this brings it back to 3, and the double click must make it
        // 4.
        w->RootGroup()->DeleteCom2(w->RootGroup()->Items().last(), false, false, false);
        ++tried;
        const qsizetype before = w->RootGroup()->Items().size();
        // Emitting the signal calls directly connected slots before it returns, so the count can
        // be checked at once. A list that was rebuilt but not connected again would leave the
        // count unchanged.
        Q_EMIT list->itemDoubleClicked(item);
        ASSERT_EQ(w->RootGroup()->Items().size(), before + 1) << type.toStdString();
        EXPECT_EQ(w->RootGroup()->Items().last()->TypeID(), type);
    }
    // Each list counts once and only one of them is the basic list, so two or more means that at
    // least one drawer list was tried.
    EXPECT_GT(tried, 1);
}

} // namespace
