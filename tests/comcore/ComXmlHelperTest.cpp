// The page XML transformations: preview and flowchart documents (masters
// expanded, included pages inlined), the clip-area scroll view, z-orders and
// new IDs for copies.
#include "components/core/UComXmlHelper.h"
#include "libs/vxlib/USysUtils.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>

#include <sstream>

namespace {

// Serves pages and masters from memory in place of a real project. An ID that is not in the maps
// yields a null node, which is how a missing master is played through.
class TFixtureProject : public IBrimComXmlProject
{
public:
    // The maps keep the documents alive. The root nodes handed out below are bare handles and
    // become invalid once their document is released.
    QHash<QString, std::shared_ptr<pugi::xml_document>> Pages, Masters;
    TBrimScreenOrientation Orientation = MoPortrait;

    static std::shared_ptr<pugi::xml_document> Load(const QString &fixture)
    {
        auto doc = std::make_shared<pugi::xml_document>();
        // EXPECT does not stop the function, so a fixture that fails to load is reported here and
        // the document is still returned, never a null pointer.
        EXPECT_TRUE(LoadXmlDocument(*doc, brim::test::ReadFile(brim::test::FixturePath("comcore/fixtures/" + fixture))));
        return doc;
    }
    pugi::xml_node FindPageRoot(const QString &id) override
    {
        // The contains check is needed: operator[] on a non-const QHash would insert a null
        // pointer for an unknown ID, which would then be dereferenced.
        return Pages.contains(id) ? Pages[id]->document_element() : pugi::xml_node();
    }
    pugi::xml_node FindMasterRoot(const QString &id) override
    {
        return Masters.contains(id) ? Masters[id]->document_element() : pugi::xml_node();
    }
    TBrimScreenOrientation GetScreenOrientation() override { return Orientation; }
};

// The two-space indent is part of the comparison: the expected fixture is compared as text, so it
// must be laid out in the same way.
QString ToText(const pugi::xml_node &node)
{
    std::ostringstream out;
    node.print(out, "  ", pugi::format_indent);
    return QString::fromStdString(out.str());
}

// New GUIDs become #1, #2 … in order of first appearance.
QString NormalizeIDs(QString text)
{
    // Matches upper-case GUIDs only. Short fixture IDs such as L1 or MS pass through unchanged, so
    // a kept ID can be told from a new one.
    static const QRegularExpression guid(QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
    QHash<QString, QString> names;
    QString out;
    qsizetype last = 0;
    auto it = guid.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // A GUID seen again keeps its first number, so links stay visible: a control ID and a
        // target pointing at it both turn into #1.
        if (!names.contains(m.captured()))
            names.insert(m.captured(), QStringLiteral("#%1").arg(names.size() + 1));
        // Copies the text between the previous match and this one, then the short name. Building a
        // new string keeps the match offsets into the original valid.
        out += text.mid(last, m.capturedStart() - last) + names[m.captured()];
        last = m.capturedEnd();
    }
    // Adds what follows the last GUID; without any match this is the whole text.
    return out + text.mid(last);
}

// Lists direct children only, in document order. Nested controls need a call of their own on the
// groupChildrenDescriptors node.
QStringList ControlTypesIn(const pugi::xml_node &node)
{
    QStringList types;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        types << ReadAttrStr(c, "controlTypeID");
    return types;
}

class ComXmlHelper : public ::testing::Test
{
protected:
    // The fixtures are parsed again for each test, since a test may write into a page, as the flow
    // document test does.
    void SetUp() override
    {
        Project.Pages["P1"] = TFixtureProject::Load("preview_page.xml");
        Project.Pages["P2"] = TFixtureProject::Load("included_page.xml");
        Project.Masters["M1"] = TFixtureProject::Load("master_m1.xml");
    }
    TFixtureProject Project;
};

TEST_F(ComXmlHelper, PreviewDocumentMatchesFixture)
{
    // New IDs differ on each run, so they are normalised before the text is compared with the
    // fixture.
    auto doc = TComXmlHelper::CreatePageDocument(Project, Project.Pages["P1"]->document_element(), "P1");
    ASSERT_TRUE(doc);
    const QString actual = NormalizeIDs(ToText(doc->document_element()));
    const QString expected =
        QString::fromUtf8(brim::test::ReadFile(brim::test::FixturePath("comcore/fixtures/preview_expected.xml")));
    EXPECT_EQ(actual, expected) << actual.toStdString();
}

TEST_F(ComXmlHelper, PreviewDocumentInlinesPagesAndExpandsMasters)
{
    auto doc = TComXmlHelper::CreatePageDocument(Project, Project.Pages["P1"]->document_element(), "P1");
    ASSERT_TRUE(doc);
    const pugi::xml_node controls = doc->document_element().child("controls");
    // The popup panel of the included page lands among the top-level
    // controls, once per inclusion.
    EXPECT_EQ(ControlTypesIn(controls),
              QStringList({"Label", "__group__", "ContentPanel", "__group__", "PopupPanel", "PopupPanel"}));

    // Both sibling panels show the included page.
    const pugi::xml_node panels = controls.find_child_by_attribute("controlTypeID", "ContentPanel").child("groupChildrenDescriptors");
    for (pugi::xml_node panel = panels.first_child(); panel; panel = panel.next_sibling()) {
        const QStringList inner = ControlTypesIn(panel.child("groupChildrenDescriptors"));
        EXPECT_EQ(inner, QStringList({"Button", "Panel"})) << ReadAttrStr(panel, "controlID").toStdString();
        // The page including itself is inlined once along the path.
        const pugi::xml_node self = panel.child("groupChildrenDescriptors").last_child();
        EXPECT_FALSE(self.child("groupChildrenDescriptors").first_child());
    }
    // The button's interaction points at its own copy of the popup.
    const QString b1Target = ReadAttrStr(panels.first_child().child("groupChildrenDescriptors").first_child().select_node(".//target").node(), "targetID");
    // Four steps on from the first control is the fifth one, the first of the two PopupPanel
    // entries in the list checked above. The first panel's button must point at this copy and not
    // at the second.
    const QString popupID = ReadAttrStr(controls.child("control").next_sibling().next_sibling().next_sibling().next_sibling(), "controlID");
    EXPECT_EQ(b1Target, popupID);

    // The master instance became a plain group with the master's content;
    // inner references follow the copies, outer ones stay.
    const pugi::xml_node instance = controls.find_child_by_attribute("controlID", "MI1");
    ASSERT_TRUE(instance);
    EXPECT_EQ(ReadAttrStr(instance, "controlTypeID"), "__group__");
    const pugi::xml_node content = instance.child("groupChildrenDescriptors");
    EXPECT_EQ(ControlTypesIn(content), QStringList({"Shape", "Label"}));
    const QString shapeID = ReadAttrStr(content.first_child(), "controlID");
    // MS is the ID inside the master; the instance must carry a fresh one, or two instances of a
    // master would share it.
    EXPECT_NE(shapeID, "MS");
    auto targets = content.select_nodes(".//target");
    // ASSERT, because the two entries are indexed right after.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(ReadAttrStr(targets[0].node(), "targetID"), shapeID);
    // L1 lies outside the master, so its reference must not be rewritten.
    EXPECT_EQ(ReadAttrStr(targets[1].node(), "targetID"), "L1");
    // A missing master leaves an empty group.
    const pugi::xml_node gone = controls.find_child_by_attribute("controlID", "MI2");
    EXPECT_EQ(ReadAttrStr(gone, "controlTypeID"), "__group__");
    EXPECT_TRUE(gone.child("groupChildrenDescriptors"));
    EXPECT_FALSE(gone.child("groupChildrenDescriptors").first_child());
    // Top-level z-orders are renumbered.
    int z = 0;
    for (pugi::xml_node c = controls.first_child(); c; c = c.next_sibling()) {
        // The fallback of -1 never equals the counter, so a control without a zOrder fails as
        // well.
        EXPECT_EQ(ReadAttrInt(c, "zOrder", -1), z++);
    }
}

TEST_F(ComXmlHelper, FlowDocumentKeepsTheSelectedPanelAndDropsPopups)
{
    // Written into the source page before the conversion, to see that the value is carried into
    // the new document.
    WriteChildStr(Project.Pages["P1"]->document_element(), "param", "x");
    auto doc = TComXmlHelper::CreatePageFlowDocument(Project, Project.Pages["P1"]->document_element());
    ASSERT_TRUE(doc);
    const pugi::xml_node root = doc->document_element();
    EXPECT_EQ(ReadChildStr(root, "param"), "x");
    const pugi::xml_node controls = root.child("controls");
    EXPECT_EQ(ControlTypesIn(controls), QStringList({"Label", "__group__", "ContentPanel", "__group__"}));
    const pugi::xml_node cp = controls.find_child_by_attribute("controlTypeID", "ContentPanel");
    // The index is rewritten along with the panels: only the selected one is kept, so it is now
    // number 0.
    EXPECT_EQ(ReadChildStr(cp, "selectedIndex"), "0");
    const pugi::xml_node panels = cp.child("groupChildrenDescriptors");
    ASSERT_EQ(ControlTypesIn(panels), QStringList({"Panel"}));
    EXPECT_EQ(ReadAttrStr(panels.first_child(), "controlID"), "PB");
    EXPECT_EQ(ControlTypesIn(panels.first_child().child("groupChildrenDescriptors")), QStringList({"Button", "Panel"}));
    // The source page is untouched.
    EXPECT_EQ(ControlTypesIn(Project.Pages["P1"]->document_element().child("controls").child("control").next_sibling().next_sibling().child("groupChildrenDescriptors")).size(), 2);
}

TEST(ComXmlHelperText, RenumberResetAndRepeatIDs)
{
    pugi::xml_document doc;
    LoadXmlDocument(doc, R"(<controls><control zOrder="4" controlID="A"><groupChildrenDescriptors>
        <control zOrder="9" controlID="B"/><control zOrder="9" controlID="C"/></groupChildrenDescriptors></control>
        <control zOrder="7" controlID="D"/></controls>)");
    // Numbering starts again at 0 on each level. The two zeros are one top-level control and one
    // inside the group, and D becomes 1 as the second at the top.
    TComXmlHelper::RenumberZOrders(doc.document_element());
    EXPECT_EQ(NormalizeIDs(ToText(doc.document_element())).count("zOrder=\"0\""), 2);
    EXPECT_EQ(ReadAttrInt(doc.document_element().last_child(), "zOrder"), 1);
    pugi::xml_document empty;
    TComXmlHelper::RenumberZOrders(empty.append_child("controls")); // nothing to do

    // One target names the control itself and one names a control outside the snippet, so both the
    // rewritten and the untouched reference are covered.
    QString xml = R"(<controls><control controlID="A" zOrder="5"><interactiveData><target targetID="A"/><target targetID="OUT"/></interactiveData></control></controls>)";
    // With -1 the z-order is left alone; the call with 3 further down writes that value into the
    // control.
    TComXmlHelper::ResetControlIDs(xml, -1);
    EXPECT_FALSE(xml.contains("controlID=\"A\""));
    EXPECT_TRUE(xml.contains("zOrder=\"5\""));
    EXPECT_TRUE(xml.contains("targetID=\"OUT\""));
    EXPECT_EQ(NormalizeIDs(xml).count("#1"), 2) << "the inner target follows the new ID";
    TComXmlHelper::ResetControlIDs(xml, 3);
    EXPECT_TRUE(xml.contains("zOrder=\"3\""));

    // Text that does not parse must come back unchanged, not emptied or cut.
    QString bad = "<controls><control";
    TComXmlHelper::ResetControlIDs(bad, 0);
    EXPECT_EQ(bad, "<controls><control");
    QString none;
    TComXmlHelper::NewRepeatIDs(none);
    EXPECT_TRUE(none.isEmpty());

    // R is a repeater item and X lies inside it, while Y stands outside any repeater.
    QString rep = R"(<controls><control controlID="R" controlTypeID="RepeaterItem" repeatID="1"><groupChildrenDescriptors><control controlID="X" repeatID="2"/></groupChildrenDescriptors></control><control controlID="Y" repeatID="3"/></controls>)";
    // Clearing spares the repeater item and its content; only Y loses its repeat ID.
    TComXmlHelper::ClearRepeatIDs(rep);
    EXPECT_TRUE(rep.contains("repeatID=\"1\""));
    EXPECT_TRUE(rep.contains("repeatID=\"2\""));
    EXPECT_FALSE(rep.contains("repeatID=\"3\""));
    // Afterwards there are three again: Y has regained one, and the old value 1 of R has been
    // replaced.
    TComXmlHelper::NewRepeatIDs(rep);
    EXPECT_EQ(rep.count("repeatID="), 3);
    EXPECT_FALSE(rep.contains("repeatID=\"1\""));

    EXPECT_EQ(TComXmlHelper::StrToLinkType("ltIncludePage"), ltIncludePage);
    // An unknown name falls back to ltPageLink and does not raise an error.
    EXPECT_EQ(TComXmlHelper::StrToLinkType("whatever"), ltPageLink);
}

// A mobile page 400 high on a 300-high device with a clip area.
std::unique_ptr<pugi::xml_document> MobilePage(int measureH)
{
    // Only measureH varies. The page is returned by pointer, so nodes taken from it stay valid for
    // as long as the caller keeps the document.
    auto doc = std::make_unique<pugi::xml_document>();
    LoadXmlDocument(*doc, QStringLiteral(R"X(<brimup platform="MtMobile" defaultW="200" defaultH="300" measureW="200" measureH="%1" clipArea="(0,100,200,350)">
      <controls>
        <control controlID="TOP" controlTypeID="Label" x="0" y="10" w="50" h="20" zOrder="0"/>
        <control controlID="IN" controlTypeID="Button" x="10" y="120" w="50" h="20" zOrder="1"/>
        <control controlID="NOTE" controlTypeID="StickyNote" x="10" y="130" w="50" h="20" zOrder="2"/>
        <control controlID="LOW" controlTypeID="Label" x="0" y="380" w="50" h="20" zOrder="3"/>
      </controls></brimup>)X").arg(measureH).toUtf8());
    return doc;
}

TEST(ComXmlHelperClip, TallMobilePageGetsAScrollView)
{
    // 320 is 20 above the device height of 300, which is not enough to trigger the conversion. The
    // page must then stay without the comment marks too.
    auto same = MobilePage(320);
    TComXmlHelper::ConvertClipAreaToScrollView(MoPortrait, same->document_element());
    EXPECT_EQ(ControlTypesIn(same->document_element().child("controls")).size(), 4) << "20 more: unchanged";
    EXPECT_FALSE(same->document_element().child("controls").first_child().child("_isCommentCom_"));

    auto doc = MobilePage(400);
    TComXmlHelper::ConvertClipAreaToScrollView(MoPortrait, doc->document_element());
    const pugi::xml_node controls = doc->document_element().child("controls");
    // IN has left the top level and sits in the new view, which takes its place in the order. NOTE
    // overlaps the clip area but stays outside, marked as a comment.
    EXPECT_EQ(ControlTypesIn(controls), QStringList({"Label", "ScrollView", "StickyNote", "Label"}));
    const pugi::xml_node view = controls.find_child_by_attribute("controlTypeID", "ScrollView");
    // Clip rect enlarged by 3: (-3,97)-(203,353), 206 x 256.
    EXPECT_EQ(ReadAttrInt(view, "x"), 0);
    // The enlargement by 3 is taken off again on each side: x is -3 + 3 = 0, y is 97 + 3 = 100 and
    // the width is 206 - 6 = 200.
    EXPECT_EQ(ReadAttrInt(view, "y"), 100);
    EXPECT_EQ(ReadAttrInt(view, "w"), 200);
    // The parts of the page outside the clip take 400 - 256 = 144, which leaves 156 of the 300 for
    // the view, and 150 after the margins.
    EXPECT_EQ(ReadAttrInt(view, "h"), 300 - (400 - 256) - 6);
    EXPECT_EQ(ReadChildStr(view, "alias"), TComXmlHelper::ClipAreaAlias);
    const pugi::xml_node panel = view.child("groupChildrenDescriptors").first_child();
    EXPECT_EQ(ReadAttrStr(panel, "controlTypeID"), "ScrollViewContentPanel");
    const pugi::xml_node moved = panel.child("groupChildrenDescriptors").first_child();
    EXPECT_EQ(ReadAttrStr(moved, "controlID"), "IN");
    // Coordinates become relative to the view: 120 - 100 = 20.
    EXPECT_EQ(ReadAttrInt(moved, "y"), 20);
    EXPECT_EQ(ReadChildStr(controls.find_child_by_attribute("controlID", "NOTE"), "_isCommentCom_"), "True");
    EXPECT_EQ(ReadChildStr(controls.find_child_by_attribute("controlID", "TOP"), "_isCommentCom_"), "False");
    // Cut line round(300 + 97 - (400 - 256)) = 253: the low label moves up.
    EXPECT_EQ(ReadAttrInt(controls.find_child_by_attribute("controlID", "LOW"), "y"), 253 + 380 - 353);
    // Controls above the clip area do not move.
    EXPECT_EQ(ReadAttrInt(controls.find_child_by_attribute("controlID", "TOP"), "y"), 10);
    int z = 0;
    for (pugi::xml_node c = controls.first_child(); c; c = c.next_sibling()) {
        EXPECT_EQ(ReadAttrInt(c, "zOrder", -1), z++);
    }
}

} // namespace
