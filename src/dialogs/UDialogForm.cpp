/*
 * Gives dialogs their common frame, buttons and keys in two layers. TFrmDialogBase owns the client
 * area, the bottom bar with four fixed buttons, the short keys and an application-wide filter that
 * announces presses while the dialog is visible. TFrm_Dialog moves those parts into a drawn
 * rectangle with its own title bar and shadow, and handles moving, resizing, centring and the lock
 * on closing. A form builds its content in the client area and then calls DoCreateInitia, which
 * sets texts, buttons and size in that order. Buttons, keys and the close glyph all end the dialog
 * through the virtual done.
 */
#include "libs/vxlib/USysUtils.h"
#include "UDialogForm.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UFormMessages.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "platform/PlatformWindowing.h"
#include "libs/vxlib/kit/VxTheme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QMargins>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Makes a bottom bar button that closes the dialog with a fixed result. Going through the virtual
// done lets a derived dialog refuse to close.
QPushButton *MakeButton(QWidget *parent, const QString &text, int width, int modalResult, const QString &style,
                        QDialog *dlg)
{
    auto *b = new QPushButton(text, parent);
    b->setFixedWidth(width);
    // Return belongs to the dialog (it always means OK), not to the focused button.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setProperty("ModalResult", modalResult);
    VxTheme::ApplyButtonStyle(b, style);
    QObject::connect(b, &QPushButton::clicked, dlg, [dlg, modalResult] { dlg->done(modalResult); });
    return b;
}

} // namespace

// ---------------------------------------------------------------- TFrmDialogBase

TFrmDialogBase::TFrmDialogBase(QWidget *parent) : QDialog(parent)
{
    FFormLayout = new QVBoxLayout(this);
    FFormLayout->setContentsMargins(0, 0, 0, 0);
    FFormLayout->setSpacing(0);
    FClient = new QWidget(this);
    FClient->setObjectName(QStringLiteral("ClientArea"));
    FFormLayout->addWidget(FClient, 1);

    FLay_Bottom = new QWidget(this);
    FLay_Bottom->setObjectName(QStringLiteral("Lay_Bottom"));
    // Less the 18 pixel margins above and below, 30 pixels are left for the buttons.
    FLay_Bottom->setFixedHeight(66);
    FBottomLayout = new QHBoxLayout(FLay_Bottom);
    FBottomLayout->setContentsMargins(18, 18, 18, 18);
    FBottomLayout->setSpacing(0);
    FLay_Btns = new QWidget(FLay_Bottom);
    FBtnsLayout = new QHBoxLayout(FLay_Btns);
    FBtnsLayout->setContentsMargins(0, 0, 0, 0);
    FBtnsLayout->setSpacing(0);
    FFormLayout->addWidget(FLay_Bottom);

    // Left to right: No, Yes, OK, Cancel (Cancel sits at the right edge).
    FBtnNo = MakeButton(FLay_Btns, MessageStrs[msgNo], 86, mrNo, QStringLiteral("buttonstyle"), this);
    FBtnYes = MakeButton(FLay_Btns, MessageStrs[msgYes], 66, mrYes, QStringLiteral("ButtonRedstyle"), this);
    FBtnOk = MakeButton(FLay_Btns, MessageStrs[msgOK], 66, mrOk, QStringLiteral("ButtonRedstyle"), this);
    FBtnCancel = MakeButton(FLay_Btns, MessageStrs[msgCancel], 86, mrCancel, QStringLiteral("buttonstyle"), this);
    // The buttons are in no layout yet; ArrangeButtons places them and decides which are shown.
    FBtnCancel->hide();
    FBtnNo->setObjectName(QStringLiteral("BtnNo"));
    FBtnYes->setObjectName(QStringLiteral("BtnYes"));
    FBtnOk->setObjectName(QStringLiteral("BtnOk"));
    FBtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    // Owned here and deleted in the destructor.
    FFormUIManager = new TFormUIManager;
    // The slot is virtual, so a derived form's override runs on a language change and has to call
    // this one for the four buttons.
    connect(LanguageManager.Get(), &TLanguageManager::LanguageChanged, this,
            &TFrmDialogBase::ApplyLanguageTexts);
}

