/*
 * Editing controls for a colour's alpha and for a two-colour gradient with an angle. User input
 * rises through callback members: an edit, slider or point reports to its worker, which updates
 * its own state and then calls its owner. Values set from code go down through the workers'
 * setters without raising those callbacks, except that switching the selected gradient point does
 * notify. Alpha is a fraction from 0 to 1 for callers but a whole percentage inside the controls.
 * The selected point decides which of the gradient's two colours is read or written.
 */
#include "properties/colors/UBrimColorEditors.h"

#include "properties/colors/BrimColorboxs.h"
#include "properties/colors/UBrimColorIcons.h"
#include "talvik/TalvikSystemUtils.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <cmath>

namespace {

// The pattern also accepts an empty field, so each edit has to handle empty text itself. The owner
// becomes the validator's parent and deletes it.
QValidator *DigitsValidator(QObject *owner)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), owner);
}

bool IsEnter(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

// ---------------------------------------------------------------- alpha

TAlphaEdit::TAlphaEdit(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("editStyle"));
    setMaxLength(3);
    setValidator(DigitsValidator(this));
    setText(QStringLiteral("100"));
    // textEdited fires for user edits but not for setText, so putting the 0 in does not call this
    // handler again.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t.isEmpty())
            setText(QStringLiteral("0"));
    });
}

// Not a plain getter: it also rewrites the field to the value it returns. Typing 250 leaves 100 in
// the field and returns 1.0; text that does not parse becomes 0.
float TAlphaEdit::Value()
{
    int v = 0;
    if (!TryStrToInt(text(), v)) {
        setText(QStringLiteral("0"));
        return 0;
    }
    v = std::clamp(v, 0, 100);
    if (text() != QString::number(v))
        setText(QString::number(v));
    return v / 100.0f;
}

void TAlphaEdit::focusOutEvent(QFocusEvent *e)
{
    // The base class finishes its own handling before the text is normalised and reported. The
    // report goes out on every loss of focus, even when the number is unchanged.
    QLineEdit::focusOutEvent(e);
    const float v = Value();
    if (OnAlphaTextChanged)
        OnAlphaTextChanged(this, v);
}

void TAlphaEdit::keyPressEvent(QKeyEvent *e)
{
    QLineEdit::keyPressEvent(e);
    if (IsEnter(e)) {
        const float v = Value();
        if (OnAlphaTextChanged)
            OnAlphaTextChanged(this, v);
    }
}

TAlphaWorker::TAlphaWorker(QWidget *parent) : QWidget(parent)
{
    resize(120, 22);
    FEdit = new TAlphaEdit(this);
    FSlider = new QSlider(Qt::Horizontal, this);
    FSlider->setRange(0, 100);
    FSlider->setSingleStep(1);
    FSlider->setValue(100);
    // With tracking off, a drag emits sliderMoved for each position and valueChanged on release.
    // That separates OnChanging from OnChanged. During the drag the slider's value() keeps the old
    // number, so listeners need the x passed to them.
    FSlider->setTracking(false);
    connect(FSlider, &QSlider::valueChanged, this, [this](int v) {
        FEdit->setText(QString::number(v));
        const float x = FEdit->Value();
        if (OnChanged)
            OnChanged(this, x);
    });
    connect(FSlider, &QSlider::sliderMoved, this, [this](int v) {
        FEdit->setText(QString::number(v));
        const float x = FEdit->Value();
        if (OnChanging)
            OnChanging(this, x);
    });
    FEdit->OnAlphaTextChanged = [this](QObject *, float x) {
        {
            // Without the blocker, moving the slider would emit valueChanged and OnChanged would
            // run twice for one typed value.
            const QSignalBlocker block(FSlider);
            FSlider->setValue(int(std::lround(x * 100)));
        }
        if (OnChanged)
            OnChanged(this, x);
    };
}

float TAlphaWorker::Value() const
{
    return FSlider->value() / 100.0f;
}

// Loads a value silently: setText does not emit textEdited and the slider's signals are blocked.
// Fractions are rounded to whole percentages, so 254/255 (99.6) shows as 100 and Value() then
// returns 1.0.
void TAlphaWorker::SetValue(float x)
{
    FEdit->setText(QString::number(std::lround(x * 100)));
    const QSignalBlocker block(FSlider);
    FSlider->setValue(int(std::lround(x * 100)));
}

