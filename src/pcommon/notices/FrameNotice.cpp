/*
 * Shows notices in two forms: a small panel for a single notice, and a list with a detail view
 * beside it. The list stores notice IDs in its items and asks the manager for the notice whenever
 * one is needed. LoadNotices fills the rows, and a selection then passes through RowSelected,
 * which tags the notice as read and shows its details. Links from both forms go through
 * OpenNoticeURL, and pictures through LoadPicture. Fixed captions are read from MessageStrs in the
 * constructors, so a language must be loaded before either form is created.
 */
#include "FrameNotice.h"

#include "UNoticeUtils.h"
#include "UNoticesManager.h"
#include "libs/vxcoms/VXControls.h"
#include "options/UBrimLakeOptions.h"
#include "platform/ShellLauncher.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UHttpUtilsEx.h"
#include "talvik/TalvikSystemUtils.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {


// Starts loading a picture into a label. An address that SecurePictureURL turns into an empty text
// is skipped, and a failed load leaves the label as it is.
void LoadPicture(QObject *AOwner, const QString &AURL, QLabel *ATarget, int AHeight)
{
    const QString url = UHttpUtilsEx::SecurePictureURL(AURL);
    if (url.isEmpty())
        return;
    auto *loader = new TImageLoader(AOwner);
    loader->MaxBytes = KMaxNoticePictureBytes;
    // The label may be deleted before the picture arrives; the QPointer then becomes null and the
    // picture is dropped.
    QPointer<QLabel> target(ATarget);
    loader->Load(
        url,
        [target, AHeight](const QImage &AImage) {
            // Pictures are reduced but not enlarged: with AHeight 100, one 300 pixels high becomes
            // 100, and one of 60 stays 60.
            if (target)
                target->setPixmap(QPixmap::fromImage(
                    AImage.scaledToHeight(qMin(AHeight, AImage.height()), Qt::SmoothTransformation)));
        },
        [](const QString &) {});
}

// AColor holds alpha in its top byte, as in 0xFF333333. The plain text format makes markup inside
// a notice appear literally instead of being interpreted.
QLabel *RowText(QWidget *AParent, const QString &AName, int ASize, quint32 AColor)
{
    auto *l = new QLabel(AParent);
    l->setObjectName(AName);
    QFont f = l->font();
    f.setPixelSize(ASize);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:%1;").arg(QColor::fromRgba(AColor).name(QColor::HexArgb)));
    l->setTextFormat(Qt::PlainText);
    return l;
}

// One row of the notice list: title, short text, date and the unread mark.
class TNoticeRow : public QWidget
{
public:
    explicit TNoticeRow(QWidget *AParent) : QWidget(AParent)
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(22, 6, 8, 6);
        l->setSpacing(2);
        Title = RowText(this, QStringLiteral("title"), 13, 0xFF333333);
        Content = RowText(this, QStringLiteral("content"), 12, 0xFF808080);
        Time = RowText(this, QStringLiteral("time"), 11, 0xFF808080);
        l->addWidget(Title);
        l->addWidget(Content);
        l->addWidget(Time);
        State = new QWidget(this);
        State->setObjectName(QStringLiteral("state"));
        // The mark stands outside the layout, in the 22 pixel left margin that is kept free for
        // it: it covers x from 8 to 16. A radius of 4 turns the 8 pixel square into a dot.
        State->setGeometry(8, 12, 8, 8);
        State->setStyleSheet(QStringLiteral("background:#FE4066;border-radius:4px;"));
    }
    // Rows are reused for other notices, so each part is set again here, including the visibility
    // of the mark. The full content stands in when there is no short text.
    void Fill(const TCustomNotice &ANotice)
    {
        Title->setText(ANotice.Title());
        Content->setText(ANotice.AbstractContent().isEmpty() ? ANotice.Content() : ANotice.AbstractContent());
        Time->setText(ANotice.AddTime());
        State->setVisible(!ANotice.IsReaded());
    }
    QLabel *Title;
    QLabel *Content;
    QLabel *Time;
    QWidget *State;
};

} // namespace

