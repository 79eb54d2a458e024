// Pictures of components and the page worker's picture commands (capture of
// a group, copy as picture, screenshots) through the registered maker.
#include "SnapshotFixture.h"

#include "editor/UWorkerPictures.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

using namespace snapfixture;

// Each test loads a page of probes that fill their rectangles with a flat colour, takes a picture,
// and checks its size and a few pixels. ShowPage builds the worker and the page, Com finds a
// component by its ID, and the picture comes either from TExportBitmapUtil directly or from a
// method of the worker. The worker's screenshots need the registered maker. One test takes the
// maker away, and this is why SetUp calls RegisterPageSnapshots again before each test.
class SnapComTest : public SnapshotTest
{
};

// Two children 20 wide at x 0 and 40 inside a group 60 wide, so columns 20 to 39 hold nothing. The
// colours are decimal ARGB: 4294901760 is 0xFFFF0000 (Red) and 4278190335 is 0xFF0000FF (Blue).
// Children are placed relative to the group, not the page.
const QString SnapComGroup = QStringLiteral(
    "<control controlID=\"G\" controlTypeID=\"__group__\" x=\"100\" y=\"50\" w=\"60\" h=\"40\" zOrder=\"2\">"
    "<opacity>1</opacity><groupChildrenDescriptors>"
    "<control controlID=\"G1\" controlTypeID=\"Circle\" x=\"0\" y=\"0\" w=\"20\" h=\"40\" zOrder=\"0\">"
    "<color>4294901760</color><opacity>1</opacity><isShow>True</isShow></control>"
    "<control controlID=\"G2\" controlTypeID=\"Circle\" x=\"40\" y=\"0\" w=\"20\" h=\"40\" zOrder=\"1\">"
    "<color>4278190335</color><opacity>1</opacity><isShow>True</isShow></control>"
    "</groupChildrenDescriptors></control>");

TEST_F(SnapComTest, OneComponentAtAScale)
{
    ASSERT_NE(ShowPage(MtWeb, QSize(800, 600), {Probe("A", 10, 20, 30, 40, Red), SnapComGroup}), nullptr);
    // The cast gives the null a component type, so the overload for one component is chosen.
    EXPECT_TRUE(TExportBitmapUtil::SnapBitmap(static_cast<TBrimComponent *>(nullptr), 1).isNull());
    const QImage a = TExportBitmapUtil::SnapBitmap(Com("A"), 2);
    // 30 by 40 at scale 2. The position (10, 20) on the page adds no margin.
    EXPECT_EQ(a.size(), QSize(60, 80));
    EXPECT_EQ(Px(a, 1, 1), Red);
    EXPECT_EQ(Px(a, 58, 78), Red);
    const QImage g = TExportBitmapUtil::SnapBitmap(Com("G"), 1);
    EXPECT_EQ(g.size(), QSize(60, 40));
    EXPECT_EQ(Px(g, 10, 20), Red);
    // Column 30 is in the gap between the children, and the picture keeps it transparent instead
    // of showing the page colour.
    EXPECT_EQ(qAlpha(Px(g, 30, 20)), 0);
    EXPECT_EQ(Px(g, 50, 20), Blue);
}

