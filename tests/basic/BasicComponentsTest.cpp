// Every basic component type: made by the factory with its own class and
// sizes on each platform family, written and read back unchanged, drawn on a
// scene, and mended when a page file holds values it cannot draw.
#include "BasicTestSupport.h"

#include "components/basic/UBrimComExtsButton.h"
#include "components/basic/UBrimComExtsCheckBox.h"
#include "components/basic/UBrimComExtsLabels.h"
#include "support/ComponentsAsRead.h"

#include <QDir>
#include <QTemporaryDir>

using namespace textcoms;

namespace {

// Runs the same checks over a list of type names: what the factory creates on each platform,
// whether a component survives writing and reading, whether it draws, and how unusable file values
// are mended. Tables pair a type with its input and the expected result, and each test loops over
// a table or over this list. The usual path is to create a source, take its XML node, change or
// keep it, and read it into a second component of the same type. A new type needs an entry here
// and a branch in both helpers below.
const QStringList AllTypes = {"Label",  "TextInput",        "TextArea", "LabelTextInput", "Button",
                              "RadioButton", "RadioButtonGroup", "CheckBox", "CheckBoxGroup"};

// The casts turn a null result into false, and a type name without a branch also gives false, so a
// type added to AllTypes fails until it is listed here. A class derived from the expected one
// would pass as well.
bool IsOwnClass(const QString &type, TBrimComponent *c)
{
    if (type == "Label")
        return dynamic_cast<TBrimLabel *>(c);
    if (type == "TextInput")
        return dynamic_cast<TBrimTextInput *>(c);
    if (type == "TextArea")
        return dynamic_cast<TBrimTextArea *>(c);
    if (type == "LabelTextInput")
        return dynamic_cast<TBrimLabelTextInput *>(c);
    if (type == "Button")
        return dynamic_cast<TBrimButton *>(c);
    if (type == "RadioButton")
        return dynamic_cast<TBrimRadioButton *>(c);
    if (type == "RadioButtonGroup")
        return dynamic_cast<TBrimRadioButtonGroup *>(c);
    if (type == "CheckBox")
        return dynamic_cast<TBrimCheckBox *>(c);
    if (type == "CheckBoxGroup")
        return dynamic_cast<TBrimCheckBoxGroup *>(c);
    return false;
}

struct TSizeCase
{
    const char *Type;
    TBrimPlatform Platform;
    QSizeF Created;  // size right after construction
    // A width of 0, as the text areas have, marks a width that the reading check leaves out;
    // MeasuredSize is still compared with it.
    QSize Catalogue; // size of a component read without "w"/"h"
};

// Mobile and pad pages share the mobile sizes.
const TSizeCase SizeCases[] = {
    {"TextInput", MtMobile, {138, 39}, {138, 36}},
    {"TextInput", MtPad, {138, 39}, {138, 36}},
    {"TextInput", MtDesktop, {138, 24}, {138, 24}},
    {"TextInput", MtWeb, {138, 24}, {138, 24}},
    {"TextArea", MtMobile, {240, 66}, {0, 126}},
    {"TextArea", MtWeb, {240, 74}, {0, 90}},
    {"TextArea", MtDesktop, {240, 66}, {0, 90}},
    {"LabelTextInput", MtMobile, {280, 39}, {280, 36}},
    {"LabelTextInput", MtBlank, {280, 24}, {180, 24}},
    {"Button", MtMobile, {120, 48}, {78, 36}},
    {"Button", MtPad, {120, 48}, {78, 36}},
    {"Button", MtWeb, {70, 28}, {100, 24}},
    {"Button", MtDesktop, {70, 28}, {72, 24}},
    {"Button", MtBlank, {70, 28}, {72, 24}},
    {"RadioButton", MtMobile, {120, 36}, {114, 36}},
    {"RadioButton", MtWeb, {120, 19}, {114, 36}},
    {"RadioButton", MtDesktop, {120, 16}, {114, 36}},
    {"RadioButtonGroup", MtMobile, {120, 2 * 10 + 3 * 36}, {130, 180}},
    {"RadioButtonGroup", MtWeb, {120, 2 * 10 + 3 * 19}, {130, 180}},
    {"RadioButtonGroup", MtDesktop, {120, 2 * 10 + 3 * 16}, {130, 180}},
    {"CheckBox", MtMobile, {140, 36}, {91, 36}},
    {"CheckBox", MtWeb, {140, 19}, {91, 36}},
    {"CheckBox", MtDesktop, {140, 16}, {91, 36}},
    {"CheckBoxGroup", MtPad, {150, 2 * 10 + 3 * 36}, {130, 180}},
    {"CheckBoxGroup", MtWeb, {150, 2 * 10 + 3 * 19}, {130, 180}},
    {"CheckBoxGroup", MtDesktop, {150, 2 * 10 + 3 * 16}, {130, 180}},
};

TEST(BasicComponents, FactoryMakesEachTypeWithItsSizesPerPlatform)
{
    for (const TSizeCase &c : SizeCases) {
        // A fresh layer is made for each case, with its platform set before the component is
        // created, because the sizes are chosen during creation.
        TLayer layer;
        layer.Platform = c.Platform;
        std::unique_ptr<TBrimComponent> com = Create(c.Type, &layer);
        const std::string what = std::string(c.Type) + " on platform " + std::to_string(c.Platform);
        ASSERT_TRUE(com) << what;
        EXPECT_TRUE(IsOwnClass(c.Type, com.get())) << what;
        EXPECT_EQ(com->Size(), c.Created) << what;
        EXPECT_EQ(com->MeasuredSize(), c.Catalogue) << what;

        // A control element without size takes the catalogue size.
        pugi::xml_document doc;
        pugi::xml_node node = doc.append_child("control");
        node.append_attribute("controlID") = "X";
        node.append_attribute("controlTypeID") = c.Type;
        // A size of -1 counts as no size, so the reader has to fill in the catalogue value. A text
        // input on mobile is created 39 high but becomes 36 high when read this way.
        node.append_attribute("w") = -1;
        node.append_attribute("h") = -1;
        std::unique_ptr<TBrimComponent> read = Create(c.Type, &layer);
        read->XMLToProperty(node);
        if (c.Catalogue.width() > 0) {
            EXPECT_EQ(read->Width(), c.Catalogue.width()) << what;
        }
        if (std::string(c.Type) != "RadioButtonGroup" && std::string(c.Type) != "CheckBoxGroup") {
            EXPECT_EQ(read->Height(), c.Catalogue.height()) << what; // the groups' height follows their items
        }
    }
}

TEST(BasicComponents, EveryTypeIsBuiltOnEveryPlatform)
{
    for (TBrimPlatform platform : {MtMobile, MtPad, MtWeb, MtDesktop, MtBlank}) {
        TLayer layer;
        layer.Platform = platform;
        for (const QString &type : AllTypes) {
            std::unique_ptr<TBrimComponent> com = Create(type, &layer);
            ASSERT_TRUE(com) << type.toStdString();
            EXPECT_TRUE(IsOwnClass(type, com.get())) << type.toStdString() << " " << platform;
            // A TBrimKeptXmlCom would mean that the factory did not use the type's own class, so
            // it is ruled out for each type and platform.
            EXPECT_FALSE(dynamic_cast<TBrimKeptXmlCom *>(com.get()));
            EXPECT_FALSE(com->Caption().isEmpty()) << type.toStdString();
        }
    }
}

// Each type with a few values away from its defaults.
void Customise(TBrimComponent *c)
{
    c->SetPosition(QPointF(17, 23));
    // This test stands outside the chain below, so a text component gets its colour and then the
    // changes of its own branch as well.
    if (auto *t = dynamic_cast<TBrimTextComponent *>(c))
        t->SetTextColor(0xFF123456);
    // The chain stops at the first class that matches. If one of these classes derives from
    // another, the derived one has to come first, or its branch would never be reached.
    if (auto *t = dynamic_cast<TBrimTextInput *>(c)) {
        t->SetMultilineText("hello, world");
        // The ampersand and the angle brackets have to be escaped in XML, so they show whether the
        // text comes back intact.
        t->SetPlaceHolder("Your name & <address>");
        t->SetInputModel(emPassword);
        TRange r(5, 0, 100, 1);
        t->SetRadius(&r);
        t->SetCanInput(false);
    } else if (auto *t = dynamic_cast<TBrimLabelTextInput *>(c)) {
        t->SetMultilineText("E-mail, me@example.com");
        t->SetTextDirection(tdRight);
        t->SetRadiusIsPercent(true);
    } else if (auto *t = dynamic_cast<TBrimTextArea *>(c)) {
        t->SetMultilineText("Line one\r\nLine two");
        t->SetBorderVisible(true);
        t->SetShowVerticalScrollBar(true);
    } else if (auto *t = dynamic_cast<TBrimButton *>(c)) {
        t->SetMultilineText("Send");
        t->SetButtonStatus(BsSelected);
        TRange th(3, 1, 16, 1);
        t->SetThickness(&th);
        t->SetIsAutoTextColor(true);
        t->SetColor(0xFF202020);
    } else if (auto *t = dynamic_cast<TBrimRadioButton *>(c)) {
        t->SetCheckBoxStatus(MfDisabled);
        t->SetTextDirection(tdLeft);
        TRange s(20, 6, 1000, 1);
        t->SetIconSize(&s);
    } else if (auto *t = dynamic_cast<TBrimCheckBox *>(c)) {
        t->SetCheckBoxStatus(MfSelectedAndDisabled);
        TRange g(9, 1, 64, 1);
        t->SetGap(&g);
    } else if (auto *t = dynamic_cast<TBrimCheckBoxGroup *>(c)) {
        // The lines mix a checked item, a plain one and one that is checked and disabled. With
        // four items in two columns the group also leaves its default layout.
        t->SetMultilineText("[x]One\r\nTwo\r\n-[x]Three-\r\nFour");
        TRange cc(2, 1, 1000, 1);
        t->SetColumnCount(&cc);
    } else if (auto *t = dynamic_cast<TBrimRadioButtonGroup *>(c)) {
        t->SetMultilineText("A\r\nB\r\nC\r\nD");
        t->SetSelectedIndex(2);
        TRange rg(14, 1, 1000, 2);
        t->SetRowGap(&rg);
        t->SetTextDirection(tdLeft);
    } else if (auto *t = dynamic_cast<TBrimLabel *>(c)) {
        t->SetMultilineText("Caption");
        t->SetTextHAlign(HaRight);
    }
}

TEST(BasicComponents, WrittenAndReadBackUnchanged)
{
    for (TBrimPlatform platform : {MtMobile, MtDesktop}) {
        TLayer layer;
        layer.Platform = platform;
        for (const QString &type : AllTypes)
            for (bool customised : {false, true}) {
                std::unique_ptr<TBrimComponent> source = Create(type, &layer);
                if (customised)
                    Customise(source.get());
                Render(source.get()); // painting fills the item rectangles the groups store
                // Both this step and the painting before it may change what the source stores, so
                // they come before its XML is taken as the reference.
                brim::test::ClampSelectedIndexesAsRead(source.get());
                const QString written = XmlWithoutID(source->GetXmlNode());
                std::unique_ptr<TBrimComponent> copy = Create(type, &layer);
                // The copy is a new component of the same type, so with customised values each one
                // must come from the XML and cannot pass merely because both sides hold defaults.
                // IDs are left out of the comparison.
                copy->SetXmlNode(source->GetXmlNode());
                EXPECT_EQ(XmlWithoutID(copy->GetXmlNode()).toStdString(), written.toStdString())
                    << type.toStdString() << (customised ? " customised" : " new");
            }
    }
}

TEST(BasicComponents, DrawnHeadlessToPng)
{
    // The directory and the pictures in it are removed when this object goes out of scope, so the
    // test leaves nothing behind.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TLayer layer;
    for (const QString &type : AllTypes) {
        std::unique_ptr<TBrimComponent> com = Create(type, &layer);
        Customise(com.get());
        const QImage image = Render(com.get());
        ASSERT_FALSE(image.isNull()) << type.toStdString();
        // An empty picture has a single colour, and a plain background with one flat shape has
        // two. Asking for more than two shows that further content was painted.
        EXPECT_GT(DistinctColours(image), 2) << type.toStdString() << " drew nothing";
        const QString file = QDir(dir.path()).filePath(type + ".png");
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        QImage back;
        EXPECT_TRUE(back.load(file));
        EXPECT_EQ(back.size(), image.size());
    }
}

// Page files may hold values no component can draw; they are brought back
// inside what the component supports instead of failing every paint.
TEST(BasicComponents, ValuesFromAFileAreKeptDrawable)
{
    struct TCase
    {
        const char *Type;
        const char *Element;
        const char *Text;
        const char *Property;
        float Expected;
    };
    // Numbers outside the range move to its nearest end: 0 and -7 columns become 1, and 5000000
    // becomes 1000. A fraction is rounded, so 2.6 gives 3. The 9 columns for a new check box group
    // stay 9, so reading does not limit them to the number of items.
    const TCase cases[] = {
        {"RadioButtonGroup", "columnCount", "0", "ColumnCount", 1},
        {"RadioButtonGroup", "columnCount", "-7", "ColumnCount", 1},
        {"RadioButtonGroup", "columnCount", "5000000", "ColumnCount", 1000},
        {"RadioButtonGroup", "columnCount", "2.6", "ColumnCount", 3},
        {"RadioButtonGroup", "itemHeight", "1e9", "ItemHeight", 1000},
        {"RadioButtonGroup", "rowGap", "nan", "RowGap", 1}, // unreadable reads as 0, raised to the minimum
        {"CheckBoxGroup", "columnCount", "0", "ColumnCount", 1},
        {"CheckBoxGroup", "columnCount", "9", "ColumnCount", 9},
        {"CheckBoxGroup", "size", "3000000", "Size", 1000},
        {"CheckBox", "size", "2", "Size", 6},
        {"CheckBox", "gap", "999", "GAP", 64},
        {"RadioButton", "size", "-4", "Size", 6},
        {"Button", "thickness", "400", "Thickness", 16},
        {"Button", "radius", "-3", "Radius", 0},
        {"TextInput", "radius", "1e30", "Radius", 12},
    };
    for (const TCase &c : cases) {
        TLayer layer;
        std::unique_ptr<TBrimComponent> com = Create(c.Type, &layer);
        pugi::xml_document doc;
        pugi::xml_node node = doc.append_copy(com->GetXmlNode());
        // The element already written is removed first, because pugixml's child() returns the
        // first match and the appended value would otherwise be hidden behind the old one.
        if (pugi::xml_node old = node.child(c.Element))
            node.remove_child(old);
        node.append_child(c.Element).text().set(c.Text);
        std::unique_ptr<TBrimComponent> read = Create(c.Type, &layer);
        // Reading must mend the value without throwing. A column count of 0 shows why this
        // matters: TGridData::FitData refuses it with an exception, which would otherwise surface
        // while the group is being laid out.
        ASSERT_NO_THROW(read->XMLToProperty(node)) << c.Type << " " << c.Element;
        // The value is read through the property name, which can differ from the element name:
        // "size" becomes "Size" but "gap" becomes "GAP". An invalid variant means the property
        // name is not known, and the test stops there.
        const QVariant v = read->GetComponentPropValue(c.Property);
        ASSERT_TRUE(v.isValid()) << c.Type << " " << c.Property;
        EXPECT_FLOAT_EQ(v.toFloat(), c.Expected) << c.Type << " " << c.Element << "=" << c.Text;
        const QImage image = Render(read.get());
        EXPECT_FALSE(image.isNull());
        // The height is checked after painting, since a group's height follows its rows; a huge
        // item height from the file must not grow into a size that no image could hold.
        EXPECT_LE(read->Height(), 2000000) << c.Type;
    }
}

TEST(BasicComponents, UnknownEnumerationNamesReadAsTheFirstValue)
{
    TLayer layer;
    struct TCase
    {
        const char *Type;
        const char *Element;
        const char *Property;
        const char *Expected;
    };
    // The expected texts are enumerator names, because these properties are returned by name and
    // not as numbers. Each one is the value that an unreadable name must fall back to.
    const TCase cases[] = {
        {"TextInput", "inputModel", "InputModel", "emText"},
        {"LabelTextInput", "textDirection", "TextDirection", "tdLeft"},
        {"Button", "buttonStatus", "ButtonStatus", "BsNormal"},
        {"RadioButton", "state", "CheckBoxStatus", "MfEnabled"},
        {"RadioButton", "textDirection", "TextDirection", "tdLeft"},
        {"CheckBox", "state", "CheckBoxStatus", "MfEnabled"},
        {"RadioButtonGroup", "textDirection", "TextDirection", "tdLeft"},
    };
    for (const TCase &c : cases) {
        std::unique_ptr<TBrimComponent> com = Create(c.Type, &layer);
        pugi::xml_document doc;
        pugi::xml_node node = doc.append_copy(com->GetXmlNode());
        node.append_child(c.Element).text().set("zzUnknown");
        std::unique_ptr<TBrimComponent> read = Create(c.Type, &layer);
        // An unknown name is not an error for the reader: the component still loads, and only the
        // affected property takes its fallback value.
        read->XMLToProperty(node);
        EXPECT_EQ(read->GetComponentPropValue(c.Property).toString().toStdString(), c.Expected)
            << c.Type << " " << c.Element;
    }
}

} // namespace
