/*
 * Offers sample text and pictures to fill in, on a floating panel with a text tab and an image
 * tab. Choosing a row, button, date format or length builds a TAutoFitParams; DoFit stamps the
 * view's fit type on it and hands it to the callback from SetOnAutoFit, which does the filling.
 * Titles and enabled states come from the resource pack through TAutoFitCategorys and are renewed
 * by ApplyTexts. The chosen tab, the text lengths and the panel position are kept in the
 * application's AutoFitData.
 */
#include "assets/autofill/UAutoFitComponents.h"

#include "assets/autofill/UAutoFitResource.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VxTabButtons.h"
#include "libs/vxlib/kit/USysEffects.h"
#include "libs/vxlib/kit/VxCallout.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The layout arithmetic below builds on these sizes. The panel's content area comes to 245 by 270:
// 260 less 15 across, and 340 less the 20 title, 40 for the tabs and 10 at the bottom.
constexpr int KAutoFitRowHeight = 30;
constexpr int KAutoFitPanelWidth = 260;
constexpr int KAutoFitPanelHeight = 340;
constexpr int KAutoFitTitleHeight = 20;

// Makes a hidden bubble whose pointer sits on its top edge. The pointer length of 10 is repeated
// as a constant in LayoutCallouts, which starts the contents below it, so the two must change
// together.
TCalloutRectangle *AutoFitCallout(QWidget *AParent, const QString &AName)
{
    auto *c = new TCalloutRectangle(AParent);
    c->setObjectName(AName);
    c->SetCalloutPosition(TCalloutPosition::Top);
    c->SetCalloutWidth(15);
    c->SetCalloutLength(10);
    c->SetCalloutOffset(20);
    c->SetFill(QColor(0xFA, 0xFA, 0xFA));
    c->SetStroke(QColor(0x99, 0x99, 0x99));
    c->SetRadius(2);
    c->hide();
    USysEffects::AddShadowEffect(c);
    return c;
}

// The text a kind of the pack shows, or empty without one.
QString AutoFitKindTitle(TAutoFitTextDataType AType)
{
    // Both the text category and the kind inside it may be absent from the pack; either case gives
    // an empty title.
    TStringResourceCategory *cat = TAutoFitCategorys::I().TextCategory();
    TStringResourceChildCategory *kind = cat ? cat->GetItem(AType) : nullptr;
    return kind ? kind->Title() : QString();
}

} // namespace

// ---------------------------------------------------------------- row

TAutoFitCategoryItem::TAutoFitCategoryItem(QWidget *AParent) : QWidget(AParent)
{
    setFixedHeight(KAutoFitRowHeight);
    setCursor(Qt::PointingHandCursor);
    FLabel = new QLabel(this);
    // The label covers the whole row, so it must let the mouse through for the row to get its
    // presses.
    FLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLabel->setContentsMargins(10, 0, 10, 0);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(FLabel);
}

void TAutoFitCategoryItem::SetText(const QString &AValue)
{
    FText = AValue;
    FLabel->setText(AValue);
}

void TAutoFitCategoryItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), FPressed ? QColor(0xF3, 0xF3, 0xF3) : QColor(0xFA, 0xFA, 0xFA));
    p.setPen(QColor(0xB9, 0xB9, 0xB9));
    // The line along the bottom edge separates this row from the next, as the rows are stacked
    // without a gap.
    p.drawLine(0, height() - 1, width(), height() - 1);
}

void TAutoFitCategoryItem::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    FPressed = true;
    update();
}

