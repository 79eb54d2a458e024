#include "PagesFixture.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TBrimPageDocument> PageFrom(const char *xml)
{
    auto doc = std::make_unique<TBrimPageDocument>();
    doc->LoadFromBytes(QByteArray(xml));
    return doc;
}

TEST(PageDocument, BackgroundColourReadsOnlyOpaqueColours)
{
    struct Case { const char *text; quint32 expected; };
    const Case cases[] = {
        {"4294967295", 0xFFFFFFFF},
        {"4278190080", 0xFF000000},
        {"2164260863", 0},          // 0x80FFFFFF: half transparent
        {"abc", 0},
        {"99999999999", 0},         // beyond 32 bits
    };
    for (const Case &c : cases) {
        TBrimPageDocument doc;
        doc.LoadFromBytes(QByteArray("<brimup><controls/><param><backgroundColor>") + c.text
                          + "</backgroundColor></param></brimup>");
        EXPECT_EQ(doc.BackgroundColor(), c.expected) << c.text;
    }
    auto holder = PageFrom("<brimup><controls/></brimup>");
    TBrimPageDocument &doc = *holder;
    EXPECT_EQ(doc.BackgroundColor(), 0u);
    doc.SetBackgroundColor(0xFF102030);
    EXPECT_EQ(doc.BackgroundColor(), 0xFF102030u);
    doc.SetBackgroundColor(0);
    EXPECT_FALSE(doc.ParamData().child("backgroundColor"));
}

TEST(PageDocument, PageSizesAreHeldToTheEditorsLimits)
{
    struct Case
    {
        const char *W;
        const char *H;
        QSize Expected;
    } cases[] = {
        {"800", "600", {800, 600}},
        {"6000", "6000", {6000, 6000}},
        {"2147483647", "2147483647", {6000, 6000}},
        {"-20", "6001", {0, 6000}},
        {"-2147483648", "x", {0, 0}},
    };
    for (const Case &c : cases) {
        TBrimPageDocument doc;
        doc.LoadFromBytes(QByteArray("<brimup measureW=\"") + c.W + "\" measureH=\"" + c.H + "\" defaultW=\"" + c.W
                          + "\" defaultH=\"" + c.H + "\"><controls/></brimup>");
        EXPECT_EQ(doc.PageSize(), c.Expected) << c.W << " " << c.H;
        EXPECT_EQ(doc.DefaultPageSize(), c.Expected) << c.W << " " << c.H;
    }
}

TEST(PageDocument, FontSizeFollowsPlatformAndKeepsOwnSizes)
{
    struct Case { const char *platform; const char *expected; };
    const Case cases[] = {{"MtPad", "14"}, {"MtMobile", "14"}, {"MtWeb", "12"}, {"MtDesktop", "12"}};
    for (const Case &c : cases) {
        TBrimPageDocument doc;
        doc.LoadFromBytes(QByteArray("<brimup platform=\"") + c.platform + "\"><controls>"
                          "<control controlID=\"a\"/>"
                          "<control controlID=\"b\"><textSize>20</textSize><useDefaultTextSize>False</useDefaultTextSize></control>"
                          "<control controlID=\"c\"><textSize>20</textSize><useDefaultTextSize>True</useDefaultTextSize></control>"
                          "</controls></brimup>");
        doc.SetFontSize(0);
        EXPECT_EQ(doc.FontSize(), 0) << c.platform;
        pugi::xml_node controls = doc.ControlsData();
        EXPECT_STREQ(controls.find_child_by_attribute("controlID", "a").child("textSize").text().get(), c.expected);
        EXPECT_STREQ(controls.find_child_by_attribute("controlID", "b").child("textSize").text().get(), "20");
        EXPECT_STREQ(controls.find_child_by_attribute("controlID", "c").child("textSize").text().get(), c.expected);
    }
    EXPECT_EQ(PageFrom("<brimup><param><fontSize>abc</fontSize></param></brimup>")->FontSize(), 14);
    EXPECT_EQ(PageFrom("<brimup/>")->FontSize(), 0);
}

TEST(PageDocument, FontFamilyIsEncodedAndSkipsOwnFamilies)
{
    auto holder = PageFrom("<brimup><controls>"
                                     "<control><font family=\"x\"/></control>"
                                     "<control><font family=\"own\" useDefaultFontFamily=\"False\"/></control>"
                                     "</controls></brimup>");
    TBrimPageDocument &doc = *holder;
    doc.SetFontFamily(QStringLiteral("Noto Sans & Co"));
    EXPECT_EQ(doc.FontFamily(), QStringLiteral("Noto Sans & Co"));
    auto fonts = doc.XmlDocument().select_nodes("//font");
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(URLDecode(QString::fromUtf8(fonts[0].node().attribute("family").value())), QStringLiteral("Noto Sans & Co"));
    EXPECT_STREQ(fonts[1].node().attribute("family").value(), "own");
}

