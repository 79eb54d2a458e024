// The transition player, the remark tooltip, the markup layer and the
// preview panels.
#include "PreviewFixture.h"
#include "support/UserInput.h"

#include "libs/vxcoms/VXControls.h"
#include "preview/FramePageRemark.h"
#include "properties/UBrimControls.h"
#include "preview/FramePreviewNavigateBar.h"
#include "preview/UBrimPreviewLayers.h"
#include "preview/UPreview.h"

#include <QToolButton>
#include <utility>

using namespace previewfixture;

namespace {

// Checks what the preview lays over the page, from the smallest part up. The transition player
// runs alone on a 200 by 100 view with a red and a blue picture and a counter on its end signal.
// The remark tooltip is placed in a bare 800 by 600 parent. The panels, the remark frame and the
// markup layer need the full editor of PreviewTest and a started preview. Animations run on the
// virtual clock, so positions and opacities can be read at a chosen moment.
class PageViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AniClock().SetVirtual(true);
        View = std::make_unique<TPageView>(nullptr);
        View->SetBounds(QRectF(0, 0, 200, 100));
        QImage a(200, 100, QImage::Format_ARGB32);
        a.fill(Qt::red);
        QImage b(200, 100, QImage::Format_ARGB32);
        b.fill(Qt::blue);
        View->SetCurrentPageBmp(a);
        View->SetNextPageBmp(b);
        View->OnPageSkiped = [this](QObject *) { ++Ends; };
    }
    void TearDown() override
    {
        View.reset();
        AniClock().SetVirtual(false);
    }
    std::unique_ptr<TPageView> View;
    int Ends = 0;
};

// Positions are those after 50 of 100 ms. With a view of 200 by 100, a push left has the old
// picture at -100 and the new one, coming from 200, at 100; a push up gives -50 and 50. In a slide
// the old picture stays and the new one moves in. AmNone and AmIris end inside Skip().
TEST_F(PageViewTest, TransitionTableHalfway)
{
    struct Row
    {
        TBrimLinkAnimateType Type;
        QPointF Current, Next;
        float CurrentOpacity, NextOpacity;
        bool AtOnce;
    } rows[] = {
        {AmPushLeft, {-100, 0}, {100, 0}, 1, 1, false},  {AmPushRight, {100, 0}, {-100, 0}, 1, 1, false},
        {AmPushUp, {0, -50}, {0, 50}, 1, 1, false},      {AmPushDown, {0, 50}, {0, -50}, 1, 1, false},
        {AmSlideLeft, {0, 0}, {100, 0}, 1, 1, false},    {AmSlideRight, {0, 0}, {-100, 0}, 1, 1, false},
        {AmSlideUp, {0, 0}, {0, 50}, 1, 1, false},       {AmSlideDown, {0, 0}, {0, -50}, 1, 1, false},
        {AmFade, {0, 0}, {0, 0}, 0.5f, 0.5f, false},     {AmNone, {0, 0}, {0, 0}, 1, 1, true},
        {AmIris, {0, 0}, {0, 0}, 1, 1, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(int(r.Type));
        View->Clear();
        View->SetCurrentPageBmp(QImage(200, 100, QImage::Format_ARGB32));
        Ends = 0;
        View->Skip(r.Type, 100, 0);
        // The end has been reported before the clock moves, so there is no halfway state to look
        // at.
        if (r.AtOnce) {
            EXPECT_EQ(Ends, 1);
            continue;
        }
        EXPECT_EQ(Ends, 0);
        AniClock().Advance(50);
        // A push covers 200 px in 100 ms, so 4 px allows for 2 ms of lag.
        EXPECT_NEAR(View->CurrentImg()->X(), r.Current.x(), 4);
        EXPECT_NEAR(View->CurrentImg()->Y(), r.Current.y(), 4);
        EXPECT_NEAR(View->NextImg()->X(), r.Next.x(), 4);
        EXPECT_NEAR(View->NextImg()->Y(), r.Next.y(), 4);
        EXPECT_NEAR(View->CurrentImg()->Opacity(), r.CurrentOpacity, 0.05);
        EXPECT_NEAR(View->NextImg()->Opacity(), r.NextOpacity, 0.05);
        EXPECT_TRUE(View->NextImg()->Visible());
        AniClock().Advance(100);
        EXPECT_EQ(Ends, 1);
        EXPECT_NEAR(View->NextImg()->X(), 0, 0.01);
        EXPECT_NEAR(View->NextImg()->Y(), 0, 0.01);
    }
}

// Delay 200 ms, push 100 ms: at 150 ms nothing has moved, at 250 ms the push is halfway and the
// old picture stands at -100, at 350 ms it has ended.
TEST_F(PageViewTest, AutoDelayHoldsTheOldPicture)
{
    View->Skip(AmPushLeft, 100, 200);
    EXPECT_TRUE(View->IsDelaying());
    AniClock().Advance(150);
    EXPECT_EQ(View->CurrentImg()->X(), 0);
    EXPECT_FALSE(View->NextImg()->Visible());
    AniClock().Advance(100); // 50 ms into the push
    EXPECT_NEAR(View->CurrentImg()->X(), -100, 4);
    AniClock().Advance(100);
    EXPECT_EQ(Ends, 1);
}

// Stops once in the middle of the fade and once during the delay before it; 500 ms more would
// bring out an end signal left pending in either case.
TEST_F(PageViewTest, StoppedTransitionReportsNothingLater)
{
    View->Skip(AmFade, 100, 0);
    AniClock().Advance(30);
    View->Stop();
    AniClock().Advance(500);
    EXPECT_EQ(Ends, 0);
    View->Skip(AmFade, 100, 50);
    View->Stop();
    AniClock().Advance(500);
    EXPECT_EQ(Ends, 0);
}

// A fade is seen as one: halfway, the old page shows through the new one;
// at its end only the new page.
TEST_F(PageViewTest, AFadeDrawsBothPicturesAtTheirOpacity)
{
    View->Skip(AmFade, 100, 0);
    AniClock().Advance(50);
    const QImage half = View->MakeScreenshotWithNotScenceScale();
    ASSERT_FALSE(half.isNull());
    const QColor mid(half.pixel(half.width() / 2, half.height() / 2));
    EXPECT_GT(mid.red(), 40) << "the old page is still seen";
    EXPECT_GT(mid.blue(), 40) << "the new page comes in";
    // The upper bound on blue is what tells a blend from the finished new page.
    EXPECT_LT(mid.blue(), 230);
    AniClock().Advance(60);
    EXPECT_EQ(Ends, 1);
}

TEST_F(PageViewTest, PictureIsDrawnScaledIntoTheImage)
{
    // The current picture fills the view: red at the centre.
    const QImage shot = View->CurrentImg()->MakeScreenshotWithNotScenceScale();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)), QColor(Qt::red));
}

