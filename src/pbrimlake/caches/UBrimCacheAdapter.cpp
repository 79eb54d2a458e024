/*
 * Draws the pictures the page cache lacks, using the one page worker the adapter holds. A request
 * names a page by ID; the page is looked up in the open document, made the worker's current page,
 * drawn with options taken from the query, and stored through the cache manager. Component
 * pictures take the same path but are stored in their own cache object. Since drawing works on the
 * worker's current page, showing the page must come first, and that page stays current afterwards.
 * The free functions at the end sit above the cache and ask it for plain page images and
 * thumbnails.
 */
#include "pbrimlake/caches/UBrimCacheAdapter.h"

#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "pbrimlake/caches/UBrimPageworkerExportBitmapUtil.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "pcommon/pages/UProjectManager.h"
#include "talvik/TalvikLogger.h"

TBrimCacheAdapter::TBrimCacheAdapter(TBrimPageWorker *APageWorker, TProjectManager *AProjectManager)
    : FPageWorker(APageWorker), FProjectManager(AProjectManager)
{
}

// Gives null without a project manager or an open document; callers pass the result straight to
// ShowPage, which turns null into false.
TBrimPage *TBrimCacheAdapter::GetPage(const QString &APageID)
{
    TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    return doc ? doc->FindPageByID(APageID) : nullptr;
}

// True means that the worker exists, the page is not null and it is the worker's current page. The
// snap methods use FPageWorker and the page without further checks on the strength of this.
bool TBrimCacheAdapter::ShowPage(TBrimPage *APage)
{
    if (!FPageWorker || !APage)
        return false;
    if (FPageWorker->CurrentPage() == APage)
        return true;
    // As if the user opened it in the tree; the tree makes the worker load it.
    if (IProjectDisplay *display = FProjectManager ? FProjectManager->Display() : nullptr)
        display->OpenPage(APage);
    // Covers both a missing display and one that did not switch the worker. The comparison is then
    // repeated, so a load that did not take effect gives false.
    if (FPageWorker->CurrentPage() != APage)
        FPageWorker->LoadPage(APage, false, true);
    return FPageWorker->CurrentPage() == APage;
}

namespace {

// How the picture a query asks for is drawn.
TExportOptions QueryPictureOptions(const TBrimPageCacheQueryParameter &AQuery)
{
    TExportOptions options;
    options.Scale = AQuery.FScale;
    options.SetIsTransparentBackground(AQuery.FTransparent);
    // The sense is inverted: a query for content only is one without the device shell.
    options.IsIncludeDeviceShell = !AQuery.FOnlyContent;
    options.IsIncludeBorderLine = AQuery.FIncludeBorder;
    options.IsIncludeOverBoundsComs = AQuery.FIncludeOverBoundsCom;
    options.IsIncludeOverBoundsCommentComs = AQuery.FIncludeOverBoundsCommentCom;
    options.IsIncludeCommentComs = AQuery.FIncludeComment;
    options.IsExportValidRect = AQuery.FIsEffectiveArea;
    options.Margin = AQuery.FMargin;
    options.SetUseType(UsOther);
    options.ShellOS = AQuery.FShellOS;
    options.ShellDrawMode = AQuery.FShellDrawMode;
    options.Width = AQuery.FWidth;
    return options;
}

// The page picture of a template package: the whole page area at scale 1,
// opaque, without border, markups or anything outside the page.
void SetPageImageQuery(TBrimPageCacheQueryParameter &AQuery)
{
    AQuery.FTransparent = false;
    AQuery.FOnlyContent = true;
    AQuery.FScale = 1;
    AQuery.FIncludeBorder = false;
    AQuery.FIncludeOverBoundsCom = false;
    AQuery.FIncludeComment = false;
    AQuery.FIsEffectiveArea = false;
    AQuery.FMargin = QMarginsF();
    AQuery.FShellOS = SoIOS;
    AQuery.FShellDrawMode = SmNone;
}

} // namespace

