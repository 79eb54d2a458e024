// The editor tools that follow the pointer, driven through the main window
// with real input events: the specs (measurement) and their status-bar
// switch, the format painter, and the hand of hand-pan.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "support/ShownPixels.h"
#include "app/FormMain.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "dialogs/FormPromptAgain.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimSnapAlignLine.h"
#include "editor/UUndo.h"
#include "editor/tools/UAppCustomCursor.h"
#include "editor/tools/UBrimLinkDragManager.h"
#include "editor/tools/UEditorToolRes.h"
#include "editor/tools/UFormatPainterLayer.h"
#include "libs/vxlib/kit/URootUI.h"
#include "editor/tools/UMeasureMentManager.h"
#include "interactions/UBrimLinksData.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "libs/vxlib/kit/VxAction.h"
#include "navigation/UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "resources/UAppRes.h"
#include "resources/UURLHelper.h"
#include "support/TestSupport.h"
#include "vx/VxTestUtil.h"

#include <QLabel>
#include <QDir>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Drives the real main window: OpenWebProject sets W and View, and most of the other helpers read
// them, so it comes first in a test. Points are given in content coordinates and turned into
// viewport pixels at the moment of use.
class MainWindowToolsFixture : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The options go in before ShowWindow, so the window starts with them. The painter's
        // prompt is off because a modal dialog would hold up each test that starts the painter
        // from the toolbar; the one test about the prompt turns it on again.
        GetAppOption()->IsOpenMeasureMent = true;
        GetAppOption()->IsPromptUseFormatPainter = false;
        GetAppOption()->Worker.IsSelectComIntersect = false;
        ShowWindow(1400, 900);
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // Written back and saved after the base's TearDown, since the options outlive the window
        // and a test here leaves measuring switched off in the saved file.
        GetAppOption()->IsOpenMeasureMent = true;
        GetAppOption()->IsPromptUseFormatPainter = true;
        GetAppOption()->Save();
    }
    void OpenWebProject(const QString &AName)
    {
        // ASSERT_NE leaves only this helper, and works here because the helper returns void.
        W = OpenNewProject(AName, {QStringLiteral("--platform"), QStringLiteral("web")});
        ASSERT_NE(W, nullptr);
        View = qobject_cast<QGraphicsView *>(Window->PageWorkView());
        ASSERT_NE(View, nullptr);
        QCoreApplication::processEvents();
    }
    TBrimComponent *Add(qreal X, qreal Y, qreal AW = 100, qreal AH = 40)
    {
        // Position and size are set again after creation, so that the numbers a test counts with
        // hold whatever the new component starts with. With the defaults, Add(300, 200) covers x
        // 300 to 400 and y 200 to 240.
        TBrimComponent *c = W->ActiveGroup()->CreateNewCom(QStringLiteral("Button"), QPointF(X, Y), true, QString());
        c->SetPosition(QPointF(X, Y));
        c->SetSize(float(AW), float(AH));
        return c;
    }
    void SelectOnly(TBrimComponent *ACom)
    {
        // The old selection is cleared and the new one added before UpdateSelection tells the
        // worker, which therefore sees the finished selection and not a state in between.
        W->ActiveGroup()->SelNone(false);
        W->ActiveGroup()->AddComToSelItems(ACom);
        W->UpdateSelection(true);
    }
    QPoint ViewPoint(const QPointF &AContent) const
    {
        // Goes from content to scene to viewport and rounds to a whole pixel. The result holds
        // only for the current zoom and scroll, so work it out again after either has changed.
        return View->mapFromScene(W->Content()->LocalToAbsolute(AContent));
    }
    QWidget *Port() const { return View->viewport(); }
    // A pointer move over the canvas as the window system delivers it; the
    // window's handlers then run what they queued.
    void Move(const QPointF &AContent, Qt::KeyboardModifiers AMods, Qt::MouseButtons AButtons = Qt::NoButton)
    {
        // AButtons are the buttons held during the move; the event's own button is NoButton, as
        // for every mouse move in Qt. A drag has to pass Qt::LeftButton on each move, or the move
        // reads as plain hovering.
        const QPoint p = ViewPoint(AContent);
        QMouseEvent ev(QEvent::MouseMove, p, Port()->mapToGlobal(p), Qt::NoButton, AButtons, AMods);
        // Each event its own time, as the window system stamps them.
        ev.setTimestamp(++FEventTime);
        QApplication::sendEvent(Port(), &ev);
        QCoreApplication::processEvents();
    }
    // Keys go to the widget that has the focus, as they would from the keyboard, and to the window
    // when none has it. Tests about canvas keys set the focus on View first.
    QWidget *KeyTarget() const { return QApplication::focusWidget() ? QApplication::focusWidget() : Window.get(); }
    int UndoCount() const
    {
        // Without a current undo page the count is 0. Tests compare it before and after an action,
        // so steps made while setting up do not matter.
        TUndoPage *page = W->UndoManager()->CurrentPage();
        return page ? page->Count() : 0;
    }
    static TMeasureMentManager *Measure() { return TMeasureMentManager::I(); }
    static QList<int> Values()
    {
        // The values are cut to whole numbers and sorted, so tests need not know in which order
        // the manager keeps its records; an expected list must be sorted too.
        QList<int> v;
        for (const TMeasureMentRec &r : Measure()->MeasureRecs())
            v << int(r.Value);
        std::sort(v.begin(), v.end());
        return v;
    }

    TBrimPageWorker *W = nullptr;
    QGraphicsView *View = nullptr;
    // Raised before each use, so the first event sent is stamped 1001. The wheel and window events
    // built by hand draw from the same counter as Move and stay in order with it.
    quint64 FEventTime = 1000;
};

