// The image slider: creation values and their XML, the dots' places, the
// autoplay timer on the animation clock (its least interval, wrapping, the
// page clear notice), sliders inside a stack panel's items, swipes and
// clicks on the indicator, and pictures appended as one undo step.
#include "BasicComsFixture.h"
#include "editor/PageWorkerFixture.h"

#include "components/basic/UBrimStackPanel.h"
#include "editor/UBrimWorkerMessages.h"
#include "editor/UUndo.h"
#include "interactions/UBrimAniClock.h"

#include <QTemporaryDir>

using namespace basicfixture;

namespace {

// Each test here drives sliders by hand: time moves only when a test advances the clock, and a
// started interaction is noted in Starts instead of being run. A test that needs the end of a
// switch therefore calls doAfterInteractionFinish itself.
class ImageSliderTest : public BasicComsTest
{
protected:
    // One entry per started interaction, event type then the source's type, such as
    // "atFire:ImageSlider". An empty list means that no switch was asked for.
    QStringList Starts;

    void SetUp() override
    {
        BasicComsTest::SetUp();
        AniClock().SetVirtual(true);
        RegisterInteractionStarter(
            [this](const QString &AEventType, TBrimComponent *ASource, TBrimComponent *, TInteractiveBehaviour *) {
                Starts << AEventType + QLatin1Char(':') + ASource->TypeID();
            });
    }
    void TearDown() override
    {
        // The registered lambda holds this fixture's address, so it has to be gone before the
        // fixture is destroyed. Done first, it also keeps the teardown below from writing to
        // Starts.
        RegisterInteractionStarter(nullptr);
        BasicComsTest::TearDown();
        AniClock().Advance(10);
        AniClock().SetVirtual(false);
    }
    // A slider with one picture per item.
    TBrimImageSlider *Slider(int AItems, TBrimGroup *AIn = nullptr, const QPointF &APos = QPointF(0, 0))
    {
        // Null comes back if the component can't be made. A new slider already has one item
        // without a picture, which the first file fills, so AItems files give AItems items and not
        // one more.
        auto *s = Create<TBrimImageSlider>(QStringLiteral("ImageSlider"), APos, AIn);
        if (!s)
            return nullptr;
        QStringList files;
        for (int i = 0; i < AItems; ++i)
            files << TempPicture(QStringLiteral("slide%1.png").arg(i), Checker(40, 20));
        s->AppendImage(files);
        return s;
    }
    void Preview(bool AValue)
    {
        // The worker's flag is set before the walk over the tree, so a component that asks the
        // worker while it is being switched sees the new mode.
        Worker.Preview = AValue;
        SetPreviewDeep(Root.get(), AValue);
    }
};

// ---------------------------------------------------------------- creation and XML

TEST_F(ImageSliderTest, CreationValuesRoundTripThroughPageXml)
{
    TBrimImageSlider *s = Slider(2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Size(), QSizeF(400, 100));
    EXPECT_TRUE(s->IsAutoPlay());
    EXPECT_EQ(s->IndicatorType(), SiCircle);
    EXPECT_EQ(s->IndicatorColor(), 0xFFFFFFFFu);
    EXPECT_EQ(s->IndicatorDirection(), sidBottom);
    EXPECT_EQ(s->PlayInterval()->Value(), 3000);
    EXPECT_FALSE(s->IsSupportSetAsTarget());
    const std::string xml = ControlXml(s);
    for (const char *part : {"<indicatorType>SiCircle</indicatorType>", "<indicatorDirection>sidBottom</indicatorDirection>",
                             "<isAutoPlay>True</isAutoPlay>", "<playInterval>3000</playInterval>"})
        EXPECT_NE(xml.find(part), std::string::npos) << part << " in " << xml;
    // The type defaults are left out; the animation is written twice.
    EXPECT_EQ(xml.find("<animate>"), std::string::npos);
    // The dot colour a user picked in the panel survives a save; the creation
    // colour writes nothing, as pages without it always read.
    EXPECT_EQ(xml.find("<indicatorColor>"), std::string::npos);
    {
        TBrimImageSlider *picked = Slider(1);
        picked->SetIndicatorColor(0xFF336699);
        const QList<TBrimComponent *> back = Load(QString::fromStdString(ControlXml(picked)));
        ASSERT_EQ(back.size(), 1);
        EXPECT_EQ(dynamic_cast<TBrimImageSlider *>(back.first())->IndicatorColor(), 0xFF336699u);
    }
    // spaFade differs from the creation value, so the element that was left out above must now
    // appear.
    s->SetAniType(spaFade);
    EXPECT_NE(ControlXml(s).find("<animate>spaFade</animate>"), std::string::npos);

    const QList<TBrimComponent *> loaded = Load(QString::fromStdString(ControlXml(s)));
    ASSERT_EQ(loaded.size(), 1);
    auto *copy = dynamic_cast<TBrimImageSlider *>(loaded.first());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsAutoPlay());
    EXPECT_EQ(copy->IndicatorType(), SiCircle);
    EXPECT_EQ(copy->IndicatorDirection(), sidBottom);
    EXPECT_EQ(copy->PlayInterval()->Value(), 3000);
    EXPECT_EQ(copy->AniType(), spaFade);
    EXPECT_EQ(copy->Items().size(), 2);
    EXPECT_EQ(copy->GetBackgroundImages().size(), 2);
    // The pictures take no mouse input of their own after a load. Clicks come to them through the
    // indicator, as the swipe test shows.
    for (TBrimComponent *image : copy->GetBackgroundImages()) {
        EXPECT_TRUE(image->Locked());
        EXPECT_FALSE(image->HitTest());
    }
    // Only the part from the children on is compared as text; the slider's own values were checked
    // one by one above. If the tag were absent, find would give npos and substr would throw, so
    // two missing parts can't pass as equal.
    EXPECT_EQ(ControlXml(copy).substr(ControlXml(copy).find("<groupChildrenDescriptors")),
              ControlXml(s).substr(ControlXml(s).find("<groupChildrenDescriptors")));
}