void TAutoFitCategoryItem::mouseReleaseEvent(QMouseEvent *e)
{
    const bool wasPressed = FPressed;
    FPressed = false;
    update();
    // A click needs the left press and its release both on this row; dragging off before letting
    // go cancels it. The pressed state is reset first and OnClick is called last, so the handler
    // finds the row at rest.
    if (wasPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        OnClick(this);
}

void TAutoFitCategoryItem::changeEvent(QEvent *e)
{
    // The row paints its own background, so the disabled look comes from greying the label. An
    // empty style sheet gives it the normal colour back.
    if (e->type() == QEvent::EnabledChange)
        FLabel->setStyleSheet(isEnabled() ? QString() : QStringLiteral("color: #A0A0A0;"));
    QWidget::changeEvent(e);
}

// ---------------------------------------------------------------- views

TFrame_AutoFitCategory::TFrame_AutoFitCategory(TAutoFitType AFitType, QWidget *AParent)
    : QWidget(AParent), FFitType(AFitType)
{
}

// The parameters are taken by value, so setting the fit type leaves the caller's copy alone. The
// views need not set it themselves. Without a callback the request is dropped.
void TFrame_AutoFitCategory::DoFit(TAutoFitParams AParams)
{
    AParams.FitType = FFitType;
    if (FOnAutoFit)
        FOnAutoFit(AParams);
}

TFrame_AutoFitText::TFrame_AutoFitText(QWidget *AParent) : TFrame_AutoFitCategory(ftText, AParent)
{
    setObjectName(QStringLiteral("Frame_AutoFitText"));
    resize(KAutoFitPanelWidth, KAutoFitPanelHeight);
    // The tag tells ShowCallout which row was clicked. Tags do not follow the order on screen:
    // from top to bottom they are 0, 3, 2 and 1.
    auto row = [this](const char *AName, int ATag) {
        auto *r = new TAutoFitCategoryItem(this);
        r->setObjectName(QLatin1String(AName));
        r->SetTag(ATag);
        r->OnClick = [this](TAutoFitCategoryItem *AItem) { ShowCallout(AItem->Tag()); };
        return r;
    };
    FPeopleNameCategory = row("Row_People", 0);
    FDateCategory = row("Row_Dates", 3);
    FTextCategory = row("Row_Text", 2);
    FEmailCategory = row("Row_Email", 1);

    Callout_People = AutoFitCallout(this, QStringLiteral("Callout_People"));
    Callout_People->setFixedHeight(60);
    auto button = [](QWidget *AParent, const char *AName) {
        auto *b = new QPushButton(AParent);
        b->setObjectName(QLatin1String(AName));
        return b;
    };
    Btn_Male = button(Callout_People, "Btn_Male");
    Btn_Female = button(Callout_People, "Btn_Female");
    Btn_Both = button(Callout_People, "Btn_Both");
    // The three name buttons differ only in the number they send as additional information. Each
    // closes the callout before the fill starts.
    connect(Btn_Male, &QPushButton::clicked, this, [this] {
        Callout_People->hide();
        DoFillText(dtPeopleName, int(ptMale));
    });
    connect(Btn_Female, &QPushButton::clicked, this, [this] {
        Callout_People->hide();
        DoFillText(dtPeopleName, int(ptFamale));
    });
    connect(Btn_Both, &QPushButton::clicked, this, [this] {
        Callout_People->hide();
        DoFillText(dtPeopleName, int(ptBoth));
    });

    CallOut_Dates = AutoFitCallout(this, QStringLiteral("CallOut_Dates"));
    Lst_DatesFormat = new QListWidget(CallOut_Dates);
    Lst_DatesFormat->setObjectName(QStringLiteral("Lst_DatesFormat"));
    Lst_DatesFormat->setFrameShape(QFrame::NoFrame);
    Lst_DatesFormat->setStyleSheet(QStringLiteral("QListWidget { background: transparent; } "
                                                  "QListWidget::item { padding-left: 10px; }"));
    // A mouse click on a format comes through here, while Enter in the list is caught by the event
    // filter; both end in the same fill.
    connect(Lst_DatesFormat, &QListWidget::itemClicked, this, [this](QListWidgetItem *AItem) { DateChosen(AItem); });
    Lst_DatesFormat->installEventFilter(this);

    CallOut_Text = AutoFitCallout(this, QStringLiteral("CallOut_Text"));
    CallOut_Text->setFixedHeight(130);
    Lab_MinTextLength = new QLabel(CallOut_Text);
    Lab_MaxTextLength = new QLabel(CallOut_Text);
    auto spin = [this](const char *AName) {
        auto *s = new TVxSpinBox(CallOut_Text);
        s->setObjectName(QLatin1String(AName));
        s->setDecimals(0);
        s->setRange(1, 512);
        s->setSingleStep(20);
        // Connected after the range is set, so a value moved by setting the range does not count
        // as an edit.
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, s] { SpinChanged(s); });
        return s;
    };
    Sb_Min = spin("Sb_Min");
    Sb_Max = spin("Sb_Max");
    Btn_FitText = button(CallOut_Text, "Btn_FitText");
    connect(Btn_FitText, &QPushButton::clicked, this, [this] {
        CallOut_Text->hide();
        DoFillText(dtText, QVariant());
    });
    // FIsLoaded is set last: until then SpinChanged and DoFillText return at once, so building the
    // view cannot start a fill or overwrite the stored lengths.
    ReloadSpinBoxes();
    ApplyTexts();
    LayoutCallouts();
    FIsLoaded = true;
}

