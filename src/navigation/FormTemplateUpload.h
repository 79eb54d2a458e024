#pragma once
// Asks for the name, category and description of a project uploaded as a
// template or example; the caller fills in the rest from the project.
#include "UBrimTemplateType.h"
#include "dialogs/UDialogForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFrm_TemplateUpload : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_TemplateUpload(QWidget *AParent = nullptr);

    void SetTemplateType(TBrimTemplateType AType);
    TBrimTemplateType TemplateType() const { return FTemplateType; }
    // Title and description trimmed, the category's ID as text.
    TTemplateUploadOptions Options() const;

    QLabel *Txt_Title = nullptr;
    QLineEdit *Edt_Title = nullptr;
    QLabel *Txt_Type = nullptr;
    QComboBox *Cmb_Type = nullptr;
    QLabel *Txt_Description = nullptr;
    QPlainTextEdit *Mem_Description = nullptr;
    QPushButton *Btn_Upload = nullptr;
    QPushButton *Btn_Cancel = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    TTemplateCategory CategoryKind() const;
    void FillCategories();
    void UpdateUploadEnabled();

    TBrimTemplateType FTemplateType = ttProjectTemplate;
    bool FAskedCategories = false;
};
