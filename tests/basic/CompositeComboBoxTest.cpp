// The composite combo box with the stand-in list: its parts and layout per
// platform, the list's height and rows, the in-place editor's text reaching
// the rows with one undo step, editing in the editor, and in the preview
// opening over the page, picking a row, typing, the wheel, and the rows
// coming back when the preview ends.
#include "BasicFakes.h"
#include "ComboListStandIn.h"
#include "editor/PageWorkerFixture.h"

#include "components/basic/UBrimCompositeComs.h"
#include "editor/UBrimTextInputer.h"
#include "editor/UUndo.h"
#include "interactions/UBrimAniClock.h"
#include "libs/vxlib/kit/URootUI.h"
#include "support/ComponentsAsRead.h"

#include <QRegularExpression>
#include <QTest>

#include <sstream>

using combostandin::TComboListStandIn;

namespace {

// The catalogue is loaded once for the program (BasicTestEnvironment).
class ComboBoxTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so the root goes first, then the scene it was added
    // to, and last the worker whose address it was created with. Keep this order when adding
    // members.
    basicfakes::TBasicWorker Worker;
    TControlScene Scene;
    std::unique_ptr<TBrimRootGroup> Root;

    void SetUp() override
    {
        // With the virtual clock, animation time moves when a test calls Advance, so closing the
        // list can be checked without real waiting. It is switched on before the first root
        // exists.
        AniClock().SetVirtual(true);
        NewRoot();
    }
    void TearDown() override
    {
        // The root is freed while the clock is still virtual. The clock is then moved on before
        // real time returns, since it is reached through a global function and is shared with the
        // tests that follow.
        Root.reset();
        AniClock().Advance(10);
        AniClock().SetVirtual(false);
    }
    void NewRoot()
    {
        // The new root is created before reset frees the old one. Until Worker.Root is assigned
        // below, the worker still points at the old root, so that assignment must not be dropped.
        // Tests that change the platform call this again to build their components afresh.
        Root.reset(TBrimRootGroup::CreateRoot(nullptr, &Worker));
        Root->SetSize(800, 600);
        Worker.Root = Root.get();
        Scene.addItem(Root.get());
    }
    template <class T>
    T *New(const QString &ATypeID)
    {
        // The cast gives null both when nothing was created and when the type is made by another
        // class, so callers test the result once for both cases.
        return dynamic_cast<T *>(Root->CreateNewCom(ATypeID, QPointF(10, 10), false, QString()));
    }
    static QString ToXml(TBrimComponent *ACom)
    {
        pugi::xml_document doc;
        pugi::xml_node n = doc.append_child("control");
        ACom->PropertyToXML(n);
        std::ostringstream out;
        // Raw format writes no indentation or line breaks of its own, which lets two results be
        // compared as plain strings.
        n.print(out, "", pugi::format_raw);
        return QString::fromStdString(out.str());
    }
    TBrimComponent *LoadXml(const QString &AControlXml)
    {
        QList<TBrimComponent *> list;
        Root->CreateComItemsByXMLStr(QStringLiteral("<controls>") + AControlXml + QStringLiteral("</controls>"), &list,
                                     QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, false);
        // Anything but exactly one created component counts as a failure and gives null. What was
        // created stays in the root either way.
        return list.size() == 1 ? list.first() : nullptr;
    }
    // Written, read back and written again: the same text but for IDs.
    TBrimComponent *RoundTrip(TBrimComponent *ACom, QString *AFirst)
    {
        brim::test::ClampSelectedIndexesAsRead(ACom);
        const QString first = ToXml(ACom);
        *AFirst = first;
        // The copy is loaded into the same root, beside the original, so the two can't be expected
        // to share an ID. That is why controlID attributes are cut from both texts before they are
        // compared. AFirst receives the uncut text.
        TBrimComponent *copy = LoadXml(first);
        if (!copy)
            return nullptr;
        static const QRegularExpression ids(QStringLiteral("controlID=\"[^\"]*\""));
        QString a = first;
        QString b = ToXml(copy);
        a.replace(ids, QString());
        b.replace(ids, QString());
        // An EXPECT is used because the fatal ASSERT macros can't be used in a function that
        // returns a value. The copy is returned even when the texts differ, so the caller's checks
        // still run.
        EXPECT_EQ(b, a);
        return copy;
    }
    TCompositeComboBox *Box(const QPointF &APos = QPointF(100, 100))
    {
        auto *box = New<TCompositeComboBox>(QStringLiteral("CompositeComboBox"));
        if (box)
            box->SetPosition(APos);
        return box;
    }
    static TComboListStandIn *List(TCompositeComboBox *ABox)
    {
        return dynamic_cast<TComboListStandIn *>(ABox->DropDown());
    }
    void SetPreview(bool AValue)
    {
        // The worker's flag changes before any component is told, so a component that asks the
        // worker while switching sees the new state. The walk then goes from parent to children,
        // starting at the root.
        Worker.Preview = AValue;
        std::function<void(TBrimComponent *)> each = [&](TBrimComponent *c) {
            c->SetIsPreview(AValue);
            if (auto *g = dynamic_cast<TBrimGroup *>(c))
                for (TBrimComponent *child : g->Items())
                    each(child);
        };
        each(Root.get());
    }
    static QString PageXml(TBrimRootGroup *ARoot)
    {
        pugi::xml_document doc;
        pugi::xml_node controls = doc.append_child("controls");
        ARoot->SaveControls(controls);
        std::ostringstream out;
        doc.print(out, "", pugi::format_raw);
        return QString::fromStdString(out.str());
    }
    // Presses the box in the preview at a point of its own.
    static void Press(TCompositeComboBox *ABox, float AX, float AY)
    {
        // The handlers of the box are called directly, with coordinates relative to the box. The
        // page-wide handling of presses, releases and wheel turns is not reached this way; tests
        // drive it through the HandleRoot methods.
        ABox->MouseDown(TMouseButton::mbLeft, {}, AX, AY);
        ABox->MouseUp(TMouseButton::mbLeft, {}, AX, AY);
    }
};

