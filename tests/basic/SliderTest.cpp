// Sliders: the thumb where the progress puts it, the progress under the
// pointer, disabled sliders, page XML, and dragging in preview through the
// window's mouse hooks.
#include "BasicFixture.h"
#include "components/basic/UBrimComExtsSlider.h"
#include "libs/vxlib/kit/URootUI.h"

#include <QGraphicsView>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

namespace {

using basictest::TBasicPage;

// The preview window's part: mouse events of the view go to the form-level
// hooks in window coordinates.
class TMouseHookFeeder : public QObject
{
public:
    explicit TMouseHookFeeder(QWidget *AViewport) : FViewport(AViewport) { AViewport->installEventFilter(this); }

protected:
    // Watches without taking part: the result is false in every case, so the view still handles
    // the event itself. Events other than mouse events are passed by.
    bool eventFilter(QObject *, QEvent *e) override
    {
        auto *m = dynamic_cast<QMouseEvent *>(e);
        if (!m)
            return false;
        // The hooks expect coordinates of the top-level window. With the margins used below, a
        // press at (148, 67) in the viewport arrives as (178, 107).
        const QPointF p = FViewport->mapTo(FViewport->window(), m->position().toPoint());
        TFormUIManager *hooks = RootUI()->Manager();
        if (e->type() == QEvent::MouseButtonPress)
            hooks->ExecHookMouseDown(m->button(), m->modifiers(), float(p.x()), float(p.y()));
        else if (e->type() == QEvent::MouseMove)
            hooks->ExecHookMouseMove(m->modifiers(), float(p.x()), float(p.y()));
        else if (e->type() == QEvent::MouseButtonRelease)
            hooks->ExecHookMouseUp(m->button(), m->modifiers(), float(p.x()), float(p.y()));
        return false;
    }

private:
    QWidget *FViewport;
};

// A window with a margin around the view, so that window and view
// coordinates differ.
struct TPreviewWindow
{
    QWidget Window;
    QGraphicsView *View;
    // Declared last and so destroyed first: the filter is gone before Window takes down the view,
    // which belongs to it through the layout.
    std::unique_ptr<TMouseHookFeeder> Feeder;

    explicit TPreviewWindow(QGraphicsScene *AScene)
    {
        auto *layout = new QVBoxLayout(&Window);
        layout->setContentsMargins(30, 40, 0, 0);
        View = new QGraphicsView(AScene);
        // Without a frame the viewport starts at the view's own corner, so the layout margins are
        // the whole offset to the window.
        View->setFrameShape(QFrame::NoFrame);
        View->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        View->setSceneRect(0, 0, 800, 600);
        layout->addWidget(View);
        Window.resize(600, 400);
        Window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
        Feeder = std::make_unique<TMouseHookFeeder>(View->viewport());
    }
    QPoint At(TBrimComponent *ACom, const QPointF &ALocal) const
    {
        // Goes from the component to the scene and then to the viewport, whose coordinates the
        // QTest mouse calls expect.
        return View->mapFromScene(ACom->LocalToAbsolute(ALocal));
    }
};

TEST(Slider, NewHorizontalSliderThumb)
{
    TBasicPage page;
    auto *slider = page.Create<TBrimHSliderEx>(QStringLiteral("HSlider"));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->Size(), QSizeF(200, 14));
    EXPECT_EQ(slider->Progress()->Value(), 30);
    EXPECT_EQ(slider->SliderShapeType(), SIncisive);
    EXPECT_EQ(slider->SizeModes(), TDirections{SmHori});
    // x = 192 x 0.30 + 4 = 61.6, drawn at whole pixels; an 8-pixel pointer.
    EXPECT_EQ(slider->ThumbPath().boundingRect(), QRectF(58, 1, 8, 12));
    slider->SetSliderShapeType(SCircle);
    EXPECT_EQ(slider->ThumbPath().boundingRect(), QRectF(56, 0, 14, 14));