void TAlphaWorker::resizeEvent(QResizeEvent *)
{
    FEdit->setGeometry(0, 0, 32, height());
    // The slider takes what is left after the 32 pixel edit and a 2 pixel gap, 86 pixels at the
    // initial width of 120. The max keeps a very narrow widget from producing a negative width.
    FSlider->setGeometry(34, 2, std::max(0, width() - 34), height() - 2);
}

QImage TAlphaWorker::MakeScreenshotWithNotScenceScale()
{
    return ControlToBitmap(this);
}

QImage TAlphaWorker::MakeScreenshotScaleSize(QSizeF AScale)
{
    return ControlToBitmapScaled(this, AScale.width(), AScale.height());
}

// ---------------------------------------------------------------- gradient points

TControlPoint::TControlPoint(TGradientTracker *tracker, bool isStart)
    : QWidget(tracker), FTracker(tracker), FIsStartPoint(isStart)
{
    resize(10, 14);
}

// Makes the two points act like radio buttons. Selecting one clears the other before
// OnSelectChanged runs, so listeners see a single selected point. Clearing raises no event, and
// neither does selecting a point that is already selected.
void TControlPoint::SetSelected(bool v)
{
    if (v == FSelected)
        return;
    FSelected = v;
    if (v) {
        FFill = 0xFF606060;
        for (TControlPoint *other : {FTracker->StartPoint(), FTracker->StopPoint()})
            if (other && other != this)
                other->SetSelected(false);
        if (FTracker->OnSelectChanged)
            FTracker->OnSelectChanged(FTracker);
    } else {
        FFill = 0xFFB9B9B9;
    }
    update();
}

void TControlPoint::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(0, 4);
    path.lineTo(4.5, 0);
    path.lineTo(9, 4);
    path.lineTo(9, 13);
    path.lineTo(0, 13);
    path.closeSubpath();
    // The half pixel shift centres the 1 pixel outline on whole pixels. The 9 by 13 shape plus its
    // pen then exactly fills the 10 by 14 widget.
    p.translate(0.5, 0.5);
    p.setBrush(QColor::fromRgba(FFill));
    p.setPen(QPen(QColor::fromRgba(0xFF202020), 1));
    p.drawPath(path);
}

void TControlPoint::enterEvent(QEnterEvent *)
{
    // Hover shading is limited to the unselected point, so the selected one keeps its dark fill.
    if (!FSelected) {
        FFill = 0xFF808080;
        update();
    }
}

void TControlPoint::leaveEvent(QEvent *)
{
    if (!FSelected) {
        FFill = 0xFFB9B9B9;
        update();
    }
}

void TControlPoint::mousePressEvent(QMouseEvent *)
{
    SetSelected(true);
}

TGradientTracker::TGradientTracker(QWidget *parent) : QWidget(parent)
{
    resize(256, 36);
    FSwatch = new TVxColorBox(this);
    FSwatch->SetShowArrow(false);
    FStartPoint = new TControlPoint(this, true);
    FStopPoint = new TControlPoint(this, false);
}

void TGradientTracker::resizeEvent(QResizeEvent *)
{
    // The points mark the two ends of the swatch; they cannot be dragged.
    FSwatch->setGeometry(0, 0, width(), 22);
    // Each point is centred on an end of the swatch: at a width of 256 they start at x -5 and 251.
    // The swatch must be resized first because the stop point reads its width.
    FStartPoint->move(-FStartPoint->width() / 2, 22);
    FStopPoint->move(FSwatch->width() - FStopPoint->width() / 2, 22);
}

QImage TGradientTracker::MakeScreenshotWithNotScenceScale()
{
    return ControlToBitmap(this);
}

QImage TGradientTracker::MakeScreenshotScaleSize(QSizeF AScale)
{
    return ControlToBitmapScaled(this, AScale.width(), AScale.height());
}

// ---------------------------------------------------------------- angle

TAngleEdit::TAngleEdit(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("editStyle"));
    setValidator(DigitsValidator(this));
    setText(QStringLiteral("0"));
}

// Unlike the alpha edit's Value, this leaves the text alone; empty text reads as 0. Limits are
// applied in Commit.
float TAngleEdit::Value() const
{
    int v = 0;
    return TryStrToInt(text(), v) ? float(v) : 0.0f;
}

