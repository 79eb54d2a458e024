// Speed buttons (state colours, check rules, groups), icon buttons (modal
// result, Enter, auto-size) and the button group.
#include "libs/vxcoms/VXControls.h"
#include "talvik/TalvikError.h"
#include "support/UserInput.h"

#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include "VxWait.h"

namespace {

// Builds button controls under a plain QWidget or dialog, drives them with synthetic events or
// setters, and reads the outcome through getters, callback counters or the pixels of a rendered
// image. The parents live on the stack and own the buttons made with new, so no case deletes a
// button by hand. Speed buttons find their radio partners among the siblings under one parent, and
// TVxButtonGroup is built from the same speed buttons. Glyph supplies a single-colour image, so
// one sampled pixel shows whether the glyph was painted.
QImage Glyph(int w, int h, QColor c = Qt::red)
{
    QImage i(w, h, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so it must be filled before it is painted from.
    i.fill(c);
    return i;
}

// The background keeps its RGB and only its alpha moves with the pointer state: 0 at rest, 26 (a
// tenth of 255, rounded up) under the pointer, 51 (a fifth) while pressed.
TEST(SpeedButton, StateColoursFollowThePointer)
{
    QWidget host;
    auto *b = new TVXSpeedButton(&host);
    b->SetBackgroundColor(QColor(10, 20, 30));
    EXPECT_EQ(b->DrawBackgroundColor().alpha(), 0);
    // The host is not shown, so no real pointer can enter the button; the enter event is sent by
    // hand.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(b, &enter);
    EXPECT_EQ(b->DrawBackgroundColor(), QColor(10, 20, 30, 26));
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b->DrawBackgroundColor().alpha(), 51);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b->DrawBackgroundColor().alpha(), 26);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    // Releasing outside goes straight to the resting colour, not back to the hover one, although
    // no leave event was sent.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(50, 50)); // released outside
    EXPECT_EQ(b->DrawBackgroundColor().alpha(), 0);
}

// SetCanChecked does more than set a flag: calling it with true on a button that is already
// checkable still drops the check, and without raising OnCheckChanged.
TEST(SpeedButton, ToggleAndCanCheckedReset)
{
    QWidget host;
    auto *b = new TVXSpeedButton(&host);
    int events = 0;
    b->OnCheckChanged = [&](QObject *) { ++events; };
    b->SetIsChecked(true); // not checkable: ignored, no event
    EXPECT_FALSE(b->IsChecked());
    EXPECT_EQ(events, 0);
    b->SetCanChecked(true);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(b->IsChecked());
    EXPECT_EQ(events, 1);
    EXPECT_EQ(b->DrawBackgroundColor().alpha(), 26);
    b->SetCanChecked(true); // clears the check silently
    EXPECT_FALSE(b->IsChecked());
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(b->IsCheckable());
}

// Buttons act as a radio group when they share a parent and a group index. What a click on the
// checked member does also depends on whether a sibling from another group is present.
TEST(SpeedButton, RadioGroupRules)
{
    QWidget host;
    TVXSpeedButton *g[3];
    int events[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        g[i] = new TVXSpeedButton(&host);
        g[i]->SetCanChecked(true);
        g[i]->SetGroupIndex(0);
        // The index is captured by value because i changes and ends with the loop; events outlives
        // the callbacks' use.
        g[i]->OnCheckChanged = [&events, i](QObject *) { ++events[i]; };
    }
    g[0]->SetIsChecked(true);
    g[1]->SetIsChecked(true);
    EXPECT_FALSE(g[0]->IsChecked());
    EXPECT_TRUE(g[1]->IsChecked());
    EXPECT_EQ(events[0], 1); // its own check only; being unchecked fires nothing
    // Clicking the checked member keeps it checked but still reports.
    QTest::mouseClick(g[1], Qt::LeftButton);
    EXPECT_TRUE(g[1]->IsChecked());
    // One event came from SetIsChecked and one from the click, even though the click left the
    // state as it was.
    EXPECT_EQ(events[1], 2);

    // With a speed button of another group beside them, the checked member unchecks.
    auto *other = new TVXSpeedButton(&host);
    // Group 5 against group 0: merely having this sibling turns the next click on g[1] from a
    // re-check into an uncheck.
    other->SetCanChecked(true);
    other->SetGroupIndex(5);
    QTest::mouseClick(g[1], Qt::LeftButton);
    EXPECT_FALSE(g[1]->IsChecked());
    // Another group under the same parent is not touched by checks in group 0.
    other->SetIsChecked(true);
    g[2]->SetIsChecked(true);
    EXPECT_TRUE(other->IsChecked());
}

