// The property area on a real worker: which rows a selection shows, edits
// travelling to the worker as one undo step, remembered sections, the
// text block and the tabs.
#include "PropsWorkerFixture.h"
#include "support/UserInput.h"

#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VxAccordion.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UProjectEvents.h"
#include "properties/FrameComLayout.h"
#include "properties/FramePropNavigateBar.h"
#include "properties/UBrimPropConsts.h"
#include "properties/UBrimPropertyControl.h"
#include "properties/UBrimPropertyPanel.h"
#include "properties/UPageLinkPanel.h"
#include "properties/UPropPanelContainer.h"

#include <QTest>

namespace {

using propsfixture::Control;

// Each test gets a fresh desktop worker, a page of six controls and a visible container. The
// change callback notes the property name in Edits and goes no further unless the test has
// assigned ApplyEdit, so a raised change can be told apart from a changed component.
class PropPanelsTest : public propsfixture::PropsWorkerTest
{
protected:
    void SetUp() override
    {
        PropsWorkerTest::SetUp();
        TPropMap::Init();
        // Both options outlive a single test, and tests below change them: one stores a collapsed
        // section, another leaves PtLink as the remembered tab. They are reset before NewContainer
        // so that the panels start from a known state.
        GetAppOption()->Worker.PropPanelCategoryExpandState.Clear();
        GetAppOption()->Properties.ComPropertiesShow = PtProperty;
        MakeWorker(MtDesktop);
        // Later checks depend on these numbers: S1 has X 10 and width 100, while S2 starts at X
        // 200 so that aligning it to the left is a visible move.
        Page = LoadControls({Control("S1", "Shape", 10, 10, 100, 60), Control("S2", "Shape", 200, 10, 80, 40),
                             Control("L", "Label", 10, 100, 80, 20), Control("R", "RadioButtonGroup", 10, 200, 120, 60),
                             Control("B", "Button", 300, 300, 80, 30),
                             Control("I", "Image", 400, 10, 80, 80)});
        NewContainer();
    }
    void TearDown() override
    {
        // The container was given the worker, so it goes first; the base TearDown then releases
        // the render host the worker was made on.
        Box.reset();
        PropsWorkerTest::TearDown();
    }
    void NewContainer()
    {
        // Destroys the old container before the next one is constructed. With the assignment below
        // alone, the new container would be built while the old one still existed.
        Box.reset();
        Box = std::make_unique<TBrimPropPanelContainer>();
        Box->resize(280, 900);
        Box->SetPageWorker(Worker);
        Box->SetOnPropertyValueChangeEvents(
            [this](const TBrimComList &AComs, const QString &AName, const QVariant &AValue, TBrimComState *AState,
                   TUndoValuePtr AUndo, bool AIsUpdateSelection) {
                Edits << AName;
                if (ApplyEdit)
                    ApplyEdit(AComs, AName, AValue, AState, AUndo, AIsUpdateSelection);
            });
        Box->show();
    }
    // Select changes the selection in the worker's root group as well as returning it, so panels
    // and worker act on the same components.
    void Show(const QStringList &AIDs) { Box->LoadComProperties(Page, Select(AIDs)); }

    // The names of a panel's visible rows, in order.
    static QStringList VisibleRows(TBrimPropPanelBase *APanel)
    {
        QStringList r;
        // isHidden reports the row's own state. A row still counts here when only one of its
        // parents is not showing.
        for (TPropLayout *row : APanel->Rows())
            if (!row->isHidden())
                r << row->objectName();
        return r;
    }
    static QStringList Sections(TBrimPropPanelBase *APanel)
    {
        QStringList r;
        // Folded-away sections stay in Items with a height of 0, so the height, not membership of
        // the list, tells whether a section is shown.
        for (TVxAccordionItem *s : APanel->Items)
            if (s->height() > 0)
                r << s->ID;
        return r;
    }
    // Finds the editor through the panel's control cache. A null result means either that no entry
    // has this name or that its control is of another class than T.
    template <class T>
    static T *EditorOf(TBrimPropPanelBase *APanel, const QString &AName)
    {
        for (const auto &c : APanel->PropControlCacheList())
            if (c->Name == AName)
                return qobject_cast<T *>(c->Control);
        return nullptr;
    }