class MainWindowMeasureTest : public MainWindowToolsFixture
{
};

class MainWindowFormatPainterTest : public MainWindowToolsFixture
{
protected:
    // Read as an unsigned 32-bit number with alpha on top, so it compares directly with constants
    // such as 0xFF336699u.
    static quint32 ColorOf(TBrimComponent *ACom) { return ACom->GetComponentPropValue(QStringLiteral("Color")).toUInt(); }
    QPoint LayerPoint(const QPointF &AContent) const
    {
        // The layer covers the whole window while the canvas is only a part of it, so a viewport
        // point has to pass through global coordinates to become a layer point. The layer must
        // exist by then.
        TFormatPainterLayer *layer = Window->FormatPainterLayer();
        return layer->mapFromGlobal(Port()->mapToGlobal(ViewPoint(AContent)));
    }
};

// Hand-pan over the canvas; the X variant saves pictures of the screen.
class MainWindowHandPanTest : public MainWindowToolsFixture
{
protected:
    void TearDown() override
    {
        MainWindowToolsFixture::TearDown();
        // The custom cursor is reached through static calls and is not a member of the fixture, so
        // it is let go here for the next test to start without one.
        TCustomCursor::Release();
    }
    static QImage Picture(const char *AName)
    {
        // The pictures have to be set up before they can be looked up by name. An unknown name
        // gives an empty image, for which Match returns 0, so a check for a good match fails
        // without a null pointer being read.
        InitEditorToolPictures();
        const QImage *pic = GetResourceManager().GetPicRes(QLatin1String(AName));
        return pic ? pic->convertToFormat(QImage::Format_ARGB32) : QImage();
    }
    // The share of the picture's opaque pixels that the shown image has at
    // the custom cursor's place.
    static double Match(const QImage &AShown, const QPoint &AAt, const QImage &APicture)
    {
        int opaque = 0, same = 0;
        for (int y = 0; y < APicture.height(); ++y)
            for (int x = 0; x < APicture.width(); ++x) {
                const QColor want = APicture.pixelColor(x, y);
                // A pixel that is partly see-through is shown mixed with whatever lies behind it,
                // so it cannot be compared and does not count.
                if (want.alpha() < 255)
                    continue;
                // Counted before the bounds check, so an opaque pixel that falls outside the shown
                // image is a miss and lowers the share.
                ++opaque;
                const QPoint p = AAt + QPoint(x, y);
                if (!AShown.rect().contains(p))
                    continue;
                const QColor got = AShown.pixelColor(p);
                // Each channel may differ by up to 23. A pixel wanted at red 200 still matches at
                // 223 but not at 224.
                if (std::abs(got.red() - want.red()) < 24 && std::abs(got.green() - want.green()) < 24 &&
                    std::abs(got.blue() - want.blue()) < 24)
                    ++same;
            }
        // A picture without opaque pixels gives 0, which also avoids dividing by zero.
        return opaque ? double(same) / opaque : 0;
    }
    // Space held over the canvas, a press and a release; AShot pictures the
    // open and the closed hand as the user sees them (top-left in the picture).
    void PanWithTheHand(const std::function<QImage(QPoint &)> &AShot)
    {
        OpenWebProject(QStringLiteral("Pan.bl"));
        // Enlarged three times, the page is taller than the view, so there is something to scroll;
        // the next check stops the test if there is not.
        W->ApplyScale(3);
        ASSERT_TRUE(W->ScrollArea()->HasVertScroll());
        View->setFocus();
        QCoreApplication::processEvents();
        // The middle of the canvas, wherever the zoom left the page.
        const QPointF at = W->Content()->AbsoluteToLocal(View->mapToScene(Port()->rect().center()));
        // A key press carries no pointer position, so the system pointer is put over the canvas
        // before Space goes down.
        QCursor::setPos(Port()->mapToGlobal(ViewPoint(at)));
        QTest::keyPress(KeyTarget(), Qt::Key_Space);
        ASSERT_TRUE(W->IsDragging());
        Move(at, Qt::NoModifier);
        ASSERT_TRUE(TCustomCursor::IsShown());
        TCustomCursor *cursor = GetCustomCursor();
        EXPECT_EQ(cursor->parentWidget(), Window.get());
        // The hand's picture is placed 16 pixels left of and above the pointer: with the pointer
        // at (400, 300) in the window, its top left corner is at (384, 284).
        EXPECT_EQ(cursor->geometry().topLeft(), Window->mapFromGlobal(Port()->mapToGlobal(ViewPoint(at))) - QPoint(16, 16));

        QPoint where;
        const QImage open = AShot(where);
        EXPECT_GT(Match(open, where, Picture("cur_hand2")), 0.95) << "our open hand";

        brim::test::UserPress(Port(), Qt::LeftButton, {}, ViewPoint(at));
        QCoreApplication::processEvents();
        const QImage closed = AShot(where);
        EXPECT_GT(Match(closed, where, Picture("cur_hand3")), 0.95) << "closed while pressed";
        // The closed hand must not pass for the open one as well; otherwise the two checks for a
        // good match could not tell them apart.
        EXPECT_LT(Match(closed, where, Picture("cur_hand2")), 0.95);
        const double scroll = W->ScrollArea()->PosValue().y();
        // Moving the pressed pointer up pulls the page up with it, so the scroll position grows.
        // 30 content units are about 90 pixels at this zoom.
        Move(at - QPointF(0, 30), Qt::NoModifier, Qt::LeftButton);
        EXPECT_GT(W->ScrollArea()->PosValue().y(), scroll);
        // ViewPoint is worked out anew after the scroll. The content has moved with the hand, so
        // this is not the viewport point of the press.
        brim::test::UserRelease(Port(), Qt::LeftButton, {}, ViewPoint(at));
        // Space is still held, so letting go of the button goes back to the open hand and does not
        // end the panning.
        EXPECT_EQ(cursor->Bitmap(), *GetResourceManager().GetPicRes(QStringLiteral("cur_hand2")));

        // Outside the canvas the system pointer is back.
        QTest::keyRelease(KeyTarget(), Qt::Key_Space);
        EXPECT_FALSE(W->IsDragging());
        EXPECT_FALSE(TCustomCursor::IsShown());
        // The toolbar's point is turned into window coordinates because the move is sent straight
        // to the window and not to the canvas.
        const QPoint outside = Window->Control(QStringLiteral("Lay_Toolbar_center"))->mapTo(Window.get(), QPoint(5, 5));
        QMouseEvent ev(QEvent::MouseMove, QPointF(outside), Window->mapToGlobal(QPointF(outside)), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
        ev.setTimestamp(++FEventTime);
        QApplication::sendEvent(Window.get(), &ev);
        // A blank shape left on the window would keep the system pointer hidden after the custom
        // cursor is gone.
        EXPECT_NE(Window->cursor().shape(), Qt::BlankCursor);
    }
};

// Repeats the hand-pan run on an X display, where the pictures come from the screen itself and not
// from the window's own painting.
class HandPanUnderX : public MainWindowHandPanTest
{
protected:
    void SetUp() override
    {
        // The skip returns before a window is made, but gtest still calls TearDown after it, so
        // the TearDown chain has to work without a window.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "runs on a virtual X display (ctest app.EditingSessionUnderX)";
        }
        MainWindowHandPanTest::SetUp();
        // QImage::save does not create folders, so this one must be there before the first picture
        // is written.
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    }
};

} // namespace

