/*
 * Opens a project from a stream, holds its node trees, images and settings, and writes it back.
 * FDocumentStrategy is the container being read or written, opened by BeforeSave and finished by
 * AfterSave, while FDocumentDataStore holds the entry bytes of pages and thumbnails between those
 * times. A loaded page names its pictures by cache file path, a stored page by image key;
 * RebuildPageImages turns paths into keys before a page is saved and ResolvePageImagePaths turns
 * them back. Modified flags decide which nodes a normal save writes, and a failed save sets them
 * again.
 */
#include "UBrimDocument.h"

#include "UProjectManagerFactory.h"
#include "UProjectMessages.h"
#include "UProjectUserInterface.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <typeinfo>

namespace {

// A function-local static is built on first use, so routines can be registered during static
// initialisation of another source file. The set is shared by all documents of the process.
TBrimDocumentUpgradeRoutines &UpgradeRoutines()
{
    static TBrimDocumentUpgradeRoutines value;
    return value;
}

// Only an absolute path names a file: a relative text would depend on the
// process's current folder.
bool IsExistingFile(const QString &AText)
{
    // An empty text is refused first, before it becomes a file query.
    if (AText.isEmpty())
        return false;
    const QFileInfo info(AText);
    return info.isAbsolute() && info.isFile();
}

void SetNodeText(pugi::xml_node ANode, const QString &AText)
{
    // All children go, nested elements included, so the node ends with one text child, or with
    // none when the text is empty.
    while (pugi::xml_node child = ANode.first_child())
        ANode.remove_child(child);
    if (!AText.isEmpty())
        ANode.append_child(pugi::node_pcdata).set_value(AText.toUtf8().constData());
}

// The extension of an image key: only letters and digits, so that a key can
// never carry a separator; anything else is dropped.
QString KeyExtension(const QString &AFileName)
{
    // suffix() takes what follows the last dot: "a.tar.gz" gives ".gz". The case is kept, so
    // "x.PNG" and "x.png" give different extensions.
    const QString suffix = QFileInfo(AFileName).suffix();
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    return plain.match(suffix).hasMatch() ? u'.' + suffix : QString();
}

// Depth first, each parent ahead of its children. The starting node is not in the result, so
// callers must treat the root modules themselves separately.
void WalkAll(TBrimAbstractNode *ANode, QList<TBrimAbstractNode *> &AResult)
{
    for (TBrimAbstractNode *child : ANode->AllNodeItems()) {
        AResult << child;
        WalkAll(child, AResult);
    }
}

} // namespace

void RegisterDocumentUpgradeRoutines(TBrimDocumentUpgradeRoutines ARoutines)
{
    UpgradeRoutines() = std::move(ARoutines);
}

const TBrimDocumentUpgradeRoutines &DocumentUpgradeRoutines() { return UpgradeRoutines(); }

// --- construction ---------------------------------------------------------------------------

TBrimDocument::TBrimDocument()
    : FImageList(std::make_unique<TDocumentImageList>(true)),
      FDeletedNodes(std::make_unique<TBrimDeletedNodesModule>())
{
    PageParam()->Version = BrimPageFormatVersion;
    PageParam()->MinAllowVersion = BrimPageFormatVersion;
    ProjectParam()->Version = BrimIndexFormatVersion;
    ProjectParam()->MinAllowVersion = BrimIndexFormatVersion;
    ProjectParam()->ID = NewGUIDString();
    PreviewParam()->Version = BrimPreviewParamVersion;
    // The callback captures this, which is why the destructor clears it before anything else.
    // FMainModule is tested because the callback is set before that module exists.
    PreviewParam()->OnChange = [this](TBrimPreviewParam *) {
        if (CanUpdate() && FMainModule)
            FMainModule->SetIsModified(true);
    };
    ColorParams()->SetVersion(BrimColorParamVersion);
    // Building the three root modules must not announce changes, so notification stays off until
    // all of them exist.
    SuspendNotification();
    FMainModule = std::make_unique<TBrimMainModule>(this);
    FMainMasterModule = std::make_unique<TBrimMainMasterModule>(this);
    FMainTrashModule = std::make_unique<TBrimMainTrashModule>(this);
    RestartNotification();
    TProjectManagerFactory *factory = TProjectManagerFactory::GetInstance();
    FDocumentStrategy = factory->CreateDocumentStrategy();
    FDocumentDataStore = factory->CreateDocumentProxy();
}

TBrimDocument::~TBrimDocument()
{
    PreviewParam()->OnChange = nullptr;
    // Nodes go before the image list they point into and the loaded-page manager.
    FMainModule.reset();
    FMainMasterModule.reset();
    FMainTrashModule.reset();
    FImageList->Clear();
    FXmlDocument.reset();
}

// A change is accepted from or to dsNormal, never between two busy states: dsOpening to dsSaving
// returns false and leaves the status as it was.
bool TBrimDocument::SetDocumentStatus(TDocumentStatus AValue)
{
    if (AValue == dsNormal || FDocumentStatus == dsNormal) {
        FDocumentStatus = AValue;
        return true;
    }
    return false;
}

// The path holds nothing of the project, so open documents share the folder. Keys built by
// RebuildPageImages start with the MD5 of the content, which keeps different pictures apart.
QString TBrimDocument::ImageCacheDir() { return GetTempDir() + u'/' + BrimImageFolder; }

// Main tree first, then trash, then masters. The three root modules are not in the list.
QList<TBrimAbstractNode *> TBrimDocument::AllNodes() const
{
    QList<TBrimAbstractNode *> nodes;
    WalkAll(FMainModule.get(), nodes);
    WalkAll(FMainTrashModule.get(), nodes);
    WalkAll(FMainMasterModule.get(), nodes);
    return nodes;
}

QList<TBrimAbstractPage *> TBrimDocument::AllPagesAndMasters() const
{
    QList<TBrimAbstractPage *> pages;
    for (TBrimAbstractNode *node : AllNodes())
        if (node->IsPageOrMaster())
            pages << static_cast<TBrimAbstractPage *>(node);
    return pages;
}