// Normalises the text before reporting it. Extra digits are cut from the right first, so 12345
// becomes 123, while 4500 becomes 450 and is then capped at 360. Typed text cannot contain a minus
// sign, so there is no lower limit check.
void TAngleEdit::Commit()
{
    if (text().size() > 3)
        setText(text().left(3));
    int v = 0;
    if (!TryStrToInt(text(), v))
        setText(QStringLiteral("0"));
    else if (v > 360)
        setText(QStringLiteral("360"));
    if (OnAngleTextChanged)
        OnAngleTextChanged(this, int(Value()));
}

void TAngleEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    Commit();
}

void TAngleEdit::keyPressEvent(QKeyEvent *e)
{
    QLineEdit::keyPressEvent(e);
    if (IsEnter(e))
        Commit();
}

// ---------------------------------------------------------------- gradient editor

TGradientWorker::TGradientWorker(QWidget *parent) : QWidget(parent)
{
    resize(262, 36);
    FGradient.ColorRatio = 0;
    FGradient.ColorRatio1 = 1;
    FTracker = new TGradientTracker(this);
    auto *icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(ColorBoxIcons().Angle));
    icon->setAlignment(Qt::AlignCenter);
    FAngleIcon = icon;
    FAngleEdit = new TAngleEdit(this);
    FTracker->OnSelectChanged = [this](QObject *) {
        if (OnSelectChanged)
            OnSelectChanged(this);
    };
    FAngleEdit->OnAngleTextChanged = [this](QObject *, int angle) {
        // The angle is stored before the owner is told, so the gradient is already current when
        // OnAngleChanged runs.
        FGradient.Angle = angle;
        if (OnAngleChanged)
            OnAngleChanged(this);
    };
    // Starts with one point selected, which the colour accessors below depend on. No owner can
    // have attached a callback yet, so this first selection is not reported outside.
    FTracker->StartPoint()->SetSelected(true);
    SetGradient(FGradient);
}

void TGradientWorker::resizeEvent(QResizeEvent *)
{
    const int w = width();
    FAngleEdit->setGeometry(w - 40, 0, 40, height() - 14);
    FAngleIcon->setGeometry(w - 40 - 20, 0, 20, height() - 16);
    // The tracker keeps 6 pixels on its left and 8 before the icon. At a width of 262 it spans 6
    // to 194, the icon starts at 202 and the edit at 222.
    FTracker->setGeometry(6, 0, std::max(0, w - 6 - 60 - 8), height());
}

// Does not raise OnAngleChanged, because the angle edit reports from Commit and not from setText.
// Owners can therefore load a gradient without getting an echo.
void TGradientWorker::SetGradient(const TFillGradient &g)
{
    FGradient = g;
    FTracker->Swatch()->SetGradient(g);
    FAngleEdit->setText(QString::number(g.Angle));
}

// Reading falls back to Color while SetGradientColor falls back to Color1, so the two match only
// while exactly one point is selected.
quint32 TGradientWorker::GradientColor() const
{
    return IsStopPointSelected() ? FGradient.Color1 : FGradient.Color;
}

void TGradientWorker::SetGradientColor(quint32 argb)
{
    TFillGradient g = FGradient;
    if (IsStartPointSelected())
        g.Color = argb;
    else
        g.Color1 = argb;
    // Going through SetGradient keeps the stored gradient and the swatch in step.
    SetGradient(g);
}

bool TGradientWorker::IsStartPointSelected() const
{
    return FTracker->StartPoint()->Selected();
}

// Passing false selects the stop point instead of just clearing the start point, so one point
// stays selected. An actual switch raises OnSelectChanged.
void TGradientWorker::SetIsStartPointSelected(bool v)
{
    if (v)
        FTracker->StartPoint()->SetSelected(true);
    else
        FTracker->StopPoint()->SetSelected(true);
}

bool TGradientWorker::IsStopPointSelected() const
{
    return FTracker->StopPoint()->Selected();
}

QImage TGradientWorker::MakeScreenshotWithNotScenceScale()
{
    return ControlToBitmap(this);
}

QImage TGradientWorker::MakeScreenshotScaleSize(QSizeF AScale)
{
    return ControlToBitmapScaled(this, AScale.width(), AScale.height());
}
