/*
 * Declares the control kit's Qt widgets, from buttons and a button group to a label, a progress
 * bar, a spin box and a splitter. Apart from Qt signals, listeners are std::function members that
 * hold one target: a new assignment replaces the old one, and an empty one must be tested before
 * it is called. An inline setter that merely assigns a field leaves the screen as it is until
 * something else repaints. The button group builds speed buttons and hears from them through
 * OnCheckChanged, which it passes on through OnChange. The speed button's links to menus, popups,
 * panels and actions are QPointers, which turn null when the target is deleted.
 */
#pragma once
// The control kit's buttons and small controls.
#include "libs/vxlib/kit/VxCallout.h"
#include "libs/vxlib/kit/VxTypes.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
#include <QMenu>
class QVariantAnimation;

using TNotifyProc = std::function<void(QObject *Sender)>;

// The colour C with alpha round(p * 255).
QColor ApplyOpacity(QColor c, double p);

// ---------------------------------------------------------------------------
// A flat glyph button: plain, toggle, radio-group member, or opener of a
// drop-down menu or popup.
class TVXSpeedButton : public QAbstractButton, public IPanelChild
{
    Q_OBJECT
public:
    explicit TVXSpeedButton(QWidget *parent = nullptr);

    QMenu *DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(QMenu *m);
    QWidget *DropDownPopup() const { return FDropDownPopup; }
    void SetDropDownPopup(QWidget *p);
    const QImage &Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage &img);
    QColor ArrowColor() const { return FArrowColor; }
    void SetArrowColor(QColor c);
    QColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(QColor c);
    QColor CheckedColor() const { return FCheckedColor; }
    void SetCheckedColor(QColor c);
    bool ArrowVisible() const { return FArrowVisible; }
    void SetArrowVisible(bool v);
    bool BorderVisible() const { return FBorderVisible; }
    void SetBorderVisible(bool v);
    bool CheckedBorderVisible() const { return FCheckedBorderVisible; }
    void SetCheckedBorderVisible(bool v);
    int BitmapSize() const { return FBitmapSize; }
    void SetBitmapSize(int v);
    bool CanChecked() const { return FCanChecked; }
    void SetCanChecked(bool v);
    int GroupIndex() const { return FGroupIndex; }
    // -1 means no group. The index is just stored: siblings already checked are not compared until
    // a later SetIsChecked.
    void SetGroupIndex(int v) { FGroupIndex = v; }
    bool IsChecked() const { return FIsChecked; }
    const QImage &CheckBitmap() const { return FCheckBitmap; }
    // Takes a pointer so that null can mean no change. The image is copied, and the caller keeps
    // its own.
    void SetCheckBitmap(const QImage *img);
    TCalloutRectangle *CalloutPanel() const { return FCalloutPanel; }
    void SetCalloutPanel(TCalloutRectangle *panel);
    double HoverAlpha() const { return FHoverAlpha; }
    void SetHoverAlpha(double v);
    bool ForceFalseChecked() const { return FForceFalseChecked; }
    // A one-time permit for a checked button in a group: the next SetIsChecked(false) succeeds and
    // uses it up.
    void SetForceFalseChecked(bool v) { FForceFalseChecked = v; }
    QColor DrawBackgroundColor() const { return FDrawBackgroundColor; }
    // Clicking runs the action; its enabled state follows the action.
    void SetAction(QAction *action);
    QAction *Action() const { return FAction; }

    // Called at the end of SetIsChecked, before the clicked signal of the same mouse release. A
    // button cleared by a sibling of its group does not call it.
    TNotifyProc OnCheckChanged;

    // IPanelChild
    bool IsCheckable() override { return FCanChecked && static_cast<bool>(OnCheckChanged); }
    bool GetIsChecked() override { return FIsChecked; }
    void SetIsChecked(bool Value) override;

    // Runs on the button's own move and resize and when a panel is set. A change in the panel
    // itself, such as another callout position, is not noticed here and needs a call.
    void RefreshPanelCalloutOffset();
    QImage MakeScreenshotWithNotScenceScale();
    QImage MakeScreenshotScaleSize(QSizeF ASize);

    // A fixed hint: a larger BitmapSize or a visible arrow does not widen the button, so the owner
    // has to size it.
    QSize sizeHint() const override { return QSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void moveEvent(QMoveEvent *) override;

private:
    // The colour without hover or press: the background at alpha 0.1 when checked, else
    // transparent.
    QColor RestingColor() const;

    // The base tint. ApplyOpacity replaces its alpha wherever it is used for drawing, so just its
    // red, green and blue parts matter.
    QColor FBackgroundColor;
    QColor FCheckedColor;
    // What paintEvent fills with. Mouse events and SetIsChecked write it: alpha 0.2 on a press,
    // FHoverAlpha on entry, RestingColor on leaving. A new base colour therefore shows after the
    // next of these, not at once.
    QColor FDrawBackgroundColor;
    double FHoverAlpha = 0.1;
    QColor FBorderColor;
    // Neither the menu nor the popup is owned; the button does not delete them.
    QPointer<QMenu> FDropDownMenu;
    QPointer<QWidget> FDropDownPopup;
    QImage FBitmap;
    QImage FCheckBitmap;
    int FBitmapSize = 16;
    QColor FArrowColor;
    bool FArrowVisible = false;
    bool FBorderVisible = false;
    // Gives a checked button its border even while FBorderVisible is false.
    bool FCheckedBorderVisible = true;
    bool FIsChecked = false;
    bool FCanChecked = false;
    int FGroupIndex = -1;
    bool FForceFalseChecked = false;
    QPointer<TCalloutRectangle> FCalloutPanel;
    QPointer<QAction> FAction;
};

