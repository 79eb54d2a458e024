// The choice grid, the radio and check box groups' layout and item markers,
// buttons, and the preview clicks of radio buttons and check boxes.
#include "BasicTestSupport.h"

#include "components/basic/UBrimComExts.h"
#include "components/basic/UBrimComExtsButton.h"
#include "components/basic/UBrimComExtsCheckBox.h"
#include "components/basic/UBrimComExtsLabels.h"
#include "talvik/TalvikError.h"

#include <cmath>

using namespace textcoms;

namespace {

// Checks how choice items are spread over a grid, how the groups, buttons and radio buttons size
// themselves, and how item markers are read. The plain tests create a component on a fake layer,
// change it through its setters and read back sizes, texts and states. Item rectangles are filled
// by painting, so tests render a group before they use them. The click tests put components under
// a root, switch to preview and send mouse events, while a registered starter records the event
// types that were raised.
QStringList RowTexts(const TGridData &AGrid)
{
    QStringList rows;
    for (int r = 0; r < AGrid.GetRowCount(); ++r) {
        QStringList cells;
        // Rows are shown at their stored length, without padding, so a short row reads "B,E" and
        // not "B,E,". An empty cell inside a row gives an empty text between commas.
        for (const QVariant &v : *AGrid.GetRow(r))
            cells << v.toString();
        rows << cells.join(',');
    }
    return rows;
}

TEST(BasicChoiceGrid, FitsItemsRowByRowOrColumnByColumn)
{
    const QStringList items = {"A", "B", "C", "D", "E", "F", "G"};
    struct TCase
    {
        int Columns;
        TGridData::TDataFitMode Mode;
        QStringList Rows;
    };
    // Top to bottom, the row count is the item count divided by the columns, rounded up: 7 items
    // in 3 columns need 3 rows, so the first column takes A to C, the second D to F and the third
    // G. More columns than items, as with 10, give one row of 7 cells.
    const TCase cases[] = {
        {3, TGridData::dfTopBottom, {"A,D,G", "B,E", "C,F"}},
        {3, TGridData::dfLefRight, {"A,B,C", "D,E,F", "G"}},
        {1, TGridData::dfLefRight, {"A", "B", "C", "D", "E", "F", "G"}},
        {7, TGridData::dfTopBottom, {"A,B,C,D,E,F,G"}},
        {10, TGridData::dfLefRight, {"A,B,C,D,E,F,G"}},
        {2, TGridData::dfTopBottom, {"A,E", "B,F", "C,G", "D"}},
    };
    for (const TCase &c : cases) {
        TGridData grid;
        grid.FitData(items, c.Columns, c.Mode);
        EXPECT_EQ(RowTexts(grid), c.Rows) << c.Columns << " columns, mode " << c.Mode;
    }

    TGridData grid;
    grid.FitData(items, 3, TGridData::dfTopBottom);
    EXPECT_EQ(grid.GetColumnCount(), 3);
    // Row 1 is "B,E", so column 2 does not exist there. A missing cell and a missing row both read
    // as an invalid QVariant, while asking for a whole row or column past the end gives null.
    EXPECT_EQ(grid.GetCell(1, 2), QVariant()) << "missing cell";
    EXPECT_EQ(grid.GetCell(9, 0), QVariant());
    EXPECT_EQ(grid.GetRow(3), nullptr);
    auto column = grid.GetColumn(2);
    ASSERT_TRUE(column);
    // A column is padded to the number of rows, unlike a row: only row 0 reaches column 2, so the
    // other two entries are invalid values.
    EXPECT_EQ(*column, (QList<QVariant>{"G", QVariant(), QVariant()}));
    EXPECT_EQ(grid.GetColumn(3), nullptr);

    try {
        // The check for the column count has to come before the old rows are dropped, because the
        // grid must still hold its three rows after the exception.
        grid.FitData(items, 0, TGridData::dfLefRight);
        ADD_FAILURE() << "a column count of 0 is refused";
    } catch (const EBrimError &e) {
        EXPECT_EQ(e.Message(), "Incorrect ColumnCount");
    }
    EXPECT_EQ(grid.GetRowCount(), 3) << "the grid keeps its rows";
    // The cast selects the overload that takes a pointer to a list of values. A null list is
    // ignored and does not empty the grid.
    grid.FitData(static_cast<const QList<QVariant> *>(nullptr), 2, TGridData::dfLefRight);
    EXPECT_EQ(grid.GetRowCount(), 3);

    TGridData empty;
    // The requested row 5 is not created; the value lands in the new row 0. Setting column 3 of
    // that row afterwards fills the gap with empty cells, which gives "v,,,w".
    empty.SetCell(5, 0, "v");
    EXPECT_EQ(empty.GetRowCount(), 1) << "SetCell on an empty grid creates row 0";
    empty.SetCell(0, 3, "w");
    EXPECT_EQ(RowTexts(empty), QStringList({"v,,,w"}));
}

TEST(BasicRadioGroup, LaysItemsIntoColumnsAndRows)
{
    TWorkerLayer layer;
    auto group = CreateAs<TBrimRadioButtonGroup>("RadioButtonGroup", &layer);
    EXPECT_EQ(group->Items(), QStringList({"RadioButton1", "RadioButton2", "RadioButton3"}));
    group->SetMultilineText("One\r\nTwo\r\nThree\r\nFour\r\nFive");
    TRange columns(2, 1, 1000, 1);
    group->SetColumnCount(&columns);
    const float ih = group->ItemHeight()->Value();
    const float gap = group->RowGap()->Value();
    // Five items in two columns need three rows, so the height is three item heights and the two
    // gaps between them.
    EXPECT_EQ(group->GridData()->GetRowCount(), 3);
    EXPECT_FLOAT_EQ(group->Height(), 3 * ih + 2 * gap);

    Render(group.get());
    const QList<QRectF> &rects = group->ItemRects();
    ASSERT_EQ(rects.size(), 5);
    // Each column is as wide as its widest item; columns stand ColumnGap apart.
    const qreal col0 = std::max({rects[0].width(), rects[2].width(), rects[4].width()});
    EXPECT_EQ(rects[0].width(), rects[2].width());
    EXPECT_EQ(rects[1].left(), col0 + group->ColumnGap()->Value());
    EXPECT_EQ(rects[2].top(), ih + gap);
    EXPECT_EQ(rects[4].top(), 2 * (ih + gap));
    EXPECT_EQ(group->LinkList()->Items[3]->Area.Coords, rects[3]);
    EXPECT_TRUE(group->IsInvalidDragButtonOverTop());
    // The drag handle on the right is ruled out while there are two columns and is allowed again
    // with one column, where the cells take the width of the group.
    EXPECT_TRUE(group->IsInvalidDragButtonOverRight());

    columns.SetValue(1);
    group->SetColumnCount(&columns);
    Render(group.get());
    for (const QRectF &r : group->ItemRects()) {
        EXPECT_EQ(r.width(), group->Width()) << "one column spans the whole width";
    }
    EXPECT_FALSE(group->IsInvalidDragButtonOverRight());

    // A larger font raises the item height, a smaller one leaves it.
    group->SetTextSize(40);
    // The item height is adjusted during painting, so it is read only after Render. The layer must
    // also be told of the change, under the property name "ItemHeight".
    Render(group.get());
    const float raised = group->ItemHeight()->Value();
    EXPECT_GT(raised, ih);
    EXPECT_TRUE(layer.Notified.contains("ItemHeight"));
    group->SetTextSize(10);
    Render(group.get());
    EXPECT_FLOAT_EQ(group->ItemHeight()->Value(), raised);

    group->SetMultilineText(QString());
    EXPECT_EQ(group->Items().size(), 3) << "an empty text restores the default items";
}

// Enlarged texts of a one-column group: every row's cell is the group's
// width, which stays as it was; the rows stay apart and the height follows.
TEST(BasicChoiceGroups, AnEnlargedTextKeepsTheWidthOfAOneColumnGroup)
{
    for (const char *type : {"RadioButtonGroup", "CheckBoxGroup"}) {
        SCOPED_TRACE(type);
        TWorkerLayer layer;
        auto group = CreateAs<TBrimChoiceGroupBase>(type, &layer);
        Render(group.get());
        const float width = group->Width();
        // The sizes go up and then down to 10, so the last round also checks that width, row
        // spacing and height still agree after the text has shrunk.
        for (int size : {24, 40, 10}) {
            SCOPED_TRACE(size);
            group->SetTextSize(size);
            Render(group.get());
            EXPECT_EQ(group->Width(), width);
            const QList<QRectF> &rects = group->ItemRects();
            ASSERT_EQ(rects.size(), 3);
            for (int i = 0; i < rects.size(); ++i) {
                EXPECT_EQ(rects[i].width(), width) << "row " << i;
                if (i + 1 < rects.size())
                    EXPECT_LE(rects[i].bottom(), rects[i + 1].top()) << "row " << i;
            }
            const float h = group->ItemHeight()->Value();
            // The height is compared with the current item height, which the larger text may have
            // raised, and not with the height the group had when it was created.
            EXPECT_EQ(group->Height(), 3 * h + 2 * group->RowGap()->Value());
        }
    }
}

TEST(BasicRadioGroup, MarkersOnlyChangeTheDisplayedText)
{
    TLayer layer;
    auto group = CreateAs<TBrimRadioButtonGroup>("RadioButtonGroup", &layer);
    struct TCase
    {
        const char *Line;
        const char *Shown;
    };
    // A marker is "(o)", "(O)", "( )" or "()", and spaces around the remaining text are dropped.
    // The form with a leading dash needs a closing dash as well: "-( )Off-" shows "Off", but "-(
    // )Open" is shown as it stands. "(x)" is no radio marker and stays in the text.
    const TCase cases[] = {
        {"(o) Yes", "Yes"}, {"( )No", "No"},       {"()  Maybe", "Maybe"}, {"-( )Off-", "Off"},
        {"-(O) On-", "On"}, {"  Plain  ", "Plain"}, {"-( )Open", "-( )Open"}, {"(x)Other", "(x)Other"},
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(group->DisplayText(c.Line).toStdString(), c.Shown) << c.Line;
    }
    group->SetMultilineText("(o)A\r\nB\r\nC");
    EXPECT_EQ(group->SelectedIndex(), 0);
    group->SetSelectedIndex(9);
    EXPECT_EQ(group->SelectedIndex(), 2) << "clamped to the last item";
    // The selected index was 2 and only one item is left, so it has to come back to 0 to remain a
    // valid index.
    group->SetMultilineText("Only");
    EXPECT_EQ(group->SelectedIndex(), 0);
    EXPECT_EQ(group->LinkList()->Count(), 1) << "surplus links go with their items";
}

TEST(BasicCheckGroup, MarkersSetTheItemStates)
{
    struct TCase
    {
        const char *Line;
        const char *Shown;
        TBrimComStatus Status;
    };
    // The brackets decide between checked and unchecked, and a pair of outer dashes adds the
    // disabled state, so "-[x]Locked-" is both. When the closing dash is missing the whole line
    // counts as plain text, which makes "-[x]NoDash" an enabled item that is not checked.
    const TCase cases[] = {
        {"[x]Yes", "Yes", MfSelected},          {"[X]  Upper", "Upper", MfSelected},
        {"[ ]No", "No", MfEnabled},             {"[] Empty", "Empty", MfEnabled},
        {"-[]Off-", "Off", MfDisabled},         {"-[ ] Off2-", "Off2", MfDisabled},
        {"-[x]Locked-", "Locked", MfSelectedAndDisabled}, {"-[x]NoDash", "-[x]NoDash", MfEnabled},
        {"  plain ", "plain", MfEnabled},
    };
    for (const TCase &c : cases) {
        QString shown;
        EXPECT_EQ(TBrimCheckBoxGroup::ParseItem(c.Line, shown), c.Status) << c.Line;
        EXPECT_EQ(shown.toStdString(), c.Shown) << c.Line;
    }

    TLayer layer;
    auto group = CreateAs<TBrimCheckBoxGroup>("CheckBoxGroup", &layer);
    // The default items already hold a checked one in the middle. Later tests build on this list,
    // and a check box group reports -1 as its selected index even though an item is checked.
    EXPECT_EQ(group->CheckedList(), (QList<bool>{false, true, false}));
    EXPECT_EQ(group->SelectedIndex(), -1);
    group->SetMultilineText("[x]First\r\nSecond");
    EXPECT_EQ(group->CheckedList(), (QList<bool>{true, false}));
    // The upper limit of the column count follows the items here: two lines allow at most two
    // columns.
    EXPECT_FLOAT_EQ(group->ColumnCount()->Max(), 2);
}

TEST(BasicCheckGroup, StoredIndexTogglesOnceAndIsNotWrittenAgain)
{
    TLayer layer;
    auto group = CreateAs<TBrimCheckBoxGroup>("CheckBoxGroup", &layer);
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_copy(group->GetXmlNode());
    node.append_child("selectedIndex").text().set("0");
    auto read = CreateAs<TBrimCheckBoxGroup>("CheckBoxGroup", &layer);
    read->XMLToProperty(node);
    // The stored index 0 flips the first item of the default list {false, true, false}, which
    // gives {true, true, false}. Were the index written out again, each load would flip the item
    // once more.
    EXPECT_EQ(read->CheckedList(), (QList<bool>{true, true, false}));
    const pugi::xml_node written = read->GetXmlNode();
    EXPECT_FALSE(written.child("selectedIndex")) << "the toggle is not stored";
    auto again = CreateAs<TBrimCheckBoxGroup>("CheckBoxGroup", &layer);
    again->SetXmlNode(written);
    EXPECT_EQ(again->CheckedList(), (QList<bool>{false, true, false})) << "markers decide after a save";
}

TEST(BasicButton, SizesColoursAndAutoSize)
{
    TWorkerLayer layer;
    layer.Platform = MtMobile;
    auto mobile = CreateAs<TBrimButton>("Button", &layer);
    EXPECT_EQ(mobile->Size(), QSizeF(120, 48));
    EXPECT_FLOAT_EQ(mobile->Radius()->Value(), 6);
    EXPECT_EQ(mobile->Text(), "OK");
    // The platform is read when a component is created, so the same layer can serve both buttons,
    // one after the other.
    layer.Platform = MtDesktop;
    auto button = CreateAs<TBrimButton>("Button", &layer);
    EXPECT_EQ(button->Size(), QSizeF(70, 28));
    EXPECT_FLOAT_EQ(button->Radius()->Value(), 4);

    // Read without "radius": the type default 6.
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_copy(button->GetXmlNode());
    node.remove_child("radius");
    auto read = CreateAs<TBrimButton>("Button", &layer);
    read->XMLToProperty(node);
    // The desktop button was created with radius 4, yet a page without the element gives 6. The
    // creation value must not be mistaken for the default used when reading.
    EXPECT_FLOAT_EQ(read->Radius()->Value(), 6);

    button->SetMultilineText(QString());
    EXPECT_EQ(button->Text(), "") << "cleared after creation";

    button->SetMultilineText("Press here");
    TRange thickness(3, 1, 16, 1);
    button->SetThickness(&thickness);
    button->SetIsAutoSize(true);
    const float w = static_cast<float>(std::ceil(PaddedTextWidth(button.get(), "Press here")));
    const float h = static_cast<float>(std::ceil(button->MeasureText("Press here").height()));
    // The width is the measured text plus 12 and twice the thickness: 12 + 2 * 3 = 18 here, and 12
    // + 2 * 1 = 14 once the thickness is 1.
    EXPECT_FLOAT_EQ(button->Width(), w + 18);
    EXPECT_FLOAT_EQ(button->Height(), h + 13);
    thickness.SetValue(1);
    button->SetThickness(&thickness);
    EXPECT_FLOAT_EQ(button->Width(), w + 14) << "thickness changes re-measure";

    button->SetIsAutoTextColor(true);
    // The lookup falls back to true, so the check also fails when the editor was never told to
    // disable the text colour.
    EXPECT_FALSE(layer.Editor.Enabled.value("TextColor", true));
    button->SetColor(0xFF202020);
    // With automatic text colour the fill decides: the dark 0xFF202020 gets white text and the
    // light 0xFFE0E0E0 gets black. The text colour is worked out again after each colour change.
    EXPECT_EQ(button->PaintTextColor(), 0xFFFFFFFFu);
    button->SetColor(0xFFE0E0E0);
    EXPECT_EQ(button->PaintTextColor(), 0xFF000000u);
    button->SetButtonStatus(BsSelected);
    // The selected state paints its own fill in place of the button's colour; the focused state
    // keeps the button's colour.
    EXPECT_EQ(button->PaintFillColor(), 0xFF41C7DBu);
    button->SetButtonStatus(BsFocused);
    EXPECT_EQ(button->PaintFillColor(), 0xFFE0E0E0u);
}

TEST(BasicRadioButton, GrowsWithItsTextAndNeverShrinks)
{
    TWorkerLayer layer;
    auto radio = CreateAs<TBrimRadioButton>("RadioButton", &layer);
    EXPECT_EQ(radio->Text(), "RadioButton");
    radio->SetMultilineText(QString(40, 'W'));
    const float wide = radio->Width();
    EXPECT_GT(wide, 120);
    radio->SetMultilineText("W");
    // Going back to one letter must keep the width reached with 40 letters, since setting a text
    // may only widen the button.
    EXPECT_FLOAT_EQ(radio->Width(), wide);
    radio->SetMultilineText(QString());
    EXPECT_EQ(radio->Text(), "");
}

// Clicks in the preview, with the events they raise.
class BasicPreviewClicks : public ::testing::Test
{
protected:
    TWorkerLayer Layer;
    std::unique_ptr<TBrimRootGroup> Root;
    QStringList Started;

