// The image carousel and its image backgrounds: autoplay across previews,
// swipes and clicks on the indicator layer, the marks' places, picture
// editing, the fitted picture and the XML of both.
#include "BasicComsFixture.h"

#include "components/basic/UBrimContentPanel.h"

#include <QFile>
#include <QTemporaryDir>

using namespace basicfixture;

namespace {

class ImageCarouselTest : public BasicComsTest
{
protected:
    QStringList Starts;

    void SetUp() override
    {
        BasicComsTest::SetUp();
        RegisterInteractionStarter(
            [this](const QString &AEventType, TBrimComponent *, TBrimComponent *, TInteractiveBehaviour *) {
                Starts << AEventType;
            });
    }
    void TearDown() override
    {
        RegisterInteractionStarter(nullptr);
        RegisterCarouselPictureChooser(nullptr);
        BasicComsTest::TearDown();
    }
    QString Picture(const QString &AName, int AWidth = 80, int AHeight = 40)
    {
        return TempPicture(AName, Checker(AWidth, AHeight));
    }
    TBrimImageCarousel *Carousel(int APictures)
    {
        auto *c = Create<TBrimImageCarousel>("ImageCarousel", QPointF(0, 0));
        QStringList paths;
        for (int i = 0; i < APictures; ++i)
            paths << Picture(QStringLiteral("pic%1.png").arg(i));
        if (c && APictures > 0)
            c->ApplyPictureList(paths);
        return c;
    }
    void Preview(bool AValue)
    {
        Worker.Preview = AValue;
        SetPreviewDeep(Root.get(), AValue);
    }
    static QList<bool> Shown(TBrimGroup *AGroup)
    {
        QList<bool> shown;
        for (TBrimComponent *c : AGroup->Items())
            shown << c->Visible();
        return shown;
    }
};

// ---------------------------------------------------------------- autoplay

TEST_F(ImageCarouselTest, AutoplayRunsInEveryPreviewNotOnlyTheFirst)
{
    TBrimImageCarousel *c = Carousel(3);
    ASSERT_EQ(c->Items().size(), 3);
    c->SetSelectedIndex(0);
    EXPECT_FALSE(c->IsAutoPlayArmed());

    for (int round = 0; round < 2; ++round) {
        Preview(true);
        ASSERT_TRUE(c->IsAutoPlayArmed()) << round;
        EXPECT_EQ(c->AutoPlayTimer()->Interval(), 6000);
        ASSERT_NE(c->IndicatorLayer(), nullptr) << round;

        // A tick switches to the next picture and waits for the animation.
        c->Tick();
        EXPECT_EQ(c->GetSelectedIndex(), 1) << round;
        EXPECT_EQ(Shown(c), QList<bool>({false, true, false})) << round;
        EXPECT_EQ(Starts.size(), round * 3 + 1);
        EXPECT_EQ(Starts.last(), StackSwitchEventType);
        EXPECT_FALSE(c->IsAutoPlayArmed());
        EXPECT_FALSE(c->CanSkip());
        c->doAfterInteractionFinish(false);
        EXPECT_TRUE(c->IsAutoPlayArmed());
        EXPECT_TRUE(c->CanSkip());
        c->Tick();
        c->doAfterInteractionFinish(false);
        c->Tick(); // from the last picture back to the first
        EXPECT_EQ(c->GetSelectedIndex(), 0) << round;
        c->doAfterInteractionFinish(false);

        Preview(false);
        EXPECT_FALSE(c->IsAutoPlayArmed()) << round;
        EXPECT_EQ(c->IndicatorLayer(), nullptr) << round;
        EXPECT_TRUE(c->IsStoped());
        // Leaving the preview drops the switch commands.
        EXPECT_EQ(c->EntryList()->Items.First()->Data.EventItems.Count(), 0);
    }
}

TEST_F(ImageCarouselTest, HiddenOrTerminatedCarouselsDoNotPlay)
{
    TBrimImageCarousel *c = Carousel(2);
    c->SetIsAutoPlay(false);
    Preview(true);
    EXPECT_FALSE(c->IsAutoPlayArmed());
    Preview(false);

    c->SetIsAutoPlay(true);
    Preview(true);
    ASSERT_TRUE(c->IsAutoPlayArmed());
    c->SetIsShow(false);
    EXPECT_FALSE(c->IsAutoPlayArmed());
    EXPECT_FALSE(c->IndicatorLayer()->Visible());
    c->SetIsShow(true);
    EXPECT_TRUE(c->IsAutoPlayArmed());

    // An interaction ended by termination releases the carousel.
    c->Tick();
    c->InteractionFinished(true);
    EXPECT_EQ(c->IndicatorLayer(), nullptr);
    EXPECT_FALSE(c->IsAutoPlayArmed());
}

// ---------------------------------------------------------------- pointer on the layer

TEST_F(ImageCarouselTest, OnePictureNeverPlaysIgnoresSwipesAndPassesClicks)
{
    TBrimImageCarousel *c = Carousel(1);
    TBrimComponent *item = c->Items().first();
    int clicks = 0;
    item->SetExternalURL(QStringLiteral("https://example.org/"));
    item->InputState().OnTriggerExternalLinkEvent = [&](TBrimComponent *) { ++clicks; };
    Preview(true);
    EXPECT_FALSE(c->IsAutoPlayArmed());
    TControl *layer = c->IndicatorLayer();
    ASSERT_NE(layer, nullptr);
    layer->MouseDown(TMouseButton::mbLeft, {}, 200, 50);
    layer->MouseUp(TMouseButton::mbLeft, {}, 100, 50); // a swipe to nowhere
    EXPECT_EQ(c->GetSelectedIndex(), 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Starts.isEmpty());
}

TEST_F(ImageCarouselTest, SwipesBeyondFiftyUnitsSwitchShorterOnesClick)
{
    struct Case
    {
        int From;
        float DownX;
        float UpX;
        int Selected;
        int Clicks;
    } cases[] = {
        {1, 200, 149, 2, 0}, // leftwards: the next picture
        {1, 200, 251, 0, 0}, // rightwards: the previous one
        {1, 200, 150, 1, 1}, // exactly fifty: a click
        {1, 200, 250, 1, 1},
        {2, 200, 100, 2, 1}, // nothing after the last picture
    };
    TBrimImageCarousel *c = Carousel(3);
    int clicks = 0;
    for (TBrimComponent *item : c->Items()) {
        item->SetExternalURL(QStringLiteral("https://example.org/"));
        item->InputState().OnTriggerExternalLinkEvent = [&](TBrimComponent *) { ++clicks; };
    }
    Preview(true);
    TControl *layer = c->IndicatorLayer();
    ASSERT_NE(layer, nullptr);
    for (const Case &k : cases) {
        c->SetSelectedIndex(k.From);
        c->doAfterInteractionFinish(false);
        clicks = 0;
        layer->MouseDown(TMouseButton::mbLeft, {}, k.DownX, 50);
        layer->MouseUp(TMouseButton::mbLeft, {}, k.UpX, 50);
        EXPECT_EQ(c->GetSelectedIndex(), k.Selected) << k.DownX << "->" << k.UpX;
        EXPECT_EQ(clicks, k.Clicks) << k.DownX << "->" << k.UpX;
    }
    // While a switch runs, the user cannot start another.
    c->SetSelectedIndex(0);
    c->doAfterInteractionFinish(false);
    layer->MouseDown(TMouseButton::mbLeft, {}, 200, 50);
    layer->MouseUp(TMouseButton::mbLeft, {}, 100, 50);
    ASSERT_EQ(c->GetSelectedIndex(), 1);
    layer->MouseDown(TMouseButton::mbLeft, {}, 200, 50);
    layer->MouseUp(TMouseButton::mbLeft, {}, 100, 50);
    EXPECT_EQ(c->GetSelectedIndex(), 1);
}

TEST_F(ImageCarouselTest, MarksAndArrowsFollowTypeAndDirection)
{
    struct Case
    {
        TImageSliderIndicatorType Type;
        TImageSliderIndicatorDirection Direction;
        QRectF First;
        QPointF Step;
        bool Arrows;
    } cases[] = {
        // 400 x 100, three pictures: numbers are 16 wide, the others 10.
        {SiNumber, sidBottom, QRectF(166, 74, 16, 16), QPointF(26, 0), true},
        {SiCircle, sidTop, QRectF(175, 10, 10, 10), QPointF(20, 0), true},
        {SiRectangle, sidLeft, QRectF(10, 25, 10, 10), QPointF(0, 20), false},
        {SiCircle, sidRight, QRectF(380, 25, 10, 10), QPointF(0, 20), false},
    };
    TBrimImageCarousel *c = Carousel(3);
    c->SetIndicatorColor(0xFF00FF00);
    Preview(true);
    for (const Case &k : cases) {
        c->SetIndicatorType(k.Type);
        c->SetIndicatorDirection(k.Direction);
        const QImage shot = Render(c);
        ASSERT_EQ(c->IndicatorRects().size(), 3u);
        EXPECT_EQ(c->IndicatorRects()[0], k.First) << k.Direction;
        EXPECT_EQ(c->IndicatorRects()[2].topLeft(), k.First.topLeft() + 2 * k.Step) << k.Direction;
        EXPECT_EQ(!c->BackRect().isEmpty(), k.Arrows) << k.Direction;
        EXPECT_EQ(!c->NextRect().isEmpty(), k.Arrows) << k.Direction;
        // The marks are drawn in the indicator colour (the picture has no
        // green), the selected one (the last) stronger than the others.
        auto green = [&](int AMark) {
            const QRectF r = c->IndicatorRects()[static_cast<size_t>(AMark)];
            const QPointF at = k.Type == SiNumber ? r.topLeft() + QPointF(2, 2) : r.center();
            return qGreen(shot.pixel(at.toPoint()));
        };
        EXPECT_GT(green(2), 180) << k.Direction;
        EXPECT_GT(green(0), 100) << k.Direction;
        EXPECT_LT(green(0), 150) << k.Direction;
    }
    // A press on a mark jumps to its picture; on the next arrow to the next.
    c->SetIndicatorType(SiCircle);
    c->SetIndicatorDirection(sidBottom);
    Render(c);
    c->IndicatorLayer()->MouseDown(TMouseButton::mbLeft, {}, c->IndicatorRects()[2].center().x(),
                                   c->IndicatorRects()[2].center().y());
    EXPECT_EQ(c->GetSelectedIndex(), 2);
    c->doAfterInteractionFinish(false);
    c->IndicatorLayer()->MouseDown(TMouseButton::mbLeft, {}, 10, 50); // back arrow
    EXPECT_EQ(c->GetSelectedIndex(), 1);
}

// ---------------------------------------------------------------- picture editing

TEST_F(ImageCarouselTest, ApplyingPicturesCopiesThemAndReappliesNothing)
{
    TBrimImageCarousel *c = Create<TBrimImageCarousel>("ImageCarousel");
    const QString wide = Picture("wide.png", 2000, 100);
    const QStringList sources = {Picture("first.png"), wide, Picture("third.png")};
    c->ApplyPictureList(sources);
    ASSERT_EQ(c->Items().size(), 3);
    QStringList urls;
    for (int i = 0; i < 3; ++i) {
        auto *bg = dynamic_cast<TBrimImageBackground *>(c->Items().at(i));
        ASSERT_NE(bg, nullptr);
        urls << bg->URL();
        EXPECT_NE(bg->URL(), sources[i]);
        EXPECT_TRUE(bg->URL().startsWith(GetTempDir()));
        EXPECT_EQ(bg->BoundsRect(), QRectF(0, 0, 400, 100));
        EXPECT_FALSE(bg->CanMove());
    }
    EXPECT_EQ(c->Items().at(0)->Caption(), "first");
    // Shrunk to the page area (1000 wide), never enlarged.
    auto *bg1 = dynamic_cast<TBrimImageBackground *>(c->Items().at(1));
    ASSERT_NE(bg1->Bitmap(), nullptr);
    EXPECT_EQ(bg1->Bitmap()->width(), 1000);
    EXPECT_EQ(dynamic_cast<TBrimImageBackground *>(c->Items().at(0))->Bitmap()->size(), QSize(80, 40));
    EXPECT_TRUE(c->IsSupportSetAsSource());

    // The dialog hands back the items' own copies: nothing is copied again.
    c->ApplyPictureList(urls);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dynamic_cast<TBrimImageBackground *>(c->Items().at(i))->URL(), urls[i]);
    }

    // A file that does not decode keeps the picture the item had.
    const QString broken = GetTempDir() + "/broken.png";
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    c->ApplyPictureList({broken, urls[2]});
    ASSERT_EQ(c->Items().size(), 2);
    EXPECT_EQ(dynamic_cast<TBrimImageBackground *>(c->Items().at(0))->URL(), urls[0]);
    EXPECT_NE(dynamic_cast<TBrimImageBackground *>(c->Items().at(1))->URL(), urls[1]);
}