// ---------------------------------------------------------------------------
enum class TVxIconPostion { ipLeft, ipRight };

// A captioned button with an icon, an animated hover colour and a modal
// result that closes the dialog hosting it.
class TVxIconButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TVxIconButton(QWidget *parent = nullptr);

    const QImage &Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage &img);
    bool IconVisible() const { return FIconVisible; }
    void SetIconVisible(bool v);
    QString Text() const { return FText; }
    void SetText(const QString &t);
    double Radius() const { return FRadius; }
    void SetRadius(double r);
    double BitmapSize() const { return FBitmapSize; }
    void SetBitmapSize(double v);
    QColor HoverColor() const { return FHoverColor; }
    // Used from the next fade on; a fade already running keeps its colours.
    void SetHoverColor(QColor c) { FHoverColor = c; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool v);
    QColor Fill() const { return FFillColor; }
    void SetFill(QColor c);
    QColor Stroke() const { return FStroke; }
    void SetStroke(QColor c);
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(QColor c);
    int ModalResult() const { return FModalResult; }
    // On a click, a value other than 0 ends the hosting dialog with that result. Enter leaves the
    // dialog open.
    void SetModalResult(int v) { FModalResult = v; }
    TVxIconPostion IconPosition() const { return FIconPosition; }
    void SetIconPosition(TVxIconPostion v);
    TAlignLayout Align() const { return FAlign; }
    void SetAlign(TAlignLayout v);
    void SetAction(QAction *action);

    // The fill as it is painted now, which lies between Fill and HoverColor while a fade runs.
    QColor CurrentFill() const { return FCurrentFill; }
    bool IsHoverAnimating() const;

    QImage MakeScreenshotWithNotScenceScale();
    QImage MakeScreenshotScaleSize(QSizeF ASize);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void Animate(QColor from, QColor to);
    void DoAutoSize();
    void ApplyModalResult();

    double FRadius = 0;
    QString FText;
    // Side of the square the picture is fitted into, and the width kept for it beside the text. A
    // 32 by 16 picture at size 16 is drawn 16 by 8, centred.
    double FBitmapSize = 16;
    // Must stay declared before FCurrentFill: members are initialised in declaration order, and
    // the constructor copies this one into FCurrentFill.
    QColor FFillColor;
    QColor FHoverColor;
    QColor FCurrentFill;
    QColor FStroke;
    QColor FFontColor;
    // A child object of the button, deleted along with it.
    QVariantAnimation *FAnimate = nullptr;
    QImage FBitmap;
    bool FAutoSize = false;
    bool FIconVisible = true;
    int FModalResult = 0;
    TVxIconPostion FIconPosition = TVxIconPostion::ipLeft;
    // Tells DoAutoSize which axis it may change; setting it does not move the button.
    TAlignLayout FAlign = TAlignLayout::None;
    // True while keyPressEvent emits clicked, so that the modal result is left out for that
    // signal.
    bool FInEnterKey = false;
    // Set around the resize in DoAutoSize, which resizeEvent would otherwise enter again.
    bool FInAutoSize = false;
};

