/*
 * Declares a view and presenter pair plus a separate small dialog for one name. The presenter
 * stores no user of its own here: UserInfo reads the current one from the shared TUserManager on
 * each call, and InfoView reaches the form through the IUserInfoView interface. The form in turn
 * keeps a plain pointer to the presenter, handed over through SetPresenter. Most widget types are
 * only forward declared, so a source file that uses their members has to include their headers
 * itself.
 */
#pragma once
// The account view (profile and notices tabs) with its presenter, and the
// small dialog that changes the nickname.
#include "UUserManager.h"
#include "dialogs/UDialogForm.h"
#include "talvik/framework/__mvpframework.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TAniIndicator;
class TFrame_Notices;
class TVxTabButtonBar;
class TVxlabel;

// What the presenter may ask of its view. The methods are pure virtual, so another form can
// replace TFormUserInfo1 as long as it implements them all.
class IUserInfoView : public IMVPView
{
public:
    virtual void RefreshSuccess() = 0;
    virtual void RefreshFailure(const QString &AFailureInfo) = 0;
    virtual void HideView() = 0;
    virtual void ShowNickName(const QString &AName) = 0;
    // Gives a caller that holds only this interface a QObject to work with.
    virtual QObject *GetComponent() = 0;
};

class TUserInfoPresenter : public TMVPPresenter, public IObserver
{
    Q_OBJECT
public:
    explicit TUserInfoPresenter(QObject *AOwner);
    ~TUserInfoPresenter() override;

    // Can be null, so test the result. Fetch it again when needed instead of storing it, since a
    // login can change the current user.
    TUserInfo *UserInfo() const { return TUserManager::I().CurrentUser(); }
    void DoObserverNotify(TMessageBase *AMessage) override;
    void RefreshUserInfo();
    void UpdateNickName(const QString &ANewName);
    void LogoutUser();
    void HidePresenterView();

protected:
    IMVPView *DoCreateView(QWidget *AParent) override;

private:
    // Null when there is no view or when the view does not implement IUserInfoView, so test the
    // result before use.
    IUserInfoView *InfoView() const { return dynamic_cast<IUserInfoView *>(View()); }
};

class TFormNickName : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFormNickName(QWidget *AParent = nullptr);
    void InitStringResource() override;
    QString NickName() const;
    void SetNickName(const QString &AValue);

    QLabel *Lab_Name = nullptr;
    QLineEdit *Edt_Name = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
};

// TFrm_Dialog has to stay first in the base list, because Qt's moc expects the QObject base there.
class TFormUserInfo1 : public TFrm_Dialog, public IUserInfoView
{
    Q_OBJECT
public:
    explicit TFormUserInfo1(QWidget *AParent = nullptr);
    ~TFormUserInfo1() override;
    void InitStringResource() override;

    void SetPresenter(IMVPPresenter *APresenter) override;
    void RefreshSuccess() override;
    void RefreshFailure(const QString &AFailureInfo) override;
    void HideView() override;
    void ShowNickName(const QString &AName) override;
    QObject *GetComponent() override { return this; }

    // Starts a refresh (the refresh button, and on show).
    void Refresh();
    // Opens the nickname dialog (the edit button).
    void EditNickName();

    QLabel *Img_Avatar = nullptr;
    QLabel *Lab_Email = nullptr;
    QLabel *Lab_NickName = nullptr;
    QPushButton *Btn_Edit = nullptr;
    QLabel *Lab_PhoneNuber = nullptr;
    TVxlabel *Lab_PersonalInfo = nullptr;
    TVxlabel *Lab_SwitchUser = nullptr;
    QWidget *Layout5 = nullptr;
    QLabel *Img_Medal1 = nullptr;
    QLabel *Img_Medal2 = nullptr;
    QLabel *Lab_Honor = nullptr;
    TAniIndicator *AniIndicator_Progress = nullptr;
    QPushButton *Btn_Refresh = nullptr;
    QPushButton *Btn_Close = nullptr;
    QWidget *Lay_Bar = nullptr;
    QWidget *Rect_NotReadCount = nullptr;
    QLabel *Txt_NoticeCount = nullptr;
    QWidget *Lay_BaseInfo = nullptr;
    QWidget *Lay_Notices = nullptr;
    TVxTabButtonBar *Bar() const { return FBar; }
    TFrame_Notices *NoticePanel() const { return FNoticePanel; }

protected:
    void showEvent(QShowEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void DrawUser();
    void FitNickName();
    void NoticeUpdate();
    void SelectTab(int AIndex);

    // Starts null, so code that can run before SetPresenter must test it.
    TUserInfoPresenter *FPresenter = nullptr;
    TFrame_Notices *FNoticePanel = nullptr;
    TVxTabButtonBar *FBar = nullptr;
    bool FAutoSwitch = true;
    bool FShownOnce = false;
    QString FNickName; // as the service has it; the label may show it shortened
};