TEST_F(ImageCarouselTest, PictureEditingTakesTheChosenListAndIndex)
{
    TBrimImageCarousel *c = Create<TBrimImageCarousel>("ImageCarousel");
    EXPECT_EQ(c->AssistToolbar_GetKinds(), TBrimComAssistActionKinds({asMultiImage}));
    const QStringList chosen = {Picture("a.png"), Picture("b.png"), Picture("c.png")};
    int asked = 0;
    RegisterCarouselPictureChooser([&](int ACount, const QStringList &APaths, int) {
        ++asked;
        EXPECT_EQ(ACount, 0);
        EXPECT_TRUE(APaths.isEmpty());
        return TCarouselPictureChoice{true, chosen, 1};
    });
    c->DoDoubleClickAfterSelected(5, 5);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(c->Items().size(), 3);
    EXPECT_EQ(c->GetSelectedIndex(), 1);
    EXPECT_EQ(Shown(c), QList<bool>({false, true, false}));
    EXPECT_EQ(Root->SelItems(), QList<TBrimComponent *>({c}));
    EXPECT_EQ(c->AssistToolbar_GetKinds(), TBrimComAssistActionKinds({asList, asMultiImage, asDelete}));

    RegisterCarouselPictureChooser([](int, const QStringList &, int) { return TCarouselPictureChoice{}; });
    c->AssistToolbar_SetValue(asMultiImage, QVariant());
    EXPECT_EQ(c->Items().size(), 3); // cancelled

    c->AssistToolbar_SetValue(asDelete, QVariant());
    EXPECT_EQ(c->Items().size(), 2);
    EXPECT_EQ(c->GetSelectedIndex(), 1);
}