    auto *vertical = page.Create<TBrimVSliderEx>(QStringLiteral("VSlider"));
    ASSERT_TRUE(vertical);
    EXPECT_EQ(vertical->SizeModes(), TDirections{SmVert});
    // y = 200 - 8 - 192 x 0.70 = 57.6 -> 58; pointer from 58 to 66.
    EXPECT_EQ(vertical->ThumbPath().boundingRect(), QRectF(1, 58, 12, 8));
}

TEST(Slider, ProgressUnderThePointer)
{
    TBasicPage page;
    auto *h = page.Create<TBrimHSliderEx>(QStringLiteral("HSlider"));
    auto *v = page.Create<TBrimVSliderEx>(QStringLiteral("VSlider"));
    ASSERT_TRUE(h && v);
    // Press and move use different scales. On the pointed horizontal slider x = 98 is 98 / 196 =
    // 50 for a press but 98 / 192, about 51, for a move. A move also snaps to the end within half
    // a thumb of it: x = 2 gives 0. The vertical rows measure from the bottom and subtract from
    // 100, so y = 197 leaves 3 pixels and a press gives about 98.5. Results beyond the scale are
    // held at 0 or 100.
    struct Row {
        TBrimSliderExBase *Slider;
        TSliderShapeType Shape;
        QPointF Pos;
        float Press;
        float Move;
    } rows[] = {
        // 200 x 14 horizontal
        {h, SIncisive, {98, 7}, 50, 98.0f / 192 * 100},
        {h, SIncisive, {197, 7}, 100, 100},
        {h, SIncisive, {2, 7}, 2.0f / 196 * 100, 0},
        {h, SCircle, {93, 7}, 50, 93.0f / 192 * 100},
        {h, SCircle, {190, 7}, 100, 190.0f / 192 * 100},
        {h, SCircle, {195, 7}, 100, 100}, // past the last half thumb
        {h, SSquare, {3, 7}, 3.0f / 186 * 100, 0},
        // 14 x 200 vertical, progress 0 at the top
        {v, SIncisive, {7, 2}, 0, 0},
        {v, SIncisive, {7, 100}, 100 - 100.0f / 196 * 100, 100 - 100.0f / 192 * 100},
        {v, SIncisive, {7, 197}, 100 - 3.0f / 196 * 100, 100},
        {v, SSquare, {7, 10}, 0, 0},
        {v, SCircle, {7, 107}, 100 - 93.0f / 192 * 100, 100 - 93.0f / 186 * 100},
        {v, SCircle, {7, 195}, 100 - 5.0f / 192 * 100, 100},
    };
    for (const Row &row : rows) {
        // The two sliders are shared by the rows, so the shape is set anew for each one.
        row.Slider->SetSliderShapeType(row.Shape);
        EXPECT_FLOAT_EQ(row.Slider->ProgressAtPress(row.Pos), row.Press) << row.Shape << " " << row.Pos.y();
        EXPECT_FLOAT_EQ(row.Slider->ProgressAtMove(row.Pos), row.Move) << row.Shape << " " << row.Pos.y();
    }
}

TEST(Slider, DisabledSliderIsGreyAndIgnoresPresses)
{
    TBasicPage page;
    auto *slider = page.Create<TBrimHSliderEx>(QStringLiteral("HSlider"), QPointF(0, 0));
    ASSERT_TRUE(slider);
    slider->SetSliderColor(0xFFFF0000);
    slider->SetTrackColor(0xFF0000FF);
    // Both parts turn to the same grey, but the chosen colours are kept: after enabling, the red
    // thumb and the blue track are back. The thumb at progress 30 covers x = 58 to 66, so x = 62
    // hits it and x = 150 hits the bare track.
    slider->SetStatus(MsDisabled);
    const QImage image = page.Render(QRectF(0, 0, 200, 14));
    EXPECT_EQ(image.pixel(62, 10), qRgb(0xCC, 0xCC, 0xCC)); // thumb
    EXPECT_EQ(image.pixel(150, 7), qRgb(0xCC, 0xCC, 0xCC)); // track
    slider->SetStatus(MsEnabled);
    const QImage enabled = page.Render(QRectF(0, 0, 200, 14));
    EXPECT_EQ(enabled.pixel(62, 10), qRgb(255, 0, 0));
    EXPECT_EQ(enabled.pixel(150, 7), qRgb(0, 0, 255));

    slider->SetStatus(MsDisabled);
    slider->SetIsPreview(true);
    // The handler is called directly, without window or hooks. The point lies on the slider, so
    // the disabled status is what keeps the press from starting a drag and changing the progress.
    slider->PreviewMouseDown(nullptr, Qt::LeftButton, {}, 150, 7);
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_EQ(slider->Progress()->Value(), 30);
    slider->SetIsPreview(false);
}

