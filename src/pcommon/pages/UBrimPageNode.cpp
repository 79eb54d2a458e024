/*
 * Keeps the data of one page or master, which is at any time either an entry in the document's
 * data store or a parsed XML document held by the node. Asking for the document of an unloaded
 * page moves it from the store into memory, or builds a fresh one when the store has no entry;
 * recycling drops the parsed form once the store holds the entry again. Thumbnails move the same
 * way under a path and a loaded flag of their own. The base class carries this cycle, while the
 * page and master classes supply the store path, the kind of document and the initial settings.
 * FTrackedBy remembers which manager has the page on its loaded-page list, so that the page is
 * taken off that same list.
 */
#include "UBrimPageNode.h"

#include "UBrimAbstractDocument.h"
#include "UBrimPageText.h"
#include "UProjectManagerFactory.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "talvik/TalvikLogger.h"

#include <QBuffer>
#include <QPainter>

#include <typeinfo>

namespace {

// Whether page text may hold an element named AName. Text in an 8-bit
// encoding names each such element as "<" AName, so its absence settles it
// without a walk of the parsed tree; text in UTF-16 or UTF-32 (a byte-order
// mark or a zero byte up front) always may.
bool MayHoldElement(const QByteArray &AText, const char *AName)
{
    // Four bytes are enough: a UTF-16 text that opens with "<" and has no mark begins 3C 00 or 00
    // 3C, and both UTF-32 marks contain zero bytes, so each is caught by the zero test.
    const QByteArray head = AText.left(4);
    if (head.contains('\0') || head.startsWith("\xFE\xFF") || head.startsWith("\xFF\xFE"))
        return true;
    return TextNamesElement(AText, AName);
}

} // namespace

// --- TBrimAbstractPage ----------------------------------------------------------------

TBrimAbstractPage::TBrimAbstractPage(TBrimAbstractNode *AParentNode, const QString &AID)
    : TBrimAbstractNode(AParentNode, AID),
      FLinkSources(std::make_unique<TBrimComLinkSources>(this)),
      FImageList(std::make_unique<TDocumentImageList>(false))
{
}

// FTrackedBy is null once the page has been taken off the list, so nothing is removed a second
// time.
TBrimAbstractPage::~TBrimAbstractPage()
{
    // A freed page must not stay on the loaded-page list of its document.
    if (FTrackedBy)
        FTrackedBy->RemoveLoadedPage(this);
}

IDocumentPageDataManagement *TBrimAbstractPage::Management() const
{
    TBrimAbstractDocument *doc = GetDocument();
    return doc ? doc->PageDataManagement() : nullptr;
}

IDocumentDataStore *TBrimAbstractPage::DataStore() const
{
    TBrimAbstractDocument *doc = GetDocument();
    return doc ? doc->GetDocumentDataStore() : nullptr;
}

// Taking a page off goes to the manager remembered when it was put on, and only without one to the
// manager of the current document. With neither, as for a node outside a document, nothing
// happens.
void TBrimAbstractPage::Track(bool AOnList)
{
    IDocumentPageDataManagement *m = AOnList ? Management() : FTrackedBy;
    if (!m)
        m = Management();
    if (!m)
        return;
    TLoadPageDataBracket bracket(m);
    if (AOnList) {
        FTrackedBy = m;
        m->AddLoadedPage(this);
    } else {
        m->RemoveLoadedPage(this);
        FTrackedBy = nullptr;
    }
}

// Loads on first use, so the call can throw when the stored page does not parse. The node keeps
// ownership: the pointer is good only until RecyclePage, AssignFrom or InitNewPageDocument drops
// or replaces the document.
TBrimAbstractPageDocument *TBrimAbstractPage::AbstractPageDocument()
{
    if (!FIsLoaded && !FAbstractPageDocument)
        LoadPage();
    return FAbstractPageDocument.get();
}

void TBrimAbstractPage::AssignFrom(TBrimAbstractNode *ASource)
{
    TBrimAbstractNode::AssignFrom(ASource);
    AssertTrue(ASource->IsPageOrMaster(), QStringLiteral("A page can only take the content of a page."));
    auto *source = static_cast<TBrimAbstractPage *>(ASource);
    // Calling Thumb() first makes the source read its stored thumbnail, so FThumb is filled by the
    // time it is copied.
    if (!source->Thumb().isNull())
        FThumb = source->FThumb.copy();
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // The copy goes through the saved form, so the two pages share no XML nodes. An unloaded
    // source is loaded by this call.
    source->AbstractPageDocument()->SaveToStream(buffer);
    // The new document is filled apart from the member, so a failing load leaves this page's
    // former document in place.
    std::unique_ptr<TBrimAbstractPageDocument> doc = CreatePageDocument();
    doc->LoadFromStream(buffer);
    // A copy under a new ID must not carry the source's ID inside its data.
    doc->SetID(FID);
    FAbstractPageDocument = std::move(doc);
    FIsLoaded = true;
    // Keeps a later Thumb() from reading the store over the thumbnail just taken.
    FIsLoadedThumb = true;
    FImageList->Clear();
    FImageList->AddRange(*source->FImageList);
}