// ---------------------------------------------------------------------------
// A set of checkable speed buttons made and owned by the group. The owner
// places them (HoriGap and VertGap are for it).
class TVxButtonGroup : public QWidget
{
    Q_OBJECT
public:
    explicit TVxButtonGroup(QWidget *parent = nullptr);
    ~TVxButtonGroup() override;

    int SelectedIndex() const;
    void SetSelectedIndex(int I);
    // The buttons stay owned by the group. A smaller SetItemCount frees some of them, so do not
    // keep these pointers across it.
    const QList<TVXSpeedButton *> &Items() const { return FItems; }
    int ItemCount() const { return int(FItems.size()); }
    // Growing adds at the end and leaves existing buttons and their checks alone; shrinking takes
    // from the end. Going from 5 to 3 keeps the first three.
    void SetItemCount(int N);
    bool IsMultiSelect() const { return FIsMultiSelect.value_or(false); }
    void SetIsMultiSelect(bool v);

    // Gets the group as Sender, not the button, so a handler reads SelectedIndex or Items to learn
    // the state.
    TNotifyProc OnChange;
    // Copied into a button as it is made, so a later change reaches new items alone. Fractions are
    // cut off: 22.9 gives 22 pixels.
    double ButtonSize = 22;
    double HoriGap = 2;
    double VertGap = 2;
    int ButtonBitmapSize = 0;

private:
    int ChildIndex(QWidget *w) const;

    QList<TVXSpeedButton *> FItems;
    // Empty until the mode is chosen, which is how SetIsMultiSelect tells a first call from a
    // later one. IsMultiSelect reads empty as false.
    std::optional<bool> FIsMultiSelect;
    int FItemCount = 0;
};

// ---------------------------------------------------------------------------
class TVxCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit TVxCheckBox(QWidget *parent = nullptr);
    bool IsAutoSize() const { return FIsAutoSize; }
    void SetIsAutoSize(bool v);
    // The inherited setText is not virtual, so calling that one directly goes past this method.
    void SetText(const QString &t);

private:
    void DoAutoSize();
    bool FIsAutoSize = false;
};

// A radio button grouped by name across its whole window: buttons whose
// GroupName matches without regard to case exclude each other wherever they
// sit in that window, and never across windows.
class TVxRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit TVxRadioButton(QWidget *parent = nullptr);
    ~TVxRadioButton() override;

    QString GroupName() const { return FGroupName; }
    // Stores the name alone; a button already checked is not compared with its new group by this
    // call.
    void SetGroupName(const QString &n) { FGroupName = n; }
    bool IsChecked() const { return isChecked(); }
    // Goes straight to setChecked, so nextCheckState, which Qt calls for a click, does not run.
    void SetIsChecked(bool v) { setChecked(v); }
    bool IsPressed() const { return isDown(); }
    bool IsAutoSize() const { return FIsAutoSize; }
    void SetIsAutoSize(bool v);
    void SetText(const QString &t);

    TNotifyProc OnChange;

protected:
    void nextCheckState() override;
    void resizeEvent(QResizeEvent *) override;

