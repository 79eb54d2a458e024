#pragma once
// The view part both library share dialogs have in common: the list of the
// accounts a library is shared with (one row each, ticked to be removed),
// adding through the member picker, the busy indicator and the last toast.
// The dialogs keep their own request models and the rows above the list.
#include "dialogs/UDialogForm.h"
#include "pcommon/access/UBrimEnterpriseType.h"

#include <QList>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;
class TAniIndicator;

// Shows or hides the spinner in the middle of ADialog and locks ABackground
// while it turns.
void ShowEnterpriseBusyIndicator(QWidget *ADialog, TAniIndicator *AIndicator, QWidget *ABackground, bool AOn);

// A background widget filling AClientArea, returned in ABackground; returns
// its layout.
QVBoxLayout *CreateEnterpriseDialogBackground(QWidget *AClientArea, QWidget *&ABackground);

class TFrm_EnterpriseShareMemberDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_EnterpriseShareMemberDlg(QWidget *AParent = nullptr);

    bool IsBusy() const { return FBusy; }
    // The member list has arrived (the share count is known).
    bool IsLoaded() const { return FLoaded; }
    QString LastToast() const { return FLastToast; }

    QWidget *Lay_Background = nullptr;
    QLabel *Lab_Name = nullptr;
    QLabel *Lab_ShareCount = nullptr;
    QListWidget *Lst_User = nullptr;
    QLabel *Lab_NoMember = nullptr;
    QPushButton *Btn_Remove = nullptr;
    QPushButton *Btn_Close = nullptr;
    TAniIndicator *AniIndicator_Progress = nullptr;

protected:
    // Lay_Background filling the client area; returns its layout.
    QVBoxLayout *CreateBackground();
    // The name and share count labels.
    void CreateNameRows(QVBoxLayout *ALayout);
    // The framed member list with its "no member" hint.
    void CreateMemberList(QVBoxLayout *ALayout);
    // The row holding Btn_Remove, right-aligned; returned so more buttons can follow.
    QHBoxLayout *CreateRemoveRow(QVBoxLayout *ALayout);
    // The close row and the busy indicator; connects close, the list and remove.
    void CreateCloseRow(QVBoxLayout *ALayout);

    void ShowProgress(bool AOn);
    void ShowShareCount(int ACount);
    // AEmailWithoutName: a member without a name shows the address alone.
    void SetEmailWithoutName(bool AOn) { FEmailWithoutName = AOn; }
    void FillMemberRows(const QList<TEnterpriseMember> &AMembers);
    void AddMemberRows(const QList<TEnterpriseMember> &AMembers);
    void RemoveMemberRows(const QList<TEnterpriseMember> &AMembers);
    bool AnyRowTicked() const;
    void ShowToastText(const QString &AText);
    // Opens the member picker without AExisting; the picked members go to
    // RequestAddMembers.
    void PickMembersToAdd(const QString &ATitle, const QList<TEnterpriseMember> &AExisting);

    virtual void RequestAddMembers(const QList<TEnterpriseMember> &AMembers) = 0;
    virtual void RequestRemoveMembers(const QList<TEnterpriseMember> &AMembers) = 0;

    bool FLoaded = false;
    QString FLastToast;

private:
    void AddMemberItem(const TEnterpriseMember &AMember);
    void RemoveMemberItem(const TEnterpriseMember &AMember);
    void Lst_UserItemClick(QListWidgetItem *AItem);
    void Btn_RemoveClick();

    bool FBusy = false;
    bool FEmailWithoutName = false;
};