TEST(SpeedButton, PaintsGlyphOnlyWithABitmap)
{
    QWidget host;
    auto *b = new TVXSpeedButton(&host);
    b->resize(40, 24);
    b->SetArrowVisible(true);
    QImage empty = b->MakeScreenshotWithNotScenceScale();
    EXPECT_EQ(empty.size(), QSize(40, 24));
    // An arrow was asked for above but no bitmap was set, so each pixel must stay fully
    // transparent.
    bool anyOpaque = false;
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            anyOpaque |= qAlpha(empty.pixel(x, y)) > 0;
    EXPECT_FALSE(anyOpaque); // no glyph, no arrow

    // The 32 x 16 glyph is drawn at half size, 16 x 8, which keeps its proportions. The samples
    // below rely on that size.
    b->SetBitmap(Glyph(32, 16, Qt::red));
    b->SetCanChecked(true);
    b->SetIsChecked(true); // empty CheckBitmap: Bitmap still shows
    const QImage img = b->MakeScreenshotWithNotScenceScale();
    // Glyph 16 wide, 8 high, left at round((40-16-15)/2) = 5 (4.5 rounds to even 4 in the
    // original rounding, either way inside 4..5), top round((24-8)/2) = 8.
    EXPECT_EQ(QColor(img.pixel(10, 11)).red(), 255);
    // Arrow in the accent colour right of the glyph: x from 5+16+8.
    const QColor arrow = img.pixel(31, 10);
    EXPECT_EQ(arrow.rgb(), QColor::fromRgba(0xFF41C7D6).rgb());
    // The scale multiplies the widget size of 40 x 24, giving 80 x 48.
    EXPECT_EQ(b->MakeScreenshotScaleSize(QSizeF(2, 2)).size(), QSize(80, 48));
}

