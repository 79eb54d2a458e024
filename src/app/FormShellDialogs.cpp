/*
 * Builds four small dialogs on TFrm_Dialog and the widget that paints one contributor name. Each
 * dialog constructor creates its widgets inside ClientArea(), wires the clicks and hands its
 * button and key sets to DoCreateInitia. InitStringResource then fills in texts, link state and
 * visibility; it dereferences the widgets, so they must exist before it runs. Addresses come from
 * TURLHelper and ShellContacts, and the interface language decides whether the chat group and the
 * contributor names are shown.
 */
#include "FormShellDialogs.h"

#include "UBrimLoggers.h"
#include "UShellContacts.h"
#include "libs/vxcoms/VXControls.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikSystemUtils.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Asked afresh at each call, so a click handler follows the language in force at the click, not
// the one at construction. A locale other than mslChinese gets the non-Chinese layout.
bool IsChineseInterface() { return LanguageManager->CurrentLocale() == mslChinese; }
// fromRgba reads the value as alpha, red, green, blue: 0xFF is full opacity and 0x8C gives 140 for
// each colour.
const QColor GreyText = QColor::fromRgba(0xFF8C8C8C);
} // namespace

// ---------------------------------------------------------------- OS prompt

TFrm_OSVerPrompt::TFrm_OSVerPrompt(QWidget *parent) : TFrm_Dialog(parent)
{
    auto *l = new QVBoxLayout(ClientArea());
    l->setContentsMargins(24, 12, 24, 12);
    Lbl_Info = new QLabel(ClientArea());
    Lbl_Info->setWordWrap(true);
    // The stretch of 1 gives the message the spare height, which keeps the help button at the
    // bottom right.
    l->addWidget(Lbl_Info, 1);
    Btn_Help = new QPushButton(QStringLiteral("获取帮助"), ClientArea());
    l->addWidget(Btn_Help, 0, Qt::AlignRight);
    connect(Btn_Help, &QPushButton::clicked, this,
            [] { OpenURL(TURLHelper::WebLink(wlSupport) + QStringLiteral("/question/31")); });
    // The button set is empty because the dialog brings its own Btn_Help; Return and Escape are
    // still handed over as shortcut keys.
    DoCreateInitia({}, {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetFormHeight(200);
    // Called last because it writes to Lbl_Info. Inside a constructor the virtual call reaches
    // this class's version, even if a subclass overrides it.
    InitStringResource();
}

void TFrm_OSVerPrompt::InitStringResource()
{
    SetTitle(MessageStrs[msgPrompt]);
    Lbl_Info->setText(MessageStrs[msgOSVersionInvalid]);
}

// ---------------------------------------------------------------- page error notice

TFrmPageErrorHint::TFrmPageErrorHint(QWidget *parent) : TFrm_Dialog(parent)
{
    auto *l = new QVBoxLayout(ClientArea());
    l->setContentsMargins(24, 12, 24, 0);
    Label1 = new QLabel(ClientArea());
    Label1->setWordWrap(true);
    l->addWidget(Label1, 1);
    Label2 = new TVxlabel(ClientArea());
    l->addWidget(Label2);
    Label3 = new TVxlabel(ClientArea());
    Label3->SetIsLink(true);
    Label3->setCursor(Qt::PointingHandCursor);
    l->addWidget(Label3);
    // Label2 holds the chat group in Chinese and the support mail address otherwise. The handler
    // stays connected in both cases, so it checks the language itself and ignores the click when
    // the mail address is shown.
    connect(Label2, &TVxlabel::clicked, this, [] {
        if (IsChineseInterface())
            OpenURL(TURLHelper::WebLink(wlChatGroup));
    });
    connect(Label3, &TVxlabel::clicked, this, [] { OpenURL(TURLHelper::WebLink(wlSupport)); });
    DoCreateInitia({TDialogButtonType::BtOk}, {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetFormSize(500, 200);
}

void TFrmPageErrorHint::InitStringResource()
{
    SetTitle(QStringLiteral("Prompt"));
    Label1->setText(MessageStrs[msgLoadPageError]);
    // Both branches set text, link state and cursor, so a second run in another language leaves
    // nothing behind from the first: going from Chinese to English turns the link and the hand
    // cursor off again.
    if (IsChineseInterface()) {
        Label2->setText(MessageStrs[msgQQGroup] + QStringLiteral(": ") + ShellContacts::ChatGroupNumber());
        Label2->SetIsLink(true);
        Label2->setCursor(Qt::PointingHandCursor);
    } else {
        Label2->setText(TURLHelper::SupportMail());
        Label2->SetIsLink(false);
        Label2->setCursor(Qt::ArrowCursor);
    }
    Label3->setText(TURLHelper::WebLink(wlSupport));
}

// ---------------------------------------------------------------- WeChat

TFrm_BrimWechat::TFrm_BrimWechat(QWidget *parent) : TFrm_Dialog(parent)
{
    auto *l = new QVBoxLayout(ClientArea());
    l->setContentsMargins(24, 12, 24, 0);
    Image1 = new QLabel(ClientArea());
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(200, 200);
    Image1->setStyleSheet(QStringLiteral("background:#F5F5F5;color:#8C8C8C;"));
    // Image1 gets no pixmap; the account ID stands as text in a grey area of at least 200 by 200
    // pixels.
    Image1->setText(ShellContacts::WechatID());
    l->addWidget(Image1, 1);
    Text1 = new QLabel(ClientArea());
    Text1->setAlignment(Qt::AlignCenter);
    l->addWidget(Text1);
    Text2 = new QLabel(ClientArea());
    Text2->setAlignment(Qt::AlignCenter);
    l->addWidget(Text2);
    resize(700, 450);
    DoCreateInitia({TDialogButtonType::BtOk}, {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    // Repeated after DoCreateInitia so that 700 by 450 is the last size the constructor asks for,
    // whatever that call did to the geometry.
    resize(700, 450);
}

void TFrm_BrimWechat::InitStringResource()
{
    SetTitle(MessageStrs[msgWechatID]);
    Text1->setText(MessageStrs[msgWechatID] + QStringLiteral(": ") + ShellContacts::WechatID());
    Text2->setText(MessageStrs[msgWechatWatchword]);
}

// ---------------------------------------------------------------- about box

void TNameLabel::paintEvent(QPaintEvent *)
{
    // An empty name leaves before a painter is opened, so its label stays blank but keeps its
    // place in the grid.
    if (FText.isEmpty())
        return;
    QPainter p(this);
    p.setPen(GreyText);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FText);
}

TFrm_About::TFrm_About(QWidget *parent) : TFrm_Dialog(parent)
{
    auto *l = new QVBoxLayout(ClientArea());
    l->setContentsMargins(24, 12, 24, 0);
    // Takes the member pointer by reference, fills it and appends the label, so the order of the
    // calls is the order of the rows. TVxlabel members can't bind to a QLabel pointer reference,
    // which is why those rows are added by hand.
    auto label = [&](QLabel *&target) {
        target = new QLabel(ClientArea());
        l->addWidget(target);
    };
    label(Lab_BrimlakeTitle);
    Lab_BrimlakeTitle->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;"));
    label(Lab_Intro);
    label(Lab_ver);
    Lab_homepage = new TVxlabel(ClientArea());
    Lab_homepage->SetIsLink(true);
    Lab_homepage->setCursor(Qt::PointingHandCursor);
    l->addWidget(Lab_homepage);
    label(lab_email);
    label(Lab_qqGroup);
    Rectangle2 = new QWidget(ClientArea());
    Rectangle2->setFixedHeight(1);
    Rectangle2->setStyleSheet(QStringLiteral("background:#E5E5E5;"));
    l->addWidget(Rectangle2);
    label(Lab_AttributeTitle);
    Lab_AttributeTitle->setWordWrap(true);
    Lab_JoinAtributors = new TVxlabel(ClientArea());
    l->addWidget(Lab_JoinAtributors);
    // Has no layout of its own: LayoutNames places the children by coordinates. The minimum of 48
    // pixels holds two rows of 24, that is eight names; the stretch lets it grow.
    Lay_Name = new QWidget(ClientArea());
    Lay_Name->setMinimumHeight(48);
    l->addWidget(Lay_Name, 1);
    label(Lab_UserName);
    label(Lab_ExpiredDate);
    // The casts give the three entries one common type; a braced list of mixed pointer types would
    // not compile in a range loop.
    for (QWidget *w : {static_cast<QWidget *>(Lab_ver), static_cast<QWidget *>(Lab_JoinAtributors),
                       static_cast<QWidget *>(Lab_AttributeTitle)})
        w->setStyleSheet(QStringLiteral("color:#8C8C8C;"));
    connect(Lab_homepage, &TVxlabel::clicked, this, [] { OpenURL(TURLHelper::WebSiteBase()); });
    connect(Lab_JoinAtributors, &TVxlabel::clicked, this, [] { OpenURL(TURLHelper::WebSiteBase()); });
    DoCreateInitia({TDialogButtonType::BtOk}, {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetFormHeight(420);
    SetFormWidth(460);
}

void TFrm_About::InitStringResource()
{
    SetTitle(MessageStrs[msgAbout]);
    Lab_Intro->setText(MessageStrs[msgBrimlakeInfo]);
    Lab_homepage->setText(TURLHelper::WebSiteBase());
    lab_email->setText(TURLHelper::SupportMail());
    Lab_BrimlakeTitle->setText(MessageStrs[msgBrimlakeBrandWords]);
    Lab_ver->setText(BrimClientVersion());
    Lab_UserName->hide();
    Lab_ExpiredDate->hide();
    const bool chinese = IsChineseInterface();
    // A hidden widget takes no room in the box layout, so outside Chinese the remaining rows close
    // up.
    Lab_qqGroup->setVisible(chinese);
    Rectangle2->setVisible(chinese);
    Lab_AttributeTitle->setVisible(chinese);
    Lab_JoinAtributors->setVisible(false);
    Lay_Name->setVisible(chinese);
    if (chinese) {
        Lab_qqGroup->setText(MessageStrs[msgQQGroup] + QLatin1Char(' ') + ShellContacts::ChatGroupNumber());
        Lab_AttributeTitle->setText(MessageStrs[msgAttributeTitle]);
        Lab_JoinAtributors->setText(MessageStrs[msgJoinAttributors]);
        // Empty parts are dropped, so "A,,B" gives two names. A part of blanks only is not empty:
        // it survives the split, is trimmed to nothing later and still occupies a cell.
        LayoutNames(MessageStrs[msgAttributeNames].split(QLatin1Char(','), Qt::SkipEmptyParts));
    }
}

void TFrm_About::LayoutNames(const QStringList &ANames)
{
    // Removes the labels of an earlier call, which would otherwise lie under the new ones.
    // findChildren returns its own list, so the deletions don't disturb the walk.
    qDeleteAll(Lay_Name->findChildren<TNameLabel *>(Qt::FindDirectChildrenOnly));
    // A quarter of the present width, rounded: 410 pixels give 102.5 and so 103. Positions are
    // computed only here and don't follow a later resize.
    const int column = qRound(Lay_Name->width() / 4.0);
    for (int i = 0; i < ANames.size(); ++i) {
        auto *name = new TNameLabel(Lay_Name);
        name->SetText(ANames[i].trimmed());
        // With a column of 100, name 5 lands at x 100, y 24 and is 80 wide; the 20 pixels left
        // over separate the columns. qMax prevents a negative width when a column is narrower than
        // that gap.
        name->setGeometry((i % 4) * column, (i / 4) * 24, qMax(0, column - 20), 24);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        name->show();
    }
}
