/*
 * Pins down how a page document reads, edits and writes its XML: sizes, colours, fonts, links,
 * master references and guide lines, with their limits and fallbacks. A large part covers controls
 * kept aside as text: a parking object takes the child elements one by one, and its Finish
 * completes the switch to the parked state. Saving and counting master references then work
 * without the elements in the tree, while other readers bring them back. Those tests compare a
 * parked document with a plain one built from the same XML and expect identical bytes from both.
 */
#include "PagesFixture.h"
#include "pcommon/pages/UBrimPageText.h"

#include <gtest/gtest.h>

namespace {

// Goes through LoadFromBytes, so malformed XML throws EBrimError. The caller owns the result; in
// an expression such as PageFrom(xml)->FontSize() the document lives until the end of the full
// expression, so no reference into it may be kept beyond that.
std::unique_ptr<TBrimPageDocument> PageFrom(const char *xml)
{
    auto doc = std::make_unique<TBrimPageDocument>();
    doc->LoadFromBytes(QByteArray(xml));
    return doc;
}

// The quick test for an element in page text: the bytes "<" and the name,
// anywhere, also as the start of a longer name; nothing else.
TEST(PageDocument, TheQuickElementTestFindsTheNameRightAfterAnOpeningBracket)
{
    struct Case { QByteArray text; const char *name; bool expected; };
    // The explicit lengths keep the embedded zero bytes, at which a plain literal would end. In
    // the 11 byte text the first bracket is followed by a zero and only the second one matches; in
    // the 8 byte text zeros separate the letters, so the name never appears in one piece.
    const Case cases[] = {
        {"<URL>a.png</URL>", "URL", true},
        {"<a/>UUU<b>U</b>RL U<URL/>", "URL", true},
        {"<controls><x/></controls>", "URL", false},
        {"abc<URL", "URL", true},
        {"abc<UR", "URL", false},
        {"URL<a/>", "URL", false},
        {"< URL", "URL", false},
        {"<url/>", "URL", false},
        {"<URLs/>", "URL", true},
        {QByteArray("\0\0<\0URL<URL", 11), "URL", true},
        {QByteArray("\0<\0U\0R\0L", 8), "URL", false},
        {"<U", "U", true},
        {"U", "U", false},
        {"<", "URL", false},
        {"", "URL", false},
        {"<controls>", "control", true},
        {"<Control>", "control", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextNamesElement(c.text, c.name), c.expected) << c.text.toHex().constData() << " " << c.name;
}

TEST(PageDocument, BackgroundColourReadsOnlyOpaqueColours)
{
    struct Case { const char *text; quint32 expected; };
    // The text is a decimal ARGB value: 4278190080 is 0xFF000000, opaque black, and is accepted. A
    // value whose alpha byte is not 0xFF, or text that does not fit a 32-bit number, reads as 0,
    // the same as a missing element.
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
    // Zero means no colour, so setting it removes the element instead of storing "0".
    doc.SetBackgroundColor(0);
    EXPECT_FALSE(doc.ParamData().child("backgroundColor"));
}

TEST(PageDocument, PageSizesAreHeldToTheEditorsLimits)
{
    // Each side is limited to 0..6000 on its own: -20 by 6001 gives 0 by 6000. The extremes of a
    // 32-bit int end at the same bounds without wrapping round, and text that is not a number
    // gives 0.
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
        // The same texts go into the measure and the default attributes, so both getters are held
        // to the same limits.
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
        // Zero stays the page's own font size but writes the platform's default into the controls:
        // 14 for pad and mobile, 12 for web and desktop. Control a gains a textSize it did not
        // have, b opts out through useDefaultTextSize False and keeps 20, and c is overwritten.
        doc.SetFontSize(0);
        EXPECT_EQ(doc.FontSize(), 0) << c.platform;
        pugi::xml_node controls = doc.ControlsData();
        EXPECT_STREQ(controls.find_child_by_attribute("controlID", "a").child("textSize").text().get(), c.expected);
        EXPECT_STREQ(controls.find_child_by_attribute("controlID", "b").child("textSize").text().get(), "20");
        EXPECT_STREQ(controls.find_child_by_attribute("controlID", "c").child("textSize").text().get(), c.expected);
    }
    // Unreadable text falls back to 14, whereas a missing element gives 0.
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
    // The first font has no useDefaultFontFamily attribute and follows the page; the second opts
    // out with False. The space and the ampersand in the name make a missing encoding or decoding
    // step visible.
    doc.SetFontFamily(QStringLiteral("Noto Sans & Co"));
    EXPECT_EQ(doc.FontFamily(), QStringLiteral("Noto Sans & Co"));
    auto fonts = doc.XmlDocument().select_nodes("//font");
    ASSERT_EQ(fonts.size(), 2u);
    // The attribute holds the URL-encoded name, so it is decoded before comparing; FontFamily()
    // already returns it decoded.
    EXPECT_EQ(URLDecode(QString::fromUtf8(fonts[0].node().attribute("family").value())), QStringLiteral("Noto Sans & Co"));
    EXPECT_STREQ(fonts[1].node().attribute("family").value(), "own");
}

TEST(PageDocument, ClipAreaAndValidRect)
{
    // The four numbers are two corners, not a position and a size: (1.5,2,3,4) is 1.5 wide and 2
    // high.
    EXPECT_EQ(PageFrom("<brimup clipArea=\"(1.5,2,3,4)\"/>")->ClipArea(), QRectF(QPointF(1.5, 2), QPointF(3, 4)));
    EXPECT_EQ(PageFrom("<brimup clipArea=\"(a,b,c,d)\"/>")->ClipArea(), QRectF());
    auto holder = PageFrom("<brimup/>");
    TBrimPageDocument &doc = *holder;
    doc.SetClipArea(QRectF(QPointF(0.5, 1), QPointF(10.25, 20)));
    EXPECT_EQ(doc.ClipArea(), QRectF(QPointF(0.5, 1), QPointF(10.25, 20))); // decimal point, whatever the locale
    // The rectangle starts at the origin, not at the control, and reaches to its far edges: 10 +
    // 30 = 40 and 20 + 40 = 60.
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
    // The search goes into groups, lists a repeated ID once and takes only controls of type Master
    // whose ID is not blank. So M3, which sits on a Label, and the ID made of two spaces are left
    // out.
    EXPECT_EQ(doc.GetAllRefMasterID(), (QStringList{QStringLiteral("M1"), QStringLiteral("M2")}));
    QHash<QString, int> refs = doc.GetMasterReference();
    // One M1 stands at the top level and one inside the group; here each occurrence counts.
    EXPECT_EQ(refs.value(QStringLiteral("M1")), 2);
    EXPECT_EQ(refs.value(QStringLiteral("M2")), 1);
    EXPECT_EQ(refs.value(QStringLiteral("M3")), 1); // counted whatever its type
    // Only direct children of the controls element count: the first master and the group, not the
    // four controls inside it.
    EXPECT_EQ(doc.ComsCoumt(), 2);
}

TEST(PageDocument, GuideLinesRoundTripAndNewPageShape)
{
    TBrimPageDocument doc;
    doc.CreateNew();
    // A page without guide lines gives null, not an empty list, so callers have to check before
    // they use the result.
    EXPECT_EQ(doc.GuideLineValueList(), nullptr);
    // The values stand for IsHori, IsLocked and Value in this order, so the second line is locked
    // and not horizontal.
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
    // The first text breaks off inside open elements, the second declares an entity in a DOCTYPE;
    // both are refused. The current document may be replaced only after a successful read, which
    // is why the ID is still there afterwards.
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
    // The callback gets the ID of the control that holds the link, so c2 with its two links is
    // reported twice, in document order.
    doc.TraversalAllLink([&](const QString &id, pugi::xml_node link) {
        seen << id + u'>' + QString::fromUtf8(link.attribute("targetPageID").value());
    });
    EXPECT_EQ(seen.join(u' '), QStringLiteral("c1>P2 c2>P3 c2>P4"));
    // The third control has an empty ID and is left out, which makes two IDs from three controls.
    auto ids = doc.GetAllComIds();
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->size(), 2);
}