void TFrmDialogBase::ApplyLanguageTexts()
{
    FBtnOk->setText(MessageStrs[msgOK]);
    FBtnCancel->setText(MessageStrs[msgCancel]);
    FBtnYes->setText(MessageStrs[msgYes]);
    FBtnNo->setText(MessageStrs[msgNo]);
    // Runs last, so captions a form sets here win over the stock ones above.
    InitStringResource();
}

// A dialog destroyed while visible doesn't reach this class's hideEvent, because QDialog hides it
// only after this part is gone. The filter is therefore removed here as well.
TFrmDialogBase::~TFrmDialogBase()
{
    if (FWatching)
        qApp->removeEventFilter(this);
    // Sent while the widget and its UI manager still exist, so listeners can let go of the form.
    Q_EMIT FormMessages()->FormReleased(this);
    delete FFormUIManager;
}

void TFrmDialogBase::SetTitle(const QString &Value)
{
    FTitle = Value;
    setWindowTitle(Value);
}

// Applies texts, button set and short keys, and can be called again to change them.
// InitStringResource comes first because TFrm_Dialog's AfterDialogInitia copies the window title
// it may set. The button set is stored before ArrangeButtons and AfterDialogInitia, since both the
// row and the form height depend on it.
void TFrmDialogBase::DoCreateInitia(TDialogButtonTypes AButtonTypes, TDialogShortKeyTypes AShortKeyTypes,
                                    bool AButtonsAtCenter)
{
    InitStringResource();
    FButtonTypes = AButtonTypes;
    FShortKeyTypes = AShortKeyTypes;
    FButtonsAtCenter = AButtonsAtCenter;
    FLay_Bottom->setVisible(!AButtonTypes.IsEmpty());
    ArrangeButtons();
    AfterDialogInitia();
}

// Rebuilds the button row from FButtonTypes and then the bottom bar around it. Yes, No and Cancel
// take 86 + 10 + 66 + 10 + 86 = 258 pixels; OK with Cancel takes 66 + 10 + 86 = 162; a lone button
// is 86 wide without a margin.
void TFrmDialogBase::ArrangeButtons()
{
    struct Entry
    {
        QPushButton *button;
        TDialogButtonType type;
        int width;
        int rightMargin;
    };
    // The order of this table is the order on screen from left to right.
    const Entry entries[] = {{FBtnNo, TDialogButtonType::BtNo, 86, 10},
                             {FBtnYes, TDialogButtonType::BtYes, 66, 10},
                             {FBtnOk, TDialogButtonType::BtOk, 66, 10},
                             {FBtnCancel, TDialogButtonType::BtCancel, 86, 0}};
    // Deleting a layout item does not delete its widget, so the buttons survive while old spacers
    // go.
    while (FBtnsLayout->count() > 0)
        delete FBtnsLayout->takeAt(0);
    int total = 0;
    int shownCount = 0;
    for (const Entry &e : entries)
        shownCount += FButtonTypes.Contains(e.type) ? 1 : 0;
    const bool single = shownCount == 1;
    for (const Entry &e : entries) {
        const bool shown = FButtonTypes.Contains(e.type);
        e.button->setVisible(shown);
        if (!shown)
            continue;
        // Centred rows and a lone button use one common width instead of the widths in the table.
        int w = FButtonsAtCenter || single ? 86 : e.width;
        const int margin = single ? 0 : e.rightMargin;
        e.button->setFixedWidth(w);
        FBtnsLayout->addWidget(e.button);
        if (margin)
            FBtnsLayout->addSpacing(margin);
        // Has to add up exactly what went into the layout, because the row gets this as its fixed
        // width.
        total += w + margin;
    }
    // The row sits at the right of the bottom bar, or in its centre.
    while (FBottomLayout->count() > 0)
        delete FBottomLayout->takeAt(0);
    // Picks up widgets a form has put in the bar, such as a check box, so that they survive the
    // rebuild. Looking at direct children only leaves out the buttons, which sit inside FLay_Btns.
    const auto extras = FLay_Bottom->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *w : extras)
        if (w != FLay_Btns)
            FBottomLayout->addWidget(w);
    FLay_Btns->setFixedWidth(total);
    FBottomLayout->addStretch(1);
    FBottomLayout->addWidget(FLay_Btns);
    // A second stretch balances the one before the row and so centres it.
    if (FButtonsAtCenter)
        FBottomLayout->addStretch(1);
}

