/*
 * Runs a small HTTP server on one of the machine's IPv4 addresses so that a phone can open the
 * project preview, and draws QR codes for a given text. SetActive picks the address and listens;
 * the request handler passes each request to HandleRequest, which routes it by path. Addresses
 * carrying the manager's random token lead to members of the web package or to the project file,
 * and a wrong token is redirected to a page that explains the refusal. Other requests get a small
 * JSON reply, which also serves as the version check. The QR widget is independent of the server
 * and rebuilds its picture whenever text or size changes.
 */
#include "preview/ULocalWbSvr.h"

#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "platform/ShellLauncher.h"
#include "resources/UAppUtils.h"
#include "resources/UGlobalTypes.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <qrencode.h>

#include <algorithm>

// The request handler of the server.
class TLocalHttpServer : public QAbstractHttpServer
{
public:
    explicit TLocalHttpServer(TLocalWebServerManager *AOwner) : FOwner(AOwner) {}

protected:
    // Returning true tells the base class that the request has been answered, so it does not go on
    // to missingHandler. Both overrides end in the same routing.
    bool handleRequest(const QHttpServerRequest &ARequest, QTcpSocket *ASocket) override
    {
        QHttpServerResponder responder = makeResponder(ARequest, ASocket);
        FOwner->HandleRequest(ARequest, responder);
        return true;
    }
    void missingHandler(const QHttpServerRequest &ARequest, QTcpSocket *ASocket) override
    {
        QHttpServerResponder responder = makeResponder(ARequest, ASocket);
        FOwner->HandleRequest(ARequest, responder);
    }

private:
    // Not owned. The manager holds this server in FServer and so outlives it.
    TLocalWebServerManager *FOwner;
};

namespace {

const char *const LocalWbNotFoundText = "Requested websites not found.";
// Where a refused request is sent to learn why.
const char *const LocalWbRefusedPath = "/product/needDownloadApp";

// A function-local static is built on first use, so a provider can be registered during static
// initialisation of another unit without depending on the order.
TWebPortProvider &LocalWbPortProvider()
{
    static TWebPortProvider p;
    return p;
}

QString LocalWbText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

// Loopback is left out because another device cannot reach it.
QStringList LocalWbMachineAddresses()
{
    QStringList list;
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            list << a.toString();
    return list;
}

// Goes by the last suffix in lower case, so "app.min.JS" counts as js. Whatever is not listed,
// including a name without a suffix, is sent as HTML.
QByteArray LocalWbContentType(const QString &AFileName)
{
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    if (ext == QLatin1String("js"))
        return "application/javascript";
    if (ext == QLatin1String("css"))
        return "text/css";
    if (ext == QLatin1String("png"))
        return "image/png";
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return "image/jpeg";
    if (ext == QLatin1String("gif"))
        return "image/gif";
    if (ext == QLatin1String("bl") || ext == QLatin1String("blt"))
        return "application/octet-stream";
    return "text/html;Charset=UTF-8";
}

// Compares without stopping at the first difference.
bool LocalWbSameToken(const QString &A, const QString &B)
{
    // An empty token matches nothing, not even another empty one, so a request without a token is
    // refused.
    if (A.size() != B.size() || A.isEmpty())
        return false;
    // Differing bits pile up in diff, which stays 0 only if every character agrees.
    ushort diff = 0;
    for (qsizetype i = 0; i < A.size(); ++i)
        diff |= A[i].unicode() ^ B[i].unicode();
    return diff == 0;
}

} // namespace

void RegisterWebPortProvider(TWebPortProvider AProvider) { LocalWbPortProvider() = std::move(AProvider); }
const TWebPortProvider &WebPortProvider() { return LocalWbPortProvider(); }

// Returns a reference, so a caller can put another source of addresses in place of the machine's
// own; SetActive asks it at each start.
std::function<QStringList()> &TLocalWebServerManager::AddressProvider()
{
    static std::function<QStringList()> provider = LocalWbMachineAddresses;
    return provider;
}