// ---------------------------------------------------------------- parts and layout

TEST_F(ComboBoxTest, ANewBoxIsLaidOutForItsPlatform)
{
    struct Case
    {
        TBrimPlatform Platform;
        float Height;
        int TextSize;
    } cases[] = {{MtDesktop, 24, 12}, {MtWeb, 24, 14}, {MtMobile, 39, 14}, {MtPad, 39, 14}};
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Platform));
        // The platform has to be set before the root and the box are made, because the sizes
        // checked below are the ones a box gets at creation.
        Worker.Platform = c.Platform;
        NewRoot();
        TCompositeComboBox *box = Box();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Size(), QSizeF(200, c.Height));
        EXPECT_EQ(box->BaseHeight(), c.Height);
        EXPECT_EQ(box->TextSize(), c.TextSize);
        ASSERT_NE(box->Input(), nullptr);
        ASSERT_NE(box->Btn(), nullptr);
        ASSERT_NE(List(box), nullptr);
        // The input reaches one unit into the button: it ends at 177 while the button starts at
        // 176. The button's 24 units then end exactly at the box's width of 200.
        EXPECT_EQ(box->Input()->BoundsRect(), QRectF(0, 0, 177, c.Height));
        EXPECT_EQ(box->Btn()->BoundsRect(), QRectF(176, 0, 24, c.Height));
        ASSERT_NE(box->Arrow(), nullptr);
        EXPECT_EQ(box->Arrow()->Size(), QSizeF(8, 6));
        // The arrow is centred in the button and its Y loses the fraction. At height 24 that is 12
        // - 3 = 9; at height 39 it is 19.5 - 3 = 16.5, cut to 16. X is (24 - 8) / 2 = 8.
        EXPECT_EQ(box->Arrow()->Position(), QPointF(8, std::trunc(c.Height / 2 - 3)));
        EXPECT_EQ(box->DropDown()->Position(), QPointF(0, c.Height));
        EXPECT_EQ(box->DropDown()->Width(), 200);
        EXPECT_FALSE(box->DropDown()->IsShow());
        EXPECT_TRUE(List(box)->IsInComboBoxChild);
        EXPECT_EQ(List(box)->InterlaceColor, 0xFFFFFFFFu);
        EXPECT_TRUE(box->Input()->Locked());
        EXPECT_TRUE(box->Btn()->Locked());
        EXPECT_FALSE(box->CanCreate());
        EXPECT_EQ(box->EditMode(), emCreateDeleteChildDeny);
        // The selected row shows in the input.
        EXPECT_EQ(box->Input()->Text(), QStringLiteral("Item 1"));
        // A complete box takes no more children.
        EXPECT_EQ(box->CreateNewCom(QStringLiteral("Label"), QPointF(0, 0), false, QString()), nullptr);
        // The three are the input, the button and the list. The refused label must not have been
        // added. The arrow is placed relative to the button and does not count here.
        EXPECT_EQ(box->Items().size(), 3);
    }
}

