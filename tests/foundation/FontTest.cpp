/*
 * Checks how font families are loaded, completed with missing basic faces and resolved for a
 * text's font settings. Most tests replace the loader of the global font manager with a fake one,
 * so the results do not depend on the fonts of the machine. Names go from the loader to the
 * manager, which builds a family member with its faces, and TBrimFontInfo then picks one of those
 * faces by family, style set or weight style. Reading and writing the settings as XML is covered
 * too, as are the shipped fonts through the Qt loader and the setting of a painter's font.
 */
#include <gtest/gtest.h>

#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikSystemUtils.h"
#include "talvik/TalvikFonts.h"
#include "talvik/UBasicFontInfo.h"
#include "talvik/UFontUtils.h"

#include <QFontDatabase>
#include <QPainter>

namespace {

std::unique_ptr<TFontInfo> Face(const QString &family, const QString &style, int weight, bool italic = false)
{
    auto f = std::make_unique<TFontInfo>();
    f->Family = family;
    f->StyleName = style;
    f->DisplayName = family + u' ' + style;
    f->SetWeight(weight);
    f->IsItalic = italic;
    // The comparison respects case, so "Bold Italic" counts as bold and "Semibold" does not, in
    // spite of its weight of 600.
    f->IsBold = style.contains(QStringLiteral("Bold"));
    return f;
}

// A font system with two families: "Solo" (a regular face only) and
// "Multi" (light, regular, semibold, bold italic).
class TFakeLoader : public TFamilyLoader
{
public:
    QString GetDefaultFamily() override { return {}; }
    void GetAvailableFontFamilies(QStringList &families) override
    {
        families << QStringLiteral("Solo") << QStringLiteral("Multi") << QStringLiteral("Broken");
    }
    void GetAvailableFamilyMembers(const QString &family, std::vector<std::unique_ptr<TFontInfo>> &list) override
    {
        // Stands for a font system that fails while listing the faces of a family it has
        // announced.
        if (family == u"Broken")
            throw std::runtime_error("enumeration failed");
        if (family == u"Solo") {
            list.push_back(Face(family, QStringLiteral("Regular"), 400));
            return;
        }
        // The faces are listed out of weight order on purpose, so that the sorting in the manager
        // can be seen.
        list.push_back(Face(family, QStringLiteral("Semibold"), 600));
        list.push_back(Face(family, QStringLiteral("Italic"), 400, true));
        list.push_back(Face(family, QStringLiteral("Regular"), 400));
        list.push_back(Face(family, QStringLiteral("Light"), 300));
        list.push_back(Face(family, QStringLiteral("Bold Italic"), 700, true));
    }
};

class FontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory has to be set before Load(), which reads the family names through it.
        GetFontManager()->SetLoaderFactory([] { return std::make_unique<TFakeLoader>(); });
        GetFontManager()->Load();
    }
    void TearDown() override
    {
        // The manager is shared by the whole process, so both the fake loader and the families it
        // supplied have to go.
        GetFontManager()->SetLoaderFactory(nullptr);
        GetFontManager()->Clear();
    }
};

