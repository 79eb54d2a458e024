// Requests to the product's web service, run against the stand-in server.
#include "resources/UHttpUtilsEx.h"
#include "support/LogCollect.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "support/Socks5StandIn.h"
#include "talvik/TalvikClientRequest.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikHttpUtils.h"
#include "talvik/TalvikLogger.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using brim::test::ServiceStandIn;
using brim::test::TLogCollect;
using brim::test::TRecordedRequest;
using brim::test::TStandInReply;

namespace {

// Used on both sides: the settings provider hands it to the client, and ExpectedSign uses it to
// work out what the client should have sent.
const QString KSecret = QStringLiteral("5f2508ed3d6cd7aee622f859028c3ddf79d5086d");

// What the application's start-up hook adds to every service request.
class TTestBeforeRequest : public IBeforeRequestCallback
{
public:
    explicit TTestBeforeRequest(QString ABase) : FBase(std::move(ABase)) {}
    void BeforeRequest(TBaseRequest *ARequest) override
    {
        // Requests to other addresses are left as they are, so the extra parameters reach the
        // test's own server and nothing else.
        if (!ARequest->URL().contains(FBase))
            return;
        ARequest->AddParameter(QStringLiteral("system"), QStringLiteral("linux test"));
        ARequest->AddParameter(QStringLiteral("lang"), QStringLiteral("en-US"));
    }

private:
    QString FBase;
};

// The signature as the service computes it, written independently.
QString ExpectedSign(QStringList APairs)
{
    // The whole "name=value" texts are sorted, not the names alone, so callers can pass the pairs
    // in any order.
    std::sort(APairs.begin(), APairs.end());
    const QString source = APairs.join('&') + QStringLiteral("&key=") + KSecret;
    return QString::fromLatin1(QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// Runs the event loop until no request object is left, and gives up with false after ten seconds.
bool WaitForNoRequests()
{
    return QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 10000);
}

struct TCallLog
{
    int Successes = 0;
    QJsonObject Reply;
    QStringList Failures;
    // Codes are not part of Total, since a failed call reports through both OnFail and OnErrorCode
    // and would otherwise count twice.
    QList<int> Codes;
    // Starts true and is combined with each callback's thread, so a single call on a wrong thread
    // leaves it false for good.
    bool OnUIThread = true;
    int Total() const { return Successes + int(Failures.size()); }
};

// Gives each test its own server and installs the signing secret, the request hook and the login
// token, which are process-wide and are cleared again afterwards.
class RequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FServer.Start());
        brim::test::EnsureInterfaceTexts();
        SetServiceSettingsProvider([] {
            TServiceSettings s;
            s.SignatureSecret = KSecret;
            return s;
        });
        TNetworkServiceGroup::I().RegisterCallback(std::make_shared<TTestBeforeRequest>(FServer.BaseURL()));
        UHttpUtilsEx::SetToken(QStringLiteral("tok-42"));
    }

    void TearDown() override
    {
        // Comes first because a request that is still running could need the settings, the hook or
        // the server that go away next.
        EXPECT_TRUE(WaitForNoRequests());
        SetServiceSettingsProvider(nullptr);
        TNetworkServiceGroup::I().RegisterCallback(nullptr);
        UHttpUtilsEx::SetToken(QString());
    }

    QString Url(const QString &APath) const { return FServer.BaseURL() + APath; }

    // A THTTP call whose outcome lands in ALog.
    THTTP *Call(QObject *AOwner, const QString &APath, TCallLog &ALog, const THeaderParams &AParams = {})
    {
        auto *http = new THTTP(AOwner, Url(APath), AParams);
        http->ShowIndicator = false;
        // The log is captured by reference, so it has to outlive the call. The tests keep it on
        // their stack and wait for the outcome before they return.
        http->OnSuccess = [&ALog](const QJsonObject &AReply) {
            ALog.OnUIThread &= QThread::currentThread() == qApp->thread();
            ++ALog.Successes;
            ALog.Reply = AReply;
        };
        http->OnFail = [&ALog](const QString &AText) {
            ALog.OnUIThread &= QThread::currentThread() == qApp->thread();
            ALog.Failures << AText;
        };
        // Runs after OnFail for the same failure. A test that waits for a code can therefore rely
        // on the failure text being there already.
        http->OnErrorCode = [&ALog](const QString &, int ACode) { ALog.Codes << ACode; };
        return http;
    }

    ServiceStandIn FServer;
};

} // namespace

// ---------------------------------------------------------------- parameter lists

