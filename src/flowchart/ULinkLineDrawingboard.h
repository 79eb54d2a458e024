#pragma once
// The transparent layer over the flowchart content that paints the link
// lines and turns clicks into flowchart clicks.
#include "flowchart/UFlowChartParams.h"
#include "flowchart/UPageLinkLines.h"

#include <QPointF>
#include <QWidget>

#include <functional>

class QPainter;
class TBrimPage;

enum TClickType { mtClick, mtDbClick };

// Paints the lines of ALines as the board shows them.
void PaintDocumentLinkLines(QPainter &APainter, const TDocumentLinkLines &ALines, const TFlowChartParams &AParams,
                            TBrimPage *ACurrentPage, const TLinkLinePath *ASelected);

class TLinkLineDrawingboard : public QWidget
{
    Q_OBJECT

public:
    TLinkLineDrawingboard(QWidget *AOwner, TDocumentLinkLines *ADocumentLines);

    TFlowChartParams *Params() const { return FParams; }
    void SetParams(TFlowChartParams *AValue);
    TBrimPage *CurrentPage() const { return FCurrentPage; }
    void SetCurrentPage(TBrimPage *AValue);
    TLinkLinePath *SelectedLinkLinePath() const { return FSelectedLinkLinePath; }
    void SetSelectedLinkLinePath(TLinkLinePath *AValue);
    // While a routing run works the lists are not read.
    void SetLinesReadable(bool AValue);

    std::function<void(QPointF, TClickType)> OnDrawingboardClick;
    std::function<void(QKeyEvent *)> OnKeyDown;
    // A right click (or the menu key): the point on the board, the screen point.
    std::function<void(QPointF, QPoint)> OnContextMenu;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void contextMenuEvent(QContextMenuEvent *AEvent) override;

private:
    TDocumentLinkLines *FDocumentLines;
    TFlowChartParams *FParams = nullptr;
    TBrimPage *FCurrentPage = nullptr;
    TLinkLinePath *FSelectedLinkLinePath = nullptr;
    bool FLinesReadable = true;
};
