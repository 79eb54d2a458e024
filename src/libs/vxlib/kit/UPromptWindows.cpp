/*
 * Builds transient message widgets as children of a form or control, so Qt deletes them together
 * with it. The toast and the rename bubble run on single-shot timers and end in deleteLater, while
 * notices from FormMessages() close the callout prompt. The prompt, the information panel and the
 * progress indicator are shared instances behind QPointer, which turns null when the parent
 * destroys the widget, so their show functions can build a new one. The overlay is created by its
 * caller, covers the main window with a picture of it and has no timer to end it.
 */
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "UPromptWindows.h"

#include "UFormMessages.h"
#include "pcommon/language/UMessageID.h"
#include "VxTheme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

// ---------------------------------------------------------------- toast

TToast::TToast(QWidget *parent) : QWidget(parent)
{
    resize(320, 86);
    FLabel = new QLabel(this);
    // Clicks on the text must fall through to the toast, whose mousePressEvent starts the fade
    // early.
    FLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLabel->setWordWrap(true);
    FLabel->setTextFormat(Qt::PlainText);
    QPalette pal = FLabel->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    FLabel->setPalette(pal);
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TToast::FadeOut);
}

TToast *TToast::ShowToast(const QString &AText, bool AIsTextHoriCenter, int ADuration)
{
    // No window of the program is active: the message is not shown.
    QWidget *form = GetActiveForm();
    if (!form)
        return nullptr;
    auto *t = new TToast(form);
    t->Setup(AText, AIsTextHoriCenter, ADuration);
    t->move((form->width() - t->width()) / 2, (form->height() - t->height()) / 2);
    t->show();
    t->raise();
    return t;
}

void TToast::Setup(const QString &text, bool center, int duration)
{
    FLabel->setText(text);
    FLabel->setAlignment((center ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    FDuration = duration == 0 ? 1200 : duration;
    const int labelWidth = width() - 40;
    const QFontMetricsF fm(FLabel->font());
    // Word wrapping wastes space at line ends, hence the two extra lines. For 600 px of text in
    // the 280 px label this gives int(2.14) + 2 = 4 lines; at 16 px each the toast becomes 4 * 16
    // + 40 = 104 px high and the label 64 px.
    const int lines = text.isEmpty() ? 1 : int(fm.horizontalAdvance(text) / labelWidth) + 2;
    const double lineHeight = fm.height();
    if (height() - 40 < lines * lineHeight + 40)
        resize(width(), int(std::lrint(lines * lineHeight + 40)));
    FLabel->setGeometry(20, 20, width() - 40, height() - 40);
    FTimer.setInterval(FDuration);
}

// The countdown starts when the toast appears, not in Setup; being shown again before the fade
// restarts it, while a running fade is left alone.
void TToast::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!FAni)
        FTimer.start();
}

// Reached from the timer and from a click. FAni doubles as the mark that fading has begun, so
// further clicks change nothing.
void TToast::FadeOut()
{
    FTimer.stop();
    if (FAni)
        return;
    // Only the background fades; the text stays readable to the end.
    FAni = new QVariantAnimation(this);
    FAni->setStartValue(FBgOpacity);
    FAni->setEndValue(0.0);
    FAni->setDuration(FadeMilliseconds);
    connect(FAni, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        FBgOpacity = v.toDouble();
        update();
    });
    connect(FAni, &QVariantAnimation::finished, this, [this] {
        FLabel->hide();
        // Deletion is deferred because FAni, a child of the toast, is still emitting finished
        // here.
        deleteLater();
    });
    FAni->start();
}

void TToast::mousePressEvent(QMouseEvent *) { FadeOut(); }

void TToast::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(FBgOpacity);
    p.setPen(Qt::NoPen);
    p.setBrush(VxTheme::Argb(VxTheme::ToastFill));
    p.drawRoundedRect(rect(), 5, 5);
}

// ---------------------------------------------------------------- prompt

