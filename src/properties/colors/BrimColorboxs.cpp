/*
 * Draws a colour swatch, and a combo box built on it that edits a solid colour or a gradient
 * through a popup. The popup is made on demand: until then the combo box stores lists, options and
 * the last value in its own fields, and EnsurePopup replays them into the new sections. Once it
 * exists, a change in one section goes through UpdateColor and RunUpdate to SyncPopupColor, which
 * writes the value to the other sections, and NotifyColorChange then tells the owner. LayoutPopup
 * stacks the visible sections, and Popup, Close and eventFilter run the popup as a child of the
 * form the box stands on.
 */
#include "properties/colors/BrimColorboxs.h"

#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "pcommon/language/UMessageID.h"
#include "properties/colors/UBrimColorEditors.h"
#include "properties/colors/UBrimColorIcons.h"
#include "properties/colors/UBrimColorPicker.h"
#include "talvik/TalvikSystemUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Replaces the alpha byte and keeps the colour bits. Alpha is a fraction, clamped to 0..1 and
// rounded: 0xFF336699 with 0.5 gives 127.5, rounded to 128, so 0x80336699.
quint32 WithAlpha(quint32 argb, float alpha)
{
    const quint32 a = quint32(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    return (argb & 0xFFFFFFu) | (a << 24);
}

TVXSpeedButton *SmallButton(QWidget *parent, const QImage &icon)
{
    auto *b = new TVXSpeedButton(parent);
    b->resize(18, 18);
    b->SetBitmap(icon);
    b->SetBitmapSize(16);
    return b;
}

} // namespace

// ---------------------------------------------------------------- swatch

TVxColorBox::TVxColorBox(QWidget *parent) : QWidget(parent)
{
    resize(60, 22);
}

// An equal colour is ignored, so setting the current colour on a box with a gradient leaves the
// gradient in place.
void TVxColorBox::SetColor(quint32 argb)
{
    if (argb != FColor)
        ApplySolidColor(argb);
}

// Switches which of the two stored fills is painted; the colour and the gradient both keep their
// values.
void TVxColorBox::SetFillKind(TColorFillKind k)
{
    FFillKind = k;
    update();
}

void TVxColorBox::SetGradient(const TFillGradient &g)
{
    ApplyGradient(g);
}

void TVxColorBox::SetBoxStyle(TVxColorBoxInnerStyle s)
{
    FBoxStyle = s;
    update();
}

void TVxColorBox::SetShowArrow(bool v)
{
    FShowArrow = v;
    update();
}

void TVxColorBox::ApplySolidColor(quint32 argb)
{
    FFillKind = ftSolid;
    FColor = argb;
    update();
}

void TVxColorBox::ApplyGradient(const TFillGradient &g)
{
    FFillKind = ftGradient;
    FGradient = g;
    update();
}

// The part of the box that shows the colour. The arrow takes a strip of 22 pixels on the right and
// the inner style a margin of 4: a 60 x 22 box with both fills from (4, 4) to (38, 18).
QRectF TVxColorBox::FillRect() const
{
    const qreal w = width(), h = height();
    if (FBoxStyle == isInner)
        return FShowArrow ? QRectF(QPointF(4, 4), QPointF(w - 22, h - 4)) : QRectF(rect()).adjusted(4, 4, -4, -4);
    return FShowArrow ? QRectF(QPointF(0, 0), QPointF(w - 22, h)) : QRectF(rect());
}

void TVxColorBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The half-pixel insets here and below put the 1 pixel pen on pixel centres, so the lines stay
    // sharp.
    const QPen border(QColor::fromRgba(0xFF808080), 1);
    p.setPen(border);
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const QRectF fill = FillRect();
    if (qAlpha(FColor) != 255)
        DrawCheckerboard(p, fill);
    if (FFillKind == ftSolid) {
        p.fillRect(fill, QColor::fromRgba(FColor));
    } else {
        QBrush brush;
        ApplyGradientAngle(brush, FGradient.Color, FGradient.Color1, FGradient.Angle);
        p.fillRect(fill, brush);
    }
    // Without the inner style the fill covers the frame drawn above, so a light colour gets an
    // outline of its own to stand out from the background.
    if (IsLightColor(FColor)) {
        p.setPen(border);
        p.setBrush(Qt::NoBrush);
        p.drawRect(fill.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (FShowArrow) {
        // The arrow is 8 wide and 6 high, centred vertically: in a 60 x 22 box it runs from (46,
        // 8) to (54, 8) with its tip at (50, 14).
        const qreal x0 = width() - 14, y0 = (height() - 6) / 2.0;
        QPainterPath tri;
        tri.moveTo(x0, y0);
        tri.lineTo(x0 + 8, y0);
        tri.lineTo(x0 + 4, y0 + 6);
        tri.closeSubpath();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(tri, Qt::black);
    }
}

// ---------------------------------------------------------------- popup container

TRectPopup::TRectPopup(TVxComboColorBox *target) : QFrame(nullptr), FPlacementTarget(target)
{
    setAttribute(Qt::WA_StyledBackground, false);
    resize(282, 300);
    hide();
}

void TRectPopup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor::fromRgba(0xFFC8C8C8));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---------------------------------------------------------------- combo colour box

