// The colour box: its value model and events, where its popup opens, and
// how the popup's parts report colours.
#include "libs/vxcoms/VXControls.h"
#include "support/UserInput.h"
#include "libs/vxlib/USysUtils.h"
#include "properties/colors/BrimColorboxs.h"
#include "properties/colors/UBrimColorEditors.h"
#include "support/TestSupport.h"
#include "vx/VxWait.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Tests the colour box on a real window, from the value it holds to the popup it opens. A click on
// the box puts the popup panel on the form, and the palette, hex field, gradient and angle parts
// change the box's colour or gradient, which raises OnChanged. Palette and no-colour clicks are
// committed later from the event loop, so those tests wait for the pending update, while the hex
// and angle fields commit at once. A global colours manager knows which popup is open, and the
// fixture frees it before and after a test.
class ColorBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        // Starts with no manager, so an open popup or current box from earlier use cannot leak in.
        FreeColorsManager();
        Form = std::make_unique<QWidget>();
        Form->resize(600, 500);
        // The form is the box's parent and deletes it; the raw pointer must not be used after
        // Form.reset().
        Box = new TVxComboColorBox(Form.get());
        Box->move(20, 20);
        ASSERT_TRUE(vxtest::ShowActive(Form.get()));
    }
    void TearDown() override
    {
        // The form goes first and takes the box along, so the manager is freed when the test's box
        // no longer exists.
        Form.reset();
        FreeColorsManager();
    }

    // A negative x stands for the middle of the widget.
    void Click(QWidget *w, Qt::MouseButton b = Qt::LeftButton, QPoint at = QPoint(-1, -1))
    {
        brim::test::UserClick(w, b, Qt::NoModifier, at.x() < 0 ? w->rect().center() : at);
    }
    // Runs the event loop for a moment, so that work put off by a click is done while the box
    // still exists.
    void DrainDeferred() { QTest::qWait(30); }

    std::unique_ptr<QWidget> Form;
    TVxComboColorBox *Box = nullptr;
};

TEST_F(ColorBoxTest, SettingTheSameColourDoesNothingAndAnotherRaisesChanged)
{
    int changed = 0;
    TFillGradient g;
    g.Color = 0xFFFF0000;
    g.Color1 = 0xFF0000FF;
    // Set before the handler is attached, so this change is not counted.
    Box->SetGradient(g);
    Box->OnChanged = [&](QObject *) { ++changed; };
    const quint32 current = Box->Color();
    // Setting the colour the box already reports leaves early: a gradient stays a gradient. Only a
    // different colour turns the fill solid.
    Box->SetColor(current);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Box->FillKind(), ftGradient);
    Box->SetColor(0xFF336699);
    EXPECT_GE(changed, 1);
    EXPECT_EQ(Box->FillKind(), ftSolid);
    EXPECT_EQ(Box->Color(), 0xFF336699u);
}

TEST_F(ColorBoxTest, ChangedHandlersSeeThePreviousValuesInPrevColors)
{
    TColorValue a, b;
    a.Color = 0xFF000001;
    b.Color = 0xFF000002;
    Box->SetPrevColors({&a, &b});
    quint32 seen = 0;
    // The handler reads the second entry during the event and finds the old 0xFF000002. Both
    // entries hold the new colour only once SetColor has returned, so handlers can compare old and
    // new.
    Box->OnChanged = [&](QObject *) { seen = Box->PrevColors().at(1)->Color; };
    Box->SetColor(0xFFAA0000);
    EXPECT_EQ(seen, 0xFF000002u);
    EXPECT_EQ(Box->PrevColors().at(0)->Color, 0xFFAA0000u);
    EXPECT_EQ(Box->PrevColors().at(1)->Color, 0xFFAA0000u);
}

TEST_F(ColorBoxTest, ColorValueRoundTripWithAndWithoutGradient)
{
    TColorValue v;
    v.Color = 0xFF101010;
    v.FillKind = ftGradient;
    v.Gradient.Color = 0xFF00FF00;
    v.Gradient.ColorRatio1 = 0.8f;
    v.UseGradient = true;
    Box->SetColorValue(&v);
    TColorValue out;
    out.UseGradient = true;
    Box->GetColorValue(&out);
    EXPECT_TRUE(out.IsEqual(&v));
    // The record still says ftGradient, but with its gradient switched off the box takes it as
    // solid.
    v.UseGradient = false;
    Box->SetColorValue(&v);
    EXPECT_EQ(Box->FillKind(), ftSolid);
    // Null is accepted in both directions; getting past these two calls is the check.
    Box->SetColorValue(nullptr);
    Box->GetColorValue(nullptr);
}

