#pragma once
// A square of 3 x 3 buttons for choosing a point of a component: the anchor
// of a resize or scale, or the centre of a rotation.
#include <QWidget>

#include <array>
#include <functional>

enum TPointType : int {
    ptTopLeft,
    ptTop,
    ptTopRight,
    ptLeft,
    ptCenter,
    ptRight,
    ptBottomLeft,
    ptBottom,
    ptBottomRight
};
enum TPointButtonsLayoutMode : int { plBorder, plCorner, plAll };
enum TPointButtonsMode : int { pbArrow, pbRotate };

class TPointButton : public QWidget
{
    Q_OBJECT
public:
    TPointButton(QWidget *AParent, TPointType APointType);
    TPointType PointType() const { return FPointType; }
    void SetPointType(TPointType AValue);
    TPointType SelPointType() const { return FSelPointType; }
    void SetSelPointType(TPointType AValue);
    TPointButtonsMode ButtonsMode() const { return FButtonsMode; }
    void SetButtonsMode(TPointButtonsMode AValue);
    QString HintText() const { return FHintText; }
    void SetHintText(const QString &AValue);
    // Corner-mode arrows run along an edge between two corners.
    TPointButtonsLayoutMode LayoutMode = plAll;
    std::function<void(TPointButton *)> OnClick;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    TPointType FPointType;
    TPointType FSelPointType = ptCenter;
    TPointButtonsMode FButtonsMode = pbArrow;
    QString FHintText;
};

class TPointPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TPointPanel(QWidget *AParent = nullptr);

    TPointType SelPointType() const { return FSelPointType; }
    // Raises "Error SelPointType Params" for a point the layout mode hides.
    void SetSelPointType(TPointType AValue);
    TPointButtonsLayoutMode ButtonsLayoutMode() const { return FButtonsLayoutMode; }
    void SetButtonsLayoutMode(TPointButtonsLayoutMode AValue);
    TPointButtonsMode ButtonsMode() const { return FButtonsMode; }
    void SetButtonsMode(TPointButtonsMode AValue);
    TPointButton *Button(TPointType APoint) const { return FButtons[size_t(APoint)]; }
    // Whether the point may be selected in the layout mode.
    static bool IsValidPoint(TPointButtonsLayoutMode AMode, TPointType APoint);
    std::function<void(QObject *Sender)> OnChange;

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void ButtonClicked(TPointButton *AButton);
    void UpdateButtonsVisible();
    void LayoutButtons();

    TPointType FSelPointType = ptCenter;
    TPointButtonsLayoutMode FButtonsLayoutMode = plAll;
    TPointButtonsMode FButtonsMode = pbArrow;
    std::array<TPointButton *, 9> FButtons{};
};
