/*
 * Collects a feedback text, a contact and an attachment and uploads them. Each edit of the text
 * runs Mem_DescriptionChangeTracking, which updates the counter and decides whether Submit is
 * enabled, based on the length and on FSending. Btn_SubmitClick checks the text again, then the
 * file, sets FSending and starts a TFileUpload whose two callbacks both end in SubmitFinished. The
 * chosen path has no field of its own: it lives in Lab_FilePath, whose visibility tells whether a
 * file was picked.
 */
#include "pcommon/access/FormUserFeedback.h"

#include "libs/vxlib/kit/UPromptWindows.h"
#include "libs/vxlib/kit/VxTheme.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Fills every %s of a translated text in one pass, so a %s inside the value itself stays as it is.
// A text without the mark is returned unchanged.
QString FeedbackFormatted(const QString &AText, const QString &AValue)
{
    return AText.contains(QLatin1String("%s")) ? QString(AText).replace(QLatin1String("%s"), AValue) : AText;
}

// Makes a grey hint that lies on top of an input. It belongs to no layout, so it has to be sized
// by hand once its text is set.
QLabel *FeedbackHintLabel(QWidget *AParent, const QString &AName)
{
    auto *l = new QLabel(AParent);
    l->setObjectName(AName);
    // Clicks go through the hint to the input below; otherwise clicking on the hint would not
    // place the cursor.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->setStyleSheet(QStringLiteral("color: #999999"));
    l->move(8, 6);
    return l;
}
} // namespace

TFrm_UserFeedback::TFrm_UserFeedback(QWidget *parent) : TFrm_Dialog(parent)
{
    setObjectName(QStringLiteral("Frm_UserFeedback"));
    QWidget *client = ClientArea();
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(24, 12, 24, 16);
    layout->setSpacing(8);
    Lab_Welcom = new QLabel(client);
    Lab_Welcom->setObjectName(QStringLiteral("Lab_Welcom"));
    Lab_Welcom->setWordWrap(true);
    Mem_Description = new QPlainTextEdit(client);
    Mem_Description->setObjectName(QStringLiteral("Mem_Description"));
    // Tab moves on to the next control instead of putting a tab character into the text.
    Mem_Description->setTabChangesFocus(true);
    Lab_DescriptionHint = FeedbackHintLabel(Mem_Description->viewport(), QStringLiteral("Lab_DescriptionHint"));
    Lab_WordLimit = new QLabel(client);
    Lab_WordLimit->setObjectName(QStringLiteral("Lab_WordLimit"));
    Lab_WordLimit->setStyleSheet(QStringLiteral("color: #FE4066"));
    Lab_Contact = new QLabel(client);
    Lab_Contact->setObjectName(QStringLiteral("Lab_Contact"));
    Edt_Contact = new QLineEdit(client);
    Edt_Contact->setObjectName(QStringLiteral("Edt_Contact"));
    Edt_Contact->setMaxLength(200);
    Lab_ContactHint = FeedbackHintLabel(Edt_Contact, QStringLiteral("Lab_ContactHint"));
    Lab_ContactHint->move(6, 4);
    Lab_FileUpload = new QLabel(client);
    Lab_FileUpload->setObjectName(QStringLiteral("Lab_FileUpload"));
    Btn_FileChoice = new QPushButton(client);
    Btn_FileChoice->setObjectName(QStringLiteral("Btn_FileChoice"));
    // With autoDefault left on, Return in the contact field could press one of the buttons.
    Btn_FileChoice->setAutoDefault(false);
    Lab_FilePath = new QLabel(client);
    Lab_FilePath->setObjectName(QStringLiteral("Lab_FilePath"));
    // Hidden means that no file is chosen, which Btn_SubmitClick relies on.
    Lab_FilePath->setVisible(false);
    Lab_Error = new QLabel(client);
    Lab_Error->setObjectName(QStringLiteral("Lab_Error"));
    Lab_Error->setStyleSheet(QStringLiteral("color: #FE4066"));
    Lab_Error->setWordWrap(true);
    Lab_Error->setVisible(false);
    Btn_Close = new QPushButton(client);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Btn_Close->setAutoDefault(false);
    Btn_Submit = new QPushButton(client);
    Btn_Submit->setObjectName(QStringLiteral("Btn_Submit"));
    Btn_Submit->setAutoDefault(false);
    VxTheme::ApplyButtonStyle(Btn_Submit, QStringLiteral("ButtonRedstyle"));
    Btn_Submit->setEnabled(false);

    layout->addWidget(Lab_Welcom);
    layout->addWidget(Mem_Description, 1);
    layout->addWidget(Lab_WordLimit, 0, Qt::AlignRight);
    auto *contact = new QHBoxLayout;
    contact->addWidget(Lab_Contact);
    contact->addWidget(Edt_Contact, 1);
    layout->addLayout(contact);
    auto *file = new QHBoxLayout;
    file->addWidget(Lab_FileUpload);
    file->addWidget(Btn_FileChoice);
    file->addWidget(Lab_FilePath, 1);
    layout->addLayout(file);
    layout->addWidget(Lab_Error);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_Close);
    buttons->addWidget(Btn_Submit);
    layout->addLayout(buttons);

    connect(Mem_Description, &QPlainTextEdit::textChanged, this, [this] { Mem_DescriptionChangeTracking(); });
    connect(Edt_Contact, &QLineEdit::textChanged, this, [this] { Edt_ContactChange(); });
    connect(Btn_FileChoice, &QPushButton::clicked, this, [this] { Btn_FileChoiceClick(); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_Submit, &QPushButton::clicked, this, [this] { Btn_SubmitClick(); });

    DoCreateInitia({}, {TDialogShortKeyType::StEscape}, false);
    SetFormSize(650, 450);
    // No text signal has come yet, so both handlers are run once to show the hints, set the
    // counter to 999 and keep Submit disabled.
    Mem_DescriptionChangeTracking();
    Edt_ContactChange();
}

