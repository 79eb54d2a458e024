// The text components: the number check of the text input, its radius and
// password dots, the auto-sized label, the labelled input's caption split
// and the text area's border and sample text.
#include "BasicTestSupport.h"

#include "components/basic/UBrimAutoFiller.h"
#include "components/basic/UBrimComExts.h"
#include "components/basic/UBrimComExtsLabels.h"
#include "talvik/TalvikSystemUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cmath>

using namespace textcoms;

namespace {

// Checks the number model from both sides: text entered while the model is active, and the model
// switched on over text already there. Both ways must end with the same result.
TEST(BasicTextInput, NumberCheckKeepsNumbersAndReplacesTheRest)
{
    struct TCase
    {
        const char *Text;
        const char *Expected;
    };
    // A number here is an optional single minus, at least one digit, then optionally a dot and
    // more digits. So "3." and "01" pass, while ".5", "1e5" and a leading space do not. Text that
    // fails is replaced as a whole by "123"; "12a" does not become "12".
    const TCase cases[] = {
        {"12", "12"},      {"-0.5", "-0.5"}, {"3.", "3."},   {"01", "01"},     {"0", "0"},
        {"1234567", "1234567"}, {"abc", "123"}, {".5", "123"}, {"1.2.3", "123"}, {"-", "123"},
        {"1e5", "123"},    {" 7", "123"},   {"--1", "123"}, {"12a", "123"},
    };
    TLayer layer;
    for (const TCase &c : cases) {
        auto input = CreateAs<TBrimTextInput>("TextInput", &layer);
        input->SetInputModel(emNumber);
        // Drops what creation and the model switch may have reported, so that only the text change
        // below is judged.
        layer.Notified.clear();
        input->SetMultilineText(c.Text);
        EXPECT_EQ(input->Text().toStdString(), c.Expected) << c.Text;
        // "Text" is reported exactly when the check replaced the entry: not for "12", but for
        // "abc", where the inspector would otherwise still show the typed text.
        EXPECT_EQ(layer.Notified.contains("Text"), std::string(c.Text) != c.Expected) << c.Text;

        // The same text typed first and the model switched afterwards.
        auto later = CreateAs<TBrimTextInput>("TextInput", &layer);
        later->SetMultilineText(c.Text);
        later->SetInputModel(emNumber);
        EXPECT_EQ(later->Text().toStdString(), c.Expected) << c.Text;
    }
    // Empty text is exempt from the check, both when the model is switched on and when a valid
    // number is cleared later.
    auto empty = CreateAs<TBrimTextInput>("TextInput", &layer);
    EXPECT_EQ(empty->Text(), "");
    empty->SetInputModel(emNumber);
    EXPECT_EQ(empty->Text(), "") << "an empty number input stays empty";
    empty->SetMultilineText("42");
    empty->SetMultilineText(QString());
    EXPECT_EQ(empty->Text(), "") << "an empty text is not replaced by a default";
}

TEST(BasicTextInput, ModelReadFromAFileIsStoredWithoutTheCheck)
{
    TLayer layer;
    auto input = CreateAs<TBrimTextInput>("TextInput", &layer);
    // The text is stored before any number model is set, so the XML carries "abc", which the
    // number check would have replaced.
    input->SetMultilineText("abc");
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_copy(input->GetXmlNode());
    // Adds the model to the XML by hand; going through SetInputModel would turn the text into
    // "123" before it could be written.
    node.append_child("inputModel").text().set("emNumber");
    auto read = CreateAs<TBrimTextInput>("TextInput", &layer);
    // Reading must keep what the file says, even a model and a text that do not agree; the check
    // applies again from the next SetMultilineText.
    read->XMLToProperty(node);
    EXPECT_EQ(read->InputModel(), emNumber);
    EXPECT_EQ(read->Text(), "abc");
    read->SetMultilineText("xyz");
    EXPECT_EQ(read->Text(), "123") << "the next edit is checked";
}

TEST(BasicTextInput, RadiusIsClampedToHalfTheSmallerSide)
{
    TLayer layer;
    auto input = CreateAs<TBrimTextInput>("TextInput", &layer);
    // The limits below rest on this default size: the smaller side is 24, so a radius in pixels
    // may be at most 12.
    ASSERT_EQ(input->Size(), QSizeF(138, 24));
    TRange r(40, 0, 100000, 1);
    input->SetRadius(&r);
    EXPECT_FLOAT_EQ(input->Radius()->Value(), 12);
    // As a percentage the value is not held to the pixel limit, so 80 is kept although it is
    // larger than 12.
    input->SetRadiusIsPercent(true);
    r.SetValue(80);
    input->SetRadius(&r);
    EXPECT_FLOAT_EQ(input->Radius()->Value(), 80);
    // Going back to pixels applies the limit at once: the stored 80 drops to 12 without a new
    // SetRadius call.
    input->SetRadiusIsPercent(false);
    EXPECT_FLOAT_EQ(input->Radius()->Value(), 12);
    // The smaller side is now 10, so the radius of 12 falls to 5, and the change is reported as
    // "Radius".
    input->SetHeight(10);
    EXPECT_FLOAT_EQ(input->Radius()->Value(), 5) << "shrinking lowers a larger radius";
    EXPECT_TRUE(layer.Notified.contains("Radius"));

    auto labelled = CreateAs<TBrimLabelTextInput>("LabelTextInput", &layer);
    r.SetValue(30);
    labelled->SetRadius(&r);
    EXPECT_FLOAT_EQ(labelled->Radius()->Value(), 12);
}

TEST(BasicTextInput, PasswordDotsOnePerCharacterThatFits)
{
    // Font size 14: dots 6 pixels across, one every 7 pixels.
    const QRectF rect(10, 0, 30, 23);
    // Three dots start at 10, 17 and 24. Centring 6 pixels in a height of 23 gives 8.5, and the
    // expected top is the whole pixel 8.
    QList<QRectF> dots = PasswordDotRects(14, rect, "abc", TTextAlign::Leading);
    ASSERT_EQ(dots.size(), 3);
    EXPECT_EQ(dots[0], QRectF(10, 8, 6, 6));
    EXPECT_EQ(dots[1], QRectF(17, 8, 6, 6));
    EXPECT_EQ(dots[2], QRectF(24, 8, 6, 6));
    // The fourth dot spans 31 to 37 and still fits; a fifth would span 38 to 44 and cross the
    // right edge at 40.
    dots = PasswordDotRects(14, rect, "abcdefgh", TTextAlign::Leading);
    EXPECT_EQ(dots.size(), 4) << "dots crossing the right edge end the row";
    EXPECT_LE(dots.last().right(), rect.right());
    dots = PasswordDotRects(14, rect, "ab", TTextAlign::Trailing);
    ASSERT_EQ(dots.size(), 2);
    // Two characters take 2 x 7 = 14 pixels, the gap after the last dot included, so the row
    // starts at 40 - 14 = 26.
    EXPECT_EQ(dots[0].left(), 26);
    dots = PasswordDotRects(14, rect, "ab", TTextAlign::Center);
    // Centred, the same 14 pixels leave 16 free, half of them on the left: 10 + 8 = 18.
    EXPECT_EQ(dots[0].left(), 18);
    // Ten characters need 70 pixels, so the centred row would begin at 10 - 20 = -10. The dots at
    // -10, -3 and 4 are left out and the first one drawn is at 11.
    dots = PasswordDotRects(14, rect, "abcdefghij", TTextAlign::Center);
    for (const QRectF &d : dots) {
        EXPECT_GE(d.left(), rect.left()) << "dots left of the rectangle are skipped";
    }
}

TEST(BasicTextInput, PasswordInputDrawsDotsAndEmptyInputItsPlaceholder)
{
    TLayer layer;
    auto input = CreateAs<TBrimTextInput>("TextInput", &layer);
    // Pure red sets the dots apart from a white or grey background when pixels are counted.
    input->SetTextColor(0xFFFF0000);
    input->SetInputModel(emPassword);
    input->SetMultilineText("secret");
    QImage image = Render(input.get());
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 80)
                ++red;
    // Asks for more than 10 clearly red pixels per character, which leaves room for the softened
    // edges of the round dots.
    EXPECT_GT(red, 6 * 10) << "six filled dots";

