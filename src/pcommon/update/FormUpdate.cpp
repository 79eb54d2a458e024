/*
 * Shows a newer version's release notes and, on request, downloads its installer inside the same
 * dialog. SetUpdateEntity must run first, because the texts, the button states and the download
 * all read FEntity. StartDownload swaps the two views and hands its callbacks to a TFileDownload;
 * FDownload is non-null exactly while that download counts as running. A finished file becomes
 * SavePath only after its digest matches, and a failure leads to the download page. Every way out
 * goes through done(), which asks before it drops a running download.
 */
#include "pcommon/update/FormUpdate.h"

#include "dialogs/UAlert.h"
#include "libs/vxlib/kit/VxTheme.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "platform/ShellLauncher.h"
#include "resources/UHttpUtilsEx.h"
#include "talvik/TalvikLogger.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QPushButton *UpdateFormButton(QWidget *AParent, const QString &AName, bool ARed)
{
    auto *b = new QPushButton(AParent);
    b->setObjectName(AName);
    b->setAutoDefault(false);
    b->setMinimumHeight(30);
    if (ARed)
        VxTheme::ApplyButtonStyle(b, QStringLiteral("ButtonRedstyle"));
    return b;
}
} // namespace

TUpdateForm::TUpdateForm(QWidget *parent) : TFrm_Dialog(parent)
{
    setObjectName(QStringLiteral("UpdateForm"));
    // Both dialog hooks start with the application's own alerts and can be replaced from outside.
    // mrOk counts as Yes as well as mrYes.
    AskYesNo = [](const QString &AText) {
        const int answer = TAlert::YesNo(AText);
        return answer == mrYes || answer == mrOk;
    };
    ShowError = [](const QString &AText) { TAlert::Ok(AText); };
    auto *outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(24, 12, 24, 16);

    // The information view.
    Lay_UpdateInfo = new QWidget(ClientArea());
    Lay_UpdateInfo->setObjectName(QStringLiteral("Lay_UpdateInfo"));
    auto *layout = new QVBoxLayout(Lay_UpdateInfo);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    lbl_Version = new QLabel(Lay_UpdateInfo);
    lbl_Version->setObjectName(QStringLiteral("lbl_Version"));
    lbl_Version->setWordWrap(true);
    Mem_Content = new QPlainTextEdit(Lay_UpdateInfo);
    Mem_Content->setObjectName(QStringLiteral("Mem_Content"));
    Mem_Content->setReadOnly(true);
    chk_AutoUpdate = new QCheckBox(Lay_UpdateInfo);
    chk_AutoUpdate->setObjectName(QStringLiteral("chk_AutoUpdate"));
    // Set before toggled is connected, so opening the dialog does not write the options file.
    chk_AutoUpdate->setChecked(GetAppOption()->Update.IsCheckUpdate);
    auto *buttons = new QHBoxLayout;
    Btn_SkipThisVersion = UpdateFormButton(Lay_UpdateInfo, QStringLiteral("Btn_SkipThisVersion"), false);
    Btn_GotoHomePage = UpdateFormButton(Lay_UpdateInfo, QStringLiteral("Btn_GotoHomePage"), false);
    btn_UpdateNow = UpdateFormButton(Lay_UpdateInfo, QStringLiteral("btn_UpdateNow"), true);
    buttons->addWidget(chk_AutoUpdate);
    buttons->addStretch(1);
    buttons->addWidget(Btn_SkipThisVersion);
    buttons->addWidget(Btn_GotoHomePage);
    buttons->addWidget(btn_UpdateNow);
    layout->addWidget(lbl_Version);
    layout->addWidget(Mem_Content, 1);
    layout->addLayout(buttons);
    outer->addWidget(Lay_UpdateInfo, 1);

    // The download view.
    Lay_Download = new QWidget(ClientArea());
    Lay_Download->setObjectName(QStringLiteral("Lay_Download"));
    auto *download = new QVBoxLayout(Lay_Download);
    download->setContentsMargins(0, 40, 0, 0);
    download->setSpacing(12);
    lbl_downloading = new QLabel(Lay_Download);
    lbl_downloading->setObjectName(QStringLiteral("lbl_downloading"));
    prg_Downlading = new QProgressBar(Lay_Download);
    prg_Downlading->setObjectName(QStringLiteral("prg_Downlading"));
    prg_Downlading->setRange(0, 100);
    prg_Downlading->setValue(0);
    auto *bottom = new QHBoxLayout;
    btn_Cancel = UpdateFormButton(Lay_Download, QStringLiteral("btn_Cancel"), false);
    bottom->addStretch(1);
    bottom->addWidget(btn_Cancel);
    download->addWidget(lbl_downloading);
    download->addWidget(prg_Downlading);
    download->addStretch(1);
    download->addLayout(bottom);
    outer->addWidget(Lay_Download, 1);
    // Both views sit in the same outer layout. A hidden one takes no room, so the visible view
    // gets the whole client area.
    Lay_Download->hide();

    connect(chk_AutoUpdate, &QCheckBox::toggled, this, [](bool AOn) {
        GetAppOption()->Update.IsCheckUpdate = AOn;
        GetAppOption()->Save();
    });
    connect(Btn_SkipThisVersion, &QPushButton::clicked, this, [this] {
        GetAppOption()->Update.NoneAlertVersion = FEntity.Version;
        GetAppOption()->Save();
        done(mrCancel);
    });
    connect(Btn_GotoHomePage, &QPushButton::clicked, this, [this] { OpenDownloadPage(); });
    connect(btn_UpdateNow, &QPushButton::clicked, this, [this] { StartDownload(); });
    // Only while the download runs: it asks, then cancels.
    connect(btn_Cancel, &QPushButton::clicked, this, [this] {
        if (IsDownloading())
            done(mrCancel);
    });

    DoCreateInitia({}, {TDialogShortKeyType::StEscape}, false);
    SetFormSize(760, 500);
}