bool TBrimDocument::IsNeedUpgradePageData() const
{
    return CompareVersion(PageParam()->Version, BrimPageFormatVersion) < 0;
}

bool TBrimDocument::IsNeedUpdateIndexData() const
{
    return CompareVersion(ProjectParam()->Version, BrimIndexFormatVersion) < 0;
}

QByteArray TBrimDocument::StrategyRead(const QString &APath)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    FDocumentStrategy->LoadResource(APath, buffer);
    return buffer.data();
}

void TBrimDocument::StrategyWrite(const QString &APath, const QByteArray &ABytes)
{
    // QBuffer needs a non-const array. Copying a QByteArray shares its bytes, so this costs no
    // second copy of the content.
    QByteArray copy = ABytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    FDocumentStrategy->AddResource(APath, buffer);
}

// --- opening ----------------------------------------------------------------------------------

void TBrimDocument::Open(const QString &AFilename)
{
    QFile file(AFilename);
    if (!file.open(QIODevice::ReadOnly))
        throw EIngoreInfoError(MsgProjectReadFileError() + QStringLiteral("\r\n") + file.errorString());
    // The empty name makes ApplyFileNameAsTitle keep the stored title. The file closes on return,
    // which works because DoOpen has by then moved the entries into the store and the image cache.
    Open(file, omRead, QString());
}

