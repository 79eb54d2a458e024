#pragma once
// Calls of the product's web service. Each wrapper is made for one call,
// owned by the object that waits for the answer, reports on the UI thread
// and frees itself; freeing its owner first cancels the call silently.
#include "talvik/TalvikDownloader.h"
#include "talvik/TalvikHttpUtils.h"

#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QVariant>

struct THeaderParam
{
    QString Key;
    QVariant Value;
    TFormHeaderType HeaderType = FhText;
    QString ToString() const { return Key + QLatin1Char('=') + Value.toString(); }
};
using THeaderParams = QList<THeaderParam>;

// The busy indicator and toasts belong to the control kit, which registers
// its implementation here at start-up.
class IRequestIndicator
{
public:
    virtual ~IRequestIndicator() = default;
    virtual void Show(QObject *AParent) = 0; // null: the active form
    virtual void Hide() = 0;
    virtual void ShowToast(const QString &AText) = 0;
};

namespace UHttpUtilsEx {
void SetToken(const QString &AToken);
QString Token();
// An http or https address with a host: the only kind of address taken from
// a service reply that is opened or fetched (never a file or another scheme).
bool IsWebAddress(const QString &AURL);
// True for https addresses and for http addresses of this computer: the only
// ones a password or login token is sent to.
bool IsSecureServiceURL(const QString &AURL);
// A picture address the program may fetch: https, or http of this computer.
// A plain http address of another host is taken over https; anything else
// gives an empty text.
QString SecurePictureURL(const QString &AURL);
// Puts the login token into the request's "Authorization" header, never into
// its address; nothing for an empty token or an address that is not secure.
void AddTokenHeader(TBaseRequest *ARequest, const QString &AToken);
THeaderParam MakeHeaderParam(const QString &AKey, const QVariant &AValue, TFormHeaderType AHeaderType = FhText);
inline const THeaderParams EmptyParams{};
void SetIndicator(std::shared_ptr<IRequestIndicator> AIndicator);
// The owner of wrappers made without one (the main window).
void SetDefaultOwner(QObject *AOwner);
} // namespace UHttpUtilsEx

class THTTP : public QObject
{
    Q_OBJECT
public:
    THTTP(QObject *AOwner, const QString &AURL, const THeaderParams &AParams = {});
    ~THTTP() override;

    void Get();
    void Post();

    std::function<void(const QJsonObject &)> OnSuccess;
    std::function<void(const QString &)> OnFail;
    std::function<void(const QString &, int)> OnErrorCode;
    TSignatureMode SignatureMode = smNone;
    bool ShowIndicator = true;
    // Off for calls made before or without a login (the phone code).
    bool SendToken = true;

private:
    void DoExecute(THttpMethod AMethod);
    void DoReply(const QString &AReply);
    void DoFailure(THttpError AError);
    void Fail(const QString &AText, int ACode);
    void Release();

    QPointer<THttpRequest> FRequest;
    QString FURL;
    THeaderParams FParams;
    bool FIsDisposed = false;
};

class TFileDownload : public QObject
{
    Q_OBJECT
public:
    explicit TFileDownload(QObject *AOwner);
    ~TFileDownload() override;
    void Download(const QString &AURL, const QString &AFileName, std::function<void(const QString &)> ASuccess,
                  std::function<void(const QString &)> AFail, std::function<void(int)> AProgress = {});
    qint64 MaxBytes = KDefaultMaxDownloadBytes;

private:
    QPointer<TFileDownloader> FFileDownload;
    QString FFileName;
};

class TFileUpload : public QObject
{
    Q_OBJECT
public:
    explicit TFileUpload(QObject *AOwner);
    ~TFileUpload() override;
    void Upload(const QString &AURL, const THeaderParams &AParams, std::function<void(const QJsonObject &)> ASuccess,
                std::function<void(const QString &)> AFail, std::function<void(int)> AProgress = {});
    bool ShowIndicator = false;
    // With the failure text, the service's code (-1 without a reply, -2 for
    // a reply that is no envelope).
    std::function<void(const QString &, int)> OnErrorCode;

private:
    QPointer<TFileUploader> FUploader;
};

class TMemoryDownloader : public QObject
{
    Q_OBJECT
public:
    explicit TMemoryDownloader(QObject *AOwner);
    ~TMemoryDownloader() override;
    void Download(const QString &AURL, std::function<void(const QByteArray &)> ASuccess,
                  std::function<void(const QString &)> AFail, std::function<void(int)> AProgress = {});
    qint64 MaxBytes = KDefaultMaxDownloadBytes;

private:
    QPointer<TMemoryDownload> FDownloader;
};

class TImageLoader : public QObject
{
    Q_OBJECT
public:
    explicit TImageLoader(QObject *AOwner);
    ~TImageLoader() override;
    void Load(const QString &AURL, std::function<void(const QImage &)> ASuccess,
              std::function<void(const QString &)> AFail = {});
    // The largest picture file taken (bytes).
    qint64 MaxBytes = 20LL * 1024 * 1024;

private:
    QPointer<TMemoryDownload> FLoader;
};
