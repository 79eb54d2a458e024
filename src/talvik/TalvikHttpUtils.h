#pragma once
// Asynchronous HTTP requests: a request is configured on the UI thread,
// runs on a worker thread of its own and delivers its callbacks on the UI
// thread, then frees itself. Freeing the object it is tied to cancels it
// without any callback.
#include "options/UOptionEnums.h" // TProxyType, shared with the options file

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThread;
class TAbstractClientRequest;

enum THttpMethod { HmPOST, HmGET, HmDelete, HmPut, HmHeader };
enum TBodyType { btFormData, btFormUrlencoded, btRaw };
enum TFormHeaderType { FhText, FhFile, FhStream };
// hEConnectionFailed is ours: a refused or unreachable peer, so the user sees
// a network error instead of an "unknown" one.
enum THttpError { hEUnKnown, hEConnectionTimeout, hEIdException, hEConnectionFailed };
enum TServiceWorkMode { wmRead, wmWrite };
enum TDownloaderSaveType { dmMemoryCache, dmImmediatelySave };
enum TRequestMode { dmAsynchronous, dmSynchronize };
enum TSignatureMode { smNone, smSignParameter, smSignParameterAndContent };

// The largest reply bodies a request takes unless its maker sets another
// limit: service replies, and downloads of files.
constexpr qint64 KDefaultMaxReplyBytes = 32LL * 1024 * 1024;
constexpr qint64 KDefaultMaxDownloadBytes = 1024LL * 1024 * 1024;

using TOnLoadSuccess = std::function<void(const QString &WebSource)>;
using TOnLoadFailed = std::function<void(THttpError Error)>;
using TRequestReceiveDataCallBack = std::function<void(int APrecent)>;

// What the request layer reads from the application's settings. The options
// object feeds it at start-up; tests set their own. Read on the UI thread.
struct TServiceSettings
{
    QString ClientVersion = QStringLiteral("3.6.1.6");
    // Shared with the service; never built into the program.
    QString SignatureSecret;
    // Hosts of the service and its web sites, per region: a host name (the
    // address is "https://" + host) or an address with its own scheme.
    QString MainlandApiHost;
    QString InternationalApiHost;
    QString JapaneseApiHost;
    QString MainlandWebSite;
    QString InternationalWebSite;
    QString MainlandDocSite;
    QString InternationalDocSite;
    QString MainlandSupportMail;
    QString InternationalSupportMail;
    QString MainlandDemoHost;
    QString InternationalDemoHost;
    QString MainlandHandoffURL;
    QString InternationalHandoffURL;
    QString MainlandHandoffApi;
    QString InternationalHandoffApi;
    // The outside image-search service of the import image dialog: its REST
    // host, its static photo host ("%1" stands for the farm number) and the
    // application's key for it.
    QString ImageSearchApiHost;
    QString ImageSearchPhotoHost;
    QString ImageSearchKey;
    // The design-system service's API host; empty: the international API host.
    QString DesignApiHost;
};

using TServiceSettingsProvider = std::function<TServiceSettings()>;
// Replaces the source of the settings; null restores the default source, the
// group "Service" of the application options (hosts and signing secret).
void SetServiceSettingsProvider(TServiceSettingsProvider AProvider);
// The source set with SetServiceSettingsProvider (null: the options).
TServiceSettingsProvider CurrentServiceSettingsProvider();
TServiceSettings GetServiceSettings();
// The settings of the application options alone (what the default source gives).
TServiceSettings ServiceSettingsFromOptions();

class TProxyParams
{
public:
    TProxyType ProxyType = PtNone;
    QString IpAddress;
    int Port = 0;
    QString UserName;
    QString Password;

    void Assign(const TProxyParams &ProxyParams) { *this = ProxyParams; }
};

class TParamPair
{
public:
    TParamPair() = default;
    TParamPair(QString AHeader, QString AValue) : Header(std::move(AHeader)), Value(std::move(AValue)) {}
    QString ToValue(const QString &ADelimiter) const;

    QString Header;
    QString Value;
    // Meaningful for form fields only.
    TFormHeaderType HeaderType = FhText;
};

class TFormHeaderPair : public TParamPair
{
public:
    TFormHeaderPair(QString AHeader, QString AValue, TFormHeaderType AHeaderType)
        : TParamPair(std::move(AHeader), std::move(AValue))
    {
        HeaderType = AHeaderType;
    }
};