TUpdateForm::~TUpdateForm()
{
    // The download's callbacks use this dialog's members, so it is deleted while they still exist
    // and not later with the other child objects. FDownload is a QPointer and reads null if the
    // object has already gone.
    if (FDownload)
        delete FDownload.data();
}

void TUpdateForm::InitStringResource()
{
    SetTitle(MessageStrs[msgUpdate]);
    chk_AutoUpdate->setText(MessageStrs[msgUpdateStartupAlertUpdate]);
    Btn_SkipThisVersion->setText(MessageStrs[msgUpdateSkipThisVersion]);
    btn_UpdateNow->setText(MessageStrs[msgUpdateUpdateNow]);
    Btn_GotoHomePage->setText(MessageStrs[msgUpdateDownloadOnHomePage]);
    btn_Cancel->setText(MessageStrs[msgCancel]);
}

QString TUpdateForm::ReleaseNotesText(const QList<TVersionEntity> &AVersions)
{
    // Each version gives a title line, a date line, an empty line, its record and two empty lines.
    // The date is taken in UTC, so it is the same for every user: 22:00 at five hours behind UTC
    // shows the next day. An empty list gives an empty text.
    QString text;
    for (const TVersionEntity &v : AVersions) {
        text += QStringLiteral("Brimlake ") + v.Version + u' ' + MessageStrs[msgUpdateFormUpdate] + u'\n';
        text += MessageStrs[msgUpdateFormDate] + QChar(0xFF1A) + v.UpdateTime.toUTC().toString(QStringLiteral("MM/dd/yyyy"))
                + u'\n';
        text += u'\n';
        text += v.UpdateRecord + u'\n';
        text += QStringLiteral("\n\n");
    }
    return text;
}

void TUpdateForm::SetUpdateEntity(const TUpdateEntity &AEntity)
{
    FEntity = AEntity;
    // The service's own message wins; the product name with the version is only the fallback.
    lbl_Version->setText(FEntity.Message.isEmpty() ? QStringLiteral("Brimlake ") + FEntity.Version : FEntity.Message);
    Mem_Content->setPlainText(ReleaseNotesText(FEntity.VersionList));
    const bool hasPage = !DownloadPage().isEmpty();
    const bool hasFile = UHttpUtilsEx::IsWebAddress(FEntity.DownloadURL) && !FEntity.InstallerFileName().isEmpty();
    // A page alone is enough for "Update now", since StartDownload falls back to it when there is
    // no file to fetch.
    btn_UpdateNow->setEnabled(hasPage || hasFile);
    Btn_GotoHomePage->setEnabled(hasPage);
}

