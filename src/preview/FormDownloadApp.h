#pragma once
// Before the first mobile preview: the mobile viewer is needed to scan the
// code; publishing is offered instead.
#include "dialogs/UDialogForm.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TCloudProjectSyncManager;
class TProjectManager;

class TForm_DownloadApp : public TFrm_Dialog
{
    Q_OBJECT
public:
    // Closes with this when the user chose to publish instead.
    static constexpr int PublishResult = 3;
    TForm_DownloadApp(QWidget *AOwner, TCloudProjectSyncManager *ASyncManager, TProjectManager *AProjectManager);

    QLabel *Txt_Msg = nullptr;
    QLabel *Lbl_Download = nullptr;
    QPushButton *Btn_Publish = nullptr;
    QLabel *Txt_Publish = nullptr;
    QCheckBox *Chk_NoShow = nullptr;
    QPushButton *Btn_Helper = nullptr;

private:
    TCloudProjectSyncManager *FSyncManager;
    TProjectManager *FProjectManager;
};
