// What a user sees of the selection frame on the canvas: the pixels of the
// page view after clicks, presses and hovers given as real mouse input.
#include "MainWindowFixture.h"
#include "app/FormMain.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimSelectFrame.h"
#include "support/UserInput.h"

#include <QGraphicsView>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MainWindowSelectionLook : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ShowWindow(1400, 900);
        Worker = OpenNewProject(QStringLiteral("Look.bl"));
        ASSERT_NE(Worker, nullptr);
        View = qobject_cast<QGraphicsView *>(Window->PageWorkView());
        ASSERT_NE(View, nullptr);
        Shape = Window->InsertComFromLibrary(QStringLiteral("Shape"), false, 120, 120);
        ASSERT_NE(Shape, nullptr);
        Worker->RootGroup()->SelNone(true);
    }

    QWidget *Port() const { return View->viewport(); }
    QImage Shot() const { return Port()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
    // The frame's rectangle in viewport pixels.
    QRect FrameRect() const { return View->mapFromScene(Worker->SelectFrame()->AbsoluteRect()).boundingRect(); }
    QPoint ShapeCentre() const { return View->mapFromScene(Shape->AbsoluteRect().center()); }
    static bool Near(QRgb A, QRgb B, int ATolerance)
    {
        return std::abs(qRed(A) - qRed(B)) <= ATolerance && std::abs(qGreen(A) - qGreen(B)) <= ATolerance
               && std::abs(qBlue(A) - qBlue(B)) <= ATolerance;
    }
    // Some pixel within one pixel of APoint has the colour.
    static bool NearPixel(const QImage &AImage, QPoint APoint, QRgb AColor, int ATolerance)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Near(AImage.pixel(APoint + QPoint(dx, dy)), AColor, ATolerance))
                    return true;
        return false;
    }

    TBrimPageWorker *Worker = nullptr;
    QGraphicsView *View = nullptr;
    TBrimComponent *Shape = nullptr;
};

// A clicked shape: the outline in the selection blue, white round grips with
// a black ring at the corners and the middles of the sides; pressing it lays
// the blue at 0.2 over it and takes the grips away.
TEST_F(MainWindowSelectionLook, AClickedComponentShowsTheBlueOutlineAndRoundGrips)
{
    const QImage before = Shot();
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, ShapeCentre()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Worker->SelectFrame()->Visible() && Worker->ActiveGroup()->SelItems().size() == 1; }, 60000));
    const QRect f = FrameRect();
    ASSERT_GT(f.width(), 40);
    ASSERT_GT(f.height(), 40);
    const QImage shot = Shot();
    // The outline, away from the grips: a quarter along each side.
    for (const QPoint p : {QPoint(f.left() + f.width() / 4, f.top()), QPoint(f.left(), f.top() + f.height() / 4),
                           QPoint(f.right(), f.bottom() - f.height() / 4), QPoint(f.right() - f.width() / 4, f.bottom())})
        EXPECT_TRUE(NearPixel(shot, p, 0xFF41C7D6, 24)) << p.x() << "," << p.y();
    // The grips: white inside, black ring.
    TBrimSelectFrame *frame = Worker->SelectFrame();
    const int g = View->mapFromScene(frame->LocalToAbsolute(QPointF(frame->GetGripSize2(), 0))).x()
                  - View->mapFromScene(frame->LocalToAbsolute(QPointF(0, 0))).x();
    ASSERT_GE(g, 3);
    const QPoint grips[] = {f.topLeft(), QPoint(f.center().x(), f.top()), f.topRight(), QPoint(f.right(), f.center().y()),
                            f.bottomRight(), QPoint(f.center().x(), f.bottom()), f.bottomLeft(), QPoint(f.left(), f.center().y())};
    for (const QPoint c : grips) {
        EXPECT_TRUE(NearPixel(shot, c, 0xFFFFFFFF, 8)) << "grip fill at " << c.x() << "," << c.y();
        EXPECT_TRUE(NearPixel(shot, c + QPoint(0, g - 1), 0xFF000000, 90)) << "grip ring at " << c.x() << "," << c.y();
    }

    // Held down: 0xFF41C7D6 at 0.2 over what was there, no grips.
    const QPoint inside(f.left() + f.width() / 4, f.top() + f.height() / 4);
    ASSERT_TRUE(brim::test::UserPress(Port(), Qt::LeftButton, {}, ShapeCentre()));
    const QImage held = Shot();
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, ShapeCentre());
    const QRgb under = before.pixel(inside);
    const QRgb tinted = qRgb(qRound(qRed(under) * 0.8 + 0x41 * 0.2), qRound(qGreen(under) * 0.8 + 0xC7 * 0.2),
                             qRound(qBlue(under) * 0.8 + 0xD6 * 0.2));
    EXPECT_TRUE(Near(held.pixel(inside), tinted, 6))
        << std::hex << held.pixel(inside) << " over " << under << ", expected " << tinted;
    EXPECT_FALSE(NearPixel(held, f.bottomRight() + QPoint(0, g - 1), 0xFF000000, 90)) << "no grip while pressed";
}

// The pointer over the right-bottom grip turns it red and shows the size
// label, a black box at 0.4 in the middle of the frame.
TEST_F(MainWindowSelectionLook, HoveringTheRightBottomGripShowsTheSizeLabel)
{
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, ShapeCentre()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Worker->ActiveGroup()->SelItems().size() == 1; }, 60000));
    const QRect f = FrameRect();
    const QImage plain = Shot();
    ASSERT_TRUE(brim::test::UserHover(Port(), f.bottomRight()));
    QImage hot;
    ASSERT_TRUE(QTest::qWaitFor([&] { hot = Shot(); return Near(hot.pixel(f.bottomRight()), 0xFFFE4066, 12); }, 60000))
        << std::hex << hot.pixel(f.bottomRight());
    // Along the middle row the label darkens the pixels to 0.6 of what they were.
    int darkened = 0;
    for (int x = f.left() + 2; x < f.right() - 2; ++x) {
        const QRgb was = plain.pixel(x, f.center().y());
        const QRgb shaded = qRgb(qRound(qRed(was) * 0.6), qRound(qGreen(was) * 0.6), qRound(qBlue(was) * 0.6));
        if (Near(hot.pixel(x, f.center().y() - 8), shaded, 6) || Near(hot.pixel(x, f.center().y()), shaded, 6))
            ++darkened;
    }
    EXPECT_GE(darkened, 6) << "the label box at the frame's middle";
    brim::test::UserHover(Port(), ShapeCentre());
}

} // namespace