// Moves the page out of the store: after a successful load the entry is gone and the parsed
// document is the one holder of the content. After a failed parse FIsLoaded stays false and no
// document is set, so the next request tries again.
void TBrimAbstractPage::LoadPage()
{
    if (FIsLoaded)
        return;
    IDocumentDataStore *store = DataStore();
    const QString path = GetPath();
    if (store && store->IsExist(path)) {
        QByteArray bytes = DataStoreRead(*store, path);
        // Asked before a parse in place changes the text: only a page with
        // pictures has image paths to resolve.
        const bool mayHoldUrl = MayHoldElement(bytes, "URL");
        // Bytes still as the file holds them are parsed where they lie,
        // without a copy: the store lets go of them first, and should the
        // parse fail it keeps the entry as its stream, read again from there.
        auto *own = typeid(*store) == typeid(TProjectDefaultDocumentDataStore)
                        ? static_cast<TProjectDefaultDocumentDataStore *>(store)
                        : nullptr;
        // Stays null for a store of any other exact type, derived ones included, and when the
        // store has no stream for the path; the page is then parsed from a copy and its entry
        // removed afterwards.
        const TBrimZipStream *kept = own ? own->Stream(path) : nullptr;
        std::unique_ptr<TBrimAbstractPageDocument> doc = CreatePageDocument();
        try {
            if (kept) {
                // Copied before RemoveResource, because the pointer refers to what the store holds
                // and the copy is needed to put the entry back.
                TBrimZipStream stream = *kept;
                own->RemoveResource(path);
                try {
                    doc->LoadFromOwnBytes(std::move(bytes));
                } catch (...) {
                    // The parse may already have altered the bytes, so the entry is put back with
                    // empty bytes and its stream as the source.
                    own->AddBytes(path, QByteArray(), std::move(stream));
                    throw;
                }
            } else {
                doc->LoadFromBytes(bytes);
            }
        } catch (const std::exception &e) {
            // The bytes stay in the data store, so the page is saved as it was read.
            const QString message = QStringLiteral("The page \"%1\" can not be read: %2")
                                        .arg(FTitle, QString::fromUtf8(e.what()));
            TLogger::GetInstance()->Error(QStringLiteral("TBrimAbstractPage.LoadPage ") + path + u' ' + message);
            throw ETalvikError(message);
        }
        // Only a page that parsed gives up its stored bytes.
        if (!kept)
            store->RemoveResource(path);
        // Installed before the image paths are resolved, so a request for the document during that
        // step returns this one instead of entering LoadPage again. The node's own ID replaces
        // whatever ID the stored text carried.
        FAbstractPageDocument = std::move(doc);
        FAbstractPageDocument->SetID(FID);
        if (TBrimAbstractDocument *d = GetDocument(); d && mayHoldUrl)
            d->ResolvePageImagePaths(this);
        FIsLoaded = true;
    } else {
        CreateNew();
    }
    if (IsTrackedByManager())
        Track(true);
}

void TBrimAbstractPage::RecyclePage()
{
    if (!FIsLoaded)
        return;
    // LoadPage took the entry out of the store, so dropping the document before it has been
    // written back would lose the page.
    IDocumentDataStore *store = DataStore();
    if (!store || !store->IsExist(GetPath()))
        RaiseError(QStringLiteral("You must before save page data to data store."));
    FAbstractPageDocument.reset();
    FIsModified = false;
    FIsLoaded = false;
    if (IsTrackedByManager())
        Track(false);
}

void TBrimAbstractPage::LoadThumb()
{
    if (!FIsLoadedThumb) {
        try {
            IDocumentDataStore *store = DataStore();
            const QString path = GetThumbPath();
            if (store && store->IsExist(path)) {
                const QByteArray bytes = DataStoreRead(*store, path);
                store->RemoveResource(path);
                QImage image;
                if (image.loadFromData(bytes))
                    FThumb = image;
            }
        } catch (...) {
            // A page without a readable thumbnail simply gets a new one later.
        }
    }
    // Set whatever the outcome, so a missing or unreadable thumbnail is not looked for again at
    // each Thumb() call.
    FIsLoadedThumb = true;
}

