/*
 * Arranges page items in rows, loads those near the viewport and has their links routed on a
 * worker thread. LoadPages creates the items; DoLoadPages then sets sizes, lays them out, loads
 * the visible band and starts routing, and RoutingFinished brings the lines back on the UI thread.
 * FLoadingState is wsWorking in between, which holds off reloads and line clicks. Work that must
 * wait for loading sits in the single slot FPageLoadDoneProc, which LoadingDone empties.
 */
#include "flowchart/UPageFlowChartContent.h"

#include "components/web/UShellBox.h"
#include "flowchart/ULinkLineDrawingboard.h"
#include "flowchart/UPageFlowItem.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimAbstractDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "talvik/TalvikLogger.h"

#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <stdexcept>

namespace {

// Rounds to the nearest integer with halves going up, not a ceiling: 2.4 gives 2 and 2.5 gives 3.
int ContentRoundUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// What one routing run needs, copied on the UI thread.
struct TFlowRouteInput
{
    int HorizontalInterval = 0;
    int VerticalInterval = 0;
    int Width = 0;
    int Height = 0;
    QSize DefaultPageSize;
    int Rows = 0;
    int Columns = 0;
    struct Cell
    {
        int Row, Column;
        TFlowRect Bound, Actual;
    };
    std::vector<Cell> Cells;
    std::vector<int> RowHeights;
    struct Link
    {
        // An index into FPageFlowItems, so that list must not change until the run's result has
        // been taken over.
        int SourceItem;
        TFlowRect Rect;
        int SR, SC, ER, EC;
    };
    std::vector<Link> Links;
};

// Runs on a worker thread and uses nothing but its copied input and its own map, with no widget or
// page object involved.
std::vector<TFlowRoutedLine> ContentRouteLines(const TFlowRouteInput &AIn)
{
    std::vector<TFlowRoutedLine> out;
    try {
        TFlowChartMaps maps;
        maps.SetDefaultPageSize(AIn.DefaultPageSize);
        maps.SetHorizontalInterval(AIn.HorizontalInterval);
        maps.SetVerticalInterval(AIn.VerticalInterval);
        maps.SetWidth(AIn.Width);
        maps.SetHeight(AIn.Height);
        maps.Coords().SetSize(AIn.Rows, AIn.Columns);
        for (const auto &c : AIn.Cells) {
            TCoordItem &item = maps.Coords().GetItem2(c.Row, c.Column);
            item.BoundRect = c.Bound;
            item.ActualRect = c.Actual;
        }
        // The top margin is the horizontal interval, as in LayoutPages; the vertical interval
        // applies between rows.
        int y = AIn.HorizontalInterval;
        for (int r = 0; r < AIn.Rows; ++r) {
            const int rowHeight = AIn.RowHeights.at(r);
            int x = AIn.HorizontalInterval;
            for (int c = 0; c < AIn.Columns; ++c) {
                // Cells without an item get a default rectangle too, because the trunk points are
                // computed from these. With an interval of 100 and a page width of 200 the lefts
                // are 100, 400 and 700.
                maps.Coords().GetItem2(r, c).DefaultRect =
                    TFlowRect(x, y, x + AIn.DefaultPageSize.width(), y + rowHeight);
                x += AIn.DefaultPageSize.width() + AIn.HorizontalInterval;
            }
            y += rowHeight + AIn.VerticalInterval;
        }
        // Reads the sizes, intervals and cells set above, so it has to follow them and precede the
        // first route.
        maps.RefreshMapData();
        for (const auto &l : AIn.Links) {
            std::unique_ptr<TLinkLinePath> path = maps.GetLinkLinePath(l.Rect, l.SR, l.SC, l.ER, l.EC);
            if (path)
                out.push_back({l.SourceItem, std::shared_ptr<TLinkLinePath>(std::move(path))});
        }
    } catch (const std::exception &e) {
        // The run ends; the lines routed so far stay.
        TLogger::GetInstance()->Warn(QStringLiteral("Flowchart routing stopped: ") + QString::fromUtf8(e.what()));
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- scroll view

TPageFlowScrollView::TPageFlowScrollView(QWidget *AParent, const QString &ACacheFolder) : QScrollArea(AParent)
{
    setObjectName(QStringLiteral("PageFlowScrollView"));
    // The content sets its own size in LayoutPages; a resizable widget would be stretched by the
    // scroll area instead.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    FPageFlowContent = new TPageFlowChartContent(this, ACacheFolder);
    setWidget(FPageFlowContent);
    verticalScrollBar()->setSingleStep(5);
    horizontalScrollBar()->setSingleStep(5);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int AValue) {
        // Bands of loaded pages are vertical, so horizontal scrolling needs no such notice.
        if (AValue != FLastVertical) {
            FLastVertical = AValue;
            FPageFlowContent->OnScrollViewViewportChange();
        }
    });
}

QSize TPageFlowScrollView::GetNoneScrollBarContentSize() const
{
    // The bar's width is subtracted whether or not it is showing. Otherwise its appearance would
    // narrow the layout, which could change the height and hide the bar again.
    const int bar = verticalScrollBar()->sizeHint().width();
    return QSize(std::max(0, width() - 2 * frameWidth() - bar), std::max(0, height() - 2 * frameWidth()));
}

void TPageFlowScrollView::resizeEvent(QResizeEvent *AEvent)
{
    QScrollArea::resizeEvent(AEvent);
    FPageFlowContent->OnScrollViewResize();
}

// ---------------------------------------------------------------- content

TPageFlowChartContent::TPageFlowChartContent(TPageFlowScrollView *AScrollBox, const QString &ACacheFolder)
    : QWidget(nullptr), FScrollBox(AScrollBox), FImageCaches(ACacheFolder)
{
    setObjectName(QStringLiteral("PageFlowChartContent"));
    FParams.OnChange = [this](TParamChangeType t) { ParamsChanged(t); };
    FLoading.OnLoadDone = [this] { LoadingDone(); };
    FLineDrawingboard = new TLinkLineDrawingboard(this, &FLinkLines);
    FLineDrawingboard->SetParams(&FParams);
    FLineDrawingboard->OnDrawingboardClick = [this](QPointF p, TClickType t) { BoardClick(p, t); };
    FLineDrawingboard->OnKeyDown = [this](QKeyEvent *e) { BoardKey(e); };
    FLineDrawingboard->OnContextMenu = [this](QPointF p, QPoint g) { BoardContextMenu(p, g); };
    FImageCaches.Load();
    // Each start() restarts the timer, so a drag of the window border leads to one reload 50 ms
    // after the last size change.
    FResizeChangedTimer.setSingleShot(true);
    FResizeChangedTimer.setInterval(50);
    connect(&FResizeChangedTimer, &QTimer::timeout, this, [this] { ReloadPages(); });
    // Scroll steps that arrive in quick succession are merged into one band load in the same way.
    FScrollTimer.setSingleShot(true);
    FScrollTimer.setInterval(1);
    connect(&FScrollTimer, &QTimer::timeout, this, [this] {
        FLastScrollBaseLine = FScrollBox->verticalScrollBar()->value();
        LoadViewportBand();
    });
    connect(&FRouteWatcher, &QFutureWatcherBase::finished, this, [this] { RoutingFinished(); });
}

TPageFlowChartContent::~TPageFlowChartContent()
{
    // Items are destroyed below, and a load that ends meanwhile must not call back into an object
    // being torn down.
    FLoading.OnLoadDone = nullptr;
    // The board is a child widget and outlives this body, so its page pointer is dropped before
    // the items go.
    FLineDrawingboard->SetCurrentPage(nullptr);
    FPageFlowItems.clear();
    FLinkLines.Clear();
    FImageCaches.Save();
}

QSize TPageFlowChartContent::ProjectPageSize() const
{
    return FDocument ? FDocument->ProjectParam()->Params.FDefaultPageSize : QSize(375, 667);
}

QSize TPageFlowChartContent::ShellSizeFor(const QSize &AContent) const
{
    QRectF screen;
    const TBrimProjectParams &p = FDocument ? FDocument->ProjectParam()->Params : TBrimProjectParams();
    const QSizeF s = TShellBox::CalculateSizeByContentSize(QSizeF(AContent), screen,
                                                           p.BrimPlatform == MtMobile ? stIOS : stIPad,
                                                           p.ScreenOrientation == MoPortrait ? SmVert : SmHori, false,
                                                           bmEqualityMin);
    return QSize(ContentRoundUp(s.width()), ContentRoundUp(s.height()));
}

QSize TPageFlowChartContent::LayoutViewportSize() const
{
    if (FParams.PageShowMode() == smAutoLineWarp) {
        QSize v = FScrollBox->GetNoneScrollBarContentSize();
        // Both sides must be below 500 for the replacement: 400 by 400 becomes 500 by 500, while
        // 300 by 600 stays.
        if (v.width() < 500 && v.height() < 500)
            v = QSize(500, 500);
        return v;
    }
    return FScrollBox->viewport()->size();
}

// Looks for a scale that puts six to seven pages in a row with gaps of about 100. A viewport width
// of 1400 gives limits of 86 and 116; a page 375 wide measures 75 at 0.2 and 112 at 0.3, so both
// searches end at 0.3.
float TPageFlowChartContent::CalcDefaultPageScale() const
{
    const QSize V = LayoutViewportSize();
    const int maxWidth = static_cast<int>((V.width() - 100) / 6.0) - 100;
    const int minWidth = static_cast<int>((V.width() - 100) / 7.0) - 99;
    const QSize page = ProjectPageSize();
    auto widthAt = [&](double s) {
        const QSize c(static_cast<int>(page.width() * s), static_cast<int>(page.height() * s));
        return FParams.IsShowDeviceShell() ? ShellSizeFor(c).width() : c.width();
    };
    double low = 0.1, high = 0.1;
    for (int i = 1; i <= 10; ++i)
        if (widthAt(i / 10.0) >= minWidth) {
            low = i / 10.0;
            break;
        }
    for (int i = 10; i >= 1; --i)
        if (widthAt(i / 10.0) <= maxWidth) {
            high = i / 10.0;
            break;
        }
    // The tolerance absorbs rounding error when both searches stop at the same tenth.
    if (high >= low - 0.001)
        return static_cast<float>(high);
    // No tenth fits between the limits. At a width of 1100 they are 43 and 66, while the page
    // measures 37 at 0.1 and 75 at 0.2, so the middle, 0.15, is used.
    return static_cast<float>(QString::number((low + high) / 2, 'f', 2).toDouble());
}

void TPageFlowChartContent::LoadPages(TBrimAbstractDocument *ADocument, const QList<TBrimPage *> &APages)
{
    if (!ADocument)
        throw std::logic_error("LoadPages needs a document");
    FDocument = ADocument;
    // A running route refers to items by index, so the list is not replaced under it.
    if (FLoadingState == wsWorking)
        return;
    // The lambda may run after this call has returned, so it holds its own copy of the list.
    const QList<TBrimPage *> pages = APages;
    TerminateLoadPages([this, pages] {
        FPageList = pages;
        FParams.SetDefaultPageScale(CalcDefaultPageScale());
        // With the callback removed, setting the scale cannot reach ParamsChanged and start a
        // reload in the middle of this one.
        const auto keep = FParams.OnChange;
        FParams.OnChange = nullptr; // the layout below uses the scale
        if (FParams.IsUseDefaultPageScale())
            FParams.SetPageScale(FParams.DefaultPageScale());
        // Accepts scales above 0.001 and up to 1, with a little room for float error; NaN fails
        // the test as well and falls back to the default.
        if (!(FParams.PageScale() > 0.001f && FParams.PageScale() <= 1.001f))
            FParams.SetPageScale(FParams.DefaultPageScale());
        FParams.OnChange = keep;
        // The selection points at an item and the board at a page and a line, so they are cleared
        // before those lists are emptied.
        SetCurrentSelected(nullptr);
        FLineDrawingboard->SetSelectedLinkLinePath(nullptr);
        FLinkLines.Clear();
        FPageFlowItems.clear();
        for (TBrimPage *page : FPageList) {
            auto item = std::make_unique<TPageFlowItem>(this);
            item->SetPage(page);
            item->CreateLayout();
            FPageFlowItems.push_back(std::move(item));
        }
        DoLoadPages();
        FHasLoadPages = true;
    });
}

void TPageFlowChartContent::ReloadPages()
{
    if (!FHasLoadPages || FLoadingState != wsIdle)
        return;
    TerminateLoadPages([this] {
        // Tested again because the wait may have ended only after another run had begun.
        if (FLoadingState == wsIdle)
            DoLoadPages();
    });
}

void TPageFlowChartContent::TerminateLoadPages(TLoadDoneProc ALoadDone)
{
    for (const auto &item : FPageFlowItems)
        item->EndLoadPage();
    WaitLoadingDone(std::move(ALoadDone));
}

// Runs the procedure at once when nothing is loading, otherwise stores it. There is one slot, so a
// later request replaces a waiting one.
void TPageFlowChartContent::WaitLoadingDone(TLoadDoneProc ALoadDone)
{
    if (IsPagesLoadDone()) {
        FPageLoadDoneProc = nullptr;
        if (ALoadDone)
            ALoadDone();
    } else {
        FPageLoadDoneProc = std::move(ALoadDone);
    }
}

void TPageFlowChartContent::LoadingDone()
{
    if (!IsPagesLoadDone() || !FPageLoadDoneProc)
        return;
    // The slot is emptied before the call because the procedure may itself store a new one;
    // clearing it afterwards would lose that.
    TLoadDoneProc proc = std::move(FPageLoadDoneProc);
    FPageLoadDoneProc = nullptr;
    proc();
}

void TPageFlowChartContent::LoadDataByBaseLine(int ATopBaseLine, int ABottomBaseLine, TLoadDoneProc ADoneProc)
{
    if (!(0 <= ATopBaseLine && ATopBaseLine <= ABottomBaseLine && ABottomBaseLine <= height()))
        throw std::logic_error("LoadDataByBaseLine: band outside the content");
    FPageLoadDoneProc = std::move(ADoneProc);
    LoadPagesInBand(ATopBaseLine, ABottomBaseLine);
    // If the band was loaded already, no completion may follow, so the waiting procedure gets its
    // chance here.
    LoadingDone();
}

void TPageFlowChartContent::DoLoadPages()
{
    const QSize page = ProjectPageSize();
    const float scale = FParams.PageScale();
    QSize ds(ContentRoundUp(page.width() * scale), ContentRoundUp(page.height() * scale));
    if (FParams.IsShowDeviceShell())
        ds = ShellSizeFor(ds);
    FDefaultPageSize = ds;
    int W;
    if (FParams.PageShowMode() == smFixedRowPageSize) {
        FPageHorizontalInterval = 100;
        FPageVerticalInterval = 200;
        // One gap before each page, one after the last and a spare pixel: four pages 200 wide need
        // 1301.
        W = (100 + ds.width()) * FParams.FixedRowPageCount() + 100 + 1;
    } else {
        const QSize V = LayoutViewportSize();
        W = V.width();
        // The content grows wider than a narrow viewport so that one page and its side gaps fit: a
        // page of 450 in a view of 600 gives 652.
        if (ds.width() + 200 >= V.width())
            W = ds.width() + 202;
        // Columns are counted with a gap of at least 100, then the leftover width is spread over
        // the gaps. For 1400 and pages of 112 that is 6 columns and a gap of 104.
        const int columns = std::max(1, static_cast<int>((W - 100) / double(ds.width() + 100)));
        FPageHorizontalInterval = static_cast<int>((W - columns * ds.width()) / double(columns + 1));
        FPageVerticalInterval = 200;
    }
    // Loading and routing both read item geometry, so the layout comes first.
    LayoutPages(W);
    LoadViewportBand();
    FLinkLines.Clear();
    FLineDrawingboard->SetSelectedLinkLinePath(nullptr);
    // Newly created items are stacked above the board and would cover its lines and take its
    // clicks.
    FLineDrawingboard->raise();
    FLineDrawingboard->setFocus();
    StartRouting();
}

void TPageFlowChartContent::LayoutPages(int AWidth)
{
    const int interval = FPageHorizontalInterval;
    double x = interval, y = interval, rowHeight = 0;
    int row = 0, column = 0;
    QList<TPageFlowItem *> rowItems;
    // Stretches the row's items to the tallest one, so a row has a single height, which
    // StartRouting relies on.
    auto finishRow = [&] {
        for (TPageFlowItem *i : rowItems)
            i->resize(i->width(), static_cast<int>(std::ceil(rowHeight)));
        rowItems.clear();
    };
    for (const auto &holder : FPageFlowItems) {
        TPageFlowItem *item = holder.get();
        if (item->parentWidget() != this)
            item->setParent(this);
        const QSize M = item->GetMeasureSize();
        item->resize(M);
        // Wraps when the item would reach into the right margin. The row's height must be added to
        // y before it is reset.
        if (AWidth - interval < x + M.width()) {
            x = interval;
            y = std::ceil(rowHeight) + y + 200;
            finishRow();
            ++row;
            column = 0;
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, double(M.height()));
        item->move(static_cast<int>(x), static_cast<int>(y));
        const int cellColumn = column;
        if (M.width() > FDefaultPageSize.width()) {
            // A wide item takes up whole default columns, so the items after it stay on the grid.
            // With a gap of 104, a default width of 112 and an item of 250, 354 / 216 rounds up to
            // 2.
            const int n = static_cast<int>(
                std::ceil((interval + M.width()) / double(interval + FDefaultPageSize.width())));
            x += (FDefaultPageSize.width() + interval) * n;
            column += n;
        } else {
            x += interval + M.width();
            column += 1;
        }
        // An item that spans several columns is filed under the first of them.
        item->SetRow(row);
        item->SetColumn(cellColumn);
        rowItems.append(item);
        item->show();
    }
    y = std::ceil(rowHeight) + y + FPageVerticalInterval;
    finishRow();
    // Waits for the final heights, which finishRow has just set.
    for (const auto &holder : FPageFlowItems)
        holder->RealignContent();
    FContentSize = QSize(AWidth, ContentRoundUp(y));
    resize(FContentSize);
    // The board covers the content from its origin, so a point on the board is also a point in the
    // content.
    FLineDrawingboard->setGeometry(rect());
    FPageColumn = std::max(1, static_cast<int>((FContentSize.width() - 100) /
                                               double(FDefaultPageSize.width() + 100)));
    FPageRow = row + 1;
}

// Copies all the run needs into plain values while still on the UI thread, then marks the state
// and starts the worker.
void TPageFlowChartContent::StartRouting()
{
    TFlowRouteInput in;
    in.HorizontalInterval = FPageHorizontalInterval;
    in.VerticalInterval = FPageVerticalInterval;
    in.Width = width();
    in.Height = height();
    in.DefaultPageSize = FDefaultPageSize;
    in.Rows = FPageRow;
    in.Columns = FPageColumn;
    in.RowHeights.assign(FPageRow, 0);
    QHash<QString, TPageFlowItem *> byPage;
    // Links name their target by page ID. If two items show the same page, the first one becomes
    // the target.
    for (const auto &item : FPageFlowItems)
        if (item->Page() && !byPage.contains(item->Page()->ID()))
            byPage.insert(item->Page()->ID(), item.get());
    // The widest column a wide item reaches is part of the grid too.
    for (const auto &item : FPageFlowItems)
        in.Columns = std::max(in.Columns, item->Column() + 1);
    for (int i = 0; i < static_cast<int>(FPageFlowItems.size()); ++i) {
        TPageFlowItem *item = FPageFlowItems[i].get();
        // The areas depend on the finished layout, so they are refreshed before LinkAreaList is
        // read below.
        item->RefreshLinkArea();
        const QRect g = item->geometry();
        // x + width is one pixel past QRect::right(), so the right and bottom walls lie just
        // outside the item.
        in.Cells.push_back({item->Row(), item->Column(), TFlowRect(g.x(), g.y(), g.x() + g.width(), g.y() + g.height()),
                            item->GetContentActualRect()});
        // One item per row is enough, since the layout gave the whole row one height.
        if (item->Column() == 0 && item->Row() >= 0 && item->Row() < FPageRow)
            in.RowHeights[item->Row()] = g.height();
        for (const TLinkArea &a : item->LinkAreaList()) {
            TPageFlowItem *target = byPage.value(a.PageID);
            // A link to a page that has no item here gets no line.
            if (target)
                in.Links.push_back({i, a.Rect, item->Row(), item->Column(), target->Row(), target->Column()});
        }
    }
    // Set before the worker starts, so listeners and clicks already see a run in progress.
    FLoadingState = wsWorking;
    FLineDrawingboard->SetLinesReadable(false);
    if (OnLoadingStateChanged)
        OnLoadingStateChanged();
    FRouteWatcher.setFuture(QtConcurrent::run(ContentRouteLines, in));
}

void TPageFlowChartContent::RoutingFinished()
{
    FLinkLines.Clear();
    const std::vector<TFlowRoutedLine> lines = FRouteWatcher.future().result();
    for (const TFlowRoutedLine &l : lines) {
        if (l.SourceItem < 0 || l.SourceItem >= static_cast<int>(FPageFlowItems.size()))
            continue;
        // FLinkLines takes over a unique_ptr, while the result holds shared pointers, so each path
        // is copied.
        auto copy = std::make_unique<TLinkLinePath>(*l.Path);
        FLinkLines.AddLinePath(FPageFlowItems[l.SourceItem]->Page(), std::move(copy));
    }
    // The idle state has to be set before LoadingDone, since a waiting reload starts only when it
    // finds wsIdle.
    FLoadingState = wsIdle;
    ++FRoutingRuns;
    FLineDrawingboard->SetLinesReadable(true);
    FLineDrawingboard->raise();
    FLineDrawingboard->update();
    if (OnLoadingStateChanged)
        OnLoadingStateChanged();
    LoadingDone();
}

void TPageFlowChartContent::LoadPagesInBand(int ATop, int ABottom)
{
    if (ATop > ABottom)
        throw std::logic_error("LoadPagesInBand: top below bottom");
    FLoading.BeforeLoading();
    for (const auto &holder : FPageFlowItems) {
        TPageFlowItem *item = holder.get();
        const QRect g = item->geometry();
        const int top = g.y(), bottom = g.y() + g.height();
        // Three ways to touch the band: the top edge inside it, the bottom edge inside it, or an
        // item taller than the band that covers it.
        const bool inside = (top >= ATop && top <= ABottom) || (bottom >= ATop && bottom <= ABottom) ||
                            (top <= ATop && bottom >= ABottom);
        if (inside) {
            if (!item->IsLoaded())
                item->StartLoadPage();
        } else if (item->IsLoaded()) {
            item->RecylePage();
        }
    }
    FLoading.AfterLoading();
}

void TPageFlowChartContent::LoadViewportBand()
{
    const int v = FScrollBox->verticalScrollBar()->value();
    const int h = FScrollBox->viewport()->height();
    // The band is the viewport plus one viewport height on either side: an offset of 1000 and a
    // height of 600 give 399 to 2202.
    LoadPagesInBand(v - h - 1, v + h + h + 2);
}

TPageFlowItem *TPageFlowChartContent::FindChartItemByPage(TBrimPage *APage) const
{
    for (const auto &item : FPageFlowItems)
        if (item->Page() == APage)
            return item.get();
    return nullptr;
}

void TPageFlowChartContent::SelNone()
{
    SetCurrentSelected(nullptr);
    FLineDrawingboard->SetSelectedLinkLinePath(nullptr);
}

void TPageFlowChartContent::SetCurrentSelected(TPageFlowItem *AValue)
{
    if (FCurrentSelected == AValue)
        return;
    // The old item is deselected before the new one is selected, so two are not marked at once.
    if (FCurrentSelected)
        FCurrentSelected->SelNone();
    FCurrentSelected = AValue;
    if (FCurrentSelected)
        FCurrentSelected->Select();
    FLineDrawingboard->SetCurrentPage(AValue ? AValue->Page() : nullptr);
    if (OnSelectedPageChangeEvent)
        OnSelectedPageChangeEvent(AValue ? AValue->Page() : nullptr);
}

void TPageFlowChartContent::BoardClick(QPointF APoint, TClickType AType)
{
    if (!FEnable)
        return;
    const QPoint p(qRound(APoint.x()), qRound(APoint.y()));
    TPageFlowItem *hit = nullptr;
    for (const auto &item : FPageFlowItems)
        if (item->GetContentBoundRect().contains(p)) {
            hit = item.get();
            break;
        }
    if (AType == mtDbClick) {
        // On a title: rename the page; on its picture: open it.
        if (TPageFlowItem *titled = TitleItemAt(p)) {
            SetCurrentSelected(titled);
            StartRename(titled);
            return;
        }
        if (FLoadingState == wsIdle && hit && OnPageDbClick)
            DispatchDbClickPageEvent(hit->Page());
        return;
    }
    if (!hit)
        hit = TitleItemAt(p);
    // The lists are searched only while no run is working; until then a click can select just a
    // page.
    TLinkLinePath *line = FLoadingState == wsIdle ? FLinkLines.FinLinkLinePath(p) : nullptr;
    FLineDrawingboard->SetSelectedLinkLinePath(line);
    // A line that is hit wins over the page under it and leaves the page selection as it was.
    if (!line)
        SetCurrentSelected(hit);
}

void TPageFlowChartContent::DispatchDbClickPageEvent(TBrimPage *APage)
{
    // Input is blocked at once, but the page opens from the event loop, after the mouse or key
    // handler has returned. With this as context, the call is dropped if the content is destroyed
    // first.
    FEnable = false;
    QTimer::singleShot(0, this, [this, APage] {
        if (OnPageDbClick)
            OnPageDbClick(APage);
    });
}

TPageFlowItem *TPageFlowChartContent::TitleItemAt(QPoint APoint) const
{
    // TitleRect is relative to the item, so it is moved by the item's position to match content
    // coordinates.
    for (const auto &item : FPageFlowItems)
        if (item->TitleRect().translated(item->pos()).contains(APoint))
            return item.get();
    return nullptr;
}

bool TPageFlowChartContent::StartRename(TPageFlowItem *AItem)
{
    if (!FEnable || !AItem || !AItem->Page() || !OnPageRename)
        return false;
    // Only one title field exists at a time; a field still open is closed and its text discarded.
    EndRename(false);
    FRenamedPage = AItem->Page();
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("Edt_PageTitle"));
    edit->setMaxLength(60);
    const QRect title = AItem->TitleRect().translated(AItem->pos()).toAlignedRect();
    const int h = std::max(edit->sizeHint().height(), 22);
    // The field is aligned to the title's bottom edge. QRect::bottom() is the last pixel inside,
    // hence the + 1: bottom 129 and height 22 give a top of 108.
    edit->setGeometry(title.left(), title.bottom() - h + 1, title.width(), h);
    edit->setText(FRenamedPage->Title());
    edit->selectAll();
    edit->installEventFilter(this);
    FTitleEditor = edit;
    // Return emits editingFinished as well, but by then EndRename has cleared FTitleEditor and the
    // second handler does nothing.
    connect(edit, &QLineEdit::returnPressed, this, [this] { EndRename(true); });
    connect(edit, &QLineEdit::editingFinished, this, [this] {
        // Leaving the field keeps what was typed, as a click elsewhere does in the tree.
        if (FTitleEditor && !FTitleEditor->hasFocus())
            EndRename(true);
    });
    edit->show();
    edit->raise();
    edit->setFocus(Qt::OtherFocusReason);
    return true;
}

