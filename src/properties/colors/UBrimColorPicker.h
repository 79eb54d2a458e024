#pragma once
// Taking a colour from the main window: the window is frozen into a picture
// that covers it, an information box shows a magnified view around the
// mouse with the colour and position under it; a left click takes the
// colour, any other click or Escape cancels.
#include "libs/vxcoms/VXControls.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class TPickPanel;

class TMagnifier : public QWidget
{
    Q_OBJECT
public:
    explicit TMagnifier(QWidget *parent = nullptr);

    // The frozen picture (null: nothing is drawn).
    QImage BmpData;
    QPoint MousePos() const { return FMousePos; }
    void SetMousePos(QPoint p);

    QImage MakeScreenshotWithNotScenceScale();
    QImage MakeScreenshotScaleSize(QSizeF AScale);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPoint FMousePos;
};

class TPickPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TPickPanel(QWidget *parent);

    QImage Picture;
    QWidget *InfoBox() const { return FInfoBox; }
    TMagnifier *Magnifier() const { return FMagnifier; }
    QWidget *ColorBlock() const { return FColorBlock; }
    QLabel *ColorLabel() const { return FColorLabel; }
    QLabel *PositionLabel() const { return FPositionLabel; }

    std::function<void(QMouseEvent *)> OnMove;
    std::function<void(QMouseEvent *)> OnUp;
    std::function<void(QKeyEvent *)> OnKey;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QWidget *FInfoBox;
    TMagnifier *FMagnifier;
    QWidget *FColorBlock;
    QLabel *FColorLabel;
    QLabel *FPositionLabel;
};

using TPickerColorChangedEvent = std::function<void(QObject *Sender, quint32 AColor)>;

class TPicker : public TVXSpeedButton
{
    Q_OBJECT
public:
    explicit TPicker(QWidget *parent = nullptr);
    ~TPicker() override;

    quint32 Color() const { return FColor; }
    // Freezes the main window and starts picking; nothing while picking.
    void Start();
    void StopPicking();
    TPickPanel *PickPanel() const { return FPickPanel; }

    TPickerColorChangedEvent OnPickColorChanged;

private:
    void ReadPixel(QPointF p);
    void PanelMouseMove(QMouseEvent *e);
    void PanelMouseUp(QMouseEvent *e);
    void PanelKeyDown(QKeyEvent *e);

    quint32 FColor = 0;
    QPointer<TPickPanel> FPickPanel;
    QImage FData;
    bool FMapped = false;
};