TVxComboColorBox::TVxComboColorBox(QWidget *parent) : TVxColorBox(parent)
{
    resize(60, 22);
    setFocusPolicy(Qt::StrongFocus);
    FBoxStyle = isInner;
    FShowArrow = true;
    // As the popup's gradient editor starts.
    FPopupGradient.ColorRatio = 0;
    FPopupGradient.ColorRatio1 = 1;
}

// BuildPopup sets FPopup as its first step, so calls that come back here while the sections are
// being filled return at once. The handlers are connected before the stored values go in, which is
// why the steps below block signals or raise FSyncDepth: filling the popup must not count as a
// choice by the user.
void TVxComboColorBox::EnsurePopup()
{
    if (FPopup)
        return;
    BuildPopup();
    ConnectSections();
    // What the popup would show had it been there all along.
    if (FPopupGradientSet)
        FGradientWorker->SetGradient(FPopupGradient);
    if (FShownKindIndex >= 0) {
        const QSignalBlocker block(FFillKindChooser);
        FFillKindChooser->setCurrentIndex(FShownKindIndex);
    }
    if (FPopupColorSet) {
        ++FSyncDepth;
        FHexEdit->SetColor(FColor);
        FPreview->SetColor(FColor);
        for (TColorSelectorBase *s : std::initializer_list<TColorSelectorBase *>{FPalette, FProjectFav, FGlobalFav, FRecent})
            s->SetColor(AlphaColorToColor(FColor));
        FAdvanced->SetColor(FColor);
        FAlpha->SetValue(qAlpha(FColor) / 255.0f);
        --FSyncDepth;
    }
    // Lists given later drop the selection of their blocks.
    for (const auto &[selector, colors] : {std::pair<TUsefulColorSelector *, TColorValueList *>{FRecent, FRecentColors},
                                           {FProjectFav, FProjectFavColors},
                                           {FGlobalFav, FGlobalFavColors}})
        if (colors)
            selector->SetColors(colors);
    // SetIsUseAlpha only stores its flag while there is no popup, so the flag is applied here,
    // before SetShowPicker places the buttons by it.
    if (!FIsUseAlpha) {
        FAlpha->hide();
        FNullButton->hide();
    }
    SetShowPicker(FShowPicker);
    LayoutPopup();
}

// Gives const callers a box whose popup exists. Code that only wants to look, without the cost of
// building the popup, has to test FPopup instead.
TVxComboColorBox *TVxComboColorBox::Built() const
{
    auto *self = const_cast<TVxComboColorBox *>(this);
    self->EnsurePopup();
    return self;
}

// Close comes first: it removes the application-wide event filter, gives up the place as current
// colour box and takes the popup out of the form. The popup then has no parent to delete it, so it
// is deleted here.
TVxComboColorBox::~TVxComboColorBox()
{
    Close(false);
    if (FPopup) {
        // Deleting the popup moves the focus; nothing may report into a box
        // that is going away.
        FHexEdit->OnColorChanged = nullptr;
        FHexEdit->OnTestColorChanged = nullptr;
        FAlpha->Edit()->OnAlphaTextChanged = nullptr;
        FGradientWorker->AngleEdit()->OnAngleTextChanged = nullptr;
        delete FPopup.data();
    }
    qDeleteAll(FPrevColors);
}

