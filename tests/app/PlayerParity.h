#pragma once
// One prototype seen twice: the page as the program's preview shows it and
// as the HTML package's player shows it in a browser, and how far apart the
// two pictures are.
#include <QImage>
#include <QList>
#include <QRect>
#include <QPointF>
#include <QString>

class QGraphicsView;
class TBrimPageWorker;
class THeadlessBrowser;

namespace brim::test {

// The page area of the preview as the view shows it (the page at 100 %).
QImage PreviewPageFrame(TBrimPageWorker *AWorker);
// Where a page point lies in the view's viewport.
QPoint PreviewViewportPoint(TBrimPageWorker *AWorker, QPointF APagePoint);
QGraphicsView *PreviewView(TBrimPageWorker *AWorker);

// The page area of the player once every picture on it is decoded.
QImage PlayerPageFrame(THeadlessBrowser &ABrowser);
// Where a page point lies in the browser's window.
QPointF PlayerWindowPoint(THeadlessBrowser &ABrowser, QPointF APagePoint);

// Pixels that differ by more than ATolerance in a channel, leaving out the
// pixels next to an edge in either picture (antialiasing of text and shapes
// lands on slightly different pixels in the two renderers); -1 when the
// sizes differ. ADifference (if given) gets the picture of the differences.
int DifferingPixels(const QImage &A, const QImage &B, int ATolerance, QImage *ADifference = nullptr);

// A line of text in a picture: a run of rows holding dark pixels, with the
// leftmost and rightmost dark column of the run.
struct TInkLine
{
    int Top = 0, Bottom = 0, Left = 0, Right = 0;
};
// The lines of dark text within an area of a picture, top to bottom. Edge
// tolerant comparisons leave text out; where a word wraps shows here.
QList<TInkLine> InkLines(const QImage &AImage, const QRect &AArea);
// Whether two pictures hold the same lines of text in the area, each within
// ATolerance pixels on every side; AMessage (if given) says where not.
bool SameInkLines(const QImage &A, const QImage &B, const QRect &AArea, int ATolerance, QString *AMessage = nullptr);

// The HTML package of a project written by brimtool into a folder; the path
// of its index.html, empty with ALog set when the tool failed.
QString ExportHtmlFolder(const QString &AProject, const QString &AOut, QString *ALog = nullptr);

// Compares two pictures of the same moment; on a mismatch both and their
// differences are saved into the screenshots folder under the name. True
// when at most a small share of pixels differ.
bool SameFrame(const QImage &APreview, const QImage &APlayer, const QString &AName, QString *AMessage = nullptr);

} // namespace brim::test
