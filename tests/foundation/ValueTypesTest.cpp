/*
 * Checks the small value types of the program: fills and gradients with their text forms, project
 * parameters, ranges, border sets, colour names and the bitmap cache. Many tests write a value to
 * text or a QVariant, read it back and then feed in damaged input, which must leave the old value
 * in place. Others fix exact results, such as palette order and rounding, that callers can see.
 * The tests for start values read globals directly and so depend on nothing in the process having
 * changed them.
 */
#include <gtest/gtest.h>

#include "resources/UAppRes.h"
#include "resources/UBrimTypes.h"
#include "resources/UGlobalTypes.h"
#include "talvik/TalvikSystemUtils.h"

#include <QLabel>
#include <nlohmann/json.hpp>

// ---- fill values ------------------------------------------------------------------------

namespace {

TEST(ColorValue, UndoTextOfNewValue)
{
    TColorValue v;
    const QString text = v.ToValue().toString();
    EXPECT_FALSE(text.contains(u'{')); // URL-encoded
    const auto j = nlohmann::json::parse(URLDecode(text).toStdString());
    // Comparing parsed JSON ignores the order of members, which is why the order is checked
    // separately on the text.
    EXPECT_EQ(j, nlohmann::json::parse(R"J({"color":0,"fillKind":"ftSolid","gradient":{"color":0,"color1":0,
        "colorRatio":0,"colorRatio1":0,"angle":0},"useGradient":false})J"));
    // Members in this order.
    const QString decoded = URLDecode(text);
    EXPECT_LT(decoded.indexOf(u"\"color\""), decoded.indexOf(u"\"fillKind\""));
    EXPECT_LT(decoded.indexOf(u"\"gradient\""), decoded.indexOf(u"\"useGradient\""));
}

TEST(ColorValue, ParseValueRoundTripsAndKeepsUseGradient)
{
    TColorValue src;
    src.Color = 0xFF123456;
    src.FillKind = ftGradient;
    src.Gradient = {0xFFFF0000, 0x800000FF, 0.25f, 0.75f, 45};
    // The flag differs on purpose between the two objects. The text carries useGradient, but
    // ParseValue leaves the target's own flag alone, so dst keeps true.
    src.UseGradient = false;
    TColorValue dst;
    dst.UseGradient = true;
    dst.ParseValue(src.ToValue());
    EXPECT_TRUE(dst.IsEqual(&src));
    EXPECT_TRUE(dst.UseGradient);
    // The top bit is set, so this value would be damaged by a detour through a signed 32-bit
    // number.
    EXPECT_EQ(dst.Gradient.Color1, 0x800000FFu);
}

TEST(ColorValue, ParseValueFillKindAndBadInput)
{
    // The kind is matched without regard to case but needs its "ft" prefix; "Gradient" alone and a
    // missing member both fall back to ftSolid.
    struct Case
    {
        const char *json;
        TColorFillKind kind;
    } cases[] = {{R"({"fillKind":"FTGRADIENT"})", ftGradient},
                 {R"({"fillKind":"ftgradient","color":5})", ftGradient},
                 {R"({"fillKind":"Gradient"})", ftSolid},
                 {R"({})", ftSolid}};
    for (const auto &c : cases) {
        TColorValue v;
        // Starts from values that the cases must overwrite. With ftSolid as the start, the
        // fallback to ftSolid would prove nothing.
        v.FillKind = ftGradient;
        v.Color = 7;
        v.ParseValue(URLEncode(QString::fromLatin1(c.json)));
        EXPECT_EQ(v.FillKind, c.kind) << c.json;
        EXPECT_NE(v.Color, 7u) << c.json; // missing members read as 0
    }
    // Nothing usable changes nothing.
    for (const QVariant &bad : {QVariant(), QVariant(QString()), QVariant(QStringLiteral("%7Bbroken")),
                                QVariant(QStringLiteral("[1,2]"))}) {
        TColorValue v;
        v.Color = 9;
        v.ParseValue(bad);
        EXPECT_EQ(v.Color, 9u);
    }
}