// An ordered list of name/value pairs; a name occurs at most once.
class TParamHeaders
{
public:
    void Add(const QString &AHeader, const QString &AValue);
    void AddFormHeader(const QString &AHeader, const QString &AValue, TFormHeaderType AHeaderType);
    void Assign(const TParamHeaders &AHeaders);
    int Count() const { return int(FList.size()); }
    const TParamPair &GetPairs(int Index) const;
    QString GetValue(const QString &Name) const;
    QString ToURL() const;
    void Clear() { FList.clear(); }

private:
    void Put(TParamPair APair);
    std::vector<TParamPair> FList;
};

// What a transport reads from a request.
class IRequest
{
public:
    virtual ~IRequest() = default;
    virtual QString GetURL() const = 0;
    virtual TParamHeaders *GetParameter() = 0;
    virtual TParamHeaders *GetHeader() = 0;
    virtual TParamHeaders *GetFormHeader() = 0;
    virtual TBodyType GetBodyType() const = 0;
};

class TBaseRequest : public QObject, public IRequest
{
    Q_OBJECT
public:
    explicit TBaseRequest(const QString &AURL = QString());
    ~TBaseRequest() override;

    QString URL() const { return GetURL(); }
    void SetURL(const QString &Value);

    void AddHeader(const QString &AHeader, const QString &AValue);
    void AddParameter(const QString &AKey, const QString &AValue);
    void AddFormHeader(const QString &AKey, const QString &AValue, TFormHeaderType AFormType);
    // Ties the request to AComponent: when it is freed the request is cancelled.
    void AddFreeNotifySelf(QObject *AComponent);

    void Start();
    void Cancel();

    TRequestMode RequestMode() const { return FRequestMode; }
    void SetRequestMode(TRequestMode Value) { FRequestMode = Value; }
    bool AutoRelease() const { return FAutoRelease; }
    void SetAutoRelease(bool Value) { FAutoRelease = Value; }
    int ReadTimeout() const { return FReadTimeout; }
    void SetReadTimeout(int Value) { FReadTimeout = Value; }
    int ConnectTimeout() const { return FConnectTimeout; }
    void SetConnectTimeout(int Value) { FConnectTimeout = Value; }
    // The reply body may not be larger: the exchange stops and fails as soon
    // as the announced or received bytes pass it (0: no limit).
    qint64 MaxResponseBytes() const { return FMaxResponseBytes; }
    void SetMaxResponseBytes(qint64 Value) { FMaxResponseBytes = Value; }
    bool IsWorking() const { return FIsWorking; }
    bool IsCancel() const { return FIsCancel; }
    // The reason of the last failure (address without its query), for logs.
    QString ErrorText() const;
    // Requests alive in the process (tests wait for zero).
    static int LiveCount();

    // IRequest
    QString GetURL() const override;
    TParamHeaders *GetParameter() override { return &FParameter; }
    TParamHeaders *GetHeader() override { return &FHeader; }
    TParamHeaders *GetFormHeader() override { return &FFormHeader; }
    TBodyType GetBodyType() const override { return btFormData; }

protected:
    virtual void Execute() = 0;
    virtual void FreeClientRequest() = 0;
    virtual void MakeClientRequest() = 0;
    virtual void DoCancel() {}
    virtual void DoFinished();

    // Runs AProc on the request's own (UI) thread and waits for it; skipped
    // when the request is or becomes cancelled.
    void Synchronize(const std::function<void()> &AProc);
    // Every derived destructor calls this first: cancels a running request and
    // waits for its worker so no member is used after it is gone.
    void StopWorker();
    void SetErrorText(const QString &AText);
    // The signing secret, captured on the UI thread at Start.
    QString SignatureSecret() const { return FSignatureSecret; }
    // Makes and keeps the transport of the running exchange: the request's
    // time-outs, the process proxy, its cancel flag; hands it the request.
    TAbstractClientRequest *MakeTransport(TServiceWorkMode AWorkMode, TSignatureMode ASignatureMode,
                                          TRequestReceiveDataCallBack AProgress = {});
    void FreeTransport();
    void CancelTransport();
    TAbstractClientRequest *Transport() const { return FTransport.get(); }

    QPointer<QObject> FOwnerComponent;
    QString FURL;
    TRequestMode FRequestMode = dmAsynchronous;
    bool FAutoRelease = true;
    int FReadTimeout = 180000;
    int FConnectTimeout = 10000;
    qint64 FMaxResponseBytes = KDefaultMaxReplyBytes;
    std::atomic<bool> FIsWorking{false};
    std::atomic<bool> FIsCancel{false};
    TParamHeaders FParameter;
    TParamHeaders FHeader;
    TParamHeaders FFormHeader;

private:
    struct TSyncState;
    QMetaObject::Connection FOwnerConnection;
    std::unique_ptr<QThread> FThread;
    bool FStarted = false;
    QString FSignatureSecret;
    mutable std::mutex FStateLock;
    std::shared_ptr<TSyncState> FPendingSync;
    QString FErrorText;
    std::unique_ptr<TAbstractClientRequest> FTransport;
    std::mutex FTransportLock;
};