namespace {
QPointer<TPromptMessage> &PromptRef()
{
    static QPointer<TPromptMessage> p;
    return p;
}
} // namespace

TPromptMessage::TPromptMessage(QWidget *parent) : TCalloutRectangle(parent)
{
    SetCalloutOffset(10);
    SetCalloutLength(7);
    SetCalloutWidth(13);
    SetRadius(2);
    SetFill(VxTheme::Argb(VxTheme::Warm));
    SetStroke(VxTheme::Argb(VxTheme::WarmStroke));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    FText = new QLabel(this);
    FText->setWordWrap(true);
    FText->setTextFormat(Qt::PlainText);
    FText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *hub = FormMessages();
    // Passing this as context drops the connections with the callout; otherwise each prompt shown
    // would leave its handlers on the hub.
    connect(hub, &TFormMessageHub::FormKeyDown, this, [](QObject *, int key, QChar, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Tab)
            HidePrompt();
    });
    connect(hub, &TFormMessageHub::FormMouseDown, this,
            [](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, float, float) { HidePrompt(); });
    connect(hub, &TFormMessageHub::FormReleased, this, [](QObject *) { HidePrompt(); });
}

TPromptMessage::~TPromptMessage() = default;

TPromptMessage *TPromptMessage::Current() { return PromptRef().data(); }

void TPromptMessage::HidePrompt()
{
    if (PromptRef()) {
        TPromptMessage *p = PromptRef();
        // Cleared first, so a nested call finds nothing to hide. The deletion is deferred because
        // this can run inside a hub signal handled by the same callout.
        PromptRef() = nullptr;
        p->hide();
        p->deleteLater();
    }
}

void TPromptMessage::ShowPrompt(QWidget *AOwner, const QString &AMsg, QColor ABackground, QColor ABorderColor)
{
    HidePrompt();
    if (!AOwner)
        return;
    QWidget *form = AOwner->window();
    auto *p = new TPromptMessage(form);
    PromptRef() = p;
    p->SetFill(ABackground);
    p->SetStroke(ABorderColor);
    QPalette pal = p->FText->palette();
    pal.setColor(QPalette::WindowText, IsLightColor(ABackground.rgba()) ? Qt::black : Qt::white);
    p->FText->setPalette(pal);
    p->FText->setText(AMsg);
    // The left edge sits CalloutOffset (10) left of the owner's bottom-left corner: an owner at
    // (50, 20) with height 24 puts the callout at (40, 44).
    const QPointF corner =
        RoundPointF(QPointF(AOwner->mapTo(form, QPoint(0, AOwner->height()))) - QPointF(p->CalloutOffset(), 0));
    const int x = int(corner.x());
    const int y = int(corner.y());
    const QFontMetricsF fm(p->FText->font());
    const double fontSize = p->FText->font().pixelSize() > 0 ? p->FText->font().pixelSize()
                                                               : p->FText->font().pointSizeF();
    double w = TextWidthPadded(p->FText->font(), AMsg);
    w = qMin(w, double(form->width() - x + 10));
    const QRectF measured = fm.boundingRect(QRectF(0, 0, std::ceil(fontSize / 3 + w), 1000),
                                            Qt::TextWordWrap | Qt::AlignLeft, AMsg);
    const int h = int(std::lrint(measured.height() + 18));
    // With fontSize 12 and w 100 the text is measured at 104 px, bw is 114 and the label gets bw -
    // 10 = 104 again, so it wraps where it was measured. Changing one of these paddings means
    // changing the others.
    const int bw = int(std::lrint(fontSize / 3 + 5 + w + 5));
    p->setGeometry(x, y, bw, h);
    p->FText->setGeometry(5, 12, bw - 10, h - 17);
    p->show();
    p->raise();
    if (AOwner->focusPolicy() != Qt::NoFocus && AOwner->isEnabled())
        AOwner->setFocus();
}

// ---------------------------------------------------------------- busy indicator