// Reads titles again and also decides what can be used: rows and name buttons the pack cannot
// serve are disabled. It can be called repeatedly, since the date list is emptied before it is
// refilled.
void TFrame_AutoFitText::ApplyTexts()
{
    FPeopleNameCategory->SetText(AutoFitKindTitle(dtPeopleName));
    FDateCategory->SetText(AutoFitKindTitle(dtDates));
    FTextCategory->SetText(AutoFitKindTitle(dtText));
    FEmailCategory->SetText(AutoFitKindTitle(dtEmail));
    TStringResourceCategory *cat = TAutoFitCategorys::I().TextCategory();
    auto kind = [cat](TAutoFitTextDataType t) { return cat ? cat->GetItem(t) : nullptr; };
    TStringResourceChildCategory *people = kind(dtPeopleName);
    QPushButton *buttons[] = {Btn_Male, Btn_Female, Btn_Both};
    // The index picks the button, its title in the pack and the value probed with CanServe, so the
    // order of the array has to match the pack's order of entries.
    for (int g = 0; g < 3; ++g) {
        TStringResourceAdditionlInfo *e = people ? people->GetItem(g) : nullptr;
        buttons[g]->setText(e ? e->Title() : QString());
        TAutoFitParams probe;
        probe.StringDataType = dtPeopleName;
        probe.AdditionalInfo = g;
        buttons[g]->setEnabled(TAutoFitStringResourceBuilder::CanServe(probe));
    }
    Lst_DatesFormat->clear();
    TStringResourceChildCategory *dates = kind(dtDates);
    if (dates && !dates->Items().empty()) {
        const QDateTime now = QDateTime::currentDateTime();
        // The formats stand in the first entry of the dates kind, separated by bars, and empty
        // parts are skipped: "yyyy-MM-dd||HH:mm" gives two rows. A row shows the current time in
        // its format, but keeps the format itself as user data, because that is what a fill needs.
        for (const QString &format : dates->Items().front()->Info().split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            auto *item = new QListWidgetItem(FormatAutoFitDate(format, now), Lst_DatesFormat);
            item->setData(Qt::UserRole, format);
            item->setSizeHint(QSize(0, KAutoFitRowHeight));
        }
    }
    // Rows the pack cannot serve are disabled.
    FPeopleNameCategory->setEnabled(people != nullptr);
    // This must come after the list is filled, because a dates kind without any usable format
    // leaves the row disabled too.
    FDateCategory->setEnabled(Lst_DatesFormat->count() > 0);
    FTextCategory->setEnabled(kind(dtText) != nullptr);
    TAutoFitParams mail;
    mail.StringDataType = dtEmail;
    FEmailCategory->setEnabled(TAutoFitStringResourceBuilder::CanServe(mail));
    Lab_MinTextLength->setText(MessageStrs[msgAutoFitMinTextLength]);
    Lab_MaxTextLength->setText(MessageStrs[msgAutoFitMaxTextLength]);
    Btn_FitText->setText(MessageStrs[msgOK]);
    // The label widths depend on the new texts and the dates callout on the number of formats, so
    // the layout is worked out again.
    LayoutCallouts();
}

void TFrame_AutoFitText::resizeEvent(QResizeEvent *e)
{
    TFrame_AutoFitCategory::resizeEvent(e);
    LayoutCallouts();
}

