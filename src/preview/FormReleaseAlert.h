#pragma once
// The publish-result dialog: link address, view code, QR code, copying, and
// the settings of the published project.
#include "dialogs/UDialogForm.h"
#include "preview/FrameHtmlOptions.h"
#include "resources/UGlobalTypes.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TProjectManager;
class TVxQRCode;

// The view code that publishing the built-in demo project produces: its
// settings cannot be changed.
inline const QString DemoPublishViewCode = QStringLiteral("BRIMDEMO");

class TFrm_ReleaseAlert : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_ReleaseAlert(QWidget *AParent = nullptr);
    // Creates the dialog on the main window, shows it modally and frees it.
    static void Show(TProjectManager *AProjectManager, const TPublishProjectParam &AParam,
                     TSubmitHtmlOptionsProc ASubmitProc);
    // What Show puts into the dialog before it runs.
    void Setup(TProjectManager *AProjectManager, const TPublishProjectParam &AParam, TSubmitHtmlOptionsProc ASubmitProc);

    QString Key() const;
    void SetKey(const QString &AValue);
    QString URL() const;
    void SetURL(const QString &AValue);
    void SetShareURL(const QString &AValue);
    QString SharePassword() const { return FSharePassword; }
    TVxQRCode *QRCode() const { return FQRCode; }
    // Tests see the toasts here.
    std::function<void(const QString &)> ShowToast;
    // Where "Reset URL" and "Notify" go; without them the buttons stay off.
    // The reset hands back the new address and view code, or the failure.
    std::function<void(std::function<void(const QString &AURL, const QString &AKey)>,
                       std::function<void(const QString &)>)>
        ResetURLProc;
    std::function<void()> ReviewProc;
    // The review dialog of team projects; Setup offers it for a published
    // team project when it is registered.
    static inline std::function<void(QWidget *AOwner, TProjectManager *AManager, const TPublishProjectParam &AParam)>
        TeamReviewForm;
    // After ResetURLProc or ReviewProc changed.
    void UpdateOptionalButtons();
    // What a team project's dialog gets from the team workspace (its reset
    // of the share address); Setup calls it for team projects.
    static inline std::function<void(TFrm_ReleaseAlert &ADialog, const TPublishProjectParam &AParam)>
        TeamProjectSetup;

    QLabel *Txt_Msg = nullptr;
    QWidget *Lay_Key = nullptr;
    QLineEdit *Edt_Key = nullptr;
    QPushButton *Btn_CopyKey = nullptr;
    QLabel *Lab_Help = nullptr;
    QLineEdit *Edt_HtmlURL = nullptr;
    QPushButton *Btn_CheckHtml = nullptr;
    QPushButton *Btn_OptionSetting = nullptr;
    QPushButton *Btn_Review = nullptr;
    QPushButton *Btn_CopyHtmlURL = nullptr;
    QPushButton *Btn_ResetUrl = nullptr;
    QWidget *Lay_QRCode = nullptr;
    QPushButton *Btn_Helper = nullptr;
    QPushButton *Btn_Close = nullptr;

private:
    void OpenSettings();

    TProjectManager *FProjectManager = nullptr;
    TBrimPlatform FProjectPlatForm = MtMobile;
    TSubmitHtmlOptionsProc FSubmitProc;
    QString FProjectID;
    TVxQRCode *FQRCode = nullptr;
    void ResetURL();
    QString FSharePassword;
    QString FShareURL;
    TBrimProjectType FProjectType = ptPersonalProject;
};
