/*
 * Exports a flowchart as one or more image files, working through it tile by tile.
 * ExportFlowChartImages makes the plan and waits for the content to finish loading. FlowExportStep
 * then requests the rows around one tile, and the callback draws that tile into the band picture
 * and calls the step again. The shared run record carries the position in Band and Tile and is
 * kept alive by the callbacks that capture it. A band is written and its picture released before
 * the next one is allocated. Success and failure both report through FlowExportFinish.
 */
#include "flowchart/UFlowChartExport.h"

#include "flowchart/UPageFlowChartContent.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <memory>

// A size of zero or less gives a plan without bands, which the caller must check for.
TFlowExportPlan TFlowExportPlan::Make(qint64 AWidth, qint64 AHeight, const QString &AFileName)
{
    TFlowExportPlan plan;
    if (AWidth <= 0 || AHeight <= 0)
        return plan;
    // In 64 bits: a large flowchart overflows 32.
    const qint64 pixels = AWidth * AHeight;
    // Rounds up: 10000 x 10000 is 100,000,000 pixels and gives 3 bands. Each is 3333 rows high,
    // and the last takes the remainder, from row 6666 with 3334 rows.
    plan.Bands = (pixels + MaxBandPixels - 1) / MaxBandPixels;
    const QFileInfo info(AFileName);
    if (plan.Bands == 1) {
        plan.BandRects.append(QRect(0, 0, int(AWidth), int(AHeight)));
        plan.Files.append(AFileName);
        return plan;
    }
    const int bandHeight = static_cast<int>(AHeight / plan.Bands);
    for (qint64 n = 0; n < plan.Bands; ++n) {
        const int top = static_cast<int>(n * bandHeight);
        const int h = n == plan.Bands - 1 ? static_cast<int>(AHeight) - top : bandHeight;
        plan.BandRects.append(QRect(0, top, int(AWidth), h));
        // With several bands "flow.png" becomes "flow_1.png", "flow_2.png" and so on.
        // completeBaseName cuts at the last dot, so "a.b.png" gives "a.b_1.png".
        plan.Files.append(info.dir().filePath(QStringLiteral("%1_%2.%3")
                                                  .arg(info.completeBaseName())
                                                  .arg(n + 1)
                                                  .arg(info.suffix())));
    }
    return plan;
}

QList<QRect> TFlowExportPlan::Tiles(const QRect &ABand)
{
    QList<QRect> tiles;
    // Rounds up, so a width of 7000 gives 3 columns; the last starts at 6000 and is cut to 1000.
    // QRect::right() is the last column inside, hence the + 1 below.
    const int columns = (ABand.width() + TileSize - 1) / TileSize;
    const int rows = (ABand.height() + TileSize - 1) / TileSize;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const int x = ABand.x() + c * TileSize;
            const int y = ABand.y() + r * TileSize;
            tiles.append(QRect(x, y, std::min(TileSize, ABand.right() + 1 - x), std::min(TileSize, ABand.bottom() + 1 - y)));
        }
    return tiles;
}