// Makes the sections once. The zero heights given as y are provisional, since LayoutPopup sets the
// real ones. The signals are connected afterwards in ConnectSections, so filling the fill-kind
// list here does not run FillKindChosen.
void TVxComboColorBox::BuildPopup()
{
    FPopup = new TRectPopup(this);
    FRecent = new TRecentColorSelector(FPopup);
    FRecent->move(10, 10);

    // The fill-kind texts are fixed: they do not follow the interface language.
    FFillKindLabel = new QLabel(QStringLiteral("填充类型"), FPopup);
    FFillKindLabel->setObjectName(QStringLiteral("FillKindLabel"));
    FFillKindLabel->setGeometry(10, 0, 60, 22);
    FFillKindChooser = new QComboBox(FPopup);
    FFillKindChooser->setGeometry(70, 0, 202, 22);
    FFillKindChooser->addItem(QStringLiteral("实心"));
    FFillKindChooser->addItem(QStringLiteral("线性渐变"));
    FFillKindChooser->setCurrentIndex(0);

    FGradientWorker = new TGradientWorker(FPopup);
    FGradientWorker->setGeometry(10, 0, 262, 36);

    FBaseRow = new QWidget(FPopup);
    FBaseRow->setGeometry(10, 0, 262, 22);
    FPreview = new TVxColorBox(FBaseRow);
    FPreview->setGeometry(0, 0, 22, 22);
    FHexEdit = new TColorEdit(FBaseRow);
    FHexEdit->setGeometry(23, 0, 60, 22);
    FButtonRow = new QWidget(FBaseRow);
    // The row starts where the hex edit ends (23 + 60 = 83) and leaves 179 pixels for the alpha
    // editor and the buttons that SetShowPicker lines up.
    FButtonRow->setGeometry(83, 0, 262 - 83, 22);
    FAlpha = new TAlphaWorker(FButtonRow);
    FAlpha->Edit()->setMaxLength(3);
    FMoreButton = SmallButton(FButtonRow, ColorBoxIcons().AdvColor);
    FCopyButton = SmallButton(FButtonRow, ColorBoxIcons().Copy);
    FNullButton = SmallButton(FButtonRow, ColorBoxIcons().NullColor);
    FPicker = new TPicker(FButtonRow);
    FPicker->resize(18, 18);
    FPicker->SetBitmap(ColorBoxIcons().Picker);
    FPicker->SetBitmapSize(16);
    FPicker->hide();

    FPalette = new TColorSelector(FPopup);
    FAdvanced = new TAdvColorPanel(FPopup);

    FProjectIcon = new QLabel(FPopup);
    FProjectIcon->resize(16, 16);
    FProjectLabel = new QLabel(MessageStrs[msgColorProjectFav], FPopup);
    FProjectLabel->setWordWrap(false);
    FProjectLabel->adjustSize();
    FProjectFav = new TFavColorSelector(FPopup);
    FProjectFav->resize(262, 50);
    FSplitLine = new QFrame(FPopup);
    FSplitLine->setStyleSheet(QStringLiteral("background:#C0C0C0;border:none;"));
    FSplitLine->resize(262, 1);
    FGlobalIcon = new QLabel(FPopup);
    FGlobalIcon->resize(16, 16);
    FGlobalLabel = new QLabel(MessageStrs[msgColorLocalFav], FPopup);
    FGlobalLabel->setWordWrap(false);
    FGlobalLabel->adjustSize();
    FGlobalFav = new TFavColorSelector(FPopup);
    FGlobalFav->resize(262, 40);
    FProjectFav->ComboColorBox = this;
    FGlobalFav->ComboColorBox = this;
    // Labels have no click signal, so the icons and captions report their mouse releases through
    // eventFilter, which folds the favourites sections in and out.
    for (QLabel *l : {FProjectIcon, FProjectLabel, FGlobalIcon, FGlobalLabel}) {
        l->installEventFilter(this);
        l->setCursor(Qt::PointingHandCursor);
    }
}

// The sections deliver a colour without alpha. A negative alpha means they have none to offer, and
// the value of the popup's alpha editor is used, so the popup must exist.
quint32 TVxComboColorBox::CurrentAlphaColor(TColor c, float alpha) const
{
    return ColorToAlphaColor(c, alpha >= 0 ? alpha : FAlpha->Value());
}

