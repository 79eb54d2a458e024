// The text component: default text, items, measuring, pickers and the text
// part of the page XML read and written through the default values.
#include "ComFakes.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimComText.h"
#include "support/TestSupport.h"
#include "talvik/TalvikError.h"

#include <gtest/gtest.h>

namespace {

// A list-like widget: publishes what list widgets publish and splits its
// text into items.
class TTestListCom : public TBrimMultiLinksTextComponent
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(TRange *LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultiple)

public:
    using TBrimMultiLinksTextComponent::TBrimMultiLinksTextComponent;

protected:
    // Ignores AValue: UpdateItemLinks takes no text, so it works from what the component already
    // holds, and LinkList follows the items on each text change.
    void DoSetText(const QString &AValue) override { UpdateItemLinks(0, true); }
};

// An auto-sized label that grows by 20 pixels whenever it is measured.
class TGrowingLabel : public TBrimTextComponent, public IAutoResetPositionCom
{
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)

public:
    using TBrimTextComponent::TBrimTextComponent;
    // Off at first, so that sizing and positioning a label during set-up cannot trigger growth; a
    // test turns it on just before the measurement it checks.
    bool Grow = false;

protected:
    // Changes only the size and leaves the position to the component, which is what the centring
    // test looks at. Each call adds another 20, so an expected width of 120 from 100 also shows
    // that the hook ran once.
    void DoBeforeMeasureSize() override
    {
        if (Grow)
            SetSize(Width() + 20, Height() + 20);
    }
};

class ComText : public ::testing::Test
{
protected:
    // Runs before each test. The interface texts come first and the models are initialised before
    // they are loaded. A failed ASSERT here makes gtest skip the test body, so no component is
    // built without its models.
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ComModelManager().Init(BcWireframe);
        ASSERT_TRUE(ComModelManager().Load());
    }
    // The caller owns the component, which is built without a parent and is given a pointer to
    // Layer. Locals of a test body die before the fixture does, so the layer outlives them.
    template <class T = TBrimTextComponent>
    std::unique_ptr<T> Make(const QString &type)
    {
        return std::unique_ptr<T>(TBrimComponent::Construct<T>(nullptr, type, &Layer, -1));
    }
    // Created anew with the fixture for each test, so a changed Platform or recorded notifications
    // do not leak into the next one.
    comfakes::TFakeLayer Layer;
};

TEST_F(ComText, EmptyTextInstallsTheDefaultText)
{
    auto label = Make("Label");
    EXPECT_EQ(label->Text(), "Label");
    // Construction alone has already set the text once, through the default.
    EXPECT_EQ(label->CountOfSetText(), 1);
    label->SetMultilineText("Hello");
    EXPECT_EQ(label->Text(), "Hello");
    // Clearing the text does not leave it empty: the default text comes back.
    label->SetMultilineText(QString());
    EXPECT_EQ(label->Text(), "Label");
    EXPECT_EQ(label->TextSize(), 12); // desktop page
    EXPECT_EQ(label->TextColor(), 0xFF000000u);
    // The platform is switched after the first label exists, so only a newly made label is checked
    // for the mobile size.
    Layer.Platform = MtMobile;
    EXPECT_EQ(Make("Label")->TextSize(), 14);
}

TEST_F(ComText, ItemsAndSelectedIndex)
{
    auto list = Make<TTestListCom>("List");
    list->SetMultilineText("one\r\ntwo\r\nthree");
    ASSERT_EQ(list->Items(), QStringList({"one", "two", "three"}));
    EXPECT_EQ(list->LinkList()->Count(), 3);
    EXPECT_EQ(list->LinkList()->Items[1]->Title, "two");
    // An index past the end is clamped to the last item: 5 with three items gives 2.
    list->SetSelectedIndex(5);
    EXPECT_EQ(list->SelectedIndex(), 2);
    // Shrinking the list must also pull the selection back: index 2 no longer exists among two
    // items, so it becomes 1.
    list->SetMultilineText("a\r\nb");
    EXPECT_EQ(list->LinkList()->Count(), 2) << "surplus links are dropped";
    EXPECT_EQ(list->SelectedIndex(), 1);
    EXPECT_TRUE(Layer.Editor.Notified.contains("SelectedIndex"));

    auto plain = Make("Label");
    plain->SetSelectedIndex(3);
    EXPECT_EQ(plain->SelectedIndex(), -1) << "no items";
}