QString TUpdateForm::DownloadPage() const
{
    // The address comes from the update answer and is passed to the system to open, so only http
    // and https with a host get through. Surrounding spaces and an upper-case scheme are accepted;
    // an ftp address or one without a host gives an empty string.
    const QUrl url(FEntity.DownloadWebURL.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url.toString();
}

void TUpdateForm::OpenDownloadPage()
{
    const QString page = DownloadPage();
    if (page.isEmpty())
        return;
    brim::platform::OpenExternal(page);
    // This also ends with mrOk, but SavePath stays empty. A caller tells an opened page from a
    // downloaded installer by that path.
    done(mrOk);
}

void TUpdateForm::StartDownload()
{
    const QString name = FEntity.InstallerFileName();
    // A version without a file to download is offered by its page.
    if (name.isEmpty() || !UHttpUtilsEx::IsWebAddress(FEntity.DownloadURL)) {
        OpenDownloadPage();
        return;
    }
    Lay_UpdateInfo->hide();
    Lay_Download->show();
    Btn_GotoHomePage->setVisible(!DownloadPage().isEmpty());
    SetTitle(MessageStrs[msgDownload]);
    lbl_downloading->setText(MessageStrs[msgReadyDownload] + QStringLiteral(" Brimlake ") + FEntity.Version
                             + QStringLiteral("..."));
    prg_Downlading->setValue(0);
    const QString folder = TUpdateManager::UpdateFolder();
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    // At most one download belongs to the dialog, so an earlier one is removed before its pointer
    // is replaced.
    if (FDownload)
        delete FDownload.data();
    auto *download = new TFileDownload(this);
    // Stored before Download() is called, so a callback that fires during the call clears the
    // right pointer and cannot leave a finished download marked as running.
    FDownload = download;
    download->Download(
        FEntity.DownloadURL, path,
        [this](const QString &AWritten) {
            // Cleared before anything that closes the dialog; otherwise done(mrCancel) in
            // DownloadFailed would ask whether to cancel a download that has ended. The object
            // itself is not deleted here, as this runs inside its callback.
            FDownload = nullptr;
            // Only the installer the service published is kept and offered.
            if (!UpdateFileMatchesSHA256(AWritten, FEntity.SHA256)) {
                TLogger::GetInstance()->Error(
                    QStringLiteral("The downloaded update does not match its published SHA-256 digest: ") + AWritten);
                // A file that fails the check must not stay in the update folder under the
                // installer's name.
                QFile::remove(AWritten);
                DownloadFailed();
                return;
            }
            // Set before done(), so the path is there as soon as the caller sees mrOk.
            FSavePath = AWritten;
            done(mrOk);
        },
        [this](const QString &) {
            // The error text passed in is dropped; the user gets the general message from
            // DownloadFailed.
            FDownload = nullptr;
            DownloadFailed();
        },
        [this](int APercent) {
            prg_Downlading->setValue(APercent);
            lbl_downloading->setText(MessageStrs[msgDownload] + QStringLiteral(" Brimlake ") + FEntity.Version
                                     + QStringLiteral(",  ") + QString::number(APercent) + u'%');
        });
}

// Shared end of a failed transfer and a failed digest check. Callers clear FDownload first, so the
// final done(mrCancel) closes without a question.
void TUpdateForm::DownloadFailed()
{
    // The bar may have filled with an error page: nothing was downloaded.
    prg_Downlading->setValue(0);
    lbl_downloading->setText(MessageStrs[msgUpdateDownloadError]);
    if (ShowError)
        ShowError(MessageStrs[msgUpdateDownloadError]);
    // Answered, the way on is the download page.
    const QString page = DownloadPage();
    if (!page.isEmpty())
        brim::platform::OpenExternal(page);
    done(mrCancel);
}

bool TUpdateForm::AskCancel()
{
    // Without a hook the answer is No, which keeps the download and the dialog.
    return AskYesNo && AskYesNo(MessageStrs[msgUpdateCancelDownloadingAlert]);
}

void TUpdateForm::done(int r)
{
    // mrOk passes straight through. Any other result during a download needs a Yes; on No the
    // dialog stays open and the transfer goes on.
    if (r != mrOk && IsDownloading()) {
        if (!AskCancel())
            return;
        // Freed, the download reports nothing more.
        delete FDownload.data();
        FDownload = nullptr;
        // Whatever code closed the dialog, a cancelled download is reported as mrCancel.
        r = mrCancel;
    }
    TFrm_Dialog::done(r);
}