TEST(FontInfo, StyleNamesAndWeights)
{
    using L = TQtFamilyLoader;
    // The style is what remains of the full name after the family. If nothing remains, as with
    // "Arial", the third argument is used. If the family is not a prefix, as with "Roboto-Light"
    // and "Roboto Lt", the part after the hyphen counts. The prefix is matched without regard to
    // case.
    EXPECT_EQ(L::StyleNameOf(QStringLiteral("Segoe UI Semibold"), QStringLiteral("Segoe UI"), QStringLiteral("x")),
              QStringLiteral("Semibold"));
    EXPECT_EQ(L::StyleNameOf(QStringLiteral("Arial"), QStringLiteral("Arial"), QStringLiteral("Regular")),
              QStringLiteral("Regular"));
    EXPECT_EQ(L::StyleNameOf(QStringLiteral("Roboto-Light"), QStringLiteral("Roboto Lt"), QStringLiteral("x")),
              QStringLiteral("Light"));
    EXPECT_EQ(L::StyleNameOf(QStringLiteral("ARIAL Bold"), QStringLiteral("Arial"), QStringLiteral("x")),
              QStringLiteral("Bold"));
    TFontInfo f;
    f.SetWeight(600);
    EXPECT_EQ(f.FontWeight, TFontWeight::Semibold);
    // A weight between the named steps is not rounded to a neighbour: 350 gives UltraBlack, not a
    // light or regular weight.
    f.SetWeight(350);
    EXPECT_EQ(f.FontWeight, TFontWeight::UltraBlack);
    EXPECT_EQ(TFontInfo::ConverFontWeight(100), TFontWeight::Thin);
    f.Family = QStringLiteral("A");
    f.StyleName = QStringLiteral("Semibold");
    f.SetWeight(600);
    // Empty fields keep their places between the commas, so the position of each value is fixed.
    EXPECT_EQ(f.ToString(), QStringLiteral("A, , , Semibold, 600, False, False, "));
    TFontInfo g;
    g.Assign(&f);
    EXPECT_TRUE(g.IsEqual(f));
    g.IsDefault = !f.IsDefault; // not compared
    EXPECT_TRUE(g.IsEqual(f));
    g.Family2 = QStringLiteral("B");
    EXPECT_FALSE(g.IsEqual(f));
}

TEST_F(FontTest, FamilyWithRegularOnlyGainsBasicFaces)
{
    TFontFamilyMember *solo = GetFontManager()->FindFamilyMember(QStringLiteral("Solo"));
    ASSERT_TRUE(solo);
    EXPECT_EQ(solo->WeightStyles(),
              QStringList({QStringLiteral("Regular"), QStringLiteral("Bold"), QStringLiteral("Italic"),
                           QStringLiteral("Bold Italic")}));
    TFontInfo *bi = solo->GetFontInfoByStyle(fsBold | fsItalic);
    ASSERT_TRUE(bi);
    // The loader supplied only Regular; the manager made this face and marked it with IsUser. Its
    // display name is joined with "_&_", where the loaded faces here have a space.
    EXPECT_TRUE(bi->IsUser);
    EXPECT_EQ(bi->Weight(), 700);
    EXPECT_EQ(bi->DisplayName, QStringLiteral("Solo_&_Bold Italic"));
    EXPECT_FALSE(bi->IsDefault);
    EXPECT_EQ(solo->Default()->StyleName, QStringLiteral("Regular"));
    EXPECT_TRUE(solo->IsContainFontStyle(fsItalic));
    EXPECT_EQ(GetFontManager()->FindFamilyMember(QStringLiteral("Solo")), solo); // cached
}

TEST_F(FontTest, FacesSortedAndDefaultsMarked)
{
    TFontFamilyMember *m = GetFontManager()->FindFamilyMember(QStringLiteral("Multi"));
    ASSERT_TRUE(m);
    // The loaded weights 600, 400, 400, 300, 700 come out as 300, 400, 400, 600, 700, with upright
    // before italic at 400. Bold is the one basic face the loader did not supply; it is made and
    // put after the sorted ones.
    EXPECT_EQ(m->WeightStyles(), QStringList({QStringLiteral("Light"), QStringLiteral("Regular"),
                                              QStringLiteral("Italic"), QStringLiteral("Semibold"),
                                              QStringLiteral("Bold Italic"), QStringLiteral("Bold")}));
    EXPECT_TRUE(m->GetFontInfoByWeightStyle(QStringLiteral("Regular"))->IsDefault);
    // More than one face of a family can be a default: the upright and the italic one at weight
    // 400 both are, while Light at 300 is not.
    EXPECT_TRUE(m->GetFontInfoByWeightStyle(QStringLiteral("Italic"))->IsDefault);
    EXPECT_FALSE(m->GetFontInfoByWeightStyle(QStringLiteral("Light"))->IsDefault);
    EXPECT_TRUE(m->GetFontInfoByWeightStyle(QStringLiteral("Bold"))->IsUser);
    EXPECT_EQ(m->GetFontInfoByWeightStyle(QStringLiteral("Black")), nullptr);
}