TEST(ColorValue, EqualityIgnoresUseGradientAndCloneCopiesFill)
{
    TColorValue a, b;
    a.UseGradient = true;
    EXPECT_TRUE(a.IsEqual(&b));
    a.Gradient.ColorRatio = 0.5f;
    // The two ratios differ by 0.00001 and count as equal, while 0.6 against 0.5 does not.
    b.Gradient.ColorRatio = 0.50001f; // within single-precision tolerance
    EXPECT_TRUE(a.IsEqual(&b));
    b.Gradient.ColorRatio = 0.6f;
    EXPECT_FALSE(a.IsEqual(&b));
    a.Color = 0xFF00FF00;
    // The clone has no parent, so the caller owns it and has to delete it.
    std::unique_ptr<TColorValue> c(a.Clone());
    EXPECT_TRUE(c->IsEqual(&a));
    // The source has UseGradient set, but the clone starts with false; IsEqual does not show this
    // difference.
    EXPECT_FALSE(c->UseGradient);
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_THROW(a.ToString(), EBrimError);
}

TEST(FillGradient, TextForm)
{
    TFillGradient g{0xFFFF0000, 0xFF0000FF, 0, 1, 90};
    // Colours are written with alpha first and always eight digits, and whole ratios without
    // decimals.
    EXPECT_EQ(g.ToString(), QStringLiteral("#FFFF0000,#FF0000FF,0,1,90"));
    TFillGradient back;
    back.ParseString(g.ToString());
    EXPECT_EQ(back, g);
    // A colour name is read here as the plain colour, so "red" gives FFFF0000. TextToColor has its
    // own table, where "red" is FFED5555.
    back.ParseString(QStringLiteral("red,#800000FF,0.25,0.5,-30"));
    EXPECT_EQ(back.Color, 0xFFFF0000u);
    EXPECT_EQ(back.Color1, 0x800000FFu);
    EXPECT_FLOAT_EQ(back.ColorRatio, 0.25f);
    EXPECT_EQ(back.Angle, -30);
    // One field too few, a ratio that is no number and an unknown colour name. Each throws, and
    // the gradient must still equal its starting value afterwards.
    for (const char *bad : {"#FFFF0000,#FF0000FF,0,1", "#FFFF0000,#FF0000FF,0,x,90", "nocolour,#FF0000FF,0,1,90"}) {
        TFillGradient keep = g;
        EXPECT_THROW(keep.ParseString(QString::fromLatin1(bad)), EConvertError) << bad;
        EXPECT_EQ(keep, g) << bad;
    }
}

TEST(ControlToBitmap, ScaledSize)
{
    QLabel label(QStringLiteral("x"));
    label.resize(100, 40);
    const QImage img = ControlToBitmapScaled(&label, 1.5, 1.5);
    // 100 * 1.5 = 150 and 40 * 1.5 = 60.
    EXPECT_EQ(img.size(), QSize(150, 60));
    EXPECT_EQ(ControlToBitmap(&label).size(), QSize(100, 40));
    EXPECT_EQ(ControlToBitmapScaled(&label, 1.025, 1).width(), 102); // 102.5 to the even neighbour
}

