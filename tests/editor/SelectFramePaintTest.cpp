// What the selection frame paints: outline colours by component state, grips
// and their visibility, the fill while pressed, the size label, and nothing in
// preview.
#include "SelectFrameTestFixture.h"
#include "support/UserInput.h"

#include <QImage>
#include <QPainter>

#include <cmath>

using framefixture::FrameTest;
using G = TBrimSelectFrame;

namespace {

// White space around the frame in the test image. Grips reach 3 beyond the frame, so without it
// the pixels outside the edges could not be tested.
constexpr int Margin = 20;

// The frame painted alone on white, its (0, 0) at (Margin, Margin).
QImage PaintFrame(TBrimSelectFrame *AFrame)
{
    QImage img(int(AFrame->Width()) + 2 * Margin, int(AFrame->Height()) + 2 * Margin, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.translate(Margin, Margin);
    // The style option and the widget are null, so these tests rely on the frame's paint using
    // neither.
    AFrame->paint(&p, nullptr, nullptr);
    p.end();
    return img;
}

bool IsWhite(const QColor &C)
{
    // The limit leaves a little tolerance, so that faint traces of antialiasing still count as
    // white.
    return C.red() > 245 && C.green() > 245 && C.blue() > 245;
}

QColor At(const QImage &AImage, const QPointF &ALocal)
{
    // Rounds down rather than towards zero, which matters left of and above the frame: -0.5
    // belongs to pixel -1, while a plain cast would give 0.
    return AImage.pixelColor(int(std::floor(ALocal.x())) + Margin, int(std::floor(ALocal.y())) + Margin);
}

// A grey or black pixel (a grip ring), not white and not tinted.
bool IsRing(const QColor &C)
{
    // Lightness alone would not do. The cyan outline (65, 199, 214) has a lightness of about 139
    // and would pass, but its red and blue differ by 149, so the second test rejects it.
    return C.lightness() < 200 && std::abs(C.red() - C.blue()) < 30 && std::abs(C.red() - C.green()) < 30;
}

// Pixels of the rectangle (local) that are not white.
int InkIn(const QImage &AImage, const QRect &ALocal)
{
    // Both ends are included because bottom() and right() of a QRect name its last pixel row and
    // column. The rectangle has to stay within the frame and its margin.
    int n = 0;
    for (int y = ALocal.top(); y <= ALocal.bottom(); ++y)
        for (int x = ALocal.left(); x <= ALocal.right(); ++x)
            if (!IsWhite(AImage.pixelColor(x + Margin, y + Margin)))
                ++n;
    return n;
}

// Whether the pixel leans to the colour (ARGB) over white.
bool Tinted(const QColor &AColor, quint32 ARgb)
{
    // Each channel may differ by less than 60, which leaves room for an outline partly blended
    // with white. Alpha is not compared.
    const QColor want = QColor::fromRgba(ARgb);
    auto d = [](int a, int b) { return std::abs(a - b); };
    return !IsWhite(AColor) && d(AColor.red(), want.red()) < 60 && d(AColor.green(), want.green()) < 60 &&
           d(AColor.blue(), want.blue()) < 60;
}

// The outline is sampled at x = 20 because that point is free of grips: the left top one ends at 3
// and the top one starts at 37. The ring is sampled at the middle of each square's left side.
TEST_F(FrameTest, SelectedComponentShowsOutlineAndGrips)
{
    Build();
    Select({"S1"}); // 80 x 40
    const QImage img = PaintFrame(F);
    EXPECT_TRUE(Tinted(At(img, {20, 0.5}), 0xFF41C7D6)) << "outline along the top edge";
    // Every grip: black ring, white inside.
    const G::TGrip all[] = {G::GripL, G::GripT, G::GripR, G::GripB, G::GripLT, G::GripRT, G::GripRB, G::GripLB};
    for (G::TGrip grip : all) {
        const QRectF r = F->GripRect(grip);
        EXPECT_TRUE(IsRing(At(img, {r.left(), r.center().y()}))) << "ring of grip " << grip;
        EXPECT_TRUE(IsWhite(At(img, r.center()))) << "inside of grip " << grip;
    }
    EXPECT_TRUE(IsWhite(At(img, {40, 20}))) << "no fill while not pressed";
}

// The margin is searched as well, so grips outside the frame would be noticed. Every second pixel
// in both directions is enough to catch lines and squares, and ASSERT stops at the first hit
// instead of reporting it again for many pixels.
TEST_F(FrameTest, NothingIsPaintedInPreview)
{
    Build();
    Select({"S1"});
    F->SetIsPreview(true);
    const QImage img = PaintFrame(F);
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) {
            ASSERT_TRUE(IsWhite(img.pixelColor(x, y))) << x << "," << y;
        }
    F->SetIsPreview(false);
}

struct TOutlineCase
{
    const char *Name;
    bool SizeLocked, AutoSize;
    const char *TypeID;
    quint32 Color;
};

class OutlineColourTest : public FrameTest, public ::testing::WithParamInterface<TOutlineCase>
{
};

// The outline colour depends on the component's state, and a size lock is considered before auto
// size: with both set, the colour is that of the lock.
TEST_P(OutlineColourTest, OutlineTellsTheComponentsState)
{
    const TOutlineCase &c = GetParam();
    // TypeID is put into the markup as it is, so a case must not use characters that need escaping
    // there.
    Build(MtDesktop, QSize(1024, 768),
          QByteArray(R"(<controls><control controlID="X" controlTypeID=")") + c.TypeID +
              R"(" x="100" y="100" w="80" h="40" zOrder="0"/></controls>)");
    TBrimComponent *com = Com("X");
    ASSERT_NE(com, nullptr);
    com->SetSizeLocked(c.SizeLocked);
    com->SetIsAutoSize(c.AutoSize);
    Select({"X"});
    const QImage img = PaintFrame(F);
    EXPECT_TRUE(Tinted(At(img, {20, 0.5}), c.Color)) << At(img, {20, 0.5}).name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    States, OutlineColourTest,
    ::testing::Values(TOutlineCase{"normal", false, false, "Shape", 0xFF41C7D6},
                      TOutlineCase{"size_locked", true, false, "Shape", 0xFFFE4066},
                      TOutlineCase{"size_locked_wins_over_auto_size", true, true, "Shape", 0xFFFE4066},
                      TOutlineCase{"auto_size", false, true, "Shape", 0xFF0000FF}),
    [](const auto &AInfo) { return std::string(AInfo.param.Name); });

// The frame is 180 wide, so its right bottom grip would span 177 to 183. The sample at 182.5 lies
// beyond the outline, where a grip's ring is the one thing that could show. The outline itself has
// to remain.
TEST_F(FrameTest, FixedSizeMultiSelectionShowsNoGrips)
{
    Build();
    for (const char *id : {"S1", "S2"})
        Com(id)->SetSizeModes(TDirections());
    Select({"S1", "S2"});
    const QImage img = PaintFrame(F);
    const QRectF r = F->GripRect(G::GripRB);
    // Outside the frame, where a grip would stand out.
    EXPECT_TRUE(IsWhite(At(img, {r.right() - 0.5, r.center().y()})));
    EXPECT_TRUE(Tinted(At(img, {20, 0.5}), 0xFF41C7D6));
}

// A component that cannot move gets no visible grips even at rest, and pressing it does not bring
// up the fill.
TEST_F(FrameTest, ComponentThatCannotMoveHasInvisibleGripsAndNoFillWhilePressed)
{
    Build();
    Com("S1")->SetCanMove(false);
    Select({"S1"});
    QImage img = PaintFrame(F);
    const QRectF r = F->GripRect(G::GripRB);
    EXPECT_TRUE(IsWhite(At(img, {r.right() - 0.5, r.center().y()})));

    // The canvas point (140, 120) is the middle of S1, local (40, 20). The picture has to be taken
    // between press and release, since the fill belongs to the pressed state.
    brim::test::UserPress(Port(), Qt::LeftButton, {}, ViewPoint({140, 120}));
    img = PaintFrame(F);
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, ViewPoint({140, 120}));
    EXPECT_TRUE(IsWhite(At(img, {40, 20})));
}

