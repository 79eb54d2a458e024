// The description of an editable property: its value kind and editor come
// from the published type, the check against the property map names every
// mismatch, and values are read in plain types (never as objects).
#include "PropsWorkerFixture.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimFactory.h"
#include "properties/UBrimPropDescriptions.h"
#include "properties/UBrimPropertyBuilder.h"

#include <gtest/gtest.h>

// A class whose published types do not fit the editors the map gives them.
class TMismatchedProbeCom : public TBrimComponent
{
    Q_OBJECT
    // The map shows TabDirection as a drop-down list: an int has no entries.
    Q_PROPERTY(int TabDirection READ Direction WRITE SetDirection)
    // The map shows Thickness as a spin box: text has no number.
    Q_PROPERTY(QString Thickness READ Text WRITE SetText)
    // Not in the map at all.
    Q_PROPERTY(bool NoSuchRow READ Flag WRITE SetFlag)
    // Fits: a colour box.
    Q_PROPERTY(quint32 Color READ Argb WRITE SetArgb)

public:
    using TBrimComponent::TBrimComponent;
    int Direction() const { return 0; }
    void SetDirection(int) {}
    QString Text() const { return {}; }
    void SetText(const QString &) {}
    bool Flag() const { return false; }
    void SetFlag(bool) {}
    quint32 Argb() const { return 0; }
    void SetArgb(quint32) {}
};

namespace {

using propsfixture::PropsWorkerTest;

TEST(PropDescriptionsTest, KindsFollowThePublishedTypes)
{
    propsfixture::EnsureComponents();
    struct TCase
    {
        const char *Type;
        const char *Prop;
        TPropValueKind Kind;
        const char *Editor;
    };
    const TCase cases[] = {
        {"Shape", "Thickness", TPropValueKind::Range, "TVxSpinBox"},
        {"Shape", "BorderVisible", TPropValueKind::Boolean, "TCheckBox"},
        {"Shape", "ShapeTypeEnum", TPropValueKind::IconObject, "TIconEnumGroup"},
        {"Shape", "StylesEnum", TPropValueKind::IconObject, "TIconEnumGroup"},
        {"Shape", "BorderMode", TPropValueKind::BorderSides, "TRectangleBorderModeSelector"},
        {"Shape", "DashMode", TPropValueKind::Enumeration, "TVxComboBox"},
        {"Shape", "Color", TPropValueKind::Color, "TVxComboColorBox"},
        {"Shape", "TextSize", TPropValueKind::FontSize, "TNumberComboEdit"},
        {"Shape", "TextFontFamily", TPropValueKind::FontFamily, "TFontSelector"},
        {"Image", "ShapeTypeEnum", TPropValueKind::IconEnumeration, "TIconEnumGroup"},
        {"Label", "RemarkText", TPropValueKind::LongText, "TButton"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Type) + "." + c.Prop);
        const TPropDescription d = TPropDescription::Of(BrimFactory->ClassOf(QLatin1String(c.Type)), QLatin1String(c.Prop));
        EXPECT_EQ(int(d.Kind), int(c.Kind)) << PropValueKindName(d.Kind);
        EXPECT_EQ(d.EditorClass(), QLatin1String(c.Editor));
    }
}

TEST(PropDescriptionsTest, TheCheckNamesEveryMismatch)
{
    propsfixture::EnsureComponents();
    const QStringList faults =
        CheckPropDescriptions({&TMismatchedProbeCom::staticMetaObject}, TPropertyValueBuidler().ExcludeDefaultPropsList());
    ASSERT_EQ(faults.size(), 3) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults[0].startsWith(QStringLiteral("TMismatchedProbeCom.TabDirection: published as int")));
    EXPECT_TRUE(faults[0].endsWith(QStringLiteral("the property map gives TVxComboBox")));
    EXPECT_TRUE(faults[1].startsWith(QStringLiteral("TMismatchedProbeCom.Thickness: published as QString")));
    EXPECT_EQ(faults[2], QStringLiteral("TMismatchedProbeCom.NoSuchRow: not in the property map"));
}

TEST(PropDescriptionsTest, EveryBasicComponentClassFitsTheMap)
{
    propsfixture::EnsureComponents();
    const QStringList faults = CheckComponentPropDescriptions();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// Values are read in the plain type they travel in: a range as its number,
// an icon choice as its enumeration value or set bits.
class PropDescriptionValuesTest : public PropsWorkerTest
{
};

TEST_F(PropDescriptionValuesTest, ValuesAreReadAsPlainValues)
{
    MakeWorker(MtWeb);
    LoadControls({propsfixture::Control("S", "Shape", 10, 10, 100, 60,
                                        "<thickness>3</thickness><textStyles>[fsBold,fsItalic]</textStyles>"
                                        "<textAlign>HaRight</textAlign>")});
    TBrimComponent *shape = Com(QStringLiteral("S"));
    const QVariant thickness = TPropDescription::Of(shape, QStringLiteral("Thickness")).Read(shape);
    EXPECT_EQ(thickness.metaType().id(), QMetaType::Float);
    EXPECT_FLOAT_EQ(thickness.toFloat(), 3);
    const QVariant styles = TPropDescription::Of(shape, QStringLiteral("StylesEnum")).Read(shape);
    EXPECT_EQ(styles.metaType().id(), QMetaType::Int);
    EXPECT_EQ(styles.toInt(), int(fsBold | fsItalic));
    EXPECT_EQ(TPropDescription::Of(shape, QStringLiteral("TextHAlignEnum")).Read(shape).toInt(), int(HaRight));
}

} // namespace

#include "PropDescriptionsTest.moc"
