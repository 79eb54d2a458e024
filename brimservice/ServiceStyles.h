#pragma once
// Style libraries kept by the service: a library has an owner, a version
// that grows with every change, its styles by ID (each with its owner and a
// deleted mark, its style file and thumbnail) and the accounts it is shared
// with. Only the owner removes or shares a library; the accounts it is shared
// with read and synchronise it. A client synchronises by sending its library
// file; the reply names the styles to upload, the styles deleted on either
// side, and a patch archive of the styles the client lacks.
#include "ServiceCore.h"
#include "ServiceRequest.h"
#include "ServiceTeams.h"

#include <QString>

#include <optional>

namespace brimservice {

class TStyleService
{
public:
    // The largest archive an upload may carry.
    static constexpr qint64 MaxArchiveBytes = 64LL * 1024 * 1024;
    static constexpr int MaxStyles = 5000;
    // How long a download address stays valid.
    static constexpr qint64 DownloadLifetimeMs = 10LL * 60 * 1000;

    // Sharing is checked against ATeams: a library goes to members of the
    // owner's own team only.
    TStyleService(TServiceCore &ACore, TTeamService &ATeams);

    static bool Handles(const QString &AEndpoint);
    TServiceResult Answer(const QString &AEndpoint, const TServiceRequest &ARequest, const TClientInfo &AClient);
    // The bytes behind a download address; none once expired.
    std::optional<TServedFile> DownloadFile(const QString &AKey);

    // The stored live style IDs of a library (tests, admin).
    QStringList LiveStyles(const QString &ALibId);
    int Version(const QString &ALibId);

private:
    struct TLib
    {
        QString Id, LocalId, Name, Description;
        qint64 OwnerId = 0;
        int Version = 0;
    };
    struct TItem
    {
        QString StyleId, Owner, ComTypeId, Name, CreateTime;
        bool Deleted = false;
    };
    bool EnsureSchema();
    std::optional<TLib> Lib(const QString &AId);
    bool CanRead(const TLib &ALib, qint64 AAccountId);
    // The accounts the library is shared with that are in its owner's team.
    QList<qint64> LiveShares(const QString &ALibId, qint64 AOwnerId);
    QList<TItem> Items(const QString &ALibId);
    bool PutItem(const QString &ALibId, const TItem &AItem, const QByteArray &AStyle, const QByteArray &AThumb);
    bool SetVersion(const QString &ALibId, int AVersion);
    QString FileKey(const QString &ALibId, const QString &AStyleId, bool AThumb) const;
    // The library file and the style files of the live styles (all, or the listed).
    std::optional<QByteArray> Archive(const TLib &ALib, const QStringList &AOnly, bool AThumbsFirst);
    std::optional<QString> HandOut(const QByteArray &ABytes, qint64 AAccountId, const TClientInfo &AClient);
    void DropExpired();

    TServiceResult List(const TAccount &AAccount);
    TServiceResult Check(const TAccount &AAccount, const QString &AId, int AVersion);
    TServiceResult Sync(const TAccount &AAccount, const QString &AId, const QByteArray &AFile, const TClientInfo &AClient);
    TServiceResult Patch(const TAccount &AAccount, const QString &AId, const QByteArray &AArchive);
    TServiceResult Upload(const TAccount &AAccount, const QByteArray &AArchive);
    TServiceResult Remove(const TAccount &AAccount, const QString &AId);
    TServiceResult Download(const TAccount &AAccount, const QString &AId, const TClientInfo &AClient);
    TServiceResult Share(const TAccount &AAccount, const QString &AId, const QString &AEmails, bool AShare);
    TServiceResult SharedUsers(const TAccount &AAccount, const QString &AId);

    TServiceCore &FCore;
    TTeamService &FTeams;
    bool FSchemaReady = false;
};

} // namespace brimservice
