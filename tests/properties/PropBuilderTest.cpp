// The property value builder on a real page worker: which rows a selection
// gets, what the editors show for one and for several components, and the
// change notifications with their undo values.
#include "editor/PageWorkerFixture.h"
#include "components/core/UBrimComText.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VxNumbers.h"
#include "pcommon/language/UMessageID.h"
#include "properties/UBrimControls.h"
#include "properties/UBrimPropConsts.h"
#include "properties/UBrimPropertyBuilder.h"
#include "properties/UBrimPropertyControl.h"
#include "properties/colors/BrimColorboxs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using workerfixture::WorkerTest;

// One recorded call of OnPropertyValueChange. The fields stand in the order of the callback's
// parameters because Show fills the struct with a brace list; moving a field breaks that append or
// silently swaps two values.
struct TChange
{
    TBrimComList Coms;
    QString PropName;
    QVariant Value;
    TBrimComState *State;
    TUndoValuePtr Undo;
    bool IsUpdateSelection;
};

// Plays the part of the property panel. Load puts controls on a page, Show builds the rows for a
// selection, Editor fetches a row's control by property name, and Changes collects what the
// builder reports. The callback only records, so an edit made through an editor is not written to
// the components by this fixture.
class PropBuilderTest : public WorkerTest
{
protected:
    void TearDown() override
    {
        // Rows holds plain pointers to objects that were given the form as parent, so the list is
        // emptied before the form is destroyed. Both steps come before the base class takes down
        // its own part.
        Rows.clear();
        Form.reset();
        WorkerTest::TearDown();
    }

    // A worker showing a page with these controls.
    QList<TBrimComponent *> Load(TBrimPlatform APlatform, const QByteArray &AControls)
    {
        MakeWorker(APlatform);
        TBrimPage *page = MakePage(QStringLiteral("P1"), QSize(1024, 768), AControls);
        // EXPECT rather than ASSERT, because a fatal GoogleTest assertion needs a function that
        // returns void and this one returns the items.
        EXPECT_TRUE(Worker->LoadPage(page, false, false));
        return Worker->RootGroup()->Items();
    }

    // What a panel does on a selection: descriptors, then one row and editor
    // per descriptor, filled.
    void Show(const TBrimComList &AComs)
    {
        // The form is made once and kept, so a second Show in the same test works on the controls
        // of the first.
        if (!Form)
            Form = std::make_unique<QWidget>();
        Builder.ClearPropObjects();
        // The selection has to be set before the build: with an empty one BuildComPropjects raises
        // EBrimError, as the last test checks.
        Builder.SetCurrentComList(AComs);
        Builder.BuildComPropjects();
        // Set before the editors are created and filled. A notification fired by mere filling
        // would therefore land in Changes as well and upset the tests that count exactly one
        // change.
        Builder.OnPropertyValueChange = [this](const TBrimComList &c, const QString &n, const QVariant &v,
                                               TBrimComState *s, TUndoValuePtr u, bool sel) {
            Changes.append({c, n, v, s, u, sel});
        };
        for (TBrimPropObject *obj : Builder.PropObjects())
        {
            // A reference into the hash: an unknown name inserts a null entry, and assigning
            // editor below stores the new control under that name. A name met before keeps its
            // control, which is then just filled again. Nothing may insert into Editors while the
            // reference is in use.
            QWidget *&editor = Editors[obj->PropName()];
            if (!editor)
            {
                auto *row = new TPropLayout(Form.get());
                Rows.append(row);
                editor = Builder.CreatePropControl(row, obj->PropName());
            }
            if (editor)
                Builder.AssignValueToPropControl(editor, obj);
        }
    }
    template <class T> T *Editor(const char *AName)
    {
        // Gives null both when no row has this name and when its control is of another class, so
        // one ASSERT_NE on the result covers both failures.
        return qobject_cast<T *>(Editors.value(QLatin1String(AName)));
    }
    QStringList Names() const
    {
        QStringList names;
        for (const TBrimPropObject *obj : Builder.PropObjects())
            names.append(obj->PropName());
        return names;
    }

    std::unique_ptr<QWidget> Form;
    QList<TPropLayout *> Rows;
    // Keyed by property name and kept from one Show to the next. A test that needs newly created
    // controls has to clear it first.
    QHash<QString, QWidget *> Editors;
    TPropertyValueBuidler Builder;
    // Grows over the whole test and is not emptied by Show, so the counts in the tests include
    // earlier edits.
    QList<TChange> Changes;
};