TEST_F(ImageCarouselTest, InspectorRowsFollowAutoplayAndIndicator)
{
    TBrimImageCarousel *c = Create<TBrimImageCarousel>("ImageCarousel");
    c->SetIsAutoPlay(false);
    c->SetIsShowIndicator(false);
    EXPECT_FALSE(Worker.Editor.Enabled.value("PlayInterval", true));
    for (const char *name : {"IndicatorColor", "IndicatorType", "IndicatorDirection"}) {
        EXPECT_FALSE(Worker.Editor.Enabled.value(name, true)) << name;
    }
    c->SetIsShowIndicator(true);
    EXPECT_TRUE(Worker.Editor.Enabled.value("IndicatorType", false));
}

// ---------------------------------------------------------------- drawing

TEST_F(ImageCarouselTest, EmptyCarouselShowsItsHintAndPicturesShow)
{
    TBrimImageCarousel *empty = Create<TBrimImageCarousel>("ImageCarousel", QPointF(0, 0));
    EXPECT_GT(PixelsDrawnBy(empty), 200);
    TBrimImageCarousel *full = Carousel(2);
    full->SetPosition(QPointF(0, 300));
    const QImage shot = Render(full);
    // The checker picture: red and blue.
    // Inside one square of the checker, scaled five times.
    const QRgb square = shot.pixel(210, 60);
    EXPECT_LT(qGreen(square), 60);
    EXPECT_TRUE(qRed(square) > 150 || qBlue(square) > 150);
    Preview(true);
    EXPECT_GT(PixelsDrawnBy(empty), 200); // the placeholder
}