// ---------------------------------------------------------------- specs

namespace {

TEST_F(MainWindowMeasureTest, CtrlOverAComponentShowsPageEdgesAndKeepsLinkArrowsAway)
{
    GetAppOption()->IsLeftPanelVisible = true;
    GetAppOption()->IsRightPanelVisible = true;
    GetAppOption()->Worker.IsShowComInteractiveTargetFlag = true;
    OpenWebProject(QStringLiteral("Specs.bl"));
    IProjectDisplay *display = Window->ProjectManager()->Display();
    TBrimAbstractPage *home = W->CurrentPage();
    auto *second = static_cast<TBrimPage *>(display->ExecuteAction(paNewPage, nullptr));
    ASSERT_NE(second, nullptr);
    // Back to the first page, so that the Button is made there and the new page can serve as the
    // target of its link.
    display->OpenPage(home);
    TBrimComponent *button = Add(300, 200);
    button->LinkList()->Items[0]->SetTargetPageID(second->ID());
    // With nothing selected, the Button under the pointer is measured against the page's edges.
    W->ActiveGroup()->SelNone(true);
    View->setFocus();

    Move(QPointF(350, 220), Qt::ControlModifier);
    const QSizeF page = W->RootGroup()->Size();
    // The Button covers 300 to 400 across and 200 to 240 down. That leaves 300 to the left edge,
    // 200 to the top, the page's width less 400 to the right and its height less 240 to the
    // bottom; a page 1000 wide would give 600.
    QList<int> expected = {300, 200, int(page.width()) - 400, int(page.height()) - 240};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Values(), expected);
    EXPECT_TRUE(Window->IsMeasureUnderWay());

    TTriggerRecord trigger;
    trigger.Link = button->LinkList()->Items[0];
    // The handler is called directly with the Button's own link, so the indicator depends here on
    // the measuring state alone and not on where the pointer is. The same call is made again once
    // Ctrl is up.
    ASSERT_TRUE(button->LinkEnterHandler());
    button->LinkEnterHandler()(button, trigger);
    EXPECT_FALSE(Window->LinkDragManager()->IsLinkTargetIndicatorShown()) << "no arrows while Ctrl measures";

    // No pointer move follows: letting go of Ctrl must by itself end the measuring.
    QTest::keyRelease(KeyTarget(), Qt::Key_Control);
    EXPECT_FALSE(Measure()->IsShowing());
    EXPECT_FALSE(Window->IsMeasureUnderWay());
    button->LinkEnterHandler()(button, trigger);
    EXPECT_TRUE(Window->LinkDragManager()->IsLinkTargetIndicatorShown());
    button->LinkLeaveHandler()(button, TTriggerRecord());
}