TEST_F(ComboBoxTest, ListHeightFollowsRowsAndRowHeight)
{
    TCompositeComboBox *box = Box();
    TComboListStandIn *list = List(box);
    list->GetItemHeight()->SetValue(24);
    list->GetItemHeight()->SetMin(4);
    TRange rows(3, 1, 20, 1);
    box->SetRowCount(&rows);
    // Three rows of 24 make 72, and the visible border adds 2.
    EXPECT_EQ(box->DropDown()->Height(), 74);
    // A row lower than the box grows to the box's height when fitted.
    list->GetItemHeight()->SetValue(10);
    box->FitDropDownHeight();
    // The row height of 10 is raised to the box's 24, so the list is again 3 * 24 + 2 = 74 high.
    EXPECT_EQ(list->GetItemHeight()->Value(), 24);
    EXPECT_EQ(box->DropDown()->Height(), 74);
    box->SetBorderVisible(false);
    box->FitDropDownHeight();
    // Without the border the 2 extra units go and the bare 72 of the rows remains.
    EXPECT_EQ(box->DropDown()->Height(), 72);
}

TEST_F(ComboBoxTest, RowsAreHitByOffsetAndAZeroRowHeightHitsNothing)
{
    TCompositeComboBox *box = Box();
    TComboListStandIn *list = List(box);
    // The list starts hidden, and a hidden list ignores SelectRowAt, so it is shown before the
    // offsets are tried.
    box->DropDown()->SetVisible(true);
    list->GetItemHeight()->SetValue(20);
    // The cases build on each other. With rows of 20, offset 45 gives row 2 and 39.9 gives row 1.
    // Offset 60 would be a fourth row and -3 lies above the first, so both must leave the 1 set by
    // the case before them. Reordering the cases changes what they prove.
    struct Case
    {
        float Offset;
        int Selected;
    } cases[] = {{45, 2}, {0, 0}, {39.9f, 1}, {60, 1}, {-3, 1}};
    for (const Case &c : cases) {
        box->SelectRowAt(c.Offset);
        EXPECT_EQ(list->GetSelectedIndex(), c.Selected) << c.Offset;
    }
    EXPECT_EQ(box->Input()->Text(), QStringLiteral("Item 2"));
    list->GetItemHeight()->SetValue(0);
    // At a height of 20 this offset picked row 2, so a selection that stays 1 shows that a zero
    // height stops the pick rather than being divided by.
    box->SelectRowAt(45);
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    // A hidden list takes no pick.
    list->GetItemHeight()->SetValue(20);
    box->DropDown()->SetVisible(false);
    box->SelectRowAt(0);
    EXPECT_EQ(list->GetSelectedIndex(), 1);
}

TEST_F(ComboBoxTest, TextIsTheListsRowsAndTheTextRowIsHidden)
{
    TCompositeComboBox *box = Box();
    EXPECT_EQ(box->GetInputText(), QStringLiteral("Item 1\nItem 2\nItem 3"));
    EXPECT_EQ(box->GetInputPropName(), QStringLiteral("Text"));
    EXPECT_TRUE(box->IsMultiLineInput());
    // The second row is selected first so that the replacement text can show the index being kept:
    // row 1 of the new text is "Green", and the input follows it.
    List(box)->SetSelectedIndex(1);
    box->SetInputText(QStringLiteral("Red\nGreen"));
    EXPECT_EQ(List(box)->GetRows(), (QStringList{"Red", "Green"}));
    EXPECT_EQ(box->GetComponentPropValue(QStringLiteral("Text")).toString(), QStringLiteral("Red\nGreen"));
    EXPECT_EQ(box->Input()->Text(), QStringLiteral("Green"));
    // Fewer rows than the selected one: nothing stays selected.
    box->SetText(QStringLiteral("Only"));
    EXPECT_EQ(List(box)->GetSelectedIndex(), -1);
    box->SetPropInitiaToInspector();
    // The lookup falls back to true, so the check passes only if the "Text" row was explicitly
    // recorded as hidden; an inspector that was told nothing would fail it.
    EXPECT_FALSE(Worker.Editor.Shown.value(QStringLiteral("Text"), true));
}

