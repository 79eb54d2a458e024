// The preview controller on a project of three pages: history, page jumps
// with and without transitions, and the editor put back after the preview.
#include "PreviewFixture.h"

#include "libs/vxlib/kit/URootUI.h"
#include "preview/FramePreviewNavigateBar.h"
#include "preview/UBrimPreviewLayers.h"
#include "preview/UPreview.h"
#include "properties/UBrimControls.h"

#include <QClipboard>
#include <QComboBox>
#include <QGraphicsView>
#include <QMenu>

using namespace previewfixture;

namespace {

// Drives a preview controller by direct calls for links, history moves, key and mouse hooks, and
// checks the page shown, both history lists, the toasts and alerts, and the count of on-load
// starts. A test starts the preview, acts, moves the virtual clock on when a transition or flash
// has to run, and reads the state back. The restore tests compare text dumps of the editor taken
// before the start and after the stop, then call its handlers to prove whose they are. The web
// test repeats a link jump on a web project.
class PreviewControllerTest : public PreviewTest
{
};

// The rows run on one preview, so a row starts from the history the row above it left; a row added
// or moved changes what the later ones must expect. Both lists have their nearest page last: after
// home and two steps back the next list reads One, Two, and Two was the page left last.
TEST_F(PreviewControllerTest, HistoryTableOfLinksHomeBackForwardAndPlayback)
{
    StartPreview();
    ASSERT_TRUE(Controller->IsStarted());
    ASSERT_EQ(Current(), "One");
    EXPECT_EQ(Controller->OnLoadStarts(), 1);
    struct Step
    {
        const char *Do; // "link:ID", "home", "back", "forward", "playback"
        const char *Page;
        QStringList Back;
        QStringList Next;
        const char *Toast;
    };
    const QString prev = QStringLiteral("No previous step/1200");
    const QString next = QStringLiteral("No next step/1200");
    // Playback goes forward while there is a next page and otherwise one step back: with Three
    // waiting it goes from Two to Three, and at Three, with nothing ahead, it returns to Two. Home
    // pushes the page left and empties the next list, but on the home page itself it leaves both
    // lists alone.
    const Step steps[] = {
        {"back", "One", {}, {}, "prev"},
        {"forward", "One", {}, {}, "next"},
        {"link:ToTwo", "Two", {"One"}, {}, nullptr},
        {"link:TwoToThree", "Three", {"One", "Two"}, {}, nullptr},
        {"back", "Two", {"One"}, {"Three"}, nullptr},
        {"playback", "Three", {"One", "Two"}, {}, nullptr},
        {"playback", "Two", {"One"}, {"Three"}, nullptr},
        {"home", "One", {"One", "Two"}, {}, nullptr},
        {"home", "One", {"One", "Two"}, {}, nullptr},
        {"back", "Two", {"One"}, {"One"}, nullptr},
        {"back", "One", {}, {"One", "Two"}, nullptr},
        {"back", "One", {}, {"One", "Two"}, "prev"},
    };
    int starts = Controller->OnLoadStarts();
    for (const Step &s : steps) {
        SCOPED_TRACE(s.Do);
        Toasts.clear();
        const QString before = Current();
        const QString what = QLatin1String(s.Do);
        if (what.startsWith(QLatin1String("link:")))
            Controller->SkipPage(LinkOf(what.mid(5)));
        else if (what == QLatin1String("home"))
            Controller->doNavigate(stHome);
        else if (what == QLatin1String("back"))
            Controller->doNavigate(stBack);
        else if (what == QLatin1String("forward"))
            Controller->doNavigate(stForward);
        else
            Controller->doNavigate(stPlayback);
        // One second is longer than the 300 ms push and the 200 ms fade used here, so an on-load
        // start that waits for the transition has happened before the checks.
        AniClock().Advance(1000);
        EXPECT_EQ(Current(), QLatin1String(s.Page));
        EXPECT_EQ(Titles(Controller->BackPageIDs()), s.Back);
        EXPECT_EQ(Titles(Controller->NextPageIDs()), s.Next);
        if (s.Toast)
            EXPECT_EQ(Toasts, QStringList{QLatin1String(s.Toast) == QLatin1String("prev") ? prev : next});
        else {
            EXPECT_TRUE(Toasts.isEmpty()) << Toasts.join(',').toStdString();
        }
        // Every page shown starts its on-load interactions once.
        if (Current() != before)
            ++starts;
        // A home step on the home page or a refused back or forward keeps the page, so the count
        // must stay put there too.
        EXPECT_EQ(Controller->OnLoadStarts(), starts);
        EXPECT_FALSE(Controller->IsBlockMoveProc());
    }
}

TEST_F(PreviewControllerTest, LinkToADeletedPageAlertsAndKeepsTheHistory)
{
    StartPreview();
    Controller->SkipPage(LinkOf("ToTwo"));
    AniClock().Advance(1000);
    ASSERT_EQ(Current(), "Two");
    // Going back leaves Two in the next list and the back list empty. An ordinary jump would empty
    // the next list, so the later comparison shows whether the refused one touched it.
    Controller->doNavigate(stBack);
    ASSERT_EQ(Current(), "One");
    const QStringList back = Controller->BackPageIDs();
    const QStringList next = Controller->NextPageIDs();
    Controller->SkipPage(LinkOf("ToGone"));
    AniClock().Advance(1000);
    EXPECT_EQ(Alerts, QStringList{"Target page doesn't exist. Please check if it has been deleted."});
    EXPECT_EQ(Current(), "One");
    EXPECT_EQ(Controller->BackPageIDs(), back);
    EXPECT_EQ(Controller->NextPageIDs(), next);
}

TEST_F(PreviewControllerTest, PageGoneFromTheDocumentIsSkippedInTheHistory)
{
    StartPreview();
    Controller->SkipPage(LinkOf("ToThreeNone"));
    AniClock().Advance(100);
    ASSERT_EQ(Current(), "Three");
    // The page left is removed from the document (a reload or sync would do that).
    Project->Document()->MainModule()->RemoveNode(P1, false);
    // Takes over the page that was removed from the module and frees it when the test body ends.
    std::unique_ptr<TBrimAbstractNode> gone(P1);
    Controller->doNavigate(stBack);
    AniClock().Advance(100);
    EXPECT_EQ(Current(), "Three");
    // Stopping here comes before gone is destroyed; TearDown() would stop the preview after P1 had
    // been freed.
    Controller->Stop();
}

TEST_F(PreviewControllerTest, TransitionsPlayOnlyForLinksOfPhonePagesOfOneOrientation)
{
    StartPreview();
    // A link with a push: the old picture stays over the page until the end.
    Controller->SkipPage(LinkOf("ToTwo"));
    ASSERT_TRUE(Controller->PageView());
    EXPECT_TRUE(Controller->PageView()->Visible());
    EXPECT_TRUE(Controller->IsDelayStartLoadInteractive());
    const int starts = Controller->OnLoadStarts();
    // 150 ms is half of the 300 ms push; the 400 ms that follow bring the total to 550 ms, well
    // past its end.
    AniClock().Advance(150);
    EXPECT_EQ(Controller->OnLoadStarts(), starts); // waits for the transition
    AniClock().Advance(400);
    EXPECT_EQ(Controller->OnLoadStarts(), starts + 1);
    EXPECT_FALSE(Controller->PageView()->Visible());

    // From the page tree: no transition.
    Controller->LeftPanel()->OnOpenPageChange(P1);
    EXPECT_EQ(Current(), "One");
    EXPECT_FALSE(Controller->IsDelayStartLoadInteractive());
    EXPECT_FALSE(Controller->PageView()->Visible());

    // Across orientations: no transition.
    P2->PageDocument()->SetScreenOrientation(MoLandscape);
    // One is still portrait and Two is now landscape. The link is the same AmPushLeft that played
    // above, so the orientation alone rules the transition out.
    Controller->SkipPage(LinkOf("ToTwo"));
    EXPECT_EQ(Current(), "Two");
    EXPECT_FALSE(Controller->IsDelayStartLoadInteractive());
}

TEST_F(PreviewControllerTest, JumpDuringATransitionStopsItAndStartsOnLoadOnce)
{
    StartPreview();
    Controller->SkipPage(LinkOf("ToTwo"));
    AniClock().Advance(100);
    ASSERT_TRUE(Controller->PageView()->CurrentImg()->IsAnimating());
    // The on-load start for Two is pending here. The jump has to drop it, so that the total grows
    // by one for Three and not by two.
    const int starts = Controller->OnLoadStarts();
    // A page is passed instead of a link, so there is no animation to play and the running one
    // must end at once.
    Controller->SkipPage(Project->Document()->FindPageByID(P3->ID())); // as from the tree
    EXPECT_FALSE(Controller->PageView()->CurrentImg()->IsAnimating());
    EXPECT_FALSE(Controller->PageView()->NextImg()->IsAnimating());
    AniClock().Advance(2000);
    EXPECT_EQ(Current(), "Three");
    EXPECT_EQ(Controller->OnLoadStarts(), starts + 1);
}

// Everything the preview changes in the editor, as text.
QString EditorDump(TBrimPageWorker *W, TBrimPageWorkContainer *C, QGraphicsView *V)
{
    QStringList out;
    out << QStringLiteral("zoom=%1 os=%2 draw=%3 preview=%4 page=%5")
               .arg(W->ScaleValue())
               .arg(int(W->ShellOS()))
               .arg(int(W->ShellDrawMode()))
               .arg(W->IsPreview())
               .arg(W->CurrentPage() ? W->CurrentPage()->Title() : QString());
    // This tells only whether a handler is set, not which one; CallHandlers() covers that.
    out << QStringLiteral("handlers zoom=%1 shell=%2 scroll=%3 area=%4")
               .arg(bool(W->OnZoomChange))
               .arg(bool(W->ShellFrame()->OnShellChange))
               .arg(bool(W->OnScrollChange))
               .arg(bool(C->ScrollArea()->OnScrollerChange));
    out << QStringLiteral("menus view=%1 ruler=%2 guides=%3")
               .arg(int(V->contextMenuPolicy()))
               .arg(quintptr(C->RulerPopupMenu()))
               .arg(quintptr(C->GuideLinePopupMenu()));
    out << QStringLiteral("bars=%1 areapreview=%2 bg=%3 link=%4 comments=%5 hooks=%6,%7,%8")
               .arg(C->ScrollArea()->IsShowScrollBars())
               .arg(C->ScrollArea()->IsPreview())
               .arg(C->BackgroundColor(), 8, 16)
               .arg(W->RootGroup()->LinkAreaOpacity())
               .arg(W->Params()->IsDisplayCommentComs())
               .arg(RootUI()->Manager()->MouseDownHookCount())
               .arg(RootUI()->Manager()->KeyDownHookCount())
               .arg(RootUI()->Manager()->MouseMoveHookCount());
    return out.join('\n');
}

// Gives the editor recognisable handlers and settings before the preview starts, so that a test
// can tell the editor's own ones from those the preview puts in their place.
class PreviewRestoreTest : public PreviewTest
{
protected:
    // Has to run before the dump and before StartPreview(), since what is installed here counts as
    // the editor's own state.
    void InstallSentinels()
    {
        Worker->OnZoomChange = [this](QObject *, float, float) { ++Sentinels; };
        Worker->ShellFrame()->OnShellChange = [this](QObject *) { ++Sentinels; };
        Worker->OnScrollChange = [this](QObject *) { ++Sentinels; };
        Container->ScrollArea()->OnScrollerChange = [this](QObject *) { ++Sentinels; };
        Container->SetRulerPopupMenu(&Menu);
        View->setContextMenuPolicy(Qt::CustomContextMenu);
        // Half size differs from the scales the preview is given in these tests, so a zoom that
        // was not put back shows in the dump.
        Worker->ApplyScale(0.5f);
        // Applying the scale may already have called the zoom handler, so the count starts afresh.
        Sentinels = 0;
    }
    // Calls each handler once: each of them must be the editor's own again.
    int CallHandlers()
    {
        const int before = Sentinels;
        Worker->OnZoomChange(Worker, 1, 2);
        Worker->ShellFrame()->OnShellChange(nullptr);
        Worker->OnScrollChange(nullptr);
        Container->ScrollArea()->OnScrollerChange(nullptr);
        return Sentinels - before;
    }
    int Sentinels = 0;
    // Outlives the container that points to it: TearDown() destroys Form before the fixture's
    // members go.
    QMenu Menu;
};

TEST_F(PreviewRestoreTest, StopPutsTheEditorBackAsItWas)
{
    InstallSentinels();
    // The editor shows the page's markup, as the main window's editor does.
    Worker->Params()->SetIsDisplayCommentComs(true);
    const QString before = EditorDump(Worker, Container, View);
    StartPreview();
    // The user changes what the preview offers.
    Controller->LeftPanel()->ZoomComboEdit()->SetValue(150);
    Controller->LeftPanel()->OnZoomChange(nullptr, 1.5f);
    Controller->LeftPanel()->Cmb_OS->setCurrentIndex(1);
    Controller->LeftPanel()->Cmb_ShellDrawMode->setCurrentIndex(2);
    Controller->SkipPage(LinkOf("ToThreeNone"));
    ASSERT_EQ(Current(), "Three");
    EXPECT_TRUE(Worker->IsPreview());
    Controller->Stop();
    EXPECT_EQ(Ends, 1);
    EXPECT_FALSE(Controller->IsStarted());
    EXPECT_EQ(EditorDump(Worker, Container, View), before);
    EXPECT_EQ(CallHandlers(), 4);
}

TEST_F(PreviewRestoreTest, StopDuringATransitionPutsTheEditorBackToo)
{
    InstallSentinels();
    // The editor shows the page's markup, as the main window's editor does.
    Worker->Params()->SetIsDisplayCommentComs(true);
    const QString before = EditorDump(Worker, Container, View);
    StartPreview();
    Controller->SkipPage(LinkOf("ToTwo"));
    AniClock().Advance(100);
    ASSERT_TRUE(Controller->PageView()->CurrentImg()->IsAnimating());
    const int starts = Controller->OnLoadStarts();
    Controller->Stop();
    // If the push still ran, its end would come within this time and start the on-load
    // interactions of a page no longer previewed.
    AniClock().Advance(2000);
    EXPECT_EQ(Controller->OnLoadStarts(), starts);
    EXPECT_FALSE(Controller->PageView()->Visible());
    EXPECT_EQ(EditorDump(Worker, Container, View), before);
    EXPECT_EQ(CallHandlers(), 4);
}

TEST_F(PreviewRestoreTest, StopWhileAMarqueeIsDraggedIsIgnored)
{
    StartPreview();
    Controller->StartCopySelText();
    TSelectLayer *layer = Controller->SelectLayer();
    // From this press until the release the drag is open, and Stop() must return without effect
    // and without calling OnEndPreviewAfter.
    layer->MouseDown(TMouseButton::mbLeft, {}, 10, 10);
    Controller->Stop();
    EXPECT_TRUE(Controller->IsStarted());
    EXPECT_EQ(Ends, 0);
    layer->MouseMove({}, 400, 400);
    layer->MouseUp(TMouseButton::mbLeft, {}, 400, 400);
    EXPECT_FALSE(layer->Visible());
    // The marquee over the buttons copied their texts.
    EXPECT_FALSE(QApplication::clipboard()->text().isEmpty());
    Controller->Stop();
    EXPECT_FALSE(Controller->IsStarted());
}

TEST_F(PreviewControllerTest, HoldingCCopiesOnceUntilReleased)
{
    StartPreview();
    QApplication::clipboard()->clear();
    int key = Qt::Key_C;
    QChar ch('c');
    Controller->DoKeyDownHook(Form.get(), key, ch, {});
    Controller->DoKeyDownHook(Form.get(), key, ch, {}); // auto repeat
    EXPECT_EQ(Toasts, QStringList{"Copied to clipboard./500"});
    EXPECT_FALSE(QApplication::clipboard()->text().isEmpty());
    // The release arms the key again: two presses in a row gave one toast, and the press after it
    // gives the second.
    Controller->DoKeyUpHook(Form.get(), key, ch, {});
    Controller->DoKeyDownHook(Form.get(), key, ch, {});
    EXPECT_EQ(Toasts.size(), 2);
}

TEST_F(PreviewControllerTest, ArrowKeysWalkTheHistory)
{
    StartPreview();
    Controller->SkipPage(LinkOf("ToThreeNone"));
    ASSERT_EQ(Current(), "Three");
    int key = Qt::Key_Left;
    QChar none;
    Controller->DoKeyDownHook(Form.get(), key, none, {});
    EXPECT_EQ(Current(), "One");
    key = Qt::Key_Right;
    Controller->DoKeyDownHook(Form.get(), key, none, {});
    EXPECT_EQ(Current(), "Three");
    key = Qt::Key_Home;
    Controller->DoKeyDownHook(Form.get(), key, none, {});
    EXPECT_EQ(Current(), "One");
}

TEST_F(PreviewControllerTest, ClickOutsideLinksFlashesTheHotspots)
{
    StartPreview();
    GetAppOption()->Preview.IsHintLinksWhenClick = true;
    // An empty spot of the page.
    const QPointF scene = Worker->Content()->LocalToAbsolute(QPointF(300, 600));
    const QPoint inForm = View->mapTo(Form.get(), View->mapFromScene(scene));
    Controller->DoMouseDownHook(Form.get(), Qt::LeftButton, {}, inForm.x(), inForm.y());
    ASSERT_TRUE(Controller->IsHighlighting());
    AniClock().Advance(400);
    // The flash is under way at 400 ms and over by 900 ms.
    EXPECT_NEAR(Worker->RootGroup()->LinkAreaOpacity(), 0.25, 0.05);
    AniClock().Advance(500);
    EXPECT_FALSE(Controller->IsHighlighting());
    // A click on a link does not flash.
    const QPoint onLink =
        View->mapTo(Form.get(), View->mapFromScene(Com("ToTwo")->LocalToAbsolute(QPointF(10, 10))));
    Controller->DoMouseDownHook(Form.get(), Qt::LeftButton, {}, onLink.x(), onLink.y());
    EXPECT_FALSE(Controller->IsHighlighting());
}

TEST_F(PreviewControllerTest, BadStoredScaleAndBarPositionAreClamped)
{
    // Both options have to be set before the preview starts. The scale of 0 becomes 1, and the bar
    // is asked for beyond the right edge and above the top, which tries both limits.
    GetAppOption()->Preview.PreviewScale = 0;
    GetAppOption()->Preview.ControllerQuickToolBarPos = QPoint(5000, -300);
    StartPreview();
    EXPECT_FLOAT_EQ(Worker->ScaleValue(), 1.0f);
    EXPECT_FLOAT_EQ(Controller->LeftPanel()->ZoomScale(), 1.0f);
    TFrame_navigateBar *bar = Controller->NavigateBar();
    EXPECT_GE(bar->x(), 0);
    EXPECT_LE(bar->x() + bar->width(), View->width());
    EXPECT_GE(bar->y(), 0);
}

// Builds the same three pages and links in a web project by replacing the base SetUp().
class PreviewWebTest : public PreviewTest
{
protected:
    void SetUp() override { SetUpProject(MtWeb, QSize(1000, 700)); }
};

TEST_F(PreviewWebTest, WebLinksJumpWithoutTransition)
{
    StartPreview();
    const int starts = Controller->OnLoadStarts();
    Controller->SkipPage(LinkOf("ToTwo"));
    // ToTwo carries a 300 ms push, yet the page and its on-load start are there without any clock
    // step.
    EXPECT_EQ(Current(), "Two");
    EXPECT_FALSE(Controller->IsDelayStartLoadInteractive());
    EXPECT_EQ(Controller->OnLoadStarts(), starts + 1);
    // A web preview may have no page view at all, so none and a hidden one both pass.
    EXPECT_TRUE(!Controller->PageView() || !Controller->PageView()->Visible());
    // Web projects have no OS and draw-mode rows.
    EXPECT_TRUE(Controller->LeftPanel()->Lay_OS->isHidden());
    EXPECT_TRUE(Controller->LeftPanel()->Lay_DrawMode->isHidden());
    EXPECT_FALSE(Controller->LeftPanel()->Lay_colorList->isHidden());
}

} // namespace