TEST_F(FontTest, UnknownOrBrokenFamilyHasNoMember)
{
    EXPECT_EQ(GetFontManager()->FindFamilyMember(QStringLiteral("Nowhere")), nullptr);
    // The loader's exception does not reach the caller; a broken family looks the same as an
    // unknown one.
    EXPECT_EQ(GetFontManager()->FindFamilyMember(QStringLiteral("Broken")), nullptr);
    EXPECT_TRUE(GetFontManager()->ContainFamily(QStringLiteral("Solo")));
    // Family names are compared with regard to case.
    EXPECT_FALSE(GetFontManager()->ContainFamily(QStringLiteral("solo")));
    // The names come back sorted, not in the loader's order. "Broken" is among them, so a listed
    // family may still have no member, and callers have to check for null.
    EXPECT_EQ(GetFontManager()->AvailableFamilies(),
              QStringList({QStringLiteral("Broken"), QStringLiteral("Multi"), QStringLiteral("Solo")}));
}

TEST_F(FontTest, BrimFontInfoResolvesFacesAndFallsBack)
{
    TBrimFontInfo fi;
    int familyChanges = 0, styleChanges = 0, weightChanges = 0;
    fi.OnChange = [&](TFontInfoChange AChange) {
        // The conditional chooses the counter itself and the increment then applies to it. Any
        // change other than Family or Styles is counted as a weight change.
        ++(AChange == TFontInfoChange::Family ? familyChanges
           : AChange == TFontInfoChange::Styles ? styleChanges
                                                : weightChanges);
    };
    fi.SetDefaultFontFamily(QStringLiteral("Solo"));
    // With no family set, the default one is reported.
    EXPECT_EQ(fi.GetFamily(), QStringLiteral("Solo"));

    fi.SetFamily(QStringLiteral("Multi"));
    EXPECT_EQ(familyChanges, 1);
    // The first face of the style set (faces sorted by weight).
    EXPECT_EQ(fi.GetWeightStyle(), QStringLiteral("Light"));
    fi.SetFamily(QStringLiteral("Multi")); // same name: nothing
    EXPECT_EQ(familyChanges, 1);

    fi.SetWeightStyle(QStringLiteral("Bold Italic"));
    // Choosing a face by name also sets the style set and the weight to match it.
    EXPECT_EQ(fi.GetFontStyle(), fsBold | fsItalic);
    EXPECT_EQ(fi.GetWeight(), 700);
    // Multi has a loaded Bold Italic, so no made face takes its place.
    EXPECT_FALSE(fi.FontInfo()->IsUser);

    fi.SetFontStyle(TFontStyles());
    // The empty set fits Light, Regular and Semibold alike; the first in weight order wins,
    // although Regular is the face marked as default.
    EXPECT_EQ(fi.GetWeightStyle(), QStringLiteral("Light"));
    fi.SetWeightStyle(QStringLiteral("Semibold")); // not bold by its name
    EXPECT_EQ(fi.GetFontStyle(), TFontStyles());
    EXPECT_EQ(fi.GetWeight(), 600);
    EXPECT_GT(styleChanges, 0);
    EXPECT_GT(weightChanges, 0);

    // A weight chosen by name stays when the style set follows it, also when
    // the set drops bold and italic at once.
    fi.SetWeightStyle(QStringLiteral("Bold Italic"));
    fi.SetWeightStyle(QStringLiteral("Semibold"));
    EXPECT_EQ(fi.GetWeightStyle(), QStringLiteral("Semibold"));
    EXPECT_EQ(fi.GetWeight(), 600);
    EXPECT_EQ(fi.GetFontStyle(), TFontStyles());
    fi.SetWeightStyle(QStringLiteral("Italic"));
    EXPECT_EQ(fi.GetWeightStyle(), QStringLiteral("Italic"));
    EXPECT_EQ(fi.GetFontStyle(), TFontStyles(fsItalic));

    fi.SetFamily(QStringLiteral("Nowhere")); // falls back to the default family
    EXPECT_EQ(fi.GetFamily(), QStringLiteral("Solo"));
    ASSERT_TRUE(fi.GetWeightStyleList());

    TBrimFontInfo none;
    none.SetDefaultFontFamily(QStringLiteral("Missing"));
    // When the default family is missing as well there is nothing to fall back to: the name is
    // null and so is the style list, which callers must check before use.
    EXPECT_EQ(none.GetFamily(), QString());
    EXPECT_EQ(none.GetWeightStyleList(), nullptr);
}

