// The rulers and guide lines beside the canvas, used with the mouse as a
// user does: lines are dragged out of them and back, the ruler menu switches
// the units.
#include "MainWindowFixture.h"
#include "app/FormMain.h"
#include "editor/UBrimGuideLine.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimRuler.h"
#include "components/core/UBrimRootGroup.h"
#include "options/UBrimLakeOptions.h"
#include "support/UserInput.h"

#include <QGraphicsView>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MainWindowRulerGestures : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ShowWindow(1400, 900);
        // A phone page sits in the middle of the canvas, away from the rulers' start.
        Worker = OpenNewProject(QStringLiteral("Rulers.bl"), {QStringLiteral("--platform"), QStringLiteral("mobile")});
        ASSERT_NE(Worker, nullptr);
        View = qobject_cast<QGraphicsView *>(Window->PageWorkView());
        ASSERT_NE(View, nullptr);
        Container = Window->PageWorkContainer();
        if (!Container->IsShowRuler()) {
            brim::test::UserClick(Port(), Qt::LeftButton, {}, Port()->rect().center());
            QTest::keyClick(Port(), Qt::Key_R, Qt::ControlModifier);
        }
        ASSERT_TRUE(QTest::qWaitFor([this] { return Container->IsShowRuler(); }, 60000));
    }

    QWidget *Port() const { return View->viewport(); }
    QPoint OnPage(QPointF APoint) const { return View->mapFromScene(Worker->RootGroup()->LocalToAbsolute(APoint)); }
    QPoint Centre(TControl *AControl) const { return View->mapFromScene(AControl->AbsoluteRect().center()); }
    // Press at AFrom, move in steps to ATo; the caller releases.
    void PressAndMove(QPoint AFrom, QPoint ATo)
    {
        ASSERT_TRUE(brim::test::UserPress(Port(), Qt::LeftButton, {}, AFrom));
        for (int i = 1; i <= 4; ++i)
            brim::test::UserMove(Port(), AFrom + (ATo - AFrom) * i / 4);
    }
    QList<TGuideLineValue> Stored() const { return *Container->GuideLineList(); }

    TBrimPageWorker *Worker = nullptr;
    QGraphicsView *View = nullptr;
    TBrimPageWorkContainer *Container = nullptr;
};

// The top ruler reads the page's coordinates where the page is: red at the
// page's left edge, the first label right of it at that many page pixels; in
// percent mode (chosen from the ruler's own menu) at that share of the page.
TEST_F(MainWindowRulerGestures, TheTopRulerReadsThePageWhereThePageIs)
{
    TRulerContent *top = Container->RulerManager()->HoriRuler()->Content();
    const int originX = OnPage(QPointF(0, 0)).x();
    const int rulerY = Centre(Container->RulerManager()->HoriRuler()).y();
    const QImage shot = Port()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    bool red = false;
    for (int dx = -1; dx <= 1; ++dx)
        red = red || (shot.pixel(originX + dx, rulerY) & 0xFFFFFF) == 0xFE4066;
    EXPECT_TRUE(red) << "the zero tick is red at the page's left edge";
    // The first labelled tick right of the page's edge, in page units and in view pixels.
    const auto firstLabel = [&](int &AViewX) {
        for (const TRulerTick &t : top->CurrentTicks())
            if (!t.Label.isEmpty() && t.Index > 0 && View->mapFromScene(top->LocalToAbsolute(QPointF(t.Pos, 0))).x() > originX) {
                AViewX = View->mapFromScene(top->LocalToAbsolute(QPointF(t.Pos, 0))).x();
                return t.Label.toDouble();
            }
        return -1.0;
    };
    int at = 0;
    const double pixels = firstLabel(at);
    ASSERT_GT(pixels, 0);
    EXPECT_NEAR(at, OnPage(QPointF(pixels, 0)).x(), 1) << "label " << pixels;

    ASSERT_TRUE(brim::test::UserPress(Port(), Qt::RightButton, {}, Centre(top->Ruler())));
    ASSERT_TRUE(brim::test::UserRelease(Port(), Qt::RightButton, {}, Centre(top->Ruler())));
    QMenu *menu = Window->Menu(QStringLiteral("Pop_Ruler"));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000));
    QAction *percent = Window->Action(QStringLiteral("Act_RulerModePercent"));
    EXPECT_EQ(percent->text(), QStringLiteral("Percentage"));
    EXPECT_EQ(Window->Action(QStringLiteral("Act_RulerModePixel"))->text(), QStringLiteral("Pixel"));
    EXPECT_EQ(Window->Action(QStringLiteral("Act_ShowRuler"))->text(), QStringLiteral("Hide ruler"));
    brim::test::UserClick(menu, Qt::LeftButton, {}, menu->actionGeometry(percent).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Container->RulerManager()->RulerMode() == rmPercent; }, 60000));
    EXPECT_TRUE(percent->isChecked());
    EXPECT_EQ(GetAppOption()->Worker.RulerMode, rmPercent);
    ASSERT_TRUE(QTest::qWaitFor([&] { int x; return firstLabel(x) > 0 && firstLabel(x) != pixels; }, 60000));
    const double share = firstLabel(at);
    EXPECT_NEAR(at, OnPage(QPointF(share / 100 * Worker->Content()->Width(), 0)).x(), 1) << "label " << share << "%";
}

