// The index written from node parts kept between saves is, byte for byte, the
// index printed whole, and a save prints anew only the nodes whose written
// values (or place in the tree) changed.
#include "ProjectFileFixture.h"
#include "pcommon/pages/UBrimDocumentReader.h"

#include <QImage>
#include <functional>

namespace {

// The index of the document's present state, written into a new container.
QByteArray IndexNow(TBrimDocument &doc, bool keepParts)
{
    doc.SetKeepIndexParts(keepParts);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    doc.Write(buffer, false, false);
    doc.SetKeepIndexParts(true);
    TBrimZipFile zip;
    zip.Open(buffer.data(), false);
    return zip.Read(QStringLiteral("Main.blk"));
}

} // namespace

TEST_F(ProjectFileTest, IndexFromKeptNodePartsIsTheIndexPrintedWhole)
{
    QImage(8, 8, QImage::Format_ARGB32).save(FTemp.filePath(QStringLiteral("p.png")), "PNG");
    auto doc = NewWebDocument();
    TBrimModule *folder = doc->AddModule(doc->MainModule(), QStringLiteral("Folder"));
    TBrimModule *other = doc->AddModule(doc->MainModule(), QStringLiteral("Other"));
    QList<TBrimPage *> pages;
    for (int i = 0; i < 6; ++i)
        pages << doc->AddPage(i < 4 ? static_cast<TBrimAbstractNode *>(folder) : other, QStringLiteral("Page %1").arg(i));
    TBrimPage *child = doc->AddPage(pages.at(1), QStringLiteral("Child"));
    doc->AddMaster(QStringLiteral("M"));

    struct TStep
    {
        const char *What;
        std::function<void()> Change;
        int Printed; // nodes printed anew; -1: not counted
    };
    const QList<TStep> steps = {
        {"the first write prints every node", [] {}, -1},
        {"nothing changed", [] {}, 0},
        {"a page renamed", [&] { pages.at(2)->SetTitle(QStringLiteral("Renamed")); }, 1},
        {"a title that needs escaping", [&] { pages.at(3)->SetTitle(QStringLiteral("a<b>&\"c\" \u00e4\u540d")); }, 1},
        {"a folder folded open", [&] { folder->SetIsExpanded(!folder->IsExpanded()); }, 1},
        {"a page status", [&] { pages.at(0)->SetPageStatus(TBrimPageStatus(1)); }, 1},
        {"a page's change code", [&] { pages.at(4)->SetRandomCode(QStringLiteral("ABCDEFGHIJ")); }, 1},
        {"the last open page", [&] { pages.at(5)->SetIsLastOpen(true); }, -1},
        {"a child under a page that had none", [&] { doc->AddPage(pages.at(2), QStringLiteral("New child")); }, 2},
        {"a page's only child moved away", [&] { child->MoveToParent(other); }, -1},
        {"a page moved one level deeper", [&] { pages.at(0)->MoveToParent(pages.at(3)); }, -1},
        {"a page with a picture",
         [&] {
             AddImageControl(pages.at(5), QStringLiteral("img"), FTemp.filePath(QStringLiteral("p.png")));
             pages.at(5)->SetIsModified(true);
         },
         -1},
        {"a deleted page is not written", [&] { pages.at(4)->SetIsDeleted(true); }, 0},
        {"a folder moved to the trash", [&] { other->MoveToTrash(); }, -1},
        {"the trash emptied of its only folder", [&] { doc->TrashModule()->RemoveNode(other, true); }, 0},
    };
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.What);
        step.Change();
        const QByteArray whole = IndexNow(*doc, false);
        const QByteArray kept = IndexNow(*doc, true);
        EXPECT_EQ(kept, whole);
        if (step.Printed >= 0) {
            EXPECT_EQ(doc->IndexNodesPrinted(), step.Printed);
        }
        // Once printed, the same state is taken whole from the kept parts.
        EXPECT_EQ(IndexNow(*doc, true), whole);
        EXPECT_EQ(doc->IndexNodesPrinted(), 0);
    }
}

// A write that stops before its parts are joined (a failure while the index
// is built) leaves nothing stale: the next one prints every node anew.
TEST_F(ProjectFileTest, AnUnfinishedIndexWriteLeavesNoPartsToTakeAgain)
{
    auto doc = NewWebDocument();
    TBrimModule *folder = doc->AddModule(doc->MainModule(), QStringLiteral("Folder"));
    QList<TBrimPage *> pages;
    for (int i = 0; i < 5; ++i)
        pages << doc->AddPage(folder, QStringLiteral("Page %1").arg(i));
    TBrimIndexParts parts;
    // The "pages" section through the parts, and printed whole.
    auto throughParts = [&](bool AFinish) {
        pugi::xml_document index;
        pugi::xml_node section = index.append_child("project").append_child("pages");
        parts.Begin();
        parts.WriteSection(section, doc->MainModule(), false);
        return AFinish ? parts.Splice(ProjectEntryBytes(index)) : QByteArray();
    };
    auto whole = [&] {
        pugi::xml_document index;
        pugi::xml_node root = index.append_child("project");
        root.append_child("pages");
        TBrimMainDataWrapper(doc.get(), root).WriteParams();
        return ProjectEntryBytes(index);
    };
    ASSERT_EQ(throughParts(true), whole());
    const int nodes = parts.PrintedCount();
    EXPECT_EQ(nodes, 6);
    pages.at(1)->SetTitle(QStringLiteral("Renamed"));
    throughParts(false);
    pages.at(3)->SetTitle(QStringLiteral("Renamed too"));
    EXPECT_EQ(throughParts(true), whole());
    EXPECT_EQ(parts.PrintedCount(), nodes);
    // Finished writes take the kept text again.
    pages.at(4)->SetTitle(QStringLiteral("Last"));
    EXPECT_EQ(throughParts(true), whole());
    EXPECT_EQ(parts.PrintedCount(), 1);
}