    // Owned by the base fixture's Pages.
    TBrimPage *Page = nullptr;
    std::unique_ptr<TBrimPropPanelContainer> Box;
    // Grows for the whole test; neither Show nor NewContainer clears it.
    QStringList Edits;
    TBrimPropValueChangeEvent ApplyEdit;
};

TEST_F(PropPanelsTest, OneShapeFillsPositionSizeAndCommonPanels)
{
    Show({"S1"});
    EXPECT_EQ(VisibleRows(Box->PositionPanel()), (QStringList{"X", "Y"}));
    EXPECT_EQ(VisibleRows(Box->SizePanel()), (QStringList{"Width", "Height"}));
    const QStringList common = VisibleRows(Box->CommonPropPanel());
    EXPECT_FALSE(common.isEmpty());
    // The first four already have rows in the position and size panels, and a second row here
    // would give one property two editors.
    for (const char *name : {"X", "Y", "Width", "Height", "LinkEvent", "TextColor"}) {
        EXPECT_FALSE(common.contains(QLatin1String(name))) << name;
    }
    auto *x = EditorOf<TVxSpinBox>(Box->PositionPanel(), "X");
    ASSERT_TRUE(x);
    EXPECT_EQ(x->Value(), 10);
    auto *w = EditorOf<TVxSpinBox>(Box->SizePanel(), "Width");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Value(), 100);
    // the groups appear in the order of their first row
    QStringList firstSeen;
    // Keeps a category only at its first visible row: rows from categories A, A, B, A give A, B,
    // which must equal the list of shown sections.
    for (const QString &name : common) {
        const QString cat = TPropMap::GetItem(name)->CategoryID;
        if (!firstSeen.contains(cat))
            firstSeen << cat;
    }
    EXPECT_EQ(Sections(Box->CommonPropPanel()), firstSeen);
}

TEST_F(PropPanelsTest, AnEditRaisesOneChangeForTheSelection)
{
    Show({"S1", "S2"});
    TBrimComList got;
    QVariant value;
    ApplyEdit = [&](const TBrimComList &AComs, const QString &, const QVariant &AValue, TBrimComState *,
                    TUndoValuePtr, bool) {
        got = AComs;
        value = AValue;
    };
    // The widths start out different, 100 and 80, yet one edit must raise a single event carrying
    // both components, not one event for each. ApplyEdit only copies its arguments here, so the
    // shapes themselves keep their widths.
    EditorOf<TVxSpinBox>(Box->SizePanel(), "Width")->SetValue(160);
    EXPECT_EQ(Edits, QStringList{"Width"});
    EXPECT_EQ(got, (TBrimComList{Com("S1"), Com("S2")}));
    EXPECT_EQ(value.toFloat(), 160.0f);
}

TEST_F(PropPanelsTest, EditingWidthIsOneUndoStepAndTheCanvasFollows)
{
    ApplyEdit = [this](const TBrimComList &AComs, const QString &AName, const QVariant &AValue, TBrimComState *AState,
                       TUndoValuePtr AUndo, bool AIsUpdateSelection) {
        Worker->AssignComPropValue(AComs, AName, AValue, AState, AUndo.get(), AIsUpdateSelection);
    };
    Show({"S1"});
    auto *w = EditorOf<TVxSpinBox>(Box->SizePanel(), "Width");
    ASSERT_TRUE(w);
    TBrimComponent *shape = Com("S1");
    // There may be no undo page before the first edit, which counts as position 0. One step moves
    // Header from 0 to 1; an edit recorded as two steps would give 2 and fail the check below.
    const int before = Worker->UndoManager()->CurrentPage() ? Worker->UndoManager()->CurrentPage()->Header() : 0;
    w->SetValue(160);
    EXPECT_EQ(shape->Width(), 160);
    ASSERT_TRUE(Worker->UndoManager()->CurrentPage());
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Header(), before + 1);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(shape->Width(), 100);
}

