/*
 * Drives a dialog through one cloud sync: it shows the pieces that fit the checked state, locks
 * itself while a transfer runs, and ends finished or ready for another try. It moves no data
 * itself but calls OnPush or OnPull; progress and outcome come back through OnProgress, Complete
 * and Failed. SetCheckedState and SetAutoStart change what is visible at once, while the state's
 * texts are written on the first show, so the state and both project infos have to be set before
 * that. Changes of visibility end in FitHeight, which sizes the form to its content.
 */
#include "cloud/FormCloudProgress.h"

#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// An invalid time gives an empty string, so a missing date leaves a gap in the sentence instead of
// a false time.
QString CloudDialogTime(const QDateTime &ATime)
{
    return ATime.toLocalTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
}

QLabel *CloudStateLabel(QWidget *AParent, const char *AName, const QString &AGlyph, const QString &AColor)
{
    auto *label = new QLabel(AGlyph, AParent);
    label->setObjectName(QLatin1String(AName));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(72, 72);
    // arg() replaces both %1 marks with the one colour, so glyph and border match. The radius is
    // half of the fixed 72 pixel side, which makes the border a circle; change the two together.
    label->setStyleSheet(QStringLiteral("font-size: 40px; color: %1; border: 2px solid %1; border-radius: 36px").arg(AColor));
    return label;
}

} // namespace

// Placeholders are filled strictly from left to right, whatever their letter, so a translated text
// has to keep the order of the arguments. Spare arguments are dropped, and placeholders without an
// argument stay in the text.
QString CloudFormat(QString AText, const QStringList &AArgs)
{
    int from = 0;
    for (const QString &arg : AArgs) {
        int at = -1;
        for (int i = from; i + 1 < AText.size(); ++i)
            if (AText[i] == u'%' && (AText[i + 1] == u's' || AText[i + 1] == u'd')) {
                at = i;
                break;
            }
        if (at < 0)
            break;
        AText.replace(at, 2, arg);
        // The search goes on behind the inserted text, so a placeholder inside an argument is not
        // filled. "%s at %s" with "50%d" and "x" becomes "50%d at %s", the search resumes at 4,
        // and the result is "50%d at x".
        from = at + arg.size();
    }
    return AText;
}

