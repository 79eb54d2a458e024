#pragma once
// The document of an open project: reads the project container through its
// storage strategy into the node tree, keeps the raw entries in the in-memory
// store from which pages load on demand, keeps images in a local cache, and
// writes the project back entry by entry.
#include "UBrimAbstractDocument.h"
#include "UBrimDocumentReader.h"
#include "UDocumentImageList.h"

#include <QBuffer>
#include <QIODevice>
#include <QStringList>
#include <functional>
#include <memory>
#include <pugixml.hpp>

enum TDocumentStatus { dsNormal, dsOpening, dsSaving };

// The format upgrade of older projects lives in its own unit; it registers
// its routines here. Without them an older project opens read-only only.
struct TBrimDocumentUpgradeRoutines
{
    std::function<void(pugi::xml_document &AIndex, TDocumentType AType, TDocumentOpenMode AMode,
                       const QString &AWithoutExtensionFilename, IDocumentStrategy *AStrategy)>
        UpgradeIndexData;
    std::function<QStringList(IDocumentStrategy *AStrategy, TDocumentUpdateProgressCallback AProgress)>
        UpgradeDocumentPages;
    std::function<void(IDocumentStrategy *AStrategy)> UpgradeLegacyPageEntries;
    // Moves the deleted nodes of a team index into its tombstone section.
    std::function<void(pugi::xml_document &AIndex)> ExtractDeletedNodes;
};
void RegisterDocumentUpgradeRoutines(TBrimDocumentUpgradeRoutines ARoutines);
const TBrimDocumentUpgradeRoutines &DocumentUpgradeRoutines();

class TBrimDocument : public TBrimAbstractDocument
{
public:
    TBrimDocument();
    ~TBrimDocument() override;

    IDocumentDataStore *GetDocumentDataStore() override { return FDocumentDataStore.get(); }
    TBrimMainModule *GetMainModule() const override { return FMainModule.get(); }
    TBrimMainMasterModule *GetMasterModule() const override { return FMainMasterModule.get(); }
    TBrimMainTrashModule *GetTrashModule() const override { return FMainTrashModule.get(); }
    TBrimDeletedNodesModule *GetDeletedModule() const override { return FDeletedNodes.get(); }
    void ResolvePageImagePaths(TBrimAbstractPage *APage) override;
    void SavePageToDataStore(TBrimAbstractPage *APage) override;
    void PageBecameLastOpen(TBrimPage *APage) override { SetLastOpenPage(APage); }
    virtual void ApplyFileNameAsTitle(const QString &AWithoutExtensionFilename);

    // Opens the file read-only (others may read it too).
    void Open(const QString &AFilename);
    void Open(QIODevice &AStream, TDocumentOpenMode AOpenMode, const QString &AWithoutExtensionFilename);
    // IsAlwaySave writes every node, otherwise only the modified ones;
    // IsUpdateModified clears the modified flags of what was written and drops
    // entries and images no longer used. On failure the stream keeps its old
    // bytes, the modified flags are restored and the error propagates.
    void Write(QIODevice &AStream, bool IsAlwaySave, bool IsUpdateModified);
    void RestoreBeforeSaveNodeModified();
    // Off: the index is printed whole on every write, not from kept node parts.
    void SetKeepIndexParts(bool AValue) { FKeepIndexParts = AValue; }
    // Opened to read, entries stay compressed until each is read (all
    // are still checked at opening): for looking through a project a page
    // at a time, or saving it unchanged, with no page held inflated.
    void SetKeepEntriesCompressed(bool AValue) { FKeepEntriesCompressed = AValue; }
    // How many nodes of the page trees the last index write printed anew.
    int IndexNodesPrinted() const { return FIndexParts->PrintedCount(); }
    void SetLastOpenPage(TBrimPage *APage);
    bool IsNeedUpgradePageData() const;
    bool IsNeedUpdateIndexData() const;

    TDocumentOpenMode OpenMode() const { return FOpenMode; }
    TDocumentType DocumentType() const { return FDocumentType; }
    void SetDocumentType(TDocumentType AValue) { FDocumentType = AValue; }
    TDocumentOpenPlatform OpenPlatform() const { return FOpenPlatform; }
    void SetOpenPlatform(TDocumentOpenPlatform AValue) { FOpenPlatform = AValue; }
    TDocumentStatus DocumentStatus() const { return FDocumentStatus; }
    TDocumentImageList *ImageList() const { return FImageList.get(); }
    IDocumentStrategy *DocumentStrategy() const { return FDocumentStrategy.get(); }