TEST_F(PropPanelsTest, ARefreshShowsTheNewValueWithoutRaisingAChange)
{
    Show({"S1"});
    Com("S1")->SetX(42);
    // The component was changed behind the panel's back, so the editor has to be told to fetch 42.
    // If filling the editor counted as user input, the refresh would raise a change of its own,
    // and Edits would not stay empty.
    Box->UpdatePropControlValue({"X"});
    EXPECT_EQ(EditorOf<TVxSpinBox>(Box->PositionPanel(), "X")->Value(), 42);
    EXPECT_TRUE(Edits.isEmpty());
}

TEST_F(PropPanelsTest, HeightRowFollowsTheVerticalSizeMode)
{
    struct TCase
    {
        QStringList Sel;
        bool Width, Height;
    };
    // The rows stay in place and are only disabled. One component without an editable height is
    // enough: R alone and S1 with R both lock Height, while Width stays open in all three cases.
    const QList<TCase> cases = {{{"S1"}, true, true}, {{"R"}, true, false}, {{"S1", "R"}, true, false}};
    for (const TCase &c : cases) {
        Show(c.Sel);
        EXPECT_EQ(Box->SizePanel()->RowOf("Width")->isEnabled(), c.Width) << c.Sel.join(',').toStdString();
        EXPECT_EQ(Box->SizePanel()->RowOf("Height")->isEnabled(), c.Height) << c.Sel.join(',').toStdString();
    }
}

TEST_F(PropPanelsTest, ACollapsedSectionStaysCollapsedAfterARestart)
{
    Show({"S1"});
    TCommonPropertyPanel *common = Box->CommonPropPanel();
    // The second section the shape shows (sections it has no rows for are folded away).
    QList<TVxAccordionItem *> shown;
    for (TVxAccordionItem *s : common->Items)
        if (s->height() > 0)
            shown << s;
    ASSERT_GE(shown.size(), 2);
    TVxAccordionItem *second = shown[1];
    // Copied now, because NewContainer destroys the section that second points to.
    const QString id = second->ID;
    // As a user does: once the section's title is in view.
    const QPoint onBar(6, second->Bar()->height() / 2);
    // A click sent before the layout has settled could land on another widget. The wait ends as
    // soon as the point on the title bar can be hit, and a timeout prints what was in the way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return brim::test::IsUserClickable(second->Bar(), onBar); }, 60000))
        << brim::test::WhyUnclickable(second->Bar(), onBar).toStdString();
    brim::test::UserClick(second->Bar(), Qt::LeftButton, {}, onBar);
    ASSERT_FALSE(second->IsExpand());

    // a restart: the options are read back from their file
    FreeAppOption();
    NewContainer();
    // S2 is a different component of the same type as S1, so the collapsed state must be
    // remembered for more than the one component that was clicked.
    Show({"S2"});
    EXPECT_FALSE(Box->CommonPropPanel()->SectionOf(id)->IsExpand());

    // components of different types: every section open, nothing stored
    Show({"S1", "L"});
    for (TVxAccordionItem *s : Box->CommonPropPanel()->Items) {
        EXPECT_TRUE(s->IsExpand()) << s->ID.toStdString();
    }
    // This click is made while a Shape and a Label are selected together. Had it been stored, the
    // section would come back collapsed when S2 alone is shown.
    TVxAccordionItem *first = Box->CommonPropPanel()->Items[0];
    brim::test::UserClick(first->Bar(), Qt::LeftButton, {}, QPoint(6, first->Bar()->height() / 2));
    Show({"S2"});
    EXPECT_TRUE(Box->CommonPropPanel()->SectionOf(first->ID)->IsExpand());
}