TEST(Slider, PageXml)
{
    TBasicPage page;
    auto *slider = page.Create<TBrimHSliderEx>(QStringLiteral("HSlider"));
    ASSERT_TRUE(slider);
    // A new slider still has its default progress of 30, and default values are not written.
    EXPECT_FALSE(page.SaveText().contains(QStringLiteral("progress")));
    slider->SetTrackColor(0xFFFF0000);
    slider->SetSliderShapeType(SSquare);
    slider->SetStatus(MsDisabled);
    const QString xml = page.SaveText();
    // Colours are written as decimal numbers: 4294901760 is 0xFFFF0000. Reading also takes the
    // hexadecimal form, as a row below shows.
    EXPECT_TRUE(xml.contains(QStringLiteral("<trackColor>4294901760</trackColor>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("sliderColor")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<sliderShapeType>SSquare</sliderShapeType>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<state>MsDisabled</state>")));

    // A missing shape reads as SIncisive, but an unknown name such as SRound reads as SCircle; an
    // unknown state reads as enabled. The number 4284900966 is 0xFF666666, the default thumb
    // colour.
    struct Row {
        const char *Children;
        float Progress;
        TSliderShapeType Shape;
        TBrimComStatus2 Status;
        TAlphaColor Slider;
    } rows[] = {
        {"", 30, SIncisive, MsEnabled, 0xFF666666},
        {"<progress>62.5</progress><sliderColor>4284900966</sliderColor>", 62.5f, SIncisive, MsEnabled, 0xFF666666},
        {"<sliderShapeType>SRound</sliderShapeType><state>MsBroken</state>", 30, SCircle, MsEnabled, 0xFF666666},
        {"<sliderColor>0x80FF0000</sliderColor><state>MsDisabled</state>", 30, SIncisive, MsDisabled, 0x80FF0000},
        // Mended: only 0 to 100 can be drawn.
        {"<progress>1e30</progress>", 100, SIncisive, MsEnabled, 0xFF666666},
        {"<progress>-7</progress>", 0, SIncisive, MsEnabled, 0xFF666666},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Children);
        TBasicPage read;
        read.LoadText(basictest::ControlsXml(QStringLiteral("HSlider"), QString::fromLatin1(row.Children)));
        auto *s = dynamic_cast<TBrimHSliderEx *>(read.Root->Items().value(0));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Progress()->Value(), row.Progress);
        EXPECT_EQ(s->SliderShapeType(), row.Shape);
        EXPECT_EQ(s->Status(), row.Status);
        EXPECT_EQ(s->SliderColor(), row.Slider);
        EXPECT_EQ(s->Size(), QSizeF(200, 14));
    }
}