    input->SetMultilineText(QString());
    input->SetPlaceHolder("Search");
    image = Render(input.get());
    // Grey means three equal channels between 100 and 220, which excludes both the red text colour
    // and a white background. The break leaves only the inner loop; the outer one stops through
    // its own condition.
    bool grey = false;
    for (int y = 0; y < image.height() && !grey; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) < 220 && qRed(p) > 100 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) {
                grey = true;
                break;
            }
        }
    EXPECT_TRUE(grey) << "the placeholder is drawn in grey";
    EXPECT_FALSE(input->InputRect().isEmpty());
}

TEST(BasicLabel, AutoSizeFollowsTheTextAndKeepsTheCentre)
{
    // The editor's layer is needed because the sizes are read right after each text change,
    // without drawing in between.
    TWorkerLayer layer;
    auto label = CreateAs<TBrimLabel>("Label", &layer);
    EXPECT_EQ(label->Text(), "Label");
    EXPECT_TRUE(label->IsAutoSize());
    EXPECT_EQ(label->SizeModes(), TDirections());
    label->SetMultilineText("Hello");
    const QSizeF text = label->MeasureText("Hello");
    // The two sides round differently: the width to the nearest whole number with halves going to
    // the even one, the height always up so that no line is cut off.
    EXPECT_FLOAT_EQ(label->Width(), static_cast<float>(RoundHalfEven(text.width())));
    EXPECT_FLOAT_EQ(label->Height(), static_cast<float>(std::ceil(text.height())));

    label->SetTextHAlign(HaCenter);
    // The position is set after the alignment and before the width is noted, so the X checked
    // below depends on the growth alone.
    label->SetPosition(QPointF(100, 50));
    const float before = label->Width();
    label->SetMultilineText("Hello, wide world");
    const float grown = label->Width() - before;
    EXPECT_GT(grown, 0);
    // Half of the growth goes to the left. If the label grew by 45, half is 22.5, which rounds to
    // the even 22 and puts X at 78.
    EXPECT_FLOAT_EQ(label->X(), 100 - static_cast<float>(RoundHalfEven(grown / 2.0)));

    label->SetMultilineText(QString());
    EXPECT_EQ(label->Text(), "Label") << "an empty label shows its display name";
    label->SetIsAutoSize(false);
    EXPECT_EQ(label->SizeModes(), (TDirections{SmHori, SmVert}));
    label->SetIsAutoSize(true);
    // The lock is set while auto-size is on; switching auto-size off afterwards must not bring
    // back the two resize directions.
    label->SetSizeLocked(true);
    label->SetIsAutoSize(false);
    EXPECT_EQ(label->SizeModes(), TDirections()) << "a size-locked label stays fixed";
}