namespace {

// The third Add trims " Token " to "Token", removes the first entry and appends the new one.
// "token" differs in case and counts as another name, so the order becomes b, Token, token.
TEST(ParamHeadersTest, AddReplacesByTrimmedCaseSensitiveNameAndMovesToEnd)
{
    TParamHeaders h;
    h.Add(QStringLiteral("Token"), QStringLiteral("1"));
    h.Add(QStringLiteral("b"), QStringLiteral("2"));
    h.Add(QStringLiteral(" Token "), QStringLiteral("3"));
    h.Add(QStringLiteral("token"), QStringLiteral("4"));
    ASSERT_EQ(h.Count(), 3);
    EXPECT_EQ(h.GetPairs(0).Header, "b");
    EXPECT_EQ(h.GetPairs(1).Header, "Token");
    EXPECT_EQ(h.GetPairs(1).Value, "3");
    EXPECT_EQ(h.GetValue("token"), "4");
    EXPECT_EQ(h.GetValue("missing"), "");
    // With three entries the last valid index is 2. A missing name gives an empty text, but an
    // index out of range raises.
    EXPECT_THROW(h.GetPairs(3), EBrimError);
}

TEST(ParamHeadersTest, UrlRoundTripKeepsExistingEscapesAndEncodesTheRest)
{
    struct TCase
    {
        QString Set;
        QString Expected;
    };
    const TCase cases[] = {
        {"http://h/p?a=1&b=x%20y", "http://h/p?a=1&b=x%20y"},
        {"http://h/p", "http://h/p"},
        {"http://h/p?", "http://h/p"},
        {"http://h/p?flag", "http://h/p?=flag"},
    };
    // An address set on a request is split into parameters and put together again when read. A
    // lone question mark disappears, and "flag" without an equals sign is kept as a value with an
    // empty name.
    for (const auto &c : cases) {
        THttpRequest r(c.Set);
        EXPECT_EQ(r.URL(), c.Expected) << c.Set.toStdString();
        r.SetAutoRelease(false);
    }
    THttpRequest r(QStringLiteral("http://h/p?a=1&b=x%20y"));
    // The value is stored as it stood in the address, still escaped. Encoding it again would turn
    // x%20y into x%2520y.
    EXPECT_EQ(r.GetParameter()->GetValue("b"), "x%20y");
    r.AddParameter(QStringLiteral("q"), QStringLiteral("a b&c/\u00e9"));
    // The added value is encoded in full: the ampersand becomes %26 so that it does not start a
    // new parameter, and the accented letter becomes its two UTF-8 bytes, C3 and A9.
    EXPECT_EQ(r.URL(), "http://h/p?a=1&b=x%20y&q=a%20b%26c%2F%C3%A9");
}

TEST(ParamHeadersTest, FormBodyEncodesBlanksAsPlus)
{
    TParamHeaders fields;
    fields.Add(QStringLiteral("a"), QStringLiteral("x y"));
    fields.Add(QStringLiteral("b"), QStringLiteral("1&2"));
    // In a form body a blank becomes a plus sign, unlike in an address, where it becomes %20. The
    // ampersand inside the value is still escaped.
    EXPECT_EQ(FormUrlEncoded(fields), "a=x+y&b=1%262");
}

// ---------------------------------------------------------------- signature

TEST(SignatureTest, Md5OfSourceAndSecretInUpperCase)
{
    // A blank source or an empty secret gives an empty signature and not the hash of nothing, so
    // callers can tell that there is none.
    EXPECT_EQ(TMD5Signature::Signature(QStringLiteral("   "), KSecret), "");
    EXPECT_EQ(TMD5Signature::Signature(QStringLiteral("a=1"), QString()), "");
    EXPECT_EQ(TMD5Signature::Signature(QStringLiteral("a=1&b=2"), KSecret), ExpectedSign({"a=1", "b=2"}));
}

TEST(SignatureTest, UriSourceSortsWholePairsOrdinally)
{
    TParamHeaders h;
    h.Add(QStringLiteral("b"), QStringLiteral("x y"));
    h.Add(QStringLiteral("a_"), QStringLiteral("1"));
    h.Add(QStringLiteral("a"), QStringLiteral("2"));
    // The values go into the source unescaped: "x y" keeps its blank, as the service sees it after
    // decoding.
    h.Add(QStringLiteral("B"), QStringLiteral("3"));
    // "a=2" < "a_=1" because "=" sorts before "_"; upper case first.
    EXPECT_EQ(TSortSignatureSource::SortUriSource(h), "B=3&a=2&a_=1&b=x y");
}

TEST(SignatureTest, JsonSourceAndReplyVerification)
{
    TSortSignatureSource sort;
    QString code;
    // Names are sorted at each level, so a comes before b and x before y. Nested arrays are
    // flattened, and the object inside the array adds nothing but its separator, which explains
    // the comma after 3. The number keeps its written form 1.50, and "sign" is left out of the
    // source and returned through the second argument.
    EXPECT_EQ(sort.SortJsonSource(QStringLiteral(R"({"b":1.50,"a":{"y":"q\"","x":[1,[2,3],{"z":1}]},"sign":"S"})"),
                                  code),
              "a=x=1,2,3,&y=q\"&b=1.50");
    EXPECT_EQ(code, "S");
    QString untouched = QStringLiteral("keep");
    // An array has no "sign" member, so the caller's variable must keep what it held.
    EXPECT_EQ(sort.SortJsonSource(QStringLiteral("[1, \"two\", null]"), untouched), "1,two,null");
    EXPECT_EQ(untouched, "keep");
    // The source has to be an object or an array. A bare number raises just as text that breaks
    // off does.
    EXPECT_THROW(sort.SortJsonSource(QStringLiteral("42"), code), EBrimError);
    EXPECT_THROW(sort.SortJsonSource(QStringLiteral("{\"a\":"), code), EBrimError);

    const TSignature signature(KSecret);
    const QString good = QStringLiteral(R"({"code":0,"payload":"p","sign":"%1"})")
                             .arg(ExpectedSign({"code=0", "payload=p"}));
    EXPECT_TRUE(signature.IsValidSignature(good));
    // A reply without a signature is invalid, not merely unchecked.
    EXPECT_FALSE(signature.IsValidSignature(QStringLiteral(R"({"code":0,"payload":"p"})")));
    // The signature was made for code=0 while the reply says 1, so a changed field is noticed.
    EXPECT_FALSE(signature.IsValidSignature(QStringLiteral(R"({"code":1,"payload":"p","sign":"%1"})")
                                                .arg(ExpectedSign({"code=0", "payload=p"}))));
}