void TPageFlowChartContent::EndRename(bool AKeep)
{
    QLineEdit *edit = FTitleEditor;
    TBrimPage *page = FRenamedPage;
    // Cleared before the field is hidden: hiding takes the focus away, which can emit
    // editingFinished and enter this method again.
    FTitleEditor = nullptr;
    FRenamedPage = nullptr;
    if (!edit)
        return;
    const QString typed = edit->text();
    edit->hide();
    // The call may come from the field's own signal, so the field cannot be deleted right here.
    edit->deleteLater();
    // Unchanged or blank text is not reported; other text is passed on as typed, with its outer
    // spaces.
    if (AKeep && page && typed != page->Title() && !typed.trimmed().isEmpty() && OnPageRename)
        OnPageRename(page, typed);
    for (const auto &item : FPageFlowItems)
        if (item->Page() == page)
            item->RefreshTitleParam();
    FLineDrawingboard->setFocus();
}

bool TPageFlowChartContent::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Qt sends ShortcutOverride first; accepting it makes Escape arrive here as a key press
    // instead of triggering a shortcut. The rename ends on the press.
    if (AWatched == FTitleEditor && (AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::ShortcutOverride)
        && static_cast<QKeyEvent *>(AEvent)->key() == Qt::Key_Escape) {
        // The key is the field's: it closes no view.
        AEvent->accept();
        if (AEvent->type() == QEvent::KeyPress)
            EndRename(false);
        return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TPageFlowChartContent::BoardContextMenu(QPointF APoint, QPoint AGlobal)
{
    if (!FEnable || !OnPageRename)
        return;
    const QPoint p(qRound(APoint.x()), qRound(APoint.y()));
    TPageFlowItem *item = TitleItemAt(p);
    // A title has priority over a picture; otherwise the first item whose picture contains the
    // point is taken.
    for (const auto &i : FPageFlowItems)
        if (!item && i->GetContentBoundRect().contains(p))
            item = i.get();
    if (!item)
        return;
    SetCurrentSelected(item);
    if (!FPageMenu) {
        FPageMenu = new QMenu(this);
        FPageMenu->setObjectName(QStringLiteral("Pop_FlowPage"));
    }
    FPageMenu->clear();
    QAction *rename = FPageMenu->addAction(MessageStrs[msgRename]);
    rename->setObjectName(QStringLiteral("Act_RenamePage"));
    rename->setShortcut(QKeySequence(Qt::Key_F2));
    // popup() returns at once, so the item may be gone by the time the entry is chosen; the
    // QPointer is then null.
    QPointer<TPageFlowItem> target(item);
    connect(rename, &QAction::triggered, this, [this, target] {
        if (target)
            StartRename(target);
    });
    FPageMenu->popup(AGlobal);
}

void TPageFlowChartContent::BoardKey(QKeyEvent *AEvent)
{
    if (!FEnable)
        return;
    if (AEvent->key() == Qt::Key_F2 && FCurrentSelected) {
        StartRename(FCurrentSelected);
        return;
    }
    QScrollBar *bar = FScrollBox->verticalScrollBar();
    const int h = FScrollBox->viewport()->height();
    switch (AEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FLoadingState == wsIdle && FCurrentSelected && OnPageDbClick)
            DispatchDbClickPageEvent(FCurrentSelected->Page());
        break;
    case Qt::Key_Escape:
        if (FLoadingState == wsIdle) {
            // Input is blocked before the close callback, so a repeated Escape does not ask again.
            FEnable = false;
            if (OnCloseEvent)
                OnCloseEvent(this);
        }
        break;
    case Qt::Key_PageUp: bar->setValue(bar->value() - h); break;
    case Qt::Key_PageDown: bar->setValue(bar->value() + h); break;
    case Qt::Key_Home: bar->setValue(0); break;
    // The scroll bar clamps the value to its range, here and in the page steps above.
    case Qt::Key_End: bar->setValue(height() - h); break;
    default: break;
    }
}

