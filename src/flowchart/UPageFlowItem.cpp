/*
 * Lays out, paints and loads the picture of one flowchart page. SetPage takes over the page's size
 * and links, GetMeasureSize tells how much room the item needs, and RealignContent then places
 * title, bar, frame and picture in the rectangles that painting and RefreshLinkArea read. A load
 * runs from StartLoadPage to FinishLoad, either at once with a picture already there or later
 * through a render layer that reports to RenderDone. From start to finish the item is listed in
 * the content's loading tracker, which reports when the last one has left.
 */
#include "flowchart/UPageFlowItem.h"

#include "components/web/UShellBox.h"
#include "flowchart/UBrimQuickPreviewWorkerLayer.h"
#include "flowchart/UPageFlowChartContent.h"
#include "flowchart/UPageFlowDataHelper.h"
#include "pcommon/pages/UBrimComXmlProject.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "platform/PlatformCanvas.h"
#include "talvik/TalvikLogger.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <stdexcept>

namespace {

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int ItemRoundUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Paints a device frame without a scene.
class TFlowShellPainter : public TShellBox
{
public:
    using TShellBox::TShellBox;
    // The frame is drawn at the painter's current origin, so callers translate the painter first.
    void PaintOn(QPainter *APainter)
    {
        TCanvas canvas(APainter);
        Paint(canvas);
    }
};

TShellType ItemShellType(bool APhone) { return APhone ? stIOS : stIPad; }

TDirection ItemShellDirection(bool APortrait) { return APortrait ? SmVert : SmHori; }

// The title in as many lines as the rectangle holds: broken between words,
// inside a word only when it is wider than the line, the last line elided.
QStringList TitleLines(const QString &AText, const QFont &AFont, double AWidth, double AHeight)
{
    const QFontMetricsF fm(AFont);
    // A height of 35 with a line spacing of 13 holds 2 lines; a height below one line still gets
    // 1.
    const int maxLines = std::max(1, static_cast<int>(AHeight / fm.lineSpacing()));
    QTextLayout layout(AText, AFont);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(AWidth);
        // The last line allowed takes all the text that is left, not just what the layout would
        // put there, so the ellipsis appears whenever something is cut off.
        if (lines.size() == maxLines - 1) {
            lines << fm.elidedText(AText.mid(line.textStart()).simplified(), Qt::ElideRight, AWidth);
            break;
        }
        lines << AText.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

QImage FlowShellStylePicture(bool AFilled, bool ASideButtons, QSize ASize, qreal ADpr, quint32 ABackground,
                             quint32 ABorder, quint32 AScreenBorder)
{
    // The image has ASize times ADpr device pixels, but once the ratio is set the painter works in
    // logical pixels, so the sizes below are those of ASize.
    QImage picture(ASize * ADpr, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ADpr);
    picture.fill(Qt::transparent);
    TFlowShellPainter shell;
    shell.SetShellType(stIOS);
    shell.SetDirection(SmVert);
    shell.SetShowStatusBar(false);
    shell.SetScreenBorderStretchMode(bmEqualityMin);
    shell.SetShellBackground(ABackground);
    shell.SetShowVolumnButtons(ASideButtons);
    shell.SetShellStyle(AFilled ? sSimulation : sWireframe);
    shell.SetShellBorderColor(ABorder);
    shell.SetScreenBorderColor(AScreenBorder);
    // The frame as tall as the picture, its width as the phone's.
    QRectF screen;
    // The 9 by 16 content only supplies the proportions of the frame; the factor below brings it
    // to the real size.
    const QSizeF full = TShellBox::CalculateSizeByContentSize(QSizeF(9, 16), screen, stIOS, SmVert, false, bmEqualityMin);
    // Room at the sides for the buttons, which stand out of the body.
    const double k = std::min((ASize.width() - 14) / full.width(), (ASize.height() - 2) / full.height());
    // The smaller factor wins, so at least 7 pixels stay free at each side and 1 above and below.
    const QSizeF size(full.width() * k, full.height() * k);
    shell.SetSize(float(size.width()), float(size.height()));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate((ASize.width() - size.width()) / 2, (ASize.height() - size.height()) / 2);
    shell.PaintOn(&p);
    if (ASideButtons) {
        // At this size the shell's own side buttons are thinner than a
        // pixel: the tile draws them as the view shows them on a large page.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(ABorder));
        const double h = size.height();
        const double w = 2;
        // The painter's origin is the frame's corner here: one button starts at the right edge,
        // and the three on the left lie at negative x, within the room kept free.
        p.drawRoundedRect(QRectF(size.width(), h * 0.22, w, h * 0.1), 1, 1);
        for (const double top : {0.14, 0.24, 0.34})
            p.drawRoundedRect(QRectF(-w, h * top, w, h * 0.07), 1, 1);
    }
    return picture;
}

// ---------------------------------------------------------------- loading tracker

void TPageFlowLoading::Add(TPageFlowItem *AItem)
{
    // An item is listed once however often it is added, so a single Remove is enough to take it
    // out.
    if (AItem && !FList.contains(AItem))
        FList.append(AItem);
}

void TPageFlowLoading::Remove(TPageFlowItem *AItem)
{
    // The check runs even if the item was not listed, so OnLoadDone can be called more than once,
    // also while an item is being destroyed.
    FList.removeOne(AItem);
    CheckDone();
}

void TPageFlowLoading::AfterLoading()
{
    // Closes what BeforeLoading opened. While a pass is open, items that finish at once do not
    // report: three pictures taken from the cache in one pass give one OnLoadDone, here, instead
    // of three.
    --FCounting;
    CheckDone();
}

void TPageFlowLoading::CheckDone()
{
    if (IsLoadDone() && OnLoadDone)
        OnLoadDone();
}

// ---------------------------------------------------------------- item

TPageFlowTitle::TPageFlowTitle(TPageFlowItem *AItem, QWidget *AContent) : QWidget(AContent), FItem(AItem)
{
    // Mouse events pass through to the content below. The title stays hidden until RealignContent
    // gives it a place.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("PageFlowTitle"));
    hide();
}

void TPageFlowTitle::paintEvent(QPaintEvent *)
{
    TBrimPage *page = FItem->Page();
    if (!page)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(FItem->IsSelected() ? 13 : 11);
    font.setBold(FItem->IsSelected());
    p.setFont(font);
    p.setPen(QColor::fromRgba(FItem->Content()->Params()->PageTitleColor()));
    // Broken between words, centred, the last line at the bottom.
    const QStringList lines = TitleLines(page->Title(), font, width(), height());
    const double lineHeight = QFontMetricsF(font).lineSpacing();
    // Two lines of 14 in a height of 35 start at 7 and end at the lower edge.
    QRectF lineRect(0, height() - lineHeight * lines.size(), width(), lineHeight);
    for (const QString &line : lines) {
        p.drawText(lineRect, Qt::AlignHCenter | Qt::AlignVCenter, line);
        lineRect.translate(0, lineHeight);
    }
}

TPageFlowItem::TPageFlowItem(TPageFlowChartContent *AContent) : QWidget(nullptr), FContent(AContent)
{
    if (!AContent)
        throw std::logic_error("a flowchart item needs its content");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("PageFlowItem"));
    // The title is a child of the content, which may delete it before the item goes; the guarded
    // pointer then becomes null.
    FTitleView = new TPageFlowTitle(this, AContent);
}

TPageFlowItem::~TPageFlowItem()
{
    // Qt does not delete the title together with the item, as it has another parent. Then the
    // layer loses its callback before it is deleted, so it cannot call into an item that is being
    // destroyed. The content must still exist for the last step.
    delete FTitleView.data();
    if (FPageLayer) {
        FPageLayer->OnLoadDoneEvent = nullptr;
        delete FPageLayer;
    }
    FContent->Loading()->Remove(this);
}

void TPageFlowItem::SetPage(TBrimPage *AValue)
{
    FPage = AValue;
    FOrginalLinkAreaList.clear();
    FPageSize = QSize();
    if (!FPage)
        return;
    if (const TBrimPageDocument *doc = FPage->PageDocument()) {
        FPageSize = doc->PageSize();
        FPhone = doc->BrimPlatform() == MtMobile;
        FPortrait = doc->ScreenOrientation() == MoPortrait;
    }
    // A cached page brings its links along, which saves building the document.
    if (const TFlowChartImageItem *cached = FContent->ImageCache()->Query(FPage)) {
        FOrginalLinkAreaList.append(cached->LinkAreas());
        return;
    }
    // A page whose document cannot be read is still shown, only without links. A document built
    // here is kept for StartLoadPage to render from.
    try {
        EnsureXmlDocument();
        if (FXmlDocument)
            ReadPageLinkAreas(FOrginalLinkAreaList, FXmlDocument.get());
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Warn(QStringLiteral("Flowchart: links of page %1 not read: %2")
                                         .arg(FPage->ID(), QString::fromUtf8(e.what())));
    }
}

// Builds the document once and may throw. Without a page or a content document it stays null, so
// callers test FXmlDocument afterwards.
void TPageFlowItem::EnsureXmlDocument()
{
    if (!FXmlDocument && FPage && FContent->Document())
        FXmlDocument = CreatePageFlowDocument(FContent->Document(), FPage);
}

QSize TPageFlowItem::GetPageLayerSize() const
{
    const QSize page = FPageSize;
    const double scale = FContent->Params()->PageScale();
    // A page 375 wide at scale 0.5 gives 187.5, hence 188.
    return QSize(ItemRoundUp(page.width() * scale), ItemRoundUp(page.height() * scale));
}

QSizeF TPageFlowItem::ShellSizeFor(const QSizeF &AContent, QRectF &AScreen) const
{
    return TShellBox::CalculateSizeByContentSize(AContent, AScreen, ItemShellType(FPhone), ItemShellDirection(FPortrait),
                                                 false, bmEqualityMin);
}

QSize TPageFlowItem::GetMeasureSize() const
{
    if (!FPage)
        throw std::logic_error("a flowchart item is measured without a page");
    const TFlowChartParams *params = FContent->Params();
    const QSize L = GetPageLayerSize();
    QSize outer = L;
    if (params->IsShowDeviceShell()) {
        QRectF screen;
        const QSizeF s = ShellSizeFor(QSizeF(L), screen);
        outer = QSize(ItemRoundUp(s.width()), ItemRoundUp(s.height()));
    }
    // An item narrower than the project's default page is widened by the difference and keeps the
    // extra width of its frame. With a default of 200, a page of 150 and a frame of 170, the item
    // becomes 200 - 150 + 170 = 220 wide.
    const double defaultWidth = FContent->ProjectPageSize().width() * double(params->PageScale());
    if (defaultWidth > L.width())
        outer.setWidth(static_cast<int>(defaultWidth - L.width() + outer.width()));
    // The 48 are the rows RealignContent lays out above the picture: title 35, gap 4, bar 3, gap
    // 6. The index title adds 12. Change both places together, or the picture no longer fits the
    // item.
    outer.setHeight(outer.height() + 48 + (params->IsShowPageIndexTitle() ? 12 : 0));
    return outer;
}

// Works from the item's current width and position, so the item must be sized and moved before
// this call. RefreshLinkArea depends on the results and has to follow.
void TPageFlowItem::RealignContent()
{
    const TFlowChartParams *params = FContent->Params();
    const double w = width();
    double y = 0;
    if (params->IsShowPageIndexTitle()) {
        FIndexTitleRect = QRectF(0, 0, w, 12);
        y = 12;
    } else {
        FIndexTitleRect = QRectF();
    }
    // A narrow item's title is wider than the item and centred on it.
    FTitleRect = w <= 120 ? QRectF((w - 120) / 2, y, 120, 35) : QRectF(0, y, w, 35);
    y += 35 + 4;
    // A narrow item keeps 4 pixels free on both sides of the bar: a width of 50 gives a bar of 42.
    const double barWidth = w <= 60 ? w - 8 : 60;
    FSelectedLayout = QRectF((w - barWidth) / 2, y, barWidth, 3);
    y += 3 + 6;
    const QSize L = GetPageLayerSize();
    if (params->IsShowDeviceShell()) {
        QRectF screen;
        const QSizeF s = ShellSizeFor(QSizeF(L), screen);
        FDisplay = QRectF(QPointF(0, y), s);
        FScreen = screen;
    } else {
        FDisplay = QRectF(QPointF(0, y), QSizeF(L));
        FScreen = QRectF();
    }
    // The screen is given relative to the frame's corner. Without a frame it is empty and its
    // corner is (0, 0), so the picture fills the display area.
    FImagePos = FScreen.topLeft();
    if (FTitleView) {
        // The title view lives in content coordinates, hence the shift by the item's position.
        // Flooring matters left of zero: an item 105 wide at x 0 has its title at -7.5, which
        // becomes -8, where truncation would give -7.
        const QRectF r = FTitleRect.translated(pos());
        FTitleView->setGeometry(int(std::floor(r.x())), int(std::floor(r.y())), int(r.width()), int(r.height()));
        // Hiding or showing the item does not reach the title by itself; it follows at the next
        // realignment.
        FTitleView->setVisible(!isHidden());
        FTitleView->update();
    }
    update();
}

void TPageFlowItem::RefreshTitleParam()
{
    // The title is a widget of its own, so updating the item alone would leave it in the old font
    // or colour.
    if (FTitleView)
        FTitleView->update();
    update();
}

void TPageFlowItem::RefreshLinkArea()
{
    // Each part is truncated by itself before adding: 10, 0.7 and 0.6 give 10, not 11.
    const QPoint origin(static_cast<int>(x()) + static_cast<int>(FDisplay.x()) + static_cast<int>(FImagePos.x()),
                        static_cast<int>(y()) + static_cast<int>(FDisplay.y()) + static_cast<int>(FImagePos.y()));
    const double s = FContent->Params()->PageScale();
    FLinkAreaList.clear();
    for (const TLinkArea &a : FOrginalLinkAreaList) {
        // The edges are scaled and cut to whole pixels before the shift, so a link keeps its size
        // wherever the item stands. A left edge of 25 at scale 0.5 becomes 12.
        const TFlowRect r(static_cast<int>(a.Rect.Left * s), static_cast<int>(a.Rect.Top * s),
                          static_cast<int>(a.Rect.Right * s), static_cast<int>(a.Rect.Bottom * s));
        FLinkAreaList.append({r.Offset(origin.x(), origin.y()), a.PageID});
    }
}

QRect TPageFlowItem::GetContentBoundRect() const
{
    const QRectF r = FDisplay.translated(pos());
    // A QRect made from two corners includes the second one. Taking off one pixel keeps the width
    // at right minus left: edges 10 and 110 give 100, not 101.
    return QRect(QPoint(qRound(r.left()), qRound(r.top())), QPoint(qRound(r.right()), qRound(r.bottom())) - QPoint(1, 1));
}

TFlowRect TPageFlowItem::GetContentActualRect() const
{
    // A right edge at 110.6 becomes 110 here but 111 in GetContentBoundRect, so the two results
    // are not interchangeable.
    const QRectF r = FDisplay.translated(pos());
    return TFlowRect(static_cast<int>(r.left()), static_cast<int>(r.top()), static_cast<int>(r.right()),
                     static_cast<int>(r.bottom()));
}

void TPageFlowItem::Select()
{
    FSelected = true;
    RefreshTitleParam();
}

void TPageFlowItem::SelNone()
{
    FSelected = false;
    RefreshTitleParam();
}

void TPageFlowItem::StartLoadPage()
{
    if (FStates.contains(wsLoading))
        return;
    FContent->Loading()->Add(this);
    // Replacing the whole set also drops a cancel mark left by RecylePage, which would otherwise
    // make this load end as cancelled.
    FStates = {wsLoading};
    if (!FImage.isNull()) {
        FinishLoad();
        return;
    }
    const QImage cached = FContent->ImageCache()->QueryBitmap(FPage);
    if (!cached.isNull()) {
        FImage = cached;
        // The reduced copy must go whenever FImage changes: painting compares only its size and
        // would go on showing the old picture.
        FScaledImage = QImage();
        FinishLoad();
        return;
    }
    try {
        EnsureXmlDocument();
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Warn(QStringLiteral("Flowchart: page %1 not rendered: %2")
                                         .arg(FPage ? FPage->ID() : QString(), QString::fromUtf8(e.what())));
    }
    // With nothing to render the load still has to finish, or the tracker would wait for this item
    // forever. The item then counts as loaded and paints a white area.
    if (!FXmlDocument) {
        FinishLoad();
        return;
    }
    FPageLayer = new TBrimQuickPreviewWorkerLayer();
    FPageLayer->LoadPageData(FPage);
    // The callback is set before the start, so a layer that finishes at once is not missed. The
    // item goes on owning the document and releases it only after the layer has reported or been
    // stopped.
    FPageLayer->OnLoadDoneEvent = [this](TBrimQuickPreviewWorkerLayer *ALayer) { RenderDone(ALayer); };
    FPageLayer->StartCreateComponent(FXmlDocument.get());
}

void TPageFlowItem::RenderDone(TBrimQuickPreviewWorkerLayer *ALayer)
{
    if (!FStates.contains(wsCancelLoading)) {
        FImage = ALayer->Snapshot();
        FScaledImage = QImage();
        // An empty snapshot is not cached, so a later start renders the page again.
        if (!FImage.isNull())
            FContent->ImageCache()->Put(FPage, FImage, FOrginalLinkAreaList);
    }
    ALayer->OnLoadDoneEvent = nullptr;
    // This runs inside a call made by the layer, so the layer may only be deleted once control is
    // back in the event loop.
    ALayer->deleteLater();
    if (FPageLayer == ALayer)
        FPageLayer = nullptr;
    FinishLoad();
}

// The common end of a load. A cancelled one returns to the unloaded state. The state is set before
// the item leaves the tracker, because leaving may call OnLoadDone, whose handler should find the
// item finished.
void TPageFlowItem::FinishLoad()
{
    FXmlDocument.reset();
    const bool cancelled = FStates.contains(wsCancelLoading);
    FStates = {cancelled ? wsNoneLoad : wsLoaded};
    FContent->Loading()->Remove(this);
    update();
}

void TPageFlowItem::EndLoadPage()
{
    if (!FStates.contains(wsLoading))
        return;
    // FinishLoad reads this mark and returns the item to the unloaded state.
    FStates.insert(wsCancelLoading);
    // Leaving never waits for a render: the layer is stopped and dropped now.
    if (TBrimQuickPreviewWorkerLayer *layer = FPageLayer) {
        FPageLayer = nullptr;
        // Cleared before stopping, so a report sent while the layer stops does not reach
        // RenderDone and finish the load twice.
        layer->OnLoadDoneEvent = nullptr;
        layer->StopCreateComponent();
        layer->deleteLater();
        FinishLoad();
    }
}

// Gives up the picture to free its memory, whatever state the item is in; the next StartLoadPage
// fetches it from the cache or renders it again.
void TPageFlowItem::RecylePage()
{
    FStates = {wsNoneLoad, wsCancelLoading};
    FImage = QImage();
    FScaledImage = QImage();
    if (TBrimQuickPreviewWorkerLayer *layer = FPageLayer) {
        FPageLayer = nullptr;
        layer->OnLoadDoneEvent = nullptr;
        layer->StopCreateComponent();
        layer->deleteLater();
        FXmlDocument.reset();
        // Only a load with a running layer is still in the tracker at this point; the others left
        // it within StartLoadPage.
        FContent->Loading()->Remove(this);
    }
    update();
}

void TPageFlowItem::paintEvent(QPaintEvent *)
{
    if (!FPage)
        return;
    const TFlowChartParams *params = FContent->Params();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(FSelected ? 13 : 11);
    font.setBold(FSelected);
    p.setFont(font);
    if (!FIndexTitleRect.isEmpty()) {
        p.setPen(QColor::fromRgba(params->PageIndexTitleColor()));
        p.drawText(FIndexTitleRect, Qt::AlignCenter | Qt::TextWordWrap, FPage->IndexTitle());
    }
    if (FSelected)
        p.fillRect(FSelectedLayout, QColor::fromRgba(params->PageSelectedBorderColor()));
    if (params->IsShowDeviceShell()) {
        // The frame is set up anew from the parameters at each paint, so a changed frame look
        // needs no more than an update, as long as the sizes stay the same.
        TFlowShellPainter shell;
        shell.SetShellType(ItemShellType(FPhone));
        shell.SetDirection(ItemShellDirection(FPortrait));
        shell.SetShowStatusBar(false);
        shell.SetScreenBorderStretchMode(bmEqualityMin);
        shell.SetShellBackground(params->ShellBackgroundColor());
        shell.SetShowVolumnButtons(params->ShellIsShowVolumnButtons());
        shell.SetShellStyle(params->ShellStyle());
        shell.SetShellBorderColor(params->ShellBorderColor());
        shell.SetScreenBorderColor(params->ShellScreenBorderColor());
        shell.SetScreenBorderVisible(params->ShellScreenBorderVisible());
        shell.SetSize(FDisplay.width(), FDisplay.height());
        p.save();
        p.translate(FDisplay.topLeft());
        shell.PaintOn(&p);
        p.restore();
    }
    const QRectF target = PageImageRect();
    if (!FImage.isNull()) {
        // A strong reduction averages the pixels: sampled, thin lines and
        // small texts of the page vanish and the page looks empty.
        if (FScaledImage.size() != target.size().toSize())
            FScaledImage = FImage.scaled(target.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The reduced copy is reused until the target size changes, so ordinary repaints do not
        // scale again.
        p.drawImage(target.topLeft(), FScaledImage);
    } else {
        p.fillRect(target, Qt::white);
    }
}