// ---------------------------------------------------------------- components kept aside as text

const char *const KeptPage =
    "<brimup ID=\"P\" version=\"5.3\"><param><fontSize>12</fontSize></param>"
    "<controls controlCount=\"4\">"
    "<control controlID=\"c1\" controlTypeID=\"Label\" x=\"10\" y=\"20\" w=\"30\" h=\"40\">"
    "<text><![CDATA[a <b> & ]]></text><caption>&lt;Zürich&gt; &amp; \"q\"</caption><empty/>"
    "<links><link targetPageID=\"P2\"/></links></control>"
    "<control controlID=\"m1\" controlTypeID=\"Master\" masterID=\"M1\" x=\"-5\" y=\"0\" w=\"5\" h=\"5\"/>"
    "<control controlID=\"g\" controlTypeID=\"__group__\" x=\"0\" y=\"0\" w=\"90\" h=\"90\"><groupChildrenDescriptors>"
    "<control controlID=\"m2\" controlTypeID=\"Master\" masterID=\"M2\"><links><link targetPageID=\"P3\"/></links></control>"
    "<control controlID=\"m3\" controlTypeID=\"Master\" masterID=\"M1\"/>"
    "<control controlID=\"l\" controlTypeID=\"Label\" masterID=\"M3\"><s> </s></control>"
    "</groupChildrenDescriptors></control>"
    "<control controlID=\"\"/>"
    "</controls><guideLines/></brimup>";

