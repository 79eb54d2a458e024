#pragma once
// The floating mobile-preview panel near the bottom right of the main window.
#include "preview/PresenterLocalWebServer.h"
#include "talvik/framework/ViewFrame.h"

class QLabel;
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

    QToolButton *Img_help = nullptr;
    QToolButton *Img_Close = nullptr;
    QToolButton *Img_Set = nullptr;
    QWidget *Lay_QRCode = nullptr;
    QWidget *Lay_Error = nullptr;
    QLabel *Lab_error = nullptr;
    QPushButton *Btn_OK = nullptr;
    QLabel *Lab_Info = nullptr;
    QLabel *Lab_Download = nullptr;
    TVxQRCode *QRCode() const { return FQRCode; }

protected:
    // Keeps the panel at the parent's bottom right as the parent resizes.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    QPointer<TLocalWebServerPresenter> FPresenter;
    TVxQRCode *FQRCode = nullptr;
};
