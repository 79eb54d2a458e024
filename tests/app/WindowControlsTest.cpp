// Buttons, radio buttons, sliders and page dots dragged from the drawer onto
// the page with the mouse, edited in the property panel and used in the F5
// preview: the automatic text colour, radio buttons of each state clicked,
// a slider's typed progress and its thumb dragged, page dots recounted and
// clicked.
#include "PropertyEditing.h"
#include "components/basic/UBrimComExtsButton.h"
#include "components/basic/UBrimComExtsSlider.h"
#include "components/basic/UBrimComExtsPageControl.h"
#include "support/UserInput.h"
#include "app/UPreviewControllerIntf.h"
#include "preview/UBrimPreviewController.h"
#include "interactions/runtime/UBrimInteractiveWorker.h"
#include "interactions/UBrimAniClock.h"
#include "components/core/UBrimComInteraction.h"
#include "properties/colors/BrimColorboxs.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

class WindowControlsTest : public brim::test::PropertyEditingFixture
{
protected:
    void SetUp() override
    {
        // The window offers F5 from its start when the preview is there.
        RegisterPreviewControllerFactory(&CreateBrimPreviewController);
        AniClock().SetVirtual(true);
        InstallInteractionRuntime();
        PropertyEditingFixture::SetUp();
        ASSERT_NE(OpenNewProject(QStringLiteral("Buttons.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}),
                  nullptr);
    }

    void TearDown() override
    {
        if (Window && Window->PreviewController() && Window->PreviewController()->IsStarted())
            Window->StopPreview();
        RegisterPreviewControllerFactory({});
        RegisterInteractionStarter({});
        AniClock().SetVirtual(false);
        PropertyEditingFixture::TearDown();
    }

    // Drags a type from the drawer to a point of the page; the new component.
    TBrimComponent *DragOnto(const QString &AType, const QPointF &AOnPage)
    {
        const int before = W()->RootGroup()->Items().size();
        const QPoint at = View()->mapFromScene(W()->RootGroup()->LocalToAbsolute(AOnPage));
        if (!DragFromDrawer(AType, at) || W()->RootGroup()->Items().size() != before + 1)
            return nullptr;
        return W()->RootGroup()->Items().last();
    }

    // Opens the drop-down of a choice row with a click and clicks the entry
    // of the enumeration value named AKey.
    ::testing::AssertionResult PickChoice(TBrimComponent *ACom, const QString &AProp, const char *AKey)
    {
        QComboBox *combo = nullptr;
        if (!QTest::qWaitFor([&] { return (combo = qobject_cast<QComboBox *>(RowEditor(AProp))) && combo->isEnabled(); },
                             60000))
            return ::testing::AssertionFailure() << "no enabled drop-down";
        const QMetaEnum values = TPropDescription::Of(ACom, AProp).Enum;
        int ordinal = -1;
        for (int i = 0; i < values.keyCount(); ++i)
            if (qstrcmp(values.key(i), AKey) == 0)
                ordinal = i;
        const int row = combo->findData(ordinal);
        if (row < 0)
            return ::testing::AssertionFailure() << "no entry " << AKey;
        BringIntoView(combo);
        if (!ClickWhenReady(combo, Qt::LeftButton))
            return ::testing::AssertionFailure() << "the click on the drop-down was refused";
        QAbstractItemView *popup = combo->view();
        if (!QTest::qWaitFor([popup] { return popup->isVisible(); }, 60000))
            return ::testing::AssertionFailure() << "the list did not open";
        const QRect item = popup->visualRect(popup->model()->index(row, 0));
        QTest::mouseMove(popup->viewport(), item.center());
        brim::test::UserClick(popup->viewport(), Qt::LeftButton, {}, item.center());
        if (!QTest::qWaitFor([&] { return !popup->isVisible() && combo->currentIndex() == row; }, 60000))
            return ::testing::AssertionFailure() << "the entry was not taken";
        return ::testing::AssertionSuccess();
    }

    // F5 as a user presses it, once the window offers the preview.
    bool PreviewWithF5()
    {
        return QTest::qWaitFor([this] { return Window->Action(QStringLiteral("Act_Preview"))->isEnabled(); }, 60000) &&
               StartPreviewWithF5(View()) != nullptr;
    }

    QPoint OnView(TBrimComponent *ACom, const QPointF &ALocal) const
    {
        return View()->mapFromScene(ACom->LocalToAbsolute(ALocal));
    }

};

// With the automatic text colour on, the text colour row is disabled and the
// text is black on a light fill and white on a dark one; off, the row is
// enabled again.
TEST_F(WindowControlsTest, TheAutomaticTextColourDisablesTheTextColourRow)
{
    auto *button = dynamic_cast<TBrimButton *>(DragOnto(QStringLiteral("Button"), QPointF(80, 80)));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ClickToSelect(button));
    auto *box = qobject_cast<QCheckBox *>(RowEditor(QStringLiteral("IsAutoTextColor")));
    ASSERT_NE(box, nullptr);
    ASSERT_FALSE(box->isChecked());
    QWidget *textColour = RowEditor(QStringLiteral("TextColor"));
    ASSERT_NE(textColour, nullptr);
    ASSERT_TRUE(textColour->isEnabled());

    BringIntoView(box);
    ASSERT_TRUE(ClickWhenReady(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->IsAutoTextColor(); }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !RowEditor(QStringLiteral("TextColor"))->isEnabled(); }, 60000));

    // The new button's white fill is light: black text.
    ASSERT_EQ(button->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(button->PaintTextColor(), 0xFF000000u);
    // Black picked from the palette is dark: white text.
    TVxComboColorBox *fill = PropEditor<TVxComboColorBox>(QStringLiteral("Color"));
    ASSERT_NE(fill, nullptr);
    BringIntoView(fill);
    ASSERT_TRUE(PickPaletteColour(fill, 0xFF000000u));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->GetColor() == 0xFF000000u; }, 60000));
    EXPECT_EQ(button->PaintTextColor(), 0xFFFFFFFFu);

    BringIntoView(box);
    ASSERT_TRUE(ClickWhenReady(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !button->IsAutoTextColor(); }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return RowEditor(QStringLiteral("TextColor"))->isEnabled(); }, 60000));
}