void TVxComboColorBox::ConnectSections()
{
    const TColorChangeEvent changed = [this](QObject *sender, TColor c, float alpha, bool mouse) {
        UpdateColor(sender, CurrentAlphaColor(c, alpha), mouse, cmChanged);
    };
    // Hovering only previews: with Commit false the hex edit and the preview change while FColor
    // stays. A colour being typed must not be overwritten by the pointer passing over a palette.
    const TColorChangeEvent hovered = [this](QObject *, TColor c, float alpha, bool) {
        if (FHexEdit->IsEditting())
            return;
        SyncPopupColor(nullptr, CurrentAlphaColor(c, alpha), false);
    };
    for (TColorSelectorBase *s : std::initializer_list<TColorSelectorBase *>{FPalette, FProjectFav, FGlobalFav, FRecent}) {
        s->OnChanged = changed;
        s->OnHovered = hovered;
    }
    FHexEdit->OnColorChanged = [this](QObject *sender, TColor c, float, bool) {
        UpdateColor(sender, CurrentAlphaColor(c, -1), false, cmChanged);
    };
    FHexEdit->OnTestColorChanged = [this](QObject *, TColor c, float, bool) {
        FPreview->SetColor(CurrentAlphaColor(c, -1));
    };
    // Clears the alpha and keeps the colour bits, so 0xFF336699 becomes 0x00336699 and raising the
    // alpha later brings the same colour back.
    connect(FNullButton, &QAbstractButton::pressed, this,
            [this] { UpdateColor(FNullButton, FColor & 0xFFFFFFu, true, cmChanged); });
    connect(FCopyButton, &QAbstractButton::pressed, this,
            [this] { QGuiApplication::clipboard()->setText(ColorToHex(FColor, 6, false)); });
    connect(FMoreButton, &QAbstractButton::clicked, this, [this] { ToggleExpandMode(emAdvance); });
    // The popup is closed before picking starts, so it does not cover the form. The picker button
    // lives on in the hidden popup.
    connect(FPicker, &QAbstractButton::clicked, this, [this] {
        Close(true);
        FPicker->Start();
    });
    // A picked colour makes the fill solid, even if the box showed a gradient before.
    FPicker->OnPickColorChanged = [this](QObject *, quint32 c) {
        FPicker->StopPicking();
        ApplySolidColor(c);
    };
    FAdvanced->OnChanged = [this](QObject *, bool mouse) {
        if (FSyncDepth == 0)
            UpdateColor(FAdvanced, FAdvanced->Color(), mouse, cmChanged);
    };
    FAdvanced->OnChanging = [this](QObject *) {
        // Taking a colour from the box must not feed a rounded copy back.
        if (FSyncDepth == 0)
            UpdateColor(FAdvanced, FAdvanced->Color(), false, cmChanging);
    };
    // While the alpha is being dragged over a solid fill, FColor and the other sections follow
    // without an event; the final OnChanged adds the recent colour and notifies the owner.
    FAlpha->OnChanging = [this](QObject *, float x) { SyncPopupColor(FAlpha, WithAlpha(FColor, x), true); };
    FAlpha->OnChanged = [this](QObject *, float x) { UpdateColor(FAlpha, WithAlpha(FColor, x), false, cmChanged); };
    // Passing the gradient editor as the sender keeps SyncPopupColor from writing the colour back
    // into the point it was just read from.
    FGradientWorker->OnSelectChanged = [this](QObject *) {
        const quint32 c = FGradientWorker->GradientColor();
        UpdateColor(FGradientWorker, c, false, cmChanged);
        FAlpha->SetValue(qAlpha(c) / 255.0f);
    };
    FGradientWorker->OnAngleChanged = [this](QObject *) { SetGradient(FGradientWorker->Gradient()); };
    // This signal also fires when code changes the index, so the places that set it after this
    // connection hold a QSignalBlocker.
    connect(FFillKindChooser, &QComboBox::currentIndexChanged, this, [this](int i) { FillKindChosen(i); });
}

// Works on a copy and hands it to SetExpandModes, so the new layout and OnExpandModeChange follow
// as for a set given from outside.
void TVxComboColorBox::ToggleExpandMode(TVxColorBoxExpandMode m)
{
    TVxColorBoxExpandModes modes = FExpandModes;
    if (modes.Contains(m))
        modes.Exclude(m);
    else
        modes.Include(m);
    SetExpandModes(modes);
}

// Carries the colour across the switch: a new gradient takes the previewed colour as its selected
// point, and a return to solid takes the colour of that point. FFillKind is set first, so the
// Apply methods see no change of kind and skip their layout; the LayoutPopup at the end makes up
// for it.
void TVxComboColorBox::FillKindChosen(int index)
{
    EnsurePopup();
    FFillKind = index == 1 ? ftGradient : ftSolid;
    if (FFillKind == ftGradient) {
        FGradientWorker->SetGradientColor(FPreview->Color());
        ApplyGradient(FGradientWorker->Gradient());
    } else {
        const quint32 c = FGradientWorker->GradientColor();
        FPreview->SetColor(c);
        ApplySolidColor(c);
    }
    LayoutPopup();
}

void TVxComboColorBox::ApplySolidColor(quint32 argb)
{
    if (!FPopup) {
        // Only what the box itself shows; the popup takes the rest when made
        // (the gradient's start point is the selected one until then).
        TVxColorBox::ApplySolidColor(argb);
        FShownKindIndex = 0;
        FPopupGradient.Color = argb;
        FPopupGradientSet = true;
        FGradient = FPopupGradient;
        FPopupColorSet = true;
        HintManager()->SetHint(this, ColorHexText(argb));
        NotifyColorChange(cmChanged);
        return;
    }
    // Must be read before the base method, which sets FFillKind. The fill is solid by the time
    // SyncPopupColor runs, so its gradient branch is not taken.
    const bool kindChanged = FFillKind != ftSolid;
    TVxColorBox::ApplySolidColor(argb);
    {
        const QSignalBlocker block(FFillKindChooser);
        FFillKindChooser->setCurrentIndex(0);
    }
    // The selected gradient point follows the solid colour, so a later switch to a gradient starts
    // from what the box shows.
    FGradientWorker->SetGradientColor(argb);
    FGradient = FGradientWorker->Gradient();
    SyncPopupColor(nullptr, argb, true);
    if (kindChanged)
        LayoutPopup();
    NotifyColorChange(cmChanged);
}