// Puts ADoc's elements aside as a page worker reading them does; AUpTo of them
// taken (the rest as a failed read leaves them), -1 for all.
void KeepAside(TBrimPageDocument &ADoc, int AUpTo = -1)
{
    pugi::xml_node controls = ADoc.ControlsData();
    TBrimControlsParking parking(ADoc, controls);
    int n = 0;
    for (pugi::xml_node e = controls.first_child(), next; e && (AUpTo < 0 || n < AUpTo); e = next, ++n) {
        // Take may remove e from the tree, after which it has no sibling to follow, so the next
        // one is fetched first.
        next = e.next_sibling();
        parking.Take(e);
    }
    // Finish is needed even if nothing was taken: with AUpTo at 0 the document still ends up
    // parked and keeps all its elements.
    parking.Finish();
}

// Gives each link as "control>target" in document order. On a parked document the traversal brings
// the elements back into the tree, so checks that need the parked state have to run before this
// call.
QStringList Links(const TBrimPageDocument &ADoc)
{
    QStringList seen;
    ADoc.TraversalAllLink([&](const QString &id, pugi::xml_node link) {
        seen << id + u'>' + QString::fromUtf8(link.attribute("targetPageID").value());
    });
    return seen;
}

TEST(PageDocument, ElementsKeptAsideReadWriteAndCountAsTheTree)
{
    // KeptPage mixes content that writing and parsing again could easily change: CDATA, escaped
    // and non-ASCII characters, an empty element, text of a single space, nested controls in a
    // group and a control with an empty ID.
    const auto plain = PageFrom(KeptPage);
    // Takes all four elements, none, one or three; the outcome has to be the same each time,
    // because Finish keeps the ones that were not taken as well.
    for (int upTo : {-1, 0, 1, 3}) {
        SCOPED_TRACE(upTo);
        const auto kept = PageFrom(KeptPage);
        KeepAside(*kept, upTo);
        ASSERT_TRUE(kept->IsControlsParked());
        // Only a stand-in stays in the tree; the element's own attributes too.
        EXPECT_EQ(std::distance(kept->ControlsElement().begin(), kept->ControlsElement().end()), 1);
        // The tree holds a single child at this point, so the 4 can not come from counting
        // children.
        EXPECT_EQ(kept->ComponentCount(), 4);
        // Written and counted without reading the elements back.
        EXPECT_EQ(kept->SaveToBytes(), plain->SaveToBytes());
        EXPECT_EQ(kept->GetAllRefMasterID(), plain->GetAllRefMasterID());
        EXPECT_EQ(kept->GetMasterReference(), plain->GetMasterReference());
        EXPECT_EQ(kept->FontSize(), 12);
        EXPECT_TRUE(kept->IsControlsParked());
        // Readers of the elements get them back as they were.
        EXPECT_EQ(Links(*kept), Links(*plain));
        // The traversal ended the parked state, so the checks from here on compare the restored
        // tree with the untouched one.
        EXPECT_FALSE(kept->IsControlsParked());
        EXPECT_EQ(*kept->GetAllComIds(), *plain->GetAllComIds());
        EXPECT_EQ(kept->ComsCoumt(), plain->ComsCoumt());
        EXPECT_EQ(kept->GetValidRectWithXML(), plain->GetValidRectWithXML());
        EXPECT_EQ(kept->SaveToBytes(), plain->SaveToBytes());
    }
    // Put aside twice and changed in between: the change stays.
    const auto kept = PageFrom(KeptPage);
    KeepAside(*kept);
    // SetFontSize changes the controls and therefore needs them back in the tree, which ends the
    // parked state. The second KeepAside has to store the changed elements and not the text from
    // the first time.
    kept->SetFontSize(20);
    EXPECT_FALSE(kept->IsControlsParked());
    KeepAside(*kept);
    plain->SetFontSize(20);
    EXPECT_EQ(kept->SaveToBytes(), plain->SaveToBytes());
    // A document read anew forgets what was kept.
    kept->LoadFromBytes("<brimup><controls/></brimup>");
    EXPECT_FALSE(kept->IsControlsParked());
    EXPECT_EQ(kept->ComsCoumt(), 0);
}