private:
    void DoAutoSize();
    void GroupMessage(TVxRadioButton *sender);

    QString FGroupName;
    bool FIsAutoSize = false;
    bool FInAutoSize = false;
};

// A label that can act as a link: underline and link colour while hovered.
class TVxlabel : public QLabel
{
    Q_OBJECT
public:
    explicit TVxlabel(QWidget *parent = nullptr);

    bool IsLink() const { return FIsLink; }
    void SetIsLink(bool v);
    bool IsUnderLine() const { return FIsUnderLine; }
    void SetIsUnderLine(bool v);
    bool IsUnderLineAlways() const { return FIsUnderLineAlways; }
    void SetIsUnderLineAlways(bool v);
    bool IsShowLinkColor() const { return FIsShowLinkColor; }
    void SetIsShowLinkColor(bool v);
    QColor LinkColor() const { return FLinkColor; }
    // Assigns the field without refreshing the label's look.
    void SetLinkColor(QColor c) { FLinkColor = c; }
    QColor FontNormalColor() const { return FFontNormalColor; }
    void SetFontNormalColor(QColor c);
    QColor FontColor() const { return FFontColor; }
    bool IsHovered() const { return FIsHovered; }

Q_SIGNALS:
    // QLabel has no clicked signal to inherit, so the label declares its own.
    void clicked();

protected:
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    void UpdateLook();
    // Private, so from outside the current colour can be read but not set; FontNormalColor and
    // LinkColor are the public settings.
    void SetFontColor(QColor c);

    bool FIsLink = false;
    bool FIsUnderLineAlways = false;
    bool FIsHovered = false;
    QColor FFontNormalColor;
    QColor FLinkColor;
    bool FIsShowLinkColor = true;
    bool FIsUnderLine = true;
    QColor FFontColor;
};

enum class TLineType { Diagonal, Top, Left, Bottom, Right };

class TVxLine : public QWidget
{
    Q_OBJECT
public:
    explicit TVxLine(QWidget *parent = nullptr);
    TLineType LineType() const { return FLineType; }
    void SetLineType(TLineType v);
    QColor StrokeColor() const { return FStroke; }
    void SetStrokeColor(QColor c);
    double StrokeThickness() const { return FThickness; }
    void SetStrokeThickness(double v);
    // The two ends of the drawn line, in local coordinates.
    QLineF DrawnLine() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TLineType FLineType = TLineType::Diagonal;
    QColor FStroke = Qt::black;
    // A double, so the thickness may be a fraction of a pixel.
    double FThickness = 1;
};

class TVxProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit TVxProgressBar(QWidget *parent = nullptr);

    double Value() const { return FValue; }
    void SetValue(double v);
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double v);
    double MinValue() const { return FMinValue; }
    void SetMinValue(double v);
    QColor TrackColor() const { return FTrackColor; }
    // This and the other inline colour and visibility setters ask for a repaint and nothing more;
    // FBarWidth and FValueText stay as they were.
    void SetTrackColor(QColor c) { FTrackColor = c; update(); }
    QColor ProgressColor() const { return FProgressColor; }
    void SetProgressColor(QColor c) { FProgressColor = c; update(); }
    QColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(QColor c) { FBorderColor = c; update(); }
    bool BorderVisible() const { return FBorderVisible; }
    void SetBorderVisible(bool v) { FBorderVisible = v; update(); }
    bool ShowValue() const { return FShowValue; }
    void SetShowValue(bool v) { FShowValue = v; update(); }
    QColor ValueColor() const { return FValueColor; }
    void SetValueColor(QColor c) { FValueColor = c; update(); }

    // What the bar shows: the bar's width and the percentage text.
    int BarWidth() const { return FBarWidth; }
    // Like BarWidth, this returns a stored result; nothing is worked out on reading.
    QString ValueText() const { return FValueText; }

    TNotifyProc OnChange;
    QSize sizeHint() const override { return QSize(100, 20); }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void Clamp();
    void UpdateBar();

    // The starting values give a range of 0 to 100 with the value at its lower end.
    double FValue = 0;
    double FMaxValue = 100;
    double FMinValue = 0;
    QColor FBorderColor;
    QColor FProgressColor;
    bool FBorderVisible = true;
    QColor FTrackColor;
    bool FShowValue = true;
    QColor FValueColor;
    int FBarWidth = 0;
    QString FValueText;
};