    // The folder of the image cache shared by every open project.
    static QString ImageCacheDir();
    static QString ImageEntryPath(const QString &AKey) { return BrimImageFolder + u'/' + AKey; }
    // Every page and master of the three trees, deleted ones included, in pre-order.
    QList<TBrimAbstractPage *> AllPagesAndMasters() const;

    // Team data exchange (UBrimDocumentTeamData.cpp): the containers named by
    // the streams are opened through the storage strategy and closed again.
    void ExtractPagesData(QIODevice &AStream, const QStringList &APageArray, const QStringList &AMasterArray);
    void EnterpriseUpdatePagesData(QIODevice &AStream, QIODevice &AUpdateStream, bool AIsIndexFile,
                                   const QStringList &ARemovePages);
    void EnterpriseUpdateIndexData(QIODevice &AStream, QBuffer &AIndexStream);
    // Null when the container has no readable index.
    std::unique_ptr<QBuffer> EnterpriseGetMainIndexFilePath(QIODevice &AStream);
    void MergeLocalTrash(QBuffer &AIndexStream);
    static void ExtractDeleteData(QBuffer &AIndexStream);
    void ClearIndexTeamInfo() {}

    // Image steps, also used by fragments and backups.
    void ReadImagesIndex(pugi::xml_node ARoot);
    void RebuildPageImages(TBrimAbstractPage *APage);
    void SaveImageEntityToZip(TImageCacheEntity *AEntity);
    void CleanupUnusedImages();

protected:
    bool SetDocumentStatus(TDocumentStatus AValue);

private:
    void DoOpen(TDocumentOpenMode AOpenMode, const QString &AWithoutExtensionFilename);
    QStringList RunPageUpgradePath();
    void LoadUpgradedPages(const QStringList &AIDs);
    void DoOpenAfterSaveAllPageToDataStore();
    void SaveLoadedPageToDataStore(TBrimAbstractPage *APage);
    void CheckEmptyPageSourceAndNewPageSource();
    void ReadConfigEntries();
    void WriteConfigEntries();
    void ResetAllNodeModified();
    void ReportProgress(int APhase, int ATotal, int ADone);
    void DoWrite(const QList<TBrimAbstractNode *> &ANodes, bool IsAlwaySave, bool IsUpdateModified);
    void SavePage(TBrimAbstractPage *APage, bool IsAlwaySave);
    // A stored entry written out as it is.
    void WriteStoredEntry(const QString &APath);
    void RemoveEntriesOfRemovedNodes();
    QByteArray BuildIndex();
    QList<TBrimAbstractNode *> AllNodes() const;
    void AbortStrategy();

    QByteArray StrategyRead(const QString &APath);
    void StrategyWrite(const QString &APath, const QByteArray &ABytes);

    std::unique_ptr<TBrimMainModule> FMainModule;
    std::unique_ptr<TBrimMainMasterModule> FMainMasterModule;
    std::unique_ptr<TBrimMainTrashModule> FMainTrashModule;
    std::unique_ptr<pugi::xml_document> FXmlDocument;
    std::unique_ptr<TDocumentImageList> FImageList;
    // IDs of the nodes whose modified flags the last write cleared.
    QStringList FPreviousModified;
    // The last write cleared the roots' flags too (a change of order or of
    // the project's settings marks only a root).
    bool FPreviousRootsModified = false;
    std::shared_ptr<IDocumentStrategy> FDocumentStrategy;
    std::shared_ptr<IDocumentDataStore> FDocumentDataStore;
    TDocumentOpenMode FOpenMode = omRead;
    TDocumentOpenPlatform FOpenPlatform = opDesktop;
    TDocumentType FDocumentType = dtNormal;
    TDocumentStatus FDocumentStatus = dsNormal;
    std::unique_ptr<TBrimDeletedNodesModule> FDeletedNodes;
    std::unique_ptr<TBrimIndexParts> FIndexParts = std::make_unique<TBrimIndexParts>();
    bool FKeepIndexParts = true;
    bool FKeepEntriesCompressed = false;
};