TLocalWebServerManager::TLocalWebServerManager(quint16 APort, bool) : FPort(APort)
{
    // Four 32-bit values fill the 16 bytes, which become a token of 32 hex digits. It is drawn
    // once per manager, so addresses handed out stay valid when the server is stopped and started
    // again.
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 4);
    FToken = QString::fromLatin1(bytes.toHex());
}

TLocalWebServerManager::~TLocalWebServerManager() { SetActive(false); }

// The object alone is not enough: between its creation and a successful listen there is a server
// that serves nobody.
bool TLocalWebServerManager::Active() const { return FServer && !FServer->servers().isEmpty(); }

// While running, the port really bound is reported. That matters when FPort is 0, as the system
// then picks a free one.
quint16 TLocalWebServerManager::port() const
{
    if (Active())
        return FServer->servers().first()->serverPort();
    return FPort;
}

QString TLocalWebServerManager::Root() const
{
    return QStringLiteral("http://") + FIP + u':' + QString::number(port());
}

// Addresses beginning with "192" move to the front and the rest keep their order, so SetActive
// prefers such an address when it takes the first.
void TLocalWebServerManager::SortAddresses(QStringList &AList)
{
    // Two ranks only, so the order is a strict weak one and the sort stable.
    std::stable_sort(AList.begin(), AList.end(), [](const QString &A, const QString &B) {
        return A.startsWith(QLatin1String("192")) && !B.startsWith(QLatin1String("192"));
    });
}