TEST_F(FontTest, FontElementReadClearsFamilyAndWritesInOrder)
{
    TBrimFontInfo fi;
    fi.SetDefaultFontFamily(QStringLiteral("Solo"));
    fi.SetFamily(QStringLiteral("Multi"));
    fi.SetWeightStyle(QStringLiteral("Light"));
    pugi::xml_document doc;
    pugi::xml_node font = doc.append_child("font");
    fi.PropertyToXML(font);
    QStringList names;
    for (pugi::xml_attribute a = font.first_attribute(); a; a = a.next_attribute())
        names << QString::fromUtf8(a.name());
    // The order of the attributes is part of the written format, so reordering the writes in
    // PropertyToXML fails here.
    EXPECT_EQ(names, QStringList({"family", "displayName", "postScript", "weightStyle", "weight", "isBold", "isItalic"}));
    // The display name is stored URL-encoded, hence the decoding before the comparison.
    EXPECT_EQ(URLDecode(ReadAttrStr(font, QStringLiteral("displayName"))), QStringLiteral("Multi Light"));
    EXPECT_EQ(ReadAttrStr(font, QStringLiteral("isBold")), QStringLiteral("False"));

    TBrimFontInfo back;
    back.SetDefaultFontFamily(QStringLiteral("Solo"));
    back.XMLToProperty(font);
    EXPECT_EQ(back.GetFamily(), QString()); // cleared, so the next assignment loads
    // Only the family name is cleared by the read; the weight and the display name already hold
    // the values from the element.
    EXPECT_EQ(back.GetWeight(), 300);
    EXPECT_EQ(back.FontInfo()->DisplayName, QStringLiteral("Multi Light"));
    back.SetFamily(QStringLiteral("Solo"));
    EXPECT_EQ(back.GetFamily(), QStringLiteral("Solo"));
}

