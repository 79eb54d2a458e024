/*
 * Keeps the pages added as loaded in a list, oldest addition first, and hands the front ones to a
 * registered callback once the list exceeds a limit. Begin and End calls nest through a counter,
 * and the trimming waits until the outermost End, so pages stay put while a caller works with
 * them. The methods share one recursive lock, which lets them call each other.
 */
#include "UBrimPageDataManagement.h"

#include "talvik/TalvikSystemUtils.h"
#include "UBrimPageNode.h"

TBrimDocumentPageDataManagement::~TBrimDocumentPageDataManagement()
{
    // Destroyed inside a bracket would mean someone still relies on the list;
    // a destructor must not throw, so this is only checked in debug builds.
    Q_ASSERT(FCacheCounter == 0);
}

TPageDataManagementWorkerMode TBrimDocumentPageDataManagement::GetWorkerMode()
{
    QMutexLocker lock(&FLock);
    return FWorkerMode;
}

void TBrimDocumentPageDataManagement::SetWorkerMode(TPageDataManagementWorkerMode AWorkerMode)
{
    QMutexLocker lock(&FLock);
    FWorkerMode = AWorkerMode;
}

int TBrimDocumentPageDataManagement::GetMaxAllowLoadPageCount()
{
    QMutexLocker lock(&FLock);
    return FMaxAllowPageCount;
}

void TBrimDocumentPageDataManagement::SetMaxAllowLoadPageCount(int ACount)
{
    QMutexLocker lock(&FLock);
    FMaxAllowPageCount = ACount;
}

void TBrimDocumentPageDataManagement::BeginLoadPageData()
{
    QMutexLocker lock(&FLock);
    ++FCacheCounter;
}

void TBrimDocumentPageDataManagement::EndLoadPageData()
{
    QMutexLocker lock(&FLock);
    AssertTrue(FCacheCounter > 0, QStringLiteral("EndLoadPageData without BeginLoadPageData."));
    --FCacheCounter;
    if (FCacheCounter == 0)
        CleanUp();
}

void TBrimDocumentPageDataManagement::AddLoadedPage(TBrimAbstractPage *APage)
{
    if (!APage)
        return;
    QMutexLocker lock(&FLock);
    // A bracket of its own makes a lone addition trim at once, while inside a caller's bracket the
    // counter stays above 0 and trimming waits.
    BeginLoadPageData();
    // Taking the page out first moves one that is added again to the newest end and avoids a
    // double entry.
    Unlist(APage);
    FLoadPageIndex.insert(APage, FLoadPageList.insert(FLoadPageList.end(), APage));
    EndLoadPageData();
}

void TBrimDocumentPageDataManagement::RemoveLoadedPage(TBrimAbstractPage *APage)
{
    QMutexLocker lock(&FLock);
    Unlist(APage);
}

void TBrimDocumentPageDataManagement::Unlist(TBrimAbstractPage *APage)
{
    const auto at = FLoadPageIndex.constFind(APage);
    if (at == FLoadPageIndex.constEnd())
        return;
    // The hash entry holds the list iterator, so the list node goes first.
    FLoadPageList.erase(at.value());
    FLoadPageIndex.erase(at);
}

void TBrimDocumentPageDataManagement::RegisterCleanPageDataEvent(TCleanPageDataEvent AEvent)
{
    QMutexLocker lock(&FLock);
    FOnCleanPageEvent = std::move(AEvent);
}

QList<TBrimAbstractPage *> TBrimDocumentPageDataManagement::LoadedPages()
{
    QMutexLocker lock(&FLock);
    return QList<TBrimAbstractPage *>(FLoadPageList.begin(), FLoadPageList.end());
}

void TBrimDocumentPageDataManagement::CleanUp()
{
    if (!FOnCleanPageEvent || FWorkerMode == wmManualManagement)
        return;
    AssertTrue(FMaxAllowPageCount > 0, QStringLiteral("The loaded-page limit must be above 0."));
    // With a limit of 20 and 23 pages, the three oldest are handed over.
    while (FLoadPageIndex.size() > FMaxAllowPageCount) {
        TBrimAbstractPage *page = FLoadPageList.front();
        try {
            FOnCleanPageEvent(page);
        } catch (...) {
            FLoadPageList.clear();
            FLoadPageIndex.clear();
            return;
        }
        // The callback must leave the page object alive, as it is asked here. A page still loaded
        // ends the trimming and empties the list.
        if (page->IsLoaded()) {
            FLoadPageList.clear();
            FLoadPageIndex.clear();
            return;
        }
        Unlist(page);
    }
}