// Needs the popup even while it is closed, because the gradient editor decides which point is
// selected and so which colour becomes FColor. Passing that editor as the sender stops the
// recursion: for other senders SyncPopupColor calls back into this method.
void TVxComboColorBox::ApplyGradient(const TFillGradient &g)
{
    EnsurePopup();
    const bool kindChanged = FFillKind != ftGradient;
    TVxColorBox::ApplyGradient(g);
    FGradientWorker->SetGradient(g);
    SyncPopupColor(FGradientWorker, FGradientWorker->GradientColor(), true);
    {
        const QSignalBlocker block(FFillKindChooser);
        FFillKindChooser->setCurrentIndex(1);
    }
    if (kindChanged)
        LayoutPopup();
    NotifyColorChange(cmChanged);
}

void TVxComboColorBox::GetColorValue(TColorValue *AValue) const
{
    if (!AValue)
        return;
    AValue->Color = FColor;
    AValue->FillKind = FFillKind;
    AValue->Gradient = FGradient;
}

void TVxComboColorBox::SetColorValue(const TColorValue *AValue)
{
    if (!AValue)
        return;
    // Comes before the fill kind is set: a new colour makes the fill solid and would undo the
    // values assigned below.
    SetColor(AValue->Color);
    if (AValue->UseGradient) {
        FFillKind = AValue->FillKind;
        FGradient = AValue->Gradient;
        // The popup shows the value too; no event is raised.
        FShownKindIndex = FFillKind == ftGradient ? 1 : 0;
        FPopupGradient = FGradient;
        FPopupGradientSet = true;
        if (FPopup) {
            FGradientWorker->SetGradient(FGradient);
            // Without the blocker FillKindChosen would run and put the previewed colour into the
            // gradient just given.
            const QSignalBlocker block(FFillKindChooser);
            FFillKindChooser->setCurrentIndex(FShownKindIndex);
        }
    } else {
        FFillKind = ftSolid;
    }
    LayoutPopup();
    update();
}

void TVxComboColorBox::SetIsUseGradient(bool v)
{
    FIsUseGradient = v;
    LayoutPopup();
}

void TVxComboColorBox::SetIsUseAlpha(bool v)
{
    FIsUseAlpha = v;
    if (!FPopup)
        return;
    FAlpha->setVisible(v);
    FNullButton->setVisible(v);
    SetShowPicker(FShowPicker); // the buttons close up
}

void TVxComboColorBox::SetExpandModes(TVxColorBoxExpandModes m)
{
    FExpandModes = m;
    LayoutPopup();
    if (OnExpandModeChange)
        OnExpandModeChange(this);
}

void TVxComboColorBox::SetShowRecentColors(bool v)
{
    FShowRecentColors = v;
    LayoutPopup();
}

void TVxComboColorBox::SetShowFavoriteolors(bool v)
{
    FShowFavoriteolors = v;
    LayoutPopup();
}

void TVxComboColorBox::SetShowPicker(bool v)
{
    FShowPicker = v;
    if (!FPopup)
        return;
    // With alpha and picker the four buttons stand at 106, 124, 142 and 160 and end at 178, inside
    // the 179 pixels of the row. Without the picker the alpha editor is 16 wider and three buttons
    // end at 176. Without alpha the row starts at 2 and the null button is left out.
    FAlpha->setGeometry(0, 0, v ? 104 : 120, 22);
    FPicker->setVisible(v);
    // The buttons follow the alpha editor from left to right, 2 pixels in.
    int x = 2 + (FIsUseAlpha ? FAlpha->width() : 0);
    for (TVXSpeedButton *b : {FMoreButton, FCopyButton, FNullButton, static_cast<TVXSpeedButton *>(FPicker)}) {
        if (b == FNullButton && !FIsUseAlpha)
            continue;
        if (b == FPicker && !v)
            continue;
        b->setGeometry(x, 2, 18, 18);
        x += 18;
    }
}

// Makes copies that belong to the box, so the caller keeps its own values. The destructor or the
// next call frees them.
void TVxComboColorBox::SetPrevColors(const TColorValueList &values)
{
    qDeleteAll(FPrevColors);
    FPrevColors.clear();
    for (const TColorValue *v : values) {
        auto *c = new TColorValue;
        c->Assign(v);
        FPrevColors.append(c);
    }
}

