// The icon component: an SVG glyph (from its file or the icon libraries), a
// tinted, flipped and turned bitmap icon, the placeholder outline, its page
// XML, and the rule that stored file paths are read only from the temp folder
// and registered folders.
#include "BasicFakes.h"

#include "components/basic/UBrimComAssets.h"
#include "components/basic/UBrimComExtsIcons.h"
#include "resources/UAppUtils.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <QRegularExpression>

using namespace basicfakes;

namespace {

const QByteArray kSquareSvg =
    "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1024\" height=\"1024\" "
    "viewBox=\"0 0 1024 1024\">\n<path d=\"M100 100 H924 V924 H100 Z\"/>\n</svg>\n";

class TFakeLib : public IIconAssetLib
{
public:
    QString GetLibName() const override { return QStringLiteral("tviconfontB"); }
    void CallLoadResource(TBrimBaseIconAsset *) override {}
    void AddRecent(TBrimBaseIconAsset *) override {}
};

// The icon libraries: one SVG glyph, no bitmap icons.
class TFakeFinder
{
public:
    TFakeLib Lib;
    TBrimSvgAsset Glyph{&Lib};
    QStringList Asked;
    TFakeFinder()
    {
        Glyph.SetID(QStringLiteral("E904.svg"));
        Glyph.Load(&kSquareSvg);
    }
    TIconAssetFinder Finder()
    {
        TIconAssetFinder f;
        f.FindSvgAsset = [this](const QString &AName) -> TBrimSvgAsset * {
            Asked << AName;
            return AName == QLatin1String("tviconfontB_E904.svg") ? &Glyph : nullptr;
        };
        f.FindPngAsset = [](const QString &) -> TBrimIconAsset * { return nullptr; };
        return f;
    }
};

// A 20 x 20 bitmap opaque on its left half only.
QImage LeftHalf()
{
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, 255));
    return image;
}

QString WritePng(const QString &ADir, const QImage &AImage)
{
    QDir().mkpath(ADir);
    const QString path = QDir(ADir).filePath(QStringLiteral("icon.png"));
    EXPECT_TRUE(AImage.save(path, "PNG"));
    return path;
}

QString WriteSvg(const QString &ADir, const QByteArray &ABytes, const QString &AName = QStringLiteral("glyph.svg"))
{
    const QString path = QDir(ADir).filePath(AName);
    EXPECT_TRUE(brim::test::WriteFile(path, ABytes));
    return path;
}

class IconTest : public BasicPage
{
protected:
    TFakeFinder Finder;
    TBrimIcon *Icon = nullptr;

    void SetUp() override
    {
        BasicPage::SetUp();
        RegisterIconAssetFinder(Finder.Finder());
        Icon = New<TBrimIcon>(QStringLiteral("Icon"));
        ASSERT_NE(Icon, nullptr);
        Icon->SetSize(40, 40);
    }
    void TearDown() override
    {
        RegisterIconAssetFinder(TIconAssetFinder());
        BasicPage::TearDown();
    }
    void SetBitmap(const QString &AID, const QString &AURL)
    {
        TIconAssetData data;
        data.SetID(AID);
        data.SetURL(AURL);
        Icon->SetIconData(&data);
    }
    void SetGlyph(const QString &AURL, int ACode = 0xE904)
    {
        TSvgAssetData data;
        data.SetFontName(QStringLiteral("tviconfontB"));
        data.SetFontCode(ACode);
        data.SetURL(AURL);
        Icon->SetSvgData(&data);
    }
    // Share of the pixels of a region near the colour.
    static double Share(const QImage &AImage, const QRect &ARegion, QRgb AColor)
    {
        return double(CountNear(AImage.copy(ARegion), AColor)) / (ARegion.width() * ARegion.height());
    }
};

TEST_F(IconTest, NewIconIsAGreyPlaceholderThatKeepsItsProportions)
{
    auto *fresh = New<TBrimIcon>(QStringLiteral("Icon"));
    EXPECT_EQ(fresh->Size(), QSizeF(24, 24));
    EXPECT_EQ(fresh->GetColor(), 0xFF666666u);
    EXPECT_EQ(fresh->MinSize(), QSizeF(8, 8));
    EXPECT_TRUE(fresh->IsProportionAlways());
    EXPECT_FALSE(fresh->IsSvgMode());
    // "Set Color" starts from the icon's colour and follows it.
    const TInteractiveCommandList &cmds = fresh->InputState().InteractiveCmdsSupported;
    EXPECT_EQ(cmds.GetCmdParamValue("Set Color", "ToValue").toUInt(), 0xFF666666u);
    fresh->SetColor(0xFF102030);
    EXPECT_EQ(cmds.GetCmdParamValue("Set Color", "FromValue").toUInt(), 0xFF102030u);
    EXPECT_EQ(cmds.GetCmdParamValue("Set Color", "AniInterpolation").toInt(), aiNone);
}

