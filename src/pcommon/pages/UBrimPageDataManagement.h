#pragma once
// The list of loaded page documents, with optional unloading of the least
// recently used pages beyond a limit.
#include "UBrimDocumentParams.h"

#include <QHash>
#include <QList>
#include <QRecursiveMutex>
#include <functional>
#include <list>

class TBrimAbstractPage;

// Hands a page over to be written back and recycled.
using TCleanPageDataEvent = std::function<void(TBrimAbstractPage *)>;

class IDocumentPageDataManagement
{
public:
    virtual ~IDocumentPageDataManagement() = default;
    virtual TPageDataManagementWorkerMode GetWorkerMode() = 0;
    virtual void SetWorkerMode(TPageDataManagementWorkerMode AWorkerMode) = 0;
    virtual int GetMaxAllowLoadPageCount() = 0;
    virtual void SetMaxAllowLoadPageCount(int ACount) = 0;
    virtual void BeginLoadPageData() = 0;
    virtual void EndLoadPageData() = 0;
    virtual void AddLoadedPage(TBrimAbstractPage *APage) = 0;
    virtual void RemoveLoadedPage(TBrimAbstractPage *APage) = 0;
    virtual void RegisterCleanPageDataEvent(TCleanPageDataEvent AEvent) = 0;
};

class TBrimDocumentPageDataManagement : public IDocumentPageDataManagement
{
public:
    TBrimDocumentPageDataManagement() = default;
    ~TBrimDocumentPageDataManagement() override;

    TPageDataManagementWorkerMode GetWorkerMode() override;
    void SetWorkerMode(TPageDataManagementWorkerMode AWorkerMode) override;
    int GetMaxAllowLoadPageCount() override;
    void SetMaxAllowLoadPageCount(int ACount) override;
    void BeginLoadPageData() override;
    void EndLoadPageData() override;
    void AddLoadedPage(TBrimAbstractPage *APage) override;
    void RemoveLoadedPage(TBrimAbstractPage *APage) override;
    void RegisterCleanPageDataEvent(TCleanPageDataEvent AEvent) override;

    // The tracked pages, least recently added first.
    QList<TBrimAbstractPage *> LoadedPages();

private:
    void CleanUp();
    void Unlist(TBrimAbstractPage *APage);

    QRecursiveMutex FLock;
    int FCacheCounter = 0;
    TPageDataManagementWorkerMode FWorkerMode = wmAutoManagement;
    int FMaxAllowPageCount = 20;
    // Least recently added first; the index finds a page's place, as every
    // page freed with a big project leaves the list.
    std::list<TBrimAbstractPage *> FLoadPageList;
    QHash<TBrimAbstractPage *, std::list<TBrimAbstractPage *>::iterator> FLoadPageIndex;
    TCleanPageDataEvent FOnCleanPageEvent;
};

// Opens a begin/end bracket of a loaded-page manager for one scope.
class TLoadPageDataBracket
{
public:
    explicit TLoadPageDataBracket(IDocumentPageDataManagement *m) : FManagement(m)
    {
        if (FManagement)
            FManagement->BeginLoadPageData();
    }
    ~TLoadPageDataBracket() noexcept(false)
    {
        if (FManagement)
            FManagement->EndLoadPageData();
    }
    TLoadPageDataBracket(const TLoadPageDataBracket &) = delete;
    TLoadPageDataBracket &operator=(const TLoadPageDataBracket &) = delete;

private:
    IDocumentPageDataManagement *FManagement;
};
