#pragma once
// The small editors of the colour popup: alpha (slider and percentage
// field), the two-colour gradient with its selectable end points, and the
// angle field.
#include "properties/colors/UBrimColorSelectors.h"
#include "resources/UGlobalTypes.h"

#include <QLineEdit>
#include <QWidget>

class QSlider;
class TVxColorBox;
class TGradientTracker;

class TAlphaEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TAlphaEdit(QWidget *parent = nullptr);
    // Reads the text: not a number gives "0"; clamped to 0..100 and written
    // back when it differs; the value is that integer / 100.
    float Value();
    TAlphaChangeEvent OnAlphaTextChanged;

protected:
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};

class TAlphaWorker : public QWidget
{
    Q_OBJECT
public:
    explicit TAlphaWorker(QWidget *parent = nullptr);

    float Value() const;
    void SetValue(float x);
    TAlphaEdit *Edit() const { return FEdit; }
    QSlider *Slider() const { return FSlider; }

    TAlphaChangeEvent OnChanging;
    TAlphaChangeEvent OnChanged;

    QImage MakeScreenshotWithNotScenceScale();
    QImage MakeScreenshotScaleSize(QSizeF AScale);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    TAlphaEdit *FEdit;
    QSlider *FSlider;
};

class TControlPoint : public QWidget
{
    Q_OBJECT
public:
    TControlPoint(TGradientTracker *tracker, bool isStart);

    bool Selected() const { return FSelected; }
    void SetSelected(bool v);
    bool IsStartPoint() const { return FIsStartPoint; }
    QRgb FillColor() const { return FFill; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    TGradientTracker *FTracker;
    bool FIsStartPoint;
    bool FSelected = false;
    QRgb FFill = 0xFFB9B9B9;
};

class TGradientTracker : public QWidget
{
    Q_OBJECT
public:
    explicit TGradientTracker(QWidget *parent = nullptr);

    TVxColorBox *Swatch() const { return FSwatch; }
    TControlPoint *StartPoint() const { return FStartPoint; }
    TControlPoint *StopPoint() const { return FStopPoint; }
    std::function<void(QObject *)> OnSelectChanged;

    QImage MakeScreenshotWithNotScenceScale();
    QImage MakeScreenshotScaleSize(QSizeF AScale);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    TVxColorBox *FSwatch;
    TControlPoint *FStartPoint;
    TControlPoint *FStopPoint;
};

class TAngleEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TAngleEdit(QWidget *parent = nullptr);
    // The text as an integer, 0 when it is not one.
    float Value() const;
    // Cuts to 3 characters, rewrites non-numbers as "0" and more than 360
    // as "360", then reports.
    void Commit();
    TAngleChangeEvent OnAngleTextChanged;

protected:
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};

class TGradientWorker : public QWidget
{
    Q_OBJECT
public:
    explicit TGradientWorker(QWidget *parent = nullptr);

    const TFillGradient &Gradient() const { return FGradient; }
    void SetGradient(const TFillGradient &g);
    // The colour of the selected end point.
    quint32 GradientColor() const;
    void SetGradientColor(quint32 argb);
    bool IsStartPointSelected() const;
    void SetIsStartPointSelected(bool v);
    bool IsStopPointSelected() const;

    TGradientTracker *Tracker() const { return FTracker; }
    TAngleEdit *AngleEdit() const { return FAngleEdit; }

    std::function<void(QObject *)> OnSelectChanged;
    std::function<void(QObject *)> OnAngleChanged;

    QImage MakeScreenshotWithNotScenceScale();
    QImage MakeScreenshotScaleSize(QSizeF AScale);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    TFillGradient FGradient;
    TGradientTracker *FTracker;
    QWidget *FAngleIcon;
    TAngleEdit *FAngleEdit;
};