TEST(BasicLabelTextInput, CaptionIsTheTextBeforeTheFirstComma)
{
    struct TCase
    {
        const char *Text;
        const char *Caption;
        const char *Input;
    };
    // Only the first comma splits the text and it belongs to neither part; the space after it
    // stays with the input, as in " Zaro". Without a comma the whole text is the caption.
    const TCase cases[] = {
        {"Name, Zaro", "Name", " Zaro"},
        {"No comma", "No comma", ""},
        {",rest", "", "rest"},
        {"a,b,c", "a", "b,c"},
    };
    TWorkerLayer layer;
    for (const TCase &c : cases) {
        auto input = CreateAs<TBrimLabelTextInput>("LabelTextInput", &layer);
        input->SetMultilineText(c.Text);
        EXPECT_EQ(input->LabelText().toStdString(), c.Caption) << c.Text;
        EXPECT_EQ(input->InputText().toStdString(), c.Input) << c.Text;
    }
    auto input = CreateAs<TBrimLabelTextInput>("LabelTextInput", &layer);
    EXPECT_EQ(input->Text(), "Name, Zaro");
    // The sample text belongs to creation only and must not return when the user clears the
    // component.
    input->SetMultilineText(QString());
    EXPECT_EQ(input->Text(), "") << "clearing after creation leaves it empty";

    // The input box is the content rectangle once drawn.
    input->SetMultilineText("Name, x");
    Render(input.get());
    QRectF content;
    input->GetContentRect(content);
    // A gap of 5 separates caption and box. With a width of 200 and a caption of 40, the box runs
    // from 45 to 200, and in the mirrored direction below from 0 to 155.
    EXPECT_FLOAT_EQ(static_cast<float>(content.left()), input->LabWidth() + 5);
    EXPECT_EQ(content.right(), input->Width());
    // The rectangle is set while drawing, so the component is rendered again after the direction
    // changes.
    input->SetTextDirection(tdRight);
    Render(input.get());
    input->GetContentRect(content);
    EXPECT_EQ(content.left(), 0);
    EXPECT_FLOAT_EQ(static_cast<float>(content.right()), input->Width() - input->LabWidth() - 5);

    // A caption wider than the component leaves no box to draw.
    input->SetTextDirection(tdLeft);
    input->SetMultilineText(QString(200, 'W') + ",x");
    EXPECT_FALSE(Render(input.get()).isNull());
    // The caption width is capped at the component's width. The box would then start 5 pixels
    // beyond the right edge, and drawing has to cope with having no room for it.
    EXPECT_FLOAT_EQ(input->LabWidth(), input->Width());
}