struct TFitCase
{
    QSize Picture;
    TImageCarouselFitMode Mode;
    QRectF Source;
};

TEST_F(ImageCarouselTest, TheBackgroundCoversItsBoundsCuttingEvenly)
{
    const TFitCase cases[] = {
        {QSize(200, 100), fmAutoFit, QRectF(50, 0, 100, 100)},
        {QSize(100, 300), fmAutoFit, QRectF(0, 100, 100, 100)},
        {QSize(101, 100), fmAutoFit, QRectF(0, 0, 100, 100)}, // half a unit goes to even
        {QSize(103, 100), fmAutoFit, QRectF(2, 0, 100, 100)},
        {QSize(200, 100), fmStretchFit, QRectF(0, 0, 200, 100)},
    };
    for (const TFitCase &k : cases) {
        auto *bg = Create<TBrimImageBackground>("ImageBackground", QPointF(0, 0));
        bg->SetSize(100, 100);
        bg->SetFitMode(k.Mode);
        bg->SetURL(TempPicture("fit.png", Checker(k.Picture.width(), k.Picture.height())));
        ASSERT_NE(bg->Bitmap(), nullptr);
        EXPECT_EQ(bg->SourceRect(), k.Source) << k.Picture.width() << "x" << k.Picture.height();
        EXPECT_GT(PixelsDrawnBy(bg), 9000);
        Root->DeleteCom2(bg, false, false, false);
    }
}