// ---------------------------------------------------------------- remark tooltip

class RemarkLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        Parent = std::make_unique<TControl>(nullptr);
        Parent->SetSize(800, 600);
        Layer = new TRemarkLayer(Parent.get());
        Layer->SetParentControl(Parent.get());
    }
    std::unique_ptr<TControl> Parent;
    TRemarkLayer *Layer = nullptr;
};

TEST_F(RemarkLayerTest, SizesToTheTextAndCutsLongOnes)
{
    Layer->ShowLayer(QStringLiteral("Short"), 100, 100);
    EXPECT_TRUE(Layer->Visible());
    EXPECT_TRUE(Layer->LastRowText().isEmpty());
    // The expected size is measured here with the text function at 12 px: the frame adds 50 to the
    // width and 40 to the height, and 1.5 allows for rounding.
    TTextLayoutParams p;
    p.Text = QStringLiteral("Short");
    p.Font.setPixelSize(12);
    const QSizeF text = TCanvas::TextSize(p, 0);
    EXPECT_NEAR(Layer->Width(), std::round(text.width()) + 50, 1.5);
    EXPECT_NEAR(Layer->Height(), text.height() + 40, 1.5);
    EXPECT_EQ(Layer->Position(), QPointF(100, 100));

    // 4200 characters overrun the largest size, so the height stops at its limit and the last row
    // becomes an ellipsis.
    Layer->ShowLayer(QString(QStringLiteral("many words of remark ")).repeated(200), 10, 10);
    EXPECT_EQ(Layer->LastRowText(), "...");
    EXPECT_EQ(Layer->Height(), TRemarkLayer::MaxHeight);
    EXPECT_LE(Layer->Width(), TRemarkLayer::MaxTextWidth + 50);
}

// The parent is 800 wide and the layer adds 50 to its text, so from x 790 it cannot fit and goes
// to the left of the point; at the bottom it goes above it. The result is truncated: with a height
// of 55 the top would be 540, from 540.6.
TEST_F(RemarkLayerTest, FlipsAtTheRightAndBottomEdges)
{
    Layer->ShowLayer(QStringLiteral("Remark text"), 790, 595.6f);
    EXPECT_EQ(Layer->X(), std::trunc(790 - Layer->Width()));
    EXPECT_EQ(Layer->Y(), std::trunc(595.6f - Layer->Height()));
    Layer->HideLayer();
    EXPECT_FALSE(Layer->Visible());
}

// ---------------------------------------------------------------- panels and markup

class PreviewPanelsTest : public PreviewTest
{
};