struct PlacementCase
{
    const char *name;
    QPoint boxAt;
    // expected popup position; -1 for "box x" / "below the box"
    int left;
    int top;
};

TEST_F(ColorBoxTest, PopupIsPlacedBelowAboveOrClampedToTheForm)
{
    // With no section open the popup is at its lowest, which leaves room for the first and third
    // cases.
    Box->SetExpandModes({});
    const int ph = Box->PopupPanel()->height();
    const int pw = Box->PopupPanel()->width();
    // The second case leaves only 20 pixels under the box, so a popup over 200 high cannot fit
    // there.
    ASSERT_GT(ph, 200);
    // The box is 22 high. At y 20 the popup starts at 42; at y 458 it ends where the box begins,
    // so its top is 458 minus its height; at x 560 it moves left until it ends at the form's width
    // of 600.
    const PlacementCase cases[] = {
        {"room below", {20, 20}, 20, 20 + 22},
        {"near the bottom opens above", {20, 480 - 22}, 20, 480 - 22 - ph},
        {"near the right edge meets the right edge", {560, 20}, 600 - pw, 42},
    };
    for (const PlacementCase &c : cases) {
        SCOPED_TRACE(c.name);
        Box->move(c.boxAt);
        Click(Box);
        ASSERT_TRUE(Box->IsPopupShown());
        // As a child of the form its position is in form coordinates and can be compared directly.
        EXPECT_EQ(Box->PopupPanel()->parentWidget(), Form.get());
        EXPECT_EQ(Box->PopupPanel()->pos(), QPoint(c.left, c.top));
        EXPECT_TRUE(ColorsManager()->IsPopup());
        EXPECT_EQ(ColorsManager()->CurrentColorBox(), Box);
        Click(Box); // a second click closes
        EXPECT_FALSE(Box->IsPopupShown());
        EXPECT_FALSE(ColorsManager()->IsPopup());
    }
    // Taller than the room above and below: top 1.
    Form->resize(600, ph + 10);
    QApplication::processEvents();
    // For a popup 270 high the form is 280 and the box stands at 135, with 135 pixels above it and
    // 123 below: neither is enough.
    Box->move(20, ph / 2);
    Click(Box);
    EXPECT_EQ(Box->PopupPanel()->y(), 1);
}

TEST_F(ColorBoxTest, TheFirstClickOpensThePaletteAlsoWithoutAnActiveWindow)
{
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    Click(Box);
    ASSERT_TRUE(Box->IsPopupShown());
    EXPECT_EQ(Box->PopupPanel()->parentWidget(), Form.get());
    Click(Box);
    EXPECT_FALSE(Box->IsPopupShown());
}

// A list chosen from just before leaves its own hidden window counted as
// the active one on some window systems: the palette still opens on the
// form the box stands on.
TEST_F(ColorBoxTest, ThePaletteOpensOnTheBoxsFormAfterAListWasChosenFrom)
{
    auto *combo = new QComboBox(Form.get());
    combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
    combo->setGeometry(200, 20, 120, 24);
    combo->show();
    Click(combo);
    QWidget *list = combo->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 60000));
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }, 60000));
    ASSERT_EQ(combo->currentIndex(), 1);
    // Where the system did not leave the list active it is made so by hand, and the check after it
    // makes sure the test runs in that state everywhere.
    if (QApplication::activeWindow() != list)
        QApplication::setActiveWindow(list);
    ASSERT_EQ(QApplication::activeWindow(), list);
    Click(Box);
    ASSERT_TRUE(Box->IsPopupShown());
    EXPECT_EQ(Box->PopupPanel()->parentWidget(), Form.get());
    EXPECT_TRUE(brim::test::IsUserClickable(Box->HexEdit()));
}

TEST_F(ColorBoxTest, OutsideClickResizeAndHistoryCloseAllCloseThePopup)
{
    int closes = 0;
    Box->OnCloseBox = [&](QObject *) { ++closes; };
    auto *other = new QWidget(Form.get());
    other->setGeometry(500, 400, 50, 50);
    other->show();

    Click(Box);
    ASSERT_TRUE(Box->IsPopupShown());
    Click(Box->Palette()->Items().first()); // inside the popup: stays open
    EXPECT_TRUE(Box->IsPopupShown());
    Click(other);
    EXPECT_FALSE(Box->IsPopupShown());
    EXPECT_EQ(closes, 1);

    Click(Box);
    // A change of the form's size closes the popup, whose place was worked out for the old size.
    Form->resize(610, 500);
    QApplication::processEvents();
    EXPECT_FALSE(Box->IsPopupShown());
    EXPECT_EQ(closes, 2);

    Click(Box);
    // The manager closes the popup without being told which box it belongs to.
    ColorsManager()->Close();
    EXPECT_FALSE(Box->IsPopupShown());
    EXPECT_EQ(closes, 3);
    // The palette click above left an update for later; it runs here, before the box is destroyed.
    DrainDeferred();
}