TEST_F(ComboBoxTest, StylesReachInputAndListButTheListTextStaysBlack)
{
    TCompositeComboBox *box = Box();
    box->SetTextColor(0xFFFF0000);
    box->SetTextSize(17);
    box->SetTextFontFamily(QStringLiteral("Roboto"));
    TFontStylesEnum bold;
    bold.SetFontStyles(TFontStyles(fsBold));
    box->SetStylesEnum(&bold);
    EXPECT_EQ(box->Input()->TextColor(), 0xFFFF0000u);
    EXPECT_EQ(box->Input()->TextSize(), 17);
    EXPECT_TRUE(box->Input()->GetTextFontStyles().testFlag(fsBold));
    // Of the text settings, colour is the one that stops at the input. Size and bold are passed to
    // the list as well, as the next two checks show.
    EXPECT_EQ(List(box)->TextColor(), 0xFF000000u);
    EXPECT_EQ(List(box)->TextSize(), 17);
    EXPECT_TRUE(List(box)->GetTextFontStyles().testFlag(fsBold));
    EXPECT_TRUE(box->GetStylesEnum()->FontStyles().testFlag(fsBold));
    box->SetColor(0xFF00FF00);
    EXPECT_EQ(box->Input()->GetColor(), 0xFF00FF00u);
    EXPECT_EQ(box->Btn()->GetColor(), 0xFF00FF00u);
    EXPECT_NE(List(box)->GetColor(), 0xFF00FF00u);
}

// ---------------------------------------------------------------- editing in the editor

TEST_F(ComboBoxTest, EditingShowsTheListBelowOrAboveWhenThePageEndsBelow)
{
    Root->SetSize(800, 600);
    TCompositeComboBox *low = Box(QPointF(100, 560));
    TCompositeComboBox *high = Box(QPointF(100, 50));
    // Five rows of 24 plus the border give a list of 122. Under the box at 50 it ends at 50 + 24 +
    // 122 = 196, inside the page. Under the box at 560 it would end at 706, past the page's 600,
    // so that one has to open upwards.
    TRange rows(5, 1, 20, 1);
    for (TCompositeComboBox *b : {low, high}) {
        List(b)->GetItemHeight()->SetValue(24);
        b->SetRowCount(&rows);
    }
    high->SetIsEditing(true);
    EXPECT_EQ(high->PopupDirection(), TCompositeComboBox::pdDown);
    EXPECT_TRUE(high->DropDown()->Visible());
    // While editing, the box grows to enclose its list, here 24 + 122 = 146. Ending the edit must
    // give back the plain 24.
    EXPECT_EQ(high->Height(), 24 + high->DropDown()->Height());
    EXPECT_EQ(high->DropDown()->Y(), 24);
    EXPECT_TRUE(List(high)->IsChangePropInspector);
    high->SetIsEditing(false);
    EXPECT_EQ(high->Height(), 24);
    EXPECT_FALSE(List(high)->IsChangePropInspector);

    low->SetIsEditing(true);
    EXPECT_EQ(low->PopupDirection(), TCompositeComboBox::pdUp);
    // The box itself has to move up to make room for the list at its top, so its own Y is no use
    // here. What must not move is the input as seen on the page, hence the absolute position
    // measured from the root's top.
    EXPECT_EQ(low->Input()->AbsoluteRect().top(), 560 + Root->AbsoluteRect().top()) << "the input stays";
    EXPECT_EQ(low->DropDown()->Y(), 0);
    low->SetIsEditing(false);
    // Ending the edit undoes the move as well as the growth; otherwise each edit would shift the
    // box up the page.
    EXPECT_EQ(low->Y(), 560);
    EXPECT_EQ(low->Height(), 24);
    EXPECT_EQ(low->PopupDirection(), TCompositeComboBox::pdDown);
}