TEST_F(ImageSliderTest, AnimateDecidesTheAnimationAndUnknownNamesReadAsTheFirstValue)
{
    // Both animation elements are present with different values, so the result shows which one
    // wins. The direction and the autoplay flag are left out on purpose.
    const QList<TBrimComponent *> loaded = Load(QStringLiteral(
        "<control controlID=\"S\" controlTypeID=\"ImageSlider\" x=\"0\" y=\"0\" w=\"400\" h=\"100\" zOrder=\"0\">"
        "<aniType>spaPush</aniType><animate>spaSlide</animate><indicatorType>SiHexagon</indicatorType>"
        "<playInterval>fast</playInterval></control>"));
    ASSERT_EQ(loaded.size(), 1);
    auto *s = dynamic_cast<TBrimImageSlider *>(loaded.first());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->AniType(), spaSlide);
    EXPECT_EQ(s->IndicatorType(), SiRectangle);
    // Elements that are absent don't take the creation values: a newly made slider has sidBottom
    // and autoplay on, while one read without them has sidTop and autoplay off.
    EXPECT_EQ(s->IndicatorDirection(), sidTop);
    EXPECT_FALSE(s->IsAutoPlay());
    // An unreadable interval reads as 0, and the timer still waits a second.
    EXPECT_EQ(s->PlayInterval()->Value(), 0);
    EXPECT_EQ(s->PlayTimerInterval(), 1000);
    EXPECT_EQ(s->Items().size(), 1) << "read without items, it has one";
}

// ---------------------------------------------------------------- indicator