TEST_F(ColorBoxTest, PaletteClickCommitsAfterTheMouseEventAndDropsASecondPendingOne)
{
    TColorValueList recent;
    Box->SetLocalRecentColors(&recent);
    int changed = 0;
    Box->OnChanged = [&](QObject *) { ++changed; };
    Click(Box);
    const auto &blocks = Box->Palette()->Items();
    Click(blocks[8]); // #FF0000
    EXPECT_TRUE(Box->IsUpdatePending());
    // While one choice is waiting a second is ignored, not queued: the result stays red and the
    // list of recent colours gets one entry.
    Click(blocks[7]); // dropped while the first is pending
    // Nothing is reported during the clicks themselves; the commit comes once the event loop runs.
    EXPECT_EQ(changed, 0);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return !Box->IsUpdatePending(); }));
    EXPECT_EQ(Box->Color(), 0xFFFF0000u);
    EXPECT_GE(changed, 1);
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent.first()->Color, 0xFFFF0000u);
    EXPECT_EQ(Box->HexEdit()->text(), QStringLiteral("FF0000"));
    // The box put a new entry into the test's own list, so the test deletes it. The box is then
    // detached, because the list ends with this function while the box lives on until TearDown.
    qDeleteAll(recent);
    Box->SetLocalRecentColors(nullptr);
}

TEST_F(ColorBoxTest, HexFieldCommitsWithTheCurrentAlpha)
{
    Box->SetColor(0x80000000);
    Click(Box);
    TColorEdit *hex = Box->HexEdit();
    hex->setFocus();
    // Three digits are doubled, ABC to AABBCC, and the alpha 80 of the current colour stays in
    // front.
    hex->setText(QStringLiteral("ABC"));
    QTest::keyClick(hex, Qt::Key_Return);
    EXPECT_EQ(Box->Color(), 0x80AABBCCu);
    EXPECT_EQ(hex->text(), QStringLiteral("AABBCC"));
}

TEST_F(ColorBoxTest, PopupSectionsFollowTheExpandModesAndTheFavouritesFlag)
{
    Box->SetShowFavoriteolors(false);
    Box->SetExpandModes({emFavorite});
    // With the favourites flag off the project favourites are still there; only their heading is
    // hidden.
    EXPECT_FALSE(Box->ProjectFavorites()->isHidden());
    EXPECT_TRUE(Box->ProjectHeaderLabel()->isHidden());
    EXPECT_TRUE(Box->AdvancedPanel()->isHidden());

    int modeEvents = 0;
    // Attached after the modes were set in code, so just the two clicks below are counted.
    Box->OnExpandModeChange = [&](QObject *) { ++modeEvents; };
    Box->SetShowFavoriteolors(true);
    Click(Box);
    Click(Box->MoreButton());
    EXPECT_TRUE(Box->ExpandModes().Contains(emAdvance));
    EXPECT_FALSE(Box->AdvancedPanel()->isHidden());
    brim::test::UserClick(Box->GlobalHeaderLabel(), Qt::LeftButton);
    EXPECT_TRUE(Box->ExpandModes().Contains(emGlobalFavorite));
    EXPECT_EQ(modeEvents, 2);
    // Project favourites below the advanced panel, global favourites below them.
    EXPECT_EQ(Box->ProjectFavorites()->y(), Box->AdvancedPanel()->y() + 128 + 20);
    // Added up, the popup ends 268 pixels below the top of the advanced panel: 148 to the project
    // favourites, 70 more to the global ones, and 50 to the end.
    EXPECT_EQ(Box->GlobalFavorites()->y(), Box->ProjectFavorites()->y() + 50 + 20);
    EXPECT_EQ(Box->PopupPanel()->height(), Box->GlobalFavorites()->y() + 40 + 10);
}

TEST_F(ColorBoxTest, PopupHeightWithoutSections)
{
    // The plain popup is 238 high. The gradient choice adds 32, giving 270; recent colours add 20,
    // giving 290; favourites add 50 to the 270, giving 320.
    struct Case
    {
        bool recent, gradient, favs;
        int height;
    } cases[] = {{false, true, false, 270}, {true, true, false, 290}, {false, false, false, 238}, {false, true, true, 320}};
    // The same box goes through the cases, so a part switched off must give its height back.
    for (const Case &c : cases) {
        Box->SetShowRecentColors(c.recent);
        Box->SetIsUseGradient(c.gradient);
        Box->SetShowFavoriteolors(c.favs);
        Box->SetExpandModes({});
        EXPECT_EQ(Box->PopupPanel()->height(), c.height) << c.recent << c.gradient << c.favs;
    }
}

