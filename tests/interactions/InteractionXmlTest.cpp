// The interaction XML: round trips of our fixtures, the variant codes, the
// defaults of missing values and the entry-by-entry recovery from bad values.
#include "interactions/UBrimInteractiveData.h"

#include "libs/vxlib/USysUtils.h"
#include "support/TestSupport.h"
#include "talvik/TalvikSystemUtils.h"

#include <gtest/gtest.h>

#include <sstream>

using brim::test::RawXml;

namespace {

// A failed load is recorded as a test failure, but the document is still returned and the caller
// goes on. pugixml nodes are only handles into their document, so callers have to keep the result
// in a variable for as long as they use its nodes.
pugi::xml_document Parse(const QByteArray &xml)
{
    pugi::xml_document doc;
    QString error;
    EXPECT_TRUE(LoadXmlDocument(doc, xml, &error)) << error.toStdString();
    return doc;
}

// Reads the container, writes it back into a fresh container and answers the
// written text.
std::string RoundTrip(const pugi::xml_node &container, const QString &comID, TInteractiveEntries &entries)
{
    // The caller supplies the entries and can inspect them after the round trip. The output
    // document is local, which is why text is returned and not a node.
    entries.ImportXml(container, comID);
    pugi::xml_document out;
    // Taking over the container's element name lets the result be compared with the source as
    // plain text, root tag included.
    pugi::xml_node node = out.append_child(container.name());
    entries.ExportXml(node, comID);
    return RawXml(node);
}

// Positions run from the outside in: entry, event, behaviour, target, command. The command still
// belongs to the tree in e, so the pointer is good only while e keeps it.
TInteractiveCommand *CommandAt(TInteractiveEntries &e, int entry, int event, int behaviour, int target, int cmd)
{
    return e.Items[entry]
        ->Data.EventItems[event]
        ->BehaviourItems[behaviour]
        ->TargetItems[target]
        ->CommandItems[cmd];
}

TEST(InteractionXml, FixtureRoundTripsUnchanged)
{
    const pugi::xml_document doc =
        Parse(brim::test::ReadFile(brim::test::FixturePath("interactions/fixtures/interactions_full.xml")));
    const pugi::xml_node root = doc.document_element();
    TInteractiveEntries entries;
    // Reading and writing get the same component ID. Targets that refer to the component itself
    // depend on it, so a different ID on one side could change the text.
    EXPECT_EQ(RoundTrip(root, "C-SELF", entries), RawXml(root));
    ASSERT_EQ(entries.Count(), 3);
    // A second pass over our own output changes nothing either.
    pugi::xml_document again;
    pugi::xml_node n = again.append_child("interactiveData");
    entries.ExportXml(n, "C-SELF");
    TInteractiveEntries second;
    EXPECT_EQ(RoundTrip(n, "C-SELF", second), RawXml(root));
}

TEST(InteractionXml, FixtureReadsTypedValuesAndDecodedTexts)
{
    const pugi::xml_document doc =
        Parse(brim::test::ReadFile(brim::test::FixturePath("interactions/fixtures/interactions_full.xml")));
    TInteractiveEntries e;
    e.ImportXml(doc.document_element(), QString());
    ASSERT_EQ(e.Count(), 3);
    const TInteractiveEntry &first = *e.Items[0];
    EXPECT_EQ(first.Title, "Whole component");
    EXPECT_EQ(first.Data.Title, "Main area");
    // The four coordinates are two corners, not a position and a size: the last pair is the right
    // and bottom edge.
    EXPECT_EQ(first.Area.Coords, QRectF(QPointF(0, 0), QPointF(120, 40.5)));
    ASSERT_EQ(first.Data.EventItems.Count(), 2);
    const TInteractiveBehaviour &b = *first.Data.EventItems[0]->BehaviourItems[0];
    EXPECT_EQ(b.Title, "Show \"menu\" <1>");
    EXPECT_TRUE(b.IsLoop);
    EXPECT_EQ(b.ExecMode, emParallel);
    // Reading XML leaves Master unset, whereas CreateNewTarget points it at the behaviour.
    EXPECT_EQ(b.TargetItems[0]->Master, nullptr);
    EXPECT_TRUE(b.TargetItems[0]->IsAutoRecovery);

    const TInteractiveCommand &vis = *CommandAt(e, 0, 0, 0, 0, 0);
    EXPECT_EQ(vis.Descrition, "Show/hide");
    struct TCase
    {
        const char *Param;
        int TypeId;
        QVariant Value;
    };
    // The colour needs the 64-bit type because 0xFF41C7D6 is 4282501078, above the largest 32-bit
    // int, 2147483647. "Nothing" has to come back as an empty string, not as an invalid variant.
    const TCase cases[] = {
        {"Visibility", QMetaType::Int, 1},
        {"Delay", QMetaType::Int, 250},
        {"AniDuration", QMetaType::Int, -7},
        {"ValueFromCurrent", QMetaType::Bool, false},
        {"Opacity", QMetaType::Double, 0.75},
        {"Tiny", QMetaType::Double, 1.5e-6},
        {"Color", QMetaType::LongLong, qint64(0xFF41C7D6)},
        {"Huge", QMetaType::LongLong, std::numeric_limits<qint64>::min()},
        {"Caption", QMetaType::QString, QString("Hello, world <b>")},
        {"Nothing", QMetaType::QString, QString()},
    };
    for (const TCase &c : cases) {
        const QVariant v = vis.GetValue(c.Param);
        // The type is checked apart from the value because QVariant compares numbers across types:
        // an Int 1 equals a LongLong 1.
        EXPECT_EQ(v.typeId(), c.TypeId) << c.Param;
        EXPECT_EQ(v, c.Value) << c.Param;
    }
    EXPECT_EQ(vis.Params.Find("Caption")->Description, QString::fromUtf8("日本"));
    EXPECT_EQ(CommandAt(e, 0, 0, 1, 0, 0)->GetValue("Set Text"), QString::fromUtf8("café \"x\""));
    EXPECT_EQ(e.Items[1]->Area.Shape, StPath);
    EXPECT_EQ(e.Items[1]->Area.ID, "");
    EXPECT_EQ(e.Items[1]->Area.Coords.bottom(), 1e20);
    // Import keeps an entry that is not valid; leaving it out is up to whoever uses the list.
    EXPECT_FALSE(e.Items[2]->IsValidEntry());
}

TEST(InteractionXml, EntryWithBadValueIsDroppedAlone)
{
    struct TCase
    {
        const char *VarType;
        const char *Value;
    };
    // Each text fails for its own type. 99999999999 does not fit a 32-bit int, "1,5" has a comma
    // where a point is needed, "0x" has no digits after its prefix, and a fraction is no whole
    // number. An empty text is an error for a double, though it is fine for a string.
    const TCase cases[] = {{"3", "12ab"}, {"3", "99999999999"}, {"4", "1,5"}, {"4", ""},
                           {"11", "yes"}, {"20", "0x"},         {"20", "1.5"}};
    for (const TCase &c : cases) {
        // The X delimiter is needed because the coordinates contain a parenthesis followed by a
        // quote, which would end a plain raw string. The literal is cut twice to insert the value
        // and the type code of the case.
        const QByteArray xml = QByteArray(R"X(<d>
  <entry title="A"><area coords="(0,0,10,10)"/><events><event eventType="atClick"><behaviour>
    <target targetID="T"><command name="C"><param name="P" value="1" varType="3"/></command></target>
  </behaviour></event></events></entry>
  <entry title="B"><area coords="(0,0,10,10)"/><events><event eventType="atClick"><behaviour>
    <target targetID="T"><command name="C"><param name="P" value=")X") + c.Value + R"X(" varType=")X" + c.VarType
                               + R"X("/></command></target>
  </behaviour></event></events></entry>
  <entry title="C"><area coords="(0,0,10,10)"/></entry>
</d>)X";
        const pugi::xml_document doc = Parse(xml);
        TInteractiveEntries e;
        e.ImportXml(doc.document_element(), QString());
        // The bad value takes the whole of entry B with it, not just the parameter. B stands in
        // the middle, so finding C shows that reading goes on afterwards.
        ASSERT_EQ(e.Count(), 2) << c.VarType << " " << c.Value;
        EXPECT_EQ(e.Items[0]->Title, "A");
        EXPECT_EQ(e.Items[1]->Title, "C");
        EXPECT_EQ(CommandAt(e, 0, 0, 0, 0, 0)->GetValue("P"), 1);
    }
}

