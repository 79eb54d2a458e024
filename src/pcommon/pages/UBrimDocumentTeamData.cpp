// The document's side of team synchronisation: extracting the index and chosen
// pages into a container and merging received indexes and pages into it.
#include "UBrimDocument.h"
#include "UBrimDocumentTeamData.h"

#include "UBrimZipFile.h"
#include "UProjectManager.h"
#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikLogger.h"

#include <QBuffer>

namespace {

// A seekable stream is read from its start wherever it stood, and is left rewound. A sequential
// one cannot seek, so it gives what is left from its current position.
QByteArray ReadAll(QIODevice &AStream)
{
    if (!AStream.isSequential())
        AStream.seek(0);
    const QByteArray bytes = AStream.readAll();
    if (!AStream.isSequential())
        AStream.seek(0);
    return bytes;
}

// Assigns through buffer() because QBuffer refuses setData while it is open, and the callers pass
// open buffers. The rewind matters when the new bytes are shorter than the old position.
void SetBufferBytes(QBuffer &ABuffer, const QByteArray &ABytes)
{
    ABuffer.buffer() = ABytes;
    ABuffer.seek(0);
}

// Moves every child of AFrom to the end of ATo, the last first, so that they
// arrive in reverse order. Answers whether anything moved.
bool MoveChildrenReversed(pugi::xml_node AFrom, pugi::xml_node ATo)
{
    bool moved = false;
    // The loop ends because each move takes the child out of AFrom. With A, B, C in AFrom and X in
    // ATo, the passes move C, B and A, and ATo ends as X, C, B, A.
    while (pugi::xml_node child = AFrom.last_child()) {
        // pugixml answers a refused move with an empty node and leaves the child where it was.
        // Without the throw the loop would meet the same last child forever.
        if (!ATo.append_move(child))
            throw EBrimError(QStringLiteral("A tombstone could not be moved."));
        moved = true;
    }
    return moved;
}

// Team indexes carry their tombstones in the trees when they leave the document.
void PlaceTombstonesBack(QByteArray &AIndex)
{
    // AIndex is assigned in the last step, so an exception at an earlier point leaves the caller's
    // bytes as they came in.
    try {
        pugi::xml_document doc;
        LoadEntryXml(doc, AIndex, BrimMainIndexEntry);
        pugi::xml_node root = doc.document_element();
        pugi::xml_node pages = root.child("pages");
        if (!pages)
            return;
        pugi::xml_node masters = FindOrAddChild(root, "masters");
        pugi::xml_node deletes = root.child("deletes");
        bool moved = false;
        if (pugi::xml_node deletedPages = deletes.child("pages"))
            moved |= MoveChildrenReversed(deletedPages, pages);
        if (pugi::xml_node deletedMasters = deletes.child("masters"))
            moved |= MoveChildrenReversed(deletedMasters, masters);
        // An index without tombstones is not printed again. It keeps its exact bytes, and a
        // "masters" element added above is dropped with the scratch tree.
        if (moved)
            AIndex = ProjectEntryBytes(doc);
    } catch (...) {
        // The index goes out as it is stored.
    }
}

} // namespace

// Opens the strategy over a container for the duration of one team operation.
class TTeamContainerScope
{
public:
    // The status changes before the container is opened. C++ runs no destructor for an object
    // whose constructor threw, so the catch has to put the status back itself.
    TTeamContainerScope(IDocumentStrategy *AStrategy, QIODevice &AStream, TDocumentOpenMode AMode,
                        std::function<void(TDocumentStatus)> ASetStatus, std::function<void()> AAbort)
        : FStrategy(AStrategy), FSetStatus(std::move(ASetStatus)), FAbort(std::move(AAbort))
    {
        FSetStatus(dsSaving);
        try {
            FStrategy->BeforeSave(AStream, AMode);
        } catch (...) {
            FSetStatus(dsNormal);
            throw;
        }
    }
    void Commit()
    {
        // Set before AfterSave, so when that throws the destructor does not call the abort as
        // well; the catch then restores the status.
        FCommitted = true;
        try {
            FStrategy->AfterSave();
        } catch (...) {
            FSetStatus(dsNormal);
            throw;
        }
        FSetStatus(dsNormal);
    }
    // Leaving the scope without Commit, by an exception or an early return, ends up here and gives
    // the operation up.
    ~TTeamContainerScope()
    {
        if (FCommitted)
            return;
        // A failed operation leaves the container's bytes as they were.
        FAbort();
        FSetStatus(dsNormal);
    }

private:
    IDocumentStrategy *FStrategy;
    std::function<void(TDocumentStatus)> FSetStatus;
    std::function<void()> FAbort;
    bool FCommitted = false;
};

