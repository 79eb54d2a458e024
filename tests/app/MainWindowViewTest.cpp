// The main window's view, ruler, window and preview commands, the library
// switch, the start page and the temp-folder clean-up at shutdown.
#include "MainWindowFixture.h"
#include "app/FormMain.h"
#include "app/FrameLibButtonBar.h"
#include "app/FrameStartup.h"
#include "app/UMainFeatures.h"
#include "app/UPreviewControllerIntf.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "libs/vxlib/kit/VxAction.h"
#include "options/UAppRuntimeOptions.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UHistoryProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets a new main window with default options in en-US. The options, language,
// application status and preview factory belong to the whole process and outlive the window, so
// SetUp and TearDown both put shared state in order. A test then reaches the window through its
// named commands (Run) or its public methods, and first calls AddWorker when a command needs an
// open page.
class MainWindowViewTest : public ::testing::Test
{
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, with Window possibly
    // still null; resetting a null pointer does no harm.
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
        // Done before the window is built, so that no option left by an earlier test shapes its
        // starting state.
        GetAppOption()->RestoreDefaultOption(opRestoreDefault);
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        Window = std::make_unique<TFrm_Main>();
    }
    void TearDown() override
    {
        // The window goes first, so it is no longer there when the state it works with is reset
        // below.
        Window.reset();
        // An empty factory counts as no preview support, which is the state
        // MissingSubsystemsLeaveTheirCommandsDisabled expects at its start.
        RegisterPreviewControllerFactory({});
        // Covers a test that a failed ASSERT ended in the middle of a preview, which would
        // otherwise pass the preview status on to the next test.
        AppStatusManager()->RestoreAppStatus(TBrimAppStatus::asPreview);
        GetAppOption()->RestoreDefaultOption(opRestoreDefault);
    }
    // Puts a page worker into the window's work container, as opening a project does.
    TBrimPageWorker *AddWorker(TBrimPlatform APlatform = MtMobile)
    {
        TBrimPageWorkContainer *c = Window->PageWorkContainer();
        auto *w = new TBrimPageWorker(c->ScrollArea(), c->GetViewAreaSize(),
                                      TBrimProjectParams::Create(APlatform, QSizeF(375, 667)));
        c->SetWorker(w);
        // Takes over the options SetUp has just reset, so the grid starts hidden and snapping
        // starts off.
        w->Params()->LoadFromOptions();
        // The zoom commands need steps to move between; the list includes 100%, the scale
        // Act_ZoomNone goes back to.
        w->SetScaleList({"50%", "100%", "200%"});
        return w;
    }
    // Goes through the action, as a menu click would, so a disabled action does nothing. The name
    // must exist, since the pointer is used unchecked.
    void Run(const char *AName) { Window->Action(QLatin1String(AName))->trigger(); }
    std::unique_ptr<TFrm_Main> Window;
};