TEST_F(PreviewPanelsTest, AlwaysShowLinkChecksAndDisablesItsNeighbours)
{
    StartPreview();
    TFrame_PreviewControllerPanel *p = Controller->LeftPanel();
    // Switched off first, so that the tick found later must come from Chk_ShowLinks.
    p->Chk_ShowLinksWhenHovered->setChecked(false);
    ASSERT_TRUE(p->Chk_HintLinks->isEnabled());
    p->Chk_ShowLinks->setChecked(true);
    EXPECT_TRUE(p->Chk_ShowLinksWhenHovered->isChecked());
    EXPECT_FALSE(p->Chk_ShowLinksWhenHovered->isEnabled());
    EXPECT_FALSE(p->Chk_HintLinks->isEnabled());
    EXPECT_TRUE(Worker->Params()->IsDisplayLinkArea());
    EXPECT_TRUE(GetAppOption()->Preview.IsPreviewDisplayLinkArea);
    p->Chk_ShowLinks->setChecked(false);
    EXPECT_TRUE(p->Chk_ShowLinksWhenHovered->isEnabled());
    EXPECT_TRUE(p->Chk_HintLinks->isEnabled());
    // Unticking frees the neighbours but does not undo the tick: the hover option was off before
    // and is now on.
    EXPECT_TRUE(p->Chk_ShowLinksWhenHovered->isChecked());
}

TEST_F(PreviewPanelsTest, CaptionsAndHintsReadAsThePanelsWordThem)
{
    StartPreview();
    TFrame_PreviewControllerPanel *p = Controller->LeftPanel();
    TFrame_navigateBar *bar = Controller->NavigateBar();
    // The option area opened: its button offers to fold it back.
    if (GetAppOption()->Preview.IsPreviewSwitchPanel)
        brim::test::UserClick(p->Btn_switch, Qt::LeftButton);
    ASSERT_FALSE(GetAppOption()->Preview.IsPreviewSwitchPanel);
    const std::pair<QString, const char *> cases[] = {
        {p->Chk_ShowLinks->text(), "Always show link"},
        {p->Chk_ShowLinksWhenHovered->text(), "Show link when mouse over"},
        {p->Chk_ShowRemark->text(), "Show remark when mouse over"},
        {p->Chk_ShowCommentComs->text(), "Show markup"},
        {p->Chk_HintLinks->text(), "Highlight hotspots when clicking"},
        {p->Chk_ScrollComments->text(), "Markup roll with the page"},
        {p->Chk_ShowAllPages->text(), "Show the hidden pages"},
        {p->Chk_ShowRemarkFlag->text(), "Show remark flag"},
        {p->Btn_switch->toolTip(), "General options"},
        {bar->Btn_Playback->toolTip(), "Playback ( Return )"},
        {bar->Btn_copySelText->toolTip(), "Copy text (select by dragging a marquee on page)"},
        {bar->Btn_FullScreen->toolTip(), "Fullscreen (F11)"},
    };
    for (const auto &[shown, expected] : cases)
        EXPECT_EQ(shown, QString::fromUtf8(expected));
}

TEST_F(PreviewPanelsTest, SameZoomRaisesNothingAndSwatchesSetTheBackground)
{
    StartPreview();
    TFrame_PreviewControllerPanel *p = Controller->LeftPanel();
    int zooms = 0;
    // Wraps the controller's handler instead of replacing it, so that the zoom is counted and
    // still reaches the worker.
    auto keep = p->OnZoomChange;
    p->OnZoomChange = [&](QObject *s, float v) {
        ++zooms;
        keep(s, v);
    };
    p->Btn_Fit->click(); // 100 % is stored already
    EXPECT_EQ(zooms, 0);
    p->ZoomComboEdit()->SetValue(200);
    p->ZoomComboEdit()->OnChangeProc(200);
    EXPECT_EQ(zooms, 1);
    EXPECT_FLOAT_EQ(Worker->ScaleValue(), 2.0f);
    p->Swatches[3]->click();
    EXPECT_EQ(GetAppOption()->Preview.PreviewBackgroundColor, 0xFF000000u);
    // The swatch has to change the stored option and the open view in the same click.
    EXPECT_EQ(Container->BackgroundColor(), 0xFF000000u);
}