// Heights are equal while x and width differ in each shape, which gives one common and two mixed
// bounds. Together the shapes reach from 10 to 400 + 140 = 540 across and from 10 to 30 + 50 = 80
// down.
const QByteArray ThreeShapes = R"(<controls>
  <control controlID="S1" controlTypeID="Shape" x="10" y="10" w="100" h="50" zOrder="1"/>
  <control controlID="S2" controlTypeID="Shape" x="200" y="10" w="120" h="50" zOrder="2"/>
  <control controlID="S3" controlTypeID="Shape" x="400" y="30" w="140" h="50" zOrder="3"/>
</controls>)";

TEST_F(PropBuilderTest, OneLabelGetsItsMappedPropertiesInMapOrder)
{
    const auto items = Load(MtDesktop, R"(<controls>
      <control controlID="L1" controlTypeID="Label" x="10" y="10" w="100" h="20" zOrder="1"/></controls>)");
    ASSERT_EQ(items.size(), 1);
    Show({items[0]});
    const QStringList names = Names();
    for (const char *never : {"Name", "Visible", "Position", "Items", "LinkContent", "objectName"}) {
        EXPECT_FALSE(names.contains(QLatin1String(never))) << never;
    }
    for (const char *shown : {"Caption", "X", "Width", "Text", "TextColor"}) {
        EXPECT_TRUE(names.contains(QLatin1String(shown))) << shown;
    }
    // Starting at -1 lets index 0 pass as the first row. The comparison is strict, so two rows
    // with the same index fail as well as rows out of order.
    int last = -1;
    for (const TBrimPropObject *obj : Builder.PropObjects())
    {
        EXPECT_GT(obj->Entry()->Index, last) << obj->PropName().toStdString();
        last = obj->Entry()->Index;
    }
}

TEST_F(PropBuilderTest, MixedSelectionShowsOnlyCommonMappedPropertiesFromTheLastComponent)
{
    const auto items = Load(MtDesktop, R"(<controls>
      <control controlID="B1" controlTypeID="Button" x="10" y="10" w="80" h="30" zOrder="1">
        <controlProperties><caption>Btn</caption></controlProperties></control>
      <control controlID="L1" controlTypeID="Label" x="10" y="60" w="100" h="20" zOrder="2">
        <controlProperties><caption>Lbl</caption></controlProperties></control></controls>)");
    ASSERT_EQ(items.size(), 2);
    // The order of the page's items is not relied on: the two are told apart by type, then passed
    // to Show with the label last on purpose.
    TBrimComponent *button = items[0]->TypeID() == QLatin1String("Button") ? items[0] : items[1];
    TBrimComponent *label = button == items[0] ? items[1] : items[0];
    Show({button, label});
    const QStringList names = Names();
    EXPECT_TRUE(names.contains(QStringLiteral("Caption")));
    EXPECT_FALSE(names.contains(QStringLiteral("ButtonStatus"))); // the button's own
    EXPECT_FALSE(names.contains(QStringLiteral("Visible")));
    for (const QString &n : names)
    {
        // indexOfProperty returns -1 for an unknown name, so each row shown must exist on both
        // classes.
        EXPECT_TRUE(button->metaObject()->indexOfProperty(n.toLatin1()) >= 0) << n.toStdString();
        EXPECT_TRUE(label->metaObject()->indexOfProperty(n.toLatin1()) >= 0) << n.toStdString();
    }
    ASSERT_NE(Editor<QLineEdit>("Caption"), nullptr);
    // The captions differ, so showing "Btn" here would mean that the first component had been read
    // instead of the last.
    EXPECT_EQ(Editor<QLineEdit>("Caption")->text(), label->Caption());
}

TEST_F(PropBuilderTest, PhoneAndTabletProjectsOfferOnlyTheClickTrigger)
{
    struct TCase
    {
        TBrimPlatform Platform;
        int Items;
    } cases[] = {{MtMobile, 1}, {MtPad, 1}, {MtWeb, 3}, {MtDesktop, 3}};
    for (const TCase &c : cases)
    {
        SCOPED_TRACE(int(c.Platform));
        // Without this, Show would find the combo created for the previous platform and reuse it
        // instead of creating one for this project type.
        Editors.clear();
        const auto items = Load(c.Platform, R"(<controls>
          <control controlID="B1" controlTypeID="Button" x="10" y="10" w="80" h="30" zOrder="1"/></controls>)");
        Show({items[0]});
        auto *combo = Editor<TVxComboBox>("LinkEvent");
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->count(), c.Items);
        EXPECT_EQ(combo->itemData(0).toInt(), 0); // the click trigger
    }
}