TEST(BasicTextArea, HiddenBorderSwitchesTheScrollBarOff)
{
    TLayer layer;
    auto area = CreateAs<TBrimTextArea>("TextArea", &layer);
    EXPECT_FALSE(area->BorderVisible());
    // The fallback is true, so this passes only if creating the area really reported the property
    // as disabled.
    EXPECT_EQ(layer.Editor.Enabled.value("ShowVerticalScrollBar", true), false);
    area->SetBorderVisible(true);
    EXPECT_TRUE(layer.Editor.Enabled.value("ShowVerticalScrollBar"));
    area->SetShowVerticalScrollBar(true);
    // The text control is looked at only after a first drawing; its right margin of 14 goes with
    // the visible scroll bar.
    Render(area.get());
    ASSERT_TRUE(area->TextControl());
    EXPECT_EQ(area->TextControl()->Margins.right(), 14);
    layer.Notified.clear();
    // Hiding the border also turns the scroll bar off, reports that change and resets the margins
    // at once, without another drawing.
    area->SetBorderVisible(false);
    EXPECT_FALSE(area->ShowVerticalScrollBar());
    EXPECT_TRUE(layer.Notified.contains("ShowVerticalScrollBar"));
    EXPECT_EQ(area->TextControl()->Margins, QMarginsF(0, 0, 0, 0));

    area->SetMultilineText("Some *bold* text");
    Render(area.get());
    EXPECT_FALSE(area->TextControl()->Text.contains('*')) << "the control shows the text without markup";
    EXPECT_TRUE(area->TextControl()->Text.contains("bold"));
    area->SetMultilineText(QString());
    EXPECT_EQ(area->Text(), "");
}

TEST(BasicTextArea, NewAreaTakesASampleParagraph)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("paraDemo.dat");
    // Each line becomes one paragraph and the last is never chosen, so the three lines leave two
    // possible results. The line break is part of the returned text.
    ASSERT_TRUE(brim::test::WriteFile(file, "First sample.\r\nSecond sample.\r\nNever picked.\r\n"));
    UBrimAutoFiller::LoadSampleParagraphs(file);
    ASSERT_EQ(UBrimAutoFiller::SampleParagraphs().size(), 3);
    // The choice is random, hence the repetition: an even pick among all three would miss the last
    // one in 40 draws only about once in ten million runs.
    for (int i = 0; i < 40; ++i) {
        const QString t = TBrimAutoFillTexter::MakeText();
        EXPECT_TRUE(t == "First sample.\r\n" || t == "Second sample.\r\n") << t.toStdString();
    }
    TLayer layer;
    auto area = CreateAs<TBrimTextArea>("TextArea", &layer);
    EXPECT_TRUE(area->Text().endsWith("sample.\r\n"));
    area->ClearFill();
    EXPECT_EQ(area->Text(), "");
    area->AutoFill();
    EXPECT_FALSE(area->Text().isEmpty());

    // The paragraphs are shared by the whole process, and each load replaces them. A file that
    // cannot be read leaves the list empty, which gives empty text instead of an error.
    UBrimAutoFiller::LoadSampleParagraphs(dir.filePath("missing.dat"));
    EXPECT_TRUE(UBrimAutoFiller::SampleParagraphs().isEmpty());
    EXPECT_EQ(TBrimAutoFillTexter::MakeText(), "");
    EXPECT_EQ(CreateAs<TBrimTextArea>("TextArea", &layer)->Text(), "") << "no samples: a new area starts empty";

    // The shipped samples beside the program.
    UBrimAutoFiller::LoadSampleParagraphs(QDir(QCoreApplication::applicationDirPath()).filePath("dat/paraDemo.dat"));
    // Loaded last, so later tests in this process find the shipped samples and not the temporary
    // ones. More than two are needed for a real choice, as the last is never picked.
    EXPECT_GT(UBrimAutoFiller::SampleParagraphs().size(), 2);
}

} // namespace