TEST_F(IconTest, ColourIsStoredOpaque)
{
    Icon->SetColor(0x80FF0000);
    EXPECT_EQ(Icon->GetColor(), 0xFFFF0000u);
    EXPECT_EQ(Icon->Icon()->Color(), 0xFFFF0000u);
}

TEST_F(IconTest, RendersAnSvgGlyphFromItsFileInTheIconColour)
{
    SetGlyph(WriteSvg(GetTempDir(), kSquareSvg));
    Icon->SetColor(0xFFFF0000);
    ASSERT_TRUE(Icon->IsSvgMode());
    const QImage image = Render(Icon);
    // The glyph's drawn bounds fill the icon: red all over its middle.
    EXPECT_GT(Share(image, QRect(8, 8, 24, 24), 0xFFFF0000), 0.95);
    ASSERT_NE(Icon->Icon()->SvgImage(), nullptr);
    EXPECT_TRUE(Icon->Icon()->SvgImage()->Visible());
}

TEST_F(IconTest, GlyphWithoutFileComesFromTheLibraries)
{
    SetGlyph(QString());
    Icon->SetColor(0xFF0000FF);
    const QImage image = Render(Icon);
    EXPECT_TRUE(Finder.Asked.contains(QStringLiteral("tviconfontB_E904.svg")));
    EXPECT_GT(Share(image, QRect(8, 8, 24, 24), 0xFF0000FF), 0.95);
}

TEST_F(IconTest, BadSvgFileFallsBackToTheLibrariesWithoutRaising)
{
    for (const QByteArray &bad : {QByteArray("<svg><path"), QByteArray("not xml at all"),
                                  QByteArray("<html><body/></html>")}) {
        SCOPED_TRACE(bad.toStdString());
        TearDown();
        SetUp();
        SetGlyph(WriteSvg(GetTempDir(), bad, QStringLiteral("bad.svg")));
        Icon->SetColor(0xFF00FF00);
        QImage image;
        EXPECT_NO_THROW(image = Render(Icon));
        EXPECT_GT(Share(image, QRect(8, 8, 24, 24), 0xFF00FF00), 0.95);
    }
}

TEST_F(IconTest, UnknownGlyphWithBadFileDrawsNothingAndRaisesNothing)
{
    SetGlyph(WriteSvg(GetTempDir(), "garbage", QStringLiteral("bad.svg")), 0x1234);
    Icon->SetColor(0xFF00FF00);
    QImage image;
    EXPECT_NO_THROW(image = Render(Icon));
    EXPECT_EQ(CountNear(image, 0xFF00FF00, 10), 0);
}