// Being checkable wins over having a menu: the click toggles the button. Once checkable is
// switched off, the same menu, still assigned, opens.
TEST(SpeedButton, CheckableButtonDoesNotOpenItsMenu)
{
    QWidget host;
    host.resize(200, 200);
    host.show();
    auto *b = new TVXSpeedButton(&host);
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    b->SetDropDownMenu(&menu);
    b->SetCanChecked(true);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_FALSE(menu.isVisible());
    b->SetCanChecked(false);
    QTest::mouseClick(b, Qt::LeftButton);
    // The click has already returned while the menu is visible, so the button must open it without
    // blocking; a nested menu loop would hang the case here.
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

// Both ways of activating the button emit clicked, but only the mouse click passes the modal
// result to the dialog and closes it.
TEST(IconButton, ClickAppliesModalResultButEnterDoesNot)
{
    QDialog dlg;
    auto *b = new TVxIconButton(&dlg);
    b->SetModalResult(2);
    int clicks = 0;
    QObject::connect(b, &QAbstractButton::clicked, [&] { ++clicks; });
    int result = -1;
    // exec blocks, so the input is queued first and runs from the dialog's own event loop.
    QTimer::singleShot(0, &dlg, [&] {
        QTest::keyClick(b, Qt::Key_Return);
        // If Return applied the modal result, the dialog would be gone before the mouse click
        // below.
        EXPECT_TRUE(dlg.isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
    });
    result = dlg.exec();
    EXPECT_EQ(result, 2);
    EXPECT_EQ(clicks, 2);
}

TEST(IconButton, HoverAnimatesTowardsHoverColour)
{
    QWidget host;
    auto *b = new TVxIconButton(&host);
    b->SetHoverColor(QColor(200, 0, 0));
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(b, &enter);
    EXPECT_TRUE(b->IsHoverAnimating());
    // The fill passes through intermediate colours, so the exact hover colour is reached only at
    // the end and has to be waited for.
    BRIM_WAIT_TRUE((b->CurrentFill()) == (QColor(200, 0, 0)), 10000);
}

// One alignment with the axes that auto-size may change. An axis the alignment stretches belongs
// to the parent and must keep its size.
struct AutoSizeCase
{
    TAlignLayout align;
    bool widthFollows;
    bool heightFollows;
};

// gtest finds this by argument-dependent lookup and prints the alignment in failure messages
// instead of raw bytes.
void PrintTo(const AutoSizeCase &c, std::ostream *os) { *os << "align " << int(c.align); }

class IconAutoSize : public ::testing::TestWithParam<AutoSizeCase>
{
};

TEST_P(IconAutoSize, FollowsTheTextOnTheFreeAxes)
{
    QWidget host;
    auto *b = new TVxIconButton(&host);
    // A start size far from the hint, so a followed axis can be told from an untouched one.
    b->resize(300, 100);
    b->SetAlign(GetParam().align);
    b->SetText(QStringLiteral("A much longer caption"));
    b->SetAutoSize(true);
    const QSize want = b->sizeHint();
    EXPECT_EQ(b->width() == want.width(), GetParam().widthFollows);
    EXPECT_EQ(b->height() == want.height(), GetParam().heightFollows);
    // An axis that is not followed must keep exactly its old size, not merely differ from the
    // hint.
    EXPECT_EQ(b->width() == 300, !GetParam().widthFollows);
}

// Top, for example, leaves the width to the parent and lets the height follow the text; Left is
// the reverse, and Client frees neither axis.
INSTANTIATE_TEST_SUITE_P(Buttons, IconAutoSize,
                         ::testing::Values(AutoSizeCase{TAlignLayout::None, true, true},
                                           AutoSizeCase{TAlignLayout::Client, false, false},
                                           AutoSizeCase{TAlignLayout::Top, false, true},
                                           AutoSizeCase{TAlignLayout::Left, true, false}));

TEST(IconButton, AutoSizeCountsIconAndMargins)
{
    QWidget host;
    auto *b = new TVxIconButton(&host);
    b->SetText(QString());
    b->SetBitmapSize(16);
    b->SetAutoSize(true);
    // 6 + 6 margins + 16 icon + 3 gap + 1.
    EXPECT_EQ(b->width(), 32);
    b->SetIconVisible(false);
    // Hiding the icon takes away its 16 pixels and the gap of 3: 32 - 19 = 13.
    EXPECT_EQ(b->width(), 13);
}

// The selection mode has to be chosen before items are added, and it may be repeated but not
// changed afterwards.
TEST(ButtonGroup, ItemsMultiSelectAndSelection)
{
    TVxButtonGroup g;
    int changes = 0;
    g.OnChange = [&](QObject *s) {
        EXPECT_EQ(s, &g);
        ++changes;
    };
    g.SetIsMultiSelect(false);
    g.SetIsMultiSelect(false);
    EXPECT_THROW(g.SetIsMultiSelect(true), EBrimError);
    g.SetItemCount(3);
    EXPECT_EQ(g.ItemCount(), 3);
    EXPECT_EQ(g.Items()[0]->width(), 22);
    EXPECT_EQ(g.SelectedIndex(), -1);
    g.SetSelectedIndex(2);
    EXPECT_EQ(g.SelectedIndex(), 2);
    EXPECT_EQ(changes, 1);
    g.SetItemCount(1);
    EXPECT_EQ(g.ItemCount(), 1);
    // Dropped buttons must stop being children at once, without waiting for the event loop.
    EXPECT_EQ(g.findChildren<TVXSpeedButton *>().size(), 1);
    g.SetItemCount(0);
    EXPECT_EQ(g.ItemCount(), 0);

    TVxButtonGroup multi;
    multi.SetIsMultiSelect(true);
    multi.SetItemCount(2);
    // In multi-select mode the second button has group index 1, not the index of its neighbour, so
    // checking one does not uncheck the other.
    EXPECT_EQ(multi.Items()[1]->GroupIndex(), 1);
    multi.Items()[0]->SetIsChecked(true);
    multi.Items()[1]->SetIsChecked(true);
    EXPECT_TRUE(multi.Items()[0]->IsChecked());
    // With several checks possible there is no single selected index, so -1 is reported although
    // two buttons are checked.
    EXPECT_EQ(multi.SelectedIndex(), -1);
}

// A click whose change makes the group drop the clicked button (as a property
// panel rebuilding its choices does) leaves the group working.
TEST(ButtonGroup, AClickThatDropsItsOwnButtonIsSafe)
{
    TVxButtonGroup g;
    g.resize(200, 40);
    g.SetIsMultiSelect(false);
    g.SetItemCount(3);
    int changes = 0;
    g.OnChange = [&](QObject *) {
        ++changes;
        // Runs inside the click of button 2 and drops that very button, so the group may not free
        // it here: its mouse handler is still on the stack.
        g.SetItemCount(1);
    };
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QPointer<TVXSpeedButton> last = g.Items()[2];
    brim::test::UserClick(last, Qt::LeftButton);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(g.ItemCount(), 1);
    EXPECT_EQ(g.findChildren<TVXSpeedButton *>().size(), 1);
    // Deferred deletes wait for control to return to an event loop, which a test body does not do
    // by itself, so they are flushed explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(last.isNull()) << "the dropped button is freed once its click is over";
}

TEST(SpeedButton, CalloutPanelPointsAtTheButton)
{
    QWidget host;
    host.resize(400, 300);
    auto *b = new TVXSpeedButton(&host);
    b->setGeometry(100, 10, 24, 24);
    auto *panel = new TCalloutRectangle(&host);
    panel->setGeometry(40, 40, 200, 100);
    panel->SetCalloutWidth(12);
    // Qt holds back move events for hidden widgets; the host must be visible for the later move to
    // reach the button.
    host.show();
    b->SetCalloutPanel(panel);
    // Button centre x 112 is 72 into the panel; the tip starts half its width before.
    EXPECT_DOUBLE_EQ(panel->CalloutOffset(), 72 - 6);
    b->move(150, 10);
    // Moving the button is enough to update the tip: centre 150 + 12 = 162, less the panel's 40,
    // gives 122.
    EXPECT_DOUBLE_EQ(panel->CalloutOffset(), 122 - 6);
    panel->SetCalloutPosition(TCalloutPosition::Left);
    b->RefreshPanelCalloutOffset();
    // On the left side the offset runs along y. The button centre at 22 lies above the panel top
    // at 40, so the result is negative: -18 - 6 = -24.
    EXPECT_DOUBLE_EQ(panel->CalloutOffset(), (10 + 12 - 40) - 6);
}

// Switching auto-size on resizes at once, and each later text change resizes again; before that
// the text has no effect on the width.
TEST(CheckBox, AutoSizeFollowsTheText)
{
    QWidget host;
    auto *c = new TVxCheckBox(&host);
    c->resize(300, 20);
    c->SetText(QStringLiteral("x"));
    EXPECT_EQ(c->width(), 300); // not auto-sized yet
    c->SetIsAutoSize(true);
    const int small = c->width();
    EXPECT_LT(small, 300);
    c->SetText(QStringLiteral("a much longer caption for the box"));
    EXPECT_GT(c->width(), small);
}

} // namespace