// Parses the received index, lets the installed routine rework its tree and puts the printed
// result back into the same buffer. A std::exception on the way is logged and leaves as an
// ETalvikError with a fixed text, so the details are found in the log.
void TBrimDocument::ExtractDeleteData(QBuffer &AIndexStream)
{
    try {
        const TBrimDocumentUpgradeRoutines &routines = DocumentUpgradeRoutines();
        if (!routines.ExtractDeletedNodes)
            throw EBrimError(QStringLiteral("No tombstone routine is installed."));
        pugi::xml_document doc;
        LoadEntryXml(doc, AIndexStream.data(), BrimMainIndexEntry);
        routines.ExtractDeletedNodes(doc);
        SetBufferBytes(AIndexStream, ProjectEntryBytes(doc));
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("ExtractDeleteData ") + QString::fromUtf8(e.what()));
        throw ETalvikError(QStringLiteral("TBrimDocument.ExtractDeleteData Error."));
    }
}

// The received index replaces the stored one; from the stored one only the "trash" element is
// carried over, appended to the received root. It reads and writes through the strategy, so the
// container must already be open, and the callers here run ExtractDeleteData on the buffer first.
void TBrimDocument::MergeLocalTrash(QBuffer &AIndexStream)
{
    // Checked outside the try, so this message reaches the caller as it is and not as the general
    // merge error.
    if (!FDocumentStrategy->IsExist(BrimMainIndexEntry))
        throw ETalvikError(QStringLiteral("TBrimDocument.MergeLocalTrash main.blk missing."));
    try {
        pugi::xml_document own;
        LoadEntryXml(own, StrategyRead(BrimMainIndexEntry), BrimMainIndexEntry);
        const pugi::xml_node trash = own.document_element().child("trash");
        if (trash) {
            pugi::xml_document received;
            LoadEntryXml(received, AIndexStream.data(), BrimMainIndexEntry);
            pugi::xml_node root = received.document_element();
            if (!root || !root.append_copy(trash))
                throw EBrimError(QStringLiteral("The received index has no root."));
            SetBufferBytes(AIndexStream, ProjectEntryBytes(received));
        }
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("MergeLocalTrash ") + QString::fromUtf8(e.what()));
        throw ETalvikError(QStringLiteral("TBrimDocument.MergeLocalTrash DoMergeIndex Error."));
    }
    // Runs without local trash too: the received index is then stored with the bytes it had in the
    // buffer.
    StrategyWrite(BrimMainIndexEntry, AIndexStream.data());
}

// Looks up the wanted nodes, then writes the pages, and last the index, into AStream within one
// scope. An ID that matches no page or master is passed over without an error.
void TBrimDocument::ExtractPagesData(QIODevice &AStream, const QStringList &APageArray, const QStringList &AMasterArray)
{
    QList<TBrimAbstractPage *> nodes;
    for (const QString &id : APageArray)
        if (TBrimPage *page = FindAllPageByID(id))
            nodes << page;
    for (const QString &id : AMasterArray)
        if (TBrimMasterPage *master = FindMasterByID(id))
            nodes << master;
    FOpenMode = omReadWrite;
    {
        // The inner block ends the scope, with its commit or abort, before FOpenMode goes back to
        // omRead.
        TTeamContainerScope scope(
            FDocumentStrategy.get(), AStream, omReadWrite, [this](TDocumentStatus s) { SetDocumentStatus(s); },
            [this] { AbortStrategy(); });
        try {
            for (TBrimAbstractPage *page : nodes)
                SavePage(page, true);
            // The tombstones are moved in this byte copy of the index; the document's own tree is
            // not touched by it.
            QByteArray index = BuildIndex();
            if (IsTeamProject())
                PlaceTombstonesBack(index);
            StrategyWrite(BrimMainIndexEntry, index);
        } catch (...) {
            // Reset here because the line after the block is not reached on an exception. The
            // scope's destructor then aborts the container.
            FOpenMode = omRead;
            throw;
        }
        scope.Commit();
    }
    FOpenMode = omRead;
}

// Replaces just the index in the container. If either step throws, the commit is skipped and the
// scope aborts.
void TBrimDocument::EnterpriseUpdateIndexData(QIODevice &AStream, QBuffer &AIndexStream)
{
    TTeamContainerScope scope(
        FDocumentStrategy.get(), AStream, omReadWrite, [this](TDocumentStatus s) { SetDocumentStatus(s); },
        [this] { AbortStrategy(); });
    ExtractDeleteData(AIndexStream);
    MergeLocalTrash(AIndexStream);
    scope.Commit();
}

