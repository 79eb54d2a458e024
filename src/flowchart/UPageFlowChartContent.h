#pragma once
// The flowchart content: one item per page laid out in rows, the link lines
// routed on a background thread from plain copies of the layout, the
// thumbnails of the pages near the visible area, selection, double click
// and keys. It sits in its scroll view.
#include "flowchart/UFlowChartImageCache.h"
#include "flowchart/UFlowChartParams.h"
#include "flowchart/ULinkLineDrawingboard.h"
#include "flowchart/UMapArray.h"
#include "flowchart/UPageFlowItem.h"
#include "flowchart/UPageLinkLines.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QFutureWatcher>
#include <QList>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class TBrimAbstractDocument;
class TBrimPage;
class TLinkLineDrawingboard;
class TPageFlowChartContent;

enum TFlowChartLoadingState { wsIdle, wsWorking };
using TLoadDoneProc = std::function<void()>;

class TPageFlowScrollView : public QScrollArea
{
    Q_OBJECT

public:
    // ACacheFolder empty: the flowchart cache folder of the user data folder.
    explicit TPageFlowScrollView(QWidget *AParent = nullptr, const QString &ACacheFolder = QString());
    TPageFlowChartContent *Content() const { return FPageFlowContent; }
    // The client size without the vertical bar, halves up.
    QSize GetNoneScrollBarContentSize() const;

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    TPageFlowChartContent *FPageFlowContent = nullptr;
    int FLastVertical = 0;
};

// One routed line handed back by a routing run.
struct TFlowRoutedLine
{
    int SourceItem = -1;
    std::shared_ptr<TLinkLinePath> Path;
};

class TPageFlowChartContent : public QWidget
{
    Q_OBJECT

public:
    TPageFlowChartContent(TPageFlowScrollView *AScrollBox, const QString &ACacheFolder);
    ~TPageFlowChartContent() override;

    // Loads a page list of a document (which must be given).
    void LoadPages(TBrimAbstractDocument *ADocument, const QList<TBrimPage *> &APages);
    void ReloadPages();
    // Cancels this view's picture loads and runs ALoadDone once idle.
    void TerminateLoadPages(TLoadDoneProc ALoadDone);
    void WaitLoadingDone(TLoadDoneProc ALoadDone);
    // Loads the pictures of the pages between two heights, then runs ADoneProc.
    void LoadDataByBaseLine(int ATopBaseLine, int ABottomBaseLine, TLoadDoneProc ADoneProc);
    TPageFlowItem *FindChartItemByPage(TBrimPage *APage) const;
    void SelNone();
    TPageFlowItem *CurrentSelected() const { return FCurrentSelected; }
    void SetCurrentSelected(TPageFlowItem *AValue);

    TFlowChartParams *Params() { return &FParams; }
    TFlowChartImageCache *ImageCache() { return &FImageCaches; }
    TPageFlowLoading *Loading() { return &FLoading; }
    TBrimAbstractDocument *Document() const { return FDocument; }
    const QList<TBrimPage *> &PageList() const { return FPageList; }
    const std::vector<std::unique_ptr<TPageFlowItem>> &Items() const { return FPageFlowItems; }
    TDocumentLinkLines &LinkLines() { return FLinkLines; }
    TLinkLineDrawingboard *Drawingboard() const { return FLineDrawingboard; }
    TPageFlowScrollView *ScrollBox() const { return FScrollBox; }
    bool IsPagesLoadDone() const { return FLoading.IsLoadDone() && FLoadingState == wsIdle; }
    TFlowChartLoadingState LoadingState() const { return FLoadingState; }
    int PageColumn() const { return FPageColumn; }
    int PageRow() const { return FPageRow; }
    int PageHorizontalInterval() const { return FPageHorizontalInterval; }
    int PageVerticalInterval() const { return FPageVerticalInterval; }
    QSize ContentSize() const { return FContentSize; }
    QSize DefaultPageSize() const { return FDefaultPageSize; }
    bool Enable() const { return FEnable; }
    void SetEnable(bool AValue) { FEnable = AValue; }
    bool HasLoadPages() const { return FHasLoadPages; }
    // The project's default page size (unscaled).
    QSize ProjectPageSize() const;
    // The viewport size the layout uses.
    QSize LayoutViewportSize() const;
    float CalcDefaultPageScale() const;
    // Routing runs completed since creation (tests wait on it).
    int RoutingRuns() const { return FRoutingRuns; }
    // A resize of the view waits on its timer to lay the pages out again.
    bool IsRelayoutPending() const { return FResizeChangedTimer.isActive(); }