TEST_F(SnapComTest, SeveralComponentsOnOnePicture)
{
    ASSERT_NE(ShowPage(MtWeb, QSize(800, 600),
                       {Probe("A", 10, 20, 30, 40, Red), Probe("B", 100, 100, 20, 20, Blue),
                        Probe("H", 200, 200, 10, 10, Green, QStringLiteral("<isShow>False</isShow>"))}),
              nullptr);
    // The picture spans the union of the rectangles: A starts at (10, 20) and B ends at (120,
    // 120), which gives 110 by 100. Pixel (95, 85) is therefore page point (105, 105), inside B.
    const QImage both = TExportBitmapUtil::SnapBitmap({Com("A"), Com("B")}, false, 1);
    EXPECT_EQ(both.size(), QSize(110, 100));
    EXPECT_EQ(Px(both, 5, 5), Red);
    EXPECT_EQ(Px(both, 95, 85), Blue);
    EXPECT_EQ(qAlpha(Px(both, 60, 40)), 0);
    // A hidden component is drawn as shown, or left out when asked.
    EXPECT_EQ(TExportBitmapUtil::SnapBitmap({Com("A"), Com("H")}, false, 1).size(), QSize(200, 190));
    EXPECT_EQ(Px(TExportBitmapUtil::SnapBitmap({Com("H")}, false, 1), 5, 5), Green);
    // Leaving H out also takes it out of the bounds, so only A's 30 by 40 remains. With H drawn,
    // the union reached (210, 210).
    EXPECT_EQ(TExportBitmapUtil::SnapBitmap({Com("A"), Com("H")}, true, 1).size(), QSize(30, 40));
    // When the filter leaves no component, the answer is a null image, the same as for an empty
    // list.
    EXPECT_TRUE(TExportBitmapUtil::SnapBitmap({Com("H")}, true, 1).isNull());
    EXPECT_TRUE(TExportBitmapUtil::SnapBitmap(QList<TBrimComponent *>{}, false, 1).isNull());
    // H was drawn as shown above, but its own setting must still be False afterwards.
    EXPECT_FALSE(Com("H")->IsShow());
}

TEST_F(SnapComTest, MarkupDataOnlyForMarkups)
{
    ASSERT_NE(ShowPage(MtWeb, QSize(800, 600), {Probe("A", 10, 20, 30, 40, Red), Markup("M", 50, 60, 10, 10, Blue)}),
              nullptr);
    EXPECT_EQ(TExportBitmapUtil::SnapComBmpData(Com("A"), 1), nullptr);
    const auto data = TExportBitmapUtil::SnapComBmpData(Com("M"), 3);
    ASSERT_NE(data, nullptr);
    // Only the bitmap is scaled (10 by 3 gives 30). The point stays in unscaled page units.
    EXPECT_EQ(data->Point, QPointF(50, 60));
    EXPECT_EQ(data->Bitmap.size(), QSize(30, 30));
}

TEST_F(SnapComTest, AdditionalFlagsFollowTheOption)
{
    ASSERT_NE(ShowPage(MtWeb, QSize(800, 600), {SnapComGroup}), nullptr);
    auto *group = static_cast<TBrimGroup *>(Com("G"));
    // The call gets the group but has to reach its children. SetUp left the option on, so flags
    // that are off here come from the argument alone.
    TExportBitmapUtil::ChangeAdditionalVisible(group, false);
    for (const char *id : {"G1", "G2"}) {
        EXPECT_FALSE(Com(id)->LinkFlagVisible());
        EXPECT_FALSE(Com(id)->InteractiveFlagVisible());
        EXPECT_FALSE(Com(id)->RemarkFlagVisible());
    }
    // The order matters: the first pass leaves the flags on, so the second proves that a call with
    // true also turns them off when the option is off.
    for (bool option : {true, false}) {
        GetAppOption()->Worker.IsShowComLinkFlag = option;
        TExportBitmapUtil::ChangeAdditionalVisible(group, true);
        EXPECT_EQ(Com("G1")->LinkFlagVisible(), option);
        EXPECT_EQ(Com("G2")->RemarkFlagVisible(), option);
    }
}

TEST_F(SnapComTest, CaptureOfAGroupSelectsItAndLeavesItsFlags)
{
    ASSERT_NE(ShowPage(MtWeb, QSize(800, 600), {Probe("A", 10, 20, 30, 40, Red), SnapComGroup}), nullptr);
    auto *group = static_cast<TBrimGroup *>(Com("G"));
    // Selecting A first shows that the capture replaces the selection and does not add to it.
    Worker->RootGroup()->SelOneItem(Com("A"));
    const QImage image = Worker->CaptureGroupAndSelectIt(group);
    EXPECT_EQ(image.size(), QSize(60, 40));
    EXPECT_EQ(Px(image, 50, 20), Blue);
    EXPECT_EQ(Worker->RootGroup()->SelItems(), QList<TBrimComponent *>{group});
    // The children's link flags were on before the capture and have to be on again after it.
    EXPECT_TRUE(Com("G1")->LinkFlagVisible());
}