    void SetUp() override
    {
        Root.reset(TBrimRootGroup::CreateRoot(nullptr, &Layer));
        Root->SetSize(800, 600);
        // The starter keeps a pointer to this fixture and is registered globally, so TearDown must
        // replace it. It records only the event type, which is enough to tell which events a click
        // raised.
        RegisterInteractionStarter(
            [this](const QString &type, TBrimComponent *, TBrimComponent *, TInteractiveBehaviour *) {
                Started << type;
            });
    }
    void TearDown() override
    {
        // The root and its components go first, while the layer they were created with and the
        // registered starter still exist.
        Root.reset();
        RegisterInteractionStarter({});
    }
    template <class T>
    T *Add(const QString &type)
    {
        // The result is null when the factory makes another class than T, so callers assert the
        // pointer before they use it.
        return dynamic_cast<T *>(BrimFactory->CreateComponent(type, Root.get(), &Layer, -1));
    }
    // Only items already under the root are switched, so a test has to add its components before
    // it calls this.
    void EnterPreview()
    {
        Layer.Preview = true;
        Root->SetIsPreview(true);
        for (TBrimComponent *c : Root->Items())
            c->SetIsPreview(true);
    }
    static void OnEvent(TBrimComponent *source, int entry, const QString &eventType, TBrimComponent *target)
    {
        TInteractiveRecord rec;
        source->AddInteractiveCmd(source->EntryList()->Items[entry], eventType, rec, true, "Visibility", target);
    }
    static void Click(TBrimComponent *c, QPointF at)
    {
        // A click is a move, a press and a release at one point, in the order a real pointer would
        // send them.
        c->MouseMove({}, static_cast<float>(at.x()), static_cast<float>(at.y()));
        c->MouseDown(TMouseButton::mbLeft, {}, static_cast<float>(at.x()), static_cast<float>(at.y()));
        c->MouseUp(TMouseButton::mbLeft, {}, static_cast<float>(at.x()), static_cast<float>(at.y()));
    }
};

TEST_F(BasicPreviewClicks, CheckBoxTogglesAndRaisesItsEvent)
{
    auto *box = Add<TBrimCheckBox>("CheckBox");
    auto *target = Add<TBrimLabel>("Label");
    ASSERT_TRUE(box && target);
    TEventRecoList events;
    box->QueryEventsSupported(events);
    ASSERT_TRUE(events.FindByType("atCheckedChangeTrue"));
    EXPECT_TRUE(events.FindByType("atCheckedChangeTrue")->IsMust);
    EXPECT_EQ(events.FindByType("atCheckedChangeFalse")->EventCaption, "Uncheck");
    OnEvent(box, 0, "atCheckedChangeTrue", target);
    OnEvent(box, 0, "atCheckedChangeFalse", target);
    EnterPreview();

    ASSERT_EQ(box->CheckBoxStatus(), MfSelected);
    Click(box, QPointF(4, 4));
    EXPECT_EQ(box->CheckBoxStatus(), MfEnabled);
    EXPECT_TRUE(Started.contains("atCheckedChangeFalse"));
    // The list is cleared between clicks; otherwise the uncheck event of the first click would
    // still be there and the check for its absence below would fail.
    Started.clear();
    Click(box, QPointF(4, 4));
    EXPECT_EQ(box->CheckBoxStatus(), MfSelected);
    EXPECT_TRUE(Started.contains("atCheckedChangeTrue"));
    EXPECT_FALSE(Started.contains("atCheckedChangeFalse"));

    Started.clear();
    // A disabled box must keep its state and also stay silent: neither of the two change events
    // may start.
    box->SetCheckBoxStatus(MfSelectedAndDisabled);
    Click(box, QPointF(4, 4));
    EXPECT_EQ(box->CheckBoxStatus(), MfSelectedAndDisabled);
    EXPECT_FALSE(Started.contains("atCheckedChangeTrue") || Started.contains("atCheckedChangeFalse"));
}

TEST_F(BasicPreviewClicks, CheckBoxGroupTogglesTheClickedItem)
{
    auto *group = Add<TBrimCheckBoxGroup>("CheckBoxGroup");
    auto *target = Add<TBrimLabel>("Label");
    ASSERT_TRUE(group && target);
    // Painting fills the item rectangles, and the clicks below aim at their centres, so the group
    // is rendered before the preview starts.
    Render(group);
    OnEvent(group, 0, "atCheckedChangeTrue", target);
    EnterPreview();
    ASSERT_EQ(group->ItemRects().size(), 3);
    Click(group, group->ItemRects()[0].center());
    EXPECT_EQ(group->CheckedList(), (QList<bool>{true, true, false}));
    EXPECT_TRUE(Started.contains("atCheckedChangeTrue"));
    Click(group, group->ItemRects()[2].center());
    EXPECT_EQ(group->CheckedList(), (QList<bool>{true, true, false})) << "the disabled item ignores clicks";
}

TEST_F(BasicPreviewClicks, RadioButtonChecksAndStaysChecked)
{
    auto *radio = Add<TBrimRadioButton>("RadioButton");
    auto *group = Add<TBrimRadioButtonGroup>("RadioButtonGroup");
    ASSERT_TRUE(radio && group);
    radio->SetCheckBoxStatus(MfEnabled);
    Render(group);
    EnterPreview();
    Click(radio, QPointF(3, 3));
    EXPECT_EQ(radio->CheckBoxStatus(), MfSelected);
    // The second click separates a radio button from a check box: it must not clear the selection.
    Click(radio, QPointF(3, 3));
    EXPECT_EQ(radio->CheckBoxStatus(), MfSelected);
    radio->SetCheckBoxStatus(MfDisabled);
    Click(radio, QPointF(3, 3));
    EXPECT_EQ(radio->CheckBoxStatus(), MfDisabled);

    Click(group, group->ItemRects()[2].center());
    EXPECT_EQ(group->SelectedIndex(), 2);
}

} // namespace
