#pragma once
// The flowchart as PNG pictures: the content cut into horizontal bands of at
// most 40,000,000 pixels, each drawn in tiles of at most 3000 x 3000 after
// the thumbnails of the tile were loaded, and written to its own file under
// a temporary name that replaces the file only when complete.
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class TPageFlowChartContent;

struct TFlowExportPlan
{
    static constexpr qint64 MaxBandPixels = 40000000;
    static constexpr int TileSize = 3000;

    qint64 Bands = 0;
    QList<QRect> BandRects;
    QStringList Files;

    // The bands of a content of AWidth x AHeight and their files: the chosen
    // name for one band, else "<name>_<n>.<ext>" beside it.
    static TFlowExportPlan Make(qint64 AWidth, qint64 AHeight, const QString &AFileName);
    // Tiles of a band, column by column, top to bottom.
    static QList<QRect> Tiles(const QRect &ABand);
};

enum class TFlowExportResult { erOk, erOutOfMemory, erWriteFailed };

// Runs one export on the UI thread, continuing after each tile's thumbnails
// were loaded; ADone gets the result and the files written.
void ExportFlowChartImages(TPageFlowChartContent *AContent, const QString &AFileName,
                           std::function<void(TFlowExportResult, QStringList)> ADone);