TEST_F(SnapComTest, CopyAsPicturePutsTheSelectionOnTheClipboard)
{
    ASSERT_NE(ShowPage(MtWeb, QSize(800, 600), {Probe("A", 10, 20, 30, 40, Red), Probe("B", 100, 100, 20, 20, Blue)}),
              nullptr);
    // The clipboard outlives a single test, so an image left there earlier would spoil the check
    // for an empty selection.
    QGuiApplication::clipboard()->clear();
    Worker->CopyComBitmapToClipoard(false);
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull()) << "nothing selected";
    Worker->RootGroup()->SelAll();
    Worker->CopyComBitmapToClipoard(false);
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(110, 100));
    EXPECT_EQ(copied.pixel(5, 5), Red);
    EXPECT_TRUE(Com("A")->IsSelected()) << "the selection stays";
}

TEST_F(SnapComTest, ScreenshotIsContentPlusShellTimesTheScale)
{
    MakeWorker(MtDesktop, QSize(1024, 768));
    TBrimPage *page = MakePage("P1", QSize(1024, 768), Fixture("WorkerPage.xml"));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    const QImage whole = Worker->CreateScreenShotByScale(2.0f, nullptr, false, false, false, true, true, true);
    // Divided by the scale of 2 this is 1040 by 806: the content of 1024 by 768 plus 16 across and
    // 38 down for the shell.
    EXPECT_EQ(whole.size(), QSize(2080, 1612));
    // The third argument is now true and the shell is gone: half of 1024 by 768 is exactly 512 by
    // 384.
    const QImage content = Worker->CreateScreenShotByScale(0.5f, nullptr, true, false, false, true, true, true);
    EXPECT_EQ(content.size(), QSize(512, 384));
    // The title bar of the desktop shell is dark, the page white.
    EXPECT_LT(qGray(whole.pixel(1000, 20)), 128);
    EXPECT_EQ(QColor(content.pixel(500, 370)), QColor(Qt::white));
    EXPECT_FALSE(Worker->Visible()) << "rendering showed the hidden worker";
}

TEST_F(SnapComTest, ScreenshotOfAnotherPageComesBackToTheShownOne)
{
    MakeWorker(MtWeb);
    TBrimPage *shown = MakePage("P1", QSize(1024, 768), Fixture("WorkerPage.xml"));
    TBrimPage *other = MakePage("P2", QSize(300, 200), Controls({Probe("R", 0, 0, 300, 150, Red)}));
    ASSERT_TRUE(Worker->LoadPage(shown, false, false));
    const QImage image = Worker->CreateScreenShotByScale(1.0f, other, false, false, false, true, true, true);
    // The page is 200 high but its only control ends at 150, and the picture stops there.
    EXPECT_EQ(image.size().height(), 150) << "the picture of the other page";
    EXPECT_EQ(image.pixel(10, 10), Red);
    EXPECT_EQ(Worker->CurrentPage(), shown);
    // Three items are the controls of the first page, and the other page has one. This shows that
    // the content was loaded back too, not just the page pointer.
    EXPECT_EQ(Worker->RootGroup()->Items().size(), 3);
}

TEST_F(SnapComTest, WithoutAMakerScreenshotsFailAndComponentsStillCopy)
{
    ASSERT_NE(ShowPage(MtWeb, QSize(800, 600), {Probe("A", 10, 20, 30, 40, Red)}), nullptr);
    // From here on screenshots have nothing to draw them and answer a null image, while copying
    // components goes on without the maker.
    RegisterWorkerPictureMaker(nullptr);
    EXPECT_TRUE(Worker->CreateScreenShotByScale(1, nullptr, false, false, false, true, true, true).isNull());
    Worker->RootGroup()->SelAll();
    QGuiApplication::clipboard()->clear();
    Worker->CopyComBitmapToClipoard(false);
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
}

} // namespace