TForm_CloudProgress::TForm_CloudProgress(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Form_CloudProgress"));
    auto *column = new QVBoxLayout(ClientArea());
    column->setContentsMargins(24, 12, 24, 16);
    column->setSpacing(10);

    FStateArea = new QWidget(ClientArea());
    auto *state = new QHBoxLayout(FStateArea);
    state->setContentsMargins(0, 0, 0, 0);
    Img_Download = CloudStateLabel(FStateArea, "Img_Download", QStringLiteral("\u2193"), QStringLiteral("#2E8BE6"));
    Img_Upload = CloudStateLabel(FStateArea, "Img_Upload", QStringLiteral("\u2191"), QStringLiteral("#2EB872"));
    state->addStretch();
    state->addWidget(Img_Download);
    state->addWidget(Img_Upload);
    state->addStretch();
    column->addWidget(FStateArea);
    // The conflict picture stands apart: the state pictures hide on a conflict.
    Lay_Conflict = CloudStateLabel(ClientArea(), "Lay_Conflict", QStringLiteral("\u21C5"), QStringLiteral("#E6862E"));
    column->addWidget(Lay_Conflict, 0, Qt::AlignHCenter);

    Txt_SyncMsg = new QLabel(ClientArea());
    Txt_SyncMsg->setObjectName(QStringLiteral("Txt_SyncMsg"));
    Txt_SyncMsg->setWordWrap(true);
    Txt_SyncMsg->setAlignment(Qt::AlignCenter);
    column->addWidget(Txt_SyncMsg);

    FDetailArea = new QWidget(ClientArea());
    auto *detail = new QVBoxLayout(FDetailArea);
    detail->setContentsMargins(0, 0, 0, 0);
    Lab_CheckDetail = new QPushButton(FDetailArea);
    Lab_CheckDetail->setObjectName(QStringLiteral("Lab_CheckDetail"));
    Lab_CheckDetail->setFlat(true);
    Lab_CheckDetail->setCursor(Qt::PointingHandCursor);
    Lab_CheckDetail->setStyleSheet(QStringLiteral("color: #2E8BE6; text-decoration: underline; border: none"));
    detail->addWidget(Lab_CheckDetail, 0, Qt::AlignHCenter);
    Lay_CompareInfo = new QWidget(FDetailArea);
    Lay_CompareInfo->setObjectName(QStringLiteral("Lay_CompareInfo"));
    auto *compare = new QHBoxLayout(Lay_CompareInfo);
    Txt_CloudInfo = new QLabel(Lay_CompareInfo);
    Txt_CloudInfo->setObjectName(QStringLiteral("Txt_CloudInfo"));
    Txt_LocalInfo = new QLabel(Lay_CompareInfo);
    Txt_LocalInfo->setObjectName(QStringLiteral("Txt_LocalInfo"));
    compare->addWidget(Txt_CloudInfo);
    compare->addWidget(Txt_LocalInfo);
    // The comparison starts folded; the link above it unfolds it.
    Lay_CompareInfo->hide();
    detail->addWidget(Lay_CompareInfo);
    column->addWidget(FDetailArea);

    Mmo_Comment = new QPlainTextEdit(ClientArea());
    Mmo_Comment->setObjectName(QStringLiteral("Mmo_Comment"));
    Mmo_Comment->setFixedHeight(70);
    column->addWidget(Mmo_Comment);

    Pb_Percent = new QProgressBar(ClientArea());
    Pb_Percent->setObjectName(QStringLiteral("Pb_Percent"));
    // OnProgress clamps to this same range.
    Pb_Percent->setRange(0, 100);
    Pb_Percent->hide();
    column->addWidget(Pb_Percent);

    FButtonBar = new QWidget(ClientArea());
    auto *buttons = new QHBoxLayout(FButtonBar);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    buttons->addStretch();
    // Buttons line up in the order of these calls, to the right of the stretch. Auto-default is
    // off so that the Enter key does not make one of them the dialog's default button.
    auto button = [this, buttons](const char *AName) {
        auto *b = new QPushButton(FButtonBar);
        b->setObjectName(QLatin1String(AName));
        b->setAutoDefault(false);
        b->setMinimumWidth(86);
        buttons->addWidget(b);
        return b;
    };
    Btn_Cancel = button("Btn_Cancel");
    Btn_Download = button("Btn_Download");
    Btn_Upload = button("Btn_Upload");
    Btn_Finish = button("Btn_Finish");
    column->addWidget(FButtonBar);

    connect(Btn_Upload, &QPushButton::clicked, this, [this] { StartUpload(); });
    connect(Btn_Download, &QPushButton::clicked, this, [this] { StartDownload(); });
    connect(Btn_Finish, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The form is refitted after each toggle, because the folded panel takes no room in the
    // layout.
    connect(Lab_CheckDetail, &QPushButton::clicked, this, [this] {
        Lay_CompareInfo->setVisible(!Lay_CompareInfo->isVisible());
        FitHeight();
    });
    DoCreateInitia({}, {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetFormSize(650, 300);
    // These two need every widget above to exist, as they set visibility without null checks. The
    // state is still csNone here, so a new dialog offers just the finish button.
    ApplyButtons();
    ApplyLayouts();
}

// Uses the widgets unchecked, so it must not run before the constructor has made them.
void TForm_CloudProgress::InitStringResource()
{
    Btn_Cancel->setText(MessageStrs[msgCancel]);
    Btn_Download->setText(MessageStrs[msgDownload]);
    Btn_Upload->setText(MessageStrs[msgUpload]);
    Btn_Finish->setText(MessageStrs[msgFinish]);
    Lab_CheckDetail->setText(MessageStrs[msgViewDetail]);
    Mmo_Comment->setPlaceholderText(MessageStrs[msgCloudProjectComment]);
}

// Redoes visibility but not the texts: a call after the first show leaves the old title and
// message standing.
void TForm_CloudProgress::SetCheckedState(TCloudCheckedState AValue)
{
    FCheckedState = AValue;
    ApplyButtons();
    ApplyLayouts();
}

// The buttons need no update of their own, since they depend on the state alone and auto-start
// hides the whole bar.
void TForm_CloudProgress::SetAutoStart(bool AValue)
{
    FIsAutoStart = AValue;
    ApplyLayouts();
}

// A conflict offers both directions and leaves the choice to the user. With nothing to sync,
// finish takes the place of cancel.
void TForm_CloudProgress::ApplyButtons()
{
    Btn_Upload->setVisible(FCheckedState == csPush || FCheckedState == csConflict);
    Btn_Download->setVisible(FCheckedState == csPull || FCheckedState == csConflict);
    Btn_Cancel->setVisible(FCheckedState != csNone);
    Btn_Finish->setVisible(FCheckedState == csNone);
}

// A widget inside an area shows only if both its own flag and the area's are on, so the arrows and
// the buttons keep their own settings while auto-start hides the areas around them.
void TForm_CloudProgress::ApplyLayouts()
{
    Lay_Conflict->setVisible(FCheckedState == csConflict);
    Img_Upload->setVisible(FCheckedState == csPush);
    Img_Download->setVisible(FCheckedState == csPull);
    Mmo_Comment->setVisible(FCheckedState == csPush && !FIsAutoStart);
    FDetailArea->setVisible(!FIsAutoStart && (FCheckedState == csPull || FCheckedState == csPush));
    Txt_SyncMsg->setVisible(!FIsAutoStart);
    FButtonBar->setVisible(!FIsAutoStart);
    FStateArea->setVisible(FCheckedState != csConflict && !FIsAutoStart);
    // In an automatic push everything else is hidden, so the bar is shown before the upload
    // begins.
    if (FIsAutoStart)
        Pb_Percent->show();
    FitHeight();
}

QString TForm_CloudProgress::DetailText(const QString &ASide, const QDateTime &ATime, int APages) const
{
    // The message has to name side, time and page count in this order, as CloudFormat cannot
    // reorder them.
    return CloudFormat(MessageStrs[msgCloudSyncDetail], {ASide, CloudDialogTime(ATime), QString::number(APages)});
}

void TForm_CloudProgress::ApplyTexts()
{
    switch (FCheckedState) {
    case csPull: SetTitle(MessageStrs[msgDownload]); break;
    case csPush: SetTitle(FIsAutoStart ? MessageStrs[msgCloudPublishing] : MessageStrs[msgUpload]); break;
    case csConflict: SetTitle(MessageStrs[msgCloudSync]); break;
    case csNone: break;
    }
    // With neither a name nor a valid time there is no local project to describe. The title is
    // already set by now; the message and comparison stay as they were.
    if (FLocalProjectInfo.Name.isEmpty() && !FLocalProjectInfo.LastUpdateTime.isValid())
        return;
    switch (FCheckedState) {
    case csPull: Txt_SyncMsg->setText(MessageStrs[msgCloudAlarmBeforeDownload]); break;
    case csPush: {
        // The two sentences are separate messages; in English a line break keeps them apart, in
        // other languages they are joined directly.
        const bool english = LanguageManager->CurrentLocale() == mslEnglish;
        Txt_SyncMsg->setText(MessageStrs[msgCloudAlarmBeforeUpload] + (english ? QStringLiteral("\n") : QString())
                             + MessageStrs[msgCloudAlarmBeforeUploadContinue]);
        break;
    }
    case csConflict:
        Txt_SyncMsg->setText(CloudFormat(MessageStrs[msgCloudConflictTitle],
                                         {CloudDialogTime(FCloudProjectInfo.LatestVersionTime()),
                                          CloudDialogTime(FLocalProjectInfo.LastUpdateTime)}));
        break;
    case csNone: Txt_SyncMsg->clear(); break;
    }
    if (FCheckedState == csPull || FCheckedState == csPush) {
        // A page count of 0 stands for no cloud copy, and a plain notice replaces the time and
        // pages.
        Txt_CloudInfo->setText(FCloudProjectInfo.PageCount > 0
                                   ? DetailText(MessageStrs[msgCloudCloudData], FCloudProjectInfo.LatestVersionTime(),
                                                FCloudProjectInfo.PageCount)
                                   : MessageStrs[msgCloudNoCloudData]);
        Txt_LocalInfo->setText(
            DetailText(MessageStrs[msgCloudLocalData], FLocalProjectInfo.LastUpdateTime, FLocalProjectInfo.PageCount));
    }
}

void TForm_CloudProgress::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // A widget gets a show event each time it is shown again; the flag keeps a second one from
    // rewriting the texts or starting another upload.
    if (FStarted)
        return;
    FStarted = true;
    ApplyTexts();
    FitHeight();
    // Only a push starts by itself. The zero timer lets this show event finish first, and with the
    // dialog as its context it does not fire once the dialog is destroyed.
    if (FIsAutoStart && FCheckedState == csPush)
        QTimer::singleShot(0, this, [this] { StartUpload(); });
}

// Everything is locked before OnPush is called, so a handler that calls Complete or Failed
// straight away has its unlocking stand.
void TForm_CloudProgress::StartUpload()
{
    SetTitle(FIsAutoStart ? MessageStrs[msgCloudPublishing] : MessageStrs[msgCloudPushing]);
    Btn_Upload->setEnabled(false);
    Btn_Download->setEnabled(false);
    Btn_Cancel->setEnabled(false);
    SetFormCanClose(false);
    Pb_Percent->setValue(0);
    Pb_Percent->show();
    // Complete picks its closing message by this value.
    FSyncAction = saUpload;
    Mmo_Comment->setEnabled(false);
    FitHeight();
    if (OnPush)
        OnPush(this, FCloudProjectInfo, Mmo_Comment->toPlainText());
}

// Follows the same order as StartUpload: lock, reset the bar, record the action, then hand over.
void TForm_CloudProgress::StartDownload()
{
    Btn_Download->setEnabled(false);
    Btn_Upload->setEnabled(false);
    Btn_Cancel->setEnabled(false);
    SetFormCanClose(false);
    SetTitle(MessageStrs[msgCloudPulling]);
    Pb_Percent->setValue(0);
    Pb_Percent->show();
    FSyncAction = saDownload;
    FitHeight();
    if (OnPull)
        OnPull(this, FCloudProjectInfo);
}

void TForm_CloudProgress::OnProgress(int APercent)
{
    // QProgressBar ignores values outside its range, so 130 is brought down to 100 rather than
    // leaving the bar where it was.
    Pb_Percent->setValue(qBound(0, APercent, 100));
}

// Shows the end state in either mode: auto-start had hidden the message, the state area and the
// button bar, and without them there would be no finish button to press.
void TForm_CloudProgress::Complete()
{
    FIsCompleted = true;
    Btn_Cancel->hide();
    Btn_Upload->hide();
    Btn_Download->hide();
    Btn_Finish->show();
    Btn_Finish->setEnabled(true);
    Pb_Percent->hide();
    SetTitle(MessageStrs[msgFinish]);
    Txt_SyncMsg->setText(FSyncAction == saDownload ? MessageStrs[msgCloudDownloadFinish]
                                                   : MessageStrs[msgCloudUploadFinish]);
    Txt_SyncMsg->show();
    FStateArea->show();
    Mmo_Comment->hide();
    FDetailArea->hide();
    FButtonBar->show();
    // Lifts the close lock set when the transfer started.
    SetFormCanClose(true);
    FitHeight();
}

// Enables both directions without showing either, so the user gets back just the buttons
// ApplyButtons chose and can try again, edit the comment or cancel.
void TForm_CloudProgress::Failed()
{
    Btn_Upload->setEnabled(true);
    Btn_Download->setEnabled(true);
    Btn_Cancel->setEnabled(true);
    Mmo_Comment->setEnabled(true);
    SetFormCanClose(true);
}

void TForm_CloudProgress::FitHeight()
{
    if (!ClientArea() || !ClientArea()->layout())
        return;
    // Recomputes the layout first, so that sizeHint counts the widgets just shown and leaves out
    // those just hidden. A hint of 180 gives a form 250 high; the width stays fixed.
    ClientArea()->layout()->activate();
    SetFormSize(650, ClientArea()->layout()->sizeHint().height() + 70);
}