TEST_F(PreviewPanelsTest, BarDragIsClampedAndCollapseKeepsTheRightEdge)
{
    StartPreview();
    TFrame_navigateBar *bar = Controller->NavigateBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(bar->IsExpanded());
    const QPoint grip(20, 6);
    brim::test::UserPress(bar->Rect_Titlebar, Qt::LeftButton, {}, grip);
    // Far beyond the top left corner, so the bar must stop at (0, 0), and that clamped position is
    // what gets stored.
    QTest::mouseMove(bar->Rect_Titlebar, grip + QPoint(-3000, -3000));
    brim::test::UserRelease(bar->Rect_Titlebar, Qt::LeftButton, {}, grip + QPoint(-3000, -3000));
    EXPECT_EQ(bar->pos(), QPoint(0, 0));
    EXPECT_EQ(GetAppOption()->Preview.ControllerQuickToolBarPos, QPoint(0, 0));
    bar->move(500, 200);
    // The right edge is the fixed point: collapsing makes the bar narrower, so x has to grow by
    // what the width loses, and shrink again when the bar opens.
    const int right = bar->x() + bar->width();
    brim::test::UserClick(bar->Btn_Sys, Qt::LeftButton);
    EXPECT_FALSE(bar->IsExpanded());
    EXPECT_EQ(bar->x() + bar->width(), right);
    EXPECT_LT(bar->width(), TFrame_navigateBar::ExpandedWidth);
    EXPECT_FALSE(GetAppOption()->Preview.IsControllerQuickToolbarExpanded);
    brim::test::UserClick(bar->Btn_Sys, Qt::LeftButton);
    EXPECT_EQ(bar->width(), TFrame_navigateBar::ExpandedWidth);
    EXPECT_EQ(bar->x() + bar->width(), right);
    EXPECT_TRUE(bar->Btn_home->toolTip().endsWith(" ( Home )"));
}

TEST_F(PreviewPanelsTest, RemarkFrameShowsOnceAndHidesAfterItsDelay)
{
    P1->PageDocument()->SetRemark(QStringLiteral("About page one"));
    StartPreview();
    TFrm_PageRemark *r = Controller->PageRemark();
    Controller->TogglePageRemark();
    EXPECT_TRUE(r->IsShow());
    EXPECT_EQ(r->Text(), "About page one");
    const int starts = r->AnimationStarts();
    r->ShowPageRemark(true); // shown already: no new slide
    EXPECT_EQ(r->AnimationStarts(), starts);
    // 300 ms lets the slide-in finish, with the frame flush against the right edge of the view.
    AniClock().Advance(300);
    EXPECT_EQ(r->x(), View->width() - TFrm_PageRemark::FrameWidth);
    r->HidePageRemark();
    AniClock().Advance(150);
    EXPECT_EQ(r->x(), View->width() - TFrm_PageRemark::FrameWidth); // still waiting
    // The frame waits before it slides out: 150 ms after the call it has not moved, and at 550 ms
    // it stands just past the right edge, at x equal to the view's width.
    AniClock().Advance(400);
    EXPECT_EQ(r->x(), View->width());
}

TEST_F(PreviewPanelsTest, WKeySlidesThePanelAndMarkupRidesItsLayer)
{
    // Replaces the controls of One with a link that has no transition and a label marked as
    // markup.
    FillPage(P1, {LinkButton("ToTwo", 20, P2->ID(), "AmNone", 0),
                  QStringLiteral("<control controlID=\"Note\" controlTypeID=\"Label\" x=\"200\" y=\"300\" w=\"80\" "
                                 "h=\"20\" zOrder=\"1\"><text>Note</text><isCommentCom>True</isCommentCom></control>")});
    // The worker loaded One in SetUp(), so it has to load the new controls before the preview
    // starts.
    ASSERT_TRUE(Worker->LoadPage(P1, false, false));
    StartPreview();
    ASSERT_EQ(Controller->CommontLayer()->ComList().size(), 1);
    TBrimComponent *note = Controller->CommontLayer()->ComList().first();
    EXPECT_EQ(note->ParentControl(), Controller->CommontLayer());
    // With HitTest off the markup lets the mouse through to the page below.
    EXPECT_FALSE(note->HitTest());
    // The layer lies over the page content at the zoom.
    EXPECT_NEAR(note->AbsoluteRect().left(), Worker->Content()->LocalToAbsolute(QPointF(200, 300)).x(), 1);

    TFrame_PreviewControllerPanel *p = Controller->LeftPanel();
    ASSERT_TRUE(p->isVisible());
    int key = Qt::Key_W;
    QChar w('w');
    Controller->DoKeyDownHook(Form.get(), key, w, {});
    // The key is released before the next press, which would otherwise look like auto repeat.
    Controller->DoKeyUpHook(Form.get(), key, w, {});
    AniClock().Advance(300);
    EXPECT_FALSE(p->isVisible());
    EXPECT_FALSE(GetAppOption()->Preview.IsShowControllerPanel);
    Controller->DoKeyDownHook(Form.get(), key, w, {});
    AniClock().Advance(300);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->x(), 0);

    // Leaving the page hands the markup back to its page.
    Controller->SkipPage(LinkOf("ToTwo"));
    // AmNone changes the page within the call, so the empty list can be checked at once.
    EXPECT_TRUE(Controller->CommontLayer()->ComList().isEmpty());
}

} // namespace
