#pragma once
// The floating mobile-preview panel near the bottom right of the main window.
#include "preview/PresenterLocalWebServer.h"
#include "talvik/framework/ViewFrame.h"

class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QToolButton;

class TFrameLocalWebServer : public TFrameView, public ILocalWebServerView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameLocalWebServer(QWidget *AParent = nullptr);

    void SetPresenter(TMvpPresenter *APresenter) override;
    void ShowView() override;
    void UpdateWebServerStatus(TLocalWebServerStatus AStatus, const QString &AErrorInfo) override;
    void NotifyRefresh() override;
    // Bottom right of the parent, as far from its edges as the panel was designed.
    void PlaceInParent();
    // Where PlaceInParent puts the panel.
    QPoint PlaceOfParent() const;

    QLabel *Lab_Title = nullptr;
    QToolButton *Img_help = nullptr;
    QToolButton *Img_Close = nullptr;
    QToolButton *Img_Set = nullptr;
    QWidget *Lay_QRCode = nullptr;
    QWidget *Lay_Error = nullptr;
    QLabel *Lab_error = nullptr;
    QPushButton *Btn_OK = nullptr;
    QLabel *Lab_Info = nullptr;
    QLabel *Lab_Download = nullptr;
    // The address the QR code carries, to read or copy.
    QLineEdit *Edt_URL = nullptr;
    QPushButton *Btn_CopyURL = nullptr;
    TVxQRCode *QRCode() const { return FQRCode; }

protected:
    // Keeps the panel at the parent's bottom right as the parent resizes.
    // Also: Esc closes the panel like a dialog, wherever the focus is in the
    // window it floats over.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void CopyURL();
    QPointer<TLocalWebServerPresenter> FPresenter;
    TVxQRCode *FQRCode = nullptr;
    QPointer<QPropertyAnimation> FAppear;
};