// Opens an address in an external program if it is valid, has a host and uses http or https in any
// letter case. Otherwise nothing is opened and the result is false, as for a file path or an
// address without a scheme.
bool OpenNoticeURL(const QString &AURL)
{
    const QUrl url(AURL.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return brim::platform::OpenExternal(url.toString(QUrl::FullyEncoded));
}

// ---------------------------------------------------------------- panel

TFrame_Notice::TFrame_Notice(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("Frame_Notice"));
    setFixedSize(480, 150);
    setAttribute(Qt::WA_StyledBackground, false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 10);
    row->setSpacing(12);
    Img_Thumb = new QLabel(this);
    Img_Thumb->setObjectName(QStringLiteral("Img_Thumb"));
    Img_Thumb->setFixedSize(100, 100);
    Img_Thumb->setAlignment(Qt::AlignCenter);
    row->addWidget(Img_Thumb, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    auto *titleRow = new QHBoxLayout;
    Lab_Title = RowText(this, QStringLiteral("Lab_Title"), 14, 0xFF333333);
    Lab_Title->setWordWrap(false);
    Btn_Close = new QPushButton(QStringLiteral("×"), this);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Btn_Close->setFixedSize(20, 20);
    Btn_Close->setFlat(true);
    titleRow->addWidget(Lab_Title, 1);
    titleRow->addWidget(Btn_Close);
    column->addLayout(titleRow);
    Txt_Content = RowText(this, QStringLiteral("Txt_Content"), 12, 0xFF808080);
    Txt_Content->setWordWrap(true);
    Txt_Content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(Txt_Content, 1);
    auto *bottom = new QHBoxLayout;
    Chk_NotPromt = new QCheckBox(this);
    Chk_NotPromt->setObjectName(QStringLiteral("Chk_NotPromt"));
    Lab_Detail = new TVxlabel(this);
    Lab_Detail->setObjectName(QStringLiteral("Lab_Detail"));
    Lab_Detail->SetIsLink(true);
    Lab_Detail->SetIsUnderLineAlways(true);
    Lab_Detail->setStyleSheet(QStringLiteral("color:#FE4066;"));
    Lab_Detail->setCursor(Qt::PointingHandCursor);
    bottom->addWidget(Chk_NotPromt);
    bottom->addStretch(1);
    bottom->addWidget(Lab_Detail);
    column->addLayout(bottom);
    row->addLayout(column, 1);

    Lab_Detail->setText(MessageStrs[msgLearnMore]);
    Chk_NotPromt->setText(MessageStrs[msgDontPromptAgain]);
    connect(Btn_Close, &QPushButton::clicked, this, &TFrame_Notice::ClosePanel);
    connect(Lab_Detail, &TVxlabel::clicked, this, &TFrame_Notice::OpenAndClose);
    // The option has the opposite sense of the box: ticking it stores false. This happens at the
    // click, not when the panel closes.
    connect(Chk_NotPromt, &QCheckBox::toggled, this, [](bool AChecked) { GetAppOption()->IsPromptNotices = !AChecked; });
    // QLabel has no clicked signal, so these three labels report their clicks through eventFilter.
    // The check box and the buttons are left out and keep their own behaviour.
    for (QWidget *w : {static_cast<QWidget *>(Img_Thumb), static_cast<QWidget *>(Lab_Title),
                       static_cast<QWidget *>(Txt_Content)}) {
        w->installEventFilter(this);
        w->setCursor(Qt::PointingHandCursor);
    }
}

TFrame_Notice::~TFrame_Notice() = default;

void TFrame_Notice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QColor::fromRgba(0xFF999999));
    p.setBrush(QColor::fromRgba(0xFFFAFAFA));
    // A one pixel outline extends one pixel beyond the rectangle's width and height, so the
    // rectangle is made smaller to keep the right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Acts on the release of the left button; returning true keeps the label from handling that event
// as well.
bool TFrame_Notice::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton) {
        OpenAndClose();
        return true;
    }
    return QWidget::eventFilter(AObject, AEvent);
}

// The ID and the address are copied, so opening the link later does not need the notice object. A
// null notice clears the pointer alone; the texts and the address shown before remain.
void TFrame_Notice::SetNotice(TCustomNotice *ANotice)
{
    FNotice = ANotice;
    if (!ANotice)
        return;
    FNoticeID = ANotice->ID();
    FURL = ANotice->URL();
    Chk_NotPromt->setVisible(ANotice->Level() == Level2);
    // Image() decides whether the picture area is visible, while Thumb() gives the address that is
    // loaded into it.
    Img_Thumb->setVisible(!ANotice->Image().isEmpty());
    if (!ANotice->Image().isEmpty())
        DoLoadThumb(ANotice->Thumb());
    Lab_Title->setText(ANotice->Title());
    Txt_Content->setText(ANotice->Content());
}