namespace {

struct TFlowExportRun
{
    // Becomes null when the content is destroyed, which can happen while a load is pending; each
    // step and callback tests it again.
    QPointer<TPageFlowChartContent> Content;
    TFlowExportPlan Plan;
    int Band = 0;
    QList<QRect> Tiles;
    int Tile = 0;
    QImage Picture;
    QStringList Written;
    std::function<void(TFlowExportResult, QStringList)> Done;
};

void FlowExportStep(const std::shared_ptr<TFlowExportRun> &ARun);

void FlowExportFinish(const std::shared_ptr<TFlowExportRun> &ARun, TFlowExportResult AResult)
{
    // Done is taken out before it is called, so a second finish would report nothing. Written also
    // names the bands saved before a failure.
    auto done = std::move(ARun->Done);
    ARun->Done = nullptr;
    if (done)
        done(AResult, ARun->Written);
}

bool FlowExportWrite(const QImage &AImage, const QString &AFile)
{
    TAtomicSaveFile out(AFile);
    // The suffix picks the format in lower case, so "Flow.PNG" is saved as "png"; a name without a
    // suffix is saved as PNG.
    const QByteArray format = QFileInfo(AFile).suffix().toLower().toLatin1();
    if (!out.open(QIODevice::WriteOnly) || !AImage.save(&out, format.isEmpty() ? "PNG" : format.constData()))
        return false;
    return out.commit();
}

void FlowExportStep(const std::shared_ptr<TFlowExportRun> &ARun)
{
    TPageFlowChartContent *content = ARun->Content;
    if (!content) {
        FlowExportFinish(ARun, TFlowExportResult::erWriteFailed);
        return;
    }
    // Tile 0 marks the start of a band: its tiles are listed and its picture is allocated. A null
    // picture means that the allocation failed.
    if (ARun->Tile == 0) {
        const QRect band = ARun->Plan.BandRects.at(ARun->Band);
        ARun->Tiles = TFlowExportPlan::Tiles(band);
        ARun->Picture = QImage(band.size(), QImage::Format_ARGB32);
        if (ARun->Picture.isNull()) {
            FlowExportFinish(ARun, TFlowExportResult::erOutOfMemory);
            return;
        }
        ARun->Picture.fill(Qt::transparent);
    }
    const QRect tile = ARun->Tiles.at(ARun->Tile);
    // One row more is requested on both sides, within the content. A tile of rows 3000 to 5999
    // asks for 2999 to 6001.
    const int top = std::max(0, tile.top() - 1);
    const int bottom = std::min(content->height(), tile.bottom() + 2);
    content->LoadDataByBaseLine(top, bottom, [ARun, tile] {
        TPageFlowChartContent *c = ARun->Content;
        if (!c) {
            FlowExportFinish(ARun, TFlowExportResult::erWriteFailed);
            return;
        }
        const QImage part = c->RenderRect(tile);
        if (part.isNull()) {
            FlowExportFinish(ARun, TFlowExportResult::erOutOfMemory);
            return;
        }
        {
            // The inner block ends the painter before the picture is saved or released. Source
            // mode copies the tile's pixels with their alpha instead of blending them.
            QPainter p(&ARun->Picture);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            const QRect band = ARun->Plan.BandRects.at(ARun->Band);
            // Tiles are in content coordinates, the picture starts at its band: a tile at row 3333
            // of a band starting there is drawn at row 0.
            p.drawImage(tile.topLeft() - band.topLeft(), part);
        }
        if (++ARun->Tile < ARun->Tiles.size()) {
            FlowExportStep(ARun);
            return;
        }
        const QString file = ARun->Plan.Files.at(ARun->Band);
        if (!FlowExportWrite(ARun->Picture, file)) {
            TLogger::GetInstance()->Error(QStringLiteral("Flowchart export: cannot write ") + file);
            FlowExportFinish(ARun, TFlowExportResult::erWriteFailed);
            return;
        }
        ARun->Written.append(file);
        // Frees the band's memory before the next step allocates again; Tile 0 makes that step
        // start a new band.
        ARun->Picture = QImage();
        ARun->Tile = 0;
        if (++ARun->Band < ARun->Plan.BandRects.size())
            FlowExportStep(ARun);
        else
            FlowExportFinish(ARun, TFlowExportResult::erOk);
    });
}

} // namespace

void ExportFlowChartImages(TPageFlowChartContent *AContent, const QString &AFileName,
                           std::function<void(TFlowExportResult, QStringList)> ADone)
{
    auto run = std::make_shared<TFlowExportRun>();
    run->Content = AContent;
    run->Plan = TFlowExportPlan::Make(AContent->width(), AContent->height(), AFileName);
    run->Done = std::move(ADone);
    // An empty content is reported from inside this call, before it returns. AContent itself must
    // not be null.
    if (run->Plan.BandRects.isEmpty()) {
        FlowExportFinish(run, TFlowExportResult::erWriteFailed);
        return;
    }
    AContent->WaitLoadingDone([run] { FlowExportStep(run); });
}