TEST_F(IconTest, BitmapIconIsTintedFlippedAndTurned)
{
    const QString png = WritePng(GetTempDir(), LeftHalf());
    struct Case
    {
        bool FlipH;
        TRotationAngle Turn;
        QRect Inked, Empty; // regions of the 40 x 40 icon
    } cases[] = {
        {false, TdZero, {2, 2, 16, 36}, {22, 2, 16, 36}},
        {true, TdZero, {22, 2, 16, 36}, {2, 2, 16, 36}},
        {false, TdNinety, {2, 2, 36, 16}, {2, 22, 36, 16}},          // left half turns to the top
        {false, TdOneHundredEighty, {22, 2, 16, 36}, {2, 2, 16, 36}},
        {false, TdTwoHundredSeventy, {2, 22, 36, 16}, {2, 2, 36, 16}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flip " << c.FlipH << " turn " << int(c.Turn));
        TearDown();
        SetUp();
        SetBitmap(QStringLiteral("lib-icon"), png);
        Icon->SetColor(0xFF0000FF);
        Icon->SetFlipHorizontal(c.FlipH);
        Icon->SetIconRotationAngle(c.Turn);
        const QImage image = Render(Icon);
        EXPECT_GT(Share(image, c.Inked, 0xFF0000FF), 0.95);
        EXPECT_LT(Share(image, c.Empty, 0xFF0000FF), 0.05);
    }
}

TEST_F(IconTest, WithoutIconDrawsThePlaceholderOutline)
{
    Icon->SetSize(100, 100);
    Icon->SetColor(0xFFFF0000);
    const QImage image = Render(Icon);
    // A 2-pixel outline (wider than 64) with rounded corners; the inside stays empty.
    EXPECT_GT(Share(image, QRect(30, 0, 40, 2), 0xFFFF0000), 0.9);
    EXPECT_LT(Share(image, QRect(30, 3, 40, 40), 0xFFFF0000), 0.01);
    EXPECT_LT(Share(image, QRect(0, 0, 3, 3), 0xFFFF0000), 0.5); // corner rounded by 12.5
}

TEST_F(IconTest, StoredBitmapPathIsReadOnlyFromAllowedFolders)
{
    // The bitmap ID is unknown to the libraries, so only the stored file can show it.
    QTemporaryDir elsewhere;
    const QString outside = WritePng(elsewhere.path(), LeftHalf());
    const QString inside = WritePng(GetTempDir(), LeftHalf());
    // A file beside the temp folder, named through it.
    const QString escaped = GetTempDir() + "/../" + QFileInfo(WritePng(QFileInfo(GetTempDir()).path(), LeftHalf())).fileName();
    struct Case
    {
        QString Path;
        bool Shown;
    } cases[] = {{inside, true}, {outside, false}, {escaped, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        SetBitmap(QStringLiteral("gone-icon"), QString());
        QString xml = ToXml(Icon);
        xml.replace(QStringLiteral("</control>"), QStringLiteral("<URL>%1</URL></control>").arg(c.Path));
        auto *loaded = LoadAs<TBrimIcon>(xml);
        ASSERT_NE(loaded, nullptr);
        loaded->SetColor(0xFF0000FF);
        const QImage image = Render(loaded);
        EXPECT_EQ(Share(image, QRect(2, 2, 16, 36), 0xFF0000FF) > 0.95, c.Shown);
    }
    RegisterComAssetRoot(elsewhere.path());
    SetBitmap(QStringLiteral("gone-icon"), outside);
    EXPECT_TRUE(ToXml(Icon).contains(outside));
    auto *registered = LoadAs<TBrimIcon>(ToXml(Icon));
    registered->SetColor(0xFF0000FF);
    EXPECT_GT(Share(Render(registered), QRect(2, 2, 16, 36), 0xFF0000FF), 0.95);
    UnregisterComAssetRoot(elsewhere.path());
}

TEST_F(IconTest, PageXmlRoundTrip)
{
    const QString svg = WriteSvg(GetTempDir(), kSquareSvg);
    const QString png = WritePng(GetTempDir(), LeftHalf());
    struct Case
    {
        const char *Name;
        std::function<void()> Set;
        QStringList Contains;
    } cases[] = {
        {"glyph",
         [&] { SetGlyph(svg); },
         {"<iconFontName>tviconfontB</iconFontName>", "<iconCode>59652</iconCode>", "<ID></ID>",
          "<URL>" + svg + "</URL>"}},
        {"bitmap",
         [&] {
             SetBitmap("lib-1", png);
             Icon->SetIconRotationAngle(TdNinety);
             Icon->SetFlipVertical(true);
         },
         {"<ID>lib-1</ID>", "<iconCode>-1</iconCode>", "<rotationAngle>TdNinety</rotationAngle>",
          "<flipVertical>True</flipVertical>", "<URL>" + png + "</URL>"}},
        {"empty", [] {}, {"<icon><ID></ID><iconFontName></iconFontName><iconCode>-1</iconCode></icon>"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        Icon->SetColor(0xFF123456);
        c.Set();
        QString first;
        auto *copy = dynamic_cast<TBrimIcon *>(RoundTrip(Icon, &first));
        ASSERT_NE(copy, nullptr);
        for (const QString &part : c.Contains) {
            EXPECT_TRUE(first.contains(part)) << part.toStdString() << "\n" << first.toStdString();
        }
        EXPECT_EQ(copy->IsSvgMode(), Icon->IsSvgMode());
        EXPECT_EQ(copy->GetColor(), 0xFF123456u);
        EXPECT_FALSE(Render(copy).isNull());
    }
}

TEST_F(IconTest, RetiredFontOpensEmptyWhateverThePageStored)
{
    const QString xml = ToXml(Icon).replace(
        QStringLiteral("</control>"),
        QStringLiteral("<rotationAngle>TdNinety</rotationAngle><flipHorizontal>True</flipHorizontal>"
                       "<icon><ID>x</ID><iconFontName>tviconfontC</iconFontName><iconCode>59652</iconCode></icon>"
                       "</control>"));
    auto *loaded = LoadAs<TBrimIcon>(QString(xml).replace(QRegularExpression("<icon><ID></ID>.*?</icon>"), ""));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->IsSvgMode());
    EXPECT_TRUE(loaded->IconData()->IsEmpty());
    EXPECT_EQ(loaded->IconRotationAngle(), TdZero);
    EXPECT_FALSE(loaded->FlipHorizontal());
}

TEST_F(IconTest, RotationRowOnlyForBitmapIcons)
{
    SetGlyph(QString());
    EXPECT_FALSE(Worker.Editor.Shown.value("RotationAngle", true));
    SetBitmap("lib-1", QString());
    EXPECT_TRUE(Worker.Editor.Shown.value("RotationAngle", false));
    Icon->SetPropInitiaToInspector();
    EXPECT_FALSE(Worker.Editor.Enabled.value("SizeLocked", true));
}

TEST_F(IconTest, DoubleClickOnTheSelectedIconOpensTheIconLibrary)
{
    Icon->DblClick();
    EXPECT_TRUE(Worker.LibraryPanels.isEmpty());
    Icon->SetIsSelected(true);
    Icon->DblClick();
    EXPECT_EQ(Worker.LibraryPanels, QList<TLibType>{LtIcon});
}

} // namespace