TEST_F(MainWindowViewTest, SwitchKeyWalksTheLibrariesInOrder)
{
    EXPECT_EQ(Window->Action(QStringLiteral("Act_RightSwitchLib"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Tab")));
    ASSERT_EQ(Window->CurrentLibType(), LtCom);
    // Starting from LtCom, the fourth press comes back to LtCom and the fifth gives LtIcon again,
    // which shows that the walk wraps round rather than stopping at the end.
    const TLibType expected[] = {LtIcon, LtUserLibs, LtMaster, LtCom, LtIcon};
    for (TLibType t : expected) {
        Run("Act_RightSwitchLib");
        EXPECT_EQ(Window->CurrentLibType(), t);
        // The button bar holds its own library type, which has to move together with the window's.
        EXPECT_EQ(Window->LibsButtonBar()->LibType(), t);
    }
}

TEST_F(MainWindowViewTest, RulersAndGuideLinesFollowEachOther)
{
    AddWorker();
    TBrimPageWorkContainer *c = Window->PageWorkContainer();
    const TWorkerData &o = GetAppOption()->Worker;
    // The table below starts from shown rulers and hidden guide lines; every row then continues
    // from the state the row before it left.
    Window->SetShowRuler(true, false);
    // Each step: the command, then rulers, guides and the stored options.
    struct Step
    {
        // The commands toggle, so the same name gives different results depending on the row. Rows
        // two and three hide and show the rulers with guide lines on, and both return; rows five
        // and six do the same with guide lines off, and only the rulers return.
        const char *Action;
        bool Ruler, Guides;
    } steps[] = {
        {"Act_ShowGuideLines", true, true},
        {"Act_ShowRuler", false, false},   // hiding the rulers hides the guide lines
        {"Act_ShowRuler", true, true},     // they come back because they were shown
        {"Act_ShowGuideLines", true, false},
        {"Act_ShowRuler", false, false},
        {"Act_ShowRuler", true, false},    // hidden before, so they stay hidden
        {"Act_ShowRuler", false, false},
        {"Act_ShowGuideLines", true, true}, // guide lines need the rulers
    };
    int i = 0;
    for (const Step &s : steps) {
        Run(s.Action);
        EXPECT_EQ(c->IsShowRuler(), s.Ruler) << "step " << i;
        EXPECT_EQ(c->IsShowGuideLines(), s.Guides) << "step " << i;
        // The stored options must match what is on screen after every step, including when the
        // guide lines change only because the rulers did.
        EXPECT_EQ(o.IsShowRuler, s.Ruler) << "step " << i;
        EXPECT_EQ(o.IsShowGuideLines, s.Guides) << "step " << i;
        // The text names what the next click will do, so shown rulers go with the "hide" text.
        EXPECT_EQ(Window->Action(QStringLiteral("Act_ShowRuler"))->text(),
                  s.Ruler ? MessageStrs[msgMainHideRuler] : MessageStrs[msgMainDisplayRuler]);
        ++i;
    }
    // Texts applied again (as after a language switch) said "Display ruler"
    // over shown rulers: the menus say what their entries will do as they open.
    for (QMenu *menu : {Window->Menu(QStringLiteral("Pop_MainHot")), Window->Menu(QStringLiteral("Pop_Ruler"))}) {
        // Repeated for each menu, so that the second one has to correct the texts itself and can't
        // pass on the work of the first.
        Window->InitStringResource();
        // popup() returns at once, unlike exec(), so the test can go on and look at the open menu.
        menu->popup(QPoint(10, 10));
        // The minute is only an upper limit for slow machines; the wait ends as soon as the menu
        // is visible.
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000));
        EXPECT_EQ(Window->Action(QStringLiteral("Act_ShowRuler"))->text(), MessageStrs[msgMainHideRuler]);
        EXPECT_EQ(Window->Action(QStringLiteral("Act_ShowGuideLines"))->text(), MessageStrs[msgMainHideAllGuideLine]);
        menu->close();
    }
    // The guide-line menu opened for a locked line offers to unlock it, and
    // after the lock command to lock it again.
    c->LoadGuideLines({TGuideLineValue{true, true, 120}});
    // Guards the calls to first() below, which are not valid on an empty list.
    ASSERT_EQ(c->Buttons().size(), 1);
    // The menu text and the lock command both concern the current guide line, so it is chosen
    // before the menu opens.
    c->SetCurrentGuidelineButton(c->Buttons().first());
    QMenu *guideMenu = Window->Menu(QStringLiteral("Pop_GuideLine"));
    // The first pass finds the line locked, reads "unlock" and unlocks it; the second reads "lock"
    // and locks it. The line therefore ends locked, as checked after the loop.
    for (const TBrimMessageID expected : {msgMainUnlockGuideLine, msgMainLockGuideLine}) {
        guideMenu->popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitFor([guideMenu] { return guideMenu->isVisible(); }, 60000));
        EXPECT_EQ(Window->Action(QStringLiteral("Act_LockGuideLine"))->text(), MessageStrs[expected]);
        guideMenu->close();
        Run("Act_LockGuideLine");
    }
    EXPECT_TRUE(c->Buttons().first()->IsLocked());
    // Stored in the options file for the next start.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("o.bko"));
    ASSERT_TRUE(GetAppOption()->SaveToFile(file));
    // Loads into a separate object, so the checks see what reached the file and not the live
    // options.
    const auto back = TAppOption::LoadFromFile(file);
    EXPECT_TRUE(back->Worker.IsShowRuler);
    EXPECT_TRUE(back->Worker.IsShowGuideLines);
}