TEST_F(PropBuilderTest, BoundsOfSeveralComponentsFollowTheMultiSelectionMode)
{
    const auto items = Load(MtDesktop, ThreeShapes);
    ASSERT_EQ(items.size(), 3);

    Worker->Params()->SetMultiComAdjustBoundMode(csmPerCom);
    Show(items);
    ASSERT_NE(Editor<TVxSpinBox>("Width"), nullptr);
    // The widths are 100, 120 and 140, so in this mode there is no common value and the box stays
    // blank; the same goes for x below.
    EXPECT_TRUE(Editor<TVxSpinBox>("Width")->text().isEmpty());
    EXPECT_FALSE(Editor<TVxSpinBox>("Height")->text().isEmpty()); // all 50
    EXPECT_EQ(Editor<TVxSpinBox>("Height")->value(), 50);
    EXPECT_TRUE(Editor<TVxSpinBox>("X")->text().isEmpty());

    Worker->Params()->SetMultiComAdjustBoundMode(csmWhole);
    // The same spin boxes are filled again, so this also checks that a blank box takes a value
    // once the mode changes.
    Show(items);
    EXPECT_EQ(Editor<TVxSpinBox>("Width")->value(), 530); // 10 .. 540
    EXPECT_EQ(Editor<TVxSpinBox>("X")->value(), 10);
    EXPECT_EQ(Editor<TVxSpinBox>("Y")->value(), 10);
    // The group is 70 high, from 10 to 80, although each shape is 50: the third one starts 20
    // lower.
    EXPECT_EQ(Editor<TVxSpinBox>("Height")->value(), 70);
    // The box shows one number for the group but still keeps one entry per component.
    EXPECT_EQ(Editor<TVxSpinBox>("Width")->PrevList().size(), 3);
}

TEST_F(PropBuilderTest, AnEmptyBoundAcceptsEveryValueEvenTheLastComponents)
{
    const auto items = Load(MtDesktop, ThreeShapes);
    Worker->Params()->SetMultiComAdjustBoundMode(csmPerCom);
    Show(items);
    auto *width = Editor<TVxSpinBox>("Width");
    ASSERT_TRUE(width->text().isEmpty());
    // A box that quietly held the last component's width would see 140 as no change and report
    // nothing.
    width->setValue(140); // the last shape's width: the other two still differ
    ASSERT_EQ(Changes.size(), 1);
    EXPECT_EQ(Changes[0].Value.toFloat(), 140);
}

TEST_F(PropBuilderTest, OtherNumbersShowTheCommonValueOrNothingInBothModes)
{
    const auto items = Load(MtDesktop, ThreeShapes);
    for (TMultiComAdjustBoundMode mode : {csmPerCom, csmWhole})
    {
        SCOPED_TRACE(int(mode));
        Worker->Params()->SetMultiComAdjustBoundMode(mode);
        Show(items);
        auto *alpha = Editor<TVxSpinBox>("Alpha100");
        ASSERT_NE(alpha, nullptr);
        // Alpha100 is not a bound, so the whole-group mode must not combine the three values in
        // any way: 100, 100 and 100 stay 100.
        EXPECT_EQ(alpha->value(), 100); // all opaque: the common value
    }
}

TEST_F(PropBuilderTest, SpinBoxEditCarriesTheValueAndNoStateToEveryComponent)
{
    const auto items = Load(MtDesktop, ThreeShapes);
    Show(items);
    auto *height = Editor<TVxSpinBox>("Height");
    height->setValue(64);
    ASSERT_EQ(Changes.size(), 1);
    EXPECT_EQ(Changes[0].PropName, QStringLiteral("Height"));
    EXPECT_EQ(Changes[0].Value.toFloat(), 64);
    EXPECT_EQ(Changes[0].Coms, items);
    EXPECT_EQ(Changes[0].State, nullptr);
    EXPECT_TRUE(Changes[0].IsUpdateSelection);
    // The recorder never wrote 64 to the shapes, so the repeat is recognised by the editor's own
    // value and not by reading the components again.
    height->setValue(64); // same value: nothing
    EXPECT_EQ(Changes.size(), 1);
}