// Common start of a new page or master: replaces any document held, and marks the page as modified
// because its content is not yet stored anywhere.
void TBrimAbstractPage::InitNewPageDocument()
{
    FAbstractPageDocument.reset();
    FAbstractPageDocument = CreatePageDocument();
    FAbstractPageDocument->SetPageVersion(BrimPageFormatVersion);
    FAbstractPageDocument->SetMinAllowVersion(BrimPageFormatVersion);
    FAbstractPageDocument->SetID(FID);
    FIsModified = true;
    FIsLoaded = true;
    FIsLoadedThumb = true;
    if (DocumentIsTeam())
        InitTeamCreation(false);
}

void TBrimAbstractPage::CreateNew() { InitNewPageDocument(); }

void TBrimAbstractPage::SaveToStream(QIODevice &AStream)
{
    // A loaded page is written from its document, since its store entry was removed on loading; an
    // unloaded one is passed on from the store without being parsed.
    if (FAbstractPageDocument) {
        FAbstractPageDocument->SaveToStream(AStream);
        return;
    }
    if (!AStream.isSequential())
        AStream.seek(0);
    IDocumentDataStore *store = DataStore();
    AssertTrue(store != nullptr, QStringLiteral("The page has no data store."));
    store->LoadResource(GetPath(), AStream);
}

QString TBrimAbstractPage::GetThumbPath() const { return BrimThumbFolder + u'/' + FID + QStringLiteral(".png"); }

const QImage &TBrimAbstractPage::Thumb()
{
    if (!FIsLoadedThumb)
        LoadThumb();
    return FThumb;
}

void TBrimAbstractPage::SetThumb(const QImage &Value)
{
    if (Value.isNull()) {
        FThumb = QImage();
        return;
    }
    if (Value.width() == BrimThumbSize && Value.height() == BrimThumbSize)
        FThumb = Value.copy();
    else
        FThumb = ResizeBitmap(Value, QSize(BrimThumbSize, BrimThumbSize));
    FIsLoadedThumb = true;
    // Stamps the thumbnail with the current FRandomCode. Once that code changes the two differ,
    // and IsNeedMakeThumb asks for a new picture.
    if (DocumentCanUpdate())
        FThumbCode = FRandomCode;
}

bool TBrimAbstractPage::IsNeedMakeThumb() { return Thumb().isNull() || FThumbCode != FRandomCode; }

void TBrimAbstractPage::SetIsLoadToWorker(bool Value)
{
    FIsLoadToWorker = Value;
    AssertTrue(FIsLoaded, QStringLiteral("Only a loaded page can be opened in the editor."));
    IDocumentPageDataManagement *m = Management();
    if (!m)
        return;
    TLoadPageDataBracket bracket(m);
    // A page open in the editor is kept off the loaded-page list and returns to it on closing.
    // Clearing FTrackedBy keeps the destructor from removing it again.
    if (Value) {
        m->RemoveLoadedPage(this);
        FTrackedBy = nullptr;
    } else {
        FTrackedBy = m;
        m->AddLoadedPage(this);
    }
}

// --- TBrimPage --------------------------------------------------------------------------

TBrimPage::TBrimPage(TBrimAbstractNode *AParentNode, const QString &AID) : TBrimAbstractPage(AParentNode, AID)
{
    FNodeDataType = ndtPageData;
    FPageStatus = psWhite;
}

TBrimAbstractNode *TBrimPage::NewInstance(TBrimAbstractNode *AParentNode, const QString &AID) const
{
    return new TBrimPage(AParentNode, AID);
}

QString TBrimPage::GetPath() const { return QStringLiteral("BBX/") + FID + QStringLiteral(".bbx"); }

std::unique_ptr<TBrimAbstractPageDocument> TBrimPage::CreatePageDocument() const
{
    auto doc = std::make_unique<TBrimPageDocument>();
    doc->CreateNew();
    return doc;
}

// Takes platform, sizes, colour and font from the project's parameters. Without a document the
// page keeps the values its new page document starts with.
void TBrimPage::CreateNew()
{
    InitNewPageDocument();
    TBrimPageDocument *doc = static_cast<TBrimPageDocument *>(FAbstractPageDocument.get());
    if (TBrimAbstractDocument *d = GetDocument()) {
        const TBrimProjectParams &p = d->ProjectParam()->Params;
        doc->SetPageVersion(BrimPageFormatVersion);
        doc->SetBrimPlatform(p.BrimPlatform);
        doc->SetDefaultPageSize(p.FDefaultPageSize);
        doc->SetPageSize(p.FDefaultPageSize);
        // Orientation and page ratio are written for these two platforms only; pages of other
        // platforms keep the document's own values.
        if (p.BrimPlatform == MtMobile || p.BrimPlatform == MtPad) {
            doc->SetScreenOrientation(p.ScreenOrientation);
            doc->SetMobilePageRatio(p.PageRatio);
        }
        doc->SetBackgroundColor(p.FBackgroundColor);
        doc->SetFontSize(p.FDefaultFontSize);
        doc->SetFontFamily(p.FDefaultFontFamily);
    }
    SetLockInfoIsMine();
}