void TBrimDocument::EnterpriseUpdatePagesData(QIODevice &AStream, QIODevice &AUpdateStream, bool AIsIndexFile,
                                              const QStringList &ARemovePages)
{
    // Read in full before the container is opened, so a stream that fails here has not changed the
    // document's status or the container.
    const QByteArray received = ReadAll(AUpdateStream);
    TTeamContainerScope scope(
        FDocumentStrategy.get(), AStream, omReadWrite, [this](TDocumentStatus s) { SetDocumentStatus(s); },
        [this] { AbortStrategy(); });
    if (AIsIndexFile) {
        QBuffer index;
        index.setData(received);
        index.open(QIODevice::ReadWrite);
        ExtractDeleteData(index);
        MergeLocalTrash(index);
    } else {
        TBrimZipFile update;
        update.Open(received, false);
        for (const QString &name : update.FileNames()) {
            // A zip entry whose name ends in a slash stands for a folder and has no content to
            // store.
            if (name.endsWith(u'/'))
                continue;
            const QByteArray bytes = update.Read(name);
            // Both names go through FoldName, so spellings it treats as equal are recognised as
            // the index. The index must be merged; a plain write like that of the other entries
            // would lose the local trash.
            if (TBrimZipFile::FoldName(name) == TBrimZipFile::FoldName(BrimMainIndexEntry)) {
                QBuffer index;
                index.setData(bytes);
                index.open(QIODevice::ReadWrite);
                ExtractDeleteData(index);
                MergeLocalTrash(index);
            } else {
                StrategyWrite(name, bytes);
            }
        }
    }
    // Removal comes after the update was written, so a page that is in both the update and
    // ARemovePages ends up removed.
    for (const QString &id : ARemovePages) {
        // The ID becomes part of entry names below, so a malformed one is skipped. A page that the
        // main trash still holds keeps its entries.
        if (!IsValidNodeID(id) || FMainTrashModule->FindNodeByID(id))
            continue;
        const QString pagePath = QStringLiteral("BBX/") + id + QStringLiteral(".bbx");
        // The ID does not tell a page from a master, so the container decides: if BBX/<id>.bbx
        // exists it goes, otherwise the name under Master/ is taken without a further check.
        FDocumentStrategy->RemoveResource(FDocumentStrategy->IsExist(pagePath)
                                              ? pagePath
                                              : QStringLiteral("Master/") + id + QStringLiteral(".bbx"));
        FDocumentStrategy->RemoveResource(BrimThumbFolder + u'/' + id + QStringLiteral(".png"));
    }
    scope.Commit();
}

std::unique_ptr<QBuffer> TBrimDocument::EnterpriseGetMainIndexFilePath(QIODevice &AStream)
{
    QByteArray index;
    try {
        // Only read: the container's bytes stay exactly as they are.
        TTeamContainerScope scope(
            FDocumentStrategy.get(), AStream, omRead, [this](TDocumentStatus s) { SetDocumentStatus(s); },
            [this] { AbortStrategy(); });
        // This return leaves the scope uncommitted, so its destructor aborts and resets the status
        // before the caller gets nullptr.
        if (!FDocumentStrategy->IsExist(BrimMainIndexEntry))
            return nullptr;
        index = StrategyRead(BrimMainIndexEntry);
        scope.Commit();
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("EnterpriseGetMainIndexFilePath ") + QString::fromUtf8(e.what()));
        return nullptr;
    }
    // Works on the bytes already read, after the container was closed, so the moved tombstones
    // reach only the returned buffer.
    PlaceTombstonesBack(index);
    auto result = std::make_unique<QBuffer>();
    result->setData(index);
    result->open(QIODevice::ReadWrite);
    return result;
}

std::unique_ptr<QBuffer> TeamProjectExportPersonalProject(QIODevice *ATeamProjectStream, bool IsRestID)
{
    if (!ATeamProjectStream)
        return nullptr;
    QByteArray bytes = ReadAll(*ATeamProjectStream);
    // QBuffer works directly on bytes here and makes no copy; bytes must stay alive as long as
    // probe and source do.
    QBuffer probe(&bytes);
    probe.open(QIODevice::ReadOnly);
    const bool isTeam = TProjectManager::ValidateEnterpriseFileFormat(&probe);
    probe.close();
    auto result = std::make_unique<QBuffer>();
    result->open(QIODevice::ReadWrite);
    if (!isTeam) {
        result->write(bytes);
        result->seek(0);
        return result;
    }
    // The source outlives the document that reads from it.
    QBuffer source(&bytes);
    source.open(QIODevice::ReadWrite);
    try {
        TBrimDocument document;
        document.SetDocumentType(dtFragment);
        document.SuspendNotification();
        document.Open(source, omReadWrite, QString());
        // Both parameters are set between Open and Write: opening fills them from the team
        // project, and writing stores what they hold then.
        if (IsRestID)
            document.ProjectParam()->ID = NewGUIDString();
        document.ProjectParam()->ProjectType = ptPersonalProject;
        document.Write(*result, true, false);
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TeamProjectExportPersonalProject ") + QString::fromUtf8(e.what()));
        return nullptr;
    }
    result->seek(0);
    return result;
}