TEST_F(MainWindowMeasureTest, DraggingOnePixelShowsNothingTwoDoAndAltCtrlOrTheWheelClear)
{
    OpenWebProject(QStringLiteral("Drag.bl"));
    // Both kinds of snapping are off, so a move of one or two pixels shifts the frame by just that
    // much.
    W->Params()->SetIsSnapAlign(false);
    W->Params()->SetIsSnapToGrid(false);
    TBrimComponent *a = Add(100, 100);
    Add(300, 100);
    SelectOnly(a);
    const QPointF press(150, 120);
    brim::test::UserPress(Port(), Qt::LeftButton, {}, ViewPoint(press));
    Move(press + QPointF(1, 0), Qt::NoModifier, Qt::LeftButton);
    EXPECT_FALSE(Measure()->IsShowing());
    Move(press + QPointF(2, 0), Qt::NoModifier, Qt::LeftButton);
    // The dragged Button's right edge starts at 200 and its neighbour's left edge is at 300. Two
    // pixels to the right leave 98 of the gap of 100.
    EXPECT_EQ(Values(), QList<int>{98});
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, ViewPoint(press + QPointF(2, 0)));
    EXPECT_FALSE(Measure()->IsShowing());

    Move(QPointF(350, 120), Qt::ControlModifier);
    ASSERT_TRUE(Measure()->IsShowing());
    // The point is the same as in the move before, so only the added Alt can be what clears the
    // specs.
    Move(QPointF(350, 120), Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(Measure()->IsShowing()) << "Alt with Ctrl";

    Move(QPointF(350, 120), Qt::ControlModifier);
    ASSERT_TRUE(Measure()->IsShowing());
    const QPoint p = ViewPoint(QPointF(350, 120));
    // An angle of -120 is one notch of a usual wheel, turned towards the user. The event carries
    // no modifiers, so it is a plain scroll and not a Ctrl zoom.
    QWheelEvent wheel(p, Port()->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    wheel.setTimestamp(++FEventTime);
    QApplication::sendEvent(Port(), &wheel);
    EXPECT_FALSE(Measure()->IsShowing()) << "the wheel";
}

// Every drag snaps and measures against where the other components are at
// its press: a neighbour moved by the drag before counts at its new place.
TEST_F(MainWindowMeasureTest, EachDragSnapsAndMeasuresAgainstWhereTheOthersAreNow)
{
    OpenWebProject(QStringLiteral("Again.bl"));
    W->Params()->SetIsSnapAlign(true);
    W->Params()->SetIsSnapToGrid(false);
    TBrimComponent *a = Add(100, 300);
    TBrimComponent *b = Add(300, 100);
    brim::test::TShownPixels shown(View);
    const auto drag = [this](TBrimComponent *ACom, const QList<QPointF> &AMoves) {
        SelectOnly(ACom);
        // Half of the default 100 x 40, so the press lands in the middle of the component.
        const QPointF press = ACom->Position() + QPointF(50, 20);
        brim::test::UserPress(Port(), Qt::LeftButton, {}, ViewPoint(press));
        for (const QPointF &m : AMoves)
            Move(press + m, Qt::NoModifier, Qt::LeftButton);
    };
    // Where the last move left the pointer.
    const auto release = [this](TBrimComponent *ACom, const QPointF &ALast) {
        // The sum gives the pointer's last place only while Position() is still where the drag
        // began; it is worked out before the release is sent.
        brim::test::UserRelease(Port(), Qt::LeftButton, {}, ViewPoint(ACom->Position() + QPointF(50, 20) + ALast));
    };

    // b goes 250 to the right, away from every edge and centre of a and of
    // the page, so it lands where the pointer puts it.
    drag(b, {{2, 0}, {100, 0}, {250, 0}});
    const QImage during = shown.Image();
    EXPECT_EQ(during, shown.Repainted()) << "the view shows the frame where it is, nothing left behind";
    release(b, {250, 0});
    ASSERT_EQ(b->Position(), QPointF(550, 100));

    // a's left edge brought 3 short of b's new left edge snaps onto it, with
    // the line there, and the gap up to b measured.
    drag(a, {{2, 0}, {200, 0}, {447, 0}});
    EXPECT_TRUE(W->LeftSnapAlignLine()->Visible());
    // The line's X includes the group's offset while component positions do not, so the offset is
    // added before comparing.
    EXPECT_EQ(W->LeftSnapAlignLine()->X(), 550 + W->ActiveGroup()->PosOffset().x());
    // b ends at 140 (100 plus its height of 40) and a starts at 300, which leaves 160. The two are
    // in line by now, so there is no sideways gap to list.
    EXPECT_EQ(Values(), QList<int>{160});
    EXPECT_EQ(shown.Image(), shown.Repainted());
    release(a, {447, 0});
    // The pointer alone would have put a at 547 (100 + 447); the snap makes it 550.
    EXPECT_EQ(a->Position(), QPointF(550, 300));
    EXPECT_FALSE(Measure()->IsShowing());
    EXPECT_EQ(shown.Image(), shown.Repainted()) << "the frame's trail is gone after the release";
}

// The selection frame dragged over a page full of Buttons through stops
// where it snaps (two snap lines) and one where it does not, the measurement
// showing at each: while the drag lasts the page is drawn from one picture
// of it, and what the screen shows at each stop is what it shows once the
// page is painted again in full the old way. After the release the screen
// needs no repaint either.
TEST_F(MainWindowMeasureTest, DuringADragTheScreenShowsWhatAFullRepaintOfThePageShows)
{
    OpenWebProject(QStringLiteral("Picture.bl"));
    W->Params()->SetIsSnapAlign(true);
    W->Params()->SetIsSnapToGrid(false);
    // Five rows of four, 100 x 40, 130 apart across and 90 down; the one
    // dragged is smaller, so that it never covers one of them exactly.
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col)
            Add(40 + 130 * col, 60 + 90 * row);
    // Starts at x 600, clear of the last column, which ends at 530 (40 + 130 * 3 + 100).
    TBrimComponent *a = Add(600, 60, 60, 30);
    brim::test::TShownPixels shown(View);
    SelectOnly(a);
    const QPointF press = a->Position() + QPointF(30, 15);
    ASSERT_TRUE(brim::test::UserPress(Port(), Qt::LeftButton, {}, ViewPoint(press)));
    QPointF at = press;
    for (const QPointF by : {QPointF(2, 0), QPointF(6, 0)}) {
        at = press + by;
        Move(at, Qt::NoModifier, Qt::LeftButton);
        // Painted after each of these short moves too, so the drag is under way and on screen
        // before the first stop.
        shown.OnScreen();
    }

    // From where the frame started: its left and top edges 1 and 3 past a
    // Button's snap onto them (lines shown), or every edge and centre lies 5
    // or more from theirs and from the margins beside them (no line).
    struct TStop
    {
        QPointF By;
        bool Lines;
    };
    // The frame starts at (600, 60). The first stop puts it at (171, 63), near a Button at (170,
    // 60); the third at (247, 215), where its bottom edge at 245 is 5 from a row starting at 240
    // and no line shows.
    const TStop stops[] = {{{-429, 3}, true}, {{-298, 92}, true}, {{-353, 155}, false}, {{-169, 272}, true}};
    for (const TStop &stop : stops) {
        // Stops are counted from the press and not from the stop before, so they can be reordered,
        // but the last one decides the final position checked after the release.
        const QPointF to = press + stop.By;
        // Each move painted before the next, as the window paints them; the
        // last three fill their trail from the picture the first one saw.
        int pictures = 0;
        for (int i = 1; i <= 4; ++i) {
            // Four equal steps from the last stop to this one; at stays unchanged until the loop
            // is over, so the steps do not build on each other.
            Move(at + (to - at) * (i / 4.0), Qt::NoModifier, Qt::LeftButton);
            shown.OnScreen();
            if (i == 1)
                pictures = W->RootGroup()->PicturesTaken();
        }
        at = to;
        // If the page were not drawn from its picture here, both images below would come from the
        // ordinary painting and the comparison would prove nothing.
        ASSERT_TRUE(W->RootGroup()->IsDrawnFromPicture());
        EXPECT_GE(pictures, 1);
        // The count was noted after the first of the four moves, because a new picture may be due
        // then: the stop before switched the picture off and on again. Moves two to four must add
        // none.
        EXPECT_EQ(W->RootGroup()->PicturesTaken(), pictures) << "no new picture for the trail";
        EXPECT_TRUE(Measure()->IsShowing());
        EXPECT_EQ(W->LeftSnapAlignLine()->Visible(), stop.Lines);
        EXPECT_EQ(W->TopSnapAlignLine()->Visible(), stop.Lines);
        const QImage drawn = shown.OnScreen();
        // Switched off in the middle of the drag, so the second image shows the same frame, lines
        // and specs with the page painted in full. It goes on again below for the next stop.
        W->SetIsPagePictureWhileDragging(false);
        ASSERT_FALSE(W->RootGroup()->IsDrawnFromPicture());
        Port()->update();
        const QImage painted = shown.OnScreen();
        W->SetIsPagePictureWhileDragging(true);
        // A picture blended once may round a channel of a text's edge by one.
        EXPECT_LE(brim::test::MaxChannelDifference(drawn, painted), 2)
            << "stop at " << stop.By.x() << ", " << stop.By.y();
    }
    ASSERT_TRUE(brim::test::UserRelease(Port(), Qt::LeftButton, {}, ViewPoint(at)));
    // The last stop puts the frame at (431, 332), and the snap pulls it onto the Button's corner
    // at (430, 330).
    EXPECT_EQ(a->Position(), QPointF(430, 330));
    EXPECT_FALSE(W->RootGroup()->IsDrawnFromPicture());
    const QImage released = shown.OnScreen();
    Port()->update();
    EXPECT_LE(brim::test::MaxChannelDifference(released, shown.OnScreen()), 2) << "after the release";
}

