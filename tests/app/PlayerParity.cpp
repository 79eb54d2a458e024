/*
 * Compares a page drawn by the editor's preview with the same page drawn by the exported player in
 * a headless browser. A test exports the project, takes one frame from each side in the same pixel
 * format, and passes both to SameFrame, which counts differing pixels and keeps pictures of a
 * failure. Text can be compared more loosely through the rows and columns its dark pixels cover.
 * The point helpers turn a page position into viewport or browser window coordinates, so that both
 * sides can be addressed at the same spot.
 */
#include "PlayerParity.h"

#include "editor/UBrimPageWorker.h"
#include "support/HeadlessBrowser.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace brim::test {

// Answers null for a missing worker, a missing scene or a scene without a view, and the callers
// test for that.
QGraphicsView *PreviewView(TBrimPageWorker *AWorker)
{
    return AWorker && AWorker->scene() && !AWorker->scene()->views().isEmpty() ? AWorker->scene()->views().first()
                                                                              : nullptr;
}

// Without a view the answer is (0, 0), which can also be a real position, so callers that must
// tell them apart check PreviewView first.
QPoint PreviewViewportPoint(TBrimPageWorker *AWorker, QPointF APagePoint)
{
    QGraphicsView *view = PreviewView(AWorker);
    return view ? view->mapFromScene(AWorker->Content()->LocalToAbsolute(APagePoint)) : QPoint();
}

QImage PreviewPageFrame(TBrimPageWorker *AWorker)
{
    QGraphicsView *view = PreviewView(AWorker);
    if (!view)
        return QImage();
    // Pending layout and paint events are handled first, so the picture shows the page's current
    // state.
    QApplication::processEvents();
    const QPoint topLeft = PreviewViewportPoint(AWorker, QPointF(0, 0));
    // Page units are taken as viewport pixels, so the frame covers exactly the page only when the
    // view is not scaled.
    const QSize size(qRound(AWorker->Content()->Width()), qRound(AWorker->Content()->Height()));
    return view->viewport()->grab(QRect(topLeft, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Adds the page point to the screen element's place in the window: with the element at (100, 20),
// page point (5, 5) becomes (105, 25). A missing coordinate counts as 0.
QPointF PlayerWindowPoint(THeadlessBrowser &ABrowser, QPointF APagePoint)
{
    const QJsonObject r = ABrowser
                              .Eval(QStringLiteral("(function(){var r=document.querySelector('.brim-screen')"
                                                   ".getBoundingClientRect();return {x:r.left,y:r.top};})()"))
                              .toObject();
    return QPointF(r.value(QStringLiteral("x")).toDouble(), r.value(QStringLiteral("y")).toDouble()) + APagePoint;
}

// A picture that fails to decode is caught in the script, so it cannot reject the wait for all the
// others.
QImage PlayerPageFrame(THeadlessBrowser &ABrowser)
{
    // Pictures that changed are decoded before the page is captured.
    ABrowser.Eval(QStringLiteral("Promise.all(Array.prototype.map.call(document.querySelectorAll('.brim-screen img'),"
                                 "function (i) { return i.decode ? i.decode().catch(function () {}) : 0; }))"));
    ABrowser.WaitFor(QStringLiteral("brimPlayer.picturesReady()"), 10000);
    return ABrowser.ScreenshotOf(QStringLiteral(".brim-screen")).convertToFormat(QImage::Format_ARGB32);
}

// Counts the pixels in which a colour or alpha channel differs by more than the tolerance, leaving
// out those near an edge, where renderers smooth differently. The answer is -1 for empty pictures
// or unequal sizes, and ADifference is then left untouched.
int DifferingPixels(const QImage &A, const QImage &B, int ATolerance, QImage *ADifference)
{
    if (A.size() != B.size() || A.isNull())
        return -1;
    const QImage a = A.convertToFormat(QImage::Format_ARGB32);
    const QImage b = B.convertToFormat(QImage::Format_ARGB32);
    const int w = a.width(), h = a.height();
    // Edges: a pixel whose neighbour differs clearly from it, in either picture.
    QImage edge(w, h, QImage::Format_Grayscale8);
    edge.fill(0);
    // Marks the left or upper pixel of each pair whose grey values differ by more than the
    // tolerance. Marks from both pictures add up in the same mask.
    const auto markEdges = [&](const QImage &AImage) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int g = qGray(AImage.pixel(x, y));
                const bool right = x + 1 < w && std::abs(g - qGray(AImage.pixel(x + 1, y))) > ATolerance;
                const bool down = y + 1 < h && std::abs(g - qGray(AImage.pixel(x, y + 1))) > ATolerance;
                if (right || down)
                    edge.scanLine(y)[x] = 255;
            }
    };
    markEdges(a);
    markEdges(b);
    // The reach is wider to the right because the mark sits on the left pixel of a pair: a step
    // between columns 10 and 11 marks column 10, and columns 8 to 11 are left out.
    const auto nearEdge = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 2; ++dx) {
                const int ex = x + dx, ey = y + dy;
                if (ex >= 0 && ey >= 0 && ex < w && ey < h && edge.constScanLine(ey)[ex])
                    return true;
            }
        return false;
    };
    QImage diff;
    if (ADifference) {
        diff = a.copy();
        // The first picture is faded towards white so that the red pixels stand out. The temporary
        // painter ends with this statement, before pixels are set directly.
        QPainter(&diff).fillRect(diff.rect(), QColor(255, 255, 255, 200));
    }
    int count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The largest channel difference decides: with a tolerance of 32, a green value of 100
            // against 140 counts even if all else is equal.
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (d <= ATolerance || nearEdge(x, y))
                continue;
            ++count;
            if (ADifference)
                diff.setPixel(x, y, 0xFFFF0000);
        }
    if (ADifference)
        *ADifference = diff;
    return count;
}