// Escape ends the dialog with mrCancel and Return with mrOk, whether or not such a button is
// shown: Return in a Yes/No box gives mrOk. QDialog's own handler is bypassed for these keys, as
// it would reject on Escape and click a default button on Return even when the short key is off.
void TFrmDialogBase::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    const bool isEscape = key == Qt::Key_Escape;
    const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (isEscape || isReturn) {
        // Not the stock dialog handling: Escape and Return are ours.
        QWidget::keyPressEvent(e);
        if (isEscape && FShortKeyTypes.Contains(TDialogShortKeyType::StEscape)) {
            // QWidget's handler has ignored the event, so it must be accepted again or it would
            // travel on to the parent.
            e->accept();
            done(mrCancel);
        } else if (isReturn && FShortKeyTypes.Contains(TDialogShortKeyType::StReturn) && CanAcceptReturn()) {
            e->accept();
            done(mrOk);
        }
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFrmDialogBase::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Show events can repeat, for example when a minimised window is restored; the flag keeps
    // installing and removing the filter in step.
    if (!FWatching) {
        FWatching = true;
        qApp->installEventFilter(this);
    }
}

void TFrmDialogBase::hideEvent(QHideEvent *e)
{
    if (FWatching) {
        FWatching = false;
        qApp->removeEventFilter(this);
    }
    QDialog::hideEvent(e);
}

// Hands a press, in dialog coordinates, to the UI manager's hook. Derived dialogs extend it and
// call this version.
void TFrmDialogBase::FormMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPointF P)
{
    FFormUIManager->ExecHookMouseDown(Button, Shift, float(P.x()), float(P.y()));
}

// Watches the events of the whole application, picks out presses that belong to this dialog and
// announces them. It doesn't consume the press, so the control still gets it.
bool TFrmDialogBase::eventFilter(QObject *obj, QEvent *e)
{
    // Every key and mouse press inside the dialog is announced first, whichever
    // control takes it.
    if (e->type() == QEvent::KeyRelease || e->type() == QEvent::MouseButtonRelease) {
        // A later key event may be allocated at the same address, so the remembered pointer must
        // not outlast the press. It is only compared, never followed.
        FLastEvent = nullptr;
        FLastType = QEvent::None;
    }
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) {
        // An event a child ignores travels up its parents through this filter
        // again; announce it once.
        // Key events travel as the same object, mouse events as copies with
        // the same time stamp; a release ends the press either way.
        const auto *ie = static_cast<QInputEvent *>(e);
        const bool seen = e->type() == QEvent::KeyPress ? e == FLastEvent
                                                         : (FLastType == e->type() && ie->timestamp() == FLastStamp);
        if (seen)
            return QDialog::eventFilter(obj, e);
        auto *w = qobject_cast<QWidget *>(obj);
        // Leaves out other windows, including dialogs opened from this one, and receivers that are
        // not widgets.
        if (w && w->window() == this && (w == this || isAncestorOf(w))) {
            FLastEvent = e;
            FLastStamp = ie->timestamp();
            FLastType = e->type();
            if (e->type() == QEvent::KeyPress) {
                auto *ke = static_cast<QKeyEvent *>(e);
                // Keys without text, such as the arrows, are announced with a null character.
                const QChar ch = ke->text().isEmpty() ? QChar() : ke->text().at(0);
                Q_EMIT FormMessages()->FormKeyDown(this, ke->key(), ch, ke->modifiers());
            } else {
                auto *me = static_cast<QMouseEvent *>(e);
                // The event's own position is relative to the control that receives it; listeners
                // expect dialog coordinates.
                const QPointF p = mapFromGlobal(me->globalPosition());
                Q_EMIT FormMessages()->FormMouseDown(this, me->button(), me->modifiers(), float(p.x()),
                                                     float(p.y()));
                FormMouseDown(me->button(), me->modifiers(), p);
            }
        }
    }
    return QDialog::eventFilter(obj, e);
}