// ---------------------------------------------------------------- calls

TEST_F(RequestTest, SuccessfulGetSendsTokenVersionSystemAndLanguage)
{
    FServer.OnEnvelope("/v6/list", QJsonArray{1, 2});
    TCallLog log;
    // Declared after the log and so destroyed before it: a call still owned by this object goes
    // away while the log it writes to exists.
    QObject owner;
    Call(&owner, "/v6/list", log, {UHttpUtilsEx::MakeHeaderParam("page", 2)})->Get();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Total() > 0; }, 60000));

    EXPECT_EQ(log.Successes, 1);
    EXPECT_TRUE(log.OnUIThread);
    EXPECT_EQ(log.Reply.value("payload").toArray(), (QJsonArray{1, 2}));
    ASSERT_EQ(FServer.Count(), 1);
    const TRecordedRequest &r = FServer.Last();
    EXPECT_EQ(r.Method, "GET");
    // The order shows who added what: first the caller's parameter, then the client version, then
    // the two from the start-up hook.
    EXPECT_EQ(r.QueryNames(), (QStringList{"page", "clientversion", "system", "lang"}));
    // The login token travels in a header, never in the address.
    EXPECT_EQ(r.Header("Authorization"), "Bearer tok-42");
    EXPECT_EQ(r.QueryValue("clientversion"), "3.6.1.6");
    EXPECT_EQ(r.QueryValue("system"), "linux test");
    EXPECT_EQ(r.QueryValue("lang"), "en-US");
    EXPECT_EQ(r.Header("User-Agent").left(11), "Mozilla/5.0");
}

TEST_F(RequestTest, GetKeepsAValueWithAmpersandWholeAndDoesNotRepeatTheToken)
{
    FServer.OnEnvelope("/v6/find", QJsonValue());
    TCallLog log;
    // The address already carries a Token parameter, and the client must not add a second one. The
    // ampersand and equals sign inside q have to arrive as part of the value.
    Call(nullptr, "/v6/find?Token=tok-42", log, {UHttpUtilsEx::MakeHeaderParam("q", "a&b=c")})->Get();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Total() > 0; }, 60000));
    const TRecordedRequest &r = FServer.Last();
    EXPECT_EQ(r.QueryValue("q"), "a&b=c");
    EXPECT_EQ(r.QueryNames().count("Token"), 1);
}

TEST_F(RequestTest, PostSendsFormFieldsAndTheTokenInAHeader)
{
    FServer.OnEnvelope("/v6/save", QJsonValue());
    TCallLog log;
    Call(nullptr, "/v6/save", log, {UHttpUtilsEx::MakeHeaderParam("name", "n 1"), UHttpUtilsEx::MakeHeaderParam("size", 3)})
        ->Post();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Total() > 0; }, 60000));
    EXPECT_EQ(log.Successes, 1);
    const TRecordedRequest &r = FServer.Last();
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Header("Authorization"), "Bearer tok-42");
    EXPECT_FALSE(r.QueryNames().contains("Token"));
    const auto parts = r.Parts();
    // The body holds the caller's two fields and nothing else; the client version and the hook's
    // parameters are not mixed in with them.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].Name, "name");
    EXPECT_EQ(parts[0].Body, "n 1");
    EXPECT_EQ(parts[1].Name, "size");
    EXPECT_EQ(parts[1].Body, "3");
}