void TBrimDocument::Open(QIODevice &AStream, TDocumentOpenMode AOpenMode, const QString &AWithoutExtensionFilename)
{
    FOpenMode = AOpenMode;
    FDocumentStatus = dsOpening;
    IDocumentPageDataManagement *pages = PageDataManagement();
    const TPageDataManagementWorkerMode oldMode = pages->GetWorkerMode();
    // Nodes read from the file neither announce themselves nor renew their change codes.
    SuspendNotification();
    // A failure is held here until the container is closed and status, open mode and notification
    // are back, and only then thrown on.
    std::exception_ptr failure;
    bool strategyOpen = false;
    try {
        FDocumentStrategy->BeforeSave(AStream, AOpenMode);
        // Set after BeforeSave has succeeded: when that call throws, there is no open container to
        // close.
        strategyOpen = true;
        pages->SetWorkerMode(wmManualManagement);
        DoOpen(AOpenMode, AWithoutExtensionFilename);
        pages->SetWorkerMode(oldMode);
    } catch (...) {
        failure = std::current_exception();
    }
    FXmlDocument.reset();
    if (IsNeedUpgradePageData())
        if (IDocumentUpdateNotify *notify = DocumentUpdateNotify())
            notify->EndUpdate();
    if (strategyOpen) {
        if (failure)
            AbortStrategy(); // a failed open writes nothing back
        else {
            // A failing AfterSave counts as a failed open, but must not skip the resetting of the
            // state below.
            try {
                FDocumentStrategy->AfterSave();
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    FDocumentStatus = dsNormal;
    FOpenMode = omRead;
    RestartNotification();
    if (failure)
        std::rethrow_exception(failure);
    // Loading sets properties through the same setters as editing does, so the flags they raise
    // are cleared once the open has succeeded.
    ResetAllNodeModified();
}

// Ends a container session after a failure. The zip strategy is told to discard its changes first;
// AfterSave then still runs to match the earlier BeforeSave.
void TBrimDocument::AbortStrategy()
{
    if (auto *zip = dynamic_cast<TProjectDefaultDocumentStrategy *>(FDocumentStrategy.get())) {
        if (zip->ZipFile())
            zip->ZipFile()->Discard();
    }
    try {
        FDocumentStrategy->AfterSave();
    } catch (...) {
        // The failure that led here is the one to report.
    }
}

// The order of the steps matters. An older index is converted before its parameters are read,
// pages are upgraded inside the container before their bytes are copied to the store, and the
// image index is read before the trees, whose pages look their keys up in FImageList.
void TBrimDocument::DoOpen(TDocumentOpenMode AOpenMode, const QString &AWithoutExtensionFilename)
{
    // 3. the index
    if (!FDocumentStrategy->IsExist(BrimMainIndexEntry))
        throw ETalvikError(QStringLiteral("Project Main.blk file not exists."));
    FXmlDocument = std::make_unique<pugi::xml_document>();
    LoadEntryXml(*FXmlDocument, StrategyRead(BrimMainIndexEntry), BrimMainIndexEntry);
    pugi::xml_node root = FXmlDocument->document_element();
    if (QLatin1String(root.name()) != QLatin1String("project"))
        throw ETalvikError(QStringLiteral("The project file is damaged: \"Main.blk\" is no project index."));

    // 4. upgrade an older index in memory
    if (AOpenMode == omReadWrite) {
        // The versions are taken straight from the XML because ReadParams, which checks them, runs
        // later. A missing version counts as 1.0.
        const pugi::xml_node projectParam = root.child("params").child("projectParam");
        const pugi::xml_node pageParam = root.child("params").child("pageParam");
        const bool oldIndex =
            CompareVersion(ReadAttrStr(projectParam, QStringLiteral("version"), QStringLiteral("1.0")),
                           BrimIndexFormatVersion) < 0;
        const bool oldPages =
            CompareVersion(ReadAttrStr(pageParam, QStringLiteral("version"), QStringLiteral("1.0")),
                           BrimPageFormatVersion) < 0;
        const TBrimDocumentUpgradeRoutines &upgrade = UpgradeRoutines();
        // Both routines are required as soon as either part is old, and the refusal comes before
        // anything is converted. RunPageUpgradePath relies on this when it calls
        // UpgradeDocumentPages without a test.
        if ((oldIndex || oldPages) && (!upgrade.UpgradeIndexData || !upgrade.UpgradeDocumentPages))
            throw ETalvikError(QStringLiteral("This project was saved in an older format that this program can "
                                              "only show, not convert."));
        if (upgrade.UpgradeIndexData)
            upgrade.UpgradeIndexData(*FXmlDocument, FDocumentType, AOpenMode, AWithoutExtensionFilename,
                                     FDocumentStrategy.get());
        // The routine may have replaced the root element, so the old handle must not be used
        // further.
        root = FXmlDocument->document_element();
    }

    // 5. parameters, with the version check
    TBrimPageParamWrapper(PageParam(), root).ReadParams();
    TBrimProjectParamWrapper(ProjectParam(), root).ReadParams();
    // For other document types CurrentProjectType keeps the value it had, and the later steps go
    // by that.
    if (FDocumentType == dtNormal)
        CurrentProjectType = ProjectParam()->ProjectType;

    // 6. stamp the current versions and upgrade the pages
    QStringList reloadIDs;
    if (AOpenMode == omReadWrite) {
        // The stamp goes into the XML and the container entry, not into PageParam() or
        // ProjectParam(). Those keep the versions that were read, and RunPageUpgradePath and
        // ReportProgress decide by them.
        if (ProjectParam()->Version != BrimIndexFormatVersion || PageParam()->Version != BrimPageFormatVersion) {
            pugi::xml_node params = FindOrAddChild(root, "params");
            pugi::xml_node pageParam = FindOrAddChild(params, "pageParam");
            pugi::xml_node projectParam = FindOrAddChild(params, "projectParam");
            WriteAttrStr(pageParam, QStringLiteral("version"), BrimPageFormatVersion);
            WriteAttrStr(pageParam, QStringLiteral("minAllowVersion"), BrimPageFormatVersion);
            WriteAttrStr(projectParam, QStringLiteral("version"), BrimIndexFormatVersion);
            WriteAttrStr(projectParam, QStringLiteral("minAllowVersion"), BrimIndexFormatVersion);
            StrategyWrite(BrimMainIndexEntry, ProjectEntryBytes(*FXmlDocument));
        }
        reloadIDs = RunPageUpgradePath();
    }

    // 7. team data
    if (CurrentProjectType == ptTeamProject)
        TBrimEnterpriseInfoWrapper(EnterpriseParams(), root).ReadParams();

    // 8. images and the trees
    ReadImagesIndex(root);
    // Gives a page the shared entity from FImageList rather than one of its own. A key missing
    // from that list is skipped, and a key used twice on a page is added once.
    const TImageReadCallback imageProc = [this](const QString &key, TBrimAbstractPage *node) {
        TImageCacheEntity *entity = FImageList->GetItems(key);
        if (entity && !node->ImageList()->Contain(key))
            node->ImageList()->Add(key, entity);
    };
    TBrimMainDataWrapper(this, root).ReadParams(imageProc);
    FMainModule->SetTitle(ProjectParam()->Title);
    TBrimMainRecoveryDataWrapper(this, root).ReadParams(imageProc);
    TBrimMasterDataWrapper(this, root).ReadParams(imageProc);
    FMainMasterModule->SetIsModified(false);
    TBrimDeletedDataWrapper(this, root).ReadParams();

    // 9. the title follows the file name
    if (CurrentProjectType == ptPersonalProject)
        ApplyFileNameAsTitle(AWithoutExtensionFilename);

    // 10.
    FXmlDocument.reset();

    // 11. raw entries into the store; reading every entry also checks it
    auto *store = dynamic_cast<TProjectDefaultDocumentDataStore *>(FDocumentDataStore.get());
    QStringList paths;
    QStringList thumbs;
    const QString thumbFolder = BrimThumbFolder + u'/';
    // Thumbnails are set apart because a damaged one may be dropped, while any other unreadable
    // entry ends the open. Images are left out, as ReadImagesIndex has already put them in the
    // cache, and names ending in a slash are folders.
    for (const QString &path : FDocumentStrategy->GetFileNames())
        if (path.startsWith(thumbFolder))
            thumbs << path;
        else if (!path.startsWith(BrimImageFolder) && !path.endsWith(u'/'))
            paths << path;
    auto *zip = dynamic_cast<TProjectDefaultDocumentStrategy *>(FDocumentStrategy.get());
    // The streams the entries came in go back out with them while they are
    // unchanged: a save then deflates only what changed.
    QList<TBrimZipStream> streams;
    // Returns the contents in the order of the paths. Contents stay compressed only for an omRead
    // open with FKeepEntriesCompressed set. A container that is not the zip strategy fills no
    // streams.
    auto readAll = [&](const QStringList &APaths, QList<TBrimZipStream> *AStreams, bool AKeepCompressed) {
        if (zip)
            return zip->LoadMany(APaths, store ? AStreams : nullptr,
                                 AKeepCompressed && FKeepEntriesCompressed && AOpenMode == omRead);
        QList<QByteArray> read;
        for (const QString &path : APaths)
            read << StrategyRead(path);
        return read;
    };
    QList<QByteArray> contents = readAll(paths, &streams, true);
    // A page without its thumbnail gets a new one: a damaged thumbnail is
    // left out rather than refusing the whole project.
    QList<QByteArray> thumbContents;
    QList<TBrimZipStream> thumbStreams;
    try {
        thumbContents = readAll(thumbs, &thumbStreams, false);
    } catch (const std::exception &) {
        // One bad thumbnail makes the whole batch fail, so they are read again one at a time. The
        // exchange empties thumbs, and the streams are cleared as the batch may have filled some
        // of them.
        const QStringList all = std::exchange(thumbs, {});
        thumbStreams.clear();
        for (const QString &path : all) {
            try {
                QList<TBrimZipStream> one;
                // The read comes first: if it throws, none of the three lists has grown and their
                // positions still match. value(0) gives a default stream when none was delivered.
                thumbContents << readAll({path}, &one, false).constFirst();
                thumbStreams << one.value(0);
                thumbs << path;
            } catch (const std::exception &e) {
                Log()->Warn(QStringLiteral("A damaged page thumbnail is made again: ") + ErrorText(e));
            }
        }
    }
    paths += thumbs;
    contents += thumbContents;
    // Contents and streams are matched to paths by position, so the stream lists are brought to
    // full length before joining. With 10 entries and 2 thumbnails, paths now has 12 items and
    // streams is sized to 12 - 2 = 10.
    streams.resize(paths.size() - thumbs.size());
    thumbStreams.resize(thumbs.size());
    streams += thumbStreams;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (store)
            store->AddBytes(paths.at(i), contents.at(i), std::move(streams[i]));
        else
            DataStoreWrite(*FDocumentDataStore, paths.at(i), contents.at(i));
    }

    // 12.-15.
    CheckEmptyPageSourceAndNewPageSource();
    // The store must be filled by now, since the check for pages without content asks it. The
    // upgraded pages are loaded after that, and the last step puts loaded pages back into the
    // store.
    ReadConfigEntries();
    LoadUpgradedPages(reloadIDs);
    if (AOpenMode == omReadWrite)
        DoOpenAfterSaveAllPageToDataStore();
}

// Upgrades the page entries inside the container and returns the IDs that LoadUpgradedPages has to
// load once the trees exist. With current pages it does nothing and returns an empty list.
QStringList TBrimDocument::RunPageUpgradePath()
{
    if (!IsNeedUpgradePageData())
        return {};
    const TBrimDocumentUpgradeRoutines &upgrade = UpgradeRoutines();
    if (IDocumentUpdateNotify *notify = DocumentUpdateNotify()) {
        // The flag is true below version 3.1, so for 3.0 but not for 3.1 itself.
        notify->PrepareUpdate(CompareVersion(PageParam()->Version, QStringLiteral("3.1")) < 0);
        notify->StartUpdate();
    }
    // Version 1.5 is included. This step works on the same container as the page upgrade and has
    // to be finished before it.
    if (CompareVersion(ProjectParam()->Version, QStringLiteral("1.5")) <= 0 && upgrade.UpgradeLegacyPageEntries)
        upgrade.UpgradeLegacyPageEntries(FDocumentStrategy.get());
    return upgrade.UpgradeDocumentPages(FDocumentStrategy.get(), [this](int phase, int total, int done) {
        ReportProgress(phase, total, done);
    });
}

// Maps the progress of one phase to a single scale: the four phases take 52, 18, 15 and 15 of 100.
// With 5 of 10 done in phase 2, share is 50 and the value is 70 + int(7.5) = 77. A total of zero
// counts as finished. Nothing is reported without a listener or when the pages were current.
void TBrimDocument::ReportProgress(int APhase, int ATotal, int ADone)
{
    IDocumentUpdateNotify *notify = DocumentUpdateNotify();
    if (!notify || !IsNeedUpgradePageData())
        return;
    const int share = ATotal == 0 ? 100 : int(double(ADone) / double(ATotal) * 100.0);
    switch (APhase) {
    case 0: notify->ProgressUpdate(etDocumentUpgradeData, int(share * 0.52)); break;
    case 1: notify->ProgressUpdate(etDocumentReadData, 52 + int(share * 0.18)); break;
    case 2: notify->ProgressUpdate(etDocumentReadData, 70 + int(share * 0.15)); break;
    case 3: notify->ProgressUpdate(etDocumentReadData, 85 + int(share * 0.15)); break;
    default: RaiseUnknownError();
    }
}

void TBrimDocument::LoadUpgradedPages(const QStringList &AIDs)
{
    if (AIDs.isEmpty())
        return;
    int done = 0;
    for (const QString &id : AIDs) {
        TBrimAbstractNode *node = FindNodeByID(id);
        // An upgraded page may have no node in the trees. It is logged and skipped, and the open
        // goes on.
        if (!node || !node->IsPageOrMaster()) {
            Log()->Warn(QStringLiteral("page id = ") + id + QStringLiteral(" does not exist."));
            continue;
        }
        static_cast<TBrimAbstractPage *>(node)->LoadPage();
        ReportProgress(2, AIDs.size(), ++done);
    }
    // Skipped IDs were not counted, so this call brings the phase to its end.
    ReportProgress(2, AIDs.size(), AIDs.size());
}

// The page is saved between two conversions: paths become keys for the stored bytes, then the page
// in memory gets its paths back. Saving without the first step would store paths of this machine's
// cache folder.
void TBrimDocument::SaveLoadedPageToDataStore(TBrimAbstractPage *APage)
{
    if (!APage->IsLoaded())
        return;
    RebuildPageImages(APage);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    APage->SaveToStream(buffer);
    FDocumentDataStore->AddResource(APage->GetPath(), buffer);
    ResolvePageImagePaths(APage);
}

// Moves the pages that are loaded after an omReadWrite open, whether upgraded or newly created,
// into the store. Pages not loaded keep their stored bytes and just count for the progress.
void TBrimDocument::DoOpenAfterSaveAllPageToDataStore()
{
    const int total = std::max(1, TBrimDocumentFinder::GetAllPageCount(FMainModule.get()));
    int done = 0;
    for (TBrimAbstractPage *page : AllPagesAndMasters()) {
        if (page->NodeDataType() == ndtPageData)
            ++done;
        if (!page->IsLoaded())
            continue;
        SaveLoadedPageToDataStore(page);
        page->RecyclePage();
        ReportProgress(3, total, done);
    }
    ReportProgress(3, total, total);
}

void TBrimDocument::SavePageToDataStore(TBrimAbstractPage *APage)
{
    if (!APage || !APage->IsLoaded())
        return;
    // The bytes must be in the store before the page is recycled, or its changes would be lost.
    SaveLoadedPageToDataStore(APage);
    APage->RecyclePage();
}

void TBrimDocument::CheckEmptyPageSourceAndNewPageSource()
{
    // A page named in the index but without an entry in the store gets new content. Afterwards
    // each page or master has stored bytes or has been through CreateNew. Loaded ones are left
    // alone, as their content is in memory.
    for (TBrimAbstractPage *page : AllPagesAndMasters())
        if (!FDocumentDataStore->IsExist(page->GetPath()) && !page->IsLoaded())
            page->CreateNew();
}

void TBrimDocument::ReadConfigEntries()
{
    if (FDocumentStrategy->IsExist(BrimPreviewEntry)) {
        QBuffer buffer;
        // The data is set before open() because QBuffer ignores setData() on an open buffer. When
        // the entry is missing, the parameters keep the values they have.
        buffer.setData(StrategyRead(BrimPreviewEntry));
        buffer.open(QIODevice::ReadOnly);
        TBrimPreviewParamWrapper(PreviewParam()).ReadParams(&buffer);
    }
    if (FDocumentStrategy->IsExist(BrimColorsEntry)) {
        QBuffer buffer;
        buffer.setData(StrategyRead(BrimColorsEntry));
        buffer.open(QIODevice::ReadOnly);
        TBrimColorParamWrapper(ColorParams()).ReadParams(&buffer);
    }
    if (FDocumentType == dtNormal && FOpenPlatform == opDesktop) {
        TBrimComLinkSourceWrapper links(this);
        if (FDocumentStrategy->IsExist(BrimComLinkSourceEntry)) {
            QBuffer buffer;
            buffer.setData(StrategyRead(BrimComLinkSourceEntry));
            buffer.open(QIODevice::ReadOnly);
            links.ReadParams(&buffer);
        } else {
            // WriteConfigEntries drops this entry when there are too many links, so a missing
            // entry is a normal case and is passed on as a null stream.
            links.ReadParams(nullptr);
        }
    }
}

void TBrimDocument::ResetAllNodeModified()
{
    for (TBrimAbstractNode *node : AllNodes())
        node->SetIsModified(false);
    // AllNodes leaves out the root modules, so their flags are cleared one by one.
    FMainModule->SetIsModified(false);
    FMainMasterModule->SetIsModified(false);
    FMainTrashModule->SetIsModified(false);
}

// Takes the file name as title unless it is empty, already the title or equal to
// Filename_2_2_8_version. With title "Plan" and file "Plan B" the title becomes "Plan B". The
// title is kept in three places, which are changed together here.
void TBrimDocument::ApplyFileNameAsTitle(const QString &AWithoutExtensionFilename)
{
    TBrimProjectParam *p = ProjectParam();
    if (AWithoutExtensionFilename.isEmpty() || AWithoutExtensionFilename == p->Title
        || AWithoutExtensionFilename == p->Filename_2_2_8_version)
        return;
    p->Filename_2_2_8_version.clear();
    p->Title = AWithoutExtensionFilename;
    p->Params.FProjectTitle = AWithoutExtensionFilename;
    FMainModule->SetTitle(AWithoutExtensionFilename);
}

void TBrimDocument::SetLastOpenPage(TBrimPage *APage)
{
    // APage must already carry the flag; otherwise nothing changes. If it does, the flag is
    // cleared on the other pages so that one page keeps it.
    if (!APage || !APage->IsLastOpen())
        return;
    for (TBrimAbstractPage *page : AllPagesAndMasters())
        if (page != APage && page->NodeDataType() == ndtPageData) {
            auto *other = static_cast<TBrimPage *>(page);
            if (other->IsLastOpen())
                other->SetIsLastOpen(false);
        }
}

// --- images -------------------------------------------------------------------------------------

void TBrimDocument::ReadImagesIndex(pugi::xml_node ARoot)
{
    // Fills FImageList from the index, then makes sure that each image has a file in the cache
    // folder. Images without an entry in the container or without a cache file at the end are
    // taken off the list.
    TBrimImagesWrapper(FImageList.get(), ARoot).ReadParams();
    const QString cacheDir = ImageCacheDir();
    // Keys are collected here and removed after both loops.
    QStringList removed;
    for (const QString &key : FImageList->Keys()) {
        TImageCacheEntity *entity = FImageList->GetItems(key);
        if (!FDocumentStrategy->IsExist(ImageEntryPath(key))) {
            removed << key;
            continue;
        }
        const QString path = cacheDir + u'/' + key;
        try {
            // The division drops the remainder: 342000 seconds, 3 days and 23 hours, give 3 and
            // the file stays, while 345600 give 4 and it is deleted. A deleted file is extracted
            // again below.
            const QFileInfo info(path);
            // Whole days between the file's time and now, in either direction.
            if (info.exists() && std::abs(info.lastModified().secsTo(QDateTime::currentDateTime())) / 86400 > 3)
                DeleteFile(path, false);
        } catch (...) {
            // A cache file that can not be checked is simply used.
        }
        if (!QFileInfo::exists(path)) {
            ForceDirectories(cacheDir);
            const QByteArray bytes = StrategyRead(ImageEntryPath(key));
            // An empty result means success. A file that has appeared in the meantime counts as
            // success too, since another process may use the same folder.
            auto writeOnce = [&]() -> QString {
                if (QFileInfo::exists(path))
                    return QString();
                QString reason;
                WriteFileAtomic(path, bytes, &reason);
                return reason;
            };
            QString error = writeOnce();
            if (!error.isEmpty()) {
                Log()->Error(QStringLiteral("ReadImagesIndex ") + error);
                // One more try after a short pause, for a failure that passes quickly. A second
                // failure ends the open.
                QThread::msleep(1);
                error = writeOnce();
                if (!error.isEmpty()) {
                    Log()->Error(QStringLiteral("ReadImagesIndex ") + error);
                    throw ETalvikError(MsgProjectOpenErrorByExtractImage() + error);
                }
            }
            // The age test above goes by this time. A failure to set it is merely logged, as the
            // picture itself is in place.
            QFile touched(path);
            if (!touched.open(QIODevice::ReadWrite)
                || !touched.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime))
                Log()->Error(QStringLiteral("set file create time error. path = ") + path);
        }
        entity->CachePath = path;
    }
    // A second pass finds files that have gone since the first, which can happen in a shared
    // folder. Keys already in removed are skipped; they were given no path in the loop above.
    for (const QString &key : FImageList->Keys()) {
        const TImageCacheEntity *entity = FImageList->GetItems(key);
        if (!removed.contains(key) && !QFileInfo::exists(entity->CachePath))
            removed << key;
    }
    for (const QString &key : removed)
        FImageList->Remove(key);
}

// Turns the image keys in the page's URL nodes into cache file paths, for use in memory. It undoes
// the key step of RebuildPageImages and expects a page in its stored form, because a path found
// here is emptied.
void TBrimDocument::ResolvePageImagePaths(TBrimAbstractPage *APage)
{
    TBrimAbstractPageDocument *doc = APage->AbstractPageDocument();
    if (!doc)
        return;
    const QString cacheDir = ImageCacheDir();
    doc->EditControls("URL", [&](pugi::xml_node node) {
        const QString text = XmlNodeText(node);
        if (text.isEmpty())
            return;
        if (IsExistingFile(text) || !IsValidImageKey(text)) {
            // A stored page holds keys only: a path or anything else is no image of the project.
            SetNodeText(node, QString());
            return;
        }
        const TImageCacheEntity *entity = FImageList->GetItems(text);
        // A key unknown to FImageList, or without a path there, is looked for under its own name
        // in the cache folder. If no file exists, the node is left empty rather than pointing
        // nowhere.
        const QString path = entity && !entity->CachePath.isEmpty() ? entity->CachePath : cacheDir + u'/' + text;
        SetNodeText(node, QFileInfo::exists(path) ? path : QString());
    });
}

void TBrimDocument::RebuildPageImages(TBrimAbstractPage *APage)
{
    TBrimAbstractPageDocument *doc = APage->AbstractPageDocument();
    // The list is built anew from the URL nodes, so pictures no longer on the page drop out. A
    // page without a document ends with an empty list.
    APage->ImageList()->Clear();
    if (!doc)
        return;
    const QString cacheDir = ImageCacheDir();
    // A page the editor holds keeps its elements as text: they are read one
    // at a time and stay text.
    doc->EditControls("URL", [&](pugi::xml_node node) {
        const QString text = XmlNodeText(node);
        // Text that names no existing file, an image key for instance, stays as it is and adds
        // nothing to the list.
        if (!IsExistingFile(text))
            return;
        // The key comes from the content, not the name: the same picture picked from two folders
        // gets one key and is stored once. The same bytes as .jpg and .jpeg give two keys.
        const QString key = FileMD5(text) + KeyExtension(text);
        TImageCacheEntity *entity = FImageList->GetItems(key);
        if (!entity) {
            const QString cachePath = cacheDir + u'/' + key;
            if (!QFileInfo::exists(cachePath)) {
                ForceDirectories(cacheDir);
                CopyFile(text, cachePath);
            }
            entity = new TImageCacheEntity;
            entity->Key = key;
            entity->CachePath = cachePath;
            // Registered in the document's list, so that the next page with this picture finds the
            // entity instead of making another.
            FImageList->Add(key, entity);
        }
        SaveImageEntityToZip(entity);
        SetNodeText(node, key);
        if (!APage->ImageList()->Contain(key))
            APage->ImageList()->Add(key, entity);
    });
}

void TBrimDocument::SaveImageEntityToZip(TImageCacheEntity *AEntity)
{
    const QString entry = ImageEntryPath(AEntity->Key);
    // An entry already under this key is kept. Keys start with the MD5 of the content, so writing
    // it again would bring nothing new.
    if (FDocumentStrategy->IsExist(entry))
        return;
    QFile file(AEntity->CachePath);
    if (AEntity->CachePath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        // The save goes on without the picture; the report says which one is lost.
        Log()->Error(QStringLiteral("save image file not exist, path = ") + AEntity->CachePath);
        ProjectUI()->SubmitErrorReport(QStringLiteral("SaveImageEntityToZip"),
                                       QStringLiteral("file not exist, path = ") + AEntity->CachePath);
        return;
    }
    StrategyWrite(entry, file.readAll());
}

// Counts for each image the pages that list it, then removes those with no user from the list and
// the container. A page counts once however often it shows the picture. Pages in the trash count
// as well, so restoring one finds its pictures. The page lists must be up to date, so this runs
// after the pages are saved.
void TBrimDocument::CleanupUnusedImages()
{
    FImageList->ResetImageReferenceCount();
    for (TBrimAbstractPage *page : AllPagesAndMasters()) {
        // An empty list is skipped without walking its reserved buckets.
        if (page->ImageList()->Count() == 0)
            continue;
        for (const QString &key : page->ImageList()->Keys())
            if (TImageCacheEntity *entity = FImageList->GetItems(key))
                ++entity->UseCount;
    }
    FImageList->ClearImagesByReferenceCount(
        [this](const QString &key) { FDocumentStrategy->RemoveResource(ImageEntryPath(key)); });
    for (const QString &key : FImageList->Keys())
        Log()->Debug(QStringLiteral("image key = ") + key + QStringLiteral(", UseCount = ")
                     + QString::number(FImageList->GetItems(key)->UseCount));
}

// --- writing ------------------------------------------------------------------------------------

void TBrimDocument::Write(QIODevice &AStream, bool IsAlwaySave, bool IsUpdateModified)
{
    // Without IsAlwaySave just the modified nodes are written. The list is made before saving
    // starts, as DoWrite clears the flags it depends on.
    QList<TBrimAbstractNode *> nodes;
    for (TBrimAbstractNode *node : AllNodes())
        if (IsAlwaySave || node->IsModified())
            nodes << node;
    // Emptied before the save starts, so that a failure ahead of DoWrite can not restore flags
    // recorded by an earlier save.
    FPreviousModified.clear();
    FPreviousRootsModified = false;
    FOpenMode = omReadWrite;
    SetDocumentStatus(dsSaving);
    bool strategyOpen = false;
    try {
        FDocumentStrategy->BeforeSave(AStream, omReadWrite);
        strategyOpen = true;
        DoWrite(nodes, IsAlwaySave, IsUpdateModified);
        // Cleared before AfterSave: if that call throws, AbortStrategy must not finish the same
        // container a second time.
        strategyOpen = false;
        FDocumentStrategy->AfterSave();
    } catch (...) {
        // The stream keeps the bytes it had; the nodes count as modified again.
        if (strategyOpen)
            AbortStrategy();
        FOpenMode = omRead;
        SetDocumentStatus(dsNormal);
        if (IsUpdateModified)
            RestoreBeforeSaveNodeModified();
        throw;
    }
    // The removed IDs are dropped after a successful save, so a failed one leaves them for the
    // next attempt.
    if (IsUpdateModified)
        RemoveItems().clear();
    FOpenMode = omRead;
    SetDocumentStatus(dsNormal);
}

// Pages go first, because saving them adds images to FImageList and renews the page lists. Unused
// images are dropped next, and the index is written after that, so it names the images that are
// left. Without IsUpdateModified the flags, the entries of removed nodes and the unused images
// stay untouched.
void TBrimDocument::DoWrite(const QList<TBrimAbstractNode *> &ANodes, bool IsAlwaySave, bool IsUpdateModified)
{
    for (TBrimAbstractNode *node : ANodes)
        if (node->IsPageOrMaster())
            SavePage(static_cast<TBrimAbstractPage *>(node), IsAlwaySave);
    if (IsUpdateModified) {
        FPreviousModified.clear();
        // One flag covers all three root modules, which are not among ANodes.
        FPreviousRootsModified =
            FMainModule->IsModified() || FMainMasterModule->IsModified() || FMainTrashModule->IsModified();
        for (TBrimAbstractNode *node : ANodes) {
            // With IsAlwaySave the list also holds unmodified nodes. Recording them would mark
            // them as modified after a failed save.
            if (!node->IsModified())
                continue;
            FPreviousModified << node->ID();
            node->SetIsModified(false);
            node->SetIsSpecialModified(false);
        }
        FMainModule->SetIsModified(false);
        FMainMasterModule->SetIsModified(false);
        FMainTrashModule->SetIsModified(false);
        RemoveEntriesOfRemovedNodes();
        CleanupUnusedImages();
    }
    StrategyWrite(BrimMainIndexEntry, BuildIndex());
    WriteConfigEntries();
}

void TBrimDocument::SavePage(TBrimAbstractPage *APage, bool IsAlwaySave)
{
    // 1. thumbnail
    const QString thumbPath = APage->GetThumbPath();
    // A thumbnail not loaded goes over with its stored bytes. A loaded one is encoded as PNG
    // again, unless it is null or has no size, and then nothing is written for it.
    if (!APage->IsLoadedThumb()) {
        if (FDocumentDataStore->IsExist(thumbPath))
            WriteStoredEntry(thumbPath);
    } else if (!APage->Thumb().isNull() && APage->Thumb().width() > 0 && APage->Thumb().height() > 0) {
        FDocumentStrategy->RemoveResource(thumbPath);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!APage->Thumb().save(&buffer, "PNG"))
            throw ETalvikError(QStringLiteral("The thumbnail of \"%1\" can not be written.").arg(APage->Title()));
        StrategyWrite(thumbPath, png);
    }
    // 2. images
    bool rebuilt = false;
    // An unloaded page has its images rebuilt in a normal save, where it was chosen as modified.
    // When everything is saved it is skipped, and its stored bytes are used.
    if (APage->IsLoaded() || !IsAlwaySave) {
        try {
            RebuildPageImages(APage);
            rebuilt = true;
        } catch (const EIngoreInfoError &) {
            // This type ends the save even for a page that is not loaded, unlike the other errors
            // handled below.
            throw;
        } catch (const std::exception &e) {
            // A loaded page may hold edits that the stored bytes lack, so falling back to those
            // bytes would lose them.
            if (APage->IsLoaded())
                throw;
            // A page that can not be read is written as it was stored.
            Log()->Warn(QStringLiteral("Page %1 is written unread: %2").arg(APage->ID(), QString::fromUtf8(e.what())));
        }
    }
    // The page keeps its earlier image list, and those images must still reach the container. Ones
    // already there are skipped by SaveImageEntityToZip.
    if (!rebuilt)
        for (const QString &key : APage->ImageList()->Keys())
            SaveImageEntityToZip(APage->ImageList()->GetItems(key));
    // 3. the page entry; a page not loaded goes out as the bytes it was
    // stored with, shared with the store rather than copied
    if (!APage->IsLoaded() && FDocumentDataStore->IsExist(APage->GetPath())) {
        WriteStoredEntry(APage->GetPath());
    } else {
        // Used for loaded pages and for pages with no stored entry. In a loaded page the URL nodes
        // hold keys at this point, which is what has to be stored.
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        APage->SaveToStream(buffer);
        StrategyWrite(APage->GetPath(), buffer.data());
    }
    // 4. the loaded page refers to cache files again
    if (APage->IsLoaded())
        ResolvePageImagePaths(APage);
}

