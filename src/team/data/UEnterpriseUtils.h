#pragma once
// Small helpers the team dialogs share, and the member list row.
#include "UEnterpriseTypes.h"

#include <QListWidgetItem>

class QListWidget;

namespace UEnterpriseUtils {
// No space and at most 50 characters.
bool IsValidSharePassword(const QString &AText);
// The common alert box with an OK button.
void ShowAlert(const QString &AText);
void ShowToast(const QString &AText);
// A team web page of the address table with the signed-in user's login in
// place of its "%s", so the page opens signed in; empty unless the address is
// https (or this computer's http), since the login must not travel in clear.
QString SignedInWebPage(const QString &ATemplate);
} // namespace UEnterpriseUtils

// A row of a member list: avatar, name, e-mail and the role column. The
// texts and the avatar colour are the row's data under the roles below.
class TMemberListBoxItem : public QListWidgetItem
{
public:
    static constexpr int KItemType = QListWidgetItem::UserType + 67;
    enum TRowRole {
        rrAvatarColor = Qt::UserRole + 1, // "colortag.Fill.Color"
        rrAvatarLetter,                   // "indextag.Text"
        rrName,                           // "name.Text"
        rrEmail,                          // "email.Text"
        rrRoleText                        // "role.Text"
    };

    explicit TMemberListBoxItem(QListWidget *AList = nullptr);

    const TEnterpriseMember &MemberInfo() const { return FMemberInfo; }
    void SetMemberInfo(const TEnterpriseMember &AInfo);
    TMemberItemType ItemType() const { return FItemType; }
    void SetItemType(TMemberItemType AType);
    // Sets the row's data from the member (also on a language change).
    void ApplyStyle();

private:
    TEnterpriseMember FMemberInfo;
    TMemberItemType FItemType = itMember;
};

namespace UBrimEnterpriseType {
// The members of the checked member rows, from the last row to the first.
QList<TEnterpriseMember> GetCheckedMembers(const QListWidget *AList);
} // namespace UBrimEnterpriseType
