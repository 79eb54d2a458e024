// The document's team data exchange: extracting, merging received indexes
// and pages, tombstones placed back into the trees.
#include "ProjectFileFixture.h"

#include "pcommon/pages/UBrimDocumentReader.h"

#include <sstream>

namespace {

// Prints the parsed index without indentation, line breaks or a declaration, so a test can compare
// it with one literal string. Attributes come out in double quotes, even where the input literal
// used single ones.
QString IndexText(const QByteArray &AIndex)
{
    pugi::xml_document doc;
    LoadEntryXml(doc, AIndex, "Main.blk");
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return QString::fromStdString(out.str());
}

// The literal goes through the parser and ProjectEntryBytes instead of being used as it stands, so
// a test can compare stored bytes with the result directly. AXml must be well-formed.
QByteArray IndexBytes(const char *AXml)
{
    pugi::xml_document doc;
    doc.load_string(AXml);
    return ProjectEntryBytes(doc);
}

} // namespace

// SetUp swaps one routine in a registration that lives outside the fixture, and TearDown puts the
// saved set back. Container gives a test its starting bytes and fills the page pointers used to
// build entry paths and ID lists.
class TeamDataTest : public ProjectFileTest
{
protected:
    void SetUp() override
    {
        ProjectFileTest::SetUp();
        // Stands in for the format upgrade's tombstone step: deleted pages move to "deletes".
        TBrimDocumentUpgradeRoutines routines = DocumentUpgradeRoutines();
        // The copy must be taken before the next statement replaces the routine, because TearDown
        // registers exactly this copy. The other routines in the set stay as they were.
        Saved = routines;
        routines.ExtractDeletedNodes = [](pugi::xml_document &doc) {
            pugi::xml_node root = doc.document_element();
            pugi::xml_node target = FindOrAddChild(FindOrAddChild(root, "deletes"), "pages");
            // The walk runs from last to first and appends, so tombstones land in reverse: D1, D2
            // under "pages" become D2, D1 under "deletes".
            for (pugi::xml_node page = root.child("pages").last_child(); page;) {
                // Read before the move: append_move gives the page a new parent, and its previous
                // sibling would then be a node of the target list.
                pugi::xml_node previous = page.previous_sibling();
                // The comparison is exact, capital T included. A page without the attribute yields
                // an empty string and stays where it is.
                if (QString::fromUtf8(page.attribute("isdeleted").value()) == "True")
                    target.append_move(page);
                page = previous;
            }
        };
        RegisterDocumentUpgradeRoutines(routines);
    }
    void TearDown() override
    {
        RegisterDocumentUpgradeRoutines(Saved);
        ProjectFileTest::TearDown();
    }

    // A project container with two pages and one page in the trash.
    QByteArray Container(std::unique_ptr<TBrimDocument> &doc)
    {
        // The page pointers come from this document, so the caller keeps doc alive while it uses
        // them.
        doc = NewWebDocument();
        A = doc->AddPage(doc->MainModule(), "A");
        B = doc->AddPage(doc->MainModule(), "B");
        Trashed = doc->AddPage(doc->MainModule(), "T");
        // Trashed before WriteFull, so the written container already holds the page as local
        // trash.
        Trashed->MoveToTrash();
        return WriteFull(*doc);
    }

    TBrimDocumentUpgradeRoutines Saved;
    TBrimPage *A = nullptr, *B = nullptr, *Trashed = nullptr;
};

