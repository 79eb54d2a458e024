// The avatar component: placing the figure on the square or round
// background, the colour schemes, and its page XML.
#include "BasicFakes.h"

#include "components/basic/UBrimComAssets.h"
#include "components/basic/UBrimComExtsAvatar.h"

using namespace basicfakes;

namespace {

// Checks an avatar component as it is laid out, coloured, drawn and stored as page XML. The
// fixture registers a finder that serves two in-memory figures, then creates one avatar that most
// tests change and read back through its shape and its icon. Colour and XML tests send the avatar
// through a write and a read, and compare the copy with the values set on the source. The finder
// is registered globally, so it has to be in place before the avatar is created and be replaced
// before the fixture goes.
const QByteArray kFigureSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
                              "<circle cx=\"50\" cy=\"50\" r=\"50\"/></svg>";

class TFigureLib : public IIconAssetLib
{
public:
    QString GetLibName() const override { return QStringLiteral("Material Icons"); }
    void CallLoadResource(TBrimBaseIconAsset *) override {}
    void AddRecent(TBrimBaseIconAsset *) override {}
};

// The finder's lambda holds a pointer to this object, so the object must stay at its address and
// outlive the registration. Lib is declared first and so is destroyed after the two assets that
// were given its address.
class TFigureFinder
{
public:
    TFigureLib Lib;
    TBrimSvgAsset Contact{&Lib};
    TBrimSvgAsset Person{&Lib};
    TFigureFinder()
    {
        Contact.SetID(QStringLiteral("E851.svg"));
        Contact.Load(&kFigureSvg);
        Person.SetID(QStringLiteral("E7FD.svg"));
        Person.Load(&kFigureSvg);
    }
    TIconAssetFinder Finder()
    {
        TIconAssetFinder f;
        f.FindSvgAsset = [this](const QString &AName) -> TBrimSvgAsset * {
            // The lookup key is the library name, an underscore and the asset ID: "Material Icons"
            // and "E851.svg" give "Material Icons_E851.svg". A name that matches neither figure
            // yields null.
            if (AName == QLatin1String("Material Icons_E851.svg"))
                return &Contact;
            if (AName == QLatin1String("Material Icons_E7FD.svg"))
                return &Person;
            return nullptr;
        };
        return f;
    }
};

class AvatarTest : public BasicPage
{
protected:
    TFigureFinder Finder;
    TBrimAvatarEx *Avatar = nullptr;

    void SetUp() override
    {
        BasicPage::SetUp();
        RegisterIconAssetFinder(Finder.Finder());
        Avatar = New<TBrimAvatarEx>(QStringLiteral("AvatarEx2"));
        ASSERT_NE(Avatar, nullptr);
    }
    void TearDown() override
    {
        // An empty finder replaces the one whose lambda points into this fixture. Without this,
        // the registration would outlive the fixture and leave a dangling pointer for the next
        // lookup.
        RegisterIconAssetFinder(TIconAssetFinder());
        BasicPage::TearDown();
    }
    void SetThickness(float AValue)
    {
        TRange r(AValue, 1, 16, 1);
        Avatar->SetThickness(&r);
    }
};

TEST_F(AvatarTest, NewAvatarShowsTheContactFigureOnGrey)
{
    EXPECT_EQ(Avatar->Size(), QSizeF(120, 120));
    EXPECT_EQ(Avatar->Shape()->BackgroundColor(), 0xFF999999u);
    EXPECT_EQ(Avatar->Icon()->Color(), 0xFFFFFFFFu);
    EXPECT_EQ(Avatar->Icon()->SvgData()->GetFontCode(), 0xE851);
    EXPECT_EQ(Avatar->Shape()->Thickness()->Value(), 2);
    EXPECT_TRUE(Avatar->Shape()->BorderVisible());
    const QImage image = Render(Avatar);
    EXPECT_GT(CountNear(image, 0xFF999999, 8), 1000);
    EXPECT_GT(CountNear(image, 0xFFFFFFFF, 8), 1000);
}

TEST_F(AvatarTest, FigurePlacement)
{
    // The inner side is 120 less the frame on both sides. On a rectangle the figure takes 0.85 of
    // it and stands on the frame: 116 * 0.85 = 98.6, y = 120 - 98.6 - 2 = 19.4, and x = 10.7
    // rounds to 11. In a circle it is the inscribed square, 116 / sqrt(2) = 82.02, centred on 60.
    // Without a frame 0.5 is taken off each side, whatever the thickness: 119 * 0.85 = 101.15.
    struct Case
    {
        TBrimAvatarShapeStyle Form;
        bool Frame;
        float Thickness;
        bool Shown;
        QRectF Figure;
    } cases[] = {
        {asRect, true, 2, true, {11, 19.4, 98.6, 98.6}},
        {asCircle, true, 2, true, {60 - 41.012193, 60 - 41.012193, 82.024387, 82.024387}},
        {asRect, false, 2, true, {9, 120 - 101.15 - 0.5, 101.15, 101.15}}, // round(9.425)
        {asRect, true, 16, true, {23, 120 - 74.8 - 16, 74.8, 74.8}},   // round(22.6)
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "form " << int(c.Form) << " frame " << c.Frame << " thickness "
                                        << c.Thickness);
        // One avatar serves all the cases, so each case sets the frame, the thickness and the
        // form; otherwise values from the case before would carry over.
        Avatar->SetBorderVisible(c.Frame);
        SetThickness(c.Thickness);
        Avatar->SetAvatarShapeStyle(c.Form);
        EXPECT_EQ(Avatar->Icon()->Visible(), c.Shown);
        const QRectF r = Avatar->Icon()->BoundsRect();
        EXPECT_NEAR(r.x(), c.Figure.x(), 0.01);
        EXPECT_NEAR(r.y(), c.Figure.y(), 0.01);
        EXPECT_NEAR(r.width(), c.Figure.width(), 0.01);
        EXPECT_NEAR(r.height(), c.Figure.height(), 0.01);
        EXPECT_EQ(Avatar->Shape()->ShapeType(),
                  c.Form == asCircle ? UBasicShape::SbEllipse : UBasicShape::SbRectangle);
    }
}