TEST_F(ComText, TextHelpers)
{
    // Only truly empty lines are removed. The line holding a single blank survives, so joining
    // uses a stricter notion of empty than IsBlankText below.
    QString t = "a\r\n\r\nb\r\n \r\nc";
    TBrimTextComponent::JoinTextLines(t);
    EXPECT_EQ(t, "a\r\nb\r\n \r\nc");
    // Line breaks and the full-width ideographic space U+3000 count as blank, not just the ASCII
    // space.
    EXPECT_TRUE(TBrimTextComponent::IsBlankText(QString("\r\n") + QChar(0x3000) + "  "));
    EXPECT_FALSE(TBrimTextComponent::IsBlankText("x"));
    EXPECT_EQ(FontStylesToStr(TFontStyles()), "[]");
    EXPECT_EQ(FontStylesToStr(fsBold | fsUnderline), "[fsBold,fsUnderline]");
    // Style names are matched without regard to case, and their order does not matter.
    EXPECT_EQ(StrToFontStyles("[fsunderline,fsBold]"), fsBold | fsUnderline);
    EXPECT_EQ(StrToFontStyles("[]"), TFontStyles());
    // The parser itself throws on an unknown name; SetXmlNode has to absorb that, as the XML test
    // below expects.
    EXPECT_THROW(StrToFontStyles("[fsHeavy]"), EConvertError);
}

TEST_F(ComText, XmlWritesOnlyWhatDiffersFromTheTypeDefaults)
{
    auto button = Make("Button");
    // These three values equal the Button type defaults, so their elements must be missing from
    // the XML. The text is written, as it differs from the default.
    button->SetTextSize(14);
    button->SetTextHAlign(HaCenter);
    button->SetTextVAlign(VaMiddle);
    button->SetMultilineText("OK");
    pugi::xml_node node = button->GetXmlNode();
    EXPECT_FALSE(node.child("textSize")) << "14 is the Button default";
    EXPECT_FALSE(node.child("textAlign"));
    EXPECT_FALSE(node.child("textStyles"));
    EXPECT_TRUE(node.child("font"));
    EXPECT_EQ(ReadChildStr(node, "text"), "OK");
    // The class does not publish LineSpacingMultiple: "lineSpacing" is "0".
    EXPECT_EQ(ReadChildStr(node, "lineSpacing"), "0");

    button->SetTextSize(20);
    button->SetTextFontStyles(fsBold | fsUnderline);
    button->SetTextColor(0xFF112233);
    node = button->GetXmlNode();
    EXPECT_EQ(ReadChildStr(node, "textSize"), "20");
    EXPECT_EQ(ReadChildStr(node, "textStyles"), "[fsBold,fsUnderline]");
    // The colour is stored as an unsigned decimal number, alpha included: 0xFF112233 is written as
    // 4279312947. A signed conversion would give a negative text.
    EXPECT_EQ(ReadChildStr(node, "textColor"), QString::number(0xFF112233u));

    // Read back into a fresh component, and a sparse element reads defaults.
    auto copy = Make("Button");
    // The node is a handle into a document and owns nothing, so that document must still exist
    // while the copy reads from it.
    copy->SetXmlNode(node);
    EXPECT_EQ(copy->TextSize(), 20);
    EXPECT_EQ(copy->Text(), "OK");
    EXPECT_EQ(copy->GetTextFontStyles(), fsBold | fsUnderline);
    EXPECT_EQ(copy->TextColor(), 0xFF112233u);

    pugi::xml_document sparse;
    pugi::xml_node s = sparse.append_child("control");
    // The element carries nothing but its type, so each value read from it has to come from the
    // defaults.
    s.append_attribute("controlTypeID") = "Button";
    auto fromSparse = Make("Button");
    fromSparse->SetXmlNode(s);
    EXPECT_EQ(fromSparse->TextSize(), 14) << "type default, not the platform's 12";
    EXPECT_EQ(fromSparse->GetTextVAlign(), VaMiddle);
    EXPECT_EQ(fromSparse->GetTextHAlign(), HaCenter);
    EXPECT_EQ(fromSparse->Text(), "Button");

    // An unknown style name is ignored; the component stays.
    WriteChildStr(s, "textStyles", "[fsBogus]");
    auto bogus = Make("Button");
    EXPECT_NO_THROW(bogus->SetXmlNode(s));
    EXPECT_EQ(bogus->GetTextFontStyles(), decltype(bogus->GetTextFontStyles())());
    EXPECT_EQ(bogus->Text(), "Button");
}

