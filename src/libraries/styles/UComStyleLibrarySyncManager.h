#pragma once
// The service side of style libraries: the list of the user's libraries on
// the service merged with the local index, synchronising one library or all
// of them (one TLibrarySyncManager at a time), deleting one, and sharing a
// library with team members.
#include "libraries/styles/ULibrarySyncManager.h"
#include "pcommon/access/UBrimEnterpriseType.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class TComStyleLibraryCloudManager : public QObject
{
    Q_OBJECT
public:
    using TFailProc = std::function<void(const QString &AMessage)>;
    using TCompleteProc = std::function<void(const QString &ALocalID, const QString &ACloudID)>;
    using TTextProc = std::function<void(const QString &AText)>;

    explicit TComStyleLibraryCloudManager(TStyleLibraryIndex *ALibraryIndex, QString AUserEmail = QString());
    ~TComStyleLibraryCloudManager() override;

    // The list is freed right after ASuccess returns.
    void QueryAllLibs(QObject *AOwner, std::function<void(TLibraryRecList &AList)> ASuccess, TFailProc AFail);
    void SyncAllLibs(std::function<void()> ASuccess, TFailProc AFail, TTextProc AProgress);
    void SyncLib(QObject *AOwner, TLibraryRec *ALibRec, TCompleteProc ASuccess, TFailProc AFail);
    void DeleteCloudLib(QObject *AOwner, TLibraryRec *ALibRec, TCompleteProc ASuccess, TFailProc AFail);
    void GetShareMembers(QObject *AOwner, const TLibraryRec *ALibRec,
                         std::function<void(const QList<TEnterpriseMember> &)> ASuccess, TFailProc AFail);
    void ShareToMembers(QObject *AOwner, const TLibraryRec *ALibRec, const QList<TEnterpriseMember> &AMembers,
                        TTextProc ASuccess, TFailProc AFail);
    void ShareToMemberByEmail(QObject *AOwner, const TLibraryRec *ALibRec, const QString &AEmail, TTextProc ASuccess,
                              TFailProc AFail);
    void RemoveShareMembers(QObject *AOwner, const TLibraryRec *ALibRec, const QList<TEnterpriseMember> &AMembers,
                            TTextProc ASuccess, TFailProc AFail);

    bool IsRunning() const { return FRunning; }
    // The final alert of a run over all libraries; tests replace it.
    static std::function<void(const QString &AText)> AlertProc;

    // Reads the service's "libs" array; false (and nothing read) when the
    // member is missing or anything in it is malformed.
    static bool ParseLibList(const QJsonObject &AReply, TLibraryRecList &AList);

private:
    void RequestLibList(QObject *AOwner, std::function<void(const QJsonObject &)> ASuccess, TFailProc AFail);
    void PlanSync(TLibraryRecList &ACloudList, QStringList &AGone);
    void ConfirmGone(QStringList AGone);
    void AddSyncManagers(const QList<TLibraryRec *> &ARecs, TLibSyncType AType);
    void FreeSyncManagers();
    void RunNextSync();
    void HandleSyncComplete(TLibrarySyncManager *ASender);
    void HandleSyncFail(TLibrarySyncManager *ASender, const QString &AText);
    void FinishLater(TLibrarySyncManager *ASender);
    // Lets a task still running go without reaching this object again.
    void DropActive();
    void Share(QObject *AOwner, const TLibraryRec *ALibRec, const QString &AEmails, bool AShare, TTextProc ASuccess,
               TFailProc AFail);

    TStyleLibraryIndex *FLibraryIndex;
    QString FUserEmail;
    std::vector<std::unique_ptr<TLibrarySyncManager>> FManagerList;
    std::unique_ptr<TLibrarySyncManager> FActive;
    bool FRunning = false;
    std::function<void()> FSyncComplete;
    TFailProc FSyncFail;
    TTextProc FProgress;
    TCompleteProc FComplete;
    QString FErrorInfo;
};