// Runs each kind of failure through the same call. A code sent by the service is passed on as it
// is, a blank reply gives -1, and a reply that is no JSON object gives -2, as does an exception
// raised by the success handler.
TEST_F(RequestTest, RepliesThatAreNoSuccessReachOnFailWithTheirCodes)
{
    struct TCase
    {
        const char *Name;
        TStandInReply Reply;
        bool Throw;
        QString Text; // empty: only the code is checked
        int Code;
    };
    TStandInReply empty;
    empty.Body = "  \r\n";
    TStandInReply notJson;
    notJson.Body = "<html>";
    TStandInReply array;
    array.Body = "[1]";
    const TCase cases[] = {
        {"service code", ServiceStandIn::Envelope(1001, "Name taken", {}), false, "Name taken", 1001},
        {"blank reply", empty, false, "Unknown error", -1},
        {"not json", notJson, false, "", -2},
        {"array", array, false, "", -2},
        {"handler raises", ServiceStandIn::Envelope(0, {}, {}), true, "boom", -2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Replaces the handler from the previous round. It refers to the loop variable, so the
        // round has to wait for its reply before it ends.
        FServer.On("/v6/x", [&](const TRecordedRequest &) { return c.Reply; });
        TCallLog log;
        THTTP *http = Call(nullptr, "/v6/x", log);
        // Set after Call, so it takes the place of the recording handler. The exception's text
        // must come back through OnFail.
        if (c.Throw)
            http->OnSuccess = [](const QJsonObject &) { throw ETalvikError(QStringLiteral("boom")); };
        http->Get();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !log.Codes.isEmpty(); }, 60000));
        ASSERT_EQ(log.Failures.size(), 1);
        EXPECT_EQ(log.Codes, QList<int>{c.Code});
        if (!c.Text.isEmpty())
            EXPECT_EQ(log.Failures[0], c.Text);
        else {
            EXPECT_FALSE(log.Failures[0].isEmpty());
        }
    }
}

TEST_F(RequestTest, EmptyUrlIsRejectedWithoutARequest)
{
    TCallLog log;
    // There is a query but no address in front of it, so the call has nowhere to go.
    auto *http = new THTTP(nullptr, QStringLiteral("?a=1"));
    http->OnFail = [&](const QString &t) { log.Failures << t; };
    http->OnErrorCode = [&](const QString &, int c) { log.Codes << c; };
    QPointer<THTTP> guard(http);
    http->Get();
    // Checked without waiting: the failure is reported before Get returns, with code 0, while
    // failures found during a transfer arrive later with -1.
    EXPECT_EQ(log.Failures, QStringList{"Network connection error."});
    EXPECT_EQ(log.Codes, QList<int>{0});
    // The call still frees itself, but not before the event loop runs, so Get can return to a
    // living object.
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 60000));
    EXPECT_EQ(FServer.Count(), 0);
}

TEST_F(RequestTest, RefusedConnectionSurfacesANetworkError)
{
    // Port 0 lets the system choose a free port. Closing the listener again leaves a number on
    // which a connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();

    TCallLog log;
    auto *http = new THTTP(nullptr, QStringLiteral("http://127.0.0.1:%1/v6/x").arg(closedPort));
    http->ShowIndicator = false;
    http->OnFail = [&](const QString &t) { log.Failures << t; };
    http->OnErrorCode = [&](const QString &, int c) { log.Codes << c; };
    http->Get();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.Codes.isEmpty(); }, 60000));
    EXPECT_EQ(log.Failures, QStringList{"Network connection error."});
    EXPECT_EQ(log.Codes, QList<int>{-1});
}

TEST_F(RequestTest, ReadTimeoutSurfacesATimeoutError)
{
    FServer.On("/v6/slow", [](const TRecordedRequest &) {
        TStandInReply r;
        r.Hang = true;
        return r;
    });
    std::optional<THttpError> error;
    QString reason;
    // A bare request without the THTTP layer, to see the error kind that the layer would turn into
    // a text and a code.
    auto *request = new THttpRequest(Url("/v6/slow"));
    request->SetReadTimeout(300);
    request->SetConnectTimeout(300);
    // The reason is read inside the callback, because a request that releases itself may be gone
    // once the callback has returned.
    request->FailProc = [&](THttpError e) { error = e; reason = request->ErrorText(); };
    // An unexpected success also sets a value, so the wait ends at once and the comparison below
    // fails instead of running into the time limit.
    request->SuccessProc = [&](const QString &) { error = hEUnKnown; };
    request->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return error.has_value(); }, 60000));
    EXPECT_EQ(*error, hEConnectionTimeout);
    EXPECT_EQ(reason, "Read timed out.");
}

TEST_F(RequestTest, NotFoundStatusIsReportedAsMissingUrl)
{
    TCallLog log;
    // No handler is registered for this path, so the server answers with status 404.
    Call(nullptr, "/v6/nowhere", log)->Get();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.Codes.isEmpty(); }, 60000));
    EXPECT_EQ(log.Failures, QStringList{"The requested URL was not found"});
    EXPECT_EQ(log.Codes, QList<int>{-1});
}