TEST_F(ImageSliderTest, DotsArePlacedByDirection)
{
    // Dots are 16 wide with a gap of 10, centred along their side and 10 from the edge. Five on a
    // 400 by 100 slider take 5*16 + 4*10 = 120, so the first is at (400 - 120) / 2 = 140 and the
    // next at 166, with y = 100 - 16 - 10 = 74. Three in a column take 68 and start at (100 - 68)
    // / 2 = 16. Five would not fit in the height of 100.
    struct Case
    {
        TImageSliderIndicatorDirection Direction;
        int Items;
        QPointF First;
        QPointF Second;
    } cases[] = {
        {sidBottom, 5, {140, 74}, {166, 74}},
        {sidTop, 5, {140, 10}, {166, 10}},
        {sidLeft, 3, {10, 16}, {10, 42}},
        {sidRight, 3, {374, 16}, {374, 42}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Direction));
        // Each case gets a fresh tree. The reset frees the previous root with its slider, so the
        // worker's pointer and the scene must both be given the new root before anything is
        // created in it.
        Root.reset(TBrimRootGroup::CreateRoot(nullptr, &Worker));
        Root->SetSize(1000, 800);
        Worker.Root = Root.get();
        Scene.addItem(Root.get());
        TBrimImageSlider *s = Slider(c.Items);
        s->SetIndicatorDirection(c.Direction);
        Preview(true);
        TBrimImageSlider::TSliderIndicator *ind = s->SliderIndicator();
        ASSERT_NE(ind, nullptr);
        ind->LayoutIndicators();
        ASSERT_EQ(static_cast<int>(ind->IndicatorRects().size()), c.Items);
        EXPECT_EQ(ind->IndicatorRects()[0], QRectF(c.First, QSizeF(16, 16)));
        EXPECT_EQ(ind->IndicatorRects()[1], QRectF(c.Second, QSizeF(16, 16)));
        // The dots are drawn where they are recorded.
        const QImage shot = ind->MakeScreenshotWithNotScenceScale();
        // The third dot is probed, so every case needs at least three items.
        const QPoint centre = ind->IndicatorRects()[2].center().toPoint();
        EXPECT_GT(qAlpha(shot.pixel(centre)), 0);
        Preview(false);
        // The indicator exists only during preview, so ind must not be used after this point.
        EXPECT_EQ(s->SliderIndicator(), nullptr);
    }
}

TEST_F(ImageSliderTest, SwipesSwitchAndShortMovesClickThePicture)
{
    TBrimImageSlider *s = Slider(3);
    int clicks = 0;
    for (TBrimComponent *image : s->GetBackgroundImages()) {
        image->SetExternalURL(QStringLiteral("https://example.org/"));
        image->InputState().OnTriggerExternalLinkEvent = [&](TBrimComponent *) { ++clicks; };
    }
    // With autoplay off, whatever lands in Starts comes from the mouse input below.
    s->SetIsAutoPlay(false);
    Preview(true);
    TBrimImageSlider::TSliderIndicator *ind = s->SliderIndicator();
    ASSERT_NE(ind, nullptr);
    // The moves lie on both sides of the limit between click and swipe: 15 still clicks, 30
    // switches. A swipe beyond the last picture does neither, so it must not fall back to a click.
    struct Case
    {
        int From;
        float DownX;
        float UpX;
        int Index;
        int Clicks;
        int Starts;
    } cases[] = {
        {0, 200, 185, 0, 1, 0}, // 15 to the left: a click on the picture
        {0, 200, 170, 1, 0, 1}, // 30 to the left: the next picture
        {1, 200, 230, 0, 0, 1}, // 30 to the right: the previous one
        {2, 200, 170, 2, 0, 0}, // nothing after the last picture
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.UpX - c.DownX);
        s->SetItemIndex(c.From);
        // The indicator keeps an index of its own, which follows the slider's only when a switch
        // ends, so both are set to the case's start.
        ind->SetItemIndex(c.From);
        clicks = 0;
        // Emptied after the indexes are set, so that only the gesture itself is counted.
        Starts.clear();
        // The point (200, 40) is clear of the dots, which start at y = 74, and of the chevrons at
        // the sides, so the press can only be a click or a swipe on the picture.
        ind->MouseDown(TMouseButton::mbLeft, {}, c.DownX, 40);
        ind->MouseUp(TMouseButton::mbLeft, {}, c.UpX, 40);
        EXPECT_EQ(s->ItemIndex(), c.Index);
        EXPECT_EQ(clicks, c.Clicks);
        EXPECT_EQ(Starts.size(), c.Starts);
    }
    // A click on a dot switches to it; the chevrons show near the edges.
    ind->LayoutIndicators();
    // Three dots take 68, so the first is at x = 166 and the third at 166 + 2*26 = 218, which puts
    // its centre at (226, 82).
    const QPointF dot = ind->IndicatorRects()[2].center();
    s->SetItemIndex(0);
    ind->SetItemIndex(0);
    ind->MouseDown(TMouseButton::mbLeft, {}, static_cast<float>(dot.x()), static_cast<float>(dot.y()));
    ind->MouseUp(TMouseButton::mbLeft, {}, static_cast<float>(dot.x()), static_cast<float>(dot.y()));
    EXPECT_EQ(s->ItemIndex(), 2);
    // The end of the switch highlights the new dot, as the runtime reports it.
    s->doAfterInteractionFinish(false);
    EXPECT_EQ(ind->ItemIndex(), 2);
    ind->MouseMove({}, 390, 50);
    EXPECT_TRUE(ind->IsShowRightSkip());
    // The chevron's area is 48 square, against the right edge and centred in height: 400 - 48 =
    // 352 and (100 - 48) / 2 = 26. The press at (380, 50) below falls inside it.
    EXPECT_EQ(ind->NextRect(), QRectF(352, 26, 48, 48));
    ind->MouseDown(TMouseButton::mbLeft, {}, 380, 50);
    ind->MouseUp(TMouseButton::mbLeft, {}, 380, 50);
    EXPECT_EQ(s->ItemIndex(), 2) << "the next chevron stops at the last picture";
    ind->MouseMove({}, 10, 50);
    EXPECT_TRUE(ind->IsShowLeftSkip());
    EXPECT_FALSE(ind->IsShowRightSkip());
    ind->MouseDown(TMouseButton::mbLeft, {}, 10, 50);
    ind->MouseUp(TMouseButton::mbLeft, {}, 10, 50);
    EXPECT_EQ(s->ItemIndex(), 1);
    // Leaving the slider hides both chevrons; their areas take no clicks.
    ind->DoMouseLeave();
    EXPECT_FALSE(ind->IsShowLeftSkip());
    EXPECT_TRUE(ind->BackRect().isEmpty());
}