// Compares part by part as numbers, not as text: "5.10" is above "5.3". Missing parts count as 0,
// so "5.3" equals "5.3.0", and an empty or non-numeric part is 0 as well.
int TLocalWebServerManager::CompareVersions(const QString &A, const QString &B)
{
    const QStringList a = A.trimmed().split(u'.');
    const QStringList b = B.trimmed().split(u'.');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qlonglong x = i < a.size() ? a[i].toLongLong() : 0;
        const qlonglong y = i < b.size() ? b[i].toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// The ID becomes a directory name in PreviewFileName, so only the GUID form of 8-4-4-4-12 hex
// digits passes, with optional braces. Path separators and dots do not match.
bool TLocalWebServerManager::IsProjectIDSafe(const QString &AProjectID)
{
    static const QRegularExpression guid(QStringLiteral(
        "^\\{?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}?$"));
    return guid.match(AProjectID).hasMatch();
}

// An ID of another form yields an empty name, which ServeFile answers with 404.
QString TLocalWebServerManager::PreviewFileName(const QString &AProjectID, bool AIsTeam)
{
    if (!IsProjectIDSafe(AProjectID))
        return QString();
    return GetTempDir() + u'/' + AProjectID + u'/' +
           (AIsTeam ? QStringLiteral("mobilepreview.blt") : QStringLiteral("mobilepreview.bl"));
}

// Shared exit for failed starts. The precise reason goes to the log and to FActiveErrLog, while
// the listener gets one general message. The server is dropped first, so Active() is already false
// when OnError runs.
void TLocalWebServerManager::Fail(const QString &AReason)
{
    FActiveErrLog += AReason + QStringLiteral("\r\n");
    Log()->Error(QStringLiteral("Local web server: ") + AReason);
    FServer.reset();
    const EBrimError error(LocalWbText(msgWebServerCannotRun, "Network error, please check it..."));
    if (OnError)
        OnError(this, error);
}

// Does nothing if the state is already as asked. Otherwise the error log starts afresh, so after a
// failed start it holds the reasons of that attempt alone.
void TLocalWebServerManager::SetActive(bool AValue)
{
    if (AValue == Active())
        return;
    FActiveErrLog.clear();
    if (!AValue) {
        FServer.reset(); // closes the listening socket and every connection
        return;
    }
    // The provider is replaceable, so whatever it throws is turned into an ordinary start failure.
    try {
        FIPList = AddressProvider()();
    } catch (...) {
        Fail(QStringLiteral("Can not get IP address list."));
        return;
    }
    if (FIPList.isEmpty()) {
        Fail(QStringLiteral("IP address not found."));
        return;
    }
    // The address used before is kept while the machine still has it, so that a restart does not
    // change Root() without need. Only otherwise is a new one chosen.
    if (FIP.isEmpty() || !FIPList.contains(FIP)) {
        SortAddresses(FIPList);
        FIP = FIPList.first();
    }
    FServer = std::make_unique<TLocalHttpServer>(this);
    const QHostAddress address(FIP);
    // listen returns the bound port, and 0 means failure, for example when the port is taken.
    if (address.isNull() || FServer->listen(address, FPort) == 0) {
        FActiveErrLog += QStringLiteral("Cannot listen on %1:%2\r\n").arg(FIP).arg(FPort);
        Fail(QStringLiteral("Can not active service."));
    }
}

// The old package goes first, and the new one is stored only once it has opened. Empty or
// unreadable data therefore leaves no package, and HandleRequest falls back to the project file.
void TLocalWebServerManager::SetPlayerPackage(const QByteArray &AZip)
{
    FPlayer.reset();
    if (AZip.isEmpty())
        return;
    auto zip = std::make_unique<TBrimZipFile>();
    try {
        zip->Open(AZip, false);
    } catch (const std::exception &e) {
        Log()->Error(QStringLiteral("Local web server: the HTML package cannot be read: ") + QString::fromUtf8(e.what()));
        return;
    }
    FPlayer = std::move(zip);
}

bool TLocalWebServerManager::HasPlayerPackage() const { return FPlayer != nullptr; }

// Answers with a temporary redirect instead of an error, so the browser shows the page from
// ServeRefusal. That path needs no token; if it did, the redirect would loop.
void TLocalWebServerManager::Refuse(QHttpServerResponder &responder)
{
    // The phone reaches this server only: the page that says why is served
    // here, at the address the phone used for the refused request.
    const QString target = Root() + QLatin1String(LocalWbRefusedPath);
    // The responder adds the one Content-Length of the empty body itself.
    responder.write({{QByteArrayLiteral("Location"), target.toUtf8()}}, QHttpServerResponder::StatusCode::Found);
}

void TLocalWebServerManager::ServeRefusal(QHttpServerResponder &responder)
{
    const QString why = LocalWbText(msgWebServerRefusedAddress,
                                    "This address does not open the prototype: it is out of date or incomplete. "
                                    "Scan the QR code that Brimlake shows again.");
    const QString app = TURLHelper::WebLink(wlInstallPreviewApp);
    // Texts are escaped because they land in HTML. Passing both to one arg call fills the markers
    // in a single pass, so a "%1" or "%2" inside a text is not replaced in turn.
    QString page = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                                  "<title>%1</title></head><body style=\"font:16px sans-serif;margin:24px\">"
                                  "<p id=\"why\">%2</p>")
                       .arg(LocalWbText(msgMobilePreview, "Mobile preview").toHtmlEscaped(), why.toHtmlEscaped());
    // The download link appears only for a web address; with anything else the page still explains
    // the refusal.
    if (app.startsWith(QLatin1String("https://")) || app.startsWith(QLatin1String("http://")))
        page += QStringLiteral("<p><a href=\"%1\">%2</a></p>")
                    .arg(app.toHtmlEscaped(),
                         LocalWbText(msgMobilePreviewClickToDownload, "Click here to download").toHtmlEscaped());
    page += QStringLiteral("</body></html>");
    responder.write(page.toUtf8(), "text/html;Charset=UTF-8", QHttpServerResponder::StatusCode::Forbidden);
}

// Reads the whole file into memory before replying. An empty name and a file that cannot be opened
// give the same 404.
void TLocalWebServerManager::ServeFile(const QString &AFile, QHttpServerResponder &responder)
{
    QFile f(AFile);
    if (AFile.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        responder.write(QByteArray(LocalWbNotFoundText), "text/plain", QHttpServerResponder::StatusCode::NotFound);
        return;
    }
    responder.write(f.readAll(), LocalWbContentType(AFile));
}