// Writes an entry from the store to the container with as little work as possible. Bytes kept
// compressed are passed on as their stream, plain bytes go with the stream they came in, and
// without a stream the entry takes the ordinary way through StrategyWrite.
void TBrimDocument::WriteStoredEntry(const QString &APath)
{
    // Only the plain strategy: one of its own may store entries its way.
    auto *store = dynamic_cast<TProjectDefaultDocumentDataStore *>(FDocumentDataStore.get());
    IDocumentStrategy &strategy = *FDocumentStrategy;
    // The exact type is compared because a dynamic_cast would also accept derived classes and
    // bypass their AddResource.
    auto *zip = typeid(strategy) == typeid(TProjectDefaultDocumentStrategy)
                    ? static_cast<TProjectDefaultDocumentStrategy *>(&strategy)
                    : nullptr;
    const TBrimZipStream *stream = store && zip ? store->Stream(APath) : nullptr;
    if (stream && store->IsCompressed(APath))
        zip->AddStream(APath, *stream);
    else if (stream)
        zip->AddBytes(APath, DataStoreRead(*FDocumentDataStore, APath), *stream);
    else
        StrategyWrite(APath, DataStoreRead(*FDocumentDataStore, APath));
}

void TBrimDocument::RemoveEntriesOfRemovedNodes()
{
    for (const QString &id : RemoveItems()) {
        // The ID becomes part of an entry path, so anything that is not a node ID is skipped.
        if (!IsValidNodeID(id))
            continue;
        const QString pagePath = QStringLiteral("BBX/") + id + QStringLiteral(".bbx");
        // The removed node no longer tells whether it was a page or a master, so the container
        // decides: ID "X" means "BBX/X.bbx" if that entry exists, else "Master/X.bbx". This must
        // be asked before the entry is removed.
        const QString path = FDocumentStrategy->IsExist(pagePath) ? pagePath
                                                                 : QStringLiteral("Master/") + id + QStringLiteral(".bbx");
        const QString thumbPath = BrimThumbFolder + u'/' + id + QStringLiteral(".png");
        FDocumentStrategy->RemoveResource(path);
        FDocumentStrategy->RemoveResource(thumbPath);
        // Removed from the store too, or the old bytes would still be found under this path.
        FDocumentDataStore->RemoveResource(path);
        FDocumentDataStore->RemoveResource(thumbPath);
    }
}