// The text a progress bar shows for a percentage.
QString ProgressPercentText(double percent);

class TVxSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit TVxSpinBox(QWidget *parent = nullptr);
    // Narrows double to float, which cannot hold every large whole number: 16777217 comes back as
    // 16777216.
    float Value() const { return float(value()); }
    void SetValue(float v);
    float PreValue() const { return FPrevValue; }
    void SetPreValue(float v);
    // A live reference: the caller edits the box's own list, and must not use it after the box is
    // gone.
    QList<float> &PrevList() { return FPrevList; }
    // Qt calls this as the user types. The method is const, but its arguments are not, so the text
    // and cursor position can be changed in place.
    QValidator::State validate(QString &AText, int &APos) const override;
    // Qt calls this when editing ends on a text that validate did not accept, as a last chance to
    // repair it.
    void fixup(QString &AText) const override;

private:
    // The number in a typed text (prefix and suffix aside), when it is one.
    std::optional<double> TypedNumber(const QString &AText) const;
    float FPrevValue = 0;
    QList<float> FPrevList;
};

// A bar that resizes the sibling on its aligned side by dragging, with a grip
// that collapses or restores that sibling (through OnDblClick).
class TVXSplitter : public QWidget
{
    Q_OBJECT
public:
    explicit TVXSplitter(QWidget *parent = nullptr);

    TAlignLayout Align() const { return FAlign; }
    void SetAlign(TAlignLayout v);
    int GripHeight() const { return FGripHeight; }
    void SetGripHeight(int v);
    int GripWidth() const { return FGripWidth; }
    void SetGripWidth(int v);
    QColor GripColor() const { return FGripColor; }
    void SetGripColor(QColor c);
    QColor GripHoverColor() const { return FGripHoverColor; }
    void SetGripHoverColor(QColor c);
    bool DragAvailable() const { return FDragAvailable; }
    void SetDragAvailable(bool v);
    double MinSize() const { return FMinSize; }
    // Stores the limit without resizing the target; SetMaxSize does likewise.
    void SetMinSize(double v) { FMinSize = v; }
    double MaxSize() const { return FMaxSize; }
    void SetMaxSize(double v) { FMaxSize = v; }
    bool ShowGrip() const { return FShowGrip; }
    void SetShowGrip(bool v);
    QWidget *Grip() const { return FGripControl; }
    bool IsPressed() const { return FPressed; }
    // Null while there is no target and after the target is deleted, so test it before use.
    QWidget *Target() const { return FControl; }

    // Which way the grip's triangle points: 0 none, else one of Qt::LeftArrow...
    Qt::ArrowType GripArrow() const;

    TNotifyProc OnChange;
    TNotifyProc OnDblClick;

protected:
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    // Receives the events of objects this splitter is installed on as a filter; returning true
    // keeps an event from its object.
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    bool IsHorizontal() const;
    void PlaceGrip();
    void RefreshCursor();
    QWidget *FindTarget() const;
    double CalcSplitSize(QPointF p) const;
    void PaintGrip();

    bool FPressed = false;
    QPointer<QWidget> FControl;
    QPointF FDownPos;
    double FMinSize = 20;
    double FMaxSize = 0;
    // Starts at -1, which no real width or height can be, as does FOldSize.
    double FNewSize = -1;
    double FOldSize = -1;
    bool FShowGrip = true;
    QWidget *FGripControl = nullptr;
    int FGripHeight = 40;
    int FGripWidth = 0;
    QColor FGripColor;
    QColor FGripHoverColor;
    bool FGripHover = false;
    bool FDragAvailable = true;
    TAlignLayout FAlign = TAlignLayout::Left;
};
