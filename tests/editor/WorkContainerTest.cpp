#include "editor/UBrimPageWorkContainer.h"
#include "support/ShownPixels.h"
#include "support/UserInput.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/URootUI.h"
#include "pcommon/pages/UProjectEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

const QStringList ZoomBox = {"6%", "12%", "16%", "25%", "33%", "50%", "66%", "80%",
                             "100%", "125%", "150%", "200%", "300%", "400%"};

// A work container in its view, 800 x 600 of scroll area beside the rulers,
// with a worker showing an empty page of the given size.
class WorkContainerTest : public ::testing::Test
{
protected:
    void Build(TBrimPlatform APlatform, const QSizeF &APage)
    {
        FView = std::make_unique<TBrimPageWorkView>();
        FView->resize(820, 620);
        FView->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FView.get()));
        C = FView->Container();
        ASSERT_EQ(C->Size(), QSizeF(820, 620));
        C->SetIsShowRuler(true);
        // What the main window does after the work area was resized.
        C->OnScrollResize = [this](QObject *) { C->ScrollArea()->ReAlign(0, 0); };
        const TBrimProjectParams params = TBrimProjectParams::Create(APlatform, APage);
        W = new TBrimPageWorker(C->ScrollArea(), C->GetViewAreaSize(), params);
        W->SetScaleList(ZoomBox);
        C->SetWorker(W);
        C->ScrollArea()->SetPosValue(QPointF(0, 0));
        W->SetContentSize(APage, false);
        C->ScrollArea()->ReAlign(0, 0);
        C->ShowWorker();
        C->OnGuideLineValueChange = [this](QObject *, float) {
            ++FValueChanges;
            FormMainHelper::SaveGuideLines(C, &FDoc);
        };
        FDoc.CreateNew();
    }

    void TearDown() override
    {
        FView.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget *Port() const { return FView->viewport(); }

    // A left-button drag in view coordinates through the given points.
    void Drag(std::initializer_list<QPoint> APoints)
    {
        auto it = APoints.begin();
        brim::test::UserPress(Port(), Qt::LeftButton, {}, *it);
        QPoint last = *it;
        for (++it; it != APoints.end(); ++it) {
            QTest::mouseMove(Port(), *it);
            last = *it;
        }
        brim::test::UserRelease(Port(), Qt::LeftButton, {}, last);
    }

    void Wheel(const QPoint &APos, int ADelta, Qt::KeyboardModifiers AMods = {}, bool AHorizontal = false)
    {
        const QPoint angle = AHorizontal ? QPoint(ADelta, 0) : QPoint(0, ADelta);
        QWheelEvent ev(QPointF(APos), QPointF(Port()->mapToGlobal(APos)), QPoint(), angle, Qt::NoButton, AMods,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(Port(), &ev);
    }

    QList<TGuideLineValue> Stored() const
    {
        auto list = FDoc.GuideLineValueList();
        return list ? *list : QList<TGuideLineValue>();
    }

    std::unique_ptr<TBrimPageWorkView> FView;
    TBrimPageWorkContainer *C = nullptr;
    TBrimPageWorker *W = nullptr;
    TBrimPageDocument FDoc;
    int FValueChanges = 0;
};

// ---------------------------------------------------------------- scroll ranges

struct TRangeCase
{
    const char *Name;
    QSizeF Page;
    float Zoom;
    bool Hori, Vert;
    double HMax, HViewport, VMax, VViewport;
};

class ScrollRangeTest : public WorkContainerTest, public ::testing::WithParamInterface<TRangeCase>
{
};

TEST_P(ScrollRangeTest, BarsFollowPageSizeAndZoom)
{
    const TRangeCase &c = GetParam();
    Build(MtBlank, c.Page);
    W->ApplyScale(c.Zoom);
    TBrimPageWorkScrollArea *a = C->ScrollArea();
    ASSERT_EQ(a->Size(), QSizeF(800, 600));
    EXPECT_EQ(a->HasHoriScroll(), c.Hori);
    EXPECT_EQ(a->HasVertScroll(), c.Vert);
    EXPECT_EQ(a->HoriScrollBar()->Visible(), c.Hori);
    EXPECT_EQ(a->VertScrollBar()->Visible(), c.Vert);
    EXPECT_EQ(a->VScrollBarContainer()->Visible(), c.Vert);
    EXPECT_EQ(a->ClientWidth(), c.Vert ? 784 : 800);
    EXPECT_EQ(a->ClientHeight(), c.Hori ? 584 : 600);
    if (c.Hori) {
        EXPECT_NEAR(a->HoriScrollBar()->Max(), c.HMax, 1e-3);
        EXPECT_NEAR(a->HoriScrollBar()->ViewportSize(), c.HViewport, 1e-3);
    } else {
        EXPECT_EQ(a->HoriScrollBar()->Value(), 0);
    }
    if (c.Vert) {
        EXPECT_NEAR(a->VertScrollBar()->Max(), c.VMax, 1e-3);
        EXPECT_NEAR(a->VertScrollBar()->ViewportSize(), c.VViewport, 1e-3);
    } else {
        EXPECT_EQ(a->VertScrollBar()->Value(), 0);
    }
    // The scrollable extent the rulers and guide lines use.
    const QSizeF area = C->ContentAreaSize(false);
    EXPECT_NEAR(area.width(), std::max(std::max(800.0, c.Page.width()) * c.Zoom, double(a->ClientWidth())), 1e-3);
    EXPECT_NEAR(area.height(), std::max(std::max(600.0, c.Page.height()) * c.Zoom, double(a->ClientHeight())), 1e-3);
    EXPECT_NEAR(C->RulerManager()->HoriRuler()->Content()->Width(), area.width(), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    WorkArea, ScrollRangeTest,
    ::testing::Values(
        TRangeCase{"NarrowPage", {600, 400}, 1.0f, false, false, 0, 0, 0, 0},
        TRangeCase{"ExactlyAsWide", {800, 400}, 1.0f, false, false, 0, 0, 0, 0},
        TRangeCase{"OnePixelWider", {801, 400}, 1.0f, true, false, 801, 800, 0, 0},
        TRangeCase{"WideOnly", {1000, 400}, 1.0f, true, false, 1000, 800, 0, 0},
        // both bars: each maximum leaves room for the other bar
        TRangeCase{"Both", {1000, 2000}, 1.0f, true, true, 1016, 800, 2016, 600},
        TRangeCase{"BothAt200", {1000, 2000}, 2.0f, true, true, 1008, 400, 2008, 300},
        TRangeCase{"TallAt50", {1000, 2000}, 0.5f, false, true, 0, 0, 2000, 1200},
        TRangeCase{"FitsAt25", {1000, 2000}, 0.25f, false, false, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<TRangeCase> &i) { return std::string(i.param.Name); });

TEST_F(WorkContainerTest, ScrollingMovesTheWorkerAndClampsOutOfRangeValues)
{
    Build(MtBlank, QSizeF(600, 2000));
    TBrimPageWorkScrollArea *a = C->ScrollArea();
    // Only vertical scrolling: an x beyond the range becomes 0.
    a->SetPosValue(QPointF(5000, 10));
    EXPECT_EQ(a->PosValue(), QPointF(0, 10));
    EXPECT_EQ(W->Position(), QPointF(0, -10));
    EXPECT_EQ(C->GetViewRect(), QRectF(0, 10, 800, 600));
    // A value beyond the bar's maximum is refused as well.
    a->SetPosValue(QPointF(0, 3000));
    EXPECT_EQ(a->PosValue(), QPointF(0, 0));
    // The bar clamps to maximum − viewport.
    a->SetPosValue(QPointF(0, 1900));
    EXPECT_EQ(a->PosValue().y(), 1400);
    EXPECT_EQ(W->Y(), -1400);
    // The rulers and the guide-line carrier follow the scroll position.
    EXPECT_EQ(C->RulerManager()->VertRuler()->Content()->Y(), -1400);
    EXPECT_EQ(a->GuideLineContainer()->Y(), -1400);
    // At 50 % the worker moves by the value times the zoom, rounded half to
    // even (150.5 -> 150); the realignment then reads the value back from it.
    W->ApplyScale(0.5f);
    a->SetPosValue(QPointF(0, 301));
    EXPECT_EQ(W->Y(), -150);
    EXPECT_EQ(a->PosValue().y(), 300);
    a->SetPosValue(QPointF(0, 303));
    EXPECT_EQ(W->Y(), -152);
}

// ---------------------------------------------------------------- wheel

TEST_F(WorkContainerTest, WheelScrollsHalfTheDeltaAndShiftScrollsSideways)
{
    Build(MtBlank, QSizeF(2000, 3000));
    TBrimPageWorkScrollArea *a = C->ScrollArea();
    const QPoint over(400, 300);
    Wheel(over, -120);
    EXPECT_EQ(a->PosValue(), QPointF(0, 60));
    Wheel(over, -120);
    Wheel(over, 120);
    EXPECT_EQ(a->PosValue(), QPointF(0, 60));
    Wheel(over, -240, Qt::ShiftModifier);
    EXPECT_EQ(a->PosValue(), QPointF(120, 60));
    Wheel(over, -120, {}, true);
    EXPECT_EQ(a->PosValue(), QPointF(180, 60));
    // Scrolling up past the start stops at 0.
    Wheel(over, 1200);
    EXPECT_EQ(a->PosValue(), QPointF(180, 0));
}

TEST_F(WorkContainerTest, CtrlWheelStepsThroughTheZoomBox)
{
    Build(MtBlank, QSizeF(1000, 1000));
    const QPoint over(400, 300);
    struct TStep
    {
        int Delta;
        float Expected;
    };
    const TStep steps[] = {{120, 1.25f}, {120, 1.5f}, {-120, 1.25f}, {-120, 1.0f}, {-120, 0.8f}, {-1, 0.66f},
                           {-120, 0.5f}};
    for (const TStep &s : steps) {
        Wheel(over, s.Delta, Qt::ControlModifier);
        EXPECT_FLOAT_EQ(W->ScaleValue(), s.Expected);
    }
    // Down to the smallest step and no further; up to the largest.
    for (int i = 0; i < 10; ++i)
        Wheel(over, -120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(W->ScaleValue(), 0.06f);
    for (int i = 0; i < 20; ++i)
        Wheel(over, 120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(W->ScaleValue(), 4.0f);
    // The bars follow the zoom.
    EXPECT_NEAR(C->ScrollArea()->HoriScrollBar()->ViewportSize(), 200, 1e-3);
}

TEST_F(WorkContainerTest, AnEditorThatStoppedTheWheelStillLetsCtrlZoom)
{
    Build(MtBlank, QSizeF(2000, 3000));
    RootUI()->Manager()->SetStopMainMouseWheel(true);
    Wheel(QPoint(400, 300), -120);
    EXPECT_EQ(C->ScrollArea()->PosValue(), QPointF(0, 0));
    Wheel(QPoint(400, 300), 120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(W->ScaleValue(), 1.25f);
    RootUI()->Manager()->SetStopMainMouseWheel(false);
}

// ---------------------------------------------------------------- guide lines

TEST_F(WorkContainerTest, LineDraggedFromTheTopRulerIsStoredWithThePage)
{
    Build(MtBlank, QSizeF(1000, 2000));
    ASSERT_FALSE(C->IsShowGuideLines());
    // The top ruler is y 0..20; page y 150 is view y 170.
    Drag({{300, 10}, {300, 14}, {300, 90}, {300, 170}});
    ASSERT_EQ(C->Buttons().size(), 1);
    TGuideLineButton *b = C->Buttons().first();
    EXPECT_FALSE(b->IsHori()); // a horizontal line, its handle on the left ruler
    EXPECT_EQ(b->ParentControl(), C->RulerManager()->VertRuler()->Content());
    EXPECT_EQ(b->AbsoluteOffsetValue(), 150);
    EXPECT_EQ(b->Line()->Value(), 150);
    EXPECT_TRUE(C->IsShowGuideLines()); // a new line shows the hidden lines
    EXPECT_EQ(FValueChanges, 1);
    ASSERT_EQ(C->GuideLineList()->size(), 1);
    EXPECT_EQ(C->GuideLineList()->first().Value, 150);
    // The page's XML holds it.
    const QList<TGuideLineValue> stored = Stored();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_FALSE(stored[0].IsHori);
    EXPECT_FALSE(stored[0].IsLocked);
    EXPECT_EQ(stored[0].Value, 150);
    EXPECT_TRUE(FDoc.WriteToString().contains(QStringLiteral("<guideLine isLocked=\"False\" isHori=\"False\" value=\"150\"")))
        << qPrintable(FDoc.WriteToString());
    // The worker snaps to the same list.
    EXPECT_EQ(W->GuideLineList(), C->GuideLineList());

    // Dragging the line itself moves it; released on the ruler it is gone.
    Drag({{500, 170}, {500, 120}, {500, 60}});
    EXPECT_EQ(C->Buttons().first()->AbsoluteOffsetValue(), 40);
    EXPECT_EQ(Stored().first().Value, 40);
    Drag({{500, 60}, {500, 30}, {500, 12}});
    EXPECT_TRUE(C->Buttons().isEmpty());
    EXPECT_TRUE(C->GuideLineList()->isEmpty());
    EXPECT_TRUE(Stored().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct TReleaseCase
{
    const char *Name;
    bool FromTop;
    int ReleaseAt; // view coordinate along the drag
    bool Kept;
};

class GuideLineReleaseTest : public WorkContainerTest, public ::testing::WithParamInterface<TReleaseCase>
{
};

TEST_P(GuideLineReleaseTest, ReleasedAtOrAboveTheRulerIsRemoved)
{
    const TReleaseCase &c = GetParam();
    Build(MtBlank, QSizeF(1000, 2000));
    if (c.FromTop)
        Drag({{300, 10}, {300, 14}, {300, 200}, {300, c.ReleaseAt}});
    else
        Drag({{10, 300}, {14, 300}, {200, 300}, {c.ReleaseAt, 300}});
    EXPECT_EQ(C->Buttons().size(), c.Kept ? 1 : 0);
    EXPECT_EQ(Stored().size(), c.Kept ? 1 : 0);
    EXPECT_EQ(C->GuideLineList()->size(), c.Kept ? 1 : 0);
    EXPECT_FALSE(C->GuideLineValueShower()->Visible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(
    WorkArea, GuideLineReleaseTest,
    ::testing::Values(TReleaseCase{"TopOnRuler", true, 10, false}, TReleaseCase{"TopAtRulerEdge", true, 20, false},
                      TReleaseCase{"TopAboveView", true, -30, false}, TReleaseCase{"TopJustBelow", true, 24, true},
                      TReleaseCase{"LeftOnRuler", false, 5, false}, TReleaseCase{"LeftAtRulerEdge", false, 20, false},
                      TReleaseCase{"LeftJustRight", false, 24, true}),
    [](const ::testing::TestParamInfo<TReleaseCase> &i) { return std::string(i.param.Name); });

TEST_F(WorkContainerTest, LineReleasedOnTheRulerIsRemovedAlsoWhenScrolled)
{
    Build(MtBlank, QSizeF(1000, 3000));
    C->ScrollArea()->SetPosValue(QPointF(0, 500));
    Drag({{300, 10}, {300, 14}, {300, 300}, {300, 8}});
    EXPECT_TRUE(C->Buttons().isEmpty());
    Drag({{300, 10}, {300, 14}, {300, 120}});
    ASSERT_EQ(C->Buttons().size(), 1);
    EXPECT_EQ(C->Buttons().first()->AbsoluteOffsetValue(), 600);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(WorkContainerTest, LabelAndValueAtHalfZoomInPagePixels)
{
    Build(MtBlank, QSizeF(1000, 2000));
    W->ApplyScale(0.5f);
    // From the left ruler: a vertical line 50 view units right of the page edge.
    brim::test::UserPress(Port(), Qt::LeftButton, {}, QPoint(10, 300));
    QTest::mouseMove(Port(), QPoint(14, 300));
    QTest::mouseMove(Port(), QPoint(70, 300));
    EXPECT_TRUE(C->GuideLineValueShower()->Visible());
    EXPECT_EQ(C->GuideLineValueShower()->Text(), "100");
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, QPoint(70, 300));
    ASSERT_EQ(C->Buttons().size(), 1);
    EXPECT_TRUE(C->Buttons().first()->IsHori());
    EXPECT_EQ(Stored().first().Value, 100);
    EXPECT_FALSE(C->GuideLineValueShower()->Visible());
    // After zooming the main window re-places every line from its page value.
    W->ApplyScale(2.0f);
    C->ResetGuideLines(0.5f);
    EXPECT_EQ(C->Buttons().first()->Line()->Value(), 200);
    EXPECT_EQ(C->GuideLineList()->first().Value, 100);
}

TEST_F(WorkContainerTest, PercentModeShowsNoValueLabel)
{
    Build(MtBlank, QSizeF(1000, 2000));
    C->RulerManager()->SetRulerMode(rmPercent);
    brim::test::UserPress(Port(), Qt::LeftButton, {}, QPoint(300, 10));
    QTest::mouseMove(Port(), QPoint(300, 14));
    QTest::mouseMove(Port(), QPoint(300, 200));
    EXPECT_FALSE(C->GuideLineValueShower()->Visible());
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(C->Buttons().size(), 1);
}

TEST_F(WorkContainerTest, DefaultHandleNeedsMoreThanThreeUnits)
{
    Build(MtBlank, QSizeF(1000, 2000));
    // The horizontal default handle is centred at x 30 on the top band.
    Drag({{30, 10}, {33, 13}, {27, 7}});
    EXPECT_TRUE(C->Buttons().isEmpty());
    Drag({{30, 10}, {34, 10}, {250, 100}});
    ASSERT_EQ(C->Buttons().size(), 1);
    EXPECT_TRUE(C->Buttons().first()->IsHori()); // a vertical line on the top ruler
    EXPECT_EQ(C->Buttons().first()->AbsoluteOffsetValue(), 230);
}

TEST_F(WorkContainerTest, LockedRulerAndLockedLinesDoNotDrag)
{
    Build(MtBlank, QSizeF(1000, 2000));
    C->RulerManager()->HoriRuler()->SetIsLocked(true);
    Drag({{300, 10}, {300, 14}, {300, 200}});
    EXPECT_TRUE(C->Buttons().isEmpty());
    C->RulerManager()->HoriRuler()->SetIsLocked(false);
    Drag({{300, 10}, {300, 14}, {300, 200}});
    ASSERT_EQ(C->Buttons().size(), 1);
    C->ToggleGuideLineLock(C->Buttons().first());
    Drag({{500, 200}, {500, 300}});
    EXPECT_EQ(C->Buttons().first()->AbsoluteOffsetValue(), 180);
    EXPECT_EQ(C->Buttons().first()->CurrentStrokeColor(), 0xFFFE4066u);
    EXPECT_EQ(C->Buttons().first()->CurrentFillColor(), 0x80FE4066u);
    EXPECT_EQ(C->CurrentGuidelineButton(), C->Buttons().first());
}

TEST_F(WorkContainerTest, LoadedLinesStayHiddenAndComeBackAtTheirPageValues)
{
    Build(MtBlank, QSizeF(1000, 2000));
    QList<TGuideLineValue> list{{true, false, 120}, {false, true, 340}};
    FDoc.SetGuideLineValueList(&list);
    FormMainHelper::LoadGuideLines(C, &FDoc);
    ASSERT_EQ(C->Buttons().size(), 2);
    EXPECT_FALSE(C->IsShowGuideLines());
    EXPECT_FALSE(C->Buttons()[0]->Visible());
    EXPECT_EQ(C->Buttons()[0]->AbsoluteOffsetValue(), 120);
    EXPECT_EQ(C->Buttons()[1]->AbsoluteOffsetValue(), 340);
    EXPECT_TRUE(C->Buttons()[1]->IsLocked());
    // Saved back unchanged, in handle order.
    TBrimPageDocument other;
    other.CreateNew();
    FormMainHelper::SaveGuideLines(C, &other);
    const auto back = other.GuideLineValueList();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2);
    EXPECT_TRUE((*back)[0].IsHori);
    EXPECT_EQ((*back)[0].Value, 120);
    EXPECT_TRUE((*back)[1].IsLocked);
    EXPECT_EQ((*back)[1].Value, 340);
    C->DeleteAllGuideLines();
    EXPECT_TRUE(C->Buttons().isEmpty());
    EXPECT_TRUE(C->GuideLineList()->isEmpty());
}

TEST_F(WorkContainerTest, CentredPagesKeepTheirValuesWhileScrolledSideways)
{
    Build(MtWeb, QSizeF(2000, 3000));
    C->ScrollArea()->SetPosValue(QPointF(300, 0));
    ASSERT_EQ(C->ScrollArea()->PosValue().x(), 300);
    QList<TGuideLineValue> list{{true, false, 100}};
    C->LoadGuideLines(list);
    ASSERT_EQ(C->Buttons().size(), 1);
    EXPECT_EQ(C->Buttons().first()->AbsoluteOffsetValue(), 100);
    EXPECT_EQ(C->GuideLineList()->first().Value, 100);
    // Zooming and re-placing keeps the page value.
    W->ApplyScale(2.0f);
    C->ResetGuideLines(1.0f);
    C->RebuildGuideLineList();
    EXPECT_EQ(C->GuideLineList()->first().Value, 100);
}

TEST_F(WorkContainerTest, PageLockOutsideTeamProjectsLocksNothing)
{
    Build(MtBlank, QSizeF(1000, 2000));
    TBrimPageWorkerLockLayer *lock = C->ScrollArea()->LockLayer();
    ASSERT_TRUE(lock);
    EXPECT_FALSE(lock->IsLocked());
    EXPECT_EQ(lock->Size(), QSizeF(784, 584));
    PageLockedMessages()->NotifyObservers(new TBrimPageLockedMessage(false), true);
    EXPECT_FALSE(lock->IsLocked());
    EXPECT_FALSE(C->RulerManager()->HoriRuler()->IsLocked());
    EXPECT_FALSE(C->DefaultHoriButton()->IsDragLocked());
    // Lines can still be dragged out.
    Drag({{300, 10}, {300, 14}, {300, 200}});
    EXPECT_EQ(C->Buttons().size(), 1);
}

// ---------------------------------------------------------------- painting

TEST_F(WorkContainerTest, RulerPaintsTicksOnWholePixels)
{
    Build(MtBlank, QSizeF(1000, 2000));
    QApplication::processEvents();
    const QImage img = FView->grab().toImage();
    // Page x 100 (a labelled tick, full height) is drawn on pixel 99 of the
    // ruler content, view x 119; page x 50 is a medium tick from 9.5 down.
    const QColor tick = QColor::fromRgba(0xFFB9B9B9);
    EXPECT_EQ(img.pixelColor(119, 3), tick);
    EXPECT_EQ(img.pixelColor(69, 15), tick);
    EXPECT_EQ(img.pixelColor(69, 3), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(59, 17), tick);  // a minor tick at page x 40
    EXPECT_EQ(img.pixelColor(59, 12), QColor(Qt::white));
    // The vertical ruler: page y 50 at view y 69, a medium tick from 9.5.
    EXPECT_EQ(img.pixelColor(15, 69), tick);
    EXPECT_EQ(img.pixelColor(3, 69), QColor(Qt::white));
    // Hidden rulers give the whole area to the scroll area.
    C->SetIsShowRuler(false);
    EXPECT_EQ(C->ScrollArea()->Position(), QPointF(0, 0));
    EXPECT_EQ(C->ScrollArea()->Size(), QSizeF(820, 620));
    EXPECT_FALSE(C->DefaultHoriButton()->isVisible());
}

// Lines dragged over a ruler repaint thin strips of it: each strip shows
// what a paint of the whole ruler shows (ticks and labels cut by a strip are
// drawn in it, not left out), zoomed and scrolled so that labels lie off the
// ticks' pixels.
TEST_F(WorkContainerTest, AStripOfTheRulerRepaintedAloneShowsWhatAFullPaintShows)
{
    Build(MtBlank, QSizeF(1000, 2000));
    W->ApplyScale(1.25f);
    C->ScrollArea()->SetPosValue(QPointF(37, 53));
    QApplication::processEvents();
    brim::test::TShownPixels pixels(FView.get());
    Port()->update();
    const QImage full = pixels.OnScreen();
    const QRect hori = C->RulerManager()->HoriRuler()->AbsoluteRect().toAlignedRect() & Port()->rect();
    const QRect vert = C->RulerManager()->VertRuler()->AbsoluteRect().toAlignedRect() & Port()->rect();
    ASSERT_GE(hori.width(), 400);
    ASSERT_GE(vert.height(), 400);
    for (int x = hori.left(); x < hori.left() + 400; x += 3) {
        Port()->update(QRect(x, hori.top(), 1, hori.height()));
        ASSERT_EQ(pixels.OnScreen(), full) << "top ruler, strip at x " << x;
    }
    for (int y = vert.top(); y < vert.top() + 400; y += 3) {
        Port()->update(QRect(vert.left(), y, vert.width(), 1));
        ASSERT_EQ(pixels.OnScreen(), full) << "left ruler, strip at y " << y;
    }
}

} // namespace
