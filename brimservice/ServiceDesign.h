#pragma once
// The design-system service: libraries of design resources (logos, colours,
// icons, images, font styles, components) in named sections. An account
// signs in with its e-mail address and its login token and gets a design
// token; its first sign-in makes it one library of its own. More libraries,
// and viewer-only sharing with other accounts, come from the command line.
// Only the owner (or an editor) changes a library. Uploaded files are served
// at addresses that expire.
#include "ServiceCore.h"
#include "ServiceRequest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace brimservice {

struct THttpReply;

struct TDesignLibRecord
{
    QString Id;
    qint64 OwnerId = 0;
    QString Name;
    qint64 UpdatedAt = 0;
    QJsonObject Data; // one array of sections per kind, and "font"
};

class TDesignService
{
public:
    // Largest picture and component package an upload may carry.
    static constexpr qint64 MaxPictureBytes = 5LL * 1024 * 1024;
    static constexpr qint64 MaxPackageBytes = 64LL * 1024 * 1024;
    // How long a file address stays valid at least.
    static constexpr qint64 FileAddressWindowMs = 24LL * 3600 * 1000;

    explicit TDesignService(TServiceCore &ACore);

    // The API below "/design/" ("v1/user/signin" ...); AEndpoint has no
    // leading slash.
    TServiceResult Answer(const QString &AEndpoint, const TServiceRequest &ARequest, const TClientInfo &AClient);
    // A stored file ("/design/files/NAME?expires=...&sig=..."); none for a
    // wrong or expired address.
    std::optional<TServedFile> FileFor(const QString &AName, const TParamList &AQuery);

    // Administration.
    TServiceResult AddLibrary(const QString &AOwnerEmail, const QString &AName);
    TServiceResult Share(const QString &ALibId, const QString &AEmail, bool ACanEdit);
    // Ends every design token of the account (it must sign in again).
    TServiceResult SignOut(const QString &AEmail);
    QList<TDesignLibRecord> Libraries(qint64 AAccountId);

    static QString ContentTypeOf(const QString &AName);

private:
    bool EnsureSchema();
    std::optional<qint64> AccountOfToken(const QString &AToken);
    std::optional<TDesignLibRecord> Library(const QString &AId);
    // 0 no access, 1 may read, 2 may change.
    int AccessOf(const QString &ALibId, qint64 AAccountId);
    bool StoreLibrary(const TDesignLibRecord &ARecord, bool AInsert);
    bool AddMember(const QString &ALibId, qint64 AAccountId, bool ACanEdit);
    QString NewLibrary(qint64 AOwnerId, const QString &AName);

    TServiceResult SignIn(const TServiceRequest &ARequest);
    TServiceResult LibList(qint64 AAccount);
    TServiceResult LibInfo(qint64 AAccount, const QString &ALibId, const TClientInfo &AClient);
    TServiceResult AddSection(qint64 AAccount, const QString &ALibId, const QString &AKind, const QByteArray &ABody);
    TServiceResult AddResource(qint64 AAccount, const QString &ALibId, const QString &AKind, const QString &ASection,
                               const QByteArray &ABody, const TClientInfo &AClient);
    TServiceResult Notify(qint64 AAccount, const QString &ALibId);
    TServiceResult Upload(qint64 AAccount, const TServiceRequest &ARequest, bool APackage, const TClientInfo &AClient);

    // The stored item as clients read it: file names become addresses.
    QJsonObject ItemForClient(const QJsonObject &AItem, const QString &ALibId, const TClientInfo &AClient) const;
    QJsonObject LibraryForClient(const TDesignLibRecord &ARecord, const TClientInfo &AClient) const;
    QString FileAddress(const QString &AName, const TClientInfo &AClient) const;
    // The stored file an address of this service names, when AAccount uploaded it.
    QString UploadedName(const QString &AAddress, qint64 AAccount, bool APackage);
    QString Signature(const QString &AName, qint64 AExpires) const;

    TServiceCore &FCore;
    bool FSchemaReady = false;
};

} // namespace brimservice