TEST_F(FontTest, FontInfosOfTheSameFontShareItsValues)
{
    // Two texts in the same face use the family's own face record.
    TBrimFontInfo a, b;
    for (TBrimFontInfo *fi : {&a, &b}) {
        fi->SetDefaultFontFamily(QStringLiteral("Solo"));
        fi->SetFamily(QStringLiteral("Multi"));
        fi->SetWeightStyle(QStringLiteral("Semibold"));
    }
    // The pointers are compared, not the values: both texts hold the very same record, so a change
    // written through one would show in the other.
    EXPECT_EQ(a.FontInfo(), b.FontInfo());
    EXPECT_EQ(a.FontInfo(), GetFontManager()->FindFamilyMember(QStringLiteral("Multi"))->GetFontInfoByWeightStyle(
                                QStringLiteral("Semibold")));

    // Values read for a family this machine lacks are kept as read, once for
    // every text holding the same, and written back as read.
    pugi::xml_document doc;
    pugi::xml_node font = doc.append_child("font");
    // Only the first entry names std::pair. The element type is deduced from it, and the bare
    // braces after it are converted to that type.
    for (const auto &[name, value] : {std::pair{"family", "Gone"}, {"displayName", "Gone%20Black"},
                                      {"postScript", "Gone-Black"}, {"weightStyle", "Black"}, {"weight", "900"},
                                      {"isBold", "True"}, {"isItalic", "False"}})
        font.append_attribute(name) = value;
    TBrimFontInfo c, d;
    for (TBrimFontInfo *fi : {&c, &d}) {
        // The default family must be missing too. With one that exists, the text would switch to
        // it and lose the values read, as happens to d further down.
        fi->SetDefaultFontFamily(QStringLiteral("Missing"));
        fi->XMLToProperty(font);
        // The read leaves the family name empty, so the name is assigned after it, not before.
        fi->SetFamily(QStringLiteral("Gone"));
    }
    // The two elements were read separately, yet equal values end in one shared record.
    EXPECT_EQ(c.FontInfo(), d.FontInfo());
    EXPECT_EQ(c.GetWeight(), 900);
    EXPECT_EQ(c.FontInfo()->DisplayName, QStringLiteral("Gone Black"));
    pugi::xml_document out;
    pugi::xml_node written = out.append_child("font");
    c.PropertyToXML(written);
    EXPECT_EQ(ReadAttrStr(written, QStringLiteral("postScript")), QStringLiteral("Gone-Black"));
    EXPECT_EQ(ReadAttrStr(written, QStringLiteral("weight")), QStringLiteral("900"));
    EXPECT_EQ(ReadAttrStr(written, QStringLiteral("isBold")), QStringLiteral("True"));

    // A text given another font leaves the shared values of the others alone.
    d.SetDefaultFontFamily(QStringLiteral("Solo"));
    // Now that a default family exists, d gives up the absent "Gone" and takes Solo.
    EXPECT_EQ(d.GetFamily(), QStringLiteral("Solo"));
    EXPECT_EQ(c.FontInfo()->PostScript, QStringLiteral("Gone-Black"));
    EXPECT_EQ(c.GetWeight(), 900);
}

TEST(ShippedFonts, RegisteredAndListedByTheQtLoader)
{
    // Registration has to come before Load(), so that the families are there when the manager asks
    // Qt for them.
    const QStringList shipped = RegisterShippedFonts();
    EXPECT_TRUE(shipped.contains(QStringLiteral("Roboto"))) << qPrintable(shipped.join(u','));
    // A manager of its own, with no loader factory set, lists the real fonts and leaves the global
    // one alone.
    TFontManager m;
    m.Load();
    EXPECT_TRUE(m.ContainFamily(QStringLiteral("Roboto")));
    TFontFamilyMember *r = m.FindFamilyMember(QStringLiteral("Roboto"));
    ASSERT_TRUE(r);
    TFontInfo *regular = r->GetFontInfoByWeightStyle(QStringLiteral("Regular"));
    TFontInfo *bold = r->GetFontInfoByStyle(fsBold);
    ASSERT_TRUE(regular && bold);
    EXPECT_FALSE(regular->IsUser);
    // Bold was loaded from a font and not made from Regular, so the shipped set really includes a
    // bold Roboto.
    EXPECT_FALSE(bold->IsUser);
    EXPECT_EQ(bold->Weight(), 700);
    EXPECT_TRUE(regular->IsDefault);
}

TEST(FontUtils, SetCanvasFont)
{
    QImage img(10, 10, QImage::Format_ARGB32);
    // Declared after the image, the painter is destroyed first; Qt requires the paint device to
    // outlive its painter.
    QPainter p(&img);
    SetCanvasFont(&p, Qt::red, fsBold | fsUnderline, 0);
    EXPECT_TRUE(p.font().bold());
    EXPECT_TRUE(p.font().underline());
    EXPECT_FALSE(p.font().italic());
    // A size of 0 still leaves a usable positive size in the font, while the 20 below is taken
    // over exactly.
    EXPECT_GT(p.font().pointSizeF(), 0);
    EXPECT_EQ(p.pen().color(), QColor(Qt::red));
    SetCanvasFont(&p, Qt::blue, {}, 20);
    EXPECT_EQ(p.font().pointSizeF(), 20);
}

} // namespace
