/*
 * Supplies the team dialogs with messages, a password check and signed-in page addresses, and
 * keeps member list rows in step with their records. Each setter of a row stores its value and
 * runs ApplyStyle, which rewrites the row's data.
 */
#include "UEnterpriseUtils.h"

#include "dialogs/UAlert.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UHttpUtilsEx.h"

#include <QColor>
#include <QListWidget>
#include <QUrl>

bool UEnterpriseUtils::IsValidSharePassword(const QString &AText)
{
    // An empty text passes; 50 characters pass, 51 do not.
    return AText.size() <= 50 && !AText.contains(QLatin1Char(' '));
}

void UEnterpriseUtils::ShowAlert(const QString &AText)
{
    TAlert::Ok(AText);
}

void UEnterpriseUtils::ShowToast(const QString &AText)
{
    TToast::ShowToast(AText);
}

QString UEnterpriseUtils::SignedInWebPage(const QString &ATemplate)
{
    if (!UHttpUtilsEx::IsSecureServiceURL(ATemplate))
        return QString();
    QString address = ATemplate;
    // Encoding keeps characters of the token from being read as part of the address: "a+b" goes in
    // as "a%2Bb".
    address.replace(QStringLiteral("%s"), QString::fromLatin1(QUrl::toPercentEncoding(UHttpUtilsEx::Token())));
    return address;
}

// The item type given here is how GetCheckedMembers recognises such a row.
TMemberListBoxItem::TMemberListBoxItem(QListWidget *AList) : QListWidgetItem(AList, KItemType)
{
    ApplyStyle();
}

void TMemberListBoxItem::SetMemberInfo(const TEnterpriseMember &AInfo)
{
    FMemberInfo = AInfo;
    ApplyStyle();
}

void TMemberListBoxItem::SetItemType(TMemberItemType AType)
{
    FItemType = AType;
    ApplyStyle();
}

void TMemberListBoxItem::ApplyStyle()
{
    QString letter;
    const QRgb color = UEnterpriseTypes::GetMemberAvatar(FMemberInfo.FName, letter);
    // fromRgba keeps the alpha value, which the QColor constructor taking a QRgb ignores.
    setData(rrAvatarColor, QColor::fromRgba(color));
    setData(rrAvatarLetter, letter);
    setData(rrName, FMemberInfo.FName);
    setData(rrEmail, FMemberInfo.FEmail);
    QString role;
    if (FItemType == itMember) {
        role = UBrimEnterpriseType::EnterpriseRoleDisplayText(FMemberInfo.FRole);
        // A group number below 1 shows the role alone; otherwise "Admin" in group "Design" reads
        // "Admin-Design". A contributor row shows a role only for the project owner.
        if (FMemberInfo.FGroupInfo.FGroupID >= 1)
            role = QStringLiteral("%1-%2").arg(role, FMemberInfo.FGroupInfo.FGroupName);
    } else if (FMemberInfo.FIsProjectOwner) {
        role = MessageStrs[msgEnterpriseMemberRoleOwner];
    }
    setData(rrRoleText, role);
    // The name is also the plain item text, so QListWidget functions that search by text find the
    // row.
    setText(FMemberInfo.FName);
}

QList<TEnterpriseMember> UBrimEnterpriseType::GetCheckedMembers(const QListWidget *AList)
{
    QList<TEnterpriseMember> members;
    if (!AList)
        return members;
    for (int i = AList->count() - 1; i >= 0; --i) {
        const QListWidgetItem *item = AList->item(i);
        // The type is tested before the cast because a list may hold other rows. A row that was
        // never given a check state counts as unchecked.
        if (item && item->type() == TMemberListBoxItem::KItemType && item->checkState() == Qt::Checked)
            members.append(static_cast<const TMemberListBoxItem *>(item)->MemberInfo());
    }
    return members;
}
