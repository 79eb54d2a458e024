#pragma once
// Sends a review notification about a published team project to a list of
// e-mail addresses; the project's contributors are proposed.
#include "dialogs/UDialogForm.h"
#include "resources/UGlobalTypes.h"
#include "team/data/UEnterpriseData.h"

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFormSendReview : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFormSendReview(QWidget *AParent = nullptr);
    void InitStringResource() override;

    TProjectInfo *TeamProjectInfo() const { return FTeamProjectInfo; }
    // Not owned.
    void SetTeamProjectInfo(TProjectInfo *AValue);
    // The notification text of a project: title line, blank line, address
    // line and, with a password, the password line.
    static QString MessageText(const QString &ATitle, const QString &AURL, const QString &APassword);
    // The lines that are valid e-mail addresses, trimmed, joined with ",".
    static QString ValidAddresses(const QString &AText);
    void Send();

    QLabel *Lab_Msg = nullptr;
    QPlainTextEdit *Memo_Msg = nullptr;
    QLabel *Lab_Email = nullptr;
    QPlainTextEdit *Memo_Email = nullptr;
    QPushButton *Btn_Send = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    // Message boxes go here; tests replace it.
    std::function<void(const QString &)> ShowMessage;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void keyReleaseEvent(QKeyEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    void UpdateSend();
    TProjectInfo *FTeamProjectInfo = nullptr;
    TBrimProjectType FProjectType = ptTeamProject;
    bool FShown = false;
    bool FSending = false;
};