TEST(PageDocument, ClipAreaAndValidRect)
{
    EXPECT_EQ(PageFrom("<brimup clipArea=\"(1.5,2,3,4)\"/>")->ClipArea(), QRectF(QPointF(1.5, 2), QPointF(3, 4)));
    EXPECT_EQ(PageFrom("<brimup clipArea=\"(a,b,c,d)\"/>")->ClipArea(), QRectF());
    auto holder = PageFrom("<brimup/>");
    TBrimPageDocument &doc = *holder;
    doc.SetClipArea(QRectF(QPointF(0.5, 1), QPointF(10.25, 20)));
    EXPECT_EQ(doc.ClipArea(), QRectF(QPointF(0.5, 1), QPointF(10.25, 20))); // decimal point, whatever the locale
    EXPECT_EQ(PageFrom("<brimup><controls><control x=\"10\" y=\"20\" w=\"30\" h=\"40\"/></controls></brimup>")
                  ->GetValidRectWithXML(),
              QRectF(0, 0, 40, 60));
    EXPECT_EQ(PageFrom("<brimup/>")->GetValidRectWithXML(), QRectF());
}

TEST(PageDocument, MasterIdsAndReferenceCounts)
{
    auto holder = PageFrom("<brimup><controls>"
                                     "<control controlTypeID=\"Master\" masterID=\"M1\"/>"
                                     "<control controlTypeID=\"__group__\"><groupChildrenDescriptors>"
                                     "<control controlTypeID=\"Master\" masterID=\"M1\"/>"
                                     "<control controlTypeID=\"Master\" masterID=\"M2\"/>"
                                     "<control controlTypeID=\"Label\" masterID=\"M3\"/>"
                                     "<control controlTypeID=\"Master\" masterID=\"  \"/>"
                                     "</groupChildrenDescriptors></control>"
                                     "</controls></brimup>");
    TBrimPageDocument &doc = *holder;
    EXPECT_EQ(doc.GetAllRefMasterID(), (QStringList{QStringLiteral("M1"), QStringLiteral("M2")}));
    QHash<QString, int> refs = doc.GetMasterReference();
    EXPECT_EQ(refs.value(QStringLiteral("M1")), 2);
    EXPECT_EQ(refs.value(QStringLiteral("M2")), 1);
    EXPECT_EQ(refs.value(QStringLiteral("M3")), 1); // counted whatever its type
    EXPECT_EQ(doc.ComsCoumt(), 2);
}

TEST(PageDocument, GuideLinesRoundTripAndNewPageShape)
{
    TBrimPageDocument doc;
    doc.CreateNew();
    EXPECT_EQ(doc.GuideLineValueList(), nullptr);
    QList<TGuideLineValue> lines{{true, false, 12.5f}, {false, true, 3}};
    doc.SetGuideLineValueList(&lines);
    doc.SetGuideLineValueList(&lines); // rewriting replaces, never appends
    auto back = doc.GuideLineValueList();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2);
    EXPECT_FLOAT_EQ(back->at(0).Value, 12.5f);
    EXPECT_TRUE(back->at(1).IsLocked);
    EXPECT_FALSE(back->at(1).IsHori);

    const QByteArray bytes = doc.SaveToBytes();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<brimup>")); // BOM, no declaration
    EXPECT_FALSE(bytes.contains('\r'));
}

TEST(PageDocument, DamagedXmlRaisesAndKeepsTheOldDocument)
{
    auto holder = PageFrom("<brimup ID=\"keep\"/>");
    TBrimPageDocument &doc = *holder;
    EXPECT_THROW(doc.LoadFromBytes("<brimup><controls>"), EBrimError);
    EXPECT_THROW(doc.LoadFromBytes("<!DOCTYPE x [<!ENTITY e \"boom\">]><brimup>&e;</brimup>"), EBrimError);
    EXPECT_EQ(doc.GetID(), QStringLiteral("keep"));
}

TEST(PageDocument, LinksAndComponentIds)
{
    auto holder = PageFrom("<brimup><controls>"
                                     "<control controlID=\"c1\"><links><link targetPageID=\"P2\"/></links></control>"
                                     "<control controlID=\"c2\"><links><link targetPageID=\"P3\"/><link targetPageID=\"P4\"/></links></control>"
                                     "<control controlID=\"\"/>"
                                     "</controls></brimup>");
    TBrimPageDocument &doc = *holder;
    QStringList seen;
    doc.TraversalAllLink([&](const QString &id, pugi::xml_node link) {
        seen << id + u'>' + QString::fromUtf8(link.attribute("targetPageID").value());
    });
    EXPECT_EQ(seen.join(u' '), QStringLiteral("c1>P2 c2>P3 c2>P4"));
    auto ids = doc.GetAllComIds();
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->size(), 2);
}

TEST(MasterDocument, LoadFromXmlCopiesIntoTheMasterControl)
{
    TBrimMasterDocument doc;
    doc.CreateNew();
    doc.LoadFromXml(QStringLiteral("<control controlID=\"g\" controlTypeID=\"__group__\"><controlProperties/></control>"));
    pugi::xml_node ctrl = doc.MasterCtrlData();
    EXPECT_STREQ(ctrl.attribute("controlID").value(), "g");
    EXPECT_TRUE(ctrl.child("controlProperties"));
    EXPECT_THROW(doc.LoadFromXml(QStringLiteral("<control")), EBrimError);
    EXPECT_STREQ(doc.MasterCtrlData().attribute("controlID").value(), "g");
}

} // namespace