TEST(InteractionXml, MissingValuesReadAsTheirDefaults)
{
    // Entries are taken whatever their element is called, here "anything". The values in it are
    // missing, unknown or malformed, but none of them is a typed number or boolean that fails to
    // convert, so the entry survives.
    const pugi::xml_document doc = Parse(R"X(<d>
  <anything title="x%zz">
    <area coords="garbage"/>
    <events>
      <event><behaviour><target><command name="C">
        <param name="none" value="7"/><param name="odd" value="8" varType="17"/><param name="bad" value="9" varType="x"/>
      </command></target></behaviour></event>
      <event eventType="atLoad" isChecked="True"/>
      <event eventType="" isChecked="maybe"><behaviour execMode="emNothing"/></event>
    </events>
  </anything>
</d>)X");
    TInteractiveEntries e;
    e.ImportXml(doc.document_element(), QString());
    ASSERT_EQ(e.Count(), 1);
    const TInteractiveEntry &entry = *e.Items[0];
    EXPECT_EQ(entry.Title, "x%zz"); // a malformed escape stays as it is
    EXPECT_EQ(entry.Area.ID, "");
    // Unreadable coordinates give an empty area and keep the entry, unlike an unreadable parameter
    // value.
    EXPECT_TRUE(IsEmptyAreaRect(entry.Area.Coords));
    ASSERT_EQ(entry.Data.EventItems.Count(), 2); // the event without behaviour is gone
    const TInteractiveEvent &ev = *entry.Data.EventItems[0];
    // A missing event type and an empty one both read as "atClick"; the second case is checked at
    // the end of this test.
    EXPECT_EQ(ev.EventType, "atClick");
    EXPECT_FALSE(ev.IsChecked);
    EXPECT_EQ(ev.BehaviourItems.Count(), 1);
    EXPECT_EQ(ev.BehaviourItems[0]->ExecMode, emSequence);
    const TInteractiveTarget &t = *ev.BehaviourItems[0]->TargetItems[0];
    EXPECT_EQ(t.TargetID, "");
    EXPECT_EQ(t.ExecMode, emSequence);
    const TInteractiveCommand &c = *t.CommandItems[0];
    // A type code that is missing, unknown (17) or not a number makes the value a string, so "8"
    // stays text and is not converted.
    for (const char *name : {"none", "odd", "bad"}) {
        EXPECT_EQ(c.GetValue(name).typeId(), QMetaType::QString) << name;
    }
    EXPECT_EQ(c.GetValue("odd"), "8");
    EXPECT_EQ(entry.Data.EventItems[1]->EventType, "atClick");
    // An unknown mode falls back to emSequence. This behaviour has no targets, and that alone is
    // enough to keep its event.
    EXPECT_EQ(entry.Data.EventItems[1]->BehaviourItems[0]->ExecMode, emSequence);
}