// A drag out of either ruler makes a line across the page at the pointer;
// the label shows its distance from the page's edge while it moves, the
// line keeps its page value, and dragged back onto a ruler it is gone.
TEST_F(MainWindowRulerGestures, ALineDraggedOutOfARulerFollowsThePointerAndGoesBackIntoIt)
{
    TBrimRulerManager *rulers = Container->RulerManager();
    struct Case
    {
        const char *Ruler;
        TRuler *From;
        QPointF PagePoint;
        bool LineIsHori; // the value is an x: a vertical line, handle on the top ruler
        float Value;
    };
    const Case cases[] = {
        {"top", rulers->HoriRuler(), QPointF(120, 150), false, 150},
        {"left", rulers->VertRuler(), QPointF(230, 90), true, 230},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Ruler);
        const int before = Container->Buttons().size();
        const QPoint target = OnPage(c.PagePoint);
        PressAndMove(Centre(c.From), target);
        ASSERT_EQ(Container->Buttons().size(), before + 1);
        TGuideLineButton *handle = Container->Buttons().last();
        EXPECT_EQ(handle->ParentControl(), (c.LineIsHori ? rulers->HoriRuler() : rulers->VertRuler())->Content());
        TGuideLineValueShower *label = Container->GuideLineValueShower();
        EXPECT_TRUE(label->Visible());
        EXPECT_EQ(label->Text(), QString::number(c.Value));
        ASSERT_TRUE(brim::test::UserRelease(Port(), Qt::LeftButton, {}, target));
        EXPECT_FALSE(label->Visible());
        EXPECT_FLOAT_EQ(handle->AbsoluteOffsetValue(), c.Value);
        ASSERT_EQ(Stored().size(), before + 1);
        EXPECT_EQ(Stored().last().IsHori, c.LineIsHori);
        EXPECT_FALSE(Stored().last().IsLocked);
        EXPECT_FLOAT_EQ(Stored().last().Value, c.Value);
        EXPECT_TRUE(Container->IsShowGuideLines());
    }
    // Each line, pressed where it crosses the page and released over the
    // ruler it came out of, is removed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Ruler);
        TGuideLineButton *handle = nullptr;
        for (TGuideLineButton *b : Container->Buttons())
            if (b->AbsoluteOffsetValue() == c.Value)
                handle = b;
        ASSERT_NE(handle, nullptr);
        const int before = Container->Buttons().size();
        const QPoint onLine = OnPage(c.LineIsHori ? QPointF(c.Value, 300) : QPointF(300, c.Value));
        const QPoint onRuler = c.LineIsHori ? QPoint(Centre(rulers->VertRuler()).x(), onLine.y())
                                            : QPoint(onLine.x(), Centre(rulers->HoriRuler()).y());
        PressAndMove(onLine, onRuler);
        EXPECT_EQ(Container->CurrentGuidelineButton(), handle) << "the press took the line";
        ASSERT_TRUE(brim::test::UserRelease(Port(), Qt::LeftButton, {}, onRuler));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Container->Buttons().size() == before - 1; }, 60000));
        EXPECT_FALSE(Container->Buttons().contains(handle));
        for (const TGuideLineValue &v : Stored())
            EXPECT_FALSE(v.IsHori == c.LineIsHori && v.Value == c.Value);
    }
}

// The fixed handles at the start of the rulers make a line only once the
// pointer has left the press point by more than 3 units.
TEST_F(MainWindowRulerGestures, ADefaultHandleMakesALineOnlyPastThreeUnits)
{
    TGuideLineDefaultButton *hori = Container->DefaultHoriButton();
    ASSERT_TRUE(hori->Visible());
    const QPoint from = Centre(hori);
    PressAndMove(from, from + QPoint(3, 3));
    ASSERT_TRUE(brim::test::UserRelease(Port(), Qt::LeftButton, {}, from + QPoint(3, 3)));
    EXPECT_TRUE(Container->Buttons().isEmpty());

    const QPoint target = OnPage(QPointF(200, 200));
    PressAndMove(from, target);
    ASSERT_TRUE(brim::test::UserRelease(Port(), Qt::LeftButton, {}, target));
    ASSERT_EQ(Container->Buttons().size(), 1);
    // The horizontal default handle makes vertical lines: their value is an x.
    EXPECT_EQ(Container->Buttons().first()->ParentControl(), Container->RulerManager()->HoriRuler()->Content());
    ASSERT_EQ(Stored().size(), 1);
    EXPECT_TRUE(Stored().first().IsHori);
    EXPECT_FLOAT_EQ(Stored().first().Value, 200);
}

} // namespace