// In the preview a click checks an unchecked radio button; a checked one
// stays checked, also when clicked again; a disabled one ignores the click.
// Radio buttons are independent: checking one leaves the others as they are.
TEST_F(WindowControlsTest, ARadioButtonClickedInThePreviewChecksItself)
{
    const struct
    {
        const char *State;
        TBrimComStatus After;
    } cases[] = {{"MfDisabled", MfDisabled},
                 {"MfSelected", MfSelected},
                 {"MfSelectedAndDisabled", MfSelectedAndDisabled},
                 {"MfEnabled", MfSelected}};
    QStringList ids;
    float y = 40;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.State);
        TBrimComponent *radio = DragOnto(QStringLiteral("RadioButton"), QPointF(60, y));
        ASSERT_NE(dynamic_cast<TBrimRadioButton *>(radio), nullptr);
        ASSERT_TRUE(ClickToSelect(radio));
        // A new radio button is checked.
        ASSERT_EQ(dynamic_cast<TBrimRadioButton *>(radio)->CheckBoxStatus(), MfSelected);
        if (qstrcmp(c.State, "MfSelected") != 0)
            ASSERT_TRUE(PickChoice(radio, QStringLiteral("CheckBoxStatus"), c.State));
        ids << radio->ID();
        y += 60;
    }
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, View()->mapFromScene(EmptySpot()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->RootGroup()->SelItems().isEmpty(); }, 60000));

    ASSERT_TRUE(PreviewWithF5());
    const auto radio = [this](const QString &AID) { return dynamic_cast<TBrimRadioButton *>(ComByID(AID)); };
    const auto clickOn = [this](TBrimComponent *ACom) {
        return brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, OnView(ACom, QPointF(7, ACom->Height() / 2)));
    };
    for (const QString &id : ids) {
        ASSERT_NE(radio(id), nullptr);
        ASSERT_TRUE(clickOn(radio(id)));
    }
    // The unchecked one, clicked last, is clicked twice: checked by the first
    // click and still checked after the second (clicks arrive in order).
    ASSERT_TRUE(clickOn(radio(ids.last())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return radio(ids.last())->CheckBoxStatus() == MfSelected; }, 60000));
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ(radio(ids[i])->CheckBoxStatus(), cases[i].After) << cases[i].State;
}

