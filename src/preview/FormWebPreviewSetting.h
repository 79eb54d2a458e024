#pragma once
// Picks the network address that mobile preview advertises.
#include "dialogs/UDialogForm.h"

class QLabel;
class QListWidget;

class TFrm_WebPreviewSetting : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_WebPreviewSetting(QWidget *AParent = nullptr);
    void SetIPList(const QStringList &AList);
    // The selected address, or the first one when none is selected.
    QString IP() const;
    void SetIP(const QString &AValue);
    bool CanAcceptReturn() const override;

    QLabel *Lab_IPInfo = nullptr;
    QLabel *Lab_IP = nullptr;
    QListWidget *Lst_IPList = nullptr;

private:
    void SelectionChanged();
};