std::unique_ptr<TBrimPageCache> TBrimCacheAdapter::SnapPageBitmap(TBrimCacheManager &AManager,
                                                                  const TBrimPageCacheQueryParameter &AQuery)
{
    try {
        TBrimPage *page = GetPage(AQuery.PageID());
        if (!ShowPage(page))
            return nullptr;
        TExportOptions options = QueryPictureOptions(AQuery);

        QImage picture;
        QPointF offset(0, 0);
        float actualScale = 0;
        // Counts attempts to draw, including those that end in a null picture or an exception.
        ++FSnapCount;
        // Each branch fills only one of the two results: the HTML export sets the offset and
        // leaves the actual scale at 0, the other sets the scale and leaves the offset at (0, 0).
        if (AQuery.FIsExportHtml) {
            options.SetUseType(UsHtml);
            picture = SnapBitmapWithExport(FPageWorker, options, offset);
        } else {
            picture = TExportBitmapUtil::SnapBitmapWithImg(FPageWorker, options, actualScale);
        }
        if (picture.isNull())
            return nullptr;
        std::unique_ptr<TBrimPageCache> cache = AManager.CreatePageCache(page);
        cache->Assign(AQuery);
        // Assign leaves out the shell, so its two fields are copied by hand; otherwise the entry
        // would keep the defaults and describe another picture.
        cache->FShellOS = AQuery.FShellOS;
        cache->FShellDrawMode = AQuery.FShellDrawMode;
        cache->SetActualScale(actualScale);
        cache->SetTitle(page->Title());
        cache->SetBitmapOffset(offset);
        // Must come before AddCache, which records only an entry whose picture is written.
        cache->SetBitmap(picture);
        cache->Update();
        // Not recorded when its files cannot be written; the caller still
        // gets the picture.
        AManager.AddCache(cache.get());
        return cache;
    } catch (const std::exception &e) {
        Log()->Error(QStringLiteral("TBrimCacheAdapter.SnapPageBitmap: ") + QString::fromUtf8(e.what()));
        return nullptr;
    }
}

QImage TBrimCacheAdapter::SnapComBitmap(TBrimComCache *AComCache)
{
    if (!AComCache || !AComCache->PageCache())
        return QImage();
    try {
        if (!ShowPage(GetPage(AComCache->PageCache()->PageID())))
            return QImage();
        TBrimComponent *com = FPageWorker->RootGroup()->GetComByID(AComCache->ComID(), true);
        if (!com)
            return QImage();
        // Uses the scale of the page's query, so that the component's picture fits the page
        // picture it belongs to.
        const QImage picture = TExportBitmapUtil::SnapBitmap(com, AComCache->PageCache()->FScale);
        if (!picture.isNull())
            AComCache->SetBitmap(picture);
        return picture;
    } catch (const std::exception &e) {
        Log()->Error(QStringLiteral("TBrimCacheAdapter.SnapComBitmap: ") + QString::fromUtf8(e.what()));
        return QImage();
    }
}

// ---------------------------------------------------------------- template-package page images

QImage CachedPageImage(TBrimPage *APage, bool AMake)
{
    if (!APage)
        return QImage();
    TBrimCacheManager *manager = CacheManager();
    // Without an adapter the result is null even if a matching picture is on disk.
    if (!manager->CacheAdapter())
        return QImage();
    TBrimPageCacheQueryParameter query(APage);
    SetPageImageQuery(query);
    std::unique_ptr<TBrimPageCache> cache = manager->FindPageCache(&query, AMake);
    // The entry is freed on return, so the image handed out is a copy.
    return cache ? cache->GetSnapBitmap() : QImage();
}

QImage PageImageForThumb(TBrimPage *APage, int AWidth, int AHeight)
{
    if (!APage || AWidth <= 0 || AHeight <= 0)
        return QImage();
    // A cached picture is returned at page size, whatever AWidth and AHeight are, so the caller
    // has to scale it.
    const QImage cached = CachedPageImage(APage, false);
    if (!cached.isNull())
        return cached;
    auto *adapter = dynamic_cast<TBrimCacheAdapter *>(CacheManager()->CacheAdapter());
    TBrimPageWorker *worker = adapter ? adapter->PageWorker() : nullptr;
    // Only a page that is already current is drawn directly here. The width test also protects the
    // division below.
    if (!worker || worker->CurrentPage() != APage || worker->Content()->Width() <= 0)
        return CachedPageImage(APage);
    // Drawn at the thumbnail's own scale and only as many rows as it shows:
    // a page of many components costs what the thumbnail holds, not what the
    // page holds.
    TBrimPageCacheQueryParameter query(APage);
    SetPageImageQuery(query);
    TExportOptions options = QueryPictureOptions(query);
    // A page 1200 wide for a thumbnail 240 wide gives 240 / 1200 = 0.2.
    options.Scale = static_cast<float>(double(AWidth) / worker->Content()->Width());
    options.MaxHeight = AHeight;
    // Components beyond the page's sides widen the picture; it is still
    // AWidth wide.
    options.FitWidth = AWidth;
    try {
        // This picture goes straight to the caller and is not added to the cache, whose entries
        // for this query hold scale 1.
        return TExportBitmapUtil::SnapBitmapWithImg(worker, options);
    } catch (const std::exception &e) {
        Log()->Error(QStringLiteral("PageImageForThumb: ") + QString::fromUtf8(e.what()));
        return QImage();
    }
}

QImage TProjectCacheUserInterface::PageImage(TBrimPage *APage)
{
    const QImage image = CachedPageImage(APage);
    return image.isNull() ? TProjectDesktopUserInterface::PageImage(APage) : image;
}