class THttpRequest : public TBaseRequest
{
    Q_OBJECT
public:
    explicit THttpRequest(const QString &AURL = QString());
    ~THttpRequest() override;

    void SetStream(const QByteArray &AStream);

    THttpMethod Method() const { return FMethod; }
    void SetMethod(THttpMethod Value) { FMethod = Value; }
    TSignatureMode SignatureMode() const { return FSignatureMode; }
    void SetSignatureMode(TSignatureMode Value) { FSignatureMode = Value; }
    TBodyType BodyType() const { return FBodyType; }
    void SetBodyType(TBodyType Value) { FBodyType = Value; }
    const TParamHeaders &ResponseHeader() const { return FResponseHeader; }

    TOnLoadSuccess OnLoadSuccess;
    TOnLoadFailed OnLoadFailed;
    std::function<void(const QString &)> SuccessProc;
    std::function<void(THttpError)> FailProc;

    TBodyType GetBodyType() const override { return FBodyType; }

protected:
    void Execute() override;
    void FreeClientRequest() override;
    void MakeClientRequest() override;
    void DoCancel() override;

private:
    void DispatchSuccess(const QString &WebSource);
    void DispatchError(THttpError HttpError);

    THttpMethod FMethod = HmGET;
    std::optional<QByteArray> FStream;
    TSignatureMode FSignatureMode = smNone;
    TParamHeaders FResponseHeader;
    TBodyType FBodyType = btFormData;
};

class IBeforeRequestCallback
{
public:
    virtual ~IBeforeRequestCallback() = default;
    virtual void BeforeRequest(TBaseRequest *ARequest) = 0;
};

// The live requests of the process and the before-request callback.
class TNetworkServiceGroup
{
public:
    static TNetworkServiceGroup &I();

    void RegisterCallback(std::shared_ptr<IBeforeRequestCallback> ACallback);
    void AbortAllRequest() {}
    int Count() const;
    bool Contains(const TBaseRequest *ARequest) const;

private:
    friend class TBaseRequest;
    void AddRequest(TBaseRequest *ARequest);
    void RemoveRequest(TBaseRequest *ARequest);
    void CallBeforeRequest(TBaseRequest *ARequest);

    mutable std::mutex FLock;
    std::vector<TBaseRequest *> FGroupList;
    std::shared_ptr<IBeforeRequestCallback> FCallback;
};

// Process-wide request settings: proxy and the names of the signature fields.
class THttpRequestSetting
{
public:
    static THttpRequestSetting &I();

    std::optional<TProxyParams> ProxyParams() const;
    void SetProxyParams(const TProxyParams *Value);
    // Takes the proxy of the application options (at start-up and after the
    // proxy dialog changed it).
    void LoadProxyOptions();

    const QString SignatureKey = QStringLiteral("sign");
    const QString SignatureNonceStr = QStringLiteral("nonceStr");

private:
    mutable std::mutex FLock;
    std::optional<TProxyParams> FProxyParams;
};

class TMD5Signature
{
public:
    static QString Signature(const QString &ASource, const QString &ASecret);
};

class TSortSignatureSource
{
public:
    virtual ~TSortSignatureSource() = default;
    static QString SortUriSource(const TParamHeaders &AHeaders);
    // The sorted source of a JSON text; a top-level object gives up its
    // signature member into SignCode. Raises on anything but object or array.
    virtual QString SortJsonSource(const QString &ASource, QString &SignCode) const;
};

class TSignature
{
public:
    explicit TSignature(QString ASecret) : FSecret(std::move(ASecret)) {}
    static QString BuildRandcode();
    QString SignatureURI(const TParamHeaders &AHeaders) const;
    QString SignatureSource(const QString &ASource) const;
    bool IsValidSignature(const QString &ASource) const;

private:
    QString FSecret;
    TMD5Signature FMD5;
    TSortSignatureSource FSort;
};

class THttpService
{
public:
    static QString URLEncode(const QString &Value);
    // The reply of a GET through the given proxy, or empty text on any failure.
    static QString TestProxy(const TProxyParams &ProxyInfo, const QString &URL);
    // The reply of a GET to the host and port of AURL, waiting at most 3000 ms.
    static QString TestURLConnection(const QString &AURL);
};

// URL encoding of a value: unreserved characters kept, an existing "%XX"
// kept as it is, a blank as "%20" (or "+" for form bodies), the rest "%XX".
QString EncodeURLComponent(const QString &Value, bool APlusForBlank);
// AURL without its query and fragment: what may appear in a log line.
QString RedactURL(const QString &AURL);