// Grips disappear while the selection is held, and the fill takes their place.
TEST_F(FrameTest, PressedSelectionIsFilledAndShowsNoGrips)
{
    Build();
    Select({"S1"});
    brim::test::UserPress(Port(), Qt::LeftButton, {}, ViewPoint({140, 120}));
    const QImage img = PaintFrame(F);
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, ViewPoint({140, 120}));
    const QColor fill = At(img, {40, 20});
    // Compares the channels with one another instead of using Tinted, because a light tint is far
    // from the full colour. A one-fifth mix of the outline cyan over white, for instance, is about
    // (217, 244, 247), which is 152 away in red.
    EXPECT_TRUE(!IsWhite(fill) && fill.red() < fill.green() && fill.red() < fill.blue())
        << "a light tint of the accent colour: " << fill.name().toStdString();
    const QRectF r = F->GripRect(G::GripRB);
    EXPECT_TRUE(IsWhite(At(img, {r.right() - 0.5, r.center().y()})));
}

// The same frame is painted before and after the grip turns hot, so the label is the difference
// between the two images.
TEST_F(FrameTest, HoveringTheBottomRightGripShowsTheSizeLabel)
{
    Build(MtDesktop, QSize(1024, 768), R"(<controls>
      <control controlID="L" controlTypeID="Shape" x="100" y="100" w="200" h="120" zOrder="0"/></controls>)");
    Select({"L"});
    const QImage plain = PaintFrame(F);
    F->UpdateHotGrips(QPointF(200, 120));
    ASSERT_TRUE(F->FHot_RB);
    const QImage label = PaintFrame(F);
    // Centred on (100, 60), the middle of the 200 x 120 frame. It holds 600 pixels, so more than a
    // third of them must be covered by the label.
    const QRect middle(70, 55, 60, 10);
    EXPECT_EQ(InkIn(plain, middle), 0);
    EXPECT_GT(InkIn(label, middle), 200) << "the label sits in the middle";
    // The hot grip is filled red.
    EXPECT_TRUE(Tinted(At(label, F->GripCenter(G::GripRB)), 0xFFFE4066));
}