TEST_F(PropBuilderTest, ColourChangesCarryTheColoursOfLoadTime)
{
    const auto items = Load(MtDesktop, ThreeShapes);
    // Three different colours, so the undo list further down proves the order of its values as
    // well as their number.
    items[0]->setProperty("Color", QVariant::fromValue<quint32>(0xFF112233));
    items[1]->setProperty("Color", QVariant::fromValue<quint32>(0xFF445566));
    items[2]->setProperty("Color", QVariant::fromValue<quint32>(0xFF778899));
    Show(items);
    auto *box = Editor<TVxComboColorBox>("Color");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Color(), 0xFF778899u); // the last component's
    box->UpdateColor(nullptr, 0xFFFF0000, false, cmChanging);
    box->UpdateColor(nullptr, 0xFF00FF00, false, cmChanging);
    box->UpdateColor(nullptr, 0xFF00FF00, false, cmChanged); // same colour again: not passed on
    ASSERT_EQ(Changes.size(), 2);
    EXPECT_EQ(Changes[1].Value.toUInt(), 0xFF00FF00u);
    for (const TChange &c : Changes)
    {
        ASSERT_TRUE(c.Undo);
        EXPECT_EQ(c.Undo->GetPropName(), QStringLiteral("Color"));
        // Both changes carry the colours from before the first one. The second does not hold red,
        // the step in between, so undoing either leads back to where the colour choice began.
        EXPECT_EQ(c.Undo->GetValues(), QVariantList({0xFF112233u, 0xFF445566u, 0xFF778899u}));
    }
}

TEST_F(PropBuilderTest, IconEnumerationPassesTheChoiceWithTheOldValuesAsUndo)
{
    const auto items = Load(MtDesktop, R"(<controls>
      <control controlID="L1" controlTypeID="Label" x="10" y="10" w="100" h="20" zOrder="1"/>
      <control controlID="L2" controlTypeID="Label" x="10" y="40" w="100" h="20" zOrder="2"/></controls>)");
    Show(items);
    auto *group = Editor<TIconEnumGroup>("TextHAlignEnum");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Items().size(), 3);
    group->Items()[2]->SetIsChecked(true); // right
    ASSERT_EQ(Changes.size(), 1);
    ASSERT_TRUE(Changes[0].Undo);
    // The row is named TextHAlignEnum, but the undo value names the property TextHAlign. A handler
    // that looks up the row's name in the undo value would miss it.
    EXPECT_EQ(Changes[0].Undo->GetPropName(), QStringLiteral("TextHAlign"));
    ASSERT_EQ(Changes[0].Undo->GetValues().size(), 2);
    for (const QVariant &old : Changes[0].Undo->GetValues()) {
        EXPECT_EQ(old.toInt(), int(HaLeft));
    }
    // The value passed on is the choice itself, a plain enumeration value;
    // the components are written by the change's handler, not by the panel.
    EXPECT_EQ(Changes[0].Value.metaType().id(), QMetaType::Int);
    EXPECT_EQ(Changes[0].Value.toInt(), int(HaRight));
    EXPECT_EQ(items[0]->GetComponentPropValue(QStringLiteral("TextHAlignEnum")).toString(), QStringLiteral("HaLeft"));
}

TEST_F(PropBuilderTest, TextSizeShowsTheListItemOrTheText)
{
    struct TCase
    {
        int Size;
        int Item;
        const char *Text;
    } cases[] = {{12, 4, "12"}, {15, -1, "15"}};
    // 12 is a list item, at index 4, while 15 is not in the list and can be checked by its text
    // alone, hence the -1.
    for (const TCase &c : cases)
    {
        SCOPED_TRACE(c.Size);
        const auto items = Load(MtDesktop, R"(<controls>
          <control controlID="L1" controlTypeID="Label" x="10" y="10" w="100" h="20" zOrder="1"/></controls>)");
        // Set before Show, since the editor is filled there from the component's current value.
        items[0]->setProperty("TextSize", c.Size);
        Editors.clear();
        Show({items[0]});
        auto *combo = Editor<TNumberComboEdit>("TextSize");
        ASSERT_NE(combo, nullptr);
        if (c.Item >= 0) {
            EXPECT_EQ(combo->currentIndex(), c.Item);
        }
        EXPECT_EQ(combo->Text(), QLatin1String(c.Text));
        EXPECT_EQ(combo->MinValue(), 8);
        EXPECT_EQ(combo->MaxValue(), 300);
    }
}