TColorValueList *TVxComboColorBox::ProjectFavoriteColors() const
{
    return FPopup ? FProjectFav->Colors() : FProjectFavColors;
}

// The box keeps the pointer and does not delete the list. Before the popup exists the field alone
// holds it, and EnsurePopup passes it on; the other two lists work the same way.
void TVxComboColorBox::SetProjectFavoriteColors(TColorValueList *list)
{
    FProjectFavColors = list;
    if (FPopup)
        FProjectFav->SetColors(list);
}

TColorValueList *TVxComboColorBox::LocalFavoriteColors() const
{
    return FPopup ? FGlobalFav->Colors() : FGlobalFavColors;
}

void TVxComboColorBox::SetLocalFavoriteColors(TColorValueList *list)
{
    FGlobalFavColors = list;
    if (FPopup)
        FGlobalFav->SetColors(list);
}

TColorValueList *TVxComboColorBox::LocalRecentColors() const
{
    return FPopup ? FRecent->Colors() : FRecentColors;
}

void TVxComboColorBox::SetLocalRecentColors(TColorValueList *list)
{
    FRecentColors = list;
    if (FPopup)
        FRecent->SetColors(list);
}

// ---------------------------------------------------------------- colour updates

void TVxComboColorBox::RunUpdate(QObject *Sender, quint32 Value, TNotifyChangeMode ChangeMode)
{
    EnsurePopup();
    // Values that are still changing stay out of the recent colours, so a drag adds its final
    // colour and not each step. Without a list nothing is recorded.
    if (ChangeMode == cmChanged && FRecent->Colors())
        FRecent->AddRecentColor(Value);
    SyncPopupColor(Sender, Value, true);
    NotifyColorChange(ChangeMode);
    update();
}

// Changes not caused by the mouse run at once. A mouse change is deferred, and further ones are
// dropped until it has run, so the first value wins. The QPointer covers a box deleted in the
// meantime.
void TVxComboColorBox::UpdateColor(QObject *Sender, quint32 Value, bool IsCauseByMouse, TNotifyChangeMode ChangeMode)
{
    if (!IsCauseByMouse) {
        RunUpdate(Sender, Value, ChangeMode);
        return;
    }
    if (FUpdatePending)
        return;
    FUpdatePending = true;
    // After the mouse event that caused it has been handled.
    QPointer<TVxComboColorBox> self(this);
    CallBySyncThread([self, Sender, Value, ChangeMode] {
        if (!self)
            return;
        self->RunUpdate(Sender, Value, ChangeMode);
        self->FUpdatePending = false;
    });
}

// Brings the popup in line with Value. Without Commit it is a preview in the hex edit and the
// swatch; with it FColor and the remaining sections change too. FSyncDepth keeps the advanced
// panel's events from coming back as new changes, and is a counter because ApplyGradient can enter
// this method again.
void TVxComboColorBox::SyncPopupColor(QObject *Sender, quint32 Value, bool Commit)
{
    EnsurePopup();
    ++FSyncDepth;
    FHexEdit->SetColor(Value);
    FPreview->SetColor(Value);
    if (Commit) {
        HintManager()->SetHint(this, ColorHexText(Value));
        FColor = Value;
        const TColor c = AlphaColorToColor(Value);
        for (TColorSelectorBase *s : std::initializer_list<TColorSelectorBase *>{FPalette, FProjectFav, FGlobalFav, FRecent})
            if (s != Sender)
                s->SetColor(c);
        if (Sender != FAdvanced)
            FAdvanced->SetColor(Value);
        // The sender keeps its own value, since a round trip through 8 bits would shift it: 0.5
        // becomes 128 and would return as 128 / 255, about 0.502.
        if (Sender != FAlpha)
            FAlpha->SetValue(qAlpha(Value) / 255.0f);
        // In a gradient the colour belongs to the selected point. ApplyGradient calls this method
        // once more with the gradient editor as sender, and the recursion ends there.
        if (FFillKind == ftGradient && Sender != FGradientWorker) {
            FGradientWorker->SetGradientColor(Value);
            ApplyGradient(FGradientWorker->Gradient());
        }
    }
    --FSyncDepth;
}

void TVxComboColorBox::NotifyColorChange(TNotifyChangeMode ChangeMode)
{
    // PrevColors stays untouched while a value is changing, so the handler of the final change can
    // still compare with the state before the drag.
    if (ChangeMode == cmChanging) {
        if (OnChanging)
            OnChanging(this);
        return;
    }
    // Handlers still see the values from before the change in PrevColors.
    if (OnChanged)
        OnChanged(this);
    for (TColorValue *v : FPrevColors) {
        v->Color = FColor;
        v->FillKind = FFillKind;
        v->Gradient = FGradient;
    }
}