TEST_F(MainWindowMeasureTest, SwitchingItOffInTheStatusBarLastsAcrossARestart)
{
    OpenWebProject(QStringLiteral("Switch.bl"));
    auto *btn = Window->findChild<TVXSpeedButton *>(QStringLiteral("Btn_MeasureSwitch"));
    ASSERT_NE(btn, nullptr);
    EXPECT_TRUE(Window->Rect_StatusBar->isAncestorOf(btn));
    EXPECT_TRUE(btn->IsChecked());
    // Noted while the window still exists, since the project is opened again from this file below.
    const QString file = Window->ProjectManager()->FileName();
    brim::test::UserClick(btn, Qt::LeftButton);
    EXPECT_FALSE(btn->IsChecked());
    EXPECT_FALSE(W->IsMeasuring());

    ASSERT_TRUE(Window->close());
    // Closing the window left the quitting state behind.
    AppStatusManager()->RestoreAppStatus(TBrimAppStatus::asQuitApp);
    Window.reset();
    // Drops the options held in memory, so the next GetAppOption has to read the saved ones;
    // otherwise the check would only see the value the click left behind.
    FreeAppOption();
    EXPECT_FALSE(GetAppOption()->IsOpenMeasureMent) << "kept in options2.bko";

    // From here on W and View belong to the window that was closed and must not be used.
    ShowWindow(1400, 900);
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    btn = Window->findChild<TVXSpeedButton *>(QStringLiteral("Btn_MeasureSwitch"));
    ASSERT_NE(btn, nullptr);
    EXPECT_FALSE(btn->IsChecked());
    EXPECT_FALSE(Measure()->IsOpenMeasureMent());
}