// A slider's progress typed into the panel stays within 0 to 100. In the
// preview a press on the track moves the thumb there, and dragging it past
// either end gives 100 on the right and 0 on the left; the thumb then stays.
TEST_F(WindowControlsTest, ASliderTakesTypedProgressWithinItsLimitsAndIsDraggedInThePreview)
{
    TBrimComponent *slider = DragOnto(QStringLiteral("HSlider"), QPointF(100, 100));
    ASSERT_NE(dynamic_cast<TBrimHSliderEx *>(slider), nullptr);
    const QString id = slider->ID();
    ASSERT_TRUE(ClickToSelect(slider));
    const auto progress = [this, &id] { return dynamic_cast<TBrimHSliderEx *>(ComByID(id))->Progress()->Value(); };
    EXPECT_FLOAT_EQ(progress(), 30);
    const struct
    {
        const char *Typed;
        float Kept;
    } typed[] = {{"150", 100}, {"45", 45}, {"0", 0}};
    for (const auto &c : typed) {
        SCOPED_TRACE(c.Typed);
        auto *spin = qobject_cast<TVxSpinBox *>(RowEditor(QStringLiteral("Progress")));
        ASSERT_NE(spin, nullptr);
        ASSERT_TRUE(spin->isEnabled());
        BringIntoView(spin);
        ASSERT_TRUE(TypeInto(spin->findChild<QLineEdit *>(), QLatin1String(c.Typed), Qt::Key_Return));
        EXPECT_TRUE(QTest::qWaitFor([&] { return progress() == c.Kept; }, 60000)) << progress();
    }
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, View()->mapFromScene(EmptySpot()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->RootGroup()->SelItems().isEmpty(); }, 60000));

    ASSERT_TRUE(PreviewWithF5());
    slider = ComByID(id);
    ASSERT_NE(slider, nullptr);
    const float w = slider->Width(), h = slider->Height();
    QWidget *port = View()->viewport();
    // A press at the middle: x / (W - 4) x 100, x where the pointer really is.
    const QPoint middle = OnView(slider, QPointF(w / 2, h / 2));
    const float x = slider->AbsoluteToLocal(View()->mapToScene(middle)).x();
    ASSERT_TRUE(brim::test::UserPress(port, Qt::LeftButton, {}, middle));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(progress() - x / (w - 4) * 100) < 0.01f; }, 60000)) << progress();
    ASSERT_TRUE(brim::test::UserMove(port, OnView(slider, QPointF(w + 30, h / 2))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress() == 100; }, 60000)) << progress();
    ASSERT_TRUE(brim::test::UserMove(port, OnView(slider, QPointF(-30, h / 2))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress() == 0; }, 60000)) << progress();
    ASSERT_TRUE(brim::test::UserRelease(port, Qt::LeftButton, {}, OnView(slider, QPointF(-30, h / 2))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dynamic_cast<TBrimHSliderEx *>(ComByID(id))->IsDragging(); }, 60000));
    EXPECT_EQ(progress(), 0);
}

// New page dots: five dots of 10 with gaps of 30 and half a gap each side,
// 200 wide, the fourth highlighted. Three dots typed into the panel move the
// highlight to the last of them and narrow the row; a click on a dot in the
// preview highlights it.
TEST_F(WindowControlsTest, PageDotsFollowTheirCountAndHighlightTheClickedDot)
{
    auto *dots = dynamic_cast<TBrimPageControl2 *>(DragOnto(QStringLiteral("PageControlEx"), QPointF(100, 100)));
    ASSERT_NE(dots, nullptr);
    const QString id = dots->ID();
    EXPECT_EQ(dots->DotCount(), 5);
    EXPECT_FLOAT_EQ(dots->Width(), 200);
    EXPECT_FLOAT_EQ(dots->StartLeft(), 15);
    EXPECT_EQ(dots->SelectedIndex(), 3);
    ASSERT_TRUE(ClickToSelect(dots));
    auto *spin = qobject_cast<TVxSpinBox *>(RowEditor(QStringLiteral("ColumnCount")));
    ASSERT_NE(spin, nullptr);
    ASSERT_TRUE(spin->isEnabled());
    BringIntoView(spin);
    ASSERT_TRUE(TypeInto(spin->findChild<QLineEdit *>(), QStringLiteral("3"), Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dots->DotCount() == 3; }, 60000));
    EXPECT_EQ(dots->SelectedIndex(), 2);
    EXPECT_FLOAT_EQ(dots->Width(), 3 * 10 + 2 * 30 + 30);
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, View()->mapFromScene(EmptySpot()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->RootGroup()->SelItems().isEmpty(); }, 60000));

    ASSERT_TRUE(PreviewWithF5());
    const auto shown = [this, &id] { return dynamic_cast<TBrimPageControl2 *>(ComByID(id)); };
    ASSERT_NE(shown(), nullptr);
    // The first dot is at 15 .. 25; its hit area is 40 wide around it.
    ASSERT_TRUE(brim::test::UserClick(View()->viewport(), Qt::LeftButton, {},
                                      OnView(shown(), QPointF(20, shown()->Height() / 2))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown()->SelectedIndex() == 0; }, 60000)) << shown()->SelectedIndex();
}

} // namespace
