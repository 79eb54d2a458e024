// The composite combo box with the program's own list as its drop-down: the
// list takes the box's settings, and in the preview real clicks open it, pick
// a row on the list itself and close it; typed text changes the picked row
// until the preview ends.
#include "WebTestSupport.h"

#include "components/basic/UBrimCompositeComs.h"
#include "components/web/UBrimComExtsExtend.h"
#include "interactions/UBrimAniClock.h"

#include <QLineEdit>

using namespace webtest;

namespace {

// Exercises a combo box whose drop-down is a list component, first its settings and then real
// clicks and typing in preview. The fixture runs the animation clock in virtual time, so no test
// waits for real animations. Preview is entered and left through one helper that reaches every
// nested component. Leaving it matters as much as entering it, since that is when the design's
// rows and selection are restored.
class ComboBoxListTest : public ::testing::Test
{
protected:
    void SetUp() override { AniClock().SetVirtual(true); }
    void TearDown() override
    {
        // Advanced while the clock is still virtual; real time returns only afterwards.
        AniClock().Advance(10);
        AniClock().SetVirtual(false);
    }
    static void SetComboPreview(TBasicPage &APage, bool AValue)
    {
        APage.Preview = AValue;
        // A named std::function because the lambda has to call itself for the children. Each
        // component is switched before its children, and only groups are descended into.
        std::function<void(TBrimComponent *)> each = [&](TBrimComponent *c) {
            c->SetIsPreview(AValue);
            if (auto *g = dynamic_cast<TBrimGroup *>(c))
                for (TBrimComponent *child : g->Items())
                    each(child);
        };
        each(APage.Root.get());
    }
};

TEST_F(ComboBoxListTest, TheListIsTheBoxsDropDownWithItsSettings)
{
    TBasicPage page;
    auto *box = page.Create<TCompositeComboBox>(QStringLiteral("CompositeComboBox"), QPointF(40, 40));
    ASSERT_NE(box, nullptr);
    auto *list = dynamic_cast<TBrimList *>(box->DropDown());
    ASSERT_NE(list, nullptr);
    // The cast adjusts the pointer to the list's interface part, so both sides compare as the same
    // type.
    EXPECT_EQ(box->DropDownList(), static_cast<IBrimComboDropDownList *>(list));
    EXPECT_TRUE(list->IsInComboBoxChild());
    EXPECT_EQ(list->InterlaceColor(), 0xFFFFFFFFu);
    EXPECT_FALSE(list->IsShow());
    EXPECT_EQ(list->Width(), box->Width());
    // The row height fits the closed box, and the input shows the selected row.
    EXPECT_EQ(list->ItemHeight()->Value(), box->BaseHeight());
    ASSERT_FALSE(list->Items().isEmpty());
    EXPECT_EQ(box->Input()->Text(), list->Items().at(list->SelectedIndex()));

    box->SetText(QStringLiteral("Red\nGreen\nBlue"));
    EXPECT_EQ(list->Items(), (QStringList{"Red", "Green", "Blue"}));
    EXPECT_EQ(box->Text(), QStringLiteral("Red\nGreen\nBlue"));
    box->SetTextSize(17);
    // Text and text size pass from the box to the list, but the text colour set below does not.
    EXPECT_EQ(list->TextSize(), 17);
    EXPECT_EQ(list->GetRowFont().pixelSize(), 17);
    box->SetTextColor(0xFFFF0000);
    EXPECT_EQ(list->TextColor(), 0xFF000000u) << "the rows stay black";
}

TEST_F(ComboBoxListTest, ClicksInThePreviewOpenTheListAndARowPickClosesIt)
{
    TBasicPage page;
    auto *box = page.Create<TCompositeComboBox>(QStringLiteral("CompositeComboBox"), QPointF(40, 40));
    ASSERT_NE(box, nullptr);
    box->SetText(QStringLiteral("Red\nGreen\nBlue"));
    auto *list = dynamic_cast<TBrimList *>(box->DropDown());
    ASSERT_NE(list, nullptr);
    TPageView view(page);
    // Switched on after the box's text is set, so these rows and the selection of row 0 are what
    // the end of the preview restores.
    SetComboPreview(page, true);

    view.Click(box, QPointF(100, 12));
    ASSERT_TRUE(box->IsOpen());
    // While open, the list belongs to the page's root instead of the box; closing hands it back to
    // the box and hides it.
    EXPECT_EQ(list->ParentControl(), page.Root.get());
    EXPECT_TRUE(list->Visible());
    // The list finds its rows where it drew them.
    view.View.viewport()->repaint();
    const float row = list->ItemHeight()->Value();
    // 2.5 row heights is the middle of the third row, index 2. One click picks the row, updates
    // the input and closes the list.
    view.Click(list, QPointF(60, 2.5f * row));
    EXPECT_EQ(list->SelectedIndex(), 2);
    EXPECT_EQ(box->Input()->Text(), QStringLiteral("Blue"));
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(list->ParentControl(), box);
    EXPECT_FALSE(list->Visible());

    // The design's choice comes back when the preview ends.
    SetComboPreview(page, false);
    EXPECT_EQ(list->SelectedIndex(), 0);
    EXPECT_EQ(box->Input()->Text(), QStringLiteral("Red"));
}

TEST_F(ComboBoxListTest, TypedTextChangesThePickedRowUntilThePreviewEnds)
{
    TBasicPage page;
    auto *box = page.Create<TCompositeComboBox>(QStringLiteral("CompositeComboBox"), QPointF(40, 40));
    ASSERT_NE(box, nullptr);
    box->SetText(QStringLiteral("Red\nGreen\nBlue"));
    box->SetCanInput(true);
    auto *list = dynamic_cast<TBrimList *>(box->DropDown());
    ASSERT_NE(list, nullptr);
    // Row 1 instead of the default 0, so the typed text must land in the selected row and the
    // restored index can be told from a reset.
    list->SetSelectedIndex(1);
    TPageView view(page);
    SetComboPreview(page, true);

    view.Click(box, QPointF(60, 12));
    ASSERT_TRUE(box->IsInput());
    QLineEdit *edit = box->TypingEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("Green"));
    // Selected first so that typing replaces "Green" instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(box->IsInput());
    // Return ends the typing and writes the text into row 1; the other rows stay as they were.
    EXPECT_EQ(list->Items(), (QStringList{"Red", "abc", "Blue"}));
    EXPECT_EQ(box->Input()->Text(), QStringLiteral("abc"));

    SetComboPreview(page, false);
    // The typed text lived only in the preview: the row, the selection and the input all go back.
    EXPECT_EQ(list->Items(), (QStringList{"Red", "Green", "Blue"}));
    EXPECT_EQ(list->SelectedIndex(), 1);
    EXPECT_EQ(box->Input()->Text(), QStringLiteral("Green"));
}

} // namespace