void TFrame_Notice::DoLoadThumb(const QString &AURL)
{
    LoadPicture(this, AURL, Img_Thumb, 100);
}

// The result of opening is ignored, so the panel closes even when the address is refused.
void TFrame_Notice::OpenAndClose()
{
    OpenNoticeURL(FURL);
    ClosePanel();
}

void TFrame_Notice::ClosePanel()
{
    // The panel lives on until its deferred deletion, and OnClose may lead back here; the flag
    // makes the handler run once.
    if (FClosing)
        return;
    FClosing = true;
    hide();
    // The handler is called through a copy, so it may replace or clear OnClose while it runs.
    const auto onClose = OnClose;
    if (onClose)
        onClose(this);
    // Deletion waits for the event loop because this method runs inside signals and events of the
    // panel's own children.
    deleteLater();
}

// ---------------------------------------------------------------- list

TFrame_Notices::TFrame_Notices(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("Frame_Notices"));
    resize(664, 471);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Lst_Notices = new QListWidget(this);
    Lst_Notices->setObjectName(QStringLiteral("Lst_Notices"));
    Lst_Notices->setFixedWidth(200);
    Lst_Notices->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->addWidget(Lst_Notices);
    Scroll_Detail = new QScrollArea(this);
    // The scroll area must not resize its content, since LayoutDetail computes and fixes that size
    // itself.
    Scroll_Detail->setWidgetResizable(false);
    Scroll_Detail->setFrameShape(QFrame::NoFrame);
    row->addWidget(Scroll_Detail, 1);
    Lay_Detail = new QWidget;
    Lay_Detail->setObjectName(QStringLiteral("Lay_Detail"));
    auto *detail = new QVBoxLayout(Lay_Detail);
    detail->setContentsMargins(16, 12, 16, 12);
    detail->setSpacing(8);
    Img_Thumb = new QLabel(Lay_Detail);
    Img_Thumb->setObjectName(QStringLiteral("Img_Thumb"));
    Img_Thumb->setFixedHeight(150);
    detail->addWidget(Img_Thumb);
    Txt_Title = RowText(Lay_Detail, QStringLiteral("Txt_Title"), 22, 0xFF333333);
    Txt_Title->setFixedHeight(30);
    detail->addWidget(Txt_Title);
    Txt_Content = RowText(Lay_Detail, QStringLiteral("Txt_Content"), 13, 0xFF333333);
    Txt_Content->setWordWrap(true);
    Txt_Content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    detail->addWidget(Txt_Content);
    Lab_More = new TVxlabel(Lay_Detail);
    Lab_More->setObjectName(QStringLiteral("Lab_More"));
    Lab_More->SetIsLink(true);
    Lab_More->SetIsUnderLineAlways(true);
    Lab_More->setStyleSheet(QStringLiteral("color:#FE4066;"));
    Lab_More->setFixedHeight(20);
    Lab_More->setCursor(Qt::PointingHandCursor);
    Lab_More->hide();
    detail->addWidget(Lab_More);
    Scroll_Detail->setWidget(Lay_Detail);
    Lay_Detail->hide();
    Lab_More->setText(MessageStrs[msgLearnMore]);
    Lay_Detail->installEventFilter(this);

    connect(Lst_Notices, &QListWidget::currentRowChanged, this, [this] { RowSelected(); });
    connect(Lab_More, &TVxlabel::clicked, this, [this] {
        if (TCustomNotice *n = SelectedNotice())
            OpenNoticeURL(n->URL());
    });
}

TFrame_Notices::~TFrame_Notices() = default;

bool TFrame_Notices::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // Unlike the panel's filter, this one does not check which button was released.
    if (AObject == Lay_Detail && AEvent->type() == QEvent::MouseButtonRelease) {
        if (TCustomNotice *n = SelectedNotice())
            OpenNoticeURL(n->URL());
        return true;
    }
    return QWidget::eventFilter(AObject, AEvent);
}

// Finds the notice by the ID kept in the current item. Callers must expect null: there may be no
// current item or no manager.
TCustomNotice *TFrame_Notices::SelectedNotice() const
{
    QListWidgetItem *item = Lst_Notices->currentItem();
    if (!item || !TNoticesManager::HasInstance())
        return nullptr;
    return TNoticesManager::I().Notices().GetNoticeByID(item->data(Qt::UserRole).toString());
}