// ---------------------------------------------------------------- format painter

TEST_F(MainWindowFormatPainterTest, ABandOverThreeButtonsIsOneUndoStepAndEscapeRestoresTheWindow)
{
    OpenWebProject(QStringLiteral("Painter.bl"));
    TBrimComponent *source = Add(40, 40);
    QList<TBrimComponent *> targets = {Add(200, 40), Add(320, 40), Add(440, 40)};
    TBrimComponent *outside = Add(200, 300);
    source->SetComponentPropValue(QStringLiteral("Color"), QVariant::fromValue<quint32>(0xFF336699u));
    // The three targets are made alike, so the colour of the first stands for all of them after
    // the undo.
    const quint32 before = ColorOf(targets[0]);
    SelectOnly(source);
    // Brings the actions up to date with the new selection before the painter's action is checked
    // and triggered.
    Window->ActionListUpdate();

    // Kept from before the painter opens, so the end of the test can ask for the same state back,
    // whichever it was.
    const bool deleteKey = Window->Action(QStringLiteral("Act_DeleteCom"))->IsUseShortCut();
    TAcrossAction *act = Window->Action(QStringLiteral("Act_FormatPainter"));
    ASSERT_FALSE(act->property("unavailable").toBool());
    ASSERT_TRUE(act->isEnabled());
    act->trigger();
    TFormatPainterLayer *layer = Window->FormatPainterLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->geometry(), Window->rect()) << "over the whole window";
    EXPECT_TRUE(Window->IsFormatPainterOpen());
    EXPECT_FALSE(Window->Action(QStringLiteral("Act_DeleteCom"))->IsUseShortCut());
    EXPECT_TRUE(Window->Action(QStringLiteral("Act_Undo"))->IsUseShortCut());

    const int steps = UndoCount();
    // The band runs from (180, 20) to (560, 100). The targets lie between x 200 and 540 and y 40
    // and 80, so it takes in all three, while the source ends at x 140 and the other Button starts
    // at y 300.
    brim::test::UserPress(layer, Qt::LeftButton, {}, LayerPoint({180, 20}));
    QTest::mouseMove(layer, LayerPoint({560, 100}));
    brim::test::UserRelease(layer, Qt::LeftButton, {}, LayerPoint({560, 100}));
    for (TBrimComponent *t : targets) {
        EXPECT_EQ(ColorOf(t), 0xFF336699u);
    }
    EXPECT_NE(ColorOf(outside), 0xFF336699u);
    EXPECT_EQ(UndoCount(), steps + 1);
    // A single undo has to bring back all three colours, which shows that the band was recorded as
    // one step and not as one for each Button.
    W->UndoManager()->Undo();
    for (TBrimComponent *t : targets) {
        EXPECT_EQ(ColorOf(t), before);
    }

    QTest::keyClick(KeyTarget(), Qt::Key_Escape);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(Window->IsFormatPainterOpen());
    EXPECT_EQ(Window->Action(QStringLiteral("Act_DeleteCom"))->IsUseShortCut(), deleteKey);
    EXPECT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{source}) << "Escape ended only the painter";
}

