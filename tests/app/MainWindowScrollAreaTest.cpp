// The canvas's scroll area as a user meets it: the wheel moves the page by
// half the wheel's delta and Shift turns it sideways.
#include "MainWindowFixture.h"
#include "app/FormMain.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "platform/PlatformScrollBar.h"
#include "support/UserInput.h"

#include <QGraphicsView>
#include <QTest>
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

} // namespace