TEST(GlobalTypes, StartValues)
{
    EXPECT_EQ(CurrentProjectType, ptPersonalProject);
    EXPECT_EQ(DateTimeFormatSettings.ShortDateFormat, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    EXPECT_FALSE(IsPreviewAppMode);
}

// ---- project parameters and small routines ---------------------------------------------

namespace {
// The fixed size of 10 by 20 is the shell size passed to Create; w and h become the page size,
// which is what the tests below vary.
TBrimProjectParams Params(TBrimPlatform p, int w, int h, TBrimScreenOrientation o = MoPortrait)
{
    TBrimProjectParams r = TBrimProjectParams::Create(p, QSizeF(10, 20));
    r.FDefaultPageSize = QSize(w, h);
    r.ScreenOrientation = o;
    return r;
}
} // namespace

TEST(ProjectParams, SameScreenSize)
{
    // For phones and tablets the orientation counts: 667 x 375 in landscape equals 375 x 667 in
    // portrait, but not when both are marked portrait. The order of arguments matters too: desktop
    // against web is the same even with different sizes, web against desktop with different sizes
    // is not.
    struct Case
    {
        TBrimProjectParams a, b;
        bool same;
    } cases[] = {
        {Params(MtMobile, 375, 667), Params(MtMobile, 667, 375, MoLandscape), true},
        {Params(MtMobile, 375, 667), Params(MtMobile, 667, 375), false},
        {Params(MtPad, 375, 667), Params(MtMobile, 375, 667), true},
        {Params(MtDesktop, 1, 2), Params(MtWeb, 3, 4), true},
        {Params(MtWeb, 1, 2), Params(MtDesktop, 3, 4), false},
        {Params(MtWeb, 3, 4), Params(MtCustom, 3, 4), true},
        {Params(MtMobile, 3, 4), Params(MtWeb, 3, 4), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(IsSameScreenSize(cases[i].a, cases[i].b), cases[i].same) << i;
    }
}

TEST(ProjectParams, EqualityAssignAndCreate)
{
    TBrimProjectParams a = Params(MtWeb, 800, 600);
    a.FProjectTitle = QStringLiteral("one");
    a.FDefaultFontFamily = QStringLiteral("Roboto");
    TBrimProjectParams b = a;
    // The title plays no part in the comparison, so the two stay equal. The font family does, and
    // its case matters.
    b.FProjectTitle = QStringLiteral("two");
    EXPECT_TRUE(ProjectParamsEqual(a, b));
    b.FDefaultFontFamily = QStringLiteral("roboto");
    EXPECT_FALSE(ProjectParamsEqual(a, b));

    TBrimProjectParams t;
    t.FDefaultFontFamily = QStringLiteral("kept");
    t.FMobileType = mmtIOS;
    // Takes over the platform and page size but leaves the target's font family and mobile type as
    // they were.
    AssignPageParams(t, a);
    EXPECT_EQ(t.FDefaultFontFamily, QStringLiteral("kept"));
    EXPECT_EQ(t.FMobileType, mmtIOS);
    EXPECT_EQ(t.FDefaultPageSize, QSize(800, 600));
    EXPECT_EQ(t.BrimPlatform, MtWeb);

    const TBrimProjectParams c = TBrimProjectParams::Create(MtPad, QSizeF(1, 2));
    EXPECT_EQ(c.ScreenOrientation, MoPortrait);
    EXPECT_EQ(c.PageShellSize, QSizeF(1, 2));
    EXPECT_EQ(c.FDefaultPageSize, QSize(0, 0));
}

TEST(BrimTypes, SmallRoutines)
{
    EXPECT_EQ(GetDefaultFontSize(MtWeb), 14);
    EXPECT_EQ(GetDefaultFontSize(MtPad), 14);
    EXPECT_EQ(GetDefaultFontSize(MtDesktop), 12);
    EXPECT_EQ(GetDefaultFontSize(MtCustom), 12);
    // Case is ignored, but the "TV" at the start is part of the name.
    EXPECT_TRUE(IsBuiltInIconFont(QStringLiteral("TVFONTAWESOME")));
    EXPECT_FALSE(IsBuiltInIconFont(QStringLiteral("FontAwesome")));
    EXPECT_EQ(ToStrokeDash(SdDashDot), Qt::DashDotLine);
    EXPECT_EQ(HoriAlignToTextAlign(HaRight), Qt::AlignRight);
    EXPECT_EQ(VertAlignToTextAlign(VaMiddle), Qt::AlignVCenter);
    EXPECT_TRUE(GetDemoProjectFile().endsWith(QStringLiteral("/Demo.bl")));
    // A range is no text object, so the answer is false and not an error.
    TRange r;
    EXPECT_FALSE(HasMultilineText(&r));

    const TShapeBorderModes all{bmLeft, bmTop, bmRight, bmBottom};
    EXPECT_EQ(ShapeBorderModesToStr(all), QStringLiteral("[bmLeft,bmTop,bmRight,bmBottom]"));
    EXPECT_EQ(ShapeBorderModesToStr({}), QStringLiteral("[]"));
    // Names are read without regard to case, and an unknown one is skipped without spoiling the
    // rest.
    EXPECT_EQ(StrToShapeBorderModes(QStringLiteral("[bmTop,BMBOTTOM,nothing]")), TShapeBorderModes({bmTop, bmBottom}));
}

TEST(Range, UndoValueIsValueAlone)
{
    TRange r(1, 0, 10, 0.5f);
    // Only the value is replaced; maximum and frequency keep what the constructor set. An empty
    // QVariant, as passed further down, changes nothing.
    r.ParseValue(3.5);
    EXPECT_FLOAT_EQ(r.Value(), 3.5f);
    EXPECT_FLOAT_EQ(r.Max(), 10);
    EXPECT_FLOAT_EQ(r.Frequency(), 0.5f);
    EXPECT_DOUBLE_EQ(r.ToValue().toDouble(), 3.5);
    r.ParseValue(QVariant());
    EXPECT_FLOAT_EQ(r.Value(), 3.5f);
    TRange c;
    c.CopyFrom(&r);
    // Copying from null is allowed and leaves the earlier copy intact.
    c.CopyFrom(nullptr);
    EXPECT_FLOAT_EQ(c.Min(), 0);
    EXPECT_FLOAT_EQ(c.Value(), 3.5f);
    EXPECT_THROW(r.ToString(), EBrimError);
}

// ---- colour names and resources --------------------------------------------------------------

TEST(ColorNames, TextToColor)
{
    // The result 0 stands for text that is no colour. Names ignore case and outer blanks and also
    // work in Chinese and Japanese. After "#", three digits are doubled, so "#abc" becomes AABBCC,
    // while five digits are refused. Digits without a prefix are no colour.
    struct Case
    {
        QString text;
        quint32 color;
    } cases[] = {
        {QStringLiteral("red"), 0xFFED5555},       {QStringLiteral("  RED "), 0xFFED5555},
        {QStringLiteral("赤色"), 0xFFED5555},      {QStringLiteral("#ed5555"), 0xFFED5555},
        {QStringLiteral("#abc"), 0xFFAABBCC},      {QStringLiteral("#12345"), 0},
        {QStringLiteral("abc"), 0},                {QStringLiteral("$5D9CEC"), 0xFF5D9CEC},
        {QStringLiteral("$123456"), 0},            {QStringLiteral("青"), 0xFF48CFAE},
        {QStringLiteral("lightgrey"), 0xFFE6E6E6}, {QStringLiteral("#00FF00"), 0xFF00FF00},
        {QString(), 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TextToColor(c.text), c.color) << qPrintable(c.text);
    }
    EXPECT_TRUE(IsColorText(QStringLiteral(" #ABCDEF ")));
    EXPECT_FALSE(IsColorText(QStringLiteral("#ABCDEG")));
    EXPECT_EQ(NamedColors().size(), 12);
    // A colour given without alpha is made opaque.
    EXPECT_EQ(TColorRecd({}, 0x123456).FColor, 0xFF123456u);
}

TEST(ColorNames, NextPaletteColorSkipsAvoidedAndWraps)
{
    // The position goes in and comes back as the place after the returned entry. From 0 the first
    // two entries are the avoided colours, so entry 2 is returned and the position becomes 3; the
    // next call returns entry 3 and leaves 4.
    int pos = 0;
    EXPECT_EQ(GetNextPaletteColor(0xFFED5555, 0xFFFC8D52, pos), 0xFFFFCE55u);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(GetNextPaletteColor(0xFFED5555, 0xFFFC8D52, pos), 0xFFA0D468u);
    EXPECT_EQ(pos, 4);
    // 12 is one past the last of the twelve entries, so the search starts again at entry 0.
    pos = 12;
    EXPECT_EQ(GetNextPaletteColor(0, 0, pos), 0xFFED5555u);
    EXPECT_EQ(pos, 1);
    // The last entry is itself the avoided colour. The search does not wrap within a call, so that
    // entry is returned all the same.
    pos = 11;
    EXPECT_EQ(GetNextPaletteColor(0xFFA0A0A0, 0, pos), 0xFFA0A0A0u); // nothing left: the colour at the position
    EXPECT_EQ(pos, 12);
}

TEST(ResourceManager, SyncStateBitmapsAreBuiltIn)
{
    EXPECT_FALSE(SyncStateNoneBitmap().isNull());
    EXPECT_FALSE(SyncStateExceptBitmap().isNull());
    EXPECT_EQ(SyncStateExceptBitmap().size(), QSize(16, 16));
}

TEST(ResourceManager, CachesAndReplaces)
{
    TResourceManager m;
    auto first = std::make_unique<QImage>(4, 4, QImage::Format_ARGB32);
    // Kept only to compare addresses: the manager owns the image from AddBitmap on, and the
    // pointer must not be used once the entry is replaced.
    QImage *raw = first.get();
    m.AddBitmap(QStringLiteral("k"), std::move(first));
    EXPECT_EQ(m.GetPicRes(QStringLiteral("k")), raw);
    EXPECT_EQ(m.GetPicRes(QStringLiteral("k")), raw);
    m.AddBitmap(QStringLiteral("k"), std::make_unique<QImage>(2, 2, QImage::Format_ARGB32));
    EXPECT_EQ(m.GetBmpData(QStringLiteral("k"))->width(), 2);
    // The second bitmap took the place of the first under the same key instead of adding an entry,
    // and the failed lookups come only after this count.
    EXPECT_EQ(m.Count(), 1);
    // A name without resource yields nothing, again and again.
    EXPECT_EQ(m.GetPicRes(QStringLiteral("no_such_image.png")), nullptr);
    EXPECT_EQ(m.GetPicRes(QStringLiteral("no_such_image.png")), nullptr);
    m.Clear();
    EXPECT_EQ(m.GetBmpData(QStringLiteral("k")), nullptr);
}

} // namespace
