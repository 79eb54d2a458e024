// Icon and SVG assets, the icon values widgets keep for undo, and the
// corner radius of rounded components.
#include "ComFakes.h"
#include "components/core/UWorkerTypes.h"
#include "talvik/TalvikError.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// Checks how icon and SVG values pass between text, asset objects and files. A value holds an id
// or a font name and code along with a URL, and can be written out and parsed back for undo. An
// asset gets its bytes from its library, which TFakeLib plays here, and an adapter then carries
// the asset over into a value. The last test checks that a corner radius is held to limits drawn
// from the size of its component.
TEST(IconValues, UndoTextRoundTrips)
{
    TIconAssetData icon;
    icon.ParseValue(QString("abc#C:\\x.png"));
    EXPECT_EQ(icon.GetID(), "abc");
    EXPECT_EQ(icon.GetURL(), "C:\\x.png");
    // Without a # the whole text is the URL, and the id left from the parse before is cleared, not
    // kept.
    icon.ParseValue(QString("/tmp/only.png"));
    EXPECT_EQ(icon.GetID(), "");
    EXPECT_EQ(icon.GetURL(), "/tmp/only.png");
    icon.SetID("id1");
    // This URL holds a # of its own. The round trip must still give back u#v, so only the first #
    // may part the id from the URL.
    icon.SetURL("u#v");
    TIconAssetData back;
    back.ParseValue(icon.ToValue());
    EXPECT_EQ(back.GetID(), "id1");
    EXPECT_EQ(back.GetURL(), "u#v");
    back.ParseValue(QVariant());
    EXPECT_EQ(back.GetID(), "id1") << "a null variant changes nothing";
    EXPECT_THROW(back.ToString(), EBrimError);

    TSvgAssetData svg;
    // Three parts in order: font name, decimal code, URL. The last # stays even when the URL is
    // empty.
    svg.ParseValue(QString("font#59905#"));
    EXPECT_EQ(svg.GetFontName(), "font");
    EXPECT_EQ(svg.GetFontCode(), 59905);
    EXPECT_EQ(svg.GetURL(), "");
    // A code that is no number becomes -1. The value then counts as empty although name and URL
    // are set, since emptiness goes by the code.
    svg.ParseValue(QString("font#x#u"));
    EXPECT_EQ(svg.GetFontCode(), -1);
    EXPECT_EQ(svg.GetURL(), "u");
    EXPECT_TRUE(svg.IsEmpty()) << "code -1";
    svg.SetFontCode(10);
    EXPECT_FALSE(svg.IsEmpty());
    TSvgAssetData copy;
    copy.ParseValue(svg.ToValue());
    EXPECT_EQ(copy.GetFontName(), "font");
    EXPECT_EQ(copy.GetFontCode(), 10);
    EXPECT_EQ(copy.GetURL(), "u");
}

TEST(IconValues, UnreadableImageFileClearsTheValue)
{
    TIconAssetData icon;
    icon.SetID("x");
    QTemporaryFile notAnImage;
    ASSERT_TRUE(notAnImage.open());
    notAnImage.write("plain text, no image");
    // The file is read again by its name, so buffered bytes must be on disk first.
    notAnImage.flush();
    icon.SetURL(QFileInfo(notAnImage.fileName()).absoluteFilePath());
    EXPECT_EQ(icon.GetBitmap(), nullptr);
    EXPECT_TRUE(icon.GetURL().isEmpty());
}

// A library holding PNG and SVG bytes by internal code.
class TFakeLib : public IIconAssetLib
{
public:
    QString Name = "lib";
    QHash<QString, QByteArray> Data;
    int Recent = 0;
    QString GetLibName() const override { return Name; }
    // The asset asks its library for data, and the library answers by calling Load on that asset.
    // The bytes are a local copy, so the pointer holds only during the call. An unknown code hands
    // over an empty array.
    void CallLoadResource(TBrimBaseIconAsset *AAsset) override
    {
        const QByteArray bytes = Data.value(AAsset->InternalCode());
        AAsset->Load(&bytes);
    }
    void AddRecent(TBrimBaseIconAsset *) override { ++Recent; }
};

