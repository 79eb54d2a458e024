#pragma once
// The transports that carry one HTTP exchange of a request. A transport is
// made, used and freed on the request's worker thread; its operations block
// that thread until the exchange is over, and raise on every failure.
#include "talvik/TalvikHttpUtils.h"

#include <QByteArray>
#include <QIODevice>
#include <QNetworkProxy>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

class TAbstractClientRequest
{
public:
    TAbstractClientRequest(TServiceWorkMode AWorkMode, TSignatureMode ASignatureMode,
                           std::optional<TProxyParams> AProxyParams);
    virtual ~TAbstractClientRequest();

    virtual void MakeRequest(IRequest *ARequest) = 0;
    virtual QString Get() = 0;
    virtual void Header() = 0;
    virtual void Get(QIODevice *AResponseStream) = 0;
    virtual QString Post(const QByteArray *AStream) = 0;
    virtual QString Put(const QByteArray *AStream) = 0;
    virtual QString Delete() = 0;

    // Set from the UI thread by the request's cancel; read by the transfer.
    void SetCancel(bool Value) { FIsCancel = Value; }
    bool Cancel() const { return FIsCancel; }
    TRequestReceiveDataCallBack ReceiveDataCallBack;
    const TParamHeaders &ResponseHeaders() const { return FResponseHeaders; }
    int ConnectTimeout() const { return FConnectTimeout; }
    void SetConnectTimeout(int Value) { FConnectTimeout = Value; }
    int ReadTimeout() const { return FReadTimeout; }
    void SetReadTimeout(int Value) { FReadTimeout = Value; }
    // 0: no limit; otherwise a larger reply body fails with EResponseTooLargeError.
    qint64 MaxResponseBytes() const { return FMaxResponseBytes; }
    void SetMaxResponseBytes(qint64 Value) { FMaxResponseBytes = Value; }
    TServiceWorkMode WorkMode() const { return FWorkMode; }
    // The reply text that came with an error status (a service may explain
    // its refusal there); empty when there was none or it went to a stream.
    const QString &ErrorBody() const { return FErrorBody; }

protected:
    TServiceWorkMode FWorkMode;
    TSignatureMode FSignatureMode;
    std::atomic<bool> FIsCancel{false};
    std::optional<TProxyParams> FProxyParams;
    TParamHeaders FResponseHeaders;
    int FConnectTimeout = 3000;
    int FReadTimeout = 3000;
    qint64 FMaxResponseBytes = 0;
    QString FErrorBody;
};

// The transport over the Qt network client: no proxy or an HTTP proxy.
class THttpClientRequest : public TAbstractClientRequest
{
public:
    using TAbstractClientRequest::TAbstractClientRequest;
    ~THttpClientRequest() override;

    void MakeRequest(IRequest *ARequest) override;
    QString Get() override;
    void Header() override;
    void Get(QIODevice *AResponseStream) override;
    QString Post(const QByteArray *AStream) override;
    QString Put(const QByteArray *AStream) override;
    QString Delete() override;

protected:
    // The proxy the exchange goes through (Qt's default when none is set).
    virtual QNetworkProxy MakeProxy() const;
    // Which headers the request may set itself.
    virtual void ApplyHeaders(QNetworkRequest &ARequest) const;
    // Progress of one direction; AReceiving is true for the reply body.
    virtual void ReportProgress(bool AReceiving, qint64 ACount, qint64 ATotal);

    QString FURL;
    TBodyType FBodyType = btFormData;
    std::vector<std::pair<QByteArray, QByteArray>> FHeaders;
    std::unique_ptr<QByteArray> FStream; // the URL-encoded form body
    std::vector<TParamPair> FFormFields; // the multipart form fields

private:
    enum class TBody { None, Bytes, Multipart };
    QByteArray Exchange(const QByteArray &AVerb, TBody ABodyKind, const QByteArray *ABody,
                        QIODevice *ASink);
    QHttpMultiPart *BuildMultipart(QObject *AParent) const;
    int FLastPercent[2] = {-1, -1};
};

// The transport used with a SOCKS5 proxy. It reports progress of its work
// mode's direction only, truncating percentages.
class TIdHttpRequest : public THttpClientRequest
{
public:
    using THttpClientRequest::THttpClientRequest;

protected:
    QNetworkProxy MakeProxy() const override;
    void ApplyHeaders(QNetworkRequest &ARequest) const override;
    void ReportProgress(bool AReceiving, qint64 ACount, qint64 ATotal) override;
};

std::unique_ptr<TAbstractClientRequest> NewClientRequest(TServiceWorkMode AWorkMode,
                                                         TSignatureMode ASignatureMode,
                                                         int AConnectTimeout, int AReadTimeout,
                                                         std::optional<TProxyParams> AProxyParams);

// The URL-encoded form text of a field list ("a=x+y&b=1%262").
QByteArray FormUrlEncoded(const TParamHeaders &AFields);