void TLocalWebServerManager::ServeMember(const QString &AMember, QHttpServerResponder &responder)
{
    // Every path segment must start with a letter, digit, underscore or hyphen, and dots may stand
    // only between such runs. "js/app.min.js" passes, while "../x", "a//b" and a leading slash do
    // not.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)*(/[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)*)*$"));
    const QString member = AMember.isEmpty() ? QStringLiteral("index.html") : AMember;
    if (!FPlayer || !safe.match(member).hasMatch() || !FPlayer->IsExist(member)) {
        responder.write(QByteArray(LocalWbNotFoundText), "text/plain", QHttpServerResponder::StatusCode::NotFound);
        return;
    }
    QByteArray bytes = FPlayer->Read(member);
    if (member == QLatin1String("index.html")) {
        // The package's own addresses are relative: they resolve below the
        // token, whatever address opened the page.
        const QByteArray base = "<base href=\"/mobilepreview/" + FToken.toLatin1() + "/\">";
        // The tag goes right behind the six characters of "<head>", ahead of the links it must
        // affect. A page without that literal text is sent unchanged.
        const qsizetype head = bytes.indexOf("<head>");
        if (head >= 0)
            bytes.insert(head + 6, base);
    }
    responder.write(bytes, LocalWbContentType(member));
}

// The order of the branches matters. The token path is tested first because it also contains
// "mobilepreview" and would otherwise fall into the query branch further down. Paths that fit no
// branch get the plain "ok" reply.
void TLocalWebServerManager::HandleRequest(const QHttpServerRequest &ARequest, QHttpServerResponder &responder)
{
    QJsonObject reply{{QStringLiteral("success"), QStringLiteral("ok")},
                      {QStringLiteral("version"), QStringLiteral("3.6.1.6")}};
    const QUrl url = ARequest.url();
    const bool isTeam = CurrentProjectType == ptTeamProject;
    // Decoded before any test, so percent-encoded dots or slashes face the same checks as plain
    // ones.
    const QString path = url.path(QUrl::FullyDecoded);
    static const QString below = QStringLiteral("/mobilepreview/");
    if (path.startsWith(below)) {
        // "/mobilepreview/<token>/<member>": the package, or the project file.
        const QString rest = path.mid(below.size());
        const qsizetype slash = rest.indexOf(u'/');
        // For "/mobilepreview/<token>/js/app.js" the slash is found at 32 and the member is
        // "js/app.js". With nothing after the slash the member is empty and becomes index.html;
        // without the slash the request is refused.
        if (slash < 0 || !LocalWbSameToken(rest.left(slash), FToken)) {
            Refuse(responder);
            return;
        }
        const QString member = rest.mid(slash + 1);
        // Either name leads to the same file: the current project type decides between .bl and
        // .blt, not the name asked for.
        if (member == QLatin1String("mobilepreview.bl") || member == QLatin1String("mobilepreview.blt"))
            ServeFile(PreviewFileName(FProjectID, isTeam), responder);
        else
            ServeMember(member, responder);
        return;
    }
    if (path == QLatin1String(LocalWbRefusedPath)) {
        ServeRefusal(responder);
        return;
    }
    if (path.contains(QLatin1String("mobilepreview"))) {
        const QUrlQuery query(url);
        const QString pageVersion = query.queryItemValue(QStringLiteral("pageVersion2"), QUrl::FullyDecoded);
        // No pageVersion2 means a request for the content itself, which needs the token. With it,
        // the caller is asking whether its versions are recent enough.
        if (pageVersion.isEmpty()) {
            const QString token = query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
            if (!LocalWbSameToken(token, FToken)) {
                Refuse(responder);
                return;
            }
            // A browser gets the prototype; without a package, the project file.
            if (FPlayer)
                ServeMember(QString(), responder);
            else
                ServeFile(PreviewFileName(FProjectID, isTeam), responder);
            return;
        }
        const QString projectVersion = query.queryItemValue(QStringLiteral("projectVersion2"), QUrl::FullyDecoded);
        // Both minimums must be met. A missing projectVersion2 compares as 0 and so fails.
        if (CompareVersions(pageVersion, QStringLiteral("5.3")) < 0 ||
            CompareVersions(projectVersion, QStringLiteral("2.9")) < 0) {
            reply[QStringLiteral("success")] = QStringLiteral("fail");
        } else {
            // Percent-encoding leaves pure ASCII, so the Latin-1 conversion loses nothing of a
            // name in another script.
            reply[QStringLiteral("projectName")] = QString::fromLatin1(QUrl::toPercentEncoding(FProjectName));
            reply[QStringLiteral("isTeamProject")] = isTeam;
        }
    }
    responder.write(QJsonDocument(reply).toJson(QJsonDocument::Compact), "text/json");
}