TEST_F(MainWindowViewTest, GridCommandsStoreTheirOptions)
{
    TBrimPageWorker *w = AddWorker();
    // Each grid command has to change two places: the open page's parameters, which act now, and
    // the options, which keep the choice.
    Run("Act_DisplayGrid");
    EXPECT_TRUE(w->Params()->IsShowGrid());
    EXPECT_TRUE(GetAppOption()->Worker.IsShowGrid);
    Run("Act_AlignGrid");
    EXPECT_TRUE(w->Params()->IsSnapToGrid());
    EXPECT_TRUE(GetAppOption()->Worker.IsSnapToGrid);
    // Hiding the grid leaves snapping on: the two are separate switches.
    Run("Act_DisplayGrid");
    EXPECT_FALSE(w->Params()->IsShowGrid());
    EXPECT_FALSE(GetAppOption()->Worker.IsShowGrid);
    EXPECT_TRUE(w->Params()->IsSnapToGrid());
    EXPECT_TRUE(GetAppOption()->Worker.IsSnapToGrid);
    // Snapping must also stay switchable while the grid is hidden, or the user could not turn it
    // off.
    EXPECT_TRUE(Window->Action(QStringLiteral("Act_AlignGrid"))->isEnabled());
    Run("Act_AlignGrid");
    EXPECT_FALSE(w->Params()->IsSnapToGrid());
    EXPECT_FALSE(GetAppOption()->Worker.IsSnapToGrid);
    EXPECT_FALSE(w->Params()->IsShowGrid());
    // Zoom steps are refused during a preview.
    const float before = w->ScaleValue();
    w->SetIsPreview(true);
    Run("Act_ZoomIn");
    // An exact comparison is right here, because a refused command must not touch the value at
    // all.
    EXPECT_EQ(w->ScaleValue(), before);
    w->SetIsPreview(false);
    Run("Act_ZoomIn");
    // The same command now works, which shows that the preview alone held it back and not a
    // missing zoom step.
    EXPECT_GT(w->ScaleValue(), before);
    Run("Act_ZoomNone");
    EXPECT_EQ(w->ScaleValue(), 1.0f);
}