void TPageFlowChartContent::ParamsChanged(TParamChangeType AType)
{
    switch (AType) {
    case ctRepaint:
        update();
        FLineDrawingboard->update();
        break;
    case ctReload:
        ReloadPages();
        break;
    case ctMakeFlow:
        // This picks the page list anew from the visibility settings, whereas ctReload lays out
        // the existing items again.
        if (FDocument)
            LoadPages(FDocument, FParams.IsShowHidePage()
                                     ? FDocument->GetAllPages()
                                     : FDocument->GetAllPagesWithoutHide(FParams.IsShowHideChildPage()));
        break;
    case ctRefreshShell:
        if (FHasLoadPages)
            for (const auto &item : FPageFlowItems)
                item->RefreshDeviceShellParam();
        break;
    case ctRefreshPageTitle:
        if (FHasLoadPages)
            for (const auto &item : FPageFlowItems)
                item->RefreshTitleParam();
        break;
    default:
        throw std::runtime_error("UnKnown Error.");
    }
}

void TPageFlowChartContent::OnScrollViewResize()
{
    // A change in height alone leaves the rows as they are, so only the width is compared.
    if (FHasLoadPages && LayoutViewportSize().width() != FContentSize.width())
        FResizeChangedTimer.start();
}

void TPageFlowChartContent::OnScrollViewViewportChange() { FScrollTimer.start(); }

void TPageFlowChartContent::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Source mode writes the colour with its alpha instead of blending it, so a translucent
    // background replaces what was there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), QColor::fromRgba(FParams.BackgroundColor()));
}

QImage TPageFlowChartContent::RenderRect(const QRect &ARect)
{
    QImage image(ARect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The region's top left corner lands at the image's origin, so the image holds exactly ARect,
    // with the child widgets drawn.
    render(&p, QPoint(), QRegion(ARect), QWidget::DrawChildren);
    return image;
}
