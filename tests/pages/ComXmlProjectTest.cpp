// The project document as the page XML transformations see it: included
// pages come from the document, deleted pages of a team project do not.
#include "PagesFixture.h"
#include "pcommon/pages/UBrimComXmlProject.h"
#include "pcommon/pages/UBrimPageNode.h"

#include <gtest/gtest.h>

namespace {

// Builds a page by hand and writes its XML straight into the document's store. The returned page
// belongs to the module's tree, so callers must not delete it. Notifications are suspended just
// while the bare node is added.
TBrimPage *PageWith(TTestDocument &doc, const QString &id, const QString &controls)
{
    doc.SuspendNotification();
    auto *p = new TBrimPage(doc.MainModule(), id);
    doc.MainModule()->AddNode(p, false, false);
    doc.RestartNotification();
    // The two-argument form of arg substitutes in one pass, so a percent sign followed by a digit
    // inside controls would stay as it is.
    const QByteArray bytes = QStringLiteral("<brimup ID=\"%1\"><controls>%2</controls></brimup>").arg(id, controls).toUtf8();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The bytes go under the page's own path, which is why the node is created first.
    doc.Store.AddResource(p->GetPath(), buffer);
    return p;
}

// A content panel whose panel includes the page INNER.
const char *const IncludingPanel =
    R"(<control controlID="CP" controlTypeID="ContentPanel"><groupChildrenDescriptors>)"
    R"(<control controlID="PA" controlTypeID="Panel"><links><link targetPageID="INNER" linkType="ltIncludePage" isApplyIncludePage="True"/></links></control>)"
    R"(</groupChildrenDescriptors></control>)";

TEST(ComXmlProject, PreviewInlinesPagesOfTheDocumentButNotDeletedTeamPages)
{
    TTestDocument doc;
    TBrimPage *outer = PageWith(doc, "OUTER", IncludingPanel);
    TBrimPage *inner = PageWith(doc, "INNER", R"(<control controlID="B" controlTypeID="Button"/>)");

    auto preview = CreatePageDocument(&doc, outer);
    ASSERT_TRUE(preview);
    // The path runs from the content panel to its inner panel. The Button expected below it exists
    // in INNER's XML alone, so finding it proves the include was resolved.
    const pugi::xml_node panel =
        preview->document_element().child("controls").child("control").child("groupChildrenDescriptors").child("control");
    EXPECT_STREQ(panel.child("groupChildrenDescriptors").child("control").attribute("controlTypeID").value(), "Button");

    doc.ProjectParam()->ProjectType = ptTeamProject;
    // The deleted flag is set after the project type, and the document is built afresh, so the
    // panel must now stay without children.
    inner->SetIsDeleted(true);
    auto team = CreatePageDocument(&doc, outer);
    ASSERT_TRUE(team);
    EXPECT_FALSE(team->document_element()
                     .child("controls")
                     .child("control")
                     .child("groupChildrenDescriptors")
                     .child("control")
                     .child("groupChildrenDescriptors"));
    EXPECT_EQ(CreatePageDocument(&doc, nullptr), nullptr);
}

} // namespace
