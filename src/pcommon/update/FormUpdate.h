#pragma once
// The update dialog: the newer versions with their release notes, the
// start-up check switch and the ways on: skip this version, open the
// download page, or "Update now", which downloads the installer into the
// update folder in the dialog's download view.
#include "dialogs/UDialogForm.h"
#include "pcommon/update/UUpdateManager.h"
#include "resources/UHttpUtilsEx.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TUpdateForm : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TUpdateForm(QWidget *parent = nullptr);
    ~TUpdateForm() override;
    void InitStringResource() override;
    void SetUpdateEntity(const TUpdateEntity &AEntity);

    // The page the download buttons open: the answer's page address when it
    // is an http or https address, otherwise empty.
    QString DownloadPage() const;
    // The release notes as the memo lists them.
    static QString ReleaseNotesText(const QList<TVersionEntity> &AVersions);
    // The downloaded installer, once the download view has finished.
    QString SavePath() const { return FSavePath; }
    bool IsDownloading() const { return FDownload != nullptr; }
    // Closing while the download runs asks first; a cancelled download
    // reports nothing.
    void done(int r) override;

    // The Yes/No questions (Yes answers true).
    std::function<bool(const QString &AText)> AskYesNo;
    // The failure message (answered with OK).
    std::function<void(const QString &AText)> ShowError;

    QWidget *Lay_UpdateInfo = nullptr;
    QWidget *Lay_Download = nullptr;
    QLabel *lbl_Version = nullptr;
    QPlainTextEdit *Mem_Content = nullptr;
    QCheckBox *chk_AutoUpdate = nullptr;
    QPushButton *Btn_SkipThisVersion = nullptr;
    QPushButton *btn_UpdateNow = nullptr;
    QPushButton *Btn_GotoHomePage = nullptr;
    QPushButton *btn_Cancel = nullptr;
    QLabel *lbl_downloading = nullptr;
    QProgressBar *prg_Downlading = nullptr;

private:
    void OpenDownloadPage();
    void StartDownload();
    void DownloadFailed();
    bool AskCancel();

    TUpdateEntity FEntity;
    QPointer<TFileDownload> FDownload;
    QString FSavePath;
};
