// Page links: validity, list-wide settings and their XML.
#include "interactions/UBrimLinksData.h"

#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UBrimLanguage.h"
#include "support/TestSupport.h"
#include "talvik/TalvikError.h"

#include <gtest/gtest.h>

#include <sstream>

using brim::test::RawXml;

namespace {

TEST(Links, ValidityTable)
{
    struct TCase
    {
        TBrimLinkType Type;
        const char *Target;
        QRectF Area;
        bool Apply;
        bool Valid;
        bool ValidPage;
    };
    const QRectF area(0, 0, 10, 10);
    // A page link needs both a target and an area. An included page does without the area but must
    // have its apply flag set. "command:back" makes a valid link that does not lead to a page, the
    // one row where the two results differ.
    const TCase cases[] = {
        {ltPageLink, "", area, false, false, false},        {ltPageLink, "P", QRectF(), false, false, false},
        {ltPageLink, "P", area, false, true, true},         {ltPageLink, "command:back", area, false, true, false},
        {ltIncludePage, "P", QRectF(), false, false, false}, {ltIncludePage, "P", QRectF(), true, true, true},
    };
    for (const TCase &c : cases) {
        TBrimLink link;
        link.LinkType = c.Type;
        link.SetTargetPageID(c.Target);
        link.Area.Coords = c.Area;
        link.IsApplyIncludePage = c.Apply;
        EXPECT_EQ(link.IsValidLink(), c.Valid) << c.Target;
        EXPECT_EQ(link.IsValidPageLink(), c.ValidPage) << c.Target;
    }
}

TEST(Links, ListWideSettingsReachEveryLink)
{
    TBrimLinks links;
    // The list has a duration of its own, 500 even before it holds links. The setters below change
    // that value and pass it on to the links present.
    EXPECT_EQ(links.AnimateDuration(), 500);
    links.Items.Add(new TBrimLink);
    links.Items.Add(new TBrimLink);
    links.SetAnimate(AmSlideUp);
    links.SetAnimateDuration(250);
    links.SetEventType(AtRightClick);
    links.SetAnimateAutoDelay(9);
    for (const auto &l : links.Items) {
        EXPECT_EQ(l->Animate, AmSlideUp);
        EXPECT_EQ(l->AnimateDuration, 250);
        EXPECT_EQ(l->EventType, AtRightClick);
        EXPECT_EQ(l->AnimateAutoDelay, 9);
    }
    links.Items[1]->LinkType = ltIncludePage;
    links.Items[1]->IsApplyIncludePage = true;
    TBrimLinks copy;
    // Assign carries over both the links, with their individual types and flags, and the list-wide
    // settings.
    copy.Assign(links);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items[1]->LinkType, ltIncludePage);
    EXPECT_TRUE(copy.Items[1]->IsApplyIncludePage);
    EXPECT_EQ(copy.Animate(), AmSlideUp);
    links.Clear();
    // Clear sets the duration to 0 and does not bring back the 500 of a new list.
    EXPECT_EQ(links.AnimateDuration(), 0);
    EXPECT_EQ(links.Animate(), AmNone);
    EXPECT_FALSE(links.HasLinks());
}