// Groups consecutive rows containing dark pixels, grey below 128, into lines with their outer
// bounds. Ink in rows 5 to 7 and in row 10 gives two lines, 5-7 and 10-10.
QList<TInkLine> InkLines(const QImage &AImage, const QRect &AArea)
{
    const QImage image = AImage.convertToFormat(QImage::Format_ARGB32);
    // Clipping keeps pixel() inside the picture; an area wholly outside gives an empty list.
    const QRect area = AArea.intersected(image.rect());
    QList<TInkLine> lines;
    bool inLine = false;
    for (int y = area.top(); y <= area.bottom() + 1; ++y) {
        int left = -1, right = -1;
        if (y <= area.bottom())
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    if (left < 0)
                        left = x;
                    right = x;
                }
        if (left >= 0) {
            if (!inLine)
                lines.append(TInkLine{y, y, left, right});
            TInkLine &line = lines.last();
            line.Bottom = y;
            line.Left = std::min(line.Left, left);
            line.Right = std::max(line.Right, right);
        }
        // A row without ink ends the line, so the next inked row starts a new one.
        inLine = left >= 0;
    }
    return lines;
}

bool SameInkLines(const QImage &A, const QImage &B, const QRect &AArea, int ATolerance, QString *AMessage)
{
    const QList<TInkLine> a = InkLines(A, AArea), b = InkLines(B, AArea);
    const auto text = [](const QList<TInkLine> &ALines) {
        QStringList out;
        for (const TInkLine &l : ALines)
            out << QStringLiteral("rows %1-%2 columns %3-%4").arg(l.Top).arg(l.Bottom).arg(l.Left).arg(l.Right);
        return out.join(QStringLiteral("; "));
    };
    // Unequal line counts already decide the answer, and the loop then never indexes the shorter
    // list.
    bool same = a.size() == b.size();
    for (int i = 0; same && i < a.size(); ++i)
        same = std::abs(a[i].Top - b[i].Top) <= ATolerance && std::abs(a[i].Bottom - b[i].Bottom) <= ATolerance &&
               std::abs(a[i].Left - b[i].Left) <= ATolerance && std::abs(a[i].Right - b[i].Right) <= ATolerance;
    if (AMessage)
        *AMessage = QStringLiteral("first: %1\nsecond: %2").arg(text(a), text(b));
    return same;
}

QString ExportHtmlFolder(const QString &AProject, const QString &AOut, QString *ALog)
{
    QProcess p;
    // Error output goes into the same log, in the order it was written.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BRIMTOOL_EXE),
            {QStringLiteral("export"), QStringLiteral("html"), AProject, QStringLiteral("--out"), AOut, QStringLiteral("--folder")});
    // Waits up to five minutes; false also covers a program that did not start. The log is read
    // before the result is judged, so a failed export still leaves its output.
    const bool done = p.waitForFinished(300000);
    if (ALog)
        *ALog = QString::fromUtf8(p.readAll());
    if (!done || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    // The tool is expected to create one folder in AOut. A folder left from an earlier export
    // makes two, and the answer is then empty, so AOut should start without any.
    const QStringList folders = QDir(AOut).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return folders.size() == 1 ? QDir(AOut).filePath(folders.first() + QStringLiteral("/index.html")) : QString();
}

bool SameFrame(const QImage &APreview, const QImage &APlayer, const QString &AName, QString *AMessage)
{
    QImage diff;
    const int differing = DifferingPixels(APreview, APlayer, 32, &diff);
    // A thousandth of the page: a few stray pixels where the two renderers
    // resample a moving or turned picture differently.
    const int allowed = APreview.width() * APreview.height() / 1000;
    // The lower bound matters because -1, for unequal sizes, would otherwise pass as below the
    // limit. A 375 x 812 page allows 304 pixels.
    const bool same = differing >= 0 && differing <= allowed;
    const QString dir = QStringLiteral(BRIM_SCREENSHOT_DIR "/parity");
    QDir().mkpath(dir);
    if (!same) {
        APreview.save(dir + u'/' + AName + QStringLiteral("-preview.png"));
        APlayer.save(dir + u'/' + AName + QStringLiteral("-player.png"));
        // There is no difference picture when the sizes did not match.
        if (!diff.isNull())
            diff.save(dir + u'/' + AName + QStringLiteral("-diff.png"));
    }
    if (AMessage)
        *AMessage = differing < 0 ? QStringLiteral("%1: sizes differ (%2x%3 and %4x%5)")
                                        .arg(AName)
                                        .arg(APreview.width())
                                        .arg(APreview.height())
                                        .arg(APlayer.width())
                                        .arg(APlayer.height())
                                  : QStringLiteral("%1: %2 pixels differ (at most %3)").arg(AName).arg(differing).arg(allowed);
    return same;
}

} // namespace brim::test