// The hot flag is set directly, so the missing label can be due to the size of 30 x 12 alone. The
// tested strip spans x 5 to 24 and y 4 to 7, which keeps it clear of the grips that reach 3 into
// the frame from its edges.
TEST_F(FrameTest, SizeLabelNeedsRoomInTheFrame)
{
    Build(MtDesktop, QSize(1024, 768), R"(<controls>
      <control controlID="T" controlTypeID="Shape" x="100" y="100" w="30" h="12" zOrder="0"/></controls>)");
    Select({"T"});
    F->FHot_RB = true;
    EXPECT_EQ(InkIn(PaintFrame(F), QRect(5, 4, 20, 4)), 0);
}

// Unlike the tests above, this one grabs the real view, so it also covers stacking order and
// clipping by other controls.
TEST_F(FrameTest, FrameShowsOnTheCanvasAboveTheComponents)
{
    Build();
    Select({"S1"});
    // Lets pending layout and repaint events run before the view is grabbed.
    QCoreApplication::processEvents();
    const QImage shot = View->viewport()->grab().toImage();
    // The grip's centre goes from canvas to view coordinates first, and the offset of 3 to the
    // ring is then counted in view pixels.
    const QPoint grip = ViewPoint(F->Position() + F->GripCenter(G::GripRB));
    // The grip's black ring just left of its centre.
    const QColor ring = shot.pixelColor(grip + QPoint(-3, 0));
    EXPECT_TRUE(IsRing(ring)) << ring.name().toStdString();
}

} // namespace