TAniIndicator::TAniIndicator(QWidget *parent) : QWidget(parent)
{
    resize(32, 32);
    FTimer.setInterval(50);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a full turn in about 600 ms; the modulo takes 330 + 30
        // back to 0.
        FAngle = (FAngle + 30) % 360;
        update();
    });
}

// Differs only by its capital from QWidget::setEnabled and controls just the timer: switching off
// freezes the spokes at their last angle without hiding them.
void TAniIndicator::SetEnabled(bool on)
{
    if (on)
        FTimer.start();
    else
        FTimer.stop();
}

void TAniIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(FAngle);
    const double r = qMin(width(), height()) / 2.0 - 3;
    for (int i = 0; i < 12; ++i) {
        QColor c = VxTheme::Argb(VxTheme::Accent);
        // Alpha rises from 0.15 at the first spoke to 1.0 at the twelfth, which makes the fading
        // tail. In a 32 px widget r is 13, so spokes run from 7.15 to 13 px off the centre.
        c.setAlphaF(0.15 + 0.85 * i / 11.0);
        p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -r * 0.55), QPointF(0, -r));
        p.rotate(30);
    }
}

TProgressIndicator::TProgressIndicator(QObject *parent) : QObject(parent) {}

TProgressIndicator::~TProgressIndicator() { delete FAniIndicator.data(); }

void TProgressIndicator::Show(QWidget *Parent) { Show(Parent, int(Qt::AlignCenter)); }

// A null Parent leaves a running indicator untouched. The geometry is computed only here, so after
// the parent is resized Show has to be called again to centre or fill anew.
void TProgressIndicator::Show(QWidget *Parent, int Align)
{
    if (!Parent)
        return;
    FParent = Parent;
    // Recreated when its previous parent took it along.
    if (!FAniIndicator)
        FAniIndicator = new TAniIndicator(Parent);
    // An indicator still sitting on another control moves here. Reparenting hides a widget, so
    // show() has to come afterwards.
    FAniIndicator->setParent(Parent);
    // Zero fills the parent; any other value centres a 32 px square, for example at (84, 34) in a
    // 200 x 100 parent.
    if (Align == 0)
        FAniIndicator->setGeometry(Parent->rect());
    else
        FAniIndicator->setGeometry((Parent->width() - 32) / 2, (Parent->height() - 32) / 2, 32, 32);
    FAniIndicator->show();
    FAniIndicator->raise();
    FAniIndicator->SetEnabled(true);
}

// Calls are not counted: one Hide ends the indicator however many Show calls came before.
void TProgressIndicator::Hide()
{
    FParent = nullptr;
    delete FAniIndicator.data();
}

QPoint TProgressIndicator::Position() const { return FAniIndicator ? FAniIndicator->pos() : QPoint(); }

void TProgressIndicator::SetPosition(QPoint p)
{
    if (FAniIndicator)
        FAniIndicator->move(p);
}

TProgressIndicator *ProgressIndicator()
{
    static QPointer<TProgressIndicator> indicator;
    if (!indicator)
        indicator = new TProgressIndicator(qApp);
    return indicator;
}

// ---------------------------------------------------------------- overlay