TEST(Links, FixtureRoundTripsWithListWideSettings)
{
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXmlDocument(doc, brim::test::ReadFile(brim::test::FixturePath("interactions/fixtures/links_full.xml"))));
    TBrimLinks links;
    int changes = 0;
    links.ImportFromXML(doc.document_element());
    ASSERT_EQ(links.Count(), 4);
    EXPECT_EQ(links.Animate(), AmFade);
    EXPECT_EQ(links.AnimateDuration(), 120);
    EXPECT_EQ(links.AnimateAutoDelay(), 30);
    EXPECT_EQ(links.EventType(), AtDoubleClick);
    // Links take the list's trigger and delay, but keep their own animation.
    EXPECT_EQ(links.Items[0]->Animate, AmNone);
    EXPECT_EQ(links.Items[0]->AnimateDuration, 500);
    EXPECT_EQ(links.Items[0]->EventType, AtDoubleClick);
    EXPECT_EQ(links.Items[0]->AnimateAutoDelay, 30);
    EXPECT_EQ(links.Items[0]->Title, "Go to \"Two\"");
    EXPECT_EQ(links.Items[0]->Area.Coords, QRectF(QPointF(0, 0), QPointF(100.5, 40)));
    EXPECT_EQ(links.Items[2]->Title, QString::fromUtf8("页"));
    EXPECT_EQ(links.Items[2]->LinkType, ltIncludePage);
    EXPECT_TRUE(links.HasAvailablePageLink());
    // The first link ends at y = 40, so a point at y = 50 falls through to the second.
    EXPECT_EQ(links.GetLinkByPoint(QPointF(5, 50)), links.Items[1]);

    pugi::xml_document out;
    pugi::xml_node node = out.append_child("links");
    links.ExportToXML(node);
    EXPECT_EQ(RawXml(node), RawXml(doc.document_element()));

    // The text form carries the same and is read back the same.
    TBrimLinks again;
    // Counts calls on a link that the import is about to replace.
    again.Items.Add(new TBrimLink)->OnLinkChange = [&](TBrimLink *) { ++changes; };
    again.ImportFromXMLStr(links.ToXmlStr());
    EXPECT_EQ(changes, 0); // the old link went; new links fire on their own handler
    pugi::xml_document out2;
    pugi::xml_node node2 = out2.append_child("links");
    again.ExportToXML(node2);
    EXPECT_EQ(RawXml(node2), RawXml(doc.document_element()));
    EXPECT_TRUE(links.ToXmlStr().startsWith("<links eventType=\"AtDoubleClick\""));
}

TEST(Links, MissingAndUnknownValuesReadAsDefaults)
{
    TBrimLinks links;
    // The unknown animation and trigger fall back to AmNone and AtClick, and the absent duration
    // to 500. Children become links whatever their element name, so the "x" element counts as the
    // second one.
    links.ImportFromXMLStr(R"X(<links animate="AmWobble" eventType="Sometimes">
      <link targetPageID="P" linkType="ltNothing"/><x title="%"/></links>)X");
    EXPECT_EQ(links.Animate(), AmNone);
    EXPECT_EQ(links.EventType(), AtClick);
    EXPECT_EQ(links.AnimateDuration(), 500);
    ASSERT_EQ(links.Count(), 2);
    EXPECT_EQ(links.Items[0]->LinkType, ltPageLink);
    EXPECT_TRUE(IsEmptyAreaRect(links.Items[0]->Area.Coords));
    // It has a target page, but without coordinates its area is empty, and a page link needs both.
    EXPECT_FALSE(links.Items[0]->IsValidLink());
    EXPECT_EQ(links.Items[1]->Title, "%");
    // The inner link is not closed, so parsing fails and EBrimError is thrown before the existing
    // links are touched.
    EXPECT_THROW(links.ImportFromXMLStr("<links><link></links>"), EBrimError);
    EXPECT_EQ(links.Count(), 2); // a failed read keeps what was there
}

TEST(Links, ClearAndTargetChangeHandler)
{
    // The title of a new link is a language text, so the language is loaded before the first link
    // is constructed.
    ASSERT_TRUE(LanguageManager->LoadDefaultLanguage());
    TBrimLink link;
    EXPECT_EQ(link.Title, "Link");
    int fired = 0;
    link.OnLinkChange = [&](TBrimLink *) { ++fired; };
    link.SetTargetPageID("P");
    // Writing the area directly fires nothing: only the target change above counts towards the
    // single call expected below.
    link.Area.Coords = QRectF(1, 1, 5, 5);
    TBrimLink copy;
    // Adding 100 instead of 1 tells the two handlers apart. If Assign fired this one, the total
    // would be 101.
    copy.OnLinkChange = [&](TBrimLink *) { fired += 100; };
    copy.Assign(link);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(copy.TargetPageID(), "P");
    link.Title = "kept";
    // The target and the area are reset, but the title is left as it was.
    link.Clear();
    EXPECT_EQ(link.TargetPageID(), "");
    EXPECT_TRUE(IsEmptyAreaRect(link.Area.Coords));
    EXPECT_EQ(link.Title, "kept");
}

} // namespace