// ---------------------------------------------------------------- TFrm_Dialog

TFrm_Dialog::TFrm_Dialog(QWidget *parent) : TFrmDialogBase(parent)
{
    // The visible dialog is FRectBack; the margins around it are transparent
    // and hold the shadow. A display that cannot blend them would paint them
    // black: there the dialog is its rectangle alone, with its plain border.
    FShadowVisible = brim::platform::WindowSystemComposites();
    // Takes the base class's two parts out of the form layout; they go back in below, inside
    // FRectBack.
    FFormLayout->removeWidget(FClient);
    FFormLayout->removeWidget(FLay_Bottom);
    FFormLayout->setContentsMargins(ShadowMargins());

    FRectBack = new QFrame(this);
    FRectBack->setObjectName(QStringLiteral("RectBack"));
    FRectBack->setStyleSheet(QStringLiteral("QFrame#RectBack{background:#FFFFFF;border:1px solid #909090;}"));
    auto *back = new QVBoxLayout(FRectBack);
    // One pixel on each side keeps the content off the border.
    back->setContentsMargins(1, 1, 1, 1);
    back->setSpacing(0);
    FFormLayout->addWidget(FRectBack);

    FRectTitleBar = new QFrame(FRectBack);
    FRectTitleBar->setObjectName(QStringLiteral("RectTitleBar"));
    FRectTitleBar->setFixedHeight(48);
    auto *bar = new QHBoxLayout(FRectTitleBar);
    // The 48 pixel bar less 12 above and below leaves 24, the height of the title buttons.
    bar->setContentsMargins(14, 12, 12, 12);
    bar->setSpacing(4);
    FLabTitle = new QLabel(FRectTitleBar);
    FLabTitle->setObjectName(QStringLiteral("LabTitle"));
    bar->addWidget(FLabTitle);
    bar->addStretch(1);
    // Shared setup for the title buttons; bitmap, visibility and click action are set one by one
    // below.
    auto makeTitleButton = [this](int width) {
        auto *b = new TVXSpeedButton(FRectTitleBar);
        b->SetBitmapSize(16);
        b->SetBorderVisible(false);
        b->SetCanChecked(false);
        b->setFixedSize(width, 24);
        b->SetHoverAlpha(0.1);
        return b;
    };
    FBtnMinWin = makeTitleButton(30);
    FBtnMinWin->SetBitmap(VxTheme::TitleGlyph(QStringLiteral("winMin"), 16));
    FBtnMinWin->hide();
    FBtnAddition = makeTitleButton(30);
    FBtnAddition->hide();
    FBtnCloseWin = makeTitleButton(26);
    FBtnCloseWin->setObjectName(QStringLiteral("BtnCloseWin"));
    FBtnCloseWin->SetBackgroundColor(VxTheme::Argb(VxTheme::CloseGlyph));
    bar->addWidget(FBtnMinWin);
    bar->addWidget(FBtnAddition);
    bar->addWidget(FBtnCloseWin);
    connect(FBtnAddition, &QAbstractButton::clicked, this, [this] { DoAdditionClick(); });
    connect(FBtnMinWin, &QAbstractButton::clicked, this, [this] { showMinimized(); });
    // Closes with mrNone, so callers can tell it from Escape and Cancel, which give mrCancel.
    connect(FBtnCloseWin, &QAbstractButton::clicked, this, [this] { done(mrNone); });
    back->addWidget(FRectTitleBar);

    FRectTopLine = new QFrame(FRectBack);
    FRectTopLine->setFixedHeight(1);
    auto *lineRow = new QHBoxLayout;
    lineRow->setContentsMargins(12, 0, 12, 0);
    lineRow->addWidget(FRectTopLine);
    back->addLayout(lineRow);

    // Both parts were children of the dialog itself; as children of the rectangle they are drawn,
    // clipped and shadowed with it.
    FClient->setParent(FRectBack);
    FLay_Bottom->setParent(FRectBack);
    back->addWidget(FClient, 1);
    back->addWidget(FLay_Bottom);

    if (FShadowVisible) {
        auto *shadow = new QGraphicsDropShadowEffect(FRectBack);
        shadow->setOffset(0, 12);
        shadow->setBlurRadius(40);
        // 15 percent black: 0.15 * 255 + 0.5 = 38.75, cut to an alpha of 38.
        shadow->setColor(QColor(0, 0, 0, int(0.15 * 255 + 0.5)));
        FRectBack->setGraphicsEffect(shadow);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    // A frameless window has no system title bar to drag, so presses on these two strips are
    // watched in eventFilter to start a move.
    FRectTitleBar->installEventFilter(this);
    FRectTopLine->installEventFilter(this);
    // Lets mouseMoveEvent see moves with no button held, which the resize cursor needs.
    setMouseTracking(true);
    setWindowFlag(Qt::FramelessWindowHint, true);
    SetSkin(TDialogSkin::DsDefault);
}

// Switches the title bar between its place in the layout and floating over the content. Once out
// of the layout it needs its geometry set by hand: inside the border, so a rectangle 500 wide
// gives a bar 498 wide.
void TFrm_Dialog::SetTitleBarMode(TTitleBarMode Value)
{
    FTitleBarMode = Value;
    // In float mode the title bar lies over the content instead of above it.
    auto *back = static_cast<QVBoxLayout *>(FRectBack->layout());
    if (Value == TTitleBarMode::tmFloat) {
        back->removeWidget(FRectTitleBar);
        FRectTitleBar->setGeometry(1, 1, FRectBack->width() - 2, 48);
    } else if (back->indexOf(FRectTitleBar) < 0) {
        back->insertWidget(0, FRectTitleBar);
    }
    // Keeps a floating bar above the client area, which now fills its place.
    FRectTitleBar->raise();
}

void TFrm_Dialog::resizeEvent(QResizeEvent *e)
{
    TFrmDialogBase::resizeEvent(e);
    // A floating title bar is outside the layout: it follows the dialog's width itself.
    if (FTitleBarMode == TTitleBarMode::tmFloat)
        FRectTitleBar->setGeometry(1, 1, FRectBack->width() - 2, 48);
}

// Sets the close glyph, the title colour and the line under the title. AfterDialogInitia resets
// the skin to DsDefault, so a form that wants another one sets it after DoCreateInitia.
void TFrm_Dialog::SetSkin(TDialogSkin Value)
{
    FSkin = Value;
    QString glyph = QStringLiteral("winClose");
    quint32 line = VxTheme::TitleLine, title = VxTheme::TitleText;
    bool lineVisible = true;
    switch (Value) {
    case TDialogSkin::DsDefault: break;
    case TDialogSkin::DsLight: line = VxTheme::TitleLineLight; lineVisible = false; break;
    case TDialogSkin::DsDark:
        glyph = QStringLiteral("winClose_b");
        lineVisible = false;
        title = VxTheme::TitleTextDark;
        FBtnAddition->SetBitmap(VxTheme::TitleGlyph(QStringLiteral("winMenuDown"), 16));
        break;
    }
    FBtnCloseWin->SetBitmap(VxTheme::TitleGlyph(glyph, 16));
    FRectTopLine->setStyleSheet(
        QStringLiteral("background:%1;border:none;").arg(VxTheme::Argb(line).name(QColor::HexArgb)));
    FRectTopLine->setVisible(lineVisible);
    FLabTitle->setStyleSheet(QStringLiteral("color:%1;").arg(VxTheme::Argb(title).name(QColor::HexArgb)));
}

// Without a system frame the caption has to be drawn by FLabTitle; the window title is kept in
// step for the window system.
void TFrm_Dialog::SetTitle(const QString &Value)
{
    FTitle = Value;
    setWindowTitle(Value);
    FLabTitle->setText(Value);
}

void TFrm_Dialog::AfterDialogInitia()
{
    FBtnMinWin->hide();
    // Brings a caption set through setWindowTitle, as InitStringResource overrides do, into the
    // title label.
    SetTitle(windowTitle());
    SetSkin(TDialogSkin::DsDefault);
    // The design size is the size of the visible rectangle, taken once.
    if (FIsAdjustSize) {
        // A form designed at 500 x 200 with buttons and a shadow becomes 572 x 324: 36 + 36 is
        // added to the width and 10 + 64 + 50 to the height. Clearing the flag first stops a
        // second DoCreateInitia from growing it again.
        const QSize s = size();
        FIsAdjustSize = false;
        SetFormSize(s.width(), s.height());
    }
}

// More room below than above because the shadow is shifted 12 pixels down. Layout and sizing both
// use this, so they have to agree.
QMargins TFrm_Dialog::ShadowMargins() const
{
    return FShadowVisible ? QMargins(36, 10, 36, 64) : QMargins();
}

// Sizes the window so that the visible rectangle fits the request; 0 keeps that dimension as it
// is. The extra 50 pixels depend on FButtonTypes, so the button set has to be chosen before the
// height.
void TFrm_Dialog::SetFormSize(int AWidth, int AHeight)
{
    const QMargins m = ShadowMargins();
    QSize s = size();
    if (AWidth != 0)
        s.setWidth(AWidth + m.left() + m.right());
    if (AHeight != 0)
        s.setHeight(AHeight + m.top() + m.bottom() + (FButtonTypes.IsEmpty() ? 0 : 50));
    resize(s);
}

void TFrm_Dialog::SetFormCanClose(bool Value)
{
    if (Value == FFormCanClose)
        return;
    FFormCanClose = Value;
    FBtnCloseWin->setEnabled(Value);
}

// Buttons, short keys, accept and reject all end here, so this one test holds the dialog open
// while closing is locked.
void TFrm_Dialog::done(int r)
{
    if (!FFormCanClose)
        return;
    TFrmDialogBase::done(r);
}

void TFrm_Dialog::closeEvent(QCloseEvent *e)
{
    // Close requests from the window system arrive as an event, which must be ignored for the
    // window to stay.
    if (!FFormCanClose) {
        e->ignore();
        return;
    }
    TFrmDialogBase::closeEvent(e);
}

void TFrm_Dialog::showEvent(QShowEvent *e)
{
    TFrmDialogBase::showEvent(e);
    if (IsCenterAlign) {
        QScreen *screen = GetMainForm() ? GetMainForm()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            // Adding left and top matters on screens that don't start at 0,0. On a free area of
            // 1920 x 1040 at the origin, a 572 x 324 window goes to 674,358.
            move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
        }
    }
    // Each show unlocks closing, so a form that wants the lock has to set it after the dialog is
    // shown.
    SetFormCanClose(true);
}