TEST(PageDocument, ElementsWrittenOneAtATimeReplaceTheKeptOnes)
{
    // Switched off (as benchmarks compare), the written elements go into the tree.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        const auto plain = PageFrom(KeptPage);
        const auto kept = PageFrom(KeptPage);
        KeepAside(*kept);
        // The switch is static and outlives the documents, so the loop turns it on again at its
        // end; otherwise later tests would run without parking. It is set only after KeepAside, so
        // that ClearControls meets a parked document in both rounds.
        TBrimControlsParking::SetEnabled(on);
        // A writer empties the element and hands over new elements one by one.
        kept->ClearControls();
        pugi::xml_document scratch;
        pugi::xml_node written = scratch.append_child("controls");
        // Here the elements come from a scratch tree and are kept for another document, while in
        // KeepAside both belong to the same one.
        TBrimControlsParking parking(*kept, written);
        for (pugi::xml_node c : plain->ControlsData().children())
            parking.Take(written.append_copy(c));
        parking.Finish();
        // The count is stored as given, 9 for four elements, and setting it must not bring parked
        // elements back into the tree.
        kept->SetComponentCount(9);
        EXPECT_EQ(kept->IsControlsParked(), on);
        plain->ControlsData().remove_attributes();
        plain->SetComponentCount(9);
        EXPECT_EQ(kept->SaveToBytes(), plain->SaveToBytes());
        EXPECT_EQ(kept->GetMasterReference(), plain->GetMasterReference());

        // Nothing written: nothing kept, and nothing of the old elements back.
        kept->ClearControls();
        // The source element is empty, so Finish has nothing to keep and the document is not
        // parked. This differs from KeepAside with 0, where nothing is taken either but the source
        // still holds elements.
        TBrimControlsParking none(*kept, scratch.append_child("controls"));
        none.Finish();
        EXPECT_FALSE(kept->IsControlsParked());
        EXPECT_EQ(kept->ComsCoumt(), 0);
        TBrimControlsParking::SetEnabled(true);
    }
}