TEST_F(MainWindowViewTest, MissingSubsystemsLeaveTheirCommandsDisabled)
{
    // Each listed command must still exist, so that menus can show it, but be disabled, carry a
    // tool tip and be marked with the "unavailable" property.
    for (const QString &name : PendingMainActions()) {
        TAcrossAction *a = Window->Action(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        EXPECT_FALSE(a->isEnabled()) << name.toStdString();
        EXPECT_FALSE(a->toolTip().isEmpty()) << name.toStdString();
        EXPECT_TRUE(a->property("unavailable").toBool()) << name.toStdString();
    }
    // The counter-check: a working command must not carry the mark.
    EXPECT_FALSE(Window->Action(QStringLiteral("Act_ShowRuler"))->property("unavailable").toBool());
    EXPECT_TRUE(IsMainActionAvailable(QStringLiteral("Act_ShowRuler")));
    EXPECT_FALSE(IsMainActionAvailable(QStringLiteral("Act_Preview")));
    // Registering a factory is enough to make the command available. This one would hand back two
    // null pointers, and the check still passes.
    RegisterPreviewControllerFactory([](QWidget *) { return std::pair<QObject *, IBrimPreviewController *>{}; });
    EXPECT_TRUE(IsMainActionAvailable(QStringLiteral("Act_Preview")));
}

// Stands in for the real preview: it records what the window tells it and reports start and end
// back through the two notifications. Both come synchronously from Start and Stop, so a test can
// check the layout right after StartPreview or StopPreview.
class FakeController : public QObject, public IBrimPreviewController
{
public:
    using QObject::QObject;
    void SetPageWorkContainer(TBrimPageWorkContainer *) override {}
    void SetPageWorker(TBrimPageWorker *AWorker) override { Worker = AWorker; }
    void SetProjectManager(TProjectManager *) override {}
    void Start(int) override
    {
        // Set before the notification, so that IsStarted already gives the new answer to whoever
        // is called from it; Stop keeps the same order.
        Started = true;
        OnStartPreviewBefore();
    }
    void ContinueAndShow() override { Shown = true; }
    void Stop() override
    {
        Started = false;
        OnEndPreviewAfter();
    }
    bool IsStarted() const override { return Started; }
    bool IsReleased() const override { return false; }
    void ShowFullScreenNotice() override {}
    void SetFullScreen(bool AValue) override { FullScreen = AValue; }
    TBrimPageWorker *Worker = nullptr;
    bool Started = false;
    bool Shown = false;
    bool FullScreen = false;
};

TEST_F(MainWindowViewTest, PreviewSwitchesTheLayoutAndRestoresIt)
{
    int made = 0;
    // A QPointer turns null when its object is destroyed, which is how the test later sees that
    // the window freed the controller.
    QPointer<FakeController> last;
    // The lambda refers to locals of this test, so it must not be called after the body returns;
    // TearDown unregisters it.
    RegisterPreviewControllerFactory([&made, &last](QWidget *owner) {
        ++made;
        auto *c = new FakeController(owner);
        last = c;
        // The same object is passed twice, once as the QObject whose lifetime is managed and once
        // as the interface to call.
        return std::pair<QObject *, IBrimPreviewController *>{c, c};
    });
    TBrimPageWorker *w = AddWorker();
    Window->show();
    TBrimPageWorkContainer *c = Window->PageWorkContainer();
    // Everything a preview hides is shown first; otherwise neither the hiding nor the restoring
    // could be told from the starting state.
    Window->SetShowRuler(true, false);
    Window->SetShowGuideLines(true);
    Window->Rect_LeftPanel->show();
    ASSERT_FALSE(Window->IsFullScreen());

    Window->StartPreview();
    ASSERT_EQ(made, 1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Worker, w);
    EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asPreview);
    EXPECT_TRUE(TAppRuntimeOptions::IsTrue(QStringLiteral("isFreezedWorker")));
    // isHidden() tells whether the panel itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(Window->Rect_LeftPanel->isHidden());
    EXPECT_TRUE(Window->Rect_Toolbar->isHidden());
    EXPECT_FALSE(c->IsShowRuler());
    EXPECT_FALSE(c->IsShowGuideLines());
    EXPECT_TRUE(Window->IsFullScreen());
    EXPECT_TRUE(last->FullScreen);
    Window->StartPreview(); // one runs already
    EXPECT_EQ(made, 1);

    Window->StopPreview();
    EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asNormal);
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue(QStringLiteral("isFreezedWorker")));
    EXPECT_FALSE(Window->Rect_LeftPanel->isHidden());
    EXPECT_FALSE(Window->Rect_Toolbar->isHidden());
    EXPECT_TRUE(c->IsShowRuler());
    EXPECT_TRUE(c->IsShowGuideLines());
    EXPECT_FALSE(Window->IsFullScreen());
    // A new preview waits until the ended one is gone and a pause has passed.
    Window->StartPreview();
    EXPECT_EQ(made, 1);
    // The wait keeps the event loop running, so deferred deletes and timers can do their work; a
    // plain sleep would hold them up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->CanStartPreview(); }, 60000));
    EXPECT_FALSE(last); // freed
    Window->StartPreview();
    EXPECT_EQ(made, 2);
    Window->StopPreview();
}

TEST_F(MainWindowViewTest, PreviewFromFullScreenStaysFullScreen)
{
    RegisterPreviewControllerFactory([](QWidget *owner) {
        auto *c = new FakeController(owner);
        return std::pair<QObject *, IBrimPreviewController *>{c, c};
    });
    AddWorker();
    Window->show();
    // Full screen is on before the preview starts, so ending the preview must return to that state
    // instead of always leaving full screen.
    Run("Act_FullScreen");
    ASSERT_TRUE(Window->IsFullScreen());
    Window->StartPreview();
    Window->StopPreview();
    EXPECT_TRUE(Window->IsFullScreen());
}

TEST_F(MainWindowViewTest, BasicComponentColumnsFollowThePanelWidth)
{
    struct Row
    {
        // The rows sit around the limits: with 8 items, widths 100 and 120 give 3 columns, 150 and
        // 200 give 4, and 201 already gives 8. Without items the answer is 1, not 0.
        int Width, Items, Columns;
    } rows[] = {{100, 8, 3}, {120, 8, 3}, {150, 8, 4}, {200, 8, 4}, {201, 8, 8}, {250, 8, 8}, {250, 0, 1}};
    for (const Row &r : rows) {
        EXPECT_EQ(TFrm_Main::BasicComColumns(r.Width, r.Items), r.Columns) << r.Width << " " << r.Items;
    }
}