void TFrm_Dialog::FormMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPointF P)
{
    TFrmDialogBase::FormMouseDown(Button, Shift, P);
    // The grip is the last 12 pixels at the bottom right: in a 572 x 324 window, x above 560 and y
    // above 312. The window handle is null until the native window exists.
    if (FFormResizable && P.x() > width() - 12 && P.y() > height() - 12 && windowHandle())
        windowHandle()->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
}

void TFrm_Dialog::mouseMoveEvent(QMouseEvent *e)
{
    TFrmDialogBase::mouseMoveEvent(e);
    const QPointF p = e->position();
    if (p.x() == -1 || p.y() == -1 || !FFormResizable)
        return;
    const bool inGrip = p.x() >= width() - 12 && p.y() >= height() - 12;
    // The flag makes the cursor change only when the mouse enters or leaves the grip, not on each
    // move.
    if (inGrip && !FIsSetCursorResize) {
        FIsSetCursorResize = true;
        setCursor(Qt::SizeFDiagCursor);
    } else if (!inGrip && FIsSetCursorResize) {
        FIsSetCursorResize = false;
        unsetCursor();
    }
}

bool TFrm_Dialog::eventFilter(QObject *obj, QEvent *e)
{
    // Starts a window move on a left press, then still passes the event on, so the base class
    // announces it like any other.
    if ((obj == FRectTitleBar || obj == FRectTopLine) && e->type() == QEvent::MouseButtonPress && FCanMove &&
        windowHandle()) {
        if (static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
            windowHandle()->startSystemMove();
    }
    return TFrmDialogBase::eventFilter(obj, e);
}