TEST_F(ColorBoxTest, FillKindChooserSwitchesToAGradientAndTheStopPointEditsOnlyItsEnd)
{
    Box->SetColor(0xFF102030);
    Click(Box);
    Box->FillKindChooser()->setCurrentIndex(1);
    EXPECT_EQ(Box->FillKind(), ftGradient);
    EXPECT_FALSE(Box->GradientWorker()->isHidden());
    TGradientWorker *gw = Box->GradientWorker();
    TFillGradient g = Box->Gradient();
    // Ratios away from 0 and 1, so that a commit which rebuilt the gradient with fresh ends would
    // show.
    g.ColorRatio = 0.2f;
    g.ColorRatio1 = 0.8f;
    Box->SetGradient(g);
    const quint32 start = Box->Gradient().Color;
    // Pressing the stop point makes it the selected end, and the hex field then writes to Color1
    // instead of Color.
    brim::test::UserPress(gw->Tracker()->StopPoint(), Qt::LeftButton);
    EXPECT_TRUE(gw->IsStopPointSelected());
    Box->HexEdit()->setFocus();
    Box->HexEdit()->setText(QStringLiteral("00FF00"));
    QTest::keyClick(Box->HexEdit(), Qt::Key_Return);
    EXPECT_EQ(Box->Gradient().Color, start);
    // Only red, green and blue are compared, so the alpha of this end is left open.
    EXPECT_EQ(Box->Gradient().Color1 & 0xFFFFFFu, 0x00FF00u);
    EXPECT_FLOAT_EQ(Box->Gradient().ColorRatio, 0.2f);
    EXPECT_FLOAT_EQ(Box->Gradient().ColorRatio1, 0.8f);
    // The angle field commits into the gradient, ratios kept.
    gw->AngleEdit()->setText(QStringLiteral("4000"));
    // Commit brings 4000 down to 360 in both the field and the gradient.
    gw->AngleEdit()->Commit();
    EXPECT_EQ(gw->AngleEdit()->text(), QStringLiteral("360"));
    EXPECT_EQ(Box->Gradient().Angle, 360);
    EXPECT_FLOAT_EQ(Box->Gradient().ColorRatio1, 0.8f);
}

TEST_F(ColorBoxTest, NoColourAndCopyButtons)
{
    Box->SetColor(0xFF123456);
    Click(Box);
    brim::test::UserPress(Box->CopyButton(), Qt::LeftButton);
    brim::test::UserRelease(Box->CopyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("123456"));
    brim::test::UserPress(Box->NullColorButton(), Qt::LeftButton);
    brim::test::UserRelease(Box->NullColorButton(), Qt::LeftButton);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return !Box->IsUpdatePending(); }));
    // No colour means alpha 0; the other digits stay, so 0xFF123456 becomes 0x00123456.
    EXPECT_EQ(Box->Color(), 0x00123456u);
    // Without alpha a colour cannot be made clear, so the no-colour button goes along with the
    // alpha part.
    Box->SetIsUseAlpha(false);
    EXPECT_TRUE(Box->NullColorButton()->isHidden());
    EXPECT_TRUE(Box->AlphaWorker()->isHidden());
}

TEST_F(ColorBoxTest, SwatchPaintsCheckerboardForTranslucentColoursAndOutlinesLightOnes)
{
    TVxColorBox swatch;
    swatch.resize(60, 22);
    swatch.SetColor(0x00000000);
    QImage img = swatch.grab().toImage();
    // A transparent fill shows the two checkerboard colours.
    EXPECT_EQ(img.pixel(1, 1) | 0xFF000000u, 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(6, 1) | 0xFF000000u, 0xFFD3D3D3u);
    swatch.SetColor(0xFFFFFFFF);
    img = swatch.grab().toImage();
    // An opaque light colour gets a grey outline inside the fill.
    EXPECT_EQ(img.pixel(0, 10), 0xFF808080u);
    EXPECT_EQ(img.pixel(30, 10), 0xFFFFFFFFu);
    swatch.SetColor(0xFF000080);
    img = swatch.grab().toImage();
    EXPECT_EQ(img.pixel(30, 10), 0xFF000080u);
    EXPECT_EQ(img.pixel(1, 10), 0xFF000080u); // a dark colour has no inner outline
}

} // namespace