TEST(PageDocument, ElementsEditedByNameStayTextAndKeepTheEdit)
{
    const char *xml = "<brimup><controls>"
                      "<control controlID=\"a\"><URL>/one.png</URL></control>"
                      "<control controlID=\"b\"/>"
                      "<control controlID=\"g\"><groupChildrenDescriptors><control controlID=\"c\">"
                      "<URL/></control></groupChildrenDescriptors><URL>x</URL></control>"
                      "</controls></brimup>";
    const auto plain = PageFrom(xml);
    const auto kept = PageFrom(xml);
    KeepAside(*kept);
    // Every URL in document order, each set to its place in that order.
    for (TBrimPageDocument *doc : {plain.get(), kept.get()}) {
        QStringList seen;
        // Elements at any depth are visited: the empty URL inside the group comes second, before
        // the group's own, which is therefore set to 3.
        doc->EditControls("URL", [&](pugi::xml_node url) {
            seen << QString::fromUtf8(url.text().get());
            // The old text is already in the list at this point, so the numbering starts at 1.
            url.text().set(QByteArray::number(seen.size()).constData());
        });
        EXPECT_EQ(seen, QStringList({"/one.png", "", "x"}));
    }
    // Editing by name leaves the elements parked, unlike SetFontSize, which brings them back.
    EXPECT_TRUE(kept->IsControlsParked());
    EXPECT_EQ(kept->SaveToBytes(), plain->SaveToBytes());
    EXPECT_TRUE(kept->SaveToBytes().contains("<URL>3</URL>"));
    // Edited again (the places of the elements were kept anew), then read back.
    kept->EditControls("URL", [](pugi::xml_node url) { url.text().set("k"); });
    // The first edit changed the lengths, "/one.png" to "1" and an empty element to "2", so places
    // remembered from before it would now point at the wrong bytes.
    EXPECT_EQ(kept->SaveToBytes().count("<URL>k</URL>"), 3);
    EXPECT_EQ(kept->ComsCoumt(), 3);

    // Nothing of the name: not read back at all.
    const auto none = PageFrom("<brimup><controls><control controlID=\"a\"/></controls></brimup>");
    KeepAside(*none);
    int calls = 0;
    none->EditControls("URL", [&](pugi::xml_node) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(none->IsControlsParked());
}

TEST(PageDocument, TextBetweenElementsStaysInTheTree)
{
    // Printed by its neighbours' indentation rules, such text can not be
    // spliced back alone.
    const char *xml = "<brimup><controls>note<control controlID=\"a\"/>more<control controlID=\"b\"/></controls></brimup>";
    const auto plain = PageFrom(xml);
    const auto kept = PageFrom(xml);
    // The loop in KeepAside walks over all child nodes, so Take is handed "note" and "more" too.
    // Their presence makes the parking leave everything in the tree, the elements included.
    KeepAside(*kept);
    EXPECT_FALSE(kept->IsControlsParked());
    EXPECT_EQ(kept->SaveToBytes(), plain->SaveToBytes());
}

TEST(MasterDocument, LoadFromXmlCopiesIntoTheMasterControl)
{
    TBrimMasterDocument doc;
    doc.CreateNew();
    // The attributes and children of the XML's root element end up in the existing master control.
    doc.LoadFromXml(QStringLiteral("<control controlID=\"g\" controlTypeID=\"__group__\"><controlProperties/></control>"));
    pugi::xml_node ctrl = doc.MasterCtrlData();
    EXPECT_STREQ(ctrl.attribute("controlID").value(), "g");
    EXPECT_TRUE(ctrl.child("controlProperties"));
    // The text has to parse before the master control is touched, so a failed load leaves the
    // earlier content, ID g, in place.
    EXPECT_THROW(doc.LoadFromXml(QStringLiteral("<control")), EBrimError);
    EXPECT_STREQ(doc.MasterCtrlData().attribute("controlID").value(), "g");
}

} // namespace