TEST_F(ComboBoxTest, APressOnTheEditedListPicksTheRow)
{
    TCompositeComboBox *box = Box();
    List(box)->GetItemHeight()->SetValue(24);
    box->SetIsEditing(true);
    List(box)->MouseDown(TMouseButton::mbLeft, {}, 10, 60);
    EXPECT_EQ(List(box)->GetSelectedIndex(), 2);
    EXPECT_EQ(box->Input()->Text(), QStringLiteral("Item 3"));
}

// ---------------------------------------------------------------- preview

TEST_F(ComboBoxTest, TheListOpensOverThePageAndAPickClosesIt)
{
    TCompositeComboBox *box = Box(QPointF(100, 100));
    TComboListStandIn *list = List(box);
    list->GetItemHeight()->SetValue(24);
    SetPreview(true);
    EXPECT_FALSE(list->HasMouseDownHandler()) << "the editor's row pick is off in the preview";
    Press(box, 20, 10);
    ASSERT_TRUE(box->IsOpen());
    // The open list is moved from the box to the root, and its position changes to page
    // coordinates: the box's 100 plus its height of 24 gives 124.
    EXPECT_EQ(box->DropDown()->ParentControl(), Root.get());
    EXPECT_TRUE(box->DropDown()->Visible());
    EXPECT_TRUE(box->DropDown()->HitTest());
    EXPECT_EQ(box->DropDown()->Position(), QPointF(100, 124));
    EXPECT_TRUE(box->IsHooked());
    // Still saved inside the box while it shows over the page.
    const QString xml = PageXml(Root.get());
    // One occurrence shows the list is not written twice, once for the root and once for the box,
    // while the root is its parent.
    EXPECT_EQ(xml.count(QStringLiteral("controlTypeID=\"List\"")), 1);
    EXPECT_LT(xml.indexOf(QStringLiteral("CompositeComboBox")), xml.indexOf(QStringLiteral("controlTypeID=\"List\"")));

    // The root handlers take page coordinates, so the point inside the list is converted first. 30
    // / 24 is 1.25, which is row 1, the second row.
    const QPointF onRow2 = box->DropDown()->LocalToAbsolute(QPointF(30, 30));
    box->HandleRootMouseUp(onRow2);
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    EXPECT_EQ(box->Input()->Text(), QStringLiteral("Item 2"));
    // The pick takes effect at once, but the closing is checked only after the animation clock has
    // moved. The closings further down are checked without a clock step.
    AniClock().Advance(1);
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(box->DropDown()->ParentControl(), box);
    EXPECT_FALSE(box->DropDown()->Visible());

    // A press outside closes an open list; a wheel turn anywhere too.
    Press(box, 20, 10);
    ASSERT_TRUE(box->IsOpen());
    // This point lies outside both the box, which spans 100 to 300 across, and the list below it.
    box->HandleRootMouseDown(QPointF(700, 500));
    EXPECT_FALSE(box->IsOpen());
    Press(box, 20, 10);
    ASSERT_TRUE(box->IsOpen());
    box->HandleRootMouseWheel();
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(box->DropDown()->ParentControl(), box);
    // The preview ends with the list open: it comes back into the box.
    Press(box, 20, 10);
    ASSERT_EQ(box->DropDown()->ParentControl(), Root.get());
    SetPreview(false);
    EXPECT_EQ(box->DropDown()->ParentControl(), box);
    EXPECT_EQ(box->DropDown()->Position(), QPointF(0, 24));
    EXPECT_FALSE(box->IsHooked());
    EXPECT_FALSE(box->IsWheelHooked());
}