TEST_F(RequestTest, SignedGetCarriesNonceAndSignOverAllOtherParameters)
{
    FServer.OnEnvelope("/v6/signed", QJsonValue());
    TCallLog log;
    THTTP *http = Call(nullptr, "/v6/signed", log, {UHttpUtilsEx::MakeHeaderParam("id", "7 8")});
    http->SignatureMode = smSignParameter;
    http->Get();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Total() > 0; }, 60000));
    const TRecordedRequest &r = FServer.Last();
    // The nonce and the signature come last, after the hook's parameters. The signature has to
    // cover those too, so it cannot be made before the hook has run.
    EXPECT_EQ(r.QueryNames(), (QStringList{"id", "clientversion", "system", "lang", "nonceStr", "sign"}));
    const QString nonce = r.QueryValue("nonceStr");
    EXPECT_EQ(nonce.size(), 10);
    QStringList pairs;
    // Rebuilds the signed text from what the server received. The decoded form is needed, "id=7 8"
    // and not "id=7%208", and the signature cannot cover itself.
    for (const auto &[k, v] : r.Query.queryItems(QUrl::FullyDecoded))
        if (k != "sign")
            pairs << k + '=' + v;
    EXPECT_EQ(r.QueryValue("sign"), ExpectedSign(pairs));
    // MD5 gives 16 bytes, written as 32 hexadecimal digits.
    EXPECT_EQ(r.QueryValue("sign").size(), 32);
}

TEST_F(RequestTest, SignedPostSignsTheFormFieldsNotTheQuery)
{
    FServer.OnEnvelope("/v6/signed", QJsonValue());
    TCallLog log;
    THTTP *http = Call(nullptr, "/v6/signed", log, {UHttpUtilsEx::MakeHeaderParam("title", "t")});
    http->SignatureMode = smSignParameter;
    http->Post();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Total() > 0; }, 60000));
    const TRecordedRequest &r = FServer.Last();
    EXPECT_FALSE(r.QueryNames().contains("sign"));
    const auto parts = r.Parts();
    // The caller's one field plus the nonce and the signature. The query parameters are not signed
    // for a POST, so the expected value is built from title and nonceStr alone.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1].Name, "nonceStr");
    EXPECT_EQ(parts[2].Name, "sign");
    EXPECT_EQ(parts[2].Body, ExpectedSign({"title=t", "nonceStr=" + QString::fromUtf8(parts[1].Body)}).toUtf8());
}

TEST_F(RequestTest, SignedReplyIsVerified)
{
    for (const bool withSign : {true, false}) {
        SCOPED_TRACE(withSign);
        FServer.On("/v6/verified", [&](const TRecordedRequest &) {
            TStandInReply r;
            QJsonObject o{{"code", 0}, {"payload", "ok"}, {"message", ""}};
            // An empty field counts as well: "message=" is part of the signed text although it has
            // no value.
            if (withSign)
                o.insert("sign", ExpectedSign({"code=0", "payload=ok", "message="}));
            r.Body = QJsonDocument(o).toJson(QJsonDocument::Compact);
            return r;
        });
        TCallLog log;
        THTTP *http = Call(nullptr, "/v6/verified", log);
        // This mode signs the request and also checks the reply.
        http->SignatureMode = smSignParameterAndContent;
        http->Get();
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.Total() > 0; }, 60000));
        // The reply without a signature carries code 0, yet it ends as a failure with -1 and never
        // reaches OnSuccess.
        EXPECT_EQ(log.Successes, withSign ? 1 : 0);
        EXPECT_EQ(log.Codes, withSign ? QList<int>{} : QList<int>{-1});
    }
}

TEST_F(RequestTest, FreeingTheOwnerBeforeTheReplyCallsNothing)
{
    FServer.On("/v6/held", [](const TRecordedRequest &) {
        TStandInReply r = ServiceStandIn::Envelope(0, {}, "late");
        // The server keeps the reply back until ReleaseHeld, which fixes the order: request
        // received, owner freed, reply sent.
        r.Hold = true;
        return r;
    });
    TCallLog log;
    auto *owner = new QObject;
    QPointer<THTTP> http = Call(owner, "/v6/held", log);
    http->Get();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FServer.Count() == 1; }, 60000));
    delete owner;
    // The call is a child of the owner and goes with it. The request underneath lives on until the
    // held reply arrives, and must then find nobody to call.
    EXPECT_TRUE(http.isNull());
    FServer.ReleaseHeld();
    ASSERT_TRUE(WaitForNoRequests());
    // Gives a callback that is still queued the chance to run, so that the zero below means
    // something.
    QTest::qWait(20);
    EXPECT_EQ(log.Total(), 0);
    EXPECT_TRUE(log.Codes.isEmpty());
}