// Builds the whole index from the current state rather than editing the one that was read, and
// returns it as bytes. The document hangs on FXmlDocument while the wrappers run.
QByteArray TBrimDocument::BuildIndex()
{
    if (!ProjectParam()->Title.isEmpty())
        FMainModule->SetTitle(ProjectParam()->Title);
    FXmlDocument = std::make_unique<pugi::xml_document>();
    // Frees the document on return and also when a wrapper throws, so no half-built index stays in
    // FXmlDocument.
    struct Release
    {
        std::unique_ptr<pugi::xml_document> &Doc;
        ~Release() { Doc.reset(); }
    } release{FXmlDocument};
    pugi::xml_node root = FXmlDocument->append_child("project");
    WriteAttrStr(root, QStringLiteral("version"), BrimIndexFormatVersion);
    WriteAttrStr(root, QStringLiteral("name"), ProjectParam()->Title);
    WriteAttrStr(root, QStringLiteral("ID"), ProjectParam()->ID);
    pugi::xml_node params = root.append_child("params");
    params.append_child("pageParam");
    params.append_child("projectParam");
    WriteAttrStr(params.append_child("previewParam"), QStringLiteral("version"), PreviewParam()->Version);
    WriteAttrStr(params.append_child("colorParam"), QStringLiteral("version"), ColorParams()->Version());
    // The sections are added up front, so they stand in this order before the wrappers run.
    for (const char *name : {"pages", "trash", "deletes", "masters", "images"})
        root.append_child(name);
    TBrimPageParamWrapper(PageParam(), root).WriteParams();
    TBrimProjectParamWrapper(ProjectParam(), root).WriteParams();
    if (FKeepIndexParts) {
        // Begin has to come before the two tree writers, which both hand their parts to
        // FIndexParts. Splice joins these with the printed rest at the end.
        FIndexParts->Begin();
        TBrimMainDataWrapper(this, root).WriteParams(*FIndexParts);
        TBrimMainRecoveryDataWrapper(this, root).WriteParams(*FIndexParts);
    } else {
        TBrimMainDataWrapper(this, root).WriteParams();
        TBrimMainRecoveryDataWrapper(this, root).WriteParams();
    }
    TBrimMasterDataWrapper(this, root).WriteParams();
    TBrimDeletedDataWrapper(this, root).WriteParams();
    TBrimImagesWrapper(FImageList.get(), root).WriteParams();
    if (IsTeamProject())
        TBrimEnterpriseInfoWrapper(EnterpriseParams(), root).WriteParams();
    const QByteArray printed = ProjectEntryBytes(*FXmlDocument);
    return FKeepIndexParts ? FIndexParts->Splice(printed) : printed;
}