TEST_F(ComboBoxTest, AListThatWouldLeaveThePageOpensAboveABoxInTheLowerHalf)
{
    Root->SetSize(800, 600);
    TCompositeComboBox *box = Box(QPointF(100, 500));
    List(box)->GetItemHeight()->SetValue(24);
    TRange rows(5, 1, 20, 1);
    box->SetRowCount(&rows);
    SetPreview(true);
    // The height is fitted before it is read, so that h is the height the list opens with. Five
    // rows make 122 and the list would end at 646 on a page of 600, so it opens at 500 - 122 =
    // 378.
    box->FitDropDownHeight();
    const float h = box->DropDown()->Height();
    Press(box, 20, 10);
    ASSERT_TRUE(box->IsOpen());
    EXPECT_EQ(box->DropDown()->Position(), QPointF(100, 500 - h));
}

TEST_F(ComboBoxTest, TypedTextChangesTheRowUntilThePreviewEnds)
{
    // Typing can end in two ways: by a press outside, which writes the text into the row, or by
    // the preview ending while the edit is still open. Both must leave the original rows. Each
    // round takes a new root so nothing typed carries over.
    for (bool endTypingFirst : {true, false}) {
        SCOPED_TRACE(endTypingFirst);
        NewRoot();
        TCompositeComboBox *box = Box(QPointF(100, 100));
        // With this off, the same press opens the list instead, so it decides between typing and
        // choosing.
        box->SetCanInput(true);
        TComboListStandIn *list = List(box);
        list->SetSelectedIndex(1);
        SetPreview(true);
        Press(box, 20, 10);
        ASSERT_TRUE(box->IsInput());
        EXPECT_FALSE(box->IsOpen()) << "typing, not choosing";
        QLineEdit *edit = box->TypingEdit();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->objectName(), QStringLiteral("previeweditstyle"));
        EXPECT_EQ(edit->text(), QStringLiteral("Item 2"));
        // During typing the text lives in the line edit and the input is empty, so code that needs
        // the current text must not read it from the input then.
        EXPECT_TRUE(box->Input()->Text().isEmpty());
        // The line edit opens with "Item 2" in it; without clearing, the keys would be added to
        // that text.
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("abc"));
        // A second press inside the input keeps what was typed.
        Press(box, 20, 10);
        EXPECT_EQ(edit->text(), QStringLiteral("abc"));
        if (endTypingFirst) {
            box->HandleRootMouseDown(QPointF(700, 500));
            EXPECT_FALSE(box->IsInput());
            EXPECT_EQ(list->GetRows(), (QStringList{"Item 1", "abc", "Item 3"}));
            EXPECT_EQ(box->Input()->Text(), QStringLiteral("abc"));
        }
        SetPreview(false);
        // Leaving the preview restores the rows, the selected index and the input's text together.
        // In the second round the open edit is dropped without its "abc" reaching the rows.
        EXPECT_EQ(list->GetRows(), (QStringList{"Item 1", "Item 2", "Item 3"}));
        EXPECT_EQ(list->GetSelectedIndex(), 1);
        EXPECT_EQ(box->Input()->Text(), QStringLiteral("Item 2"));
        EXPECT_EQ(box->TypingEdit(), nullptr);
        EXPECT_TRUE(list->HasMouseDownHandler());
    }
}

TEST_F(ComboBoxTest, HooksAndTheOpenListGoWithTheBox)
{
    TFormUIManager *hooks = RootUI()->Manager();
    // The hook manager is shared, so the test compares with the count taken before the box existed
    // instead of expecting fixed numbers.
    const int before = hooks->MouseDownHookCount();
    TCompositeComboBox *box = Box();
    SetPreview(true);
    Press(box, 20, 10);
    ASSERT_TRUE(box->IsOpen());
    EXPECT_EQ(hooks->MouseDownHookCount(), before + 1);
    // A QPointer turns null when its object is destroyed. At this moment the list is a child of
    // the root, so freeing the box's own children would not be enough to free it.
    QPointer<TBrimComponent> list = box->DropDown();
    // Freed while its list shows over the page: the list goes with it.
    Root->DeleteCom2(box, false, false, false);
    EXPECT_TRUE(list.isNull());
    EXPECT_EQ(hooks->MouseDownHookCount(), before);
    EXPECT_EQ(Root->Items().size(), 0);
}

// ---------------------------------------------------------------- page XML