TEST(InteractionXml, WritesVariantKindsAndSelfTargets)
{
    TInteractiveEntries e;
    TInteractiveEntry *entry = e.Items.Add(new TInteractiveEntry);
    // QRectF takes a width, while the XML holds the right edge: 0.5 + 99.75 is written as 100.25.
    entry->Area.Coords = QRectF(0.5, 0, 99.75, 20);
    TInteractiveRecord rec = entry->CreateNewTarget("atClick", "SELF", true);
    entry->CreateNewTarget("atClick", "OTHER", false);
    // Clearing the behaviours leaves an event with nothing below it. Export skips such an event,
    // so only one is counted in the output.
    entry->Data.EventItems.Add(new TInteractiveEvent("atLoad"))->BehaviourItems.Clear();
    TInteractiveCommand *cmd = rec.Target->CommandItems.Add(new TInteractiveCommand("Set Color", "a b"));
    struct TCase
    {
        const char *Name;
        QVariant Value;
        const char *VarType;
        const char *Text;
    };
    // Small integers, signed or unsigned, share code 3. An unsigned 32-bit value already needs
    // code 20, since it may exceed the signed range. Null and unassigned variants are both written
    // as an empty string with code 256.
    const TCase cases[] = {
        {"null", NullVariant(), "256", ""},
        {"unassigned", QVariant(), "256", ""},
        {"colour", QVariant::fromValue<quint32>(0xFF41C7D6u), "20", "4282501078"},
        {"u64", QVariant::fromValue<quint64>(18446744073709551615ull), "20", "18446744073709551615"},
        {"i8", QVariant::fromValue<qint8>(-5), "3", "-5"},
        {"u16", QVariant::fromValue<quint16>(65535), "3", "65535"},
        {"single", QVariant::fromValue<float>(0.5f), "4", "0.5"},
        {"double", 1234.125, "4", "1234.125"},
        {"bool", true, "11", "True"},
        {"text", QString("x y"), "256", "x y"},
    };
    // AssignParam finds the command added above by its name and fills it, so the description "a b"
    // is kept.
    for (const TCase &c : cases)
        rec.Target->AssignParam(cmd->CmdName, c.Name, c.Value);

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("interactiveData");
    // The ID passed here equals the first target's ID. That target gets the self flag and "OTHER"
    // does not.
    e.ExportXml(root, "SELF");
    const pugi::xml_node events = root.child("entry").child("events");
    EXPECT_EQ(RawXml(root.child("entry").child("area")).find("coords=\"(0.5,0,100.25,20)\"") != std::string::npos, true)
        << RawXml(root);
    ASSERT_EQ(std::distance(events.children("event").begin(), events.children("event").end()), 1);
    const pugi::xml_node behaviour = events.child("event").child("behaviour");
    // Nothing in this test sets the mode: a behaviour made by CreateNewTarget starts as
    // emParallel, while one read from XML without a mode becomes emSequence.
    EXPECT_STREQ(behaviour.attribute("execMode").value(), "emParallel");
    pugi::xml_node self = behaviour.child("target");
    EXPECT_STREQ(self.attribute("IsNeedReplaceAsSelfID").value(), "True");
    // Attribute order matters because the round trips compare raw text; the self flag stands
    // directly before isChecked.
    EXPECT_STREQ(self.attribute("isChecked").previous_attribute().name(), "IsNeedReplaceAsSelfID");
    EXPECT_FALSE(self.next_sibling("target").attribute("IsNeedReplaceAsSelfID"));
    // Texts are written URL-encoded, with a plus sign for a space.
    EXPECT_STREQ(self.child("command").attribute("descrition").value(), "a+b");
    for (const TCase &c : cases) {
        const pugi::xml_node p = self.child("command").find_child_by_attribute("param", "name", c.Name);
        EXPECT_STREQ(p.attribute("varType").value(), c.VarType) << c.Name;
        EXPECT_STREQ(p.attribute("value").value(), c.Text) << c.Name;
    }

    TInteractiveEntries back;
    back.ImportXml(root, "SELF");
    const TInteractiveCommand &r = *CommandAt(back, 0, 0, 0, 0, 0);
    EXPECT_EQ(r.GetValue("null").typeId(), QMetaType::QString); // not Null any more
    EXPECT_EQ(r.GetValue("colour").typeId(), QMetaType::LongLong);
    EXPECT_EQ(r.GetValue("colour").toLongLong(), 0xFF41C7D6LL);
    // The largest unsigned 64-bit value is beyond the signed maximum of 9223372036854775807, so
    // the reader has to handle the unsigned range for the same code 20.
    EXPECT_EQ(r.GetValue("u64").toULongLong(), 18446744073709551615ull);
    EXPECT_EQ(r.GetValue("single").toDouble(), 0.5);
    EXPECT_EQ(back.Items[0]->Data.EventItems.Count(), 1);
}

TEST(InteractionXml, CoordsUseThePointWhateverTheLocale)
{
    // The test main runs with a locale whose decimal separator is ",".
    EXPECT_EQ(AreaCoordsToStr(QRectF(QPointF(1e-7, -2.25), QPointF(3.5, 0.125))), "(1E-7,-2.25,3.5,0.125)");
    // Spaces around the numbers are accepted, although the writer does not produce them.
    EXPECT_EQ(AreaCoordsFromStr("( 1.5 , -2.25,3,1E-7)"), QRectF(QPointF(1.5, -2.25), QPointF(3, 1e-7)));
    // An empty text, too few numbers, wrong separators and letters all give the empty area, with
    // no exception.
    for (const char *bad : {"", "(1,2,3)", "(1;2;3;4)", "(a,b,c,d)"}) {
        EXPECT_TRUE(IsEmptyAreaRect(AreaCoordsFromStr(bad))) << bad;
    }
}

} // namespace