// ---------------------------------------------------------------- layout

void TVxComboColorBox::LayoutPopup()
{
    if (!FPopup)
        return;
    const bool gradientFill = FFillKind == ftGradient;
    FRecent->setVisible(FShowRecentColors);
    int y = FShowRecentColors ? 16 + 20 : 10;
    FFillKindLabel->setVisible(FIsUseGradient);
    FFillKindChooser->setVisible(FIsUseGradient);
    if (FIsUseGradient) {
        FFillKindLabel->move(10, y);
        FFillKindChooser->move(70, y);
        y += 32;
        FGradientWorker->setVisible(gradientFill);
        if (gradientFill) {
            FGradientWorker->move(10, y);
            y += 46;
        }
    } else {
        FGradientWorker->hide();
    }
    FBaseRow->move(10, y);
    y += 32;
    FPalette->setGeometry(10, y, 262, FPalette->height());

    // q grows by the same 32 and 46 as y. With recent colours and no gradient choice the palette
    // is at 68 and q is 258; with a gradient shown they are at 146 and 336, so 190 pixels remain
    // for the palette both times.
    int q = FShowRecentColors ? 290 : 270;
    if (!FIsUseGradient)
        q -= 32;
    else if (gradientFill)
        q += 46;

    const bool adv = FExpandModes.Contains(emAdvance);
    const bool proj = FExpandModes.Contains(emFavorite);
    const bool glob = FExpandModes.Contains(emGlobalFavorite);
    FAdvanced->setVisible(adv);
    FProjectFav->setVisible(proj);
    FGlobalFav->setVisible(glob);
    const int advH = adv ? FAdvanced->height() : 0;
    FAdvanced->move(10, q);
    // Each favourites section has a heading of 20 pixels above it. With both folded, no advanced
    // panel and q at 258, the heading icons are at 260 and 280 and the split line at 278.
    FProjectFav->move(10, q + 20 + advH);
    const int projBottom = FProjectFav->y() + FProjectFav->height();
    FGlobalFav->move(10, proj ? projBottom + 20 : q + 40 + advH);
    FSplitLine->setGeometry(10, FGlobalFav->y() - 20, FProjectFav->width(), 1);

    FProjectIcon->move(4, (adv ? FAdvanced->y() + FAdvanced->height() : q) + 2);
    FGlobalIcon->move(4, proj ? projBottom + 2 : FProjectIcon->y() + 20);
    FProjectLabel->move(FProjectIcon->x() + FProjectIcon->width() + 4,
                        FProjectIcon->y() + (FProjectIcon->height() - FProjectLabel->height()) / 2);
    FGlobalLabel->move(FGlobalIcon->x() + FGlobalIcon->width() + 4,
                       FGlobalIcon->y() + (FGlobalIcon->height() - FGlobalLabel->height()) / 2);
    FProjectIcon->setPixmap(QPixmap::fromImage(proj ? ColorBoxIcons().Up : ColorBoxIcons().Down));
    FGlobalIcon->setPixmap(QPixmap::fromImage(glob ? ColorBoxIcons().Up : ColorBoxIcons().Down));
    for (QWidget *w : std::initializer_list<QWidget *>{FProjectIcon, FProjectLabel, FGlobalIcon, FGlobalLabel, FSplitLine})
        w->setVisible(FShowFavoriteolors);

    int b;
    if (glob)
        b = FGlobalFav->y() + FGlobalFav->height() + 10;
    else if (proj)
        b = projBottom + 20;
    else if (adv)
        b = FAdvanced->y() + FAdvanced->height() + 20;
    else
        b = q;
    // With the favourites headings shown, 10 pixels stay free below the last row. With nothing
    // unfolded and q at 258, the two headings end at 298 and the height is 258 + 10 + 40 = 308.
    int height;
    if (FShowFavoriteolors) {
        if (!glob)
            b += 10;
        if (adv && !proj && !glob)
            height = b + 20;
        else if (proj || glob)
            height = b;
        else
            height = b + 40;
    } else {
        height = adv ? b - 10 : b;
    }
    FPopup->resize(282, height);
    // A new height can decide whether the popup still fits below the box, so an open popup is
    // placed again.
    PlacePopup();
}

// ---------------------------------------------------------------- opening and closing

bool TVxComboColorBox::IsPopupShown() const
{
    return FPopup && FPopup->isVisible();
}

