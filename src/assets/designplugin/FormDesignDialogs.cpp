/*
 * Builds two dialogs for the design panel: one offers colours as tickable swatches, the other asks
 * for a section name. The colour selector starts without swatches; SetSelCom fills it with the
 * component's colours and the favourites and places both groups, and the caller reads Colors()
 * afterwards. A swatch reports its toggle through OnCheckChanged, which decides anew whether OK is
 * enabled. The name dialog applies one rule, a name that is not blank after trimming, to its OK
 * button, to CanAcceptReturn and to done().
 */
#include "assets/designplugin/FormDesignDialogs.h"

#include "components/core/UBrimComBase.h"
#include "pcommon/language/UBrimLanguage.h"
#include "properties/colors/UBrimColorsManager.h"
#include "resources/UGlobalTypes.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>

namespace {

// SetSelCom walks this list in order, so it fixes the order of the component swatches and, through
// them, of Colors(). A name the component does not publish is skipped, so an entry may suit just
// some components.
const char *const KDesignColorProps[] = {
    "Color",         "TextColor",         "BorderColor",    "IconColor",         "OnColor",        "OffColor",
    "SelectedColor", "SelectedTextColor", "TabColor",       "AlarmColor",        "AvatarColor",    "SliderColor",
    "HeaderColor",   "HoveredColor",      "DividerColor",   "SeparatorColor",    "CellLineColor",  "CellFillColor",
    "ForegroundColor", "HeaderTextColor", "TrackColor",     "TextBackgroundColor", "TextBorderColor", "InterlaceColor",
    "AvatarBorderColor", "IndicatorColor", "BackgroundColor"};

QWidget *DesignHeaderBand(QWidget *AParent, const QString &AText)
{
    auto *band = new QWidget(AParent);
    band->setAttribute(Qt::WA_StyledBackground);
    // The rule has no selector, so it reaches the label inside as well and the band stays one even
    // grey.
    band->setStyleSheet(QStringLiteral("background:#F0F0F0;"));
    band->setFixedHeight(26);
    auto *layout = new QHBoxLayout(band);
    layout->setContentsMargins(10, 0, 0, 0);
    layout->addWidget(new QLabel(AText, band));
    return band;
}

} // namespace

std::function<std::vector<TAlphaColor>()> TForm_ColorSelector::FavoriteColorsProc;

TCheckColorControl::TCheckColorControl(QWidget *AParent) : QWidget(AParent) { resize(70, 70); }

// Repaints and calls the handler even when the value is unchanged, so a handler that sets the same
// swatch again would call itself without end.
void TCheckColorControl::SetIsChecked(bool Value)
{
    FIsChecked = Value;
    update();
    if (OnCheckChanged)
        OnCheckChanged(Value);
}

void TCheckColorControl::SetColor(TAlphaColor Value)
{
    // Forcing the alpha lets paintEvent compare with a single white: 0x00FFFFFF is stored as
    // 0xFFFFFFFF.
    FColor = Value | 0xFF000000u;
    update();
}

// Weighs the channels by perceived brightness and splits at 128: pure green gives 0.587 * 255,
// about 150, and counts as light, while pure red gives about 76 and counts as dark.
bool TCheckColorControl::IsLight(TAlphaColor AColor)
{
    const QColor c = QColor::fromRgba(AColor);
    return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue() > 128;
}

void TCheckColorControl::mousePressEvent(QMouseEvent *e)
{
    // The base handler ignores the event, so the press also travels on to the parent. The button
    // is not tested, so a right press toggles too.
    QWidget::mousePressEvent(e);
    SetIsChecked(!FIsChecked);
}

void TCheckColorControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(FColor));
    // A white swatch would have no visible edge on a white ground. The half-pixel inset puts the
    // one-pixel pen on pixel centres, inside the widget.
    if (FColor == 0xFFFFFFFFu) {
        p.setPen(QColor(0xFFDDDEDB));
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (!FIsChecked)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    // The tick is drawn in a centred 30 x 30 square. In a 70 x 70 swatch the square starts at 20,
    // 20 and the stroke runs (20, 35), (32, 47), (50, 23).
    const QRectF sq(width() / 2.0 - 15, height() / 2.0 - 15, 30, 30);
    QPainterPath tick;
    tick.moveTo(sq.left(), sq.top() + sq.height() / 2);
    tick.lineTo(sq.left() + sq.width() * 0.4, sq.bottom() - sq.height() * 0.1);
    tick.lineTo(sq.right(), sq.top() + sq.height() * 0.1);
    p.setPen(QPen(IsLight(FColor) ? Qt::black : Qt::white, 2));
    p.drawPath(tick);
}

