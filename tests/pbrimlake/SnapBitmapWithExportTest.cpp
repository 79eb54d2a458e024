// The page picture of the export path: the worker or its page painted as one
// control, the offset it answers, the visibility pass and the limits.
#include "SnapshotFixture.h"

#include "talvik/TalvikError.h"

namespace {

using namespace snapfixture;

class SnapExportTest : public SnapshotTest
{
protected:
    static TExportOptions Plain()
    {
        TExportOptions o;
        o.IsIncludeBorderLine = false;
        o.SetIsTransparentBackground(false);
        return o;
    }
    QImage Snap(const TExportOptions &AOptions, QPointF *AOffset = nullptr)
    {
        QPointF offset(-999, -999);
        QImage image = SnapBitmapWithExport(Worker, AOptions, offset);
        if (AOffset)
            *AOffset = offset;
        return image;
    }
};

TEST_F(SnapExportTest, AComponentLeftOfTheShellWidensThePictureByItsOverhang)
{
    ASSERT_NE(ShowPage(MtMobile, QSize(375, 667), {}), nullptr);
    const TBounds s = Worker->ShellFramePadding();
    ASSERT_NE(ShowPage(MtMobile, QSize(375, 667), {Probe("R", -s.Left - 50, 100, 30, 30, Red)}), nullptr);
    TExportOptions o = Plain();
    o.IsIncludeDeviceShell = true;
    o.IsIncludeOverBoundsComs = true;
    QPointF offset;
    const QImage image = Snap(o, &offset);
    EXPECT_EQ(image.size(), QSize(qRound(Worker->Width()) + 50, qRound(Worker->Height())));
    EXPECT_EQ(offset, QPointF(-s.Left, -s.Top));
    EXPECT_EQ(Px(image, 15, qRound(s.Top) + 115), Red);
    EXPECT_EQ(Px(image, 40, qRound(s.Top) + 115), 0u);
    EXPECT_EQ(Px(image, 50 + qRound(s.Left) + 10, qRound(s.Top) + 10), PageColor) << "the page, 50 to the right";
}

TEST_F(SnapExportTest, ComponentsAboveAMobilePageMoveItDown)
{
    ASSERT_NE(ShowPage(MtMobile, QSize(375, 667), {Probe("R", 10, -40, 20, 60, Red)}), nullptr);
    TExportOptions o = Plain();
    o.IsIncludeOverBoundsComs = true;
    QPointF offset;
    const QImage image = Snap(o, &offset);
    const QSizeF page = Worker->GetContentSize();
    EXPECT_EQ(image.size(), QSize(qRound(page.width()), qRound(page.height()) + 40));
    EXPECT_EQ(offset, QPointF(0, -40));
    EXPECT_EQ(Px(image, 15, 5), Red);
    EXPECT_EQ(Px(image, 100, 20), 0u) << "above the page";
    EXPECT_EQ(Px(image, 100, 45), PageColor) << "the page starts 40 down";
}

TEST_F(SnapExportTest, PictureSizes)
{
    struct Case
    {
        const char *Name;
        TBrimPlatform Platform;
        QSize Page;
        QStringList Controls;
        std::function<void(TExportOptions &)> Set;
        std::function<QSize(TBrimPageWorker *)> Size;
    };
    const Case cases[] = {
        {"an empty blank page", MtBlank, QSize(800, 600), {}, {}, [](TBrimPageWorker *) { return QSize(100, 100); }},
        {"an empty web page", MtWeb, QSize(800, 600), {}, {},
         [](TBrimPageWorker *w) { return QSize(qRound(w->Width()), 100); }},
        {"a web page as high as its content", MtWeb, QSize(800, 600), {Probe("R", 0, 0, 50, 250, Red)}, {},
         [](TBrimPageWorker *w) { return QSize(qRound(w->Width()), 250); }},
        {"a mobile page with its shell", MtMobile, QSize(375, 667), {Probe("R", 0, 0, 50, 50, Red)},
         [](TExportOptions &o) { o.IsIncludeDeviceShell = true; },
         [](TBrimPageWorker *w) { return QSize(qRound(w->Width()), qRound(w->Height())); }},
        {"custom at scale 2", MtCustom, QSize(300, 200), {}, [](TExportOptions &o) { o.Scale = 2; },
         [](TBrimPageWorker *) { return QSize(600, 400); }},
        {"blank wider than the limit", MtBlank, QSize(800, 600), {Probe("R", 0, 0, 8000, 100, Red)}, {},
         [](TBrimPageWorker *) { return QSize(6000, 75); }},
        {"blank far right starts at its component", MtBlank, QSize(800, 600), {Probe("R", 6500, 6500, 100, 100, Red)},
         {}, [](TBrimPageWorker *) { return QSize(100, 100); }},
        {"blank far up-left", MtBlank, QSize(800, 600), {Probe("R", -300, -300, 100, 50, Red)}, {},
         [](TBrimPageWorker *) { return QSize(100, 50); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(ShowPage(c.Platform, c.Page, c.Controls), nullptr);
        TExportOptions o = Plain();
        if (c.Set)
            c.Set(o);
        const QImage image = Snap(o);
        EXPECT_EQ(image.size(), c.Size(Worker));
        if (!c.Controls.isEmpty() && c.Platform == MtBlank) {
            EXPECT_EQ(Px(image, image.width() / 2, image.height() / 2), Red);
        }
    }
}

TEST_F(SnapExportTest, TransparentPagesPaintOnlyThePageOnAClearWorker)
{
    for (TBrimPlatform platform : {MtBlank, MtWeb, MtCustom}) {
        SCOPED_TRACE(platform);
        ASSERT_NE(ShowPage(platform, QSize(300, 200),
                           {Probe("R", 10, 10, 20, 20, Red), Probe("S", 200, 150, 20, 20, Red)}),
                  nullptr);
        Worker->Params()->SetBackgroundColor(0xFF123456);
        quint32 during = 0;
        TSnapProbeCom::OnDraw = [&] { during = Worker->Params()->BackgroundColor(); };
        TExportOptions o = Plain();
        o.SetIsTransparentBackground(true);
        const QImage image = Snap(o);
        EXPECT_EQ(during, 0x00FFFFFFu);
        EXPECT_EQ(Worker->Params()->BackgroundColor(), 0xFF123456u);
        ASSERT_GT(image.width(), 100);
        ASSERT_GT(image.height(), 80);
        EXPECT_EQ(qAlpha(Px(image, 100, 80)), 0) << "no worker around the page";
        const QPoint second = platform == MtBlank ? QPoint(195, 145) : QPoint(205, 155);
        EXPECT_EQ(Px(image, second.x(), second.y()), Red);
        TSnapProbeCom::OnDraw = nullptr;
    }
}

TEST_F(SnapExportTest, AMarkupLeavingThePageIsLeftOutUnlessAsked)
{
    const QStringList controls{
        Markup("M", -20, 10, 40, 40, Blue),
        QStringLiteral("<control controlID=\"G\" controlTypeID=\"__group__\" x=\"100\" y=\"100\" w=\"400\" h=\"60\" "
                       "zOrder=\"1\"><opacity>1</opacity>"
                       "<groupChildrenDescriptors>")
            + Markup("N", 0, 0, 400, 60, Green) + QStringLiteral("</groupChildrenDescriptors></control>")};
    ASSERT_NE(ShowPage(MtBlank, QSize(300, 300), controls), nullptr);
    Worker->Params()->SetIsDisplayCommentComs(true);
    TExportOptions o = Plain();
    QPointF offset;
    QImage image = Snap(o, &offset);
    const QPoint origin = (-offset).toPoint();
    EXPECT_NE(Px(image, origin.x() + 10, origin.y() + 30), Blue) << "left out";
    EXPECT_EQ(Px(image, origin.x() + 350, origin.y() + 130), Green) << "inside a group it stays";
    EXPECT_TRUE(Com("M")->Visible()) << "and it comes back";

    o.IsIncludeOverBoundsCommentComs = true;
    image = Snap(o, &offset);
    EXPECT_EQ(Px(image, (-offset).toPoint().x() + 10, (-offset).toPoint().y() + 30), Blue);
}

TEST_F(SnapExportTest, BorderAndWatermark)
{
    ASSERT_NE(ShowPage(MtBlank, QSize(800, 600), {Probe("K", 0, 0, 600, 200, 0xFF000000)}), nullptr);
    TExportOptions o = Plain();
    QImage plain = Snap(o);
    ASSERT_EQ(plain.size(), QSize(600, 200));
    o.IsIncludeBorderLine = true;
    o.Watermark = QStringLiteral("  DRAFT  ");
    const QImage marked = Snap(o);
    EXPECT_EQ(Px(marked, 0, 100), 0xFF303030);
    EXPECT_EQ(Px(marked, 599, 100), 0xFF303030);
    EXPECT_EQ(Px(marked, 300, 199), 0xFF303030);
    int changed = 0;
    int outside = 0;
    for (int y = 1; y < 199; ++y)
        for (int x = 1; x < 599; ++x)
            if (marked.pixel(x, y) != plain.pixel(x, y))
                (x >= 30 && y >= 110 && y < 170 ? changed : outside)++;
    EXPECT_GT(changed, 50) << "the text at the bottom left";
    EXPECT_EQ(outside, 0);
}

TEST_F(SnapExportTest, FailuresAreLoggedAndRaisedAfterTheRestore)
{
    ASSERT_NE(ShowPage(MtMobile, QSize(375, 667), {Probe("R", 10, 10, 20, 20, Red)}), nullptr);
    TExportOptions o = Plain();
    o.Scale = 0;
    EXPECT_THROW(Snap(o), ETalvikError);
    TSnapProbeCom::FailDrawing = true;
    EXPECT_THROW(Snap(Plain()), std::exception);
    EXPECT_FALSE(Worker->IsPreview());
}

} // namespace