TEST_F(RequestTest, CancelledRequestWithoutAutoReleaseStaysForItsCaller)
{
    FServer.On("/v6/hang", [](const TRecordedRequest &) {
        TStandInReply r;
        r.Hang = true;
        return r;
    });
    // Created before the request starts, so that the line written on cancelling is collected.
    TLogCollect collect;
    int calls = 0;
    auto request = std::make_unique<THttpRequest>(Url("/v6/hang"));
    // The test goes on asking the request after it has ended, so the request must not free itself;
    // the unique_ptr does that.
    request->SetAutoRelease(false);
    request->SuccessProc = [&](const QString &) { ++calls; };
    request->FailProc = [&](THttpError) { ++calls; };
    request->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FServer.Count() == 1; }, 60000));
    EXPECT_TRUE(TNetworkServiceGroup::I().Contains(request.get()));
    request->Cancel();
    // Cancel just asks for the end. The request leaves the group later, through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !TNetworkServiceGroup::I().Contains(request.get()); }, 60000));
    QTest::qWait(20);
    // Neither callback may run: a cancelled request is silent towards its caller, even though it
    // is logged as an error.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(request->IsCancel());
    // A cancelled request fails like any other: its line is in the log.
    const QString all = collect.All();
    EXPECT_TRUE(all.contains("Error: HttpRequest error. URL = " + Url("/v6/hang") + " info = ")) << all.toStdString();
    // TearDown waits for the number of live requests to reach zero, which requires this one to be
    // freed.
    request.reset();
}

TEST_F(RequestTest, HeadFillsTheResponseHeaders)
{
    FServer.OnEnvelope("/v6/head", QJsonValue());
    bool done = false;
    auto request = std::make_unique<THttpRequest>(Url("/v6/head"));
    request->SetAutoRelease(false);
    request->SetMethod(HmHeader);
    request->SuccessProc = [&](const QString &) { done = true; };
    request->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    EXPECT_EQ(FServer.Last().Method, "HEAD");
    EXPECT_TRUE(request->ResponseHeader().GetValue("Content-Type").startsWith("application/json"));
    // SuccessProc can run while the request is still finishing, so the test waits for the end of
    // the work before it frees the object.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !request->IsWorking(); }, 60000));
    request.reset();
}

TEST_F(RequestTest, TransportFollowsTheProxyKind)
{
    TProxyParams socks;
    socks.ProxyType = PtSocksProxy;
    socks.IpAddress = QStringLiteral("127.0.0.1");
    socks.Port = 1080;
    TProxyParams http = socks;
    http.ProxyType = PtHttpProxy;
    // A SOCKS proxy selects the TIdHttpRequest transport; an HTTP proxy and no proxy at all use
    // another one.
    EXPECT_NE(dynamic_cast<TIdHttpRequest *>(NewClientRequest(wmRead, smNone, 1, 1, socks).get()), nullptr);
    EXPECT_EQ(dynamic_cast<TIdHttpRequest *>(NewClientRequest(wmRead, smNone, 1, 1, http).get()), nullptr);
    EXPECT_EQ(dynamic_cast<TIdHttpRequest *>(NewClientRequest(wmRead, smNone, 1, 1, std::nullopt).get()), nullptr);

    THttpRequestSetting::I().SetProxyParams(&socks);
    EXPECT_TRUE(THttpRequestSetting::I().ProxyParams().has_value());
    TProxyParams none;
    // Parameters left at their defaults clear the setting, so no proxy is stored afterwards.
    THttpRequestSetting::I().SetProxyParams(&none);
    EXPECT_FALSE(THttpRequestSetting::I().ProxyParams().has_value());
}

TEST_F(RequestTest, HttpProxyCarriesTheRequest)
{
    // The stand-in doubles as the proxy: it receives the absolute address.
    FServer.OnEnvelope("/v6/via-proxy", "proxied");
    TProxyParams proxy;
    proxy.ProxyType = PtHttpProxy;
    proxy.IpAddress = QStringLiteral("127.0.0.1");
    proxy.Port = FServer.Port();
    // The .invalid domain is reserved and never resolves, so an answer can only have come through
    // the proxy.
    const QString reply = THttpService::TestProxy(proxy, QStringLiteral("http://service.invalid/v6/via-proxy"));
    ASSERT_EQ(FServer.Count(), 1);
    EXPECT_EQ(FServer.Last().Path, "/v6/via-proxy");
    EXPECT_TRUE(reply.contains("proxied"));
    proxy.Port = 1; // nothing listens there
    // A proxy that cannot be reached gives an empty text, not an exception.
    EXPECT_EQ(THttpService::TestProxy(proxy, QStringLiteral("http://service.invalid/v6/via-proxy")), "");
}

TEST_F(RequestTest, RequestHeadersPassExceptTheUserAgent)
{
    FServer.OnEnvelope("/v6/h", QJsonValue());
    bool done = false;
    auto *request = new THttpRequest(Url("/v6/h"));
    request->AddHeader(QStringLiteral("User-Agent"), QStringLiteral("mine"));
    request->AddHeader(QStringLiteral("Accept"), QStringLiteral("text/x-test"));
    request->SuccessProc = [&](const QString &) { done = true; };
    request->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    // The client's own User-Agent wins over the one added here, whereas Accept is passed on
    // unchanged.
    EXPECT_NE(FServer.Last().Header("User-Agent"), "mine");
    EXPECT_EQ(FServer.Last().Header("Accept"), "text/x-test");
}