TEST_F(AvatarTest, FrameWiderThanHalfTheAvatarHidesTheFigure)
{
    // Two frame sides of 16 need 32 of the 20 available, so no room is left and the icon is
    // hidden. Turning the frame off gives the room back, and the figure must reappear without any
    // further call.
    Avatar->SetSize(20, 20);
    SetThickness(16);
    EXPECT_FALSE(Avatar->Icon()->Visible());
    Avatar->SetBorderVisible(false);
    EXPECT_TRUE(Avatar->Icon()->Visible());
}

TEST_F(AvatarTest, ColourSchemes)
{
    Avatar->SetAvatarColor(0xFF112233);
    struct Case
    {
        TBrimAvatarColorStyle Scheme;
        TAlphaColor Background, Figure;
    } cases[] = {{asGray, 0xFFCCCCCC, 0xFFFFFFFF},
                 {asBlack, 0xFFFFFFFF, 0xFF000000},
                 {asNormal, 0xFF999999, 0xFF112233}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.Scheme));
        Avatar->SetIconColorStyle(c.Scheme);
        // Under asGray and asBlack the scheme's own pair of colours is shown while the stored
        // colours stay untouched. That is why the copy still reports 0xFF112233 and 0xFF999999
        // below.
        EXPECT_EQ(Avatar->Shape()->BackgroundColor(), c.Background);
        EXPECT_EQ(Avatar->Icon()->Color(), c.Figure);
        // A page read back with the default background shows the same,
        // whatever "avatarColor" says.
        auto *copy = dynamic_cast<TBrimAvatarEx *>(RoundTrip(Avatar));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Shape()->BackgroundColor(), c.Background);
        EXPECT_EQ(copy->Icon()->Color(), c.Figure);
        EXPECT_EQ(copy->AvatarColor(), 0xFF112233u);
        EXPECT_EQ(copy->AvatarBorderColor(), 0xFF999999u);
        // Back to the normal scheme, the stored colours return.
        copy->SetIconColorStyle(asNormal);
        EXPECT_EQ(copy->Shape()->BackgroundColor(), 0xFF999999u);
        EXPECT_EQ(copy->Icon()->Color(), 0xFF112233u);
    }
}

