/*
 * Declares tree nodes that own a page document and build it only when asked. TBrimAbstractPage
 * holds what both kinds of node share: the load flags, the document, the thumbnail and the link to
 * the manager that lists loaded pages. TBrimPage and TBrimMasterPage each supply their own
 * document type through CreatePageDocument; the page adds a last-open mark, and the master adds a
 * table of the pages that refer to it.
 */
#pragma once
// Pages and masters: nodes whose content is a page document, read from the
// document's data store on first use and written back before it is unloaded.
#include "UBrimComLinkSource.h"
#include "UBrimDocumentNode.h"
#include "UBrimPageDocument.h"
#include "UBrimPageDataManagement.h"
#include "UDocumentImageList.h"

#include <QHash>
#include <QImage>
#include <QPointF>
#include <memory>

// ProjectBytesWithoutTrash builds the entry name of a thumbnail from this folder, a slash, the
// page ID and ".png", so a changed value would no longer match thumbnails in existing project
// files.
inline const QString BrimThumbFolder = QStringLiteral("9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E");
inline constexpr int BrimThumbSize = 160;

class TBrimAbstractPage : public TBrimAbstractNode
{
public:
    TBrimAbstractPage(TBrimAbstractNode *AParentNode, const QString &AID);
    ~TBrimAbstractPage() override;

    bool IsLoaded() const { return FIsLoaded; }
    bool IsLoadedThumb() const { return FIsLoadedThumb; }
    // Loads the page document on first use.
    TBrimAbstractPageDocument *AbstractPageDocument();

    void AssignFrom(TBrimAbstractNode *ASource) override;

    // Each derived class chooses the concrete document type here; ownership passes to the caller.
    virtual std::unique_ptr<TBrimAbstractPageDocument> CreatePageDocument() const = 0;
    virtual void LoadPage();
    virtual void RecyclePage();
    virtual void LoadThumb();
    virtual void CreateNew();
    virtual void SaveToStream(QIODevice &AStream);
    virtual void BeforeUpdateData() {}
    virtual void AfterUpdateData() {}
    virtual QString GetThumbPath() const;

    // The thumbnail, looked up on first request; a null image when there is none.
    const QImage &Thumb();
    void SetThumb(const QImage &Value);
    bool IsNeedMakeThumb();
    const QString &ThumbCode() const { return FThumbCode; }
    void SetThumbCode(const QString &Value) { FThumbCode = Value; }

    TBrimComLinkSources *LinkSources() const { return FLinkSources.get(); }
    TDocumentImageList *ImageList() const { return FImageList.get(); }
    QPointF LastPagePosition() const { return FPageLastPosition; }
    void SetLastPagePosition(const QPointF &Value) { FPageLastPosition = Value; }
    bool IsLoadToWorker() const { return FIsLoadToWorker; }
    void SetIsLoadToWorker(bool Value);

protected:
    bool IsTrackedByManager() const { return FNodeDataType == ndtPageData; }
    IDocumentPageDataManagement *Management() const;
    IDocumentDataStore *DataStore() const;
    void InitNewPageDocument();
    // Puts the page on (or takes it off) the loaded-page list inside one bracket.
    void Track(bool AOnList);

    bool FIsLoaded = false;
    // A null FThumb can mean "not looked up yet" or "there is none"; this flag tells the two
    // apart.
    bool FIsLoadedThumb = false;
    // Owned by the node. AbstractPageDocument hands out a bare pointer, which dies when this is
    // reset or the node is freed.
    std::unique_ptr<TBrimAbstractPageDocument> FAbstractPageDocument;
    QImage FThumb;
    QString FThumbCode;
    std::unique_ptr<TBrimComLinkSources> FLinkSources;
    std::unique_ptr<TDocumentImageList> FImageList;
    QPointF FPageLastPosition;
    bool FIsLoadToWorker = false;
    // The manager whose list holds this page, so that freeing the page takes it off.
    IDocumentPageDataManagement *FTrackedBy = nullptr;
};

class TBrimPage : public TBrimAbstractPage
{
public:
    TBrimPage(TBrimAbstractNode *AParentNode, const QString &AID);
    TBrimAbstractNode *NewInstance(TBrimAbstractNode *AParentNode, const QString &AID) const override;
    QString GetPath() const override;
    std::unique_ptr<TBrimAbstractPageDocument> CreatePageDocument() const override;
    void CreateNew() override;
    void AfterUpdateData() override;

    bool IsLastOpen() const { return FIsLastOpen; }
    void SetIsLastOpen(bool Value);
    TBrimPageDocument *PageDocument();
    QList<TBrimMasterPage *> GetUsingMasters();

private:
    // TBasicProjectDisplay::LoadProject reads this mark to choose the page to open.
    bool FIsLastOpen = false;
};

class TBrimMasterPage : public TBrimAbstractPage
{
public:
    TBrimMasterPage(TBrimAbstractNode *AParentNode, const QString &AID);
    TBrimAbstractNode *NewInstance(TBrimAbstractNode *AParentNode, const QString &AID) const override;
    QString GetPath() const override;
    std::unique_ptr<TBrimAbstractPageDocument> CreatePageDocument() const override;
    void CreateNew() override;
    void AssignFrom(TBrimAbstractNode *ASource) override;
    // Ignores the delimiter and the ancestors: the path of a master is its title alone.
    QString GetTreePath(const QString &ADelimiter) const override { return FTitle; }

    TBrimMasterDocument *MasterDocument();
    // This is the live table, so adding or removing references while walking it can break the
    // iteration. ToPageReferenceArray gives a separate list of the keys, in no fixed order.
    const QHash<QString, int> &PageReferences() const { return FPageReferences; }
    void AddPageReference(const QString &APageID, int ARefCount);
    void RemovePageReference(const QString &APageID);
    QStringList ToPageReferenceArray() const { return FPageReferences.keys(); }
    void CleanupPageReferences();

private:
    // Keyed by page ID, so a page has one entry at most.
    QHash<QString, int> FPageReferences;
};