TEST_F(PropBuilderTest, TextRowsLimitLengthAndCommitOnce)
{
    const auto items = Load(MtDesktop, R"(<controls>
      <control controlID="L1" controlTypeID="Label" x="10" y="10" w="100" h="20" zOrder="1"/></controls>)");
    Show({items[0]});
    auto *caption = Editor<QLineEdit>("Caption");
    auto *url = Editor<QLineEdit>("ExternalURL");
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(caption->maxLength(), 256);
    // QLineEdit stops at 32767 characters by default, so this passes only if the limit was raised
    // for the address row.
    EXPECT_GT(url->maxLength(), 100000);

    Form->show();
    // Focus changes and typed keys depend on a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    caption->setFocus();
    caption->selectAll();
    QTest::keyClicks(caption, QStringLiteral("Hello"));
    QTest::keyClick(caption, Qt::Key_Return);
    // A QLineEdit can finish editing twice here, on Enter and on losing focus. The single entry in
    // Changes shows that the second does not pass the same text on again.
    url->setFocus(); // leaving the edit after Enter
    QCoreApplication::processEvents();
    ASSERT_EQ(Changes.size(), 1);
    EXPECT_EQ(Changes[0].PropName, QStringLiteral("Caption"));
    EXPECT_EQ(Changes[0].Value.toString(), QStringLiteral("Hello"));
    EXPECT_FALSE(Builder.IsPropNotifyPageWorker());
}

TEST_F(PropBuilderTest, ChoosingNoneInASelectionListPassesMinusOne)
{
    const auto items = Load(MtDesktop, R"(<controls>
      <control controlID="D1" controlTypeID="PageControlEx" x="10" y="10" w="200" h="40" zOrder="1"/></controls>)");
    Show({items[0]});
    auto *combo = Editor<TVxComboBox>("SelectedIndex");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->itemText(0), MessageStrs[msgNone]);
    // Row 0 is the entry for no selection, so the value passed on is -1 and not the row number.
    combo->setCurrentIndex(0);
    ASSERT_EQ(Changes.size(), 1);
    EXPECT_EQ(Changes[0].Value.toInt(), -1);
}

TEST_F(PropBuilderTest, MultiLineTextOpensTheDialogAndPassesOnlyAnAcceptedText)
{
    const auto items = Load(MtDesktop, R"(<controls>
      <control controlID="S1" controlTypeID="Shape" x="10" y="10" w="100" h="50" zOrder="1"/></controls>)");
    items[0]->setProperty("MultilineText", QStringLiteral("one\ntwo"));
    Show({items[0]});
    auto *button = Editor<QPushButton>("MultilineText");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("one"));

    const auto keep = TPropertyValueBuidler::InputTextHook;
    // The hook is static and outlives the test, while the lambda below refers to local variables.
    // The guard puts the old hook back even when an ASSERT leaves the function early.
    const auto restore = qScopeGuard([&] { TPropertyValueBuidler::InputTextHook = keep; });
    bool accept = false;
    bool sawMulti = false;
    TPropertyValueBuidler::InputTextHook = [&](const QString &, QString &text, bool multi) {
        sawMulti = multi;
        EXPECT_EQ(text, QStringLiteral("one\ntwo"));
        // The text is emptied on the refused call too. The second call still expects both lines,
        // which shows that a refused edit leaves the stored text alone.
        text = QString();
        return accept;
    };
    button->click();
    EXPECT_TRUE(Changes.isEmpty());
    accept = true;
    button->click();
    ASSERT_EQ(Changes.size(), 1);
    EXPECT_TRUE(sawMulti);
    // An accepted empty text has no first line to show, so the button falls back to the dots.
    EXPECT_EQ(button->text(), QStringLiteral("..."));
}

TEST_F(PropBuilderTest, EmptySelectionAndUnmappedNamesRaise)
{
    // Nothing has been loaded or selected yet, which makes this the empty selection; the statement
    // has to stay ahead of SetCurrentComList.
    EXPECT_THROW(Builder.BuildComPropjects(), EBrimError);
    const auto items = Load(MtDesktop, ThreeShapes);
    EXPECT_THROW(Builder.AddPropObject(items[0], QStringLiteral("NoSuchProperty")), EBrimError);
    QString typeID;
    Builder.SetCurrentComList(items);
    EXPECT_TRUE(Builder.IsSelSameTypeCom(typeID));
    EXPECT_EQ(typeID, QStringLiteral("Shape"));
}

} // namespace