TEST_F(RequestTest, ErrorLogLineCarriesNoToken)
{
    TLogCollect collect;
    TCallLog log;
    Call(nullptr, "/v6/nowhere?Token=tok-42&x=1", log)->Get();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.Codes.isEmpty(); }, 60000));
    const QString all = collect.All();
    // The logged address ends before the question mark. The whole query is cut off, x=1 as well as
    // the token.
    EXPECT_TRUE(all.contains("HttpRequest error. URL = " + Url("/v6/nowhere") + " info = http response code = 404"))
        << all.toStdString();
    EXPECT_FALSE(all.contains("tok-42"));
}

TEST_F(RequestTest, SocksProxyCarriesTheRequest)
{
    brim::test::Socks5StandIn socks;
    ASSERT_TRUE(socks.Start());
    FServer.OnEnvelope("/v6/via-socks", "socks ok");
    TProxyParams proxy;
    proxy.ProxyType = PtSocksProxy;
    proxy.IpAddress = QStringLiteral("127.0.0.1");
    proxy.Port = socks.Port();
    // This setting holds for the whole process and is read by the call below, which knows nothing
    // of the proxy itself.
    THttpRequestSetting::I().SetProxyParams(&proxy);
    TCallLog log;
    Call(nullptr, "/v6/via-socks", log)->Get();
    const bool ended = QTest::qWaitFor([&] { return log.Total() > 0; }, 5000);
    // Reset before the assertion, because a failed ASSERT leaves the test at once and later tests
    // would still go through this proxy.
    THttpRequestSetting::I().SetProxyParams(nullptr);
    ASSERT_TRUE(ended);
    EXPECT_EQ(log.Successes, 1);
    EXPECT_EQ(log.Reply.value("payload").toString(), "socks ok");
    // The proxy was asked for the server's address exactly once, which proves that the request did
    // not go there directly.
    EXPECT_EQ(socks.Targets(), QStringList{QStringLiteral("127.0.0.1:%1").arg(FServer.Port())});
}

TEST_F(RequestTest, HandlerThatFreesTheOwnerEndsTheCallCleanly)
{
    FServer.OnEnvelope("/v6/ok", QJsonValue());
    FServer.OnEnvelope("/v6/bad", QJsonValue(), 5, "bad");
    // One round frees the owner from OnSuccess, the other from OnFail.
    for (const char *path : {"/v6/ok", "/v6/bad"}) {
        SCOPED_TRACE(path);
        auto *owner = new QObject;
        QPointer<QObject> ownerGuard(owner);
        int codes = 0;
        THTTP *http = new THTTP(owner, Url(path));
        http->ShowIndicator = false;
        // Deleting the owner also deletes the THTTP object whose handler is running. After the
        // handler returns, nothing of that object may be touched.
        http->OnSuccess = [&](const QJsonObject &) { delete ownerGuard.data(); };
        http->OnFail = [&](const QString &) { delete ownerGuard.data(); };
        http->OnErrorCode = [&](const QString &, int) { ++codes; }; // a copy taken before OnFail ran
        http->Get();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ownerGuard.isNull(); }, 60000));
        // For the failed call the code is still reported once, although its object is already
        // gone. The successful call reports none.
        EXPECT_EQ(codes, QString(path) == "/v6/bad" ? 1 : 0);
        // The handlers refer to variables of this round, so no request may be left when the round
        // ends.
        ASSERT_TRUE(WaitForNoRequests());
    }
}

// The body type decides how the same fields are labelled: both types send the encoded text
// a=x+y&b=1%262, but with a different Content-Type.
TEST_F(RequestTest, BodyTypesShapeThePostBody)
{
    struct TCase
    {
        TBodyType Type;
        QByteArray ContentType;
        QByteArray Body;
    };
    const TCase cases[] = {
        {btFormUrlencoded, "application/x-www-form-urlencoded; charset=UTF-8", "a=x+y&b=1%262"},
        {btRaw, "application/json", "a=x+y&b=1%262"},
    };
    FServer.OnEnvelope("/v6/form", QJsonValue());
    for (const auto &c : cases) {
        bool done = false;
        auto *request = new THttpRequest(Url("/v6/form"));
        request->SetMethod(HmPOST);
        request->SetBodyType(c.Type);
        request->AddFormHeader(QStringLiteral("a"), QStringLiteral("x y"), FhText);
        request->AddFormHeader(QStringLiteral("b"), QStringLiteral("1&2"), FhText);
        request->SuccessProc = [&](const QString &) { done = true; };
        request->Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        EXPECT_EQ(FServer.Last().Header("Content-Type"), c.ContentType);
        EXPECT_EQ(FServer.Last().Body, c.Body);
    }
    // A stream set on the request is the body as it stands.
    bool done = false;
    auto *put = new THttpRequest(Url("/v6/form"));
    put->SetMethod(HmPut);
    put->SetBodyType(btRaw);
    // With a stream the form fields play no part, and the bytes arrive unchanged under the method
    // that was set.
    put->SetStream(R"({"k":1})");
    put->SuccessProc = [&](const QString &) { done = true; };
    put->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    EXPECT_EQ(FServer.Last().Method, "PUT");
    EXPECT_EQ(FServer.Last().Body, R"({"k":1})");
}