TEST_F(ComboBoxTest, PageXmlRoundTripsAndBadValuesReadSafely)
{
    TCompositeComboBox *box = Box();
    box->SetCanInput(true);
    TRange rows(7, 1, 20, 1);
    box->SetRowCount(&rows);
    box->SetTextFontFamily(QStringLiteral("Roboto Condensed"));
    QString first;
    auto *copy = dynamic_cast<TCompositeComboBox *>(RoundTrip(box, &first));
    ASSERT_NE(copy, nullptr);
    // The space in the font name is stored as a plus sign and must come back as a space, which the
    // check on the copy confirms.
    for (const char *part : {"<rowCount>7</rowCount>", "<canInput>True</canInput>", "<baseHeight>24</baseHeight>",
                             "family=\"Roboto+Condensed\""})
        EXPECT_TRUE(first.contains(QLatin1String(part))) << part << " in " << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("<textStyles>")));
    EXPECT_EQ(copy->RowCount()->Value(), 7);
    EXPECT_TRUE(copy->CanInput());
    EXPECT_EQ(copy->TextFontFamily(), QStringLiteral("Roboto Condensed"));
    EXPECT_FALSE(copy->CanCreate());

    TBrimComponent *odd = LoadXml(QStringLiteral(
        "<control controlID=\"B\" controlTypeID=\"CompositeComboBox\" x=\"0\" y=\"0\" w=\"200\" h=\"24\" zOrder=\"0\">"
        "<rowCount>0</rowCount><textStyles>[fsWavy]</textStyles></control>"));
    auto *bad = dynamic_cast<TCompositeComboBox *>(odd);
    ASSERT_NE(bad, nullptr);
    // Zero lies below the range's minimum of 1 and is raised to it. The unknown style name is
    // skipped, leaving an empty set, and the absent baseHeight still ends up as 24.
    EXPECT_EQ(bad->RowCount()->Value(), 1);
    EXPECT_EQ(bad->FontStyles(), TFontStyles());
    EXPECT_EQ(bad->BaseHeight(), 24);
}

// ---------------------------------------------------------------- in-place editor with undo

class ComboBoxWorkerTest : public workerfixture::WorkerTest
{
};

TEST_F(ComboBoxWorkerTest, TheInPlaceEditorWritesTheRowsAsOneUndoStep)
{
    MakeWorker(MtDesktop);
    TBrimPage *page = MakePage(QStringLiteral("P1"), QSize(1024, 768));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    auto *box = dynamic_cast<TCompositeComboBox *>(
        Worker->RootGroup()->CreateNewCom(QStringLiteral("CompositeComboBox"), QPointF(20, 20), true, QString()));
    ASSERT_NE(box, nullptr);
    auto *list = dynamic_cast<TComboListStandIn *>(box->DropDown());
    ASSERT_NE(list, nullptr);
    // ShowTextInputer takes no component, so the box has to be selected before the call.
    Worker->RootGroup()->SelOneItem(box);
    Worker->ShowTextInputer();
    TBrimTextInputer *inputer = Worker->TextInputer();
    ASSERT_TRUE(inputer && inputer->IsShown());
    // Either line ending is accepted, since only the rows themselves matter here.
    EXPECT_EQ(inputer->GetCurrentText().split(QRegularExpression(QStringLiteral("\r?\n"))),
              (QStringList{"Item 1", "Item 2", "Item 3"}));
    // Taken after the box was created, so that the creation is not counted among the steps of the
    // edit.
    const int before = Worker->UndoManager()->CurrentPage()->Header();
    inputer->CurrentInputer()->SetText(QStringLiteral("North\nSouth"));
    // Closing with CommitResult is what writes the text to the rows. Replacing three rows by two
    // must add a single step, and the first row stays selected, so the input shows "North".
    inputer->Close(TBrimTextInputer::CommitResult);
    EXPECT_EQ(list->GetRows(), (QStringList{"North", "South"}));
    EXPECT_EQ(box->Input()->Text(), QStringLiteral("North"));
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Header(), before + 1);
    // The list pointer taken before the edit is used again after undo and redo, so both must
    // change the existing list rather than replace the component.
    Worker->UndoManager()->Undo();
    EXPECT_EQ(list->GetRows(), (QStringList{"Item 1", "Item 2", "Item 3"}));
    Worker->UndoManager()->Redo();
    EXPECT_EQ(list->GetRows(), (QStringList{"North", "South"}));
}

} // namespace
