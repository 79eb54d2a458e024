// The per-state popup: opening and closing by the state button, one line per
// supported state, switching a state on and off and where the popup lies.
#include "basic/BasicFixture.h"
#include "components/core/UBrimComStates.h"
#include "properties/UBrimInteractiveStatePopupPanel.h"
#include "properties/UBrimPropertyBuilder.h"
#include "properties/UBrimPropertyControl.h"
#include "properties/colors/BrimColorboxs.h"

#include <QTest>

namespace {

// A flat copy of one change event. The state's fields are copied at the time of the call because
// the same state object can change later: after a check and an uncheck, the first record must
// still say Checked. The callback fills the fields by position, so their order matters.
struct TStateChange
{
    QString PropName;
    QVariant Value;
    QString StateType;
    bool Checked;
    bool HasUndo;
    bool IsUpdateSelection;
};

// The popup manager is one shared instance, so SetUp lends it a form, a selected button and a
// callback, and TearDown takes all three back before the next test.
class PropStatePopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Page = std::make_unique<basictest::TBasicPage>();
        Button = Page->Create(QStringLiteral("Button"));
        ASSERT_NE(Button, nullptr);
        Button->setProperty("Color", QVariant::fromValue<quint32>(0xFF336699));
        Form = std::make_unique<QWidget>();
        Form->resize(800, 600);
        Source = new TStateButton(Form.get());
        // The button covers y 100 to 116, so Open's default position of (100, 116) is its lower
        // left corner.
        Source->setGeometry(100, 100, 16, 16);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        M = TBrimPropStateManager::I();
        M->SetHostForm(Form.get());
        M->Builder()->SetCurrentComList({Button});
        // Only records the event and stores nothing, so a value later found in a state was put
        // there by the popup itself.
        M->Builder()->OnPropertyValueChange = [this](const TBrimComList &, const QString &n, const QVariant &v,
                                                     TBrimComState *s, TUndoValuePtr u, bool sel) {
            Changes.append({n, v, s ? s->StateType() : QString(), s && s->IsChecked(), bool(u), sel});
        };
    }
    void TearDown() override
    {
        // Closing comes first, while the form and the button still exist. The manager then has to
        // let go of the component list, of the callback, which captures this fixture, and of the
        // form before they are destroyed.
        M->Close();
        M->Builder()->SetCurrentComList({});
        M->Builder()->ClearPropObjects();
        M->Builder()->OnPropertyValueChange = nullptr;
        M->SetHostForm(nullptr);
        Form.reset();
        Page.reset();
    }
    void Open(const char *AProp, QPointF APos = QPointF(100, 116))
    {
        auto obj = std::make_unique<TBrimPropObject>(QLatin1String(AProp));
        Source->SetPropObject(obj.get());
        // The source button was given a raw pointer. Moving the unique_ptr into the list leaves
        // the object at its address and keeps it alive until after the form is gone.
        SourceObjects.push_back(std::move(obj));
        M->Popup(QLatin1String(AProp), Source, APos);
    }

    std::unique_ptr<basictest::TBasicPage> Page;
    TBrimComponent *Button = nullptr;
    std::unique_ptr<QWidget> Form;
    TStateButton *Source = nullptr;
    std::vector<std::unique_ptr<TBrimPropObject>> SourceObjects;
    TBrimPropStateManager *M = nullptr;
    QList<TStateChange> Changes;
};

TEST_F(PropStatePopupTest, TheSameButtonOpensAndClosesAnotherPropertyReopens)
{
    Open("Color");
    EXPECT_TRUE(M->IsPopup());
    EXPECT_EQ(M->PropertyName(), QStringLiteral("Color"));
    // The same property from the same button works as a toggle, so this call closes the popup.
    // Further down, BorderColor is opened while Color is still up, and that replaces the popup
    // instead of closing it.
    Open("Color");
    EXPECT_FALSE(M->IsPopup());
    Open("Color");
    Open("BorderColor");
    EXPECT_TRUE(M->IsPopup());
    EXPECT_EQ(M->PropertyName(), QStringLiteral("BorderColor"));
}

TEST_F(PropStatePopupTest, NoComponentsNoPopup)
{
    M->Builder()->SetCurrentComList({});
    Open("Color");
    EXPECT_FALSE(M->IsPopup());
}

TEST_F(PropStatePopupTest, UnstoredStatesShowUncheckedWithTheCurrentValueAndDisabledEditors)
{
    Open("Color");
    const QList<TStateCheckBox *> boxes = M->StateCheckBoxes();
    ASSERT_EQ(boxes.size(), Button->StatesSupported().size());
    ASSERT_EQ(boxes.size(), 2);
    for (TStateCheckBox *box : boxes)
    {
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(box->PropLayout->isEnabled());
        // The component stores no state yet, but each line still has a state object to edit,
        // unchecked and showing the component's own colour.
        ASSERT_NE(box->Obj->State(), nullptr);
        EXPECT_FALSE(box->Obj->State()->IsChecked());
        auto *colour = box->PropLayout->findChild<TVxComboColorBox *>();
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->Color(), 0xFF336699u);
    }
    // Lines follow the order of StatesSupported, which lets other tests take the first box as the
    // mouse-over state.
    EXPECT_EQ(boxes[0]->Obj->State()->StateType(), Button->StatesSupported()[0].StateType);
    EXPECT_TRUE(Changes.isEmpty());
}