TEST_F(RequestTest, SynchronousRequestCallsBackBeforeStartReturns)
{
    FServer.OnEnvelope("/v6/sync", "now");
    QString reply;
    auto *request = new THttpRequest(Url("/v6/sync"));
    request->SetRequestMode(dmSynchronize);
    request->SuccessProc = [&](const QString &r) { reply = r; };
    // In this mode the reply is already there when Start returns, so there is no wait before the
    // check. The request may have freed itself by then and is not used again.
    request->Start();
    EXPECT_TRUE(reply.contains("now"));
}

TEST(UrlConnectionTest, ReadsTheHostRootWhileTheCallerWaits)
{
    // The caller blocks, so the server answers from a thread of its own.
    QThread serverThread;
    serverThread.start();
    // Has no parent, since Qt does not move an object with a parent to another thread.
    auto *server = new ServiceStandIn;
    server->moveToThread(&serverThread);
    QString base;
    // Runs on the server's thread and waits for it. The listening socket then belongs to that
    // thread, and base is filled in when this call returns.
    QMetaObject::invokeMethod(
        server,
        [&] {
            server->On("/", [](const TRecordedRequest &) {
                TStandInReply r;
                r.ContentType = "text/plain";
                r.Body = "alive";
                return r;
            });
            if (server->Start())
                base = server->BaseURL();
        },
        Qt::BlockingQueuedConnection);
    ASSERT_FALSE(base.isEmpty());
    // Just scheme, host and port of the address are used: path and query are dropped and the root
    // is read, as the recorded path below confirms.
    EXPECT_EQ(THttpService::TestURLConnection(base + "/v6/anything?x=1"), "alive");
    QString path;
    QMetaObject::invokeMethod(
        server, [&] { path = server->Count() ? server->Last().Path : QString(); }, Qt::BlockingQueuedConnection);
    EXPECT_EQ(path, "/");
    // The server is deleted on its own thread, and before quit, because without a running event
    // loop this blocking call would never return.
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    // A QThread must have finished before its object is destroyed, and this one is a local
    // variable.
    serverThread.wait();
}

TEST(RequestTokenTest, TheTokenGoesOnlyToSecureAddresses)
{
    const std::pair<const char *, bool> cases[] = {
        {"https://api.example.org/v6/x", true}, {"http://127.0.0.1:8931/v6/x", true},
        {"http://localhost:1/v6/x", true},      {"http://[::1]:2/v6/x", true},
        {"http://api.example.org/v6/x", false}, {"http://10.0.0.5/v6/x", false},
        {"ftp://127.0.0.1/x", false},           {"", false}};
    for (const auto &[url, secure] : cases) {
        EXPECT_EQ(UHttpUtilsEx::IsSecureServiceURL(QLatin1String(url)), secure) << url;
        THttpRequest request{QString::fromLatin1(url)};
        UHttpUtilsEx::AddTokenHeader(&request, QStringLiteral("tok"));
        EXPECT_EQ(request.GetHeader()->GetValue(QStringLiteral("Authorization")), secure ? QStringLiteral("Bearer tok") : QString())
            << url;
    }
    THttpRequest empty(QStringLiteral("https://api.example.org/v6/x"));
    // An empty token adds no header at all, not a "Bearer" with nothing after it.
    UHttpUtilsEx::AddTokenHeader(&empty, QString());
    EXPECT_EQ(empty.GetHeader()->Count(), 0);

    // Pictures: https stays, plain http of another host goes over https, other schemes are refused.
    const std::pair<const char *, const char *> pictures[] = {
        {"https://cdn.example.org/a.png", "https://cdn.example.org/a.png"},
        {"http://cdn.example.org/a.png?x=1", "https://cdn.example.org/a.png?x=1"},
        {"http://cdn.example.org:80/a.png", "https://cdn.example.org/a.png"},
        {"http://127.0.0.1:9/a.png", "http://127.0.0.1:9/a.png"},
        {"file:///etc/passwd", ""},
        {"data:image/png;base64,AAAA", ""},
        {"  ", ""}};
    // Port 80 is dropped when the scheme changes, as it belongs to plain http. A local http
    // address keeps its scheme and its port, and a refused address comes back as an empty text.
    for (const auto &[in, out] : pictures) {
        EXPECT_EQ(UHttpUtilsEx::SecurePictureURL(QLatin1String(in)), QLatin1String(out)) << in;
    }
}

} // namespace