TEST(SliderPreview, DraggingMovesTheThumbAndStopsAtTheEnds)
{
    TBasicPage page;
    auto *slider = page.Create<TBrimHSliderEx>(QStringLiteral("HSlider"), QPointF(50, 60));
    ASSERT_TRUE(slider);
    TPreviewWindow window(&page.Scene);
    TFormUIManager *hooks = RootUI()->Manager();
    // The hook manager is shared by the whole program, so the counts are compared with the state
    // at the start and not with fixed numbers.
    const int before = hooks->MouseDownHookCount();

    // In the editor nothing reacts.
    QTest::mousePress(window.View->viewport(), Qt::LeftButton, {}, window.At(slider, {98, 7}));
    QTest::mouseRelease(window.View->viewport(), Qt::LeftButton, {}, window.At(slider, {98, 7}));
    EXPECT_EQ(slider->Progress()->Value(), 30);

    slider->SetIsPreview(true);
    EXPECT_EQ(hooks->MouseDownHookCount(), before + 1);
    QTest::mousePress(window.View->viewport(), Qt::LeftButton, {}, window.At(slider, {98, 7}));
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_TRUE(hooks->StopScrollWhenDrag());
    // The press itself moves the thumb, on the scale for presses: 98 / 196 = 50.
    EXPECT_FLOAT_EQ(slider->Progress()->Value(), 50);
    // Once begun, the drag follows the pointer beyond the slider, and the progress is held at the
    // nearer end.
    QTest::mouseMove(window.View->viewport(), window.At(slider, {400, 7}));
    EXPECT_EQ(slider->Progress()->Value(), 100);
    QTest::mouseMove(window.View->viewport(), window.At(slider, {-30, 7}));
    EXPECT_EQ(slider->Progress()->Value(), 0);
    // On the scale for moves 96 / 192 = 50. The pointer is well below the 14-pixel slider, which
    // does not matter during a drag.
    QTest::mouseMove(window.View->viewport(), window.At(slider, {96, 40}));
    EXPECT_FLOAT_EQ(slider->Progress()->Value(), 50);
    QTest::mouseRelease(window.View->viewport(), Qt::LeftButton, {}, window.At(slider, {96, 40}));
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_FALSE(hooks->StopScrollWhenDrag());
    // After the release the same kind of movement must leave the progress alone, even over the
    // slider.
    basictest::HoverTo(window.View->viewport(), window.At(slider, {180, 7}));
    EXPECT_FLOAT_EQ(slider->Progress()->Value(), 50);

    // A press outside the slider starts nothing.
    QTest::mousePress(window.View->viewport(), Qt::LeftButton, {}, window.At(slider, {100, 30}));
    EXPECT_FALSE(slider->IsDragging());
    QTest::mouseRelease(window.View->viewport(), Qt::LeftButton, {}, window.At(slider, {100, 30}));

    // The thumb is painted where the progress is.
    const QImage shot = page.Render(QRectF(50, 60, 200, 14));
    // At progress 50 the thumb is centred on 192 x 0.5 + 4 = 100. Row 10 lies below the thin
    // track, so away from the thumb the white page shows.
    EXPECT_EQ(shot.pixel(100, 10), qRgb(0x66, 0x66, 0x66));
    EXPECT_EQ(shot.pixel(140, 10), qRgb(255, 255, 255));

    // Leaving preview takes back the hooks for both pressing and moving, so both counts return to
    // the number noted at the start.
    slider->SetIsPreview(false);
    EXPECT_EQ(hooks->MouseDownHookCount(), before);
    EXPECT_EQ(hooks->MouseMoveHookCount(), before);
}

TEST(SliderPreview, VerticalSliderCountsFromTheTopAndFreeingUnhooks)
{
    TFormUIManager *hooks = RootUI()->Manager();
    const int before = hooks->MouseDownHookCount();
    {
        TBasicPage page;
        auto *slider = page.Create<TBrimVSliderEx>(QStringLiteral("VSlider"), QPointF(100, 20));
        ASSERT_TRUE(slider);
        // Declared after the page and so destroyed before it: the view goes while the scene it
        // shows still exists.
        TPreviewWindow window(&page.Scene);
        slider->SetIsPreview(true);
        QTest::mousePress(window.View->viewport(), Qt::LeftButton, {}, window.At(slider, {7, 2}));
        EXPECT_EQ(slider->Progress()->Value(), 0);
        // The progress grows downwards, and y = 300 is past the lower end of the 200-pixel slider,
        // so it is held at 100.
        QTest::mouseMove(window.View->viewport(), window.At(slider, {7, 300}));
        EXPECT_EQ(slider->Progress()->Value(), 100);
        QTest::mouseRelease(window.View->viewport(), Qt::LeftButton, {}, window.At(slider, {7, 300}));
        // The slider is still in preview when the block ends. The count after the block thus shows
        // that its destruction removes the hook, which would otherwise point to a freed object.
        EXPECT_EQ(hooks->MouseDownHookCount(), before + 1);
    }
    EXPECT_EQ(hooks->MouseDownHookCount(), before);
}

} // namespace