TEST_F(PropStatePopupTest, CheckingAndUncheckingRaiseOneChangeEachWithTheState)
{
    Open("Color");
    TStateCheckBox *box = M->StateCheckBoxes().first();
    box->setChecked(true);
    ASSERT_EQ(Changes.size(), 1);
    EXPECT_EQ(Changes[0].PropName, QStringLiteral("Color"));
    EXPECT_EQ(Changes[0].StateType, StateMouseOver);
    EXPECT_TRUE(Changes[0].Checked);
    EXPECT_EQ(Changes[0].Value.toUInt(), 0xFF336699u);
    // The popup passes no undo value of its own and does not ask for the selection to be updated.
    EXPECT_FALSE(Changes[0].HasUndo);
    EXPECT_FALSE(Changes[0].IsUpdateSelection);
    EXPECT_TRUE(box->PropLayout->isEnabled());
    box->setChecked(false);
    ASSERT_EQ(Changes.size(), 2);
    EXPECT_FALSE(Changes[1].Checked);
}

TEST_F(PropStatePopupTest, EditingAStateValueStoresItInTheStateFirst)
{
    Open("Color");
    TStateCheckBox *box = M->StateCheckBoxes().first();
    box->setChecked(true);
    auto *colour = box->PropLayout->findChild<TVxComboColorBox *>();
    // Plays a finished colour edit. Checking the box already raised Changes[0], so this edit has
    // to be Changes[1].
    colour->UpdateColor(nullptr, 0xFFFF0000, false, cmChanged);
    ASSERT_EQ(Changes.size(), 2);
    EXPECT_EQ(Changes[1].StateType, StateMouseOver);
    EXPECT_FALSE(Changes[1].IsUpdateSelection);
    // The colour has its top bit set and reads as -65536 in a signed int; the cast compares the
    // same 32 bits as unsigned.
    EXPECT_EQ(quint32(box->Obj->State()->Value().toInt()), 0xFFFF0000u);
}

TEST_F(PropStatePopupTest, StoredStateShowsCheckedWithItsValueAndColoursTheFlag)
{
    auto *stored = new TBrimComState(QStringLiteral("Color"), StateMouseDown);
    stored->SetIsChecked(true);
    stored->SetValue(QVariant::fromValue<quint32>(0xFF00FF00));
    Button->States().Add(stored);
    Open("Color");
    const QList<TStateCheckBox *> boxes = M->StateCheckBoxes();
    ASSERT_EQ(boxes.size(), 2);
    // Picks the line by its state type, so this test does not depend on the order of the two
    // boxes.
    TStateCheckBox *down = boxes[0]->Obj->State()->StateType() == StateMouseDown ? boxes[0] : boxes[1];
    EXPECT_TRUE(down->isChecked());
    EXPECT_TRUE(down->PropLayout->isEnabled());
    EXPECT_EQ(down->PropLayout->findChild<TVxComboColorBox *>()->Color(), 0xFF00FF00u);
    M->Close();
    // The flag tells whether the property has a stored state: Color has one, while BorderColor,
    // opened next from the same button, has none and turns it grey.
    EXPECT_EQ(Source->GlyphName(), QStringLiteral("state_flag"));

    Open("BorderColor");
    M->Close();
    EXPECT_EQ(Source->GlyphName(), QStringLiteral("state_flag_grey"));
}

TEST_F(PropStatePopupTest, PopupStaysInsideTheForm)
{
    // The form is 800 by 600. At y 116 the popup fits below; y 590 leaves only 10 pixels, so it
    // must go above. At x 700 a width of 280 would reach 980, so it has to shift left until its
    // right edge is at 796 or less.
    struct TCase
    {
        QPointF Pos;
        bool Above;
    } cases[] = {{QPointF(100, 116), false}, {QPointF(100, 590), true}, {QPointF(700, 116), false}};
    for (const TCase &c : cases)
    {
        // Labels a failure with its case: (100, 116) is traced as 100116.
        SCOPED_TRACE(c.Pos.x() * 1000 + c.Pos.y());
        Open("Color", c.Pos);
        TMainPanel *panel = M->MainPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->width(), 280);
        // QRect::right() is one less than x plus width, hence the 1 added to get the true edge.
        EXPECT_LE(panel->geometry().right() + 1, 800 - 4);
        if (c.Above)
        {
            EXPECT_LT(panel->geometry().bottom(), c.Pos.y());
            EXPECT_EQ(panel->CalloutPosition(), TCalloutPosition::Bottom);
        }
        else
        {
            EXPECT_EQ(panel->y(), int(c.Pos.y()));
            EXPECT_EQ(panel->CalloutPosition(), TCalloutPosition::Top);
        }
        M->Close();
    }
}

TEST_F(PropStatePopupTest, AClickOutsideClosesAClickInsideDoesNot)
{
    Open("Color");
    TMainPanel *panel = M->MainPanel();
    const QPoint inside = panel->geometry().center();
    M->FormMouseDown(nullptr, Qt::LeftButton, {}, inside.x(), inside.y());
    EXPECT_TRUE(M->IsPopup());
    // This point lies within the button's 16 by 16 square. If the press closed the popup, the
    // button's own click would find it closed and open it again, so the button could never close
    // it.
    M->FormMouseDown(nullptr, Qt::LeftButton, {}, 104, 104); // on the state button
    EXPECT_TRUE(M->IsPopup());
    M->FormMouseDown(nullptr, Qt::LeftButton, {}, 5, 590);
    EXPECT_FALSE(M->IsPopup());
}

} // namespace