TEST_F(MainWindowFormatPainterTest, ResizingTheWindowOrClosingTheProjectWhilePaintingRestoresTheWindow)
{
    OpenWebProject(QStringLiteral("PainterClose.bl"));
    SelectOnly(Add(40, 40));
    const bool deleteKey = Window->Action(QStringLiteral("Act_DeleteCom"))->IsUseShortCut();
    // A new window size ends the painter: its layer lay over the canvas as it
    // was. The window's resize hooks run as well.
    int resizeHooks = 0;
    const TNotifyEvent hook(&resizeHooks, 1, [&resizeHooks](QObject *) { ++resizeHooks; });
    RootUI()->Manager()->HookFormResize(hook, false, false, false);
    // The hook writes to a local variable, so it must be taken off on every way out, also when an
    // ASSERT returns early. The guard is declared last and therefore runs while the hook and the
    // counter still exist.
    const auto unhook = qScopeGuard([&hook] { RootUI()->Manager()->UnHookFormResize(hook); });
    Window->StartFormatPainter();
    ASSERT_TRUE(Window->FormatPainterLayer()->isVisible());
    const QSize before = Window->size();
    Window->resize(before.width() - 120, before.height() - 40);
    // A resize may reach the window later, so the test waits for it. 60000 ms is only the upper
    // limit; the wait ends as soon as the size has changed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->size() != before; }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Window->IsFormatPainterOpen(); }, 60000));
    EXPECT_GE(resizeHooks, 1);
    EXPECT_FALSE(Window->FormatPainterLayer()->isVisible());
    EXPECT_EQ(Window->Action(QStringLiteral("Act_DeleteCom"))->IsUseShortCut(), deleteKey);

    // Started a second time, which also shows that the painter can be opened again after a resize
    // has ended it.
    Window->StartFormatPainter();
    ASSERT_TRUE(Window->FormatPainterLayer()->isVisible());
    ASSERT_TRUE(Window->CloseProject(false));
    EXPECT_FALSE(Window->FormatPainterLayer()->isVisible());
    EXPECT_FALSE(Window->IsFormatPainterOpen());
    EXPECT_EQ(Window->Action(QStringLiteral("Act_DeleteCom"))->IsUseShortCut(), deleteKey);
    EXPECT_EQ(Window->FormatPainterLayer()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MainWindowFormatPainterTest, TheToolbarBrushAsksOnceWithItsHelpLinkThenPaintsByClicks)
{
    GetAppOption()->IsPromptUseFormatPainter = true;
    TURLHelper::LoadURLs(mslEnglish);
    OpenWebProject(QStringLiteral("PainterBrush.bl"));
    TBrimComponent *source = Add(40, 40);
    TBrimComponent *target = Add(200, 40);
    source->SetComponentPropValue(QStringLiteral("Color"), QVariant::fromValue<quint32>(0xFF993366u));
    const quint32 before = ColorOf(target);
    SelectOnly(source);
    Window->ActionListUpdate();
    IProjectDisplay *tree = Window->ProjectManager()->Display();
    // Checked before painting, so that the refusal later on can be put down to the painter.
    ASSERT_TRUE(tree->CanExecuteAction(paNewPage));

    QString note, helpText, helpUrl;
    // Set up before the click on the brush, because the click does not return until the dialog is
    // closed. The texts are copied out here and compared once the dialog is gone.
    vxtest::WhenModal([&](QWidget *w) {
        auto *dlg = qobject_cast<TFrm_PromptAgain *>(w);
        ASSERT_NE(dlg, nullptr);
        note = dlg->Text1->text();
        helpText = dlg->HelpText();
        helpUrl = dlg->HelpUrl();
        // Ticking the box before Return is what turns the prompt option off; the check after the
        // click relies on it.
        dlg->CheckBox()->click();
        QTest::keyClick(dlg, Qt::Key_Return);
    });
    QWidget *brush = Window->Control(QStringLiteral("Btn_formatPainter"));
    ASSERT_NE(brush, nullptr);
    brim::test::UserClick(brush, Qt::LeftButton);
    EXPECT_EQ(note, QStringLiteral("In Brimlake, you can use the format painter to copy formatting so as to work "
                                   "efficiently."));
    EXPECT_EQ(helpText, QStringLiteral("How to use the format painter?"));
    EXPECT_TRUE(helpUrl.endsWith(QStringLiteral("/articles/format-painter"))) << helpUrl.toStdString();
    EXPECT_FALSE(GetAppOption()->IsPromptUseFormatPainter) << "not asked again";
    TFormatPainterLayer *layer = Window->FormatPainterLayer();
    ASSERT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->cursor().shape(), Qt::CrossCursor);
    EXPECT_FALSE(tree->CanExecuteAction(paNewPage)) << "the tree rests while painting";

    const int steps = UndoCount();
    // (60, 60) lies inside the source, which covers 40 to 140 across and 40 to 80 down. The next
    // click, at (250, 60), is inside the target.
    brim::test::UserClick(layer, Qt::LeftButton, {}, LayerPoint({60, 60}));
    EXPECT_EQ(UndoCount(), steps) << "the source is not painted";
    brim::test::UserClick(layer, Qt::LeftButton, {}, LayerPoint({250, 60}));
    EXPECT_EQ(ColorOf(target), 0xFF993366u);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_TRUE(layer->isVisible()) << "the painter stays on";

    // Another button ends it; the tree works again and Ctrl+Z undoes.
    brim::test::UserClick(layer, Qt::RightButton, {}, LayerPoint({400, 300}));
    EXPECT_FALSE(layer->isVisible());
    EXPECT_TRUE(tree->CanExecuteAction(paNewPage));
    // One undo is enough, because the click on the target was the only paint step.
    Window->Action(QStringLiteral("Act_Undo"))->trigger();
    EXPECT_EQ(ColorOf(target), before);
}