TFullScreenAlertWindow::TFullScreenAlertWindow(QWidget *AOwner) : QWidget(AOwner)
{
    // The main form wins over AOwner, which is only the fallback. The picture is taken while the
    // overlay is still hidden, so the overlay does not appear in it.
    QWidget *main = GetMainForm() ? GetMainForm() : AOwner;
    if (main) {
        // A frozen picture of the window: it is not refreshed while the overlay lives.
        BackgroundBitmap = main->grab().toImage();
        setParent(main);
        setGeometry(main->rect());
    }
    FFill = VxTheme::Argb(VxTheme::OverlayDim);
    FPanel = new QWidget(this);
    FPanel->setObjectName(QStringLiteral("OverlayPanel"));
    FPanel->setFixedSize(350, 120);
    FPanel->setAttribute(Qt::WA_StyledBackground);
    // The ID selector keeps the background and border on the panel; without it the labels and the
    // button inside would get them too.
    FPanel->setStyleSheet(QStringLiteral("QWidget#OverlayPanel{background:%1;border:1px solid %2;}")
                              .arg(VxTheme::Argb(VxTheme::OverlayPanel).name(QColor::HexArgb),
                                   VxTheme::Argb(VxTheme::Warm).name(QColor::HexArgb)));
    auto *shadow = new QGraphicsDropShadowEffect(FPanel);
    shadow->setOffset(0, 3);
    shadow->setBlurRadius(8);
    shadow->setColor(QColor(0, 0, 0, int(0.3 * 255 + 0.5)));
    FPanel->setGraphicsEffect(shadow);
    auto *l = new QVBoxLayout(FPanel);
    l->setContentsMargins(20, 0, 10, 0);
    l->setSpacing(0);
    const QString dark = VxTheme::Argb(VxTheme::DarkText).name();
    FInfoTitle = new QLabel(FPanel);
    FInfoTitle->setStyleSheet(QStringLiteral("font-size:20px;color:%1;margin-left:10px;").arg(dark));
    FInfoTitle->setFixedHeight(50);
    l->addSpacing(20);
    l->addWidget(FInfoTitle);
    FPromptDetail = new QLabel(FPanel);
    FPromptDetail->setWordWrap(true);
    FPromptDetail->setStyleSheet(QStringLiteral("font-size:12px;color:%1;margin:0 10px;").arg(dark));
    l->addWidget(FPromptDetail);
    l->addStretch(1);
    FStopBtn = new QPushButton(MessageStrs[msgCancel], FPanel);
    FStopBtn->setFixedSize(66, 24);
    FStopBtn->hide();
    connect(FStopBtn, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw. The click does not close the overlay by
        // itself; that is up to the callback.
        if (OnCancel)
            OnCancel();
    });
    // Must follow the creation of the children: the resize event pending since setGeometry is
    // delivered on show, and resizeEvent then positions the panel and the button.
    show();
    raise();
}

void TFullScreenAlertWindow::SetPrompt(const QString &PromptTitle, const QString &Info)
{
    FInfoTitle->setText(PromptTitle);
    FPromptDetail->setText(Info);
    update();
}

void TFullScreenAlertWindow::SetCanCancel(bool Value)
{
    FCanCancel = Value;
    FStopBtn->setVisible(Value);
}

void TFullScreenAlertWindow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (!FPanel)
        return;
    FPanel->move((width() - FPanel->width()) / 2, (height() - FPanel->height()) / 2);
    // The button is outside the layout and placed in panel coordinates: 350 - 20 - 66 = 264 and
    // 120 - 10 - 24 = 86.
    FStopBtn->move(FPanel->width() - 10 - 10 - FStopBtn->width(), FPanel->height() - 10 - FStopBtn->height());
}

void TFullScreenAlertWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!BackgroundBitmap.isNull())
        p.drawImage(rect(), BackgroundBitmap);
    p.fillRect(rect(), FFill);
}

// ---------------------------------------------------------------- page-name bubble

TPageRenameAlert::TPageRenameAlert(QWidget *AOwner) : TCalloutRectangle(AOwner)
{
    SetFill(VxTheme::Argb(VxTheme::Warm));
    SetStroke(Qt::transparent);
    SetRadius(6);
    resize(250, 40);
    SetCalloutWidth(12);
    SetCalloutLength(10);
    SetCalloutOffset(8);
    hide();
    raise();
    FTimer.setInterval(3500);
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TPageRenameAlert::ReleaseAlert);
    FText = new QLabel(this);
    FText->setAttribute(Qt::WA_TransparentForMouseEvents);
    FText->setWordWrap(false);
    FText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TPageRenameAlert::MeasureText(const QString &Text)
{
    FText->setText(Text);
    FText->adjustSize();
    resize(FText->width() + 20, height());
}

