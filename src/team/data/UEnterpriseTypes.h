#pragma once
// Small team records: request outcomes, the synchronisation check records
// with their questions, the row and action enumerations, and the member
// avatar. Page locks and contributor records are those of the document.
#include "pcommon/access/UBrimEnterpriseType.h"
#include "pcommon/pages/UBrimDocumentParams.h"
#include "pcommon/pages/UProjectManager.h"

#include <QRgb>
#include <QStringList>

#include <functional>

enum TMemberItemType { itMember, itContributor };
enum TEnterpriseSyncState { ssPush, ssCheck, ssSync };
enum TSyncProjectAction {
    paPublished, paPassword, paCopyURL, paCheck, paDownload, paHistory, paRemove, paReview, paTeam, paReplace
};

// Page lists of one side of a synchronisation check.
struct TSyncInfo
{
    QStringList AddPages;
    QStringList UpdatePages;
    QStringList RemovePages;
};

struct TSyncConflictPagesInfo
{
    TSyncInfo LocalInfo;
    TSyncInfo RemoteInfo;
};

struct TSyncConflictInfo
{
    TSyncConflictPagesInfo MinSyncInfo;    // the user's changes
    TSyncConflictPagesInfo TheirsSyncInfo; // the other side's changes
    QStringList ServerMessage;             // the conflict messages
};

struct TSyncCheckInfo
{
    int BaseVersion = 0;
    QStringList Meta;
    QString ShareURL;
    TSyncConflictInfo PageConflictInfo;
    TSyncInfo PageLocalInfo;
    TSyncInfo PageRemoteInfo;
    TSyncConflictInfo MasterConflictInfo;
    TSyncInfo MasterLocalInfo;
    TSyncInfo MasterRemoteInfo;

    bool PageHasConflict() const { return !PageConflictInfo.ServerMessage.isEmpty(); }
    bool MasterHasConflict() const { return !MasterConflictInfo.ServerMessage.isEmpty(); }
    // Masters are not considered.
    bool IsNeedUploadData() const;
    // Removals are not considered.
    bool IsNeedDownloadData() const;
};

// Hands a downloaded team project file to whoever opens it.
using TOpenProjectEvent = std::function<void(const QString &AFileName)>;

namespace UEnterpriseTypes {
// The colour of a member's avatar disc and, through ALetter, its letter.
QRgb GetMemberAvatar(const QString &AName, QString &ALetter);
// True when the trimmed text holds characters that take more than one byte
// in the system's code page (UTF-8 here).
bool IsMultiByteText(const QString &AText);
} // namespace UEnterpriseTypes
