#pragma once
// Asks for a style library's name and description, for a new library or to
// edit one. It only collects and checks the input.
#include "dialogs/UDialogForm.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TLibraryRec;

class TFormComStyleLibraryInfo : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFormComStyleLibraryInfo(bool AIsNew, QWidget *AParent = nullptr);
    void SetRecord(const TLibraryRec &ARec);
    // Copies the name (trimmed) and description into ARec.
    void GetRecord(TLibraryRec &ARec) const;
    void InitStringResource() override;
    // Shows the dialog modally; true on OK with ARec filled in.
    static bool Execute(TLibraryRec &ARec, bool AIsNew);

    QLineEdit *Edt_Name = nullptr;
    QPlainTextEdit *Mmo_Description = nullptr;
    QLabel *Lab_Name = nullptr;
    QLabel *Lab_Description = nullptr;
    QLabel *Lab_Prompt = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;

    static constexpr int KNameMax = 20;
    static constexpr int KDescriptionMax = 100;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void OkClick();
    void UpdateOk();
    void ShowEmptyNamePrompt();
    bool FIsNew;
};
