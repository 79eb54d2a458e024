/*
 * Declares the interface, presenter and form of a dialog with two panels. The presenter decides
 * which TWelcomeType applies and talks to the form only through IWelcomeView, while the form calls
 * the presenter directly for login, registration and the test before closing.
 */
#pragma once
// The welcome view: on a first start it asks for an account (log in or
// register); after a registration it greets the new user.
#include "UUserManager.h"
#include "dialogs/UDialogForm.h"
#include "talvik/framework/__mvpframework.h"

class QLabel;
class QPushButton;
class TVxlabel;

class IWelcomeView : public IMVPView
{
public:
    virtual void SwitchPanel(TWelcomeType AWelcomeType) = 0;
    virtual void CloseView() = 0;
};

class TWelcomePresenter : public TMVPPresenter
{
    Q_OBJECT
public:
    explicit TWelcomePresenter(QObject *AOwner) : TMVPPresenter(AOwner) {}
    TWelcomeType WelcomeType() const { return FWelcomeType; }
    void SetWelcomeType(TWelcomeType AValue);
    void UserLogin();
    void UserRegister();
    bool GetCanClose() const;

protected:
    IMVPView *DoCreateView(QWidget *AParent) override;
    void ViewCreated() override;

private:
    // Null without a view or when the view is of another kind; callers test it.
    IWelcomeView *WelcomeView() const { return dynamic_cast<IWelcomeView *>(View()); }
    TWelcomeType FWelcomeType = WtWelcome;
};

// TFrm_Dialog comes first because Qt's moc expects the QObject base there.
class TFormWelcome1 : public TFrm_Dialog, public IWelcomeView
{
    Q_OBJECT
public:
    explicit TFormWelcome1(QWidget *AParent = nullptr);
    void InitStringResource() override;
    void SetPresenter(IMVPPresenter *APresenter) override;
    void SwitchPanel(TWelcomeType AWelcomeType) override;
    void CloseView() override;
    void done(int r) override;

    QWidget *Lay_Welcome = nullptr;
    QLabel *Lbl_First = nullptr;
    QLabel *Lbl_Second = nullptr;
    QLabel *Lbl_Thrid = nullptr;
    QPushButton *Btn_Register = nullptr;
    QPushButton *Btn_Login = nullptr;
    QWidget *Lay_Start = nullptr;
    QLabel *Lbl_Fourth = nullptr;
    QLabel *Lbl_Fiveth = nullptr;
    QLabel *Lbl_Sixth = nullptr;
    QPushButton *Btn_Attention = nullptr;
    QPushButton *Btn_Start = nullptr;
    QWidget *Layout3 = nullptr;
    TVxlabel *Text1 = nullptr;
    QLabel *Img_Personal = nullptr;
    QLabel *Img_Enterprise = nullptr;

private:
    // Stays null until SetPresenter gets a TWelcomePresenter; without it, done closes without
    // asking.
    TWelcomePresenter *FPresenter = nullptr;
    // Set by CloseView and cleared by done, so it covers a single close.
    bool FClosingByView = false;
};