TEST(IconAssets, BitmapAndSvgLoadThroughTheirLibrary)
{
    TFakeLib lib;
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    red.save(&png, "PNG");
    lib.Data["i1"] = png.data();
    lib.Data["e601.svg"] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24"><path d="M0 0h24v24H0z"/></svg>)";

    TBrimIconAsset icon(&lib);
    icon.SetID("i1");
    icon.SetInternalCode("i1");
    EXPECT_EQ(icon.Bitmap().size(), QSize(4, 4));
    const QString url = icon.URL();
    ASSERT_FALSE(url.isEmpty());
    EXPECT_EQ(QImage(url).size(), QSize(4, 4));
    TIconAssetAdapter adapter(&icon);
    TIconAssetData value;
    value.Assign(&adapter);
    EXPECT_EQ(value.GetID(), "i1");
    ASSERT_TRUE(value.GetBitmap());
    EXPECT_EQ(value.GetBitmap()->size(), QSize(4, 4));
    icon.AddRecent();
    EXPECT_EQ(lib.Recent, 1);

    TBrimSvgAsset svg(&lib);
    svg.SetID("e601.svg");
    // The id is read as hexadecimal, so e601 gives 0xE601, which is 58881. The library name is put
    // before it in ID().
    EXPECT_EQ(svg.Code(), 0xE601);
    EXPECT_EQ(svg.ID(), "lib_e601.svg");
    const QString text = svg.GetSvg().join("\n");
    // GetSvg drops the size attributes from its text, while the file behind URL() keeps the
    // library's bytes unchanged.
    EXPECT_TRUE(text.contains("<path"));
    EXPECT_FALSE(text.contains("viewBox"));
    EXPECT_FALSE(text.contains("width="));
    const QString svgUrl = svg.URL();
    ASSERT_FALSE(svgUrl.isEmpty());
    QFile f(svgUrl);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), lib.Data["e601.svg"]);
    TSvgAssetAdapter svgAdapter(&svg);
    TSvgAssetData svgValue;
    svgValue.Assign(&svgAdapter);
    EXPECT_EQ(svgValue.GetFontName(), "lib");
    EXPECT_EQ(svgValue.GetFontCode(), 0xE601);

    TBrimSvgAsset bad(&lib);
    // "zz" has no hexadecimal digits, so there is no code to take from the id.
    EXPECT_THROW(bad.SetID("zz.svg"), EConvertError);
    svg.Clear();
    EXPECT_EQ(svg.Code(), -1);
    EXPECT_EQ(svg.SearchIndex(), -1);
}

TEST(RadiusObject, LimitsFollowTheComponentSize)
{
    comfakes::TFakeServices services;
    std::unique_ptr<comfakes::TTestCom> com(
        TBrimComponent::Construct<comfakes::TTestCom>(nullptr, QStringLiteral("Test"), &services.Layer, -1));
    com->SetSize(60, 30);
    TRadiusObject radius(com.get());
    // As a plain length the radius may reach half the shorter side: 30 / 2 = 15, so 40 is cut to
    // 15.
    radius.InitValue(false, 40);
    EXPECT_FLOAT_EQ(radius.Radius()->Value(), 15);
    EXPECT_FLOAT_EQ(radius.Radius()->Max(), 15);
    // With true the value is a percentage with a limit of 100. The radius used is 40 % of 15,
    // which is 6.
    radius.InitValue(true, 40);
    EXPECT_FLOAT_EQ(radius.Radius()->Value(), 40);
    EXPECT_FLOAT_EQ(radius.Radius()->Max(), 100);
    EXPECT_FLOAT_EQ(radius.UsedRadiusValue(), 6);
    QObject notACom;
    EXPECT_THROW(TRadiusObject bad(&notACom), EAssertionFailed);
}

} // namespace