void TFrame_Notices::LoadNotices()
{
    // Adding, removing and selecting rows can emit currentRowChanged. The flag makes RowSelected
    // ignore these signals, so that no notice is tagged as read while the rows are still being
    // filled.
    FLoading = true;
    int index = Lst_Notices->currentRow();
    TCustomNotices &notices = TNoticesManager::I().Notices();
    while (Lst_Notices->count() < notices.Count()) {
        auto *item = new QListWidgetItem(Lst_Notices);
        item->setSizeHint(QSize(200, 80));
        Lst_Notices->setItemWidget(item, new TNoticeRow(Lst_Notices));
    }
    // The loop below refills each remaining row, so it does not matter which ones are removed.
    while (Lst_Notices->count() > notices.Count())
        delete Lst_Notices->takeItem(0);
    for (int i = 0; i < notices.Count(); ++i) {
        QListWidgetItem *item = Lst_Notices->item(i);
        item->setData(Qt::UserRole, notices.At(i)->ID());
        if (auto *row = static_cast<TNoticeRow *>(Lst_Notices->itemWidget(item)))
            row->Fill(*notices.At(i));
    }
    if (notices.Count() > 0) {
        // The selection is kept by position, not by notice. If row 4 was current and three notices
        // remain, row 0 is selected; row 1 would stay current, whichever notice now stands there.
        if (index < 0 || index >= notices.Count())
            index = 0;
        Lst_Notices->setCurrentRow(index);
        FLoading = false;
        // Setting the row that is already current emits no signal although its notice may have
        // changed, so the details are refreshed by a direct call once the flag is down.
        RowSelected();
    } else {
        FLoading = false;
        ShowDetail(nullptr);
    }
}

void TFrame_Notices::RowSelected()
{
    if (FLoading)
        return;
    TCustomNotice *notice = SelectedNotice();
    if (!notice)
        return;
    DoTagState(notice);
    ShowDetail(notice);
}

// LoadNotices ends in RowSelected, so a reload comes through here again for the selected notice.
// The check for an already read notice stops it from being tagged and refreshed once more.
void TFrame_Notices::DoTagState(TCustomNotice *ANotice)
{
    if (!ANotice || ANotice->IsReaded())
        return;
    UNoticeUtils::TagReaded(
        this, ANotice, [](TCustomNotice *) { TNoticesManager::I().Refresh(true); }, nullptr);
}

void TFrame_Notices::ShowDetail(TCustomNotice *ANotice)
{
    if (!ANotice) {
        Lay_Detail->hide();
        return;
    }
    Txt_Title->setText(ANotice->Title());
    Img_Thumb->setVisible(!ANotice->Image().isEmpty());
    // The old picture is removed first; otherwise it would stay beside the new text until the next
    // one has loaded, or for good if that load fails.
    Img_Thumb->clear();
    if (!ANotice->Image().isEmpty())
        DoLoadImage(ANotice->Image());
    Txt_Content->setText(ANotice->Content());
    Lab_More->show();
    // Showing must come before LayoutDetail, which asks whether the picture is visible: a child of
    // a hidden widget counts as hidden, and its height would be left out.
    Lay_Detail->show();
    LayoutDetail();
}

void TFrame_Notices::DoLoadImage(const QString &AURL)
{
    LoadPicture(this, AURL, Img_Thumb, 150);
}

// Adds up the parts by hand. The margins, the title and a gap give 12 + 12 + 30 + 8 = 62, a
// picture adds 158, the text its height plus 8, and the link 40. A text 100 pixels high therefore
// gives 368 with a picture and 210 without.
void TFrame_Notices::LayoutDetail()
{
    const QMargins padding = Lay_Detail->layout()->contentsMargins();
    int height = padding.top() + padding.bottom() + Txt_Title->height() + 8;
    if (Img_Thumb->isVisible())
        height += Img_Thumb->height() + 8;
    // The width is fixed first, at 450 - 16 - 16 = 418, because the height of wrapped text depends
    // on it. The text's share is capped at 10000 pixels.
    Txt_Content->setFixedWidth(450 - padding.left() - padding.right());
    height += qMin(10000, Txt_Content->heightForWidth(Txt_Content->width())) + 8;
    height += Lab_More->height() + 20;
    Lay_Detail->setFixedSize(450, height);
}
