/*
 * Declares a message dialog whose check box result outlives the click in IsPromptAgain.
 */
#pragma once
#include "UDialogForm.h"

class QLabel;
class TVxCheckBox;
class TVxlabel;

// A message with a "don't prompt again" box.
class TFrm_PromptAgain : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_PromptAgain(QWidget *parent = nullptr);
    void InitStringResource() override;
    void ApplyLanguageTexts() override;
    void ConfigDlg(TDialogButtonTypes AType);

    QString HelpUrl() const { return FHelpUrl; }
    void SetHelpUrl(const QString &v) { FHelpUrl = v; }
    QString HelpText() const { return FHelpText; }
    void SetHelpText(const QString &v);
    TVxCheckBox *CheckBox() const { return FCheckBox; }

    // Changes only when the box is toggled, so an untouched box leaves the caller's value.
    bool IsPromptAgain = true;
    QLabel *Text1 = nullptr;
    QWidget *Lay_Help = nullptr;
    TVxlabel *Lab_Help = nullptr;

private:
    QString FHelpUrl;
    QString FHelpText;
    // Null until ConfigDlg; each further call replaces it, so don't keep the pointer.
    TVxCheckBox *FCheckBox = nullptr;
};