namespace {

TEST_F(TeamDataTest, AReceivedIndexGetsTheLocalTrashLast)
{
    std::unique_ptr<TBrimDocument> doc;
    QByteArray container = Container(doc);
    // The buffer works directly on container, so what the call writes can be read from that
    // variable afterwards.
    QBuffer stream(&container);
    stream.open(QIODevice::ReadWrite);
    QBuffer index;
    // P1 carries the deleted mark and P2 does not, so the routine from SetUp moves P1 alone into
    // "deletes".
    index.setData(IndexBytes("<project><pages><page ID='P1' isdeleted='True'/><page ID='P2'/></pages></project>"));
    index.open(QIODevice::ReadWrite);
    doc->EnterpriseUpdateIndexData(stream, index);
    const QString stored = IndexText(Entry(container, "Main.blk"));
    EXPECT_TRUE(stored.contains("<deletes><pages><page ID=\"P1\" isdeleted=\"True\"/></pages></deletes>"))
        << stored.toStdString();
    EXPECT_TRUE(stored.endsWith("</trash></project>")) << "the local trash is the last child";
    EXPECT_TRUE(stored.contains(Trashed->ID()));
    EXPECT_EQ(doc->DocumentStatus(), dsNormal);
}

TEST_F(TeamDataTest, AReceivedContainerReplacesOnlyItsEntries)
{
    std::unique_ptr<TBrimDocument> doc;
    QByteArray container = Container(doc);
    const QString pathA = "BBX/" + A->ID() + ".bbx";
    const QString pathB = "BBX/" + B->ID() + ".bbx";
    const QString pathT = "BBX/" + Trashed->ID() + ".bbx";
    // Read before the update. The check at the end that it is not empty shows that B had an entry,
    // so its absence afterwards means it was removed.
    const QByteArray keptB = Entry(container, pathB);
    TBrimZipFile update;
    update.Open(QByteArray(), true);
    // Plain text is enough here, because the entry is compared byte for byte after the merge.
    update.Write(pathA, "received A");
    update.Write("Main.blk", IndexBytes("<project><pages/></project>"));
    QByteArray updateBytes = update.Close();
    QBuffer updateStream(&updateBytes);
    updateStream.open(QIODevice::ReadOnly);
    QBuffer stream(&container);
    stream.open(QIODevice::ReadWrite);
    // The list mixes three situations: a page in the local trash, which keeps its entry, an ID the
    // project does not know, which must not stop the call, and B, whose entry goes.
    doc->EnterpriseUpdatePagesData(stream, updateStream, false, {Trashed->ID(), "NOT-THERE", B->ID()});
    EXPECT_EQ(Entry(container, pathA), "received A");
    EXPECT_FALSE(EntryNames(container).contains(pathB)) << "removed by the workspace";
    EXPECT_TRUE(EntryNames(container).contains(pathT)) << "a page in the local trash keeps its entries";
    EXPECT_FALSE(keptB.isEmpty());
}

TEST_F(TeamDataTest, FailuresLeaveTheContainerAsItWas)
{
    std::unique_ptr<TBrimDocument> doc;
    QByteArray container = Container(doc);
    // The copy shares its data with container until a write detaches it, so it keeps the old bytes
    // whatever the stream does.
    const QByteArray before = container;
    QBuffer stream(&container);
    stream.open(QIODevice::ReadWrite);
    QBuffer broken;
    broken.setData("<project><pages>");
    broken.open(QIODevice::ReadWrite);
    // The message is compared as well as the type, hence a try block. FAIL covers the case where
    // nothing is thrown.
    try {
        doc->EnterpriseUpdateIndexData(stream, broken);
        FAIL();
    } catch (const ETalvikError &e) {
        EXPECT_EQ(e.Message(), "TBrimDocument.ExtractDeleteData Error.");
    }
    EXPECT_EQ(container, before);
    EXPECT_EQ(doc->DocumentStatus(), dsNormal);

    // This time the received index is well-formed and the container lacks its own, so the error
    // comes from merging the local trash and not from reading the index.
    QByteArray noIndex = WithoutEntry(before, "Main.blk");
    QBuffer noIndexStream(&noIndex);
    noIndexStream.open(QIODevice::ReadWrite);
    QBuffer index;
    index.setData(IndexBytes("<project><pages/></project>"));
    index.open(QIODevice::ReadWrite);
    try {
        doc->EnterpriseUpdateIndexData(noIndexStream, index);
        FAIL();
    } catch (const ETalvikError &e) {
        EXPECT_EQ(e.Message(), "TBrimDocument.MergeLocalTrash main.blk missing.");
    }
    // Asking the same container for its index gives null and no exception.
    EXPECT_EQ(doc->EnterpriseGetMainIndexFilePath(noIndexStream), nullptr);
}

TEST_F(TeamDataTest, TombstonesGoBackIntoTheTreesInReverse)
{
    std::unique_ptr<TBrimDocument> doc;
    QByteArray container = Container(doc);
    // Tombstones stand in two groups, pages and masters. The project has no "masters" tree of its
    // own, so placing M1 back has to create one.
    const QByteArray withTombstones = IndexBytes(
        "<project><pages><page ID='L'/></pages><deletes><pages><page ID='D1'/><page ID='D2'/></pages>"
        "<masters><master ID='M1'/></masters></deletes></project>");
    container = WithEntry(container, "Main.blk", withTombstones);
    QBuffer stream(&container);
    stream.open(QIODevice::ReadWrite);
    std::unique_ptr<QBuffer> index = doc->EnterpriseGetMainIndexFilePath(stream);
    ASSERT_TRUE(index);
    // D1, D2 follow the living page as D2, D1. As the extraction also reverses the order, the two
    // steps together restore it. The emptied groups stay under "deletes".
    EXPECT_EQ(IndexText(index->data()), "<project><pages><page ID=\"L\"/><page ID=\"D2\"/><page ID=\"D1\"/></pages>"
                                        "<deletes><pages/><masters/></deletes><masters><master ID=\"M1\"/></masters>"
                                        "</project>");

    const QByteArray emptyDeletes = IndexBytes("<project><pages/><deletes/></project>");
    container = WithEntry(container, "Main.blk", emptyDeletes);
    QBuffer again(&container);
    again.open(QIODevice::ReadWrite);
    index = doc->EnterpriseGetMainIndexFilePath(again);
    ASSERT_TRUE(index);
    EXPECT_EQ(index->data(), emptyDeletes) << "nothing to place back: the stored bytes unchanged";
}

TEST_F(TeamDataTest, ExtractPagesDataWritesTheChosenPagesAndAFreshIndex)
{
    std::unique_ptr<TBrimDocument> doc;
    // The returned bytes are not needed; the call is made for the document and the page pointers.
    Container(doc);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    // The unknown ID is passed over without an error, and B is missing from the output because it
    // was not asked for.
    doc->ExtractPagesData(out, {A->ID(), "NO-SUCH-PAGE"}, {});
    const QStringList names = EntryNames(out.data());
    EXPECT_TRUE(names.contains("Main.blk"));
    EXPECT_TRUE(names.contains("BBX/" + A->ID() + ".bbx"));
    EXPECT_FALSE(names.contains("BBX/" + B->ID() + ".bbx"));
    EXPECT_FALSE(names.contains("Config/Preview.xml")) << "no configuration entries";
    EXPECT_EQ(doc->DocumentStatus(), dsNormal);
}

} // namespace