TEST_F(MainWindowViewTest, StartPageShowsOnFirstShowWithTheRecentProjects)
{
    QTemporaryDir dir;
    // The history is shared by the whole process, so it is emptied before the test and again at
    // its end.
    THistoryProjectManager::Instance()->CleanAll();
    // Twelve projects are two more than the ten rows expected below, so the limit of the list is
    // tested too.
    for (int i = 0; i < 12; ++i) {
        const QString f = dir.filePath(QStringLiteral("r%1.bl").arg(i));
        ASSERT_TRUE(brim::test::WriteFile(f, "x"));
        THistoryProjectManager::Instance()->AddProject(f);
    }
    Window->show();
    ASSERT_NE(Window->StartupFrame(), nullptr);
    EXPECT_TRUE(Window->StartupFrame()->isVisible());
    EXPECT_EQ(Window->StartupFrame()->HistoryRows().size(), 10);
    Window->HideStartupFrame();
    EXPECT_FALSE(Window->StartupFrame()->isVisible());
    THistoryProjectManager::Instance()->CleanAll();
}

// A file's age counts from when it was made here, not from its last write:
// pictures unpacked from a project keep their stored times but are in use.
TEST(TempCleanupTest, AgeCountsFromCreationAndEmptiedFoldersGo)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("temp"));
    const QDateTime now = QDateTime::currentDateTime();
    struct Entry
    {
        const char *Path;
        // Sets only the modification time back; the creation time stays at the moment the test
        // wrote the file.
        int WrittenDaysAgo;
    } entries[] = {
        {"old.png", 8}, {"week.png", 7}, {"new.png", 0}, {"a/b/old.txt", 30}, {"a/keep/new.txt", 1},
    };
    for (const Entry &e : entries) {
        const QString p = root + QLatin1Char('/') + QLatin1String(e.Path);
        ASSERT_TRUE(brim::test::WriteFile(p, "x"));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The extra minute puts "week.png" just past seven full days, so a clean-up going by the
        // last write would remove it and the test would notice. The file has to be open for its
        // time to be set.
        ASSERT_TRUE(f.setFileTime(now.addDays(-e.WrittenDaysAgo).addSecs(-60), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/c/empty")));
    // By last write, three of the five files would be over the limit; by creation all are new, so
    // all must stay.
    TFrm_Main::DeleteOldFiles(root, 7);
    for (const Entry &e : entries) {
        EXPECT_TRUE(QFile::exists(root + QLatin1Char('/') + QLatin1String(e.Path))) << e.Path;
    }
    EXPECT_FALSE(QDir(root + QStringLiteral("/c")).exists()); // nothing left in it
    // Everything made at least zero days ago goes, with the folders it empties.
    TFrm_Main::DeleteOldFiles(root, 0);
    for (const Entry &e : entries) {
        EXPECT_FALSE(QFile::exists(root + QLatin1Char('/') + QLatin1String(e.Path))) << e.Path;
    }
    EXPECT_FALSE(QDir(root + QStringLiteral("/a")).exists());
    // The root folder itself stays, even when everything in it is gone.
    EXPECT_TRUE(QDir(root).exists());
    EXPECT_TRUE(QDir(root).isEmpty());
    // A missing folder is no error.
    TFrm_Main::DeleteOldFiles(root + QStringLiteral("/nowhere"), 7);
}

// The library switch works on an open project, from the keyboard.
class MainWindowLibrarySwitchTest : public brim::test::MainWindowFixture
{
};

TEST_F(MainWindowLibrarySwitchTest, CtrlTabSwitchesTheLibrary)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("Libraries.bl")), nullptr);
    Window->activateWindow();
    // Keyboard shortcuts need an active window, so the key presses wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    ASSERT_EQ(Window->CurrentLibType(), LtCom);
    // Sends a real key press instead of triggering the action, so the shortcut has to reach the
    // command even with a project open and its widgets able to take the Tab key.
    QTest::keyClick(Window.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Window->CurrentLibType(), LtIcon);
    QTest::keyClick(Window.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Window->CurrentLibType(), LtUserLibs);
}

} // namespace