// Places rows and callouts by hand from the current width. The rows start at 1, 31, 61 and 91. A
// callout starts 5 above the lower edge of its row, so its pointer overlaps the row; the added 1
// makes up for QRect's bottom being the last pixel inside.
void TFrame_AutoFitText::LayoutCallouts()
{
    const int w = width();
    int y = 1;
    for (TAutoFitCategoryItem *r : {FPeopleNameCategory, FDateCategory, FTextCategory, FEmailCategory}) {
        r->setGeometry(1, y, std::max(0, w - 2), KAutoFitRowHeight);
        y += KAutoFitRowHeight;
    }
    const int calloutWidth = std::max(60, w - 10);
    const int pointer = 10;
    // People: three buttons of equal width.
    Callout_People->setGeometry(0, FPeopleNameCategory->geometry().bottom() + 1 - 5, calloutWidth, 60);
    // The 40 covers four gaps of 10. With a view 245 wide the callout is 235, so a button is 195 /
    // 3 = 65 wide and they start at 10, 85 and 160, leaving 10 at the right.
    const int bw = int(std::lround((calloutWidth - 40) / 3.0));
    for (int i = 0; i < 3; ++i)
        (i == 0 ? Btn_Male : i == 1 ? Btn_Female : Btn_Both)->setGeometry(10 + i * (bw + 10), pointer + 12, bw, 26);
    // Dates: 30 per item plus 30, within the view.
    const int datesTop = FDateCategory->geometry().bottom() + 1 - 5;
    // In a view 270 high the callout starts at 56, leaving 214. Five formats need 180 and fit;
    // seven would need 240, so the callout stops at 214 and the list scrolls. At least 60 is
    // allowed even in a very low view.
    const int datesHeight = std::min(KAutoFitRowHeight * Lst_DatesFormat->count() + 30, std::max(60, height() - datesTop));
    CallOut_Dates->setGeometry(0, datesTop, calloutWidth, datesHeight);
    Lst_DatesFormat->setGeometry(5, pointer + 5, calloutWidth - 10, datesHeight - pointer - 10);
    // Text: two length rows and the button.
    CallOut_Text->setGeometry(0, FTextCategory->geometry().bottom() + 1 - 5, calloutWidth, 130);
    // 95 wide as drawn, wider where the font needs it.
    const QFontMetrics fm(Lab_MinTextLength->font());
    // The wider of the two labels sets the width for both, so the boxes line up. Half the callout
    // is the limit, which keeps room for the boxes: at 235 wide, a label gets 117 at most. With
    // the usual 95, a box starts at 110 and is 115 wide.
    const int labelWidth = std::min(calloutWidth / 2, std::max({95, fm.horizontalAdvance(Lab_MinTextLength->text()) + 6,
                                                                fm.horizontalAdvance(Lab_MaxTextLength->text()) + 6}));
    Lab_MinTextLength->setGeometry(10, pointer + 8, labelWidth, 26);
    Sb_Min->setGeometry(15 + labelWidth, pointer + 8, calloutWidth - labelWidth - 25, 26);
    Lab_MaxTextLength->setGeometry(10, pointer + 42, labelWidth, 26);
    Sb_Max->setGeometry(15 + labelWidth, pointer + 42, calloutWidth - labelWidth - 25, 26);
    Btn_FitText->setGeometry(calloutWidth - 90, pointer + 80, 80, 28);
    for (QWidget *c : {static_cast<QWidget *>(Callout_People), static_cast<QWidget *>(CallOut_Dates),
                       static_cast<QWidget *>(CallOut_Text)})
        c->raise();
}

void TFrame_AutoFitText::HideChild()
{
    Callout_People->hide();
    CallOut_Dates->hide();
    CallOut_Text->hide();
}

void TFrame_AutoFitText::ReloadSpinBoxes()
{
    const TAutoFitData &opt = GetAppOption()->AutoFitData;
    // The flag keeps SpinChanged quiet. Without it, a stored length the boxes cannot hold, outside
    // 1 to 512, would look like an edit and start a fill.
    FSilentSpin = true;
    Sb_Min->SetValue(float(opt.MinTextLength));
    Sb_Max->SetValue(float(opt.MaxTextLength));
    FSilentSpin = false;
}