void TVxComboColorBox::Popup()
{
    // The form the box stands on, whichever window the window system counts
    // as active: a list that has just closed may still be named so.
    EnsurePopup();
    QWidget *form = window();
    // The box in the form's coordinates, kept while the popup is open: PlacePopup positions by it
    // and eventFilter tells clicks on the box from clicks outside.
    FBoxFormRect = QRect(form->mapFromGlobal(mapToGlobal(QPoint(0, 0))), size());
    FActiveForm = form;
    FPopup->setParent(form);
    PlacePopup();
    // Changing the parent hides a widget, so it has to be shown again, and raised above the form's
    // other children.
    FPopup->show();
    FPopup->raise();
    ColorsManager()->SetCurrentColorBox(this);
    if (!FHooked) {
        // The filter sits on the application because a click on some other widget of the form must
        // close the popup too.
        qApp->installEventFilter(this);
        FHooked = true;
    }
    if (OnPopupBox)
        OnPopupBox(this);
}

// Prefers the place below the box. In a 640 x 600 form with the box at (500, 500), 22 high, a
// popup of 282 x 308 would end at 830, so it goes above at 500 - 308 = 192, and its left edge
// moves back to 640 - 282 = 358. If there is no room above either, it starts at 1.
void TVxComboColorBox::PlacePopup()
{
    if (!FActiveForm || !FPopup)
        return;
    const int cw = FActiveForm->width(), ch = FActiveForm->height();
    const int pw = FPopup->width(), ph = FPopup->height();
    const int x = FBoxFormRect.x(), y = FBoxFormRect.y();
    int top = y + height();
    if (top + ph > ch)
        top = y - ph;
    int left = x;
    if (x + pw > cw)
        left = cw - pw;
    if (top < 0)
        top = 1;
    FPopup->move(left, top);
}

void TVxComboColorBox::Unhook()
{
    if (FHooked) {
        qApp->removeEventFilter(this);
        FHooked = false;
    }
}

// Can be called at any time: a box that is not open gives up its place in the colours manager and
// returns before the event. OnCloseBox comes last, so its handler finds the box fully closed.
void TVxComboColorBox::Close(bool IsDispatchEvent)
{
    if (TBrimColorsManager *m = ExistingColorsManager(); m && m->CurrentColorBox() == this)
        m->SetCurrentColorBox(nullptr);
    if (!FActiveForm)
        return;
    Unhook();
    if (FPopup) {
        FPopup->hide();
        // Out of the form again, so that deleting the form does not delete the popup with it.
        FPopup->setParent(nullptr);
    }
    FActiveForm = nullptr;
    FBoxFormRect = QRect();
    if (IsDispatchEvent && OnCloseBox)
        OnCloseBox(this);
}

void TVxComboColorBox::mousePressEvent(QMouseEvent *e)
{
    setFocus(Qt::MouseFocusReason);
    e->accept();
}

// Opens or closes on release, and only if the pointer is still over the box, so dragging off
// cancels the click. The press before it leaves an open popup alone (see eventFilter); otherwise
// this would find it closed and open it again.
void TVxComboColorBox::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    if (IsPopupShown())
        Close(true);
    else
        Popup();
}

// Serves both the heading labels and, while the popup is open, the whole application. The
// application's filters run first, so returning true for a heading keeps the label's own filter
// from toggling the section a second time.
bool TVxComboColorBox::eventFilter(QObject *obj, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease
        && (obj == FProjectIcon || obj == FProjectLabel || obj == FGlobalIcon || obj == FGlobalLabel)) {
        ToggleExpandMode(obj == FProjectIcon || obj == FProjectLabel ? emFavorite : emGlobalFavorite);
        return true;
    }
    if (!FHooked || !FActiveForm)
        return false;
    // FBoxFormRect no longer holds after a resize, so the popup closes; the form still gets the
    // event.
    if (e->type() == QEvent::Resize && obj == FActiveForm) {
        Close(true);
        return false;
    }
    if (e->type() == QEvent::MouseButtonPress) {
        auto *w = qobject_cast<QWidget *>(obj);
        // Presses in other windows do not close the popup. One of them is the drop-down list of
        // the fill-kind chooser, which is a window of its own.
        if (!w || w->window() != FActiveForm->window())
            return false;
        const QPoint pt = FActiveForm->mapFromGlobal(static_cast<QMouseEvent *>(e)->globalPosition().toPoint());
        if (FBoxFormRect.isNull() || FPopup->geometry().contains(pt))
            return false;
        // A press on the box itself is left to mouseReleaseEvent, which closes the popup. The
        // press is passed on in either case, so the widget under the pointer still reacts to it.
        if (!FBoxFormRect.contains(pt))
            Close(true);
    }
    return false;
}