// The background colour reaches the shape in every scheme: set under a fixed
// scheme, or read from a page written with one; the figure keeps the scheme.
TEST_F(AvatarTest, TheBackgroundColourReachesTheShapeInEveryScheme)
{
    struct Case
    {
        TBrimAvatarColorStyle Scheme;
        TAlphaColor Figure;
    } cases[] = {{asGray, 0xFFFFFFFF}, {asBlack, 0xFF000000}, {asNormal, 0xFF112233}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.Scheme));
        auto *avatar = New<TBrimAvatarEx>(QStringLiteral("AvatarEx2"));
        ASSERT_NE(avatar, nullptr);
        avatar->SetAvatarColor(0xFF112233);
        avatar->SetIconColorStyle(c.Scheme);
        // The colour is set after the scheme on purpose: a background chosen later must replace
        // the scheme's background, while the figure keeps the scheme's colour.
        avatar->SetAvatarBorderColor(0xFFFF0000);
        EXPECT_EQ(avatar->Shape()->BackgroundColor(), 0xFFFF0000u);
        EXPECT_EQ(avatar->Icon()->Color(), c.Figure);

        QString xml;
        auto *copy = dynamic_cast<TBrimAvatarEx *>(RoundTrip(avatar, &xml));
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(xml.contains(QLatin1String("<avatarBackgroundColor>4294901760</avatarBackgroundColor>")))
            << xml.toStdString();
        EXPECT_EQ(copy->IconColorStyle(), c.Scheme);
        EXPECT_EQ(copy->Shape()->BackgroundColor(), 0xFFFF0000u);
        EXPECT_EQ(copy->Icon()->Color(), c.Figure);
        // Drawn: red in the corner of the square background.
        const QImage shown = Render(copy);
        ASSERT_FALSE(shown.isNull());
        // The point (5, 5) lies inside the frame of 2 and outside the figure, which starts near
        // (11, 19.4), so only the background can colour it. The mask drops alpha from the
        // comparison.
        EXPECT_EQ(QColor(shown.pixel(5, 5)).rgb() & 0xFFFFFF, 0xFF0000u);
    }
}

TEST_F(AvatarTest, PageXml)
{
    Avatar->SetAvatarType(Person);
    Avatar->SetAvatarShapeStyle(asCircle);
    Avatar->SetAvatarColor(0xFF112233);
    SetThickness(4);
    QString xml;
    auto *copy = dynamic_cast<TBrimAvatarEx *>(RoundTrip(Avatar, &xml));
    ASSERT_NE(copy, nullptr);
    // Colours and the icon code are written as decimal numbers: 4279312947 is 0xFF112233 and 59389
    // is 0xE7FD, the code of the Person figure.
    for (const char *part : {"<avatarType>Person</avatarType>", "<avatarShapeStyle>asCircle</avatarShapeStyle>",
                             "<avatarColor>4279312947</avatarColor>",
                             "<thickness>4</thickness>", "<iconFontName>Material Icons</iconFontName>",
                             "<iconCode>59389</iconCode>"})
        EXPECT_TRUE(xml.contains(QLatin1String(part))) << part << "\n" << xml.toStdString();
    EXPECT_EQ(copy->AvatarType(), Person);
    EXPECT_EQ(copy->AvatarColor(), 0xFF112233u);
    EXPECT_EQ(copy->AvatarBorderColor(), 0xFF999999u); // the default, left out of the page
    EXPECT_EQ(copy->Shape()->Thickness()->Value(), 4);
    EXPECT_FALSE(Render(copy).isNull());

    // Each case swaps one element of the page for a value the avatar cannot use. An unknown type
    // falls back to Contact, a thickness is brought into 1 to 16, and an empty font name leaves
    // the icon without a figure.
    struct Case
    {
        const char *From, *To;
        std::function<void(TBrimAvatarEx *)> Check;
    } cases[] = {
        {"<avatarType>Person</avatarType>", "<avatarType>Nobody</avatarType>",
         [](TBrimAvatarEx *a) { EXPECT_EQ(a->AvatarType(), Contact); }},
        {"<thickness>4</thickness>", "<thickness>900</thickness>",
         [](TBrimAvatarEx *a) { EXPECT_EQ(a->Shape()->Thickness()->Value(), 16); }},
        {"<thickness>4</thickness>", "<thickness>-3</thickness>",
         [](TBrimAvatarEx *a) { EXPECT_EQ(a->Shape()->Thickness()->Value(), 1); }},
        {"<iconFontName>Material Icons</iconFontName>", "<iconFontName></iconFontName>",
         [](TBrimAvatarEx *a) { EXPECT_TRUE(a->Icon()->SvgData()->IsEmpty()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.To);
        // QString::replace does nothing when the text is not found, so each From must be one of
        // the elements whose presence was checked above.
        auto *loaded = LoadAs<TBrimAvatarEx>(QString(xml).replace(QLatin1String(c.From), QLatin1String(c.To)));
        ASSERT_NE(loaded, nullptr);
        c.Check(loaded);
    }
}

} // namespace