TEST_F(ImageCarouselTest, PicturesOutsideTheProgramsFoldersAreNotRead)
{
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath("outside.png");
    ASSERT_TRUE(Checker(20, 20).save(path));
    if (path.startsWith(GetTempDir())) {
        GTEST_SKIP() << "the temporary folder is inside the program's temp folder";
    }
    auto *bg = Create<TBrimImageBackground>("ImageBackground");
    bg->SetURL(path);
    EXPECT_TRUE(bg->IsLoaded());
    EXPECT_EQ(bg->Bitmap(), nullptr);
    EXPECT_EQ(bg->URL(), path); // kept, so saving loses nothing
}

// ---------------------------------------------------------------- XML

TEST_F(ImageCarouselTest, CarouselAndBackgroundsRoundTripThroughXml)
{
    TBrimImageCarousel *c = Carousel(3);
    c->SetIsAutoPlay(false);
    c->SetIndicatorType(SiNumber);
    c->SetIndicatorColor(0xFF112233);
    c->SetIndicatorDirection(sidTop);
    c->SetFitMode(fmStretchFit);
    c->SetAniType(spaFade);
    c->SetPlayIntervalValue(3000);
    c->SetSelectedIndex(2);
    const std::string first = ControlXml(c);
    EXPECT_NE(first.find("<indicatorColor>4279312947</indicatorColor>"), std::string::npos);
    EXPECT_NE(first.find("<indicatorType>SiNumber</indicatorType>"), std::string::npos);
    EXPECT_EQ(first.find("isShowIndicator"), std::string::npos); // the default is left out

    groupfakes::TGroupWorker otherWorker;
    std::unique_ptr<TBrimRootGroup> otherRoot(TBrimRootGroup::CreateRoot(nullptr, &otherWorker));
    otherWorker.Root = otherRoot.get();
    QList<TBrimComponent *> again;
    otherRoot->CreateComItemsByXMLStr(QStringLiteral("<controls>") + QString::fromStdString(first) + "</controls>",
                                      &again, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, false);
    ASSERT_EQ(again.size(), 1);
    auto *read = dynamic_cast<TBrimImageCarousel *>(again.first());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(ControlXml(read), first);
    EXPECT_FALSE(read->IsAutoPlay());
    EXPECT_EQ(read->IndicatorColor(), 0xFF112233u);
    EXPECT_EQ(read->FitMode(), fmStretchFit);
    EXPECT_EQ(read->AniType(), spaFade);
    EXPECT_FLOAT_EQ(read->PlayInterval()->Value(), 3000);
    EXPECT_FLOAT_EQ(read->PlayInterval()->Max(), 100000);
    EXPECT_EQ(read->GetSelectedIndex(), 2);
    EXPECT_EQ(Shown(read), QList<bool>({false, false, true}));
    for (int i = 0; i < 3; ++i) {
        auto *bg = dynamic_cast<TBrimImageBackground *>(read->Items().at(i));
        ASSERT_NE(bg, nullptr);
        EXPECT_NE(bg->Bitmap(), nullptr);
        EXPECT_EQ(bg->FitMode(), fmStretchFit);
        EXPECT_EQ(bg->URL(), dynamic_cast<TBrimImageBackground *>(c->Items().at(i))->URL());
    }
}

} // namespace