TFrm_UserFeedback::~TFrm_UserFeedback() = default;

void TFrm_UserFeedback::InitStringResource()
{
    SetTitle(MessageStrs[msgUserFeedbackCaption]);
    Lab_DescriptionHint->setText(MessageStrs[msgUserFeedbackPlaceHolder]);
    Lab_DescriptionHint->adjustSize();
    Lab_Contact->setText(MessageStrs[msgUserFeedbackContact]);
    Lab_ContactHint->setText(MessageStrs[msgUserFeedbackContactPlaceHolder]);
    Lab_ContactHint->adjustSize();
    Lab_FileUpload->setText(MessageStrs[msgUserFeedbackUpload]);
    Btn_FileChoice->setText(MessageStrs[msgUserFeedbackFileChoice]);
    Btn_Close->setText(MessageStrs[msgClose]);
    Btn_Submit->setText(MessageStrs[msgUserFeedbackSubmit]);
    // The welcome line contains the user's name, so it is rebuilt from the stored user whenever
    // the texts are loaded.
    SetUserInfo(FUserInfo);
}

void TFrm_UserFeedback::SetUserInfo(TUserInfo *AUser)
{
    // The pointer is read again by InitStringResource, so the user must stay alive as long as it
    // is set here. Null gives a welcome line with an empty name.
    FUserInfo = AUser;
    Lab_Welcom->setText(FeedbackFormatted(MessageStrs[msgUserFeedbackWelcom], AUser ? AUser->NickName() : QString()));
}

bool TFrm_UserFeedback::IsValidDescription(const QString &AText)
{
    // Both limits are exclusive: 10 characters are refused, 11 and 999 pass, 1000 is refused.
    // Spaces count, and a character outside the basic Unicode plane, such as an emoji, counts as
    // two.
    return AText.size() > 10 && AText.size() < 1000;
}

QString TFrm_UserFeedback::SubmitURL()
{
    const QString base = TURLHelper::ApiBase();
    // Without a base address the result is empty rather than a path with no host.
    return base.isEmpty() ? QString() : base + QStringLiteral("/feedback/submit");
}

void TFrm_UserFeedback::Mem_DescriptionChangeTracking()
{
    const QString text = Mem_Description->toPlainText();
    Lab_DescriptionHint->setVisible(text.isEmpty());
    // The counter shows what is left of the longest accepted text: 250 characters give 749, and
    // 1200 give 0 instead of a negative number.
    Lab_WordLimit->setText(
        FeedbackFormatted(MessageStrs[msgUserFeedbackWordLimit], QString::number(std::max<qsizetype>(0, 999 - text.size()))));
    // The FSending test keeps typing during an upload from enabling Submit again.
    Btn_Submit->setEnabled(IsValidDescription(text) && !FSending);
}