TForm_ColorSelector::TForm_ColorSelector(QWidget *AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Form_ColorSelector"));
    // No standard buttons are requested, because OK and Cancel are built by hand below. OK starts
    // disabled, as nothing is checked yet.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape},
                   false);
    SetTitle(MessageStrs[msgDesignSystemSelectColors]);
    SetFormSize(410, 470);
    auto *outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(20, 20, 20, 20);
    auto *box = new QFrame(ClientArea());
    box->setObjectName(QStringLiteral("Rect_Colors"));
    box->setStyleSheet(QStringLiteral("#Rect_Colors{border:1px solid #909090;}"));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    Scroll_Color = new QScrollArea(box);
    Scroll_Color->setFrameShape(QFrame::NoFrame);
    Scroll_Color->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget();
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(DesignHeaderBand(content, MessageStrs[msgDesignSystemComColors]));
    Lay_ComColor = new QWidget(content);
    Lay_ComColor->setObjectName(QStringLiteral("Lay_ComColor"));
    v->addWidget(Lay_ComColor);
    v->addWidget(DesignHeaderBand(content, MessageStrs[msgDesignSystemFavoriteColors]));
    Lay_GlobalColor = new QWidget(content);
    Lay_GlobalColor->setObjectName(QStringLiteral("Lay_GlobalColor"));
    v->addWidget(Lay_GlobalColor);
    v->addStretch(1);
    // The scroll area takes ownership of the content, which was made without a parent. Its layout
    // has to be in place before this call.
    Scroll_Color->setWidget(content);
    Scroll_Color->setWidgetResizable(true);
    boxLayout->addWidget(Scroll_Color);
    outer->addWidget(box, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Ok = new QPushButton(MessageStrs[msgOK], ClientArea());
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    Btn_Ok->setFixedSize(80, 30);
    Btn_Ok->setStyleSheet(QStringLiteral("QPushButton{background:#E0383E;color:white;border:none;}"
                                         "QPushButton:disabled{background:#F0A0A0;}"));
    Btn_Ok->setEnabled(false);
    Btn_Cancel = new QPushButton(MessageStrs[msgCancel], ClientArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setFixedSize(80, 30);
    buttons->addWidget(Btn_Ok);
    buttons->addSpacing(10);
    buttons->addWidget(Btn_Cancel);
    outer->addLayout(buttons);
    connect(Btn_Ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// The area owns the swatch; FColorControls keeps plain pointers in order of creation, which is the
// order Colors() returns.
void TForm_ColorSelector::AddSwatch(QWidget *AArea, TAlphaColor AColor)
{
    auto *swatch = new TCheckColorControl(AArea);
    swatch->SetColor(AColor);
    swatch->OnCheckChanged = [this](bool) { CheckChanged(); };
    FColorControls << swatch;
}

// Call it before the dialog is shown, since children given to a visible parent stay hidden until
// shown themselves. Swatches are added to those already present. A null component leaves just the
// favourites, and two properties of equal colour give two swatches.
void TForm_ColorSelector::SetSelCom(TBrimComponent *Value)
{
    FCom = Value;
    if (FCom)
        for (const char *name : KDesignColorProps)
            if (FCom->HasPublishedProperty(QString::fromLatin1(name)))
                AddSwatch(Lay_ComColor, FCom->GetComponentPropValue(QString::fromLatin1(name)).toUInt());
    std::vector<TAlphaColor> favourites;
    // A set procedure replaces the global list entirely, even when it returns no colours.
    if (FavoriteColorsProc) {
        favourites = FavoriteColorsProc();
    } else {
        ColorsManager();
        if (GlobalFavoriteColors)
            for (TColorValue *c : *GlobalFavoriteColors)
                favourites.push_back(c->Color);
    }
    for (TAlphaColor c : favourites)
        AddSwatch(Lay_GlobalColor, c);
    // The parent widget tells the two groups apart, so a swatch needs no mark of its own.
    QList<TCheckColorControl *> com, global;
    for (TCheckColorControl *c : FColorControls)
        (c->parentWidget() == Lay_ComColor ? com : global) << c;
    LayoutArea(Lay_ComColor, com);
    LayoutArea(Lay_GlobalColor, global);
}

void TForm_ColorSelector::LayoutArea(QWidget *AArea, const QList<TCheckColorControl *> &ASwatches)
{
    // 370 is the dialog width of 410 less two margins of 20. Swatches of 70 with gaps of 15 start
    // at 15, 100, 185 and 270; the next x is 355, and 355 + 70 exceeds the limit of 355, so the
    // row wraps.
    const int width = 370;
    int x = 15, y = 15, height = 100;
    for (TCheckColorControl *s : ASwatches) {
        s->move(x, y);
        // The height comes from the swatch just placed, before the wrap, so a full row adds no
        // empty one: four swatches give 100, five give 185. An empty area keeps the initial 100.
        height = s->y() + s->height() + 15;
        x += s->width() + 15;
        if (x + s->width() > width - 15) {
            x = 15;
            y += s->height() + 15;
        }
    }
    AArea->setFixedSize(width, height);
}

std::vector<TAlphaColor> TForm_ColorSelector::Colors() const
{
    std::vector<TAlphaColor> result;
    for (TCheckColorControl *c : FColorControls)
        if (c->IsChecked())
            result.push_back(c->Color());
    return result;
}

void TForm_ColorSelector::CheckChanged()
{
    // The whole list is searched, because unticking one swatch must not disable OK while another
    // is still ticked.
    Btn_Ok->setEnabled(std::any_of(FColorControls.begin(), FColorControls.end(),
                                   [](TCheckColorControl *c) { return c->IsChecked(); }));
}

TForm_NewSection::TForm_NewSection(QWidget *AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Form_NewSection"));
    DoCreateInitia(TDialogButtonTypes{TDialogButtonType::BtOk, TDialogButtonType::BtCancel},
                   TDialogShortKeyTypes{TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetTitle(MessageStrs[msgDesignSystemCreateNewSection]);
    SetFormSize(410, 140);
    auto *content = new QHBoxLayout(ClientArea());
    content->setContentsMargins(20, 20, 20, 20);
    // The label as wide as its text in every language, clear of the field.
    content->setSpacing(12);
    auto *name = new QLabel(MessageStrs[msgDesignSystemSectionName], ClientArea());
    name->setObjectName(QStringLiteral("Lab_SectionName"));
    content->addWidget(name);
    Edt_SectionName = new QLineEdit(ClientArea());
    Edt_SectionName->setObjectName(QStringLiteral("Edt_SectionName"));
    Edt_SectionName->setMaxLength(20);
    content->addWidget(Edt_SectionName, 1);
    if (ButtonOK())
        ButtonOK()->setEnabled(false);
    // textChanged also fires for text set by code, so the button follows NameEdit()->setText() as
    // well as typing.
    connect(Edt_SectionName, &QLineEdit::textChanged, this, [this](const QString &AText) {
        if (ButtonOK())
            ButtonOK()->setEnabled(!AText.trimmed().isEmpty());
    });
}

void TForm_NewSection::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    Edt_SectionName->setFocus();
}

bool TForm_NewSection::CanAcceptReturn() const { return !Edt_SectionName->text().trimmed().isEmpty(); }

// Stops an accepting result whichever way it arrives and leaves the dialog open; a cancel still
// passes with a blank name.
void TForm_NewSection::done(int r)
{
    // OK needs a name.
    if ((r == mrOk || r == mrYes) && Edt_SectionName->text().trimmed().isEmpty())
        return;
    TFrm_Dialog::done(r);
}

// Writes just the trimmed name; the other fields of the record are left to the caller.
void TForm_NewSection::GetSectionRec(TSectionRec &ARec) const { ARec.SectionName = Edt_SectionName->text().trimmed(); }