void TLocalWebServerManager::HelpError()
{
    brim::platform::OpenExternal(TURLHelper::WebLink(wlMobileHelp1));
}

void TLocalWebServerManager::HelpWhatIsSprite()
{
    brim::platform::OpenExternal(TURLHelper::WebLink(wlMobileHelp2));
}

// ---------------------------------------------------------------- QR code

TVxQRCode::TVxQRCode(QWidget *AParent) : QWidget(AParent) { resize(128, 128); }

void TVxQRCode::SetText(const QString &AValue)
{
    FText = AValue;
    Rebuild();
}

// Module size is a whole number of pixels derived from the widget's size, so a new size needs a
// new picture.
void TVxQRCode::resizeEvent(QResizeEvent *)
{
    if (!FText.isEmpty())
        Rebuild();
}

// Leaves the bitmap null if the text is empty, encoding fails or the widget is too small for one
// pixel per module; paintEvent then draws the placeholder.
void TVxQRCode::Rebuild()
{
    FBitmap = QImage();
    FModules = 0;
    if (!FText.isEmpty()) {
        const QByteArray utf8 = FText.toUtf8();
        QRcode *code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_L);
        if (code) {
            // Light modules on each side, counted in FModules too. A code 29 wide gives n = 33; in
            // a widget of 128 pixels m is 3 and the bitmap 99 by 99.
            const int quiet = 2;
            const int n = code->width + 2 * quiet;
            FModules = n;
            const int m = std::min(width(), height()) / n;
            if (m > 0) {
                FBitmap = QImage(n * m, n * m, QImage::Format_ARGB32);
                FBitmap.fill(0xFFFFFFFF);
                QPainter p(&FBitmap);
                // The lowest bit of each byte marks a dark module; the other bits carry encoder
                // details and are masked out.
                for (int y = 0; y < code->width; ++y)
                    for (int x = 0; x < code->width; ++x)
                        if (code->data[y * code->width + x] & 1)
                            p.fillRect((x + quiet) * m, (y + quiet) * m, m, m, QColor(0xFF000000u));
            }
            // The library allocates the code, so it must be released here, also when m was 0 and
            // nothing was drawn.
            QRcode_free(code);
        }
    }
    update();
}

void TVxQRCode::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor stroke(0xFF404040u);
    p.fillRect(rect(), Qt::white);
    const qreal w = width(), h = height();
    if (FBitmap.isNull()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(stroke);
        p.setBrush(Qt::NoBrush);
        // Placeholder in the outline of a phone, half as wide as high. At 128 by 128 it measures
        // 54 by 108 and starts at (37, 10).
        const qreal oh = h - 20, ow = oh * 9 / 18;
        const QRectF outer((w - ow) / 2, (h - oh) / 2, ow, oh);
        p.drawRoundedRect(outer, 12, 12);
        const QRectF inner(outer.left() + 5, outer.top() + 15, ow - 10, oh - 30);
        p.drawRect(inner);
        p.fillRect(QRectF(w / 2 - 1.5, 17, 3, 3), stroke);
    } else {
        // The shorter side sets the scale, so the square code fits whole: a bitmap of 99 grows to
        // 128. It is drawn from the top left corner.
        const qreal scale = h <= w ? h / FBitmap.height() : w / FBitmap.width();
        p.drawImage(QRectF(0, 0, FBitmap.width() * scale, FBitmap.height() * scale), FBitmap);
    }
    p.setPen(stroke);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
}
