#pragma once
// The users' component libraries kept by the service: one record per library
// (owner, version, public mark) and one per component ID with its deleted
// mark and its files. A client publishes a library whole, then keeps it in
// step by sending its index: components deleted on either side stay deleted,
// the client sends what the service lacks and fetches what it lacks itself
// from an unguessable download address. Only the owner changes a library; a
// public one is readable by every signed-in account, and accounts subscribe
// to it without being able to change it.
#include "ServiceCore.h"
#include "ServiceRequest.h"
#include "ServiceTeams.h"
#include "ServiceZip.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace brimservice {

struct TUserLibComRecord
{
    QString ComId;
    QString Name; // as the client stores it (URL-encoded)
    bool IsDeleted = false;
    QString CreateTime;
    int Owner = 0;
};

struct TUserLibRecord
{
    QString Id; // 24 hexadecimal digits
    qint64 AccountId = 0;
    QString Name, Description; // URL-encoded as in the client's index
    int Version = 1;
    bool IsPublic = false;
};

class TUserLibService
{
public:
    // The largest archive an upload may carry.
    static constexpr qint64 MaxArchiveBytes = 64LL * 1024 * 1024;
    // What an archive may hold once inflated.
    static constexpr TZipBudget ArchiveZipBudget{256LL * 1024 * 1024, 20000};
    // How long a download address stays valid.
    static constexpr qint64 DownloadLifetimeMs = 10LL * 60 * 1000;

    // Shares reach members of the owner's team only (through ATeams).
    TUserLibService(TServiceCore &ACore, TTeamService &ATeams);

    static bool Handles(const QString &AEndpoint);
    TServiceResult Answer(const QString &AEndpoint, const TServiceRequest &ARequest, const TClientInfo &AClient);

    TServiceResult List(const QString &AToken);
    TServiceResult Check(const QString &AToken, const QString &AId, const QString &AVersion);
    TServiceResult Sync(const QString &AToken, const QString &AId, const QByteArray &AIndex,
                        const TClientInfo &AClient);
    TServiceResult Patch(const QString &AToken, const QString &AId, const QByteArray &AArchive);
    TServiceResult Upload(const QString &AToken, const QByteArray &AArchive);
    TServiceResult Download(const QString &AToken, const QString &AId, const TClientInfo &AClient);
    TServiceResult Remove(const QString &AToken, const QString &AId);
    // Public libraries: every one with the caller's subscription mark; a
    // subscription is kept per account and only for a public library of
    // another account.
    TServiceResult PublicLibs(const QString &AToken, const TClientInfo &AClient);
    TServiceResult AddPublicLib(const QString &AToken, const QString &AId);
    TServiceResult RemovePublicLib(const QString &AToken, const QString &AId);
    // The accounts subscribed to a library.
    QList<qint64> Subscribers(const QString &AId);
    // Sharing: only the owner shares a library with members of its own team
    // (by "email", "emails" or the IDs of "toUsers") and takes shares back
    // (by "userID" or "emails"); those accounts read, download and change
    // its components as the owner does, but neither share nor delete it. A
    // share lasts while both are in the team.
    TServiceResult Share(const QString &AToken, const QString &AId, const QString &AEmail, const QString &AEmails,
                         const QString &AToUsers);
    TServiceResult Unshare(const QString &AToken, const QString &AId, const QString &AUserId, const QString &AEmails);
    TServiceResult SharedUsers(const QString &AToken, const QString &AId);
    QList<qint64> SharedWith(const QString &AId);
    bool IsSharedWith(const QString &AId, qint64 AAccountId);
    // The owner, anybody for a public library, and the accounts it is shared with.
    bool MayRead(const TUserLibRecord &ALib, qint64 AAccountId);
    // A public library's thumbnail (AComHex empty) or one of its components'
    // (hexadecimal UTF-8 of the component ID); readable without a token
    // because the library is public. None for any other library.
    std::optional<QByteArray> PublicThumb(const QString &AId, const QString &AComHex);
    // The preview page of a public library: its live components by name
    // with their thumbnails.
    std::optional<QString> PreviewHtml(const QString &AId);
    // The archive behind a download address, once; none once it has expired.
    std::optional<TServedFile> DownloadFile(const QString &AKey);

    // Administration: the public mark of a library.
    bool SetPublic(const QString &AId, bool AIsPublic);
    std::optional<TUserLibRecord> Record(const QString &AId);
    QList<TUserLibRecord> Records();
    QList<TUserLibComRecord> Components(const QString &AId);

    // A component ID the service keeps: GUID-shaped or one plain name.
    static bool IsSafeComId(const QString &AId);

private:
    // The accounts a table of subscriptions or shares names for a library.
    QList<qint64> AccountsOfLib(const QString &ATable, const QString &AId);
    bool EnsureSchema();
    bool StoreRecord(const TUserLibRecord &ARecord, bool AIsNew);
    bool StoreComponent(const QString &ALibId, const TUserLibComRecord &ACom);
    bool StoreArchiveFiles(const QString &ALibId, const QHash<QString, QByteArray> &AEntries,
                           const QStringList &AComIds);
    QByteArray IndexXml(const TUserLibRecord &ARecord, const QString &ARootId,
                        const QList<TUserLibComRecord> &AComs) const;
    std::optional<QString> PutDownload(const QList<QPair<QString, QByteArray>> &AEntries);
    QList<QPair<QString, QByteArray>> ArchiveEntries(const TUserLibRecord &ARecord, const QString &ARootId,
                                                     const QList<TUserLibComRecord> &AComs,
                                                     const QList<TUserLibComRecord> &AIndexComs);
    QString FileKey(const QString &ALibId, const QString &AName) const;
    bool RemoveFiles(const QString &ALibId);
    QStringList StoredFileNames(const QString &AId);

    TServiceCore &FCore;
    TTeamService &FTeams;
    bool FSchemaReady = false;
};

} // namespace brimservice