void TFrame_AutoFitText::ShowCallout(int ATag)
{
    // The email row has no callout, so the target is null and the loop below closes whatever is
    // open.
    TCalloutRectangle *target = ATag == 0 ? Callout_People : ATag == 3 ? CallOut_Dates : ATag == 2 ? CallOut_Text : nullptr;
    for (TCalloutRectangle *c : {Callout_People, CallOut_Dates, CallOut_Text})
        if (c != target)
            c->hide();
    if (target) {
        // Clicking the row of an open callout closes it again. The second test is needed because
        // the call may just have hidden it, and a hidden callout should not take the focus.
        target->setVisible(!target->isVisible());
        if (target->isVisible()) {
            target->raise();
            if (target == CallOut_Text) {
                // The stored lengths are loaded at each opening, so the boxes show what the
                // options hold now.
                ReloadSpinBoxes();
                Sb_Min->setFocus();
            } else if (target == CallOut_Dates) {
                Lst_DatesFormat->setFocus();
                // A current row is needed for Enter to choose something right away; an earlier
                // choice is kept.
                if (!Lst_DatesFormat->currentItem() && Lst_DatesFormat->count() > 0)
                    Lst_DatesFormat->setCurrentRow(0);
            } else {
                Btn_Both->setFocus();
            }
        }
    }
    if (OnChanged)
        OnChanged();
    // Email has nothing to choose, so its fill starts at once, after the callouts are closed and
    // OnChanged has been told.
    if (ATag == 1)
        DoFillText(dtEmail, QVariant());
}

bool TFrame_AutoFitText::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == Lst_DatesFormat && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With no current item, Enter just closes the callout. The key is consumed either way,
            // so the list does not act on it as well.
            QListWidgetItem *item = Lst_DatesFormat->currentItem();
            CallOut_Dates->hide();
            if (item)
                DoFillText(dtDates, item->data(Qt::UserRole).toString());
            return true;
        }
    }
    return TFrame_AutoFitCategory::eventFilter(AWatched, AEvent);
}

void TFrame_AutoFitText::DateChosen(QListWidgetItem *AItem)
{
    CallOut_Dates->hide();
    if (AItem)
        DoFillText(dtDates, AItem->data(Qt::UserRole).toString());
}

// A changed length starts a fill at once, without waiting for the button. DoFillText stores the
// new lengths, so a repeated signal with the same value stops at the comparison. With 100 stored
// as the maximum, one step up gives 120, which differs and fills.
void TFrame_AutoFitText::SpinChanged(TVxSpinBox *ABox)
{
    if (FSilentSpin || !FIsLoaded)
        return;
    const TAutoFitData &opt = GetAppOption()->AutoFitData;
    const int stored = ABox == Sb_Max ? opt.MaxTextLength : opt.MinTextLength;
    if (int(std::trunc(ABox->value())) != stored)
        DoFillText(dtText, QVariant());
}

// AInfo depends on the kind: a number for names, a format string for dates, and empty for text and
// email.
void TFrame_AutoFitText::DoFillText(TAutoFitTextDataType AKind, const QVariant &AInfo)
{
    if (!FIsLoaded)
        return;
    TAutoFitParams p;
    p.StringDataType = AKind;
    p.AdditionalInfo = AInfo;
    // Text lengths are read from the boxes rather than passed in, and are stored before the
    // callback runs, so code reading the options during the fill sees the same values.
    if (AKind == dtText) {
        p.TextLength.MinLength = int(std::trunc(Sb_Min->value()));
        p.TextLength.MaxLength = int(std::trunc(Sb_Max->value()));
        TAutoFitData &opt = GetAppOption()->AutoFitData;
        opt.MinTextLength = p.TextLength.MinLength;
        opt.MaxTextLength = p.TextLength.MaxLength;
    }
    DoFit(p);
}