// ---------------------------------------------------------------- autoplay

TEST_F(ImageSliderTest, OneItemNeverStartsItsTimerNorSwitches)
{
    TBrimImageSlider *s = Slider(1);
    Preview(true);
    EXPECT_FALSE(s->HasPlayTimer());
    // An explicit start must not get round the rule either: with one item there is nothing to
    // switch to, so no timer is made.
    s->Start();
    EXPECT_FALSE(s->HasPlayTimer());
    TBrimImageSlider::TSliderIndicator *ind = s->SliderIndicator();
    ASSERT_NE(ind, nullptr);
    ind->LayoutIndicators();
    const QPointF dot = ind->IndicatorRects()[0].center();
    ind->MouseDown(TMouseButton::mbLeft, {}, static_cast<float>(dot.x()), static_cast<float>(dot.y()));
    ind->MouseUp(TMouseButton::mbLeft, {}, static_cast<float>(dot.x()), static_cast<float>(dot.y()));
    // More than three times the creation interval of 3000, so a timer that did exist would have
    // fired.
    AniClock().Advance(10000);
    EXPECT_TRUE(Starts.isEmpty());
    EXPECT_EQ(s->ItemIndex(), 0);
}

TEST_F(ImageSliderTest, AutoplayWaitsTheIntervalAtLeastASecondAndWraps)
{
    TBrimImageSlider *s = Slider(3);
    TRange zero(0, 0, 0, 0);
    s->SetPlayInterval(&zero);
    Preview(true);
    ASSERT_TRUE(s->IsPlayTimerEnabled());
    // Appending leaves the last picture current, so an index of 0 here shows that preview begins
    // again at the first.
    EXPECT_EQ(s->ItemIndex(), 0);
    AniClock().Advance(999);
    EXPECT_TRUE(Starts.isEmpty()) << "a stored 0 does not spin";
    AniClock().Advance(1);
    EXPECT_EQ(Starts, QStringList{QStringLiteral("atFire:ImageSlider")});
    EXPECT_EQ(s->ItemIndex(), 1);
    // The timer rests while a switch is under way, so a slow animation can't be overtaken by the
    // next one. It is doAfterInteractionFinish(false) that sets it going again.
    EXPECT_FALSE(s->IsPlayTimerEnabled()) << "the finished switch starts the next interval";
    s->doAfterInteractionFinish(false);
    ASSERT_TRUE(s->IsPlayTimerEnabled());
    AniClock().Advance(1000);
    s->doAfterInteractionFinish(false);
    EXPECT_EQ(s->ItemIndex(), 2);
    AniClock().Advance(1000);
    // Autoplay goes round from 2 to 0, unlike a swipe or the next chevron, which stop at the last
    // picture.
    EXPECT_EQ(s->ItemIndex(), 0) << "after the last picture the first";
    // A "Terminate" stops the slider for this preview.
    s->doAfterInteractionFinish(true);
    // Passing true removes the timer altogether, where false would have restarted it.
    EXPECT_FALSE(s->HasPlayTimer());
    AniClock().Advance(5000);
    EXPECT_EQ(s->ItemIndex(), 0);
}

