/*
 * Declares a message dialog that one ConfigDlg call fills in, keeping the link's address apart
 * from its visible text.
 */
#pragma once
#include "UDialogForm.h"

class QLabel;
class TVxlabel;

// A message with an optional link.
class TFrmAlert : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrmAlert(QWidget *parent = nullptr);
    void ConfigDlg(TDialogButtonTypes AType, const QString &AText, const QString &ATitle, const QString &ALinkText,
                   const QString &ALinkURL);
    QString LinkURL() const { return FLinkURL; }

    QLabel *Lab_Content = nullptr;
    // The row around Text_Link, hidden while the link text is empty.
    QWidget *Layout2 = nullptr;
    TVxlabel *Text_Link = nullptr;

private:
    QString FLinkURL;
};