// A Button's style painted onto an auto-size Label makes it larger and moves
// it; one Ctrl+Z brings the Label back as it was, where it was, and the saved
// page is unchanged again.
TEST_F(MainWindowFormatPainterTest, UndoAfterPaintingAnAutoSizeLabelPutsItBackWhereItWas)
{
    OpenWebProject(QStringLiteral("PainterLabel.bl"));
    TBrimComponent *source = Add(40, 40, 140, 48);
    source->SetComponentPropValue(QStringLiteral("TextSize"), 20);
    TBrimComponent *label =
        W->ActiveGroup()->CreateNewCom(QStringLiteral("Label"), QPointF(20, 200), true, QString());
    ASSERT_NE(label, nullptr);
    label->SetPosition(QPointF(20, 200));
    ASSERT_TRUE(label->GetComponentPropValue(QStringLiteral("IsAutoSize")).toBool());
    // Taken after the Label has been placed and has its own automatic size; the undo must bring
    // back exactly this rectangle.
    const QRectF before = label->BoundsRect();
    const int fontBefore = label->GetComponentPropValue(QStringLiteral("TextSize")).toInt();
    SelectOnly(source);
    // Saved before painting, so that the modified flag starts out clear and its return after the
    // undo means the page equals the saved one.
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !W->CurrentPage()->IsModified(); }, 60000));

    Window->StartFormatPainter();
    TFormatPainterLayer *layer = Window->FormatPainterLayer();
    ASSERT_TRUE(layer->isVisible());
    const int steps = UndoCount();
    // The centre of the Label's bounds is used because its automatic size is not known beforehand.
    brim::test::UserClick(layer, Qt::LeftButton, {}, LayerPoint(before.center()));
    ASSERT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(label->GetComponentPropValue(QStringLiteral("TextSize")).toInt(), 20);
    EXPECT_NE(label->BoundsRect(), before) << "the painted style changed the Label's size";
    EXPECT_TRUE(W->CurrentPage()->IsModified());
    // The painter is closed first, so the undo key is pressed in the ordinary window.
    QTest::keyClick(KeyTarget(), Qt::Key_Escape);
    ASSERT_FALSE(layer->isVisible());

    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    EXPECT_EQ(label->GetComponentPropValue(QStringLiteral("TextSize")).toInt(), fontBefore);
    EXPECT_EQ(label->BoundsRect(), before);
    // Lets queued work run before the modified flag is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(W->CurrentPage()->IsModified()) << "back at the saved state";

    // Redo paints it again, as it was painted.
    Window->Action(QStringLiteral("Act_Redo"))->trigger();
    EXPECT_EQ(label->GetComponentPropValue(QStringLiteral("TextSize")).toInt(), 20);
    EXPECT_NE(label->BoundsRect(), before);
}

// ---------------------------------------------------------------- hand-pan

TEST_F(MainWindowHandPanTest, OurOpenHandFollowsTheMouseAndClosesWhilePressed)
{
    PanWithTheHand([this](QPoint &AWhere) {
        TCustomCursor *cursor = GetCustomCursor();
        AWhere = cursor->geometry().topLeft();
        // The custom cursor is a child widget of the window, so grabbing the window includes it,
        // and its geometry is already in the picture's coordinates.
        return Window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    });
}

TEST_F(HandPanUnderX, ScreenshotsShowTheOpenAndTheClosedHand)
{
    int shot = 0;
    PanWithTheHand([this, &shot](QPoint &AWhere) {
        // Lets pending painting happen before the screen is pictured.
        QCoreApplication::processEvents();
        TCustomCursor *cursor = GetCustomCursor();
        // The picture starts at the screen's top left corner, so that corner is taken off the
        // cursor's global position; it need not be (0, 0) when there are several screens.
        AWhere = Window->mapToGlobal(cursor->geometry().topLeft()) - Window->screen()->geometry().topLeft();
        const QImage image = Window->screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_ARGB32);
        // PanWithTheHand asks for two pictures, the open hand first, so the first call saves
        // hand-pan-open.png and the second hand-pan-closed.png.
        image.save(QStringLiteral(BRIM_SCREENSHOT_DIR "/hand-pan-%1.png").arg(shot++ == 0 ? "open" : "closed"));
        return image;
    });
}

} // namespace

// ---------------------------------------------------------------- component area frame

namespace {

// Zoomed out with the keyboard, the canvas frames where components may be
// placed; back at full size the frame goes.
TEST_F(MainWindowMeasureTest, ZoomingOutFramesTheAreaForComponents)
{
    OpenWebProject(QStringLiteral("Area.bl"));
    TBrimPageWorkScrollArea *area = Window->PageWorkContainer()->ScrollArea();
    EXPECT_TRUE(area->ComAvailableArea().isEmpty());
    View->setFocus();
    // Sent as a key press to the focused canvas, so the shortcut is tested along with the zoom.
    QTest::keyClick(KeyTarget(), Qt::Key_Minus, Qt::ControlModifier);
    ASSERT_LT(W->ScaleValue(), 1.0f);
    const QRectF frame = area->ComAvailableArea();
    ASSERT_FALSE(frame.isEmpty());
    // The worker's area, where the canvas shows it, at the zoom.
    const QRectF r = W->GetComsAvailablePositionArea();
    // The worker's corner passes through absolute coordinates into those of the scroll area, which
    // are the ones the frame is given in.
    const QPointF shown = area->AbsoluteToLocal(W->Content()->LocalToAbsolute(r.topLeft()));
    EXPECT_NEAR(frame.left(), shown.x(), 0.5);
    EXPECT_NEAR(frame.top(), shown.y(), 0.5);
    // The worker's area is in unscaled units. At a zoom of 0.5, for example, an area 800 wide must
    // be framed 400 wide; half a pixel is allowed for rounding.
    EXPECT_NEAR(frame.width(), r.width() * W->ScaleValue(), 0.5);
    EXPECT_NEAR(frame.height(), r.height() * W->ScaleValue(), 0.5);
    QTest::keyClick(KeyTarget(), Qt::Key_1, Qt::ControlModifier);
    ASSERT_EQ(W->ScaleValue(), 1.0f);
    EXPECT_TRUE(area->ComAvailableArea().isEmpty());
}

} // namespace
