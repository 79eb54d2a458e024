#pragma once
// Changes the options of an already published project; OK hands them to the
// caller's submit procedure and waits for its answer.
#include "dialogs/UDialogForm.h"
#include "preview/FrameHtmlOptions.h"

class QProgressBar;
class TProjectManager;

class TForm_ShareOptions : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TForm_ShareOptions(QWidget *AParent = nullptr);
    void SetProjectManager(TProjectManager *AValue);
    void SetProjectPlatform(TBrimPlatform AValue) { FOptionFrame->SetProjectPlatform(AValue); }
    THtmlOptions HtmlOptions() const { return FOptionFrame->GetHtmlOptions(); }
    void SetSubmitProc(TSubmitHtmlOptionsProc AValue) { FSubmitProc = std::move(AValue); }
    QString SharePassword() const { return FOptionFrame->SharePassword(); }
    void SetSharePassword(const QString &AValue) { FOptionFrame->SetSharePassword(AValue); }
    QString ProjectID() const { return FProjectID; }
    void SetProjectID(const QString &AValue) { FProjectID = AValue; }
    void SaveOption() { FOptionFrame->SaveOptions(); }
    TFrm_HtmlOptions *OptionFrame() const { return FOptionFrame; }
    // What OK does.
    void Submit();
    bool CanAcceptReturn() const override { return false; }
    // Toasts go here; tests replace it.
    std::function<void(const QString &)> ShowToast;
    QWidget *Rect_Indicator = nullptr;

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;

private:
    TProjectManager *FProjectManager = nullptr;
    TFrm_HtmlOptions *FOptionFrame = nullptr;
    TSubmitHtmlOptionsProc FSubmitProc;
    QString FProjectID;
};