// Writes the entries that ReadConfigEntries reads. Each is built in a buffer of its own and handed
// over when complete, so a writer that fails leaves no partial entry.
void TBrimDocument::WriteConfigEntries()
{
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        TBrimPreviewParamWrapper(PreviewParam()).WriteParams(buffer);
        StrategyWrite(BrimPreviewEntry, buffer.data());
    }
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        TBrimColorParamWrapper(ColorParams()).WriteParams(buffer);
        StrategyWrite(BrimColorsEntry, buffer.data());
    }
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    try {
        TBrimComLinkSourceWrapper(this).WriteParams(buffer);
    } catch (const EIngoreInfoError &) {
        // Too many link sources to be worth caching: the next open rebuilds them.
        FDocumentStrategy->RemoveResource(BrimComLinkSourceEntry);
        return;
    }
    StrategyWrite(BrimComLinkSourceEntry, buffer.data());
}

// Undoes the clearing of flags in DoWrite after a failed save, so the next save picks the same
// nodes again. If the failure came before any flag was recorded, the flags were not cleared and
// there is nothing to do.
void TBrimDocument::RestoreBeforeSaveNodeModified()
{
    if (FPreviousModified.isEmpty() && !FPreviousRootsModified)
        return;
    // Nodes were recorded by ID and are looked up in the present trees; the set spares a list
    // search for each node.
    const QSet<QString> ids(FPreviousModified.cbegin(), FPreviousModified.cend());
    for (TBrimAbstractNode *node : AllNodes())
        if (ids.contains(node->ID())) {
            node->SetIsModified(true);
            node->SetIsSpecialModified(true);
        }
    FMainModule->SetIsModified(true);
    FMainMasterModule->SetIsModified(true);
    FPreviousModified.clear();
    FPreviousRootsModified = false;
}