TEST_F(ImageSliderTest, ClearingThePageStopsSlidersAndReachesNoFreedOne)
{
    TBrimImageSlider *kept = Slider(2);
    TBrimImageSlider *freed = Slider(2, nullptr, QPointF(0, 200));
    Preview(true);
    ASSERT_TRUE(kept->IsPlayTimerEnabled());
    ASSERT_TRUE(freed->IsPlayTimerEnabled());
    // Deleted while its timer is running, so both the notice and the clock could still reach it if
    // it stayed registered anywhere.
    Root->DeleteCom2(freed, false, false, false);
    Q_EMIT PageWorkerMessages()->ClearPageWorker(nullptr);
    EXPECT_FALSE(kept->HasPlayTimer());
    // Longer than the interval of 3000, so a timer left behind by either slider would show up in
    // Starts.
    AniClock().Advance(5000);
    EXPECT_TRUE(Starts.isEmpty());
}

TEST_F(ImageSliderTest, SlidersInsideAStackPanelPlayOnlyWhileTheirItemShows)
{
    auto *panel = Create<TBrimStackPanel>(QStringLiteral("StackPanel"), QPointF(0, 0));
    ASSERT_NE(panel, nullptr);
    panel->SetSize(500, 400);
    // The panel comes with one item, so a single append is enough for GetItem(1).
    panel->AppendItem();
    TBrimScrollView *first = panel->GetItem(0);
    TBrimScrollView *second = panel->GetItem(1);
    auto *a = dynamic_cast<TBrimImageSlider *>(
        first->CreateNewContextCom(QStringLiteral("ImageSlider"), QPointF(0, 0), QString(), false));
    auto *b = dynamic_cast<TBrimImageSlider *>(
        first->CreateNewContextCom(QStringLiteral("ImageSlider"), QPointF(0, 150), QString(), false));
    auto *c = dynamic_cast<TBrimImageSlider *>(
        second->CreateNewContextCom(QStringLiteral("ImageSlider"), QPointF(0, 0), QString(), false));
    ASSERT_TRUE(a && b && c);
    for (TBrimImageSlider *s : {a, b, c}) {
        EXPECT_EQ(s->FindEnclosingStackPanel(), panel);
        s->AppendImage({TempPicture(QStringLiteral("in1.png"), Checker(8, 8)),
                        TempPicture(QStringLiteral("in2.png"), Checker(8, 8))});
    }
    // Chosen explicitly, so the expectations below don't depend on which item AppendItem left
    // current.
    panel->SetItemIndex(0);
    Preview(true);
    EXPECT_TRUE(a->IsPlayTimerEnabled());
    EXPECT_TRUE(b->IsPlayTimerEnabled());
    // The slider in the hidden item is held back, not merely late: it starts only when the panel
    // switches to its item.
    EXPECT_FALSE(c->IsPlayTimerEnabled());
    // Both sliders of the item left hear the switch, not only the last one.
    panel->SetItemIndex(1);
    EXPECT_FALSE(a->IsPlayTimerEnabled());
    EXPECT_FALSE(b->IsPlayTimerEnabled());
    EXPECT_TRUE(c->IsPlayTimerEnabled());
    EXPECT_TRUE(c->IsCanStart());
    panel->SetItemIndex(0);
    EXPECT_TRUE(a->IsPlayTimerEnabled());
    EXPECT_TRUE(b->IsPlayTimerEnabled());
    EXPECT_FALSE(c->IsPlayTimerEnabled());
    // A freed slider is not reached by the panel's next switch.
    first->ContentGroup()->DeleteCom2(b, false, false, false);
    // Slider b is gone by now, so this switch must notify a alone in the item being left.
    panel->SetItemIndex(1);
    EXPECT_FALSE(a->IsPlayTimerEnabled());
    Preview(false);
    // Hiding an item only disables the timers of its sliders; leaving preview removes them.
    EXPECT_FALSE(a->HasPlayTimer());
    EXPECT_FALSE(c->HasPlayTimer());
}