TEST_F(PropPanelsTest, TheTextBlockShowsOnlyWhenEveryComponentHasText)
{
    struct TCase
    {
        QStringList Sel;
        bool Text;
    };
    const QList<TCase> cases = {{{"L"}, true}, {{"L", "B"}, true}, {{"L", "S1"}, true}, {{"L", "I"}, false}};
    for (const TCase &c : cases) {
        Show(c.Sel);
        const char *name = c.Text ? "text" : "no text";
        // isVisibleTo asks whether the widget would be visible if Box were, so the result does not
        // depend on the state of the window.
        EXPECT_EQ(Box->TextFontNamePanel()->isVisibleTo(Box.get()), c.Text) << name;
        EXPECT_EQ(Box->TextPanel2()->isVisibleTo(Box.get()), c.Text) << name;
        // The area above shrinks by 62 pixels, from 172 to 110, when the text block goes, so no
        // gap is left behind.
        EXPECT_EQ(Box->LayoutTopProp()->height(), c.Text ? 172 : 110) << name;
    }
}

TEST_F(PropPanelsTest, AChosenTabIsRememberedASwitchedOneIsNot)
{
    Com("B")->SetXMLStrToLinkList(QStringLiteral("<links><link targetPageID=\"\"/></links>"));
    Show({"B"});
    // TabChosen stands for the user's choice and writes the option. SwitchComPropChildPanel
    // further down changes the tab but leaves PtLink stored, which is why the next Show returns to
    // the link tab.
    Box->TabChosen(PtLink);
    EXPECT_EQ(GetAppOption()->Properties.ComPropertiesShow, PtLink);
    EXPECT_TRUE(Box->PageLinkPanel()->isVisibleTo(Box.get()));
    Box->SwitchComPropChildPanel(PtProperty);
    EXPECT_EQ(GetAppOption()->Properties.ComPropertiesShow, PtLink);
    Show({"B"});
    EXPECT_EQ(Box->CurrentTab(), PtLink);
    EXPECT_TRUE(Box->LayoutInteraction()->isVisibleTo(Box.get()));

    // two components: neither the link list nor its tab content
    Show({"B", "S1"});
    EXPECT_FALSE(Box->LayoutInteraction()->isVisibleTo(Box.get()));
}

TEST_F(PropPanelsTest, NothingSelectedOnTheRootShowsThePageFace)
{
    Show({"S1"});
    // The test goes from component to page and back, so each load has to hide what the previous
    // one showed as well as show its own panels.
    Box->LoadPageProperties(Page);
    ASSERT_TRUE(Box->PagePropertyPanel());
    EXPECT_TRUE(Box->PagePropertyPanel()->isVisibleTo(Box.get()));
    EXPECT_FALSE(Box->SwitchBar()->isVisibleTo(Box.get()));
    EXPECT_FALSE(Box->LayoutProp()->isVisibleTo(Box.get()));
    Show({"S1"});
    EXPECT_FALSE(Box->PagePropertyPanel()->isVisibleTo(Box.get()));
    EXPECT_TRUE(Box->LayoutProp()->isVisibleTo(Box.get()));
}

TEST_F(PropPanelsTest, APageLockOfAPersonalProjectNeverLocks)
{
    TBrimPageLockedMessage locked(false);
    Box->DoObserverNotify(&locked);
    EXPECT_FALSE(Box->LockLayer()->IsLocked());
}

TEST_F(PropPanelsTest, TheLayoutButtonsFollowTheLoadedSelection)
{
    Show({"S1", "S2"});
    for (TVXSpeedButton *b : Box->LayoutPanel()->Buttons()) {
        EXPECT_TRUE(b->isEnabled());
    }
    // S1 is leftmost at X 10, so S2 must move there from 200. ApplyEdit is empty in this test, so
    // the move cannot come from the property change callback; the layout panel reaches the
    // components by another path.
    brim::test::UserClick(Box->LayoutPanel()->Spd_Left, Qt::LeftButton);
    EXPECT_EQ(Com("S2")->X(), 10);
}

} // namespace