void TFrm_UserFeedback::Edt_ContactChange()
{
    Lab_ContactHint->setVisible(Edt_Contact->text().isEmpty());
}

void TFrm_UserFeedback::Btn_FileChoiceClick()
{
    const QString file = QFileDialog::getOpenFileName(this, MessageStrs[msgUserFeedbackFileChoice], QString(), QString(),
                                                      nullptr, QFileDialog::DontUseNativeDialog);
    // Cancelling the file dialog keeps an earlier choice.
    if (file.isEmpty())
        return;
    Lab_FilePath->setText(QDir::toNativeSeparators(file));
    Lab_FilePath->setToolTip(Lab_FilePath->text());
    Lab_FilePath->setVisible(true);
    // A message about the previous file no longer applies.
    Lab_Error->setVisible(false);
}

void TFrm_UserFeedback::ShowError(const QString &AText)
{
    Lab_Error->setText(AText);
    Lab_Error->setVisible(true);
}

void TFrm_UserFeedback::Btn_SubmitClick()
{
    const QString description = Mem_Description->toPlainText();
    // The button is disabled in both cases; this repeats the test so that no call can start a
    // second upload.
    if (!IsValidDescription(description) || FSending)
        return;
    // The label shows native separators, so they are turned back for file access. isVisible also
    // requires the dialog to be on screen, as it is when Submit is clicked.
    const QString path = Lab_FilePath->isVisible() ? QDir::fromNativeSeparators(Lab_FilePath->text()) : QString();
    THeaderParams params{UHttpUtilsEx::MakeHeaderParam(QStringLiteral("description"), description),
                         UHttpUtilsEx::MakeHeaderParam(QStringLiteral("contact"), Edt_Contact->text().trimmed())};
    if (!path.isEmpty()) {
        // The size is checked here so that nothing large leaves the computer.
        const QFileInfo info(path);
        // The file may have gone or changed since it was picked. Both refusals return before
        // FSending is set, so the user can correct the choice and submit again.
        if (!info.isFile() || !info.isReadable()) {
            ShowError(MessageStrs[msgUserFeedbackFileUnreadable]);
            return;
        }
        // Exactly 10485760 bytes still pass; one byte more is refused.
        if (info.size() > MaxAttachmentBytes) {
            ShowError(MessageStrs[msgUserFeedbackFileTooLarge]);
            return;
        }
        params << UHttpUtilsEx::MakeHeaderParam(QStringLiteral("fileName"), info.fileName())
               << UHttpUtilsEx::MakeHeaderParam(QStringLiteral("file"), info.absoluteFilePath(), FhFile);
    }
    // The sending state is set before Upload is called. If a failure were reported during that
    // call, setting it afterwards would undo the reset in SubmitFinished and leave the form
    // locked.
    FSending = true;
    Btn_Submit->setEnabled(false);
    Lab_Error->setVisible(false);
    auto *upload = new TFileUpload(this);
    FUpload = upload;
    // The dialog can be closed while the upload runs, so the callbacks check that it still exists.
    QPointer<TFrm_UserFeedback> self(this);
    upload->Upload(
        SubmitURL(), params,
        [self](const QJsonObject &) {
            if (self)
                self->SubmitFinished(true, QString());
        },
        [self](const QString &AText) {
            if (self)
                self->SubmitFinished(false, AText);
        });
}

void TFrm_UserFeedback::SubmitFinished(bool AOk, const QString &AText)
{
    // Cleared first because Mem_DescriptionChangeTracking below reads it.
    FSending = false;
    if (AOk) {
        done(mrOk);
        TToast::ShowToast(MessageStrs[msgFeedbackThanks]);
        return;
    }
    // A failure without a text of its own is shown as a network error.
    ShowError(AText.isEmpty() ? MessageStrs[msgConnectionNetworkError] : AText);
    // The text may have been edited during the upload, so Submit is worked out anew rather than
    // simply enabled.
    Mem_DescriptionChangeTracking();
}