TFrame_AutoFitImage::TFrame_AutoFitImage(QWidget *AParent) : TFrame_AutoFitCategory(ftImage, AParent)
{
    setObjectName(QStringLiteral("Frame_AutoFitImage"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    Rect_Category = new QWidget(this);
    Rect_Category->setObjectName(QStringLiteral("Rect_Category"));
    Rect_Category->setAttribute(Qt::WA_StyledBackground);
    Rect_Category->setStyleSheet(QStringLiteral("#Rect_Category { border: 1px solid #999999; background: transparent; }"));
    lay->addWidget(Rect_Category);
    auto *inner = new QVBoxLayout(Rect_Category);
    inner->setContentsMargins(1, 1, 1, 1);
    FScrollBox = new QScrollArea(Rect_Category);
    FScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    FScrollBox->setFrameShape(QFrame::NoFrame);
    FScrollBox->setWidgetResizable(true);
    FScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    inner->addWidget(FScrollBox);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    FRowsHost = new QWidget;
    auto *rows = new QVBoxLayout(FRowsHost);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The stretch stays last in the layout and pushes the rows to the top when they do not fill
    // the height.
    rows->addStretch(1);
    FScrollBox->setWidget(FRowsHost);
    ApplyTexts();
}

void TFrame_AutoFitImage::ApplyTexts()
{
    // The rows are deleted at once, which also takes them out of the layout, leaving only the
    // stretch. This must therefore not be called from within a row's own click. Without an image
    // category the list then stays empty.
    qDeleteAll(FCategoryItems);
    FCategoryItems.clear();
    auto *rows = static_cast<QVBoxLayout *>(FRowsHost->layout());
    TImageResourceCategory *cat = TAutoFitCategorys::I().ImageCategory();
    if (!cat)
        return;
    TAutoFitImageResourceBuilder probe;
    int at = 0;
    for (TImageResourceChildCategory *kind : cat->Kinds()) {
        auto *r = new TAutoFitCategoryItem(FRowsHost);
        r->setObjectName(QStringLiteral("Row_Image_") + kind->Category());
        r->SetText(kind->Title());
        r->SetCategoryID(kind->Category());
        // A kind without pictures cannot fill anything.
        r->setEnabled(!probe.Candidates(kind->Category()).isEmpty());
        // The category is read from the clicked row rather than captured from the loop, so the
        // handler holds no pointer into the pack.
        r->OnClick = [this](TAutoFitCategoryItem *AItem) {
            TAutoFitParams p;
            p.ImageCategory = AItem->CategoryID();
            DoFit(p);
        };
        // Counting up from 0 puts the rows in the pack's order, ahead of the stretch.
        rows->insertWidget(at++, r);
        FCategoryItems << r;
    }
}

// ---------------------------------------------------------------- panel

TFrame_AutoFitSetting::TFrame_AutoFitSetting(QWidget *AParent) : QWidget(AParent), FHost(AParent)
{
    setObjectName(QStringLiteral("Frame_AutoFitSetting"));
    resize(KAutoFitPanelWidth, KAutoFitPanelHeight);
    setAttribute(Qt::WA_StyledBackground);

    Callout_Title = new QWidget(this);
    Callout_Title->setObjectName(QStringLiteral("Callout_Title"));
    Callout_Title->setAttribute(Qt::WA_StyledBackground);
    Callout_Title->setStyleSheet(QStringLiteral(
        "#Callout_Title { background: #505050; border: 1px solid #393939; border-bottom: none; }"));
    Callout_Title->setGeometry(0, 0, KAutoFitPanelWidth, KAutoFitTitleHeight);
    // The title bar is a plain widget, so dragging the panel is done in eventFilter. Its label
    // lets the mouse through to it.
    Callout_Title->installEventFilter(this);
    Lab_Title = new QLabel(Callout_Title);
    Lab_Title->setObjectName(QStringLiteral("Lab_Title"));
    Lab_Title->setStyleSheet(QStringLiteral("color: white;"));
    Lab_Title->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lab_Title->setGeometry(8, 0, KAutoFitPanelWidth - 30, KAutoFitTitleHeight);
    Btn_Close = new QToolButton(Callout_Title);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Btn_Close->setAutoRaise(true);
    Btn_Close->setText(QStringLiteral("\u2715"));
    Btn_Close->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; }"));
    Btn_Close->setGeometry(KAutoFitPanelWidth - 20, 0, 20, 20);
    connect(Btn_Close, &QToolButton::clicked, this, [this] {
        FTextFrame->HideChild();
        Hide();
    });

    Rect_Background = new QWidget(this);
    Rect_Background->setObjectName(QStringLiteral("Rect_Background"));
    Rect_Background->setAttribute(Qt::WA_StyledBackground);
    Rect_Background->setStyleSheet(QStringLiteral(
        "#Rect_Background { background: #E5E5E5; border: 1px solid #393939; border-top: none; }"));
    Rect_Background->setGeometry(0, KAutoFitTitleHeight, KAutoFitPanelWidth, KAutoFitPanelHeight - KAutoFitTitleHeight);
    const int inner = KAutoFitPanelWidth - 10;
    Lay_Category = new QWidget(Rect_Background);
    Lay_Category->setGeometry(5, 5, inner - 5, 30);
    FTabBar = new TVxTabButtonBar(Lay_Category);
    FTabBar->setObjectName(QStringLiteral("Bar_Category"));
    FTabBar->SetStyle(TVxTabButtonBarStyle::tsFlat);
    FTabBar->SetBottomLineVisible(true);
    FTabBar->setGeometry(0, 0, inner - 5, 30);
    Lay_Content = new QWidget(Rect_Background);
    Lay_Content->setGeometry(5, 40, inner - 5, KAutoFitPanelHeight - KAutoFitTitleHeight - 40 - 10);
    FTextFrame = new TFrame_AutoFitText(Lay_Content);
    FImgFrame = new TFrame_AutoFitImage(Lay_Content);
    FAutoFitViews = {FTextFrame, FImgFrame};
    for (TFrame_AutoFitCategory *v : FAutoFitViews)
        v->setGeometry(Lay_Content->rect());
    // Set after both views exist, as the handler shows one and hides the other.
    FTabBar->OnSelected = [this](QObject *, int AIndex) { BarCategorySelected(AIndex); };
    ApplyTexts();
    USysEffects::AddShadowEffect(this);
    // The host is watched for resizing, so that the panel can be brought back within reach.
    if (FHost)
        FHost->installEventFilter(this);
    // Watching the whole application lets the panel see presses on its child widgets, which would
    // not reach its own handlers. Title bar and host events thus have two routes into eventFilter;
    // this one comes first, and returning true there keeps a drag step from being handled twice.
    qApp->installEventFilter(this);
}

TFrame_AutoFitSetting::~TFrame_AutoFitSetting()
{
    // The application object outlives the panel, so the filter is taken off as the panel goes.
    qApp->removeEventFilter(this);
    if (FHost)
        FHost->removeEventFilter(this);
}

void TFrame_AutoFitSetting::ApplyTexts()
{
    Lab_Title->setText(MessageStrs[msgAutoFitTips]);
    Btn_Close->setToolTip(MessageStrs[msgClose]);
    TAutoFitCategorys &cats = TAutoFitCategorys::I();
    auto title = [&cats](TAutoFitType t) {
        TResourceCategory *c = cats.GetResourceCfg(t);
        // A missing or empty title becomes "-", so both tabs keep a text and the image tab stays
        // at index 1.
        return c && !c->Title().isEmpty() ? c->Title() : QStringLiteral("-");
    };
    // The tab bar splits its text at commas.
    QString text = title(ftText);
    QString image = title(ftImage);
    text.replace(QLatin1Char(','), QLatin1Char(' '));
    image.replace(QLatin1Char(','), QLatin1Char(' '));
    FTabBar->SetText(text + QLatin1Char(',') + image);
    for (TFrame_AutoFitCategory *v : FAutoFitViews)
        v->ApplyTexts();
    // A stored type other than ftImage opens the text tab. ShowView is called directly as well, so
    // the visible view does not depend on the tab bar reporting a selection.
    const TAutoFitType stored = GetAppOption()->AutoFitData.FitType;
    FTabBar->SetSelectedIndex(stored == ftImage ? 1 : 0);
    ShowView(stored == ftImage ? ftImage : ftText);
}

void TFrame_AutoFitSetting::BarCategorySelected(int AIndex)
{
    const TAutoFitType t = AIndex == 1 ? ftImage : ftText;
    ShowView(t);
    // Keeping the choice in the options lets the next ApplyTexts select the same tab.
    GetAppOption()->AutoFitData.FitType = t;
}

void TFrame_AutoFitSetting::ShowView(TAutoFitType AType)
{
    // Hiding a view does not close its callouts by themselves: one left open would show again on
    // return to the text tab.
    if (AType != ftText)
        FTextFrame->HideChild();
    for (TFrame_AutoFitCategory *v : FAutoFitViews)
        v->setVisible(v->FitType() == AType);
}

// A view is usable when its type is in the set, so an empty set disables both. The selected tab
// does not change. Open text callouts are closed when text is not allowed.
void TFrame_AutoFitSetting::UpdateCategoryEnabledState(const QSet<TAutoFitType> &AEnabledFitTypes)
{
    if (!AEnabledFitTypes.contains(ftText))
        FTextFrame->HideChild();
    for (TFrame_AutoFitCategory *v : FAutoFitViews)
        v->setEnabled(AEnabledFitTypes.contains(v->FitType()));
}

void TFrame_AutoFitSetting::SetOnAutoFit(TAutoFitSelComsEvent AEvent)
{
    FOnAutoFit = AEvent;
    // The views call their own copy of the callback, so setting it on the panel alone would leave
    // their clicks without effect.
    for (TFrame_AutoFitCategory *v : FAutoFitViews)
        v->SetOnAutoFit(AEvent);
}

void TFrame_AutoFitSetting::Hide()
{
    // The callouts are closed before the panel, so it does not come back with one still open.
    for (TFrame_AutoFitCategory *v : FAutoFitViews)
        v->HideChild();
    hide();
}

// Keeps enough of the panel inside the host to grab or close it, while letting most of it slide
// out at the sides. Without a parent the position is returned as it is.
QPoint TFrame_AutoFitSetting::Clamped(QPoint APos) const
{
    QWidget *host = parentWidget();
    if (!host)
        return APos;
    const QRect client = host->rect();
    int x = APos.x(), y = APos.y();
    // At 260 wide with a close button of 20, x may go down to -220, which leaves the rightmost 40
    // pixels, close button included, in view.
    x = std::max(x, 20 + Btn_Close->width() - width());
    y = std::max(y, 0);
    // In a host of 800 by 600 this limits x to 779 and y to 579, so the title bar stays within the
    // bottom edge. These limits are applied last and win in a host too small for both.
    x = std::min(x, client.right() - 20);
    y = std::min(y, client.bottom() - KAutoFitTitleHeight);
    return QPoint(x, y);
}

// Moving to an already allowed position changes nothing, so repeated calls do no harm.
void TFrame_AutoFitSetting::AdjustPosition()
{
    move(Clamped(pos()));
}

bool TFrame_AutoFitSetting::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The event is only observed; returning false lets the host carry on with its own resizing.
    if (AWatched == FHost && AEvent->type() == QEvent::Resize) {
        AdjustPosition();
        return false;
    }
    const bool mouse = AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::MouseMove ||
                       AEvent->type() == QEvent::MouseButtonRelease;
    if (AWatched == Callout_Title && FEnabledDrag && mouse) {
        auto *me = static_cast<QMouseEvent *>(AEvent);
        switch (AEvent->type()) {
        case QEvent::MouseButtonPress:
            if (me->button() == Qt::LeftButton) {
                FIsCanMove = true;
                // The grab point is kept relative to the title bar, which moves along with the
                // panel.
                FMousePoint = me->position().toPoint();
                raise();
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (FIsCanMove) {
                // The panel moves by the pointer's distance from the grab point. At (100, 50),
                // grabbed at (30, 10) with the pointer now at (45, 12), it goes to (115, 52),
                // which brings the grab point back under the pointer unless the limits held it.
                move(Clamped(pos() + me->position().toPoint() - FMousePoint));
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (FIsCanMove && me->button() == Qt::LeftButton) {
                FIsCanMove = false;
                TAutoFitData &opt = GetAppOption()->AutoFitData;
                // The position is relative to the host and is stored on every left release that
                // ends a press on the title bar.
                opt.LastPosition = QPointF(pos());
                if (me->position().toPoint() != FMousePoint)
                    opt.IsCustomPositon = true;
                return true;
            }
            break;
        default: break;
        }
        return false;
    }
    // A press on the panel brings it in front of other floating panels.
    if (AEvent->type() == QEvent::MouseButtonPress && isVisible())
        if (auto *w = qobject_cast<QWidget *>(AWatched); w && (w == this || isAncestorOf(w)))
            raise();
    // The press is passed on, so the widget under the pointer still reacts to it after the panel
    // has come forward.
    return false;
}
