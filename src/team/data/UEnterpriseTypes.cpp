/*
 * Answers from the page lists of a synchronisation check whether anything has to be sent or
 * fetched, and offers two small questions about member names and texts.
 */
#include "UEnterpriseTypes.h"

#include "libs/vxlib/UGraphicsUtils.h"

bool TSyncCheckInfo::IsNeedUploadData() const
{
    // Entries listed for the remote side call for an upload, those for the local side for a
    // download.
    return !PageRemoteInfo.AddPages.isEmpty() || !PageRemoteInfo.UpdatePages.isEmpty()
           || !PageRemoteInfo.RemovePages.isEmpty();
}

bool TSyncCheckInfo::IsNeedDownloadData() const
{
    return !PageLocalInfo.AddPages.isEmpty() || !PageLocalInfo.UpdatePages.isEmpty()
           || !MasterLocalInfo.AddPages.isEmpty() || !MasterLocalInfo.UpdatePages.isEmpty();
}

QRgb UEnterpriseTypes::GetMemberAvatar(const QString &AName, QString &ALetter)
{
    return GetAvatarColor(AName, ALetter);
}

bool UEnterpriseTypes::IsMultiByteText(const QString &AText)
{
    const QString text = AText.trimmed();
    // Compares UTF-8 bytes with UTF-16 units: "abc" is 3 and 3, "é" is 2 and 1.
    return text.toUtf8().size() != text.size();
}
