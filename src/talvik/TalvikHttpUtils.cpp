/*
 * Runs HTTP requests, on a worker thread or in the caller's, and signs their parameters and checks
 * signed JSON replies. Start registers the request in the process-wide group, calls the
 * before-request callback and runs Execute, which signs, builds a transport, sends, and hands the
 * reply or an error kind to callbacks through Synchronize. Cancelling rests on one atomic flag
 * that is set first; after that the transport is told and a worker waiting for a callback is
 * woken. Service settings, proxy settings and the request group are shared by the whole process,
 * each behind its own mutex. A class derived from the base request has to stop the worker in its
 * own destructor, before its members go.
 */
#include "talvik/TalvikHttpUtils.h"

#include "options/UBrimLakeOptions.h"
#include "talvik/TalvikClientRequest.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QCoreApplication>
#include <QThread>
#include <QUrl>

#include <algorithm>

namespace {

// A function-local static is built on first use, so the lock is ready even for code that runs
// during static initialization elsewhere.
std::mutex &SettingsLock()
{
    static std::mutex lock;
    return lock;
}

TServiceSettingsProvider &SettingsProvider()
{
    static TServiceSettingsProvider provider;
    return provider;
}

// Without an options object the result is a default-constructed TServiceSettings, so callers get
// no error when the options are not there yet.
TServiceSettings OptionSettings()
{
    TServiceSettings s;
    if (const TAppOption *options = GetAppOption()) {
        s.MainlandApiHost = options->Service.ApiHostMainland;
        s.InternationalApiHost = options->Service.ApiHostInternational;
        s.JapaneseApiHost = options->Service.ApiHostJapan;
        s.MainlandWebSite = options->Service.WebSiteMainland;
        s.InternationalWebSite = options->Service.WebSiteInternational;
        s.MainlandDocSite = options->Service.DocSiteMainland;
        s.InternationalDocSite = options->Service.DocSiteInternational;
        s.MainlandSupportMail = options->Service.SupportMailMainland;
        s.InternationalSupportMail = options->Service.SupportMailInternational;
        s.MainlandDemoHost = options->Service.DemoHostMainland;
        s.InternationalDemoHost = options->Service.DemoHostInternational;
        s.MainlandHandoffURL = options->Service.HandoffHostMainland;
        s.InternationalHandoffURL = options->Service.HandoffHostInternational;
        s.MainlandHandoffApi = options->Service.HandoffApiMainland;
        s.InternationalHandoffApi = options->Service.HandoffApiInternational;
        s.SignatureSecret = options->Service.SignSecret;
        s.ImageSearchApiHost = options->Service.ImageSearchApiHost;
        s.ImageSearchPhotoHost = options->Service.ImageSearchPhotoHost;
        s.ImageSearchKey = options->Service.ImageSearchKey;
        s.DesignApiHost = options->Service.DesignApiHost;
    }
    return s;
}

void LogError(const QString &AText)
{
    TLogger::GetInstance()->Error(AText);
}

// Covers the blank and the control characters below it, such as tab and line breaks. Wider Unicode
// blanks, for example the no-break space 0xA0, do not count.
bool IsBlankChar(QChar c)
{
    return c.unicode() <= 0x20;
}

// A string of nothing but blanks ends with b == e and gives an empty string; the second loop stops
// at b, so it cannot run past the start.
QString TrimBlanks(const QString &S)
{
    int b = 0, e = S.size();
    while (b < e && IsBlankChar(S[b]))
        ++b;
    while (e > b && IsBlankChar(S[e - 1]))
        --e;
    return S.mid(b, e - b);
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

// ---------------------------------------------------------------- settings

void SetServiceSettingsProvider(TServiceSettingsProvider AProvider)
{
    std::lock_guard lock(SettingsLock());
    SettingsProvider() = std::move(AProvider);
}

// Returns a copy, which may be empty when no provider was set; a caller can keep it and put it
// back later.
TServiceSettingsProvider CurrentServiceSettingsProvider()
{
    std::lock_guard lock(SettingsLock());
    return SettingsProvider();
}

TServiceSettings ServiceSettingsFromOptions()
{
    return OptionSettings();
}

// The provider is asked on each call and its result is not cached, so changed settings are seen by
// the next caller. With no provider set the program options answer.
TServiceSettings GetServiceSettings()
{
    TServiceSettingsProvider provider;
    {
        // The provider is copied under the lock and called outside it. The mutex is not recursive,
        // so a provider that itself called one of these settings functions would otherwise
        // deadlock.
        std::lock_guard lock(SettingsLock());
        provider = SettingsProvider();
    }
    return provider ? provider() : OptionSettings();
}

// ---------------------------------------------------------------- helpers

QString RedactURL(const QString &AURL)
{
    // Cuts at whichever of "?" and "#" comes first: "host/path?key=1#top" becomes "host/path".
    // Execute logs URLs in this form, which keeps parameter values out of the log.
    qsizetype cut = AURL.size();
    for (QChar c : {QChar('?'), QChar('#')}) {
        const qsizetype p = AURL.indexOf(c);
        if (p >= 0)
            cut = std::min(cut, p);
    }
    return AURL.left(cut);
}

// URL encoding shared by queries (blank as %20) and form bodies (blank as "+").
QString EncodeURLComponent(const QString &Value, bool APlusForBlank)
{
    // Works on UTF-8 bytes, so one character can give several escapes: "50% é" becomes
    // "50%25%20%C3%A9", or "50%25+%C3%A9" with APlusForBlank. A real "+" is escaped as %2B and so
    // stays distinct from a blank in a form body.
    const QByteArray u = Value.toUtf8();
    QByteArray out;
    // Three bytes of output per input byte is the worst case, so the buffer does not grow in the
    // loop.
    out.reserve(u.size() * 3);
    static const char hex[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < u.size(); ++i) {
        const char c = u[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~') {
            out += c;
        } else if (c == '%' && i + 2 < u.size() && IsHexDigit(u[i + 1]) && IsHexDigit(u[i + 2])) {
            // Already encoded: keep the escape as it is.
            out += u.mid(i, 3);
            // Skips the two hex digits just copied; the loop's own increment steps over the "%".
            i += 2;
        } else if (c == ' ') {
            out += APlusForBlank ? "+" : "%20";
        } else {
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return QString::fromLatin1(out);
}

QString THttpService::URLEncode(const QString &Value)
{
    return EncodeURLComponent(Value, false);
}

// ---------------------------------------------------------------- pairs

QString TParamPair::ToValue(const QString &ADelimiter) const
{
    return Header + ADelimiter + THttpService::URLEncode(Value);
}

// Names are unique after trimming and compared with case. A repeated name drops the old pair and
// appends the new one, so the last value wins and also moves to the end: a=1, b=2, then a=3 leaves
// b=2, a=3.
void TParamHeaders::Put(TParamPair APair)
{
    APair.Header = TrimBlanks(APair.Header);
    const auto it = std::find_if(FList.begin(), FList.end(),
                                 [&](const TParamPair &p) { return p.Header == APair.Header; });
    if (it != FList.end())
        FList.erase(it);
    FList.push_back(std::move(APair));
}

void TParamHeaders::Add(const QString &AHeader, const QString &AValue)
{
    Put(TParamPair(AHeader, AValue));
}

void TParamHeaders::AddFormHeader(const QString &AHeader, const QString &AValue, TFormHeaderType AHeaderType)
{
    Put(TFormHeaderPair(AHeader, AValue, AHeaderType));
}

void TParamHeaders::Assign(const TParamHeaders &AHeaders)
{
    // Clearing the list below would empty the source as well if an object were assigned to itself.
    if (&AHeaders == this)
        return;
    FList.clear();
    for (const auto &p : AHeaders.FList)
        Add(p.Header, p.Value);
}

const TParamPair &TParamHeaders::GetPairs(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EBrimError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FList[size_t(Index)];
}

// An absent name and a name with an empty value both give an empty string; a caller that must tell
// them apart has to walk the pairs.
QString TParamHeaders::GetValue(const QString &Name) const
{
    for (const auto &p : FList)
        if (p.Header == Name)
            return p.Value;
    return {};
}

QString TParamHeaders::ToURL() const
{
    QStringList parts;
    // Pairs go out in list order, with the value encoded and the name written as it stands. The
    // order here is independent of the sorted order used for signing.
    for (const auto &p : FList)
        parts << p.ToValue(QStringLiteral("="));
    return parts.join(QLatin1Char('&'));
}

// ---------------------------------------------------------------- registry

TNetworkServiceGroup &TNetworkServiceGroup::I()
{
    // Never destroyed: a request's thread may still finish (and leave the
    // group) while the program's statics are torn down at exit.
    static TNetworkServiceGroup *group = new TNetworkServiceGroup;
    return *group;
}

void TNetworkServiceGroup::RegisterCallback(std::shared_ptr<IBeforeRequestCallback> ACallback)
{
    std::lock_guard lock(FLock);
    FCallback = std::move(ACallback);
}

int TNetworkServiceGroup::Count() const
{
    std::lock_guard lock(FLock);
    return int(FGroupList.size());
}

// Compares addresses and does not touch the request, so the pointer may belong to an object that
// is already gone.
bool TNetworkServiceGroup::Contains(const TBaseRequest *ARequest) const
{
    std::lock_guard lock(FLock);
    return std::find(FGroupList.begin(), FGroupList.end(), ARequest) != FGroupList.end();
}

// The group holds plain pointers and owns nothing. Adding a request twice keeps one entry, and
// both DoFinished and the destructor take it out again.
void TNetworkServiceGroup::AddRequest(TBaseRequest *ARequest)
{
    std::lock_guard lock(FLock);
    if (std::find(FGroupList.begin(), FGroupList.end(), ARequest) == FGroupList.end())
        FGroupList.push_back(ARequest);
}

void TNetworkServiceGroup::RemoveRequest(TBaseRequest *ARequest)
{
    std::lock_guard lock(FLock);
    FGroupList.erase(std::remove(FGroupList.begin(), FGroupList.end(), ARequest), FGroupList.end());
}

void TNetworkServiceGroup::CallBeforeRequest(TBaseRequest *ARequest)
{
    std::shared_ptr<IBeforeRequestCallback> callback;
    {
        std::lock_guard lock(FLock);
        // The shared copy keeps the callback alive if another one is registered during the call,
        // and with the lock released the callback may use the group itself.
        callback = FCallback;
    }
    if (!callback)
        return;
    try {
        callback->BeforeRequest(ARequest);
    } catch (const std::exception &e) {
        // A failing callback is logged and the request still goes on.
        LogError(QStringLiteral("BeforeRequest error. info = ") + QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- settings object

THttpRequestSetting &THttpRequestSetting::I()
{
    static THttpRequestSetting setting;
    return setting;
}

// Returns a copy, so a transport being built is not affected by a later change of the proxy.
std::optional<TProxyParams> THttpRequestSetting::ProxyParams() const
{
    std::lock_guard lock(FLock);
    return FProxyParams;
}

void THttpRequestSetting::LoadProxyOptions()
{
    const TAppOption *options = GetAppOption();
    // With no options object the proxy set earlier stays in force.
    if (!options)
        return;
    TProxyParams params;
    params.ProxyType = options->Proxy.ProxyType;
    params.IpAddress = options->Proxy.ProxyIpAdress;
    params.Port = options->Proxy.ProxyPort;
    params.UserName = options->Proxy.ProxyUsername;
    params.Password = options->Proxy.ProxyPassword;
    SetProxyParams(&params);
}

void THttpRequestSetting::SetProxyParams(const TProxyParams *Value)
{
    std::lock_guard lock(FLock);
    // Null and PtNone both mean no proxy and are stored as an empty optional, so a stored value
    // has a type other than PtNone.
    if (Value && Value->ProxyType != PtNone)
        FProxyParams = *Value;
    else
        FProxyParams.reset();
}

// ---------------------------------------------------------------- base request

struct TBaseRequest::TSyncState
{
    std::mutex Lock;
    std::condition_variable Done;
    bool IsDone = false;
};

namespace {
// Raised in the constructor and lowered at the end of the destructor, so a request counts until
// its worker has been waited for.
std::atomic<int> GLiveRequests{0};
}

int TBaseRequest::LiveCount()
{
    return GLiveRequests;
}

TBaseRequest::TBaseRequest(const QString &AURL)
{
    ++GLiveRequests;
    if (!AURL.isEmpty())
        SetURL(AURL);
}

TBaseRequest::~TBaseRequest()
{
    // The worker has to be gone before anything else is torn down, since it uses this object. For
    // a derived class this call is a second one and finds no running thread.
    StopWorker();
    TNetworkServiceGroup::I().RemoveRequest(this);
    --GLiveRequests;
}

// Cancels the request and blocks until the worker has ended. Unlike Cancel, it leaves no thread
// running on return, which is what the destructors need.
void TBaseRequest::StopWorker()
{
    if (!FThread)
        return;
    // A thread cannot wait for itself, so a call from the worker's own thread does nothing.
    if (FThread->isRunning() && QThread::currentThread() != FThread.get()) {
        FIsCancel = true;
        {
            std::lock_guard lock(FStateLock);
            // The worker may be waiting for a callback queued to the very thread that is about to
            // block in wait(). Without this wake-up both would wait for each other. The flag is
            // set before the notify, so the woken worker sees it.
            if (FPendingSync) {
                std::lock_guard l2(FPendingSync->Lock);
                FPendingSync->Done.notify_all();
            }
        }
        try {
            // A virtual call: from a destructor it reaches the version of the class being
            // destroyed, and errors are dropped because nothing may escape there.
            DoCancel();
        } catch (...) {
        }
        FThread->wait();
    }
}

// Splits the query off into FParameter, where signing can reach it. Parameters already present
// stay, except that one with the same name is replaced.
void TBaseRequest::SetURL(const QString &Value)
{
    const qsizetype q = Value.indexOf(QLatin1Char('?'));
    if (q < 0) {
        FURL = Value;
        return;
    }
    FURL = Value.left(q);
    const QString query = Value.mid(q + 1);
    if (query.isEmpty())
        return;
    for (const QString &piece : query.split(QLatin1Char('&'))) {
        // Only the first "=" divides, so "a=b=c" gives the name "a" and the value "b=c".
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (eq < 0)
            AddParameter(QString(), piece);
        else
            AddParameter(piece.left(eq), piece.mid(eq + 1));
    }
}

QString TBaseRequest::GetURL() const
{
    if (FParameter.Count() == 0)
        return FURL;
    // The separator depends on what FURL already holds: nothing after a closing "?", "&" after an
    // earlier query, otherwise "?". With a=1 and b=2, "host/x" becomes "host/x?a=1&b=2".
    QString sep;
    if (FURL.endsWith(QLatin1Char('?')))
        sep = QString();
    else if (FURL.contains(QLatin1Char('?')))
        sep = QStringLiteral("&");
    else
        sep = QStringLiteral("?");
    return FURL + sep + FParameter.ToURL();
}

void TBaseRequest::AddHeader(const QString &AHeader, const QString &AValue)
{
    FHeader.Add(AHeader, AValue);
}

void TBaseRequest::AddParameter(const QString &AKey, const QString &AValue)
{
    FParameter.Add(AKey, AValue);
}

void TBaseRequest::AddFormHeader(const QString &AKey, const QString &AValue, TFormHeaderType AFormType)
{
    FFormHeader.AddFormHeader(AKey, AValue, AFormType);
}

// Ties the request to a component: when that is destroyed, the request is cancelled. One component
// is watched at a time; a new one replaces the old, and null just ends the watch.
void TBaseRequest::AddFreeNotifySelf(QObject *AComponent)
{
    if (FOwnerConnection)
        disconnect(FOwnerConnection);
    FOwnerComponent = AComponent;
    // The direct connection runs Cancel inside the component's destruction. A queued one would run
    // later, and a callback could still reach the dead component in between.
    if (AComponent)
        FOwnerConnection = connect(AComponent, &QObject::destroyed, this, [this] { Cancel(); },
                                   Qt::DirectConnection);
}

// The worker writes the text while other threads may read it, hence the lock and the copy.
QString TBaseRequest::ErrorText() const
{
    std::lock_guard lock(FStateLock);
    return FErrorText;
}

void TBaseRequest::SetErrorText(const QString &AText)
{
    std::lock_guard lock(FStateLock);
    FErrorText = AText;
}

void TBaseRequest::Start()
{
    TNetworkServiceGroup::I().AddRequest(this);
    // Runs in the caller's thread before the worker exists, so the callback can still add headers
    // or parameters without racing Execute.
    TNetworkServiceGroup::I().CallBeforeRequest(this);
    // A request runs once; a second Start while it works would race the first.
    if (FIsWorking || FStarted)
        return;
    FStarted = true;
    // Taken once here, in the starting thread, so signing the request and checking its reply use
    // the same secret even if the settings change meanwhile.
    FSignatureSecret = GetServiceSettings().SignatureSecret;
    if (FRequestMode == dmAsynchronous) {
        FThread.reset(QThread::create([this] {
            Execute();
            // DoFinished comes last because an auto-released request may be deleted soon after it;
            // the destructor then waits for this thread to run out.
            DoFinished();
        }));
        FThread->start();
    } else {
        Execute();
        DoFinished();
    }
}

// Returns without waiting for the worker, which notices the flag at its next check. Callbacks that
// have not begun by then are skipped in Synchronize.
void TBaseRequest::Cancel()
{
    // Set before the transport is told and the worker woken, so that whichever of them reacts
    // finds the flag in place.
    FIsCancel = true;
    if (FOwnerConnection)
        disconnect(FOwnerConnection);
    FOwnerComponent = nullptr;
    try {
        DoCancel();
    } catch (...) {
    }
    FIsWorking = false;
    // The order is FStateLock first, then the lock of the sync state, as in StopWorker. Code that
    // takes both in the opposite order could deadlock with these two.
    std::lock_guard lock(FStateLock);
    if (FPendingSync) {
        std::lock_guard l2(FPendingSync->Lock);
        FPendingSync->Done.notify_all();
    }
}

TAbstractClientRequest *TBaseRequest::MakeTransport(TServiceWorkMode AWorkMode, TSignatureMode ASignatureMode,
                                                   TRequestReceiveDataCallBack AProgress)
{
    // Takes timeouts and proxy as they are now; later changes do not reach a transport already
    // made.
    auto transport = NewClientRequest(AWorkMode, ASignatureMode, FConnectTimeout, FReadTimeout,
                                      THttpRequestSetting::I().ProxyParams());
    transport->SetMaxResponseBytes(FMaxResponseBytes);
    transport->ReceiveDataCallBack = std::move(AProgress);
    transport->MakeRequest(this);
    std::lock_guard lock(FTransportLock);
    // Set under the lock, so a cancel cannot fall between making and keeping.
    transport->SetCancel(FIsCancel);
    FTransport = std::move(transport);
    // The transport stays owned by FTransport, so the returned pointer is good until FreeTransport
    // runs.
    return FTransport.get();
}

void TBaseRequest::FreeTransport()
{
    // Declared before the lock so that it is destroyed after it: the transport's destructor then
    // runs with the lock released and cannot hold up CancelTransport.
    std::unique_ptr<TAbstractClientRequest> old;
    std::lock_guard lock(FTransportLock);
    old = std::move(FTransport);
}

void TBaseRequest::CancelTransport()
{
    // The lock keeps the worker from freeing the transport between the test and the call.
    std::lock_guard lock(FTransportLock);
    if (FTransport)
        FTransport->SetCancel(true);
}

void TBaseRequest::DoFinished()
{
    TNetworkServiceGroup::I().RemoveRequest(this);
    if (FAutoRelease)
        deleteLater(); // thread-safe: the object goes on its own thread
}

// Runs AProc in the request's thread when called there, else queues it to the application object's
// thread and blocks until it has run or the request is cancelled. After a cancel AProc is skipped
// unless it has already begun.
void TBaseRequest::Synchronize(const std::function<void()> &AProc)
{
    if (FIsCancel)
        return;
    // AProc is copied and the request is watched by a QPointer, because after a cancel the queued
    // call can outlive both this stack frame and the request.
    auto guarded = [guard = QPointer<TBaseRequest>(this), AProc] {
        if (!guard || guard->IsCancel())
            return;
        try {
            AProc();
        } catch (const std::exception &e) {
            LogError(QStringLiteral("Request callback error. info = ") + QString::fromUtf8(e.what()));
        }
    };
    if (QThread::currentThread() == thread()) {
        guarded();
        return;
    }
    // Shared between worker and queued call: a cancelled worker leaves early, and the call that
    // runs later still needs a valid state to mark as done.
    auto state = std::make_shared<TSyncState>();
    {
        // Published before the call is queued, so Cancel and StopWorker can find the state from
        // the moment the worker may wait on it.
        std::lock_guard lock(FStateLock);
        FPendingSync = state;
    }
    // The context is the application object, not the request: a callback may
    // free the request it came from.
    QObject *context = QCoreApplication::instance();
    QMetaObject::invokeMethod(
        context,
        [guarded, state] {
            guarded();
            std::lock_guard lock(state->Lock);
            state->IsDone = true;
            state->Done.notify_all();
        },
        Qt::QueuedConnection);
    {
        std::unique_lock lock(state->Lock);
        // The cancel flag is part of the condition, so a cancel that came before the wait is seen
        // at once. If the callback deletes the request, the destructor sets the flag, wakes this
        // wait and then blocks until the worker ends, so the members used below still exist.
        state->Done.wait(lock, [&] { return state->IsDone || FIsCancel.load(); });
    }
    std::lock_guard lock(FStateLock);
    FPendingSync.reset();
}

// ---------------------------------------------------------------- HTTP request

THttpRequest::THttpRequest(const QString &AURL) : TBaseRequest(AURL) {}

THttpRequest::~THttpRequest()
{
    // Has to happen here, not just in the base destructor: the worker runs this class's Execute
    // and uses its members, which are gone by the time the base destructor starts.
    StopWorker();
}

void THttpRequest::SetStream(const QByteArray &AStream)
{
    // An empty array still counts as a body that was set: Execute then passes a pointer to it, and
    // null only when SetStream was not called.
    FStream = AStream;
}

void THttpRequest::MakeClientRequest()
{
    MakeTransport(wmRead, FSignatureMode);
}

void THttpRequest::FreeClientRequest()
{
    FreeTransport();
}

void THttpRequest::DoCancel()
{
    CancelTransport();
    // The worker never calls these once the cancel flag is set; clearing them
    // here only drops what they hold.
    OnLoadSuccess = nullptr;
    OnLoadFailed = nullptr;
    SuccessProc = nullptr;
    FailProc = nullptr;
}

// Signs, sends, checks the reply and reports. The transport is freed before any callback runs, on
// success and on failure alike. A cancelled request ends without callbacks, since Synchronize
// refuses them.
void THttpRequest::Execute()
{
    FIsWorking = true;
    QString reply;
    bool failed = false;
    THttpError kind = hEUnKnown;
    try {
        const TSignature signature(SignatureSecret());
        const auto &setting = THttpRequestSetting::I();
        if (FSignatureMode == smSignParameter || FSignatureMode == smSignParameterAndContent) {
            switch (FMethod) {
            case HmGET:
            case HmDelete:
            case HmPut:
                // The nonce goes in before the signature is computed, so the signature covers it.
                // The signature argument is worked out before its own pair is added and therefore
                // does not cover itself.
                AddParameter(setting.SignatureNonceStr, TSignature::BuildRandcode());
                AddParameter(setting.SignatureKey, signature.SignatureURI(FParameter));
                break;
            case HmPOST:
                // A POST signs its form fields, not the query parameters, so the nonce and
                // signature travel in the form as well.
                AddFormHeader(setting.SignatureNonceStr, TSignature::BuildRandcode(), FhText);
                AddFormHeader(setting.SignatureKey, signature.SignatureURI(FFormHeader), FhText);
                break;
            case HmHeader:
                // This method has no signed form, so asking for one ends in an error before a
                // transport is made.
                RaiseUnknownError();
            }
        }
        MakeClientRequest();
        // Cancelling may have happened while signing or building; the send is then skipped.
        if (!FIsCancel) {
            TAbstractClientRequest *t = Transport();
            const QByteArray *stream = FStream ? &*FStream : nullptr;
            switch (FMethod) {
            case HmPOST:
                reply = t->Post(stream);
                break;
            case HmGET:
                reply = t->Get();
                break;
            case HmDelete:
                reply = t->Delete();
                break;
            case HmPut:
                reply = t->Put(stream);
                break;
            case HmHeader:
                t->Header();
                // Copied because the transport that holds the headers is freed a few lines below.
                FResponseHeader.Assign(t->ResponseHeaders());
                break;
            }
            // Checked inside the try block, so a reply with a bad signature, or one that is not
            // JSON, reaches the failure callbacks and not the success ones.
            if (FSignatureMode == smSignParameterAndContent && !signature.IsValidSignature(reply))
                RaiseUnknownError();
        }
        FreeClientRequest();
    } catch (const std::exception &e) {
        failed = true;
        // Status 404 has its own kind; other statuses, and exceptions that match none of these
        // types, stay hEUnKnown.
        if (auto *status = dynamic_cast<const EHttpStatusError *>(&e); status && status->Status() == 404)
            kind = hEIdException;
        else if (dynamic_cast<const ENetworkTimeoutError *>(&e))
            kind = hEConnectionTimeout;
        else if (dynamic_cast<const ENetworkConnectionError *>(&e))
            kind = hEConnectionFailed;
        const QString info = QString::fromUtf8(e.what());
        SetErrorText(info);
        LogError(QStringLiteral("HttpRequest error. URL = ") + RedactURL(URL()) + QStringLiteral(" info = ") + info);
        FreeClientRequest();
        DispatchError(kind);
    }
    FIsWorking = false;
    if (!failed && !FIsCancel)
        DispatchSuccess(reply);
}

void THttpRequest::DispatchSuccess(const QString &WebSource)
{
    // OnLoadSuccess runs first, then SuccessProc, unless the first one cancelled the request.
    Synchronize([this, WebSource] {
        // Local copies: a callback may cancel the request, which clears them.
        const auto onSuccess = OnLoadSuccess;
        const auto proc = SuccessProc;
        if (onSuccess)
            onSuccess(WebSource);
        if (proc && !IsCancel())
            proc(WebSource);
    });
}

void THttpRequest::DispatchError(THttpError HttpError)
{
    Synchronize([this, HttpError] {
        // Copied for the same reason as in DispatchSuccess: cancelling inside the first callback
        // clears both members.
        const auto onFailed = OnLoadFailed;
        const auto proc = FailProc;
        if (onFailed)
            onFailed(HttpError);
        if (proc && !IsCancel())
            proc(HttpError);
    });
}

// ---------------------------------------------------------------- signature

QString TMD5Signature::Signature(const QString &ASource, const QString &ASecret)
{
    // Without a source or a secret there is no signature, and the empty result says so.
    // IsValidSignature relies on this and refuses an empty code.
    if (TrimBlanks(ASource).isEmpty() || ASecret.isEmpty())
        return {};
    // For the source "a=1&b=2" the hash is taken over "a=1&b=2&key=" followed by the secret.
    return StringMD5(ASource + QStringLiteral("&key=") + ASecret);
}

QString TSortSignatureSource::SortUriSource(const TParamHeaders &AHeaders)
{
    QStringList items;
    for (int i = 0; i < AHeaders.Count(); ++i) {
        const auto &p = AHeaders.GetPairs(i);
        // Uses the plain value, not the URL-encoded one that ToURL sends.
        items << p.Header + QLatin1Char('=') + p.Value;
    }
    // Whole "name=value" strings are sorted, not names. As "1" sorts before "=", "a1=0" comes
    // ahead of "a=1", and capitals come ahead of small letters. The other side has to build the
    // same order to get the same hash.
    std::sort(items.begin(), items.end()); // ordinal, case-sensitive
    return items.join(QLatin1Char('&'));
}

namespace {

// A JSON tree that keeps each number as it was written, which the signature
// is made over.
struct TJsonMember;

struct TJsonNode
{
    enum TKind { Object, Array, String, Number, Literal } Kind = Literal;
    // Unescaped text for strings, the source characters for numbers and literals, and empty for
    // objects and arrays.
    QString Text;
    // A vector may be declared over a type that is not yet complete, which lets nodes and members
    // contain each other. Members keep their source order and duplicates.
    std::vector<TJsonMember> Members;
    std::vector<TJsonNode> Elements;
};

struct TJsonMember
{
    QString Name;
    TJsonNode Value;
};

// A recursive-descent reader over one string; FPos is the next unread character, and any breach of
// the format raises an error instead of giving a partial tree.
class TJsonReader
{
public:
    explicit TJsonReader(const QString &S) : FS(S) {}

    TJsonNode ReadDocument()
    {
        TJsonNode n = ReadValue(0);
        SkipBlanks();
        // Anything but blanks after the first value is refused, so "{} x" fails.
        if (FPos != FS.size())
            Fail();
        return n;
    }

private:
    [[noreturn]] static void Fail() { RaiseUnknownError(); }

    void SkipBlanks()
    {
        while (FPos < FS.size() && (FS[FPos] == ' ' || FS[FPos] == '\t' || FS[FPos] == '\n' || FS[FPos] == '\r'))
            ++FPos;
    }

    // Gives a null character at the end of the text, which matches none of the expected
    // characters, so truncated input fails without a separate end check.
    QChar Peek() const { return FPos < FS.size() ? FS[FPos] : QChar(); }

    void Expect(QChar c)
    {
        SkipBlanks();
        if (Peek() != c)
            Fail();
        ++FPos;
    }

    TJsonNode ReadValue(int ADepth)
    {
        // Limits the recursion, since a reply nested deeply enough would overflow the stack. The
        // root has depth 0, so depth 512 is still read and 513 fails.
        if (ADepth > 512)
            Fail();
        SkipBlanks();
        const QChar c = Peek();
        TJsonNode n;
        if (c == '{') {
            n.Kind = TJsonNode::Object;
            ++FPos;
            SkipBlanks();
            if (Peek() == '}') {
                ++FPos;
                return n;
            }
            for (;;) {
                // After a comma a name has to follow, so a trailing comma as in {"a":1,} is
                // refused.
                SkipBlanks();
                if (Peek() != '"')
                    Fail();
                QString name = ReadString();
                Expect(':');
                n.Members.push_back(TJsonMember{std::move(name), ReadValue(ADepth + 1)});
                SkipBlanks();
                if (Peek() == ',') {
                    ++FPos;
                    continue;
                }
                Expect('}');
                return n;
            }
        }
        if (c == '[') {
            n.Kind = TJsonNode::Array;
            ++FPos;
            SkipBlanks();
            if (Peek() == ']') {
                ++FPos;
                return n;
            }
            for (;;) {
                n.Elements.push_back(ReadValue(ADepth + 1));
                SkipBlanks();
                if (Peek() == ',') {
                    ++FPos;
                    continue;
                }
                Expect(']');
                return n;
            }
        }
        if (c == '"') {
            n.Kind = TJsonNode::String;
            n.Text = ReadString();
            return n;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            n.Kind = TJsonNode::Number;
            const qsizetype start = FPos;
            while (FPos < FS.size() && QStringView(u"+-.eE0123456789").contains(FS[FPos]))
                ++FPos;
            n.Text = FS.mid(start, FPos - start);
            bool ok = false;
            n.Text.toDouble(&ok);
            if (!ok)
                Fail();
            return n;
        }
        // The match does not look at what follows; in "truex" the leftover "x" is refused by the
        // next Expect or by ReadDocument. Kind is already Literal by default.
        for (const char *lit : {"true", "false", "null"}) {
            const QString l = QString::fromLatin1(lit);
            if (QStringView(FS).mid(FPos).startsWith(l)) {
                FPos += l.size();
                n.Text = l;
                return n;
            }
        }
        Fail();
    }

    // Expects FPos on the opening quote, as its callers have checked, and leaves it just after the
    // closing one. Text that ends before that raises an error.
    QString ReadString()
    {
        ++FPos; // opening quote
        QString out;
        while (FPos < FS.size()) {
            const QChar c = FS[FPos++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (FPos >= FS.size())
                Fail();
            const QChar e = FS[FPos++];
            switch (e.unicode()) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                if (FPos + 4 > FS.size())
                    Fail();
                bool ok = false;
                const ushort code = FS.mid(FPos, 4).toUShort(&ok, 16);
                if (!ok)
                    Fail();
                FPos += 4;
                // Each escape gives one UTF-16 unit, so a character outside the basic plane comes
                // together from two escapes in a row.
                out += QChar(code);
                break;
            }
            default:
                Fail();
            }
        }
        Fail();
    }

    // A reference, not a copy: the string has to outlive the reader.
    const QString &FS;
    qsizetype FPos = 0;
};

QString ArrayText(const TJsonNode &A);

// Flattens an object to sorted "name=text" items. {"b":[1,{"x":2},"c"],"a":{"d":4}} gives
// "a=d=4&b=1,,c": nested objects are flattened in place, without brackets, and types are lost, so
// 1 and "1" read the same.
QString ObjectText(const TJsonNode &O)
{
    QStringList items;
    for (const auto &[name, value] : O.Members) {
        QString text;
        if (value.Kind == TJsonNode::Array)
            text = ArrayText(value);
        else if (value.Kind == TJsonNode::Object)
            text = ObjectText(value);
        else
            text = value.Text;
        items << name + QLatin1Char('=') + text;
    }
    std::sort(items.begin(), items.end());
    return items.join(QLatin1Char('&'));
}

// Elements keep their order, as position matters in an array. Nested arrays merge into the list,
// so [1,[2,3]] gives "1,2,3", while an object leaves an empty place between the commas.
QString ArrayText(const TJsonNode &A)
{
    QStringList items;
    for (const auto &e : A.Elements) {
        if (e.Kind == TJsonNode::Array)
            items << ArrayText(e);
        else if (e.Kind == TJsonNode::Object)
            items << QString();
        else
            items << e.Text;
    }
    return items.join(QLatin1Char(','));
}

} // namespace

// Returns the text to be signed and puts the signature found in the reply into SignCode. An array
// at the root has no named members, so SignCode is left as it was; a plain value at the root is an
// error.
QString TSortSignatureSource::SortJsonSource(const QString &ASource, QString &SignCode) const
{
    TJsonNode root = TJsonReader(ASource).ReadDocument();
    if (root.Kind == TJsonNode::Array)
        return ArrayText(root);
    if (root.Kind != TJsonNode::Object)
        RaiseUnknownError();
    const QString key = THttpRequestSetting::I().SignatureKey;
    auto &m = root.Members;
    // The signature cannot be part of the text it signs, so it is taken out first. This looks at
    // the root only; a deeper member with the same name stays in the text. Of several at the root,
    // the last one gives the code.
    for (auto it = m.begin(); it != m.end();) {
        if (it->Name == key) {
            SignCode = it->Value.Kind == TJsonNode::Object ? ObjectText(it->Value)
                       : it->Value.Kind == TJsonNode::Array ? ArrayText(it->Value)
                                                             : it->Value.Text;
            it = m.erase(it);
        } else {
            ++it;
        }
    }
    return ObjectText(root);
}

QString TSignature::BuildRandcode()
{
    return RandomString(10);
}

QString TSignature::SignatureURI(const TParamHeaders &AHeaders) const
{
    return FMD5.Signature(FSort.SortUriSource(AHeaders), FSecret);
}

QString TSignature::SignatureSource(const QString &ASource) const
{
    QString code;
    return FMD5.Signature(FSort.SortJsonSource(ASource, code), FSecret);
}

// Computes the signature again from the reply and compares with case.
bool TSignature::IsValidSignature(const QString &ASource) const
{
    QString code;
    const QString source = FSort.SortJsonSource(ASource, code);
    // The code must not be empty: with an empty source or secret the computed signature is empty
    // too, and two empty strings would pass as a match.
    return !code.isEmpty() && code == FMD5.Signature(source, FSecret);
}

// ---------------------------------------------------------------- service

namespace {

// The least a transport needs for a plain fetch: an address, with null in place of the parameter,
// header and form lists.
class TProxyRequest : public IRequest
{
public:
    explicit TProxyRequest(QString AURL) : FURL(std::move(AURL)) {}
    QString GetURL() const override { return FURL; }
    TParamHeaders *GetParameter() override { return nullptr; }
    TParamHeaders *GetHeader() override { return nullptr; }
    TParamHeaders *GetFormHeader() override { return nullptr; }
    TBodyType GetBodyType() const override { return btFormData; }

private:
    QString FURL;
};

} // namespace

// Blocks the caller while it fetches the URL through the proxy given here, not the stored one. Any
// failure gives an empty string, the same as an empty reply.
QString THttpService::TestProxy(const TProxyParams &ProxyInfo, const QString &URL)
{
    try {
        auto transport = NewClientRequest(wmRead, smNone, 3000, 3000, ProxyInfo);
        transport->SetMaxResponseBytes(KDefaultMaxReplyBytes);
        TProxyRequest request(URL);
        transport->MakeRequest(&request);
        return transport->Get();
    } catch (...) {
        return {};
    }
}

// Fetches from the host and port of AURL without a proxy and waits at most 3000 ms for the text. A
// failure, a timeout and an empty reply all give an empty string.
QString THttpService::TestURLConnection(const QString &AURL)
{
    struct TState
    {
        std::mutex Lock;
        std::condition_variable Done;
        bool IsDone = false;
        QString Text;
    };
    // Shared with the thread, which may still be running when the wait below gives up and this
    // function returns.
    auto state = std::make_shared<TState>();
    const QUrl url(AURL);
    // Path, query and scheme are dropped: host "h" with port 8443 is tried over plain HTTP on
    // 8443, and port 80 stands in when none is given.
    const QString target = QStringLiteral("http://%1:%2").arg(url.host()).arg(url.port(80));
    QThread *thread = QThread::create([state, target] {
        QString text;
        try {
            auto transport = NewClientRequest(wmRead, smNone, 3000, 3000, std::nullopt);
            transport->SetMaxResponseBytes(KDefaultMaxReplyBytes);
            TProxyRequest request(target);
            transport->MakeRequest(&request);
            text = transport->Get();
        } catch (...) {
        }
        std::lock_guard lock(state->Lock);
        state->Text = text;
        state->IsDone = true;
        state->Done.notify_all();
    });
    // Nobody keeps the thread object, so it deletes itself. The connection is made before start,
    // so a thread that ends at once cannot finish unnoticed.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    std::unique_lock lock(state->Lock);
    // Connecting and reading have 3000 ms each, so the thread can outlast this wait; its late
    // result then goes into the shared state and is dropped with it.
    state->Done.wait_for(lock, std::chrono::milliseconds(3000), [&] { return state->IsDone; });
    return state->IsDone ? state->Text : QString();
}
