#pragma once
// The update dialog: the newer versions with their release notes, the
// start-up check switch, and the ways on: skip this version, or open the
// download page in the browser ("Update now" and "Download online").
#include "dialogs/UDialogForm.h"
#include "pcommon/update/UUpdateManager.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TUpdateForm : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TUpdateForm(QWidget *parent = nullptr);
    void InitStringResource() override;
    void SetUpdateEntity(const TUpdateEntity &AEntity);

    // The page the download buttons open: the answer's page address when it
    // is an http or https address, otherwise empty.
    QString DownloadPage() const;
    // The release notes as the memo lists them.
    static QString ReleaseNotesText(const QList<TVersionEntity> &AVersions);

    QLabel *lbl_Version = nullptr;
    QPlainTextEdit *Mem_Content = nullptr;
    QCheckBox *chk_AutoUpdate = nullptr;
    QPushButton *Btn_SkipThisVersion = nullptr;
    QPushButton *btn_UpdateNow = nullptr;
    QPushButton *Btn_GotoHomePage = nullptr;
    QPushButton *btn_Cancel = nullptr;

private:
    void OpenDownloadPage();

    TUpdateEntity FEntity;
};
