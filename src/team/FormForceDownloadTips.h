#pragma once
// Asks before the local copy of a team project is replaced by the server's
// version.
#include "dialogs/UDialogForm.h"

class QLabel;

class TFormForceDownloadTips : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFormForceDownloadTips(QWidget *AParent = nullptr);
    void InitStringResource() override;

    QLabel *Lab_Msg = nullptr;
};
