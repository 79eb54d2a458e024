// The canvas's scroll area as a user meets it: the wheel moves the page by
// half the wheel's delta and Shift turns it sideways.
#include "MainWindowFixture.h"
#include "app/FormMain.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "platform/PlatformScrollBar.h"
#include "properties/UBrimControls.h"
#include "support/UserInput.h"

#include <QGraphicsView>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class MainWindowScrollArea : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ShowWindow(1400, 900);
        Worker = OpenNewProject(QStringLiteral("Scroll.bl"));
        ASSERT_NE(Worker, nullptr);
        View = qobject_cast<QGraphicsView *>(Window->PageWorkView());
        ASSERT_NE(View, nullptr);
        Area = Window->PageWorkContainer()->ScrollArea();
    }
    QWidget *Port() const { return View->viewport(); }

    TBrimPageWorker *Worker = nullptr;
    QGraphicsView *View = nullptr;
    TBrimPageWorkScrollArea *Area = nullptr;
};

// One notch (delta 120) moves a bar by 60 page units; the page follows at
// minus the value times the zoom.
TEST_F(MainWindowScrollArea, AWheelNotchScrollsByHalfItsDelta)
{
    // Components far right and far down make the page larger than the view.
    ASSERT_NE(Window->InsertComFromLibrary(QStringLiteral("Button"), false, 2500, 2500), nullptr);
    Worker->RootGroup()->SelNone(true);
    TScrollBar *vert = Area->VertScrollBar();
    TScrollBar *hori = Area->HoriScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Area->HasVertScroll() && Area->HasHoriScroll(); }, 60000));
    ASSERT_EQ(vert->Value(), 0);
    ASSERT_EQ(hori->Value(), 0);
    const float zoom = Worker->ScaleValue();
    const QPoint middle = Port()->rect().center();
    struct Case
    {
        const char *Name;
        QPoint Delta;
        Qt::KeyboardModifiers Mods;
        double Vert, Hori;
    };
    const Case cases[] = {
        {"down", QPoint(0, -120), Qt::NoModifier, 60, 0},
        {"down again", QPoint(0, -120), Qt::NoModifier, 120, 0},
        {"up", QPoint(0, 120), Qt::NoModifier, 60, 0},
        {"shift turns it sideways", QPoint(0, -120), Qt::ShiftModifier, 60, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(brim::test::UserWheel(Port(), middle, c.Delta, c.Mods));
        ASSERT_TRUE(QTest::qWaitFor([&] { return vert->Value() == c.Vert && hori->Value() == c.Hori; }, 60000))
            << vert->Value() << " / " << hori->Value();
        EXPECT_EQ(Worker->Position().y(), -std::nearbyint(c.Vert * zoom));
        EXPECT_EQ(Worker->Position().x(), -std::nearbyint(c.Hori * zoom));
    }
}

// A web page lies centred in the scroll area while the area's client width
// exceeds the page at its zoom; otherwise it starts at the area's left edge
// and the horizontal bar spans the page (plus the vertical bar's 16 units)
// with the area's width as its viewport. Resizing the window and zooming
// place it anew; a page scrolled sideways comes back centred. The centred
// place is rounded with halves to even.
TEST_F(MainWindowScrollArea, AWebPageIsCentredOrScrolledAsTheWindowIsResizedAndZoomed)
{
    auto *box = Window->findChild<TPercentComboEdit *>(QStringLiteral("PercentComboEdit"));
    ASSERT_NE(box, nullptr);
    QLineEdit *boxText = box->findChild<QLineEdit *>();
    ASSERT_NE(boxText, nullptr);
    TScrollBar *hori = Area->HoriScrollBar();
    TScrollBar *vert = Area->VertScrollBar();
    const int tall = Window->height();
    const auto zoomTo = [&](int APercent) {
        if (std::lround(Worker->ScaleValue() * 100) == APercent)
            return true;
        if (!brim::test::UserClick(boxText))
            return false;
        QTest::keyClick(boxText, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(boxText, QString::number(APercent));
        QTest::keyClick(boxText, Qt::Key_Return);
        return QTest::qWaitFor([&] { return std::lround(Worker->ScaleValue() * 100) == APercent; }, 60000);
    };
    const auto zoomed = [&] { return double(Worker->Width()) * Worker->ScaleValue(); };
    const auto centredX = [&] { return std::nearbyint((double(Area->Width()) - zoomed()) / 2); };
    const auto placed = [&](bool ACentred) {
        if (ACentred)
            return double(Area->ClientWidth()) > zoomed() && Worker->X() == centredX() && !hori->Visible() &&
                   hori->Value() == 0;
        return Area->HasHoriScroll() && hori->Visible() && Worker->X() == -std::nearbyint(hori->Value() * Worker->ScaleValue());
    };

    struct Case
    {
        const char *Name;
        int WindowWidth;
        int Zoom;
        bool Centred;
    };
    const Case cases[] = {
        {"a wide window centres the page", 1550, 50, true},
        {"one pixel wider it stays centred (halves go to even)", 1551, 50, true},
        {"a narrow window puts it at the left edge", 1100, 50, false},
        {"the window widened again centres it", 1550, 50, true},
        {"a zoom past the view puts it at the left edge", 1550, 200, false},
        {"a zoom back below the view centres it", 1550, 25, true},
    };
    int ties = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(zoomTo(c.Zoom));
        // A new window width reaches the scroll area through the layouts.
        const bool resized = c.WindowWidth != Window->width();
        const float areaWas = Area->Width();
        Window->resize(c.WindowWidth, tall);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Window->width() == c.WindowWidth && (!resized || Area->Width() != areaWas) && placed(c.Centred); },
            60000))
            << "window " << Window->width() << ", area " << Area->Width() << " (client " << Area->ClientWidth()
            << "), page " << zoomed() << " at x " << Worker->X() << ", bar shown " << hori->Visible() << " value "
            << hori->Value();
        if (c.Centred) {
            const double room = double(Area->Width()) - zoomed();
            ties += room == std::floor(room) && std::fmod(room, 2.0) != 0 ? 1 : 0;
            continue;
        }
        const float s = Worker->ScaleValue();
        EXPECT_EQ(Worker->X(), 0.0f);
        EXPECT_EQ(hori->Value(), 0);
        EXPECT_FLOAT_EQ(float(hori->Max()), Worker->Width() + (Area->HasVertScroll() ? ScrollBarSize / s : 0));
        EXPECT_FLOAT_EQ(float(hori->ViewportSize()), Area->Width() / s);
        // A notch with Shift scrolls sideways; the next placement starts afresh.
        ASSERT_TRUE(brim::test::UserWheel(Port(), Port()->rect().center(), QPoint(0, -120), Qt::ShiftModifier));
        ASSERT_TRUE(QTest::qWaitFor([&] { return hori->Value() == 60; }, 60000)) << hori->Value();
        EXPECT_EQ(Worker->X(), -std::nearbyint(60 * s));
    }
    EXPECT_TRUE(vert->Visible()) << "the tall page keeps its vertical bar";
    EXPECT_GT(ties, 0) << "one of the window widths leaves an odd number of units beside the page";
}

} // namespace
