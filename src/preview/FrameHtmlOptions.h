#pragma once
// The choices of how a published or exported HTML prototype behaves; it fills
// THtmlOptions and keeps the choices in the application options. Embedded by
// the share-options dialog, the cloud publish options and the HTML export.
#include "resources/UHtmlOptions.h"

#include <QFrame>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

// What publishing hands the options to: options, project ID, password, and
// what to do on success and on failure (with the server's text).
using TSubmitHtmlOptionsProc =
    std::function<void(const THtmlOptions &, const QString &, const QString &, std::function<void()>,
                       std::function<void(const QString &)>)>;

class TFrm_HtmlOptions : public QFrame
{
    Q_OBJECT
public:
    explicit TFrm_HtmlOptions(QWidget *AOwner = nullptr);

    TBrimPlatform ProjectPlatform() const { return FProjectPlatform; }
    void SetProjectPlatform(TBrimPlatform AValue);
    void SetIsOnline(bool AValue);
    TShellOS PreviewShellOS() const { return FPreviewShellOS; }
    void SetPreviewShellOS(TShellOS AValue);
    QString SharePassword() const;
    void SetSharePassword(const QString &AValue);
    THtmlOptions GetHtmlOptions() const;
    void SaveOptions();
    // 60 plus the rows that are shown of QR code, invitation, password and defaults.
    int ContentHeight() const;
    // The launcher icon: a file of our config folder, never a user's file.
    QString IconPath() const { return FIconPath; }
    // Loads a picture as the icon (a centred square of at most 256 pixels);
    // an unreadable file leaves the previous icon.
    bool LoadIcon(const QString &AFileName);

    QCheckBox *Chk_ShowControlPanel = nullptr;
    QCheckBox *Chk_ShowQRCode = nullptr;
    QCheckBox *Chk_ShowInvitationInfo = nullptr;
    QCheckBox *Chk_ShowiOSGuide = nullptr;
    QCheckBox *Chk_IsShowAllPageNode = nullptr;
    QCheckBox *Chk_IsShowTools = nullptr;
    QToolButton *FIconControl = nullptr;
    QWidget *Lay_QRCode = nullptr;
    QWidget *Layout6 = nullptr;
    QWidget *Lay_iOSGuide = nullptr;
    QWidget *Lay_Pwd = nullptr;
    QLabel *Lbl_Pwd = nullptr;
    QLineEdit *Edt_Pwd = nullptr;
    QWidget *Lay_BackgroundColor = nullptr;
    QWidget *Lay_ShellOS = nullptr;
    QComboBox *Cmb_Shell = nullptr;
    QWidget *Lay_PreviewDefaultSettings = nullptr;

private:
    void UpdateRows();
    void SelectPreviewShell();
    void SetIconImage(const QImage &AImage);

    TBrimPlatform FProjectPlatform = MtMobile;
    bool FIsOnline = false;
    QString FIconPath;
    TShellOS FPreviewShellOS = SoIOS;
};