TEST_F(ImageSliderTest, AutoplayChoiceEnablesTheIntervalRow)
{
    TBrimImageSlider *s = Slider(1);
    s->SetIsAutoPlay(false);
    // The fallback is the opposite of what is expected, here and below, so a row that was never
    // set fails the check instead of passing by default.
    EXPECT_FALSE(Worker.Editor.Enabled.value(QStringLiteral("PlayInterval"), true));
    s->SetIsAutoPlay(true);
    EXPECT_TRUE(Worker.Editor.Enabled.value(QStringLiteral("PlayInterval"), false));
}

// ---------------------------------------------------------------- pictures with undo

class ImageSliderWorkerTest : public workerfixture::WorkerTest
{
protected:
    static QImage Picture() { return QImage(30, 20, QImage::Format_ARGB32); }
};

TEST_F(ImageSliderWorkerTest, AppendingPicturesIsOneUndoStep)
{
    MakeWorker(MtDesktop);
    TBrimPage *page = MakePage(QStringLiteral("P1"), QSize(1024, 768));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    auto *s = dynamic_cast<TBrimImageSlider *>(
        Worker->RootGroup()->CreateNewCom(QStringLiteral("ImageSlider"), QPointF(20, 20), false, QString()));
    ASSERT_NE(s, nullptr);
    // A folder of its own: the suite may run alone, before anything made the temp folder.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString dir = temp.path();
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        const QString path = dir + QStringLiteral("/undo%1.png").arg(i);
        QImage picture = Picture();
        // QImage leaves the pixels of a new image uninitialised, so they are filled before saving.
        picture.fill(0xFF3366CC);
        ASSERT_TRUE(picture.save(path, "PNG"));
        files << path;
    }
    // Taken after the slider is created, so that creation's own undo step isn't counted with the
    // append.
    const int before = Worker->UndoManager()->CurrentPage()->Header();
    s->AppendImage(files);
    ASSERT_EQ(s->Items().size(), 3);
    ASSERT_EQ(s->GetBackgroundImages().size(), 3);
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Header(), before + 1);
    // The last appended picture becomes the current one.
    EXPECT_EQ(s->ItemIndex(), 2);
    for (TBrimComponent *image : s->GetBackgroundImages()) {
        // The files are 30 by 20, but each picture takes the full size of the slider.
        EXPECT_EQ(image->Size(), QSizeF(400, 100));
    }

    Worker->UndoManager()->Undo();
    // Undo goes back to the single item without a picture that the slider was created with, not to
    // an empty slider.
    EXPECT_EQ(s->Items().size(), 1);
    EXPECT_TRUE(s->GetBackgroundImages().isEmpty());
    // ItemCount is checked beside the list itself, as the two must agree after both undo and redo.
    EXPECT_EQ(s->ItemCount(), 1);
    Worker->UndoManager()->Redo();
    EXPECT_EQ(s->Items().size(), 3);
    EXPECT_EQ(s->GetBackgroundImages().size(), 3);
    EXPECT_EQ(s->ItemCount(), 3);
    // An empty list changes nothing and leaves no step to undo.
    s->AppendImage({});
    // Redo brought the header back to before + 1, so a step recorded for the empty list would show
    // as before + 2.
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Header(), before + 1);
    EXPECT_EQ(s->Items().size(), 3);
}

} // namespace