TEST_F(ComText, LineSpacingFollowsTheFontWhenPublished)
{
    auto list = Make<TTestListCom>("List");
    // The factor 1.5 is what the expected spacing below is computed from.
    TRange spacing(1.5f, 1, 10, 0.1f);
    list->SetLineSpacingMultiple(&spacing);
    list->MeasureSize();
    const float single = static_cast<float>(list->MeasureText("YLj").height());
    EXPECT_GT(single, 0);
    EXPECT_FLOAT_EQ(list->LineSpacingValue(), std::round(single * 1.5f));
    // This class publishes LineSpacingMultiple, so the placeholder element seen for the Button
    // must not appear.
    EXPECT_FALSE(list->GetXmlNode().child("lineSpacing"));
}

TEST_F(ComText, CentredAutoSizedComponentKeepsItsCentre)
{
    auto label = Make<TGrowingLabel>("Label");
    label->SetSize(100, 40);
    label->SetPosition(QPointF(50, 50));
    label->SetIsAutoSize(true);
    label->SetTextHAlign(HaCenter);
    label->SetTextVAlign(VaBottom);
    // Growth starts only now, after size, position and alignment are fixed, so the shift comes
    // from this one measurement.
    label->Grow = true;
    label->MeasureSize();
    EXPECT_FLOAT_EQ(label->Width(), 120);
    // The centre stays put: 50 + 100 / 2 = 100, and 100 - 120 / 2 = 40.
    EXPECT_FLOAT_EQ(label->X(), 40);
    // With bottom alignment the lower edge is kept instead: 50 + 40 = 90, and the new height of 60
    // gives 90 - 60 = 30.
    EXPECT_FLOAT_EQ(label->Y(), 30);
}

TEST_F(ComText, PickersCarryTheCurrentValues)
{
    auto label = Make("Label");
    label->SetTextHAlign(HaRight);
    EXPECT_EQ(label->GetTextHAlignEnum()->TextHAlign(), HaRight);
    EXPECT_EQ(label->GetTextHAlignEnum()->Icons.size(), 3);
    // A picker made on its own, not taken from the label, shows that the styles travel both ways:
    // into the label here and out through GetStylesEnum below.
    TFontStylesEnum picker;
    picker.SetFontStyles(fsItalic);
    label->SetStylesEnum(&picker);
    EXPECT_EQ(label->GetTextFontStyles(), TFontStyles(fsItalic));
    EXPECT_EQ(label->GetStylesEnum()->FontStyles(), TFontStyles(fsItalic));
    EXPECT_EQ(label->GetInputPropName(), "Text");
    EXPECT_FALSE(label->IsMultiLineInput());
    auto list = Make<TTestListCom>("List");
    // The name depends on the class: this one publishes MultilineText, while the plain label above
    // answers Text.
    EXPECT_EQ(list->GetInputPropName(), "MultilineText");
    EXPECT_TRUE(dynamic_cast<IInnerInteractiveCom *>(list.get()));
}

} // namespace

#include "ComTextTest.moc"