    std::function<void(TBrimPage *)> OnPageDbClick;
    // The user typed a new title for a page (checked as a page title already).
    std::function<void(TBrimPage *, const QString &)> OnPageRename;
    // The item whose title lies at a content point, if any.
    TPageFlowItem *TitleItemAt(QPoint APoint) const;
    // Edits the title of a page in place; Enter keeps it, Esc drops it.
    bool StartRename(TPageFlowItem *AItem);
    QLineEdit *TitleEditor() const { return FTitleEditor; }
    // The page menu (Rename) shown by a right click; for tests.
    QMenu *PageMenu() const { return FPageMenu; }
    std::function<void(TBrimPage *)> OnSelectedPageChangeEvent;
    std::function<void(TPageFlowChartContent *)> OnCloseEvent;
    // The loading state changed (a routing run started or ended).
    std::function<void()> OnLoadingStateChanged;

    // From the scroll view.
    void OnScrollViewResize();
    void OnScrollViewViewportChange();
    // The picture of a part of the content as it is now.
    QImage RenderRect(const QRect &ARect);

protected:
    void paintEvent(QPaintEvent *) override;
    // Esc in the title field drops what was typed.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void DoLoadPages();
    void LayoutPages(int AWidth);
    void LoadPagesInBand(int ATop, int ABottom);
    void LoadViewportBand();
    void StartRouting();
    void RoutingFinished();
    void LoadingDone();
    void ParamsChanged(TParamChangeType AType);
    void BoardClick(QPointF APoint, TClickType AType);
    void BoardKey(QKeyEvent *AEvent);
    void DispatchDbClickPageEvent(TBrimPage *APage);
    void BoardContextMenu(QPointF APoint, QPoint AGlobal);
    void EndRename(bool AKeep);
    QSize ShellSizeFor(const QSize &AContent) const;

    bool FEnable = true;
    bool FHasLoadPages = false;
    TPageFlowLoading FLoading;
    TLoadDoneProc FPageLoadDoneProc;
    TBrimAbstractDocument *FDocument = nullptr;
    QList<TBrimPage *> FPageList;
    std::vector<std::unique_ptr<TPageFlowItem>> FPageFlowItems;
    TPageFlowScrollView *FScrollBox = nullptr;
    int FPageColumn = 0;
    int FPageRow = 0;
    int FPageVerticalInterval = 200;
    int FPageHorizontalInterval = 100;
    QSize FContentSize;
    QSize FDefaultPageSize;
    TDocumentLinkLines FLinkLines;
    TLinkLineDrawingboard *FLineDrawingboard = nullptr;
    TPageFlowItem *FCurrentSelected = nullptr;
    TFlowChartParams FParams;
    TFlowChartImageCache FImageCaches;
    QTimer FResizeChangedTimer;
    QTimer FScrollTimer;
    int FLastScrollBaseLine = 0;
    TFlowChartLoadingState FLoadingState = wsIdle;
    QFutureWatcher<std::vector<TFlowRoutedLine>> FRouteWatcher;
    int FRoutingRuns = 0;
    QPointer<QLineEdit> FTitleEditor;
    TBrimPage *FRenamedPage = nullptr;
    QPointer<QMenu> FPageMenu;
};