void TPageRenameAlert::ShowAlert(const QString &Text)
{
    show();
    MeasureText(Text);
    // The arrow's side needs its length plus 4 px, the other side just 4. With the arrow at the
    // bottom and height 40 the label starts at y 4 and is 40 - 4 - 14 = 22 px high; otherwise it
    // starts at 14 with the same height.
    const bool bottom = CalloutPosition() == TCalloutPosition::Bottom;
    const int top = bottom ? 4 : int(CalloutLength()) + 4;
    const int bottomMargin = bottom ? int(CalloutLength()) + 4 : 4;
    FText->setGeometry(10, top, FText->width(), height() - top - bottomMargin);
    FTimer.start();
}

void TPageRenameAlert::ReleaseAlert()
{
    FTimer.stop();
    // Deferred, as the call may come from the bubble's own timer or mouse handler; callers must
    // drop their pointers to it.
    deleteLater();
}

void TPageRenameAlert::mousePressEvent(QMouseEvent *) { ReleaseAlert(); }

// ---------------------------------------------------------------- information panel

namespace {
QPointer<TPopInfo> &PopInfoRef()
{
    static QPointer<TPopInfo> p;
    return p;
}
// Remembers the form the panel was made for. It clears when that form is destroyed, and the panel,
// being its child, goes too.
QPointer<QWidget> &PopInfoForm()
{
    static QPointer<QWidget> f;
    return f;
}
} // namespace

TPopInfo::TPopInfo(QWidget *AOwner, QColor BackgroundColor, bool IsTranslucence, QColor TextColor)
    : QWidget(AOwner), FBackground(BackgroundColor)
{
    resize(350, 120);
    if (IsTranslucence)
        FBackground.setAlphaF(FBackground.alphaF() * 0.9);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, TextColor);
    Lab1 = new QLabel(this);
    Lab1->setPalette(pal);
    Lab1->setWordWrap(false);
    Lab1->setGeometry(30, 32, 350 - 60, 20);
    Lab2 = new QLabel(this);
    Lab2->setPalette(pal);
    Lab2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Lab2->setWordWrap(true);
    Lab2->setGeometry(30, 56, 350 - 60, 50);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 3);
    shadow->setBlurRadius(8);
    shadow->setColor(QColor(0, 0, 0, int(0.2 * 255 + 0.5)));
    setGraphicsEffect(shadow);
    hide();
}

TPopInfo *TPopInfo::Current() { return PopInfoRef().data(); }

// Reuses the panel while the form stays the same and swaps its texts; another form gets a new
// panel. The closing processEvents lets timers and queued calls run before this returns, so
// callers must cope with being re-entered, and the panel may be gone by then.
void TPopInfo::ShowPopInfo(QWidget *AForm, const QString &Text, const QString &DetailText)
{
    if (!AForm)
        return;
    if (AForm != PopInfoForm().data()) {
        delete PopInfoRef().data();
        PopInfoForm() = AForm;
    }
    if (!PopInfoRef())
        PopInfoRef() = new TPopInfo(AForm, VxTheme::Argb(VxTheme::Warm), true, VxTheme::Argb(VxTheme::DarkText));
    TPopInfo *p = PopInfoRef();
    p->move((AForm->width() - p->width()) / 2, (AForm->height() - p->height()) / 2);
    p->show();
    p->Lab1->setText(Text);
    // An empty detail hides the second label, so text from an earlier call is not shown.
    p->Lab2->setVisible(!DetailText.isEmpty());
    if (!DetailText.isEmpty())
        p->Lab2->setText(DetailText);
    p->raise();
    // Shown at once even while the caller keeps the event loop busy.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The remembered form stays set; the next ShowPopInfo for it finds no panel and creates another.
void TPopInfo::ReleaseSelf() { delete PopInfoRef().data(); }

void TPopInfo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), FBackground);
}
