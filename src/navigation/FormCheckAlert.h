#pragma once
// Asks whether to clean up the backup folder once it has grown past the size
// set in the options.
#include "dialogs/UDialogForm.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TVxlabel;

class TFrmCheckAlert : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrmCheckAlert(QWidget *AParent = nullptr);

    QLabel *Lab_Content = nullptr;
    QPushButton *Btn_Yes = nullptr;
    QPushButton *Btn_No = nullptr;
    QCheckBox *Chk_NoAlert = nullptr;
    QLabel *Image_Help = nullptr;
    TVxlabel *Lab_MoreClean = nullptr;

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void OpenHelp();
};
