#pragma once
#include "UDialogForm.h"

class QLabel;

// A message with a choice of buttons.
class TFrm_ConfirmDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_ConfirmDlg(QWidget *parent = nullptr);
    void InitStringResource() override;
    void ConfigDlg(TDialogButtonTypes AType, const QString &AText, const QString &ATitle);
    QLabel *Label1 = nullptr;
};