void TBrimPage::AfterUpdateData()
{
    if (TBrimAbstractDocument *d = GetDocument())
        d->RefreshMasterReferenceInPage(this);
}

void TBrimPage::SetIsLastOpen(bool Value)
{
    FIsLastOpen = Value;
    if (Value)
        if (TBrimAbstractDocument *d = GetDocument())
            d->PageBecameLastOpen(this);
}

// The cast holds because LoadPage, AssignFrom and InitNewPageDocument all get the document from
// CreatePageDocument, which makes a TBrimPageDocument here, even when the content is copied from a
// master.
TBrimPageDocument *TBrimPage::PageDocument() { return static_cast<TBrimPageDocument *>(AbstractPageDocument()); }

QList<TBrimMasterPage *> TBrimPage::GetUsingMasters()
{
    QList<TBrimMasterPage *> masters;
    TBrimAbstractDocument *d = GetDocument();
    // Tested before PageDocument(), so a page is not loaded when there are no masters to look up.
    if (!d || !d->MasterModule())
        return masters;
    for (const QString &id : PageDocument()->GetAllRefMasterID()) {
        // An ID that finds no node, or a node that is not a master, is skipped, so the result can
        // be shorter than the list of IDs.
        TBrimAbstractNode *n = d->MasterModule()->FindNodeByID(id);
        if (n && n->NodeDataType() == ndtMasterPageData)
            masters.append(static_cast<TBrimMasterPage *>(n));
    }
    return masters;
}

// --- TBrimMasterPage ----------------------------------------------------------------------

TBrimMasterPage::TBrimMasterPage(TBrimAbstractNode *AParentNode, const QString &AID)
    : TBrimAbstractPage(AParentNode, AID)
{
    FNodeDataType = ndtMasterPageData;
}

TBrimAbstractNode *TBrimMasterPage::NewInstance(TBrimAbstractNode *AParentNode, const QString &AID) const
{
    return new TBrimMasterPage(AParentNode, AID);
}

// The folder differs from that of ordinary pages, so a page and a master with the same ID have
// separate entries.
QString TBrimMasterPage::GetPath() const { return QStringLiteral("Master/") + FID + QStringLiteral(".bbx"); }

std::unique_ptr<TBrimAbstractPageDocument> TBrimMasterPage::CreatePageDocument() const
{
    auto doc = std::make_unique<TBrimMasterDocument>();
    doc->CreateNew();
    return doc;
}

void TBrimMasterPage::CreateNew()
{
    InitNewPageDocument();
    FCreateDate = QDateTime::currentDateTime();
}

void TBrimMasterPage::AssignFrom(TBrimAbstractNode *ASource)
{
    TBrimAbstractPage::AssignFrom(ASource);
    // An ordinary page has no such references; copying from one leaves those of this master as
    // they were.
    if (ASource->NodeDataType() == ndtMasterPageData)
        FPageReferences = static_cast<TBrimMasterPage *>(ASource)->FPageReferences;
}

TBrimMasterDocument *TBrimMasterPage::MasterDocument()
{
    return static_cast<TBrimMasterDocument *>(AbstractPageDocument());
}

// Sets the count rather than adding to it: a page recorded with 2 and then passed with 3 ends at
// 3, not 5.
void TBrimMasterPage::AddPageReference(const QString &APageID, int ARefCount)
{
    FPageReferences.insert(APageID, ARefCount);
    SetIsModified(true);
}

void TBrimMasterPage::RemovePageReference(const QString &APageID)
{
    if (FPageReferences.remove(APageID) > 0)
        SetIsModified(true);
}

void TBrimMasterPage::CleanupPageReferences()
{
    TBrimAbstractDocument *d = GetDocument();
    // Without a main module no page could be found and every reference would look stale, so
    // nothing is removed.
    if (!d || !d->MainModule())
        return;
    // Works on a copy of the keys, so entries can be removed during the loop without upsetting the
    // iteration.
    const QStringList ids = FPageReferences.keys();
    for (const QString &id : ids)
        if (!d->MainModule()->FindNodeByID(id))
            FPageReferences.remove(id);
}
